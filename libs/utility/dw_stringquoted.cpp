/*
 * Appends to, replaces in and shares texts that carry a mark per byte, keeping text and marks in
 * step. A changing operation first copies input that may lie in the token itself, then asks
 * writable() for a token it may change, works on that one and returns it, so the caller must go on
 * with the returned token. Marks stay one uniform value until bytes with a different mark arrive;
 * an append then has materialise() spell out the marks of the old bytes and adds the new ones
 * behind them. One lock, shared by the tokens of this kind, guards changes to the holder counts.
 */
#include <utility/dw_stringquoted.h>

#include <utility/dw_growth.h>
#include <utility/dw_lazylock.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Guards the reference counts of every marked-text token.
DW_LazyMutex g_quotedLock;

// Lets replaceInPlace() treat a uniform 0 and a uniform blank as equal and do without an array;
// appendString() compares the raw values instead.
bool unmarked(char mark) { return mark == 0 || mark == ' '; }

// Sizes are computed in 64 bits and narrowed here, so that doubling 3000000000 is seen as
// 6000000000 and not as the wrapped 1705032704. The limit also keeps DW_npos from ever being a
// size.
uint32_t checkedSize(uint64_t n)
{
    if (n > 0xFFFFFFFEull)
        DW_sizeOverflow("DW_StringTokenQuoted");
    return static_cast<uint32_t>(n);
}

// Capacity of a private copy: twice the larger length, at least 32.
uint64_t copyCapacity(uint64_t own, uint64_t added) { return std::max<uint64_t>(2 * std::max(own, added), 32); }

// What an operation needs of another handle, copied first: the other handle
// may hold this very token, which the operation is about to change.
struct Source {
    std::string text;
    std::string marks; // one per byte (empty when the other has none)
    bool hasMarks = false;
    bool hasArray = false;
    char uniform = 0;

    explicit Source(const DW_String& other)
    {
        const DW_StringToken* t = other.token();
        if (!t || other.length() == 0)
            return;
        // Copied by length, so zero bytes inside the text survive and the marks below still line
        // up with it.
        text.assign(other.text(), other.length());
        hasMarks = t->hasMarks();
        if (!hasMarks)
            return;
        const auto* q = dynamic_cast<const DW_StringTokenQuoted*>(t);
        hasArray = q && q->markCount() > 0;
        uniform = q ? q->uniformMark() : 0;
        marks.resize(text.size());
        // markAt() answers from the array or from the uniform mark, so marks holds one entry per
        // byte in either case.
        for (uint32_t i = 0; i < text.size(); ++i)
            marks[i] = t->markAt(i);
    }
};

} // namespace

// A capacity of 0 allocates nothing and leaves the inner handle empty, a state the operations test
// for. The mark count is set back to 0 because the array must read as empty, with the uniform mark
// in force, until marks are recorded.
DW_StringTokenQuoted::DW_StringTokenQuoted(uint32_t capacity) : m_capacity(capacity)
{
    if (capacity) {
        m_inner.setToken(new DW_StringTokenEdit(capacity));
        m_marks.reallocate(capacity);
        m_marks.count = 0;
    }
}

// ---------------------------------------------------------------- helpers

DW_StringTokenQuoted* DW_StringTokenQuoted::writable(uint64_t capacity)
{
    // Test, copy and decrement happen under one lock, so two holders cannot both see the other and
    // both leave. The count was at least 2, so it stays at 1 or more and nothing has to be deleted
    // here.
    std::lock_guard<std::mutex> hold(g_quotedLock.get());
    if (m_count.load(std::memory_order_relaxed) < 2)
        return this;
    DW_StringTokenQuoted* c = copy(capacity, DW_npos);
    // copy() sets the uniform mark only when it copies bytes; this line carries it over for an
    // empty text too.
    c->m_uniform = m_uniform;
    m_count.fetch_sub(1, std::memory_order_relaxed); // this holder lets go
    return c;
}

