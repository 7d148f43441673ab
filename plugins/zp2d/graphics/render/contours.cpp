// The contour layers of a 2D mesh plot: per contour set the range, colours
// and levels, then every visible triangle of the level cut band by band.
// Painting into an image, a set's cut is kept (a pan or zoom only draws its
// pieces again, where the view puts them), its bands are drawn in strips of
// rows at once and kept as a layer that a repaint which changes nothing they
// show draws again; elsewhere (printers, transformed or anti-aliased
// painters) they are cut and drawn afresh in one pass.

#include "contours.h"

#include "draw.h"
#include "meshdraw.h"

#include <displayrecords.h>
#include <ktffile.h>
#include <palettes.h>
#include <plot.h>
#include <plotservices.h>
#include <quantityinfo.h>
#include <regions.h>
#include <settings.h>
#include <utils.h>

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace Zp2d {

namespace {

// The framework's palettes cover these scheme codes; others fall back to the first.
constexpr int kFrameworkPaletteCount = 7;

int paletteColours(std::vector<QColor>* colours, int scheme, int row, int count)
{
    const PlotServices& services = plotServices();
    if (services.paletteColorsFor)
        return services.paletteColorsFor(colours, scheme, row, count);
    const int type = scheme >= 0 && scheme < kFrameworkPaletteCount ? scheme : 0;
    *colours = Zp5d::makePalette(type, unsigned(std::max(count, 2)));
    return int(colours->size());
}

inline int half(double v) { return int(v + 0.5); }

// Below this many triangles a contour set is cut and banded on the calling
// thread: starting the workers would cost more than they save.
constexpr int kParallelBandTriangles = 20000;
// The most threads (the calling one among them) a contour set is cut and
// banded on, and so the most horizontal strips it is banded in (one bit each
// in a triangle's reach).
constexpr int kMaxBandStrips = 8;
// The fewest rows of a strip, so that thin strips do not each repeat most of
// the pieces that straddle them.
constexpr int kMinStripRows = 24;
// Pixels beyond a triangle's corners that its pieces may still ink: the pen
// draws below and right of a point, and piece corners are rounded.
constexpr int kStripMargin = 2;
// Contour sets whose cut and layer are kept at once (a few views of one or
// two sets each).
constexpr size_t kKeptContourSets = 6;
// The most memory the kept cuts take together (about 42 bytes a triangle,
// so some six million triangles); beyond it the least recently painted set
// gives its cut up and cuts again when next painted afresh.
constexpr size_t kMaxKeptCutBytes = size_t(256) << 20;

QThreadPool& bandPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kMaxBandStrips);
        return p;
    }();
    return *pool;
}

// Parts per worker that data is cut, digested and marked in: finer than the
// workers, so that a worker the system holds back does not hold up the rest.
constexpr int kPartsPerWorker = 4;

int workers() { return std::max(1, std::min(kMaxBandStrips, QThread::idealThreadCount())); }

// How many parts `count` items are worked in.
int partsFor(size_t count)
{
    if (count < size_t(kParallelBandTriangles))
        return 1;
    return workers() * kPartsPerWorker;
}

// Item range of part k of `parts` over `count` items.
size_t partStart(size_t count, int k, int parts) { return size_t(quint64(count) * quint64(k) / quint64(parts)); }

