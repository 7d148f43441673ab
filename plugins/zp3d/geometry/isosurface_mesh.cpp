#include "isosurface_mesh.h"

#include "gdb_services.h"
#include "gdb_structure.h"
#include "parallel_ranges.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Zp3d {

const int TetrahedronEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
const int TetrahedronEdgeNeighbours[6][4] = {{1, 2, 3, 4}, {0, 2, 4, 5}, {0, 1, 3, 5},
                                             {0, 2, 4, 5}, {0, 1, 3, 5}, {1, 2, 3, 4}};
const int PrismRotations[6][6] = {{0, 1, 2, 3, 4, 5}, {1, 2, 0, 4, 5, 3}, {2, 0, 1, 5, 3, 4},
                                  {3, 5, 4, 0, 2, 1}, {4, 3, 5, 1, 0, 2}, {5, 4, 3, 2, 1, 0}};

namespace {

// The first three local nodes of a face.
const int* faceNodes(const GDBElement& element, int face)
{
    return element.kind() == 0 ? kTetrahedronFaceNodes[face] : kPrismFaceNodes[face];
}

// Whether the point lies in the plane of one of the element's local faces
// whose bits are set in faces.
bool pointOnFaces(const GDBStructure& structure, const GDBElement& element, uint32_t faces, const Point3d& p)
{
    const int count = element.faceCount();
    for (int f = 0; f < count; ++f) {
        if (!(faces & (1u << f)))
            continue;
        const int* local = faceNodes(element, f);
        const Point3d& a = structure.nodes[size_t(element.node(local[0]))]->position;
        const Point3d& b = structure.nodes[size_t(element.node(local[1]))]->position;
        const Point3d& c = structure.nodes[size_t(element.node(local[2]))]->position;
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length != 0.0) {
            nx /= length;
            ny /= length;
            nz /= length;
        }
        const double np = nx * p.x + ny * p.y + nz * p.z;
        const double na = nx * a.x + ny * a.y + nz * a.z;
        if (std::fabs(np - na) < kIsoFacePlaneTolerance)
            return true;
    }
    return false;
}

uint32_t faceMask(const GDBElement& element, const std::vector<int>& faces)
{
    uint32_t mask = 0;
    for (int f : faces)
        if (f >= 0 && f < element.faceCount())
            mask |= 1u << f;
    return mask;
}

IsoSide classify(double value, double isoValue)
{
    const double d = value - isoValue;
    if (d < -kIsoOnTolerance)
        return IsoSide::Below;
    if (d > kIsoOnTolerance)
        return IsoSide::Above;
    return IsoSide::On;
}

} // namespace

bool GDBStructure::isPointOnTetrahedronFaces(const GDBElement& element, const std::vector<int>& faces,
                                             const Point3d& point) const
{
    return pointOnFaces(*this, element, faceMask(element, faces), point);
}

bool GDBStructure::isPointOnPrismFaces(const GDBElement& element, const std::vector<int>& faces,
                                       const Point3d& point) const
{
    return pointOnFaces(*this, element, faceMask(element, faces), point);
}

double isoNodeValue(double raw, bool logarithmic, double logZero)
{
    if (!logarithmic)
        return raw;
    if (raw < 0.0)
        return -std::log10(std::fabs(raw));
    if (raw == 0.0)
        return logZero;
    return std::log10(raw);
}

void GDBPrismSplitTetrahedra(const GDBElement& prism, int out[12])
{
    int32_t n[6];
    for (int i = 0; i < 6; ++i)
        n[i] = prism.node(i);
    int m = 0;
    for (int i = 1; i < 6; ++i)
        if (n[i] < n[m])
            m = i;
    const int* r = PrismRotations[m];
    static const int kAlongR1R5[12] = {0, 1, 2, 5, 0, 1, 5, 4, 0, 4, 5, 3};
    static const int kAlongR2R4[12] = {0, 1, 2, 4, 0, 4, 2, 5, 0, 4, 5, 3};
    const int* pattern = std::min(n[r[1]], n[r[5]]) < std::min(n[r[2]], n[r[4]]) ? kAlongR1R5 : kAlongR2R4;
    for (int i = 0; i < 12; ++i)
        out[i] = r[pattern[i]];
}

