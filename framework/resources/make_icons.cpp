// Draws the program's compiled-in pictures at build time and writes the
// resource list that the resource compiler bundles. Common commands (open,
// save, print, undo...) take the desktop's familiar pictures from a bundled
// icon theme; every other name is a pictogram drawn here from a small
// vocabulary on a 24-unit grid, so that one style runs through the set.
//
//   zp5d_makeicons OUTDIR THEMEDIR             pictures + OUTDIR/zp5d_resources.qrc
//   zp5d_makeicons --sheet OUTDIR SHEET.png    one picture of every icon with its name
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// ---- the style: one palette and one stroke for the whole set ----
const QColor kInk(0x2b, 0x3a, 0x4a);
const QColor kBlue(0x2f, 0x74, 0xd0);
const QColor kLightBlue(0xa9, 0xc9, 0xf2);
const QColor kOrange(0xf0, 0x9a, 0x28);
const QColor kGreen(0x3f, 0xa3, 0x4d);
const QColor kRed(0xd9, 0x3b, 0x30);
const QColor kYellow(0xf5, 0xd0, 0x3a);
const QColor kGrey(0x9a, 0xa5, 0xb1);
const QColor kPaper(0xfb, 0xfc, 0xfe);
const QColor kSilicon(0xe8, 0xb0, 0x40);
const QColor kOxide(0x58, 0xb8, 0xe8);
const QColor kMetal(0xb8, 0xbe, 0xc6);
// The stroke width on the 24-unit grid; at 16 pixels it still covers a pixel.
constexpr qreal kStroke = 1.6;

// The names the actions, tool windows and dialogs ask for, in the bundle's
// fixed counts: 22 common stems, 54 3D stems, 94 single-size 2D stems.
const char* const kStd[] = {"about", "add", "alt_delete", "close", "delete", "exit", "help", "hide",
                            "new_file", "open_file", "pref", "print", "redo", "save_file", "show",
                            "undo", "zoom_full", "zoom_in", "zoom_out", "next_page", "prev_page", "paste"};
const char* const kZp3d[] = {
    "cutplane", "export_clip", "hidden", "obj_axis_cont", "obj_cutplane", "obj_editor", "obj_electrode",
    "obj_geom", "obj_iso", "obj_iso_cont", "obj_legend", "obj_material", "obj_ray_cont", "obj_ray_trace",
    "obj_region", "obj_ruler", "obj_ruler_cont", "obj_scene", "obj_title", "obj_vector", "obj_x_axis",
    "obj_y_axis", "obj_z_axis", "opaque", "probe", "release_notes", "ruler", "show_top", "transparent",
    "show_bottom", "show_left", "show_right", "show_front", "show_back", "show_iso", "cutline", "markers",
    "show_regions", "draw_solid", "draw_mesh", "draw_edges", "draw_solid_mesh", "draw_point_cloud",
    "show_contours", "show_materials", "show_ray_traces", "show_vectors", "rotate", "pan", "zoom_box",
    "reset_view", "perspective", "orthographic", "disp_options"};
const char* const kZp2d[] = {
    "3dmeshback", "3dmeshdown", "3dmeshframe", "3dmeshside", "3dmeshup", "barbox", "barcum", "barline",
    "barspc", "condata", "contfill", "contlines", "contmax", "contmin", "contoutlines", "cut_any", "cut_edge",
    "cut_horz", "cut_vert", "cut_zigzag", "down", "ff", "graphC", "graphP", "graphS", "hptomarker", "invertx",
    "inverty", "jitter", "key_any", "key_bl", "key_br", "key_ml", "key_mr", "key_off", "key_tl", "key_tr",
    "keyboard", "labelX", "labelY", "left", "m2dconts", "m2dedges", "m2delecs", "m2djuncs", "m2dlines",
    "m2dmats", "m2dmesh", "m2drays", "m2dthreed", "m2dvecs", "nextf", "playb", "playf", "prevf", "raycirc",
    "rayfill", "rayspikes", "repeat", "rew", "right", "rsm1d", "rsm2d", "rsm3d", "sctfit", "sctmeans",
    "sctpoints", "sctsticks", "stop16", "tracerall", "tracerloop", "tracerwin", "up", "veclong", "vecshort",
    "xsecedges", "xsecmats", "xsecmesh", "xticks", "xyggrid", "xyglines", "xyglines16", "xygmeasured",
    "xygnormal", "xygpoints", "xygpointsm", "xygsight", "xygspc", "xygxrange", "yticks", "zerolines",
    "pause", "stepf", "stepb"};
const char* const kDualDash[] = {"overlay", "split", "diff", "func", "shift", "annot", "level",
                                 "label", "movie", "integ", "hp4145", "poisson", "tracers", "mesh2d",
                                 "setload", "setsave", "prod", "info", "dup", "scissors"};
const char* const kDualUnderscore[] = {"series", "transform_xyg", "select_all_windows", "red_flag",
                                       "sc_undo_all", "sc_redo_all", "zp5d_quantity"};
const char* const kSingle[] = {"triangle", "probe", "defsload", "defssave"};

