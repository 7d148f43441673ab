// What the 3D geometry benchmarks share: the cube sizes, memory readings from
// /proc/self/status and the geometry database of a generated cube.
#pragma once

#include <gdb_fixtures.h>
#include <gdb_structure.h>

#include <kdb_structure.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace Zp3dBench {

// The default size: 55^3 cubes of six tetrahedra are just under a million.
constexpr int kDefaultCubes = 55;
// Sizes above this would not fit the memory of a developer machine.
constexpr int kMaxCubes = 200;

// A field of /proc/self/status in megabytes.
inline double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
    return 0.0;
}

// Makes the next peak reading start from the present size.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The cube count of the first argument (the default without one); 0 after
// printing the usage when it is out of range.
inline int cubesArgument(int argc, char** argv, const char* program)
{
    const int cubes = argc > 1 ? std::atoi(argv[1]) : kDefaultCubes;
    if (cubes < 1 || cubes > kMaxCubes) {
        std::fprintf(stderr, "usage: %s [CUBES 1..%d]\n", program, kMaxCubes);
        return 0;
    }
    return cubes;
}

// The geometry database of a tetrahedral cube with given neighbours; null
// after printing why when the build fails.
inline std::unique_ptr<Zp3d::GDBStructure> buildCube(int cubes, const char* program)
{
    std::unique_ptr<KDBStructure> s = Zp3d::Fixtures::tetcube(cubes, true);
    Zp3d::GDBStructure* built = nullptr;
    const QKor::Error::Status status = Zp3d::GDBStructure::createFromStructure("tetcube.str", *s, nullptr, &built);
    if (!built)
        std::fprintf(stderr, "%s: the build failed: %s\n", program, status.text());
    return std::unique_ptr<Zp3d::GDBStructure>(built);
}

} // namespace Zp3dBench
