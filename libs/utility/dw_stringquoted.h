#pragma once
// DW_StringTokenQuoted: a text with one mark byte per text byte, for callers
// that tag parts of a text. The text lives in an inner handle (normally an
// editable token); the marks live in a byte array beside it or, while every
// byte carries the same mark, in one uniform mark. Marks 0 and blank mean
// "unmarked". Invariant: the mark array is empty or exactly as long as the text.

#include <utility/dw_string.h>

#include <atomic>
#include <string>

class DW_StringTokenQuoted : public DW_StringToken {
public:
    explicit DW_StringTokenQuoted(uint32_t capacity);

    DW_StringToken* append(const char* bytes, uint32_t length) override;
    DW_StringToken* appendCString(const char* text) override;
    DW_StringToken* appendString(const DW_String& other) override;
    DW_StringToken* appendRepeated(char byte, uint32_t count) override;
    DW_StringToken* appendMarkedString(const DW_String& other, char mark) override;
    DW_StringToken* appendMarkedCharacter(char byte, char mark) override;
    bool isSharable() const override;
    uint32_t findMark(char mark) const override;
    bool hasMarks() const override;
    void settle(DW_String* holder) override;
    int32_t referenceCount() const override;
    uint32_t length() const override { return m_inner.length(); }
    DW_StringToken* share() override;
    const char* text() const override { return m_inner.text(); }
    char markAt(uint32_t position) const override;
    DW_StringToken* reserve(uint32_t keep, uint32_t capacity) override;
    DW_StringToken* replace(uint32_t position, uint32_t count, const char* bytes, uint32_t length) override;
    DW_StringToken* replaceCString(uint32_t position, uint32_t count, const char* text) override;
    DW_StringToken* replaceString(uint32_t position, uint32_t count, const DW_String& other) override;
    void release() override;

    char uniformMark() const { return m_uniform; }
    uint32_t markCount() const { return m_marks.count; }
    uint32_t markCapacity() const { return m_capacity; }

private:
    ~DW_StringTokenQuoted() override = default;

    // Copy on write: the token an operation may change (this one, or a private
    // copy of the given capacity when others hold this one).
    DW_StringTokenQuoted* writable(uint64_t capacity);
    // A new token of the capacity with the first `keep` bytes and their marks.
    DW_StringTokenQuoted* copy(uint64_t capacity, uint32_t keep) const;
    void ensureInner(uint64_t capacity);
    void ensureMarkCapacity(uint64_t needed);
    void materialise(uint32_t length);
    void appendMarks(char mark, uint32_t n);
    void appendMarksOf(const char* marks, uint32_t n);

    DW_StringToken* appendInPlace(const char* bytes, uint32_t length);
    DW_StringToken* replaceInPlace(uint32_t position, uint32_t count, const std::string& bytes,
                                   const void* markedSource);

    std::atomic<int32_t> m_count{1};
    DW_String m_inner;
    char m_uniform = 0;
    DW_ByteArray m_marks;
    uint32_t m_capacity = 0;
};
