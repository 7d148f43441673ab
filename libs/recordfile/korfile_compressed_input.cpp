/*
 * Decodes records from a bit stream in which a record can refer back to earlier lines and values
 * instead of spelling them out. nextRecord calls readRecord, which reads a keyword, then a class
 * code per position, then the values, and builds the line inside KorFileCache. The cache files
 * that line as its keyword's template when the next record starts, so records must be decoded in
 * order: the codes are positions in lists that earlier records rearrange. The bit reader runs
 * ahead of the buffer's own position, and syncBits brings the two back together.
 */
#include <recordfile/korfile_compressed_input.h>

#include <recordfile/korfile_services.h>

#include <algorithm>
#include <cstring>

namespace {

// Bytes of look-ahead the bit reader asks the buffer for at a time.
constexpr int64_t kBitWindow = int64_t(1) << 16;

// The order is part of the encoding, because a rational is coded by its position in the cache
// filled from this table: at the start, position 2 means denominator 5 and position 3 means 4.
const double kDenominators[KorFileCache::kCacheSize] = {
    2,      3,      5,      4,      6,      7,      9,      10,     12,     14,     15,     18,     20,
    21,     25,     30,     36,     45,     50,     60,     75,     90,     100,    150,    180,    200,
    225,    300,    360,    400,    450,    500,    720,    800,    900,    1000,   2000,   3000,   3600,
    4000,   5000,   6000,   7200,   9000,   10000,  20000,  30000,  36000,  40000,  50000,  60000,  72000,
    86400,  90000,  100000, 200000, 300000, 360000, 400000, 500000, 600000, 604800, 720000, 900000, 1000000,
};

// Position must be below kCacheSize. The entries before it shift back by one: taking position 2 of
// 7, 8, 9, 4 leaves 9, 7, 8, 4. Position 0 moves nothing.
template <typename T>
T moveToFront(T* cache, int position)
{
    const T v = cache[position];
    std::memmove(cache + 1, cache, sizeof(T) * size_t(position));
    cache[0] = v;
    return v;
}

// The value in the last slot falls out, so the cache keeps its fixed size.
template <typename T>
void insertFront(T* cache, T v)
{
    std::memmove(cache + 1, cache, sizeof(T) * size_t(KorFileCache::kCacheSize - 1));
    cache[0] = v;
}

} // namespace

// ---- KorFileCache

KorFileCache::KorFileCache()
{
    // Position i starts out holding i, and position 0 holds -1, so cache codes have defined values
    // before the first literal arrives.
    m_intCache[0] = -1;
    m_doubleCache[0] = -1.0;
    for (int i = 1; i < kCacheSize; ++i) {
        m_intCache[i] = i;
        m_doubleCache[i] = i;
    }
    for (int i = 0; i < kCacheSize; ++i)
        m_rationalCache[i] = DW_Rational{1.0, kDenominators[i]};
    auto* v = new KorFileLine;
    v->reset("v");
    v->addString("");
    m_templates.push_back(v);
    m_recent.push_back(v);
}

KorFileCache::~KorFileCache()
{
    // The current line is not in m_templates until it is filed, so it has to be freed separately.
    dropLine();
    delete m_spareLine;
    for (KorFileLine* line : m_templates)
        delete line;
}

void KorFileCache::dropLine()
{
    if (!m_current)
        return;
    // The pointer must leave m_recent before the delete, or recentLine could hand out a freed
    // line. The keyword's older template stays in m_templates.
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), m_current), m_recent.end());
    delete m_current;
    m_current = nullptr;
    m_foundIndex = -1;
    m_recentPosition = -1;
}

