#include <structuredb/kdb_structure.h>
#include <structuredb/kdb_warnings.h>

#include <testsupport/cpu_growth.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Points : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};

    KDBCoordinate* add(double x, double y, double z = 0.0) { return new KDBCoordinate(-1, x, y, z, s.get()); }
    std::string addCapturing(double x, double y, double z = 0.0)
    {
        testing::internal::CaptureStderr();
        add(x, y, z);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Points, InOrderInputBuildsNoIndex)
{
    EXPECT_EQ(addCapturing(0, 0), "");
    EXPECT_EQ(addCapturing(1, 0), "");
    EXPECT_EQ(addCapturing(1, 0), ""); // repeated positions in order are not searched
    EXPECT_EQ(addCapturing(0, 1), "");
    EXPECT_EQ(s->inOrder, 1);
    EXPECT_EQ(s->searchIndex().count(), 0);
    EXPECT_EQ(s->pointCount(), 4);
}

TEST_F(Points, CoincidingPointAfterTheOrderBrokeIsReportedAndKept)
{
    add(0, 0);
    add(2, 0);
    add(1, 0); // out of order: the index takes over
    EXPECT_EQ(s->inOrder, 0);
    EXPECT_EQ(s->searchIndex().count(), 3);
    EXPECT_EQ(addCapturing(2, 0), "Error: Two coordinates exist at the same point (2,0,0).\n");
    EXPECT_EQ(s->pointCount(), 4);
    ASSERT_EQ(s->searchIndex().count(), 4);
    EXPECT_EQ(s->sortedPoints[2]->index, 1);
    EXPECT_EQ(s->sortedPoints[3]->index, 3); // after the earlier one
    EXPECT_EQ(addCapturing(0.5, 0), "");
}

