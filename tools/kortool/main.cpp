// kortool: the record-file library from the shell.
//   kortool item TYPE VALUE                 conversions of one item
//   kortool bufcopy [--chunks A-B] IN OUT   copies a file through the buffers
//   kortool write [--producer NAME] OUT RECORD...   writes an ASCII record file
//   kortool cat FILE                        reads any encoding, prints records
//   kortool demo

#include <recordfile/korfile_ascii_input.h>
#include <recordfile/korfile_ascii_output.h>
#include <recordfile/korfile_buffer.h>
#include <recordfile/korfile_stream.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Returns 2, so that a command can end with "return usage()" and hand on the exit code for a wrong
// call.
int usage()
{
    std::fprintf(stderr,
                 "usage: kortool item TYPE VALUE\n"
                 "       kortool bufcopy [--chunks A-B] IN OUT\n"
                 "       kortool write [--producer NAME] OUT RECORD...\n"
                 "       kortool cat FILE\n"
                 "       kortool demo\n");
    return 2;
}

const char* const kTypeNames[] = {"None",   "Char",   "Int16",   "Int32",   "Int64",  "UChar", "UInt16",
                                  "UInt32", "UInt64", "Float32", "Float64", "String", "",      "Rational"};

// Stores the value in an item under the named type, then prints what the item converts to as text
// and as a 64-bit integer. Type names are matched exactly, case included; an unknown one gives the
// usage text.
int commandItem(const char* type, const char* value)
{
    KorFileItem item;
    KorFileItem parsed;
    // Only Float32, Float64 and Rational take their value from this parsed token. The integer
    // types go through strtoll or strtoull and a cast, which for UInt16 keeps the low 16 bits:
    // 70000 becomes 70000 - 65536 = 4464.
    KorFileAsciiInput::parseToken(&parsed, value);
    // Char and UChar take just the first byte; an empty value gives the terminating zero.
    if (!std::strcmp(type, "Char"))
        item.setChar(value[0]);
    else if (!std::strcmp(type, "UChar"))
        item.setUChar(static_cast<unsigned char>(value[0]));
    else if (!std::strcmp(type, "Int16"))
        item.setInt16(int16_t(std::strtoll(value, nullptr, 10)));
    else if (!std::strcmp(type, "Int32"))
        item.setInt32(int32_t(std::strtoll(value, nullptr, 10)));
    else if (!std::strcmp(type, "Int64"))
        item.setInt64(std::strtoll(value, nullptr, 10));
    else if (!std::strcmp(type, "UInt16"))
        item.setUInt16(uint16_t(std::strtoull(value, nullptr, 10)));
    else if (!std::strcmp(type, "UInt32"))
        item.setUInt32(uint32_t(std::strtoull(value, nullptr, 10)));
    else if (!std::strcmp(type, "UInt64"))
        item.setUInt64(std::strtoull(value, nullptr, 10));
    else if (!std::strcmp(type, "Float32"))
        item.setFloat32(float(parsed.asDouble()));
    else if (!std::strcmp(type, "Float64"))
        item.setFloat64(parsed.asDouble());
    else if (!std::strcmp(type, "Rational"))
        item.setRational(parsed.asRational());
    else if (!std::strcmp(type, "String"))
        item.setString(value);
    else
        return usage();
    // Held in a variable because printf gets a pointer into it, which has to stay valid until the
    // call is over.
    const DW_String text = item.asString();
    std::printf("asString=%s asInt64=%lld\n", text.text() ? text.text() : "", (long long)item.asInt64());
    return 0;
}

// A file source that hands out a random 1..N bytes per read, to exercise
// refills at every boundary.
class ChunkedFile : public KorFileReadBuffer {
public:
    ChunkedFile(FILE* file, int low, int high) : KorFileReadBuffer(256), m_file(file), m_pick(low, high) {}
    // Returns fewer bytes than there is room for whenever the random pick is smaller; fread gives
    // 0 at the end of the file. The file is not closed by this class: commandBufcopy opens and
    // closes it.
    int64_t readSource(unsigned char* destination, int64_t room) override
    {
        const int64_t n = std::min<int64_t>(room, m_pick(m_random));
        return int64_t(std::fread(destination, 1, size_t(n), m_file));
    }

private:
    FILE* m_file;
    // A fixed seed, so the same range gives the same sequence of picks on every run and a failing
    // copy can be repeated.
    std::mt19937 m_random{12345};
    std::uniform_int_distribution<int> m_pick;
};

