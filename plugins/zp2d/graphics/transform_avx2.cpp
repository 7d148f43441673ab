// The point mapping two points at a time, on processors with 256-bit
// vectors: the same pixels as the scalar path (GrfMapping::polygonPoints in
// transform.cpp).

#include <zp2d/graphics/transform_p.h>

#include <zp2d/qtzpktf/ktffile.h>

#ifdef ZP_SIMD_PATHS

#include <immintrin.h>

namespace Zp2d {

// A point's x and y side by side in one vector, two points a step, so that
// no step shuffles coordinates apart and back. The same steps in doubles
// (none fused), the same truncation and integer sums as polygonCoord, so the
// same pixels.
__attribute__((target("avx2"))) void polygonPointsByPairs(const GrfMapping& m, const KTFPoint* points, size_t n,
                                                          double shift, QPoint* out)
{
    static_assert(sizeof(KTFPoint) == 2 * sizeof(double) && sizeof(QPoint) == 2 * sizeof(int), "packed pairs");
    constexpr double kHeld = double(1 << 30);
    const __m256d shiftX = _mm256_setr_pd(shift, 0.0, shift, 0.0);
    const __m256d low = _mm256_setr_pd(m.xMin, m.yMin, m.xMin, m.yMin);
    const __m256d scale = _mm256_setr_pd(m.sx, m.sy, m.sx, m.sy);
    const __m256d offset = _mm256_setr_pd(m.zoomX0 * m.width, m.zoomY0 * m.height, m.zoomX0 * m.width,
                                          m.zoomY0 * m.height);
    const __m256d zoom = _mm256_setr_pd(m.zoomX, m.zoomY, m.zoomX, m.zoomY);
    const __m256d held = _mm256_set1_pd(kHeld);
    const __m256d heldBelow = _mm256_set1_pd(-kHeld);
    // polygonCoord's sums: far side less t where the axis is reversed, else
    // t plus the near side.
    const __m128i sign = _mm_setr_epi32(m.reversedX ? -1 : 1, m.reversedY ? -1 : 1, m.reversedX ? -1 : 1,
                                        m.reversedY ? -1 : 1);
    const int baseX = m.reversedX ? m.width + m.left : m.left;
    const int baseY = m.reversedY ? m.height + m.top : m.top;
    const __m128i base = _mm_setr_epi32(baseX, baseY, baseX, baseY);
    const __m128i limit = _mm_set1_epi32(kDeviceLimit);
    const __m128i limitBelow = _mm_set1_epi32(-kDeviceLimit);
    const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0);
    size_t p = 0;
    for (; p + 2 <= n; p += 2) {
        const __m256d v = _mm256_loadu_pd(&points[p].x);
        // x + shift, y as it is.
        const __m256d moved = _mm256_blend_pd(v, _mm256_add_pd(v, shiftX), 0x5);
        const __m256d d = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_sub_pd(moved, low), scale), offset), zoom);
        const __m256d nan = _mm256_cmp_pd(d, d, _CMP_UNORD_Q);
        // max and min give the bound for NaN, which is dropped below.
        const __m128i t = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(d, heldBelow), held));
        __m128i c = _mm_add_epi32(_mm_sign_epi32(t, sign), base);
        c = _mm_min_epi32(_mm_max_epi32(c, limitBelow), limit);
        const __m128i nan32 =
            _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(nan), lowHalves));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_andnot_si128(nan32, c));
    }
    if (p < n)
        out[p] = m.polygonPoint(points[p].x + shift, points[p].y);
}

} // namespace Zp2d

#endif
