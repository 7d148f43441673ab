// Mesh queries locate what the user points at and set what the plots show:
// a point found in the wrong triangle, a margin on the wrong side, a range
// that ignores a point without nodes or a value read from the wrong record
// gives a wrong readout. Regular meshes come from file parameters and must
// refuse what cannot be a grid.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/statictables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Each test fills a fresh slot by hand: the helpers write through s, while the functions under
// test get the slot's index or, for the extent and regular mesh checks, s itself. The data set
// keeps counts beside its vectors, so a test that changes a list must also bring its count up to
// date. s points into the slot table and must not be used after TearDown gives the slot back.
struct Mesh : ::testing::Test {
    int index = -1;
    KTFStructure* s = nullptr;
    void SetUp() override
    {
        // The fatal assertion keeps a negative index from reaching ktf_slots, and gtest then skips
        // the test body.
        index = ktf_newslot();
        ASSERT_GE(index, 0);
        s = ktf_slots[index];
    }
    void TearDown() override { ktf_freeslot(index); }

    // Replaces the whole point list and sets pointCount to match. The box and the node values are
    // left as they were.
    void points(std::initializer_list<KTFPoint> list)
    {
        s->points = list;
        s->pointCount = int(s->points.size());
    }
    // Ids and values are two parallel lists: the value at position k belongs to the id at position
    // k, so both must grow together. An id given twice is stored twice.
    void junk(int id, double value)
    {
        s->junkIds.push_back(id);
        KTFParameter p;
        p.value = value;
        s->junkParameters.push_back(p);
        s->junkCount = int(s->junkIds.size());
    }
    // Ids 701 to 706 carry the node counts in x and y, then the x limits and the y limits. 706 is
    // added last, so removing the last entry drops the upper y limit.
    void regularMesh(double nx, double ny, double x0, double x1, double y0, double y1)
    {
        junk(701, nx);
        junk(702, ny);
        junk(703, x0);
        junk(704, x1);
        junk(705, y0);
        junk(706, y1);
    }
};

// a, b, c run counter-clockwise, and passing c before b reverses them. A strictly inner point such
// as (0.25, 0.25) is found either way, but a point on a side or corner counts only for the
// counter-clockwise order: (0.5, 0.5) lies on the side from b to c and gives true, then false.
TEST(PointInTriangle, OrientationDecidesWhetherSidesCount)
{
    const KTFPoint a{0, 0}, b{1, 0}, c{0, 1};
    struct Case {
        KTFPoint p;
        bool counterClockwise;
        bool clockwise;
    } cases[] = {
        {{0.25, 0.25}, true, true},
        {{0.5, 0}, true, false},
        {{0, 0}, true, false},
        {{0.5, 0.5}, true, false},
        {{1, 1}, false, false},
        {{-0.1, 0.5}, false, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ktf_pointintriangle(k.p, a, b, c), k.counterClockwise) << k.p.x << "," << k.p.y;
        EXPECT_EQ(ktf_pointintriangle(k.p, a, c, b), k.clockwise) << k.p.x << "," << k.p.y;
    }
}

