// bench_mesh_layers [N...]: the vector arrows (one per triangle, and a 100 x
// 100 grid) and the junction lines of a mesh plot over a grid of N x N
// squares split in two (2 N^2 triangles), painted into an 800x600 image on
// one thread as the mesh plot paints them. Prints the best of several runs
// per size and the cost per triangle (linear growth shows as a flat column).
// Default sizes: 300 (180,000 triangles) and 710 (about a million).

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/render/meshlayers.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Zp2d;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Repeats per size; the best run is reported.
constexpr int kRuns = 3;
// Grids larger than this would not fit the memory of a developer machine.
constexpr int kMaxGrid = 3000;
// Quantity ids of the generated field and of the net doping taken directly.
constexpr int kEx = 201;
constexpr int kEy = 202;
constexpr int kNetDoping = 149;
// Sample grid of the interpolated arrows.
constexpr int kGrid = 100;

// A slot with an n x n grid over (0..1)^2: a swirling field and a doping
// whose sign changes along a circle, so that many triangles hold a junction.
int makeSlot(int n)
{
    const int slot = ktf_newslot();
    KTFStructure* s = ktf_slot(slot);
    s->loadState = 2;
    KTFRegion region;
    region.material = 1;
    s->regions.push_back(region);
    const int row = n + 1;
    s->points.reserve(size_t(row) * size_t(row));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            s->points.push_back({double(i) / n, double(j) / n});
    s->pointCount = int(s->points.size());
    ktf_setextent(s);
    s->triangles.reserve(size_t(2) * size_t(n) * size_t(n));
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int p = j * row + i;
            KTFTriangle a;
            a.point0 = p, a.point1 = p + 1, a.point2 = p + row + 1;
            KTFTriangle b;
            b.point0 = p, b.point1 = p + row + 1, b.point2 = p + row;
            s->triangles.push_back(a);
            s->triangles.push_back(b);
        }
    }
    s->trianglesAlt = s->triangles;
    s->triangleCount = int(s->triangles.size());
    s->quantityIds = {kEx, kEy, kNetDoping};
    s->nodeValues.resize(s->points.size());
    for (size_t k = 0; k < s->points.size(); ++k) {
        const double x = s->points[k].x - 0.5;
        const double y = s->points[k].y - 0.5;
        KTFNodeValues v;
        v.values = {-y, x, 1e17 * (x * x + y * y - 0.1)};
        s->nodeValues[k].push_back(std::move(v));
    }
    return slot;
}

double best(const std::function<void()>& f)
{
    double t = 1e30;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::min(kMaxGrid, std::atoi(argv[i]))));
    if (sizes.empty())
        sizes = {300, 710};
    std::printf("%10s %12s %14s %12s %14s %12s %14s\n", "triangles", "arrows_s", "arrows_ns/tri", "grid_s",
                "grid_ns/tri", "junctions_s", "junction_ns/tri");
    for (int n : sizes) {
        const int slot = makeSlot(n);
        Plot plot;
        plot.setType(PlotTypeMesh);
        plot.addLevel(slot, QString());
        plot.width = kWidth;
        plot.height = kHeight;
        plot.flags[1] = MeshShowVectors | MeshShowJunctions;
        plot.display.mesh.vectors.quantityX = kEx;
        plot.display.mesh.vectors.quantityY = kEy;
        // Level colours need no palette preferences (none are loaded here).
        plot.display.mesh.vectors.colours = SchemeSingle;
        plot.transformData();
        MeshRenderer renderer;
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        auto paint = [&](const std::function<void(QPainter*)>& layer) {
            image.fill(Qt::white);
            QPainter painter(&image);
            layer(&painter);
        };
        const double triangles = 2.0 * n * n;
        const double arrows =
            best([&] { paint([&](QPainter* p) { mesh_draw_vectors(&renderer, p, plot, 0); }); });
        plot.display.mesh.vectors.linearInterpolation = true;
        plot.display.mesh.vectors.gridX = plot.display.mesh.vectors.gridY = kGrid;
        const double grid = best([&] { paint([&](QPainter* p) { mesh_draw_vectors(&renderer, p, plot, 0); }); });
        // What one paint of each draws (grid samples outside the mesh draw none).
        long arrowCount = 0;
        long segmentCount = 0;
        MeshLayerTrace trace;
        trace.arrow = [&arrowCount](QPoint, int, double, int, double) { ++arrowCount; };
        trace.junction = [&segmentCount](int, int, QPoint, QPoint) { ++segmentCount; };
        const MeshLayerTrace previous = setMeshLayerTrace(trace);
        paint([&](QPainter* p) {
            mesh_draw_vectors(&renderer, p, plot, 0);
            mesh_draw_junctions(&renderer, p, plot);
        });
        setMeshLayerTrace(previous);
        std::printf("grid arrows %ld, junction segments %ld\n", arrowCount, segmentCount);
        const double junctions =
            best([&] { paint([&](QPainter* p) { mesh_draw_junctions(&renderer, p, plot); }); });
        std::printf("%10.0f %12.3f %14.1f %12.3f %14.1f %12.3f %14.1f\n", triangles, arrows,
                    arrows / triangles * 1e9, grid, grid / triangles * 1e9, junctions, junctions / triangles * 1e9);
        ktf_freeslot(slot);
    }
    return 0;
}
