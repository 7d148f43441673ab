// Hand-written scanner of the 2D command language. At each position it takes
// the longest text that a rule matches and, between rules matching the same
// length, the earlier rule: blanks, integers, numbers with a fraction or an
// exponent, the line end, the keywords, quoted strings, "on"/"off", comments,
// and any other single byte. A token of any length is handled without a fixed
// work area, so a hostile text cannot end the process.

#include <zp2d/cmdlang/zpcs_scanner.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace Zp2d {

// The scan position lives in the buffer, so a suspended text resumes where it stopped once it is
// made current again.
struct ZpcsBuffer {
    std::vector<char> bytes; // the text followed by two zero bytes
    // Counts the text only, without the two closing zero bytes.
    size_t length = 0;
    size_t pos = 0;
};

namespace {

// Where synonyms share a code, the first in the table is the spelling that zpcs_keywordSpelling
// returns.
struct Keyword {
    const char* spelling;
    int code;
};

// Every spelling with its code; synonyms share one code.
const Keyword kKeywords[] = {
    {"app_exit", ZPCS_APP_EXIT}, {"save", ZPCS_SAVE}, {"outputs", ZPCS_OUTPUTS},
    {"interpolation", ZPCS_INTERPOLATION}, {"cie", ZPCS_CIE}, {"shift", ZPCS_SHIFT}, {"print", ZPCS_PRINT},
    {"sort", ZPCS_SORT}, {"hide", ZPCS_HIDE}, {"inputs", ZPCS_INPUTS}, {"x", ZPCS_X}, {"y", ZPCS_Y},
    {"z", ZPCS_Z}, {"xygraph", ZPCS_XYGRAPH}, {"xsection", ZPCS_XSECTION}, {"draw", ZPCS_DRAW},
    {"polar", ZPCS_POLAR}, {"probe", ZPCS_PROBE}, {"load", ZPCS_LOAD}, {"delete", ZPCS_DELETE},
    {"select", ZPCS_SELECT}, {"all", ZPCS_ALL}, {"spc", ZPCS_SPC}, {"none", ZPCS_NONE}, {"auto", ZPCS_AUTO},
    {"show", ZPCS_SHOW}, {"zoom", ZPCS_ZOOM}, {"normal", ZPCS_NORMAL}, {"view", ZPCS_VIEW}, {"mesh", ZPCS_MESH},
    {"edges", ZPCS_EDGES}, {"mat", ZPCS_MAT}, {"materials", ZPCS_MAT}, {"vectors", ZPCS_VECTORS},
    {"measured", ZPCS_MEASURED}, {"cutline", ZPCS_CUTLINE}, {"light", ZPCS_LIGHT}, {"points", ZPCS_POINTS},
    {"grid", ZPCS_GRID}, {"rsm", ZPCS_RSM}, {"hrx", ZPCS_HRX}, {"at", ZPCS_AT}, {"electrodes", ZPCS_ELECTRODES},
    {"junctions", ZPCS_JUNCTIONS}, {"profile", ZPCS_PROFILE}, {"dydx", ZPCS_DYDX}, {"contours", ZPCS_CONTOURS},
    {"axes", ZPCS_AXES}, {"label", ZPCS_LABEL}, {"key", ZPCS_KEY}, {"opaque", ZPCS_OPAQUE},
    {"right", ZPCS_RIGHT}, {"max", ZPCS_MAX}, {"min", ZPCS_MIN}, {"nsteps", ZPCS_NSTEPS}, {"incr", ZPCS_INCR},
    {"increment", ZPCS_INCR}, {"left", ZPCS_LEFT}, {"impurity", ZPCS_IMPURITY}, {"electrical", ZPCS_ELECTRICAL},
    {"previous", ZPCS_PREVIOUS}, {"out", ZPCS_OUT}, {"mag", ZPCS_MAG}, {"style", ZPCS_STYLE},
    {"type", ZPCS_TYPE}, {"lines", ZPCS_LINES}, {"fill", ZPCS_FILL}, {"linear", ZPCS_LINEAR},
    {"outline", ZPCS_OUTLINE}, {"color", ZPCS_COLOR}, {"colour", ZPCS_COLOR}, {"apply", ZPCS_APPLY},
    {"to", ZPCS_TO}, {"cosh", ZPCS_COSH}, {"from", ZPCS_FROM}, {"xscale", ZPCS_XSCALE},
    {"yscale", ZPCS_YSCALE}, {"zscale", ZPCS_ZSCALE}, {"xaxis", ZPCS_XAXIS}, {"yaxis", ZPCS_YAXIS},
    {"window", ZPCS_WINDOW}, {"sinh", ZPCS_SINH}, {"convert", ZPCS_CONVERT}, {"beam", ZPCS_BEAM},
    {"scale", ZPCS_SCALE}, {"footer", ZPCS_FOOTER}, {"eval", ZPCS_EVAL}, {"zaxis", ZPCS_ZAXIS},
    {"title", ZPCS_TITLE}, {"main", ZPCS_MAIN}, {"sub", ZPCS_SUB}, {"annot", ZPCS_ANNOT},
    {"annotation", ZPCS_ANNOT}, {"hypot", ZPCS_HYPOT}, {"function", ZPCS_FUNCTION}, {"range", ZPCS_RANGE},
    {"background", ZPCS_BG}, {"bg", ZPCS_BG}, {"fg", ZPCS_FG}, {"foreground", ZPCS_FG},
    {"angle", ZPCS_ANGLE}, {"replace", ZPCS_REPLACE}, {"overlay", ZPCS_OVERLAY}, {"dark", ZPCS_DARK},
    {"border", ZPCS_BORDER}, {"quit", ZPCS_QUIT}, {"width", ZPCS_WIDTH}, {"reset", ZPCS_RESET},
    {"help", ZPCS_HELP}, {"regions", ZPCS_REGIONS}, {"user", ZPCS_USER}, {"asin", ZPCS_ASIN},
    {"graph", ZPCS_GRAPH}, {"size", ZPCS_SIZE}, {"threed", ZPCS_THREED}, {"log", ZPCS_LOG},
    {"log10", ZPCS_LOG10}, {"exp", ZPCS_EXP}, {"acos", ZPCS_ACOS}, {"mark", ZPCS_MARK},
    {"sequence", ZPCS_SEQUENCE}, {"abs", ZPCS_ABS}, {"sin", ZPCS_SIN}, {"cos", ZPCS_COS}, {"tan", ZPCS_TAN},
    {"atan", ZPCS_ATAN}, {"frequency", ZPCS_FREQUENCY}, {"zero", ZPCS_ZERO}, {"sqrt", ZPCS_SQRT},
    {"smith", ZPCS_SMITH}, {"group", ZPCS_GROUP}, {"duplicate", ZPCS_DUPLICATE},
    {"depletion", ZPCS_DEPLETION}, {"sign", ZPCS_SIGN}, {"region", ZPCS_REGION}, {"param", ZPCS_PARAM},
};

// The terminal names, by code - ZPCS_APP_EXIT; synonyms are named once.
const char* const kKeywordNames[] = {
    "APP_EXIT", "SAVE", "OUTPUTS", "INTERPOLATION", "CIE", "SHIFT", "PRINT", "SORT", "HIDE", "INPUTS", "X",
    "Y", "Z", "XYGRAPH", "XSECTION", "DRAW", "POLAR", "PROBE", "LOAD", "DELETE", "SELECT", "ALL", "SPC",
    "NONE", "AUTO", "SHOW", "ZOOM", "NORMAL", "VIEW", "MESH", "EDGES", "MAT", "VECTORS", "MEASURED",
    "CUTLINE", "LIGHT", "POINTS", "GRID", "RSM", "HRX", "AT", "ELECTRODES", "JUNCTIONS", "PROFILE", "DYDX",
    "CONTOURS", "AXES", "LABEL", "KEY", "OPAQUE", "RIGHT", "MAX", "MIN", "NSTEPS", "INCR", "LEFT",
    "IMPURITY", "ELECTRICAL", "PREVIOUS", "OUT", "MAG", "STYLE", "TYPE", "LINES", "FILL", "LINEAR",
    "OUTLINE", "COLOR", "APPLY", "TO", "COSH", "FROM", "XSCALE", "YSCALE", "ZSCALE", "XAXIS", "YAXIS",
    "WINDOW", "SINH", "CONVERT", "BEAM", "SCALE", "FOOTER", "EVAL", "ZAXIS", "TITLE", "MAIN", "SUB",
    "ANNOT", "HYPOT", "FUNCTION", "RANGE", "BG", "FG", "ANGLE", "REPLACE", "OVERLAY", "DARK", "BORDER",
    "QUIT", "WIDTH", "RESET", "HELP", "REGIONS", "USER", "ASIN", "GRAPH", "SIZE", "THREED", "LOG", "LOG10",
    "EXP", "ACOS", "MARK", "SEQUENCE", "ABS", "SIN", "COS", "TAN", "ATAN", "FREQUENCY", "ZERO", "SQRT",
    "SMITH", "GROUP", "DUPLICATE", "DEPLETION", "SIGN", "REGION", "PARAM",
};
// zpcs_tokenName indexes the names by code minus ZPCS_APP_EXIT. This checks their number only; the
// order has to be kept by hand.
static_assert(sizeof(kKeywordNames) / sizeof(kKeywordNames[0]) == ZPCS_PARAM - ZPCS_APP_EXIT + 1,
              "one terminal name per keyword code");

// The one text that zpcs_yylex reads, shared by all callers. The pointer does not own the buffer,
// and null reads as the end of the text.
ZpcsBuffer* g_current = nullptr;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A carriage return is not a blank: it reaches the parser as a token of its own, as the line end
// does.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

size_t digitRun(const char* s, size_t p, size_t end)
{
    size_t q = p;
    while (q < end && isDigit(s[q]))
        ++q;
    return q - p;
}

// Length of an exponent part ([eE][+-]?digit+) at p, 0 when there is none.
size_t exponentLength(const char* s, size_t p, size_t end)
{
    if (p >= end || (s[p] != 'e' && s[p] != 'E'))
        return 0;
    // The sign counts only if a digit follows. "e-12" gives 4, while "e-" gives 0 and leaves the
    // "e" to be scanned as separate text.
    size_t q = p + 1;
    if (q < end && (s[q] == '+' || s[q] == '-'))
        ++q;
    const size_t digits = digitRun(s, q, end);
    return digits == 0 ? 0 : q + digits - p;
}

// digit* "." digit+ exponent? | digit+ exponent
size_t floatLength(const char* s, size_t p, size_t end)
{
    // "2.5e3" has one whole digit, a mantissa of 3 and an exponent of 2, which makes 5; "3e2"
    // gives 3 by the second form. "5." gives 0, as a point needs a digit after it, so it scans as
    // the integer 5 and a single ".".
    const size_t whole = digitRun(s, p, end);
    size_t best = 0;
    if (p + whole < end && s[p + whole] == '.') {
        const size_t fraction = digitRun(s, p + whole + 1, end);
        if (fraction > 0) {
            const size_t mantissa = whole + 1 + fraction;
            best = mantissa + exponentLength(s, p + mantissa, end);
        }
    }
    if (whole > 0)
        best = std::max(best, [&] {
            const size_t e = exponentLength(s, p + whole, end);
            return e == 0 ? size_t(0) : whole + e;
        }());
    return best;
}

// The longest quoted string at p (which holds a quote): an inner quote must
// follow a backslash, the closing quote may follow anything. 0 when no quote
// closes it.
size_t stringLength(const char* s, size_t p, size_t end)
{
    size_t close = 0;
    // A line end does not stop the search, so a string can run over several lines; a zero byte
    // does stop it.
    for (size_t q = p + 1; q < end && s[q] != '\0'; ++q) {
        if (s[q] != '"')
            continue;
        // A quote after a backslash is remembered too, and closes the string if no later quote
        // does. The text "a\"b" with its outer quotes has length 6, but "a\" alone ends at the
        // escaped quote with length 4. Zero can stand for "none" because a closing quote lies
        // after p.
        close = q;
        if (s[q - 1] != '\\')
            break;
    }
    return close == 0 ? 0 : close - p + 1;
}

// There is no check for a word boundary: "xmin" scans as x and then min. code is written only when
// a keyword matches.
size_t keywordLength(const char* s, size_t p, size_t end, int* code)
{
    size_t best = 0;
    for (const Keyword& k : kKeywords) {
        if (k.spelling[0] != s[p])
            continue;
        const size_t n = std::strlen(k.spelling);
        // Comparing lengths makes the table order irrelevant, so "log10" wins over "log". The
        // bound is tested before memcmp so that it stays within the text.
        if (n > best && p + n <= end && std::memcmp(s + p, k.spelling, n) == 0) {
            best = n;
            *code = k.code;
        }
    }
    return best;
}

size_t onOffLength(const char* s, size_t p, size_t end)
{
    if (p + 3 <= end && std::memcmp(s + p, "off", 3) == 0)
        return 3;
    if (p + 2 <= end && std::memcmp(s + p, "on", 2) == 0)
        return 2;
    return 0;
}

// "%d" of a digit run; a run beyond the 32-bit range saturates.
int intValue(const char* s, size_t n)
{
    // The test after each digit keeps v small enough that the next multiplication cannot overflow.
    // 2147483647 is returned as it is, 2147483648 as INT_MAX. No sign occurs here, since a minus
    // is a token of its own.
    long long v = 0;
    for (size_t i = 0; i < n; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > INT_MAX)
            return INT_MAX;
    }
    return int(v);
}

