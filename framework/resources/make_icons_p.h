/*
 * Turns simple calls in grid units into QPainter drawing, so that a pictogram can be written as a
 * short list of shapes. A Pen wraps a painter owned by its caller; the basic shapes set the pen
 * and brush they need and then draw, and the composite pieces are built mostly from those shapes.
 * Pen, brush and font stay as the last call left them, while pieces that clip or move the painter
 * do so between save and restore. The add functions fill a map from a stem to a drawing function,
 * which is later called with a Pen.
 */
#pragma once
// The icon generator's drawing vocabulary, shared by its files: one palette
// and one stroke for the whole set, the Pen that draws on the 24-unit grid,
// and the pictogram tables each file fills (make_icons_3d.cpp: the 3D
// plug-in's pictures; make_icons_2d.cpp: the 2D plug-in's).
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

namespace MakeIcons {

// ---- the style: one palette and one stroke for the whole set ----
inline const QColor kInk(0x2b, 0x3a, 0x4a);
// The palette is const and shared: darker() and lighter() return new colours, and changing the
// alpha needs a copy first.
inline const QColor kBlue(0x2f, 0x74, 0xd0);
inline const QColor kLightBlue(0xa9, 0xc9, 0xf2);
inline const QColor kOrange(0xf0, 0x9a, 0x28);
inline const QColor kGreen(0x3f, 0xa3, 0x4d);
inline const QColor kRed(0xd9, 0x3b, 0x30);
inline const QColor kYellow(0xf5, 0xd0, 0x3a);
inline const QColor kGrey(0x9a, 0xa5, 0xb1);
inline const QColor kPaper(0xfb, 0xfc, 0xfe);
inline const QColor kSilicon(0xe8, 0xb0, 0x40);
inline const QColor kOxide(0x58, 0xb8, 0xe8);
inline const QColor kMetal(0xb8, 0xbe, 0xc6);
// The stroke width on the 24-unit grid; at 16 pixels it still covers a pixel.
constexpr qreal kStroke = 1.6;

// ---- the drawing vocabulary, in grid units ----
class Pen {
public:
    // Only a reference is kept, so the painter must outlive the Pen. Nothing here scales to the
    // grid: the painter must already map 24 units to the picture's size.
    explicit Pen(QPainter& p) : p(p) {}
    // Public so that pictograms can set clips, transforms and gradient brushes directly; they must
    // undo clips and transforms themselves.
    QPainter& p;

