#pragma once
// The widest vector instructions (SIMD) the program's fast paths use, chosen
// once for the process: the processor's own, capped by the environment
// variable ZP_SIMD (avx512, avx2 or scalar) so that every path runs, and is
// tested against the scalar one, on a machine that has a wider one.

// Whether this build has the paths at each width: GCC's or Clang's target
// attributes and processor checks, on x86-64. Every file of a path at a
// width, and each choice among them, is built under this one condition.
#if defined(__GNUC__) && defined(__x86_64__)
#define ZP_SIMD_PATHS 1
#endif

namespace Zp5d {

// Ordered: a path may run at a width when simdWidth() is at least its own.
enum class SimdWidth : int {
    Scalar = 0,
    Avx2 = 1,   // 256-bit integer vectors
    Avx512 = 2, // 512-bit vectors with byte and word steps and byte permutes (F, BW, VBMI)
};

// The name of the variable that caps the width.
constexpr const char* kSimdWidthVariable = "ZP_SIMD";

// What the processor offers of the features the widths need (each usable
// by the system as well as present).
struct SimdFeatures {
    bool avx2 = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vbmi = false;
};
// The widest width those features allow. A width needs its narrower ones'
// features too: a path at one width hands what it leaves to the next
// narrower one's.
SimdWidth simdWidthOf(const SimdFeatures& features);
// The widest width the processor has (Scalar where the program is built
// without the paths: ZP_SIMD_PATHS unset).
SimdWidth processorSimdWidth();
// The cap a value of ZP_SIMD names: Avx512 (no cap) when null or empty; an
// unknown name is reported on stderr and caps nothing.
SimdWidth simdWidthCapNamed(const char* value);
// The cap the process's ZP_SIMD names, read once.
SimdWidth simdWidthCap();
// The width every fast path uses: the processor's, capped. Read once.
SimdWidth simdWidth();

// avx512, avx2, scalar.
const char* simdWidthName(SimdWidth width);
// The width of a name simdWidthName gives; false for any other text.
bool simdWidthNamed(const char* name, SimdWidth& width);

} // namespace Zp5d
