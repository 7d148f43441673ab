/*
 * Checks how build() turns a level table and a box table into levels of boxes with lattice counts,
 * and how the segment queries turn a running index into end point coordinates. Parameter 617 names
 * the level table, and each level row names its box table by number, so the tests add the level
 * table first and the box table second. Parameter and tables must be in place before build(),
 * which can be called again after a change. An index or level past the end gives a segment of
 * zeros. Line segments added directly by level need no build().
 */
#include <structuredb/tests/kdb_vocab_fixture.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Level table (table 1): columns 483 level, 485 box table, then resolutions.
void levelTable(KDBStructure& s, std::vector<int32_t> resolutionIds, std::vector<std::vector<double>> rows,
                bool withLevel = true, bool withBoxColumn = true)
{
    // Values are matched to columns by position, so each row must hold at least as many values as
    // there are ids, in this order.
    std::vector<int32_t> ids;
    if (withLevel)
        ids.push_back(483);
    // Without the box column an id of 1 takes its place, so rows keep their length; leaving out
    // the level column shortens them by one.
    ids.push_back(withBoxColumn ? 485 : 1);
    ids.insert(ids.end(), resolutionIds.begin(), resolutionIds.end());
    KDBDataTable* t = s.addTable(int32_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        t->columnIds[i] = ids[i];
    for (const auto& r : rows) {
        double* row = t->addRow();
        for (size_t i = 0; i < ids.size(); ++i)
            row[i] = r[i];
    }
}

// Box table: x, y, z, x2, y2, z2 columns.
void boxTable(KDBStructure& s, std::vector<std::vector<double>> rows)
{
    const int32_t ids[6] = {69, 307, 306, 489, 490, 491};
    KDBDataTable* t = s.addTable(6);
    for (int i = 0; i < 6; ++i)
        t->columnIds[i] = ids[i];
    for (const auto& r : rows) {
        double* row = t->addRow();
        for (int i = 0; i < 6; ++i)
            row[i] = r[size_t(i)];
    }
}

// Compares as many coordinates as the list holds, start point before end point; the tolerance
// absorbs rounding in the lattice steps.
bool same(const KDBSegment& s, std::initializer_list<double> v)
{
    size_t i = 0;
    for (double x : v)
        if (std::abs(s[i++] - x) > 1e-12)
            return false;
    return true;
}

} // namespace

