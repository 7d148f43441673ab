// The program's entry: the menus, the preferences dialog and the plug-ins
// that can show files are registered, then the shell starts up, runs and
// shuts down.
#include <appcontroller.h>
#include <cutplane_window.h>
#include <display_properties_dialog.h>
#include <displaystatsdlg.h>
#include <displayhrxdlg.h>
#include <flat_preview.h>
#include <mainmenus.h>
#include <mainwinpreferences.h>
#include <markers_window.h>
#include <plugin2d.h>
#include <plugin3d.h>
#include <probe_window.h>
#include <ruler_window.h>
#include <startup.h>
#include <transformdlg.h>
#include <viewtools.h>

#ifdef ZP5D_TEST_PLUGIN
#include <solidplugin.h>
#endif

int main(int argc, char** argv)
{
    Zp5d::registerMainMenus();
    Zp5d::registerPreferencesDialog();
    // The 2D view's mouse tools (cutline, probe, ruler, labels, integrate).
    Zp2d::installViewTools();
    // The 3D views' probe window.
    Zp3d::installProbeWindow();
    // The 3D views' display-properties dialog (View > Display...).
    Zp3d::installDisplayPropertiesDialog();
    // The 3D views' ruler and markers windows.
    Zp3d::installRulerWindow();
    Zp3d::installMarkersWindow();
    // The 3D views' cut-plane window.
    Zp3d::installCutplaneWindow();
    Zp3d::installFlatCutplanePreview();
    // The 2D view's plot arithmetic dialogs (Edit > Transform).
    Zp2d::installTransformDialogs();
    // The 2D view's display dialog of statistics plots.
    Zp2d::installStatsDisplayDialog();
    Zp2d::installHrxDisplayDialog();
    Zp5d::Plugin2DMaker make2D = Zp2d::plugin2DMaker();
#ifdef ZP5D_TEST_PLUGIN
    // The test variant of the program shows 2D files (and the ".solid"
    // colour files) through the solid-colour test plug-in.
    make2D = ZpTest::solidPlugin2DMaker();
#endif
    Zp5d::setPluginMakers(make2D, [](Zp5d::MainWin* window, Zp5d::CViewManager* manager) {
        return Zp3d::makePlugin3D(window, manager);
    });
    return Zp5d::runApplication(argc, argv);
}
