/*
 * Cuts a triangle or quad into flat-coloured pieces by value band and appends them to the caller's
 * vertex lists. appendSteppedFace compares the corner bands first: a face within a single band
 * skips the cutting, while others go triangle by triangle to appendTriangleBands. That function
 * walks the three edges once and collects a ring of corners and level crossings per band. The fans
 * and the isolines are both read from these rings, so points have to be added in walking order.
 */
#include "stepped_bands.h"

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// A point of a band polygon: the edge walked when it was made, and whether
// it is a corner or a level crossing.
struct BandPoint {
    Point3d position;
    int edge;
    bool isNode;
};

VertexPNC vertex(const Point3d& p, const Point3d& n, const QColor& c)
{
    return {float(p.x),         float(p.y),           float(p.z),          float(n.x),          float(n.y),
            float(n.z),         float(c.redF()),      float(c.greenF()),   float(c.blueF()),    float(c.alphaF())};
}

QColor bandColour(const BandScale& scale, int band)
{
    return band >= 0 && size_t(band) < scale.palette.size() ? scale.palette[size_t(band)] : QColor();
}

double level(const BandScale& scale, int j) { return j >= 0 && size_t(j) < scale.levels.size() ? scale.levels[size_t(j)] : 0.0; }

// Where level j crosses the edge from p to q; |t| is kept inside the edge.
Point3d crossing(const BandCorner& p, const BandCorner& q, double levelValue)
{
    // With values 0.2 and 1.0 and a level of 0.5, t is 0.3 / 0.8 = 0.375. Equal values would
    // divide by zero; they give t = 0 and so p itself.
    const double dv = q.value - p.value;
    double t = dv != 0.0 ? (levelValue - p.value) / dv : 0.0;
    t = std::min(1.0, std::fabs(t));
    return Point3d::add(Point3d::scale(p.position, 1.0 - t), Point3d::scale(q.position, t));
}

void appendTriangleBands(const BandCorner* tri[3], const Point3d& normal, const BandScale& scale,
                         std::vector<VertexPNC>& triangles, std::vector<VertexP>* isolines)
{
    const int bandCount = int(scale.palette.size());
    std::vector<std::vector<BandPoint>> lists(size_t(std::max(bandCount, 1)));
    // Bands below 0 or past the end share the first or last list, and an empty palette still has
    // one list, so the index stays in range.
    auto listOf = [&](int band) -> std::vector<BandPoint>& {
        return lists[size_t(std::max(0, std::min(band, int(lists.size()) - 1)))];
    };
    int lo = tri[0]->band, hi = tri[0]->band;
    for (int e = 0; e < 3; ++e) {
        const BandCorner& f = *tri[e];
        const BandCorner& g = *tri[(e + 1) % 3];
        lo = std::min(lo, f.band);
        hi = std::max(hi, f.band);
        listOf(f.band).push_back({f.position, e, true});
        if (f.band < g.band) {
            // Counting up gives band j its entry point before its exit point: from band 0 to band
            // 2 the middle list gets the crossing of level 1, then that of level 2. Neighbouring
            // bands store the same point, which leaves no gap between them.
            for (int j = f.band + 1; j <= g.band; ++j) {
                const Point3d x = crossing(f, g, level(scale, j));
                listOf(j - 1).push_back({x, e, false});
                listOf(j).push_back({x, e, false});
            }
        } else if (f.band > g.band) {
            // A falling edge meets the highest level first, hence the countdown.
            for (int j = f.band; j >= g.band + 1; --j) {
                const Point3d x = crossing(f, g, level(scale, j));
                listOf(j).push_back({x, e, false});
                listOf(j - 1).push_back({x, e, false});
            }
        }
        // The corner is stored again as the start of the next edge. That adds only triangles
        // without area to the fan, but the isolines need it: a crossing then sits next to a corner
        // with its own edge number and the pair isn't taken for a cut.
        listOf(g.band).push_back({g.position, e, true});
    }
    for (int j = lo; j <= hi; ++j) {
        const std::vector<BandPoint>& points = listOf(j);
        if (points.size() < 3)
            continue;
        const QColor c = bandColour(scale, j);
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            triangles.push_back(vertex(points[0].position, normal, c));
            triangles.push_back(vertex(points[i].position, normal, c));
            triangles.push_back(vertex(points[i + 1].position, normal, c));
        }
    }
    if (!isolines)
        return;
    for (int j = lo; j <= hi; ++j) {
        const std::vector<BandPoint>& points = listOf(j);
        for (size_t i = 0; i < points.size(); ++i) {
            const BandPoint& a = points[i];
            const BandPoint& b = points[(i + 1) % points.size()];
            // A cut joins crossings on two different edges. With corner bands 0, 0 and 1, the ring
            // of band 0 has six points and just one such pair.
            if (a.edge == b.edge || (a.isNode && b.isNode))
                continue;
            isolines->push_back({float(a.position.x), float(a.position.y), float(a.position.z)});
            isolines->push_back({float(b.position.x), float(b.position.y), float(b.position.z)});
        }
    }
}

} // namespace

void appendSteppedFace(const std::vector<BandCorner>& corners, const Point3d& normal, const BandScale& scale,
                       std::vector<VertexPNC>& triangles, std::vector<VertexP>* isolines)
{
    if (corners.size() != 3 && corners.size() != 4)
        return;
    int lo = corners[0].band, hi = corners[0].band;
    for (const BandCorner& c : corners) {
        lo = std::min(lo, c.band);
        hi = std::max(hi, c.band);
    }
    if (lo == hi) {
        const QColor c = bandColour(scale, lo);
        const int whole[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int t = 0; t < int(corners.size()) - 2; ++t)
            for (int k : whole[t])
                triangles.push_back(vertex(corners[size_t(k)].position, normal, c));
        return;
    }
    const int split[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int t = 0; t < int(corners.size()) - 2; ++t) {
        const BandCorner* tri[3] = {&corners[size_t(split[t][0])], &corners[size_t(split[t][1])],
                                    &corners[size_t(split[t][2])]};
        appendTriangleBands(tri, normal, scale, triangles, isolines);
    }
}

} // namespace Zp3d
