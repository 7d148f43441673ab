/*
 * Sets a preview maker that returns a new flat view under the parent it is given.
 */
#include <zp3d/cutplanewin/flat_preview.h>

namespace Zp3d {

void installFlatCutplanePreview()
{
    setCutplanePreviewMaker([](QWidget* parent) -> CutplanePreview* { return new FlatCutplanePreview(parent); });
}

} // namespace Zp3d
