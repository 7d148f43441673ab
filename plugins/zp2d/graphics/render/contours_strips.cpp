// The layer of a set inked from its kept cut in strips of rows on the
// program's pool: the blocks each strip reaches listed by their boxes, each
// block inked clipped to the strip (tiny triangles by the loops of
// contours_tiny.cpp, others piece by piece), the pixels made from the keys.

#include <zp2d/graphics/render/contours_p.h>

namespace Zp2d::keptbands {

namespace {

// How many strips of rows a set's layer is inked in on an image.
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

// The memory of the layer and the keep's keys and scratch, sized to it.
InkCanvas canvasOf(ContourKeep& keep, QImage& layer)
{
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
    return canvas;
}

// The rectangles of inkRects in rows of pixels, and per row the blocks
// that reach it: clipped to it, or (byTurns) whole over it and the next.
struct RowLists {
    std::vector<std::pair<int, int>> rows; // top, bottom
    std::vector<int> rowOfRect;
    bool byTurns = false;
    std::vector<quint32> start; // per list its first block in blocks, and one past the last
    std::vector<quint32> blocks;

    static size_t listOf(int row, bool whole) { return size_t(2 * row + (whole ? 1 : 0)); }
};

// The rows of rectangles, top down, and the blocks each reaches by their
// boxes. Drawn whole in rows of pixels one below the next, each a
// rectangle, the rectangles ink by turns (the even ones, then the odd
// ones): a block that reaches two of them (most blocks across a border) is
// then inked once, whole, by the upper over both; others are inked by
// every rectangle they reach, clipped to it, as all blocks are otherwise.
RowLists listBlocksByRow(const LayerInk& ink, const QRect& area, const std::vector<QRect>& rects)
{
    RowLists lists;
    std::vector<std::pair<int, int>>& rows = lists.rows;
    lists.rowOfRect.resize(rects.size());
    {
        std::vector<size_t> order(rects.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rects[a].top() < rects[b].top(); });
        for (size_t i : order) {
            if (rows.empty() || rows.back().first != rects[i].top())
                rows.emplace_back(rects[i].top(), rects[i].bottom());
            lists.rowOfRect[i] = int(rows.size()) - 1;
        }
    }
    // For each pixel row the first row of rectangles at or below it.
    std::vector<int> nextRow(size_t(area.height()) + 1);
    {
        int r = int(rows.size());
        for (int y = area.bottom(); y >= area.top(); --y) {
            while (r > 0 && rows[size_t(r) - 1].second >= y)
                --r;
            nextRow[size_t(y - area.top())] = r;
        }
    }
    lists.byTurns = rects.size() >= 2;
    for (size_t k = 0; lists.byTurns && k < rects.size(); ++k) {
        lists.byTurns = !rects[k].isEmpty() && rects[k].left() == area.left() && rects[k].right() == area.right()
                        && lists.rowOfRect[k] == int(k) && (k == 0 || rects[k].top() == rects[k - 1].bottom() + 1);
    }
    // visit(row, whole) for the rows that ink a box, whole over that row
    // and the next or not.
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
        if (lists.byTurns && to - from == 2) {
            visit(from, true);
            return;
        }
        for (int r = from; r < to; ++r)
            visit(r, false);
    };
    const size_t blockCount = ink.boxes.size();
    lists.start.assign(2 * rows.size() + 1, 0);
    for (size_t b = 0; b < blockCount; ++b)
        forRows(ink.boxes[b], [&](int r, bool whole) { ++lists.start[RowLists::listOf(r, whole) + 1]; });
    for (size_t r = 0; r + 1 < lists.start.size(); ++r)
        lists.start[r + 1] += lists.start[r];
    lists.blocks.resize(lists.start.back());
    std::vector<quint32> at(lists.start.begin(), lists.start.end() - 1);
    for (size_t b = 0; b < blockCount; ++b)
        forRows(ink.boxes[b], [&](int r, bool whole) { lists.blocks[at[RowLists::listOf(r, whole)]++] = quint32(b); });
    return lists;
}

