// The one choice of vector width: the processor's, never beyond the cap
// ZP_SIMD names, and the names read back. The per-width entries of the
// renderers' tests rely on the cap holding.

#include <framework/worker/vector_width.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using Zp5d::VectorWidth;

TEST(VectorWidth, TheProcessorsWidthCappedByTheVariable)
{
    VectorWidth cap = VectorWidth::Avx512;
    const char* named = std::getenv(Zp5d::kVectorWidthVariable);
    if (named && *named)
        Zp5d::vectorWidthNamed(named, cap);
    EXPECT_EQ(Zp5d::vectorWidthCap(), cap);
    const int expected = std::min(int(cap), int(Zp5d::processorVectorWidth()));
    EXPECT_EQ(int(Zp5d::vectorWidth()), expected) << "processor " << Zp5d::vectorWidthName(Zp5d::processorVectorWidth())
                                                  << ", cap " << Zp5d::vectorWidthName(cap);
    RecordProperty("vector_width", Zp5d::vectorWidthName(Zp5d::vectorWidth()));
}

TEST(VectorWidth, NamesReadBackAndOthersAreRefused)
{
    for (VectorWidth w : {VectorWidth::Scalar, VectorWidth::Avx2, VectorWidth::Avx512}) {
        VectorWidth read = VectorWidth(-1);
        EXPECT_TRUE(Zp5d::vectorWidthNamed(Zp5d::vectorWidthName(w), read));
        EXPECT_EQ(read, w);
    }
    const char* const others[] = {"", "AVX2", "sse2", "avx", "avx2 ", nullptr};
    for (const char* other : others) {
        VectorWidth read = VectorWidth::Avx2;
        EXPECT_FALSE(Zp5d::vectorWidthNamed(other, read)) << (other ? other : "(null)");
        EXPECT_EQ(read, VectorWidth::Avx2) << "left alone";
    }
}

// Every set of features: the 512-bit width only with all its features and
// the 256-bit one's, since its loops leave their rest to the 256-bit loops
// (a virtual machine may offer the one without the other).
TEST(VectorWidth, EachWidthNeedsItsOwnFeaturesAndTheNarrowerOnes)
{
    for (int bits = 0; bits < 16; ++bits) {
        Zp5d::VectorFeatures features;
        features.avx2 = bits & 1;
        features.avx512f = bits & 2;
        features.avx512bw = bits & 4;
        features.avx512vbmi = bits & 8;
        const VectorWidth expected =
            bits == 15 ? VectorWidth::Avx512 : features.avx2 ? VectorWidth::Avx2 : VectorWidth::Scalar;
        EXPECT_EQ(Zp5d::vectorWidthOf(features), expected) << "features " << bits;
    }
}
