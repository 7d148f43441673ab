// The application controller at work, with fake plug-ins in a batch GL
// context: start-up state, opening files on the reader thread (also while
// remote requests arrive), overlays, and the command-line request runner
// with its batch image.
#include <framework/shell/tests/apptest.h>
#include <framework/shell/tests/printqstring.h>

#include <framework/shell/commandlinerequests.h>
#include <framework/errors/errors.h>
#include <testsupport/file_size_limit.h>
#include <framework/shell/fileopening.h>
#include <framework/shell/longwork.h>
#include <framework/errors/printfile.h>
#include <framework/journal/journal.h>
#include <framework/shell/mainwin.h>
#include <framework/comms/messagequeue.h>
#include <framework/errors/reporter.h>
#include <framework/comms/serverthread.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/shell/startup.h>
#include <framework/worker/guithread.h>
#include <framework/worker/worker_pool.h>

#include <structuredb/kdb_structure.h>
#include <utility/dw_heap.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QPrinter>
#include <QTimer>
#include <QScreen>
#include <QSemaphore>
#include <QStatusBar>
#include <QTemporaryDir>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <framework/shell/tests/xinput.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZP_FREED(p) __asan_address_is_poisoned(p)
#endif

namespace ZpTest {
namespace {

using namespace Zp5d;

// How long the reader of the user-input test holds the GUI thread in its
// polling wait: long enough for a queued click to be seen if it were let through.
constexpr unsigned long kUserInputWindowMs = 300;

// A printer that writes a PDF file at 72 dots an inch: one page pixel a point.
void toPdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(72);
}

// The writing end of a named pipe while it lives: whoever opens the pipe to
// read is given these bytes and then the end of the input, so that a reader
// that should never have opened it is counted instead of hanging.
class PipeFeeder {
public:
    PipeFeeder(const QString& path, const QByteArray& bytes)
        : m_path(QFile::encodeName(path)), m_bytes(bytes), m_thread([this] { feed(); })
    {
    }
    ~PipeFeeder()
    {
        m_stop = true;
        m_thread.join();
    }
    // Times a reader was there to be fed.
    int feeds() const { return m_feeds; }

private:
    void feed()
    {
        for (; !m_stop; std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
            // Without a reader the open fails at once (ENXIO).
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                continue;
            ++m_feeds;
            const ssize_t written = ::write(fd, m_bytes.constData(), size_t(m_bytes.size()));
            (void)written;
            ::close(fd);
        }
    }

