// The tree half of the 3D object browser and the choice, replacement and
// refresh of the property set shown below it.
#include <zp3d/browser/object_browser.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>
#include <zp3d/view/view_actions.h>
#include <zp3d/view/view_services.h>

#include <framework/propertyeditor/delegate.h>
#include <framework/propertyeditor/model.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/propertyeditor/treeview.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QMenu>
#include <QMetaType>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Lets a QVariant carry the pointer. It has to stand at global scope and before the first use of
// QVariant::fromValue with this type.
Q_DECLARE_METATYPE(Zp3d::CObject*)

namespace Zp3d {

namespace {

// The dock is shared by the views and may not exist, so the helpers built on this return null in
// that case and their callers test for it.
Zp5d::CObjectBrowserDock* dock()
{
    return Zp5d::CObjectBrowserDock::instance();
}

QTreeWidget* objectTree()
{
    Zp5d::CObjectBrowserDock* d = dock();
    return d ? d->objectTree() : nullptr;
}

Zp5d::PropertyEditor::CTreeView* propertyEditor()
{
    Zp5d::CObjectBrowserDock* d = dock();
    return d ? d->propertyView() : nullptr;
}

// Null at any step, be it no dock or no delegate, counts as no open editor.
bool editorOpen(Zp5d::PropertyEditor::CTreeView* editor)
{
    return editor && editor->propertyDelegate() && editor->propertyDelegate()->isEditing();
}

// Replaces the editor's model. Inside a handler of one of the model's rows the
// old model must outlive the handler, so it goes when control returns to the
// event loop; otherwise at once.
void replaceModel(Zp5d::PropertyEditor::CTreeView* editor, bool deferDeletion)
{
    if (!deferDeletion) {
        editor->resetModel();
        return;
    }
    // The old model is remembered before setModel replaces it, since afterwards the editor no
    // longer leads to it.
    QAbstractItemModel* previous = editor->model();
    editor->setModel(new Zp5d::PropertyEditor::CModel(editor));
    if (previous)
        previous->deleteLater();
}

// The cache key of the pixmap an item's icon was made from.
constexpr int kIconKeyRole = Qt::UserRole + 2;

// The new row goes directly behind the given sibling; a null sibling puts it first under the
// parent.
QTreeWidgetItem* addItem(QTreeWidgetItem* parent, QTreeWidgetItem* after, CObject* object)
{
    auto* item = new QTreeWidgetItem(parent, after);
    item->setData(0, kBrowserObjectRole, QVariant::fromValue(object));
    return item;
}

// Adds the children of a list after each other under parent, in one step:
// an item placed after another looks that one up among its siblings, which
// for a list of many markers would cost its length each time.
template <class List>
void addChildren(QTreeWidgetItem* parent, const List& children)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(int(children.size()));
    for (CObject* child : children) {
        auto* item = new QTreeWidgetItem;
        item->setData(0, kBrowserObjectRole, QVariant::fromValue(child));
        // Filled while no tree holds it: a change to an item in a tree
        // looks its row up among its siblings.
        if (child->isShownInBrowser()) {
            item->setText(0, child->name());
            const QPixmap* icon = child->icon();
            item->setIcon(0, icon ? QIcon(*icon) : QIcon());
            // Storing the key along with the icon lets refreshItem see that nothing changed and
            // leave the row alone. A key of 0 stands for no icon.
            item->setData(0, kIconKeyRole, icon ? icon->cacheKey() : qint64(0));
        }
        items.append(item);
    }
    parent->addChildren(items);
}

// Null counts as not shown, so optional scene parts can be passed without a test of their own.
bool shown(const CObject* object)
{
    return object && object->isShownInBrowser();
}

void addVector(std::vector<CObject*>& out, const std::vector<CObject*>& list)
{
    out.insert(out.end(), list.begin(), list.end());
}

} // namespace

// The registration runs once, on the first call, and the id is kept for later ones.
int objectPointerTypeId()
{
    static const int id = qRegisterMetaType<Zp3d::CObject*>("Zp3d::CObject*");
    return id;
}

