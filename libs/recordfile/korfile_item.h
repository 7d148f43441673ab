#pragma once
// Typed values of record files and the record being read.

#include <dw_number.h>
#include <dw_string.h>

#include <cstddef>
#include <cstdint>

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
// text form (an ASCII item keeps the token as written).
class KorFileItem {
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

    void setChar(char v);
    void setUChar(unsigned char v);
    void setInt16(int16_t v);
    void setUInt16(uint16_t v);
    void setInt32(int32_t v);
    void setUInt32(uint32_t v);
    void setInt64(int64_t v);
    void setUInt64(uint64_t v);
    void setFloat32(float v);
    void setFloat64(double v);
    void setRational(const DW_Rational& v);
    void setString(const char* text);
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

    int64_t asInt64() const;
    uint64_t asUInt64() const;
    double asDouble() const;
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
    void clear(KorFileItemType type);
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
    KorFileItem* addItem(KorFileItem* item);

    // 0 signed, 2 float, 3 unsigned, 5 rational, 1 others; 4 one past the last
    // item (the comment position); beyond: a format error, 16.
    int32_t classCode(int32_t index) const;
    static int32_t classOf(KorFileItemType type);

    const char* keyword() const { return m_keyword; }
    const char* comment() const { return m_comment; }
    int32_t count() const { return m_count; }
    KorFileItem* item(int32_t index) const { return index >= 0 && index < m_count ? m_items[index] : nullptr; }

private:
    void grow();
    void setKeyword(const char* keyword);

    char* m_keyword = nullptr; // null or m_keywordBuffer
    char* m_keywordBuffer = nullptr;
    std::size_t m_keywordCapacity = 0;
    char* m_comment = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t* m_classes = nullptr;
    KorFileItem** m_items = nullptr;
};
