// Response-surface curves, family curves and their overlays.

#include <zp2d/graphics/render/rsmcurves.h>

#include <zp2d/graphics/render/draw.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/graphics/rsmmodel.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

// Valid-range bars of consecutive responses stand this many pixels apart.
constexpr int kValidRangeSpacing = 8;
// Arrow heads of the valid range and the inset of its text.
constexpr int kValidRangeArrow = 5;
// SPC labels end this far left of the plot area's right edge.
constexpr int kSpcLabelInset = 5;
// Experiment markers are this fraction of the plot area; error caps and
// ticks half of it.
constexpr int kExperimentMarkerDivisor = 50;
constexpr int kExperimentTickDivisor = 100;

QColor foreground()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

QColor zoomColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->zoomColor().value() : QColor(Qt::red);
}

// The area's right and bottom are inclusive pixels, which is why widths elsewhere are right - left
// + 1; the two-point QRect keeps them inside the clip.
QRect areaRect(const Plot& plot)
{
    const Plot::Area a = plot.plotArea();
    return QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
}

struct CurveStyle {
    QColor colour;
    int marker = 0;
};

// Looks up the look of a curve so that it can always be painted: an invalid colour becomes the
// foreground, and the marker number is wrapped into the known shapes.
CurveStyle sequence(const Plot& plot, int level, int curve)
{
    CurveStyle s;
    plot.sequenceStyle(level, curve, &s.colour, &s.marker, nullptr);
    if (!s.colour.isValid())
        s.colour = foreground();
    // Adding the count before the second modulo keeps a negative marker number from giving a
    // negative shape.
    s.marker = ((s.marker % kMarkerShapeCount) + kMarkerShapeCount) % kMarkerShapeCount;
    return s;
}

// Writes to the shift table of the plot's monitor, which outlives this paint, so a curve has to
// set its shape just before it is drawn. Without a monitor or table nothing happens.
void setMarkerShape(const Plot& plot, int marker)
{
    const PlotMonitor* app = plot.monitor.data();
    if (app && app->shiftTable)
        app->shiftTable->markerShape = marker;
}

// Lines and markers of the curves: the plot's two flags, or the level's
// own switches when both are set.
void curveSwitches(const Plot& plot, int level, bool* lines, bool* marks)
{
    *lines = plot.flags[1] & RsmLines;
    *marks = plot.flags[1] & RsmMarkers;
    // With only one flag set, that flag decides for every level; a level's own switches count only
    // when the plot allows both lines and markers.
    if (*lines && *marks && level >= 0 && level < int(plot.levels.size())) {
        *lines = plot.levels[size_t(level)].linesOn;
        *marks = plot.levels[size_t(level)].symbolsOn;
    }
}

// Points handed to the mapping are already in axis units, so a logarithmic axis gets the logarithm
// here and not in the mapping.
double axisValue(const Plot& plot, double v, bool logarithmic)
{
    return logarithmic ? plot.floorLog10(v) : v;
}

// Indexes the per-response scale list unchecked, so e must come from a successful response lookup;
// callers test it for being negative first.
int yScale(const Plot& plot, int e)
{
    return plot.display.rsm.oneD.yLog[size_t(e)] == 1 ? 1 : 0;
}

// The level's model with its x input and response index, when it has both.
struct LevelCurve {
    // Null when the level has no model; x and e are then left at -1, so a test of the indices
    // alone also catches that case.
    KTFRsm* model = nullptr;
    int x = -1;
    int e = -1;
};

// Does not fail by itself: each caller tests the members it needs. The SPC lines, for instance,
// can do without an x input, while the curve and the valid range cannot.
LevelCurve levelCurve(const Plot& plot, int level)
{
    LevelCurve c;
    c.model = rsmLevelModel(plot, level);
    if (!c.model)
        return c;
    c.x = c.model->inputIndex(plot.display.rsm.oneD.xName);
    c.e = rsmResponseIndex(plot, *c.model);
    return c;
}

