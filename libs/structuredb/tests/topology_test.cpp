/*
 * Holds a KDBStructure to its rules for grids, extrusion and triangle topology. Grid tests set
 * numbered parameters or give counts and bounds, let the structure make lines and then points, and
 * compare indexes, coordinates and return codes. Extrusion tests hang nodes on one layer of points
 * and see them handed out to the z planes. The topology tests start from two hand-linked
 * triangles, because rebuilding, garbage collection and compaction work on those links, regions
 * and indexes. Many expected numbers follow from the order in which points, regions and elements
 * were added.
 */
#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh structure, so parameters, lines and counters start anew.
struct Grid : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};

    // Copies one axis (0 to 2 for x, y, z) into a vector, so that a whole axis compares, and
    // prints on failure, in one expectation.
    std::vector<double> lines(int axis) const
    {
        const KDBArray<double>& l = s->gridLines[axis];
        return std::vector<double>(l.data(), l.data() + l.count());
    }
};

// Three x lines between 0 and 2 lie (2 - 0) / (3 - 1) = 1 apart. The axes without a count get one
// line at 0, which makes 3 x 1 x 1 points. Of the four parameters set, the three that describe the
// grid are used up and 42 stays.
TEST_F(Grid, SecondFormFromCountAndBounds)
{
    s->setValue(701, 3);
    s->setValue(703, 0);
    s->setValue(704, 2);
    s->setValue(42, 1);
    EXPECT_EQ(s->generateGridFromParameters(), 3);
    EXPECT_EQ(lines(0), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(lines(1), (std::vector<double>{0}));
    EXPECT_EQ(lines(2), (std::vector<double>{0}));
    EXPECT_EQ(s->pointCount(), 3);
    EXPECT_EQ(s->gridCount, 3);
    EXPECT_EQ(s->parameterCount(), 1);
    EXPECT_EQ(s->coordinate(2)->x, 2.0);
    EXPECT_EQ(s->triangleCount(), 0);
    // A single y line encloses no cell, so there is nothing to triangulate and the result is 1,
    // where the 3 x 3 grid further down gives 0.
    EXPECT_EQ(s->buildGridPoints(), 1);
    s->compactPoints(); // with a grid the area follows its lines
    EXPECT_EQ(s->min[1], 0.0);
    EXPECT_EQ(s->max[1], 0.0);
    EXPECT_EQ(s->max[0], 2.0);
    // Only x has an extent here; the flat y and z axes add no faces.
    EXPECT_EQ(s->realFaces, uint32_t(KDBSimulationArea::MinX | KDBSimulationArea::MaxX));
}

// Parameter 713 overrules the count in 701: no lines are made, and building or updating points
// without lines answers -1.
TEST_F(Grid, NoGridParameterWins)
{
    s->setValue(701, 3);
    s->setValue(713, 1);
    EXPECT_EQ(s->generateGridFromParameters(), 0);
    EXPECT_EQ(s->gridCount, 0);
    EXPECT_EQ(s->buildGridPoints(), -1);
    EXPECT_EQ(s->updateGridPoints(), -1);
    KDBStructure empty;
    EXPECT_EQ(empty.generateGridFromParameters(), 0);
}

// With no bounds on any axis, the lines lie at their own index: 0, 1, 2.
TEST_F(Grid, FirstFormWithoutBounds)
{
    s->setValue(608, 2);
    s->setValue(609, 2);
    s->setValue(610, 3);
    EXPECT_EQ(s->generateGridFromParameters(), 12);
    EXPECT_EQ(lines(0), (std::vector<double>{0, 1}));
    EXPECT_EQ(lines(1), (std::vector<double>{0, 1}));
    EXPECT_EQ(lines(2), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(s->contains(608)); // the first form's counts stay
    // Points run along x first, then y, then z, so the last one is 1 + 2 * (1 + 2 * 2) = 11, on
    // the third z line.
    EXPECT_EQ(s->coordinate(11)->z, 2.0);
}

// The reader makes the grid from its parameters after every parameter
// record: the same counts and bounds make no line again (counted), other
// bounds or counts make them anew, and so do lines changed since by other
// hands.
TEST_F(Grid, TheSameParametersMakeNoLineAgain)
{
    s->setValue(608, 4);
    s->setValue(609, 3);
    EXPECT_EQ(s->generateGridFromParameters(), 12);
    // The counter adds up lines over the three axes, not points; z adds its single line.
    EXPECT_EQ(s->gridLinesMade, 4 + 3 + 1);
    EXPECT_EQ(s->generateGridFromParameters(), 12);
    EXPECT_EQ(s->gridLinesMade, 4 + 3 + 1);
    // Other bounds (the second form's, which are used up) and other counts.
    s->setValue(703, 0);
    s->setValue(704, 3);
    EXPECT_EQ(s->generateGridFromParameters(), 12);
    EXPECT_EQ(s->gridLinesMade, 2 * (4 + 3 + 1));
    const std::vector<double> x{0, 1, 2, 3};
    EXPECT_EQ(lines(0), x);
    // The bounds parameters were used up by the call before, yet this one still finds nothing
    // changed: the structure compares with the bounds it made the lines from.
    EXPECT_EQ(s->generateGridFromParameters(), 12);
    EXPECT_EQ(s->gridLinesMade, 2 * (4 + 3 + 1));
    // Y comes out as 0, 0 and not 0, 1 because the x bounds still hold: once one axis has bounds,
    // an axis without them collapses to 0. A changed y count makes the x and z lines anew too,
    // hence 4 + 2 + 1.
    s->setValue(609, 2);
    EXPECT_EQ(s->generateGridFromParameters(), 8);
    const std::vector<double> y{0, 0}; // no bounds on y
    EXPECT_EQ(lines(1), y);
    EXPECT_EQ(s->gridLinesMade, 2 * (4 + 3 + 1) + (4 + 2 + 1));
    // Lines moved or cleared since are made again from the parameters.
    for (const auto& change : {std::function<void()>([&] { s->gridLines[0][3] = 9; }),
                               std::function<void()>([&] { s->gridLines[1].clear(); })}) {
        change();
        // Read after the change, so that just the lines made by the next call are counted.
        // Touching one axis costs all seven lines again.
        const int64_t before = s->gridLinesMade;
        EXPECT_EQ(s->generateGridFromParameters(), 8);
        EXPECT_EQ(s->gridLinesMade, before + 4 + 2 + 1);
        EXPECT_EQ(lines(0), x);
        EXPECT_EQ(lines(1), y);
    }
}

// A count of 1e12 does not fit a 32-bit integer and is held at 2147483647. The refusal must come
// before anything is made, so points and lines both stay empty.
TEST_F(Grid, HugeCountsAreRefused)
{
    s->setValue(701, 1e12);
    s->setValue(702, 1e12);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s->generateGridFromParameters(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 matches at the start or not at all, which makes this a
    // prefix test.
    EXPECT_EQ(err.rfind("Warning: Bad grid size detected: 2147483647 x 2147483647 x 1 lines make ", 0), 0u) << err;
    EXPECT_NE(err.find(" points, more than the " + std::to_string(KDBCoordinates::maxGridPoints) + " a grid may hold\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(s->pointCount(), 0);
    EXPECT_EQ(s->gridLines[0].count(), 0);
}

// The arguments are count, first and last for x, y and z. Point indexes are x + 3 * y, so the
// lower-left cell has corners 0, 1, 4, 3 and the lower-right one 1, 2, 5, 4; four cells give eight
// triangles.
TEST_F(Grid, TriangulatedWithMirroredDiagonals)
{
    s->generateGridLines(3, 0, 2, 3, 0, 2, 1, 0, 0);
    EXPECT_EQ(s->buildGridPoints(), 0);
    ASSERT_EQ(s->triangleCount(), 8);
    // Lower-left cell (left of the flip line x = 1): (ll, lr, ul), (lr, ur, ul).
    const KDBTriangle* t0 = s->triangleList[0];
    EXPECT_EQ((std::vector<int>{t0->points[0], t0->points[1], t0->points[2]}), (std::vector<int>{0, 1, 3}));
    // Lower-right cell: (ll, ur, ul), (ll, lr, ur).
    const KDBTriangle* t2 = s->triangleList[2];
    EXPECT_EQ((std::vector<int>{t2->points[0], t2->points[1], t2->points[2]}), (std::vector<int>{1, 5, 4}));
    for (int i = 0; i < 8; ++i) {
        const KDBTriangle* t = s->triangleList[i];
        // A positive area means the corners run counter-clockwise, whichever way the diagonal
        // goes.
        EXPECT_GT(t->doubleArea(), 0) << i;
        for (int k = 0; k < 3; ++k) {
            const int n = t->neighbours[k];
            if (n < 0)
                continue;
            // Each link is answered, across an edge of the same two points.
            const KDBTriangle* o = s->triangleList[n];
            // Finds the slot in which the neighbour names this triangle; a one-sided link leaves
            // -1.
            int back = -1;
            for (int m = 0; m < 3; ++m)
                if (o->neighbours[m] == i)
                    back = m;
            ASSERT_GE(back, 0) << i << " " << k;
            // Neighbour k lies across the edge opposite corner k. For triangle 0 with corners 0,
            // 1, 3, slot 0 stands for the edge from 1 to 3. The two triangles may name the edge's
            // ends in either order.
            const int a = t->points[(k + 1) % 3], b = t->points[(k + 2) % 3];
            const int c = o->points[(back + 1) % 3], d = o->points[(back + 2) % 3];
            EXPECT_TRUE((a == c && b == d) || (a == d && b == c)) << i << " " << k;
        }
    }
    // Eight triangles have 24 sides. The 3 x 3 grid has two edges on each of its four borders, so
    // 8 sides have no neighbour and the other 16 pair up.
    int outer = 0;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            outer += s->triangleList[i]->neighbours[k] == -1;
    EXPECT_EQ(outer, 8);
}

TEST_F(Grid, FindPointLocatesGridPointsArithmetically)
{
    s->generateGridLines(3, 0, 2, 2, 0, 1, 1, 0, 0);
    s->buildGridPoints();
    KDBCoordinate probe(-1, 1.0, 1.0, 0, nullptr);
    int32_t position = -1;
    EXPECT_TRUE(s->findPoint(&probe, 0, 1, &position));
    EXPECT_EQ(position, 4);
    KDBCoordinate near(-1, 2.0 + 1e-9, 0.0, 0, nullptr);
    EXPECT_TRUE(s->findPoint(&near, 1, 1e6, &position));
    EXPECT_EQ(position, 2);
    s->gridLines[0][1] = 1.5;
    // Carries the moved line over to the existing points.
    EXPECT_EQ(s->updateGridPoints(), 0);
    EXPECT_EQ(s->coordinate(1)->x, 1.5);
}

TEST_F(Grid, ExtrusionAlongZPlanes)
{
    const int32_t ids[] = {600, 7};
    s->addValueColumns(2, ids, nullptr, nullptr, nullptr);
    KDBRegion* r = s->newRegion(-1, 1);
    for (int i = 0; i < 3; ++i)
        new KDBCoordinate(-1, i, 0, 0, s.get());
    // The first value, in column 600, is the plane number and the second is the payload. Point 1
    // thus holds three nodes in one region, told apart by layer.
    for (int z = 0; z < 3; ++z) {
        const double v[] = {double(z), 10.0 * z};
        s->coordinate(1)->regionLayerNode(r, z, v);
    }
    s->zPlanes.append(0.0);
    s->zPlanes.append(1.0);
    s->zPlanes.append(3.0);
    EXPECT_EQ(s->GenerateCoordinatesForAllZPlanes(), 0);
    // A second call finds the extrusion done and answers 1 without adding points; a structure
    // without planes answers -1.
    EXPECT_EQ(s->GenerateCoordinatesForAllZPlanes(), 1);
    ASSERT_EQ(s->pointCount(), 9);
    EXPECT_EQ(s->layerStride(), 3);
    // Point p of plane k is found at p + k * layerStride(), here 1 + 2 * 3. Its z of 3.0 comes
    // from zPlanes, not from the plane number 2 in the node.
    EXPECT_EQ(s->coordinate(7)->x, 1.0);
    EXPECT_EQ(s->coordinate(7)->z, 3.0);
    EXPECT_EQ(s->coordinate(1)->nodeCount(), 1);
    ASSERT_EQ(s->coordinate(4)->nodeCount(), 1);
    ASSERT_EQ(s->coordinate(7)->nodeCount(), 1);
    EXPECT_EQ(s->coordinate(7)->nodeAt(0)->values[0], 20.0); // the z column is gone
    EXPECT_EQ(s->coordinate(7)->nodeAt(0)->point, s->coordinate(7));
    EXPECT_EQ(s->zColumn, -1);
    EXPECT_EQ(s->columnCount(), 1);
    EXPECT_EQ(s->min[2], 0.0);
    EXPECT_EQ(s->max[2], 3.0);
    KDBStructure none;
    EXPECT_EQ(none.GenerateCoordinatesForAllZPlanes(), -1);
}

// A layered point carries a node for every plane: each goes to its plane's
// point in one pass over them, a node of plane -1 leaves its point, and one
// of the first plane or of a plane there is not stays; the counters follow.
TEST_F(Grid, ExtrusionGivesEveryPlaneItsNodes)
{
    constexpr int32_t kPlanes = 200;
    const int32_t ids[] = {600, 7};
    s->addValueColumns(2, ids, nullptr, nullptr, nullptr);
    KDBRegion* r = s->newRegion(-1, 1);
    for (int i = 0; i < 2; ++i)
        new KDBCoordinate(-1, i, 0, 0, s.get());
    for (int z = 0; z < kPlanes; ++z) {
        const double v[] = {double(z), 10.0 * z};
        s->coordinate(0)->regionLayerNode(r, z, v);
        s->zPlanes.append(double(z));
    }
    // Planes run from 0 to 199, so -1 and 200 both lie outside, but just the node of -1 is taken
    // off its point.
    const double away[] = {-1.0, -5.0};
    const double beyond[] = {double(kPlanes), -7.0};
    KDBNode* leaving = s->coordinate(1)->addMaterialNode(2, away);
    s->coordinate(1)->addMaterialNode(3, beyond);
    ASSERT_EQ(s->coordinate(0)->nodeCount(), kPlanes);
    ASSERT_EQ(s->coordinate(1)->nodeCount(), 2);
    EXPECT_EQ(s->GenerateCoordinatesForAllZPlanes(), 0);
    ASSERT_EQ(s->pointCount(), 2 * kPlanes);
    for (int z = 0; z < kPlanes; ++z) {
        // With two points to a plane, the copies of point 0 have even indexes and those of point 1
        // odd ones.
        KDBCoordinate* p = s->coordinate(2 * z);
        ASSERT_EQ(p->nodeCount(), 1) << "plane " << z;
        EXPECT_EQ(p->regionNodeCount, 1);
        EXPECT_EQ(p->nodeAt(0)->point, p);
        EXPECT_EQ(p->nodeAt(0)->values[0], 10.0 * z); // the z column is gone
        EXPECT_EQ(s->coordinate(2 * z + 1)->nodeCount(), z == 0 ? 1 : 0);
    }
    KDBCoordinate* second = s->coordinate(1);
    ASSERT_EQ(second->nodeCount(), 1);
    EXPECT_EQ(second->nodeAt(0)->values[0], -7.0);
    EXPECT_EQ(second->materialNodeCount, 1);
    EXPECT_EQ(leaving->point, second); // taken out of its list alone
}

// The member initialisers run in declaration order, and that order matters: regions and points
// must exist before the triangles that name them by index. Points a to e get indexes 0 to 4; e
// lies on the shared diagonal but belongs to no triangle.
struct Topology : Grid {
    // Two triangles over the unit square, regions 0 and 1, surface at y = 0.
    int32_t pt(double x, double y) { return (new KDBCoordinate(-1, x, y, 0, s.get()))->index; }
    KDBRegion* r0 = s->newRegion(-1, 1);
    KDBRegion* r1 = s->newRegion(-1, 2);
    int a = pt(0, 0), b = pt(1, 0), c = pt(0, 1), d = pt(1, 1), e = pt(0.5, 0.5);
    KDBTriangle* t0 = s->addTriangleByIndex(a, b, c, 0);
    KDBTriangle* t1 = s->addTriangleByIndex(b, d, c, 1);

    void SetUp() override
    {
        // Slots face the corner of the same number: t0's slot 0 is the diagonal from b to c,
        // shared with t1, slot 1 the edge x = 0 and slot 2 the edge y = 0. In t1 the diagonal is
        // slot 1, opposite d.
        t0->neighbours[0] = 1;
        t0->neighbours[1] = -1025;
        t0->neighbours[2] = -1023;
        t1->neighbours[0] = -1025;
        t1->neighbours[1] = 0;
        t1->neighbours[2] = -1024;
    }
};

// The kind is a sum of bits: a has 1 (real face) + 2 (boundary) + 4 (surface), d has 1 + 2 + 8
// (back face). Point e gains bit 2 once it has nodes in two regions.
TEST_F(Topology, PointKindsAfterRebuild)
{
    s->coordinate(e)->regionNode(r0, nullptr);
    s->rebuildTopology(false);
    EXPECT_EQ(s->coordinate(a)->pointKind, 7u); // minimum-y face: real face, surface, boundary
    EXPECT_EQ(s->coordinate(e)->pointKind, 0u); // interior, one node
    s->coordinate(e)->regionNode(r1, nullptr);
    s->rebuildTopology(false);
    EXPECT_EQ(s->coordinate(e)->pointKind, 2u); // interior, on an interface
    EXPECT_EQ(s->coordinate(d)->pointKind & 8u, 8u); // the back face
    // A point with a single node keeps the boundary bit when it lies on a real face.
    ASSERT_EQ(s->coordinate(d)->nodeCount(), 1);
    EXPECT_EQ(s->coordinate(d)->pointKind, 11u);
    // Point b is a corner of both triangles, so the rebuild gave it a node in each region.
    EXPECT_EQ(s->coordinate(b)->nodeInRegion(r0)->regionIndex(), 0);
    EXPECT_EQ(s->coordinate(b)->nodeInRegion(r1)->regionIndex(), 1);
}

TEST_F(Topology, RebuildGivesNodesValuesFromTheirPoint)
{
    const int32_t ids[] = {3};
    s->addValueColumns(1, ids, nullptr, nullptr, nullptr);
    const double v[] = {4.5};
    s->coordinate(b)->regionNode(r0, v);
    s->rebuildTopology(true);
    // The node made for region 1 takes its values from the one b already had in region 0; d had no
    // node to take them from and starts at 0.
    ASSERT_NE(s->coordinate(b)->nodeInRegion(r1)->values, nullptr);
    EXPECT_EQ(s->coordinate(b)->nodeInRegion(r1)->values[0], 4.5);
    EXPECT_EQ(s->coordinate(d)->nodeInRegion(r1)->values[0], 0.0);
}

TEST_F(Topology, GarbageCollectionRemovesUnusedPointsAndNodes)
{
    s->rebuildTopology(false);
    s->coordinate(e)->regionNode(r0, nullptr); // e is used by no element
    KDBNode* stray = s->coordinate(a)->regionNode(r1, nullptr); // a is not in region 1
    (void)stray;
    // Counted with both extra nodes in place: one goes along with the unused point e, the other
    // because no triangle of region 1 touches a.
    const int nodesBefore = s->nodeCount();
    s->GarbageCollate();
    EXPECT_EQ(s->pointCount(), 4);
    EXPECT_EQ(s->nodeCount(), nodesBefore - 2);
    // A region in which the point has no node yields the shared default node, not null.
    EXPECT_EQ(s->coordinate(a)->nodeInRegion(r1), &s->defaultNode);
    EXPECT_EQ(s->coordinate(a)->nodeInRegion(r0)->regionIndex(), 0);
    for (int i = 0; i < s->nodeCount(); ++i)
        EXPECT_EQ(s->node(i)->index, i);

    // A later point drops its index by one everywhere.
    KDBStructure t;
    // The points lie on a parabola, so that 0, 2 and 3 span a real triangle. Point 1 is unused;
    // its removal turns the corners 0, 2, 3 into 0, 1, 2.
    for (int i = 0; i < 4; ++i)
        new KDBCoordinate(-1, i, i * i, 0, &t);
    t.newRegion(-1, 1);
    t.addTriangleByIndex(0, 2, 3, 0);
    t.GarbageCollate();
    ASSERT_EQ(t.pointCount(), 3);
    const KDBTriangle* tri = t.triangleList[0];
    EXPECT_EQ((std::vector<int>{tri->points[0], tri->points[1], tri->points[2]}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t.coordinate(1)->x, 2.0);
}

TEST_F(Topology, GarbageCollectionWaitsForExtrudedPrisms)
{
    s->rebuildTopology(false);
    s->setPrism(0, 0, 0, 0, 1);
    // Sets the marks beforehand to show that a refused collection still clears them, while the
    // unused point e stays.
    for (int i = 0; i < s->pointCount(); ++i)
        s->coordinate(i)->flags |= KDBObjectFlags::Marked;
    testing::internal::CaptureStderr();
    s->GarbageCollate();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GarbageCollate not supported with prisms until \nGenerateCoordinatesForAllZPlanes() is called.\n");
    EXPECT_EQ(s->pointCount(), 5);
    EXPECT_FALSE(s->coordinate(0)->flags & KDBObjectFlags::Marked);
}

TEST_F(Topology, CompactingRegionsRenumbersEveryElement)
{
    KDBRegion* r2 = s->newRegion(-1, 3);
    s->addTriangleByIndex(a, b, e, 2);
    s->setPrism(0, 2, 2, 0, 1);
    KDBTetrahedra::createTetrahedron(s.get(), a, b, c, d, 2);
    s->appendEdge(a, b, 0);
    s->edge(0)->region = r1;
    KDBNode* n = s->coordinate(a)->regionNode(r1, nullptr);
    // Clearing Defined is what makes compaction drop r1, so r2 moves from index 2 to 1.
    r1->flags &= ~KDBObjectFlags::Defined;
    s->compactStructure();
    ASSERT_EQ(s->regionCount(), 2);
    EXPECT_EQ(s->region(1), r2);
    EXPECT_EQ(r2->index, 1);
    EXPECT_EQ(r2->id, 1);
    EXPECT_EQ(s->triangleList[2]->region, 1);
    EXPECT_EQ(s->prism(0)->region, 1);
    EXPECT_EQ(s->items[0]->region, 1);
    // Whatever pointed to the dropped region is detached according to how it refers to it: a
    // triangle's index becomes -1, an edge's pointer null, and a node falls back to the default
    // region.
    EXPECT_EQ(s->triangleList[1]->region, -1); // its region is gone
    EXPECT_EQ(s->edge(0)->region, nullptr);
    EXPECT_EQ(n->region, s->defaultRegion);
}

} // namespace
