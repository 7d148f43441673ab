#pragma once
// The kept path of the contour bands, private to the renderers: what
// contours.cpp paints through into images (cut, kept blocks, layers,
// stamps, strips, shifts and the loops of tiny triangles at each vector
// width).
//
// The words, each meaning one thing:
// - piece: a band piece of one triangle (grf_bandPieces); a level line is
//   drawn along a piece's crossing edge.
// - cut: a contour set's triangles that have pieces, with their pieces,
//   ordered so that neighbours in the world lie together (KeptCut); kept
//   until the data, the materials or the levels change.
// - block: up to kBlockTriangles consecutive triangles of the cut, culled
//   and handed to strips together, with its distinct corners (CutBlock); a
//   fine block: one whose box is at most kFineBlock pixels each way.
// - place: a corner's index among its block's distinct corners (one byte,
//   KeptCut::places). A corner's position within a box is its offset.
// - offset, code: a corner's position from its box's top-left (two bits in
//   a tiny box, four in a stamp's); a code packs a shape's offsets and
//   indexes the table of its mask or stamp (tinyCode, stampCode).
// - layer: the picture of a set's bands, kept between paints and drawn
//   over the picture; transparent where no band reaches.
// - key: a band's number plus one, per pixel of a layer being inked (0:
//   none); the highest key wins, as the later band does in one pass. What
//   tells kept work from stale is a digest (cutDigest, layerDigest).
// - strip: a rectangle of the layer inked by one thread (StripInk): rows
//   of the whole area when a layer is drawn, a run of tiles when a shift
//   inks again what it cannot move.
// - stamp: the pixels Qt inks for a small shape (corners within
//   kStampSpan), learnt once per code from Qt's own drawing, one bit each
//   in an 8 x 8 window.
// - tiny: a triangle, or a piece of one, whose corners lie in a box of
//   2 x 2 pixels, inked from a 4-bit mask of that box (its tinyCode's). A
//   tiny triangle that is one filled piece drawing no level line is inked
//   whole by its whole key; where no level lines are drawn, another has
//   each filled piece inked by its own mask (TinyPieces).
// - shift: a layer moved by whole pixels after a pan, only what may ink
//   otherwise inked again.
//
// The rule every part keeps: a kept or shifted layer drawn over the picture
// gives, pixel for pixel, what one plain pass of the painter gives.

#include <zp2d/graphics/render/bands.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <framework/worker/simd_width.h>
#include <framework/worker/worker_pool.h>

#include <QImage>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef ZP_SIMD_PATHS
#include <immintrin.h>
#endif

namespace Zp2d {

class ContourSet;

namespace keptbands {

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

// The box of n corners.
inline QRect boxOf(const QPoint* p, int n)
{
    int x0 = p[0].x(), y0 = p[0].y(), x1 = x0, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x());
        x1 = std::max(x1, p[i].x());
        y0 = std::min(y0, p[i].y());
        y1 = std::max(y1, p[i].y());
    }
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Below this many triangles a contour set is cut and banded on the calling
// thread: handing parts to the pool would cost more than it saves.
constexpr int kParallelBandTriangles = 20000;
// Parts per thread that data is cut and digested in, and strips per thread
// that a layer is inked in: more than the threads, so that a thread the
// system holds back does not hold up the rest.
constexpr int kPartsPerWorker = 4;
// The fewest rows of a strip, so that thin strips do not each repeat many
// of the pieces that straddle them.
constexpr int kMinStripRows = 8;
// Pixels beyond a triangle's corners that its pieces may still ink: the pen
// draws below and right of a point, and piece corners are rounded.
constexpr int kPieceReach = 2;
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
// Pixels each way of a fine block's box: its triangles are about a pixel
// each or smaller, so it is inked by the loop of tiny triangles alone,
// without trying the stamps of larger ones.
constexpr int kFineBlock = 8;
// Contour sets whose cut and layer are kept at once (a few views of one or
// two sets each).
constexpr size_t kKeptContourSets = 6;
// The most memory the kept cuts take together (about 55 bytes a triangle of
// a mesh of a pixel or less a triangle, so nearly five million triangles); beyond it the least recently
// painted set gives its cut up and cuts again when next painted afresh, and
// a set whose cut alone would take more is drawn afresh.
constexpr size_t kMaxKeptCutBytes = size_t(256) << 20;

inline int workers() { return int(Zp5d::WorkerPool::threadLimit()); }

// How many parts `count` items are worked in.
inline int partsFor(size_t count)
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
inline int repaintPartsFor(size_t count)
{
    if (count < size_t(kParallelBandTriangles))
        return 1;
    const size_t threads = std::clamp<size_t>(count / kRepaintItemsPerThread, 1, size_t(workers()));
    return int(threads) * kPartsPerWorker;
}

// Item range of part k of `parts` over `count` items.
inline size_t partStart(size_t count, int k, int parts) { return size_t(quint64(count) * quint64(k) / quint64(parts)); }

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

// A digest of the level's data for the quantity, made in parts (see
// contours_keep.cpp); and of the arrays it walks, by address and size.
quint64 dataDigest(int slotIndex, const KTFStructure& slot, int quantity);
quint64 dataShape(const KTFStructure& slot, int quantity);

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
quint64 cutDigest(const CutSource& s);
// A triangle's corner values as the bands compare them.
void bandValues(const CutSource& s, const KTFTriangle& t, double v[3]);

// ---- The kept cut

// A block of the kept cut: consecutive triangles of its order, neighbours in
// the world, and the points of their corners furthest left, right, down and
// up (-1 when a corner lies where a mapping by axis vouches for nothing: at
// a coordinate that is not a number, or too far out).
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
void* allocateLarge(size_t n);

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
    // tiny triangles needs of the pieces, made from the table of such keys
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

// Cuts the set's triangles into pieces and orders them in blocks (see
// contours_cut.cpp); false when the cut is not to be kept.
bool makeCut(const CutSource& s, KeptCut& cut);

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
    quint64 cutDigest = 0;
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
        quint64 digest;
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

ContourKeep& contourKeep();
// The digest of the level's data for the quantity, taken on trust after a
// move of the view where an earlier paint made it (contours_keep.cpp).
quint64 paintDataDigest(int slotIndex, const KTFStructure& slot, int quantity, bool& trusted);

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
        visit(i, p, boxOf(p, 3));
    }
}

