#include "korfile_binary_input.h"

#include "korfile_services.h"

#include <cstring>

namespace {
const int64_t kLongestPayload = 17;
const char kTooLong[] = "ERROR: KorFile does not support strings > 10MB.";
} // namespace

KorFileBinaryInput::KorFileBinaryInput(KorFileInputBase* buffer, int32_t firstLine) : KorFileInput(buffer, firstLine)
{
}

uint64_t KorFileBinaryInput::readLittle(const unsigned char* p, int n) const
{
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

double KorFileBinaryInput::readBigDouble(const unsigned char* p) const
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = m_floatLayout[1] ? p[7 - i] : p[i];
    double v;
    std::memcpy(&v, bytes, 8);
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
        int64_t available = 0;
        const unsigned char* p = m_buffer->reserve(want, &available, nullptr);
        if (!p || available <= 0) {
            m_ended = 1;
            return true;
        }
        const int64_t n = available < want ? available : want;
        if (text.size() + uint64_t(n) > kMaxText) {
            DW_messageString(16, kTooLong);
            m_ended = 1;
            return false;
        }
        text.append(reinterpret_cast<const char*>(p), size_t(n));
        m_buffer->advance(n, 0);
        count -= uint64_t(n);
    }
    return true;
}

KorFileItem* KorFileBinaryInput::nextItem()
{
    if (m_ended || !m_buffer)
        return KorFileItem_none();
    int64_t available = 0;
    const unsigned char* p = m_buffer->reserve(kLongestPayload, &available, nullptr);
    if (!p || available <= 0) {
        m_ended = 1;
        return KorFileItem_none();
    }
    const unsigned char tag = p[0];
    if (tag == '\n') {
        if (!m_record.keyword())
            m_record.reset("");
        return KorFileItem_none();
    }
    static const int kFixed[] = {
        /* 32 */ 0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8,
    };
    auto* item = new KorFileItem;
    bool isComment = false;
    std::string text;
    if (tag >= 32 && tag <= 42) {
        const int size = kFixed[tag - 32];
        if (available < 1 + size) {
            delete item;
            m_buffer->advance(available, 0);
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
        m_buffer->advance(1 + size, 0);
    } else if (tag == 51) {
        if (available < 17) {
            delete item;
            m_buffer->advance(available, 0);
            m_ended = 1;
            return KorFileItem_none();
        }
        item->setRational(DW_Rational{readBigDouble(p + 1), readBigDouble(p + 9)});
        m_buffer->advance(17, 0);
    } else if (tag >= 43 && tag <= 50) {
        isComment = tag >= 47;
        const int form = (tag - 43) % 4; // 0: one byte of text; 1, 2, 3: 1-, 2-, 4-byte length
        const int lengthBytes = form == 0 ? 0 : form == 1 ? 1 : form == 2 ? 2 : 4;
        uint64_t count = 1;
        if (lengthBytes) {
            if (available < 1 + lengthBytes) {
                delete item;
                m_buffer->advance(available, 0);
                m_ended = 1;
                return KorFileItem_none();
            }
            count = readLittle(p + 1, lengthBytes);
        }
        m_buffer->advance(1 + lengthBytes, 0);
        if (!readText(count, text)) {
            delete item;
            return KorFileItem_none();
        }
        item->setString(text.c_str());
    } else {
        DW_message(16, "ERROR: KorFile binary format unknown type=%d. (File corrupt or newer version?)",
                   int(static_cast<signed char>(tag)));
        DW_countError();
        delete item;
        m_ended = 1;
        return KorFileItem_none();
    }
    if (isComment) {
        m_record.setComment(text.c_str());
        delete item;
        return KorFileItem_none();
    }
    if (!m_record.keyword()) {
        const DW_String keyword = item->asString();
        m_record.reset(keyword.text() ? keyword.text() : "");
        delete item;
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
            while (!m_ended) {
                int64_t available = 0;
                const unsigned char* p = m_buffer->reserve(1, &available, nullptr);
                if (!p || available <= 0) {
                    m_ended = 1;
                    break;
                }
                if (*p == '\n') {
                    m_buffer->advance(1, 0);
                    ++m_line;
                    break;
                }
                nextItem();
            }
            m_record.reset(nullptr);
        }
        if (m_ended)
            return nullptr;
        nextItem();
        if (!m_record.keyword())
            return nullptr;
        if (readBannerRecord(m_record.keyword()))
            continue;
        addToSum(m_record.keyword());
        return m_record.keyword();
    }
}

const char* KorFileBinaryInput::recordComment()
{
    while (nextItem() != KorFileItem_none()) {
    }
    return m_record.comment();
}
