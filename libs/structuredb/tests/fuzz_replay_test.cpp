// Replays the structure fuzz target's saved inputs through its entry point:
// the seed corpus, the bundled samples and every input that a fuzzer once
// failed on (crash, leak, timeout or memory limit), so that such a fault
// never comes back unnoticed.

#include <structuredb/fuzz/structure_fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StructureFuzzReplay, SavedInputsReadWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/corpus").empty());
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/regressions").empty());
    for (const std::string& folder :
         {fuzz + "/corpus", std::string(ZpTest::sourcePath(ZP_SAMPLES_DIR)), fuzz + "/regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            kdbStructureFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
        }
    }
}

} // namespace
