// The response-surface display dialog: a mode switch that is not applied at
// once or that becomes an undo step, a page that shows other inputs than the
// plot's, a Y list that takes more than twenty responses, or an Apply with
// equal inputs that still changes a plot is what fails here.

#include <zp2d/dialogs/display/displayrsmdlg.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>

#include <framework/journal/journal.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::MessageRecorder;
using Zp2dTest::PluginFixture;

struct RsmDialogTest : ::testing::Test {
    PluginFixture fixture;
    MessageRecorder boxes;

    RsmDialogTest()
    {
        KTFTechnology* technology = ktf_technology();
        for (const char* input : {"Tox", "Dose", "Energy"})
            technology->addInput(QLatin1String(input), 0.0, 1.0);
        technology->outputCount = 25;
        for (int i = 0; i < 25; ++i)
            technology->outputs[i].name = QStringLiteral("R%1").arg(i);
    }
    FakeView* show(int type)
    {
        auto* plot = new Plot();
        plot->setType(type);
        FakeView* view = fixture.show(plot);
        view->setSelected(true);
        view->journal()->startRecording();
        return view;
    }
    // As the view's display command opens the dialog.
    static void open(DisplayRsmDlg& dlg, Plot& plot)
    {
        dlg.setPlot(&plot);
        dlg.showModePage(plot.display.rsm.mode);
        dlg.setSampleCountIndex(plot.display.rsm.increment);
    }
};

TEST_F(RsmDialogTest, ModeButtonsSwitchEverySelectedSurfaceAtOnceWithoutUndo)
{
    ASSERT_NE(ktf_technology(), nullptr);
    FakeView* a = show(PlotTypeRsm);
    FakeView* b = show(PlotTypeRsm);
    FakeView* other = show(PlotTypeXY);
    b->plot()->display.rsm.mode = 2;
    DisplayRsmDlg dlg(nullptr, b);
    open(dlg, *b->plot()); // opening gives every selected surface the mode of b's plot
    EXPECT_EQ(a->plot()->display.rsm.mode, 2);
    EXPECT_TRUE(dlg.mpRsm3D->isChecked());
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 1);
    dlg.mpRsm1D->click();
    EXPECT_EQ(a->plot()->display.rsm.mode, 0);
    EXPECT_EQ(b->plot()->display.rsm.mode, 0);
    EXPECT_EQ(dlg.mode(), 0);
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 0);
    EXPECT_FALSE(a->journal()->canUndo());
    EXPECT_TRUE(a->journal()->isRecording()); // recording is back on

    // Apply in mode 0 commits in every selected view, other types untouched.
    dlg.mpDensity->setCurrentIndex(3);
    dlg.mpApply->click();
    EXPECT_EQ(a->plot()->display.rsm.increment, 3);
    EXPECT_EQ(a->journal()->undoLabel(), "RSM Display Properties");
    EXPECT_FALSE(other->journal()->canUndo()); // its commit had nothing to keep
    EXPECT_EQ(other->plot()->type, PlotTypeXY);
}

