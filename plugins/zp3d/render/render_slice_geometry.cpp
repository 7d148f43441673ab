// The slice's part builders and their twelve geometry builders: the region
// builders' rules (node values, mapping, continuous colours, band cutting,
// isolines) applied to the planar structure's triangles, edges and nodes,
// lifted to (s, t, 0). The band cutting is the region family's own.
#include <zp3d/render/region_stepped.h>
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_slice.h>
#include <zp3d/render/slice_part_builder.h>

#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/slice/slice.h>

#include <zp3d/geometry/gdb_services.h>

#include <algorithm>

namespace Zp3d {

using namespace StepBands;

namespace {

// dispatchDrawMode switches on these values; a draw mode outside 0 to 4 falls to its default
// branch and adds no geometry.
constexpr int kDrawSolid = 0;
constexpr int kDrawMeshed = 1;
constexpr int kDrawEdges = 2;
constexpr int kDrawSolidAndMeshed = 3;
constexpr int kDrawPointCloud = 4;
// Mesh modes Face, Element and Volume all draw every edge of a slice part.
bool meshModeDraws(int meshMode) { return meshMode >= 0 && meshMode <= 2; }

// Every position the builders hand to a sink passes through here, so vertices are in the plane's
// own coordinates with z fixed at 0. Nothing in the builders places them in space.
Point3d planePoint(const GDBPlanarPoint& p) { return Point3d{p.u, p.v, 0.0}; }

VertexP vertexP(const Point3d& p) { return {float(p.x), float(p.y), float(p.z)}; }

VertexPC vertexPC(const Point3d& p, const QColor& c)
{
    return {float(p.x), float(p.y), float(p.z), float(c.redF()), float(c.greenF()), float(c.blueF()),
            float(c.alphaF())};
}

VertexPN vertexPN(const Point3d& p, const Point3d& n)
{
    return {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z)};
}

VertexPNC vertexPNC(const Point3d& p, const Point3d& n, const QColor& c)
{
    return {float(p.x),   float(p.y),     float(p.z),    float(n.x),     float(n.y),
            float(n.z),   float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
}

// How the contour builders read a planar node's value of the contoured quantity.
class PlanarValues {
public:
    // mPresent is settled before the quantity list is read, so an index of -1 or one past the end
    // never reaches quantities[]. Such an index leaves the kind at 0, which means unsigned with
    // sign mode 0.
    PlanarValues(const GDBPlanarStruct& planar, int quantityIndex)
        : mPlanar(planar), mQuantity(quantityIndex),
          mPresent(quantityIndex >= 0 && size_t(quantityIndex) < planar.quantities.size())
    {
        const int kind = mPresent ? planar.quantities[size_t(quantityIndex)]->netDopingKind : 0;
        // Kind 1 counts as signed only while the preference is 1, and then also sets sign mode 1.
        // Kind 2 gives sign mode 2 whatever the preference says, and isSigned() stays false for
        // it. Kind 1 under any other preference ends as sign mode 0.
        mSigned = kind == 1 && preferenceNetDopingOption() == 1;
        mSignMode = mSigned ? 1 : kind == 2 ? 2 : 0;
    }
    // false (value 0) when the node has no set for the region or the
    // quantity is not in the list.
    bool value(int32_t node, int32_t region, double& v) const
    {
        // Set before any early return, because stepNode ignores the result and relies on v being 0
        // when there is no value.
        v = 0.0;
        if (!mPresent || node < 0 || size_t(node) >= mPlanar.points.size())
            return false;
        // The set is looked up by region, so the region a caller passes decides which value a node
        // shared between regions yields.
        const GDBValueSet* set = mPlanar.points[size_t(node)]->valueSet(region);
        if (!set)
            return false;
        v = set->value(mQuantity);
        return true;
    }
    bool isSigned() const { return mSigned; }
    int signMode() const { return mSignMode; }

private:
    // Held by reference: the planar structure must outlive this reader. The builders keep both
    // within one call.
    const GDBPlanarStruct& mPlanar;
    int mQuantity;
    bool mPresent;
    bool mSigned = false;
    int mSignMode = 0;
};

QColor continuousColour(const PlanarValues& values, const CContourLegend& legend, int32_t node, int32_t region)
{
    // A missing value takes the legend's colour for 0 directly, without mapValue and unsigned. A
    // stored value of 0 does go through mapValue, so the two need not look the same. stepNode
    // differs here: it sends a missing value through the scale as 0.
    double v = 0.0;
    if (!values.value(node, region, v))
        return legend.colorAt(0.0, false);
    return legend.colorAt(legend.mapValue(v, values.isSigned()), values.isSigned());
}

// A node for the band cutter: a missing value counts as 0 and is mapped.
StepNode stepNode(const GDBPlanarStruct& planar, const PlanarValues& values, const BandScale& scale, int32_t node,
                  int32_t region)
{
    double v = 0.0;
    values.value(node, region, v);
    // The point is indexed without a check, so node must already have passed validPoint;
    // forEachTriangle, forEachEdge and regionNodes hand out only such nodes.
    return scale.node(planePoint(*planar.points[size_t(node)]), v);
}

// The unchecked points[] accesses in the builders rest on this test, which the two visitors below
// apply before calling back.
bool validPoint(const GDBPlanarStruct& planar, int32_t p) { return p >= 0 && size_t(p) < planar.points.size(); }

// The planar region's triangles (node triples with the triangle's region).
template <class Visit>
void forEachTriangle(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, Visit visit)
{
    for (int32_t id : region.triangleIndices) {
        // Bad triangle indices, and below them triangles with a bad corner, are skipped without
        // notice. A visitor can therefore index the points freely, but may see fewer triangles
        // than triangleIndices holds.
        if (id < 0 || size_t(id) >= planar.triangles.size())
            continue;
        const GDBPlanarTriangle& t = *planar.triangles[size_t(id)];
        if (validPoint(planar, t.p0) && validPoint(planar, t.p1) && validPoint(planar, t.p2))
            visit(t);
    }
}

// The planar region's edges, or only its boundary edges.
template <class Visit>
void forEachEdge(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, bool boundaryOnly, Visit visit)
{
    for (int32_t id : region.edgeIndices) {
        if (id < 0 || size_t(id) >= planar.edges.size())
            continue;
        const GDBPlanarEdge& e = *planar.edges[size_t(id)];
        // With boundaryOnly false every edge with two valid ends is visited, boundary edges
        // included, so the mesh covers what the edges mode draws.
        if ((boundaryOnly && !e.boundary) || !validPoint(planar, e.lo) || !validPoint(planar, e.hi))
            continue;
        visit(e);
    }
}

// The distinct end nodes of the region's edges, ascending.
std::vector<int32_t> regionNodes(const GDBPlanarStruct& planar, const GDBPlanarRegion& region)
{
    std::vector<int32_t> nodes;
    nodes.reserve(region.edgeIndices.size() * 2);
    forEachEdge(planar, region, false, [&](const GDBPlanarEdge& e) {
        nodes.push_back(e.lo);
        nodes.push_back(e.hi);
    });
    // std::unique removes only neighbouring duplicates, so the sort must come first. Edges (4, 2)
    // and (2, 7) collect 4, 2, 2, 7, which sorts to 2, 2, 4, 7 and ends as 2, 4, 7; otherwise a
    // shared node would be drawn once for each edge that meets it.
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
}

// Band pieces of one segment as coloured vertex pairs (the region family's rule).
void bandedSegment(const BandScale& scale, const std::vector<QColor>& palette, const StepNode& a, const StepNode& b,
                   std::vector<std::vector<BandPoint>>& lists, std::vector<VertexPC>& out)
{
    // Both ends in one band need no cut: the segment goes out whole in that band's colour and the
    // lists are left alone.
    if (a.band == b.band) {
        out.push_back(vertexPC(a.position, palette[size_t(a.band)]));
        out.push_back(vertexPC(b.position, palette[size_t(a.band)]));
        return;
    }
    const int lo = std::min(a.band, b.band);
    const int hi = std::max(a.band, b.band);
    // Only the lists from lo to hi are cleared, because only they are read below. The others may
    // still hold points of an earlier segment, so they must not be used here.
    for (int j = lo; j <= hi; ++j)
        lists[size_t(j)].clear();
    walkEdge(scale, a, b, 0, false, lists);
    // Pieces come out band by band from the lowest, not in order along the segment. With a in band
    // 3 and b in band 1, the lists 1, 2 and 3 are appended in that order, each in its own palette
    // colour. This works because the vertices are read as separate pairs, not as a connected
    // strip.
    for (int j = lo; j <= hi; ++j)
        for (const BandPoint& p : lists[size_t(j)])
            out.push_back(vertexPC(p.position, palette[size_t(j)]));
}

std::vector<VertexPC> bandedSegments(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                     const CContourLegend& legend, int quantityIndex, bool boundaryOnly)
{
    std::vector<VertexPC> vertices;
    const std::vector<QColor>& palette = legend.palette();
    // With an empty palette there is no colour for a band to index, so the result is empty and the
    // caller passes an empty list to the sink.
    if (palette.empty())
        return vertices;
    const PlanarValues values(planar, quantityIndex);
    const BandScale scale(legend, values.isSigned(), values.signMode());
    // One list for each palette colour, reused for all edges so that their storage is not
    // allocated again each time. bandedSegment indexes both by band number, so a band must be
    // below palette.size().
    std::vector<std::vector<BandPoint>> lists(palette.size());
    // Two vertices an edge is enough only when no edge is cut; an edge that crosses bands adds
    // more and the vector then grows.
    vertices.reserve(region.edgeIndices.size() * 2);
    forEachEdge(planar, region, boundaryOnly, [&](const GDBPlanarEdge& e) {
        // Values are read in the edge's own region, not in region.index as for single nodes.
        bandedSegment(scale, palette, stepNode(planar, values, scale, e.lo, e.region),
                      stepNode(planar, values, scale, e.hi, e.region), lists, vertices);
    });
    return vertices;
}

std::vector<VertexPC> continuousSegments(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                         const CContourLegend& legend, int quantityIndex, bool boundaryOnly)
{
    const PlanarValues values(planar, quantityIndex);
    std::vector<VertexPC> vertices;
    vertices.reserve(region.edgeIndices.size() * 2);
    forEachEdge(planar, region, boundaryOnly, [&](const GDBPlanarEdge& e) {
        // Each edge gives exactly two vertices, each coloured from its own node's value. No cut is
        // made where the colour changes, so what appears between the ends is left to the drawing.
        vertices.push_back(vertexPC(planePoint(*planar.points[size_t(e.lo)]),
                                    continuousColour(values, legend, e.lo, e.region)));
        vertices.push_back(vertexPC(planePoint(*planar.points[size_t(e.hi)]),
                                    continuousColour(values, legend, e.hi, e.region)));
    });
    return vertices;
}

// The colour is not part of these vertices; it goes to the sink beside them. AddMesh and AddEdges
// differ only in the boundaryOnly they pass here.
std::vector<VertexP> plainSegments(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, bool boundaryOnly)
{
    std::vector<VertexP> vertices;
    vertices.reserve(region.edgeIndices.size() * 2);
    forEachEdge(planar, region, boundaryOnly, [&](const GDBPlanarEdge& e) {
        vertices.push_back(vertexP(planePoint(*planar.points[size_t(e.lo)])));
        vertices.push_back(vertexP(planePoint(*planar.points[size_t(e.hi)])));
    });
    return vertices;
}

} // namespace

// --- dispatch ------------------------------------------------------------------

namespace {

// What a draw mode adds of a region part, in the part's colouring; indexes
// the builder tables below.
enum PartGeometry : int { PartFaces = 0, PartMesh = 1, PartEdges = 2, PartNodes = 3 };

// The dispatch on the draw mode, the same for the three colourings; the mesh
// under solid faces is always plain, in the mesh colour.
template <class Add, class AddMeshColourMesh>
void dispatchDrawMode(int drawMode, int meshMode, Add add, AddMeshColourMesh addMeshColourMesh)
{
    switch (drawMode) {
    case kDrawSolid:
        add(PartFaces);
        break;
    case kDrawMeshed:
        // A mesh mode outside 0 to 2 leaves this draw mode with nothing to draw, while in
        // kDrawSolidAndMeshed it drops only the lines and keeps the faces.
        if (meshModeDraws(meshMode))
            add(PartMesh);
        break;
    case kDrawEdges:
        add(PartEdges);
        break;
    case kDrawSolidAndMeshed:
        // The lines come from the second callback and not from add(PartMesh), since add would
        // colour them like the part and they would not stand out from the faces.
        if (meshModeDraws(meshMode))
            addMeshColourMesh();
        add(PartFaces);
        break;
    case kDrawPointCloud:
        add(PartNodes);
        break;
    default:
        break;
    }
}

using PlainAdd = void (SlicePartBuilder::*)(const GDBPlanarStruct&, const GDBPlanarRegion&, const QColor&);
using ContourAdd = void (SlicePartBuilder::*)(const GDBPlanarStruct&, const GDBPlanarRegion&, const CContourLegend&,
                                              int);
// The order must follow PartGeometry, because its value is the index: add(PartEdges) picks slot 2,
// AddEdges. A new or moved entry has to change in the enum and in all three tables together.
constexpr PlainAdd kPlainAdds[] = {&SlicePartBuilder::AddFaces, &SlicePartBuilder::AddMesh,
                                   &SlicePartBuilder::AddEdges, &SlicePartBuilder::AddNodes};
// Both contour tables keep the slot order of kPlainAdds and share one signature, so
// BuildContourPart can switch between them by pointer alone.
constexpr ContourAdd kContinuousAdds[] = {&SlicePartBuilder::AddContouredFaces, &SlicePartBuilder::AddContouredMesh,
                                          &SlicePartBuilder::AddContouredEdges, &SlicePartBuilder::AddContouredNodes};
constexpr ContourAdd kBandedAdds[] = {&SlicePartBuilder::AddBandedFaces, &SlicePartBuilder::AddBandedMesh,
                                      &SlicePartBuilder::AddBandedEdges, &SlicePartBuilder::AddBandedNodes};

} // namespace

void SlicePartBuilder::BuildPlainPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                      const QColor& colour)
{
    const PlainAdd* adds = kPlainAdds;
    // The given colour applies to whatever add draws, so in kDrawMeshed the lines take it. Only
    // the mesh under solid faces takes the preference's mesh colour instead.
    dispatchDrawMode(
        mDrawMode, mMeshMode, [&](int g) { (this->*adds[g])(planar, region, colour); },
        [&] { AddMesh(planar, region, preferenceMeshColor()); });
}

