/*
 * Tracers begin as one-point seeds, and calculate regrows each path by walking: find the mesh
 * triangle under the current point, interpolate both field components there, turn the strength
 * into a pixel step and convert the landing pixel back to world coordinates. The magnitude range
 * that scales the steps is passed in, so it has to be worked out, as magnitudeRange does, before
 * calculate runs. The state shared between the calls is the tracers vector; a tracer keeps its
 * seed as first point and its head as an index into its points, which step and removeNearest count
 * on.
 */
#include <zp2d/view/tools/tracerscore.h>

#include <zp2d/graphics/geometry.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/transform.h>

#include <algorithm>
#include <cmath>

namespace Zp2d {

namespace {

// X components of the current densities: their paths stop in insulators.
constexpr int kCurrentIds[] = {206, 220, 524};
constexpr int kInsulatorClass = 1;

int nextComponent(int xId)
{
    ImpurityInfo info;
    info.id = xId;
    info.resolve(ById);
    return info.nextComponent;
}

// A region index outside the structure, or a material that does not resolve, counts as no
// insulator, so the path goes on.
bool insulator(const KTFStructure& s, int region)
{
    if (region < 0 || size_t(region) >= s.regions.size())
        return false;
    MaterialInfo m;
    m.id = s.regions[size_t(region)].material;
    m.resolve(ById);
    return m.id >= 0 && m.materialClass == kInsulatorClass;
}

} // namespace

bool TracersCore::add(QPointF world, const QColor& colour)
{
    if (int(tracers.size()) >= kMaxTracers)
        return false;
    Tracer t;
    t.points.push_back(world);
    t.colour = colour;
    tracers.push_back(t);
    return true;
}

bool TracersCore::removeNearest(QPointF world)
{
    if (tracers.empty())
        return false;
    size_t best = 0;
    double distance = -1.0;
    for (size_t i = 0; i < tracers.size(); ++i) {
        // The head is used as an index without a check, which holds because calculate resets heads
        // beyond a shortened path. Squared world distances are enough for comparing, and the
        // negative start value lets the first tracer win.
        const QPointF h = tracers[i].points[size_t(tracers[i].head)];
        const double d = (h.x() - world.x()) * (h.x() - world.x()) + (h.y() - world.y()) * (h.y() - world.y());
        if (distance < 0.0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    tracers[best] = tracers.back();
    tracers.pop_back();
    return true;
}

// Maps the magnitude linearly from [vmin, vmax] to the two jumps: with a range of 2 to 10 and
// jumps 1 and 3, a magnitude of 6 gives 1 + 4/8 * 2 = 2 pixels. A magnitude outside the range is
// not clamped.
double TracersCore::stepLength(double magnitude, double vmin, double vmax, double minJump, double maxJump)
{
    if (!(vmax > vmin))
        return (minJump + maxJump) / 2.0;
    return minJump + (magnitude - vmin) / (vmax - vmin) * (maxJump - minJump);
}

// Both outputs are written only once a mesh plot with a filled slot is found, so on false the
// caller's starting values remain.
bool TracersCore::magnitudeRange(const std::vector<const Plot*>& plots, int xId, double* vmin, double* vmax)
{
    const int yId = nextComponent(xId);
    bool found = false;
    for (const Plot* p : plots) {
        if (!p || p->type != PlotTypeMesh || p->levels.empty())
            continue;
        double lo = 0.0, hi = 0.0;
        bool any = false;
        for (const PlotLevel& level : p->levels) {
            if (!ktf_slot(level.slot))
                continue;
            const double l = std::hypot(ktf_impuritymin(level.slot, xId, true), ktf_impuritymin(level.slot, yId, true));
            const double h = std::hypot(ktf_impuritymax(level.slot, xId, true), ktf_impuritymax(level.slot, yId, true));
            lo = any ? std::min(lo, l) : l;
            hi = any ? std::max(hi, h) : h;
            any = true;
        }
        if (!any)
            continue;
        *vmin = found ? std::min(*vmin, lo) : lo;
        *vmax = found ? std::max(*vmax, hi) : hi;
        found = true;
    }
    return found;
}

void TracersCore::computePath(Tracer& tracer, const Plot& plot, int xId, int direction, double minJump,
                              double maxJump, double vmin, double vmax) const
{
    if (plot.levels.empty())
        return;
    const int slot = plot.levels.front().slot;
    const KTFStructure* s = ktf_slot(slot);
    if (!s || tracer.points.empty())
        return;
    // Only the seed survives a recalculation. The returns above this line leave the previous path
    // as it was.
    tracer.points.resize(1);
    WorldPoint lo, hi;
    plot.worldLimits(&lo, &hi, nullptr, 0, -1, false);
    const int yId = nextComponent(xId);
    const bool current = std::find(std::begin(kCurrentIds), std::end(kCurrentIds), xId) != std::end(kCurrentIds);
    QPointF pos = tracer.points.front();
    while (int(tracer.points.size()) < kMaxPoints) {
        const int index = ktf_findtriangle(slot, KTFPoint{pos.x(), pos.y()});
        if (index < 0 || size_t(index) >= s->triangles.size())
            return;
        const KTFTriangle& t = s->triangles[size_t(index)];
        const int corners[3] = {t.point0, t.point1, t.point2};
        double cx[3], cy[3];
        for (int k = 0; k < 3; ++k) {
            if (corners[k] < 0 || size_t(corners[k]) >= s->points.size())
                return;
            cx[k] = s->points[size_t(corners[k])].x;
            cy[k] = s->points[size_t(corners[k])].y;
        }
        double vxs[3], vys[3];
        ktf_triangleimpurity(slot, xId, t, vxs);
        ktf_triangleimpurity(slot, yId, t, vys);
        for (int k = 0; k < 3; ++k) {
            if (plot.isAxisReversed(1))
                vys[k] = -vys[k];
            if (plot.isAxisReversed(0))
                vxs[k] = -vxs[k];
            if (direction < 0) {
                vxs[k] = -vxs[k];
                vys[k] = -vys[k];
            }
        }
        const double vx = zephs_interpolate_value(pos.x(), pos.y(), cx, cy, vxs);
        const double vy = zephs_interpolate_value(pos.x(), pos.y(), cx, cy, vys);
        const double magnitude = std::hypot(vx, vy);
        if (magnitude == 0.0)
            return;
        const double length = stepLength(magnitude, vmin, vmax, minJump, maxJump);
        const double angle = std::atan2(vy, vx);
        const double dx = std::cos(angle) * length;
        const double dy = std::sin(angle) * length;
        if (dx == 0.0 && dy == 0.0)
            return;
        // The step is taken in device pixels; the axis senses were folded
        // into the components above.
        QPoint device;
        grf_worldToDevicePoint(pos, &device, plot, 0);
        // Truncation keeps the path on whole pixels: a length of 3 at 45 degrees moves 2 pixels
        // each way. A step below one pixel on both axes stays on its pixel, and the repeat test
        // below then ends the path.
        device += QPoint(int(std::trunc(dx)), int(std::trunc(dy)));
        QPointF next;
        grf_deviceToWorld(device, &next, plot, 0, -1, false);
        if (next.x() < lo.x || next.x() > hi.x || next.y() < lo.y || next.y() > hi.y)
            return;
        // This tests the triangle of the current point, not of the next one, so a current path
        // keeps its first point inside the insulator and ends there.
        if (current && insulator(*s, t.region))
            return;
        if (std::find(tracer.points.begin(), tracer.points.end(), next) != tracer.points.end())
            return;
        tracer.points.push_back(next);
        pos = next;
    }
}

void TracersCore::calculate(const Plot& plot, int xId, int direction, double minJump, double maxJump, double vmin,
                            double vmax)
{
    for (Tracer& t : tracers) {
        computePath(t, plot, xId, direction, minJump, maxJump, vmin, vmax);
        if (t.head >= int(t.points.size()))
            t.head = 0;
    }
}

bool TracersCore::step(CycleMode mode)
{
    // EndAll assumes the end and lets any tracer that still moved withdraw it. With three points
    // the head goes 0, 1, 2 and the third tick, which moves nothing, reports the stop. Without
    // tracers EndAll stops at once.
    bool stop = mode == CycleMode::EndAll;
    for (Tracer& t : tracers) {
        const int count = int(t.points.size());
        ++t.head;
        if (t.head >= count) {
            if (mode == CycleMode::Repeat) {
                t.head = 0;
            } else {
                t.head = count - 1;
                if (mode == CycleMode::Winner)
                    stop = true;
            }
        } else if (mode == CycleMode::EndAll) {
            stop = false;
        }
    }
    return stop;
}

void TracersCore::rewind()
{
    for (Tracer& t : tracers)
        t.head = 0;
}

} // namespace Zp2d
