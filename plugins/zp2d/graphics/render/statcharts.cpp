// The pie, scatter, box and sun-ray statistics charts.

#include <zp2d/graphics/render/drawstats.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/statplot.h>
#include <zp2d/graphics/render/statstyle.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zp2d {

using namespace statsdraw;

namespace {

// A full ellipse in sixteenths of a degree.
constexpr int kFullCircle = 5760;
// Chart figures fill this fraction of their cell.
constexpr double kFigureFill = 0.9;
// The exploded pie slice moves out by this fraction of the radius.
constexpr int kSliceShift = 5;
// Box geometry along the category axis: left, right and middle of column j.
constexpr double kBoxLeft = 0.1;
// Together with kBoxLeft this leaves a gap of 0.2 between neighbouring boxes: the box of column 0
// ends at 0.9 and that of column 1 starts at 1.1.
constexpr double kBoxRight = 0.9;
// The stems that run from the box to its fences stand on this line.
constexpr double kBoxMiddle = 0.5;
// Whisker fences lie this many interquartile ranges outside the box.
constexpr double kFenceFactor = 1.5;
// Radius fraction of a sun-ray column whose values are all equal.
constexpr double kFlatRayFraction = 0.5;

// A figure of a chart cell: centre in world and device, radii in both.
struct Figure {
    // World centre of the figure, and below it the world radii, already reduced by kFigureFill.
    double gx = 0.0;
    double gy = 0.0;
    double fx = 0.0;
    double fy = 0.0;
    // The same centre and radii in device units; the radii are never negative, whichever way the
    // device axes run.
    QPoint centre;
    int rx = 0;
    int ry = 0;
};

// Takes cell i of the n cells the plot area is divided into and fits the figure in its middle. A
// cell of world size 4 by 2 gives world radii 1.8 and 0.9. The device radii come from mapping the
// centre and the opposite corner point and taking the distance between them, so both forms
// describe the same ellipse.
Figure figureOf(const Plot& plot, int i, int n)
{
    Figure f;
    WorldPoint origin;
    WorldPoint size;
    plot.chartCell(i, n, &origin, &size);
    f.gx = origin.x + size.x / 2.0;
    f.gy = origin.y + size.y / 2.0;
    f.fx = kFigureFill * size.x / 2.0;
    f.fy = kFigureFill * size.y / 2.0;
    QPoint edge;
    grf_worldToDevicePoint(QPointF(f.gx, f.gy), &f.centre, plot, 2);
    grf_worldToDevicePoint(QPointF(f.gx + f.fx, f.gy + f.fy), &edge, plot, 2);
    // Device y usually grows downwards while world y grows upwards, so the difference can be
    // negative; a radius must not be.
    f.rx = std::abs(edge.x() - f.centre.x());
    f.ry = std::abs(edge.y() - f.centre.y());
    return f;
}

// The device radii of world radii around a world centre.
QPoint deviceRadii(const GrfMapping& mapping, double cx, double cy, double wx, double wy)
{
    // A length cannot be mapped by itself, because the mapping also carries an offset. Mapping
    // both ends and subtracting removes it.
    const QPoint c = mapping.point(cx, cy);
    const QPoint e = mapping.point(cx + wx, cy + wy);
    return QPoint(std::abs(e.x() - c.x()), std::abs(e.y() - c.y()));
}

// Changes the colour only: the pen is copied, altered and set again, so its width and line style
// stay as they were.
void setPenColour(QPainter* painter, const QColor& colour)
{
    QPen pen = painter->pen();
    pen.setColor(colour);
    painter->setPen(pen);
}

// Sixteenths of a degree of an angle in radians, as the pie takes them: the
// angle in 64ths of a degree, truncated, then divided by 4. Pie angles stay
// within one turn; the bound only keeps the conversion defined.
int sixteenths(double radians)
{
    constexpr double kBound = 4.0 * 2.0 * kFullCircle;
    // Half a turn is 360 * 32 = 11520 sixty-fourths of a degree. A right angle is therefore
    // nominally 5760 of them, which the division by 4 below turns into 1440 sixteenths.
    const double v = std::trunc(radians * 360.0 * 32.0 / M_PI);
    // NaN is tested first because clamp would hand it through, and converting NaN to int is
    // undefined. The bound is 46080 sixty-fourths, two full turns, so the result stays within plus
    // or minus 11520.
    return std::isnan(v) ? 0 : int(std::clamp(v, -kBound, kBound)) / 4;
}

} // namespace

