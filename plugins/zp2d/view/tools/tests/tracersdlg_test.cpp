// The tracers form and its extension panel over a fake mesh view: the
// panel's defaults and cycle precedence, placement by clicks with the placed
// count, Calculate with and without a vector, the timer's intervals and
// cycle stops, the overlay's discs and paths, and hiding.

#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/testsupport/fakes.h>
#include <framework/testsupport/toolkit_answers.h>
#include <framework/views/viewrun.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/tools/tracersdlg.h>
#include <zp2d/graphics/transform.h>

#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Zp2d;

namespace {

// The plot and the overlay images share this size, so a device position computed from the plot is
// also a pixel position in the image.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Uses the panel on its own, without the tracers form or a view.
TEST(TracersExt, DefaultsPrecedenceAndColour)
{
    TracersExt panel;
    EXPECT_EQ(panel.windowTitle(), "Extension");
    EXPECT_EQ(panel.size(), QSize(332, 171));
    EXPECT_EQ(panel.mpMinJump->text(), "1.0");
    EXPECT_EQ(panel.mpMaxJump->text(), "3.0");
    EXPECT_EQ(panel.currentColor(), QColor(Qt::red));
    EXPECT_TRUE(panel.mpRepeat->isChecked());
    EXPECT_TRUE(panel.mpOn->isChecked());
    EXPECT_EQ(panel.mpColor->size(), QSize(20, 20));
    EXPECT_EQ(panel.mpEndAll->geometry(), QRect(40, 10, 31, 31));

    struct Row {
        bool winner, endAll, repeat;
        CycleMode mode;
    };
    // Winner outranks EndAll, EndAll outranks Repeat, and Repeat is also the answer when nothing
    // is checked. Some rows need two buttons checked together, so the buttons must not exclude one
    // another.
    const Row rows[] = {
        {true, false, true, CycleMode::Winner}, {false, true, true, CycleMode::EndAll},
        {true, true, false, CycleMode::Winner}, {false, false, false, CycleMode::Repeat},
        {false, false, true, CycleMode::Repeat},
    };
    for (const Row& r : rows) {
        panel.mpWinner->setChecked(r.winner);
        panel.mpEndAll->setChecked(r.endAll);
        panel.mpRepeat->setChecked(r.repeat);
        EXPECT_EQ(panel.cycleMode(), r.mode) << r.winner << r.endAll << r.repeat;
    }
    // resetDefaults leaves Winner and EndAll as they are.
    panel.mpEndAll->setChecked(true);
    // An empty field reads as zero, which gives resetDefaults a visible change to undo while the
    // cycle choice stays put.
    panel.mpMinJump->setText("");
    EXPECT_EQ(panel.minJump(), 0.0);
    panel.resetDefaults();
    EXPECT_EQ(panel.cycleMode(), CycleMode::EndAll);
    EXPECT_EQ(panel.minJump(), 1.0);

    QColor initial;
    QColor chosen; // cancelled
    // Answers the modal dialogs that the clicks below open, for as long as the runner lives. It
    // captures by reference, so changing chosen between clicks changes the next answer, and
    // initial reports the colour the chooser opened with.
    const Zp5d::DialogRunnerInPlace runner([&](QDialog* dialog) {
        auto* chooser = qobject_cast<QColorDialog*>(dialog);
        if (!chooser) {
            // Another kind of dialog is recorded as a failure and rejected, so the click still
            // returns.
            ADD_FAILURE() << "not the colour chooser";
            return int(QDialog::Rejected);
        }
        initial = chooser->currentColor();
        return ZpTest::chooseColour(*chooser, chosen);
    });
    panel.mpButton->click();
    EXPECT_EQ(initial, QColor(Qt::red));
    // An invalid colour stands for cancelling, which must leave the current colour alone.
    EXPECT_EQ(panel.currentColor(), QColor(Qt::red));
    chosen = Qt::blue;
    panel.mpButton->click();
    EXPECT_EQ(panel.currentColor(), QColor(Qt::blue));
    // The swatch shows the colour through its window brush, so both the stored value and its
    // display are checked.
    EXPECT_EQ(panel.mpColor->palette().brush(QPalette::Window).color(), QColor(Qt::blue));
}

// One selected mesh view with the form attached to it. The tests reach into the form's engine,
// timer and widgets to see what the simulated clicks did.
class TracersDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        auto* plot = new Plot();
        plot->setType(PlotTypeMesh);
        plot->addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
        plot->width = kWidth;
        plot->height = kHeight;
        plot->transformData();
        view = fixture.show(plot);
        view->setSelected(true);
        dialog = new TracersDlg(&parent);
        dialog->setView(view);
    }
    void TearDown() override
    {
        // The form goes first, while its view and plot still exist, and the slots are freed after
        // it.
        delete dialog;
        Zp2dTest::freeAllSlots();
    }

    // Maps a world point to a device position in whole pixels. A tracer placed through it can
    // therefore sit slightly off the world point asked for, which is why tests compare seeds with
    // each other and not with the requested coordinates.
    QPointF device(QPointF world) const
    {
        QPoint p;
        grf_worldToDevicePoint(world, &p, *view->plot(), 0);
        return QPointF(p);
    }
    // Sends just the release, since that is the event on which the form places or removes a
    // tracer.
    void click(QPointF world, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, device(world), Qt::LeftButton, Qt::NoButton, modifiers);
        dialog->mouseRelease(&e);
    }
    // Both boxes are set before the button is pressed, because Calculate reads them at that
    // moment. The texts must match list entries exactly: on a combo box that is not editable, an
    // unknown text leaves the old choice in place.
    void choose(const QString& quantity, const QString& direction)
    {
        dialog->mpQuantity->setCurrentText(quantity);
        dialog->mpCalc->setCurrentText(direction);
        dialog->mpCalcBtn->click();
    }

    Zp2dTest::PluginFixture fixture;
    // Collects the text of message boxes so that a test can check it.
    Zp2dTest::MessageRecorder boxes;
    QWidget parent;
    Zp2dTest::FakeView* view = nullptr;
    TracersDlg* dialog = nullptr;
};

