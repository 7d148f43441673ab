// Typed items: conversions, text forms, zero and equality; record class codes.

#include <recordfile/tests/test_support.h>

#include <recordfile/korfile_item.h>

#include <cmath>
#include <limits>

namespace {

// Checks how a typed value converts, prints and compares, and how a record line classifies the
// values it holds. The tables build their items here from a type tag and a double, or from text
// for Char and String, and then compare each conversion with a literal. Text must not be null for
// Char, whose first character is read, and the double must fit the integer type it is cast to.
// Type tags without a case give an item that was never set. Values that a double can't carry, and
// rationals, are set directly in the tests.
KorFileItem make(KorFileItemType type, double v, const char* text = nullptr)
{
    KorFileItem item;
    switch (type) {
    case KorFileItemType::Char: item.setChar(text[0]); break;
    case KorFileItemType::Int16: item.setInt16(int16_t(v)); break;
    case KorFileItemType::Int32: item.setInt32(int32_t(v)); break;
    case KorFileItemType::Int64: item.setInt64(int64_t(v)); break;
    case KorFileItemType::UInt16: item.setUInt16(uint16_t(v)); break;
    case KorFileItemType::UInt32: item.setUInt32(uint32_t(v)); break;
    case KorFileItemType::UInt64: item.setUInt64(uint64_t(v)); break;
    case KorFileItemType::Float32: item.setFloat32(float(v)); break;
    case KorFileItemType::Float64: item.setFloat64(v); break;
    case KorFileItemType::String: item.setString(text); break;
    default: break;
    }
    return item;
}

TEST(KorFileItem, ConversionTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        KorFileItem item;
        // Fractions are cut toward zero, so -2.7 gives -2. Text is read as an integer up to the
        // first character that doesn't fit: "-3.5e1x" gives -3 here although its double is -35.
        int64_t i64;
        // Negative values wrap modulo 2^64, so -2.7 becomes 2^64 - 2. -1e300 is first held at
        // INT64_MIN and then wraps to 2^63.
        uint64_t u64;
        double d;
    } cases[] = {
        {make(KorFileItemType::Char, 0, "7"), 7, 7, 7.0},
        {make(KorFileItemType::Char, 0, "x"), 0, 0, 0.0},
        {make(KorFileItemType::Float64, -2.7), -2, uint64_t(-2), -2.7},
        {make(KorFileItemType::Float64, 1e19), INT64_MAX, 10000000000000000000ull, 1e19},
        {make(KorFileItemType::String, 0, "  12abc"), 12, 12, 12.0},
        {make(KorFileItemType::String, 0, "-3.5e1x"), -3, uint64_t(-3), -35.0},
        {make(KorFileItemType::String, 0, "abc"), 0, 0, 0.0},
        {make(KorFileItemType::Int16, -5), -5, uint64_t(-5), -5.0},
        {make(KorFileItemType::UInt64, 0), 0, 0, 0.0},
        // Undefined in C++ without care: NaN reads as 0, huge values saturate.
        {make(KorFileItemType::Float64, nan), 0, 0, nan},
        {make(KorFileItemType::Float64, 1e300), INT64_MAX, UINT64_MAX, 1e300},
        {make(KorFileItemType::Float64, -1e300), INT64_MIN, uint64_t(INT64_MIN), -1e300},
        {make(KorFileItemType::Float32, 3.75), 3, 3, 3.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.item.type()) << " d=" << c.d);
        EXPECT_EQ(c.item.asInt64(), c.i64);
        EXPECT_EQ(c.item.asUInt64(), c.u64);
        // NaN compares unequal to itself, so the ordinary comparison would fail on a correct
        // result.
        if (std::isnan(c.d))
            EXPECT_TRUE(std::isnan(c.item.asDouble()));
        else
            EXPECT_DOUBLE_EQ(c.item.asDouble(), c.d);
    }

    KorFileItem top;
    // Set directly because the nearest double is 2^64, which is out of range for the cast in make.
    top.setUInt64(18446744073709551615ull);
    // Unsigned integers keep their bits when read as signed, so this gives -1, whereas the Float64
    // 1e19 above saturates at INT64_MAX.
    EXPECT_EQ(top.asInt64(), -1);
    EXPECT_DOUBLE_EQ(top.asDouble(), 18446744073709551615.0);

    KorFileItem r;
    r.setRational(DW_Rational{7, 2});
    EXPECT_DOUBLE_EQ(r.asDouble(), 3.5);
    EXPECT_EQ(r.asInt64(), 3);
    // A zero denominator reads as a huge value and saturates.
    r.setRational(DW_Rational{1, 0});
    EXPECT_EQ(r.asInt64(), INT64_MAX);
}

