#include <utility/dw_number.h>
#include <utility/dw_string.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(CharClasses, EveryByteHasOneClassAndTheMasksSelectTheirBytes)
{
    for (int c = 0; c < 256; ++c) {
        const uint32_t m = DW_charClassTable[c];
        EXPECT_TRUE(m != 0 && (m & (m - 1)) == 0) << c;
        const bool white = c == ' ' || (c >= 0x09 && c <= 0x0D);
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(DW_charIs(c, DW_ClassWhiteSpace), white) << c;
        EXPECT_EQ(DW_charIs(c, DW_ClassUpper), upper) << c;
        EXPECT_EQ(DW_charIs(c, DW_ClassLower), lower) << c;
        EXPECT_EQ(DW_charIs(c, DW_ClassLetter), upper || lower) << c;
        EXPECT_EQ(DW_charIs(c, DW_ClassDigit), digit) << c;
        EXPECT_EQ(DW_charIs(c, DW_ClassAlphanumeric), upper || lower || digit) << c;
    }
    struct Case {
        unsigned char byte;
        uint32_t mask;
    };
    const Case cases[] = {{'&', 0x1},         {'@', 0x2},         {0x08, 0x4},        {0x7F, 0x4},
                          {':', 0x8},         {0x00, 0x10},       {0x1F, 0x10},       {0x0D, 0x20},
                          {'$', 0x40},        {'.', 0x100},       {'=', 0x200},       {',', 0x400},
                          {0x0C, 0x800},      {'g', 0x1000},      {'f', 0x2000},      {0x0A, 0x4000},
                          {'-', 0x8000},      {0x80, 0x10000},    {0xFF, 0x10000},    {'~', 0x20000},
                          {'%', 0x40000},     {'+', 0x80000},     {'?', 0x100000},    {';', 0x200000},
                          {'/', 0x400000},    {' ', 0x800000},    {0x09, 0x1000000},  {'G', 0x2000000},
                          {'F', 0x4000000},   {'_', 0x8000000},   {'>', 0x10000000},  {0x0B, 0x20000000},
                          {'\\', 0x40000000}, {'"', 0x80000000u}, {'`', 0x20000},     {'\'', 0x20000},
                          {0xE9, 0x10000}};
    for (const Case& c : cases)
        EXPECT_EQ(DW_charClassTable[c.byte], c.mask) << int(c.byte);
}

struct FloatCase {
    const char* text;
    int radix;
    bool ok;
    double value;
    int end;
    const char* message; // null: none stored
};

TEST(ParseNumber, FloatingPoint)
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
        {"1e+", 10, true, 1, 3, nullptr},
        {"1e400", 10, false, 0, 0, "Variable overflow."},
        {"1e2147483648", 10, false, 0, 0, "Variable overflow."},
        {"1.a", 10, true, 1, 2, nullptr},
        {"  -  42", 10, true, -42, 7, nullptr},
        {"0x", -10, true, 0, 2, nullptr},
        {"-", 10, false, 0, 0, "ERROR: String does not start with a number."},
        {"+ 5", 10, true, 5, 3, nullptr},
        {".", 10, false, 0, 0, "ERROR: String does not start with a number."},
        {".5", 10, true, 0.5, 2, nullptr},
        {"x", 10, false, 0, 0, "ERROR: String does not start with a number."},
        {"zz", 36, true, 1295, 2, nullptr},
        {"102", 2, true, 2, 2, nullptr},
        {"1e3", 8, true, 512, 3, nullptr},  // the exponent scales by the radix
        {"1e-2147483647", 10, true, 0, 13, nullptr},
        {"0b101", -10, true, 5, 5, nullptr},
        {"0o17", 8, true, 15, 4, nullptr},
        {"0q13", 4, true, 7, 4, nullptr},
        {"0017", 0, true, 15, 4, nullptr},
        {"12abc", 10, true, 12, 2, nullptr},
        {"2.5E-1x", 10, true, 0.25, 6, nullptr},
        {"7", 1, false, 0, 0, "ERROR: String does not start with a number."},
        {"abc", 10, false, 0, 0, "ERROR: String does not start with a number."},
        {"1e99999999999", 10, false, 0, 0, "Variable overflow."},
        {"1.5E-1x", 10, true, 0.15, 6, nullptr},
        {"12", -2147483647 - 1, false, 0, 0, "ERROR: String does not start with a number."},
        {"0x1F", -2147483647 - 1, true, 31, 4, nullptr},
        {"12", 37, false, 0, 0, "ERROR: String does not start with a number."},
    };
    for (const FloatCase& c : cases) {
        double v = -999;
        const char* message = nullptr;
        const char* end = DW_parseNumber(c.text, &v, c.radix, &message);
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        EXPECT_EQ(end - c.text, c.end);
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value);
        else
            EXPECT_EQ(v, -999); // nothing stored
        if (c.message)
            EXPECT_STREQ(message, c.message);
        else
            EXPECT_EQ(message, nullptr);
    }
}

