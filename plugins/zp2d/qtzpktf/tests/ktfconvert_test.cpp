// Structure conversion: a converted data set is what every plot, cutline and
// export reads. A coordinate laid on the wrong axis, an electrical quantity
// missed at a bound, a region parameter lost, a reload that differs from the
// first load, or a corrupt index that survives into the mesh all reach users.
// Structures are written as structure-file text and read by the library.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/regions.h>

#include <structuredb/kdb_structure.h>

#include <testsupport/cpu_growth.h>
#include <testsupport/open_shapes.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

const char* const kHeader = "korvane.file ASCII contents=KDB\n";

std::unique_ptr<KDBStructure> structureFrom(const std::string& body)
{
    auto s = std::make_unique<KDBStructure>();
    std::istringstream in(std::string(kHeader) + body);
    testing::internal::CaptureStderr();
    s->readStream(in);
    testing::internal::GetCapturedStderr();
    return s;
}

// The unit square cut along its diagonal: silicon below, oxide above, boron
// and arsenic at every node.
const char* const kSquare = "v TESTGEN\n"
                            "j 6 1 4 5 9 10 19\nk 2 4 2 2 5 1\n"
                            "c 1 0 0 0\nc 2 1 0 0\nc 3 1 1 0\nc 4 0 1 0\n"
                            "e 1 1 2 0\ne 2 2 3 0\ne 3 3 4 0\ne 4 4 1 0\ne 5 1 3 0\n"
                            "t 1 1 1 2 3\nt 2 2 1 3 4\n"
                            "r 1 3\nb 1\nb 2\nb 5\nr 2 1\nb 3\nb 4\nb 5\n"
                            "s 2 5 2\n"
                            "n 0 1 1e16 1e15\nn 0 2 1e16 1e15\nn 1 1 1e16 1e15\n"
                            "n 2 1 1e16 1e15\nn 2 2 1e16 1e15\nn 3 2 1e16 1e15\n";

// Electrode names are owned by the structure.
char* kdbText(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

int userFunctionCount = 0;

void collectMaterialsFake(KTFStructure* s)
{
    std::vector<int> ids;
    std::set<int> listed;
    auto note = [&](int id) {
        if (listed.insert(id).second)
            ids.push_back(id);
    };
    if (!s->regions.empty())
        for (const KTFRegion& r : s->regions)
            note(r.material);
    else
        for (const auto& records : s->nodeValues)
            for (const KTFNodeValues& n : records)
                note(n.material);
    s->materialIds = ids;
    s->materialCount = int(ids.size());
}

struct Convert : ::testing::Test {
    void SetUp() override
    {
        userFunctionCount = 0;
        KTFConversionServices services;
        services.collectMaterials = collectMaterialsFake;
        services.impurityFunctionCount = [] { return userFunctionCount; };
        ktf_setconversionservices(services);
    }
    void TearDown() override
    {
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
        ktf_setconversionservices({});
    }
    KTFStructure& slot()
    {
        const int index = ktf_newslot();
        EXPECT_GE(index, 0);
        return *ktf_slots[index];
    }
    // Converts a caller's structure (kept alive by the fixture).
    KTFStructure& convert(const std::string& body, int* result = nullptr)
    {
        structures.push_back(structureFrom(body));
        KTFStructure& t = slot();
        testing::internal::CaptureStderr();
        const int r = ktf_load_structure(&t, nullptr, structures.back().get());
        lastErr = testing::internal::GetCapturedStderr();
        if (result)
            *result = r;
        return t;
    }
    QString writeFile(const std::string& name, const std::string& body)
    {
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kHeader);
        f.write(body.data(), qint64(body.size()));
        // Every file a writer makes ends with its closing record.
        f.write("EOF\n");
        return path;
    }
    int convertFile(KTFStructure& t, const QString& path, std::string* err = nullptr)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        testing::internal::CaptureStderr();
        const int r = ktf_load_structure(&t, &f, nullptr);
        const std::string e = testing::internal::GetCapturedStderr();
        if (err)
            *err = e;
        return r;
    }

    QTemporaryDir dir;
    std::string lastErr;
    std::vector<std::unique_ptr<KDBStructure>> structures;
};

