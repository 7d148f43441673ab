// The polar grid (circles, spokes and their labels) and the Smith chart
// (resistance circles, reactance arcs and the real axis) of xy graphs.

#include <zp2d/graphics/render/draw.h>

#include <zp2d/graphics/plot.h>
#include <framework/settings/settings.h>
#include <zp2d/qtzpktf/statictables.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Zp2d {

namespace {

// Spokes every 45 degrees when the display asks for an unusable step.
constexpr int kDefaultAngleStep = 45;
// Circles of one polar grid at most: enough to cover any view, and a bound
// when a radius maps to no pixel at all.
constexpr int kMaxPolarCircles = 2000;

QColor foreground()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

QColor gridColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->gridColor().value() : QColor(0, 0, 255);
}

// Where the segment p0-p1 crosses q0-q1, if it does.
bool crossing(QPointF p0, QPointF p1, QPointF q0, QPointF q1, QPointF* at)
{
    const double rx = p1.x() - p0.x();
    const double ry = p1.y() - p0.y();
    const double sx = q1.x() - q0.x();
    const double sy = q1.y() - q0.y();
    const double d = rx * sy - ry * sx;
    if (d == 0.0)
        return false;
    const double t = ((q0.x() - p0.x()) * sy - (q0.y() - p0.y()) * sx) / d;
    const double u = ((q0.x() - p0.x()) * ry - (q0.y() - p0.y()) * rx) / d;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return false;
    *at = QPointF(p0.x() + t * rx, p0.y() + t * ry);
    return true;
}

void label(QPainter* painter, const Plot& plot, const QString& text, QPoint at, int anchor)
{
    painter->setPen(QPen(foreground()));
    grf_drawText(painter, text, at.x(), at.y(), plot.width, plot.height, anchor, 0, TextAxisNumbers);
}

} // namespace

int Axis::drawPolarGrid(QPainter* painter, const Plot& plot, double s)
{
    const GrfMapping m(plot, 2, 0);
    const QPoint origin = m.point(0.0, 0.0);
    const Plot::Area a = plot.plotArea();
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)));
    const int far = std::max({std::max(a.right - origin.x() + 1, 0), origin.x() - a.left, origin.y() - a.top,
                              a.bottom - origin.y() + 1});
    // A spacing that is not positive never reaches the edge.
    if (!(s > 0.0) || !std::isfinite(s))
        return 1;
    painter->setBrush(Qt::NoBrush);
    for (int k = 1; k <= kMaxPolarCircles; ++k) {
        const double r = k * s;
        const int ux = std::abs(m.point(r, 0.0).x() - origin.x());
        const int uy = std::abs(m.point(0.0, r).y() - origin.y());
        painter->setPen(QPen(gridColour()));
        painter->drawEllipse(origin.x() - ux, origin.y() - uy, 2 * ux + 1, 2 * uy + 1);
        const QString text = QString::asprintf("%.3lg", r);
        label(painter, plot, text, QPoint(origin.x() - ux, origin.y()), 0);
        label(painter, plot, text, QPoint(origin.x() + ux, origin.y()), 0);
        if (ux >= far || uy >= far)
            break;
    }

    WorldPoint maximum;
    plot.worldLimits(nullptr, &maximum, nullptr, 2, -1, false);
    int stepDegrees = plot.display.xy.polar.angleStep;
    if (stepDegrees > 360 || stepDegrees <= 0)
        stepDegrees = kDefaultAngleStep;
    const double outer = maximum.x + maximum.y + s;
    const QPointF corners[4] = {QPointF(a.left, a.top), QPointF(a.right + 1, a.top), QPointF(a.left, a.bottom + 1),
                                QPointF(a.right + 1, a.bottom + 1)};
    // Top, left, bottom, right: the label below, right of, above, left of
    // the crossing.
    const struct {
        QPointF from;
        QPointF to;
        int anchor;
    } edges[4] = {{corners[0], corners[1], 8}, {corners[0], corners[2], 1}, {corners[2], corners[3], 6},
                  {corners[1], corners[3], 4}};
    for (int t = 0; t < 360; t += stepDegrees) {
        const double angle = t * M_PI / 180.0;
        const QPointF inner(m.deviceX(s * std::cos(angle)), m.deviceY(s * std::sin(angle)));
        const QPointF end(m.deviceX(outer * std::cos(angle)), m.deviceY(outer * std::sin(angle)));
        painter->setPen(QPen(gridColour()));
        painter->drawLine(QPoint(grf_deviceCoord(inner.x()), grf_deviceCoord(inner.y())),
                          QPoint(grf_deviceCoord(end.x()), grf_deviceCoord(end.y())));
        const QString text = (plot.display.xy.polar.show & 0x2) ? QStringLiteral("%1~V").arg(t)
                                                                 : angleLabels()[size_t(t / 15)];
        for (const auto& edge : edges) {
            QPointF at;
            if (crossing(inner, end, edge.from, edge.to, &at))
                label(painter, plot, text, QPoint(grf_deviceCoord(at.x()), grf_deviceCoord(at.y())), edge.anchor);
        }
    }
    return 1;
}

