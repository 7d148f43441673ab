// The HRX table display dialog and its filter values dialog: a page that
// shows columns or selections the plot does not hold, a mode switch that
// leaves a selected plot behind or lands in the journal, an Apply that
// misses the undo step, changes a plot after refusing, keeps more than
// twenty Y columns, or a filter write-back that touches output columns or
// rows the table does not show is what fails here.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/dialogs/display/displayhrxdlg.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/dialogs/display/filtervaluesdlg.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>

#include <framework/journal/journal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::MessageRecorder;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// One table column in the tests' shorthand, turned into a KTFColumn by hrxSlot(). The position in
// values is the row number, and columns may differ in length.
struct Column {
    QString name;
    bool input;
    std::vector<double> values;
};

// The offscreen platform may add its own lines after the refusal.
bool startsWithRefusal(const std::string& err)
{
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test and any text after the refusal is ignored.
    return err.rfind("X and Y must be different!\n", 0) == 0;
}

// Every TEST_F gets its own pair of these members. The plugin fixture is declared first, so it is
// built before the message recorder and destroyed after it.
struct HrxDialogTest : ::testing::Test {
    PluginFixture fixture;
    MessageRecorder boxes;

    // Builds a load of type KTFLoadHrx and returns its slot number, which Plot::addLevel() takes.
    // Column indexes follow the order of the argument, so a test can address a column by its
    // position in the list.
    static int hrxSlot(const std::vector<Column>& columns)
    {
        SlotBuilder b;
        b.loadType(KTFLoadHrx);
        // The column vector is held by pointer and has to exist before the loop below pushes into
        // it. An empty argument still leaves an empty vector here, not a null pointer.
        b.data()->columns->columns = std::make_unique<std::vector<KTFColumn>>();
        int index = 0;
        for (const Column& c : columns) {
            KTFColumn column;
            column.index = index++;
            column.name = c.name;
            column.isInput = c.input;
            // Every cell starts with its flag true, meaning the row is included. The filter tests
            // clear this same flag and read it back through included().
            for (size_t row = 0; row < c.values.size(); ++row)
                column.cells.push_back(KTFCell{int(row), c.values[row], true});
            column.cellCount = int(column.cells.size());
            b.data()->columns->columns->push_back(column);
        }
        return b.slot();
    }
    // Inputs L and W, outputs Id, Vt and Ioff, three rows.
    static std::vector<Column> deviceTable()
    {
        // The values are picked for their texts at six significant digits: 0.1234567 becomes
        // "0.123457", while 10 and 10.0000001 both become "10". W therefore has three rows but two
        // distinct texts.
        return {{"L", true, {0.1234567, 2, 3}},
                {"W", true, {10, 9, 10.0000001}},
                {"Id", false, {1e-3, 2e-3, 3e-3}},
                {"Vt", false, {0.3, 0.4, 0.5}},
                {"Ioff", false, {1e-9, 2e-9, 3e-9}}};
    }
    // Opens a view on a new plot with one level, selects it and only then starts the journal.
    // Nothing done here can be undone, so a later canUndo() answers for the dialog alone. Type and
    // mode are set before the view is shown.
    FakeView* show(int type, const std::vector<Column>& columns, int mode = 0)
    {
        auto* plot = new Plot();
        plot->setType(type);
        plot->addLevel(hrxSlot(columns), QString());
        plot->display.hrx.mode = mode;
        FakeView* view = fixture.show(plot);
        view->setSelected(true);
        view->journal()->startRecording();
        return view;
    }
    static QStringList texts(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static QStringList texts(const QListWidget* list)
    {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            out << list->item(row)->text();
        return out;
    }
    // Returns the selected texts in row order, whatever the order in which they were selected.
    static QStringList selected(const QListWidget* list)
    {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected())
                out << list->item(row)->text();
        return out;
    }
    // Reads the inclusion flags, one per row, straight from the slot behind the plot's first
    // level, so it sees what was written to the data and not what a table widget shows. The plot
    // needs a level and the column must exist.
    static std::vector<bool> included(const Plot& plot, int column)
    {
        std::vector<bool> out;
        for (const KTFCell& cell : (*ktf_slot(plot.levels.front().slot)->columns->columns)[size_t(column)].cells)
            out.push_back(cell.valid);
        return out;
    }
};

