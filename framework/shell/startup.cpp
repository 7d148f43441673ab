#include <framework/shell/startup.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/shell/commandlinerequests.h>
#include <framework/shell/fileopening.h>
#include <framework/shell/localfilenames.h>
#include <framework/shell/mainwin.h>

#include <version/dw_version.h>
#include <framework/comms/messagequeue.h>
#include <framework/errors/reporter.h>
#include <framework/errors/savefailure.h>
#include <framework/resources/resources.h>
#include <framework/comms/serverthread.h>
#include <framework/settings/settings.h>
#include <framework/errors/shellservices.h>
#include <framework/errors/unattended.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>

#include <cstdio>
#include <exception>

#ifndef ZP_BUILD_USER
#define ZP_BUILD_USER ""
#endif

namespace Zp5d {

namespace {

// The pause between the start of the event loop and the command-line work
// of a shown window; a batch run has no window to settle and starts at once.
constexpr int kDeferredStartupMilliseconds = 10;
// The window takes this fraction of the desktop when "-geom" gives no size.
constexpr int kDesktopShareNumerator = 4;
constexpr int kDesktopShareDenominator = 5;
// Batch GL surfaces ask for the same depth buffer as the windows.
constexpr int kDepthBufferBits = 24;

DW_VersionRecord g_versionRecord;

ExceptionBox& exceptionBoxSlot()
{
    static ExceptionBox box;
    return box;
}

QString trStartup(const char* text) { return QCoreApplication::translate("Zephrane5D", text); }

QSurfaceFormat batchFormat()
{
    QSurfaceFormat format;
    format.setDepthBufferSize(kDepthBufferBits);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

} // namespace

bool isInteractiveRun(bool noExit, bool hasImageFile, bool hasCutRequest)
{
    return noExit || (!hasImageFile && !hasCutRequest);
}

QSize defaultWindowSize(const QSize& availableDesktop)
{
    return QSize(availableDesktop.width() * kDesktopShareNumerator / kDesktopShareDenominator,
                 availableDesktop.height() * kDesktopShareNumerator / kDesktopShareDenominator);
}

bool attachParentConsole() { return false; }

void showInteractiveWindow(MainWin* window, const CommandLineOptions& options)
{
    window->show();
    Settings::CMainWindow& prefs = Settings::CMainWindow::instance();
    const QByteArray geometry = prefs.geometry().value();
    const QByteArray state = prefs.windowState().value();
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    if (!state.isEmpty())
        window->restoreState(state, 0);
    QCoreApplication::processEvents();
    if (options.hasValidGeometry()) {
        const QSize wanted(options.width, options.height);
        window->resize(window->size() + (wanted - window->viewManager()->contentsRect().size()));
    }
}

CBatchGL::CBatchGL() : m_context(new QOpenGLContext), m_surface(new QOffscreenSurface)
{
    const QSurfaceFormat format = batchFormat();
    m_context->setFormat(format);
    if (!m_context->create())
        return;
    m_surface->setFormat(format);
    m_surface->create();
    m_current = m_surface->isValid() && m_context->makeCurrent(m_surface);
}

CBatchGL::~CBatchGL()
{
    if (QOpenGLContext::currentContext() == m_context)
        m_context->doneCurrent();
    delete m_surface;
    delete m_context;
}

std::unique_ptr<CBatchGL> startBatchRendering(MainWin* window)
{
    auto gl = std::make_unique<CBatchGL>();
    if (!gl->isCurrent()) {
        std::fputs("FATAL: Graphics driver cannot make an off-screen OpenGL context\n", stderr);
        return nullptr;
    }
    // The widget is never shown, so its own context never exists: the view
    // manager sets up its GL state in the batch context instead.
    if (!window->viewManager()->initializeGLWithoutWidget())
        return nullptr;
    return gl;
}

QThread* runDeferredStartup(int argc, char** argv)
{
    runCommandLineRequests();
    const CommandLineOptions* options = CommandLineOptions::instance();
    if (!options || !options->ipcEnabled() || options->parentReference.isEmpty())
        return nullptr;
    return Comms::startServerThread(argc, argv);
}

bool shutDownServices(CAppController* controller, QThread* serverThread, const std::function<void()>& stopServer,
                      std::unique_ptr<CBatchGL> batchGL)
{
    controller->setClosing();
    bool saved = true;
    if (isSaveOnExitEnabled()) {
        const QString cause = Settings::saveAll();
        if (!cause.isEmpty()) {
            reportError(cannotWriteFileBecause(Settings::CNativeStore().fileName(), cause));
            saved = false;
        }
    }
    Comms::CMessageQueue* queue = controller->requestQueue();
    while (!queue->isEmpty()) {
        if (Comms::CMessage* message = queue->take())
            message->complete();
    }
    // A request that reaches the queue from now until the ORB has stopped is
    // answered at once ("Failed"): the ORB's shutdown waits for every call
    // in progress, so one left waiting would hold the exit for ever.
    queue->close();
    if (serverThread) {
        if (serverThread->isRunning()) {
            stopServer();
            serverThread->wait();
        }
        delete serverThread;
    }
    // A view closed while a run held it and the program ended before the
    // run's end was served.
    destroyWaitingViews();
    batchGL.reset();
    controller->releasePlugins();
    return saved;
}

bool endProgram(CAppController* controller, QThread* serverThread, const std::function<void()>& stopServer,
                std::unique_ptr<CBatchGL> batchGL)
{
    const bool saved = shutDownServices(controller, serverThread, stopServer, std::move(batchGL));
    CommandLineOptions::destroy();
    CAppController::destroy();
    return saved;
}

void setExceptionBox(ExceptionBox box) { exceptionBoxSlot() = std::move(box); }

void showExceptionBox(const QKor::Error::Status& status)
{
    QMessageBox box(QMessageBox::Critical, trStartup("Zephrane: ") + QString::fromUtf8(status.title()),
                    QString::fromUtf8(status.text()), QMessageBox::NoButton, nullptr);
    QPushButton* exitButton = box.addButton(QCoreApplication::translate("Zephrane", "Exit"), QMessageBox::AcceptRole);
    box.setDefaultButton(exitButton);
    box.setEscapeButton(exitButton);
    runDialogOverNoView(&box);
}

int runGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const QKor::Error::Status& status) {
        if (const ExceptionBox& box = exceptionBoxSlot()) {
            box(status);
        } else if (isUnattended()) {
            // Nobody is there to press "Exit".
            tellUnattended(status);
        } else {
            showExceptionBox(status);
        }
        qDebug("%s", status.fullText());
        return -1;
    } catch (...) {
        qDebug("Zephrane: exception caught before exiting.");
        return -1;
    }
}

