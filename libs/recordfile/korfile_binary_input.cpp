/*
 * Decodes records of tagged items from the input buffer into m_record. nextRecord reads past what
 * is left of the previous record and has nextItem decode the keyword; later nextItem calls deliver
 * one item each, or KorFileItem_none at the terminator, after a comment, on bad data and at the
 * end. Bytes are read through a window that ensure refills, while syncWindow tells the buffer how
 * many were taken. m_items owns the items and m_record refers to them, so an item holds its value
 * just until nextRecord moves on and reuses it.
 */
#include <recordfile/korfile_binary_input.h>

#include <recordfile/korfile_services.h>

#include <cstring>
#include <string>

namespace {
// One tag byte and the two doubles of a rational. Having this many bytes, nextItem can decode a
// fixed-size item or a text's length without another refill.
const int64_t kLongestPayload = 17;
// Bytes of look-ahead asked of the buffer at a time: two calls into the
// buffer per item would cost more than the decoding.
const int64_t kWindow = int64_t(1) << 16;
const char kTooLong[] = "ERROR: KorFile does not support strings > 10MB.";
} // namespace

KorFileBinaryInput::KorFileBinaryInput(KorFileInputBase* buffer, int32_t firstLine) : KorFileInput(buffer, firstLine)
{
}

KorFileBinaryInput::~KorFileBinaryInput()
{
    // The record refers to items that m_items owns, so it must let go of them before they are
    // deleted.
    m_record.detachItems();
    for (KorFileItem* item : m_items)
        delete item;
}

int64_t KorFileBinaryInput::ensure(int64_t n)
{
    // The common case makes no call into the buffer. Otherwise the window may move, and pointers
    // taken from the old one must not be used afterwards.
    if (m_windowBytes - m_windowUsed >= n)
        return m_windowBytes - m_windowUsed;
    syncWindow();
    int64_t available = 0;
    m_window = m_buffer ? m_buffer->reserve(n > kWindow ? n : kWindow, &available, nullptr) : nullptr;
    m_windowBytes = m_window ? available : 0;
    return m_windowBytes;
}

void KorFileBinaryInput::syncWindow()
{
    // The buffer has not yet heard of the bytes taken from the window. Reporting them before the
    // next reserve makes that call start at the first unread byte.
    if (m_windowUsed)
        m_buffer->advance(m_windowUsed, 0);
    m_window = nullptr;
    m_windowBytes = m_windowUsed = 0;
}

void KorFileBinaryInput::finishInput()
{
    // Leaves the buffer positioned right behind the last byte decoded, not at the end of the
    // look-ahead.
    if (m_buffer)
        syncWindow();
    KorFileInput::finishInput();
}

KorFileItem* KorFileBinaryInput::freshItem()
{
    // Items up to m_itemsUsed belong to the current record and the rest are spare. unusedItem
    // merely lowers the count, so it must come before another freshItem call.
    if (m_itemsUsed == m_items.size())
        m_items.push_back(new KorFileItem);
    KorFileItem* item = m_items[m_itemsUsed++];
    item->reset();
    return item;
}

uint64_t KorFileBinaryInput::readLittle(const unsigned char* p, int n) const
{
    uint64_t v = 0;
    // Starts with the highest byte, which is stored last: the bytes 44 and 1 give 1 * 256 + 44 =
    // 300. Signed types get their sign from the caller's cast.
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

double KorFileBinaryInput::readBigDouble(const unsigned char* p) const
{
    uint64_t word;
    // The payload follows a one-byte tag and may be unaligned, so it is copied rather than read
    // through a double pointer.
    std::memcpy(&word, p, 8);
    if (m_floatLayout[1])
        word = __builtin_bswap64(word);
    double v;
    std::memcpy(&v, &word, 8);
    return v;
}

float KorFileBinaryInput::readBigFloat(const unsigned char* p) const
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = m_floatLayout[0] ? p[3 - i] : p[i];
    float v;
    std::memcpy(&v, bytes, 4);
    return v;
}

bool KorFileBinaryInput::readText(uint64_t count, std::string& text)
{
    // Never sized from the declared length: a corrupt length must not
    // allocate gigabytes. The text grows as bytes arrive.
    while (count > 0) {
        const int64_t want = count > 65536 ? 65536 : int64_t(count);
        const int64_t available = ensure(want);
        // Data that ends inside the text still returns true: the part received stays in text, and
        // m_ended stops further reading.
        if (available <= 0) {
            noteEndedInside();
            m_ended = 1;
            return true;
        }
        const int64_t n = available < want ? available : want;
        // Checked before appending, so text stays within kMaxText; a text of exactly that length
        // is accepted.
        if (text.size() + uint64_t(n) > kMaxText) {
            DW_messageString(16, kTooLong);
            noteDamaged("a text of more than 10 MB");
            return false;
        }
        text.append(reinterpret_cast<const char*>(m_window + m_windowUsed), size_t(n));
        m_windowUsed += n;
        count -= uint64_t(n);
    }
    return true;
}

