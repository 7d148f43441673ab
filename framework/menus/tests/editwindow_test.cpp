// The Edit and Window menus over scripted views and a real undo journal:
// undo and redo texts carry the step's label and follow every change, Undo
// All and Redo All are the single steps in a row, editing commands reach the
// current view only, and the Window menu closes or duplicates every selected
// view without touching a view after it is gone.
#include <framework/menus/tests/menutest.h>

#include <framework/menus/editmenu.h>
#include <framework/menus/viewmenu.h>

#include <framework/journal/journal.h>
#include <framework/shell/mainwinpreferences.h>
#include <framework/preferences/preferencesdlg.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace Zp5d {
namespace {

using namespace ActionIds;
using ZpTest::FakeView2D;
using ZpTest::FakeView3D;
using ZpTest::MenuFixture;

// One step of a counter, so that undo and redo can be seen.
class CountStep : public Journal::CMemento {
public:
    explicit CountStep(int* value) : m_value(value) { ++*m_value; }
    void undo() override { --*m_value; }
    void redo() override { ++*m_value; }

private:
    int* m_value;
};

void recordStep(CView* view, int* value, const QString& label)
{
    Journal::CJournal* journal = view->journal();
    journal->startRecording();
    journal->addMemento(new CountStep(value));
    journal->commitTransaction(label);
}

class EditMenuTest : public ::testing::Test, public MenuFixture {};

TEST_F(EditMenuTest, UndoAndRedoTextsFollowTheJournal)
{
    FakeView3D* view = add3D();
    int value = 0;
    recordStep(view, &value, "Hide");
    window()->updateActions();
    EXPECT_EQ(action(EditUndo)->text(), "&Undo Hide");
    EXPECT_EQ(action(EditRedo)->text(), "&Redo");
    EXPECT_TRUE(action(EditUndo)->isEnabled());
    EXPECT_TRUE(action(EditUndoAll)->isEnabled());
    EXPECT_FALSE(action(EditRedo)->isEnabled());

    // The handler refreshes at once: no menu has to open.
    action(EditUndo)->trigger();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(view->afterUndoCalls, 1);
    EXPECT_EQ(action(EditUndo)->text(), "&Undo");
    EXPECT_EQ(action(EditRedo)->text(), "&Redo Hide");
    EXPECT_FALSE(action(EditUndo)->isEnabled());
    EXPECT_TRUE(action(EditRedoAll)->isEnabled());

    action(EditRedo)->trigger();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(view->afterRedoCalls, 1);
    EXPECT_EQ(action(EditUndo)->text(), "&Undo Hide");

    // An unlabelled newest step shows the label of the one below.
    recordStep(view, &value, QString());
    window()->updateActions();
    EXPECT_EQ(action(EditUndo)->text(), "&Undo Hide");

    // An edit still open in a tool becomes its step first, so that Undo takes
    // back that edit and not the one before it.
    int open = 0;
    const auto openEdit = [&] { view->openEdit = [&] { recordStep(view, &open, "Edit Open"); }; };
    openEdit();
    action(EditUndo)->trigger();
    EXPECT_FALSE(view->openEdit);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(action(EditRedo)->text(), "&Redo Edit Open");
    openEdit();
    action(EditUndoAll)->trigger();
    EXPECT_EQ(open, 0);
    EXPECT_EQ(value, 0);
    // A new step leaves nothing to redo.
    openEdit();
    action(EditRedo)->trigger();
    EXPECT_EQ(open, 1);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(action(EditRedo)->isEnabled());
}

// A step that chose a quantity to contour, as a 2D view records it.
class QuantityStep : public Journal::CMemento {
public:
    explicit QuantityStep(FakeView2D* view) : m_view(view) { redo(); }
    void undo() override
    {
        m_view->quantityIndex = 0;
        m_view->checked = {ViewMaterials};
    }
    void redo() override
    {
        m_view->quantityIndex = 1;
        m_view->checked = {ViewContours};
    }

private:
    FakeView2D* m_view;
};

// A step undone or redone may change what the View menu shows (the
// quantity box, the fill buttons): every menu follows at once, not at the
// next change of view.
TEST_F(EditMenuTest, UndoAndRedoRefreshTheViewMenu)
{
    FakeView2D* view = add2D();
    view->quantityNames = QStringList{QStringLiteral("Net Doping"), QStringLiteral("Potential")};
    view->quantityIndex = 0;
    view->checked = {ViewMaterials};
    window()->updateActions();
    QComboBox* box = static_cast<CViewMenu*>(window()->menu(MainMenuKind::View))->quantityBox();
    EXPECT_EQ(box->currentText(), "Net Doping");

    Journal::CJournal* journal = view->journal();
    journal->startRecording();
    journal->addMemento(new QuantityStep(view));
    journal->commitTransaction("Quantity");
    window()->updateActions();
    EXPECT_EQ(box->currentText(), "Potential");
    EXPECT_TRUE(action(ViewContours)->isChecked());

    action(EditUndo)->trigger();
    EXPECT_EQ(box->currentText(), "Net Doping");
    EXPECT_TRUE(action(ViewMaterials)->isChecked());
    EXPECT_FALSE(action(ViewContours)->isChecked());

    action(EditRedo)->trigger();
    EXPECT_EQ(box->currentText(), "Potential");
    EXPECT_TRUE(action(ViewContours)->isChecked());
    EXPECT_FALSE(action(ViewMaterials)->isChecked());
}

// Undo All and Redo All are the single steps taken in a row: the view's
// hook sees what each step leaves, as it does after single Undos and Redos,
// so that state it derives from a step (the fill a mesh style keeps) is the
// same either way.
TEST_F(EditMenuTest, UndoAllAndRedoAllAreTheSingleStepsInARow)
{
    FakeView2D* view = add2D();
    int value = 0;
    for (const char* label : {"One", "Two", "Three", "Four", "Five"})
        recordStep(view, &value, label);
    EXPECT_EQ(value, 5);
    std::vector<int> seen;
    view->onAfterStep = [&] { seen.push_back(value); };

    for (int k = 0; k < 5; ++k)
        action(EditUndo)->trigger();
    const std::vector<int> singleUndos = seen;
    for (int k = 0; k < 5; ++k)
        action(EditRedo)->trigger();
    const std::vector<int> singleRedos(seen.begin() + 5, seen.end());
    EXPECT_EQ(singleUndos, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(singleRedos, (std::vector<int>{1, 2, 3, 4, 5}));

    seen.clear();
    action(EditUndoAll)->trigger();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(seen, singleUndos);
    EXPECT_FALSE(view->journal()->canUndo());
    EXPECT_EQ(action(EditRedo)->text(), "&Redo One");
    seen.clear();
    action(EditRedoAll)->trigger();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(seen, singleRedos);
    EXPECT_EQ(action(EditUndo)->text(), "&Undo Five");
}

// A menu state older than the journal: the handler tests again and leaves
// the journal alone, but still refreshes.
TEST_F(EditMenuTest, StaleUndoOnAnEmptyJournalIsHarmless)
{
    FakeView2D* view = add2D();
    auto* menu = static_cast<CEditMenu*>(window()->menu(MainMenuKind::Edit));
    action(EditUndo)->setEnabled(true);
    menu->undo();
    menu->redo();
    EXPECT_EQ(view->afterUndoCalls, 1);
    EXPECT_EQ(view->afterRedoCalls, 1);
    EXPECT_FALSE(action(EditUndo)->isEnabled());
}

TEST_F(EditMenuTest, EnablingFollowsTheCurrentView)
{
    const int forwarded[] = {EditMakeOverlay, EditSplitOverlay, EditPlotDifference, EditDelete,
                             EditHide,        EditShow,         EditOpaque,         EditTransparent,
                             EditFunctions,   EditShiftCoords,  EditTransform2D,    EditTransformXyg};
    // Only the welcome view: only Preferences (Reset Defaults is never touched).
    window()->updateActions();
    for (int id = kFirstEdit; id < kFirstFile; ++id)
        EXPECT_EQ(action(id)->isEnabled(), id == EditPreferences || id == EditResetDefaults) << id;
    EXPECT_EQ(action(EditUndo)->text(), "&Undo");
    EXPECT_EQ(action(EditRedo)->text(), "&Redo");

    // A 3D view with a hidden object selected.
    FakeView3D* view = add3D();
    view->enabled = {EditShow, EditResetDefaults};
    window()->updateActions();
    EXPECT_TRUE(action(EditShow)->isEnabled());
    EXPECT_FALSE(action(EditHide)->isEnabled());
    view->enabled.clear();
    window()->updateActions();
    EXPECT_TRUE(action(EditResetDefaults)->isEnabled());
    for (int id : forwarded)
        EXPECT_FALSE(action(id)->isEnabled()) << id;
}

TEST_F(EditMenuTest, ForwardedEntriesReachTheCurrentViewOnly)
{
    FakeView3D* other = add3D();
    FakeView3D* current = add3D();
    select({current, other});
    for (int id : {EditHide, EditShow, EditDelete, EditOpaque, EditTransparent, EditFunctions, EditMakeOverlay})
        action(id)->trigger();
    // Reset Defaults is in no menu: the 3D view's context menu fetches it by number.
    window()->action(EditResetDefaults)->trigger();
    EXPECT_EQ(current->triggeredIds(), (std::vector<int>{EditHide, EditShow, EditDelete, EditOpaque, EditTransparent,
                                                         EditFunctions, EditMakeOverlay, EditResetDefaults}));
    for (const auto& call : current->triggered)
        EXPECT_FALSE(call.second);
    EXPECT_TRUE(other->triggered.empty());
    EXPECT_FALSE(window()->menu(MainMenuKind::Edit)->menu()->actions().contains(action(EditResetDefaults)));
}

TEST_F(EditMenuTest, PreferencesShowOneModelessDialog)
{
    action(EditPreferences)->trigger();
    QDialog* dialog = window()->preferencesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    dialog->close();
    action(EditPreferences)->trigger();
    EXPECT_EQ(window()->preferencesDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(preferencesMade, 1);
}

// The program's own dialog, as the program registers it.
TEST_F(EditMenuTest, PreferencesShowTheRealDialogModeless)
{
    registerPreferencesDialog();
    action(EditPreferences)->trigger();
    auto* dialog = dynamic_cast<PreferencesDlg*>(window()->preferencesDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), window());
    dialog->hide();
}

class WindowMenuTest : public ::testing::Test, public MenuFixture {
protected:
    // A view that answers Close as the real views do: out of the manager at
    // once, deleted 10 ms later.
    template <class View>
    void closesLikeAView(View* view)
    {
        view->enabled = {WindowClose, WindowDuplicate, WindowSelectAll, WindowStack, WindowThumbStack,
                         WindowTileHorizontally, WindowTileVertically};
        view->onTrigger = [this, view](int id, bool) {
            if (id == WindowClose) {
                manager()->removeView(view);
                QTimer::singleShot(10, [view]() { delete view; });
            } else if (id == WindowDuplicate) {
                FakeView2D* copy = add2D();
                copy->onTrigger = nullptr;
                duplicates.push_back(copy);
            }
        };
    }

    // Runs the event loop until the condition holds (at most a second).
    template <class Condition>
    bool waitFor(Condition condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 1000)
            QTest::qWait(5);
        return condition();
    }

    std::vector<CView*> duplicates;
};

TEST_F(WindowMenuTest, CloseReachesEachSelectedViewOnce)
{
    FakeView2D* a = add2D();
    FakeView2D* b = add2D();
    FakeView2D* c = add2D();
    FakeView2D* kept = add2D();
    for (FakeView2D* v : {a, b, c, kept})
        closesLikeAView(v);
    select({a, b, c});
    action(WindowClose)->trigger();
    EXPECT_EQ(a->triggeredIds(), std::vector<int>{WindowClose});
    EXPECT_EQ(b->triggeredIds(), std::vector<int>{WindowClose});
    EXPECT_EQ(c->triggeredIds(), std::vector<int>{WindowClose});
    EXPECT_TRUE(kept->triggered.empty());
    EXPECT_TRUE(waitFor([]() { return FakeView2D::live().size() == 1; }));
    EXPECT_EQ(manager()->views(), std::vector<CView*>{kept});
}

// A view that deletes another selected view at once: the walk skips it
// instead of calling into freed memory.
TEST_F(WindowMenuTest, AViewGoneDuringTheWalkIsSkipped)
{
    FakeView2D* a = add2D();
    FakeView2D* b = add2D();
    select({a, b});
    a->onTrigger = [b](int, bool) { delete b; };
    action(WindowClose)->trigger();
    EXPECT_EQ(a->triggeredIds(), std::vector<int>{WindowClose});
    EXPECT_EQ(FakeView2D::live().count(b), 0u);
}

TEST_F(WindowMenuTest, DuplicateMakesOneNewViewPerSelectedView)
{
    FakeView2D* a = add2D();
    FakeView2D* b = add2D();
    FakeView2D* c = add2D();
    for (FakeView2D* v : {a, b, c})
        closesLikeAView(v);
    select({a, b, c});
    action(WindowDuplicate)->trigger();
    ASSERT_EQ(duplicates.size(), 3u);
    EXPECT_EQ(manager()->views().size(), 6u);
    EXPECT_EQ(manager()->currentView(0), duplicates.back());
    std::vector<CView*> selected;
    manager()->selectedViews(selected, 0);
    EXPECT_EQ(selected, std::vector<CView*>{duplicates.back()});
}

TEST_F(WindowMenuTest, SelectAllAndTheDeleteKey)
{
    // Shown first, as in the program: views arrive in a window on screen.
    // The view area stays hidden: no GL context is needed for the keys.
    manager()->hide();
    window()->show();
    QApplication::setActiveWindow(window());
    QApplication::processEvents();
    FakeView3D* a = add3D();
    FakeView3D* b = add3D();
    FakeView3D* c = add3D();
    for (FakeView3D* v : {a, b, c})
        closesLikeAView(v);
    window()->updateActions();
    action(WindowSelectAll)->trigger();
    std::vector<CView*> selected;
    manager()->selectedViews(selected, 0);
    EXPECT_EQ(selected.size(), 3u);

    // The Close entry's default key closes the selection.
    ASSERT_TRUE(action(WindowClose)->isEnabled());
    QTest::keyClick(window(), Qt::Key_Delete);
    EXPECT_EQ(a->triggeredIds(), std::vector<int>{WindowClose});
    EXPECT_EQ(c->triggeredIds(), std::vector<int>{WindowClose});
    EXPECT_TRUE(waitFor([]() { return FakeView3D::live().empty(); }));
}

TEST_F(WindowMenuTest, ArrangementEntriesFollowThePreference)
{
    // A fresh store: the factory default, tile vertically.
    EXPECT_TRUE(action(WindowTileVertically)->isChecked());
    // With only the welcome view every entry is disabled, the check still shown.
    for (int id = kFirstWindow; id < kCount; ++id)
        EXPECT_FALSE(action(id)->isEnabled()) << id;

    FakeView2D* view = add2D();
    closesLikeAView(view);
    window()->updateActions();
    action(WindowThumbStack)->trigger();
    EXPECT_EQ(Settings::CMainWindow::instance().layoutStrategy().value(), 1);
    open(WindowStack);
    for (int id : {WindowStack, WindowTileHorizontally, WindowTileVertically})
        EXPECT_FALSE(action(id)->isChecked()) << id;
    EXPECT_TRUE(action(WindowThumbStack)->isChecked());

    // Choosing the checked arrangement keeps it.
    action(WindowThumbStack)->trigger();
    EXPECT_TRUE(action(WindowThumbStack)->isChecked());
    action(WindowStack)->trigger();
    EXPECT_EQ(Settings::CMainWindow::instance().layoutStrategy().value(), 0);
    EXPECT_FALSE(action(WindowThumbStack)->isChecked());
}

} // namespace
} // namespace Zp5d
