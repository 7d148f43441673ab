/*
 * Implements text handles whose work is done by the token they hold. An operation on a token
 * returns the token to hold from then on: either the same one, changed in place, or a new one, in
 * which case the old one has released itself. Normal and custody tokens are shared by counting
 * holders under one lock for each kind, while an edit token has a single holder and gives out
 * copies when shared. Settling a handle swaps its edit token for such a copy. A handle with no
 * token is a null text, which is distinct from an empty one.
 */
#include <utility/dw_string.h>

#include <utility/dw_lazylock.h>

// File names are UTF-8; the platform layer's DW_fopen opens them.
#include <platform/dw_files.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

namespace {

DW_LazyMutex g_normalLock;
DW_LazyMutex g_custodyLock;
std::atomic<uint32_t> g_errorCount{0};

// Text lengths are 32-bit with 4294967295 reserved; a larger result would
// wrap and under-allocate, so it ends the process instead.
uint32_t textSize(uint64_t n, const char* what)
{
    if (n > 0xFFFFFFFEull)
        DW_sizeOverflow(what);
    return static_cast<uint32_t>(n);
}

// Null counts as length 0, so the callers need no test of their own.
uint32_t lengthOfCString(const char* text)
{
    return text ? textSize(std::strlen(text), "DW_String") : 0;
}

// The new text of a replace: head (position bytes), gap zero bytes, the new
// bytes, and the last tail bytes of the old text.
struct ReplacePlan {
    uint32_t position;
    uint32_t gap;
    uint32_t tail;
    uint32_t resultLength;
};

// Works out the pieces without touching any text. Replacing 3 bytes at position 2 of a 10-byte
// text with 4 new ones gives tail 5 and resultLength 2 + 0 + 4 + 5 = 11. A position of 12 in the
// same text is pulled back to 10 with a gap of 2.
ReplacePlan planReplace(uint32_t length, uint32_t position, uint32_t count, uint32_t added)
{
    ReplacePlan p;
    p.gap = 0;
    if (position > length) {
        p.gap = position - length;
        position = length;
    }
    p.position = position;
    const uint32_t rest = length - position;
    uint64_t tail;
    // Counts with the top bit set are read as negative, so -2 keeps the last 2 bytes.
    if (static_cast<int32_t>(count) < 0)
        tail = uint64_t(-int64_t(static_cast<int32_t>(count))); // -k keeps the last k bytes
    else if (uint64_t(position) + count >= length)
        tail = 0; // the range reaches the end: replace through the end
    else
        tail = length - position - count;
    // The cap at rest stops the kept tail from reaching back into the head: length 10, position 8
    // and count -5 keep 2 bytes, not 5.
    p.tail = static_cast<uint32_t>(std::min<uint64_t>(tail, rest));
    p.resultLength = textSize(uint64_t(position) + p.gap + added + p.tail, "DW_StringToken::replace");
    return p;
}

// Tells whether a source starts in a token's own buffer, which growth may move.
bool inside(const char* p, const char* begin, uint32_t size)
{
    return p && begin && p >= begin && p < begin + size;
}

} // namespace

// ---------------------------------------------------------------- base token

DW_StringToken::~DW_StringToken() = default;

// The general path for kinds that cannot grow in place: it moves the text into a new edit token
// with one extra byte for the terminating zero. The caller must drop its pointer to this token and
// hold the returned one.
DW_StringToken* DW_StringToken::append(const char* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return this;
    const uint32_t own = this->length();
    DW_StringToken* e = new DW_StringTokenEdit(textSize(uint64_t(length) + own + 1, "DW_StringToken::append"));
    e = e->append(text(), own);
    e = e->append(bytes, length);
    // Released last, because bytes may point into this token's own text.
    release();
    return e;
}

DW_StringToken* DW_StringToken::appendCString(const char* text)
{
    return append(text, lengthOfCString(text));
}

DW_StringToken* DW_StringToken::appendString(const DW_String& other)
{
    if (other.length() == 0)
        return this;
    // The qualified call bypasses an overriding append, so the result here is a new edit token.
    return DW_StringToken::append(other.text(), other.length());
}