DW_StringTokenQuoted* DW_StringTokenQuoted::copy(uint64_t capacity, uint32_t keep) const
{
    auto* c = new DW_StringTokenQuoted(checkedSize(capacity));
    const uint32_t n = std::min(keep, length());
    // The whole text, zero bytes inside included, so that text and marks agree.
    if (n) {
        // Needed when the capacity is 0, since the constructor then made no inner token; otherwise
        // this does nothing.
        c->ensureInner(std::max<uint64_t>(capacity, n + 1));
        c->m_inner.append(text(), n);
        c->m_uniform = m_uniform;
        if (m_marks.count)
            c->appendMarksOf(m_marks.data, std::min(n, m_marks.count));
    }
    return c;
}

// Only creates a missing inner token; an existing one is left as it is, whatever capacity is asked
// for.
void DW_StringTokenQuoted::ensureInner(uint64_t capacity)
{
    if (m_inner.isEmptyHandle())
        m_inner.setToken(new DW_StringTokenEdit(checkedSize(std::max<uint64_t>(capacity, 1))));
}

void DW_StringTokenQuoted::ensureMarkCapacity(uint64_t needed)
{
    if (needed <= m_capacity)
        return;
    // Doubling keeps repeated short appends from reallocating each time: needing 33 with room for
    // 32 gives 66, and the first 5 marks of a token without capacity give 32.
    const uint32_t capacity = checkedSize(std::max<uint64_t>(2 * needed, 32));
    // The count is saved and put back around reallocate(), so that it goes on telling how many
    // marks are recorded and not how much room there is.
    const uint32_t keep = m_marks.count;
    m_marks.reallocate(capacity);
    m_marks.count = keep;
    m_capacity = capacity;
}

// Fills the empty mark array with the uniform mark for the first `length` bytes.
void DW_StringTokenQuoted::materialise(uint32_t length)
{
    ensureMarkCapacity(length);
    if (length)
        std::memset(m_marks.data, m_uniform, length);
    m_marks.count = length;
}

void DW_StringTokenQuoted::appendMarks(char mark, uint32_t n)
{
    if (!n)
        return;
    ensureMarkCapacity(uint64_t(m_marks.count) + n);
    std::memset(m_marks.data + m_marks.count, mark, n);
    m_marks.count += n;
}

void DW_StringTokenQuoted::appendMarksOf(const char* marks, uint32_t n)
{
    if (!n)
        return;
    ensureMarkCapacity(uint64_t(m_marks.count) + n);
    std::memcpy(m_marks.data + m_marks.count, marks, n);
    m_marks.count += n;
}

// ---------------------------------------------------------------- counting

int32_t DW_StringTokenQuoted::referenceCount() const { return m_count.load(std::memory_order_relaxed); }

DW_StringToken* DW_StringTokenQuoted::share()
{
    {
        std::lock_guard<std::mutex> hold(g_quotedLock.get());
        // With two or more holders, changes already go through a copy, so the token can be shared
        // whatever its inner kind. A single holder may still change its text in place, so then the
        // inner token has to allow sharing.
        if (m_count.load(std::memory_order_relaxed) >= 2 || m_inner.isEmptyHandle() ||
            m_inner.token()->isSharable()) {
            m_count.fetch_add(1, std::memory_order_relaxed);
            return this;
        }
    }
    // A single holder with an editable text: the new holder gets a compact copy.
    auto* c = new DW_StringTokenQuoted(0);
    c->m_inner.assign(m_inner);
    c->m_uniform = m_uniform;
    c->appendMarksOf(m_marks.data, m_marks.count);
    return c;
}

void DW_StringTokenQuoted::release()
{
    {
        std::lock_guard<std::mutex> hold(g_quotedLock.get());
        // fetch_sub returns the count before the change: 2 means another holder remains, 1 means
        // this was the last. The deletion happens after the lock is let go.
        if (m_count.fetch_sub(1, std::memory_order_relaxed) > 1)
            return;
    }
    delete this;
}

bool DW_StringTokenQuoted::isSharable() const
{
    if (m_count.load(std::memory_order_relaxed) != 1)
        return true;
    return m_inner.isEmptyHandle() || m_inner.token()->isSharable();
}