void KorFileCache::beginLine(const char* keyword)
{
    if (m_current) {
        if (m_foundIndex >= 0) {
            // The replaced template is no longer among the recent lines (its
            // entry went when the current line began): it serves as the
            // next current line, items and all, instead of being freed.
            delete m_spareLine;
            m_spareLine = m_templates[size_t(m_foundIndex)];
            m_templates[size_t(m_foundIndex)] = m_current;
        } else {
            // m_searchPosition still holds the place where the search for this line's keyword
            // ended, so inserting there keeps the templates sorted.
            m_templates.insert(m_templates.begin() + m_searchPosition, m_current);
        }
        m_current = nullptr;
    }
    if (!keyword) {
        m_foundIndex = -1;
        m_recentPosition = -1;
        return;
    }
    // The spare line is in neither list by now, so after a beginLine(nullptr) a keyword borrowed
    // from a recent line or template is never text of the line being reset.
    m_current = m_spareLine ? m_spareLine : new KorFileLine;
    m_spareLine = nullptr;
    m_current->reset(keyword);

    // Byte-order binary search, probing the previous position first (records
    // of one keyword tend to follow each other).
    int32_t low = 0;
    int32_t high = int32_t(m_templates.size());
    int32_t probe = std::min(m_searchPosition, high - 1);
    int32_t found = -1;
    while (low < high) {
        // Rounding up can put the probe on high itself: low 0 and high 1 give 1, which is out of
        // range, so the probe falls back to low.
        if (probe < low || probe >= high)
            probe = (low + high + 1) / 2 < high ? (low + high + 1) / 2 : low;
        const int c = std::strcmp(keyword, m_templates[size_t(probe)]->keyword());
        if (c == 0) {
            found = probe;
            break;
        }
        if (c < 0)
            high = probe;
        else
            low = probe + 1;
        probe = (low + high + 1) / 2;
    }
    if (found >= 0) {
        // The old template stays in its slot, readable through currentTemplate, until the new line
        // is filed over it. Only its recent entry goes now, so a keyword has at most one entry
        // there.
        m_foundIndex = found;
        m_searchPosition = found;
        KorFileLine* old = m_templates[size_t(found)];
        auto it = std::find(m_recent.begin(), m_recent.end(), old);
        if (it != m_recent.end()) {
            m_recentPosition = int32_t(it - m_recent.begin());
            m_recent.erase(it);
        } else {
            m_recentPosition = -1;
        }
    } else {
        m_foundIndex = -1;
        m_recentPosition = -1;
        // No match: low is where the keyword belongs in byte order, and the next beginLine inserts
        // the line there.
        m_searchPosition = low;
    }
    m_recent.insert(m_recent.begin(), m_current);
    // Dropping the last entry frees nothing, since m_templates still owns that line.
    if (m_recent.size() > size_t(kRecentLines))
        m_recent.pop_back();
}

int64_t KorFileCache::takeInt(int position) { return moveToFront(m_intCache, position); }
// Signed and unsigned values share one cache, so a cached -1 comes out here as the largest 64-bit
// value.
uint64_t KorFileCache::takeUnsigned(int position) { return uint64_t(moveToFront(m_intCache, position)); }
double KorFileCache::takeDouble(int position) { return moveToFront(m_doubleCache, position); }
DW_Rational KorFileCache::takeRational(int position) { return moveToFront(m_rationalCache, position); }
void KorFileCache::insertInt(int64_t v) { insertFront(m_intCache, v); }
void KorFileCache::insertDouble(double v) { insertFront(m_doubleCache, v); }

// ---- KorFileCompressedInput

KorFileCompressedInput::KorFileCompressedInput(KorFileInputBase* buffer, int32_t firstLine)
    : KorFileInput(buffer, firstLine)
{
    // readDouble uses this value to choose between two byte orders, so no other value can be
    // accepted.
    if (m_floatLayout[1] != 0 && m_floatLayout[1] != 1)
        DW_exit(1, "Unknow double format.");
}

void KorFileCompressedInput::syncBits()
{
    // Bits taken from the window: the bytes loaded, less the bits still
    // waiting in the accumulator, less those of the first byte taken before.
    const int64_t taken = m_bitLoaded * 8 - m_accBits - m_bitFirst;
    // With 3 bytes loaded, 10 bits still waiting and 2 bits of the first byte taken earlier, 24 -
    // 10 - 2 = 12 bits are handed on.
    if (m_bitWindow && taken > 0)
        m_buffer->advance(0, taken);
    m_bitWindow = nullptr;
    m_bitBytes = m_bitLoaded = m_bitFirst = 0;
    m_acc = 0;
    m_accBits = 0;
}

void KorFileCompressedInput::finishInput()
{
    // The base class must find the buffer at the first undecoded bit, not at the start of the
    // window.
    if (m_buffer)
        syncBits();
    KorFileInput::finishInput();
}

