// Permanent tokens, the process-wide token table and the comparison policy.

#include <utility/dw_string.h>

#include <utility/dw_lazylock.h>
#include <utility/dw_number.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Serialises lookups and insertions in all 256 trees below.
DW_LazyMutex g_tableLock;
// One unbalanced binary tree per first byte. Identical texts share that byte, so one tree is
// enough to find a duplicate.
DW_StringTokenDB* g_roots[256] = {}; // under g_tableLock
std::atomic<DW_StringToken*> g_emptyToken{nullptr};

// -1 not read yet, 0 natural order, 1 byte order.
std::atomic<int> g_policy{-1};

// The variable counts by its presence, so even a value of 0 selects byte order. The answer is kept
// for the whole run, which matters because the token trees are sorted by it.
bool byteOrder()
{
    int policy = g_policy.load(std::memory_order_relaxed);
    if (policy < 0) {
        // Every thread reads the same environment, so a concurrent first
        // read stores the same answer.
        policy = std::getenv("DW_MISC_USE_OLD_STRCMP") ? 1 : 0;
        g_policy.store(policy, std::memory_order_relaxed);
    }
    return policy == 1;
}

// Byte classes of the natural order, by DW_charClassTable: unlike the
// parsers' classes, every control byte is blank and bytes 0x80-0xFF are letters.
constexpr uint32_t kBlank = 0x21804834u;
constexpr uint32_t kDigit = 0x00000080u;
constexpr uint32_t kLetter = 0x06013000u;
constexpr uint32_t kUpper = 0x06000000u;
// This is kLetter plus kDigit. naturalCompare relies on that: an alphanumeric byte that is not a
// digit must be a letter, or its last inner loop would make no progress.
constexpr uint32_t kAlphanumeric = 0x06013080u;
inline bool isBlank(unsigned char c) { return DW_charIs(c, kBlank); }
inline bool isDigit(unsigned char c) { return DW_charIs(c, kDigit); }
inline bool isLetter(unsigned char c) { return DW_charIs(c, kLetter); }
inline bool isAlnum(unsigned char c) { return DW_charIs(c, kAlphanumeric); }
inline unsigned char fold(unsigned char c) { return DW_charIs(c, kUpper) ? c + ('a' - 'A') : c; }

// At each position blanks sort before other signs, those before digits, and digits before letters.
// Digit runs compare by value and letters without case, so "file9" comes before "file10".
int naturalCompare(const unsigned char* a, uint32_t la, const unsigned char* b, uint32_t lb)
{
    uint32_t i = 0;
    uint32_t j = 0;
    while (i < la && j < lb) {
        const unsigned char x = a[i];
        const unsigned char y = b[j];
        if (isBlank(x)) {
            if (!isBlank(y))
                return -1;
            // Blank runs of different lengths match here; the difference counts only in the final
            // byte comparison.
            while (i < la && isBlank(a[i]))
                ++i;
            while (j < lb && isBlank(b[j]))
                ++j;
            continue;
        }
        if (isBlank(y))
            return 1;
        if (!isAlnum(x)) {
            if (isAlnum(y))
                return -1;
            if (x != y)
                return x < y ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        if (!isAlnum(y))
            return 1;
        if (isDigit(x)) {
            if (!isDigit(y))
                return -1;
            // Without leading zeros "007" ties with "7", and a run of zeros becomes empty, below
            // any other number.
            while (i < la && a[i] == '0')
                ++i;
            while (j < lb && b[j] == '0')
                ++j;
            // The first differing digit decides only if both runs turn out equally long; otherwise
            // the longer one is larger. For 129 and 130, 2 against 3 sets -1 and the last digits
            // cannot change it. Nothing is converted, so long numbers cannot overflow.
            int pending = 0;
            while (i < la && j < lb && isDigit(a[i]) && isDigit(b[j])) {
                if (pending == 0 && a[i] != b[j])
                    pending = a[i] < b[j] ? -1 : 1;
                ++i;
                ++j;
            }
            if (i < la && isDigit(a[i]))
                return 1;
            if (j < lb && isDigit(b[j]))
                return -1;
            if (pending)
                return pending;
            continue;
        }
        if (isDigit(y))
            return 1;
        while (i < la && j < lb && isLetter(a[i]) && isLetter(b[j])) {
            const unsigned char fx = fold(a[i]);
            const unsigned char fy = fold(b[j]);
            if (fx != fy)
                return fx < fy ? -1 : 1;
            ++i;
            ++j;
        }
    }
    // At least one side is used up here, so the text with bytes left sorts later.
    const uint32_t ra = la - i;
    const uint32_t rb = lb - j;
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Breaks ties such as "A" and "a", so that 0 means identical bytes. The token table depends on
    // this to keep differently spelled texts apart.
    return DW_compareBytes(reinterpret_cast<const char*>(a), la, reinterpret_cast<const char*>(b), lb);
}

} // namespace

