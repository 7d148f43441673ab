#pragma once
// Small plane and tolerance helpers of the 3D plug-in, kept here once for the
// cuts, the slice, the renderers and the cut-plane tools: the crossing of a
// segment with a plane, the projection of a point onto a plane, and the
// relative comparison that decides when two plane coordinates are one.
// A plane is four doubles (a, b, c, d): the signed distance of p is
// a p.x + b p.y + c p.z + d.

#include <zp3d/geometry/gdb_primitives.h>

namespace Zp3d {

// With D = b - a and s = (a, b, c) . D: false when s is 0, or when the
// fraction t = -(plane(a)) / s lies outside [0, 1]; otherwise point = a + t D.
// point and t are left alone when the result is false.
bool PlaneIntersectSegment(const double plane[4], const Point3d& a, const Point3d& b, Point3d& point, double& t);

// The orthogonal projection p - (n . p + d) n onto a plane with unit normal n.
Point3d PlaneProjectPoint(const double plane[4], const Point3d& p);

// True when a equals b or their difference is below 2.220446049250313e-12
// times the sum of their magnitudes, that sum clamped to the normal doubles.
bool DoubleNearlyEqual(double a, double b);

} // namespace Zp3d
