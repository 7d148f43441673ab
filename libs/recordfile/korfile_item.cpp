/*
 * Holds one typed value of a record file, converts it between numbers and text, and gathers such
 * values into the record being read. An item pairs a type with 16 value bytes and a cached text;
 * the conversions switch on the type, and a text view becomes an owned handle when text() is first
 * called, even on a const item. A line keeps its items and their class codes in two parallel
 * arrays. Items come from a spare list, are filled by a setter and stored by addItem; reset puts
 * them back, so item pointers serve only until then.
 */
#include <recordfile/korfile_item.h>

#include <recordfile/korfile_services.h>
#include <recordfile/korfile_text.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char kFormatError[] = "ERROR: KorFile format error. (Corrupt file or newer version of KorFile?)";

// room - 1 keeps a byte for the terminator, which to_chars does not write. The longest 64-bit
// texts have 20 characters, so asString's 96 bytes are ample.
template <typename T>
int formatInteger(char* out, std::size_t room, T v)
{
    auto r = std::to_chars(out, out + room - 1, v);
    *r.ptr = 0;
    return int(r.ptr - out);
}

int digitOf(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

} // namespace

// The range checks come before the cast because casting a double outside the int64_t range is
// undefined behaviour. Both bounds are exact as doubles; the upper test is >= since 2^63 itself is
// one too many, while -2^63 still fits. Fractions are cut towards zero: -2.7 gives -2.
int64_t KorFileItem::doubleToInt64(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9223372036854775808.0)
        return INT64_MAX;
    if (x < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(x);
}

uint64_t KorFileItem::doubleToUInt64(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 18446744073709551616.0)
        return UINT64_MAX;
    // From 2^63 up the signed cast would overflow, so 2^63 is taken off first and put back as the
    // top bit. For 9223372036854777856.0 the difference is 2048 and the result 2048 + 2^63.
    if (x >= 9223372036854775808.0)
        return static_cast<uint64_t>(static_cast<int64_t>(x - 9223372036854775808.0)) + (uint64_t(1) << 63);
    // Negative values keep the bits of their signed truncation, as integer
    // items do.
    return static_cast<uint64_t>(doubleToInt64(x));
}

KorFileItem::KorFileItem(const char* text)
{
    setString(text);
}

KorFileItem::KorFileItem(const DW_String& text)
{
    setText(text);
}

// An empty text is dropped, so the copy keeps the empty handle, where assignment takes the other
// item's handle as it is. other.text() also turns a view into a handle first, so m_text can then
// be read directly and the copy never refers to a reader's token.
KorFileItem::KorFileItem(const KorFileItem& other)
{
    copyValue(other);
    if (other.text().length() > 0)
        m_text = other.m_text;
}

KorFileItem& KorFileItem::operator=(const KorFileItem& other)
{
    if (this != &other) {
        copyValue(other);
        m_view = nullptr;
        m_text = other.text();
    }
    return *this;
}

// Const because text() calls it; only mutable members change. Clearing m_view afterwards makes the
// conversion happen once per view.
void KorFileItem::keepView() const
{
    if (!m_view)
        return;
    m_text = DW_String::fromCString(m_view);
    m_view = nullptr;
}

uint32_t KorFileItem::textLength() const
{
    return m_view ? uint32_t(std::strlen(m_view)) : m_text.length();
}

void KorFileItem::copyValue(const KorFileItem& other)
{
    m_type = other.m_type;
    std::memcpy(m_value.bytes, other.m_value.bytes, sizeof m_value.bytes);
}


void KorFileItem::setRational(const DW_Rational& v)
{
    clear(KorFileItemType::Rational);
    m_value.rational[0] = v.numerator;
    m_value.rational[1] = v.denominator;
}

// Null stops at None, while an empty text gives a String. isZero is true for both, so only type()
// tells them apart.
void KorFileItem::setString(const char* text)
{
    clear(KorFileItemType::None);
    if (text) {
        m_type = KorFileItemType::String;
        m_text = DW_String::fromCString(text);
    }
}

void KorFileItem::setStringView(const char* text)
{
    clear(KorFileItemType::String);
    m_view = text;
}

void KorFileItem::setText(const DW_String& text)
{
    clear(KorFileItemType::None);
    if (!text.isEmptyHandle()) {
        m_type = KorFileItemType::String;
        m_text = text;
    }
}

