// Junction lines (where the net doping changes sign) and depletion edges
// (where a carrier density reaches a fraction of the net doping's
// magnitude), one segment per triangle. The segment is the level line of the
// shared band polygon, so junctions sit exactly where the contour bands of
// the net doping change sign.

#include <zp2d/graphics/render/meshlayers_p.h>

#include <zp2d/graphics/render/bands.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/regions.h>
#include <framework/settings/settings.h>

#include <QPainter>

#include <cmath>

namespace Zp2d {

namespace {

// Carrier densities read by the depletion edges: 106 where N < 0, 107 where N > 0.
constexpr int kNegativeSideDensity = 106;
constexpr int kPositiveSideDensity = 107;
// Materials of this class (insulators) carry no junction.
constexpr int kInsulatorClass = 1;
// The depletion band: W from 0 to this width.
constexpr double kDepletionBandWidth = 0.5;

// Finds once per slot which quantities make up the net doping, so that the triangle loops need
// only read values. A result of 3 means none were found; the drawing functions check for it before
// they call at.
struct NetDoping {
    int plus1 = 0, minus1 = 0, minus2 = 0, minus3 = 0, plus2 = 0, minus4 = 0, direct = 0;
    int result = 3;

    explicit NetDoping(int slot)
    {
        result = netDopingQuantities(slot, &plus1, &minus1, &minus2, &minus3, &plus2, &minus4, &direct);
    }

    // Gives the net doping at the three corners, either from one stored net quantity or as a
    // signed sum of the parts found.
    void at(int slot, const KTFTriangle& t, double n[3]) const
    {
        n[0] = n[1] = n[2] = 0.0;
        double v[3];
        if (direct) {
            ktf_triangleimpurity(slot, direct, t, n);
            return;
        }
        // ids and signs are matched by position, so they must be reordered together. A plus1 value
        // of 3e17 and a minus1 value of 1e17 sum to 2e17.
        const int ids[6] = {plus1, minus3, minus1, minus2, plus2, minus4};
        const int signs[6] = {1, -1, -1, -1, 1, -1};
        for (int k = 0; k < 6; ++k) {
            // Zero stands for a quantity the slot does not have, which adds nothing.
            if (!ids[k])
                continue;
            ktf_triangleimpurity(slot, ids[k], t, v);
            for (int c = 0; c < 3; ++c)
                n[c] += signs[k] * v[c];
        }
    }
};

// Whether the triangle's region is of an insulator, per region once.
std::vector<bool> insulatorRegions(const KTFStructure& s)
{
    std::vector<bool> out(s.regions.size(), false);
    for (size_t r = 0; r < s.regions.size(); ++r) {
        MaterialInfo m;
        m.id = ktf_regionmaterial(&s, int(r));
        m.materialClass = 0;
        m.resolve(ById);
        out[r] = m.materialClass == kInsulatorClass;
    }
    return out;
}

// A region index outside the table counts as not insulating, so its triangle is still examined.
bool insulator(const std::vector<bool>& table, int region)
{
    return region >= 0 && size_t(region) < table.size() && table[size_t(region)];
}

// Truncation after adding 0.5 rounds coordinates from zero up to the nearest pixel: 12.6 becomes
// 13.
QPoint endPoint(const GRF3DCoord& c) { return QPoint(int(c.x + 0.5), int(c.y + 0.5)); }

// The segment of the level inside the triangle; false when it does not cross.
bool levelSegment(const QPoint p[3], const double d[3], double width, QPoint* a, QPoint* b)
{
    // d holds the corner values relative to the wanted level. Corners that do not make a crossing
    // end the work before any polygon is built.
    const int code = bandCornerCode(d, width);
    if (!isCrossingCode(code))
        return false;
    const GRF3DCoord corners[3] = {{double(p[0].x()), double(p[0].y()), 0.0},
                                   {double(p[1].x()), double(p[1].y()), 0.0},
                                   {double(p[2].x()), double(p[2].y()), 0.0}};
    GRF3DCoord out[kBandPolygonSize];
    // The first two points of the polygon are taken as the segment, so this depends on the order
    // in which set_banded_area writes its points.
    if (set_banded_area(out, corners, code, d, width) < 2)
        return false;
    *a = endPoint(out[0]);
    *b = endPoint(out[1]);
    return true;
}

QColor junctionColour()
{
    // Without a settings instance the colour falls back to black.
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->junctionColor().value() : QColor(Qt::black);
}

QColor depletionColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->depletionColor().value() : QColor(Qt::black);
}

} // namespace

// Returns 0 when a source was found and 3 when not. The outputs are cleared first, and the groups
// are tried in order, the first match winning, so parts of different groups are not mixed.
int netDopingQuantities(int slot, int* plus1, int* minus1, int* minus2, int* minus3, int* plus2, int* minus4,
                        int* direct)
{
    *plus1 = *minus1 = *minus2 = *minus3 = *plus2 = *minus4 = *direct = 0;
    auto has = [slot](int id) { return ktf_impurityindex(slot, id) >= 0; };
    auto ifHas = [&](int id) { return has(id) ? id : 0; };
    // This group needs both quantities; with only one of them the search goes on to the next
    // group.
    if (has(71) && has(72)) {
        *plus2 = 72;
        *minus4 = 71;
        return 0;
    }
    // One member is enough here and the missing ones stay 0: a slot with just 5 and 2 gives plus1
    // = 5 and minus1 = 2.
    if (has(5) || has(2) || has(4) || has(3)) {
        *plus1 = ifHas(5);
        *minus1 = ifHas(2);
        *minus3 = ifHas(4);
        *minus2 = ifHas(3);
        return 0;
    }
    if (has(151) || has(153) || has(154) || has(152)) {
        *plus1 = ifHas(151);
        *minus1 = ifHas(153);
        *minus3 = ifHas(154);
        *minus2 = ifHas(152);
        return 0;
    }
    // The list order is the preference: 149 is used even if 115 and 150 exist too.
    for (int id : {149, 115, 150}) {
        if (has(id)) {
            *direct = id;
            return 0;
        }
    }
    return 3;
}