// Everything of a data set a plot or query reads, as text.
std::string fingerprint(const KTFStructure& s)
{
    std::ostringstream o;
    o << s.dimension << ' ' << s.packageId << ' ' << s.title.toStdString() << ' ' << s.comment.toStdString() << ' '
      << s.xMin << ' ' << s.yMin << ' ' << s.xMax << ' ' << s.yMax << ' ' << s.loadState << '\n';
    for (const KTFPoint& p : s.points)
        o << p.x << ',' << p.y << ' ';
    o << '\n' << s.edgeCount << ':';
    for (const KTFEdge& e : s.edges)
        o << e.point0 << '-' << e.point1 << '/' << e.tag << ' ';
    o << '\n' << s.triangleCount << ':';
    for (const auto* list : {&s.triangles, &s.trianglesAlt})
        for (const KTFTriangle& t : *list)
            o << t.point0 << ',' << t.point1 << ',' << t.point2 << ',' << t.neighbour0 << ',' << t.neighbour1 << ','
              << t.neighbour2 << ',' << t.region << ',' << t.number << ' ';
    o << '\n';
    for (const KTFRegion& r : s.regions) {
        o << r.index << ' ' << r.material << ' ' << r.colour << ' ' << r.closed << ' ' << r.parameterCount << ':';
        for (int id : r.edgeIds)
            o << id << ',';
        o << ':';
        for (int id : r.pointIds)
            o << id << ',';
        o << ':' << r.outlines.size() << '\n';
    }
    for (int id : s.quantityIds)
        o << id << ',';
    o << '\n';
    for (const auto& records : s.nodeValues) {
        for (const KTFNodeValues& n : records) {
            o << n.material << '/' << n.region << ':';
            for (double v : n.values)
                o << v << ',';
            o << ' ';
        }
        o << '\n';
    }
    o << s.electricalCount << ' ' << s.electricals.size() << ' ' << s.junkCount << ' ' << s.tables.size() << ' '
      << s.circles.size() << ' ' << s.lines.size() << ' ' << s.rays.size() << ' ' << s.levelSegments.size() << ' '
      << s.electrodeNames.size() << ' ' << s.materialCount << '\n';
    return o.str();
}

TEST_F(Convert, TheSquareBecomesAMeshWithDopingSumsAndClosedOutlines)
{
    int result = -9;
    KTFStructure& s = convert(kSquare, &result);
    EXPECT_GE(result, 0);
    EXPECT_EQ(s.loadState, 2);
    EXPECT_EQ(s.dimension, 2);
    EXPECT_EQ(s.pointCount, 4);
    EXPECT_EQ(s.triangleCount, 2);
    ASSERT_EQ(s.regions.size(), 2u);
    EXPECT_EQ(s.quantityIds, (std::vector<int>{5, 2, 115, 149}));
    ASSERT_EQ(s.nodeValues.size(), 4u);
    ASSERT_EQ(s.nodeValues[0].size(), 2u); // one node per region on the diagonal
    for (const auto& records : s.nodeValues)
        for (const KTFNodeValues& n : records) {
            EXPECT_DOUBLE_EQ(n.values[2], 9e15);
            EXPECT_DOUBLE_EQ(n.values[3], 1.1e16);
        }
    EXPECT_EQ(s.materialIds, (std::vector<int>{3, 1}));
    for (const KTFRegion& r : s.regions) {
        ASSERT_GE(r.pointIds.size(), 4u);
        EXPECT_EQ(r.pointIds.front(), r.pointIds.back());
        EXPECT_TRUE(r.closed);
        EXPECT_TRUE(r.outlines.empty()); // loops only without triangles
    }
    // Both lists are sorted against corners of the extent, which has its margin.
    EXPECT_DOUBLE_EQ(s.yMin, -0.04);
    EXPECT_EQ(s.triangles[0].number, 1);
    EXPECT_EQ(s.trianglesAlt[0].number, 1); // the triangle touching (1, 0)
    ImpurityInfo net;
    net.id = 115;
    net.resolve(ById);
    EXPECT_EQ(net.name, QStringLiteral("Net Doping"));
    MaterialInfo oxide;
    oxide.id = 1;
    oxide.resolve(ById);
    EXPECT_EQ(oxide.materialClass, 1);
}

