#pragma once
// Start-up and shut-down of the program, in their fixed orders: resources,
// version record, controller, options, window icon, command line, splash,
// configuration, main window, plug-ins, the interactive window or the batch
// GL context, the deferred command-line requests and the inter-process
// server; after the event loop, the orderly shut-down. The program's main
// is runApplication().

#include <errorstatus/status.h>

#include <QSize>

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QThread;

namespace Zp5d {

class CAppController;
class CommandLineOptions;
class MainWin;

// Runs the whole program; returns the exit code of main.
int runApplication(int& argc, char** argv);

// The start that every run makes before its command line is parsed, and the
// tests' start of the program too (framework/shell/tests/testprogram.h), so
// that the two cannot drift: the file-name codec, the resources, the version
// record, the controller with the application object, the modal guard, the
// options (made, not parsed) and the window icon.
CAppController* startProgram(int& argc, char** argv);
// The configuration, the main window (four fifths of the desktop unless
// "-geom" gave the size) and the plug-ins, with the splash screen's messages
// when there is one.
MainWin* makeMainWindow(CAppController* controller, const CommandLineOptions& options);

// Interactive when noExit, or when neither an image nor a cut was asked for.
bool isInteractiveRun(bool noExit, bool hasImageFile, bool hasCutRequest);
// Four fifths of each side of the available desktop, fractions dropped.
QSize defaultWindowSize(const QSize& availableDesktop);
// There is no parent console to attach to on this platform: false.
bool attachParentConsole();

// Shows the main window with its stored geometry and state; a valid "-geom"
// then sizes the view area, not the window.
void showInteractiveWindow(MainWin* window, const CommandLineOptions& options);

// The off-screen OpenGL context of a batch run and its surface, current from
// creation when the driver could make them; the main window is never shown
// in a batch run.
class CBatchGL {
public:
    CBatchGL();
    // Surface first, then the context.
    ~CBatchGL();
    CBatchGL(const CBatchGL&) = delete;
    CBatchGL& operator=(const CBatchGL&) = delete;

    QOpenGLContext* context() const { return m_context; }
    QOffscreenSurface* surface() const { return m_surface; }
    // Context and surface made, and the context current.
    bool isCurrent() const { return m_current; }

private:
    QOpenGLContext* m_context;
    QOffscreenSurface* m_surface;
    bool m_current = false;
};

// Makes the batch context current and initialises the view manager's GL
// state without its widget ever being shown. Null, with the reason on
// standard error, when the graphics driver cannot do either.
std::unique_ptr<CBatchGL> startBatchRendering(MainWin* window);

// How a run ends whose batch rendering could not start.
constexpr int kBatchGLFailedExitCode = 1;
// How a run ends whose event loop ended well but whose shut-down could not
// save the preferences.
constexpr int kShutDownFailedExitCode = 1;

// The deferred start-up task: the command-line requests, then, when asked
// for, the inter-process server thread (returned; null when none).
QThread* runDeferredStartup(int argc, char** argv);

// Shut-down up to the plug-ins: closing flag, preferences when the
// save-on-exit flag is set, queued requests completed unrun (and the queue
// closed, so later ones are answered at once), the server
// stopped (stopServer shuts its broker down) and deleted, the batch GL
// objects, the plug-ins. The options and the controller go after it. False
// when the preferences could not be saved (the cause reported, in a box only
// when someone is there: never after a launcher's shutdown).
bool shutDownServices(CAppController* controller, QThread* serverThread, const std::function<void()>& stopServer,
                      std::unique_ptr<CBatchGL> batchGL);
// shutDownServices, then the options and the controller with the
// application object; false as shutDownServices.
bool endProgram(CAppController* controller, QThread* serverThread, const std::function<void()>& stopServer,
                std::unique_ptr<CBatchGL> batchGL);

// Shows the status that ended the run: the "Exit" box of the old style,
// without parent. Replaceable so that tests never block (null restores it).
using ExceptionBox = std::function<void(const QKor::Error::Status& status)>;
void setExceptionBox(ExceptionBox box);
void showExceptionBox(const QKor::Error::Status& status);

// Runs body under the two handlers of main: an error status is shown in the
// exception box (on standard error when nobody is there) and logged, any
// other exception logged; both give -1.
int runGuarded(const std::function<int()>& body);

} // namespace Zp5d