// Common commands: the theme picture each takes (file name in the theme's
// actions or status folder at 16 and 22 pixels).
const std::map<QString, QString> kThemePictures = {
    {"about", "help-about"},         {"add", "list-add"},
    {"alt_delete", "edit-delete-shred"}, {"close", "window-close"},
    {"delete", "edit-delete"},       {"exit", "application-exit"},
    {"help", "help-contents"},       {"hide", "layer-visible-off"},
    {"new_file", "document-new"},    {"open_file", "document-open"},
    {"pref", "configure"},           {"print", "document-print"},
    {"redo", "edit-redo"},           {"save_file", "document-save"},
    {"show", "layer-visible-on"},    {"undo", "edit-undo"},
    {"zoom_full", "zoom-fit-best"},  {"zoom_in", "zoom-in"},
    {"zoom_out", "zoom-out"},        {"next_page", "go-next"},
    {"prev_page", "go-previous"},    {"paste", "edit-paste"},
    {"scissors", "edit-cut"},
    {"dup", "window-duplicate"},
};

// ---- the drawing vocabulary, in grid units ----
class Pen {
public:
    explicit Pen(QPainter& p) : p(p) {}
    QPainter& p;

    void stroke(const QColor& c, qreal w = kStroke, Qt::PenStyle style = Qt::SolidLine)
    {
        QPen pen(c, w, style, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
    }
    // The brush of fill and the pen of edge; an invalid colour draws none.
    void fillAndEdge(const QColor& fill, const QColor& edge, qreal w)
    {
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
        pen.setDashPattern({2, 1.5});
        p.setPen(pen);
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void rect(qreal x, qreal y, qreal w, qreal h, const QColor& fill, const QColor& edge = kInk,
              qreal width = kStroke)
    {
        fillAndEdge(fill, edge, width);
        p.drawRect(QRectF(x, y, w, h));
    }
    void poly(std::initializer_list<QPointF> pts, const QColor& fill, const QColor& edge = kInk,
              qreal width = kStroke)
    {
        fillAndEdge(fill, edge, width);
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
        f.setPointSizeF(size);
        f.setBold(bold);
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, t);
    }
    void path(const QPainterPath& path, const QColor& fill, const QColor& edge = kInk, qreal w = kStroke)
    {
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
    void cube(int faces, const QColor& hi, const QColor& body = QColor(0xdd, 0xe6, 0xf0))
    {
        const QPointF f0(3, 9), f1(15, 9), f2(15, 21), f3(3, 21);
        const QPointF d(6, -6);
        const QPointF b0 = f0 + d, b1 = f1 + d, b2 = f2 + d, b3 = f3 + d;
        auto face = [&](int which, std::initializer_list<QPointF> pts, bool hidden) {
            const bool lit = faces & which;
            QColor fill = lit ? hi : body;
            if (hidden && !lit)
                fill = Qt::transparent;
            poly(pts, fill, hidden ? kGrey : kInk, hidden ? 1.0 : 1.3);
        };
        // Hidden faces first, dashed in grey unless highlighted.
        face(Back, {b0, b1, b2, b3}, true);
        face(Bottom, {f3, f2, b2, b3}, true);
        face(Left, {f0, b0, b3, f3}, true);
        QColor front = (faces & Front) ? hi : body;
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
        poly({QPointF(3, 9), QPointF(9, 3), QPointF(21, 3), QPointF(15, 9)}, c.lighter(125), edge, 1.2);
        poly({QPointF(15, 9), QPointF(21, 3), QPointF(21, 15), QPointF(15, 21)}, c.darker(125), edge, 1.2);
    }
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
        for (int i = 0; i < 6; ++i)
            rect(x, y + h * i / 6.0, w, h / 6.0 + 0.05, cols[i], QColor());
    }
    void bandsCurved()
    {
        const QColor cols[] = {kRed, kOrange, kYellow, kGreen, QColor(0x3c, 0xb4, 0xc8), kBlue};
        rect(3, 3, 18, 18, cols[5], QColor());
        for (int i = 4; i >= 0; --i) {
            const qreal r = 4 + i * 3.4;
            QPainterPath pp;
            pp.moveTo(3, 3);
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
        polyline({QPointF(15, 2.5), QPointF(15, 7), QPointF(19.5, 7)}, kInk, 1.1);
    }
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
        p.translate(12, 12);
        p.rotate(angleDeg);
        rect(-10, -3.5, 20, 7, c, kInk, 1.2);
        for (int i = 0; i < 9; ++i)
            line(-8 + 2 * i, -3.5, -8 + 2 * i, i % 2 ? -1.5 : 0, kInk, 0.9);
        p.restore();
    }
    void eye(bool crossed)
    {
        QPainterPath pp(QPointF(2, 12));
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
        line(cx + r * 0.7, cy + r * 0.7, cx + r * 1.7, cy + r * 1.7, kInk, 2.6);
    }
    void relief(const QColor& c = kOrange)
    {
        // A wavy mesh surface seen from above, in perspective.
        for (int i = 0; i < 4; ++i) {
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
            rect(x, 20 - h, 3.2, h, c, kInk, 0.9);
            x += 3.4;
        }
    }
    void windowFrame(qreal x, qreal y, qreal w, qreal h, const QColor& title = kBlue)
    {
        rect(x, y, w, h, kPaper, kInk, 1.2);
        rect(x, y, w, 3, title, kInk, 1.2);
    }
    void layers(std::initializer_list<QColor> cols)
    {
        qreal y = 4;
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
        p.setClipPath(tile);
        const QColor cols[] = {kRed, kOrange, kYellow, kGreen, QColor(0x3c, 0xb4, 0xc8)};
        for (int i = 0; i < 5; ++i) {
            const qreal r = 15 - i * 3;
            p.setBrush(cols[4 - i]);
            p.drawEllipse(QPointF(12, 24), r * 1.2, r);
        }
        p.restore();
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

// Two turning arrows, one above the other: pointing left, or mirrored to
// point right; the upper one lighter.
void stackedTurns(Pen& g, bool mirrored, const QColor& colour)
{
    const auto x = [mirrored](double v) { return mirrored ? 24 - v : v; };
    for (int i = 0; i < 2; ++i) {
        QPainterPath pp(QPointF(x(20), 19 - i * 6));
        pp.cubicTo(QPointF(x(20), 9 - i * 6), QPointF(x(12), 7 - i * 6), QPointF(x(7), 10 - i * 6));
        const QColor c = i ? colour.lighter(140) : colour;
        g.path(pp, QColor(), c, 1.8);
        g.poly({QPointF(x(3), 10 - i * 6), QPointF(x(9), 6 - i * 6), QPointF(x(9), 13 - i * 6)}, c, QColor());
    }
}

using Draw = std::function<void(Pen&)>;

std::map<QString, Draw> pictograms()
{
    using P = QPointF;
    std::map<QString, Draw> d;
    // ---- 3D object kinds ----
    d["zp3d_cutplane"] = [](Pen& g) {
        g.cube(0, QColor());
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
        g.dashed(5, 12, 19, 12, kBlue);
    };
    d["zp3d_obj_editor"] = [](Pen& g) {
        g.rect(2.5, 2.5, 19, 19, kPaper, kInk, 1.2);
        g.rect(5, 5, 4, 3, kOrange, QColor());
        g.line(10, 6.5, 19, 6.5, kInk, 1.2);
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
        g.circle(15, 14, 6.5, QColor(0x6c, 0xc0, 0x6c, 220), kInk, 1.2);
    };
    d["zp3d_obj_legend"] = [](Pen& g) {
        g.bands(4, 3, 7, 18);
        g.rect(4, 3, 7, 18, QColor(), kInk, 1.2);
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
        g.arrow(12, 14, 21, 8, QColor(0xc0, 0x30, 0xc0), 1.8, 5);
    };
    d["zp3d_obj_region"] = [](Pen& g) {
        g.poly({P(3, 8), P(10, 3), P(21, 6), P(19, 19), P(8, 21), P(4, 15)}, kSilicon, kInk, 1.4);
    };
    d["zp3d_obj_ruler"] = [](Pen& g) { g.ruler(-35); };
    d["zp3d_obj_ruler_cont"] = [](Pen& g) {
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
        QColor c = kOxide;
        c.setAlpha(90);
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
        g.flag(13, 5, kBlue);
    };
    d["zp3d_show_regions"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kSilicon, kInk, 1.2);
        g.poly({P(3, 3), P(21, 3), P(21, 8), P(3, 11)}, kOxide, kInk, 1.0);
        g.poly({P(12, 21), P(21, 14), P(21, 21)}, kGreen, kInk, 1.0);
    };
    d["zp3d_draw_solid"] = [](Pen& g) { g.solidCube(QColor(0x9a, 0xb8, 0xd8), false); };
    d["zp3d_draw_mesh"] = [](Pen& g) {
        g.solidCube(QColor(0xdd, 0xe6, 0xf0));
        g.cubeMesh(kBlue);
    };
    d["zp3d_draw_edges"] = [](Pen& g) {
        g.poly({P(3, 9), P(15, 9), P(15, 21), P(3, 21)}, QColor(), kInk, 1.4);
        g.poly({P(3, 9), P(9, 3), P(21, 3), P(15, 9)}, QColor(), kInk, 1.4);
        g.poly({P(15, 9), P(21, 3), P(21, 15), P(15, 21)}, QColor(), kInk, 1.4);
    };
    d["zp3d_draw_solid_mesh"] = [](Pen& g) {
        g.solidCube(QColor(0x9a, 0xb8, 0xd8));
        g.cubeMesh(kInk, 0.7);
    };
    d["zp3d_draw_point_cloud"] = [](Pen& g) {
        for (P pt : {P(3, 9), P(15, 9), P(15, 21), P(3, 21), P(9, 3), P(21, 3), P(21, 15), P(9, 15), P(6, 6),
                     P(18, 6), P(18, 18), P(9, 21), P(3, 15), P(12, 12)})
            g.dot(pt.x(), pt.y(), pt.y() < 8 ? kOrange : pt.x() > 14 ? kBlue : pt.y() > 16 ? kRed : kGreen, 1.7);
    };
    d["zp3d_show_contours"] = [](Pen& g) {
        g.solidCube(QColor(0xdd, 0xe6, 0xf0));
        g.p.save();
        g.p.setClipRect(QRectF(3, 9, 12, 12));
        g.bands(3, 9, 12, 12);
        g.p.restore();
        g.poly({P(3, 9), P(15, 9), P(15, 21), P(3, 21)}, QColor(), kInk, 1.2);
    };
    d["zp3d_show_materials"] = [](Pen& g) {
        g.solidCube(kSilicon);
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
        g.p.setBrush(Qt::NoBrush);
        QPen pen(kBlue, 1.3, Qt::DashLine);
        g.p.setPen(pen);
        g.p.drawRect(QRectF(2.5, 2.5, 13, 11));
        g.magnifier(14, 14, 4.5);
    };
    d["zp3d_reset_view"] = [](Pen& g) {
        g.p.save();
        g.p.translate(5, 5);
        g.p.scale(0.6, 0.6);
        g.solidCube(kSilicon);
        g.p.restore();
        QPainterPath pp;
        pp.arcMoveTo(QRectF(2, 2, 20, 20), 200);
        pp.arcTo(QRectF(2, 2, 20, 20), 200, 250);
        g.path(pp, QColor(), kGreen, 1.8);
        g.poly({P(1, 10), P(3, 15.5), P(7, 11)}, kGreen, kGreen, 1.0);
    };
    d["zp3d_perspective"] = [](Pen& g) {
        g.poly({P(8, 4), P(16, 4), P(22, 20), P(2, 20)}, QColor(0xdd, 0xe6, 0xf0), kInk, 1.3);
        g.line(12, 4, 12, 20, kGrey, 1.0);
        g.line(5, 12, 19, 12, kGrey, 1.0);
    };
    d["zp3d_orthographic"] = [](Pen& g) {
        g.poly({P(6, 4), P(22, 4), P(18, 20), P(2, 20)}, QColor(0xdd, 0xe6, 0xf0), kInk, 1.3);
        g.line(14, 4, 10, 20, kGrey, 1.0);
        g.line(4, 12, 20, 12, kGrey, 1.0);
    };
    d["zp3d_disp_options"] = [](Pen& g) {
        for (int i = 0; i < 3; ++i) {
            const qreal y = 5 + i * 7;
            g.line(3, y, 21, y, kGrey, 1.6);
            g.rect(5 + i * 5, y - 2.5, 3.5, 5, i == 1 ? kOrange : kBlue, kInk, 1.0);
        }
    };

    // ---- 2D: the 3D relief of a mesh plot ----
    d["zp2d_3dmeshback"] = [](Pen& g) {
        g.poly({P(3, 16), P(8, 4), P(21, 4), P(21, 16)}, QColor(0xdd, 0xe6, 0xf0), kGrey, 1.0);
        g.relief();
    };
    d["zp2d_3dmeshdown"] = [](Pen& g) {
        g.relief();
        g.arrow(20, 2, 20, 10, kBlue, 1.8, 4);
    };
    d["zp2d_3dmeshframe"] = [](Pen& g) {
        g.rect(2.5, 5, 19, 16, QColor(), kInk, 1.2);
        g.relief();
    };
    d["zp2d_3dmeshside"] = [](Pen& g) {
        g.relief();
        g.poly({P(3, 16), P(21, 12), P(21, 20), P(3, 22)}, QColor(0xf0, 0x9a, 0x28, 120), kInk, 1.0);
    };
    d["zp2d_3dmeshup"] = [](Pen& g) {
        g.relief();
        g.arrow(20, 11, 20, 2, kBlue, 1.8, 4);
    };
    // ---- statistics charts ----
    d["zp2d_barbox"] = [](Pen& g) {
        g.axes();
        g.line(12, 4, 12, 18, kInk, 1.2);
        g.rect(8, 7, 8, 8, kLightBlue, kInk, 1.2);
        g.line(8, 11, 16, 11, kRed, 1.6);
        g.line(10, 4, 14, 4, kInk, 1.2);
        g.line(10, 18, 14, 18, kInk, 1.2);
    };
    d["zp2d_barcum"] = [](Pen& g) {
        g.axes();
        g.bars({3, 6, 10, 14, 16});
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
        g.rect(11, 13, 9, 6, Qt::white, QColor());
        g.text(QRectF(10, 12, 11, 8), QStringLiteral("1.5"), kInk, 5);
    };
    d["zp2d_contfill"] = [](Pen& g) {
        g.bandsCurved();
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
        g.rect(5, 6, 3, 12, kBlue, kBlue.darker(140), 1.0);
    };
    d["zp2d_stepf"] = [](Pen& g) {
        g.rect(4, 6, 3, 12, kGreen, kGreen.darker(140), 1.0);
        g.playTriangle(10, 1);
    };
    d["zp2d_stepb"] = [](Pen& g) {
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
        g.poly({P(13, 3), P(18, 6), P(13, 9)}, kBlue, kBlue, 1.0);
    };
    // ---- graph kinds ----
    d["zp2d_graphC"] = [](Pen& g) {
        g.axes();
        g.curve();
    };
    d["zp2d_graphP"] = [](Pen& g) {
        g.circle(12, 12, 9.5, kPaper, kInk, 1.2);
        g.circle(12, 12, 5, QColor(), kGrey, 1.0);
        g.line(2.5, 12, 21.5, 12, kGrey, 1.0);
        g.line(12, 2.5, 12, 21.5, kGrey, 1.0);
        g.polyline({P(12, 12), P(15, 8), P(18, 10), P(17, 15)}, kBlue, 1.6);
    };
    d["zp2d_graphS"] = [](Pen& g) {
        g.circle(12, 12, 9.5, kPaper, kInk, 1.2);
        g.circle(16.75, 12, 4.75, QColor(), kGrey, 1.0);
        g.circle(19.5, 12, 2, QColor(), kGrey, 1.0);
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
        g.arrow(11, 11, 17, 5.6, kRed, 1.6, 4);
    };
    d["zp2d_invertx"] = [](Pen& g) {
        g.line(3, 18, 21, 18, kInk, 1.4);
        g.arrow(8, 10, 3, 10, kBlue, 1.6, 4);
        g.arrow(16, 10, 21, 10, kBlue, 1.6, 4);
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
        for (P pt : {P(7, 16), P(8, 13), P(9, 15), P(12, 10), P(13, 13), P(12.5, 8), P(17, 6), P(16, 9), P(18, 7)})
            g.dot(pt.x(), pt.y(), kBlue, 1.2);
    };
    // Legend positions: a plot frame with the legend box where it goes.
    const struct {
        const char* name;
        double x, y;
    } keyPlaces[] = {{"zp2d_key_tl", 4, 4},  {"zp2d_key_tr", 13, 4},  {"zp2d_key_ml", 4, 9},
                     {"zp2d_key_mr", 13, 9}, {"zp2d_key_bl", 4, 14}, {"zp2d_key_br", 13, 14}};
    for (const auto& place : keyPlaces) {
        const double x = place.x, y = place.y;
        d[place.name] = [x, y](Pen& g) {
            g.frame();
            g.keyBox(x, y);
        };
    }
    d["zp2d_key_any"] = [](Pen& g) {
        g.frame();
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
        g.poly({P(3, 10), P(21, 7), P(21, 3), P(3, 3)}, QColor(), kInk, 1.4);
    };
    d["zp2d_m2delecs"] = [](Pen& g) {
        g.rect(3, 8, 18, 13, kSilicon, kInk, 1.0);
        g.rect(3, 5, 5, 3, kMetal.darker(130), kInk, 1.0);
        g.rect(16, 5, 5, 3, kMetal.darker(130), kInk, 1.0);
        g.rect(3, 20, 18, 2, kMetal.darker(130), kInk, 1.0);
    };
    d["zp2d_m2djuncs"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, QColor(0xf4, 0xd0, 0xd0), kInk, 1.0);
        QPainterPath pp(QPointF(3, 13));
        pp.cubicTo(QPointF(8, 13), QPointF(9, 20), QPointF(12, 20));
        pp.cubicTo(QPointF(15, 20), QPointF(16, 13), QPointF(21, 13));
        g.path(pp, QColor(), kInk, 2.2);
    };
    d["zp2d_m2dlines"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kPaper, kInk, 1.0);
        g.contourLines(kGreen);
    };
    d["zp2d_m2dmats"] = [](Pen& g) {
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
        for (int i = 0; i < 4; ++i)
            g.circle(5 + i * 4.5, 5 + i * 4.5, 1.2 + i * 0.6, QColor(), QColor(0xc0, 0x30, 0xc0), 1.0);
    };
    d["zp2d_rayfill"] = [](Pen& g) {
        g.poly({P(3, 3), P(8, 3), P(21, 16), P(21, 21)}, QColor(0xe0, 0x90, 0xe0), QColor(0xc0, 0x30, 0xc0), 1.0);
    };
    d["zp2d_rayspikes"] = [](Pen& g) {
        g.line(3, 3, 21, 21, QColor(0xc0, 0x30, 0xc0), 1.4);
        for (int i = 0; i < 4; ++i) {
            const qreal t = 5 + i * 4.2;
            g.line(t, t, t + 3, t - 3 - i, QColor(0xc0, 0x30, 0xc0), 1.0);
        }
    };
    // ---- response surfaces ----
    d["zp2d_rsm1d"] = [](Pen& g) {
        g.axes();
        QPainterPath pp(QPointF(5, 18));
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
        for (P pt : {P(7, 16), P(9, 12), P(11, 14), P(13, 9), P(15, 11), P(17, 6), P(19, 8)})
            g.dot(pt.x(), pt.y(), kBlue, 1.2);
        g.line(5, 17.5, 21, 5, kRed, 1.4);
    };
    d["zp2d_sctmeans"] = [](Pen& g) {
        g.axes();
        for (P pt : {P(8, 15), P(8, 11), P(14, 12), P(14, 7), P(19, 8), P(19, 4)})
            g.dot(pt.x(), pt.y(), kGrey, 1.1);
        g.rect(6.5, 11.5, 3, 3, kRed, QColor());
        g.rect(12.5, 8, 3, 3, kRed, QColor());
        g.rect(17.5, 4.5, 3, 3, kRed, QColor());
    };
    d["zp2d_sctsticks"] = [](Pen& g) {
        g.axes();
        for (P pt : {P(7, 14), P(10, 9), P(13, 12), P(16, 6), P(19, 10)}) {
            g.line(pt.x(), 20, pt.x(), pt.y(), kBlue, 1.4);
            g.dot(pt.x(), pt.y(), kBlue, 1.4);
        }
    };
    // ---- particle tracers ----
    d["zp2d_tracerall"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kPaper, kInk, 1.0);
        for (int i = 0; i < 3; ++i) {
            QPainterPath pp(QPointF(4, 6 + i * 5));
            pp.cubicTo(QPointF(10, 2 + i * 5), QPointF(14, 12 + i * 4), QPointF(20, 6 + i * 5));
            g.path(pp, QColor(), kGreen.darker(110), 1.3);
        }
    };
    d["zp2d_tracerloop"] = [](Pen& g) {
        QPainterPath pp(QPointF(3, 18));
        pp.cubicTo(QPointF(10, 18), QPointF(22, 10), QPointF(14, 5));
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
        for (int i = 0; i < 6; ++i)
            g.line(3 + i * 3.6, 4, 3 + i * 3.6, 20, kBlue, 0.8);
        for (qreal y : {6.0, 9.0, 14.0, 17.0})
            g.line(3, y, 21, y, kBlue, 0.8);
    };
    // ---- axes and xy graphs ----
    d["zp2d_xticks"] = [](Pen& g) {
        g.line(2, 14, 22, 14, kInk, 1.6);
        for (int i = 0; i < 5; ++i)
            g.line(3 + i * 4.5, 14, 3 + i * 4.5, i % 2 ? 17 : 19, kInk, 1.2);
    };
    d["zp2d_yticks"] = [](Pen& g) {
        g.line(10, 2, 10, 22, kInk, 1.6);
        for (int i = 0; i < 5; ++i)
            g.line(10, 3 + i * 4.5, i % 2 ? 7 : 5, 3 + i * 4.5, kInk, 1.2);
    };
    d["zp2d_xyggrid"] = [](Pen& g) {
        g.axes();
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
        for (P pt : {P(6, 18), P(9, 15.5), P(12, 10.5), P(15, 7), P(19, 5.5)})
            g.circle(pt.x(), pt.y(), 1.5, Qt::white, kRed, 1.1);
    };
    d["zp2d_xygnormal"] = [](Pen& g) {
        g.axes();
        QPainterPath pp(QPointF(4, 19));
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
        g.polyline({P(5, 12), P(8, 9), P(11, 13), P(14, 10), P(17, 12), P(20, 9)}, kBlue, 1.4);
    };
    d["zp2d_xygxrange"] = [](Pen& g) {
        g.axes();
        g.curve(kGrey, 1.2);
        g.line(8, 3, 8, 20, kBlue, 1.4);
        g.line(17, 3, 17, 20, kBlue, 1.4);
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
        pp.closeSubpath();
        g.path(pp, kLightBlue, kBlue, 1.3);
        g.text(QRectF(4, 1, 12, 14), QStringLiteral("\u222b"), kInk, 9);
    };
    d["hp4145"] = [](Pen& g) {
        g.rect(2, 3, 20, 18, QColor(0xe6, 0xea, 0xee), kInk, 1.3);
        g.rect(4, 5, 12, 11, QColor(0x1a, 0x30, 0x20), QColor());
        for (int i = 0; i < 3; ++i) {
            QPainterPath pp(QPointF(5, 15));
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
        g.path(pp, kLightBlue, kBlue, 1.4);
        g.line(7, 3, 7, 20, kRed, 1.4);
        g.line(18, 3, 18, 20, kRed, 1.4);
    };
    d["info"] = [](Pen& g) {
        g.document();
        g.circle(12, 13, 5.5, kBlue, kBlue.darker(140), 1.0);
        g.text(QRectF(6.5, 7.5, 11, 11), QStringLiteral("i"), Qt::white, 8);
    };
    d["series"] = [](Pen& g) {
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
        g.p.setBrush(Qt::NoBrush);
        g.p.drawRect(QRectF(1, 1, 22, 22));
    };
    d["red_flag"] = [](Pen& g) { g.flag(6, 3, kRed); };
    d["sc_undo_all"] = [](Pen& g) { stackedTurns(g, false, kBlue); };
    d["sc_redo_all"] = [](Pen& g) { stackedTurns(g, true, kGreen); };
    d["zp5d_quantity"] = [](Pen& g) {
        g.bands(3, 3, 6, 18);
        g.rect(3, 3, 6, 18, QColor(), kInk, 1.1);
        g.text(QRectF(9, 2, 14, 20), QStringLiteral("Q"), kInk, 10);
    };
    // ---- single pictures ----
    d["triangle"] = [](Pen& g) { g.poly({P(12, 3), P(21, 20), P(3, 20)}, kLightBlue, kBlue, 1.6); };
    d["probe"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kSilicon.lighter(140), kInk, 1.0);
        g.circle(12, 12, 4.5, QColor(), kRed, 1.4);
        g.line(12, 3, 12, 21, kRed, 1.0);
        g.line(3, 12, 21, 12, kRed, 1.0);
    };
    d["defsload"] = [](Pen& g) {
        g.document();
        g.text(QRectF(5, 6, 14, 10), QStringLiteral("f"), kBlue, 8);
        g.arrow(2, 18, 11, 18, kGreen, 2.0, 4.5);
    };
    d["defssave"] = [](Pen& g) {
        g.document();
        g.text(QRectF(5, 6, 14, 10), QStringLiteral("f"), kBlue, 8);
        g.arrow(11, 18, 21, 18, kBlue, 2.0, 4.5);
    };
    d["zephrane"] = [](Pen& g) { g.logo(false); };
    d["zp3d_zephrane5d"] = [](Pen& g) { g.logo(true); };
    return d;
}