// Draws one pie for each selected column, side by side in the chart cells, with one slice for each
// bin. It reads the bins already stored in the level and counts nothing itself. The early returns
// come before the painter is touched, so they have no pen to reset.
void stats_draw_pie(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int levelIndex)
{
    if (levelIndex < 0 || levelIndex >= levelCount(plot))
        return;
    const PlotLevel& level = plot.levels[size_t(levelIndex)];
    // The stored bin count may disagree with the list, so it is limited to the bins that exist.
    const int bins = std::clamp(level.binCount, 0, int(level.values.size()));
    if (bins == 0)
        return;
    painter->setClipRect(areaRect(plot));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const StatsDisplay& stats = plot.display.stats;
    const int n = selectedCount(stats);
    // Counted from 1, as the test against j + 1 shows; 0 or a number beyond the bins leaves every
    // slice in place.
    const int slice = stats.types.pie.slice;
    for (int i = 0; i < n; ++i) {
        const Figure f = figureOf(plot, i, n);
        // The sum is needed before the first slice, since each slice angle is its share of it. A
        // bin without an entry for this column counts as 0, here and in the slice loop, so that
        // the shares add up to one full turn.
        double sum = 0.0;
        for (int j = 0; j < bins; ++j) {
            const std::vector<int>& counts = level.values[size_t(j)].counts;
            sum += size_t(i) < counts.size() ? counts[size_t(i)] : 0;
        }
        // A column without any counted value has no slices.
        if (!(sum > 0.0))
            continue;
        setMarkerShape(drawer.app, entryStyle(plot, levelIndex, i).marker);
        double a = 0.0;
        for (int j = 0; j < bins; ++j) {
            const std::vector<int>& counts = level.values[size_t(j)].counts;
            const double count = size_t(i) < counts.size() ? counts[size_t(i)] : 0;
            // The share of the full turn in radians. Counts 1, 1 and 2 sum to 4 and give a
            // quarter, a quarter and half a turn.
            const double t = count * 2.0 * M_PI / sum;
            // An empty bin gets no slice and does not advance the angle. It still uses up its
            // index j, so the other bins keep their colours.
            if (t == 0.0)
                continue;
            QPoint centre = f.centre;
            if (j + 1 == slice) {
                // The slice moves along its bisector, by a fifth of each radius. The y part is
                // subtracted because angles run counterclockwise while device y runs down.
                const double middle = a + t / 2.0;
                centre += QPoint(int(std::trunc(std::cos(middle) * f.rx / kSliceShift)),
                                 -int(std::trunc(std::sin(middle) * f.ry / kSliceShift)));
            }
            // Colours follow the bin j, not the column i, so the same bin has the same colour in
            // every pie.
            painter->setBrush(QBrush(entryStyle(plot, levelIndex, j).colour, Qt::SolidPattern));
            painter->setPen(QPen(foreground(), 0));
            const QRect r(centre.x() - f.rx, centre.y() - f.ry, 2 * f.rx, 2 * f.ry);
            const int start = sixteenths(a);
            const int span = sixteenths(t);
            painter->drawPie(r, start, span);
            painter->drawArc(r, start, span);
            // The running angle is kept in radians and converted afresh for each slice, so the
            // truncation in sixteenths does not add up from slice to slice.
            a += t;
        }
    }
    grf_resetPen(painter);
}

