// bench_window: the program's own main window with its plug-ins, shown under
// a virtual X server (Mesa's software renderer; scripts/bench-window.sh adds
// a window manager), driven by synthetic input as a user drives it. Every
// time runs from the event handed to the window until its picture has gone
// to the X server (read back from GL, put on the window's backing store and
// flushed; then a glFinish), beside the processor time
// of the whole process over the same span, which other work on the machine
// sways less.
//
//   bench_window [--frames N] [--grid N]... [--cubes N]... [--dump DIR]
//
// For each --grid N (default 300 and 710: 180k and 1.01M triangles) the
// banded plot of a 2D mesh of N x N squares (the bump of the off-screen
// bench, 30 bands of Potential) is written as a structure file, opened by
// File > Open and shown as contours; then wheel steps zoom in and out at the
// view's centre, and, zoomed in once, arrow keys pan it right and left: first
// back to back (each event sent once the last one's frame is shown), then at
// a person's pace, one event every 0.3 s, counting the process's processor
// time until the next event, so that what a step defers (the data check a
// quarter second later) is counted with it. With
// --dump DIR the mesh is also written for the side-by-side script, as
// DIR/meshN.xy, .tri and .val (float64 x y, int32 corners, float64 values),
// the colour of each band, lowest first, as DIR/coloursN (a line of
// "r g b" each), and the view's first banded picture as DIR/windowN.png.
//
// For each --cubes N (default 28, 44, 56: 132k, 511k and 1.05M tetrahedra)
// a tetrahedral cube is written and opened by File > Open, with a timer
// noting every pause of the event loop until the first full picture is on
// the window; then the mouse drags across the view, turning it a step per
// frame; then the view's own part of a frame (passes and resolve) and the
// window's (a repaint that only puts the kept picture on the window).
//
// The window opens at the size the program gives it on the screen at hand,
// and the view takes what the window leaves it, as a user's does.
//
// Lines for scripts start with a word in capitals: VIEW (the view's size,
// for the anchors), SAMPLES, PAN and ZOOM (grid, triangles, back-to-back
// wall and cpu ms, paced wall and cpu ms), ROTATE, OPEN and TRIANGLES (the 3D
// sizes for the surface-render anchor).

#include <zp3d/render/render_region.h>
#include <zp3d/scene/scene.h>
#include <zp3d/view/view3d.h>

#include <zp3d/fixtures/gdb_fixtures.h>

#include <structuredb/kdb_structure.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/render/contours.h>
#include <zp2d/view/view2d.h>

