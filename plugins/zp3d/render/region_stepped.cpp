// The region builders in stepped contour bands: faces and segments whose
// nodes lie in different bands are cut along the level crossings of their
// edges on the CPU, so the GPU draws only flat per-vertex colours.
#include <zp3d/render/region_sources.h>
#include <zp3d/render/region_stepped.h>
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_region.h>

#include <zp3d/scene/scene_overlays.h>

#include <zp3d/geometry/gdb_services.h>

#include <algorithm>
#include <cmath>

namespace Zp3d {

using namespace RegionSources;

namespace StepBands {

// Holds a reference to the legend, not a copy, so the legend must outlive the scale.
BandScale::BandScale(const CContourLegend& legend, bool isSigned, int signMode)
    : mLegend(legend), mSigned(isSigned), mSignMode(signMode)
{
}

// Looks up the band from the mapped value, not the raw one, so that value and band belong together
// and crossing() can compare the value with the legend's levels.
StepNode BandScale::node(const Point3d& position, double value) const
{
    StepNode n;
    n.position = position;
    n.value = mLegend.mapValue(value, mSigned);
    // An empty palette makes last -1; the std::max below keeps the clamp's bounds in order and
    // yields band 0, which has no colour. Callers therefore test for an empty palette before they
    // index it.
    const int last = int(mLegend.palette().size()) - 1;
    // The legend clamps already; a band outside the palette would index past it.
    n.band = std::clamp(mLegend.colorIndexAt(n.value, mSignMode), 0, std::max(last, 0));
    return n;
}

double BandScale::level(int j) const
{
    const std::vector<double>& levels = mLegend.levels();
    return j >= 0 && size_t(j) < levels.size() ? levels[size_t(j)] : 0.0;
}

// Interpolates linearly in mapped values. With p.value 2, q.value 6 and level(j) 3, t is (3 - 2) /
// (6 - 2) = 0.25, so the point is 0.75 of p plus 0.25 of q.
Point3d BandScale::crossing(const StepNode& p, const StepNode& q, int j, bool clampToEdge) const
{
    const double denominator = q.value - p.value;
    // Equal values in two bands only come from a legend at odds with its own
    // levels; the crossing then sits at the first end instead of at infinity.
    double t = denominator != 0.0 ? (level(j) - p.value) / denominator : 0.0;
    // t leaves [0, 1] when the level does not lie between the two mapped values, as can happen
    // with a missing level read as 0; the clamp still gives a point on the edge.
    if (clampToEdge)
        t = std::min(std::fabs(t), 1.0);
    return Point3d::add(Point3d::scale(p.position, 1.0 - t), Point3d::scale(q.position, t));
}

// Level j separates bands j - 1 and j, so its crossing ends the piece in one band and starts the
// piece in the other. From band 1 to band 3, list 1 gets f and the level 2 crossing, list 2 the
// crossings of levels 2 and 3, list 3 the level 3 crossing and g. Bands index the lists directly.
void walkEdge(const BandScale& scale, const StepNode& f, const StepNode& g, int tag, bool clampToEdge,
              std::vector<std::vector<BandPoint>>& lists)
{
    lists[size_t(f.band)].push_back({f.position, tag, true});
    if (f.band < g.band) {
        for (int j = f.band + 1; j <= g.band; ++j) {
            const BandPoint x{scale.crossing(f, g, j, clampToEdge), tag, false};
            lists[size_t(j - 1)].push_back(x);
            lists[size_t(j)].push_back(x);
        }
    } else if (f.band > g.band) {
        // Going down, the first level met is the one where f's own band begins. Adding crossings
        // in the order met keeps each list usable as an outline.
        for (int j = f.band; j >= g.band + 1; --j) {
            const BandPoint x{scale.crossing(f, g, j, clampToEdge), tag, false};
            lists[size_t(j)].push_back(x);
            lists[size_t(j - 1)].push_back(x);
        }
    }
    lists[size_t(g.band)].push_back({g.position, tag, true});
}

// Walking the edges in turn leaves each band's part of the triangle as an outline in corner order.
// A corner ends one edge and starts the next, so its band lists it twice under two tags; in a fan
// this only adds triangles of zero area.
void splitTriangle(const BandScale& scale, const StepNode corners[3], std::vector<std::vector<BandPoint>>& lists)
{
    // Bands this triangle does not touch must end up empty, because the caller reads the band
    // range of the whole face, which for a quad can be wider.
    for (auto& list : lists)
        list.clear();
    for (int e = 0; e < 3; ++e)
        walkEdge(scale, corners[e], corners[(e + 1) % 3], e, true, lists);
}

// An isoline runs from one edge to another, hence the test for different tags; the isNode test
// drops the step between two copies of a corner. With corner bands 0, 0, 1, list 0 holds the level
// 1 crossings of edges 1 and 2 side by side and gives one piece. List 1 gives the same piece
// again, as its last-to-first step.
void isolinePieces(const std::vector<BandPoint>& list, std::vector<Point3d>& segments)
{
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        const BandPoint& a = list[i];
        const BandPoint& b = list[(i + 1) % n];
        if (a.edge != b.edge && !(a.isNode && b.isNode)) {
            segments.push_back(a.position);
            segments.push_back(b.position);
        }
    }
}

} // namespace StepBands

