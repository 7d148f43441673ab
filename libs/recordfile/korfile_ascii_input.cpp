#include <recordfile/korfile_ascii_input.h>

#include <recordfile/korfile_text.h>

#include <utility/dw_number.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The reader asks the buffer for this much look-ahead at a time: large
// blocks, so that a file is read in few calls and nearly every token lies
// whole inside the window.
constexpr int64_t kWindow = int64_t(1) << 16;
// A token is taken in one sweep only when it ends this far inside the
// window (or the input ends there); longer ones go byte by byte.
constexpr int64_t kSweepRoom = 512;
// The byte-by-byte path refills when fewer bytes than this are left.
constexpr int64_t kRefillBelow = 6;
// Decimal numbers longer than this are read by the general parser.
constexpr std::size_t kShortNumber = 64;
// Integers of up to this many digits fit 63 bits whatever their sign.
constexpr std::ptrdiff_t kQuickDigits = 18;

// Runs of like records (readNumberRun): input read ahead per call. The
// window costs about three times its size while a run is read (twice in the
// read buffer, and the numbers read), so it stays small beside the
// structures read. The numbers are read on the caller's thread: threads
// started per window cost more processor time in starting, stopping and
// sharing the memory map than they saved (measured on a 1M-tetrahedron
// file: 0.33 s with four, 0.22 s with one).
constexpr int64_t kRunWindow = int64_t(512) << 10;
// A run's first call reads at most this share of a window, and each later
// call at most kRunGrowth times what the run read before, so that a run that
// ends at once costs little beside the records it passes.
constexpr int64_t kRunFirstShare = 8;
constexpr int64_t kRunGrowth = 4;
// Integer items of a run fit 32 bits whatever their sign.
constexpr std::ptrdiff_t kRunIntDigits = 9;

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isOctal(int c) { return c >= '0' && c <= '7'; }
int hexValue(int c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Bytes that end a plain token or call for the byte-by-byte path.
struct ByteTable {
    bool special[256] = {};
    ByteTable()
    {
        for (int c : {' ', '\t', '\n', '\r', '\f', '\v', '#', '\'', '"', '\\', '\0'})
            special[c] = true;
    }
};
const ByteTable kBytes;

// The longest token (a quoted text may span lines); the binary and
// compressed encodings refuse longer texts too.
constexpr std::size_t kMaxTokenBytes = 10485760;

// Decimal digits as an unsigned value, saturating as strtoull does.
uint64_t digitsValue(const char* p, const char* end)
{
    uint64_t v = 0;
    for (; p < end; ++p) {
        const uint64_t d = uint64_t(*p - '0');
        if (v > (UINT64_MAX - d) / 10)
            return UINT64_MAX;
        v = v * 10 + d;
    }
    return v;
}

// The decimal number between start and end (sign, digits, point, digits,
// exponent with digits) as strtod reads it: the same correctly rounded
// double, found without the locale and without copying into a string.
// False when the number must be left to the general parser (long texts,
// results out of range).
bool quickDecimal(const char* start, const char* end, double* value)
{
    if (std::size_t(end - start) > kShortNumber)
        return false;
    char text[kShortNumber + 1];
    std::size_t n = 0;
    const char* p = start;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    for (; p < end; ++p)
        text[n++] = (*p == 'D' || *p == 'd') ? 'e' : *p;
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + n, v, std::chars_format::general);
    if (r.ec != std::errc())
        return false;
    *value = negative ? -v : v;
    return true;
}

// An integer item in the narrowest type that holds it; the extreme values of
// a width (65535; -32768 and 32767; ...) take the next one.
void setUnsigned(KorFileItem* item, uint64_t v)
{
    if (v <= 65534)
        item->setUInt16(uint16_t(v));
    else if (v <= 4294967294ull)
        item->setUInt32(uint32_t(v));
    else
        item->setUInt64(v);
}

void setSigned(KorFileItem* item, int64_t v)
{
    if (v >= -32767 && v <= 32766)
        item->setInt16(int16_t(v));
    else if (v >= -2147483647ll && v <= 2147483646ll)
        item->setInt32(int32_t(v));
    else
        item->setInt64(v);
}