DW_StringToken* DW_StringToken::appendRepeated(char byte, uint32_t count)
{
    if (count == 0)
        return this;
    const uint32_t own = length();
    DW_StringToken* e = new DW_StringTokenEdit(textSize(uint64_t(count) + own + 1, "DW_StringToken::appendRepeated"));
    e = e->append(text(), own);
    e = e->appendRepeated(byte, count);
    release();
    return e;
}

DW_StringToken* DW_StringToken::appendMarkedString(const DW_String& other, char mark)
{
    const uint64_t sum = uint64_t(length()) + other.length();
    // Room for twice the combined length, but at least 32: lengths 10 and 10 ask for 40, 5 and 5
    // for 32.
    DW_StringToken* m = DW_newMarkedToken(sum > 16 ? textSize(2 * sum, "DW_StringToken::appendMarkedString") : 32);
    // With no marked token to be had, the text is still appended and only the mark is lost.
    if (!m)
        return appendString(other);
    m = m->append(text(), length());
    m = m->appendMarkedString(other, mark);
    release();
    return m;
}

DW_StringToken* DW_StringToken::appendMarkedCharacter(char byte, char mark)
{
    const uint32_t own = length();
    // Same sizing rule as for strings: 17 bytes of own text ask for 34, and 16 or fewer for 32.
    DW_StringToken* m =
        DW_newMarkedToken(own > 16 ? textSize(2 * uint64_t(own), "DW_StringToken::appendMarkedCharacter") : 32);
    if (!m)
        return appendRepeated(byte, 1);
    m = m->append(text(), own);
    m = m->appendMarkedCharacter(byte, mark);
    release();
    return m;
}

bool DW_StringToken::isSharable() const { return true; }
uint32_t DW_StringToken::findMark(char) const { return DW_npos; }
bool DW_StringToken::hasMarks() const { return false; }
bool DW_StringToken::isTableEntry() const { return false; }
bool DW_StringToken::isPermanent() const { return false; }
// Nothing to do by default; the edit token overrides this to replace itself in its holder.
void DW_StringToken::settle(DW_String*) {}
char DW_StringToken::markAt(uint32_t) const { return 0; }

// Moves at most keep bytes into a new edit token, even if the requested capacity is no larger than
// the present text. The default capacity for 10 kept bytes is 21.
DW_StringToken* DW_StringToken::reserve(uint32_t keep, uint32_t capacity)
{
    const uint32_t own = length();
    const uint32_t kept = std::min(keep, own);
    // 4294967295 would ask for the whole 32-bit range; use the normal kind's rule.
    if (capacity == DW_npos)
        capacity = textSize(2 * uint64_t(kept) + 1, "DW_StringToken::reserve");
    DW_StringToken* e = new DW_StringTokenEdit(capacity);
    if (own && keep)
        e = e->append(text(), kept);
    release();
    return e;
}

// Assembles the result piece by piece in a new edit token, leaving the old text intact until the
// end, since bytes may point into it. Replacing 2 bytes at position 1 of "abcdef" with "xyz"
// appends "a", no gap, "xyz" and "def".
DW_StringToken* DW_StringToken::replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length)
{
    if (!bytes)
        length = 0;
    const uint32_t own = this->length();
    const ReplacePlan p = planReplace(own, position, count, length);
    DW_StringToken* e = new DW_StringTokenEdit(p.resultLength);
    const char* t = text();
    e = e->append(t, p.position);
    e = e->appendRepeated('\0', p.gap);
    e = e->append(bytes, length);
    // A token without text passes null here, which append ignores, so no offset is added to a null
    // pointer.
    e = e->append(t ? t + own - p.tail : nullptr, p.tail);
    if (p.resultLength == 0)
        static_cast<DW_StringTokenEdit*>(e)->terminate(); // an empty text, not an unwritten one
    if (e != this)
        release();
    return e;
}

DW_StringToken* DW_StringToken::replaceCString(uint32_t position, uint32_t count, const char* text)
{
    return replace(position, count, text, lengthOfCString(text));
}

DW_StringToken* DW_StringToken::replaceString(uint32_t position, uint32_t count, const DW_String& other)
{
    return replace(position, count, other.text(), other.length());
}

// ---------------------------------------------------------------- inline buffer

DW_InlineBuffer::DW_InlineBuffer(uint32_t size) : m_size(size)
{
    // Up to 8 bytes live inside the object; only larger sizes allocate.
    if (size > 8) {
        m_bytes.heap = static_cast<char*>(DW_heapAllocate(size, "DW_InlineBuffer"));
    }
}

