/*
 * Parses text into doubles, 32-bit integers and numerator/denominator pairs, and takes common
 * factors out of such pairs. The double and integer parsers share one start that handles null
 * arguments, white space, sign and radix, then gather digits themselves. The rational parser is
 * decimal and stays in 64-bit integers until its last step. A parser returns the position behind
 * the number, the unchanged text on failure, or null for null text. Character tests read a class
 * table built at compile time, which is also exported.
 */
#include <utility/dw_number.h>

#include <utility/dw_message.h>
#include <utility/dw_string.h>

#include <cmath>
#include <cstring>
#include <limits>


namespace {

// Each byte gets exactly one bit, so a wider class is a union of bits and one AND tests
// membership. The letters a-f and g-z, in either case, have separate bits, which lets a mask pick
// out hexadecimal letters.
constexpr uint32_t classOf(int c)
{
    if (c == '&') return 0x00000001u;
    if (c == '@') return 0x00000002u;
    if (c == 0x08 || c == 0x7F) return 0x00000004u;
    if (c == ':') return 0x00000008u;
    if (c == 0x0D) return 0x00000020u;
    if (c == '$') return 0x00000040u;
    if (c >= '0' && c <= '9') return 0x00000080u;
    if (c == '.') return 0x00000100u;
    if (c == '=') return 0x00000200u;
    if (c == '!' || c == '(' || c == ')' || c == '*' || c == ',') return 0x00000400u;
    if (c == 0x0C) return 0x00000800u;
    if (c >= 'g' && c <= 'z') return 0x00001000u;
    if (c >= 'a' && c <= 'f') return 0x00002000u;
    if (c == 0x0A) return 0x00004000u;
    if (c == '-') return 0x00008000u;
    if (c >= 0x80) return 0x00010000u;
    if (c == '\'' || c == '[' || c == ']' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}' || c == '~')
        return 0x00020000u;
    if (c == '%') return 0x00040000u;
    if (c == '+') return 0x00080000u;
    if (c == '?') return 0x00100000u;
    if (c == ';') return 0x00200000u;
    if (c == '/') return 0x00400000u;
    if (c == ' ') return 0x00800000u;
    if (c == 0x09) return 0x01000000u;
    if (c >= 'G' && c <= 'Z') return 0x02000000u;
    if (c >= 'A' && c <= 'F') return 0x04000000u;
    if (c == '_') return 0x08000000u;
    if (c == '#' || c == '<' || c == '>') return 0x10000000u;
    if (c == 0x0B) return 0x20000000u;
    if (c == '\\') return 0x40000000u;
    if (c == '"') return 0x80000000u;
    return 0x00000010u; // the other control bytes
}

struct ClassTable {
    uint32_t entries[256];
};

constexpr ClassTable makeTable()
{
    ClassTable t{};
    for (int c = 0; c < 256; ++c)
        t.entries[c] = classOf(c);
    return t;
}

constexpr ClassTable kTable = makeTable();

// 2, 3, 5, 7, 9, 11, then every prime from 13 to 523.
constexpr double kDivisors[100] = {
    2,   3,   5,   7,   9,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,
    71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167,
    173, 179, 181, 191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277,
    281, 283, 293, 307, 311, 313, 317, 331, 337, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397, 401,
    409, 419, 421, 431, 433, 439, 443, 449, 457, 461, 463, 467, 479, 487, 491, 499, 503, 509, 521, 523};

const char kNullString[] = "Null string supplied.";
const char kNullDestination[] = "Null destination supplied.";
const char kOverflow[] = "Variable overflow.";
const char kNoNumber[] = "ERROR: String does not start with a number.";
const char kNoRational[] = "Could not parse rational number.";

void report(int32_t level, const char* text)
{
    DW_messageString(level, text);
}

// A given message pointer takes the short text and keeps the message facility quiet. Without one,
// a null longText makes the failure silent. Nothing is stored when all goes well, so a caller that
// tests the pointer must set it beforehand.
void fail(const char** message, const char* shortText, int32_t level, const char* longText)
{
    if (message)
        *message = shortText;
    else if (longText)
        report(level, longText);
}

inline bool is(unsigned char c, uint32_t mask)
{
    return (kTable.entries[c] & mask) != 0;
}

// Digit value for the radix parsers: decimal digits as themselves, letters of
// either case from 10 (a) to 35 (z); anything else is no digit.
inline int digitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 folds upper case to lower: 'F' (0x46) becomes 0x66, which is 102, and 102 -
    // 87 = 15.
    if (is(c, DW_ClassLetter))
        return (c | 0x20) - 87;
    // Above the largest accepted radix, 36, so the comparison with the radix rejects it.
    return 99;
}

