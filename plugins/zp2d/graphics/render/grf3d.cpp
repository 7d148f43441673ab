// The 3D object list: collecting, normalising, depth sorting, the two turns
// towards the view point, perspective and the paint, object by object.

#include <zp2d/graphics/render/grf3d.h>

#include <zp2d/graphics/render/draw.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

namespace Zp2d {

namespace {

// The normalised geometry fills -kHalfCube .. kHalfCube on every axis.
constexpr double kHalfCube = 100.0;
// The fixed eye distance of the perspective.
constexpr double kEyeDistance = 300.0;
// Perspective divides by 1 - d / 300; nearer than this the point would
// explode or mirror (factors above 1 put corners beyond the eye).
constexpr double kMinPerspective = 0.01;
// Marker sizes are this fraction of the rectangle per size step.
constexpr int kMarkerDivisor = 140;

// A function-local static, constructed on first use, holds the one observer shared by all lists.
Grf3dPaintObserver& observer()
{
    static Grf3dPaintObserver o;
    return o;
}

// List space (h, v, d) of an input corner (x, y, z).
GRF3DCoord toList(const GRF3DCoord& c) { return GRF3DCoord{c.x, c.z, c.y}; }

// Fits a coordinate from lo .. hi into the cube, then scales it by the axis factor. With limits 0
// and 10, 7.5 becomes 50, and a factor of 0.5 makes it 25. The negated comparison also catches
// limits that are not numbers.
double normalise(double c, double lo, double hi, double factor)
{
    // A flat axis (every corner equal) has no extent to fit: its middle.
    if (!(hi > lo))
        return 0.0;
    return (200.0 * (c - lo) / (hi - lo) - kHalfCube) * factor;
}

// The depth key: the largest distance from the eye to a corner; NaN when a
// corner is not a number.
double depthKey(const grf3d_object& o, const GRF3DCoord& eye)
{
    double key = 0.0;
    for (int i = 0; i < o.cornerCount; ++i) {
        const GRF3DCoord& c = o.corners[i];
        const double d = std::sqrt((c.x - eye.x) * (c.x - eye.x) + (c.y - eye.y) * (c.y - eye.y) +
                                   (c.z - eye.z) * (c.z - eye.z));
        // Returned at once, because std::max(key, NaN) would keep key and hide the bad corner.
        if (std::isnan(d))
            return d;
        key = std::max(key, d);
    }
    return key;
}

} // namespace

// append is the address of the last object's next pointer, so adding needs no walk and keeps the
// order of the calls. The links point at the stored elements themselves, which must therefore not
// move when m_store grows.
grf3d_object& grf3d_list::add()
{
    m_store.emplace_back();
    grf3d_object& o = m_store.back();
    *append = &o;
    append = &o.next;
    return o;
}

// Grows the list's bounding box, which grf3d_draw() uses to normalise. The very first corner sets
// both limits, so their initial values never count. Corners must already be in list space.
void grf3d_list::include(const grf3d_object& o)
{
    for (int i = 0; i < o.cornerCount; ++i) {
        const GRF3DCoord& c = o.corners[i];
        if (count == 0 && i == 0) {
            lower = upper = c;
            continue;
        }
        lower.x = std::min(lower.x, c.x);
        lower.y = std::min(lower.y, c.y);
        lower.z = std::min(lower.z, c.z);
        upper.x = std::max(upper.x, c.x);
        upper.y = std::max(upper.y, c.y);
        upper.z = std::max(upper.z, c.z);
    }
    ++count;
}

namespace {

// The shared path of the four add functions, which always return 0. A null list or an object
// without corners is ignored, and corners beyond kGrf3dMaxCorners are dropped, which keeps
// cornerCount within the fixed arrays here and in grf3d_draw(). include() has to come after the
// corners are filled in.
int addObject(grf3d_list* list, int kind, const GRF3DCoord* corners, int n, const QColor& colour, bool filled,
              const QString& text, int anchor)
{
    if (!list || n <= 0)
        return 0;
    grf3d_object& o = list->add();
    o.kind = kind;
    o.colour = colour;
    o.filled = filled;
    o.cornerCount = std::min(n, kGrf3dMaxCorners);
    for (int i = 0; i < o.cornerCount; ++i)
        o.corners[i] = toList(corners[i]);
    o.text = text;
    o.anchor = anchor;
    list->include(o);
    return 0;
}

} // namespace

int grf3d_addMarker(grf3d_list* list, const GRF3DCoord& corner, const QColor& colour)
{
    // The 7 is only a filler here and for lines and polygons; just the text branch of grf3d_draw()
    // reads the anchor.
    return addObject(list, Grf3dMarker, &corner, 1, colour, false, QString(), 7);
}

int grf3d_addText(grf3d_list* list, const GRF3DCoord& corner, const QString& text, const QColor& colour, int anchor)
{
    return addObject(list, Grf3dText, &corner, 1, colour, false, text, anchor);
}

int grf3d_addLine(grf3d_list* list, const GRF3DCoord& a, const GRF3DCoord& b, const QColor& colour)
{
    const GRF3DCoord c[2] = {a, b};
    return addObject(list, Grf3dLine, c, 2, colour, false, QString(), 7);
}

int grf3d_addPolygon(grf3d_list* list, const GRF3DCoord* corners, int n, const QColor& colour, bool filled)
{
    return addObject(list, Grf3dPolygon, corners, n, colour, filled, QString(), 7);
}

// Returns the observer that was set before, so a caller can put it back.
Grf3dPaintObserver setGrf3dPaintObserver(Grf3dPaintObserver o)
{
    std::swap(observer(), o);
    return o;
}

// Works on a copy, so the list keeps its raw coordinates and can be drawn again with another
// transform; only its eye is updated, and only when sorting. The order matters: the sort measures
// distances to the eye in normalised units, and the turns expect the cube centred on the origin.
void grf3d_draw(grf3d_list* list, QPainter* painter, const Plot& plot, const QRect& rect,
                const GRF3DTransform& transform, bool xorMode)
{
    if (!list || !painter || list->count <= 0)
        return;
    const GRF3DCoord& e = transform.view;
    const GRF3DCoord& f = transform.factors;

    // One contiguous copy; when memory is short, the first half, quarter ...
    std::vector<grf3d_object> objects;
    // Halving gives 1000, 500, 250 and so on; at 0 nothing is drawn. The objects added first are
    // the ones kept.
    size_t n = size_t(list->count);
    while (n > 0) {
        try {
            objects.reserve(n);
            break;
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "grf3d: no memory for %zu objects, trying %zu\n", n, n / 2);
            n /= 2;
        }
    }
    for (const grf3d_object* o = list->first; o && objects.size() < n; o = o->next) {
        objects.push_back(*o);
        // The copied link would still lead into the list's own store.
        objects.back().next = nullptr;
    }
    if (objects.empty())
        return;

