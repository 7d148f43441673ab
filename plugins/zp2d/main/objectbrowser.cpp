/*
 * Carries a selection in the main window's object tree over to the plot of the current 2D view.
 * listObjects stores the plot's pointer in a tree item; when the selection changes,
 * onSelectionChanged reads the pointer back and hands it to select, which compares it with the
 * view's plot before using it. The dock is looked up again in each of these calls and may be null.
 * The connection to its tree is made only in the constructor, so the dock must exist by then for
 * selections to arrive.
 */
#include <zp2d/main/objectbrowser.h>

#include <framework/propertyeditor/delegate.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <zp2d/graphics/plot.h>
#include <framework/propertyeditor/treeview.h>
#include <framework/views/viewmanager.h>
#include <zp2d/graphics/zp2dview.h>

#include <QSignalBlocker>
#include <QTreeWidget>

namespace Zp2d {

int objectPointerTypeId()
{
    static const int id = qRegisterMetaType<Zp2d::CObject*>("Zp2d::CObject*");
    return id;
}

std::function<Zp5d::CView*(CView* view)>& CObjectBrowser::currentViewResolver()
{
    // A null view, or a manager of another type, yields null, which isCurrentView takes as not
    // current. The reference returned is to this one static, so assigning to it changes the answer
    // for every browser.
    static std::function<Zp5d::CView*(CView*)> resolver = [](CView* view) -> Zp5d::CView* {
        auto* manager = dynamic_cast<Zp5d::CViewManager*>(view ? view->viewManager() : nullptr);
        return manager ? manager->currentView(2) : nullptr;
    };
    return resolver;
}

CObjectBrowser::CObjectBrowser(CView* view) : m_view(view)
{
    objectPointerTypeId();
    Zp5d::CObjectBrowserDock* dock = Zp5d::CObjectBrowserDock::instance();
    if (!dock || !dock->objectTree())
        return;
    // With this browser as the context, deleting it disconnects it.
    connect(dock->objectTree(), &QTreeWidget::itemSelectionChanged, this, [this] { onSelectionChanged(); });
    connect(dock->objectTree(), &QTreeWidget::customContextMenuRequested, this, [](const QPoint&) {});
}

CObjectBrowser::~CObjectBrowser()
{
    delete m_propertySet;
}

bool CObjectBrowser::isCurrentView() const
{
    return m_view && currentViewResolver()(m_view) == m_view;
}

void CObjectBrowser::onSelectionChanged()
{
    if (!isCurrentView())
        return;
    Zp5d::CObjectBrowserDock* dock = Zp5d::CObjectBrowserDock::instance();
    CObject* object = nullptr;
    if (dock && dock->objectTree()) {
        const QList<QTreeWidgetItem*> items = dock->objectTree()->selectedItems();
        if (!items.isEmpty()) {
            // An item without data under this role gives an invalid variant; object then stays
            // null and select clears the current object.
            const QVariant v = items.front()->data(0, kObjectRole);
            if (v.userType() == objectPointerTypeId())
                object = v.value<CObject*>();
            else if (v.isValid() && v.canConvert(objectPointerTypeId()))
                object = v.value<CObject*>();
        }
    }
    select(object);
}

void CObjectBrowser::select(CObject* object)
{
    if (!isCurrentView())
        return;
    Zp5d::CObjectBrowserDock* dock = Zp5d::CObjectBrowserDock::instance();
    Zp5d::PropertyEditor::CTreeView* properties = dock ? dock->propertyView() : nullptr;
    if (object && object == m_current && properties && properties->propertyDelegate() &&
        properties->propertyDelegate()->isEditing())
        return;
    // A tree item may outlive the plot it was made for: only this view's
    // plot is taken, so a stale pointer is never followed.
    if (object && object != static_cast<CObject*>(m_view->plot()))
        object = nullptr;
    if (properties)
        properties->resetModel();
    delete m_propertySet;
    // Nulled at once, because the next select and the destructor delete this pointer again.
    m_propertySet = nullptr;
    m_current = object;
    if (object) {
        object->setSelected(true);
        (void)object->objectType(); // selects no property set in the 2D plug-in
    }
    if (properties)
        properties->expandAll();
}

void CObjectBrowser::listObjects()
{
    Zp5d::CObjectBrowserDock* dock = Zp5d::CObjectBrowserDock::instance();
    QTreeWidget* tree = dock ? dock->objectTree() : nullptr;
    if (!tree || !m_view)
        return;
    // Held until return: a selection signal from clear would run onSelectionChanged with nothing
    // selected and drop m_current.
    const QSignalBlocker quiet(tree);
    tree->clear();
    Plot* plot = m_view->plot();
    if (!plot)
        return;
    auto* item = new QTreeWidgetItem(tree);
    // Converted to the base pointer first, so that fromValue stores the type id onSelectionChanged
    // tests for.
    CObject* object = plot;
    item->setText(0, object->name());
    item->setIcon(0, object->icon());
    item->setData(0, kObjectRole, QVariant::fromValue(object));
}

} // namespace Zp2d
