// Short records: a record that holds fewer items than its kind lists reads
// the missing ones as the empty item (integer 0, real 0.0, an empty text or
// value), and says nothing of it; writers drop trailing empty items. A file
// cut inside a record is another thing: it is refused with where it ended.
// What the missing items build is held to the file's size.
#include <structuredb/kdb_dump.h>
#include <structuredb/kdb_records.h>
#include <structuredb/kdb_structure.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct Read {
    bool ok = false;
    std::string err;
    std::string dump;
    std::string readError;
};

// The text as a file holds it: with the header line or without.
Read readText(const std::string& text, int64_t* readAsEmpty = nullptr)
{
    std::istringstream in(text);
    KDBStructure s;
    Read r;
    testing::internal::CaptureStderr();
    r.ok = s.readStream(in);
    r.err = testing::internal::GetCapturedStderr();
    r.dump = KDBDump::text(s);
    r.readError = s.readError;
    if (readAsEmpty)
        *readAsEmpty = s.itemsReadAsEmpty;
    return r;
}

Read readBody(const std::string& body, const char* ending = "EOF\n")
{
    return readText("korvane.file ASCII contents=KDB\n" + body + ending);
}

// Points every row may use.
const char* const kPoints = "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 1 1 1\n";

struct Row {
    char keyword;
    const char* before;  // records the kind needs before it
    const char* shorter; // the record without its last item
    const char* whole;   // the record with that item given as the empty item
    const char* after;   // records that show what it read
};

// One row per record kind: the record one item short reads as the record
// with the empty item in its place. Where no written item is the empty
// item (a value or text left out describes nothing), "whole" is what the
// record describes without it.
const Row kRows[] = {
    {'v', "", "v\n", "v \"\"\n", ""},
    {'V', "", "V\n", "V \"\"\n", ""},
    {'#', "", "\"#\"\n", "\"#\" \"\"\n", ""},
    {'a', "", "a\n", "a \"\"\n", ""},
    {'q', "", "q\n", "q \"\"\n", ""},
    {'j', "", "j 3 11 12\n", "j 3 11 12 0\n", "k 5 7 9\n"},
    {'k', "j 2 11 12\n", "k 5\n", "k 5 0\n", ""},
    {'m', "", "m 5 0.5\n", "m 5 0.5 0\n", ""},
    {'M', "", "M 5 0.5\n", "M 5 0.5 0\n", ""},
    {'c', "", "c 5 2 2\n", "c 5 2 2 0\n", ""},
    {'s', "", "s 2 1\n", "s 2 1 0\n", "n 0 0 5 6\nn 1 0 7\n"},
    {'n', "s 2 1 2\n", "n 0 0 5\n", "n 0 0 5 0\n", ""},
    {'e', "", "e 1 1 2\n", "e 1 1 2 0\n", ""},
    {'t', "", "t 1 1 1 2 3 0 0\n", "t 1 1 1 2 3 0 0 0\n", ""},
    {'T', "", "T 1 1 1 2 3 4 0 0 0\n", "T 1 1 1 2 3 4 0 0 0 0\n", ""},
    {'P', "t 1 1 1 2 3\nZ 1 0\nZ 2 1\n", "P 1 1 1 1\n", "P 1 1 1 1 0\n", ""},
    {'Z', "", "Z 1\n", "Z 1 0\n", ""},
    {'r', "", "r 1\n", "r 1 0\n", ""},
    {'x', "r 1 1\n", "x 2 20\n", "x 2 20 0\n", "w Si 5\n"},
    {'w', "r 1 1\nx 2 20 21\n", "w Si\n", "w Si \"\"\n", ""},
    {'b', "e 1 1 2 0\nr 1 1\n", "b\n", "b 0\n", ""},
    {'f', "", "f 2 anode\n", "f 2 anode \"\"\n", ""},
    {'g', "f 1 anode\n", "g\n", "g 0\n", ""},
    {'h', "f 1 anode\ng 1\n", "h\n", "h 0\n", ""},
    {'o', "", "o 1 left\n", "o 1 left \"\"\n", ""},
    {'X', "", "X 1 R1 1k\n", "X 1 R1 1k \"\"\n", ""},
    {'y', "", "y 2 7\n", "y 2 7 0\n", "z 1 2\n"},
    {'z', "y 2 7 8\n", "z 1\n", "z 1 \"\"\n", ""},
    {'p', "", "p 2 1\n", "p 2 1 0\n", "d 5 6\n"},
    {'d', "p 2 1 2\n", "d 5\n", "d 5 0\n", ""},
    {'Q', "", "Q 1004005 3 V 1\n", "Q 1004005 3 V 1 \"\"\n", ""},
    // A name left out names no variable.
    {'H', "", "H 2 a\n", "H 1 a\n", ""},
    {'I', "H 1 a\n", "I\n", "", ""},
    {'J', "H 1 a\n", "J\n", "", ""},
    {'D', "", "D 2 1\n", "D 2 1 0\n", "E 9 n 5\n"},
    {'E', "D 2 1 5\n", "E 9 n\n", "E 9 n \"\"\n", ""},
    {'F', "", "F 2 1\n", "F 2 1 0\n", "G 3 v 5\n"},
    {'G', "F 2 1 2\n", "G 3 v\n", "G 3 v \"\"\n", ""},
    {'l', "", "l 0.5\n", "l 0.5 0\n", ""},
    {'B', "", "B 1 2 3 4 5\n", "B 1 2 3 4 5 0\n", ""},
    {'L', "", "L 1 0.5 2 0.1 0.2 0.3\n", "L 1 0.5 2 0.1 0.2 0.3 0\n", ""},
    {'O', "", "O 1 1 2 3 4 5 6 7 8 1 2 3 4 5 1 2 3 4 5 6 a b\n", "O 1 1 2 3 4 5 6 7 8 1 2 3 4 5 1 2 3 4 5 6 a b \"\"\n", ""},
    {'R', "", "R 1 1 2 1 2 3 4 5 6 7 8 9 10\n", "R 1 1 2 1 2 3 4 5 6 7 8 9 10 0\n", ""},
    {'A', "", "A\n", "A \"\"\n", ""},
};

