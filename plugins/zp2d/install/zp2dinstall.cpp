#include <zp2d/install/zp2dinstall.h>

#include <zp2d/dialogs/display/displaydialogs.h>
#include <zp2d/dialogs/functions/functionsdlg.h>
#include <zp2d/dialogs/movie/moviedlg.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/cmdlang/modelrunner.h>
#include <zp2d/view/painthooks.h>
#include <zp2d/dialogs/plotedit/plotedit.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/dialogs/transform/transformdlg.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/viewoutput.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/view/viewpaint.h>
#include <zp2d/view/tools/viewtools.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/render/surface3dlist.h>

namespace Zp2d {

void install()
{
    // The data layer, plot and renderer services, and the command language
    // as the runner of generic response-surface models.
    installPluginServices();
    zpcs_installModelRunner();
    // The 2D view and its tool manager, and the view's paint hooks.
    installViewServices();
    installPaintHooks();
    // The view's mouse tools (cutline, probe, ruler, labels, integrate, ...).
    installViewTools();
    // The movie tool and the window of the cutline dialog's movies.
    installMovieTool();
    // The production-mode window and its setup windows.
    installProdModeDialog();
    // The Functions dialog and the plug-in's function store.
    installFunctionsDialog();
    // Load Set File and Save Set File.
    installSetFiles2D();
    // View > Display... and its layer dialogs.
    installDisplayDialogs();
    // The annotation, level-names and coordinate-shift dialogs and the
    // display dialogs of cross-section and xy-graph plots.
    installPlotEditDialogs();
    // Edit > Transform.
    installTransformDialogs();
    // The plug-in object the shell makes with the main window.
    Zp5d::registry().provide<Zp5d::Plugin2DKind>(plugin2DMaker());
}

std::vector<Zp5d::RegistrySlot> askedSlots()
{
    std::vector<Zp5d::RegistrySlot> slots{Zp5d::slotOf<Zp5d::Plugin2DKind>(), Zp5d::slotOf<Surface3DListKind>(),
                                          Zp5d::slotOf<GenericModelRunnerKind>(),
                                          Zp5d::slotOf<MovieWindowKind>()};
    for (const auto& table : {ktf_conversionslots(), viewPaintSlots(), viewOutputSlots(), plotServicesSlots(),
                              pluginServicesSlots(), toolDialogSlots(), viewDialogSlots(),
                              setFileSlots()})
        slots.insert(slots.end(), table.begin(), table.end());
    return slots;
}

} // namespace Zp2d
