#pragma once
// The xy-graph renderers: the curves of one level on Cartesian, polar or
// Smith-chart coordinates, and the axes and coordinate grid of the plot.
// The view's paint routine calls a curve renderer for every level in order,
// then the axes once when general flag 0x400 or 0x800 is set.

#include <vector>

class QPainter;
class QPoint;
class QPointF;

namespace Zp2d {

class Axis;
class Plot;
class PlotMonitor;

// What the view hands the curve renderers: the monitor with its shift table,
// the marker state the curves are drawn with and the graph line width.
struct XYDrawer {
    PlotMonitor* app = nullptr;
};

void xyg_draw_cartesian(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void xyg_draw_polar(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void xyg_draw_smith(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
// By the display's coordinate system; any other value draws no curves.
void xyg_draw_level(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level);
// Every level, each in a painter state of its own.
void xyg_draw_levels(XYDrawer& drawer, QPainter* painter, const Plot& plot);
void xyg_draw_axes(QPainter* painter, const Plot& plot);

// The world point at which Cartesian curve i draws the values (x, y): the
// logarithm of a value on a logarithmic axis (of its size, or of the value
// itself for grouped rows, the log-zero value where there is none), before
// any shift. What the view draws over a curve goes through it too.
QPointF xyg_curveWorldPoint(const Plot& plot, int curve, double x, double y, bool grouped);
// The axis side Cartesian curve i is mapped on: its own side on a plot with
// mixed axes, else -1 (every curve).
int xyg_curveSide(const Plot& plot, int curve);

// Group values a and b are one group when equal, or when they differ by at
// most a relative 1e-7 of their sum.
bool xyg_sameGroup(double a, double b);

// How rows join the groups of xyg_rowsByGroup.
enum class GroupRows {
    // A row joins the groups open when it is read; a NaN row is a group of
    // its own (the xy graph's grouped curves).
    JoinOpenGroups,
    // Every row joins every group of an equal value, opened before or after
    // it; a NaN row opens a group that keeps no row (the HRX families).
    JoinEveryEqualGroup,
};
// Row indices by group: a row whose value equals no group value seen before
// opens a new group, in order of first appearance; rows ascend in each.
std::vector<std::vector<int>> xyg_rowsByGroup(const std::vector<double>& values, GroupRows join);

// The plot area's corners in device pixels, swapped on a reversed axis, so
// that p1 maps to the axes' starts and p2 to their ends.
void xyg_axisCorners(const Plot& plot, QPoint& p1, QPoint& p2);
// An axis' extent between the corners in the scale (1 logarithmic) on the
// side (-1 none): the world x of the corners, or their y for a vertical axis.
void xyg_axisRange(Axis& axis, const Plot& plot, const QPoint& p1, const QPoint& p2, int scale, int side,
                   bool vertical);

} // namespace Zp2d