#include <framework/views/actionid.h>
#include <framework/views/framebuffers.h>
#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/testsupport/toolkit_answers.h>
#include <framework/views/viewrun.h>
#include <framework/shell/mainwin.h>
#include <framework/main/programinstall.h>
#include <framework/shell/startup.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kDefaultFrames = 30;
constexpr int kWarmUpFrames = 3;
// The mouse moves this far across the view per frame (pixels), back and forth.
constexpr int kPixelsPerFrame = 6;
constexpr int kSweepFrames = 40;
// The interval of the timer that watches the event loop while a file opens.
constexpr int kWatchIntervalMs = 2;
// The goals: no pause of the event loop over this while a file opens.
constexpr double kPauseGoalMs = 50.0;
// Sizes beyond these would not fit a developer machine's memory.
constexpr int kMaxCubes = 120;
constexpr int kMaxGrid = 2000;
const int kDefaultCubes[] = {28, 44, 56};
const int kDefaultGrids[] = {300, 710};
// The banded plot: 31 steps give 30 bands, as the off-screen bench's.
constexpr int kContourSteps = 31;
// One wheel notch.
constexpr int kWheelNotch = 120;
// A person's pace: one step every this many ms, longer than the quarter
// second after which a step checks the plotted data again.
constexpr int kPaceMs = 300;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the whole process (every thread), in milliseconds.
double processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double median(std::vector<double> times)
{
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Bench {
    Zp5d::CAppController* controller = nullptr;
    Zp5d::MainWin* window = nullptr;
    Zp5d::CViewManager* manager = nullptr;
    QString nextFile;
    int swaps = 0;

    void finishGL()
    {
        manager->makeCurrent();
        QOpenGLContext::currentContext()->functions()->glFinish();
    }

    // Turns the event loop until the window has shown a frame after `since`.
    void waitForSwap(int since)
    {
        while (swaps == since)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    struct Timing {
        std::vector<double> wall;
        double processorPerEvent = 0.0;
        double faultsPerEvent = 0.0;
    };

    // Hands `event(i)` to the window for each of warm-up plus `count` steps,
    // back to back, and times each from the event to its frame on the window.
    Timing timeEvents(int count, const std::function<void(int)>& event) { return timePaced(count, 0, event); }

    // The events at a person's pace, one every `paceMs` (0: back to back):
    // each is timed from the event to its frame on the window, and its processor time runs until the next
    // event, so the work a step leaves for later (the data check a quarter
    // second after a move, the window's own updates) is counted with it.
    Timing timePaced(int count, int paceMs, const std::function<void(int)>& event)
    {
        Timing t;
        double processor = 0.0;
        long faults = 0;
        for (int i = 0; i < kWarmUpFrames + count; ++i) {
            if (i == kWarmUpFrames) {
                processor = processorMs();
                faults = minorFaults();
            }
            const int before = swaps;
            const auto start = std::chrono::steady_clock::now();
            event(i);
            waitForSwap(before);
            finishGL();
            if (i >= kWarmUpFrames)
                t.wall.push_back(millisecondsSince(start));
            const double left = paceMs - millisecondsSince(start);
            if (left > 0) {
                QTimer::singleShot(int(std::ceil(left)), [] {});
                while (millisecondsSince(start) < paceMs)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        t.processorPerEvent = (processorMs() - processor) / count;
        t.faultsPerEvent = double(minorFaults() - faults) / count;
        return t;
    }

    // A repaint that only puts the kept picture on the window: what every
    // event pays to be seen, whatever it drew (wall and processor ms).
    std::pair<double, double> windowPart(int count)
    {
        const auto t = timeEvents(count, [this](int) { manager->update(); });
        return {median(t.wall), t.processorPerEvent};
    }

    struct Opened {
        Zp5d::CView* view = nullptr;
        double longestPauseMs = 0.0;
        int pausesOverGoal = 0;
        double openMs = 0.0;
    };

    // File > Open of `path`, chosen in the file dialog, from a turn of the
    // event loop until the view's first full picture is on the window; a
    // timer notes every pause of the loop meanwhile.
    Opened open(const QString& path)
    {
        Opened r;
        // The welcome view, or one File > Open replaces, is no new view.
        const std::vector<Zp5d::CView*> before = manager->views();
        auto opened = [&]() -> Zp5d::CView* {
            for (Zp5d::CView* view : manager->views())
                if (std::find(before.begin(), before.end(), view) == before.end())
                    return view;
            return nullptr;
        };
        nextFile = path;
        bool returned = false;
        QElapsedTimer watch;
        qint64 lastTick = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(kWatchIntervalMs);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = watch.nsecsElapsed();
            longest = std::max(longest, now - lastTick);
            if (double(now - lastTick) / 1e6 > kPauseGoalMs)
                ++r.pausesOverGoal;
            lastTick = now;
        });
        const auto start = std::chrono::steady_clock::now();
        QTimer::singleShot(0, [&] {
            window->action(Zp5d::ActionIds::FileOpen)->trigger();
            returned = true;
        });
        watch.start();
        ticker.start();
        auto startingUp = [&] {
            auto* view3d = dynamic_cast<Zp3d::View*>(opened());
            return view3d && view3d->isStartingUp();
        };
        int shownAt = -1;
        for (;;) {
            if (returned && shownAt < 0 && !startingUp())
                shownAt = swaps;
            if (shownAt >= 0 && swaps > shownAt)
                break;
            if (returned && !opened())
                break; // it did not open
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ticker.stop();
        const qint64 last = watch.nsecsElapsed() - lastTick;
        longest = std::max(longest, last);
        if (double(last) / 1e6 > kPauseGoalMs)
            ++r.pausesOverGoal;
        r.longestPauseMs = double(longest) / 1e6;
        r.openMs = millisecondsSince(start);
        r.view = opened();
        return r;
    }

    void close(Zp5d::CView* view)
    {
        manager->makeGLContextCurrent();
        delete view;
        QCoreApplication::processEvents();
    }
};

// ---- 2D

bool dumpMesh(const QString& dir, int n)
{
    const int m = n + 1;
    std::vector<double> xy;
    std::vector<double> values;
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < m; ++i) {
            xy.push_back(double(i) / n);
            xy.push_back(0.75 * double(j) / n);
            values.push_back(Zp3d::Fixtures::band2dValue(double(i) / n, double(j) / n));
        }
    }
    std::vector<int32_t> corners;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int32_t a = j * m + i;
            for (int32_t c : {a, a + 1, a + m + 1, a, a + m + 1, a + m})
                corners.push_back(c);
        }
    }
    auto write = [&](const char* suffix, const void* data, size_t bytes) {
        QFile f(QStringLiteral("%1/mesh%2.%3").arg(dir).arg(n).arg(QLatin1String(suffix)));
        return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), qint64(bytes)) == qint64(bytes)
               && f.flush();
    };
    return write("xy", xy.data(), xy.size() * sizeof(double))
           && write("tri", corners.data(), corners.size() * sizeof(int32_t))
           && write("val", values.data(), values.size() * sizeof(double));
}