// A response value on the curve's axis: normalised first, then the logarithm
// (the curves' order, which the target and experiments follow too). False
// when the model cannot be normalised.
bool curveValue(const Plot& plot, const KTFRsm& model, int e, double* y)
{
    // y is changed in place, first by the normalisation and then by the axis scale. Swapping the
    // two would normalise a logarithm, and the curve would no longer agree with the experiments,
    // which use the same order.
    if (!rsmNormalised(plot, model, y))
        return false;
    *y = axisValue(plot, *y, yScale(plot, e) == 1);
    return true;
}

void drawStaticText(QPainter* painter, const Plot& plot, const QString& text, int left, int baseline)
{
    grf_drawText(painter, text, left, baseline, plot.width, plot.height, 0, 0, TextTarget);
}

} // namespace

// Samples the model at evenly spaced x values over the technology's input range, both ends
// included. With low 0, high 10 and 5 samples the step is 2.5 and x runs 0, 2.5, 5, 7.5, 10. The
// spacing is even in x itself, so on a logarithmic axis the points crowd towards the high end.
std::vector<QPointF> rsm_curve_points(const Plot& plot, int level)
{
    std::vector<QPointF> points;
    const LevelCurve c = levelCurve(plot, level);
    if (!c.model || c.x < 0 || c.e < 0)
        return points;
    const int n = rsmSampleCount(plot.display.rsm.increment);
    const KTFTechnology* technology = ktf_technology();
    double low = 0.0;
    double high = 0.0;
    // Fewer than two samples must stop here, because the step divides by n - 1.
    if (n < 2 || !technology || !technology->getInputRange(plot.display.rsm.oneD.xName, &low, &high))
        return points;
    const double step = (high - low) / (n - 1);
    const bool xLog = plot.display.rsm.oneD.xLog == 1;
    for (int k = 0; k < n; ++k) {
        const double x = low + k * step;
        double y = rsmResponseAt(*c.model, c.x, x);
        // One failed normalisation drops the points gathered so far as well, so a curve is drawn
        // whole or not at all.
        if (!curveValue(plot, *c.model, c.e, &y))
            return {};
        // The model was evaluated at the plain x; only the plotted coordinate becomes a logarithm.
        // y already went through curveValue and must not be scaled again.
        points.emplace_back(axisValue(plot, x, xLog), y);
    }
    return points;
}

void rsm_draw_curve(RsmDrawer& drawer, QPainter* painter, const Plot& plot, int level)
{
    const std::vector<QPointF> points = rsm_curve_points(plot, level);
    if (points.empty())
        return;
    // Cannot be negative here: rsm_curve_points returns an empty list when the response index is
    // missing.
    const int e = levelCurve(plot, level).e;
    const CurveStyle style = sequence(plot, level, level);
    setMarkerShape(plot, style.marker);
    bool lines = false;
    bool marks = false;
    curveSwitches(plot, level, &lines, &marks);
    painter->setPen(QPen(style.colour, 0));
    grf_drawCurve(drawer.app ? drawer.app : plot.monitor.data(), painter, plot, points.data(), int(points.size()),
                  yScale(plot, e), lines, marks, -1);
}

