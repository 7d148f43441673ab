// bench_isosurface [CUBES] [--vtk FILE]: extracts isosurfaces from the geometry database of
// a generated cube of CUBES^3 unit cubes, six tetrahedra each (55 gives
// 998,250 tetrahedra), and prints the best and the median wall time of
// several runs, their median processor time (all threads) and the memory of
// one extraction, with a line per surface for scripts:
//   ISO NAME BEST_MS MEDIAN_MS CPU_MEDIAN_MS TRIANGLES VERTICES
// The quantity is smooth: the squared distance from the cube's centre,
// replacing the fixture's Potential at every node, with a sphere of radius
// 0.4 n as the surface; then the plane x = n/2 + 0.3 of the
// Potential itself. Neither is a junction, so, as in the 3D view, no outline
// is marked. Memory is the peak resident-set growth (see bench_gdb_cut).
// Each time is printed beside its goal. With --vtk the cube and both fields
// (Potential, Sphere) are written as a legacy VTK file for the side-by-side
// script instead.

#include <bench/gdb3d/bench_support.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/isosurface_mesh.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>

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
#include <thread>
#include <time.h>
#include <vector>

using namespace Zp3d;

using namespace Zp3dBench;

namespace {

// Runs per surface: the best shows the work itself, the median what a user
// meets on a machine that others use too.
constexpr int kRuns = 7;
// Before each run the process idles this long, as the program does between
// a user's requests: the pool's threads are asleep when the run starts.
constexpr int kPauseMs = 20;
// The goals at 998,250 tetrahedra (milliseconds): a specialised linear-grid
// contour extractor's best times on the plane and the sphere on eight
// threads, on the 8-core machine here at a load of about 3
// (scripts/bench-anchor-3d.sh prints them from the same run, quiet and loaded).
constexpr double kGoalPlaneMs = 2.5;
constexpr double kGoalSphereMs = 4.0;

// The processor time of the whole process (every thread) in seconds.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(const char* name, const char* what, const GDBStructure& g, const GDBImpurity& quantity, double value,
         double goalMs)
{
    std::vector<double> walls, cpus;
    size_t vertices = 0, triangles = 0;
    for (int i = 0; i < kRuns; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
        const double cpuStart = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        CIsosurfaceMesh mesh;
        mesh.Extract(g, quantity, nullptr, value, IsoOutline::Without);
        walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpus.push_back(processSeconds() - cpuStart);
        vertices = mesh.vertices().size();
        triangles = mesh.triangles().size();
    }
    const double best = *std::min_element(walls.begin(), walls.end());
    malloc_trim(0);
    const double before = statusMegabytes("VmRSS:");
    resetPeak();
    {
        CIsosurfaceMesh mesh;
        mesh.Extract(g, quantity, nullptr, value, IsoOutline::Without);
    }
    std::printf("  %-22s %8.1f ms (goal %5.1f ms), median %.1f ms, processor %.1f ms   peak %+7.1f MB   "
                "%zu vertices, %zu triangles\n",
                what, best * 1e3, goalMs, median(walls) * 1e3, median(cpus) * 1e3, statusMegabytes("VmHWM:") - before,
                vertices, triangles);
    std::printf("ISO %s %.2f %.2f %.2f %zu %zu\n", name, best * 1e3, median(walls) * 1e3, median(cpus) * 1e3, triangles,
                vertices);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    std::string vtkPath;
    if (argc > 3 && std::strcmp(argv[2], "--vtk") == 0) {
        vtkPath = argv[3];
        argc = 2;
    }
    const int cubes = Zp3dBench::cubesArgument(argc, argv, "bench_isosurface");
    if (cubes == 0)
        return 2;
    std::unique_ptr<GDBStructure> g = Zp3dBench::buildCube(cubes, "bench_isosurface");
    if (!g)
        return 1;
    const int32_t potential = g->impurityIndex("Potential", false);
    if (potential < 0) {
        std::fprintf(stderr, "bench_isosurface: the fixture has no Potential\n");
        return 1;
    }
    const double c = cubes / 2.0;
    auto sphere = [c](const Point3d& p) { return (p.x - c) * (p.x - c) + (p.y - c) * (p.y - c) + (p.z - c) * (p.z - c); };
    if (!vtkPath.empty()) {
        std::vector<double> potentials, spheres;
        for (const GDBNode* node : g->nodes) {
            const GDBValueSet* set = node->valueSets.empty() ? nullptr : node->valueSets[0];
            potentials.push_back(set ? set->value(potential) : 0.0);
            spheres.push_back(sphere(node->position));
        }
        if (!writeLegacyVtk(*g, vtkPath, {{"Potential", potentials}, {"Sphere", spheres}})) {
            std::fprintf(stderr, "bench_isosurface: cannot write %s\n", vtkPath.c_str());
            return 1;
        }
        const double r = 0.4 * cubes;
        std::printf("plane value %.17g, sphere value %.17g\n", cubes / 2 + 0.3, r * r);
        return 0;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("isosurfaces of a tetrahedral cube of %d^3 cubes: %zu tetrahedra, %zu nodes (load average %.1f)\n",
                cubes, g->elements.size(), g->nodes.size(), load[0]);
    const GDBImpurity& quantity = *g->impurities[size_t(potential)];
    run("plane", "plane x = n/2 + 0.3", *g, quantity, cubes / 2 + 0.3, kGoalPlaneMs);

    for (GDBNode* node : g->nodes)
        for (GDBValueSet* set : node->valueSets)
            if (size_t(potential) < set->values.size())
                set->values[size_t(potential)] = sphere(node->position);
    const double r = 0.4 * cubes;
    run("sphere", "sphere r = 0.4 n", *g, quantity, r * r, kGoalSphereMs);
    return 0;
}
