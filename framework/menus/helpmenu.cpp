/*
 * Fills the Help menu with three entries and sends each to its own handler. The constructor makes
 * the actions and files them by id, so connectActions can look them up afterwards; from then on
 * each opening of the menu runs updateActions. The two document entries go through menuHooks(),
 * while About runs a dialog built on the main window.
 */
#include <framework/menus/helpmenu.h>

#include <framework/menus/menuhooks.h>

#include <framework/dialogs/aboutdlg.h>
#include <framework/shell/mainwin.h>
#include <framework/views/viewrun.h>

#include <QAction>

namespace Zp5d {

using namespace ActionIds;

// The range ends one below kFirstProduction, so ids 28 to 30 give three slots.
CHelpMenu::CHelpMenu(QMenuBar* menuBar)
    : CActionMenu(QT_TRANSLATE_NOOP("MainWin", "&Help"), "Help", kFirstHelp, kFirstProduction - 1, menuBar)
{
    addEntry({HelpHelp, QT_TRANSLATE_NOOP("MainWin", "&Zephrane Help"), ":/icons/images/std_help_24.png",
              QT_TRANSLATE_NOOP3("MainWin", "F1", "Help|Zephrane Help")});
    addEntry({HelpReleaseNotes, QT_TRANSLATE_NOOP("MainWin", "&Release Notes"),
              ":/icons/images/zp3d_release_notes_24.png"});
    addSeparator();
    addEntry({HelpAbout, QT_TRANSLATE_NOOP("MainWin", "&About Zephrane"), ":/icons/images/std_about_24.png"});
}

CHelpMenu::~CHelpMenu() = default;

void CHelpMenu::connectActions()
{
    connect(this, &QMenu::aboutToShow, this, &CHelpMenu::updateActions);
    connect(action(HelpHelp), &QAction::triggered, this, &CHelpMenu::showHelpDocument);
    connect(action(HelpReleaseNotes), &QAction::triggered, this, &CHelpMenu::showReleaseNotes);
    connect(action(HelpAbout), &QAction::triggered, this, &CHelpMenu::showAboutDialog);
}

void CHelpMenu::updateActions()
{
    // action(id) is used without a null test, which holds because the constructor filed these ids.
    for (int id : {HelpHelp, HelpReleaseNotes, HelpAbout})
        action(id)->setEnabled(true);
}

void CHelpMenu::showHelpDocument() { menuHooks().openDocument(QLatin1String(kUserManual)); }

void CHelpMenu::showReleaseNotes() { menuHooks().openDocument(QLatin1String(kReleaseNotes)); }

void CHelpMenu::showAboutDialog()
{
    AboutDlg dialog(mainWindow());
    runDialogOverNoView(&dialog);
}

} // namespace Zp5d
