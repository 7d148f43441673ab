/*
 * Turns keywords, items and comments into lines of ASCII text and passes them to the output buffer
 * through writeBytes. beginRecord starts a record and clears m_keywordWritten, the flag by which
 * writeText, writePlaceholder and writeComment know whether the line already has its keyword.
 * Texts are quoted and escaped by writeText; doubles go through formatDouble, which drops the tail
 * of a 17-digit text when it looks like representation noise. Keywords are also handed to addToSum
 * and items to noteItem. close adds the end record once, and the destructor calls it as well.
 */
#include <recordfile/korfile_ascii_output.h>

#include <recordfile/korfile_text.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Limits on the two digits after the 16th (fraction form) or 17th (point
// form) significant digit, by the first significant digit: below LOW the
// digits are noise over zeros, above HIGH noise under nines.
const int kLow[10] = {0, 3, 5, 5, 9, 9, 9, 9, 18, 18};
const int kHigh[10] = {0, 97, 95, 95, 91, 91, 91, 91, 82, 82};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool unquoted(unsigned char c) { return c >= 33 && c <= 126 && c != '"' && c != '#' && c != '\'' && c != '\\'; }

std::string exponentText(int n)
{
    char e[16];
    std::snprintf(e, sizeof e, "e+%d", n);
    return e;
}

// Fraction form "0.000ddd...": trims at digit 11 when digits 12-15 are all 0
// or all 9 and the rest is noise.
void trimFraction(std::string& s, std::size_t p)
{
    // p is the index of the leading 0, so p + 2 is the first digit after the point. Zeros found
    // there are not significant and are not counted.
    std::size_t i1 = p + 2;
    while (i1 < s.size() && s[i1] == '0')
        ++i1;
    // Digits 16 and 17 decide below, so a text with fewer than 17 significant digits is left as it
    // is.
    if (s.size() - i1 < 17)
        return;
    auto D = [&](int i) { return s[i1 + std::size_t(i) - 1]; };
    const int d1 = D(1) - '0';
    const int v = 10 * (D(16) - '0') + (D(17) - '0');
    const std::string mid = s.substr(i1 + 11, 4);
    if (mid == "0000" && v < kLow[d1]) {
        // Digit 1 is not zero, so the walk back stops there at the latest. 0.10000000000000001
        // ends in 01, which is below kLow[1] = 3, and becomes 0.1.
        std::size_t last = i1 + 10;
        while (s[last] == '0')
            --last;
        s.resize(last + 1);
    } else if (mid == "9999" && v > kHigh[d1]) {
        // The run of nines is dropped and the digit before it goes up by one: 0.29999999999999999
        // ends in 99, above kHigh[2] = 95, and becomes 0.3. A zero after the point also stops the
        // walk, so it turns into the 1 of 0.1.
        std::size_t j = i1 + 10;
        while (s[j] == '9')
            --j;
        if (s[j] == '.') {
            // 0.999... becomes 1.
            s.resize(p);
            s += '1';
        } else {
            ++s[j];
            s.resize(j + 1);
        }
    }
}

