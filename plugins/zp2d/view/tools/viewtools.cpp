#include "viewtools.h"

#include "cutlinedlg.h"
#include "hp4145dlg.h"
#include "integratedlg.h"
#include "labelsdlg.h"
#include "probedlg.h"
#include "rulerdlg.h"
#include "tracersdlg.h"

namespace Zp2d {

void installViewTools()
{
    installLabelsTool();
    installCutlineTool();
    installRulerTool();
    installProbeTool();
    installIntegrateTool();
    installHp4145Tool();
    installTracersTool();
}

} // namespace Zp2d
