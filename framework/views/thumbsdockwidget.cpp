/*
 * Sets up the thumbnail list as a wrapping grid of icons that can be neither dragged nor edited,
 * and leaves the matching arrangement when the dock is closed.
 */
#include <framework/views/thumbsdockwidget.h>

#include <framework/views/viewmanager.h>
#include <framework/views/viewsettings.h>

namespace Zp5d {

CThumbsDockWidget::CThumbsDockWidget(QWidget* parent, CViewManager* manager) : QDockWidget(parent), m_manager(manager)
{
    setupUi(this);
    resize(140, 700);
    m_pListWidget->setWrapping(true);
    m_pListWidget->setResizeMode(QListView::Adjust);
    m_pListWidget->setViewMode(QListView::IconMode);
    m_pListWidget->setMovement(QListView::Static);
    m_pListWidget->setIconSize(QSize(128, 128));
    m_pListWidget->setSpacing(2);
    m_pListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pListWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pListWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Unsorted, the thumbnails stay in the order in which the views added their items.
    m_pListWidget->setSortingEnabled(false);
}

void CThumbsDockWidget::closeEvent(QCloseEvent* event)
{
    // In other arrangements, or without a manager, the dock just closes.
    if (viewArrangement() == 1 && m_manager)
        m_manager->setArrangement(0);
    QDockWidget::closeEvent(event);
}

} // namespace Zp5d