// Serves the types asInt64 does not answer inline. A character counts only as a decimal digit: '7'
// gives 7 and 'x' gives 0. A UInt64 above INT64_MAX comes out negative, whereas floats saturate.
// The Rational 7/2 gives 3.
int64_t KorFileItem::asInt64Other() const
{
    switch (m_type) {
    case KorFileItemType::Char: return digitOf(m_value.c) < 0 ? 0 : digitOf(m_value.c);
    case KorFileItemType::UChar: return digitOf(char(m_value.uc)) < 0 ? 0 : digitOf(char(m_value.uc));
    case KorFileItemType::Int16: return m_value.i16;
    case KorFileItemType::Int32: return m_value.i32;
    case KorFileItemType::Int64: return m_value.i64;
    case KorFileItemType::UInt16: return m_value.u16;
    case KorFileItemType::UInt32: return m_value.u32;
    case KorFileItemType::UInt64: return static_cast<int64_t>(m_value.u64);
    case KorFileItemType::Float32: return doubleToInt64(m_value.f32);
    case KorFileItemType::Float64: return doubleToInt64(m_value.f64);
    case KorFileItemType::String:
        // text() has to run before m_text is read, because it turns a view into the handle.
        // strtoll stops at the first character that is no digit, so 12abc gives 12.
        return text().text() ? std::strtoll(m_text.text(), nullptr, 10) : 0;
    case KorFileItemType::Rational: return doubleToInt64(m_value.rational[0] / m_value.rational[1]);
    default: return 0;
    }
}

// Signed integers keep their bits: an Int16 of -1 becomes 18446744073709551615, which is also what
// strtoull makes of the text -1.
uint64_t KorFileItem::asUInt64Other() const
{
    switch (m_type) {
    case KorFileItemType::Int16:
    case KorFileItemType::Int32:
    case KorFileItemType::Int64: return static_cast<uint64_t>(asInt64());
    case KorFileItemType::UInt64: return m_value.u64;
    case KorFileItemType::Float32: return doubleToUInt64(m_value.f32);
    case KorFileItemType::Float64: return doubleToUInt64(m_value.f64);
    case KorFileItemType::String:
        return text().text() ? std::strtoull(m_text.text(), nullptr, 10) : 0;
    case KorFileItemType::Rational: return doubleToUInt64(m_value.rational[0] / m_value.rational[1]);
    default: return static_cast<uint64_t>(asInt64());
    }
}

double KorFileItem::asDoubleOther() const
{
    switch (m_type) {
    case KorFileItemType::Int16:
    case KorFileItemType::Int32:
    case KorFileItemType::Int64:
    case KorFileItemType::Char:
    case KorFileItemType::UChar:
    case KorFileItemType::UInt16:
    case KorFileItemType::UInt32: return double(asInt64());
    // Kept apart from the other integers, since through asInt64 a value from 2^63 up would turn
    // negative.
    case KorFileItemType::UInt64: return double(m_value.u64);
    case KorFileItemType::Float32: return m_value.f32;
    case KorFileItemType::Float64: return m_value.f64;
    case KorFileItemType::String: {
        double v = 0.0;
        if (text().text())
            KorFile_scanDecimal(m_text.text(), &v);
        return v;
    }
    case KorFileItemType::Rational: return m_value.rational[0] / m_value.rational[1];
    default: return 0.0;
    }
}

DW_Rational KorFileItem::asRational() const
{
    switch (m_type) {
    case KorFileItemType::Int16:
    case KorFileItemType::Int32:
    case KorFileItemType::Int64:
    case KorFileItemType::UInt16:
    case KorFileItemType::UInt32:
    case KorFileItemType::UInt64:
    case KorFileItemType::Float32:
    case KorFileItemType::Float64: return DW_Rational::fromDouble(asDouble());
    case KorFileItemType::Char:
    case KorFileItemType::UChar: return DW_Rational{double(asInt64()), 1.0};
    case KorFileItemType::String: {
        DW_Rational r;
        const char* message = nullptr;
        // An end position equal to the start means nothing was read. Such a text, and one that
        // raises a message, gives the default DW_Rational.
        if (text().text() && DW_parseNumber(m_text.text(), &r, 10, &message) == m_text.text())
            r = DW_Rational{};
        return message ? DW_Rational{} : r;
    }
    case KorFileItemType::Rational: return DW_Rational{m_value.rational[0], m_value.rational[1]};
    default: return DW_Rational{};
    }
}

