#pragma once
// What the plot model and its renderers share with the 2D plug-in, owned by
// the plot model so that it never reaches up into the plug-in: the registries
// all 2D views share (PlotMonitor) and the host that hands them out
// (PlotHost). The plug-in's data-file monitor derives from PlotMonitor; the
// plug-in object implements PlotHost and installs itself when it is made.

#include <QObject>

#include <vector>

class KTFTechnology;

namespace Zp2d {

class CoordShiftTable;
class Plot;

struct MixedAxisEntry {
    Plot* plot = nullptr;
    int leftScale = 0; // 0 linear, 1 logarithmic
    int rightScale = 0;
};

// The largest mark size of the curves. A mark of size s is (s + 1) / 140
// of the plot area across (the preferences offer 1 to 6): at 139 it is as
// large as the plot area, and a larger one draws nothing more of it. A set
// file or a statement gives the size as a number of its own, held to 0 ..
// this where the monitor takes it: the size multiplies the area's pixels in
// an int, and a size of billions overflowed that.
constexpr int kMostMarkSize = 139;

// The plot list, the coordinate-shift table, the registry of xy graphs with
// mixed axis scales, the pen widths and the log-zero value. GUI thread only.
class PlotMonitor : public QObject {
public:
    // Makes the shift table.
    PlotMonitor();
    // Plots that outlive the monitor lose their links to its lists.
    ~PlotMonitor() override;
    PlotMonitor(const PlotMonitor&) = delete;
    PlotMonitor& operator=(const PlotMonitor&) = delete;

    void registerMixedAxis(Plot* plot, int leftScale, int rightScale);
    void unregisterMixedAxis(Plot* plot);
    bool hasMixedAxis(const Plot* plot) const;
    void queueMixedAxis(Plot* plot);
    // Registers every queued plot with the scales of its curves' sides.
    void flushMixedAxis();

    // A plot that goes away leaves the plot list and both mixed-axis lists.
    void forgetPlot(Plot* plot);

    // The curves' mark size, set by every route (the preferences, a set
    // file, a statement) through this: held to 0 .. kMostMarkSize.
    void setMarkSize(int size);

    std::vector<Plot*> plots;
    CoordShiftTable* shiftTable; // owned
    double logZero = 0.0;
    std::vector<MixedAxisEntry> mixedAxis;
    std::vector<Plot*> pendingMixedAxis;
    int edgeWidth = 0;
    int vectorWidth = 0;
    int junctionWidth = 0;
    int cutlineWidth = 0;
    int graphWidth = 0;
    int masklineWidth = 0;
};

// Where new plots find the monitor, and the response-surface limits the
// process technology.
class PlotHost {
public:
    // The monitor new plots join, or none.
    virtual PlotMonitor* plotMonitor() const = 0;
    // The process technology, or none.
    virtual KTFTechnology* plotTechnology() const = 0;

    virtual ~PlotHost() = default;
};

// The installed host, or none: plots are then made without a monitor.
PlotHost* plotHost();
// Installs a host (none removes it); returns the previous one.
PlotHost* setPlotHost(PlotHost* host);
// The installed host's monitor, or none.
PlotMonitor* currentPlotMonitor();

} // namespace Zp2d
