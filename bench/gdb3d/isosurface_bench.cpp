// bench_isosurface [CUBES]: extracts isosurfaces from the geometry database of
// a generated cube of CUBES^3 unit cubes, six tetrahedra each (55 gives
// 998,250 tetrahedra), and prints the best time of several runs and the
// memory of one extraction. The quantity is smooth: the squared distance from
// the cube's centre, replacing the fixture's Potential at every node, with a
// sphere of radius 0.4 n as the surface; then the plane x = n/2 + 0.3 of the
// Potential itself. Memory is the peak resident-set growth (see bench_gdb_cut).

#include <gdb_fixtures.h>
#include <gdb_structure.h>
#include <isosurface_mesh.h>

#include <kdb_structure.h>

#include <settings.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

using namespace Zp3d;

namespace {

// The default size: 55^3 cubes of six tetrahedra are just under a million.
constexpr int kDefaultCubes = 55;
// Sizes above this would not fit the memory of a developer machine.
constexpr int kMaxCubes = 200;
// Runs per surface; the best is reported, as the others include cache warm-up.
constexpr int kRuns = 5;

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
    return 0.0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void run(const char* what, const GDBStructure& g, const GDBImpurity& quantity, double value)
{
    double best = 1e30;
    size_t vertices = 0, triangles = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        CIsosurfaceMesh mesh;
        mesh.Extract(g, quantity, nullptr, value);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        vertices = mesh.vertices().size();
        triangles = mesh.triangles().size();
    }
    malloc_trim(0);
    const double before = statusMegabytes("VmRSS:");
    resetPeak();
    {
        CIsosurfaceMesh mesh;
        mesh.Extract(g, quantity, nullptr, value);
    }
    std::printf("  %-34s %8.1f ms   peak %+7.1f MB   %zu vertices, %zu triangles\n", what, best * 1e3,
                statusMegabytes("VmHWM:") - before, vertices, triangles);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    const int cubes = argc > 1 ? std::atoi(argv[1]) : kDefaultCubes;
    if (cubes < 1 || cubes > kMaxCubes) {
        std::fprintf(stderr, "usage: bench_isosurface [CUBES 1..%d]\n", kMaxCubes);
        return 2;
    }
    std::unique_ptr<GDBStructure> g;
    {
        std::unique_ptr<KDBStructure> s = Fixtures::tetcube(cubes, true);
        GDBStructure* built = nullptr;
        const QKor::Error::Status status = GDBStructure::createFromStructure("tetcube.str", *s, nullptr, &built);
        if (!built) {
            std::fprintf(stderr, "bench_isosurface: the build failed: %s\n", status.text());
            return 1;
        }
        g.reset(built);
    }
    const int32_t potential = g->impurityIndex("Potential", false);
    if (potential < 0) {
        std::fprintf(stderr, "bench_isosurface: the fixture has no Potential\n");
        return 1;
    }
    std::printf("isosurfaces of a tetrahedral cube of %d^3 cubes: %zu tetrahedra, %zu nodes (one core)\n", cubes,
                g->elements.size(), g->nodes.size());
    const GDBImpurity& quantity = *g->impurities[size_t(potential)];
    run("plane x = n/2 + 0.3", *g, quantity, cubes / 2 + 0.3);

    const double c = cubes / 2.0;
    for (GDBNode* node : g->nodes)
        for (GDBValueSet* set : node->valueSets)
            if (size_t(potential) < set->values.size()) {
                const Point3d& p = node->position;
                set->values[size_t(potential)] = (p.x - c) * (p.x - c) + (p.y - c) * (p.y - c) + (p.z - c) * (p.z - c);
            }
    const double r = 0.4 * cubes;
    run("sphere r = 0.4 n", *g, quantity, r * r);
    return 0;
}
