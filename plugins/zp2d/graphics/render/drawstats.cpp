// The statistics chart entry, its axes, the histogram and the jitter strip.

#include <zp2d/graphics/render/drawstats.h>

#include <zp2d/graphics/render/axis.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/statplot.h>
#include <zp2d/graphics/render/statstyle.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/prodmodedlg.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Zp2d {

namespace statsdraw {

// Colours come from the application's properties when an instance exists. Without one this falls
// back to black and background() to white, so the two still contrast.
QColor foreground()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

QColor background()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->backgroundColor().value() : QColor(Qt::white);
}

// Colour and marker come from the registered PlotSequenceStyleKind callable. Without one, the
// entry index serves as the marker and every entry gets the foreground colour.
EntryStyle entryStyle(const Plot& plot, int level, int entry)
{
    EntryStyle s;
    if (const auto* style = Zp5d::registry().find<PlotSequenceStyleKind>()) {
        (*style)(plot, level, entry, &s.colour, &s.marker, nullptr);
    } else {
        s.colour = foreground();
        s.marker = entry;
    }
    // The double modulo folds a marker of either sign into 0 .. kMarkerShapeCount - 1, since %
    // keeps the sign in C++. If there were 10 shapes, 12 would give 2, and -1 would give -1, then
    // 9, then 9.
    s.marker = ((s.marker % kMarkerShapeCount) + kMarkerShapeCount) % kMarkerShapeCount;
    return s;
}

// The shape is written to the monitor's shift table and stays there after the call. Without a
// monitor or a table nothing is stored.
void setMarkerShape(PlotMonitor* app, int marker)
{
    if (app && app->shiftTable)
        app->shiftTable->markerShape = marker;
}

// Without a monitor the width is 1.
int curveWidth(const PlotMonitor* app)
{
    return app ? app->graphWidth : 1;
}

// The stored count is bounded by the levels really held, so loops up to this result can index
// plot.levels directly. A count of 5 with 3 levels gives 3, a negative count gives 0.
int levelCount(const Plot& plot)
{
    return std::clamp(plot.levelCount, 0, int(plot.levels.size()));
}

// Null for a level index outside plot.levels. The slot's own result may be null as well, so
// callers have to test it, as selectedColumn() does.
const KTFStructure* levelData(const Plot& plot, int level)
{
    if (level < 0 || level >= int(plot.levels.size()))
        return nullptr;
    return ktf_slot(plot.levels[size_t(level)].slot);
}

// Like levelCount(): never more than the column names held and never negative.
int selectedCount(const StatsDisplay& stats)
{
    return std::clamp(stats.columnCount, 0, int(stats.columns.size()));
}

// The selection holds column names, so the i-th name is looked up afresh in each level's data.
// Null means no data, an index past the selection, or a level without a column of that name;
// callers skip these. The pointer leads into the level's own statColumns and must not outlive it.
const KTFStatColumn* selectedColumn(const Plot& plot, int level, int i)
{
    const KTFStructure* data = levelData(plot, level);
    const StatsDisplay& stats = plot.display.stats;
    if (!data || i < 0 || i >= selectedCount(stats))
        return nullptr;
    const int c = ktf_statcolumn(data, stats.columns[size_t(i)]);
    return c < 0 ? nullptr : &data->statColumns[size_t(c)];
}

// The area's right and bottom are inclusive, hence the two-corner constructor: from left 10 to
// right 19 the rectangle is 10 pixels wide.
QRect areaRect(const Plot& plot)
{
    const Plot::Area a = plot.plotArea();
    return QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
}

} // namespace statsdraw

using namespace statsdraw;

