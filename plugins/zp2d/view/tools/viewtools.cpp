#include "viewtools.h"

#include "cutlinedlg.h"
#include "hp4145dlg.h"
#include "integratedlg.h"
#include "labelsdlg.h"
#include "poissondlg.h"
#include "probedlg.h"
#include "rulerdlg.h"
#include "tracersdlg.h"

#include <meshlayers.h>
#include <moviedlg.h>
#include <plot.h>
#include <toolmgr.h>
#include <zp2dview.h>

#include <viewmanager.h>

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
    installMovieTool();
    installPoissonTool();
    CutlineDlg::selectViewHook() = makeCurrent;
    setElectrodeLabelsHook(reselectLabel);
}

} // namespace Zp2d
