#pragma once
// Response-surface and HRX table plots as one paint step: the data by the
// plot's display mode, then the axes of the two flat modes (the 3D surface
// draws its own box). The 2D view and the test paint routine share it.

class QPainter;

namespace Zp2d {

class Plot;

// Does nothing for other plot types.
void drawTablePlot(QPainter* painter, Plot& plot);

} // namespace Zp2d
