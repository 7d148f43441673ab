#pragma once
// The 2D view's paint routine for tests and the developer tool, until the
// view exists: the image filled white, the plot's device points recomputed,
// the data drawn by plot type level by level, the axes when general flag
// 0x400 or 0x800 is set, the legends when asked for, then the annotation
// labels. Only the renderers
// built so far draw; other plot types leave their area empty.

#include <QImage>

namespace Zp2d {
class Plot;
}

namespace Zp2dTest {

// Whether paintPlot draws the legends, as the view always does (off by
// default, so that pixel tests of the data see no legend box over it);
// returns the previous setting.
bool setPaintLegends(bool on);
// Gives the plot the image's size and paints it into the image.
void paintPlot(QImage& image, Zp2d::Plot& plot);
// A white ARGB32 image of the size with the plot painted into it.
QImage renderPlot(Zp2d::Plot& plot, int width, int height);

} // namespace Zp2dTest
