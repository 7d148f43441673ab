// Applying display records to a plot. For now the record of the plot's own
// type is taken over whole whenever any group is asked for; the per-group
// masks, the derived contour limits and the type defaults come with the
// display application and default display.

#include "plot.h"

#include <cstdio>

namespace Zp2d {

void Plot::setDisplay(const PlotDisplaySet& set, unsigned mask)
{
    if (mask == 0 || &set == &display)
        return;
    switch (type) {
    case PlotTypeXSection:
        display.xsection = set.xsection;
        break;
    case PlotTypeMesh:
        display.mesh = set.mesh;
        break;
    case PlotTypeXY:
        display.xy = set.xy;
        break;
    case PlotTypeStats:
        display.stats = set.stats;
        break;
    case PlotTypeRsm:
        display.rsm = set.rsm;
        break;
    case PlotTypeHrx:
        display.hrx = set.hrx;
        break;
    default:
        std::fprintf(stderr, "Unknown plot type: plugins\\zp2d\\graphics\\plot, %d\n", __LINE__);
        std::fflush(stderr);
        break;
    }
}

void Plot::setDefaultDisplay() {}

} // namespace Zp2d
