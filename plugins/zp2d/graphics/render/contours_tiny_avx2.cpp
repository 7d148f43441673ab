// The loop of tiny triangles eight at a time, on processors with 256-bit
// integer vectors: the same pixels as the scalar loop (contours_tiny.cpp).

#include <zp2d/graphics/render/contours_p.h>

#ifdef ZP_SIMD_PATHS

namespace Zp2d::keptbands {

namespace {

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

} // namespace

// The triangles of [first, end) of a block inside whose rows are all the
// strip's (inkInsideBlock), eight at a time: the corners, boxes and masks
// of eight worked out at once, and each tiny one's key put in line as one
// by one; any other (not tiny, not one whole filled piece, or a mask still
// unknown) inked one by one. xy holds the block's points, x above y in 16
// bits each (they lie inside the image). Returns where the eights ended.
template <bool bySmallStamps>
__attribute__((target("avx2"))) Q_NEVER_INLINE quint32 inkTinyByEights(StripInk& strip, const TinyLoop& loop,
                                                                       const int* xy, quint32 first, quint32 end,
                                                                       TriangleInk& inkTriangle)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    const __m256i codes = _mm256_set1_epi32(63);
    const __m256i stride = _mm256_set1_epi32(int(loop.stride));
    // By lane: the index of the box's top-left key, and the key (or 0) of
    // each pixel of the box.
    alignas(32) int topLeft8[8], inks[2][8];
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
        // The image is under 2^15 pixels each way: an index fits 31 bits.
        _mm256_store_si256(reinterpret_cast<__m256i*>(topLeft8),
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
            putRowPairs(loop.keys + topLeft8[l], loop.stride, inks[0][l], inks[1][l]);
        }
    }
    return i;
}

template quint32 inkTinyByEights<false>(StripInk&, const TinyLoop&, const int*, quint32, quint32, TriangleInk&);
template quint32 inkTinyByEights<true>(StripInk&, const TinyLoop&, const int*, quint32, quint32, TriangleInk&);

} // namespace Zp2d::keptbands

#endif
