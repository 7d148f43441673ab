#pragma once
// The ticks of a coordinate axis or a ruler: the tick record, the labelling of
// the major ticks with the shared tick-label formatter, and the tick-value
// rules of both (the axes step from a rounded multiple of the division below
// the minimum, the rulers from their start point).

#include <zp3d/geometry/gdb_primitives.h>

#include <QString>

#include <utility>
#include <vector>

namespace Zp3d {

struct AxisTick {
    Vector position; // the label anchor, model coordinates
    QString label;   // the formatted value of a major tick; empty for a minor one
    double value = 0.0;
    bool major = false;

    // The major ticks' values formatted together, in list order; minor ticks
    // keep empty labels.
    static void labelMajorTicks(std::vector<AxisTick>& ticks);
};

// (value, major) in ascending order of building.
using TickValue = std::pair<double, bool>;

// A tick list past this many entries is refused: a tiny division or a huge
// tick count typed in the browser or read from a set file would otherwise
// make the loops run and allocate without bound.
constexpr double kMaxTickValues = 100000.0;

// The step between an axis's major ticks for the range: about 4 to 8 steps
// over it; 1 for an empty or unusable range.
double axisAutoDivision(double minimum, double maximum);

// The axis's ticks over [a, b] with division s and n ticks per division
// (counting the major). No ticks for a division that is not positive and
// finite, for n < 1, or for more than kMaxTickValues ticks (logged).
std::vector<TickValue> axisTickValues(double a, double b, double s, int n);

// The ruler's major step for a length: 4 to 8 whole steps fit; 1 for x <= 0.
double rulerMajorStep(double x);
// Every multiple of majorStep(x)/n strictly below x, the multiples of the
// major step being major; none for n <= 0, x not positive and finite, or
// more than kMaxTickValues ticks.
std::vector<TickValue> rulerTickValues(double x, int n);

} // namespace Zp3d