void SlicePartBuilder::BuildContourPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                        const CContourLegend& legend, int quantityIndex, bool banded)
{
    // banded selects just the table; the draw mode is handled the same for both. The mesh under
    // solid faces goes through AddMesh and so never carries contour colours.
    const ContourAdd* adds = banded ? kBandedAdds : kContinuousAdds;
    dispatchDrawMode(
        mDrawMode, mMeshMode, [&](int g) { (this->*adds[g])(planar, region, legend, quantityIndex); },
        [&] { AddMesh(planar, region, preferenceMeshColor()); });
}

void SlicePartBuilder::BuildContouredPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                          const CContourLegend& legend, int quantityIndex)
{
    BuildContourPart(planar, region, legend, quantityIndex, false);
}

void SlicePartBuilder::BuildBandedPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                       const CContourLegend& legend, int quantityIndex)
{
    BuildContourPart(planar, region, legend, quantityIndex, true);
}

// --- plain ---------------------------------------------------------------------

void SlicePartBuilder::AddFaces(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour)
{
    std::vector<VertexPN> vertices;
    vertices.reserve(region.triangleIndices.size() * 3);
    // One normal serves the whole slice, since all its triangles lie in the same plane.
    const Point3d& n = planar.normal;
    forEachTriangle(planar, region, [&](const GDBPlanarTriangle& t) {
        // Corners are written out for each triangle, with no index list, so a node shared by six
        // triangles appears six times.
        for (int32_t p : {t.p0, t.p1, t.p2})
            vertices.push_back(vertexPN(planePoint(*planar.points[size_t(p)]), n));
    });
    // The electrode flag is only passed on; the sink decides whether it matters. CRenderSlice
    // forwards it to its models and the preview's sink drops it.
    mSink.addFaces(vertices, colour, region.electrode);
}

