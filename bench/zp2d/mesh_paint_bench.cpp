// The 2D view's banded contour plot of a mesh of 180,000 and about a million
// triangles, painted as the view paints it (device points, every layer, the
// axes) into an 800x600 image off-screen: the first paint, a repaint with
// nothing changed, a pan of a sixteenth of the view and a zoom step. Prints
// the best of several runs, then the median and best of the first paint,
// pan and zoom beside the figure each must reach.
//
//   bench_mesh_paint [--grid N]... [--runs N] [--dump DIR]
//
// --dump writes each mesh and its field for the side-by-side script:
// DIR/meshN.xy (x, y as float64 per point), DIR/meshN.tri (three int32 per
// triangle) and DIR/meshN.val (float64 per point), N the grid size, and the
// last picture painted, DIR/meshN.png.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/testsupport/paintharness.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>

#include <QApplication>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// 31 steps: 30 levels, the bands of the other bench.
constexpr int kSteps = 31;
constexpr int kQuantity = 9001;
constexpr int kMaterial = 1;
constexpr int kDefaultRuns = 5;
// Grids larger than this would not fit the memory of a developer machine.
constexpr int kMaxGrid = 2000;
// A pan moves the view by a sixteenth ("/Tools/PannerJump" 4), a zoom step
// by a quarter.
constexpr double kPanFraction = 1.0 / 16.0;
constexpr double kZoomStep = 1.25;

// The figures to reach, in ms: first paint of 180k triangles; pan or zoom
// repaint of 180k and of a million.
constexpr double kGoalFirst180k = 50.0;
constexpr double kGoalRepaint180k = 30.0;
constexpr double kGoalRepaint1M = 100.0;

// Meshes up to this many triangles are held to the 180k figures, larger
// ones to the million's.
constexpr size_t kSmallMesh = 200000;

// One paint's times beside the figure it must reach (0: none).
struct Verdict {
    const char* mesh;
    const char* what;
    std::vector<double> times;
    double goal;
};

double best(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

struct Mesh {
    std::vector<KTFPoint> points;
    std::vector<int> corners;
    std::vector<double> values;
};

// The smooth bump of the band bench over the unit square, n x n squares of
// two triangles each.
Mesh grid(int n)
{
    Mesh m;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double u = double(i) / n;
            const double v = double(j) / n;
            m.points.push_back({u, 0.75 * v});
            m.values.push_back(std::sin(3.0 * u) * std::cos(2.0 * v) + u * v);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            const int quad[4] = {a, a + 1, a + n + 2, a + n + 1};
            for (int c : {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]})
                m.corners.push_back(c);
        }
    }
    return m;
}

int slotOf(const Mesh& m)
{
    Zp2dTest::SlotBuilder b;
    KTFStructure* s = b.data();
    b.region(kMaterial);
    s->points = m.points;
    s->pointCount = int(m.points.size());
    ktf_setextent(s);
    for (size_t t = 0; t + 2 < m.corners.size(); t += 3)
        b.triangle(m.corners[t], m.corners[t + 1], m.corners[t + 2], 0);
    b.nodes(0);
    b.quantity(kQuantity, m.values);
    return b.slot();
}

std::unique_ptr<Zp2d::Plot> contourPlot(int slot)
{
    auto plot = std::make_unique<Zp2d::Plot>();
    plot->setType(Zp2d::PlotTypeMesh);
    plot->addLevel(slot, QString());
    plot->flags[1] = Zp2d::MeshShowContours;
    Zp2d::ContourSet& set = plot->display.mesh.contours[0];
    set.quantity = kQuantity;
    set.steps = kSteps;
    set.fill = 1;
    set.colours = Zp2d::SchemeBlueToRed;
    return plot;
}