namespace {

// The triangle with its unit normal (zero without area), in float arithmetic.
IsosurfaceTriangle makeTriangle(const std::vector<IsoVertex>& vertices, uint32_t a, uint32_t b, uint32_t c)
{
    const IsoVertex& A = vertices[a];
    const IsoVertex& B = vertices[b];
    const IsoVertex& C = vertices[c];
    const float ux = B.x - A.x, uy = B.y - A.y, uz = B.z - A.z;
    const float vx = C.x - A.x, vy = C.y - A.y, vz = C.z - A.z;
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float h = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (h != 0.0f) {
        nx /= h;
        ny /= h;
        nz /= h;
    }
    return IsosurfaceTriangle{a, b, c, nx, ny, nz};
}

// Per node, what the element scan needs: for a node with one value set its
// region and side (region * kCodeSides + side); else one of these.
constexpr int32_t kCodeSides = 4; // a power of two
constexpr int32_t kNoSet = -1;
constexpr int32_t kSeveralSets = -2; // looked up by region when asked
constexpr int32_t kMaxCodedRegion = INT32_MAX / kCodeSides - 1;
// The masked code (code & ~(kCodeSides - 1)) of a node with its one value set
// in the region; never that of another node (codes without a region mask to
// -kCodeSides).
inline int32_t ownCodeOf(int32_t region)
{
    return region >= 0 && region <= kMaxCodedRegion ? region * kCodeSides : -2 * kCodeSides;
}
// A node's side in a region where it has no value set.
constexpr uint8_t kNoSide = 3;

// One request for a vertex, in the order the single pass makes them: on the
// edge from lower to higher node, or at a node (lower == higher).
struct Occurrence {
    int32_t lower;
    int32_t higher;
    IsoVertex at;
    uint8_t flags;
    // After the search: the first occurrence of the same vertex; after the
    // numbering, for a first one its vertex.
    union {
        const Occurrence* first;
        uint32_t vertex;
    };
};
// Occurrence flags.
constexpr uint8_t kOnBoundary = 1;
constexpr uint8_t kFirst = 2;

// Chunk sizes: small enough that a thread the machine holds back delays the
// others little, large enough that taking a chunk costs nothing in comparison.
constexpr size_t kNodeChunk = 16384;
constexpr size_t kElementChunk = 8192;
// Room made at once for the vertex requests of a chunk the surface meets:
// there are hundreds to thousands, and growing one at a time costs copies.
constexpr size_t kChunkOccurrences = 2048;
// The nodes are split into this many parts for the vertex search (any
// number gives the same result).
constexpr size_t kSearchParts = 32;
// At most this many threads: on a busy machine (where the system shares the
// processors out by session, not by thread) more add waiting for threads it
// holds back rather than speed; measured at a million tetrahedra against
// two, three and eight.
constexpr unsigned kMaxThreads = 4;

// The vertices and triangle shapes one chunk of elements asks for.
struct PieceChunk {
    std::vector<Occurrence> occurrences;
    // Per tetrahedron that yields a surface piece: 3 (a triangle of the next
    // three occurrences) or 4 (a quad of the next four, as two triangles).
    std::vector<uint8_t> shapes;
    // The occurrences' positions grouped by search part, each group in order.
    std::vector<uint32_t> byPart;
    size_t partStart[kSearchParts + 1] = {};
    size_t triangleCount = 0;
    size_t firstVertex = 0;
    size_t firstTriangle = 0;
};

// Steps of chunks that any thread of the extraction takes in turn: a thread
// takes chunks of a step until none is left, then waits until the step is
// complete, so a thread that starts late finds less to do instead of holding
// the others back. The thread that finishes a step's last chunk runs its
// closing work. Which thread takes a chunk changes nothing in the result.
class ChunkSteps {
public:
    static constexpr size_t kSteps = 5;

