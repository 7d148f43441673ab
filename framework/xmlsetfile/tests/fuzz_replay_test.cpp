// Replays the XML fuzz target's saved inputs through its entry point: the
// seed corpus and every input that a fuzzer once failed on.

#include <framework/xmlsetfile/fuzz/xml_fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlFuzzReplay, SavedInputsParseWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/corpus").empty());
    for (const std::string& folder : {fuzz + "/corpus", fuzz + "/regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            xmlSetFileFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
        }
    }
}

} // namespace
