/*
 * Checks two selected views step by step, from the views to their plots, their levels and the data
 * in the slots, and stops at the first mismatch with a message box. Only then does ktf_difference
 * take a new slot, on which a plot is built and given to a newly created view. Until that view
 * exists the function itself must release plot and slot; from then on the view and the
 * application's plot list refer to the plot. Selection is settled last.
 */
#include <zp2d/view/difference.h>

#include <zp2d/view/view2d.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <vector>

namespace Zp2d {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QtZpDifference", text);
}

void inform(const QString& text)
{
    messageBox(BoxInformation, tr("Zephrane Information"), text);
}

// The data types of 2D meshes.
bool isMeshDataType(int type)
{
    return type == 1 || type == 3 || type == 6 || type == 8;
}

} // namespace

int QtZpDifference::plotDifference(Zp5d::CAbstractViewManager* manager)
{
    if (!manager)
        return 0;
    std::vector<Zp5d::CView*> selected;
    manager->selectedViews(selected, Zp5d::ViewType2D);
    // The size is tested before indexing, and a view of another class casts to null, so a wrong
    // number and a wrong kind of view end in the same message.
    View* first = selected.size() == 2 ? dynamic_cast<View*>(selected[0]) : nullptr;
    View* second = selected.size() == 2 ? dynamic_cast<View*>(selected[1]) : nullptr;
    Plot* a = first ? first->plot() : nullptr;
    Plot* b = second ? second->plot() : nullptr;
    if (!a || !b || a->type != PlotTypeMesh || b->type != PlotTypeMesh) {
        inform(tr("Unable to plot structure differences.\nThere must be two 2D Mesh plots selected."));
        return 0;
    }
    // levels is checked besides levelCount because front() below needs an element.
    if (a->levelCount != 1 || b->levelCount != 1 || a->levels.empty() || b->levels.empty()) {
        inform(tr("Unable to plot structure differences.\nEach plot must contain one structure only."));
        return 0;
    }
    const int slotA = a->levels.front().slot;
    const int slotB = b->levels.front().slot;
    KTFStructure* dataA = ktf_slot(slotA);
    KTFStructure* dataB = ktf_slot(slotB);
    if (!dataA || !dataB || !isMeshDataType(ktf_getdatatype(dataA)) || !isMeshDataType(ktf_getdatatype(dataB))) {
        inform(tr("Unable to plot structure differences.\nThe two structures are not compatible due to wrong data "
                  "type (not mesh2d)."));
        return 0;
    }
    if (dataA->pointCount != dataB->pointCount) {
        inform(tr("Unable to plot structure differences.\nThe two structures are not compatible due to different "
                  "number of points."));
        return 0;
    }
    if (dataA->regions.size() != dataB->regions.size()) {
        inform(tr("Unable to plot structure differences.\nThe two structures are not compatible due to different "
                  "number of regions."));
        return 0;
    }
    // No free slot: the data layer has said so; nothing is made.
    const int slot = ktf_difference(slotA, slotB);
    if (slot < 0)
        return 0;
    auto* plot = new Plot();
    plot->setType(PlotTypeMesh);
    plot->addLevel(slot, QString());
    // Selects the first bias set by its index.
    plot->levels.front().biasSet = 0;
    plot->setType(PlotTypeMesh);
    plot->transformData();
    // The new plot takes its look from the first operand, to the extent the dupDisplay setting
    // says.
    plot->copyDisplayFrom(*a, Zp5d::Settings::C1D2DPlot::instance().dupDisplay().value());
    plot->setTitle(QStringLiteral("DIFFERENCE PLOT"));
    plot->setSubTitle(QStringLiteral("Between %1 and %2")
                          .arg(QFileInfo(ktf_filename(slotA)).fileName(), QFileInfo(ktf_filename(slotB)).fileName()));

    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    auto* view = dynamic_cast<View*>(plugin ? plugin->createView(manager, 0, 0) : nullptr);
    // Covers a missing plug-in instance as well as a failed creation. Nothing else refers to the
    // plot or the slot yet, so both are released here.
    if (!view) {
        delete plot;
        ktf_freeslot(slot);
        return 0;
    }
    view->setPlot(plot);
    plot->view = view;
    if (QtZpApp* app = view->application())
        app->plots.push_back(plot);
    manager->addView(view);
    view->journal()->startRecording();
    // The operands stay selected, the first current; the new view is not.
    if (auto* concrete = dynamic_cast<Zp5d::CViewManager*>(manager))
        concrete->selectView(first);
    // Set after addView and selectView, so that these three calls decide the final selection.
    view->setSelected(false);
    first->setSelected(true);
    second->setSelected(true);
    return 0;
}

} // namespace Zp2d
