// The user-limits and label-list setters and their mementos: an undo that
// brings back the wrong limits or labels, or a memento that outlives its plot
// and reaches it, loses an engineer's plot settings.

#include <zp2d/testsupport/fakes.h>
#include <framework/journal/journal.h>
#include <zp2d/graphics/plot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;

// Each test starts with a plot shown in a view whose journal is recording, and with the setup
// transaction already committed. The plot is held by a raw pointer, so a test that deletes it has
// to detach it from the view first.
struct PlotEditsTest : ::testing::Test {
    PluginFixture fixture;
    Plot* plot = new Plot;
    FakeView* view = nullptr;
    Zp5d::Journal::CJournal* journal = nullptr;
    void SetUp() override
    {
        view = fixture.show(plot);
        journal = view->journal();
        journal->startRecording();
        // Closes off what showing the plot may have recorded, so that one undo in a test takes
        // back just the test's own change.
        journal->commitTransaction(QStringLiteral("setup"));
    }
    struct Limits {
        bool on;
        double min, max, step;
        int ticks;
    };
    Limits limits(int axis) const
    {
        const size_t a = size_t(axis);
        return {plot->limitsOn[a], plot->limitMin[a], plot->limitMax[a], plot->limitStep[a], plot->limitTicks[a]};
    }
};

void expectLimits(const PlotEditsTest::Limits& l, bool on, double min, double max, double step, int ticks)
{
    EXPECT_EQ(l.on, on);
    EXPECT_EQ(l.min, min);
    EXPECT_EQ(l.max, max);
    // NaN is unequal even to itself, so a plain comparison would fail on the very step that is
    // expected.
    if (std::isnan(step))
        EXPECT_TRUE(std::isnan(l.step));
    else
        EXPECT_EQ(l.step, step);
    EXPECT_EQ(l.ticks, ticks);
}

TEST_F(PlotEditsTest, UserLimitsStoreOnlyWhatTheyAreGiven)
{
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const int ticks = plot->limitTicks[size_t(axis)];
        // A nonzero step is planted first; otherwise a stored 0 could not be told from a step left
        // alone.
        plot->limitStep[size_t(axis)] = 0.5;
        // A step of 0 and a tick count of 0 mean no change, while min and max are stored as given.
        plot->setUserLimits(axis, true, 1.0, 5.0, 0.0, 0);
        expectLimits(limits(axis), true, 1.0, 5.0, 0.5, ticks);
        plot->setUserLimits(axis, true, 2.0, 6.0, 0.25, 7);
        expectLimits(limits(axis), true, 2.0, 6.0, 0.25, 7);
        // Disabling touches the flag alone: the nines are dropped and 2, 6, 0.25 and 7 stay.
        plot->setUserLimits(axis, false, 9.0, 9.0, 9.0, 9);
        expectLimits(limits(axis), false, 2.0, 6.0, 0.25, 7);
        // NaN is not 0, so it replaces the step, while the tick count of 0 keeps the 7.
        plot->setUserLimits(axis, true, 1.0, 2.0, std::numeric_limits<double>::quiet_NaN(), 0);
        expectLimits(limits(axis), true, 1.0, 2.0, std::numeric_limits<double>::quiet_NaN(), 7);
    }
    // Any other axis is ignored.
    plot->setUserLimits(3, true, 1.0, 2.0, 3.0, 4);
    EXPECT_FALSE(plot->limitsOn[3]);
}

TEST_F(PlotEditsTest, UndoAndRedoOfUserLimits)
{
    // From disabled: undo disables again and keeps the values of the change.
    plot->setUserLimits(0, true, 1.0, 5.0, 0.0, 0);
    journal->commitTransaction(QStringLiteral("T1"));
    // Cleared here so that the flag seen after the undo can only come from the undo.
    view->setRerender(false);
    journal->undo();
    EXPECT_TRUE(view->needsRerender());
    expectLimits(limits(0), false, 1.0, 5.0, 0.0, 4);
    journal->redo();
    expectLimits(limits(0), true, 1.0, 5.0, 0.0, 4);

    // From enabled: undo passes the old values, through the setter's rules
    // (the old step 0 leaves the newer step in place).
    plot->setUserLimits(0, true, 2.0, 3.0, 0.5, 6);
    journal->commitTransaction(QStringLiteral("T2"));
    journal->undo();
    // The old tick count 4 is not 0, so it does replace the 6.
    expectLimits(limits(0), true, 1.0, 5.0, 0.5, 4);
}

TEST_F(PlotEditsTest, AllLabelsUndoAndRedo)
{
    ZPLabel a;
    a.text = QStringLiteral("a");
    ZPLabel b;
    b.text = QStringLiteral("b");
    const std::vector<ZPLabel> previous{a};
    const std::vector<ZPLabel> next{a, b};
    // Undo goes back to the list passed as previous, here one label.
    plot->setAllLabels(previous, next);
    EXPECT_EQ(plot->labelCount, 2);
    journal->commitTransaction(QStringLiteral("Label Changes"));
    journal->undo();
    ASSERT_EQ(plot->labelCount, 1);
    EXPECT_EQ(plot->labels[0].text, QStringLiteral("a"));
    journal->redo();
    EXPECT_EQ(plot->labelCount, 2);
    EXPECT_EQ(plot->labels[1].text, QStringLiteral("b"));
}

TEST_F(PlotEditsTest, MementosOfADestroyedPlotDoNothing)
{
    // Both kinds of memento go into one transaction, so a single undo runs them both against the
    // dead plot.
    plot->setUserLimits(1, true, 1.0, 2.0, 0.0, 0);
    plot->setAllLabels({}, {ZPLabel()});
    journal->commitTransaction(QStringLiteral("T"));
    // The id is taken while the plot still lives, since the lookup needs its pointer.
    const unsigned id = PlotRegistry::idOf(plot);
    view->setPlot(nullptr);
    delete plot;
    plot = nullptr;
    EXPECT_EQ(PlotRegistry::plotOf(id), nullptr);
    journal->undo(); // ASan: no use of the freed plot
    journal->redo();
}

TEST_F(PlotEditsTest, NothingIsRecordedWithoutRecording)
{
    {
        // The pause ends with the block, before the commit, so the commit itself has to leave no
        // empty undo step.
        Zp5d::Journal::CRecordingPause pause(journal);
        plot->setUserLimits(0, true, 1.0, 2.0, 0.0, 0);
        plot->setAllLabels({}, {ZPLabel()});
    }
    journal->commitTransaction(QStringLiteral("T"));
    EXPECT_FALSE(journal->canUndo());
}

} // namespace