// Returns the pointer as it was stored in the row, without checking that the object still exists.
// Callers that may hold an old row must ask isLive before they use it.
CObject* itemObject(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    const QVariant v = item->data(0, kBrowserObjectRole);
    if (v.userType() == objectPointerTypeId())
        return v.value<CObject*>();
    if (v.isValid() && v.canConvert(objectPointerTypeId()))
        return v.value<CObject*>();
    return nullptr;
}

// Defines which objects count as alive for the whole browser: isLive and liveObjects both rest on
// this list. A new kind of scene object has to be added here, or its rows are treated as stale and
// its properties are not shown. Parents come before their children, and a null scene adds nothing.
void collectSceneObjects(Scene* scene, std::vector<CObject*>& out)
{
    if (!scene)
        return;
    out.push_back(scene);
    if (CObjectStruct* structure = scene->structureObject()) {
        out.push_back(structure);
        for (CObjectMaterial* material : structure->materials()) {
            out.push_back(material);
            out.insert(out.end(), material->regions().begin(), material->regions().end());
        }
        if (CObjectVectorSet* vectors = structure->vectorSet())
            out.push_back(vectors);
        if (CObjectRayContainer* rays = structure->rayContainer()) {
            out.push_back(rays);
            out.insert(out.end(), rays->traces().begin(), rays->traces().end());
        }
        if (CObjectIsosurfaceContainer* isosurfaces = structure->isosurfaceContainer()) {
            out.push_back(isosurfaces);
            out.insert(out.end(), isosurfaces->isosurfaces().begin(), isosurfaces->isosurfaces().end());
        }
    }
    if (CObjectAxisContainer* axes = scene->axes()) {
        out.push_back(axes);
        addVector(out, axes->axes());
    }
    // The cutplane tool and the preview isosurface get no row from Rebuild, but being listed here
    // lets SelectObject show their properties.
    for (CObject* object : std::initializer_list<CObject*>{scene->title(), scene->regionLegend(),
                                                          scene->contourLegend(), scene->vectorLegend(),
                                                          scene->cutplaneTool(), scene->previewIsosurface()})
        if (object)
            out.push_back(object);
    if (CObjectMarkerContainer* markers = scene->markers()) {
        out.push_back(markers);
        addVector(out, markers->markers());
    }
    if (CObjectRulerContainer* rulers = scene->rulers()) {
        out.push_back(rulers);
        addVector(out, rulers->rulers());
    }
}

// The signals are connected only if the dock exists by now; a dock created later is not picked up
// by this browser.
CSceneObjectBrowser::CSceneObjectBrowser(View* view) : mView(view)
{
    objectPointerTypeId();
    QTreeWidget* tree = objectTree();
    if (!tree)
        return;
    // With this browser as the context, deleting it disconnects it.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) { OnContextMenu(p); });
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item); });
    connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnItemCollapsed(item); });
    if (Zp5d::PropertyEditor::CTreeView* editor = propertyEditor())
        if (Zp5d::PropertyEditor::CDelegate* delegate = editor->propertyDelegate())
            connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { onEditorClosed(); });
}

CSceneObjectBrowser::~CSceneObjectBrowser()
{
    // The dock may still show this view's rows; they must not call a set
    // that is gone.
    if (isCurrentView())
        if (Zp5d::PropertyEditor::CTreeView* editor = propertyEditor())
            editor->resetModel();
    // The set is retired after the model is reset, so rows that could call it are gone first.
    if (mProperties)
        mProperties->retire();
}

// Returned by reference so that the way of finding the current view can be replaced. The default
// asks the view's manager for the current 3D view and gives null when there is no view or no such
// manager.
std::function<Zp5d::CView*(View* view)>& CSceneObjectBrowser::currentViewResolver()
{
    static std::function<Zp5d::CView*(View*)> resolver = [](View* view) -> Zp5d::CView* {
        auto* manager = dynamic_cast<Zp5d::CViewManager*>(view ? view->viewManager() : nullptr);
        return manager ? manager->currentView(Zp5d::ViewType3D) : nullptr;
    };
    return resolver;
}

