#pragma once
// Particle tracers on a mesh plot: seeds dropped by clicks, paths integrated
// in device pixels through a vector quantity (forwards or backwards) until
// they leave the mesh or the world window, meet a zero field, enter an
// insulator (current densities only), repeat a point or fill up, and the
// animation's heads stepped under one of three cycle modes.

#include <QColor>
#include <QPointF>

#include <vector>

namespace Zp2d {

class Plot;

struct Tracer {
    std::vector<QPointF> points; // the seed first
    int head = 0;
    QColor colour = Qt::red;
};

// How the animation ends: at the first tracer's end, when all rest, or never.
enum class CycleMode { Winner, EndAll, Repeat };

class TracersCore {
public:
    static constexpr int kMaxTracers = 20;
    static constexpr int kMaxPoints = 256; // including the seed

    // A new tracer at the world point; false with all 20 placed.
    bool add(QPointF world, const QColor& colour);
    // Removes the tracer whose head is nearest (the lower index on a tie);
    // the last tracer takes its slot. False without tracers.
    bool removeNearest(QPointF world);

    // Restarts every path from its seed and integrates it through the vector
    // whose X component is xId on the plot's first level; a head past the
    // new end goes back to 0. [vmin, vmax] is the magnitude range.
    void calculate(const Plot& plot, int xId, int direction, double minJump, double maxJump, double vmin,
                   double vmax);
    // One path; the step length in device pixels.
    void computePath(Tracer& tracer, const Plot& plot, int xId, int direction, double minJump, double maxJump,
                     double vmin, double vmax) const;
    // The step length for a magnitude. A range without width (a uniform
    // field) gives the middle of the two jumps instead of a division by 0.
    static double stepLength(double magnitude, double vmin, double vmax, double minJump, double maxJump);
    // The magnitude range of the vector over the plots' levels (mesh plots
    // only); false when none contributes.
    static bool magnitudeRange(const std::vector<const Plot*>& plots, int xId, double* vmin, double* vmax);

    // One animation tick; true when the animation is to stop.
    bool step(CycleMode mode);
    void rewind();

    std::vector<Tracer> tracers;
};

} // namespace Zp2d
