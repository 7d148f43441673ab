// Structure files: reading records into a structure, the post-read repairs,
// table-described meshes, format errors and corrupt input, and writing back.
#include <structuredb/kdb_dump.h>
#include <structuredb/kdb_quantityids.h>
#include <structuredb/kdb_samplemesh.h>
#include <structuredb/kdb_structure.h>
#include <recordfile/korfile_ascii_input.h>
#include <testsupport/heap_peak.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kHeader = "korvane.file ASCII contents=KDB\n";

struct Read {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};
    bool ok = false;
    std::string err;
};

Read readText(const std::string& body, const char* header = kHeader)
{
    Read r;
    // Every file a writer makes ends with its closing record.
    std::istringstream in(std::string(header) + body + "EOF\n");
    testing::internal::CaptureStderr();
    r.ok = r.s->readStream(in);
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

std::string tempPath(const char* name) { return testing::TempDir() + "/sdbio_" + name; }

std::string fileText(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

Read writeAndRead(KDBStructure& s, const char* name, std::string* text = nullptr)
{
    const std::string path = tempPath(name);
    EXPECT_TRUE(s.writeFile(path.c_str()));
    if (text)
        *text = fileText(path);
    Read r;
    testing::internal::CaptureStderr();
    r.ok = r.s->readFile(path.c_str());
    r.err = testing::internal::GetCapturedStderr();
    std::remove(path.c_str());
    return r;
}

// Two triangles of a unit square in one region, two electrodes, one node column.
const char* const kDiode2D = "v zptest\n"
                             "j 1 19\nk 0\n"
                             "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 1 1 0\n"
                             "s 1 1\n"
                             "n 0 1 1e15\nn 1 1 2e15\nn 2 1 3e15\nn 3 1 4e15\n"
                             "e 1 1 2 0\ne 2 2 4 0\ne 3 4 3 0\ne 4 3 1 0\n"
                             "t 1 1 1 2 3 2 -1024 -1024\n"
                             "t 2 1 2 4 3 -1024 1 -1024\n"
                             "r 1 1\nb 1\nb 2\nb 3\nb 4\n"
                             "f 2 anode cathode\ng 1\nh 1\nh 2\n";

double valueAt(KDBStructure& s, int32_t point)
{
    KDBCoordinate* p = s.coordinate(point);
    for (int32_t k = 0; k < p->nodeCount(); ++k)
        if (p->nodeAt(k)->values)
            return p->nodeAt(k)->values[0];
    return -1.0;
}

TEST(StructureFileIds, UpgradeAndDowngrade)
{
    EXPECT_EQ(upgradeQuantityId(0, 40), 40);
    EXPECT_EQ(upgradeQuantityId(0, 125), 2001004);
    EXPECT_EQ(upgradeQuantityId(0, 299), 3008008);
    EXPECT_EQ(upgradeQuantityId(1, 125), 125);
    EXPECT_EQ(downgradeQuantityId(0, 1227005), 96);
    EXPECT_EQ(downgradeQuantityId(0, 1229003), 4013);
    EXPECT_EQ(downgradeQuantityId(0, 2008009), 2008009);
}

TEST(StructureFileReader, TwoDimensionalMesh)
{
    Read r = readText(kDiode2D);
    ASSERT_TRUE(r.ok) << r.err;
    KDBStructure& s = *r.s;
    EXPECT_EQ(s.dimension(), 2);
    EXPECT_STREQ(s.creator.text(), "zptest");
    EXPECT_EQ(s.pointCount(), 4);
    EXPECT_EQ(s.triangleCount(), 2);
    EXPECT_EQ(s.edgeCount(), 4);
    EXPECT_EQ(s.regionCount(), 1);
    EXPECT_EQ(s.regionList[0]->material, 1);
    EXPECT_EQ(s.regionList[0]->border.count(), 4);
    ASSERT_EQ(s.electrodeCount(), 2);
    EXPECT_STREQ(s.electrodeName(1).text(), "cathode");
    ASSERT_TRUE(s.electrodePoints.count() >= 1 && s.electrodePoints[0]);
    EXPECT_EQ(s.electrodePoints[0]->count(), 2);
    EXPECT_EQ((*s.electrodePoints[0])[1], 1);
    ASSERT_EQ(s.KDBNodes::columnCount(), 1);
    EXPECT_DOUBLE_EQ(valueAt(s, 3), 4e15);
    // Neighbours: 1-based in the file; -1024 is a boundary side classified
    // after reading (surface face 2 / back face 16 in two dimensions).
    EXPECT_EQ(s.triangleList[0]->neighbours[0], 1);
    EXPECT_EQ(s.triangleList[1]->neighbours[1], 0);
    EXPECT_EQ(s.surfaceFace, 2u);
    EXPECT_EQ(s.backFace, 16u);
    // Side 0 of the second triangle (y = 1) lies on the back face; side 2 (x = 1) on another face.
    EXPECT_EQ(s.triangleList[1]->neighbours[0], KDBRegions::BackSide);
    EXPECT_EQ(s.triangleList[1]->neighbours[2], KDBRegions::Outside);
    EXPECT_EQ(s.triangleList[0]->neighbours[1], KDBRegions::Outside);
}

TEST(StructureFileReader, RecordDetails)
{
    Read r = readText("v\nm 5\n# keep libKDB comment\n#  libKDB  direct\nt 1 1 1 2 3\n"
                      "o 2 probe one\nX 1 r1 1 2\ny 2 7 8\nz 1.5 2.5\n"
                      "p 2 125 40\nd 1 2\nd 3 4\n"
                      "R 1 2 3 1 2 3 4 5 6 7 8 9 10 11\nB 1 2 3 4 5 6\nl 2.5 7\n");
    ASSERT_TRUE(r.ok) << r.err;
    KDBStructure& s = *r.s;
    EXPECT_EQ(s.creator.length(), 0u);
    EXPECT_EQ(s.mFirst, 5);
    EXPECT_EQ(s.mSecond, 0.0);
    EXPECT_EQ(s.mThird, 0);
    // ASCII comment lines marked with the library name are kept (the writer puts them there).
    ASSERT_EQ(s.keptComments.count(), 2);
    EXPECT_STREQ(s.keptComments[0], "keep libKDB comment");
    EXPECT_STREQ(s.keptComments[1], " libKDB  direct");
    ASSERT_EQ(s.triangleCount(), 1);
    for (int32_t nb : s.triangleList[0]->neighbours)
        EXPECT_EQ(nb, -1);
    ASSERT_EQ(s.probes.count(), 2);
    EXPECT_EQ(s.probes[0], nullptr);
    EXPECT_STREQ(s.probes[1]->name.text(), "probe one");
    ASSERT_EQ(s.elements.count(), 1);
    EXPECT_STREQ(s.elements[0], "r1 1 2");
    ASSERT_EQ(s.extracts.count(), 1);
    EXPECT_EQ(s.extracts[0]->values.count(), 2);
    ASSERT_EQ(s.tableCount(), 1);
    EXPECT_EQ(s.table(0)->columnIds[0], 2001004);
    EXPECT_EQ(s.table(0)->columnIds[1], 40);
    EXPECT_EQ(s.table(0)->rowCount(), 2);
    ASSERT_EQ(s.recordsR.count(), 1);
    EXPECT_EQ(s.recordsR[0].index, 0);
    EXPECT_EQ(s.recordsR[0].d[4], 10.0); // the tenth real is the first end point's z
    EXPECT_EQ(s.recordsR[0].d[7], 11.0);
    ASSERT_EQ(s.recordsB.count(), 1);
    EXPECT_EQ(s.recordsB[0].b[3], 3.0);
    EXPECT_EQ(s.recordsB[0].b[2], 6.0);
    EXPECT_EQ(s.lIds[0], 7);
}

TEST(StructureFileReader, RegionRecordAfterItsNodes)
{
    // Region-form nodes create their region before its "r" record names the material.
    Read r = readText("j 1 19\nk 1\nc 1 0 0 0\nn 0 1\nr 1 5\n");
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.s->regionCount(), 1);
    EXPECT_EQ(r.s->regionList[0]->material, 5);
}

TEST(StructureFileReader, QuantityDescriptions)
{
    Read r = readText("Q 25 1 \"Hole density\" 3 ---\nQ 1004005 1 Other 5 9\nH 2 a b\n");
    ASSERT_TRUE(r.ok) << r.err;
    const KDBTableVariable* v = r.s->variable(1004005);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name().text(), "Other");
    EXPECT_EQ(v->units().length(), 0u);
    EXPECT_EQ(r.s->variable(25), nullptr);
    EXPECT_EQ(r.s->variable(10000), nullptr); // older form ignored after a "Q"
}

