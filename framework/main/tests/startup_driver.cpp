// Runs the program's start-up and shut-down in a process of its own, so that
// the tests can watch what only a whole run shows: the splash screen, the
// window size, a remote request left at closing, the order of the shut-down
// and what it saves. Prints one "key=value" line per observation.
//
//   startup_driver attributes WORDS...   the OpenGL attributes the controller sets
//   startup_driver run WORDS...          a whole interactive run, closed after start-up
//   startup_driver run-solid WORDS...    the same with the solid-colour test plug-in
//   startup_driver shutdown [nosave]     the shut-down services with a stand-in server
//   startup_driver box batch WORDS...    a box shown in a batch run (WORDS: its command line)
//   startup_driver box request WORDS...  a box shown while a remote request runs, then closed

#include <testsupport/test_start.h>

#include <framework/shell/appcontroller.h>
#ifdef ZP5D_TEST_PLUGIN
#include <framework/main/testplugin/solidplugin.h>
#endif
#include <framework/shell/commandline.h>
#include <framework/shell/mainwin.h>
#include <framework/comms/messagequeue.h>
#include <framework/errors/reporter.h>
#include <framework/errors/unattended.h>
#include <framework/shell/startup.h>
#include <framework/settings/store.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSemaphore>
#include <QSplashScreen>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <functional>
#include <vector>

namespace {

using namespace Zp5d;

// How long after the main window is shown the run mode looks at it and
// closes it: the "-geom" resize and the deferred task come first.
constexpr int kLookAfterMilliseconds = 400;
// Ends a box that no guard closed. No race with the guard, which decides as
// the box is shown, before any timer can fire: no speed is measured.
constexpr int kUnguardedBoxMs = 3000;
// Looks put off while the command line's image is not yet written: a run
// that never writes it still ends.
constexpr int kImageWaitsAtMost = 50;

QStringList g_log;

void print(const char* key, const QString& value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

class LoggingPlugin : public CPlugin2D {
public:
    explicit LoggingPlugin(const char* name) : m_name(QLatin1String(name)) { g_log << m_name + " made"; }
    ~LoggingPlugin() override { g_log << m_name + " deleted"; }
    void init() override { g_log << m_name + " init"; }
    CView* createView(CAbstractViewManager*, int, int) override { return nullptr; }
    bool openStructure(KDBStructure*, CView*, const CommandLineOptions*, const CommandLineRequest*) override
    {
        return false;
    }
    bool load(const QString&, KDBStructure*, CView*, const CommandLineOptions*, const CommandLineRequest*) override
    {
        return false;
    }
    bool overlay(const QStringList&, CView*, const CommandLineRequest*) override { return false; }
    bool canOpen(const QString&) override { return false; }
    void loadList(CAbstractViewManager*, const QString&) override {}

private:
    QString m_name;
};

class CountingRequest : public Comms::CMessage {
public:
    int runs = 0;

protected:
    void execute() override { ++runs; }
};

// Counts the splash screens that are shown, and runs a task once the main
// window is shown (start-up may process events long before that).
class ShowWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (qobject_cast<QSplashScreen*>(watched))
                ++splashes;
            if (onMainWindowShown && dynamic_cast<MainWin*>(watched)) {
                QTimer::singleShot(kLookAfterMilliseconds, onMainWindowShown);
                onMainWindowShown = nullptr;
            }
        }
        return false;
    }
    int splashes = 0;
    std::function<void()> onMainWindowShown;
};

// Stands in for the inter-process server: runs until it is stopped, and
// says whether the stop or its own time limit ended it.
class StandInServer : public QThread {
public:
    QSemaphore stop;
    bool stoppedByShutdown = false;

protected:
    void run() override { stoppedByShutdown = stop.tryAcquire(1, 5000); }
};

void registerLoggingPlugins()
{
    registry().provide<Plugin2DKind>([](MainWin*, CViewManager*) { return new LoggingPlugin("2D"); });
    registry().provide<Plugin3DKind>([](MainWin*, CViewManager*) { return new LoggingPlugin("3D"); });
}

int attributes(int& argc, char** argv)
{
    CAppController::create(argc, argv);
    print("software", QString::number(QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL)));
    print("libgl", QString::fromLocal8Bit(qgetenv("LIBGL_ALWAYS_SOFTWARE")));
    print("share", QString::number(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)));
    CAppController::destroy();
    return 0;
}

