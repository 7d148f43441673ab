#pragma once
// The point mapping's paths at each vector width, private to the plot model:
// transform.cpp holds the scalar reference (GrfMapping::polygonPoints) and
// the choice among them, each wider path a file of its own beside it.

#include <zp2d/graphics/transform.h>

#include <framework/worker/simd_width.h>

#include <cstddef>

namespace Zp2d {

#ifdef ZP_SIMD_PATHS
// GrfMapping::polygonPoints with 256-bit vectors, two points a step
// (transform_avx2.cpp): the same pixels.
__attribute__((target("avx2"))) void polygonPointsByPairs(const GrfMapping& m, const KTFPoint* points, size_t n,
                                                          double shift, QPoint* out);
#endif

} // namespace Zp2d
