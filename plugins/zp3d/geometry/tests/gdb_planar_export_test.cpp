// The planar structure's export as a 2D structure file. Its dangers: a file
// that does not reopen in the 2D plug-in, neighbours that point at the wrong
// triangle, interior edges written as outlines, names or materials lost, and
// a failed write reported as success or costing the user the file that was there.
#include <zp3d/geometry/tests/hand_geometry.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_services.h>

#include <structuredb/kdb_material.h>
#include <structuredb/kdb_structure.h>

#include <zp2d/qtzpktf/ktffile.h>

#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <set>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Plane coefficients a, b, c, d of ax + by + cz + d = 0, so this is the plane x = 0.5.
const double kXHalf[4] = {1, 0, 0, -0.5};
const double kZZero[4] = {0, 0, 1, 0};

using Corner = std::array<double, 2>;
using Triangle = std::pair<int32_t, std::array<Corner, 3>>;

// Slices come either from a built fixture cut by a plane or from the hand geometry through
// planarOf, where a test chooses each point and triangle itself.
struct Export : ::testing::Test {
    QTemporaryDir dir;
    HandGeometry hand;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        // The settings are reached through a shared instance, so the value is set anew for each
        // test and does not depend on what ran before.
        Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
    }
    void TearDown() override
    {
        // The data slots are global and outlive the fixture. All are freed here, which also covers
        // a test that an ASSERT ended early.
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
    }

    static std::unique_ptr<GDBStructure> build(std::unique_ptr<KDBStructure> s)
    {
        GDBStructure* g = nullptr;
        EXPECT_EQ(GDBStructure::createFromStructure("cube2.str", *s, nullptr, &g).kind(), 8);
        return std::unique_ptr<GDBStructure>(g);
    }
    static std::unique_ptr<KDBStructure> read(const QString& path)
    {
        std::unique_ptr<KDBStructure> s(new KDBStructure());
        EXPECT_TRUE(s->readFile(QFile::encodeName(path).constData()));
        return s;
    }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Triangles by region and sorted corner positions, whatever the numbering.
    static std::multiset<Triangle> triangleSet(const GDBPlanarStruct& p)
    {
        // A multiset keeps repeats, so a triangle written twice makes the comparison fail.
        std::multiset<Triangle> out;
        for (const GDBPlanarTriangle* t : p.triangles) {
            std::array<Corner, 3> c;
            int k = 0;
            for (int32_t q : {t->p0, t->p1, t->p2})
                c[size_t(k++)] = {p.points[size_t(q)]->u, p.points[size_t(q)]->v};
            // Sorting the corners makes the result independent of numbering and of the starting
            // corner. It also drops the winding, so this comparison says nothing about
            // orientation.
            std::sort(c.begin(), c.end());
            out.insert({t->region, c});
        }
        return out;
    }
    static std::multiset<Triangle> triangleSet(KDBStructure& s)
    {
        std::multiset<Triangle> out;
        for (int32_t i = 0; i < s.triangleCount(); ++i) {
            const KDBTriangle* t = s.triangleList[i];
            std::array<Corner, 3> c;
            for (int k = 0; k < 3; ++k) {
                const KDBCoordinate* p = s.coordinate(t->points[k]);
                // The slice's u and v are stored as x and y, and z must be zero. Corners are later
                // compared as exact doubles, so a coordinate rounded in the file would not match.
                EXPECT_EQ(p->z, 0.0);
                c[size_t(k)] = {p->x, p->y};
            }
            std::sort(c.begin(), c.end());
            out.insert({t->region, c});
        }
        return out;
    }

    // A planar structure of the given points and triangles in one region of
    // the hand geometry, with its edges as the volume cut makes them.
    std::unique_ptr<GDBPlanarStruct> planarOf(const std::vector<Point3d>& points,
                                              const std::vector<std::array<int32_t, 3>>& triangles)
    {
        // A region is added only if the test has made none, so a test can set up its own regions
        // and quantities first. That must happen before the next step, as the planar structure
        // copies the quantities when it is constructed.
        if (hand.g->regions.empty())
            hand.region("r", 3);
        std::unique_ptr<GDBPlanarStruct> p(new GDBPlanarStructVolumeMesh(*hand.g, kZZero, {1, 0, 0}, {0, 1, 0}));
        // Equal points are merged, so the indices in the triangle list hold only when the given
        // points all differ.
        for (const Point3d& q : points)
            p->findOrAddPoint(q);
        // addTriangle drops clockwise and collinear corners without a word, so the triangles must
        // be given counter-clockwise.
        for (const auto& t : triangles)
            p->addTriangle(t[0], t[1], t[2], 0);
        // The order matters: materials and triangle lists are assigned to regions that must
        // already exist, and edges come from the triangles.
        p->buildRegions(*hand.g);
        p->assignMaterials(*hand.g);
        p->collectRegionTriangles();
        p->buildEdgesFromTriangles();
        // An edge with one triangle is outline and one with two is interior. The flag is set
        // before the regions collect their edges.
        for (GDBPlanarEdge* e : p->edges)
            e->boundary = e->triangleCount < 2;
        p->collectRegionEdges();
        return p;
    }
};