DW_InlineBuffer::~DW_InlineBuffer()
{
    if (!isInline())
        DW_heapFree(m_bytes.heap);
}

// Keeps the first min(old, new) bytes and leaves added ones unset for the caller to write. Between
// two inline sizes only m_size changes, so the bytes stay where they are, which the normal token's
// append relies on.
void DW_InlineBuffer::resize(uint32_t size)
{
    if (size == m_size)
        return;
    const uint32_t keep = std::min(size, m_size);
    if (size <= 8) {
        if (!isInline()) {
            // The pointer goes into a local first, so that writing inlineArea cannot destroy it
            // before the copy and the free are done.
            char* heap = m_bytes.heap;
            std::memcpy(m_bytes.inlineArea, heap, keep);
            DW_heapFree(heap);
        }
    } else {
        char* fresh = static_cast<char*>(DW_heapAllocate(size, "DW_InlineBuffer"));
        std::memcpy(fresh, data(), keep);
        if (!isInline())
            DW_heapFree(m_bytes.heap);
        m_bytes.heap = fresh;
    }
    // Changed last, because the steps above still work with the old size.
    m_size = size;
}

// ---------------------------------------------------------------- normal token

DW_StringTokenNormal::DW_StringTokenNormal(const char* text)
    : m_buffer(textSize(uint64_t(std::strlen(text)) + 1, "DW_StringTokenNormal"))
{
    // The buffer size includes the terminating zero, so this copies it too: "abc" takes 4 bytes.
    // text must not be null, as strlen has already read it.
    std::memcpy(m_buffer.data(), text, m_buffer.size());
}

DW_StringTokenNormal::DW_StringTokenNormal(const char* bytes, uint32_t length)
    : m_buffer(textSize(uint64_t(length) + 1, "DW_StringTokenNormal"))
{
    // A zero length skips the copy, so bytes may then be null. Zero bytes within the text are
    // kept, as the length is given.
    if (length)
        std::memcpy(m_buffer.data(), bytes, length);
    m_buffer.data()[length] = '\0';
}

DW_StringToken* DW_StringTokenNormal::append(const char* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return this;
    const uint32_t size = m_buffer.size();
    const uint32_t own = size - 1;
    // Only a sole holder may change the text in place, or the other holders would see it change.
    // size already counts the terminating zero, so at most 6 text bytes stay here: 3 bytes plus 3
    // give 4 + 3 = 7 and fit, 3 plus 4 give 8 and move to an edit token.
    if (m_count.load(std::memory_order_relaxed) == 1 && uint64_t(size) + length <= 7) {
        // Stays inline: the bytes (possibly our own) do not move.
        m_buffer.resize(size + length);
        char* d = m_buffer.data();
        // The source may be this very text, so the ranges may touch or overlap; the terminator is
        // written after the move.
        std::memmove(d + own, bytes, length);
        d[own + length] = '\0';
        return this;
    }
    DW_StringToken* e = new DW_StringTokenEdit(textSize(uint64_t(size) + length, "DW_StringTokenNormal::append"));
    e = e->append(m_buffer.data(), own);
    e = e->append(bytes, length);
    // Comes after both copies, since bytes may belong to this token.
    release();
    return e;
}

// Unlike the base version this goes through the class's own append, so a short text can still grow
// in place.
DW_StringToken* DW_StringTokenNormal::appendString(const DW_String& other)
{
    if (other.length() == 0)
        return this;
    return append(other.text(), other.length());
}

DW_StringToken* DW_StringTokenNormal::appendRepeated(char byte, uint32_t count)
{
    if (count == 0)
        return this;
    const uint32_t size = m_buffer.size();
    const uint32_t own = size - 1;
    // The same limit as in append: sole holder, and at most 7 bytes with the terminating zero.
    if (m_count.load(std::memory_order_relaxed) == 1 && uint64_t(size) + count <= 7) {
        m_buffer.resize(size + count);
        char* d = m_buffer.data();
        std::memset(d + own, byte, count);
        d[own + count] = '\0';
        return this;
    }
    DW_StringToken* e =
        new DW_StringTokenEdit(textSize(uint64_t(size) + count, "DW_StringTokenNormal::appendRepeated"));
    e = e->append(m_buffer.data(), own);
    e = e->appendRepeated(byte, count);
    release();
    return e;
}