using namespace StepBands;

namespace {

VertexPNC faceVertex(const Point3d& p, const Point3d& n, const QColor& c)
{
    VertexPNC v;
    v.x = float(p.x);
    v.y = float(p.y);
    v.z = float(p.z);
    v.nx = float(n.x);
    v.ny = float(n.y);
    v.nz = float(n.z);
    v.r = float(c.redF());
    v.g = float(c.greenF());
    v.b = float(c.blueF());
    v.a = float(c.alphaF());
    return v;
}

VertexPC lineVertex(const Point3d& p, const QColor& c)
{
    VertexPC v;
    v.x = float(p.x);
    v.y = float(p.y);
    v.z = float(p.z);
    v.r = float(c.redF());
    v.g = float(c.greenF());
    v.b = float(c.blueF());
    v.a = float(c.alphaF());
    return v;
}

// The band of a node's value for a region (0 without one, mapped all the same).
StepNode stepNode(const GDBStructure& g, const NodeValues& values, const BandScale& scale, int32_t node,
                  int32_t region)
{
    double v = 0.0;
    values.value(node, region, v);
    return scale.node(g.nodes[size_t(node)]->position, v);
}

// Band pieces of one segment, appended as coloured vertex pairs.
void steppedSegment(const BandScale& scale, const std::vector<QColor>& palette, const StepNode& a,
                    const StepNode& b, std::vector<std::vector<BandPoint>>& lists, std::vector<VertexPC>& out)
{
    if (a.band == b.band) {
        out.push_back(lineVertex(a.position, palette[size_t(a.band)]));
        out.push_back(lineVertex(b.position, palette[size_t(a.band)]));
        return;
    }
    const int lo = std::min(a.band, b.band);
    const int hi = std::max(a.band, b.band);
    // Only lists lo to hi are written and read for this segment; the others may keep points of
    // earlier segments.
    for (int j = lo; j <= hi; ++j)
        lists[size_t(j)].clear();
    lists[size_t(a.band)].push_back({a.position, 0, true});
    if (a.band < b.band) {
        for (int j = a.band + 1; j <= b.band; ++j) {
            const BandPoint x{scale.crossing(a, b, j, false), 0, false};
            lists[size_t(j - 1)].push_back(x);
            lists[size_t(j)].push_back(x);
        }
    } else {
        for (int j = a.band; j >= b.band + 1; --j) {
            const BandPoint x{scale.crossing(a, b, j, false), 0, false};
            lists[size_t(j)].push_back(x);
            lists[size_t(j - 1)].push_back(x);
        }
    }
    lists[size_t(b.band)].push_back({b.position, 0, true});
    // Each of these lists now holds exactly two points, an end and a crossing or two crossings, so
    // the output stays in pairs. From band 1 to band 3 that is three pairs, six vertices.
    for (int j = lo; j <= hi; ++j)
        for (const BandPoint& p : lists[size_t(j)])
            out.push_back(lineVertex(p.position, palette[size_t(j)]));
}

} // namespace

