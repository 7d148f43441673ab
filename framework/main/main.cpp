// The program's entry: the menus, the preferences dialog and the plug-ins
// that can show files are registered, then the shell starts up, runs and
// shuts down.
#include <appcontroller.h>
#include <cutplane_window.h>
#include <display_properties_dialog.h>
#include <displaydialogs.h>
#include <flat_preview.h>
#include <functionsdlg.h>
#include <mainmenus.h>
#include <mainwinpreferences.h>
#include <markers_window.h>
#include <object_browser.h>
#include <plugin2d.h>
#include <plugin3d.h>
#include <plotedit.h>
#include <probe_window.h>
#include <prodmodedialog.h>
#include <ruler_window.h>
#include <setfile2ddocument.h>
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
    // The 2D views' production-mode window and its setup windows.
    Zp2d::installProdModeDialog();
    // The 2D view's Functions dialog and the plug-in's function store.
    Zp2d::installFunctionsDialog();
    // The 2D view's Load Set File and Save Set File formats.
    Zp2d::installSetFiles2D();
    // The 2D views' display dialogs (View > Display...) and their layer dialogs.
    Zp2d::installDisplayDialogs();
    // The 2D view's annotation, level-names and coordinate-shift dialogs and
    // the display dialogs of cross-section and xy-graph plots.
    Zp2d::installPlotEditDialogs();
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
    // The 3D views' object browser: the tree and property sets of the dock.
    Zp3d::installObjectBrowser();
    // The 2D view's plot arithmetic dialogs (Edit > Transform).
    Zp2d::installTransformDialogs();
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