// Draws one curve per value of the family input, with the same sampling as rsm_curve_points but
// its own evaluation, since the model needs the family value too. The level's colour, marker and
// line style are shared by its whole family, so only the labels tell the curves apart.
void Plot::drawRsmCurves(QPainter* painter, int level) const
{
    const int n = rsmSampleCount(display.rsm.increment);
    const KTFRsm* model = rsmLevelModel(*this, level);
    const KTFTechnology* technology = ktf_technology();
    if (n < 2 || !model || !technology)
        return;
    const QString& familyName = display.rsm.oneD.familyName;
    const int x = model->inputIndex(xName());
    const int f = model->inputIndex(familyName);
    const int u = rsmResponseIndex(*this, *model);
    const RsmFamilyValues family = rsmFamilyValues(*this, familyName);
    if (x < 0 || u < 0 || !family.found)
        return;
    bool lines = false;
    bool marks = false;
    curveSwitches(*this, level, &lines, &marks);
    double low = 0.0;
    double high = 0.0;
    if (!technology->getInputRange(xName(), &low, &high))
        return;
    const double step = (high - low) / (n - 1);
    const bool xLog = valueAxisScale() == 1;
    const bool yLog = quantityScale(u) == 1;
    const CurveStyle style = sequence(*this, level, level);
    // The family curves take the entry's line style too (1 solid ... 5
    // dash-dot-dot, Qt's pen style numbers).
    int lineStyle = 1;
    // The null pointers skip colour and marker, which sequence() has already fetched and made
    // valid.
    sequenceStyle(level, level, nullptr, nullptr, &lineStyle);
    // The clamp keeps out 0, which is Qt::NoPen and would hide the lines, and 6, which is a custom
    // dash pattern.
    const Qt::PenStyle penStyle = Qt::PenStyle(std::clamp(lineStyle, 1, 5));
    const QColor labelColour = foreground();
    for (const double v : family.values) {
        std::vector<QPointF> points;
        for (int k = 0; k < n; ++k) {
            const double xk = low + k * step;
            // When the family is not a list, -1 is passed in place of the family input's index,
            // though the loop still runs over family.values.
            double y = rsmModelValue(*model, x, xk, family.list ? f : -1, v);
            // Leaves the whole family, not just this curve; curves painted in earlier rounds stay.
            // The painter has no open save at this point, so returning keeps save and restore
            // balanced.
            if (!rsmNormalised(*this, *model, &y))
                return;
            points.emplace_back(axisValue(*this, xk, xLog), axisValue(*this, y, yLog));
        }
        // The dashed pen is confined to the curve; the label below is drawn under its own save.
        painter->save();
        setMarkerShape(*this, style.marker);
        painter->setPen(QPen(style.colour, 0, penStyle));
        grf_drawCurve(monitor.data(), painter, *this, points.data(), n, quantityScale(u), lines, marks, -1);
        painter->restore();

        const int code = display.rsm.oneD.familyLabel;
        // Code 5 means no label, but the curve itself has been drawn by now.
        if (code == 5)
            continue;
        ZPLabel label;
        label.text = QStringLiteral("%1 = %2").arg(familyName, QString::number(v, 'g', 6));
        label.colour = labelColour;
        label.scale = 1;
        label.rotation = 0;
        label.flag = false;
        label.arrow = false;
        label.visible = true;
        QPointF at(0.0, 0.0);
        // The label sits on a sampled point: 9 takes the low end of the input range, 7 the high
        // end and 4 the middle, which is index 2 of 5 samples. points holds n entries, at least
        // two, so these accesses are in range. Other codes keep (0, 0).
        switch (code) {
        case 9:
            at = points.front();
            label.align = 1;
            break;
        case 7:
            at = points.back();
            label.align = 4;
            break;
        case 4:
            at = points[size_t(n / 2)];
            label.align = 7;
            break;
        default:
            label.align = 0;
            break;
        }
        // Start and end coincide, as the label has no arrow. The position is in axis units,
        // already logarithmic where the axis is, like the curve's points.
        label.fromX = label.toX = at.x();
        label.fromY = label.toY = at.y();
        painter->save();
        grf_drawLabel(painter, *this, label, labelColour);
        painter->restore();
    }
}

