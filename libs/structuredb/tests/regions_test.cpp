/*
 * Checks the region side of a KDBStructure: how regions are looked up, created and numbered, how
 * their attributes turn into electrodes, and how coordinates are rounded, snapped and collapsed to
 * one dimension. The later tests build small meshes by hand and let rebuildBorders derive each
 * region's border from the elements and their neighbour numbers. Tests work on a fresh structure
 * from the fixture, refer to points by index, and compare border lists, edge counts and captured
 * stderr text.
 */
#include <structuredb/kdb_structure.h>

#include <testsupport/cpu_growth.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Regions : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};

    // Passing -1 lets the structure give the point the next free index. Only that index is kept
    // here; the point itself is reached again through s->coordinate().
    int32_t point(double x, double y, double z = 0.0) { return (new KDBCoordinate(-1, x, y, z, s.get()))->index; }
    static std::vector<int> border(const KDBRegion* r)
    {
        return std::vector<int>(r->border.data(), r->border.data() + r->border.count());
    }
    std::vector<std::string> electrodes() const
    {
        // Goes through electrodeName() rather than the raw list, so an electrode without a stored
        // name appears under its "#" number.
        std::vector<std::string> v;
        for (int i = 0; i < s->electrodeCount(); ++i)
            v.push_back(s->electrodeName(i).text());
        return v;
    }
};

TEST_F(Regions, BuiltInsAnswerSpecialAndUnknownNumbers)
{
    EXPECT_EQ(s->region(-1023)->material, 0);
    EXPECT_EQ(s->region(-1024)->material, -1024);
    EXPECT_EQ(s->region(-1025)->material, -1025);
    // Numbers that match no region still give a usable region, not null: an unknown negative
    // number and an index past the end both lead to -2.
    EXPECT_EQ(s->region(-5)->material, -2);
    EXPECT_EQ(s->region(3)->index, -2); // beyond the list
    EXPECT_EQ(s->findRegionById(12345), s->defaultRegion);
    EXPECT_EQ(s->findRegionById(-1023), s->ambientRegion);
    EXPECT_EQ(s->region(-1023)->flags, KDBObjectFlags::Placeholder);
}

TEST_F(Regions, NewRegionAppendsReplacesAndLeavesGaps)
{
    for (int i = 0; i < 3; ++i)
        s->newRegion(-1, 1);
    KDBRegion* r = s->newRegion(-1, 4);
    EXPECT_EQ(r->index, 3);
    EXPECT_EQ(r->id, 3);
    EXPECT_EQ(r->material, 4);
    // Asking for index 6 when four regions exist stretches the list to seven and leaves null at 4
    // and 5, so code walking regionList must expect null entries.
    s->newRegion(6, 4);
    EXPECT_EQ(s->regionCount(), 7);
    EXPECT_EQ(s->regionList[4], nullptr);
    EXPECT_EQ(s->regionList[5], nullptr);
    // From here on r dangles; only the returned pointer may be used for region 3.
    KDBRegion* replacement = s->newRegion(3, 9); // the old region 3 is destroyed
    EXPECT_EQ(s->region(3), replacement);
    // The material argument counts only when the region has to be made: region 6 exists, so it
    // keeps 4 and ignores the 1.
    EXPECT_EQ(s->regionById(6, 1)->material, 4);
    KDBRegion* made = s->regionById(40, 8);
    EXPECT_EQ(made->index, 40);
    EXPECT_EQ(s->regionById(-1024, 8), s->backSideRegion);
    EXPECT_EQ(s->regionForMaterial(9), replacement);
    // No region has material 77, so one is appended after index 40, the highest so far.
    KDBRegion* fresh = s->regionForMaterial(77);
    EXPECT_EQ(fresh->index, 41);
    std::ostringstream out;
    s->region(3)->print(out, true);
    EXPECT_EQ(out.str(), "#3(id=3,mat=9)");
}

// A mesh of one region per cell appends thousands: the list grows with them,
// not with 1.5 to the power of their count.
TEST_F(Regions, AppendingManyRegionsKeepsTheListProportional)
{
    const int32_t count = 5000;
    for (int32_t i = 0; i < count; ++i)
        s->newRegion(-1, 1);
    EXPECT_EQ(s->regionCount(), count);
    EXPECT_LE(s->regionList.capacity(), 2 * count);
    EXPECT_EQ(s->region(count - 1)->index, count - 1);
}