TEST_F(HrxDialogTest, ConstructionGivesTheFormsStartingStates)
{
    // With no view at all the dialog must still construct, and the mode buttons clicked further
    // down must cope with having no plot to switch.
    DisplayHrxDlg dlg(nullptr, nullptr);
    EXPECT_EQ(dlg.objectName(), "DisplayHrxDlgBase");
    EXPECT_EQ(dlg.windowTitle(), "Display (HRX)");
    // Page and mode are separate at this point: the page for two inputs is in front while the mode
    // is 0, the one-input mode. They come together once a mode button is clicked.
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 1);
    EXPECT_EQ(dlg.mode(), 0);
    EXPECT_TRUE(dlg.mpHideY->isChecked());
    EXPECT_TRUE(dlg.mpSortPoints->isChecked());
    EXPECT_TRUE(dlg.mpHideXOut->isChecked() && dlg.mpHideYOut->isChecked() && dlg.mpHideZIn->isChecked());
    EXPECT_FALSE(dlg.mpUseCustomColor->isChecked());
    EXPECT_EQ(dlg.mpGranularity->value(), 5);
    EXPECT_EQ(dlg.mpGranularity->minimum(), 1);
    EXPECT_EQ(dlg.mpGranularity->maximum(), 10);
    EXPECT_FALSE(dlg.mpRed->isEnabled());
    EXPECT_TRUE(dlg.mpColors->isEnabled());
    EXPECT_EQ(texts(dlg.mpColors), QStringList({"Blue To Red", "Red To Blue", "Rainbow", "Grays", "Reds", "Greens",
                                                "Blues", "Level Colors", "Level Fixed"}));
    EXPECT_EQ(texts(dlg.mpYLinearList), QStringList({"New Item"}));
    EXPECT_EQ(dlg.mpYLinearList->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(dlg.mpOk->isDefault());
    EXPECT_EQ(dlg.filterDialog(), nullptr);
    // Before any fill a mode button changes nothing but the page.
    dlg.mpHrx1D->click();
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 0);
    EXPECT_TRUE(dlg.mpHrx1D->isChecked());
    // The buttons exclude each other, so checking 3D unchecks 1D. Modes 1 and 2 share stack page
    // 1, and mode 0 has page 0.
    dlg.mpHrx3D->click();
    EXPECT_FALSE(dlg.mpHrx1D->isChecked());
    EXPECT_EQ(dlg.mode(), 2);
}

