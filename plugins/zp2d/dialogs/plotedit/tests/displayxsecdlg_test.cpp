// The cross-section display dialog: a list that misses a quantity of a
// selected section or shows "Region #", more than twenty quantities applied,
// flag bits kept that the dialog owns, a user impurity function left
// unevaluated, or a scale change that is not plug-in wide, is what fails here.

#include <zp2d/dialogs/plotedit/tests/editfixture.h>

#include <zp2d/dialogs/plotedit/displayxsecdlg.h>
#include <zp2d/utils/qtzplistbox.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/settings/general.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>

namespace {

using namespace Zp2d;
using EditTest::EditFixture;

constexpr int kArsenic = 9101;
constexpr int kBoron = 9102;
// Registered only to be left out: the sections may carry this quantity, but the dialog must not
// list it.
constexpr int kRegionNumber = 513;
constexpr int kUserFunction0 = -100;
// Many quantities, to pass the limit of twenty.
constexpr int kManyFirst = 9200;
// Five more than the twenty an apply takes.
constexpr int kMany = 25;

QStringList rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Follows row order, not the order in which rows were selected, so it can be compared with a fixed
// list.
QStringList selectedRows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    }
    return out;
}

class DisplayXSecTest : public EditFixture {
protected:
    void SetUp() override
    {
        // The last two arguments are the logarithmic flag and the next component, which the scale
        // test reads back. Arsenic starts with true and -1, Boron with false and 7, so a change to
        // either shows.
        ImpurityInfo::add(kArsenic, QStringLiteral("Arsenic"), QStringLiteral("cm-3"), true, -1);
        ImpurityInfo::add(kBoron, QStringLiteral("Boron"), QStringLiteral("cm-3"), false, 7);
        ImpurityInfo::add(kRegionNumber, QStringLiteral("Region #"), QString(), false, -1);
        ImpurityInfo::add(kUserFunction0, QStringLiteral("Function 1"), QString(), false, -1);
        // The names are padded to two digits, Q00 to Q24, so sorting by name keeps the order of
        // the ids. Unpadded, Q10 would come before Q2 and the check of the first twenty would not
        // hold.
        for (int i = 0; i < kMany; ++i)
            ImpurityInfo::add(kManyFirst + i, QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')), QString(), false,
                              -1);
    }

    // A section of one level per quantity list.
    static Plot* section(const std::vector<std::vector<int>>& levels)
    {
        auto* plot = new Plot();
        plot->setType(PlotTypeXSection);
        for (const std::vector<int>& ids : levels) {
            Zp2dTest::SlotBuilder b;
            // The smallest section that can carry values: one triangle in one region. Its three
            // points match the three values given to each quantity below.
            b.points({{0, 0}, {1, 0}, {0, 1}}).region(1).triangle(0, 1, 2, 0).nodes(0);
            for (int id : ids)
                b.quantity(id, {1, 2, 3});
            plot->addLevel(b.slot(), QString());
        }
        plot->width = 400;
        plot->height = 300;
        return plot;
    }
    static void select(DisplayXSecDlg& dialog, const QStringList& names)
    {
        dialog.mpList->clearSelection();
        // Sets every row one way or the other. A name without a row is skipped silently, so a
        // misspelt one shows up only in the later checks.
        for (int i = 0; i < dialog.mpList->count(); ++i)
            dialog.mpList->item(i)->setSelected(names.contains(dialog.mpList->item(i)->text()));
    }
};

