#include <utility/dw_string.h>
#include <utility/dw_textconv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(std::vector<char16_t> units)
{
    units.push_back(0);
    const DW_String s = DW_String::fromUtf16(units.data());
    return s.text() ? std::string(s.text(), s.length()) : std::string("<empty handle>");
}

TEST(Utf16ToUtf8, MeasureAndConvert)
{
    struct Row {
        std::vector<char16_t> units;
        std::string expected;
    };
    const Row rows[] = {
        {{u'A', u'b'}, "Ab"},
        {{0x00E9}, "\xC3\xA9"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xDE00, 0xD83D}, "\xF0\x9F\x98\x80"},       // reversed pair, high one gives the upper bits
        {{0xFEFF, 0x20AC, u'x'}, "\xE2\x82\xAC" "x"},  // the mark is consumed
        {{0xFFFE, 0xAC20, 0x7800}, "\xE2\x82\xAC" "x"}, // swapped order: every unit swapped
        {{0xFFFE, 0x3DD8, 0x00DE}, "\xF0\x9F\x98\x80"},
        {{0xD800, u'a'}, "\xED\xA0\x80" "a"},          // a lone surrogate keeps its three-byte form
        {{0xDC00}, "\xED\xB0\x80"},
        {{0x07FF, 0x0800, 0x007F, 0x0080}, "\xDF\xBF\xE0\xA0\x80\x7F\xC2\x80"},
    };
    for (const Row& r : rows) {
        std::vector<char16_t> units = r.units;
        units.push_back(0);
        EXPECT_EQ(DW_utf16ToUtf8(nullptr, 0, units.data()), r.expected.size()) << r.expected;
        EXPECT_EQ(utf8(r.units), r.expected);
    }
    EXPECT_EQ(DW_utf16ToUtf8(nullptr, 0, nullptr), 0u);
}

TEST(Utf16ToUtf8, ShortDestinations)
{
    const char16_t euro[] = {0x20AC, 0};
    char buffer[8];
    memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(DW_utf16ToUtf8(buffer, 2, euro), 3u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '\0');
    EXPECT_EQ(buffer[2], 'z'); // nothing beyond the given size

    // Exactly filled: no room for the terminator, so none is written.
    memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(DW_utf16ToUtf8(buffer, 3, euro), 3u);
    EXPECT_EQ(std::string(buffer, 3), "\xE2\x82\xAC");
    EXPECT_EQ(buffer[3], 'z');

    // What fits is written; the rest of the count goes on.
    const char16_t text[] = {u'a', 0x20AC, u'b', 0};
    memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(DW_utf16ToUtf8(buffer, 3, text), 5u);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(buffer[1], '\0');
    EXPECT_EQ(buffer[2], '\0');
    EXPECT_EQ(buffer[3], 'z');
}

TEST(Utf16ToUtf8, StringHandles)
{
    const char16_t zero[] = {0};
    const DW_String empty = DW_String::fromUtf16(zero);
    EXPECT_EQ(empty.token(), DW_String::emptyToken());
    EXPECT_TRUE(DW_String::fromUtf16(nullptr).isEmptyHandle());
    const char16_t onlyMark[] = {0xFEFF, 0};
    EXPECT_EQ(DW_String::fromUtf16(onlyMark).token(), DW_String::emptyToken());
}

TEST(Utf8Decode, SequencesAndMalformedInput)
{
    struct Row {
        const char* text;
        uint32_t value;
        int consumed;
    };
    const Row rows[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x80", '?', 1},               // continuation byte where a lead is expected
        {"\xC3\x41", '?', 1},           // the A is read again as the next lead
        {"\xE2\x82", '?', 2},           // cut short by the end of the text
        {"\xC0\x80", 0, 2},             // overlong forms decode to their value
        {"\xED\xA0\x80", 0xD800, 3},    // so do surrogates
        {"\xF8\x88\x80\x80\x80\x80x", '?', 6},
        {"\xFF" "x", '?', 1},
    };
    for (const Row& r : rows) {
        const char* cursor = r.text;
        EXPECT_EQ(DW_utf8Decode(&cursor), r.value) << r.text;
        EXPECT_EQ(cursor - r.text, r.consumed) << r.text;
    }
    EXPECT_EQ(DW_utf8Decode(nullptr), 0u);
    const char* none = nullptr;
    EXPECT_EQ(DW_utf8Decode(&none), 0u);
}