TEST(StructureFileReader, WarningsKeepReading)
{
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"xy 1\n", "Warning: Unrecognized field 'xy' ignored.\n"},
        {"\"\" 1 2\n", "Warning: Unrecognized field '' ignored.\n"},
        {"K 1\n", "Unrecognized field 'K' ignored.\n"},
        {"c 0 1 2 3\n", "Warning: Bad point index 0 detected\n"},
        {"z 1\n", "Warning: No current extract found\n"},
        {"d 1 2\n", "Warning: No current bias set found\n"},
        {"A x\nA y\nA z\n", "         3 'A' lines ignored.\n"},
        {"b 1\n", "Warning: No current region found\n"},
        {"g 3\n", "Warning: Bad electrode index 3 detected\n"},
        {"r 1 1\nb 0\n", "Warning: Region #1 has border with no edge. (border removed) \n"},
        {"E 5 1\n", "Warning: No user defined impurities specified\n"},
        {"G 5 1\n", "Warning: No user defined materials format specified\n"},
        {"y 1 4\nz 1\nz 2\n", "Warning: Found more than one set of extract values\n"},
        {"c 2000000000 0 0 0\n", "Warning: Bad point index 2000000000 detected\n"},
        {"e 2000000000 1 2 0\n", "Warning: Bad edge index 2000000000 detected\n"},
        {"j 3 701 702 710\nk 999999999 2 2\n",
         "Warning: Bad grid size detected: 999999999 x 2 x 2 lines make 3999999996 points, more than the 2097152 a grid "
         "may hold\n"},
        {"j 3 701 702 710\nk 10000 10000 1\n", "Warning: Bad grid size detected: 10000 x 10000 x 1 lines make 100000000 points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Read r = readText(std::string(c.body) + "c 1 5 6 7\n");
        EXPECT_TRUE(r.ok);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.s->coordinate(0)->x, 5.0); // the record after the faulty one was read
    }
}

TEST(StructureFileReader, FormatErrorsStopTheRead)
{
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"t 1 1 1 2 3\nt 3 1 1 2 3\n", "Trianles are not sorted in increasing order\n"},
        {"T 2 1 1 2 3 4\n", "Tetrahedra are not sorted in increasing order\n"},
        {"Z 1 0\nZ 1 1\n", "Zplanes are not sorted\n"},
        {"X 2 a\n", "Circuit elements are not sorted in increasing order\n"},
        {"D 1 1\nD 1 2\n", "We allow only one entry for user defined impurities\n"},
        {"F 1 1\nF 1 2\n", "We allow only one entry for user defined materials\n"},
        {"j 1 605\nk 1\np 0\n",
         "ERROR: Structure file format error.\n       Con not determine column for X.  Table=1 TableID=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Read r = readText(std::string(c.body) + "v after\n");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.s->formatError);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Nothing after the error is read.
    Read r = readText("t 2 1 1 2 3\nv after\n");
    EXPECT_EQ(r.s->creator.length(), 0u);
}