    const QByteArray m_path;
    const QByteArray m_bytes;
    std::atomic<int> m_feeds{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::vector<CView*> plotViews()
{
    std::vector<CView*> out;
    for (CView* v : viewManager()->views()) {
        if (v->type() != ViewTypeWelcome)
            out.push_back(v);
    }
    return out;
}

// Every test starts with only the welcome view and empty recent files.
class App : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeLog().clear();
        g().plugin2D->failLoad = g().plugin3D->failLoad = false;
        g().plugin2D->failOverlay = false;
        g().plugin2D->placeOnFailedOverlay = false;
        g().plugin2D->refused.clear();
        g().plugin2D->duringLoad = g().plugin3D->duringLoad = nullptr;
        Settings::CMainWindow::instance().recentFiles().clear();
        ASSERT_TRUE(viewManager()->isWelcomeOnly());
    }
    void TearDown() override
    {
        for (CView* v : plotViews())
            delete v;
        KDBFileReader::setReadFunction(nullptr);
    }
    static AppTestGlobals& g() { return appGlobals(); }
    QStringList recentFiles() const { return Settings::CMainWindow::instance().recentFiles().recentFiles().value(); }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(App, BatchStartSetsUpTheViewManagerWithoutAWindow)
{
    EXPECT_EQ(g().startupLog, QStringList({"2D made", "2D init", "3D made", "3D init"}));
    EXPECT_NE(ShaderLibrary::instance(), nullptr);
    ASSERT_NE(viewManager()->welcomeView(), nullptr);
    EXPECT_EQ(viewManager()->currentView(), nullptr);
    EXPECT_FALSE(controller()->mainWindow()->isVisible());
    ASSERT_NE(QOpenGLContext::currentContext(), nullptr);
    // The welcome view draws in the batch context.
    viewManager()->welcomeView()->render();
    EXPECT_NE(viewManager()->welcomeView()->textureId(), 0u);
    EXPECT_EQ(controller()->configuration()->installRoot(), QString::fromLocal8Bit(qgetenv("KORVANE")) + "/exe");
}

TEST_F(App, PluginsAreMadeTwoDFirstAndDeletedTwoDFirst)
{
    controller()->releasePlugins();
    EXPECT_EQ(controller()->plugin2D(), nullptr);
    EXPECT_EQ(controller()->plugin3D(), nullptr);
    controller()->registerPlugins();
    controller()->registerPlugins(); // made once
    EXPECT_EQ(fakeLog(), QStringList({"2D deleted", "3D deleted", "2D made", "2D init", "3D made", "3D init"}));
    EXPECT_EQ(controller()->plugin2D(), g().plugin2D);
}

TEST_F(App, StructuresGoToThePluginOfTheirDimension)
{
    CView* view2 = controller()->openFile(g().sample2D, CommandLineOptions::instance(), nullptr, false);
    ASSERT_NE(view2, nullptr);
    EXPECT_EQ(g().plugin2D->keptDimension, 2);
    CView* view3 = controller()->openFile(g().sample3D, CommandLineOptions::instance(), nullptr, false);
    ASSERT_NE(view3, nullptr);
    EXPECT_EQ(g().plugin3D->keptDimension, 3);
    EXPECT_EQ(fakeLog(), QStringList({"2D load " + g().sample2D, "3D load " + g().sample3D}));
    EXPECT_EQ(plotViews(), std::vector<CView*>({view2, view3}));
    EXPECT_EQ(recentFiles(), QStringList({g().sample3D, g().sample2D}));
    EXPECT_EQ(Settings::CGeneral::instance().workingDirectory(), QFileInfo(g().sample3D).absolutePath());
#ifdef ZP_FREED
    // The structure is gone when openFile returns: plug-ins copy what they keep.
    EXPECT_TRUE(ZP_FREED(g().plugin3D->lastStructure));
#endif
}

TEST_F(App, OtherFilesGoToTheTwoDPluginWithoutAStructure)
{
    const QString path = writeFile("curve.plt", "x y\n1 2\n");
    CView* view = controller()->openFile(path, CommandLineOptions::instance(), nullptr, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(fakeLog(), QStringList({"2D load " + path}));
    EXPECT_EQ(g().plugin2D->lastStructure, nullptr);

    // A named pipe goes to none: a reader would wait for a writer for ever.
    fakeLog().clear();
    const QString pipe = m_dir.filePath("pipe.plt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const PipeFeeder feeder(pipe, "x y\n1 2\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(controller()->openFile(pipe, CommandLineOptions::instance(), nullptr, false), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(pipe.toStdString()), std::string::npos) << err;
    EXPECT_NE(err.find("It is a FIFO (named pipe), not a regular file."), std::string::npos) << err;
    EXPECT_TRUE(fakeLog().isEmpty()) << fakeLog().join(", ").toStdString();
    EXPECT_EQ(feeder.feeds(), 0);
}

TEST_F(App, RecordingStartsAfterTheLoad)
{
    bool recordingDuringLoad = true;
    g().plugin3D->duringLoad = [&] { recordingDuringLoad = g().plugin3D->lastView->journal()->isRecording(); };
    CView* view = controller()->openFile(g().sample3D, CommandLineOptions::instance(), nullptr, false);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(recordingDuringLoad);
    EXPECT_TRUE(view->journal()->isRecording());
}

TEST_F(App, FailedLoadDeletesTheViewAndRemembersNothing)
{
    g().plugin2D->failLoad = true;
    EXPECT_EQ(controller()->openFile(g().sample2D, CommandLineOptions::instance(), nullptr, false), nullptr);
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    EXPECT_TRUE(recentFiles().isEmpty());
#ifdef ZP_FREED
    EXPECT_TRUE(ZP_FREED(g().plugin2D->lastStructure));
#endif
}

// What a refusal found when it was made: its text, and whether the open's
// structure and view were freed by then (a refusal that allocates while the
// failed open still holds its memory may fail again, and end the process).
struct RefusalSeen {
    int reports = 0;
    QString text;
    bool structureFreed = false;
    bool viewFreed = false;
};

// Watches the refusals of one open: the structure the reader filled and the
// view the plug-in was given, looked at as each refusal is made.
class RefusalWatch {
public:
    explicit RefusalWatch(FakePlugin* plugin) : m_plugin(plugin)
    {
        m_plugin->lastView = nullptr;
        m_previous = setReportSink([this](const QKor::Error::Status& status) {
            ++seen.reports;
            seen.text = QString::fromLatin1(status.fullText());
#ifdef ZP_FREED
            seen.structureFreed = !structure || ZP_FREED(structure.load());
            seen.viewFreed = !m_plugin->lastView || ZP_FREED(m_plugin->lastView);
#else
            seen.structureFreed = seen.viewFreed = true;
#endif
        });
    }
    ~RefusalWatch() { setReportSink(m_previous); }
    RefusalWatch(const RefusalWatch&) = delete;
    RefusalWatch& operator=(const RefusalWatch&) = delete;

    std::atomic<KDBStructure*> structure{nullptr};
    RefusalSeen seen;

private:
    FakePlugin* m_plugin;
    ReportSink m_previous;
};

// A failed allocation anywhere in an open, on whatever thread (the reader's,
// the GUI thread's load, the work thread or the pool the load hands work to,
// a call the work thread makes back to the GUI thread), is that file's
// refusal with the one reason, made after what the open built is freed.
TEST_F(App, AnOpenThatRunsOutOfMemoryIsRefusedOnceWhatItBuiltIsFreed)
{
    const auto fail = [] { throw std::bad_alloc(); };
    const struct {
        const char* where;
        bool threeD;
        bool readerFails;
        std::function<void()> duringLoad;
    } rows[] = {
        {"the reader's thread", false, true, nullptr},
        {"the 2D load on the GUI thread", false, false, fail},
        {"the 3D load on the work thread", true, false, [fail] { runOffGuiThread(fail); }},
        {"the 3D load on the pool", true, false, [fail] { runOnPool(4, 3, [fail](size_t) { fail(); }); }},
        {"a call from the work thread to the GUI thread", true, false,
         [fail] { runOffGuiThread([fail] { callOnGuiThread(fail); }); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        FakePlugin* plugin = row.threeD ? g().plugin3D : g().plugin2D;
        const QString file = row.threeD ? g().sample3D : g().sample2D;
        RefusalWatch watch(plugin);
        KDBFileReader::setReadFunction([&](KDBStructure* structure, const QByteArray& path) {
            watch.structure = structure;
            const bool read = structure->readFile(path.constData());
            if (row.readerFails)
                throw std::bad_alloc();
            return read;
        });
        plugin->duringLoad = row.duringLoad;
        EXPECT_EQ(controller()->openFile(file, CommandLineOptions::instance(), nullptr, false), nullptr);
        plugin->duringLoad = nullptr;
        EXPECT_EQ(watch.seen.reports, 1);
        EXPECT_TRUE(watch.seen.text.contains("Unable to read the file\n\"" + file + "\"")) << watch.seen.text.toStdString();
        EXPECT_TRUE(watch.seen.text.contains("There is not enough memory (std::bad_alloc).")) << watch.seen.text.toStdString();
        EXPECT_TRUE(watch.seen.structureFreed) << "the structure was still held when the refusal was made";
        EXPECT_TRUE(watch.seen.viewFreed) << "the view was still there when the refusal was made";
        EXPECT_TRUE(viewManager()->isWelcomeOnly());
        EXPECT_TRUE(recentFiles().isEmpty());
    }
}

// The reader refuses a file for want of memory itself (the structure
// library's own catch, with the same reason): what it read goes before the
// refusal is made.
TEST_F(App, AReadRefusedForMemoryIsFreedBeforeItsRefusal)
{
    RefusalWatch watch(g().plugin2D);
    KDBFileReader::setReadFunction([&](KDBStructure* structure, const QByteArray& path) {
        watch.structure = structure;
        structure->readFile(path.constData());
        structure->truncated = true;
        structure->readError = DW_memoryRanOutReason(DW_OutOfMemory("KDBGrowArray"));
        return false;
    });
    EXPECT_EQ(controller()->openFile(g().sample2D, CommandLineOptions::instance(), nullptr, false), nullptr);
    EXPECT_EQ(watch.seen.reports, 1);
    EXPECT_TRUE(watch.seen.text.contains("There is not enough memory (KDBGrowArray: out of memory).")) << watch.seen.text.toStdString();
    EXPECT_TRUE(watch.seen.structureFreed) << "the structure was still held when the refusal was made";
    EXPECT_TRUE(fakeLog().isEmpty()) << fakeLog().join(", ").toStdString();
}

TEST_F(App, RemoteOpensLeaveRecentFilesAndTheWorkingDirectory)
{
    Settings::CGeneral::instance().setWorkingDirectory("/somewhere");
    ASSERT_NE(controller()->openFile(g().sample2D, CommandLineOptions::instance(), nullptr, true), nullptr);
    EXPECT_TRUE(recentFiles().isEmpty());
    EXPECT_EQ(Settings::CGeneral::instance().workingDirectory(), "/somewhere");
}

TEST_F(App, WithoutThePluginNothingOpens)
{
    controller()->releasePlugins();
    EXPECT_EQ(controller()->openFile(g().sample2D, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(controller()->openFile(writeFile("a.plt", "1"), nullptr, nullptr, false), nullptr);
    EXPECT_FALSE(controller()->overlayFiles({"a.plt"}, nullptr));
    controller()->registerPlugins();
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
}

// A remote request that sets a flag when the GUI thread runs it.
class FlagRequest : public Comms::CMessage {
public:
    bool ran = false;
    std::function<void()> onRun;

protected:
    void execute() override
    {
        ran = true;
        if (onRun)
            onRun();
    }
};

TEST_F(App, RemoteRequestsRunWhileAStructureIsRead)
{
    // The reader holds until the request has run on the GUI thread; a GUI
    // thread that did not process events meanwhile would leave it waiting.
    QSemaphore requestRan;
    bool readerSawRequest = false;
    QByteArray bytes;
    KDBFileReader::setReadFunction([&](KDBStructure* structure, const QByteArray& path) {
        readerSawRequest = requestRan.tryAcquire(1, 10000);
        bytes = path;
        return structure->readFile(path.constData());
    });
    FlagRequest request;
    request.onRun = [&] { requestRan.release(); };
    controller()->requestQueue()->post(&request);
    CView* view = controller()->openFile(g().sample2D, CommandLineOptions::instance(), nullptr, false);
    EXPECT_TRUE(request.ran);
    EXPECT_TRUE(request.isCompleted());
    EXPECT_TRUE(readerSawRequest);
    // A request left queued would outlive this test.
    while (Comms::CMessage* left = controller()->requestQueue()->take())
        left->complete();
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(bytes, QFile::encodeName(g().sample2D));
}

TEST_F(App, RemoteRequestsNeverRunInsideOneAnother)
{
    // A request that processes events (a structure read does) must not run
    // the next one inside itself: they would run out of order, and the
    // inner one could delete what the outer one is using.
    FlagRequest first, second;
    bool secondRanInsideFirst = true;
    first.onRun = [&] {
        controller()->requestQueue()->post(&second);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        secondRanInsideFirst = second.ran;
    };
    controller()->requestQueue()->post(&first);
    for (QDeadlineTimer deadline(10000); !second.ran && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(first.ran);
    EXPECT_FALSE(secondRanInsideFirst);
    EXPECT_TRUE(second.ran);
    EXPECT_TRUE(second.isCompleted());
}

// Counts the mouse presses that reach it.
class ClickTarget : public QWidget {
public:
    std::atomic<int> presses{0};

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_F(App, UserInputWaitsUntilTheStructureIsRead)
{
    ClickTarget target;
    target.resize(60, 60);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, 5000));
    // A click that is delivered on the first look at the event queue.
    ASSERT_TRUE(sendXMouseClick(target.winId(), 10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(target.presses.load(), 1, 5000);

    // The same click sent just before an open stays queued while it runs:
    // the reader gives the GUI thread time to poll meanwhile.
    int pressesDuringRead = -1;
    KDBFileReader::setReadFunction([&](KDBStructure* structure, const QByteArray& path) {
        QThread::msleep(kUserInputWindowMs);
        pressesDuringRead = target.presses;
        return structure->readFile(path.constData());
    });
    ASSERT_TRUE(sendXMouseClick(target.winId(), 10, 10));
    ASSERT_NE(controller()->openFile(g().sample2D, CommandLineOptions::instance(), nullptr, false), nullptr);
    EXPECT_EQ(pressesDuringRead, 1);
    QTRY_COMPARE_WITH_TIMEOUT(target.presses.load(), 2, 5000);
}

TEST_F(App, ReaderGetsTheFileNameBytesOfANonLatinPath)
{
    const QString path = m_dir.filePath(QString::fromUtf8("\xc3\xa9\xe2\x82\xac.str")); // é€
    ASSERT_TRUE(QFile::copy(g().sample2D, path));
    QByteArray bytes;
    KDBFileReader::setReadFunction([&](KDBStructure* structure, const QByteArray& name) {
        bytes = name;
        return structure->readFile(name.constData());
    });
    ASSERT_NE(controller()->openFile(path, CommandLineOptions::instance(), nullptr, false), nullptr);
    EXPECT_EQ(bytes, path.toUtf8());
    // The same file is read: the structure is the sample's.
    EXPECT_EQ(g().plugin2D->keptDimension, 2);

    // Without the hook, the structure database reads it by those bytes.
    KDBStructure structure;
    KDBFileReader::readKeepingWindowAlive(&structure, path);
    EXPECT_EQ(structure.dimension(), 2);
}

TEST_F(App, OpenStructureLeavesRecentFilesAlone)
{
    KDBStructure structure;
    ASSERT_TRUE(structure.readFile(QFile::encodeName(g().sample3D).constData()));
    CView* view = controller()->openStructure(&structure, CommandLineOptions::instance(), nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(fakeLog(), QStringList({"3D structure"}));
    EXPECT_TRUE(recentFiles().isEmpty());
    EXPECT_TRUE(view->journal()->isRecording());
    // The view manager's own entry reaches the controller through the window.
    EXPECT_TRUE(viewManager()->openStructure(&structure, nullptr));
    g().plugin3D->failLoad = true;
    const std::size_t before = plotViews().size();
    EXPECT_EQ(controller()->openStructure(&structure, nullptr, nullptr), nullptr);
    EXPECT_EQ(plotViews().size(), before);
}

TEST_F(App, OverlaysGoToTheOneSelectedTwoDViewOrANewOne)
{
    FakePlugin& p = *g().plugin2D;
    p.refused = QStringList{"bad.plt"};
    EXPECT_FALSE(controller()->overlayFiles({"a.plt", "bad.plt"}, nullptr));
    EXPECT_TRUE(plotViews().empty());
    EXPECT_TRUE(fakeLog().isEmpty());

    // No view: a new one.
    ASSERT_TRUE(controller()->overlayFiles({"a.plt"}, nullptr));
    ASSERT_EQ(plotViews().size(), 1u);
    CView* first = plotViews()[0];
    EXPECT_TRUE(first->journal()->isRecording());
    // One selected 2D view: that one.
    ASSERT_TRUE(controller()->overlayFiles({"b.plt"}, nullptr));
    EXPECT_EQ(plotViews().size(), 1u);
    // Two selected: a new view again.
    CView* second = controller()->openFile(g().sample2D, nullptr, nullptr, true);
    ASSERT_NE(second, nullptr);
    first->setSelected(true);
    second->setSelected(true);
    ASSERT_TRUE(controller()->overlayFiles({"c.plt"}, nullptr));
    EXPECT_EQ(plotViews().size(), 3u);

    // A failed overlay onto a new view: the view stays when the plug-in
    // placed it, and is not left to nobody when it did not.
    viewManager()->selectAll();
    p.failOverlay = true;
    p.placeOnFailedOverlay = true;
    EXPECT_FALSE(controller()->overlayFiles({"d.plt"}, nullptr));
    EXPECT_EQ(plotViews().size(), 4u);
    p.placeOnFailedOverlay = false;
    viewManager()->selectAll();
    EXPECT_FALSE(controller()->overlayFiles({"e.plt"}, nullptr));
    EXPECT_EQ(plotViews().size(), 4u);
}

// The request runner with its exit seam. Each test parses its own command
// line into a fresh options record, as the program does at start-up.
class Requests : public App {
protected:
    void SetUp() override
    {
        App::SetUp();
        setRequestRunnerExit([this](int code) { exitCodes.push_back(code); });
        g().plugin2D->viewSetFileStatus = g().plugin3D->viewSetFileStatus = QKor::Error::Status();
        g().plugin2D->viewCutResult = g().plugin3D->viewCutResult = true;
        g().plugin2D->viewNoData.clear();
    }
    void TearDown() override
    {
        setRequestRunnerExit(nullptr);
        parse({});
        App::TearDown();
    }
    // A fresh record from the words; reports go to standard error.
    static CommandLineOptions* parse(const QStringList& words)
    {
        CommandLineOptions::destroy();
        CommandLineOptions* options = CommandLineOptions::create();
        EXPECT_EQ(options->parseWords(words).kind, CommandLineOutcome::Valid) << words.join(' ').toStdString();
        options->interactive = false;
        return options;
    }
    void run(const QStringList& words)
    {
        parse(words);
        testing::internal::CaptureStderr();
        runCommandLineRequests();
        err = testing::internal::GetCapturedStderr();
    }
    static FakeView* onlyView()
    {
        const std::vector<CView*> views = plotViews();
        return views.size() == 1 ? dynamic_cast<FakeView*>(views[0]) : nullptr;
    }

    std::vector<int> exitCodes;
    std::string err;
};

TEST_F(Requests, RecordingIsPausedForRequestAndCut)
{
    const QString cut = m_dir.filePath("cut.str");
    run({g().sample3D, "-cut", cut, "-noexit"});
    FakeView* view = onlyView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->recordedDuringRequest);
    EXPECT_FALSE(view->recordedDuringCut);
    EXPECT_EQ(view->cuts, QStringList{cut});
    EXPECT_TRUE(view->journal()->isRecording());
    EXPECT_TRUE(exitCodes.empty());
}

TEST_F(Requests, CutWithoutNoExitDeletesTheViewAndEnds)
{
    run({g().sample3D, "-cut", m_dir.filePath("cut.str")});
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(Requests, CutThatWasNotWrittenEndsWithFailure)
{
    g().plugin3D->viewCutResult = false;
    run({g().sample3D, "-cut", m_dir.filePath("cut.str")});
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});

    // A file that did not open leaves nothing to cut.
    exitCodes.clear();
    g().plugin3D->failLoad = true;
    run({g().sample3D, "-cut", m_dir.filePath("cut.str")});
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
}

TEST_F(Requests, SetFileAloneIsAListOnlyWhenItExists)
{
    run({"-set", m_dir.filePath("nothing.lst")});
    EXPECT_TRUE(fakeLog().isEmpty());
    EXPECT_TRUE(exitCodes.empty());

    const QString list = writeFile("files.lst", "load a.solid\n");
    run({"-set", list});
    EXPECT_EQ(fakeLog(), QStringList({"2D list " + list}));
}

TEST_F(Requests, SetFileErrorsAreReportedOnceAndNoticesNot)
{
    const QString setFile = writeFile("view.setx", "<x/>");
    g().plugin2D->viewSetFileStatus = Errors::cannotReadSetFile(setFile, "broken");
    ASSERT_TRUE(g().plugin2D->viewSetFileStatus.isError());
    run({g().sample2D, "-set", setFile, "-noexit"});
    ASSERT_NE(onlyView(), nullptr);
    EXPECT_EQ(onlyView()->setFiles, QStringList{setFile});
    const std::string title = g().plugin2D->viewSetFileStatus.title();
    ASSERT_NE(err.find(title), std::string::npos) << err;
    EXPECT_EQ(err.find(title), err.rfind(title)) << err;
    delete onlyView();

    g().plugin2D->viewSetFileStatus = Errors::customNotice("Note", "Only a notice");
    run({g().sample2D, "-set", setFile, "-noexit"});
    ASSERT_NE(onlyView(), nullptr);
    EXPECT_EQ(onlyView()->setFiles, QStringList{setFile});
    EXPECT_EQ(err, "");
}

// A view that draws no data (a statistics chart before its columns are
// chosen) showed empty axes in the window without a word: it says why in the
// status bar, once a set file on the command line had its chance to choose.
// A batch run names it with its image instead, so it prints nothing here.
TEST_F(Requests, AViewThatDrawsNoDataSaysSoInTheWindow)
{
    MainWin* window = controller()->mainWindow();
    g().plugin2D->viewNoData = QStringLiteral("a.sta: the statistics chart has no column chosen");
    const QString setFile = writeFile("view.setx", "<x/>");
    const struct {
        bool interactive;
        bool withSetFile;
        const char* notice;
    } cases[] = {
        {true, false, "a.sta: the statistics chart has no column chosen"},
        {true, true, ""},
        {false, false, ""},
    };
    for (const auto& c : cases) {
        window->clearNotice();
        QStringList words = {g().sample2D, "-noexit"};
        if (c.withSetFile)
            words << "-set" << setFile;
        parse(words)->interactive = c.interactive;
        testing::internal::CaptureStderr();
        runCommandLineRequests();
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(window->notice(), QLatin1String(c.notice)) << c.interactive << c.withSetFile;
        EXPECT_EQ(err, "");
        ASSERT_NE(onlyView(), nullptr);
        delete onlyView();
    }
    parse({});
}

// Why the status bar does not show the text whole, empty when it does: its
// own message is one line from its left edge to the first widget beside it;
// a label shows it whole when the text fits the label and nothing covers it.
QString whyNotReadableWhole(QStatusBar* bar, const QString& text)
{
    const QList<QWidget*> children = bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar->currentMessage() == text) {
        int right = bar->width();
        for (QWidget* w : children) {
            if (w->isVisible() && w->x() > 0)
                right = std::min(right, w->x());
        }
        const int needed = bar->fontMetrics().horizontalAdvance(text);
        if (needed > right)
            return QStringLiteral("one line %1 px wide in %2 px").arg(needed).arg(right);
        return QString();
    }
    QLabel* shown = nullptr;
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text)
            shown = label;
    }
    if (!shown)
        return QStringLiteral("not shown");
    const QRect at = shown->geometry();
    if (!bar->rect().contains(at))
        return QStringLiteral("outside the status bar");
    const int needed = shown->wordWrap() ? shown->heightForWidth(at.width()) : shown->sizeHint().height();
    if (needed > at.height())
        return QStringLiteral("%1 px of text in %2 px").arg(needed).arg(at.height());
    if (!shown->wordWrap() && shown->fontMetrics().horizontalAdvance(text) > at.width())
        return QStringLiteral("one line wider than its %1 px").arg(at.width());
    for (QWidget* w : children) {
        if (w != shown && w->isVisible() && w->geometry().intersects(at))
            return QStringLiteral("covered by %1").arg(w->objectName());
    }
    return QString();
}

// A warning the user has to act on, at the window's default size while a
// view's readouts stand in the status bar: the one-line message ended where
// the readouts began, so its advice was cut off.
TEST_F(App, ANoticeIsReadableWholeAtTheDefaultSize)
{
    MainWin* window = controller()->mainWindow();
    QStatusBar* bar = window->statusBar();
    const QSize before = window->size();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    window->resize(defaultWindowSize(screen->availableGeometry().size()));
    // Readouts as a 2D view fills them: each as wide as its text needs.
    QList<QWidget*> readouts;
    for (const char* text : {"X: -0.0123456", "Y: 0.123456", "Zoom X: 1.00 Y: 1.00", "Snap: None"}) {
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setObjectName(QString::fromLatin1(text));
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 10);
        readouts << label;
    }
    // The view area stays hidden: its GL was set up for batch images, and a
    // shown widget would set it up again.
    window->viewManager()->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    // After the show: the view manager gives the current view's widgets then.
    window->setStatusWidgets(readouts);
    QCoreApplication::processEvents();
    for (QWidget* readout : readouts)
        ASSERT_TRUE(readout->isVisible()) << readout->objectName().toStdString();

    const QString texts[] = {
        QStringLiteral("/home/user/samples/mosfet.tec: a technology file sets the inputs and outputs of the "
                       "response surfaces opened before it; none is open, so it set none of its values (open "
                       "the response-surface files first)"),
        QStringLiteral("/home/user/samples/mosfet_lots.sta: the statistics chart has no column chosen (View > "
                       "Display... chooses them)"),
        QStringLiteral("short"),
    };
    for (const QString& text : texts) {
        controller()->showNotice(text);
        // The status bar lays itself out over a few turns of the loop.
        QDeadlineTimer settled(5000);
        while (!whyNotReadableWhole(bar, text).isEmpty() && !settled.hasExpired())
            QTest::qWait(20);
        EXPECT_EQ(whyNotReadableWhole(bar, text), QString()) << text.toStdString();
    }
    // The readouts come back once the notice goes.
    window->clearNotice();
    for (QWidget* readout : readouts)
        EXPECT_TRUE(readout->isVisible()) << readout->objectName().toStdString();
    // A view made current while a notice shows leaves it its room.
    controller()->showNotice(texts[0]);
    window->setStatusWidgets({});
    window->setStatusWidgets(readouts);
    EXPECT_EQ(whyNotReadableWhole(bar, texts[0]), QString());
    window->clearNotice();

    window->setStatusWidgets({});
    window->hide();
    window->viewManager()->show();
    window->resize(before);
    qDeleteAll(readouts);
}

// A print's picture is painted and its pages written while the window keeps
// painting: the status bar says so meanwhile, remote requests wait, and the
// file holds a page per copy.
TEST_F(App, PrintingSaysSoWhileThePictureIsPaintedAndThePagesWritten)
{
    QStatusBar* bar = controller()->mainWindow()->statusBar();
    QString shownWhilePainting;
    QString shownWhileWriting;
    bool heldWhilePainting = false;
    bool requestsHeld = false;
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, m_dir.filePath("pages.pdf"));
    PrintTarget target(printer);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(printPicture(target, image, 3, [&](QImage& band, int top) {
        band.fill(Qt::red);
        if (top > 0)
            return true;
        shownWhilePainting = bar->currentMessage();
        heldWhilePainting = RemoteRequestsWait::active();
        // Fires once the painting is done, while the pages are written.
        QTimer::singleShot(0, [&] {
            shownWhileWriting = bar->currentMessage();
            requestsHeld = RemoteRequestsWait::active();
        });
        return true;
    }));
    EXPECT_EQ(shownWhilePainting, QStringLiteral("Printing"));
    EXPECT_TRUE(heldWhilePainting);
    EXPECT_EQ(shownWhileWriting, QStringLiteral("Printing"));
    EXPECT_TRUE(requestsHeld);
    EXPECT_FALSE(RemoteRequestsWait::active());
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    EXPECT_EQ(image.pixel(199, 99), qRgb(255, 0, 0));
    QFile pdf(m_dir.filePath("pages.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    int pages = 0;
    for (int at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        pages += bytes.mid(at + 11, 1) != "s" ? 1 : 0;
    EXPECT_EQ(pages, 3);

    // A target that cannot be opened is said before any painting.
    QPrinter nowhere(QPrinter::HighResolution);
    toPdf(nowhere, m_dir.filePath("missing/pages.pdf"));
    PrintTarget closed(nowhere);
    int reports = 0;
    const ReportSink previous = setReportSink([&](const QKor::Error::Status&) { ++reports; });
    bool paintedAnyway = false;
    EXPECT_FALSE(printPicture(closed, image, 1, [&](QImage&, int) { return paintedAnyway = true; }));
    setReportSink(previous);
    EXPECT_FALSE(paintedAnyway);
    EXPECT_EQ(reports, 1);

    // A picture that cannot be painted whole prints nothing: the painting
    // stops at the band that failed and the file is left as it was.
    const QByteArray before = bytes;
    PrintTarget again(printer);
    int bands = 0;
    QImage tall(2000, 600, QImage::Format_ARGB32); // more than one first band
    EXPECT_FALSE(printPicture(again, tall, 1, [&](QImage&, int top) {
        ++bands;
        return top == 0;
    }));
    EXPECT_EQ(bands, 2);
    QFile unchanged(m_dir.filePath("pages.pdf"));
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no file left beside it";
}

// A remote request that comes while a long work lives waits for it, and is
// served once the work ends, however it ends: one left waiting is never
// answered and its caller waits for ever.
TEST_F(App, RemoteRequestsHeldByALongWorkAreServedWhenItEnds)
{
    struct Row {
        const char* when;
        bool whileWriting;  // sent while the pages are written, not painted
        bool paintingFails; // the print ends early
        bool outerWork;     // another long work goes on around the print
    };
    const Row rows[] = {
        {"sent while the picture is painted", false, false, false},
        {"sent while the pages are written", true, false, false},
        {"the painting fails", false, true, false},
        {"another long work outlasts the print", false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.when);
        FlagRequest request;
        bool sent = false;
        const auto send = [&] {
            controller()->requestQueue()->post(&request);
            // The request's event is taken now, while the work lives.
            QCoreApplication::processEvents();
            sent = true;
        };
        std::optional<RemoteRequestsWait> outer;
        if (r.outerWork)
            outer.emplace();
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, m_dir.filePath("held.pdf"));
        PrintTarget target(printer);
        QImage image(20, 10, QImage::Format_ARGB32);
        const bool printed = printPicture(target, image, 1, [&](QImage& band, int) {
            band.fill(Qt::red);
            if (r.whileWriting)
                QTimer::singleShot(0, send);
            else
                send();
            return !r.paintingFails;
        });
        EXPECT_EQ(printed, !r.paintingFails);
        EXPECT_TRUE(sent);
        EXPECT_FALSE(request.ran) << "served inside the long work";
        if (outer) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(request.ran) << "served inside the outer work";
            outer.reset();
        }
        for (QDeadlineTimer deadline(10000); !request.ran && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(request.ran) << "never served after the work ended";
        EXPECT_TRUE(request.isCompleted());
        // A request left queued would outlive this row.
        while (Comms::CMessage* left = controller()->requestQueue()->take())
            left->complete();
    }
}

// Band heights from the bands' times, on costs of a known shape: a band
// then takes about its aim whatever the picture costs per row, and a fixed
// cost per band (a 3D scene's geometry) makes the bands taller, not a row
// each (the whole picture's time times its rows); a first band that pays
// for setting up, or one slow band, changes neither. Once settled, each
// band takes its aim: bands sized without their fixed part would take the
// fixed part more (115 ms against an aim of 195, twice as many bands).
TEST(BandSizer, BandsTakeAboutTheirAimAndAFixedCostMakesThemTaller)
{
    struct Case {
        const char* what;
        double fixed;
        double perRow;
        double firstExtra;
        int slowBand; // that band takes ten times as long; -1 none
    };
    const Case cases[] = {{"per row only", 0.0, 0.12, 0.0, -1},
                          {"per row, a set-up, a slow band", 0.0, 0.12, 200.0, 12},
                          {"fixed part over a band's aim", 65.0, 0.25, 200.0, -1},
                          {"fixed part and a slow band", 65.0, 0.25, 0.0, 9},
                          {"rows too cheap to time", 0.0, 0.0001, 0.0, -1}};
    constexpr int kHeight = 8255;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BandSizer sizer(54);
        double total = 0.0;
        double longest = 0.0;
        std::vector<double> times;
        int bands = 0;
        for (int top = 0; top < kHeight; ++bands) {
            const int rows = std::min(sizer.rows(), kHeight - top);
            ASSERT_GT(rows, 0);
            double ms = c.fixed + c.perRow * rows + (bands == 0 ? c.firstExtra : 0.0);
            if (bands == c.slowBand)
                ms *= 10.0;
            else if (bands > 3)
                longest = std::max(longest, ms);
            times.push_back(ms);
            total += ms;
            sizer.took(rows, qint64(std::lround(ms)));
            top += rows;
        }
        const double whole = c.fixed + c.perRow * kHeight + c.firstExtra;
        const double aim = std::max(double(kBandMilliseconds), 3.0 * c.fixed);
        EXPECT_LT(total, 2.0 * whole + 10.0 * aim) << bands << " bands";
        EXPECT_LT(longest, 2.0 * aim + 1.0) << bands << " bands";
        // Settled: past the first bands, which grow at most twofold each,
        // and where the rows take long enough to reach the aim; the last
        // band holds the rows that are left.
        constexpr int kSettledAfter = 10;
        if (c.perRow * kHeight < 10.0 * aim)
            continue;
        double farthest = 0.0;
        for (int k = kSettledAfter; k + 1 < bands; ++k) {
            if (k != c.slowBand)
                farthest = std::max(farthest, std::abs(times[size_t(k)] - aim));
        }
        EXPECT_LE(farthest, 0.25 * aim) << "aim " << aim << " ms, " << bands << " bands";
    }
}

// A picture painted in bands: every row once, in the picture's own memory,
// the painter told which rows it paints, and the event loop turning between
// bands; so for bands of one row, of several, of the whole picture and more,
// and for bands sized by their time.
TEST(PaintInBands, EveryRowIsPaintedOnceWithTheEventLoopTurningBetweenBands)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    for (const int bandRows : {1, 7, 100, 250, 0}) {
        SCOPED_TRACE(bandRows);
        QImage picture(33, 100, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        const QImage shared = picture; // painting must not change a copy
        std::vector<std::pair<int, int>> bands;
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
        turn.start();
        int turnsBetween = 0;
        paintInBands(picture, [&](QImage& band, int top) {
            if (!bands.empty() && turns > 0)
                ++turnsBetween;
            turns = 0;
            bands.emplace_back(top, band.height());
            EXPECT_EQ(band.width(), 33);
            EXPECT_EQ(band.pixel(32, band.height() - 1), qRgb(255, 255, 255)) << "a band starts white";
            for (int y = 0; y < band.height(); ++y)
                band.setPixel((top + y) % 33, y, qRgb(top + y, 0, 0));
            return true;
        }, bandRows);
        turn.stop();
        ASSERT_FALSE(bands.empty());
        int next = 0;
        for (const auto& [top, rows] : bands) {
            EXPECT_EQ(top, next);
            EXPECT_GT(rows, 0);
            next = top + rows;
        }
        EXPECT_EQ(next, 100);
        EXPECT_EQ(turnsBetween, int(bands.size()) - 1);
        for (int y = 0; y < 100; ++y) {
            EXPECT_EQ(picture.pixel(y % 33, y), qRgb(y, 0, 0)) << y;
            EXPECT_EQ(picture.pixel((y + 1) % 33, y), qRgb(255, 255, 255)) << y;
        }
        EXPECT_EQ(shared.pixel(0, 0), qRgb(0, 0, 0));
    }
}

// A band holds at most kMaxBandPixels (a row at the least), whether its
// height is fitted to its time (bands that take no time double each turn)
// or asked for: a 3D band's framebuffers are made at its size, and the band
// tried before a print starts must be the largest it makes.
TEST(PaintInBands, NoBandIsLargerThanTheLargestBand)
{
    struct Case {
        int width;
        int height;
        int bandRows;
    };
    const Case cases[] = {{1024, 16384, 0}, {4096, 2048, 2048}, {int(kMaxBandPixels) + 5, 3, 0}, {7, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        QImage picture(c.width, c.height, QImage::Format_Grayscale8);
        ASSERT_FALSE(picture.isNull());
        const int most = maxBandRows(c.width, c.height);
        EXPECT_EQ(most, int(std::clamp<qint64>(kMaxBandPixels / c.width, 1, c.height)));
        int next = 0;
        int tallest = 0;
        EXPECT_TRUE(paintInBands(picture, [&](QImage& band, int top) {
            EXPECT_EQ(top, next);
            next = top + band.height();
            tallest = std::max(tallest, band.height());
            return true;
        }, c.bandRows));
        EXPECT_EQ(next, c.height);
        EXPECT_LE(tallest, most);
        EXPECT_LE(qint64(tallest) * c.width, std::max<qint64>(kMaxBandPixels, c.width));
    }
}

TEST_F(Requests, BatchImageOfAllViewsThenTheEnd)
{
    g().plugin3D->viewColor = Qt::blue;
    run({g().sample2D, g().sample3D, "-png", m_dir.filePath("out")});
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    const QImage image(m_dir.filePath("out.png"));
    ASSERT_EQ(image.size(), QSize(800, 600));
    // Arrangement 3: one row of two columns, in request order.
    EXPECT_EQ(image.pixelColor(200, 300), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(600, 300), QColor(Qt::blue));
    g().plugin3D->viewColor = Qt::red;
}

TEST_F(Requests, ImageSizeFollowsGeometry)
{
    run({g().sample2D, "-geom", "640x480", "-jpg", m_dir.filePath("out")});
    EXPECT_EQ(QImage(m_dir.filePath("out.jpg")).size(), QSize(640, 480));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(Requests, NoExitKeepsTheViewsAndTheProcess)
{
    run({g().sample2D, "-noexit", "-png", m_dir.filePath("keep")});
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("keep.png")));
    EXPECT_EQ(plotViews().size(), 1u);
    EXPECT_TRUE(exitCodes.empty());
}

TEST_F(Requests, ImageThatCannotBeWrittenIsReportedAndEndsWithFailure)
{
    run({g().sample2D, "-png", m_dir.filePath("no/such/dir/out")});
    EXPECT_NE(err.find("Zephrane: Can Not Write File"), std::string::npos) << err;
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
}

// A batch image whose write fails part-way (a full disk) keeps the image it
// would have replaced, leaves no temporary, and the error names the cause.
TEST_F(Requests, ImageThatFailsPartWayKeepsTheOldFile)
{
    // Far less than the 800 x 600 picture, more than the message.
    constexpr rlim_t kWritableBytes = 1024;
    const QByteArray old = "the picture of yesterday";
    const QString path = writeFile("old.jpg", old);
    {
        ScopedFileSizeLimit full(kWritableBytes);
        ASSERT_TRUE(full.active());
        run({g().sample2D, "-jpg", m_dir.filePath("old")});
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*old.jpg*"}, QDir::Files | QDir::Hidden), QStringList("old.jpg"));
    EXPECT_NE(err.find("Can Not Write File"), std::string::npos) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
}

TEST_F(Requests, EveryFileFailedWritesNoWelcomeImage)
{
    g().plugin2D->failLoad = true;
    run({g().sample2D, "-png", m_dir.filePath("w")});
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("w.png")));
    // The failed input is the real error (its part reports it); a "cannot
    // write" on top would send the user looking at the image path.
    EXPECT_EQ(err.find("Can Not Write File"), std::string::npos) << err;
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
}

// A run whose inputs failed (a set file that could not be applied, a part a
// plug-in could not use) writes no image: the plot without them is not what
// was asked for, and an image of an earlier run stays as it was.
TEST_F(Requests, AFailedRunWritesNoImageAndKeepsTheOldOne)
{
    const QByteArray old = "the picture of yesterday";
    const QString setFile = writeFile("view.setx", "<x/>");
    const struct {
        const char* name;
        std::function<void()> arrange;
        QStringList args;
    } rows[] = {
        {"set file",
         [&] { g().plugin2D->viewSetFileStatus = Errors::cannotReadSetFile(setFile, "broken"); },
         {g().sample2D, "-set", setFile}},
        {"a part's own error",
         [] { g().plugin2D->duringLoad = [] { reportError(Errors::customError("Part Skipped", "not used")); }; },
         {g().sample2D}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeFile("old.png", old);
        row.arrange();
        exitCodes.clear();
        run(row.args + QStringList{"-png", m_dir.filePath("old")});
        g().plugin2D->viewSetFileStatus = QKor::Error::Status();
        g().plugin2D->duringLoad = nullptr;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old);
        EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
        EXPECT_EQ(err.find("Can Not Write File"), std::string::npos) << err;
        EXPECT_TRUE(viewManager()->isWelcomeOnly());
    }
}

// A plug-in that reports an error of its own while its open succeeds (a part
// of the file it could not use) fails the batch run all the same.
TEST_F(Requests, AnErrorAPlugInReportsFailsTheRunThoughItsOpenSucceeded)
{
    g().plugin2D->duringLoad = [] { reportError(Errors::customError("Part Skipped", "a part could not be used")); };
    run({g().sample2D, "-png", m_dir.filePath("w")});
    EXPECT_NE(err.find("a part could not be used"), std::string::npos) << err;
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
}

TEST_F(Requests, AnUnattendedRunReadsItsFirstStructureFromTheStart)
{
    // Every read, in order; the early one runs on a thread of its own.
    std::mutex mutex;
    QStringList reads;
    KDBFileReader::setReadFunction([&](KDBStructure* structure, const QByteArray& path) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            reads << QFile::decodeName(path);
        }
        return structure->readFile(path.constData());
    });
    const QString other = m_dir.filePath("other.str");
    ASSERT_TRUE(QFile::copy(g().sample3D, other));
    const QString text = writeFile("plain.txt", "no structure\n");
    const QString png = m_dir.filePath("w");
    // A pipe is read once: neither the recognition nor an early read may take it.
    const QString pipe = m_dir.filePath("pipe.str");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const PipeFeeder feeder(pipe, "korvane.file ASCII version=1 contents=KDB\n");
    struct Case {
        const char* name;
        QStringList startWords;
        bool started;
        QStringList runWords; // empty: nothing run
        QStringList expectedReads;
    };
    const Case cases[] = {
        // The open of the file takes the early read: one read only.
        {"image", {"-png", png, g().sample3D}, true, {"-png", png, g().sample3D}, {g().sample3D}},
        {"cut", {g().sample3D, "-cut", m_dir.filePath("c.str")}, true, {g().sample3D, "-cut", m_dir.filePath("c.str")},
         {g().sample3D}},
        // Another file is read as usual; the early read is dropped.
        {"other file opened", {"-png", png, g().sample3D}, true, {"-png", png, other}, {g().sample3D, other}},
        // No open takes it: the end of the requests drops it.
        {"nothing opened", {"-png", png, g().sample3D}, true, {"-png", png}, {g().sample3D}},
        // A person is there, or nothing is read first.
        {"interactive", {g().sample3D}, false, {}, {}},
        {"no exit", {"-noexit", "-png", png, g().sample3D}, false, {}, {}},
        {"not a structure", {"-png", png, text}, false, {}, {}},
        {"missing file", {"-png", png, m_dir.filePath("none.str")}, false, {}, {}},
        {"named pipe", {"-png", png, pipe}, false, {}, {}},
        {"bad option", {"-png", png, "-nosuchoption", g().sample3D}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reads.clear();
        fakeLog().clear();
        g().plugin3D->keptDimension = -1;
        {
            EarlyStructureRead early(c.startWords);
            EXPECT_EQ(EarlyStructureRead::pending(), c.started);
            if (!c.runWords.isEmpty()) {
                run(c.runWords);
                EXPECT_FALSE(EarlyStructureRead::pending());
            }
        }
        EXPECT_FALSE(EarlyStructureRead::pending());
        EXPECT_EQ(reads, c.expectedReads);
        if (c.runWords.size() == 3) {
            EXPECT_EQ(g().plugin3D->keptDimension, 3) << "the open had a structure read in full";
        }
        for (CView* v : plotViews())
            delete v;
    }
    EXPECT_EQ(feeder.feeds(), 0) << "the named pipe was opened";
}

// A batch run's first structure, read from the start of the process on a
// thread of its own, runs out of memory there: the run ends with 1 and the
// reason, made once the structure is freed, and writes no image.
TEST_F(Requests, AnEarlyReadThatRunsOutOfMemoryEndsTheRunWithTheReason)
{
    RefusalWatch watch(g().plugin3D);
    KDBFileReader::setReadFunction([&](KDBStructure* structure, const QByteArray& path) -> bool {
        watch.structure = structure;
        structure->readFile(path.constData());
        throw std::bad_alloc();
    });
    const QString png = m_dir.filePath("w");
    {
        EarlyStructureRead early({"-png", png, g().sample3D});
        ASSERT_TRUE(EarlyStructureRead::pending());
        run({"-png", png, g().sample3D});
    }
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
    EXPECT_EQ(watch.seen.reports, 1);
    EXPECT_TRUE(watch.seen.text.contains("There is not enough memory (std::bad_alloc).")) << watch.seen.text.toStdString();
    EXPECT_TRUE(watch.seen.structureFreed) << "the structure was still held when the refusal was made";
    EXPECT_TRUE(fakeLog().isEmpty()) << fakeLog().join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(png + ".png"));
}

TEST_F(Requests, PathWithoutAnImageEndingWritesNothingButDeletesTheViews)
{
    // The parser always appends an ending; a record filled otherwise can lack one.
    parse({g().sample2D});
    CommandLineOptions::instance()->imageFile = m_dir.filePath("out.gif");
    testing::internal::CaptureStderr();
    runCommandLineRequests();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("out.gif")));
    EXPECT_TRUE(viewManager()->isWelcomeOnly());
    EXPECT_EQ(exitCodes, std::vector<int>{kBatchFailedExitCode});
}

