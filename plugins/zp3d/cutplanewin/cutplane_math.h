#pragma once
// The arithmetic of the cut-plane window: the pan and pitch of a plane
// through three points and a coordinate-plane position as an elevation. The
// tolerance under which an edited value counts as unchanged is the plug-in's
// DoubleNearlyEqual (plane_helpers.h).

#include <zp3d/geometry/gdb_primitives.h>
#include <zp3d/geometry/plane_helpers.h>

namespace Zp3d {

// Three points closer to one line than this (the length of the cross product
// of their differences) define no plane.
constexpr double kCollinearTolerance = 1e-6;
// A horizontal part of the normal shorter than this means a plane facing
// straight up or down.
constexpr double kVerticalNormalTolerance = 0.001;

// The pan and pitch (degrees) of the plane through the points; false, with
// both left alone, when the points are collinear.
bool anglesFromThreePoints(const Point3d& p1, const Point3d& p2, const Point3d& p3, double& pan, double& pitch);

// The elevation (-1..1) of a position between min and max, negated when
// asked; 0 when the two ends are equal.
double positionToElevation(double position, double min, double max, bool negate);

} // namespace Zp3d
