/*
 * Converts between doubles and decimal text without regard to the process locale. Writing goes
 * through to_chars, with optional shortening of trailing zeros. Reading copies the accepted
 * characters into a normalised string and gives that to strtod_l with a fixed C locale.
 */
#include <recordfile/korfile_text.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <strings.h>

int KorFile_formatGeneral(char* out, std::size_t room, double x, int precision)
{
    auto r = std::to_chars(out, out + room - 1, x, std::chars_format::general, precision);
    *r.ptr = 0;
    return int(r.ptr - out);
}

// Works in place: 1000000 ends in six zeros and becomes 1e+6, while 1500000 has five and stays.
// The suffix is shorter than the zeros it replaces, so it always fits. A text of zeros alone is
// left as it is.
int KorFile_shortenZeros(char* text, int length)
{
    int zeros = 0;
    while (zeros < length && text[length - 1 - zeros] == '0')
        ++zeros;
    if (zeros > 5 && zeros < length)
        return length - zeros + std::snprintf(text + length - zeros, 8, "e+%d", zeros);
    return length;
}

int KorFile_formatFloat64(char* out, std::size_t room, double x)
{
    return KorFile_shortenZeros(out, KorFile_formatGeneral(out, room, x, 16));
}

int KorFile_formatRational(char* out, std::size_t room, double numerator, double denominator)
{
    int n = KorFile_formatGeneral(out, room, numerator, 6);
    // With six digits each, 1 and 3 give 1/3, while 0/5 gives 0 and 2/1 gives 2.
    if (numerator != 0.0 && denominator != 1.0) {
        out[n++] = '/';
        n += KorFile_formatGeneral(out + n, room - n, denominator, 6);
    }
    return n;
}

namespace {
locale_t cLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

const char* KorFile_scanDecimal(const char* text, double* value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    std::string s;
    if (*p == '+' || *p == '-')
        s += *p++;
    // Infinities and NaN as strtod reads them, so that the text written for
    // a non-finite double reads back as that value.
    for (const char* word : {"infinity", "inf", "nan"}) {
        const std::size_t n = std::strlen(word);
        if (strncasecmp_l(p, word, n, cLocale()) == 0) {
            s += word;
            *value = strtod_l(s.c_str(), nullptr, cLocale());
            return p + n;
        }
    }
    bool digits = false;
    while (isDigit(*p)) {
        s += *p++;
        digits = true;
    }
    if (*p == '.') {
        s += *p++;
        while (isDigit(*p)) {
            s += *p++;
            digits = true;
        }
    }
    if (!digits)
        return text;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        // The exponent is taken only if a digit follows, so for 1e the value is 1 and the result
        // points at the e. D is rewritten as e because strtod does not know it: 1.5D3 is read as
        // 1.5e3.
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit(*q)) {
            s += 'e';
            s.append(p + 1, q);
            while (isDigit(*q))
                s += *q++;
            p = q;
        }
    }
    *value = strtod_l(s.c_str(), nullptr, cLocale());
    return p;
}