// Points at a few positions, in an order that breaks the point order at
// once, with repeats and with slots given again: after the final sort every
// point stands where inserting each into the sorted index, after those at
// its position, puts it (the later of two equal ones after the earlier),
// and each point at the position of one already indexed was reported once.
TEST_F(Points, TheIndexKeepsEqualPointsInTheirOrderOfComing)
{
    struct Given {
        int32_t slot; // -1: appended
        double x, y;
    };
    std::vector<Given> given = {
        {-1, 5, 0}, {-1, 1, 0}, {-1, 3, 1}, {-1, 1, 0}, {-1, 0, 0}, {-1, 3, 1}, {-1, 1, 0}, {-1, 2, 0},
        {-1, 0, 0}, {-1, -0.0, 0}, {3, 4, 4}, {-1, 1, 0}, {7, 1, 0}, {-1, 9, 9}, {-1, 0, 0},
    };
    // Many more at four positions, enough that a sort that does not keep
    // equal entries in order shows it.
    for (int k = 0; k < 60; ++k)
        given.push_back({k % 7 == 6 ? int32_t(k / 2) : -1, double((k * 5) % 4), 0});
    std::ostringstream shown;
    int64_t reported = 0;
    std::vector<const KDBCoordinate*> made;
    {
        KDBWarningScope scope("", shown);
        for (const Given& g : given)
            made.push_back(new KDBCoordinate(g.slot, g.x, g.y, 0.0, s.get()));
        reported = scope.droppedLines();
    }
    std::istringstream lines(shown.str());
    for (std::string line; std::getline(lines, line);)
        reported += line.rfind("Error: Two coordinates exist at the same point", 0) == 0;

    // The model: the defined points by position, equal ones in the order in
    // which they came (a slot given again is the later point in that slot).
    struct Entry {
        double y, x;
        int order;
        int32_t slot;
    };
    std::vector<Entry> model;
    int64_t expectedReports = 0;
    int order = 0;
    int32_t slots = 0;
    for (const Given& g : given) {
        const int32_t slot = g.slot >= 0 ? g.slot : slots;
        slots = std::max(slots, slot + 1);
        model.erase(std::remove_if(model.begin(), model.end(), [&](const Entry& e) { return e.slot == slot; }),
                    model.end());
        // The second point already breaks the order: from it on, each is
        // checked against the index.
        const bool atIndexed = order >= 1 && std::any_of(model.begin(), model.end(), [&](const Entry& e) {
                                   return e.x == g.x && e.y == g.y;
                               });
        expectedReports += atIndexed;
        model.push_back({g.y, g.x, order++, slot});
    }
    std::stable_sort(model.begin(), model.end(),
                     [](const Entry& a, const Entry& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    EXPECT_EQ(reported, expectedReports);

    // Which point, not only where: equal ones differ by the order they came in.
    std::vector<const KDBCoordinate*> expected, sorted;
    for (const Entry& e : model)
        expected.push_back(made[size_t(e.order)]);
    s->sortPoints(false);
    for (int32_t i = 0; i < s->pointCount(); ++i)
        sorted.push_back(s->coordinate(i));
    EXPECT_EQ(sorted, expected);
}

// Points that all lie at one position, after the order broke, and points
// each before the last: the coincidence check and the index take time
// linear in their number, not a walk over the points already there.
TEST(PointsCost, CoincidingAndDescendingPointsTakeLinearTime)
{
    for (const bool coinciding : {true, false}) {
        auto addPoints = [coinciding](int64_t n) {
            KDBStructure s;
            std::ostringstream shown;
            KDBWarningScope scope("", shown);
            // Lines enough that the scope shows no more: each report is
            // only counted, as in a file of many.
            for (int k = 0; k < KDBWarningScope::kMaxLines; ++k)
                DW_warn("Warning " + std::string(size_t(k + 1), 'x') + "\n");
            new KDBCoordinate(-1, 1, 1, 0, &s);
            for (int64_t k = 0; k < n; ++k)
                new KDBCoordinate(-1, coinciding ? 0.0 : double(n - k), 0.5, 0, &s);
            s.sortPoints(false);
            EXPECT_EQ(s.pointCount(), n + 1);
            EXPECT_EQ(scope.droppedLines(), coinciding ? n - 1 : 0);
        };
        EXPECT_LT(ZpTest::cpuGrowth(addPoints, 2000, 8), 8 * ZpTest::kNearLinearMargin)
            << (coinciding ? "coinciding" : "descending");
    }
}

TEST_F(Points, GapsAndPlaceholders)
{
    KDBCoordinate* p = new KDBCoordinate(5, 1, 1, 1, s.get());
    EXPECT_EQ(s->pointCount(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s->points[i], nullptr);
        EXPECT_EQ(s->coordinate(i)->index, -2);
    }
    EXPECT_EQ(s->coordinate(5), p);
    EXPECT_EQ(s->coordinate(77)->index, -2);
    EXPECT_EQ(s->coordinate(-3)->index, -2);
    EXPECT_EQ(s->indexDropped, 1);
    EXPECT_EQ(s->inOrder, 0);

    KDBCoordinate lone(-7, 1, 2, 3, s.get());
    EXPECT_EQ(lone.flags, KDBObjectFlags::Placeholder);
    EXPECT_EQ(s->pointCount(), 6);
}

TEST_F(Points, SortingRenumbersEveryReference)
{
    add(3, 0); // 0
    add(1, 0); // 1
    add(2, 0); // 2
    KDBCoordinate* undefinedPoint = new KDBCoordinate(-1, s.get()); // 3, dropped by the sort
    (void)undefinedPoint;
    add(0, 0); // 4
    s->appendEdge(0, 4, 0); // (3,0)-(0,0)
    s->appendEdge(1, 2, 0); // (1,0)-(2,0)
    s->triangleList.append(new KDBTriangle(0, 1, 4, 0, s.get()));
    s->items.append(KDBTetrahedron(0, 1, 2, 4, 0));
    s->sortPoints(false);
    ASSERT_EQ(s->pointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->coordinate(i)->index, i);
        EXPECT_EQ(s->coordinate(i)->x, double(i));
    }
    EXPECT_EQ(s->edge(0)->firstPoint, 0);
    EXPECT_EQ(s->edge(0)->secondPoint, 3);
    EXPECT_EQ(s->edge(1)->firstPoint, 1);
    EXPECT_EQ(s->edge(1)->secondPoint, 2);
    const KDBTriangle* t = s->triangleList[0];
    EXPECT_EQ(std::vector<int>(t->points, t->points + 3), (std::vector<int>{3, 1, 0}));
    const KDBTetrahedron* q = s->items[0];
    EXPECT_EQ(std::vector<int>(q->corners, q->corners + 4), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_EQ(s->inOrder, 1);
    EXPECT_EQ(s->min[0], 0.0);
    EXPECT_EQ(s->max[0], 3.0);
}

TEST_F(Points, SortingWithADroppedIndexSortsInPlace)
{
    new KDBCoordinate(3, 5, 5, 0, s.get()); // a gap drops the index
    new KDBCoordinate(0, 1, 5, 0, s.get());
    new KDBCoordinate(1, 9, 0, 0, s.get());
    s->sortPoints(false);
    ASSERT_EQ(s->pointCount(), 3);
    EXPECT_EQ(s->coordinate(0)->x, 9.0);
    EXPECT_EQ(s->coordinate(1)->x, 1.0);
    EXPECT_EQ(s->coordinate(2)->x, 5.0);
}

TEST_F(Points, FindWithTolerance)
{
    add(0, 0);
    add(1, 0);
    add(2, 0);
    KDBCoordinate probe(-1, 1.05, 0, 0, nullptr);
    int32_t position = -1;
    EXPECT_FALSE(s->findPoint(&probe, 0, 1, &position));
    EXPECT_EQ(position, 2);
    EXPECT_TRUE(s->findPoint(&probe, 1, 10, &position));
    EXPECT_EQ(position, 1);
    KDBCoordinate far(-1, 5, 0, 0, nullptr);
    EXPECT_FALSE(s->findPoint(&far, 1, 10, &position));
    EXPECT_EQ(position, 3);
}

TEST_F(Points, CompactionDropsUndefinedAndRetiredPoints)
{
    add(0, 0);
    KDBCoordinate* retired = add(1, 0);
    add(2, 0);
    new KDBCoordinate(-1, s.get());
    KDBCoordinate* kept = add(3, 0);
    retired->flags |= KDBObjectFlags::Retired;
    kept->flags |= KDBObjectFlags::Retired | KDBObjectFlags::KeepVisible;
    s->compactPoints();
    ASSERT_EQ(s->pointCount(), 3);
    EXPECT_EQ(s->coordinate(1)->x, 2.0);
    EXPECT_EQ(s->coordinate(2), kept);
    EXPECT_EQ(kept->index, 2);
    // A list never deletes retired points: their owner does.
    delete retired;
    s->points[2] = nullptr;
    delete kept;
}

TEST_F(Points, Print)
{
    KDBCoordinate* p = add(0.1, 2.5, -3);
    std::ostringstream open, closed;
    p->print(open, false);
    p->print(closed, true);
    EXPECT_EQ(open.str(), "#0(0.1,2.5,-3");
    EXPECT_EQ(closed.str(), "#0(0.1,2.5,-3)");
    KDBCoordinate& q = *add(1.0 / 3.0, 1e20, 0);
    std::ostringstream precise;
    q.print(precise, true);
    EXPECT_EQ(precise.str(), "#1(0.333333333333333,1e+20,0)");
    testing::internal::CaptureStderr();
    p->Collapsed(&q);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "KDBCoordinate::Collapsed(KDBCoordinate*) not supported\nexcept in an KDBWellConnectedStructure.\n");
}

TEST_F(Points, Validation)
{
    KDBCoordinate* p = add(1, 2);
    testing::internal::CaptureStderr();
    s->validatePoints(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    KDBRegion* r = s->newRegion(-1, 1);
    p->regionNode(r, nullptr);
    p->nodeAt(0)->flags |= KDBNode::Counted;
    p->regionNodeCount = 3;
    testing::internal::CaptureStderr();
    s->validatePoints(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Validating Coordinate 0(1,2,0):\n"
              "Number of region nodes is wrong. 1 != 3\n"
              "Total number of nodes is wrong. 1 != 3\n");
    p->regionNodeCount = 1;
    testing::internal::CaptureStderr();
    s->validate(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Validating Coordinate #0(1,2,0)\nNode counts reg=1 mat=0 virtual=0 dummy=0 total=1\n");

    s->points[0] = nullptr; // the point is no longer where its index says
    testing::internal::CaptureStderr();
    p->validate(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Validating Coordinate #0(1,2,0):\nIndex is wrong.\n");
    s->points[0] = p;
}

TEST_F(Points, AreaFaces)
{
    add(0, 0);
    add(1, 1);
    EXPECT_EQ(s->realFaces, 0x1bu);
    add(0, 0, 2);
    EXPECT_EQ(s->realFaces, 0x3fu);
    EXPECT_EQ(s->faces(5e-8, 0.5, 1), 1u);
    EXPECT_EQ(s->faces(2e-7, 0.5, 1), 0u);
    EXPECT_EQ(s->segmentFaces(0, 0, 0, 1), 1u);
    EXPECT_EQ(s->segmentFaces(0, 1, 1, 1), 16u);
}

} // namespace