    explicit ChunkSteps(const size_t (&chunks)[kSteps])
    {
        for (size_t k = 0; k < kSteps; ++k)
            mSteps[k].chunks = chunks[k];
    }

    template <class Work, class Close>
    void run(size_t step, Work work, Close close)
    {
        Step& s = mSteps[step];
        for (;;) {
            const size_t c = s.next.fetch_add(1);
            if (c >= s.chunks) {
                if (s.chunks == 0 && c == 0)
                    complete(s, close);
                break;
            }
            work(c);
            if (s.done.fetch_add(1) + 1 == s.chunks)
                complete(s, close);
        }
        if (!s.complete.load()) {
            std::unique_lock<std::mutex> lock(mMutex);
            mCondition.wait(lock, [&] { return s.complete.load(); });
        }
    }
    template <class Work>
    void run(size_t step, Work work)
    {
        run(step, work, [] {});
    }
    // Takes chunks of the step until none is left, without waiting for the others.
    template <class Work>
    void take(size_t step, Work work)
    {
        Step& s = mSteps[step];
        auto close = [] {};
        for (size_t c; (c = s.next.fetch_add(1)) < s.chunks;) {
            work(c);
            if (s.done.fetch_add(1) + 1 == s.chunks)
                complete(s, close);
        }
    }

private:
    struct Step {
        size_t chunks = 0;
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        std::atomic<bool> complete{false};
    };
    template <class Close>
    void complete(Step& s, Close& close)
    {
        close();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            s.complete.store(true);
        }
        mCondition.notify_all();
    }

    Step mSteps[kSteps];
    std::mutex mMutex;
    std::condition_variable mCondition;
};

// Runs body(steps, true) on the calling thread and body(steps, false) on up
// to helpers more threads, and returns when every run is done. A helper the
// system starts late finds the steps complete and ends at once; none outlives
// the call, so nothing runs while the program ends (a leak check or the exit
// would meet a thread half made).
template <class Body>
void runWithHelpers(unsigned helpers, const std::shared_ptr<ChunkSteps>& steps, const Body& body)
{
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back([&steps, &body] { body(*steps, false); });
        } catch (const std::system_error&) {
            break; // no more threads: the others do the work
        }
    }
    body(*steps, true);
    for (std::thread& thread : threads)
        thread.join();
}

// The read-only state of one extraction and the per-element work.
class Extraction {
public:
    Extraction(const GDBStructure& structure, const GDBImpurity& quantity, double isoValue, const int32_t* codes,
               const double* values)
        : mStructure(structure), mCodes(codes), mValues(values), mNodeCount(structure.nodes.size()),
          mQuantity(quantity.index), mLogarithmic(quantity.logarithmic),
          mLogZero(mLogarithmic ? preferenceLogZero() : 0.0), mIsoValue(isoValue)
    {
    }

    // The node's first value set of the region, or null.
    const GDBValueSet* regionSet(int32_t node, int32_t region) const
    {
        for (const GDBValueSet* set : mStructure.nodes[size_t(node)]->valueSets)
            if (set && set->region == region)
                return set;
        return nullptr;
    }
    double compared(const GDBValueSet& set) const { return isoNodeValue(set.value(mQuantity), mLogarithmic, mLogZero); }
    IsoSide side(const GDBValueSet& set) const { return classify(compared(set), mIsoValue); }

