#pragma once
// The statistics charts (plot type 5): one entry that paints the chart kind
// of the plot level by level, the axes of every kind, the histogram with its
// fitted density, SPC lines and cumulative curve, the jitter strip, and the
// pie, scatter, box and sun-ray charts. The bins were counted per level
// before the paint (Plot::transformStats).

#include <QRect>

#include <functional>
#include <random>

class QPainter;

namespace Zp2d {

class Plot;
class PlotMonitor;

// Special flag bits of the statistics charts.
enum StatsFlag : int {
    StatsSticks = 0x2,       // scatter
    StatsCircle = 0x2,       // sun-ray
    StatsFilled = 0x4,       // histogram bars, sun-ray polygon
    StatsMarkers = 0x10,     // scatter; sun-ray spikes
    StatsSpikes = 0x10,
    StatsBarTops = 0x20,     // histogram; scatter lines
    StatsLines = 0x20,
    StatsFit = 0x40,         // scatter: draws nothing
    StatsJitter = 0x2000,    // histogram and box
    StatsSpcLines = 0x4000,  // histogram
    StatsMeanEllipse = 0x4000, // scatter
};

// The drawing object of the statistics plots of one view. It holds the
// plug-in's monitor, whose drawing state (marker shape, curve width) the
// charts set and use.
class StatsDrawer {
public:
    explicit StatsDrawer(PlotMonitor* app = nullptr);

    PlotMonitor* app = nullptr;
    // Source of the jitter's random integers (0 or more). Unset: a generator
    // started afresh from one seed at every paint, so that a plot jitters
    // alike on screen, in print and in an export.
    std::function<int()> random;

    // The next random integer of this paint.
    int nextRandom();
    // Starts the paint's own sequence again.
    void restartSequence();

private:
    std::minstd_rand m_generator;
};

// Chart 0: strip, then per level histogram and jitter; 1 pie; 2 scatter;
// 3 strip, then per level box and jitter; 4 sun-ray; any other draws nothing.
void stats_draw(StatsDrawer& drawer, QPainter* painter, const Plot& plot);
// The axes of the plot's chart kind.
void stats_draw_axes(StatsDrawer& drawer, QPainter* painter, const Plot& plot);

void stats_draw_histogram(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void stats_draw_jitter(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void stats_draw_pie(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void stats_draw_scatter(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void stats_draw_box(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void stats_draw_sunray(StatsDrawer& drawer, QPainter* painter, const Plot& plot, int level);

// The device rectangle of the jitter strip below the plot area (inclusive
// corners as a QRect).
QRect stats_stripRect(const Plot& plot);

} // namespace Zp2d
