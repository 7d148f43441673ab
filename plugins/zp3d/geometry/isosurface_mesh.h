#pragma once
// The surface on which one scalar quantity equals one value, extracted from
// the geometry's volume elements one by one: tetrahedra directly, prisms
// after a split into three tetrahedra that agrees across shared quad faces.
// Each tetrahedron is examined through the edges the surface crosses and the
// nodes that lie on it (in a fixed order that decides vertex order and so the
// side of every normal), never through a table of cases. A vertex is shared
// by every element that finds it on the same mesh edge (or node) at the same
// float coordinates; the search goes by the edge's lower node, never by a
// hash of the coordinates.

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

// The builder of one extraction; used once and discarded.
class CIsosurfaceMesh {
public:
    CIsosurfaceMesh() = default;
    CIsosurfaceMesh(const CIsosurfaceMesh&) = delete;
    CIsosurfaceMesh& operator=(const CIsosurfaceMesh&) = delete;

    // Fills the builder from the elements of the material group's regions
    // (every region without a group).
    void Extract(const GDBStructure& structure, const GDBImpurity& quantity, const GDBMaterial* group,
                 double isoValue);
    // Appends the edges of triangles whose two ends both lie on a region
    // boundary; for junctions.
    void BuildOutlineEdges(std::vector<IsosurfaceEdge>& edges) const;

    // A new vertex at the point (as floats); no search.
    uint32_t AddVertex(double x, double y, double z);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

    const std::vector<IsoVertex>& vertices() const { return mVertices; }
    const std::vector<IsosurfaceTriangle>& triangles() const { return mTriangles; }
    std::vector<IsoVertex>& vertices() { return mVertices; }
    std::vector<IsosurfaceTriangle>& triangles() { return mTriangles; }
    bool isBoundaryVertex(uint32_t index) const { return index < mBoundary.size() && mBoundary[index] != 0; }

private:
    // A vertex already made on the edge from a lower node to higher (higher
    // == lower: the node itself); next is the lower node's next entry or -1.
    struct EdgeVertex {
        int32_t higher;
        uint32_t vertex;
        int32_t next;
    };

    // The value-set slot of a node in a region (the first of equals); -1 when none.
    int valueSetSlot(int32_t node, int32_t region) const
    {
        for (uint32_t k = mSlotStart[size_t(node)], end = mSlotStart[size_t(node) + 1]; k < end; ++k)
            if (mSlotRegion[k] == region)
                return int(k);
        return -1;
    }
    void addTetrahedron(const GDBStructure& structure, const GDBElement& element, const int32_t global[4],
                        const int slot[4], uint32_t boundaryFaces);
    uint32_t nodeVertex(const GDBStructure& structure, const GDBElement& element, uint32_t boundaryFaces,
                        int32_t node);
    uint32_t crossingVertex(const GDBStructure& structure, const GDBElement& element, uint32_t boundaryFaces,
                            int32_t nodeP, int slotP, int32_t nodeQ, int slotQ);
    void markBoundary(const GDBStructure& structure, const GDBElement& element, uint32_t faces, uint32_t vertex,
                      double x, double y, double z);

    // Per extraction: the quantity and, flat by the position of each value
    // set (first set of node i at mSlotStart[i]), its region, compared value and side.
    int32_t mQuantityIndex = 0;
    bool mLogarithmic = false;
    double mLogZero = 0.0;
    double mIsoValue = 0.0;
    std::vector<uint32_t> mSlotStart;
    std::vector<int32_t> mSlotRegion;
    std::vector<double> mSlotValue;
    std::vector<IsoSide> mSides;
    // Per node the region and side of its one value set; region -1 without a
    // set, kSeveralSets with more (then the slots decide).
    struct NodeSide {
        int32_t region;
        uint8_t side;
    };
    static constexpr int32_t kSeveralSets = INT32_MIN;
    std::vector<NodeSide> mNodeSides;
    // The vertices found so far, chained by the lower node of their edge.
    std::vector<int32_t> mFirstEdgeVertex;
    std::vector<EdgeVertex> mEdgeVertices;

    std::vector<uint8_t> mBoundary; // per vertex: on a region-boundary face
    std::vector<IsoVertex> mVertices;
    std::vector<IsosurfaceTriangle> mTriangles;
};

} // namespace Zp3d
