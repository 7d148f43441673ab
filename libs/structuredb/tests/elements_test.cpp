/*
 * Checks the three element kinds of a structure: triangles, tetrahedra and prisms that extrude
 * triangles between z planes. The Mesh fixture supplies an empty structure; tests add points,
 * build elements from the returned indices, set neighbour links by hand and run one operation such
 * as splitting, orienting, collapsing or compacting. In triangles and tetrahedra alike, neighbour
 * k lies across the side opposite corner k, so whatever reorders corners must reorder neighbours
 * with them. A neighbour of -1 is unknown, and -1023 to -1025 are boundary markers. Retired
 * elements keep their slots, which is why counts and liveness are checked separately.
 */
#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Mesh : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};

    // Index -1 lets the structure number the point; tests rely on these numbers running upwards
    // from 0.
    int32_t point(double x, double y, double z = 0.0) { return (new KDBCoordinate(-1, x, y, z, s.get()))->index; }
    std::string printed(const KDBTriangle* t, bool close)
    {
        std::ostringstream out;
        t->print(out, close);
        return out.str();
    }
    static std::vector<int> pts(const KDBTriangle* t) { return {t->points[0], t->points[1], t->points[2]}; }
    static std::vector<int> nbs(const KDBTriangle* t) { return {t->neighbours[0], t->neighbours[1], t->neighbours[2]}; }
    // Counts entries that are not retired, since a split leaves the old triangles in the list.
    // Each slot is dereferenced, so the list must have no empty one.
    int live() const
    {
        int n = 0;
        for (int i = 0; i < s->triangleCount(); ++i)
            n += !s->triangleList[i]->isRetired();
        return n;
    }
};

TEST_F(Mesh, TriangleLookupFallsBackToBuiltIns)
{
    // No points exist here: a triangle can be added and looked up without its corners being
    // resolved.
    s->addTriangleByIndex(0, 1, 2, 0);
    EXPECT_EQ(s->triangle(-1024)->region, -1024);
    EXPECT_EQ(s->triangle(-1025)->region, -1025);
    EXPECT_EQ(s->triangle(-1023)->region, -1023);
    // Indices that are neither a marker nor in the list, -7 and 1 here, reach the default
    // triangle, recognisable by its region -2.
    EXPECT_EQ(s->triangle(-7)->region, -2);
    EXPECT_EQ(s->triangle(1)->region, -2);
    EXPECT_EQ(s->triangle(-1024)->flags, KDBObjectFlags::Placeholder);
    EXPECT_EQ(s->triangle(-1024)->index(), -1024);
    EXPECT_EQ(s->triangle(0)->index(), 0);
}

TEST_F(Mesh, OrientAndPrint)
{
    // Taken as a, c, b the corners run clockwise, which makes the doubled area negative.
    const int a = point(0, 0), b = point(1, 0), c = point(0, 1);
    KDBTriangle* t = s->addTriangleByIndex(a, c, b, 2);
    t->neighbours[0] = 10;
    t->neighbours[1] = 11;
    t->neighbours[2] = 12;
    EXPECT_LT(t->doubleArea(), 0);
    // The qualified name picks the triangle list's own orient; the prism test calls s->orient(),
    // which deals with the prisms' planes.
    s->KDBTriangles::orient();
    EXPECT_EQ(pts(t), (std::vector<int>{a, b, c}));
    // Corners 1 and 2 were exchanged, so neighbours 1 and 2 change places as well and each stays
    // opposite its corner.
    EXPECT_EQ(nbs(t), (std::vector<int>{10, 12, 11}));
    EXPECT_EQ(s->KDBTriangles::oriented, 1);

    // Three more triangles and four filler points, so that the one printed below is #4 with
    // corners #7 to #9.
    for (int i = 0; i < 3; ++i)
        s->addTriangleByIndex(a, b, c, 0);
    for (int i = 3; i < 7; ++i)
        point(i, i);
    point(0, 0);
    point(1, 0);
    point(0, 1);
    KDBTriangle* t4 = s->addTriangleByIndex(7, 8, 9, 2);
    t4->neighbours[0] = -1025;
    t4->neighbours[1] = -1;
    t4->neighbours[2] = 3;
    // Without close the last parenthesis is left off; the two expected strings differ in nothing
    // else.
    EXPECT_EQ(printed(t4, false), "#4(reg=#2,v=(#7(0,0),#8(1,0),#9(0,1)),nb=(#-1025,#-1,#3)");
    EXPECT_EQ(printed(t4, true), "#4(reg=#2,v=(#7(0,0),#8(1,0),#9(0,1)),nb=(#-1025,#-1,#3))");
}

