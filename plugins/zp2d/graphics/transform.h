#pragma once
// World-to-device mapping of 2D plots: world coordinates (plot data, labels,
// tool positions) to pixels of the view's image and back, by the plot's area,
// world limits, zoom and axis reversal at the moment of the call. Device
// coordinates never leave -16384 .. 16384: a polygon point beyond is clamped,
// a single point beyond becomes 0.

#include <QPoint>
#include <QPointF>
#include <QPolygon>

#include <cstddef>
#include <vector>

struct KTFPoint;

namespace Zp2d {

class Plot;

// Device coordinates stay within this bound, far outside any image and
// well inside the painter's integer geometry.
constexpr int kDeviceLimit = 16384;

// The one conversion of a device coordinate from double to int: clamped to
// +-kDeviceLimit in double, NaN taken as 0, then truncated toward zero.
int grf_deviceCoord(double v);

// The mapping of one plot for one scale and side filter, computed once (area,
// limits, zoom, reversal, equal scales) for mapping many points.
class GrfMapping {
public:
    // sideFilter 1 maps y on the right axis (Y2), any other value on Y1;
    // raw as Plot::worldLimits takes it.
    GrfMapping(const Plot& plot, int scaleFilter, int sideFilter, bool raw = false);

    // Device position before truncation.
    double deviceX(double x) const;
    double deviceY(double y) const;
    // The polygon form: truncated, then clamped.
    QPoint polygonPoint(double x, double y) const;
    // polygonPoint of each point, its x moved by shift first: the same
    // pixels, in integers and with no branch per point, so that a level of
    // a million points maps in a few vector steps a point.
    void polygonPoints(const KTFPoint* points, size_t n, double shift, QPoint* out) const;
    // The point form: 0 for a coordinate at or beyond the limit.
    QPoint point(double x, double y) const;
    QPointF world(QPoint device) const;
    // Whether polygonPoint's x is a monotone function of x alone and its y of
    // y alone for every world point with finite coordinates below
    // kByAxisLimit in size: the mapping's terms are finite and its factors
    // not 0, so that no such point meets inf * 0 or inf - inf.
    bool monotoneByAxis() const;

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
    double xMin = 0.0;
    double yMin = 0.0; // of the mapped side
    double sx = 0.0;
    double sy = 0.0;   // of the mapped side
    double zoomX0 = 0.0;
    double zoomY0 = 0.0;
    double zoomX = 1.0;
    double zoomY = 1.0;
    bool reversedX = false;
    bool reversedY = false;
};

// The size of the world coordinates monotoneByAxis vouches for.
constexpr double kByAxisLimit = 1e300;

// Maps each world point into the polygon (resized to the input's size).
void grf_worldToDevicePolygon(const std::vector<QPointF>& world, QPolygon& out, const Plot& plot, int scaleFilter,
                              int sideFilter);
// The first n points of an array; n of 0 or less does nothing.
void grf_worldToDeviceArray(const QPointF* world, QPolygon& out, int n, const Plot& plot, int scaleFilter,
                            int sideFilter);
// Integer pairs on the left axis for all quantities, clamped.
void grf_worldToDeviceShort(const QPointF* world, int n, QPoint* out, const Plot& plot);
// The mapping of single points (labels, tool marks) on the left axis, both
// ways; every such point is placed and drawn through it.
GrfMapping grf_pointMapping(const Plot& plot, int scaleFilter);
// One point on the left axis; a coordinate at or beyond the limit becomes 0.
void grf_worldToDevicePoint(QPointF world, QPoint* out, const Plot& plot, int scaleFilter);
// One point in the band below the plot area that statistics charts draw
// their reference strip in; (0, 0) when either coordinate is out of range.
void grf_worldToStripPoint(QPointF world, QPoint* out, const Plot& plot);
// The world point under a device point.
void grf_deviceToWorld(QPoint device, QPointF* out, const Plot& plot, int scaleFilter, int sideFilter, bool raw);

} // namespace Zp2d
