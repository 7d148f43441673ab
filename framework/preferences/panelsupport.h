#pragma once
// Conversions that several panels share between stored values and widgets.

#include <QComboBox>

#include <cmath>
#include <limits>

namespace Zp5d {
namespace PanelSupport {

// Shows value when the box has such an entry, otherwise the factory default's
// entry: a stored index beyond the list (from an import or a hand-edited
// store) must not leave the box blank and make apply store -1.
inline void setComboIndex(QComboBox* box, int value, int factoryValue)
{
    if (value < 0 || value >= box->count())
        value = factoryValue;
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : 0);
}

// A double truncated toward zero and limited to [lo, hi]; NaN gives the bound
// nearest zero. (Converting a NaN or a huge double to int is undefined.)
inline int truncatedInRange(double value, int lo, int hi)
{
    if (std::isnan(value))
        return lo > 0 ? lo : (hi < 0 ? hi : 0);
    const double t = std::trunc(value);
    if (t <= lo)
        return lo;
    if (t >= hi)
        return hi;
    return static_cast<int>(t);
}

// A spin box keeps a NaN it is given (every comparison with its range fails)
// and an apply would store it back; a NaN is shown as the box's minimum.
inline double numberOrMinimum(double value, double minimum) { return std::isnan(value) ? minimum : value; }

} // namespace PanelSupport
} // namespace Zp5d
