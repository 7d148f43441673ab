// bench_gdb_cut [CUBES]: cuts the geometry database of a generated cube of
// CUBES^3 unit cubes, six tetrahedra each (55 gives 998,250 tetrahedra), with
// three planes and prints the seconds and the memory each cut took, then the
// export of the largest slice as a 2D structure file. The planes: an oblique
// one in general position, one through a layer of element faces (every face
// in it meets two elements, so the in-plane face rule does its work) and one
// across the elements parallel to a side. Memory is the resident-set size of
// /proc/self/status; before each step the allocator returns its free pages
// (so the step cannot hide in memory the build freed) and the peak is reset.

#include <bench/gdb3d/bench_support.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

using namespace Zp3d;

using namespace Zp3dBench;

namespace {


struct Step {
    double before = 0.0;
    std::chrono::steady_clock::time_point start;

    Step()
    {
        malloc_trim(0);
        before = statusMegabytes("VmRSS:");
        resetPeak();
        start = std::chrono::steady_clock::now();
    }
    void report(const char* what) const
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("  %-28s %8.3f s   peak %+8.1f MB\n", what, seconds, statusMegabytes("VmHWM:") - before);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    const int cubes = Zp3dBench::cubesArgument(argc, argv, "bench_gdb_cut");
    if (cubes == 0)
        return 2;

    std::unique_ptr<GDBStructure> g = Zp3dBench::buildCube(cubes, "bench_gdb_cut");
    if (!g)
        return 1;
    std::printf("plane cuts of a tetrahedral cube of %d^3 cubes: %zu tetrahedra, %zu nodes, geometry %.1f MB\n", cubes,
                g->elements.size(), g->nodes.size(), statusMegabytes("VmRSS:"));

    const double half = cubes / 2.0;
    const double s3 = 1.0 / std::sqrt(3.0), s2 = 1.0 / std::sqrt(2.0), s6 = 1.0 / std::sqrt(6.0);
    struct Plane {
        const char* name;
        double plane[4];
        Point3d u, v;
    };
    const Plane planes[] = {
        {"oblique (1,1,1)", {s3, s3, s3, -half * std::sqrt(3.0) * 0.9}, {s2, -s2, 0}, {s6, s6, -2 * s6}},
        {"element faces z = n/2", {0, 0, 1, -double(cubes / 2)}, {1, 0, 0}, {0, 1, 0}},
        {"across x = n/2 + 0.3", {1, 0, 0, -(double(cubes / 2) + 0.3)}, {0, 1, 0}, {0, 0, 1}},
    };
    std::unique_ptr<GDBPlanarStruct> largest;
    for (const Plane& p : planes) {
        Step step;
        std::unique_ptr<GDBPlanarStruct> planar(g->cutByPlane(p.plane, p.u, p.v, true));
        step.report(p.name);
        if (!planar) {
            std::printf("    empty cut\n");
            continue;
        }
        std::printf("    %zu points, %zu triangles, %zu edges, %zu regions\n", planar->points.size(),
                    planar->triangles.size(), planar->edges.size(), planar->regions.size());
        if (!largest || planar->triangles.size() > largest->triangles.size())
            largest = std::move(planar);
    }
    if (largest) {
        QTemporaryDir dir;
        const QString path = dir.filePath("slice.str");
        Step step;
        const QKor::Error::Status written = writePlanarStructure(*largest, path);
        step.report("export of the largest slice");
        std::printf("    %s, %lld bytes\n", written.isError() ? "failed" : "written",
                    static_cast<long long>(QFileInfo(path).size()));
    }
    return 0;
}
