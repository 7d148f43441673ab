// The relief of a mesh plot: triangles of every level clipped to the world
// box, lifted to the 3D quantity, banded by the first contour set's quantity
// and boxed, all through one 3D object list painted in insertion order.

#include <zp2d/graphics/render/surface3d.h>

#include <zp2d/graphics/render/bands.h>
#include <zp2d/graphics/render/contours.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/render/meshlayers_p.h>

#include <zp2d/graphics/plot.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QPainter>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

// The box's depth and tick offsets are this fraction of each range.
constexpr double kBoxFraction = 30.0;
// The log y range starts this far into the range: (25 lower + upper) / 26.
constexpr double kLogYWeight = 25.0;
// Numbers are printed with this many significant digits.
constexpr int kNumberDigits = 6;
// Anchor of the box numbers.
constexpr int kNumberAnchor = 7;

// The list the band callbacks add to, for the length of one paint (they
// have no argument to carry it).
grf3d_list* g_current = nullptr;

// Sets the global list for the length of a scope and clears it on every way out, including the
// early returns of the paint. The list is a plain global, so only one relief can be painted at a
// time.
struct CurrentList {
    explicit CurrentList(grf3d_list* list)
    {
        assert(!g_current && "the relief paint does not re-enter");
        g_current = list;
    }
    ~CurrentList() { g_current = nullptr; }
};

void addBandPiece(QPainter*, const Plot*, const GRF3DCoord* polygon, int n, const QColor& colour)
{
    // The corner count is capped at what a list object can hold. The last argument asks for a
    // filled polygon; the two callbacks below pass false and add outlines only.
    if (g_current)
        grf3d_addPolygon(g_current, polygon, std::min(n, kGrf3dMaxCorners), colour, true);
}

void addLevelSegment(QPainter*, const Plot*, const GRF3DCoord* polygon, const QColor& colour, double)
{
    // A level line is stored as a polygon of two corners, so it keeps its place among the band
    // pieces when the list is painted in insertion order. The level's value is not needed, since
    // the colour is already chosen.
    if (g_current)
        grf3d_addPolygon(g_current, polygon, 2, colour, false);
}

void addMeshTriangle(QPainter*, const Plot*, const GRF3DCoord* corners, const QColor& colour)
{
    if (g_current)
        grf3d_addPolygon(g_current, corners, 3, colour, false);
}

// Values that have no logarithm are replaced by logZero, which is used as it is and so must
// already be a logarithm: 100 gives 2, while 0 and -5 give logZero.
double logOr(double v, double logZero) { return v > 0.0 ? std::log10(v) : logZero; }

QColor backgroundColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->backgroundColor().value() : QColor(Qt::white);
}

// The numbers of one box axis and where they stand: n numbers over the world
// range, their positions over the box's range with the step range / n - 1.
void boxAxis(double wlo, double whi, bool logarithmic, double logZero, double blo, double bhi,
             std::vector<double>& numbers, std::vector<double>& positions)
{
    // The lists are emptied before anything can return, so a caller that reuses them does not see
    // the ticks of another axis.
    numbers.clear();
    positions.clear();
    AxisTicker ticker;
    Axis world;
    world.min = logarithmic ? logOr(wlo, logZero) : wlo;
    world.max = logarithmic ? logOr(whi, logZero) : whi;
    world.log = logarithmic ? 1 : 0;
    const int n = world.linearTicks(ticker, numbers);
    // No number: no step to divide the box by.
    if (n <= 0)
        return;
    AxisTicker boxTicker;
    Axis box;
    box.min = blo;
    box.max = bhi;
    box.log = 0;
    box.step = (bhi - blo) / n - 1.0;
    box.linearTicks(boxTicker, positions);
}

void wall(grf3d_list* list, const GRF3DCoord (&c)[4], const QColor& background, const QColor& foreground)
{
    // The filled face goes in before its outline, because the list is painted in the order of
    // insertion and the fill would otherwise cover the lines.
    grf3d_addPolygon(list, c, 4, background, true);
    grf3d_addPolygon(list, c, 4, foreground, false);
}

QString number(double v) { return QString::number(v, 'g', kNumberDigits); }

} // namespace

