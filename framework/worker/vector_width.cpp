// One choice of vector width for the process, made on first use: the fast
// paths ask here rather than each reading the processor's features, so that
// one variable caps them all.

#include <framework/worker/vector_width.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Zp5d {

VectorWidth vectorWidthOf(const VectorFeatures& features)
{
    if (!features.avx2)
        return VectorWidth::Scalar;
    if (features.avx512f && features.avx512bw && features.avx512vbmi)
        return VectorWidth::Avx512;
    return VectorWidth::Avx2;
}

VectorWidth processorVectorWidth()
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const VectorWidth width = [] {
        // Each feature as the system allows it: the run-time library asks
        // the processor which register states the system saves.
        VectorFeatures features;
        features.avx2 = __builtin_cpu_supports("avx2");
        features.avx512f = __builtin_cpu_supports("avx512f");
        features.avx512bw = __builtin_cpu_supports("avx512bw");
        features.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
        return vectorWidthOf(features);
    }();
    return width;
#else
    return VectorWidth::Scalar;
#endif
}

const char* vectorWidthName(VectorWidth width)
{
    switch (width) {
    case VectorWidth::Avx512: return "avx512";
    case VectorWidth::Avx2: return "avx2";
    case VectorWidth::Scalar: break;
    }
    return "scalar";
}

bool vectorWidthNamed(const char* name, VectorWidth& width)
{
    if (!name)
        return false;
    for (VectorWidth w : {VectorWidth::Scalar, VectorWidth::Avx2, VectorWidth::Avx512}) {
        if (std::strcmp(name, vectorWidthName(w)) == 0) {
            width = w;
            return true;
        }
    }
    return false;
}

VectorWidth vectorWidthCap()
{
    static const VectorWidth cap = [] {
        const char* text = std::getenv(kVectorWidthVariable);
        VectorWidth named = VectorWidth::Avx512;
        if (text && *text && !vectorWidthNamed(text, named)) {
            std::fprintf(stderr, "%s=%s names no vector width (avx512, avx2 or scalar); not capped\n",
                         kVectorWidthVariable, text);
            named = VectorWidth::Avx512;
        }
        return named;
    }();
    return cap;
}

VectorWidth vectorWidth()
{
    static const VectorWidth width = [] {
        const VectorWidth machine = processorVectorWidth();
        const VectorWidth cap = vectorWidthCap();
        return int(cap) < int(machine) ? cap : machine;
    }();
    return width;
}

} // namespace Zp5d
