// A structure written and read back holds what it held: every valid fixture
// and every bundled sample, compared fact by fact through the dump, and the
// facts a rewrite must carry over (electrodes, material-form nodes, every
// record kind, points given out of order).
#include <structuredb/tests/structure_fixtures.h>

#include <structuredb/kdb_dump.h>
#include <structuredb/kdb_structure.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kHeader = "korvane.file ASCII contents=KDB\n";

std::unique_ptr<KDBStructure> readText(const std::string& body, std::string* err = nullptr)
{
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    // Every file a writer makes ends with its closing record.
    std::istringstream in(std::string(kHeader) + body + "EOF\n");
    testing::internal::CaptureStderr();
    const bool ok = s->readStream(in);
    const std::string messages = testing::internal::GetCapturedStderr();
    if (err)
        *err = messages;
    EXPECT_TRUE(ok) << messages;
    return s;
}

std::unique_ptr<KDBStructure> rewrite(KDBStructure& s, std::string* text = nullptr)
{
    const std::string path = testing::TempDir() + "/sdbrewrite.str";
    EXPECT_TRUE(s.writeFile(path.c_str()));
    if (text) {
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        *text = ss.str();
    }
    std::unique_ptr<KDBStructure> back(new KDBStructure());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(back->readFile(path.c_str()));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "") << "the rewrite reads without a warning";
    std::remove(path.c_str());
    return back;
}

// The dump line that begins with the prefix ("" when there is none).
std::string line(const std::string& dump, const std::string& prefix)
{
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, prefix.size(), prefix) == 0)
            return l;
    return "";
}

TEST(StructureRewrite, EveryValidFixtureReadsBackTheSame)
{
    for (const Fixtures::Fixture& f : Fixtures::kValid) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<KDBStructure> first = readText(f.text);
        std::unique_ptr<KDBStructure> second = rewrite(*first);
        EXPECT_EQ(KDBDump::rewriteDifference(*first, *second), "");
        // A second rewrite changes nothing either (no line is added twice).
        std::unique_ptr<KDBStructure> third = rewrite(*second);
        EXPECT_EQ(KDBDump::firstDifference(KDBDump::text(*second), KDBDump::text(*third)), "");
    }
}

// Every structure file of the samples folder (the generated samples are
// rewritten by their generators' tests).
TEST(StructureRewrite, BundledSamplesReadBackTheSame)
{
    std::vector<std::string> samples;
    for (const auto& entry : std::filesystem::directory_iterator(ZpTest::sourcePath(ZP_SAMPLES_DIR)))
        if (entry.path().extension() == ".str")
            samples.push_back(entry.path().string());
    EXPECT_GE(samples.size(), 2u);
    for (const std::string& path : samples) {
        SCOPED_TRACE(path);
        std::unique_ptr<KDBStructure> first(new KDBStructure());
        ASSERT_TRUE(first->readFile(path.c_str()));
        ASSERT_GT(first->pointCount(), 0);
        std::unique_ptr<KDBStructure> second = rewrite(*first);
        EXPECT_EQ(KDBDump::rewriteDifference(*first, *second), "");
    }
}

