#pragma once
// The xy-graph renderers: the curves of one level on Cartesian, polar or
// Smith-chart coordinates, and the axes and coordinate grid of the plot.
// The view's paint routine calls a curve renderer for every level in order,
// then the axes once when general flag 0x400 or 0x800 is set.

class QPainter;

namespace Zp2d {

class Plot;
class QtZpApp;

// What the view hands the curve renderers: the monitor with its shift table,
// the marker state the curves are drawn with and the graph line width.
struct XYDrawer {
    QtZpApp* app = nullptr;
};

void xyg_draw_cartesian(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void xyg_draw_polar(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void xyg_draw_smith(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
// By the display's coordinate system; any other value draws no curves.
void xyg_draw_level(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void xyg_draw_axes(QPainter* painter, const Plot& plot);

// Group values a and b are one group when equal, or when they differ by at
// most a relative 1e-7 of their sum.
bool xyg_sameGroup(double a, double b);

} // namespace Zp2d