// Draws the enabled limits of the level's response as horizontal lines across the plot area, with
// the name at the right end. The limits belong to the model's output name, so levels showing the
// same output get the same limits in their own colours.
void rsm_draw_spc(RsmDrawer&, QPainter* painter, const Plot& plot, int level)
{
    const LevelCurve c = levelCurve(plot, level);
    const KTFTechnology* technology = ktf_technology();
    if (!c.model || c.e < 0 || !technology)
        return;
    // The clip is undone by the save and restore that rsm_draw puts around this call.
    painter->setClipRect(areaRect(plot));
    double limits[kSpcLimitCount] = {};
    int enabled[kSpcLimitCount] = {};
    if (!technology->getSpcLimits(c.model->outputName, limits, enabled))
        return;
    const Plot::Area a = plot.plotArea();
    const int scale = yScale(plot, c.e);
    const CurveStyle style = sequence(plot, level, level);
    const int ascent = grf_textAscent(plot.width, plot.height, TextTarget);
    for (int j = 0; j < kSpcLimitCount; ++j) {
        if (!enabled[j])
            continue;
        QPoint d;
        // Only the y of the result is used; the x of 0 is a placeholder, as the line spans the
        // full width.
        grf_worldToDevicePoint(QPointF(0.0, axisValue(plot, limits[j], scale == 1)), &d, plot, scale);
        QString name;
        int code = 0;
        int width = 1;
        SpcLimitLineState state;
        spcLimitLineStyle(&state, j, &name, &code, &width);
        QPen pen = painter->pen();
        pen.setColor(style.colour);
        pen.setWidth(width);
        switch (code) {
        case 0: pen.setStyle(Qt::SolidLine); break;
        case 1: pen.setStyle(Qt::DashDotLine); break;
        case 2: pen.setStyle(Qt::DashDotDotLine); break;
        default:
            std::fprintf(stderr, "Write me! plugins\\zp2d\\graphics\\draw, %d\n", __LINE__);
            std::fflush(stderr);
            break;
        }
        painter->setPen(pen);
        painter->drawLine(a.left, d.y(), a.right + 1, d.y());
        painter->setPen(QPen(foreground(), 0, Qt::SolidLine));
        const QSize size = grf_textSize(name, plot.width, plot.height, TextTarget);
        // Right-aligns the name by its measured width: with a.right 599 and a text 40 pixels wide,
        // left is 600 - 5 - 40 = 555.
        const int left = a.right + 1 - kSpcLabelInset - size.width();
        // The ascent is taken off here and added back for the baseline, which so lies half a text
        // height below the line: at y 200 with ascent 12 and height 16, top is 196 and the
        // baseline 208.
        const int top = int(d.y() - ascent + size.height() / 2.0);
        drawStaticText(painter, plot, name, left, top + ascent);
    }
}

// Shows the input interval stored in the model itself, low to high, as a bar with arrow heads.
// This is separate from the technology's input range, over which the curves are sampled.
void rsm_draw_valid_range(RsmDrawer&, QPainter* painter, const Plot& plot, int level)
{
    const LevelCurve c = levelCurve(plot, level);
    if (!c.model || c.e < 0 || c.x < 0)
        return;
    painter->setClipRect(areaRect(plot));
    const bool xLog = plot.display.rsm.oneD.xLog == 1;
    const KTFRsmInput& input = c.model->inputs[c.x];
    QPoint l;
    QPoint h;
    // Only the x of both points is used; the bar's height comes from the response index below.
    grf_worldToDevicePoint(QPointF(axisValue(plot, input.low, xLog), 0.0), &l, plot, 2);
    grf_worldToDevicePoint(QPointF(axisValue(plot, input.high, xLog), 0.0), &h, plot, 2);
    const int xl = l.x();
    const int xh = h.x();
    const Plot::Area a = plot.plotArea();
    // Stacks the bars upwards from the bottom edge by response index: with a.bottom 399, response
    // 0 lies at y 392 and response 1 at 384. Levels showing the same response share a height.
    const int y = a.bottom + 1 - kValidRangeSpacing * (c.e + 1);
    painter->setPen(QPen(sequence(plot, level, 0).colour, 0));
    painter->drawLine(xl, y, xh, y);
    const int s = kValidRangeArrow;
    // Open arrow heads with their tips on the bar's ends, pointing outwards; the middle point of
    // each polyline is the tip.
    const QPoint left[3] = {QPoint(xl + s, y - s), QPoint(xl, y), QPoint(xl + s, y + s)};
    const QPoint right[3] = {QPoint(xh - s, y - s), QPoint(xh, y), QPoint(xh - s, y + s)};
    painter->drawPolyline(left, 3);
    painter->drawPolyline(right, 3);
    // The bars of all levels share one caption, so only the last level writes it. The smaller of
    // the two counts matches the loop bound in rsm_draw; with another bound the caption could be
    // missed.
    if (level == std::min(plot.levelCount, int(plot.levels.size())) - 1) {
        painter->setPen(QPen(foreground(), 0));
        const QString text = QStringLiteral("Valid Range");
        const int width = grf_textSize(text, plot.width, plot.height, TextTarget).width();
        // The text ends where the right arrow head begins and stands above the bar by the head's
        // half height.
        drawStaticText(painter, plot, text, xh - s - width, y - s);
    }
}