// Runs work(k) for every k below `parts` and waits for all: the calling
// thread and the workers take the parts in turn until none is left.
template <typename Work>
void runParts(int parts, const Work& work)
{
    if (parts <= 1) {
        work(0);
        return;
    }
    std::atomic<int> next{0};
    auto drain = [&] {
        for (int k = next.fetch_add(1); k < parts; k = next.fetch_add(1))
            work(k);
    };
    const int helpers = std::min(parts, workers()) - 1;
    QSemaphore done;
    for (int h = 0; h < helpers; ++h) {
        bandPool().start(QRunnable::create([&drain, &done] {
            drain();
            done.release();
        }));
    }
    drain();
    done.acquire(helpers);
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

// What a contour set is cut from: the level's data, the set's quantity and
// materials, and its levels with the value transform.
struct CutSource {
    int slotIndex = -1;
    const KTFStructure* slot = nullptr;
    const ContourSet* set = nullptr;
    int triangleCount = 0;
    const double* levels = nullptr;
    int levelCount = 0;
    bool logarithmic = false;
    bool signedLog = false;
    double logZero = 0.0;
};

// A digest of everything a cut depends on and nothing it does not (the view
// transform, colours, switches): the triangles, the node records the values
// come from, the materials and the levels. Made on every paint, in parts, so
// that a change of data made in place is seen.
quint64 cutDigest(const CutSource& s)
{
    const KTFStructure& slot = *s.slot;
    const int quantity = s.set->quantity;
    const auto found = std::find(slot.quantityIds.begin(), slot.quantityIds.end(), quantity);
    const size_t position = size_t(found - slot.quantityIds.begin());
    const size_t triangles = size_t(s.triangleCount);
    const size_t points = slot.nodeValues.size();
    const int parts = partsFor(triangles + points);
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
                const bool has = position < r.values.size();
                d.add(r.region, has ? 1 : 0);
                if (has)
                    d.add(r.values[position]);
            }
        }
        partDigests[size_t(k)] = d.value();
    });
    Digest d;
    for (quint64 v : partDigests)
        d.add(v);
    for (int v : {s.slotIndex, quantity, int(position), s.triangleCount, int(points), int(slot.points.size()),
                  s.levelCount, s.logarithmic ? 1 : 0, s.signedLog ? 1 : 0})
        d.add(v);
    d.add(s.logZero);
    for (int k = 0; k < s.levelCount; ++k)
        d.add(s.levels[k]);
    const int materialCount = std::max(0, std::min(s.set->materialCount, int(s.set->materials.size())));
    d.add(materialCount);
    if (materialCount > 0) {
        for (int k = 0; k < materialCount; ++k)
            d.add(s.set->materials[size_t(k)]);
        d.add(int(slot.regions.size()));
        for (const KTFRegion& r : slot.regions)
            d.add(r.material);
    }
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

// One contour set of a plot's level, kept between paints: its cut (redone
// when the data, quantity, materials or levels change) and, where the
// picture allows, its painted layer (redrawn from the cut when the view,
// size, colours or switches change too).
struct ContourEntry {
    const Plot* plot = nullptr;
    int level = -1;
    int set = -1;
    quint64 used = 0;
    bool hasCut = false;
    quint64 cutKey = 0;
    BandCut cut;
    bool hasLayer = false;
    quint64 layerKey = 0;
    QImage layer; // premultiplied; within the plot area transparent where no band reaches

    size_t bytes() const { return cut.bytes(); }
};

// The sets kept, and the lock every paint of contours holds while it uses them.
struct ContourKeep {
    QMutex guard;
    std::vector<std::unique_ptr<ContourEntry>> entries;
    quint64 clock = 0;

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
                // The least recently painted set makes way; its memory is
                // used again, so that a new plot's first paint does not fault
                // in fresh pages.
                found = std::min_element(entries.begin(), entries.end(),
                                         [](const std::unique_ptr<ContourEntry>& a,
                                            const std::unique_ptr<ContourEntry>& b) { return a->used < b->used; });
            }
            ContourEntry& e = **found;
            e.plot = plot;
            e.level = level;
            e.set = set;
            e.hasCut = false;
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

// A set's bands as the paint at hand draws them.
struct BandPaint {
    const Plot* plot = nullptr;
    const QPoint* points = nullptr;
    int pointCount = 0;
    const double* levels = nullptr;
    int levelCount = 0;
    const QColor* colours = nullptr;
    int colourCount = 0;
    BandFillCallback fill = nullptr;
    BandBoundaryCallback boundary = nullptr;
};

// ---- Stamps: the pixels Qt inks for a small band piece, learnt once per
// shape and written straight into the layer. A piece is drawn with a
// cosmetic pen and a solid brush of one opaque colour, plainly over, with
// integer corners, so what it inks depends on its corners relative to each
// other only, and within the clip it inks what it inks unclipped: Qt's own
// drawing of the shape, moved by whole pixels. Each stamp is learnt
// from Qt at two places (any shape whose pixels differ between them is left
// to Qt), which spares most of the cost of a polygon drawn through a painter.

// Corners of a stamped piece lie within this many pixels of its box's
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

// Triangles (12 bits of corner offsets) and quadrilaterals (16 bits); larger
// pieces are drawn by the painter.
StampCell* stampTable(int n)
{
    static StampCell* triangles = new StampCell[size_t(1) << 12];
    static StampCell* quads = new StampCell[size_t(1) << 16];
    return n == 3 ? triangles : n == 4 ? quads : nullptr;
}

