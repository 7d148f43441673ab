#pragma once
// What the seven main-window menus share: a QMenu that appends itself to the
// menu bar, builds its numbered actions from a table (translated text, a 24-
// and a 16-pixel icon, a translatable default shortcut, object name), and
// routes them to the current view, to every selected view or to the
// framework. The menus reach the view manager through the main window that
// holds their menu bar.

#include <framework/views/actionid.h>
#include <framework/shell/mainwinparts.h>

#include <QMenu>

#include <vector>

class QMenuBar;

namespace Zp5d {

class CView;
class CViewManager;
class MainWin;

// A default shortcut's key text and its "Menu|Entry" disambiguation, as
// QT_TRANSLATE_NOOP3 gives them.
struct KeyText {
    const char* source = nullptr;
    const char* comment = nullptr;
};

// One entry of a menu's table. Texts and key texts are translated in the
// context "MainWin".
struct ActionSpec {
    int id;
    const char* text;
    // The 24-pixel picture ("...24.png"); its 16-pixel twin has 16 in place
    // of 24. Null for an entry without icon.
    const char* icon24 = nullptr;
    KeyText key = {};
    bool checkable = false;
    bool checked = false;
};

// Carries the id out in the current view of any type; nothing without one.
void triggerCurrentView(CViewManager* manager, int actionId, bool checked);
// Carries the id out in every selected view of any type, in the manager's
// order. The list is taken first; a view is skipped once it has left the
// manager during the walk (a close that deletes at once cannot be reached).
void triggerSelectedViews(CViewManager* manager, int actionId, bool checked);

class CActionMenu : public QMenu, public CMainMenu {
public:
    QMenu* menu() override { return this; }
    // The action of an id of the menu's range; null for any other id.
    QAction* action(int actionId) override;

    // The window whose menu bar holds the menu (else the controller's).
    MainWin* mainWindow() const;
    CViewManager* viewManager() const;
    // The view manager's current view of any type; null when none.
    CView* currentView() const;

protected:
    // Titles the menu, names it and appends it to the bar.
    CActionMenu(const char* title, const char* objectName, int firstId, int lastId, QMenuBar* menuBar);

    // Makes the entry's action with parent (the menu, a group or a submenu's
    // owner) and files it under its id; the caller adds it where it shows.
    QAction* makeAction(const ActionSpec& spec, QObject* parent);
    // The same, added to the menu.
    QAction* addEntry(const ActionSpec& spec);
    // Files an action made elsewhere (the quantity chooser) under its id.
    void fileAction(int actionId, QAction* action);

    void triggerCurrentView(int actionId, bool checked) const;
    void triggerSelectedViews(int actionId, bool checked) const;
    // Enabled (and checked) by the current view's answers; off without one.
    void setEnabledByView(CView* view, int actionId);
    void setCheckedByView(CView* view, int actionId);

private:
    int m_firstId;
    std::vector<QAction*> m_actions; // by id - first id
};

// The translation of a text in the context "MainWin".
QString trMainWin(const char* text, const char* disambiguation = nullptr);

} // namespace Zp5d
