#pragma once
// The Help menu (ids 28 to 30): the user manual and the release notes, two
// documents installed beside the program and opened with the desktop's
// opener, and the About box. Never depends on a view.

#include <framework/menus/menupattern.h>

namespace Zp5d {

class CHelpMenu : public CActionMenu {
public:
    // The documents the first two entries open.
    static constexpr const char* kUserManual = "zephrane_users1.pdf";
    static constexpr const char* kReleaseNotes = "zephrane_notes.pdf";

    explicit CHelpMenu(QMenuBar* menuBar);
    ~CHelpMenu() override;

    void connectActions() override;
    // Enables all three entries.
    void updateActions() override;

    void showHelpDocument();
    void showReleaseNotes();
    // A new About box, modal, destroyed when it closes.
    void showAboutDialog();
};

} // namespace Zp5d