template <typename F>
double timed(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool dump(const QString& dir, int n, const Mesh& m)
{
    auto write = [&](const char* suffix, const void* data, size_t bytes) {
        QFile f(QStringLiteral("%1/mesh%2.%3").arg(dir).arg(n).arg(QLatin1String(suffix)));
        return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), qint64(bytes)) == qint64(bytes)
               && f.flush();
    };
    std::vector<double> xy;
    for (const KTFPoint& p : m.points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    std::vector<int32_t> tri(m.corners.begin(), m.corners.end());
    return write("xy", xy.data(), xy.size() * sizeof(double)) && write("tri", tri.data(), tri.size() * sizeof(int32_t))
           && write("val", m.values.data(), m.values.size() * sizeof(double));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    int runs = kDefaultRuns;
    QString dumpDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--grid") == 0) {
            const int n = std::atoi(argv[i + 1]);
            if (n < 1 || n > kMaxGrid) {
                std::fprintf(stderr, "bench_mesh_paint: grid size %s not within 1..%d\n", argv[i + 1], kMaxGrid);
                return 2;
            }
            sizes.push_back(n);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--dump") == 0) {
            dumpDir = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    if (sizes.empty())
        sizes = {300, 710};
    QApplication app(argc, argv);
    Zp2dTest::PluginFixture fixture;

    std::printf("2D view, banded contours (%d levels), %dx%d, best of %d\n", kSteps - 1, kWidth, kHeight, runs);
    std::printf("%-10s %10s %12s %12s %12s %12s\n", "grid", "triangles", "first ms", "same ms", "pan ms", "zoom ms");
    std::vector<Verdict> verdicts;
    for (int n : sizes) {
        const Mesh mesh = grid(n);
        if (!dumpDir.isEmpty() && !dump(dumpDir, n, mesh)) {
            std::fprintf(stderr, "bench_mesh_paint: cannot write the mesh to %s\n", qPrintable(dumpDir));
            return 1;
        }
        const int slot = slotOf(mesh);
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        std::vector<double> first, same, pan, zoom;
        // Every run on a plot of its own: nothing of an earlier paint is reused.
        std::vector<std::unique_ptr<Zp2d::Plot>> plots;
        for (int r = 0; r < runs; ++r) {
            plots.push_back(contourPlot(slot));
            Zp2d::Plot& plot = *plots.back();
            first.push_back(timed([&] { Zp2dTest::paintPlot(image, plot); }));
            same.push_back(timed([&] { Zp2dTest::paintPlot(image, plot); }));
            const Zp2d::XYPair offset = plot.zoomOffset;
            const Zp2d::XYPair factor = plot.zoomFactor;
            plot.setZoom(Zp2d::XYPair{offset.x + kPanFraction / factor.x, offset.y}, factor);
            pan.push_back(timed([&] { Zp2dTest::paintPlot(image, plot); }));
            plot.setZoom(plot.zoomOffset, Zp2d::XYPair{factor.x * kZoomStep, factor.y * kZoomStep});
            zoom.push_back(timed([&] { Zp2dTest::paintPlot(image, plot); }));
        }
        if (!dumpDir.isEmpty())
            image.save(QStringLiteral("%1/mesh%2.png").arg(dumpDir).arg(n));
        const size_t triangles = mesh.corners.size() / 3;
        std::printf("%4dx%-5d %10zu %12.1f %12.1f %12.1f %12.1f\n", n, n, triangles, best(first), best(same), best(pan),
                    best(zoom));
        const bool small = triangles <= kSmallMesh;
        const char* size = small ? "180k" : "1M";
        if (small)
            verdicts.push_back({size, "first paint", first, kGoalFirst180k});
        else
            verdicts.push_back({size, "first paint", first, 0.0});
        verdicts.push_back({size, "pan", pan, small ? kGoalRepaint180k : kGoalRepaint1M});
        verdicts.push_back({size, "zoom", zoom, small ? kGoalRepaint180k : kGoalRepaint1M});
        ktf_freeslot(slot);
    }
    std::printf("\nours vs goal, ms (median and best of %d runs)\n", runs);
    std::printf("%-6s %-12s %10s %10s %10s\n", "mesh", "paint", "median", "best", "goal");
    for (Verdict& v : verdicts) {
        const double m = median(v.times);
        if (v.goal > 0.0)
            std::printf("%-6s %-12s %10.1f %10.1f %10.0f   %s\n", v.mesh, v.what, m, best(v.times), v.goal,
                        m <= v.goal ? "met" : "NOT met");
        else
            std::printf("%-6s %-12s %10.1f %10.1f %10s\n", v.mesh, v.what, m, best(v.times), "-");
    }
    return 0;
}