// Every region record and every node record names a region by its number;
// a file of a region for every cell finds each at its place, not by a walk
// over the regions before it.
TEST(RegionsCost, RegionsNamedByTheirNumberAreFoundInLinearTime)
{
    auto name = [](int64_t n) {
        KDBStructure s;
        for (int32_t k = 0; k < n; ++k)
            s.regionById(k, 3 + k % 2);
        // The second pass only looks up: every number exists by now, so the material 0 passed here
        // creates nothing.
        for (int32_t k = 0; k < n; ++k)
            ASSERT_EQ(s.regionById(k, 0)->id, k);
        EXPECT_EQ(s.regionCount(), n);
    };
    // Linear work grows 8 times for 8 times the regions; walking the list at each lookup would
    // grow nearer 64 times.
    EXPECT_LT(ZpTest::cpuGrowth(name, 4000, 8), 8 * ZpTest::kNearLinearMargin);
}

TEST_F(Regions, Attributes)
{
    KDBRegion* r = s->newRegion(-1, 3);
    EXPECT_EQ(r->integerAttribute42(), 0);
    EXPECT_EQ(r->textAttribute43(), nullptr);
    EXPECT_TRUE(r->nameAttribute().isEmptyHandle());
    EXPECT_EQ(r->attribute(19)->type(), KorFileItemType::None);
    r->setIntegerAttribute42(2);
    r->setIntegerAttribute42(1); // overwrites
    r->setIntegerAttribute46(5);
    r->setTextAttribute43("anode");
    r->setNameAttribute(DW_String::fromCString("Silicon"));
    EXPECT_EQ(r->integerAttribute42(), 1);
    EXPECT_EQ(r->integerAttribute46(), 5);
    EXPECT_STREQ(r->textAttribute43(), "anode");
    EXPECT_STREQ(r->nameAttribute().text(), "Silicon");
    EXPECT_STREQ(r->materialName().text(), "Silicon");
    // Five set calls leave four keys, because the second call for 42 replaces the first value
    // instead of adding an entry.
    EXPECT_EQ(r->attributeKeys.count(), 4);
    // Without a name of its own a region asks the material vocabulary.
    EXPECT_STREQ(s->newRegion(-1, 3)->materialName().text(), "Silicon");
}

TEST_F(Regions, ElectrodeNames)
{
    char* stored = new char[4];
    std::strcpy(stored, "top");
    s->electrodeNames.append(stored);
    char* empty = new char[1];
    empty[0] = 0;
    s->electrodeNames.append(empty);
    // Null entries keep electrodePoints as long as electrodeNames; an electrode may have a name
    // and no point list.
    s->electrodePoints.append(nullptr);
    s->electrodePoints.append(nullptr);
    EXPECT_STREQ(s->electrodeName(0).text(), "top");
    // An empty name falls back to the electrode's number, counted from one and padded to two
    // digits: index 1 gives "#02". An index past the list gets the same treatment.
    EXPECT_STREQ(s->electrodeName(1).text(), "#02");
    EXPECT_STREQ(s->electrodeName(2).text(), "#03");
}

TEST_F(Regions, ElectrodesFromAttributes)
{
    // Three regions flagged by attribute 42, with neither a name nor a number of their own, share
    // the single electrode "#1".
    for (int i = 0; i < 3; ++i)
        s->newRegion(-1, 1)->setIntegerAttribute42(1);
    s->collectElectrodes();
    EXPECT_EQ(electrodes(), (std::vector<std::string>{"#1"}));

    std::unique_ptr<KDBStructure> t(new KDBStructure());
    KDBRegion* r = t->newRegion(-1, 1);
    r->setIntegerAttribute42(1);
    // The number in the name decides the position: "#4" lands fourth, and the three places before
    // it are filled with "#1" to "#3".
    r->setTextAttribute43("#4");
    t->collectElectrodes();
    // electrodes() reads s, so the new structure is swapped in; r stays valid because its
    // structure only changes owner.
    s.swap(t);
    EXPECT_EQ(electrodes(), (std::vector<std::string>{"#1", "#2", "#3", "#4"}));

    std::unique_ptr<KDBStructure> u(new KDBStructure());
    KDBRegion* named = u->newRegion(-1, 1);
    named->setIntegerAttribute42(1);
    // Attribute 46 gives the position counted from one, so "drain" comes second and the first
    // place gets a made-up name. The -1 below keeps that region out of the list.
    named->setIntegerAttribute46(2);
    named->setTextAttribute43("drain");
    KDBRegion* skipped = u->newRegion(-1, 1);
    skipped->setIntegerAttribute42(1);
    skipped->setIntegerAttribute46(-1);
    u->collectElectrodes();
    s.swap(u);
    EXPECT_EQ(electrodes(), (std::vector<std::string>{"#1", "drain"}));

    testing::internal::CaptureStderr();
    KDBIndexMap map(0);
    s->renumberElectrodePoints(map);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Electrode #1\n appears to have no points.\nWarning: Electrode #2\n appears to have no points.\n");
    s->electrodePoints[0] = new KDBArray<int32_t>(100);
    s->electrodePoints[0]->append(3);
    s->electrodePoints[0]->append(9);
    // Five entries, all -1 except 3, which maps to 1. Point 3 becomes 1, while 9 lies beyond the
    // map and becomes -1; the entry stays in the list rather than being removed.
    KDBIndexMap shift(5, -1);
    shift.set(3, 1);
    testing::internal::CaptureStderr();
    s->renumberElectrodePoints(shift);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ((*s->electrodePoints[0])[0], 1);
    EXPECT_EQ((*s->electrodePoints[0])[1], -1);
}

