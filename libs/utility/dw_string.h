#pragma once
// DW_String: the library's text handle. A handle is one pointer to a
// polymorphic DW_StringToken (null: the empty handle). Copies share the token;
// every change is a token operation that returns the token the handle holds
// afterwards, and a token with more than one holder is never changed in place.
//
// Texts are byte strings with a terminating zero; lengths and positions are
// unsigned 32-bit, and 4294967295 (DW_npos) means "all the rest" in counts and
// "no position" in searches.

#include <utility/dw_heap.h>
#include <utility/dw_valuearray.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>

constexpr uint32_t DW_npos = 0xFFFFFFFFu;

class DW_String;

// Tokens and their texts come from the counted heap (dw_heap.h).
class DW_StringToken : public DW_HeapObject {
public:
    // The operations, in the order every kind shares. A result token is what
    // the handle holds afterwards: this token, or a new one (this token then
    // has given up that handle's reference).
    virtual DW_StringToken* append(const char* bytes, uint32_t length);
    virtual DW_StringToken* appendCString(const char* text);
    virtual DW_StringToken* appendString(const DW_String& other);
    virtual DW_StringToken* appendRepeated(char byte, uint32_t count);
    virtual DW_StringToken* appendMarkedString(const DW_String& other, char mark);
    virtual DW_StringToken* appendMarkedCharacter(char byte, char mark);
    virtual bool isSharable() const;
    virtual uint32_t findMark(char mark) const;
    virtual bool hasMarks() const;
    virtual bool isTableEntry() const;
    virtual bool isPermanent() const;
    virtual void settle(DW_String* holder);
    virtual int32_t referenceCount() const = 0;
    virtual uint32_t length() const = 0;
    virtual DW_StringToken* share() = 0;
    virtual const char* text() const = 0;
    virtual char markAt(uint32_t position) const;
    virtual DW_StringToken* reserve(uint32_t keep, uint32_t capacity);
    virtual DW_StringToken* replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length);
    virtual DW_StringToken* replaceCString(uint32_t position, uint32_t count, const char* text);
    virtual DW_StringToken* replaceString(uint32_t position, uint32_t count, const DW_String& other);
    virtual void release() = 0;
    virtual ~DW_StringToken();

protected:
    DW_StringToken() = default;
    DW_StringToken(const DW_StringToken&) = delete;
    DW_StringToken& operator=(const DW_StringToken&) = delete;
};

// Eight bytes that hold a text of up to 8 bytes (terminator included) in
// place, or point to heap storage of exactly the size; then the size.
class DW_InlineBuffer {
public:
    explicit DW_InlineBuffer(uint32_t size);
    ~DW_InlineBuffer();
    DW_InlineBuffer(const DW_InlineBuffer&) = delete;
    DW_InlineBuffer& operator=(const DW_InlineBuffer&) = delete;

    // Keeps the first min(old size, size) bytes.
    void resize(uint32_t size);
    uint32_t size() const { return m_size; }
    bool isInline() const { return m_size <= 8; }
    char* data() { return isInline() ? m_bytes.inlineArea : m_bytes.heap; }
    const char* data() const { return isInline() ? m_bytes.inlineArea : m_bytes.heap; }

private:
    union {
        char inlineArea[8];
        char* heap;
    } m_bytes;
    uint32_t m_size;
};

// A reference-counted copy of a text; texts of up to 7 bytes live inside it.
class DW_StringTokenNormal : public DW_StringToken {
public:
    explicit DW_StringTokenNormal(const char* text);
    DW_StringTokenNormal(const char* bytes, uint32_t length);

    DW_StringToken* append(const char* bytes, uint32_t length) override;
    DW_StringToken* appendString(const DW_String& other) override;
    DW_StringToken* appendRepeated(char byte, uint32_t count) override;
    int32_t referenceCount() const override;
    uint32_t length() const override { return m_buffer.size() - 1; }
    DW_StringToken* share() override;
    const char* text() const override { return m_buffer.data(); }
    DW_StringToken* reserve(uint32_t keep, uint32_t capacity) override;
    void release() override;

