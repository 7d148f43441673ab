#include "dw_charclass.h"
#include "dw_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<int, std::string>> g_messages;
}

// Records what the parsers send to the message facility.
void DW_messageString(int level, const char* text) { g_messages.emplace_back(level, text); }

namespace {

TEST(CharClass, EveryByteHasOneClassAndTheMasksHold)
{
    for (int c = 0; c < 256; ++c) {
        const uint32_t m = DW_charClassTable[c];
        EXPECT_TRUE(m != 0 && (m & (m - 1)) == 0) << c;
    }
    const std::string white = " \t\n\v\f\r";
    for (int c = 0; c < 256; ++c) {
        const bool isWhite = white.find(char(c)) != std::string::npos && c != 0;
        EXPECT_EQ(DW_isWhite(c), isWhite) << c;
        EXPECT_EQ(DW_isDigit(c), c >= '0' && c <= '9') << c;
        EXPECT_EQ(DW_isUpper(c), c >= 'A' && c <= 'Z') << c;
        EXPECT_EQ(DW_isLower(c), c >= 'a' && c <= 'z') << c;
    }
    EXPECT_EQ(DW_charClassTable[0xE9], 0x10000u);
    EXPECT_FALSE(DW_isAlnum(0xE9));
}

struct FloatCase {
    const char* text;
    int radix;
    bool ok;
    double value;
    int end;            // offset of the result; 0 = the text itself
    const char* message; // short text left in the message pointer, or null
};

TEST(ParseNumber, FloatingForm)
{
    const FloatCase cases[] = {
        {"0x1F", -10, true, 31, 4, nullptr},
        {"0x1F", 10, true, 0, 1, nullptr},
        {"0x1F", 16, true, 31, 4, nullptr},
        {"0.5", 0, true, 0.625, 3, nullptr},
        {"0.5", -10, true, 0.5, 3, nullptr},
        {"0d5", -10, true, 5, 3, nullptr},
        {"1d5", -10, true, 100000, 3, nullptr},
        {"1.5e3", 10, true, 1500, 5, nullptr},
        {"1e", 10, true, 1, 2, nullptr},
        {"1e400", 10, false, 0, 0, "Variable overflow."},
        {"1.a", 10, true, 1, 2, nullptr},
        {"1e3", 8, true, 512, 3, nullptr},
        {"  -  42", 10, true, -42, 7, nullptr},
        {"0x", -10, true, 0, 2, nullptr},
        {"-", 10, false, 0, 0, "ERROR: String does not start with a number."},
        {"+ 5", 10, true, 5, 3, nullptr},
        {".", 10, false, 0, 0, "ERROR: String does not start with a number."},
        {".5", 10, true, 0.5, 2, nullptr},
        {"abc", 10, false, 0, 0, "ERROR: String does not start with a number."},
        {"zz", 36, true, 1295, 2, nullptr},
        {"102", 2, true, 2, 2, nullptr},
        {"1e-2147483647", 10, true, 0, 13, nullptr},
        {"1e99999999999", 10, false, 0, 0, "Variable overflow."},
        {"1.5E-1x", 10, true, 0.15, 6, nullptr},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        double v = -777;
        const char* message = nullptr;
        const char* end = DW_parseNumber(c.text, &v, c.radix, &message);
        EXPECT_EQ(end - c.text, c.end);
        if (c.message)
            EXPECT_STREQ(message, c.message);
        else
            EXPECT_EQ(message, nullptr);
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value);
        else
            EXPECT_EQ(v, -777); // nothing stored on failure
    }
}