    // The code of node i (see kCodeSides) and, with one value set, its compared
    // value.
    int32_t nodeCode(size_t i, double& value) const
    {
        const std::vector<GDBValueSet*>& sets = mStructure.nodes[i]->valueSets;
        if (sets.size() > 1)
            return kSeveralSets;
        const GDBValueSet* set = sets.empty() ? nullptr : sets[0];
        if (!set || set->region < 0)
            return kNoSet;
        if (set->region > kMaxCodedRegion)
            return kSeveralSets;
        value = compared(*set);
        return set->region * kCodeSides + int32_t(classify(value, mIsoValue));
    }

    // The side in the region of a node with several value sets; kNoSide
    // without one there.
    uint8_t regionSide(int32_t node, int32_t region) const
    {
        const GDBValueSet* set = regionSet(node, region);
        return set ? uint8_t(side(*set)) : kNoSide;
    }
    double nodeValue(int32_t node, int32_t region) const
    {
        return mCodes[size_t(node)] >= 0 ? mValues[size_t(node)] : compared(*regionSet(node, region));
    }

    // Whether the element belongs to the extraction and the surface meets it;
    // its region, kind and node sides (in local order) when so.
    bool meets(const GDBElement& element, const std::vector<uint8_t>& inGroup, bool grouped, int32_t& region, int& kind,
               const int32_t*& nodes, uint8_t sides[6]) const
    {
        kind = element.kind();
        if (kind == 0) {
            const auto& t = static_cast<const GDBTetrahedron&>(element);
            region = t.regionField;
            nodes = t.nodes;
        } else if (kind == 1) {
            const auto& p = static_cast<const GDBPrism&>(element);
            region = p.regionField;
            nodes = p.nodes;
        } else {
            return false;
        }
        if (region < 0 || (grouped && (size_t(region) >= inGroup.size() || !inGroup[size_t(region)])))
            return false; // no value set has a negative region
        const unsigned seen = kind == 0 ? nodeSides<4>(nodes, region, sides) : nodeSides<6>(nodes, region, sides);
        const unsigned below = 1u << unsigned(IsoSide::Below), above = 1u << unsigned(IsoSide::Above);
        return (seen & (1u << unsigned(IsoSide::On))) || ((seen & below) && (seen & above));
    }

    // Whether the tetrahedron's nodes all have their one value set in the
    // region of ownCode (see ownCodeOf) and lie on one side of the surface, not on it.
    bool wholly(const int32_t nodes[4], int32_t ownCode) const
    {
        const size_t nodeCount = mNodeCount;
        int32_t code[4];
        for (int i = 0; i < 4; ++i) {
            const uint32_t node = uint32_t(nodes[i]);
            code[i] = node < nodeCount ? mCodes[node] : kNoSet;
        }
        return (code[0] & ~(kCodeSides - 1)) == ownCode && code[1] == code[0] && code[2] == code[0] &&
               code[3] == code[0] && (code[0] & (kCodeSides - 1)) != int32_t(IsoSide::On);
    }

    // The sides of the element's nodes in the region (kNoSide without a
    // value set there); returns a bit per side seen.
    template <int N>
    unsigned nodeSides(const int32_t* nodes, int32_t region, uint8_t sides[N]) const
    {
        const int32_t* codes = mCodes;
        const size_t nodeCount = mNodeCount;
        const int32_t ownCode = ownCodeOf(region);
        int32_t code[N];
        bool own = true; // every node with its one set in the region: the common case, without branches
        for (int i = 0; i < N; ++i) {
            const uint32_t node = uint32_t(nodes[i]);
            code[i] = node < nodeCount ? codes[node] : kNoSet;
            own &= (code[i] & ~(kCodeSides - 1)) == ownCode;
        }
        unsigned seen = 0;
        if (own) {
            for (int i = 0; i < N; ++i) {
                sides[i] = uint8_t(code[i] & (kCodeSides - 1));
                seen |= 1u << sides[i];
            }
            return seen;
        }
        for (int i = 0; i < N; ++i) {
            uint8_t side;
            if ((code[i] & ~(kCodeSides - 1)) == ownCode)
                side = uint8_t(code[i] & (kCodeSides - 1));
            else
                side = code[i] == kSeveralSets ? regionSide(nodes[i], region) : kNoSide;
            sides[i] = side;
            seen |= 1u << side;
        }
        return seen;
    }