namespace {

// Points of a fitted density curve.
constexpr int kFitPoints = 50;
// The jitter's random numbers are taken modulo this and divided by it.
constexpr int kJitterResolution = 10000;
// Jitter marks keep this far from the strip's top, and 9 - 5 from its bottom.
constexpr int kJitterTopInset = 5;
constexpr int kJitterInsets = 9;
// The one seed every paint's jitter starts from.
constexpr unsigned kJitterSeed = 20160501u;
// Text lines per level of the fit texts.
constexpr int kFitLinesPerLevel = 6;
// SPC labels stand this far above the plot area's bottom.
constexpr int kSpcLabelLift = 10;

// Reports a code that has no drawing of its own and returns, so the paint goes on. The flush puts
// the line out even if the process ends soon after.
void writeMe(const char* module, int line)
{
    std::fprintf(stderr, "Write me! plugins\\zp2d\\graphics\\%s, %d\n", module, line);
    std::fflush(stderr);
}

// Painting the statistics charts is not reentrant (shared bins, drawing state).
bool& painting()
{
    static bool busy = false;
    return busy;
}

// Marks a paint as running for the lifetime of the object, so the flag is cleared on every way out
// of stats_draw(). Copying is disabled because the destructor of a copy would clear the flag while
// the paint still runs.
struct PaintGuard {
    PaintGuard()
    {
        assert(!painting() && "statistics paint re-entered");
        painting() = true;
    }
    ~PaintGuard() { painting() = false; }
    PaintGuard(const PaintGuard&) = delete;
    PaintGuard& operator=(const PaintGuard&) = delete;
};

// The jitter strip's background and outline, with clipping off.
void drawStrip(QPainter* painter, const Plot& plot)
{
    if (!(plot.flags[1] & StatsJitter))
        return;
    const QRect strip = stats_stripRect(plot);
    // The strip lies below the plot area, so a clip left on that area would cut it away.
    painter->setClipping(false);
    painter->fillRect(strip, background());
    painter->setPen(QPen(foreground(), 0));
    painter->setBrush(Qt::NoBrush);
    // The outline is two pixels short at the right and the bottom.
    painter->drawRect(strip.left(), strip.top(), strip.width() - 3, strip.height() - 3);
}

// Pen style of an SPC line style code; an unknown code keeps the pen's.
void applySpcStyle(QPen& pen, int style)
{
    switch (style) {
    case 0:
        pen.setStyle(Qt::SolidLine);
        break;
    case 1:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 2:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        writeMe("draw", __LINE__);
        break;
    }
}

// The enabled SPC limits of the technology output named like the column,
// as vertical lines with their labels.
void drawSpcLines(QPainter* painter, const Plot& plot, int level, const QString& name)
{
    const KTFTechnology* technology = ktf_technology();
    if (!technology || technology->findOutput(name) < 0)
        return;
    double limits[kSpcLimitCount] = {};
    int enabled[kSpcLimitCount] = {};
    if (!technology->getSpcLimits(name, limits, enabled))
        return;
    const Plot::Area a = plot.plotArea();
    const GrfMapping mapping(plot, 2, -1);
    const QColor colour = entryStyle(plot, level, level).colour;
    for (int j = 0; j < kSpcLimitCount; ++j) {
        if (!enabled[j])
            continue;
        QString label;
        int style = 0;
        int width = 1;
        // Declared inside the loop, so each limit starts from a fresh state and nothing carries
        // over from the one before.
        SpcLimitLineState state;
        spcLimitLineStyle(&state, j, &label, &style, &width);
        const int x = grf_deviceCoord(std::trunc(mapping.deviceX(limits[j])));
        QPen pen = painter->pen();
        pen.setColor(colour);
        pen.setWidth(width);
        applySpcStyle(pen, style);
        painter->setPen(pen);
        painter->drawLine(x, a.top, x, a.bottom + 1);
        // The label is written in the foreground colour. The next pass takes its pen from the
        // painter again, which is why colour, width and style are all set anew for each line.
        painter->setPen(QPen(foreground(), 0, Qt::SolidLine));
        grf_drawText(painter, label, x, a.bottom + 1 - kSpcLabelLift, plot.width, plot.height, 6, 0,
                     TextStatistics);
    }
}

// The fitted density of one column, scaled to the tallest bar, and its
// name, mean and deviation.
void drawFit(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level, const KTFStatColumn& column,
             const QString& name, double tallest)
{
    const int kind = plot.display.stats.types.bar.fit;
    double low = 0.0;
    double high = 0.0;
    double mean = 0.0;
    double sigma = 0.0;
    ktf_statcolumnrange(column, &low, &high);
    ktf_statcolumnstats(column, &mean, &sigma);
    // The density at the mean is the reference for scaling: multiplying by tallest / peak below
    // makes the curve reach the tallest bar's height at the mean.
    const double peak = ktfstat_evalfit(kind, mean, mean, sigma);
    QPen pen = painter->pen();
    pen.setColor(foreground());
    painter->setPen(pen);
    // A constant column, or a density without a peak (a log-normal of a
    // mean that is not positive), has no curve to scale.
    if (sigma > 0.0 && std::isfinite(peak) && peak > 0.0) {
        std::vector<QPointF> points(kFitPoints);
        for (int j = 0; j < kFitPoints; ++j) {
            // The step is one fiftieth of the column's range; a range of 0 to 100 is sampled at 0,
            // 2, 4 up to 98. A density that is not finite at some x is drawn as 0 there.
            const double x = low + j * (high - low) / kFitPoints;
            const double y = ktfstat_evalfit(kind, x, mean, sigma) * tallest / peak;
            points[size_t(j)] = QPointF(x, std::isfinite(y) ? y : 0.0);
        }
        grf_drawCurve(drawer.app, painter, plot, points.data(), kFitPoints, 2, true, false, -1);
    }
    const Plot::Area a = plot.plotArea();
    // Text lines are a twenty-fifth of the area's height apart, and each level starts six lines
    // below the one before, so that the levels' texts don't overlap. With a height of 250, h is
    // 10: level 0 starts at top + 5 and level 1 at top + 65. The third line gets 5 extra pixels.
    const int h = (a.bottom - a.top + 1) / 25;
    const int y0 = a.top + 5 + kFitLinesPerLevel * h * level;
    const QString texts[3] = {name, QStringLiteral("Mean = %1").arg(QString::asprintf("%g", mean)),
                              QStringLiteral("Std.dev = %1").arg(QString::asprintf("%g", sigma))};
    const int heights[3] = {y0, y0 + h, y0 + 2 * h + 5};
    painter->setPen(QPen(foreground(), 0));
    for (int t = 0; t < 3; ++t) {
        // The text's top edge at (reference - ascent + text height).
        const int textHeight = grf_textSize(texts[t], plot.width, plot.height, TextStatistics).height();
        grf_drawText(painter, texts[t], a.left + 5, heights[t] + textHeight, plot.width, plot.height, 0, 0,
                     TextStatistics);
    }
}

// Histogram axes: the value axis as usual, the bin edges as x labels.
void histogramAxes(QPainter* painter, const Plot& plot)
{
    const int flags = plot.flags[0];
    WorldPoint minimum;
    WorldPoint maximum;
    plot.worldLimits(&minimum, &maximum, nullptr, 2, -1, false);
    AxisTicker ticker;
    Axis y;
    y.min = minimum.y;
    y.max = maximum.y;
    y.step = 0.0;
    y.log = 0;
    y.title = plot.axisTitle(1);
    if (flags & GeneralYAxis)
        linAxisNbrs(ticker, painter, plot, y, 1);
    if (flags & GeneralYLabel)
        y.drawTitle(painter, plot, 1);

    const Plot::Area a = plot.plotArea();
    // levels.front() needs at least one level, which levelCount() ensures. The labelled edges are
    // those of the first level only.
    if ((flags & GeneralXAxis) && levelCount(plot) > 0) {
        const PlotLevel& first = plot.levels.front();
        const int n = std::clamp(first.binCount, 0, int(first.values.size()));
        const GrfMapping mapping(plot, 2, -1);
        const int length = a.top / 6;
        // Ticks and numbers lie below the plot area, where a clip left on the area would hide
        // them.
        painter->setClipping(false);
        // Every second edge gets a tick and a number, which leaves room between the numbers.
        for (int k = 0; k < n; k += 2) {
            const double edge = first.values[size_t(k)].edge;
            const int x = mapping.polygonPoint(edge, 0.0).x();
            // right + 1 still counts as inside, as it is the far side of the area, the same corner
            // cornerAxes() maps back.
            if (x < a.left || x > a.right + 1)
                continue;
            painter->setPen(QPen(foreground(), 0));
            painter->drawLine(x, a.bottom + 1, x, a.bottom + 1 + length);
            // Centred under the tick's end and kept inside the picture, as
            // the other axes' numbers: started at the tick, the last edge's
            // number ran past the right border and every number over its tick.
            const QString number = QString::asprintf("%g", edge);
            const int half = grf_textSize(number, plot.width, plot.height, TextTarget).width() / 2 + 1;
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires, when the number is wider than the picture. With a width of 400
            // and a half of 20, centres stay within 20 .. 380.
            const int centre = std::clamp(x, half, std::max(half, plot.width - half));
            grf_drawText(painter, number, centre, a.bottom + 1 + length, plot.width, plot.height, 8, 0, TextTarget);
        }
    }
    if (flags & GeneralXLabel) {
        Axis x;
        x.title = plot.axisTitle(0);
        x.drawTitle(painter, plot, 0);
    }
}

// The x and y axis records of the plot area's corners mapped back.
void cornerAxes(const Plot& plot, Axis& x, Axis& y)
{
    const Plot::Area a = plot.plotArea();
    QPoint p1(a.left, a.top);
    QPoint p2(a.right + 1, a.bottom + 1);
    // On a reversed axis the two corners trade their coordinate, so the minimum and maximum read
    // from them below trade places too.
    if (plot.isAxisReversed(0)) {
        const int t = p1.x();
        p1.setX(p2.x());
        p2.setX(t);
    }
    if (plot.isAxisReversed(1)) {
        const int t = p1.y();
        p1.setY(p2.y());
        p2.setY(t);
    }
    QPointF w1;
    QPointF w2;
    grf_deviceToWorld(p1, &w1, plot, 2, -1, false);
    grf_deviceToWorld(p2, &w2, plot, 2, -1, false);
    x.min = w1.x();
    x.max = w2.x();
    y.min = w1.y();
    y.max = w2.y();
    x.step = y.step = 0.0;
    x.log = y.log = 0;
    x.title = plot.axisTitle(0);
    y.title = plot.axisTitle(1);
}

// Pies have no scales; each selected column's name is written at its chart cell's origin, raised
// by a twenty-fifth of the area's height. A column whose cell can't be computed gets no name.
void pieAxes(QPainter* painter, const Plot& plot)
{
    const StatsDisplay& stats = plot.display.stats;
    const int n = selectedCount(stats);
    const Plot::Area a = plot.plotArea();
    const int lift = (a.bottom - a.top + 1) / 25;
    painter->setPen(QPen(foreground(), 0));
    for (int i = 0; i < n; ++i) {
        WorldPoint origin;
        if (!plot.chartCell(i, n, &origin, nullptr))
            continue;
        QPoint p;
        grf_worldToDevicePoint(QPointF(origin.x, origin.y), &p, plot, 2);
        grf_drawText(painter, stats.columns[size_t(i)], p.x(), p.y() - lift, plot.width, plot.height, 0, 0,
                     TextAxisNumbers);
    }
}

} // namespace

