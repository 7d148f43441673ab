#pragma once
// Response-surface plots in the one-input mode: each level's response drawn
// against the x input with every other input at the technology's current
// value, and the overlays: SPC limit lines, the model's valid range of the x
// input, the measured experiments that match the operating point, and the
// target at the current x.

#include <QPointF>

#include <vector>

class QPainter;

namespace Zp2d {

class Plot;
class PlotMonitor;

// The per-view drawing object of response-surface plots: the shared marker
// state (through the monitor) and the display mode the paint dispatcher
// sets from the plot before each call.
class RsmDrawer {
public:
    explicit RsmDrawer(PlotMonitor* app = nullptr) : app(app) {}
    PlotMonitor* app = nullptr;
    int mode = 0;
};

// Special flag bits of a response-surface plot.
enum RsmFlag : int {
    RsmMesh = 0x1,
    RsmValidRange = 0x2,
    RsmBands = 0x8,
    RsmMarkers = 0x10,
    RsmLines = 0x20,
    RsmTarget = 0x80,
    RsmSpcLines = 0x4000,
    RsmExperiments = 0x8000,
};

// Mode 0, level by level: curves (family curves when the plot names a family
// input), then SPC lines, valid range, experiments and target by their flags.
void rsm_draw(RsmDrawer& drawer, QPainter* painter, const Plot& plot);
void rsm_draw_curve(RsmDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void rsm_draw_spc(RsmDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void rsm_draw_valid_range(RsmDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void rsm_draw_experiments(RsmDrawer& drawer, QPainter* painter, const Plot& plot, int level);
void rsm_draw_target(RsmDrawer& drawer, QPainter* painter, const Plot& plot, int level);

// The world points rsm_draw_curve draws for a level (axes' logarithms
// applied); empty when it draws none.
std::vector<QPointF> rsm_curve_points(const Plot& plot, int level);
// The world point of the level's target; false when none is drawn.
bool rsm_target_point(const Plot& plot, int level, QPointF* point);
// The experiment points of a level as drawn: the point and its bar ends
// (x - lower, x + upper, y - lower, y + upper), axes' logarithms and the
// normalisation applied.
struct RsmDrawnExperiment {
    QPointF point;
    bool xBar = false;
    bool yBar = false;
    double xLow = 0.0;
    double xHigh = 0.0;
    double yLow = 0.0;
    double yHigh = 0.0;
};
std::vector<RsmDrawnExperiment> rsm_experiment_points(const Plot& plot, int level);

} // namespace Zp2d
