// Vector sampling. Every cell must be tested against the positions it may
// hold; the positions are filed in a grid first, so that each triangle or
// element looks only at the positions in the cells its box touches, and the
// sampling stays linear in the mesh. The positions are still tested in their
// own order, so the first cell containing a position samples it, exactly as
// if every position were tried against every cell.
#include <zp3d/geometry/vector_sampling.h>

#include <zp3d/geometry/barycentric.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/errors/errors.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Zp3d {

namespace {

// Grid cells per position: enough that a cell holds about one position.
constexpr double kCellsPerPosition = 1.0;
// The most cells along one axis, so a grid of few positions over a wide box
// stays small.
constexpr int64_t kMaxCellsPerAxis = 4096;
// An axis along which the positions spread less than this share of their
// widest spread is flat: it gets one cell (the float mapping of positions
// into a coordinate plane leaves such rounding spreads).
constexpr double kFlatShare = 1e-6;
// A triangle's candidate box is widened by this share of its size, so that
// the weights, not rounding at the box's edge, decide about positions on a side.
constexpr double kCandidateMargin = 1e-9;
// The prism's three tetrahedra, tried in this order.
const int kPrismTetrahedra[3][4] = {{0, 1, 2, 5}, {0, 1, 5, 4}, {0, 4, 5, 3}};

// Positions filed in a uniform grid over their box, D of them per position.
template <int D>
class PositionGrid {
public:
    explicit PositionGrid(const std::vector<std::array<double, D>>& points)
    {
        for (int a = 0; a < D; ++a) {
            lo[a] = HUGE_VAL;
            hi[a] = -HUGE_VAL;
        }
        for (const auto& p : points)
            for (int a = 0; a < D; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        // Axes with an extent share the cells; flat ones get one cell.
        double widest = 0.0;
        for (int a = 0; a < D; ++a)
            if (hi[a] > lo[a])
                widest = std::max(widest, hi[a] - lo[a]);
        bool wide[D];
        int spread = 0;
        double volume = 1.0;
        for (int a = 0; a < D; ++a) {
            wide[a] = hi[a] > lo[a] && hi[a] - lo[a] > kFlatShare * widest;
            if (wide[a]) {
                ++spread;
                volume *= hi[a] - lo[a];
            }
        }
        const double side = spread ? std::pow(volume / (double(points.size()) * kCellsPerPosition), 1.0 / spread) : 1.0;
        size_t total = 1;
        for (int a = 0; a < D; ++a) {
            const double cells = wide[a] && side > 0 ? std::ceil((hi[a] - lo[a]) / side) : 1.0;
            count[a] = std::isfinite(cells) ? std::max<int64_t>(1, std::min<int64_t>(kMaxCellsPerAxis, int64_t(cells))) : 1;
            step[a] = wide[a] ? (hi[a] - lo[a]) / double(count[a]) : 1.0;
            total *= size_t(count[a]);
        }
        first.assign(total + 1, 0);
        std::vector<size_t> cellOf(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            size_t c = 0;
            for (int a = D - 1; a >= 0; --a)
                c = c * size_t(count[a]) + size_t(cellIndex(a, points[i][a]));
            cellOf[i] = c;
            ++first[c + 1];
        }
        for (size_t c = 0; c < total; ++c)
            first[c + 1] += first[c];
        members.resize(points.size());
        std::vector<size_t> fill(first.begin(), first.end() - 1);
        for (size_t i = 0; i < points.size(); ++i)
            members[fill[cellOf[i]]++] = int32_t(i);
    }

    // The positions in the cells that the box [low, high] touches, ascending.
    void candidates(const double* low, const double* high, std::vector<int32_t>& out) const
    {
        out.clear();
        int64_t from[D], to[D];
        for (int a = 0; a < D; ++a) {
            if (!(high[a] >= lo[a] && low[a] <= hi[a]))
                return;
            from[a] = cellIndex(a, low[a]);
            to[a] = cellIndex(a, high[a]);
        }
        int64_t at[D];
        for (int a = 0; a < D; ++a)
            at[a] = from[a];
        while (true) {
            size_t c = 0;
            for (int a = D - 1; a >= 0; --a)
                c = c * size_t(count[a]) + size_t(at[a]);
            out.insert(out.end(), members.begin() + std::ptrdiff_t(first[c]), members.begin() + std::ptrdiff_t(first[c + 1]));
            int a = 0;
            while (a < D && ++at[a] > to[a]) {
                at[a] = from[a];
                ++a;
            }
            if (a == D)
                break;
        }
        std::sort(out.begin(), out.end());
    }

private:
    int64_t cellIndex(int a, double x) const
    {
        const double k = std::floor((x - lo[a]) / step[a]);
        if (!(k >= 0))
            return 0;
        return k >= double(count[a]) ? count[a] - 1 : int64_t(k);
    }

    double lo[D], hi[D], step[D];
    int64_t count[D];
    std::vector<size_t> first;
    std::vector<int32_t> members;
};

double magnitude(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Minimum and maximum magnitude, then every vector scaled so that the
// longest has the length; the colour parameter places the magnitude in the range.
template <class Glyph>
void scaleGlyphs(std::vector<Glyph>& glyphs, double length, double& minimum, double& maximum)
{
    if (glyphs.empty()) {
        minimum = 0.0;
        maximum = 1.0;
        return;
    }
    minimum = HUGE_VAL;
    maximum = -HUGE_VAL;
    for (const Glyph& g : glyphs) {
        const double m = magnitude(g.vector);
        minimum = std::min(minimum, m);
        maximum = std::max(maximum, m);
    }
    if (maximum == 0.0)
        return;
    const double scale = length / maximum;
    for (Glyph& g : glyphs) {
        const double m = magnitude(g.vector);
        g.colourParameter = minimum != maximum ? float((m - minimum) / (maximum - minimum)) : 1.0f;
        for (double& c : g.vector)
            c *= scale;
    }
}

void vectorOf(const GDBValueSet* set, const GDBVectorImpurity& q, double out[3])
{
    out[0] = set ? set->value(q.xIndex) : 0.0;
    out[1] = set ? set->value(q.yIndex) : 0.0;
    out[2] = set ? set->value(q.zIndex) : 0.0;
}

} // namespace

void samplePlaneVectors(PlaneVectorSamples& samples, const GDBPlanarStruct& planar,
                        const GDBVectorImpurity& vectorQuantity, const std::vector<std::pair<double, double>>& positions,
                        double length, const std::set<int32_t>& regionSet)
{
    samples.positions = positions;
    samples.glyphs.clear();
    std::vector<uint8_t> found(positions.size(), 0);
    std::vector<std::array<double, 2>> points;
    points.reserve(positions.size());
    for (const auto& p : positions)
        points.push_back({p.first, p.second});
    const PositionGrid<2> grid(points);
    std::vector<int32_t> candidates;
    for (const GDBPlanarTriangle* t : planar.triangles) {
        if (t->region < 0 || size_t(t->region) >= planar.regions.size() ||
            !regionSet.count(planar.regions[size_t(t->region)]->sourceRegion))
            continue;
        const GDBPlanarPoint& A = *planar.points[size_t(t->p0)];
        const GDBPlanarPoint& B = *planar.points[size_t(t->p1)];
        const GDBPlanarPoint& C = *planar.points[size_t(t->p2)];
        double low[2] = {std::min({A.u, B.u, C.u}), std::min({A.v, B.v, C.v})};
        double high[2] = {std::max({A.u, B.u, C.u}), std::max({A.v, B.v, C.v})};
        for (int a = 0; a < 2; ++a) {
            const double margin = kCandidateMargin * (high[a] - low[a] + std::fabs(low[a]) + std::fabs(high[a]));
            low[a] -= margin;
            high[a] += margin;
        }
        grid.candidates(low, high, candidates);
        const GDBValueSet* sa = A.valueSet(t->region);
        const GDBValueSet* sb = B.valueSet(t->region);
        const GDBValueSet* sc = C.valueSet(t->region);
        for (int32_t k : candidates) {
            if (found[size_t(k)])
                continue;
            double w[3];
            if (!triangleBarycentric2D(w, A, B, C, positions[size_t(k)].first, positions[size_t(k)].second))
                continue;
            PlaneVectorGlyph glyph;
            glyph.u = positions[size_t(k)].first;
            glyph.v = positions[size_t(k)].second;
            if (sa && sb && sc) {
                double va[3], vb[3], vc[3];
                vectorOf(sa, vectorQuantity, va);
                vectorOf(sb, vectorQuantity, vb);
                vectorOf(sc, vectorQuantity, vc);
                for (int c = 0; c < 3; ++c)
                    glyph.vector[c] = w[0] * va[c] + w[1] * vb[c] + w[2] * vc[c];
            }
            samples.glyphs.push_back(glyph);
            found[size_t(k)] = 1;
        }
    }
    scaleGlyphs(samples.glyphs, length, samples.minimum, samples.maximum);
}

void sampleVolumeVectors(VolumeVectorSamples& samples, const GDBStructure& geometry,
                         const GDBVectorImpurity& vectorQuantity, const std::vector<Point3d>& positions,
                         double length)
{
    samples.positions = positions;
    samples.length = length;
    samples.glyphs.clear();
    samples.glyphs.reserve(positions.size());
    std::vector<uint8_t> found(positions.size(), 0);
    std::vector<std::array<double, 3>> points;
    points.reserve(positions.size());
    for (const Point3d& p : positions)
        points.push_back({p.x, p.y, p.z});
    const PositionGrid<3> grid(points);
    std::vector<int32_t> candidates;
    const auto& nodes = geometry.nodes;
    for (const GDBElement* e : geometry.elements) {
        const int n = e->nodeCount();
        double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        bool valid = true;
        for (int i = 0; i < n; ++i) {
            const int32_t id = e->node(i);
            if (id < 0 || size_t(id) >= nodes.size()) {
                valid = false;
                break;
            }
            const Point3d& p = nodes[size_t(id)]->position;
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], c[a]);
                high[a] = std::max(high[a], c[a]);
            }
        }
        if (!valid)
            continue;
        grid.candidates(low, high, candidates);
        for (int32_t k : candidates) {
            const Point3d& x = positions[size_t(k)];
            // Inside the element's box, its bounds included.
            if (found[size_t(k)] || x.x < low[0] || x.x > high[0] || x.y < low[1] || x.y > high[1] || x.z < low[2] ||
                x.z > high[2])
                continue;
            double w[4];
            int32_t corner[4] = {-1, -1, -1, -1};
            bool inside = false;
            if (e->kind() == 0) {
                for (int i = 0; i < 4; ++i)
                    corner[i] = e->node(i);
                inside = tetrahedronBarycentric(w, nodes[size_t(corner[0])]->position, nodes[size_t(corner[1])]->position,
                                                nodes[size_t(corner[2])]->position, nodes[size_t(corner[3])]->position, x);
            } else {
                for (const auto& tetrahedron : kPrismTetrahedra) {
                    for (int i = 0; i < 4; ++i)
                        corner[i] = e->node(tetrahedron[i]);
                    inside = tetrahedronBarycentric(w, nodes[size_t(corner[0])]->position,
                                                    nodes[size_t(corner[1])]->position,
                                                    nodes[size_t(corner[2])]->position,
                                                    nodes[size_t(corner[3])]->position, x);
                    if (inside)
                        break;
                }
            }
            if (!inside)
                continue;
            double v[4][3];
            for (int i = 0; i < 4; ++i)
                vectorOf(nodes[size_t(corner[i])]->valueSet(e->region()), vectorQuantity, v[i]);
            VolumeVectorGlyph glyph;
            glyph.position = x;
            glyph.region = e->region();
            blendWeighted(w, glyph.vector, v[0], v[1], v[2], v[3]);
            samples.glyphs.push_back(glyph);
            found[size_t(k)] = 1;
        }
    }
    scaleGlyphs(samples.glyphs, length, samples.minimum, samples.maximum);
    if (samples.maximum == 0.0) {
        reportGeometryError(Zp5d::Errors::noVectorsExtracted());
        samples.glyphs.clear();
    }
}

} // namespace Zp3d
