/*
 * Checks the natural order of DW_compareText: numbers by value, letters without regard to case, a
 * run of blanks like a single one, and plain bytes to settle ties. Fixed pairs and a sorted word
 * list pin down single rules, then random texts check that the result is a strict total order. The
 * order is chosen once per process, so the program must start with DW_MISC_USE_OLD_STRCMP unset.
 */
#include <utility/dw_string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Passing the lengths lets a zero byte inside a std::string take part in the comparison, which the
// "a\0b" row needs.
int cmp(const std::string& a, const std::string& b)
{
    return DW_compareText(a.data(), uint32_t(a.size()), b.data(), uint32_t(b.size()));
}

TEST(NaturalOrder, Pairs)
{
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    // The row "a2x" against "a02y" shows that leading zeros count only in a full tie: both numbers
    // are 2, so x against y decides and gives -1, while plain bytes would put "a02y" first.
    const Case cases[] = {
        {"file2", "file10", -1},
        {"x007", "x7", -1},       // equal naturally, bytes decide
        {"File", "file", -1},     // equal naturally, bytes decide
        {"a    b", "a b", -1},    // equal naturally; the single blank comes second
        {"-x", "ax", -1},         // punctuation before alphanumerics
        {"9", "a", -1},           // digits before letters
        {"z", "\xC3\xA9", -1},    // bytes 0x80-0xFF are letters above z
        {"x ", "x", 1},           // bytes remain in a
        {"abc", "ABD", -1},       // case ignored
        {"a10b", "a9b", 1},
        {"a010", "a9", 1},        // leading zeros do not count, more digits do
        {"a2x", "a02y", -1},
        {"12a", "12", 1},
        {"", "", 0},
        {"same", "same", 0},
        {"a\tb", "a b", -1},      // tab and blank are both blanks; bytes decide
        {"a-", "a b", 1},         // a blank sorts before anything else
        {"a-", "a+", 1},          // punctuation by byte value
        {std::string("a\0b", 3), "a b", -1},
        {"a1", "a-", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cmp(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        // The swapped call must give the exact negated value, so the results are held to -1, 0 and
        // 1 and not just to their sign.
        EXPECT_EQ(cmp(c.b, c.a), -c.expected) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(NaturalOrder, NullSortsFirst)
{
    EXPECT_EQ(DW_compareText(nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(DW_compareText(nullptr, 0, "", 0), -1);
    EXPECT_EQ(DW_compareText("", 0, nullptr, 0), 1);
    EXPECT_EQ(DW_String().compare(DW_String()), 0);
    EXPECT_EQ(DW_String().compare(DW_String::fromCString("")), -1);
    EXPECT_EQ(DW_String().compare(DW_String::fromCString("a")), -1);
    EXPECT_TRUE(DW_String::fromCString("file2").less(DW_String::fromCString("file10")));
}

TEST(NaturalOrder, LengthsBoundTheBytesRead)
{
    const char text[] = "abcZZZ";
    // Only three bytes may be read; if the ZZZ behind them counted, the result would not be 0.
    EXPECT_EQ(DW_compareText(text, 3, "abc", 3), 0);
    EXPECT_EQ(DW_compareBytes("ab", 2, "abc", 3), -1);
    // Bytes compare as unsigned values: 0xFF is 255 and lies above 'a' (97). As a signed char it
    // would be -1 and come first.
    EXPECT_EQ(DW_compareBytes("\xFF", 1, "a", 1), 1);
}

TEST(NaturalOrder, SortsTheShellExample)
{
    std::vector<std::string> words = {"file10", "file2", "File", "file", "a b", "a    b",
                                      "x007",   "x7",    "-x",   "ax",   "9",   "a"};
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return cmp(a, b) < 0; });
    const std::vector<std::string> expected = {"-x", "9", "a", "a    b", "a b", "ax",
                                               "File", "file", "file2", "file10", "x007", "x7"};
    EXPECT_EQ(words, expected);
}

TEST(NaturalOrder, IsAStrictTotalOrder)
{
    // So small an alphabet makes near ties frequent: both cases of a letter, zeros in front of
    // digits, and two kinds of blank.
    const std::string alphabet[] = {"a", "A", "b", "0", "1", "9", " ", "\t", "-", "\xC3"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        // Lengths run from 0 to 6, so empty texts take part too.
        const int n = int(random() % 7);
        for (int k = 0; k < n; ++k)
            t += alphabet[random() % 10];
        texts.push_back(t);
    }
    // 0 only for identical bytes, antisymmetry.
    for (int i = 0; i < 200000; ++i) {
        const std::string& a = texts[random() % texts.size()];
        const std::string& b = texts[random() % texts.size()];
        const int ab = cmp(a, b);
        ASSERT_EQ(ab, -cmp(b, a)) << '"' << a << "\" \"" << b << '"';
        ASSERT_EQ(ab == 0, a == b) << '"' << a << "\" \"" << b << '"';
    }
    // Transitivity on random triples.
    for (int i = 0; i < 200000; ++i) {
        const std::string& a = texts[random() % texts.size()];
        const std::string& b = texts[random() % texts.size()];
        const std::string& c = texts[random() % texts.size()];
        if (cmp(a, b) < 0 && cmp(b, c) < 0) {
            ASSERT_LT(cmp(a, c), 0) << '"' << a << "\" \"" << b << "\" \"" << c << '"';
        }
    }
    // A sorted sequence agrees with every pairwise comparison, which catches
    // intransitive cycles that random triples rarely hit.
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return cmp(a, b) < 0; });
    // Equal texts compare as 0 and would fail the strict checks below, so one of each is kept.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        ASSERT_LT(cmp(texts[i], texts[i + 1]), 0) << '"' << texts[i] << "\" \"" << texts[i + 1] << '"';
    for (int k = 0; k < 300000; ++k) {
        size_t i = random() % texts.size();
        size_t j = random() % texts.size();
        // After the swap i is the earlier position, so its text must compare lower; equal
        // positions are skipped.
        if (i > j)
            std::swap(i, j);
        if (i != j) {
            ASSERT_LT(cmp(texts[i], texts[j]), 0) << '"' << texts[i] << "\" \"" << texts[j] << '"';
        }
    }
}

TEST(NaturalOrder, SwitchIsReadOnlyOnce)
{
    ASSERT_EQ(std::getenv("DW_MISC_USE_OLD_STRCMP"), nullptr);
    EXPECT_EQ(cmp("file2", "file10"), -1); // the first comparison fixes the policy
    // Set only after a comparison has fixed the policy. Byte order would give 1 for "file2"
    // against "file10" and for "a" against "File"; "File" against "file" is -1 in both orders.
    setenv("DW_MISC_USE_OLD_STRCMP", "1", 1);
    EXPECT_EQ(cmp("file2", "file10"), -1);
    EXPECT_EQ(cmp("File", "file"), -1);
    EXPECT_EQ(cmp("a", "File"), -1);
    unsetenv("DW_MISC_USE_OLD_STRCMP");
}

} // namespace
