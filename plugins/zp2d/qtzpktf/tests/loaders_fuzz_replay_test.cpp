// Replays the inputs of the 2D loaders' and the structure conversion's fuzz
// targets through their entry points: the seed corpora and every input that
// a fuzzer once failed on.

#include <zp2d/qtzpktf/fuzz/conversion_fuzz_read.h>
#include <zp2d/qtzpktf/fuzz/filekind_fuzz_read.h>
#include <zp2d/qtzpktf/fuzz/loaders_fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// No result of the reader is checked: an input passes once ktfLoadersFuzzRead returns from it. A
// fault shows as the test program dying, not as a failed expectation.
TEST(LoaderFuzzReplay, SavedInputsLoadWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    // Keeps the test from passing with nothing replayed: a wrong path or an empty folder would
    // leave the loop below without a single round. The regressions folder has no such check, so it
    // may be empty.
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/corpus").empty());
    for (const std::string& folder : {fuzz + "/corpus", fuzz + "/regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            // The loaders report bad lines on standard output and error.
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            ktfLoadersFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
            // The text is dropped, but the call has to stay: it ends the capture. GoogleTest
            // allows one capture per stream at a time, so the next round's CaptureStderr would
            // abort without it.
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
        }
    }
}

TEST(LoaderFuzzReplay, SavedStructuresConvertWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/conversion-corpus").empty());
    // The structure reader's hostile files go through the conversion too.
    const std::string structures = ZpTest::sourcePath(ZP_STRUCTURE_FUZZ_DIR);
    // Only the first of the three folders is checked for content above. The structure reader's
    // folder lies under another source path.
    for (const std::string& folder : {fuzz + "/conversion-corpus", structures + "/regressions",
                                      fuzz + "/conversion-regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            ktfConversionFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
        }
    }
}

TEST(LoaderFuzzReplay, SavedInputsHaveTheirKindDetectedWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/filekind-corpus").empty());
    // Unlike the two tests above, this one also needs at least one saved regression.
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/filekind-regressions").empty());
    // The loaders' own seed corpus is replayed here as well, so one set of seeds serves two entry
    // points.
    for (const std::string& folder : {fuzz + "/filekind-corpus", fuzz + "/corpus", fuzz + "/filekind-regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            ktfFileKindFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
        }
    }
}

} // namespace