void SlicePartBuilder::AddMesh(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour)
{
    mSink.addLines(plainSegments(planar, region, false), colour, preferenceMeshWidth());
}

void SlicePartBuilder::AddEdges(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour)
{
    // Boundary lines use the mesh width too, so changing that preference affects both the mesh and
    // the edges mode.
    mSink.addLines(plainSegments(planar, region, true), colour, preferenceMeshWidth());
}

void SlicePartBuilder::AddNodes(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour)
{
    std::vector<VertexP> vertices;
    for (int32_t node : regionNodes(planar, region))
        vertices.push_back(vertexP(planePoint(*planar.points[size_t(node)])));
    mSink.addPoints(vertices, colour);
}

// --- continuous ----------------------------------------------------------------

void SlicePartBuilder::AddContouredFaces(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                     const CContourLegend& legend, int quantityIndex)
{
    const PlanarValues values(planar, quantityIndex);
    std::vector<VertexPNC> vertices;
    vertices.reserve(region.triangleIndices.size() * 3);
    const Point3d& n = planar.normal;
    forEachTriangle(planar, region, [&](const GDBPlanarTriangle& t) {
        // The colour is looked up in the triangle's region, so a node where regions meet can have
        // a different colour on each side.
        for (int32_t p : {t.p0, t.p1, t.p2})
            vertices.push_back(vertexPNC(planePoint(*planar.points[size_t(p)]), n,
                                         continuousColour(values, legend, p, t.region)));
    });
    mSink.addColouredFaces(vertices, region.electrode);
}