    bool isInline() const { return m_buffer.isInline(); }
    uint32_t bufferSize() const { return m_buffer.size(); }

private:
    ~DW_StringTokenNormal() override = default;
    // Changed under the kind's lock; atomic so that the unlocked look at the
    // count (change in place or copy) is not a data race.
    std::atomic<int32_t> m_count{1};
    DW_InlineBuffer m_buffer;
};

// A reference-counted token that adopts an array (new[]) of length + 1 bytes.
class DW_StringTokenGiveCustody : public DW_StringToken {
public:
    DW_StringTokenGiveCustody(char* adoptedData, uint32_t length);

    int32_t referenceCount() const override;
    uint32_t length() const override { return m_length; }
    DW_StringToken* share() override;
    const char* text() const override { return m_data; }
    void release() override;

private:
    ~DW_StringTokenGiveCustody() override;
    std::atomic<int32_t> m_count{1};
    uint32_t m_length;
    char* m_data;
};

// An exclusively owned, growable text; every change happens in place.
class DW_StringTokenEdit : public DW_StringToken {
public:
    explicit DW_StringTokenEdit(uint32_t capacity);

    DW_StringToken* append(const char* bytes, uint32_t length) override;
    DW_StringToken* appendCString(const char* text) override;
    DW_StringToken* appendString(const DW_String& other) override;
    DW_StringToken* appendRepeated(char byte, uint32_t count) override;
    void settle(DW_String* holder) override;
    int32_t referenceCount() const override { return 1; }
    uint32_t length() const override { return m_buffer.count ? m_buffer.count - 1 : 0; }
    DW_StringToken* share() override;
    const char* text() const override { return m_buffer.count ? m_buffer.data : nullptr; }
    DW_StringToken* reserve(uint32_t keep, uint32_t capacity) override;
    DW_StringToken* replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length) override;
    DW_StringToken* replaceString(uint32_t position, uint32_t count, const DW_String& other) override;
    void release() override;

    // Makes an unwritten token hold the empty text.
    void terminate();
    // Writable bytes (null before anything was written).
    char* data() { return m_buffer.count ? m_buffer.data : nullptr; }
    uint32_t capacity() const { return m_capacity; }

private:
    ~DW_StringTokenEdit() override = default;
    // Makes the terminator's position "at" part of the buffer.
    void growTo(uint32_t at);
    DW_ByteArray m_buffer;
    uint32_t m_capacity;
    uint32_t m_step = 0;
};

// Base of the tokens that can live in the token table.
class DW_StringTokenDB : public DW_StringToken {
public:
    bool isTableEntry() const override { return true; }

    DW_StringTokenDB* left = nullptr;
    DW_StringTokenDB* right = nullptr;
};

// Refers to a text that outlives the token (literals, static texts); never
// counted, copied or freed.
class DW_StringTokenPermanentReference : public DW_StringTokenDB {
public:
    explicit DW_StringTokenPermanentReference(const char* text);
    ~DW_StringTokenPermanentReference() override = default;

    static DW_StringTokenDB* create(const char* text);

    bool isTableEntry() const override { return true; }
    bool isPermanent() const override { return true; }
    int32_t referenceCount() const override { return -1; }
    uint32_t length() const override { return m_length; }
    DW_StringToken* share() override { return this; }
    const char* text() const override { return m_text; }
    void release() override {}

private:
    uint32_t m_length;
    const char* m_text;
};

// The process-wide table of interned texts: 256 binary trees by first byte.
class DW_StringTokenTable {
public:
    using Factory = DW_StringTokenDB* (*)(const char* text);
    // The table's token for the text, created with factory when missing; null
    // for a null text.
    static DW_StringToken* findOrInsert(const char* text, Factory factory);
};

class DW_String {
public:
    DW_String() = default;
    DW_String(const DW_String& other) : m_token(other.m_token ? other.m_token->share() : nullptr) {}
    DW_String(DW_String&& other) noexcept : m_token(other.m_token) { other.m_token = nullptr; }
    DW_String& operator=(const DW_String& other)
    {
        assign(other);
        return *this;
    }
    DW_String& operator=(DW_String&& other) noexcept;
    ~DW_String()
    {
        if (m_token)
            m_token->release();
    }