// Plots the selected y columns against the first selected column, pairing cells by position. The
// optional parts are drawn for each y column in turn: curve, reference line, sticks and ellipse.
void stats_draw_scatter(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int levelIndex)
{
    const KTFStructure* data = levelData(plot, levelIndex);
    const StatsDisplay& stats = plot.display.stats;
    painter->setClipRect(areaRect(plot));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // ktf_statcolumn also answers -1 for a missing data set, so a valid index proves that data may
    // be dereferenced below.
    const int xIndex = selectedCount(stats) > 0 ? ktf_statcolumn(data, stats.columns.front()) : -1;
    if (xIndex < 0) {
        // The painter has already been changed at this point, so this early way out resets the pen
        // as the normal end does.
        grf_resetPen(painter);
        return;
    }
    const KTFStatColumn& xs = data->statColumns[size_t(xIndex)];
    const int special = plot.flags[1];
    bool markers = (special & StatsMarkers) != 0;
    bool lines = (special & StatsLines) != 0;
    // With only one of the flags set, that flag decides alone. With both set, the level's own
    // switches choose, and a level can show symbols, lines, both or neither.
    if (markers && lines) {
        markers = plot.levels[size_t(levelIndex)].symbolsOn;
        lines = plot.levels[size_t(levelIndex)].linesOn;
    }
    // 1 plots y against x with the diagonal as reference; 2 plots y - x against x with the zero
    // line as reference. Other values draw no reference. scatterExtents tests for 2 in the same
    // way, so the two must change together.
    const int compare = stats.types.scatter.compare;
    const GrfMapping mapping(plot, 2, -1);
    const int yCount = std::clamp(stats.yColumnCount, 0, int(stats.yColumns.size()));
    const std::vector<double> xv = ktf_statcolumnvalues(xs);
    for (int j = 0; j < yCount; ++j) {
        const int yIndex = ktf_statcolumn(data, stats.yColumns[size_t(j)]);
        if (yIndex < 0)
            continue;
        const std::vector<double> yv = ktf_statcolumnvalues(data->statColumns[size_t(yIndex)]);
        // Columns may differ in length; cells beyond the shorter one have no partner and are left
        // out.
        const int m = int(std::min(xv.size(), yv.size()));
        std::vector<QPointF> points(static_cast<size_t>(m));
        for (int k = 0; k < m; ++k)
            points[size_t(k)] = QPointF(xv[size_t(k)], compare == 2 ? yv[size_t(k)] - xv[size_t(k)] : yv[size_t(k)]);
        const EntryStyle style = entryStyle(plot, levelIndex, j);
        setPenColour(painter, style.colour);
        setMarkerShape(drawer.app, style.marker);
        if (markers || lines)
            grf_drawCurve(drawer.app, painter, plot, points.data(), m, 2, lines, markers, -1);
        if (m > 0 && (compare == 1 || compare == 2)) {
            const double x0 = xv.front();
            const double x1 = xv[size_t(m - 1)];
            // For compare 1 the two ends lie on y = x, for compare 2 on y = 0. The line runs from
            // the first to the last paired x in column order.
            const QPointF reference[2] = {QPointF(x0, compare == 1 ? x0 : 0.0), QPointF(x1, compare == 1 ? x1 : 0.0)};
            grf_drawCurve(drawer.app, painter, plot, reference, 2, 2, true, false, -1);
            // Sticks join each point to its reference, so they exist only inside a comparison.
            // They start from the raw yv, which is why compare 2 subtracts x again here.
            if (special & StatsSticks) {
                for (int k = 0; k < m; ++k) {
                    const double x = xv[size_t(k)];
                    const double y = yv[size_t(k)];
                    // The stick meets the diagonal at a right angle: the foot of the point (2, 6)
                    // is (4, 4).
                    if (compare == 1)
                        painter->drawLine(mapping.polygonPoint(x, y),
                                          mapping.polygonPoint((x + y) / 2.0, (x + y) / 2.0));
                    else
                        painter->drawLine(mapping.polygonPoint(x, y - x), mapping.polygonPoint(x, 0.0));
                }
            }
        }
        if ((special & StatsMeanEllipse) && m > 0) {
            // boxStatistics sorts its input in place. Separate copies keep the x and y pairs in
            // points intact while each direction is sorted alone.
            std::vector<double> px(static_cast<size_t>(m));
            std::vector<double> py(static_cast<size_t>(m));
            for (int k = 0; k < m; ++k) {
                px[size_t(k)] = points[size_t(k)].x();
                py[size_t(k)] = points[size_t(k)].y();
            }
            QtZpStatPlot statistics;
            BoxStats sx;
            BoxStats sy;
            statistics.boxStatistics(px, &sx);
            statistics.boxStatistics(py, &sy);
            // The centre is the mean, and each radius is half the interquartile range of its
            // direction, so the ellipse is one interquartile range wide and high. It is built from
            // points, so with compare 2 it describes the differences.
            const QPoint c = mapping.point(sx.mean, sy.mean);
            const QPoint r = deviceRadii(mapping, sx.mean, sy.mean, sx.interquartileRange / 2.0,
                                         sy.interquartileRange / 2.0);
            painter->setBrush(Qt::NoBrush);
            painter->drawArc(QRect(c.x() - r.x(), c.y() - r.y(), 2 * r.x() + 1, 2 * r.y() + 1), 0, kFullCircle);
        }
    }
    grf_resetPen(painter);
}