TEST_F(TracersDlgTest, FormAndQuantityList)
{
    EXPECT_EQ(dialog->windowTitle(), "Tracers");
    EXPECT_EQ(dialog->mpSetup->text(), "&Setup >>>");
    EXPECT_EQ(dialog->mpPlay->geometry(), QRect(50, 10, 31, 31));
    EXPECT_TRUE(dialog->mpOk->isDefault());
    EXPECT_EQ(dialog->mpPlaced->text(), "0  of  20");
    // None plus the two vectors of the mesh. An x and y pair appears as a single entry under the
    // common part of its names, so Je- X and Je- Y are listed as Je-.
    ASSERT_GE(dialog->mpQuantity->count(), 3);
    EXPECT_EQ(dialog->mpQuantity->itemText(0), "None");
    QStringList names;
    for (int i = 1; i < dialog->mpQuantity->count(); ++i)
        names << dialog->mpQuantity->itemText(i);
    EXPECT_TRUE(names.contains("Je-"));
    EXPECT_TRUE(names.contains("Field"));
    EXPECT_EQ(dialog->mpCalc->itemText(0), "Forwards");
    EXPECT_EQ(dialog->mpCalc->itemText(1), "Backwards");
    EXPECT_TRUE(dialog->mpSlow->isChecked());

    // The same button opens and closes the panel, and its label tells which of the two comes next.
    dialog->mpSetup->click();
    EXPECT_TRUE(dialog->extensionShown);
    EXPECT_FALSE(dialog->extension->isHidden());
    EXPECT_EQ(dialog->mpSetup->text(), "Setup <<<");
    dialog->mpSetup->click();
    EXPECT_TRUE(dialog->extension->isHidden());
    EXPECT_EQ(dialog->mpSetup->text(), "&Setup >>>");
}

TEST_F(TracersDlgTest, ClicksPlaceAndShiftClicksRemove)
{
    // 21 clicks for 20 places: the last one, at x = 0.85, is turned away and the count stays at
    // the limit.
    for (int i = 0; i < 21; ++i)
        click(QPointF(0.05 + 0.04 * i, 0.25));
    EXPECT_EQ(dialog->tracerCount(), 20);
    EXPECT_EQ(dialog->mpPlaced->text(), "20  of  20");
    // No paths have been calculated, so heads still sit on their seeds and the click takes the
    // tracer placed first.
    click(QPointF(0.05, 0.25), Qt::ShiftModifier);
    EXPECT_EQ(dialog->tracerCount(), 19);
    EXPECT_EQ(dialog->mpPlaced->text(), "19  of  20");

    // A colour chosen later goes to tracers placed later only.
    {
        // The block limits the runner's life to this one click.
        const Zp5d::DialogRunnerInPlace runner([](QDialog* dialog) {
            auto* chooser = qobject_cast<QColorDialog*>(dialog);
            return chooser ? ZpTest::chooseColour(*chooser, Qt::green) : int(QDialog::Rejected);
        });
        dialog->extension->mpButton->click();
    }
    click(QPointF(0.5, 0.1));
    // New tracers are appended, so the last entry is the one just placed. The first entry is an
    // older tracer moved into the freed slot, and it keeps its red.
    EXPECT_EQ(dialog->core.tracers.back().colour, QColor(Qt::green));
    EXPECT_EQ(dialog->core.tracers.front().colour, QColor(Qt::red));
}