TEST(KorFileItem, RationalAndInPlaceConversions)
{
    KorFileItem s("3/4");
    DW_Rational r = s.asRational();
    EXPECT_DOUBLE_EQ(r.numerator, 3);
    EXPECT_DOUBLE_EQ(r.denominator, 4);
    // Text without a number becomes 0/1, which keeps the denominator usable for division.
    KorFileItem junk("none");
    r = junk.asRational();
    EXPECT_DOUBLE_EQ(r.numerator, 0);
    EXPECT_DOUBLE_EQ(r.denominator, 1);
    KorFileItem digit;
    digit.setChar('4');
    r = digit.asRational();
    EXPECT_DOUBLE_EQ(r.numerator, 4);

    KorFileItem item("2.5e1");
    item.toFloat64();
    EXPECT_EQ(item.type(), KorFileItemType::Float64);
    EXPECT_STREQ(item.text().text(), "2.5e1"); // the text stays
    // Converts the Float64 25.0, not the text that was kept. Read straight from "2.5e1", an
    // integer would stop at the point and give 2.
    item.toInt64();
    EXPECT_EQ(item.type(), KorFileItemType::Int64);
    EXPECT_EQ(item.asInt64(), 25);
}

TEST(KorFileItem, AsStringTable)
{
    const struct {
        KorFileItem item;
        const char* text;
        // Tells whether asString leaves its result in the item as text; the zero rows return "0"
        // and store nothing.
        bool cached;
    } cases[] = {
        {make(KorFileItemType::Float64, 0), "0", false},
        {make(KorFileItemType::Float64, -0.0), "0", false},
        {make(KorFileItemType::Int32, 0), "0", false},
        {make(KorFileItemType::Float64, 2500000000), "25e+8", true},
        {make(KorFileItemType::Float64, 12300000), "12300000", true},
        {make(KorFileItemType::Float64, 123000000), "123e+6", true},
        {make(KorFileItemType::Float64, 0.1), "0.1", true},
        {make(KorFileItemType::Float64, 1.0 / 3), "0.3333333333333333", true},
        {make(KorFileItemType::Float32, 0.1), "0.1", true},
        {make(KorFileItemType::Float32, 1234567), "1.23457e+06", true},
        {make(KorFileItemType::Int16, -7), "-7", true},
        {make(KorFileItemType::Int64, -9e18), "-9000000000000000000", true},
        {make(KorFileItemType::UInt64, 1e19), "10000000000000000000", true},
        {make(KorFileItemType::Char, 0, "q"), "q", true},
    };
    // Each row is copied because asString can change the item. It must also run before text() is
    // checked, since it is what fills the text.
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.item.asString().text(), c.text);
        EXPECT_EQ(c.item.text().length() > 0, c.cached);
    }
    KorFileItem r;
    r.setRational(DW_Rational{1, 3});
    EXPECT_STREQ(r.asString().text(), "1/3");
    // A zero numerator prints as "0" whatever the denominator, and a denominator of 1 is left out.
    r.setRational(DW_Rational{0, 5});
    EXPECT_STREQ(r.asString().text(), "0");
    r.setRational(DW_Rational{2.5, 1});
    EXPECT_STREQ(r.asString().text(), "2.5");
    r.setRational(DW_Rational{1, 1234567});
    // Each part prints with six significant digits, so 1234567 is rounded and the text no longer
    // gives the exact value.
    EXPECT_STREQ(r.asString().text(), "1/1.23457e+06");
    KorFileItem none;
    EXPECT_EQ(none.asString().length(), 0u);
    KorFileItem nul;
    nul.setChar(0);
    EXPECT_EQ(nul.asString().length(), 0u);
}

