#include <zp3d/scene/scene_types.h>

namespace Zp3d {

namespace {

// The marker's box reaches this many sizes past its position.
constexpr double kProbeBoxFactor = 1.2;

} // namespace

BoundingBox ProbeMarker::boundingBox() const
{
    if (!valid)
        return BoundingBox();
    const double r = kProbeBoxFactor * size;
    return BoundingBox::fromCorners({x - r, y - r, z - r}, {x + r, y + r, z + r});
}

} // namespace Zp3d
