/*
 * Builds a menu from a table, ties its actions to handlers and brings their state up to date from
 * the current view and its journal. An undo or redo fetches the current view, ends any open edit,
 * moves the journal by one or more steps through takeStep, then repaints and refreshes in
 * finishUndo. Most other entries are passed on by id to the view that is current at the moment of
 * the click. No view or journal is kept between calls, so each handler looks them up again and
 * copes with there being none.
 */
#include <framework/menus/editmenu.h>

#include <framework/journal/journal.h>
#include <framework/shell/mainwin.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QDialog>

namespace Zp5d {

namespace {

using namespace ActionIds;

// The entries in menu order; kSeparator in place of an id is a separator.
constexpr int kSeparator = -1;
// The translation macros just mark the texts for extraction and leave the plain literals in the
// table, so nothing is translated during static initialisation. The plain Undo and Redo texts
// occur again in updateActions, which replaces these labels; a change of wording has to be made in
// both places.
const ActionSpec kEntries[] = {
    {EditUndo, QT_TRANSLATE_NOOP("MainWin", "&Undo"), ":/icons/images/std_undo_24.png",
     QT_TRANSLATE_NOOP3("MainWin", "Ctrl+Z", "Edit|Undo")},
    {EditRedo, QT_TRANSLATE_NOOP("MainWin", "&Redo"), ":/icons/images/std_redo_24.png",
     QT_TRANSLATE_NOOP3("MainWin", "Ctrl+Y", "Edit|Redo")},
    {EditUndoAll, QT_TRANSLATE_NOOP("MainWin", "U&ndo All"), ":/icons/images/sc_undo_all_24.png"},
    {EditRedoAll, QT_TRANSLATE_NOOP("MainWin", "R&edo All"), ":/icons/images/sc_redo_all_24.png"},
    {kSeparator, nullptr},
    {EditMakeOverlay, QT_TRANSLATE_NOOP("MainWin", "Make &Overlay"), ":/icons/images/overlay-24.png"},
    {EditSplitOverlay, QT_TRANSLATE_NOOP("MainWin", "&Split Overlay"), ":/icons/images/split-24.png"},
    {EditPlotDifference, QT_TRANSLATE_NOOP("MainWin", "&Plot Difference"), ":/icons/images/diff-24.png"},
    {kSeparator, nullptr},
    {EditDelete, QT_TRANSLATE_NOOP("MainWin", "&Delete"), ":/icons/images/std_delete_24.png"},
    {EditHide, QT_TRANSLATE_NOOP("MainWin", "&Hide"), ":/icons/images/std_hide_24.png"},
    {EditShow, QT_TRANSLATE_NOOP("MainWin", "&Show"), ":/icons/images/std_show_24.png"},
    {kSeparator, nullptr},
    {EditOpaque, QT_TRANSLATE_NOOP("MainWin", "&Opaque"), ":/icons/images/zp3d_opaque_24.png"},
    {EditTransparent, QT_TRANSLATE_NOOP("MainWin", "&Transparent"), ":/icons/images/zp3d_transparent_24.png"},
    {kSeparator, nullptr},
    {EditFunctions, QT_TRANSLATE_NOOP("MainWin", "Fun&ctions..."), ":/icons/images/func-24.png"},
    {EditShiftCoords, QT_TRANSLATE_NOOP("MainWin", "Sh&ift Coordinates..."), ":/icons/images/shift-24.png"},
    {EditTransform2D, QT_TRANSLATE_NOOP("MainWin", "Transform 2D Mesh..."), ":/icons/images/mesh2d-24.png"},
    {EditTransformXyg, QT_TRANSLATE_NOOP("MainWin", "Transform X&YG..."), ":/icons/images/transform_xyg_24.png"},
    {kSeparator, nullptr},
    {EditPreferences, QT_TRANSLATE_NOOP("MainWin", "Pre&ferences..."), ":/icons/images/std_pref_24.png"},
};

// Only the 3D view's context menu shows it.
const ActionSpec kResetDefaults = {EditResetDefaults, QT_TRANSLATE_NOOP("MainWin", "&Reset Defaults")};

// The entries the current view carries out, in refresh order.
const int kForwarded[] = {EditMakeOverlay, EditSplitOverlay, EditPlotDifference, EditDelete,
                          EditHide,        EditShow,         EditOpaque,         EditTransparent,
                          EditFunctions,   EditShiftCoords,  EditTransform2D,    EditTransformXyg};

} // namespace

// Creates the actions in table order, which is also their order on screen. The base class gets the
// id range from kFirstEdit up to the id before kFirstFile, so a new id has to lie inside it. The
// separator marker -1 is negative and so cannot be mistaken for one of the menu's ids, which start
// at 0.
CEditMenu::CEditMenu(QMenuBar* menuBar)
    : CActionMenu(QT_TRANSLATE_NOOP("MainWin", "&Edit"), "Edit", kFirstEdit, kFirstFile - 1, menuBar)
{
    for (const ActionSpec& spec : kEntries) {
        if (spec.id == kSeparator)
            addSeparator();
        else
            addEntry(spec);
    }
    makeAction(kResetDefaults, this); // named and connected, never added
}

CEditMenu::~CEditMenu() = default;

// Looks up actions by id, so it relies on the constructor having made every one of them, including
// the reset action that has no place in the menu.
void CEditMenu::connectActions()
{
    // Labels and states are worked out again just before the menu opens, since the current view or
    // its journal may have changed while it was closed.
    connect(this, &QMenu::aboutToShow, this, &CEditMenu::updateActions);
    connect(action(EditUndo), &QAction::triggered, this, &CEditMenu::undo);
    connect(action(EditRedo), &QAction::triggered, this, &CEditMenu::redo);
    connect(action(EditUndoAll), &QAction::triggered, this, &CEditMenu::undoAll);
    connect(action(EditRedoAll), &QAction::triggered, this, &CEditMenu::redoAll);
    // The id is captured by value because the loop variable is gone by the time the action is
    // triggered.
    for (int id : kForwarded)
        connect(action(id), &QAction::triggered, this, [this, id]() { triggerCurrentView(id, false); });
    connect(action(EditResetDefaults), &QAction::triggered, this,
            [this]() { triggerCurrentView(EditResetDefaults, false); });
    connect(action(EditPreferences), &QAction::triggered, this, &CEditMenu::showPreferences);
}

// Without a view or a journal both flags are false, so the four undo and redo entries are greyed
// and show their plain labels.
void CEditMenu::updateActions()
{
    CView* view = currentView();
    Journal::CJournal* journal = view ? view->journal() : nullptr;
    const bool canUndo = journal && journal->canUndo();
    const bool canRedo = journal && journal->canRedo();
    // The flag also guards the pointer: canUndo is true only with a journal present, so undoLabel
    // is never called on null. With a step labelled "Delete" the untranslated text becomes "&Undo
    // Delete"; once nothing can be undone it falls back to "&Undo", so no old step name lingers.
    action(EditUndo)->setText(canUndo ? trMainWin("&Undo %1").arg(journal->undoLabel()) : trMainWin("&Undo"));
    action(EditRedo)->setText(canRedo ? trMainWin("&Redo %1").arg(journal->redoLabel()) : trMainWin("&Redo"));
    action(EditUndo)->setEnabled(canUndo);
    action(EditUndoAll)->setEnabled(canUndo);
    action(EditRedo)->setEnabled(canRedo);
    action(EditRedoAll)->setEnabled(canRedo);
    // The view may be null here and is handed on as it is.
    for (int id : kForwarded)
        setEnabledByView(view, id);
    action(EditPreferences)->setEnabled(true);
}

void CEditMenu::undo()
{
    CView* view = currentView();
    if (!view)
        return;
    // The open edit is finished before the journal is asked, so canUndo in takeStep is answered
    // for the journal as it stands after that edit has ended.
    view->finishOpenEdit();
    takeStep(view, false);
    finishUndo(view);
}

void CEditMenu::redo()
{
    CView* view = currentView();
    if (!view)
        return;
    view->finishOpenEdit();
    takeStep(view, true);
    finishUndo(view);
}

void CEditMenu::undoAll()
{
    CView* view = currentView();
    if (!view)
        return;
    view->finishOpenEdit();
    // Step by step as single Undos go: a view derives state from what each
    // step leaves (the fill a mesh style keeps), not only from the end.
    Journal::CJournal* journal = view->journal();
    // The body runs before the test, so even an empty or absent journal gets one takeStep and the
    // view its after-hook, just as with a single Undo. With three steps recorded the body runs
    // three times and the test then ends the loop. It relies on each undo bringing the journal
    // nearer to the point where canUndo is false.
    do
        takeStep(view, false);
    while (journal && journal->canUndo());
    finishUndo(view);
}

void CEditMenu::redoAll()
{
    CView* view = currentView();
    if (!view)
        return;
    view->finishOpenEdit();
    Journal::CJournal* journal = view->journal();
    // Same shape as in undoAll: at least one pass, then on until canRedo turns false.
    do
        takeStep(view, true);
    while (journal && journal->canRedo());
    finishUndo(view);
}

// Expects a non-null view, which its callers have checked. The after-hook runs whether or not the
// journal moved, so a view must not take the hook as proof that a step was undone or redone.
void CEditMenu::takeStep(CView* view, bool redo)
{
    // Re-tested: the entry's state may be older than the journal's.
    if (Journal::CJournal* journal = view->journal()) {
        if (redo && journal->canRedo())
            journal->redo();
        else if (!redo && journal->canUndo())
            journal->undo();
    }
    if (redo)
        view->afterRedo();
    else
        view->afterUndo();
}

// Called once after the last step rather than after each one, so undoing ten steps asks for one
// repaint. The dirty mark has to be set before the manager's update, or that update would pass
// this view over. Without a main window this menu at least refreshes itself.
void CEditMenu::finishUndo(CView* view)
{
    // The steps changed what the view shows, and the view manager draws
    // again only the views marked dirty.
    view->setDirty(true);
    if (CViewManager* manager = viewManager())
        manager->update();
    // Every menu and tool bar, not only this one: the steps may have changed
    // the quantity and the fill the View menu's box and buttons show.
    if (MainWin* window = mainWindow())
        window->updateActions();
    else
        updateActions();
}

// Opens the dialog without waiting for it, so the handler returns while it is still on screen. The
// dialog is obtained from the main window and is not deleted here.
void CEditMenu::showPreferences()
{
    MainWin* window = mainWindow();
    QDialog* dialog = window ? window->preferencesDialog() : nullptr;
    if (!dialog)
        return;
    dialog->show();
    // Showing a dialog that is already visible changes nothing, so it is also raised and activated
    // to bring it forward from behind other windows.
    dialog->raise();
    dialog->activateWindow();
}

} // namespace Zp5d
