// The level-names dialog: names matched to the wrong level, a rename that
// reaches a plot without Change, a move that loses the selection, a delete
// that removes the wrong level or a plot's last one, and switches written
// to the wrong level are what fail here.

#include <zp2d/dialogs/plotedit/tests/editfixture.h>

#include <zp2d/dialogs/plotedit/levelnamesdlg.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>

namespace {

using namespace Zp2d;
using EditTest::EditFixture;

// Works the level-names dialog through its list, edit field and buttons, and checks which level of
// which plot each action reaches. Names wait in the rows until an apply, while the switches, moves
// and deletes act at once. Two readings are compared throughout: rows() gives the text the dialog
// shows, and levelNames() gives the names stored in the plot. The fixture leaves stored names
// empty and puts the titles in the data slots, so a shown title does not mean that a name was
// stored. The last test runs short scripts of such actions over two plots and follows each curve
// by its slot.
QStringList rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Reads the stored field and not levelName(), so a level still without a name gives an empty
// string here even when its row shows the slot's title.
QStringList levelNames(const Plot& plot)
{
    QStringList out;
    for (const PlotLevel& level : plot.levels)
        out << level.name;
    return out;
}

class LevelNamesTest : public EditFixture {
protected:
    Plot* plot = nullptr;
    Zp2dTest::FakeView* view = nullptr;

    void SetUp() override
    {
        // These strings become slot titles. The level names are empty until an apply writes them.
        plot = xyPlot({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
        view = selectedView(plot);
    }
    // Makes exactly the given rows selected. The rows must exist, since item() returns null past
    // the end of the list.
    static void selectRows(LevelNamesDlg& dialog, std::initializer_list<int> which)
    {
        // setSelected() adds to the selection when a list allows several rows, so the old one has
        // to go first.
        dialog.mpLevels->clearSelection();
        for (int r : which)
            dialog.mpLevels->item(r)->setSelected(true);
    }
};

TEST_F(LevelNamesTest, RowsShowTheLevelNamesAndApplyStoresThemByPosition)
{
    // One level with its marks off shows whether the check box follows the current row.
    plot->levels[1].symbolsOn = false;
    LevelNamesDlg dialog(&parent, view);
    dialog.setPlot(plot);
    EXPECT_EQ(rows(dialog.mpLevels), QStringList({"L 1 : alpha", "L 2 : beta", "L 3 : gamma"}));
    EXPECT_EQ(dialog.mpLevels->currentRow(), 0);
    EXPECT_EQ(dialog.mpName->text(), QStringLiteral("alpha"));
    EXPECT_TRUE(dialog.mpMarks->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Level Names"));

    // Typing without Change leaves the row, so Apply stores the shown names.
    dialog.mpName->setText(QStringLiteral("typed only"));
    dialog.mpApply->click();
    EXPECT_EQ(levelNames(*plot), QStringList({"alpha", "beta", "gamma"}));
    // The names were empty and are now stored, yet there is nothing to undo: storing names leaves
    // no journal entry.
    EXPECT_FALSE(view->journal()->canUndo());

    // A name with ':' survives: only the first ':' of a row separates.
    dialog.mpLevels->setCurrentRow(1);
    EXPECT_EQ(dialog.mpName->text(), QStringLiteral("beta"));
    EXPECT_FALSE(dialog.mpMarks->isChecked());
    dialog.mpName->setText(QStringLiteral("Vd: 1.5 V"));
    // Change rewrites the row only; the plot keeps its old name until the Apply below. Cut at the
    // first ':', the row "L 2 : Vd: 1.5 V" gives back "Vd: 1.5 V".
    dialog.mpChange->click();
    EXPECT_EQ(dialog.mpLevels->item(1)->text(), QStringLiteral("L 2 : Vd: 1.5 V"));
    EXPECT_EQ(plot->levels[1].name, QStringLiteral("beta"));
    // The counter also holds earlier updates, so only its growth during this Apply is compared.
    const int updates = fixture.manager.updates;
    dialog.mpApply->click();
    EXPECT_EQ(plot->levels[1].name, QStringLiteral("Vd: 1.5 V"));
    EXPECT_GT(fixture.manager.updates, updates);

    // Every selected plot gets the names of the same positions, whatever
    // its type and as far as its levels go.
    Plot* shorter = xyPlot({QStringLiteral("x"), QStringLiteral("y")}, PlotTypeXSection);
    selectedView(shorter);
    // The dialog has three rows and this plot two levels: the first two names replace what x and y
    // would show, and the third has no place to go.
    dialog.apply();
    EXPECT_EQ(levelNames(*shorter), QStringList({"alpha", "Vd: 1.5 V"}));
}

TEST_F(LevelNamesTest, SelectingSeveralRowsDisablesTheDetailsAndApplyRefuses)
{
    LevelNamesDlg dialog(&parent, view);
    dialog.fill(plot);
    selectRows(dialog, {0, 2});
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.mpNameLbl, dialog.mpName, dialog.mpChange,
                                                      dialog.mpShowLbl, dialog.mpMarks, dialog.mpLines, dialog.mpUp,
                                                      dialog.mpDown})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dialog.mpName->text().isEmpty());
    // Deleting is the one action here that makes sense for several rows, so it stays available.
    EXPECT_TRUE(dialog.mpDelete->isEnabled());

