// The contour layers of a 2D mesh plot: per contour set the range, colours
// and levels, then every visible triangle of the level cut band by band.
// Painting into an image with opaque colours, a set's cut is kept (a pan or
// zoom only draws its pieces again, where the view puts them) in blocks of
// neighbouring triangles, so that a view culls whole blocks, and its bands
// are drawn into a layer in strips of rows on the program's pool of threads;
// the layer is kept and drawn again by a repaint that changes nothing it
// shows. Elsewhere (printers, transformed or anti-aliased painters,
// translucent colours) the triangles are cut and drawn afresh in one pass.
//
// One pass draws the pieces band by band, every piece and level line
// plainly over those before it, each in its band's colour. The kept layer
// gets the same pixels with the pieces in any order: every pixel it inks
// keeps the band of its piece, and only a later band writes over it; within
// a band the order does not show, one colour over the same colour.

#include <zp2d/graphics/render/contours.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <framework/plotutils/palettes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/regions.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <framework/worker/vector_width.h>
#include <framework/worker/worker_pool.h>

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ZP2D_TINY_AVX2 1
#endif
#endif

namespace Zp2d {

namespace {

int paletteColours(std::vector<QColor>* colours, int scheme, int row, int count)
{
    if (const auto* palette = Zp5d::registry().find<PlotContourPaletteKind>())
        return (*palette)(colours, scheme, row, count);
    return frameworkPaletteColours(colours, scheme, row, count);
}

// A piece corner to the nearest pixel. One whose arithmetic overflowed (far
// beyond any device coordinate, or not a number) is held just past them:
// converting it as it is would be undefined.
inline int half(double v)
{
    constexpr double kHeld = 2.0 * kDeviceLimit;
    const double r = v + 0.5;
    if (!(r > -kHeld && r < kHeld))
        return r > 0.0 ? int(kHeld) : r < 0.0 ? -int(kHeld) : 0;
    return int(r);
}
// The same for a whole number, without the trip through a double: adding a
// half and cutting towards zero leaves it, or raises it by one below zero.
inline int half(int v) { return v < 0 ? v + 1 : v; }

// Below this many triangles a contour set is cut and banded on the calling
// thread: handing parts to the pool would cost more than it saves.
constexpr int kParallelBandTriangles = 20000;
// Parts per thread that data is cut and digested in, and strips per thread
// that a layer is banded in: finer than the threads, so that a thread the
// system holds back does not hold up the rest.
constexpr int kPartsPerWorker = 4;
// The fewest rows of a strip, so that thin strips do not each repeat many
// of the pieces that straddle them.
constexpr int kMinStripRows = 8;
// Pixels beyond a triangle's corners that its pieces may still ink: the pen
// draws below and right of a point, and piece corners are rounded.
constexpr int kStripMargin = 2;
// Pixels a band piece or level line with integer corners inks beyond its
// corners' box: none left of or above it, one right of or below it (Qt's
// pen covers the pixel below and right of a point). Piece corners lie in
// their triangle's box, so a triangle whose box, widened so, misses a
// rectangle inks nothing there.
constexpr int kInkBeyond = 1;

// Whether the span [low, high] of a triangle's corners inks any of [first, last].
inline bool inks(int low, int high, int first, int last) { return high + kInkBeyond >= first && low <= last; }
// Triangles of a block of the kept cut: neighbours, culled and given to the
// strips together.
constexpr size_t kBlockTriangles = 64;
// Pixels each way within which a block's triangles are about a pixel each
// or smaller: such a block is inked by the loop of triangles within 2 x 2
// pixels alone.
constexpr int kFineBlock = 8;
// Contour sets whose cut and layer are kept at once (a few views of one or
// two sets each).
constexpr size_t kKeptContourSets = 6;
// The most memory the kept cuts take together (about 55 bytes a triangle of
// a fine mesh, so nearly five million triangles); beyond it the least recently
// painted set gives its cut up and cuts again when next painted afresh, and
// a set whose cut alone would take more is drawn afresh.
constexpr size_t kMaxKeptCutBytes = size_t(256) << 20;

int workers() { return int(Zp5d::WorkerPool::threadLimit()); }

// How many parts `count` items are worked in.
int partsFor(size_t count)
{
    if (count < size_t(kParallelBandTriangles))
        return 1;
    return workers() * kPartsPerWorker;
}

// Items of the work of a repaint (digests, culling, banding) that a thread
// takes at the least. Each thread more costs its wake-up, its share of the
// pieces that straddle strips and of the memory traffic: a pan of 180,000
// triangles took 16 ms of processor time on two threads and 21 on eight,
// for a millisecond less of waiting. So a repaint uses as many threads as
// have that much work each; a million triangles still take all of them.
constexpr size_t kRepaintItemsPerThread = 90000;

// The parts of a repaint's work of `count` items (a multiple of
// kPartsPerWorker, which runParts turns back into threads).
int repaintPartsFor(size_t count)
{
    if (count < size_t(kParallelBandTriangles))
        return 1;
    const size_t threads = std::clamp<size_t>(count / kRepaintItemsPerThread, 1, size_t(workers()));
    return int(threads) * kPartsPerWorker;
}

// Item range of part k of `parts` over `count` items.
size_t partStart(size_t count, int k, int parts) { return size_t(quint64(count) * quint64(k) / quint64(parts)); }

// Runs work(k) for every k below `parts` and waits for all: the calling
// thread and the pool's take the parts in turn until none is left.
template <typename Work>
void runParts(int parts, const Work& work)
{
    if (parts <= 1) {
        work(0);
        return;
    }
    // A thread for every kPartsPerWorker parts, the caller's among them.
    const int threads = std::min(workers(), (parts + kPartsPerWorker - 1) / kPartsPerWorker);
    Zp5d::runOnPool(size_t(parts), unsigned(threads - 1), [&work](size_t k) { work(int(k)); });
}

// The image the painter draws into pixel for pixel (untransformed, not
// anti-aliased, plainly over, in a 32-bit format), else null.
QImage* plainImage(QPainter* painter)
{
    QPaintDevice* device = painter->device();
    const QPaintEngine* engine = painter->paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (!painter->deviceTransform().isIdentity() || painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0)
        return nullptr;
    return image;
}

// A 64-bit digest in four independent lanes, so that a million triangles
// take a few milliseconds rather than one long chain of multiplications.
class Digest {
public:
    void add(quint64 word)
    {
        quint64& lane = m_lanes[m_next++ & 3];
        lane = (lane ^ word) * 0x9e3779b97f4a7c15ULL;
        lane ^= lane >> 29;
    }
    void add(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(int v) { add(quint64(quint32(v))); }
    void add(int high, int low) { add(quint64(quint32(high)) << 32 | quint32(low)); }
    quint64 value() const
    {
        quint64 v = m_next;
        for (quint64 lane : m_lanes) {
            v = (v ^ lane) * 0xbf58476d1ce4e5b9ULL;
            v ^= v >> 31;
        }
        return v;
    }

private:
    quint64 m_lanes[4] = {0x243f6a8885a308d3ULL, 0x13198a2e03707344ULL, 0xa4093822299f31d0ULL,
                          0x082efa98ec4e6c89ULL};
    quint64 m_next = 0;
};

// A digest of what the bands and the automatic range read of a level's
// data for a quantity, and nothing they do not (the view transform, colours,
// switches): the triangles, and per point its node records' materials,
// regions and values of the quantity (at the first and the last place of its
// id). Made once a paint, in parts, so that a change of data made in place
// is seen.
quint64 dataDigest(int slotIndex, const KTFStructure& slot, int quantity)
{
    const auto first = std::find(slot.quantityIds.begin(), slot.quantityIds.end(), quantity);
    const auto last = std::find(slot.quantityIds.rbegin(), slot.quantityIds.rend(), quantity);
    const size_t position = size_t(first - slot.quantityIds.begin());
    const size_t lastPosition = last == slot.quantityIds.rend() ? position : size_t(slot.quantityIds.rend() - last) - 1;
    const size_t triangles = slot.triangles.size();
    const size_t points = slot.nodeValues.size();
    const int parts = repaintPartsFor(triangles + points);
    std::vector<quint64> partDigests(size_t(parts), 0);
    runParts(parts, [&](int k) {
        Digest d;
        for (size_t i = partStart(triangles, k, parts), e = partStart(triangles, k + 1, parts); i < e; ++i) {
            const KTFTriangle& t = slot.triangles[i];
            d.add(t.point0, t.point1);
            d.add(t.point2, t.region);
        }
        for (size_t i = partStart(points, k, parts), e = partStart(points, k + 1, parts); i < e; ++i) {
            const std::vector<KTFNodeValues>& records = slot.nodeValues[i];
            d.add(int(records.size()));
            for (const KTFNodeValues& r : records) {
                const size_t size = r.values.size();
                d.add(r.region, r.material);
                d.add(int(std::min(size, size_t(std::numeric_limits<int>::max()))));
                if (position < size)
                    d.add(r.values[position]);
                if (lastPosition != position && lastPosition < size)
                    d.add(r.values[lastPosition]);
            }
        }
        partDigests[size_t(k)] = d.value();
    });
    Digest d;
    for (quint64 v : partDigests)
        d.add(v);
    for (int v : {slotIndex, quantity, int(position), int(lastPosition), int(triangles), slot.triangleCount,
                  int(points), int(slot.points.size()), slot.pointCount})
        d.add(v);
    d.add(int(slot.regions.size()));
    for (const KTFRegion& r : slot.regions)
        d.add(r.material);
    return d.value();
}

// The arrays the digest of a level's data walks, by their places and
// sizes: data replaced or resized changes it, data written in place does not.
quint64 dataShape(const KTFStructure& slot, int quantity)
{
    Digest d;
    d.add(quint64(quintptr(&slot)));
    d.add(quint64(quintptr(slot.triangles.data())));
    d.add(quint64(quintptr(slot.nodeValues.data())));
    d.add(quint64(quintptr(slot.points.data())));
    for (size_t v : {slot.triangles.size(), slot.nodeValues.size(), slot.points.size(), slot.regions.size(),
                     slot.quantityIds.size()})
        d.add(quint64(v));
    for (int v : {quantity, slot.triangleCount, slot.pointCount})
        d.add(v);
    for (int id : slot.quantityIds)
        d.add(id);
    return d.value();
}

// What a contour set is cut from: the level's data (and the digest of it),
// the set's quantity and materials, and its levels with the value transform.
struct CutSource {
    int slotIndex = -1;
    const KTFStructure* slot = nullptr;
    quint64 data = 0;
    const ContourSet* set = nullptr;
    int triangleCount = 0;
    const double* levels = nullptr;
    int levelCount = 0;
    bool logarithmic = false;
    bool signedLog = false;
    double logZero = 0.0;
    bool trusted = false; // data is the digest of an earlier paint (ContourViewMove)
};

// A digest of everything a cut depends on: the data, the materials and the levels.
quint64 cutKey(const CutSource& s)
{
    Digest d;
    d.add(s.data);
    for (int v : {s.triangleCount, s.levelCount, s.logarithmic ? 1 : 0, s.signedLog ? 1 : 0})
        d.add(v);
    d.add(s.logZero);
    for (int k = 0; k < s.levelCount; ++k)
        d.add(s.levels[k]);
    const int materialCount = std::max(0, std::min(s.set->materialCount, int(s.set->materials.size())));
    d.add(materialCount);
    for (int k = 0; k < materialCount; ++k)
        d.add(s.set->materials[size_t(k)]);
    return d.value();
}

// A triangle's corner values as the bands compare them.
void bandValues(const CutSource& s, const KTFTriangle& t, double v[3])
{
    ktf_triangleimpurity(s.slotIndex, s.set->quantity, t, v);
    if (!s.logarithmic)
        return;
    for (int c = 0; c < 3; ++c) {
        const double raw = v[c];
        v[c] = raw == 0.0 ? s.logZero : std::log10(std::fabs(raw));
        if (s.signedLog && raw < 0.0)
            v[c] = -v[c];
    }
}

// ---- The kept cut

// A block of the kept cut: consecutive triangles of its order, neighbours in
// the world, and the points of their corners furthest left, right, down and
// up (-1 when a corner lies where a mapping by axis vouches for nothing: at
// a place that is not a number, or too far out).
struct CutBlock {
    quint32 first = 0;
    quint32 end = 0;
    qint32 xLow = -1;
    qint32 xHigh = -1;
    qint32 yLow = -1;
    qint32 yHigh = -1;
    qint32 maxId = -1; // the largest point number of its corners
    // Its distinct corners' point numbers, [pointFirst, pointEnd) of the
    // cut's blockPoints; each triangle's corners as places among them.
    quint32 pointFirst = 0;
    quint32 pointEnd = 0;
    // Its triangles' pieces, [pieceFirst, pieceEnd) of the cut's.
    quint32 pieceFirst = 0;
    quint32 pieceEnd = 0;
};
// A block has at most this many distinct corners, so a place fits a byte.
constexpr size_t kBlockPoints = 3 * kBlockTriangles;
static_assert(kBlockPoints <= 256, "a corner's place in its block fits a byte");

// Memory for n bytes (freed by std::free), in large pages where the
// system gives them on request and n is worth one.
void* allocateLarge(size_t n)
{
    constexpr size_t kLargePage = size_t(2) << 20;
    void* p = nullptr;
#ifdef __linux__
    if (n >= kLargePage) {
        const size_t rounded = (n + kLargePage - 1) / kLargePage * kLargePage;
        p = std::aligned_alloc(kLargePage, rounded);
        if (p)
            madvise(p, rounded, MADV_HUGEPAGE);
    }
#endif
    if (!p)
        p = std::malloc(std::max<size_t>(n, 1));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// An array of plain items left unwritten when made and kept when made
// smaller: the threads that fill it first touch its pages side by side, and
// a cut made again reuses them. A large one asks for large pages where the
// system offers them, so that a million triangles do not cost ten thousand
// page faults.
template <typename T>
class Plain {
    static_assert(std::is_trivially_copyable<T>::value, "plain items");

public:
    Plain() = default;
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    ~Plain() { clear(); }

    void resize(size_t n)
    {
        if (n > m_capacity) {
            clear();
            m_items = static_cast<T*>(allocateLarge(n * sizeof(T)));
            m_capacity = n;
        }
        m_size = n;
    }
    void clear()
    {
        std::free(m_items);
        m_items = nullptr;
        m_size = m_capacity = 0;
    }
    size_t size() const { return m_size; }
    size_t bytes() const { return m_capacity * sizeof(T); }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T& operator[](size_t i) { return m_items[i]; }
    const T& operator[](size_t i) const { return m_items[i]; }

private:
    T* m_items = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The key of a band's pixels in a layer (0: none yet), and the most bands
// that fit it.
using BandKey = quint16;
constexpr int kMaxKeyedBands = std::numeric_limits<BandKey>::max() - 1;

// A contour set's triangles that have pieces, ordered so that neighbours in
// the world lie together, with their pieces; what a pan or zoom draws again.
struct KeptCut {
    Plain<qint32> corners;     // three point numbers per triangle
    Plain<double> values;      // three per triangle, as the bands compare them
    Plain<quint32> pieceStart; // per triangle its first piece, and one past the last
    Plain<quint32> pieces;     // each triangle's, in band order (see grf_bandPieces)
    Plain<quint16> nearCorners; // by piece, grf_bandPieceNearCorners
    Plain<CutBlock> blocks;
    // By block its distinct corners, and per triangle its corners' places
    // among its block's: a block's points are mapped once and its
    // triangles read them from nearby (see inkInsideBlock).
    Plain<qint32> blockPoints;
    Plain<quint8> places; // three per triangle
    // By triangle, the key its one piece inks where that is the whole
    // triangle, filled and drawing no level line, else 0: what the loop of
    // fine triangles needs of the pieces, made from the table of such keys
    // by piece that wholeKeysFrom holds (empty: not made).
    Plain<BandKey> wholeKeys;
    std::vector<BandKey> wholeKeysFrom;
    size_t count = 0; // triangles

    size_t triangleCount() const { return count; }
    size_t bytes() const
    {
        return corners.bytes() + values.bytes() + pieceStart.bytes() + pieces.bytes() + nearCorners.bytes()
               + blocks.bytes() + blockPoints.bytes() + places.bytes() + wholeKeys.bytes();
    }
    // Gives the memory back.
    void clear()
    {
        corners.clear();
        values.clear();
        pieceStart.clear();
        pieces.clear();
        nearCorners.clear();
        blocks.clear();
        blockPoints.clear();
        places.clear();
        wholeKeys.clear();
        std::vector<BandKey>().swap(wholeKeysFrom);
        count = 0;
    }
    // Makes it empty, keeping the memory for the next cut.
    void empty()
    {
        pieceStart.resize(0);
        pieces.resize(0);
        nearCorners.resize(0);
        corners.resize(0);
        values.resize(0);
        blocks.resize(0);
        blockPoints.resize(0);
        places.resize(0);
        wholeKeys.resize(0);
        wholeKeysFrom.clear();
        count = 0;
    }
};

// Bits per axis of the grid that orders the kept triangles: about a block
// of triangles a cell, at most a million cells.
int orderGridBits(size_t triangles)
{
    int bits = 0;
    while (bits < 10 && (quint64(1) << (2 * bits)) * kBlockTriangles < triangles)
        ++bits;
    return bits;
}

// The cell's place along a curve that visits the grid's cells quadrant by
// quadrant (Morton order): cells near in the order lie near in the world.
quint32 interleave(quint32 x, quint32 y)
{
    auto spread = [](quint32 v) {
        v &= 0xffff;
        v = (v | (v << 8)) & 0x00ff00ff;
        v = (v | (v << 4)) & 0x0f0f0f0f;
        v = (v | (v << 2)) & 0x33333333;
        v = (v | (v << 1)) & 0x55555555;
        return v;
    };
    return spread(x) | spread(y) << 1;
}

// Whether a world point can stand for its neighbours under a mapping by axis.
inline bool orderly(const KTFPoint& p)
{
    return std::fabs(p.x) < kByAxisLimit && std::fabs(p.y) < kByAxisLimit;
}

// Cuts the set's triangles (those of its materials whose corners exist) into
// band pieces, in parts on the pool, and orders the triangles with pieces by
// the cells of a grid over the world, in blocks. False when the pieces'
// bands do not fit the keys or the cut would take more than all kept cuts
// may: the set is then drawn afresh.
bool makeCut(const CutSource& s, KeptCut& cut)
{
    cut.empty();
    const KTFStructure& slot = *s.slot;
    const size_t triangles = size_t(s.triangleCount);
    if (s.levelCount + 1 > kMaxKeyedBands || s.levelCount >= kMaxBandPieceBands)
        return false;
    const int pointLimit = int(std::min(slot.points.size(), size_t(std::numeric_limits<int>::max())));
    const int materialCount = std::max(0, std::min(s.set->materialCount, int(s.set->materials.size())));
    const bool rising = bandLevelsRise(s.levels, s.levelCount);

    struct Part {
        std::vector<qint32> corners;
        std::vector<double> values;
        size_t count = 0;
        std::vector<quint32> pieceEnd;
        std::vector<quint32> pieces;
        std::vector<quint16> nearCorners;
        std::vector<double> centres; // x, y per triangle
        std::vector<quint32> cells;
        double low[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        double high[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        size_t first = 0; // in the cut's order before sorting
    };
    const int parts = partsFor(triangles);
    std::vector<Part> cutParts(static_cast<size_t>(parts));
    runParts(parts, [&](int k) {
        Part& part = cutParts[size_t(k)];
        const size_t first = partStart(triangles, k, parts);
        const size_t end = partStart(triangles, k + 1, parts);
        part.corners.reserve((end - first) * 3);
        part.values.reserve((end - first) * 3);
        part.pieceEnd.reserve(end - first);
        part.centres.reserve((end - first) * 2);
        part.pieces.reserve((end - first) * 3 / 2);
        part.nearCorners.reserve((end - first) * 3 / 2);
        for (size_t i = first; i < end; ++i) {
            const KTFTriangle& t = slot.triangles[i];
            if (materialCount > 0 && !contourMaterialMatch(&slot, *s.set, t))
                continue;
            const int p[3] = {t.point0, t.point1, t.point2};
            if (p[0] < 0 || p[0] >= pointLimit || p[1] < 0 || p[1] >= pointLimit || p[2] < 0 || p[2] >= pointLimit)
                continue;
            double v[3];
            bandValues(s, t, v);
            if (grf_bandPieces(v, s.levels, s.levelCount, rising, part.pieces) == 0)
                continue;
            for (size_t at = part.nearCorners.size(); at < part.pieces.size(); ++at)
                part.nearCorners.push_back(grf_bandPieceNearCorners(part.pieces[at], v, s.levels, s.levelCount));
            part.pieceEnd.push_back(quint32(part.pieces.size()));
            ++part.count;
            for (int c = 0; c < 3; ++c) {
                part.corners.push_back(p[c]);
                part.values.push_back(v[c]);
            }
            const KTFPoint& a = slot.points[size_t(p[0])];
            const KTFPoint& b = slot.points[size_t(p[1])];
            const KTFPoint& c = slot.points[size_t(p[2])];
            const double centre[2] = {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
            for (int axis = 0; axis < 2; ++axis) {
                part.centres.push_back(centre[axis]);
                if (std::isfinite(centre[axis])) {
                    part.low[axis] = std::min(part.low[axis], centre[axis]);
                    part.high[axis] = std::max(part.high[axis], centre[axis]);
                }
            }
        }
    });

    // The grid's cell of every triangle with pieces, over the range of their centres.
    size_t total = 0;
    size_t pieceTotal = 0;
    double low[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double high[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (Part& part : cutParts) {
        part.first = total;
        total += part.count;
        pieceTotal += part.pieces.size();
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], part.low[axis]);
            high[axis] = std::max(high[axis], part.high[axis]);
        }
    }
    const size_t bytes = total * (6 * sizeof(qint32) + 3 * sizeof(double) + 2 * sizeof(quint32) + 3 + sizeof(BandKey))
                         + pieceTotal * (sizeof(quint32) + sizeof(quint16)) + (2 * (total / kBlockTriangles) + 2) * sizeof(CutBlock);
    if (bytes > kMaxKeptCutBytes)
        return false;
    const int bits = orderGridBits(total);
    const quint32 side = quint32(1) << bits;
    double scale[2];
    for (int axis = 0; axis < 2; ++axis)
        scale[axis] = high[axis] > low[axis] && std::isfinite(high[axis] - low[axis]) ? side / (high[axis] - low[axis])
                                                                                       : 0.0;
    runParts(parts, [&](int k) {
        Part& part = cutParts[size_t(k)];
        part.cells.resize(part.count);
        for (size_t i = 0; i < part.count; ++i) {
            quint32 q[2];
            for (int axis = 0; axis < 2; ++axis) {
                const double f = (part.centres[i * 2 + size_t(axis)] - low[axis]) * scale[axis];
                // Not a number (and so every centre on a line) lands in cell 0.
                q[axis] = f > 0.0 ? quint32(std::min(f, double(side - 1))) : 0;
            }
            part.cells[i] = interleave(q[0], q[1]);
        }
        std::vector<double>().swap(part.centres);
    });

    // Each triangle's place in the cut: by cell, within a cell as the level
    // has them. Each part counts its triangles per cell, and the parts' runs
    // follow each other within a cell.
    const size_t cells = size_t(side) * side;
    std::vector<quint32> runs(size_t(parts) * cells, 0);
    runParts(parts, [&](int k) {
        quint32* count = &runs[size_t(k) * cells];
        for (quint32 cell : cutParts[size_t(k)].cells)
            ++count[cell];
    });
    {
        quint32 at = 0;
        for (size_t cell = 0; cell < cells; ++cell) {
            for (int k = 0; k < parts; ++k) {
                quint32& run = runs[size_t(k) * cells + cell];
                const quint32 n = run;
                run = at;
                at += n;
            }
        }
    }
    // Where each block starts: 64 triangles at most, and never across
    // groups of 2 x 2 cells. The order jumps between groups, far at the
    // borders of larger quadrants, and a block across a jump would have a
    // box over both places, which every strip between them inks.
    std::vector<quint32> blockFirst;
    {
        const size_t groups = (cells + 3) / 4;
        blockFirst.reserve(total / kBlockTriangles + groups + 1);
        for (size_t g = 0; g < groups; ++g) {
            const size_t from = runs[4 * g]; // part 0's run comes first in a cell
            const size_t to = g + 1 < groups ? runs[4 * (g + 1)] : total;
            for (size_t first = from; first < to; first += kBlockTriangles)
                blockFirst.push_back(quint32(first));
        }
        blockFirst.push_back(quint32(total));
    }
    cut.empty();
    cut.count = total;
    cut.corners.resize(total * 3);
    cut.values.resize(total * 3);
    cut.pieceStart.resize(total + 1);
    cut.pieces.resize(pieceTotal);
    cut.nearCorners.resize(pieceTotal);
    quint32* pieceStart = cut.pieceStart.data();
    runParts(parts, [&](int k) {
        Part& part = cutParts[size_t(k)];
        quint32* next = &runs[size_t(k) * cells];
        for (size_t i = 0; i < part.cells.size(); ++i) {
            const quint32 to = next[part.cells[i]]++;
            part.cells[i] = to;
            pieceStart[to + 1] = part.pieceEnd[i] - (i == 0 ? 0 : part.pieceEnd[i - 1]);
        }
    });
    std::vector<quint32>().swap(runs);
    // The pieces' starts: counts summed in runs side by side, then the runs' totals.
    {
        const int spans = partsFor(total);
        std::vector<quint32> spanTotal(size_t(spans) + 1, 0);
        runParts(spans, [&](int k) {
            quint32 sum = 0;
            for (size_t i = partStart(total, k, spans), e = partStart(total, k + 1, spans); i < e; ++i)
                sum += pieceStart[i + 1];
            spanTotal[size_t(k) + 1] = sum;
        });
        for (int k = 0; k < spans; ++k)
            spanTotal[size_t(k) + 1] += spanTotal[size_t(k)];
        pieceStart[0] = 0;
        runParts(spans, [&](int k) {
            quint32 sum = spanTotal[size_t(k)];
            for (size_t i = partStart(total, k, spans), e = partStart(total, k + 1, spans); i < e; ++i) {
                sum += pieceStart[i + 1];
                pieceStart[i + 1] = sum;
            }
        });
    }
    runParts(parts, [&](int k) {
        Part& part = cutParts[size_t(k)];
        for (size_t i = 0; i < part.cells.size(); ++i) {
            const size_t to = part.cells[i];
            std::memcpy(&cut.corners[to * 3], &part.corners[i * 3], 3 * sizeof(qint32));
            std::memcpy(&cut.values[to * 3], &part.values[i * 3], 3 * sizeof(double));
            const quint32 from = i == 0 ? 0 : part.pieceEnd[i - 1];
            std::memcpy(&cut.pieces[pieceStart[to]], &part.pieces[from], (part.pieceEnd[i] - from) * sizeof(quint32));
            std::memcpy(&cut.nearCorners[pieceStart[to]], &part.nearCorners[from], (part.pieceEnd[i] - from) * sizeof(quint16));
        }
        part = Part();
    });

    // The blocks, their distinct corners and the points of their corners
    // furthest out on each axis.
    cut.blocks.resize(blockFirst.size() - 1);
    cut.places.resize(total * 3);
    // Each block's corners found at a place of the most it may have, then
    // packed so that the blocks' lists follow each other in memory.
    std::vector<qint32> spread(cut.blocks.size() * kBlockPoints);
    runParts(partsFor(total), [&](int k) {
        const size_t count = cut.blocks.size();
        const int n = partsFor(total);
        // Point numbers seen in the block at hand, hashed: a block has few.
        constexpr size_t kSeenSize = 512;
        static_assert(kSeenSize >= 2 * kBlockPoints, "room to spare");
        std::array<qint32, kSeenSize> seenId;
        std::array<quint8, kSeenSize> seenPlace;
        for (size_t b = partStart(count, k, n), e = partStart(count, k + 1, n); b < e; ++b) {
            CutBlock& block = cut.blocks[b];
            block.first = blockFirst[b];
            block.end = blockFirst[b + 1];
            seenId.fill(-1);
            qint32* points = &spread[b * kBlockPoints];
            quint32 distinct = 0;
            block.maxId = -1;
            for (size_t c = size_t(block.first) * 3; c < size_t(block.end) * 3; ++c) {
                const qint32 id = cut.corners[c];
                block.maxId = std::max(block.maxId, id);
                size_t h = (quint32(id) * 0x9e3779b1u) >> 23; // 9 bits: kSeenSize
                while (seenId[h] != -1 && seenId[h] != id)
                    h = (h + 1) & (kSeenSize - 1);
                if (seenId[h] == -1) {
                    seenId[h] = id;
                    seenPlace[h] = quint8(distinct);
                    points[distinct++] = id;
                }
                cut.places[c] = seenPlace[h];
            }
            block.pointFirst = 0;
            block.pointEnd = distinct;
            qint32 ids[4] = {-1, -1, -1, -1};
            double far[4] = {0.0, 0.0, 0.0, 0.0}; // x low, x high, y low, y high
            bool usable = true;
            for (size_t c = size_t(block.first) * 3; usable && c < size_t(block.end) * 3; ++c) {
                const qint32 id = cut.corners[c];
                const KTFPoint& p = slot.points[size_t(id)];
                usable = orderly(p);
                if (ids[0] < 0 || p.x < far[0]) { ids[0] = id; far[0] = p.x; }
                if (ids[1] < 0 || p.x > far[1]) { ids[1] = id; far[1] = p.x; }
                if (ids[2] < 0 || p.y < far[2]) { ids[2] = id; far[2] = p.y; }
                if (ids[3] < 0 || p.y > far[3]) { ids[3] = id; far[3] = p.y; }
            }
            for (qint32& id : ids)
                id = usable ? id : -1;
            block.xLow = ids[0];
            block.xHigh = ids[1];
            block.yLow = ids[2];
            block.yHigh = ids[3];
        }
    });
    quint32 packed = 0;
    for (size_t b = 0; b < cut.blocks.size(); ++b) {
        CutBlock& block = cut.blocks[b];
        block.pointFirst = packed;
        packed += block.pointEnd;
        block.pointEnd = packed;
        block.pieceFirst = pieceStart[block.first];
        block.pieceEnd = pieceStart[block.end];
    }
    cut.blockPoints.resize(packed);
    runParts(partsFor(total), [&](int k) {
        const size_t count = cut.blocks.size();
        const int n = partsFor(total);
        for (size_t b = partStart(count, k, n), e = partStart(count, k + 1, n); b < e; ++b) {
            const CutBlock& block = cut.blocks[b];
            std::memcpy(&cut.blockPoints[block.pointFirst], &spread[b * kBlockPoints],
                        (block.pointEnd - block.pointFirst) * sizeof(qint32));
        }
    });
    return true;
}

// One contour set of a plot's level, kept between paints: its cut (redone
// when the data, quantity, materials or levels change) and its painted
// layer (redrawn from the cut when the view, size, colours or switches
// change too).
struct ContourEntry {
    const Plot* plot = nullptr;
    int level = -1;
    int set = -1;
    quint64 used = 0;
    bool hasCut = false;
    bool direct = false; // the cut is not kept: the set is drawn afresh
    quint64 cutKey = 0;
    KeptCut cut;
    bool hasLayer = false;
    quint64 layerBase = 0; // the layer's digest but for the device points
    QImage layer; // premultiplied; within the plot area transparent where no band reaches
    std::vector<QPoint> points; // the device points the layer was drawn for

    size_t bytes() const { return cut.bytes() + points.capacity() * sizeof(QPoint); }
};

// The sets kept, and the lock every paint of contours holds while it uses
// them; the keys and the scratch image of the layer at hand, the pixel value
// of each colour, and the automatic ranges of the sets.
struct ContourKeep {
    QMutex guard;
    std::vector<std::unique_ptr<ContourEntry>> entries;
    quint64 clock = 0;
    std::vector<BandKey> keys;
    QImage scratch;
    std::vector<std::pair<QRgb, QRgb>> colourValues;
    // Scanned ranges of quantities, by a digest of what the scan read, the
    // latest last.
    struct Range {
        quint64 key;
        double low;
        double high;
    };
    std::vector<Range> ranges;
    // The latest digests of levels' data for a quantity, by the level's
    // slot, the quantity and the shape of its arrays (dataShape), the
    // latest last: what a paint after a move of the view reuses.
    struct DataMemo {
        int slotIndex;
        int quantity;
        quint64 shape;
        quint64 data;
    };
    std::vector<DataMemo> dataMemos;

    ContourEntry& entry(const Plot* plot, int level, int set)
    {
        auto found = std::find_if(entries.begin(), entries.end(), [&](const std::unique_ptr<ContourEntry>& e) {
            return e->plot == plot && e->level == level && e->set == set;
        });
        if (found == entries.end()) {
            if (entries.size() < kKeptContourSets) {
                entries.push_back(std::make_unique<ContourEntry>());
                found = entries.end() - 1;
            } else {
                found = std::min_element(entries.begin(), entries.end(),
                                         [](const std::unique_ptr<ContourEntry>& a,
                                            const std::unique_ptr<ContourEntry>& b) { return a->used < b->used; });
            }
            ContourEntry& e = **found;
            e.plot = plot;
            e.level = level;
            e.set = set;
            e.hasCut = false;
            e.direct = false;
            e.hasLayer = false;
        }
        (*found)->used = ++clock;
        return **found;
    }

    // Gives up the cuts of the least recently painted other sets until the
    // cuts together fit kMaxKeptCutBytes.
    void bound(const ContourEntry& keep)
    {
        for (;;) {
            size_t total = 0;
            ContourEntry* oldest = nullptr;
            for (const auto& e : entries) {
                total += e->bytes();
                if (e.get() != &keep && e->hasCut && (!oldest || e->used < oldest->used))
                    oldest = e.get();
            }
            if (total <= kMaxKeptCutBytes || !oldest)
                return;
            oldest->cut.clear();
            oldest->hasCut = false;
        }
    }
};

ContourKeep& contourKeep()
{
    static ContourKeep* keep = new ContourKeep;
    return *keep;
}

// The digests the paints of the thread took on trust go there (see
// ContourViewMove); none while it paints otherwise.
thread_local std::vector<ContourViewMove::Trusted>* t_trusted = nullptr;

// The digest of the level's data for the quantity: after a move of the view
// the one an earlier paint made of data of the same shape, else made afresh
// (and kept for such paints).
quint64 paintDataDigest(int slotIndex, const KTFStructure& slot, int quantity, bool& trusted)
{
    trusted = false;
    ContourKeep& keep = contourKeep();
    const quint64 shape = dataShape(slot, quantity);
    auto same = [&](const ContourKeep::DataMemo& m) {
        return m.slotIndex == slotIndex && m.quantity == quantity;
    };
    if (t_trusted) {
        const QMutexLocker locked(&keep.guard);
        for (const ContourKeep::DataMemo& m : keep.dataMemos) {
            if (same(m) && m.shape == shape) {
                const ContourViewMove::Trusted taken{slotIndex, quantity, shape, m.data};
                if (std::find(t_trusted->begin(), t_trusted->end(), taken) == t_trusted->end())
                    t_trusted->push_back(taken);
                trusted = true;
                return m.data;
            }
        }
    }
    const quint64 data = dataDigest(slotIndex, slot, quantity);
    constexpr size_t kKeptDigests = 16;
    const QMutexLocker locked(&keep.guard);
    auto& memos = keep.dataMemos;
    memos.erase(std::remove_if(memos.begin(), memos.end(), same), memos.end());
    if (memos.size() >= kKeptDigests)
        memos.erase(memos.begin());
    memos.push_back({slotIndex, quantity, shape, data});
    return data;
}

// A set's bands as the paint at hand draws them.
struct BandPaint {
    const Plot* plot = nullptr;
    const QPoint* points = nullptr;
    int pointCount = 0;
    bool byAxis = false; // the points' device coordinates are monotone by axis (PlotLevel)
    const double* levels = nullptr;
    int levelCount = 0;
    const QColor* colours = nullptr;
    int colourCount = 0;
    BandFillCallback fill = nullptr;
    BandBoundaryCallback boundary = nullptr;
};

// Calls visit(i, corners, box of the corners) for each triangle of the
// block whose corners all have device points in the paint at hand.
template <typename Visit>
Q_ALWAYS_INLINE void forBlockTriangles(const KeptCut& cut, const BandPaint& job, const CutBlock& block, Visit&& visit)
{
    for (quint32 i = block.first; i < block.end; ++i) {
        const qint32* ids = &cut.corners[size_t(i) * 3];
        if (ids[0] >= job.pointCount || ids[1] >= job.pointCount || ids[2] >= job.pointCount)
            continue;
        const QPoint p[3] = {job.points[ids[0]], job.points[ids[1]], job.points[ids[2]]};
        visit(i, p,
              QRect(QPoint(std::min({p[0].x(), p[1].x(), p[2].x()}), std::min({p[0].y(), p[1].y(), p[2].y()})),
                    QPoint(std::max({p[0].x(), p[1].x(), p[2].x()}), std::max({p[0].y(), p[1].y(), p[2].y()}))));
    }
}

// ---- Stamps: the pixels Qt inks for a small band piece or level line,
// learnt once per shape. A piece is drawn with a pen and a solid brush of
// one opaque colour, plainly over, with integer corners, so what it inks
// depends on its corners relative to each other only, and within a clip it
// inks what it inks unclipped: Qt's own drawing of the shape, moved by whole
// pixels (and a pen of width 1 inks as the cosmetic pen does). Each stamp is
// learnt from Qt at two places (any shape whose pixels differ between them
// is left to the painter), which spares most of the cost of a polygon drawn
// through a painter.

// Corners of a stamped shape lie within this many pixels of its box's
// top-left corner in each direction (offsets 0..3).
constexpr int kStampSpan = 4;
// Pixels a stamp may reach beyond its box on every side; its window is
// 8 x 8 pixels, one bit each.
constexpr int kStampMargin = 2;
constexpr int kStampWindow = kStampSpan + 2 * kStampMargin;
static_assert(kStampWindow * kStampWindow == 64, "a stamp is one 64-bit word");

enum StampState : unsigned char { StampUnknown = 0, StampKnown = 1, StampByPainter = 2 };

struct StampCell {
    std::atomic<quint64> mask{0};
    std::atomic<unsigned char> state{StampUnknown};
};

// Lines (8 bits of corner offsets), triangles (12 bits) and quadrilaterals
// (16 bits); other shapes are drawn by the painter.
struct StampTables {
    StampCell lines[size_t(1) << 8];
    StampCell triangles[size_t(1) << 12];
    StampCell quads[size_t(1) << 16];
};
StampTables& stampTables()
{
    static StampTables* tables = new StampTables;
    return *tables;
}

// Draws a band piece (n >= 3) or a level line (n == 2) as the one pass does.
void drawShape(QPainter& painter, const QPoint* points, int n)
{
    if (n == 2)
        painter.drawLine(points[0], points[1]);
    else
        painter.drawPolygon(points, n, Qt::OddEvenFill);
}

// The pixels Qt inks for the shape at `origin`, as bits of the window whose
// top-left is origin - kStampMargin.
quint64 inkedWindow(const QImage& image, QPoint origin)
{
    quint64 mask = 0;
    const int x0 = origin.x() - kStampMargin;
    const int y0 = origin.y() - kStampMargin;
    for (int y = 0; y < kStampWindow; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y0 + y));
        for (int x = 0; x < kStampWindow; ++x)
            if (qAlpha(row[x0 + x]) != 0)
                mask |= quint64(1) << (y * kStampWindow + x);
    }
    return mask;
}

// Learns the stamp of a shape (corner offsets from its box's top-left).
void learnStamp(StampCell& cell, const QPoint* offsets, int n)
{
    // Two places far enough apart that their windows do not meet.
    constexpr int kScratch = 32;
    const QPoint places[2] = {QPoint(6, 6), QPoint(19, 21)};
    thread_local QImage scratch(kScratch, kScratch, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        const QColor colour(255, 0, 0);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        for (const QPoint& place : places) {
            QPoint points[kBandPolygonSize];
            for (int i = 0; i < n; ++i)
                points[i] = offsets[i] + place;
            drawShape(painter, points, n);
        }
    }
    quint64 masks[2];
    int inked = 0;
    for (int k = 0; k < 2; ++k) {
        masks[k] = inkedWindow(scratch, places[k]);
        inked += qPopulationCount(masks[k]);
    }
    int all = 0;
    for (int y = 0; y < kScratch; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < kScratch; ++x)
            all += qAlpha(row[x]) != 0;
    }
    const bool usable = all == inked && masks[0] == masks[1];
    cell.mask.store(masks[0], std::memory_order_relaxed);
    cell.state.store(usable ? StampKnown : StampByPainter, std::memory_order_release);
}

// The pixel value Qt writes for a piece of the opaque colour into a
// premultiplied image, learnt once per colour (the keep's lock held).
QRgb colourValue(ContourKeep& keep, const QColor& colour)
{
    const QRgb rgba = colour.rgba();
    for (const auto& known : keep.colourValues)
        if (known.first == rgba)
            return known.second;
    QImage probe(4, 4, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        const QPoint triangle[3] = {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3)};
        painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
    }
    const QRgb value = reinterpret_cast<const QRgb*>(probe.constScanLine(1))[1];
    constexpr size_t kKeptColourValues = 1024;
    if (keep.colourValues.size() >= kKeptColourValues)
        keep.colourValues.clear();
    keep.colourValues.emplace_back(rgba, value);
    return value;
}

// The memory a layer is inked in: its pixels, the key of each pixel, and a
// scratch image of the same size for shapes no stamp covers, each strip
// writing only its own rows of all three.
struct InkCanvas {
    QRgb* pixels = nullptr;
    qsizetype pixelStride = 0;
    BandKey* keys = nullptr;
    qsizetype keyStride = 0;
    uchar* scratch = nullptr;
    qsizetype scratchStride = 0;
    QSize size;
};

// The index of a tiny shape (corners within the box of 2 x 2 pixels at
// (x0, y0)) in the masks learnt: two bits a corner, x's above y's.
inline unsigned tinyCode(const QPoint* corners, int n, int x0, int y0)
{
    unsigned code = 0;
    for (int c = 0; c < n; ++c)
        code = code << 2 | unsigned((corners[c].x() - x0) << 1 | (corners[c].y() - y0));
    return code;
}

// Puts the key in the pixels of a 2 x 2 mask at (x0, y0) (bits 0-3, row by
// row) where no higher key is, within rows [top, bottom] (with allRows the
// mask's rows are known to lie there).
template <bool allRows>
Q_ALWAYS_INLINE void putTinyKeys(BandKey* keys, qsizetype stride, int top, int bottom, int mask, int x0, int y0,
                                 BandKey key)
{
    for (int row = 0; row < 2; ++row) {
        const int y = y0 + row;
        if (!allRows && (y < top || y > bottom))
            continue;
        BandKey* k = keys + qsizetype(y) * stride + x0;
        // By masking, not branching: the pixels a triangle inks vary from
        // one to the next and would mispredict.
        const BandKey k0 = key & BandKey(-((mask >> (2 * row)) & 1));
        const BandKey k1 = key & BandKey(-((mask >> (2 * row + 1)) & 1));
        k[0] = std::max(k[0], k0);
        k[1] = std::max(k[1], k1);
    }
}

// Where a strip of the layer is inked: the rectangle a shape may ink (the
// strip, inside the plot area), and for shapes no stamp covers, a painter on
// the scratch image clipped to the strip. The scratch has the layer's size
// and the shapes their places in it, so that Qt meets the same edges of the
// image as when it draws them on the picture itself (a shape crossing an
// image's edge is cut there, which moves pixels that a clip would not).
class StripInk {
public:
    StripInk(const InkCanvas& canvas, const QRect& inside)
        : m_canvas(canvas), m_inside(inside), m_left(inside.left()), m_right(inside.right()), m_top(inside.top()),
          m_bottom(inside.bottom()), m_width(canvas.size.width()), m_height(canvas.size.height()),
          m_tables(stampTables())
    {
        std::fill(std::begin(m_tiny), std::end(m_tiny), kTinyUnknown);
        std::fill(std::begin(m_tinyQuads), std::end(m_tinyQuads), kTinyUnknown);
    }
    ~StripInk()
    {
        if (m_painter)
            m_painter->end();
    }
    StripInk(const StripInk&) = delete;
    StripInk& operator=(const StripInk&) = delete;