TEST_F(Export, AVolumeSliceReopensInTheStructureDatabaseAndThe2DDataLayer)
{
    auto g = build(Fixtures::cube2());
    // The caller owns the cut. With u along y and v along z, the slice through both cubes is
    // written as a plain x, y drawing.
    std::unique_ptr<GDBPlanarStruct> p(g->cutByPlane(kXHalf, {0, 1, 0}, {0, 0, 1}, false));
    ASSERT_TRUE(p);
    p->title = "Title";
    p->subtitle = "Sub";
    const QString path = dir.filePath("slice.str");
    ASSERT_EQ(writePlanarStructure(*p, path).kind(), 8);

    auto s = read(path);
    EXPECT_EQ(s->dimension(), 2);
    // The slice has 15 points, of which 3 lie on the interface and carry a node for each region:
    // 15 + 3 = 18 nodes. The 7 columns are the fixture's 7 quantities.
    EXPECT_EQ(s->pointCount(), 15);
    EXPECT_EQ(s->triangleCount(), 16);
    EXPECT_EQ(s->regionCount(), 2);
    EXPECT_EQ(s->KDBNodes::nodeCount(), 18);
    EXPECT_EQ(s->KDBNodes::columnCount(), 7);
    EXPECT_STREQ(s->creator.text(), "make3dfixture");
    EXPECT_STREQ(s->aText.text(), "Title");
    EXPECT_STREQ(s->qText.text(), "Sub");
    // The writer puts the points in position order; the triangles keep their corners.
    EXPECT_EQ(triangleSet(*s), triangleSet(*p));
    // Each region's border holds its 8 outline edges only, although its triangles also have
    // interior sides.
    EXPECT_EQ(s->regionList[0]->border.count(), 8);
    EXPECT_STREQ(s->regionList[1]->textAttribute43(), "oxide");
    EXPECT_EQ(s->regionList[1]->material, 1);

    // The same file is now read by the 2D data layer, a second reader with its own expectations.
    // The slot taken here is freed in TearDown.
    KTFStructure& data = *ktf_slots[ktf_newslot()];
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Whatever the loader prints is kept out of the test output. The text is not checked, only the
    // result and the loaded data.
    testing::internal::CaptureStderr();
    const int loaded = ktf_load_structure(&data, &file, nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_GE(loaded, 0);
    EXPECT_EQ(data.dimension, 2);
    EXPECT_EQ(data.pointCount, 15);
    EXPECT_EQ(data.triangleCount, 16);
    EXPECT_EQ(data.regions.size(), 2u);
    // Eight outline edges for each of the two regions. The interface sides count once on either
    // side.
    EXPECT_EQ(data.edgeCount, 16);
    EXPECT_EQ(data.title, "Title");
    EXPECT_NE(std::find(data.quantityIds.begin(), data.quantityIds.end(), 5), data.quantityIds.end());
}

TEST_F(Export, NeighboursAcrossSharedSidesOnly)
{
    // Two triangles sharing the side (1, 2); the third triangle stands apart.
    auto p = planarOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}},
                      {{{0, 1, 2}}, {{1, 3, 2}}, {{4, 5, 6}}});
    // The export is checked in memory, without a file, so triangles and points still have the
    // order of the planar structure.
    KDBStructure s;
    p->exportToStructure(s);
    ASSERT_EQ(s.triangleCount(), 3);
    const KDBTriangle* a = s.triangleList[0];
    const KDBTriangle* b = s.triangleList[1];
    // Across the side opposite the point that is not shared.
    EXPECT_EQ(a->neighbours[0], 1);
    // Slot k stands for the side opposite corner k, and -1024 marks a side without a neighbour. In
    // (0, 1, 2) the shared side (1, 2) is opposite corner 0, hence slot 0 above.
    EXPECT_EQ(a->neighbours[1], -1024);
    EXPECT_EQ(a->neighbours[2], -1024);
    // In (1, 3, 2) the unshared point 3 is the second corner, so the neighbour is in slot 1. The
    // slot differs between the two triangles although the side is the same.
    EXPECT_EQ(b->neighbours[1], 0);
    EXPECT_EQ(b->neighbours[0], -1024);
    EXPECT_EQ(b->neighbours[2], -1024);
    for (int32_t nb : s.triangleList[2]->neighbours)
        EXPECT_EQ(nb, -1024);
    // Only boundary edges, each under its own place in the edge list.
    int written = 0;
    for (const GDBPlanarEdge* e : p->edges) {
        // An edge keeps the index it has in the planar structure, so the interior edge leaves a
        // null entry and the later edges do not move up.
        const KDBEdge* edge = s.edge(e->index);
        EXPECT_EQ(edge != nullptr, e->boundary) << e->index;
        if (edge) {
            ++written;
            EXPECT_EQ(edge->firstPoint, e->lo);
            EXPECT_EQ(edge->secondPoint, e->hi);
        }
    }
    // Three triangles have 9 sides. The shared side takes up two of them and is not written, which
    // leaves 7.
    EXPECT_EQ(written, 7);
    EXPECT_EQ(s.regionList[0]->border.count(), 7);
}

