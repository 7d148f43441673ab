#pragma once
// Zp2d::QtZpApp, the 2D plug-in's long-lived companion: it holds what all 2D
// views share (the plot model's registries of PlotMonitor, and the tool
// manager) and watches the data files behind the loaded slots, re-reading a
// file whose modification time changed when monitoring is on. GUI thread only.

#include <zp2d/graphics/plotmonitor.h>

#include <QDateTime>

#include <deque>
#include <map>
#include <vector>

class KTFStructure;
class QFile;
class QTimer;

namespace Zp2d {

class Plot;
class ToolMgr;

class QtZpApp : public PlotMonitor {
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

    // Re-reads every watched slot whose file changed, re-evaluates the user
    // functions computed from it and redraws every 2D view.
    void onTimer();

    // Reads an open file of a kind into an empty data set with the loader
    // of that kind; true when the data set holds the file's data. Kinds that
    // are not re-read give false.
    static bool readFileOfKind(int kind, KTFStructure* target, QFile& file);

    QTimer* timer = nullptr; // a child of the monitor
    std::map<int, QDateTime> fileTimes;
    std::deque<int> watched;
    int extraWidth1 = 1; // fixed at 1; nothing reads them
    int extraWidth2 = 1;
    int extraWidth3 = 1;
    ToolMgr* toolManager = nullptr; // not owned

private:
    void reloadSlot(int slot, const QDateTime& changed);

    bool m_reloading = false;
};

} // namespace Zp2d