TEST(ToAscii, Transliteration)
{
    struct Row {
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"Al\xE2\x82\x82O\xE2\x82\x83", "Al2O3"},
        {"10 \xE2\x84\xA6", "10 ohms"},
        {"\xE2\x84\xA7", "mhos"},
        {"\xE2\x82\x94", "ohms"},
        {"\xE2\x88\x9A" "2", "sqrt2"},
        {"caf\xC3\xA9", "caf?"},
        {"\x80", "?"},
        {"\xC3\x41", "?A"},
        {"a\xE2\x81\xA0" "b\xEF\xBB\xBF" "c", "abc"},
        {"\xC2\xA0|\xC8\x87|\xE2\x80\xAF", " | | "},
        {"\xE2\x80\x87", "?"}, // U+2007 is not in the table
        {"x\xC2\xB2+y\xC2\xB3=\xC2\xB9\xC2\xB5", "x2+y3=1u"},
        {"\xE2\x81\xB0\xE2\x81\xB4\xE2\x81\xB9\xE2\x82\x80\xE2\x82\x84\xE2\x82\x89", "049049"},
        {"\xE2\x81\xB1\xE2\x81\xBA\xE2\x81\xBB\xE2\x81\xBC\xE2\x81\xBD\xE2\x81\xBE\xE2\x81\xBF", "i+-=()n"},
        {"\xE2\x82\x8A\xE2\x82\x8B\xE2\x82\x8C\xE2\x82\x8D\xE2\x82\x8E\xE2\x82\x8F", "+-=()n"},
        {"\xE2\x82\x90\xE2\x82\x91\xE2\x82\x92\xE2\x82\x93", "aeox"},
        {"\xC0\x80", "?"},    // overlong forms do not smuggle ASCII through
        // Four-byte words in place of three-byte sequences: the 2 x L + 1 buffer holds them.
        {"\xE2\x84\xA6\xE2\x84\xA6\xE2\x84\xA6\xE2\x84\xA6", "ohmsohmsohmsohms"},
    };
    for (const Row& r : rows) {
        const DW_String s = DW_String::fromCString(r.in.c_str());
        EXPECT_EQ(std::string(s.toAscii().text()), r.out) << r.in;
        std::vector<char> buffer(2 * r.in.size() + 1);
        EXPECT_TRUE(DW_transliterateToAscii(buffer.data(), r.in.c_str())) << r.in;
        EXPECT_EQ(std::string(buffer.data()), r.out);
    }
    EXPECT_FALSE(DW_transliterateToAscii(nullptr, "plain"));
    EXPECT_TRUE(DW_transliterateToAscii(nullptr, "\xC3\xA9"));
}

TEST(ToAscii, SharingAndEmptyHandles)
{
    const DW_String plain = DW_String::fromCString("plain text");
    const DW_String ascii = plain.toAscii();
    EXPECT_EQ(ascii.token(), plain.token());
    EXPECT_TRUE(DW_String().toAscii().isEmptyHandle());
    // A zero byte inside the handle's bytes ends the converted text.
    DW_String withZero = DW_String::fromCString("x");
    withZero.append("\0\xC3\xA9", 3);
    EXPECT_EQ(withZero.length(), 4u);
    const DW_String converted = withZero.toAscii();
    EXPECT_STREQ(converted.text(), "x");
    DW_String nonAsciiFirst = DW_String::fromCString("\xC3\xA9");
    nonAsciiFirst.append("\0z", 2);
    EXPECT_STREQ(nonAsciiFirst.toAscii().text(), "?");
}

} // namespace
