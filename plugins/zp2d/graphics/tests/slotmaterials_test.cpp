// The material list feeds the cross-section key and the junction search
// splits a cut into layers for the Poisson tool: a repeated or lost material,
// a junction reported in an oxide, or a read past an empty node list (a cut
// node in no region) gives the user a wrong key or a wrong device.

#include <zp2d/graphics/slotmaterials.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>

#include <testsupport/cpu_growth.h>

#include <gtest/gtest.h>

namespace {

using Zp2dTest::SlotBuilder;

constexpr int kSemi = 701;  // a semiconductor
constexpr int kInsul = 702; // an insulator

struct SlotMaterials : ::testing::Test {
    static void SetUpTestSuite()
    {
        MaterialInfo::add(kSemi, QStringLiteral("TestSemi"), 2);
        MaterialInfo::add(kInsul, QStringLiteral("TestInsul"), 1);
    }
    void TearDown() override { Zp2dTest::freeAllSlots(); }

    // A cut of nodes at 0, 1, 2, ... in one region of the material, with the
    // quantities given per node.
    int cut(int material, std::vector<std::pair<int, std::vector<double>>> quantities)
    {
        SlotBuilder b;
        const size_t n = quantities.empty() ? 2 : quantities.front().second.size();
        std::vector<KTFPoint> points;
        for (size_t i = 0; i < n; ++i)
            points.push_back({double(i), 0.0});
        KTFStructure* s = b.data();
        s->points = points;
        s->pointCount = int(n);
        b.region(material).nodes(0);
        for (auto& q : quantities)
            b.quantity(q.first, q.second);
        return b.slot();
    }
};

TEST_F(SlotMaterials, CollectedInFirstSeenOrderFromRegionsElseNodes)
{
    SlotBuilder regions;
    regions.region(3).region(1).region(3).region(2);
    ktf_collectmaterials(regions.data());
    EXPECT_EQ(regions.data()->materialIds, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(regions.data()->materialCount, 3);

    SlotBuilder nodes;
    KTFStructure* s = nodes.data();
    s->nodeValues = {{{7, 0, {}}, {5, 1, {}}}, {}, {{5, 1, {}}, {9, 2, {}}}};
    ktf_collectmaterials(s);
    EXPECT_EQ(s->materialIds, (std::vector<int>{7, 5, 9}));

    SlotBuilder empty;
    empty.data()->materialIds = {4};
    empty.data()->materialCount = 1;
    ktf_collectmaterials(empty.data());
    EXPECT_EQ(empty.data()->materialIds, std::vector<int>{4});
    EXPECT_EQ(empty.data()->materialCount, 1);
    collectMaterials(nullptr);
}

// A region of its own material for every cell: each material is looked for
// among those collected at once, not by a walk over them.
TEST_F(SlotMaterials, ManyMaterialsAreCollectedInLinearTime)
{
    constexpr int64_t kSmall = 3000, kFactor = 8;
    SlotBuilder slots[2];
    for (int k = 0; k < 2; ++k)
        for (int64_t r = 0; r < (k == 0 ? kSmall : kSmall * kFactor); ++r)
            slots[k].region(int(r));
    auto collect = [&](int64_t regions) {
        KTFStructure* s = slots[regions == kSmall ? 0 : 1].data();
        ktf_collectmaterials(s);
        EXPECT_EQ(s->materialCount, regions);
    };
    EXPECT_LT(ZpTest::cpuGrowth(collect, kSmall, kFactor), kFactor * ZpTest::kNearLinearMargin);
}

TEST_F(SlotMaterials, NetDopingByTheFirstRuleThatApplies)
{
    const struct {
        std::vector<std::pair<int, std::vector<double>>> q;
        double expected;
    } rows[] = {
        {{{71, {10}}, {72, {4}}, {5, {100}}}, 6},          // 71 and 72 first
        {{{71, {10}}, {5, {100}}, {3, {30}}}, 70},         // 71 alone: the donor rule
        {{{2, {1}}, {4, {2}}}, -3},                        // acceptor terms only
        {{{151, {9}}, {153, {4}}}, 5},
        {{{149, {-2}}, {115, {8}}}, -2},
        {{{115, {8}}, {150, {1}}}, 8},
        {{{150, {1}}}, 1},
        {{{999, {5}}}, 0},
    };
    for (const auto& r : rows) {
        const int slot = cut(kSemi, r.q);
        EXPECT_EQ(ktf_netdoping(slot, 0), r.expected);
    }
}

TEST_F(SlotMaterials, JunctionsBetweenNeighbouringNodes)
{
    double at = -1.0;
    EXPECT_TRUE(ktf_junctionpoint(cut(kSemi, {{149, {1e17, -1e16}}}), 0, 1, &at));
    EXPECT_NEAR(at, 10.0 / 11.0, 1e-15);

    at = -1.0;
    EXPECT_FALSE(ktf_junctionpoint(cut(kSemi, {{149, {1e17, 2e17}}}), 0, 1, &at));
    EXPECT_EQ(at, -1.0);
    EXPECT_TRUE(ktf_junctionpoint(cut(kSemi, {{149, {0.0, -5e15}}}), 0, 1, &at));
    EXPECT_EQ(at, 0.0);
    EXPECT_TRUE(ktf_junctionpoint(cut(kSemi, {{149, {3e15, 0.0}}}), 0, 1, &at));
    EXPECT_EQ(at, 1.0);

    at = -1.0;
    EXPECT_FALSE(ktf_junctionpoint(cut(kInsul, {{149, {1e17, -1e16}}}), 0, 1, &at));
    EXPECT_EQ(at, -1.0);
}

TEST_F(SlotMaterials, EmptyNodeListsAndBadIndicesGiveNothing)
{
    const int slot = cut(kSemi, {{149, {1e17, -1e16, 5e16}}});
    ktf_slot(slot)->nodeValues[1].clear(); // a cut node in no region
    double at = -1.0;
    EXPECT_EQ(ktf_netdoping(slot, 1), 0.0);
    EXPECT_FALSE(ktf_junctionpoint(slot, 0, 1, &at));
    EXPECT_FALSE(ktf_junctionpoint(slot, 1, 2, &at));
    EXPECT_FALSE(ktf_junctionpoint(slot, 2, 3, &at));
    EXPECT_FALSE(ktf_junctionpoint(slot, -1, 0, &at));
    EXPECT_FALSE(ktf_junctionpoint(kKTFSlotCount + 5, 0, 1, &at));
    EXPECT_EQ(ktf_netdoping(slot, 99), 0.0);
    EXPECT_EQ(ktf_netdoping(-3, 0), 0.0);
    EXPECT_EQ(at, -1.0);
}

} // namespace