TEST_F(Mesh, InsertPointSnapsToACorner)
{
    const int a = point(0, 0), b = point(1, 0), c = point(0, 1);
    KDBTriangle* t = s->addTriangleByIndex(a, b, c, 0);
    std::vector<KDBTriangle*> made;
    // The target lies 0.0001 from b, inside the tolerance of 0.01, so b itself comes back and
    // nothing is created or split.
    EXPECT_EQ(t->insertPoint(1.0001, 0.0, &made, 0.01), s->coordinate(b));
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(s->triangleCount(), 1);
    EXPECT_EQ(s->pointCount(), 3);
}

TEST_F(Mesh, InsertPointInsideMakesThreeLinkedTriangles)
{
    const int a = point(0, 0), b = point(3, 0), c = point(0, 3);
    s->newRegion(-1, 1);
    KDBTriangle* t = s->addTriangleByIndex(a, b, c, 0);
    t->neighbours[0] = -1025;
    t->neighbours[1] = -1024;
    t->neighbours[2] = -1023;
    std::vector<KDBTriangle*> made;
    // (1, 1) is the centroid: each of the three new triangles has a doubled area of 3, a third of
    // the original's 9.
    KDBCoordinate* P = t->insertPoint(1, 1, &made, 1e-9);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(P->x, 1.0);
    EXPECT_TRUE(t->isRetired());
    EXPECT_EQ(pts(made[0]), (std::vector<int>{P->index, a, b}));
    // The original keeps index 0 and the new ones are 1 to 3. Across a-b, opposite the new point,
    // the original's marker -1023 is inherited; the other two sides link to triangles 3 and 2.
    EXPECT_EQ(nbs(made[0]), (std::vector<int>{-1023, 3, 2}));
    EXPECT_EQ(nbs(made[1]), (std::vector<int>{-1024, 1, 3}));
    EXPECT_EQ(nbs(made[2]), (std::vector<int>{-1025, 2, 1}));
    for (KDBTriangle* n : made)
        EXPECT_GT(n->doubleArea(), 0);
}

TEST_F(Mesh, InsertPointOnASharedEdgeSplitsBothTriangles)
{
    // Two triangles sharing the edge (0,0)-(2,0).
    const int a = point(0, 0), b = point(2, 0), c = point(1, 1), d = point(1, -1);
    s->newRegion(-1, 1);
    s->newRegion(-1, 2);
    // Both run counter-clockwise, so they pass the shared edge in opposite directions, and in both
    // it joins corners 0 and 1. That makes it neighbour 2 on either side.
    KDBTriangle* up = s->addTriangleByIndex(a, b, c, 0);
    KDBTriangle* down = s->addTriangleByIndex(b, a, d, 1);
    up->neighbours[2] = 1;
    down->neighbours[2] = 0;
    std::vector<KDBTriangle*> made;
    KDBCoordinate* P = up->insertPoint(1, 0, &made, 1e-9);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_TRUE(up->isRetired());
    EXPECT_TRUE(down->isRetired());
    EXPECT_EQ(live(), 4);
    // The last two pieces come from the lower triangle and keep its region, so a split on an
    // interface between regions does not mix them.
    EXPECT_EQ(made[2]->region, 1);
    EXPECT_EQ(made[3]->region, 1);
    for (KDBTriangle* n : made) {
        EXPECT_GT(n->doubleArea(), 0);
        EXPECT_EQ(n->points[0], P->index);
        // Every inner link points back.
        for (int k = 0; k < 3; ++k) {
            // Negative entries are the outer sides, whose neighbours were never set, so there is
            // no triangle to look back from.
            const int nb = n->neighbours[k];
            if (nb < 0)
                continue;
            const KDBTriangle* other = s->triangle(nb);
            const std::vector<int> back = nbs(other);
            EXPECT_NE(std::find(back.begin(), back.end(), n->index()), back.end());
        }
    }
}