TEST_F(Convert, OneDimensionalPointsPutTheVaryingCoordinateFirst)
{
    struct Case {
        const char* points;
        std::vector<KTFPoint> expected;
    };
    const Case cases[] = {
        {"c 1 0 0 0\nc 2 0 1 0\nc 3 0 3 0\n", {{0, 0}, {1, 0}, {3, 0}}}, // along y: (y, x)
        {"c 1 0 5 0\nc 2 1 5 0\nc 3 3 5 0\n", {{0, 5}, {1, 5}, {3, 5}}}, // along x: (x, y)
        {"c 1 1 2 0\nc 2 1 2 1\nc 3 1 2 3\n", {{1, 2}, {1, 2}, {1, 2}}}, // along z: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        KTFStructure& s = convert(std::string("j 1 19\nk 1\n") + c.points +
                                  "r 1 3\ns 1 5\nn 0 1 1e15\nn 1 1 1e15\nn 2 1 1e15\n");
        EXPECT_EQ(s.dimension, 1);
        ASSERT_EQ(s.points.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(s.points[k].x, c.expected[k].x);
            EXPECT_EQ(s.points[k].y, c.expected[k].y);
        }
        EXPECT_TRUE(s.regions[0].pointIds.empty()); // no outlines in 1D
    }

    // Node materials of a cross-section enter the material table, also one
    // that no region has.
    structures.push_back(structureFrom("j 1 19\nk 1\nc 1 0 0 0\nc 2 0 1 0\nc 3 0 2 0\nr 1 3\ns 1 5\n"
                                       "n 0 1 1\nn 1 1 1\nn 2 1 1\n"));
    KDBNode* own = structures.back()->node(1);
    ASSERT_NE(own, nullptr);
    own->type |= KDBNode::Material;
    own->material = 179;
    KTFStructure& nodes = slot();
    testing::internal::CaptureStderr();
    ktf_load_structure(&nodes, nullptr, structures.back().get());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(nodes.dimension, 1);
    MaterialInfo m;
    m.id = 179;
    m.resolve(ById);
    EXPECT_EQ(m.id, 179);
}

