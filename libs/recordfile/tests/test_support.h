#pragma once
// Shared helpers of the record-file tests: message capture and readers over
// texts in memory.

#include <recordfile/korfile_ascii_input.h>
#include <recordfile/korfile_ascii_output.h>
#include <recordfile/korfile_stream.h>

#include <utility/dw_message.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Records the texts that reach standard error and the event log.
class MessageCapture {
public:
    MessageCapture() { m_previous = DW_setMessageSinks(&kSinks); texts().clear(); }
    ~MessageCapture() { DW_setMessageSinks(m_previous); }
    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> t;
        return t;
    }
    // All captured texts joined by line feeds.
    static std::string all()
    {
        std::string r;
        for (const auto& t : texts())
            r += t + "\n";
        return r;
    }

private:
    static bool open(const char*, int*) { return true; }
    static void close() {}
    static void report(int, const char* text) { texts().push_back(text); }
    static void write(FILE*, const char*) {}
    static constexpr DW_MessageSinks kSinks = {&open, &close, &report, &write};
    const DW_MessageSinks* m_previous;
};

// A stream over its own copy of some bytes.
struct MemoryIstream : KorFileIstream {
    explicit MemoryIstream(std::string data) : KorFileIstream(nullptr), bytes(std::move(data))
    {
        createReader(new KorFileInputBuffer(bytes.data(), int64_t(bytes.size())));
    }
    std::string bytes;
};

inline std::unique_ptr<KorFileIstream> openBytes(const std::string& bytes)
{
    return std::make_unique<MemoryIstream>(bytes);
}

// An ASCII writer into a string.
struct MemoryWriter {
    std::ostringstream text;
    KorFileAsciiOutput out{new KorFileOstreamBuffer(&text, 256)};
    // Closes and returns everything written.
    std::string finish()
    {
        out.finish();
        return text.str();
    }
};

// One record as "keyword|item|item...#comment" with item texts from asString.
inline std::string recordText(KorFileInput* in, const char* keyword)
{
    std::string r = keyword;
    for (KorFileItem* item; (item = in->nextItem()) != KorFileItem_none();) {
        const DW_String text = item->asString();
        r += "|";
        r += text.text() ? text.text() : "";
    }
    if (const char* comment = in->recordComment())
        r += std::string("#") + comment;
    return r;
}

// Every record of a reader, fully read.
inline std::vector<std::string> allRecords(KorFileInput* in)
{
    std::vector<std::string> r;
    while (const char* keyword = in->nextRecord())
        r.push_back(recordText(in, keyword));
    return r;
}