TEST(StructureFileReader, CorruptAndTruncatedRecordsDoNotCrash)
{
    const char* const bodies[] = {
        "t 1\nt 2 1 9 9 9 5 5 5\n",              // truncated triangle and corners beyond the points
        "c 1 0 0 0\ns 2 1 513\nn -5 1 2 3\nn 7 1\n", // node on a negative and a missing point
        "r 0 1\nr -3 1\nx 2000000000 1\n",       // bad region indices
        "h 1\nw 1\nk 1 2 3\nx 1 20\n",           // records without their preceding ones
        "P 1 9 9 9 9\nP 5 1 1 1 1\n",            // prisms out of order
        "T 1 1 1 2 3 4 9 9 9 9\n",                // tetrahedron without points
        "e 3 1 2 0\nr 1 1\nb 9\nb 1\n",           // edges and borders out of range
        "s 3 601 1 600\nn 0 1\nn 0 1 1 2 3 4 5 6\n",
        "j 3 701 703 704\nk 3 0 2\nj 1 605\nk 7\n", // axis table number beyond the tables
        "L 1 2 2000000000\nO\nR\nB\n",
        "j 1 19\nk 1\nn 0 2000000000\ns 1 513\nn 1 0 2000000000\n", // regions no file could hold
        "j 6 3 4 9 10 15 16\nk 2e9 2e9 2e9 2e9 2e9 2e9\nc 1 0 0 0\n", // capacities no mesh could need
        // 1-based indices at the lowest integer: making them 0-based must not overflow
        "c -2147483648 0 0 0\ne -2147483648 1 2 0\ne 1 -2147483648 2 0\nP -2147483648 1 1 1 1\n"
        "P 1 -2147483648 1 1 1\nr -2147483648 1\nr 1 1\nb -2147483648\nf 1 a\ng 1\nh -2147483648\n"
        "o -2147483648 x\nO -2147483648\nR -2147483648\nt -2147483648 1 1 2 3\n"
        "t 1 -2147483648 -2147483648 2 3 -2147483648\nT 1 -2147483648 1 2 3 4 -2147483648 1 1 1\n"
        "j 1 19\nk 1\nn 0 -2147483648\ns 1 513\nn 1 0 -2147483648\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        Read r = readText(body);
        std::string text;
        Read again = writeAndRead(*r.s, "corrupt.str", &text);
        EXPECT_FALSE(again.s->formatError) << text << again.err;
    }
}

TEST(StructureFileReader, ZPlaneIndexColumnIsOneBasedInTheFile)
{
    // Column 600 holds the node's z-plane: 1-based in the file, 0-based in memory.
    Read r = readText("Z 1 0\nZ 2 1\nc 1 0 0 0\ns 2 1 600\nn 0 1 5 2\n");
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.s->zColumn, 1);
    KDBNode* n = r.s->coordinate(0)->nodeAt(0);
    ASSERT_NE(n->values, nullptr);
    EXPECT_EQ(n->values[0], 5.0);
    EXPECT_EQ(n->zPlane(), 1);
    std::string text;
    Read back = writeAndRead(*r.s, "zplane.str", &text);
    EXPECT_NE(text.find("\nn 0 1 5 2\n"), std::string::npos) << text;
    EXPECT_EQ(back.s->coordinate(0)->nodeAt(0)->zPlane(), 1);
}

// Grids made from parameters read to what a grid may hold, however few the
// bytes that ask for them: a file of about a hundred bytes makes a 2D grid
// of a million points (two million triangles, each in the first region)
// and a 3D one of a million points, far beyond what its size lets records
// keep. What the read holds stays within a fixed cost a made point. A grid
// one line beyond the bound, and one whose two forms of counts together
// pass it, make no line and name the bound.
TEST(StructureFileReader, GridsFromParametersReadToWhatAGridMayHold)
{
    // Heap bytes a made point may cost the read (a 2D grid's point with its
    // two triangles and the lists that hold them), and whatever the grid.
    constexpr int64_t kBytesPerMadePoint = 320;
    constexpr int64_t kFloor = int64_t(1) << 20;
    const struct {
        const char* name;
        const char* body;
        int32_t points;
        int32_t triangles;
    } grids[] = {
        {"2D", "j 6 701 702 703 704 705 706\nk 1000 1000 0 1 0 1\nr 1 3\n", 1000000, 2 * 999 * 999},
        {"3D", "v zp3d\nj 9 701 702 710 703 704 705 706 711 712\nk 100 100 100 0 1 0 1 0 1\nr 1 3\n", 1000000, 0},
    };
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid.name);
        const std::string text = std::string(kHeader) + grid.body + "EOF\n";
        const std::string path = tempPath("grid.str");
        {
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        KDBStructure s;
        testing::internal::CaptureStderr();
        ZpTest::HeapPeak heap;
        const bool ok = s.readFile(path.c_str());
        heap.stop();
        const std::string err = testing::internal::GetCapturedStderr();
        std::remove(path.c_str());
        EXPECT_TRUE(ok) << s.readError;
        EXPECT_EQ(err, "");
        EXPECT_EQ(s.pointCount(), grid.points);
        EXPECT_EQ(s.triangleCount(), grid.triangles);
        for (const int32_t t : {0, grid.triangles - 1}) {
            if (grid.triangles) {
                EXPECT_EQ(s.triangle(t)->region, 0) << "triangle " << t;
            }
        }
        // More than the records of a file of its size may keep.
        EXPECT_GT(s.keptBytes, KDBStructure::keptBytesAllowed(int64_t(text.size())));
        if (heap.peakSeen()) {
            EXPECT_LE(heap.peak(), kBytesPerMadePoint * grid.points + kFloor)
                << heap.peak() / grid.points << " bytes a point";
        }
    }
    const std::string bound = ", more than the " + std::to_string(KDBCoordinates::maxGridPoints) + " a grid may hold\n";
    const struct {
        const char* body;
        const char* warning;
    } beyond[] = {
        {"j 2 701 702\nk 2049 1024\n", "Warning: Bad grid size detected: 2049 x 1024 x 1 lines make 2098176 points"},
        // Each form alone is within the bound; together they are not.
        {"j 2 608 702\nk 3000 3000\n", "Warning: Bad grid size detected: 3000 x 3000 x 1 lines make 9000000 points"},
        // Counts the parameters leave for the axes after the last record.
        {"j 4 701 702 710 713\nk 50000000 1 1 1\n",
         "Warning: Bad grid size detected: 50000000 x 1 x 1 lines make 50000000 points"},
    };
    for (const auto& grid : beyond) {
        SCOPED_TRACE(grid.body);
        ZpTest::HeapPeak heap;
        const Read r = readText(std::string(grid.body) + "c 1 5 6 7\n");
        heap.stop();
        EXPECT_TRUE(r.ok);
        EXPECT_NE(r.err.find(std::string(grid.warning) + bound), std::string::npos) << r.err;
        EXPECT_EQ(r.s->pointCount(), 1);
        for (int a = 0; a < 3; ++a)
            EXPECT_LE(r.s->gridLines[a].count(), 1);
        EXPECT_LT(heap.peak(), kFloor);
    }
}

