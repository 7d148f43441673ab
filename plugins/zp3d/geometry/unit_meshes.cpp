/*
 * Passes on the disc, cylinder and cone vectors of the glyph meshes by reference, so callers share
 * them uncopied.
 */
#include <zp3d/geometry/unit_meshes.h>

#include <zp3d/geometry/glyph_meshes.h>

namespace Zp3d {

const std::vector<UnitMeshVertex>& UnitDiscMesh() { return discMesh(); }

const std::vector<UnitMeshVertex>& UnitCylinderMesh() { return cylinderMesh(); }

const std::vector<UnitMeshVertex>& UnitConeMesh() { return coneMesh(); }

} // namespace Zp3d