// The browsers of the 3D views share one dock. This test keeps a browser from changing the tree or
// the editor while they show another view.
bool CSceneObjectBrowser::isCurrentView() const
{
    return mView && currentViewResolver()(mView) == mView;
}

Zp5d::Journal::CJournal* CSceneObjectBrowser::journal() const
{
    return mView ? mView->journal() : nullptr;
}

// Collects the objects once for many lookups. Use this in a loop over rows, where isLive would
// walk the whole scene for each one.
std::unordered_set<const CObject*> CSceneObjectBrowser::liveObjects() const
{
    std::vector<CObject*> list;
    collectSceneObjects(mView ? mView->scene() : nullptr, list);
    return std::unordered_set<const CObject*>(list.begin(), list.end());
}

// Compares addresses only and never reads through the pointer, so it may be asked about an object
// that has been deleted.
bool CSceneObjectBrowser::isLive(const CObject* object) const
{
    if (!object || !mView)
        return false;
    std::vector<CObject*> list;
    collectSceneObjects(mView->scene(), list);
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Builds all rows anew from the scene, then lets refreshItem apply the state stored in the
// objects, and finally shows the properties of the selected object. The view must have a scene,
// which is used here without a test.
void CSceneObjectBrowser::Rebuild()
{
    QTreeWidget* tree = objectTree();
    if (!tree || !isCurrentView())
        return;
    Scene* scene = mView->scene();
    {
        tree->setUpdatesEnabled(false);
        // Clearing and filling the tree would otherwise run OnSelectionChanged and the expand
        // handlers halfway through, and those write to the scene's selection and the objects'
        // expanded state.
        const QSignalBlocker quiet(tree);
        // Turns painting back on however the block is left, an exception included.
        struct UpdatesBack {
            QTreeWidget* tree;
            ~UpdatesBack() { tree->setUpdatesEnabled(true); }
        } back{tree};

        tree->clear();
        auto* rootItem = new QTreeWidgetItem(tree);
        // The cast matters: a QVariant remembers the static type, and itemObject looks for a
        // CObject pointer, not a Scene pointer.
        rootItem->setData(0, kBrowserObjectRole, QVariant::fromValue(static_cast<CObject*>(scene)));
        rootItem->setExpanded(scene->isExpanded());
        // A scene without a structure gets its root row only; the axes, title, legends, markers
        // and rulers are listed only along with one.
        if (CObjectStruct* structure = scene->structureObject()) {
            QTreeWidgetItem* structureItem = addItem(rootItem, nullptr, structure);
            QTreeWidgetItem* previous = nullptr;
            for (CObjectMaterial* material : structure->materials()) {
                previous = addItem(structureItem, previous, material);
                addChildren(previous, material->regions());
            }
            if (CObjectVectorSet* vectors = structure->vectorSet())
                previous = addItem(structureItem, previous, vectors);
            if (CObjectRayContainer* rays = structure->rayContainer()) {
                previous = addItem(structureItem, previous, rays);
                addChildren(previous, rays->traces());
            }
            if (CObjectIsosurfaceContainer* isosurfaces = structure->isosurfaceContainer()) {
                previous = addItem(structureItem, previous, isosurfaces);
                addChildren(previous, isosurfaces->isosurfaces());
            }
            // From here on the rows are siblings of the structure and no longer its children, so
            // the chain of predecessors starts again from the structure's row.
            previous = structureItem;
            if (CObjectAxisContainer* axes = scene->axes()) {
                previous = addItem(rootItem, previous, axes);
                addChildren(previous, axes->axes());
            }
            if (CObjectTitle* title = scene->title())
                previous = addItem(rootItem, previous, title);
            for (CObject* legend : {static_cast<CObject*>(scene->regionLegend()),
                                    static_cast<CObject*>(scene->contourLegend()),
                                    static_cast<CObject*>(scene->vectorLegend())})
                if (shown(legend))
                    previous = addItem(rootItem, previous, legend);
            if (CObjectMarkerContainer* markers = scene->markers(); shown(markers)) {
                previous = addItem(rootItem, previous, markers);
                addChildren(previous, markers->markers());
            }
            if (CObjectRulerContainer* rulers = scene->rulers(); shown(rulers)) {
                previous = addItem(rootItem, previous, rulers);
                addChildren(previous, rulers->rulers());
            }
        }
        refreshItem(rootItem);
    }
    // The selection signal was blocked above, so the property set is chosen here by hand. The rows
    // have just been made from the scene, so their objects need no isLive test; with nothing
    // selected the scene itself is shown.
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    CObject* target = selected.isEmpty() ? nullptr : itemObject(selected.front());
    ShowProperties(target ? target : scene);
}

// Brings rows in line with their objects: name, icon, selection and expansion. Rows whose object
// is missing or not shown in the browser are hidden. It goes from object to row, except that
// expandItemChain also marks the opened objects as expanded.
void CSceneObjectBrowser::refreshItem(QTreeWidgetItem* item)
{
    // Iterative, parents before children: the tree is as deep as the scene
    // (four levels), but the walk stays linear and unbounded by the stack.
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        CObject* object = itemObject(current);
        if (object && object->isShownInBrowser()) {
            const bool selected = object->isSelected();
            const bool expanded = object->isExpanded();
            QTreeWidgetItem* parent = current->parent();
            // The parent has already been visited and may have been collapsed by its own stored
            // state. A selected or expanded child opens it again, which is why parents must come
            // first.
            if ((selected || expanded) && parent && !parent->isExpanded())
                expandItemChain(parent);
            // Only what changed: each change to an item in the tree looks
            // its row up among its siblings, so setting everything on a
            // hundred thousand markers would cost their number squared.
            const QString name = object->name();
            if (current->text(0) != name)
                current->setText(0, name);
            const QPixmap* icon = object->icon();
            const qint64 iconKey = icon ? icon->cacheKey() : qint64(0);
            const QVariant knownKey = current->data(0, kIconKeyRole);
            if (!knownKey.isValid() || knownKey.toLongLong() != iconKey) {
                current->setIcon(0, icon ? QIcon(*icon) : QIcon());
                current->setData(0, kIconKeyRole, iconKey);
            }
            if (current->isSelected() != selected)
                current->setSelected(selected);
            // A row without children has nothing to collapse, so that call is spared.
            if (expanded || current->childCount() > 0)
                current->setExpanded(expanded);
        } else {
            current->setHidden(true);
        }
        // Pushed from last to first because the stack returns the newest entry first; the rows are
        // thus visited from top to bottom.
        for (int i = current->childCount() - 1; i >= 0; --i)
            pending.push_back(current->child(i));
    }
}