TEST(StructureRewrite, TheDumpSeesEveryRecord)
{
    // The comparison is only as good as the dump: every record of the
    // fixture must show in it.
    std::string err;
    std::unique_ptr<KDBStructure> s = readText(Fixtures::kEveryRecord, &err);
    const std::string d = KDBDump::text(*s);
    for (const char* expected :
         {"creator \"zpfixture\"", "a \"free text a\"", "q \"free text q\"",
          "kept comment \"made by zp libKDB 1.0\"", "parameter 21 1", "parameter 11 2", "m 5 2.5 3",
          // Points numbered by position: (0,0,0) is c 2, (1,0,0) c 1, ...
          "point 4 (0.5 0.25 1) flags 1", "point 2 (0 1 0) flags 1",
          "  node type 0 region 1 material 6 flags 7 ilav 0 values 4500000000000000",
          "node column 0 quantity 2 \"Arsenic\" units \"/cm~#\" log 1", "edge 1 index 1 points 0 2 kind 2 region -1",
          "triangle 0 region 0 points 0 1 3 neighbours -1 1 -1025 flags 1",
          "triangle 1 region 0 points 0 3 2 neighbours -1024 0 -1 flags 1",
          "tetrahedron 0 region 1 corners 0 1 2 4 neighbours -1 -1 -1 -1", "z-planes 0 1",
          "prism 0 index 0 triangle 0 region 0 planes 0 1", "  attribute 43 \"anode\"", "  border 2",
          "electrode 0 \"anode\" value 0", "  points 0(0 0 0) 2(0 1 0)", "electrode 1 \"cathode\" value 0",
          "  points 3(1 1 0)", "probe 2 index 2 \"third\"", "circuit element 1 \"C1 2 0\"",
          "extract 0 keys 7 8 values 1.5 \"two\"", "table 0 columns 2001004 40", "  row 3 4",
          "variable 25 7=\"2\"", "variable 1004005 name=\"Hole density\" units=\"/cm3\" 7=\"1\"",
          "variable 1200 name=\"Impurity X\" units=\"/cm3\" 4=\"1\"",
          "variable 10000 name=\"user one\" units=\"V\" value=7.5",
          "variable 12000 22=\"Imp A\" 23=\"/cm3\" 24=\"1\"", "impurity codes 1 2 3",
          "impurity 12000 \"Imp A\" \"/cm3\" 1", "material format 20 19", "material 300 \"Mymat\" 5", "l 2.5 7",
          "l 3.5 0", "B 1 2 6 3 4 5", "L 1 2.5 2 points 0.5 0.25 0 0.75 1 0",
          "O 0 1 2 3 4 5 6 7 8 1 2 3 4 5 1.5 2.5 3.5 4.5 5.5 6.5 \"alpha\" \"beta\" \"gamma\"",
          "R 0 2 3 1 2 3 4 10 5 6 11 8 7 9"}) {
        EXPECT_NE(d.find(std::string(expected) + "\n"), std::string::npos) << expected << "\n" << d;
    }
}

TEST(StructureRewrite, ElectrodesKeepTheirCoordinates)
{
    std::unique_ptr<KDBStructure> s = readText(Fixtures::kElectrodeNodes);
    // "h" names nodes: node 1 is the first "n" record (point 3), node 3 the third (point 1).
    ASSERT_GE(s->electrodePoints.count(), 2);
    ASSERT_TRUE(s->electrodePoints[0]);
    ASSERT_EQ(s->electrodePoints[0]->count(), 2);
    EXPECT_EQ((*s->electrodePoints[0])[0], 3);
    EXPECT_EQ((*s->electrodePoints[0])[1], 1);
    for (int32_t k = 0; k < 2; ++k)
        EXPECT_EQ(s->coordinate((*s->electrodePoints[0])[k])->x, 0.0) << "the anode lies at x = 0";

    std::string text;
    std::unique_ptr<KDBStructure> back = rewrite(*s, &text);
    ASSERT_GE(back->electrodePoints.count(), 2);
    ASSERT_TRUE(back->electrodePoints[0]);
    ASSERT_EQ(back->electrodePoints[0]->count(), 2);
    for (int32_t k = 0; k < back->electrodePoints[0]->count(); ++k)
        EXPECT_EQ(back->coordinate((*back->electrodePoints[0])[k])->x, 0.0) << text;
    const std::string a = KDBDump::text(*s), b = KDBDump::text(*back);
    EXPECT_EQ(line(a, "  points"), line(b, "  points"));
    EXPECT_EQ(KDBDump::rewriteDifference(*s, *back), "");
}

