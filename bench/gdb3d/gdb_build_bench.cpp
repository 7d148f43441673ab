// bench_gdb_build [CUBES]: builds the geometry database of a generated cube of
// CUBES^3 unit cubes, six tetrahedra each (55 gives 998,250 tetrahedra), and
// prints the seconds and the memory it took, against the structure's own
// memory. Two cases, each in a process of its own so that neither reuses the
// other's freed memory: every neighbour left unknown (as in a file that lists
// none, so the build links the faces itself), and the neighbours given.
// Memory is the resident-set size of /proc/self/status; the peak is reset
// just before the build.

#include <bench/gdb3d/bench_support.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>

#include <QGuiApplication>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

using namespace Zp3d;

using namespace Zp3dBench;

namespace {


int runCase(int cubes, bool given)
{
    const double baseline = statusMegabytes("VmRSS:");
    const auto made = std::chrono::steady_clock::now();
    std::unique_ptr<KDBStructure> s = Fixtures::tetcube(cubes, given);
    const double makeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count();
    const double structure = statusMegabytes("VmRSS:") - baseline;

    const double before = statusMegabytes("VmRSS:");
    resetPeak();
    GDBStructure* built = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t processorStart = std::clock();
    const QKor::Error::Status status = GDBStructure::createFromStructure("tetcube.str", *s, nullptr, &built);
    const double processor = double(std::clock() - processorStart) / CLOCKS_PER_SEC;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double after = statusMegabytes("VmRSS:");
    const double peak = statusMegabytes("VmHWM:");
    std::unique_ptr<GDBStructure> g(built);
    if (!g) {
        std::fprintf(stderr, "bench_gdb_build: the build failed: %s\n", status.text());
        return 1;
    }

    std::printf("%s\n", given ? "neighbours given by the structure:" : "neighbours unknown, linked by shared faces:");
    std::printf("  structure        %d points, %d tetrahedra, %.1f MB (made in %.2f s)\n", s->pointCount(),
                s->tetrahedronCount(), structure, makeSeconds);
    std::printf("  build            %8.3f s  (processor time %.3f s)\n", seconds, processor);
    std::printf("  geometry kept    %8.1f MB  (%.2f x the structure)\n", after - before, (after - before) / structure);
    std::printf("  peak of the build%8.1f MB  (%.2f x the structure)\n", peak - before, (peak - before) / structure);
    std::printf("  faces %zu, edges %zu, element edges %zu\n", g->faces.size(), g->edges.size(),
                g->elementEdges(*g->regions[0]).size());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    const int cubes = Zp3dBench::cubesArgument(argc, argv, "bench_gdb_build");
    if (cubes == 0)
        return 2;
    if (argc > 2)
        return runCase(cubes, std::strcmp(argv[2], "given") == 0);
    std::printf("geometry build of a tetrahedral cube of %d^3 cubes\n", cubes);
    std::fflush(stdout);
    int result = 0;
    for (const char* which : {"unknown", "given"})
        result |= QProcess::execute(QCoreApplication::applicationFilePath(), {QString::number(cubes), which});
    return result;
}