    // The element's local faces on a region boundary, a bit per face.
    uint32_t boundaryFaces(const GDBElement& element, int32_t region) const
    {
        const size_t elementCount = mStructure.elements.size();
        uint32_t faces = 0;
        for (int f = 0, count = element.faceCount(); f < count; ++f) {
            const int32_t n = element.neighbour(f);
            if (n < 0 || size_t(n) >= elementCount || mStructure.elements[size_t(n)]->region() != region)
                faces |= 1u << f;
        }
        return faces;
    }

    // The occurrences and shape of one tetrahedron's piece, if any. The
    // quad's cycle: from the last crossing edge, each next one is the first
    // untaken crossing edge of the previous edge's neighbour row.
    void addTetrahedron(const GDBElement& element, int32_t region, uint32_t faces, const int32_t global[4],
                        const uint8_t side[4], PieceChunk& out) const
    {
        int crossing[6];
        int crossingCount = 0;
        for (int e = 0; e < 6; ++e) {
            const uint8_t sp = side[TetrahedronEdges[e][0]], sq = side[TetrahedronEdges[e][1]];
            if ((sp == uint8_t(IsoSide::Below) && sq == uint8_t(IsoSide::Above)) ||
                (sp == uint8_t(IsoSide::Above) && sq == uint8_t(IsoSide::Below)))
                crossing[crossingCount++] = e;
        }
        int on[4];
        int onCount = 0;
        for (int i = 0; i < 4; ++i)
            if (side[i] == uint8_t(IsoSide::On))
                on[onCount++] = i;
        const bool triangle = onCount + crossingCount == 3;
        const bool quad = onCount == 0 && crossingCount == 4;
        if (!triangle && !quad)
            return;
        auto cross = [&](int e) {
            const int p = TetrahedronEdges[e][0], q = TetrahedronEdges[e][1];
            crossingOccurrence(element, region, faces, global[p], global[q], out);
        };
        if (triangle) {
            for (int i = 0; i < onCount; ++i)
                nodeOccurrence(element, faces, global[on[i]], out);
            for (int i = 0; i < crossingCount; ++i)
                cross(crossing[i]);
            out.shapes.push_back(3);
            out.triangleCount += 1;
            return;
        }
        bool taken[6] = {false, false, false, false, false, false};
        bool isCrossing[6] = {false, false, false, false, false, false};
        for (int i = 0; i < 4; ++i)
            isCrossing[crossing[i]] = true;
        int order[4];
        order[0] = crossing[3];
        taken[order[0]] = true;
        for (int k = 1; k < 3; ++k) {
            order[k] = -1;
            for (int candidate : TetrahedronEdgeNeighbours[order[k - 1]])
                if (isCrossing[candidate] && !taken[candidate]) {
                    order[k] = candidate;
                    break;
                }
            if (order[k] < 0) // cannot happen for two nodes on each side; keep the edge order
                for (int i = 0; i < 4; ++i)
                    if (!taken[crossing[i]]) {
                        order[k] = crossing[i];
                        break;
                    }
            taken[order[k]] = true;
        }
        for (int i = 0; i < 4; ++i)
            if (!taken[crossing[i]])
                order[3] = crossing[i];
        for (int i = 0; i < 4; ++i)
            cross(order[i]);
        out.shapes.push_back(4);
        out.triangleCount += 2;
    }

private:
    const Point3d& position(int32_t node) const { return mStructure.nodes[size_t(node)]->position; }

    uint8_t boundaryFlag(const GDBElement& element, uint32_t faces, double x, double y, double z) const
    {
        return faces && pointOnFaces(mStructure, element, faces, Point3d{x, y, z}) ? kOnBoundary : 0;
    }