// The colour of each band of the view's contours as the fill gives them:
// below the first level the first colour, then one colour more a band, the
// last repeating.
bool dumpColours(const QString& dir, int n, const Zp2d::View& view)
{
    const Zp2d::Plot* plot = view.plot();
    if (!plot)
        return false;
    const Zp2d::ContourSet& set = plot->display.mesh.contours[0];
    std::vector<QColor> colours;
    const int count = Zp2d::contourColours(set, 0, colours);
    const int bands = set.steps; // the levels are steps - 1
    if (count <= 0 || bands < 1)
        return false;
    QFile f(QStringLiteral("%1/colours%2").arg(dir).arg(n));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const int first = count > 1 ? 1 : 0;
    QByteArray text;
    for (int b = 0; b < bands; ++b) {
        const QColor& c = b == 0 ? colours[0] : colours[size_t(std::min(first + b - 1, count - 1))];
        text += QByteArray::number(c.red()) + ' ' + QByteArray::number(c.green()) + ' '
                + QByteArray::number(c.blue()) + '\n';
    }
    return f.write(text) == text.size() && f.flush();
}

struct Result2D {
    int grid = 0;
    long triangles = 0;
    double openMs = 0.0;
    double firstMs = 0.0;
    Bench::Timing pan;
    Bench::Timing zoom;
    Bench::Timing pacedPan;
    Bench::Timing pacedZoom;
    double windowMs = 0.0;
    double windowCpuMs = 0.0;
};

