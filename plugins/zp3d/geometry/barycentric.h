#pragma once
// Point location by barycentric weights: in a 3D triangle (by unsigned areas,
// so a point off the triangle's plane is judged by its distances to the
// sides), in a plane triangle (signed areas), in a tetrahedron (with a small
// tolerance so that points on shared faces are found), and the blend of four
// vectors with such weights.

#include <zp3d/geometry/gdb_primitives.h>

namespace Zp3d {

class GDBPlanarPoint;

// Weights of P, Q and R for X; true when all lie in [0, 1]. Unchanged weights
// and false for a triangle without area.
bool triangleBarycentric(double weights[3], const Point3d& P, const Point3d& Q, const Point3d& R, const Point3d& X);
// Weights of P, Q and R for X with signs: each area takes the sign of its
// orientation against the triangle's normal, so a point in the plane beyond
// a side gets a negative weight. True when all lie in [0, 1]; unchanged
// weights and false for a triangle without area.
bool triangleBarycentricSigned(double weights[3], const Point3d& P, const Point3d& Q, const Point3d& R,
                               const Point3d& X);
// Weights of A, B and C for the plane point (u, v); true when all lie in [0, 1].
bool triangleBarycentric2D(double weights[3], const GDBPlanarPoint& A, const GDBPlanarPoint& B,
                           const GDBPlanarPoint& C, double u, double v);
// Weights of P0..P3 for X, stored even when the point is outside; true when
// all lie in [-1e-9, 1]. False for a flat tetrahedron.
bool tetrahedronBarycentric(double weights[4], const Point3d& P0, const Point3d& P1, const Point3d& P2,
                            const Point3d& P3, const Point3d& X);
// out = w0 V0 + w1 V1 + w2 V2 + w3 V3.
void blendWeighted(const double weights[4], double out[3], const double V0[3], const double V1[3], const double V2[3],
                   const double V3[3]);

} // namespace Zp3d
