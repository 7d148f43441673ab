#pragma once
// A growable zero-terminated C string with search, tail and a full-text
// pattern match (basic regular expressions, see mlpattern.h).

class MLString {
public:
    MLString();
    explicit MLString(int capacity);
    MLString(const char* text);
    MLString(const MLString& other);
    MLString& operator=(const MLString& other);
    virtual ~MLString();

    // True when the whole text matches the basic regular expression.
    virtual bool match(const char* pattern) const;

    void assign(const MLString& other);
    void assign(const char* text);
    void append(const MLString& other);
    void append(const char* text);
    void append(double value); // formatted with "%lg"

    // Distance from `from` to the first occurrence of needle at or after it,
    // or -1 (also when from is outside the text).
    int find(const char* needle, int from = 0) const;
    // Characters before the terminating zero.
    int size() const;
    // The last n characters, or an empty string when there are fewer.
    MLString right(int n) const;

    const char* c_str() const { return m_data ? m_data : ""; }
    int capacity() const { return m_capacity; }
    // Non-zero: the buffer is always reallocated to exactly the size needed.
    void setExactSize(bool exact) { m_exactSize = exact ? 1 : 0; }
    bool exactSize() const { return m_exactSize != 0; }

private:
    bool needsNewBuffer(int needed) const;
    void appendBytes(const char* bytes, int n);

    char* m_data = nullptr;
    int m_length = 1;   // bytes in use including the terminating zero
    int m_capacity = 0; // bytes allocated
    int m_exactSize = 0;
};
