// The surface-mesh cut: every boundary face that meets the plane gives one
// segment; the segments become the planar points and edges of their regions,
// and each region's closed outlines are traced. An edge lying in the plane is
// taken only from the face whose third node is above it, so two faces sharing
// it give it once, and the diagonal of a quad never yields a cut point.
#include <zp3d/geometry/gdb_cut.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/plane_helpers.h>

#include <misc/misc_loops.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace Zp3d {

namespace {

// A node closer to the plane than this lies on it.
constexpr double kOnPlaneDistance = 1e-12;

constexpr int8_t kNode = -1;

// One row of the face table: the items of a triangle, of quad half A and of
// quad half B for one combination of sides, in the order they are taken.
struct FaceRow {
    uint8_t sides[3];
    int count[3];
    FaceCutItem items[3][2];
};

// Every combination that contributes; all others give nothing (all three on
// one side, one node touching the plane, all three in it, and an in-plane
// edge whose third node is below). Half B is (N0, N3, N2): its items name
// the quad's corners.
const FaceRow kFaceTable[] = {
    {{0, 0, 2}, {2, 1, 1}, {{{0, 2}, {1, 2}}, {{1, 2}, {0, 0}}, {{2, 3}, {0, 0}}}},
    {{2, 2, 0}, {2, 1, 1}, {{{0, 2}, {1, 2}}, {{1, 2}, {0, 0}}, {{2, 3}, {0, 0}}}},
    {{0, 2, 0}, {2, 2, 2}, {{{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}, {{0, 3}, {2, 3}}}},
    {{2, 0, 2}, {2, 2, 2}, {{{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}, {{0, 3}, {2, 3}}}},
    {{0, 2, 2}, {2, 1, 1}, {{{0, 1}, {0, 2}}, {{0, 1}, {0, 0}}, {{0, 3}, {0, 0}}}},
    {{2, 0, 0}, {2, 1, 1}, {{{0, 1}, {0, 2}}, {{0, 1}, {0, 0}}, {{0, 3}, {0, 0}}}},
    {{0, 1, 2}, {2, 1, 1}, {{{0, 2}, {1, kNode}}, {{1, kNode}, {0, 0}}, {{3, kNode}, {0, 0}}}},
    {{2, 1, 0}, {2, 1, 1}, {{{0, 2}, {1, kNode}}, {{1, kNode}, {0, 0}}, {{3, kNode}, {0, 0}}}},
    {{0, 2, 1}, {2, 2, 2}, {{{0, 1}, {2, kNode}}, {{0, 1}, {2, kNode}}, {{0, 3}, {2, kNode}}}},
    {{2, 0, 1}, {2, 2, 2}, {{{0, 1}, {2, kNode}}, {{0, 1}, {2, kNode}}, {{0, 3}, {2, kNode}}}},
    {{1, 0, 2}, {2, 2, 2}, {{{1, 2}, {0, kNode}}, {{1, 2}, {0, kNode}}, {{2, 3}, {0, kNode}}}},
    {{1, 2, 0}, {2, 2, 2}, {{{1, 2}, {0, kNode}}, {{1, 2}, {0, kNode}}, {{2, 3}, {0, kNode}}}},
    {{1, 1, 2}, {2, 2, 2}, {{{0, kNode}, {1, kNode}}, {{0, kNode}, {1, kNode}}, {{0, kNode}, {3, kNode}}}},
    {{1, 2, 1}, {2, 2, 2}, {{{0, kNode}, {2, kNode}}, {{0, kNode}, {2, kNode}}, {{0, kNode}, {2, kNode}}}},
    {{2, 1, 1}, {2, 2, 2}, {{{1, kNode}, {2, kNode}}, {{1, kNode}, {2, kNode}}, {{2, kNode}, {3, kNode}}}},
};

// The table by side combination (first * 9 + second * 3 + third), -1 for none.
struct FaceTableIndex {
    int8_t row[27];
    FaceTableIndex()
    {
        std::memset(row, -1, sizeof row);
        for (size_t r = 0; r < sizeof kFaceTable / sizeof kFaceTable[0]; ++r) {
            const uint8_t* s = kFaceTable[r].sides;
            row[s[0] * 9 + s[1] * 3 + s[2]] = int8_t(r);
        }
    }
};

// Exact equality of cut points, so that the same crossing from two faces is
// one cut point (the crossing of a node pair is computed one way only).
struct PointKey {
    uint64_t bits[3];
    bool operator==(const PointKey& o) const
    {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};
struct PointKeyHash {
    size_t operator()(const PointKey& k) const
    {
        return std::hash<uint64_t>()((k.bits[0] * 0x9E3779B97F4A7C15ull ^ k.bits[1]) * 0x100000001B3ull ^ k.bits[2]);
    }
};

uint64_t bitsOf(double v)
{
    // Zeros of either sign are equal.
    if (v == 0.0)
        v = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The distinct cut points of one build, in order of first appearance.
class CutPoints {
public:
    int32_t indexOf(const Point3d& p)
    {
        // NaN equals nothing, not even itself.
        if (p.x != p.x || p.y != p.y || p.z != p.z) {
            points.push_back(p);
            return int32_t(points.size() - 1);
        }
        const auto inserted = index.emplace(PointKey{{bitsOf(p.x), bitsOf(p.y), bitsOf(p.z)}}, int32_t(points.size()));
        if (inserted.second)
            points.push_back(p);
        return inserted.first->second;
    }

    std::vector<Point3d> points;

private:
    std::unordered_map<PointKey, int32_t, PointKeyHash> index;
};

void sortUnique(std::vector<SurfaceSegment>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// The segments of one region's faces.
void cutRegionFaces(const GDBStructure& database, const GDBRegion& region, const double plane[4],
                    const std::vector<uint8_t>& sides, std::vector<SurfaceSegment>& segments, CutPoints& cutPoints)
{
    for (int32_t f : region.faceIds) {
        if (f < 0 || size_t(f) >= database.faces.size())
            continue;
        const GDBFace* face = database.faces[size_t(f)];
        int32_t corner[4];
        const int n = face->nodeCount();
        if ((face->kind() != 0 || n != 3) && (face->kind() != 1 || n != 4))
            continue;
        bool valid = true;
        for (int i = 0; i < n; ++i) {
            corner[i] = face->node(i);
            valid = valid && corner[i] >= 0 && size_t(corner[i]) < sides.size();
        }
        if (!valid)
            continue;

        FaceCutItem pairs[4], onPlane[4];
        int pairCount = 0, nodeCount = 0;
        auto take = [&](FacePart part, int a, int b, int c) {
            FaceCutItem items[2];
            const int count = faceCutItems(part, sides[size_t(corner[a])], sides[size_t(corner[b])],
                                           sides[size_t(corner[c])], items);
            for (int k = 0; k < count; ++k) {
                if (items[k].second == kNode)
                    onPlane[nodeCount++] = items[k];
                else
                    pairs[pairCount++] = items[k];
            }
        };
        if (n == 3) {
            take(FaceTriangle, 0, 1, 2);
        } else {
            take(FaceQuadHalfA, 0, 1, 2);
            take(FaceQuadHalfB, 0, 3, 2);
        }
        if (pairCount + nodeCount != 2)
            continue;

        Point3d ends[2];
        int found = 0;
        for (int k = 0; k < pairCount; ++k) {
            double t = 0.0;
            // A crossing the plane does not really meet gives no point (and so no segment).
            if (intersectNodePair(database.nodes, plane, corner[pairs[k].first], corner[pairs[k].second], ends[found],
                                  t))
                ++found;
        }
        for (int k = 0; k < nodeCount; ++k)
            ends[found++] = database.nodes[size_t(corner[onPlane[k].first])]->position;
        if (found != 2 || ends[0] == ends[1])
            continue;
        const int32_t a = cutPoints.indexOf(ends[0]);
        const int32_t b = cutPoints.indexOf(ends[1]);
        segments.push_back({std::min(a, b), std::max(a, b), region.id});
    }
    sortUnique(segments);
}

} // namespace

std::vector<uint8_t> classifyNodes(const std::vector<GDBNode*>& nodes, const double plane[4])
{
    std::vector<uint8_t> sides(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Point3d& p = nodes[i]->position;
        const double s = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
        sides[i] = s > kOnPlaneDistance ? SideAbove : s < -kOnPlaneDistance ? SideBelow : SideOn;
    }
    return sides;
}

bool intersectNodePair(const std::vector<GDBNode*>& nodes, const double plane[4], int32_t from, int32_t to,
                       Point3d& point, double& t)
{
    const bool reversed = to < from;
    const Point3d& a = nodes[size_t(reversed ? to : from)]->position;
    const Point3d& b = nodes[size_t(reversed ? from : to)]->position;
    double fraction = 0.0;
    if (!PlaneIntersectSegment(plane, a, b, point, fraction))
        return false;
    t = reversed ? 1.0 - fraction : fraction;
    return true;
}

int faceCutItems(FacePart part, uint8_t first, uint8_t second, uint8_t third, FaceCutItem items[2])
{
    static const FaceTableIndex table;
    if (first > 2 || second > 2 || third > 2 || part < FaceTriangle || part > FaceQuadHalfB)
        return 0;
    const int r = table.row[first * 9 + second * 3 + third];
    if (r < 0)
        return 0;
    const FaceRow& row = kFaceTable[r];
    for (int k = 0; k < row.count[part]; ++k)
        items[k] = row.items[part][k];
    return row.count[part];
}

GDBPlanarStructSurfaceMesh::~GDBPlanarStructSurfaceMesh() { outlines.clear(); }

bool GDBPlanarStructSurfaceMesh::build(const GDBStructure& database, bool)
{
    const std::vector<uint8_t> sides = classifyNodes(database.nodes, plane);
    CutPoints cutPoints;
    std::vector<std::vector<SurfaceSegment>> segments(database.regions.size());
    for (size_t r = 0; r < database.regions.size(); ++r)
        cutRegionFaces(database, *database.regions[r], plane, sides, segments[r], cutPoints);

    std::vector<int32_t> regionMap(database.regions.size(), 0);
    for (size_t r = 0; r < database.regions.size(); ++r) {
        if (segments[r].empty())
            continue;
        regionMap[r] = int32_t(regions.size());
        regions.push_back(new GDBPlanarRegion(this, int32_t(regions.size()), *database.regions[r]));
    }
    size_t total = 0;
    for (size_t r = 0; r < segments.size(); ++r) {
        for (SurfaceSegment& s : segments[r])
            s.region = regionMap[r];
        total += segments[r].size();
    }
    for (GDBImpurity* quantity : quantities)
        computeQuantityRange(*quantity);
    assignMaterials(database);

    std::vector<SurfaceSegment> all;
    all.reserve(total);
    for (const std::vector<SurfaceSegment>& list : segments)
        all.insert(all.end(), list.begin(), list.end());
    segments.clear();
    sortUnique(all);

    // Two cut points that only differ by rounding name one planar point: the
    // segment between them has no length and is left out, and a pair met
    // twice is one edge.
    struct EdgeKeyHash {
        size_t operator()(const std::pair<uint64_t, int32_t>& k) const
        {
            return std::hash<uint64_t>()(k.first * 31 + uint32_t(k.second));
        }
    };
    std::unordered_set<std::pair<uint64_t, int32_t>, EdgeKeyHash> made;
    for (const SurfaceSegment& s : all) {
        const int32_t a = findOrAddPoint(cutPoints.points[size_t(s.lo)])->index;
        const int32_t b = findOrAddPoint(cutPoints.points[size_t(s.hi)])->index;
        if (a == b)
            continue;
        const uint64_t pair = uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
        if (!made.insert({pair, s.region}).second)
            continue;
        addEdge(a, b, s.region);
    }
    for (GDBPlanarEdge* edge : edges)
        edge->boundary = true;
    collectRegionEdges();
    buildOutlines();
    return true;
}

void GDBPlanarStructSurfaceMesh::buildOutlines()
{
    outlines.clear();
    outlines.reserve(regions.size());
    std::vector<int32_t> local(points.size(), -1);
    for (const GDBPlanarRegion* region : regions) {
        // The region's points numbered densely in ascending order, so that the
        // search visits them, and their neighbours, in the order of the points.
        std::vector<int32_t> global;
        for (int32_t e : region->edgeIndices) {
            if (e < 0 || size_t(e) >= edges.size())
                continue;
            global.push_back(edges[size_t(e)]->lo);
            global.push_back(edges[size_t(e)]->hi);
        }
        std::sort(global.begin(), global.end());
        global.erase(std::unique(global.begin(), global.end()), global.end());
        for (size_t k = 0; k < global.size(); ++k)
            local[size_t(global[k])] = int32_t(k);
        MiscAdjacency adjacency(global.size());
        for (int32_t e : region->edgeIndices) {
            if (e < 0 || size_t(e) >= edges.size())
                continue;
            const int32_t lo = local[size_t(edges[size_t(e)]->lo)];
            const int32_t hi = local[size_t(edges[size_t(e)]->hi)];
            adjacency[size_t(lo)].push_back(hi);
            adjacency[size_t(hi)].push_back(lo);
        }
        for (std::vector<int>& around : adjacency) {
            std::sort(around.begin(), around.end());
            around.erase(std::unique(around.begin(), around.end()), around.end());
        }
        bool stopped = false;
        std::vector<std::vector<int>> loops = misc_findAllClosedLoops(adjacency, misc_loopSearchStepLimit, &stopped);
        if (stopped)
            std::fprintf(stderr, "Zephrane: region %d of the cut: outline too tangled, loop search stopped.\n",
                         region->index + 1);
        std::vector<std::vector<int32_t>> regionLoops;
        regionLoops.reserve(loops.size());
        for (const std::vector<int>& loop : loops) {
            std::vector<int32_t> path;
            path.reserve(loop.size());
            for (int p : loop)
                path.push_back(global[size_t(p)]);
            regionLoops.push_back(std::move(path));
        }
        outlines.push_back(std::move(regionLoops));
        for (int32_t p : global)
            local[size_t(p)] = -1;
    }
}

} // namespace Zp3d
