// The icon generator's pictograms of the 2D plug-in: its plot kinds, layers
// and movie buttons in one size, and its commands in two.
#include <framework/resources/make_icons_p.h>

namespace MakeIcons {

namespace {

// Two turning arrows, one above the other: pointing left, or mirrored to
// point right; the upper one lighter.
void stackedTurns(Pen& g, bool mirrored, const QColor& colour)
{
    // Mirroring reflects x about the centre line of a 24-unit square, so 3 becomes 21 and 20
    // becomes 4. The y values need no change because both directions share the same heights.
    const auto x = [mirrored](double v) { return mirrored ? 24 - v : v; };
    // The lower arrow (i = 0) takes the plain colour. The upper one (i = 1) is the same shape
    // moved up by 6, since y grows downwards.
    for (int i = 0; i < 2; ++i) {
        QPainterPath pp(QPointF(x(20), 19 - i * 6));
        // The shaft stops at x = 7, inside the head that runs from 3 to 9, so that no gap shows
        // between the two. If the head moves, this end point has to move with it.
        pp.cubicTo(QPointF(x(20), 9 - i * 6), QPointF(x(12), 7 - i * 6), QPointF(x(7), 10 - i * 6));
        const QColor c = i ? colour.lighter(140) : colour;
        g.path(pp, QColor(), c, 1.8);
        g.poly({QPointF(x(3), 10 - i * 6), QPointF(x(9), 6 - i * 6), QPointF(x(9), 13 - i * 6)}, c, QColor());
    }
}

} // namespace

// Fills d with one drawing function per pictogram name; nothing is painted here, only when a
// stored function is later called with a Pen. Coordinates lie on a square of 24 units with y
// growing downwards. Within a function, later calls paint over earlier ones, so their order
// matters. Assigning a name that d already holds replaces its drawing, so names have to stay
// unique.
void addZp2dPictograms(Pictograms& d)
{
    using P = QPointF;
    // ---- 2D: the 3D relief of a mesh plot ----
    d["zp2d_3dmeshback"] = [](Pen& g) {
        // The back wall goes down before the relief, so the relief stands in front of it.
        g.poly({P(3, 16), P(8, 4), P(21, 4), P(21, 16)}, QColor(0xdd, 0xe6, 0xf0), kGrey, 1.0);
        g.relief();
    };
    d["zp2d_3dmeshdown"] = [](Pen& g) {
        g.relief();
        // An arrow runs from its first point to its second, with the head at the second: here from
        // y = 2 down to y = 10. The matching "up" icon ends at y = 2 instead.
        g.arrow(20, 2, 20, 10, kBlue, 1.8, 4);
    };
    d["zp2d_3dmeshframe"] = [](Pen& g) {
        g.rect(2.5, 5, 19, 16, QColor(), kInk, 1.2);
        g.relief();
    };
    d["zp2d_3dmeshside"] = [](Pen& g) {
        g.relief();
        // The alpha of 120 out of 255 keeps the side wall translucent, so the relief painted
        // before it still shows through.
        g.poly({P(3, 16), P(21, 12), P(21, 20), P(3, 22)}, QColor(0xf0, 0x9a, 0x28, 120), kInk, 1.0);
    };
    d["zp2d_3dmeshup"] = [](Pen& g) {
        g.relief();
        g.arrow(20, 11, 20, 2, kBlue, 1.8, 4);
    };
    // ---- statistics charts ----
    d["zp2d_barbox"] = [](Pen& g) {
        g.axes();
        // The whisker is one line from 4 to 18, drawn before the box, whose fill then covers the
        // part from 7 to 15. Drawn after the box, it would run across it.
        g.line(12, 4, 12, 18, kInk, 1.2);
        g.rect(8, 7, 8, 8, kLightBlue, kInk, 1.2);
        g.line(8, 11, 16, 11, kRed, 1.6);
        g.line(10, 4, 14, 4, kInk, 1.2);
        g.line(10, 18, 14, 18, kInk, 1.2);
    };
    d["zp2d_barcum"] = [](Pen& g) {
        g.axes();
        g.bars({3, 6, 10, 14, 16});
        // The y of a point is 20 minus the bar value in the same place: 3 gives 17, 10 gives 10
        // and 16 gives 4. Change a bar and its point together, or the line leaves the bar tops.
        g.polyline({P(5, 17), P(8.5, 14), P(12, 10), P(15.5, 6), P(19, 4)}, kRed, 1.4);
    };
    d["zp2d_barline"] = [](Pen& g) {
        g.axes();
        g.bars({4, 10, 15, 9, 3});
        g.curve(kRed, 1.3);
    };
    d["zp2d_barspc"] = [](Pen& g) {
        g.axes();
        g.bars({4, 10, 15, 9, 3});
        g.dashed(6, 2, 6, 20, kRed, 1.4);
        g.dashed(20, 2, 20, 20, kRed, 1.4);
    };
    // ---- contours ----
    d["zp2d_condata"] = [](Pen& g) {
        g.frame();
        g.contourLines();
        // A white patch without outline blanks the contour lines behind the number, so it has to
        // come after them and before the text. The text area is one unit larger than the patch on
        // each side.
        g.rect(11, 13, 9, 6, Qt::white, QColor());
        g.text(QRectF(10, 12, 11, 8), QStringLiteral("1.5"), kInk, 5);
    };
    d["zp2d_contfill"] = [](Pen& g) {
        g.bandsCurved();
        // The outline comes after the bands so that their fill can't cover its inner half.
        g.rect(3, 3, 18, 18, QColor(), kInk, 1.2);
    };
    d["zp2d_contlines"] = [](Pen& g) {
        g.frame();
        g.contourLines();
    };
    d["zp2d_contmax"] = [](Pen& g) {
        g.frame();
        g.contourLines(kRed);
        g.arrow(16, 18, 16, 6, kRed, 2.0, 5);
    };
    d["zp2d_contmin"] = [](Pen& g) {
        g.frame();
        g.contourLines();
        g.arrow(16, 6, 16, 18, kBlue, 2.0, 5);
    };
    d["zp2d_contoutlines"] = [](Pen& g) {
        g.bandsCurved();
        g.contourLines(kInk);
        g.rect(3, 3, 18, 18, QColor(), kInk, 1.2);
    };
    // ---- cut lines ----
    d["zp2d_cut_any"] = [](Pen& g) {
        g.frame(kSilicon.lighter(130));
        g.line(4, 19, 20, 5, kRed, 2.0);
    };
    d["zp2d_cut_edge"] = [](Pen& g) {
        g.frame(kSilicon.lighter(130));
        g.poly({P(2.5, 2.5), P(21.5, 2.5), P(21.5, 9), P(2.5, 13)}, kOxide.lighter(120), kInk, 1.0);
        // The red cut repeats the sloping lower edge of the polygon above, from (2.5, 13) to
        // (21.5, 9). The two must keep the same end points for the cut to follow the layer
        // boundary.
        g.line(2.5, 13, 21.5, 9, kRed, 2.2);
    };
    d["zp2d_cut_horz"] = [](Pen& g) {
        g.frame(kSilicon.lighter(130));
        g.line(3, 12, 21, 12, kRed, 2.2);
    };
    d["zp2d_cut_vert"] = [](Pen& g) {
        g.frame(kSilicon.lighter(130));
        g.line(12, 3, 12, 21, kRed, 2.2);
    };
    d["zp2d_cut_zigzag"] = [](Pen& g) {
        g.frame(kSilicon.lighter(130));
        g.polyline({P(4, 18), P(9, 7), P(14, 17), P(19, 6)}, kRed, 2.0);
    };
    // ---- arrows and movie buttons ----
    d["zp2d_down"] = [](Pen& g) { g.arrow(12, 3, 12, 21, kInk, 2.4, 7); };
    d["zp2d_up"] = [](Pen& g) { g.arrow(12, 21, 12, 3, kInk, 2.4, 7); };
    d["zp2d_left"] = [](Pen& g) { g.arrow(21, 12, 3, 12, kInk, 2.4, 7); };
    d["zp2d_right"] = [](Pen& g) { g.arrow(3, 12, 21, 12, kInk, 2.4, 7); };
    // The second argument gives the direction, 1 for right and -1 for left. Backward buttons
    // mirror the forward ones about x = 12, so a start at 7 becomes 17 here, and 3 becomes 21 for
    // the double triangles.
    d["zp2d_playf"] = [](Pen& g) { g.playTriangle(7, 1); };
    d["zp2d_playb"] = [](Pen& g) { g.playTriangle(17, -1); };
    d["zp2d_ff"] = [](Pen& g) {
        g.playTriangle(3, 1, kBlue);
        g.playTriangle(12, 1, kBlue);
    };
    d["zp2d_rew"] = [](Pen& g) {
        g.playTriangle(21, -1, kBlue);
        g.playTriangle(12, -1, kBlue);
    };
    d["zp2d_nextf"] = [](Pen& g) {
        g.playTriangle(5, 1, kBlue);
        g.rect(16, 6, 3, 12, kBlue, kBlue.darker(140), 1.0);
    };
    d["zp2d_prevf"] = [](Pen& g) {
        g.playTriangle(19, -1, kBlue);
        // Mirroring a bar has to allow for its width: the forward bar covers 16 to 19, so the
        // mirrored one covers 5 to 8 and starts at 24 - 19 = 5.
        g.rect(5, 6, 3, 12, kBlue, kBlue.darker(140), 1.0);
    };
    d["zp2d_stepf"] = [](Pen& g) {
        g.rect(4, 6, 3, 12, kGreen, kGreen.darker(140), 1.0);
        g.playTriangle(10, 1);
    };
    d["zp2d_stepb"] = [](Pen& g) {
        // This is the bar at 4 to 7 of the forward step, mirrored to 17 to 20; the triangle moves
        // from 10 to 14 in the same way.
        g.rect(17, 6, 3, 12, kGreen, kGreen.darker(140), 1.0);
        g.playTriangle(14, -1);
    };
    d["zp2d_stop16"] = [](Pen& g) { g.rect(6, 6, 12, 12, kRed, kRed.darker(140), 1.0); };
    d["zp2d_pause"] = [](Pen& g) {
        g.rect(6, 5, 4, 14, kBlue, kBlue.darker(140), 1.0);
        g.rect(14, 5, 4, 14, kBlue, kBlue.darker(140), 1.0);
    };
    d["zp2d_repeat"] = [](Pen& g) {
        QPainterPath pp;
        pp.addRoundedRect(QRectF(3, 6, 18, 12), 5, 5);
        g.path(pp, QColor(), kBlue, 2.0);
        // The arrowhead's tip (18, 6) lies on the top edge of the rounded loop at y = 6, so the
        // loop seems to run clockwise.
        g.poly({P(13, 3), P(18, 6), P(13, 9)}, kBlue, kBlue, 1.0);
    };
    // ---- graph kinds ----
    d["zp2d_graphC"] = [](Pen& g) {
        g.axes();
        g.curve();
    };
    d["zp2d_graphP"] = [](Pen& g) {
        // A radius of 9.5 around 12 spans 2.5 to 21.5, the same range as the two cross lines
        // below, so these end exactly on the rim.
        g.circle(12, 12, 9.5, kPaper, kInk, 1.2);
        g.circle(12, 12, 5, QColor(), kGrey, 1.0);
        g.line(2.5, 12, 21.5, 12, kGrey, 1.0);
        g.line(12, 2.5, 12, 21.5, kGrey, 1.0);
        g.polyline({P(12, 12), P(15, 8), P(18, 10), P(17, 15)}, kBlue, 1.6);
    };
    d["zp2d_graphS"] = [](Pen& g) {
        g.circle(12, 12, 9.5, kPaper, kInk, 1.2);
        // The inner circles of this Smith chart touch the rim at its rightmost point, so centre
        // plus radius must stay 21.5: 16.75 + 4.75 here and 19.5 + 2 for the smaller one.
        g.circle(16.75, 12, 4.75, QColor(), kGrey, 1.0);
        g.circle(19.5, 12, 2, QColor(), kGrey, 1.0);
        // The two arcs below are parts of full circles that reach far outside the chart, to x =
        // 31, so they are clipped to the rim. Saving and restoring the painter keeps the clip from
        // cutting what is drawn afterwards.
        g.p.save();
        QPainterPath clip;
        clip.addEllipse(QPointF(12, 12), 9.5, 9.5);
        g.p.setClipPath(clip);
        g.circle(21.5, 2.5, 9.5, QColor(), kGrey, 1.0);
        g.circle(21.5, 21.5, 9.5, QColor(), kGrey, 1.0);
        g.p.restore();
        g.line(2.5, 12, 21.5, 12, kGrey, 1.0);
        g.dot(9, 8, kRed, 1.6);
    };
    d["zp2d_hptomarker"] = [](Pen& g) {
        g.axes();
        g.curve(kGrey, 1.2);
        g.line(11, 4, 11, 19, kBlue, 1.0);
        g.line(5, 11, 20, 11, kBlue, 1.0);
        // The arrow starts at (11, 11), where the two blue marker lines cross.
        g.arrow(11, 11, 17, 5.6, kRed, 1.6, 4);
    };
    d["zp2d_invertx"] = [](Pen& g) {
        g.line(3, 18, 21, 18, kInk, 1.4);
        g.arrow(8, 10, 3, 10, kBlue, 1.6, 4);
        g.arrow(16, 10, 21, 10, kBlue, 1.6, 4);
        // This line joins the tails of the two arrows at 8 and 16, making them one double-headed
        // arrow from 3 to 21.
        g.line(8, 10, 16, 10, kBlue, 1.6);
    };
    d["zp2d_inverty"] = [](Pen& g) {
        g.line(6, 3, 6, 21, kInk, 1.4);
        g.arrow(14, 8, 14, 3, kBlue, 1.6, 4);
        g.arrow(14, 16, 14, 21, kBlue, 1.6, 4);
        g.line(14, 8, 14, 16, kBlue, 1.6);
    };
    d["zp2d_jitter"] = [](Pen& g) {
        g.axes();
        // The points are fixed, not random, so the icon comes out the same each time. They form
        // three groups of three, around x = 8, 12.5 and 17.
        for (P pt : {P(7, 16), P(8, 13), P(9, 15), P(12, 10), P(13, 13), P(12.5, 8), P(17, 6), P(16, 9), P(18, 7)})
            g.dot(pt.x(), pt.y(), kBlue, 1.2);
    };
    // Legend positions: a plot frame with the legend box where it goes.
    const struct {
        const char* name;
        // The position of the legend box: x is 4 at the left and 13 at the right, and y is 4, 9 or
        // 14 for top, middle and bottom.
        double x, y;
    } keyPlaces[] = {{"zp2d_key_tl", 4, 4},  {"zp2d_key_tr", 13, 4},  {"zp2d_key_ml", 4, 9},
                     {"zp2d_key_mr", 13, 9}, {"zp2d_key_bl", 4, 14}, {"zp2d_key_br", 13, 14}};
    for (const auto& place : keyPlaces) {
        // The numbers are copied into locals and captured by value because the stored function
        // outlives this table, which ends with the surrounding call. Capturing place by reference
        // would leave it dangling.
        const double x = place.x, y = place.y;
        d[place.name] = [x, y](Pen& g) {
            g.frame();
            g.keyBox(x, y);
        };
    }
    d["zp2d_key_any"] = [](Pen& g) {
        g.frame();
        // 8.5 lies midway between the left and right places, 4 and 13, and 9 is the middle height,
        // so the box sits in the centre with room for the arrows above and below.
        g.keyBox(8.5, 9);
        g.arrow(12, 8, 12, 3.5, kBlue, 1.0, 2.5);
        g.arrow(12, 16, 12, 20.5, kBlue, 1.0, 2.5);
    };
    d["zp2d_key_off"] = [](Pen& g) {
        g.frame();
        g.keyBox(13, 4);
        g.line(4, 20, 20, 4, kRed, 2.0);
    };
    d["zp2d_keyboard"] = [](Pen& g) {
        g.rect(1.5, 6, 21, 13, QColor(0xe6, 0xea, 0xee), kInk, 1.3);
        // Two rows of five keys. The last key in a row starts at 3.5 + 4 * 3.6 = 17.9 and ends at
        // 20.5, inside the case that ends at 22.5. The second row ends at y = 14, one unit above
        // the space bar.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c)
                g.rect(3.5 + c * 3.6, 8 + r * 3.5, 2.6, 2.5, Qt::white, kGrey, 0.8);
        g.rect(6, 15, 12, 2.4, Qt::white, kGrey, 0.8);
    };
    d["zp2d_labelX"] = [](Pen& g) {
        g.line(3, 8, 21, 8, kInk, 1.4);
        g.text(QRectF(4, 10, 16, 12), QStringLiteral("X"), kBlue, 10);
    };
    d["zp2d_labelY"] = [](Pen& g) {
        g.line(16, 3, 16, 21, kInk, 1.4);
        g.text(QRectF(1, 5, 14, 14), QStringLiteral("Y"), kBlue, 10);
    };
    // ---- 2D mesh layers ----
    d["zp2d_m2dconts"] = [](Pen& g) {
        g.bandsCurved();
        g.rect(3, 3, 18, 18, QColor(), kInk, 1.2);
        g.line(2, 22, 22, 2, kPaper, 0.1);
    };
    d["zp2d_m2dedges"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, QColor(), kInk, 2.0);
        // Three sides of this polygon coincide with the square, so it adds one new edge, the slope
        // from (3, 10) to (21, 7).
        g.poly({P(3, 10), P(21, 7), P(21, 3), P(3, 3)}, QColor(), kInk, 1.4);
    };
    d["zp2d_m2delecs"] = [](Pen& g) {
        g.rect(3, 8, 18, 13, kSilicon, kInk, 1.0);
        // The two upper contacts end at y = 8, where the silicon begins, so they rest on its
        // surface. The lower contact overlaps the silicon by one unit and is painted after it to
        // stay visible.
        g.rect(3, 5, 5, 3, kMetal.darker(130), kInk, 1.0);
        g.rect(16, 5, 5, 3, kMetal.darker(130), kInk, 1.0);
        g.rect(3, 20, 18, 2, kMetal.darker(130), kInk, 1.0);
    };
    d["zp2d_m2djuncs"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, QColor(0xf4, 0xd0, 0xd0), kInk, 1.0);
        QPainterPath pp(QPointF(3, 13));
        // The two curves are mirror images about x = 12 and meet at (12, 20). Their control points
        // next to it also have y = 20, which keeps the bottom of the dip smooth.
        pp.cubicTo(QPointF(8, 13), QPointF(9, 20), QPointF(12, 20));
        pp.cubicTo(QPointF(15, 20), QPointF(16, 13), QPointF(21, 13));
        g.path(pp, QColor(), kInk, 2.2);
    };
    d["zp2d_m2dlines"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kPaper, kInk, 1.0);
        g.contourLines(kGreen);
    };
    d["zp2d_m2dmats"] = [](Pen& g) {
        // The layers are painted from the largest to the smallest, each over the one before. In
        // another order the silicon would hide the other two.
        g.rect(3, 3, 18, 18, kSilicon, kInk, 1.2);
        g.rect(3, 3, 18, 5, kOxide, kInk, 1.0);
        g.rect(8, 3, 8, 3, kRed.lighter(140), kInk, 1.0);
    };
    d["zp2d_m2dmesh"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kPaper, QColor());
        g.triMesh(kBlue);
    };
    d["zp2d_m2drays"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kPaper, kInk, 1.0);
        // The rays start at x = 5, 10 and 15, bend two units to the right at half height and end
        // one unit to the right of their start. The same violet is written out in the light ray
        // icons below, so a change of colour has to be made there too.
        for (int i = 0; i < 3; ++i)
            g.polyline({P(5 + i * 5, 3), P(7 + i * 5, 12), P(6 + i * 5, 21)}, QColor(0xc0, 0x30, 0xc0), 1.4);
    };
    d["zp2d_m2dthreed"] = [](Pen& g) {
        g.relief(kGreen);
        g.rect(2.5, 4, 19, 17, QColor(), kGrey, 0.8);
    };
    d["zp2d_m2dvecs"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kPaper, kInk, 1.0);
        g.arrow(5, 18, 10, 13, kBlue, 1.3, 3.5);
        g.arrow(12, 18, 17, 12, kBlue, 1.3, 3.5);
        g.arrow(5, 10, 10, 5, kBlue, 1.3, 3.5);
        g.arrow(12, 10, 18, 5, kBlue, 1.3, 3.5);
    };
    // ---- light rays ----
    d["zp2d_raycirc"] = [](Pen& g) {
        g.line(3, 3, 21, 21, QColor(0xc0, 0x30, 0xc0), 1.2);
        // Centres lie on the diagonal at 5, 9.5, 14 and 18.5 while the radius grows from 1.2 to 3,
        // so the circles widen along the ray.
        for (int i = 0; i < 4; ++i)
            g.circle(5 + i * 4.5, 5 + i * 4.5, 1.2 + i * 0.6, QColor(), QColor(0xc0, 0x30, 0xc0), 1.0);
    };
    d["zp2d_rayfill"] = [](Pen& g) {
        // Both long edges run at 45 degrees, from (3, 3) to (21, 21) and from (8, 3) to (21, 16),
        // so the beam keeps its width and is cut off at the top and right.
        g.poly({P(3, 3), P(8, 3), P(21, 16), P(21, 21)}, QColor(0xe0, 0x90, 0xe0), QColor(0xc0, 0x30, 0xc0), 1.0);
    };
    d["zp2d_rayspikes"] = [](Pen& g) {
        g.line(3, 3, 21, 21, QColor(0xc0, 0x30, 0xc0), 1.4);
        for (int i = 0; i < 4; ++i) {
            // The spikes stand at t = 5, 9.2, 13.4 and 17.6 on the ray. Their rise is 3 + i, so
            // they get longer along it; the last one ends at (20.6, 11.6).
            const qreal t = 5 + i * 4.2;
            g.line(t, t, t + 3, t - 3 - i, QColor(0xc0, 0x30, 0xc0), 1.0);
        }
    };
    // ---- response surfaces ----
    d["zp2d_rsm1d"] = [](Pen& g) {
        g.axes();
        QPainterPath pp(QPointF(5, 18));
        // A quadratic curve doesn't reach its control point. With both ends at y = 18 and the
        // control at 0, the top lies halfway, at y = 9.
        pp.quadTo(QPointF(12, 0), QPointF(20, 18));
        g.path(pp, QColor(), kBlue, 1.8);
    };
    d["zp2d_rsm2d"] = [](Pen& g) {
        g.axes();
        g.circle(13, 11, 6, QColor(0xa9, 0xc9, 0xf2), kBlue, 1.0);
        g.circle(13, 11, 3, kOrange, kOrange.darker(130), 1.0);
    };
    d["zp2d_rsm3d"] = [](Pen& g) {
        QPainterPath pp(QPointF(2, 17));
        pp.quadTo(QPointF(10, 0), QPointF(22, 15));
        pp.lineTo(17, 21);
        // The last curve ends at the starting point (2, 17), which closes the outline of the
        // surface without a separate closing step.
        pp.quadTo(QPointF(8, 8), QPointF(2, 17));
        g.path(pp, kLightBlue, kBlue, 1.3);
        g.line(7, 11, 10, 17, kBlue, 0.8);
        g.line(14, 8, 14, 16, kBlue, 0.8);
    };
    // ---- scatter plots ----
    d["zp2d_sctpoints"] = [](Pen& g) {
        g.axes();
        for (P pt : {P(7, 16), P(9, 12), P(11, 14), P(13, 9), P(15, 11), P(17, 6), P(19, 8)})
            g.dot(pt.x(), pt.y(), kBlue, 1.4);
    };
    d["zp2d_sctfit"] = [](Pen& g) {
        g.axes();
        // These are the points of zp2d_sctpoints with smaller dots, so that the fitted line stands
        // out. Change both lists together to keep the icons alike.
        for (P pt : {P(7, 16), P(9, 12), P(11, 14), P(13, 9), P(15, 11), P(17, 6), P(19, 8)})
            g.dot(pt.x(), pt.y(), kBlue, 1.2);
        g.line(5, 17.5, 21, 5, kRed, 1.4);
    };
    d["zp2d_sctmeans"] = [](Pen& g) {
        g.axes();
        for (P pt : {P(8, 15), P(8, 11), P(14, 12), P(14, 7), P(19, 8), P(19, 4)})
            g.dot(pt.x(), pt.y(), kGrey, 1.1);
        // The squares mark the means of the grey pairs, given by their top left corner. The pair
        // at x = 8 has y = 15 and 11, mean 13, so the square of side 3 starts at 13 - 1.5 = 11.5.
        // The other two follow the same sum and must move with their points.
        g.rect(6.5, 11.5, 3, 3, kRed, QColor());
        g.rect(12.5, 8, 3, 3, kRed, QColor());
        g.rect(17.5, 4.5, 3, 3, kRed, QColor());
    };
    d["zp2d_sctsticks"] = [](Pen& g) {
        g.axes();
        for (P pt : {P(7, 14), P(10, 9), P(13, 12), P(16, 6), P(19, 10)}) {
            // The sticks rise from the base at y = 20 to the point; the dot comes afterwards to
            // cap the end.
            g.line(pt.x(), 20, pt.x(), pt.y(), kBlue, 1.4);
            g.dot(pt.x(), pt.y(), kBlue, 1.4);
        }
    };
    // ---- particle tracers ----
    d["zp2d_tracerall"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kPaper, kInk, 1.0);
        for (int i = 0; i < 3; ++i) {
            QPainterPath pp(QPointF(4, 6 + i * 5));
            // The second control point moves down by 4 per curve while the others move by 5. It
            // lies 6, 5 and then 4 below the curve's start, so the lower paths dip less.
            pp.cubicTo(QPointF(10, 2 + i * 5), QPointF(14, 12 + i * 4), QPointF(20, 6 + i * 5));
            g.path(pp, QColor(), kGreen.darker(110), 1.3);
        }
    };
    d["zp2d_tracerloop"] = [](Pen& g) {
        QPainterPath pp(QPointF(3, 18));
        pp.cubicTo(QPointF(10, 18), QPointF(22, 10), QPointF(14, 5));
        // The second curve leaves (14, 5) in nearly the direction in which the first arrives, so
        // the bend looks smooth. It then turns back to the right and crosses the first, which
        // makes the loop.
        pp.cubicTo(QPointF(8, 2), QPointF(6, 12), QPointF(21, 12));
        g.path(pp, QColor(), kGreen.darker(110), 1.8);
        g.dot(3, 18, kRed, 1.8);
    };
    d["zp2d_tracerwin"] = [](Pen& g) {
        g.windowFrame(2.5, 3, 19, 17);
        QPainterPath pp(QPointF(4, 17));
        pp.cubicTo(QPointF(10, 8), QPointF(14, 18), QPointF(20, 8));
        g.path(pp, QColor(), kGreen.darker(110), 1.5);
    };
    // ---- vectors ----
    d["zp2d_veclong"] = [](Pen& g) {
        // Long and short vectors differ mainly in length: this arrow measures about 21.5 units,
        // those of zp2d_vecshort about 6.7.
        g.arrow(2, 17, 22, 9, kBlue, 1.8, 5);
        g.arrow(2, 22, 18, 15.5, kBlue, 1.4, 4);
    };
    d["zp2d_vecshort"] = [](Pen& g) {
        g.arrow(4, 14, 10, 11, kBlue, 1.8, 4.5);
        g.arrow(13, 20, 19, 17, kBlue, 1.8, 4.5);
        g.arrow(12, 7, 18, 4, kBlue, 1.8, 4.5);
    };
    // ---- cross-sections ----
    d["zp2d_xsecedges"] = [](Pen& g) {
        g.rect(3, 4, 18, 16, QColor(), kInk, 1.2);
        g.line(3, 8, 21, 8, kInk, 1.6);
        g.line(3, 13, 21, 13, kInk, 1.6);
    };
    d["zp2d_xsecmats"] = [](Pen& g) { g.layers({kMetal, kOxide, kSilicon, kSilicon.darker(115)}); };
    d["zp2d_xsecmesh"] = [](Pen& g) {
        g.layers({kOxide.lighter(140), kSilicon.lighter(140)});
        // Six lines at a step of 3.6 run from x = 3 to 3 + 5 * 3.6 = 21, so the first and the last
        // lie on the ends of the horizontal lines.
        for (int i = 0; i < 6; ++i)
            g.line(3 + i * 3.6, 4, 3 + i * 3.6, 20, kBlue, 0.8);
        for (qreal y : {6.0, 9.0, 14.0, 17.0})
            g.line(3, y, 21, y, kBlue, 0.8);
    };
    // ---- axes and xy graphs ----
    d["zp2d_xticks"] = [](Pen& g) {
        g.line(2, 14, 22, 14, kInk, 1.6);
        // Ticks alternate: even ones reach down to 19, odd ones to 17. Five ticks at a step of 4.5
        // cover 3 to 21, with long ones at both ends and in the middle.
        for (int i = 0; i < 5; ++i)
            g.line(3 + i * 4.5, 14, 3 + i * 4.5, i % 2 ? 17 : 19, kInk, 1.2);
    };
    d["zp2d_yticks"] = [](Pen& g) {
        g.line(10, 2, 10, 22, kInk, 1.6);
        // The same pattern as zp2d_xticks turned to the side: long ticks reach left to 5, short
        // ones to 7.
        for (int i = 0; i < 5; ++i)
            g.line(10, 3 + i * 4.5, i % 2 ? 7 : 5, 3 + i * 4.5, kInk, 1.2);
    };
    d["zp2d_xyggrid"] = [](Pen& g) {
        g.axes();
        // Counting starts at 1 because 0 would put grid lines on the starting edges x = 4 and y =
        // 20. The vertical lines fall at 8.3, 12.6 and 16.9. The curve follows the grid so that it
        // stays on top.
        for (int i = 1; i < 4; ++i) {
            g.line(4 + i * 4.3, 3, 4 + i * 4.3, 20, kGrey, 0.7);
            g.line(4, 20 - i * 4.3, 21, 20 - i * 4.3, kGrey, 0.7);
        }
        g.curve();
    };
    d["zp2d_xyglines"] = [](Pen& g) {
        g.axes();
        g.polyline({P(5, 17), P(9, 11), P(13, 13), P(17, 6), P(21, 8)}, kBlue, 1.6);
    };
    d["zp2d_xyglines16"] = [](Pen& g) {
        g.axes();
        g.polyline({P(5, 17), P(9, 11), P(13, 13), P(17, 6), P(21, 8)}, kRed, 1.6);
        g.polyline({P(5, 19), P(9, 16), P(13, 17), P(17, 13), P(21, 14)}, kBlue, 1.2);
    };
    d["zp2d_xygmeasured"] = [](Pen& g) {
        g.axes();
        g.curve(kBlue, 1.3);
        // The white fill hides the curve inside the circles, so they read as hollow markers; this
        // works because the curve is drawn first.
        for (P pt : {P(6, 18), P(9, 15.5), P(12, 10.5), P(15, 7), P(19, 5.5)})
            g.circle(pt.x(), pt.y(), 1.5, Qt::white, kRed, 1.1);
    };
    d["zp2d_xygnormal"] = [](Pen& g) {
        g.axes();
        QPainterPath pp(QPointF(4, 19));
        // The bell is symmetric about x = 12.5, with 4 facing 21 and 10 facing 15. The control
        // points beside the peak share its y of 4, which keeps the top round instead of pointed.
        pp.cubicTo(QPointF(10, 19), QPointF(10, 4), QPointF(12.5, 4));
        pp.cubicTo(QPointF(15, 4), QPointF(15, 19), QPointF(21, 19));
        g.path(pp, QColor(), kBlue, 1.6);
    };
    d["zp2d_xygpoints"] = [](Pen& g) {
        g.axes();
        for (P pt : {P(6, 17), P(9, 14), P(12, 10), P(15, 8), P(19, 6)})
            g.dot(pt.x(), pt.y(), kBlue, 1.6);
    };
    d["zp2d_xygpointsm"] = [](Pen& g) {
        g.axes();
        g.polyline({P(6, 17), P(9, 14), P(12, 10), P(15, 8), P(19, 6)}, kBlue, 1.0);
        // The squares are centred on the line's points by taking off half their side, 1.4 of 2.8.
        // The point list is repeated from the polyline and must match it.
        for (P pt : {P(6, 17), P(9, 14), P(12, 10), P(15, 8), P(19, 6)})
            g.rect(pt.x() - 1.4, pt.y() - 1.4, 2.8, 2.8, Qt::white, kBlue, 1.0);
    };
    d["zp2d_xygsight"] = [](Pen& g) {
        g.circle(12, 12, 7, QColor(), kInk, 1.4);
        g.line(12, 2, 12, 22, kRed, 1.2);
        g.line(2, 12, 22, 12, kRed, 1.2);
    };
    d["zp2d_xygspc"] = [](Pen& g) {
        g.axes();
        g.dashed(4, 6, 21, 6, kRed, 1.3);
        g.dashed(4, 17, 21, 17, kRed, 1.3);
        // The values stay between y = 9 and 13, well inside the dashed limits at 6 and 17.
        g.polyline({P(5, 12), P(8, 9), P(11, 13), P(14, 10), P(17, 12), P(20, 9)}, kBlue, 1.4);
    };
    d["zp2d_xygxrange"] = [](Pen& g) {
        g.axes();
        g.curve(kGrey, 1.2);
        g.line(8, 3, 8, 20, kBlue, 1.4);
        g.line(17, 3, 17, 20, kBlue, 1.4);
        // Both arrows start at 12.5, midway between the range lines at 8 and 17, and stop half a
        // unit short of them.
        g.arrow(12.5, 12, 8.5, 12, kBlue, 1.0, 2.5);
        g.arrow(12.5, 12, 16.5, 12, kBlue, 1.0, 2.5);
    };
    d["zp2d_zerolines"] = [](Pen& g) {
        g.frame();
        g.line(3, 12, 21, 12, kInk, 1.4);
        g.line(12, 3, 12, 21, kInk, 1.4);
        g.dot(12, 12, kRed, 1.8);
    };

    // ---- commands of the 2D plug-in, in two sizes ----
    d["overlay"] = [](Pen& g) {
        g.rect(2.5, 2.5, 13, 13, kPaper, kInk, 1.2);
        g.polyline({P(4, 13), P(8, 8), P(13, 5)}, kBlue, 1.5);
        // The second sheet is white with an alpha of 170 out of 255, so the first sheet stays
        // faintly visible where they overlap, from 8.5 to 15.5.
        g.rect(8.5, 8.5, 13, 13, QColor(255, 255, 255, 170), kInk, 1.2);
        g.polyline({P(10, 19), P(14, 15), P(20, 14)}, kRed, 1.5);
    };
    d["split"] = [](Pen& g) {
        g.rect(2.5, 4, 8, 16, kPaper, kInk, 1.2);
        g.rect(13.5, 4, 8, 16, kPaper, kInk, 1.2);
        g.polyline({P(3.5, 17), P(6, 11), P(9.5, 8)}, kBlue, 1.4);
        g.polyline({P(14.5, 17), P(17, 13), P(20.5, 12)}, kRed, 1.4);
    };
    d["diff"] = [](Pen& g) {
        g.axes();
        g.curve(kBlue, 1.3);
        g.polyline({P(5, 19), P(12, 15), P(21, 12)}, kRed, 1.3);
        // The escape is the Greek capital delta; written this way, it doesn't depend on the
        // encoding of the source file.
        g.text(QRectF(10, 12, 12, 10), QStringLiteral("\u0394"), kInk, 8);
    };
    d["func"] = [](Pen& g) { g.text(QRectF(0, 0, 24, 24), QStringLiteral("f(x)"), kBlue.darker(120), 8); };
    d["shift"] = [](Pen& g) {
        g.axes();
        g.arrow(8, 14, 19, 14, kGreen, 1.8, 4);
        g.arrow(8, 14, 8, 4, kGreen, 1.8, 4);
    };
    d["annot"] = [](Pen& g) {
        g.text(QRectF(0, 2, 16, 18), QStringLiteral("A"), kInk, 12);
        g.line(13, 20, 21, 12, kOrange, 3.0);
        g.poly({P(13, 20), P(11.5, 21.5), P(12.5, 19)}, kInk, kInk, 1.0);
    };
    d["level"] = [](Pen& g) {
        g.bands(4, 3, 7, 18);
        // The three letters sit in boxes 9 units high at a step of 7. The boxes overlap by 2, but
        // their centres, 5.5, 12.5 and 19.5, spread evenly along the bands.
        g.text(QRectF(12, 1, 11, 9), QStringLiteral("a"), kInk, 7);
        g.text(QRectF(12, 8, 11, 9), QStringLiteral("b"), kInk, 7);
        g.text(QRectF(12, 15, 11, 9), QStringLiteral("c"), kInk, 7);
    };
    d["label"] = [](Pen& g) {
        g.poly({P(2, 8), P(8, 3), P(22, 3), P(22, 13), P(8, 13)}, kYellow, kInk, 1.2);
        g.dot(7, 8, kInk, 1.3);
        g.line(11, 18, 21, 18, kInk, 1.4);
        g.line(11, 21, 18, 21, kGrey, 1.4);
    };
    d["movie"] = [](Pen& g) {
        g.rect(3, 2.5, 18, 19, kInk, QColor());
        // Five rows of holes on both edges of the film. The last row starts at 4 + 4 * 3.6 = 18.4
        // and ends at 20.4, above the film's lower end at 21.5.
        for (int i = 0; i < 5; ++i) {
            g.rect(4, 4 + i * 3.6, 2, 2, Qt::white, QColor());
            g.rect(18, 4 + i * 3.6, 2, 2, Qt::white, QColor());
        }
        g.rect(7.5, 5, 9, 6, kLightBlue, QColor());
        g.rect(7.5, 13, 9, 6, kOrange, QColor());
    };
    d["integ"] = [](Pen& g) {
        g.axes();
        QPainterPath pp(QPointF(7, 20));
        pp.lineTo(7, 13);
        pp.cubicTo(QPointF(11, 8), QPointF(14, 8), QPointF(18, 11));
        pp.lineTo(18, 20);
        // Closing draws the bottom edge from (18, 20) back to (7, 20). The fill would close by
        // itself, but the outline would lack that side.
        pp.closeSubpath();
        g.path(pp, kLightBlue, kBlue, 1.3);
        g.text(QRectF(4, 1, 12, 14), QStringLiteral("\u222b"), kInk, 9);
    };
    d["hp4145"] = [](Pen& g) {
        g.rect(2, 3, 20, 18, QColor(0xe6, 0xea, 0xee), kInk, 1.3);
        g.rect(4, 5, 12, 11, QColor(0x1a, 0x30, 0x20), QColor());
        for (int i = 0; i < 3; ++i) {
            QPainterPath pp(QPointF(5, 15));
            // The curves share the origin (5, 15) and end at y = 7, 10 and 13, so they fan out
            // like a family of characteristics. They come after the dark screen, which would
            // otherwise cover them.
            pp.quadTo(QPointF(7, 7 + i * 2), QPointF(15, 7 + i * 3));
            g.path(pp, QColor(), QColor(0x60, 0xf0, 0x60), 0.9);
        }
        g.circle(19, 8, 1.6, kRed, kInk, 0.8);
        g.circle(19, 13, 1.6, kGrey, kInk, 0.8);
        g.rect(4, 17.5, 12, 2, kGrey, QColor());
    };
    d["poisson"] = [](Pen& g) {
        g.rect(2.5, 3, 5, 18, kMetal, kInk, 1.0);
        g.rect(7.5, 3, 3, 18, kOxide, kInk, 1.0);
        g.rect(10.5, 3, 11, 18, kSilicon, kInk, 1.0);
        QPainterPath pp(QPointF(7.5, 6));
        // The straight part crosses exactly the middle layer, from x = 7.5 to 10.5, and the bend
        // begins where the silicon does. If the layer edges move, these points have to follow.
        pp.lineTo(10.5, 10);
        pp.quadTo(QPointF(13, 16), QPointF(21, 17));
        g.path(pp, QColor(), kBlue, 1.8);
    };
    d["tracers"] = [](Pen& g) {
        for (int i = 0; i < 3; ++i) {
            QPainterPath pp(QPointF(3, 5 + i * 6));
            pp.cubicTo(QPointF(9, 1 + i * 6), QPointF(14, 10 + i * 6), QPointF(21, 5 + i * 6));
            g.path(pp, QColor(), kGreen.darker(110), 1.6);
            g.dot(21, 5 + i * 6, kRed, 1.4);
        }
    };
    d["mesh2d"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kSilicon.lighter(140), QColor());
        g.triMesh(kInk, 1.0);
    };
    d["setload"] = [](Pen& g) {
        g.document();
        g.rect(8, 9, 8, 8, kPaper, kGrey, 0.8);
        g.bands(8, 9, 8, 8);
        // The arrow comes from outside and ends at x = 9, just inside the picture that starts at
        // 8. In setsave it starts within the picture and points out to the right.
        g.arrow(2, 13, 9, 13, kGreen, 2.2, 5);
    };
    d["setsave"] = [](Pen& g) {
        g.document();
        g.bands(8, 9, 8, 8);
        g.arrow(12, 13, 22, 13, kBlue, 2.2, 5);
    };
    d["prod"] = [](Pen& g) {
        g.axes();
        QPainterPath pp(QPointF(4, 19));
        pp.cubicTo(QPointF(10, 19), QPointF(10, 5), QPointF(12.5, 5));
        pp.cubicTo(QPointF(15, 5), QPointF(15, 19), QPointF(21, 19));
        // The path is left open: its ends share y = 19, so the fill closes along a flat base while
        // no outline is drawn there.
        g.path(pp, kLightBlue, kBlue, 1.4);
        g.line(7, 3, 7, 20, kRed, 1.4);
        g.line(18, 3, 18, 20, kRed, 1.4);
    };
    d["info"] = [](Pen& g) {
        g.document();
        g.circle(12, 13, 5.5, kBlue, kBlue.darker(140), 1.0);
        // The text area is centred on (12, 13) like the circle and as wide as its diameter of 11,
        // so the letter stays in the middle.
        g.text(QRectF(6.5, 7.5, 11, 11), QStringLiteral("i"), Qt::white, 8);
    };
    d["series"] = [](Pen& g) {
        // Counting down paints the rear sheet first, at (9, 3), then (6, 6), and the front one
        // last at (3, 9). The polyline fits that front sheet, so counting up would leave it across
        // the wrong sheets.
        for (int i = 2; i >= 0; --i)
            g.rect(3 + i * 3, 3 + (2 - i) * 3, 13, 13, kPaper, kInk, 1.1);
        g.polyline({P(4, 19), P(8, 13), P(15, 11)}, kBlue, 1.3);
    };
    d["transform_xyg"] = [](Pen& g) {
        g.axes();
        g.polyline({P(5, 18), P(10, 14), P(14, 15)}, kGrey, 1.4);
        g.arrow(10, 12, 14, 7, kGreen, 1.6, 4);
        g.polyline({P(12, 6), P(16, 3.5), P(21, 4)}, kBlue, 1.6);
    };
    d["select_all_windows"] = [](Pen& g) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                g.windowFrame(2.5 + c * 10, 2.5 + r * 10, 9, 9, kBlue);
        QPen pen(kOrange, 1.6, Qt::DashLine);
        g.p.setPen(pen);
        // This frame goes straight to the painter, which may still hold a brush from the windows.
        // Without clearing it, the rectangle could be filled and hide them.
        g.p.setBrush(Qt::NoBrush);
        g.p.drawRect(QRectF(1, 1, 22, 22));
    };
    d["red_flag"] = [](Pen& g) { g.flag(6, 3, kRed); };
    // Undo and redo share one drawing and differ in direction and colour, so a change to the shape
    // in stackedTurns reaches both.
    d["sc_undo_all"] = [](Pen& g) { stackedTurns(g, false, kBlue); };
    d["sc_redo_all"] = [](Pen& g) { stackedTurns(g, true, kGreen); };
    d["zp5d_quantity"] = [](Pen& g) {
        g.bands(3, 3, 6, 18);
        g.rect(3, 3, 6, 18, QColor(), kInk, 1.1);
        g.text(QRectF(9, 2, 14, 20), QStringLiteral("Q"), kInk, 10);
    };
}

} // namespace MakeIcons
