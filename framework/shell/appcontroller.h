#pragma once
// The application controller: the process-wide owner of the main window, the
// remote-request queue, the application object, the splash screen, the
// installation configuration and the two plug-ins, and the place where files
// are opened into views. Created once at start-up, destroyed at shut-down.

#include <framework/shell/appshellservices.h>
#include <framework/shell/application.h>
#include <framework/shell/mainwin.h>

#include <framework/views/plugin.h>
#include <framework/registry/registry.h>
#include <framework/comms/requesthost.h>

#include <QString>
#include <QStringList>

#include <functional>

class QSplashScreen;

namespace Zp5d {

class CAbstractViewManager;
class CView;
class CViewManager;

namespace Comms {
class CMessageQueue;
}

// What the shell asks of the 2D plug-in beyond the plug-in interface.
class CPlugin2D : public CPlugin {
public:
    // Whether the plug-in accepts the file for an overlay.
    virtual bool canOpen(const QString& path) = 0;
    // Opens each file a list file names in a new view.
    virtual void loadList(CAbstractViewManager* manager, const QString& path) = 0;
};

// Make the plug-ins from the main window and its view manager. Each plug-in's
// install provides its maker in the registry before start-up; without one,
// files of that kind do not open.
using Plugin2DMaker = std::function<CPlugin2D*(MainWin* window, CViewManager* manager)>;
using Plugin3DMaker = std::function<CPlugin*(MainWin* window, CViewManager* manager)>;
struct Plugin2DKind {
    using Provider = Plugin2DMaker;
    static constexpr const char* name = "zp5d.plugin-2d";
};
struct Plugin3DKind {
    using Provider = Plugin3DMaker;
    static constexpr const char* name = "zp5d.plugin-3d";
};

// The product's version text.
const char* ApplicationVersionString();

// Whether the preferences are written at exit: true when the program starts;
// only the preferences dialog's check box changes it. Never stored.
bool isSaveOnExitEnabled();
void setSaveOnExitEnabled(bool enabled);

// The installation root, reported at start-up; nothing reads it later.
class CAppConfiguration {
public:
    // "$KORVANE/exe" when the variable names an existing folder. Unset, the
    // root is the folder of the running executable (the tree it runs from),
    // silently. Set to a folder that does not exist, the undefined-variable
    // warning (code 37) goes to standard error, its title and text apart and
    // the folder named, and the executable's folder is used.
    void readInstallRoot();
    const QString& installRoot() const { return m_installRoot; }

private:
    QString m_installRoot;
};

class CAppController : public CAppShellServices, public CRemoteRequests, public Comms::CRequestHost {
public:
    // Does nothing when the controller exists. Sets the OpenGL attributes and
    // the default surface format, then makes the application object.
    static CAppController* create(int& argc, char** argv);
    static CAppController* instance();
    static void destroy();

    // Null before createMainWindow (and for the error reporter: no parent).
    MainWin* mainWindow() const override { return m_mainWindow; }
    Comms::CMessageQueue* requestQueue() const override { return m_requestQueue; }
    CApplication* application() const { return m_application; }
    QSplashScreen* splash() const { return m_splash; }
    CAppConfiguration* configuration() const { return m_configuration; }
    CPlugin2D* plugin2D() const { return m_plugin2D; }
    CPlugin* plugin3D() const { return m_plugin3D; }
    bool isClosing() const override { return m_closing; }
    void setClosing() { m_closing = true; }

    // The splash screen: made and shown, a message at its bottom left, and
    // finished on the main window (then deleted). Without one, no-ops.
    void createSplash();
    void showSplashMessage(const QString& text);
    void finishSplash();

    void createConfiguration();
    // Makes the main window; the caller runs its init().
    MainWin* createMainWindow();
    // The window's destructor tells the controller it is gone.
    void forgetMainWindow(MainWin* window);

    // The 2D plug-in, then the 3D one, each made once and initialised.
    void registerPlugins();
    // Clears both fields, then deletes the 2D and then the 3D plug-in.
    void releasePlugins();

    // Opens a file into a new view of the plug-in that fits it; null when
    // none could. A remote open leaves the recent files and the working
    // directory alone.
    CView* openFile(const QString& path, const CommandLineOptions* options, const CommandLineRequest* request,
                    bool remote);
    // Whether the last openFile that gave null still did what its file is for
    // (a technology file applied to the views already open).
    bool lastOpenApplied() const { return m_lastOpenApplied; }
    // Shows a structure made inside the program (it stays the caller's).
    CView* openStructure(KDBStructure* structure, const CommandLineOptions* options,
                         const CommandLineRequest* request);
    // Overlays 2D data files onto the one selected 2D view or a new one.
    bool overlayFiles(const QStringList& files, const CommandLineRequest* request);

    // CShellServices
    QWidget* splashScreen() const override;
    // In the main window's status bar, for a while.
    void showNotice(const QString& text) override;
    // CRemoteRequests: one request per event, never one inside another (a
    // request that processes events, as a structure read does, leaves the
    // next one for its own event).
    void processOldestRequest() override;

    // Comms::CRequestHost
    CView* openRemoteFile(const QString& nativePath, const QString& subTitle) override;
    std::vector<CView*> allViews() const override;
    QString parentReference() const override;
    void closeMainWindow() override;

    CAppController(const CAppController&) = delete;
    CAppController& operator=(const CAppController&) = delete;

private:
    CAppController(int& argc, char** argv);
    ~CAppController() override;

    CViewManager* viewManager() const;
    // openFile's two kinds of file: a view of the file, or null (said why).
    // Each owns what it builds until it returns the view, so that a failure
    // thrown from inside frees it.
    CView* openStructureFile(const QString& path, const CommandLineOptions* options,
                             const CommandLineRequest* request);
    CView* openDataFile(const QString& path, const CommandLineOptions* options, const CommandLineRequest* request);

    MainWin* m_mainWindow = nullptr;
    Comms::CMessageQueue* m_requestQueue = nullptr;
    CApplication* m_application = nullptr;
    QSplashScreen* m_splash = nullptr;
    CAppConfiguration* m_configuration = nullptr;
    CPlugin2D* m_plugin2D = nullptr;
    CPlugin* m_plugin3D = nullptr;
    bool m_closing = false;
    bool m_lastOpenApplied = false;
    // A remote request is running; events for others that arrive meanwhile
    // are counted and posted again when it ends.
    bool m_runningRequest = false;
    int m_deferredRequests = 0;
};

} // namespace Zp5d