// The points of a layered structure's z-planes are held to a bound of their
// own: 79 KB of records (3,000 points on 3,000 planes and one prism) would
// make 9 million points; the file is refused with the reason before one is
// made, and the extrusion itself makes none. Within the bound the planes'
// points are made.
TEST(StructureFileReader, LayeredStructuresAreHeldToTheirBound)
{
    const auto layered = [](int points, int planes) {
        std::string body = "v zp3d\n";
        for (int k = 0; k < points; ++k)
            body += "c " + std::to_string(k + 1) + " " + std::to_string(k % 100) + " " + std::to_string(k / 100) + " 0\n";
        body += "t 1 1 1 2 101\n";
        for (int z = 0; z < planes; ++z)
            body += "Z " + std::to_string(z + 1) + " " + std::to_string(z) + "\n";
        return body + "P 1 1 1 1 2\nr 1 1\n";
    };
    ZpTest::HeapPeak heap;
    const Read beyond = readText(layered(3000, 3000));
    heap.stop();
    EXPECT_FALSE(beyond.ok);
    EXPECT_EQ(beyond.s->readError, "The file's 3000 points on 3000 z-planes make 9000000 points, more than the " +
                                       std::to_string(KDBCoordinates::maxLayeredPoints) +
                                       " a layered structure may hold");
    EXPECT_LT(heap.peak(), int64_t(8) << 20);
    EXPECT_EQ(beyond.s->GenerateCoordinatesForAllZPlanes(), -1);
    EXPECT_EQ(beyond.s->pointCount(), 3000);

    Read within = readText(layered(300, 300));
    ASSERT_TRUE(within.ok) << within.err;
    EXPECT_EQ(within.s->GenerateCoordinatesForAllZPlanes(), 0);
    ASSERT_EQ(within.s->pointCount(), 90000);
    EXPECT_EQ(within.s->coordinate(299 * 300 + 101)->z, 299.0);
    EXPECT_EQ(within.s->coordinate(299 * 300 + 101)->y, 1.0);
}

TEST(StructureFileReader, ImpurityAndMaterialListsReadAlike)
{
    // One reader serves both kinds: a code list and the records that follow it.
    const struct {
        char list;
        char record;
    } kinds[] = {{'D', 'E'}, {'F', 'G'}};
    for (const auto& k : kinds) {
        const std::string list(1, k.list), record(1, k.record);
        SCOPED_TRACE(list);
        // A code beyond 32 bits leaves no list, so a second list is still
        // taken; a record one item short reads the rest as empty items; one
        // whose id is beyond 32 bits makes nothing.
        const std::string huge = " 9999999999";
        Read r = readText(list + " 2 1" + huge + "\n" + list + " 3 1 2 3\n" + record + " 4 a b c\n" + record +
                          " 5 a\n" + record + huge + " a\n");
        ASSERT_TRUE(r.ok) << r.err;
        for (const std::string& kind : {list, record})
            EXPECT_NE(r.err.find("Bad integer" + huge + " in '" + kind + "' record ignored"), std::string::npos)
                << r.err;
        const KDBArray<int32_t>& codes = k.list == 'D' ? r.s->impurityCodes : r.s->materialFormat;
        ASSERT_EQ(codes.count(), 3);
        EXPECT_EQ(codes[2], 3);
        std::vector<std::pair<int32_t, int32_t>> records; // id, item count
        if (k.list == 'D')
            for (int32_t i = 0; i < r.s->impurities.count(); ++i)
                records.emplace_back(r.s->impurities[i]->id, r.s->impurities[i]->items.count());
        else
            for (int32_t i = 0; i < r.s->materials.count(); ++i)
                records.emplace_back(r.s->materials[i]->id, r.s->materials[i]->items.count());
        const std::vector<std::pair<int32_t, int32_t>> expected = {{4, 3}, {5, 3}};
        EXPECT_EQ(records, expected);
    }
}

TEST(StructureFileReader, BlocksRenumberPoints)
{
    Read r = readText("c 1 0 0 0\nc 2 1 0 0\n");
    EXPECT_EQ(r.s->pointCount(), 2);
    Read g = readText("j 6 701 702 703 704 705 706\nk 2 2 0 1 0 1\nc 1 0.5 0.25 0\nc 2 0.5 0.75 0\n");
    ASSERT_TRUE(g.ok) << g.err;
    EXPECT_EQ(g.s->pointCount(), 6);
    EXPECT_EQ(g.s->coordinate(4)->y, 0.25);
    EXPECT_EQ(g.s->coordinate(5)->y, 0.75);
}

TEST(StructureFileReader, FacesFromParametersAndCreator)
{
    Read a = readText("j 1 32\nk 4\n");
    EXPECT_EQ(a.s->surfaceFace, 4u);
    EXPECT_EQ(a.s->backFace, 32u);
    Read b = readText("c 1 0 0 0\nc 2 1 1 1\n");
    EXPECT_EQ(b.s->dimension(), 3);
    EXPECT_EQ(b.s->surfaceFace, 32u); // no creator
    Read c = readText("v other\nc 1 0 0 0\nc 2 1 1 1\n");
    EXPECT_EQ(c.s->surfaceFace, 2u);
}

