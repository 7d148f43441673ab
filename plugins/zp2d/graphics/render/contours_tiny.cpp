// The loop of tiny triangles of a block inside a strip, the scalar
// reference of the loops at each vector width (contours_tiny_avx2.cpp,
// contours_tiny_avx512.cpp), and the choice among them.

#include <zp2d/graphics/render/contours_p.h>


namespace Zp2d::keptbands {

namespace {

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
template <bool bySmallStamps>
Q_NEVER_INLINE void inkOtherInside(StripInk& strip, TriangleInk& inkTriangle, quint32 i, const quint8* places,
                                   const int* xs, const int* ys, BandKey key)
{
    QPoint p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = QPoint(xs[places[c]], ys[places[c]]);
    const QRect box = boxOf(p, 3);
    if (bySmallStamps && key && box.width() <= kStampSpan && box.height() <= kStampSpan
        && strip.stampInside(p, box.left(), box.top(), key))
        return;
    inkTriangle(i, p, box);
}

// A tiny triangle of a block inside (inkInsideBlock) that is not one whole
// filled piece: its pieces by inkTinyPieces, else as any.
template <bool bySmallStamps, bool allRows>
Q_NEVER_INLINE void inkTinyPiecesInside(StripInk& strip, const TinyLoop& loop, quint32 i, int x0, int y0,
                                  TriangleInk& inkTriangle)
{
    const quint8* places = loop.places + size_t(i) * 3;
    QPoint p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = QPoint(loop.xs[places[c]], loop.ys[places[c]]);
    if (!inkTinyPieces<allRows>(strip, *loop.pieces, i, p, x0, y0, loop.top, loop.bottom))
        inkOtherInside<bySmallStamps>(strip, inkTriangle, i, places, loop.xs, loop.ys, 0);
}

// One triangle of a block inside (inkInsideBlock): a tiny one in line,
// others out of the loop's way.
template <bool bySmallStamps, bool allRows>
Q_ALWAYS_INLINE void inkOneInside(StripInk& strip, const TinyLoop& loop, quint32 i, TriangleInk& inkTriangle)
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
    if (!key && x1 - x0 <= 1 && y1 - y0 <= 1 && loop.pieces->pieceStart) {
        inkTinyPiecesInside<bySmallStamps, allRows>(strip, loop, i, x0, y0, inkTriangle);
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

} // namespace

// inkOneInside out of line, for the triangles the vector loops leave.
template <bool bySmallStamps>
Q_NEVER_INLINE void inkOneInsideApart(StripInk& strip, const TinyLoop& loop, quint32 i, TriangleInk& inkTriangle)
{
    inkOneInside<bySmallStamps, true>(strip, loop, i, inkTriangle);
}
template void inkOneInsideApart<false>(StripInk&, const TinyLoop&, quint32, TriangleInk&);
template void inkOneInsideApart<true>(StripInk&, const TinyLoop&, quint32, TriangleInk&);

// Inks the triangles of a block that lies inside the plot, the strip's
// columns and away from the image's edges by the reach of a tiny
// triangle's stamp: a tiny triangle that is one filled whole piece (most of
// a mesh of triangles smaller than the pixels) straight from its corners,
// with bySmallStamps one within a stamp's span by its stamp, others by
// inkTriangle(i, corners, box); with allRows the block's tiny triangles
// ink only rows of the strip. A function of its own for each kind of
// block, so that the loop of a fine block keeps its registers and code.
template <bool bySmallStamps, bool allRows>
Q_NEVER_INLINE void inkInsideBlock(StripInk& strip, const KeptCut& cut, const BandPaint& job, const CutBlock& block,
                                   const TinyPieces& tinyPieces, TriangleInk& inkTriangle)
{
    // The block's points once each, as plain numbers (points copied to the
    // stack and read back whole stall the loop): a point is a corner of
    // about six triangles, and the points of the level lie far apart.
    int xs[kBlockPoints], ys[kBlockPoints];
    // What a triangle of pieces other than its whole self reads, asked for
    // while the tiny ones are inked: few are, and scattered, so nothing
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
                  cut.places.data(), cut.wholeKeys.data(), xs, ys, &tinyPieces};
    quint32 i = block.first;
#ifdef ZP_SIMD_PATHS
    const Zp5d::SimdWidth width = Zp5d::simdWidth();
    if (allRows && width >= Zp5d::SimdWidth::Avx2 && strip.insideFitsHalfWords()) {
        int xy[kBlockPoints];
        const quint32 count = block.pointEnd - block.pointFirst;
        for (quint32 v = 0; v < count; ++v)
            xy[v] = xs[v] << 16 | ys[v];
        if (count <= kSixteensPoints && width >= Zp5d::SimdWidth::Avx512) {
            std::fill(xy + count, xy + kSixteensPoints, 0);
            i = inkTinyBySixteens<bySmallStamps>(strip, loop, xy, i, block.end, inkTriangle);
        }
        i = inkTinyByEights<bySmallStamps>(strip, loop, xy, i, block.end, inkTriangle);
    }
#endif
    for (; i < block.end; ++i)
        inkOneInside<bySmallStamps, allRows>(strip, loop, i, inkTriangle);
}

template void inkInsideBlock<false, false>(StripInk&, const KeptCut&, const BandPaint&, const CutBlock&,
                                           const TinyPieces&, TriangleInk&);
template void inkInsideBlock<false, true>(StripInk&, const KeptCut&, const BandPaint&, const CutBlock&,
                                          const TinyPieces&, TriangleInk&);
template void inkInsideBlock<true, false>(StripInk&, const KeptCut&, const BandPaint&, const CutBlock&,
                                          const TinyPieces&, TriangleInk&);
template void inkInsideBlock<true, true>(StripInk&, const KeptCut&, const BandPaint&, const CutBlock&,
                                         const TinyPieces&, TriangleInk&);

} // namespace Zp2d::keptbands
