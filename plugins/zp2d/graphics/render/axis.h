#pragma once
// The axis drawing besides the operations of Zp2d::Axis: the numbers of one
// axis, the text of a logarithmic tick, and the installation of the axis
// number width into the plot model's margins.

#include <zp2d/qtzpktf/displayrecords.h>

#include <QString>

class QPainter;

namespace Zp2d {

class Plot;

// Ticks and numbers of one axis at position 0 x, 1 Y1 (left), 2 Y2 (right);
// false when the axis has no major tick.
bool linAxisNbrs(AxisTicker& ticker, QPainter* painter, const Plot& plot, Axis& axis, int position);
// The text of a logarithmic tick by "/TwodDraw/LogAxisNbrs": the exponent,
// "10<sup>e</sup>" or "1ee".
QString changeToLog(const QString& text);

// Gives the plot model the axis number width its left margin needs, and
// the statistics extents and bins.
void installRenderServices();

} // namespace Zp2d