// Faces within one band are added whole, the others cut triangle by triangle. All pieces of a face
// carry the face's one normal, so cutting does not change its shading direction.
void CRenderRegion::addSteppedFaces(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                    int quantityIndex, bool transparent)
{
    const std::vector<QColor>& source = legend.palette();
    // Without colours there are no bands to draw.
    if (source.empty())
        return;
    // Copied so that the transparent colours are worked out once per band and the legend's own
    // palette stays unchanged.
    std::vector<QColor> palette = source;
    if (transparent)
        for (QColor& c : palette)
            c = transparentColour(c);
    const NodeValues values(g, quantityIndex);
    const BandScale scale(legend, values.isSigned(), values.signMode());
    const bool isolines = preferenceContourEnabled();

    std::vector<VertexPNC> triangles;
    triangles.reserve(region.faceIds.size() * 6);
    std::vector<Point3d> isolineEnds;
    std::vector<std::vector<BandPoint>> lists(palette.size());

    for (int32_t id : region.faceIds) {
        const GDBFace& f = *g.faces[size_t(id)];
        if (f.kind() != 0 && f.kind() != 1)
            continue;
        const int count = f.kind() == 0 ? 3 : 4;
        StepNode corners[4];
        int lo = 0;
        int hi = 0;
        for (int i = 0; i < count; ++i) {
            corners[i] = stepNode(g, values, scale, f.node(i), f.region());
            lo = i == 0 ? corners[i].band : std::min(lo, corners[i].band);
            hi = i == 0 ? corners[i].band : std::max(hi, corners[i].band);
        }
        const Point3d& n = f.normal();
        if (lo == hi) {
            const QColor& c = palette[size_t(lo)];
            static const int kWhole[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int t = 0; t < count - 2; ++t)
                for (int k : kWhole[t])
                    triangles.push_back(faceVertex(corners[k].position, n, c));
            continue;
        }
        // Splits along the same diagonal, 0 to 2, as the uncut quad; both triangles find their
        // crossings on it from the same two corners, so the bands meet there.
        static const int kSplit[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (int t = 0; t < count - 2; ++t) {
            const StepNode tri[3] = {corners[kSplit[t][0]], corners[kSplit[t][1]], corners[kSplit[t][2]]};
            splitTriangle(scale, tri, lists);
            for (int j = lo; j <= hi; ++j) {
                const std::vector<BandPoint>& list = lists[size_t(j)];
                const QColor& c = palette[size_t(j)];
                // Level lines within a triangle are parallel, so a band's part is convex and a fan
                // from its first point fills it. Lists of fewer than three points add nothing.
                for (size_t i = 1; i + 1 < list.size(); ++i) {
                    triangles.push_back(faceVertex(list[0].position, n, c));
                    triangles.push_back(faceVertex(list[i].position, n, c));
                    triangles.push_back(faceVertex(list[i + 1].position, n, c));
                }
                if (isolines)
                    isolinePieces(list, isolineEnds);
            }
        }
    }
    if (transparent)
        transparentBlendedSolid->addChunk(triangles, region.electrode);
    else
        blendedSolid->addChunk(triangles, region.electrode);
    if (!isolines)
        return;
    std::vector<VertexP> segments;
    segments.reserve(isolineEnds.size());
    for (const Point3d& p : isolineEnds)
        segments.push_back({float(p.x), float(p.y), float(p.z)});
    line->addChunk(segments, preferenceContourColor(), preferenceContourWidth());
}

namespace {

// The source is called once with a visitor and hands it each edge as (a, b, region), so the
// builders below differ only in the edges they walk. With an empty palette the source is not run
// and the result is empty.
template <class Source>
std::vector<VertexPC> steppedSegments(const GDBStructure& g, size_t reserve, const CContourLegend& legend,
                                      int quantityIndex, Source source)
{
    std::vector<VertexPC> vertices;
    const std::vector<QColor>& palette = legend.palette();
    if (palette.empty())
        return vertices;
    const NodeValues values(g, quantityIndex);
    const BandScale scale(legend, values.isSigned(), values.signMode());
    std::vector<std::vector<BandPoint>> lists(palette.size());
    // Two vertices per segment cover the uncut case; each level crossed adds two more.
    vertices.reserve(reserve * 2);
    source([&](int32_t a, int32_t b, int32_t region) {
        steppedSegment(scale, palette, stepNode(g, values, scale, a, region), stepNode(g, values, scale, b, region),
                       lists, vertices);
    });
    return vertices;
}

} // namespace

void CRenderRegion::addSteppedFaceMesh(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                       int quantityIndex)
{
    blendedLine->addChunk(steppedSegments(g, region.edgeIds.size(), legend, quantityIndex,
                                          [&](auto visit) { forEachSurfaceEdge(g, region, false, visit); }),
                          preferenceMeshWidth());
}

// The null cylinder turns the inside test off, so the region's element edges are all taken.
void CRenderRegion::addSteppedElementMesh(const GDBStructure& g, const GDBRegion& region,
                                          const CContourLegend& legend, int quantityIndex)
{
    blendedLine->addChunk(steppedSegments(g, g.elementEdges(region).size(), legend, quantityIndex,
                                          [&](auto visit) { forEachElementEdge(g, region, nullptr, visit); }),
                          preferenceMeshWidth());
}

// An edge with one end outside the cylinder is left out whole, not cut at its surface. The reserve
// counts the edges before this filter.
void CRenderRegion::addSteppedVolumeMesh(const GDBStructure& g, const GDBRegion& region,
                                         const CContourLegend& legend, int quantityIndex,
                                         const MeshCylinder& cylinder)
{
    blendedLine->addChunk(steppedSegments(g, g.elementEdges(region).size(), legend, quantityIndex,
                                          [&](auto visit) { forEachElementEdge(g, region, &cylinder, visit); }),
                          preferenceMeshWidth());
}

void CRenderRegion::addSteppedFeatureEdges(const GDBStructure& g, const GDBRegion& region,
                                           const CContourLegend& legend, int quantityIndex)
{
    blendedLine->addChunk(steppedSegments(g, region.edgeIds.size(), legend, quantityIndex,
                                          [&](auto visit) { forEachSurfaceEdge(g, region, true, visit); }),
                          preferenceMeshWidth());
}

// Points need no cutting: each takes the flat colour of its node's band. regionNodes lists a node
// once however many edges share it, so no node is added twice.
void CRenderRegion::addSteppedNodePoints(const GDBStructure& g, const GDBRegion& region,
                                         const CContourLegend& legend, int quantityIndex)
{
    const std::vector<QColor>& palette = legend.palette();
    if (palette.empty())
        return;
    const NodeValues values(g, quantityIndex);
    const BandScale scale(legend, values.isSigned(), values.signMode());
    const std::vector<int32_t> nodes = regionNodes(g, region);
    std::vector<VertexPC> vertices;
    vertices.reserve(nodes.size());
    for (int32_t node : nodes) {
        const StepNode s = stepNode(g, values, scale, node, region.id);
        vertices.push_back(lineVertex(s.position, palette[size_t(s.band)]));
    }
    contourPoint->addChunk(vertices);
}

} // namespace Zp3d