// Cuts the text to keep bytes and provides room, in place if the result can stay inline. With 5
// bytes of text, keep 2 and capacity 4, the capacity is raised to 6 and the token stays, cut to 3
// bytes with its zero. By default, keep 3 gives 7 and stays, while keep 4 gives 9 and moves to an
// edit token of 32.
DW_StringToken* DW_StringTokenNormal::reserve(uint32_t keep, uint32_t capacity)
{
    const uint32_t own = length();
    keep = std::min(keep, own);
    if (capacity == DW_npos)
        capacity = textSize(2 * uint64_t(keep) + 1, "DW_StringTokenNormal::reserve");
    else if (capacity <= own)
        capacity = own + 1;
    if (m_count.load(std::memory_order_relaxed) == 1 && capacity <= 8) {
        if (keep != own) {
            m_buffer.resize(keep + 1);
            m_buffer.data()[keep] = '\0';
        }
        return this;
    }
    DW_StringToken* e = new DW_StringTokenEdit(std::max<uint32_t>(capacity, 32));
    if (keep)
        e = e->append(m_buffer.data(), keep);
    release();
    return e;
}

int32_t DW_StringTokenNormal::referenceCount() const
{
    std::lock_guard<std::mutex> hold(g_normalLock.get());
    return m_count.load(std::memory_order_relaxed);
}

