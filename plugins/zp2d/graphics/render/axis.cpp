// Axis ticks, numbers and titles of the 2D plots with Cartesian axes.

#include <zp2d/graphics/render/axis.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/statplot.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/settings/settings.h>
#include <framework/plotutils/ticks.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

// The tick counts a first niceStep sets.
constexpr int kMinTicks = 4;
// Counts whole steps in the range, not ticks. Since it is more than twice kMinTicks, doubling a
// step that gives 11 or more steps still leaves at least 5, so the second loop of niceStep cannot
// undo the first.
constexpr int kMaxTicks = 10;
// Halvings and doublings of a step; far more than any finite range needs,
// so that an underflowing step cannot loop.
constexpr int kMaxStepAdjustments = 2200;
// Above this many major values a user step gives way to a computed one.
constexpr double kMaxMajorTicks = 1000.0;
// A logarithmic axis with more majors than this is thinned to about ten.
constexpr int kThinLogAbove = 20;
// Minor ticks per step at most.
constexpr int kMaxLogMinors = 19;
// One more than the logarithmic cap because the linear offsets begin with 0, on the major itself;
// both caps leave at most 19 minors between two majors.
constexpr int kMaxLinearMinors = 20;
// The sample number whose width sizes the left margin.
constexpr double kSampleNumber = 0.14225345345345344;

void message(const QString& text)
{
    // The converted bytes live in a temporary that lasts to the end of this statement, so the
    // pointer must not be kept.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QColor foreground()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    // Without a properties instance the axes are still drawn, in black.
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

// The two axis-text flags of the first level's data set; a plot without a
// level has nothing that forbids its texts.
bool axisTextsAllowed(const Plot& plot)
{
    if (plot.levels.empty())
        return true;
    const KTFStructure* data = ktf_slot(plot.levels.front().slot);
    // Texts are withheld only when the data set exists and both flags are off; one set flag allows
    // the texts of all axes, not just its own.
    return !data || data->xAxisFlag || data->yAxisFlag;
}

// The number text of a linear axis by "/TwodDraw/LinAxisNbrs".
QString linearNumber(const QString& formatted)
{
    switch (Zp5d::Settings::C1D2DDraw::instance().linAxisNbrs().value()) {
    case 0:
        return Zp5d::exponentToSuperscript(formatted);
    case 1:
        return formatted;
    default:
        message(QStringLiteral("linAxisNbrs outside of range\n"));
        // The empty text leaves the tick in place without a number; the message comes once for
        // each number formatted.
        return QString();
    }
}

} // namespace

// Expects text that is already an exponent, since a logarithmic axis counts in decades: a tick at
// 3 arrives as "3".
QString changeToLog(const QString& text)
{
    switch (Zp5d::Settings::C1D2DDraw::instance().logAxisNbrs().value()) {
    case 0:
        return text;
    case 1:
        return QStringLiteral("10<sup>%1</sup>").arg(text);
    case 2:
        return QStringLiteral("1e%1").arg(text);
    default:
        message(QStringLiteral("changeToLog outside of range\n"));
        return QString();
    }
}

// Takes the power of ten nearest to a tenth of the range on the log scale, then halves or doubles
// it until the range holds an allowed number of steps. For 0 to 37, log10(3.7) is 0.57 and rounds
// to 1, so g starts at 10; that gives 3 whole steps, too few, so g becomes 5 with 7 steps. A
// result of 0 means that no step exists.
double Axis::niceStep(AxisTicker& ticker, double a, double b, int scale)
{
    if (ticker.needsInit) {
        ticker.minTicks = kMinTicks;
        ticker.maxTicks = kMaxTicks;
        ticker.needsInit = false;
    }
    if (a == b)
        return 0.0;
    if (scale == 1)
        return 1.0;
    const double r = std::fabs(b - a);
    // The difference of two finite limits can still overflow, as from -1e308 to 1e308.
    if (!std::isfinite(r))
        return 0.0;
    const double d = std::log10(r / 10.0);
    const int e = int(std::trunc(std::fabs(d) + 0.5));
    double g = 1.0;
    for (int i = 0; i < e; ++i)
        g = d < 0.0 ? g / 10.0 : g * 10.0;
    for (int i = 0; i < kMaxStepAdjustments && g > 0.0 && std::trunc(r / g) < ticker.minTicks; ++i)
        g *= 0.5;
    for (int i = 0; i < kMaxStepAdjustments && std::trunc(r / g) > ticker.maxTicks; ++i)
        g *= 2.0;
    return g;
}

