// The vector layer of a mesh plot: arrows whose length and colour grow with
// the field's magnitude, at the first corner of every triangle or on a
// regular grid over the plot's world rectangle. The magnitude range can span
// every open mesh view, so arrows of two views compare.

#include <zp2d/graphics/render/meshlayers_p.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/regions.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/settings/general.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Zp2d {

namespace {

// Arrow lengths are given in this fraction of the plot area's diagonal.
constexpr double kLengthUnits = 500.0;

bool listed(const std::vector<int>& values, int count, int value)
{
    const int n = std::max(0, std::min(count, int(values.size())));
    return std::find(values.begin(), values.begin() + n, value) != values.begin() + n;
}

// The mesh plots of every 2D view of the plot's view manager.
void viewPlots(const Plot& plot, std::vector<const Plot*>& plots, bool* inView)
{
    *inView = plot.view != nullptr;
    Zp5d::CAbstractViewManager* manager = plot.view ? plot.view->viewManager() : nullptr;
    if (!manager)
        return;
    std::vector<Zp5d::CView*> views;
    manager->views(views, Zp5d::ViewType2D);
    for (Zp5d::CView* v : views) {
        const auto* view2d = dynamic_cast<const CView*>(v);
        if (const Plot* p = view2d ? view2d->plot() : nullptr)
            plots.push_back(p);
    }
}

struct ArrowStyle {
    double low = 0.0;
    double high = 1.0;
    double lmin = 0.0;
    double lmax = 0.0;
    bool reversedX = false;
    bool reversedY = false;
    bool sequence = false;
    QColor sequenceColour;
    const std::vector<QColor>* colours = nullptr;
    QPen pen;
};

void drawArrow(QPainter* painter, ArrowStyle& style, double vx, double vy, QPoint at)
{
    if (style.reversedY)
        vy = -vy;
    if (style.reversedX)
        vx = -vx;
    double m = std::hypot(vx, vy);
    if (!(m >= style.low)) // NaN components draw the shortest arrow
        m = style.low;
    m = std::min(m, style.high);
    const double angle = (vx == 0.0 && vy == 0.0) || std::isnan(vx) || std::isnan(vy) ? 0.0 : std::atan2(vy, vx);
    const double z = (m - style.low) / (style.high - style.low);
    const int length = grf_deviceCoord(style.lmin + z * (style.lmax - style.lmin));
    int number = -1;
    QColor colour = style.sequenceColour;
    if (!style.sequence) {
        const int c = int(style.colours->size());
        number = std::max(0, std::min(c - 1, int(std::trunc((c - 1) * z))));
        colour = (*style.colours)[size_t(number)];
    }
    if (style.pen.color() != colour) {
        style.pen.setColor(colour);
        painter->setPen(style.pen);
    }
    grf_drawArrow(painter, length, angle, at);
    if (layers::trace().arrow)
        layers::trace().arrow(at, length, angle, number, m);
}

} // namespace

void mesh_vectorRange(const Plot& plot, double lmin, double* low, double* high)
{
    const VectorSet& set = plot.display.mesh.vectors;
    double g = 0.0;
    double f = 0.0;
    bool inView = false;
    std::vector<const Plot*> plots;
    viewPlots(plot, plots, &inView);
    bool any = false;
    for (const Plot* p : plots) {
        // A plot without levels leaves the outputs as they were: never asked.
        if (p->type != PlotTypeMesh || p->levels.empty())
            continue;
        double lo = 0.0;
        double hi = 0.0;
        p->vectorMagnitudeRange(set.quantityX, set.quantityY, &lo, &hi);
        g = any ? std::min(g, lo) : lo;
        f = any ? std::max(f, hi) : hi;
        any = true;
    }
    if (!any && plot.type == PlotTypeMesh && !plot.levels.empty())
        plot.vectorMagnitudeRange(set.quantityX, set.quantityY, &g, &f);
    if (!set.autoMin)
        g = set.minMagnitude;
    if (!set.autoMax)
        f = set.maxMagnitude;
    if (lmin == 0.0)
        g = 0.0;
    if (g == f) {
        if (g != 0.0) {
            g -= std::fabs(g / 10.0);
            f += std::fabs(f / 10.0);
        } else {
            g = -1.0;
            f = 1.0;
        }
    }
    *low = g;
    *high = f;
}