TEST(ParseNumber, Integer)
{
    struct Case {
        const char* text;
        int radix;
        int32_t stored; // -999: nothing stored
        int end;
        const char* message;
    };
    const Case cases[] = {
        {"  -  42", 10, -42, 7, nullptr},
        {"0x1F", -10, 31, 4, nullptr},
        {"0x1F", 10, 0, 1, nullptr},
        {"2147483647", 10, 2147483647, 10, nullptr},
        {"2147483648", 10, -999, 0, "Variable overflow."},
        {"-2147483648", 10, -999, 0, "Variable overflow."},
        {"-2147483647", 10, -2147483647, 11, nullptr},
        {"-", 10, 0, 0, nullptr},
        {"abc", 10, 0, 0, nullptr},
        {"zz", 36, 1295, 2, nullptr},
        {"102", 2, 2, 2, nullptr},
        {"1.5", 10, 1, 1, nullptr},
        {"017", 0, 15, 3, nullptr},
        {"x", 10, 0, 0, nullptr},
        {"12.5", 10, 12, 2, nullptr},
        {"ff", 16, 255, 2, nullptr},
    };
    for (const Case& c : cases) {
        int32_t v = -999;
        const char* message = nullptr;
        const char* end = DW_parseNumber(c.text, &v, c.radix, &message);
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        EXPECT_EQ(end - c.text, c.end);
        EXPECT_EQ(v, c.stored);
        if (c.message)
            EXPECT_STREQ(message, c.message);
        else
            EXPECT_EQ(message, nullptr);
    }
}

TEST(ParseNumber, Rational)
{
    struct Case {
        const char* text;
        bool ok;
        double numerator;
        double denominator;
        int end;
    };
    const Case cases[] = {
        {"3/4", true, 3, 4, 3},
        {"-1.5e2/-3", true, -150, -3, 9},
        {"3/0", true, 3, 1, 3},
        {"/4", false, 0, 0, 0},
        {"1e350/1", true, 1e300, 1e-50, 7},
        {"2.50/0.5", true, 25, 5, 8},
        {"  --5", true, 5, 1, 5},
        {"1.25", true, 125, 100, 4},
        {"4e-2/8", true, 4, 800, 6},
        {"7/", true, 7, 1, 2},
        {"e5", false, 0, 0, 0},
        {"1/0e99999999", true, 1, INFINITY, 12},
        {"99999999999999999999/3", false, 0, 0, 0}, // beyond a 64-bit mantissa
        {"1e99999999999", false, 0, 0, 0},          // beyond a 32-bit exponent
        {"  --7", true, 7, 1, 5},
        {"0.001", true, 1, 1000, 5},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DW_Rational r{-999, -999};
        const char* message = nullptr;
        const char* end = DW_parseNumber(c.text, &r, 0, &message);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(end - c.text, c.end);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(r.numerator, c.numerator);
            EXPECT_DOUBLE_EQ(r.denominator, c.denominator);
            EXPECT_EQ(message, nullptr);
        } else {
            EXPECT_EQ(r.numerator, -999);
            EXPECT_STREQ(message, "Could not parse rational number.");
        }
    }
    const std::string longMantissa = std::string(400, '7') + "/3";
    DW_Rational r;
    const char* message = nullptr;
    EXPECT_EQ(DW_parseNumber(longMantissa.c_str(), &r, 0, &message), longMantissa.c_str());
    EXPECT_STREQ(message, "Could not parse rational number.");
}