// A text already present wins over the value, which is how a number read as 007 is written as 007
// again although its value is 7. Otherwise the value is formatted and cached in m_text until the
// next set call drops it.
DW_String KorFileItem::asString()
{
    if (text().length() > 0)
        return m_text;
    char buffer[96] = "";
    switch (m_type) {
    case KorFileItemType::Char:
    case KorFileItemType::UChar:
        if (m_value.c == 0)
            return DW_String::fromCString("");
        buffer[0] = m_value.c;
        buffer[1] = 0;
        m_text = DW_String::fromCString(buffer);
        return m_text;
    case KorFileItemType::None:
    case KorFileItemType::String:
    case KorFileItemType::Reserved: return DW_String::fromCString("");
    default: break;
    }
    // Catches numeric zeros before formatting, including -0.0 and a Rational such as 0/5.
    if (isZero())
        return DW_String::fromCString("0");
    switch (m_type) {
    case KorFileItemType::Int16: formatInteger(buffer, sizeof buffer, m_value.i16); break;
    case KorFileItemType::Int32: formatInteger(buffer, sizeof buffer, m_value.i32); break;
    case KorFileItemType::Int64: formatInteger(buffer, sizeof buffer, m_value.i64); break;
    case KorFileItemType::UInt16: formatInteger(buffer, sizeof buffer, m_value.u16); break;
    case KorFileItemType::UInt32: formatInteger(buffer, sizeof buffer, m_value.u32); break;
    case KorFileItemType::UInt64: formatInteger(buffer, sizeof buffer, m_value.u64); break;
    case KorFileItemType::Float32: KorFile_formatGeneral(buffer, sizeof buffer, m_value.f32, 6); break;
    case KorFileItemType::Float64: KorFile_formatFloat64(buffer, sizeof buffer, m_value.f64); break;
    case KorFileItemType::Rational:
        KorFile_formatRational(buffer, sizeof buffer, m_value.rational[0], m_value.rational[1]);
        break;
    default: break;
    }
    m_text = DW_String::fromCString(buffer);
    return m_text;
}

// For a String this asks whether it is empty, so the text 0 is not zero. A Rational looks at its
// numerator alone.
bool KorFileItem::isZero() const
{
    switch (m_type) {
    case KorFileItemType::None: return true;
    case KorFileItemType::Char: return m_value.c == 0;
    case KorFileItemType::UChar: return m_value.uc == 0;
    case KorFileItemType::Int16: return m_value.i16 == 0;
    case KorFileItemType::UInt16: return m_value.u16 == 0;
    case KorFileItemType::Int32: return m_value.i32 == 0;
    case KorFileItemType::UInt32: return m_value.u32 == 0;
    case KorFileItemType::Int64: return m_value.i64 == 0;
    case KorFileItemType::UInt64: return m_value.u64 == 0;
    case KorFileItemType::Float32: return m_value.f32 == 0.0f;
    case KorFileItemType::Float64: return m_value.f64 == 0.0;
    case KorFileItemType::String: return textLength() == 0;
    case KorFileItemType::Rational: return m_value.rational[0] == 0.0;
    default: return false;
    }
}

// Types must match first: an Int16 5 and an Int32 5 differ. Numbers ignore the cached text, so 007
// and 7 are equal as UInt16, and a NaN does not even equal itself.
bool KorFileItem::equals(const KorFileItem& other) const
{
    if (m_type != other.m_type)
        return false;
    const Value& a = m_value;
    const Value& b = other.m_value;
    switch (m_type) {
    case KorFileItemType::None: return true;
    case KorFileItemType::Char: return a.c == b.c;
    case KorFileItemType::UChar: return a.uc == b.uc;
    case KorFileItemType::Int16: return a.i16 == b.i16;
    case KorFileItemType::UInt16: return a.u16 == b.u16;
    case KorFileItemType::Int32: return a.i32 == b.i32;
    case KorFileItemType::UInt32: return a.u32 == b.u32;
    case KorFileItemType::Int64: return a.i64 == b.i64;
    case KorFileItemType::UInt64: return a.u64 == b.u64;
    case KorFileItemType::Float32: return a.f32 == b.f32;
    case KorFileItemType::Float64: return a.f64 == b.f64;
    case KorFileItemType::String: {
        const DW_String& mine = text();
        const DW_String& theirs = other.text();
        return DW_compareText(mine.text(), mine.length(), theirs.text(), theirs.length()) == 0;
    }
    case KorFileItemType::Rational:
        // Cross-multiplying compares fractions without reducing them: for 1/2 and 2/4 both
        // products are 4.
        return a.rational[0] * b.rational[1] == b.rational[0] * a.rational[1];
    default: return false;
    }
}

// The value is read before m_type changes, because asDouble picks the union member by type.
// Zeroing the bytes then removes the rest of a wider value such as a Rational. A cached text
// stays, so asString still gives the old written form.
void KorFileItem::toFloat64()
{
    const double v = asDouble();
    m_type = KorFileItemType::Float64;
    std::memset(m_value.bytes, 0, sizeof m_value.bytes);
    m_value.f64 = v;
}

void KorFileItem::toInt64()
{
    const int64_t v = asInt64();
    m_type = KorFileItemType::Int64;
    std::memset(m_value.bytes, 0, sizeof m_value.bytes);
    m_value.i64 = v;
}

// Callers recognise the end by comparing with this address, so one shared object has to serve
// every reader.
KorFileItem* KorFileItem_none()
{
    // Never changed by anyone: readers hand it out as the end marker.
    static KorFileItem none;
    return &none;
}

// ---- KorFileLine