// "%lf" in the C locale whatever locale the program runs in.
double doubleValue(const char* s, size_t n)
{
    // Created once on first use and kept for the life of the process. Under a locale with a
    // decimal comma, plain strtod would stop at the point and read 2.5 as 2.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    // The copy ends exactly after the matched characters, so strtod_l cannot read on into the text
    // that follows.
    const std::string text(s, n);
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

// Compares the whole word, case included. "on" and "off" are not in the table and give false.
bool zpcs_isKeyword(const std::string& word)
{
    for (const Keyword& k : kKeywords)
        if (word == k.spelling)
            return true;
    return false;
}

// For a code with synonyms the result is the earlier entry, such as "mat" rather than "materials".
// A code without a keyword gives null, which callers must expect.
const char* zpcs_keywordSpelling(int code)
{
    for (const Keyword& k : kKeywords)
        if (k.code == code)
            return k.spelling;
    return nullptr;
}

const char* zpcs_tokenName(int code)
{
    // Holds the name of a single byte. Such a result is valid only until the same thread asks for
    // another byte's name; the other names are literals and last.
    static thread_local std::string scratch;
    if (code == ZPCS_END)
        return "END";
    if (code >= ZPCS_APP_EXIT && code <= ZPCS_PARAM)
        return kKeywordNames[code - ZPCS_APP_EXIT];
    switch (code) {
    case ZPCS_INT: return "INT";
    case ZPCS_FLOAT: return "FLOAT";
    case ZPCS_STRING: return "STRING";
    case ZPCS_ONOFF: return "ONOFF";
    case ZPCS_COMMENT: return "COMMENT";
    case '\n': return "'\\n'";
    case '\r': return "'\\r'";
    case '\t': return "'\\t'";
    default: break;
    }
    if (code > 0 && code < 256) {
        char buffer[16];
        // Printable bytes are shown as themselves, such as 'a'; others in hexadecimal, so 233
        // becomes '\xe9'.
        if (code >= 32 && code < 127)
            std::snprintf(buffer, sizeof buffer, "'%c'", char(code));
        else
            std::snprintf(buffer, sizeof buffer, "'\\x%02x'", code);
        scratch = buffer;
        return scratch.c_str();
    }
    return "?";
}

// Only the member of value that belongs to the token is written; the others keep what earlier
// tokens left, so the token code decides which one to read.
int zpcs_yylex(ZpcsSemantic& value)
{
    ZpcsBuffer* b = g_current;
    if (!b)
        return ZPCS_END;
    const char* s = b->bytes.data();
    const size_t end = b->length;
    size_t& p = b->pos;
    for (;;) {
        // A zero byte ends the text even before its length is reached. The position stays put, so
        // further calls report the end again.
        if (p >= end || s[p] == '\0')
            return ZPCS_END;
        if (!isBlank(s[p]))
            break;
        while (p < end && isBlank(s[p]))
            ++p;
    }
    const char c = s[p];
    const size_t start = p;

    if (isDigit(c) || c == '.') {
        const size_t whole = digitRun(s, p, end);
        const size_t real = floatLength(s, p, end);
        // The longer match wins: "1.5" has real 3 against whole 1, while "12" has real 0 and
        // becomes an integer. A point with no digit after it matches neither and falls through to
        // the single byte below.
        if (real > whole) {
            value.doubleValue = doubleValue(s + start, real);
            p += real;
            return ZPCS_FLOAT;
        }
        if (whole > 0) {
            value.intValue = intValue(s + start, whole);
            p += whole;
            return ZPCS_INT;
        }
    } else if (c >= 'a' && c <= 'z') {
        int code = 0;
        const size_t keyword = keywordLength(s, p, end, &code);
        const size_t onOff = onOffLength(s, p, end);
        // On equal length the keyword would win, as the earlier rule.
        if (keyword > 0 && keyword >= onOff) {
            p += keyword;
            return code;
        }
        if (onOff > 0) {
            value.text.assign(s + start, onOff);
            p += onOff;
            return ZPCS_ONOFF;
        }
    } else if (c == '"') {
        const size_t n = stringLength(s, p, end);
        // An unclosed quote is not an error here: the quote alone becomes a token and scanning
        // goes on right behind it.
        if (n > 0) {
            // n includes both quotes, hence n - 2. Backslashes stay in the text. A long string is
            // cut in the value only; the position still moves past all of it.
            value.text.assign(s + start + 1, std::min<size_t>(n - 2, kZpcsStringMax));
            p += n;
            return ZPCS_STRING;
        }
    } else if (c == '#') {
        size_t q = p;
        while (q < end && s[q] != '\n' && s[q] != '\0')
            ++q;
        // The value keeps the "#", and the line end is left in place because the parser needs it
        // as the next token.
        value.text.assign(s + start, std::min<size_t>(q - start, kZpcsTextMax));
        p = q;
        return ZPCS_COMMENT;
    }
    ++p;
    // Without the cast, bytes from 128 up would come out negative where char is signed and could
    // not be told apart from codes by value; 0xE9 has to give 233.
    return static_cast<unsigned char>(c);
}

// Copies the text, so the caller's bytes may go away afterwards. The new buffer becomes current
// and the former one is not freed, so a caller that nests scans must save it first and delete this
// one when done. A negative length counts as empty.
ZpcsBuffer* zpcs_yy_scan_bytes(const char* bytes, int length)
{
    auto* b = new ZpcsBuffer;
    const size_t n = length > 0 ? size_t(length) : 0;
    b->bytes.assign(n + 2, '\0');
    if (n > 0)
        std::memcpy(b->bytes.data(), bytes, n);
    b->length = n;
    g_current = b;
    return b;
}

ZpcsBuffer* zpcs_yy_current_buffer()
{
    return g_current;
}

// Frees nothing; whoever switches away still has to delete the former buffer.
void zpcs_yy_switch_to_buffer(ZpcsBuffer* buffer)
{
    g_current = buffer;
}

// Runs the real scanner so that a "#" inside a quoted string is not taken for a comment. It looks
// at the first line only and returns length when there is no comment.
size_t zpcs_commentStart(const char* bytes, size_t length)
{
    ZpcsBuffer* const outer = g_current;
    ZpcsBuffer* const b = zpcs_yy_scan_bytes(bytes, int(std::min<size_t>(length, INT_MAX)));
    size_t start = length;
    ZpcsSemantic value;
    for (;;) {
        // Taken before the blanks are skipped, so they belong to the result: "save  # x" gives 4,
        // the end of the keyword, not 6.
        const size_t before = b->pos;
        const int token = zpcs_yylex(value);
        if (token == ZPCS_COMMENT)
            start = before;
        if (token == ZPCS_COMMENT || token == ZPCS_END || token == '\n')
            break;
    }
    zpcs_yy_delete_buffer(b);
    // Must follow the deletion, which sets g_current to null; without it an outer parse would find
    // its text ended.
    g_current = outer;
    return start;
}

void zpcs_yy_delete_buffer(ZpcsBuffer* buffer)
{
    // Otherwise the next zpcs_yylex would read freed memory. Deleting a buffer that is not current
    // leaves the scan in progress alone.
    if (buffer == g_current)
        g_current = nullptr;
    delete buffer;
}

} // namespace Zp2d
