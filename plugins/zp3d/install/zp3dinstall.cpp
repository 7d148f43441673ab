#include "zp3dinstall.h"

#include <cutplane_window.h>
#include <display_properties_dialog.h>
#include <flat_preview.h>
#include <markers_window.h>
#include <object_browser.h>
#include <plugin3d.h>
#include <probe_window.h>
#include <legacy_setfile3d.h>
#include <ruler_window.h>
#include <setfile3d.h>

namespace Zp3d {

void install()
{
    // The slice operations, the probe's pick and the scene's objects.
    installPluginServices();
    // The tool windows and View > Display... of the 3D views.
    installProbeWindow();
    installDisplayPropertiesDialog();
    installRulerWindow();
    installMarkersWindow();
    installCutplaneWindow();
    installFlatCutplanePreview();
    // Load Set File and Save Set File of the 3D views.
    installSetFiles3D();
    // Older keyword set files (".set") behind Load Set File.
    installLegacySetFile3D();
    // The object browser: the tree and property sets of the dock.
    installObjectBrowser();
}

Zp5d::Plugin3DMaker plugin3DMaker()
{
    return [](Zp5d::MainWin* window, Zp5d::CViewManager* manager) { return makePlugin3D(window, manager); };
}

} // namespace Zp3d