bool run2D(Bench& b, int n, int frames, const QString& dumpDir, Result2D& r)
{
    r.grid = n;
    r.triangles = 2L * n * n;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("bench-data/window2d_%1.str").arg(n));
    {
        std::unique_ptr<KDBStructure> structure = Zp3d::Fixtures::band2d(n);
        if (!structure->writeFile(QFile::encodeName(path).constData())) {
            std::fprintf(stderr, "bench_window: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    if (!dumpDir.isEmpty() && !dumpMesh(dumpDir, n)) {
        std::fprintf(stderr, "bench_window: cannot write the mesh to %s\n", qPrintable(dumpDir));
        return false;
    }
    const Bench::Opened opened = b.open(path);
    QFile::remove(path);
    auto* view = dynamic_cast<Zp2d::View*>(opened.view);
    if (!view) {
        std::fprintf(stderr, "bench_window: the 2D mesh of %d^2 squares did not open\n", n);
        return false;
    }
    r.openMs = opened.openMs;

    // Contours of the field in 30 bands over its whole range, as the command
    // line's display request asks for them.
    Zp5d::StructureDisplayRequest request;
    request.hasContours = true;
    request.contours.quantity = QStringLiteral("Potential");
    request.contours.levelMode = 1;
    request.contours.levelCount = kContourSteps;
    request.contours.scaleMode = 0;
    {
        const int before = b.swaps;
        const auto start = std::chrono::steady_clock::now();
        view->applyDisplayRequest(request);
        view->refresh();
        b.waitForSwap(before);
        b.finishGL();
        r.firstMs = millisecondsSince(start);
    }
    if (!dumpDir.isEmpty()) {
        view->paintImage().save(QStringLiteral("%1/window%2.png").arg(dumpDir).arg(n));
        if (!dumpColours(dumpDir, n, *view)) {
            std::fprintf(stderr, "bench_window: cannot write the band colours to %s\n", qPrintable(dumpDir));
            return false;
        }
    }
    const QPoint centre(view->x() + view->width() / 2, view->y() + view->height() / 2);
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(centre), QPointF(b.manager->mapToGlobal(centre)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(b.manager, &event);
    };
    auto wheelAndShow = [&](int delta) {
        const int before = b.swaps;
        wheel(delta);
        b.waitForSwap(before);
    };
    // A notch down zooms in, up out: in and out by turns, back to back, then
    // from the same start at a person's pace.
    auto zoomStep = [&](int i) { wheel(i % 2 == 0 ? -kWheelNotch : kWheelNotch); };
    r.zoom = b.timeEvents(frames, zoomStep);
    if ((kWarmUpFrames + frames) % 2 != 0)
        wheelAndShow(kWheelNotch);
    r.pacedZoom = b.timePaced(frames, kPaceMs, zoomStep);
    // Zoomed in once more, the arrow keys pan: right and left by turns.
    wheelAndShow(-kWheelNotch);
    auto panStep = [&](int i) {
        QKeyEvent event(QEvent::KeyPress, i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(b.manager, &event);
    };
    r.pan = b.timeEvents(frames, panStep);
    r.pacedPan = b.timePaced(frames, kPaceMs, panStep);
    std::tie(r.windowMs, r.windowCpuMs) = b.windowPart(frames);
    b.close(view);
    return true;
}

// ---- 3D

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

struct Result3D {
    int cubes = 0;
    long tetrahedra = 0;
    long triangles = 0;
    double longestPauseMs = 0.0;
    int pausesOverGoal = 0;
    double openMs = 0.0;
    Bench::Timing rotate;
    double viewMs = 0.0;
    double windowMs = 0.0;
    double windowCpuMs = 0.0;
    int samples = -1;
};

bool run3D(Bench& b, int cubes, int frames, Result3D& r)
{
    r.cubes = cubes;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("bench-data/window3d_%1.str").arg(cubes));
    {
        std::unique_ptr<KDBStructure> structure = Zp3d::Fixtures::tetcube(cubes, true);
        r.tetrahedra = structure->tetrahedronCount();
        if (!structure->writeFile(QFile::encodeName(path).constData())) {
            std::fprintf(stderr, "bench_window: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    const Bench::Opened opened = b.open(path);
    QFile::remove(path);
    auto* view = dynamic_cast<Zp3d::View*>(opened.view);
    if (!view) {
        std::fprintf(stderr, "bench_window: the cube of %d^3 did not open\n", cubes);
        return false;
    }
    r.longestPauseMs = opened.longestPauseMs;
    r.pausesOverGoal = opened.pausesOverGoal;
    r.openMs = opened.openMs;
    r.triangles = drawnTriangles(view);
    if (Zp5d::CanvasFramebuffer* canvas = view->renderFramebuffer())
        r.samples = canvas->samples();

    // A drag across the view: each mouse move turns the scene.
    const QPoint origin(view->x(), view->y());
    const int x0 = origin.x() + view->width() / 2 - kPixelsPerFrame * kSweepFrames / 2;
    const int y = origin.y() + view->height() / 2;
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), b.manager->mapToGlobal(QPoint(x, y)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(b.manager, &event);
    };
    send(QEvent::MouseButtonPress, x0, Qt::LeftButton);
    r.rotate = b.timeEvents(frames, [&](int i) {
        const int step = i % (2 * kSweepFrames);
        const int x = x0 + kPixelsPerFrame * (step < kSweepFrames ? step + 1 : 2 * kSweepFrames - step - 1);
        send(QEvent::MouseMove, x, Qt::LeftButton);
    });
    send(QEvent::MouseButtonRelease, x0, Qt::NoButton);

    // The view's own part: its passes into its framebuffer and the resolve.
    std::vector<double> times;
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        view->scene()->camera().viewMatrix.rotate(3.0f, 0.0f, 1.0f, 0.0f);
        b.manager->makeCurrent();
        const auto start = std::chrono::steady_clock::now();
        view->render();
        view->textureId();
        b.finishGL();
        if (i >= kWarmUpFrames)
            times.push_back(millisecondsSince(start));
    }
    r.viewMs = median(times);
    std::tie(r.windowMs, r.windowCpuMs) = b.windowPart(frames);
    b.close(view);
    return true;
}

int maxSamples(Bench& b)
{
    b.manager->makeCurrent();
    GLint samples = 0;
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Zp5d;
    int frames = kDefaultFrames;
    std::vector<int> grids;
    std::vector<int> cubes;
    QString dumpDir;
    bool sizesGiven = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = value;
        } else if (std::strcmp(argv[i], "--grid") == 0) {
            grids.push_back(value);
            sizesGiven = true;
        } else if (std::strcmp(argv[i], "--cubes") == 0) {
            cubes.push_back(value);
            sizesGiven = true;
        } else if (std::strcmp(argv[i], "--dump") == 0) {
            dumpDir = QString::fromLocal8Bit(argv[i + 1]);
        } else {
            frames = 0;
        }
    }
    if (!sizesGiven) {
        grids.assign(std::begin(kDefaultGrids), std::end(kDefaultGrids));
        cubes.assign(std::begin(kDefaultCubes), std::end(kDefaultCubes));
    }
    if (frames < 1 || std::any_of(cubes.begin(), cubes.end(), [](int n) { return n < 1 || n > kMaxCubes; })
        || std::any_of(grids.begin(), grids.end(), [](int n) { return n < 1 || n > kMaxGrid; })) {
        std::fprintf(stderr,
                     "usage: bench_window [--frames N] [--grid 1..%d]... [--cubes 1..%d]... [--dump DIR]\n",
                     kMaxGrid, kMaxCubes);
        return 2;
    }

    // The preferences of a fresh user, kept apart from the developer's own.
    QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    setenv("KORVANE", QFile::encodeName(store.path()).constData(), 1);
    static char program[] = "bench_window";
    static char nosplash[] = "-nosplash";
    static char nokipc[] = "-nokipc";
    static char* words[] = {program, nosplash, nokipc, nullptr};
    static int count = 3;
    installProgram();
    Bench b;
    b.controller = CAppController::create(count, words);
    CommandLineOptions::create()->parse(count, words);
    b.controller->createConfiguration();
    b.window = b.controller->createMainWindow();
    b.window->init();
    b.controller->registerPlugins();
    b.manager = b.window->viewManager();
    const QScreen* screen = QGuiApplication::primaryScreen();
    b.window->resize(defaultWindowSize(screen ? screen->availableGeometry().size() : b.window->size()));
    // File > Open's dialog chooses the file at hand.
    const DialogRunnerInPlace runner([&b](QDialog* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        return chooser ? ZpTest::chooseFiles(*chooser, {b.nextFile}) : dialog->exec();
    });
    showInteractiveWindow(b.window, *CommandLineOptions::instance());
    while (!b.manager->isValid())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::connect(b.manager, &Zp5d::GLSurfaceWidget::frameSwapped, [&b] { ++b.swaps; });
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral("bench-data"));

    std::printf("The program's window, %dx%d view, synthetic input; each event timed to its frame on the window "
                "(median of %d; cpu: processor ms of the whole process per event)\n",
                b.manager->width(), b.manager->height(), frames);
    std::printf("VIEW %d %d\n", b.manager->width(), b.manager->height());
    std::fflush(stdout);
    int status = 0;
    if (!grids.empty()) {
        std::printf("  2D banded plot (%d bands):\n", kContourSteps - 1);
        std::printf("  %9s %10s | %8s %8s | %8s %8s %8s | %8s %8s | %9s %8s\n", "grid", "triangles", "open ms",
                    "first ms", "pan ms", "cpu ms", "faults", "zoom ms", "cpu ms", "window ms", "cpu ms");
    }
    for (int n : grids) {
        Result2D r;
        if (!run2D(b, n, frames, dumpDir, r)) {
            status = 1;
            break;
        }
        std::printf("  %4dx%-4d %10ld | %8.0f %8.1f | %8.1f %8.1f %8.0f | %8.1f %8.1f | %9.1f %8.1f\n", n, n,
                    r.triangles, r.openMs, r.firstMs, median(r.pan.wall), r.pan.processorPerEvent,
                    r.pan.faultsPerEvent, median(r.zoom.wall), r.zoom.processorPerEvent, r.windowMs, r.windowCpuMs);
        std::printf("  %9s %10s   paced, one every %d ms: pan %.1f ms, cpu to the next %.1f ms; zoom %.1f ms, "
                    "cpu to the next %.1f ms\n", "", "", kPaceMs, median(r.pacedPan.wall),
                    r.pacedPan.processorPerEvent, median(r.pacedZoom.wall), r.pacedZoom.processorPerEvent);
        std::printf("PAN %d %ld %.2f %.2f %.2f %.2f\n", n, r.triangles, median(r.pan.wall), r.pan.processorPerEvent,
                    median(r.pacedPan.wall), r.pacedPan.processorPerEvent);
        std::printf("ZOOM %d %ld %.2f %.2f %.2f %.2f\n", n, r.triangles, median(r.zoom.wall),
                    r.zoom.processorPerEvent, median(r.pacedZoom.wall), r.pacedZoom.processorPerEvent);
        std::fflush(stdout);
    }
    std::vector<Result3D> results;
    if (status == 0 && !cubes.empty()) {
        std::printf("  3D rotation by mouse drag, and the open:\n");
        std::printf("  %9s %10s | %8s %8s %7s %8s %9s | %8s %11s %6s\n", "tets", "triangles", "frame ms", "cpu ms",
                    "faults", "view ms", "window ms", "open ms", "longest gap", "> goal");
    }
    for (int c : status == 0 ? cubes : std::vector<int>()) {
        Result3D r;
        if (!run3D(b, c, frames, r)) {
            status = 1;
            break;
        }
        results.push_back(r);
        std::printf("  %9ld %10ld | %8.1f %8.1f %7.0f %8.1f %9.1f | %8.0f %8.0f ms %6d\n", r.tetrahedra,
                    r.triangles, median(r.rotate.wall), r.rotate.processorPerEvent, r.rotate.faultsPerEvent,
                    r.viewMs, r.windowMs, r.openMs, r.longestPauseMs, r.pausesOverGoal);
        std::printf("ROTATE %d %ld %ld %.2f %.2f %.2f\n", c, r.tetrahedra, r.triangles, median(r.rotate.wall),
                    r.rotate.processorPerEvent, r.viewMs);
        std::printf("OPEN %d %ld %.1f %.0f\n", c, r.tetrahedra, r.longestPauseMs, r.openMs);
        std::fflush(stdout);
    }
    if (!results.empty()) {
        double worst = 0.0;
        for (const Result3D& r : results)
            worst = std::max(worst, r.longestPauseMs);
        std::printf("  longest event-loop pause while opening: %.0f ms (goal: at most %.0f ms)\n", worst,
                    kPauseGoalMs);
        std::printf("SAMPLES %d %d\n", results.front().samples, maxSamples(b));
        std::printf("TRIANGLES %d %d", b.manager->width(), b.manager->height());
        for (const Result3D& r : results)
            std::printf(" %d:%ld:%.2f:%.2f", r.cubes, r.triangles, median(r.rotate.wall), r.viewMs);
        std::printf("\n");
    }
    std::fflush(stdout);
    setSaveOnExitEnabled(false);
    shutDownServices(b.controller, nullptr, {}, nullptr);
    CommandLineOptions::destroy();
    CAppController::destroy();
    return status;
}
