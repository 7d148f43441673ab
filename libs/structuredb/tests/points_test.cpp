#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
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
    EXPECT_EQ(s->sortedPoints.count(), 0);
    EXPECT_EQ(s->pointCount(), 4);
}

TEST_F(Points, CoincidingPointAfterTheOrderBrokeIsReportedAndKept)
{
    add(0, 0);
    add(2, 0);
    add(1, 0); // out of order: the index takes over
    EXPECT_EQ(s->inOrder, 0);
    EXPECT_EQ(s->sortedPoints.count(), 3);
    EXPECT_EQ(addCapturing(2, 0), "Error: Two coordinates exist at the same point (2,0,0).\n");
    EXPECT_EQ(s->pointCount(), 4);
    ASSERT_EQ(s->sortedPoints.count(), 4);
    EXPECT_EQ(s->sortedPoints[2]->index, 1);
    EXPECT_EQ(s->sortedPoints[3]->index, 3); // after the earlier one
    EXPECT_EQ(addCapturing(0.5, 0), "");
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