    static DW_String fromCString(const char* text);
    void assignCString(const char* text);
    // The stream's text adopted by a new token (an empty stream: length 0).
    static DW_String fromStream(const std::ostringstream* stream);
    // Concatenates texts up to the first null; texts after the fifth come as
    // further arguments ending with a null pointer.
    static DW_String join(const char* first, const char* second = nullptr, const char* third = nullptr,
                          const char* fourth = nullptr, const char* fifth = nullptr, ...);
    static DW_String substring(const char* text, uint32_t position, uint32_t count);
    // The table's permanent token for the text (as intern(); the text must
    // outlive the run).
    static DW_String fromLiteral(const char* text);
    // The table's permanent token for the text (interned; it must outlive the run).
    static DW_StringToken* intern(const char* text);
    // The shared permanent token of the empty text.
    static DW_StringToken* emptyToken();
    // UTF-8 of a zero-terminated UTF-16 text (null: the empty handle).
    static DW_String fromUtf16(const char16_t* text);
    // The text in plain ASCII (sub- and superscripts, ohm signs, ...); a text
    // that is ASCII already shares this handle's token.
    DW_String toAscii() const;
    // A handle taking over a token reference (the token's count is not raised).
    static DW_String adopt(DW_StringToken* token)
    {
        DW_String s;
        s.m_token = token;
        return s;
    }

    void assign(const DW_String& other);
    uint32_t length() const { return m_token ? m_token->length() : 0; }
    const char* text() const { return m_token ? m_token->text() : nullptr; }
    bool isEmptyHandle() const { return m_token == nullptr; }
    DW_StringToken* token() const { return m_token; }
    // Replaces the token pointer without sharing or releasing (token kinds use
    // it when they hand a handle its result).
    void setToken(DW_StringToken* token) { m_token = token; }

    int compare(const DW_String& other) const;
    bool less(const DW_String& other) const { return compare(other) < 0; }
    bool operator==(const DW_String& other) const { return compare(other) == 0; }
    bool operator!=(const DW_String& other) const { return compare(other) != 0; }
    bool operator<(const DW_String& other) const { return less(other); }

    // Writes exactly length bytes, or "(null)" for an empty handle or null text.
    void print(std::ostream& out) const;
    // Appends a standard string; an empty handle first receives a marked-text token.
    void appendStdString(const std::string& text);
    FILE* openFile(const char* mode) const;

    // Token operations through the handle. An empty handle first receives a
    // token: a compact copy for appends, an editable token for reserve and replace.
    void append(const char* bytes, uint32_t length);
    void appendCString(const char* text);
    void appendString(const DW_String& other);
    void appendRepeated(char byte, uint32_t count);
    void appendMarkedString(const DW_String& other, char mark);
    void appendMarkedCharacter(char byte, char mark);
    void reserve(uint32_t keep, uint32_t capacity);
    void replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length);
    void replaceCString(uint32_t position, uint32_t count, const char* text);
    void replaceString(uint32_t position, uint32_t count, const DW_String& other);
    // Lets an editable token settle into a compact one.
    void settle();

    // Case conversion (only A-Z and a-z change). assignLowerCase copies length
    // bytes (DW_npos: up to the terminating zero) from text + offset, lower-cased,
    // into a new token of its own. toLowerCase/toUpperCase share this handle's
    // token when nothing would change, else hold a converted copy.
    void assignLowerCase(const char* text, uint32_t offset, uint32_t length);
    DW_String toLowerCase() const;
    DW_String toUpperCase() const;

private:
    DW_StringToken* m_token = nullptr;
};

struct DW_StringPair {
    DW_String first;
    DW_String second;
    void assign(const DW_StringPair& other)
    {
        first.assign(other.first);
        second.assign(other.second);
    }
};

// The marked-text token kind's constructor with a capacity, or null while
// that kind is not part of the library; the marking appends then append the
// bytes unmarked.
DW_StringToken* DW_newMarkedToken(uint32_t capacity);

// Three-way comparison under the process's policy: natural order (blank runs
// equal, digit runs by value, letters without case, bytes as the tie-break),
// or plain byte order when DW_MISC_USE_OLD_STRCMP is set. Null sorts first.
int DW_compareText(const char* a, uint32_t la, const char* b, uint32_t lb);
// Plain byte comparison of two non-null texts.
int DW_compareBytes(const char* a, uint32_t la, const char* b, uint32_t lb);

// Counts malformed input seen by the readers (never read back by the library).
void DW_countError();
