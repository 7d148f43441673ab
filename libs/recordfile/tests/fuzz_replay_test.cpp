// Runs the fuzz entry on the fuzz targets' seed corpora and regression
// cases (every input a fuzzer once failed on), and on bounded random
// mutations of the fixtures, so that every test run exercises the decoders
// on damaged input.

#include <recordfile/fuzz/fuzz_read.h>
#include <recordfile/tests/encoders.h>
#include <recordfile/tests/test_support.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

#include <random>

namespace {

// Two ASCII texts, one binary body and one compressed body. The last two have no header line,
// because the replay supplies it.
std::vector<std::string> seeds()
{
    MemoryWriter w;
    w.out.beginRecord("v");
    w.out.writeString("seed");
    w.out.beginRecord("k");
    w.out.writeInt(-1);
    w.out.writeDouble(0.25);
    w.out.writeString("t e\nxt");
    w.out.writeRational(2, 3);
    w.out.writeComment("c");
    BitWriter bits;
    bits.bit(true).bit(false).stringField("x");
    bits.bits(0, 3).stringField("p").bit(false).bit(true).bits(3, 6).bits(0, 4).bits(2, 4).bits(5, 4);
    // Literal -9, literal 2.5, then the rational at cache position 4, stored as 3.
    bits.bit(false).signedField(-9).bit(false).doubleField(2.5).bit(true).bits(6, 3).bits(3, 6);
    // The first 1 repeats keyword and structure; code 7 copies all items of the record before.
    bits.bit(true).bit(true).bits(7, 3);
    return {
        w.finish(),
        "v p\n# korvane.file ASCII\n\nk 'a\\n' \"\\101\\x41\" \\\n 1.5D3 #c\n",
        BinaryEncoder().text("c").int32(1).float64(1.5).rational(1, 2).text("cm", true).end().tag('.').little(3, 4).raw("abc").end().bytes(),
        bits.bytes(),
    };
}

TEST(KorFileFuzzReplay, SavedInputsDecodeWithoutFaults)
{
    const struct {
        const char* kind;
        const char* header;
    } targets[] = {{"ascii", ""}, {"binary", "korvane.file binary\n"}, {"compressed", "korvane.file compressed\n"}};
    for (const auto& t : targets) {
        const std::string folder = std::string(ZpTest::sourcePath(ZP_FUZZ_DIR)) + "/";
        // Without this check an empty corpus would leave the loops below nothing to do and the
        // test would still pass. Regression cases may be absent.
        EXPECT_FALSE(zpFuzzInputs(folder + "corpus/" + t.kind).empty()) << t.kind;
        for (const char* set : {"corpus/", "regressions/"})
            for (const auto& input : zpFuzzInputs(folder + set + t.kind)) {
                SCOPED_TRACE(std::string(set) + t.kind + "/" + input.first);
                // The decoded result is not compared with anything: the test is that the call
                // returns on each input.
                korFileFuzzRead(t.header, reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
            }
    }
}

TEST(KorFileFuzzReplay, SeedsAndMutationsDecodeWithoutFaults)
{
    const char* const headers[] = {"", "korvane.file binary\n", "korvane.file compressed\n"};
    // The fixed start value gives the same mutations on every run, so a failure can be repeated.
    std::mt19937 random(31337);
    const auto all = seeds();
    for (int h = 0; h < 3; ++h) {
        // Every seed runs under every header, so the decoders also get bytes of another encoding.
        for (const std::string& seed : all) {
            korFileFuzzRead(headers[h], reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
            for (int round = 0; round < 1500; ++round) {
                std::string m = seed;
                const int edits = 1 + int(random() % 6);
                // Erasing can leave m empty, and the modulo below would then divide by zero.
                for (int e = 0; e < edits && !m.empty(); ++e) {
                    const size_t at = random() % m.size();
                    switch (random() % 4) {
                    case 0: m[at] = char(random()); break;
                    case 1: m[at] = char(m[at] ^ (1 << (random() % 8))); break;
                    // erase() stops at the end of the string, so the count may reach past it.
                    case 2: m.erase(at, 1 + random() % 4); break;
                    default: m.insert(at, 1, char(random())); break;
                    }
                }
                korFileFuzzRead(headers[h], reinterpret_cast<const uint8_t*>(m.data()), m.size());
            }
        }
    }
    SUCCEED();
}

} // namespace