TEST_F(Convert, ThreeDimensionalStructuresAreRefused)
{
    const std::string cube = "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nc 4 0 0 1\n";
    KTFStructure& fromFile = slot();
    EXPECT_EQ(convertFile(fromFile, writeFile("cube.str", cube)), -1);
    EXPECT_EQ(fromFile.structure, nullptr);
    EXPECT_EQ(fromFile.loadState, 0);
    EXPECT_EQ(fromFile.pointCount, 0);
    EXPECT_TRUE(fromFile.points.empty());

    int result = 0;
    KTFStructure& passed = convert(cube, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(passed.structure, structures.back().get()); // the caller's stays referenced
    EXPECT_EQ(passed.loadState, 0);

    KTFStructure& none = slot();
    EXPECT_EQ(ktf_load_structure(&none, nullptr, nullptr), -1);
}

TEST_F(Convert, ElectricalColumnsAreThoseInsideTheBoundsInColumnOrder)
{
    KTFStructure& s = convert("c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nr 1 3\n"
                              "s 8 6 1000 1300 10000 99999 1301 100000 999\n"
                              "n 0 1 1 2 3 4 5 6 7 8\n");
    std::vector<int> ids;
    for (const KTFElectrical& e : s.electricals) {
        ids.push_back(e.id);
        EXPECT_EQ(e.sourceId, e.id);
        ASSERT_EQ(e.attributes.size(), 3u);
    }
    EXPECT_EQ(ids, (std::vector<int>{1000, 1300, 10000, 99999}));
    EXPECT_EQ(s.electricalCount, 4);
    EXPECT_EQ(s.electricalAttributeCount, 3);
    EXPECT_EQ(s.electricalAttributeIds, (std::vector<int>{1, 2, 3}));

    KTFStructure& t = convert("c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nr 1 3\n"
                              "Q 10001 1 \"Gate Charge\" 3 C 0\nQ 10002 1 \"Gate Current\" 3 A 0\n"
                              "s 3 6 10001 10002\nn 0 1 1 2 3\n");
    ASSERT_EQ(t.electricals.size(), 2u);
    EXPECT_EQ(t.electricals[0].attributes[0].text, QStringLiteral("Gate Charge"));
    EXPECT_EQ(t.electricals[0].attributes[1].text, QStringLiteral("C"));
    EXPECT_EQ(t.electricals[1].attributes[0].text, QStringLiteral("Gate Current"));
}

TEST_F(Convert, ElectrodesRegionParametersTablesAndPackages)
{
    structures.push_back(structureFrom(std::string(kSquare) + "x 3 42 46 43\nw 1 3 \"gate\"\n"
                                                              "p 2 1000000 1000001\nd 3 0\nd 1 5\nd 2 -1\n"));
    KDBStructure& k = *structures.back();
    k.creator = DW_String::fromCString("DEVICE 2D 1.0"); // after reading: the checksum keeps its own producer
    KTFStructure& s = slot();
    ASSERT_GE(ktf_load_structure(&s, nullptr, &k), 0);

    const KTFRegion& oxide = s.regions[1];
    ASSERT_EQ(oxide.parameterCount, 3);
    EXPECT_EQ(oxide.parameterIds, (std::vector<int>{42, 46, 43}));
    EXPECT_EQ(oxide.parameters[0].intValue, 1);
    EXPECT_EQ(oxide.parameters[1].intValue, 3);
    EXPECT_EQ(oxide.parameters[2].text, QStringLiteral("gate"));
    EXPECT_EQ(s.regions[0].parameterCount, 0);

    ASSERT_EQ(s.tables.size(), 1u);
    const BiasSet& table = *s.tables[0];
    EXPECT_EQ(table.rowCount, 3);
    EXPECT_EQ(table.colour, -1);
    EXPECT_EQ(table.columns[0], (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(table.columnMin, (std::vector<double>{1, -1}));
    EXPECT_EQ(table.columnMax, (std::vector<double>{3, 5}));
    EXPECT_EQ(s.packageId, 1); // "Device 2D"

    KTFStructure& unknown = convert("v \"home made\"\nc 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\n");
    EXPECT_EQ(unknown.packageId, -1);

    structures.push_back(structureFrom(kSquare));
    for (int i = 0; i < 12; ++i)
        structures.back()->electrodeNames.append(nullptr);
    structures.back()->electrodeNames.append(kdbText("source"));
    KTFStructure& electrodes = slot();
    ktf_load_structure(&electrodes, nullptr, structures.back().get());
    ASSERT_EQ(electrodes.electrodeNames.size(), 13u);
    EXPECT_EQ(electrodes.electrodeNames[0], QStringLiteral("#01"));
    EXPECT_EQ(electrodes.electrodeNames[11], QStringLiteral("#12"));
    EXPECT_EQ(electrodes.electrodeNames[12], QStringLiteral("source"));
}

TEST_F(Convert, AForeignTableQuantityNameGetsOneUserIdInEveryStructure)
{
    const std::string body = "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\n"
                             "Q 1000000 1 \"Wafer Bias\" 3 V 0\np 1 1000000\nd 1\n";
    KTFStructure& a = convert(body);
    KTFStructure& b = convert(body);
    ASSERT_EQ(a.tables.size(), 1u);
    const int id = a.tables[0]->columnIds[0];
    EXPECT_GE(id, kFirstUserQuantityId);
    EXPECT_EQ(b.tables[0]->columnIds[0], id);
    ElectricalInfo e;
    e.id = id;
    e.resolve(ById);
    EXPECT_EQ(e.name, QStringLiteral("Wafer Bias"));
    EXPECT_EQ(e.units, QStringLiteral("V"));

    KTFStructure& own = convert("c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\np 1 1000000\nd 1\n");
    EXPECT_EQ(own.tables[0]->columnIds[0], 1000000); // the built-in name keeps the id
}

// Tables without rows by the thousand (a file may leave out every column of
// a climbing count): each keeps its columns' ids alone, no empty column and
// no extremes for each, and each quantity is mapped and registered at its
// first column; a table with rows beside them is whole.
TEST_F(Convert, TablesWithoutRowsKeepTheirColumnIdsAlone)
{
    std::string body = "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\n"
                       "Q 1000000 1 \"Wafer Bias\" 3 V 0\np 2 1000000 1000001\nd 3 0\nd 1 5\n";
    for (int k = 1; k <= 300; ++k)
        body += "p " + std::to_string(k) + "\n";
    body += "p 3 1000000 1000001 1000000\n";
    KTFStructure& t = convert(body);
    ASSERT_EQ(t.tables.size(), 302u);
    const BiasSet& whole = *t.tables[0];
    const int wafer = whole.columnIds[0];
    EXPECT_GE(wafer, kFirstUserQuantityId); // the foreign name's own id
    EXPECT_EQ(whole.columns, (std::vector<std::vector<double>>{{3, 1}, {0, 5}}));
    EXPECT_EQ(whole.columnMin, (std::vector<double>{1, 0}));
    EXPECT_EQ(whole.columnMax, (std::vector<double>{3, 5}));
    for (size_t k = 1; k < t.tables.size(); ++k) {
        const BiasSet& empty = *t.tables[k];
        ASSERT_EQ(empty.rowCount, 0) << k;
        ASSERT_EQ(empty.columnCount, k <= 300 ? int(k) : 3) << k;
        ASSERT_EQ(empty.columnIds.size(), size_t(empty.columnCount)) << k;
        ASSERT_TRUE(empty.columns.empty()) << k;
        ASSERT_TRUE(empty.columnMin.empty() && empty.columnMax.empty()) << k;
    }
    // A column left out is one quantity in every table; a named one maps as
    // in the table with rows.
    EXPECT_EQ(t.tables[300]->columnIds, std::vector<int>(300, t.tables[1]->columnIds[0]));
    EXPECT_EQ(t.tables[301]->columnIds, (std::vector<int>{wafer, whole.columnIds[1], wafer}));
    EXPECT_EQ(electricalName(wafer), QStringLiteral("Wafer Bias"));
}

// Multilevel data through the library's own level building.
void levelTable(KDBStructure& s, std::vector<std::vector<double>> rows)
{
    KDBDataTable* t = s.addTable(4);
    const int32_t ids[4] = {483, 485, 486, 487};
    for (int i = 0; i < 4; ++i)
        t->columnIds[i] = ids[i];
    for (const auto& r : rows) {
        double* row = t->addRow();
        for (size_t i = 0; i < 4; ++i)
            row[i] = r[i];
    }
}

void boxTable(KDBStructure& s, std::vector<double> box)
{
    KDBDataTable* t = s.addTable(6);
    const int32_t ids[6] = {69, 307, 306, 489, 490, 491};
    for (int i = 0; i < 6; ++i)
        t->columnIds[i] = ids[i];
    double* row = t->addRow();
    for (size_t i = 0; i < 6; ++i)
        row[i] = box[i];
}

TEST_F(Convert, LevelRecordsFollowLineAndBoxLevels)
{
    structures.push_back(structureFrom(kSquare));
    KDBStructure& lines = *structures.back();
    for (int level = 0; level < 3; ++level)
        lines.addLineSegment(level, {0, 0, 0, double(level), 1, 0});
    KTFStructure& a = slot();
    ktf_load_structure(&a, nullptr, &lines);
    ASSERT_EQ(a.levelSegments.size(), 3u);
    for (const KTFLevelSegments& l : a.levelSegments) {
        ASSERT_TRUE(l.segments);
        EXPECT_EQ(l.segments->size(), 1u);
        EXPECT_FALSE(l.gridSegments);
        EXPECT_FALSE(l.edgeSegments);
    }
    EXPECT_EQ((*a.levelSegments[2].segments)[0].x1, 2.0);

    // Four box levels (tables 2 to 5 hold one box each) and one line level.
    structures.push_back(structureFrom(kSquare));
    KDBStructure& boxes = *structures.back();
    levelTable(boxes, {{1, 2, 0.5, 0.5}, {2, 3, 0.5, 0.5}, {3, 4, 0.5, 0.5}, {4, 5, 0.5, 0.5}});
    for (int b = 0; b < 4; ++b)
        boxTable(boxes, {0, 0, 0, 1, 1, 0});
    boxes.setValue(617, 1);
    boxes.build();
    ASSERT_EQ(boxes.levelCount(), 4);
    boxes.addLineSegment(0, {0, 0, 0, 1, 1, 0});
    boxes.addLineSegment(1, {0, 0.5, 0, 1, 0.5, 0});
    KTFStructure& b = slot();
    ktf_load_structure(&b, nullptr, &boxes);
    ASSERT_EQ(b.levelSegments.size(), 5u);
    EXPECT_EQ(b.levelSegments[0].segments->size(), 1u);
    EXPECT_FALSE(b.levelSegments[0].gridSegments);
    const KDBMultilevelBox& box = boxes.level(0)->boxes[0];
    for (size_t j = 1; j < 5; ++j) {
        SCOPED_TRACE(j);
        const KTFLevelSegments& l = b.levelSegments[j];
        ASSERT_TRUE(l.segments);
        EXPECT_EQ(l.segments->size(), size_t(boxes.boxEdgeCount(0)) + (j == 1 ? 1 : 0));
        ASSERT_TRUE(l.gridSegments);
        EXPECT_EQ(l.gridSegments->size(), size_t(box.interiorLines));
        ASSERT_TRUE(l.edgeSegments);
        EXPECT_EQ(l.edgeSegments->size(), size_t(2 * box.ticks));
    }
    // Box outlines come before the lines of the same level.
    EXPECT_EQ(b.levelSegments[1].segments->back().y0, 0.5);
    // Grid segments are the library's, in its order.
    const KDBSegment first = boxes.gridSegment(0, 0);
    EXPECT_EQ((*b.levelSegments[1].gridSegments)[0].x0, first[0]);
    EXPECT_EQ((*b.levelSegments[1].gridSegments)[0].y1, first[4]);
}

TEST_F(Convert, RaysCirclesAndLinesKeepTheirPlaneCoordinates)
{
    KTFStructure& s = convert(std::string(kSquare) + "R 1 2 1 0.5 3 0 0 1 1 0.1 0.2 0.3 7 8\n"
                                                     "B 0.5 0.25 0.1 4 1 9\n"
                                                     "L 2 1.5 2 0 0 1 1\n");
    ASSERT_EQ(s.rays.size(), 1u);
    const KTFRay& r = *s.rays[0];
    EXPECT_EQ(r.number, 1); // the structure's ray 0
    EXPECT_EQ(r.order, 2);
    EXPECT_EQ(r.region, 1);
    EXPECT_EQ(r.wavelength, 0.5);
    EXPECT_EQ(r.intensity, 3);
    EXPECT_EQ(r.x1, 1);
    EXPECT_EQ(r.y1, 1);
    EXPECT_EQ(r.width0, 0.2);
    EXPECT_EQ(r.width1, 0.1);
    EXPECT_EQ(r.angle, 0.3);
    ASSERT_EQ(s.circles.size(), 1u);
    EXPECT_EQ(s.circles[0].x, 0.5);
    EXPECT_EQ(s.circles[0].radius, 0.1);
    EXPECT_EQ(s.circles[0].colour, 4);
    EXPECT_EQ(s.circles[0].filled, 1);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].kind, 2);
    EXPECT_EQ(s.lines[0].pointCount, 2);
    EXPECT_EQ(s.lines[0].points[1].x, 1);
}

TEST_F(Convert, ElectrodeNamesFromRegionsRenameElectricals)
{
    ElectricalInfo::add(1203003, QStringLiteral("Voltage #03"), QStringLiteral("V"));
    convert(std::string(kSquare) + "x 3 42 46 43\nw 1 3 \"drain\"\n");
    ElectricalInfo e;
    e.id = 1203003;
    e.resolve(ById);
    EXPECT_EQ(e.name, QStringLiteral("Voltage drain"));
}

// A grid of m x m squares without triangles, each square a region: of a
// material of its own (numbers from firstMaterial on) or all of one, with
// its four sides as its border or none.
std::unique_ptr<KDBStructure> squares(int32_t m, int32_t firstMaterial, bool ownMaterials, bool borders)
{
    auto s = std::make_unique<KDBStructure>();
    const int32_t side = m + 1;
    for (int32_t j = 0; j < side; ++j)
        for (int32_t i = 0; i < side; ++i)
            new KDBCoordinate(-1, i, j, 0.0, s.get());
    auto at = [side](int32_t i, int32_t j) { return j * side + i; };
    std::vector<int32_t> across, up; // the sides right of and above each point
    for (int32_t j = 0; j < side && borders; ++j)
        for (int32_t i = 0; i < side; ++i) {
            across.push_back(i < m ? s->appendEdge(at(i, j), at(i + 1, j), 0) : -1);
            up.push_back(j < m ? s->appendEdge(at(i, j), at(i, j + 1), 0) : -1);
        }
    for (int32_t j = 0; j < m; ++j)
        for (int32_t i = 0; i < m; ++i) {
            KDBRegion* r = s->newRegion(-1, ownMaterials ? firstMaterial + j * m + i : firstMaterial);
            if (borders)
                for (int32_t e : {across[size_t(at(i, j))], up[size_t(at(i + 1, j))], across[size_t(at(i, j + 1))],
                                  up[size_t(at(i, j))]})
                    r->addBorderElement(e);
        }
    return s;
}

// The conversion of each of two structures, a small one and one `factor`
// times larger, grows no faster than near-linearly.
template <typename Check>
double conversionGrowth(std::unique_ptr<KDBStructure> small, std::unique_ptr<KDBStructure> large, int64_t factor,
                        Check check)
{
    KDBStructure* given[2] = {small.get(), large.get()};
    auto convertOne = [&](int64_t which) {
        KDBStructure& structure = *given[which == 1 ? 0 : 1];
        const int index = ktf_newslot();
        ASSERT_GE(index, 0);
        KTFStructure& t = *ktf_slots[index];
        testing::internal::CaptureStderr();
        ASSERT_GE(ktf_load_structure(&t, nullptr, &structure), 0);
        testing::internal::GetCapturedStderr();
        check(t, structure);
        ktf_freeslot(index);
    };
    return ZpTest::cpuGrowth(convertOne, 1, factor);
}

// A region of a material of its own for every cell: each material's name,
// class and colour, and its entry in the materials' table, are found once,
// not by a walk over the regions or the table for every region.
TEST_F(Convert, ARegionOfItsOwnMaterialForEveryCellConvertsInLinearTime)
{
    constexpr int32_t kSide = 40, kFactor = 8; // 1,600 and 12,800 (a side of 113) regions
    const double growth = conversionGrowth(squares(kSide, 3000000, true, false), squares(113, 3100000, true, false),
                                           kFactor, [](const KTFStructure& t, KDBStructure& s) {
                                               ASSERT_EQ(t.regions.size(), size_t(s.regionCount()));
                                               EXPECT_EQ(materialName(t.regions.back().material),
                                                         QStringLiteral("Material #%1").arg(t.regions.back().material));
                                           });
    EXPECT_LT(growth, kFactor * ZpTest::kNearLinearMargin);
}

// A region for every cell of a mesh without triangles: each region's
// outlines are searched over its own points, not over every point.
TEST_F(Convert, OutlinesOfARegionForEveryCellConvertInLinearTime)
{
    constexpr int32_t kFactor = 8; // 400 and 3,249 regions
    const double growth =
        conversionGrowth(squares(20, 3, false, true), squares(57, 3, false, true), kFactor,
                         [](const KTFStructure& t, KDBStructure& s) {
                             ASSERT_EQ(t.regions.size(), size_t(s.regionCount()));
                             ASSERT_EQ(t.regions.back().outlines.size(), 1u);
                             EXPECT_EQ(t.regions.back().outlines[0].points.size(), 5u); // closed: the first again
                         });
    EXPECT_LT(growth, kFactor * ZpTest::kNearLinearMargin);
}

// A cross-section whose every point is of another material has a region
// for each: their names, classes and the materials' table entries are found
// once, whatever order the regions were made in (from the last point on).
TEST_F(Convert, ACrossSectionOfAMaterialAtEveryPointConvertsInLinearTime)
{
    const ZpTest::OpenShape* shape = ZpTest::openShape("section-materials");
    ASSERT_NE(shape, nullptr);
    constexpr int64_t kSmall = 40000, kFactor = 8;
    std::vector<std::unique_ptr<KDBStructure>> sections;
    for (int64_t bytes : {kSmall, kSmall * kFactor}) {
        std::istringstream in(shape->text(size_t(bytes)));
        sections.push_back(std::make_unique<KDBStructure>());
        testing::internal::CaptureStderr();
        sections.back()->readStream(in);
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(sections.back()->formatError);
    }
    auto convertOne = [&](int64_t bytes) {
        KDBStructure& structure = *sections[bytes == kSmall ? 0 : 1];
        KTFStructure& t = slot();
        testing::internal::CaptureStderr();
        ASSERT_GE(ktf_load_structure(&t, nullptr, &structure), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(t.dimension, 1);
        EXPECT_GT(t.regions.size(), size_t(bytes / 100));
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
    };
    EXPECT_LT(ZpTest::cpuGrowth(convertOne, kSmall, kFactor), kFactor * ZpTest::kNearLinearMargin);
}

// The electrodes' names replace their labels in the electricals' names as
// one replacement after the other would: a longer number holds a shorter
// one's label ("#010" holds "#01"), a name may hold a later label, and a
// number renamed twice takes the first name that finds its label.
TEST(ElectrodeRenaming, OnePassRenamesAsOneReplacementAfterTheOther)
{
    const std::vector<QString> names = {
        QStringLiteral("Voltage #01"),    QStringLiteral("Current #010"), QStringLiteral("Charge #1"),
        QStringLiteral("#02 and #03"),     QStringLiteral("#100 #07"),     QStringLiteral("Plain"),
        QStringLiteral("Gate #05#05"),     QStringLiteral("#0"),           QStringLiteral("##04x"),
        QStringLiteral("Drain #2147483648"),
    };
    const std::vector<std::pair<int, QString>> renamings = {
        {1, QStringLiteral("gate")},   {2, QStringLiteral("#03x")}, {3, QStringLiteral("sink")},
        {7, QStringLiteral("#100")},   {100, QStringLiteral("d")},  {5, QStringLiteral("w")},
        {2, QStringLiteral("never")},  {4, QStringLiteral("four")}, {10, QStringLiteral("ten")},
    };
    constexpr int kFirstId = 2100000;
    // The table is the process's: the other tests' entries come back.
    std::vector<ElectricalInfo> before;
    for (int k = 0; k < ElectricalInfo::count(); ++k)
        before.push_back(ElectricalInfo::at(k));
    auto table = [&] {
        ElectricalInfo::clear();
        for (size_t k = 0; k < names.size(); ++k)
            ElectricalInfo::add(kFirstId + int(k), names[k], QStringLiteral("V"));
    };
    auto read = [&] {
        std::vector<QString> now;
        for (size_t k = 0; k < names.size(); ++k)
            now.push_back(electricalName(kFirstId + int(k)));
        return now;
    };
    table();
    for (const auto& r : renamings)
        ElectricalInfo::replaceInNames(QString::asprintf("#%02d", r.first), r.second);
    const std::vector<QString> oneAfterTheOther = read();
    table();
    ElectricalInfo::renameElectrodes(renamings);
    EXPECT_EQ(read(), oneAfterTheOther);
    EXPECT_EQ(oneAfterTheOther[3], QStringLiteral("sinkx and sink")); // #02 to #03x, then #03 to sink
    EXPECT_EQ(electricalId(QStringLiteral("VOLTAGE GATE")), kFirstId); // the lookups follow the new names
    ElectricalInfo::clear();
    for (const ElectricalInfo& e : before)
        ElectricalInfo::add(e.id, e.name, e.units);
}

TEST_F(Convert, UserFunctionColumnsFollowTheDopingSums)
{
    userFunctionCount = 2;
    KTFStructure& s = convert(kSquare);
    EXPECT_EQ(s.quantityIds, (std::vector<int>{5, 2, 115, 149, -100, -101}));
    EXPECT_EQ(s.nodeValues[1][0].values.size(), 6u);
    EXPECT_EQ(s.nodeValues[1][0].values[4], 0.0);
}

TEST_F(Convert, ReloadingIntoTheClearedSlotGivesTheSameDataSet)
{
    const QString path = writeFile("square.str", std::string(kSquare) + "B 0.5 0.5 0.1 1 0\nL 0 1 2 0 0 1 1\n");
    KTFStructure& s = slot();
    ASSERT_GE(convertFile(s, path), 0);
    EXPECT_TRUE(s.ownsStructure);
    const std::string first = fingerprint(s);
    ktf_clear(&s);
    EXPECT_EQ(s.structure, nullptr);
    ASSERT_GE(convertFile(s, path), 0);
    EXPECT_EQ(fingerprint(s), first);
}

TEST_F(Convert, IndicesThatNameNothingAreDroppedAndReportedOnce)
{
    const std::string body = "c 1 0 0 0\nc 2 1 0 0\nc 3 1 1 0\nc 4 0 1 0\n"
                             "e 1 1 2 0\ne 2 2 3 0\ne 3 3 4 0\ne 4 4 1 0\ne 5 1 1000000 0\n"
                             "t 1 1 1 2 3 2 0 0\nt 2 1 1 3 1000000 1 0 0\nt 3 1 1 3 4 1 0 0\n"
                             "r 1 3\nb 1\nb 2\nb 3\nb 4\nb 5\nb 99\n"
                             "s 1 5\nn 0 3 1\nn 1 3 1\nn 2 3 1\nn 3 3 1\n";
    KTFStructure& s = slot();
    std::string err;
    const QString path = writeFile("bad.str", body);
    ASSERT_GE(convertFile(s, path, &err), 0);
    // The file is named, and the reader names the record of the triangle.
    EXPECT_NE(err.find("Structure error (File format) : " + path.toStdString() +
                       ": 4 references to missing points, edges or regions dropped."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Warning: Bad point index 1000000 detected in line 12\n"), std::string::npos) << err;
    EXPECT_EQ(s.edgeCount, 4);
    ASSERT_EQ(s.triangleCount, 2);
    EXPECT_EQ(s.triangles.size(), 2u);
    for (const KTFTriangle& t : s.triangles) {
        for (int p : {t.point0, t.point1, t.point2})
            EXPECT_LT(p, 4);
        // Triangle 3 was the third; its neighbour 2 (the dropped one) is gone.
        if (t.number == 1) {
            EXPECT_EQ(t.neighbour0, -1);
        }
        if (t.number == 3) {
            EXPECT_EQ(t.neighbour0, 0);
        }
    }
    EXPECT_EQ(s.regions[0].edgeIds, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(s.regions[0].pointIds, (std::vector<int>{0, 1, 2, 3, 0}));
    // The queries can trust every corner now.
    EXPECT_GE(ktf_findtriangle(int(std::find(ktf_slots, ktf_slots + kKTFSlotCount, &s) - ktf_slots), {0.9, 0.1}),
              0);

    // A structure read before (on the reader thread, as a file is opened)
    // is named by the data set's file all the same.
    auto read = std::make_unique<KDBStructure>();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(read->readFile(QFile::encodeName(path).constData()));
    testing::internal::GetCapturedStderr();
    ktf_clear(&s);
    s.fileName = path;
    testing::internal::CaptureStderr();
    ASSERT_GE(ktf_load_structure(&s, nullptr, read.get()), 0);
    const std::string given = testing::internal::GetCapturedStderr();
    EXPECT_NE(given.find("Structure error (File format) : " + path.toStdString() +
                         ": 4 references to missing points, edges or regions dropped."),
              std::string::npos)
        << given;
    ktf_clear(&s);
}

} // namespace