void DW_StringTokenQuoted::settle(DW_String* holder)
{
    if (holder && holder->token() == this) {
        // The holder keeps the text alone; the marks go with this token.
        DW_StringToken* inner = nullptr;
        if (m_count.load(std::memory_order_relaxed) == 1) {
            inner = m_inner.token();
            // Emptying the inner handle hands its reference on to the holder; otherwise the
            // deletion in release() would release the inner token as well.
            m_inner.setToken(nullptr);
        } else if (!m_inner.isEmptyHandle()) {
            inner = m_inner.token()->share();
        }
        // The holder must point at the inner token before that token settles, as settle() may
        // compare the holder's token with itself, as this kind does.
        holder->setToken(inner);
        release();
        if (inner)
            inner->settle(holder);
        return;
    }
    release();
}

// ---------------------------------------------------------------- marks

bool DW_StringTokenQuoted::hasMarks() const { return m_marks.count > 0 || m_uniform != 0; }

char DW_StringTokenQuoted::markAt(uint32_t position) const
{
    // Without an array, every position gets the uniform mark, even one past the end of the text.
    return position < m_marks.count ? m_marks.data[position] : m_uniform;
}

uint32_t DW_StringTokenQuoted::findMark(char mark) const
{
    // With a uniform mark the first hit can only be position 0: for "abc" marked 'k' throughout,
    // searching 'k' gives 0 and any other mark gives DW_npos.
    if (m_marks.count == 0)
        return (length() > 0 && mark == m_uniform) ? 0 : DW_npos;
    const void* hit = std::memchr(m_marks.data, static_cast<unsigned char>(mark), m_marks.count);
    return hit ? uint32_t(static_cast<const char*>(hit) - m_marks.data) : DW_npos;
}

// ---------------------------------------------------------------- appends

DW_StringToken* DW_StringTokenQuoted::append(const char* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return this;
    const uint32_t own = this->length();
    const char* text = this->text();
    // Bytes from this token's own text are copied before it changes.
    if (text && bytes >= text && bytes < text + own + 1) {
        const std::string copy(bytes, length);
        return writable(copyCapacity(own, length))->appendInPlace(copy.data(), length);
    }
    return writable(copyCapacity(own, length))->appendInPlace(bytes, length);
}

DW_StringToken* DW_StringTokenQuoted::appendInPlace(const char* bytes, uint32_t length)
{
    const uint32_t own = this->length();
    // The first bytes of a token without text fall under the uniform mark, so nothing is recorded.
    if (m_inner.isEmptyHandle()) {
        ensureInner(std::max<uint32_t>(length, 32));
        m_inner.append(bytes, length);
        return this;
    }
    m_inner.append(bytes, length);
    if (m_marks.count) {
        appendMarks(' ', length);
    } else if (!unmarked(m_uniform)) {
        // Uses the length read before the append, as length() now counts the new bytes too. Three
        // bytes marked 'k' plus two plain ones give k, k, k and two blanks.
        materialise(own);
        appendMarks(' ', length);
    }
    return this;
}

DW_StringToken* DW_StringTokenQuoted::appendCString(const char* text)
{
    // A null text becomes length 0, which append() answers by returning the token unchanged.
    return append(text, text ? checkedSize(std::strlen(text)) : 0);
}

DW_StringToken* DW_StringTokenQuoted::appendRepeated(char byte, uint32_t count)
{
    if (count == 0)
        return this;
    DW_StringTokenQuoted* t = writable(copyCapacity(length(), count));
    if (t->m_inner.isEmptyHandle()) {
        t->ensureInner(std::max<uint32_t>(count, 32));
        t->m_inner.appendRepeated(byte, count);
        return t;
    }
    t->m_inner.appendRepeated(byte, count);
    // With a uniform mark the new bytes carry it too: nothing to record.
    if (t->m_marks.count)
        t->appendMarks(' ', count);
    return t;
}

