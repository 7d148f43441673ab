#pragma once
// The widest vector instructions the program's fast paths use, chosen once
// for the process: the processor's own, capped by the environment variable
// ZP_SIMD (avx512, avx2 or scalar) so that every path runs, and is tested
// against the scalar one, on a machine that has a wider one.

namespace Zp5d {

// Ordered: a path may run at a width when vectorWidth() is at least its own.
enum class VectorWidth : int {
    Scalar = 0,
    Avx2 = 1,   // 256-bit integer vectors
    Avx512 = 2, // 512-bit vectors with byte and word steps and byte permutes (F, BW, VBMI)
};

// The name of the variable that caps the width.
constexpr const char* kVectorWidthVariable = "ZP_SIMD";

// What the processor offers of the features the widths need (each usable
// by the system as well as present).
struct VectorFeatures {
    bool avx2 = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vbmi = false;
};
// The widest width those features allow. A width needs its narrower ones'
// features too: a path at one width hands what it leaves to the next
// narrower one's.
VectorWidth vectorWidthOf(const VectorFeatures& features);
// The widest width the processor has (Scalar where the program is built
// without vector paths).
VectorWidth processorVectorWidth();
// The cap ZP_SIMD names (Avx512 when unset; an unknown name is reported on
// stderr once and caps nothing).
VectorWidth vectorWidthCap();
// The width every fast path uses: the processor's, capped. Read once.
VectorWidth vectorWidth();

// avx512, avx2, scalar.
const char* vectorWidthName(VectorWidth width);
// The width of a name vectorWidthName gives; false for any other text.
bool vectorWidthNamed(const char* name, VectorWidth& width);

} // namespace Zp5d