    // Inks a band piece (n 3 to 5) or a level line (n 2) of the band with
    // the key: each pixel it inks takes the key unless a later band has it.
    void ink(const QPoint* points, int n, BandKey key)
    {
        int x0 = points[0].x(), y0 = points[0].y(), x1 = x0, y1 = y0;
        for (int i = 1; i < n; ++i) {
            x0 = std::min(x0, points[i].x());
            x1 = std::max(x1, points[i].x());
            y0 = std::min(y0, points[i].y());
            y1 = std::max(y1, points[i].y());
        }
        inkInBox(points, n, x0, y0, x1, y1, key);
    }

    // A triangle whose corners lie in the box of 2 x 2 pixels at (x0, y0),
    // as a mesh finer than the pixels gives: by its stamp when that inks
    // only pixels of the box, within the strip's columns and away from the
    // image's edges (where inkInBox would take the stamp too), the rows
    // outside the strip left out. False when it is to be inked otherwise.
    Q_ALWAYS_INLINE bool inkTiny(const QPoint* corners, int x0, int y0, BandKey key)
    {
        if (x0 < m_left || x0 + 1 > m_right || x0 < kStampMargin || y0 < kStampMargin
            || x0 - kStampMargin + kStampWindow > m_width || y0 - kStampMargin + kStampWindow > m_height)
            return false;
        const unsigned code = tinyCode(corners, 3, x0, y0);
        int mask = m_tiny[code];
        if (mask == kTinyUnknown)
            mask = m_tiny[code] = learnTiny(corners, x0, y0);
        if (mask == kTinyOther)
            return false;
        putTiny(mask, x0, y0, key);
        return true;
    }