TEST(StructureFileReader, UniformAndTableAxes)
{
    Read u = readText("j 3 701 703 704\nk 3 0 2\n");
    ASSERT_EQ(u.s->gridLines[0].count(), 3);
    EXPECT_EQ(u.s->gridLines[0][1], 1.0);
    Read t = readText("j 1 605\nk 2\np 1 40\nd 1\np 1 41\nd 0\nd 0.5\nd 2\n");
    ASSERT_TRUE(t.ok) << t.err;
    ASSERT_EQ(t.s->gridLines[0].count(), 3);
    EXPECT_EQ(t.s->gridLines[0][1], 0.5);
    EXPECT_EQ(t.s->tableCount(), 1);
}

TEST(StructureFileReader, OneDimensionalEdgesFromNodes)
{
    Read r = readText("j 1 1\nk 1\nc 1 0 0 0\nc 2 1 0 0\nc 3 2 0 0\ns 1 1\nn 0 1 1\nn 1 1 2\nn 2 1 3\n");
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.s->edgeCount(), 2);
    EXPECT_EQ(r.s->edge(0)->firstPoint, 0);
    EXPECT_EQ(r.s->edge(0)->secondPoint, 1);
    EXPECT_EQ(r.s->edge(1)->secondPoint, 2);
    ASSERT_GE(r.s->regionCount(), 1);
    EXPECT_EQ(r.s->regionList[0]->border.count(), 2);
}

TEST(StructureFileReader, ElectrodesComeFromRegionAttributes)
{
    // No "f" record: the names are those the regions' attributes give, the
    // regions visited from the last: "drain" takes number 1, "gate" its own 3.
    Read r = readText("r 1 6\nx 3 42 43 46\nw 1 gate 3\nr 2 6\nx 2 42 43\nw 1 drain\n");
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.s->electrodeCount(), 3);
    EXPECT_STREQ(r.s->electrodeName(0).text(), "drain");
    EXPECT_STREQ(r.s->electrodeName(1).text(), "#2");
    EXPECT_STREQ(r.s->electrodeName(2).text(), "gate");
}

TEST(StructureFileReader, OneDimensionalPointsAndNodesInPositionOrder)
{
    // Points out of position order: sorted after reading, and the region
    // nodes renumbered in the order of their points.
    Read r = readText("j 2 1 19\nk 1 1\nc 1 2 0 0\nc 2 0 0 0\nc 3 1 0 0\ne 1 1 3 0\ne 2 3 2 0\n"
                      "r 1 1\nb 1\nb 2\ns 1 1\nn 0 1 3\nn 1 1 1\nn 2 1 2\n");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.s->pointCount(), 3);
    ASSERT_EQ(r.s->nodeCount(), 3);
    for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.s->coordinate(k)->x, double(k));
        ASSERT_TRUE(r.s->node(k));
        EXPECT_EQ(r.s->node(k)->point, r.s->coordinate(k));
        ASSERT_TRUE(r.s->node(k)->values);
        EXPECT_EQ(r.s->node(k)->values[0], double(k + 1));
    }
    ASSERT_TRUE(r.s->edge(1));
    EXPECT_EQ(r.s->edge(1)->firstPoint, 0);
    EXPECT_EQ(r.s->edge(1)->secondPoint, 1);
}

TEST(StructureFileReader, BlockOffsetBoundAndEdges)
{
    // A 2 x 2 grid announces 4 points. A "c" index below them starts a block
    // numbered from 1 again (offset 4), and the block's "e" records follow it;
    // index 5 is not below them and keeps the file's numbering.
    const char* grid = "j 6 701 702 703 704 705 706\nk 2 2 0 1 0 1\n";
    Read block = readText(std::string(grid) + "c 1 0.5 0.25 0\nc 2 0.5 0.75 0\ne 1 1 2 0\n");
    ASSERT_TRUE(block.ok) << block.err;
    ASSERT_EQ(block.s->pointCount(), 6);
    ASSERT_TRUE(block.s->edge(0));
    EXPECT_EQ(block.s->edge(0)->firstPoint, 4);
    EXPECT_EQ(block.s->edge(0)->secondPoint, 5);
    Read next = readText(std::string(grid) + "c 5 0.5 0.25 0\ne 1 1 5 0\n");
    ASSERT_EQ(next.s->pointCount(), 5);
    EXPECT_EQ(next.s->coordinate(4)->y, 0.25);
    ASSERT_TRUE(next.s->edge(0));
    EXPECT_EQ(next.s->edge(0)->firstPoint, 0);
    EXPECT_EQ(next.s->edge(0)->secondPoint, 4);
    Read below = readText(std::string(grid) + "c 4 0.5 0.25 0\n");
    ASSERT_EQ(below.s->pointCount(), 5) << "a new point, not grid point 3 replaced";
    EXPECT_EQ(below.s->coordinate(3)->y, 1.0);
}

TEST(TableMesh, UnitSquareCell)
{
    // Node table: x, y, one value; element table: corners (0, 1, 2, 3).
    Read r = readText("j 2 713 1\nk 1 2\np 3 69 307 1\nd 0 0 1\nd 1 0 2\nd 0 1 3\nd 1 1 6\np 4 1 1 1 1\nd 0 1 2 3\n");
    ASSERT_TRUE(r.ok) << r.err;
    KDBStructure& s = *r.s;
    EXPECT_EQ(s.pointCount(), 5);
    EXPECT_EQ(s.triangleCount(), 4);
    EXPECT_EQ(s.regionCount(), 1);
    EXPECT_EQ(s.regionList[0]->border.count(), 4);
    EXPECT_EQ(s.tableCount(), 0);
    EXPECT_FALSE(s.contains(713));
    EXPECT_EQ(s.coordinate(4)->x, 0.5);
    EXPECT_DOUBLE_EQ(valueAt(s, 4), 3.0);
}

