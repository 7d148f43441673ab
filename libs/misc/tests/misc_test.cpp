/*
 * Exercises the logarithm helper, the whole-file reader, the zero-byte check and the old-structure
 * parser through their public functions. Tests that need real files use a fixture that makes a
 * fresh temporary directory, remembers what was written there and removes it afterwards. Parser
 * tests mostly hand over a string and get back a smart pointer that releases the record; those
 * that look at the refusal reason call the parser directly. The logarithm floor is shared state
 * that outlives a test, so the test that changes it sets it back to 0.
 */
#include <misc/misc.h>
#include <misc/misc_oldstructure.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

TEST(SafeLog10, FloorForNonPositiveAndNaN)
{
    // Relies on the floor still having its initial value, so a test that ran earlier and left
    // another floor behind would fail here.
    EXPECT_EQ(misc_logFloor(), 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With 0.0 alone a setter that did nothing would pass; -30.0 shows that the new floor is
    // really used.
    for (double floor : {0.0, -30.0}) {
        misc_setLogFloor(floor);
        EXPECT_EQ(misc_logFloor(), floor);
        EXPECT_EQ(misc_safeLog10(0.0), floor);
        EXPECT_EQ(misc_safeLog10(-0.0), floor);
        EXPECT_EQ(misc_safeLog10(-3.0), floor);
        // NaN compares false with everything, so a guard written as x <= 0 would let it through to
        // the logarithm.
        EXPECT_EQ(misc_safeLog10(nan), floor);
        EXPECT_EQ(misc_safeLog10(100.0), 2.0);
        EXPECT_EQ(misc_safeLog10(1e-3), -3.0);
        EXPECT_TRUE(std::isinf(misc_safeLog10(std::numeric_limits<double>::infinity())));
    }
    misc_setLogFloor(0.0);
}

// GoogleTest builds a new fixture object for each test, so dir and files start fresh and tests
// cannot see one another's files.
class TempFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a writable
        // string and is copied to dir afterwards.
        std::string pattern = testing::TempDir() + "misctestXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string& f : files)
            unlink(f.c_str());
        // rmdir removes only an empty directory, so the files have to be unlinked first.
        rmdir(dir.c_str());
    }
    // Returns the full path by value; in calls such as write(...).c_str() the temporary lives
    // until the whole expression ends. Writing the same leaf again replaces the contents and lists
    // the path twice, and the second unlink then just fails.
    std::string write(const char* leaf, const std::string& contents)
    {
        files.push_back(dir + "/" + leaf);
        FILE* f = std::fopen(files.back().c_str(), "wb");
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
        return files.back();
    }
    std::string dir;
    std::vector<std::string> files;
};

TEST_F(TempFiles, WholeFile)
{
    // The explicit length 6 is needed because the literal contains a zero byte; without it the
    // string would end after "ab".
    const std::string bytes("ab\0c\nd", 6);
    long long size = 0;
    char* text = misc_readWholeFile(write("t\xC3\xA9st.txt", bytes).c_str(), &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(text, 6), bytes);
    // The reader adds a terminator behind the 6 bytes, which is not counted in size.
    EXPECT_EQ(text[6], 0);
    std::free(text);

    EXPECT_EQ(misc_readWholeFile(write("empty.txt", "").c_str()), nullptr);
    EXPECT_EQ(misc_readWholeFile((dir + "/missing.txt").c_str()), nullptr);
    EXPECT_EQ(misc_readWholeFile(dir.c_str()), nullptr); // a directory has no bytes to read
    EXPECT_EQ(misc_readWholeFile(nullptr), nullptr);

    // The reader gives null for an empty file, so the parser is never reached and the result is
    // null as well.
    EXPECT_EQ(misc_readOldStructure(write("empty.old", "").c_str()), nullptr);
}