void SlicePartBuilder::AddContouredMesh(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                    const CContourLegend& legend, int quantityIndex)
{
    mSink.addColouredLines(continuousSegments(planar, region, legend, quantityIndex, false),
                               preferenceMeshWidth());
}

void SlicePartBuilder::AddContouredEdges(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                     const CContourLegend& legend, int quantityIndex)
{
    mSink.addColouredLines(continuousSegments(planar, region, legend, quantityIndex, true),
                               preferenceMeshWidth());
}

void SlicePartBuilder::AddContouredNodes(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                     const CContourLegend& legend, int quantityIndex)
{
    const PlanarValues values(planar, quantityIndex);
    std::vector<VertexPC> vertices;
    // A node number from regionNodes no longer tells which edge it came from, so the region's own
    // index selects the value set here, in place of an edge's or a triangle's region.
    for (int32_t node : regionNodes(planar, region))
        vertices.push_back(vertexPC(planePoint(*planar.points[size_t(node)]),
                                    continuousColour(values, legend, node, region.index)));
    mSink.addColouredPoints(vertices);
}

// --- banded --------------------------------------------------------------------

void SlicePartBuilder::AddBandedFaces(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                  const CContourLegend& legend, int quantityIndex)
{
    const std::vector<QColor>& palette = legend.palette();
    // Without colours there are no bands to draw.
    if (palette.empty())
        return;
    const PlanarValues values(planar, quantityIndex);
    const BandScale scale(legend, values.isSigned(), values.signMode());
    // Read once, so that collecting the isolines within the loop and sending them after it follow
    // the same setting.
    const bool isolines = preferenceContourEnabled();
    const Point3d& n = planar.normal;

    std::vector<VertexPNC> triangles;
    triangles.reserve(region.triangleIndices.size() * 3);
    std::vector<Point3d> isolineEnds;
    // Shared by all triangles and not cleared in this method, so the loop below relies on
    // splitTriangle to leave just the current triangle's points in the lists from lo to hi.
    std::vector<std::vector<BandPoint>> lists(palette.size());
    forEachTriangle(planar, region, [&](const GDBPlanarTriangle& t) {
        const StepNode corners[3] = {stepNode(planar, values, scale, t.p0, t.region),
                                     stepNode(planar, values, scale, t.p1, t.region),
                                     stepNode(planar, values, scale, t.p2, t.region)};
        const int lo = std::min({corners[0].band, corners[1].band, corners[2].band});
        const int hi = std::max({corners[0].band, corners[1].band, corners[2].band});
        // A triangle within one band is emitted whole. It has no band limit inside it, so it adds
        // no isoline either.
        if (lo == hi) {
            for (const StepNode& c : corners)
                triangles.push_back(vertexPNC(c.position, n, palette[size_t(lo)]));
            return;
        }
        // Corners in bands 1, 1 and 3 give lo 1 and hi 3, so lists 1, 2 and 3 are read afterwards,
        // band 2 included although no corner lies in it.
        splitTriangle(scale, corners, lists);
        for (int j = lo; j <= hi; ++j) {
            const std::vector<BandPoint>& list = lists[size_t(j)];
            const QColor& c = palette[size_t(j)];
            // Fans the band's polygon from its first point: four points give triangles 0, 1, 2 and
            // 0, 2, 3. This needs the points in order around a convex outline. Fewer than three
            // points give nothing, and testing i + 1 < size() avoids subtracting from an unsigned
            // size that may be 0.
            for (size_t i = 1; i + 1 < list.size(); ++i) {
                triangles.push_back(vertexPNC(list[0].position, n, c));
                triangles.push_back(vertexPNC(list[i].position, n, c));
                triangles.push_back(vertexPNC(list[i + 1].position, n, c));
            }
            // Ends from all triangles gather in one list, so the isolines of a part reach the sink
            // as one set of lines and not one for each triangle.
            if (isolines)
                isolinePieces(list, isolineEnds);
        }
    });
    mSink.addColouredFaces(triangles, region.electrode);
    if (!isolines)
        return;
    std::vector<VertexP> segments;
    segments.reserve(isolineEnds.size());
    for (const Point3d& p : isolineEnds)
        segments.push_back(vertexP(p));
    // The isolines have one colour and width from the contour preferences, whatever bands they
    // separate, and are sent after the faces.
    mSink.addLines(segments, preferenceContourColor(), preferenceContourWidth());
}

