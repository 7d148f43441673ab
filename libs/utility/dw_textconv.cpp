/*
 * Turns zero-terminated UTF-16 into UTF-8 strings, and UTF-8 strings into ASCII.
 * DW_String::fromUtf16 runs one converter twice, first without a destination to measure, then into
 * a buffer of exactly that size. DW_String::toAscii keeps the leading ASCII bytes and passes the
 * rest, split at zero bytes, to DW_transliterateToAscii, which decodes one sequence at a time and
 * looks up its replacement. The functions share no state and report no errors; unreadable UTF-8
 * simply becomes '?'.
 */
#include <utility/dw_textconv.h>

#include <utility/dw_string.h>

#include <cassert>
#include <cstring>
#include <vector>

namespace {

inline bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Expects a 16-bit value: 0x4100 becomes 0x0041.
inline uint32_t swapUnit(uint32_t u) { return ((u & 0xFF) << 8) | (u >> 8); }

// ASCII replacement of a code point at or above 0x80; "" drops it.
const char* replacementOf(uint32_t c)
{
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    switch (c) {
    case 0x00A0:
    case 0x0207: // kept as the table has it, next to U+202F
    case 0x202F:
        return " ";
    case 0x00B2:
    case 0x2082:
        return "2";
    case 0x00B3:
    case 0x2083:
        return "3";
    case 0x00B5:
        return "u";
    case 0x00B9:
    case 0x2081:
        return "1";
    case 0x2060:
    case 0xFEFF:
        return "";
    case 0x2070:
    case 0x2080:
        return "0";
    case 0x2071:
        return "i";
    case 0x207A:
    case 0x208A:
        return "+";
    case 0x207B:
    case 0x208B:
        return "-";
    case 0x207C:
    case 0x208C:
        return "=";
    case 0x207D:
    case 0x208D:
        return "(";
    case 0x207E:
    case 0x208E:
        return ")";
    case 0x207F:
    case 0x208F:
        return "n";
    case 0x2090:
        return "a";
    case 0x2091:
        return "e";
    case 0x2092:
        return "o";
    case 0x2093:
        return "x";
    case 0x2094:
    case 0x2126:
        return "ohms";
    case 0x2127:
        return "mhos";
    case 0x221A:
        return "sqrt";
    default:
        break;
    }
    // The offset from the block's start is the digit itself: 0x2074 - 0x2070 = 4 gives "4". Digits
    // 0 to 3 are handled in the switch, some of them having code points elsewhere.
    if (c >= 0x2074 && c <= 0x2079)
        return digits[c - 0x2070];
    if (c >= 0x2084 && c <= 0x2089)
        return digits[c - 0x2080];
    // One '?' stands for a whole code point, however many bytes it took.
    return "?";
}

} // namespace