TEST_F(HrxDialogTest, OneInputFillShowsTheStoredColumnsStylesAndGroup)
{
    FakeView* a = show(PlotTypeHrx, deviceTable());
    // A second table that shares L and adds Gm. The lists below merge the columns of both views by
    // name, in order of first appearance, so L shows up once and Gm comes last.
    show(PlotTypeHrx, {{"L", true, {1}}, {"Gm", false, {2}}});
    Plot& p = *a->plot();
    HrxDisplay& h = p.display.hrx;
    h.oneD.xName = QStringLiteral("W");
    h.oneD.xLog = 1;
    h.oneD.yNames[0] = QStringLiteral("Id");
    h.oneD.yNames[1] = QStringLiteral("Vt");
    // The count says how many leading entries of yNames are in use, so it has to be set along with
    // the names.
    h.oneD.yCount = 2;
    h.oneD.familyName = QStringLiteral("Vt");
    h.oneD.sortPoints = false;

    // For a one-input plot, 16 alone shows points and 32 alone shows lines. Both bits together
    // show both, and so does the word 0. The extra 8 in the last case must not disturb the
    // reading.
    const struct {
        int word;
        bool points;
        bool lines;
    } styles[] = {{0, true, true}, {16, true, false}, {32, false, true}, {48 | 8, true, true}};
    DisplayHrxDlg dlg(nullptr, a);
    // The same dialog is refilled for each word, so fill() has to set both boxes every time. A box
    // left over from the previous word would fail the next pass.
    for (const auto& s : styles) {
        p.flags[1] = s.word;
        dlg.fill(&p);
        EXPECT_EQ(dlg.mpPoints->isChecked(), s.points) << s.word;
        EXPECT_EQ(dlg.mpLines->isChecked(), s.lines) << s.word;
    }
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 0);
    EXPECT_TRUE(dlg.mpHrx1D->isChecked());
    EXPECT_FALSE(dlg.mpSortPoints->isChecked());
    EXPECT_EQ(texts(dlg.mpXQ2Combo), QStringList({"L", "W"}));
    EXPECT_EQ(dlg.mpXQ2Combo->currentText(), "W");
    EXPECT_TRUE(dlg.mpXQ2Log->isChecked());
    // Hiding inputs: outputs alone, each once over both tables.
    EXPECT_EQ(texts(dlg.mpYLinearList), QStringList({"Id", "Vt", "Ioff", "Gm"}));
    EXPECT_EQ(selected(dlg.mpYLinearList), QStringList({"Id", "Vt"}));
    EXPECT_TRUE(selected(dlg.mpYLogList).isEmpty());
    EXPECT_TRUE(dlg.mpYLinearList->isEnabled());
    EXPECT_FALSE(dlg.mpYLogList->isEnabled());
    EXPECT_TRUE(dlg.mpYQ2Linear->isChecked());
    EXPECT_EQ(texts(dlg.mpGroup2), QStringList({"None", "L", "W", "Id", "Vt", "Ioff", "Gm"}));
    EXPECT_EQ(dlg.mpGroup2->currentText(), "Vt");

    // Showing inputs too keeps only the first Y quantity selected.
    dlg.mpHideY->setChecked(false);
    // No fill() call comes between: toggling the box rebuilds the lists by itself.
    EXPECT_EQ(texts(dlg.mpYLinearList), QStringList({"L", "W", "Id", "Vt", "Ioff", "Gm"}));
    EXPECT_EQ(selected(dlg.mpYLinearList), QStringList({"Id"}));

    // A logarithmic Y quantity enables the log list; a name the list lacks
    // selects nothing.
    h.oneD.yNames[0] = QStringLiteral("Gone");
    // One logarithmic entry is enough to choose the log list: here it is the second, while the
    // first names a column that does not exist.
    h.oneD.yLog[1] = 1;
    dlg.fill(&p);
    EXPECT_TRUE(dlg.mpYQ2Log->isChecked());
    EXPECT_TRUE(dlg.mpYLogList->isEnabled());
    EXPECT_FALSE(dlg.mpYLinearList->isEnabled());
    EXPECT_EQ(selected(dlg.mpYLogList), QStringList({"Vt"}));
    EXPECT_TRUE(selected(dlg.mpYLinearList).isEmpty());

    // The linear button picks the first row when none is selected.
    dlg.mpYQ2Linear->click();
    // Id being the first row also shows that the second fill() went back to hiding inputs. With
    // inputs still shown, row 0 would be L.
    EXPECT_EQ(selected(dlg.mpYLinearList), QStringList({"Id"}));
    EXPECT_TRUE(dlg.mpYLinearList->isEnabled());
    EXPECT_FALSE(dlg.mpYLogLbl->isEnabled());
}

TEST_F(HrxDialogTest, OpeningSwitchesEverySelectedHrxPlotOutsideTheJournal)
{
    FakeView* a = show(PlotTypeHrx, deviceTable(), 2);
    FakeView* b = show(PlotTypeHrx, deviceTable(), 0);
    // Selected like the others but of another plot type, so its mode must stay at 0. The fourth
    // view has the right type but is deselected, which must spare it as well.
    FakeView* other = show(PlotTypeStats, {});
    FakeView* unselected = show(PlotTypeHrx, deviceTable(), 0);
    unselected->setSelected(false);

    DisplayHrxDlg dlg(nullptr, a);
    // As the view opens it: the plot, then the entry point of its mode.
    dlg.setPlot(a->plot());
    dlg.showModePage(a->plot()->display.hrx.mode);
    dlg.mpCancel->click();
    // Checked after Cancel on purpose: the switch took effect when the page was shown, and Cancel
    // does not take it back.
    EXPECT_EQ(b->plot()->display.hrx.mode, 2);
    EXPECT_EQ(unselected->plot()->display.hrx.mode, 0);
    EXPECT_EQ(other->plot()->display.hrx.mode, 0);
    for (FakeView* v : {a, b, other})
        EXPECT_FALSE(v->journal()->canUndo());
    // The switch stays out of the journal, yet recording must still be on afterwards, or the Apply
    // below would leave no step to undo.
    EXPECT_TRUE(a->journal()->isRecording());
    EXPECT_TRUE(dlg.mpHrx3D->isChecked());
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 1);

    // An Apply after a switch records the mode; undoing it returns to the
    // state right after the switch.
    dlg.mpHrx1D->click();
    EXPECT_EQ(b->plot()->display.hrx.mode, 0);
    // The mode of b goes 0 to 1 with this click, unrecorded. Apply then records a step whose
    // earlier state already holds mode 1. The next click sets 0, again unrecorded, and undo brings
    // back 1, not the 0 from before the 2D click.
    dlg.mpHrx2D->click();
    dlg.mpApply->click();
    EXPECT_EQ(b->journal()->undoLabel(), "HRX Display Properties");
    dlg.mpHrx1D->click();
    b->journal()->undo();
    EXPECT_EQ(b->plot()->display.hrx.mode, 1);
}

