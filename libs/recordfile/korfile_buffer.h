#pragma once
// Byte buffers with a bit position under every record reader and writer, so
// that one code path reads text, tagged binary data and bit streams. Input
// buffers read from memory, a path, a descriptor or a caller's stream without
// holding the whole file; output buffers grow and hand full data to a sink.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class DW_ifstream;
class DW_SaveFile;

// Header words of a record file: "name" or "name=value", in insertion order.
class KorFileHeaderWords {
public:
    // Newest word whose name (text before "=") matches, or null.
    const std::string* find(const char* name) const;
    // The text after "=" of the newest matching word; null when absent (a
    // word without "=" gives the empty text).
    const char* value(const char* name) const;
    // Replaces the word of the same name in place, or appends.
    void put(const std::string& word);
    const std::vector<std::string>& words() const { return m_words; }

private:
    std::vector<std::string> m_words;
};

class KorFileInputBase {
public:
    virtual ~KorFileInputBase();
    // Makes at least n unread bytes available when the data allows; returns
    // the byte at the position (null at the end of the data), the number of
    // bytes held from there and the bit offset within that byte.
    virtual const unsigned char* reserve(int64_t n, int64_t* available, int32_t* bitOffset) = 0;
    // Moves by bytes and bits (either may be negative); returns the bit offset.
    virtual int32_t advance(int64_t bytes, int64_t bits) = 0;
    // The header scan on first use; headerConsumed tells whether the header
    // line was taken out of the input.
    virtual int32_t streamKind(int32_t* headerConsumed = nullptr);

    // Whether the header scan found the record-file header line (either
    // style): the file was written by a record-file writer.
    bool hasHeaderLine() const { return m_headerLine != 0; }

    KorFileHeaderWords& headerWords() { return m_headerWords; }
    const KorFileHeaderWords& headerWords() const { return m_headerWords; }

    // Working fields that readers refresh after each reserve.
    const unsigned char* lastReserved = nullptr;
    int32_t lastBitOffset = 0;

protected:
    // Record-file header scan (defined with the container).
    void parseHeader();

    int32_t m_headerScanned = 0;
    int32_t m_headerConsumed = 0;
    int32_t m_headerLine = 0;
    int32_t m_kind = 0;
    KorFileHeaderWords m_headerWords;
};

// Reads a text in memory (not owned).
class KorFileInputBuffer : public KorFileInputBase {
public:
    explicit KorFileInputBuffer(const char* text);
    KorFileInputBuffer(const void* data, int64_t length);

    const unsigned char* reserve(int64_t n, int64_t* available, int32_t* bitOffset) override;
    int32_t advance(int64_t bytes, int64_t bits) override;

    int64_t position() const { return m_position; }
    int32_t bitOffset() const { return m_bitOffset; }

protected:
    const unsigned char* m_data;
    int64_t m_length;
    int64_t m_position = 0;
    int32_t m_bitOffset = 0;
};

// Refills an owned array from a source; the array grows only as far as the
// largest request needs, never to the size of the file.
class KorFileReadBuffer : public KorFileInputBuffer {
public:
    explicit KorFileReadBuffer(int32_t capacity);
    ~KorFileReadBuffer() override;

    const unsigned char* reserve(int64_t n, int64_t* available, int32_t* bitOffset) override;
    // Bytes read into destination; 0 or less at the end or on error.
    virtual int64_t readSource(unsigned char* destination, int64_t room) = 0;

    int32_t capacity() const { return m_capacity; }

protected:
    unsigned char* m_array;
    int32_t m_capacity;
    int32_t m_endOfSource = 0;
};

// Source: a caller's input stream (not owned).
class KorFileInputStream : public KorFileReadBuffer {
public:
    KorFileInputStream(std::istream* stream, int32_t capacity);
    int64_t readSource(unsigned char* destination, int64_t room) override;

protected:
    std::istream* m_stream;
};

// Opens and owns a file stream on a UTF-8 path; a path that cannot be opened
// reads as empty.
class KorFileInputStream2 : public KorFileInputStream {
public:
    KorFileInputStream2(const char* path, int32_t capacity);
    ~KorFileInputStream2() override;
    bool isOpen() const;

private:
    DW_ifstream* m_file;
};

