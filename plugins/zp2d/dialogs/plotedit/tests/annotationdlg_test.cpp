// The annotation dialog: an apply that misses a selected plot, records a
// step for nothing, loses the limits' corrections, touches a second Y axis
// that is not there, or that Cancel can take back for the immediate
// actions, is what fails here.

#include <zp2d/dialogs/plotedit/tests/editfixture.h>

#include <zp2d/dialogs/plotedit/annotationdlg.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/main/zp2dplugin.h>

#include <QBuffer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QCoreApplication>
#include <QTranslator>

#include <zp2d/qtzpktf/ktffile.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Zp2d;
using EditTest::EditFixture;

// Collects the texts in row order and ignores the selection, so one comparison checks content,
// order and count together.
QStringList rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Starts every test with one XY plot in a selected view. Tests that need more targets add them
// with selectedView, since an apply goes to the selected views and not just to the one the dialog
// was made for.
class AnnotationTest : public EditFixture {
protected:
    Plot* plot = nullptr;
    Zp2dTest::FakeView* view = nullptr;

    void SetUp() override
    {
        plot = xyPlot({QStringLiteral("one")});
        view = selectedView(plot);
    }
};

TEST_F(AnnotationTest, FillShowsTitlesSwitchesLimitsAndLabels)
{
    plot->title = QStringLiteral("Main");
    // The word is 0x403. Bit 0x2 is the grid, as the test of several views below shows; the Y
    // ticks and zero lines have no bit here and must come up unchecked.
    plot->flags[0] = (1 << 1) | (1 << 10) | 0x1;
    // Index 1 is the Y1 axis, 0 is X and 2 is the second Y axis. The axis labels use the same
    // order; the footers are left at 0 and right at 1.
    plot->limitsOn[1] = true;
    plot->limitStep[1] = 2.5;
    plot->limitTicks[1] = 7;
    plot->userAxisLabels[0] = QStringLiteral("gate");
    plot->footers[1] = QStringLiteral("right");
    AnnotationDlg dialog(&parent, view);
    dialog.setPlot(plot);

    // Mode 0 goes with the first page, which holds the axes. A statistics plot gets kStatsMode and
    // the second page instead.
    EXPECT_EQ(dialog.mode(), 0);
    EXPECT_EQ(dialog.mpWidgetStack->currentWidget(), dialog.mpPage1);
    EXPECT_TRUE(dialog.mpSpecifyMain->isChecked());
    EXPECT_TRUE(dialog.mpMainTitle->isEnabled());
    EXPECT_EQ(dialog.mpMainTitle->text(), QStringLiteral("Main"));
    EXPECT_TRUE(dialog.mpAutoSub->isChecked());
    EXPECT_FALSE(dialog.mpSubTitle->isEnabled());
    EXPECT_TRUE(dialog.mpXTicksBtn->isChecked());
    EXPECT_FALSE(dialog.mpYTicksBtn->isChecked());
    EXPECT_TRUE(dialog.mpGridBtn->isChecked());
    EXPECT_FALSE(dialog.mpZeroLinesBtn->isChecked());
    // Invert flips the axis on each click and keeps no state of its own, so the button must not
    // look pressed.
    EXPECT_FALSE(dialog.mpXInvertBtn->isCheckable());
    // X without user limits: Auto, a computed spacing and four ticks.
    EXPECT_TRUE(dialog.mpAutoXAxis->isChecked());
    EXPECT_FALSE(dialog.mpXMin->isEnabled());
    EXPECT_EQ(dialog.mpXTicks->text(), QStringLiteral("4"));
    EXPECT_FALSE(dialog.mpXDiv->text().isEmpty());
    // Y1 with user limits: Specify and the plot's spacing and count.
    EXPECT_TRUE(dialog.mpSpecifyY1Axis->isChecked());
    EXPECT_TRUE(dialog.mpY1Min->isEnabled());
    EXPECT_EQ(dialog.mpY1Div->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dialog.mpY1Ticks->text(), QStringLiteral("7"));
    // No second Y axis: its controls are empty, disabled and unchosen.
    EXPECT_FALSE(dialog.mpY2AxisGrp->isEnabled());
    EXPECT_FALSE(dialog.mpY2Axis->isEnabled());
    EXPECT_TRUE(dialog.mpY2Min->text().isEmpty());
    EXPECT_FALSE(dialog.mpAutoY2Axis->isChecked());
    EXPECT_FALSE(dialog.mpSpecifyY2Axis->isChecked());
    EXPECT_EQ(dialog.mpXAxis->text(), QStringLiteral("gate"));
    EXPECT_EQ(dialog.mpRightFooter->text(), QStringLiteral("right"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Annotation"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("AnnotationDlgBase"));
}

TEST_F(AnnotationTest, SecondYAxisIsOfferedOnlyForPlotsInTheMixedAxisMemory)
{
    // The registration has to come before fill: the entry in the plug-in's monitor, not the plot
    // itself, decides whether the Y2 group is enabled and given values.
    CZP2DPlugin::instance()->monitor()->registerMixedAxis(plot, 0, 0);
    plot->userAxisLabels[2] = QStringLiteral("right axis");
    AnnotationDlg dialog(&parent, view);
    dialog.fill(plot);
    EXPECT_TRUE(dialog.mpY2AxisGrp->isEnabled());
    EXPECT_TRUE(dialog.mpAutoY2Axis->isChecked());
    EXPECT_FALSE(dialog.mpY2Min->text().isEmpty());
    EXPECT_EQ(dialog.mpY2Axis->text(), QStringLiteral("right axis"));
}

TEST_F(AnnotationTest, SpecifiedLimitsAreCorrectedStoredAndShown)
{
    struct Case {
        const char* min;
        const char* max;
        const char* ticks;
        double storedMin;
        double storedMax;
        int storedTicks;
        const char* shownMin;
        const char* shownMax;
    };
    // Reversed ends are swapped, so 5 and 2 become 2 and 5. Equal ends move apart by one on either
    // side, so 10 and 10 become 9 and 11. An empty field counts as 0, which makes two empty ends
    // -1 and 1. A tick count below 1 becomes 1, as for -4.
    const Case cases[] = {
        {"5", "2", "3", 2, 5, 3, "2", "5"},
        {"0", "0", "0", -1, 1, 1, "-1", "1"},
        {"10", "10", "-4", 9, 11, 1, "9", "11"},
        {"-10", "-10", "2", -11, -9, 2, "-11", "-9"},
        {"", "", "", -1, 1, 1, "-1", "1"},
    };
    // The cases share one plot, so from the second on fill finds the X limits of the case before.
    // Each case therefore types all four fields itself.
    for (const Case& c : cases) {
        AnnotationDlg dialog(&parent, view);
        dialog.fill(plot);
        dialog.mpSpecifyXAxis->click();
        dialog.mpXMin->setText(QString::fromLatin1(c.min));
        dialog.mpXMax->setText(QString::fromLatin1(c.max));
        dialog.mpXDiv->setText(QStringLiteral("0.5"));
        dialog.mpXTicks->setText(QString::fromLatin1(c.ticks));
        // Apply also writes the corrected numbers back to the fields, so the user sees what was
        // stored; the text checks below depend on that.
        dialog.apply();
        SCOPED_TRACE(c.min);
        EXPECT_TRUE(plot->limitsOn[0]);
        EXPECT_DOUBLE_EQ(plot->limitMin[0], c.storedMin);
        EXPECT_DOUBLE_EQ(plot->limitMax[0], c.storedMax);
        EXPECT_DOUBLE_EQ(plot->limitStep[0], 0.5);
        EXPECT_EQ(plot->limitTicks[0], c.storedTicks);
        EXPECT_EQ(dialog.mpXMin->text(), QString::fromLatin1(c.shownMin));
        EXPECT_EQ(dialog.mpXMax->text(), QString::fromLatin1(c.shownMax));
        EXPECT_EQ(dialog.mpXTicks->text(), QString::number(c.storedTicks));
    }
}

TEST_F(AnnotationTest, TypedLimitsAndStepsAreStoredAsTyped)
{
    // Numbers a float cannot hold: stored as typed, the step too (else the
    // ticks read 0.8000000119 and a maximum of 0.0007 is not a tick).
    const struct {
        const char* min;
        const char* max;
        const char* div;
        double storedMin, storedMax, storedDiv;
    } cases[] = {
        {"0", "1", "0.2", 0.0, 1.0, 0.2},
        {"0", "0.0007", "0.0001", 0.0, 0.0007, 0.0001},
        {"-0.15", "1.665", "0.3", -0.15, 1.665, 0.3},
        {"1e-7", "3.3e-7", "1.1e-8", 1e-7, 3.3e-7, 1.1e-8},
    };
    // The tick field is left as fill set it, because only the two ends and the spacing are
    // compared here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        AnnotationDlg dialog(&parent, view);
        dialog.fill(plot);
        dialog.mpSpecifyY1Axis->click();
        dialog.mpY1Min->setText(QString::fromLatin1(c.min));
        dialog.mpY1Max->setText(QString::fromLatin1(c.max));
        dialog.mpY1Div->setText(QString::fromLatin1(c.div));
        dialog.apply();
        // EXPECT_EQ compares the doubles exactly. A spacing of 0.2 that had passed through a float
        // would come back as about 0.200000003 and fail.
        EXPECT_EQ(plot->limitMin[1], c.storedMin);
        EXPECT_EQ(plot->limitMax[1], c.storedMax);
        EXPECT_EQ(plot->limitStep[1], c.storedDiv);
    }
}

TEST_F(AnnotationTest, OneApplyChangesEverySelectedViewInOneUndoStepEach)
{
    // Two plots are in selected views and the third is only shown, so the test can tell the
    // selection apart from the open views.
    Plot* second = xyPlot({QStringLiteral("two")});
    Zp2dTest::FakeView* other = selectedView(second);
    Plot* third = xyPlot({QStringLiteral("three")});
    Zp2dTest::FakeView* unselected = fixture.show(third);
    // Recording is on here so that the later canUndo check means no step was made. With an idle
    // journal it would pass whatever apply did.
    unselected->journal()->startRecording();
    second->flags[0] |= 0x1000; // a bit the dialog does not edit

    AnnotationDlg dialog(&parent, view);
    // Only this plot's values fill the form, but what is typed next goes to the second plot too.
    dialog.fill(plot);
    dialog.mpSpecifyMain->click();
    EXPECT_TRUE(dialog.mpMainTitle->isEnabled());
    dialog.mpMainTitle->setText(QStringLiteral("Shared"));
    dialog.mpGridBtn->setChecked(true);
    dialog.mpY1Axis->setText(QStringLiteral("current"));
    dialog.mpLeftFooter->setText(QStringLiteral("left"));
    dialog.mpSpecifyY1Axis->click();
    dialog.mpY1Min->setText(QStringLiteral("1"));
    dialog.mpY1Max->setText(QStringLiteral("3"));
    // Clicks the button instead of calling apply, so its connection is tested as well.
    dialog.mpApply->click();

    for (Plot* p : {plot, second}) {
        EXPECT_EQ(p->title, QStringLiteral("Shared"));
        EXPECT_TRUE(p->flags[0] & 0x2);
        EXPECT_EQ(p->userAxisLabels[1], QStringLiteral("current"));
        EXPECT_EQ(p->footers[0], QStringLiteral("left"));
        EXPECT_TRUE(p->limitsOn[1]);
        EXPECT_DOUBLE_EQ(p->limitMax[1], 3.0);
    }
    // The switches are merged into the flag word, so a bit that belongs to no switch survives the
    // apply and, further down, the undo.
    EXPECT_TRUE(second->flags[0] & 0x1000);
    EXPECT_TRUE(third->title.isEmpty());
    EXPECT_FALSE(unselected->journal()->canUndo());
    for (Zp2dTest::FakeView* v : {view, other})
        EXPECT_EQ(v->journal()->undoLabel(), QStringLiteral("Annotation Changes"));

    // One undo has to take back the title, the grid bit, the label and the limits together. The
    // journal is then empty, which shows that they were a single step. The first plot keeps its
    // title because each view has a journal of its own.
    other->journal()->undo();
    EXPECT_TRUE(second->title.isEmpty());
    EXPECT_FALSE(second->flags[0] & 0x2);
    EXPECT_TRUE(second->flags[0] & 0x1000);
    EXPECT_TRUE(second->userAxisLabels[1].isEmpty());
    EXPECT_FALSE(second->limitsOn[1]);
    EXPECT_FALSE(other->journal()->canUndo());
    EXPECT_EQ(plot->title, QStringLiteral("Shared"));
}

TEST_F(AnnotationTest, UnchangedTextsAndSwitchesRecordNothingButLimitsAlwaysDo)
{
    AnnotationDlg dialog(&parent, view);
    dialog.fill(plot);
    // The log keeps growing, so it is emptied just before each apply and then holds the mementos
    // of that apply alone.
    mementos.clear();
    dialog.apply();
    // Auto with an empty title, equal flags, labels and footers: only the
    // three axes' limits (Y2 untouched: no second axis) record.
    EXPECT_EQ(mementos, QStringList({"CPlotSetXUserLimitsMemento", "CPlotSetY1UserLimitsMemento"}));
    EXPECT_TRUE(view->journal()->canUndo());

    // Specify with an empty text is the same as Auto.
    plot->title = QStringLiteral("Old");
    // A plot with a title makes fill choose Specify. Clearing the text afterwards leaves Specify
    // chosen over an empty field, which apply must store as no title; as it differs from the old
    // title, it records.
    dialog.fill(plot);
    dialog.mpMainTitle->clear();
    mementos.clear();
    dialog.apply();
    EXPECT_TRUE(plot->title.isEmpty());
    EXPECT_TRUE(mementos.contains(QStringLiteral("CPlotSetTitleMemento")));
}

TEST_F(AnnotationTest, WithoutASecondAxisY2LimitsStayAndTheEmptyLabelClearsIt)
{
    // Leftovers on a plot that is not in the mixed-axis memory: fill does not show them, since the
    // Y2 controls stay empty and disabled.
    plot->limitsOn[2] = true;
    plot->limitMin[2] = 4;
    plot->limitMax[2] = 8;
    plot->userAxisLabels[2] = QStringLiteral("stale");
    AnnotationDlg dialog(&parent, view);
    dialog.fill(plot);
    dialog.apply();
    // Apply skips the Y2 limits when there is no second axis, so 4 and 8 stay. The label has no
    // such exception: the empty field is written like the others and removes the old text.
    EXPECT_TRUE(plot->limitsOn[2]);
    EXPECT_DOUBLE_EQ(plot->limitMin[2], 4.0);
    EXPECT_DOUBLE_EQ(plot->limitMax[2], 8.0);
    EXPECT_TRUE(plot->userAxisLabels[2].isEmpty());
}

TEST_F(AnnotationTest, AutoAndInvertActAtOnceAndCancelKeepsThem)
{
    // User limits far from the curve's own range, so the return to automatic limits can be seen in
    // the numbers.
    plot->limitsOn[0] = true;
    plot->limitMin[0] = 100;
    plot->limitMax[0] = 200;
    AnnotationDlg dialog(&parent, view);
    dialog.fill(plot);
    EXPECT_TRUE(dialog.mpXMin->isEnabled());
    // Taken before the first click, to separate the actions that ask for a redraw from those that
    // do not.
    const int updates = fixture.manager.updates;
    // The click alone switches the user limits off, with no apply. The fields are disabled and
    // show the range the plot now computes.
    dialog.mpAutoXAxis->click();
    EXPECT_FALSE(plot->limitsOn[0]);
    EXPECT_FALSE(dialog.mpXMin->isEnabled());
    WorldPoint low;
    WorldPoint high;
    plot->worldLimits(&low, &high, nullptr, 2, -1, false);
    EXPECT_LT(high.x, 200.0);
    // The expected text comes from the plot's own limits with six significant digits, so the test
    // does not depend on how the automatic range is rounded.
    EXPECT_EQ(dialog.mpXMin->text(), QString::number(low.x, 'g', 6));
    EXPECT_EQ(dialog.mpXMax->text(), QString::number(high.x, 'g', 6));
    // Auto changes the plot but asks for no update; the counter moves only with the inversions
    // further down.
    EXPECT_EQ(fixture.manager.updates, updates);
    // Specify merely opens the fields for typing. The plot keeps its automatic limits until an
    // apply.
    dialog.mpSpecifyXAxis->click();
    EXPECT_TRUE(dialog.mpXMin->isEnabled());
    EXPECT_FALSE(plot->limitsOn[0]);

    // This view is selected after the dialog was filled and still gets the inversion, so the
    // selection is read at the click and not remembered from fill.
    Plot* second = xyPlot({QStringLiteral("two")});
    selectedView(second);
    dialog.mpXInvertBtn->click();
    EXPECT_TRUE(plot->axisFlipped[0]);
    EXPECT_TRUE(second->axisFlipped[0]);
    // One button serves both Y axes: indexes 1 and 2 flip together, even on a plot without a
    // second axis.
    dialog.mpYInvertBtn->click();
    EXPECT_TRUE(plot->axisFlipped[1]);
    EXPECT_TRUE(plot->axisFlipped[2]);
    // A second click turns the axis back, since the button toggles the stored value.
    dialog.mpXInvertBtn->click();
    EXPECT_FALSE(plot->axisFlipped[0]);
    EXPECT_GT(fixture.manager.updates, updates);
    dialog.mpCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(plot->limitsOn[0]);
    EXPECT_TRUE(plot->axisFlipped[1]);
    // Neither Auto nor Invert recorded a step, so undo cannot take them back any more than Cancel
    // can.
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(AnnotationTest, WhileTheJournalDoesNotRecordApplyChangesWithoutSteps)
{
    Plot* quiet = xyPlot({QStringLiteral("quiet")});
    // The second argument keeps this view's journal from recording; the checks below rely on it.
    Zp2dTest::FakeView* other = selectedView(quiet, false);
    // The fixture's own view is deselected because its journal records. Left selected, it would
    // take the apply too and put mementos in the log that must stay empty.
    view->setSelected(false);
    AnnotationDlg dialog(&parent, other);
    dialog.fill(quiet);
    dialog.mpSpecifySub->click();
    dialog.mpSubTitle->setText(QStringLiteral("sub"));
    mementos.clear();
    // OK applies first and then accepts, so the subtitle must be stored although no step was
    // recorded.
    dialog.okClicked();
    EXPECT_EQ(quiet->subTitle, QStringLiteral("sub"));
    EXPECT_TRUE(mementos.isEmpty());
    EXPECT_FALSE(other->journal()->canUndo());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Starts every test with a statistics plot that has no levels. That is enough for editing bins;
// the test that counts values adds its own level from a file.
class AnnotationStatsTest : public EditFixture {
protected:
    Plot* stats = nullptr;
    Zp2dTest::FakeView* view = nullptr;

    void SetUp() override
    {
        stats = new Plot();
        stats->setType(PlotTypeStats);
        stats->width = 400;
        stats->height = 300;
        view = selectedView(stats);
    }
};

TEST_F(AnnotationStatsTest, BinsPageFillsFromTheUserBinsAndGeneratesRows)
{
    // Bins stored on the plot before fill make the dialog choose Specify. The count is kept beside
    // the vector, so both have to be set.
    for (double edge : {0.5, 1.25}) {
        StatBin bin;
        bin.edge = edge;
        stats->display.stats.bins.push_back(bin);
    }
    stats->display.stats.binCount = 2;
    AnnotationDlg dialog(&parent, view);
    dialog.fill(stats);
    EXPECT_EQ(dialog.mode(), AnnotationDlg::kStatsMode);
    EXPECT_EQ(dialog.mpWidgetStack->currentWidget(), dialog.mpPage2);
    EXPECT_TRUE(dialog.mpSpecifyBins->isChecked());
    EXPECT_TRUE(dialog.mpBinsList->isEnabled());
    EXPECT_EQ(rows(dialog.mpBinsList), QStringList({"0.5", "1.25"}));

    dialog.mpBinsMin->setText(QStringLiteral("0"));
    dialog.mpBinsMax->setText(QStringLiteral("1"));
    // The number counts bars, and n bars need n + 1 edges. From 0 to 1 in 4 bars the step is 0.25,
    // which gives five rows.
    dialog.mpBinsNum->setText(QStringLiteral("4"));
    EXPECT_EQ(rows(dialog.mpBinsList), QStringList({"0", "0.25", "0.5", "0.75", "1"}));
    // Only the number rebuilds the list.
    dialog.mpBinsMax->setText(QStringLiteral("2"));
    EXPECT_EQ(dialog.mpBinsList->count(), 5);
    // No rows for an empty range, a count of 0, or a count too large to list.
    for (const char* number : {"0", "-3", "2000000000"}) {
        dialog.mpBinsNum->setText(QString::fromLatin1(number));
        EXPECT_EQ(dialog.mpBinsList->count(), 0) << number;
    }
    // Max goes first because typing it rebuilds nothing; the new number then does. Min is still 0,
    // so the range is empty and no row appears.
    dialog.mpBinsMax->setText(QStringLiteral("0"));
    dialog.mpBinsNum->setText(QStringLiteral("3"));
    EXPECT_EQ(dialog.mpBinsList->count(), 0);
    // A step too small to move the value still ends after n + 1 rows.
    dialog.mpBinsMin->setText(QStringLiteral("100000000"));
    dialog.mpBinsMax->setText(QStringLiteral("100000008"));
    dialog.mpBinsNum->setText(QStringLiteral("1000"));
    EXPECT_LE(dialog.mpBinsList->count(), 1001);

    dialog.mpAutoBins->click();
    EXPECT_FALSE(dialog.mpBinsList->isEnabled());
    EXPECT_FALSE(dialog.mpBinsNum->isEnabled());
}

// Bins typed as Min, Max and Number over a statistics file's column: every
// value from Min to Max, the ends included, is counted in a bin that has a
// bar (all but the last bin, which only closes the last bar), and each in
// the bar its written digits say, whatever digits were typed. The file
// holds values equal to the typed ends and to generated edges; the loader
// keeps them in single precision, as such files are written.
TEST_F(AnnotationStatsTest, EveryValueFromMinToMaxIsCountedInItsDrawnBar)
{
    const QStringList values = {
        "0.3",      "0.34",    "0.34943",  "0.35",     "0.364143", "0.378304", "0.3908",   "0.392932",
        "0.393569", "0.4057",  "0.4057123", "0.40756", "0.4061",   "0.4062",   "0.4063",   "0.4065",
        "0.4308",   "0.422188", "0.437708", "0.441",   "0.452421", "0.4524213", "0.46",    "0.4708", "0.5"};
    QString cells;
    // Each value becomes three fields: a running number from 1, a 1 and the value itself, so the
    // first is "1 1 0.3 ".
    for (int k = 0; k < values.size(); ++k)
        cells += QStringLiteral("%1 1 %2 ").arg(k + 1).arg(values[k]);
    const QByteArray file = ("STATFILE 1 0\nC 1 0 R Vt\n" + cells + "\n").toLatin1();
    const int slot = ktf_newslot();
    // A negative slot means none was free. The test must stop here, because the slot is used as an
    // index next.
    ASSERT_GE(slot, 0);
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_EQ(ktfstat_load(ktf_slot(slot), &buffer), 0);
    // The loader is called directly here, so the test sets the load type itself before the level
    // is added.
    ktf_slot(slot)->loadType = KTFLoadStatistics;
    stats->addLevel(slot, QString());
    // The plot finds its values by column name, so this must match the name in the header line
    // written above.
    stats->display.stats.columns[0] = QStringLiteral("Vt");
    stats->display.stats.columnCount = 1;

    const struct {
        const char* minimum;
        const char* maximum;
        int number;
    } rowsTyped[] = {
        {"0.34943", "0.452421", 7},  // the data's own minimum and maximum
        {"0.4061", "0.4065", 4},     // values on every edge
        {"0.4057", "0.4065", 2},
        {"0.378304", "0.422188", 6},
        {"0.3908", "0.4708", 2},     // 0.4308 starts the upper bar
        {"0.34943", "0.4524213", 5}, // more digits than a generated edge has
        {"0.4057123", "0.4065", 3},
        {"0.34", "0.46", 6},         // steps that round below the last edge
    };
    // All rows use the same plot, so fill starts from the bins of the row before. The typed Min,
    // Max and number then replace them.
    for (const auto& row : rowsTyped) {
        const std::string at = std::string(row.minimum) + ".." + row.maximum + " / " + std::to_string(row.number);
        SCOPED_TRACE(at);
        AnnotationDlg dialog(&parent, view);
        dialog.fill(stats);
        dialog.mpSpecifyBins->click();
        dialog.mpBinsMin->setText(QString::fromLatin1(row.minimum));
        dialog.mpBinsMax->setText(QString::fromLatin1(row.maximum));
        // The number is typed last, because it builds the list from the Min and Max that are in
        // the fields at that moment.
        dialog.mpBinsNum->setText(QString::number(row.number));
        const QStringList edges = rows(dialog.mpBinsList);
        ASSERT_EQ(edges.size(), row.number + 1);
        // Both end rows must repeat the typed digits. An end written with six digits would turn
        // 0.4524213 into 0.452421 and leave a value outside the last bar.
        EXPECT_EQ(edges.front(), QString::fromLatin1(row.minimum));
        EXPECT_EQ(edges.back(), QString::fromLatin1(row.maximum));
        dialog.apply();
        // Apply only stores the edges; this call sorts the column's values into them, and the
        // level is read afterwards.
        stats->transformStats();
        const PlotLevel& level = stats->levels[0];
        // One bin more than there are bars: the last bin marks the upper edge of the last bar and
        // has no bar of its own.
        ASSERT_EQ(level.binCount, row.number + 1);
        // The bar of each value by its digits and the edges' digits: from
        // its lower edge up to below the next, the last bar to its edge too.
        std::vector<int> expected(size_t(row.number), 0);
        for (const QString& value : values) {
            const double v = value.toDouble();
            // From 0.3908 to 0.4708 in 2 bars the edges are 0.3908, 0.4308 and 0.4708. The value
            // 0.4308 opens the upper bar, and 0.4708 belongs to it as well because only the last
            // bar includes its upper edge. That gives 11 and 7 values, 18 in the range.
            for (int k = row.number - 1; k >= 0; --k)
                if (v >= edges[k].toDouble() && (v < edges[k + 1].toDouble() || (k == row.number - 1 && v == edges[k + 1].toDouble()))) {
                    ++expected[size_t(k)];
                    break;
                }
        }
        const double low = QString::fromLatin1(row.minimum).toDouble();
        const double high = QString::fromLatin1(row.maximum).toDouble();
        const int within = int(std::count_if(values.begin(), values.end(), [&](const QString& value) {
            return value.toDouble() >= low && value.toDouble() <= high;
        }));
        int drawn = 0;
        for (int k = 0; k < row.number; ++k) {
            EXPECT_EQ(level.values[size_t(k)].counts.at(0), expected[size_t(k)]) << "bar " << k;
            drawn += level.values[size_t(k)].counts.at(0);
        }
        // The sum covers the bars alone. A value equal to Max that landed in the closing bin would
        // be missing from it.
        EXPECT_EQ(drawn, within);
    }
}

TEST_F(AnnotationStatsTest, ApplyStoresBinsAndRefusesRowsThatAreNotNumbers)
{
    AnnotationDlg dialog(&parent, view);
    dialog.fill(stats);
    EXPECT_TRUE(dialog.mpAutoBins->isChecked());
    EXPECT_EQ(dialog.mpBinsList->count(), 0);
    dialog.mpSpecifyBins->click();
    // The rows go straight into the list, past the generator, and out of order on purpose for the
    // next checks: apply stores 3 before 1.5 as listed and sets sortBins instead of sorting them.
    dialog.mpBinsList->addItems({QStringLiteral("3"), QStringLiteral("1.5")});
    dialog.apply();
    ASSERT_EQ(stats->display.stats.binCount, 2);
    EXPECT_DOUBLE_EQ(stats->display.stats.bins[0].edge, 3.0);
    EXPECT_DOUBLE_EQ(stats->display.stats.bins[1].edge, 1.5);
    EXPECT_EQ(stats->display.stats.sortBins, 1);
    EXPECT_EQ(view->journal()->undoLabel(), QStringLiteral("Annotation Changes"));

    // One bad row among two good ones. The bins are refused as a whole with a single message and
    // the stored pair stays, while the title from the same apply is still taken.
    dialog.mpBinsList->addItem(QStringLiteral("abc"));
    dialog.mpSpecifyMain->click();
    dialog.mpMainTitle->setText(QStringLiteral("Histogram"));
    dialog.apply();
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral(
        "Zephrane Information | User defined bins can only be defined with floating point values:\n"
        "Please check all values and try again.")));
    EXPECT_EQ(stats->display.stats.binCount, 2);
    EXPECT_EQ(stats->title, QStringLiteral("Histogram"));

    // The refused bins left nothing in the second step, so the first undo removes only the title.
    // The next one goes back to before the first apply, when there were no bins.
    view->journal()->undo();
    EXPECT_TRUE(stats->title.isEmpty());
    view->journal()->undo();
    EXPECT_EQ(stats->display.stats.binCount, 0);
}

TEST_F(AnnotationStatsTest, StatisticsModeSkipsOtherPlotsAndAxesModeTakesStatistics)
{
    Plot* xy = xyPlot({QStringLiteral("xy")});
    Zp2dTest::FakeView* xyView = selectedView(xy);
    {
        // This dialog was filled from a statistics plot, so its apply passes over the selected XY
        // plot and records nothing there. The block ends its life before the second dialog is
        // made.
        AnnotationDlg dialog(&parent, view);
        dialog.fill(stats);
        dialog.mpSpecifyMain->click();
        dialog.mpMainTitle->setText(QStringLiteral("bins only"));
        dialog.apply();
        EXPECT_EQ(stats->title, QStringLiteral("bins only"));
        EXPECT_TRUE(xy->title.isEmpty());
        EXPECT_FALSE(xyView->journal()->canUndo());
    }
    AnnotationDlg dialog(&parent, xyView);
    dialog.fill(xy);
    dialog.mpSpecifyXAxis->click();
    dialog.mpXMin->setText(QStringLiteral("1"));
    dialog.mpXMax->setText(QStringLiteral("2"));
    dialog.apply();
    // The rule is not symmetric: a dialog filled from an XY plot writes titles and limits to
    // selected statistics plots too.
    EXPECT_TRUE(stats->limitsOn[0]);
    EXPECT_DOUBLE_EQ(stats->limitMax[0], 2.0);
}

} // namespace

