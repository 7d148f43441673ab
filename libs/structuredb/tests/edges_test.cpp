/*
 * Checks how a structure's edge list stores, renumbers, prunes and collapses edges, and how region
 * borders and points follow. Each test starts from the new, empty KDBStructure of the EdgeSet
 * fixture, fills it with edges named by point index and runs list operations on it; ends() and
 * border() turn the outcome into plain vectors to compare. Points are created just where
 * coordinates or nodes matter, as in the collapse, print and region tests; elsewhere the ends are
 * bare numbers.
 */
#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace {

struct EdgeSet : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};

    // An empty slot shows up as (-9, -9), so a hole in the list fails a comparison instead of
    // dereferencing null.
    std::vector<std::pair<int, int>> ends() const
    {
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < s->edgeCount(); ++i) {
            const KDBEdge* e = s->edge(i);
            v.emplace_back(e ? e->firstPoint : -9, e ? e->secondPoint : -9);
        }
        return v;
    }
    std::vector<int> border(const KDBRegion* r) const
    {
        return std::vector<int>(r->border.data(), r->border.data() + r->border.count());
    }
};

TEST_F(EdgeSet, EndsAreStoredInAscendingOrderUntilSwapped)
{
    KDBEdge* e = s->newEdge(0, 9, 4, 0);
    EXPECT_EQ(e->firstPoint, 4);
    EXPECT_EQ(e->secondPoint, 9);
    EXPECT_EQ(e->swapEnds(), 9);
    EXPECT_EQ(e->secondPoint, 4);
    // An edge without an owner is still put in ascending order: 3 and 1 are stored as 1 and 3.
    KDBEdge lone(3, 1, 2, -1, nullptr);
    EXPECT_EQ(lone.firstPoint, 1);
    EXPECT_EQ(lone.index, -1);
}

TEST_F(EdgeSet, SetEdgeAppendsReplacesAndKeepsPlaceholdersOut)
{
    for (int i = 0; i < 6; ++i)
        s->appendEdge(i, i + 1, 0);
    // Index -1 appends: the list holds edges 0 to 5, so the new one gets 6.
    EXPECT_EQ(s->setEdge(-1, 10, 11, 0), 6);
    EXPECT_EQ(s->edgeCount(), 7);
    s->setEdge(3, 20, 21, 2); // the old edge 3 is destroyed (the sanitizer sees a leak otherwise)
    EXPECT_EQ(s->edge(3)->firstPoint, 20);
    EXPECT_EQ(s->edge(3)->kind, 2);
    EXPECT_EQ(s->edgeCount(), 7);
    // Setting an index past the end grows the list: 12 gives 13 entries, and the skipped ones, 7
    // to 11, stay null.
    s->setEdge(12, 1, 2, 0);
    EXPECT_EQ(s->edgeCount(), 13);
    EXPECT_EQ(s->edge(9), nullptr);
    // A negative index makes the edge a placeholder that never enters the list, so the test has to
    // delete it itself.
    KDBEdge* placeholder = new KDBEdge(1, 2, 0, -5, s.get());
    EXPECT_EQ(placeholder->flags, KDBObjectFlags::Placeholder);
    EXPECT_EQ(s->edgeCount(), 13);
    delete placeholder;
    EXPECT_EQ(s->edge(-1), nullptr);
    EXPECT_EQ(s->edge(13), nullptr);
    delete s->edge(4); // a destroyed edge leaves its entry empty
    EXPECT_EQ(s->edge(4), nullptr);
    s->clearEdges();
    EXPECT_EQ(s->edgeCount(), 0);
}

TEST_F(EdgeSet, BorderMarkingDropsEdgesOutsideEveryBorder)
{
    // Edge i joins points i and i + 1. The border below leaves out edge 2, so 2-3 goes and old
    // edges 3 and 4 become 2 and 3.
    for (int i = 0; i < 5; ++i)
        s->appendEdge(i, i + 1, 0);
    KDBRegion* r = s->newRegion(-1, 1);
    for (int k : {0, 1, 3, 4, -7})
        r->addBorderElement(k);
    testing::internal::CaptureStderr();
    s->markBorderEdges();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ends(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {3, 4}, {4, 5}}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->edge(i)->index, i);
        EXPECT_TRUE(s->edge(i)->flags & KDBEdge::OnBorder);
    }
    // The entry that never named an edge goes with a warning; the others follow their edges.
    EXPECT_EQ(border(r), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(err, "Warning: Region #1 has border with no edge. (border removed) \n");
}

TEST_F(EdgeSet, BorderEntryBeyondTheListIsDroppedSafely)
{
    s->appendEdge(0, 1, 0);
    KDBRegion* r = s->newRegion(-1, 1);
    r->addBorderElement(0);
    r->addBorderElement(1000);
    r->addBorderElement(2000000000); // the list is not grown to reach it
    testing::internal::CaptureStderr();
    s->markBorderEdges();
    const std::string warning = "Warning: Region #1 has border with no edge. (border removed) \n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), warning + warning);
    EXPECT_EQ(s->edgeCount(), 1);
    EXPECT_EQ(border(r), (std::vector<int>{0}));
}