TEST_F(RsmDialogTest, OneInputPageFillAndApply)
{
    FakeView* a = show(PlotTypeRsm);
    RsmDisplay& rsm = a->plot()->display.rsm;
    rsm.oneD.xName = QStringLiteral("Dose");
    rsm.oneD.xLog = 1;
    rsm.oneD.familyName = QStringLiteral("Energy");
    rsm.oneD.familyLabel = 7;
    rsm.oneD.yNames[0] = QStringLiteral("R3");
    rsm.oneD.yLog[0] = 1;
    rsm.oneD.yCount = 1;
    a->plot()->flags[1] = 0; // neither points nor lines: both count as on
    DisplayRsmDlg dlg(nullptr, a);
    open(dlg, *a->plot());
    EXPECT_TRUE(dlg.mpPoints->isChecked());
    EXPECT_TRUE(dlg.mpLines->isChecked());
    EXPECT_EQ(dlg.mpXQ2Combo->count(), 4);
    EXPECT_EQ(dlg.mpXQ2Combo->currentText(), "Dose");
    EXPECT_TRUE(dlg.mpXQ2Log->isChecked());
    EXPECT_EQ(dlg.mpGroup->currentText(), "Energy");
    EXPECT_TRUE(dlg.mpLabel->isEnabled());
    EXPECT_EQ(dlg.mpLabel->currentText(), "Right");
    EXPECT_TRUE(dlg.mpYQ2Log->isChecked());
    EXPECT_TRUE(dlg.mpYLogList->isEnabled());
    EXPECT_FALSE(dlg.mpYLinearList->isEnabled());
    ASSERT_EQ(dlg.mpYLogList->selectedItems().size(), 1);
    EXPECT_EQ(dlg.mpYLogList->selectedItems()[0]->text(), "R3");

    // 25 linear responses: twenty taken, one message; no group keeps the label.
    dlg.mpYQ2Linear->click();
    for (int row = 0; row < dlg.mpYLinearList->count(); ++row)
        dlg.mpYLinearList->item(row)->setSelected(true);
    dlg.mpGroup->setCurrentIndex(0);
    dlg.groupActivated(0);
    EXPECT_FALSE(dlg.mpLabel->isEnabled());
    dlg.mpLines->setChecked(false);
    dlg.mpApply->click();
    EXPECT_EQ(boxes.lines.size(), 1);
    EXPECT_TRUE(boxes.lines.value(0).contains("Maximum number of Y parameters has been reached."));
    EXPECT_EQ(rsm.oneD.yCount, 20);
    EXPECT_EQ(rsm.oneD.yNames[19], "R19");
    EXPECT_EQ(rsm.oneD.yLog[0], 0);
    EXPECT_TRUE(rsm.oneD.familyName.isEmpty());
    EXPECT_EQ(rsm.oneD.familyLabel, 7);
    EXPECT_EQ(a->plot()->flags[1] & ((1 << 4) | (1 << 5)), 1 << 4);
    a->journal()->undo();
    EXPECT_EQ(rsm.oneD.yCount, 1);
    EXPECT_EQ(a->plot()->flags[1], 0);
}

TEST_F(RsmDialogTest, TwoInputPageDefaultsTheYInputAndRefusesEqualInputs)
{
    FakeView* a = show(PlotTypeRsm);
    RsmDisplay& rsm = a->plot()->display.rsm;
    rsm.mode = 1;
    rsm.twoD.xName = QStringLiteral("Energy"); // the last input: Y falls back to the first
    DisplayRsmDlg dlg(nullptr, a);
    open(dlg, *a->plot());
    EXPECT_EQ(dlg.mpYQ1Combo->currentText(), "Tox");
    rsm.twoD.xName = QStringLiteral("Tox");
    open(dlg, *a->plot());
    EXPECT_EQ(dlg.mpYQ1Combo->currentText(), "Dose");

    dlg.mpContLines->click();
    EXPECT_FALSE(dlg.mpContFill->isChecked());
    dlg.mpGrid->setChecked(true);
    dlg.mpPerspective->setChecked(true);
    dlg.mpColors->setCurrentIndex(5);
    dlg.mpApply->click();
    EXPECT_EQ(rsm.twoD.xName, "Tox");
    EXPECT_EQ(rsm.twoD.yName, "Dose");
    EXPECT_EQ(rsm.contours.fill, 0);
    EXPECT_EQ(rsm.contours.colours, 5);
    EXPECT_EQ(rsm.transform.perspective, 1);
    EXPECT_EQ(a->plot()->flags[1], (1 << 3) | (1 << 0));

    // "None" twice counts as equal: nothing changes, nothing is recorded.
    dlg.mpXQ1Combo->setCurrentIndex(0);
    dlg.mpYQ1Combo->setCurrentIndex(0);
    dlg.mpColors->setCurrentIndex(1);
    a->journal()->undo();
    a->journal()->redo();
    dlg.mpApply->click();
    EXPECT_EQ(rsm.contours.colours, 5);
    EXPECT_EQ(rsm.twoD.xName, "Tox");
    a->journal()->undo(); // the one Apply before
    EXPECT_EQ(rsm.contours.colours, 2);
    EXPECT_EQ(rsm.contours.fill, 1);
    EXPECT_FALSE(a->journal()->canUndo());
}

} // namespace