TEST_F(HrxDialogTest, OneInputApplyIsOneStepPerHrxViewAndKeepsTwentyYColumns)
{
    // Five device columns and 22 more make 27, of which 25 are outputs. That is well past the
    // limit of twenty, so selecting every row has to trigger the message.
    std::vector<Column> wide = deviceTable();
    for (int i = 0; i < 22; ++i)
        wide.push_back({QStringLiteral("Out%1").arg(i), false, {double(i), 0, 0}});
    FakeView* a = show(PlotTypeHrx, wide);
    FakeView* b = show(PlotTypeHrx, deviceTable());
    FakeView* stats = show(PlotTypeStats, {});
    // 48 is points and lines together. The additional bit 0x100 is there to show that Apply
    // replaces the whole word: unchecking lines leaves exactly 16.
    a->plot()->flags[1] = 48 | 0x100;
    b->plot()->flags[1] = 48 | 0x100;
    const int statsWord = stats->plot()->flags[1];
    DisplayHrxDlg dlg(nullptr, a);
    dlg.fill(a->plot());

    dlg.mpLines->setChecked(false);
    dlg.mpXQ2Combo->setCurrentIndex(1);
    dlg.mpXQ2Log->setChecked(true);
    dlg.mpSortPoints->setChecked(false);
    dlg.mpGroup2->setCurrentIndex(0);
    dlg.mpYQ2Log->click();
    // In single selection mode each newly selected row would drop the one before, leaving just the
    // last. The list is switched to multiple selection for the loop, and switching back does not
    // clear what is selected.
    dlg.mpYLogList->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < dlg.mpYLogList->count(); ++row)
        dlg.mpYLogList->item(row)->setSelected(true);
    dlg.mpYLogList->setSelectionMode(QAbstractItemView::SingleSelection);
    ASSERT_GT(dlg.mpYLogList->count(), 21);
    dlg.mpApply->click();

    // Two views are written but the message appears once, so it belongs to the Apply and not to
    // each view.
    ASSERT_EQ(boxes.lines.size(), 1);
    EXPECT_EQ(boxes.lines.front(), "BOX information: Zephrane Information | Maximum number of Y parameters has been "
                                   "reached.\nAdditional Parameters will not be plotted.");
    for (FakeView* v : {a, b}) {
        const HrxDisplay& h = v->plot()->display.hrx;
        EXPECT_EQ(v->plot()->flags[1], 16);
        EXPECT_EQ(h.mode, 0);
        EXPECT_EQ(h.oneD.xName, "W");
        EXPECT_EQ(h.oneD.xLog, 1);
        EXPECT_EQ(h.oneD.yCount, 20);
        EXPECT_EQ(h.oneD.yNames[0], "Id");
        // The first twenty selected rows are kept in list order: Id, Vt, Ioff, then Out0 to Out16,
        // so index 19 is Out16. The plot in b stores that name too, although its own table has no
        // such column.
        EXPECT_EQ(h.oneD.yNames[19], dlg.mpYLogList->item(19)->text());
        EXPECT_EQ(h.oneD.yLog[19], 1);
        EXPECT_FALSE(h.oneD.sortPoints);
        EXPECT_EQ(h.oneD.familyName, "None");
        EXPECT_EQ(v->journal()->undoLabel(), "HRX Display Properties");
    }
    EXPECT_FALSE(stats->journal()->canUndo());
    EXPECT_EQ(stats->plot()->flags[1], statsWord);

    // One undo returns word and record together.
    a->journal()->undo();
    EXPECT_EQ(a->plot()->flags[1], 48 | 0x100);
    EXPECT_EQ(a->plot()->display.hrx.oneD.yCount, 0);
    EXPECT_TRUE(a->plot()->display.hrx.oneD.sortPoints);
    EXPECT_FALSE(a->journal()->canUndo());

    // Nothing selected: no Y column; neither style: word 0.
    dlg.mpYLogList->clearSelection();
    dlg.mpPoints->setChecked(false);
    dlg.mpOk->click();
    EXPECT_EQ(b->plot()->display.hrx.oneD.yCount, 0);
    EXPECT_EQ(b->plot()->flags[1], 0);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(HrxDialogTest, TwoInputFillAndApply)
{
    FakeView* a = show(PlotTypeHrx, deviceTable(), 1);
    // A reference into the live plot, so the checks after each Apply read the newly stored values
    // without fetching the record again.
    HrxDisplay& h = a->plot()->display.hrx;
    h.twoD.xName = QStringLiteral("W");
    h.twoD.yName = QStringLiteral("Gone"); // falls back to entry 0, then moves off X
    h.twoD.xLog = 1;
    h.threeD.zName = QStringLiteral("Vt");
    h.threeD.zLog = 1;
    h.redColour = QStringLiteral("Ioff"); // stored colours are not shown
    h.filter = true;
    h.filterColumn = 1;
    h.filterValue = 9;
    h.contours.fill = 0;
    h.contours.outline = true;
    h.contours.colours = 2;
    h.granularity = 7;
    h.useCustomColours = true;
    h.hideZInputs = false;
    // The word 9 contains the bit 8, yet the grid box below is expected to be checked. Fill must
    // therefore not take that bit on its own as "no grid".
    a->plot()->flags[1] = 9;

    DisplayHrxDlg dlg(nullptr, a);
    dlg.fill(a->plot());
    EXPECT_TRUE(dlg.mpHrx2D->isChecked());
    EXPECT_EQ(texts(dlg.mpFilterAt), QStringList({"L", "W", "Id", "Vt", "Ioff"}));
    EXPECT_EQ(dlg.mpFilterAt->currentIndex(), 1);
    EXPECT_TRUE(dlg.mpFilterAtCheckBox->isChecked());
    EXPECT_TRUE(dlg.mpFilterAtValue->isEnabled());
    // 9, 10 and 10.0000001: two texts in character-code order.
    EXPECT_EQ(texts(dlg.mpFilterAtValue), QStringList({"10", "9"}));
    // The stored filter value 9 is not looked up in the list. The first entry, "10", becomes
    // current, and that is why the Apply further down stores 10.0.
    EXPECT_EQ(dlg.mpFilterAtValue->currentIndex(), 0);
    EXPECT_EQ(texts(dlg.mpXQ1Combo), QStringList({"L", "W"}));
    EXPECT_EQ(dlg.mpXQ1Combo->currentText(), "W");
    EXPECT_TRUE(dlg.mpXQ1Log->isChecked());
    EXPECT_EQ(dlg.mpYQ1Combo->currentText(), "L");
    EXPECT_TRUE(dlg.mpYQ1Linear->isChecked());
    // Showing inputs in Z refills its combo.
    EXPECT_EQ(texts(dlg.mpZQ1Combo), QStringList({"L", "W", "Id", "Vt", "Ioff"}));
    EXPECT_EQ(dlg.mpZQ1Combo->currentText(), "Vt");
    EXPECT_TRUE(dlg.mpZQ1Log->isChecked());
    EXPECT_EQ(dlg.mpRed->currentText(), "Id");
    EXPECT_EQ(dlg.mpGreen->currentText(), "Vt");
    EXPECT_EQ(dlg.mpBlue->currentText(), "Ioff");
    EXPECT_TRUE(dlg.mpContLines->isChecked());
    EXPECT_FALSE(dlg.mpContFill->isChecked());
    EXPECT_TRUE(dlg.mpContOutlines->isChecked());
    EXPECT_TRUE(dlg.mpGrid->isChecked());
    EXPECT_EQ(dlg.mpColors->currentIndex(), 2);
    EXPECT_TRUE(dlg.mpUseCustomColor->isEnabled());
    EXPECT_TRUE(dlg.mpUseCustomColor->isChecked());
    // With column colours in use on a 2D plot, the red, green and blue combos take over: the
    // colour scheme list and the Z quantity are both disabled.
    EXPECT_TRUE(dlg.mpRed->isEnabled());
    EXPECT_FALSE(dlg.mpColors->isEnabled());
    EXPECT_FALSE(dlg.mpZQ1Combo->isEnabled());
    EXPECT_EQ(dlg.mpGranularity->value(), 7);

    // Right after opening: the first three outputs as colour columns and
    // the first value of the filter column.
    dlg.mpApply->click();
    // Apply writes what the combos show, so the stored "Ioff" is replaced by "Id" even though the
    // user touched nothing.
    EXPECT_EQ(h.redColour, "Id");
    EXPECT_EQ(h.greenColour, "Vt");
    EXPECT_EQ(h.blueColour, "Ioff");
    EXPECT_EQ(h.filterColumn, 1);
    EXPECT_EQ(h.filterValue, 10.0);
    EXPECT_EQ(h.twoD.yName, "L");
    EXPECT_EQ(h.contours.fill, 0);
    EXPECT_EQ(a->journal()->undoLabel(), "HRX Display Properties");

    // Both contour buttons on: lines; both off: filled.
    const struct {
        bool lines, fill;
        int stored;
    } styles[] = {{true, true, 0}, {false, false, 1}, {false, true, 1}};
    for (const auto& s : styles) {
        dlg.mpContLines->setChecked(s.lines);
        dlg.mpContFill->setChecked(s.fill);
        dlg.mpApply->click();
        EXPECT_EQ(h.contours.fill, s.stored);
    }
    // Filter off stores no column; a value that is no number stores 0; no
    // grid is the word 8.
    dlg.mpGrid->setChecked(false);
    dlg.mpFilterAtCheckBox->setChecked(false);
    EXPECT_FALSE(dlg.mpFilterAt->isEnabled());
    dlg.mpApply->click();
    EXPECT_FALSE(h.filter);
    // Unchecking the box does more than clear the filter flag. The column index becomes -1 instead
    // of staying at 1.
    EXPECT_EQ(h.filterColumn, -1);
    EXPECT_EQ(a->plot()->flags[1], 8);
    dlg.mpFilterAtCheckBox->setChecked(true);
    // The text is added as an item first, because setCurrentText() on a combo that is not editable
    // can only choose an entry that exists.
    dlg.mpFilterAtValue->addItem(QStringLiteral("abc"));
    dlg.mpFilterAtValue->setCurrentText(QStringLiteral("abc"));
    dlg.mpApply->click();
    EXPECT_EQ(h.filterValue, 0.0);

    // A user's pick of a filter column offers that column's values.
    dlg.mpFilterAt->setCurrentIndex(0);
    // Setting the index from code does not emit the combo's activated signal, which is reserved
    // for the user's own picks, so the test calls the handler itself.
    dlg.filterColumnActivated(0);
    EXPECT_EQ(texts(dlg.mpFilterAtValue), QStringList({"0.123457", "2", "3"}));
}

