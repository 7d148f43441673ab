#pragma once
// Small numeric routines the 2D drawing shares with the view's tools and the
// data exports: a value interpolated inside a mesh triangle, the x shift of a
// cross-section level, the measurements of a segment and the angle at a
// vertex. Extending a segment across the world rectangle is a plot member
// (Plot::extendToWorld).

#include <QPointF>

namespace Zp2d {

class Plot;

// The value at (x, y) of the plane through the three corners (xi, yi, vi);
// points outside the triangle get the extrapolated value. Collinear or
// coinciding corners: a message on the error stream and 0.
double zephs_interpolate_value(double x, double y, const double cornerX[3], const double cornerY[3],
                               const double values[3]);

// The measurements of the segment from (x0, y0) to (x1, y1).
class LineGeometry {
public:
    enum : int { NoSlope = 1, NoXIntercept = 2, NoYIntercept = 4 };

    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    double xIntercept = 0.0; // x where the line meets y = 0
    double yIntercept = 0.0; // y where it meets x = 0
    double length = 0.0;
    double angle = 0.0;      // atan2(dy, dx), radians
    double slope = 0.0;

    // Fills the derived fields; the bits of what the line does not have
    // (7 for a vertical segment, 2 for a horizontal one, else 0).
    int compute();
};

// The angle at p0 between the directions to p1 and to p2, 0 to pi; 0 when
// either direction has no length.
double angleAtVertex(QPointF p0, QPointF p1, QPointF p2);

} // namespace Zp2d
