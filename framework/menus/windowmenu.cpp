/*
 * Builds the Window menu and routes its entries: duplicate and close go through
 * triggerSelectedViews(), select-all and the arrangements to the view manager. The constructor
 * creates the actions, connectActions() then finds them by id, and updateActions() refreshes them
 * each time the menu is about to show. The layout preference decides which arrangement carries the
 * check mark, and the action group only keeps the marks exclusive.
 */
#include <framework/menus/windowmenu.h>

#include <framework/settings/settings.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QActionGroup>

namespace Zp5d {

namespace {

using namespace ActionIds;

// Reads the preference on each call and caches nothing, so updateActions() sees a value changed
// since the menu was built.
int storedArrangement() { return Settings::CMainWindow::instance().layoutStrategy().value(); }

// The arrangement entries in menu order with the preference value each stands for.
const struct {
    int id;
    const char* text;
    int arrangement;
} kArrangements[] = {
    {WindowTileVertically, QT_TRANSLATE_NOOP("MainWin", "Tile &Vertically"), Settings::CMainWindow::TileVertically},
    {WindowTileHorizontally, QT_TRANSLATE_NOOP("MainWin", "Tile &Horizontally"),
     Settings::CMainWindow::TileHorizontally},
    {WindowStack, QT_TRANSLATE_NOOP("MainWin", "&Stack"), Settings::CMainWindow::Stack},
    {WindowThumbStack, QT_TRANSLATE_NOOP("MainWin", "&Thumb Stack"), Settings::CMainWindow::ThumbnailStack},
};

} // namespace

CWindowMenu::CWindowMenu(QMenuBar* menuBar)
    : CActionMenu(QT_TRANSLATE_NOOP("MainWin", "&Window"), "Window", kFirstWindow, kCount - 1, menuBar)
{
    addEntry({WindowDuplicate, QT_TRANSLATE_NOOP("MainWin", "&Duplicate"), ":/icons/images/dup-24.png"});
    addEntry({WindowClose, QT_TRANSLATE_NOOP("MainWin", "&Close"), ":/icons/images/std_close_24.png",
              QT_TRANSLATE_NOOP3("MainWin", "Del", "Window|Close")});
    addSeparator();
    addEntry({WindowSelectAll, QT_TRANSLATE_NOOP("MainWin", "Select &All"),
              ":/icons/images/select_all_windows_24.png", QT_TRANSLATE_NOOP3("MainWin", "Ctrl+A", "Window|SelectAll")});
    addSeparator();
    // Exclusive by default: checking one unchecks the others.
    m_arrangements = new QActionGroup(this);
    const int arrangement = storedArrangement();
    for (const auto& entry : kArrangements) {
        ActionSpec spec{entry.id, entry.text};
        spec.checkable = true;
        spec.checked = arrangement == entry.arrangement;
        addAction(makeAction(spec, m_arrangements));
    }
}

CWindowMenu::~CWindowMenu() = default;

void CWindowMenu::connectActions()
{
    connect(this, &QMenu::aboutToShow, this, &CWindowMenu::updateActions);
    connect(action(WindowDuplicate), &QAction::triggered, this,
            [this]() { triggerSelectedViews(WindowDuplicate, false); });
    connect(action(WindowClose), &QAction::triggered, this, [this]() { triggerSelectedViews(WindowClose, false); });
    connect(action(WindowSelectAll), &QAction::triggered, this, [this]() {
        // Without a view manager the entry does nothing.
        if (CViewManager* manager = viewManager())
            manager->selectAll();
    });
    for (const auto& entry : kArrangements) {
        const int arrangement = entry.arrangement;
        // setChecked() does not emit triggered, so refreshing the marks in updateActions() never
        // sets the arrangement again.
        connect(action(entry.id), &QAction::triggered, this, [this, arrangement]() { setArrangement(arrangement); });
    }
}

// Hands the value on and does not write the preference itself. Without a manager nothing happens,
// and the next updateActions() puts the mark back on the stored arrangement.
void CWindowMenu::setArrangement(int arrangement)
{
    if (CViewManager* manager = viewManager())
        manager->setArrangement(arrangement);
}

void CWindowMenu::updateActions()
{
    CView* view = currentView();
    // kCount is one past this menu's last id, the same range the constructor gives the base class.
    for (int id = kFirstWindow; id < kCount; ++id)
        setEnabledByView(view, id);
    // From the preference, also while the entries are disabled.
    for (const auto& entry : kArrangements)
        action(entry.id)->setChecked(storedArrangement() == entry.arrangement);
}

} // namespace Zp5d