void SlicePartBuilder::AddBandedMesh(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                 const CContourLegend& legend, int quantityIndex)
{
    mSink.addColouredLines(bandedSegments(planar, region, legend, quantityIndex, false), preferenceMeshWidth());
}

void SlicePartBuilder::AddBandedEdges(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                  const CContourLegend& legend, int quantityIndex)
{
    mSink.addColouredLines(bandedSegments(planar, region, legend, quantityIndex, true), preferenceMeshWidth());
}

void SlicePartBuilder::AddBandedNodes(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                                  const CContourLegend& legend, int quantityIndex)
{
    const std::vector<QColor>& palette = legend.palette();
    // Returning here keeps palette[s.band] below from indexing an empty vector.
    if (palette.empty())
        return;
    const PlanarValues values(planar, quantityIndex);
    const BandScale scale(legend, values.isSigned(), values.signMode());
    std::vector<VertexPC> vertices;
    for (int32_t node : regionNodes(planar, region)) {
        // A point lies in a single band and needs no cutting, so it takes that band's palette
        // colour. A node without a value is coloured as the band of 0.
        const StepNode s = stepNode(planar, values, scale, node, region.index);
        vertices.push_back(vertexPC(s.position, palette[size_t(s.band)]));
    }
    mSink.addColouredPoints(vertices);
}