    // Puts the key in the pixels of the 2 x 2 mask at (x0, y0) within the
    // strip's rows (putTinyKeys).
    void putTiny(int mask, int x0, int y0, BandKey key)
    {
        assert(x0 >= m_left && x0 + 1 <= m_right);
        putTinyKeys<false>(m_canvas.keys, m_canvas.keyStride, m_top, m_bottom, mask, x0, y0, key);
    }

    // A triangle within kStampSpan pixels each way at (x0, y0), of a block
    // that lies inside as inkInsideBlock's do: by its stamp. False when it is to be inked otherwise.
    Q_ALWAYS_INLINE bool stampInside(const QPoint* corners, int x0, int y0, BandKey key)
    {
        return stamp(corners, 3, x0 - kStampMargin, y0 - kStampMargin, key);
    }

    // What inkInsideBlock's loop of tiny triangles reads of the strip, kept
    // in registers there: the keys, the strip's rows, and the masks of tiny
    // triangles by tinyCode (learnt by tinyMaskLearnt where unknown).
    BandKey* keys() const { return m_canvas.keys; }
    qsizetype keyStride() const { return m_canvas.keyStride; }
    int top() const { return m_top; }
    int bottom() const { return m_bottom; }
    // Whether every point inside the image fits 15 bits each way.
    bool insideFitsHalfWords() const { return m_width < 32768 && m_height < 32768; }
    const int* tinyMasks() const { return m_tiny; }
    static constexpr int kTinyMaskUnknown = -1;
    // (The corners as places among the block's points xs and ys, so that
    // the loop holds nothing ready for it.)
    Q_NEVER_INLINE int tinyMaskLearnt(const quint8* places, const int* xs, const int* ys, int x0, int y0)
    {
        QPoint corners[3];
        for (int c = 0; c < 3; ++c)
            corners[c] = QPoint(xs[places[c]], ys[places[c]]);
        return m_tiny[tinyCode(corners, 3, x0, y0)] = learnTiny(corners, x0, y0);
    }

