// The world-to-device mapping of 2D plots and the device points a plot keeps
// of its levels. The point mapping's scalar path is the reference; its wider
// paths sit beside it (transform_avx2.cpp), chosen by Zp5d::simdWidth().

#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/transform_p.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/geometry.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/graphics/plotservices.h>
#include <framework/settings/settings.h>
#include <framework/worker/worker_pool.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace Zp2d {

namespace {

bool beyond(double v)
{
    return !(v > -kDeviceLimit && v < kDeviceLimit);
}

// A device coordinate of the polygon form from its position before
// truncation: truncated, the area's corner added (from the far side when
// the axis is reversed), clamped, NaN taken as 0. A position is first held
// within +-2^30, far beyond the limit either way, so that truncation is an
// integer conversion and the rest integer sums, exact as the steps in
// doubles were.
Q_ALWAYS_INLINE int polygonCoord(double d, bool reversed, int farSide, int nearSide)
{
    constexpr double kHeld = double(1 << 30);
    const bool nan = !(d == d);
    const double held = nan ? 0.0 : std::min(std::max(d, -kHeld), kHeld);
    const int t = int(held);
    const int c = reversed ? farSide - t : t + nearSide;
    return nan ? 0 : std::min(std::max(c, -kDeviceLimit), kDeviceLimit);
}

} // namespace

int grf_deviceCoord(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, double(-kDeviceLimit), double(kDeviceLimit)));
}

GrfMapping::GrfMapping(const Plot& plot, int scaleFilter, int sideFilter, bool raw)
{
    const Plot::Area area = plot.plotArea();
    left = area.left;
    top = area.top;
    right = area.right;
    bottom = area.bottom;
    width = right - left + 1;
    height = bottom - top + 1;
    WorldPoint minimum;
    WorldPoint scale;
    plot.worldLimits(&minimum, nullptr, &scale, scaleFilter, sideFilter, raw);
    const bool rightAxis = sideFilter == 1;
    xMin = minimum.x;
    yMin = rightAxis ? minimum.z : minimum.y;
    sx = scale.x;
    sy = rightAxis ? scale.z : scale.y;
    zoomX0 = plot.zoomOffset.x;
    zoomY0 = plot.zoomOffset.y;
    zoomX = plot.zoomFactor.x;
    zoomY = plot.zoomFactor.y;
    if (Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().value() == 1 && plot.type != PlotTypeXSection) {
        sx = sy = std::min(sx, sy);
        zoomX = zoomY = std::min(zoomX, zoomY);
    }
    reversedX = plot.isAxisReversed(0);
    reversedY = plot.isAxisReversed(1);
}

double GrfMapping::deviceX(double x) const
{
    const double d = ((x - xMin) * sx - zoomX0 * width) * zoomX;
    return reversedX ? width + left - d : d + left;
}

double GrfMapping::deviceY(double y) const
{
    const double d = ((y - yMin) * sy - zoomY0 * height) * zoomY;
    return reversedY ? height + top - d : d + top;
}

QPoint GrfMapping::polygonPoint(double x, double y) const
{
    // Truncated before the area's corner is added, as the axes' ticks are.
    return QPoint(polygonCoord(((x - xMin) * sx - zoomX0 * width) * zoomX, reversedX, width + left, left),
                  polygonCoord(((y - yMin) * sy - zoomY0 * height) * zoomY, reversedY, height + top, top));
}

void GrfMapping::polygonPoints(const KTFPoint* points, size_t n, double shift, QPoint* out) const
{
#ifdef ZP_SIMD_PATHS
    if (Zp5d::simdWidth() >= Zp5d::SimdWidth::Avx2) {
        polygonPointsByPairs(*this, points, n, shift, out);
        return;
    }
#endif
    const double x0 = xMin, y0 = yMin, ax = sx, ay = sy, bx = zoomX0 * width, by = zoomY0 * height;
    const double zx = zoomX, zy = zoomY;
    const int farX = width + left, farY = height + top, nearX = left, nearY = top;
    // The reversals fixed per loop, which then has no branch.
    auto run = [&](auto reverseX, auto reverseY) {
        for (size_t p = 0; p < n; ++p) {
            const double x = points[p].x + shift;
            const double y = points[p].y;
            out[p] = QPoint(polygonCoord(((x - x0) * ax - bx) * zx, reverseX, farX, nearX),
                            polygonCoord(((y - y0) * ay - by) * zy, reverseY, farY, nearY));
        }
    };
    using No = std::false_type;
    using Yes = std::true_type;
    if (reversedX)
        reversedY ? run(Yes(), Yes()) : run(Yes(), No());
    else
        reversedY ? run(No(), Yes()) : run(No(), No());
}

