#include "korfile_ascii_input.h"

#include "korfile_text.h"

#include <dw_number.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
const int64_t kWindow = 100;
const int64_t kRefillBelow = 6;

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
} // namespace

KorFileAsciiInput::KorFileAsciiInput(KorFileInputBase* buffer, int32_t firstLine) : KorFileInput(buffer, firstLine)
{
}

KorFileAsciiInput::~KorFileAsciiInput()
{
    delete[] m_token;
}

void KorFileAsciiInput::refill()
{
    if (!m_buffer)
        return;
    if (m_windowUsed)
        m_buffer->advance(m_windowUsed, 0);
    m_windowUsed = 0;
    m_window = m_buffer->reserve(kWindow, &m_windowAvailable, nullptr);
    if (!m_window)
        m_windowAvailable = 0;
}

int KorFileAsciiInput::peek()
{
    if (m_windowAvailable - m_windowUsed < kRefillBelow)
        refill();
    return m_windowUsed < m_windowAvailable ? m_window[m_windowUsed] : -1;
}

void KorFileAsciiInput::take()
{
    ++m_windowUsed;
}

void KorFileAsciiInput::finishInput()
{
    refill();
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

const char* KorFileAsciiInput::nextToken(int32_t* kind)
{
    if (kind)
        *kind = PlainToken;
    if (m_ended)
        return nullptr;
    if (peek() < 0) {
        m_ended = 1;
        return nullptr;
    }
    int c;
    while ((c = peek()) == ' ' || c == '\t')
        take();
    if (c < 0) {
        m_ended = 1;
        return nullptr;
    }
    m_tokenLength = 0;
    int quote = 0;
    bool comment = false;
    bool quotedSeen = false;
    bool continuation = false;
    while ((c = peek()) >= 0) {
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
            if (d < 0)
                break;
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
    if (kind)
        *kind = comment ? CommentToken : quotedSeen ? QuotedToken : PlainToken;
    if (m_tokenLength == 0 && !quotedSeen && !continuation)
        return nullptr;
    storeByte(0);
    --m_tokenLength;
    return m_token;
}

void KorFileAsciiInput::parseToken(KorFileItem* item, const char* token)
{
    item->setString(token);
    const char* p = token;
    while (isWhite(static_cast<unsigned char>(*p)))
        ++p;
    const char* start = p;
    bool sign = false;
    if (*p == '+' || *p == '-') {
        sign = true;
        ++p;
    }
    int mantissa = 0, fraction = 0, exponent = 0;
    while (isDigit(*p)) {
        ++p;
        ++mantissa;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            ++fraction;
        }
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
                const DW_String text = item->text();
                item->setRational(r);
                item->attachText(text);
            }
        }
        return;
    }
    const char* rest = p;
    while (isWhite(static_cast<unsigned char>(*rest)))
        ++rest;
    if (*rest != 0)
        return;
    const DW_String text = item->text();
    if ((fraction || exponent) && (mantissa || fraction)) {
        double v = 0.0;
        KorFile_scanDecimal(start, &v);
        if (std::fabs(v) <= DBL_MAX) {
            item->setFloat64(v);
            item->attachText(text);
        }
        return;
    }
    if (!mantissa)
        return;
    if (!sign) {
        errno = 0;
        const unsigned long long v = std::strtoull(start, nullptr, 10);
        if (v <= 65534)
            item->setUInt16(uint16_t(v));
        else if (v <= 4294967294ull)
            item->setUInt32(uint32_t(v));
        else
            item->setUInt64(v);
    } else {
        const long long v = std::strtoll(start, nullptr, 10);
        if (v >= -32767 && v <= 32766)
            item->setInt16(int16_t(v));
        else if (v >= -2147483647ll && v <= 2147483646ll)
            item->setInt32(int32_t(v));
        else
            item->setInt64(v);
    }
    item->attachText(text);
}

void KorFileAsciiInput::finishLine()
{
    while (nextToken()) {
    }
    if (m_ended)
        return;
    const int c = peek();
    if (c < 0) {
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
        m_line_.reset(nullptr);
        if (m_ended)
            return nullptr;
        int32_t kind = PlainToken;
        const char* token = nextToken(&kind);
        if (!token && m_ended)
            return nullptr;
        if (kind == CommentToken) {
            m_line_.reset("");
            m_line_.setComment(token);
            if (isBannerLine(token))
                continue;
        } else {
            m_line_.reset(token ? token : "");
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
    const char* token = nextToken(&kind);
    if (!token)
        return KorFileItem_none();
    if (kind == CommentToken) {
        m_line_.setComment(token);
        return KorFileItem_none();
    }
    auto* item = new KorFileItem;
    if (kind == PlainToken)
        parseToken(item, token);
    else
        item->setString(token);
    m_line_.addItem(item);
    noteItem(token);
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
