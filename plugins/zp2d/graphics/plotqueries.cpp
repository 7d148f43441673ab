// What a plot answers about itself by type and display record: the plotted
// quantities and their scales, the plot area and margins, axis titles and
// reversal, and quantity ranges over the levels. Nothing here changes the plot.

#include "plot.h"

namespace Zp2d {

int Plot::quantityCount() const
{
    switch (type) {
    case PlotTypeXSection:
        return display.xsection.quantityCount;
    case PlotTypeXY:
        return display.xy.cart.yCount;
    case PlotTypeRsm:
        if (display.rsm.mode == 0)
            return display.rsm.oneD.yCount;
        return display.rsm.mode == 1 || display.rsm.mode == 2 ? 1 : 0;
    case PlotTypeHrx:
        if (display.hrx.mode == 0)
            return display.hrx.oneD.yCount;
        return display.hrx.mode == 1 || display.hrx.mode == 2 ? 1 : 0;
    default:
        return 0;
    }
}

int Plot::quantityId(int i) const
{
    switch (type) {
    case PlotTypeXSection:
        if (i < 0 || size_t(i) >= display.xsection.quantities.size())
            return 0;
        return display.xsection.quantities[size_t(i)];
    case PlotTypeXY:
        // The curve table has room for kMaxXYCurves entries only.
        if (i < 0 || i >= kMaxXYCurves)
            return -1;
        return display.xy.cart.yQuantity[size_t(i)];
    default:
        return -1;
    }
}

} // namespace Zp2d
