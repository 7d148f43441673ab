// The xy-graph display dialog: quantities put in the wrong list or on the
// wrong axis, more than twenty curves, a flag word or display record set
// when nothing changed (or kept when it did), the CIE limits, the polar
// radials and button groups, and graph functions left unevaluated are what
// fail here.

#include <zp2d/dialogs/plotedit/tests/editfixture.h>

#include <zp2d/dialogs/plotedit/displayxygdlg.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/utils/qtzplistbox.h>
#include <zp2d/main/zp2dplugin.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

using namespace Zp2d;
using EditTest::EditFixture;
using EditTest::kX;
using EditTest::kY;
using EditTest::kY2;

// Drives the xy display dialog through its widgets and compares what reaches the plot's display
// record, its flag word, the journal and the message boxes. A test takes a plot from the fixture,
// shows it in a selected, recording view, loads the dialog with fill() or setPlot(), changes
// widgets, and then applies. The recorded mementos and messages pile up over a test, so they are
// cleared before a step whose own output is measured. References such as cart and polar point into
// the live plot, so they show the result of the latest apply or undo.
constexpr int kGraphFunction0 = 5001;
constexpr int kManyFirst = 8400;
// Has to stay above kMaxXYCurves + 1: the limit test selects more rows than fit and also uses row
// kMaxXYCurves + 1.
constexpr int kMany = 25;

// The result follows row order, not the order of selection, so expected lists must be written in
// the order the rows have in the widget.
QStringList selectedRows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    }
    return out;
}

// Sets the state of each row, so a row not named is deselected and an empty list clears the
// selection. A name that matches no row is ignored without a failure; check the result when the
// spelling matters.
void selectRows(QListWidget* list, const QStringList& names)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(names.contains(list->item(i)->text()));
}

class DisplayXygTest : public EditFixture {
protected:
    Plot* plot = nullptr;
    Zp2dTest::FakeView* view = nullptr;

