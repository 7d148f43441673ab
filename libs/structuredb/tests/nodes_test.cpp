#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Nodes : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};
    KDBCoordinate* p = new KDBCoordinate(-1, 0, 0, 0, s.get());

    std::string printed(const KDBNode* n)
    {
        std::ostringstream out;
        n->print(out, true);
        return out.str();
    }
    std::vector<int> regionsOn(const KDBCoordinate* q) const
    {
        std::vector<int> v;
        for (int i = 0; i < q->nodeCount(); ++i)
            v.push_back(q->nodeAt(i)->regionIndex());
        return v;
    }
};

TEST_F(Nodes, TypeFollowsMaterialAndRegion)
{
    KDBRegion* r7 = s->newRegion(-1, 7);
    KDBNode dummy(-1, p, nullptr, -1, nullptr, s.get());
    EXPECT_EQ(dummy.type, KDBNode::Dummy);
    EXPECT_EQ(dummy.effectiveMaterial(), -1);
    KDBNode normal(-1, p, r7, -1, nullptr, s.get());
    EXPECT_EQ(normal.type, KDBNode::Normal);
    EXPECT_EQ(normal.effectiveMaterial(), 7);
    KDBNode material(-1, p, r7, 5, nullptr, s.get());
    EXPECT_EQ(material.type, KDBNode::Material);
    EXPECT_EQ(material.effectiveMaterial(), 5);
    KDBNode ambient(-1, p, s->region(KDBRegions::Ambient), -1, nullptr, s.get());
    EXPECT_EQ(ambient.type, 5);
    EXPECT_TRUE(p->pointKind & 4);
    const std::string text = printed(&ambient);
    EXPECT_NE(text.find("type=5-MaterialSurface)"), std::string::npos) << text;
    EXPECT_EQ(printed(&normal), "#-1(#0(0,0,0),reg#=0,mat=7,type=0-Normal)");
}

TEST_F(Nodes, ValueColumnsMergeAndRemove)
{
    const int32_t ids[] = {513, 2, 600, 2};
    int32_t map[4] = {9, 9, 9, 9};
    int32_t added = -1, regionColumn = -1;
    EXPECT_EQ(s->addValueColumns(4, ids, map, &added, &regionColumn), 2);
    EXPECT_EQ(std::vector<int>(map, map + 4), (std::vector<int>{-1, 0, 1, 0}));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(regionColumn, 0);
    EXPECT_EQ(s->zColumn, 1);
    EXPECT_EQ(s->columnCount(), 2);
    ASSERT_NE(s->defaultRow, nullptr);

    const double values[] = {4.0, 3.0};
    KDBRegion* r = s->newRegion(-1, 1);
    KDBNode* n = p->regionNode(r, values);
    EXPECT_EQ(n->zPlane(), 3);
    const int32_t more[] = {2, 77};
    EXPECT_EQ(s->addValueColumns(2, more, map, &added, nullptr), 1);
    EXPECT_EQ(std::vector<double>(n->values, n->values + 3), (std::vector<double>{4.0, 3.0, 0.0}));

    EXPECT_EQ(s->removeValueColumn(2), 0);
    EXPECT_EQ(s->zColumn, 0);
    EXPECT_EQ(std::vector<double>(n->values, n->values + 2), (std::vector<double>{3.0, 0.0}));
    EXPECT_EQ(s->removeValueColumn(600), 0);
    EXPECT_EQ(s->zColumn, -1);
    EXPECT_EQ(n->zPlane(), -1);
    EXPECT_EQ(s->removeValueColumn(600), -1);
    EXPECT_EQ(s->removeValueColumn(77), 0);
    EXPECT_EQ(n->values, nullptr);
    EXPECT_EQ(s->defaultRow, nullptr);
}

