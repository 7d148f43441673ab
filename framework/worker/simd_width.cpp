// One choice of vector width for the process, made on first use: the fast
// paths ask here rather than each reading the processor's features, so that
// one variable caps them all.

#include <framework/worker/simd_width.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Zp5d {

SimdWidth simdWidthOf(const SimdFeatures& features)
{
    if (!features.avx2)
        return SimdWidth::Scalar;
    if (features.avx512f && features.avx512bw && features.avx512vbmi)
        return SimdWidth::Avx512;
    return SimdWidth::Avx2;
}

SimdWidth processorSimdWidth()
{
#ifdef ZP_SIMD_PATHS
    static const SimdWidth width = [] {
        // Each feature as the system allows it: the run-time library asks
        // the processor which register states the system saves.
        SimdFeatures features;
        features.avx2 = __builtin_cpu_supports("avx2");
        features.avx512f = __builtin_cpu_supports("avx512f");
        features.avx512bw = __builtin_cpu_supports("avx512bw");
        features.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
        return simdWidthOf(features);
    }();
    return width;
#else
    return SimdWidth::Scalar;
#endif
}

const char* simdWidthName(SimdWidth width)
{
    switch (width) {
    case SimdWidth::Avx512: return "avx512";
    case SimdWidth::Avx2: return "avx2";
    case SimdWidth::Scalar: break;
    }
    return "scalar";
}

bool simdWidthNamed(const char* name, SimdWidth& width)
{
    if (!name)
        return false;
    for (SimdWidth w : {SimdWidth::Scalar, SimdWidth::Avx2, SimdWidth::Avx512}) {
        if (std::strcmp(name, simdWidthName(w)) == 0) {
            width = w;
            return true;
        }
    }
    return false;
}

SimdWidth simdWidthCapNamed(const char* value)
{
    SimdWidth named = SimdWidth::Avx512;
    if (value && *value && !simdWidthNamed(value, named)) {
        std::fprintf(stderr, "%s=%s names no vector width (avx512, avx2 or scalar); not capped\n",
                     kSimdWidthVariable, value);
        named = SimdWidth::Avx512;
    }
    return named;
}

SimdWidth simdWidthCap()
{
    static const SimdWidth cap = simdWidthCapNamed(std::getenv(kSimdWidthVariable));
    return cap;
}

SimdWidth simdWidth()
{
    static const SimdWidth width = [] {
        const SimdWidth machine = processorSimdWidth();
        const SimdWidth cap = simdWidthCap();
        return int(cap) < int(machine) ? cap : machine;
    }();
    return width;
}

} // namespace Zp5d