// The pixels Qt inks for the shape at `origin`, as bits of the window whose
// top-left is origin - kStampMargin; false when it inks beyond the window.
bool inkedWindow(const QImage& image, QPoint origin, quint64& mask)
{
    mask = 0;
    const int x0 = origin.x() - kStampMargin;
    const int y0 = origin.y() - kStampMargin;
    for (int y = 0; y < kStampWindow; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y0 + y));
        for (int x = 0; x < kStampWindow; ++x)
            if (qAlpha(row[x0 + x]) != 0)
                mask |= quint64(1) << (y * kStampWindow + x);
    }
    return true;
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
            painter.drawPolygon(points, n, Qt::OddEvenFill);
        }
    }
    quint64 masks[2];
    int inked = 0;
    for (int k = 0; k < 2; ++k) {
        inkedWindow(scratch, places[k], masks[k]);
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

// The pixel value Qt writes for a piece of the colour into a premultiplied image.
QRgb stampValue(const QColor& colour)
{
    thread_local QRgb lastColour = 0;
    thread_local QRgb lastValue = 0;
    thread_local bool known = false;
    const QRgb rgba = colour.rgba();
    if (known && rgba == lastColour)
        return lastValue;
    QImage probe(4, 4, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        const QPoint triangle[3] = {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3)};
        painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
    }
    lastColour = rgba;
    lastValue = reinterpret_cast<const QRgb*>(probe.constScanLine(1))[1];
    known = true;
    return lastValue;
}

// Where the pieces a painter fills may be stamped: its image's memory and
// the rectangle (inside its clip) a stamp may ink; and the pen last seen
// with the colour (the band's, so one object for all its pieces), whether it
// is the pen stamps were learnt with, and the pixel value of the colour.
struct StampTarget {
    const QPainter* painter = nullptr;
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    QRect inside;
    QPen pen;
    const QColor* colour = nullptr;
    bool stampable = false;
    QRgb value = 0;
};
thread_local StampTarget* stampTarget = nullptr;

// Whether the pen is the one stamps were learnt with, in the colour.
bool stampPen(const QPen& pen, const QColor& colour)
{
    return pen.style() == Qt::SolidLine && pen.widthF() == 0.0 && pen.isCosmetic() && pen.capStyle() == Qt::SquareCap
           && pen.joinStyle() == Qt::BevelJoin && pen.color() == colour;
}

// Stamps the piece when the painter fills it as a stamp was learnt (the
// target's pen checked by the caller, the piece's colour for the brush) and
// it is small; false leaves it to the painter.
bool stampPiece(const StampTarget& target, const QPainter* painter, const QPoint* points, int n,
                const QColor& colour)
{
    StampCell* table = stampTable(n);
    if (!table)
        return false;
    int x0 = points[0].x(), y0 = points[0].y(), x1 = x0, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, points[i].x());
        x1 = std::max(x1, points[i].x());
        y0 = std::min(y0, points[i].y());
        y1 = std::max(y1, points[i].y());
    }
    if (x1 - x0 >= kStampSpan || y1 - y0 >= kStampSpan)
        return false;
    const QRect& inside = target.inside;
    const int left = x0 - kStampMargin;
    const int top = y0 - kStampMargin;
    const int right = left + kStampWindow - 1;
    const int bottom = top + kStampWindow - 1;
    // Wholly beside the clip: the painter's own drawing inks nothing.
    if (right < inside.left() || left > inside.right() || bottom < inside.top() || top > inside.bottom())
        return false;
    // The brush a stamp was learnt with: the band's, set by the fill for
    // every band (so untransformed).
    const QBrush& brush = painter->brush();
    if (brush.style() != Qt::SolidPattern || brush.color() != colour)
        return false;
    unsigned key = 0;
    QPoint offsets[kBandPolygonSize];
    for (int i = 0; i < n; ++i) {
        offsets[i] = QPoint(points[i].x() - x0, points[i].y() - y0);
        key = key << 4 | unsigned(offsets[i].x() << 2 | offsets[i].y());
    }
    StampCell& cell = table[key];
    unsigned char state = cell.state.load(std::memory_order_acquire);
    if (state == StampUnknown) {
        learnStamp(cell, offsets, n);
        state = cell.state.load(std::memory_order_acquire);
    }
    if (state != StampKnown)
        return false;
    quint64 mask = cell.mask.load(std::memory_order_relaxed);
    // Across the clip's edge, only the pixels inside: a piece drawn clipped
    // inks what it inks unclipped, there (as strips of rows rely on too).
    if (left < inside.left() || right > inside.right() || top < inside.top() || bottom > inside.bottom()) {
        quint64 row = 0;
        for (int x = std::max(left, inside.left()); x <= std::min(right, inside.right()); ++x)
            row |= quint64(1) << (x - left);
        quint64 keep = 0;
        for (int y = std::max(top, inside.top()); y <= std::min(bottom, inside.bottom()); ++y)
            keep |= row << ((y - top) * kStampWindow);
        mask &= keep;
    }
    const QRgb value = target.value;
    while (mask) {
        const int bit = qCountTrailingZeroBits(mask);
        mask &= mask - 1;
        auto* row = reinterpret_cast<QRgb*>(target.bits + qsizetype(top + bit / kStampWindow) * target.bytesPerLine);
        row[left + bit % kStampWindow] = value;
    }
    return true;
}