// Inks the listed blocks in the rectangle, clipped to it: a block inside
// the plot, the rectangle's columns and away from the image's edges by the
// reach of a tiny triangle's stamp by inkInsideBlock, others triangle by
// triangle.
void inkBlocksInRect(const InkCanvas& canvas, const KeptCut& cut, const BandPaint& job, const LayerInk& ink,
                     const TinyPieces& tinyPieces, const RowLists& lists, const QRect& area, const QRect& rect,
                     size_t list)
{
    if (lists.start[list] == lists.start[list + 1])
        return;
    StripInk strip(canvas, rect);
    TriangleInk inkTriangle(strip, cut, job, ink, tinyPieces, rect);
    const bool wholeWidth = rect.left() == area.left() && rect.right() == area.right();
    const int insideLeft = std::max(rect.left(), kStampMargin);
    const int insideRight =
        std::min({rect.right() - 1, job.plot->width, canvas.size.width() - kStampWindow + kStampMargin});
    const int insideTop = kStampMargin;
    const int insideBottom = canvas.size.height() - kStampWindow + kStampMargin;
    for (quint32 s = lists.start[list]; s < lists.start[list + 1]; ++s) {
        const quint32 b = lists.blocks[s];
        const QRect& box = ink.boxes[b];
        if (!wholeWidth && !inks(box.left(), box.right(), rect.left(), rect.right()))
            continue;
        const CutBlock& block = cut.blocks[b];
        if (block.maxId >= job.pointCount || box.left() < insideLeft || box.right() > insideRight
            || box.top() < insideTop || box.bottom() > insideBottom) {
            forBlockTriangles(cut, job, block, inkTriangle);
            continue;
        }
        // A tiny triangle inks at most a pixel below its box's top.
        const bool allRows = box.top() >= rect.top() && box.bottom() + 1 <= rect.bottom();
        const bool fineBlock = box.width() <= kFineBlock && box.height() <= kFineBlock;
        if (fineBlock && allRows)
            inkInsideBlock<false, true>(strip, cut, job, block, tinyPieces, inkTriangle);
        else if (fineBlock)
            inkInsideBlock<false, false>(strip, cut, job, block, tinyPieces, inkTriangle);
        else if (allRows)
            inkInsideBlock<true, true>(strip, cut, job, block, tinyPieces, inkTriangle);
        else
            inkInsideBlock<true, false>(strip, cut, job, block, tinyPieces, inkTriangle);
    }
}

void clearKeys(const InkCanvas& canvas, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memset(canvas.keys + qsizetype(y) * canvas.keyStride + rect.left(), 0,
                    size_t(rect.width()) * sizeof(BandKey));
}

// The pixels from the keys: each its band's colour, or untouched (valueOfKey[0]).
void pixelsFromKeys(const InkCanvas& canvas, const std::vector<QRgb>& valueOfKey, const QRect& rect)
{
    const QRgb* value = valueOfKey.data();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const BandKey* keys = canvas.keys + qsizetype(y) * canvas.keyStride;
        QRgb* pixels = canvas.pixels + qsizetype(y) * canvas.pixelStride;
        for (int x = rect.left(); x <= rect.right(); ++x)
            pixels[x] = value[keys[x]];
    }
}

} // namespace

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

TriangleInk::TriangleInk(StripInk& strip, const KeptCut& cut, const BandPaint& job, const LayerInk& ink,
                         const TinyPieces& tinyPieces, const QRect& rect)
    : m_strip(strip), m_cut(cut), m_job(job), m_ink(ink), m_tinyPieces(tinyPieces), m_left(rect.left()), m_right(rect.right()),
      m_top(rect.top()), m_bottom(rect.bottom()), m_plotWidth(job.plot->width), m_plotHeight(job.plot->height)
{
}