    void nodeOccurrence(const GDBElement& element, uint32_t faces, int32_t node, PieceChunk& out) const
    {
        const Point3d& x = position(node);
        out.occurrences.push_back(Occurrence{node,
                                             node,
                                             IsoVertex{float(x.x), float(x.y), float(x.z)},
                                             boundaryFlag(element, faces, x.x, x.y, x.z),
                                             {nullptr}});
    }

    // From p to q as the element lists them, so that elements reaching the
    // edge compute the same floats when their values agree (the other
    // region's values may differ).
    void crossingOccurrence(const GDBElement& element, int32_t region, uint32_t faces, int32_t nodeP, int32_t nodeQ,
                            PieceChunk& out) const
    {
        const Point3d& xp = position(nodeP);
        const Point3d& xq = position(nodeQ);
        const double vp = nodeValue(nodeP, region), vq = nodeValue(nodeQ, region);
        const double t = (mIsoValue - vp) / (vq - vp);
        const double x = xp.x + (xq.x - xp.x) * t;
        const double y = xp.y + (xq.y - xp.y) * t;
        const double z = xp.z + (xq.z - xp.z) * t;
        out.occurrences.push_back(Occurrence{std::min(nodeP, nodeQ),
                                             std::max(nodeP, nodeQ),
                                             IsoVertex{float(x), float(y), float(z)},
                                             boundaryFlag(element, faces, x, y, z),
                                             {nullptr}});
    }

    const GDBStructure& mStructure;
    const int32_t* mCodes;
    const double* mValues;
    size_t mNodeCount;
    int32_t mQuantity;
    bool mLogarithmic;
    double mLogZero;
    double mIsoValue;
};

// A vertex found so far on the edge from a lower node to higher; next is the
// lower node's next entry or -1.
struct KnownVertex {
    int32_t higher;
    int32_t next;
    Occurrence* first;
};

// Float equality: -0 and +0 are one vertex as they are one value.
bool sameVertex(const IsoVertex& a, const IsoVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

uint32_t CIsosurfaceMesh::AddVertex(double x, double y, double z)
{
    mVertices.push_back(IsoVertex{float(x), float(y), float(z)});
    mBoundary.push_back(0);
    return uint32_t(mVertices.size() - 1);
}

void CIsosurfaceMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    mTriangles.push_back(makeTriangle(mVertices, a, b, c));
}