// How many strips of rows a set is banded in on an image: the strips give
// the same pixels as one pass (every strip draws the pieces that reach it,
// in the order of the one pass).
int bandStrips(const QRect& area, size_t triangles)
{
    if (triangles < size_t(kParallelBandTriangles))
        return 1;
    const int threads = std::min(kMaxBandStrips, QThread::idealThreadCount());
    return std::max(1, std::min(threads, area.height() / kMinStripRows));
}

// Rows of strip k of `strips` over the area.
QRect stripRect(const QRect& area, int k, int strips)
{
    const int y0 = area.top() + int(qint64(area.height()) * k / strips);
    const int y1 = area.top() + int(qint64(area.height()) * (k + 1) / strips);
    return QRect(area.left(), y0, area.width(), y1 - y0);
}

// Where a paint puts the triangles of a cut: the rows of its strips, and
// the culling rectangle and plot size.
struct ReachFrame {
    int strips = 1;
    int tops[kMaxBandStrips] = {};
    int bottoms[kMaxBandStrips] = {};
    QRect near;
    int width = 0;
    int height = 0;
};

ReachFrame reachFrame(const BandPaint& job, const QRect& clip, const QRect& area, int strips)
{
    ReachFrame f;
    f.strips = strips;
    f.near = clip.adjusted(-kStripMargin, -kStripMargin, kStripMargin, kStripMargin);
    for (int k = 0; k < strips; ++k) {
        const QRect strip = stripRect(area, k, strips);
        f.tops[k] = strip.top() - kStripMargin;
        f.bottoms[k] = strip.bottom() + kStripMargin;
    }
    f.width = job.plot->width;
    f.height = job.plot->height;
    return f;
}

// Marks, per triangle of a part, the strips it reaches in this paint, or
// none when the view culls it: a corner beyond the level's points, no corner
// within the plot, or every corner beside the plot area.
void markPart(BandCutPart& part, const BandPaint& job, const ReachFrame& f)
{
    const size_t n = part.triangleCount();
    part.reach.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const qint32* ids = &part.corners[i * 3];
        unsigned char bits = 0;
        if (ids[0] < job.pointCount && ids[1] < job.pointCount && ids[2] < job.pointCount) {
            const QPoint p[3] = {job.points[ids[0]], job.points[ids[1]], job.points[ids[2]]};
            const int yMin = std::min({p[0].y(), p[1].y(), p[2].y()});
            const int yMax = std::max({p[0].y(), p[1].y(), p[2].y()});
            if (mesh_pointsVisible(p, 3, f.width, f.height) && std::max({p[0].x(), p[1].x(), p[2].x()}) >= f.near.left()
                && std::min({p[0].x(), p[1].x(), p[2].x()}) <= f.near.right() && yMax >= f.near.top()
                && yMin <= f.near.bottom()) {
                for (int s = 0; s < f.strips; ++s)
                    if (yMax >= f.tops[s] && yMin <= f.bottoms[s])
                        bits |= (unsigned char)(1u << s);
            }
        }
        part.reach[i] = bits;
    }
}

void markReach(BandCut& cut, const BandPaint& job, const ReachFrame& f)
{
    runParts(int(cut.parts.size()), [&](int k) { markPart(cut.parts[size_t(k)], job, f); });
}

