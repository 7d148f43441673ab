// A kept layer moved with a pan by whole pixels: the pixels that still show
// what they showed moved, and only the tiles a shape may ink otherwise
// inked again.

#include <zp2d/graphics/render/contours_p.h>

namespace Zp2d::keptbands {

namespace {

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

// Where points truncated toward the plot's edge lie after a step: between
// the edge (the near one, the far one on a reversed axis) and a step from
// it in the step's direction, a pixel either side.
struct EdgeZones {
    int x[2];
    int y[2];

    EdgeZones(const Plot& plot, QPoint step)
    {
        const Plot::Area plotArea = plot.plotArea();
        const int edgeX = plot.isAxisReversed(0) ? plotArea.right + 1 : plotArea.left;
        const int edgeY = plot.isAxisReversed(1) ? plotArea.bottom + 1 : plotArea.top;
        x[0] = std::min(edgeX, edgeX + step.x()) - 1;
        x[1] = std::max(edgeX, edgeX + step.x()) + 1;
        y[0] = std::min(edgeY, edgeY + step.y()) - 1;
        y[1] = std::max(edgeY, edgeY + step.y()) + 1;
    }
    static bool beside(int v, const int zone[2]) { return v >= zone[0] && v <= zone[1]; }
};

// The step of the pan: that of most of three points spread over the data;
// false when there is none to shift by.
bool panStep(const BandPaint& job, const std::vector<QPoint>& before, const QRect& area, QPoint& step)
{
    const size_t n = size_t(std::max(job.pointCount, 0));
    if (area.isEmpty() || before.size() != n || n == 0)
        return false;
    const QPoint d[3] = {job.points[0] - before[0], job.points[n / 3] - before[n / 3],
                         job.points[2 * n / 3] - before[2 * n / 3]};
    step = d[0] == d[1] || d[0] == d[2] ? d[0] : d[1];
    return !step.isNull() && std::abs(step.x()) < area.width() && std::abs(step.y()) < area.height();
}

// The points that moved otherwise than by the step: a pixel less within the
// edge zones, as those truncated there did, is no odd move; others are kept,
// up to kOddPointsAtMost. False when more, or one moved further off.
bool oddPoints(const BandPaint& job, const std::vector<QPoint>& before, QPoint step, const EdgeZones& zones,
               std::vector<QPoint>& odd)
{
    const size_t n = size_t(job.pointCount);
    const int parts = repaintPartsFor(n / 2);
    std::vector<std::vector<QPoint>> oddParts(static_cast<size_t>(parts));
    std::vector<char> tooMany(size_t(parts), 0);
    runParts(parts, [&](int k) {
        std::vector<QPoint>& mine = oddParts[size_t(k)];
        for (size_t i = partStart(n, k, parts), e = partStart(n, k + 1, parts); i < e; ++i) {
            const QPoint p = job.points[i];
            const QPoint d = p - before[i];
            if (d == step)
                continue;
            const int offX = std::abs(d.x() - step.x());
            const int offY = std::abs(d.y() - step.y());
            const bool xOdd = offX != 0 && !(offX == 1 && EdgeZones::beside(p.x(), zones.x));
            const bool yOdd = offY != 0 && !(offY == 1 && EdgeZones::beside(p.y(), zones.y));
            if (!xOdd && !yOdd)
                continue;
            // A point a pixel off stays within the reach marked around its
            // blocks' boxes; one further off, its shapes moved otherwise.
            if (offX > 1 || offY > 1 || mine.size() >= kOddPointsAtMost) {
                tooMany[size_t(k)] = 1;
                return;
            }
            mine.push_back(p);
        }
    });
    odd.clear();
    for (int k = 0; k < parts; ++k) {
        if (tooMany[size_t(k)])
            return false;
        odd.insert(odd.end(), oddParts[size_t(k)].begin(), oddParts[size_t(k)].end());
        if (odd.size() > kOddPointsAtMost)
            return false;
    }
    return true;
}

// The tiles of the area a shift inks again.
class ShiftTiles {
public:
    explicit ShiftTiles(const QRect& area)
        : m_area(area), m_columns((area.width() + kShiftTile - 1) / kShiftTile),
          m_rows((area.height() + kShiftTile - 1) / kShiftTile), m_dirty(size_t(m_columns) * size_t(m_rows), 0)
    {
    }

    // Marks the tiles the rectangle meets in tiles of the area's layout.
    void mark(std::vector<char>& tiles, const QRect& r) const
    {
        const QRect in = r & m_area;
        if (in.isEmpty())
            return;
        const int c0 = (in.left() - m_area.left()) / kShiftTile, c1 = (in.right() - m_area.left()) / kShiftTile;
        const int r0 = (in.top() - m_area.top()) / kShiftTile, r1 = (in.bottom() - m_area.top()) / kShiftTile;
        for (int row = r0; row <= r1; ++row)
            std::memset(&tiles[size_t(row) * size_t(m_columns) + size_t(c0)], 1, size_t(c1 - c0 + 1));
    }
    void mark(const QRect& r) { mark(m_dirty, r); }
    void join(const std::vector<char>& tiles)
    {
        for (size_t t = 0; t < m_dirty.size(); ++t)
            m_dirty[t] |= tiles[t];
    }
    size_t count() const { return m_dirty.size(); }
    size_t marked() const { return size_t(std::count(m_dirty.begin(), m_dirty.end(), 1)); }

