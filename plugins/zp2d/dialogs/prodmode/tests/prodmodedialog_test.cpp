// The production-mode window: the form, the binding of its 24 controllers,
// what a slider move changes and which views it repaints, Fix Y Axis, the
// interactive page's buttons, the status reports and the page lists.

#include <zp2d/dialogs/prodmode/tests/prodfixture.h>

#include <zp2d/dialogs/prodmode/inputrangedlg.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;

// Each test starts from a fresh window over the small technology: inputs A, B and C become
// controllers 0, 1 and 2, and the rest stay unused. Member order matters: the dialog's constructor
// takes viewA from f, so f must be built first, and the dialog is destroyed before the fixture it
// refers to. The tests drive real child widgets through c(), slider() and drag(), then read the
// results from the technology, the views' redraw flags and the dialog's labels and lists. Most
// begin with setMode(), which binds the controllers or fills the page being checked.
struct ProdModeTest : ::testing::Test {
    ProdTest::TechnologyFixture f;
    Zp2dTest::MessageRecorder boxes;
    ProdModeDialog dialog{nullptr, f.viewA};

    KTFTechnology& t() { return f.technology(); }
    ProdControllerWidget* c(int i) { return dialog.controllerAt(i); }
    // Switches controller i to Slider mode with the arrow.
    void toSlider(int i) { c(i)->findChild<QPushButton*>(QStringLiteral("mpArrow"))->click(); }
    QSlider* slider(int i) { return c(i)->findChild<QSlider*>(QStringLiteral("mpSlider")); }
    // The slider must be down before the position changes, because Qt emits sliderMoved only while
    // it is held; the last call then emits sliderReleased. Controller i has to be in Slider mode
    // already for the move to count as an input change.
    void drag(int i, int position)
    {
        slider(i)->setSliderDown(true);
        slider(i)->setSliderPosition(position);
        slider(i)->setSliderDown(false);
    }
    QStringList lines(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

TEST_F(ProdModeTest, FormHoldsTheModesMethodsAndNoPlaceholderLines)
{
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ProdModeDlgBase"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("HRX Production Mode"));
    const struct {
        QComboBox* combo;
        QStringList items;
    } combos[] = {
        {dialog.mpMode, {"Interactive", "Failure Analysis", "Calibration", "Synthesis", "Yield Analysis"}},
        {dialog.mpFAMethod,
         {"First Order", "Second Order", "Third Order", "Fourth Order", "Fifth Order", "Sixth Order"}},
        {dialog.mpCalMethod, {"Optimizer", "Matrix", "Matrix With Update"}},
        {dialog.mpSynthMethod, {"Optimizer", "ASA"}},
        {dialog.mpYAMethod, {"Fast", "Slider Update", "Neural-Net File", "Update and NN File"}},
    };
    // Comparing whole lists catches a wrong order as well as extra or missing entries. Order
    // matters because the other tests pick methods and modes by index.
    for (const auto& k : combos) {
        QStringList items;
        for (int i = 0; i < k.combo->count(); ++i)
            items << k.combo->itemText(i);
        EXPECT_EQ(items, k.items) << k.combo->objectName().toStdString();
    }
    for (QListWidget* list : {dialog.mpFAList, dialog.mpCalList, dialog.mpSynthList, dialog.mpYAList})
        EXPECT_EQ(list->count(), 0);
    // Page order follows the mode order, as the mode combo's index is also the index of the page
    // shown.
    const char* const pages[] = {"mpStackPage1", "mpStackPage2", "mpStackPage3", "mpStackPage4", "WStackPage"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialog.mpWidgetStack->widget(i)->objectName(), QLatin1String(pages[i]));
    EXPECT_EQ(dialog.findChildren<ProdControllerWidget*>().size(), size_t(kProdControllerCount));
    // The input-range window exists from the start but stays hidden, so other tests can read its
    // list without opening it.
    EXPECT_EQ(dialog.setupWindow(ProdModeDlg::InputRange), dialog.inputRangeDlg());
    EXPECT_FALSE(dialog.inputRangeDlg()->isVisible());
}

TEST_F(ProdModeTest, BindsOneControllerPerInputAndSetsTheRestAside)
{
    dialog.setMode(ProdModeDlg::Interactive);
    // Stops the test here if the count is wrong, since the loop below relies on exactly three
    // bound inputs. Their order is that of loading: A and B from the first model, then C from the
    // second.
    ASSERT_EQ(t().inputCount, 3);
    const char* const names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c(i)->isEnabled());
        EXPECT_EQ(c(i)->inputName(), QLatin1String(names[i]));
        EXPECT_EQ(c(i)->nameLabel()->text(), QLatin1String(names[i]));
        EXPECT_EQ(dialog.findController(QLatin1String(names[i])), c(i));
        EXPECT_EQ(dialog.controller(QLatin1String(names[i])), c(i));
    }
    // The range comes from the model, C running from 0 to 4, and replaces the controller's default
    // maximum of 10.
    EXPECT_EQ(c(2)->maximum(), 4.0);
    for (int i = 3; i < kProdControllerCount; ++i) {
        EXPECT_FALSE(c(i)->isEnabled());
        // Labels count from one while indices count from zero, so controller 3 reads "#4".
        EXPECT_EQ(c(i)->nameLabel()->text(), QStringLiteral("Unused input controller #%1").arg(i + 1));
    }
    EXPECT_EQ(dialog.findController(QStringLiteral("D")), nullptr);
    // Of the three open views, the dialog takes its plot from the one handed to its constructor.
    EXPECT_EQ(dialog.plot, f.viewA->plot());
    EXPECT_EQ(dialog.mode(), 0);
}

