// The icon generator's pictograms of the 3D plug-in: its object kinds,
// views, draw modes and tools.
#include <framework/resources/make_icons_p.h>

#include <QRadialGradient>

namespace MakeIcons {

// Each entry stores a lambda that captures nothing, so filling the table draws nothing and a
// picture appears when its entry is called with a Pen. Assigning through d[...] replaces an entry
// that already has the same stem. Within a lambda the order of calls is the paint order: later
// shapes cover earlier ones.
void addZp3dPictograms(Pictograms& d)
{
    using P = QPointF;
    // ---- 3D object kinds ----
    d["zp3d_cutplane"] = [](Pen& g) {
        // With a face mask of 0 no face is lit, so the invalid highlight colour is never used and
        // the cube shows in its body colour.
        g.cube(0, QColor());
        // Alpha 150 lets the cube's edges show through the plane, which therefore has to be drawn
        // after the cube.
        g.poly({P(2, 17), P(12, 7), P(22, 7), P(12, 17)}, QColor(0x2f, 0x74, 0xd0, 150), kBlue, 1.2);
    };
    d["zp3d_export_clip"] = [](Pen& g) {
        g.rect(3, 4, 12, 16, kPaper, kInk, 1.3);
        g.rect(6, 2.5, 6, 3, kMetal, kInk, 1.0);
        g.bands(5, 8, 8, 10);
        g.arrow(13, 14, 22, 14, kGreen, 2.0, 5);
    };
    d["zp3d_hidden"] = [](Pen& g) { g.eye(true); };
    d["zp3d_obj_axis_cont"] = [](Pen& g) {
        g.arrow(6, 18, 21, 18, kRed);
        g.arrow(6, 18, 6, 3, kGreen);
        g.arrow(6, 18, 15, 9, kBlue);
    };
    d["zp3d_obj_cutplane"] = [](Pen& g) {
        g.poly({P(2, 19), P(8, 5), P(22, 5), P(16, 19)}, kLightBlue, kBlue, 1.4);
        // At y = 12, halfway down the plane, the slanted sides are at x = 5 and x = 19, so the
        // dashed line runs exactly from side to side.
        g.dashed(5, 12, 19, 12, kBlue);
    };
    d["zp3d_obj_editor"] = [](Pen& g) {
        g.rect(2.5, 2.5, 19, 19, kPaper, kInk, 1.2);
        g.rect(5, 5, 4, 3, kOrange, QColor());
        g.line(10, 6.5, 19, 6.5, kInk, 1.2);
        // The trunk starts at the bottom of the orange box (5 + 3 = 8), and the branches at 12.5
        // and 17.5 meet the middles of the two lower boxes, 11 + 1.5 and 16 + 1.5. Moving a box
        // means moving its branch and its text line too.
        g.line(7, 8, 7, 17.5, kGrey, 1.0);
        g.line(7, 12.5, 10, 12.5, kGrey, 1.0);
        g.line(7, 17.5, 10, 17.5, kGrey, 1.0);
        g.rect(10, 11, 3, 3, kBlue, QColor());
        g.line(14, 12.5, 19, 12.5, kInk, 1.2);
        g.rect(10, 16, 3, 3, kGreen, QColor());
        g.line(14, 17.5, 19, 17.5, kInk, 1.2);
    };
    d["zp3d_obj_electrode"] = [](Pen& g) {
        g.rect(3, 11, 18, 10, kSilicon, kInk, 1.2);
        g.rect(7, 7, 10, 4, kMetal, kInk, 1.2);
        g.line(12, 7, 12, 2, kInk, 1.6);
        g.dot(12, 2.5, kInk, 1.6);
    };
    d["zp3d_obj_geom"] = [](Pen& g) { g.cube(0, QColor(), QColor(0xf3, 0xf6, 0xfa)); };
    d["zp3d_obj_iso"] = [](Pen& g) {
        // The gradient's centre lies up and to the left of the ellipse's centre (12, 12), which
        // gives the blob a highlight and a rounded look. The brush is set by hand because
        // fillAndEdge() takes a flat colour.
        QRadialGradient r(QPointF(9, 9), 11);
        r.setColorAt(0, kYellow);
        r.setColorAt(1, kOrange.darker(120));
        QPainterPath pp;
        pp.addEllipse(QPointF(12, 12), 9, 7);
        g.p.setBrush(r);
        g.stroke(kInk, 1.2);
        g.p.drawPath(pp);
    };
    d["zp3d_obj_iso_cont"] = [](Pen& g) {
        g.circle(9, 10, 6.5, kOrange, kInk, 1.2);
        // Alpha 220 lets a little of the first circle show where the two overlap.
        g.circle(15, 14, 6.5, QColor(0x6c, 0xc0, 0x6c, 220), kInk, 1.2);
    };
    d["zp3d_obj_legend"] = [](Pen& g) {
        g.bands(4, 3, 7, 18);
        // The bands have no outline of their own. This frame comes after them with an invalid
        // fill, so it adds the edge without covering them.
        g.rect(4, 3, 7, 18, QColor(), kInk, 1.2);
        // The label lines fall at y = 4, 9.3, 14.6 and 19.9, which spreads them over the bar's
        // height from 3 to 21.
        for (int i = 0; i < 4; ++i)
            g.line(13, 4 + i * 5.3, 20, 4 + i * 5.3, kInk, 1.2);
    };
    d["zp3d_obj_material"] = [](Pen& g) { g.layers({kOxide, kSilicon, kSilicon.darker(120)}); };
    d["zp3d_obj_ray_cont"] = [](Pen& g) {
        for (int i = 0; i < 3; ++i)
            g.arrow(3, 6 + i * 6, 21, 4 + i * 6 + 3, QColor(0xc0, 0x30, 0xc0), 1.4, 4);
    };
    d["zp3d_obj_ray_trace"] = [](Pen& g) {
        g.polyline({P(3, 4), P(12, 14), P(21, 8)}, QColor(0xc0, 0x30, 0xc0), 1.8);
        g.line(2, 14, 22, 14, kGrey, 1.0);
        // The arrow retraces the polyline's second leg, from (12, 14) to (21, 8), to put a head on
        // its end.
        g.arrow(12, 14, 21, 8, QColor(0xc0, 0x30, 0xc0), 1.8, 5);
    };
    d["zp3d_obj_region"] = [](Pen& g) {
        g.poly({P(3, 8), P(10, 3), P(21, 6), P(19, 19), P(8, 21), P(4, 15)}, kSilicon, kInk, 1.4);
    };
    d["zp3d_obj_ruler"] = [](Pen& g) { g.ruler(-35); };
    d["zp3d_obj_ruler_cont"] = [](Pen& g) {
        // ruler() centres itself on (12, 12) under the transform in force, so these shifts put the
        // two rulers at y = 8 and y = 17. Being 7 high, they cover 4.5 to 11.5 and 13.5 to 20.5
        // and do not touch. Without the restore between them the second shift would add to the
        // first.
        g.p.save();
        g.p.translate(0, -4);
        g.ruler(0, kYellow.darker(115));
        g.p.restore();
        g.p.save();
        g.p.translate(0, 5);
        g.ruler(0);
        g.p.restore();
    };
    d["zp3d_obj_scene"] = [](Pen& g) {
        g.poly({P(1, 19), P(6, 14), P(23, 14), P(18, 19)}, QColor(0xd0, 0xd8, 0xe0), kGrey, 1.0);
        g.p.save();
        g.p.translate(4, -2);
        // Points are scaled first and then shifted: the cube's x range of 3 to 21 becomes 4 + 0.62
        // * 3 = 5.86 to 17.02. Line widths shrink by the same factor.
        g.p.scale(0.62, 0.62);
        g.solidCube(kSilicon);
        g.p.restore();
    };
    d["zp3d_obj_title"] = [](Pen& g) {
        g.text(QRectF(2, 1, 20, 14), QStringLiteral("T"), kInk, 12);
        g.line(4, 16, 20, 16, kInk, 1.4);
        g.line(7, 20, 17, 20, kGrey, 1.4);
    };
    d["zp3d_obj_vector"] = [](Pen& g) {
        g.arrow(3, 19, 10, 12, kBlue);
        g.arrow(9, 21, 18, 13, kGreen);
        g.arrow(12, 10, 21, 3, kRed);
    };
    d["zp3d_obj_x_axis"] = [](Pen& g) {
        g.arrow(2, 16, 22, 16, kRed, 1.8, 5);
        g.text(QRectF(3, 1, 14, 12), QStringLiteral("X"), kRed, 9);
    };
    d["zp3d_obj_y_axis"] = [](Pen& g) {
        g.arrow(8, 22, 8, 2, kGreen, 1.8, 5);
        g.text(QRectF(10, 8, 12, 12), QStringLiteral("Y"), kGreen.darker(120), 9);
    };
    d["zp3d_obj_z_axis"] = [](Pen& g) {
        g.arrow(18, 6, 4, 20, kBlue, 1.8, 5);
        g.text(QRectF(3, 1, 12, 12), QStringLiteral("Z"), kBlue, 9);
    };
    d["zp3d_opaque"] = [](Pen& g) { g.solidCube(kSilicon); };
    d["zp3d_transparent"] = [](Pen& g) {
        // The palette colour is const and shared, so the alpha is changed on a copy.
        QColor c = kOxide;
        c.setAlpha(90);
        // The front gets alpha 90 and the other visible faces alpha 60, so the grey outlines of
        // the hidden faces, painted first, show through.
        g.cube(Pen::Front, c, QColor(0x58, 0xb8, 0xe8, 60));
    };
    d["zp3d_probe"] = [](Pen& g) {
        g.poly({P(4, 20), P(3, 21), P(10, 12), P(12, 14)}, kMetal, kInk, 1.0);
        g.line(11, 13, 19, 5, kInk, 3.0);
        g.circle(19, 5, 2.4, kRed, kInk, 1.0);
        g.line(2, 21, 6, 21, kRed, 1.4);
    };
    d["zp3d_release_notes"] = [](Pen& g) {
        g.document();
        // The text lines fall at y = 10, 13, 16 and 19, inside the page, which ends at 21.5.
        for (int i = 0; i < 4; ++i)
            g.line(8, 10 + i * 3, 16.5, 10 + i * 3, kGrey, 1.2);
        g.circle(8, 6, 2.2, kYellow, kOrange.darker(120), 1.0);
    };
    d["zp3d_ruler"] = [](Pen& g) {
        g.ruler(45);
        g.dot(4, 20, kRed, 1.8);
        g.dot(20, 4, kRed, 1.8);
    };
    // The six directions: the cube with the face looked at filled in.
    d["zp3d_show_front"] = [](Pen& g) { g.cube(Pen::Front, kBlue); };
    // Back, Bottom and Left are hidden faces; for these cube() makes the front translucent so that
    // the highlight can be seen through it.
    d["zp3d_show_back"] = [](Pen& g) { g.cube(Pen::Back, kBlue); };
    d["zp3d_show_top"] = [](Pen& g) { g.cube(Pen::Top, kBlue); };
    d["zp3d_show_bottom"] = [](Pen& g) { g.cube(Pen::Bottom, kBlue); };
    d["zp3d_show_left"] = [](Pen& g) { g.cube(Pen::Left, kBlue); };
    d["zp3d_show_right"] = [](Pen& g) { g.cube(Pen::Right, kBlue); };
    d["zp3d_show_iso"] = [](Pen& g) {
        g.cube(0, QColor(), QColor(0xf3, 0xf6, 0xfa));
        g.circle(12, 14, 4.5, kOrange, kInk, 1.0);
    };
    d["zp3d_cutline"] = [](Pen& g) {
        g.cube(0, QColor(), QColor(0xf3, 0xf6, 0xfa));
        g.line(1, 20, 22, 5, kRed, 2.0);
        g.dot(1.5, 19.5, kRed, 1.8);
        g.dot(21.5, 5.5, kRed, 1.8);
    };
    d["zp3d_markers"] = [](Pen& g) {
        g.flag(4, 3, kRed);
        // This flag's pole at x = 13 stands over the tip of the first flag, which reaches x = 15;
        // its own tip ends at 24, the edge of the grid.
        g.flag(13, 5, kBlue);
    };
    d["zp3d_show_regions"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kSilicon, kInk, 1.2);
        g.poly({P(3, 3), P(21, 3), P(21, 8), P(3, 11)}, kOxide, kInk, 1.0);
        g.poly({P(12, 21), P(21, 14), P(21, 21)}, kGreen, kInk, 1.0);
    };
    // Without edges the three faces are told apart by their shades alone.
    d["zp3d_draw_solid"] = [](Pen& g) { g.solidCube(QColor(0x9a, 0xb8, 0xd8), false); };
    d["zp3d_draw_mesh"] = [](Pen& g) {
        g.solidCube(QColor(0xdd, 0xe6, 0xf0));
        // The mesh uses the same corner coordinates as solidCube() and has to follow it, or the
        // filled faces would hide it.
        g.cubeMesh(kBlue);
    };
    d["zp3d_draw_edges"] = [](Pen& g) {
        // The three visible faces of solidCube() are drawn as outlines with no fill, so nothing is
        // hidden and shared edges are simply drawn twice.
        g.poly({P(3, 9), P(15, 9), P(15, 21), P(3, 21)}, QColor(), kInk, 1.4);
        g.poly({P(3, 9), P(9, 3), P(21, 3), P(15, 9)}, QColor(), kInk, 1.4);
        g.poly({P(15, 9), P(21, 3), P(21, 15), P(15, 21)}, QColor(), kInk, 1.4);
    };
    d["zp3d_draw_solid_mesh"] = [](Pen& g) {
        g.solidCube(QColor(0x9a, 0xb8, 0xd8));
        g.cubeMesh(kInk, 0.7);
    };
    d["zp3d_draw_point_cloud"] = [](Pen& g) {
        // The first eight points are the cube's corners and the other six lie on its edges and
        // faces. The first matching colour test wins: (15, 21) fails y < 8 but passes x > 14, so
        // it is blue although its y is also above 16.
        for (P pt : {P(3, 9), P(15, 9), P(15, 21), P(3, 21), P(9, 3), P(21, 3), P(21, 15), P(9, 15), P(6, 6),
                     P(18, 6), P(18, 18), P(9, 21), P(3, 15), P(12, 12)})
            g.dot(pt.x(), pt.y(), pt.y() < 8 ? kOrange : pt.x() > 14 ? kBlue : pt.y() > 16 ? kRed : kGreen, 1.7);
    };
    d["zp3d_show_contours"] = [](Pen& g) {
        g.solidCube(QColor(0xdd, 0xe6, 0xf0));
        g.p.save();
        // The clip keeps the bands on the front face, since the last band is slightly taller than
        // its share. It is dropped before the outline is drawn, because a line centred on the
        // face's border would otherwise lose its outer half.
        g.p.setClipRect(QRectF(3, 9, 12, 12));
        g.bands(3, 9, 12, 12);
        g.p.restore();
        g.poly({P(3, 9), P(15, 9), P(15, 21), P(3, 21)}, QColor(), kInk, 1.2);
    };
    d["zp3d_show_materials"] = [](Pen& g) {
        g.solidCube(kSilicon);
        // These are the corners of solidCube()'s top face, so the oxide colour replaces that face
        // exactly.
        g.poly({P(3, 9), P(9, 3), P(21, 3), P(15, 9)}, kOxide, kInk, 1.2);
    };
    d["zp3d_show_ray_traces"] = [](Pen& g) {
        g.cube(0, QColor(), QColor(0xf3, 0xf6, 0xfa));
        g.polyline({P(1, 5), P(10, 14), P(22, 10)}, QColor(0xc0, 0x30, 0xc0), 1.6);
        g.polyline({P(1, 9), P(9, 17), P(22, 14)}, QColor(0xc0, 0x30, 0xc0), 1.6);
    };
    d["zp3d_show_vectors"] = [](Pen& g) {
        g.cube(0, QColor(), QColor(0xf3, 0xf6, 0xfa));
        g.arrow(5, 18, 11, 12, kBlue, 1.4, 3.5);
        g.arrow(9, 20, 15, 14, kGreen, 1.4, 3.5);
        g.arrow(12, 13, 19, 6, kRed, 1.4, 3.5);
    };
    d["zp3d_rotate"] = [](Pen& g) {
        QPainterPath pp;
        // arcMoveTo() starts the path on the arc; without it a line would run in from the path's
        // origin. Angles count counter-clockwise from the right, so 60 plus 280 ends at 340 and
        // leaves a gap of 80 degrees on the right. The arrowhead sits near the start, about (16.5,
        // 4.2).
        pp.arcMoveTo(QRectF(3, 3, 18, 18), 60);
        pp.arcTo(QRectF(3, 3, 18, 18), 60, 280);
        g.path(pp, QColor(), kBlue, 2.0);
        g.poly({P(18.5, 2.5), P(20.5, 8.5), P(14, 7)}, kBlue, kBlue, 1.0);
    };
    d["zp3d_pan"] = [](Pen& g) {
        g.arrow(12, 12, 12, 2, kInk, 1.6, 4);
        g.arrow(12, 12, 12, 22, kInk, 1.6, 4);
        g.arrow(12, 12, 2, 12, kInk, 1.6, 4);
        g.arrow(12, 12, 22, 12, kInk, 1.6, 4);
    };
    d["zp3d_zoom_box"] = [](Pen& g) {
        // The brush is cleared because drawRect() would otherwise fill the box with whatever brush
        // the painter still holds.
        g.p.setBrush(Qt::NoBrush);
        QPen pen(kBlue, 1.3, Qt::DashLine);
        g.p.setPen(pen);
        g.p.drawRect(QRectF(2.5, 2.5, 13, 11));
        // Drawn last, the lens covers the box's lower right corner; its handle ends at 14 + 4.5 *
        // 1.7 = 21.65, still on the grid.
        g.magnifier(14, 14, 4.5);
    };
    d["zp3d_reset_view"] = [](Pen& g) {
        g.p.save();
        // The cube shrinks to the range 5 + 0.6 * 3 = 6.8 to 17.6, inside the ring of radius 10.
        // The transform must be restored before the ring is drawn, or the ring would shrink as
        // well.
        g.p.translate(5, 5);
        g.p.scale(0.6, 0.6);
        g.solidCube(kSilicon);
        g.p.restore();
        QPainterPath pp;
        pp.arcMoveTo(QRectF(2, 2, 20, 20), 200);
        // The arc runs from 200 degrees at the lower left, through the bottom and the right, to
        // 450, which is the top. The arrowhead is at the start, about (2.6, 15.4).
        pp.arcTo(QRectF(2, 2, 20, 20), 200, 250);
        g.path(pp, QColor(), kGreen, 1.8);
        g.poly({P(1, 10), P(3, 15.5), P(7, 11)}, kGreen, kGreen, 1.0);
    };
    d["zp3d_perspective"] = [](Pen& g) {
        g.poly({P(8, 4), P(16, 4), P(22, 20), P(2, 20)}, QColor(0xdd, 0xe6, 0xf0), kInk, 1.3);
        g.line(12, 4, 12, 20, kGrey, 1.0);
        // Halfway down, the trapezoid's sides are at x = 5 and x = 19, which are this line's ends.
        g.line(5, 12, 19, 12, kGrey, 1.0);
    };
    d["zp3d_orthographic"] = [](Pen& g) {
        // Top and bottom are both 16 wide, so the sides stay parallel, unlike the narrowing shape
        // of the perspective picture.
        g.poly({P(6, 4), P(22, 4), P(18, 20), P(2, 20)}, QColor(0xdd, 0xe6, 0xf0), kInk, 1.3);
        g.line(14, 4, 10, 20, kGrey, 1.0);
        g.line(4, 12, 20, 12, kGrey, 1.0);
    };
    d["zp3d_disp_options"] = [](Pen& g) {
        for (int i = 0; i < 3; ++i) {
            // The rows are at y = 5, 12 and 19, with the knobs moving right by 5 each time; the
            // middle one is orange.
            const qreal y = 5 + i * 7;
            g.line(3, y, 21, y, kGrey, 1.6);
            g.rect(5 + i * 5, y - 2.5, 3.5, 5, i == 1 ? kOrange : kBlue, kInk, 1.0);
        }
    };
}

} // namespace MakeIcons