    // Whether a shape within the box of 2 x 2 pixels at (x0, y0) lies in the
    // strip's columns and away from the image's edges, as inkTiny asks.
    bool tinyPlace(int x0, int y0) const
    {
        return x0 >= m_left && x0 + 1 <= m_right && x0 >= kStampMargin && y0 >= kStampMargin
               && x0 - kStampMargin + kStampWindow <= m_width && y0 - kStampMargin + kStampWindow <= m_height;
    }

    // The mask (as inkTiny's) of a piece of n corners of the fine triangle
    // p, at tinyPlace (x0, y0), each of its corners the triangle's corner
    // that near (grf_bandPieceNearCorners) names; code is its tinyCode.
    // Negative when it is to be inked otherwise.
    int finePieceMask(const QPoint* p, quint16 near, int n, unsigned code, int x0, int y0)
    {
        int* table = n == 3 ? m_tiny : n == 4 ? m_tinyQuads : nullptr;
        if (!table)
            return -1;
        int mask = table[code];
        if (mask == kTinyUnknown) {
            QPoint shape[4];
            for (int j = 0; j < n; ++j)
                shape[j] = p[(near >> (2 * j)) & 3];
            mask = table[code] = learnTiny(shape, x0, y0, n);
        }
        return mask == kTinyOther ? -1 : mask;
    }

    // The same with the box of the corners, [x0, x1] x [y0, y1], given.
    Q_ALWAYS_INLINE void inkInBox(const QPoint* points, int n, int x0, int y0, int x1, int y1, BandKey key)
    {
        // Wholly beside the strip: drawn clipped, the shape inks nothing.
        if (x1 + kStampMargin < m_left || x0 - kStampMargin > m_right || y1 + kStampMargin < m_top
            || y0 - kStampMargin > m_bottom)
            return;
        // A stamp stands for a shape away from the image's edges.
        const int left = x0 - kStampMargin;
        const int top = y0 - kStampMargin;
        if (x1 - x0 < kStampSpan && y1 - y0 < kStampSpan && left >= 0 && top >= 0
            && left + kStampWindow <= m_width && top + kStampWindow <= m_height
            && stamp(points, n, left, top, key))
            return;
        byPainter(points, n, QRect(QPoint(x0, y0), QPoint(x1, y1)), key);
    }

private:
    // Codes of m_tiny beside the masks of the box's pixels (bits 0-3, row by row).
    static constexpr signed char kTinyUnknown = -1;
    static constexpr signed char kTinyOther = -2;

    // The 2 x 2 mask of a tiny triangle's stamp, else kTinyOther.
    signed char learnTiny(const QPoint* corners, int x0, int y0, int n = 3)
    {
        StampCell& cell = (n == 3 ? m_tables.triangles : m_tables.quads)[stampCode(corners, n, x0, y0)];
        if (cell.state.load(std::memory_order_acquire) == StampUnknown) {
            QPoint offsets[4];
            for (int c = 0; c < n; ++c)
                offsets[c] = QPoint(corners[c].x() - x0, corners[c].y() - y0);
            learnStamp(cell, offsets, n);
        }
        if (cell.state.load(std::memory_order_acquire) != StampKnown)
            return kTinyOther;
        quint64 window = cell.mask.load(std::memory_order_relaxed);
        int mask = 0;
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 2; ++x) {
                const quint64 bit = quint64(1) << ((kStampMargin + row) * kStampWindow + kStampMargin + x);
                if (window & bit) {
                    mask |= 1 << (2 * row + x);
                    window &= ~bit;
                }
            }
        }
        return window ? kTinyOther : static_cast<signed char>(mask);
    }

    // The stamp table's index of a shape whose box has its top-left at (x0, y0).
    static unsigned stampCode(const QPoint* points, int n, int x0, int y0)
    {
        unsigned code = 0;
        for (int i = 0; i < n; ++i)
            code = code << 4 | unsigned((points[i].x() - x0) << 2 | (points[i].y() - y0));
        return code;
    }

    // Whether the key of the pixel is the strip's to write: strips are inked
    // at once, and a key outside the plot area is neither cleared nor read.
    bool mine(int x, int y) const { return m_inside.contains(x, y); }

    void put(int x, int y, BandKey key)
    {
        assert(mine(x, y));
        BandKey& k = m_canvas.keys[qsizetype(y) * m_canvas.keyStride + x];
        k = std::max(k, key);
    }

    // The stamp of the shape whose window has its top-left at (left, top).
    Q_ALWAYS_INLINE bool stamp(const QPoint* points, int n, int left, int top, BandKey key)
    {
        StampCell* table = n == 2 ? m_tables.lines : n == 3 ? m_tables.triangles : n == 4 ? m_tables.quads : nullptr;
        if (!table)
            return false;
        const int x0 = left + kStampMargin;
        const int y0 = top + kStampMargin;
        StampCell& cell = table[stampCode(points, n, x0, y0)];
        unsigned char state = cell.state.load(std::memory_order_acquire);
        if (state == StampUnknown) {
            QPoint offsets[kBandPolygonSize];
            for (int i = 0; i < n; ++i)
                offsets[i] = QPoint(points[i].x() - x0, points[i].y() - y0);
            learnStamp(cell, offsets, n);
            state = cell.state.load(std::memory_order_acquire);
        }
        if (state != StampKnown)
            return false;
        quint64 mask = cell.mask.load(std::memory_order_relaxed);
        const int right = left + kStampWindow - 1;
        const int bottom = top + kStampWindow - 1;
        // Across the strip's edge, only the pixels inside.
        if (left < m_left || right > m_right) {
            const int first = std::max(left, m_left) - left;
            const int last = std::min(right, m_right) - left;
            quint64 row = 0;
            if (first <= last)
                row = (0xffu << first) & (0xffu >> (kStampWindow - 1 - last));
            mask &= row * 0x0101010101010101ULL;
        }
        if (top < m_top || bottom > m_bottom) {
            const int first = std::max(top, m_top) - top;
            const int last = std::min(bottom, m_bottom) - top;
            if (first > last || first >= kStampWindow || last < 0)
                return true;
            mask &= (~quint64(0) << (first * kStampWindow))
                    & (~quint64(0) >> ((kStampWindow - 1 - last) * kStampWindow));
        }
        // Row by row: a row's keys are found once.
        while (mask) {
            const int y = qCountTrailingZeroBits(mask) / kStampWindow;
            unsigned bits = unsigned(mask >> (y * kStampWindow)) & 0xffu;
            mask &= ~(quint64(0xff) << (y * kStampWindow));
            BandKey* keys = m_canvas.keys + qsizetype(top + y) * m_canvas.keyStride + left;
            while (bits) {
                const int x = qCountTrailingZeroBits(bits);
                bits &= bits - 1;
                assert(mine(left + x, top + y));
                keys[x] = std::max(keys[x], key);
            }
        }
        return true;
    }

    // The shape drawn by Qt where it lies on the scratch (cleared around it
    // first), clipped to the strip; the pixels it inks there are put in the
    // layer.
    void byPainter(const QPoint* points, int n, const QRect& box, BandKey key)
    {
        const QRect around = box.adjusted(-kStampMargin, -kStampMargin, kStampMargin, kStampMargin) & m_inside;
        if (around.isEmpty())
            return;
        if (!m_painter) {
            m_scratch = QImage(m_canvas.scratch, m_canvas.size.width(), m_canvas.size.height(), m_canvas.scratchStride,
                               QImage::Format_ARGB32_Premultiplied);
            m_painter = std::make_unique<QPainter>(&m_scratch);
            m_painter->setRenderHint(QPainter::Antialiasing, false);
            m_painter->setClipRect(m_inside);
            const QColor colour(255, 255, 255);
            m_painter->setPen(QPen(colour, 0));
            m_painter->setBrush(QBrush(colour, Qt::SolidPattern));
        }
        auto row = [&](int y) {
            return reinterpret_cast<QRgb*>(m_canvas.scratch + qsizetype(y) * m_canvas.scratchStride);
        };
        for (int y = around.top(); y <= around.bottom(); ++y)
            std::memset(row(y) + around.left(), 0, size_t(around.width()) * sizeof(QRgb));
        drawShape(*m_painter, points, n);
        for (int y = around.top(); y <= around.bottom(); ++y) {
            const QRgb* inked = row(y);
            for (int x = around.left(); x <= around.right(); ++x)
                if (inked[x] != 0)
                    put(x, y, key);
        }
    }