TEST_F(Mesh, InsertPointOnAnEdgeWithAnUnknownNeighbour)
{
    const int a = point(0, 0), b = point(2, 0), c = point(1, 1);
    KDBTriangle* t = s->addTriangleByIndex(a, b, c, 0);
    std::vector<KDBTriangle*> made;
    // The point lies on a-b, whose neighbour is unknown, so just this triangle is halved. The
    // halves are not linked to each other either: all their neighbours read -1.
    t->insertPoint(1, 0, &made, 1e-9);
    ASSERT_EQ(made.size(), 2u);
    for (KDBTriangle* n : made)
        EXPECT_EQ(nbs(n), (std::vector<int>{-1, -1, -1}));
}

TEST_F(Mesh, CollapseDegenerateTriangles)
{
    const int a = point(0, 0), b = point(1, 0), c = point(1, 1);
    s->addTriangleByIndex(a, b, c, 0);     // 0: a live neighbour
    s->addTriangleByIndex(a, c, c, 0);     // 1: V1 and V2 the same point
    s->addTriangleByIndex(c, b, a, 0);     // 2: another neighbour
    s->triangleList[1]->neighbours[1] = 0; // across V2-V0
    s->triangleList[1]->neighbours[2] = 2; // across V0-V1
    s->triangleList[0]->neighbours[0] = 1;
    s->triangleList[2]->neighbours[0] = 1;
    // Zero area but three distinct corners, at x = 0, 2 and 5: unlike triangle 1 it has no
    // zero-length side and must survive the collapse.
    const int collinear = point(2, 0), far = point(5, 0);
    s->addTriangleByIndex(a, collinear, far, 0); // 3: a sliver with a middle point
    KDBIndexMap pointMap(0), triangleMap(0);
    // Each point starts out standing for itself; the collapse then redirects those it merges.
    for (int i = 0; i < s->pointCount(); ++i)
        pointMap.set(i, i);
    KDBEdgeLists edges;
    edges[{c, c}] = {7};
    s->triangleList[2]->points[0] = a; // keep the neighbour counter-clockwise
    s->triangleList[2]->points[2] = c;
    s->collapseDegenerate(&pointMap, &edges, &triangleMap);
    EXPECT_TRUE(s->triangleList[1]->isRetired());
    EXPECT_EQ(triangleMap(1), -1);
    // With triangle 1 gone, the triangles on its two remaining sides become each other's
    // neighbours: 0 now names 2, and 2 names 0.
    EXPECT_EQ(s->triangleList[0]->neighbours[0], 2);
    EXPECT_EQ(s->triangleList[2]->neighbours[0], 0);
    // The extra parentheses keep the macro from splitting its argument at the comma in the braces.
    // An erased key would pass too, as operator[] recreates it empty.
    EXPECT_TRUE((edges[{c, c}].empty()));
    EXPECT_FALSE(s->triangleList[3]->isRetired());
    EXPECT_TRUE(s->triangleList[3]->isDefined());
    EXPECT_EQ(triangleMap(3), 3);
}