TEST(Multilevel, LatticeCountsLinesAndTicks)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setValue(617, 1);
    levelTable(s, {486, 487}, {{1, 2, 0.25, 0.25}});
    boxTable(s, {{0, 0, 0, 1, 1, 0}});
    s.build();
    ASSERT_EQ(s.levelCount(), 1);
    EXPECT_EQ(s.edgesPerBox, 4);
    EXPECT_EQ(s.resolutionAxes, 2);
    const KDBMultilevelBox& b = s.level(0)->boxes.at(0);
    EXPECT_EQ(b.nx, 5u);
    EXPECT_EQ(b.ny, 5u);
    EXPECT_EQ(b.nz, 1u);
    EXPECT_EQ(b.linesX, 3);
    EXPECT_EQ(b.linesY, 3);
    EXPECT_EQ(b.linesZ, 0);
    EXPECT_EQ(b.ticks, 6);
    EXPECT_EQ(s.level(0)->edgeTicks, 6);
    EXPECT_EQ(s.level(0)->interiorLines, 6);

    // Ticks along x at the interior x lattice, parallel to y, half a y step long.
    EXPECT_TRUE(same(s.edgeSegment(0, 0), {0.25, 0, 0, 0.25, 0.125, 0}));
    // Indices 0 and 3 are the two ends of the same lattice line x = 0.25, at y = 0 and at y = 1.
    // Six ticks with two ends each give indices 0 to 11, so 12 is past the end.
    EXPECT_TRUE(same(s.edgeSegment(0, 3), {0.25, 0.875, 0, 0.25, 1, 0}));
    EXPECT_TRUE(same(s.edgeSegment(0, 6), {0, 0.25, 0, 0.125, 0.25, 0}));
    EXPECT_TRUE(same(s.edgeSegment(0, 12), {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same(s.faceLineSegment(0, 1), {0.5, 0, 0, 0.5, 1, 0}));
    EXPECT_TRUE(same(s.faceLineSegment(0, 3), {0, 0.25, 0, 1, 0.25, 0}));
    EXPECT_TRUE(same(s.faceLineSegment(0, 6), {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same(s.gridSegment(0, 0), {0, 0.25, 0, 1, 0.25, 0}));
    EXPECT_TRUE(same(s.gridSegment(0, 3), {0.25, 0, 0, 0.25, 1, 0}));
    EXPECT_TRUE(same(s.gridSegment(0, 6), {0, 0, 0, 0, 0, 0}));

    // Four edges of the z1 face per box; edge 1 of the box.
    EXPECT_TRUE(same(s.boxEdge(0, 1), {0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(same(s.boxEdge(0, 4), {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same(s.boxEdge(5, 0), {0, 0, 0, 0, 0, 0}));
}

TEST(Multilevel, ZeroResolutionAndFlatBoxes)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setValue(617, 1);
    levelTable(s, {486}, {{1, 2, 0}});
    boxTable(s, {{0, 0, 0, 2, 0, 0}, {1, 1, 1, 1, 1, 1}});
    s.build();
    ASSERT_EQ(s.levelCount(), 1);
    EXPECT_EQ(s.edgesPerBox, 1);
    // A resolution of zero leaves a side of positive length with its two end lines, and a side of
    // no length has one.
    EXPECT_EQ(s.level(0)->boxes.at(0).nx, 2u);
    EXPECT_EQ(s.level(0)->boxes.at(1).nx, 1u);
    EXPECT_EQ(s.boxEdgeCount(0), 2);
    // With one edge per box, index 1 is the edge of the second box, which has shrunk to a point.
    EXPECT_TRUE(same(s.boxEdge(0, 1), {1, 1, 1, 1, 1, 1}));
}

TEST(Multilevel, GridLinesOfAThreeByThreeLattice)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setValue(617, 1);
    levelTable(s, {486, 487, 488}, {{1, 2, 1, 1, 0}});
    boxTable(s, {{0, 0, 2, 2, 2, 4}});
    s.build();
    const KDBMultilevelBox& b = s.level(0)->boxes.at(0);
    EXPECT_EQ(b.nx, 3u);
    EXPECT_EQ(b.ny, 3u);
    EXPECT_EQ(b.nz, 2u); // dz = 0 on a box of positive depth
    EXPECT_EQ(s.edgesPerBox, 12);

    KDBVocabFixture g;
    KDBStructure& t = *g.s;
    t.setValue(617, 1);
    // There is no z resolution column here, yet a box of depth 2 still gets its two z planes.
    levelTable(t, {486, 487}, {{1, 2, 1, 1}});
    boxTable(t, {{0, 0, 2, 2, 2, 4}});
    t.build();
    const KDBMultilevelBox& c = t.level(0)->boxes.at(0);
    EXPECT_EQ(c.nz, 2u);
    KDBVocabFixture h;
    KDBStructure& u = *h.s;
    u.setValue(617, 1);
    levelTable(u, {486, 487}, {{1, 2, 1, 1}});
    // Now z runs from 3 to 3, leaving one plane. Its 3 x 3 lattice has one interior line each way:
    // y = 1 first, then x = 1.
    boxTable(u, {{0, 0, 3, 2, 2, 3}});
    u.build();
    const KDBMultilevelBox& d = u.level(0)->boxes.at(0);
    ASSERT_EQ(d.nx, 3u);
    ASSERT_EQ(d.ny, 3u);
    ASSERT_EQ(d.nz, 1u);
    EXPECT_EQ(d.linesX, 1);
    EXPECT_EQ(d.linesY, 1);
    EXPECT_TRUE(same(u.gridSegment(0, 0), {0, 1, 3, 2, 1, 3}));
    EXPECT_TRUE(same(u.gridSegment(0, 1), {1, 0, 3, 1, 2, 3}));
}

TEST(Multilevel, InteriorNodesSkipTheCorners)
{
    // A 4 x 3 y-z lattice: 12 nodes, 8 interior lines parallel to x.
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setValue(617, 1);
    levelTable(s, {486, 487, 488}, {{1, 2, 1, 1, 1}});
    boxTable(s, {{0, 0, 0, 1, 3, 2}});
    s.build();
    const KDBMultilevelBox& b = s.level(0)->boxes.at(0);
    ASSERT_EQ(b.nx, 2u);
    ASSERT_EQ(b.ny, 4u);
    ASSERT_EQ(b.nz, 3u);
    // Every y-z node but the four corners carries a line: 4 * 3 - 4 = 8. The set below proves that
    // these are eight different nodes, since a repeated one would make it smaller.
    ASSERT_EQ(b.linesX, 8);
    std::set<std::pair<double, double>> seen;
    for (int k = 0; k < b.linesX; ++k) {
        const KDBSegment g = s.gridSegment(0, k);
        EXPECT_EQ(g[0], 0);
        EXPECT_EQ(g[3], 1);
        seen.insert({g[1], g[2]});
    }
    EXPECT_EQ(seen.size(), 8u);
    for (auto corner : {std::make_pair(0.0, 0.0), std::make_pair(3.0, 0.0), std::make_pair(0.0, 2.0),
                        std::make_pair(3.0, 2.0)})
        EXPECT_EQ(seen.count(corner), 0u);
    // Every tick and face line lies on the box.
    for (int k = 0; k < 2 * b.ticks; ++k) {
        // Each tick has a segment at both ends, hence the doubled bound. The check tests the start
        // against the lower side and the end against the upper one, so it relies on segments
        // running upwards.
        const KDBSegment e = s.edgeSegment(0, k);
        EXPECT_TRUE(e[0] >= 0 && e[3] <= 1 && e[1] >= 0 && e[4] <= 3 && e[2] >= 0 && e[5] <= 2) << k;
    }
}

TEST(Multilevel, MissingColumnsAndOutOfRangeLevels)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setValue(617, 1);
    // The 2 that should name the box table stands under id 1, so no row leads to any boxes and no
    // level is made.
    levelTable(s, {486}, {{1, 2, 0.5}}, true, false);
    boxTable(s, {{0, 0, 0, 1, 1, 1}});
    s.build();
    EXPECT_EQ(s.levelCount(), 0);

    KDBVocabFixture g;
    KDBStructure& t = *g.s;
    t.setValue(617, 1);
    // Level numbers count from 1: the row for level 2 fills level(1), and level(0) exists but
    // stays empty. Both rows above the limit are dropped with a single message.
    levelTable(t, {486}, {{1000001, 2, 0.5}, {1000002, 2, 0.5}, {2, 2, 0.5}});
    boxTable(t, {{0, 0, 0, 1, 1, 1}});
    testing::internal::CaptureStderr();
    t.build();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Maximimum level of 1000000 exceeded. (1000002)\n");
    EXPECT_EQ(t.levelCount(), 2);
    EXPECT_TRUE(t.level(0)->boxes.empty());
    EXPECT_EQ(t.level(1)->boxes.size(), 1u);

    t.setValue(617, 7); // no such table
    t.build();
    EXPECT_EQ(t.levelCount(), 0);
    t.setValue(617, 1);
    // With skip set, build() leaves no levels, though levelTable still reads 1.
    t.skip = true;
    t.build();
    EXPECT_EQ(t.levelCount(), 0);
    EXPECT_EQ(t.levelTable, 1);
}

TEST(Multilevel, HugeBoxesStayWithinCounts)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setValue(617, 1);
    // 1e6 / 1e-9 would be 1e15 steps, far beyond 32 bits, so the lattice is capped at
    // maxLatticeLines. The second box makes the level's totals add up two such counts, which must
    // stay positive.
    levelTable(s, {486, 487, 488}, {{1, 2, 1e-9, 1e-9, 1e-9}});
    boxTable(s, {{0, 0, 0, 1e6, 1e6, 1e6}, {0, 0, 0, 1e6, 1e6, 1e6}});
    s.build();
    const KDBMultilevelLevel* l = s.level(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->boxes[0].nx, KDBMultilevelBoxResolutions::maxLatticeLines);
    EXPECT_GT(l->interiorLines, 0);
    EXPECT_GT(l->edgeTicks, 0);
    const KDBSegment last = s.gridSegment(0, l->interiorLines - 1);
    EXPECT_GE(last[0], 0);
}

TEST(MultilevelLines, SegmentsByLevel)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.addLineSegment(2, {1, 2, 3, 4, 5, 6});
    // Levels are used as 0-based indices here, so a segment on level 2 makes three levels, the
    // first two empty.
    EXPECT_EQ(s.lineLevelCount(), 3);
    EXPECT_EQ(s.lineSegmentCount(2), 1);
    EXPECT_EQ(s.lineSegmentCount(0), 0);
    EXPECT_TRUE(same(s.lineSegment(2, 0), {1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(same(s.lineSegment(2, 1), {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same(s.lineSegment(9, 0), {0, 0, 0, 0, 0, 0}));
}

TEST(Multilevel, LevelAndBoxNumbersAtTheIntegerLimits)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setValue(617, 1);
    // 3e9 lies outside the 32-bit range on either side. The first row is rejected as a level,
    // reported as -2147483648; the other two name valid levels whose box table does not exist, so
    // both levels are made without boxes.
    levelTable(s, {486}, {{-3e9, 2, 0.5}, {1, -3e9, 0.5}, {2, 3e9, 0.5}});
    boxTable(s, {{0, 0, 0, 1, 1, 1}});
    testing::internal::CaptureStderr();
    s.build();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Maximimum level of 1000000 exceeded. (-2147483648)\n");
    ASSERT_EQ(s.levelCount(), 2);
    EXPECT_TRUE(s.level(0)->boxes.empty());
    EXPECT_TRUE(s.level(1)->boxes.empty());
}
