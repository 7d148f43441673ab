// The coordinate-shift dialog: an entry stored under the wrong curve or
// plot, kept when both formulas are emptied, or written for a plot that is
// gone, and a curve list that differs from the names the drawing looks up,
// are what fail here.

#include <zp2d/dialogs/plotedit/tests/editfixture.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/dialogs/plotedit/plotedit.h>
#include <zp2d/dialogs/plotedit/shiftcoorddlg.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>

#include <zp2d/dialogs/plotedit/annotationdlg.h>
#include <zp2d/dialogs/plotedit/levelnamesdlg.h>

#include <framework/views/viewrun.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace Zp2d;
using EditTest::EditFixture;

// Texts in index order, so comparing the result with a list checks the order and number of entries
// as well as the names.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class ShiftCoordTest : public EditFixture {
protected:
    Plot* plot = nullptr;
    Zp2dTest::FakeView* view = nullptr;

    // Both tables of names in the tests follow from this plot: with its single level the curve box
    // lists Drain and Bulk instead of the level's name "one".
    void SetUp() override
    {
        plot = xyPlot({QStringLiteral("one")});
        view = selectedView(plot);
    }
};

TEST_F(ShiftCoordTest, CurvesAreTheQuantitiesOfOneLevelOrTheLevelNames)
{
    ShiftCoordDlg dialog(&parent, view);
    ASSERT_NE(dialog.table(), nullptr);
    // The entry goes in before setPlot, so filling has to find it: Drain is the first curve, and
    // its x formula must show at once while y stays empty.
    dialog.table()->add(plot, QStringLiteral("Drain"), QStringLiteral("x+0.5"), QString());
    dialog.setPlot(plot);
    EXPECT_EQ(items(dialog.mpCurveName), QStringList({"Drain", "Bulk"}));
    EXPECT_EQ(dialog.mpXFormula->text(), QStringLiteral("x+0.5"));
    EXPECT_TRUE(dialog.mpYFormula->text().isEmpty());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Shift Coordinates"));

    Plot* overlay = xyPlot({QStringLiteral("first"), QStringLiteral("second")});
    Zp2dTest::FakeView* other = selectedView(overlay);
    // The rename comes before fill, so the list must hold the level's present name "own" and not
    // "second", the name the plot was made with.
    overlay->setLevelName(1, QStringLiteral("own"));
    ShiftCoordDlg levels(&parent, other);
    levels.fill(overlay);
    EXPECT_EQ(items(levels.mpCurveName), QStringList({"first", "own"}));
    EXPECT_TRUE(levels.mpXFormula->text().isEmpty());
}

TEST_F(ShiftCoordTest, ApplyAddsChangesAndRemovesTheCurrentCurvesEntry)
{
    ShiftCoordDlg dialog(&parent, view);
    dialog.fill(plot);
    CoordShiftTable& table = *dialog.table();
    // Later counts are compared with this one, so the test holds even if the table has entries of
    // its own at the start.
    const size_t before = table.entries().size();

    // Both empty and no entry: nothing.
    dialog.mpApply->click();
    EXPECT_EQ(table.entries().size(), before);

    // An x formula alone is an entry.
    dialog.mpCurveName->setCurrentIndex(1);
    dialog.mpXFormula->setText(QStringLiteral("x+0.5"));
    // Taken just before the click, so that the rise can come from Apply alone.
    const int updates = fixture.manager.updates;
    dialog.mpApply->click();
    EXPECT_GT(fixture.manager.updates, updates);
    ASSERT_EQ(table.entries().size(), before + 1);
    EXPECT_EQ(table.xFormula(plot, QStringLiteral("Bulk")), QStringLiteral("x+0.5"));
    EXPECT_TRUE(table.yFormula(plot, QStringLiteral("Bulk")).isEmpty());
    // Drain was current when the dialog was filled; an entry landing there would mean the curve
    // was read too early.
    EXPECT_TRUE(table.xFormula(plot, QStringLiteral("Drain")).isEmpty());

    // Replacing keeps one entry.
    dialog.mpYFormula->setText(QStringLiteral("y*2"));
    dialog.mpXFormula->clear();
    // OK has to store like Apply and then accept. The x formula was cleared and y set, so the old
    // "x+0.5" must not survive in the replaced entry.
    dialog.okClicked();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(table.entries().size(), before + 1);
    EXPECT_TRUE(table.xFormula(plot, QStringLiteral("Bulk")).isEmpty());
    EXPECT_EQ(table.yFormula(plot, QStringLiteral("Bulk")), QStringLiteral("y*2"));

    // Choosing a curve shows its formulas; the other's typed text is lost.
    dialog.fill(plot);
    // Filling again goes back to the first curve: Bulk's "y*2" must not remain in the field shown
    // for Drain.
    EXPECT_TRUE(dialog.mpYFormula->text().isEmpty());
    dialog.mpXFormula->setText(QStringLiteral("typed"));
    dialog.mpCurveName->setCurrentIndex(1);
    // A combo box emits activated for a user's choice but not for setCurrentIndex, so the test
    // calls the handler itself.
    dialog.curveActivated(1);
    EXPECT_TRUE(dialog.mpXFormula->text().isEmpty());
    EXPECT_EQ(dialog.mpYFormula->text(), QStringLiteral("y*2"));
    dialog.mpCurveName->setCurrentIndex(0);
    dialog.curveActivated(0);
    EXPECT_TRUE(dialog.mpYFormula->text().isEmpty());

    // Emptying both removes the entry; Cancel after Apply keeps what was stored.
    dialog.mpCurveName->setCurrentIndex(1);
    dialog.curveActivated(1);
    dialog.mpYFormula->clear();
    dialog.mpApply->click();
    EXPECT_EQ(table.entries().size(), before);
    // The count alone could drop because another entry went; looking up Bulk shows that the right
    // one did.
    EXPECT_EQ(table.find(plot, QStringLiteral("Bulk")), nullptr);
}