TEST_F(Export, RegionNamesElectrodesAndMaterials)
{
    hand.region("#2", 29, true, 2, "Contact");
    hand.region("", 29, true, 3);
    hand.region("free", 55, false, 0, "Custom55");
    hand.region("nameless", 7, false, 0, "");
    // A material that exists but has no name: its region must carry no name attribute, and the
    // database must get no entry for code 7.
    hand.g->materials.back()->name.clear();
    std::unique_ptr<GDBPlanarStruct> p(new GDBPlanarStructVolumeMesh(*hand.g, kZZero, {1, 0, 0}, {0, 1, 0}));
    // The regions are added directly, without points or triangles, because only their attributes
    // and materials are exported here.
    for (GDBRegion* r : hand.g->regions)
        p->regions.push_back(new GDBPlanarRegion(p.get(), int32_t(p->regions.size()), *r));
    p->assignMaterials(*hand.g);
    KDBStructure s;
    p->exportToStructure(s);
    ASSERT_EQ(s.regionCount(), 4);
    const KDBRegion* named = s.regionList[0];
    EXPECT_STREQ(named->textAttribute43(), "#2");
    EXPECT_EQ(named->integerAttribute42(), 1);
    EXPECT_EQ(named->integerAttribute46(), 2);
    EXPECT_STREQ(named->attribute(20)->text().text(), "Contact");
    const KDBRegion* unnamed = s.regionList[1];
    // An empty name leaves the attribute out altogether; it is not stored as an empty text.
    EXPECT_FALSE(unnamed->hasAttribute(43));
    EXPECT_EQ(unnamed->integerAttribute46(), 3);
    // A region that is no electrode has no electrode attribute at all, where a stored zero would
    // also have been possible.
    EXPECT_FALSE(s.regionList[2]->hasAttribute(42));
    EXPECT_FALSE(s.regionList[3]->hasAttribute(20));
    // Material names in the table-id database, and for 50..59 in the own list too.
    ASSERT_TRUE(s.variable(29));
    EXPECT_STREQ(s.variable(29)->textAttribute(21).text(), "Contact");
    // The unnamed material got no entry, and of the codes used only 55 is in the structure's own
    // list, so the count below is 1.
    EXPECT_FALSE(s.variable(7));
    EXPECT_EQ(std::string(KDBMaterialVocabulary::materialName(s, 55).text()), "Custom55");
    EXPECT_EQ(s.materials.count(), 1);
}