// Climbs until it meets a row whose parent is already open, then opens the collected rows from the
// top down. If the root is open and a closed material sits under a closed structure, the chain is
// material, structure, and the structure opens first.
void CSceneObjectBrowser::expandItemChain(QTreeWidgetItem* item)
{
    std::vector<QTreeWidgetItem*> chain;
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        chain.push_back(at);
        if (at->parent() && at->parent()->isExpanded())
            break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->setExpanded(true);
        // Stored in the object as well, so that the next Rebuild does not close the row again.
        if (CObject* object = itemObject(*it))
            object->setExpanded(true);
    }
}

// Changing the tree's selection can run OnSelectionChanged, which falls back to the scene when no
// row is selected. The last two steps therefore settle the result: also for an object without a
// row, its own properties end up shown. Null or an object no longer in the scene leaves the editor
// empty.
void CSceneObjectBrowser::SelectObject(CObject* object)
{
    QTreeWidget* tree = objectTree();
    if (!tree || !isCurrentView())
        return;
    tree->clearSelection();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (itemObject(*it) == object) {
            (*it)->setSelected(true);
            break;
        }
    }
    // Must come before ShowProperties, which marks the shown object as selected.
    mView->scene()->clearSelection();
    ShowProperties(isLive(object) ? object : nullptr);
}

