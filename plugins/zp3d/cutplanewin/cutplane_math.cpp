/*
 * Computes a plane's pan and pitch from three points through its normal, and maps a position
 * linearly onto an elevation. Both functions depend on their arguments alone and keep no state.
 */
#include <zp3d/cutplanewin/cutplane_math.h>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

double length(const Point3d& p) { return std::sqrt(Point3d::dot(p, p)); }

double degrees(double radians) { return radians * 180.0 / M_PI; }

// acos of a cosine that rounding may have pushed past +-1.
double safeAcos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

} // namespace

bool anglesFromThreePoints(const Point3d& p1, const Point3d& p2, const Point3d& p3, double& pan, double& pitch)
{
    Point3d u = Point3d::subtract(p3, p1);
    Point3d v = Point3d::subtract(p2, p1);
    if (length(Point3d::cross(u, v)) < kCollinearTolerance)
        return false;
    Point3d::normalize(u);
    Point3d::normalize(v);
    Point3d n = Point3d::cross(u, v);
    Point3d::normalize(n);
    // Swapping two points reverses the normal; turning it to y >= 0 gives both orders the same
    // angles, unless y is exactly 0.
    if (n.y < 0.0)
        n = Point3d::scale(n, -1.0);
    Point3d h{n.x, 0.0, n.z};
    if (length(h) < kVerticalNormalTolerance) {
        pan = 0.0;
        pitch = 90.0;
        return true;
    }
    Point3d::normalize(h);
    pan = degrees(safeAcos(h.z));
    pitch = degrees(safeAcos(Point3d::dot(h, n)));
    // acos covers only 0 to 180 degrees: a normal along -x gives 90 and becomes 270.
    if (h.x < 0.0)
        pan = 360.0 - pan;
    return true;
}

double positionToElevation(double position, double min, double max, bool negate)
{
    if (max == min)
        return 0.0;
    // With ends 0 and 10, position 2.5 gives 0.2 * 2.5 - 1 = -0.5, or 0.5 negated.
    double e = (2.0 / (max - min)) * (position - min) - 1.0;
    if (negate)
        e = -e;
    return std::clamp(e, -1.0, 1.0);
}

} // namespace Zp3d