    dialog.mpOk->click();
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].endsWith(
        QStringLiteral("Zephrane Information | Please select one level at a time when changing\nthe level name")));
    // The refusal comes as a message but does not keep the dialog open. The names are still empty,
    // which shows that no part of the apply was carried out.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(levelNames(*plot), QStringList({"", "", ""}));
}

TEST_F(LevelNamesTest, SwitchesActAtOnceOnTheCurrentLevel)
{
    LevelNamesDlg dialog(&parent, view);
    dialog.fill(plot);
    dialog.mpLevels->setCurrentRow(2);
    dialog.mpMarks->setChecked(false);
    // No Apply follows: each toggle writes straight to the level of the current row.
    dialog.mpLines->setChecked(false);
    EXPECT_FALSE(plot->levels[2].symbolsOn);
    EXPECT_FALSE(plot->levels[2].linesOn);
    EXPECT_TRUE(plot->levels[0].symbolsOn);
    dialog.mpCancel->click();
    // Cancel only closes the dialog; a switch already written is not taken back.
    EXPECT_FALSE(plot->levels[2].symbolsOn);
}

TEST_F(LevelNamesTest, UpAndDownMoveWholeLevelsAndKeepTheMovedOneSelected)
{
    // The switch and the slot identify gamma after the move, so swapping the names alone would not
    // pass.
    plot->levels[2].linesOn = false;
    const int gammaSlot = plot->levels[2].slot;
    LevelNamesDlg dialog(&parent, view);
    dialog.fill(plot);
    // fill() made row 0 current, so there is no level above to swap with.
    dialog.mpUp->click(); // first row: nothing
    dialog.mpLevels->setCurrentRow(2);
    dialog.mpDown->click(); // last row: nothing
    EXPECT_EQ(rows(dialog.mpLevels), QStringList({"L 1 : alpha", "L 2 : beta", "L 3 : gamma"}));

    dialog.mpUp->click();
    EXPECT_EQ(plot->levels[1].slot, gammaSlot);
    EXPECT_FALSE(plot->levels[1].linesOn);
    EXPECT_EQ(rows(dialog.mpLevels), QStringList({"L 1 : alpha", "L 2 : gamma", "L 3 : beta"}));
    EXPECT_EQ(dialog.mpLevels->currentRow(), 1);
    // A row left selected from before the move would make two, and the apply would then refuse
    // with the one-level-at-a-time message.
    EXPECT_EQ(dialog.mpLevels->selectedItems().size(), 1);
    EXPECT_EQ(dialog.mpName->text(), QStringLiteral("gamma"));
    EXPECT_FALSE(dialog.mpLines->isChecked());
    // The move applies: the shown names became the levels' own.
    EXPECT_EQ(levelNames(*plot), QStringList({"alpha", "gamma", "beta"}));
    // Beta was pushed down by the move, and its own switches must have gone with it.
    dialog.mpLevels->setCurrentRow(2);
    EXPECT_EQ(dialog.mpName->text(), QStringLiteral("beta"));
    EXPECT_TRUE(dialog.mpLines->isChecked());
    EXPECT_TRUE(messages.lines.isEmpty());
}