TEST_F(Mesh, CollapseMapsCoincidingPointsToTheSmallest)
{
    const int a = point(0, 0), b = point(1, 0), c = point(1, 0);
    s->addTriangleByIndex(a, b, c, 0);
    KDBIndexMap pointMap(0);
    for (int i = 0; i < 3; ++i)
        pointMap.set(i, i);
    // The edge lists and the triangle map may be null. Points 1 and 2 coincide at (1, 0), so 2 is
    // mapped to 1.
    s->collapseDegenerate(&pointMap, nullptr, nullptr);
    EXPECT_EQ(pointMap(c), b);
    EXPECT_EQ(pointMap(b), b);
}

TEST_F(Mesh, BoundaryNodesAndEdgeClassification)
{
    const int a = point(0, 0), b = point(1, 0), c = point(0, 1);
    KDBRegion* r = s->newRegion(-1, 1);
    KDBTriangle* t = s->addTriangleByIndex(a, b, c, 0);
    s->classifyBoundaryEdge(t, 2); // a-b lies on y = min: the surface face
    EXPECT_EQ(t->neighbours[2], -1023);
    s->classifyBoundaryEdge(t, 1); // c-a on x = min: another real face
    EXPECT_EQ(t->neighbours[1], -1025);
    // The sloping side b-c lies on neither boundary line tested above and is left unknown.
    t->neighbours[0] = -1;
    s->registerBoundaryNodes();
    for (int p : {a, b, c})
        EXPECT_EQ(s->coordinate(p)->nodeInRegion(r)->regionIndex(), 0);
    // Corner a belongs to both classified sides, so it carries both bits; c touches just the x =
    // min side and is checked for bit 1 alone.
    EXPECT_EQ(s->coordinate(a)->pointKind & 5u, 5u); // surface node, on a real face
    EXPECT_EQ(s->coordinate(c)->pointKind & 1u, 1u);
    EXPECT_EQ(s->coordinate(c)->nodeCount(), 1);
    // b ends the surface side a-b and so has a second node besides the one in r; c is not on that
    // side and has one.
    EXPECT_EQ(s->coordinate(b)->nodeCount(), 2);

    // An index outside the point list must not end up at the shared default point, which would
    // otherwise collect nodes from bad triangles.
    s->triangleList[0]->points[1] = 999; // a bad index touches nothing
    s->registerBoundaryNodes();
    EXPECT_EQ(s->defaultPoint.nodeCount(), 0);
}

TEST_F(Mesh, RemapRegionsAndClear)
{
    s->addTriangleByIndex(0, 1, 2, 1);
    // Region -1 means none here and must still be -1 after the remapping, whereas region 1 becomes
    // 0.
    s->addTriangleByIndex(0, 1, 2, -1);
    KDBIndexMap map(3, -1);
    map.set(1, 0);
    s->KDBTriangles::remapRegions(map);
    EXPECT_EQ(s->triangleList[0]->region, 0);
    EXPECT_EQ(s->triangleList[1]->region, -1);
    EXPECT_EQ(s->appendCopy(s->triangleList[0]), 2);
    s->clear();
    EXPECT_EQ(s->triangleCount(), 0);
}

// --- tetrahedra

