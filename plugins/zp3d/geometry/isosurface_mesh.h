#pragma once
// The surface on which one scalar quantity equals one value, extracted from
// the geometry's volume elements one by one: tetrahedra directly, prisms
// after a split into three tetrahedra that agrees across shared quad faces.
// Each tetrahedron is examined through the edges the surface crosses and the
// nodes that lie on it (in a fixed order that decides vertex order and so the
// side of every normal), never through a table of cases. A vertex is shared
// by every element that finds it on the same mesh edge (or node) at the same
// float coordinates; the search goes by the edge's lower node, never by a
// hash of the coordinates. Large meshes are worked in chunks by several
// threads; the vertices and triangles come out the same, in the same order,
// as from one pass in element order, whatever the thread count.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zp3d {

class GDBElement;
class GDBImpurity;
class GDBStructure;
struct GDBMaterial;

// The side of a node value relative to the iso value.
enum class IsoSide : uint8_t { Below = 0, On = 1, Above = 2 };

// Values closer to the iso value than this (absolute, in the quantity's
// possibly logarithmic units) lie on the surface.
constexpr double kIsoOnTolerance = 1e-6;
// A point lies on an element face when its distance from the face's plane is
// below this (model units).
constexpr double kIsoFacePlaneTolerance = 1e-4;

struct IsoVertex {
    float x, y, z;
};

struct IsosurfaceTriangle {
    uint32_t a, b, c;
    float nx, ny, nz; // unit normal, or zero for a triangle without area
};
static_assert(sizeof(IsosurfaceTriangle) == 24, "IsosurfaceTriangle is three indices and three floats");

struct IsosurfaceEdge {
    uint32_t a, b;
};
static_assert(sizeof(IsosurfaceEdge) == 8, "IsosurfaceEdge is two indices");

// The edges of a tetrahedron as local node pairs, and for each edge the four
// edges that share a node with it, in the order the quad cycle follows them.
extern const int TetrahedronEdges[6][2];
extern const int TetrahedronEdgeNeighbours[6][4];
// Row m lists the prism's local nodes in the order that brings node m first.
extern const int PrismRotations[6][6];

// The prism's three tetrahedra (12 local node numbers), split through its
// node of smallest global index so that neighbours cut shared quads alike.
void GDBPrismSplitTetrahedra(const GDBElement& prism, int out[12]);

// The node value of a quantity as the extraction compares it: the raw value
// or, for a logarithmic quantity, -log10|v| below 0, "/Miscellaneous/LogZero"
// at 0 and log10 v above.
double isoNodeValue(double raw, bool logarithmic, double logZero);

// Whether an extraction marks the vertices on region-boundary faces, which
// only the outline of a junction needs (it costs a look at every neighbour of
// every element the surface meets).
enum class IsoOutline : uint8_t { Without, With };

// The builder of one extraction; used once and discarded.
class CIsosurfaceMesh {
public:
    CIsosurfaceMesh() = default;
    CIsosurfaceMesh(const CIsosurfaceMesh&) = delete;
    CIsosurfaceMesh& operator=(const CIsosurfaceMesh&) = delete;

    // Fills the builder from the elements of the material group's regions
    // (every region without a group).
    void Extract(const GDBStructure& structure, const GDBImpurity& quantity, const GDBMaterial* group, double isoValue,
                 IsoOutline outline = IsoOutline::With);
    // Appends the edges of triangles whose two ends both lie on a region
    // boundary; for junctions. Nothing after an extraction without outline.
    void BuildOutlineEdges(std::vector<IsosurfaceEdge>& edges) const;

    // A new vertex at the point (as floats); no search.
    uint32_t AddVertex(double x, double y, double z);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

    const std::vector<IsoVertex>& vertices() const { return mVertices; }
    const std::vector<IsosurfaceTriangle>& triangles() const { return mTriangles; }
    std::vector<IsoVertex>& vertices() { return mVertices; }
    std::vector<IsosurfaceTriangle>& triangles() { return mTriangles; }
    // False for every vertex of an extraction without outline.
    bool isBoundaryVertex(uint32_t index) const { return index < mBoundary.size() && mBoundary[index] != 0; }

private:
    std::vector<uint8_t> mBoundary; // per vertex: on a region-boundary face
    std::vector<IsoVertex> mVertices;
    std::vector<IsosurfaceTriangle> mTriangles;
};

} // namespace Zp3d