TEST(ParseNumber, IntegerForm)
{
    struct Case { const char* text; int radix; int value; int end; const char* message; };
    const Case cases[] = {
        {"  -  42", 10, -42, 7, nullptr},
        {"2147483647", 10, 2147483647, 10, nullptr},
        {"2147483648", 10, -777, 0, "Variable overflow."},
        {"-2147483648", 10, -777, 0, "Variable overflow."},
        {"0x1F", -10, 31, 4, nullptr},
        {"017", 0, 15, 3, nullptr},
        {"x", 10, 0, 0, nullptr}, // no number: 0 stored, the text returned, no message
        {"12.5", 10, 12, 2, nullptr},
        {"ff", 16, 255, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int v = -777;
        const char* message = nullptr;
        const char* end = DW_parseNumber(c.text, &v, c.radix, &message);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(end - c.text, c.end);
        if (c.message)
            EXPECT_STREQ(message, c.message);
        else
            EXPECT_EQ(message, nullptr);
    }
}

TEST(ParseNumber, RationalForm)
{
    struct Case { const char* text; double num; double den; int end; const char* message; };
    const Case cases[] = {
        {"3/4", 3, 4, 3, nullptr},
        {"-1.5e2/-3", -150, -3, 9, nullptr},
        {"3/0", 3, 1, 3, nullptr},
        {"2.50/0.5", 25, 5, 8, nullptr},
        {"1e350/1", 1e300, 1e-50, 7, nullptr},
        {"  --7", 7, 1, 5, nullptr},
        {"0.001", 1, 1000, 5, nullptr},
        {"/4", -1, -1, 0, "Could not parse rational number."},
        {"", -1, -1, 0, "Could not parse rational number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DW_Rational r{-1, -1};
        const char* message = nullptr;
        const char* end = DW_parseNumber(c.text, &r, 10, &message);
        EXPECT_DOUBLE_EQ(r.numerator, c.num);
        EXPECT_DOUBLE_EQ(r.denominator, c.den);
        EXPECT_EQ(end - c.text, c.end);
        if (c.message)
            EXPECT_STREQ(message, c.message);
        else
            EXPECT_EQ(message, nullptr);
    }
}

TEST(ParseNumber, PathologicalTokensFinish)
{
    // Each of these would loop for billions of steps or overflow an accumulator.
    const std::string longMantissa = std::string(400, '9') + "/1";
    DW_Rational r;
    const char* end = DW_parseNumber(longMantissa.c_str(), &r, 10);
    EXPECT_EQ(end - longMantissa.c_str(), 402);
    EXPECT_GT(r.numerator, 0.0); // saturated, never wrapped negative

    end = DW_parseNumber("1/0e99999999", &r, 10);
    EXPECT_STREQ(end, "");
    double v = 5;
    end = DW_parseNumber("1e-2147483647", &v, 10);
    EXPECT_EQ(v, 0.0);
    const std::string longFraction = "0." + std::string(5000, '3') + "e-2000000000";
    end = DW_parseNumber(longFraction.c_str(), &v, 10);
    EXPECT_EQ(v, 0.0);
    const std::string thirds = "0." + std::string(5000, '3');
    DW_parseNumber(thirds.c_str(), &v, 10);
    EXPECT_NEAR(v, 1.0 / 3.0, 1e-12);
    const std::string hugeInteger = std::string(400, '9') + ".5";
    v = 5;
    DW_parseNumber(hugeInteger.c_str(), &v, 10);
    EXPECT_EQ(v, 5); // overflow: nothing stored
}

TEST(ParseNumber, FailuresWithoutMessagePointerGoToTheFacility)
{
    struct Case { std::function<const char*()> call; int level; const char* text; };
    double d;
    int i;
    DW_Rational r;
    const Case cases[] = {
        {[&] { return DW_parseNumber(static_cast<const char*>(nullptr), &d, 10); }, 8,
         "DW_parseNumber():  Null string supplied."},
        {[&] { return DW_parseNumber(static_cast<const char*>(nullptr), &r, 10); }, 8,
         "DW_parseNumber(DW_Rational):  Null string supplied."},
        {[&] { return DW_parseNumber("5", static_cast<double*>(nullptr), 10); }, 8,
         "DW_parseNumber():  Null destination supplied."},
        {[&] { return DW_parseNumber("5", static_cast<DW_Rational*>(nullptr), 10); }, 1,
         "DW_parseNumber(DW_Rational):  Null destination supplied. (OK)"},
        {[&] { return DW_parseNumber("1e400", &d, 10); }, 1, "DW_parseNumber():  Variable overflow."},
        {[&] { return DW_parseNumber("99999999999", &i, 10); }, 1, "DW_parseNumber():  Variable overflow."},
        {[&] { return DW_parseNumber("x", &r, 10); }, 8,
         "DW_parseNumber(DW_Rational):  Could not parse rational number."},
    };
    for (const Case& c : cases) {
        g_messages.clear();
        c.call();
        ASSERT_EQ(g_messages.size(), 1u) << c.text;
        EXPECT_EQ(g_messages[0].first, c.level);
        EXPECT_EQ(g_messages[0].second, c.text);
    }
    g_messages.clear();
    EXPECT_EQ(DW_parseNumber("abc", &d, 10), std::string("abc")); // short text only
    EXPECT_EQ(DW_parseNumber("abc", &i, 10), std::string("abc"));
    EXPECT_TRUE(g_messages.empty());
    const char* five = "5/2x";
    EXPECT_EQ(DW_parseNumber(five, static_cast<DW_Rational*>(nullptr), 10), five + 3);
}

TEST(Rational, FromDoubleAndReduce)
{
    struct Case { double x; double num; double den; };
    const Case cases[] = {{0.5, 1, 2}, {0.1, 1, 10}, {-0.25, -1, 4}, {2.5, 2.5, 1}, {0, 0, 1}, {0.75, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const DW_Rational r = DW_Rational::fromDouble(c.x);
        EXPECT_DOUBLE_EQ(r.numerator, c.num);
        EXPECT_DOUBLE_EQ(r.denominator, c.den);
    }
    DW_Rational r{6, -4};
    r.reduce();
    EXPECT_DOUBLE_EQ(r.numerator, -3);
    EXPECT_DOUBLE_EQ(r.denominator, 2);
    r = {12, 4};
    r.reduce();
    EXPECT_DOUBLE_EQ(r.numerator, 3);
    EXPECT_DOUBLE_EQ(r.denominator, 1);
}

} // namespace