// ---- Stamps: the pixels Qt inks for a small band piece or level line,
// learnt once per shape. A piece is drawn with a pen and a solid brush of
// one opaque colour, plainly over, with integer corners, so what it inks
// depends on its corners relative to each other only, and within a clip it
// inks what it inks unclipped: Qt's own drawing of the shape, moved by whole
// pixels (and a pen of width 1 inks as the cosmetic pen does). Each stamp is
// learnt from Qt's drawing at two origins (any shape whose pixels differ
// between them is left to the painter), which spares most of the cost of a polygon drawn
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
StampTables& stampTables();
// Draws a band piece (n >= 3) or a level line (n == 2) as the one pass does.
void drawShape(QPainter& painter, const QPoint* points, int n);
// Learns the stamp of a shape (corner offsets from its box's top-left).
void learnStamp(StampCell& cell, const QPoint* offsets, int n);
// The pixel value Qt writes for a piece of the opaque colour into a
// premultiplied image, learnt once per colour (the keep's lock held).
QRgb colourValue(ContourKeep& keep, const QColor& colour);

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
// and each shape lies where it lies in the layer, so that Qt meets the same
// edges of the image as when it draws them on the picture itself (a shape crossing an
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
        const QRect box = boxOf(points, n);
        inkInBox(points, n, box.left(), box.top(), box.right(), box.bottom(), key);
    }

    // A tiny triangle, its corners in the box of 2 x 2 pixels at (x0, y0):
    // by its stamp when that inks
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
    bool tinyFits(int x0, int y0) const
    {
        return x0 >= m_left && x0 + 1 <= m_right && x0 >= kStampMargin && y0 >= kStampMargin
               && x0 - kStampMargin + kStampWindow <= m_width && y0 - kStampMargin + kStampWindow <= m_height;
    }

    // The mask (as inkTiny's) of a piece of n corners of the tiny triangle
    // p, at tinyFits (x0, y0), each of its corners the triangle's corner
    // that near (grf_bandPieceNearCorners) names; code is its tinyCode.
    // Negative when it is to be inked otherwise.
    int tinyPieceMask(const QPoint* p, quint16 near, int n, unsigned code, int x0, int y0)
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
    // The same for band pieces of four corners (those of tiny triangles).
    int m_tinyQuads[256];
    QImage m_scratch;
    std::unique_ptr<QPainter> m_painter;
};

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
                     LayerInk& ink);

// What inking a tiny triangle's pieces each by its own mask reads: the
// cut's pieces and the layer's bands filled. Not made (pieceStart null)
// where the layer draws level lines, which such a piece does not ink.
struct TinyPieces {
    const quint32* pieceStart = nullptr;
    const quint32* pieces = nullptr;
    const quint16* nearCorners = nullptr;
    const char* filled = nullptr;
    const bool* wholeCell = nullptr;
};

