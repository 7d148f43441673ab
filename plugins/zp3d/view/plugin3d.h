#pragma once
// Zp3d::CZP3DPlugin, the object through which the framework reaches
// everything three-dimensional: it makes 3D views, loads structures of three
// dimensions into them and owns the tool windows that all 3D views share.

#include <framework/views/plugin.h>

#include <functional>

class QWidget;

namespace Zp5d {
class CAbstractViewManager;
class CView;
class CViewManager;
class MainWin;
} // namespace Zp5d

namespace Zp3d {

class CZP3DPlugin : public Zp5d::CPlugin {
public:
    // Makes the tool-window holder when there is none, and follows the view
    // manager's current view with the browser and the tool windows.
    CZP3DPlugin(QWidget* mainWindow, Zp5d::CAbstractViewManager* viewManager);
    // Destroys the tool windows.
    ~CZP3DPlugin() override;
    CZP3DPlugin(const CZP3DPlugin&) = delete;
    CZP3DPlugin& operator=(const CZP3DPlugin&) = delete;

    // Null before the plug-in is made and after it is gone.
    static CZP3DPlugin* instance();

    void init() override {}
    Zp5d::CView* createView(Zp5d::CAbstractViewManager* manager, int width, int height) override;
    // The 3D plug-in never opens a structure that is already shown.
    bool openStructure(KDBStructure*, Zp5d::CView*, const Zp5d::CommandLineOptions*,
                       const Zp5d::CommandLineRequest*) override
    {
        return false;
    }
    // The structure into the view's scene; on success the view joins the
    // view manager. On failure the scene has reported why and the caller
    // deletes the view.
    bool load(const QString& fileName, KDBStructure* structure, Zp5d::CView* view,
              const Zp5d::CommandLineOptions* options, const Zp5d::CommandLineRequest* request) override;
    // 3D views take no overlays.
    bool overlay(const QStringList&, Zp5d::CView*, const Zp5d::CommandLineRequest*) override { return false; }

    QWidget* mainWindow() const { return mMainWindow; }
    Zp5d::CAbstractViewManager* viewManager() const { return mViewManager; }

    // Where the current view comes from; by default the view manager's
    // current 3D view.
    void setCurrentViewSource(std::function<Zp5d::CView*()> source) { mCurrentView = std::move(source); }
    // The current view by that source (null when there is none).
    Zp5d::CView* currentView() const { return mCurrentView ? mCurrentView() : nullptr; }
    // The current view changed: its browser is rebuilt and every visible tool
    // window shows it (nothing when it is not a 3D view).
    void currentViewChanged();

private:
    QWidget* mMainWindow;
    Zp5d::CAbstractViewManager* mViewManager;
    std::function<Zp5d::CView*()> mCurrentView;
};

// Installs the constructors of the objects a scene makes on request (rays,
// isosurfaces, vector sets, the cut-plane tool, overlays and legends). The
// plug-in's start-up calls it through installPluginServices; the tools and
// tests that make a 3D view without the plug-in call it alone.
void installSceneObjects();

// Fills the plug-in's process-wide services: the slice operations, the
// probe's pick, and the scene's objects (installSceneObjects).
// makePlugin3D and the plug-in's start-up (Zp3d::install) call it.
void installPluginServices();

// The program's 3D plug-in for the main window: the window's actions, their
// refresh and the object-browser dock become the views' neighbours.
CZP3DPlugin* makePlugin3D(Zp5d::MainWin* window, Zp5d::CViewManager* manager);

} // namespace Zp3d