DW_StringToken* DW_StringTokenQuoted::appendString(const DW_String& other)
{
    if (other.isEmptyHandle() || other.length() == 0)
        return this;
    const Source s(other);
    // A source without marks takes the plain append, where its bytes become blank if marks are
    // recorded.
    if (!s.hasMarks)
        return append(s.text.data(), uint32_t(s.text.size()));
    const uint32_t own = length();
    const uint32_t n = uint32_t(s.text.size());
    DW_StringTokenQuoted* t = writable(copyCapacity(own, n));
    t->ensureInner(std::max<uint32_t>(n, 32));
    if (t->m_marks.count) {
        t->appendMarksOf(s.marks.data(), n);
    } else if (s.hasArray || s.uniform != t->m_uniform) {
        t->materialise(own);
        t->appendMarksOf(s.marks.data(), n);
    }
    t->m_inner.append(s.text.data(), n);
    return t;
}

DW_StringToken* DW_StringTokenQuoted::appendMarkedCharacter(char byte, char mark)
{
    const uint32_t own = length();
    DW_StringTokenQuoted* t = writable(std::max<uint64_t>(2 * uint64_t(own), 32));
    // The first character sets the uniform mark, and later ones with the same mark cost no array.
    // Adding a and b with mark 'x' and then c with 'y' builds the array x, x, y at the third.
    if (!t->m_inner.isEmptyHandle() && own > 0) {
        t->m_inner.append(&byte, 1);
        if (t->m_marks.count == 0 && mark == t->m_uniform)
            return t;
        if (t->m_marks.count == 0)
            t->materialise(own);
        t->appendMarks(mark, 1);
        return t;
    }
    t->ensureInner(32);
    t->m_inner.append(&byte, 1);
    t->m_uniform = mark;
    return t;
}

DW_StringToken* DW_StringTokenQuoted::appendMarkedString(const DW_String& other, char mark)
{
    if (other.isEmptyHandle() || other.length() == 0)
        return this;
    // The other handle may hold this very token, so its bytes are copied before anything changes.
    const std::string bytes(other.text(), other.length());
    const uint32_t n = uint32_t(bytes.size());
    const uint32_t own = length();
    DW_StringTokenQuoted* t = writable(copyCapacity(own, n));
    if (t->m_inner.isEmptyHandle()) {
        t->ensureInner(std::max<uint32_t>(n, 32));
        t->m_uniform = mark;
    }
    if (t->m_marks.count) {
        t->appendMarks(mark, n);
    } else if (mark != t->m_uniform) {
        // With bytes already present, their old mark has to be spelled out first; an empty text
        // can simply take the new mark as its uniform one.
        if (own > 0) {
            t->materialise(own);
            t->appendMarks(mark, n);
        } else {
            t->m_uniform = mark;
        }
    }
    t->m_inner.append(bytes.data(), n);
    return t;
}

// ---------------------------------------------------------------- reserve and replace

DW_StringToken* DW_StringTokenQuoted::reserve(uint32_t keep, uint32_t capacity)
{
    {
        std::lock_guard<std::mutex> hold(g_quotedLock.get());
        if (m_count.load(std::memory_order_relaxed) >= 2) {
            const uint32_t own = length();
            // Chooses the private copy's capacity: on DW_npos a text of 10 bytes gets 32 and one
            // of 40 gets 80. A requested capacity that cannot hold the text and its terminator is
            // replaced by twice the length, so 20 for 40 bytes also becomes 80.
            uint64_t cap = capacity;
            if (capacity == DW_npos)
                cap = own < 16 ? 32 : 2 * uint64_t(own);
            if (cap < uint64_t(own) + 1)
                cap = 2 * uint64_t(own);
            DW_StringTokenQuoted* c = copy(cap, keep);
            m_count.fetch_sub(1, std::memory_order_relaxed);
            return c;
        }
    }
    if (m_inner.isEmptyHandle())
        m_inner.setToken(new DW_StringTokenEdit(capacity == DW_npos ? 32 : capacity));
    else
        m_inner.reserve(keep, capacity);
    // Cuts the marks along with the text, so that the array does not outlast the bytes it
    // describes.
    if (keep != DW_npos && keep < m_marks.count)
        m_marks.count = keep;
    if (capacity != DW_npos && capacity > m_capacity) {
        const uint32_t keepCount = m_marks.count;
        // The size check comes before m_capacity is set, so capacity + 1 below cannot wrap to 0.
        m_marks.reallocate(checkedSize(uint64_t(capacity) + 1));
        m_marks.count = keepCount;
        m_capacity = capacity + 1;
    }
    return this;
}

