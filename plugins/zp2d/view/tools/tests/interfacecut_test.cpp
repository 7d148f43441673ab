/*
 * Checks how two picks on a small two-material mesh become a walk along region edges and then a
 * cross-section plot. Each pick is snapped to an edge node, findInterfacePath turns the two stored
 * nodes into a node list, and buildInterfaceProfile makes a new plot from such a list. The picks
 * and the variant counter are globals shared with the code under test, so the fixture resets them
 * around every test, while the recorder collects the messages that refusals raise.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/tools/interfacecut.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/regions.h>
#include <zp2d/testsupport/slots.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Zp2d;

namespace {

class InterfaceCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        slot = ToolsTest::makeSquare2();
        mesh.setType(PlotTypeMesh);
        mesh.addLevel(slot, QStringLiteral("square2.str"));
        mesh.display.mesh.contours[0].quantity = ToolsTest::kDoping;
        // Successful searches step this global through 0, 1, 2, 3 and back to 0, so a value left
        // by an earlier test would shift the counts the tests expect.
        interfacePathVariant = 0;
    }
    void TearDown() override
    {
        // The picks are global node indices into this test's mesh; -1 clears them so that the next
        // test does not start with nodes of a freed data set.
        ktf_pickednodes[0] = ktf_pickednodes[1] = -1;
        mesh.removeAllLevels();
        Zp2dTest::freeAllSlots();
    }

    // Both picks as the tool takes them: snapped to the edge list.
    void pick(QPointF a, QPointF b)
    {
        ktf_pickednodes[0] = snapToInterfaceNode(mesh, &a);
        ktf_pickednodes[1] = snapToInterfaceNode(mesh, &b);
        // Snapping has moved a and b onto their nodes through the pointers, so these are node
        // coordinates, not the raw picks.
        first = a;
        second = b;
    }

    int slot = -1;
    Plot mesh;
    QPointF first, second;
    Zp2dTest::MessageRecorder messages;
};

TEST_F(InterfaceCutTest, PicksSnapToEdgeNodesAndVariantsAlternate)
{
    // Neither pick lies on a node: x = 0.1 is nearer to 0.0 than to 0.25, and x = 0.9 is nearer to
    // 1.0 than to 0.75.
    pick({0.1, 0.49}, {0.9, 0.51});
    EXPECT_EQ(first, QPointF(0.0, 0.5));
    EXPECT_EQ(second, QPointF(1.0, 0.5));
    EXPECT_EQ(ktf_pickednodes[0], 10);
    EXPECT_EQ(ktf_pickednodes[1], 14);

    // Along the interface: 5 nodes; around the outside: 9 nodes.
    InterfacePath path;
    std::vector<int> lengths;
    // Four variants and one more call: the counter runs 1, 2, 3, 0, 1, so the fifth search must
    // repeat the first.
    for (int k = 0; k < 5; ++k) {
        lengths.push_back(findInterfacePath(mesh, &path));
        EXPECT_EQ(int(path.points.size()), lengths.back());
        EXPECT_EQ(path.nodes.front(), 10);
        EXPECT_EQ(path.nodes.back(), 14);
    }
    EXPECT_EQ(interfacePathVariant, 1);
    // Each region gives the path along the interface one way, around the
    // outside the other.
    EXPECT_NE(lengths[0], lengths[1]);
    EXPECT_NE(lengths[2], lengths[3]);
    for (int m : lengths)
        EXPECT_TRUE(m == 5 || m == 9) << m;
    EXPECT_EQ(lengths[4], lengths[0]);
    // The counter goes on into a new pair of picks.
    pick({0.05, 0.5}, {0.74, 0.52});
    findInterfacePath(mesh, &path);
    EXPECT_EQ(interfacePathVariant, 2);
    EXPECT_TRUE(messages.lines.isEmpty());
}

TEST_F(InterfaceCutTest, ProfileAlongTheInterfaceHasOneLevelPerMaterial)
{
    pick({0.1, 0.49}, {0.9, 0.51});
    InterfacePath path;
    int m = 0;
    // Which variant follows the interface is not assumed. Four tries cover the whole cycle, and
    // stopping at the match keeps that path in place for the profile.
    for (int k = 0; k < 4 && m != 5; ++k)
        m = findInterfacePath(mesh, &path);
    ASSERT_EQ(m, 5);
    std::unique_ptr<Plot> plot(buildInterfaceProfile(mesh, path.nodes));
    ASSERT_TRUE(plot);
    ASSERT_EQ(plot->levelCount, 2);
    EXPECT_EQ(plot->levelName(0), QStringLiteral("Profile in Oxide"));
    EXPECT_EQ(plot->levelName(1), QStringLiteral("Profile in Silicon"));
    EXPECT_TRUE(plot->subTitle.isEmpty());
    EXPECT_TRUE(plot->display.xsection.interfaceCut);
    EXPECT_EQ(plot->display.xsection.cutKind, 0);
    EXPECT_EQ(plot->display.xsection.segmentCount, 0);
    EXPECT_EQ(plot->display.xsection.offset, 0.0);
    // The ends of the cut are the snapped nodes, not the picks at (0.1, 0.49) and (0.9, 0.51).
    EXPECT_EQ(plot->display.xsection.cutStart, (std::array<double, 2>{0.0, 0.5}));
    EXPECT_EQ(plot->display.xsection.cutEnd, (std::array<double, 2>{1.0, 0.5}));
    for (int level = 0; level < 2; ++level) {
        // A level refers to its data by slot number, so its points and values are read from the
        // slot table.
        const KTFStructure* s = ktf_slot(plot->levels[size_t(level)].slot);
        ASSERT_EQ(s->points.size(), 5u);
        for (int j = 0; j < 5; ++j) {
            // Walking either way, node j of the path is column i.
            const int i = path.nodes[size_t(j)] - 10;
            EXPECT_NEAR(s->points[size_t(j)].x, 0.25 * j, 1e-12);
            // Both levels share the five positions but hold different values: an interface node
            // has one record per material, and each level takes its own.
            const double expected = level == 0 ? ToolsTest::oxideDoping(i) : ToolsTest::siliconDoping(i);
            EXPECT_DOUBLE_EQ(s->nodeValues[size_t(j)][0].values[1], expected);
        }
    }
    plot->removeAllLevels();
}

TEST_F(InterfaceCutTest, ProfileAroundTheOutsideHasOneLevelNamedInTheSubtitle)
{
    pick({0.1, 0.49}, {0.9, 0.51});
    InterfacePath path;
    int m = 0;
    for (int k = 0; k < 4 && m != 9; ++k)
        m = findInterfacePath(mesh, &path);
    ASSERT_EQ(m, 9);
    std::unique_ptr<Plot> plot(buildInterfaceProfile(mesh, path.nodes));
    ASSERT_TRUE(plot);
    ASSERT_EQ(plot->levelCount, 1);
    const QString name = plot->levelName(0);
    // The outside walk may go around either region, so both names are accepted; the subtitle must
    // repeat whichever was used.
    EXPECT_TRUE(name == QStringLiteral("Profile in Oxide") || name == QStringLiteral("Profile in Silicon")) << qPrintable(name);
    EXPECT_EQ(plot->subTitle, name);
    plot->removeAllLevels();
}

TEST_F(InterfaceCutTest, RefusalsAndSoundFailures)
{
    InterfacePath path;
    // Both picks on the top edge: only the oxide touches them.
    pick({0.0, 1.0}, {1.0, 1.0});
    EXPECT_EQ(findInterfacePath(mesh, &path), 0);
    // A refused search must not use up a variant.
    EXPECT_EQ(interfacePathVariant, 0);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("Those points do not touch exactly two regions.")));

    // Two levels: the single-level refusal.
    mesh.addLevel(ToolsTest::makeSquare2(QStringLiteral("b.str")), QStringLiteral("b.str"));
    pick({0.1, 0.49}, {0.9, 0.51});
    EXPECT_EQ(findInterfacePath(mesh, &path), 0);
    ASSERT_EQ(messages.lines.size(), 2);
    EXPECT_TRUE(messages.lines[1].contains(QStringLiteral("This feature is usable on single level plots only")));
    EXPECT_FALSE(buildInterfaceProfile(mesh, {10, 11}));
    // Back to one level, so that the failures below come from the node records and not from the
    // level count.
    mesh.deleteLevel(1);

    // A node with three records; a first node without any.
    KTFStructure* s = ktf_slot(slot);
    // Interface nodes carry two records, one for each side, so one more makes three.
    s->nodeValues[11].push_back(s->nodeValues[11][0]);
    EXPECT_FALSE(buildInterfaceProfile(mesh, {10, 11, 12}));
    EXPECT_TRUE(messages.lines.back().contains(QStringLiteral("Encountered a point with too many nodes")));
    // Node 11 is repaired before node 10 is emptied, which leaves a single cause for the next
    // failure.
    s->nodeValues[11].pop_back();
    s->nodeValues[10].clear();
    EXPECT_FALSE(buildInterfaceProfile(mesh, {10, 11, 12}));
    EXPECT_TRUE(messages.lines.back().contains(QStringLiteral("Cutline cannot be generated.")));
    const int shown = messages.lines.size();
    EXPECT_FALSE(buildInterfaceProfile(mesh, {11})); // fewer than two nodes: silently none
    EXPECT_EQ(messages.lines.size(), shown);
}

TEST_F(InterfaceCutTest, SameMaterialOnBothSidesFillsOnlyTheFirstLevel)
{
    KTFStructure* s = ktf_slot(slot);
    s->regions[1].material = ToolsTest::kOxide;
    // The records are renamed along with the region so that the two agree on the material; the
    // doping values stay different on the two sides.
    for (auto& records : s->nodeValues)
        for (KTFNodeValues& r : records)
            r.material = ToolsTest::kOxide;
    // The node list is given directly, so neither the picks nor the variant counter play a part
    // here.
    std::unique_ptr<Plot> plot(buildInterfaceProfile(mesh, {10, 11, 12, 13, 14}));
    ASSERT_TRUE(plot);
    ASSERT_EQ(plot->levelCount, 2);
    EXPECT_EQ(plot->levelName(0), QStringLiteral("Profile in Oxide"));
    EXPECT_EQ(plot->levelName(1), QStringLiteral("Profile in Oxide"));
    const KTFStructure* second = ktf_slot(plot->levels[1].slot);
    // Both records of a node match the first level's material, so nothing reaches the second level
    // and its values stay at zero.
    for (const auto& records : second->nodeValues)
        EXPECT_EQ(records[0].values[1], 0.0);
    // The later (silicon-side) record wins on side 0.
    const KTFStructure* firstLevel = ktf_slot(plot->levels[0].slot);
    EXPECT_DOUBLE_EQ(firstLevel->nodeValues[0][0].values[1], ToolsTest::siliconDoping(0));
    plot->removeAllLevels();
}

} // namespace