// In steps of chunks (see ChunkSteps): (1) each node's region, side and
// value; (2) the elements the surface meets (a node on it or nodes on both
// sides) and the vertices and shapes their pieces ask for, in element order;
// (3) the search for earlier equal vertices, each part of the nodes by
// itself, taking the requests of its lower nodes in the order of all; (4) the
// vertices numbered in that order; (5) the triangles.
void CIsosurfaceMesh::Extract(const GDBStructure& structure, const GDBImpurity& quantity, const GDBMaterial* group,
                              double isoValue, IsoOutline outline)
{
    const size_t nodeCount = structure.nodes.size();
    const size_t elementCount = structure.elements.size();
    const unsigned threads = std::min(kMaxThreads, rangeCount(elementCount));

    // Regions of the group as a flag table.
    std::vector<uint8_t> inGroup;
    if (group) {
        inGroup.assign(structure.regions.size(), 0);
        for (int32_t r : group->regionIds)
            if (r >= 0 && size_t(r) < inGroup.size())
                inGroup[size_t(r)] = 1;
    }

    // The node codes and values (every entry is written before it is read:
    // no zero fill); once the pieces are made, the heads of the vertex chains.
    const std::unique_ptr<int32_t[]> codes(new int32_t[nodeCount]);
    const std::unique_ptr<double[]> values(new double[nodeCount]);
    const Extraction work(structure, quantity, isoValue, codes.get(), values.get());
    const size_t nodeChunks = (nodeCount + kNodeChunk - 1) / kNodeChunk;
    std::vector<PieceChunk> pieces((elementCount + kElementChunk - 1) / kElementChunk);
    // Per search part and chunk, the first occurrences found.
    std::vector<size_t> firsts(kSearchParts * pieces.size(), 0);
    const size_t vertexBase = mVertices.size(), triangleBase = mTriangles.size();
    const size_t chunks[ChunkSteps::kSteps] = {nodeChunks, pieces.size(), kSearchParts, pieces.size(), pieces.size()};
    const auto shared = std::make_shared<ChunkSteps>(chunks);

    // Only the chunks reach the data here (see runWithHelpers). A failure
    // inside (no memory) ends the program: other threads may still be in
    // chunks that use this frame, so it must not unwind.
    //
    // Helpers share only the two long steps: every step's end is a point
    // where the caller may wait for a helper the system holds back, and the
    // later steps are short.
    auto body = [&](ChunkSteps& steps, bool caller) noexcept {
        steps.run(0, [&](size_t c) {
            for (size_t i = c * kNodeChunk, end = std::min(nodeCount, i + kNodeChunk); i < end; ++i)
                codes[i] = work.nodeCode(i, values[i]);
        });
        auto pieceChunk = [&](size_t c) {
            PieceChunk& out = pieces[c];
            int32_t region;
            int kind;
            const int32_t* nodes;
            uint8_t sides[6];
            int32_t lastRegion = -1, lastOwnCode = ownCodeOf(-1);
            for (size_t e = c * kElementChunk, end = std::min(elementCount, e + kElementChunk); e < end; ++e) {
                const GDBElement& element = *structure.elements[e];
                if (element.kind() == 0) { // most tetrahedra lie wholly on one side: passed over at once
                    const auto& t = static_cast<const GDBTetrahedron&>(element);
                    if (t.regionField != lastRegion) {
                        lastRegion = t.regionField;
                        lastOwnCode = ownCodeOf(lastRegion);
                    }
                    if (work.wholly(t.nodes, lastOwnCode))
                        continue;
                }
                if (!work.meets(element, inGroup, group != nullptr, region, kind, nodes, sides))
                    continue;
                if (out.occurrences.empty()) {
                    out.occurrences.reserve(kChunkOccurrences);
                    out.shapes.reserve(kChunkOccurrences / 3);
                }
                const uint32_t faces = outline == IsoOutline::With ? work.boundaryFaces(element, region) : 0;
                if (kind == 0) {
                    work.addTetrahedron(element, region, faces, nodes, sides, out);
                    continue;
                }
                int split[12];
                GDBPrismSplitTetrahedra(element, split);
                for (int k = 0; k < 3; ++k) {
                    int32_t global[4];
                    uint8_t side[4];
                    for (int i = 0; i < 4; ++i) {
                        global[i] = nodes[split[4 * k + i]];
                        side[i] = sides[split[4 * k + i]];
                    }
                    work.addTetrahedron(element, region, faces, global, side, out);
                }
            }
            // Group the occurrences by search part (counting sort, stable).
            auto partOf = [&](const Occurrence& o) { return size_t(o.lower) * kSearchParts / nodeCount; };
            for (const Occurrence& o : out.occurrences)
                ++out.partStart[partOf(o) + 1];
            for (size_t p = 0; p < kSearchParts; ++p)
                out.partStart[p + 1] += out.partStart[p];
            size_t next[kSearchParts];
            std::copy(out.partStart, out.partStart + kSearchParts, next);
            out.byPart.resize(out.occurrences.size());
            for (size_t k = 0; k < out.occurrences.size(); ++k)
                out.byPart[next[partOf(out.occurrences[k])]++] = uint32_t(k);
        };
        if (!caller) {
            steps.take(1, pieceChunk);
            return;
        }
        steps.run(1, pieceChunk);
        steps.run(
            2,
            [&](size_t part) {
                // The nodes n with partOf(n) == part.
                const size_t nodeBegin = (nodeCount * part + kSearchParts - 1) / kSearchParts;
                const size_t nodeEnd = (nodeCount * (part + 1) + kSearchParts - 1) / kSearchParts;
                for (size_t i = nodeBegin; i < nodeEnd; ++i)
                    codes[i] = -1;
                std::vector<KnownVertex> known;
                for (size_t c = 0; c < pieces.size(); ++c) {
                    PieceChunk& chunk = pieces[c];
                    for (size_t k = chunk.partStart[part]; k < chunk.partStart[part + 1]; ++k) {
                        Occurrence& o = chunk.occurrences[chunk.byPart[k]];
                        int32_t entry = codes[size_t(o.lower)];
                        while (entry >= 0) {
                            const KnownVertex& v = known[size_t(entry)];
                            if (v.higher == o.higher && sameVertex(v.first->at, o.at))
                                break;
                            entry = v.next;
                        }
                        if (entry >= 0) {
                            const KnownVertex& v = known[size_t(entry)];
                            o.first = v.first;
                            v.first->flags |= o.flags & kOnBoundary;
                        } else {
                            o.flags |= kFirst;
                            known.push_back(KnownVertex{o.higher, codes[size_t(o.lower)], &o});
                            codes[size_t(o.lower)] = int32_t(known.size() - 1);
                            ++firsts[part * pieces.size() + c];
                        }
                    }
                }
            },
            [&] {
                size_t vertices = vertexBase, triangles = triangleBase;
                for (size_t c = 0; c < pieces.size(); ++c) {
                    PieceChunk& chunk = pieces[c];
                    chunk.firstVertex = vertices;
                    for (size_t part = 0; part < kSearchParts; ++part)
                        vertices += firsts[part * pieces.size() + c];
                    chunk.firstTriangle = triangles;
                    triangles += chunk.triangleCount;
                }
                mVertices.resize(vertices);
                mBoundary.resize(vertices);
                mTriangles.resize(triangles);
            });
        steps.run(3, [&](size_t c) {
            size_t vertex = pieces[c].firstVertex;
            for (Occurrence& o : pieces[c].occurrences)
                if (o.flags & kFirst) {
                    mVertices[vertex] = o.at;
                    mBoundary[vertex] = o.flags & kOnBoundary;
                    o.vertex = uint32_t(vertex++);
                }
        });
        steps.run(4, [&](size_t c) {
            // The vertex of an occurrence: its own or its first's.
            auto vertexOf = [](const Occurrence& o) { return o.flags & kFirst ? o.vertex : o.first->vertex; };
            const PieceChunk& chunk = pieces[c];
            size_t triangle = chunk.firstTriangle;
            const Occurrence* o = chunk.occurrences.data();
            for (uint8_t shape : chunk.shapes) {
                const uint32_t a = vertexOf(o[0]), b = vertexOf(o[1]), d = vertexOf(o[2]);
                mTriangles[triangle++] = makeTriangle(mVertices, a, b, d);
                if (shape == 4)
                    mTriangles[triangle++] = makeTriangle(mVertices, a, d, vertexOf(o[3]));
                o += shape;
            }
        });
    };
    runWithHelpers(threads - 1, shared, body);
}

void CIsosurfaceMesh::BuildOutlineEdges(std::vector<IsosurfaceEdge>& edges) const
{
    for (const IsosurfaceTriangle& t : mTriangles) {
        const bool a = isBoundaryVertex(t.a), b = isBoundaryVertex(t.b), c = isBoundaryVertex(t.c);
        if (a && b)
            edges.push_back(IsosurfaceEdge{t.a, t.b});
        if (c && b)
            edges.push_back(IsosurfaceEdge{t.c, t.b});
        if (c && a)
            edges.push_back(IsosurfaceEdge{t.c, t.a});
    }
}

} // namespace Zp3d
