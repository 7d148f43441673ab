/*
 * Picks the spacing of axis and ruler ticks, lists the tick values and labels the major ones. A
 * step starts at a power of ten near a tenth of the length, and fitSteps halves or doubles it
 * until 4 to 8 whole steps fit. Both value builders work out their tick count before they fill a
 * list, then split each major step into n parts.
 */
#include <zp3d/scene/axis_ticks.h>

#include <framework/plotutils/ticks.h>

#include <QtGlobal>

#include <cmath>

namespace Zp3d {

namespace {

// The step grows or shrinks until the range holds this many whole steps.
constexpr double kFewestSteps = 4.0;
constexpr double kMostSteps = 8.0;

bool positiveFinite(double x) { return std::isfinite(x) && x > 0.0; }

// 10 to the power of round(|p|), halves away from zero, reached by repeated
// multiplication or division as the steps of the tick rule do.
double decade(double p)
{
    const double n = std::round(std::fabs(p));
    double step = 1.0;
    for (double i = 0.0; i < n; i += 1.0)
        step = p >= 0.0 ? step * 10.0 : step / 10.0;
    return step;
}

// Halves, then doubles, the step until the length holds 4 to 8 whole steps.
double fitSteps(double length, double step)
{
    // The second loop cannot undo the first: it runs at 9 or more whole steps, and one doubling
    // still leaves at least 4.5. A length of 10 with step 1 holds 10 steps, so the step becomes 2
    // and 5 fit.
    while (std::trunc(length / step) < kFewestSteps)
        step *= 0.5;
    while (std::trunc(length / step) > kMostSteps)
        step *= 2.0;
    return step;
}

} // namespace

void AxisTick::labelMajorTicks(std::vector<AxisTick>& ticks)
{
    std::vector<double> values;
    for (const AxisTick& t : ticks)
        if (t.major)
            values.push_back(t.value);
    if (values.empty())
        return;
    // Both passes use the same major test, so the labels return to their ticks in order.
    const std::vector<QString> labels = Zp5d::formatTickLabels(values);
    std::size_t k = 0;
    for (AxisTick& t : ticks)
        if (t.major && k < labels.size())
            t.label = labels[k++];
}

double axisAutoDivision(double minimum, double maximum)
{
    if (minimum == maximum)
        return 1.0;
    const double r = maximum - minimum;
    // A reversed or overflowing range has no logarithm to start from.
    if (!positiveFinite(r))
        return 1.0;
    return fitSteps(r, decade(std::log10(r) - 1.0));
}

std::vector<TickValue> axisTickValues(double a, double b, double s, int n)
{
    std::vector<TickValue> ticks;
    if (!positiveFinite(s) || n < 1 || !std::isfinite(a) || !std::isfinite(b))
        return ticks;
    const double majorCount = s >= b - a ? 2.0 : std::floor((b - std::floor(a / s) * s) / s) + 2.0;
    // The negated comparison refuses a NaN count too. For 0 to 10 with s = 2 there are 7 majors,
    // because the loop below also stores 12.
    if (!(majorCount * double(n) <= kMaxTickValues)) {
        qWarning("Axis ticks left out: a division of %g over [%g, %g] with %d ticks per division gives too many", s,
                 a, b, n);
        return ticks;
    }
    std::vector<double> majors;
    if (s >= b - a) {
        majors = {a, b};
    } else {
        const double start = std::floor(a / s) * s;
        for (int i = 0;; ++i) {
            const double v = start + double(i) * s;
            majors.push_back(v);
            if (v > b)
                break;
        }
    }
    const double sub = s / double(n);
    for (double v : majors)
        for (int i = 0; i < n; ++i) {
            const double t = v + double(i) * s / double(n);
            // Ticks less than one sub-step outside the range stay: a = 1.5, b = 8.5, s = 2 and n =
            // 2 keep 1 to 9 and drop 0 and 10.
            if (a - sub < t && t < b + sub)
                ticks.emplace_back(t, i == 0);
        }
    return ticks;
}

double rulerMajorStep(double x)
{
    if (!(x > 0.0))
        return 1.0;
    if (!std::isfinite(x))
        return 1.0;
    const double k = std::round(std::log10(x) - 1.0);
    return fitSteps(x, std::pow(10.0, k));
}

std::vector<TickValue> rulerTickValues(double x, int n)
{
    std::vector<TickValue> ticks;
    if (n <= 0 || !positiveFinite(x))
        return ticks;
    const double b = rulerMajorStep(x);
    const double majorCount = b >= x ? 2.0 : std::floor(x / b) + 2.0;
    if (!(majorCount * double(n) <= kMaxTickValues)) {
        qWarning("Ruler ticks left out: %d ticks per step over a length of %g give too many", n, x);
        return ticks;
    }
    std::vector<double> majors;
    if (b >= x) {
        majors = {0.0, x};
    } else {
        for (int i = 0;; ++i) {
            const double m = double(i) * b;
            majors.push_back(m);
            if (m > x)
                break;
        }
    }
    for (double m : majors)
        for (int j = 0; j < n; ++j) {
            const double value = double(j) * (b / double(n)) + m;
            // The end point gets no tick: x = 10 and n = 2 give a step of 2 and the values 0 to 9,
            // the even ones major.
            if (value < x)
                ticks.emplace_back(value, j == 0);
        }
    return ticks;
}

} // namespace Zp3d
