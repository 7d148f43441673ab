// Response-surface maps (mode 1) and 3D surfaces (mode 2).

#include <zp2d/graphics/render/rsmsurface.h>

#include <zp2d/graphics/render/bands.h>
#include <zp2d/graphics/render/rsmcurves.h>
#include <zp2d/graphics/render/surface3dlist.h>

#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/graphics/rsmmodel.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QPainter>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Zp2d {

namespace {

// The 3D axes' end values sit this fraction along each axis from its start.
constexpr double kAxisStartLabel = 1.0 / 8.0;

// The drawer's mode and the 3D object list the callbacks act on; valid only
// during one rsm_draw_surface3d (painting is not reentrant).
int g_mode = 0;
// Set only for mode 2, and left null in mode 1. It points into the list owned by the running
// rsm_draw_surface3d, which clears it before that list is destroyed.
Surface3DList* g_list = nullptr;
RsmSurfaceReport g_report;

// The names of the two inputs that span the plane, with the logarithm choice of each axis. The
// flags affect only where points are drawn; the models are evaluated at the plain input values.
struct Inputs {
    QString x;
    QString y;
    bool xLog = false;
    bool yLog = false;
};

// Mode 2 reads the 3D settings and every other mode the 2D ones. A log setting counts only when it
// is exactly 1, so any other value gives a linear axis.
Inputs modeInputs(const Plot& plot, int mode)
{
    const RsmDisplay& r = plot.display.rsm;
    if (mode == 2)
        return {r.threeD.xName, r.threeD.yName, r.threeD.xLog == 1, r.threeD.yLog == 1};
    return {r.twoD.xName, r.twoD.yName, r.twoD.xLog == 1, r.twoD.yLog == 1};
}

double axis(const Plot& plot, double v, bool logarithmic)
{
    return logarithmic ? plot.floorLog10(v) : v;
}

// Drops z, so this projection suits the flat map of mode 1. Mode 2 points keep their height and go
// to the object list instead.
QPoint device(const Plot& plot, const GRF3DCoord& c)
{
    QPoint d;
    const QPointF w(c.x, c.y);
    grf_worldToDeviceShort(&w, 1, &d, plot);
    return d;
}

// Fill callback for grf_fillBands. In mode 1 the polygon is projected and painted at once; in mode
// 2 it is only added to the list, which is drawn after all levels are collected. With g_mode at 0
// it does nothing.
void rsm_fill_polygon(QPainter* painter, const Plot* plot, const GRF3DCoord* corners, int n, const QColor& colour)
{
    if (g_mode == 1) {
        std::vector<QPointF> world(size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            world[size_t(i)] = QPointF(corners[i].x, corners[i].y);
        std::vector<QPoint> points(world.size());
        grf_worldToDeviceShort(world.data(), n, points.data(), *plot);
        painter->setPen(colour);
        painter->drawPolygon(points.data(), n, Qt::OddEvenFill);
    } else if (g_mode == 2 && g_list) {
        g_list->addPolygon(corners, n, colour, true);
    }
}

void rsm_draw_band_line(QPainter* painter, const Plot* plot, const GRF3DCoord* corners, const QColor& colour,
                        double)
{
    if (g_mode == 1)
        painter->drawLine(device(*plot, corners[0]), device(*plot, corners[1]));
    else if (g_mode == 2 && g_list)
        g_list->addPolygon(corners, 2, colour, false);
}

// Mesh callback with the same split by mode. The first corner is repeated in mode 1 because
// drawPolyline does not close its path, so three corners need four points.
void rsm_draw_triangle_outline(QPainter* painter, const Plot* plot, const GRF3DCoord* corners, const QColor& colour)
{
    if (g_mode == 1) {
        const QPoint p[4] = {device(*plot, corners[0]), device(*plot, corners[1]), device(*plot, corners[2]),
                             device(*plot, corners[0])};
        painter->drawPolyline(p, 4);
    } else if (g_mode == 2 && g_list) {
        g_list->addPolygon(corners, 3, colour, false);
    }
}

// The squared distance in the x-y plane from the far corner to the nearest of the triangle's
// corners. With the far corner at (0, 0) and corners (0.5, 0.5), (1, 0.5), (1, 1), the squares are
// 0.5, 1.25 and 2, so the key is 0.5. A squared distance cannot be negative, which lets -1 mark a
// key not yet computed. The cached key goes stale if normalised or farCorner changes afterwards.
double depthKey(const RsmTriangle& t)
{
    if (t.key < 0.0) {
        double best = -1.0;
        for (const GRF3DCoord& c : t.normalised) {
            const double dx = c.x - t.farCorner.x;
            const double dy = c.y - t.farCorner.y;
            const double d = dx * dx + dy * dy;
            if (best < 0.0 || d < best)
                best = d;
        }
        t.key = best;
    }
    return t.key;
}

struct Range {
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    // The first value sets both ends. Starting from the initial zeros instead would stretch a
    // range of 5 to 9 down to 0.
    void join(double v)
    {
        if (!any) {
            low = high = v;
            any = true;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
};

// The current values of every model input; false (after the technology's
// message) when it lacks one.
bool currentValues(const KTFRsm& model, std::vector<double>& values)
{
    const KTFTechnology* technology = ktf_technology();
    const int n = std::clamp(model.inputCount, 0, kMaxRsmInputs);
    values.assign(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        // Without a technology ok stays false, so a model with at least one input fails here. On
        // failure the remaining entries of values are still 0 and must not be used.
        values[size_t(i)] = technology ? technology->getInputRValue(model.inputs[i].name, &ok) : 0.0;
        if (!ok)
            return false;
    }
    return true;
}

// The response at (x, y): the model in full at the current values with the
// two inputs replaced, plus the calibration offset the curves add too, so
// that the map and the curves of one model agree.
double responseAt(const Plot& plot, const KTFRsm& model, std::vector<double>& values, int ix, double x, int iy,
                  double y)
{
    // Overwrites the two entries in the caller's vector and leaves them changed. This is harmless
    // across calls for one model because both are set again each time, while the other inputs keep
    // the values from currentValues. Both indices must be valid for that vector.
    values[size_t(ix)] = x;
    values[size_t(iy)] = y;
    const double v = ktfrsm_evaluate(model, values.data()) + model.measuredShift;
    return plot.display.rsm.zLog ? plot.floorLog10(v) : v;
}

} // namespace

// Orders the larger key first, the reverse of a usual comparison. Keys of 2 and 0.5 give -1, so
// the triangle with 2 comes earlier in the sorted grid.
int rsm_compare_depth(const RsmTriangle& a, const RsmTriangle& b)
{
    const double ka = depthKey(a);
    const double kb = depthKey(b);
    if (ka > kb)
        return -1;
    if (kb > ka)
        return 1;
    return 0;
}

// The reference is to the one shared report, which the next rsm_draw_surface3d resets and refills.
// Copy it to compare two draws.
const RsmSurfaceReport& rsm_lastSurface()
{
    return g_report;
}

// The corners are in axis units, so the numbers shown on a logarithmic axis are the logarithms.
// Outside the mode 2 part of rsm_draw_surface3d there is no list and the call does nothing.
void rsm_draw_axes3d(const GRF3DCoord& minimum, const GRF3DCoord& maximum, const QString& xName,
                     const QString& yName, bool withLabels)
{
    if (!g_list)
        return;
    const QColor c = plotForegroundColour();
    const double a = minimum.x, b = minimum.y, cz = minimum.z;
    const double A = maximum.x, B = maximum.y, C = maximum.z;
    g_list->addLine({a, b, cz}, {A, b, cz}, c);
    g_list->addLine({a, b, cz}, {a, B, cz}, c);
    g_list->addLine({a, b, cz}, {a, b, C}, c);
    if (!withLabels)
        return;
    auto number = [](double v) { return QString::asprintf("%g", v); };
    g_list->addText({(a + A) / 2, b, cz}, xName, c, 6);
    g_list->addText({A, b, cz}, number(A), c, 3);
    // The three start values would all fall on the shared minimum corner, so each is moved an
    // eighth along its own axis. On an axis from 0 to 80 the label "0" sits at 10.
    g_list->addText({a + (A - a) * kAxisStartLabel, b, cz}, number(a), c, 3);
    g_list->addText({a, (b + B) / 2, cz}, yName, c, 6);
    g_list->addText({a, B, cz}, number(B), c, 3);
    g_list->addText({a, b + (B - b) * kAxisStartLabel, cz}, number(b), c, 3);
    g_list->addText({a, b, (cz + C) / 2}, QStringLiteral("Response"), c, 6);
    g_list->addText({a, b, C}, number(C), c, 3);
    g_list->addText({a, b, cz + (C - cz) * kAxisStartLabel}, number(cz), c, 3);
}

// Works in stages: check every level and join the input ranges, build one triangle grid, find the
// response range, then band each level over that same grid. In mode 2 the callbacks only collect
// objects, and the list is drawn at the end. The early returns all come before g_mode and g_list
// are set, so they leave no state behind, and the report then shows no levels drawn.
void rsm_draw_surface3d(RsmDrawer& drawer, QPainter* painter, Plot& plot)
{
    g_report = RsmSurfaceReport();
    const int mode = drawer.mode;
    if (mode != 1 && mode != 2)
        return;
    const Inputs in = modeInputs(plot, mode);
    const int n = rsmSampleCount(plot.display.rsm.increment);
    const KTFTechnology* technology = ktf_technology();
    // An increment without a sample count has no grid.
    if (n < 2 || !technology)
        return;
    painter->setClipRect(plotAreaRect(plot));

    const int levelCount = std::min(plot.levelCount, int(plot.levels.size()));
    double xl = 0.0, xh = 0.0, yl = 0.0, yh = 0.0;
    for (int level = 0; level < levelCount; ++level) {
        const KTFRsm* model = rsmLevelModel(plot, level);
        if (!model)
            return;
        const int ix = model->inputIndex(in.x);
        const int iy = model->inputIndex(in.y);
        if (ix < 0 || iy < 0 || ix == iy)
            return;
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        if (!technology->getInputRange(in.x, &a, &b) || !technology->getInputRange(in.y, &c, &d))
            return;
        // The grid covers the union of the levels' ranges. Level 0 sets the ends directly, since
        // the initial zeros are not real limits.
        xl = level == 0 ? a : std::min(xl, a);
        xh = level == 0 ? b : std::max(xh, b);
        yl = level == 0 ? c : std::min(yl, c);
        yh = level == 0 ? d : std::max(yh, d);
    }
    // An empty input range has no cells to sample and no normalised corners.
    if (levelCount == 0 || !(xh > xl) || !(yh > yl))
        return;

    GRF3DCoord farCorner;
    int state = -1;
    GRF3DTransform& transform = plot.display.rsm.transform;
    if (mode == 2) {
        // The sign change is stored in the plot's own transform and outlasts this call. With y
        // settled, the signs of x and z alone choose among the four corners below.
        if (transform.view.y < 0.0)
            transform.view.y = -transform.view.y;
        const bool xPositive = transform.view.x >= 0.0;
        const bool zPositive = transform.view.z >= 0.0;
        if (xPositive && zPositive) {
            state = 0;
            farCorner = {xl, yl, 0.0};
        } else if (!xPositive && zPositive) {
            state = 2;
            farCorner = {xh, yl, 0.0};
        } else if (!xPositive && !zPositive) {
            state = 1;
            farCorner = {xh, yh, 0.0};
        } else {
            state = 3;
            farCorner = {xl, yh, 0.0};
        }
    }
    // Stays -1 in mode 1, where no far corner is chosen.
    g_report.state = state;

    // The sampling grid, rows (y) outer and columns (x) inner.
    const double gx = (xh - xl) / (n - 1);
    // n samples along a side make n - 1 cells, and each cell is split in two along the diagonal
    // from (x0, y0) to (x1, y1). With n = 5 that is 16 cells and 32 triangles.
    const double gy = (yh - yl) / (n - 1);
    std::vector<RsmTriangle> triangles;
    triangles.reserve(size_t(2 * (n - 1) * (n - 1)));
    for (int r = 0; r + 1 < n; ++r) {
        for (int c = 0; c + 1 < n; ++c) {
            const double x0 = xl + c * gx;
            const double x1 = x0 + gx;
            const double y0 = yl + r * gy;
            const double y1 = y0 + gy;
            const double cells[2][3][2] = {{{x0, y0}, {x1, y0}, {x1, y1}}, {{x0, y0}, {x0, y1}, {x1, y1}}};
            for (const auto& cell : cells) {
                RsmTriangle t;
                for (int k = 0; k < 3; ++k) {
                    t.inputX[k] = cell[k][0];
                    t.inputY[k] = cell[k][1];
                    t.corners[k] = {cell[k][0], cell[k][1], 0.0};
                }
                triangles.push_back(t);
            }
        }
    }
    if (mode == 2) {
        // Scales both inputs to 0..1 so that neither dominates the distance because of its units.
        // The far corner becomes a corner of the unit square, for example (1, 0) in state 2. Plain
        // input values are used, so logarithmic axes do not alter the order.
        const GRF3DCoord nf{(farCorner.x - xl) / (xh - xl), (farCorner.y - yl) / (yh - yl), 0.0};
        for (RsmTriangle& t : triangles) {
            for (int k = 0; k < 3; ++k)
                t.normalised[k] = {(t.inputX[k] - xl) / (xh - xl), (t.inputY[k] - yl) / (yh - yl), 0.0};
            t.farCorner = nf;
        }
        std::sort(triangles.begin(), triangles.end(),
                  [](const RsmTriangle& a, const RsmTriangle& b) { return rsm_compare_depth(a, b) < 0; });
        g_report.sorted = true;
    }
    g_report.triangles = int(triangles.size());

    // First pass: the range of every level's responses.
    Range global;
    // All levels are scanned before any is drawn, so that one z range, and with it one set of band
    // limits for a given colour count, can serve them all.
    std::vector<double> values;
    for (int level = 0; level < levelCount; ++level) {
        const KTFRsm* model = rsmLevelModel(plot, level);
        // A level lacking an input value ends the whole draw here, before anything is painted. The
        // second pass relies on this check and ignores the result of the same call.
        if (!currentValues(*model, values))
            return;
        const int ix = model->inputIndex(in.x);
        const int iy = model->inputIndex(in.y);
        for (const RsmTriangle& t : triangles)
            for (int k = 0; k < 3; ++k)
                global.join(responseAt(plot, *model, values, ix, t.inputX[k], iy, t.inputY[k]));
    }

    std::unique_ptr<Surface3DList> list = mode == 2 ? makeSurface3DList() : nullptr;
    g_mode = mode;
    g_list = list.get();
    const int special = plot.flags[1];
    const bool bands = special & RsmBands;
    const ContourSet& contours = plot.display.rsm.contours;
    // These point into the triangles themselves, so the vector must not be sorted or resized from
    // here on. Each level rewrites corners and values in place, and the same pointers then show
    // the new data.
    std::vector<const GRF3DCoord*> cornerPointers(triangles.size());
    std::vector<const double*> valuePointers(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        cornerPointers[i] = triangles[i].corners;
        valuePointers[i] = triangles[i].values;
    }
    GRF3DCoord axisMin;
    GRF3DCoord axisMax;
    bool axesPending = false;
    for (int level = 0; level < levelCount; ++level) {
        const KTFRsm* model = rsmLevelModel(plot, level);
        currentValues(*model, values);
        const int ix = model->inputIndex(in.x);
        const int iy = model->inputIndex(in.y);
        for (RsmTriangle& t : triangles) {
            for (int k = 0; k < 3; ++k) {
                const double z = responseAt(plot, *model, values, ix, t.inputX[k], iy, t.inputY[k]);
                t.corners[k] = {axis(plot, t.inputX[k], in.xLog), axis(plot, t.inputY[k], in.yLog), z};
                t.values[k] = z;
            }
        }
        std::vector<QColor> colours;
        const int c = paletteColorsFor(colours, contours.colours, level, -1);
        // Fewer than two colours give no band between levels.
        if (c < 2 || int(colours.size()) < c)
            continue;
        double zMin = global.low;
        double zMax = global.high;
        // Range setting 0 takes the limits from the first level's model instead of the sampled
        // responses. They get the same shift and logarithm as responseAt applies, otherwise the
        // bands would not line up with the values.
        if (plot.display.rsm.range == 0) {
            const KTFRsm* first = rsmLevelModel(plot, 0);
            zMin = first->outputLow + first->measuredShift;
            zMax = first->outputHigh + first->measuredShift;
            if (plot.display.rsm.zLog) {
                zMin = plot.floorLog10(zMin);
                zMax = plot.floorLog10(zMax);
            }
        }
        plot.display.rsm.zMin = zMin;
        plot.display.rsm.zMax = zMax;
        // c colours are parted by c - 1 levels, the first at zMin. With c = 5 and a range of 0 to
        // 100 they are 0, 25, 50 and 75, so the last colour starts at 75.
        std::vector<double> levels(size_t(c - 1));
        for (int k = 0; k + 1 < c; ++k)
            levels[size_t(k)] = zMin + k * (zMax - zMin) / (c - 1);

        BandFillCallback fill = nullptr;
        BandBoundaryCallback boundary = rsm_draw_band_line;
        unsigned char meshFlags = BandMeshSurface;
        // With bands on, fill setting 1 paints the areas, and boundary lines appear for setting 0
        // or when the outline is asked for. With bands off, only boundary lines are passed, plus
        // the mesh if its flag is set.
        if (bands) {
            fill = contours.fill == 1 ? rsm_fill_polygon : nullptr;
            boundary = contours.fill == 0 || contours.outline ? rsm_draw_band_line : nullptr;
            meshFlags = 0;
            // The floor mesh is asked for with level 0 only, since all levels share the same grid
            // and would repeat it.
            if (mode == 2 && (special & RsmMesh))
                meshFlags = level == 0 ? (BandMeshFloor | BandMeshSurface) : BandMeshSurface;
        }
        BandMeshCallback mesh = special & RsmMesh ? rsm_draw_triangle_outline : nullptr;

        // The axes are added once, with level 0, and start at the minimum corner. In state 1 the
        // far corner is the maximum one, opposite to it, so the axes are held back and added after
        // every surface.
        if (mode == 2 && level == 0) {
            axisMin = {axis(plot, xl, in.xLog), axis(plot, yl, in.yLog), zMin};
            axisMax = {axis(plot, xh, in.xLog), axis(plot, yh, in.yLog), zMax};
            if (state != 1)
                rsm_draw_axes3d(axisMin, axisMax, in.x, in.y, bands);
            else
                axesPending = true;
        }
        grf_fillBands(painter, &plot, cornerPointers.data(), valuePointers.data(), int(triangles.size()),
                      levels.data(), int(levels.size()), colours.data(), c, fill, boundary, mesh, meshFlags);
        g_report.levelsDrawn++;
        g_report.bandLevels = levels;
        g_report.colours = colours;
    }
    if (mode == 2) {
        if (axesPending)
            rsm_draw_axes3d(axisMin, axisMax, in.x, in.y, bands);
        painter->setClipRect(plotAreaRect(plot));
        // The plot's own no-sort choice is honoured only for a single level. With two or more
        // levels it is forced off, as the surfaces are added one after another and not in a common
        // order.
        transform.noSort = levelCount < 2 ? plot.display.rsm.noSortSingle : false;
        if (list)
            list->draw(painter, plot, transform, false);
    }
    // The list is destroyed when this function returns, so the pointer must be cleared first;
    // rsm_draw_axes3d then does nothing until the next mode 2 draw.
    g_list = nullptr;
    g_mode = 0;
}

void rsm_draw_grid3d(RsmDrawer& drawer, QPainter* painter, const Plot& plot)
{
    if (drawer.mode != 1 || !(plot.flags[1] & RsmMesh))
        return;
    const Inputs in = modeInputs(plot, 1);
    const int n = rsmSampleCount(plot.display.rsm.increment);
    const KTFTechnology* technology = ktf_technology();
    if (n < 2 || !technology)
        return;
    double xl = 0.0, xh = 0.0, yl = 0.0, yh = 0.0;
    if (!technology->getInputRange(in.x, &xl, &xh) || !technology->getInputRange(in.y, &yl, &yh))
        return;
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide whatever the painter's scale.
    painter->setPen(QPen(plotMeshColour(), 0));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setClipRect(plotAreaRect(plot));
    // Takes plain input values and applies the axis logarithms itself, so the grid is evenly
    // spaced in the inputs, as the map's triangles are, and not in axis units.
    auto at = [&](double x, double y) {
        QPoint d;
        const QPointF w(axis(plot, x, in.xLog), axis(plot, y, in.yLog));
        grf_worldToDeviceShort(&w, 1, &d, plot);
        return d;
    };
    const double gx = (xh - xl) / (n - 1);
    const double gy = (yh - yl) / (n - 1);
    for (int r = 0; r + 1 < n; ++r) {
        for (int c = 0; c + 1 < n; ++c) {
            const double x0 = xl + c * gx;
            const double y0 = yl + r * gy;
            // Each cell draws its diagonal and its x0 + gx side as one polyline, then its y0 side
            // as a line. The other two sides are left to the neighbouring cells, so shared edges
            // are not drawn twice.
            const QPoint p[3] = {at(x0, y0), at(x0 + gx, y0 + gy), at(x0 + gx, y0)};
            painter->drawPolyline(p, 3);
            painter->drawLine(p[0], p[2]);
        }
    }
    // Closes the outline: the first column's xl side and the last row's yh side have no
    // neighbouring cell to draw them.
    const QPoint edge[3] = {at(xl, yl), at(xl, yh), at(xh, yh)};
    painter->drawPolyline(edge, 3);
}

} // namespace Zp2d
