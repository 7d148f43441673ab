#pragma once
// Installs the makers through which the 2D view opens its annotation,
// level-names and coordinate-shift dialogs and the display dialogs of
// cross-section and xy-graph plots.

namespace Zp2d {

void installPlotEditDialogs();

} // namespace Zp2d