// argc and argv start after the command name here, so argv[0] is the first option or file.
int commandBufcopy(int argc, char** argv)
{
    // Without --chunks both bounds are 1048576, so the pick is constant and a read is limited by
    // that or by the room in the buffer.
    int low = 1 << 20, high = 1 << 20;
    int i = 0;
    if (i < argc && !std::strcmp(argv[i], "--chunks") && i + 1 < argc) {
        // "16-64" gives low 16 and high 64, while "16" alone converts one number and is refused.
        // The distribution needs low <= high, and a low of 0 could yield an empty read, which
        // looks like the end of the file.
        if (std::sscanf(argv[i + 1], "%d-%d", &low, &high) != 2 || low < 1 || high < low)
            return usage();
        i += 2;
    }
    if (argc - i != 2)
        return usage();
    FILE* in = std::fopen(argv[i], "rb");
    if (!in) {
        std::fprintf(stderr, "kortool: cannot read %s\n", argv[i]);
        return 1;
    }
    ChunkedFile source(in, low, high);
    KorFileOstreamBuffer2 sink(argv[i + 1], 256);
    // Separate from the generator inside ChunkedFile, so the sizes asked for here do not follow
    // the sizes of the reads.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> reserveSize(1, 5000);
    for (;;) {
        int64_t available = 0;
        const unsigned char* p = source.reserve(reserveSize(random), &available, nullptr);
        if (!p)
            break;
        // Takes a second random size, cut to what is available, so the amount used differs from
        // the amount reserved. With 300 bytes available, a draw of 1200 takes all 300; a draw of
        // 40 takes 40 and leaves 260 for later rounds.
        const int32_t n = int32_t(std::min<int64_t>(available, reserveSize(random)));
        sink.writeBytes(p, size_t(n));
        // Only now are the n bytes given up: p points at the source's data and the sink had to
        // take them first.
        source.advance(n, 0);
    }
    std::fclose(in);
    // The results of the single writes are not looked at in the loop, so this is where a write
    // error becomes known.
    if (!sink.finish()) {
        std::fprintf(stderr, "kortool: write error on %s\n", sink.errorText().c_str());
        return 1;
    }
    return 0;
}

// Writes a record given as ASCII text: keyword, then typed items.
void writeRecordText(KorFileOutput& out, const char* text)
{
    // The text is parsed by the same ASCII reader that serves files, so a record on the command
    // line follows the file syntax.
    KorFileAsciiInput in(new KorFileInputBuffer(text), 1);
    // Null means the text holds no record, and then nothing is written.
    const char* keyword = in.nextRecord();
    if (!keyword)
        return;
    out.beginRecord(keyword);
    // The end of the record is marked by the address of one shared "none" item, not by a null
    // pointer.
    for (KorFileItem* item; (item = in.nextItem()) != KorFileItem_none();) {
        // The integer widths merge into one signed and one unsigned call, so the width does not
        // reach the writer. Types without a case of their own go out as strings.
        switch (item->type()) {
        case KorFileItemType::Int16:
        case KorFileItemType::Int32:
        case KorFileItemType::Int64: out.writeInt(item->asInt64()); break;
        case KorFileItemType::UInt16:
        case KorFileItemType::UInt32:
        case KorFileItemType::UInt64: out.writeUnsigned(item->asUInt64()); break;
        case KorFileItemType::Float64: out.writeDouble(item->asDouble()); break;
        case KorFileItemType::Rational: {
            const DW_Rational r = item->asRational();
            out.writeRational(r.numerator, r.denominator);
            break;
        }
        default: out.writeString(item->text().text()); break;
        }
    }
    // Asked for after the loop has taken the last item, as the comment trails the record.
    if (const char* comment = in.recordComment())
        out.writeComment(comment);
}

// Each argument after the output name is one whole record, so a record with blanks must be quoted
// in the shell. --producer is recognised only in front of the output name.
int commandWrite(int argc, char** argv)
{
    const char* producer = nullptr;
    int i = 0;
    if (i + 1 < argc && !std::strcmp(argv[i], "--producer")) {
        producer = argv[i + 1];
        i += 2;
    }
    if (i >= argc)
        return usage();
    KorFileAsciiOfstream stream(argv[i++]);
    // The producer goes into a "v" record ahead of all the records given, as in the demo.
    if (producer) {
        stream.writer()->beginRecord("v");
        stream.writer()->writeString(producer);
    }
    for (; i < argc; ++i)
        writeRecordText(*stream.writer(), argv[i]);
    if (!stream.finish()) {
        std::fprintf(stderr, "kortool: write error\n");
        return 1;
    }
    return 0;
}

// True for the empty text, which would vanish from the line without quotes, and for any byte that
// is not plain visible ASCII. The bytes are compared as unsigned, since a signed char above 127
// would be negative.
bool needsQuotes(const char* text)
{
    if (!*text)
        return true;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        if (*c < 33 || *c > 126 || *c == '"' || *c == '#' || *c == '\'' || *c == '\\')
            return true;
    return false;
}

