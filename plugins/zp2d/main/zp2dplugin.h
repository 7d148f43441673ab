#pragma once
// Zp2d::CZP2DPlugin, the entry point of the 2D plug-in. The framework makes
// it once at start-up and reaches everything two-dimensional through it: it
// creates 2D views, loads files and structures into them, overlays files,
// says which files it accepts for overlaying and replays list files. It owns
// the data-file monitor and the process technology; the table of data slots
// belongs to the data layer, which the plug-in empties when it is made and
// frees when it goes.

#include <zp2d/graphics/plotmonitor.h>
#include <framework/views/plugin.h>
#include <framework/registry/registry.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class KTFStructure;
class KTFTechnology;
class QFile;
class QWidget;

namespace Zp5d {
class CAbstractViewManager;
class MainWin;
} // namespace Zp5d

namespace Zp2d {

class CView;
class Plot;
class QtZpApp;
class ToolMgr;

// The user graph and impurity functions as the monitor re-evaluates them
// after a reload. Kinds: 1 graph, 0 impurity.
class FunctionsStore {
public:
    virtual ~FunctionsStore() = default;
    // Number of loaded functions of a kind; function numbers lie below it.
    virtual int functionCount(int kind) const = 0;
    virtual QString expandMacros(int kind, int number) = 0;
    // 0 on success.
    virtual int evalGraphFunction(int slot, int biasSet, int number, const QString& definition) = 0;
    virtual int evalImpurityFunction(int slot, int number, const QString& definition) = 0;
    // A message box naming the function.
    virtual void reportEvalError(int kind, int number, int code) = 0;
    virtual void setCurrentKind(int kind) = 0;
};

// What the plug-in calls in layers that are installed at start-up: the 2D
// view and its tool manager, the data layer's file opener, kind detection
// and loaders, and the user-functions store. Each is a registry kind; while
// one is not provided the plug-in does without it as its comment says.
struct PluginServices {
    // A new 2D view. Unset: no view (createView gives none).
    std::function<CView*(Zp5d::CAbstractViewManager* manager, int width, int height)> makeView;
    // The one tool manager of the 2D views. Unset: none is made.
    std::function<ToolMgr*(QWidget* parent)> makeToolManager;
    // Loads a data file into new slots and returns a new plot, or none with
    // *failed set after reporting the failure itself. Unset: every file fails.
    std::function<Plot*(QtZpApp* monitor, std::vector<Plot*>* plots, const QString& fileName, int option,
                        bool* failed, Plot* existing)>
        openFile;
    // The kind of a data file from its first lines: 2 structure, 4
    // statistics, 6 response surface, 7 user data, 8 technology, 11 HRX.
    // Unset: the load type the slot was filled with.
    std::function<int(const QString& fileName)> fileKind;
    // A user-functions store that has loaded the user's definitions. Unset:
    // no function is re-evaluated after a reload.
    std::function<std::unique_ptr<FunctionsStore>(QWidget* parent)> makeFunctionsStore;
};

// The services as the registry holds them now (a copy: replace an entry
// through the registry or setPluginServices, not through this).
const PluginServices pluginServices();
// Provides every entry (an empty one takes it away); returns the entries
// before.
PluginServices setPluginServices(const PluginServices& services);
// The slots of the table.
std::vector<Zp5d::RegistrySlot> pluginServicesSlots();
// Each entry is a registry kind; the functions above read and provide them all.
struct PluginMakeViewKind {
    using Provider = decltype(PluginServices::makeView);
    static constexpr const char* name = "zp2d.plugin.make-view";
};
struct PluginMakeToolManagerKind {
    using Provider = decltype(PluginServices::makeToolManager);
    static constexpr const char* name = "zp2d.plugin.make-tool-manager";
};
struct PluginOpenFileKind {
    using Provider = decltype(PluginServices::openFile);
    static constexpr const char* name = "zp2d.plugin.open-file";
};
struct PluginFileTypeKind {
    using Provider = decltype(PluginServices::fileKind);
    static constexpr const char* name = "zp2d.plugin.file-kind";
};
struct PluginMakeFunctionsStoreKind {
    using Provider = decltype(PluginServices::makeFunctionsStore);
    static constexpr const char* name = "zp2d.plugin.make-functions-store";
};
// Fills the plug-in's process-wide services (this struct's opener and kind
// detection, the plot services, the structure conversion's services and the
// renderers' measures); a slot a caller filled first is kept. The plug-in's
// constructor and the plug-in's start-up (Zp2d::install) call it.
void installPluginServices();

// The plot model's host while it lives: new plots join its monitor.
class CZP2DPlugin : public Zp5d::CPlugin, public PlotHost {
public:
    // Empties the slot table, then makes the technology and the monitor, and
    // installs itself as the plot model's host.
    CZP2DPlugin(Zp5d::MainWin* mainWindow, Zp5d::CAbstractViewManager* viewManager);
    // Frees every slot, then deletes the technology and the monitor.
    ~CZP2DPlugin() override;
    CZP2DPlugin(const CZP2DPlugin&) = delete;
    CZP2DPlugin& operator=(const CZP2DPlugin&) = delete;

    // The one instance, or none before it is made and after it is gone.
    static CZP2DPlugin* instance();

    // The framework's reset of a new plug-in: the monitor's reset.
    void init() override;
    // The first call also makes the tool manager. The view is not added to
    // the view manager here.
    Zp5d::CView* createView(Zp5d::CAbstractViewManager* manager, int width, int height) override;
    bool openStructure(KDBStructure* structure, Zp5d::CView* view, const Zp5d::CommandLineOptions* options,
                       const Zp5d::CommandLineRequest* request) override;
    bool load(const QString& fileName, KDBStructure* structure, Zp5d::CView* view,
              const Zp5d::CommandLineOptions* options, const Zp5d::CommandLineRequest* request) override;
    bool overlay(const QStringList& files, Zp5d::CView* view, const Zp5d::CommandLineRequest* request) override;

    // Whether the file can be overlaid: readable, and not a 3D structure file.
    bool canOpen(const QString& fileName);
    // One new view for every "load" line of a list file.
    void loadList(Zp5d::CAbstractViewManager* manager, const QString& fileName);

    void freeAllSlots();

    Zp5d::MainWin* mainWindow() const { return m_mainWindow; }
    Zp5d::CAbstractViewManager* viewManager() const { return m_viewManager; }
    QtZpApp* monitor() const { return m_monitor; }
    KTFTechnology* technology() const { return m_technology; }

    PlotMonitor* plotMonitor() const override;
    KTFTechnology* plotTechnology() const override { return m_technology; }

private:
    Zp5d::MainWin* m_mainWindow;
    Zp5d::CAbstractViewManager* m_viewManager;
    QtZpApp* m_monitor = nullptr;
    KTFTechnology* m_technology = nullptr;
};

} // namespace Zp2d