TEST_F(ProdModeTest, MovingASliderSetsTheInputAndRepaintsOnlyDependentViews)
{
    dialog.setMode(ProdModeDlg::Interactive);
    toSlider(0);
    // Drops the redraw flags set so far, so that those seen next come from the press alone. The
    // same clearing before the move separates its repaints from those of the press.
    f.clearRedraws();
    slider(0)->setSliderDown(true);
    // The press repaints every view.
    EXPECT_TRUE(f.viewA->needsRerender());
    EXPECT_TRUE(f.viewB->needsRerender());
    EXPECT_TRUE(f.viewC->needsRerender());
    f.clearRedraws();
    // Step 70 of 100 on A's range 0 to 10 gives 7.
    slider(0)->setSliderPosition(70);
    EXPECT_DOUBLE_EQ(t().getInputRValue(QStringLiteral("A")), 7.0);
    EXPECT_TRUE(f.viewA->needsRerender());  // shows A on its axis
    EXPECT_TRUE(f.viewB->needsRerender());  // its model uses A
    EXPECT_FALSE(f.viewC->needsRerender()); // neither
    // The release repaints every view again, including the one that the move skipped.
    slider(0)->setSliderDown(false);
    EXPECT_TRUE(f.viewC->needsRerender());

    // A view being destroyed is left alone.
    f.clearRedraws();
    // Without the mark, the press and release of this drag would both flag viewC, as the steps
    // above show.
    f.viewC->markBeingDestroyed(true);
    drag(0, 20);
    EXPECT_FALSE(f.viewC->needsRerender());
    f.viewC->markBeingDestroyed(false);

    // A mode switch puts the input back to its nominal and the slider there.
    dialog.setMode(ProdModeDlg::Calibration);
    // The last drag left A at 2, so 5 can only come from the switch; 5 on 0 to 10 is step 50. The
    // controller itself stays in Slider mode.
    EXPECT_DOUBLE_EQ(t().getInputRValue(QStringLiteral("A")), 5.0);
    EXPECT_EQ(slider(0)->value(), 50);
    EXPECT_EQ(c(0)->mode(), ProdControllerMode::Slider);

    // Both arrays have room for every controller, though only those in Slider mode are written,
    // packed from the front. B and C are still fixed, so one entry comes back.
    std::vector<ProdControllerWidget*> out(kProdControllerCount);
    double values[kProdControllerCount];
    EXPECT_EQ(dialog.collectSliderControllers(out.data(), values), 1);
    EXPECT_EQ(out[0], c(0));
    EXPECT_DOUBLE_EQ(values[0], 5.0);
}