bool KorFileCompressedInput::loadBits(int n)
{
    if (m_bitLoaded == m_bitBytes) {
        // The window moves on; a window that still holds too few bits holds
        // the rest of the data.
        syncBits();
        int64_t available = 0;
        int32_t offset = 0;
        m_bitWindow = m_buffer->reserve(kBitWindow, &available, &offset);
        m_bitBytes = m_bitWindow ? available : 0;
        m_bitFirst = offset;
        if (m_bitBytes > 0) {
            // The shift pushes the bits already taken out at the top, so the next unread bit is
            // the highest. Offset 3 shifts by 59 and leaves 5 bits.
            m_acc = uint64_t(m_bitWindow[0]) << (56 + offset);
            m_accBits = 8 - offset;
            m_bitLoaded = 1;
        }
    }
    // Up to 56 held bits leave room for a whole byte. With 5 bits held, the next byte is shifted
    // by 51 and lands directly below them.
    while (m_accBits <= 56 && m_bitLoaded < m_bitBytes) {
        m_acc |= uint64_t(m_bitWindow[m_bitLoaded++]) << (56 - m_accBits);
        m_accBits += 8;
    }
    return m_accBits >= n;
}

// n must be 1 to 32, as n = 0 would shift by 64. Past the end the result is 0, which is also a
// valid value, so callers test m_ended before they use it.
uint32_t KorFileCompressedInput::bits(int n)
{
    if (m_ended || !m_buffer)
        return 0;
    // The first loadBits may use up the window and still hold too few bits; the second then moves
    // the window, which rereads the leftover bits from the buffer. Failing both means the data has
    // ended.
    if (m_accBits < n && !loadBits(n) && !(m_bitLoaded == m_bitBytes && loadBits(n))) {
        m_ended = 1;
        return 0;
    }
    const uint32_t v = uint32_t(m_acc >> (64 - n));
    m_acc <<= n;
    m_accBits -= n;
    return v;
}

// Groups of 8 bits come lowest first, each followed by a bit that tells whether another follows.
// 300 is 44, bit 1, 1, bit 0: 44 + (1 << 8).
uint64_t KorFileCompressedInput::readUnsigned()
{
    uint64_t v = bits(8);
    for (int shift = 8; bit(); shift += 8) {
        const uint64_t group = bits(8);
        // Groups beyond 64 bits are still read, to keep the place in the stream, but dropped,
        // because such a shift is undefined.
        if (shift < 64)
            v |= group << shift;
        if (m_ended)
            break;
    }
    return v;
}

// A sign bit and 7 bits come first, then groups of 8 as in readUnsigned. Negative values are
// stored as their complement, so -1 has magnitude 0 and -200 has 199: 71 in the first 7 bits, then
// a group of 1.
int64_t KorFileCompressedInput::readSigned()
{
    const bool negative = bit();
    uint64_t magnitude = bits(7);
    for (int shift = 7; bit(); shift += 8) {
        const uint64_t group = bits(8);
        if (shift < 64)
            magnitude |= group << shift;
        if (m_ended)
            break;
    }
    return int64_t(negative ? ~magnitude : magnitude);
}

bool KorFileCompressedInput::readString(std::string& text)
{
    text.clear();
    const uint64_t length = readUnsigned();
    if (m_ended)
        return false;
    if (length > kMaxText) {
        DW_messageString(16, "ERROR: KorFile does not support strings > 10MB.");
        m_ended = 1;
        return false;
    }
    // The text grows as bytes arrive, so a false length costs no more memory than the data can
    // fill.
    for (uint64_t i = 0; i < length && !m_ended; ++i)
        text += char(bits(8));
    return !m_ended;
}

// Short numbers take few bits: the low 29 mantissa bits and the upper exponent bits are present
// only when a flag announces them. 1.0 needs 34 bits in all. A third exponent extension or a
// second mantissa one marks a number too long for a double.
bool KorFileCompressedInput::readDouble(double* value)
{
    const uint64_t sign = bits(1);
    uint64_t mantissa = uint64_t(bits(23)) << 29;
    if (bit()) {
        mantissa |= bits(29);
        if (bit()) {
            DW_message(16, "KorFile long double on line %d not supported.\nIgnoring remainder of file.", m_line);
            m_ended = 1;
            return false;
        }
    }
    const bool negativeExponent = bit();
    int64_t magnitude = bits(7);
    if (bit()) {
        magnitude |= int64_t(bits(3)) << 7;
        if (bit()) {
            magnitude |= int64_t(bits(4)) << 10;
            if (bit()) {
                DW_message(16, "KorFile long double on line %d not supported.\nIgnoring remainder of file.", m_line);
                m_ended = 1;
                return false;
            }
        }
    }
    if (m_ended)
        return false;
    // The stored exponent is unbiased: 6.5 has exponent 2, giving 1025. Zero is stored as exponent
    // -1023, giving 0.
    const int64_t biased = (negativeExponent ? -magnitude : magnitude) + 1023;
    if (biased < 0 || biased > 2047) {
        DW_message(16, "KorFile long double on line %d not supported.\nIgnoring remainder of file.", m_line);
        m_ended = 1;
        return false;
    }
    const uint64_t word = (sign << 63) | (uint64_t(biased) << 52) | mantissa;
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) {
        const unsigned char b = static_cast<unsigned char>(word >> (56 - 8 * i)); // big-endian order
        bytes[m_floatLayout[1] ? 7 - i : i] = b;
    }
    std::memcpy(value, bytes, 8);
    return true;
}

