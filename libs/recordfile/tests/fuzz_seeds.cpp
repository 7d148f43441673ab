// korfile_fuzz_seeds FOLDER: writes the seed corpora of the record-file fuzz
// targets (FOLDER/ascii, FOLDER/binary, FOLDER/compressed) from our own
// writer and the test encoders. The corpora are kept in the source tree
// (libs/recordfile/fuzz/corpus); run this again when the encodings change.
// The binary and compressed seeds leave out the header line, which those
// targets put in front of every input.
// korfile_fuzz_seeds --encode binary|compressed IN OUT: the records of an
// ASCII record file in another encoding, with its header line (seeds for
// readers of whole files, such as the structure reader's).

#include <recordfile/tests/encoders.h>

#include <recordfile/korfile_ascii_input.h>
#include <recordfile/korfile_ascii_output.h>
#include <recordfile/korfile_buffer.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string g_folder;

void save(const char* kind, const char* name, const std::string& bytes)
{
    const std::string dir = g_folder + "/" + kind;
    std::filesystem::create_directories(dir);
    // Binary mode keeps line ends and bytes unchanged on every platform. An existing file of that
    // name is replaced, while files under other names stay in the folder.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

// The ASCII writer into a string; with a "v" record the banner is written.
struct Writer {
    // Declared before out, which writes into it: members are destroyed in reverse order, so the
    // stream outlives the writer.
    std::ostringstream text;
    KorFileAsciiOutput out{new KorFileOstreamBuffer(&text, 256)};
    std::string finish()
    {
        // Must come before text is read, or the end of the records could be missing from the
        // string.
        out.finish();
        return text.str();
    }
};

// The flags decide on the "v" record and the banner; the data records are the same in each call.
std::string writtenFile(bool producer, bool banner)
{
    Writer w;
    w.out.omitBanner = banner ? 0 : 1;
    if (producer) {
        w.out.beginRecord("v");
        w.out.writeString("seed");
    }
    w.out.addContents("KDB", nullptr);
    w.out.beginRecord("c");
    w.out.writeInt(-3);
    w.out.writeUnsigned(7);
    w.out.writeDouble(0.1);
    w.out.writeDouble(1e16);
    w.out.beginRecord("x");
    w.out.writeString("a b\n\xe9");
    w.out.writeString("");
    w.out.writeRational(1, 3);
    w.out.writeComment("note");
    w.out.beginRecord("");
    w.out.writeInt(1234);
    w.out.beginRecord("c");
    w.out.writeInt(4);
    return w.finish();
}

// The header-less body of a compressed seed: the records of an ASCII file as
// literal records.
std::string compressedBody(const std::string& ascii)
{
    // One bit stream runs through all lines, since a record may end inside a byte and the next one
    // starts at the following bit.
    BitWriter bits;
    std::istringstream lines(ascii);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("korvane.file", 0) == 0)
            continue;
        // getline() removed the line end, so it is put back for the tokenizer. Each line gets a
        // reader of its own, so a record must not continue over several lines.
        const std::string text = line + "\n";
        KorFileAsciiInput in(new KorFileInputBuffer(text.c_str()), 1);
        const char* first = in.nextToken();
        const std::string keyword = first ? first : "";
        // items owns the objects and raw holds their addresses for write(); these stay valid when
        // either vector grows.
        std::vector<std::unique_ptr<KorFileItem>> items;
        std::vector<KorFileItem*> raw;
        std::string comment;
        // Kept apart from the text so that an empty comment is still written as one.
        bool hasComment = false;
        int32_t kind = 0;
        while (const char* token = in.nextToken(&kind)) {
            if (kind == KorFileAsciiInput::CommentToken) {
                comment = token;
                hasComment = true;
                continue;
            }
            auto item = std::make_unique<KorFileItem>();
            // Only unquoted tokens get a type from their spelling: 5 becomes a number, a quoted 5
            // stays text.
            if (kind == KorFileAsciiInput::PlainToken)
                KorFileAsciiInput::parseToken(item.get(), token);
            else
                item->setString(token);
            raw.push_back(item.get());
            items.push_back(std::move(item));
        }
        // Rationals are written as cache position 1, which reads as 1/3 on a fresh cache, the one
        // rational in writtenFile().
        CompressedLiteralRecord::write(bits, keyword, raw, hasComment ? comment.c_str() : nullptr);
    }
    return bits.bytes();
}

