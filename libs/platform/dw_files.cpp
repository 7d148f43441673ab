/*
 * Opens files by UTF-8 path through the platform layer and compares strings without regard to
 * case. Each opening function first tries DW_utf8ToWide: a result means the wide call is used and
 * the buffer freed afterwards, while null sends the path unchanged to the narrow call. Null
 * therefore does not mean failure; it also covers plain ASCII and text that is not valid UTF-8,
 * which the narrow call receives byte for byte.
 */
#include <platform/dw_files.h>

#include <platform/dw_platform_layer.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool isContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Length of the UTF-8 sequence at p (1 to 4), or 0 when it is invalid. The
// second byte's range narrows for E0, ED and F0 (overlong and surrogate forms).
unsigned sequenceLength(const unsigned char* p)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return 1;
    unsigned char lo = 0x80, hi = 0xBF;
    unsigned n = 0;
    if (b0 >= 0xC0 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 == 0xE0) {
        n = 3;
        lo = 0xA0;
    } else if (b0 == 0xED) {
        n = 3;
        hi = 0x9F;
    } else if (b0 >= 0xE1 && b0 <= 0xEF) {
        n = 3;
    } else if (b0 == 0xF0) {
        n = 4;
        lo = 0x90;
    } else if (b0 >= 0xF1 && b0 <= 0xF7) {
        // F5 to F7, and F4 with a high second byte, can reach past U+10FFFF. They pass here and
        // are turned down by the code point check in DW_utf8ToWide.
        n = 4;
    } else {
        return 0;
    }
    // A text cut off inside a sequence has its terminator here or in the loop below. Zero is no
    // continuation byte, so the check stops there and nothing behind the terminator is read.
    if (p[1] < lo || p[1] > hi)
        return 0;
    for (unsigned i = 2; i < n; ++i)
        if (!isContinuation(p[i]))
            return 0;
    return n;
}

} // namespace

// The result comes from malloc and the caller must release it with free. Null is returned for
// null, empty, pure ASCII or invalid text, and when memory runs out.
char16_t* DW_utf8ToWide(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    // First pass: validate and size. A four-byte sequence may need two units.
    size_t units = 0;
    bool nonAscii = false;
    for (const unsigned char* p = s; *p;) {
        const unsigned n = sequenceLength(p);
        if (n == 0)
            return nullptr;
        if (n > 1)
            nonAscii = true;
        units += (n == 4) ? 2 : 1;
        p += n;
    }
    if (!nonAscii)
        return nullptr;
    char16_t* out = static_cast<char16_t*>(std::malloc((units + 1) * sizeof(char16_t)));
    if (!out)
        return nullptr;
    char16_t* w = out;
    // The second pass can rely on the sequence lengths, as the first has validated the same bytes
    // and sized the buffer for them.
    for (const unsigned char* p = s; *p;) {
        const unsigned n = sequenceLength(p);
        if (n == 1) {
            *w++ = p[0];
        } else if (n == 2) {
            *w++ = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
        } else if (n == 3) {
            *w++ = char16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        } else {
            const unsigned long cp = ((unsigned long)(p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
                                     ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (cp > 0x10FFFF) {
                std::free(out);
                return nullptr;
            }
            // U+1F600 leaves 0xF600 here: the upper bits 0x3D give D83D, the lower ten bits 0x200
            // give DE00.
            const unsigned long v = cp - 0x10000;
            *w++ = char16_t(0xD800 + (v >> 10));
            *w++ = char16_t(0xDC00 + (v & 0x3FF));
        }
        p += n;
    }
    *w = 0;
    return out;
}

// Runs the whole conversion, so it answers exactly as the opening functions choose: ASCII and
// malformed paths count as narrow.
bool DW_pathIsWide(const char* path)
{
    char16_t* wide = DW_utf8ToWide(path);
    std::free(wide);
    return wide != nullptr;
}

int DW_open(const char* path, int flags, int permission)
{
    // The permission only counts when creating, as the runtime expects.
    const int perm = (flags & DW_O_CREAT) ? permission : 0;
    if (char16_t* wide = DW_utf8ToWide(path)) {
        const int fd = DW_platform::openWide(wide, path, flags, perm);
        std::free(wide);
        return fd;
    }
    return DW_platform::openNarrow(path, flags, perm);
}

// The caller's array must hold DW_FOPEN_MODE_MAX + 1 units. A longer mode is cut off, and a null
// one becomes an empty string.
unsigned DW_limitMode(const char* mode, char16_t* out)
{
    unsigned n = 0;
    if (mode)
        for (; n < DW_FOPEN_MODE_MAX && mode[n]; ++n)
            out[n] = char16_t(static_cast<unsigned char>(mode[n]));
    out[n] = 0;
    return n;
}

FILE* DW_fopen(const char* path, const char* mode)
{
    if (char16_t* wide = DW_utf8ToWide(path)) {
        char16_t wideMode[DW_FOPEN_MODE_MAX + 1];
        DW_limitMode(mode, wideMode);
        FILE* f = DW_platform::fopenWide(wide, path, wideMode);
        std::free(wide);
        return f;
    }
    // A null path arrives here too, because the conversion returns null for it.
    if (!path || !mode)
        return nullptr;
    return DW_platform::fopenNarrow(path, mode);
}

namespace {

bool openUtf8(std::filebuf& buf, const char* path, std::ios_base::openmode mode)
{
    if (!path)
        return false;
    if (char16_t* wide = DW_utf8ToWide(path)) {
        const bool ok = DW_platform::openBufWide(buf, wide, path, mode);
        std::free(wide);
        return ok;
    }
    return DW_platform::openBufNarrow(buf, path, mode);
}

} // namespace

// The sharing protection has no counterpart on hosts without mandatory locks.
DW_ifstream::DW_ifstream(const char* path, std::ios_base::openmode mode, int /*protection*/)
{
    // The in flag is added whatever the caller passes. Failure shows as failbit, as with the
    // standard stream's own constructor.
    if (openUtf8(*rdbuf(), path, mode | std::ios_base::in))
        clear();
    else
        setstate(std::ios_base::failbit);
}

DW_ofstream::DW_ofstream(const char* path, std::ios_base::openmode mode, int /*protection*/)
{
    if (openUtf8(*rdbuf(), path, mode | std::ios_base::out))
        clear();
    else
        setstate(std::ios_base::failbit);
}

namespace {

// Without the cast, bytes from 0x80 on could reach tolower as negative values, which it does not
// allow.
int lowerByte(const char* p) { return std::tolower(static_cast<unsigned char>(*p)); }

} // namespace

int DW_strcasecmp(const char* a, const char* b)
{
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    for (;; ++a, ++b) {
        const int x = lowerByte(a), y = lowerByte(b);
        // Testing x alone for the end is enough: if only one string ends here, x and y already
        // differ.
        if (x != y || x == 0)
            return x - y;
    }
}

int DW_strncasecmp(const char* a, const char* b, unsigned long n)
{
    // Null is handled before n is looked at, so null against a string gives -1 even when n is 0.
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    for (unsigned long i = 0; i < n; ++i, ++a, ++b) {
        const int x = lowerByte(a), y = lowerByte(b);
        if (x != y || x == 0)
            return x - y;
    }
    return 0;
}