// Draws one box for each selected column at category position j. Every shape is first laid out
// upright in world coordinates, then swapped for horizontal boxes, then mapped to the device in
// one call.
void stats_draw_box(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int levelIndex)
{
    const StatsDisplay& stats = plot.display.stats;
    const bool horizontal = stats.types.box.orientation == 1;
    for (int j = 0; j < selectedCount(stats); ++j) {
        const KTFStatColumn* column = selectedColumn(plot, levelIndex, j);
        // A missing or empty column is skipped, but its slot stays free because positions derive
        // from j.
        if (!column)
            continue;
        std::vector<double> values = ktf_statcolumnvalues(*column);
        // An empty column has no box to show.
        if (values.empty())
            continue;
        QtZpStatPlot statistics;
        BoxStats s;
        statistics.boxStatistics(values, &s);
        // Quartiles 2 and 7 have a range of 5, which puts the fences at 2 - 7.5 = -5.5 and 7 + 7.5
        // = 14.5.
        const double lowerFence = s.lowerQuartile - kFenceFactor * s.interquartileRange;
        const double upperFence = s.upperQuartile + kFenceFactor * s.interquartileRange;
        const double a = j + kBoxLeft;
        const double b = j + kBoxRight;
        const double c = j + kBoxMiddle;
        // The order is fixed by the drawing calls below. 0 to 6 trace the box with its median
        // line, 7 and 8 are the upper fence bar, 9 and 10 its stem, 11 and 12 the lower fence bar,
        // 13 and 14 its stem, 15 and 16 the minimum bar, 17 and 18 the maximum bar. Inserting a
        // point shifts every later index.
        const double given[19][2] = {
            {b, s.median},     {a, s.median},     {a, s.upperQuartile}, {b, s.upperQuartile}, {b, s.lowerQuartile},
            {a, s.lowerQuartile}, {a, s.median},  {b, upperFence},      {a, upperFence},      {c, s.upperQuartile},
            {c, upperFence},   {b, lowerFence},   {a, lowerFence},      {c, s.lowerQuartile}, {c, lowerFence},
            {b, s.minimum},    {a, s.minimum},    {b, s.maximum},       {a, s.maximum},
        };
        QPointF world[19];
        for (int k = 0; k < 19; ++k)
            world[k] = horizontal ? QPointF(given[k][1], given[k][0]) : QPointF(given[k][0], given[k][1]);
        QPoint p[19];
        grf_worldToDeviceShort(world, 19, p, plot);
        const EntryStyle style = entryStyle(plot, levelIndex, j);
        setMarkerShape(drawer.app, style.marker);
        QPen pen = painter->pen();
        pen.setColor(style.colour);
        pen.setWidth(curveWidth(drawer.app));
        painter->setPen(pen);
        // One stroke draws everything: along the median, up the left side, across the top, down
        // the whole right side, across the bottom and back up to the median.
        painter->drawPolyline(p, 7);
        // The fence bar and its stem appear only when values lie beyond the fence. With the fence
        // at -5.5, a minimum of -8 draws both, a minimum of 0 neither.
        if (s.minimum < lowerFence) {
            painter->drawLine(p[13], p[14]);
            painter->drawLine(p[11], p[12]);
        }
        if (s.maximum > upperFence) {
            painter->drawLine(p[9], p[10]);
            painter->drawLine(p[7], p[8]);
        }
        // The bars at the extremes are drawn in either case, whether or not a fence was.
        painter->drawLine(p[15], p[16]);
        painter->drawLine(p[17], p[18]);
    }
    grf_resetPen(painter);
}