// Fills values with the majors in ascending order and returns their count, 0 when no axis can be
// drawn. It also settles the member step, which minorTicks reads, so it has to run first.
int Axis::linearTicks(AxisTicker& ticker, std::vector<double>& values)
{
    values.clear();
    // Written as a negated comparison so that limits that are not numbers are refused together
    // with equal or reversed ones.
    if (!(min < max) || !std::isfinite(min) || !std::isfinite(max)) {
        message(QStringLiteral("can't draw axes: min=%1 max=%2\n").arg(min).arg(max));
        return 0;
    }
    if (step >= 0.0 && step > std::fabs(max - min))
        step = 0.0;
    // A tiny user step over a wide range would make millions of ticks.
    if (step > 0.0 && (max - min) / step > kMaxMajorTicks)
        step = 0.0;
    // Catches a step that was cleared above, left at 0, negative or not a number.
    if (!(step > 0.0))
        step = niceStep(ticker, min, max, log);
    if (!(step > 0.0))
        return 0;
    // A logarithmic axis steps by whole decades, and its range comes from
    // the user's limits as given (a set file's 1e18 for 18): whole multiples
    // of the step keep the majors to what the axis can show.
    if ((max - min) / step > kMaxMajorTicks)
        step *= std::ceil((max - min) / step / kMaxMajorTicks);
    // A logarithmic range that overflows gets here with an infinite step, because niceStep returns
    // 1 for it without looking at the range.
    if (!std::isfinite(step))
        return 0;
    // A step that does not fit inside the range leaves the two limits as majors: a logarithmic
    // axis from 0.2 to 0.9 with step 1 is marked at 0.2 and 0.9.
    if (step >= max - min) {
        values = {min, max};
    } else {
        // Majors are multiples of the step, not offsets from min: with min 3, max 37 and step 5
        // the base is 0, which is skipped, and 5 to 35 remain. Multiplying by k avoids the
        // rounding error that repeated addition would build up.
        const double base = std::floor(min / step) * step;
        for (int k = 0;; ++k) {
            const double v = base + k * step;
            if (v > max)
                break;
            if (v >= min)
                values.push_back(v);
        }
    }
    std::sort(values.begin(), values.end());
    // Far from zero a small step can fall below the spacing of doubles, and neighbouring majors
    // then round to the same value.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return int(values.size());
}

// Offsets are distances from a major in axis units, scaled by the current step; they must be
// computed again whenever step changes.
int Axis::minorTicks(std::vector<double>& offsets) const
{
    offsets.clear();
    // Keeps the linear branch from dividing by zero when the user's tick count is 0.
    const int n = std::max(minor, 1);
    if (log == 1) {
        const PlotMonitor* monitor = currentPlotMonitor();
        const double logZero = monitor ? monitor->logZero : 0.0;
        for (int i = 1; i <= std::min(n, kMaxLogMinors); ++i) {
            // Spaces the minors evenly between 1 and 10 before taking the logarithm: n = 8 gives
            // 2, 3 up to 9, so the offsets run from 0.301 to 0.954 of a step.
            const double a = 9.0 / (double(n) + 1.0) * i + 1.0;
            offsets.push_back((a > 0.0 ? std::log10(a) : logZero) * step);
        }
    } else {
        for (int i = 0; i < std::min(n, kMaxLinearMinors); ++i)
            offsets.push_back(double(i) / n * step);
    }
    return int(offsets.size());
}