TEST_F(HrxDialogTest, EqualXAndYRefuseTheApply)
{
    FakeView* a = show(PlotTypeHrx, deviceTable(), 1);
    FakeView* b = show(PlotTypeHrx, deviceTable(), 2);
    DisplayHrxDlg dlg(nullptr, a);
    for (int mode : {1, 2}) {
        dlg.showModePage(mode);
        dlg.fill(a->plot());
        // The snapshot is taken after showModePage(), which changes the mode of b in place. Taken
        // earlier, it would differ from the plot even when the refused Apply wrote nothing.
        const PlotDisplaySet before = b->plot()->display;
        const int word = b->plot()->flags[1];
        dlg.mpYQ1Combo->setCurrentIndex(dlg.mpXQ1Combo->currentIndex());
        // Toggling the grid gives Apply something else to write. If the style word were stored
        // before X and Y are compared, the check on flags at the end of the loop would catch it.
        dlg.mpGrid->setChecked(!dlg.mpGrid->isChecked());
        // Standard error can be captured once at a time, so each start needs its matching
        // GetCapturedStderr() before the next pass of the loop.
        testing::internal::CaptureStderr();
        dlg.mpOk->click();
        EXPECT_TRUE(startsWithRefusal(testing::internal::GetCapturedStderr()));
        EXPECT_FALSE(dlg.isVisible());
        for (FakeView* v : {a, b})
            EXPECT_FALSE(v->journal()->canUndo()) << mode;
        EXPECT_TRUE(b->plot()->display == before);
        EXPECT_EQ(b->plot()->flags[1], word);
    }
}

