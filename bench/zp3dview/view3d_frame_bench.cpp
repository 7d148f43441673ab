// bench_view3d_frame [FRAMES [CUBES...]]: the program's own main window with
// its 3D plug-in, shown (run it under a virtual X server with Mesa's software
// renderer). For each generated cube of CUBES^3 unit cubes, six tetrahedra
// each (by default 28, 44 and 56: 132k, 511k and 1.05M tetrahedra), written
// as a structure file under bench-data/ and deleted afterwards, it opens the
// file as File > Open does and notes the longest pause of the event loop
// until the first frame is shown. Then it drags the mouse across the view,
// one step per frame, and times each frame from the mouse move to the
// finished picture on the window, and the processor time of the whole
// process per frame (less swayed by other work on the machine); then the
// view's own part of a frame (its passes and the resolve, without the
// window's composite) and the window's part (a repaint that only puts the
// kept picture into the window, for the 3D view by resolving its
// multisampled picture straight into it, and shows the window, as the
// window system and the toolkit do it). It prints the
// median frame beside the goals: no slower than the same triangles drawn by
// a specialised renderer (scripts/bench-anchor-3dview.sh), a frame that
// follows the triangles drawn rather than the elements, no page faults in a
// steady frame, and no pause of the event loop over 100 ms while opening.

#include <render_region.h>
#include <scene.h>
#include <view3d.h>

#include <gdb_fixtures.h>

#include <kdb_structure.h>