struct Tetrahedra : Mesh {
    KDBTetrahedron* tet(int a, int b, int c, int d, int region = 0)
    {
        return KDBTetrahedra::createTetrahedron(s.get(), a, b, c, d, region);
    }
    // Returns what validation writes to standard error, an empty string meaning no complaint.
    // Captures cannot be nested, so call it outside any other capture.
    std::string validating(KDBTetrahedron* t)
    {
        testing::internal::CaptureStderr();
        s->validateTetrahedron(*t);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Tetrahedra, LookupAndIndex)
{
    KDBTetrahedron* t = tet(0, 1, 2, 3);
    EXPECT_EQ(s->tetrahedron(-1024)->region, -1024);
    EXPECT_EQ(s->tetrahedron(1)->region, -2);
    EXPECT_EQ(s->tetrahedron(-5)->region, -2);
    EXPECT_EQ(s->tetrahedron(0), t);
    EXPECT_EQ(s->tetrahedronIndex(t), 0);
    KDBTetrahedron stray(0, 1, 2, 3, 0);
    // A tetrahedron outside the list has index -1. So have the built-in ones, unlike the built-in
    // triangles, whose index() gives their marker.
    EXPECT_EQ(s->tetrahedronIndex(&stray), -1);
    EXPECT_EQ(s->tetrahedronIndex(s->tetrahedron(-1024)), -1);
    KDBTetrahedron* loose = KDBTetrahedra::createTetrahedron(nullptr, 0, 1, 2, 3, 0);
    // Made without a structure, it goes to the process-wide list. That list may already hold
    // entries from elsewhere, so the expected index is taken from its count rather than fixed at
    // 0.
    EXPECT_EQ(KDBTetrahedra::defaultList->tetrahedronIndex(loose), KDBTetrahedra::defaultList->tetrahedronCount() - 1);
    EXPECT_EQ(s->tetrahedronIndex(loose), -1);
}

// Tetrahedra stay where they were made while the list grows past its
// blocks, and each index reaches its own.
TEST_F(Tetrahedra, EntriesKeepTheirPlaceAcrossBlocks)
{
    // Two full blocks and three entries of a third, so both block boundaries are crossed while
    // first is still held.
    const int32_t n = 2 * KDBTetrahedronStore::blockSize + 3;
    KDBTetrahedron* first = tet(0, 1, 2, 3, 7);
    KDBTetrahedron* last = nullptr;
    for (int32_t i = 1; i < n; ++i)
        last = tet(i, i + 1, i + 2, i + 3, i);
    EXPECT_EQ(s->tetrahedronCount(), n);
    EXPECT_EQ(s->tetrahedron(0), first);
    EXPECT_EQ(first->region, 7);
    EXPECT_EQ(s->tetrahedron(n - 1), last);
    // These indices sit on either side of the first block boundary and near both ends, where a
    // wrong split into block and offset would show.
    for (int32_t i : {1, KDBTetrahedronStore::blockSize - 1, KDBTetrahedronStore::blockSize, n - 1}) {
        EXPECT_EQ(s->items[i]->corners[0], i);
        EXPECT_EQ(s->items[i]->region, i);
        EXPECT_EQ(s->tetrahedronIndex(s->items[i]), i);
    }
    EXPECT_EQ(s->tetrahedron(n)->region, -2);
    s->releaseTetrahedra();
    EXPECT_EQ(s->tetrahedronCount(), 0);
    EXPECT_EQ(s->tetrahedron(0)->region, -2);
}

// Blocks after the first are backed by large pages, except the one where a
// reserved count ends part way (a large page would be resident whole).
TEST(TetrahedronStore, LargePagesSpareTheBlockWhereTheReservationEnds)
{
    const int32_t b = KDBTetrahedronStore::blockSize;
    struct Case {
        int32_t reserved;
        int32_t block;
        bool large;
    };
    // Block 0 is refused in each case listed. Reserving one and a half blocks ends inside block 1,
    // which is refused too; reserving exactly two fills block 1, which is then allowed.
    const Case cases[] = {
        {0, 0, false},     {0, 1, true},          {0, 7, true},           // nothing reserved
        {b + b / 2, 0, false}, {b + b / 2, 1, false}, {b + b / 2, 2, true}, // ends inside block 1
        {2 * b, 1, true},  {2 * b, 2, true},                              // ends on a block's end
        {3, 0, false},     {3, 1, true},                                  // a small list
    };
    for (const Case& c : cases) {
        KDBTetrahedronStore store;
        store.reserveAtLeast(c.reserved);
        EXPECT_EQ(store.largePagesFor(c.block), c.large) << "reserved " << c.reserved << ", block " << c.block;
    }
}

TEST_F(Tetrahedra, Orientation)
{
    const int o = point(0, 0, 0), x = point(1, 0, 0), y = point(0, 1, 0), z = point(0, 0, 1);
    KDBTetrahedron* left = tet(o, y, x, z);
    KDBTetrahedron* right = tet(o, x, y, z);
    left->neighbours[2] = 5;
    EXPECT_LT(s->tetrahedronVolume(*left), 0);
    // The value is the plain determinant, six times the geometric volume of 1/6, so compare its
    // sign or scale it before use.
    EXPECT_DOUBLE_EQ(s->tetrahedronVolume(*right), 1.0);
    testing::internal::CaptureStderr();
    s->checkCollapsed();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: KDB collapsing tetrahedron not currently supported.\n       Structure is probably unusable.\n");
    // Exchanging corners 2 and 3 turns (o, y, x, z) into (o, y, z, x), which is positive.
    // Neighbour 5 moves from slot 2 to slot 3 with its corner, and right, already positive, is
    // untouched.
    s->orientTetrahedra();
    EXPECT_EQ(left->corners[2], z);
    EXPECT_EQ(left->corners[3], x);
    EXPECT_EQ(left->neighbours[3], 5);
    EXPECT_EQ(right->corners[2], y);
    testing::internal::CaptureStderr();
    s->checkCollapsed();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Tetrahedra, Validation)
{
    const int o = point(0, 0, 0), x = point(1, 0, 0), y = point(0, 1, 0), z = point(0, 0, 1), w = point(1, 1, 1);
    KDBTetrahedron* dup = tet(1, 2, 3, 1);
    EXPECT_EQ(validating(dup), "\nTetrahedra #0\n#0(reg=#0,v=(#1(1,0,0),#2(0,1,0),#3(0,0,1),#1(1,0,0))"
                               "Tetrahedron contains duplicate vertices.\n");
    KDBTetrahedron* a = tet(o, x, y, z);
    KDBTetrahedron* b = tet(w, x, y, z);
    // a and b share the face x-y-z. Each has its lone corner first, so both links sit in slot 0,
    // and validation is silent while they agree.
    a->neighbours[0] = 2; // face x-y-z, opposite o
    b->neighbours[0] = 1;
    EXPECT_EQ(validating(a), "");
    EXPECT_EQ(validating(b), "");
    b->neighbours[0] = -1;
    const std::string noBack = validating(a);
    EXPECT_NE(noBack.find("Neighbor #0 is has no reference back.\nTetrahedra #2\n#2(reg=#0"), std::string::npos)
        << noBack;
    // The list holds three tetrahedra, so 40 names none and must be reported without being
    // followed.
    a->neighbours[1] = 40;
    EXPECT_NE(validating(a).find("Neighbor #1 is out of range.\n"), std::string::npos);
    a->neighbours[1] = -1;
    b->neighbours[0] = 1;
    a->neighbours[0] = -1;
    // The face opposite corner 3 of a is o-x-y, of which b has just x and y: hence 2 matching
    // points where a shared face needs 3.
    a->neighbours[3] = 2; // the shared face is opposite corner 0, not 3
    b->neighbours[0] = 1;
    const std::string few = validating(a);
    EXPECT_NE(few.find("Neighbor #3 only has 2 matching points."), std::string::npos) << few;

    // Region 0 now exists but its points have no nodes, so the check of the whole list reports
    // tetrahedron 1 at point 0.
    KDBRegion* r = s->newRegion(-1, 1);
    (void)r;
    testing::internal::CaptureStderr();
    s->validateTetrahedra();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("No node exists for GetIndex()=1 point=0 reg=#0(id=0,mat=1)."), std::string::npos) << err;
}

