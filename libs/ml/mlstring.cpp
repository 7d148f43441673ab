/*
 * Keeps a zero-terminated text in a heap buffer owned by the object. Assigning and appending both
 * work out the bytes needed, terminator included, and ask needsNewBuffer whether the present
 * buffer will do. They then fill a fresh buffer before freeing the old one, or move the bytes in
 * place. m_length has to follow the text exactly, because appendBytes writes from m_length - 1
 * onwards.
 */
#include <ml/mlstring.h>

#include <ml/mlpattern.h>

#include <cstdio>
#include <cstring>

MLString::MLString() : m_data(new char[1]), m_length(1), m_capacity(1) { m_data[0] = 0; }

MLString::MLString(int capacity)
    : m_data(new char[capacity > 0 ? capacity : 1]), m_length(1), m_capacity(capacity > 0 ? capacity : 1)
{
    m_data[0] = 0;
}

MLString::MLString(const char* text) : MLString()
{
    if (text) {
        delete[] m_data;
        m_length = int(std::strlen(text)) + 1;
        m_capacity = m_length;
        m_data = new char[m_capacity];
        std::memcpy(m_data, text, m_length);
    }
}

// The new buffer is sized to the text, not to the other's capacity. The exact-size setting is
// copied here, whereas operator= leaves the target's own.
MLString::MLString(const MLString& other) : MLString(other.c_str()) { m_exactSize = other.m_exactSize; }

MLString& MLString::operator=(const MLString& other)
{
    assign(other);
    return *this;
}

MLString::~MLString() { delete[] m_data; }

bool MLString::needsNewBuffer(int needed) const
{
    // With capacity 41, a text needing 11 bytes stays put by default but is reallocated in
    // exact-size mode.
    return m_exactSize ? needed != m_capacity : needed > m_capacity;
}

void MLString::assign(const char* text)
{
    if (!text) {
        m_data[0] = 0;
        m_length = 1;
        return;
    }
    const int needed = int(std::strlen(text)) + 1;
    if (needsNewBuffer(needed)) {
        char* fresh = new char[needed];
        std::memcpy(fresh, text, needed); // text may live in the old buffer
        delete[] m_data;
        m_data = fresh;
        m_capacity = needed;
    } else {
        std::memmove(m_data, text, needed);
    }
    m_length = needed;
}

void MLString::assign(const MLString& other)
{
    if (&other != this)
        assign(other.c_str());
}

void MLString::appendBytes(const char* bytes, int n)
{
    const int needed = m_length + n;
    if (needsNewBuffer(needed)) {
        char* fresh = new char[needed];
        const int keep = m_length - 1 < needed - 1 ? m_length - 1 : needed - 1;
        std::memcpy(fresh, m_data, keep);
        std::memcpy(fresh + m_length - 1, bytes, n); // bytes may live in the old buffer
        delete[] m_data;
        m_data = fresh;
        m_capacity = needed;
    } else {
        // The first byte lands on the old terminator. Appending a string to itself still works,
        // since n was counted before that zero is overwritten.
        std::memmove(m_data + m_length - 1, bytes, n);
    }
    m_length = needed;
    m_data[m_length - 1] = 0;
}

void MLString::append(const char* text)
{
    if (text)
        appendBytes(text, int(std::strlen(text)));
}

void MLString::append(const MLString& other) { appendBytes(other.c_str(), other.size()); }

void MLString::append(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lg", value);
    append(buf);
}

int MLString::size() const { return m_data ? int(std::strlen(m_data)) : 0; }

int MLString::find(const char* needle, int from) const
{
    if (!needle || from < 0 || from >= size())
        return -1;
    const char* hit = std::strstr(m_data + from, needle);
    // Counted from the start position: "c" in "ab_cd" from 1 is at index 3, which gives 2.
    return hit ? int(hit - (m_data + from)) : -1;
}

MLString MLString::right(int n) const
{
    const int len = size();
    if (n <= 0 || len < n)
        return MLString();
    return MLString(m_data + len - n);
}

bool MLString::match(const char* pattern) const
{
    return MLPattern::matchesWhole(pattern, c_str());
}
