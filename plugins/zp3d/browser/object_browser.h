#pragma once
// The object browser of one 3D view: fills the shared "Object Browser" dock's
// tree with the objects of the view's scene, keeps the tree's selection and
// expansion in step with the scene, offers "&Hide" and "&Show" on items, and
// shows the property set of the selected object below the tree. Only the
// browser of the current 3D view touches the dock; every other call returns.

#include <zp3d/browser/property_set.h>

#include <zp3d/scene/scene_neighbours.h>

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class QAction;
class QTreeWidgetItem;

namespace Zp5d {
class CView;
namespace Journal {
class CJournal;
}
namespace PropertyEditor {
class CTreeView;
}
} // namespace Zp5d

namespace Zp3d {

class View;

// Tree items carry their object in column 0 under this role.
constexpr int kBrowserObjectRole = Qt::UserRole + 1;
// The type id of Zp3d::CObject* ("Zp3d::CObject*"), registered on first use.
int objectPointerTypeId();
// The object an item carries; null when its data is no object pointer.
CObject* itemObject(const QTreeWidgetItem* item);

// Every object of the scene that can have a tree item or a property set.
void collectSceneObjects(Scene* scene, std::vector<CObject*>& out);

class CSceneObjectBrowser : public QObject, public CObjectBrowser {
public:
    explicit CSceneObjectBrowser(View* view);
    ~CSceneObjectBrowser() override;

    // CObjectBrowser
    void Rebuild() override;
    void SelectObject(CObject* object) override;
    void CommitOpenEditor() override;

    // Builds the set of the object (null: none) in the property editor;
    // keeps the set when the same object is shown while an editor is open.
    void ShowProperties(CObject* object);
    // After an edit: repaint, selection indicator, item icons.
    void Refresh();
    void OnSelectionChanged();
    void OnContextMenu(const QPoint& position);
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);

    View* view() const { return mView; }
    Zp5d::Journal::CJournal* journal() const;
    CObjectBrowser::CProperties* properties() const { return mProperties.get(); }
    CObject* shownObject() const { return mShown; }
    // Whether the object is in the view's scene now (a stale pointer is never
    // followed: it is only compared).
    bool isLive(const CObject* object) const;
    bool isCurrentView() const;

    // The popup's actions for an item: none for the scene item or an item
    // without object, else the main window's "&Hide" and "&Show".
    std::vector<QAction*> contextMenuActions(QTreeWidgetItem* item) const;

    // Handlers of the shown set run inside this guard: a set replaced
    // meanwhile is deleted only when the outermost handler has returned.
    class HandlerScope {
    public:
        explicit HandlerScope(CSceneObjectBrowser* browser);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        CSceneObjectBrowser* mBrowser;
    };

    // The current 3D view of the view manager (replaceable for tests).
    static std::function<Zp5d::CView*(View* view)>& currentViewResolver();

private:
    void refreshItem(QTreeWidgetItem* item);
    void expandItemChain(QTreeWidgetItem* item);
    void onEditorClosed();
    std::unordered_set<const CObject*> liveObjects() const;

    View* mView;
    std::unique_ptr<CObjectBrowser::CProperties> mProperties;
    CObject* mShown = nullptr;
    int mShownType = -1;
    int mHandlerDepth = 0;
    std::vector<std::unique_ptr<CObjectBrowser::CProperties>> mRetired;
};

// Fills the 3D views' object-browser slot; the program calls it at start-up.
void installObjectBrowser();

} // namespace Zp3d