// The tree decides the scene's selection here: the old one is cleared and ShowProperties selects
// the new object. If several rows are selected, the first in the list counts. Windows that follow
// the selection are updated last, when the scene already has its new state.
void CSceneObjectBrowser::OnSelectionChanged()
{
    if (!isCurrentView())
        return;
    QTreeWidget* tree = objectTree();
    CObject* target = nullptr;
    if (tree) {
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        if (!selected.isEmpty())
            target = itemObject(selected.front());
    }
    // An item made before a deletion may name an object that is gone.
    if (!isLive(target))
        target = nullptr;
    Scene* scene = mView->scene();
    scene->clearSelection();
    ShowProperties(target ? target : scene);
    if (CDisplayDialog* dialog = mView->displayDialog(); dialog && dialog->isVisible())
        dialog->SetView(mView);
    if (ToolWindows* windows = ToolWindows::instance())
        windows->refresh(RulerWindow, mView);
    mView->updateSelectionIndicator();
}

// Remembers the user's choice in the object, from which Rebuild restores it. A stale row is
// ignored, because its object must not be written to.
void CSceneObjectBrowser::OnItemExpanded(QTreeWidgetItem* item)
{
    CObject* object = itemObject(item);
    if (object && isLive(object))
        object->setExpanded(true);
}

void CSceneObjectBrowser::OnItemCollapsed(QTreeWidgetItem* item)
{
    CObject* object = itemObject(item);
    if (object && isLive(object))
        object->setExpanded(false);
}

// The scene's own row, an empty spot and a row whose object is gone give an empty list, and then
// no menu appears. An action that the main window does not have is left out.
std::vector<QAction*> CSceneObjectBrowser::contextMenuActions(QTreeWidgetItem* item) const
{
    CObject* object = itemObject(item);
    if (!object || !mView || object == mView->scene() || !isLive(object))
        return {};
    std::vector<QAction*> actions;
    for (int id : {int(Action::EditHide), int(Action::EditShow)})
        if (QAction* action = mainWindowAction(id))
            actions.push_back(action);
    return actions;
}

void CSceneObjectBrowser::OnContextMenu(const QPoint& position)
{
    QTreeWidget* tree = objectTree();
    if (!tree || !isCurrentView())
        return;
    QTreeWidgetItem* item = tree->itemAt(position);
    const std::vector<QAction*> actions = contextMenuActions(item);
    if (actions.empty())
        return;
    // The object is read before the menu runs, because the row may no longer exist afterwards.
    // Only its address is used until isLive has confirmed it.
    CObject* object = itemObject(item);
    mView->updateSelectionIndicator();
    QMenu menu;
    // Adding an action does not hand it over, so the main window's actions survive this local
    // menu.
    for (QAction* action : actions)
        menu.addAction(action);
    // A close of the view served in the popup's loop ends the popup; the
    // view, and this browser with it, wait for the command to return.
    if (!Zp5d::runMenuOverView(mView, &menu, tree->viewport()->mapToGlobal(position)))
        return;
    // The popup's action may have rebuilt the tree or deleted the object.
    if (!isLive(object))
        return;
    mView->scene()->clearSelection();
    object->setSelected(true);
}

