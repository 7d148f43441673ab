// One logical file in the three encodings reads the same.

#include <recordfile/tests/encoders.h>
#include <recordfile/tests/test_support.h>

#include <algorithm>
#include <memory>

namespace {

struct Logical {
    std::string keyword;
    std::vector<std::unique_ptr<KorFileItem>> items;
    std::unique_ptr<std::string> comment;
};

// Every non-empty line of an ASCII file as raw tokens: banner and closing
// records included, header comment left out.
std::vector<Logical> rawRecords(const std::string& ascii)
{
    std::vector<Logical> out;
    std::istringstream lines(ascii);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string text = line + "\n";
        KorFileAsciiInput in(new KorFileInputBuffer(text.c_str()), 1);
        Logical r;
        r.keyword = in.nextToken();
        int32_t kind = 0;
        while (const char* token = in.nextToken(&kind)) {
            if (kind == KorFileAsciiInput::CommentToken) {
                r.comment = std::make_unique<std::string>(token);
                continue;
            }
            auto item = std::make_unique<KorFileItem>();
            if (kind == KorFileAsciiInput::PlainToken)
                KorFileAsciiInput::parseToken(item.get(), token);
            else
                item->setString(token);
            r.items.push_back(std::move(item));
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<std::string> readAll(const std::string& bytes, int32_t kind, int32_t* status)
{
    auto s = openBytes(bytes);
    EXPECT_EQ(s->kind(), kind);
    std::vector<std::string> r = allRecords(s->reader());
    r.erase(std::remove(r.begin(), r.end(), std::string()), r.end());
    *status = s->reader()->checksumStatus();
    return r;
}

// One small file in the three encodings, with the byte offsets at which
// each of its records (the closing one included) ends.
struct Encoded {
    std::string ascii, binary, compressed;
    std::vector<size_t> asciiEnds, binaryEnds;
};

Encoded encodeDemo()
{
    MemoryWriter w;
    w.out.beginRecord("v");
    w.out.writeString("demo");
    w.out.beginRecord("c");
    w.out.writeInt(-3);
    w.out.writeUnsigned(7);
    w.out.writeDouble(0.1);
    w.out.writeDouble(1e16);
    w.out.beginRecord("x");
    w.out.writeString("a b");
    w.out.writeString("");
    w.out.writeRational(1, 3);
    w.out.writeComment("note");
    w.out.beginRecord("c");
    w.out.writeInt(4);
    Encoded e;
    const std::string ascii = w.finish();
    e.ascii = ascii;
    for (size_t at = ascii.find('\n'); at != std::string::npos; at = ascii.find('\n', at + 1))
        e.asciiEnds.push_back(at + 1);

    std::string binary = "korvane.file binary version=1.14.23 format=1\n";
    BitWriter bits;
    for (Logical& r : rawRecords(ascii)) {
        BinaryEncoder b;
        b.text(r.keyword);
        std::vector<KorFileItem*> items;
        for (auto& item : r.items) {
            b.item(*item);
            items.push_back(item.get());
        }
        if (r.comment)
            b.text(*r.comment, true);
        binary += b.end().bytes();
        e.binaryEnds.push_back(binary.size());
        CompressedLiteralRecord::write(bits, r.keyword, items, r.comment ? r.comment->c_str() : nullptr);
    }
    e.binary = binary;
    e.compressed = "korvane.file compressed version=1.14.23 format=1\n" + bits.bytes();
    return e;
}

TEST(KorFileEncodings, SameRecordsAndChecksumStatusInAllEncodings)
{
    const Encoded e = encodeDemo();
    const std::string& ascii = e.ascii;
    const std::string& binary = e.binary;
    const std::string& compressed = e.compressed;

    int32_t asciiStatus = -1, binaryStatus = -1, compressedStatus = -1;
    const auto fromAscii = readAll(ascii, 1, &asciiStatus);
    const std::vector<std::string> expected = {"v|demo", "c|-3|7|0.1|1e+16", "x|a b||1/3#note", "c|4"};
    EXPECT_EQ(fromAscii, expected);
    EXPECT_EQ(readAll(binary, 2, &binaryStatus), expected);
    EXPECT_EQ(readAll(compressed, 3, &compressedStatus), expected);
    EXPECT_EQ(asciiStatus, KorFileKey::ChecksumMatch);
    EXPECT_EQ(binaryStatus, KorFileKey::ChecksumMatch);
    EXPECT_EQ(compressedStatus, KorFileKey::ChecksumMatch);
}

// Every writer closes a file with its "EOF" record. A file cut short
// anywhere (a copy that broke off, a disk that filled) therefore reads
// without it, and the reader says where the records ended, in every
// encoding: at a quarter, half and nine tenths of the file, and at the end
// of each record before the closing one. The whole file says nothing (nor
// one that lacks only the line end after its closing record).
TEST(KorFileEncodings, AFileCutShortAnywhereSaysWhereItEnded)
{
    const Encoded e = encodeDemo();
    const auto problem = [](const std::string& bytes) {
        auto s = openBytes(bytes);
        allRecords(s->reader());
        return s->reader()->endProblem();
    };
    struct Row {
        const char* encoding;
        const std::string& bytes;
        std::vector<size_t> cuts;
    };
    std::vector<Row> rows = {{"ASCII", e.ascii, e.asciiEnds}, {"binary", e.binary, e.binaryEnds},
                             {"compressed", e.compressed, {}}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.encoding);
        EXPECT_EQ(problem(row.bytes), "");
        // The closing record is the last one: cutting after it leaves the
        // file whole. Cut before the header comment that follows the "v"
        // record, the ASCII file is a headerless one, which has no closing
        // record to miss.
        if (!row.cuts.empty())
            row.cuts.pop_back();
        if (row.bytes.compare(0, 2, "v ") == 0)
            row.cuts.erase(row.cuts.begin());
        for (size_t percent : {25, 50, 90})
            row.cuts.push_back(row.bytes.size() * percent / 100);
        for (size_t cut : row.cuts) {
            SCOPED_TRACE(cut);
            const std::string why = problem(row.bytes.substr(0, cut));
            EXPECT_TRUE(why.find("ends") != std::string::npos || why.find("damaged") != std::string::npos) << why;
        }
    }
    // Where: the line inside which an ASCII file ended, or the last whole one.
    EXPECT_EQ(problem(e.ascii.substr(0, e.asciiEnds[3] + 1)), "ends inside line 5, before its closing \"EOF\" record");
    EXPECT_EQ(problem(e.ascii.substr(0, e.asciiEnds[5])), "ends after line 6 without its closing \"EOF\" record");
    EXPECT_EQ(problem(e.ascii.substr(0, e.ascii.size() - 1)), "");
    EXPECT_EQ(problem(e.binary.substr(0, e.binaryEnds[2] + 1)), "ends inside record 4, before its closing \"EOF\" record");
}

} // namespace
