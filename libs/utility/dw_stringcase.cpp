// Case conversion of string handles, with letters judged by DW_charClassTable.
#include <utility/dw_number.h>
#include <utility/dw_string.h>

#include <cstring>
#include <string>

namespace {

// Looks for the first byte of class from and converts only from there on. A null text has length
// 0, so it counts as unchanged and the handle itself is returned. Shifting 'Q' (81) by 32 gives
// 'q' (113).
DW_String converted(const DW_String& s, uint32_t from, int shift)
{
    const char* t = s.text();
    const uint32_t n = s.length();
    uint32_t first = 0;
    while (first < n && !DW_charIs(static_cast<unsigned char>(t[first]), from))
        ++first;
    if (first == n)
        return s; // nothing to change: share the token
    std::string copy(t, n);
    for (uint32_t i = first; i < n; ++i) {
        if (DW_charIs(static_cast<unsigned char>(copy[i]), from))
            copy[i] = char(copy[i] + shift);
    }
    DW_String result;
    result.append(copy.data(), n);
    return result;
}

} // namespace

void DW_String::assignLowerCase(const char* text, uint32_t offset, uint32_t length)
{
    DW_StringToken* token = nullptr;
    if (text) {
        const char* from = text + offset;
        // The cap of 0xFFFFFFFE keeps a measured length distinct from DW_npos. An explicit length
        // is taken as given, without stopping at a terminating zero.
        const uint32_t n = length == DW_npos ? uint32_t(strnlen(from, 0xFFFFFFFEu)) : length;
        char* data = new char[size_t(n) + 1];
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(from[i]);
            data[i] = DW_charIs(c, DW_ClassUpper) ? char(c + ('a' - 'A')) : char(c);
        }
        data[n] = '\0';
        token = new DW_StringTokenGiveCustody(data, n);
    }
    // The old token is released only after the copy is made, because text may point into it.
    if (m_token)
        m_token->release();
    m_token = token;
}

DW_String DW_String::toLowerCase() const
{
    return converted(*this, DW_ClassUpper, 'a' - 'A');
}

DW_String DW_String::toUpperCase() const
{
    return converted(*this, DW_ClassLower, 'A' - 'a');
}