KorFileItem* KorFileBinaryInput::nextItem()
{
    if (m_ended || !m_buffer)
        return KorFileItem_none();
    const int64_t available = ensure(kLongestPayload);
    if (available <= 0) {
        // Running out of data between records is the normal end; with a keyword already read, the
        // record was cut off.
        if (m_record.keyword())
            noteEndedInside();
        m_ended = 1;
        return KorFileItem_none();
    }
    const unsigned char* p = m_window + m_windowUsed;
    const unsigned char tag = p[0];
    // The line feed is left in the window for nextRecord to consume and count, so repeated calls
    // keep giving none. A record with nothing before it gets the empty keyword, which differs from
    // the null that means no record.
    if (tag == '\n') {
        if (!m_record.keyword())
            m_record.reset("");
        return KorFileItem_none();
    }
    static const int kFixed[] = {
        /* 32 */ 0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8,
    };
    KorFileItem* item = freshItem();
    bool isComment = false;
    std::string text;
    if (tag >= 32 && tag <= 42) {
        const int size = kFixed[tag - 32];
        // Fewer than kLongestPayload bytes is no error near the end of the data, so each kind of
        // item checks its own size.
        if (available < 1 + size) {
            unusedItem();
            m_windowUsed += available;
            noteEndedInside();
            m_ended = 1;
            return KorFileItem_none();
        }
        const unsigned char* v = p + 1;
        switch (tag) {
        case 33: item->setChar(char(v[0])); break;
        case 34: item->setInt16(int16_t(readLittle(v, 2))); break;
        case 35: item->setInt32(int32_t(readLittle(v, 4))); break;
        case 36: item->setInt64(int64_t(readLittle(v, 8))); break;
        case 37: item->setUChar(v[0]); break;
        case 38: item->setUInt16(uint16_t(readLittle(v, 2))); break;
        case 39: item->setUInt32(uint32_t(readLittle(v, 4))); break;
        case 40: item->setUInt64(readLittle(v, 8)); break;
        case 41: item->setFloat32(readBigFloat(v)); break;
        case 42: item->setFloat64(readBigDouble(v)); break;
        default: break; // 32: None
        }
        m_windowUsed += 1 + size;
    } else if (tag == 51) {
        if (available < 17) {
            unusedItem();
            m_windowUsed += available;
            noteEndedInside();
            m_ended = 1;
            return KorFileItem_none();
        }
        item->setRational(DW_Rational{readBigDouble(p + 1), readBigDouble(p + 9)});
        m_windowUsed += 17;
    } else if (tag >= 43 && tag <= 50) {
        isComment = tag >= 47;
        // Tags 43 to 46 are texts and 47 to 50 comments, in the same order of forms. Tag 49 gives
        // (49 - 43) % 4 = 2, a comment with a two-byte length.
        const int form = (tag - 43) % 4; // 0: one byte of text; 1, 2, 3: 1-, 2-, 4-byte length
        const int lengthBytes = form == 0 ? 0 : form == 1 ? 1 : form == 2 ? 2 : 4;
        uint64_t count = 1;
        if (lengthBytes) {
            if (available < 1 + lengthBytes) {
                unusedItem();
                m_windowUsed += available;
                noteEndedInside();
                m_ended = 1;
                return KorFileItem_none();
            }
            count = readLittle(p + 1, lengthBytes);
        }
        // Must come before readText, which starts at m_windowUsed and may move the window. p is
        // not used after this.
        m_windowUsed += 1 + lengthBytes;
        if (!readText(count, text)) {
            unusedItem();
            return KorFileItem_none();
        }
        if (!isComment && !m_record.keyword()) {
            // A text keyword: what the item's text form would give.
            unusedItem();
            m_record.reset(text.c_str());
            return KorFileItem_none();
        }
        item->setString(text.c_str());
    } else {
        // The payload length of an unknown tag is not known either, so the start of the next item
        // cannot be found.
        DW_message(16, "ERROR: KorFile binary format unknown type=%d. (File corrupt or newer version?)",
                   int(static_cast<signed char>(tag)));
        DW_countError();
        unusedItem();
        noteDamaged("an item of unknown type " + std::to_string(int(tag)));
        return KorFileItem_none();
    }
    if (isComment) {
        m_record.setComment(text.c_str());
        unusedItem();
        return KorFileItem_none();
    }
    // The first item of a record is its keyword, whatever its type; a number is taken in its text
    // form. The item goes back to the spares because it is not part of the record's list.
    if (!m_record.keyword()) {
        const DW_String keyword = item->asString();
        m_record.reset(keyword.text() ? keyword.text() : "");
        unusedItem();
        return KorFileItem_none();
    }
    m_record.addItem(item);
    noteItemValue(item);
    return item;
}

const char* KorFileBinaryInput::nextRecord()
{
    for (;;) {
        if (m_record.keyword()) {
            // Items the caller did not ask for are still decoded, both to find the terminator and
            // so that noteItemValue sees them.
            while (!m_ended) {
                if (ensure(1) <= 0) {
                    // The record's terminator never came.
                    noteEndedInside();
                    m_ended = 1;
                    break;
                }
                if (m_window[m_windowUsed] == '\n') {
                    ++m_windowUsed;
                    ++m_line;
                    break;
                }
                nextItem();
            }
            // The list is emptied before the count is reset, so the record does not refer to items
            // that are about to be reused. The null keyword then makes nextItem take the next item
            // as a keyword.
            m_record.detachItems();
            m_itemsUsed = 0;
            m_record.reset(nullptr);
        }
        if (m_ended)
            return nullptr;
        nextItem();
        if (!m_record.keyword())
            return nullptr;
        // A banner record is not returned and its keyword not added to the sum; the next pass of
        // the loop reads past the rest of it.
        if (readBannerRecord(m_record.keyword()))
            continue;
        addToSum(m_record.keyword());
        return m_record.keyword();
    }
}

const char* KorFileBinaryInput::recordComment()
{
    // Reads on to the comment or the terminator. The items passed on the way go into m_record, and
    // nextItem will not deliver them again.
    while (nextItem() != KorFileItem_none()) {
    }
    return m_record.comment();
}