TEST_F(ProdModeTest, FixYAxisHoldsEveryPlotsRangeUntilTheRelease)
{
    dialog.setMode(ProdModeDlg::Interactive);
    // C does not affect the model viewA shows, yet viewA's range must still be held: the freeze
    // covers every plot and not only those that depend on the moved input.
    toSlider(2);
    dialog.mpFixYAxis->setChecked(true);
    Plot* p = f.viewA->plot();
    p->setUserLimits(1, true, -3, 3, 0, 0);
    WorldPoint lo;
    WorldPoint hi;
    // Takes the y range before the press, with the user limits already on, as the reference for
    // what the press must pin.
    p->worldLimits(&lo, &hi, nullptr, 2, -1, false);
    slider(2)->setSliderDown(true);
    EXPECT_TRUE(p->limitsOn[1]);
    EXPECT_EQ(p->limitMin[1], lo.y);
    EXPECT_EQ(p->limitMax[1], hi.y);
    // C goes to 3.6 here, and the pinned range must not follow it.
    slider(2)->setSliderPosition(90);
    EXPECT_EQ(p->limitMin[1], lo.y);
    slider(2)->setSliderDown(false);
    // Automatic limits afterwards, also where user limits were on before.
    for (Zp2dTest::FakeView* v : {f.viewA, f.viewB, f.viewC})
        EXPECT_FALSE(v->plot()->limitsOn[1]);
}

TEST_F(ProdModeTest, ResetAndStoreNominals)
{
    dialog.setMode(ProdModeDlg::Interactive);
    toSlider(0);
    toSlider(1);
    drag(0, 80);
    drag(1, 30);
    // Reset: the fixed controller (C) says so, the sliders go back.
    testing::internal::CaptureStderr();
    dialog.mpResetNom->click();
    // C was never switched to a slider, so reset tries to set it and is refused, without stopping
    // the reset of A and B. A's nominal 5 on 0 to 10 and B's 0.5 on 0 to 1 both stand at step 50.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Controller C has been fixed: can't set value\n");
    EXPECT_EQ(slider(0)->value(), 50);
    EXPECT_EQ(slider(1)->value(), 50);

    // Only A is moved again after the reset, so the store below has 8 for A and the unchanged 0.5
    // for B.
    drag(0, 80);
    // Answers the overwrite question with no; the nominal must then stay at 5.
    boxes.answer = false;
    dialog.mpStoreNom->click();
    // Exactly one box also shows that the reset asked nothing, and guards the index below.
    ASSERT_EQ(boxes.lines.size(), 1);
    EXPECT_TRUE(boxes.lines[0].startsWith(QStringLiteral("BOX question: Zephrane Information | This will overwrite")));
    EXPECT_EQ(t().getInputNominal(QStringLiteral("A")), 5.0);

    boxes.answer = true;
    testing::internal::CaptureStdout();
    dialog.mpStoreNom->click();
    // Only controllers in Slider mode are stored: the fixed C prints no line and keeps its nominal
    // of 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "set input \"A\" to nominal 8\nset input \"B\" to nominal 0.5\n");
    EXPECT_EQ(t().getInputNominal(QStringLiteral("A")), 8.0);
    EXPECT_EQ(t().getInputNominal(QStringLiteral("C")), 1.0);
    // Storing changes A's sdev along with its nominal, here to a tenth of the new value 8.
    EXPECT_EQ(t().inputs[0].sdev, 0.8);
    // The input-range window lists the new nominal.
    EXPECT_EQ(dialog.inputRangeDlg()->mpList->item(0)->text(), InputRangeDlg::rowText("A", 0, 10, 8));

    // The process name: an empty text changes nothing.
    t().title = QStringLiteral("cmos");
    dialog.mpProcessName->clear();
    dialog.mpInterUpdate->click();
    EXPECT_EQ(t().title, QStringLiteral("cmos"));
    dialog.mpProcessName->setText(QStringLiteral("bicmos"));
    dialog.mpInterUpdate->click();
    EXPECT_EQ(t().title, QStringLiteral("bicmos"));
}