TEST(StructureRewrite, ElectrodeRecordsNameTheNodeOfTheElectrodesRegion)
{
    // Point 3 of the fixture carries a node of region 1 and one of region 2,
    // the anode's region: the writer names the second.
    std::unique_ptr<KDBStructure> s = readText(Fixtures::kEveryRecord);
    std::string text;
    rewrite(*s, &text);
    // Written order of the points: (0,0,0) (1,0,0) (0,1,0) (1,1,0) ...; nodes
    // one by one: 1 and 2 on the first two points, 3 and 4 on (0,1,0).
    EXPECT_NE(text.find("\ng 1\nh 1\nh 4\ng 2\nh 5\n"), std::string::npos) << text;
}

TEST(StructureRewrite, MaterialFormNodesBecomeRegionNodes)
{
    std::string err;
    std::unique_ptr<KDBStructure> s = readText(Fixtures::kMaterialNodes, &err);
    EXPECT_EQ(err, "");
    ASSERT_EQ(s->nodeCount(), 4) << "one node per point, not a material node beside a region node";
    for (int32_t p = 0; p < 4; ++p) {
        KDBCoordinate* point = s->coordinate(p);
        ASSERT_EQ(point->nodeCount(), 1);
        const KDBNode* n = point->nodeAt(0);
        EXPECT_EQ(n->type, KDBNode::Normal);
        EXPECT_EQ(n->regionIndex(), 0);
        ASSERT_NE(n->values, nullptr);
        EXPECT_EQ(n->values[0], double(p + 1));
    }
    std::unique_ptr<KDBStructure> back = rewrite(*s);
    EXPECT_EQ(KDBDump::rewriteDifference(*s, *back), "");
}

TEST(StructureRewrite, PointsOutOfOrderAreRenumberedEverywhere)
{
    std::unique_ptr<KDBStructure> s = readText(Fixtures::kPointsOutOfOrder);
    // Point slot 2 and region slot 1 were never given: the later ones move down.
    ASSERT_EQ(s->pointCount(), 4);
    EXPECT_EQ(s->coordinate(2)->y, 1.0);
    EXPECT_EQ(s->coordinate(2)->x, 0.0);
    EXPECT_EQ(s->coordinate(3)->x, 1.0);
    ASSERT_TRUE(s->edge(1));
    EXPECT_EQ(s->edge(1)->firstPoint, 1);
    EXPECT_EQ(s->edge(1)->secondPoint, 3);
    const KDBTriangle* t = s->triangleList[1];
    EXPECT_EQ(t->points[0], 1);
    EXPECT_EQ(t->points[1], 3);
    EXPECT_EQ(t->points[2], 2);
    ASSERT_EQ(s->regionCount(), 2);
    EXPECT_EQ(s->regionList[1]->material, 4);
    EXPECT_EQ(t->region, 1);
    EXPECT_EQ(s->coordinate(3)->nodeAt(0)->regionIndex(), 1);
    ASSERT_TRUE(s->electrodePoints[0]);
    ASSERT_EQ(s->electrodePoints[0]->count(), 2);
    EXPECT_EQ((*s->electrodePoints[0])[0], 2);
    EXPECT_EQ((*s->electrodePoints[0])[1], 3);
    std::unique_ptr<KDBStructure> back = rewrite(*s);
    EXPECT_EQ(KDBDump::rewriteDifference(*s, *back), "");
}

// Every branch of the writer reads back: a structure read from each file,
// written and read again holds what it held, fact by fact, and the rewrite
// shows that the branch was taken. The structures come from files the
// reader takes, so that each is one the program can hold.
std::string numbered(int first, int count, double step)
{
    std::string out;
    for (int k = 0; k < count; ++k)
        out += " " + std::to_string(step == 0 ? first + k : double(k) * step);
    return out;
}

// The ids of the first "j" record of a file's text.
int parameterCount(const std::string& text)
{
    const size_t at = text.find("\nj ");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 3);
}

struct Branch {
    const char* name;
    std::string body;
    const char* written;    // a line the rewrite holds
    const char* notWritten; // a record start the rewrite does not hold, or null
    int32_t points = 0;     // the points it holds, when checked
};