CAppController* startProgram(int& argc, char** argv)
{
    installFileNameCodec();
    registerResources();
    DW_registerVersion(&g_versionRecord, nullptr, "zephrane", ApplicationVersionString(), __DATE__ " " __TIME__,
                       ZP_BUILD_USER, "", DW_VERSION_APPLICATION, nullptr);
    attachParentConsole();
    CAppController* controller = CAppController::create(argc, argv);
    // Before anything could show a window: nobody answers one in a run that
    // ends on its own, a remote request or the exit a launcher began.
    installModalGuard(controller->application());
    CommandLineOptions::create();
    QIcon icon;
    for (const char* image : {":/icons/images/zephrane_48.png", ":/icons/images/zephrane_32.png",
                              ":/icons/images/zephrane_16.png"})
        icon.addFile(QLatin1String(image), QSize(), QIcon::Normal, QIcon::Off);
    QApplication::setWindowIcon(icon);
    return controller;
}

MainWin* makeMainWindow(CAppController* controller, const CommandLineOptions& options)
{
    // The messages show only on a splash screen that was made.
    controller->showSplashMessage(trStartup("Creating configuration..."));
    controller->createConfiguration();
    controller->showSplashMessage(trStartup("Creating main window..."));
    MainWin* window = controller->createMainWindow();
    window->init();
    if (!options.hasValidGeometry()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        window->resize(defaultWindowSize(screen ? screen->availableGeometry().size() : window->size()));
    }
    controller->registerPlugins();
    return window;
}

int runApplication(int& argc, char** argv)
{
    // A batch run's first structure file is read while Qt, the graphics
    // driver and the window start; waited for before any return below.
    // File names are the system's bytes: every one must decode and encode
    // to itself, whatever the locale (before the first name is decoded).
    installFileNameCodec();
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QFile::decodeName(argv[i]);
    EarlyStructureRead earlyRead(words);
    // With no display at all the toolkit would abort at its start. Help, the
    // usage and command-line errors need none and go to the terminal; an
    // unattended run goes on off-screen and ends with its own reason where it
    // needs the graphics driver; a window has nowhere to go.
    if (lacksAnyDisplay()) {
        if (!CommandLineOptions::endsAtParsing(words) && !isUnattendedCommandLine(words)) {
            std::fputs("No display to show the window on: set DISPLAY to an X server.\n", stderr);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    CAppController* controller = startProgram(argc, argv);
    CommandLineOptions* options = CommandLineOptions::instance();

    return runGuarded([&]() -> int {
        options->parse(argc, argv);
        if (options->showSplash())
            controller->createSplash();
        MainWin* window = makeMainWindow(controller, *options);
        if (options->showSplash()) {
            controller->finishSplash();
            QCoreApplication::processEvents();
        }
        std::unique_ptr<CBatchGL> batchGL;
        if (isInteractiveRun(options->noExit(), options->hasImageFile(), options->hasCutRequest()))
            showInteractiveWindow(window, *options);
        else if (!(batchGL = startBatchRendering(window))) {
            // The reason is on standard error; nothing was asked to run yet.
            controller->setClosing();
            controller->releasePlugins();
            CommandLineOptions::destroy();
            CAppController::destroy();
            return kBatchGLFailedExitCode;
        }
        window->updateActions();
        QCoreApplication::processEvents();

        QThread* serverThread = nullptr;
        QTimer::singleShot(batchGL ? 0 : kDeferredStartupMilliseconds, controller->application(),
                           [&serverThread, argc, argv] { serverThread = runDeferredStartup(argc, argv); });
        const int result = QApplication::exec();

        const bool saved = endProgram(controller, serverThread, &Comms::shutdownOrb, std::move(batchGL));
        // Settings that could not be kept are a failed run, said above.
        return result == 0 && !saved ? kShutDownFailedExitCode : result;
    });
}

} // namespace Zp5d