    const InkCanvas& m_canvas;
    QRect m_inside;
    int m_left, m_right, m_top, m_bottom;
    int m_width, m_height;
    StampTables& m_tables;
    // The masks of tiny triangles by their corners' offsets in the box (two bits each).
    int m_tiny[64];
    // The same for band pieces of four corners (those of fine triangles).
    int m_tinyQuads[256];
    QImage m_scratch;
    std::unique_ptr<QPainter> m_painter;
};

// How many strips of rows a set is banded in on an image.
int bandStrips(const QRect& area, size_t triangles)
{
    if (area.isEmpty())
        return 1;
    return std::max(1, std::min(repaintPartsFor(triangles), area.height() / kMinStripRows));
}

// Rows of strip k of `strips` over the area.
QRect stripRect(const QRect& area, int k, int strips)
{
    const int y0 = area.top() + int(qint64(area.height()) * k / strips);
    const int y1 = area.top() + int(qint64(area.height()) * (k + 1) / strips);
    return QRect(area.left(), y0, area.width(), y1 - y0);
}

// A block's box in device pixels in the paint at hand, empty when none of
// its corners has a device point.
QRect blockBox(const KeptCut& cut, const CutBlock& block, const BandPaint& job)
{
    const qint32 far[4] = {block.xLow, block.xHigh, block.yLow, block.yHigh};
    if (job.byAxis && far[0] >= 0 && far[0] < job.pointCount && far[1] < job.pointCount
        && far[2] < job.pointCount && far[3] < job.pointCount) {
        const QPoint* p = job.points;
        return QRect(QPoint(std::min(p[far[0]].x(), p[far[1]].x()), std::min(p[far[2]].y(), p[far[3]].y())),
                     QPoint(std::max(p[far[0]].x(), p[far[1]].x()), std::max(p[far[2]].y(), p[far[3]].y())));
    }
    int x0 = std::numeric_limits<int>::max(), y0 = x0;
    int x1 = std::numeric_limits<int>::min(), y1 = x1;
    for (size_t c = size_t(block.first) * 3; c < size_t(block.end) * 3; ++c) {
        const qint32 id = cut.corners[c];
        if (id >= job.pointCount)
            continue;
        const QPoint& p = job.points[id];
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return x0 <= x1 ? QRect(QPoint(x0, y0), QPoint(x1, y1)) : QRect();
}

// The pen and brush one pass of the fill leaves: the mesh colour, and the
// brush of the last band filled.
void leaveStateOfOnePass(QPainter* painter, const BandPreferences& prefs, const BandPaint& job)
{
    if (job.fill) {
        int last = job.colourCount > 1 ? 1 : 0;
        for (int k = 0; k + 1 < job.levelCount; ++k)
            last = std::min(last + 1, job.colourCount - 1);
        painter->setBrush(QBrush(job.colours[last], Qt::SolidPattern));
    }
    painter->setPen(prefs.mesh);
}

// What inking a layer needs beyond the cut: each band's pixel value (the
// colour one pass of the fill gives it: below the first level the first
// colour, then one colour more a band up to the last) and whether it is
// filled, the cut table's tests, and each block's box in the paint at hand.
struct LayerInk {
    std::vector<QRgb> values;
    std::vector<char> filled;
    bool lines = false;
    bool wholeCell[kBandCellMask + 1] = {};
    bool crossingCell[kBandCellMask + 1] = {};
    std::vector<QRect> boxes;
    // By piece: the key of a filled piece that is its whole triangle and
    // draws no level line, else 0.
    std::vector<BandKey> wholeKeys;
};

void prepareLayerInk(ContourKeep& keep, KeptCut& cut, const BandPreferences& prefs, const BandPaint& job,
                     LayerInk& ink)
{
    const int bands = job.levelCount + 1;
    ink.values.resize(static_cast<size_t>(bands));
    ink.filled.resize(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        const int first = job.colourCount > 1 ? 1 : 0;
        const QColor& colour = b == 0 ? job.colours[0] : job.colours[std::min(first + b - 1, job.colourCount - 1)];
        ink.values[size_t(b)] = colourValue(keep, colour);
        ink.filled[size_t(b)] = job.fill && (b != 0 || !prefs.minContour);
    }
    ink.lines = job.boundary != nullptr;
    // Three corners of five classes.
    constexpr quint32 kCells = 125;
    for (quint32 cell = 0; cell < kCells; ++cell) {
        ink.wholeCell[cell] = grf_bandPieceIsWhole(cell);
        ink.crossingCell[cell] = grf_bandPieceCrosses(cell);
    }
    ink.wholeKeys.assign(size_t(bands) << kBandCellBits, 0);
    for (int b = 0; b < bands; ++b) {
        for (quint32 cell = 0; cell < kCells; ++cell) {
            if (ink.filled[size_t(b)] && ink.wholeCell[cell] && !(ink.lines && ink.crossingCell[cell]))
                ink.wholeKeys[size_t(b) << kBandCellBits | cell] = BandKey(b + 1);
        }
    }
    // The triangles' keys change with that table only (the bands filled
    // and the lines drawn), not as the view moves.
    if (cut.wholeKeysFrom != ink.wholeKeys) {
        const size_t count = cut.triangleCount();
        cut.wholeKeys.resize(count);
        const int keyParts = repaintPartsFor(count / 4);
        runParts(keyParts, [&](int k) {
            for (size_t i = partStart(count, k, keyParts), e = partStart(count, k + 1, keyParts); i < e; ++i) {
                const quint32 at = cut.pieceStart[i];
                cut.wholeKeys[i] = cut.pieceStart[i + 1] == at + 1 ? ink.wholeKeys[cut.pieces[at]] : 0;
            }
        });
        cut.wholeKeysFrom = ink.wholeKeys;
    }
    const size_t blockCount = cut.blocks.size();
    ink.boxes.resize(blockCount);
    const int boxParts = repaintPartsFor(blockCount * kBlockTriangles / (job.byAxis ? 16 : 1));
    runParts(boxParts, [&](int k) {
        for (size_t b = partStart(blockCount, k, boxParts), e = partStart(blockCount, k + 1, boxParts); b < e; ++b)
            ink.boxes[b] = blockBox(cut, cut.blocks[b], job);
    });
}

// Asks for the memory of [from, to] to be brought to the cache.
inline void prefetchRange(const void* from, const void* to)
{
    constexpr quintptr kLine = 64;
    for (quintptr at = quintptr(from) & ~(kLine - 1); at <= quintptr(to); at += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// A triangle of inkInsideBlock's other than a tiny one, out of its loop's
// way: with bySmallStamps by its stamp when it is one filled whole piece
// within a stamp's span, else by inkTriangle.
template <bool bySmallStamps, typename InkTriangle>
Q_NEVER_INLINE void inkOtherInside(StripInk& strip, InkTriangle& inkTriangle, quint32 i, const quint8* places,
                                   const int* xs, const int* ys, BandKey key)
{
    QPoint p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = QPoint(xs[places[c]], ys[places[c]]);
    const QRect box(QPoint(std::min({p[0].x(), p[1].x(), p[2].x()}), std::min({p[0].y(), p[1].y(), p[2].y()})),
                    QPoint(std::max({p[0].x(), p[1].x(), p[2].x()}), std::max({p[0].y(), p[1].y(), p[2].y()})));
    if (bySmallStamps && key && box.width() <= kStampSpan && box.height() <= kStampSpan
        && strip.stampInside(p, box.left(), box.top(), key))
        return;
    inkTriangle(i, p, box);
}

// What inking a fine triangle's pieces each by its own mask reads: the
// cut's pieces and the layer's bands filled. Not made (pieceStart null)
// where the layer draws level lines, which such a piece does not ink.
struct FinePieces {
    const quint32* pieceStart = nullptr;
    const quint32* pieces = nullptr;
    const quint16* nearCorners = nullptr;
    const char* filled = nullptr;
    const bool* wholeCell = nullptr;
};

// Inks the filled pieces of fine triangle i (corners p, within the box of
// 2 x 2 pixels at (x0, y0), a tinyPlace of the strip) each by the mask of
// its corners' places in the box, which are the triangle's corners that
// grf_bandPieceNearCorners names; the keys put as putTinyKeys<allRows>
// puts them within rows [top, bottom]. False where a piece cannot be inked
// so: the caller then inks the triangle as any (a piece inked twice
// changes nothing).
template <bool allRows>
bool inkFinePieces(StripInk& strip, const FinePieces& fine, quint32 i, const QPoint* p, int x0, int y0, int top,
                   int bottom)
{
    unsigned places[3];
    for (int c = 0; c < 3; ++c)
        places[c] = unsigned((p[c].x() - x0) << 1 | (p[c].y() - y0));
    constexpr quint16 kWhole = 3 << kNearCountShift | 1 << 2 | 2 << 4; // corners 0, 1, 2
    for (quint32 at = fine.pieceStart[i]; at < fine.pieceStart[i + 1]; ++at) {
        const quint32 piece = fine.pieces[at];
        const int band = bandOfPiece(piece);
        if (!fine.filled[band])
            continue;
        const quint16 near = fine.wholeCell[piece & kBandCellMask] ? kWhole : fine.nearCorners[at];
        if (near == kNearUndecided)
            return false;
        const int n = near >> kNearCountShift;
        unsigned code = 0;
        for (int j = 0; j < n; ++j)
            code = code << 2 | places[(near >> (2 * j)) & 3];
        const int mask = strip.finePieceMask(p, near, n, code, x0, y0);
        if (mask < 0)
            return false;
        putTinyKeys<allRows>(strip.keys(), strip.keyStride(), top, bottom, mask, x0, y0, BandKey(band + 1));
    }
    return true;
}

// What inkInsideBlock's loop of tiny triangles reads, held in registers.
struct TinyLoop {
    BandKey* keys;
    qsizetype stride;
    const int* tiny; // the strip's masks of tiny triangles by tinyCode
    int top, bottom; // the strip's rows
    const quint8* places;
    const BandKey* wholeKeys;
    const int* xs; // the block's points
    const int* ys;
    const FinePieces* fine;
};

// A tiny triangle of a block inside (inkInsideBlock) that is not one whole
// filled piece: its pieces by inkFinePieces, else as any.
template <bool bySmallStamps, bool allRows, typename InkTriangle>
Q_NEVER_INLINE void inkFineInside(StripInk& strip, const TinyLoop& loop, quint32 i, int x0, int y0,
                                  InkTriangle& inkTriangle)
{
    const quint8* places = loop.places + size_t(i) * 3;
    QPoint p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = QPoint(loop.xs[places[c]], loop.ys[places[c]]);
    if (!inkFinePieces<allRows>(strip, *loop.fine, i, p, x0, y0, loop.top, loop.bottom))
        inkOtherInside<bySmallStamps>(strip, inkTriangle, i, places, loop.xs, loop.ys, 0);
}

// One triangle of a block inside (inkInsideBlock): a tiny one in line,
// others out of the loop's way.
template <bool bySmallStamps, bool allRows, typename InkTriangle>
Q_ALWAYS_INLINE void inkOneInside(StripInk& strip, const TinyLoop& loop, quint32 i, InkTriangle& inkTriangle)
{
    const quint8* places = loop.places + size_t(i) * 3;
    int x[3], y[3];
    for (int c = 0; c < 3; ++c) {
        x[c] = loop.xs[places[c]];
        y[c] = loop.ys[places[c]];
    }
    const int x0 = std::min({x[0], x[1], x[2]});
    const int x1 = std::max({x[0], x[1], x[2]});
    const int y0 = std::min({y[0], y[1], y[2]});
    const int y1 = std::max({y[0], y[1], y[2]});
    const BandKey key = loop.wholeKeys[i];
    if (!key && x1 - x0 <= 1 && y1 - y0 <= 1 && loop.fine->pieceStart) {
        inkFineInside<bySmallStamps, allRows>(strip, loop, i, x0, y0, inkTriangle);
        return;
    }
    if (key && x1 - x0 <= 1 && y1 - y0 <= 1) {
        unsigned code = 0;
        for (int c = 0; c < 3; ++c)
            code = code << 2 | unsigned((x[c] - x0) << 1 | (y[c] - y0));
        int mask = loop.tiny[code];
        if (Q_UNLIKELY(mask == StripInk::kTinyMaskUnknown))
            mask = strip.tinyMaskLearnt(places, loop.xs, loop.ys, x0, y0);
        if (mask >= 0) {
            putTinyKeys<allRows>(loop.keys, loop.stride, loop.top, loop.bottom, mask, x0, y0, key);
            return;
        }
    }
    inkOtherInside<bySmallStamps>(strip, inkTriangle, i, places, loop.xs, loop.ys, key);
}

// inkOneInside out of line, for the triangles the eights leave.
template <bool bySmallStamps, typename InkTriangle>
Q_NEVER_INLINE void inkOneInsideApart(StripInk& strip, const TinyLoop& loop, quint32 i, InkTriangle& inkTriangle)
{
    inkOneInside<bySmallStamps, true>(strip, loop, i, inkTriangle);
}

#ifdef ZP2D_TINY_AVX2
// The corner c (0 to 2) of eight triangles from their 24 places, lo and hi
// the places from the first and the ninth.
__attribute__((target("avx2"), always_inline)) inline __m256i cornerPlaces(__m128i lo, __m128i hi, int c)
{
    const __m128i a = _mm_shuffle_epi8(lo, _mm_setr_epi8(char(c), char(3 + c), char(6 + c), char(9 + c), -1, -1, -1,
                                                         -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m128i b = _mm_shuffle_epi8(hi, _mm_setr_epi8(char(4 + c), char(7 + c), char(10 + c), char(13 + c), -1, -1,
                                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    return _mm256_cvtepu8_epi32(_mm_unpacklo_epi32(a, b));
}

// putTinyKeys with the keys made: each of the box's two rows as one word
// of two keys (the left one low) put where no higher key is.
__attribute__((target("avx2"), always_inline)) inline void putRowPairs(BandKey* k, qsizetype stride, int upper,
                                                                        int lower)
{
    BandKey* below = k + stride;
    int top2, bottom2;
    std::memcpy(&top2, k, sizeof top2);
    std::memcpy(&bottom2, below, sizeof bottom2);
    const __m128i now = _mm_insert_epi32(_mm_cvtsi32_si128(top2), bottom2, 1);
    const __m128i add = _mm_insert_epi32(_mm_cvtsi32_si128(upper), lower, 1);
    const __m128i both = _mm_max_epu16(now, add);
    top2 = _mm_cvtsi128_si32(both);
    bottom2 = _mm_extract_epi32(both, 1);
    std::memcpy(k, &top2, sizeof top2);
    std::memcpy(below, &bottom2, sizeof bottom2);
}

// The triangles of [first, end) of a block inside whose rows are all the
// strip's (inkInsideBlock), eight at a time: the corners, boxes and masks
// of eight worked out at once, and each tiny one's key put in line as one
// by one; any other (not tiny, not one whole filled piece, or a mask still
// unknown) inked one by one. xy holds the block's points, x above y in 16
// bits each (they lie inside the image). Returns where the eights ended.
template <bool bySmallStamps, typename InkTriangle>
__attribute__((target("avx2"))) Q_NEVER_INLINE quint32 inkTinyByEights(StripInk& strip, const TinyLoop& loop,
                                                                       const int* xy, quint32 first, quint32 end,
                                                                       InkTriangle& inkTriangle)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    const __m256i codes = _mm256_set1_epi32(63);
    const __m256i stride = _mm256_set1_epi32(int(loop.stride));
    // By lane: the first key's place, and the key (or 0) of each pixel of the box.
    alignas(32) int places8[8], inks[2][8];
    quint32 i = first;
    for (; i + 8 <= end; i += 8) {
        const quint8* places = loop.places + size_t(i) * 3;
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(places));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(places + 8));
        __m256i x[3], y[3];
        for (int c = 0; c < 3; ++c) {
            const __m256i v = _mm256_i32gather_epi32(xy, cornerPlaces(lo, hi, c), 4);
            x[c] = _mm256_srli_epi32(v, 16);
            y[c] = _mm256_and_si256(v, low16);
        }
        const __m256i x0 = _mm256_min_epi32(_mm256_min_epi32(x[0], x[1]), x[2]);
        const __m256i x1 = _mm256_max_epi32(_mm256_max_epi32(x[0], x[1]), x[2]);
        const __m256i y0 = _mm256_min_epi32(_mm256_min_epi32(y[0], y[1]), y[2]);
        const __m256i y1 = _mm256_max_epi32(_mm256_max_epi32(y[0], y[1]), y[2]);
        const __m256i wide = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_sub_epi32(x1, x0), one),
                                             _mm256_cmpgt_epi32(_mm256_sub_epi32(y1, y0), one));
        __m256i code = _mm256_setzero_si256();
        for (int c = 0; c < 3; ++c) {
            const __m256i corner = _mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(x[c], x0), 1),
                                                   _mm256_sub_epi32(y[c], y0));
            code = _mm256_or_si256(_mm256_slli_epi32(code, 2), corner);
        }
        // A wide triangle's code means nothing; kept within the table.
        const __m256i mask = _mm256_i32gather_epi32(loop.tiny, _mm256_and_si256(code, codes), 4);
        const __m256i key = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(loop.wholeKeys + i)));
        const __m256i other = _mm256_or_si256(_mm256_or_si256(wide, _mm256_cmpeq_epi32(key, _mm256_setzero_si256())),
                                              _mm256_cmpgt_epi32(_mm256_setzero_si256(), mask));
        const unsigned others = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(other)));
        // The image is under 2^15 pixels each way: a place fits 31 bits.
        _mm256_store_si256(reinterpret_cast<__m256i*>(places8),
                           _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), x0));
        __m256i masked[4];
        for (int b = 0; b < 4; ++b) {
            const __m256i bit = _mm256_and_si256(_mm256_srli_epi32(mask, b), one);
            masked[b] = _mm256_and_si256(key, _mm256_cmpeq_epi32(bit, one));
        }
        // Each row's two keys as one word, the left one low.
        for (int r = 0; r < 2; ++r)
            _mm256_store_si256(reinterpret_cast<__m256i*>(inks[r]),
                               _mm256_or_si256(masked[2 * r], _mm256_slli_epi32(masked[2 * r + 1], 16)));
        for (int l = 0; l < 8; ++l) {
            if (others >> l & 1) {
                inkOneInsideApart<bySmallStamps>(strip, loop, i + quint32(l), inkTriangle);
                continue;
            }
            putRowPairs(loop.keys + places8[l], loop.stride, inks[0][l], inks[1][l]);
        }
    }
    return i;
}

// GCC's 512-bit steps pass an undefined vector where no lane is kept, which
// its flow analysis takes for an uninitialised read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// A table of 64 entries into four registers.
__attribute__((target("avx512f"), always_inline)) inline void loadTable64(__m512i* out, const int* table)
{
    for (int k = 0; k < 4; ++k)
        out[k] = _mm512_loadu_si512(table + 16 * k);
}

// The entries at idx (0 to 63) of the table of 64 held in four registers.
__attribute__((target("avx512f"), always_inline)) inline __m512i lookup64(const __m512i* table, __m512i idx)
{
    const __m512i low = _mm512_permutex2var_epi32(table[0], idx, table[1]);
    const __m512i high = _mm512_permutex2var_epi32(table[2], idx, table[3]);
    return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(idx, _mm512_set1_epi32(32)), low, high);
}

// By corner c, the byte of lane j's place among sixteen triangles' 48:
// c + 3 j. Made once, not per block.
struct SixteenPlaces {
    alignas(64) quint8 bytes[3][64] = {};
    constexpr SixteenPlaces()
    {
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 16; ++j)
                bytes[c][j] = quint8(3 * j + c);
    }
};
constexpr SixteenPlaces kSixteenPlaces;