TEST(TableMesh, CellsShareSidesAndCorners)
{
    // Two cells side by side on a 3 x 2 node table share the side x = 1.
    Read r = readText("j 2 713 1\nk 1 2\np 3 69 307 1\n"
                      "d 0 0 0\nd 1 0 0\nd 2 0 0\nd 0 1 0\nd 1 1 0\nd 2 1 0\n"
                      "p 4 1 1 1 1\nd 0 1 3 4\nd 1 2 4 5\n");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.s->pointCount(), 8);
    EXPECT_EQ(r.s->triangleCount(), 8);
    EXPECT_EQ(r.s->edgeCount(), 7);
    ASSERT_EQ(r.s->regionCount(), 2);
    EXPECT_EQ(r.s->regionList[1]->border.count(), 4);
    // A cell given again, its corners in another order, takes the centre and
    // the sides already made.
    Read again = readText("j 2 713 1\nk 1 2\np 3 69 307 1\n"
                          "d 0 0 0\nd 1 0 0\nd 2 0 0\nd 0 1 0\nd 1 1 0\nd 2 1 0\n"
                          "p 4 1 1 1 1\nd 0 1 3 4\nd 1 2 4 5\nd 4 3 1 0\n");
    ASSERT_TRUE(again.ok) << again.err;
    EXPECT_EQ(again.s->pointCount(), 8);
    EXPECT_EQ(again.s->edgeCount(), 7);
    ASSERT_EQ(again.s->regionCount(), 3);
    EXPECT_EQ(again.s->regionList[2]->border.count(), 4);
}

TEST(TableMesh, OtherAlgorithmsAndSingleTable)
{
    Read w = readText("j 1 713\nk 2\np 1 1\nd 1\np 1 1\nd 1\n");
    EXPECT_NE(w.err.find("KDB WARNING: unrecognised file type, mesh algorithm = 2\n"), std::string::npos);
    EXPECT_EQ(w.s->tableCount(), 2);
    Read one = readText("j 1 713\nk 1\np 1 1\nd 1\n");
    EXPECT_EQ(one.s->tableCount(), 1);
    EXPECT_TRUE(one.s->contains(713));
    // A corner beyond the node table is refused, not built on the default point.
    Read bad = readText("j 2 713 1\nk 1 2\np 3 69 307 1\nd 0 0 1\np 4 1 1 1 1\nd 0 5 9 -1\n");
    EXPECT_NE(bad.err.find("Bad cell 1"), std::string::npos);
    EXPECT_EQ(bad.s->triangleCount(), 0);
}

// Records read ahead as runs of numbers, in windows of any size, give what
// reading them item by item gives: the
// same structure (every value to the bit: the dump writes 17 digits), the
// same warnings and errors, the same checksum status.
struct RunRead {
    std::string dump, err;
    bool ok = false, formatError = false, truncated = false;
    int32_t checksum = -1;
};

RunRead readRuns(const std::string& text, bool runs, int64_t window)
{
    const int64_t defaultWindow = KorFileAsciiInput::runWindow;
    KorFileAsciiInput::byteByByteOnly = !runs;
    KorFileAsciiInput::runWindow = window;
    const Read r = readText(text, "");
    KorFileAsciiInput::byteByByteOnly = false;
    KorFileAsciiInput::runWindow = defaultWindow;
    RunRead out;
    out.dump = KDBDump::text(*r.s);
    out.err = r.err;
    out.ok = r.ok;
    out.formatError = r.s->formatError;
    out.truncated = r.s->truncated;
    out.checksum = r.s->checksumStatus;
    return out;
}

// The line of the record that is the given share of the way through the
// records of that keyword.
std::size_t recordLineAt(const std::string& text, const std::string& keyword, double share)
{
    std::vector<std::size_t> starts;
    const std::string key = keyword + " ";
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, key.size(), key) == 0)
            starts.push_back(at);
        const std::size_t next = text.find('\n', at);
        at = next == std::string::npos ? text.size() : next + 1;
    }
    EXPECT_FALSE(starts.empty()) << keyword;
    return starts.empty() ? 0 : starts[std::min(starts.size() - 1, std::size_t(double(starts.size()) * share))];
}

// Replaces the whole line starting at "at" (its line end kept).
std::string replaceLine(const std::string& text, std::size_t at, const std::string& line)
{
    const std::size_t end = text.find('\n', at);
    return text.substr(0, at) + line + text.substr(end == std::string::npos ? text.size() : end);
}

std::string cubeText()
{
    std::unique_ptr<KDBStructure> cube = KDBSampleMesh::tetrahedralCube(3);
    const std::string path = tempPath("runs_cube.str");
    EXPECT_TRUE(cube->writeFile(path.c_str()));
    const std::string text = fileText(path);
    std::remove(path.c_str());
    return text;
}

// Nodes given by region with a flag column, on a line of points.
std::string nodesByRegionText()
{
    std::string text = "korvane.file ASCII contents=KDB\nv zptest\nj 1 19\nk 1\n";
    for (int p = 1; p <= 60; ++p)
        text += "c " + std::to_string(p) + " " + std::to_string(p * 0.37) + " -0 0\n";
    text += "s 3 601 1 2\n";
    for (int p = 0; p < 60; ++p)
        text += "n " + std::to_string(p) + " " + std::to_string(1 + p % 2) + " " + std::to_string(p % 3) + " " +
                std::to_string(p) + "e-3 -" + std::to_string(p * 1234567) + "\n";
    return text;
}