// The header-less body of a binary seed, likewise.
std::string binaryBody(const std::string& ascii)
{
    std::string out;
    std::istringstream lines(ascii);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("korvane.file", 0) == 0)
            continue;
        const std::string text = line + "\n";
        KorFileAsciiInput in(new KorFileInputBuffer(text.c_str()), 1);
        BinaryEncoder b;
        const char* first = in.nextToken();
        b.text(first ? first : "");
        int32_t kind = 0;
        while (const char* token = in.nextToken(&kind)) {
            if (kind == KorFileAsciiInput::CommentToken) {
                b.text(token, true);
                continue;
            }
            KorFileItem item;
            if (kind == KorFileAsciiInput::PlainToken)
                KorFileAsciiInput::parseToken(&item, token);
            else
                item.setString(token);
            b.item(item);
        }
        out += b.end().bytes();
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--encode") {
        std::ifstream in(argv[3], std::ios::binary);
        std::stringstream ascii;
        ascii << in.rdbuf();
        const std::string kind = argv[2];
        // The body functions drop the banner and any header line of IN, so this is the only one in
        // OUT.
        const std::string header = "korvane.file " + kind + " version=1.14.23 format=1 contents=KDB\n";
        std::ofstream(argv[4], std::ios::binary)
            << header << (kind == "binary" ? binaryBody(ascii.str()) : compressedBody(ascii.str()));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: korfile_fuzz_seeds FOLDER\n"
                             "       korfile_fuzz_seeds --encode binary|compressed IN OUT\n");
        return 2;
    }
    g_folder = argv[1];

    const std::string plain = writtenFile(false, false);
    const std::string withBanner = writtenFile(true, true);
    const std::string producerOnly = writtenFile(true, false);
    save("ascii", "written-plain", plain);
    save("ascii", "written-banner", withBanner);
    save("ascii", "written-producer", producerOnly);
    // Numbers at the 16-bit and 32-bit limits, unfinished exponents, a quoted number, escapes, a
    // continued line, CR LF, form feed and vertical tab.
    save("ascii", "tokens",
         "v p\n# korvane.file ASCII\n\nk 'a\\n' \"\\101\\x41\" \\\n 1.5D3 #c\n"
         "n 65534 65535 +32767 -32768 4294967295 .5 5. 5e e5 \"5\" 3/4 -1.5e2/-3\r\n\"\" x\fy\vz\n");
    save("ascii", "old-generic", "v tool\n#KSF 2.0 generic\nk 1\nEOF 12\n");
    save("ascii", "headerless", "abc\r\nd 1\n");
    // These two carry their header, because the ASCII target puts none in front of its input.
    save("ascii", "header-binary", "korvane.file binary version=1.14.23\n" + binaryBody(plain));
    save("ascii", "header-compressed", "korvane.file compressed version=1.14.23\n" + compressedBody(plain));

    save("binary", "written-plain", binaryBody(plain));
    save("binary", "written-banner", binaryBody(withBanner));
    const double half = 1.5;
    // big() copies n bytes from an address, so the 4-byte item needs a real float: 1.5f gives 3F
    // C0 00 00.
    const float halfFloat = 1.5f;
    // Tags are spelled out where the typed methods would choose another form: text("abc") would
    // take a one-byte length, not two. The second record starts with an integer instead of a text
    // keyword.
    save("binary", "tags",
         BinaryEncoder()
             .text("t").tag('!').raw("A").tag('"').little(uint16_t(-5), 2).tag('$').little(uint64_t(-7), 8)
             .tag('%').raw("\xff").tag('&').little(65535, 2).tag('\'').little(4000000000u, 4)
             .tag(')').big(&halfFloat, 4).tag(' ').tag('-').little(3, 2).raw("abc").float64(half)
             .uint64(0x0102030405060708ull).rational(1, 3).text(std::string(300, 'x')).text("note", true)
             .end().int32(42).int32(1).end()
             .bytes());

    save("compressed", "written-plain", compressedBody(plain));
    save("compressed", "written-banner", compressedBody(withBanner));
    {
        // Templates, repeats and every item code against the caches.
        BitWriter w;
        w.bits(0, 3).stringField("p").bit(false).bit(true).bits(5, 6).bits(0, 4).bits(1, 4).bits(2, 4).bits(3, 4);
        w.bits(4, 4);
        w.bit(false).signedField(5).bit(false).stringField("a").bit(false).doubleField(2.5);
        w.bit(false).unsignedField(uint64_t(1) << 40).bit(false).stringField("c");
        w.bit(true).bit(true).bits(7, 3);
        w.bit(false).bit(true).bits(0, 6).bit(true);
        // Against the template's values, code 2 gives 5 + 1, code 5 copies "a", code 4 takes the
        // front cached double 2.5 and code 6 the unsigned at cache position 4. Code 0 then leaves
        // out the comment.
        w.bit(true).bits(2, 3).bit(true).bits(5, 3).bit(true).bits(4, 3).bit(true).bits(6, 3).bits(3, 6);
        w.bit(true).bits(0, 3);
        // Picks the template by its index in the sorted list, where "p" stands before "v"; code 1
        // then gives zeros or nothing.
        w.bits(1, 3).unsignedField(0).bit(true).bit(true).bits(1, 3);
        w.bits(0, 3).stringField("q").bit(false).bit(true).bits(2, 6).bits(5, 4).bits(2, 4);
        w.bit(true).bits(6, 3).bits(0, 6).bit(false).doubleField(-1e-310);
        // Both positions take the front of their caches, where the record before left 1/3 and
        // -1e-310.
        w.bit(true).bit(true).bits(4, 3).bit(true).bits(4, 3);
        save("compressed", "codes", w.bytes());
    }
    return 0;
}
