/*
 * Connects the 3D plug-in to the framework: it makes 3D views, loads structures into them and
 * keeps the object browser and the shared tool windows on the current view. makePlugin3D fills the
 * registry first and only then constructs the plug-in, which publishes itself through g_plugin. A
 * change of current view arrives at currentViewChanged, which asks mCurrentView for the view and
 * passes it to the visible tool windows.
 */
#include <zp3d/view/plugin3d.h>

#include <zp3d/view/probe_picking.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/render/ray_traces.h>

#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/slice/slice.h>

#include <framework/shell/mainwin.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/views/viewmanager.h>

#include <QDockWidget>

namespace Zp3d {

namespace {

// Does not own the plug-in: the constructor sets it, and the destructor resets it only while it
// still points to the object being destroyed.
CZP3DPlugin* g_plugin = nullptr;

} // namespace

CZP3DPlugin::CZP3DPlugin(QWidget* mainWindow, Zp5d::CAbstractViewManager* viewManager)
    : mMainWindow(mainWindow), mViewManager(viewManager)
{
    g_plugin = this;
    installSliceOperations();
    // The manager is asked at each call, so the answer follows it. A null manager, or one that is
    // not a CViewManager, fails the cast and gives no current view.
    mCurrentView = [this]() -> Zp5d::CView* {
        auto* manager = dynamic_cast<Zp5d::CViewManager*>(mViewManager);
        return manager ? manager->currentView(Zp5d::ViewType3D) : nullptr;
    };
    // The callback is registered only by the instance that creates the tool windows; one
    // constructed while they exist leaves the callback as it is.
    if (!ToolWindows::instance()) {
        ToolWindows::create(mainWindow);
        if (mViewManager)
            mViewManager->setCurrentViewChangedCallback([this] { currentViewChanged(); });
    }
}

CZP3DPlugin::~CZP3DPlugin()
{
    ToolWindows::destroy();
    if (g_plugin == this)
        g_plugin = nullptr;
}

CZP3DPlugin* CZP3DPlugin::instance() { return g_plugin; }

Zp5d::CView* CZP3DPlugin::createView(Zp5d::CAbstractViewManager* manager, int width, int height)
{
    return new View(manager, width, height);
}

bool CZP3DPlugin::load(const QString& fileName, KDBStructure* structure, Zp5d::CView* view,
                       const Zp5d::CommandLineOptions*, const Zp5d::CommandLineRequest* request)
{
    auto* view3d = dynamic_cast<View*>(view);
    if (!view3d || !view3d->scene()->loadStructure(fileName, structure, request))
        return false;
    // Without a manager the load still counts as a success; the view is just not added or started.
    if (!mViewManager)
        return true;
    mViewManager->addView(view3d);
    // In a window the first frame comes in pieces that leave the window
    // alive; a batch run's window is never shown, its image is made in one go.
    QWidget* window = mViewManager->widget();
    if (window && window->isVisible())
        view3d->startUp();
    return true;
}

void CZP3DPlugin::currentViewChanged()
{
    auto* view = dynamic_cast<View*>(mCurrentView ? mCurrentView() : nullptr);
    if (view && view->objectBrowser())
        view->objectBrowser()->Rebuild();
    ToolWindows* windows = ToolWindows::instance();
    // With a plot of another kind current the windows are given no view and
    // empty themselves.
    if (!windows)
        return;
    for (int kind : {CutplaneWindow, MarkersWindow, ProbeWindow, RulerWindow}) {
        CToolWindow* window = windows->window(kind);
        // Hidden windows are passed over and keep the view they had.
        if (window && window->isVisible())
            window->SetView(view, 0);
    }
}

void installSceneObjects()
{
    // Read, change one entry and write back, so that factories set elsewhere survive.
    NeighbourFactories objects = neighbourFactories();
    objects.rayContainer = &makeRayContainer;
    setNeighbourFactories(objects);
    installIsosurfaceObjects();
    installVectorSetObjects();
    installCutplaneTool();
    installOverlayObjects();
    installLegendObjects();
}

void installPluginServices()
{
    installSliceOperations();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<ProbeAtPickKind>(&ProbeAtPick);
    registry.provide<PassProgramsKind>(&shaderLibraryPrograms);
    installSceneObjects();
}

CZP3DPlugin* makePlugin3D(Zp5d::MainWin* window, Zp5d::CViewManager* manager)
{
    installPluginServices();
    Zp5d::Registry& registry = Zp5d::registry();
    // These functions keep the raw window pointer, so the window has to outlive their use. A null
    // window gives null actions and no refresh.
    registry.provide<MainWindowActionKind>([window](int id) { return window ? window->action(id) : nullptr; });
    registry.provide<UpdateMainWindowActionsKind>([window] {
        if (window)
            window->updateActions();
    });
    registry.provide<MainWindowKind>([window]() -> QWidget* { return window; });
    // The dock is looked up at each call, so one made after this registration is still found.
    registry.provide<BrowserDockKind>([]() -> QWidget* {
        Zp5d::CObjectBrowserDock* dock = Zp5d::CObjectBrowserDock::instance();
        return dock ? dock->dockWidget() : nullptr;
    });
    return new CZP3DPlugin(window, manager);
}

} // namespace Zp3d
