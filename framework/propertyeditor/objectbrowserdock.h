#pragma once
// The "Object Browser" dock: the object tree of the current view above the
// property tree of the selected object. The dock only holds the widgets; the
// object browsers of the 2D and 3D views fill them and react to them.

class QDockWidget;
class QMainWindow;
class QSplitter;
class QTreeWidget;

namespace Zp5d {
namespace PropertyEditor {
class CTreeView;
} // namespace PropertyEditor

class CObjectBrowserDock {
public:
    // Builds the one instance (the widgets are Qt children of the main window);
    // does nothing when it exists. The main window then docks dockWidget().
    static void create(QMainWindow* mainWindow);
    // Deletes the instance; the widgets stay with the main window.
    static void destroy();
    // Null when there is none.
    static CObjectBrowserDock* instance();
    // Empties both trees without signals; for a change of the current view.
    static void clear();

    QDockWidget* dockWidget() const { return m_dock; }
    QSplitter* splitter() const { return m_splitter; }
    QTreeWidget* objectTree() const { return m_objectTree; }
    PropertyEditor::CTreeView* propertyView() const { return m_propertyView; }

    CObjectBrowserDock(const CObjectBrowserDock&) = delete;
    CObjectBrowserDock& operator=(const CObjectBrowserDock&) = delete;

private:
    explicit CObjectBrowserDock(QMainWindow* mainWindow);
    ~CObjectBrowserDock() = default;

    QDockWidget* m_dock;
    QSplitter* m_splitter;
    QTreeWidget* m_objectTree;
    PropertyEditor::CTreeView* m_propertyView;
};

} // namespace Zp5d
