#pragma once
// The pieces the two plane cuts share, open to the tests: the side of each
// node, the crossing of a node pair, and the face table of the surface-mesh
// cut that says which node pairs and on-plane nodes a triangle or quad half
// contributes.

#include <zp3d/geometry/gdb_primitives.h>

#include <cstdint>
#include <vector>

namespace Zp3d {

class GDBElement;
class GDBNode;
class GDBPlanarStruct;
class GDBRegion;
class GDBStructure;

// The side of a node: below the plane, on it (within 1e-12), above it.
enum NodeSide : uint8_t { SideBelow = 0, SideOn = 1, SideAbove = 2 };

std::vector<uint8_t> classifyNodes(const std::vector<GDBNode*>& nodes, const double plane[4]);

// The crossing of the segment between two nodes with the plane. It is
// computed from the node with the lower id to the higher one, so that every
// element and face sharing the pair gets the very same point; t is the
// fraction of the way from `from` to `to`. False when the segment does not
// meet the plane (then point and t are unchanged).
bool intersectNodePair(const std::vector<GDBNode*>& nodes, const double plane[4], int32_t from, int32_t to,
                       Point3d& point, double& t);

// What the face table lists for one triangle or quad half.
enum FacePart { FaceTriangle = 0, FaceQuadHalfA = 1, FaceQuadHalfB = 2 };

// A crossing pair (first, second: face corner numbers) or, with second -1,
// an on-plane corner.
struct FaceCutItem {
    int8_t first;
    int8_t second;
};

// The items of a triangle (N0, N1, N2), of quad half A (N0, N1, N2) or of
// quad half B (N0, N3, N2), whose own first, second and third nodes have the
// given sides. Corners are numbered as in the face (N0..N3). Returns the
// count (0 to 2); crossing pairs come before on-plane nodes.
int faceCutItems(FacePart part, uint8_t first, uint8_t second, uint8_t third, FaceCutItem items[2]);

// One segment of the surface-mesh cut: indices into the cut points, and the
// region (the database region while faces are cut, the planar one after).
struct SurfaceSegment {
    int32_t lo;
    int32_t hi;
    int32_t region;
};
inline bool operator<(const SurfaceSegment& a, const SurfaceSegment& b)
{
    if (a.lo != b.lo)
        return a.lo < b.lo;
    if (a.hi != b.hi)
        return a.hi < b.hi;
    return a.region < b.region;
}
inline bool operator==(const SurfaceSegment& a, const SurfaceSegment& b)
{
    return a.lo == b.lo && a.hi == b.hi && a.region == b.region;
}

// The edges of one element for the volume-mesh cut, in the element's fixed
// edge order, with the crossing flag of each.
struct ElementEdgeList {
    struct Edge {
        int32_t first;
        int32_t second;
        bool crossing;
    };
    const GDBElement* element = nullptr;
    int32_t crossingCount = 0;
    int32_t onPlaneCount = 0;
    int edgeCount = 0;
    Edge edges[9];

    explicit ElementEdgeList(const GDBElement& e);
    // An edge crosses when one end is above and the other below; returns the
    // crossing edges plus the element's nodes on the plane.
    int32_t classify(const std::vector<uint8_t>& sides);
};

// The element lies on the plane with a face: the neighbour across that face
// is marked done, so that it does not give the face a second time.
void markFaceInPlane(const GDBElement& element, const std::vector<uint8_t>& sides, std::vector<uint8_t>& done);

} // namespace Zp3d
