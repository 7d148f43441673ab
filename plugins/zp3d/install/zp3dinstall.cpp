#include <zp3d/install/zp3dinstall.h>

#include <zp3d/cutplanewin/cutplane_window.h>
#include <zp3d/windows/display_properties_dialog.h>
#include <zp3d/cutplanewin/flat_preview.h>
#include <zp3d/windows/marker_properties_dialog.h>
#include <zp3d/windows/markers_window.h>
#include <zp3d/browser/object_browser.h>
#include <zp3d/view/plugin3d.h>
#include <zp3d/windows/probe_window.h>
#include <zp3d/render/render_interfaces.h>
#include <zp3d/legacyset/legacy_setfile3d.h>
#include <zp3d/windows/ruler_window.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/setfile/setfile3d.h>
#include <zp3d/view/view_save.h>
#include <zp3d/view/view_services.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/objects/object_vector_set.h>

namespace Zp3d {

void install()
{
    // The slice operations, the probe's pick and the scene's objects.
    installPluginServices();
    // The renderers and the file dialogs of the views.
    installRenderers();
    installViewFileDialogs();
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
    // The geometry's reports go to the program's reporter; vector sets
    // sample with the geometry's own sampler.
    Zp5d::registry().provide<GeometryErrorSinkKind>(reportToProgram);
    Zp5d::registry().provide<VectorSamplerKind>(sampleVolumeVectors);
    // The plug-in object the shell makes with the main window.
    Zp5d::registry().provide<Zp5d::Plugin3DKind>(
        [](Zp5d::MainWin* window, Zp5d::CViewManager* manager) { return makePlugin3D(window, manager); });
}

std::vector<Zp5d::RegistrySlot> askedSlots()
{
    using Zp5d::slotOf;
    std::vector<Zp5d::RegistrySlot> slots{
        slotOf<Zp5d::Plugin3DKind>(),  slotOf<DisplayDialogKind>(),    slotOf<ObjectBrowserKind>(),
        slotOf<ProbeAtPickKind>(),     slotOf<RulerFromDragKind>(),    slotOf<TakePendingRulerKind>(),
        slotOf<PassProgramsKind>(),     slotOf<LegacySetFileReaderKind>(),
        slotOf<GeometryErrorSinkKind>(), slotOf<VectorSamplerKind>(),
    };
    for (const auto& table :
         {sceneObjectSlots(), sliceOperationSlots(), setFileSlots(), overlaySlots(), rendererSlots(), fileDialogSlots()})
        slots.insert(slots.end(), table.begin(), table.end());
    for (const Zp5d::RegistrySlot& slot : {slotOf<CutplaneCurrentViewKind>(), slotOf<CutplaneSelectViewKind>(),
                                           slotOf<CutplaneOpenPlotKind>(), slotOf<CutplanePreviewKind>()})
        slots.push_back(slot);
    for (int kind = 0; kind < kToolWindowCount; ++kind)
        slots.push_back(slotOf<ToolWindowMakerKind>(kind));
    return slots;
}

std::vector<Zp5d::RegistrySlot> askedSlotsWithWindow()
{
    using Zp5d::slotOf;
    return {slotOf<MainWindowActionKind>(), slotOf<UpdateMainWindowActionsKind>(), slotOf<MainWindowKind>(),
            slotOf<BrowserDockKind>()};
}

} // namespace Zp3d