// The whole text is looked at, however long: a zero byte far beyond the
// first block read is found; a text whose last line has no line end is
// text.
TEST_F(TempFiles, TextCheckLooksAtTheWholeFile)
{
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += "title \"line " + std::to_string(i) + "\"\n"; // some 400 KB
    // 4 << 16 is 262144 bytes, so the largest fixed offset tested below, 131072, lies well inside
    // the text.
    ASSERT_GT(lines.size(), size_t(4) << 16);
    const struct {
        const char* name;
        std::string text;
        bool zeroByte;
    } rows[] = {
        {"whole", lines, false},
        {"a zero byte at the end", lines + std::string(1, '\0') + "\n", true},
        {"a zero byte in the middle", lines.substr(0, lines.size() / 2) + std::string(1, '\0') +
                                          lines.substr(lines.size() / 2), true},
        {"a last line without its end", lines.substr(0, lines.size() - 3), false},
    };
    // A zero byte at each edge of the blocks the check reads (64 KiB): the
    // last byte of one, the first of the next, the very first and last.
    constexpr size_t kBlock = size_t(1) << 16;
    // Replaces a byte instead of inserting one, so the length and the block edges stay where they
    // are.
    const auto zeroAt = [&lines](size_t at) {
        std::string text = lines;
        text[at] = '\0';
        return text;
    };
    for (const size_t at : {size_t(0), kBlock - 1, kBlock, 2 * kBlock - 1, 2 * kBlock, lines.size() - 1}) {
        SCOPED_TRACE("a zero byte at " + std::to_string(at));
        const MiscTextCheck check = misc_checkTextFile(write("check.txt", zeroAt(at)).c_str());
        EXPECT_TRUE(check.opened);
        EXPECT_TRUE(check.zeroByte);
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MiscTextCheck check = misc_checkTextFile(write("check.txt", row.text).c_str());
        EXPECT_TRUE(check.opened);
        EXPECT_EQ(check.zeroByte, row.zeroByte);
    }
}

using Record = std::unique_ptr<misc_OldStructure, void (*)(misc_OldStructure*)>;

// The record holds converted numbers and no pointers into the text, so the string may go once the
// call returns. A null record is fine too: unique_ptr does not call its deleter for null.
Record parse(const std::string& text) { return Record(misc_parseOldStructure(text.c_str()), misc_freeOldStructure); }

