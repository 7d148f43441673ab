#pragma once
// Zp2d::QtZpApp, the 2D plug-in's long-lived companion: it holds what all 2D
// views share (the plot list, the coordinate-shift table, the registry of xy
// graphs with mixed axis scales, pen widths, the log-zero value, the tool
// manager) and watches the data files behind the loaded slots, re-reading a
// file whose modification time changed when monitoring is on. GUI thread only.

#include <QDateTime>
#include <QObject>

#include <deque>
#include <map>
#include <vector>

class KTFStructure;
class QFile;
class QTimer;

namespace Zp2d {

class CoordShiftTable;
class Plot;
class ToolMgr;

struct MixedAxisEntry {
    Plot* plot = nullptr;
    int leftScale = 0; // 0 linear, 1 logarithmic
    int rightScale = 0;
};

class QtZpApp : public QObject {
public:
    // Starts the reload timer when "/TwodPlot/MonitorPlots" is set.
    QtZpApp();
    ~QtZpApp() override;
    QtZpApp(const QtZpApp&) = delete;
    QtZpApp& operator=(const QtZpApp&) = delete;

    // Takes the current preferences, empties the watch lists and the
    // mixed-axis registry, and starts the timer when monitoring is on.
    void reset();
    void applyPreferences();
    // Creates the repeating timer once; an existing timer is left as it is.
    void startTimer();

    // Called by the loaders for every slot they fill.
    void watch(int slot);
    bool isWatched(int slot) const;
    // A slot freed at once by the opener leaves the watch list, so that the
    // next data set in that slot is watched with its own file's time.
    void unwatch(int slot);

    void registerMixedAxis(Plot* plot, int leftScale, int rightScale);
    void unregisterMixedAxis(Plot* plot);
    bool hasMixedAxis(const Plot* plot) const;
    void queueMixedAxis(Plot* plot);
    void flushMixedAxis();

    // Re-reads every watched slot whose file changed, re-evaluates the user
    // functions computed from it and redraws every 2D view.
    void onTimer();

    // A plot that goes away leaves the plot list and both mixed-axis lists.
    void forgetPlot(Plot* plot);

    // Reads an open file of a kind into an empty data set with the loader
    // of that kind; true when the data set holds the file's data. Kinds that
    // are not re-read give false.
    static bool readFileOfKind(int kind, KTFStructure* target, QFile& file);

    std::vector<Plot*> plots;
    CoordShiftTable* shiftTable; // owned
    QTimer* timer = nullptr;     // a child of the monitor
    std::map<int, QDateTime> fileTimes;
    double logZero = 0.0;
    std::vector<MixedAxisEntry> mixedAxis;
    std::vector<Plot*> pendingMixedAxis;
    std::deque<int> watched;
    int edgeWidth = 0;
    int vectorWidth = 0;
    int junctionWidth = 0;
    int cutlineWidth = 0;
    int graphWidth = 0;
    int masklineWidth = 0;
    int extraWidth1 = 1; // fixed at 1; nothing reads them
    int extraWidth2 = 1;
    int extraWidth3 = 1;
    ToolMgr* toolManager = nullptr; // not owned

private:
    void reloadSlot(int slot, const QDateTime& changed);

    bool m_reloading = false;
};

} // namespace Zp2d