// Cuts the set's triangles (those of its materials whose corners exist)
// into band pieces, in parts on the workers, and marks where this paint
// puts them; the pieces keep the order one pass over the triangles gives.
// The parts' memory is used again.
void makeCut(const CutSource& s, BandCut& cut, const BandPaint& job, const ReachFrame& frame)
{
    const KTFStructure& slot = *s.slot;
    const size_t triangles = size_t(s.triangleCount);
    const int pointLimit = int(std::min(slot.points.size(), size_t(std::numeric_limits<int>::max())));
    const int materialCount = std::max(0, std::min(s.set->materialCount, int(s.set->materials.size())));
    const int parts =
        std::max(partsFor(triangles), int((triangles + kMaxBandCutPartTriangles - 1) / kMaxBandCutPartTriangles));
    cut.parts.resize(size_t(parts));
    runParts(parts, [&](int k) {
        BandCutPart& part = cut.parts[size_t(k)];
        part.corners.clear();
        part.values.clear();
        part.reach.clear();
        const size_t first = partStart(triangles, k, parts);
        const size_t end = partStart(triangles, k + 1, parts);
        part.corners.reserve((end - first) * 3);
        part.values.reserve((end - first) * 3);
        for (size_t i = first; i < end; ++i) {
            const KTFTriangle& t = slot.triangles[i];
            if (materialCount > 0 && !contourMaterialMatch(&slot, *s.set, t))
                continue;
            const int p[3] = {t.point0, t.point1, t.point2};
            if (p[0] < 0 || p[0] >= pointLimit || p[1] < 0 || p[1] >= pointLimit || p[2] < 0 || p[2] >= pointLimit)
                continue;
            double v[3];
            bandValues(s, t, v);
            for (int c = 0; c < 3; ++c) {
                part.corners.push_back(p[c]);
                part.values.push_back(v[c]);
            }
        }
        grf_cutBandPart(part, s.levels, s.levelCount);
        markPart(part, job, frame);
    });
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

// Draws the set's kept cut (reach marked for the strips) onto `image`
// through `painter`, within `area` (the painter's clip on the image): in
// strips of rows at once when there are many triangles, else in one pass.
// Into a layer, each strip first clears its rows and small pieces are
// stamped. The painter is left as one pass leaves it.
void drawCut(QPainter* painter, QImage& image, const QRect& area, const BandPreferences& prefs, ContourEntry& entry,
             const BandPaint& job, int strips, bool layer)
{
    const bool stamps = layer && image.format() == QImage::Format_ARGB32_Premultiplied;
    uchar* bits = const_cast<uchar*>(image.constBits());
    const qsizetype bytesPerLine = image.bytesPerLine();
    auto clear = [&](const QRect& rows) {
        for (int y = rows.top(); y <= rows.bottom(); ++y)
            std::memset(bits + qsizetype(y) * bytesPerLine + qsizetype(rows.left()) * 4, 0, size_t(rows.width()) * 4);
    };
    if (strips <= 1) {
        if (layer)
            clear(area);
        StampTarget target{painter, bits, bytesPerLine, area, QPen(), nullptr, false, 0};
        stampTarget = stamps ? &target : nullptr;
        grf_fillBandCut(prefs, painter, job.plot, entry.cut, job.points, 1, job.levels, job.levelCount, job.colours,
                        job.colourCount, job.fill, job.boundary);
        stampTarget = nullptr;
        return;
    }
    runParts(strips, [&](int k) {
        const QRect strip = stripRect(area, k, strips);
        if (layer)
            clear(strip);
        // The image's own memory down to the strip's last row, nothing
        // copied: drawn untransformed, clipped to the strip; the strips'
        // clips do not overlap, so no two workers write one pixel.
        QImage rows(bits, image.width(), strip.bottom() + 1, bytesPerLine, image.format());
        QPainter stripPainter(&rows);
        stripPainter.setClipRect(strip);
        StampTarget target{&stripPainter, bits, bytesPerLine, strip, QPen(), nullptr, false, 0};
        stampTarget = stamps ? &target : nullptr;
        grf_fillBandCut(prefs, &stripPainter, job.plot, entry.cut, job.points, (unsigned char)(1u << k), job.levels,
                        job.levelCount, job.colours, job.colourCount, job.fill, job.boundary);
        stampTarget = nullptr;
    });
    leaveStateOfOnePass(painter, prefs, job);
}

// A digest of what the layer shows beyond the cut: the view (every device
// point), the sizes and clip, the colours and switches.
quint64 layerDigest(quint64 cutKey, const QImage& target, const QRect& clip, const BandPreferences& prefs,
                    const BandPaint& job)
{
    Digest d;
    d.add(cutKey);
    for (int v : {target.width(), target.height(), clip.left(), clip.top(), clip.right(), clip.bottom(),
                  job.plot->width, job.plot->height, job.pointCount, job.levelCount, job.colourCount,
                  job.fill ? 1 : 0, job.boundary ? 1 : 0, prefs.minContour ? 1 : 0})
        d.add(v);
    for (const QColor& c : {prefs.contour, prefs.grid, prefs.mesh})
        d.add(quint64(c.rgba()));
    for (int k = 0; k < job.colourCount; ++k)
        d.add(quint64(job.colours[k].rgba()));
    for (int i = 0; i < job.pointCount; ++i)
        d.add(job.points[i].x(), job.points[i].y());
    return d.value();
}

// Paints a set's bands into an image: from its kept cut (cut again only
// when what it depends on changed), through its kept layer when every
// colour is opaque (the layer's pixels are then a band's colour or
// untouched, and drawing it over gives what painting directly gives), else
// straight onto the image.
void paintKept(QPainter* painter, QImage& target, const QRect& clip, const CutSource& source, const BandPaint& job,
               int level, int set)
{
    if (job.levelCount <= 0 || job.colourCount <= 0 || !job.levels || !job.colours)
        return;
    const BandPreferences prefs = bandPreferences();
    ContourKeep& keep = contourKeep();
    const QMutexLocker locked(&keep.guard);
    ContourEntry& entry = keep.entry(job.plot, level, set);
    const QRect area = clip & target.rect();
    // The strips follow the level's triangles, so that reach marked with a
    // cut serves the paint that draws it.
    const int strips = area.isEmpty() ? 1 : bandStrips(area, size_t(source.triangleCount));
    const ReachFrame frame = reachFrame(job, clip, area, strips);
    const quint64 cutKey = cutDigest(source);
    bool marked = false;
    if (!entry.hasCut || entry.cutKey != cutKey) {
        entry.hasCut = false;
        entry.hasLayer = false;
        makeCut(source, entry.cut, job, frame);
        entry.cutKey = cutKey;
        entry.hasCut = true;
        marked = true;
        keep.bound(entry);
    }
    bool opaque = true;
    for (int k = 0; opaque && k < job.colourCount; ++k)
        opaque = job.colours[k].alpha() == 255;
    if (!opaque) {
        if (!marked)
            markReach(entry.cut, job, frame);
        drawCut(painter, target, area, prefs, entry, job, strips, false);
        return;
    }
    const quint64 layerKey = layerDigest(cutKey, target, clip, prefs, job);
    if (!entry.hasLayer || entry.layerKey != layerKey || entry.layer.size() != target.size()) {
        if (entry.layer.size() != target.size())
            entry.layer = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        entry.hasLayer = false;
        if (!marked)
            markReach(entry.cut, job, frame);
        {
            QPainter layerPainter(&entry.layer);
            layerPainter.setRenderHint(QPainter::Antialiasing, false);
            layerPainter.setClipRect(area);
            drawCut(&layerPainter, entry.layer, area, prefs, entry, job, strips, true);
        }
        entry.layerKey = layerKey;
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
// anti-aliased painters).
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

} // namespace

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
    StampTarget* target = stampTarget;
    if (target && target->painter == painter) {
        // The pen rule below, worked once per band: the painter still holds
        // the pen it was worked for (the same pen, so compared at once).
        if (&colour != target->colour || !(painter->pen() == target->pen)) {
            if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine)
                painter->setPen(QPen(colour, 0));
            target->pen = painter->pen();
            target->colour = &colour;
            target->stampable = stampPen(target->pen, colour);
            if (target->stampable)
                target->value = stampValue(colour);
        }
        if (!target->stampable || !stampPiece(*target, painter, points, n, colour))
            painter->drawPolygon(points, n, Qt::OddEvenFill);
        return;
    }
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
    const Plot::Area area = plot.plotArea();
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
        if (set.autoMin) {
            set.minValue = plot.quantityMin(set.quantity, materials, materialCount, false);
            applyMinimumDopingClip(set.quantity, set.minValue);
        }
        if (set.autoMax) {
            set.maxValue = plot.quantityMax(set.quantity, materials, materialCount, false);
            applyMinimumDopingClip(set.quantity, set.maxValue);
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
