// The loop of tiny triangles sixteen at a time, on processors with 512-bit
// vectors and byte permutes: a block's points and the tiny masks held in
// registers; the same pixels as the scalar loop (contours_tiny.cpp).

#include <zp2d/graphics/render/contours_p.h>

#ifdef ZP_SIMD_PATHS

namespace Zp2d::keptbands {

// GCC's 512-bit steps pass an undefined vector where no lane is kept, which
// its flow analysis takes for an uninitialised read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace {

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

// By corner c, which of sixteen triangles' 48 places lane j takes: the
// byte c + 3 j. Made once, not per block.
struct PlacePicks {
    alignas(64) quint8 bytes[3][64] = {};
    constexpr PlacePicks()
    {
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 16; ++j)
                bytes[c][j] = quint8(3 * j + c);
    }
};
constexpr PlacePicks kPlacePicks;

} // namespace

// inkTinyByEights sixteen at a time, for a block of at most 64 points: xy
// (64 entries) and the masks of tiny triangles held in registers and read
// by permutes instead of gathers.
template <bool bySmallStamps>
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) Q_NEVER_INLINE quint32
inkTinyBySixteens(StripInk& strip, const TinyLoop& loop, const int* xy, quint32 first, quint32 end,
                  TriangleInk& inkTriangle)
{
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i low16 = _mm512_set1_epi32(0xffff);
    const __m512i codes = _mm512_set1_epi32(63);
    const __m512i stride = _mm512_set1_epi32(int(loop.stride));
    __m512i points[4];
    loadTable64(points, xy);
    __m512i masks[4];
    loadTable64(masks, loop.tiny);
    const __m512i picks[3] = {_mm512_load_si512(kPlacePicks.bytes[0]), _mm512_load_si512(kPlacePicks.bytes[1]),
                              _mm512_load_si512(kPlacePicks.bytes[2])};
    alignas(64) int topLeft16[16], inks[2][16];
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
        // The image is under 2^15 pixels each way: an index fits 31 bits.
        _mm512_store_si512(topLeft16, _mm512_add_epi32(_mm512_mullo_epi32(y0, stride), x0));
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
            putRowPairs(loop.keys + topLeft16[l], loop.stride, inks[0][l], inks[1][l]);
        }
        // The masks learnt meanwhile.
        if (others)
            loadTable64(masks, loop.tiny);
    }
    return i;
}
template quint32 inkTinyBySixteens<false>(StripInk&, const TinyLoop&, const int*, quint32, quint32, TriangleInk&);
template quint32 inkTinyBySixteens<true>(StripInk&, const TinyLoop&, const int*, quint32, quint32, TriangleInk&);
#pragma GCC diagnostic pop

} // namespace Zp2d::keptbands

#endif
