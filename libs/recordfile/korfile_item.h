#pragma once
// Typed values of record files and the record being read.

#include <utility/dw_heap.h>
#include <utility/dw_number.h>
#include <utility/dw_string.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

enum class KorFileItemType : int32_t {
    None = 0,
    Char = 1,
    Int16 = 2,
    Int32 = 3,
    Int64 = 4,
    UChar = 5,
    UInt16 = 6,
    UInt32 = 7,
    UInt64 = 8,
    Float32 = 9,
    Float64 = 10,
    String = 11,
    Reserved = 12, // never produced
    Rational = 13,
};

// A plain value: a type, the value in the width of that type, and a cached
// text form (an ASCII item keeps the token as written). Items made with new
// come from the counted heap (dw_heap.h): a reader that keeps copies of
// them keeps what they cost.
class KorFileItem : public DW_HeapObject {
public:
    KorFileItem() = default;
    // Null text leaves None; any other text, even empty, gives String.
    explicit KorFileItem(const char* text);
    // String only when the handle holds a token.
    explicit KorFileItem(const DW_String& text);
    KorFileItem(const KorFileItem& other);
    KorFileItem& operator=(const KorFileItem& other);

    KorFileItemType type() const { return m_type; }
    // The cached text (may be the empty handle).
    const DW_String& text() const
    {
        if (m_view)
            keepView();
        return m_text;
    }

    void setChar(char v)
    {
        clear(KorFileItemType::Char);
        m_value.c = v;
    }
    void setUChar(unsigned char v)
    {
        clear(KorFileItemType::UChar);
        m_value.uc = v;
    }
    void setInt16(int16_t v)
    {
        clear(KorFileItemType::Int16);
        m_value.i16 = v;
    }
    void setUInt16(uint16_t v)
    {
        clear(KorFileItemType::UInt16);
        m_value.u16 = v;
    }
    void setInt32(int32_t v)
    {
        clear(KorFileItemType::Int32);
        m_value.i32 = v;
    }
    void setUInt32(uint32_t v)
    {
        clear(KorFileItemType::UInt32);
        m_value.u32 = v;
    }
    void setInt64(int64_t v)
    {
        clear(KorFileItemType::Int64);
        m_value.i64 = v;
    }
    void setUInt64(uint64_t v)
    {
        clear(KorFileItemType::UInt64);
        m_value.u64 = v;
    }
    void setFloat32(float v)
    {
        clear(KorFileItemType::Float32);
        m_value.f32 = v;
    }
    void setFloat64(double v)
    {
        clear(KorFileItemType::Float64);
        m_value.f64 = v;
    }
    void setRational(const DW_Rational& v);
    void setString(const char* text);
    // Back to None (no type, value or text).
    void reset() { clear(KorFileItemType::None); }
    // A String item whose text is referred to (see attachTextView).
    void setStringView(const char* text);
    void setText(const DW_String& text);
    // Sets the cached text without changing type or value (a number read
    // from text keeps its written form).
    void attachText(const DW_String& text)
    {
        m_view = nullptr;
        m_text = text;
    }
    // The same with a text the item refers to until it is asked for (a
    // reader's token, kept until its next record): no handle is made for
    // texts nobody reads. The zero-terminated bytes must stay unchanged until
    // the item is set again or keepView is called.
    void attachTextView(const char* text)
    {
        if (!m_text.isEmptyHandle())
            m_text = DW_String();
        m_view = text;
    }
    // Turns a text view into the item's own handle.
    void keepView() const;
    bool hasTextView() const { return m_view != nullptr; }

    // The integer and real conversions, with the common types read inline
    // (readers of large files ask for them millions of times).
    int64_t asInt64() const
    {
        switch (m_type) {
        case KorFileItemType::Int16: return m_value.i16;
        case KorFileItemType::Int32: return m_value.i32;
        case KorFileItemType::Int64: return m_value.i64;
        case KorFileItemType::UInt16: return m_value.u16;
        case KorFileItemType::UInt32: return m_value.u32;
        default: return asInt64Other();
        }
    }
    uint64_t asUInt64() const
    {
        switch (m_type) {
        case KorFileItemType::UInt16: return m_value.u16;
        case KorFileItemType::UInt32: return m_value.u32;
        case KorFileItemType::UInt64: return m_value.u64;
        default: return asUInt64Other();
        }
    }
    double asDouble() const
    {
        switch (m_type) {
        case KorFileItemType::Float64: return m_value.f64;
        case KorFileItemType::UInt16: return m_value.u16;
        case KorFileItemType::UInt32: return m_value.u32;
        case KorFileItemType::Int16: return m_value.i16;
        case KorFileItemType::Int32: return m_value.i32;
        default: return asDoubleOther();
        }
    }
    DW_Rational asRational() const;
    // Formats and caches the text form; numeric zeros give "0" uncached.
    DW_String asString();
    bool isZero() const;
    bool equals(const KorFileItem& other) const;
    // Convert in place; the text stays.
    void toFloat64();
    void toInt64();