// --- the slice's parts -----------------------------------------------------------

SliceGeometrySink::~SliceGeometrySink() = default;

int sliceColourMode(bool contoursOn, int contourType, int regionColourType)
{
    // Contours outrank the region colouring: with contoursOn true, regionColourType is not looked
    // at. So (true, 2, 1) gives SliceColourStepped, (false, 2, 1) gives SliceColourRegions, and
    // (false, 2, 5) gives SliceColourNone.
    if (contoursOn)
        return contourType != 0 ? SliceColourStepped : SliceColourContinuous;
    if (regionColourType == 1)
        return SliceColourRegions;
    if (regionColourType == 0)
        return SliceColourMaterials;
    return SliceColourNone;
}

void BuildSliceParts(const Slice& slice, const GDBPlanarStruct& planar, int colourMode, bool contoursOn,
                     int regionColourType, const CContourLegend* legend, int quantityIndex, SlicePartBuilder& builder)
{
    constexpr int kMaterialColourType = 0;
    constexpr int kRegionColourType = 1;
    // A legend that exists but is not shown in the browser counts as invalid, which turns
    // contoured materials back to their material colour below.
    const bool legendValid = legend && legend->isShownInBrowser();
    for (const SliceMaterialPart* group : slice.materialParts) {
        // The test for a null group must stay ahead of the material code, which is read through
        // that pointer.
        if (group->hidden || !group->group || isSuppressedMaterial(group->group->materialCode))
            continue;
        // Started afresh for each material, so that a fallback chosen for one does not carry over
        // to the next.
        int g = colourMode;
        // With colourMode SliceColourStepped and regionColourType 1, a material that is not
        // contoured becomes SliceColourRegions. A contoured one stays stepped while the legend is
        // valid and otherwise becomes SliceColourMaterials, not SliceColourRegions, even though
        // the region type is 1.
        if (contoursOn) {
            if (regionColourType == kMaterialColourType && !group->contoured)
                g = SliceColourMaterials;
            else if (regionColourType == kRegionColourType && !group->contoured)
                g = SliceColourRegions;
            else if (!legendValid)
                g = SliceColourMaterials;
        }
        // Covers a contour colourMode passed with contoursOn false, where the block above is
        // skipped. It guarantees that *legend below is never taken from a null pointer.
        if ((g == SliceColourContinuous || g == SliceColourStepped) && !legend)
            g = SliceColourMaterials;
        for (const SliceRegionPart* part : group->regionParts) {
            if (part->hidden || !part->region)
                continue;
            switch (g) {
            case SliceColourRegions:
                builder.BuildPlainPart(planar, *part->region, part->colour);
                break;
            case SliceColourContinuous:
                builder.BuildContouredPart(planar, *part->region, *legend, quantityIndex);
                break;
            case SliceColourStepped:
                builder.BuildBandedPart(planar, *part->region, *legend, quantityIndex);
                break;
            // SliceColourMaterials has no case of its own and lands here, as does any other
            // remaining value. The colour is the material's, shared by its regions, while
            // SliceColourRegions uses the colour of each part.
            default:
                builder.BuildPlainPart(planar, *part->region, group->group->colour);
                break;
            }
        }
    }
}