namespace {
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* r = new char[n];
    std::memcpy(r, text, n);
    return r;
}
} // namespace

KorFileLine::KorFileLine()
    : m_capacity(16), m_classes(new int32_t[16]), m_items(new KorFileItem*[16])
{
}

KorFileLine::~KorFileLine()
{
    // Moves the live items to m_spare first, so the loop below deletes each item the line still
    // owns exactly once. Items given up by detachItems are no longer in either list.
    reset(nullptr);
    for (KorFileItem* item : m_spare)
        delete item;
    delete[] m_keywordBuffer;
    delete[] m_classes;
    delete[] m_items;
}

// keyword may be the line's own keyword but not its comment, which is freed before the keyword is
// copied. Items passed to addItem also end up in m_spare, so they must have been made with new.
void KorFileLine::reset(const char* keyword)
{
    // The items are kept for the line's next records (a reader that decodes
    // millions of records into lines allocates no item per record).
    for (int32_t i = 0; i < m_count; ++i)
        m_spare.push_back(m_items[i]);
    m_count = 0;
    delete[] m_comment;
    m_comment = nullptr;
    setKeyword(keyword);
}

// The pointers do not go to m_spare, so the caller must already hold them.
void KorFileLine::detachItems()
{
    m_count = 0;
}

void KorFileLine::setKeyword(const char* keyword)
{
    if (!keyword) {
        m_keyword = nullptr;
        return;
    }
    // The keyword's storage is kept from record to record: one allocation
    // per record would cost more than the record's reading.
    const std::size_t n = std::strlen(keyword) + 1;
    // The line's own keyword always fits and never gets here, so it cannot be freed before the
    // copy. A keyword of 5 characters needs 6 bytes and allocates 32; later ones of up to 31
    // characters reuse them.
    if (n > m_keywordCapacity) {
        const std::size_t capacity = n < 32 ? 32 : n;
        delete[] m_keywordBuffer;
        m_keywordBuffer = new char[capacity];
        m_keywordCapacity = capacity;
    }
    std::memmove(m_keywordBuffer, keyword, n); // the keyword may be this line's own
    m_keyword = m_keywordBuffer;
}

// The old comment is freed before the new one is copied, so comment must not point into it. Null
// just removes the comment.
void KorFileLine::setComment(const char* comment)
{
    if (!m_keyword)
        setKeyword("");
    delete[] m_comment;
    m_comment = copyText(comment);
}

// Doubles both arrays together, from 16 to 32 and so on, because an index must name the same item
// in each. The items themselves do not move.
void KorFileLine::grow()
{
    const int32_t capacity = m_capacity * 2;
    auto* classes = new int32_t[capacity];
    auto* items = new KorFileItem*[capacity];
    std::memcpy(classes, m_classes, sizeof(int32_t) * m_count);
    std::memcpy(items, m_items, sizeof(KorFileItem*) * m_count);
    delete[] m_classes;
    delete[] m_items;
    m_classes = classes;
    m_items = items;
    m_capacity = capacity;
}

// A reused item still holds its former value, so the add methods set it before addItem derives the
// class code from its type.
KorFileItem* KorFileLine::spareItem()
{
    if (m_spare.empty())
        return new KorFileItem;
    KorFileItem* item = m_spare.back();
    m_spare.pop_back();
    return item;
}

KorFileItem* KorFileLine::addInt64(int64_t v)
{
    KorFileItem* item = spareItem();
    item->setInt64(v);
    return addItem(item);
}

KorFileItem* KorFileLine::addUInt64(uint64_t v)
{
    KorFileItem* item = spareItem();
    item->setUInt64(v);
    return addItem(item);
}

KorFileItem* KorFileLine::addDouble(double v)
{
    KorFileItem* item = spareItem();
    item->setFloat64(v);
    return addItem(item);
}

KorFileItem* KorFileLine::addRational(const DW_Rational& v)
{
    KorFileItem* item = spareItem();
    item->setRational(v);
    return addItem(item);
}

KorFileItem* KorFileLine::addString(const char* text)
{
    KorFileItem* item = spareItem();
    // Null becomes an empty text here, since setString would turn it into a None item.
    item->setString(text ? text : "");
    return addItem(item);
}

KorFileItem* KorFileLine::addCopy(const KorFileItem& item)
{
    KorFileItem* copy = spareItem();
    *copy = KorFileItem(item); // as a copy made anew (an empty text is not shared)
    return addItem(copy);
}

// With 3 items, 0 to 2 give the stored codes, 3 gives 4, and 4 or a negative index prints the
// message, counts an error and gives 16.
int32_t KorFileLine::classCode(int32_t index) const
{
    if (index >= 0 && index < m_count)
        return m_classes[index];
    if (index == m_count)
        return 4;
    DW_messageString(16, kFormatError);
    DW_countError();
    return 16;
}