    // Sets the pen only. The brush stays as it was, so code that then draws a closed shape
    // straight on the painter has to set the brush too.
    void stroke(const QColor& c, qreal w = kStroke, Qt::PenStyle style = Qt::SolidLine)
    {
        QPen pen(c, w, style, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
    }
    // The brush of fill and the pen of edge; an invalid colour draws none.
    void fillAndEdge(const QColor& fill, const QColor& edge, qreal w)
    {
        // A default-constructed QColor is invalid, which is how callers ask for no fill or no
        // edge. Both pen and brush are set on every call, so nothing carries over from the
        // previous shape.
        p.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
        if (edge.isValid())
            stroke(edge, w);
        else
            p.setPen(Qt::NoPen);
    }
    void line(qreal x1, qreal y1, qreal x2, qreal y2, const QColor& c = kInk, qreal w = kStroke)
    {
        stroke(c, w);
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void dashed(qreal x1, qreal y1, qreal x2, qreal y2, const QColor& c = kInk, qreal w = 1.2)
    {
        QPen pen(c, w, Qt::CustomDashLine, Qt::FlatCap);
        // Dash lengths count in pen widths: at width 1.2 a dash is 2.4 units and a gap 1.8. The
        // flat cap matters, since round caps would extend each dash into the gaps.
        pen.setDashPattern({2, 1.5});
        p.setPen(pen);
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void rect(qreal x, qreal y, qreal w, qreal h, const QColor& fill, const QColor& edge = kInk,
              qreal width = kStroke)
    {
        fillAndEdge(fill, edge, width);
        // The outline is centred on the rectangle's border, so half its width falls outside the
        // given size.
        p.drawRect(QRectF(x, y, w, h));
    }
    void poly(std::initializer_list<QPointF> pts, const QColor& fill, const QColor& edge = kInk,
              qreal width = kStroke)
    {
        fillAndEdge(fill, edge, width);
        // drawPolygon() joins the last point to the first, so callers list each corner once.
        p.drawPolygon(QPolygonF(QVector<QPointF>(pts)));
    }
    void polyline(std::initializer_list<QPointF> pts, const QColor& c = kInk, qreal w = kStroke)
    {
        stroke(c, w);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF(QVector<QPointF>(pts)));
    }
    void circle(qreal cx, qreal cy, qreal r, const QColor& fill, const QColor& edge = kInk, qreal w = kStroke)
    {
        fillAndEdge(fill, edge, w);
        p.drawEllipse(QPointF(cx, cy), r, r);
    }
    void dot(qreal cx, qreal cy, const QColor& c = kInk, qreal r = 1.4) { circle(cx, cy, r, c, QColor()); }
    void arrow(qreal x1, qreal y1, qreal x2, qreal y2, const QColor& c = kInk, qreal w = kStroke, qreal head = 4)
    {
        line(x1, y1, x2, y2, c, w);
        // The head is a triangle with its tip on the end point and its two other corners `head`
        // units back, turned 0.45 radians to either side of the shaft. For (2, 16) to (22, 16)
        // with head 5, the angle is 0 and the corners are about (17.5, 18.2) and (17.5, 13.8). An
        // arrow of zero length gets angle 0 and points right.
        const qreal a = std::atan2(y2 - y1, x2 - x1);
        const qreal s = 0.45;
        poly({QPointF(x2, y2), QPointF(x2 - head * std::cos(a - s), y2 - head * std::sin(a - s)),
              QPointF(x2 - head * std::cos(a + s), y2 - head * std::sin(a + s))},
             c, c, 1.0);
    }
    void text(const QRectF& r, const QString& t, const QColor& c = kInk, qreal size = 10, bool bold = true)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(1);
        // The size is in points, so the paint device's resolution affects how large the text comes
        // out, unlike the shapes, which are in grid units.
        f.setPointSizeF(size);
        f.setBold(bold);
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, t);
    }
    void path(const QPainterPath& path, const QColor& fill, const QColor& edge = kInk, qreal w = kStroke)
    {
        // QPainter fills an open path as if it were closed, so open curves should be passed with
        // an invalid fill.
        fillAndEdge(fill, edge, w);
        p.drawPath(path);
    }