TEST(KorFileItem, ZeroAndEquality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    KorFileItem emptyString("");
    KorFileItem zeroText("0");
    KorFileItem nanItem = make(KorFileItemType::Float64, nan);
    KorFileItem none;
    EXPECT_TRUE(emptyString.isZero());
    // A string is zero when it is empty; the number it spells doesn't matter.
    EXPECT_FALSE(zeroText.isZero());
    EXPECT_FALSE(nanItem.isZero());
    // Comparing an item with itself must still compare values, so there can be no shortcut for
    // equal addresses.
    EXPECT_FALSE(nanItem.equals(nanItem));
    EXPECT_TRUE(none.isZero());
    EXPECT_TRUE(none.equals(KorFileItem()));
    // Equal numbers of different types are not equal items.
    EXPECT_FALSE(make(KorFileItemType::Int32, 5).equals(make(KorFileItemType::Int64, 5)));
    EXPECT_TRUE(make(KorFileItemType::Int32, 5).equals(make(KorFileItemType::Int32, 5)));
    EXPECT_FALSE(make(KorFileItemType::Int32, 5).equals(make(KorFileItemType::Int32, 6)));
    EXPECT_TRUE(KorFileItem("abc").equals(KorFileItem("abc")));
    EXPECT_FALSE(KorFileItem("abc").equals(KorFileItem("abd")));
    KorFileItem a, b;
    a.setRational(DW_Rational{1, 2});
    b.setRational(DW_Rational{2, 4});
    // Rationals compare by value, so 1/2 equals 2/4 although the members differ.
    EXPECT_TRUE(a.equals(b));
    // Null text and empty text stay distinct. The cast selects the const char* constructor, as
    // items can also be built from a DW_String.
    EXPECT_FALSE(KorFileItem(static_cast<const char*>(nullptr)).equals(KorFileItem("")));
    EXPECT_EQ(KorFileItem(DW_String()).type(), KorFileItemType::None);
    EXPECT_EQ(KorFileItem(DW_String::fromCString("")).type(), KorFileItemType::String);
}

TEST(KorFileItem, CopyKeepsValueAndSharesText)
{
    KorFileItem a;
    a.setRational(DW_Rational{3, 8});
    KorFileItem b(a);
    EXPECT_TRUE(b.equals(a));
    KorFileItem s("shared text");
    KorFileItem t(s);
    // Equal tokens show that the copy refers to the same text and has not duplicated it.
    EXPECT_EQ(t.text().token(), s.text().token());
    // Self-assignment must not let go of the text before taking it again.
    t = t;
    EXPECT_STREQ(t.text().text(), "shared text");
    t = a;
    EXPECT_EQ(t.type(), KorFileItemType::Rational);
    // Taking over a rational also has to clear the string's old text.
    EXPECT_EQ(t.text().length(), 0u);
}

TEST(KorFileLine, ClassCodesAndGrowth)
{
    KorFileLine line;
    line.reset("k");
    line.addInt64(1);
    line.addString("s");
    line.addDouble(2.0);
    line.addUInt64(3);
    line.addRational(DW_Rational{1, 2});
    // Brings the line to 45 items; the codes of the first six are checked afterwards, so early
    // items must survive the growth.
    for (int i = 0; i < 40; ++i)
        line.addInt64(i);
    EXPECT_EQ(line.count(), 45);
    const int32_t expected[] = {0, 1, 2, 3, 5, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(line.classCode(i), expected[i]);
    // Index 45 is one past the last item and gives the end code 4. One further, 46 gives 16 and
    // reports a format error.
    EXPECT_EQ(line.classCode(45), 4);
    MessageCapture capture;
    EXPECT_EQ(line.classCode(46), 16);
    EXPECT_NE(MessageCapture::all().find("ERROR: KorFile format error. (Corrupt file or newer version of KorFile?)"),
              std::string::npos);
    line.setComment("c");
    EXPECT_STREQ(line.comment(), "c");
    line.reset(nullptr);
    EXPECT_EQ(line.keyword(), nullptr);
    EXPECT_EQ(line.count(), 0);
    line.setComment("only");
    // A comment on a line without a keyword turns the null keyword into an empty one.
    EXPECT_STREQ(line.keyword(), "");
}

} // namespace