// Turns the level's measured points into axis units, with the bar ends worked out beforehand so
// that drawing only has to map them. The result is empty when no input or response is chosen or
// the model lacks the response.
std::vector<RsmDrawnExperiment> rsm_experiment_points(const Plot& plot, int level)
{
    std::vector<RsmDrawnExperiment> drawn;
    const LevelCurve c = levelCurve(plot, level);
    if (rsmNoInput(plot.display.rsm.oneD.xName) || rsmResponseCount(plot) < 1 || !c.model || c.e < 0)
        return drawn;
    const bool xLog = plot.display.rsm.oneD.xLog == 1;
    const bool yLog = yScale(plot, c.e) == 1;
    for (const RsmExperimentPoint& p : plot.levelExperimentPoints(level)) {
        RsmDrawnExperiment d;
        // One nonzero side is enough for a bar; the other end then falls on the point itself.
        d.xBar = p.xUpper != 0.0 || p.xLower != 0.0;
        d.yBar = p.yUpper != 0.0 || p.yLower != 0.0;
        double y = p.y;
        // The errors are distances from the point, so they become positions before normalising: y
        // 10 with lower 2 and upper 3 gives ends 8 and 13. On a logarithmic axis the two halves of
        // a bar then differ in length.
        double yLow = p.y - p.yLower;
        double yHigh = p.y + p.yUpper;
        // The bar ends follow the point through the normalisation, so the
        // bars keep bracketing it.
        if (!rsmNormalised(plot, *c.model, &y) || !rsmNormalised(plot, *c.model, &yLow) ||
            !rsmNormalised(plot, *c.model, &yHigh))
            return {};
        d.point = QPointF(axisValue(plot, p.x, xLog), axisValue(plot, y, yLog));
        // x is an input value and is never normalised, only put on the axis scale.
        d.xLow = axisValue(plot, p.x - p.xLower, xLog);
        d.xHigh = axisValue(plot, p.x + p.xUpper, xLog);
        d.yLow = axisValue(plot, yLow, yLog);
        d.yHigh = axisValue(plot, yHigh, yLog);
        drawn.push_back(d);
    }
    return drawn;
}

// Marks each experiment with the level's marker, plus error bars where it has errors and a small
// frame side where it has none.
void rsm_draw_experiments(RsmDrawer&, QPainter* painter, const Plot& plot, int level)
{
    const std::vector<RsmDrawnExperiment> points = rsm_experiment_points(plot, level);
    if (points.empty())
        return;
    const int e = levelCurve(plot, level).e;
    painter->setClipRect(areaRect(plot));
    const Plot::Area a = plot.plotArea();
    const int pw = a.right - a.left + 1;
    const int ph = a.bottom - a.top + 1;
    // Integer divisions: an area 640 pixels wide gives markers 12 wide and ticks 6 from the point.
    // Below 100 pixels the tick distance becomes 0, and the ticks fall onto the point's own row or
    // column.
    const QSize markerSize(pw / kExperimentMarkerDivisor, ph / kExperimentMarkerDivisor);
    const int o = pw / kExperimentTickDivisor;
    const int u = ph / kExperimentTickDivisor;
    const CurveStyle style = sequence(plot, level, level);
    painter->setPen(QPen(style.colour, 0));
    // Built once for the whole loop, since plot and scale are the same for all points.
    const GrfMapping mapping(plot, yScale(plot, e), -1);
    for (const RsmDrawnExperiment& p : points) {
        const QPoint d = mapping.point(p.point.x(), p.point.y());
        grf_drawmark(style.marker, painter, d, markerSize);
        // The bar runs at the point's own y, with upright caps of u pixels either way at both
        // ends.
        if (p.xBar) {
            const QPoint l = mapping.point(p.xLow, p.point.y());
            const QPoint r = mapping.point(p.xHigh, p.point.y());
            painter->drawLine(l, r);
            painter->drawLine(l.x(), l.y() - u, l.x(), l.y() + u);
            painter->drawLine(r.x(), r.y() - u, r.x(), r.y() + u);
        } else {
            // Without an x error, two upright strokes stand left and right of the point. Together
            // with the two level strokes of a missing y error they close a box of 2o by 2u around
            // the marker.
            painter->drawLine(d.x() - o, d.y() - u, d.x() - o, d.y() + u);
            painter->drawLine(d.x() + o, d.y() - u, d.x() + o, d.y() + u);
        }
        if (p.yBar) {
            const QPoint b = mapping.point(p.point.x(), p.yLow);
            const QPoint t = mapping.point(p.point.x(), p.yHigh);
            painter->drawLine(b, t);
            painter->drawLine(b.x() - o, b.y(), b.x() + o, b.y());
            painter->drawLine(t.x() - o, t.y(), t.x() + o, t.y());
        } else {
            painter->drawLine(d.x() - o, d.y() - u, d.x() + o, d.y() - u);
            painter->drawLine(d.x() - o, d.y() + u, d.x() + o, d.y() + u);
        }
    }
}

