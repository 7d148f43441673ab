// Header scan, reader construction from header words, and stream kinds.

#include <recordfile/tests/test_support.h>

#include <fstream>

namespace {

// Feeds short byte strings and small files to the recordfile streams and checks the kind they
// report and what their reader then gives. Kind 1 is text, 2 binary, 3 compressed, 4 input without
// a byte, and 0 input that fits none of these. A header on the first line is consumed before
// reading starts, while one after a "v" line stays in the stream for the reader to meet. Kinds 0
// and 4 still have a reader, which gives no records.
TEST(KorFileHeader, ScanTable)
{
    const std::string longLine = std::string(1100, 'a') + "\n";
    const struct {
        // One row splits its literal after \x01 because c is a hex digit and would otherwise join
        // the escape.
        std::string bytes;
        int32_t kind;
        std::vector<std::string> records;
    } cases[] = {
        {"", 4, {}},
        {"a", 0, {}},
        {"abc\n", 1, {"abc"}},
        {"abc\r\nd 1\n", 1, {"abc", "d|1"}},
        {longLine, 0, {}},
        {"ab\x01" "c\n", 0, {}},
        {"abc", 0, {}},
        {"KORVANE.FILE ASCII\nk 1\n", 1, {"k|1"}},
        {"korvane.file compress version=1.14.23\n", 3, {}},
        {"korvane.file compressed\n", 3, {}},
        {"korvane.file binary ASCII\nk\n", 1, {"k"}},
        {"korvane.file ASCII binary\n", 2, {}},
        {"delmuro.file binary\n", 2, {}},
        {"korvane.file version=1.14.23\nk\n", 0, {}},
        {"korvane.filex ASCII\nk\n", 1, {"korvane.filex|ASCII", "k"}},
        // Old style: the header comment stays in the stream and is skipped.
        {"v prod\n# korvane.file ASCII version=1.14.23 format=1\n\nk 1\n", 1, {"v|prod", "", "k|1"}},
        {"v prod\n  \n# korvane.file version=1\nk\n", 1, {"v|prod", "", "k"}},
        // Upper-case magic: recognised by the scan, but not skipped as a banner line.
        {"v prod\n# KORVANE.FILE ASCII\nk\n", 1, {"v|prod", "# KORVANE.FILE ASCII", "k"}},
        {"v prod\nk 1\n", 1, {"v|prod", "k|1"}},
        {"v\tprod\n# korvane.file binary\n", 2, {}},
        // Old style needs white space after the "v": otherwise the first line
        // is judged as a new-style file's.
        {"vprod\n# korvane.file binary\nk 1\n", 1, {"vprod", "k|1"}},
        {"vx\x01\nk 1\n", 0, {}},
        {"v\x01\nk 1\n", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        auto stream = openBytes(c.bytes);
        EXPECT_EQ(stream->kind(), c.kind);
        // The rows of kinds 2 and 3 hold a header and no body, so just their kind is checked.
        if (c.kind == 1 || c.kind == 4 || c.kind == 0) {
            EXPECT_EQ(allRecords(stream->reader()), c.records);
        }
    }
}

TEST(KorFileHeader, FirstLineNumberAfterConsumedHeader)
{
    auto consumed = openBytes("korvane.file ASCII\na\n");
    EXPECT_EQ(consumed->reader()->lineNumber(), 2);
    auto headerless = openBytes("a\nb\n");
    EXPECT_EQ(headerless->reader()->lineNumber(), 1);
    headerless->reader()->nextRecord();
    headerless->reader()->nextRecord();
    EXPECT_EQ(headerless->reader()->lineNumber(), 2);
}

TEST(KorFileHeader, FormatWordsAndContents)
{
    {
        MessageCapture capture;
        auto s = openBytes("korvane.file ASCII version=1.14.23 format=2\nk 1\n");
        EXPECT_EQ(s->reader()->format(), 2);
        EXPECT_NE(MessageCapture::all().find("KorFile format=2 not supported."), std::string::npos);
        EXPECT_EQ(allRecords(s->reader()), std::vector<std::string>{"k|1"});
    }
    {
        MessageCapture capture;
        auto s = openBytes("korvane.file ASCII format=-1\n");
        // No reader call comes before this check, so opening the stream must itself report the
        // format; the capture therefore has to exist first.
        EXPECT_NE(MessageCapture::all().find("KorFile format=-1 not supported."), std::string::npos);
    }
    {
        auto s = openBytes("korvane.file ASCII subformat=3\n");
        // Without a format word the subformat word has no effect: format falls back to 1 and
        // subformat stays 0, not 3.
        EXPECT_EQ(s->reader()->format(), 1);
        EXPECT_EQ(s->reader()->subformat(), 0);
    }
    {
        MessageCapture capture;
        auto s = openBytes("korvane.file ASCII format=1 subformat=2\n");
        EXPECT_EQ(s->reader()->subformat(), 2);
        EXPECT_EQ(MessageCapture::all().find("not supported"), std::string::npos);
    }
    {
        // The empty word between the two commas is dropped, and the second '=' stays part of its
        // word.
        auto s = openBytes("korvane.file ASCII contents=grid,,data=2,x\n");
        const std::vector<std::string> words{"grid", "data=2", "x"};
        EXPECT_EQ(s->reader()->contentsWords(), words);
    }
}

TEST(KorFileHeader, StreamsOverFilesAndDescriptors)
{
    const std::string dir = testing::TempDir();
    const std::string empty = dir + "korfile-empty.rec";
    const std::string one = dir + "korfile-one.rec";
    std::ofstream(empty, std::ios::binary).close();
    // The temporary stream closes at the end of this statement, so the byte is in the file before
    // it is opened below.
    std::ofstream(one, std::ios::binary) << "x";
    EXPECT_EQ(KorFileIfstream(empty.c_str()).kind(), 4);
    EXPECT_EQ(KorFileIfstream(one.c_str()).kind(), 0);
    KorFileIfstream missing("/nonexistent-dir/none.rec");
    // A file that can't be opened looks like an empty one, and its reader can still be asked for
    // records.
    EXPECT_EQ(missing.kind(), 4);
    EXPECT_EQ(missing.reader()->nextRecord(), nullptr);
    KorFileIfstream unknown(one.c_str());
    EXPECT_EQ(unknown.reader()->nextRecord(), nullptr);

    const std::string text = dir + "korfile-text.rec";
    std::ofstream(text, std::ios::binary) << "korvane.file ASCII\nk 1 2\n";
    // Nothing is read through f itself, so its descriptor still stands at the first byte; f is
    // closed only after the records are read.
    FILE* f = std::fopen(text.c_str(), "rb");
    KorFileIfstream byDescriptor(fileno(f));
    EXPECT_EQ(byDescriptor.kind(), 1);
    EXPECT_EQ(allRecords(byDescriptor.reader()), std::vector<std::string>{"k|1|2"});
    std::fclose(f);
    std::istringstream in("korvane.file ASCII\nq\n");
    KorFileIstream byStream(&in);
    EXPECT_EQ(allRecords(byStream.reader()), std::vector<std::string>{"q"});
    std::remove(empty.c_str());
    std::remove(one.c_str());
    std::remove(text.c_str());
}

} // namespace