TEST_F(LevelNamesTest, DeletingAsksAndRemovesBySelectedPositionInEveryPlot)
{
    Plot* second = xyPlot({QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("c2")}, PlotTypeXSection);
    selectedView(second);
    LevelNamesDlg dialog(&parent, view);
    dialog.fill(plot);
    selectRows(dialog, {0, 2});
    // The answer is no: the question is still recorded, but no level may go.
    messages.answer = false;
    dialog.mpDelete->click();
    EXPECT_EQ(plot->levelCount, 3);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_EQ(messages.lines[0], QStringLiteral("BOX question: Zephrane Question | Deleting multiple levels from "
                                                "selected plot...\nAre you sure?"));

    messages.answer = true;
    selectRows(dialog, {0, 2});
    // Positions 0 and 2 refer to the plot as it was. If 0 went first and the indexes were then
    // used unchanged, gamma would sit at 1 and be missed; what must remain is the middle level in
    // both plots.
    dialog.mpDelete->click();
    ASSERT_EQ(plot->levelCount, 1);
    ASSERT_EQ(second->levelCount, 1);
    EXPECT_EQ(plot->levelName(0), QStringLiteral("beta"));
    EXPECT_EQ(second->levelName(0), QStringLiteral("b2"));
    EXPECT_EQ(rows(dialog.mpLevels), QStringList({"L 1 : beta"}));
    // One row is left and selected, so the details that several rows had disabled are usable
    // again.
    EXPECT_TRUE(dialog.mpName->isEnabled());
}

TEST_F(LevelNamesTest, TheLastLevelOfAPlotIsNeverDeleted)
{
    Plot* two = xyPlot({QStringLiteral("first"), QStringLiteral("last")});
    view->setSelected(false);
    Zp2dTest::FakeView* other = selectedView(two);
    LevelNamesDlg dialog(&parent, other);
    dialog.fill(two);
    selectRows(dialog, {0, 1});
    messages.answer = true;
    dialog.mpDelete->click();
    ASSERT_EQ(two->levelCount, 1);
    // The levels go one by one until a single one remains, so of two selected rows the first is
    // removed and the second refused.
    EXPECT_EQ(two->levelName(0), QStringLiteral("last"));
    ASSERT_EQ(messages.lines.size(), 2);
    EXPECT_TRUE(messages.lines[1].endsWith(QStringLiteral(
        "Zephrane Information | Plot has only one level.\nUse \"Edit->Delete Selected\" to remove this plot.")));

    // One row: the single-level question.
    messages.lines.clear();
    selectRows(dialog, {0});
    // The question comes before the check on the last level, so it is asked even though the delete
    // then does nothing.
    dialog.mpDelete->click();
    EXPECT_EQ(messages.lines.first(),
              QStringLiteral("BOX question: Zephrane Question | Deleting level from selected plot...\nAre you sure?"));
    EXPECT_EQ(two->levelCount, 1);
}

TEST_F(LevelNamesTest, APlotThatIsGoneIsNotFollowed)
{
    LevelNamesDlg dialog(&parent, view);
    dialog.fill(plot);
    // The view has to let go of the plot before it is deleted, or it would keep a dangling
    // pointer.
    view->setPlot(nullptr);
    delete plot;
    plot = nullptr;
    // The list still shows the old rows, so these widgets run their handlers with no plot behind
    // them.
    dialog.mpLevels->setCurrentRow(1);
    dialog.mpMarks->setChecked(!dialog.mpMarks->isChecked());
    dialog.mpUp->click();
    EXPECT_EQ(dialog.plot(), nullptr);
}

// Two views of the same curves: whatever the rows go through, a level's
// name is its own curve's title or the name given to that curve, in every
// selected plot; the other plot keeps its order.
struct ReorderCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int secondLevels;  // levels of the second view's plot
    // Rows count from 0 and refer to the order at the moment of the step. Exactly one space
    // separates steps, because split() would turn a second one into an empty step.
    const char* steps; // R<row> rename, A apply, U<row> up, D<row> down, X<row> delete, O ok
};

class LevelNamesReorderTest : public LevelNamesTest, public ::testing::WithParamInterface<ReorderCase> {};

// The titles must differ from each other, since a title is what identifies the same curve in both
// plots.
const QStringList kCurves = {"Vg = 0.3 V", "Vg = 0.6 V", "Vg = 0.9 V", "Vg = 1.2 V", "Vg = 1.5 V"};