void mesh_draw_junctions(MeshRenderer* renderer, QPainter* painter, const Plot& plot)
{
    if (!(plot.flags[1] & MeshShowJunctions))
        return;
    // A bit mask: 1 draws the junction lines, 2 the depletion edges, 3 both. Levels are drawn in
    // turn, so a later level paints over an earlier one.
    const int show = plot.display.mesh.junctions.show;
    for (int i = 0; i < int(plot.levels.size()); ++i) {
        if (show & 1)
            mesh_draw_junctionLines(renderer, painter, plot, i);
        if (show & 2)
            mesh_draw_depletionEdges(renderer, painter, plot, i);
    }
}

void mesh_draw_junctionLines(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level)
{
    const layers::LevelData d = layers::levelData(plot, level);
    if (!d.data)
        return;
    const NetDoping doping(d.slot);
    // Leaves before the clip and pen are changed, so a level without doping has no effect on the
    // painter.
    if (doping.result == 3)
        return;
    layers::clipToPlotArea(painter, plot);
    QPen pen = painter->pen();
    // A single level uses the preference colour; with several, each takes its sequence colour so
    // that the levels can be told apart.
    pen.setColor(plot.levels.size() < 2 ? junctionColour() : layers::sequenceColour(level));
    pen.setWidth(layers::monitorWidth(renderer, &PlotMonitor::junctionWidth));
    painter->setPen(pen);
    const std::vector<bool> insulators = insulatorRegions(*d.data);
    QPoint p[3];
    double n[3];
    for (int i = 0; i < d.triangleCount; ++i) {
        const KTFTriangle& t = d.data->triangles[size_t(i)];
        if (insulator(insulators, t.region) || !layers::corners(t, d, p))
            continue;
        doping.at(d.slot, t, n);
        // Corners of one strict sign cannot hold a sign change, so most of the work is skipped
        // early. A corner of exactly 0 passes on to the full test.
        if ((n[0] < 0 && n[1] < 0 && n[2] < 0) || (n[0] > 0 && n[1] > 0 && n[2] > 0))
            continue;
        QPoint a, b;
        if (!levelSegment(p, n, 0.0, &a, &b))
            continue;
        painter->drawLine(a, b);
        // The optional trace callback gets 0 for a junction segment and 1 for a depletion edge.
        if (layers::trace().junction)
            layers::trace().junction(0, level, a, b);
    }
    grf_resetPen(painter);
}

void mesh_draw_depletionEdges(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level)
{
    const layers::LevelData d = layers::levelData(plot, level);
    if (!d.data)
        return;
    const NetDoping doping(d.slot);
    // Without either density or the doping every triangle's lookup would fail.
    if (doping.result == 3 || ktf_impurityindex(d.slot, kNegativeSideDensity) < 0 ||
        ktf_impurityindex(d.slot, kPositiveSideDensity) < 0)
        return;
    const double f = plot.display.mesh.junctions.contourValue;
    layers::clipToPlotArea(painter, plot);
    QPen pen = painter->pen();
    pen.setColor(depletionColour());
    pen.setWidth(layers::monitorWidth(renderer, &PlotMonitor::junctionWidth));
    painter->setPen(pen);
    const std::vector<bool> insulators = insulatorRegions(*d.data);
    QPoint p[3];
    double n[3];
    double neg[3];
    double pos[3];
    double w[3];
    for (int i = 0; i < d.triangleCount; ++i) {
        const KTFTriangle& t = d.data->triangles[size_t(i)];
        if (insulator(insulators, t.region) || !layers::corners(t, d, p))
            continue;
        doping.at(d.slot, t, n);
        ktf_triangleimpurity(d.slot, kNegativeSideDensity, t, neg);
        ktf_triangleimpurity(d.slot, kPositiveSideDensity, t, pos);
        // w is the carrier density as a fraction of the doping, less f, so it is 0 on the edge.
        // With f 0.5 and n -1e17, a density of 2e16 gives -0.3 and one of 9e16 gives 0.4, so the
        // edge runs between those corners. Zero doping would divide by zero and gets 1.0 instead,
        // a value above the band.
        for (int c = 0; c < 3; ++c)
            w[c] = n[c] < 0 ? neg[c] / std::fabs(n[c]) - f : n[c] > 0 ? pos[c] / std::fabs(n[c]) - f : 1.0;
        QPoint a, b;
        if (!levelSegment(p, w, kDepletionBandWidth, &a, &b))
            continue;
        painter->drawLine(a, b);
        if (layers::trace().junction)
            layers::trace().junction(1, level, a, b);
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