TEST_F(HrxDialogTest, ThreeDPlotWithColumnColoursShowsTheZRow)
{
    FakeView* a = show(PlotTypeHrx, deviceTable(), 2);
    HrxDisplay& h = a->plot()->display.hrx;
    h.useCustomColours = true;
    h.threeD.xName = QStringLiteral("L");
    h.threeD.yName = QStringLiteral("W");
    DisplayHrxDlg dlg(nullptr, a);
    dlg.fill(a->plot());
    // Column colours are stored as on, but in 3D they do not apply: their checkbox, the red combo
    // and the granularity are disabled, while the Z row and the colour scheme list stay usable. In
    // the 2D test the same stored flag has the opposite effect.
    EXPECT_FALSE(dlg.mpUseCustomColor->isEnabled());
    EXPECT_TRUE(dlg.mpZQuan1BtnGroup->isEnabled());
    EXPECT_TRUE(dlg.mpZQ1Combo->isEnabled());
    EXPECT_TRUE(dlg.mpColors->isEnabled());
    EXPECT_FALSE(dlg.mpRed->isEnabled());
    EXPECT_FALSE(dlg.mpGranularity->isEnabled());
    EXPECT_EQ(dlg.mpYQ1Combo->currentText(), "W");

    // The 3D apply puts every name into the 3D record and leaves the column
    // colours and the filter alone.
    dlg.mpXQ1Log->setChecked(true);
    // Z inputs are hidden here, so the combo holds outputs only and index 1 is Vt.
    dlg.mpZQ1Combo->setCurrentIndex(1);
    // Set in the plot after the fill, so the dialog's own filter box does not know about it. It
    // survives only if the 3D Apply leaves the filter alone instead of copying the box.
    h.filter = true;
    dlg.mpApply->click();
    EXPECT_EQ(h.threeD.xName, "L");
    EXPECT_EQ(h.threeD.xLog, 1);
    EXPECT_EQ(h.threeD.yName, "W");
    EXPECT_EQ(h.threeD.zName, "Vt");
    EXPECT_TRUE(h.useCustomColours);
    EXPECT_TRUE(h.filter);
    EXPECT_EQ(h.twoD.xName, "None");
    EXPECT_EQ(a->plot()->flags[1], 8);
}

