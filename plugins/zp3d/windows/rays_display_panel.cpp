/*
 * Lists the ray traces of a view's structure in a two-column tree and turns selected rows into
 * selected rays. Fill carries data from the scene to the tree and leaves a pointer to its ray in
 * each row; OnSelectionChanged reads those pointers back, sets the rays' flags, and then calls
 * Fill again before it refreshes the other windows. The selected flags of the rays are the state
 * both directions share, so the next Fill overwrites whatever the tree shows.
 */
#include <zp3d/windows/rays_display_panel.h>

#include <zp3d/windows/display_panel_support.h>
#include <zp3d/windows/display_properties_dialog.h>

#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/render/ray_traces.h>

#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>

#include <QGridLayout>
#include <QTreeWidget>

namespace Zp3d {

namespace {

constexpr int kPanelWidth = 380;
constexpr int kPanelHeight = 400;

QString translated(const char* text) { return QCoreApplication::translate("RaysDisplayPnl", text); }

void showRay(QTreeWidgetItem* item, CObjectRayTrace* ray)
{
    item->setText(0, ray->name());
    const auto* trace = dynamic_cast<const CRayTraceObject*>(ray);
    // A ray that is no CRayTraceObject gets an empty text, so a reused row cannot keep the number
    // of the ray it showed before.
    item->setText(1, trace ? QString::number(trace->wavelength(), 'g', RaysDisplayPnl::kWavelengthDigits) : QString());
    item->setData(0, kObjectRole, QVariant::fromValue(ray));
    // An item takes a selection only once it belongs to a tree, which is why Fill creates new
    // items with the tree as parent.
    item->setSelected(ray->isSelected());
}

} // namespace

RaysDisplayPnl::RaysDisplayPnl(DisplayPropDlg* dialog) : QWidget(dialog), mDialog(dialog)
{
    setObjectName("RaysDisplayPnl");
    setWindowTitle(translated("Rays"));
    resize(kPanelWidth, kPanelHeight);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    m_pTreeWidget = new QTreeWidget(this);
    m_pTreeWidget->setObjectName("m_pTreeWidget");
    m_pTreeWidget->setColumnCount(2);
    m_pTreeWidget->setHeaderLabels({translated("Name"), translated("Wavelength (nm)")});
    m_pTreeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTreeWidget->clear();
    m_pTreeWidget->setSortingEnabled(false);
    m_pTreeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_pTreeWidget, 0, 0);
    connect(m_pTreeWidget, &QTreeWidget::itemSelectionChanged, this, &RaysDisplayPnl::OnSelectionChanged);
}

void RaysDisplayPnl::Fill(View* view)
{
    Scene* scene = view ? view->scene() : nullptr;
    CObjectStruct* structure = scene ? scene->structureObject() : nullptr;
    const QSignalBlocker blocker(m_pTreeWidget);
    if (!structure) {
        m_pTreeWidget->clear();
        return;
    }
    CObjectRayContainer* container = structure->rayContainer();
    static const std::vector<CObjectRayTrace*> none;
    const std::vector<CObjectRayTrace*>& rays = container ? container->traces() : none;
    // With 5 rows and 5 rays the rows are rewritten; with 5 rows and 6 rays, or without a
    // container, the tree is cleared and rebuilt from the rays there are.
    if (container && int(rays.size()) == m_pTreeWidget->topLevelItemCount()) {
        for (size_t row = 0; row < rays.size(); ++row)
            showRay(m_pTreeWidget->topLevelItem(int(row)), rays[row]);
    } else {
        m_pTreeWidget->clear();
        for (CObjectRayTrace* ray : rays)
            showRay(new QTreeWidgetItem(m_pTreeWidget), ray);
    }
    // The view does not follow selections made with the signals blocked.
    m_pTreeWidget->viewport()->update();
}

void RaysDisplayPnl::OnSelectionChanged()
{
    View* view = mDialog ? mDialog->boundView() : nullptr;
    Scene* scene = view ? view->scene() : nullptr;
    if (!scene)
        return;
    BusyCursor busy;
    // The loop below only sets flags to true, so deselecting a row depends on this call coming
    // first.
    scene->clearSelection();
    for (QTreeWidgetItem* item : m_pTreeWidget->selectedItems())
        if (auto* ray = item->data(0, kObjectRole).value<CObjectRayTrace*>())
            ray->setSelected(true);
    Fill(view);
    if (CObjectBrowser* browser = view->objectBrowser())
        browser->Rebuild();
    if (ToolWindows* windows = ToolWindows::instance())
        for (int kind : {CutplaneWindow, ProbeWindow, RulerWindow})
            windows->refresh(kind, view);
    view->updateSelectionIndicator();
}

} // namespace Zp3d
