// Legacy set files, formulas and definitions files come from outside: random mutations of valid
// lines (bytes flipped, tokens inserted, pieces cut, repeated and spliced)
// must never crash, hang or overrun. A fixed seed keeps every run the same;
// the sanitizers of the test build catch what a crash would not show.

#include <zp2d/cmdlang/tests/zpcs_fuzz_target.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Enough rounds to reach every statement many times, small enough to finish
// in a few seconds under the sanitizers.
constexpr int kRounds = 20000;
// Functions cost more per input (macros that feed themselves run hundreds of
// passes, definitions go through a file): every twentieth input is one.
constexpr int kFunctionEvery = 20;
// Inputs stay short so that a round costs little; nesting and length limits
// have their own cases in the parser tests.
constexpr size_t kMaxInput = 2048;

std::vector<std::string> seeds()
{
    std::vector<std::string> lines;
    std::ifstream in(ZpTest::sourcePath(ZPCS_TEST_DATA "/statement_forms.txt"));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            lines.push_back(line.substr(line.find(' ') + 1) + "\n");
    return lines;
}

const char* const kPieces[] = {
    "(", ")", ",", ";", "\n", "\r", "-", "+", "*", "/", "^", "\"", "\\\"", "#", " ", "\t", "0", "1e308",
    "2147483648", ".5", "1.", "on", "off", "eval ", "max(", "min(", "hypot(", "sqrt(", "asin(", "log(",
    "-(", "((((", "))))", "quit", "hrx threed view ", "label ", "\"s\"", "\xff", "\0",
};

std::string mutate(const std::string& base, const std::vector<std::string>& pool, std::mt19937& rng)
{
    std::string s = base;
    const int steps = 1 + int(rng() % 6);
    for (int i = 0; i < steps; ++i) {
        const size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 6) {
        case 0:
            if (!s.empty())
                s[rng() % s.size()] = char(rng() % 256);
            break;
        case 1: {
            const char* piece = kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
            s.insert(pos, piece[0] ? std::string(piece) : std::string(1, '\0'));
            break;
        }
        case 2:
            if (!s.empty())
                s.erase(pos < s.size() ? pos : s.size() - 1, 1 + rng() % 8);
            break;
        case 3:
            if (!s.empty()) {
                const size_t from = rng() % s.size();
                const std::string chunk = s.substr(from, 1 + rng() % 16);
                for (int k = int(rng() % 8); k >= 0; --k)
                    s.insert(pos, chunk);
            }
            break;
        case 4: s.insert(pos, pool[rng() % pool.size()]); break;
        default:
            if (!s.empty())
                s.erase(s.end() - 1);
            break;
        }
        if (s.size() > kMaxInput)
            s.resize(kMaxInput);
    }
    return s;
}

TEST(FuzzReplay, RandomMutationsOfValidLines)
{
    const std::vector<std::string> pool = seeds();
    ASSERT_FALSE(pool.empty());
    std::mt19937 rng(20240611u);
    for (const std::string& s : pool)
        zpcsFuzzOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    for (int round = 0; round < kRounds; ++round) {
        const std::string input = mutate(pool[rng() % pool.size()], pool, rng);
        const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
        zpcsFuzzOneInput(bytes, input.size());
        if (round % kFunctionEvery == 0)
            zpcsFuzzFunctions(bytes, input.size());
    }
}

// Every input a fuzzer once failed on stays a case, with the seed corpus.
TEST(FuzzReplay, SavedInputs)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/corpus").empty());
    for (const std::string& folder : {fuzz + "/corpus", fuzz + "/regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            const auto* bytes = reinterpret_cast<const uint8_t*>(input.second.data());
            zpcsFuzzOneInput(bytes, input.second.size());
            zpcsFuzzFunctions(bytes, input.second.size());
        }
    }
}

} // namespace
