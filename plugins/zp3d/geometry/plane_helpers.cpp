#include <zp3d/geometry/plane_helpers.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Zp3d {

namespace {

// Ten thousand double epsilons: two plane coordinates computed along
// different element edges differ by a few rounding steps of each operation;
// this is the relative slack within which they name one point.
constexpr double kRelativeTolerance = 2.220446049250313e-12;

} // namespace

bool PlaneIntersectSegment(const double plane[4], const Point3d& a, const Point3d& b, Point3d& point, double& t)
{
    const Point3d d = Point3d::subtract(b, a);
    const double s = plane[0] * d.x + plane[1] * d.y + plane[2] * d.z;
    if (s == 0.0)
        return false;
    const double fraction = -(plane[0] * a.x + plane[1] * a.y + plane[2] * a.z + plane[3]) / s;
    // NaN fails both comparisons.
    if (!(fraction >= 0.0 && fraction <= 1.0))
        return false;
    point = Point3d::add(a, Point3d::scale(d, fraction));
    t = fraction;
    return true;
}

Point3d PlaneProjectPoint(const double plane[4], const Point3d& p)
{
    const Point3d n{plane[0], plane[1], plane[2]};
    return Point3d::subtract(p, Point3d::scale(n, Point3d::dot(n, p) + plane[3]));
}

bool DoubleNearlyEqual(double a, double b)
{
    if (a == b)
        return true;
    const double scale = std::min(std::max(std::fabs(a) + std::fabs(b), DBL_MIN), DBL_MAX);
    return std::fabs(a - b) < kRelativeTolerance * scale;
}

} // namespace Zp3d