// The lines 0 to 1 of a non-uniform axis ((k / (n - 1)) squared), as "d" rows
// of one column or, given a factor, of two (the second line times it).
std::string axisRows(int n, double factor = 0.0)
{
    std::string out;
    for (int k = 0; k < n; ++k) {
        const double t = double(k) / double(n - 1);
        out += "d " + std::to_string(t * t);
        if (factor != 0.0)
            out += " " + std::to_string(factor * t * t);
        out += "\n";
    }
    return out;
}

std::vector<Branch> writerBranches()
{
    // 1,400 parameters of the structure's own, given in two blocks.
    const std::string parameters = "j 700" + numbered(2000, 700, 0) + "\nk" + numbered(0, 700, 0.5) + "\nj 700" +
                                   numbered(2700, 700, 0) + "\nk" + numbered(0, 700, 0.25) + "\nc 1 0 0 0\nc 2 1 0 0\n";
    // A node with a value on each of the first n points.
    const auto nodes = [](int n) {
        std::string out;
        for (int k = 0; k < n; ++k)
            out += "n " + std::to_string(k) + " 1 " + std::to_string(k) + ".5\n";
        return out;
    };
    return {
        // The count of its one "j" record is checked below.
        {"parameters beyond 1,024 in one record", parameters, "\nc 2 1 0 0\n", nullptr},
        // The grid's 3,822 triangles are made by the reader from the counts.
        {"a uniform grid without its triangles",
         "v test\nj 6 701 702 703 704 705 706\nk 40 50 0 1 0 2\ns 1 1000001\nr 1 1\n", "\ns 1 1000001\n", "\nt "},
        {"a triangle beyond the grid's",
         "j 6 701 702 703 704 705 706\nk 3 3 0 1 0 1\nc 10 2 2 0\nt 9 1 3 6 10\ns 1 1000001\n" + nodes(10) +
             "r 1 1\n",
         "\nt 9 1 3 6 10\n", "\nt 1 "},
        {"tetrahedra on a uniform grid of three axes",
         "v zp3d\nj 9 701 702 710 703 704 705 706 711 712\nk 2 2 2 0 1 0 1 0 1\nT 1 1 1 2 3 5\nT 2 1 2 4 3 8\nr 1 1\n",
         "\nT 2 1 2 4 3 8\n", nullptr},
        {"an axis in a table of its own",
         "v test\nj 7 605 608 702 703 704 705 706\nk 1 4 3 0 1 0 2\ns 1 1000001\n" + nodes(12) +
             "r 1 1\np 1 69\nd 0\nd 0.1\nd 0.5\nd 1\n",
         "\np 1 69\n", nullptr},
        {"two axes sharing a table",
         "v test\nj 8 605 606 608 609 703 704 705 706\nk 1 1 3 3 0 1 0 2\ns 1 1000001\n" + nodes(9) +
             "r 1 1\np 2 69 307\nd 0 0\nd 0.1 0.5\nd 1 2\n",
         "\np 2 69 307\n", nullptr},
        // The z axis has two lines that are not the box's limits.
        {"axis tables after a data table",
         "v zp3d\np 1 1000001\nd 7\nj 12 605 606 607 608 609 610 703 704 705 706 711 712\n"
         "k 2 3 4 2 3 2 0 1 0 3 0 1\ns 1 1000001\n" +
             nodes(12) + "r 1 1\np 1 69\nd 0\nd 1\np 1 307\nd 0\nd 0.5\nd 3\np 1 306\nd 0.25\nd 0.75\n",
         "\np 1 306\nd 0.25\nd 0.75\n", nullptr},
        {"data-table columns in the old numbering",
         "c 1 0 0 0\np 7 25 2008009 3008009 69 5600 1004005 1227000\nd 1 2 3 4 5 6 7\n",
         "\np 7 25 2008009 3008009 69 5600 25 91\n", nullptr},
        // Point 2 has a node of the triangle's region without values (the
        // topology rebuild makes it) beside a node of another material.
        {"a node without values",
         "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\ns 2 513 1\nn 0 1 1 5\nn 1 1 1\nn 2 5 0\nt 1 1 1 2 3\nr 1 1\n",
         "\nn 2 1 1\n", nullptr},
        {"node flags and regions in their columns",
         "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\ns 3 513 601 1\nn 0 1 1 3 5\nn 1 1 1 0 6\nn 2 1 1 2 7\nt 1 1 1 2 3\nr 1 1\n",
         "\ns 3 513 601 1\n", nullptr},
        {"attributes beyond 1,024 keys",
         "c 1 0 0 0\nr 1 1\nx 1100" + numbered(100, 1100, 0) + "\nw" + numbered(0, 1100, 0.5) + "\n",
         "\nx 1100 100 101 ", nullptr},
        // Electrodes of the regions' attributes alone: the rewrite names them.
        {"electrodes of region attributes",
         "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nt 1 1 1 2 3\nr 1 1\nr 2 6\nx 3 43 42 46\nw source 1 1\n",
         "\nf 1 source\n", nullptr},
        // Grids beyond 65,536 points (a few bytes of parameters make them):
        // each reads back as the grid it was, with and without values.
        {"a uniform grid past 65,536 points with its value columns",
         "v test\nj 6 701 702 703 704 705 706\nk 257 256 0 1 0 2\ns 1 1000001\nr 1 1\n", "\ns 1 1000001\n", "\nt ",
         257 * 256},
        {"a uniform grid past 65,536 points with a value on every point and a triangle beyond its own",
         "v test\nj 6 701 702 703 704 705 706\nk 257 256 0 1 0 2\ns 1 1000001\n" + nodes(257 * 256) +
             "c 65793 2 3 0\nt 130561 1 3 260 65793\nr 1 1\n",
         "\nt 130561 1 3 260 65793\n", "\nt 1 ", 257 * 256 + 1},
        {"tetrahedra on a grid of three axes past 65,536 points",
         "v zp3d\nj 9 701 702 710 703 704 705 706 711 712\nk 41 41 41 0 1 0 1 0 1\n"
         "T 1 1 1 2 42 1682\nT 2 1 68921 68920 68880 67240\nr 1 1\n",
         "\nT 2 1 68921 68920 68880 67240\n", nullptr, 68921},
        {"a grid past 65,536 points from two axes sharing a table",
         "v test\nj 8 605 606 608 609 703 704 705 706\nk 1 1 257 257 0 1 0 2\nr 1 1\np 2 69 307\n" +
             axisRows(257, 2.0),
         "\np 2 69 307\n", "\nt ", 257 * 257},
    };
}

TEST(StructureRewrite, EveryBranchOfTheWriterReadsBack)
{
    for (const Branch& branch : writerBranches()) {
        SCOPED_TRACE(branch.name);
        std::string err;
        std::unique_ptr<KDBStructure> first = readText(branch.body, &err);
        EXPECT_EQ(err, "");
        std::string text;
        std::unique_ptr<KDBStructure> second = rewrite(*first, &text);
        EXPECT_EQ(KDBDump::rewriteDifference(*first, *second), "");
        EXPECT_NE(text.find(branch.written), std::string::npos) << text.substr(0, 2000);
        if (branch.notWritten) {
            EXPECT_EQ(text.find(branch.notWritten), std::string::npos) << text.substr(0, 2000);
        }
        if (branch.points) {
            EXPECT_EQ(second->pointCount(), branch.points);
        }
    }
    // The branches the rows are there for.
    const std::vector<Branch> branches = writerBranches();
    std::unique_ptr<KDBStructure> many = readText(branches[0].body);
    std::string text;
    rewrite(*many, &text);
    EXPECT_GT(parameterCount(text), 1400);
    std::unique_ptr<KDBStructure> grid = readText(branches[1].body);
    EXPECT_EQ(grid->triangleCount(), 3822);
}

} // namespace
