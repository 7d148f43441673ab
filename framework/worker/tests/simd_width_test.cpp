// The one choice of vector width: the processor's, never beyond the cap
// ZP_SIMD names, and the names read back. The per-width entries of the
// renderers' tests rely on the cap holding.

#include <framework/worker/simd_width.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using Zp5d::SimdWidth;

TEST(SimdWidth, TheProcessorsWidthCappedByTheVariable)
{
    const SimdWidth cap = Zp5d::simdWidthCapNamed(std::getenv(Zp5d::kSimdWidthVariable));
    EXPECT_EQ(Zp5d::simdWidthCap(), cap);
    const int expected = std::min(int(cap), int(Zp5d::processorSimdWidth()));
    EXPECT_EQ(int(Zp5d::simdWidth()), expected) << "processor " << Zp5d::simdWidthName(Zp5d::processorSimdWidth())
                                                << ", cap " << Zp5d::simdWidthName(cap);
    RecordProperty("simd_width", Zp5d::simdWidthName(Zp5d::simdWidth()));
}

// Each value of the variable: a width's name caps there; unset or empty caps
// nothing; any other text is said on stderr and caps nothing either, so a
// misspelt cap runs the widest paths (as an unset one does) and never
// quietly the scalar ones.
TEST(SimdWidth, TheVariableCapsAtTheWidthItNamesAndAnUnknownNameCapsNothing)
{
    struct Row {
        const char* value;
        SimdWidth cap;
        bool reported;
    };
    const Row rows[] = {
        {nullptr, SimdWidth::Avx512, false}, {"", SimdWidth::Avx512, false},
        {"avx512", SimdWidth::Avx512, false}, {"avx2", SimdWidth::Avx2, false},
        {"scalar", SimdWidth::Scalar, false}, {"AVX2", SimdWidth::Avx512, true},
        {"sse2", SimdWidth::Avx512, true},    {"avx2 ", SimdWidth::Avx512, true},
        {"none", SimdWidth::Avx512, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        testing::internal::CaptureStderr();
        const SimdWidth cap = Zp5d::simdWidthCapNamed(row.value);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Zp5d::simdWidthName(cap), std::string(Zp5d::simdWidthName(row.cap)));
        const std::string report = row.reported ? std::string(Zp5d::kSimdWidthVariable) + "=" + row.value
                                                      + " names no vector width (avx512, avx2 or scalar); not capped\n"
                                                : std::string();
        EXPECT_EQ(said, report);
    }
}

TEST(SimdWidth, NamesReadBackAndOthersAreRefused)
{
    for (SimdWidth w : {SimdWidth::Scalar, SimdWidth::Avx2, SimdWidth::Avx512}) {
        SimdWidth read = SimdWidth(-1);
        EXPECT_TRUE(Zp5d::simdWidthNamed(Zp5d::simdWidthName(w), read));
        EXPECT_EQ(read, w);
    }
    const char* const others[] = {"", "AVX2", "sse2", "avx", "avx2 ", nullptr};
    for (const char* other : others) {
        SimdWidth read = SimdWidth::Avx2;
        EXPECT_FALSE(Zp5d::simdWidthNamed(other, read)) << (other ? other : "(null)");
        EXPECT_EQ(read, SimdWidth::Avx2) << "left alone";
    }
}

// Every set of features: the 512-bit width only with all its features and
// the 256-bit one's, since its loops leave their rest to the 256-bit loops
// (a virtual machine may offer the one without the other).
TEST(SimdWidth, EachWidthNeedsItsOwnFeaturesAndTheNarrowerOnes)
{
    for (int bits = 0; bits < 16; ++bits) {
        Zp5d::SimdFeatures features;
        features.avx2 = bits & 1;
        features.avx512f = bits & 2;
        features.avx512bw = bits & 4;
        features.avx512vbmi = bits & 8;
        const SimdWidth expected =
            bits == 15 ? SimdWidth::Avx512 : features.avx2 ? SimdWidth::Avx2 : SimdWidth::Scalar;
        EXPECT_EQ(Zp5d::simdWidthOf(features), expected) << "features " << bits;
    }
}
