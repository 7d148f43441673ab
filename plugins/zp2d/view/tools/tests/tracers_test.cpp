/*
 * Exercises the tracer engine directly, without its dialog. Seeds are added, a magnitude range is
 * taken from the plot, and calculate turns each seed into a path of points using that range to
 * scale its steps. The head of a tracer is an index into its path, which step advances and rewind
 * resets. The mesh fields are simple enough for direction, end point and stopping place to be
 * known in advance.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/tools/tracerscore.h>

#include <gtest/gtest.h>

using namespace Zp2d;

namespace {

class TracersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        plot.setType(PlotTypeMesh);
        plot.addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
        plot.width = 400;
        plot.height = 300;
        // The field is (1 + x, 0), so its magnitude runs from 1 to 2 over the mesh. A fatal
        // failure here keeps the test body from running without a range.
        ASSERT_TRUE(TracersCore::magnitudeRange({&plot}, ToolsTest::kFieldX, &vmin, &vmax));
    }
    void TearDown() override
    {
        // The plot's levels refer to slots, so they are dropped before the slots are freed.
        plot.removeAllLevels();
        Zp2dTest::freeAllSlots();
    }

    Plot plot;
    TracersCore core;
    double vmin = 0.0;
    double vmax = 0.0;
};

TEST_F(TracersTest, PlacementAndNearestHeadRemoval)
{
    // Fills the engine to its limit of 20 with seeds from x = 0 to 0.19; the next add is refused.
    for (int i = 0; i < TracersCore::kMaxTracers; ++i)
        ASSERT_TRUE(core.add({0.01 * i, 0.5}, Qt::red));
    EXPECT_FALSE(core.add({0.9, 0.9}, Qt::red));
    core.tracers[3].points.push_back({0.8, 0.8});
    core.tracers[3].head = 1; // its head, not its seed, is nearest (0.8, 0.8)
    // Removal fills the gap with the last tracer instead of shifting the others, so placement
    // order and indices held elsewhere do not survive it.
    core.removeNearest({0.79, 0.79});
    EXPECT_EQ(core.tracers.size(), 19u);
    EXPECT_EQ(core.tracers[3].points.front(), QPointF(0.19, 0.5)); // the last took the slot
    // A tie: the lower index goes.
    TracersCore tie;
    tie.add({0.4, 0.5}, Qt::red);
    tie.add({0.6, 0.5}, Qt::blue);
    tie.removeNearest({0.5, 0.5});
    ASSERT_EQ(tie.tracers.size(), 1u);
    EXPECT_EQ(tie.tracers[0].colour, QColor(Qt::blue));
    TracersCore none;
    EXPECT_FALSE(none.removeNearest({0, 0}));
}

TEST_F(TracersTest, PathsFollowThePlainFieldBothWays)
{
    core.add({0.1, 0.25}, Qt::red);
    core.add({5.0, 5.0}, Qt::red); // outside the mesh: only its seed
    core.calculate(plot, ToolsTest::kFieldX, 1, 1.0, 3.0, vmin, vmax);
    const std::vector<QPointF>& path = core.tracers[0].points;
    ASSERT_GT(path.size(), 10u);
    EXPECT_LE(path.size(), size_t(TracersCore::kMaxPoints));
    // The field has no y component and a positive x component, so x must grow at each point, y
    // must hold, and the path must end by the mesh edge at x = 1.
    for (size_t k = 1; k < path.size(); ++k) {
        EXPECT_GT(path[k].x(), path[k - 1].x());
        EXPECT_NEAR(path[k].y(), path[0].y(), 0.01);
        EXPECT_LE(path[k].x(), 1.0 + 1e-9);
    }
    EXPECT_EQ(core.tracers[1].points.size(), 1u);
    // The backward path has just 0.1 to run to the left edge against 0.9 forwards, so it is
    // shorter. A head left at the old end would index past it unless calculate brings it back into
    // range.
    core.tracers[0].head = int(path.size()) - 1;
    core.calculate(plot, ToolsTest::kFieldX, -1, 1.0, 3.0, vmin, vmax);
    const std::vector<QPointF>& back = core.tracers[0].points;
    EXPECT_EQ(back.front(), QPointF(0.1, 0.25)); // restarted from the seed
    ASSERT_GT(back.size(), 1u);
    EXPECT_LT(back[1].x(), back[0].x());
    if (int(back.size()) <= core.tracers[0].head)
        FAIL() << "head left past the path";
}

TEST_F(TracersTest, CurrentsStopInInsulatorsOtherVectorsRunThrough)
{
    // Silicon below y = 0.5, oxide above; Je- = (0, 1 + y) runs towards +y.
    core.add({0.3, 0.2}, Qt::red);
    core.add({0.3, 0.8}, Qt::red); // a seed inside the oxide
    double jmin = 0, jmax = 0;
    ASSERT_TRUE(TracersCore::magnitudeRange({&plot}, ToolsTest::kJeX, &jmin, &jmax));
    core.calculate(plot, ToolsTest::kJeX, 1, 1.0, 3.0, jmin, jmax);
    const std::vector<QPointF>& path = core.tracers[0].points;
    ASSERT_GT(path.size(), 2u);
    // It ends at its first point inside the oxide.
    int inside = 0;
    // Counts the points beyond the interface, each true comparison adding one.
    for (const QPointF& p : path)
        inside += p.y() > 0.5;
    EXPECT_EQ(inside, 1);
    EXPECT_GT(path.back().y(), 0.5);
    EXPECT_EQ(core.tracers[1].points.size(), 1u);

    // The same field under a name that is no current runs on through.
    ktf_slot(plot.levels[0].slot)->quantityIds[2] = ToolsTest::kFieldX + 100;
    // Je- X held position 2, and the new id keeps its values and its y partner. The vector is
    // therefore the same and jmin and jmax still apply, while the id, name and unit differ.
    ImpurityInfo::add(ToolsTest::kFieldX + 100, QStringLiteral("Flow X"), QString(), false, ToolsTest::kJeY);
    core.calculate(plot, ToolsTest::kFieldX + 100, 1, 1.0, 3.0, jmin, jmax);
    int through = 0;
    for (const QPointF& p : core.tracers[0].points)
        through += p.y() > 0.5;
    EXPECT_GT(through, 1);
}

TEST_F(TracersTest, UniformFieldUsesTheMiddleStep)
{
    // The step grows linearly from the smallest to the largest jump across the range. With a range
    // of 1 to 3, a value of 2 gives 1 + (2 - 1) / (3 - 1) * (3 - 1) = 2. An empty range would
    // divide by zero, so it yields the midpoint (1 + 3) / 2.
    EXPECT_DOUBLE_EQ(TracersCore::stepLength(5.0, 2.0, 2.0, 1.0, 3.0), 2.0);
    EXPECT_DOUBLE_EQ(TracersCore::stepLength(2.0, 1.0, 3.0, 1.0, 3.0), 2.0);
    EXPECT_DOUBLE_EQ(TracersCore::stepLength(3.0, 1.0, 3.0, 1.0, 3.0), 3.0);
    // A uniform field: the path is still computed, no division by zero.
    KTFStructure* s = ktf_slot(plot.levels[0].slot);
    for (auto& records : s->nodeValues)
        for (KTFNodeValues& r : records)
            r.values[4] = 1.0;
    double lo = 0, hi = 0;
    TracersCore::magnitudeRange({&plot}, ToolsTest::kFieldX, &lo, &hi);
    EXPECT_EQ(lo, hi);
    core.add({0.1, 0.25}, Qt::red);
    core.calculate(plot, ToolsTest::kFieldX, 1, 1.0, 3.0, lo, hi);
    EXPECT_GT(core.tracers[0].points.size(), 10u);
}

TEST(TracersCycle, ModesTable)
{
    auto make = [] {
        TracersCore c;
        // Three tracers with paths of 1, 3 and 5 points, heads at 0.
        for (int n : {1, 3, 5}) {
            c.add({0, 0}, Qt::red);
            for (int k = 1; k < n; ++k)
                c.tracers.back().points.push_back({double(k), 0});
        }
        return c;
    };
    TracersCore winner = make();
    // The one-point tracer is already at its end, so the first tick finishes the cycle.
    EXPECT_TRUE(winner.step(CycleMode::Winner));

    TracersCore all = make();
    int ticks = 1;
    // Four ticks bring the longest path's head to index 4, and the fifth finds nothing left to
    // advance and reports the end. Shorter tracers wait at their last points. The limit of 100
    // keeps a cycle that never ends from hanging the test.
    while (!all.step(CycleMode::EndAll) && ticks < 100)
        ++ticks;
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(all.tracers[0].head, 0);
    EXPECT_EQ(all.tracers[1].head, 2);
    EXPECT_EQ(all.tracers[2].head, 4);

    TracersCore repeat = make();
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(repeat.step(CycleMode::Repeat));
    // The three-point path goes 1, 2 and back to 0 in three ticks; the five-point path has just
    // reached 3.
    EXPECT_EQ(repeat.tracers[1].head, 0);
    EXPECT_EQ(repeat.tracers[2].head, 3);

    TracersCore empty;
    EXPECT_TRUE(empty.step(CycleMode::EndAll));
    repeat.rewind();
    EXPECT_EQ(repeat.tracers[2].head, 0);
}

} // namespace