// inkTinyByEights sixteen at a time, for a block of at most 64 points: xy
// (64 entries) and the masks of tiny triangles held in registers and read
// by permutes instead of gathers.
template <bool bySmallStamps, typename InkTriangle>
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) Q_NEVER_INLINE quint32
inkTinyBySixteens(StripInk& strip, const TinyLoop& loop, const int* xy, quint32 first, quint32 end,
                  InkTriangle& inkTriangle)
{
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i low16 = _mm512_set1_epi32(0xffff);
    const __m512i codes = _mm512_set1_epi32(63);
    const __m512i stride = _mm512_set1_epi32(int(loop.stride));
    __m512i points[4];
    loadTable64(points, xy);
    __m512i masks[4];
    loadTable64(masks, loop.tiny);
    const __m512i picks[3] = {_mm512_load_si512(kSixteenPlaces.bytes[0]), _mm512_load_si512(kSixteenPlaces.bytes[1]),
                              _mm512_load_si512(kSixteenPlaces.bytes[2])};
    alignas(64) int places16[16], inks[2][16];
    quint32 i = first;
    for (; i + 16 <= end; i += 16) {
        const __m512i raw = _mm512_maskz_loadu_epi8(0xffffffffffffULL, loop.places + size_t(i) * 3);
        __m512i x[3], y[3];
        for (int c = 0; c < 3; ++c) {
            const __m512i idx = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(_mm512_permutexvar_epi8(picks[c], raw)));
            const __m512i v = lookup64(points, idx);
            x[c] = _mm512_srli_epi32(v, 16);
            y[c] = _mm512_and_si512(v, low16);
        }
        const __m512i x0 = _mm512_min_epi32(_mm512_min_epi32(x[0], x[1]), x[2]);
        const __m512i x1 = _mm512_max_epi32(_mm512_max_epi32(x[0], x[1]), x[2]);
        const __m512i y0 = _mm512_min_epi32(_mm512_min_epi32(y[0], y[1]), y[2]);
        const __m512i y1 = _mm512_max_epi32(_mm512_max_epi32(y[0], y[1]), y[2]);
        const __mmask16 wide = _mm512_cmpgt_epi32_mask(_mm512_sub_epi32(x1, x0), one)
                               | _mm512_cmpgt_epi32_mask(_mm512_sub_epi32(y1, y0), one);
        __m512i code = _mm512_setzero_si512();
        for (int c = 0; c < 3; ++c) {
            const __m512i corner = _mm512_or_si512(_mm512_slli_epi32(_mm512_sub_epi32(x[c], x0), 1),
                                                   _mm512_sub_epi32(y[c], y0));
            code = _mm512_or_si512(_mm512_slli_epi32(code, 2), corner);
        }
        // A wide triangle's code means nothing; kept within the table.
        const __m512i mask = lookup64(masks, _mm512_and_si512(code, codes));
        const __m512i key = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(loop.wholeKeys + i)));
        const unsigned others = unsigned(wide | _mm512_cmpeq_epi32_mask(key, _mm512_setzero_si512())
                                         | _mm512_cmplt_epi32_mask(mask, _mm512_setzero_si512()));
        // The image is under 2^15 pixels each way: a place fits 31 bits.
        _mm512_store_si512(places16, _mm512_add_epi32(_mm512_mullo_epi32(y0, stride), x0));
        __m512i masked[4];
        for (int b = 0; b < 4; ++b)
            masked[b] = _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(mask, _mm512_set1_epi32(1 << b)), key);
        for (int r = 0; r < 2; ++r)
            _mm512_store_si512(inks[r], _mm512_or_si512(masked[2 * r], _mm512_slli_epi32(masked[2 * r + 1], 16)));
        for (int l = 0; l < 16; ++l) {
            if (others >> l & 1) {
                inkOneInsideApart<bySmallStamps>(strip, loop, i + quint32(l), inkTriangle);
                continue;
            }
            putRowPairs(loop.keys + places16[l], loop.stride, inks[0][l], inks[1][l]);
        }
        // The masks learnt meanwhile.
        if (others)
            loadTable64(masks, loop.tiny);
    }
    return i;
}
#pragma GCC diagnostic pop
#endif

// Inks the triangles of a block that lies inside the plot, the strip's
// columns and away from the image's edges by a tiny stamp's reach: a
// triangle that is one filled whole piece within a box of 2 x 2 pixels
// (most of a mesh finer than the pixels) straight from its corners, with
// bySmallStamps one within a stamp's span by its stamp, others by
// inkTriangle(i, corners, box); with allRows the block's tiny triangles
// ink only rows of the strip. A function of its own for each kind of
// block, so that the loop of the finest keeps its registers and code.
template <bool bySmallStamps, bool allRows, typename InkTriangle>
Q_NEVER_INLINE void inkInsideBlock(StripInk& strip, const KeptCut& cut, const BandPaint& job, const CutBlock& block,
                                   const FinePieces& fine, InkTriangle& inkTriangle)
{
    // The block's points once each, as plain numbers (points copied to the
    // stack and read back whole stall the loop): a point is a corner of
    // about six triangles, and the points of the level lie far apart.
    int xs[kBlockPoints], ys[kBlockPoints];
    // What a triangle of pieces other than its whole self reads, asked for
    // while the fine ones are inked: few are, and scattered, so nothing
    // else brings them near.
    prefetchRange(cut.pieceStart.data() + block.first, cut.pieceStart.data() + block.end);
    prefetchRange(cut.pieces.data() + block.pieceFirst, cut.pieces.data() + block.pieceEnd);
    prefetchRange(cut.nearCorners.data() + block.pieceFirst, cut.nearCorners.data() + block.pieceEnd);
    for (quint32 v = block.pointFirst; v < block.pointEnd; ++v) {
        const QPoint& q = job.points[cut.blockPoints[v]];
        xs[v - block.pointFirst] = q.x();
        ys[v - block.pointFirst] = q.y();
    }
    // The tiny triangles inked in line, with what they read of the strip held here.
    TinyLoop loop{strip.keys(), strip.keyStride(), strip.tinyMasks(), strip.top(), strip.bottom(),
                  cut.places.data(), cut.wholeKeys.data(), xs, ys, &fine};
    quint32 i = block.first;
#ifdef ZP2D_TINY_AVX2
    const Zp5d::VectorWidth width = Zp5d::vectorWidth();
    if (allRows && width >= Zp5d::VectorWidth::Avx2 && strip.insideFitsHalfWords()) {
        int xy[kBlockPoints];
        const quint32 count = block.pointEnd - block.pointFirst;
        for (quint32 v = 0; v < count; ++v)
            xy[v] = xs[v] << 16 | ys[v];
        if (count <= 64 && width >= Zp5d::VectorWidth::Avx512) {
            std::fill(xy + count, xy + 64, 0);
            i = inkTinyBySixteens<bySmallStamps>(strip, loop, xy, i, block.end, inkTriangle);
        }
        i = inkTinyByEights<bySmallStamps>(strip, loop, xy, i, block.end, inkTriangle);
    }
#endif
    for (; i < block.end; ++i)
        inkOneInside<bySmallStamps, allRows>(strip, loop, i, inkTriangle);
}

// Inks rectangles of the layer afresh on the pool: their keys cleared, every
// shape of the blocks that reach them inked clipped to them (a pixel takes
// the highest band's key, whichever shape comes first), their pixels made
// from the keys, every pixel as one pass of the fill
// over the area leaves it (transparent where nothing reaches). The
// rectangles lie within the area apart from each other, in rows: those of
// a row span the same rows of pixels.
void inkRects(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job,
              const LayerInk& ink, const std::vector<QRect>& rects)
{
    const KeptCut& cut = entry.cut;
    QImage& layer = entry.layer;
    if (area.isEmpty() || rects.empty())
        return;
    keep.keys.resize(size_t(layer.width()) * size_t(layer.height()));
    if (keep.scratch.size() != layer.size())
        keep.scratch = QImage(layer.size(), QImage::Format_ARGB32_Premultiplied);
    InkCanvas canvas;
    canvas.pixels = reinterpret_cast<QRgb*>(layer.bits());
    canvas.pixelStride = layer.bytesPerLine() / qsizetype(sizeof(QRgb));
    canvas.keys = keep.keys.data();
    canvas.keyStride = layer.width();
    canvas.scratch = keep.scratch.bits();
    canvas.scratchStride = keep.scratch.bytesPerLine();
    canvas.size = layer.size();

    // The rows of rectangles, top down, and for each pixel row the first
    // row of rectangles at or below it.
    std::vector<std::pair<int, int>> rows; // top, bottom
    std::vector<int> rowOfRect(rects.size());
    {
        std::vector<size_t> order(rects.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rects[a].top() < rects[b].top(); });
        for (size_t i : order) {
            if (rows.empty() || rows.back().first != rects[i].top())
                rows.emplace_back(rects[i].top(), rects[i].bottom());
            rowOfRect[i] = int(rows.size()) - 1;
        }
    }
    std::vector<int> nextRow(size_t(area.height()) + 1);
    {
        int r = int(rows.size());
        for (int y = area.bottom(); y >= area.top(); --y) {
            while (r > 0 && rows[size_t(r) - 1].second >= y)
                --r;
            nextRow[size_t(y - area.top())] = r;
        }
    }
    // Drawn whole in rows of pixels one below the next, each a rectangle,
    // the rectangles ink by turns: the even ones, then the odd ones. A block
    // that reaches two of them (most blocks across a border) is then inked
    // once, whole, by the upper over both; others are inked by every
    // rectangle they reach, clipped to it, as all blocks are otherwise.
    bool byTurns = rects.size() >= 2;
    for (size_t k = 0; byTurns && k < rects.size(); ++k) {
        byTurns = !rects[k].isEmpty() && rects[k].left() == area.left() && rects[k].right() == area.right()
                  && rowOfRect[k] == int(k) && (k == 0 || rects[k].top() == rects[k - 1].bottom() + 1);
    }
    // The blocks that reach each row, by their boxes: visit(row, whole)
    // for the rows that ink it, whole over that row and the next or not.
    const size_t blockCount = cut.blocks.size();
    auto forRows = [&](const QRect& box, auto&& visit) {
        if (box.isNull() || !inks(box.left(), box.right(), area.left(), area.right())
            || !inks(box.top(), box.bottom(), area.top(), area.bottom()))
            return;
        const int first = std::max(box.top(), area.top());
        const int last = std::min(box.bottom() + kInkBeyond, area.bottom());
        const int from = nextRow[size_t(first - area.top())];
        int to = from;
        while (to < int(rows.size()) && rows[size_t(to)].first <= last)
            ++to;
        if (byTurns && to - from == 2) {
            visit(from, true);
            return;
        }
        for (int r = from; r < to; ++r)
            visit(r, false);
    };
    // Per row its blocks clipped to it, and those it inks whole with the next.
    std::vector<quint32> rowStart(2 * rows.size() + 1, 0);
    auto listOf = [&](int row, bool whole) { return size_t(2 * row + (whole ? 1 : 0)); };
    for (size_t b = 0; b < blockCount; ++b)
        forRows(ink.boxes[b], [&](int r, bool whole) { ++rowStart[listOf(r, whole) + 1]; });
    for (size_t r = 0; r + 1 < rowStart.size(); ++r)
        rowStart[r + 1] += rowStart[r];
    std::vector<quint32> rowBlocks(rowStart.back());
    {
        std::vector<quint32> at(rowStart.begin(), rowStart.end() - 1);
        for (size_t b = 0; b < blockCount; ++b)
            forRows(ink.boxes[b], [&](int r, bool whole) { rowBlocks[at[listOf(r, whole)]++] = quint32(b); });
    }

    FinePieces finePieces;
    if (!ink.lines) {
        finePieces.pieceStart = cut.pieceStart.data();
        finePieces.pieces = cut.pieces.data();
        finePieces.nearCorners = cut.nearCorners.data();
        finePieces.filled = ink.filled.data();
        finePieces.wholeCell = ink.wholeCell;
    }
    const int plotWidth = job.plot->width;
    const int plotHeight = job.plot->height;
    // Inks the listed blocks in the rectangle, clipped to it.
    auto inkBlocks = [&](const QRect& rect, size_t list) {
        if (rowStart[list] == rowStart[list + 1])
            return;
        StripInk strip(canvas, rect);
        const int left = rect.left();
        const int right = rect.right();
        const int top = rect.top();
        const int bottom = rect.bottom();
        const bool wholeWidth = left == area.left() && right == area.right();
        GRF3DCoord corners[3];
        GRF3DCoord polygon[kBandPolygonSize];
        QPoint shape[kBandPolygonSize];
        auto inkTriangle = [&](quint32 i, const QPoint* p, const QRect& span) {
            if (!inks(span.left(), span.right(), left, right) || !inks(span.top(), span.bottom(), top, bottom))
                return;
            // mesh_pointsVisible, in line.
            auto visible = [&](const QPoint& q) {
                return (q.x() >= 0 && q.x() <= plotWidth) || (q.y() >= 0 && q.y() <= plotHeight);
            };
            if (!visible(p[0]) && !visible(p[1]) && !visible(p[2]))
                return;
            bool cornersMade = false;
            bool roundedMade = false;
            // Within a pixel of each other, the corners stand for every
            // rounded piece corner (grf_bandPieceNearCorners).
            constexpr int kNearReach = 1 << 20;
            const bool fine = span.width() <= 2 && span.height() <= 2 && span.left() >= 0 && span.top() >= 0
                              && span.right() < kNearReach && span.bottom() < kNearReach;
            // A fine triangle's filled pieces inked each by the mask of its
            // corners' places in the box; where one cannot be, the
            // triangle is inked as any (inking a piece twice changes nothing).
            if (fine && finePieces.pieceStart && strip.tinyPlace(span.left(), span.top())
                && inkFinePieces<false>(strip, finePieces, i, p, span.left(), span.top(), top, bottom))
                return;
            QPoint rounded[3];
            int rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
            for (quint32 at = cut.pieceStart[i]; at < cut.pieceStart[i + 1]; ++at) {
                const quint32 piece = cut.pieces[at];
                const int band = bandOfPiece(piece);
                const quint32 cell = piece & kBandCellMask;
                const bool fill = ink.filled[size_t(band)];
                const bool line = ink.lines && ink.crossingCell[cell];
                if (!fill && !line)
                    continue;
                const BandKey key = BandKey(band + 1);
                if (ink.wholeCell[cell]) {
                    // Its corners are the triangle's, rounded as any
                    // piece's, and their box the rounded box.
                    if (!roundedMade) {
                        for (int c = 0; c < 3; ++c)
                            rounded[c] = QPoint(half(p[c].x()), half(p[c].y()));
                        rx0 = std::min({rounded[0].x(), rounded[1].x(), rounded[2].x()});
                        rx1 = std::max({rounded[0].x(), rounded[1].x(), rounded[2].x()});
                        ry0 = std::min({rounded[0].y(), rounded[1].y(), rounded[2].y()});
                        ry1 = std::max({rounded[0].y(), rounded[1].y(), rounded[2].y()});
                        roundedMade = true;
                    }
                    if (fill
                        && !(rx1 - rx0 <= 1 && ry1 - ry0 <= 1
                             && strip.inkTiny(rounded, rx0, ry0, key)))
                        strip.inkInBox(rounded, 3, rx0, ry0, rx1, ry1, key);
                    if (line)
                        strip.ink(rounded, 2, key);
                    continue;
                }
                const quint16 nearCode = cut.nearCorners[at];
                const bool nearCorners = fine && nearCode != kNearUndecided;
                int n;
                if (nearCorners) {
                    n = nearCode >> kNearCountShift;
                    for (int j = 0; j < n; ++j)
                        shape[j] = p[(nearCode >> (2 * j)) & 3];
                } else {
                    if (!cornersMade) {
                        for (int c = 0; c < 3; ++c)
                            corners[c] = {double(p[c].x()), double(p[c].y()), 0.0};
                        cornersMade = true;
                    }
                    n = grf_bandPiecePolygon(polygon, corners, piece, &cut.values[size_t(i) * 3], job.levels,
                                             job.levelCount);
                    for (int j = 0; j < n; ++j)
                        shape[j] = QPoint(half(polygon[j].x), half(polygon[j].y));
                }
                if (fill)
                    strip.ink(shape, n, key);
                if (line)
                    strip.ink(shape, 2, key);
            }
        };
        // Blocks inside the plot, the strip's columns and away from the
        // image's edges by a tiny stamp's reach (inkInsideBlock).
        const int insideLeft = std::max(left, kStampMargin);
        const int insideRight = std::min({right - 1, plotWidth, canvas.size.width() - kStampWindow + kStampMargin});
        const int insideTop = kStampMargin;
        const int insideBottom = canvas.size.height() - kStampWindow + kStampMargin;
        for (quint32 s = rowStart[list]; s < rowStart[list + 1]; ++s) {
            const quint32 b = rowBlocks[s];
            const QRect& box = ink.boxes[b];
            if (!wholeWidth && !inks(box.left(), box.right(), left, right))
                continue;
            const CutBlock& block = cut.blocks[b];
            if (block.maxId >= job.pointCount || box.left() < insideLeft || box.right() > insideRight
                || box.top() < insideTop || box.bottom() > insideBottom) {
                forBlockTriangles(cut, job, block, inkTriangle);
                continue;
            }
            // A tiny triangle inks at most a pixel below its box's top.
            const bool allRows = box.top() >= top && box.bottom() + 1 <= bottom;
            const bool fineBlock = box.width() <= kFineBlock && box.height() <= kFineBlock;
            if (fineBlock && allRows)
                inkInsideBlock<false, true>(strip, cut, job, block, finePieces, inkTriangle);
            else if (fineBlock)
                inkInsideBlock<false, false>(strip, cut, job, block, finePieces, inkTriangle);
            else if (allRows)
                inkInsideBlock<true, true>(strip, cut, job, block, finePieces, inkTriangle);
            else
                inkInsideBlock<true, false>(strip, cut, job, block, finePieces, inkTriangle);
        }
    };
    auto clearRows = [&](const QRect& rect) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            std::memset(canvas.keys + qsizetype(y) * canvas.keyStride + rect.left(), 0,
                        size_t(rect.width()) * sizeof(BandKey));
        }
    };
    // The pixels from the keys: each its band's colour, or untouched.
    std::vector<QRgb> valueOfKey(ink.values.size() + 1, 0); // key 0: nothing reached the pixel
    std::copy(ink.values.begin(), ink.values.end(), valueOfKey.begin() + 1);
    auto pixelsOf = [&](const QRect& rect) {
        const QRgb* value = valueOfKey.data();
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const BandKey* keys = canvas.keys + qsizetype(y) * canvas.keyStride;
            QRgb* pixels = canvas.pixels + qsizetype(y) * canvas.pixelStride;
            for (int x = rect.left(); x <= rect.right(); ++x)
                pixels[x] = value[keys[x]];
        }
    };
    if (!byTurns) {
        runParts(int(rects.size()), [&](int k) {
            const QRect& rect = rects[size_t(k)];
            if (rect.isEmpty())
                return;
            clearRows(rect);
            inkBlocks(rect, listOf(rowOfRect[size_t(k)], false));
            pixelsOf(rect);
        });
        return;
    }
    const int count = int(rects.size());
    for (int turn = 0; turn < 2; ++turn) {
        // Every thread at work on each turn: a turn has half the rectangles.
        const int parts = (count - turn + 1) / 2;
        const int threads = std::min(workers(), parts);
        Zp5d::runOnPool(size_t(parts), unsigned(threads - 1), [&](size_t j) {
            const int k = 2 * int(j) + turn;
            const QRect& rect = rects[size_t(k)];
            const bool next = k + 1 < count;
            if (turn == 0) {
                clearRows(rect);
                if (next)
                    clearRows(rects[size_t(k) + 1]);
            }
            inkBlocks(rect, listOf(k, false));
            if (next)
                inkBlocks(rect.united(rects[size_t(k) + 1]), listOf(k, true));
            // Rows no later work writes: the first's after the first
            // turn; on the second, its own and the next's (an even one's,
            // which only it and the one above write).
            if (turn == 1 || k == 0)
                pixelsOf(rect);
            if (turn == 1 && next)
                pixelsOf(rects[size_t(k) + 1]);
        });
    }
}