StatsDrawer::StatsDrawer(PlotMonitor* monitor) : app(monitor), m_generator(kJitterSeed) {}

// The result is never negative, which the jitter relies on: a negative value would keep its sign
// through % and put the mark above its inset. A negative number from the callback therefore
// becomes 0, and the generator's value is masked to 31 bits.
int StatsDrawer::nextRandom()
{
    if (random)
        return std::max(random(), 0);
    return int(m_generator() & 0x7fffffff);
}

// Affects the built-in generator only; a callback set in random keeps its own state. stats_draw()
// calls this once per paint, so the levels share one running sequence.
void StatsDrawer::restartSequence()
{
    m_generator.seed(kJitterSeed);
}

QRect stats_stripRect(const Plot& plot)
{
    const int L = plot.leftMargin();
    const int R = plot.rightMargin();
    const int B = plot.bottomMargin();
    // The strip starts two bottom margins above the picture's lower edge and is one and a half
    // margins high. With a height of 400 and a margin of 40 it covers rows 320 to 379, 60 in all.
    // The -1 terms are there because QRect takes inclusive corners.
    const int top = plot.height - 2 * B;
    return QRect(QPoint(L, top), QPoint(plot.width - R - 1, top + 3 * B / 2 - 1));
}

void stats_draw(StatsDrawer& drawer, QPainter* painter, const Plot& plot)
{
    // The guard comes before anything is drawn, and the random sequence is restarted before the
    // first level, so that equal data gives equal jitter in each paint.
    PaintGuard guard;
    drawer.restartSequence();
    const int levels = levelCount(plot);
    switch (plot.display.stats.chart) {
    case 0:
        // The strip is filled once, before the levels. Filled inside the loop, it would wipe out
        // the jitter of the levels already drawn.
        drawStrip(painter, plot);
        for (int l = 0; l < levels; ++l) {
            stats_draw_histogram(drawer, painter, plot, l);
            stats_draw_jitter(drawer, painter, plot, l);
        }
        break;
    case 1:
        for (int l = 0; l < levels; ++l)
            stats_draw_pie(drawer, painter, plot, l);
        break;
    case 2:
        for (int l = 0; l < levels; ++l)
            stats_draw_scatter(drawer, painter, plot, l);
        break;
    case 3:
        drawStrip(painter, plot);
        for (int l = 0; l < levels; ++l) {
            stats_draw_box(drawer, painter, plot, l);
            stats_draw_jitter(drawer, painter, plot, l);
        }
        break;
    case 4:
        for (int l = 0; l < levels; ++l)
            stats_draw_sunray(drawer, painter, plot, l);
        break;
    default:
        break;
    }
}

