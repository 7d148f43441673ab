/*
 * Builds a menu's actions from ActionSpec records and routes their commands to views. The
 * constructor sizes a table for the id range, makeAction fills it and action() reads it back, so
 * the update helpers work only on ids already filed. To reach a view, a menu walks up its parents
 * to the main window, takes that window's view manager and passes it to the free trigger
 * functions, which run the command through runOverView.
 */
#include <framework/menus/menupattern.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/mainwin.h>
#include <framework/resources/resources.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenuBar>

#include <algorithm>

namespace Zp5d {

namespace {

// The 16-pixel twin of a 24-pixel picture: the last "24" before ".png".
QString smallIcon(const QString& large)
{
    QString small = large;
    // In "std_help_24.png" the match begins at index 9 and just the two digits are replaced,
    // giving "std_help_16.png". A name without "24.png" comes back unchanged.
    const int at = small.lastIndexOf(QLatin1String("24.png"));
    if (at >= 0)
        small.replace(at, 2, QLatin1String("16"));
    return small;
}

bool isManaged(CViewManager* manager, const CView* view)
{
    const std::vector<CView*>& views = manager->views();
    return std::find(views.begin(), views.end(), view) != views.end();
}

} // namespace

QString trMainWin(const char* text, const char* disambiguation)
{
    return QCoreApplication::translate("MainWin", text, disambiguation);
}

void triggerCurrentView(CViewManager* manager, int actionId, bool checked)
{
    if (CView* view = manager ? manager->currentView(0) : nullptr)
        runOverView(view, [&] { view->triggerAction(actionId, checked); });
}

void triggerSelectedViews(CViewManager* manager, int actionId, bool checked)
{
    if (!manager)
        return;
    std::vector<CView*> selected;
    manager->selectedViews(selected, 0);
    for (CView* view : selected) {
        // The pointer is looked up in the managed list before it is dereferenced, because the
        // command of an earlier view may have closed this one.
        if (isManaged(manager, view))
            runOverView(view, [&] { view->triggerAction(actionId, checked); });
    }
}

// The slots start null and number lastId - firstId + 1: a range of 28 to 30 gives three, and id 29
// lands in slot 1.
CActionMenu::CActionMenu(const char* title, const char* objectName, int firstId, int lastId, QMenuBar* menuBar)
    : QMenu(trMainWin(title), menuBar), m_firstId(firstId), m_actions(std::size_t(lastId - firstId + 1), nullptr)
{
    setObjectName(QLatin1String(objectName));
    menuBar->addMenu(this);
}

QAction* CActionMenu::action(int actionId)
{
    const int index = actionId - m_firstId;
    if (index < 0 || std::size_t(index) >= m_actions.size())
        return nullptr;
    return m_actions[std::size_t(index)];
}

// The id must lie within the menu's range and its slot is overwritten without a check.
void CActionMenu::fileAction(int actionId, QAction* action) { m_actions[std::size_t(actionId - m_firstId)] = action; }

QAction* CActionMenu::makeAction(const ActionSpec& spec, QObject* parent)
{
    QAction* action = nullptr;
    if (spec.icon24) {
        QIcon icon;
        const QString large = QLatin1String(spec.icon24);
        icon.addFile(large, QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(smallIcon(large), QSize(), QIcon::Normal, QIcon::Off);
        // The desktop's own picture for a common command, where its theme has one.
        const QString themeName = QLatin1String(themeIconName(spec.icon24));
        if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
            icon = QIcon::fromTheme(themeName, icon);
        action = new QAction(icon, trMainWin(spec.text), parent);
    } else {
        action = new QAction(trMainWin(spec.text), parent);
    }
    if (spec.checkable) {
        action->setCheckable(true);
        action->setChecked(spec.checked);
    }
    // The key text is translated before it is parsed, with the comment telling apart equal keys of
    // different entries, so a translation can change the default shortcut.
    if (spec.key.source)
        action->setShortcut(
            QKeySequence(trMainWin(spec.key.source, spec.key.comment), QKeySequence::NativeText));
    action->setObjectName(QLatin1String(ActionIds::objectName(spec.id)));
    fileAction(spec.id, action);
    return action;
}

QAction* CActionMenu::addEntry(const ActionSpec& spec)
{
    QAction* action = makeAction(spec, this);
    addAction(action);
    return action;
}

MainWin* CActionMenu::mainWindow() const
{
    // The walk begins at the menu bar, which the constructor made the parent, and stops at the
    // nearest MainWin above it. The controller is asked only when the walk finds none.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* window = dynamic_cast<MainWin*>(w))
            return window;
    }
    CAppController* controller = CAppController::instance();
    return controller ? controller->mainWindow() : nullptr;
}

CViewManager* CActionMenu::viewManager() const
{
    MainWin* window = mainWindow();
    return window ? window->viewManager() : nullptr;
}

CView* CActionMenu::currentView() const
{
    CViewManager* manager = viewManager();
    return manager ? manager->currentView(0) : nullptr;
}

void CActionMenu::triggerCurrentView(int actionId, bool checked) const
{
    // The qualification is needed: inside the class, the plain name would find this member instead
    // of the free function.
    Zp5d::triggerCurrentView(viewManager(), actionId, checked);
}

void CActionMenu::triggerSelectedViews(int actionId, bool checked) const
{
    Zp5d::triggerSelectedViews(viewManager(), actionId, checked);
}

void CActionMenu::setEnabledByView(CView* view, int actionId)
{
    action(actionId)->setEnabled(view && view->isActionEnabled(actionId));
}

void CActionMenu::setCheckedByView(CView* view, int actionId)
{
    action(actionId)->setChecked(view && view->isActionChecked(actionId));
}

} // namespace Zp5d