bool GrfMapping::monotoneByAxis() const
{
    for (double v : {xMin, yMin, sx, sy, zoomX0 * width, zoomY0 * height, zoomX, zoomY})
        if (!std::isfinite(v))
            return false;
    return std::fabs(xMin) < kByAxisLimit && std::fabs(yMin) < kByAxisLimit && zoomX != 0.0 && zoomY != 0.0;
}

QPoint GrfMapping::point(double x, double y) const
{
    const double X = deviceX(x);
    const double Y = deviceY(y);
    return QPoint(beyond(X) ? 0 : int(std::trunc(X)), beyond(Y) ? 0 : int(std::trunc(Y)));
}

QPointF GrfMapping::world(QPoint device) const
{
    const double px = reversedX ? right - device.x() + 1 : device.x() - left;
    const double py = reversedY ? bottom - device.y() + 1 : device.y() - top;
    double zx = zoomX;
    double zy = zoomY;
    if (zx == 0.0 || zy == 0.0)
        zx = zy = 1.0;
    // Either scale is 0 for an area without pixels or an axis without
    // curves; each divisor is guarded on its own.
    const double scaleX = sx == 0.0 ? 1.0 : sx;
    const double scaleY = sy == 0.0 ? 1.0 : sy;
    return QPointF((width * zoomX0 + px / zx) / scaleX + xMin, (height * zoomY0 + py / zy) / scaleY + yMin);
}

void grf_worldToDeviceArray(const QPointF* world, QPolygon& out, int n, const Plot& plot, int scaleFilter,
                            int sideFilter)
{
    if (n <= 0 || !world)
        return;
    if (out.size() < n)
        out.resize(n);
    const GrfMapping m(plot, scaleFilter, sideFilter);
    for (int i = 0; i < n; ++i)
        out[i] = m.polygonPoint(world[i].x(), world[i].y());
}

void grf_worldToDevicePolygon(const std::vector<QPointF>& world, QPolygon& out, const Plot& plot, int scaleFilter,
                              int sideFilter)
{
    out.resize(int(world.size()));
    grf_worldToDeviceArray(world.data(), out, int(world.size()), plot, scaleFilter, sideFilter);
}

void grf_worldToDeviceShort(const QPointF* world, int n, QPoint* out, const Plot& plot)
{
    if (n <= 0 || !world || !out)
        return;
    const GrfMapping m(plot, 0, 0);
    for (int i = 0; i < n; ++i)
        out[i] = m.polygonPoint(world[i].x(), world[i].y());
}

GrfMapping grf_pointMapping(const Plot& plot, int scaleFilter)
{
    // On the left axis, with the limits its curves are drawn with: those of
    // the left-axis curves when an xy graph has curves on both sides, else
    // those of all curves (a curve given no side has -1, which the left-axis
    // filter would leave out, mapping the point against empty limits).
    const int side = plot.monitor && plot.monitor->hasMixedAxis(&plot) ? 0 : -1;
    return GrfMapping(plot, scaleFilter, side);
}

void grf_worldToDevicePoint(QPointF world, QPoint* out, const Plot& plot, int scaleFilter)
{
    if (!out)
        return;
    *out = grf_pointMapping(plot, scaleFilter).point(world.x(), world.y());
}

void grf_worldToStripPoint(QPointF world, QPoint* out, const Plot& plot)
{
    if (!out)
        return;
    const int m = plot.bottomMargin();
    const int left = plot.leftMargin();
    const int right = plot.width - plot.rightMargin() - 1;
    const int top = plot.height - 2 * m;
    const int width = right - left + 1;
    const int height = (3 * m) / 2;
    WorldPoint minimum;
    WorldPoint scale;
    plot.worldLimits(&minimum, nullptr, &scale, 2, -1, false);
    const double dx = ((world.x() - minimum.x) * scale.x - plot.zoomOffset.x * width) * plot.zoomFactor.x;
    const double dy = (world.y() - minimum.y) * scale.y;
    const double X = plot.isAxisReversed(0) ? width + left - dx : dx + left;
    const double Y = plot.isAxisReversed(1) ? height + top - dy : dy + top;
    if (beyond(X) || beyond(Y)) {
        *out = QPoint(0, 0);
        return;
    }
    *out = QPoint(int(std::trunc(X)), int(std::trunc(Y)));
}

