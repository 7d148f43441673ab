/*
 * Fits a plane through three triangle corners to interpolate a value, derives slope, intercepts
 * and angle of a segment, and measures the angle at a vertex. The routines keep no state between
 * calls. Degenerate input gives 0 or flag bits instead of a division by zero.
 */
#include <zp2d/graphics/geometry.h>

#include <zp2d/graphics/plot.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <framework/settings/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

// Plane coefficients v = a x + b y + c from the corners in the order i, j, k;
// false when that order gives a zero x difference or determinant.
bool solvePlane(const double* x, const double* y, const double* v, int i, int j, int k, double* a, double* b,
                double* c)
{
    const double dxj = x[j] - x[i];
    if (dxj == 0.0)
        return false;
    // Twice the signed area of the triangle, so it is 0 for collinear corners.
    const double det = (y[k] - y[i]) * dxj - (x[k] - x[i]) * (y[j] - y[i]);
    if (det == 0.0)
        return false;
    *b = ((v[k] - v[i]) * dxj - (x[k] - x[i]) * (v[j] - v[i])) / det;
    *a = (v[j] - v[i] - *b * (y[j] - y[i])) / dxj;
    *c = v[i] - *a * x[i] - *b * y[i];
    return std::isfinite(*a) && std::isfinite(*b);
}

} // namespace

double zephs_interpolate_value(double x, double y, const double cornerX[3], const double cornerY[3],
                               const double values[3])
{
    // A vertical edge between the first two corners makes solvePlane() refuse an order. Corners
    // (0,0), (0,1), (1,0) fail as 0, 1, 2 and succeed as 1, 2, 0.
    static const int orders[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& o : orders) {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        if (solvePlane(cornerX, cornerY, values, o[0], o[1], o[2], &a, &b, &c))
            return a * x + b * y + c;
    }
    std::fprintf(stderr, "zephs_interpolate_value: triangle is degenerate\n");
    std::fflush(stderr);
    return 0.0;
}

int LineGeometry::compute()
{
    // From (1,1) to (3,5): slope 2, yIntercept 5 - 2 * 3 = -1, xIntercept 0.5, result 0.
    dx = x1 - x0;
    dy = y1 - y0;
    length = std::hypot(dx, dy);
    slope = 0.0;
    xIntercept = 0.0;
    yIntercept = 0.0;
    angle = 0.0;
    int result = 0;
    if (dx == 0.0) {
        result = NoSlope | NoYIntercept;
    } else {
        slope = dy / dx;
        yIntercept = y1 - slope * x1;
    }
    // A vertical segment still has slope 0 here and takes the else branch too, which makes its
    // result 1 | 4 | 2 = 7.
    if (slope != 0.0)
        xIntercept = -yIntercept / slope;
    else
        result |= NoXIntercept;
    if (dx != 0.0 || dy != 0.0)
        angle = std::atan2(dy, dx);
    return result;
}

double angleAtVertex(QPointF p0, QPointF p1, QPointF p2)
{
    const double ax = p1.x() - p0.x();
    const double ay = p1.y() - p0.y();
    const double bx = p2.x() - p0.x();
    const double by = p2.y() - p0.y();
    const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
    // Written as a negation so that NaN lengths also return 0.
    if (!(lengths > 0.0))
        return 0.0;
    // Rounding can put the cosine just outside [-1, 1].
    return std::acos(std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0));
}

} // namespace Zp2d