TEST_F(Requests, DeferredStartupStartsTheServerOnlyWhenAsked)
{
    parse({"-nokipc", "-KIPC_PARENT", "\"IOR:0001\""});
    EXPECT_EQ(CommandLineOptions::instance()->parentReference, "IOR:0001");
    static char program[] = "zp5d_app_tests";
    static char* words[] = {program, nullptr};
    EXPECT_EQ(runDeferredStartup(1, words), nullptr);
    parse({});
    EXPECT_EQ(runDeferredStartup(1, words), nullptr);
    parse({"-KIPC_PARENT", "\"\""});
    EXPECT_EQ(runDeferredStartup(1, words), nullptr);

    // Asked for: the server thread starts and, once the event loop runs,
    // tells the launcher; a reference that is none is reported as the
    // inter-process error, and the server keeps running until stopped.
    parse({"-KIPC_PARENT", "IOR:0001"});
    std::unique_ptr<QThread> server(runDeferredStartup(1, words));
    ASSERT_NE(server, nullptr);
    const auto reportedError = [](const std::string& text) {
        return text.find("Inter-process Communications Error") != std::string::npos;
    };
    std::string reported;
    for (QDeadlineTimer deadline(10000); !reportedError(reported) && !deadline.hasExpired();) {
        testing::internal::CaptureStderr();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        reported += testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(reported.find("Inter-process Communications Error"), std::string::npos) << reported;
    EXPECT_TRUE(server->isRunning());
    Comms::shutdownOrb();
    ASSERT_TRUE(server->wait(10000));
}

TEST_F(Requests, OverlayRequestOpensAndOverlays)
{
    const QString x = writeFile("x.plt", "1");
    const QString y = writeFile("y.plt", "2");
    run({g().sample2D, "-overlay", x, y, "-noexit"});
    EXPECT_EQ(fakeLog(), QStringList({"2D load " + g().sample2D, "2D overlay " + x + "," + y}));
    EXPECT_EQ(plotViews().size(), 1u);
}

} // namespace
} // namespace ZpTest
