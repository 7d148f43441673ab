/*
 * Builds the process-wide objects in the order Qt demands and takes them down again. The
 * constructor settles the OpenGL attributes and surface format before it makes the application
 * object, then registers itself as the receiver of remote requests. From then on a posted event
 * reaches processOldestRequest() through the application, which takes one message from the queue
 * and runs it; the message can come back through the request-host methods to open files or list
 * views. Functions that need the main window check for it, since it is made later than the
 * controller and can go earlier.
 */
#include <framework/shell/appcontroller.h>
#include <framework/shell/longwork.h>

#include <framework/shell/commandline.h>

#include <framework/preferences/saveonexit.h>

#include <framework/errors/errors.h>
#include <framework/comms/messagequeue.h>
#include <framework/views/renderingidle.h>
#include <framework/views/viewmanager.h>
#include <platform/dw_gldriver.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSplashScreen>
#include <QSurfaceFormat>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Zp5d {

namespace {

// The shell and the comms code each have their own constants for these events. If they drifted
// apart, an event posted under one number would fall into the default branch of
// CApplication::customEvent() and vanish silently.
static_assert(int(IpcSetupFailedEvent) == Comms::kIpcSetupFailedEventType, "one numbering of posted events");
static_assert(int(RemoteRequestEvent) == Comms::kRemoteRequestEventType, "one numbering of posted events");

// How long a notice stays in the status bar: long enough to read a path.
constexpr int kNoticeMilliseconds = 15000;

// The depth buffer every GL surface of the program asks for.
constexpr int kDepthBufferBits = 24;

// Set once the constructor has returned, so instance() is still null for anything called during
// construction.
CAppController* g_controller = nullptr;

// The main window is never deleted: it ends with the process. Holding it here
// keeps it (and what it owns) reachable after the controller is gone.
MainWin* g_processMainWindow = nullptr;

// Only the word in lower case switches to software OpenGL; the parser takes
// the option in any case and otherwise ignores it.
bool softwareOpenGLWord(int argc, char** argv)
{
    // Runs on the raw arguments because the answer is needed before the application object exists.
    // Index 0 is the program's name and is skipped.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "-nohw") == 0)
            return true;
    }
    return false;
}

} // namespace

const char* ApplicationVersionString() { return "5.0.22.R"; }

// One flag, kept by the preferences dialog whose check box sets it.
bool isSaveOnExitEnabled() { return saveSettingsOnExit(); }

void setSaveOnExitEnabled(bool enabled) { setSaveSettingsOnExit(enabled); }

void CAppConfiguration::readInstallRoot()
{
    const QString executableDir = QCoreApplication::applicationDirPath();
    const char* root = std::getenv("KORVANE");
    if (!root) {
        m_installRoot = executableDir;
        return;
    }
    const QString value = QFile::decodeName(root);
    // A variable that is set but empty, or that names a plain file, takes the warning path below.
    // Only the folder itself is tested, not the "exe" folder appended to it.
    if (!value.isEmpty() && QFileInfo(value).isDir()) {
        m_installRoot = value + QLatin1String("/exe");
        return;
    }
    const QKor::Error::Status status = Errors::undefinedEnvironmentVariable("KORVANE");
    // The last three texts go into one arg() call, which fills them in a single pass, so a "%1"
    // inside the folder name is not mistaken for a place marker. trimmed() drops any line end of
    // the text, keeping the folder on the same line.
    const QString line = QStringLiteral("%1: error code: %2\n%3: %4 (\"%5\" does not exist)\n")
                             .arg(QString::fromUtf8(status.module()))
                             .arg(status.code())
                             .arg(QString::fromUtf8(status.title()), QString::fromUtf8(status.text()).trimmed(), value);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    m_installRoot = executableDir;
}

CAppController* CAppController::create(int& argc, char** argv)
{
    if (!g_controller) {
        // argc is passed on by reference down to QApplication, which keeps using it, so the
        // caller's argc and argv must outlive the controller.
        g_controller = new CAppController(argc, argv);
        CShellServices::setInstance(g_controller);
        Comms::CRequestHost::setInstance(g_controller);
    }
    return g_controller;
}

CAppController* CAppController::instance() { return g_controller; }

void CAppController::destroy()
{
    CAppController* controller = g_controller;
    // Cleared before the delete, so code run by the destructors finds no controller instead of a
    // half-destroyed one. A second destroy() deletes a null pointer, which does nothing.
    g_controller = nullptr;
    // Another host may have been set in the meantime; only our own registration is withdrawn.
    if (Comms::CRequestHost::instance() == controller)
        Comms::CRequestHost::setInstance(nullptr);
    delete controller;
}

// The queue is made before the application object, so it is there before any event can ask for a
// request.
CAppController::CAppController(int& argc, char** argv) : m_requestQueue(new Comms::CMessageQueue)
{
    // Qt reads this attribute and the default format when the application object and its first
    // contexts are made, so both must be set above that line.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setDepthBufferSize(kDepthBufferBits);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    if (softwareOpenGLWord(argc, argv)) {
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
        // The attribute means nothing to the X11 platform; Mesa reads this.
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    }
    QSurfaceFormat::setDefaultFormat(format);
    m_application = new CApplication(argc, argv);
    // The application made the contexts' shared one (the attribute above):
    // the GL driver is loaded from here on, and stays so while the canvas
    // maker's thread, the exit handlers and the leak check may reach it.
    DW_keepGLDriverLoaded();
    // Qt calls post routines from the application object's destructor, so queued rendering is
    // finished during the delete in ~CAppController().
    qAddPostRoutine(finishQueuedRendering);
    m_application->setRemoteRequests(this);
}

