#include "displaydialogs.h"

#include "contoursdlg.h"
#include "display2ddlg.h"
#include "displayhrxdlg.h"
#include "displayrsmdlg.h"
#include "displaystatsdlg.h"
#include "junctionsdlg.h"
#include "lightdlg.h"
#include "linesdlg.h"
#include "regionsdlg.h"
#include "threeddlg.h"
#include "vectorsdlg.h"

#include <viewwindows.h>

namespace Zp2d {

void installDisplayDialogs()
{
    setViewDialogMaker(Display2DDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new Display2DDlg(parent, view);
    });
    setLayerDialogMaker(LayerRegions, [](Display2DDlg* parent, CView* view) -> DisplayDialog* {
        return new RegionsDlg(parent, view);
    });
    setLayerDialogMaker(LayerContours, [](Display2DDlg* parent, CView* view) -> DisplayDialog* {
        return new ContoursDlg(parent, view);
    });
    setLayerDialogMaker(LayerVectors, [](Display2DDlg* parent, CView* view) -> DisplayDialog* {
        return new VectorsDlg(parent, view);
    });
    setLayerDialogMaker(LayerLight, [](Display2DDlg* parent, CView* view) -> DisplayDialog* {
        return new LightDlg(parent, view);
    });
    setLayerDialogMaker(LayerJunctions, [](Display2DDlg* parent, CView* view) -> DisplayDialog* {
        return new JunctionsDlg(parent, view);
    });
    setLayerDialogMaker(LayerThreed, [](Display2DDlg* parent, CView* view) -> DisplayDialog* {
        return new ThreedDlg(parent, view);
    });
    setLayerDialogMaker(LayerLines, [](Display2DDlg* parent, CView* view) -> DisplayDialog* {
        return new LinesDlg(parent, view);
    });
    installStatsDisplayDialog();
    installRsmDisplayDialog();
    installHrxDisplayDialog();
}

} // namespace Zp2d
