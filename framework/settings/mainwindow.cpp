/*
 * Runs every preference operation of the main window over three member sections and then over
 * three items of its own. The members are publishers in their own right, so this section forwards
 * the call and leaves their notifications to them. Own items go through forEachOwnItem, which
 * means that a new item listed there is picked up by reset, load, save, import and tree, but still
 * needs its line in init.
 */
#include <framework/settings/mainwindow.h>

namespace Zp5d {
namespace Settings {

namespace {
const char kMainWindowPage[] = QT_TRANSLATE_NOOP("Preferences", "Main Window");
} // namespace

CMainWindow& CMainWindow::instance()
{
    static CMainWindow section;
    return section;
}

QString CMainWindow::pageName() { return trPreferences(kMainWindowPage); }

void CMainWindow::init()
{
    m_recentFiles.init();
    m_toolbars.init();
    m_shortcuts.clear();
    auto path = [](const char* name) { return itemPath(kMainWindowPage, name); };
    m_geometry.init("/MainWindow/Geometry", path(QT_TRANSLATE_NOOP("Preferences", "Geometry")), QByteArray());
    m_windowState.init("/MainWindow/WindowState", path(QT_TRANSLATE_NOOP("Preferences", "Window State")),
                       QByteArray());
    m_layoutStrategy.init("/MainWindow/LayoutStrategy", path(QT_TRANSLATE_NOOP("Preferences", "Window Layout")),
                          TileVertically);
}

void CMainWindow::reset()
{
    m_recentFiles.reset();
    m_shortcuts.reset();
    m_toolbars.reset();
    forEachOwnItem([](auto& item) { item.reset(); });
}

void CMainWindow::load(QSettings& settings)
{
    m_recentFiles.load(settings);
    m_shortcuts.load(settings);
    m_toolbars.load(settings);
    forEachOwnItem([&](auto& item) { item.load(settings); });
}

void CMainWindow::save(QSettings& settings)
{
    m_recentFiles.save(settings);
    m_shortcuts.save(settings);
    m_toolbars.save(settings);
    forEachOwnItem([&](auto& item) { item.save(settings); });
}

bool CMainWindow::import(ImportMap& values)
{
    bool anyChanged = m_recentFiles.import(values);
    // The call stands left of the || so that it runs even when an earlier member has already
    // changed; with the operands swapped, the remaining members would be skipped.
    anyChanged = m_shortcuts.import(values) || anyChanged;
    anyChanged = m_toolbars.import(values) || anyChanged;
    bool changed = false;
    forEachOwnItem([&](auto& item) {
        if (item.import(values))
            changed = true;
    });
    // Kept apart from anyChanged: a change to the toolbars alone makes the function return true
    // but does not call this section's subscribers.
    if (changed)
        notifySubscribers();
    return changed || anyChanged;
}

QTreeWidgetItem* CMainWindow::tree(QTreeWidgetItem* parent)
{
    QTreeWidgetItem* node = sectionNode(parent, pageName());
    m_recentFiles.tree(node);
    m_shortcuts.tree(node);
    m_toolbars.tree(node);
    forEachOwnItem([&](auto& item) { item.tree(node); });
    return node;
}

} // namespace Settings
} // namespace Zp5d