// --- prisms

TEST_F(Mesh, PrismsSetCompactAndOrient)
{
    const int a = point(0, 0), b = point(1, 0), c = point(0, 1);
    s->addTriangleByIndex(a, c, b, 0); // clockwise
    s->zPlanes.append(0.0);
    s->zPlanes.append(1.0);
    s->setPrism(0, 0, 0, 0, 1);
    s->setPrism(1, 0, 0, 0, 1);
    // Index 5 grows the list from two entries to six and leaves 2 to 4 null.
    KDBPrism* p = s->setPrism(5, 0, 0, 0, 1);
    EXPECT_EQ(s->prismCount(), 6);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(s->prism(i), nullptr);
    EXPECT_EQ(s->setPrism(5, 0, 3, 1, 0), p); // an existing prism takes the new values
    EXPECT_EQ(p->region, 3);
    // Dropping the empty slots moves p from 5 to 2. The prism object stays where it is, so p
    // remains valid, but a stored index would not.
    s->compact();
    EXPECT_EQ(s->prismCount(), 3);
    EXPECT_EQ(p->index, 2);
    EXPECT_EQ(s->prism(2), p);

    // The signs multiply: a clockwise triangle with its planes reversed gives a positive volume,
    // while q, with its planes in order, is negative.
    EXPECT_GT(p->volume(), 0); // clockwise triangle, planes upside down
    KDBPrism* q = s->prism(0);
    EXPECT_LT(q->volume(), 0);
    // The negative prism q is turned by exchanging its planes, 0 and 1 becoming 1 and 0; p was
    // positive and keeps its own.
    s->orient();
    EXPECT_EQ(q->lowerPlane, 1);
    EXPECT_EQ(q->upperPlane, 0);
    EXPECT_EQ(p->lowerPlane, 1);

    std::ostringstream open, closed;
    p->print(open, false);
    p->print(closed, true);
    EXPECT_EQ(open.str(), "#2(");
    EXPECT_EQ(closed.str(), "#2()");
}