// Histogram and pie have axis routines of their own. Scatter and box read their ranges back from
// the plot area's corners and share Axis::drawTexts(). Sun-ray has no axes, and an unknown chart,
// which stats_draw() skips silently, is reported here.
void stats_draw_axes(StatsDrawer&, QPainter* painter, const Plot& plot)
{
    const int flags = plot.flags[0];
    AxisTicker ticker;
    Axis x;
    Axis y;
    switch (plot.display.stats.chart) {
    case 0:
        histogramAxes(painter, plot);
        break;
    case 1:
        pieAxes(painter, plot);
        break;
    case 2:
        cornerAxes(plot, x, y);
        Axis::drawTexts(ticker, painter, plot, &x, &y, nullptr, flags);
        break;
    case 3:
        cornerAxes(plot, x, y);
        // A box chart has one value axis: x for orientation 1, otherwise y. The mask removes the
        // flags of the other axis, for which no record is passed.
        if (plot.display.stats.types.box.orientation == 1)
            Axis::drawTexts(ticker, painter, plot, &x, nullptr, nullptr, flags & (GeneralXAxis | GeneralXLabel));
        else
            Axis::drawTexts(ticker, painter, plot, nullptr, &y, nullptr, flags & (GeneralYAxis | GeneralYLabel));
        break;
    case 4:
        break;
    default:
        writeMe("drawstats", __LINE__);
        break;
    }
}

