#pragma once
// The three unit meshes that solid glyphs (arrows, tubes, axes) are assembled
// from, built once per process: a disc of radius 1 in z = 0, the side of a
// cylinder of radius 1 from z = 0 to 1, and the side of a cone with base
// radius 1 at z = 0 and apex (0, 0, 1). Independent triangles, 30 steps
// around the circle; every mesh points along +Z.

#include <vector>

namespace Zp3d {

struct UnitMeshVertex {
    float x, y, z;
    float nx, ny, nz;
};

// 30 triangles, normals (0, 0, 1).
const std::vector<UnitMeshVertex>& UnitDiscMesh();
// 60 triangles, radial normals.
const std::vector<UnitMeshVertex>& UnitCylinderMesh();
// 30 triangles, one flat outward normal each.
const std::vector<UnitMeshVertex>& UnitConeMesh();

} // namespace Zp3d