TEST_F(Mesh, PrismCornersAndRemapping)
{
    s->addTriangleByIndex(10, 11, 12, 0);
    KDBPrism* p = s->setPrism(0, 0, 0, 1, 2);
    s->zPlanePointCount = 100;
    // Corners 0 to 2 lie on the lower plane and 3 to 5 on the upper. Corner 4 is triangle point 11
    // on plane 2, so 2 * 100 + 11 = 211; corner 0 is 1 * 100 + 10 = 110.
    EXPECT_EQ(p->cornerPoint(4), 211);
    EXPECT_EQ(p->cornerPoint(0), 110);

    KDBPrism* none = s->setPrism(1, -1, 0, 0, 1);
    KDBPrism* gone = s->setPrism(2, 5, 0, 0, 1);
    KDBPrism* retired = s->setPrism(3, 0, 0, 0, 1);
    retired->flags |= KDBObjectFlags::Retired;
    // Triangle 0 survives and the rest map to -1, so the prism on triangle 5 loses its base and is
    // retired, as is the one that had none.
    KDBIndexMap map(6, -1);
    map.set(0, 0);
    s->remapTriangles(&map);
    // The call empties the map it is given, so a caller that needs it afterwards has to keep a
    // copy.
    EXPECT_EQ(map.count(), 0);
    EXPECT_TRUE(none->isRetired());
    EXPECT_TRUE(gone->isRetired());
    EXPECT_FALSE(p->isRetired());
    EXPECT_EQ(retired->triangle, 0);
    s->compact();
    EXPECT_EQ(s->prismCount(), 1);
}

TEST_F(Mesh, PrismCornerNodes)
{
    const int a = point(0, 0), b = point(1, 0), c = point(0, 1);
    KDBRegion* r = s->newRegion(-1, 1);
    s->addTriangleByIndex(a, b, c, 0);
    // The comparisons serve as coordinates: i = 0, 1, 2 gives (0, 0), (1, 0), (0, 1) at z = 1.
    // Point i + 3 therefore lies above point i, as a plane size of 3 requires.
    for (int i = 0; i < 3; ++i)
        point(i == 1, i == 2, 1.0); // the upper layer's points
    s->zPlanes.append(0.0);
    s->zPlanes.append(1.0);
    s->zPlanePointCount = 3;
    s->setPrism(0, 0, 0, 0, 1);
    s->registerCornerNodes();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s->coordinate(i)->nodeInRegion(r)->regionIndex(), 0) << i;
}

} // namespace