TEST_F(Regions, RoundingToAGrid)
{
    // The grid step is 1.0 / 10.0 = 0.1, so 0.26 goes to 0.3. With a size of zero there is no grid
    // and the value comes back unchanged.
    EXPECT_DOUBLE_EQ(KDBRegions::roundToGrid(0.26, 1.0, 10.0), 0.3);
    EXPECT_EQ(KDBRegions::roundToGrid(0.0, 1.0, 10.0), 0.0);
    EXPECT_EQ(KDBRegions::roundToGrid(0.26, 0.0, 10.0), 0.26);

    point(0.26, 0);
    point(1.04, 0.98);
    // Dimension 3 is set only to draw the warning; the points are rounded all the same.
    s->setDimension(3);
    testing::internal::CaptureStderr();
    s->RoundMesh(1.0, 10.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: KDB: KDBRegions::RoundMesh() is only support for 2d.\n"
              "              It will almost certainly break in 3D mode.\n");
    EXPECT_DOUBLE_EQ(s->coordinate(0)->x, 0.3);
    EXPECT_DOUBLE_EQ(s->coordinate(1)->y, 1.0);
}

TEST_F(Regions, BoxesAndSnapping)
{
    const int a = point(0.02, 0), b = point(1.0, 0), c = point(1.0, 0.97), d = point(0.5, 0.5);
    KDBRegion* r = s->newRegion(-1, 1);
    r->addBorderElement(s->appendEdge(a, b, 0));
    r->addBorderElement(s->appendEdge(b, c, 0));
    // Only two edges exist, so the box and the snapping must pass over this entry.
    r->addBorderElement(77); // names no edge
    const KDBBox box = s->boundingBox();
    EXPECT_EQ(box.lo[0], 0.02);
    EXPECT_EQ(box.hi[1], 0.97);
    EXPECT_TRUE(s->region(-1023)->boundingBox().isEmpty());
    // The box runs from x = 0.02 to y = 0.97; its limits round to 0.0 and 1.0, and points lying on
    // them move along. Point d is inside and stays put.
    s->snapToBoundingBox(1.0, 10.0);
    EXPECT_EQ(s->coordinate(a)->x, 0.0);
    EXPECT_EQ(s->coordinate(c)->y, 1.0);
    EXPECT_EQ(s->coordinate(d)->x, 0.5);
    EXPECT_EQ(s->min[0], 0.0);
    EXPECT_EQ(s->max[1], 1.0);
}

TEST_F(Regions, CollapseAOneDimensionalFileStoredAs2D)
{
    // A strip 0..1 in x, 0..2 in y; the minimum-x side carries the layers.
    const int p0 = point(0, 0), p1 = point(0, 1), p2 = point(0, 2), q0 = point(1, 0), q2 = point(1, 2);
    KDBRegion* lower = s->newRegion(-1, 1);
    KDBRegion* upper = s->newRegion(-1, 2);
    // Each region gets one edge along x = 0 and one across the strip. Only the first kind survives
    // the collapse, which leaves one edge per region.
    lower->addBorderElement(s->appendEdge(p0, p1, 0));
    lower->addBorderElement(s->appendEdge(p0, q0, 0));
    upper->addBorderElement(s->appendEdge(p1, p2, 0));
    upper->addBorderElement(s->appendEdge(p2, q2, 0));
    s->addTriangleByIndex(p0, q0, p1, 0);
    s->setParameter(1, 1);
    ASSERT_EQ(s->dimension(), 2);
    s->collapseToOneDimension();
    EXPECT_EQ(s->dimension(), 1);
    EXPECT_EQ(s->triangleCount(), 0);
    ASSERT_EQ(s->edgeCount(), 2);
    EXPECT_EQ(border(lower).size(), 1u);
    EXPECT_EQ(border(upper).size(), 1u);
    EXPECT_EQ(s->edge(border(lower)[0])->region, lower);
    EXPECT_EQ(s->edge(border(upper)[0])->region, upper);
}

