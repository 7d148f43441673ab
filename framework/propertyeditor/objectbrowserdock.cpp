/*
 * Builds one dock with an object tree above a property tree and hands out pointers to its widgets.
 * A file-level pointer holds the single instance: create fills it, destroy resets it, and clear
 * works through it. The widgets hang in Qt's ownership tree under the main window, so the pointers
 * are good only while that window lives.
 */
#include <framework/propertyeditor/objectbrowserdock.h>

#include <framework/propertyeditor/treeview.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QSplitter>
#include <QTreeWidget>

namespace Zp5d {

namespace {
CObjectBrowserDock* s_instance = nullptr;
} // namespace

CObjectBrowserDock::CObjectBrowserDock(QMainWindow* mainWindow)
    : m_dock(new QDockWidget(mainWindow)), m_splitter(nullptr), m_objectTree(nullptr), m_propertyView(nullptr)
{
    m_dock->setWindowTitle(QCoreApplication::translate("CPropertyEditor", "Object Browser"));
    // QMainWindow saves and restores dock positions by object name, so a new name would lose a
    // stored layout.
    m_dock->setObjectName(QStringLiteral("ObjectBrowserDockWidget"));
    m_dock->resize(200, 600);
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    // Has no parent yet; setWidget below hands it, with all it holds, to the dock.
    auto* container = new QWidget;
    m_splitter = new QSplitter(container);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setOrientation(Qt::Vertical);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // A fresh policy starts without the height-for-width flag, so the splitter's own is carried
    // over.
    policy.setHeightForWidth(m_splitter->sizePolicy().hasHeightForWidth());
    m_splitter->setSizePolicy(policy);

    m_objectTree = new QTreeWidget(m_splitter);
    m_objectTree->setSortingEnabled(false);
    m_objectTree->setHeaderHidden(true);
    m_objectTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_splitter->addWidget(m_objectTree);

    m_propertyView = new PropertyEditor::CTreeView(m_splitter);
    m_propertyView->setSortingEnabled(false);
    m_propertyView->setHeaderHidden(false);
    m_propertyView->setMinimumSize(100, 100);
    m_propertyView->setRootIsDecorated(false);
    m_propertyView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_propertyView->header()->setStretchLastSection(true);
    m_splitter->addWidget(m_propertyView);

    auto* layout = new QGridLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter, 0, 0, 1, 1);
    m_dock->setWidget(container);

    // Installs an empty model, so that the view has one before any object is selected.
    m_propertyView->resetModel();
    m_propertyView->expandAll();
}

void CObjectBrowserDock::create(QMainWindow* mainWindow)
{
    if (!s_instance)
        s_instance = new CObjectBrowserDock(mainWindow);
}

void CObjectBrowserDock::destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

CObjectBrowserDock* CObjectBrowserDock::instance()
{
    return s_instance;
}

void CObjectBrowserDock::clear()
{
    if (!s_instance)
        return;
    QTreeWidget* objects = s_instance->m_objectTree;
    PropertyEditor::CTreeView* properties = s_instance->m_propertyView;
    // blockSignals returns the former state. Putting that back afterwards, rather than false,
    // keeps a caller's own blocking in force.
    const bool objectsBlocked = objects->blockSignals(true);
    const bool propertiesBlocked = properties->blockSignals(true);
    objects->clear();
    properties->resetModel();
    objects->blockSignals(objectsBlocked);
    properties->blockSignals(propertiesBlocked);
}

} // namespace Zp5d
