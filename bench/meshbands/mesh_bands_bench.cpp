// bench_mesh_bands [N...]: the banded fill of a smooth quantity over a grid of
// N x N squares split in two (2 N^2 triangles), 30 bands with their level
// lines, drawn into an 800x600 image on one thread, as the mesh plot's
// contour layer draws it. Prints the best of several runs per size, the cost
// per triangle (linear growth shows as a flat column) and the time of the
// cut alone, with callbacks that only count the pieces.
// Default sizes: 300 (180,000 triangles) and 710 (about a million).

#include <zp2d/graphics/render/bands.h>
#include <zp2d/graphics/render/contours.h>

#include <framework/plotutils/palettes.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Zp2d;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// 30 bands: 29 levels between 31 colours, as "steps" 30 gives.
constexpr int kLevels = 29;
// Repeats per size; the best run is reported (the others carry page faults
// and cache warm-up).
constexpr int kRuns = 5;
// Grids larger than this would not fit the memory of a developer machine.
constexpr int kMaxGrid = 4000;

struct Mesh {
    std::vector<GRF3DCoord> corners;
    std::vector<double> values;
    std::vector<const GRF3DCoord*> cornerPointers;
    std::vector<const double*> valuePointers;
};

// A smooth bump over the image, cut into n x n squares of two triangles.
Mesh grid(int n)
{
    Mesh m;
    const size_t triangles = size_t(2) * size_t(n) * size_t(n);
    m.corners.resize(triangles * 3);
    m.values.resize(triangles * 3);
    auto value = [](double u, double v) { return std::sin(3.0 * u) * std::cos(2.0 * v) + u * v; };
    size_t t = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double u0 = double(i) / n, u1 = double(i + 1) / n;
            const double v0 = double(j) / n, v1 = double(j + 1) / n;
            const double xs[4] = {u0, u1, u1, u0};
            const double ys[4] = {v0, v0, v1, v1};
            const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& h : halves) {
                for (int c = 0; c < 3; ++c) {
                    m.corners[3 * t + size_t(c)] = {xs[h[c]] * (kWidth - 1), ys[h[c]] * (kHeight - 1), 0.0};
                    m.values[3 * t + size_t(c)] = value(xs[h[c]], ys[h[c]]);
                }
                ++t;
            }
        }
    }
    for (size_t k = 0; k < triangles; ++k) {
        m.cornerPointers.push_back(&m.corners[3 * k]);
        m.valuePointers.push_back(&m.values[3 * k]);
    }
    return m;
}

// Callbacks that only count, to tell the cut apart from the painting.
long g_pieces = 0;
void countPiece(QPainter*, const Plot*, const GRF3DCoord*, int, const QColor&) { ++g_pieces; }
void countLine(QPainter*, const Plot*, const GRF3DCoord*, const QColor&, double) { ++g_pieces; }

double runOnce(const Mesh& m, const std::vector<double>& levels, const std::vector<QColor>& colours, bool paint)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const auto start = std::chrono::steady_clock::now();
    grf_fillBands(&painter, nullptr, m.cornerPointers.data(), m.valuePointers.data(), int(m.cornerPointers.size()),
                  levels.data(), int(levels.size()), colours.data(), int(colours.size()),
                  paint ? mesh_fillBandPiece : countPiece, paint ? mesh_drawBandBoundary : countLine, nullptr, 0);
    painter.end();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const int n = std::atoi(argv[i]);
        if (n < 1 || n > kMaxGrid) {
            std::fprintf(stderr, "bench_mesh_bands: grid size %s not within 1..%d\n", argv[i], kMaxGrid);
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty())
        sizes = {300, 710};

    std::vector<double> levels;
    for (int k = 0; k < kLevels; ++k)
        levels.push_back(-1.0 + 2.5 * k / (kLevels - 1));
    const std::vector<QColor> colours = Zp5d::makePalette(Zp5d::PaletteBlueToRed, kLevels + 2);

    std::printf("%-10s %12s %10s %14s %12s\n", "grid", "triangles", "best ms", "ns/triangle", "cut-only ms");
    for (int n : sizes) {
        const Mesh m = grid(n);
        double best = 1e300;
        double cut = 1e300;
        for (int r = 0; r < kRuns; ++r) {
            best = std::min(best, runOnce(m, levels, colours, true));
            cut = std::min(cut, runOnce(m, levels, colours, false));
        }
        const double count = double(m.cornerPointers.size());
        std::printf("%4dx%-5d %12.0f %10.1f %14.1f %12.1f\n", n, n, count, best, best * 1e6 / count, cut);
    }
    return 0;
}
