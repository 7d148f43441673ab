// Point location. The 3D triangle test is unsigned by design (a point beyond
// a side can pass it), the plane test is exact about sides, and the
// tetrahedron test lets a point a rounding step outside a face in, so that a
// point on a face shared by two elements is never lost between them.
#include <zp3d/geometry/barycentric.h>
#include <zp3d/geometry/gdb_planar.h>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

TEST(Barycentric, Triangle3DAndPlaneTriangle)
{
    const Point3d P{0, 0, 0}, Q{1, 0, 0}, R{0, 1, 0};
    const GDBPlanarPoint A(0, 0, 0), B(1, 0, 1), C(0, 1, 2);
    struct Case {
        Point3d x;
        bool in3d, in2d;
        double w[3]; // the 3D weights, checked when in3d
    };
    const Case cases[] = {
        {{0.25, 0.25, 0}, true, true, {0.5, 0.25, 0.25}},
        {{1, 1, 0}, false, false, {0, 0, 0}},
        {{0.6, 0.6, 0}, true, false, {0.2, 0.6, 0.2}}, // outside beyond QR, yet the unsigned test passes
        {{0.6, -0.1, 0}, false, false, {0, 0, 0}},
        {{1, 0, 0}, true, true, {0, 1, 0}},   // a corner
        {{0.5, 0, 0}, true, true, {0.5, 0.5, 0}}, // on a side
    };
    for (const Case& c : cases) {
        double w[3] = {-7, -7, -7}, w2[3], w3[3];
        EXPECT_EQ(triangleBarycentric(w, P, Q, R, c.x), c.in3d) << c.x.x << "," << c.x.y;
        // The signed test agrees with the plane one in the triangle's plane.
        EXPECT_EQ(triangleBarycentricSigned(w3, P, Q, R, c.x), c.in2d) << c.x.x << "," << c.x.y;
        if (c.in2d) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(w3[k], c.w[k], 1e-15);
        }
        EXPECT_EQ(triangleBarycentric2D(w2, A, B, C, c.x.x, c.x.y), c.in2d) << c.x.x << "," << c.x.y;
        if (c.in3d) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(w[k], c.w[k], 1e-15);
        }
        if (c.in2d) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(w2[k], c.w[k], 1e-15);
        }
    }
    // Collinear corners: false, weights untouched.
    double w[3] = {-7, -7, -7};
    EXPECT_FALSE(triangleBarycentric(w, P, Q, {2, 0, 0}, {0.5, 0, 0}));
    EXPECT_FALSE(triangleBarycentricSigned(w, P, Q, {2, 0, 0}, {0.5, 0, 0}));
    EXPECT_EQ(w[0], -7.0);
    const GDBPlanarPoint D(2, 0, 3);
    EXPECT_FALSE(triangleBarycentric2D(w, A, B, D, 0.5, 0));
    // A point above the triangle's plane is judged by its distances to the sides.
    EXPECT_TRUE(triangleBarycentric(w, P, Q, R, {0.25, 0.25, 0.01}));
}

TEST(Barycentric, Tetrahedron)
{
    const Point3d p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double w[4];
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(tetrahedronBarycentric(w, p[0], p[1], p[2], p[3], p[k]));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(w[i], i == k ? 1.0 : 0.0, 1e-15) << k << " " << i;
    }
    ASSERT_TRUE(tetrahedronBarycentric(w, p[0], p[1], p[2], p[3], {0.25, 0.25, 0.25}));
    for (double x : w)
        EXPECT_NEAR(x, 0.25, 1e-15);
    // Just outside the face z = 0: 1e-10 still in, 1e-8 out (weights stored either way).
    EXPECT_TRUE(tetrahedronBarycentric(w, p[0], p[1], p[2], p[3], {0.2, 0.2, -1e-10}));
    EXPECT_FALSE(tetrahedronBarycentric(w, p[0], p[1], p[2], p[3], {0.2, 0.2, -1e-8}));
    EXPECT_NEAR(w[3], -1e-8, 1e-20);
    // Outside across the slanted face.
    EXPECT_FALSE(tetrahedronBarycentric(w, p[0], p[1], p[2], p[3], {0.5, 0.5, 0.5}));
    // Flat: four points in one plane.
    double untouched[4] = {9, 9, 9, 9};
    EXPECT_FALSE(tetrahedronBarycentric(untouched, p[0], p[1], p[2], {1, 1, 0}, {0.2, 0.2, 0}));
    EXPECT_EQ(untouched[0], 9.0);
}

TEST(Barycentric, BlendWeighted)
{
    const double w[4] = {0.1, 0.2, 0.3, 0.4};
    const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1}, d[3] = {1, 1, 1};
    double out[3];
    blendWeighted(w, out, a, b, c, d);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_DOUBLE_EQ(out[1], 0.6);
    EXPECT_DOUBLE_EQ(out[2], 0.7);
}

} // namespace