// Number recognition of a token; true when the item now holds the number
// (its text is left to the caller), false when the token is a text.
bool recogniseNumber(KorFileItem* item, const char* token)
{
    const char* p = token;
    while (isWhite(static_cast<unsigned char>(*p)))
        ++p;
    const char* start = p;
    bool sign = false;
    if (*p == '+' || *p == '-') {
        sign = true;
        ++p;
    }
    const char* digits = p;
    int mantissa = 0, fraction = 0, exponent = 0;
    while (isDigit(*p)) {
        ++p;
        ++mantissa;
    }
    const char* fractionEnd = p;
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            ++fraction;
        }
        fractionEnd = p;
    }
    if (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (isDigit(*p)) {
            ++p;
            ++exponent;
        }
    }
    if (*p == '/') {
        DW_Rational r;
        const char* message = nullptr;
        const char* end = DW_parseNumber(start, &r, 10, &message);
        if (!message && end && end != start) {
            while (isWhite(static_cast<unsigned char>(*end)))
                ++end;
            if (*end == 0) {
                item->setRational(r);
                return true;
            }
        }
        return false;
    }
    const char* rest = p;
    while (isWhite(static_cast<unsigned char>(*rest)))
        ++rest;
    if (*rest != 0)
        return false;
    if ((fraction || exponent) && (mantissa || fraction)) {
        // An exponent marker without digits is not part of the number.
        double v = 0.0;
        if (!quickDecimal(start, exponent ? p : fractionEnd, &v))
            KorFile_scanDecimal(start, &v);
        if (!(std::fabs(v) <= DBL_MAX))
            return false;
        item->setFloat64(v);
        return true;
    }
    if (!mantissa)
        return false;
    const uint64_t magnitude = digitsValue(digits, digits + mantissa);
    if (!sign) {
        setUnsigned(item, magnitude);
        return true;
    }
    // Signed, saturating as strtoll does.
    if (*start == '-')
        setSigned(item, magnitude >= (uint64_t(1) << 63) ? INT64_MIN : -int64_t(magnitude));
    else
        setSigned(item, magnitude > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(magnitude));
    return true;
}

// Past "[. digits] [e|E [sign] digits]" from p; whether fraction and
// exponent digits were there.
const char* scanFractionAndExponent(const char* p, const char* end, bool* fraction, bool* exponent)
{
    if (p < end && *p == '.') {
        ++p;
        const char* first = p;
        while (p < end && isDigit(*p))
            ++p;
        *fraction = p > first;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        const char* first = p;
        while (p < end && isDigit(*p))
            ++p;
        *exponent = p > first;
    }
    return p;
}

// The common forms of a number token, read while it is checked: digits,
// a minus sign and digits, digits with a fraction and an exponent. True when
// the token is such a number and the item holds it; false leaves the token
// to the full recognition (and changes nothing).
bool quickNumber(KorFileItem* item, const char* token, std::size_t length)
{
    const char* p = token;
    const char* end = token + length;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    uint64_t magnitude = 0;
    while (p < end && isDigit(*p) && p - digits < kQuickDigits) {
        magnitude = magnitude * 10 + uint64_t(*p - '0');
        ++p;
    }
    if (p == end && p > digits) {
        if (negative)
            setSigned(item, -int64_t(magnitude));
        else
            setUnsigned(item, magnitude);
        return true;
    }
    // digits [. digits] [e|E [sign] digits], at least one digit before the
    // exponent; from_chars reads it (and the minus sign) as strtod does.
    while (p < end && isDigit(*p))
        ++p;
    const bool mantissa = p > digits;
    bool fraction = false, exponent = false;
    p = scanFractionAndExponent(p, end, &fraction, &exponent);
    // A real needs fraction or exponent digits and a digit before the
    // exponent; the rest ("5.", "1e", long integers) is the full recognition's.
    if (p != end || !(fraction || exponent) || !(mantissa || fraction) ||
        std::size_t(end - token) > kShortNumber)
        return false;
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(token, end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end || !(std::fabs(v) <= DBL_MAX))
        return false;
    item->setFloat64(v);
    return true;
}

// Bytes a number of a run may hold; any other byte ends the run's form.
struct RunByteTable {
    bool number[256] = {};
    RunByteTable()
    {
        for (int c = '0'; c <= '9'; ++c)
            number[c] = true;
        for (int c : {'-', '+', '.', 'e', 'E'})
            number[c] = true;
    }
};
const RunByteTable kRunBytes;

