/*
 * Keeps the outcome of an operation in a heap record that all copies of a status share. Copying
 * raises the record's count, and the release that brings it to zero frees the texts and the
 * record. The count is a plain int, so copies of one status must not be made or dropped on two
 * threads at once. A status without a record answers with kind 9, code 0 and empty texts. The full
 * text is put together on request and stored in the record.
 */
#include <errorstatus/status.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace QKor {
namespace Error {

namespace {

void* defaultAllocate(unsigned long bytes) { return std::malloc(bytes); }

// Process-wide. What it returns is later given to std::free, so a replacement must hand out memory
// from malloc or null.
detail::TextAllocator g_allocate = &defaultAllocate;

// Returned when not even the cut-down buffer can be had; never written to.
const char kNoText[] = "";

char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

size_t lengthOf(const char* text) { return text ? std::strlen(text) : 0; }

// Copies up to end and drops the rest; returns the new write position and writes no terminating
// zero.
char* appendText(char* out, char* end, const char* text)
{
    if (!text)
        return out;
    while (*text && out < end)
        *out++ = *text++;
    return out;
}

} // namespace

namespace detail {
TextAllocator setTextAllocator(TextAllocator allocator)
{
    TextAllocator previous = g_allocate;
    g_allocate = allocator ? allocator : &defaultAllocate;
    return previous;
}
} // namespace detail

Status::Status(int kind, const char* module, int code, const char* title, const char* text)
    : m_record(new (std::nothrow) StatusRecord)
{
    if (!m_record)
        return; // reads as a status without a record
    m_record->kind = kind;
    m_record->code = code;
    m_record->module = copyText(module);
    m_record->title = copyText(title);
    m_record->text = copyText(text);
}

Status::Status(const Status& other)
    : std::exception(other)
    , m_record(other.m_record)
{
    if (m_record)
        ++m_record->refCount;
}

Status& Status::operator=(const Status& other)
{
    // Covers self-assignment and two copies of one record. Without it, release() could free the
    // very record that is about to be taken over.
    if (m_record == other.m_record)
        return *this;
    release();
    m_record = other.m_record;
    if (m_record)
        ++m_record->refCount;
    return *this;
}

Status::~Status() { release(); }

void Status::release()
{
    if (!m_record)
        return;
    if (--m_record->refCount == 0) {
        delete[] m_record->module;
        delete[] m_record->title;
        delete[] m_record->text;
        delete[] m_record->extraText;
        std::free(m_record->fullText);
        delete m_record;
    }
    m_record = nullptr;
}

int Status::kind() const { return m_record ? m_record->kind : 9; }

bool Status::isError() const
{
    return m_record && m_record->kind >= 0 && m_record->kind <= 3;
}

int Status::code() const { return m_record ? m_record->code : 0; }

const char* Status::module() const
{
    return m_record && m_record->module ? m_record->module : "";
}

const char* Status::title() const
{
    return m_record && m_record->title ? m_record->title : "";
}

const char* Status::text() const
{
    return m_record && m_record->text ? m_record->text : "";
}

const char* Status::fullText() const
{
    if (!m_record)
        return "";
    StatusRecord& r = *m_record;
    std::free(r.fullText);
    // Cleared at once, so that a failed allocation below leaves no freed pointer behind for the
    // next call or release() to free again.
    r.fullText = nullptr;

    // The longest 32-bit value, -2147483648, takes 11 characters and the zero.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", r.code);
    static const char kSeparator[] = ": error code: ";

    // Module "Zephrane" with code 6 gives 8 + 14 + 1 + 1 = 24 characters before the title.
    size_t length = lengthOf(r.module) + (sizeof kSeparator - 1) + std::strlen(digits) + 1
        + lengthOf(r.title) + lengthOf(r.text) + lengthOf(r.extraText);

    // Without memory for the whole text, a record gets a buffer of its own cut
    // at 1023 characters; storage is never shared between records.
    char* buffer = static_cast<char*>(g_allocate(length + 1));
    if (!buffer && length > 1023) {
        length = 1023;
        buffer = static_cast<char*>(g_allocate(length + 1));
    }
    if (!buffer)
        return kNoText;

    char* out = buffer;
    // The buffer has one byte more than length, so the terminating zero fits even when the text is
    // cut.
    char* const end = buffer + length;
    out = appendText(out, end, r.module);
    out = appendText(out, end, kSeparator);
    out = appendText(out, end, digits);
    out = appendText(out, end, "\n");
    out = appendText(out, end, r.title);
    out = appendText(out, end, r.text);
    out = appendText(out, end, r.extraText);
    *out = '\0';
    r.fullText = buffer;
    return buffer;
}

} // namespace Error
} // namespace QKor
