#pragma once
// The unit disc, cylinder side and cone side every solid glyph is assembled
// from, all around +Z with GlyphSegments steps. Built once per process in
// single precision, so that the rim points are the same floats wherever they
// are used and the disc and cone fans close without a gap.

#include <zp3d/geometry/unit_meshes.h>

#include <vector>

namespace Zp3d {

// Position x, y, z, then normal x, y, z.
using MeshVertex = UnitMeshVertex;
static_assert(sizeof(MeshVertex) == 6 * sizeof(float), "a mesh vertex is six floats");

// Steps around the circle.
constexpr int GlyphSegments = 30;
// 2 pi / 30 as a float.
constexpr float kGlyphStep = 0.20943952f;
// The rim point before the first, which closes the disc and the cone: the
// float product 29 x kGlyphStep.
constexpr float kGlyphClosingAngle = 6.0737457f;

// The rim point k: (cos, sin, 0) of the float angle k x kGlyphStep.
MeshVertex glyphRimPoint(float angle);

// Clear the mesh and fill it; run once per mesh.
void buildDiscMesh(std::vector<MeshVertex>& mesh);
void buildCylinderMesh(std::vector<MeshVertex>& mesh);
void buildConeMesh(std::vector<MeshVertex>& mesh);

// 30 triangles in z = 0 around the origin, normal (0, 0, 1).
const std::vector<MeshVertex>& discMesh();
// 60 triangles, radius 1 from z = 0 to z = 1, open; smooth radial normals.
const std::vector<MeshVertex>& cylinderMesh();
// 30 triangles, base radius 1 in z = 0, apex (0, 0, 1), open base; one flat
// normal per triangle.
const std::vector<MeshVertex>& coneMesh();

// Normalises as QVector3D::normalize does: unchanged when the squared length
// is within 1e-12 of 1 or of 0, else divided by the length taken in double.
void normalizeLikeQt(float& x, float& y, float& z);

} // namespace Zp3d