TEST(ParseNumber, NullTextAndDestination)
{
    const char* message = nullptr;
    double d;
    int32_t i;
    DW_Rational r;
    EXPECT_EQ(DW_parseNumber(nullptr, &d, 10, &message), nullptr);
    EXPECT_STREQ(message, "Null string supplied.");
    message = nullptr;
    EXPECT_EQ(DW_parseNumber(nullptr, &i, 10, &message), nullptr);
    EXPECT_STREQ(message, "Null string supplied.");
    message = nullptr;
    EXPECT_EQ(DW_parseNumber(nullptr, &r, 10, &message), nullptr);
    EXPECT_STREQ(message, "Null string supplied.");

    const char text[] = "12 rest";
    message = nullptr;
    EXPECT_EQ(DW_parseNumber(text, static_cast<double*>(nullptr), 10, &message), text + 2);
    EXPECT_STREQ(message, "Null destination supplied.");
    message = nullptr;
    EXPECT_EQ(DW_parseNumber(text, static_cast<DW_Rational*>(nullptr), 10, &message), text + 2);
    EXPECT_STREQ(message, "Null destination supplied.");
    // Without a message pointer the long texts go to the message facility.
    EXPECT_EQ(DW_parseNumber(text, static_cast<int32_t*>(nullptr), 10), text + 2);
}

TEST(Rational, FromDoubleAndReduce)
{
    struct Case {
        double x;
        double numerator;
        double denominator;
    };
    const Case cases[] = {{0.5, 1, 2}, {0.1, 1, 10}, {-0.25, -1, 4}, {2.5, 2.5, 1}, {0, 0, 1}, {0.75, 3, 4}};
    for (const Case& c : cases) {
        const DW_Rational r = DW_Rational::fromDouble(c.x);
        EXPECT_DOUBLE_EQ(r.numerator, c.numerator) << c.x;
        EXPECT_DOUBLE_EQ(r.denominator, c.denominator) << c.x;
    }
    struct Pair {
        double n, d, rn, rd;
    };
    const Pair pairs[] = {
        {6, 4, 3, 2},
        {25, 5, 5, 1},
        {4, 8, 1, 2},
        {-6, 4, -3, 2},
        {6, -9, -6, 9}, // 3 squared exceeds 6: the divisor search stops there
        {0, -5, 0, 1},
        {1046527, 1046529, 1046527, 1046529},
        {6, -4, -3, 2},
        {12, 4, 3, 1},
    };
    for (const Pair& p : pairs) {
        DW_Rational r{p.n, p.d};
        r.reduce();
        EXPECT_DOUBLE_EQ(r.numerator, p.rn) << p.n << "/" << p.d;
        EXPECT_DOUBLE_EQ(r.denominator, p.rd) << p.n << "/" << p.d;
    }

    // Infinite parts end the reduction instead of dividing forever.
    const double inf = INFINITY;
    DW_Rational r{inf, inf};
    r.reduce();
    EXPECT_EQ(r.numerator, inf);
    EXPECT_EQ(r.denominator, inf);
    r = {-inf, 3};
    r.reduce();
    EXPECT_EQ(r.numerator, -inf);
}

TEST(CaseConversion, SharesWhenNothingChanges)
{
    const DW_String plain = DW_String::fromCString("already lower 123");
    const DW_String lowered = plain.toLowerCase();
    EXPECT_EQ(lowered.token(), plain.token());
    EXPECT_EQ(plain.token()->referenceCount(), 2);
    EXPECT_TRUE(DW_String().toLowerCase().isEmptyHandle());

    const DW_String mixed = DW_String::fromCString("MiXed \xC3\x89 Text");
    const DW_String lower = mixed.toLowerCase();
    EXPECT_NE(lower.token(), mixed.token());
    EXPECT_STREQ(lower.text(), "mixed \xC3\x89 text");
    EXPECT_STREQ(mixed.text(), "MiXed \xC3\x89 Text");
    EXPECT_STREQ(mixed.toUpperCase().text(), "MIXED \xC3\x89 TEXT");

    DW_String withZero = DW_String::substring("aB", 0, 2);
    withZero.replace(3, 0, "C", 1);
    const DW_String up = withZero.toUpperCase();
    EXPECT_EQ(up.length(), 4u);
    EXPECT_EQ(std::string(up.text(), 4), std::string("AB\0C", 4));
}

TEST(CaseConversion, AssignLowerCase)
{
    DW_String s = DW_String::fromCString("old");
    s.assignLowerCase("XXHeLLo World", 2, 3);
    EXPECT_STREQ(s.text(), "hel");
    s.assignLowerCase("XXHeLLo World", 2, DW_npos);
    EXPECT_STREQ(s.text(), "hello world");
    EXPECT_TRUE(dynamic_cast<DW_StringTokenGiveCustody*>(s.token()) != nullptr);
    s.assignLowerCase(nullptr, 0, 0);
    EXPECT_TRUE(s.isEmptyHandle());
}

} // namespace
