// What the 3D geometry benchmarks share: the cube sizes, memory readings from
// /proc/self/status and the geometry database of a generated cube.
#pragma once

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// Writes the geometry's nodes, tetrahedra and node fields (values of the
// first value set; one column per name) as a legacy binary VTK unstructured
// grid, so that the side-by-side script runs other software on the same
// mesh. False when the file cannot be written.
inline bool writeLegacyVtk(const Zp3d::GDBStructure& g, const std::string& path,
                           const std::vector<std::pair<std::string, std::vector<double>>>& fields)
{
    std::ofstream out(path, std::ios::binary);
    auto bigEndian = [&](const void* p, size_t bytes) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = bytes; i > 0; --i)
            out.put(char(b[i - 1]));
    };
    auto putDouble = [&](double v) { bigEndian(&v, sizeof v); };
    auto putInt = [&](int32_t v) { bigEndian(&v, sizeof v); };
    size_t tetrahedra = 0;
    for (const Zp3d::GDBElement* e : g.elements)
        tetrahedra += e->kind() == 0;
    out << "# vtk DataFile Version 3.0\ntetrahedral cube\nBINARY\nDATASET UNSTRUCTURED_GRID\n";
    out << "POINTS " << g.nodes.size() << " double\n";
    for (const Zp3d::GDBNode* n : g.nodes) {
        putDouble(n->position.x);
        putDouble(n->position.y);
        putDouble(n->position.z);
    }
    out << "\nCELLS " << tetrahedra << " " << tetrahedra * 5 << "\n";
    for (const Zp3d::GDBElement* e : g.elements)
        if (e->kind() == 0) {
            putInt(4);
            for (int i = 0; i < 4; ++i)
                putInt(e->node(i));
        }
    out << "\nCELL_TYPES " << tetrahedra << "\n";
    constexpr int32_t kVtkTetrahedron = 10;
    for (size_t i = 0; i < tetrahedra; ++i)
        putInt(kVtkTetrahedron);
    out << "\nPOINT_DATA " << g.nodes.size() << "\n";
    for (const auto& field : fields) {
        out << "SCALARS " << field.first << " double 1\nLOOKUP_TABLE default\n";
        for (double v : field.second)
            putDouble(v);
        out << "\n";
    }
    out.flush();
    return bool(out);
}

} // namespace Zp3dBench