TEST_F(HrxDialogTest, FilterValuesListRowsAndWriteTheirFlagsBack)
{
    FakeView* a = show(PlotTypeHrx, deviceTable(), 1);
    a->plot()->display.hrx.twoD.xName = QStringLiteral("L");
    a->plot()->display.hrx.twoD.yName = QStringLiteral("L");
    DisplayHrxDlg dlg(nullptr, a);
    dlg.fill(a->plot());
    // Both combos are put on L by hand, so the Apply that the filter button runs first is certain
    // to be refused, whatever the fill made of the equal stored names.
    dlg.mpYQ1Combo->setCurrentIndex(0);
    dlg.mpXQ1Combo->setCurrentIndex(0);

    // Opening applies first: the refusal goes to standard error and the
    // table still fills.
    testing::internal::CaptureStderr();
    dlg.mpFilter->click();
    EXPECT_TRUE(startsWithRefusal(testing::internal::GetCapturedStderr()));
    FilterValuesDlg* filter = dlg.filterDialog();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->parent(), &dlg);
    EXPECT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->windowTitle(), "Filter Values");
    // The blank first heading belongs to the column of check marks. Only input columns follow it,
    // so table column 1 is L and 2 is W.
    EXPECT_EQ(dlg.filterHeader(), QStringList({" ", "L", "W"}));
    QTableWidget* table = filter->mpTable;
    ASSERT_EQ(table->columnCount(), 3);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "L");
    EXPECT_EQ(table->item(0, 1)->text(), "0.123457");
    EXPECT_EQ(table->item(2, 2)->text(), "10");
    EXPECT_EQ(table->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);

    // Apply clears the row in every input column, not in the outputs, and
    // redraws the owner's view.
    const int updates = fixture.manager.updates;
    table->item(1, 0)->setCheckState(Qt::Unchecked);
    filter->mpApply->click();
    EXPECT_EQ(included(*a->plot(), 0), std::vector<bool>({true, false, true}));
    EXPECT_EQ(included(*a->plot(), 1), std::vector<bool>({true, false, true}));
    EXPECT_EQ(included(*a->plot(), 2), std::vector<bool>({true, true, true}));
    EXPECT_GT(fixture.manager.updates, updates);
    EXPECT_TRUE(filter->isVisible());
    // The flags live in the loaded data, not in the plot's display record, and writing them leaves
    // no undo step.
    EXPECT_FALSE(a->journal()->canUndo());
    dlg.fillFilterValues();
    EXPECT_EQ(table->item(1, 0)->checkState(), Qt::Unchecked);

    // Cancel writes nothing; OK writes and hides.
    table->item(0, 0)->setCheckState(Qt::Unchecked);
    filter->mpCancel->click();
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(included(*a->plot(), 0), std::vector<bool>({true, false, true}));
    // Reopening reads the flags again, so the check mark removed before Cancel is back. Row 1 is
    // still excluded from the earlier Apply until it is checked again below.
    dlg.mpFilter->click();
    EXPECT_EQ(table->item(0, 0)->checkState(), Qt::Checked);
    table->item(1, 0)->setCheckState(Qt::Checked);
    table->item(2, 0)->setCheckState(Qt::Unchecked);
    filter->mpOk->click();
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(included(*a->plot(), 1), std::vector<bool>({true, true, false}));
    // Hiding does not destroy the filter dialog: the same object serves each opening.
    EXPECT_EQ(dlg.filterDialog(), filter);
}