// Returns plain text unchanged and wraps the rest: a"b becomes "a\"b", and the empty text becomes
// a pair of quotes.
std::string quoted(const char* text)
{
    std::string r;
    if (*text && !needsQuotes(text))
        return text;
    r += '"';
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        char octal[8];
        if (*c == '"' || *c == '\\') {
            r += '\\';
            r += char(*c);
        } else if (*c >= 32 && *c <= 126) {
            r += char(*c);
        } else {
            // Always three digits, so a digit that follows is not taken into the escape: a tab and
            // then 1 gives \0111. The longest result, \377 with its final zero, needs 5 of the 8
            // bytes.
            std::snprintf(octal, sizeof octal, "\\%03o", *c);
            r += octal;
        }
    }
    return r + '"';
}

// Prints every record as keyword and items; empty lines are left out.
int catStream(KorFileIstream& stream)
{
    KorFileInput* in = stream.reader();
    std::printf("kind=%d format=%d\n", stream.kind(), in->format());
    while (const char* keyword = in->nextRecord()) {
        std::string line = keyword;
        for (KorFileItem* item; (item = in->nextItem()) != KorFileItem_none();) {
            line += ' ';
            // Keeps the characters alive for t, which points into it on the next lines.
            const DW_String text = item->asString();
            const char* t = text.text() ? text.text() : "";
            line += item->type() == KorFileItemType::String || item->type() == KorFileItemType::None ? quoted(t) : t;
        }
        // A line with a comment but no keyword or items starts directly with "#"; otherwise a
        // blank separates the two.
        if (const char* comment = in->recordComment())
            line += std::string(line.empty() ? "" : " ") + "#" + comment;
        if (!line.empty())
            std::printf("%s\n", line.c_str());
    }
    // Printed last, when the loop has taken the reader through all records.
    std::printf("checksum=%d producer=%s\n", in->checksumStatus(), in->producer.text() ? in->producer.text() : "");
    return 0;
}

int commandCat(const char* path)
{
    // The stream's constructor hands back no result to test, so a missing or unreadable file is
    // caught here.
    if (access(path, R_OK) != 0) {
        std::fprintf(stderr, "kortool: cannot read %s\n", path);
        return 1;
    }
    KorFileIfstream stream(path);
    return catStream(stream);
}

int commandDemo()
{
    // mkstemp replaces the X's in place, so this must be a writable array. It also creates and
    // opens the file; the descriptor is closed at once because the streams open the file by name.
    char path[] = "/tmp/kortool-demo-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 1;
    close(fd);
    {
        // The block ends the stream before the file is opened again for reading.
        KorFileAsciiOfstream stream(path);
        KorFileOutput* out = stream.writer();
        out->beginRecord("v");
        out->writeString("kortool");
        out->beginRecord("point");
        out->writeInt(-3);
        // The sum is 0.30000000000000004 as a double, so a writer that kept fewer than 17 digits
        // would show here as 0.3.
        out->writeDouble(0.1 + 0.2);
        out->writeDouble(1e16);
        out->writeString("two words");
        out->beginRecord("ratio");
        out->writeRational(1, 3);
        out->writeComment(" a trailing comment");
        if (!stream.finish())
            std::printf("write failed\n");
    }
    std::printf("-- written (ASCII, banner lines omitted):\n");
    FILE* f = std::fopen(path, "rb");
    char text[256];
    while (f && std::fgets(text, sizeof text, f))
        if (std::strncmp(text, "Copyright", 9) != 0)
            std::fputs(text, stdout);
    if (f)
        std::fclose(f);
    std::printf("-- read back:\n");
    {
        KorFileIfstream stream(path);
        catStream(stream);
    }
    std::remove(path);

    std::printf("-- binary encoding:\n");
    // The data contains zero bytes, so its length must come from sizeof, less the terminator;
    // strlen would stop too early.
    static const char binary[] = "korvane.file binary version=1.14.23 format=1\n+c#\x01\x00\x00\x00*\x3f\xf8\x00\x00\x00\x00\x00\x00\n";
    {
        KorFileIstream stream(nullptr);
        // No file is involved: the stream is made with a null path and its reader gets a buffer in
        // memory.
        stream.createReader(new KorFileInputBuffer(binary, int64_t(sizeof binary - 1)));
        catStream(stream);
    }
    std::printf("-- compressed encoding:\n");
    static const char compressed[] = "korvane.file compressed version=1.14.23 format=1\n\x80\x4f\x00";
    {
        KorFileIstream stream(nullptr);
        // The subtraction drops only the terminator the compiler adds; the zero written at the end
        // of the literal is part of the data.
        stream.createReader(new KorFileInputBuffer(compressed, int64_t(sizeof compressed - 1)));
        catStream(stream);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "item" && argc == 4)
        return commandItem(argv[2], argv[3]);
    // bufcopy and write take a varying number of arguments and check them themselves. item and cat
    // need an exact count, and a wrong one falls through to the usage text.
    if (command == "bufcopy")
        return commandBufcopy(argc - 2, argv + 2);
    if (command == "write")
        return commandWrite(argc - 2, argv + 2);
    if (command == "cat" && argc == 3)
        return commandCat(argv[2]);
    if (command == "demo")
        return commandDemo();
    return usage();
}