// Draws one figure for each selected column. The n values become n equally spaced rays, and the
// scaled ray ends form the polygon. Circle and spikes are independent additions selected by flags.
void stats_draw_sunray(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int levelIndex)
{
    const StatsDisplay& stats = plot.display.stats;
    painter->setClipRect(areaRect(plot));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int special = plot.flags[1];
    const int count = selectedCount(stats);
    const GrfMapping mapping(plot, 2, -1);
    for (int d = 0; d < count; ++d) {
        const KTFStatColumn* column = selectedColumn(plot, levelIndex, d);
        if (!column)
            continue;
        // The cell depends on d and the full count, so a missing column leaves its cell empty and
        // the others do not move.
        const Figure f = figureOf(plot, d, count);
        double low = 0.0;
        double high = 0.0;
        // The range belongs to this column alone, so every figure uses its full radius whatever
        // the size of its values.
        ktf_statcolumnrange(*column, &low, &high);
        const std::vector<double> values = ktf_statcolumnvalues(*column);
        const int n = int(values.size());
        const EntryStyle style = entryStyle(plot, levelIndex, d);
        setMarkerShape(drawer.app, style.marker);
        // Guards the division below; an empty column can still show its circle.
        if (n > 0) {
            const double step = 2.0 * M_PI / n;
            std::vector<QPointF> world(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                const double theta = i * step;
                // All values equal: every ray at half the radius.
                const double rho = high > low ? (values[size_t(i)] - low) / (high - low) : kFlatRayFraction;
                // The smallest value falls on the centre and the largest on the rim: 2, 4 and 6
                // give the radius fractions 0, 0.5 and 1. The separate world radii keep the shape
                // fitted to a cell that is not square.
                world[size_t(i)] = QPointF(f.gx + std::cos(theta) * rho * f.fx, f.gy + rho * f.fy * std::sin(theta));
            }
            QPolygon polygon(n);
            grf_worldToDeviceArray(world.data(), polygon, n, plot, 2, -1);
            if (special & StatsFilled) {
                painter->setBrush(QBrush(style.colour, Qt::SolidPattern));
                painter->setPen(QPen(foreground(), 0));
                painter->drawPolygon(polygon, Qt::OddEvenFill);
                grf_drawPolyline(painter, polygon, n, false);
            }
        }
        if (special & StatsCircle) {
            painter->setPen(QPen(foreground(), 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawArc(QRect(f.centre.x() - f.rx, f.centre.y() - f.ry, 2 * f.rx + 1, 2 * f.ry + 1), 0,
                             kFullCircle);
        }
        // Spikes use the same angles as the polygon but always reach the rim, so vertex i lies on
        // spike i and the distance left to the rim can be read off.
        if ((special & StatsSpikes) && n > 0) {
            painter->setPen(QPen(foreground(), 0));
            const double step = 2.0 * M_PI / n;
            for (int i = 0; i < n; ++i) {
                const double theta = i * step;
                painter->drawLine(f.centre, mapping.polygonPoint(f.gx + std::cos(theta) * f.fx,
                                                                 f.gy + std::sin(theta) * f.fy));
            }
        }
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
