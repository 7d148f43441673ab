#include <zp2d/view/plugin2d.h>

#include <zp2d/view/painthooks.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewoutput.h>

#include <zp2d/main/qtzpapp.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/shell/mainwin.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewwatch.h>

#include <vector>

namespace Zp2d {

void installViewServices()
{
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<PluginMakeViewKind>([](Zp5d::CAbstractViewManager* manager, int width, int height) -> CView* {
        return new View(manager, width, height);
    });
    registry.provide<PluginMakeToolManagerKind>([](QWidget* parent) { return new ToolMgr(parent); });
    installViewOutput();
}

Plugin2D::Plugin2D(Zp5d::MainWin* window, Zp5d::CViewManager* manager)
{
    installViewServices();
    installPaintHooks();
    ViewShell& shell = viewShell();
    shell.updateActions = [window] {
        if (window)
            window->updateActions();
    };
    shell.action = [window](int id) { return window ? window->action(id) : nullptr; };
    shell.showProductionMenu = [window] {
        if (window)
            window->showProductionMenu();
    };
    shell.mainWidget = [window]() -> QWidget* { return window; };
    toolShell().updateActions = shell.updateActions;
    m_plugin = new CZP2DPlugin(window, manager);
}

Plugin2D::~Plugin2D()
{
    // The program's end (File > Exit, a remote shutdown) ends every 2D view
    // for the windows that work on them: they let go of them through their
    // watches, as at any close, and the tools close with the last, before
    // the plug-in's data go. The views themselves end with the process.
    if (Zp5d::CAbstractViewManager* manager = m_plugin->viewManager()) {
        std::vector<Zp5d::CView*> views;
        manager->views(views, Zp5d::ViewType2D);
        for (Zp5d::CView* view : views)
            Zp5d::CViewWatch::letGo(view);
    }
    // The tool manager goes with the plug-in; its dialogs are children of
    // the main window.
    ToolMgr* tools = m_plugin->monitor() ? m_plugin->monitor()->toolManager : nullptr;
    if (m_plugin->monitor())
        m_plugin->monitor()->toolManager = nullptr;
    delete tools;
    delete m_plugin;
    viewShell() = ViewShell();
    toolShell() = ToolShell();
}

void Plugin2D::init()
{
    m_plugin->init();
}

Zp5d::CView* Plugin2D::createView(Zp5d::CAbstractViewManager* manager, int width, int height)
{
    return m_plugin->createView(manager, width, height);
}

bool Plugin2D::openStructure(KDBStructure* structure, Zp5d::CView* view, const Zp5d::CommandLineOptions* options,
                             const Zp5d::CommandLineRequest* request)
{
    return m_plugin->openStructure(structure, view, options, request);
}

bool Plugin2D::load(const QString& fileName, KDBStructure* structure, Zp5d::CView* view,
                    const Zp5d::CommandLineOptions* options, const Zp5d::CommandLineRequest* request)
{
    return m_plugin->load(fileName, structure, view, options, request);
}

bool Plugin2D::overlay(const QStringList& files, Zp5d::CView* view, const Zp5d::CommandLineRequest* request)
{
    return m_plugin->overlay(files, view, request);
}

bool Plugin2D::canOpen(const QString& path)
{
    return m_plugin->canOpen(path);
}

void Plugin2D::loadList(Zp5d::CAbstractViewManager* manager, const QString& path)
{
    m_plugin->loadList(manager, path);
}

Zp5d::Plugin2DMaker plugin2DMaker()
{
    return [](Zp5d::MainWin* window, Zp5d::CViewManager* manager) { return new Plugin2D(window, manager); };
}

} // namespace Zp2d