// Point form "d.ddd...[e+xx]" or a 17-digit integer: trims at the 17th
// significant digit, scaling the dropped integer digits into "e+N".
void trimPoint(std::string& s, std::size_t p, std::size_t length)
{
    const std::size_t dot = s.find('.', p);
    // k is 1 when the point lies within the digits examined below, and shifts their indexes by one
    // to step over it.
    const int k = dot != std::string::npos && dot - p < 14 ? 1 : 0;
    if (k && length <= 17)
        return;
    const std::size_t ci = p + 16 + std::size_t(k);
    if (ci >= s.size() || !isDigit(s[ci]))
        return;
    int v = 10 * (s[ci] - '0');
    std::size_t ni = ci + 1;
    if (ni < s.size() && s[ni] == '.')
        ++ni;
    if (ni < s.size() && isDigit(s[ni]))
        v += s[ni] - '0';
    std::size_t ti = ci;
    while (ti < s.size() && (isDigit(s[ti]) || s[ti] == '.'))
        ++ti;
    const std::string tail = s.substr(ti);
    const int d1 = s[p] - '0';
    const std::string mid = s.substr(p + 12 + std::size_t(k), 4);
    if (!k && !tail.empty())
        return;
    // End of the integer part. The number of integer digits that a cut removes is measured from
    // here.
    const std::size_t point = k ? dot : ti;

    if (mid == "0000" && v < kLow[d1]) {
        // Starts at the 12th significant digit. In 8.1000000000000001e+30 the walk ends on the 1
        // after the point, and with the tail put back the text is 8.1e+30.
        std::size_t j = p + 11 + std::size_t(k);
        while (s[j] == '0')
            --j;
        std::string r;
        if (k && j == dot) {
            // The tail already holds an exponent, so the integer part stays whole; a second e+N
            // could not follow it.
            if (!tail.empty()) {
                r = s.substr(0, dot);
            } else {
                --j;
                while (s[j] == '0')
                    --j;
                const std::size_t dropped = dot - j - 1;
                r = dropped > 3 ? s.substr(0, j + 1) + exponentText(int(dropped)) : s.substr(0, dot);
            }
        } else if (j > point || (k && j > dot)) {
            r = s.substr(0, j + 1);
        } else {
            // For 12000000000000000 the walk ends on the 2 at index 1 and point is 17, so 15 zeros
            // are dropped and the result is 12e+15. Up to three zeros stay written out, as e+N
            // would not be shorter.
            const std::size_t dropped = point - j - 1;
            r = dropped > 3 ? s.substr(0, j + 1) + exponentText(int(dropped)) : s.substr(0, point);
        }
        s = r + tail;
    } else if (mid == "9999" && v > kHigh[d1]) {
        std::size_t j = p + 11 + std::size_t(k);
        // Nines are passed over on both sides of the point. The index is unsigned, so the loop
        // breaks at p instead of stepping below it.
        while (j >= p && (s[j] == '9' || s[j] == '.')) {
            if (j == p)
                break;
            --j;
        }
        std::string r;
        std::size_t newPoint = point;
        std::size_t cut;
        if (s[j] == '9' || s[j] == '.') {
            // Every digit up to here was 9: "1" in front, all others 0.
            r = s.substr(0, p) + "1";
            // The 1 in front makes the integer part one digit longer. 9.9999999999999999e+22 gives
            // cut 1 and newPoint 2, so one zero is added and the text becomes 10e+22.
            cut = p + 1;
            newPoint = point + 1;
        } else {
            ++s[j];
            r = s.substr(0, j + 1);
            cut = j + 1;
        }
        if (cut < newPoint) {
            const std::size_t zeros = newPoint - cut;
            r += zeros > 3 ? exponentText(int(zeros)) : std::string(zeros, '0');
        }
        s = r + tail;
    }
}

} // namespace

int KorFileAsciiOutput::formatDouble(char* out, std::size_t room, double x)
{
    char text[40];
    KorFile_formatGeneral(text, sizeof text, x, 17);
    std::string s = text;
    const std::size_t p = s[0] == '-' ? 1 : 0;
    const std::size_t length = s.size() - p;
    // Without its sign, a text of 16 characters or fewer cannot hold 17 digits.
    if (length > 16) {
        if (s.compare(p, 2, "0.") == 0)
            trimFraction(s, p);
        else if (isDigit(s[p]) && s[p] != '0')
            trimPoint(s, p, length);
    }
    std::snprintf(out, room, "%s", s.c_str());
    return KorFile_shortenZeros(out, int(std::strlen(out)));
}

KorFileAsciiOutput::KorFileAsciiOutput(KorFileOutputBase* buffer) : KorFileOutput(buffer) {}

KorFileAsciiOutput::~KorFileAsciiOutput()
{
    // A virtual call from a destructor reaches this class's own close. After an explicit close,
    // m_closed keeps it from writing a second end record.
    close();
}

void KorFileAsciiOutput::close()
{
    if (m_recordState != 0 && !m_closed) {
        writeEofRecord();
        m_buffer->writeBytes("\n", 1);
        m_closed = 1;
    }
}

void KorFileAsciiOutput::writePlaceholder()
{
    // The quotes take the keyword's place, so that the item after them is not read as the keyword.
    // The flag keeps it to one pair per record.
    if (!m_keywordWritten) {
        m_buffer->writeBytes("\"\"", 2);
        m_keywordWritten = 1;
    }
}