// Inks the filled pieces of tiny triangle i (corners p, within the box of
// 2 x 2 pixels at (x0, y0), a tinyFits of the strip) each by the mask of
// its corners' offsets in the box, which are the triangle's corners that
// grf_bandPieceNearCorners names; the keys put as putTinyKeys<allRows>
// puts them within rows [top, bottom]. False where a piece cannot be inked
// so: the caller then inks the triangle as any (a piece inked twice
// changes nothing).
template <bool allRows>
inline bool inkTinyPieces(StripInk& strip, const TinyPieces& tiny, quint32 i, const QPoint* p, int x0, int y0, int top,
                          int bottom)
{
    unsigned offsets[3];
    for (int c = 0; c < 3; ++c)
        offsets[c] = unsigned((p[c].x() - x0) << 1 | (p[c].y() - y0));
    constexpr quint16 kWhole = 3 << kNearCountShift | 1 << 2 | 2 << 4; // corners 0, 1, 2
    for (quint32 at = tiny.pieceStart[i]; at < tiny.pieceStart[i + 1]; ++at) {
        const quint32 piece = tiny.pieces[at];
        const int band = bandOfPiece(piece);
        if (!tiny.filled[band])
            continue;
        const quint16 near = tiny.wholeCell[piece & kBandCellMask] ? kWhole : tiny.nearCorners[at];
        if (near == kNearUndecided)
            return false;
        const int n = near >> kNearCountShift;
        unsigned code = 0;
        for (int j = 0; j < n; ++j)
            code = code << 2 | offsets[(near >> (2 * j)) & 3];
        const int mask = strip.tinyPieceMask(p, near, n, code, x0, y0);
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
    const TinyPieces* pieces;
};

// Inks a triangle of the cut by its pieces, clipped to the strip's
// rectangle: the general path, for the triangles the tiny loops leave and
// for blocks that lie outside them (contours_strips.cpp).
class TriangleInk {
public:
    TriangleInk(StripInk& strip, const KeptCut& cut, const BandPaint& job, const LayerInk& ink,
                const TinyPieces& tinyPieces, const QRect& rect);
    // Triangle i of the cut, corners p, their box span.
    void operator()(quint32 i, const QPoint* p, const QRect& span);

private:
    StripInk& m_strip;
    const KeptCut& m_cut;
    const BandPaint& m_job;
    const LayerInk& m_ink;
    const TinyPieces& m_tinyPieces;
    int m_left, m_right, m_top, m_bottom;
    int m_plotWidth, m_plotHeight;
    GRF3DCoord m_corners[3];
    GRF3DCoord m_polygon[kBandPolygonSize];
    QPoint m_shape[kBandPolygonSize];
};

// One triangle of a block inside the strip (inkInsideBlock) out of line,
// for those the loops at a vector width leave (contours_tiny.cpp).
template <bool bySmallStamps>
void inkOneInsideApart(StripInk& strip, const TinyLoop& loop, quint32 i, TriangleInk& inkTriangle);

// Inks the triangles of a block that lies inside the strip: the loop of
// tiny triangles at the vector width chosen (Zp5d::simdWidth), the scalar
// one the reference (contours_tiny.cpp).
template <bool bySmallStamps, bool allRows>
void inkInsideBlock(StripInk& strip, const KeptCut& cut, const BandPaint& job, const CutBlock& block,
                    const TinyPieces& tinyPieces, TriangleInk& inkTriangle);

#ifdef ZP_SIMD_PATHS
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

// The loops of tiny triangles eight at a time (256-bit vectors,
// contours_tiny_avx2.cpp) and sixteen at a time for a block of at most
// kSixteensPoints points (512-bit vectors, contours_tiny_avx512.cpp): the
// triangles of [first, end) of a block inside whose rows are all the
// strip's; xy holds the block's points, x above y in 16 bits each. Each
// returns where it ended; the rest are the next narrower loop's.
constexpr quint32 kSixteensPoints = 64;
template <bool bySmallStamps>
__attribute__((target("avx2"))) quint32 inkTinyByEights(StripInk& strip, const TinyLoop& loop, const int* xy,
                                                        quint32 first, quint32 end, TriangleInk& inkTriangle);
template <bool bySmallStamps>
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) quint32
inkTinyBySixteens(StripInk& strip, const TinyLoop& loop, const int* xy, quint32 first, quint32 end,
                  TriangleInk& inkTriangle);
#endif

// Inks rectangles of the layer afresh on the pool (contours_strips.cpp).
void inkRects(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job,
              const LayerInk& ink, const std::vector<QRect>& rects);
// Draws the set's kept cut into its layer within `area`.
void drawLayer(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job, const LayerInk& ink);
// Moves the layer drawn for `before` to the paint at hand where only the
// view moved by whole pixels (contours_shift.cpp); false when it is to be
// drawn whole.
bool shiftLayer(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job, const LayerInk& ink,
                const std::vector<QPoint>& before);

} // namespace keptbands
} // namespace Zp2d