TEST_F(ProdModeTest, StatusReportsOnlyReachTheShownMode)
{
    dialog.setMode(ProdModeDlg::YieldAnalysis);
    // Yield analysis is on screen, so this calibration report is dropped and the label keeps its
    // ready text.
    dialog.updateStatus(ProdModeDlg::Calibration, 7);
    EXPECT_EQ(dialog.mpCalStatLbl->text(), QStringLiteral("Calibration Ready"));
    // For yield analysis, the number is a count of points, with -1 for collating and 0 for ready.
    // The optimiser pages read the same argument as a status code.
    dialog.updateStatus(ProdModeDlg::YieldAnalysis, 250);
    EXPECT_EQ(dialog.mpYAStatLbl->text(), QStringLiteral("250 Points Sampled"));
    dialog.updateStatus(ProdModeDlg::YieldAnalysis, -1);
    EXPECT_EQ(dialog.mpYAStatLbl->text(), QStringLiteral("Collating Data..."));
    dialog.updateStatus(ProdModeDlg::YieldAnalysis, 0);
    EXPECT_EQ(dialog.mpYAStatLbl->text(), QStringLiteral("Yield Analysis Ready"));

    dialog.setMode(ProdModeDlg::Calibration);
    dialog.updateStatus(ProdModeDlg::Calibration, 7);
    EXPECT_EQ(dialog.mpCalStatLbl->text(), QStringLiteral("RMS error < specified error"));
    // On this page -1 brings back the ready text instead of a status text.
    dialog.updateStatus(ProdModeDlg::Calibration, -1);
    EXPECT_EQ(dialog.mpCalStatLbl->text(), QStringLiteral("Calibration Ready"));

    dialog.setMode(ProdModeDlg::Synthesis);
    // Returns 2.5 for y1 alone, so seeing 2.5 proves the dialog asked for the selected output by
    // name.
    dialog.synthesisValue = [](const QString& name) { return name == QLatin1String("y1") ? 2.5 : 0.0; };
    dialog.updateStatus(ProdModeDlg::Synthesis, 13);
    EXPECT_EQ(dialog.mpSynthCurVal->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dialog.mpSynthStatLbl->text(), QStringLiteral("Cost repeating"));

    EXPECT_EQ(ProdModeDialog::optimizerStatusText(0), QStringLiteral("Succeeded"));
    EXPECT_EQ(ProdModeDialog::optimizerStatusText(16), QStringLiteral("Input parameter error"));
    // Valid codes run from 0 to 16; the neighbours on both sides give an empty text instead of
    // reading outside the table.
    EXPECT_TRUE(ProdModeDialog::optimizerStatusText(17).isEmpty());
    EXPECT_TRUE(ProdModeDialog::optimizerStatusText(-1).isEmpty());
}

// Each optimiser status with the text the status label shows. Status 3
// (every output within the tolerance of its target) ends a successful
// synthesis or calibration: its text says so, not that something failed.
TEST(OptimizerStatusTextTest, EachStatusHasItsText)
{
    const struct {
        int code;
        const char* text;
    } rows[] = {
        {0, "Succeeded"},
        {1, "Convergence test < EPSILON"},
        {2, "Norm of gradient < delta"},
        {3, "Outputs within tolerance"},
        {4, "Marquard param > max"},
        {5, "Function evals > max"},
        {6, "Jacobian evals > max"},
        {7, "RMS error < specified error"},
        {8, "Avg error < specified error"},
        {9, "Max error < specified error"},
        {10, "Max iterations reached"},
        {11, "Parameter temp too small"},
        {12, "Cost temp too small"},
        {13, "Cost repeating"},
        {14, "Too many invalid states"},
        {15, "Memory allocation error"},
        {16, "Input parameter error"},
    };
    // The code is streamed into the message so that a failure names its row.
    for (const auto& row : rows)
        EXPECT_EQ(ProdModeDialog::optimizerStatusText(row.code), QLatin1String(row.text)) << row.code;
}