inline bool isDigitOf(unsigned char c, int radix)
{
    return is(c, DW_ClassAlphanumeric) && digitValue(c) < radix;
}

const unsigned char* skipWhite(const unsigned char* p)
{
    while (is(*p, DW_ClassWhiteSpace))
        ++p;
    return p;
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

// Sign, prefix and radix selection shared by the floating-point and integer
// forms. Returns the position of the first digit.
const unsigned char* selectRadix(const unsigned char* p, int radixArgument, bool* negative, int* radix, bool* seen)
{
    // The radix chosen below is not range-checked here; both callers refuse values outside 2 to 36
    // before reading digits.
    p = skipWhite(p);
    *negative = false;
    if (*p == '-' || *p == '+') {
        *negative = *p == '-';
        // White space may also follow the sign, so "- 5" reads as -5.
        p = skipWhite(p + 1);
    }
    *seen = false;
    // Beyond -36 no radix is meant; negating INT_MIN would be undefined.
    const int detected = radixArgument < -36 ? 0 : -radixArgument;
    if (radixArgument > 0) {
        *radix = radixArgument;
        // A prefix is skipped only when it names the fixed radix. With 16, "0x1F" starts at the 1,
        // while "0b1" is left whole because b is a hexadecimal digit, giving 0xB1.
        if (p[0] == '0' && is(p[1], DW_ClassLetter)) {
            if (prefixRadix(p[1]) == radixArgument)
                p += 2;
            *seen = true;
        }
    } else if (*p == '0') {
        *radix = radixArgument == 0 ? 8 : detected;
        // The zeros are consumed before the prefix is looked for, so seen must be set here or a
        // plain "0" would count as no number. With argument 0, "017" is octal 15; with -10 it is
        // 17.
        while (*p == '0')
            ++p;
        if (const int r = prefixRadix(*p)) {
            if (is(*p, DW_ClassLetter)) {
                *radix = r;
                ++p;
            }
        }
        *seen = true;
    } else {
        *radix = radixArgument == 0 ? 10 : detected;
    }
    return p;
}

// Scales by the radix once per unit, as repeated single steps would; a value
// that has reached 0 or infinity stays there, so those steps are skipped.
double scale(double v, int radix, int64_t exponent)
{
    // The exponent can reach about two billion, so stopping at 0 or infinity is what keeps input
    // such as "0e2000000000" from looping that long.
    if (exponent < 0) {
        for (int64_t i = exponent; i < 0 && v != 0 && std::isfinite(v); ++i)
            v /= radix;
    } else {
        for (int64_t i = 0; i < exponent && v != 0 && std::isfinite(v); ++i)
            v *= radix;
    }
    return v;
}

// value × 10^exponent, eight powers at a time while at least eight remain.
double powerOfTen(double value, int64_t exponent)
{
    // An exponent of 19 takes two steps of 1e8 and three of 10, which means fewer roundings than
    // nineteen single steps.
    if (exponent > 0) {
        for (; exponent >= 8 && value != 0 && std::isfinite(value); exponent -= 8)
            value *= 1e8;
        for (; exponent > 0 && value != 0 && std::isfinite(value); --exponent)
            value *= 10;
    } else {
        for (; exponent <= -8 && value != 0 && std::isfinite(value); exponent += 8)
            value /= 1e8;
        for (; exponent < 0 && value != 0 && std::isfinite(value); ++exponent)
            value /= 10;
    }
    return value;
}

bool isWhole(double x)
{
    // Doubles of 2^52 and above have no fraction bits and pass; NaN fails because it equals
    // nothing.
    return x == std::floor(x);
}

// Divides both by the table's divisors while both stay whole, stopping at the
// first divisor whose square exceeds the bound (the current smaller value).
void reduceBy(double& n, double& d, bool numeratorBounds)
{
    // Infinity divides by anything and stays whole: nothing to take out.
    if (!std::isfinite(n) || !std::isfinite(d))
        return;
    for (double divisor : kDivisors) {
        // The bound is read again for each divisor, so it shrinks with the value. For 6/8,
        // dividing by 2 gives 3/4, and then 3 * 3 exceeds 3 and ends the loop.
        if (divisor * divisor > (numeratorBounds ? n : d))
            break;
        while (isWhole(n / divisor) && isWhole(d / divisor)) {
            n /= divisor;
            d /= divisor;
        }
    }
}

// Decimal digits into a signed 64-bit mantissa; false when it would overflow.
bool accumulate(int64_t& m, unsigned char c)
{
    const int64_t digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined. With m at 922337203685477580,
    // a 7 still fits and an 8 is refused, leaving m unchanged.
    if (m > (std::numeric_limits<int64_t>::max() - digit) / 10)
        return false;
    m = m * 10 + digit;
    return true;
}

// An exponent text: a run of signs then decimal digits (into a 32-bit value).
bool readExponent(const unsigned char*& p, int64_t& exponent)
{
    // Each minus flips the sign, so "--5" is 5. A text without digits succeeds with exponent 0, so
    // "1e" reads as 1 with the e consumed.
    bool negative = false;
    while (*p == '+' || *p == '-')
        negative ^= *p++ == '-';
    int64_t e = 0;
    while (*p >= '0' && *p <= '9') {
        e = e * 10 + (*p++ - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow. On failure the position has
        // already moved, and the callers return the start of the text instead.
        if (e > std::numeric_limits<int32_t>::max())
            return false;
    }
    exponent = negative ? -e : e;
    return true;
}

// What the real and the integer parser begin with: a null text is refused
// (null), a null destination only reported; then the sign and the radix.
const unsigned char* startNumber(const char* text, const void* destination, int radixArgument, const char** message,
                                 bool* negative, int* radix, bool* seen)
{
    // The output parameters are left unset on this path, so callers must test for null before
    // using them.
    if (!text) {
        fail(message, kNullString, 8, "DW_parseNumber():  Null string supplied.");
        return nullptr;
    }
    // Parsing goes on, which lets a caller find where a number ends without storing it. A message
    // can therefore be set although the returned position has advanced.
    if (!destination)
        fail(message, kNullDestination, 8, "DW_parseNumber():  Null destination supplied.");
    return selectRadix(reinterpret_cast<const unsigned char*>(text), radixArgument, negative, radix, seen);
}

} // namespace

const uint32_t DW_charClassTable[256] = {
#define DW_ROW(r) kTable.entries[r], kTable.entries[r + 1], kTable.entries[r + 2], kTable.entries[r + 3], \
    kTable.entries[r + 4], kTable.entries[r + 5], kTable.entries[r + 6], kTable.entries[r + 7]
    DW_ROW(0),   DW_ROW(8),   DW_ROW(16),  DW_ROW(24),  DW_ROW(32),  DW_ROW(40),  DW_ROW(48),  DW_ROW(56),
    DW_ROW(64),  DW_ROW(72),  DW_ROW(80),  DW_ROW(88),  DW_ROW(96),  DW_ROW(104), DW_ROW(112), DW_ROW(120),
    DW_ROW(128), DW_ROW(136), DW_ROW(144), DW_ROW(152), DW_ROW(160), DW_ROW(168), DW_ROW(176), DW_ROW(184),
    DW_ROW(192), DW_ROW(200), DW_ROW(208), DW_ROW(216), DW_ROW(224), DW_ROW(232), DW_ROW(240), DW_ROW(248),
#undef DW_ROW
};

const char* DW_parseNumber(const char* text, double* destination, int radixArgument, const char** message)
{
    bool negative;
    bool seen;
    int radix;
    const unsigned char* p = startNumber(text, destination, radixArgument, message, &negative, &radix, &seen);
    if (!p)
        return nullptr;
    if (radix < 2 || radix > 36) {
        fail(message, kNoNumber, 0, nullptr);
        return text;
    }
    // All digits go into one value and the exponent counts the places after the point: "12.34"
    // gives 1234 and -2, and the scaling happens once at the end. The destination is written only
    // after every check has passed.
    double v = 0;
    int64_t exponent = 0;
    while (isDigitOf(*p, radix)) {
        v = v * radix + digitValue(*p++);
        seen = true;
        if (!std::isfinite(v)) {
            fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
            return text;
        }
    }
    if (*p == '.') {
        ++p;
        // Fraction digits that no longer fit are dropped instead of
        // accumulated to infinity: a long fraction must not read as overflow.
        while (isDigitOf(*p, radix)) {
            // The position advances even for a dropped digit, so the returned pointer still lies
            // behind the whole fraction.
            const double next = v * radix + digitValue(*p++);
            if (std::isfinite(next)) {
                v = next;
                --exponent;
            }
            seen = true;
        }
    }
    if (!seen) {
        fail(message, kNoNumber, 0, nullptr);
        return text;
    }
    // Reached only when the letter was not a digit of the radix: in radix 16, "1e2" has already
    // been read as 0x1E2, which is 482. The exponent's digits are decimal but it counts powers of
    // the radix, so "0b1e3" with argument 0 is 8.
    if (*p == 'd' || *p == 'D' || *p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-')
            negativeExponent = *p++ == '-';
        int64_t e = 0;
        while (*p >= '0' && *p <= '9') {
            e = e * 10 + (*p++ - '0');
            if (e > std::numeric_limits<int32_t>::max()) {
                fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
                return text;
            }
        }
        // The written exponent adds to the fraction count: "1.5e3" has 15 and -1 + 3 = 2, giving
        // 1500.
        exponent += negativeExponent ? -e : e;
    }
    v = scale(v, radix, exponent);
    if (!std::isfinite(v)) {
        fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
        return text;
    }
    if (destination)
        *destination = negative ? -v : v;
    return reinterpret_cast<const char*>(p);
}

const char* DW_parseNumber(const char* text, int32_t* destination, int radixArgument, const char** message)
{
    bool negative;
    bool seen;
    int radix;
    const unsigned char* p = startNumber(text, destination, radixArgument, message, &negative, &radix, &seen);
    if (!p)
        return nullptr;
    // Unlike the double parser, this one stores 0 and reports nothing for an unusable radix; the
    // unchanged position is the only sign.
    if (radix < 2 || radix > 36) {
        if (destination)
            *destination = 0;
        return text;
    }
    int64_t a = 0;
    while (isDigitOf(*p, radix)) {
        a = a * radix + digitValue(*p++);
        seen = true;
        // The magnitude is tested before the sign is applied, so results run from -2147483647 to
        // 2147483647. Testing after each digit keeps the 64-bit sum far from its own limit, and an
        // overflow leaves the destination untouched.
        if (a > std::numeric_limits<int32_t>::max()) {
            fail(message, kOverflow, 1, "DW_parseNumber():  Variable overflow.");
            return text;
        }
    }
    // Text without digits stores 0 and sends no message, so the caller has to compare the returned
    // position with the text.
    if (destination)
        *destination = int32_t(negative ? -a : a);
    return seen ? reinterpret_cast<const char*>(p) : text;
}

const char* DW_parseNumber(const char* text, DW_Rational* destination, int, const char** message)
{
    if (!text) {
        fail(message, kNullString, 8, "DW_parseNumber(DW_Rational):  Null string supplied.");
        return nullptr;
    }
    // Every rejection goes through here before the destination is written, so a failed parse
    // leaves the caller's pair as it was.
    const auto noRational = [&] {
        fail(message, kNoRational, 8, "DW_parseNumber(DW_Rational):  Could not parse rational number.");
        return text;
    };
    const unsigned char* p = skipWhite(reinterpret_cast<const unsigned char*>(text));
    bool negative1 = false;
    while (*p == '+' || *p == '-')
        negative1 ^= *p++ == '-';
    // Mantissas and exponents beyond their integer types are rejected rather
    // than left to wrap.
    int64_t m1 = 0;
    int64_t x1 = 0;
    bool seen = false;
    while (*p >= '0' && *p <= '9') {
        if (!accumulate(m1, *p++))
            return noRational();
        seen = true;
    }
    // Fraction digits extend the same integer mantissa while x1 counts them down: "1.5" becomes 15
    // and -1, with no rounding.
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            if (!accumulate(m1, *p++))
                return noRational();
            --x1;
            seen = true;
        }
    }
    if (!seen)
        return noRational();
    if (*p == 'D' || *p == 'E' || *p == 'd' || *p == 'e') {
        ++p;
        int64_t e;
        if (!readExponent(p, e))
            return noRational();
        x1 += e;
    }
    bool negative2 = false;
    int64_t m2 = 1;
    int64_t x2 = 0;
    if (*p == '/') {
        ++p;
        while (*p == '+' || *p == '-')
            negative2 ^= *p++ == '-';
        // From here the denominator's digits replace the default of 1. Unlike the numerator, it
        // may have none, which the zero test further down handles.
        m2 = 0;
        while (*p >= '0' && *p <= '9') {
            if (!accumulate(m2, *p++))
                return noRational();
        }
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') {
                if (!accumulate(m2, *p++))
                    return noRational();
                --x2;
            }
        }
        if (*p == 'D' || *p == 'E' || *p == 'd' || *p == 'e') {
            ++p;
            int64_t e;
            if (!readExponent(p, e))
                return noRational();
            x2 += e;
        }
    }
    // Trailing zeros move into the exponent so that the two sides can cancel powers of ten:
    // "2000/300" becomes 2 with 3 and 3 with 2, and ends as 20/3. The test for at least 10 also
    // stops a zero mantissa from looping forever.
    while (m1 >= 10 && m1 % 10 == 0) {
        m1 /= 10;
        ++x1;
    }
    while (m2 >= 10 && m2 % 10 == 0) {
        m2 /= 10;
        ++x2;
    }
    // A negative exponent crosses the bar as a positive one, keeping both sides whole. For
    // "1.5/0.25", 15 with -1 over 25 with -2 becomes 15 with 1 over 25 with 0, which is 150/25.
    if (x1 < 0) {
        x2 -= x1;
        x1 = 0;
    }
    if (x2 < 0) {
        x1 -= x2;
        x2 = 0;
    }
    const int64_t smaller = x1 < x2 ? x1 : x2;
    x1 -= smaller;
    x2 -= smaller;
    // At least one exponent is 0 by now. Since doubles end near 1.8e308, the power beyond 300
    // moves to the other side with its sign changed: 320 and 0 become 300 and -20, and the ratio
    // stays the same.
    if (x1 >= 301 && x1 <= 499) {
        x2 = 300 - x1;
        x1 = 300;
    } else if (x2 >= 301 && x2 <= 499) {
        x1 = 300 - x2;
        x2 = 300;
    }
    // A missing or zero denominator counts as 1, so "3/" and "3/0" both give 3/1.
    if (m2 == 0)
        m2 = 1;
    // The mantissas become doubles only here, after all digit and exponent work was done in
    // integers.
    const double numerator = powerOfTen(double(negative1 ? -m1 : m1), x1);
    const double denominator = powerOfTen(double(negative2 ? -m2 : m2), x2);
    if (destination) {
        destination->numerator = numerator;
        destination->denominator = denominator;
    } else {
        fail(message, kNullDestination, 1, "DW_parseNumber(DW_Rational):  Null destination supplied. (OK)");
    }
    return reinterpret_cast<const char*>(p);
}

