/*
 * Connects the display dialog classes to the tables that create them on demand. One maker goes to
 * the view windows for the 2D mesh dialog, and one goes to that dialog's own table for each layer
 * kind, so neither table's code has to name the layer classes.
 */
#include <zp2d/dialogs/display/displaydialogs.h>

#include <zp2d/dialogs/display/contoursdlg.h>
#include <zp2d/dialogs/display/display2ddlg.h>
#include <zp2d/dialogs/display/displayhrxdlg.h>
#include <zp2d/dialogs/display/displayrsmdlg.h>
#include <zp2d/dialogs/display/displaystatsdlg.h>
#include <zp2d/dialogs/display/junctionsdlg.h>
#include <zp2d/dialogs/display/lightdlg.h>
#include <zp2d/dialogs/display/linesdlg.h>
#include <zp2d/dialogs/display/regionsdlg.h>
#include <zp2d/dialogs/display/threeddlg.h>
#include <zp2d/dialogs/display/vectorsdlg.h>

#include <zp2d/view/viewwindows.h>

namespace Zp2d {

// Run this before a mesh dialog is opened, or its layer entries stay disabled. No dialog is built
// here; the makers run later, when one is asked for.
void installDisplayDialogs()
{
    setViewDialogMaker(Display2DDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new Display2DDlg(parent, view);
    });
    // Makers are stored by kind, so the order of these calls does not matter. The mesh dialog
    // itself is passed as the parent.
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
    // These three dialogs bring their own install functions instead of a maker written here.
    installStatsDisplayDialog();
    installRsmDisplayDialog();
    installHrxDisplayDialog();
}

} // namespace Zp2d
