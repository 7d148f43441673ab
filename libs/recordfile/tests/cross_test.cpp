// One logical file in the three encodings reads the same.

#include "encoders.h"
#include "test_support.h"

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

TEST(KorFileEncodings, SameRecordsAndChecksumStatusInAllEncodings)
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
    const std::string ascii = w.finish();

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
        CompressedLiteralRecord::write(bits, r.keyword, items, r.comment ? r.comment->c_str() : nullptr);
    }
    const std::string compressed = "korvane.file compressed version=1.14.23 format=1\n" + bits.bytes();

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

} // namespace