TEST_F(ProdModeTest, PageListsShowAndStoreTheirValues)
{
    // Calibration: counts per controller, never negative.
    dialog.setMode(ProdModeDlg::Calibration);
    // Each row is the quoted name padded to 38 characters, then the count in 3, hence the 41
    // checked below.
    EXPECT_EQ(lines(dialog.mpCalList),
              QStringList({QString::asprintf("%-38s%3d", "\"A\"", 10), QString::asprintf("%-38s%3d", "\"B\"", 10),
                           QString::asprintf("%-38s%3d", "\"C\"", 10)}));
    EXPECT_EQ(dialog.mpCalDivs->text(), QStringLiteral("10"));
    // Update acts on the current row, so the row must be chosen before the value is typed;
    // selecting it also loads that row's value into the field.
    dialog.mpCalList->setCurrentRow(1);
    dialog.mpCalDivs->setText(QStringLiteral("-5"));
    dialog.mpCalUpdate->click();
    // The typed -5 is stored as 0, and the list row shows the stored count, not the text.
    EXPECT_EQ(c(1)->calibrationCount(), 0);
    EXPECT_EQ(dialog.mpCalList->item(1)->text(), QString::asprintf("%-38s%3d", "\"B\"", 0));
    EXPECT_EQ(dialog.mpCalList->item(1)->text().size(), 41);

    // Failure analysis: the failed value, "Second Order" on every fill.
    t().setOutputFailed(QStringLiteral("y2"), 0.25);
    // Chooses another method first, so that index 1 afterwards proves the fill resets it.
    dialog.mpFAMethod->setCurrentIndex(4);
    dialog.setMode(ProdModeDlg::FailureAnalysis);
    EXPECT_EQ(dialog.mpFAMethod->currentIndex(), 1);
    EXPECT_EQ(lines(dialog.mpFAList), QStringList({QString::asprintf("%-34s%10g", "\"y1\"", 0.0),
                                                   QString::asprintf("%-34s%10g", "\"y2\"", 0.25)}));
    dialog.mpFAList->setCurrentRow(1);
    EXPECT_EQ(dialog.mpFAValue->text(), QStringLiteral("0.25"));
    dialog.mpFAValue->setText(QStringLiteral("1.5"));
    dialog.mpFaUpdate->click();
    EXPECT_EQ(t().getOutputFailed(QStringLiteral("y2")), 1.5);
    EXPECT_EQ(dialog.mpFAList->item(1)->text(), QString::asprintf("%-34s%10g", "\"y2\"", 1.5));

    // Synthesis: targets, and Disposition showing the CS limit or 0.
    t().setOutputTarget(QStringLiteral("y1"), 3);
    const double limits[kSpcLimitCount] = {0, 0, 0.75, 0, 0};
    // Only the third limit of y1 is marked as set; y2 has none and must show 0.
    const int set[kSpcLimitCount] = {0, 0, 1, 0, 0};
    t().setSpcLimits(QStringLiteral("y1"), limits, set);
    dialog.setMode(ProdModeDlg::Synthesis);
    EXPECT_EQ(dialog.mpSynthTargetVal->text(), QStringLiteral("3"));
    dialog.mpSynthDisposition->click();
    EXPECT_EQ(lines(dialog.mpSynthList), QStringList({QString::asprintf("%-34s%10g", "\"y1\"", 0.75),
                                                      QString::asprintf("%-34s%10g", "\"y2\"", 0.0)}));
    // Disposition changes what the list shows only: y1's row reads 0.75 while its target, and the
    // target field, stay at 3.
    EXPECT_EQ(t().getOutputTarget(QStringLiteral("y1")), 3.0);
    EXPECT_EQ(dialog.mpSynthTargetVal->text(), QStringLiteral("3"));

    // Yield: the kinds, 5000 samples, an exponential mean corrected.
    // Stored directly, as the distribution windows do, so the fill finds it.
    t().inputs[2].distribution = 2;
    t().inputs[2].mean = 3;
    t().inputs[2].sdev = 2;
    // A value other than the default, to show that entering the page puts 5000 back.
    dialog.mpYANumSamples->setText(QStringLiteral("12"));
    testing::internal::CaptureStderr();
    dialog.setMode(ProdModeDlg::YieldAnalysis);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ktfstat: mean!=sdev for exponential\n");
    // An exponential distribution has equal mean and standard deviation. When they differ, sdev
    // wins: the mean 3 becomes 2, and the technology itself is changed.
    EXPECT_EQ(t().inputs[2].mean, 2.0);
    EXPECT_EQ(dialog.mpYANumSamples->text(), QStringLiteral("5000"));
    EXPECT_EQ(dialog.mpYAList->item(2)->text(), QString::asprintf("%-32s  %11s", "\"C\"", "Exponential"));
    EXPECT_EQ(dialog.mpYAList->item(0)->text(), QString::asprintf("%-32s  %11s", "\"A\"", "Gaussian"));
}

TEST_F(ProdModeTest, ModeComboSwitchesPageAndRebinds)
{
    dialog.mpMode->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it by hand.
    Q_EMIT dialog.mpMode->activated(2);
    EXPECT_EQ(dialog.mpWidgetStack->currentIndex(), 2);
    EXPECT_EQ(dialog.mode(), 2);
    EXPECT_EQ(dialog.mpCalList->count(), 3);
    EXPECT_EQ(dialog.mpCalStatLbl->text(), QStringLiteral("Calibration Ready"));

    dialog.markAnalysesPending();
    // Entry 0 gets both of its flags, entry 3 only the first.
    EXPECT_TRUE(dialog.stopRequests[0].first && dialog.stopRequests[0].second);
    EXPECT_TRUE(dialog.stopRequests[3].first);
    EXPECT_FALSE(dialog.stopRequests[3].second);

    // Shown first, since a dialog that was never visible would pass the check after OK regardless.
    dialog.show();
    dialog.mpOk->click();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
