// The registries the 2D views share and the slot of the plot model's host.

#include <zp2d/graphics/plotmonitor.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>

#include <algorithm>

namespace Zp2d {

namespace {

// Keeps the lists the 2D views share consistent as plots come and go, and holds the one
// process-wide host pointer through which the current monitor is found. Plots with mixed axis
// scales are registered at once or queued, and a later flush works out their scales from the
// curves. The lists hold plain pointers, so a plot must be forgotten before it is destroyed.
PlotHost*& installedHost()
{
    static PlotHost* host = nullptr;
    return host;
}

} // namespace

PlotMonitor::PlotMonitor() : shiftTable(new CoordShiftTable()) {}

PlotMonitor::~PlotMonitor()
{
    // The plots are not owned here. Their links are cleared before the shift table is deleted, so
    // none keeps a pointer to it.
    for (Plot* plot : plots) {
        if (plot) {
            plot->plotList = nullptr;
            plot->shiftTable = nullptr;
        }
    }
    delete shiftTable;
}

void PlotMonitor::setMarkSize(int size)
{
    shiftTable->markerSize = std::clamp(size, 0, kMostMarkSize);
}

void PlotMonitor::registerMixedAxis(Plot* plot, int leftScale, int rightScale)
{
    // Dropping the old entry first keeps one entry per plot when it is registered again with other
    // scales.
    unregisterMixedAxis(plot);
    mixedAxis.push_back({plot, leftScale, rightScale});
}

void PlotMonitor::unregisterMixedAxis(Plot* plot)
{
    mixedAxis.erase(std::remove_if(mixedAxis.begin(), mixedAxis.end(),
                                   [plot](const MixedAxisEntry& e) { return e.plot == plot; }),
                    mixedAxis.end());
}

bool PlotMonitor::hasMixedAxis(const Plot* plot) const
{
    return std::any_of(mixedAxis.begin(), mixedAxis.end(), [plot](const MixedAxisEntry& e) { return e.plot == plot; });
}

void PlotMonitor::queueMixedAxis(Plot* plot)
{
    if (std::find(pendingMixedAxis.begin(), pendingMixedAxis.end(), plot) == pendingMixedAxis.end())
        pendingMixedAxis.push_back(plot);
}

void PlotMonitor::flushMixedAxis()
{
    const std::vector<Plot*> queued = std::move(pendingMixedAxis);
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    pendingMixedAxis.clear();
    for (Plot* plot : queued) {
        if (!plot)
            continue;
        const Cart& cart = plot->display.xy.cart;
        int left = 0;
        int right = 0;
        const int curves = std::clamp(cart.yCount, 0, kMaxXYCurves);
        for (int i = 0; i < curves; ++i) {
            // The last curve on a side decides its scale: left curves with 0 then 1 give 1. A side
            // without curves stays 0, linear.
            if (cart.ySide[size_t(i)] != 0)
                right = cart.yLog[size_t(i)];
            else
                left = cart.yLog[size_t(i)];
        }
        registerMixedAxis(plot, left, right);
    }
}

void PlotMonitor::forgetPlot(Plot* plot)
{
    plots.erase(std::remove(plots.begin(), plots.end(), plot), plots.end());
    unregisterMixedAxis(plot);
    pendingMixedAxis.erase(std::remove(pendingMixedAxis.begin(), pendingMixedAxis.end(), plot),
                           pendingMixedAxis.end());
}

PlotHost* plotHost()
{
    return installedHost();
}

PlotHost* setPlotHost(PlotHost* host)
{
    PlotHost* previous = installedHost();
    installedHost() = host;
    return previous;
}

PlotMonitor* currentPlotMonitor()
{
    PlotHost* host = installedHost();
    return host ? host->plotMonitor() : nullptr;
}

} // namespace Zp2d
