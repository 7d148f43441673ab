#include "dw_number.h"

#include "dw_charclass.h"

#include <cmath>
#include <cstdint>

void DW_messageString(int level, const char* text);

namespace {

const char kNullString[] = "Null string supplied.";
const char kNullDestination[] = "Null destination supplied.";
const char kOverflow[] = "Variable overflow.";
const char kNotANumber[] = "ERROR: String does not start with a number.";
const char kNoRational[] = "Could not parse rational number.";

// A failure goes to the caller's message pointer when there is one, else
// (when it has a long form) to the message facility.
void fail(const char** message, const char* shortText, int level, const char* longText)
{
    if (message)
        *message = shortText;
    else if (longText)
        DW_messageString(level, longText);
}

int digitValue(unsigned char c)
{
    if (DW_isDigit(c))
        return c - '0';
    if (DW_isLetter(c))
        return (c | 0x20) - 87;
    return 99;
}

int prefixRadix(unsigned char c)
{
    switch (c | 0x20) {
    case 'b': return 2;
    case 'q': return 4;
    case 'o': return 8;
    case 'd': return 10;
    case 'x': return 16;
    default: return 0;
    }
}

struct Prefix {
    const unsigned char* p;
    bool negative = false;
    bool seen = false;
    int radix = 10;
};

// Sign, white space and radix prefix, shared by the floating and integer forms.
Prefix readPrefix(const unsigned char* p, int radix)
{
    Prefix r{p};
    while (DW_isWhite(*p))
        ++p;
    if (*p == '-' || *p == '+') {
        r.negative = *p == '-';
        ++p;
        while (DW_isWhite(*p))
            ++p;
    }
    if (radix > 0) {
        r.radix = radix;
        if (p[0] == '0' && DW_isLetter(p[1])) {
            r.seen = true;
            if (prefixRadix(p[1]) == radix)
                p += 2;
        }
    } else if (*p == '0') {
        r.radix = radix == 0 ? 8 : -radix;
        while (*p == '0')
            ++p;
        if (int prefixed = prefixRadix(*p); prefixed && DW_isLetter(*p)) {
            r.radix = prefixed;
            ++p;
        }
        r.seen = true;
    } else {
        r.radix = radix == 0 ? 10 : -radix;
    }
    r.p = p;
    return r;
}

bool isDigitOf(unsigned char c, int radix) { return DW_isAlnum(c) && digitValue(c) < radix; }

bool isExponentLetter(unsigned char c) { return c == 'd' || c == 'D' || c == 'e' || c == 'E'; }

// Scales v by radix^e one step at a time, as the format defines it, but stops
// once the value can no longer change (zero) or has overflowed, so a huge
// exponent cannot stall the reader.
bool scale(double& v, int64_t e, double radix)
{
    for (; e < 0 && v != 0.0 && std::isfinite(v); ++e)
        v /= radix;
    for (; e > 0 && v != 0.0; --e) {
        v *= radix;
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// Powers of ten for the rational form: by 1e8 while eight or more remain,
// then by ten; stops early once the value is zero or infinite.
double timesTenTo(double v, int64_t e)
{
    while (e >= 8 && v != 0.0 && std::isfinite(v)) {
        v *= 1e8;
        e -= 8;
    }
    while (e > 0 && v != 0.0 && std::isfinite(v)) {
        v *= 10.0;
        --e;
    }
    while (e <= -8 && v != 0.0 && std::isfinite(v)) {
        v /= 1e8;
        e += 8;
    }
    while (e < 0 && v != 0.0 && std::isfinite(v)) {
        v /= 10.0;
        ++e;
    }
    return v;
}

// Exponents past this are far beyond any finite double; clamping keeps the
// accumulators defined for any text.
const int64_t kExponentClamp = 1000000000;

int64_t clampExponent(int64_t e)
{
    return e > kExponentClamp ? kExponentClamp : (e < -kExponentClamp ? -kExponentClamp : e);
}

// Decimal mantissa of the rational form. Digits beyond what a signed 64-bit
// integer holds are dropped and counted in the exponent instead of wrapping.
struct Mantissa {
    int64_t m = 0;
    int64_t x = 0;
    bool any = false;

    void integerDigit(int d)
    {
        any = true;
        if (m > (INT64_MAX - d) / 10)
            ++x;
        else
            m = m * 10 + d;
    }
    void fractionDigit(int d)
    {
        any = true;
        if (m <= (INT64_MAX - d) / 10) {
            m = m * 10 + d;
            --x;
        }
    }
};

const unsigned char* readExponent(const unsigned char* p, int64_t& exponent)
{
    bool negative = false;
    while (*p == '+' || *p == '-') {
        if (*p == '-')
            negative = !negative;
        ++p;
    }
    int64_t e = 0;
    while (DW_isDigit(*p)) {
        if (e < kExponentClamp)
            e = e * 10 + (*p - '0');
        ++p;
    }
    exponent = clampExponent(exponent + (negative ? -e : e));
    return p;
}

const unsigned char* readDecimal(const unsigned char* p, Mantissa& mantissa)
{
    while (DW_isDigit(*p))
        mantissa.integerDigit(*p++ - '0');
    if (*p == '.' && DW_isDigit(p[1])) {
        ++p;
        while (DW_isDigit(*p))
            mantissa.fractionDigit(*p++ - '0');
    }
    if (isExponentLetter(*p))
        p = readExponent(p + 1, mantissa.x);
    return p;
}

// The 100 divisors tried when reducing a fraction: 2, 3, 5, 7, 9, 11 and the
// primes from 13 to 523.
const double kDivisors[100] = {
    2, 3, 5, 7, 9, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67,
    71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167,
    173, 179, 181, 191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277,
    281, 283, 293, 307, 311, 313, 317, 331, 337, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397, 401,
    409, 419, 421, 431, 433, 439, 443, 449, 457, 461, 463, 467, 479, 487, 491, 499, 503, 509, 521, 523,
};

bool whole(double v) { return std::floor(v) == v; }

void divideOut(double& n, double& d, const double& bound)
{
    for (double divisor : kDivisors) {
        if (divisor * divisor > bound)
            break;
        while (whole(n / divisor) && whole(d / divisor)) {
            n /= divisor;
            d /= divisor;
        }
    }
}

} // namespace

DW_Rational DW_Rational::fromDouble(double x)
{
    DW_Rational r;
    r.numerator = x;
    r.denominator = 1.0;
    if (x != 0.0 && x > -1.0 && x < 1.0)
        r.reduce();
    return r;
}

void DW_Rational::reduce()
{
    double n = numerator;
    double d = denominator;
    const bool negative = (n < 0) != (d < 0);
    n = std::fabs(n);
    d = std::fabs(d);
    if (n == 0.0) {
        numerator = 0.0;
        denominator = 1.0;
        return;
    }
    if (n < 1.0) {
        while (n < 1.0) {
            n *= 2.0;
            d *= 2.0;
        }
        n = std::floor(n * 1e15 + 0.5);
        d = d * 1e15;
    }
    if (n <= d) {
        if (whole(d / n)) {
            d = d / n;
            n = 1.0;
        } else {
            divideOut(n, d, n);
        }
    } else {
        if (whole(n / d)) {
            n = n / d;
            d = 1.0;
        } else {
            divideOut(n, d, d);
        }
    }
    numerator = negative ? -n : n;
    denominator = d;
}

const char* DW_parseNumber(const char* text, double* destination, int radix, const char** message)
{
    if (!text) {
        fail(message, kNullString, 8, "DW_parseNumber():  Null string supplied.");
        return nullptr;
    }
    if (!destination)
        fail(message, kNullDestination, 8, "DW_parseNumber():  Null destination supplied.");

    Prefix prefix = readPrefix(reinterpret_cast<const unsigned char*>(text), radix);
    const unsigned char* p = prefix.p;
    const int r = prefix.radix;
    bool seen = prefix.seen;
    double v = 0.0;
    int64_t e = 0;

    while (isDigitOf(*p, r)) {
        v = v * r + digitValue(*p++);
        seen = true;
        if (!std::isfinite(v)) {
            fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
            return text;
        }
    }
    if (*p == '.') {
        ++p;
        // Fraction digits that no longer fit are dropped rather than
        // accumulated to infinity: a long fraction must not read as inf.
        while (isDigitOf(*p, r)) {
            const double next = v * r + digitValue(*p++);
            if (std::isfinite(next)) {
                v = next;
                e = clampExponent(e - 1);
            }
            seen = true;
        }
    }
    if (!seen) {
        fail(message, kNotANumber, 0, nullptr);
        return text;
    }
    if (isExponentLetter(*p)) {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-')
            negativeExponent = *p++ == '-';
        int64_t x = 0;
        while (DW_isDigit(*p)) {
            x = x * 10 + (*p++ - '0');
            if (x > INT32_MAX) {
                fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
                return text;
            }
        }
        e = clampExponent(e + (negativeExponent ? -x : x));
    }
    if (!scale(v, e, r)) {
        fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
        return text;
    }
    if (destination)
        *destination = prefix.negative ? -v : v;
    return reinterpret_cast<const char*>(p);
}

const char* DW_parseNumber(const char* text, int* destination, int radix, const char** message)
{
    if (!text) {
        fail(message, kNullString, 8, "DW_parseNumber():  Null string supplied.");
        return nullptr;
    }
    if (!destination)
        fail(message, kNullDestination, 8, "DW_parseNumber():  Null destination supplied.");

    Prefix prefix = readPrefix(reinterpret_cast<const unsigned char*>(text), radix);
    const unsigned char* p = prefix.p;
    const int r = prefix.radix;
    bool seen = prefix.seen;
    int64_t a = 0;
    while (isDigitOf(*p, r)) {
        a = a * r + digitValue(*p++);
        seen = true;
        if (a > INT32_MAX) {
            fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
            return text;
        }
    }
    if (destination)
        *destination = static_cast<int>(prefix.negative ? -a : a);
    return seen ? reinterpret_cast<const char*>(p) : text;
}

const char* DW_parseNumber(const char* text, DW_Rational* destination, int, const char** message)
{
    if (!text) {
        fail(message, kNullString, 8, "DW_parseNumber(DW_Rational):  Null string supplied.");
        return nullptr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (DW_isWhite(*p))
        ++p;
    bool negative = false;
    while (*p == '+' || *p == '-') {
        if (*p == '-')
            negative = !negative;
        ++p;
    }
    Mantissa top;
    p = readDecimal(p, top);
    if (!top.any) {
        fail(message, kNoRational, 8, "DW_parseNumber(DW_Rational):  Could not parse rational number.");
        return text;
    }
    Mantissa bottom;
    bool negativeBottom = false;
    if (*p == '/') {
        ++p;
        while (*p == '+' || *p == '-') {
            if (*p == '-')
                negativeBottom = !negativeBottom;
            ++p;
        }
        p = readDecimal(p, bottom);
    } else {
        bottom.m = 1;
    }

    int64_t m1 = top.m, x1 = top.x, m2 = bottom.m, x2 = bottom.x;
    while (m1 >= 10 && m1 % 10 == 0) {
        m1 /= 10;
        ++x1;
    }
    while (m2 >= 10 && m2 % 10 == 0) {
        m2 /= 10;
        ++x2;
    }
    if (x1 < 0) {
        x2 -= x1;
        x1 = 0;
    }
    if (x2 < 0) {
        x1 -= x2;
        x2 = 0;
    }
    const int64_t low = x1 < x2 ? x1 : x2;
    x1 -= low;
    x2 -= low;
    if (x1 >= 301 && x1 <= 499) {
        x2 = 300 - x1;
        x1 = 300;
    } else if (x2 >= 301 && x2 <= 499) {
        x1 = 300 - x2;
        x2 = 300;
    }
    if (m2 == 0)
        m2 = 1;

    if (!destination) {
        fail(message, kNullDestination, 1, "DW_parseNumber(DW_Rational):  Null destination supplied. (OK)");
        return reinterpret_cast<const char*>(p);
    }
    destination->numerator = timesTenTo(static_cast<double>(negative ? -m1 : m1), x1);
    destination->denominator = timesTenTo(static_cast<double>(negativeBottom ? -m2 : m2), x2);
    return reinterpret_cast<const char*>(p);
}