    // ---- composite pieces ----
    // A plot frame: the area a 2D picture stands in.
    void frame(const QColor& fill = kPaper) { rect(2.5, 2.5, 19, 19, fill, kInk, 1.3); }
    // Axes at the lower left of a graph.
    void axes()
    {
        line(4, 3, 4, 20, kInk, 1.4);
        line(4, 20, 21, 20, kInk, 1.4);
    }
    // A cube in oblique projection: front square and the back square up to
    // the right; `faces` picks which faces get `hi`.
    enum Face { Front = 1, Back = 2, Top = 4, Bottom = 8, Left = 16, Right = 32 };
    // `faces` is an OR of Face bits. The painting order does the hiding: back, bottom and left
    // come first, then the front, top and right over them. With an opaque body and no hidden face
    // lit, the three visible faces cover everything behind them.
    void cube(int faces, const QColor& hi, const QColor& body = QColor(0xdd, 0xe6, 0xf0))
    {
        const QPointF f0(3, 9), f1(15, 9), f2(15, 21), f3(3, 21);
        const QPointF d(6, -6);
        // The back corners are the front ones shifted by (6, -6): (9, 3), (21, 3), (21, 15) and
        // (9, 15). Other cube pieces and several pictograms repeat these numbers, so a change here
        // has to be made there too.
        const QPointF b0 = f0 + d, b1 = f1 + d, b2 = f2 + d, b3 = f3 + d;
        auto face = [&](int which, std::initializer_list<QPointF> pts, bool hidden) {
            const bool lit = faces & which;
            QColor fill = lit ? hi : body;
            // An unlit hidden face gets no visible fill, just its thin grey outline.
            if (hidden && !lit)
                fill = Qt::transparent;
            poly(pts, fill, hidden ? kGrey : kInk, hidden ? 1.0 : 1.3);
        };
        // Hidden faces first, dashed in grey unless highlighted.
        face(Back, {b0, b1, b2, b3}, true);
        face(Bottom, {f3, f2, b2, b3}, true);
        face(Left, {f0, b0, b3, f3}, true);
        QColor front = (faces & Front) ? hi : body;
        // A lit hidden face would vanish behind an opaque front, so the front becomes translucent.
        // The value 110 replaces whatever alpha the front colour had.
        if (faces & (Back | Bottom | Left))
            front.setAlpha(110);
        poly({f0, f1, f2, f3}, front, kInk, 1.3);
        face(Top, {f0, f1, b1, b0}, false);
        face(Right, {f1, b1, b2, f2}, false);
    }
    // A plain solid cube in three shades, for the 3D draw modes.
    void solidCube(const QColor& c, bool edges = true)
    {
        const QColor edge = edges ? kInk : QColor();
        poly({QPointF(3, 9), QPointF(15, 9), QPointF(15, 21), QPointF(3, 21)}, c, edge, 1.2);
        // The top is lighter and the right side darker than the front, as if lit from above.
        poly({QPointF(3, 9), QPointF(9, 3), QPointF(21, 3), QPointF(15, 9)}, c.lighter(125), edge, 1.2);
        poly({QPointF(15, 9), QPointF(21, 3), QPointF(21, 15), QPointF(15, 21)}, c.darker(125), edge, 1.2);
    }
    // Each face gets its two middle lines, and the front and top also a diagonal. The coordinates
    // are those of solidCube(), which must be drawn first.
    void cubeMesh(const QColor& c, qreal w = 0.8)
    {
        // A triangle mesh on the three visible faces.
        line(3, 15, 15, 15, c, w);
        line(9, 9, 9, 21, c, w);
        line(3, 9, 15, 21, c, w);
        line(6, 6, 18, 6, c, w);
        line(9, 3, 15, 9, c, w);
        line(18, 6, 18, 18, c, w);
        line(15, 15, 21, 9, c, w);
    }
    // A banded square: contour bands from blue to red.
    void bands(qreal x, qreal y, qreal w, qreal h)
    {
        const QColor cols[] = {kBlue, QColor(0x3c, 0xb4, 0xc8), kGreen, kYellow, kOrange, kRed};
        // Each band is 0.05 taller than its sixth, so that no thin seam shows between neighbours;
        // the next band covers the excess. With y = 9 and h = 12 the bands start at 9, 11, 13 and
        // so on up to 19, each 2.05 high. The last one reaches 0.05 past the area.
        for (int i = 0; i < 6; ++i)
            rect(x, y + h * i / 6.0, w, h / 6.0 + 0.05, cols[i], QColor());
    }
    void bandsCurved()
    {
        const QColor cols[] = {kRed, kOrange, kYellow, kGreen, QColor(0x3c, 0xb4, 0xc8), kBlue};
        rect(3, 3, 18, 18, cols[5], QColor());
        // The wedges go from the largest, radius 4 + 4 * 3.4 = 17.6, down to 4, so each smaller
        // one leaves a ring of the one before it visible. The background supplies the sixth
        // colour.
        for (int i = 4; i >= 0; --i) {
            const qreal r = 4 + i * 3.4;
            QPainterPath pp;
            pp.moveTo(3, 3);
            // Starting at the centre (3, 3), the arc from 270 degrees over 90 gives the lower
            // right quarter, and closing the path makes it a wedge.
            pp.arcTo(QRectF(3 - r, 3 - r, 2 * r, 2 * r), 270, 90);
            pp.closeSubpath();
            p.save();
            p.setClipRect(QRectF(3, 3, 18, 18));
            path(pp, cols[i], QColor());
            p.restore();
        }
    }
    void contourLines(const QColor& c = kBlue)
    {
        p.save();
        // The circles are centred on the corner (3, 3), so the clip leaves a quarter of each.
        // Their radii are 4, 8.2, 12.4 and 16.6.
        p.setClipRect(QRectF(3, 3, 18, 18));
        for (int i = 0; i < 4; ++i) {
            const qreal r = 4 + i * 4.2;
            stroke(i % 2 ? c : c.darker(140), 1.2);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(3, 3), r, r);
        }
        p.restore();
    }
    void triMesh(const QColor& c = kInk, qreal w = 0.9)
    {
        // Four lines each way, at 3, 9, 15 and 21, bound three by three cells; hence the <= here
        // and the < in the diagonal loops.
        for (int i = 0; i <= 3; ++i) {
            line(3, 3 + 6 * i, 21, 3 + 6 * i, c, w);
            line(3 + 6 * i, 3, 3 + 6 * i, 21, c, w);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                line(3 + 6 * i, 3 + 6 * j, 9 + 6 * i, 9 + 6 * j, c, w);
    }
    // A small legend box inside a plot frame.
    void keyBox(qreal x, qreal y)
    {
        // The box size is fixed at 7 by 6, and the sample lines sit at fixed offsets within it, so
        // x and y move the whole key.
        rect(x, y, 7, 6, Qt::white, kInk, 1.0);
        line(x + 1.2, y + 2, x + 3.2, y + 2, kRed, 1.2);
        line(x + 1.2, y + 4, x + 3.2, y + 4, kBlue, 1.2);
        line(x + 4, y + 2, x + 6, y + 2, kGrey, 0.8);
        line(x + 4, y + 4, x + 6, y + 4, kGrey, 0.8);
    }
    void curve(const QColor& c = kBlue, qreal w = kStroke)
    {
        QPainterPath pp(QPointF(4, 19));
        pp.cubicTo(QPointF(9, 19), QPointF(11, 5), QPointF(21, 5));
        path(pp, QColor(), c, w);
    }
    void document(const QColor& fill = kPaper)
    {
        poly({QPointF(5, 2.5), QPointF(15, 2.5), QPointF(19.5, 7), QPointF(19.5, 21.5), QPointF(5, 21.5)}, fill,
             kInk, 1.3);
        // The fold uses the two ends of the cut corner, (15, 2.5) and (19.5, 7), and must move
        // with them.
        polyline({QPointF(15, 2.5), QPointF(15, 7), QPointF(19.5, 7)}, kInk, 1.1);
    }
    // `dir` is 1 to point right and -1 to point left; it multiplies the width of 9, so other
    // values would stretch the triangle.
    void playTriangle(qreal x, qreal dir, const QColor& c = kGreen)
    {
        poly({QPointF(x, 6), QPointF(x + 9 * dir, 12), QPointF(x, 18)}, c, c.darker(140), 1.0);
    }
    void mediaBase() { rect(2, 4, 20, 16, QColor(0xee, 0xf2, 0xf6), kGrey, 1.0); }
    void flag(qreal x, qreal y, const QColor& c)
    {
        line(x, y, x, y + 17, kInk, 1.6);
        poly({QPointF(x, y), QPointF(x + 11, y + 3.5), QPointF(x, y + 7)}, c, c.darker(140), 1.0);
    }
    void ruler(qreal angleDeg, const QColor& c = kYellow)
    {
        p.save();
        // Moving the origin before rotating makes the ruler turn about the grid's centre. Positive
        // angles turn clockwise, since y grows downwards.
        p.translate(12, 12);
        p.rotate(angleDeg);
        rect(-10, -3.5, 20, 7, c, kInk, 1.2);
        // The nine ticks run from -8 to 8 in steps of 2. Even ones reach 0 and are 3.5 long; odd
        // ones stop at -1.5 and are 2 long.
        for (int i = 0; i < 9; ++i)
            line(-8 + 2 * i, -3.5, -8 + 2 * i, i % 2 ? -1.5 : 0, kInk, 0.9);
        p.restore();
    }
    void eye(bool crossed)
    {
        QPainterPath pp(QPointF(2, 12));
        // The curve goes only halfway to its control point, so the lid peaks at y = 7 and the
        // lower one at 17, which leaves room for the iris of radius 3.6.
        pp.quadTo(QPointF(12, 2), QPointF(22, 12));
        pp.quadTo(QPointF(12, 22), QPointF(2, 12));
        path(pp, Qt::white, kInk, 1.4);
        circle(12, 12, 3.6, kBlue, kInk, 1.0);
        dot(12, 12, kInk, 1.4);
        if (crossed)
            line(4, 20, 20, 4, kRed, 2.2);
    }
    void magnifier(qreal cx, qreal cy, qreal r)
    {
        circle(cx, cy, r, QColor(255, 255, 255, 160), kInk, 1.5);
        // The factor 0.7 is close to the cosine of 45 degrees, so the handle starts on the rim at
        // the lower right.
        line(cx + r * 0.7, cy + r * 0.7, cx + r * 1.7, cy + r * 1.7, kInk, 2.6);
    }
    void relief(const QColor& c = kOrange)
    {
        // A wavy mesh surface seen from above, in perspective.
        for (int i = 0; i < 4; ++i) {
            // The rows start from y = 8, 11.5, 15 and 18.5, and each is drawn in by 1.2 at both
            // ends to suggest perspective.
            const qreal y = 8 + i * 3.5;
            QPainterPath pp(QPointF(3 + i * 1.2, y + 1));
            pp.cubicTo(QPointF(8, y - 5 + i), QPointF(13, y + 4), QPointF(21 - i * 1.2, y - 1));
            path(pp, QColor(), i % 2 ? c : c.darker(130), 1.2);
        }
        for (int i = 0; i < 4; ++i)
            line(4 + i * 5.5, 8 + (i % 2), 6 + i * 4.5, 19, c.darker(150), 0.8);
    }
    void bars(std::initializer_list<qreal> heights, const QColor& c = kBlue)
    {
        qreal x = 5;
        for (qreal h : heights) {
            // Bars stand on the baseline y = 20 and grow upwards. A step of 3.4 for a width of 3.2
            // leaves a small gap; five bars end at 21.8, and a sixth would run off the grid.
            rect(x, 20 - h, 3.2, h, c, kInk, 0.9);
            x += 3.4;
        }
    }
    void windowFrame(qreal x, qreal y, qreal w, qreal h, const QColor& title = kBlue)
    {
        rect(x, y, w, h, kPaper, kInk, 1.2);
        // The title strip is painted over the top 3 units of the window, so h has to be larger
        // than that.
        rect(x, y, w, 3, title, kInk, 1.2);
    }
    void layers(std::initializer_list<QColor> cols)
    {
        qreal y = 4;
        // The layers share 16 units from y = 4 to 20 equally, first colour on top: three colours
        // give about 5.33 each. An empty list draws nothing.
        const qreal h = 16.0 / qreal(cols.size());
        for (const QColor& c : cols) {
            rect(3, y, 18, h, c, kInk, 1.0);
            y += h;
        }
    }
    void logo(bool threeD)
    {
        // A device cross-section in contour bands, under a mesh, in a rounded tile.
        QPainterPath tile;
        tile.addRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
        QLinearGradient g(0, 1, 0, 23);
        g.setColorAt(0, QColor(0x1d, 0x4e, 0x9a));
        g.setColorAt(1, QColor(0x0c, 0x2a, 0x55));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawPath(tile);
        p.save();
        // The ellipses are centred at y = 24, below the tile's lower edge at 23, so the clip trims
        // them to its rounded outline.
        p.setClipPath(tile);
        const QColor cols[] = {kRed, kOrange, kYellow, kGreen, QColor(0x3c, 0xb4, 0xc8)};
        for (int i = 0; i < 5; ++i) {
            // Radii shrink from 15 to 3 while the colours are taken from the end of the list, so
            // the largest ellipse is painted first and red ends up innermost.
            const qreal r = 15 - i * 3;
            p.setBrush(cols[4 - i]);
            p.drawEllipse(QPointF(12, 24), r * 1.2, r);
        }
        p.restore();
        // The overlay comes after the restore, so it is not clipped. It is either a see-through
        // box with white edges or a flat triangle of three lines.
        if (threeD) {
            poly({QPointF(5, 8), QPointF(9, 4), QPointF(19, 4), QPointF(15, 8)}, QColor(255, 255, 255, 90),
                 Qt::white, 1.0);
            poly({QPointF(15, 8), QPointF(19, 4), QPointF(19, 11), QPointF(15, 15)}, QColor(255, 255, 255, 60),
                 Qt::white, 1.0);
            rect(5, 8, 10, 7, QColor(255, 255, 255, 40), Qt::white, 1.0);
        } else {
            line(4, 6, 20, 6, Qt::white, 1.6);
            line(4, 6, 12, 13, Qt::white, 1.6);
            line(20, 6, 12, 13, Qt::white, 1.6);
        }
    }
};

using Draw = std::function<void(Pen&)>;
// The pictograms by the stem they show.
using Pictograms = std::map<QString, Draw>;

// The 3D plug-in's pictures ("zp3d_" stems).
void addZp3dPictograms(Pictograms& d);
// The 2D plug-in's single-size pictures ("zp2d_" stems) and its commands
// drawn in two sizes.
void addZp2dPictograms(Pictograms& d);

} // namespace MakeIcons