// The members are initialised in order, points before the triangles that name them. The triangles
// carry region numbers 0 and 1 before such regions exist; each test creates the regions it needs.
struct Borders : Regions {
    // Two triangles sharing the side (1,0)-(0,1); the square (0,0)-(1,1).
    int a = point(0, 0), b = point(1, 0), c = point(0, 1), d = point(1, 1);
    KDBTriangle* t0 = s->addTriangleByIndex(a, b, c, 0);
    KDBTriangle* t1 = s->addTriangleByIndex(b, d, c, 1);

    void SetUp() override
    {
        // Entry i is the neighbour across the side opposite corner i. For t0 (a, b, c), entry 0
        // lies across b-c, where t1 is; t1 (b, d, c) answers with entry 1, opposite d.
        t0->neighbours[0] = 1;
        t0->neighbours[1] = -1025;
        t0->neighbours[2] = -1023;
        t1->neighbours[0] = -1025;
        t1->neighbours[1] = 0;
        t1->neighbours[2] = -1024;
    }
};

TEST_F(Borders, TwoRegionsShareOneSide)
{
    KDBRegion* r0 = s->newRegion(-1, 1);
    KDBRegion* r1 = s->newRegion(-1, 2);
    s->appendEdge(a, d, 0); // discarded by the rebuild
    s->rebuildBorders();
    // Four outer sides plus the diagonal, which is stored once and listed in both borders.
    EXPECT_EQ(s->edgeCount(), 5);
    EXPECT_EQ(border(r0).size(), 3u);
    EXPECT_EQ(border(r1).size(), 3u);
    int shared = 0;
    for (int e : border(r0))
        for (int f : border(r1))
            shared += e == f;
    EXPECT_EQ(shared, 1);
    int surface = 0;
    for (int i = 0; i < s->edgeCount(); ++i)
        surface += s->edge(i)->kind == KDBEdge::OuterSurface;
    // Only the side a-b carries -1023, so just one edge counts as outer surface.
    EXPECT_EQ(surface, 1);
}

TEST_F(Borders, OneRegionKeepsItsOuterSides)
{
    // With both triangles in one region the diagonal is no longer a border, leaving the four sides
    // of the square.
    t1->region = 0;
    KDBRegion* r0 = s->newRegion(-1, 1);
    s->rebuildBorders();
    EXPECT_EQ(s->edgeCount(), 4);
    EXPECT_EQ(border(r0).size(), 4u);
}

TEST_F(Borders, BackSideElectrodeCollectsTheBackFace)
{
    t1->region = 0;
    s->newRegion(-1, 1);
    KDBRegion* first = s->newRegion(-1, 3);
    KDBRegion* second = s->newRegion(-1, 3);
    first->setIntegerAttribute42(2);
    second->setIntegerAttribute42(2);
    testing::internal::CaptureStderr();
    s->rebuildBorders();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: multiple back-side electrodes found. \nOnly the first will contain mesh points.\n");
    // The back face is y = max: the side (1,1)-(0,1).
    ASSERT_EQ(border(second).size(), 1u);
    EXPECT_TRUE(border(first).empty());
    const KDBEdge* e = s->edge(border(second)[0]);
    EXPECT_EQ(e->firstPoint, c);
    EXPECT_EQ(e->secondPoint, d);
}

TEST_F(Borders, WithoutRegionsNothingChanges)
{
    s->appendEdge(a, d, 0);
    s->rebuildBorders();
    EXPECT_EQ(s->edgeCount(), 1);
}

TEST_F(Regions, TetrahedronFacesBecomeBorderTriangles)
{
    const int o = point(0, 0, 0), x = point(1, 0, 0), y = point(0, 1, 0), z = point(0, 0, 1), w = point(1, 1, 1);
    KDBRegion* r0 = s->newRegion(-1, 1);
    KDBRegion* r1 = s->newRegion(-1, 2);
    KDBTetrahedron* t0 = KDBTetrahedra::createTetrahedron(s.get(), o, x, y, z, 0);
    KDBTetrahedron* t1 = KDBTetrahedra::createTetrahedron(s.get(), w, x, y, z, 1);
    // Entry 0 is the face opposite the first corner, so o and w both look across x-y-z. Two times
    // four faces less the shared one gives seven triangles, and in 3D the borders list triangles
    // instead of edges.
    t0->neighbours[0] = 1;
    t1->neighbours[0] = 0;
    ASSERT_EQ(s->dimension(), 3);
    s->rebuildBorders();
    EXPECT_EQ(s->triangleCount(), 7);
    EXPECT_EQ(border(r0).size(), 4u);
    EXPECT_EQ(border(r1).size(), 4u);
}

} // namespace
