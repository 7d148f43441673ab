/*
 * Drives the labels dialog with button clicks and synthetic mouse events and checks the plot's
 * labels, the dialog's form and the undo journal against each other. Two views with separate plots
 * are open, and the dialog starts attached to the first; a press carries the view it happened in
 * and can move the dialog to the other one. Create and Delete commit a step at once, while a drag
 * changes the plot straight away and stays open until OK commits it, or until Cancel or a change
 * of view reverts it.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/tools/labelsdlg.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>

#include <framework/journal/journal.h>
#include <framework/views/viewrun.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp2d;

namespace {

class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        // The loop runs over the addresses of the two members, so each pass fills one of them with
        // a view of its own plot and data slot.
        for (Zp2dTest::FakeView** v : {&first, &second}) {
            auto* plot = new Plot();
            plot->setType(PlotTypeMesh);
            plot->addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
            plot->width = 400;
            plot->height = 300;
            *v = fixture.show(plot);
            (*v)->journal()->startRecording();
        }
        dialog = new LabelsDlg(&parent);
        dialog->setView(first);
        dialog->show();
    }
    // TearDown runs before the fixture's members are destroyed, so the dialog goes while its
    // parent and any views still open exist.
    void TearDown() override { delete dialog; }

    // Sends press, move and release straight to the dialog. Equal points give a plain click
    // without a move. The view goes with the press alone, so the move and the release act on
    // whatever the press attached.
    void drag(CView* v, QPoint from, QPoint to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        dialog->mousePress(&press, v);
        if (to != from) {
            QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            dialog->mouseMove(&move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        dialog->mouseRelease(&release);
    }
    // Reads through the first view even when the dialog is attached to the second. It must not be
    // called once a test has set that pointer to null.
    Plot& plot() { return *first->plot(); }

    Zp2dTest::PluginFixture fixture;
    QWidget parent;
    Zp2dTest::FakeView* first = nullptr;
    Zp2dTest::FakeView* second = nullptr;
    LabelsDlg* dialog = nullptr;
};

TEST_F(LabelsTest, CreateListsAnUnplacedLabelAndCommitsOneStep)
{
    dialog->mpCreate->click();
    ASSERT_EQ(plot().labelCount, 1);
    EXPECT_EQ(plot().labels[0].text, QStringLiteral("New label"));
    EXPECT_EQ(dialog->mpLabel->text(), QStringLiteral("New label"));
    EXPECT_FALSE(plot().labels[0].visible);
    EXPECT_EQ(plot().labels[0].align, 7);
    EXPECT_EQ(dialog->mpLabelsList->count(), 1);
    EXPECT_EQ(dialog->currentLabel(), 0);
    EXPECT_EQ(first->journal()->undoLabel(), QStringLiteral("Label Changes"));
    first->journal()->undo();
    EXPECT_EQ(plot().labelCount, 0);
    // One undo used up the journal, so Create recorded exactly one step.
    EXPECT_FALSE(first->journal()->canUndo());
}

TEST_F(LabelsTest, DragsPlaceTheCurrentLabel)
{
    dialog->mpLabel->setText(QStringLiteral("Peak"));
    dialog->mpCreate->click();
    // A click without movement makes the label visible with both ends at one point and leaves the
    // alignment at its initial 7.
    drag(first, {200, 150}, {200, 150});
    EXPECT_TRUE(plot().labels[0].visible);
    EXPECT_EQ(plot().labels[0].align, 7);
    EXPECT_EQ(plot().labels[0].fromX, plot().labels[0].toX);
    EXPECT_EQ(plot().labels[0].fromY, plot().labels[0].toY);
    // Dragging 40 pixels right and 40 down separates the ends and changes the alignment from 7 to
    // 3.
    drag(first, {200, 150}, {240, 190});
    EXPECT_EQ(plot().labels[0].align, 3);
    EXPECT_GT(plot().labels[0].toX, plot().labels[0].fromX);

    // Constrained: a drag of (+10, +8) goes to (+10, +10).
    dialog->mpLine->setCurrentIndex(1);
    // Apply carries the form's line choice into the label's flag, which is checked before the drag
    // that depends on it.
    dialog->mpApply->click();
    ASSERT_TRUE(plot().labels[0].flag);
    // This drag is (+30, +24), 6 pixels off the diagonal. Without the constraint the steps would
    // differ by far more than the tolerance of 1.5 below.
    drag(first, {200, 150}, {230, 174});
    const double dx = plot().labels[0].toX - plot().labels[0].fromX;
    const double dy = plot().labels[0].toY - plot().labels[0].fromY;
    const Plot::Area a = plot().plotArea();
    WorldPoint lo, hi, scale;
    plot().worldLimits(&lo, &hi, &scale, 2, -1, false);
    // Equal device steps in x and y.
    EXPECT_NEAR(std::fabs(dx) / (hi.x - lo.x) * (a.right - a.left + 1),
                std::fabs(dy) / (hi.y - lo.y) * (a.bottom - a.top + 1), 1.5);
}

TEST_F(LabelsTest, CancelRevertsDragsAndOkCommitsThem)
{
    dialog->mpCreate->click();
    drag(first, {200, 150}, {240, 190});
    // A copy, not a reference, so that it still holds the committed position after later drags
    // change the plot.
    const ZPLabel placed = plot().labels[0];
    dialog->mpOk->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(plot().labels[0].visible);
    first->journal()->undo(); // the OK step holds the drag
    EXPECT_FALSE(plot().labels[0].visible);
    first->journal()->redo();
    EXPECT_TRUE(plot().labels[0].visible);

    // OK closed the dialog, so it is attached and shown again, and the row is selected to give the
    // next drag a current label.
    dialog->setView(first);
    dialog->show();
    dialog->mpLabelsList->setCurrentRow(0);
    drag(first, {100, 100}, {150, 120});
    EXPECT_NE(plot().labels[0].fromX, placed.fromX);
    dialog->mpCancel->click();
    EXPECT_EQ(plot().labels[0].fromX, placed.fromX);
    EXPECT_EQ(plot().labels[0].toY, placed.toY);
    // The cancelled drag left no step behind.
    const QString last = first->journal()->undoLabel();
    // A commit with nothing pending adds no step. Had the cancelled drag left an open change, this
    // commit would record it and the undo label would read "after cancel".
    first->journal()->commitTransaction(QStringLiteral("after cancel"));
    EXPECT_EQ(first->journal()->undoLabel(), last);

    // OK without a change records nothing.
    dialog->setView(first);
    dialog->show();
    dialog->mpLabelsList->setCurrentRow(0);
    const QString before = first->journal()->undoLabel();
    // Undo followed by redo ends in the same labels, so OK finds no difference to commit.
    first->journal()->undo();
    first->journal()->redo();
    dialog->mpOk->click();
    EXPECT_EQ(first->journal()->undoLabel(), before);
    EXPECT_FALSE(first->journal()->canRedo());
}

TEST_F(LabelsTest, DeletingSelectsTheNewLastAndTheOnlyOneResetsTheForm)
{
    for (const char* text : {"a", "b", "c"}) {
        dialog->mpLabel->setText(QLatin1String(text));
        dialog->mpCreate->click();
    }
    ASSERT_EQ(plot().labelCount, 3);
    dialog->mpLabelsList->setCurrentRow(2);
    dialog->mpDelete->click();
    EXPECT_EQ(dialog->currentLabel(), 1);
    EXPECT_EQ(dialog->mpLabel->text(), QStringLiteral("b"));
    // Removes "b" and leaves "a" as the last label. The size is then moved off its first entry so
    // that the reset after the final delete can be seen.
    dialog->mpDelete->click();
    dialog->mpSize->setCurrentIndex(2);
    dialog->mpDelete->click();
    EXPECT_EQ(plot().labelCount, 0);
    EXPECT_EQ(dialog->currentLabel(), -1);
    EXPECT_TRUE(dialog->mpLabel->text().isEmpty());
    EXPECT_EQ(dialog->mpSize->currentIndex(), 0);
    // Undo gives the whole list back.
    first->journal()->undo();
    // Each delete is a step of its own, so one undo restores the list as it was before the last
    // delete: one label, not three.
    EXPECT_EQ(plot().labelCount, 1);
}

TEST_F(LabelsTest, APressFromAnotherViewNeverMovesLabelsBetweenPlots)
{
    dialog->mpLabel->setText(QStringLiteral("first"));
    dialog->mpCreate->click();
    drag(first, {200, 150}, {240, 190}); // uncommitted drag on the first plot
    // Builds the expected state from the dragged label by putting back what Create gave it:
    // hidden, at the origin, alignment 7. The text is kept.
    const std::vector<ZPLabel> firstCommitted = [&] {
        std::vector<ZPLabel> l = plot().labels;
        l[0].visible = false;
        l[0].fromX = l[0].fromY = l[0].toX = l[0].toY = 0.0;
        l[0].align = 7;
        return l;
    }();
    drag(second, {100, 100}, {150, 150});
    EXPECT_TRUE(sameLabels(plot().labels, firstCommitted)); // reverted as on hiding
    EXPECT_TRUE(second->plot()->labels.empty());
    // Apply and hide are two more chances for the dialog to write labels it still remembers;
    // neither may touch either plot.
    dialog->mpApply->click();
    dialog->hide();
    EXPECT_TRUE(second->plot()->labels.empty());
    EXPECT_TRUE(sameLabels(plot().labels, firstCommitted));
}

// A press in another view attaches the tool to it behind the tool manager's
// back; closing that view, however it goes, detaches the tool and empties
// its list, and no button reads the deleted view.
TEST_F(LabelsTest, ClosingTheViewAPressAttachedDetachesTheTool)
{
    dialog->mpCreate->click();
    drag(second, {100, 100}, {150, 150});
    ASSERT_EQ(dialog->view(), second);
    // The second plot has no labels, so a row is added by hand; otherwise the list would be empty
    // before the view closes and the check would prove nothing.
    dialog->mpLabelsList->addItem(QStringLiteral("still listed"));
    Zp5d::destroyView(second);
    second = nullptr;
    EXPECT_EQ(dialog->view(), nullptr);
    EXPECT_EQ(dialog->mpLabelsList->count(), 0);
    // With no view attached, these clicks must do nothing and must not attach the dialog again.
    for (QPushButton* button : {dialog->mpCreate, dialog->mpApply, dialog->mpDelete, dialog->mpCancel})
        button->click();
    EXPECT_EQ(dialog->view(), nullptr);
}

// The tool's view closed with an edit still open on its plot (a label
// dragged, not committed): what the tool took from that plot (the plot, its
// snapshot, the drag, the current label) goes with it, so the next press in
// another view neither reads the closed plot nor puts its snapshot or label
// there. The fields keep what they show.
TEST_F(LabelsTest, AClosedViewTakesWhatTheToolTookFromItsPlotAlong)
{
    dialog->mpLabel->setText(QStringLiteral("on the first"));
    dialog->mpCreate->click();
    drag(first, {200, 150}, {240, 190});
    ASSERT_EQ(dialog->currentLabel(), 0);
    ASSERT_TRUE(plot().labels[0].visible); // placed, not committed
    Zp5d::destroyView(first);
    // From here on the first plot is gone, so the checks read the dialog and the second plot and
    // no longer call plot().
    first = nullptr;
    EXPECT_EQ(dialog->view(), nullptr);
    EXPECT_EQ(dialog->currentLabel(), -1);
    EXPECT_EQ(dialog->mpLabelsList->count(), 0);
    EXPECT_EQ(dialog->mpLabel->text(), QStringLiteral("on the first"));
    // The form still shows the old text, but there is no current label, so this drag attaches the
    // second view without placing anything in it.
    drag(second, {100, 100}, {150, 150});
    EXPECT_EQ(dialog->view(), second);
    EXPECT_TRUE(second->plot()->labels.empty());
    // Hiding reverts open edits, which would put the closed plot's snapshot into the second plot
    // if the dialog still held it.
    dialog->hide();
    EXPECT_TRUE(second->plot()->labels.empty());
}

} // namespace
