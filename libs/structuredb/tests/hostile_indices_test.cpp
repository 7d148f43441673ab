// Element, region, neighbour and border indices come from files: every
// structure-wide operation must cope with indices that name nothing.
#include <structuredb/kdb_listaccess.h>
#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

struct Hostile : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};
    std::ostringstream err;
    std::streambuf* saved = nullptr;
    void SetUp() override { saved = std::cerr.rdbuf(err.rdbuf()); }
    void TearDown() override { std::cerr.rdbuf(saved); }

    void points2D()
    {
        new KDBCoordinate(-1, 0, 0, 0, s.get());
        new KDBCoordinate(-1, 1, 0, 0, s.get());
        new KDBCoordinate(-1, 0, 1, 0, s.get());
        new KDBCoordinate(-1, 1, 1, 0, s.get());
    }
};

TEST_F(Hostile, TrianglesWithBadIndicesSurviveEveryOperation)
{
    points2D();
    s->newRegion(-1, 3);
    s->newRegion(3, 4); // slots 1 and 2 stay empty
    s->addTriangleByIndex(0, 1, 2, 0)->neighbours[0] = 7;
    s->addTriangleByIndex(1, 3, 99, 2)->neighbours[1] = -1023; // empty region slot, missing point
    s->addTriangleByIndex(-5, 1, 2, 40)->neighbours[2] = 1;     // region beyond the list
    s->addTriangleByIndex(0, 2, 3, -1);
    s->region(0)->addBorderElement(55);
    s->region(3)->addBorderElement(-3);
    s->setEdge(-1, 0, 77, 0);
    EXPECT_EQ(s->setEdge(-5, 0, 1, 0), -5); // names no slot: nothing is made that nobody would own
    EXPECT_EQ(s->edgeCount(), 1);

    s->validate(true);
    s->rebuildTopology(true);
    s->rebuildBorders();
    s->GarbageCollate();
    s->compactStructure();
    s->rebuildTopology(false);
    s->region(0)->addBorderElement(1000);
    s->region(0)->addBorderElement(-7);
    s->boundingBox();
    s->snapToBoundingBox(1.0, 10.0);
    s->RoundMesh(1.0, 10.0);
    s->setValue(1, 1.0);
    s->collapseToOneDimension();
    s->sortEdges();
    s->markBorderEdges();
    s->validate(true);
    SUCCEED();
}

TEST_F(Hostile, TetrahedraWithBadIndicesSurviveEveryOperation)
{
    points2D();
    new KDBCoordinate(-1, 0, 0, 1, s.get());
    s->newRegion(-1, 3);
    s->newRegion(2, 3); // slot 1 stays empty
    KDBTetrahedron* a = KDBTetrahedra::createTetrahedron(s.get(), 0, 1, 2, 4, 0);
    KDBTetrahedron* b = KDBTetrahedra::createTetrahedron(s.get(), 1, 2, 3, 400, 1);
    KDBTetrahedron* c = KDBTetrahedra::createTetrahedron(s.get(), -9, 2, 3, 4, 50);
    a->neighbours[0] = 1;
    a->neighbours[1] = 12;
    a->neighbours[2] = -1023;
    b->neighbours[3] = 0;
    c->neighbours[0] = -1024;

    s->validate(true);
    s->orientTetrahedra();
    s->checkCollapsed();
    s->rebuildTopology(true);
    s->rebuildBorders();
    s->GarbageCollate();
    s->compactStructure();
    s->region(0)->addBorderElement(1000);
    s->region(0)->addBorderElement(-7);
    s->boundingBox();
    s->snapToBoundingBox(1.0, 10.0);
    s->validate(true);
    SUCCEED();
}

TEST_F(Hostile, PrismsWithBadIndicesSurviveEveryOperation)
{
    points2D();
    s->newRegion(-1, 3);
    s->addTriangleByIndex(0, 1, 2, 0);
    double z[] = {0.0, 1.0};
    for (double v : z)
        s->zPlanes.append(v);
    s->setPrism(0, 0, 0, 0, 1);
    s->setPrism(1, 9, 0, 0, 1);   // triangle beyond the list
    s->setPrism(2, 0, 30, 5, -4); // region and planes beyond their lists
    s->setPrism(4, -1, 0, 0, 1);
    s->setPrism(5, 0, 0, -2000000000, 2000000000); // planes whose corner indices overflow
    EXPECT_EQ(s->prism(5)->cornerPoint(0), -1);
    EXPECT_EQ(s->prism(5)->cornerPoint(4), -1);
    EXPECT_EQ(s->prism(0)->cornerPoint(4), 1 + 4);

    s->orient();
    s->rebuildTopology(true);
    s->GenerateCoordinatesForAllZPlanes();
    s->rebuildTopology(true);
    s->GarbageCollate();
    s->compactStructure();
    SUCCEED();
}

} // namespace

