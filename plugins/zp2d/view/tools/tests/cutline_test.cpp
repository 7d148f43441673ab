/*
 * Checks how cut paths over a small mesh become cross-section plots, and the helpers that choose
 * the cut kind, judge a drag, collect a polyline and store cutlines. The fixture builds a
 * one-level mesh plot in the shared slots and cut() runs makeCutPlot() on it. Tests then read the
 * new plot's display data and the slot behind its levels. Plots made by a cut take slots of their
 * own, so the tests remove their levels before the plot goes out of scope.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/testsupport/slots.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Zp2d;

namespace {

class CutlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slots outlive a single test, so leftovers of an earlier one are cleared before the mesh
        // takes its own.
        Zp2dTest::freeAllSlots();
        mesh.setType(PlotTypeMesh);
        mesh.addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
        // Selects the quantity that the cut is expected to carry over into its own quantity list.
        mesh.display.mesh.contours[0].quantity = ToolsTest::kLinear;
    }
    void TearDown() override
    {
        // The levels let go of their slots before all slots are freed, so the plot never refers to
        // a freed one.
        mesh.removeAllLevels();
        Zp2dTest::freeAllSlots();
    }

    // Cuts along one segment. The result is null when no plot could be made, so callers check it
    // before use.
    std::unique_ptr<Plot> cut(QPointF from, QPointF to, int kind)
    {
        return std::unique_ptr<Plot>(makeCutPlot(mesh, {from}, {to}, kind));
    }

    Plot mesh;
    // The test framework builds a new fixture for each test, so the recorded lines start empty.
    Zp2dTest::MessageRecorder messages;
};

TEST_F(CutlineTest, HorizontalCutCarriesTheLinearFieldAtEveryCrossing)
{
    std::unique_ptr<Plot> plot = cut({0.0, 0.25}, {1.0, 0.25}, KeyboardEntry);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->type, PlotTypeXSection);
    ASSERT_EQ(plot->levelCount, 1);
    const KTFStructure* s = ktf_slot(plot->levels[0].slot);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fileName, QStringLiteral("square2.str"));
    ASSERT_GE(s->points.size(), 5u);
    for (size_t k = 0; k < s->points.size(); ++k) {
        const double x = s->points[k].x;
        // Distances along the cut are expected on a grid of 1e-5, so rounding x to five decimals
        // must not change it.
        EXPECT_NEAR(x, std::round(x * 1e5) / 1e5, 1e-12);
        ASSERT_FALSE(s->nodeValues[k].empty());
        // Along y = 0.25 the field is 2x + 0.75, so the value at x = 0.5 must be 1.75. A linear
        // field has to come out exact at crossings inside a triangle too.
        EXPECT_NEAR(s->nodeValues[k][0].values[0], 2 * x + 0.75, 1e-9) << "at " << x;
    }
    const XSectionDisplay& d = plot->display.xsection;
    // The cut was typed as KeyboardEntry; equal y at both ends turned it into a horizontal one.
    EXPECT_EQ(d.cutKind, Horizontal);
    EXPECT_EQ(d.offset, 0.0);
    // The cut plot points at the mesh it came from and holds no copy, so the mesh must outlive any
    // use of this pointer.
    EXPECT_EQ(d.source, &mesh);
    EXPECT_EQ(d.sourceIndex, 0);
    EXPECT_EQ(d.segmentCount, 1);
    ASSERT_EQ(d.quantities.size(), 1u);
    EXPECT_EQ(d.quantities[0], ToolsTest::kLinear);
    EXPECT_FALSE(d.interfaceCut);
    plot->removeAllLevels();
}

TEST_F(CutlineTest, TypedEndsChooseKindAndAxisOffset)
{
    struct Case {
        QPointF from, to;
        int kind;
        double offset;
    };
    // Equal x gives a vertical cut with the start's y as offset, equal y a horizontal one with the
    // start's x. The last case has both equal and shows that the x test wins: vertical, offset 6.
    const Case cases[] = {
        {{1, 2}, {1, 5}, Vertical, 2},
        {{4, 2}, {7, 2}, Horizontal, 4},
        {{0, 0}, {1, 1}, KeyboardEntry, 0},
        {{3, 6}, {3, 6}, Vertical, 6},
    };
    for (const Case& c : cases) {
        const int kind = resolveCutKind(KeyboardEntry, 1, c.from, c.to);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(cutAxisOffset(kind, c.from), c.offset);
    }
    // Other kinds and polylines keep their kind.
    EXPECT_EQ(resolveCutKind(AnyAngle, 1, {1, 2}, {1, 5}), AnyAngle);
    // Same ends as the first case, but two segments: a polyline is not reduced to an axis cut.
    EXPECT_EQ(resolveCutKind(KeyboardEntry, 2, {1, 2}, {1, 5}), KeyboardEntry);

    // Through the plot: a typed vertical cut at x = 0.5 gets offset = start y.
    std::unique_ptr<Plot> plot = cut({0.5, 0.1}, {0.5, 0.9}, KeyboardEntry);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->display.xsection.cutKind, Vertical);
    EXPECT_DOUBLE_EQ(plot->display.xsection.offset, 0.1);
    plot->removeAllLevels();
    std::unique_ptr<Plot> diagonal = cut({0, 0}, {1, 1}, KeyboardEntry);
    ASSERT_TRUE(diagonal);
    EXPECT_EQ(diagonal->display.xsection.cutKind, KeyboardEntry);
    EXPECT_EQ(diagonal->display.xsection.offset, 0.0);
    diagonal->removeAllLevels();
}

TEST(CutlineDrag, ThresholdAndImageBounds)
{
    // The limit applies to each axis, not to the length: (10, 10) is about 14 pixels long and
    // still no cut, while 11 along one axis is. The sign does not matter, as 100 to 89 shows.
    EXPECT_FALSE(dragMakesCut({100, 100}, {110, 110}));
    EXPECT_TRUE(dragMakesCut({100, 100}, {111, 100}));
    EXPECT_TRUE(dragMakesCut({100, 100}, {100, 89}));
    EXPECT_FALSE(dragMakesCut({100, 100}, {90, 90}));
    // Strictly inside: 0 < x < width, 0 < y < height.
    EXPECT_TRUE(insideCutImage({1, 1}, 200, 100));
    EXPECT_TRUE(insideCutImage({199, 99}, 200, 100));
    EXPECT_FALSE(insideCutImage({0, 50}, 200, 100));
    EXPECT_FALSE(insideCutImage({200, 50}, 200, 100));
    EXPECT_FALSE(insideCutImage({50, 100}, 200, 100));
}

TEST_F(CutlineTest, ZigZagPathKeepsItsCapacityAndCutsAPolylineOverEveryLevel)
{
    ZigZagPath path;
    std::vector<QPointF> starts, ends;
    ASSERT_TRUE(path.add({0.1, 0.1}));
    EXPECT_FALSE(path.segments(&starts, &ends)); // one point: nothing, the point stays
    EXPECT_EQ(path.count(), 1);
    path.pop();
    EXPECT_EQ(path.count(), 0);
    path.pop(); // nothing left to drop
    for (int i = 0; i < kMaxCutPathPoints; ++i)
        ASSERT_TRUE(path.add({i * 0.001, 0.5}));
    // A full path refuses the point and keeps its count, so the caller learns of it by the return
    // value alone.
    EXPECT_FALSE(path.add({9, 9}));
    EXPECT_EQ(path.count(), kMaxCutPathPoints);

    path.clear();
    path.add({0.1, 0.1});
    path.add({0.9, 0.4});
    path.add({0.3, 0.9});
    ASSERT_TRUE(path.segments(&starts, &ends));
    // Three points make two segments, the second starting where the first ends.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], QPointF(0.9, 0.4));
    EXPECT_EQ(ends[1], QPointF(0.3, 0.9));

    // A second level of the same data: the polyline cuts both.
    mesh.addLevel(ToolsTest::makeSquare2(QStringLiteral("other.str")), QStringLiteral("other.str"));
    std::unique_ptr<Plot> plot(makeCutPlot(mesh, starts, ends, ZigZag));
    ASSERT_TRUE(plot);
    ASSERT_EQ(plot->levelCount, 2);
    EXPECT_EQ(ktf_filename(plot->levels[1].slot), QStringLiteral("other.str"));
    EXPECT_EQ(plot->display.xsection.segmentCount, 2);
    EXPECT_EQ(plot->display.xsection.cutKind, ZigZag);
    // The distance runs along both segments.
    const KTFStructure* s = ktf_slot(plot->levels[0].slot);
    // The segments measure about 0.854 and 0.781, together 1.635. The last point must lie past the
    // first segment but not past the total; 1e-5 allows for the rounding of distances.
    const double total = std::hypot(0.8, 0.3) + std::hypot(0.6, 0.5);
    EXPECT_LE(s->points.back().x, total + 1e-5);
    EXPECT_GT(s->points.back().x, std::hypot(0.8, 0.3));
    plot->removeAllLevels();
}

TEST_F(CutlineTest, APathOutsideTheMeshMakesNoPlotAndLeavesNoSlot)
{
    // Compared with the count before the cut, not with zero, because the fixture's mesh already
    // holds a slot.
    const int before = Zp2dTest::usedSlots();
    EXPECT_FALSE(cut({2, 2}, {3, 3}, AnyAngle));
    EXPECT_EQ(Zp2dTest::usedSlots(), before);
}

TEST_F(CutlineTest, StoredCutlinesStopAtTwentyFiveWithAMessage)
{
    // Cutline i stands at x = 0.1 * i, so a stored entry can be recognised by its place later. No
    // message may come before the store is full.
    for (int i = 0; i < kCutlineCount; ++i)
        ASSERT_TRUE(storeCutline(mesh, {{0.1 * i, 0}}, {{0.1 * i, 1}}, nullptr));
    EXPECT_TRUE(messages.lines.isEmpty());
    Plot child;
    EXPECT_FALSE(storeCutline(mesh, {{0, 0}}, {{1, 1}}, &child));
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("The mesh contains the maximum number of cutlines.")));
    EXPECT_EQ(storedCutlineCount(mesh), kCutlineCount);
    // The refused call must leave the stored ones alone: index 2 still starts at x = 0.2.
    const Cutline& third = mesh.display.mesh.cutlines[2];
    ASSERT_EQ(cutlineStarts(third).size(), 1u);
    EXPECT_DOUBLE_EQ(cutlineStarts(third)[0].x(), 0.2);
    EXPECT_DOUBLE_EQ(cutlineEnds(third)[0].y(), 1.0);
}

TEST_F(CutlineTest, QuantityCountAndItsCriticalReport)
{
    EXPECT_EQ(plotQuantityCount(mesh), 6);
    Plot empty;
    empty.setType(PlotTypeMesh);
    Zp2dTest::SlotBuilder bare;
    // A level whose slot was built without quantities: the plot has a level, yet the count is 0.
    empty.addLevel(bare.slot(), QString());
    EXPECT_EQ(plotQuantityCount(empty), 0);
    reportNoQuantities();
    ASSERT_EQ(messages.lines.size(), 1);
    // The recorder writes a message box as its severity, title and text in one line, so this
    // checks all three.
    EXPECT_EQ(messages.lines[0], QStringLiteral("BOX critical: Cutline Error | Plot contains no quantities!"));
    empty.removeAllLevels();
}

} // namespace