// A square of 2 x 8 x 8 triangles in one region, nodes by material.
std::string trianglesText()
{
    constexpr int n = 8;
    std::string text = "korvane.file ASCII contents=KDB\nv zptest\nj 1 19\nk 0\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            text += "c " + std::to_string(y * (n + 1) + x + 1) + " " + std::to_string(x) + "e-1 " + std::to_string(y) +
                    ".5 0\n";
    text += "s 1 1\n";
    for (int p = 0; p < (n + 1) * (n + 1); ++p)
        text += "n " + std::to_string(p) + " 1 " + std::to_string(p * 1.25e14) + "\n";
    int index = 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 1, d = c + 1;
            text += "t " + std::to_string(index) + " 1 " + std::to_string(a) + " " + std::to_string(b) + " " +
                    std::to_string(c) + " -1024 -1024 -1024\n";
            text += "t " + std::to_string(index + 1) + " 1 " + std::to_string(b) + " " + std::to_string(d) + " " +
                    std::to_string(c) + " -1024 -1024 -1024\n";
            index += 2;
        }
    return text + "r 1 1\n";
}

TEST(StructureFileReader, RunsOfNumbersReadWhatRecordsRead)
{
    const std::string cube = cubeText();
    const std::string nodes = nodesByRegionText();
    const std::string triangles = trianglesText();
    using Edit = std::function<std::string(const std::string&)>;
    auto at = [](const char* keyword, double share, std::string line) {
        return Edit([=](const std::string& t) { return replaceLine(t, recordLineAt(t, keyword, share), line); });
    };
    auto insertAt = [](const char* keyword, double share, std::string text) {
        return Edit([=](const std::string& t) {
            const std::size_t where = recordLineAt(t, keyword, share);
            return t.substr(0, where) + text + t.substr(where);
        });
    };
    auto same = Edit([](const std::string& t) { return t; });
    struct Case {
        const char* name;
        const std::string* text;
        Edit edit;
    };
    const Case cases[] = {
        {"the cube as written", &cube, same},
        {"nodes by region with flags", &nodes, same},
        {"tetrahedra out of order late in the section", &cube, at("T", 0.8, "T 3 1 1 2 3 4 -1024 -1024 -1024 -1024")},
        {"a bad tetrahedron index late", &cube, at("T", 0.7, "T 0 1 1 2 3 4 -1024 -1024 -1024 -1024")},
        {"an index too large for 32 bits", &cube, at("T", 0.6, "T 99999999999 1 1 2 3 4 1 1 1 1")},
        {"a point index beyond the file", &cube, at("c", 0.9, "c 999999999 1 2 3")},
        {"reals the runs leave to the items", &cube, at("c", 0.5, "c 33 +1.5 1.5d0 1e999")},
        {"signed zeros and long integers", &cube, at("c", 0.4, "c 26 -0 -0.0 123456789012345678")},
        {"a point record cut short", &cube, at("c", 0.6, "c 39 0.5 0.5")},
        {"a point record with an extra item", &cube, at("c", 0.6, "c 39 0.5 0.5 0.5 7")},
        {"a comment after a record", &cube, at("T", 0.5, "T 82 1 1 2 3 4 -1024 -1024 -1024 -1024 # late")},
        {"a line end with a carriage return", &cube, at("n", 0.5, "n 40 3 1 5\r")},
        {"a line end followed by a carriage return", &cube, insertAt("n", 0.5, "\r")},
        {"a blank line and a line starting with blanks", &cube, insertAt("T", 0.3, "\n  ")},
        {"a quoted number", &cube, at("n", 0.8, "n 50 3 1 \"5\"")},
        {"a node with a real where an integer goes", &nodes, at("n", 0.7, "n 41 1.5 0 0.5 0.5")},
        {"a node without its region", &nodes, at("n", 0.3, "n 17 0 0 1 2")},
        {"triangles and nodes by material", &triangles, same},
        {"triangles out of order late", &triangles, at("t", 0.9, "t 3 1 1 2 3 -1024 -1024 -1024")},
        {"a bad triangle index late", &triangles, at("t", 0.6, "t -4 1 1 2 3 -1024 -1024 -1024")},
        {"a triangle with tabs and trailing blanks", &triangles, at("t", 0.5, "t\t65 1\t 1 2 3 -1024 -1024 -1024 \t")},
        {"the input ends inside a record", &cube,
         Edit([](const std::string& t) { return t.substr(0, recordLineAt(t, "T", 0.9) + 9); })},
    };
    // Windows down to a few records, so that the edit lies in a later window.
    const int64_t windows[] = {512 << 10, 4096, 900, 97};
    for (const Case& c : cases) {
        const std::string text = c.edit(*c.text);
        const RunRead one = readRuns(text, false, 512 << 10);
        for (const int64_t window : windows) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(window));
            const RunRead runs = readRuns(text, true, window);
            EXPECT_EQ(KDBDump::firstDifference(one.dump, runs.dump), "");
            EXPECT_EQ(one.err, runs.err);
            EXPECT_EQ(one.ok, runs.ok);
            EXPECT_EQ(one.formatError, runs.formatError);
            EXPECT_EQ(one.truncated, runs.truncated);
            EXPECT_EQ(one.checksum, runs.checksum);
        }
    }
    // The cases reach what they mean to: the file as written reads whole
    // with a matching checksum, the edits warn or stop the read.
    const RunRead whole = readRuns(cube, true, 900);
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.err, "");
    EXPECT_EQ(whole.checksum, 4);
    EXPECT_TRUE(readRuns(cases[2].edit(cube), true, 900).formatError);
    EXPECT_TRUE(readRuns(triangles, true, 900).ok);
    EXPECT_NE(readRuns(cases[4].edit(cube), true, 900).err.find("Bad tetrahedron index 99999999999"), std::string::npos);
}