// Source: an open descriptor (not closed here); interrupted reads are retried.
class KorFileInputBufferFd : public KorFileReadBuffer {
public:
    KorFileInputBufferFd(int descriptor, int32_t capacity);
    int64_t readSource(unsigned char* destination, int64_t room) override;

private:
    int32_t m_descriptor;
};

class KorFileOutputBase {
public:
    virtual ~KorFileOutputBase();
    // Where up to *available bytes may be written (at least n).
    virtual unsigned char* reserve(int32_t n, int32_t* available, int32_t* bitOffset) = 0;
    // Commits written bytes and bits; returns the bit offset.
    virtual int32_t advance(int32_t bytes, int32_t bits) = 0;
    // Completes a partly written byte and hands the data on.
    virtual void flush() = 0;
    // Flushes and releases the sink (closes an owned file); returns false
    // when any output was lost.
    virtual bool finish();

    // Writes bytes through reserve and advance.
    void writeBytes(const void* data, std::size_t length);
    // The record-file header line (defined with the container): kind 1
    // "ASCII", 2 "binary", 3 "compressed", other "Unknown".
    void writeHeaderLine(int32_t kind, int32_t format, int32_t subformat);

    // Set when output was lost: the sink could not be opened, a write was
    // short, or flushing or closing failed. A save that loses data must not
    // look successful.
    bool failed() const { return m_failed; }
    // The cause of the first loss where the sink knows it (e.g. the path and
    // "No space left on device"); empty otherwise.
    const std::string& errorText() const { return m_errorText; }

    KorFileHeaderWords& headerWords() { return m_headerWords; }
    const KorFileHeaderWords& headerWords() const { return m_headerWords; }

    unsigned char* lastReserved = nullptr;
    int32_t lastBitOffset = 0;

protected:
    KorFileHeaderWords m_headerWords;
    bool m_failed = false;
    std::string m_errorText;
};

// A fixed memory area (not owned); running out of room ends the process.
class KorFileOutputBuffer : public KorFileOutputBase {
public:
    KorFileOutputBuffer(void* data, int32_t capacity);

    unsigned char* reserve(int32_t n, int32_t* available, int32_t* bitOffset) override;
    int32_t advance(int32_t bytes, int32_t bits) override;
    void flush() override;
    virtual void flushData();

    int32_t position() const { return m_position; }
    const unsigned char* data() const { return m_data; }

protected:
    KorFileOutputBuffer() = default;
    int32_t freeBytes() const { return m_capacity - m_position - (m_bitOffset ? 1 : 0); }

    unsigned char* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_position = 0;
    int32_t m_bitOffset = 0;
};

// A growing owned area that hands full data to a sink.
class KorFileWriteBuffer : public KorFileOutputBuffer {
public:
    explicit KorFileWriteBuffer(int32_t capacity);
    ~KorFileWriteBuffer() override;

    unsigned char* reserve(int32_t n, int32_t* available, int32_t* bitOffset) override;
    void flushData() override;
    // Writes count bytes; records a failure through m_failed.
    virtual void writeSink(const unsigned char* data, int32_t count) = 0;

    int32_t capacity() const { return m_capacity; }
};

// Sink: a caller's output stream (not owned).
class KorFileOstreamBuffer : public KorFileWriteBuffer {
public:
    KorFileOstreamBuffer(std::ostream* stream, int32_t capacity);
    void writeSink(const unsigned char* data, int32_t count) override;
    void flush() override;

protected:
    std::ostream* m_stream;
};

// Replaces the file at a UTF-8 path: the data goes to a temporary file beside
// it that finish() renames over the target only when every write succeeded.
// Without a successful finish() the target is left as it was.
class KorFileOstreamBuffer2 : public KorFileOstreamBuffer {
public:
    KorFileOstreamBuffer2(const char* path, int32_t capacity);
    ~KorFileOstreamBuffer2() override;
    void writeSink(const unsigned char* data, int32_t count) override;
    void flush() override;
    bool finish() override;

private:
    DW_SaveFile* m_file;
};