TEST_F(EdgeSet, SortingRenumbersAndRemapsBorders)
{
    s->appendEdge(5, 8, 0);
    s->appendEdge(1, 9, 0);
    s->appendEdge(1, 3, 0);
    KDBRegion* r = s->newRegion(-1, 1);
    for (int k : {0, 1, 2})
        r->addBorderElement(k);
    // Order is by first point, then second. Old edges 2, 1, 0 become 0, 1, 2, so the border {0, 1,
    // 2} must turn into {2, 1, 0} to name the same edges.
    s->sortEdges();
    EXPECT_EQ(ends(), (std::vector<std::pair<int, int>>{{1, 3}, {1, 9}, {5, 8}}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->edge(i)->index, i);
    EXPECT_EQ(border(r), (std::vector<int>{2, 1, 0}));
}

TEST_F(EdgeSet, RenumberPointsKeepsEndsAscending)
{
    s->appendEdge(0, 1, 0);
    s->appendEdge(1, 2, 0);
    KDBIndexMap map(2, 7); // point 2 lies beyond the map: the default value
    map.set(0, 5);
    map.set(1, 3);
    // Edge 0-1 maps to 5-3 and is stored as 3-5; edge 1-2 maps to 3-7, the 7 being the map's
    // default.
    s->renumberPoints(map);
    EXPECT_EQ(ends(), (std::vector<std::pair<int, int>>{{3, 5}, {3, 7}}));
}

TEST_F(EdgeSet, CollapsingZeroLengthEdges)
{
    for (int i = 0; i < 13; ++i)
        new KDBCoordinate(i, i, 0.0, 0.0, s.get());
    s->coordinate(12)->x = 7.0; // points 7 and 12 coincide
    s->appendEdge(7, 12, 0);
    s->appendEdge(1, 2, 0);

    KDBIndexMap identity(0);
    // The larger index is mapped to the smaller, 12 to 7, and the zero-length edge is retired but
    // keeps its slot.
    s->collapseCoincidentEdges(&identity);
    EXPECT_EQ(identity(12), 7);
    EXPECT_EQ(identity(7), 7);
    EXPECT_TRUE(s->edge(0)->flags & KDBObjectFlags::Retired);
    EXPECT_FALSE(s->edge(1)->flags & KDBObjectFlags::Retired);

    KDBIndexMap earlier(0);
    for (int i = 0; i < 13; ++i)
        earlier.set(i, i);
    // Point 7 has already been merged into 3, so 12 must end at 3 too, not stop at 7.
    earlier.set(7, 3);
    // The first pass retired edge 0; clearing the flag makes it a live edge again for the second
    // map.
    s->edge(0)->flags &= ~KDBObjectFlags::Retired;
    s->collapseCoincidentEdges(&earlier);
    EXPECT_EQ(earlier(7), 3);
    EXPECT_EQ(earlier(12), 3);
}

TEST_F(EdgeSet, Print)
{
    new KDBCoordinate(0, 0.5, 1.0, 0.0, s.get());
    new KDBCoordinate(1, 2.0, 1.0, 0.0, s.get());
    // Given as 1-0 but printed from #0, since the ends are stored in ascending order.
    s->appendEdge(1, 0, 0);
    std::ostringstream out;
    s->edge(0)->print(out, true);
    EXPECT_EQ(out.str(), "#0(#0(0.5,1,0)-#1(2,1,0))");
}

} // namespace

namespace {

TEST_F(EdgeSet, RegionsReachTheEndPointsOfTheirEdges)
{
    for (int i = 0; i < 3; ++i)
        new KDBCoordinate(i, i, 0.0, 0.0, s.get());
    KDBRegion* r = s->newRegion(-1, 4);
    s->appendEdge(0, 1, 0);
    s->appendEdge(1, 2, 0);
    s->edge(0)->region = r;
    // Point 2 belongs to this edge alone, so it gets no node, while point 1 still gets one through
    // edge 0.
    s->edge(1)->region = s->region(KDBRegions::Ambient); // a placeholder region is left alone
    s->propagateRegionsToPoints();
    s->propagateRegionsToPoints(); // the second pass finds the nodes made by the first
    EXPECT_EQ(s->coordinate(0)->nodeCount(), 1);
    EXPECT_EQ(s->coordinate(1)->nodeCount(), 1);
    EXPECT_EQ(s->coordinate(2)->nodeCount(), 0);
    EXPECT_EQ(s->coordinate(1)->nodeAt(0)->region, r);
    EXPECT_EQ(s->coordinate(1)->regionNodeCount, 1);
    EXPECT_EQ(s->nodeCount(), 2);
}

} // namespace