TEST_P(LevelNamesReorderTest, NoCurveTakesAnotherCurvesName)
{
    const ReorderCase& c = GetParam();
    // The three-level plot from SetUp would otherwise be selected along with the two under test.
    view->setSelected(false);
    Plot* first = xyPlot(kCurves);
    Plot* second = xyPlot(kCurves.mid(0, c.secondLevels));
    // Filled before the first step, while position and curve still agree. Each plot has slots of
    // its own, so later a slot tells which curve a level holds wherever it has moved.
    QMap<int, QString> titleOfSlot;
    for (const Plot* p : {first, second})
        for (int i = 0; i < p->levelCount; ++i)
            titleOfSlot[p->levels[size_t(i)].slot] = kCurves[i];
    Zp2dTest::FakeView* firstView = selectedView(first);
    selectedView(second);
    // The order the second plot must end with. Moves in the dialog may not change it; only a
    // delete takes an entry out.
    std::vector<int> secondOrder;
    for (const PlotLevel& level : second->levels)
        secondOrder.push_back(level.slot);

    LevelNamesDlg dialog(&parent, firstView);
    dialog.setPlot(first);
    messages.answer = true;
    QMap<QString, QString> given; // curve title -> name given to it
    const QString steps = QString::fromLatin1(c.steps);
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        const int row = step.mid(1).toInt();
        switch (step[0].toLatin1()) {
        case 'R': {
            dialog.mpLevels->setCurrentRow(row);
            // Looked up in the plot at the time of the step, because earlier moves may have
            // brought another curve to this row.
            const QString curve = titleOfSlot[first->levels[size_t(row)].slot];
            given[curve] = QStringLiteral("renamed ") + curve;
            dialog.mpName->setText(given[curve]);
            dialog.mpChange->click();
            break;
        }
        case 'A': dialog.mpApply->click(); break;
        case 'U': dialog.mpLevels->setCurrentRow(row); dialog.mpUp->click(); break;
        case 'D': dialog.mpLevels->setCurrentRow(row); dialog.mpDown->click(); break;
        case 'X': {
            selectRows(dialog, {row});
            // Read before the click, since afterwards the index belongs to the next level or to
            // none.
            const int gone = first->levels[size_t(row)].slot;
            const QString curve = titleOfSlot[gone];
            dialog.mpDelete->click();
            // The curve is matched by title, not by position. After D0, X1 deletes "Vg = 0.3 V"
            // from row 1 of the first plot, and the second plot must lose the same curve from its
            // position 0. A curve it does not have removes nothing.
            for (size_t i = 0; i < secondOrder.size(); ++i)
                if (titleOfSlot[secondOrder[i]] == curve) {
                    secondOrder.erase(secondOrder.begin() + long(i));
                    break;
                }
            break;
        }
        case 'O': dialog.mpOk->click(); break;
        default: FAIL() << step.toStdString();
        }
    }
    for (const Plot* p : {first, second})
        for (int i = 0; i < p->levelCount; ++i) {
            const QString curve = titleOfSlot[p->levels[size_t(i)].slot];
            const QString& name = p->levels[size_t(i)].name;
            // An empty name is fine, as the slot's title is shown then. Otherwise it must be the
            // name given to this curve or, failing that, its title. After U4, names stored by
            // position would put "Vg = 1.5 V" on the second plot's 1.2 V curve at index 3.
            EXPECT_TRUE(name.isEmpty() || name == given.value(curve, curve))
                << (p == first ? "first" : "second") << " plot, level " << i << " (" << curve.toStdString()
                << ") named " << name.toStdString();
        }
    std::vector<int> order;
    for (const PlotLevel& level : second->levels)
        order.push_back(level.slot);
    EXPECT_EQ(order, secondOrder);
    // Only a delete asks a question, so a message in a script without X means that an apply was
    // refused.
    EXPECT_TRUE(messages.lines.isEmpty() || QString::fromLatin1(c.steps).contains(QLatin1Char('X')));
}

// In SecondPlotShorter, U4 brings the 1.5 V curve to row 3 and R3 renames it. The second plot has
// no such curve, and its own level 3, at 1.2 V, must not take the name. In DownTwiceThenRename the
// 0.6 V curve goes from row 1 to row 3, so R3 renames that one.
INSTANTIATE_TEST_SUITE_P(
    Rows, LevelNamesReorderTest,
    ::testing::Values(ReorderCase{"RenameApplyThenLastUp", 5, "R0 A U4 O"},
                      ReorderCase{"DownTwiceThenRename", 5, "D1 D2 R3 A"},
                      ReorderCase{"UpToTheTop", 5, "U3 U2 U1 O"},
                      ReorderCase{"SecondPlotShorter", 4, "U4 R3 O"},
                      ReorderCase{"MoveThenDelete", 5, "U4 X0 R0 O"},
                      ReorderCase{"DeleteMovedRow", 5, "D0 X1 U3 A"},
                      ReorderCase{"NoMove", 5, "R2 A O"}),
    [](const ::testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.name); });

} // namespace