    // The limits cover the whole list, so the scale stays the same even if only part of it was
    // copied.
    const GRF3DCoord lo = list->lower;
    const GRF3DCoord hi = list->upper;
    for (grf3d_object& o : objects) {
        for (int i = 0; i < o.cornerCount; ++i) {
            GRF3DCoord& c = o.corners[i];
            c.x = normalise(c.x, lo.x, hi.x, f.x);
            c.y = normalise(c.y, lo.y, hi.y, f.y);
            c.z = normalise(c.z, lo.z, hi.z, f.z);
        }
    }

    // Nearer objects are painted later and cover farther ones. The sort runs on indices, and each
    // object is then moved once into its place. Objects that still tie keep the order in which
    // they were added.
    if (!transform.noSort) {
        list->eye = e;
        const GRF3DCoord eye = e;
        std::vector<double> keys(objects.size());
        std::vector<size_t> order(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            keys[i] = depthKey(objects[i], eye);
            order[i] = i;
        }
        // Farthest first; at equal keys fills before outlines. A NaN key
        // (bad data) sorts first, so the order stays a strict weak one.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const double ka = keys[a];
            const double kb = keys[b];
            if (std::isnan(ka) || std::isnan(kb))
                return std::isnan(ka) && !std::isnan(kb);
            if (ka != kb)
                return ka > kb;
            const bool fa = objects[a].kind == Grf3dPolygon && objects[a].filled;
            const bool fb = objects[b].kind == Grf3dPolygon && objects[b].filled;
            return fa && !fb;
        });
        std::vector<grf3d_object> sorted;
        sorted.reserve(objects.size());
        for (size_t i : order)
            sorted.push_back(std::move(objects[i]));
        objects.swap(sorted);
    }

    // Turn about the vertical axis, then tilt about the horizontal one, so
    // that the eye lies on the positive depth axis.
    const double a1 = std::atan2(e.x, e.z);
    const double c1 = std::cos(-a1);
    const double s1 = std::sin(-a1);
    const double eyeDepth = e.z * c1 - e.x * s1;
    const double a2 = std::atan2(e.y, eyeDepth);
    const double c2 = std::cos(a2);
    const double s2 = std::sin(a2);
    const bool perspective = transform.perspective == 1;
    // About 173.2, half the space diagonal of the cube (100 times the root of 3). With factors up
    // to 1 and no perspective, no turn can push a corner outside the rectangle.
    const double s = std::sqrt(30000.0);
    const double w = rect.right() - rect.left() + 1;
    const double h = rect.bottom() - rect.top() + 1;

    const CoordShiftTable* marks = plot.shiftTable;
    const int markerStep = marks ? marks->markerSize : 0;
    const int markerWidth = marks ? marks->markerWidth : 1;
    const int markerShape = marks ? marks->markerShape : 0;
    // With a width of 280, step 0 gives 2 pixels and step 1 gives 4.
    const QSize markerSize(int(w) * (markerStep + 1) / kMarkerDivisor, int(h) * (markerStep + 1) / kMarkerDivisor);

    QPoint points[kGrf3dMaxCorners];
    for (const grf3d_object& o : objects) {
        for (int i = 0; i < o.cornerCount; ++i) {
            const GRF3DCoord& c = o.corners[i];
            // The same two turns as for the eye above; the signs must stay in step with eyeDepth
            // and a2.
            const double h1 = c.x * c1 + c.z * s1;
            const double d1 = c.z * c1 - c.x * s1;
            const double v2 = c.y * c2 - d1 * s2;
            const double d2 = c.y * s2 + d1 * c2;
            double ph = h1;
            double pv = v2;
            if (perspective) {
                // Points towards the eye grow and points behind the centre shrink: a depth of 100
                // divides by 2/3, a depth of -100 by 4/3.
                const double k = std::max(kMinPerspective, 1.0 - d2 / kEyeDistance);
                ph /= k;
                pv /= k;
            }
            // Maps -s .. s onto the rectangle's width and height. The vertical part is subtracted
            // from the lower edge because device y runs downwards.
            points[i] = QPoint(grf_deviceCoord(rect.left() + (ph + s) * w / (2 * s)),
                               grf_deviceCoord(rect.top() + h - (pv + s) * h / (2 * s)));
        }
        if (observer())
            observer()(o, points, o.cornerCount);
        switch (o.kind) {
        case Grf3dMarker: {
            QPen pen(o.colour);
            painter->setPen(pen);
            if (xorMode)
                grf_setXorPen(painter, o.colour);
            // Read back from the painter, so that setting the width keeps whatever grf_setXorPen()
            // has changed.
            pen = painter->pen();
            pen.setWidth(markerWidth);
            painter->setPen(pen);
            grf_drawmark(markerShape, painter, points[0], markerSize);
            break;
        }
        case Grf3dText:
            painter->setPen(QPen(o.colour));
            if (xorMode)
                grf_setXorPen(painter, o.colour);
            grf_drawText(painter, o.text, points[0].x(), points[0].y(), plot.width, plot.height, o.anchor, 0,
                         TextStatistics);
            break;
        case Grf3dLine:
            painter->setPen(QPen(o.colour, 0));
            if (xorMode)
                grf_setXorBrush(painter, o.colour, Qt::SolidPattern);
            painter->drawLine(points[0], points[1]);
            break;
        case Grf3dPolygon:
            painter->setPen(QPen(o.colour, 0));
            if (o.filled) {
                painter->setBrush(QBrush(o.colour, Qt::SolidPattern));
                if (xorMode)
                    grf_setXorBrush(painter, o.colour, Qt::SolidPattern);
                painter->drawPolygon(points, o.cornerCount, Qt::OddEvenFill);
            } else if (o.cornerCount > 0) {
                if (xorMode)
                    grf_setXorPen(painter, o.colour);
                // drawPolyline() leaves the shape open, so the line after it joins the last corner
                // to the first. Unlike drawPolygon(), it doesn't fill with a brush left by an
                // earlier filled object.
                painter->drawPolyline(points, o.cornerCount);
                painter->drawLine(points[0], points[o.cornerCount - 1]);
            }
            break;
        default:
            break;
        }
    }
}