TEST_F(DisplayXSecTest, FillListsTheQuantitiesOfEverySelectedSectionAndSelectsThePlots)
{
    Plot* plot = section({{kBoron, kRegionNumber}, {kArsenic}});
    plot->display.xsection.quantities = {kArsenic};
    plot->display.xsection.quantityCount = 1;
    // Bit 0x1 is the mesh and 0x10 the points, so those two boxes come up checked and the edges
    // and lines do not.
    plot->flags[1] = 0x1 | 0x10;
    Zp2dTest::FakeView* view = selectedView(plot);
    selectedView(section({{kUserFunction0}}));
    // Shown but not selected, so its quantity Q00 must be missing from the list.
    fixture.show(section({{kManyFirst}}))->setSelected(false);

    DisplayXSecDlg dialog(&parent, view);
    dialog.setPlot(plot);
    EXPECT_EQ(rows(dialog.mpList), QStringList({"Arsenic", "Boron", "Function 1"}));
    EXPECT_EQ(selectedRows(dialog.mpList), QStringList({"Arsenic"}));
    EXPECT_TRUE(dialog.mpMesh->isChecked());
    EXPECT_FALSE(dialog.mpEdges->isChecked());
    EXPECT_TRUE(dialog.mpPoints->isChecked());
    EXPECT_FALSE(dialog.mpLines->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Display (Cross Section)"));

    // The setting is shared by the whole process. With sorting off, the rows follow the levels and
    // then the sections, so Boron of the first level comes before Arsenic of the second. It is
    // switched back on below for the tests that expect sorted names.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    dialog.fill(plot);
    EXPECT_EQ(rows(dialog.mpList), QStringList({"Boron", "Arsenic", "Function 1"}));
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(true);
}

TEST_F(DisplayXSecTest, ApplySetsQuantitiesAndTheWholeFlagWordOnSectionsOnly)
{
    Plot* plot = section({{kArsenic, kBoron}});
    // 50 is 0x32, the bits 0x2, 0x10 and 0x20; 0x100 belongs to no switch of the dialog. Checking
    // the mesh adds 0x1 and clearing the lines drops 0x20. The whole word is rewritten, so 0x100
    // goes as well and 0x13 is left.
    plot->flags[1] = 50 | 0x100;
    Zp2dTest::FakeView* view = selectedView(plot);
    Plot* xy = xyPlot({QStringLiteral("xy")});
    Zp2dTest::FakeView* xyView = selectedView(xy);
    const int xyFlags = xy->flags[1];

    DisplayXSecDlg dialog(&parent, view);
    dialog.fill(plot);
    // Boron is named first, but the apply collects rows from the top, so Arsenic is stored first.
    select(dialog, {QStringLiteral("Boron"), QStringLiteral("Arsenic")});
    dialog.mpMesh->setChecked(true);
    dialog.mpLines->setChecked(false);
    const int updates = fixture.manager.updates;
    dialog.mpApply->click();
    EXPECT_EQ(plot->display.xsection.quantities, std::vector<int>({kArsenic, kBoron}));
    EXPECT_EQ(plot->display.xsection.quantityCount, 2);
    EXPECT_EQ(plot->flags[1], 0x1 | 0x2 | 0x10);
    EXPECT_EQ(view->journal()->undoLabel(), QStringLiteral("XSection Display Properties"));
    EXPECT_EQ(xy->flags[1], xyFlags);
    EXPECT_FALSE(xyView->journal()->canUndo());
    EXPECT_GE(fixture.manager.updates, updates + 2);

    // Nothing changed: no step.
    mementos.clear();
    // The second apply finds the same quantities and flags and must leave the journal alone.
    dialog.apply();
    EXPECT_TRUE(mementos.isEmpty());

    // No row: an empty list.
    dialog.mpList->clearSelection();
    dialog.okClicked();
    EXPECT_TRUE(plot->display.xsection.quantities.empty());
    // The first undo takes back the emptied list. The second takes back quantities and flags of
    // the first apply together, and 0x100 returns with them.
    view->journal()->undo();
    EXPECT_EQ(plot->display.xsection.quantities, std::vector<int>({kArsenic, kBoron}));
    view->journal()->undo();
    EXPECT_TRUE(plot->display.xsection.quantities.empty());
    EXPECT_EQ(plot->flags[1], 50 | 0x100);
}

TEST_F(DisplayXSecTest, AtMostTwentyQuantitiesAreTakenInListOrder)
{
    std::vector<int> ids;
    for (int i = 0; i < kMany; ++i)
        ids.push_back(kManyFirst + i);
    Plot* plot = section({ids});
    Zp2dTest::FakeView* view = selectedView(plot);
    DisplayXSecDlg dialog(&parent, view);
    dialog.fill(plot);
    dialog.mpList->selectAll();
    dialog.apply();
    // The first twenty rows are kept and the other five dropped, with one message for all of them.
    ASSERT_EQ(plot->display.xsection.quantityCount, kMaxXSecQuantities);
    EXPECT_EQ(plot->display.xsection.quantities.front(), kManyFirst);
    EXPECT_EQ(plot->display.xsection.quantities.back(), kManyFirst + kMaxXSecQuantities - 1);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].endsWith(QStringLiteral(
        "Zephrane Information | There are too many Y parameters to be plotted.\nAdditional parameters are being "
        "ignored.")));
}

TEST_F(DisplayXSecTest, UserImpurityFunctionsAreEvaluatedPerLevelBeforeTheApply)
{
    Zp2dTest::FakeFunctionsStore::Log log;
    // Makes the store answer with code 4, which must come back in the report entries of the log.
    log.failWith = 4;
    Zp5d::registry().provide<PluginMakeFunctionsStoreKind>([&log](QWidget*) {
        return std::unique_ptr<FunctionsStore>(new Zp2dTest::FakeFunctionsStore(&log));
    });
    Plot* plot = section({{kUserFunction0, kBoron}, {kBoron}});
    Zp2dTest::FakeView* view = selectedView(plot);
    DisplayXSecDlg dialog(&parent, view);
    dialog.fill(plot);
    select(dialog, {QStringLiteral("Function 1"), QStringLiteral("Boron")});
    dialog.apply();
    const int first = plot->levels[0].slot;
    const int second = plot->levels[1].slot;
    // Each level gets its own expand, evaluation and report, even the second, which has no values
    // for the function yet. The failure on the first level does not stop the second. Boron is an
    // ordinary quantity and causes no call.
    EXPECT_EQ(log.calls, QStringList({"expand 0 0", QStringLiteral("impurity %1 0 f0").arg(first), "report 0 0 4",
                                      "expand 0 0", QStringLiteral("impurity %1 0 f0").arg(second),
                                      "report 0 0 4"}));
    // The failed evaluation does not hold back the apply either: both quantities are stored, in
    // list order.
    EXPECT_EQ(plot->display.xsection.quantities, std::vector<int>({kBoron, kUserFunction0}));
}