void TriangleInk::operator()(quint32 i, const QPoint* p, const QRect& span)
{
    if (!inks(span.left(), span.right(), m_left, m_right) || !inks(span.top(), span.bottom(), m_top, m_bottom))
        return;
    // mesh_pointsVisible, in line.
    auto visible = [&](const QPoint& q) {
        return (q.x() >= 0 && q.x() <= m_plotWidth) || (q.y() >= 0 && q.y() <= m_plotHeight);
    };
    if (!visible(p[0]) && !visible(p[1]) && !visible(p[2]))
        return;
    bool cornersMade = false;
    bool roundedMade = false;
    // Within a pixel of each other, the corners stand for every rounded
    // piece corner (grf_bandPieceNearCorners).
    constexpr int kNearReach = 1 << 20;
    const bool tiny = span.width() <= 2 && span.height() <= 2 && span.left() >= 0 && span.top() >= 0
                      && span.right() < kNearReach && span.bottom() < kNearReach;
    // A tiny triangle's filled pieces inked each by the mask of its
    // corners' offsets in the box; where one cannot be, the triangle is
    // inked as any (inking a piece twice changes nothing).
    if (tiny && m_tinyPieces.pieceStart && m_strip.tinyFits(span.left(), span.top())
        && inkTinyPieces<false>(m_strip, m_tinyPieces, i, p, span.left(), span.top(), m_top, m_bottom))
        return;
    QPoint rounded[3];
    QRect roundedBox;
    for (quint32 at = m_cut.pieceStart[i]; at < m_cut.pieceStart[i + 1]; ++at) {
        const quint32 piece = m_cut.pieces[at];
        const int band = bandOfPiece(piece);
        const quint32 cell = piece & kBandCellMask;
        const bool fill = m_ink.filled[size_t(band)];
        const bool line = m_ink.lines && m_ink.crossingCell[cell];
        if (!fill && !line)
            continue;
        const BandKey key = BandKey(band + 1);
        if (m_ink.wholeCell[cell]) {
            // Its corners are the triangle's, rounded as any piece's, and
            // their box the rounded box.
            if (!roundedMade) {
                for (int c = 0; c < 3; ++c)
                    rounded[c] = QPoint(half(p[c].x()), half(p[c].y()));
                roundedBox = boxOf(rounded, 3);
                roundedMade = true;
            }
            const int rx0 = roundedBox.left(), ry0 = roundedBox.top();
            if (fill
                && !(roundedBox.width() <= 2 && roundedBox.height() <= 2 && m_strip.inkTiny(rounded, rx0, ry0, key)))
                m_strip.inkInBox(rounded, 3, rx0, ry0, roundedBox.right(), roundedBox.bottom(), key);
            if (line)
                m_strip.ink(rounded, 2, key);
            continue;
        }
        const quint16 nearCode = m_cut.nearCorners[at];
        const bool nearCorners = tiny && nearCode != kNearUndecided;
        int n;
        if (nearCorners) {
            n = nearCode >> kNearCountShift;
            for (int j = 0; j < n; ++j)
                m_shape[j] = p[(nearCode >> (2 * j)) & 3];
        } else {
            if (!cornersMade) {
                for (int c = 0; c < 3; ++c)
                    m_corners[c] = {double(p[c].x()), double(p[c].y()), 0.0};
                cornersMade = true;
            }
            n = grf_bandPiecePolygon(m_polygon, m_corners, piece, &m_cut.values[size_t(i) * 3], m_job.levels,
                                     m_job.levelCount);
            for (int j = 0; j < n; ++j)
                m_shape[j] = QPoint(half(m_polygon[j].x), half(m_polygon[j].y));
        }
        if (fill)
            m_strip.ink(m_shape, n, key);
        if (line)
            m_strip.ink(m_shape, 2, key);
    }
}

// Inks rectangles of the layer afresh on the pool: their keys cleared, every
// shape of the blocks that reach them inked clipped to them (a pixel takes
// the highest band's key, whichever shape comes first), their pixels made
// from the keys, every pixel as one pass of the fill over the area leaves it
// (transparent where nothing reaches). The rectangles lie within the area
// apart from each other, in rows: those of a row span the same rows of
// pixels.
void inkRects(ContourKeep& keep, ContourEntry& entry, const QRect& area, const BandPaint& job,
              const LayerInk& ink, const std::vector<QRect>& rects)
{
    if (area.isEmpty() || rects.empty())
        return;
    const KeptCut& cut = entry.cut;
    const InkCanvas canvas = canvasOf(keep, entry.layer);
    const RowLists lists = listBlocksByRow(ink, area, rects);
    TinyPieces tinyPieces;
    if (!ink.lines) {
        tinyPieces.pieceStart = cut.pieceStart.data();
        tinyPieces.pieces = cut.pieces.data();
        tinyPieces.nearCorners = cut.nearCorners.data();
        tinyPieces.filled = ink.filled.data();
        tinyPieces.wholeCell = ink.wholeCell;
    }
    auto inkBlocks = [&](const QRect& rect, size_t list) {
        inkBlocksInRect(canvas, cut, job, ink, tinyPieces, lists, area, rect, list);
    };
    std::vector<QRgb> valueOfKey(ink.values.size() + 1, 0); // key 0: nothing reached the pixel
    std::copy(ink.values.begin(), ink.values.end(), valueOfKey.begin() + 1);
    if (!lists.byTurns) {
        runParts(int(rects.size()), [&](int k) {
            const QRect& rect = rects[size_t(k)];
            if (rect.isEmpty())
                return;
            clearKeys(canvas, rect);
            inkBlocks(rect, RowLists::listOf(lists.rowOfRect[size_t(k)], false));
            pixelsFromKeys(canvas, valueOfKey, rect);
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
                clearKeys(canvas, rect);
                if (next)
                    clearKeys(canvas, rects[size_t(k) + 1]);
            }
            inkBlocks(rect, RowLists::listOf(k, false));
            if (next)
                inkBlocks(rect.united(rects[size_t(k) + 1]), RowLists::listOf(k, true));
            // Rows no later work writes: the first's after the first turn;
            // on the second, its own and the next's (an even one's, which
            // only it and the one above write).
            if (turn == 1 || k == 0)
                pixelsFromKeys(canvas, valueOfKey, rect);
            if (turn == 1 && next)
                pixelsFromKeys(canvas, valueOfKey, rects[size_t(k) + 1]);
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

} // namespace Zp2d::keptbands