void KorFileAsciiOutput::writeText(char separator, const char* text)
{
    if (!m_keywordWritten && separator == ' ')
        writePlaceholder();
    if (separator)
        m_buffer->writeBytes(&separator, 1);
    // After a line feed an empty keyword writes nothing more. Its quotes come later from
    // writePlaceholder if an item asks for them, so a record without items can stay an empty line.
    if (!text || !*text) {
        // Two quotes stand for the empty text and, first on a line, for
        // the empty keyword: no second placeholder follows.
        if (separator != '\n') {
            m_buffer->writeBytes("\"\"", 2);
            m_keywordWritten = 1;
        }
        return;
    }
    bool quote = false;
    // A line starting with # is a comment line, and quotes would turn it into a keyword. The
    // escapes below still apply to it.
    if (!(separator == '\n' && text[0] == '#'))
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
            if (!unquoted(*c)) {
                quote = true;
                break;
            }
    std::string out;
    if (quote)
        out += '"';
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        switch (*c) {
        case 8: out += "\\b"; break;
        case 10: out += "\\n"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (*c == '\t' || (*c >= 32 && *c <= 126)) {
                out += char(*c);
            } else {
                char octal[8];
                // The escape has three digits even for small values, so a digit that follows in
                // the text cannot be taken as part of it: byte 200 gives 310, byte 7 gives 007.
                std::snprintf(octal, sizeof octal, "\\%03o", unsigned(*c));
                out += octal;
            }
        }
        // A long text goes out in pieces to keep the string small. The opening quote is in the
        // first piece and the closing one in the last.
        if (out.size() > 4096) {
            m_buffer->writeBytes(out.data(), out.size());
            out.clear();
        }
    }
    if (quote)
        out += '"';
    m_buffer->writeBytes(out.data(), out.size());
}

void KorFileAsciiOutput::beginRecord(const char* keyword)
{
    const char separator = placeRecord(keyword);
    m_keywordWritten = 0;
    addToSum(keyword);
    writeText(separator, keyword);
    // writeText sets the flag itself just for an empty text, so a real keyword is marked here.
    if (keyword && *keyword)
        m_keywordWritten = 1;
}

void KorFileAsciiOutput::writeString(const char* text)
{
    writeText(' ', text);
    // noteItem gets the text as the caller gave it, without quotes and escapes; null counts as
    // empty.
    noteItem(text ? text : "");
}

void KorFileAsciiOutput::writeComment(const char* text)
{
    std::string out;
    if (m_keywordWritten)
        out += ' ';
    out += '#';
    for (const char* c = text ? text : ""; *c; ++c) {
        // A line break inside the comment would end the line and turn the rest into a record, so
        // it is escaped. Other bytes, backslashes included, are copied unchanged.
        switch (*c) {
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: out += *c;
        }
    }
    m_buffer->writeBytes(out.data(), out.size());
}

void KorFileAsciiOutput::writeInt(int64_t v)
{
    writePlaceholder();
    char text[32] = " ";
    // A 64-bit value takes at most 20 characters, so the room suffices and the error code need not
    // be read. to_chars writes no terminating zero, hence the next statement.
    auto r = std::to_chars(text + 1, text + sizeof text - 1, v);
    *r.ptr = 0;
    m_buffer->writeBytes(text, std::size_t(r.ptr - text));
    noteItem(text + 1);
}

void KorFileAsciiOutput::writeUnsigned(uint64_t v)
{
    writePlaceholder();
    char text[32] = " ";
    auto r = std::to_chars(text + 1, text + sizeof text - 1, v);
    *r.ptr = 0;
    m_buffer->writeBytes(text, std::size_t(r.ptr - text));
    noteItem(text + 1);
}

void KorFileAsciiOutput::writeRational(double numerator, double denominator)
{
    char text[96] = " ";
    const int n = KorFile_formatRational(text + 1, sizeof text - 1, numerator, denominator);
    // n does not count the space in front, which is the separator; noteItem gets the text without
    // it.
    m_buffer->writeBytes(text, std::size_t(n + 1));
    noteItem(text + 1);
}

void KorFileAsciiOutput::writeDouble(double x)
{
    char text[64] = " ";
    const int n = formatDouble(text + 1, sizeof text - 1, x);
    m_buffer->writeBytes(text, std::size_t(n + 1));
    noteItem(text + 1);
}