TEST_F(Nodes, DummyNodesMergeOrBecomeReal)
{
    const int32_t ids[] = {1};
    s->addValueColumns(1, ids, nullptr, nullptr, nullptr);
    const double a[] = {1.5};
    const double b[] = {2.5};
    KDBNode* first = p->addDummyNode(4, 0, a);
    KDBNode* second = p->addDummyNode(4, 0, b);
    EXPECT_EQ(p->dummyNodeCount, 2);
    second->resolveDummy(); // merges into the first (which has no z column rule against it)
    // The first owns values already: it is a match left alone, the later one goes.
    EXPECT_EQ(p->nodeCount(), 1);
    EXPECT_EQ(p->nodeAt(0), first);
    EXPECT_EQ(first->values[0], 1.5);

    KDBCoordinate* q = new KDBCoordinate(-1, 1, 0, 0, s.get());
    KDBRegion* r = s->newRegion(-1, 4);
    KDBNode* plain = q->regionNode(r, nullptr); // a match without values takes the Dummy's
    KDBNode* dummy = q->addDummyNode(4, 0, b);
    dummy->resolveDummy();
    EXPECT_EQ(q->nodeCount(), 1);
    ASSERT_NE(plain->values, nullptr);
    EXPECT_EQ(plain->values[0], 2.5);
    EXPECT_TRUE(plain->flags & KDBObjectFlags::OwnsValues);

    KDBCoordinate* t = new KDBCoordinate(-1, 2, 0, 0, s.get());
    KDBNode* surface = t->addDummyNode(0, 0, a);
    surface->resolveDummy();
    EXPECT_EQ(surface->type, KDBNode::Surface);
    EXPECT_EQ(surface->region, s->region(KDBRegions::Ambient));
    EXPECT_EQ(t->dummyNodeCount, 0);
    EXPECT_EQ(t->virtualNodeCount, 1);

    first->resolveDummy();
    EXPECT_EQ(first->type, KDBNode::Material);
    EXPECT_EQ(p->materialNodeCount, 1);

    KDBNode* empty = t->addDummyNode(3, 0, nullptr);
    (void)empty;
    s->resolveDummyNodes(); // the one without values is destroyed, the list compacted
    EXPECT_EQ(t->nodeCount(), 1);
    for (int i = 0; i < s->nodeCount(); ++i) {
        ASSERT_NE(s->node(i), nullptr);
        EXPECT_EQ(s->node(i)->index, i);
    }
}

TEST_F(Nodes, CompactionKeepsAttachedNodes)
{
    KDBRegion* r1 = s->newRegion(-1, 1);
    KDBRegion* r2 = s->newRegion(-1, 2);
    KDBNode* a = p->regionNode(r1, nullptr);
    KDBNode* b = p->regionNode(r2, nullptr);
    KDBNode* loose = s->newNode(p, r2, nullptr); // never entered the point's list
    (void)loose;
    b->flags &= ~KDBObjectFlags::Marked;
    s->compactNodes();
    ASSERT_EQ(s->nodeCount(), 1);
    EXPECT_EQ(s->node(0), a);
    EXPECT_EQ(p->nodeCount(), 1);
}

TEST_F(Nodes, RenumberByPointsPairsInterfaceNodes)
{
    KDBRegion* r0 = s->newRegion(-1, 1);
    KDBRegion* r1 = s->newRegion(-1, 2);
    KDBCoordinate* q = new KDBCoordinate(-1, 1, 0, 0, s.get());
    KDBNode* q1 = q->regionNode(r1, nullptr);
    KDBNode* q0 = q->regionNode(r0, nullptr);
    KDBNode* p1 = p->regionNode(r1, nullptr);
    KDBNode* p0 = p->regionNode(r0, nullptr);
    s->renumberByPoints();
    // Point 0: list order (r0, r1); remembered region becomes r1. Point 1: its
    // second node is in r1, so the pair is reversed.
    EXPECT_EQ(p0->index, 0);
    EXPECT_EQ(p1->index, 1);
    EXPECT_EQ(q1->index, 2);
    EXPECT_EQ(q0->index, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->node(i)->index, i);
}