// Numbers a 32-bit field cannot hold are a damaged file: refused with the
// reason, never read as the largest number.
TEST(OldStructure, NumbersOutOfRangeAreRefusedWithTheReason)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // Nodes are counted from 1 in the message. The count 4294967296 saturates to 2147483647 when
    // read, which is not negative, so the separate range check is what refuses it.
    const Case cases[] = {
        {"c 1 0\nn 2147483648 1\n", "node 1 has a point or region number out of range"},
        {"c 1 0\nn 0 1\nn 0 -2147483649\n", "node 2 has a point or region number out of range"},
        {"c 1 0\nn 0 1\nn 99999999999999999999999 1\n", "node 2 has a point or region number out of range"},
        {"c 1 0\ns 4294967296 1\nn 0 1\n", "the column (s) line has a negative or too large count"},
        {"c 1 0\n", "no point (c) line or no node (n) line"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(misc_parseOldStructure(c.text, &why), nullptr) << c.text;
        EXPECT_EQ(why, c.reason) << c.text;
    }
    std::string why;
    const Record edge(misc_parseOldStructure("c 1 0\nn 2147483647 -2147483648\n", &why), misc_freeOldStructure);
    ASSERT_TRUE(edge) << why;
    EXPECT_EQ(edge->nodes[0].point, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(edge->nodes[0].region, -2147483647 - 1);
}

TEST(OldStructure, ParsesPointsNodesAndValueColumns)
{
    // The kind is the first letter after any blanks, so the indented c and n lines count, while
    // the # and x lines are skipped.
    const Record s = parse("# header\n"
                           "  c 1 0.0\n"
                           "c 2 1.5e-4\n"
                           "s 3 1 2 3\n"
                           "s 2 5 7\n" // the last s line counts
                           "n 0 1 1e15 2e15\n"
                           "\tn 1 2 3e15\n" // one value: the second reads 0
                           "x ignored 1 2\n"
                           "n\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->pointCount, 2);
    EXPECT_EQ(s->coordinates[0], 0.0);
    EXPECT_EQ(s->coordinates[1], 1.5e-4);
    EXPECT_EQ(s->valueCount, 2);
    EXPECT_EQ(s->valueIds[0], 5);
    EXPECT_EQ(s->valueIds[1], 7);
    EXPECT_EQ(s->reserved, 0);
    ASSERT_EQ(s->nodeCount, 3);
    EXPECT_EQ(s->nodes[0].point, 0);
    EXPECT_EQ(s->nodes[0].region, 1);
    EXPECT_EQ(s->nodes[0].unused, -1);
    EXPECT_EQ(s->nodes[0].values[0], 1e15);
    EXPECT_EQ(s->nodes[0].values[1], 2e15);
    EXPECT_EQ(s->nodes[1].region, 2);
    EXPECT_EQ(s->nodes[1].values[0], 3e15);
    EXPECT_EQ(s->nodes[1].values[1], 0.0);
    EXPECT_EQ(s->nodes[2].point, 0); // missing fields read as 0
    EXPECT_EQ(s->nodes[2].region, 0);
}

TEST(OldStructure, WithoutValueList)
{
    // Without an s line there are no columns, so the 99 is ignored.
    const Record s = parse("c 1 2.5\nn 0 3 99\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->valueCount, 0);
    EXPECT_EQ(s->nodes[0].region, 3);
    EXPECT_EQ(s->coordinates[0], 2.5);
}

TEST(OldStructure, Rejects)
{
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"empty", ""},
        {"no n line", "c 1 0\nc 2 1\n"},
        {"no c line", "n 0 1\n"},
        {"negative count", "c 1 0\nn 0 1\ns -2 5 7\n"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(parse(c.text)) << c.name;
    EXPECT_EQ(misc_parseOldStructure(nullptr), nullptr);
    misc_freeOldStructure(nullptr);
}

TEST(OldStructure, HugeCountIsClampedToTheIdsPresent)
{
    // The count becomes min(1000000000, 2) = 2, and the third value on the n line is dropped.
    const Record s = parse("s 1000000000 5 7\nc 1 0\nn 0 1 1 2 3\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->valueCount, 2);
    EXPECT_EQ(s->nodes[0].values[1], 2.0);
}

TEST(OldStructure, ValueTableBeyondMemoryIsRefused)
{
    // 20000 column ids and 20000 short n lines: 400 million values (3.2 GB)
    // from a text of under 200 kB.
    std::string text = "c 1 0\ns 20000";
    for (int i = 0; i < 20000; ++i)
        text += " 1";
    text += "\n";
    for (int i = 0; i < 20000; ++i)
        text += "n\n";
    // 20000 * 20000 = 4e8 exceeds the limit of 2^27 = 134217728, and the parser refuses before it
    // allocates the record.
    EXPECT_FALSE(parse(text));
    // Wide but few nodes still read.
    std::string wide = "c 1 0\ns 20000";
    for (int i = 0; i < 20000; ++i)
        wide += " 1";
    const Record s = parse(wide + "\nn 0 1 5\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->valueCount, 20000);
    EXPECT_EQ(s->nodes[0].values[0], 5.0);
}

TEST(OldStructure, LongLinesKeepEveryValue)
{
    // 600 characters and more on one n line: no value is lost to a line split.
    std::string values;
    std::string ids;
    for (int i = 0; i < 120; ++i) {
        // A fraction of .25 is exact in binary, so the comparison with 119.25 below can be exact.
        values += " " + std::to_string(i) + ".25";
        ids += " " + std::to_string(i);
    }
    const std::string text = "c 1 0\ns 120" + ids + "\nn 0 1" + values + "\n";
    ASSERT_GT(text.size(), 600u);
    const Record s = parse(text);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->valueCount, 120);
    EXPECT_EQ(s->nodeCount, 1);
    EXPECT_EQ(s->pointCount, 1);
    EXPECT_EQ(s->valueIds[119], 119);
    EXPECT_EQ(s->nodes[0].values[119], 119.25);
}

TEST_F(TempFiles, ReadsFromFile)
{
    // The carriage return counts as a blank, so files with CR LF line ends give the same fields.
    misc_OldStructure* s = misc_readOldStructure(write("old.txt", "c 1 0.0\r\nc 2 1.0\r\nn 1 4\r\n").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pointCount, 2);
    EXPECT_EQ(s->coordinates[1], 1.0);
    EXPECT_EQ(s->nodes[0].point, 1);
    EXPECT_EQ(s->nodes[0].region, 4);
    misc_freeOldStructure(s);
    EXPECT_EQ(misc_readOldStructure((dir + "/none.txt").c_str()), nullptr);
}

} // namespace
