// Small hostile structure files: one record may name an index, a count or a
// grid far beyond what the file holds. What the reader builds or reserves
// must stay in proportion to the file's size (memory and time), and integers
// that do not fit their field must be refused, not cut to a valid-looking one.
#include <structuredb/kdb_records.h>
#include <structuredb/kdb_structure.h>
#include <structuredb/kdb_warnings.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Elements a file of a few hundred bytes may make any list hold: the reader
// grants every file this many indices, whatever its size.
constexpr int64_t kSmallFileElements = (1 << 16) + 4096;

struct Read {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};
    std::string err;
};

Read readText(const std::string& body)
{
    Read r;
    // Every file a writer makes ends with its closing record.
    std::istringstream in("korvane.file ASCII contents=KDB\n" + body + "EOF\n");
    testing::internal::CaptureStderr();
    // Counts far beyond what a file holds mark it truncated; none of these
    // files may stop the reader.
    r.s->readStream(in);
    EXPECT_FALSE(r.s->formatError);
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// The largest room any list of the structure holds or reserved.
int64_t largestList(KDBStructure& s)
{
    const int64_t sizes[] = {s.points.capacity(),  s.sortedPoints.capacity(), s.nodes.capacity(),
                             s.regionList.capacity(), int64_t(s.edgeList.capacity), s.items.capacity(),
                             s.prismList.capacity(), s.triangleList.capacity(), s.probes.capacity(),
                             s.gridLines[0].count() + s.gridLines[1].count() + s.gridLines[2].count(),
                             s.electrodeNames.count(), s.zPlanes.capacity()};
    int64_t largest = 0;
    for (int64_t n : sizes)
        largest = std::max(largest, n);
    return largest;
}

TEST(HostileFiles, ReproducersOfTheReview)
{
    const struct {
        const char* body;
        const char* warning;
    } cases[] = {
        // A grid of 50 million points announced by one record, in both forms of the counts.
        {"j 3 701 702 710\nk 1000 1000 50\n", "Warning: Bad grid size detected: 1000 x 1000 x 50 lines make "},
        {"j 3 608 609 610\nk 1000 1000 50\n", "Warning: Bad grid size detected: 1000 x 1000 x 50 lines make "},
        // One sparse point index.
        {"c 50000000 0 0 0\n", "Warning: Bad point index 50000000 detected\n"},
        {"c 46666663 0 0 0\n", "Warning: Bad point index 46666663 detected\n"},
        // A region index in a node record.
        {"s 1 513\nn 1 1 47000000\n", "Warning: Bad region index 47000000 detected\n"},
        // Indices of every kind and counts that reserve.
        {"j 6 3 4 9 10 15 16\nk 5e7 5e7 5e7 1 1 1\nr 40000000 1\ne 40000000 1 2 0\nP 40000000 1 1 1 1\n"
         "o 40000000 x\nj 1 19\nk 1\nn 40000000 1\n",
         "Warning: Bad region index 40000000 detected\n"},
        // Element counts no file of this size can hold: refused at once.
        {"j 3 10 15 16\nk 5e7 5e7 5e7\ne 40000000 1 2 0\nP 40000000 1 1 1 1\n",
         "Error: The file declares 50000000 edges, more than its "},
        // Elements whose corners name no point, read alone and in a run: the
        // warning names the record.
        {"c 1 0 0 0\nt 1 1 1 2 3 0 0 0\n", "Warning: Bad point index 2 detected in line 3\n"},
        {"c 1 0 0 0\nc 2 1 0 0\nt 1 1 1 2 2 0 0 0\nt 2 1 1 2 9 0 0 0\nt 3 1 1 2 1 0 0 0\n",
         "Warning: Bad point index 9 detected in line 5\n"},
        {"c 1 0 0 0\nT 1 1 1 1 1 7 0 0 0 0\n", "Warning: Bad point index 7 detected in line 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Read r = readText(c.body);
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        EXPECT_LE(largestList(*r.s), kSmallFileElements);
        EXPECT_LE(r.s->pointCount(), 2);
        EXPECT_LE(r.s->regionCount(), 1);
    }
}

TEST(HostileFiles, IndicesGrowWithTheFile)
{
    // The same index is read when the file is large enough to hold that many
    // points: the bound follows the file, it is not a fixed cap.
    const std::string far = "c 100000 1 2 3\n";
    Read small = readText(far);
    EXPECT_EQ(small.s->pointCount(), 0);
    std::string padded = far;
    padded += "# " + std::string(120000, 'x') + "\n";
    Read large = readText(padded);
    ASSERT_EQ(large.s->pointCount(), 1); // the empty slots before it are compacted away
    EXPECT_EQ(large.s->coordinate(0)->z, 3.0);
}

TEST(HostileFiles, ValuesStayInProportionToTheFile)
{
    // A node layout of 4000 columns, then 3000 node records of six bytes:
    // each would hold 4000 values (96 MB in all). Likewise a wide table with
    // empty rows. What is kept stays within a few megabytes: the values are
    // dropped past what the file can hold, or the file is refused where the
    // items its records leave out pass what its size allows.
    constexpr int kColumns = 4000, kRecords = 3000;
    constexpr int64_t kCellBound = 3 * 1000 * 1000;
    std::string body = "s " + std::to_string(kColumns);
    for (int k = 0; k < kColumns; ++k)
        body += " " + std::to_string(100000 + k);
    body += "\n";
    for (int k = 0; k < kRecords; ++k)
        body += "n 0 1\n";
    const auto held = [](const Read& r) {
        return r.err.find("Warning: Bad value count") != std::string::npos ||
               r.s->readError.rfind("The file's records up to line ", 0) == 0;
    };
    Read nodes = readText(body);
    EXPECT_TRUE(held(nodes)) << nodes.err;
    EXPECT_GT(nodes.s->nodeCount(), 0);
    EXPECT_LT(int64_t(nodes.s->nodeCount()) * kColumns, kCellBound);

    std::string table = "p " + std::to_string(kColumns);
    for (int k = 0; k < kColumns; ++k)
        table += " 1";
    table += "\n";
    for (int k = 0; k < kRecords; ++k)
        table += "d\n";
    Read rows = readText(table);
    EXPECT_TRUE(held(rows)) << rows.err;
    ASSERT_EQ(rows.s->tableCount(), 1);
    EXPECT_GT(rows.s->table(0)->rowCount(), 0);
    EXPECT_LT(int64_t(rows.s->table(0)->rowCount()) * kColumns, kCellBound);
    EXPECT_EQ(rows.s->table(0)->value(kColumns - 1, 0), 0.0); // a short row reads as zeros
}

// The reader makes the grid again after every parameter record. Records
// that leave its counts and bounds as they were make no line again, however
// many; records that move its bounds make all its lines again each time,
// and the lines made are held to the file's size: such a file is refused
// where they pass what it allows. Counted, whatever the time they take.
TEST(HostileFiles, AGridIsMadeAgainOnlyWhenItsParametersChange)
{
    constexpr int kGridLines = 100000 + 1 + 1;
    constexpr int kRecords = 4000;
    const std::string grid = "j 3 608 609 610\nk 100000 1 1\n";
    std::string still = grid, moving = grid;
    for (int k = 0; k < kRecords; ++k) {
        still += "j 1 " + std::to_string(20000 + k) + "\nk 1\n"; // ids of no meaning
        moving += "j 2 703 704\nk " + std::to_string(k) + " " + std::to_string(k + 1) + "\n";
    }
    const Read kept = readText(still);
    EXPECT_EQ(kept.s->readError, "");
    EXPECT_EQ(kept.s->gridLinesMade, kGridLines);
    EXPECT_EQ(kept.s->pointCount(), 100000);
    const Read moved = readText(moving);
    EXPECT_EQ(moved.s->readError.rfind("The file's parameter records up to line ", 0), 0u) << moved.s->readError;
    EXPECT_NE(moved.s->readError.find(" make its grid lines again more often than its "), std::string::npos);
    EXPECT_LT(moved.s->gridLinesMade, int64_t(kGridLines) * kRecords / 10);
}

// A grid whose lines come from tables is held to the grid's own bound as
// one of counts is: three tables of 50 lines each make 125,000 points out of
// a file of a few hundred bytes, which a grid rightly holds; three of 170
// lines would make 4.9 million out of 3 KB, beyond it, and make no line.
TEST(HostileFiles, AGridOfAxisTablesIsHeldToTheGridsBound)
{
    const auto axes = [](int lines) {
        std::string body = "j 3 605 606 607\nk 1 2 3\n";
        for (const char* quantity : {"69", "307", "306"}) {
            body += std::string("p 1 ") + quantity + "\n";
            for (int k = 0; k < lines; ++k)
                body += "d " + std::to_string(k) + "\n";
        }
        return body;
    };
    const Read large = readText(axes(170));
    EXPECT_NE(large.err.find("Warning: Bad grid size detected: 170 x 170 x 170 lines make 4913000 points, more than "
                             "the " + std::to_string(KDBCoordinates::maxGridPoints) + " a grid may hold\n"),
              std::string::npos)
        << large.err;
    EXPECT_LE(largestList(*large.s), kSmallFileElements);
    EXPECT_EQ(large.s->gridCount, 0);
    const Read held = readText(axes(50));
    EXPECT_EQ(held.err.find("Bad grid size"), std::string::npos) << held.err;
    EXPECT_EQ(held.s->pointCount(), 125000);
}

TEST(HostileFiles, MultilevelLevelsAndBoxesFollowTheFile)
{
    // One row naming level 999999 would make a million empty levels.
    Read levels = readText("j 1 617\nk 1\np 2 485 483\nd 1 999999\nd 1 2\n");
    EXPECT_NE(levels.err.find("Warning: Bad multilevel level 999999 detected\n"), std::string::npos) << levels.err;
    EXPECT_EQ(levels.s->levelCount(), 2);
    Read lines = readText("j 1 618\nk 1\np 1 483\nd 999999\nd 3\n");
    EXPECT_EQ(lines.s->lineLevelCount(), 4);
    // Rows that name one box table again and again read it at most as often
    // as the file's size allows.
    std::string body = "j 1 617\nk 1\np 2 483 485\n";
    for (int k = 0; k < 3000; ++k)
        body += "d 1 2\n";
    body += "p 2 69 489\n";
    for (int k = 0; k < 3000; ++k)
        body += "d 0 1\n";
    Read boxes = readText(body);
    EXPECT_NE(boxes.err.find("Warning: Bad multilevel box count"), std::string::npos);
    ASSERT_EQ(boxes.s->levelCount(), 1);
    EXPECT_EQ(boxes.s->level(0)->boxes.size(), 3000u);
}

TEST(HostileFiles, ManyNodesOnOnePointAreBounded)
{
    // Every node added to a point is sorted into its list: a point must not
    // collect an unbounded number of them.
    std::string body = "j 1 19\nk 1\nc 1 0 0 0\nr 1 1\n";
    for (int k = 0; k < 3000; ++k)
        body += "n 0 1\n";
    Read r = readText(body);
    EXPECT_NE(r.err.find("Warning: Bad node count on point 1 detected\n"), std::string::npos);
    EXPECT_LE(r.s->coordinate(0)->nodeCount(), 1024);
}

TEST(HostileFiles, IntegersThatDoNotFitTheirFieldAreRefused)
{
    const struct {
        const char* body;
        const char* warning;
    } cases[] = {
        // The low 32 bits of this index are 47,461,934: a valid-looking region.
        {"r 1353352832366126 1\n", "Warning: Bad region index 1353352832366126 detected\n"},
        {"j 1 19\nk 1\nc 1 0 0 0\nn 0 1353352832366126\n", "Warning: Bad region index 1353352832366126 detected\n"},
        {"c 4294967297 0 0 0\n", "Warning: Bad point index 4294967297 detected\n"},
        {"e 1 1 18446744073709551615 0\n", "Warning: Bad point index 18446744073709551615 detected\n"},
        {"t 1 1 1 2 3 99999999999\n", "Warning: Bad triangle index 99999999999 detected\n"},
        {"m 1353352832366126 2.5\n", "Warning: Bad integer 1353352832366126 in 'm' record ignored\n"},
        {"s 2 1 4294967298\n", "Warning: Bad integer 4294967298 in 's' record ignored\n"},
        {"r 1 3e10\n", "Warning: Bad integer 30000000000 in 'r' record ignored\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Read r = readText(std::string(c.body) + "v after\n");
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        EXPECT_STREQ(r.s->creator.text(), "after"); // the next record is read
        // Nothing of the corrupt record is kept.
        EXPECT_EQ(r.s->regionCount(), 0);
        EXPECT_EQ(r.s->edgeCount(), 0);
        EXPECT_EQ(r.s->triangleCount(), 0);
        EXPECT_EQ(r.s->mFirst, 0);
        EXPECT_EQ(r.s->KDBNodes::columnCount(), 0);
        EXPECT_LE(r.s->nodeCount(), 0);
    }
}

TEST(HostileFiles, ElectrodeNumbersBeyondTheLimitAreReported)
{
    Read r = readText("r 1 6\nx 2 42 46\nw 1 100001\nr 2 6\nx 2 42 46\nw 1 3\n");
    EXPECT_NE(r.err.find("Warning: Bad electrode number 100001 detected\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.s->electrodeCount(), 3);
}

// A binary file behind a structure header makes the reader warn once per
// line: the terminal would fill with thousands of lines of raw bytes (escape
// sequences among them). 20 lines are shown per file, 10 at most of one
// kind, then one line counts the rest; bytes that are not printable ASCII
// are escaped.
TEST(HostileFiles, AFloodOfWarningsIsCutAndEscaped)
{
    std::string body;
    for (int i = 0; i < 500; ++i)
        body += "q\x1b[31m" + std::to_string(i) + "\x01x\xc3\xa9 1 2\n";
    for (int i = 0; i < 30; ++i)
        body += "e 0 1 2 0\n";
    Read r = readText(body + "v after\n");
    EXPECT_STREQ(r.s->creator.text(), "after");
    const auto count = [&r](const std::string& what) {
        size_t n = 0;
        for (size_t at = r.err.find(what); at != std::string::npos; at = r.err.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\n"), size_t(KDBWarningScope::kMaxLines) + 1);
    EXPECT_EQ(count("Warning: Unrecognized field 'q"), size_t(KDBWarningScope::kMaxLinesPerKind));
    EXPECT_EQ(count("Warning: Bad edge index 0 detected\n"), size_t(KDBWarningScope::kMaxLinesPerKind));
    EXPECT_NE(r.err.find("Warning: Unrecognized field 'q\\x1b[31m0\\x01x\\xc3\\xa9' ignored.\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Warning: 510 more warning lines not shown\n"), std::string::npos) << r.err;
    for (const char c : r.err)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);

    // The next file starts counting afresh.
    Read again = readText("q1x\n");
    EXPECT_EQ(again.err, "Warning: Unrecognized field 'q1x' ignored.\n");
}

// A file cut short (a copy that broke off, a disk that filled) is not the
// structure: the read says so, with where the file ended, instead of handing
// on a mesh whose elements point at points that never came or whose last
// nodes are missing. Each sample is cut at a quarter, half and nine tenths
// of its size, inside a node record and at the end of a whole record; rows
// may be added for any structure file.
TEST(HostileFiles, AFileCutShortIsRefusedWithWhereItEnded)
{
    struct Row {
        const char* sample;
        std::vector<size_t> cuts; // besides 25, 50 and 90 %
        const char* says;         // for the cuts of this row
    };
    const Row rows[] = {
        {"diode2d.str", {}, "The file ends"},
        // Inside the node values of line 557 ("n 78"), and at the end of a whole node record.
        {"moscap2d.str", {8915, 8911}, "The file ends"},
        {"cube3d.str", {}, "The file ends"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sample);
        std::ifstream sample(std::string(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + row.sample);
        ASSERT_TRUE(sample.good());
        const std::string whole((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
        {
            std::istringstream in(whole);
            KDBStructure s;
            testing::internal::CaptureStderr();
            EXPECT_TRUE(s.readStream(in));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_FALSE(s.truncated);
            EXPECT_EQ(s.readError, "");
        }
        std::vector<size_t> cuts = row.cuts;
        for (size_t percent : {25, 50, 90})
            cuts.push_back(whole.size() * percent / 100);
        for (const size_t cut : cuts) {
            SCOPED_TRACE(cut);
            std::istringstream in(whole.substr(0, cut));
            KDBStructure s;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(s.readStream(in));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(s.truncated);
            EXPECT_EQ(s.readError.rfind(row.says, 0), 0u) << s.readError;
            EXPECT_NE(err.find("Error: " + s.readError), std::string::npos) << err;
        }
    }
    // Where it ended: inside the node record of line 557, or after the
    // last whole record.
    std::ifstream sample(ZpTest::sourcePath(ZP_SAMPLES_DIR "/moscap2d.str"));
    const std::string whole((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    for (const auto& c : {std::make_pair(size_t(8915), "The file ends inside line 557, before its closing \"EOF\" record"),
                          std::make_pair(size_t(8911), "The file ends after line 556 without its closing \"EOF\" record "
                                                       "(81 of 118 nodes)")}) {
        std::istringstream in(whole.substr(0, c.first));
        KDBStructure s;
        testing::internal::CaptureStderr();
        s.readStream(in);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.readError, c.second);
    }
}

// The closing record carries only the checksum, and some writers leave it
// out: a file that ends after a whole record without it opens (with a
// warning) when every count it declares is met. One whose declared points,
// elements or nodes are not all there, or that declares none, was cut short
// and is refused with where it ended.
TEST(HostileFiles, AFileWithoutItsClosingRecordOpensWhenItsCountsAreMet)
{
    for (const char* sample : {"diode2d.str", "moscap2d.str", "cube3d.str"}) {
        SCOPED_TRACE(sample);
        std::ifstream file(std::string(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + sample);
        const std::string whole((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::istringstream in(whole.substr(0, whole.rfind("EOF")));
        KDBStructure s;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(s.readStream(in));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(s.truncated);
        EXPECT_EQ(s.readError, "");
        EXPECT_NE(err.find("without its closing \"EOF\" record; its declared counts are met"), std::string::npos) << err;
        EXPECT_GT(s.pointCount(), 0);
        // Read from its file, the warning names the file.
        const std::string path = testing::TempDir() + "/unclosed_" + sample;
        std::ofstream(path) << whole.substr(0, whole.rfind("EOF"));
        KDBStructure named;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(named.readFile(path.c_str()));
        const std::string namedErr = testing::internal::GetCapturedStderr();
        EXPECT_NE(namedErr.find("Warning: The file \"" + path + "\" ends after line "), std::string::npos) << namedErr;
        std::remove(path.c_str());
    }
    const std::string header = "korvane.file ASCII contents=KDB\n";
    const std::string points = "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\n";
    const struct {
        std::string body;
        const char* says; // empty: opens
    } rows[] = {
        {"j 1 4\nk 3\n" + points, ""},
        {"j 1 4\nk 4\n" + points, "The file ends after line 6 without its closing \"EOF\" record (3 of 4 points)"},
        {"j 2 4 5\nk 3 1\n" + points, "The file ends after line 6 without its closing \"EOF\" record (0 of 1 triangles)"},
        {points, "The file ends after line 4 without its closing \"EOF\" record (it declares no counts)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        std::istringstream in(header + row.body);
        KDBStructure s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.readStream(in), !*row.says);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.readError, row.says);
    }
}

// A file with its closing record holds every count it declares: points,
// elements and nodes alike, each refused with what it lacks.
TEST(HostileFiles, AWholeFileHoldsEveryCountItDeclares)
{
    std::ifstream file(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"));
    const std::string whole((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The counts of points, nodes, regions and tetrahedra.
    const std::string counts = "\nk 9 9 1 12 ";
    ASSERT_NE(whole.find(counts), std::string::npos);
    const struct {
        const char* counts;
        const char* says; // empty: opens
    } rows[] = {
        {"\nk 9 9 1 12 ", ""},
        {"\nk 10 9 1 12 ", "The file ends before its declared content (9 of 10 points)"},
        {"\nk 9 9 1 13 ", "The file ends before its declared content (12 of 13 tetrahedra)"},
        {"\nk 9 10 1 12 ", "The file ends before its declared content (9 of 10 nodes)"},
        {"\nk 9 4611686018427387904 1 12 ", "The file ends before its declared content (9 of 4611686018427387904 nodes)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.counts);
        std::string text = whole;
        text.replace(text.find(counts), counts.size(), row.counts);
        std::istringstream in(text);
        KDBStructure s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.readStream(in), !*row.says);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.readError, row.says);
    }
}

// A file without the record-file header line (an old-style export, a
// hand-written file) has no closing record to miss, and its last line may
// end without its line end: the last record reads whole, the items it
// leaves out as empty items. What still shows a cut: a text that ends
// inside its quotes, and fewer records than a count declares.
TEST(HostileFiles, AFileWithoutTheHeaderLineNeedsNoClosingRecord)
{
    const std::string body = "v ZEPHRANE\nj 1 4\nk 3\nc 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\n";
    const struct {
        std::string text;
        const char* says;
    } rows[] = {
        {body, ""},
        {body.substr(0, body.size() - 1), ""},
        {body.substr(0, body.size() - 3), ""}, // "c 3 0 1": z left out
        {body + "a \"a text", "The file ends inside line 7"},
        {body.substr(0, body.find("c 3")), "The file ends before its declared content (2 of 3 points)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::istringstream in(row.text);
        KDBStructure s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.readStream(in), !*row.says);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.readError, row.says);
        if (!*row.says) {
            ASSERT_EQ(s.pointCount(), 3);
            EXPECT_EQ(s.points[2]->y, 1.0);
        }
    }
}

// Counts no file of its size can hold are refused before its body is read:
// a header that declares a million tetrahedra over a few hundred bytes.
TEST(HostileFiles, DeclaredCountsBeyondTheFilesSizeAreRefusedAtOnce)
{
    std::string body = "j 1 15\nk 1000000\n";
    for (int k = 0; k < 20; ++k)
        body += "c " + std::to_string(k + 1) + " 0 0 0\n";
    body += "EOF\n";
    std::istringstream in("korvane.file ASCII contents=KDB\n" + body);
    KDBStructure s;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.readStream(in));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s.truncated);
    EXPECT_EQ(s.readError.rfind("The file declares 1000000 tetrahedra, more than its ", 0), 0u) << s.readError;
    // Refused at the declaration: no point after it was read.
    EXPECT_EQ(s.pointCount(), 0);

    // The count of every counted record too, with its line: dropping the
    // record alone would draw the structure wrong (a region without its
    // material) as a success, and its left-out items would read as empty
    // ones far beyond what the file holds.
    for (const KDBRecordKind& kind : kdbRecordKinds()) {
        if (!kind.counted)
            continue;
        SCOPED_TRACE(kind.keyword);
        // An attribute list belongs to a region; a polyline counts its
        // points after its id and value.
        const std::string before = kind.keyword == 'x' ? "r 1 1\n" : "";
        const std::string record = std::string(1, kind.keyword) + (kind.keyword == 'L' ? " 1 0.5" : "") +
                                   " 2000000000 7\n";
        std::istringstream file("korvane.file ASCII contents=KDB\nj 1 4\nk 1\n" + before + record +
                                "c 1 0 0 0\nEOF\n");
        KDBStructure t;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(t.readStream(file));
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(t.truncated);
        const std::string says = "The file declares 2000000000 " + std::string(kind.counted) + " in line " +
                                 std::to_string(before.empty() ? 4 : 5) + ", more than its ";
        EXPECT_EQ(t.readError.rfind(says, 0), 0u) << t.readError;
        EXPECT_EQ(t.pointCount(), 0);
    }
}

// The count check sits at what the file's bytes can hold, not one short of
// it: a count of exactly its size passes that check (the items the record
// leaves out read as empty ones), one more is refused as beyond the file.
TEST(HostileFiles, ALaterCountAtTheFilesSizePassesAndOneMoreIsRefused)
{
    // The file with the count n, and n chosen so that it equals the file's size.
    const auto fileWith = [](int64_t n) {
        return "korvane.file ASCII contents=KDB\nj 1 4\nk 1\nf " + std::to_string(n) + " substrate\nc 1 0 0 0\nEOF\n";
    };
    int64_t size = int64_t(fileWith(1).size());
    while (int64_t(fileWith(size).size()) != size)
        size = int64_t(fileWith(size).size());
    ASSERT_EQ(int64_t(fileWith(size + 1).size()), size); // one more has as many digits
    const struct {
        int64_t count;
        std::string says;
    } rows[] = {
        {size, ""},
        {size + 1, "The file declares " + std::to_string(size + 1) + " electrodes in line 4, more than its " +
                       std::to_string(size) + " bytes can hold"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.count);
        std::istringstream in(fileWith(r.count));
        KDBStructure s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.readStream(in), r.says.empty());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.readError, r.says);
        if (r.says.empty()) {
            EXPECT_EQ(s.electrodeNames.count(), r.count);
        }
    }
}

// Coordinates that are no finite numbers (a NaN, an infinity, a number out
// of range) would be drawn as nothing and shift every axis: the file is
// refused, naming the point or the z-plane.
TEST(HostileFiles, NonFiniteCoordinatesAreRefused)
{
    const struct {
        const char* point;
        const char* says;
    } cases[] = {
        {"c 2 0 1e999 0\n", "Point 2 has the coordinate y = inf"},
        {"c 2 -1e999 0 0\n", "Point 2 has the coordinate x = -inf"},
        {"c 2 0 0 nan\n", "Point 2 has the coordinate z = nan"},
        {"c 2 0 inf 0\n", "Point 2 has the coordinate y = inf"},
        {"c 2 1/0 0 0\n", ""}, // no rational: reads as 0
        // A layered structure: its z-planes, the first one too.
        {"c 2 1 0 0\nZ 1 -inf\nZ 2 1\n", "Z-plane 1 has the coordinate z = -inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        std::istringstream in(std::string("korvane.file ASCII contents=KDB\nc 1 0 0 0\n") + c.point +
                              "c 3 1 1 0\nEOF\n");
        KDBStructure s;
        testing::internal::CaptureStderr();
        const bool ok = s.readStream(in);
        testing::internal::GetCapturedStderr();
        if (!*c.says) {
            EXPECT_TRUE(ok) << s.readError;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(s.formatError);
        EXPECT_EQ(s.readError.rfind(c.says, 0), 0u) << s.readError;
    }
}

} // namespace
