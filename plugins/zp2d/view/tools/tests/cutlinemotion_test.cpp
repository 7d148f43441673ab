/*
 * Tests the functions that step a cutline through movie frames and shift a stored cutline, without
 * a dialog. The fixture holds a mesh plot, and storeCut makes a cross-section, records it in the
 * mesh and adds it to plots, the list that moveCutline searches for the child. The mesh carries
 * the field 2x + 3y, so the first value of a cross-section tells where it was cut.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/cutlinemotion.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/testsupport/slots.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Zp2d;

namespace {

// The fixture owns the mesh and the cut plots. Their levels refer to global slots, which sets the
// order of the cleanup.
class CutlineMotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        mesh.setType(PlotTypeMesh);
        mesh.addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
        mesh.display.mesh.contours[0].quantity = ToolsTest::kLinear;
    }
    void TearDown() override
    {
        // The plots give up their levels before the slots are freed, the children first and then
        // the mesh. The mesh is a member and is destroyed after TearDown, so its levels have to be
        // removed here.
        for (Plot* p : plots) {
            p->removeAllLevels();
            delete p;
        }
        mesh.removeAllLevels();
        Zp2dTest::freeAllSlots();
    }

    // A stored cutline with its child, as the cutline tool leaves them.
    Plot* storeCut(QPointF from, QPointF to, int kind = AnyAngle)
    {
        // The result is null when no cut can be made, and then nothing is recorded. A child that
        // was made must go into both the mesh record and plots: moveCutline needs the two, and
        // TearDown deletes what is in plots.
        Plot* child = makeCutPlot(mesh, {from}, {to}, kind);
        if (!child)
            return nullptr;
        storeCutline(mesh, {from}, {to}, child);
        plots.push_back(child);
        return child;
    }

    // The linear field's value at the first crossing of a child level.
    static double firstValue(const Plot& child, int level = 0)
    {
        // For a cut that starts at (x, 0) this is 2x, so 0.4 means a cut at x = 0.2.
        const KTFStructure* s = ktf_slot(child.levels[size_t(level)].slot);
        return s->nodeValues[0][0].values[0];
    }

    Plot mesh;
    // Stands in the place of the program's plot list and owns the children.
    std::vector<Plot*> plots;
    Zp2dTest::MessageRecorder messages;
};

TEST_F(CutlineMotionTest, MovieFramesStepTheCutlineAndSkipMisses)
{
    ASSERT_TRUE(storeCut({0.2, 0.0}, {0.2, 1.0}, Vertical));
    const Cutline& record = mesh.display.mesh.cutlines[0];
    struct Case {
        double step;
        std::vector<double> frameX;
    };
    // Three steps are asked for each time. From 0.2 a step of 0.5 gives 0.2, 0.7 and 1.2; the last
    // is off the mesh and is left out of the returned count. A negative step runs to the left, and
    // 0.0 on the mesh's edge still counts.
    const Case cases[] = {{0.3, {0.2, 0.5, 0.8}}, {0.5, {0.2, 0.7}}, {-0.1, {0.2, 0.1, 0.0}}};
    for (const Case& c : cases) {
        std::vector<double> xs;
        std::vector<std::pair<int, int>> flags;
        // The callback gets each frame as it is built, so the checks are made inside it and just
        // the numbers are kept for later.
        const int n = buildCutlineMovieFrames(mesh, cutlineStarts(record), cutlineEnds(record), 3, c.step, true,
                                              [&](Plot& frame) {
                                                  xs.push_back(frame.display.xsection.cutStart[0]);
                                                  flags.emplace_back(frame.flags[0], frame.flags[1]);
                                                  EXPECT_EQ(frame.display.xsection.source, &mesh);
                                                  EXPECT_EQ(frame.display.xsection.sourceIndex, 1);
                                                  EXPECT_FALSE(frame.display.xsection.interfaceCut);
                                                  EXPECT_EQ(frame.display.xsection.offset, 0.0);
                                                  // The value proves that the field was really cut at
                                                  // the new place, and not that the start coordinate
                                                  // alone was changed.
                                                  EXPECT_NEAR(firstValue(frame), 2 * frame.display.xsection.cutStart[0],
                                                              1e-9);
                                              });
        ASSERT_EQ(n, int(c.frameX.size())) << "step " << c.step;
        for (size_t k = 0; k < xs.size(); ++k) {
            EXPECT_NEAR(xs[k], c.frameX[k], 1e-12);
            EXPECT_EQ(flags[k], std::make_pair(kMovieFrameGeneralFlags, kMovieFrameSpecialFlags));
        }
    }
    // The stored cutline did not move.
    EXPECT_EQ(cutlineStarts(record)[0], QPointF(0.2, 0.0));

    testing::internal::CaptureStderr();
    // Starts at x = 5, 6 and 7 all miss the mesh. No frame is made, so the null callback is never
    // called, and the failure goes to stderr.
    EXPECT_EQ(buildCutlineMovieFrames(mesh, {{5, 0}}, {{5, 1}}, 3, 1.0, true, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to create movie: cutline stepping failed\n");
}

TEST_F(CutlineMotionTest, MovieRefusalsComeInTheDialogsOrder)
{
    Plot noCuts;
    noCuts.setType(PlotTypeMesh);
    Plot* child = storeCut({0.2, 0.0}, {0.2, 1.0});
    ASSERT_TRUE(child);
    storeCut({0.4, 0.0}, {0.4, 1.0});
    struct Case {
        double step;
        int steps;
        const Plot* plot;
        int row;
        const char* begins;
    };
    // The first reason that applies wins: numbers, then plot, then stored cutlines, then row. The
    // second case has both 0 steps and no plot, and the numbers are named. Rows count from 0, so
    // with two cutlines 2 and -1 are out of range.
    const Case cases[] = {
        {0.0, 3, &mesh, 0, "The step size or number of steps is invalid."},
        {0.1, 0, nullptr, 0, "The step size or number of steps is invalid."},
        {0.1, 3, nullptr, 0, "There is no 2D Mesh plot selected."},
        {0.1, 3, &noCuts, 0, "There are no cutlines in the selected plot"},
        {0.1, 3, &mesh, 2, "The requested cutline does not exist in the selected plot."},
        {0.1, 3, &mesh, -1, "The requested cutline does not exist in the selected plot."},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(cutlineMovieRefusal(c.step, c.steps, c.plot, c.row).startsWith(QLatin1String(c.begins)))
            << c.begins;
    EXPECT_TRUE(cutlineMovieRefusal(0.1, 3, &mesh, 0).isEmpty());
    // The interface mark is on the child plot, not on the mesh's record, so the check has to
    // follow the record to its child.
    child->display.xsection.interfaceCut = true;
    EXPECT_TRUE(cutlineMovieRefusal(0.1, 3, &mesh, 0).startsWith(QLatin1String("The requested cutline is an Interface")));
}

TEST(CutlineShift, DeltaByDirectionAndAxisSense)
{
    struct Case {
        int direction;
        bool xReversed, yReversed;
        QPointF delta;
    };
    // Directions 0 and 1 move down and up by 0.2, 2 and 3 left and right by 0.1. A reversed axis
    // turns the sign so that the cut still moves the way the arrow points on screen; with both
    // axes reversed, up changes y alone. An unknown direction such as 7 gives no move.
    const Case cases[] = {
        {0, false, false, {0, -0.2}}, {1, false, false, {0, 0.2}},  {2, false, false, {-0.1, 0}},
        {3, false, false, {0.1, 0}},  {0, false, true, {0, 0.2}},   {3, true, false, {-0.1, 0}},
        {1, true, true, {0, -0.2}},   {7, false, false, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shiftDelta(c.direction, 0.1, 0.2, c.xReversed, c.yReversed), c.delta) << c.direction;
}

TEST_F(CutlineMotionTest, ShiftRecutsTheChildInPlace)
{
    Plot* child = storeCut({0.2, 0.0}, {0.2, 1.0});
    ASSERT_TRUE(child);
    // Added beside the quantity that was cut, with the count raised by hand to match. In the log
    // below the code -105 appears as function 5.
    child->display.xsection.quantities.push_back(-105); // a user impurity function
    child->display.xsection.quantityCount = 2;
    const int oldSlot = child->levels[0].slot;
    EXPECT_NEAR(firstValue(*child), 0.4, 1e-9);

    Zp2dTest::FakeFunctionsStore::Log log;
    Zp2dTest::FakeFunctionsStore functions(&log);
    // The shift is relative: 0.2 + 0.3 puts the cut at x = 0.5.
    ASSERT_TRUE(moveCutline(plots, mesh, 0, 0.3, 0.0, &functions));
    EXPECT_NEAR(firstValue(*child), 1.0, 1e-9); // 2 x 0.5 + 3 x 0
    // The recut may get any slot number. This fails only if the child still sits on its old slot
    // while that slot is in use.
    EXPECT_FALSE(ktf_slot(oldSlot) && child->levels[0].slot == oldSlot);
    EXPECT_EQ(child->levelCount, 1);
    EXPECT_DOUBLE_EQ(child->display.xsection.cutStart[0], 0.5);
    EXPECT_EQ(child->display.xsection.cutKind, AnyAngle);
    EXPECT_DOUBLE_EQ(cutlineStarts(mesh.display.mesh.cutlines[0])[0].x(), 0.5);
    const QString made = QString::number(child->levels[0].slot);
    // The order matters: the function is expanded first, and its result is then used to fill the
    // child's new slot.
    EXPECT_EQ(log.calls, QStringList({QStringLiteral("expand 0 5"), QStringLiteral("impurity ") + made + " 5 f5"}));

    // A move off the mesh changes neither the record nor the child.
    const int slot = child->levels[0].slot;
    // A miss still returns true, because the cutline and its child were found; false is kept for a
    // missing record or child.
    ASSERT_TRUE(moveCutline(plots, mesh, 0, 5.0, 0.0, nullptr));
    EXPECT_EQ(child->levels[0].slot, slot);
    EXPECT_DOUBLE_EQ(cutlineStarts(mesh.display.mesh.cutlines[0])[0].x(), 0.5);
    EXPECT_DOUBLE_EQ(child->display.xsection.cutStart[0], 0.5);

    // No such cutline: nothing.
    EXPECT_FALSE(moveCutline(plots, mesh, 3, 0.1, 0.0, nullptr));
}

TEST_F(CutlineMotionTest, ShiftWithoutItsChildSaysSoAndChangesNothing)
{
    ASSERT_TRUE(storeCut({0.2, 0.0}, {0.2, 1.0}));
    // The record still points to the child, but moveCutline looks for it in the list it is given,
    // and this one is empty.
    std::vector<Plot*> none;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(moveCutline(none, mesh, 0, 0.1, 0.0, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't move cutline: child xsec not found\n");
    EXPECT_DOUBLE_EQ(cutlineStarts(mesh.display.mesh.cutlines[0])[0].x(), 0.2);
}

TEST_F(CutlineMotionTest, ShiftPairsChildLevelsWithTheMeshTheyCameFrom)
{
    // A second mesh level that lies to the right: the first cut misses the
    // first mesh, so the child holds one level, cut from mesh level 1.
    mesh.levels[0].slot = [&] {
        const int old = mesh.levels[0].slot;
        KTFStructure* s = ktf_slot(old);
        for (KTFPoint& p : s->points)
            p.x += 2.0;
        ktf_setextent(s);
        return old;
    }();
    mesh.addLevel(ToolsTest::makeSquare2(QStringLiteral("right.str")), QStringLiteral("right.str"));
    Plot* child = storeCut({0.2, 0.0}, {0.2, 1.0});
    ASSERT_TRUE(child);
    // Child level 0 now belongs to mesh level 1, so the two cannot be paired by index.
    ASSERT_EQ(child->levelCount, 1);
    EXPECT_EQ(ktf_filename(child->levels[0].slot), QStringLiteral("right.str"));
    // Moving keeps the level paired with "right.str", never with level 0.
    ASSERT_TRUE(moveCutline(plots, mesh, 0, 0.2, 0.0, nullptr));
    EXPECT_EQ(child->levelCount, 1);
    EXPECT_EQ(ktf_filename(child->levels[0].slot), QStringLiteral("right.str"));
    // The cut moved to x = 0.4, and 2 * 0.4 = 0.8.
    EXPECT_NEAR(firstValue(*child), 0.8, 1e-9);
}

} // namespace