// The unit square is split along the diagonal from point 0 to point 2. (0.5, 0.5) lies on that
// diagonal and belongs to both triangles, (0.2, 0.8) only to the second.
TEST_F(Mesh, FindTriangleReturnsTheEarlierOfTwoOnASharedSide)
{
    points({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    s->triangles = {KTFTriangle{0, 1, 2, 0, 0, 0, 0, 1, 0}, KTFTriangle{0, 2, 3, 0, 0, 0, 0, 2, 0}};
    s->triangleCount = 2;
    EXPECT_EQ(ktf_findtriangle(index, {0.5, 0.5}), 0);
    EXPECT_EQ(ktf_findtriangle(index, {0.2, 0.8}), 1);
    EXPECT_EQ(ktf_findtriangle(index, {2, 2}), -1);
    // After the swap the answer is still 0 although entry 0 is now the other triangle, so the list
    // position decides and not the triangle's stored number.
    std::swap(s->triangles[0], s->triangles[1]);
    EXPECT_EQ(ktf_findtriangle(index, {0.5, 0.5}), 0);
    s->triangles[0].point2 = 40; // a corner naming no point is never a match
    EXPECT_EQ(ktf_findtriangle(index, {0.2, 0.8}), -1);
}

// Degenerate is judged by coordinates and not by indices: points 0 and 2 are different entries
// that both lie at (0, 0), so triangle 0 is passed over and the search for point 0 goes on to
// triangle 2.
TEST_F(Mesh, TriangleWithCornerSkipsDegenerateTriangles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    points({{0, 0}, {1, 0}, {0, 0}, {0, 1}, {nan, 0}, {nan, 0}});
    s->triangles = {KTFTriangle{0, 1, 2, 0, 0, 0, 0, 1, 0}, KTFTriangle{1, 4, 5, 0, 0, 0, 0, 2, 0},
                    KTFTriangle{0, 1, 3, 0, 0, 0, 0, 3, 0}};
    s->triangleCount = 3;
    EXPECT_EQ(ktf_trianglewithcorner(index, 0), 2); // triangle 0 has two equal corners
    EXPECT_EQ(ktf_trianglewithcorner(index, 4), 1); // NaN coordinates are never equal
    EXPECT_EQ(ktf_trianglewithcorner(index, 3), 2);
    // Point 2 is a corner of the skipped triangle alone, so no triangle is left to return.
    EXPECT_EQ(ktf_trianglewithcorner(index, 2), -1);
}

// On success x and y are overwritten with the coordinates of the point found, so a test must set
// them again before the next independent query. The last argument limits the candidates to the
// ends of edges.
TEST_F(Mesh, NearestPointTakesTheFirstOfEquallyNearCandidates)
{
    double x = 0.5;
    double y = 0;
    EXPECT_EQ(ktf_nearestpoint(index, &x, &y, false), -1); // no points: nothing moves
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(ktf_nearestpoint(index, &x, &y, true), -1);

    // (0.5, 0) is 0.5 away from both point 0 and point 1, and the lower index wins.
    points({{0, 0}, {1, 0}, {5, 5}, {0.4, 3}});
    EXPECT_EQ(ktf_nearestpoint(index, &x, &y, false), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    // The edges name the points in the order 2, 1, 3, 0, so point 1 is met before the equally near
    // point 0 and the tie goes the other way.
    s->edges = {KTFEdge{2, 1, 0}, KTFEdge{3, 0, 0}};
    s->edgeCount = 2;
    x = 0.5;
    y = 0;
    EXPECT_EQ(ktf_nearestpoint(index, &x, &y, true), 1); // met first along the edges
    EXPECT_EQ(x, 1.0);
    x = 0.5;
    y = 2.9;
    EXPECT_EQ(ktf_nearestpoint(index, &x, &y, true), 3);
    s->edges.push_back(KTFEdge{99, -4, 0}); // ends naming no point are skipped
    s->edgeCount = 3;
    EXPECT_EQ(ktf_nearestpoint(index, &x, &y, true), 3);
}

// The second call passes a single point, and xMax falls from 3 to 1: the box is computed afresh
// and not widened from the old one.
TEST_F(Mesh, SetPointsReplacesThePointsAndTheirBox)
{
    points({{7, 7}, {8, 8}, {9, 9}});
    const KTFPoint pts[] = {{1, 5}, {-2, 6}, {3, -4}};
    ktf_setpoints(index, pts, 3);
    EXPECT_EQ(s->pointCount, 3);
    EXPECT_EQ(s->points[1].x, -2.0);
    EXPECT_EQ(s->xMin, -2.0);
    EXPECT_EQ(s->xMax, 3.0);
    EXPECT_EQ(s->yMin, -4.0);
    EXPECT_EQ(s->yMax, 6.0);
    ktf_setpoints(index, pts, 1);
    EXPECT_EQ(s->points.size(), 1u);
    EXPECT_EQ(s->xMax, 1.0);
}

// The points span 0 to 10 in y, so the margin is 10 / 25 = 0.4, giving -0.4 below or 10.4 above.
// Only one side gets it, and x gets none. A mesh kind of 9.7 acts like 9, so the fraction is
// dropped and not rounded.
TEST_F(Mesh, ExtentMarginIsOneTwentyFifthOnTheSideThePackageSays)
{
    points({{0, 0}, {5, 10}, {2, 3}});
    struct Case {
        int packageId;
        double meshKind; // 0: none
        double yMin, yMax;
    } cases[] = {
        {-1, 0, -0.4, 10},  // no producer: below
        {94, 0, -0.4, 10},  // not in the package table
        {1, 0, -0.4, 10},   // flag 0
        {0, 0, 0, 10.4},    // flag set: above
        {97, 0, 0, 10.4},
        {0, 9, 0, 10},      // mesh kind 9: no margin
        {0, 9.7, 0, 10},
        {0, 8, 0, 10.4},
    };
    for (const Case& c : cases) {
        s->packageId = c.packageId;
        // The lists and their count are emptied for each case, or the mesh kind of an earlier case
        // would still be found.
        s->junkIds.clear();
        s->junkParameters.clear();
        s->junkCount = 0;
        if (c.meshKind != 0)
            junk(11, c.meshKind);
        ktf_setextent(s);
        EXPECT_DOUBLE_EQ(s->yMin, c.yMin) << c.packageId << " " << c.meshKind;
        EXPECT_DOUBLE_EQ(s->yMax, c.yMax) << c.packageId << " " << c.meshKind;
        EXPECT_EQ(s->xMin, 0.0);
        EXPECT_EQ(s->xMax, 5.0);
    }
    // A ray's end widens the box like a point: x reaches -3 and y reaches 20, so the margin
    // becomes 20 / 25 = 0.8. The null entry must be passed over. Mesh kind 8 remains from the last
    // case and does not suppress the margin.
    s->rays.emplace_back(new KTFRay());
    s->rays.back()->x1 = -3;
    s->rays.back()->y1 = 20;
    s->rays.emplace_back(nullptr);
    s->packageId = 1;
    ktf_setextent(s);
    EXPECT_EQ(s->xMin, -3.0);
    EXPECT_DOUBLE_EQ(s->yMin, -0.8);
    EXPECT_EQ(s->yMax, 20.0);
}

// The six grid points go before the existing one, which moves from index 0 to 6. Every stored
// point index therefore has to move by six as well: in both edge lists, in the region's points and
// in its outlines.
TEST_F(Mesh, RegularMeshPutsTheGridInFrontAndAlternatesTheDiagonals)
{
    points({{10, 10}});
    s->edges = {KTFEdge{0, 0, 5}};
    s->edgesAlt = s->edges;
    s->edgeCount = 1;
    s->regions.resize(1);
    s->regions[0].pointIds = {0};
    s->regions[0].edgeIds = {0};
    s->regions[0].outlines.push_back(KTFLoop{{0, 0}, true});
    s->nodeValues.resize(1);
    EXPECT_FALSE(ktf_hasregularmesh(s));
    // Three by two nodes over 0..2 and 0..1 give steps of 1. Points are numbered along x first,
    // then row by row upwards.
    regularMesh(3, 2, 0, 2, 0, 1);
    EXPECT_TRUE(ktf_hasregularmesh(s));
    ktf_buildregularmesh(index);

    const KTFPoint expected[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {10, 10}};
    ASSERT_EQ(s->pointCount, 7);
    ASSERT_EQ(s->points.size(), 7u);
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(s->points[k].x, expected[k].x) << k;
        EXPECT_EQ(s->points[k].y, expected[k].y) << k;
    }
    // With P the lower left node of a cell and nx = 3, the first cell (P = 0) is cut as (P, P+1,
    // P+nx) and (P+1, P+nx+1, P+nx). The next cell (P = 1) uses the other diagonal: (P, P+1,
    // P+nx+1) and (P, P+nx, P+nx+1).
    const int corners[4][3] = {{0, 1, 3}, {1, 4, 3}, {1, 2, 5}, {1, 4, 5}};
    ASSERT_EQ(s->triangleCount, 4);
    for (int t = 0; t < 4; ++t)
        for (const auto* list : {&s->triangles, &s->trianglesAlt}) {
            const KTFTriangle& tri = (*list)[size_t(t)];
            EXPECT_EQ(tri.point0, corners[t][0]);
            EXPECT_EQ(tri.point1, corners[t][1]);
            EXPECT_EQ(tri.point2, corners[t][2]);
            EXPECT_EQ(tri.region, 0);
            EXPECT_EQ(tri.number, t + 1);
        }
    EXPECT_EQ(s->edges[0].point0, 6);
    EXPECT_EQ(s->edgesAlt[0].point1, 6);
    EXPECT_EQ(s->regions[0].pointIds[0], 6);
    // Edge ids stay as they are, because the grid adds points and triangles but no edges.
    EXPECT_EQ(s->regions[0].edgeIds[0], 0);
    EXPECT_EQ(s->regions[0].outlines[0].points, (std::vector<int>{6, 6}));
    EXPECT_EQ(s->nodeValues.size(), 1u); // untouched, now shorter than the points
}

// With two nodes per row each row has one cell, so the diagonal can change only from row to row.
// If the pattern began again in each row, triangle 2 would be (2, 3, 4) and its last corner 4
// instead of 5.
TEST_F(Mesh, TheAlternationCarriesOverFromRowToRow)
{
    regularMesh(2, 3, 0, 1, 0, 2); // one cell per row
    ktf_buildregularmesh(index);
    ASSERT_EQ(s->triangleCount, 4);
    EXPECT_EQ(s->triangles[1].point0, 1); // first kind: (P+1, P+nx+1, P+nx)
    EXPECT_EQ(s->triangles[2].point0, 2); // second kind in the next row: (P, P+1, P+nx+1)
    EXPECT_EQ(s->triangles[2].point2, 5);
    EXPECT_EQ(s->triangles[3].point1, 4);
}

// The cases cover empty and reversed limits, fewer than two nodes in a direction, limits that are
// not finite, and counts too large for an int. In the 5e4 by 5e4 case each count fits, but the
// product of 2.5e9 does not fit a 32-bit int.
TEST_F(Mesh, InvalidRegularMeshParametersAreRefusedAndChangeNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double nx, ny, x0, x1, y0, y1;
    } cases[] = {
        {3, 2, 0, 0, 0, 1},   {3, 2, 1, 0, 0, 1},  {3, 2, 0, 1, 1, 1},   {1, 2, 0, 1, 0, 1},
        {3, 1.9, 0, 1, 0, 1}, {3, 2, 0, nan, 0, 1}, {3, 2, 0, inf, 0, 1}, {1e12, 2, 0, 1, 0, 1},
        {5e4, 5e4, 0, 1, 0, 1}, {-4e9, 2, 0, 1, 0, 1},
    };
    // One existing point makes a partial build visible: its count must still be 1 after every
    // refusal.
    points({{4, 4}});
    for (const Case& c : cases) {
        s->junkIds.clear();
        s->junkParameters.clear();
        regularMesh(c.nx, c.ny, c.x0, c.x1, c.y0, c.y1);
        testing::internal::CaptureStderr();
        ktf_buildregularmesh(index);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Structure error (File format) : Regular mesh parameters invalid.\n")
            << c.nx << " " << c.ny << " " << c.x1;
        EXPECT_EQ(s->pointCount, 1);
        EXPECT_EQ(s->triangleCount, 0);
    }
    s->junkIds.pop_back(); // a missing parameter reads as 0
    s->junkParameters.pop_back();
    s->junkCount = int(s->junkIds.size());
    EXPECT_FALSE(ktf_hasregularmesh(s));
}

// Many linear ids are direct neighbours of logarithmic ones, such as 8 after 7, 51 and 53 around
// 52 or 155 after 154, so a range that is one id too wide is caught.
TEST(LogImpurities, IdsTable)
{
    const int logIds[] = {-3, -2, 0, 5, 7, 12, 20, 44, 52, 71, 73, 104, 115, 130, 133, 149, 154, 312};
    const int linearIds[] = {-4, -1, 8, 11, 13, 19, 45, 51, 53, 70, 74, 100, 103, 105, 114, 116, 129, 134, 148, 155, 311};
    for (int id : logIds)
        EXPECT_TRUE(ktf_islogimpurity(id)) << id;
    for (int id : linearIds)
        EXPECT_FALSE(ktf_islogimpurity(id)) << id;
}

// Each value is found by its quantity's position in quantityIds, and for an id listed twice the
// range uses the later position. Points 2 and 3 have no records and count as 0, which is why the
// minimum of id 5 is 0 and not 3e15.
TEST_F(Mesh, ImpurityRangesCountPointsWithoutNodesAsZero)
{
    points({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    s->quantityIds = {5, 100, 100}; // Boron (logarithmic), Potential listed twice
    s->nodeValues.resize(3);        // point 3 has no list at all
    s->nodeValues[0] = {KTFNodeValues{1, 0, {-2e16, 1, 10}}};
    s->nodeValues[1] = {KTFNodeValues{1, 0, {3e15, 2, -20}}, KTFNodeValues{2, 1, {5e15, 3, -30}}};
    s->nodeValues[2] = {};
    EXPECT_EQ(ktf_impuritymin(index, 5, false), 0.0);
    EXPECT_EQ(ktf_impuritymax(index, 5, false), 2e16); // magnitudes for a log impurity
    EXPECT_EQ(ktf_impuritymin(index, 100, false), -30.0); // the second position
    EXPECT_EQ(ktf_impuritymax(index, 100, false), 10.0);
    EXPECT_EQ(ktf_impuritymax(index, 100, true), 30.0);
    EXPECT_EQ(ktf_impuritymin(index, 7, false), 0.0);

    // Now all four points have a record with a negative value in the last position: -1, -2, -5 and
    // -6. The maximum is -1, so it is not started from 0.
    s->nodeValues[2] = {KTFNodeValues{1, 0, {-1, -1, -5}}};
    s->nodeValues.push_back({KTFNodeValues{1, 0, {-1, -1, -6}}});
    s->nodeValues[0][0].values[2] = -1;
    s->nodeValues[1] = {KTFNodeValues{1, 0, {0, 0, -2}}};
    EXPECT_EQ(ktf_impuritymax(index, 100, false), -1.0);
    s->nodeValues.pop_back(); // the last point without nodes: a negative-only quantity tops at 0
    EXPECT_EQ(ktf_impuritymax(index, 100, false), 0.0);

    // The first member of a record is its material. Point 1 now has one record for material 3 and
    // one for material 1, and the range functions for a material look only at matching records.
    s->nodeValues[1] = {KTFNodeValues{3, 0, {7, 7, 7}}, KTFNodeValues{1, 1, {9, 9, -9}}};
    EXPECT_EQ(ktf_materialimpuritymin(index, 100, false, 1), -9.0);
    EXPECT_EQ(ktf_materialimpuritymax(index, 100, false, 3), 7.0);
    EXPECT_EQ(ktf_materialimpuritymax(index, 100, false, 42), 0.0); // no point contributes
    EXPECT_EQ(ktf_materialimpuritymin(index, 8, false, 1), 0.0);
}

// A corner on an interface has one record per region. The record of the triangle's region is
// taken, then the corner's last record if none matches, then 0 if it has no records. Id 5 is the
// second quantity, so the second value is read.
TEST_F(Mesh, TriangleImpurityTakesTheRecordOfTheTrianglesRegion)
{
    points({{0, 0}, {1, 0}, {0, 1}, {5, 5}});
    s->quantityIds = {100, 5};
    s->nodeValues.resize(3);
    // Point 0 lies on the interface of regions 1 and 2.
    s->nodeValues[0] = {KTFNodeValues{4, 1, {1.0, 10.0}}, KTFNodeValues{3, 2, {2.0, 20.0}}};
    s->nodeValues[1] = {KTFNodeValues{3, 1, {3.0, 30.0}}, KTFNodeValues{3, 7, {4.0, 40.0}}};
    const KTFTriangle tri{0, 1, 2, 0, 0, 0, 2, 1, 0};
    double out[3] = {9, 9, 9};
    ktf_triangleimpurity(index, 5, tri, out);
    EXPECT_EQ(out[0], 20.0); // the region-2 record
    EXPECT_EQ(out[1], 40.0); // no region-2 record: the last one
    EXPECT_EQ(out[2], 0.0);  // no records

    // An unknown id is reported and the first quantity is used instead, so corner 0 gives 2.0 from
    // its region 2 record.
    testing::internal::CaptureStderr();
    ktf_triangleimpurity(index, 77, tri, out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Structure error (Lookup) : Impurity not in file.\n");
    EXPECT_EQ(out[0], 2.0); // the first quantity

    // Point 3 exists but lies past the end of the three node lists, while 40 and -1 name no point
    // at all. All three must read as 0.
    const KTFTriangle beyond{3, 40, -1, 0, 0, 0, 2, 1, 0}; // corners past the node lists
    ktf_triangleimpurity(index, 100, beyond, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);

    // Without quantities there is no first position to fall back on, and the records are empty
    // too, so the result must be 0 without reading a value.
    s->quantityIds.clear(); // a data set without quantities
    for (auto& list : s->nodeValues)
        for (auto& r : list)
            r.values.clear();
    testing::internal::CaptureStderr();
    ktf_triangleimpurity(index, 100, tri, out);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}

// Removal takes out only the first match, so {5, 100, 5} becomes {100, 5} and id 5 is then found
// at position 1. An id that is not listed changes nothing. Unlike the ranges, the index lookup
// returns the first position of a repeated id.
TEST_F(Mesh, QuantityPositionsAndRemoval)
{
    s->quantityIds = {5, 100, 5};
    EXPECT_EQ(ktf_impurityindex(index, 5), 0);
    EXPECT_EQ(ktf_impurityindex(index, 7), -1);
    ktf_removequantity(index, 5);
    EXPECT_EQ(s->quantityIds, (std::vector<int>{100, 5}));
    ktf_removequantity(index, 7);
    EXPECT_EQ(s->quantityIds.size(), 2u);
    EXPECT_EQ(ktf_impurityindex(index, 5), 1);
}

} // namespace
