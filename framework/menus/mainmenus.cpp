#include "mainmenus.h"

#include "editmenu.h"
#include "viewmenu.h"
#include "windowmenu.h"

namespace Zp5d {

void registerMainMenus()
{
    setMainMenuMaker([](MainMenuKind kind, QMenuBar* menuBar) -> CMainMenu* {
        switch (kind) {
        case MainMenuKind::Edit:
            return new CEditMenu(menuBar);
        case MainMenuKind::View:
            return new CViewMenu(menuBar);
        case MainMenuKind::Window:
            return new CWindowMenu(menuBar);
        default:
            return nullptr;
        }
    });
}

} // namespace Zp5d