// Overwrites the axis's step and minor on each call, finds the majors and minors in axis units,
// maps them to pixels and draws outward from the plot area. When texts are not allowed the ticks
// are left out too, and the result is still true.
bool linAxisNbrs(AxisTicker& ticker, QPainter* painter, const Plot& plot, Axis& axis, int position)
{
    if (!axisTextsAllowed(plot))
        return true;
    // Ticks and numbers lie outside the plot area, so the clip has to cover the whole plot; it is
    // not restored here.
    painter->setClipRect(QRect(0, 0, plot.width, plot.height));
    const Plot::Area a = plot.plotArea();
    const int L = a.left;
    const int T = a.top;
    const int R = a.right;
    const int B = a.bottom;
    const int length = position == 0 ? T / 6 : L / 6;

    // Which side's limits the values are mapped on.
    int side = -1;
    if (plot.monitor && plot.monitor->hasMixedAxis(&plot))
        side = position == 2 ? 1 : position == 1 ? 0 : -1;
    const int scaleFilter = axis.log == -1 ? 2 : axis.log;

    axis.minor = axis.log == 1 ? 8 : 4;
    // Zero makes linearTicks compute a step unless the user's limits below supply one.
    axis.step = 0.0;
    if (position >= 0 && position < 3 && plot.limitsOn[size_t(position)]) {
        axis.step = plot.limitStep[size_t(position)];
        axis.minor = plot.limitTicks[size_t(position)];
    }
    // Overrides even a user step, while the user's minor count stays in force.
    if (axis.log == 1)
        axis.step = 1.0;

    std::vector<double> majors;
    std::vector<double> offsets;
    axis.linearTicks(ticker, majors);
    axis.minorTicks(offsets);
    // With 45 majors k is 4, which keeps the indices 0, 4 up to 44, twelve in all. The step grows
    // by the same factor, so the minors have to be recomputed to spread over the wider gap.
    if (axis.log == 1 && int(majors.size()) > kThinLogAbove) {
        // Every k-th of the majors, a tenth of their span: counted in majors,
        // since a range of very many decades steps by whole multiples of one.
        const size_t k = std::max<size_t>(1, (majors.size() - 1) / 10);
        std::vector<double> kept;
        for (size_t i = 0; i < majors.size(); i += k)
            kept.push_back(majors[i]);
        majors = std::move(kept);
        axis.step *= double(k);
        axis.minorTicks(offsets);
    }
    // The code below uses the first major as its reference and needs at least one.
    if (majors.empty())
        return false;

    // Each value goes into both coordinates, so one mapping serves horizontal and vertical axes
    // and only the relevant coordinate is read back. The callers index the result by value,
    // relying on one device point for each.
    auto devicePositions = [&](const std::vector<double>& values) {
        std::vector<QPointF> world;
        world.reserve(values.size());
        for (double v : values)
            world.emplace_back(v, v);
        QPolygon device;
        grf_worldToDevicePolygon(world, device, plot, scaleFilter, side);
        std::vector<int> at;
        for (const QPoint& p : device)
            at.push_back(position == 0 ? p.x() : p.y());
        return at;
    };
    const std::vector<int> majorAt = devicePositions(majors);
    std::vector<double> minorValues;
    for (double o : offsets)
        minorValues.push_back(majors.front() + o);
    // Minors are mapped once, after the first major, and kept as signed pixel distances that are
    // reused at every major. This relies on the majors being evenly spaced on the device.
    std::vector<int> minorShift = devicePositions(minorValues);
    for (int& m : minorShift)
        m -= majorAt.front();

    std::vector<double> tickValues(majors.begin(), majors.end());
    const std::vector<QString> numbers = Zp5d::formatTickLabels(tickValues);

    auto inRange = [&](int v) { return position == 0 ? (L <= v && v <= R + 1) : (T <= v && v <= B + 1); };
    QPen pen(foreground());
    auto tick = [&](int at, int len, int width) {
        pen.setWidth(width);
        painter->setPen(pen);
        switch (position) {
        case 0: painter->drawLine(at, B + 1, at, B + 1 + len); break;
        case 1: painter->drawLine(L, at, L - len, at); break;
        default: painter->drawLine(R + 1, at, R + 1 + len, at); break;
        }
    };
    auto minorTicksFrom = [&](int base, int sign) {
        for (int shift : minorShift) {
            const int at = base + sign * shift;
            if (inRange(at))
                tick(at, length - length / 2, 0);
        }
    };
    // Minors come before the range test, so a major rounded just outside the area still
    // contributes its visible minors. Only the first major also draws backwards, to fill the
    // stretch before it.
    for (size_t i = 0; i < majors.size(); ++i) {
        const int at = majorAt[i];
        if (i == 0)
            minorTicksFrom(at, -1);
        minorTicksFrom(at, 1);
        if (!inRange(at))
            continue;
        // Drawn after the minors so that the thicker line covers the linear minor at offset 0.
        tick(at, length, 2);
        const QString formatted = i < numbers.size() ? numbers[i] : QString();
        QString text = formatted;
        if (axis.log == 0)
            text = linearNumber(formatted);
        else if (axis.log == 1)
            text = changeToLog(formatted);
        switch (position) {
        case 0:
            grf_drawText(painter, text, at, B + 1 + length, plot.width, plot.height, 8, 0, TextAxisNumbers);
            break;
        case 1:
            grf_drawText(painter, text, L - length - 4, at - 3, plot.width, plot.height, 4, 0, TextAxisNumbers);
            break;
        default:
            grf_drawText(painter, text, R + 1 + length + 5, at - 2, plot.width, plot.height, 1, 0, TextAxisNumbers);
            break;
        }
    }
    return true;
}

