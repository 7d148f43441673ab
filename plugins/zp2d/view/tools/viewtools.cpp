#include <zp2d/view/tools/viewtools.h>

#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/view/tools/hp4145dlg.h>
#include <zp2d/view/tools/integratedlg.h>
#include <zp2d/view/tools/labelsdlg.h>
#include <zp2d/view/tools/poissondlg.h>
#include <zp2d/view/tools/probedlg.h>
#include <zp2d/view/tools/rulerdlg.h>
#include <zp2d/view/tools/tracersdlg.h>

#include <zp2d/graphics/render/meshlayers.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/viewmanager.h>

namespace Zp2d {

namespace {

// Cutline results become the view manager's current view.
void makeCurrent(Zp5d::CView* view)
{
    auto* manager = view ? dynamic_cast<Zp5d::CViewManager*>(view->viewManager()) : nullptr;
    if (manager)
        manager->setCurrentView(view);
}

// After a paint added electrode labels, the labels dialog attached to the
// plot's view shows its current label again, from the grown list.
void reselectLabel(Plot& plot)
{
    ToolMgr* tools = ToolMgr::instance();
    auto* dialog = tools ? dynamic_cast<LabelsDlg*>(tools->dialog(ToolLabels)) : nullptr;
    if (!dialog || !plot.view || dialog->view() != plot.view)
        return;
    const int n = dialog->currentLabel();
    if (n >= 1 && n <= plot.labelCount - 1)
        dialog->selectLabel(plot.view, n);
}

} // namespace

void installViewTools()
{
    installLabelsTool();
    installCutlineTool();
    installRulerTool();
    installProbeTool();
    installIntegrateTool();
    installHp4145Tool();
    installTracersTool();
    installPoissonTool();
    CutlineDlg::selectViewHook() = makeCurrent;
    setElectrodeLabelsHook(reselectLabel);
}

} // namespace Zp2d