// The target is the response at the input's current value in the technology. It uses the same
// evaluation and scaling as rsm_curve_points, so it falls on the level's curve. point is written
// only on success.
bool rsm_target_point(const Plot& plot, int level, QPointF* point)
{
    const LevelCurve c = levelCurve(plot, level);
    const KTFTechnology* technology = ktf_technology();
    if (!c.model || c.e < 0 || c.x < 0 || !technology)
        return false;
    // The value alone cannot show a failed lookup, so ok has to be tested before x is used.
    bool ok = false;
    const double x = technology->getInputRValue(plot.display.rsm.oneD.xName, &ok);
    if (!ok)
        return false;
    double y = rsmResponseAt(*c.model, c.x, x);
    if (!curveValue(plot, *c.model, c.e, &y))
        return false;
    *point = QPointF(axisValue(plot, x, plot.display.rsm.oneD.xLog == 1), y);
    return true;
}

void rsm_draw_target(RsmDrawer&, QPainter* painter, const Plot& plot, int level)
{
    QPointF t;
    if (!rsm_target_point(plot, level, &t))
        return;
    painter->setPen(QPen(zoomColour(), 0));
    painter->setClipRect(areaRect(plot));
    const int e = levelCurve(plot, level).e;
    const QPoint d = GrfMapping(plot, yScale(plot, e), -1).point(t.x(), t.y());
    // The text is the axis value, so it shows the normalised response, and its logarithm on a
    // logarithmic axis.
    grf_drawTarget(painter, plot, d, QString::asprintf("%g", t.y()));
}

// Paints level by level, and within a level the curve, SPC lines, valid range, experiments and
// target in that order. A later level therefore covers the overlays of an earlier one, including
// its target.
void rsm_draw(RsmDrawer& drawer, QPainter* painter, const Plot& plot)
{
    const int flags = plot.flags[1];
    // levelCount and the list may differ in length; the smaller one keeps the indices valid for
    // the draw functions.
    const int count = std::min(plot.levelCount, int(plot.levels.size()));
    // Wraps a layer in save and restore, because the layers set pens and clips and do not reset
    // them; otherwise the clip of one would cut off the next.
    auto step = [&](void (*draw)(RsmDrawer&, QPainter*, const Plot&, int), int level) {
        painter->save();
        draw(drawer, painter, plot, level);
        painter->restore();
    };
    for (int level = 0; level < count; ++level) {
        // Either flag is enough to enter; curveSwitches decides later whether lines, markers or
        // both appear.
        if (flags & (RsmMarkers | RsmLines)) {
            // A chosen family input replaces the single curve by the family's curves. That one is
            // a member of Plot with another signature, so it cannot go through step and carries
            // its own save and restore.
            if (!plot.display.rsm.oneD.familyName.isEmpty()) {
                painter->save();
                plot.drawRsmCurves(painter, level);
                painter->restore();
            } else {
                step(rsm_draw_curve, level);
            }
        }
        if (flags & RsmSpcLines)
            step(rsm_draw_spc, level);
        if (flags & RsmValidRange)
            step(rsm_draw_valid_range, level);
        if (flags & RsmExperiments)
            step(rsm_draw_experiments, level);
        if (flags & RsmTarget)
            step(rsm_draw_target, level);
    }
}

} // namespace Zp2d