TEST(StructureFileWriter, RoundTripTwoDimensions)
{
    Read r = readText(kDiode2D);
    ASSERT_TRUE(r.ok);
    std::string text;
    Read back = writeAndRead(*r.s, "diode.str", &text);
    ASSERT_TRUE(back.ok) << back.err;
    KDBStructure& s = *back.s;
    EXPECT_STREQ(s.creator.text(), "zptest");
    EXPECT_EQ(s.pointCount(), 4);
    EXPECT_EQ(s.triangleCount(), 2);
    EXPECT_EQ(s.edgeCount(), 4);
    EXPECT_EQ(s.regionCount(), 1);
    EXPECT_EQ(s.electrodeCount(), 2);
    EXPECT_EQ(s.nodeCount(), r.s->nodeCount());
    for (int32_t p = 0; p < 4; ++p)
        EXPECT_DOUBLE_EQ(valueAt(s, p), valueAt(*r.s, p));
    EXPECT_EQ(s.triangleList[1]->neighbours[0], KDBRegions::BackSide);
    EXPECT_NE(text.find("contents=KDB,Coord2D"), std::string::npos);
    // Every quantity used is described.
    EXPECT_NE(text.find("\nQ 1 "), std::string::npos);
    // A structure with a valid checksum is written with one that reads back valid.
    back.s->checksumStatus = 4;
    Read checked = writeAndRead(*back.s, "diode4.str");
    EXPECT_EQ(checked.s->checksumStatus, 4);
    EXPECT_EQ(checked.s->triangleCount(), 2);
}

TEST(StructureFileWriter, RoundTripThreeDimensions)
{
    Read r = readText("v zp3d\n"
                      "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 0 0 1\nc 5 1 1 1\n"
                      "T 1 1 1 2 3 4 0 0 0 2\nT 2 2 2 3 4 5\n"
                      "Z 1 0\nZ 2 1\nP 1 1 1 1 2\n"
                      "r 1 1\nr 2 3\nx 1 20\nw Oxide\n");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.s->dimension(), 3);
    EXPECT_EQ(r.s->surfaceFace, 4u);
    Read back = writeAndRead(*r.s, "tet.str");
    ASSERT_TRUE(back.ok) << back.err;
    KDBStructure& s = *back.s;
    EXPECT_EQ(s.tetrahedronCount(), 2);
    EXPECT_EQ(s.prismCount(), 1);
    EXPECT_EQ(s.zPlanes.count(), 2);
    ASSERT_EQ(s.regionCount(), 2);
    EXPECT_STREQ(s.regionList[1]->attribute(20)->text().text(), "Oxide");
    EXPECT_EQ(s.items[0]->corners[3], 3);
    EXPECT_EQ(s.items[0]->neighbours[3], -1); // a -1 neighbour: none written
}

TEST(StructureFileWriter, KeptCommentsSurviveARoundTrip)
{
    Read r = readText("# made by zp libKDB 1.0\n# other comment\n");
    ASSERT_EQ(r.s->keptComments.count(), 1);
    Read back = writeAndRead(*r.s, "comments.str");
    // The file's own line, then the line this library wrote about itself.
    ASSERT_EQ(back.s->keptComments.count(), 2);
    EXPECT_STREQ(back.s->keptComments[0], "made by zp libKDB 1.0");
    EXPECT_STREQ(back.s->keptComments[1], KDBStructure::libraryVersion());
}

TEST(StructureFileWriter, ElementNeighbours)
{
    // Tetrahedron neighbours are written only when none is -1; triangle
    // neighbours when any is set, with the placeholders' file codes.
    Read r = readText("c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 0 0 1\n"
                      "T 1 1 1 2 3 4 4 1 5 6\nT 2 1 1 2 3 4 4 0 5 6\n"
                      "t 1 1 1 2 3 -1022 0 0\nt 2 1 1 2 3\n");
    ASSERT_TRUE(r.ok) << r.err;
    std::string text;
    writeAndRead(*r.s, "neighbours.str", &text);
    EXPECT_NE(text.find("\nT 1 1 1 2 3 4 4 1 5 6\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nT 2 1 1 2 3 4\n"), std::string::npos);
    EXPECT_NE(text.find("\nt 1 1 1 2 3 -1022 0 0\n"), std::string::npos);
    EXPECT_NE(text.find("\nt 2 1 1 2 3\n"), std::string::npos);
}

TEST(StructureFileWriter, EmptyStructureAndChecksumForms)
{
    KDBStructure empty;
    std::string text;
    Read back = writeAndRead(empty, "empty.str", &text);
    EXPECT_TRUE(back.ok);
    EXPECT_NE(text.find("contents=KDB\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nc "), std::string::npos);
    EXPECT_EQ(back.s->checksumStatus, 4);

    Read nobanner = readText("v x\n"); // no banner, no checksum: status 1
    EXPECT_EQ(nobanner.s->checksumStatus, 1);
    std::string plain;
    writeAndRead(*nobanner.s, "plain.str", &plain);
    nobanner.s->checksumStatus = 3;
    std::string banner;
    Read withBanner = writeAndRead(*nobanner.s, "banner.str", &banner);
    EXPECT_GT(banner.size(), plain.size()) << banner;
    EXPECT_EQ(withBanner.s->checksumStatus, 3);
}

TEST(StructureFileWriter, AxesPointOrderAndSmallRecords)
{
    Read u = readText("j 3 701 703 704\nk 3 0 2\nm 4\n");
    std::string text;
    writeAndRead(*u.s, "uniform.str", &text);
    EXPECT_NE(text.find(" 701"), std::string::npos) << text;
    EXPECT_EQ(text.find(" 605"), std::string::npos);
    EXPECT_NE(text.find("\nm 4\n"), std::string::npos);

    Read t = readText("j 1 605\nk 1\np 1 41\nd 0\nd 0.5\nd 2\n");
    ASSERT_EQ(t.s->gridLines[0].count(), 3);
    std::string tableText;
    Read back = writeAndRead(*t.s, "table.str", &tableText);
    EXPECT_NE(tableText.find(" 605"), std::string::npos) << tableText;
    EXPECT_NE(tableText.find(" 608"), std::string::npos);
    ASSERT_EQ(back.s->gridLines[0].count(), 3);
    EXPECT_EQ(back.s->gridLines[0][1], 0.5);

    Read p = readText("c 1 1 0 0\nc 2 0 0 0\nc 3 0 1 0\n");
    std::string order;
    writeAndRead(*p.s, "order.str", &order);
    EXPECT_NE(order.find("c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\n"), std::string::npos) << order;
}

} // namespace