TEST_F(TracersDlgTest, CalculateFollowsTheChosenVector)
{
    click(QPointF(0.1, 0.25));
    // Without a vector the user gets a message and the path stays as it was, with its seed alone.
    choose("None", "Forwards");
    ASSERT_EQ(boxes.lines.size(), 1);
    EXPECT_TRUE(boxes.lines[0].contains("no vector quantity has been selected."));
    EXPECT_EQ(dialog->core.tracers[0].points.size(), 1u);

    choose("Field", "Forwards");
    EXPECT_EQ(dialog->xComponentId, ToolsTest::kFieldX);
    // A copy, because the next Calculate rewrites the tracer's points and a reference would show
    // the new path.
    const std::vector<QPointF> forwards = dialog->core.tracers[0].points;
    ASSERT_GT(forwards.size(), 5u);
    for (size_t k = 1; k < forwards.size(); ++k)
        EXPECT_GT(forwards[k].x(), forwards[k - 1].x());
    // Parks the head at the end of the long forward path, which the shorter backward path cannot
    // hold. Calculate has to bring it back within the new size.
    dialog->core.tracers[0].head = int(forwards.size()) - 1;
    choose("Field", "Backwards");
    const std::vector<QPointF>& backwards = dialog->core.tracers[0].points;
    EXPECT_EQ(backwards.front(), forwards.front());
    ASSERT_GT(backwards.size(), 1u);
    EXPECT_LT(backwards[1].x(), backwards[0].x());
    EXPECT_LT(dialog->core.tracers[0].head, int(backwards.size()));

    // The current stops at the oxide: its last point is the first inside it.
    choose("Je-", "Forwards");
    const std::vector<QPointF>& current = dialog->core.tracers[0].points;
    ASSERT_GT(current.size(), 1u);
    EXPECT_GT(current.back().y(), 0.5);
    EXPECT_LE(current[current.size() - 2].y(), 0.5);

    // Not selected: the attached view's plot still gives the range.
    view->setSelected(false);
    choose("Field", "Forwards");
    // Equal point for point, which needs the same magnitude range as before, since the range sets
    // the length of the steps.
    EXPECT_EQ(dialog->core.tracers[0].points, forwards);
}

TEST_F(TracersDlgTest, TimerIntervalsCycleStopsAndHiding)
{
    // Both tracers run to the edge at x = 1, so the one starting at 0.5 has the shorter path and
    // decides when a Winner cycle ends.
    click(QPointF(0.1, 0.25));
    click(QPointF(0.5, 0.25));
    choose("Field", "Forwards");
    dialog->mpFast->click();
    // The speed buttons just store the interval; Play hands it to the timer. That is why choosing
    // Slow during a run leaves 25 in force until Play is pressed again.
    EXPECT_EQ(dialog->interval, 25);
    dialog->mpPlay->click();
    EXPECT_TRUE(dialog->timer->isActive());
    EXPECT_EQ(dialog->timer->interval(), 25);
    dialog->mpSlow->click(); // takes effect at the next Play
    EXPECT_EQ(dialog->timer->interval(), 25);
    dialog->mpPlay->click();
    EXPECT_EQ(dialog->timer->interval(), 100);

    dialog->extension->mpWinner->setChecked(true);
    const int shortest = int(std::min(dialog->core.tracers[0].points.size(), dialog->core.tracers[1].points.size()));
    // A path of n points takes n - 1 steps to reach its last point, and the timer keeps running
    // through them. The step after that finds the head at the end and stops the cycle. Calling
    // step directly spares the test from waiting for the timer.
    for (int k = 1; k < shortest; ++k) { // heads reach their last points
        dialog->step();
        EXPECT_TRUE(dialog->timer->isActive()) << k;
    }
    dialog->step();
    EXPECT_FALSE(dialog->timer->isActive());
    dialog->mpRewind->click();
    EXPECT_EQ(dialog->core.tracers[0].head, 0);

    // Shown first so that OK really hides a visible form, which stops the timer and detaches the
    // view.
    dialog->show();
    dialog->mpPlay->click();
    dialog->mpOk->click();
    EXPECT_FALSE(dialog->timer->isActive());
    EXPECT_EQ(dialog->view(), nullptr);
    EXPECT_EQ(dialog->tracerCount(), 2); // kept until the next attach
    click(QPointF(0.5, 0.25));           // no plot: nothing placed
    EXPECT_EQ(dialog->tracerCount(), 2);
    dialog->setView(view);
    EXPECT_EQ(dialog->tracerCount(), 0);
    // Attaching also clears the chosen vector, with -1 meaning none.
    EXPECT_EQ(dialog->xComponentId, -1);
    EXPECT_EQ(dialog->mpPlaced->text(), "0  of  20");
}