TEST_F(Export, UserQuantitiesDescribeThemselves)
{
    hand.region("r", 3);
    // Ids 999 and 1300 lie just outside the range 1000 to 1299 that carries its own description,
    // and 1000 and 1299 are its two ends.
    hand.quantity(999, "Below");
    hand.quantity(1000, "Mine", true)->units = QString::fromUtf8("cm\xE2\x81\xBB\xC2\xB3");
    hand.quantity(1299, "Last");
    hand.quantity(1300, "Beyond");
    hand.quantity(1001, "");
    auto p = planarOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    KDBStructure s;
    p->exportToStructure(s);
    ASSERT_TRUE(s.variable(1000));
    EXPECT_STREQ(s.variable(1000)->textAttribute(16).text(), "Mine");
    EXPECT_EQ(QString::fromUtf8(s.variable(1000)->textAttribute(17).text()), QString::fromUtf8("cm\xE2\x81\xBB\xC2\xB3"));
    // The logarithmic flag is written as 1 or 0 for each described quantity, so a linear one has
    // the attribute too. Missing units or an empty name leave their attributes out.
    EXPECT_EQ(s.variable(1000)->integerAttribute(24), 1);
    ASSERT_TRUE(s.variable(1299));
    EXPECT_EQ(s.variable(1299)->integerAttribute(24), 0);
    EXPECT_FALSE(s.variable(1299)->hasAttribute(17));
    ASSERT_TRUE(s.variable(1001));
    EXPECT_FALSE(s.variable(1001)->hasAttribute(16));
    EXPECT_FALSE(s.variable(999));
    EXPECT_FALSE(s.variable(1300));
    // All five quantities still get a data column. Being outside the range costs a quantity its
    // description, not its values.
    EXPECT_EQ(s.KDBNodes::columnCount(), 5);
}

TEST_F(Export, TheSameSliceTwiceGivesTheSameFile)
{
    auto g = build(Fixtures::cube2());
    std::unique_ptr<GDBPlanarStruct> p(g->cutByPlane(kXHalf, {0, 1, 0}, {0, 0, 1}, false));
    // Two file names and one slice: the bytes can agree only if neither the path nor a changing
    // value such as the time gets into the file.
    ASSERT_EQ(writePlanarStructure(*p, dir.filePath("a.str")).kind(), 8);
    ASSERT_EQ(writePlanarStructure(*p, dir.filePath("b.str")).kind(), 8);
    // contents() gives an empty array for a file it cannot open, so without this check two missing
    // files would pass as equal.
    EXPECT_FALSE(contents(dir.filePath("a.str")).isEmpty());
    EXPECT_EQ(contents(dir.filePath("a.str")), contents(dir.filePath("b.str")));
}

TEST_F(Export, ASurfaceSliceHasOutlinesOnly)
{
    auto g = build(Fixtures::surfcube());
    // The plane z = 0.5, halfway up the cube.
    const double z[4] = {0, 0, 1, -0.5};
    std::unique_ptr<GDBPlanarStruct> p(g->cutByPlane(z, {1, 0, 0}, {0, 1, 0}, false));
    KDBStructure s;
    p->exportToStructure(s);
    // A surface mesh has no volume to fill, so the cut gives lines only: 8 points and 8 edges,
    // with no triangles and no nodes to hold values.
    EXPECT_EQ(s.pointCount(), 8);
    EXPECT_EQ(s.edgeCount(), 8);
    EXPECT_EQ(s.triangleCount(), 0);
    EXPECT_EQ(s.KDBNodes::nodeCount(), 0);
    EXPECT_EQ(s.regionList[0]->border.count(), 8);
}

TEST_F(Export, FailedWritesAreReportedAndKeepWhatWasThere)
{
    auto p = planarOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    const QString missing = dir.filePath("no/such/dir/s.str");
    const QKor::Error::Status status = writePlanarStructure(*p, missing);
    EXPECT_EQ(status.code(), 8);
    EXPECT_STREQ(status.title(), "Can Not Write File");
    // The missing directories must not be created on the way to the error.
    EXPECT_FALSE(QFile::exists(missing));

    // A path that is a directory.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // The target's name is already taken by a directory. The write must fail and leave the
    // directory in place.
    EXPECT_EQ(writePlanarStructure(*p, dir.filePath("folder")).code(), 8);
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());

    // A read-only file in a writable directory keeps its contents.
    const QString locked = dir.filePath("locked.str");
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept\n");
    }
    // Replacing a file by renaming another over it needs write permission on the directory only. A
    // writer that works that way must therefore respect the file's own mode separately.
    QFile::setPermissions(locked, QFile::ReadOwner);
    EXPECT_EQ(writePlanarStructure(*p, locked).code(), 8);
    EXPECT_EQ(contents(locked), QByteArray("kept\n"));
    // Nothing is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