// An integer item of a run: [-]digits, at most kRunIntDigits of them.
bool runInt(const unsigned char* t, const unsigned char* end, int32_t* value)
{
    const bool negative = *t == '-';
    const unsigned char* p = t + (negative ? 1 : 0);
    if (p == end || end - p > kRunIntDigits)
        return false;
    int32_t v = 0;
    for (; p < end; ++p) {
        if (!isDigit(*p))
            return false;
        v = v * 10 + (*p - '0');
    }
    *value = negative ? -v : v;
    return true;
}

// A real item of a run, as the item reading makes it a double: an integer
// (up to kQuickDigits digits) through its 64-bit value, "-0" included, and
// the decimal forms quickNumber reads through from_chars. Anything else
// (a '+' sign, 'd' exponents, long or out-of-range numbers) is left to the
// item reading.
bool runReal(const unsigned char* t, const unsigned char* end, double* value)
{
    const char* token = reinterpret_cast<const char*>(t);
    const char* stop = reinterpret_cast<const char*>(end);
    const char* p = token;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    while (p < stop && isDigit(*p))
        ++p;
    const bool mantissa = p > digits;
    if (p == stop) {
        if (!mantissa || p - digits > kQuickDigits)
            return false;
        const uint64_t magnitude = digitsValue(digits, p);
        *value = negative ? double(-int64_t(magnitude)) : double(magnitude);
        return true;
    }
    bool fraction = false, exponent = false;
    p = scanFractionAndExponent(p, stop, &fraction, &exponent);
    if (p != stop || !(fraction || exponent) || !(mantissa || fraction) || std::size_t(stop - token) > kShortNumber)
        return false;
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(token, stop, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != stop || !(std::fabs(v) <= DBL_MAX))
        return false;
    *value = v;
    return true;
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Reads the lines of [begin, end) (whole lines; bytes up to limit may be
// looked at) while they have the run's form, into ints and reals (room for
// every line); returns where the first line of another form starts (end
// when every line had it).
const unsigned char* parseRunLines(const unsigned char* begin, const unsigned char* end, const unsigned char* limit,
                                   char keyword, const char* layout, int32_t* ints, double* reals, int32_t* records)
{
    const unsigned char* p = begin;
    while (p < end) {
        const unsigned char* line = p;
        bool ok = *p == static_cast<unsigned char>(keyword);
        ++p;
        for (const char* kind = layout; ok && *kind; ++kind) {
            if (!isBlank(*p)) {
                ok = false;
                break;
            }
            do
                ++p;
            while (isBlank(*p));
            const unsigned char* token = p;
            while (kRunBytes.number[*p])
                ++p;
            if (p == token || !(isBlank(*p) || *p == '\n'))
                ok = false;
            else if (*kind == 'i')
                ok = runInt(token, p, ints++);
            else
                ok = runReal(token, p, reals++);
        }
        if (ok) {
            while (isBlank(*p))
                ++p;
            // "\n\r" is one line end to the record reading: left to it.
            ok = *p == '\n' && !(p + 1 < limit && p[1] == '\r');
        }
        if (!ok)
            return line; // what it wrote is not counted
        ++p;
        ++*records;
    }
    return end;
}

} // namespace

bool KorFileAsciiInput::byteByByteOnly = false;
int64_t KorFileAsciiInput::runWindow = kRunWindow;

int32_t KorFileAsciiInput::readNumberRun(char keyword, const char* layout, KorFileNumberRun* run)
{
    run->records = 0;
    // What nextRecord does first: the current record's line ends.
    if (m_line_.keyword())
        finishLine();
    startRecord();
    m_line_.reset(nullptr);
    if (m_ended || !m_buffer || byteByByteOnly)
        return 0;
    // The run reads at most span bytes in this call: little at first, more
    // as it goes on, so that records of another form met early cost no
    // more than the records read before them. The window is refilled only
    // when it holds less than that, so that bytes are not moved again and
    // again for runs that end at once.
    const int64_t span = std::min(runWindow, std::max(runWindow / kRunFirstShare, kRunGrowth * m_runStreak));
    bool inputEndsHere = false;
    if (m_windowAvailable - m_windowUsed < span) {
        refill(runWindow);
        inputEndsHere = m_windowAvailable < runWindow;
    }
    const unsigned char* begin = m_window + m_windowUsed;
    const int64_t remaining = m_windowAvailable - m_windowUsed;
    // Whole lines, and each line end's next byte in view unless the input
    // ends there.
    const int64_t viewed = std::min(remaining, span);
    const int64_t searched = viewed < remaining || inputEndsHere ? viewed : viewed - 1;
    const void* last = searched > 0 ? memrchr(begin, '\n', std::size_t(searched)) : nullptr;
    if (!last) {
        m_runStreak = 0;
        return 0;
    }
    const unsigned char* end = static_cast<const unsigned char*>(last) + 1;
    const unsigned char* limit = begin + remaining;

    // Room for as many records as the lines in view can hold (each takes at
    // least the keyword, a blank and a digit per item, and the line end),
    // and for the line that ends the run, kept for the next window. Sized
    // by what is in view, not by the whole window: a small file must not
    // cost megabytes of room (under a sanitizer, every byte of it is paid).
    const int64_t items = int64_t(std::strlen(layout));
    const int64_t intItems = std::count(layout, layout + items, 'i');
    const int64_t recordBytes = 2 + 2 * items;
    const int64_t room = (end - begin) / recordBytes + 2;
    if (run->intRoom < room * intItems) {
        run->intStore.reset();
        run->intStore.reset(new int32_t[std::size_t(room * intItems)]);
        run->intRoom = room * intItems;
    }
    if (run->realRoom < room * (items - intItems)) {
        run->realStore.reset();
        run->realStore.reset(new double[std::size_t(room * (items - intItems))]);
        run->realRoom = room * (items - intItems);
    }

    run->ints = run->intStore.get();
    run->reals = run->realStore.get();
    const unsigned char* consumed =
        parseRunLines(begin, end, limit, keyword, layout, run->intStore.get(), run->realStore.get(), &run->records);
    const bool stopped = consumed != end;
    const int32_t records = run->records;
    m_windowUsed += consumed - begin;
    m_runStreak = stopped ? 0 : m_runStreak + (consumed - begin);
    m_line += records;
    if (!inBanner)
        runningSum = int32_t(uint32_t(runningSum) + uint32_t(static_cast<unsigned char>(keyword)) * uint32_t(records));
    return records;
}

KorFileAsciiInput::KorFileAsciiInput(KorFileInputBase* buffer, int32_t firstLine) : KorFileInput(buffer, firstLine)
{
}

KorFileAsciiInput::~KorFileAsciiInput()
{
    m_line_.detachItems();
    for (KorFileItem* item : m_items)
        delete item;
    delete[] m_token;
}

void KorFileAsciiInput::refill(int64_t bytes)
{
    if (!m_buffer)
        return;
    if (m_windowUsed)
        m_buffer->advance(m_windowUsed, 0);
    m_windowUsed = 0;
    m_window = m_buffer->reserve(bytes, &m_windowAvailable, nullptr);
    if (!m_window)
        m_windowAvailable = 0;
}

int KorFileAsciiInput::peek()
{
    if (m_windowAvailable - m_windowUsed < kRefillBelow)
        refill(kWindow);
    return m_windowUsed < m_windowAvailable ? m_window[m_windowUsed] : -1;
}

void KorFileAsciiInput::take()
{
    ++m_windowUsed;
}

void KorFileAsciiInput::finishInput()
{
    refill(kWindow);
    KorFileInput::finishInput();
}

void KorFileAsciiInput::storeByte(char c)
{
    // Room for the byte and the terminator; a quoted text may span many
    // lines, so the capacity is a size_t that doubles without overflow.
    if (m_tokenLength + 2 > m_tokenCapacity) {
        std::size_t capacity = m_tokenCapacity ? m_tokenCapacity : 256;
        while (capacity < m_tokenLength + 2)
            capacity *= 2;
        char* token = new char[capacity];
        if (m_tokenLength)
            std::memcpy(token, m_token, m_tokenLength);
        delete[] m_token;
        m_token = token;
        m_tokenCapacity = capacity;
    }
    m_token[m_tokenLength++] = c;
}

bool KorFileAsciiInput::scanToken(int32_t* kind, const char** text, std::size_t* length)
{
    *kind = PlainToken;
    if (m_ended)
        return false;
    if (m_windowAvailable - m_windowUsed < kSweepRoom)
        refill(kWindow);
    if (m_windowUsed >= m_windowAvailable) {
        m_ended = 1;
        return false;
    }
    // After a refill, a window shorter than the sweep room holds the rest of
    // the input: a token may then end at the window's end.
    const bool inputEndsHere = m_windowAvailable - m_windowUsed < kSweepRoom;
    const unsigned char* w = m_window;
    const int64_t end = m_windowAvailable;
    int64_t i = m_windowUsed;
    while (i < end && (w[i] == ' ' || w[i] == '\t'))
        ++i;
    if (i < end && !byteByByteOnly) {
        int64_t j = i;
        while (j < end && !kBytes.special[w[j]])
            ++j;
        const bool ended = j < end ? isWhite(w[j]) || (w[j] == '#' && j > i) : inputEndsHere;
        if (ended) {
            // The window of an input held in memory is all of it: the cap
            // of the byte-by-byte path holds here too.
            if (std::size_t(j - i) > kMaxTokenBytes) {
                m_windowUsed = i;
                noteDamaged("a text of more than 10 MB");
                return false;
            }
            m_windowUsed = j;
            if (j == i)
                return false; // the end of the line
            *text = reinterpret_cast<const char*>(w + i);
            *length = std::size_t(j - i);
            return true;
        }
    }
    m_windowUsed = i;
    return scanTokenByteByByte(kind, text, length);
}

bool KorFileAsciiInput::scanTokenByteByByte(int32_t* kind, const char** text, std::size_t* length)
{
    if (peek() < 0) {
        m_ended = 1;
        return false;
    }
    int c;
    while ((c = peek()) == ' ' || c == '\t')
        take();
    if (c < 0) {
        m_ended = 1;
        return false;
    }
    m_tokenLength = 0;
    int quote = 0;
    bool comment = false;
    bool quotedSeen = false;
    bool continuation = false;
    bool escapePending = false;
    while ((c = peek()) >= 0) {
        // No writer puts a NUL byte into the text, and a token can grow
        // only so far: past either the input is not this encoding (a file
        // of zeros would otherwise become one token of its size).
        if (c == 0) {
            noteDamaged("a NUL byte: binary data, not text");
            return false;
        }
        if (m_tokenLength > kMaxTokenBytes) {
            noteDamaged("a text of more than 10 MB");
            return false;
        }
        if (comment) {
            if (c == '\r' || c == '\n')
                break;
            storeByte(char(c));
            take();
            continue;
        }
        if (c == '\\') {
            take();
            quotedSeen = true;
            const int d = peek();
            if (d < 0) {
                escapePending = true;
                break;
            }
            if (d == '\r' || d == '\n') {
                take();
                if (d == '\r' && peek() == '\n')
                    take();
                ++m_line;
                continuation = true;
                break;
            }
            if (quote == '\'') {
                storeByte(char(d));
                take();
            } else if (isOctal(d)) {
                int value = 0;
                for (int i = 0; i < 3 && isOctal(peek()); ++i) {
                    value = value * 8 + (peek() - '0');
                    take();
                }
                storeByte(char(value & 0xFF));
            } else if (d == 'x') {
                take();
                int value = 0;
                for (int i = 0; i < 2 && hexValue(peek()) >= 0; ++i) {
                    value = value * 16 + hexValue(peek());
                    take();
                }
                storeByte(char(value));
            } else {
                take();
                switch (d) {
                case 'b': storeByte(8); break;
                case 'f': storeByte(12); break;
                case 'n': storeByte(10); break;
                case 'r': storeByte(13); break;
                case 't': storeByte(9); break;
                case 'B': storeByte(0); break;
                default: storeByte(char(d)); break;
                }
            }
            continue;
        }
        if (quote) {
            take();
            if (c == quote)
                quote = 0;
            else
                storeByte(char(c));
            continue;
        }
        if (c == '\'' || c == '"') {
            take();
            quote = c;
            quotedSeen = true;
            continue;
        }
        if (isWhite(c))
            break;
        if (c == '#') {
            if (m_tokenLength == 0 && !quotedSeen) {
                take();
                comment = true;
                continue;
            }
            break;
        }
        storeByte(char(c));
        take();
    }
    *kind = comment ? CommentToken : quotedSeen ? QuotedToken : PlainToken;
    if ((c < 0 && quote) || escapePending)
        m_endedInsideQuote = true;
    if (m_tokenLength == 0 && !quotedSeen && !continuation)
        return false;
    storeByte(0);
    --m_tokenLength;
    *text = m_token;
    *length = m_tokenLength;
    return true;
}

const char* KorFileAsciiInput::nextToken(int32_t* kind)
{
    int32_t k = PlainToken;
    const char* text = nullptr;
    std::size_t length = 0;
    const bool got = scanToken(&k, &text, &length);
    if (kind)
        *kind = k;
    if (!got)
        return nullptr;
    if (text != m_token) {
        m_tokenLength = 0;
        for (std::size_t i = 0; i < length; ++i)
            storeByte(text[i]);
        storeByte(0);
        --m_tokenLength;
    }
    return m_token;
}

const char* KorFileAsciiInput::keepText(const char* text, std::size_t length)
{
    if (m_textsUsed + length + 1 > m_texts.size()) {
        // The store moves: the items that refer to it take their texts first.
        for (std::size_t k = 0; k < m_itemsUsed; ++k)
            m_items[k]->keepView();
        std::size_t size = m_texts.empty() ? 4096 : m_texts.size();
        while (size < m_textsUsed + length + 1)
            size *= 2;
        m_texts.resize(size);
    }
    char* out = m_texts.data() + m_textsUsed;
    std::memcpy(out, text, length);
    out[length] = 0;
    m_textsUsed += length + 1;
    return out;
}

KorFileItem* KorFileAsciiInput::freshItem()
{
    if (m_itemsUsed == m_items.size())
        m_items.push_back(new KorFileItem);
    return m_items[m_itemsUsed++];
}

void KorFileAsciiInput::startRecord()
{
    m_line_.detachItems();
    m_itemsUsed = 0;
    m_textsUsed = 0;
}

void KorFileAsciiInput::parseToken(KorFileItem* item, const char* token)
{
    if (quickNumber(item, token, std::strlen(token)) || recogniseNumber(item, token))
        item->attachText(DW_String::fromCString(token));
    else
        item->setString(token);
}

void KorFileAsciiInput::finishLine()
{
    int32_t kind;
    const char* text;
    std::size_t length;
    while (scanToken(&kind, &text, &length)) {
    }
    // The input ended before the line's end. The record-file writers end
    // every line, so in their files the record may be cut. A file without
    // the header line (an old-style export, a hand-written file) may end
    // its last line without a line end: its record is whole, unless the
    // input ended inside a quoted text.
    const int c = m_ended ? -1 : peek();
    if (c < 0) {
        if (m_headerLine || m_endedInsideQuote)
            noteEndedInside();
        m_ended = 1;
        return;
    }
    take();
    if ((c == '\r' && peek() == '\n') || (c == '\n' && peek() == '\r'))
        take();
    ++m_line;
}

const char* KorFileAsciiInput::nextRecord()
{
    for (;;) {
        if (m_line_.keyword())
            finishLine();
        startRecord();
        m_line_.reset(nullptr);
        if (m_ended)
            return nullptr;
        int32_t kind = PlainToken;
        const char* text = nullptr;
        std::size_t length = 0;
        const bool got = scanToken(&kind, &text, &length);
        if (!got && m_ended)
            return nullptr;
        if (kind == CommentToken) {
            // A "#" alone gives a comment record without a comment.
            const char* comment = got ? keepText(text, length) : nullptr;
            m_line_.reset("");
            m_line_.setComment(comment);
            if (isBannerLine(comment))
                continue;
        } else {
            m_line_.reset(got ? keepText(text, length) : "");
        }
        if (readBannerRecord(m_line_.keyword())) {
            if (m_ended)
                return nullptr;
            continue;
        }
        addToSum(m_line_.keyword());
        return m_line_.keyword();
    }
}

KorFileItem* KorFileAsciiInput::nextItem()
{
    int32_t kind = PlainToken;
    const char* token = nullptr;
    std::size_t length = 0;
    if (!scanToken(&kind, &token, &length))
        return KorFileItem_none();
    const char* text = keepText(token, length);
    if (kind == CommentToken) {
        m_line_.setComment(text);
        return KorFileItem_none();
    }
    KorFileItem* item = freshItem();
    if (kind == PlainToken && (quickNumber(item, text, length) || recogniseNumber(item, text)))
        item->attachTextView(text);
    else
        item->setStringView(text);
    m_line_.addItem(item);
    noteItem(text);
    return item;
}

const char* KorFileAsciiInput::recordComment()
{
    while (nextItem() != KorFileItem_none()) {
    }
    return m_line_.comment();
}

void KorFileAsciiInput::skipLine()
{
    finishLine();
}
