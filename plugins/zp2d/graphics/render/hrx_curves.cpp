// HRX table plots in mode 0 (curves) and the axes of the table and
// response-surface plots.

#include <zp2d/graphics/render/hrxplot.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/xygraph.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Zp2d {

namespace {

// The flag bits the axis drawing reads from the general flag word.
constexpr int kAxisFlagMask = 0x0FFFFFFF;

// Finds a named column in the table that a level's slot holds. A level outside plot.levels gives
// null, so callers test the result before they read a cell.
const KTFColumn* column(const Plot& plot, int level, const QString& name)
{
    if (level < 0 || level >= int(plot.levels.size()))
        return nullptr;
    KTFStructure* data = ktf_slot(plot.levels[size_t(level)].slot);
    KTFColumns* columns = data ? data->columns.get() : nullptr;
    return ktf_column(columns, ktf_findcolumn(columns, name));
}

// The smaller of the declared count and the cells actually held, with a negative count taken as
// zero, so an index below the result is valid in cells. A count of 10 over 8 stored cells gives 8.
int rowsOf(const KTFColumn& c)
{
    return int(std::min(size_t(std::max(c.cellCount, 0)), c.cells.size()));
}

// An empty name or "None" in any letter case means that no column splits the rows into families.
bool familyMode(const Plot& plot)
{
    const QString& name = plot.display.hrx.oneD.familyName;
    return !name.isEmpty() && name.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0;
}

} // namespace

bool hrx_sameFamily(double a, double b) { return xyg_sameGroup(a, b); }

// Without a family column the result is one curve, possibly with no points; with one it is a curve
// for each group of family values. An index out of range or a missing column gives no curve at
// all, which hrx_draw_curves skips.
std::vector<std::vector<QPointF>> hrx_curve_points(const Plot& plot, int level, int i)
{
    std::vector<std::vector<QPointF>> curves;
    const sHrxOneD& oneD = plot.display.hrx.oneD;
    // The clamp bounds i before it indexes yNames, whatever count the display holds.
    if (i < 0 || i >= std::clamp(oneD.yCount, 0, kMaxResponseCurves))
        return curves;
    const KTFColumn* x = column(plot, level, oneD.xName);
    const KTFColumn* y = column(plot, level, oneD.yNames[size_t(i)]);
    if (!x || !y)
        return curves;
    const int limit = std::min(rowsOf(*x), rowsOf(*y));
    const bool xLog = plot.valueAxisScale() == 1;
    const bool yLog = plot.quantityScale(i) == 1;
    // Points leave here already in logarithms on a log scale, so the sort below and the drawing
    // both work on converted values.
    auto point = [&](int r) {
        const double px = x->cells[size_t(r)].value;
        const double py = y->cells[size_t(r)].value;
        return QPointF(xLog ? plot.floorLog10(px) : px, yLog ? plot.floorLog10(py) : py);
    };
    auto usable = [&](int r) { return x->cells[size_t(r)].valid && y->cells[size_t(r)].valid; };
    if (!familyMode(plot)) {
        std::vector<QPointF> points;
        for (int r = 0; r < limit; ++r)
            if (usable(r))
                points.push_back(point(r));
        curves.push_back(std::move(points));
    } else {
        const KTFColumn* family = column(plot, level, oneD.familyName);
        if (!family)
            return curves;
        // Grouping sees the whole family column, even rows past the end of x or y; the test
        // against rows drops those afterwards. With 12 family rows and 10 x and y rows, rows 10
        // and 11 are grouped but give no point.
        const int familyRows = rowsOf(*family);
        const int rows = std::min(limit, familyRows);
        std::vector<double> values(static_cast<size_t>(familyRows));
        for (int f = 0; f < familyRows; ++f)
            values[size_t(f)] = family->cells[size_t(f)].value;
        for (const std::vector<int>& members : xyg_rowsByGroup(values, GroupRows::JoinEveryEqualGroup)) {
            std::vector<QPointF> points;
            for (int r : members)
                if (r < rows && usable(r))
                    points.push_back(point(r));
            curves.push_back(std::move(points));
        }
    }
    // Each curve is sorted on its own by x and then y, so families never mix.
    if (oneD.sortPoints) {
        for (std::vector<QPointF>& points : curves)
            std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
                return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
            });
    }
    return curves;
}