    // The pixels that lay outside the area before the step.
    void markUncovered(QPoint step)
    {
        const QRect& area = m_area;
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

    // Runs of marked tiles, a row of tiles at a time.
    std::vector<QRect> rects() const
    {
        std::vector<QRect> out;
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < m_columns;) {
                if (!m_dirty[size_t(r) * size_t(m_columns) + size_t(c)]) {
                    ++c;
                    continue;
                }
                const int c0 = c;
                while (c < m_columns && m_dirty[size_t(r) * size_t(m_columns) + size_t(c)])
                    ++c;
                out.push_back(QRect(QPoint(m_area.left() + c0 * kShiftTile, m_area.top() + r * kShiftTile),
                                    QPoint(m_area.left() + c * kShiftTile - 1, m_area.top() + (r + 1) * kShiftTile - 1))
                              & m_area);
            }
        }
        return out;
    }

private:
    QRect m_area;
    int m_columns;
    int m_rows;
    std::vector<char> m_dirty;
};

// Marks the tiles of blocks whose shapes may ink otherwise than moved: near
// an image edge now or before, across a line that decides what is visible,
// or with a corner that moved otherwise.
void markUnsafeBlocks(ShiftTiles& tiles, const ContourEntry& entry, const QRect& area, const BandPaint& job,
                      const LayerInk& ink, QPoint step, const EdgeZones& zones, const std::vector<QPoint>& odd)
{
    const QRect image = entry.layer.rect().adjusted(kEdgeReach, kEdgeReach, -kEdgeReach, -kEdgeReach);
    const int plotWidth = job.plot->width;
    const int plotHeight = job.plot->height;
    auto straddles = [](int low, int high, int line) { return low <= line + 1 && high >= line - 1; };
    const QRect reach = area.adjusted(-kShapeReach, -kShapeReach, kShapeReach, kShapeReach);
    auto unsafe = [&](const QRect& box) {
        const QRect was = box.translated(-step);
        const QRect both = box | was;
        if (!image.contains(box) || !image.contains(was) || straddles(both.left(), both.right(), 0)
            || straddles(both.left(), both.right(), plotWidth) || straddles(both.top(), both.bottom(), 0)
            || straddles(both.top(), both.bottom(), plotHeight))
            return true;
        if ((step.x() != 0 && box.right() >= zones.x[0] && box.left() <= zones.x[1])
            || (step.y() != 0 && box.bottom() >= zones.y[0] && box.top() <= zones.y[1]))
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
        mine.assign(tiles.count(), 0);
        auto markMine = [&](const QRect& r) { tiles.mark(mine, r); };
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
        tiles.join(mine);
}

// The pixels that stay, moved by the step (rows in the order that reads
// each before it is written).
void moveKeptPixels(QImage& layer, const QRect& area, QPoint step)
{
    const QRect to = area & area.translated(step);
    if (to.isEmpty())
        return;
    const qsizetype stride = layer.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* bits = reinterpret_cast<QRgb*>(layer.bits());
    auto moveRow = [&](int y) {
        std::memmove(bits + qsizetype(y) * stride + to.left(),
                     bits + qsizetype(y - step.y()) * stride + to.left() - step.x(), size_t(to.width()) * sizeof(QRgb));
    };
    if (step.y() > 0)
        for (int y = to.bottom(); y >= to.top(); --y)
            moveRow(y);
    else
        for (int y = to.top(); y <= to.bottom(); ++y)
            moveRow(y);
}

} // namespace

// Moves the layer drawn for `before` (the device points of its paint) to the
// paint at hand when every point moved by one whole step of pixels but
// those that truncation toward the plot's edge moves a pixel less: the
// pixels that still show what they showed are moved, and only those a
// shape may ink otherwise are inked again (the rows and columns the view
// uncovered, and the boxes of blocks near an image edge, across the lines
// that decide what is visible, or with a point that moved otherwise). A
// shape moved by whole pixels inks the same pixels moved (each stamp is
// Qt's drawing of it at two origins, and Qt's drawing of a shape clipped to
// a strip is its drawing unclipped within the strip). False when it is
// cheaper or needed to draw the layer whole.
bool shiftLayer(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job, const LayerInk& ink,
                const std::vector<QPoint>& before)
{
    QPoint step;
    if (!panStep(job, before, area, step))
        return false;
    const EdgeZones zones(*job.plot, step);
    std::vector<QPoint> odd;
    if (!oddPoints(job, before, step, zones, odd))
        return false;
    ShiftTiles tiles(area);
    tiles.markUncovered(step);
    markUnsafeBlocks(tiles, entry, area, job, ink, step, zones, odd);
    if (double(tiles.marked()) > kMostTilesRedrawn * double(tiles.count()))
        return false;
    moveKeptPixels(entry.layer, area, step);
    inkRects(keep, entry, area, job, ink, tiles.rects());
    return true;
}

} // namespace Zp2d::keptbands
