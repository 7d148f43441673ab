#include "viewtools.h"

#include "cutlinedlg.h"
#include "integratedlg.h"
#include "labelsdlg.h"
#include "probedlg.h"
#include "rulerdlg.h"

namespace Zp2d {

void installViewTools()
{
    installLabelsTool();
    installCutlineTool();
    installRulerTool();
    installProbeTool();
    installIntegrateTool();
}

} // namespace Zp2d