DW_StringToken* DW_StringTokenQuoted::replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length)
{
    // No new bytes (or none given) leaves the token as it is: this kind does
    // not remove through replace.
    if (!bytes || length == 0)
        return this;
    // The bytes may lie in this token's own text, which the replacement moves or overwrites.
    const std::string copy(bytes ? bytes : "", length);
    return replaceInPlace(position, count, copy, nullptr);
}

DW_StringToken* DW_StringTokenQuoted::replaceCString(uint32_t position, uint32_t count, const char* text)
{
    return replace(position, count, text, text ? checkedSize(std::strlen(text)) : 0);
}

DW_StringToken* DW_StringTokenQuoted::replaceString(uint32_t position, uint32_t count, const DW_String& other)
{
    const Source s(other);
    return replaceInPlace(position, count, s.text, s.hasMarks ? &s : nullptr);
}

// Replaces [position, position + count) by bytes. Without a marked source the
// new bytes get blank marks (recorded only when marks are recorded at all);
// with one they take its marks.
DW_StringToken* DW_StringTokenQuoted::replaceInPlace(uint32_t position, uint32_t count, const std::string& bytes,
                                                    const void* markedSource)
{
    const Source* source = static_cast<const Source*>(markedSource);
    const uint32_t n = uint32_t(bytes.size());
    const uint32_t own = length();
    if (n == 0)
        return this; // an empty or null source changes nothing
    DW_StringTokenQuoted* t = writable(copyCapacity(own, n));
    uint32_t L = own;
    if (t->m_inner.isEmptyHandle()) {
        // An empty text: zero bytes up to the position, then the new bytes.
        const uint64_t end = uint64_t(position) + n;
        // Position 5 with 3 new bytes ends at 8 and gets capacity 32; position 20 with 4 ends at
        // 24 and gets 48.
        t->ensureInner(end < 16 ? 32 : 2 * end);
        t->m_inner.appendRepeated(0, position);
        L = position;
    }
    // Positions beyond the end are clamped (no gap); -k keeps the last k
    // bytes; a count reaching past the end replaces through the end.
    if (position > L) {
        position = L;
        count = 0;
    } else if (static_cast<int32_t>(count) < 0) {
        // With 10 bytes, position 2 and count -3, the 8 bytes from the position on exceed 3, so 5
        // are replaced and the last 3 stay. If no more than k bytes follow the position, none are
        // replaced.
        const uint32_t k = uint32_t(-int64_t(static_cast<int32_t>(count)));
        count = (L - position > k) ? L - position - k : 0;
    }
    count = std::min(count, L - position);
    const uint32_t tail = L - position - count;

    const bool hadArray = t->m_marks.count > 0;
    bool record;
    if (source) {
        record = hadArray || source->hasArray ||
                 !(source->uniform == t->m_uniform || (unmarked(source->uniform) && unmarked(t->m_uniform)));
    } else {
        // New unmarked bytes under a real uniform mark force an array: replacing 2 bytes at
        // position 1 of "abcde", all marked 'k', by "XYZ" gives k, three blanks, k, k.
        record = hadArray || !unmarked(t->m_uniform);
    }
    // The new marks are put together in a separate string, because the head and tail are read from
    // the very array that is then refilled.
    std::string marks;
    if (record) {
        marks.reserve(size_t(position) + n + tail);
        if (hadArray)
            marks.append(t->m_marks.data, position);
        else
            marks.append(position, t->m_uniform);
        if (source && source->hasArray)
            marks.append(source->marks);
        else
            marks.append(n, ' ');
        if (hadArray)
            marks.append(t->m_marks.data + position + count, tail);
        else
            marks.append(tail, t->m_uniform);
    }

    t->m_inner.replace(position, count, bytes.data(), n);
    if (record) {
        // Resetting the count makes appendMarksOf() write from the start and grow the array if the
        // text became longer.
        t->m_marks.count = 0;
        t->appendMarksOf(marks.data(), uint32_t(marks.size()));
    }
    return t;
}