// The plug-ins and the splash screen are not deleted here: releasePlugins() and finishSplash() do
// that and belong before destroy().
CAppController::~CAppController()
{
    delete m_configuration;
    delete m_requestQueue;
    // customEvent() tests this pointer, so a request event delivered while the application object
    // goes down is dropped.
    m_application->setRemoteRequests(nullptr);
    delete m_application;
}

void CAppController::createSplash()
{
    if (!m_splash)
        m_splash = new QSplashScreen(QPixmap(QStringLiteral(":/images/zp5d_splashscreen.png")), Qt::WindowFlags());
    m_splash->show();
}

void CAppController::showSplashMessage(const QString& text)
{
    if (!m_splash)
        return;
    m_splash->showMessage(text, Qt::AlignLeft | Qt::AlignBottom, Qt::black);
    // Lets the message be painted while start-up is still busy and no event loop runs. Other
    // pending events are delivered too, so callers must be ready for that.
    QCoreApplication::processEvents();
}

void CAppController::finishSplash()
{
    if (!m_splash)
        return;
    // QSplashScreen::finish() waits until the given window is displayed, so the window should have
    // been shown before this call.
    m_splash->finish(m_mainWindow);
    delete m_splash;
    m_splash = nullptr;
}

void CAppController::createConfiguration()
{
    m_configuration = new CAppConfiguration;
    m_configuration->readInstallRoot();
}

MainWin* CAppController::createMainWindow()
{
    m_mainWindow = new MainWin;
    g_processMainWindow = m_mainWindow;
    return m_mainWindow;
}

void CAppController::forgetMainWindow(MainWin* window)
{
    // Compared first, so the end of some other window does not clear the pointers to the current
    // one.
    if (m_mainWindow == window)
        m_mainWindow = nullptr;
    if (g_processMainWindow == window)
        g_processMainWindow = nullptr;
}

CViewManager* CAppController::viewManager() const
{
    return m_mainWindow ? m_mainWindow->viewManager() : nullptr;
}

void CAppController::registerPlugins()
{
    const Registry& makers = registry();
    // With no maker registered the field stays null. It is filled before init() runs, so init()
    // can already find the plug-in through the controller. A maker that returned null is asked
    // again on the next call.
    if (!m_plugin2D && makers.find<Plugin2DKind>()) {
        m_plugin2D = (*makers.find<Plugin2DKind>())(m_mainWindow, viewManager());
        if (m_plugin2D)
            m_plugin2D->init();
    }
    if (!m_plugin3D && makers.find<Plugin3DKind>()) {
        m_plugin3D = (*makers.find<Plugin3DKind>())(m_mainWindow, viewManager());
        if (m_plugin3D)
            m_plugin3D->init();
    }
}

void CAppController::releasePlugins()
{
    // Held in locals so that plugin2D() and plugin3D() already give null while the destructors
    // run.
    CPlugin2D* plugin2D = m_plugin2D;
    CPlugin* plugin3D = m_plugin3D;
    m_plugin2D = nullptr;
    m_plugin3D = nullptr;
    delete plugin2D;
    delete plugin3D;
}

QWidget* CAppController::splashScreen() const { return m_splash; }

void CAppController::showNotice(const QString& text)
{
    if (m_mainWindow)
        m_mainWindow->showNotice(text, kNoticeMilliseconds);
}

void CAppController::processOldestRequest()
{
    // A held request leaves the queue and the counter untouched.
    if (RemoteRequestsWait::holdRequest())
        return;
    if (m_runningRequest) {
        ++m_deferredRequests;
        return;
    }
    Comms::CMessage* message = m_requestQueue->take();
    if (!message)
        return;
    // Its destructor also runs when process() throws, so an exception cannot leave the flag set
    // and block later requests. Example: two events arrive while a request runs, the counter
    // reaches 2, and at the end two fresh events are posted, each taking one message. Posting only
    // queues them, so the next request starts from the event loop and not from inside this one.
    struct Running {
        CAppController* controller;
        explicit Running(CAppController* c) : controller(c) { controller->m_runningRequest = true; }
        ~Running()
        {
            controller->m_runningRequest = false;
            for (; controller->m_deferredRequests > 0; --controller->m_deferredRequests)
                QCoreApplication::postEvent(controller->m_application, new QEvent(QEvent::Type(RemoteRequestEvent)));
        }
    } running(this);
    message->process();
}

CView* CAppController::openRemoteFile(const QString& nativePath, const QString& subTitle)
{
    // An empty subtitle leaves the request's field at its default, as if none had been given.
    CommandLineRequest request;
    if (!subTitle.isEmpty())
        request.subTitle = subTitle;
    return openFile(nativePath, CommandLineOptions::instance(), &request, true);
}

std::vector<CView*> CAppController::allViews() const
{
    std::vector<CView*> all;
    if (CViewManager* manager = viewManager())
        all = manager->views();
    return all;
}

QString CAppController::parentReference() const
{
    const CommandLineOptions* options = CommandLineOptions::instance();
    return options ? options->parentReference : QString();
}

void CAppController::closeMainWindow()
{
    // QWidget::close() sends a close event, which the window may refuse, so it can still be open
    // afterwards.
    if (m_mainWindow)
        m_mainWindow->close();
}

} // namespace Zp5d
