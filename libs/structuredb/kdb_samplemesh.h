#pragma once
// Sample structures built in memory: meshes of known size for the drivers,
// the benchmarks and the tests, so that large structure files can be made
// from a shell without any other program.

#include <cstdint>
#include <memory>

class KDBStructure;

namespace KDBSampleMesh {

// A unit cube of n x n x n hexahedra, each split into six tetrahedra along
// its main diagonal (conforming between cells), with neighbours and boundary
// markers. The cells with x below one half belong to a silicon region, the
// others to an oxide region; the points where they meet carry one node per
// region. One node quantity (arsenic) varies over the cube.
// n from 1 to maxCubeCells.
std::unique_ptr<KDBStructure> tetrahedralCube(int32_t n);

// 6 n^3 tetrahedra must fit a 32-bit index.
constexpr int32_t maxCubeCells = 700;

} // namespace KDBSampleMesh
