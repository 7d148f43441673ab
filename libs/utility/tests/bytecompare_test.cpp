// Runs with DW_MISC_USE_OLD_STRCMP set to the empty text: plain byte order.
#include <utility/dw_string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int cmp(const std::string& a, const std::string& b)
{
    return DW_compareText(a.data(), uint32_t(a.size()), b.data(), uint32_t(b.size()));
}

TEST(ByteOrderPolicy, EmptyValueSwitchesToBytes)
{
    const char* value = std::getenv("DW_MISC_USE_OLD_STRCMP");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "");
    // Both texts agree up to "file"; then '1' (0x31) is below '2' (0x32), so the value of the
    // number plays no part.
    EXPECT_EQ(cmp("file10", "file2"), -1);
    EXPECT_EQ(cmp("File", "file"), -1);
    EXPECT_EQ(cmp("x7", "x007"), 1);
    // At the third byte 'b' (0x62) meets a blank (0x20), so the text with the single blank comes
    // second.
    EXPECT_EQ(cmp("a b", "a    b"), 1);
    EXPECT_EQ(DW_compareText(nullptr, 0, "", 0), -1);

    std::vector<std::string> words = {"file10", "file2", "File", "file", "a b", "a    b",
                                      "x007",   "x7",    "-x",   "ax",   "9",   "a"};
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return cmp(a, b) < 0; });
    const std::vector<std::string> expected = {"-x", "9", "File", "a", "a    b", "a b",
                                               "ax", "file", "file10", "file2", "x007", "x7"};
    EXPECT_EQ(words, expected);

    // Later changes of the environment do not matter.
    unsetenv("DW_MISC_USE_OLD_STRCMP");
    // The comparisons above have already fixed the policy. Natural order would give 1 here, since
    // 10 is above 2, so -1 shows that bytes still decide.
    EXPECT_EQ(cmp("file10", "file2"), -1);
}

} // namespace