DW_Rational DW_Rational::fromDouble(double x)
{
    DW_Rational r;
    r.numerator = x;
    r.denominator = 1;
    // Only nonzero magnitudes below 1 are turned into fractions; 2.5 stays 2.5/1.
    if (x != 0 && x > -1 && x < 1)
        r.reduce();
    return r;
}

void DW_Rational::reduce()
{
    double n = numerator;
    double d = denominator;
    // The sign is taken off first and put back on the numerator at the end, so a negative
    // denominator comes out positive.
    const bool negative = (n < 0) != (d < 0);
    n = std::fabs(n);
    d = std::fabs(d);
    // Zero must leave here, because the doubling loop below would never bring it up to 1.
    if (n == 0) {
        numerator = 0;
        denominator = 1;
        return;
    }
    if (n < 1) {
        // Doubling both sides keeps the ratio, and rounding at 1e15 then removes the binary tail
        // of a decimal fraction. For 0.1/1, four doublings give 1.6/16, then 1.6e15/1.6e16, which
        // ends as 1/10.
        while (n < 1) {
            n *= 2;
            d *= 2;
        }
        n = std::floor(n * 1e15 + 0.5);
        d = d * 1e15;
    }
    // When the smaller side divides the larger, the quotient is the answer at once: 0.25 arrives
    // as 1e15/4e15 and becomes 1/4. Otherwise the smaller side bounds the divisor search.
    if (n <= d) {
        if (isWhole(d / n)) {
            d = d / n;
            n = 1;
        } else {
            reduceBy(n, d, true);
        }
    } else {
        // The mirrored case: 6/3 becomes 2/1 directly, and other pairs are bounded by the
        // denominator.
        if (isWhole(n / d)) {
            n = n / d;
            d = 1;
        } else {
            reduceBy(n, d, false);
        }
    }
    numerator = negative ? -n : n;
    denominator = d;
}
