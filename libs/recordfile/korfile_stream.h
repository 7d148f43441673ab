#pragma once
// Stream objects through which the program opens record files: the input
// streams pick the reader from the header, the ASCII output stream writes.

#include <recordfile/korfile.h>

#include <iosfwd>

class KorFileIstream {
public:
    // Reads a caller's input stream (not owned).
    explicit KorFileIstream(std::istream* stream);
    virtual ~KorFileIstream();
    KorFileIstream(const KorFileIstream&) = delete;
    KorFileIstream& operator=(const KorFileIstream&) = delete;

    KorFileInput* reader() const { return m_reader; }
    int32_t kind() const { return m_kind; }

    // Scans the header and makes the reader for its kind (takes the buffer).
    void createReader(KorFileInputBase* buffer);

    // Read buffer capacity of the streams.
    static constexpr int32_t kBufferCapacity = 10240;

protected:
    KorFileIstream();

    KorFileInput* m_reader = nullptr;
    int32_t m_kind = 0;
};

class KorFileIfstream : public KorFileIstream {
public:
    // A path that cannot be opened reads as an empty file (kind 4).
    explicit KorFileIfstream(const char* path);
    // An open descriptor (not closed here).
    explicit KorFileIfstream(int descriptor);
};

class KorFileOstream {
public:
    virtual ~KorFileOstream();
    KorFileOstream(const KorFileOstream&) = delete;
    KorFileOstream& operator=(const KorFileOstream&) = delete;

    KorFileOutput* writer() const { return m_writer; }
    // Closes the writer and its file; false when any output was lost.
    bool finish();

protected:
    KorFileOstream() = default;
    KorFileOutput* m_writer = nullptr;
};

class KorFileOfstream : public KorFileOstream {
protected:
    KorFileOfstream() = default;
};

class KorFileAsciiOfstream : public KorFileOfstream {
public:
    // A path that cannot be created makes a writer whose output is lost;
    // finish() and writer()->buffer()->failed() report it.
    explicit KorFileAsciiOfstream(const char* path);
};
