#pragma once
// The rules every region builder shares (plain, continuous and stepped): the
// geometry a region contributes (its faces as triangles, its surface and
// feature edges, its element edges, those inside the mesh cylinder, its
// nodes) and how a node's value for a region is found. Internal to the
// renderers.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

#include <zp3d/geometry/gdb_structure.h>

#include <QColor>

#include <algorithm>
#include <vector>

namespace Zp3d {
namespace RegionSources {

inline void position(const GDBStructure& g, int32_t node, float out[3])
{
    const Point3d& p = g.nodes[size_t(node)]->position;
    out[0] = float(p.x);
    out[1] = float(p.y);
    out[2] = float(p.z);
}

inline VertexP vertexP(const GDBStructure& g, int32_t node)
{
    VertexP v;
    position(g, node, &v.x);
    return v;
}

inline VertexPC vertexPC(const GDBStructure& g, int32_t node, const QColor& c)
{
    VertexPC v;
    position(g, node, &v.x);
    v.r = float(c.redF());
    v.g = float(c.greenF());
    v.b = float(c.blueF());
    v.a = float(c.alphaF());
    return v;
}

inline VertexPN vertexPN(const GDBStructure& g, int32_t node, const Point3d& n)
{
    VertexPN v;
    position(g, node, &v.x);
    v.nx = float(n.x);
    v.ny = float(n.y);
    v.nz = float(n.z);
    return v;
}

inline VertexPNC vertexPNC(const GDBStructure& g, int32_t node, const Point3d& n, const QColor& c)
{
    VertexPNC v;
    position(g, node, &v.x);
    v.nx = float(n.x);
    v.ny = float(n.y);
    v.nz = float(n.z);
    v.r = float(c.redF());
    v.g = float(c.greenF());
    v.b = float(c.blueF());
    v.a = float(c.alphaF());
    return v;
}

// The faces numbered [first, last) of the region, in order: a triangle
// gives (0, 1, 2), a quad (0, 1, 2) and (0, 2, 3); visit(face, a, b, c)
// with global node indices.
template <class Visit>
void forEachFaceTriangle(const GDBStructure& g, const GDBRegion& region, size_t first, size_t last, Visit visit)
{
    for (size_t i = first; i < last && i < region.faceIds.size(); ++i) {
        const GDBFace& f = *g.faces[size_t(region.faceIds[i])];
        if (f.kind() == 0) {
            visit(f, f.node(0), f.node(1), f.node(2));
        } else if (f.kind() == 1) {
            visit(f, f.node(0), f.node(1), f.node(2));
            visit(f, f.node(0), f.node(2), f.node(3));
        }
    }
}

// Each face of the region, so.
template <class Visit>
void forEachFaceTriangle(const GDBStructure& g, const GDBRegion& region, Visit visit)
{
    forEachFaceTriangle(g, region, 0, region.faceIds.size(), visit);
}

// The region's surface edges in order, or only its feature edges.
template <class Visit>
void forEachSurfaceEdge(const GDBStructure& g, const GDBRegion& region, bool featureOnly, Visit visit)
{
    for (int32_t id : region.edgeIds) {
        const GDBEdge& e = *g.edges[size_t(id)];
        if (!featureOnly || e.feature)
            visit(e.lowNode, e.highNode, e.region);
    }
}

// The region's unique element edges in order, or those with both ends
// inside the cylinder; the value region is the region itself.
template <class Visit>
void forEachElementEdge(const GDBStructure& g, const GDBRegion& region, const MeshCylinder* cylinder, Visit visit)
{
    for (const auto& [a, b] : g.elementEdges(region)) {
        if (cylinder && (!cylinder->contains(g.nodes[size_t(a)]->position) ||
                         !cylinder->contains(g.nodes[size_t(b)]->position)))
            continue;
        visit(a, b, region.id);
    }
}

// The region's nodes in ascending index: the ends of its surface edges when
// it has no elements, else the ends of its element edges.
inline std::vector<int32_t> regionNodes(const GDBStructure& g, const GDBRegion& region)
{
    std::vector<int32_t> nodes;
    if (region.elementIds.empty()) {
        nodes.reserve(region.edgeIds.size() * 2);
        for (int32_t id : region.edgeIds) {
            nodes.push_back(g.edges[size_t(id)]->lowNode);
            nodes.push_back(g.edges[size_t(id)]->highNode);
        }
    } else {
        nodes.reserve(g.elementEdges(region).size() * 2);
        for (const auto& [a, b] : g.elementEdges(region)) {
            nodes.push_back(a);
            nodes.push_back(b);
        }
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
}

// How the contour builders find a node's value of the contoured quantity.
class NodeValues {
public:
    NodeValues(const GDBStructure& g, int quantityIndex);

    // The raw value in the node's set for the region; false (value 0) when
    // the node has no such set or the quantity is not in the list.
    bool value(int32_t node, int32_t region, double& v) const;
    // "Net Doping" with "/Miscellaneous/NetDopingOption" 1 is mapped signed.
    bool isSigned() const { return mSigned; }
    // For the band index: 1 signed net doping, 2 "Abs Net Doping", else 0.
    int signMode() const { return mSignMode; }

private:
    const GDBStructure& mGeometry;
    int mQuantity;
    bool mPresent;
    bool mSigned;
    int mSignMode;
};

} // namespace RegionSources
} // namespace Zp3d