void mesh_draw_vectors(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowVectors))
        return;
    layers::clipToPlotArea(painter, plot);
    const VectorSet& set = plot.display.mesh.vectors;
    ArrowStyle style;
    style.pen = painter->pen();
    style.pen.setColor(layers::foregroundColour());
    style.pen.setWidth(layers::monitorWidth(renderer, &PlotMonitor::vectorWidth));
    painter->setPen(style.pen);

    const Plot::Area a = plot.plotArea();
    const double diagonal = std::hypot(double(a.right - a.left + 1), double(a.bottom - a.top + 1));
    style.lmin = diagonal / kLengthUnits * set.minLength;
    style.lmax = diagonal / kLengthUnits * set.maxLength;

    std::vector<QColor> colours;
    const int count = layers::schemeColours(colours, set.colours, level, -1);
    style.sequence = set.colours == SchemeSingle;
    style.sequenceColour = layers::sequenceColour(level);
    style.colours = &colours;
    const layers::LevelData d = layers::levelData(plot, level);
    // No colour to draw in, or no such field in this level.
    if ((!style.sequence && count == 0) || !d.data || set.quantityY < 0 ||
        ktf_impurityindex(d.slot, set.quantityX) < 0 || ktf_impurityindex(d.slot, set.quantityY) < 0) {
        grf_resetPen(painter);
        return;
    }
    mesh_vectorRange(plot, style.lmin, &style.low, &style.high);
    style.reversedX = plot.isAxisReversed(0);
    style.reversedY = plot.isAxisReversed(1);

    const KTFStructure& s = *d.data;
    const int regionCount = int(s.regions.size());
    // Arrows centred this far outside the plot area cannot reach into it.
    const int reach = grf_deviceCoord(std::max(style.lmin, style.lmax)) + 2;
    auto nearArea = [&](QPoint p) {
        return p.x() >= a.left - reach && p.x() <= a.right + reach && p.y() >= a.top - reach &&
               p.y() <= a.bottom + reach;
    };
    auto passes = [&](const KTFTriangle& t) {
        if (set.materialCount > 0) {
            const int material = t.region >= 0 && t.region < regionCount ? ktf_regionmaterial(&s, t.region) : 0;
            if (!listed(set.materials, set.materialCount, material))
                return false;
        }
        return set.regionCount <= 0 || listed(set.regions, set.regionCount, t.region);
    };
    double vx[3];
    double vy[3];

    if (!set.linearInterpolation) {
        for (int i = 0; i < d.triangleCount; ++i) {
            const KTFTriangle& t = s.triangles[size_t(i)];
            if (!passes(t) || t.point0 < 0 || t.point0 >= d.pointCount)
                continue;
            const QPoint at = d.points[t.point0];
            if (!nearArea(at))
                continue;
            ktf_triangleimpurity(d.slot, set.quantityX, t, vx);
            ktf_triangleimpurity(d.slot, set.quantityY, t, vy);
            drawArrow(painter, style, vx[0], vy[0], at);
        }
        grf_resetPen(painter);
        return;
    }

    // A grid of no cells (a set file may hold 0) has no sample points.
    if (set.gridX <= 0 || set.gridY <= 0) {
        grf_resetPen(painter);
        return;
    }
    WorldPoint lo;
    WorldPoint hi;
    plot.worldLimits(&lo, &hi, nullptr, 2, 0, false);
    const double dx = (hi.x - lo.x) / set.gridX;
    const double dy = (hi.y - lo.y) / set.gridY;
    const size_t samples = size_t(set.gridX) * size_t(set.gridY);
    // The first triangle in stored order that holds each sample (as the
    // point search finds it), found in one pass over the triangles: each
    // visits only the grid cells of its bounding box.
    std::vector<int> owner(samples, -1);
    size_t unowned = samples;
    for (int i = 0; i < d.triangleCount && unowned > 0 && dx > 0.0 && dy > 0.0; ++i) {
        const KTFTriangle& t = s.triangles[size_t(i)];
        const int ids[3] = {t.point0, t.point1, t.point2};
        KTFPoint p[3];
        bool valid = true;
        for (int c = 0; c < 3 && valid; ++c) {
            valid = ids[c] >= 0 && ids[c] < int(s.points.size());
            if (valid)
                p[c] = s.points[size_t(ids[c])];
        }
        if (!valid)
            continue;
        const double x0 = std::min({p[0].x, p[1].x, p[2].x});
        const double x1 = std::max({p[0].x, p[1].x, p[2].x});
        const double y0 = std::min({p[0].y, p[1].y, p[2].y});
        const double y1 = std::max({p[0].y, p[1].y, p[2].y});
        // Sample k lies at lo + (k + 0.5) d. The cells are counted in
        // doubles and held to the grid before they become ints: axis limits
        // a file gives may put a triangle further off than an int counts.
        const double k0 = std::max(0.0, std::ceil((x0 - lo.x) / dx - 0.5) - 1.0);
        const double k1 = std::min(double(set.gridX - 1), std::floor((x1 - lo.x) / dx - 0.5) + 1.0);
        const double j0 = std::max(0.0, std::ceil((y0 - lo.y) / dy - 0.5) - 1.0);
        const double j1 = std::min(double(set.gridY - 1), std::floor((y1 - lo.y) / dy - 0.5) + 1.0);
        if (!(k0 <= k1 && j0 <= j1))
            continue;
        for (int j = int(j0); j <= int(j1); ++j) {
            for (int k = int(k0); k <= int(k1); ++k) {
                int& o = owner[size_t(j) * size_t(set.gridX) + size_t(k)];
                if (o >= 0)
                    continue;
                const KTFPoint sample{lo.x + (k + 0.5) * dx, lo.y + (j + 0.5) * dy};
                if (ktf_pointintriangle(sample, p[0], p[1], p[2])) {
                    o = i;
                    --unowned;
                }
            }
        }
    }
    const GrfMapping mapping(plot, 2, 0);
    for (int j = 0; j < set.gridY; ++j) {
        for (int k = 0; k < set.gridX; ++k) {
            const int i = owner[size_t(j) * size_t(set.gridX) + size_t(k)];
            if (i < 0)
                continue;
            const KTFTriangle& t = s.triangles[size_t(i)];
            if (!passes(t))
                continue;
            const double x = lo.x + (k + 0.5) * dx;
            const double y = lo.y + (j + 0.5) * dy;
            ktf_triangleimpurity(d.slot, set.quantityX, t, vx);
            ktf_triangleimpurity(d.slot, set.quantityY, t, vy);
            const KTFPoint& p0 = s.points[size_t(t.point0)];
            const KTFPoint& p1 = s.points[size_t(t.point1)];
            const KTFPoint& p2 = s.points[size_t(t.point2)];
            GRF3DCoord sx{x, y, 0.0};
            sx.find_z({p0.x, p0.y, vx[0]}, {p1.x, p1.y, vx[1]}, {p2.x, p2.y, vx[2]});
            GRF3DCoord sy{x, y, 0.0};
            sy.find_z({p0.x, p0.y, vy[0]}, {p1.x, p1.y, vy[1]}, {p2.x, p2.y, vy[2]});
            drawArrow(painter, style, sx.z, sy.z, mapping.point(x, y));
        }
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