TEST_F(Nodes, PointKeepsItsNodesInOrder)
{
    KDBRegion* r1 = s->newRegion(1, 1);
    KDBRegion* r2 = s->newRegion(2, 1);
    KDBRegion* r3 = s->newRegion(3, 1);
    KDBNode* n3 = p->regionNode(r3, nullptr);
    p->regionNode(r1, nullptr);
    EXPECT_EQ(p->regionNode(r3, nullptr), n3);
    p->regionNode(r2, nullptr);
    EXPECT_EQ(regionsOn(p), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->regionNodeCount, 3);
    EXPECT_EQ(p->nodeInRegion(r2)->regionIndex(), 2);
    EXPECT_EQ(p->nodeInRegion(s->region(0)), &s->defaultNode);

    testing::internal::CaptureStderr();
    p->addRegionNode(r2, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Duplicate node added to coordinate #0 (Zephrane #1).\n");
    EXPECT_EQ(regionsOn(p), (std::vector<int>{1, 2, 2, 3}));

    KDBNode* surface = p->surfaceNode(nullptr);
    EXPECT_EQ(surface->type, 5);
    EXPECT_EQ(p->surfaceNode(nullptr), surface);
    EXPECT_TRUE(p->pointKind & 4);
    KDBNode* mat = p->addMaterialNode(9, nullptr);
    EXPECT_EQ(mat->type, KDBNode::Material);
    EXPECT_EQ(p->nodeAt(4), mat); // Material nodes sort after Normal ones, before Surface ones
    EXPECT_EQ(p->virtualNodeCount, 1);
    EXPECT_EQ(p->materialNodeCount, 1);
    p->removeNode(surface);
    EXPECT_EQ(p->virtualNodeCount, 0);
    delete surface;

    KDBNode* n1 = p->nodeAt(0);
    n1->setIlavFlags(3); // moves behind the other Normal nodes
    EXPECT_EQ(p->nodeAt(3), n1);
}

// A point lists one node in place and more in an array that grows and
// shrinks by powers of two: inserting at the front, middle and end and
// removing from anywhere keeps the order, the nodes themselves and the
// counts at every size across those steps.
TEST_F(Nodes, NodeListKeepsOrderAcrossItsSizes)
{
    constexpr int kRegions = 20;
    std::vector<KDBRegion*> regions;
    for (int i = 0; i < kRegions; ++i)
        regions.push_back(s->newRegion(i, 1));
    // Insertion order: from the middle outwards, so that each lands at the
    // front, the end or in between.
    std::vector<int> order;
    for (int k = 0; k < kRegions / 2; ++k) {
        order.push_back(kRegions / 2 + k);
        order.push_back(kRegions / 2 - 1 - k);
    }
    std::vector<KDBNode*> made(kRegions, nullptr);
    std::vector<int> expected;
    for (int r : order) {
        made[size_t(r)] = p->regionNode(regions[size_t(r)], nullptr);
        expected.insert(std::lower_bound(expected.begin(), expected.end(), r), r);
        ASSERT_EQ(regionsOn(p), expected) << "after inserting region " << r;
        EXPECT_EQ(p->regionNodeCount, int(expected.size()));
    }
    for (int r = 0; r < kRegions; ++r)
        EXPECT_EQ(p->nodeInRegion(regions[size_t(r)]), made[size_t(r)]);
    // Removal order: the front, the end, then from the middle.
    std::vector<int> removal = {0, kRegions - 1};
    for (int r = 1; r < kRegions - 1; ++r)
        removal.push_back(r % 2 ? kRegions / 2 + r / 2 : kRegions / 2 - r / 2);
    for (int r : removal) {
        delete made[size_t(r)];
        expected.erase(std::find(expected.begin(), expected.end(), r));
        ASSERT_EQ(regionsOn(p), expected) << "after removing region " << r;
        EXPECT_EQ(p->regionNodeCount, int(expected.size()));
        for (int k : expected)
            EXPECT_EQ(p->nodeInRegion(regions[size_t(k)]), made[size_t(k)]);
    }
    EXPECT_EQ(p->nodeCount(), 0);
    EXPECT_EQ(p->nodeInRegion(regions[0]), &s->defaultNode);
}

// Points and nodes are the bulk of a structure besides its elements: their
// records stay packed.
TEST(NodeRecords, PackIntoTheirSizes)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "the sizes are those of 64-bit pointers";
    EXPECT_EQ(sizeof(KDBCoordinate), 56u);
    EXPECT_EQ(sizeof(KDBNode), 48u);
}

TEST_F(Nodes, LayerNodes)
{
    const int32_t ids[] = {600, 5};
    s->addValueColumns(2, ids, nullptr, nullptr, nullptr);
    KDBRegion* r = s->newRegion(-1, 1);
    KDBNode* z2 = p->regionLayerNode(r, 2, nullptr);
    KDBNode* z0 = p->regionLayerNode(r, 0, nullptr);
    EXPECT_EQ(p->regionLayerNode(r, 2, nullptr), z2);
    EXPECT_EQ(p->nodeAt(0), z0);
    EXPECT_EQ(p->nodeAt(1), z2);
    EXPECT_EQ(z2->zPlane(), 2);
    EXPECT_FALSE(z2->hasRealValues());
    EXPECT_EQ(p->regionLayerNode(r, -1, nullptr), z2); // as regionNode: the last node of the region
}

bool concentrationColumn(int32_t id) { return id == 1; }

