#pragma once
// The main window's preferences: its three member sections (recent files,
// shortcuts, toolbars), then its own geometry, state and view layout.

#include <framework/settings/recentfiles.h>
#include <framework/settings/shortcuts.h>
#include <framework/settings/toolbars.h>

#include <QByteArray>

namespace Zp5d {
namespace Settings {

class CMainWindow : public CPublisher {
public:
    // How the view manager arranges the views; it lays them out as for
    // TileVertically when the value is none of these.
    enum LayoutStrategy : int { Stack = 0, ThumbnailStack = 1, TileHorizontally = 2, TileVertically = 3 };

    static CMainWindow& instance();
    static QString pageName();

    CRecentFiles& recentFiles() { return m_recentFiles; }
    CShortcuts& shortcuts() { return m_shortcuts; }
    CToolbars& toolbars() { return m_toolbars; }

    // QWidget::saveGeometry and QMainWindow::saveState of the main window.
    TItem<QByteArray>& geometry() { return m_geometry; }
    TItem<QByteArray>& windowState() { return m_windowState; }
    TItem<LayoutStrategy>& layoutStrategy() { return m_layoutStrategy; }

    // Members first, then the own items. init leaves the shortcut list empty.
    void init();
    void reset();
    void load(QSettings& settings);
    void save(QSettings& settings);
    // Each member notifies its own subscribers for its own changes; this
    // section notifies for changes of its three items.
    bool import(ImportMap& values);
    QTreeWidgetItem* tree(QTreeWidgetItem* parent);

private:
    template <class F>
    void forEachOwnItem(F&& f)
    {
        f(m_geometry);
        f(m_windowState);
        f(m_layoutStrategy);
    }

    CRecentFiles m_recentFiles;
    CShortcuts m_shortcuts;
    CToolbars m_toolbars;
    TItem<QByteArray> m_geometry;
    TItem<QByteArray> m_windowState;
    TItem<LayoutStrategy> m_layoutStrategy;
};

} // namespace Settings
} // namespace Zp5d