// Bars are drawn column by column over all bins, each column followed by its bar tops, fit and SPC
// lines. The cumulative curve comes last because it needs the counts of every column. An invalid
// level or one without bins draws nothing.
void stats_draw_histogram(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int levelIndex)
{
    if (levelIndex < 0 || levelIndex >= levelCount(plot))
        return;
    const PlotLevel& level = plot.levels[size_t(levelIndex)];
    const int n = std::clamp(level.binCount, 0, int(level.values.size()));
    if (n == 0)
        return;
    // Set again for every level, since the jitter of the level before leaves the clip on the
    // strip.
    painter->setClipRect(areaRect(plot));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const StatsDisplay& stats = plot.display.stats;
    const int special = plot.flags[1];
    // Each value holds the left edge of its bin and the next value the right one, so the last
    // value only closes the last bin: 11 values make 10 intervals.
    const int intervals = n - 1;
    const int m = int(level.columnCount);
    const int orientation = stats.types.bar.orientation;
    std::vector<double> base(size_t(intervals), 0.0);
    std::vector<QPointF> tops(static_cast<size_t>(intervals));
    std::vector<QPointF> cumulative(static_cast<size_t>(intervals));
    double tallest = 0.0;
    const GrfMapping mapping(plot, 2, -1);

    for (int i = 0; i < m; ++i) {
        const EntryStyle style = entryStyle(plot, levelIndex, i);
        for (int k = 0; k < intervals; ++k) {
            const double e0 = level.values[size_t(k)].edge;
            const double e1 = level.values[size_t(k + 1)].edge;
            // A level with fewer counts than columns counts nothing there.
            const double N = i < int(level.values[size_t(k)].counts.size()) ? level.values[size_t(k)].counts[size_t(i)]
                                                                           : 0.0;
            double x0 = e0;
            double x1 = e1;
            double y0 = base[size_t(k)];
            double y1 = y0 + N;
            if (orientation == 1) {
                // The bin is divided into one share more than there are columns, and the spare
                // share is the gap to the next bin. Three columns in a bin from 0 to 4 get bars at
                // 0-1, 1-2 and 2-3, with 3-4 left empty.
                const double w = (e1 - e0) / (m + 1);
                x0 = e0 + i * w;
                x1 = x0 + w;
                y0 = 0.0;
                y1 = N;
                // Side by side, the fit is scaled to the tallest single bar.
                tallest = std::max(tallest, N);
            } else {
                // "Depth" (2) has no geometry of its own: drawn stacked.
                base[size_t(k)] += N;
                tallest = std::max(tallest, base[size_t(k)]);
            }
            const double centre = (x0 + x1) / 2.0;
            cumulative[size_t(k)].setX(centre);
            cumulative[size_t(k)].setY(cumulative[size_t(k)].y() + N);
            tops[size_t(k)] = QPointF(centre, y1);
            if (special & StatsFilled) {
                const QPolygon bar({mapping.polygonPoint(x0, y0), mapping.polygonPoint(x1, y0),
                                    mapping.polygonPoint(x1, y1), mapping.polygonPoint(x0, y1)});
                painter->setBrush(QBrush(style.colour, Qt::SolidPattern));
                painter->setPen(QPen(foreground(), 0));
                painter->drawPolygon(bar, Qt::OddEvenFill);
                grf_drawPolyline(painter, bar, 4, false);
            }
        }
        if (special & StatsBarTops) {
            // Only the colour changes; width and style stay as the painter has them.
            QPen pen = painter->pen();
            pen.setColor(style.colour);
            painter->setPen(pen);
            grf_drawCurve(drawer.app, painter, plot, tops.data(), intervals, 2, true, false, -1);
        }
        // A level can hold more columns than are selected. Their bars are drawn, but there is no
        // name or data to fit or to look up limits for, hence the checks on the selection.
        const KTFStatColumn* column = selectedColumn(plot, levelIndex, i);
        const QString name = i < selectedCount(stats) ? stats.columns[size_t(i)] : QString();
        if (column && selectedCount(stats) == 1 && stats.types.bar.fit != 0)
            drawFit(drawer, painter, plot, levelIndex, *column, name, tallest);
        if ((special & StatsSpcLines) && i < selectedCount(stats))
            drawSpcLines(painter, plot, levelIndex, name);
    }
    if (stats.types.bar.cumulative && intervals > 0) {
        // Turns the bins' totals over all columns into running sums, in place and from left to
        // right: 3, 2, 4 becomes 3, 5, 9.
        for (int k = 1; k < intervals; ++k)
            cumulative[size_t(k)].setY(cumulative[size_t(k)].y() + cumulative[size_t(k - 1)].y());
        QPen pen = painter->pen();
        pen.setColor(foreground());
        pen.setStyle(Qt::SolidLine);
        painter->setPen(pen);
        grf_drawCurve(drawer.app, painter, plot, cumulative.data(), intervals, 2, true, false, -1);
    }
    grf_resetPen(painter);
}