    // Float to integer conversions used by every reader: NaN gives 0, values
    // beyond the 64-bit range saturate.
    static int64_t doubleToInt64(double x);
    static uint64_t doubleToUInt64(double x);

private:
    int64_t asInt64Other() const;
    uint64_t asUInt64Other() const;
    double asDoubleOther() const;
    void clear(KorFileItemType type)
    {
        m_view = nullptr;
        if (!m_text.isEmptyHandle())
            m_text = DW_String();
        std::memset(m_value.bytes, 0, sizeof m_value.bytes);
        m_type = type;
    }
    void copyValue(const KorFileItem& other);

    // Length of the text, whether held or referred to.
    uint32_t textLength() const;

    KorFileItemType m_type = KorFileItemType::None;
    union Value {
        char c;
        unsigned char uc;
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        float f32;
        double f64;
        double rational[2];
        unsigned char bytes[16];
    } m_value{};
    mutable DW_String m_text;
    // A text referred to, not yet held (see attachTextView).
    mutable const char* m_view = nullptr;
};

// The one None item that every reader returns at the end of a record; it
// belongs to the library and is never freed by callers.
KorFileItem* KorFileItem_none();

// The record being read: keyword, comment and owned items with class codes.
class KorFileLine {
public:
    KorFileLine();
    ~KorFileLine();
    KorFileLine(const KorFileLine&) = delete;
    KorFileLine& operator=(const KorFileLine&) = delete;

    // Frees items, keyword and comment, then takes a copy of the keyword (or null).
    void reset(const char* keyword);
    // Forgets the items without freeing them: for a reader that keeps its
    // items for reuse and frees them itself.
    void detachItems();
    // Gives the record the empty keyword when it has none; replaces the comment.
    void setComment(const char* comment);
    KorFileItem* addInt64(int64_t v);
    KorFileItem* addUInt64(uint64_t v);
    KorFileItem* addDouble(double v);
    KorFileItem* addRational(const DW_Rational& v);
    KorFileItem* addString(const char* text);
    KorFileItem* addCopy(const KorFileItem& item);
    // Takes ownership.
    KorFileItem* addItem(KorFileItem* item)
    {
        if (m_count == m_capacity)
            grow();
        m_classes[m_count] = classOf(item->type());
        m_items[m_count++] = item;
        return item;
    }

    // 0 signed, 2 float, 3 unsigned, 5 rational, 1 others; 4 one past the last
    // item (the comment position); beyond: a format error, 16.
    int32_t classCode(int32_t index) const;
    static int32_t classOf(KorFileItemType type)
    {
        switch (type) {
        case KorFileItemType::Int16:
        case KorFileItemType::Int32:
        case KorFileItemType::Int64: return 0;
        case KorFileItemType::Float32:
        case KorFileItemType::Float64: return 2;
        case KorFileItemType::UInt16:
        case KorFileItemType::UInt32:
        case KorFileItemType::UInt64: return 3;
        case KorFileItemType::Rational: return 5;
        default: return 1;
        }
    }

    const char* keyword() const { return m_keyword; }
    const char* comment() const { return m_comment; }
    int32_t count() const { return m_count; }
    KorFileItem* item(int32_t index) const { return index >= 0 && index < m_count ? m_items[index] : nullptr; }

private:
    void grow();
    void setKeyword(const char* keyword);
    // An item of an earlier record, or a new one.
    KorFileItem* spareItem();

    char* m_keyword = nullptr; // null or m_keywordBuffer
    char* m_keywordBuffer = nullptr;
    std::size_t m_keywordCapacity = 0;
    char* m_comment = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t* m_classes = nullptr;
    KorFileItem** m_items = nullptr;
    std::vector<KorFileItem*> m_spare;
};