namespace {

// Marks every text with the context it was translated in.
class ContextTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The two-argument form of arg fills both places in one pass, so a %1 inside a source text
        // is left as it is.
        return QStringLiteral("[%1]%2").arg(QLatin1String(context), QString::fromUtf8(source));
    }
    // The base class reports a translator without a loaded catalogue as empty, and
    // installTranslator does not treat such a one as usable.
    bool isEmpty() const override { return false; }
};

TEST_F(AnnotationStatsTest, TextsAreTranslatedInTheFormsTheDialogsAndTheUndoContexts)
{
    ContextTranslator translator;
    // Installed before the dialog is made, because the form fetches its texts while it is being
    // built.
    QCoreApplication::installTranslator(&translator);
    {
        AnnotationDlg dialog(&parent, view);
        dialog.fill(stats);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("[AnnotationDlgBase]Annotation"));
        dialog.mpSpecifyBins->click();
        // A row that is not a number brings up the message. The same apply also records a step, so
        // one call shows both the dialog's context and the undo context.
        dialog.mpBinsList->addItem(QStringLiteral("x"));
        dialog.apply();
        ASSERT_EQ(messages.lines.size(), 1);
        EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("[AnnotationDlg]Zephrane Information | "
                                                              "[AnnotationDlg]User defined bins")));
        EXPECT_EQ(view->journal()->undoLabel(), QStringLiteral("[Undo]Annotation Changes"));
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace

namespace {

TEST_F(AnnotationStatsTest, NumbersUseAPointWhateverTheDesktopLanguage)
{
    // A default-constructed QLocale copies the current default, which is put back below.
    const QLocale previous;
    // German writes a decimal comma and groups thousands with a point, so a field or a conversion
    // that followed the default locale would misread 0.5 or show it differently.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AnnotationDlg dialog(&parent, view);
    dialog.fill(stats);
    dialog.mpSpecifyBins->click();
    dialog.mpBinsMin->setText(QStringLiteral("0.5"));
    EXPECT_EQ(dialog.mpBinsMin->text(), QStringLiteral("0.5"));
    dialog.mpBinsMax->setText(QStringLiteral("1"));
    dialog.mpBinsNum->setText(QStringLiteral("2"));
    EXPECT_EQ(rows(dialog.mpBinsList), QStringList({"0.5", "0.75", "1"}));
    dialog.apply();
    // Restored before the assertion, which leaves the function when it fails and would otherwise
    // hand the German locale on to later tests.
    QLocale::setDefault(previous);
    ASSERT_EQ(stats->display.stats.binCount, 3);
    EXPECT_DOUBLE_EQ(stats->display.stats.bins[1].edge, 0.75);
}

} // namespace
