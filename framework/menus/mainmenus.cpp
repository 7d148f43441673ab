/*
 * Hands over two factories that capture nothing: one turns a menu kind into a new menu built on
 * the given bar, the other makes the file-information dialog. No menu or dialog is constructed
 * here; each comes into being when its factory is called, so registration has to precede the first
 * request.
 */
#include <framework/menus/mainmenus.h>

#include <framework/menus/editmenu.h>
#include <framework/menus/filemenu.h>
#include <framework/menus/helpmenu.h>
#include <framework/menus/productionmenu.h>
#include <framework/menus/toolsmenu.h>
#include <framework/menus/viewmenu.h>
#include <framework/menus/windowmenu.h>

#include <framework/dialogs/fileinfodlg.h>

namespace Zp5d {

void registerMainMenus()
{
    setMainMenuMaker([](MainMenuKind kind, QMenuBar* menuBar) -> CMainMenu* {
        switch (kind) {
        case MainMenuKind::File:
            return new CFileMenu(menuBar);
        case MainMenuKind::Edit:
            return new CEditMenu(menuBar);
        case MainMenuKind::View:
            return new CViewMenu(menuBar);
        case MainMenuKind::Tools:
            return new CToolsMenu(menuBar);
        case MainMenuKind::Production:
            return new CProductionMenu(menuBar);
        case MainMenuKind::Window:
            return new CWindowMenu(menuBar);
        case MainMenuKind::Help:
            return new CHelpMenu(menuBar);
        }
        // Reached only by a value outside the cases above, as the switch has no default.
        return nullptr;
    });
    setFileInfoDialogMaker([](QWidget* parent, const std::vector<QWidget*>& pages, int page) -> QDialog* {
        return new CFileInfoDlg(parent, pages, page);
    });
}

} // namespace Zp5d