// --- the 3D slice's models as the builders' sink ---------------------------------

void CRenderSlice::addFaces(const std::vector<VertexPN>& v, const QColor& c, bool electrode)
{
    // Each sink call appends a chunk and replaces nothing, so parts built one after another gather
    // in the same model, each with its own colour.
    solidModel->addChunk(v, c, electrode);
}

void CRenderSlice::addColouredFaces(const std::vector<VertexPNC>& v, bool electrode)
{
    // No colour argument here, as the vertices carry their own.
    blendedSolidModel->addChunk(v, electrode);
}

void CRenderSlice::addLines(const std::vector<VertexP>& v, const QColor& c, int width)
{
    lineModel->addChunk(v, c, width);
}

void CRenderSlice::addColouredLines(const std::vector<VertexPC>& v, int width) { blendedLineModel->addChunk(v, width); }

void CRenderSlice::addPoints(const std::vector<VertexP>& v, const QColor& c) { pointModel->addChunk(v, c); }

void CRenderSlice::addColouredPoints(const std::vector<VertexPC>& v) { contourPointModel->addChunk(v); }

void CRenderSlice::BuildPlainPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, int drawMode,
                                  int meshMode, const QColor& colour)
{
    // The builder lives for this one call and writes through the sink functions above into this
    // renderer's models.
    SlicePartBuilder(*this, drawMode, meshMode).BuildPlainPart(planar, region, colour);
}

} // namespace Zp3d