int Axis::drawSmithGrid(QPainter* painter, const Plot& plot)
{
    grf_resetPen(painter);
    const bool extended = (plot.display.xy.smith.show & 0x2) != 0;
    const GrfMapping m(plot, 2, 0);
    const Plot::Area a = plot.plotArea();
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)));
    painter->setBrush(Qt::NoBrush);
    auto device = [&](double x, double y) { return m.point(x, y); };
    // The device rectangle of the world circle, through the mapped points
    // on both ends of each axis.
    auto circleRect = [&](double cx, double cy, double r) {
        const QPoint c = device(cx, cy);
        const int ux = std::abs(device(cx + r, cy).x() - c.x());
        const int uy = std::abs(device(cx, cy + r).y() - c.y());
        return QRect(c.x() - ux, c.y() - uy, 2 * ux + 1, 2 * uy + 1);
    };
    auto line = [&] { painter->setPen(QPen(gridColour())); };
    // Angles are given as on a chart whose y axis points up on the screen;
    // an axis running the other way mirrors them.
    const double ySign = m.reversedY ? 1.0 : -1.0;
    const bool xMirror = m.reversedX;
    auto arc = [&](double cx, double cy, double r, double from, double to) {
        double start = from;
        double span = to - from;
        if (ySign < 0) {
            start = -start;
            span = -span;
        }
        if (xMirror) {
            start = M_PI - start;
            span = -span;
        }
        const int start16 = int(std::trunc(start * 180.0 / M_PI * 16.0));
        const int span16 = int(std::trunc(span * 180.0 / M_PI * 16.0));
        line();
        painter->drawArc(circleRect(cx, cy, r), start16, span16);
    };

    for (double x : {4.0, 2.0, 1.0, 0.5, 0.0}) {
        // Resistance circle.
        const double r = 1.0 / (x + 1.0);
        const double cx = x / (x + 1.0);
        line();
        painter->drawEllipse(circleRect(cx, 0.0, r));
        const QPoint leftmost = device(cx - r, 0.0);
        label(painter, plot, QString::asprintf("%.3g", x), leftmost, 0);
        if (extended) {
            const double mx = 1.0 + 1.0 / (x + 1.0);
            line();
            painter->drawEllipse(circleRect(mx, 0.0, r));
            label(painter, plot, QString::asprintf("-%.3g", x), device(mx + r, 0.0), 3);
        }
        // Reactance arcs.
        if (x == 0.0) {
            line();
            painter->drawLine(device(-1.0, 0.0), device(extended ? 3.0 : 1.0, 0.0));
            continue;
        }
        const double rr = 1.0 / x;
        if (extended) {
            line();
            painter->drawEllipse(circleRect(1.0, rr, rr));
            painter->drawEllipse(circleRect(1.0, -rr, rr));
        } else {
            const double from = 3.0 * M_PI / 2.0 - 2.0 * std::atan(x);
            const double to = 3.0 * M_PI / 2.0 - 2.0 * std::atan(0.2 * x);
            arc(1.0, rr, rr, from, to);
            // The mirror image about the real axis.
            arc(1.0, -rr, rr, -from, -to);
        }
        // Labels where the arcs meet the unit circle.
        const double d = x * x + 1.0;
        const double px = (x * x - 1.0) / d;
        const double py = 2.0 * x / d;
        label(painter, plot, QString::asprintf("%.3g", x), device(px, py), 7);
        label(painter, plot, QString::asprintf("-%.3g", x), device(px, -py), 7);
        if (extended) {
            label(painter, plot, QString::asprintf("%.3g", x), device(2.0 - px, py), 7);
            label(painter, plot, QString::asprintf("-%.3g", x), device(2.0 - px, -py), 7);
        }
    }
    return 1;
}

} // namespace Zp2d
