// Replays the incremental readers' fuzz inputs through the fuzz target's
// entry: the seed corpus, including the post-format files in both byte orders.

#include <rawlib/fuzz/raw_fuzz_incremental.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RawFuzzReplay, SavedInputsReadWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/corpus").empty());
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/regressions").empty());
    for (const std::string& folder : {fuzz + "/corpus", fuzz + "/regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            rawFuzzIncremental(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
        }
    }
}

} // namespace