// Swaps the shown property set: the old rows go first, then previews are put back and the old set
// is retired, and only then is the new set built. Null just empties the editor. It may be called
// from within a handler of a row that is being replaced, and mHandlerDepth tells when this is so.
void CSceneObjectBrowser::ShowProperties(CObject* object)
{
    if (!isCurrentView())
        return;
    Zp5d::PropertyEditor::CTreeView* editor = propertyEditor();
    // Has to be read before the model is replaced, since that closes the editor.
    const bool editing = editorOpen(editor);
    // Asking again for the object being edited must not close the editor under the user's hands.
    // The type is compared as well as the address, because a new object may have been created
    // where a deleted one was.
    if (object && object == mShown && object->type() == mShownType && editing && mProperties &&
        !mProperties->isRetired())
        return;
    // Replacing the model closes any open editor (it sends its last preview to
    // the old rows, whose set is still there); what it previewed is then put back.
    if (editor)
        replaceModel(editor, mHandlerDepth > 0);
    if (mProperties) {
        // Putting previews back writes to the object, so a deleted one is skipped.
        if (isLive(mProperties->object()))
            mProperties->revertPreviews();
        mProperties->retire();
        // While a handler of the old set is on the call stack, deleting the set would destroy the
        // code's own closure. It waits in mRetired until the outermost HandlerScope ends.
        if (mHandlerDepth > 0)
            mRetired.push_back(std::move(mProperties));
        mProperties.reset();
    }
    mShown = object;
    // The type is stored separately so that later comparisons need not read from an object that
    // may be gone; -1 stands for none.
    mShownType = object ? object->type() : -1;
    if (!object)
        return;
    object->setSelected(true);
    mProperties.reset(makePropertySet(propertySetKind(object), this, object));
    // With no dock the set still exists, but there are no rows to fill.
    if (mProperties && editor)
        mProperties->Build(editor);
    if (editor)
        editor->expandAll();
}

// Writes the value being typed before some other command goes on. Without an open editor, or for a
// view that is not current, it does nothing.
void CSceneObjectBrowser::CommitOpenEditor()
{
    if (!isCurrentView())
        return;
    if (Zp5d::PropertyEditor::CTreeView* editor = propertyEditor(); editorOpen(editor))
        editor->commitOpenEditor();
}

void CSceneObjectBrowser::onEditorClosed()
{
    // An editor closed without its commit (Escape) leaves its preview on the
    // object unrecorded; the start value goes back.
    if (!mProperties || mProperties->isRetired() || !isLive(mProperties->object()))
        return;
    // Redrawing is needed only if revertPreviews reports that it put something back.
    if (mProperties->revertPreviews())
        Refresh();
}

// The view is repainted even if it is not the current one, but the tree is touched only when it
// shows this view. Only icons are renewed; names, selection and expansion are left to refreshItem.
void CSceneObjectBrowser::Refresh()
{
    if (mView) {
        mView->repaint();
        mView->updateSelectionIndicator();
    }
    QTreeWidget* tree = objectTree();
    if (!tree || !isCurrentView())
        return;
    // Rows may name objects deleted since the last Rebuild, so each pointer is looked up in this
    // set before it is read.
    const std::unordered_set<const CObject*> live = liveObjects();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        CObject* object = itemObject(*it);
        if (!object || !live.count(object) || !object->isShownInBrowser())
            continue;
        const QPixmap* icon = object->icon();
        (*it)->setIcon(0, icon ? QIcon(*icon) : QIcon());
    }
}

// Marks the time during which a row's handler runs. The browser is kept as a plain pointer and
// must outlive the scope.
CSceneObjectBrowser::HandlerScope::HandlerScope(CSceneObjectBrowser* browser) : mBrowser(browser)
{
    ++mBrowser->mHandlerDepth;
}

CSceneObjectBrowser::HandlerScope::~HandlerScope()
{
    // Scopes can nest: leaving an inner one takes the depth from 2 to 1 and keeps the retired
    // sets, and only the step from 1 to 0 deletes them.
    if (--mBrowser->mHandlerDepth == 0)
        mBrowser->mRetired.clear();
}

namespace {

// The caller receives a newly allocated browser and owns it.
CObjectBrowser* makeBrowser(View* view)
{
    return new CSceneObjectBrowser(view);
}

} // namespace

// Offers the factory through the registry, so that code wanting a browser need not know this
// class. It has to run before the first lookup of that kind.
void installObjectBrowser()
{
    Zp5d::registry().provide<ObjectBrowserKind>(&makeBrowser);
}

} // namespace Zp3d