void hrx_draw_curves(HrxDrawer& drawer, QPainter* painter, const Plot& plot)
{
    const int special = plot.flags[1];
    if (!(special & (HrxMarkers | HrxLines)))
        return;
    const Plot::Area a = plot.plotArea();
    const int levels = std::min(plot.levelCount, int(plot.levels.size()));
    // The drawer's own monitor goes before the plot's. Both may be null, hence the test before the
    // shift table is touched.
    PlotMonitor* app = drawer.app ? drawer.app : plot.monitor.data();
    for (int level = 0; level < levels; ++level) {
        painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)));
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        bool marks = special & HrxMarkers;
        bool lines = special & HrxLines;
        // The level's own switches count only when both flags are set; a single flag applies to
        // every level alike.
        if (marks && lines) {
            marks = plot.levels[size_t(level)].symbolsOn;
            lines = plot.levels[size_t(level)].linesOn;
        }
        const int count = std::clamp(plot.display.hrx.oneD.yCount, 0, kMaxResponseCurves);
        for (int i = 0; i < count; ++i) {
            const std::vector<std::vector<QPointF>> curves = hrx_curve_points(plot, level, i);
            if (curves.empty())
                continue;
            QColor colour;
            int marker = 0;
            plot.sequenceStyle(level, i, &colour, &marker, nullptr);
            // The second remainder brings a negative number into range: with 8 shapes, -3 % 8 is
            // -3, adding 8 gives 5, and 5 % 8 stays 5.
            marker = ((marker % kMarkerShapeCount) + kMarkerShapeCount) % kMarkerShapeCount;
            // The shape is not an argument of grf_drawCurve, so it is put into the shared shift
            // table before the curves of this quantity are drawn.
            if (app && app->shiftTable)
                app->shiftTable->markerShape = marker;
            for (const std::vector<QPointF>& points : curves) {
                if (points.empty() || !(lines || marks))
                    continue;
                painter->setPen(QPen(colour, 0));
                grf_drawCurve(app, painter, plot, points.data(), int(points.size()), plot.quantityScale(i), lines,
                              marks, -1);
            }
        }
        grf_resetPen(painter);
    }
}

void hrx_draw_axes(QPainter* painter, const Plot& plot)
{
    QPoint p1;
    QPoint p2;
    xyg_axisCorners(plot, p1, p2);
    Axis x;
    Axis first;
    Axis second;
    x.title = plot.axisTitle(0);
    first.title = plot.axisTitle(1);
    second.title = plot.axisTitle(2);
    xyg_axisRange(x, plot, p1, p2, plot.valueAxisScale() == 1 ? 1 : 0, -1, false);
    bool anyLog = false;
    bool anyLinear = false;
    // The conditional picks which flag to set. Scales 0, 1, 0 set both, so the first axis becomes
    // linear and the second logarithmic.
    for (int i = 0; i < plot.quantityCount(); ++i)
        (plot.quantityScale(i) == 1 ? anyLog : anyLinear) = true;
    auto range = [&](Axis& axis, int scale) { xyg_axisRange(axis, plot, p1, p2, scale, -1, true); };
    Axis* secondAxis = nullptr;
    if (anyLog && anyLinear) {
        range(first, 0);
        range(second, 1);
        secondAxis = &second;
    } else {
        // One common scale needs one axis, and secondAxis stays null. With no quantities both
        // flags are false and the axis is linear.
        range(first, anyLog ? 1 : 0);
    }
    AxisTicker ticker;
    Axis::drawTexts(ticker, painter, plot, &x, &first, secondAxis, plot.flags[0] & kAxisFlagMask);
}

} // namespace Zp2d