TEST_F(ShiftCoordTest, APlotThatIsGoneGetsNoEntry)
{
    ShiftCoordDlg dialog(&parent, view);
    dialog.fill(plot);
    const size_t before = dialog.table()->entries().size();
    // The view lets go of the plot before it is deleted, while the dialog was filled with it and
    // still has to notice at Apply that it is gone.
    view->setPlot(nullptr);
    delete plot;
    dialog.mpXFormula->setText(QStringLiteral("x+1"));
    dialog.mpApply->click();
    EXPECT_EQ(dialog.table()->entries().size(), before);
}

TEST_F(ShiftCoordTest, TheViewKeepsTheShiftDialogAndBuildsTheOthersPerCommand)
{
    installPlotEditDialogs();
    std::vector<QDialog*> ran;
    // Stands in for the modal loop: it notes the dialog and returns its result at once, so no
    // command waits for a user.
    const Zp5d::DialogRunnerInPlace runner([&ran](QDialog* dialog) {
        ran.push_back(dialog);
        return dialog->result();
    });
    {
        ViewWindows windows(view);
        windows.runModalDialog(ShiftCoordDialog);
        windows.runModalDialog(ShiftCoordDialog);
        ASSERT_EQ(ran.size(), 2u);
        // The same address twice, with the first dialog still alive, means one dialog served both
        // commands.
        EXPECT_EQ(ran[0], ran[1]);
        auto* shift = dynamic_cast<ShiftCoordDlg*>(ran[0]);
        ASSERT_NE(shift, nullptr);
        EXPECT_EQ(shift->plot(), plot);
        EXPECT_EQ(items(shift->mpCurveName), QStringList({"Drain", "Bulk"}));

        // Built for each command and gone when it returns.
        std::vector<Plot*> filled;
        QStringList kinds;
        int gone = 0;
        const Zp5d::DialogRunnerInPlace perCommand([&](QDialog* dialog) {
            // Destruction is counted instead of comparing addresses, because a new dialog may be
            // given the address of one already freed.
            QObject::connect(dialog, &QObject::destroyed, [&gone] { ++gone; });
            if (auto* a = dynamic_cast<AnnotationDlg*>(dialog)) {
                // The plot is read while the dialog runs; after the command there is no dialog
                // left to ask.
                filled.push_back(a->plot());
                kinds << QStringLiteral("annotation");
            }
            if (auto* l = dynamic_cast<LevelNamesDlg*>(dialog)) {
                filled.push_back(l->plot());
                kinds << QStringLiteral("levels");
            }
            return dialog->result();
        });
        windows.runModalDialog(AnnotationDialog);
        EXPECT_EQ(gone, 1);
        windows.runModalDialog(AnnotationDialog);
        windows.runModalDialog(LevelNamesDialog);
        EXPECT_EQ(gone, 3);
        EXPECT_EQ(filled, std::vector<Plot*>({plot, plot, plot}));
        EXPECT_EQ(kinds, QStringList({"annotation", "annotation", "levels"}));
    }
    // The makers are registered per kind and not per view, so they would outlast this test; empty
    // ones are put back after the block has ended the life of the ViewWindows that used them.
    for (int kind : {AnnotationDialog, LevelNamesDialog, ShiftCoordDialog})
        setViewDialogMaker(kind, ViewDialogMaker());
}

} // namespace
