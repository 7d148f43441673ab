#include "mainmenus.h"

#include "editmenu.h"
#include "filemenu.h"
#include "helpmenu.h"
#include "productionmenu.h"
#include "toolsmenu.h"
#include "viewmenu.h"
#include "windowmenu.h"

#include <fileinfodlg.h>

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
        return nullptr;
    });
    setFileInfoDialogMaker([](QWidget* parent, const std::vector<QWidget*>& pages, int page) -> QDialog* {
        return new CFileInfoDlg(parent, pages, page);
    });
}

} // namespace Zp5d
