#include <zp3d/geometry/isosurface_mesh.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <framework/worker/worker_pool.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace Zp3d {

using Zp5d::ChunkSteps;
using Zp5d::WorkerPool;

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

namespace {

// isoNodeValue, here where the node codes can have it without a call.
inline double comparedValue(double raw, bool logarithmic, double logZero)
{
    if (!logarithmic)
        return raw;
    if (raw < 0.0)
        return -std::log10(std::fabs(raw));
    if (raw == 0.0)
        return logZero;
    return std::log10(raw);
}

} // namespace

double isoNodeValue(double raw, bool logarithmic, double logZero)
{
    return comparedValue(raw, logarithmic, logZero);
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
IsosurfaceTriangle makeTriangle(uint32_t a, const IsoVertex& A, uint32_t b, const IsoVertex& B, uint32_t c,
                                const IsoVertex& C)
{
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
// region and side (region * kCodeSides + side); else one of these. Two bytes
// a node keep the codes of a million elements' nodes in a core's cache.
using NodeCode = int16_t;
constexpr int32_t kCodeSides = 4; // a power of two
constexpr NodeCode kNoSet = -1;
constexpr NodeCode kSeveralSets = -2; // looked up by region when asked
// Regions above this are looked up like nodes with several sets (slower, the same result).
constexpr int32_t kMaxCodedRegion = INT16_MAX / kCodeSides - 1;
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
// edge from lower to higher node, or at a node (lower == higher). The scan
// only records it; the search, which takes the requests by node part, places
// it (the nodes' positions and values are then near each other in memory).
struct Occurrence {
    int32_t lower;
    int32_t higher;
    union {
        // Until placed: the element's region (whose values it interpolates)
        // and the element (whose boundary faces it is tried on).
        struct {
            int32_t region;
            uint32_t element;
        } request;
        IsoVertex at;
    };
    uint8_t flags;
    uint8_t faces; // the element's local faces on a region boundary, a bit per face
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
constexpr uint8_t kReversed = 4; // the element lists the edge from higher to lower

// Chunk sizes: small enough that a thread the machine holds back delays the
// others little, large enough that taking a chunk costs nothing in comparison.
constexpr size_t kNodeChunk = 4096;
constexpr size_t kElementChunk = 8192;
// Each further thread is worth it from this many elements on.
constexpr size_t kElementsPerThread = 2 * kElementChunk;
// Room made at once for the vertex requests of a chunk the surface meets:
// there are hundreds to thousands, and growing one at a time costs copies.
constexpr size_t kChunkOccurrences = 2048;
// The search asks for the nodes of the request this many places ahead: about
// as many as the memory can bring in while one request is placed.
constexpr size_t kPlaceAhead = 8;
// The nodes are split into this many parts for the vertex search (any
// number gives the same result; several per thread even out the parts).
constexpr size_t kSearchParts = 64;
// The scratch memory of an extraction is kept for the next one (fresh pages
// cost more than the work at a million elements) up to this size; a larger
// mesh's is given back.
constexpr size_t kKeptScratchBytes = size_t(64) << 20;

// The vertices and triangle shapes one chunk of elements asks for.
struct PieceChunk {
    std::vector<Occurrence> occurrences;
    // Per tetrahedron that yields a surface piece: 3 (a triangle of the next
    // three occurrences) or 4 (a quad of the next four, as two triangles).
    std::vector<uint8_t> shapes;
    // The occurrences grouped by search part, each group in order, so that
    // the search reads each group straight through; and per occurrence in
    // scan order its place there.
    std::vector<Occurrence> byPart;
    std::vector<uint32_t> order;
    size_t partStart[kSearchParts + 1] = {};
    size_t triangleCount = 0;
    size_t firstVertex = 0;
    size_t firstTriangle = 0;

    size_t bytes() const
    {
        return sizeof(*this) + (occurrences.capacity() + byPart.capacity()) * sizeof(Occurrence) +
               shapes.capacity() + order.capacity() * sizeof(uint32_t);
    }
};

// A vertex found so far on the edge from a lower node to higher (its float
// coordinates kept here to spare a look at the first occurrence); next is
// the lower node's next entry or -1.
struct KnownVertex {
    int32_t lower;
    int32_t higher;
    int32_t next;
    IsoVertex at;
    Occurrence* first;
};

// What an extraction needs besides its input and output, kept between
// extractions (see kKeptScratchBytes).
struct Scratch {
    std::vector<NodeCode> codes;
    std::vector<double> values;
    // The head of each node's chain of known vertices, -1 for none; every
    // entry is -1 between extractions.
    std::vector<int32_t> heads;
    std::vector<PieceChunk> pieces;
    std::vector<KnownVertex> known[kSearchParts];
    // Per search part and chunk, the first occurrences found.
    std::vector<uint32_t> firsts;

    size_t bytes() const
    {
        size_t total = codes.capacity() * sizeof(NodeCode) + values.capacity() * sizeof(double) +
                       heads.capacity() * sizeof(int32_t) + firsts.capacity() * sizeof(uint32_t);
        for (const PieceChunk& chunk : pieces)
            total += chunk.bytes();
        for (const std::vector<KnownVertex>& k : known)
            total += k.capacity() * sizeof(KnownVertex);
        return total;
    }
};

// The scratch of the extraction in progress: the kept one, or a fresh one
// while another extraction holds that.
class ScratchLease {
public:
    ScratchLease() : mLock(keptMutex(), std::try_to_lock)
    {
        if (!mLock.owns_lock())
            mOwn.reset(new Scratch);
    }
    ~ScratchLease()
    {
        if (mLock.owns_lock() && kept().bytes() > kKeptScratchBytes)
            kept() = Scratch();
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    Scratch& operator*() { return mOwn ? *mOwn : kept(); }

private:
    static std::mutex& keptMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static Scratch& kept()
    {
        static Scratch scratch;
        return scratch;
    }

    std::unique_lock<std::mutex> mLock;
    std::unique_ptr<Scratch> mOwn;
};

// The steps of an extraction.
using ExtractionSteps = ChunkSteps<5>;
enum : size_t { kCodeStep, kScanStep, kSearchStep, kNumberStep, kOutputStep };

// What the helpers of one extraction share with it. Each helper holds it,
// so it lives on while a helper the machine held back comes to find every
// step complete; the extraction's own frame is reached only through chunks
// taken, which the extraction waits for.
struct SharedSteps {
    explicit SharedSteps(const size_t (&chunks)[ExtractionSteps::kSteps]) : steps(chunks, kOutputStep) {}
    ExtractionSteps steps;
    const std::function<void(size_t step, size_t chunk)>* chunk = nullptr;
    const std::function<void()>* closeSearch = nullptr;
    // Run by the caller alone once the scan is complete, while the others
    // search, and between the search and the output.
    const std::function<void()>* beforeSearch = nullptr;
    const std::function<void()>* beforeOutput = nullptr;

    void run(bool caller)
    {
        for (size_t step = 0; step < ExtractionSteps::kSteps; ++step) {
            // After a failure the caller's own work is passed over; it
            // still goes through every step, waiting for what others took.
            if (caller && step == kSearchStep && !steps.failed())
                steps.runAlone(*beforeSearch);
            if (caller && step == kNumberStep && !steps.failed())
                steps.runAlone(*beforeOutput);
            auto work = [this, step](size_t c) { (*chunk)(step, c); };
            if (step == kSearchStep)
                steps.run(step, work, [this] { (*closeSearch)(); });
            else
                steps.run(step, work);
        }
    }
};

// The read-only state of one extraction and the per-element work.
class Extraction {
public:
    Extraction(const GDBStructure& structure, const GDBImpurity& quantity, double isoValue, const NodeCode* codes,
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
    double compared(const GDBValueSet& set) const
    {
        return comparedValue(set.value(mQuantity), mLogarithmic, mLogZero);
    }
    IsoSide side(const GDBValueSet& set) const { return classify(compared(set), mIsoValue); }

    // The code of node i (see kCodeSides) and, with one value set, its compared
    // value.
    NodeCode nodeCode(size_t i, double& value) const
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
        return NodeCode(set->region * kCodeSides + int32_t(classify(value, mIsoValue)));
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
        const NodeCode* codes = mCodes;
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
    void addTetrahedron(uint32_t element, int32_t region, uint32_t faces, const int32_t global[4],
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

    uint8_t boundaryFlag(const Occurrence& o, double x, double y, double z) const
    {
        return o.faces && pointOnFaces(mStructure, *mStructure.elements[o.request.element], o.faces, Point3d{x, y, z})
                   ? kOnBoundary
                   : 0;
    }

    void nodeOccurrence(uint32_t element, uint32_t faces, int32_t node, PieceChunk& out) const
    {
        Occurrence o;
        o.lower = o.higher = node;
        o.request = {-1, element};
        o.flags = 0;
        o.faces = uint8_t(faces);
        o.first = nullptr;
        out.occurrences.push_back(o);
    }

    void crossingOccurrence(uint32_t element, int32_t region, uint32_t faces, int32_t nodeP, int32_t nodeQ,
                            PieceChunk& out) const
    {
        Occurrence o;
        o.lower = std::min(nodeP, nodeQ);
        o.higher = std::max(nodeP, nodeQ);
        o.request = {region, element};
        o.flags = nodeP > nodeQ ? kReversed : 0;
        o.faces = uint8_t(faces);
        o.first = nullptr;
        out.occurrences.push_back(o);
    }

public:
    void prefetch(const Occurrence& o) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(mStructure.nodes[size_t(o.lower)]);
        __builtin_prefetch(mStructure.nodes[size_t(o.higher)]);
        __builtin_prefetch(mValues + o.lower);
        __builtin_prefetch(mValues + o.higher);
#else
        (void)o;
#endif
    }

    // The occurrence's coordinates (as floats) and boundary mark. A crossing
    // goes from p to q as the element lists them, so that elements reaching
    // the edge compute the same floats when their values agree (the other
    // region's values may differ).
    void place(Occurrence& o) const
    {
        if (o.lower == o.higher) {
            const Point3d& x = position(o.lower);
            o.flags |= boundaryFlag(o, x.x, x.y, x.z);
            o.at = IsoVertex{float(x.x), float(x.y), float(x.z)};
            return;
        }
        const int32_t nodeP = o.flags & kReversed ? o.higher : o.lower;
        const int32_t nodeQ = o.flags & kReversed ? o.lower : o.higher;
        const Point3d& xp = position(nodeP);
        const Point3d& xq = position(nodeQ);
        const double vp = nodeValue(nodeP, o.request.region), vq = nodeValue(nodeQ, o.request.region);
        const double t = (mIsoValue - vp) / (vq - vp);
        const double x = xp.x + (xq.x - xp.x) * t;
        const double y = xp.y + (xq.y - xp.y) * t;
        const double z = xp.z + (xq.z - xp.z) * t;
        o.flags |= boundaryFlag(o, x, y, z);
        o.at = IsoVertex{float(x), float(y), float(z)};
    }

private:
    const GDBStructure& mStructure;
    const NodeCode* mCodes;
    const double* mValues;
    size_t mNodeCount;
    int32_t mQuantity;
    bool mLogarithmic;
    double mLogZero;
    double mIsoValue;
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
    mTriangles.push_back(makeTriangle(a, mVertices[a], b, mVertices[b], c, mVertices[c]));
}

// In steps of chunks (see ChunkSteps) on the pool's threads: (1) each node's
// region, side and value; (2) the elements the surface meets (a node on it
// or nodes on both sides) and the vertices and shapes their pieces ask for,
// in element order; (3) the search for earlier equal vertices, each part of
// the nodes by itself, taking the requests of its lower nodes in the order of
// all, while the caller first makes the room for the triangles; then, on the
// caller, the room for the vertices; (4) the vertices numbered in that
// order; (5) the triangles.
void CIsosurfaceMesh::Extract(const GDBStructure& structure, const GDBImpurity& quantity, const GDBMaterial* group,
                              double isoValue, IsoOutline outline)
{
    const size_t nodeCount = structure.nodes.size();
    const size_t elementCount = structure.elements.size();
    const size_t threads = std::min<size_t>(WorkerPool::threadLimit(), 1 + elementCount / kElementsPerThread);

    // Regions of the group as a flag table.
    std::vector<uint8_t> inGroup;
    if (group) {
        inGroup.assign(structure.regions.size(), 0);
        for (int32_t r : group->regionIds)
            if (r >= 0 && size_t(r) < inGroup.size())
                inGroup[size_t(r)] = 1;
    }

    // Every code and value is written before it is read, and every chain
    // head is -1 between extractions: nothing to fill here.
    ScratchLease lease;
    Scratch& scratch = *lease;
    if (scratch.codes.size() < nodeCount) {
        scratch.codes.resize(nodeCount);
        scratch.values.resize(nodeCount);
        scratch.heads.resize(nodeCount, -1);
    }
    NodeCode* const codes = scratch.codes.data();
    double* const values = scratch.values.data();
    int32_t* const heads = scratch.heads.data();
    const Extraction work(structure, quantity, isoValue, codes, values);
    const size_t nodeChunks = (nodeCount + kNodeChunk - 1) / kNodeChunk;
    const size_t pieceCount = (elementCount + kElementChunk - 1) / kElementChunk;
    if (scratch.pieces.size() < pieceCount)
        scratch.pieces.resize(pieceCount);
    PieceChunk* const pieces = scratch.pieces.data();
    scratch.firsts.resize(kSearchParts * pieceCount);
    uint32_t* const firsts = scratch.firsts.data();
    const size_t vertexBase = mVertices.size(), triangleBase = mTriangles.size(), boundaryBase = mBoundary.size();
    const size_t chunks[ExtractionSteps::kSteps] = {nodeChunks, pieceCount, kSearchParts, pieceCount, pieceCount};
    const auto shared = std::make_shared<SharedSteps>(chunks);
    size_t vertexEnd = 0; // set when the search closes

    // A failure inside (no memory) fails the steps: every thread waits for
    // the chunks others took before the caller leaves this frame, and the
    // caller throws it once the mesh is as it was (see the end).
    const GDBElement* const* const elements = structure.elements.data();
    auto pieceChunk = [&](size_t c) {
        PieceChunk& out = pieces[c];
        out.occurrences.clear();
        out.shapes.clear();
        out.triangleCount = 0;
        int32_t region;
        int kind;
        const int32_t* nodes;
        uint8_t sides[6];
        int32_t lastRegion = -1, lastOwnCode = ownCodeOf(-1);
        for (size_t e = c * kElementChunk, end = std::min(elementCount, e + kElementChunk); e < end; ++e) {
            const GDBElement& element = *elements[e];
            // Most tetrahedra lie wholly on one side: passed over at once
            // (without a call, which would make every load here be redone).
            if (typeid(element) == typeid(GDBTetrahedron)) {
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
            if (out.occurrences.capacity() == 0) {
                out.occurrences.reserve(kChunkOccurrences);
                out.shapes.reserve(kChunkOccurrences / 3);
            }
            const uint32_t faces = outline == IsoOutline::With ? work.boundaryFaces(element, region) : 0;
            if (kind == 0) {
                work.addTetrahedron(uint32_t(e), region, faces, nodes, sides, out);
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
                work.addTetrahedron(uint32_t(e), region, faces, global, side, out);
            }
        }
        // Group the occurrences by search part (counting sort, stable).
        auto partOf = [&](const Occurrence& o) { return size_t(o.lower) * kSearchParts / nodeCount; };
        std::fill(out.partStart, out.partStart + kSearchParts + 1, size_t(0));
        for (const Occurrence& o : out.occurrences)
            ++out.partStart[partOf(o) + 1];
        for (size_t p = 0; p < kSearchParts; ++p)
            out.partStart[p + 1] += out.partStart[p];
        size_t next[kSearchParts];
        std::copy(out.partStart, out.partStart + kSearchParts, next);
        const size_t count = out.occurrences.size();
        out.byPart.resize(count);
        out.order.resize(count);
        for (size_t k = 0; k < count; ++k) {
            const Occurrence& o = out.occurrences[k];
            const size_t at = next[partOf(o)]++;
            out.byPart[at] = o;
            out.order[k] = uint32_t(at);
        }
    };
    auto search = [&](size_t part) {
        std::vector<KnownVertex>& known = scratch.known[part];
        known.clear();
        for (size_t c = 0; c < pieceCount; ++c) {
            PieceChunk& chunk = pieces[c];
            const size_t before = known.size();
            const size_t end = chunk.partStart[part + 1];
            for (size_t k = chunk.partStart[part]; k < end; ++k) {
                // The nodes a few requests ahead are asked for now: most
                // requests meet nodes no other has brought into the cache.
                if (k + kPlaceAhead < end)
                    work.prefetch(chunk.byPart[k + kPlaceAhead]);
                Occurrence& o = chunk.byPart[k];
                work.place(o);
                int32_t entry = heads[size_t(o.lower)];
                while (entry >= 0) {
                    const KnownVertex& v = known[size_t(entry)];
                    if (v.higher == o.higher && sameVertex(v.at, o.at))
                        break;
                    entry = v.next;
                }
                if (entry >= 0) {
                    const KnownVertex& v = known[size_t(entry)];
                    o.first = v.first;
                    v.first->flags |= o.flags & kOnBoundary;
                } else {
                    o.flags |= kFirst;
                    known.push_back(KnownVertex{o.lower, o.higher, heads[size_t(o.lower)], o.at, &o});
                    heads[size_t(o.lower)] = int32_t(known.size() - 1);
                }
            }
            firsts[part * pieceCount + c] = uint32_t(known.size() - before);
        }
        for (const KnownVertex& v : known)
            heads[size_t(v.lower)] = -1;
    };
    const std::function<void(size_t, size_t)> chunk = [&](size_t step, size_t c) {
        switch (step) {
        case kCodeStep:
            for (size_t i = c * kNodeChunk, end = std::min(nodeCount, i + kNodeChunk); i < end; ++i)
                codes[i] = work.nodeCode(i, values[i]);
            break;
        case kScanStep:
            pieceChunk(c);
            break;
        case kSearchStep:
            search(c);
            break;
        case kNumberStep: {
            PieceChunk& piece = pieces[c];
            uint32_t vertex = uint32_t(piece.firstVertex);
            for (uint32_t at : piece.order) {
                Occurrence& o = piece.byPart[at];
                if (o.flags & kFirst)
                    o.vertex = vertex++;
            }
            break;
        }
        case kOutputStep: {
            const PieceChunk& piece = pieces[c];
            for (const Occurrence& o : piece.byPart)
                if (o.flags & kFirst) {
                    mVertices[o.vertex] = o.at;
                    mBoundary[o.vertex] = o.flags & kOnBoundary;
                }
            // The k-th occurrence in scan order, or its first, whose vertex and coordinates it takes.
            auto first = [&piece](size_t k) -> const Occurrence& {
                const Occurrence& o = piece.byPart[piece.order[k]];
                return o.flags & kFirst ? o : *o.first;
            };
            size_t triangle = piece.firstTriangle;
            size_t k = 0;
            for (uint8_t shape : piece.shapes) {
                const Occurrence &a = first(k), &b = first(k + 1), &d = first(k + 2);
                mTriangles[triangle++] = makeTriangle(a.vertex, a.at, b.vertex, b.at, d.vertex, d.at);
                if (shape == 4) {
                    const Occurrence& e = first(k + 3);
                    mTriangles[triangle++] = makeTriangle(a.vertex, a.at, d.vertex, d.at, e.vertex, e.at);
                }
                k += shape;
            }
            break;
        }
        }
    };
    const std::function<void()> closeSearch = [&] {
        size_t vertices = vertexBase;
        for (size_t c = 0; c < pieceCount; ++c) {
            PieceChunk& piece = pieces[c];
            piece.firstVertex = vertices;
            for (size_t part = 0; part < kSearchParts; ++part)
                vertices += firsts[part * pieceCount + c];
        }
        vertexEnd = vertices;
    };
    // The output's memory comes from the caller's heap: the triangles' (the
    // larger part, known from the scan) while the others search, the
    // vertices' while they number.
    const std::function<void()> beforeSearch = [&] {
        size_t triangles = triangleBase;
        for (size_t c = 0; c < pieceCount; ++c) {
            pieces[c].firstTriangle = triangles;
            triangles += pieces[c].triangleCount;
        }
        mTriangles.resize(triangles);
    };
    const std::function<void()> beforeOutput = [&] {
        mVertices.resize(vertexEnd);
        mBoundary.resize(vertexEnd);
        shared->steps.open(kOutputStep);
    };
    shared->chunk = &chunk;
    shared->closeSearch = &closeSearch;
    shared->beforeSearch = &beforeSearch;
    shared->beforeOutput = &beforeOutput;
    const WorkerPool::Offer helpers(WorkerPool::shared(), unsigned(threads - 1), [shared] { shared->run(false); });
    shared->run(true);
    if (shared->steps.failed()) {
        // The kept scratch's chains empty again, the mesh as it was; none of
        // it allocates.
        std::fill(heads, heads + nodeCount, -1);
        mTriangles.resize(triangleBase);
        mVertices.resize(vertexBase);
        mBoundary.resize(std::min(boundaryBase, mBoundary.size()));
        shared->steps.rethrow();
    }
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