int surface3d_quadrant(const GRF3DCoord& view)
{
    // Only the signs of x and z count; the height of the viewer plays no part. A view of x = -1
    // and z = 2 gives quadrant 2, and a zero counts as positive.
    const double h = view.x;
    const double d = view.z;
    if (h >= 0 && d >= 0)
        return 0;
    if (h < 0 && d < 0)
        return 1;
    if (h < 0)
        return 2;
    return 3;
}

// Finds where the way from p0, inside the box, to p1, outside it, meets the border, and
// interpolates height and value there. With p0 = (10, 10), p1 = (30, 20) and a box that ends at x
// = 20, the slope is 0.5 and the crossing is (20, 15), halfway along. If p1 were inside, the
// result would still be a point on a border, so callers must test first.
GRF3DCoord surface3d_crossing(const GRF3DCoord& p0, const GRF3DCoord& p1, const ClipBox& box, double a, double b,
                              double* value)
{
    double x = 0.0;
    double y = 0.0;
    // The horizontal and vertical cases come first because the slope below would be zero or a
    // division by zero. As p1 is known to be outside, one comparison is enough to tell which
    // border it passed.
    if (p1.y == p0.y) {
        x = p1.x >= box.x0 ? box.x1 : box.x0;
        y = p1.y;
    } else if (p1.x == p0.x) {
        x = p1.x;
        y = p1.y < box.y0 ? box.y0 : box.y1;
    } else {
        const double k = (p1.y - p0.y) / (p1.x - p0.x);
        // Here p1 left the box only upwards or downwards, so y is that of the border and x follows
        // from the slope. The next branch does the same with the axes exchanged.
        if (box.x0 <= p1.x && p1.x <= box.x1) {
            y = p1.y >= box.y0 ? box.y1 : box.y0;
            x = p0.x + (y - p0.y) / k;
        } else if (box.y0 <= p1.y && p1.y <= box.y1) {
            x = p1.x < box.x0 ? box.x0 : box.x1;
            y = p0.y + (x - p0.x) * k;
        } else {
            // When p1 is outside in both directions the box corner on its side is taken, which
            // need not lie on the line from p0 to p1.
            x = p1.x < box.x0 ? box.x0 : box.x1;
            y = p1.y < box.y0 ? box.y0 : box.y1;
        }
    }
    GRF3DCoord p{double(grf_deviceCoord(x)), double(grf_deviceCoord(y)), 0.0};
    const double whole = std::hypot(p1.x - p0.x, p1.y - p0.y);
    // The fraction is measured to the point after its conversion to device coordinates, so that
    // height and value belong to the place actually drawn. Two equal points give 0 instead of a
    // division by zero.
    const double t = whole > 0.0 ? std::hypot(p.x - p0.x, p.y - p0.y) / whole : 0.0;
    p.z = p0.z + t * (p1.z - p0.z);
    if (value)
        *value = a + t * (b - a);
    return p;
}

// Returns how many triangles the part inside the box needs: none, one or two. They stand in out as
// groups of three corners, with their values at the same positions, so the arrays need room for
// six. Corners beyond the returned count mean nothing.
int surface3d_clipTriangle(const GRF3DCoord in[3], const double values[3], const ClipBox& box, GRF3DCoord out[6],
                           double outValues[6])
{
    bool outside[3];
    int n = 0;
    for (int c = 0; c < 3; ++c) {
        outside[c] = box.outside(in[c]);
        n += outside[c];
    }
    for (int c = 0; c < 3; ++c) {
        out[c] = in[c];
        outValues[c] = values[c];
    }
    if (n == 0)
        return 1;
    if (n == 3)
        return 0;
    // With one corner inside, the other two are pulled back to the border along their edges, and
    // the result is still a single triangle.
    if (n == 2) {
        int inside = 0;
        while (outside[inside])
            ++inside;
        for (int c = 0; c < 3; ++c)
            if (outside[c])
                out[c] = surface3d_crossing(in[inside], in[c], box, values[inside], values[c], &outValues[c]);
        return 1;
    }
    // With one corner outside, a four-sided piece remains. It is split into the input triangle
    // with corner a moved to p, and a second triangle p, q, c; the two share the edge from p to c.
    int a = 0;
    while (!outside[a])
        ++a;
    const int b = a == 0 ? 1 : 0;       // the earlier inside corner
    // The three indices add up to 3, so the remaining one is the difference: a = 1 and b = 0 leave
    // c = 2.
    const int c = 3 - a - b;
    double pv = 0.0;
    double qv = 0.0;
    const GRF3DCoord p = surface3d_crossing(in[b], in[a], box, values[b], values[a], &pv);
    const GRF3DCoord q = surface3d_crossing(in[c], in[a], box, values[c], values[a], &qv);
    out[a] = p;
    outValues[a] = pv;
    out[3] = p;
    out[4] = q;
    out[5] = in[c];
    outValues[3] = pv;
    outValues[4] = qv;
    outValues[5] = values[c];
    return 2;
}