TEST_F(Nodes, InterpolationOnASegmentAndATriangle)
{
    bool (*const installed)(int32_t) = KDBNodes::isConcentration;
    KDBNodes::isConcentration = concentrationColumn;
    const int32_t ids[] = {1, 2};
    s->addValueColumns(2, ids, nullptr, nullptr, nullptr);
    KDBRegion* r = s->newRegion(-1, 1);
    KDBCoordinate* b = new KDBCoordinate(-1, 2, 0, 0, s.get());
    KDBCoordinate* mid = new KDBCoordinate(-1, 1, 0, 0, s.get());
    const double va[] = {1e16, 1e16};
    const double vb[] = {1e18, 1e18};
    KDBNode* na = p->regionNode(r, va);
    KDBNode* nb = b->regionNode(r, vb);
    KDBNode* t = mid->interpolatedNode(na, nb);
    ASSERT_TRUE(t->hasRealValues());
    EXPECT_NEAR(t->values[0] / 1e17, 1.0, 0.01);
    EXPECT_DOUBLE_EQ(t->values[1], 5.05e17);
    EXPECT_EQ(mid->interpolatedNode(na, nb), t);

    KDBCoordinate* c = new KDBCoordinate(-1, 0, 2, 0, s.get());
    KDBCoordinate* inside = new KDBCoordinate(-1, 0.5, 0.5, 0, s.get());
    const double vc[] = {0.0, 4.0};
    KDBNode* nc = c->regionNode(r, vc);
    const double va2[] = {0.0, 0.0};
    const double vb2[] = {0.0, 2.0};
    KDBNode* a2 = p->regionNode(r, va2);
    (void)a2;
    std::copy(va2, va2 + 2, na->values);
    std::copy(vb2, vb2 + 2, nb->values);
    KDBNode* ti = inside->interpolatedNode(na, nb, nc);
    // Weights (0.5, 0.25, 0.25): 0.25 * 2 + 0.25 * 4.
    EXPECT_DOUBLE_EQ(ti->values[1], 1.5);
    KDBCoordinate* outside = new KDBCoordinate(-1, 3, 3, 0, s.get());
    KDBNode* to = outside->interpolatedNode(na, nb, nc); // clamped onto the edge b-c
    EXPECT_DOUBLE_EQ(to->values[1], 3.0);
    KDBNodes::isConcentration = installed;
}

TEST_F(Nodes, InterpolationWeightsFollowThePosition)
{
    // Corner values that differ, at positions that are not symmetric: a weight
    // given to the wrong corner changes the result.
    const int32_t ids[] = {2};
    s->addValueColumns(1, ids, nullptr, nullptr, nullptr); // not interpolated as a concentration
    // The installed hook comes back for the tests that follow, whatever their order.
    struct Restore {
        decltype(KDBNodes::isConcentration) hook = KDBNodes::isConcentration;
        ~Restore() { KDBNodes::isConcentration = hook; }
    } restore;
    KDBNodes::isConcentration = nullptr;
    KDBRegion* r = s->newRegion(-1, 1);
    auto node = [&](double x, double y, double v) {
        return (new KDBCoordinate(-1, x, y, 0, s.get()))->regionNode(r, &v);
    };
    auto at = [&](double x, double y) { return new KDBCoordinate(-1, x, y, 0, s.get()); };

    KDBNode* a = node(10, 0, 0.0);
    KDBNode* b = node(14, 0, 4.0);
    const struct {
        double x, expected;
    } segment[] = {{11, 1.0}, {13.5, 3.5}, {8, 0.0}, {20, 4.0}}; // the last two clamped to the ends
    for (const auto& c : segment)
        EXPECT_DOUBLE_EQ(at(c.x, 0)->interpolatedNode(a, b)->values[0], c.expected) << c.x;

    KDBNode* ta = node(0, 0, 0.0);
    KDBNode* tb = node(1, 0, 3.0);
    KDBNode* tc = node(0, 1, 6.0);
    const struct {
        double x, y, expected;
    } triangle[] = {
        {0.25, 0.5, 3.75}, // inside: weights 0.25, 0.25, 0.5
        {2, 1, 4.0},       // beyond the edge b-c: weights 0, 2/3, 1/3
        {-1, 3, 6.0},      // clamped with u below 0: all on c
        {3, -1, 3.0},      // clamped with v below 0: all on b
    };
    for (const auto& c : triangle)
        EXPECT_DOUBLE_EQ(at(c.x, c.y)->interpolatedNode(ta, tb, tc)->values[0], c.expected) << c.x << " " << c.y;
}

} // namespace