DW_StringToken* DW_StringTokenNormal::share()
{
    std::lock_guard<std::mutex> hold(g_normalLock.get());
    m_count.store(m_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return this;
}

// Drops one holder; the last one deletes the token, so the caller must not touch it afterwards.
void DW_StringTokenNormal::release()
{
    // The lock belongs to the file and not to the token, so it can still be unlocked after delete
    // this.
    std::lock_guard<std::mutex> hold(g_normalLock.get());
    const int32_t count = m_count.load(std::memory_order_relaxed);
    if (count == 1)
        delete this;
    else
        m_count.store(count - 1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- custody token

DW_StringTokenGiveCustody::DW_StringTokenGiveCustody(char* adoptedData, uint32_t length)
    : m_length(length), m_data(adoptedData)
{
}

DW_StringTokenGiveCustody::~DW_StringTokenGiveCustody()
{
    // The adopted block must come from new char[], as it does in fromStream, join and substring.
    delete[] m_data;
}

int32_t DW_StringTokenGiveCustody::referenceCount() const
{
    std::lock_guard<std::mutex> hold(g_custodyLock.get());
    return m_count.load(std::memory_order_relaxed);
}

// Counts like the normal token, but under a separate lock, so the two kinds do not wait for each
// other.
DW_StringToken* DW_StringTokenGiveCustody::share()
{
    std::lock_guard<std::mutex> hold(g_custodyLock.get());
    m_count.store(m_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return this;
}

void DW_StringTokenGiveCustody::release()
{
    std::lock_guard<std::mutex> hold(g_custodyLock.get());
    const int32_t count = m_count.load(std::memory_order_relaxed);
    if (count == 1)
        delete this;
    else
        m_count.store(count - 1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- editable token

DW_StringTokenEdit::DW_StringTokenEdit(uint32_t capacity) : m_capacity(capacity)
{
    m_buffer.reallocate(capacity);
    // A count of 0 marks a text not yet written; an empty text has count 1, its terminating zero.
    // share depends on this difference.
    m_buffer.count = 0;
}

// Turns an unwritten text into an empty one and leaves a written one alone.
void DW_StringTokenEdit::terminate()
{
    if (m_buffer.count == 0) {
        growTo(0);
        m_buffer.data[0] = '\0';
    }
}

// Makes index at usable. Callers pass the index of the terminating zero, so the count becomes the
// text length plus one; an index already in range changes nothing, which means growTo never
// shortens a text.
void DW_StringTokenEdit::growTo(uint32_t at)
{
    if (at >= m_buffer.count)
        m_buffer.insertAt(at, nullptr, &m_capacity, m_step, nullptr);
}

DW_StringToken* DW_StringTokenEdit::append(const char* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return this;
    std::string copy;
    if (inside(bytes, m_buffer.data, m_capacity)) {
        copy.assign(bytes, length); // our own bytes move when the buffer grows
        bytes = copy.data();
    }
    const uint32_t own = this->length();
    // The length is checked before the buffer changes. With 3 bytes of text and 4 new ones, end is
    // 7 and the count grows to 8.
    const uint32_t end = textSize(uint64_t(own) + length, "DW_StringTokenEdit::append");
    growTo(end);
    m_buffer.data[end] = '\0';
    std::memcpy(m_buffer.data + own, bytes, length);
    return this;
}

DW_StringToken* DW_StringTokenEdit::appendCString(const char* text)
{
    return append(text, lengthOfCString(text));
}

DW_StringToken* DW_StringTokenEdit::appendString(const DW_String& other)
{
    if (other.length() == 0)
        return this;
    return append(other.text(), other.length()); // our own text is copied once first
}

DW_StringToken* DW_StringTokenEdit::appendRepeated(char byte, uint32_t count)
{
    if (count == 0)
        return this;
    const uint32_t own = length();
    const uint32_t end = textSize(uint64_t(own) + count, "DW_StringTokenEdit::appendRepeated");
    growTo(end);
    m_buffer.data[end] = '\0';
    std::memset(m_buffer.data + own, byte, count);
    return this;
}

// Cuts and grows in place, so the token returned is this one. The capacity is never lowered: a
// smaller request, or DW_npos, leaves it as it is.
DW_StringToken* DW_StringTokenEdit::reserve(uint32_t keep, uint32_t capacity)
{
    // The 64-bit sum keeps keep + 1 from wrapping. A 10-byte text has count 11, so keep 4 cuts it
    // to count 5, while keep 10 or more cuts nothing.
    if (keep != DW_npos && uint64_t(keep) + 1 < m_buffer.count) {
        m_buffer.count = keep + 1;
        m_buffer.data[keep] = '\0';
    }
    if (capacity != DW_npos && capacity > m_capacity) {
        const uint32_t count = m_buffer.count;
        m_buffer.resize(capacity, &m_capacity, m_step, nullptr, false);
        // Only the capacity was meant to change, so the count from before the resize is put back.
        m_buffer.count = count;
    }
    return this;
}

DW_StringToken* DW_StringTokenEdit::replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length)
{
    if (!bytes)
        length = 0;
    const uint32_t own = this->length();
    // An exchange of equal length within the text needs no growth and no tail move. memmove allows
    // for a source that lies in this same text.
    if (count == length && uint64_t(position) + count <= own) {
        if (length)
            std::memmove(m_buffer.data + position, bytes, length);
        return this;
    }
    const ReplacePlan p = planReplace(own, position, count, length);
    // An unwritten text stays unwritten when the result is empty, so it is still shared as null.
    if (m_buffer.count == 0 && p.resultLength == 0)
        return this;
    std::string copy;
    if (inside(bytes, m_buffer.data, m_capacity)) {
        copy.assign(bytes, length);
        bytes = copy.data();
    }
    // For 10 bytes with 3 at position 2 replaced by 4, the tail of 5 moves from index 5 to index
    // 6, and the result is 11 long.
    const uint32_t oldTail = own - p.tail;
    const uint32_t newTail = p.position + p.gap + length;
    growTo(p.resultLength);
    char* d = m_buffer.data;
    // The tail moves first, because the gap and the new bytes may be written over its old place.
    // Old and new place can overlap, hence memmove.
    if (p.tail)
        std::memmove(d + newTail, d + oldTail, p.tail);
    if (p.gap)
        std::memset(d + p.position, 0, p.gap);
    if (length)
        std::memcpy(d + p.position + p.gap, bytes, length);
    d[p.resultLength] = '\0';
    // growTo does nothing for a shorter result, so the count is set here for both cases.
    m_buffer.count = p.resultLength + 1;
    return this;
}

DW_StringToken* DW_StringTokenEdit::replaceString(uint32_t position, uint32_t count, const DW_String& other)
{
    return replace(position, count, other.text(), other.length());
}

// Returns a separate token instead of counting holders, so later edits do not show in the copy:
// null for an unwritten text, the common empty token for an empty one, otherwise a normal token
// with the same bytes.
DW_StringToken* DW_StringTokenEdit::share()
{
    if (m_buffer.count == 0)
        return nullptr;
    if (m_buffer.count == 1)
        return DW_String::emptyToken();
    return new DW_StringTokenNormal(m_buffer.data, length());
}

void DW_StringTokenEdit::settle(DW_String* holder)
{
    // The copy must be made before the delete below, because share reads this buffer. Without a
    // holder, or with one that has no token, the text is simply dropped.
    if (holder && holder->token())
        holder->setToken(share());
    delete this;
}

// An edit token has one holder and no count, so the first release ends it.
void DW_StringTokenEdit::release()
{
    delete this;
}

// ---------------------------------------------------------------- handle

DW_String& DW_String::operator=(DW_String&& other) noexcept
{
    // Without this test a move onto itself would clear the handle and release its own text.
    if (this != &other) {
        DW_StringToken* old = m_token;
        m_token = other.m_token;
        other.m_token = nullptr;
        if (old)
            old->release();
    }
    return *this;
}

// Null gives a handle with no token, while "" gives a token with an empty text.
DW_String DW_String::fromCString(const char* text)
{
    return adopt(text ? new DW_StringTokenNormal(text) : nullptr);
}

void DW_String::assignCString(const char* text)
{
    if (m_token)
        m_token->release();
    m_token = text ? new DW_StringTokenNormal(text) : nullptr;
}

DW_String DW_String::fromStream(const std::ostringstream* stream)
{
    if (!stream)
        return DW_String();
    const std::string s = stream->str();
    const uint32_t n = textSize(s.size(), "DW_String::fromStream");
    // Widened before adding the terminator's byte, so the sum is not done in 32 bits. The custody
    // token takes the array over, so nothing is freed here.
    char* data = new char[size_t(n) + 1];
    std::memcpy(data, s.data(), n);
    data[n] = '\0';
    return adopt(new DW_StringTokenGiveCustody(data, n));
}

// Joins texts up to the first null. A null first text gives a handle with no token, while an empty
// first text still gives a text.
DW_String DW_String::join(const char* first, const char* second, const char* third, const char* fourth,
                          const char* fifth, ...)
{
    if (!first)
        return DW_String();
    std::string joined;
    const char* named[] = {first, second, third, fourth, fifth};
    bool allNamed = true;
    for (const char* t : named) {
        if (!t) {
            allNamed = false;
            break;
        }
        joined += t;
    }
    // A null among the five named texts has already ended the list, so the further ones are not
    // read: "a", "b", null, "c", "d" gives "ab". When all five are set, the caller must end the
    // list with a null pointer, or the loop reads past the arguments.
    if (allNamed) {
        va_list further;
        va_start(further, fifth);
        while (const char* t = va_arg(further, const char*))
            joined += t;
        va_end(further);
    }
    const uint32_t n = textSize(joined.size(), "DW_String::join");
    char* data = new char[size_t(n) + 1];
    std::memcpy(data, joined.c_str(), size_t(n) + 1);
    return adopt(new DW_StringTokenGiveCustody(data, n));
}

DW_String DW_String::substring(const char* text, uint32_t position, uint32_t count)
{
    if (!text)
        return DW_String();
    // Bounds the scan to the bytes that are needed, so with an explicit count the text need not be
    // terminated beyond them. For "abcdef", position 2 and count 3, limit and length are 5 and the
    // result is "cde".
    uint64_t limit = count == DW_npos ? UINT64_MAX : uint64_t(position) + count;
    const uint32_t length = textSize(limit == 0 ? 0 : strnlen(text, size_t(std::min<uint64_t>(limit, SIZE_MAX))),
                                     "DW_String::substring");
    // A position past the end gives a handle with no token; one exactly at the end gives an empty
    // text.
    if (position > length)
        return DW_String();
    const uint32_t n = std::min(count, length - position);
    char* data = new char[size_t(n) + 1];
    if (n)
        std::memcpy(data, text + position, n);
    data[n] = '\0';
    return adopt(new DW_StringTokenGiveCustody(data, n));
}

void DW_String::assign(const DW_String& other)
{
    if (m_token == other.m_token)
        return;
    // May be a different token from the other's: an edit token hands out a copy, or null if
    // unwritten.
    DW_StringToken* shared = other.m_token ? other.m_token->share() : nullptr;
    if (m_token)
        m_token->release();
    m_token = shared;
}

int DW_String::compare(const DW_String& other) const
{
    return DW_compareText(text(), length(), other.text(), other.length());
}

// Null prints a placeholder and an empty text prints nothing. Writing by length lets zero bytes
// inside the text through.
void DW_String::print(std::ostream& out) const
{
    const char* t = text();
    if (!t) {
        out << "(null)";
        return;
    }
    const uint32_t n = length();
    if (n)
        out.write(t, n);
}

void DW_String::appendStdString(const std::string& s)
{
    if (s.empty())
        return;
    const uint32_t n = textSize(s.size(), "DW_String::appendStdString");
    // A handle with no token first tries a marked token and falls back to a normal one, which
    // already holds the new text.
    if (!m_token) {
        m_token = DW_newMarkedToken(0);
        if (!m_token) {
            m_token = new DW_StringTokenNormal(s.data(), n);
            return;
        }
    }
    m_token = m_token->append(s.data(), n);
}

FILE* DW_String::openFile(const char* mode) const
{
    const char* name = text();
    return DW_fopen(name, mode);
}

// The result must be stored back, since the old token may have released itself. Appending nothing
// to a null handle leaves it null.
void DW_String::append(const char* bytes, uint32_t length)
{
    if (m_token)
        m_token = m_token->append(bytes, length);
    else if (bytes && length)
        m_token = new DW_StringTokenNormal(bytes, length);
}

void DW_String::appendCString(const char* text)
{
    append(text, lengthOfCString(text));
}

void DW_String::appendString(const DW_String& other)
{
    // A null handle takes a share of the other's token instead of copying bytes; a length above 0
    // implies that the other has one.
    if (m_token)
        m_token = m_token->appendString(other);
    else if (other.length())
        m_token = other.m_token->share();
}

void DW_String::appendRepeated(char byte, uint32_t count)
{
    if (m_token) {
        m_token = m_token->appendRepeated(byte, count);
    } else if (count) {
        const std::string bytes(textSize(count, "DW_String::appendRepeated"), byte);
        m_token = new DW_StringTokenNormal(bytes.data(), count);
    }
}

void DW_String::appendMarkedString(const DW_String& other, char mark)
{
    if (!m_token) {
        if (other.length() == 0)
            return;
        m_token = DW_newMarkedToken(0);
        // Without a marked token the text is appended plainly and the mark is dropped.
        if (!m_token) {
            appendString(other);
            return;
        }
    }
    m_token = m_token->appendMarkedString(other, mark);
}

void DW_String::appendMarkedCharacter(char byte, char mark)
{
    if (!m_token) {
        m_token = DW_newMarkedToken(0);
        if (!m_token) {
            append(&byte, 1);
            return;
        }
    }
    m_token = m_token->appendMarkedCharacter(byte, mark);
}

// A null handle gets an unwritten edit token, 32 bytes by default; keep has nothing to act on
// there.
void DW_String::reserve(uint32_t keep, uint32_t capacity)
{
    if (m_token)
        m_token = m_token->reserve(keep, capacity);
    else
        m_token = new DW_StringTokenEdit(capacity == DW_npos ? 32 : capacity);
}

void DW_String::replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length)
{
    // Starts from an unwritten text, so "ab" at position 2 yields two zero bytes followed by "ab".
    if (!m_token)
        m_token = new DW_StringTokenEdit(0);
    m_token = m_token->replace(position, count, bytes, length);
}

void DW_String::replaceCString(uint32_t position, uint32_t count, const char* text)
{
    replace(position, count, text, lengthOfCString(text));
}

void DW_String::replaceString(uint32_t position, uint32_t count, const DW_String& other)
{
    if (!m_token)
        m_token = new DW_StringTokenEdit(0);
    m_token = m_token->replaceString(position, count, other);
}

// The token may delete itself and put its successor into this handle, so a token pointer fetched
// earlier must not be used afterwards.
void DW_String::settle()
{
    if (m_token)
        m_token->settle(this);
}

void DW_countError()
{
    // Relaxed order is enough for a bare counter: the increment is atomic but orders no other
    // data.
    g_errorCount.fetch_add(1, std::memory_order_relaxed);
}