void mesh_draw_box3d(grf3d_list* list, const Plot& plot, int quadrant, const GRF3DCoord& lower,
                     const GRF3DCoord& upper)
{
    const ThreeDSet& set = plot.display.mesh.threeD;
    const double x0 = lower.x, y0 = lower.y, z0 = lower.z;
    const double x1 = upper.x, y1 = upper.y, z1 = upper.z;
    const double dx = (x1 - x0) / kBoxFraction;
    const double dy = (y1 - y0) / kBoxFraction;
    const double dz = (z1 - z0) / kBoxFraction;
    // Tells for each quadrant which side of the box lies at the back and in which direction its
    // walls get their thickness. The signs point outwards: in quadrant 0 the back is at the low
    // ends and both are -1, so the rims lie outside the range of the surface.
    struct Walls {
        bool xBackIsLow, yBackIsLow;
        double sx, sy;
    };
    static const Walls kQuadrants[4] = {{true, true, -1, -1}, {false, false, 1, 1}, {false, true, 1, -1},
                                        {true, false, -1, 1}};
    const Walls& q = kQuadrants[std::max(0, std::min(3, quadrant))];
    const double xb = q.xBackIsLow ? x0 : x1;
    const double xf = q.xBackIsLow ? x1 : x0;
    const double yb = q.yBackIsLow ? y0 : y1;
    const double yf = q.yBackIsLow ? y1 : y0;
    const double sx = q.sx;
    const double sy = q.sy;
    const QColor background = backgroundColour();
    const QColor foreground = layers::foregroundColour();
    const double logZero = plot.logZeroValue();

    WorldPoint wmin;
    WorldPoint wmax;
    plot.worldLimits(&wmin, &wmax, nullptr, 2, 0, false);
    std::vector<double> xNumbers, xPositions, yNumbers, yPositions, zTicks;
    // The numbers come from the world limits, but they are placed over the range the surface
    // occupies in the list's own coordinates, which is why boxAxis gets both ranges.
    boxAxis(wmin.x, wmax.x, set.logFlags & 1, logZero, x0, x1, xNumbers, xPositions);
    double ylo = wmin.y;
    // On a logarithmic axis the start is moved off the lower limit, which may be zero: limits of 0
    // and 26 give a start of 1, which has a logarithm.
    if (set.logFlags & 2)
        ylo = (kLogYWeight * wmin.y + wmax.y) / (kLogYWeight + 1.0);
    boxAxis(ylo, wmax.y, set.logFlags & 2, logZero, y0, y1, yNumbers, yPositions);
    // A flat surface has no height range to tick.
    if (z0 < z1) {
        AxisTicker ticker;
        Axis z;
        z.min = z0;
        z.max = z1;
        // With this bit set, z0 and z1 are logarithms already, because mesh_draw_surface3d
        // converts the heights before it takes their limits. They must not be converted again
        // here.
        z.log = (set.logFlags & 4) ? 1 : 0;
        z.linearTicks(ticker, zTicks);
    }

    // The wall at the back in y. Faces are added before the grid lines on them, and the lines
    // before the text, because later objects cover earlier ones.
    if (set.boxFlags & 4) {
        wall(list, {{x0, yb, z0 - dz}, {x1, yb, z0 - dz}, {x1, yb, z1}, {x0, yb, z1}}, background, foreground);
        wall(list, {{x0, yb + sy * dy, z1}, {x1, yb + sy * dy, z1}, {x1, yb, z1}, {x0, yb, z1}}, background,
             foreground);
        wall(list, {{xf, yb, z1}, {xf, yb + sy * dy, z1}, {xf, yb + sy * dy, z0 - dz}, {xf, yb, z0 - dz}},
             background, foreground);
        for (double t : xPositions)
            grf3d_addLine(list, {t, yb, z0}, {t, yb, z1}, foreground);
        for (double t : zTicks) {
            grf3d_addLine(list, {xb, yb, t}, {xf, yb, t}, foreground);
            grf3d_addLine(list, {xf, yb, t}, {xf, yb + sy * dy, t}, foreground);
            // The height numbers stand at twice the thickness of the rim, clear of the tick that
            // ends at its edge. This is the only wall that adds them, so without this bit the z
            // axis has no numbers.
            grf3d_addText(list, {xf - 2 * sx * dx, yb + 2 * sy * dy, t}, number(t), foreground, kNumberAnchor);
        }
    }
    if (set.boxFlags & 2) {
        wall(list, {{xb, y0, z0 - dz}, {xb, y1, z0 - dz}, {xb, y1, z1}, {xb, y0, z1}}, background, foreground);
        wall(list, {{xb + sx * dx, y0, z1}, {xb + sx * dx, y1, z1}, {xb, y1, z1}, {xb, y0, z1}}, background,
             foreground);
        wall(list, {{xb + sx * dx, yf, z1}, {xb, yf, z1}, {xb, yf, z0 - dz}, {xb + sx * dx, yf, z0 - dz}},
             background, foreground);
        for (double t : yPositions)
            grf3d_addLine(list, {xb, t, z0}, {xb, t, z1}, foreground);
        for (double t : zTicks) {
            grf3d_addLine(list, {xb, yb, t}, {xb, yf, t}, foreground);
            grf3d_addLine(list, {xb, yf, t}, {xb + sx * dx, yf, t}, foreground);
        }
    }
    // The floor is a slab with a top face and two front edges of thickness dz. It carries the
    // numbers of the x and y axes.
    if (set.boxFlags & 1) {
        wall(list, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, background, foreground);
        wall(list, {{xf, y0, z0 - dz}, {xf, y0, z0}, {xf, y1, z0}, {xf, y1, z0 - dz}}, background, foreground);
        wall(list, {{x0, yf, z0 - dz}, {x0, yf, z0}, {x1, yf, z0}, {x1, yf, z0 - dz}}, background, foreground);
        for (size_t j = 0; j < xPositions.size(); ++j) {
            const double t = xPositions[j];
            grf3d_addLine(list, {t, yb, z0}, {t, yf, z0}, foreground);
            grf3d_addLine(list, {t, yf, z0 - dz}, {t, yf, z0}, foreground);
            // Positions and numbers come from two separate ticker runs and may differ in length,
            // so a grid line without a number is drawn bare.
            if (j < xNumbers.size())
                grf3d_addText(list, {t, yf - 2 * sy * dx, z0 - 2 * dz}, number(xNumbers[j]), foreground,
                              kNumberAnchor);
        }
        for (size_t j = 0; j < yPositions.size(); ++j) {
            const double t = yPositions[j];
            grf3d_addLine(list, {xb, t, z0}, {xf, t, z0}, foreground);
            grf3d_addLine(list, {xf, t, z0 - dz}, {xf, t, z0}, foreground);
            if (j < yNumbers.size())
                grf3d_addText(list, {xf - 2 * sx * dy, t, z0 - 2 * dz}, number(yNumbers[j]), foreground,
                              kNumberAnchor);
        }
    }
}

