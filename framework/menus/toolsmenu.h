#pragma once
// The Tools menu (ids 43 to 54): twelve toggles, each switching one tool of
// the current view on or off; a toggle is checked while the tool's window is
// shown in the current view.

#include <framework/menus/menupattern.h>

namespace Zp5d {

class CToolsMenu : public CActionMenu {
public:
    explicit CToolsMenu(QMenuBar* menuBar);
    ~CToolsMenu() override;

    // Each toggle goes to the current view with its state after the click.
    // Only triggered is listened to: a refresh that sets the checked states
    // from inside a trigger emits nothing, so it never re-enters the routing.
    void connectActions() override;
    // All enabled states first, then all checked states.
    void updateActions() override;
};

} // namespace Zp5d
