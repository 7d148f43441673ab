/*
 * Expresses a point as weights of the corners of a triangle or tetrahedron, so that corner values
 * can be blended at that point. Each locating function divides the area or volume opposite a
 * corner by that of the whole element. A whole of exactly zero returns false before anything is
 * written; otherwise the weights are stored first and tested after, so false can come with old or
 * new weights. No state is kept between calls.
 */
#include <zp3d/geometry/barycentric.h>

#include <zp3d/geometry/gdb_planar.h>

#include <cmath>

namespace Zp3d {

namespace {

// A point this far outside a tetrahedron's face (in weight) still lies in
// it, so that a point on a face shared by two elements is found in one.
constexpr double kTetrahedronSlack = 1e-9;

double length(const Point3d& p) { return std::sqrt(Point3d::dot(p, p)); }

// A NaN weight fails both comparisons and so counts as outside.
bool inUnit(double w) { return w >= 0.0 && w <= 1.0; }

} // namespace

bool triangleBarycentric(double weights[3], const Point3d& P, const Point3d& Q, const Point3d& R, const Point3d& X)
{
    const double area = length(Point3d::cross(Point3d::subtract(Q, P), Point3d::subtract(R, P)));
    if (area == 0.0)
        return false;
    // Both cross products give twice a triangle's area, so the factor cancels in the quotient.
    const double u = length(Point3d::cross(Point3d::subtract(R, Q), Point3d::subtract(X, Q))) / area;
    const double v = length(Point3d::cross(Point3d::subtract(P, R), Point3d::subtract(X, R))) / area;
    // Height above the plane enlarges u and v and so lowers w: for corners (0,0,0), (1,0,0),
    // (0,1,0) and X = (0,0,1), u is 1.73, v is 1 and w is -1.73, which is refused.
    const double w = 1.0 - u - v;
    weights[0] = u;
    weights[1] = v;
    weights[2] = w;
    return inUnit(u) && inUnit(v) && inUnit(w);
}

bool triangleBarycentricSigned(double weights[3], const Point3d& P, const Point3d& Q, const Point3d& R,
                               const Point3d& X)
{
    const Point3d n = Point3d::cross(Point3d::subtract(Q, P), Point3d::subtract(R, P));
    const double area = length(n);
    if (area == 0.0)
        return false;
    auto signedShare = [&](const Point3d& a, const Point3d& b) {
        const Point3d c = Point3d::cross(Point3d::subtract(b, a), Point3d::subtract(X, a));
        const double share = length(c) / area;
        // With the same corners and X = (1,1,0), c points against n for the side QR, giving
        // weights -1, 1, 1.
        return Point3d::dot(c, n) < 0.0 ? -share : share;
    };
    const double u = signedShare(Q, R);
    const double v = signedShare(R, P);
    const double w = 1.0 - u - v;
    weights[0] = u;
    weights[1] = v;
    weights[2] = w;
    return inUnit(u) && inUnit(v) && inUnit(w);
}

bool triangleBarycentric2D(double weights[3], const GDBPlanarPoint& A, const GDBPlanarPoint& B,
                           const GDBPlanarPoint& C, double u, double v)
{
    auto cross = [](double au, double av, double bu, double bv) { return au * bv - av * bu; };
    // Signed by the winding; the numerators below carry the same sign, so either winding gives the
    // same weights.
    const double d = cross(B.u - A.u, B.v - A.v, C.u - A.u, C.v - A.v);
    if (d == 0.0)
        return false;
    const double wa = cross(C.u - B.u, C.v - B.v, u - B.u, v - B.v) / d;
    const double wb = cross(A.u - C.u, A.v - C.v, u - C.u, v - C.v) / d;
    const double wc = 1.0 - wa - wb;
    weights[0] = wa;
    weights[1] = wb;
    weights[2] = wc;
    return inUnit(wa) && inUnit(wb) && inUnit(wc);
}

bool tetrahedronBarycentric(double weights[4], const Point3d& P0, const Point3d& P1, const Point3d& P2,
                            const Point3d& P3, const Point3d& X)
{
    const Point3d e1 = Point3d::subtract(P1, P0), e2 = Point3d::subtract(P2, P0), e3 = Point3d::subtract(P3, P0);
    const Point3d x0 = Point3d::subtract(X, P0);
    const double D = Point3d::dot(e3, Point3d::cross(e1, e2));
    if (D == 0.0)
        return false;
    // Cramer's rule: x0 takes the place of one edge in the triple product D.
    weights[1] = Point3d::dot(e3, Point3d::cross(x0, e2)) / D;
    weights[2] = Point3d::dot(e1, Point3d::cross(x0, e3)) / D;
    weights[3] = Point3d::dot(e2, Point3d::cross(x0, e1)) / D;
    // Computed from its own face, not as a remainder, so the rounding of the other three does not
    // gather here.
    weights[0] = Point3d::dot(Point3d::subtract(P2, P1),
                              Point3d::cross(Point3d::subtract(X, P1), Point3d::subtract(P3, P1))) /
                 D;
    // Written as a negated test so that NaN is refused.
    for (int i = 0; i < 4; ++i)
        if (!(weights[i] >= -kTetrahedronSlack && weights[i] <= 1.0))
            return false;
    return true;
}

void blendWeighted(const double weights[4], double out[3], const double V0[3], const double V1[3], const double V2[3],
                   const double V3[3])
{
    // Component k reads only component k of the inputs, so out may be one of the V arrays.
    for (int k = 0; k < 3; ++k)
        out[k] = weights[0] * V0[k] + weights[1] * V1[k] + weights[2] * V2[k] + weights[3] * V3[k];
}

} // namespace Zp3d