// Draws the set's kept cut into its layer within `area`: the blocks the view
// culls are passed over, the others are given to the strips of rows they
// reach, and the strips are inked on the pool.
void drawLayer(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job, const LayerInk& ink)
{
    if (area.isEmpty())
        return;
    const int strips = bandStrips(area, entry.cut.triangleCount());
    std::vector<QRect> rects(static_cast<size_t>(strips));
    for (int k = 0; k < strips; ++k)
        rects[size_t(k)] = stripRect(area, k, strips);
    inkRects(keep, entry, area, job, ink, rects);
}

// Pixels around a shape's corners whose ink a shift may change though the
// shape moved whole: beyond its box the pen and rounding reach kStampMargin;
// near an image's edge Qt cuts shapes there (which moves pixels along the
// whole shape), so a shape this near one is drawn afresh.
constexpr int kShapeReach = kStampMargin + 1;
constexpr int kEdgeReach = 8;
// Tiles of the area a shifted layer redraws, and the share of them above
// which it is drawn whole instead.
constexpr int kShiftTile = 16;
constexpr double kMostTilesRedrawn = 0.6;
// A block whose box is no wider or taller than this many pixels is marked
// whole, without looking at its triangles.
constexpr int kSmallBlock = 4 * kShiftTile;
// Points that moved otherwise than the rest, beyond those a truncation at
// the plot's edge moves so, that a shift looks after one by one.
constexpr size_t kOddPointsAtMost = 64;

// Moves the layer drawn for `before` (the device points of its paint) to the
// paint at hand when every point moved by one whole step of pixels but
// those that truncation toward the plot's edge moves a pixel less: the
// pixels that still show what they showed are moved, and only those a
// shape may ink otherwise are inked again (the strip the view uncovered,
// and the boxes of blocks near an image edge, across the lines that decide
// what is visible, or with a point that moved otherwise). A shape moved by
// whole pixels inks the same pixels moved (each stamp is Qt's drawing of it
// at two places, and Qt's drawing of a shape clipped to a strip is its
// drawing unclipped within the strip). False when it is cheaper or needed
// to draw the layer whole.
bool shiftLayer(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job, const LayerInk& ink,
                const std::vector<QPoint>& before)
{
    const size_t n = size_t(std::max(job.pointCount, 0));
    if (area.isEmpty() || before.size() != n || n == 0)
        return false;
    // The step: that of most of three points spread over the data.
    QPoint step;
    {
        const QPoint d[3] = {job.points[0] - before[0], job.points[n / 3] - before[n / 3],
                             job.points[2 * n / 3] - before[2 * n / 3]};
        step = d[0] == d[1] || d[0] == d[2] ? d[0] : d[1];
    }
    if (step.isNull() || std::abs(step.x()) >= area.width() || std::abs(step.y()) >= area.height())
        return false;
    // Points that moved otherwise: a pixel less, within a step of the edge
    // device coordinates are truncated toward (the near one, the far one on
    // a reversed axis), as those that crossed it did; others are kept, up to
    // kOddPointsAtMost.
    const Plot::Area plotArea = job.plot->plotArea();
    const int edgeX = job.plot->isAxisReversed(0) ? plotArea.right + 1 : plotArea.left;
    const int edgeY = job.plot->isAxisReversed(1) ? plotArea.bottom + 1 : plotArea.top;
    // Where such points are now: between the edge and a step from it in the
    // step's direction, a pixel either side.
    const int zoneX[2] = {std::min(edgeX, edgeX + step.x()) - 1, std::max(edgeX, edgeX + step.x()) + 1};
    const int zoneY[2] = {std::min(edgeY, edgeY + step.y()) - 1, std::max(edgeY, edgeY + step.y()) + 1};
    auto besideEdge = [](int v, const int zone[2]) { return v >= zone[0] && v <= zone[1]; };
    const int parts = repaintPartsFor(n / 2);
    std::vector<std::vector<QPoint>> oddParts(static_cast<size_t>(parts));
    std::vector<char> tooMany(size_t(parts), 0);
    runParts(parts, [&](int k) {
        std::vector<QPoint>& odd = oddParts[size_t(k)];
        for (size_t i = partStart(n, k, parts), e = partStart(n, k + 1, parts); i < e; ++i) {
            const QPoint p = job.points[i];
            const QPoint d = p - before[i];
            if (d == step)
                continue;
            const int offX = std::abs(d.x() - step.x());
            const int offY = std::abs(d.y() - step.y());
            const bool xOdd = offX != 0 && !(offX == 1 && besideEdge(p.x(), zoneX));
            const bool yOdd = offY != 0 && !(offY == 1 && besideEdge(p.y(), zoneY));
            if (!xOdd && !yOdd)
                continue;
            // A point a pixel off stays within the reach marked around its
            // blocks' boxes; one further off, its shapes moved otherwise.
            if (offX > 1 || offY > 1 || odd.size() >= kOddPointsAtMost) {
                tooMany[size_t(k)] = 1;
                return;
            }
            odd.push_back(p);
        }
    });
    std::vector<QPoint> odd;
    for (int k = 0; k < parts; ++k) {
        if (tooMany[size_t(k)])
            return false;
        odd.insert(odd.end(), oddParts[size_t(k)].begin(), oddParts[size_t(k)].end());
        if (odd.size() > kOddPointsAtMost)
            return false;
    }

    // The tiles to ink again.
    const int columns = (area.width() + kShiftTile - 1) / kShiftTile;
    const int tileRows = (area.height() + kShiftTile - 1) / kShiftTile;
    std::vector<char> dirty(size_t(columns) * size_t(tileRows), 0);
    auto markTiles = [&](std::vector<char>& tiles, const QRect& r) {
        const QRect in = r & area;
        if (in.isEmpty())
            return;
        const int c0 = (in.left() - area.left()) / kShiftTile, c1 = (in.right() - area.left()) / kShiftTile;
        const int r0 = (in.top() - area.top()) / kShiftTile, r1 = (in.bottom() - area.top()) / kShiftTile;
        for (int r = r0; r <= r1; ++r)
            std::memset(&tiles[size_t(r) * size_t(columns) + size_t(c0)], 1, size_t(c1 - c0 + 1));
    };
    auto mark = [&](const QRect& r) { markTiles(dirty, r); };
    // The pixels whose place before lies outside the area.
    {
        const QRect kept = area & area.translated(step);
        if (step.x() > 0)
            mark(QRect(QPoint(area.left(), area.top()), QPoint(kept.left() - 1, area.bottom())));
        if (step.x() < 0)
            mark(QRect(QPoint(kept.right() + 1, area.top()), QPoint(area.right(), area.bottom())));
        if (step.y() > 0)
            mark(QRect(QPoint(area.left(), area.top()), QPoint(area.right(), kept.top() - 1)));
        if (step.y() < 0)
            mark(QRect(QPoint(area.left(), kept.bottom() + 1), QPoint(area.right(), area.bottom())));
    }
    const QRect image = entry.layer.rect().adjusted(kEdgeReach, kEdgeReach, -kEdgeReach, -kEdgeReach);
    const int plotWidth = job.plot->width;
    const int plotHeight = job.plot->height;
    auto straddles = [](int low, int high, int line) { return low <= line + 1 && high >= line - 1; };
    const QRect reach = area.adjusted(-kShapeReach, -kShapeReach, kShapeReach, kShapeReach);
    // Whether shapes within the box (of corners now) may ink otherwise than
    // moved: near an image edge now or before, across a line that decides
    // what is visible, or with a corner that moved otherwise.
    auto unsafe = [&](const QRect& box) {
        const QRect was = box.translated(-step);
        const QRect both = box | was;
        if (!image.contains(box) || !image.contains(was) || straddles(both.left(), both.right(), 0)
            || straddles(both.left(), both.right(), plotWidth) || straddles(both.top(), both.bottom(), 0)
            || straddles(both.top(), both.bottom(), plotHeight))
            return true;
        if ((step.x() != 0 && box.right() >= zoneX[0] && box.left() <= zoneX[1])
            || (step.y() != 0 && box.bottom() >= zoneY[0] && box.top() <= zoneY[1]))
            return true;
        for (const QPoint& p : odd)
            if (box.contains(p))
                return true;
        return false;
    };
    // The blocks in parts, each marking tiles of its own, joined after.
    const KeptCut& cut = entry.cut;
    const size_t blockCount = ink.boxes.size();
    const int blockParts = repaintPartsFor(blockCount * kBlockTriangles / 8);
    std::vector<std::vector<char>> partDirty(static_cast<size_t>(blockParts));
    runParts(blockParts, [&](int k) {
        std::vector<char>& mine = partDirty[size_t(k)];
        mine.assign(dirty.size(), 0);
        auto markMine = [&](const QRect& r) { markTiles(mine, r); };
        for (size_t b = partStart(blockCount, k, blockParts), e = partStart(blockCount, k + 1, blockParts); b < e;
             ++b) {
            const QRect& box = ink.boxes[b];
            if (box.isNull() || !box.adjusted(-kShapeReach, -kShapeReach, kShapeReach, kShapeReach).intersects(reach)
                || !unsafe(box))
                continue;
            // A small block whole; a large one's triangles (they may lie far
            // apart) each on its own.
            if (box.width() <= kSmallBlock && box.height() <= kSmallBlock) {
                markMine(box.adjusted(-kShapeReach, -kShapeReach, kShapeReach, kShapeReach));
                continue;
            }
            forBlockTriangles(cut, job, cut.blocks[b], [&](quint32, const QPoint*, const QRect& triangle) {
                if (unsafe(triangle))
                    markMine(triangle.adjusted(-kShapeReach, -kShapeReach, kShapeReach, kShapeReach));
            });
        }
    });
    for (const std::vector<char>& mine : partDirty)
        for (size_t t = 0; t < dirty.size(); ++t)
            dirty[t] |= mine[t];
    const size_t redrawn = size_t(std::count(dirty.begin(), dirty.end(), 1));
    if (double(redrawn) > kMostTilesRedrawn * double(dirty.size()))
        return false;

    // The pixels that stay, moved by the step (rows in the order that reads
    // each before it is written).
    {
        const QRect to = area & area.translated(step);
        if (!to.isEmpty()) {
            QImage& layer = entry.layer;
            const qsizetype stride = layer.bytesPerLine() / qsizetype(sizeof(QRgb));
            QRgb* bits = reinterpret_cast<QRgb*>(layer.bits());
            auto moveRow = [&](int y) {
                std::memmove(bits + qsizetype(y) * stride + to.left(),
                             bits + qsizetype(y - step.y()) * stride + to.left() - step.x(),
                             size_t(to.width()) * sizeof(QRgb));
            };
            if (step.y() > 0)
                for (int y = to.bottom(); y >= to.top(); --y)
                    moveRow(y);
            else
                for (int y = to.top(); y <= to.bottom(); ++y)
                    moveRow(y);
        }
    }
    // Runs of dirty tiles, a row of tiles at a time.
    std::vector<QRect> rects;
    for (int r = 0; r < tileRows; ++r) {
        for (int c = 0; c < columns;) {
            if (!dirty[size_t(r) * size_t(columns) + size_t(c)]) {
                ++c;
                continue;
            }
            const int c0 = c;
            while (c < columns && dirty[size_t(r) * size_t(columns) + size_t(c)])
                ++c;
            rects.push_back(QRect(QPoint(area.left() + c0 * kShiftTile, area.top() + r * kShiftTile),
                                  QPoint(area.left() + c * kShiftTile - 1, area.top() + (r + 1) * kShiftTile - 1))
                            & area);
        }
    }
    inkRects(keep, entry, area, job, ink, rects);
    return true;
}

// A digest of what the layer shows beyond the cut and the device points
// (which the entry keeps whole): the sizes and clip, the colours and switches.
quint64 layerDigest(quint64 cutKey, const QImage& target, const QRect& clip, const BandPreferences& prefs,
                    const BandPaint& job)
{
    Digest d;
    d.add(cutKey);
    for (int v : {target.width(), target.height(), clip.left(), clip.top(), clip.right(), clip.bottom(),
                  job.plot->width, job.plot->height, job.pointCount, job.levelCount, job.colourCount,
                  job.fill ? 1 : 0, job.boundary ? 1 : 0, prefs.minContour ? 1 : 0, job.byAxis ? 1 : 0})
        d.add(v);
    for (const QColor& c : {prefs.contour, prefs.grid, prefs.mesh})
        d.add(quint64(c.rgba()));
    for (int k = 0; k < job.colourCount; ++k)
        d.add(quint64(job.colours[k].rgba()));
    const Plot::Area area = job.plot->plotArea();
    for (int v : {area.left, area.top, area.right, area.bottom})
        d.add(v);
    return d.value();
}

void paintDirect(QPainter* painter, const QRect& clip, const CutSource& source, const BandPaint& job);