void mesh_draw_surface3d(MeshRenderer*, QPainter* painter, Plot& plot)
{
    grf3d_list list;
    // Declared after the list, so it is destroyed first and the global pointer never outlives the
    // list it points to.
    const CurrentList current(&list);
    ThreeDSet& three = plot.display.mesh.threeD;
    if (!(plot.flags[1] & MeshShowContours) || plot.levels.empty() ||
        ktf_impurityindex(plot.levels.front().slot, three.quantity) < 0)
        return;
    GRF3DTransform& transform = three.transform;
    // The surface is only viewed from above. The flipped sign is written back to the plot, so the
    // stored view changes too.
    if (transform.view.y < 0)
        transform.view.y = std::fabs(transform.view.y);
    const int quadrant = surface3d_quadrant(transform.view);
    layers::clipToPlotArea(painter, plot);

    // Two quantities work together: three.quantity gives the height, while the quantity of the
    // first contour set gives the bands and their colours.
    ContourSet& set = plot.display.mesh.contours[0];
    const int level0 = plot.levels.front().slot;
    if (set.quantity < -2 || ktf_impurityindex(level0, set.quantity) < 0) {
        grf_resetPen(painter);
        return;
    }
    // Fill 0 gives level lines alone, and fill 1 gives filled bands with the lines on request. For
    // other values both callbacks stay null.
    const BandFillCallback fill = set.fill == 1 ? addBandPiece : nullptr;
    const BandBoundaryCallback boundary =
        set.fill == 0 || (set.fill == 1 && set.outline) ? addLevelSegment : nullptr;
    unsigned char meshFlags = 0;
    if (three.boxFlags & 0x10)
        meshFlags |= BandMeshFloor;
    if (three.boxFlags & 0x8)
        meshFlags |= BandMeshSurface;
    const BandMeshCallback mesh = meshFlags ? addMeshTriangle : nullptr;

    // With no materials chosen the pointer is null and the test in the triangle loop is skipped,
    // so triangles of all materials are used.
    const int materialCount = std::max(0, std::min(set.materialCount, int(set.materials.size())));
    const int* materials = materialCount > 0 ? set.materials.data() : nullptr;
    // The automatic limits are written into the contour set itself, so they remain there after the
    // paint.
    if (set.autoMin) {
        set.minValue = plot.quantityMin(set.quantity, materials, materialCount, false);
        applyMinimumDopingClip(set.quantity, set.minValue);
    }
    if (set.autoMax) {
        set.maxValue = plot.quantityMax(set.quantity, materials, materialCount, false);
        applyMinimumDopingClip(set.quantity, set.maxValue);
    }
    // This must come before the levels are computed, since a range of no width would put all of
    // them on the same value.
    if (set.minValue == set.maxValue)
        widenEmptyRange(set.minValue, set.maxValue);
    std::vector<QColor> colours;
    const int colourCount = contourColours(set, 0, colours);

    const bool logX = three.logFlags & 1;
    const bool logY = three.logFlags & 2;
    const bool logZ = three.logFlags & 4;
    const double logZero = plot.logZeroValue();
    // Fewer steps than 3 leave no level (and divide by zero): the box alone.
    const bool bands = set.steps >= kMinContourSteps && colourCount > 0;
    std::vector<double> levels;
    if (bands) {
        const int n = set.steps - 1;
        levels.resize(size_t(n));
        for (int j = 0; j < n; ++j) {
            // The first level is the minimum and the last the maximum: 6 steps over 0 to 8 give
            // five levels, 0, 2, 4, 6 and 8. The levels go through the same logarithm as the
            // corner values below, otherwise the two could not be compared.
            const double v = set.minValue + j * (set.maxValue - set.minValue) / (set.steps - 2);
            levels[size_t(j)] = logZ ? logOr(v, logZero) : v;
        }
    }

    const PlotLevel& first = plot.levels.front();
    const int pointCount =
        std::max(0, std::min(first.devicePointCount, int(first.devicePoints.size())));
    const QPoint* points = first.devicePoints.constData();
    WorldPoint wmin;
    WorldPoint wmax;
    plot.worldLimits(&wmin, &wmax, nullptr, 2, 0, false);
    QPoint dmin;
    QPoint dmax;
    grf_worldToDevicePoint(QPointF(wmin.x, wmin.y), &dmin, plot, 2);
    grf_worldToDevicePoint(QPointF(wmax.x, wmax.y), &dmax, plot, 2);
    ClipBox box;
    // Device coordinates may run against the world axes, so the smaller and larger values are
    // sorted out here; the clipping relies on x0 <= x1 and y0 <= y1.
    box.x0 = std::min(dmin.x(), dmax.x());
    box.x1 = std::max(dmin.x(), dmax.x());
    box.y0 = std::min(dmin.y(), dmax.y());
    box.y1 = std::max(dmin.y(), dmax.y());

    GRF3DCoord lower{DBL_MAX, DBL_MAX, DBL_MAX};
    GRF3DCoord upper{0.0, 0.0, 0.0};
    // Grows as needed: clipping can turn one triangle into two.
    std::vector<GRF3DCoord> corners;
    std::vector<double> values;
    double band[3];
    double height[3];
    GRF3DCoord in[3];
    GRF3DCoord out[6];
    double outValues[6];
    QPoint p[3];
    for (const PlotLevel& level : plot.levels) {
        const KTFStructure* s = ktf_slot(level.slot);
        if (!s)
            continue;
        const int count = std::max(0, std::min(s->triangleCount, int(s->triangles.size())));
        // The list is painted as it was filled, so the order of the triangles decides which of
        // them cover others. In quadrants 1 and 3 the mesh is walked from its end.
        const bool backward = quadrant == 1 || quadrant == 3;
        for (int k = 0; k < count; ++k) {
            const KTFTriangle& t = s->triangles[size_t(backward ? count - 1 - k : k)];
            if (materialCount > 0 && !contourMaterialMatch(s, set, t))
                continue;
            const int ids[3] = {t.point0, t.point1, t.point2};
            // Level 0's device points serve every level: a triangle of
            // another mesh whose nodes it does not have is left out.
            bool valid = true;
            for (int c = 0; c < 3 && valid; ++c) {
                // The index is checked before it is used, and the loop stops at the first bad
                // node, so p is complete only when valid is still true.
                valid = ids[c] >= 0 && ids[c] < pointCount;
                if (valid)
                    p[c] = points[ids[c]];
            }
            if (!valid || !mesh_pointsVisible(p, 3, plot.width, plot.height))
                continue;
            for (int c = 0; c < 3; ++c)
                in[c] = GRF3DCoord{double(p[c].x()), double(p[c].y()), 0.0};
            if (box.outside(in[0]) && box.outside(in[1]) && box.outside(in[2]))
                continue;
            // The node values are fetched only after the cheap tests on the device points have
            // passed. The heights must be in place before the clipping, which interpolates them at
            // the border.
            ktf_triangleimpurity(level.slot, set.quantity, t, band);
            ktf_triangleimpurity(level.slot, three.quantity, t, height);
            for (int c = 0; c < 3; ++c)
                in[c].z = height[c];
            const int made = surface3d_clipTriangle(in, band, box, out, outValues);
            for (int m = 0; m < made * 3; ++m) {
                GRF3DCoord g = out[m];
                double v = outValues[m];
                // The x and y limits are collected before the logarithm and converted once after
                // the loop, which gives the same result as the logarithm keeps the order. The z
                // limits are taken from converted heights.
                lower.x = std::min(lower.x, g.x);
                lower.y = std::min(lower.y, g.y);
                upper.x = std::max(upper.x, g.x);
                upper.y = std::max(upper.y, g.y);
                if (logX)
                    g.x = logOr(g.x, logZero);
                if (logY)
                    g.y = logOr(g.y, logZero);
                if (logZ) {
                    g.z = logOr(g.z, logZero);
                    v = logOr(v, logZero);
                }
                lower.z = std::min(lower.z, g.z);
                upper.z = std::max(upper.z, g.z);
                // Corners and values grow together, so triangle i starts at 3 * i in both.
                corners.push_back(g);
                values.push_back(v);
            }
        }
    }
    if (logY) {
        lower.y = logOr(lower.y, logZero);
        upper.y = logOr(upper.y, logZero);
    }
    if (logX) {
        lower.x = logOr(lower.x, logZero);
        upper.x = logOr(upper.x, logZero);
    }
    // The box is added first, so that the surface is painted over its walls.
    if (!corners.empty())
        mesh_draw_box3d(&list, plot, quadrant, lower, upper);
    if (bands && !corners.empty()) {
        const size_t triangles = corners.size() / 3;
        std::vector<const GRF3DCoord*> cornerPointers(triangles);
        std::vector<const double*> valuePointers(triangles);
        for (size_t i = 0; i < triangles; ++i) {
            // These pointers lead into the vectors, so they may be taken only now that the vectors
            // have stopped growing; adding another corner could move the data and leave them
            // dangling.
            cornerPointers[i] = &corners[3 * i];
            valuePointers[i] = &values[3 * i];
        }
        // The callbacks do not paint but append to the current list, so the pieces land behind the
        // box in the order in which they arrive.
        grf_fillBands(painter, &plot, cornerPointers.data(), valuePointers.data(), int(triangles), levels.data(),
                      int(levels.size()), colours.data(), colourCount, fill, boundary, mesh, meshFlags);
    }
    const Plot::Area a = plot.plotArea();
    // The painting of box and surface happens here, in one go. If no triangle was left the list is
    // empty, as the box is added only together with triangles.
    grf3d_draw(&list, painter, plot, QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), transform, false);
    grf_resetPen(painter);
}

} // namespace Zp2d