    void SetUp() override
    {
        // The graph function test picks this quantity by its label and expects the id back in the
        // record, so the label here and the one there must agree.
        ElectricalInfo::add(kGraphFunction0, QStringLiteral("Graph 1"), QString());
        plot = xyPlot({QStringLiteral("one")});
        // Tests that bring their own plot deselect this view first, so that theirs is the one
        // selected when the dialog applies.
        view = selectedView(plot);
    }
    QtZpApp* app() const { return CZP2DPlugin::instance()->monitor(); }
    // A plot whose curve holds many quantities.
    Plot* widePlot()
    {
        std::vector<int> ids{kX};
        std::vector<std::vector<double>> columns{{0, 1}};
        for (int i = 0; i < kMany; ++i) {
            // Two padded digits give Q00 to Q24, ids 8400 to 8424, so names and ids run in the
            // same order.
            ElectricalInfo::add(kManyFirst + i, QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')), QString());
            // ids and columns must grow together, since biasSet pairs them by position. kX goes in
            // first, which puts the X quantity on row 0 and Q00 on row 1.
            ids.push_back(kManyFirst + i);
            columns.push_back({1, 2});
        }
        Zp2dTest::SlotBuilder b;
        b.loadType(KTFLoadUserData).biasSet(ids, columns);
        auto* wide = new Plot();
        wide->setType(PlotTypeXY);
        wide->addLevel(b.slot(), QString());
        wide->display.xy.cart.xQuantity = kX;
        return wide;
    }
};

TEST_F(DisplayXygTest, FillPutsEachQuantityInTheListOfItsAxisAndRemembersMixedScales)
{
    Cart& cart = plot->display.xy.cart;
    // Scale 2 means mixed axes: ySide then decides per curve which list it belongs to, 0 for the
    // first and 1 for the second. The log switches are stored per curve but shown per list.
    cart.yScale = 2;
    cart.yLog[0] = 1; // Drain: logarithmic on the left
    cart.ySide[0] = 0;
    cart.yLog[1] = 0; // Bulk: linear on the right
    cart.ySide[1] = 1;
    // 0x20 is the lines bit alone. With points and lines both on the word is 48, which leaves 16
    // for the points.
    plot->flags[1] = 0x20;
    DisplayXygDlg dialog(&parent, view);
    dialog.setPlot(plot);

    EXPECT_EQ(dialog.mpWidgetStack->currentWidget(), dialog.mpStackPage1);
    EXPECT_TRUE(dialog.mpCartesian->isChecked());
    // Converting does not apply to cartesian data; the polar test finds the same button enabled.
    EXPECT_FALSE(dialog.mpConvertData->isEnabled());
    EXPECT_FALSE(dialog.mpPoints->isChecked());
    EXPECT_TRUE(dialog.mpLines->isChecked());
    EXPECT_EQ(dialog.mpXQuantity->currentText(), QStringLiteral("Gate"));
    EXPECT_EQ(dialog.mpXQuantity->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(selectedRows(dialog.mpYQuantities1), QStringList({"Drain"}));
    EXPECT_EQ(selectedRows(dialog.mpYQuantities2), QStringList({"Bulk"}));
    EXPECT_TRUE(dialog.mpMixedYAxes->isChecked());
    EXPECT_TRUE(dialog.mpYQuantities2->isEnabled());
    EXPECT_TRUE(dialog.mpYQuantLog1->isChecked());
    EXPECT_TRUE(dialog.mpYQuantLin2->isChecked());
    EXPECT_TRUE(app()->hasMixedAxis(plot));
    // Two Y quantities: the group stays at None.
    EXPECT_EQ(dialog.mpGroup->currentText(), QStringLiteral("None"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Display (XY Graph)"));

    // An unapplied edit is dropped when the page's button is pressed again.
    selectRows(dialog.mpYQuantities1, {});
    dialog.showCartesianPage();
    EXPECT_EQ(selectedRows(dialog.mpYQuantities1), QStringList({"Drain"}));
}

TEST_F(DisplayXygTest, ApplySetsTheRecordAndTheWordOnceAndLeavesOtherPlots)
{
    Plot* section = xyPlot({QStringLiteral("s")}, PlotTypeXSection);
    Zp2dTest::FakeView* sectionView = selectedView(section);
    // A copy, not a reference: it keeps the state before the apply for the comparison further
    // down.
    const PlotDisplaySet sectionDisplay = section->display;
    DisplayXygDlg dialog(&parent, view);
    dialog.fill(plot);
    dialog.mpPoints->setChecked(false);
    dialog.mpLines->setChecked(false);
    selectRows(dialog.mpYQuantities1, {QStringLiteral("Bulk"), QStringLiteral("Drain")});
    // The record starts with a linear X axis, so this edit gives the apply a real difference to
    // write and the later undo something visible to restore.
    dialog.mpXScaleLog->setChecked(true);
    dialog.mpApply->click();
    const Cart& cart = plot->display.xy.cart;
    EXPECT_EQ(plot->flags[1], 0);
    EXPECT_EQ(cart.xQuantity, kX);
    EXPECT_EQ(cart.xLog, 1);
    EXPECT_EQ(cart.yCount, 2);
    EXPECT_EQ(cart.yQuantity[0], kY);
    EXPECT_EQ(cart.yQuantity[1], kY2);
    EXPECT_EQ(cart.ySide[0], 0);
    EXPECT_EQ(cart.yScale, 0);
    // -1 is how the record stores a group of None.
    EXPECT_EQ(cart.group, -1);
    EXPECT_EQ(view->journal()->undoLabel(), QStringLiteral("XYGraph Display Properties"));
    // The section view is selected too, but its plot has another type, so neither its record nor
    // its journal may be touched.
    EXPECT_TRUE(section->display == sectionDisplay);
    EXPECT_FALSE(sectionView->journal()->canUndo());

    // The same values again: neither the word nor the record records.
    mementos.clear();
    dialog.apply();
    EXPECT_TRUE(mementos.isEmpty()) << mementos.join(QLatin1Char(' ')).toStdString();

    dialog.mpPoints->setChecked(true);
    dialog.mpLines->setChecked(true);
    dialog.okClicked();
    EXPECT_EQ(plot->flags[1], 48);
    // Only the two check boxes differ from the last apply, so the word is recorded and the
    // unchanged display record is not.
    EXPECT_EQ(mementos, QStringList({"CPlotSetSpcFlagsMemento"}));
    view->journal()->undo();
    // Two undos cover the two applies that changed something. The first apply had set xLog to 1
    // and the word to 0, so with both taken back xLog is 0 and the word is 48 again.
    view->journal()->undo();
    EXPECT_EQ(plot->display.xy.cart.xLog, 0);
    EXPECT_EQ(plot->flags[1], 48);

    // One row: one curve.
    selectRows(dialog.mpYQuantities1, {QStringLiteral("Bulk")});
    // The undos changed the plot but the dialog was not refilled. The record goes from two curves
    // to one, and Bulk moves from index 1 to index 0.
    dialog.apply();
    EXPECT_EQ(cart.yCount, 1);
    EXPECT_EQ(cart.yQuantity[0], kY2);
}

TEST_F(DisplayXygTest, AtMostTwentyYQuantitiesWithOneBoxPerList)
{
    Plot* wide = widePlot();
    view->setSelected(false);
    Zp2dTest::FakeView* wideView = selectedView(wide);
    DisplayXygDlg dialog(&parent, wideView);
    dialog.fill(wide);
    dialog.mpYQuantities1->selectAll();
    // Of 26 rows 25 stay selected. The first twenty in row order are kept, ids 8400 to 8419, and
    // the last five are dropped with a single message.
    dialog.mpYQuantities1->item(0)->setSelected(false); // the X quantity
    dialog.apply();
    const Cart& cart = wide->display.xy.cart;
    ASSERT_EQ(cart.yCount, kMaxXYCurves);
    EXPECT_EQ(cart.yQuantity[0], kManyFirst);
    EXPECT_EQ(cart.yQuantity[kMaxXYCurves - 1], kManyFirst + kMaxXYCurves - 1);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].endsWith(QStringLiteral(
        "Zephrane Information | Maximum number of Y parameters has been reached.\nAdditional parameters will not be "
        "plotted.")));

    // Mixed axes, twenty on the left and one on the right: one box, at the right row.
    messages.lines.clear();
    dialog.mpMixedYAxes->setChecked(true);
    dialog.mpYQuantities1->clearSelection();
    for (int i = 1; i <= kMaxXYCurves; ++i)
        dialog.mpYQuantities1->item(i)->setSelected(true);
    // Neither list is over the limit by itself; the sum of 21 is. The left list is taken first and
    // fills the twenty places, so the right-hand row is the one dropped, yet the plot still counts
    // as mixed.
    dialog.mpYQuantities2->item(kMaxXYCurves + 1)->setSelected(true);
    dialog.apply();
    EXPECT_EQ(messages.lines.size(), 1);
    EXPECT_EQ(cart.yScale, 2);
    EXPECT_EQ(cart.ySide[kMaxXYCurves - 1], 0);
    EXPECT_TRUE(app()->hasMixedAxis(wide));
}

TEST_F(DisplayXygTest, CieOverlaySetsTheUserLimitsOnEveryApplyAndUndoRestoresThem)
{
    // X starts with limits of its own and Y1 with none, so the undo has to bring back both the old
    // numbers and the switched-off state.
    plot->limitsOn[0] = true;
    plot->limitMin[0] = -5;
    plot->limitMax[0] = 5;
    DisplayXygDlg dialog(&parent, view);
    dialog.fill(plot);
    dialog.mpDisplayCIE->setChecked(true);
    dialog.apply();
    for (size_t a : {size_t(0), size_t(1)}) {
        EXPECT_TRUE(plot->limitsOn[a]);
        EXPECT_DOUBLE_EQ(plot->limitMin[a], 0.0);
        EXPECT_DOUBLE_EQ(plot->limitMax[a], 1.0);
        EXPECT_DOUBLE_EQ(plot->limitStep[a], 0.1);
        EXPECT_EQ(plot->limitTicks[a], 4);
    }
    EXPECT_TRUE(plot->display.xy.cart.cie);
    mementos.clear();
    dialog.apply();
    // The limits are recorded again although their values are the same, while the unchanged
    // display record adds nothing.
    EXPECT_EQ(mementos, QStringList({"CPlotSetXUserLimitsMemento", "CPlotSetY1UserLimitsMemento"}));
    view->journal()->undo();
    // One undo for each apply; only the second one reaches the state from before the overlay.
    view->journal()->undo();
    EXPECT_DOUBLE_EQ(plot->limitMin[0], -5.0);
    EXPECT_FALSE(plot->limitsOn[1]);
    EXPECT_FALSE(plot->display.xy.cart.cie);
}

TEST_F(DisplayXygTest, PolarPageKeepsUnknownValuesAndWritesItsChoices)
{
    Polar& polar = plot->display.xy.polar;
    // The coordinates value picks the page: 1 is the polar page, 2 the Smith page.
    plot->display.xy.coordinates = 1;
    polar.radius[0] = kY;
    polar.angle[0] = kY2;
    polar.radiusLog[0] = 1;
    polar.angleDegrees[0] = 7; // neither radians nor degrees
    polar.angleStep = 20;      // not one of the entries
    polar.show = 2;
    DisplayXygDlg dialog(&parent, view);
    dialog.fill(plot);
    EXPECT_EQ(dialog.mpWidgetStack->currentWidget(), dialog.mpStackPage2);
    EXPECT_TRUE(dialog.mpConvertData->isEnabled());
    EXPECT_EQ(dialog.mpPolarRCombo[0]->currentText(), QStringLiteral("Drain"));
    EXPECT_EQ(dialog.mpPolarACombo[0]->currentText(), QStringLiteral("Bulk"));
    EXPECT_TRUE(dialog.mpPolarLog[0]->isChecked());
    // No button stands for 7, so none is checked. The apply writes the group's checkedId() back,
    // which turns the 7 into -1.
    EXPECT_EQ(dialog.angleUnitGroup(0)->checkedId(), -1);
    EXPECT_TRUE(dialog.mpPolarDegrees->isChecked());
    EXPECT_FALSE(dialog.mpPolarProportional->isChecked());
    EXPECT_EQ(dialog.mpRadials->currentText(), QStringLiteral("15 degrees"));
    // The combo showed 15 degrees for the unlisted 20; choosing index 2 makes the stored step 45.
    dialog.mpRadials->setCurrentIndex(2);
    dialog.apply();
    EXPECT_EQ(polar.angleStep, 45);
    EXPECT_EQ(polar.radiusLog[0], 1);
    EXPECT_EQ(polar.angleDegrees[0], -1);
    EXPECT_EQ(polar.radius[1], -1);
    EXPECT_EQ(polar.show, 2);
    // Rows without a quantity are written as well, with -1 for the quantity and 0 for the log
    // switch.
    EXPECT_EQ(polar.radiusLog[3], 0);
}

TEST_F(DisplayXygTest, ConvertRelabelsBothChartsAndBack)
{
    plot->display.xy.coordinates = 2;
    DisplayXygDlg dialog(&parent, view);
    dialog.fill(plot);
    EXPECT_EQ(dialog.mpWidgetStack->currentWidget(), dialog.mpStackPage3);
    // One click must relabel the polar and the Smith rows together, although only the Smith page
    // is showing.
    dialog.mpConvertData->click();
    EXPECT_TRUE(dialog.mpConvertData->isChecked());
    EXPECT_EQ(dialog.mpPolarRLbl[2]->text(), QStringLiteral("R:"));
    EXPECT_EQ(dialog.mpPolarALbl[2]->text(), QStringLiteral("A:"));
    EXPECT_EQ(dialog.mpSmithALbl[0]->text(), QStringLiteral("X:"));
    dialog.mpConvertData->click();
    EXPECT_EQ(dialog.mpSmithALbl[0]->text(), QStringLiteral("i:"));
    EXPECT_EQ(dialog.mpPolarRLbl[2]->text(), QStringLiteral("r:"));
    // A plot that converts its data opens with the converted labels.
    plot->display.xy.convert = true;
    dialog.fill(plot);
    EXPECT_TRUE(dialog.mpConvertData->isChecked());
    EXPECT_EQ(dialog.mpSmithALbl[3]->text(), QStringLiteral("X:"));
    plot->display.xy.convert = false;
    // The same dialog is filled again, so the labels must also go back when the flag is off and
    // not only change when it is on.
    dialog.fill(plot);
    EXPECT_EQ(dialog.mpSmithALbl[3]->text(), QStringLiteral("i:"));

    // setCurrentText() on a combo that cannot be edited selects the matching entry and does
    // nothing without one, so Gate has to be in the list already.
    dialog.mpSmithRCombo[1]->setCurrentText(QStringLiteral("Gate"));
    dialog.mpSmith4Quadrants->setChecked(true);
    dialog.apply();
    const Smith& smith = plot->display.xy.smith;
    EXPECT_EQ(smith.resistance[1], kX);
    // Four quadrants is stored as show 2 together with an angle of 4.0 and a decrement of 0.5.
    EXPECT_EQ(smith.show, 2);
    EXPECT_DOUBLE_EQ(smith.angle, 4.0);
    EXPECT_DOUBLE_EQ(smith.decrement, 0.5);
}

TEST_F(DisplayXygTest, ListMenusCopyAndMoveRowsByIndex)
{
    DisplayXygDlg dialog(&parent, view);
    dialog.fill(plot);
    dialog.mpMixedYAxes->setChecked(true);
    selectRows(dialog.mpYQuantities1, {QStringLiteral("Drain"), QStringLiteral("Bulk")});
    selectRows(dialog.mpYQuantities2, {QStringLiteral("Gate")});
    const QList<QAction*> actions = dialog.y1Menu()->actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Move to Y Quantities 2"));
    // Action 0 copies and action 1 moves. The move clears the source rows and adds them to the
    // target's selection, so Gate, selected there before, stays.
    actions[1]->trigger();
    EXPECT_TRUE(selectedRows(dialog.mpYQuantities1).isEmpty());
    EXPECT_EQ(selectedRows(dialog.mpYQuantities2), QStringList({"Gate", "Drain", "Bulk"}));
    dialog.y2Menu()->actions()[0]->trigger(); // copy back
    EXPECT_EQ(selectedRows(dialog.mpYQuantities1), QStringList({"Gate", "Drain", "Bulk"}));
    EXPECT_EQ(selectedRows(dialog.mpYQuantities2).size(), 3);
}

TEST_F(DisplayXygTest, GraphFunctionsAreEvaluatedForEveryLevelBeforeTheApply)
{
    Zp2dTest::FakeFunctionsStore::Log log;
    // The fake store answers each evaluation with status 3, which shows up as the last number of
    // the report lines.
    log.failWith = 3;
    Zp5d::registry().provide<PluginMakeFunctionsStoreKind>([&log](QWidget*) {
        // The caller owns the store, so the calls go to a log outside it and can still be read
        // once the store is gone.
        return std::unique_ptr<FunctionsStore>(new Zp2dTest::FakeFunctionsStore(&log));
    });
    Plot* two = xyPlot({QStringLiteral("a"), QStringLiteral("b")});
    view->setSelected(false);
    Zp2dTest::FakeView* twoView = selectedView(two);
    DisplayXygDlg dialog(&parent, twoView);
    dialog.fill(two);
    // The entry is added by hand, because setCurrentText() needs one to select.
    dialog.mpXQuantity->addItem(QStringLiteral("Graph 1"));
    dialog.mpXQuantity->setCurrentText(QStringLiteral("Graph 1"));
    dialog.apply();
    const int a = two->levels[0].slot;
    const int b = two->levels[1].slot;
    // Four calls per level, with level a finished before level b begins. The failure on a neither
    // skips b nor stops the apply, as the X quantity below shows.
    EXPECT_EQ(log.calls, QStringList({"expand 1 0", QStringLiteral("graph %1 0 0 f0").arg(a), "report 1 0 3",
                                      "kind 1", "expand 1 0", QStringLiteral("graph %1 0 0 f0").arg(b),
                                      "report 1 0 3", "kind 1"}));
    EXPECT_EQ(two->display.xy.cart.xQuantity, kGraphFunction0);
}

} // namespace