const Row* rowOf(char keyword)
{
    for (const Row& row : kRows)
        if (row.keyword == keyword)
            return &row;
    return nullptr;
}

TEST(ShortRecords, EveryKindReadsTheItemsItLeavesOutAsEmptyItems)
{
    for (const KDBRecordKind& kind : kdbRecordKinds()) {
        SCOPED_TRACE(std::string("'") + kind.keyword + "'");
        const Row* row = rowOf(kind.keyword);
        ASSERT_NE(row, nullptr) << "no row for a record kind the reader takes";
        const std::string head = std::string(kPoints) + row->before;
        const Read shorter = readBody(head + row->shorter + row->after);
        const Read whole = readBody(head + row->whole + row->after);
        EXPECT_TRUE(shorter.ok) << shorter.readError;
        EXPECT_TRUE(whole.ok) << whole.readError;
        // Nothing is said of a short record beyond what the whole one says.
        EXPECT_EQ(shorter.err, whole.err);
        EXPECT_EQ(KDBDump::firstDifference(shorter.dump, whole.dump), "");
        // A file without the header line may end its last line without
        // its line end: it reads as the same file with it.
        std::string unended = head + row->shorter + row->after;
        unended.pop_back();
        const Read last = readText(unended);
        const Read lastWhole = readText(head + row->whole + row->after);
        EXPECT_TRUE(last.ok) << "headerless, last line without its end: " << last.readError;
        EXPECT_EQ(last.err, lastWhole.err);
        EXPECT_EQ(KDBDump::firstDifference(last.dump, lastWhole.dump), "");
    }
    for (const Row& row : kRows) {
        bool known = false;
        for (const KDBRecordKind& kind : kdbRecordKinds())
            known = known || kind.keyword == row.keyword;
        EXPECT_TRUE(known) << row.keyword << ": a row for a kind the reader does not take";
    }
}