// One mark per value: x is the value on the histogram's scale, y is random, so that equal values
// spread out instead of covering each other. The clip stays on the strip afterwards.
void stats_draw_jitter(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & StatsJitter))
        return;
    const QRect strip = stats_stripRect(plot);
    painter->setClipRect(strip);
    const QSize size(strip.width() / 70, strip.height() / 10);
    const GrfMapping mapping(plot, 2, -1);
    const StatsDisplay& stats = plot.display.stats;
    for (int i = 0; i < selectedCount(stats); ++i) {
        const KTFStatColumn* column = selectedColumn(plot, level, i);
        if (!column)
            continue;
        const EntryStyle style = entryStyle(plot, level, i);
        QPen pen = painter->pen();
        pen.setColor(style.colour);
        painter->setPen(pen);
        setMarkerShape(drawer.app, style.marker);
        for (double v : ktf_statcolumnvalues(*column)) {
            const int x = grf_deviceCoord(std::trunc(mapping.deviceX(v)));
            // One number is used up per value, in column and value order; skipping or reordering
            // values would move all later marks. r runs from 0 to 0.9999. In a strip from 320 to
            // 379, r = 0 gives y = 325, r = 0.5 gives 350, and the largest r gives 374.
            const double r = double(drawer.nextRandom() % kJitterResolution) / kJitterResolution;
            const int y = int(std::trunc((strip.bottom() - strip.top() - kJitterInsets) * r + strip.top()
                                         + kJitterTopInset));
            grf_drawmark(style.marker, painter, QPoint(x, y), size);
        }
    }
}

} // namespace Zp2d
