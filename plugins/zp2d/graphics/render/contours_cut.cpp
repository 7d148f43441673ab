// The kept cut of a contour set: its triangles cut into band pieces in
// parts on the pool, ordered along a curve over the world's cells, and
// grouped in blocks of neighbours with their distinct corners.

#include <zp2d/graphics/render/contours_p.h>

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/graphics/render/contours.h>

#include <array>
#include <cmath>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace Zp2d::keptbands {

// A digest of everything a cut depends on: the data, the materials and the levels.
quint64 cutDigest(const CutSource& s)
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

namespace {

// Bits per axis of the grid that orders the kept triangles: about a block
// of triangles a cell, at most a million cells.
int orderGridBits(size_t triangles)
{
    int bits = 0;
    while (bits < 10 && (quint64(1) << (2 * bits)) * kBlockTriangles < triangles)
        ++bits;
    return bits;
}

// The cell's index along a curve that visits the grid's cells quadrant by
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

} // namespace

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

    // Each triangle's index in the cut: by cell, within a cell as the level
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
    // box over both ends of it, which every strip between them inks.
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
    // Each block's corners gathered in room for the most it may have, then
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

} // namespace Zp2d::keptbands
