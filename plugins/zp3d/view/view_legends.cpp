// The 3D view's hit test of its legends, for picking and for dragging them.
#include <zp3d/view/view3d.h>

#include <zp3d/scene/scene_overlays.h>

namespace Zp3d {

CObjectLegend* View::legendAt(const QPoint& pixel) const
{
    if (!mScene)
        return nullptr;
    for (CObjectLegend* legend : {mScene->regionLegend(), mScene->contourLegend(), mScene->vectorLegend()})
        if (legend && legend->hitTest(width(), height(), pixel.x(), pixel.y()))
            return legend;
    return nullptr;
}

} // namespace Zp3d