uint32_t DW_utf16ToUtf8(char* destination, uint32_t size, const char16_t* text)
{
    if (!text)
        return 0;
    bool swapped = false;
    if (*text == 0xFEFF) {
        ++text;
    } else if (*text == 0xFFFE) {
        // The mark read with its bytes exchanged means that every following unit is exchanged too.
        // Either mark is consumed and not converted.
        swapped = true;
        ++text;
    }
    auto unitAt = [&](const char16_t* p) -> uint32_t { return swapped ? swapUnit(*p) : uint32_t(*p); };

    uint32_t count = 0;
    // Zero is the same in both byte orders, so the raw unit can be tested for the end.
    while (*text) {
        uint32_t c = unitAt(text++);
        // The check of *text keeps a high surrogate at the very end from pairing with the
        // terminator.
        if (isHighSurrogate(c) && *text && isLowSurrogate(unitAt(text))) {
            // Each half supplies ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(text++) - 0xDC00);
        } else if (isLowSurrogate(c) && *text && isHighSurrogate(unitAt(text))) {
            // Reversed pair: the high one still supplies the upper bits.
            c = 0x10000 + ((unitAt(text++) - 0xD800) << 10) + (c - 0xDC00);
        }
        unsigned char bytes[4];
        uint32_t n;
        // U+00E9 becomes C3 A9. A surrogate without a partner is not rejected but takes the
        // three-byte branch, so D800 becomes ED A0 80.
        if (c < 0x80) {
            bytes[0] = uint8_t(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = uint8_t(0xC0 | (c >> 6));
            bytes[1] = uint8_t(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = uint8_t(0xE0 | (c >> 12));
            bytes[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = uint8_t(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = uint8_t(0xF0 | (c >> 18));
            bytes[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = uint8_t(0x80 | (c & 0x3F));
            n = 4;
        }
        if (destination) {
            // The 64-bit sum cannot wrap. A sequence is never cut: with size 4 and two bytes
            // written, a three-byte one leaves two zero bytes, count becomes 5 and nothing later
            // is stored.
            const bool fits = uint64_t(count) + n <= size;
            for (uint32_t i = 0; i < n && count + i < size; ++i)
                destination[count + i] = fits ? char(bytes[i]) : '\0';
        }
        // Grows even past size, so the result is the full need and a caller can detect truncation.
        count += n;
    }
    if (destination && count < size)
        destination[count] = '\0';
    return count;
}

// At a terminator this returns 0 and still moves the cursor past it, so callers test for the end
// first.
uint32_t DW_utf8Decode(const char** cursor)
{
    if (!cursor || !*cursor)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    const uint32_t lead = *p++;
    uint32_t result;
    if (lead < 0x80) {
        result = lead;
    } else if (lead < 0xC0) {
        // A stray continuation byte is consumed alone, so each one gives its own '?'.
        result = '?';
    } else if (lead >= 0xF8) {
        // No valid length: skip its continuation bytes and give '?'.
        while ((*p & 0xC0) == 0x80)
            ++p;
        result = '?';
    } else {
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // The shift leaves the lead's payload bits: masks 0x1F, 0x0F and 0x07 for one, two and
        // three more bytes. E2 82 AC starts with 2, then 0x82, then 0x20AC.
        result = lead & (0x3F >> more);
        for (int i = 0; i < more; ++i) {
            // A zero byte fails this test too, so a sequence cut off by the end of the text never
            // reads beyond it.
            if ((*p & 0xC0) != 0x80) {
                result = '?'; // the offending byte is read again as the next lead
                break;
            }
            result = (result << 6) | (*p++ & 0x3F);
        }
    }
    *cursor = reinterpret_cast<const char*>(p);
    return result;
}

bool DW_transliterateToAscii(char* destination, const char* source)
{
    bool seen = false;
    if (!source) {
        if (destination)
            *destination = '\0';
        return false;
    }
    while (*source) {
        const unsigned char b = static_cast<unsigned char>(*source);
        if (b < 0x80) {
            if (destination)
                *destination++ = char(b);
            ++source;
            continue;
        }
        seen = true;
        const uint32_t c = DW_utf8Decode(&source);
        // Plain ASCII was copied above, so a value below 0x80 comes from a malformed or overlong
        // sequence. C1 81 decodes to 0x41 but gives '?', not 'A'.
        const char* replacement = c < 0x80 ? "?" : replacementOf(c);
        if (destination) {
            const size_t n = strlen(replacement);
            memcpy(destination, replacement, n);
            destination += n;
        }
    }
    if (destination)
        *destination = '\0';
    return seen;
}

DW_String DW_String::fromUtf16(const char16_t* text)
{
    if (!text)
        return DW_String();
    const uint32_t length = DW_utf16ToUtf8(nullptr, 0, text);
    // Also reached by a text that holds nothing but a byte order mark.
    if (length == 0)
        return adopt(emptyToken());
    // Measured first, so the terminator always fits behind the text.
    char* data = new char[size_t(length) + 1];
    // The text must not change between the two passes, as the buffer fits only the measured
    // length.
    const uint32_t written = DW_utf16ToUtf8(data, length + 1, text);
    assert(written == length && data[length] == '\0');
    (void)written;
    return adopt(new DW_StringTokenGiveCustody(data, length));
}

DW_String DW_String::toAscii() const
{
    const char* text = this->text();
    const uint32_t length = this->length();
    if (!text || length == 0)
        return *this;
    uint32_t first = 0;
    while (first < length && static_cast<unsigned char>(text[first]) < 0x80)
        ++first;
    // A pure ASCII string is returned as it is, without a buffer.
    if (first == length)
        return *this;

    // Each replacement is at most as long as its sequence, except the
    // four-byte words that replace three-byte sequences: 2 x L + 1 suffices.
    std::vector<char> buffer(2 * size_t(length) + 1, '\0');
    memcpy(buffer.data(), text, first);
    char* out = buffer.data() + first;
    // Zero bytes inside the text are copied and the transliteration resumes
    // behind them, segment by segment.
    uint32_t position = first;
    while (position < length) {
        // Bounded by the bytes left, because the search may reach the end of the token without
        // meeting a zero.
        const uint32_t n = uint32_t(strnlen(text + position, length - position));
        if (position + n < length) {
            DW_transliterateToAscii(out, text + position);
        } else {
            // The last segment may lack a terminator inside the token's bytes.
            const std::string segment(text + position, n);
            DW_transliterateToAscii(out, segment.c_str());
        }
        // Replacements contain no zero bytes, so this lands exactly on the terminator just
        // written.
        out += strlen(out);
        position += n;
        if (position < length) {
            *out++ = '\0';
            ++position;
        }
    }
    return fromCString(buffer.data());
}