// Compares bytes as unsigned, so 0x80 and above sort after ASCII, and a prefix sorts before the
// longer text.
int DW_compareBytes(const char* a, uint32_t la, const char* b, uint32_t lb)
{
    const uint32_t n = la < lb ? la : lb;
    for (uint32_t k = 0; k < n; ++k) {
        const unsigned char x = static_cast<unsigned char>(a[k]);
        const unsigned char y = static_cast<unsigned char>(b[k]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (la == lb)
        return 0;
    return la < lb ? -1 : 1;
}

// A null text sorts before every other text, the empty one included.
int DW_compareText(const char* a, uint32_t la, const char* b, uint32_t lb)
{
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    if (byteOrder())
        return DW_compareBytes(a, la, b, lb);
    return naturalCompare(reinterpret_cast<const unsigned char*>(a), la, reinterpret_cast<const unsigned char*>(b),
                          lb);
}

// Keeps the pointer without copying, so text must be non-null and outlive the token.
DW_StringTokenPermanentReference::DW_StringTokenPermanentReference(const char* text) : m_text(text)
{
    const size_t n = std::strlen(text);
    if (n > 0xFFFFFFFEu)
        DW_sizeOverflow("DW_StringTokenPermanentReference");
    m_length = static_cast<uint32_t>(n);
}

DW_StringTokenDB* DW_StringTokenPermanentReference::create(const char* text)
{
    return new DW_StringTokenPermanentReference(text);
}

DW_StringToken* DW_StringTokenTable::findOrInsert(const char* text, Factory factory)
{
    if (!text)
        return nullptr;
    const uint32_t n = static_cast<uint32_t>(strnlen(text, 0xFFFFFFFEu));
    std::lock_guard<std::mutex> hold(g_tableLock.get());
    DW_StringTokenDB** link = &g_roots[static_cast<unsigned char>(text[0])];
    // link is the address of the pointer that led here, so after a miss it is the empty slot for
    // the new token.
    while (DW_StringTokenDB* e = *link) {
        const int c = DW_compareText(text, n, e->text(), e->length());
        if (c == 0)
            return e->share();
        link = c < 0 ? &e->left : &e->right;
    }
    // The factory runs under the non-recursive table lock and must not call back into the table.
    // If it throws, the tree is unchanged.
    DW_StringTokenDB* created = factory(text);
    *link = created;
    return created;
}

DW_String DW_String::fromLiteral(const char* text)
{
    if (!text)
        return DW_String();
    // The table's token: one per distinct text, however often a literal is
    // asked for (a new token per call would grow without end).
    return adopt(intern(text));
}

DW_StringToken* DW_String::intern(const char* text)
{
    return DW_StringTokenTable::findOrInsert(text, &DW_StringTokenPermanentReference::create);
}

DW_StringToken* DW_String::emptyToken()
{
    // Threads racing here intern the same text and get the same token, so either store is right.
    DW_StringToken* token = g_emptyToken.load(std::memory_order_acquire);
    if (!token) {
        token = intern("");
        g_emptyToken.store(token, std::memory_order_release);
    }
    return token;
}