#include <appcontroller.h>
#include <commandline.h>
#include <mainwin.h>
#include <programinstall.h>
#include <startup.h>
#include <viewmanager.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// The size of the view manager's widget; the anchor script draws into a
// window of the same size.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
constexpr int kDefaultFrames = 60;
constexpr int kWarmUpFrames = 5;
// The mouse moves this far across the view per frame (pixels), back and forth.
constexpr int kPixelsPerFrame = 6;
constexpr int kSweepFrames = 40;
// The event loop's pause goal while a file opens, and the interval of the
// timer that watches it.
constexpr double kPauseGoalMs = 100.0;
constexpr int kWatchIntervalMs = 2;
// A cube side beyond this would not fit a developer machine's memory.
constexpr int kMaxCubes = 120;
// The sizes of the table: 132k, 511k and 1.05M tetrahedra.
const int kDefaultCubes[] = {28, 44, 56};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Processor time of the whole process (the driver's threads included), in
// milliseconds: on a loaded machine it follows the work done more closely
// than the wall clock does.
double processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void finishGL(Zp5d::CViewManager* manager)
{
    manager->makeCurrent();
    QOpenGLContext::currentContext()->functions()->glFinish();
}

// Triangles the region renderer draws.
long drawnTriangles(Zp3d::View* view)
{
    auto* region = dynamic_cast<Zp3d::CRenderRegion*>(view->regionRenderer());
    if (!region)
        return 0;
    auto count = [](const Zp3d::ChunkList& chunks) {
        long n = 0;
        for (const auto& chunk : chunks)
            n += chunk->indexCount;
        return n;
    };
    long indices = 0;
    for (int kind : {Zp3d::RegionSolidModel, Zp3d::RegionTransparentSolidModel, Zp3d::RegionBlendedSolidModel,
                     Zp3d::RegionTransparentBlendedSolidModel}) {
        Zp3d::CRenderRegion::CModel* model = region->modelOf(kind);
        if (auto* m = dynamic_cast<Zp3d::CRenderRegion::CSolidModel*>(model))
            indices += count(m->chunks) + count(m->electrodeChunks);
        else if (auto* m = dynamic_cast<Zp3d::CRenderRegion::CBlendedSolidModel*>(model))
            indices += count(m->chunks) + count(m->electrodeChunks);
        else if (auto* m = dynamic_cast<Zp3d::CRenderRegion::CTransparentSolidModel*>(model))
            indices += count(m->chunks) + count(m->electrodeChunks);
        else if (auto* m = dynamic_cast<Zp3d::CRenderRegion::CTransparentBlendedSolidModel*>(model))
            indices += count(m->chunks) + count(m->electrodeChunks);
    }
    return indices / 3;
}

struct Result {
    int cubes = 0;
    long tetrahedra = 0;
    long triangles = 0;
    double longestPauseMs = 0.0;
    double openMs = 0.0;
    double medianMs = 0.0;
    double bestMs = 0.0;
    double faultsPerFrame = 0.0;
    double processorMsPerFrame = 0.0;
    double viewMs = 0.0;
    double windowMs = 0.0;
};

double median(std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool runSize(Zp5d::CAppController& controller, const QString& path, int cubes, int frames, Result& r)
{
    Zp5d::CViewManager* manager = controller.mainWindow()->viewManager();
    {
        std::unique_ptr<KDBStructure> structure = Zp3d::Fixtures::tetcube(cubes, true);
        r.tetrahedra = structure->tetrahedronCount();
        if (!structure->writeFile(QFile::encodeName(path).constData())) {
            std::fprintf(stderr, "bench_view3d_frame: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    r.cubes = cubes;

    // The open as File > Open runs it, from a turn of the event loop, until
    // the first frame is on the window; a timer notes every pause.
    Zp5d::CView* opened = nullptr;
    bool openReturned = false;
    bool shown = false;
    QElapsedTimer watch;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(kWatchIntervalMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = watch.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    QMetaObject::Connection swapped =
        QObject::connect(manager, &QOpenGLWidget::frameSwapped, [&] { shown = shown || openReturned; });
    const auto openStart = std::chrono::steady_clock::now();
    QTimer::singleShot(0, [&] {
        opened = controller.openFile(path, Zp5d::CommandLineOptions::instance(), nullptr, false);
        openReturned = true;
        if (!opened)
            shown = true;
    });
    watch.start();
    ticker.start();
    while (!shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    QObject::disconnect(swapped);
    longest = std::max(longest, watch.nsecsElapsed() - lastTick);
    r.longestPauseMs = double(longest) / 1e6;
    r.openMs = millisecondsSince(openStart);
    QFile::remove(path);
    auto* view = dynamic_cast<Zp3d::View*>(opened);
    if (!view) {
        std::fprintf(stderr, "bench_view3d_frame: the cube of %d^3 did not open\n", cubes);
        return false;
    }
    r.triangles = drawnTriangles(view);

    // A drag across the view: each mouse move turns the scene and asks for
    // a frame, which the window shows on a later turn of the loop.
    int swaps = 0;
    swapped = QObject::connect(manager, &QOpenGLWidget::frameSwapped, [&swaps] { ++swaps; });
    const QPoint origin(view->x(), view->y());
    const int x0 = origin.x() + view->width() / 2 - kPixelsPerFrame * kSweepFrames / 2;
    const int y = origin.y() + view->height() / 2;
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), manager->mapToGlobal(QPoint(x, y)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(manager, &event);
    };
    send(QEvent::MouseButtonPress, x0, Qt::LeftButton);
    std::vector<double> times;
    long faults = 0;
    double processor = 0.0;
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        if (i == kWarmUpFrames) {
            faults = minorFaults();
            processor = processorMs();
        }
        const int step = i % (2 * kSweepFrames);
        const int x = x0 + kPixelsPerFrame * (step < kSweepFrames ? step + 1 : 2 * kSweepFrames - step - 1);
        const auto start = std::chrono::steady_clock::now();
        const int before = swaps;
        send(QEvent::MouseMove, x, Qt::LeftButton);
        while (swaps == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        finishGL(manager);
        if (i >= kWarmUpFrames)
            times.push_back(millisecondsSince(start));
    }
    r.faultsPerFrame = double(minorFaults() - faults) / frames;
    r.processorMsPerFrame = (processorMs() - processor) / frames;
    send(QEvent::MouseButtonRelease, x0, Qt::NoButton);
    QObject::disconnect(swapped);
    r.bestMs = *std::min_element(times.begin(), times.end());
    r.medianMs = median(times);

    // The view's own part of a frame: its passes into its framebuffer and
    // the resolve, without the window's composite.
    times.clear();
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        view->scene()->camera().viewMatrix.rotate(3.0f, 0.0f, 1.0f, 0.0f);
        manager->makeCurrent();
        const auto start = std::chrono::steady_clock::now();
        view->render();
        // The resolve: the window blits the render framebuffer into its own,
        // a thumbnail resolves it into the view's texture.
        view->textureId();
        finishGL(manager);
        if (i >= kWarmUpFrames)
            times.push_back(millisecondsSince(start));
    }
    r.viewMs = median(times);

    // The window's part of a frame: a repaint that only composites the
    // view's kept picture and shows the window.
    times.clear();
    swapped = QObject::connect(manager, &QOpenGLWidget::frameSwapped, [&swaps] { ++swaps; });
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int before = swaps;
        manager->update();
        while (swaps == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        finishGL(manager);
        if (i >= kWarmUpFrames)
            times.push_back(millisecondsSince(start));
    }
    QObject::disconnect(swapped);
    r.windowMs = median(times);
    manager->makeGLContextCurrent();
    delete view;
    QCoreApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Zp5d;
    const int frames = argc > 1 ? std::atoi(argv[1]) : kDefaultFrames;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes.assign(std::begin(kDefaultCubes), std::end(kDefaultCubes));
    if (frames < 1 || std::any_of(sizes.begin(), sizes.end(), [](int n) { return n < 1 || n > kMaxCubes; })) {
        std::fprintf(stderr, "usage: bench_view3d_frame [FRAMES [CUBES 1..%d ...]]\n", kMaxCubes);
        return 2;
    }

    // The preferences of a fresh user, kept apart from the developer's own.
    QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    setenv("KORVANE", QFile::encodeName(store.path()).constData(), 1);
    static char program[] = "bench_view3d_frame";
    static char nosplash[] = "-nosplash";
    static char nokipc[] = "-nokipc";
    static char* words[] = {program, nosplash, nokipc, nullptr};
    static int count = 3;
    installProgram();
    CAppController* controller = CAppController::create(count, words);
    CommandLineOptions::create()->parse(count, words);
    controller->createConfiguration();
    MainWin* window = controller->createMainWindow();
    window->init();
    controller->registerPlugins();
    CViewManager* manager = window->viewManager();
    manager->setFixedSize(kViewWidth, kViewHeight);
    showInteractiveWindow(window, *CommandLineOptions::instance());
    while (!manager->isValid())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral("bench-data"));

    std::printf("3D view in the program's window: rotation frames of a %dx%d view by mouse drag, median of %d\n",
                manager->width(), manager->height(), frames);
    std::printf("  %9s %10s | %9s %8s %8s %9s %8s %7s %7s | %8s %12s\n", "tets", "triangles", "frame ms", "best ms",
                "view ms", "window ms", "us/ktri", "faults", "cpu ms", "open ms", "longest gap");
    std::fflush(stdout);
    std::vector<Result> results;
    int status = 0;
    for (int cubes : sizes) {
        Result r;
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("bench-data/view3d_%1.str").arg(cubes));
        if (!runSize(*controller, path, cubes, frames, r)) {
            status = 1;
            break;
        }
        results.push_back(r);
        std::printf("  %9ld %10ld | %9.1f %8.1f %8.1f %9.1f %8.2f %7.0f %7.1f | %8.0f %9.0f ms\n", r.tetrahedra,
                    r.triangles, r.medianMs, r.bestMs, r.viewMs, r.windowMs,
                    1000.0 * r.medianMs / double(std::max(1L, r.triangles)), r.faultsPerFrame,
                    r.processorMsPerFrame, r.openMs, r.longestPauseMs);
        std::fflush(stdout);
    }
    if (!results.empty()) {
        const Result& first = results.front();
        const Result& last = results.back();
        if (results.size() > 1 && first.triangles > 0)
            std::printf("  frame grows %.2fx for %.2fx the triangles (goal: no faster than the triangles)\n",
                        last.medianMs / first.medianMs, double(last.triangles) / double(first.triangles));
        double worstPause = 0.0;
        for (const Result& r : results)
            worstPause = std::max(worstPause, r.longestPauseMs);
        std::printf("  longest event-loop pause while opening: %.0f ms (goal: at most %.0f ms)\n", worstPause,
                    kPauseGoalMs);
        std::printf("  page faults per steady frame: goal 0; frame goal: at most the anchor's on the same "
                    "triangles\n");
        std::printf("TRIANGLES %d %d", manager->width(), manager->height());
        for (const Result& r : results)
            std::printf(" %d:%ld:%.2f:%.2f", r.cubes, r.triangles, r.medianMs, r.viewMs);
        std::printf("\n");
    }
    std::fflush(stdout);
    setSaveOnExitEnabled(false);
    shutDownServices(controller, nullptr, {}, nullptr);
    CommandLineOptions::destroy();
    CAppController::destroy();
    return status;
}
