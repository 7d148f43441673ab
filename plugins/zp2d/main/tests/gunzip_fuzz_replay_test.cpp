// Replays the gzip and LZW inflation fuzz targets' saved inputs through
// their entry points: the seed corpora and every input that a fuzzer once
// failed on.

#include <zp2d/main/fuzz/gunzip_fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GunzipFuzzReplay, SavedInputsInflateWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/corpus").empty());
    for (const std::string& folder : {fuzz + "/corpus", fuzz + "/regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            zp2dGunzipFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
        }
    }
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/lzw-corpus").empty());
    for (const auto& input : zpFuzzInputs(fuzz + "/lzw-corpus")) {
        SCOPED_TRACE(input.first);
        zp2dUnlzwFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
    }
}

} // namespace
