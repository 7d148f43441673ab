// The unit glyph meshes: sizes, the float rim points, the closed disc fan,
// the first cylinder segment, the cone's apex and flat normals, and the
// winding of every triangle seen from its normal side.
#include <zp3d/geometry/glyph_meshes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Zp3d;

namespace {

// Compares the stored bytes, which is stricter than ==: 0.0f and -0.0f differ here. Points that
// should coincide are held to this, so that no gap opens between triangles.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

void expectVertex(const MeshVertex& v, float x, float y, float z, float nx, float ny, float nz)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.nx, nx);
    EXPECT_FLOAT_EQ(v.ny, ny);
    EXPECT_FLOAT_EQ(v.nz, nz);
}

TEST(GlyphMeshes, SizesAndRimPoints)
{
    // There are 30 steps around the circle and three vertices to a triangle: 30 triangles make 90
    // vertices for the disc and the cone, and two triangles per segment make 180 for the cylinder.
    EXPECT_EQ(discMesh().size(), 90u);
    EXPECT_EQ(cylinderMesh().size(), 180u);
    EXPECT_EQ(coneMesh().size(), 90u);
    // Six floats without padding.
    EXPECT_EQ(sizeof(MeshVertex), 24u);
    EXPECT_TRUE(sameBits(29.0f * kGlyphStep, kGlyphClosingAngle)) << "the closing angle is the float product";
    // One step is 12 degrees, so 15 steps make a half turn and 29 steps make 348 degrees, the
    // mirror image of the first step below the x axis.
    const MeshVertex r1 = glyphRimPoint(1.0f * kGlyphStep);
    EXPECT_NEAR(r1.x, 0.9781476, 1e-7);
    EXPECT_NEAR(r1.y, 0.2079117, 1e-7);
    const MeshVertex r15 = glyphRimPoint(15.0f * kGlyphStep);
    EXPECT_FLOAT_EQ(r15.x, -1.0f);
    EXPECT_FLOAT_EQ(r15.y, -8.742278e-8f) << "the float angle is a little past pi";
    const MeshVertex r29 = glyphRimPoint(kGlyphClosingAngle);
    EXPECT_NEAR(r29.x, 0.9781476, 1e-7);
    EXPECT_NEAR(r29.y, -0.2079118, 1e-7);
}

TEST(GlyphMeshes, DiscFanClosesBitForBit)
{
    const std::vector<MeshVertex>& d = discMesh();
    // In each triangle the centre comes last. Vertex 88 is the middle one of triangle 29, and it
    // must meet the first vertex of triangle 0.
    expectVertex(d[1], 1, 0, 0, 0, 0, 1);
    expectVertex(d[2], 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(sameBits(d[0].x, d[88].x) && sameBits(d[0].y, d[88].y)) << "the last rim point is the first";
    for (const MeshVertex& v : d)
        EXPECT_EQ(v.nz, 1.0f);
}

TEST(GlyphMeshes, FirstCylinderSegment)
{
    const std::vector<MeshVertex>& c = cylinderMesh();
    // The float overloads are used here, so the expected values have the same precision as the
    // mesh.
    const float cd = std::cos(kGlyphStep), sd = std::sin(kGlyphStep);
    // The segment is a quad from angle 0 to one step, split into two triangles that share the edge
    // from the lower first corner to the upper second one. The normals point straight out from the
    // axis.
    expectVertex(c[0], 1, 0, 1, 1, 0, 0);
    expectVertex(c[1], 1, 0, 0, 1, 0, 0);
    expectVertex(c[2], cd, sd, 1, cd, sd, 0);
    expectVertex(c[3], 1, 0, 0, 1, 0, 0);
    expectVertex(c[4], cd, sd, 0, cd, sd, 0);
    expectVertex(c[5], cd, sd, 1, cd, sd, 0);
    EXPECT_TRUE(sameBits(c[176].x, c[0].x) && sameBits(c[176].y, c[0].y)) << "segment 29 closes at angle 0";
}

TEST(GlyphMeshes, ConeApexAndFlatNormals)
{
    const std::vector<MeshVertex>& c = coneMesh();
    // The first triangle spans 348 to 360 degrees, so its normal looks towards -6 degrees: cos 6
    // is 0.9945, and (0.9945, -0.1045, 0.9945) divided by its length 1.4103 gives these numbers.
    EXPECT_NEAR(c[0].nx, 0.7052, 1e-4);
    EXPECT_NEAR(c[0].ny, -0.0741, 1e-4);
    EXPECT_NEAR(c[0].nz, 0.7052, 1e-4);
    for (size_t t = 0; t < c.size(); t += 3) {
        // The apex is repeated in every triangle with the normal of that triangle, since one
        // shared vertex could not carry 30 different normals.
        expectVertex(c[t + 2], 0, 0, 1, c[t].nx, c[t].ny, c[t].nz);
        EXPECT_EQ(c[t + 1].nx, c[t].nx);
        EXPECT_EQ(c[t + 1].nz, c[t].nz);
    }
}

TEST(GlyphMeshes, EveryTriangleIsCounterClockwiseFromItsNormalSide)
{
    for (const std::vector<MeshVertex>* mesh : {&discMesh(), &cylinderMesh(), &coneMesh()}) {
        for (size_t t = 0; t < mesh->size(); t += 3) {
            const MeshVertex& a = (*mesh)[t];
            const MeshVertex& b = (*mesh)[t + 1];
            const MeshVertex& c = (*mesh)[t + 2];
            const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            // The cross product of two edges points to the side from which the triangle runs
            // counter-clockwise. A triangle without area gives zero and fails too.
            const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
            // The vertex normals of a cylinder triangle differ, so their sum stands for the side
            // it faces.
            const double nx = a.nx + b.nx + c.nx, ny = a.ny + b.ny + c.ny, nz = a.nz + b.nz + c.nz;
            EXPECT_GT(cx * nx + cy * ny + cz * nz, 0.0) << "triangle " << t / 3;
        }
    }
}

} // namespace