// Draws a pictogram at `size` pixels: the 24-unit grid scaled, antialiased,
// on a transparent ground.
QImage render(const Draw& draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 24.0, size / 24.0);
    Pen g(p);
    draw(g);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A theme picture at `size`: the theme's own size when it has it; 24 is the
// 22-pixel picture centred, which keeps it crisp.
QImage themePicture(const QString& themeDir, const QString& name, int size)
{
    const int source = size == 16 ? 16 : 22;
    QImage picture;
    for (const char* context : {"actions", "status"}) {
        picture = QImage(QStringLiteral("%1/%2x%2/%3/%4.png").arg(themeDir).arg(source).arg(QLatin1String(context), name));
        if (!picture.isNull())
            break;
    }
    if (picture.isNull())
        return picture;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.width() == size) {
        // A few small theme pictures fill their whole square; the larger one,
        // scaled down, keeps the transparent ground of the rest of the set.
        if (picture.pixelColor(0, 0).alpha() == 0 || size >= 22)
            return picture;
        const QImage larger = themePicture(themeDir, name, 24);
        return larger.isNull() ? picture
                               : larger.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32);
    }
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    return out;
}

// The product pictures: About, splash screen and maker's logo.
QImage bigPicture(const QString& name)
{
    const QSize size = name == QLatin1String("zp5d_splashscreen.png") ? QSize(480, 300)
                       : name == QLatin1String("korvane_logo.png")    ? QSize(96, 32)
                                                                      : QSize(128, 128);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (name == QLatin1String("korvane_logo.png")) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x1d, 0x4e, 0x9a));
        p.drawText(QRectF(0, 0, 96, 32), Qt::AlignCenter, QStringLiteral("KORVANE"));
        p.setPen(QPen(kOrange, 2));
        p.drawLine(QPointF(8, 27), QPointF(88, 27));
    } else if (name == QLatin1String("generic_about_graphic.png")) {
        p.scale(128 / 24.0, 128 / 24.0);
        Pen g(p);
        g.logo(true);
    } else {
        QLinearGradient bg(0, 0, 0, 300);
        bg.setColorAt(0, QColor(0x0c, 0x2a, 0x55));
        bg.setColorAt(1, QColor(0x1d, 0x4e, 0x9a));
        p.fillRect(image.rect(), bg);
        // A device cross-section in contour bands along the bottom.
        const QColor cols[] = {kRed, kOrange, kYellow, kGreen, QColor(0x3c, 0xb4, 0xc8)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            p.setBrush(cols[4 - i]);
            p.drawEllipse(QPointF(240, 330), 300 - i * 50, 120 - i * 20);
        }
        p.save();
        p.translate(40, 40);
        p.scale(80 / 24.0, 80 / 24.0);
        Pen g(p);
        g.logo(true);
        p.restore();
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(38);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(135, 40, 330, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zephrane5D"));
        f.setPixelSize(15);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRectF(137, 88, 330, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Process and device simulation viewer"));
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

struct Entry {
    QString file;   // name in the bundle
    QString stem;   // what it shows
    int size;       // pixels
    bool common;    // from the icon theme
};

std::vector<Entry> bundle()
{
    std::vector<Entry> e;
    for (const char* s : kStd)
        for (int size : {16, 24})
            e.push_back({QStringLiteral("std_%1_%2.png").arg(s).arg(size), QString::fromLatin1(s), size, true});
    for (const char* s : kZp3d)
        for (int size : {16, 24})
            e.push_back({QStringLiteral("zp3d_%1_%2.png").arg(s).arg(size), QStringLiteral("zp3d_") + s, size, false});
    for (const char* s : kZp2d)
        e.push_back({QStringLiteral("zp2d_%1.png").arg(s), QStringLiteral("zp2d_") + s, 16, false});
    for (const char* s : kDualDash)
        for (int size : {16, 24}) {
            const QString stem = QString::fromLatin1(s);
            e.push_back({QStringLiteral("%1-%2.png").arg(s).arg(size), stem, size, kThemePictures.count(stem) > 0});
        }
    for (const char* s : kDualUnderscore)
        for (int size : {16, 24})
            e.push_back({QStringLiteral("%1_%2.png").arg(s).arg(size), QString::fromLatin1(s), size, false});
    for (int size : {16, 32, 48})
        e.push_back({QStringLiteral("zephrane_%1.png").arg(size), QStringLiteral("zephrane"), size, false});
    for (int size : {16, 24, 48})
        e.push_back({QStringLiteral("zp3d_zephrane5d_%1.png").arg(size), QStringLiteral("zp3d_zephrane5d"), size,
                     false});
    for (const char* s : kSingle)
        e.push_back({QStringLiteral("%1.png").arg(s), QString::fromLatin1(s), 16, false});
    return e;
}

const char* const kBigPictures[] = {"generic_about_graphic.png", "korvane_logo.png", "zp5d_splashscreen.png"};

int fail(const QString& message)
{
    std::fprintf(stderr, "zp5d_makeicons: %s\n", qPrintable(message));
    return 1;
}

bool savePng(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

int makeBundle(const QString& outDir, const QString& themeDir)
{
    const std::map<QString, Draw> drawings = pictograms();
    QDir().mkpath(outDir + QStringLiteral("/icons"));
    QStringList iconFiles;
    for (const Entry& e : bundle()) {
        QImage image;
        if (e.common) {
            image = themePicture(themeDir, kThemePictures.at(e.stem), e.size);
            if (image.isNull())
                return fail(QStringLiteral("the icon theme has no picture %1").arg(kThemePictures.at(e.stem)));
        } else {
            const auto it = drawings.find(e.stem);
            if (it == drawings.end())
                return fail(QStringLiteral("no pictogram for %1").arg(e.stem));
            image = render(it->second, e.size);
        }
        if (!savePng(image, outDir + QStringLiteral("/icons/") + e.file))
            return fail(QStringLiteral("cannot write %1").arg(e.file));
        iconFiles << e.file;
    }
    for (const char* name : kBigPictures) {
        if (!savePng(bigPicture(QString::fromLatin1(name)), outDir + QLatin1Char('/') + QLatin1String(name)))
            return fail(QStringLiteral("cannot write %1").arg(name));
    }
    iconFiles.sort();
    QSaveFile qrc(outDir + QStringLiteral("/zp5d_resources.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot write the resource list"));
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n";
    for (const char* name : kBigPictures)
        out << "  <file alias=\"" << name << "\">" << name << "</file>\n";
    out << "</qresource>\n<qresource prefix=\"/icons/images\">\n";
    for (const QString& f : iconFiles)
        out << "  <file alias=\"" << f << "\">icons/" << f << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !qrc.commit())
        return fail(QStringLiteral("cannot write the resource list"));
    return 0;
}

// Every icon at its own size (and twice that, for a closer look) beside
// its name, in a grid, so that a reviewer sees the whole set at once.
int makeSheet(const QString& outDir, const QString& sheetPath)
{
    const QStringList files = QDir(outDir + QStringLiteral("/icons")).entryList({QStringLiteral("*.png")}, QDir::Files,
                                                                                QDir::Name);
    constexpr int kCellW = 250, kCellH = 66, kColumns = 6;
    const int rows = (files.size() + kColumns - 1) / kColumns;
    QImage sheet(kCellW * kColumns, kCellH * rows, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    p.setFont(f);
    for (int i = 0; i < files.size(); ++i) {
        const QImage icon(outDir + QStringLiteral("/icons/") + files[i]);
        const int x = (i % kColumns) * kCellW, y = (i / kColumns) * kCellH;
        const int zoom = icon.width() <= 24 ? 2 : 1;
        p.drawImage(QRect(x + 4, y + 4, icon.width() * zoom, icon.height() * zoom), icon);
        p.drawImage(x + 4 + icon.width() * zoom + 6, y + 4, icon);
        p.setPen(Qt::black);
        p.drawText(QRect(x + 4, y + 4 + icon.height() * zoom, kCellW - 8, 14), Qt::AlignLeft, files[i]);
    }
    p.end();
    return savePng(sheet, sheetPath) ? 0 : fail(QStringLiteral("cannot write %1").arg(sheetPath));
}

} // namespace

int main(int argc, char** argv)
{
    // Build machines have no display: drawing needs only the fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--sheet"))
        return makeSheet(args[2], args[3]);
    if (args.size() == 3)
        return makeBundle(args[1], args[2]);
    return fail(QStringLiteral("usage: zp5d_makeicons OUTDIR THEMEDIR | --sheet OUTDIR SHEET.png"));
}