int run(int& argc, char** argv, bool solid)
{
#ifdef ZP5D_TEST_PLUGIN
    if (solid)
        ZpTest::registerSolidPlugins();
    else
        registerLoggingPlugins();
#else
    if (solid)
        return 3;
    registerLoggingPlugins();
#endif
    // Made here first so that the test can watch the application; the run
    // itself finds the controller and goes on with it.
    CAppController* controller = CAppController::create(argc, argv);
    ShowWatcher watcher;
    controller->application()->installEventFilter(&watcher);
    static CountingRequest request;
    // Looks once the event loop runs (start-up processes events before it,
    // and a window closed then would not end the loop).
    static std::function<void()> look;
    static int waitsForImage = 0;
    look = [controller] {
        if (QThread::currentThread()->loopLevel() == 0) {
            QTimer::singleShot(kLookAfterMilliseconds, look);
            return;
        }
        // The command line's image is written by the deferred start-up,
        // whose opening processes events: on a busy machine this look came
        // first and closed the window before the image was taken.
        const CommandLineOptions* options = CommandLineOptions::instance();
        if (options && options->hasImageFile() && !QFileInfo::exists(options->imageFile)
            && ++waitsForImage < kImageWaitsAtMost) {
            QTimer::singleShot(kLookAfterMilliseconds, look);
            return;
        }
        MainWin* window = controller->mainWindow();
        const QSize area = window->viewManager()->contentsRect().size();
        print("view-area", QString("%1x%2").arg(area.width()).arg(area.height()));
        print("window", QString("%1x%2").arg(window->width()).arg(window->height()));
        print("visible", QString::number(window->isVisible()));
        controller->requestQueue()->post(&request);
        window->close();
    };
    watcher.onMainWindowShown = look;
    const int rc = runApplication(argc, argv);
    print("rc", QString::number(rc));
    print("splash-shown", QString::number(watcher.splashes));
    print("request-run", QString::number(request.runs));
    print("request-completed", QString::number(request.isCompleted()));
    print("log", g_log.join(','));
    return 0;
}

// The box a part of the program would show: the guard that start-up
// installed must close it and fail the run, so that exec() returns. Without
// the guard the box is ended after kUnguardedBoxMs, which the tests see: the
// absence shows in seconds, not at the tests' hang bound.
void showBox()
{
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            print("box-waited", "1");
            box->close();
        }
    });
    fallback.start(kUnguardedBoxMs);
    QMessageBox::information(nullptr, QStringLiteral("Anyone there?"), QStringLiteral("A box that waits for a click."));
    print("box-returned", "1");
}

int box(int& argc, char** argv, bool whileRequest)
{
    registerLoggingPlugins();
    CAppController* controller = CAppController::create(argc, argv);
    ShowWatcher watcher;
    controller->application()->installEventFilter(&watcher);
    if (whileRequest) {
        // Once the window is up and the event loop runs (a window closed
        // before would not end it), as a remote request would meet it.
        static std::function<void()> look;
        look = [controller] {
            if (QThread::currentThread()->loopLevel() == 0) {
                QTimer::singleShot(kLookAfterMilliseconds, look);
                return;
            }
            {
                ReportCollector request;
                showBox();
            }
            controller->mainWindow()->close();
        };
        watcher.onMainWindowShown = look;
    } else {
        // The batch run ends inside the deferred start-up: shown before it.
        QTimer::singleShot(0, controller->application(), &showBox);
    }
    const int rc = runApplication(argc, argv);
    print("rc", QString::number(rc));
    return rc;
}

int shutdown(bool save)
{
    static char program[] = "startup_driver";
    static char nosplash[] = "-nosplash";
    static char nokipc[] = "-nokipc";
    static char* words[] = {program, nosplash, nokipc, nullptr};
    static int count = 3;
    registerLoggingPlugins();
    CAppController* controller = startProgram(count, words);
    CommandLineOptions::instance()->parse(count, words);
    makeMainWindow(controller, *CommandLineOptions::instance());

    // late: reaches the queue after the drain, while the server is stopped.
    CountingRequest first, second, late;
    controller->requestQueue()->post(&first);
    controller->requestQueue()->post(&second);
    auto* server = new StandInServer;
    QPointer<QThread> watched(server);
    server->start();
    bool runningAtStop = false;
    setSaveOnExitEnabled(save);
    shutDownServices(controller, server, [&] {
        runningAtStop = server->isRunning();
        controller->requestQueue()->post(&late);
        server->stop.release();
    }, nullptr);
    print("running-at-stop", QString::number(runningAtStop));
    print("server-deleted", QString::number(watched.isNull()));
    print("requests-run", QString::number(first.runs + second.runs));
    print("requests-completed", QString::number(first.isCompleted() + second.isCompleted()));
    print("late-request", QString("%1 run, %2 completed").arg(late.runs).arg(late.isCompleted()));
    print("closing", QString::number(controller->isClosing()));
    print("saved", QString::number(Settings::CNativeStore().contains("MainWindow/LayoutStrategy")));
    print("log", g_log.join(','));
    CommandLineOptions::destroy();
    CAppController::destroy();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    // Not the start-up of the widget tests: the modal guard the box rows see
    // is the one the program's own start installs.
    ZpTest::prepareGuiTestProcessWithoutModalGuard();
    const char* mode = argv[1];
    // The mode word is not the program's: the rest reads as its command line.
    argv[1] = argv[0];
    int rest = argc - 1;
    char** words = argv + 1;
    if (std::strcmp(mode, "attributes") == 0)
        return attributes(rest, words);
    if (std::strcmp(mode, "run") == 0 || std::strcmp(mode, "run-solid") == 0)
        return run(rest, words, std::strcmp(mode, "run-solid") == 0);
    if (std::strcmp(mode, "box") == 0 && argc > 2) {
        // The way word is not the program's either.
        const bool whileRequest = std::strcmp(argv[2], "request") == 0;
        argv[2] = argv[0];
        --rest;
        return box(rest, words + 1, whileRequest);
    }
    if (std::strcmp(mode, "shutdown") == 0)
        return shutdown(!(argc > 2 && std::strcmp(argv[2], "nosave") == 0));
    return 2;
}
