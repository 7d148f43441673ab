#pragma once
// What the main window takes from the subsystems that build its menus and its
// dialogs. Those register their makers here before the window is made; until
// one does, the window goes without that part (no menus, no preferences or
// file-information dialog).

#include <framework/views/actionid.h>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QMenuBar;
class QWidget;

namespace Zp5d {

// The seven menus in menu-bar order.
enum class MainMenuKind { File, Edit, View, Tools, Production, Window, Help };
constexpr int kMainMenuCount = 7;

// One menu of the main window: a QMenu that appends itself to the menu bar it
// is made with and owns the actions of one range of ids.
class CMainMenu {
public:
    virtual ~CMainMenu();
    virtual QMenu* menu() = 0;
    // Connects the actions to their handlers; called once, after the view
    // manager exists.
    virtual void connectActions() = 0;
    // Sets the enabled, checked and text state of the actions from the
    // current view and the preferences.
    virtual void updateActions() = 0;
    // The action of an id of the menu's own range; null for any other id.
    virtual QAction* action(int actionId) = 0;
};

// Makes one menu with the main window's menu bar as parent.
using MainMenuMaker = std::function<CMainMenu*(MainMenuKind kind, QMenuBar* menuBar)>;
void setMainMenuMaker(MainMenuMaker maker);
const MainMenuMaker& mainMenuMaker();

// Makes the preferences dialog with the main window as parent.
using PreferencesDialogMaker = std::function<QDialog*(QWidget* parent)>;
void setPreferencesDialogMaker(PreferencesDialogMaker maker);
const PreferencesDialogMaker& preferencesDialogMaker();

// Makes an unshown file-information dialog holding the pages, open at page.
using FileInfoDialogMaker = std::function<QDialog*(QWidget* parent, const std::vector<QWidget*>& pages, int page)>;
void setFileInfoDialogMaker(FileInfoDialogMaker maker);
const FileInfoDialogMaker& fileInfoDialogMaker();

} // namespace Zp5d