// Null axes are skipped and the result is 1 whatever was drawn. All axes share the ticker, whose
// limits niceStep sets on first use.
int Axis::drawTexts(AxisTicker& ticker, QPainter* painter, const Plot& plot, Axis* x, Axis* y1, Axis* y2, int flags)
{
    if ((flags & GeneralXAxis) && x)
        linAxisNbrs(ticker, painter, plot, *x, 0);
    if (flags & GeneralYAxis) {
        if (y1)
            linAxisNbrs(ticker, painter, plot, *y1, 1);
        if (y2)
            linAxisNbrs(ticker, painter, plot, *y2, 2);
    }
    if ((flags & GeneralXLabel) && x)
        x->drawTitle(painter, plot, 0);
    if (flags & GeneralYLabel) {
        if (y1)
            y1->drawTitle(painter, plot, 1);
        if (y2)
            y2->drawTitle(painter, plot, 2);
    }
    return 1;
}

void Axis::drawTitle(QPainter* painter, const Plot& plot, int position) const
{
    if (!axisTextsAllowed(plot) || title.isEmpty())
        return;
    const QFont font = grf_scaledFont(plot.width, plot.height, TextAxisTitle);
    const int fontHeight = QFontMetrics(font).height();
    painter->setPen(QPen(foreground()));
    const Plot::Area a = plot.plotArea();
    if (position == 0) {
        const int x = a.left + (a.right - a.left + 1) / 2;
        const int y = int(std::trunc(plot.height - 0.75 * fontHeight));
        grf_drawText(painter, title, x, y, plot.width, plot.height, 6, 0, TextAxisTitle);
        return;
    }
    const int textWidth = grf_textSize(title, plot.width, plot.height, TextAxisTitle).width();
    // Starts half a text width below the middle of the area, so a title running upward is centred:
    // top 20, bottom 219 and width 80 give 20 + 40 + 100 = 160.
    const int y = a.top + textWidth / 2 + (a.bottom - a.top + 1) / 2;
    const int x = position == 1 ? 0 : plot.width - 2 * fontHeight;
    grf_drawText(painter, title, x, y, plot.width, plot.height, 1, 1, TextAxisTitle);
}

// Measures a fixed sample, "0.14225" after rounding to five digits, in the same notation as the
// ticks, so the width does not depend on the values shown.
int Axis::numberWidth(const Plot& plot, int scale)
{
    QString text = QString::number(kSampleNumber, 'g', 5);
    if (scale == 1)
        text = changeToLog(text);
    else if (scale == 0)
        text = linearNumber(text);
    const int width = grf_textSize(text, plot.width, plot.height, TextAxisNumbers).width();
    return std::max(width, 0);
}

void installRenderServices()
{
    // The lambda captures nothing, so no object has to outlive the registration.
    Zp5d::registry().provide<PlotNumberWidthKind>(
        [](const Plot& plot, int scale) { return Axis::numberWidth(plot, scale); });
    installStatisticsServices();
}

} // namespace Zp2d