namespace {

// A point record that repeats an index replaces the earlier point; the search
// index must not keep the deleted one.
TEST_F(Hostile, RepeatedPointIndexAfterTheOrderBroke)
{
    new KDBCoordinate(-1, 0, 0, 0, s.get());
    new KDBCoordinate(-1, 2, 0, 0, s.get());
    new KDBCoordinate(-1, 1, 0, 0, s.get()); // out of order: the index takes over
    ASSERT_EQ(s->inOrder, 0);
    new KDBCoordinate(1, 3, 0, 0, s.get()); // replaces point 1 at (2,0,0)
    new KDBCoordinate(-1, 2, 0, 0, s.get()); // searched against the index
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(s->pointCount(), 4);
    s->sortPoints(false);
    ASSERT_EQ(s->pointCount(), 4);
    EXPECT_EQ(s->coordinate(3)->x, 3.0);
}

} // namespace

namespace {

// A region record that repeats an index replaces the earlier region; nodes and
// edges that referred to it must not keep the deleted one.
TEST_F(Hostile, RepeatedRegionIndexKeepsNodesAndEdgesValid)
{
    points2D();
    KDBRegion* first = s->newRegion(0, 3);
    s->coordinate(0)->regionNode(first, nullptr);
    const int32_t e = s->setEdge(-1, 0, 1, 0);
    s->edge(e)->region = first;
    KDBRegion* second = s->newRegion(0, 4);
    ASSERT_EQ(s->region(0), second);
    EXPECT_EQ(s->coordinate(0)->nodeAt(0)->region, second);
    EXPECT_EQ(s->coordinate(0)->nodeAt(0)->effectiveMaterial(), 4);
    EXPECT_EQ(s->edge(e)->region, second);
    s->validate(true);
    s->propagateRegionsToPoints();
    s->rebuildTopology(true);
}

} // namespace

namespace {

// Probe and electrode numbers from files are shown 1-based even at the integer limit.
TEST_F(Hostile, OneBasedNamesAtTheIntegerLimit)
{
    EXPECT_EQ(std::string(KDBListAccess::probe(*s, 2147483647)->name.text()), "#2147483648");
    EXPECT_EQ(std::string(s->electrodeName(2147483647).text()), "#2147483648");
    EXPECT_EQ(std::string(s->electrodeName(2).text()), "#03");
}

} // namespace

namespace {

// A corrupt count parameter sizes the lists ahead by a bounded amount only;
// the lists still grow past it as elements arrive.
TEST_F(Hostile, CountParametersReserveBoundedRoom)
{
    for (int32_t id : {3, 4, 9, 10, 15, 16})
        s->setParameter(id, 2.1e9);
    const int32_t bound = 1 << 22;
    EXPECT_LE(s->points.capacity(), bound);
    EXPECT_LE(s->nodes.capacity(), bound);
    EXPECT_LE(s->regionList.capacity(), bound);
    EXPECT_LE(s->items.capacity(), bound);
    EXPECT_LE(s->prismList.capacity(), bound);
    EXPECT_LE(s->edgeList.capacity, uint32_t(bound));
    EXPECT_GE(s->points.capacity(), 100000);
}

} // namespace

namespace {

// A prism whose region index names an empty slot or no region gives its
// corners no node (a node without a region would be a stray dummy node).
TEST_F(Hostile, PrismsOfMissingRegionsMakeNoNodes)
{
    points2D();
    s->newRegion(0, 3);
    s->newRegion(2, 3); // slot 1 stays empty
    s->addTriangleByIndex(0, 1, 2, 1);
    s->zPlanes.append(0.0);
    s->zPlanes.append(1.0);
    s->setPrism(0, 0, 1, 0, 1);
    s->setPrism(1, 0, 7, 0, 1);
    s->GenerateCoordinatesForAllZPlanes();
    s->registerCornerNodes();
    s->registerCornerNodes();
    EXPECT_EQ(s->nodeCount(), 0);
    s->setPrism(0, 0, 2, 0, 1);
    s->registerCornerNodes();
    EXPECT_EQ(s->nodeCount(), 6);
    EXPECT_EQ(s->coordinate(4 + 1)->nodeCount(), 1);
}

} // namespace

namespace {

// Value arrays always hold one value per column: replacing the column list
// keeps the values a node has and never lets a later read run past them.
TEST_F(Hostile, ReplacingTheColumnListKeepsValueArraysInStep)
{
    points2D();
    KDBRegion* r = s->newRegion(0, 3);
    const int32_t one[] = {2};
    s->addValueColumns(1, one, nullptr, nullptr, nullptr);
    const double v[] = {7.0};
    KDBNode* n = s->coordinate(0)->regionNode(r, v);
    const int32_t three[] = {2, 5, 600};
    s->setValueColumns(3, three);
    EXPECT_EQ(n->values[0], 7.0);
    EXPECT_EQ(n->values[2], 0.0);
    EXPECT_EQ(n->zPlane(), 0);
    s->setValueColumns(1, one);
    EXPECT_EQ(n->values[0], 7.0);
    s->setValueColumns(0, nullptr);
    EXPECT_EQ(n->zPlane(), -1);
}

} // namespace
