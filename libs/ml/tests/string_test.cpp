/*
 * Checks the buffer policy of MLString through capacity(), then appending, searching and copying.
 * The capacities expected here are exact byte counts with the terminator included, so a change in
 * the growth rule shows up at once.
 */
#include <ml/mlstring.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MLString, GrowthPolicy)
{
    MLString s(32);
    EXPECT_EQ(s.capacity(), 32);
    EXPECT_EQ(s.size(), 0);
    const std::string forty(40, 'x');
    s.assign(forty.c_str());
    // 40 characters and the terminator.
    EXPECT_EQ(s.capacity(), 41);
    EXPECT_EQ(s.c_str(), forty);
    s.assign("0123456789");
    EXPECT_EQ(s.capacity(), 41);
    EXPECT_STREQ(s.c_str(), "0123456789");

    // Setting the flag does not touch the buffer; the next assign shrinks it from 41 bytes to 4.
    s.setExactSize(true);
    s.assign("abc");
    EXPECT_EQ(s.capacity(), 4);
    s.append("de");
    EXPECT_EQ(s.capacity(), 6);
    EXPECT_STREQ(s.c_str(), "abcde");

    s.assign(static_cast<const char*>(nullptr)); // empty, buffer kept
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.capacity(), 6);
}

TEST(MLString, Appends)
{
    MLString s("ab");
    EXPECT_EQ(s.capacity(), 3);
    s.append(static_cast<const char*>(nullptr));
    EXPECT_STREQ(s.c_str(), "ab");
    s.append(MLString("cd"));
    EXPECT_STREQ(s.c_str(), "abcd");
    s.append(s); // its own text, once
    EXPECT_STREQ(s.c_str(), "abcdabcd");
    s.append(1.5);
    s.append(1e20);
    // "1.5" and "1e+20" follow each other without a separator, hence "1.51e+20".
    EXPECT_STREQ(s.c_str(), "abcdabcd1.51e+20");

    MLString big(64);
    big.append("x");
    big.append("y");
    EXPECT_EQ(big.capacity(), 64);
    EXPECT_STREQ(big.c_str(), "xy");

    MLString none(static_cast<const char*>(nullptr));
    EXPECT_EQ(none.capacity(), 1);
    EXPECT_EQ(none.size(), 0);
}

TEST(MLString, FindAndRight)
{
    MLString s("ab_cd");
    EXPECT_EQ(s.find("_", 0), 2);
    EXPECT_EQ(s.find("_", 3), -1);
    EXPECT_EQ(s.find("c", 1), 2); // distance from the start position
    // The start position equals the size, which already counts as outside the text.
    EXPECT_EQ(s.find("a", 5), -1);
    EXPECT_EQ(s.find("a", -1), -1);
    EXPECT_EQ(s.find(nullptr, 0), -1);

    MLString t("abcdef");
    EXPECT_STREQ(t.right(3).c_str(), "def");
    EXPECT_STREQ(t.right(6).c_str(), "abcdef");
    EXPECT_STREQ(t.right(7).c_str(), "");
    EXPECT_STREQ(t.right(0).c_str(), "");

    MLString copy(t);
    // The copy has its own buffer, so t must stay as it was.
    copy.append("g");
    EXPECT_STREQ(t.c_str(), "abcdef");
    copy = t;
    EXPECT_STREQ(copy.c_str(), "abcdef");
}

} // namespace