void KorFileCompressedInput::formatError()
{
    DW_message(16, "ERROR: KorFile unknown format line=%d. (File corrupt or newer version?)", m_line);
    DW_countError();
    noteDamaged("a code no writer makes");
}

void KorFileCompressedInput::readRecord()
{
    // Items the caller did not fetch are noted here, so skipping part of a record does not change
    // what noteItemValue gets to see.
    if (KorFileLine* line = m_cache.current()) {
        for (int32_t i = m_nextIndex; i < line->count(); ++i)
            noteItemValue(line->item(i));
        // The previous line must be filed before the keyword is decoded, because the positions
        // used below count it among the templates.
        m_cache.beginLine(nullptr);
        ++m_line;
    }
    m_nextIndex = 0;
    if (m_ended)
        return;

    // Keyword.
    KorFileLine* model = nullptr;
    bool repeated = false;
    // Keyword codes: 1 repeats the latest line's keyword and structure, 01 takes a recent line by
    // a 6-bit position, 001 a template by index, and 000 spells the keyword out.
    if (bit()) {
        model = m_cache.recentLine(0);
        repeated = true;
    } else if (bit()) {
        const int position = int(bits(6));
        model = m_cache.recentLine(position);
        if (!model && !m_ended)
            return formatError();
    } else if (bit()) {
        const uint64_t n = readUnsigned();
        model = m_cache.templateAt(n);
        if (!model && !m_ended)
            return formatError();
    }
    if (m_ended)
        return;
    if (model) {
        m_cache.beginLine(model->keyword());
    } else {
        if (!readString(m_text))
            return;
        m_cache.beginLine(m_text.c_str());
    }
    KorFileLine* line = m_cache.current();
    KorFileLine* pattern = m_cache.currentTemplate();

    // Structure: classes per position; grows as bits arrive, so a corrupt
    // count cannot size an allocation beyond the data.
    std::vector<int32_t>& classes = m_classes;
    classes.clear();
    // A repeated keyword implies the template's structure, so no flag bit is read in that case.
    // Without a template the record has no positions.
    if (repeated || bit()) {
        if (pattern) {
            for (int32_t i = 0; i < pattern->count(); ++i)
                classes.push_back(pattern->classCode(i));
            if (pattern->comment())
                classes.push_back(4);
        }
    } else {
        const uint64_t count = bit() ? bits(6) : readUnsigned();
        for (uint64_t i = 0; i < count && !m_ended; ++i) {
            const int32_t c = int32_t(bits(4));
            if (m_ended)
                break;
            if (c > 5) {
                formatError();
                break;
            }
            classes.push_back(c);
        }
    }

    auto patternItem = [&](size_t i) -> KorFileItem* {
        return pattern && i < size_t(pattern->count()) ? pattern->item(int32_t(i)) : nullptr;
    };
    auto zeroValue = [&](int32_t c) {
        switch (c) {
        case 0: line->addInt64(0); break;
        case 1: line->addString(""); break;
        case 2:
        case 5: line->addDouble(0.0); break;
        case 3: line->addUInt64(0); break;
        default: break;
        }
    };
    // A copy of the template at a position (comment at class 4).
    auto copyFromPattern = [&](size_t i, int32_t c) {
        if (c == 4) {
            if (!pattern)
                return false;
            if (pattern->comment())
                line->setComment(pattern->comment());
            return true;
        }
        KorFileItem* item = patternItem(i);
        if (!item)
            return false;
        line->addCopy(*item);
        return true;
    };

    for (size_t i = 0; i < classes.size() && !m_ended; ++i) {
        const int32_t c = classes[i];
        // Bit 0 means a literal value, bit 1 a 3-bit code. An exhausted stream also yields 0,
        // hence the m_ended test before any literal is read.
        if (!bit()) {
            if (m_ended)
                break;
            switch (c) {
            case 0: {
                const int64_t v = readSigned();
                if (!m_ended) {
                    // Only literals enter the value caches; zeros, increments and template copies
                    // do not. Changing that would shift the positions that later codes refer to.
                    m_cache.insertInt(v);
                    line->addInt64(v);
                }
                break;
            }
            case 1:
                if (readString(m_text))
                    line->addString(m_text.c_str());
                break;
            case 2: {
                double v = 0.0;
                if (readDouble(&v)) {
                    m_cache.insertDouble(v);
                    line->addDouble(v);
                }
                break;
            }
            case 3: {
                const uint64_t v = readUnsigned();
                if (!m_ended) {
                    m_cache.insertInt(int64_t(v));
                    line->addUInt64(v);
                }
                break;
            }
            case 4:
                if (readString(m_text))
                    line->setComment(m_text.c_str());
                break;
            default: break; // class 5 has no literal form
            }
            continue;
        }
        const uint32_t code = bits(3);
        if (m_ended)
            break;
        switch (code) {
        case 0: zeroValue(c); break;
        case 1:
            // Uses up the remaining positions through the outer index, so the outer loop ends as
            // well.
            for (; i < classes.size(); ++i)
                zeroValue(classes[i]);
            break;
        case 2: {
            KorFileItem* item = patternItem(i);
            if (!item || (c != 0 && c != 3)) {
                formatError();
                break;
            }
            // One more than the template's value: 17 becomes 18. The unsigned addition wraps at
            // the largest value instead of overflowing.
            if (c == 0)
                line->addInt64(int64_t(uint64_t(item->asInt64()) + 1u));
            else
                line->addUInt64(item->asUInt64() + 1u);
            break;
        }
        case 3: m_ended = 1; break;
        case 4:
        case 6: {
            // The front has its own code 4, so the 6 bits of code 6 stand for positions 1 to 64
            // and reach the last of the 65 slots.
            const int position = code == 4 ? 0 : int(bits(6)) + 1;
            if (m_ended)
                break;
            switch (c) {
            case 0: line->addInt64(m_cache.takeInt(position)); break;
            case 2: line->addDouble(m_cache.takeDouble(position)); break;
            case 3: line->addUInt64(m_cache.takeUnsigned(position)); break;
            case 5: line->addRational(m_cache.takeRational(position)); break;
            default: m_ended = 1; break;
            }
            break;
        }
        case 5:
            if (!copyFromPattern(i, c))
                formatError();
            break;
        case 7:
            for (; i < classes.size() && !m_ended; ++i)
                if (!copyFromPattern(i, classes[i]))
                    formatError();
            break;
        }
    }
    // A record cut short by the end of the data or an error is not returned.
    if (m_ended) {
        noteEndedInside();
        // With no current line left, nextRecord returns null instead of a partial record.
        m_cache.dropLine();
    }
}

const char* KorFileCompressedInput::nextRecord()
{
    while (!m_ended) {
        readRecord();
        KorFileLine* line = m_cache.current();
        if (!line) {
            m_ended = 1;
            break;
        }
        // Banner records are not returned, yet they have gone through the cache like others, since
        // later records may refer to them.
        if (readBannerRecord(line->keyword()))
            continue;
        addToSum(line->keyword());
        return line->keyword();
    }
    return nullptr;
}

// The end of the items is the KorFileItem_none() object, not null. m_nextIndex also tells
// readRecord which items are still to be noted.
KorFileItem* KorFileCompressedInput::nextItem()
{
    KorFileLine* line = m_cache.current();
    if (m_ended || !line || m_nextIndex >= line->count())
        return KorFileItem_none();
    KorFileItem* item = line->item(m_nextIndex++);
    noteItemValue(item);
    return item;
}

const char* KorFileCompressedInput::recordComment()
{
    // Fetching the remaining items notes their values, so none can be read from this record
    // afterwards.
    while (nextItem() != KorFileItem_none()) {
    }
    KorFileLine* line = m_cache.current();
    return line ? line->comment() : nullptr;
}
