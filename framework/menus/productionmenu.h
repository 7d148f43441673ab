#pragma once
// The Production menu (ids 31 to 42): the five analyses of production mode
// and their seven setup windows, all carried out by the current view. The
// main window keeps it out of the menu bar until production mode is asked for.

#include <framework/menus/menupattern.h>

namespace Zp5d {

class CProductionMenu : public CActionMenu {
public:
    explicit CProductionMenu(QMenuBar* menuBar);
    ~CProductionMenu() override;

    void connectActions() override;
    // Enabled states only, from the current view.
    void updateActions() override;
};

} // namespace Zp5d
