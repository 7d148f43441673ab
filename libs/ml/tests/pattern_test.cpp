/*
 * Exercises the pattern matcher at two levels: most tests go through MLString::match, which wants
 * the first match found to cover the whole text, while others call MLPattern::compile and search
 * directly to see the program size or the matched range. The size tests keep two limits apart, the
 * length of the pattern and the length of its compiled form, as either one alone makes a pattern
 * fail. The last test feeds in generated patterns and checks no results.
 */
#include <ml/mlpattern.h>
#include <ml/mlstring.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    bool match;
};

TEST(MLStringMatch, Table)
{
    // In the set rows, a ] directly after [ or [^ is an ordinary member, and so is a - at either
    // edge. In the group rows, \1 repeats the text the group took, not its pattern: \(a*\)b\1 on
    // "aabaa" captures "aa" and then needs "aa" again. "ab" on "xab" is false although it is found
    // at offset 1, because the match leaves out the x.
    const MatchCase cases[] = {
        {"a*", "aaa", true},
        {"a*", "aab", false},
        {"a*", "", true},
        {"a\\{2,3\\}b", "aab", true},
        {"a\\{2,3\\}b", "aaab", true},
        {"a\\{2,3\\}b", "ab", false},
        {"a\\{2,3\\}b", "aaaab", false}, // the first match starts at 1
        {"a\\{2\\}", "aa", true},
        {"a\\{2\\}", "aaa", false},
        {"a\\{2,\\}", "aaaaaaa", true},
        {"a\\{0,1\\}b", "b", true},
        {"x.\\{2\\}y", "x12y", true},
        {"[0-9]\\{1,3\\}", "123", true},
        {"[0-9]\\{1,3\\}", "1234", false},
        {"^abc", "abc", true},
        {"^abc", "xabc", false},
        {"abc$", "abc", true},
        {"a$b", "a$b", true}, // $ inside is literal
        {"a^b", "a^b", true},
        {".*", "anything", true},
        {"a.c", "abc", true},
        {"a.c", "ac", false},
        {"[^a-z]", "Q", true},
        {"[^a-z]", "q", false},
        {"[^a-z]", "\xC3", true}, // bytes from 0x80 on are outside a-z
        {"[a-z]", "\xC3", false},
        {"[]x]*", "]x]", true},
        {"[^]]*", "abc", true},
        {"[^]]*", "a]c", false},
        {"[-a]*", "a-a", true},
        {"[a-]*", "-a-", true},
        {"[\xC3\xBC]*", "\xC3\xBC\xC3", true},
        {"[\x80-\xFF]*x", "\xC3\xBCx", true},
        {"[^\xC3]", "\xBC", true},
        {"[^\xC3]", "\xC3", false},
        {"\\(ab\\)\\1", "abab", true},
        {"\\(ab\\)\\1", "abba", false},
        {"\\(a*\\)b\\1", "aabaa", true},
        {"\\(a*\\)\\1*c", "c", true}, // empty group repeated
        {"\\(x\\)\\1*", "xxxx", true},
        {"*a", "*a", true},   // leading * is literal
        {"^*a", "*a", true},
        {"\\(*a\\)", "*a", true},
        {"a**", "aaa", true},
        {"a\\.b", "a.b", true},
        {"a\\.b", "axb", false},
        {"a\\nb", "a\nb", true},
        {"x*y*z", "xxz", true},
        {"ab*c", "abbbc", true},
        {"ab", "xab", false},
        // Malformed patterns never match.
        {"[abc", "a", false},
        {"\\(a", "a", false},
        {"a\\)", "a", false},
        {"\\1", "a", false},
        {"\\(a\\1\\)", "aa", false},
        {"a\\{3,2\\}", "aa", false},
        {"a\\{256\\}", "a", false},
        {"a\\{2", "aa", false},
        {"\\{2\\}", "", false},
        {"a\\{1\\}*", "a", false},
        {"a\\", "a", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MLString(c.text).match(c.pattern), c.match) << c.pattern << " on " << c.text;
    EXPECT_FALSE(MLString("a").match(nullptr));
}

TEST(MLStringMatch, OpenUpperBoundAllowsTwentyThousandMore)
{
    // One required a plus the 20000 of OpenRangeLimit gives 20001 as the longest run. With 20002,
    // one a is left before the end and the anchored pattern fails.
    const std::string ok(20001, 'a');
    EXPECT_TRUE(MLString(ok.c_str()).match("a\\{1,\\}"));
    const std::string tooMany(20002, 'a');
    EXPECT_FALSE(MLString(tooMany.c_str()).match("^a\\{1,\\}$"));
}

TEST(MLStringMatch, CountOf255IsACount)
{
    // 255 is a count like any other, not the open bound.
    const std::string a255(255, 'a'), a256(256, 'a');
    EXPECT_TRUE(MLString(a255.c_str()).match("a\\{255\\}"));
    EXPECT_FALSE(MLString(a256.c_str()).match("a\\{255\\}"));
    EXPECT_TRUE(MLString(a255.c_str()).match("[a-c]\\{0,255\\}"));
    EXPECT_FALSE(MLString(a256.c_str()).match("[a-c]\\{0,255\\}"));
    // From offset 0 the dot can take at most 255 of the 256 a's and then meets an a instead of b.
    // The search succeeds from offset 1, so the match misses the first character.
    EXPECT_FALSE(MLString((a256 + "b").c_str()).match(".\\{2,255\\}b"));
    EXPECT_TRUE(MLString(a256.c_str()).match("a\\{255,\\}"));
    // A star after a count is malformed, so this fails whatever the text.
    EXPECT_FALSE(MLString(a256.c_str()).match("a\\{255,\\}*"));
}

TEST(MLStringMatch, PatternLengthLimit)
{
    // 255 characters is the longest pattern; 255 dots compile to exactly 256 bytes.
    const std::string dots255(255, '.');
    MLPattern::Program prog;
    ASSERT_TRUE(MLPattern::compile(dots255.c_str(), prog));
    // One byte for each dot and one that ends the program.
    EXPECT_EQ(prog.size, 256);
    EXPECT_TRUE(MLString(std::string(255, 'z').c_str()).match(dots255.c_str()));
    const std::string dots256(256, '.');
    EXPECT_FALSE(MLString(std::string(256, 'z').c_str()).match(dots256.c_str()));

    // Repeated stars fold into the first and add no code, so 255 characters compile to 2 bytes.
    // One more star is refused for the pattern's length alone.
    const std::string stars = "." + std::string(254, '*');
    ASSERT_TRUE(MLPattern::compile(stars.c_str(), prog));
    EXPECT_EQ(prog.size, 2);
    EXPECT_TRUE(MLString("abc").match(stars.c_str()));
    EXPECT_FALSE(MLString("abc").match((stars + "*").c_str()));

    // A literal takes two bytes, so this pattern passes the length limit but not the program
    // limit.
    const std::string letters(255, 'a'); // 510 bytes of code
    EXPECT_FALSE(MLString(letters.c_str()).match(letters.c_str()));
}

TEST(MLStringMatch, CompiledFormBeyond256BytesNeverMatches)
{
    std::string sets;
    for (int i = 0; i < 15; ++i)
        sets += "[a-z]";
    MLPattern::Program prog;
    ASSERT_TRUE(MLPattern::compile(sets.c_str(), prog));
    // 17 bytes for each set and one for the end make exactly 256, so a sixteenth set cannot fit.
    EXPECT_EQ(prog.size, 15 * 17 + 1);
    EXPECT_TRUE(MLString(std::string(15, 'q').c_str()).match(sets.c_str()));
    sets += "[a-z]";
    EXPECT_FALSE(MLPattern::compile(sets.c_str(), prog));
    EXPECT_FALSE(MLString(std::string(16, 'q').c_str()).match(sets.c_str()));
    // 256-entry sets are larger still; ranges add two bytes each.
    std::string wide;
    for (int i = 0; i < 8; ++i)
        wide += "[\x80-\xFF]\\{1,2\\}";
    EXPECT_FALSE(MLPattern::compile(wide.c_str(), prog));
}

TEST(MLStringMatch, SearchReportsTheFirstMatch)
{
    MLPattern::Program prog;
    ASSERT_TRUE(MLPattern::compile("b*c", prog));
    const char* text = "aabbbcd";
    const char* begin = nullptr;
    const char* end = nullptr;
    ASSERT_TRUE(MLPattern::search(prog, text, &begin, &end));
    // At offsets 0 and 1, b* matches nothing and c then fails on an a. From offset 2 it takes
    // "bbb" and the c at 5, so end is 6, one past the match.
    EXPECT_EQ(begin - text, 2);
    EXPECT_EQ(end - text, 6);
}

} // namespace

namespace {

// Random patterns over the special characters: whatever they compile to, the
// matcher stays inside its program and the text (the sanitizers watch).
TEST(MLStringMatch, RandomPatternsStayInBounds)
{
    const char alphabet[] = "ab.*[]^$-\\(){},12\xC3";
    // The fixed seed makes every run produce the same patterns, so a failure can be repeated.
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string pattern, text;
        const unsigned plen = next() % 24, tlen = next() % 12;
        for (unsigned i = 0; i < plen; ++i)
            pattern += alphabet[next() % (sizeof alphabet - 1)];
        for (unsigned i = 0; i < tlen; ++i)
            text += "ab*]\xC3"[next() % 5];
        // The result is ignored on purpose, since many of these patterns are malformed.
        MLString(text.c_str()).match(pattern.c_str());
    }
}

} // namespace