// The view's close drops the plot the tool took: nothing reads it. The
// tracers (world points of the tool's own) and the form stay until the next
// attachment resets them, and the animation goes on with nothing to show; a
// click or Calculate then has no plot to work on.
TEST_F(TracersDlgTest, AClosedViewTakesItsPlotAlongAndLeavesTheTracers)
{
    click(QPointF(0.5, 0.25));
    choose("Field", "Forwards");
    dialog->mpPlay->click();
    ASSERT_TRUE(dialog->timer->isActive());
    ASSERT_EQ(dialog->tracerCount(), 1);
    // Copies taken before the close, to compare with what the form still holds afterwards.
    const std::vector<QPointF> path = dialog->core.tracers[0].points;
    const int quantities = dialog->mpQuantity->count();
    Zp5d::destroyView(view);
    // Clears the member so that nothing in the fixture points to the destroyed view.
    view = nullptr;
    EXPECT_EQ(dialog->plot(), nullptr);
    EXPECT_EQ(dialog->tracerCount(), 1);
    EXPECT_EQ(dialog->core.tracers[0].points, path);
    EXPECT_EQ(dialog->mpQuantity->count(), quantities);
    EXPECT_EQ(dialog->mpPlaced->text(), "1  of  20");
    EXPECT_TRUE(dialog->timer->isActive());
    // The next calls, a tick, a click, Calculate and Rewind, go through the form without a plot.
    // They must neither crash nor change the tracers.
    dialog->step();
    // Built by hand with a fixed position, because the click helper maps through the view's plot
    // and there is no view now.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    dialog->mouseRelease(&e);
    dialog->mpCalcBtn->click();
    dialog->mpRewind->click();
    EXPECT_EQ(dialog->tracerCount(), 1);
    EXPECT_EQ(dialog->core.tracers[0].points, path);
    // The next attachment resets them.
    auto* plot = new Plot();
    // A new plot on a new slot, shown in a new view, gives the form something to attach to.
    plot->setType(PlotTypeMesh);
    plot->addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
    view = fixture.show(plot);
    dialog->setView(view);
    EXPECT_EQ(dialog->tracerCount(), 0);
}

TEST_F(TracersDlgTest, OverlayDrawsDiscsThenPaths)
{
    click(QPointF(0.1, 0.25));
    click(QPointF(0.6, 0.1));
    choose("Field", "Forwards");
    // Cutting the second path back to its seed leaves nothing drawn beyond the disc, so the pixel
    // 8 to the right must stay white while the one 3 to the right is red. The disc's radius lies
    // between these two.
    dialog->core.tracers[1].points.resize(1); // a path of its seed alone
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        dialog->paintOverlay(&painter, view);
    }
    const QPoint seed = device(QPointF(0.6, 0.1)).toPoint();
    EXPECT_EQ(image.pixel(seed + QPoint(3, 0)), QColor(Qt::red).rgb()); // inside the disc
    EXPECT_EQ(image.pixel(seed + QPoint(8, 0)), qRgb(255, 255, 255));   // outside it, no path
    const std::vector<QPointF>& path = dialog->core.tracers[0].points;
    // The middle of the long path is well away from the disc at its start, so red here comes from
    // the path line.
    const QPoint along = device(path[path.size() / 2]).toPoint();
    EXPECT_EQ(image.pixel(along), QColor(Qt::red).rgb());

    // Another view is not painted over.
    QImage other(kWidth, kHeight, QImage::Format_ARGB32);
    other.fill(Qt::white);
    {
        QPainter painter(&other);
        // A null view differs from the attached one, so the overlay has to leave the image white
        // even where a disc would be.
        dialog->paintOverlay(&painter, nullptr);
    }
    EXPECT_EQ(other.pixel(seed), qRgb(255, 255, 255));
}

} // namespace