TEST_F(DisplayXSecTest, ScaleEntriesChangeThePluginsTableAndApply)
{
    Plot* plot = section({{kArsenic, kBoron}});
    plot->display.xsection.quantities = {kArsenic};
    plot->display.xsection.quantityCount = 1;
    Zp2dTest::FakeView* view = selectedView(plot);
    DisplayXSecDlg dialog(&parent, view);
    dialog.fill(plot);
    // Resolves the entry again on every call, so it reports the table as it is now and not a copy
    // from before the change.
    auto scaleOf = [](int id) {
        ImpurityInfo info;
        info.id = id;
        info.resolve(ById);
        return std::make_pair(info.logarithmic, info.nextComponent);
    };
    QList<QAction*> actions = dialog.quantityMenu()->actions();
    // Stops the test if the count differs, because the entries are addressed by position from here
    // on.
    ASSERT_EQ(actions.size(), 8);
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Change selected to LOG"));
    EXPECT_TRUE(actions[4]->isSeparator());

    dialog.mpList->clearSelection();
    // With nothing selected no scale changes, but the entry still applies the dialog, and the
    // empty selection clears the plot's quantities.
    actions[3]->trigger(); // selected to LOG, nothing selected
    EXPECT_EQ(scaleOf(kBoron), std::make_pair(false, 7));
    // The apply still ran.
    EXPECT_TRUE(plot->display.xsection.quantities.empty());

    select(dialog, {QStringLiteral("Arsenic")});
    actions[2]->trigger(); // selected to LINEAR
    EXPECT_EQ(scaleOf(kArsenic), std::make_pair(false, -1));
    EXPECT_EQ(scaleOf(kBoron), std::make_pair(false, 7));
    // This entry ignores the selection. Boron turns logarithmic, and its next component goes from
    // 7 to -1, while its name and units must survive.
    actions[1]->trigger(); // all to LOG
    EXPECT_EQ(scaleOf(kArsenic), std::make_pair(true, -1));
    EXPECT_EQ(scaleOf(kBoron), std::make_pair(true, -1));
    ImpurityInfo boron;
    boron.id = kBoron;
    boron.resolve(ById);
    EXPECT_EQ(boron.name, QStringLiteral("Boron"));
    EXPECT_EQ(boron.units, QStringLiteral("cm-3"));

    actions[6]->trigger(); // select all
    EXPECT_EQ(selectedRows(dialog.mpList).size(), 2);
    actions[5]->trigger(); // clear choices
    EXPECT_TRUE(selectedRows(dialog.mpList).isEmpty());
}

TEST_F(DisplayXSecTest, TheMenuOpensOnlyOverTheListAndARightClickKeepsTheSelection)
{
    Plot* plot = section({{kArsenic, kBoron}});
    Zp2dTest::FakeView* view = selectedView(plot);
    DisplayXSecDlg dialog(&parent, view);
    dialog.fill(plot);
    // The dialog has to be shown, since the test works with positions on the screen and with the
    // menu's visibility.
    dialog.show();
    select(dialog, {QStringLiteral("Boron")});

    const QPoint outside = dialog.mpOk->mapToGlobal(QPoint(2, 2));
    // Both events go to the dialog itself, so it is the position, here over the OK button, that
    // must decide whether the menu opens.
    QContextMenuEvent away(QContextMenuEvent::Mouse, dialog.mapFromGlobal(outside), outside);
    QCoreApplication::sendEvent(&dialog, &away);
    EXPECT_FALSE(dialog.quantityMenu()->isVisible());

    const QPoint inside = dialog.mpList->viewport()->mapToGlobal(QPoint(3, 3));
    QContextMenuEvent over(QContextMenuEvent::Mouse, dialog.mapFromGlobal(inside), inside);
    QCoreApplication::sendEvent(&dialog, &over);
    EXPECT_TRUE(dialog.quantityMenu()->isVisible());
    // An open popup takes the input of the whole application, so it is closed before the test goes
    // on.
    dialog.quantityMenu()->hide();
    // The click was near the top of the list, by the row of Arsenic, and must not have moved the
    // selection there.
    EXPECT_EQ(selectedRows(dialog.mpList), QStringList({"Boron"}));
}

} // namespace