TEST_F(HrxDialogTest, FilterRowsTheTableDoesNotShowKeepTheirFlags)
{
    FakeView* a = show(PlotTypeHrx, deviceTable(), 0);
    DisplayHrxDlg dlg(nullptr, a);
    dlg.fill(a->plot());
    dlg.mpFilter->click();
    FilterValuesDlg* filter = dlg.filterDialog();
    ASSERT_NE(filter, nullptr);
    // The table lost its rows (say, edited away) before the write-back.
    filter->mpTable->setRowCount(1);
    filter->mpTable->item(0, 0)->setCheckState(Qt::Unchecked);
    dlg.applyFilterValues();
    EXPECT_EQ(included(*a->plot(), 0), std::vector<bool>({false, true, true}));

    // A table without input columns shows its rows and writes nothing.
    FakeView* b = show(PlotTypeHrx, {{"Id", false, {1, 2}}}, 0);
    DisplayHrxDlg outputsOnly(nullptr, b);
    outputsOnly.fill(b->plot());
    outputsOnly.mpFilter->click();
    QTableWidget* table = outputsOnly.filterDialog()->mpTable;
    // The dialog was opened on b, so the table shows the two rows of b and nothing of the
    // three-row table still open in a. With no inputs, the check mark column is the only one.
    ASSERT_EQ(table->columnCount(), 1);
    ASSERT_EQ(table->rowCount(), 2);
    table->item(0, 0)->setCheckState(Qt::Unchecked);
    outputsOnly.filterDialog()->mpApply->click();
    EXPECT_EQ(included(*b->plot(), 0), std::vector<bool>({true, true}));
}

// Through the 2D view's display command on a loaded comma-separated table:
// one kept dialog, filled through the mode of the plot.
TEST(HrxDialogFromView, TheDisplayCommandMakesFillsAndKeepsOneDialog)
{
    Zp2dTest::ViewFixture f;
    // The first line names the columns, the second says which are inputs, and the data rows
    // follow. That is enough for the loader to give the plot the HRX type.
    const QString path = f.write(QStringLiteral("runs.csv"), "L,W,Id\ninput,input,output\n1,2,3\n4,5,6\n");
    View* view = f.open(path);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->plot()->type, PlotTypeHrx);
    view->setSelected(true);
    view->plot()->display.hrx.mode = 1;
    // Swaps in an empty maker and keeps the former one. The dialog can then appear only if
    // installHrxDisplayDialog() really registers its maker. The last line of the test puts the
    // former one back for whatever runs next.
    const ViewDialogMaker previous = setViewDialogMaker(DisplayHrxDialog, ViewDialogMaker());
    installHrxDisplayDialog();
    view->windows()->showDisplayDialog();
    auto* dlg = dynamic_cast<DisplayHrxDlg*>(view->windows()->keptDialog(DisplayHrxDialog));
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->mode(), 1);
    EXPECT_TRUE(dlg->mpHrx2D->isChecked());
    EXPECT_EQ(dlg->mpWidgetStack->currentIndex(), 1);
    // Nothing was stored for X, Y or Z, so these are the fallbacks: the first input for X, the
    // other input for Y so that the two differ, and the first output for Z.
    EXPECT_EQ(dlg->mpXQ1Combo->currentText(), "L");
    EXPECT_EQ(dlg->mpYQ1Combo->currentText(), "W");
    EXPECT_EQ(dlg->mpZQ1Combo->currentText(), "Id");
    // Unapplied edits are replaced by the next opening; no second dialog.
    dlg->mpYQ1Combo->setCurrentIndex(0);
    view->windows()->showDisplayDialog();
    EXPECT_EQ(view->windows()->keptDialog(DisplayHrxDialog), dlg);
    // Index 0 had made Y equal to X. Unless the second opening refilled the combo, the Apply below
    // would be refused and leave no undo step.
    EXPECT_EQ(dlg->mpYQ1Combo->currentText(), "W");
    dlg->mpApply->click();
    EXPECT_EQ(view->plot()->display.hrx.twoD.yName, "W");
    EXPECT_EQ(view->journal()->undoLabel(), "HRX Display Properties");
    setViewDialogMaker(DisplayHrxDialog, previous);
}

} // namespace