// Paints a set's bands into an image: from its kept cut (cut again only
// when what it depends on changed) through its kept layer when every colour
// is opaque (the layer's pixels are then a band's colour or untouched, and
// drawing it over gives what painting directly gives), else afresh.
void paintKept(QPainter* painter, QImage& target, const QRect& clip, const CutSource& source, const BandPaint& job,
               int level, int set)
{
    if (job.levelCount <= 0 || job.colourCount <= 0 || !job.levels || !job.colours)
        return;
    bool opaque = true;
    for (int k = 0; opaque && k < job.colourCount; ++k)
        opaque = job.colours[k].alpha() == 255;
    if (!opaque) {
        paintDirect(painter, clip, source, job);
        return;
    }
    const BandPreferences prefs = bandPreferences();
    ContourKeep& keep = contourKeep();
    const QMutexLocker locked(&keep.guard);
    ContourEntry& entry = keep.entry(job.plot, level, set);
    const QRect area = clip & target.rect();
    quint64 key = cutKey(source);
    if ((!entry.hasCut || entry.cutKey != key) && source.trusted) {
        // Cut from the data as they are now: kept under their own digest,
        // not the one taken on trust.
        CutSource fresh = source;
        fresh.data = dataDigest(source.slotIndex, *source.slot, source.set->quantity);
        key = cutKey(fresh);
    }
    if (!entry.hasCut || entry.cutKey != key) {
        entry.hasCut = false;
        entry.hasLayer = false;
        entry.direct = !makeCut(source, entry.cut);
        if (entry.direct)
            entry.cut.clear();
        entry.cutKey = key;
        entry.hasCut = true;
        keep.bound(entry);
    }
    if (entry.direct) {
        paintDirect(painter, clip, source, job);
        return;
    }
    const quint64 layerBase = layerDigest(key, target, clip, prefs, job);
    const size_t pointCount = size_t(std::max(job.pointCount, 0));
    // A move of the view changes the first points: most comparisons end there.
    const bool samePoints = entry.points.size() == pointCount
                            && std::equal(job.points, job.points + pointCount, entry.points.begin());
    if (!entry.hasLayer || entry.layerBase != layerBase || !samePoints || entry.layer.size() != target.size()) {
        // Only the view moved since: the layer may be moved with it.
        const bool movable = entry.hasLayer && entry.layerBase == layerBase && entry.layer.size() == target.size();
        if (entry.layer.size() != target.size())
            entry.layer = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        entry.hasLayer = false;
        LayerInk ink;
        prepareLayerInk(keep, entry.cut, prefs, job, ink);
        if (!movable || !shiftLayer(keep, entry, area, job, ink, entry.points))
            drawLayer(keep, entry, area, job, ink);
        const size_t count = size_t(std::max(job.pointCount, 0));
        entry.points.resize(count);
        const int parts = repaintPartsFor(count / 4);
        runParts(parts, [&](int k) {
            const size_t from = partStart(count, k, parts);
            std::copy(job.points + from, job.points + partStart(count, k + 1, parts), entry.points.begin() + qsizetype(from));
        });
        entry.layerBase = layerBase;
        entry.hasLayer = true;
    }
    // Only the plot area: the layer is cleared and drawn there, and the
    // painter clips everything else.
    if (!area.isEmpty())
        painter->drawImage(area.topLeft(), entry.layer, area);
    leaveStateOfOnePass(painter, prefs, job);
}

// Paints a set's bands in one direct pass, cutting afresh: for painters
// that do not draw an image's pixels one for one (printers, transformed or
// anti-aliased painters), translucent colours, and cuts too large to keep.
void paintDirect(QPainter* painter, const QRect& clip, const CutSource& source, const BandPaint& job)
{
    // Kept by the thread between paints: a repaint neither allocates nor
    // faults in fresh pages, and no entry is cleared before it is written.
    thread_local std::vector<GRF3DCoord> corners;
    thread_local std::vector<double> values;
    thread_local std::vector<const GRF3DCoord*> cornerPointers;
    thread_local std::vector<const double*> valuePointers;
    const KTFStructure& slot = *source.slot;
    const int triangleCount = source.triangleCount;
    // Triangles whose corners all lie beyond this ink nothing inside the clip.
    const QRect reach = clip.adjusted(-kStripMargin, -kStripMargin, kStripMargin, kStripMargin);
    const int materialCount = std::max(0, std::min(source.set->materialCount, int(source.set->materials.size())));
    if (corners.size() < size_t(triangleCount) * 3) {
        corners.resize(size_t(triangleCount) * 3);
        values.resize(size_t(triangleCount) * 3);
    }
    cornerPointers.clear();
    valuePointers.clear();
    for (int i = 0; i < triangleCount; ++i) {
        const KTFTriangle& t = slot.triangles[size_t(i)];
        if (materialCount > 0 && !contourMaterialMatch(&slot, *source.set, t))
            continue;
        const int ids[3] = {t.point0, t.point1, t.point2};
        QPoint p[3];
        bool valid = true;
        for (int c = 0; c < 3 && valid; ++c) {
            valid = ids[c] >= 0 && ids[c] < job.pointCount;
            if (valid)
                p[c] = job.points[ids[c]];
        }
        if (!valid || !mesh_pointsVisible(p, 3, job.plot->width, job.plot->height))
            continue;
        // Wholly beside the plot area, the clip would take every pixel.
        if (std::max({p[0].x(), p[1].x(), p[2].x()}) < reach.left()
            || std::min({p[0].x(), p[1].x(), p[2].x()}) > reach.right()
            || std::max({p[0].y(), p[1].y(), p[2].y()}) < reach.top()
            || std::min({p[0].y(), p[1].y(), p[2].y()}) > reach.bottom())
            continue;
        const size_t at = cornerPointers.size() * 3;
        double* v = &values[at];
        bandValues(source, t, v);
        for (int c = 0; c < 3; ++c)
            corners[at + size_t(c)] = {double(p[c].x()), double(p[c].y()), 0.0};
        cornerPointers.push_back(&corners[at]);
        valuePointers.push_back(v);
    }
    grf_fillBandsWith(bandPreferences(), painter, job.plot, cornerPointers.data(), valuePointers.data(),
                      int(cornerPointers.size()), job.levels, job.levelCount, job.colours, job.colourCount, job.fill,
                      job.boundary, nullptr, 0);
}

// The least and greatest value of the quantity over the plot's nodes as
// scanned for its automatic range: kept, for a plot of one level whose data
// has the digest, until the data changes.
void scannedRange(const Plot& plot, bool digested, bool trusted, quint64 data, int quantity, const int* materials,
                  int materialCount, double& low, double& high)
{
    if (!digested || plot.levels.size() != 1) {
        low = plot.quantityScan(quantity, materials, materialCount, false, false);
        high = plot.quantityScan(quantity, materials, materialCount, false, true);
        return;
    }
    ImpurityInfo info;
    info.id = quantity;
    info.resolve(ById);
    Digest d;
    d.add(data);
    d.add(quantity);
    // Whether the scan takes magnitudes.
    d.add(info.logarithmic ? 1 : 0, ktf_islogimpurity(quantity) ? 1 : 0);
    d.add(materialCount);
    for (int k = 0; k < materialCount; ++k)
        d.add(materials[k]);
    const quint64 key = d.value();
    ContourKeep& keep = contourKeep();
    {
        const QMutexLocker locked(&keep.guard);
        for (const ContourKeep::Range& r : keep.ranges) {
            if (r.key == key) {
                low = r.low;
                high = r.high;
                return;
            }
        }
    }
    low = plot.quantityScan(quantity, materials, materialCount, false, false);
    high = plot.quantityScan(quantity, materials, materialCount, false, true);
    // Scanned from the data as they are now, which a digest taken on trust
    // need not stand for.
    if (trusted)
        return;
    constexpr size_t kKeptRanges = 16;
    const QMutexLocker locked(&keep.guard);
    if (keep.ranges.size() >= kKeptRanges)
        keep.ranges.erase(keep.ranges.begin());
    keep.ranges.push_back({key, low, high});
}

} // namespace

ContourViewMove::ContourViewMove(std::vector<Trusted>* trusted) : m_outer(std::exchange(t_trusted, trusted)) {}
ContourViewMove::~ContourViewMove() { t_trusted = m_outer; }

bool mesh_contoursDataChanged(const std::vector<ContourViewMove::Trusted>& trusted)
{
    for (const ContourViewMove::Trusted& t : trusted) {
        const KTFStructure* slot = ktf_slot(t.slotIndex);
        if (!slot || dataShape(*slot, t.quantity) != t.shape || dataDigest(t.slotIndex, *slot, t.quantity) != t.data)
            return true;
    }
    return false;
}

bool isSignedLogQuantity(int id) { return id == 115 || id == 150; }

void contourLevels(const ContourSet& set, double step, int n, bool logarithmic, std::vector<double>& levels)
{
    levels.assign(size_t(std::max(n, 0)), 0.0);
    if (n <= 0)
        return;
    const double lo = set.minValue;
    const double hi = set.maxValue;
    if (!isSignedLogQuantity(set.quantity) || !logarithmic) {
        for (int j = 0; j < n; ++j)
            levels[size_t(j)] = lo + j * step;
        return;
    }
    const int h = n / 2;
    const double s = h > 1 ? (hi - lo) / (h - 1) : step;
    if (n % 2 == 1) {
        levels[size_t(h)] = 0.0;
        for (int j = 0; j < h; ++j) {
            levels[size_t(h + 1 + j)] = lo + j * s;
            levels[size_t(h - 1 - j)] = -(lo + j * s);
        }
        return;
    }
    levels[size_t(h - 1)] = 0.0;
    for (int j = 0; j < h; ++j)
        levels[size_t(h + j)] = lo + j * s;
    const double s2 = h >= 3 ? (hi - lo) / (h - 2) : step;
    for (int j = 0; j < h - 1; ++j)
        levels[size_t(h - 2 - j)] = -(lo + j * s2);
}

bool contourMaterialMatch(const KTFStructure* slot, const ContourSet& set, const KTFTriangle& triangle)
{
    const int material = ktf_regionmaterial(slot, triangle.region);
    const int n = std::max(0, std::min(set.materialCount, int(set.materials.size())));
    return std::find(set.materials.begin(), set.materials.begin() + n, material) != set.materials.begin() + n;
}

void mesh_fillBandPiece(QPainter* painter, const Plot*, const GRF3DCoord* polygon, int n, const QColor& colour)
{
    QPoint points[kBandPolygonSize];
    n = std::min(n, kBandPolygonSize);
    for (int i = 0; i < n; ++i)
        points[i] = QPoint(half(polygon[i].x), half(polygon[i].y));
    if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine)
        painter->setPen(QPen(colour, 0));
    painter->drawPolygon(points, n, Qt::OddEvenFill);
}

void mesh_drawBandBoundary(QPainter* painter, const Plot*, const GRF3DCoord* polygon, const QColor& colour, double)
{
    if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine)
        painter->setPen(QPen(colour, 0));
    painter->drawLine(QPoint(half(polygon[0].x), half(polygon[0].y)), QPoint(half(polygon[1].x), half(polygon[1].y)));
}

int contourColours(const ContourSet& set, int row, std::vector<QColor>& colours)
{
    colours.clear();
    if (set.fill == 0 && set.levelLineWidths && set.colours == SchemeFix)
        return paletteColours(&colours, SchemeFix, 0, -1);
    if (set.colours == SchemeCustom) {
        const int count = set.steps < 0 ? Zp5d::Settings::C1D2DPlot::instance().contNumColors().value() : set.steps;
        Zp5d::interpolatePalette(set.customColours, unsigned(std::max(count, 0)), colours);
        return int(colours.size());
    }
    return paletteColours(&colours, set.colours, row, set.steps);
}
void mesh_draw_contours(QPainter* painter, Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowContours) || level < 0 || level >= int(plot.levels.size()))
        return;
    // Within the frame, as every layer of the plot.
    const Plot::Area area = plot.frameArea();
    const QRect clip(QPoint(area.left, area.top), QPoint(area.right, area.bottom));
    painter->setClipRect(clip, Qt::ReplaceClip);
    const PlotLevel& l = plot.levels[size_t(level)];
    const KTFStructure* slot = ktf_slot(l.slot);
    if (!slot)
        return;
    const int pointCount =
        std::max(0, std::min({l.devicePointCount, int(l.devicePoints.size()), int(slot->points.size())}));
    const int triangleCount = std::max(0, std::min(slot->triangleCount, int(slot->triangles.size())));
    QImage* target = plainImage(painter);

    std::vector<double> levels;
    std::vector<QColor> colours;

    for (size_t setIndex = 0; setIndex < plot.display.mesh.contours.size(); ++setIndex) {
        ContourSet& set = plot.display.mesh.contours[setIndex];
        if (std::find(slot->quantityIds.begin(), slot->quantityIds.end(), set.quantity) == slot->quantityIds.end())
            continue;
        const BandFillCallback fill = set.fill == 0 ? nullptr : mesh_fillBandPiece;
        const BandBoundaryCallback boundary = set.fill == 0 || set.outline ? mesh_drawBandBoundary : nullptr;

        const int materialCount = std::max(0, std::min(set.materialCount, int(set.materials.size())));
        const int* materials = materialCount > 0 ? set.materials.data() : nullptr;
        // Painted into an image, the level's data is digested once, for the
        // kept range of a plot of one level and for the kept cut.
        bool trusted = false;
        const quint64 data = target ? paintDataDigest(l.slot, *slot, set.quantity, trusted) : 0;
        if (set.autoMin || set.autoMax) {
            double low = 0.0;
            double high = 0.0;
            scannedRange(plot, target != nullptr, trusted, data, set.quantity, materials, materialCount, low, high);
            if (set.autoMin) {
                set.minValue = plot.quantityDrawn(set.quantity, low, false);
                applyMinimumDopingClip(set.quantity, set.minValue);
            }
            if (set.autoMax) {
                set.maxValue = plot.quantityDrawn(set.quantity, high, true);
                applyMinimumDopingClip(set.quantity, set.maxValue);
            }
        }
        if (set.minValue == set.maxValue)
            widenEmptyRange(set.minValue, set.maxValue);

        const int colourCount = contourColours(set, level, colours);
        ImpurityInfo info;
        info.id = set.quantity;
        info.resolve(ById);
        const bool logarithmic = info.logarithmic;

        // Fewer steps would divide by zero or give no level at all.
        if (set.steps < kMinContourSteps) {
            std::fprintf(stderr, "contours: %d steps give no band\n", set.steps);
            continue;
        }
        const int n = set.steps - 1;
        const double step = (set.maxValue - set.minValue) / (set.steps - 2);
        if (!(step > 0.0))
            continue;
        contourLevels(set, step, n, logarithmic, levels);

        CutSource source;
        source.slotIndex = l.slot;
        source.slot = slot;
        source.data = data;
        source.trusted = trusted;
        source.set = &set;
        source.triangleCount = triangleCount;
        source.levels = levels.data();
        source.levelCount = n;
        source.logarithmic = logarithmic;
        source.signedLog = logarithmic && isSignedLogQuantity(set.quantity);
        source.logZero = plot.logZeroValue();

        BandPaint job;
        job.plot = &plot;
        job.points = l.devicePoints.constData();
        job.pointCount = pointCount;
        job.byAxis = l.devicePointsByAxis;
        job.levels = levels.data();
        job.levelCount = n;
        job.colours = colours.data();
        job.colourCount = colourCount;
        job.fill = fill;
        job.boundary = boundary;
        if (target)
            paintKept(painter, *target, clip, source, job, level, int(setIndex));
        else
            paintDirect(painter, clip, source, job);
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