void grf_deviceToWorld(QPoint device, QPointF* out, const Plot& plot, int scaleFilter, int sideFilter, bool raw)
{
    if (out)
        *out = GrfMapping(plot, scaleFilter, sideFilter, raw).world(device);
}

// ---- the plot's stored device points

namespace {

// Points a thread transforms at least: fewer cost more to hand over than to map.
constexpr size_t kPointsPerTransformPart = 65536;

} // namespace

int Plot::transformLevels()
{
    // Kept by the thread, and each level's device points rewritten in place:
    // a pan or zoom of a large level neither allocates nor faults in fresh
    // pages.
    thread_local std::vector<QPointF> world;
    for (size_t i = 0; i < levels.size(); ++i) {
        PlotLevel& level = levels[i];
        const QString name = levelName(int(i));
        const bool shifted = shiftTable && shiftTable->find(this, name);
        const KTFStructure* data = ktf_slot(level.slot);
        const size_t n = data ? std::min(data->points.size(), size_t(std::max(data->pointCount, 0))) : 0;
        const double shift = xsec_levelshift(*this, int(i));
        if (n == 0) {
            level.devicePoints.clear();
            level.devicePointCount = 0;
            level.devicePointsByAxis = false;
            continue;
        }
        if (shifted) {
            world.resize(n);
            // The command language runs only for levels that have formulas.
            for (size_t p = 0; p < n; ++p) {
                const double x = data->points[p].x + shift;
                const double y = data->points[p].y;
                world[p] = QPointF(shiftTable->evalX(this, name, x), shiftTable->evalY(this, name, y));
            }
        }
        level.devicePoints.resize(static_cast<int>(n));
        QPoint* device = level.devicePoints.data();
        const GrfMapping m(*this, 2, -1);
        if (shifted) {
            for (size_t p = 0; p < n; ++p)
                device[p] = m.polygonPoint(world[p].x(), world[p].y());
        } else {
            // Each point by itself: in parts on the pool's threads.
            const KTFPoint* points = data->points.data();
            const size_t parts = std::min<size_t>(Zp5d::WorkerPool::threadLimit() * 2,
                                                  (n + kPointsPerTransformPart - 1) / kPointsPerTransformPart);
            Zp5d::runOnPool(parts, [&](size_t k) {
                const size_t from = n * k / parts;
                m.polygonPoints(points + from, n * (k + 1) / parts - from, shift, device + from);
            });
        }
        level.devicePointCount = int(n);
        level.devicePointsByAxis = !shifted && std::fabs(shift) < kByAxisLimit && m.monotoneByAxis();
    }
    return 1;
}

int Plot::transformStats()
{
    const int chart = display.stats.chart;
    switch (chart) {
    case 0:
    case 1:
    case 3: {
        const auto* binData = Zp5d::registry().find<PlotBinDataKind>();
        if (!binData)
            return 1;
        for (size_t i = 0; i < levels.size(); ++i) {
            std::vector<StatBin> bins;
            int count = 0;
            unsigned columns = 0;
            (*binData)(*this, int(i), &bins, &count, &columns);
            levels[i].values = std::move(bins);
            levels[i].binCount = std::clamp(count, 0, int(levels[i].values.size()));
            levels[i].columnCount = columns;
        }
        return 1;
    }
    case 2:
    case 4:
        return 1;
    default:
        std::fprintf(stderr, "Write me! plugins\\zp2d\\utils\\transform, %d\n", __LINE__);
        std::fflush(stderr);
        return 1;
    }
}

int Plot::transformData()
{
    switch (type) {
    case PlotTypeXSection:
    case PlotTypeMesh:
        transformLevels();
        break;
    case PlotTypeStats:
        transformStats();
        break;
    default:
        break;
    }
    return 1;
}

} // namespace Zp2d
