// The region builders in one colour and in continuous contour colours: one
// pass over the region's faces, edges or nodes, one chunk per region.
#include <zp3d/render/region_sources.h>
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_region.h>

#include <zp3d/scene/scene_overlays.h>

#include <zp3d/geometry/gdb_services.h>

#include <algorithm>

namespace Zp3d {

namespace RegionSources {

// Turns a region's faces, edges and nodes into vertex lists and hands them to the matching render
// model, either in one colour or with a contour colour at each vertex. NodeValues looks up the
// chosen quantity for a node within a region, and continuousColour sends that value through the
// legend. An index outside the quantity list, negative ones included, makes every lookup report no
// value. Line and point builders make one chunk per call, while the face builders cut the faces
// into ranges and offer the remainder to continueRegion. Geometry, region and legend are held by
// reference in such a remainder.
NodeValues::NodeValues(const GDBStructure& g, int quantityIndex)
    : mGeometry(g), mQuantity(quantityIndex), mPresent(quantityIndex >= 0 && size_t(quantityIndex) < g.impurities.size())
{
    const int kind = mPresent ? g.impurities[size_t(quantityIndex)]->netDopingKind : 0;
    mSigned = kind == 1 && preferenceNetDopingOption() == 1;
    mSignMode = mSigned ? 1 : kind == 2 ? 2 : 0;
}

// The value depends on the region as well as the node, so a node shared by two regions can have a
// different value in each. v is 0 whenever the result is false, but a true result can also carry
// 0, so callers must test the result. The node index is not checked.
bool NodeValues::value(int32_t node, int32_t region, double& v) const
{
    v = 0.0;
    if (!mPresent)
        return false;
    const GDBValueSet* set = mGeometry.nodes[size_t(node)]->valueSet(region);
    if (!set)
        return false;
    v = set->value(mQuantity);
    return true;
}

} // namespace RegionSources

using namespace RegionSources;

namespace {

// The continuous colour of a node: its mapped value on the legend's scale,
// or the unmapped 0 without a value.
QColor continuousColour(const NodeValues& values, const CContourLegend& legend, int32_t node, int32_t region)
{
    double v = 0.0;
    if (!values.value(node, region, v))
        return legend.colorAt(0.0, false);
    // The sign flag goes into both calls, so that the value is mapped and then coloured on the
    // same kind of scale.
    return legend.colorAt(legend.mapValue(v, values.isSigned()), values.isSigned());
}

} // namespace

// Builds the faces from firstFace on, in ranges of at most kFacesPerChunk. If the limit were 1000,
// a region of 2500 faces would give the ranges 0 to 999, 1000 to 1999 and 2000 to 2499. A region
// without faces passes through once with an empty list, which the model ignores.
void CRenderRegion::addSolidFaces(const GDBStructure& g, const GDBRegion& region, const QColor& colour,
                                  bool transparent, size_t firstFace)
{
    for (size_t first = firstFace;;) {
        const size_t last = std::min(region.faceIds.size(), first + kFacesPerChunk);
        std::vector<VertexPN> vertices;
        // Room for two triangles per face, as for a quadrilateral; this is a reserve, not a limit.
        vertices.reserve((last - first) * 6);
        forEachFaceTriangle(g, region, first, last, [&](const GDBFace& f, int32_t a, int32_t b, int32_t c) {
            // All vertices of a face share its one normal, which gives flat shading; vertices are
            // therefore not shared between faces.
            const Point3d& n = f.normal();
            vertices.push_back(vertexPN(g, a, n));
            vertices.push_back(vertexPN(g, b, n));
            vertices.push_back(vertexPN(g, c, n));
        });
        // The transparent model converts the colour itself, so the original colour is passed in
        // both branches.
        if (transparent)
            transparentSolid->addChunk(vertices, colour, region.electrode);
        else
            solid->addChunk(vertices, colour, region.electrode);
        if (last >= region.faceIds.size())
            return;
        // The rest resumes at last, the first face not yet uploaded. g and region are captured by
        // reference and refer to the caller's objects, which must outlive the queue; colour and
        // last are copies.
        if (continueRegion([=, &g, &region] { addSolidFaces(g, region, colour, transparent, last); }))
            return;
        // Reached when the build is not sliced: the loop then uploads the remaining ranges in the
        // same call.
        first = last;
    }
}

namespace {

// source is a callable that receives the visitor and calls it once for each edge it delivers, so
// the surface and element walks share this code. reserve counts edges, hence two vertices for
// each.
template <class Source>
std::vector<VertexP> plainSegments(const GDBStructure& g, size_t reserve, Source source)
{
    std::vector<VertexP> vertices;
    vertices.reserve(reserve * 2);
    source([&](int32_t a, int32_t b, int32_t) {
        vertices.push_back(vertexP(g, a));
        vertices.push_back(vertexP(g, b));
    });
    return vertices;
}

// Like plainSegments, but each end gets the colour of its own node, so the colour can change along
// the edge. The value is looked up in the region that the walk reports with the edge.
template <class Source>
std::vector<VertexPC> continuousSegments(const GDBStructure& g, size_t reserve, const NodeValues& values,
                                         const CContourLegend& legend, Source source)
{
    std::vector<VertexPC> vertices;
    vertices.reserve(reserve * 2);
    source([&](int32_t a, int32_t b, int32_t region) {
        vertices.push_back(vertexPC(g, a, continuousColour(values, legend, a, region)));
        vertices.push_back(vertexPC(g, b, continuousColour(values, legend, b, region)));
    });
    return vertices;
}

} // namespace

// The false asks the walk for the surface edges without the feature restriction; addFeatureEdges
// makes the same walk with true.
void CRenderRegion::addFaceMesh(const GDBStructure& g, const GDBRegion& region, const QColor& colour)
{
    line->addChunk(plainSegments(g, region.edgeIds.size(),
                                 [&](auto visit) { forEachSurfaceEdge(g, region, false, visit); }),
                   colour, preferenceMeshWidth());
}

// A null cylinder means the element edges are walked without a cylinder; addVolumeMesh differs in
// passing one.
void CRenderRegion::addElementMesh(const GDBStructure& g, const GDBRegion& region, const QColor& colour)
{
    line->addChunk(plainSegments(g, g.elementEdges(region).size(),
                                 [&](auto visit) { forEachElementEdge(g, region, nullptr, visit); }),
                   colour, preferenceMeshWidth());
}

void CRenderRegion::addVolumeMesh(const GDBStructure& g, const GDBRegion& region, const QColor& colour,
                                  const MeshCylinder& cylinder)
{
    // The reserve is the count for the region's whole element mesh, whatever the cylinder leaves
    // of it.
    line->addChunk(plainSegments(g, g.elementEdges(region).size(),
                                 [&](auto visit) { forEachElementEdge(g, region, &cylinder, visit); }),
                   colour, preferenceMeshWidth());
}

void CRenderRegion::addFeatureEdges(const GDBStructure& g, const GDBRegion& region, const QColor& colour)
{
    line->addChunk(plainSegments(g, region.edgeIds.size(),
                                 [&](auto visit) { forEachSurfaceEdge(g, region, true, visit); }),
                   colour, preferenceMeshWidth());
}

// The point model takes no size here; it draws its chunks at one fixed size.
void CRenderRegion::addNodePoints(const GDBStructure& g, const GDBRegion& region, const QColor& colour)
{
    const std::vector<int32_t> nodes = regionNodes(g, region);
    std::vector<VertexP> vertices;
    vertices.reserve(nodes.size());
    for (int32_t node : nodes)
        vertices.push_back(vertexP(g, node));
    point->addChunk(vertices, colour);
}

// Cuts the faces into ranges as addSolidFaces does. The lookup object is built anew for each
// queued rest, because the rest carries the quantity index and not the values.
void CRenderRegion::addContinuousFaces(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                       int quantityIndex, bool transparent, size_t firstFace)
{
    const NodeValues values(g, quantityIndex);
    auto colourOf = [&](int32_t node, int32_t faceRegion) {
        const QColor c = continuousColour(values, legend, node, faceRegion);
        // The transparent colour is applied per vertex here, because the blended model has no
        // chunk colour to convert and takes the vertices as they come.
        return transparent ? transparentColour(c) : c;
    };
    for (size_t first = firstFace;;) {
        const size_t last = std::min(region.faceIds.size(), first + kFacesPerChunk);
        std::vector<VertexPNC> vertices;
        vertices.reserve((last - first) * 6);
        forEachFaceTriangle(g, region, first, last, [&](const GDBFace& f, int32_t a, int32_t b, int32_t c) {
            const Point3d& n = f.normal();
            // The value is looked up in the face's own region, and each corner is coloured by its
            // own node, so the colour can vary across the triangle while the normal stays
            // constant.
            vertices.push_back(vertexPNC(g, a, n, colourOf(a, f.region())));
            vertices.push_back(vertexPNC(g, b, n, colourOf(b, f.region())));
            vertices.push_back(vertexPNC(g, c, n, colourOf(c, f.region())));
        });
        if (transparent)
            transparentBlendedSolid->addChunk(vertices, region.electrode);
        else
            blendedSolid->addChunk(vertices, region.electrode);
        if (last >= region.faceIds.size())
            return;
        // The legend outlives the build, as it does for the region's own work.
        if (continueRegion([=, &g, &region, &legend] {
                addContinuousFaces(g, region, legend, quantityIndex, transparent, last);
            }))
            return;
        // Without slicing the next range follows at once, reusing the same lookup object.
        first = last;
    }
}

// The contoured twin of addFaceMesh: same edges and width, but the colour comes from the vertices
// and the lines go into the blended line model.
void CRenderRegion::addContinuousFaceMesh(const GDBStructure& g, const GDBRegion& region,
                                          const CContourLegend& legend, int quantityIndex)
{
    const NodeValues values(g, quantityIndex);
    blendedLine->addChunk(continuousSegments(g, region.edgeIds.size(), values, legend,
                                             [&](auto visit) { forEachSurfaceEdge(g, region, false, visit); }),
                          preferenceMeshWidth());
}

void CRenderRegion::addContinuousElementMesh(const GDBStructure& g, const GDBRegion& region,
                                             const CContourLegend& legend, int quantityIndex)
{
    const NodeValues values(g, quantityIndex);
    blendedLine->addChunk(continuousSegments(g, g.elementEdges(region).size(), values, legend,
                                             [&](auto visit) { forEachElementEdge(g, region, nullptr, visit); }),
                          preferenceMeshWidth());
}

// The cylinder reaches the edge walk alone; values and colours are found as in the element mesh.
void CRenderRegion::addContinuousVolumeMesh(const GDBStructure& g, const GDBRegion& region,
                                            const CContourLegend& legend, int quantityIndex,
                                            const MeshCylinder& cylinder)
{
    const NodeValues values(g, quantityIndex);
    blendedLine->addChunk(continuousSegments(g, g.elementEdges(region).size(), values, legend,
                                             [&](auto visit) { forEachElementEdge(g, region, &cylinder, visit); }),
                          preferenceMeshWidth());
}

// Gives the edges-only drawing of a contoured region its contour colours.
void CRenderRegion::addContinuousFeatureEdges(const GDBStructure& g, const GDBRegion& region,
                                              const CContourLegend& legend, int quantityIndex)
{
    const NodeValues values(g, quantityIndex);
    blendedLine->addChunk(continuousSegments(g, region.edgeIds.size(), values, legend,
                                             [&](auto visit) { forEachSurfaceEdge(g, region, true, visit); }),
                          preferenceMeshWidth());
}

void CRenderRegion::addContinuousNodePoints(const GDBStructure& g, const GDBRegion& region,
                                            const CContourLegend& legend, int quantityIndex)
{
    const NodeValues values(g, quantityIndex);
    const std::vector<int32_t> nodes = regionNodes(g, region);
    std::vector<VertexPC> vertices;
    vertices.reserve(nodes.size());
    // A bare node brings no region with it, unlike a face or an edge from the walks, so the value
    // is looked up under the region's own id.
    for (int32_t node : nodes)
        vertices.push_back(vertexPC(g, node, continuousColour(values, legend, node, region.id)));
    contourPoint->addChunk(vertices);
}

} // namespace Zp3d