// Adds six objects to the given list on every call and then draws the whole list, so anything
// already in it appears too. In an empty list the limits are exactly -100 and 100, and normalising
// changes the corners only by the axis factors. The third coordinate is the height, as toList()
// makes it the vertical axis.
void grf3d_drawPreviewCube(grf3d_list* list, QPainter* painter, const Plot& plot, const QRect& rect,
                           const GRF3DTransform& transform)
{
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const double k = kHalfCube;
    const GRF3DCoord bottom[4] = {{-k, -k, -k}, {k, -k, -k}, {k, k, -k}, {-k, k, -k}};
    const GRF3DCoord top[4] = {{-k, -k, k}, {k, -k, k}, {k, k, k}, {-k, k, k}};
    grf3d_addPolygon(list, bottom, 4, red, false);
    grf3d_addPolygon(list, top, 4, blue, false);
    grf3d_addLine(list, {-k, -k, -k}, {-k, -k, k}, red);
    grf3d_addLine(list, {-k, k, -k}, {-k, k, k}, red);
    grf3d_addLine(list, {k, -k, -k}, {k, -k, k}, blue);
    grf3d_addLine(list, {k, k, -k}, {k, k, k}, blue);
    grf3d_draw(list, painter, plot, rect, transform, true);
    grf_resetPen(painter);
}

} // namespace Zp2d
