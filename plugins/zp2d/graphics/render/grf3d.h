#pragma once
// The object list of the pseudo-3D views (the relief of mesh data, the HRX
// and response-surface surfaces): markers, texts, lines and polygons of at
// most five corners collected in 3D and painted back to front with the 2D
// painter after two turns towards the view point. No depth buffer: the
// order of painting is the depth order (or the insertion order when the
// view asks for it).
//
// List space: an input corner (x, y, z) is kept as (h, v, d) = (x, z, y), so
// the value a view passes as z is always drawn upwards.

#include <zp2d/qtzpktf/displayrecords.h>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <deque>
#include <functional>

class QPainter;

namespace Zp2d {

class Plot;

// Object kinds.
enum Grf3dKind : int {
    Grf3dMarker = 0,
    Grf3dText = 1,
    Grf3dLine = 2,
    Grf3dPolygon = 3,
};

// A polygon of the list has at most this many corners (a triangle cut by two
// levels).
constexpr int kGrf3dMaxCorners = 5;

struct grf3d_object {
    int kind = Grf3dMarker;
    QColor colour;
    bool filled = false;
    int cornerCount = 0;
    GRF3DCoord corners[kGrf3dMaxCorners];
    QString text;
    int anchor = 3;
    grf3d_object* next = nullptr;
};

// One paint's drawables in insertion order, with their bounding box in list
// space. The objects live in the list's own store and go with it.
class grf3d_list {
public:
    grf3d_list() = default;
    grf3d_list(const grf3d_list&) = delete;
    grf3d_list& operator=(const grf3d_list&) = delete;

    grf3d_object* first = nullptr;
    grf3d_object** append = &first;
    int count = 0;
    GRF3DCoord eye;
    GRF3DCoord lower;
    GRF3DCoord upper;

    // Links a new object at the end and widens the box; for the adders.
    grf3d_object& add();
    void include(const grf3d_object& object);

private:
    std::deque<grf3d_object> m_store;
};

// Each adds one object (corners given as input x, y, z) and returns 0.
int grf3d_addMarker(grf3d_list* list, const GRF3DCoord& corner, const QColor& colour);
int grf3d_addText(grf3d_list* list, const GRF3DCoord& corner, const QString& text, const QColor& colour, int anchor);
int grf3d_addLine(grf3d_list* list, const GRF3DCoord& a, const GRF3DCoord& b, const QColor& colour);
// 1 to 5 corners; more are cut to 5, none adds nothing.
int grf3d_addPolygon(grf3d_list* list, const GRF3DCoord* corners, int n, const QColor& colour, bool filled);

// Fits the list into the cube -100..100, sorts it back to front (unless
// noSort), turns it towards the view point, applies perspective (1 only) and
// paints it into the rectangle (inclusive), with XOR pens in xor mode. The
// caller sets the clip.
void grf3d_draw(grf3d_list* list, QPainter* painter, const Plot& plot, const QRect& rect,
                const GRF3DTransform& transform, bool xorMode);

// The rotation preview: a red bottom square, a blue top square and their
// vertical edges, added to the empty list and painted in XOR mode, so that
// painting it again restores the picture.
void grf3d_drawPreviewCube(grf3d_list* list, QPainter* painter, const Plot& plot, const QRect& rect,
                           const GRF3DTransform& transform);

// The device point of every corner of every painted object, in paint order
// (tests and the developer tool). Returns the observer it replaces.
using Grf3dPaintObserver = std::function<void(const grf3d_object& object, const QPoint* points, int n)>;
Grf3dPaintObserver setGrf3dPaintObserver(Grf3dPaintObserver observer);

} // namespace Zp2d