// A record that ends (its line ends, the next record or the closing record
// follows) is a short record; a file that ends inside a record was cut, and
// is refused with where it ended, whether or not the record could have been
// a short one.
TEST(ShortRecords, ARecordCutByTheEndOfTheFileIsNoShortRecord)
{
    const std::string body = std::string(kPoints) + "s 4 513 1 2\n";
    EXPECT_TRUE(readBody(body).ok);
    EXPECT_TRUE(readBody(body + "n 0 1 1 5\n").ok);
    const struct {
        const char* ending;
        const char* says;
    } cuts[] = {
        {"n 0 1 1 5", "The file ends inside line 7, before its closing \"EOF\" record"},
        {"n 0 1 1 5\nEO", "The file ends inside line 8, before its closing \"EOF\" record"},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.ending);
        const Read r = readBody(body, cut.ending);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.readError, cut.says);
    }
}

// A sample whose node-column record declares one column more than its
// items: the fourth column is quantity 0, and every node's item for it is
// left out and reads as 0.
TEST(ShortRecords, ASampleWithAColumnLeftOutOpens)
{
    std::ifstream sample(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"));
    std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    const size_t at = text.find("\ns 3 513 115 100\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 17, "\ns 4 513 115 100\n");
    const std::string path = testing::TempDir() + "/short_column_diode2d.str";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    KDBStructure s;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.readFile(path.c_str())) << s.readError;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(s.truncated);
    EXPECT_GT(s.nodeCount(), 0);
    KDBStructure original;
    ASSERT_TRUE(original.readFile(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    EXPECT_EQ(s.nodeCount(), original.nodeCount());
    EXPECT_EQ(s.triangleCount(), original.triangleCount());
    std::remove(path.c_str());
}

// Every kind, many records of it that leave out all they can, after a record
// of each counted kind that declares many items (each count makes the later
// records of some kind read as many: a "k" record as many values as its "j"
// gave ids, a "w" record as many as its region's keys): the items read as
// empty stay within what the file's size allows, and where they would pass
// it the file is refused. Counted, whatever the time they take.
TEST(ShortRecords, TheItemsReadAsEmptyStayWithinWhatTheFilesSizeAllows)
{
    constexpr int kDeclared = 1024; // within every counted kind's bound
    constexpr int kRecords = 2000;
    // A region for the attribute lists, and an electrode for its nodes.
    std::string preface = std::string(kPoints) + "r 1 1\n";
    for (const KDBRecordKind& kind : kdbRecordKinds())
        if (kind.counted)
            preface += std::string(1, kind.keyword) + (kind.keyword == 'L' ? " 1 0.5 " : " ") +
                       std::to_string(kDeclared) + "\n";
    preface += "g 1\n";
    const std::string says = "The file's records up to line ";
    for (const KDBRecordKind& kind : kdbRecordKinds()) {
        SCOPED_TRACE(std::string("'") + kind.keyword + "'");
        std::string text = "korvane.file ASCII contents=KDB\n" + preface;
        for (int k = 0; k < kRecords; ++k)
            text += std::string(1, kind.keyword) + "\n";
        text += "EOF\n";
        int64_t readAsEmpty = -1;
        const Read r = readText(text, &readAsEmpty);
        const int64_t allowed = KDBStructure::itemsReadAsEmptyAllowed(int64_t(text.size()));
        EXPECT_LE(readAsEmpty, allowed);
        // Refused where they pass it (or for a reason of the kind's own: a
        // code list given twice).
        if (!r.ok && r.readError.rfind(says, 0) == 0) {
            EXPECT_NE(r.readError.find(" bytes can hold"), std::string::npos) << r.readError;
            EXPECT_GT(readAsEmpty, allowed / 2);
        }
    }
    // The files of the kinds whose every record reads as many items as a
    // count gave pass it; the others, whose records list a few items of
    // their own, read whole.
    for (const char keyword : {'k', 'w', 'd', 'n', 'E', 'G', 'c', 't', 'O', 'R'}) {
        SCOPED_TRACE(keyword);
        std::string text = "korvane.file ASCII contents=KDB\n" + preface;
        for (int k = 0; k < kRecords; ++k)
            text += std::string(1, keyword) + "\n";
        const Read r = readText(text + "EOF\n");
        EXPECT_EQ(r.ok, std::string("ctOR").find(keyword) != std::string::npos) << r.readError;
    }
}

// The items records leave out cost no bytes of the file, so together they
// are held to its size: a small file of short records with large counts is
// refused where they pass it, not read into gigabytes; within it, read.
TEST(ShortRecords, TheItemsLeftOutAreHeldToTheFilesSize)
{
    const auto file = [](int records, int count) {
        std::string body = kPoints;
        for (int k = 0; k < records; ++k)
            body += "f " + std::to_string(count) + "\n";
        return body;
    };
    // Each count alone fits the file; all of them do not.
    const Read refused = readBody(file(400, 1000));
    EXPECT_FALSE(refused.ok);
    const std::string says = "The file's records up to line ";
    EXPECT_EQ(refused.readError.rfind(says, 0), 0u) << refused.readError;
    EXPECT_NE(refused.readError.find(" bytes can hold"), std::string::npos) << refused.readError;
    // Fewer of them are read, every name empty.
    const Read read = readBody(file(4, 10));
    EXPECT_TRUE(read.ok) << read.readError;
    EXPECT_NE(read.dump.find("electrodes 40\n"), std::string::npos) << read.dump;
}

// The items records leave out are held to a budget of the file's size: 65,536
// in any file and 16 more for each of its bytes. A file whose records read
// exactly that many as empty is read; with one byte less (16 items less
// allowed) it is refused. Each "E" record that its "D" record's count makes
// read many empty items is two bytes; blanks after the "D" record's count
// make the file's size.
TEST(ShortRecords, TheItemsLeftOutMayNumberSixtyFiveThousandAndSixteenAByte)
{
    constexpr int64_t kFloor = 65536;
    constexpr int64_t kPerByte = 16;
    const std::string head = std::string("korvane.file ASCII contents=KDB\n") + kPoints + "D 64";
    const auto file = [&](int64_t records, int64_t blanks) {
        return head + std::string(size_t(blanks), ' ') + "\n" + [&] {
            std::string body;
            for (int64_t k = 0; k < records; ++k)
                body += "E\n";
            return body;
        }() + "EOF\n";
    };
    // What one record reads as empty, from a file well within the budget.
    int64_t one = 0;
    int64_t two = 0;
    const Read first = readText(file(1, 0), &one);
    ASSERT_TRUE(first.ok) << first.readError << first.err;
    ASSERT_TRUE(readText(file(2, 0), &two).ok);
    const int64_t each = two - one;

    const int64_t base = one - each; // what the records before the "E" records read
    ASSERT_GT(each, kPerByte * 2) << "each record must read more than its bytes allow";
    // The fewest records past the floor, with the blanks that make the
    // budget meet what they read.
    for (int64_t records = kFloor / each + 1;; ++records) {
        const int64_t read = base + records * each;
        const int64_t size = int64_t(file(records, 0).size());
        if ((read - kFloor) % kPerByte != 0 || (read - kFloor) / kPerByte <= size)
            continue;
        const int64_t blanks = (read - kFloor) / kPerByte - size;
        SCOPED_TRACE(std::to_string(records) + " records, " + std::to_string(blanks) + " blanks");
        const std::string within = file(records, blanks);
        ASSERT_EQ(kFloor + kPerByte * int64_t(within.size()), read);
        int64_t readAsEmpty = 0;
        const Read r = readText(within, &readAsEmpty);
        EXPECT_TRUE(r.ok) << r.readError;
        EXPECT_EQ(readAsEmpty, read);
        ASSERT_GT(blanks, 0);
        const Read past = readText(file(records, blanks - 1));
        EXPECT_FALSE(past.ok);
        EXPECT_NE(past.readError.find(" bytes can hold"), std::string::npos) << past.readError;
        break;
    }
}

} // namespace
