// The drawing primitives of the 2D renderers.

#include <zp2d/graphics/render/draw.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/plotutils/scaledfonts.h>
#include <framework/plotutils/showntext.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Zp2d {

namespace {

TextRecorder& recorder()
{
    static TextRecorder installed;
    return installed;
}

QColor foreground()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

QColor background()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->backgroundColor().value() : QColor(Qt::white);
}

// Rich static text is otherwise broken into lines of a width Qt picks:
// "Drain voltage Vd (V)" loses its unit below the picture's edge.
QTextOption oneLine()
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

// Qt lays a rich text out through a whole HTML document, about ten times
// the cost of a plain layout. A text without markup, entity, control
// character, whitespace that HTML folds or right-to-left script gives the
// same size and the same pixels laid out as plain text.
bool isPlainText(const QString& text)
{
    if (text.isEmpty())
        return false;
    bool space = true; // a leading space is folded
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == '<' || u == '>' || u == '&' || u == 0xfffc || (u >= 0xfdd0 && u <= 0xfdef))
            return false;
        if (c.isSpace()) {
            if (u != ' ' || space)
                return false;
            space = true;
            continue;
        }
        space = false;
        switch (c.direction()) {
        case QChar::DirR: case QChar::DirAL: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirLRE:
        case QChar::DirLRO: case QChar::DirPDF: case QChar::DirRLI: case QChar::DirLRI: case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return !space; // nor a trailing one
}

// One text laid out as it is drawn, so that measuring and drawing agree.
struct Layout {
    QFont font;
    QString text; // after tilde codes and entities
    QStaticText rich;
    // A plain text is laid out as QStaticText lays it out and drawn from the
    // layout, without the static text's recording of the glyphs.
    std::unique_ptr<QTextLayout> plain;
    int width = 0;
    int height = 0;
    int ascent = 0;
};

// The text as grf_plotText gives it, in the font whose ascent is given.
Layout layOut(const QString& plotText, const QFont& font, int ascent)
{
    Layout l;
    l.font = font;
    l.text = plotText;
    l.ascent = ascent;
    QSizeF size;
    if (isPlainText(plotText)) {
        l.plain = std::make_unique<QTextLayout>(plotText, font);
        l.plain->setTextOption(oneLine());
        l.plain->setCacheEnabled(true);
        l.plain->beginLayout();
        QTextLine line = l.plain->createLine();
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0.0, 0.0));
        l.plain->endLayout();
        size = l.plain->boundingRect().size();
    } else {
        l.rich.setTextFormat(Qt::RichText);
        l.rich.setTextOption(oneLine());
        l.rich.setText(plotText);
        l.rich.prepare(QTransform(), l.font);
        size = l.rich.size();
    }
    l.width = int(size.width());
    l.height = int(size.height());
    return l;
}

// The laid-out text with its top-left corner at the point.
void drawAt(QPainter* painter, const Layout& l, QPoint topLeft)
{
    if (l.plain)
        l.plain->draw(painter, topLeft);
    else
        painter->drawStaticText(topLeft, l.rich);
}

Layout layOut(const QString& text, int outputWidth, int outputHeight, int kind)
{
    const QFont font = grf_scaledFont(outputWidth, outputHeight, kind);
    const QString shown = Zp5d::textAPictureCanShow(text, QSize(outputWidth, outputHeight));
    return layOut(grf_plotText(shown), font, QFontMetrics(font).ascent());
}

// Whether a text box of w by h anchored at (x, y), in any anchor and
// rotation, stays clear of the rectangle: every placement keeps the box
// within the ascent, two widths and two heights of the point, and one more
// height covers ink outside the box (overhangs, accents).
bool beyondReach(const QRect& clip, int x, int y, int ascent, qint64 w, qint64 h)
{
    const qint64 reach = ascent + 2 * w + 3 * h + 2;
    return x + reach < clip.left() || x - reach > clip.right() || y + reach < clip.top() || y - reach > clip.bottom();
}

// Draws a laid-out text by anchor and rotation (0, 1 or 2).
void drawLaidOut(QPainter* painter, const Layout& l, int x, int y, int anchor, int rotation)
{
    const double w = l.width;
    const double h = l.height;
    const double top = y - l.ascent; // y'
    painter->save();
    painter->setFont(l.font);
    if (rotation == 0) {
        double bx = x;
        double by = top;
        if (anchor >= 0 && anchor <= 8) {
            switch (anchor / 3) {
            case 1: bx = x - w; break;
            case 2: bx = x - w / 2; break;
            default: break;
            }
            switch (anchor % 3) {
            case 1: by = top + h / 2; break;
            case 2: by = top + h; break;
            default: break;
            }
        }
        drawAt(painter, l, QPoint(int(std::trunc(bx)), int(std::trunc(by))));
        painter->restore();
        return;
    }
    // Where the rotated box's corner goes, by anchor.
    double tx = x;
    double ty = top;
    if (rotation == 1) {
        switch (anchor) {
        case 0: case 2: tx = x + h / 2; ty = top + w / 2 + h; break;
        case 1: tx = x + h / 2; ty = top; break;
        case 3: case 5: tx = x - 1.5 * h; ty = top + w / 2 + h; break;
        case 4: tx = x + h / 2; ty = top - w; break;
        case 6: tx = x; ty = top - w / 2; break;
        case 7: tx = x + h / 2; ty = top - w / 2; break;
        case 8: tx = x + h; ty = top - w / 2; break;
        default: break;
        }
    } else {
        switch (anchor) {
        case 0: case 2: tx = x + 1.5 * h; ty = top - w / 2 + h; break;
        case 1: tx = x + h / 2; ty = top; break;
        case 3: case 5: tx = x - h / 2; ty = top - w / 2 + h; break;
        case 4: tx = x + h / 2; ty = top - w; break;
        case 6: tx = x; ty = top - w / 2; break;
        case 7: tx = x + h / 2; ty = top - w / 2; break;
        case 8: tx = x + h; ty = top - w / 2; break;
        default: break;
        }
    }
    painter->translate(int(std::trunc(tx)), int(std::trunc(ty)));
    painter->rotate(rotation == 1 ? 270.0 : 90.0);
    drawAt(painter, l, QPoint(0, 0));
    painter->restore();
}

// The device rectangle of the plot area.
QRect areaRect(const Plot& plot)
{
    const Plot::Area a = plot.plotArea();
    return QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
}

bool isImage(const QPainter* painter)
{
    const QPaintDevice* device = painter ? painter->device() : nullptr;
    return device && device->devType() == QInternal::Image;
}

QRgb xorColour(const QColor& colour)
{
    return (colour.rgb() ^ background().rgb()) | 0xff000000u;
}

} // namespace

TextRecorder setTextRecorder(TextRecorder replacement)
{
    TextRecorder previous = recorder();
    recorder() = std::move(replacement);
    return previous;
}

void grf_recordText(const DrawnText& text)
{
    if (recorder())
        recorder()(text);
}

// ---- pens

QRgb grf_setXorPen(QPainter* painter, const QColor& colour)
{
    const QRgb value = xorColour(colour);
    if (!isImage(painter))
        return value;
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen = painter->pen();
    pen.setColor(QColor::fromRgb(value));
    painter->setPen(pen);
    return value;
}

QRgb grf_setXorBrush(QPainter* painter, const QColor& colour, Qt::BrushStyle style)
{
    const QRgb value = grf_setXorPen(painter, colour);
    if (isImage(painter))
        painter->setBrush(QBrush(QColor::fromRgb(value), style));
    return value;
}

void grf_resetPen(QPainter* painter)
{
    QPen pen = painter->pen();
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    QBrush brush = painter->brush();
    brush.setStyle(Qt::SolidPattern);
    painter->setBrush(brush);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- texts

QFont grf_scaledFont(int width, int height, int kind)
{
    switch (kind) {
    case TextAxisNumbers:
    case TextStatistics:
    case TextLabelMedium:
    case TextTarget:
        return Zp5d::scaledFont0012(width, height);
    case TextAxisTitle:
        return Zp5d::scaledFont0017(width, height);
    case TextLabelSmall:
        return Zp5d::scaledFont0006(width, height);
    case TextLabelLarge:
        return Zp5d::scaledFont0024(width, height);
    case TextLegend:
        return Zp5d::scaledFont0015(width, height);
    case TextTitle:
        return Zp5d::scaledFont0020(width, height);
    default:
        return QFont();
    }
}

QSize grf_textSize(const QString& text, int width, int height, int kind)
{
    const Layout l = layOut(text, width, height, kind);
    return QSize(l.width, l.height);
}

int grf_textAscent(int width, int height, int kind)
{
    return QFontMetrics(grf_scaledFont(width, height, kind)).ascent();
}

void grf_drawText(QPainter* painter, const QString& text, int x, int y, int width, int height, int anchor,
                  int rotation, int kind)
{
    if (rotation < 0 || rotation > 2)
        return;
    const Layout l = layOut(text, width, height, kind);
    if (recorder())
        recorder()({l.text, QPoint(x, y), kind, anchor, rotation});
    drawLaidOut(painter, l, x, y, anchor, rotation);
}

// ---- markers, lines and arrows

void grf_drawmark(int shape, QPainter* painter, QPoint c, QSize size)
{
    const int x = c.x();
    const int y = c.y();
    const int hw = size.width() / 2;
    const int hh = size.height() / 2;
    auto cross = [&] {
        painter->drawLine(x - hw, y - hh, x + hw, y + hh);
        painter->drawLine(x + hw, y - hh, x - hw, y + hh);
    };
    auto plus = [&] {
        painter->drawLine(x - hw, y, x + hw, y);
        painter->drawLine(x, y - hh, x, y + hh);
    };
    switch (shape) {
    case MarkerNone:
        break;
    case MarkerCross:
        cross();
        break;
    case MarkerDiamond:
        painter->drawLine(x, y - hh, x - hw, y);
        painter->drawLine(x - hw, y, x, y + hh);
        painter->drawLine(x, y + hh, x + hw, y);
        painter->drawLine(x + hw, y, x, y - hh);
        break;
    case MarkerPlus:
        plus();
        break;
    case MarkerTriangle:
        painter->drawLine(x - hw, y + hh, x + hw, y + hh);
        painter->drawLine(x + hw, y + hh, x, y - hh);
        painter->drawLine(x, y - hh, x - hw, y + hh);
        break;
    case MarkerSquare:
        painter->drawLine(x - hw, y + hh, x + hw, y + hh);
        painter->drawLine(x + hw, y + hh, x + hw, y - hh);
        painter->drawLine(x + hw, y - hh, x - hw, y - hh);
        painter->drawLine(x - hw, y - hh, x - hw, y + hh);
        break;
    case MarkerStar:
        plus();
        cross();
        break;
    default:
        std::fprintf(stderr, "grf_drawmark: unknown shape code %d\n", shape);
        std::fflush(stderr);
        break;
    }
}

void grf_drawPolyline(QPainter* painter, const QPolygon& polygon, int n, bool open)
{
    // A count beyond the polygon would add points at the origin.
    const int count = std::clamp(n, 0, polygon.size());
    if (count == 0)
        return;
    painter->drawPolyline(polygon.constData(), count);
    if (!open && count > 1)
        painter->drawLine(polygon[count - 1], polygon[0]);
}

void grf_drawArrowHead(QPainter* painter, QPoint from, QPoint to, int width, int length)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const int f = int(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (f == 0)
        return;
    const int c = dx * length / f;
    const int d = dy * length / f;
    const int ex = dy * (width / 2) / f;
    const int ey = (width / 2) * dx / f;
    const QPoint head[4] = {QPoint(to.x() - c, to.y() - d), QPoint(to.x() - c - ex, to.y() - d + ey), to,
                            QPoint(to.x() - c + ex, to.y() - d - ey)};
    painter->drawPolygon(head, 4, Qt::OddEvenFill);
}

void grf_drawArrow(QPainter* painter, int length, double angle, QPoint centre)
{
    const double b = std::abs(int(std::trunc(length / 2.0)));
    const double c = std::abs(int(std::trunc(-length / 2.0)));
    const double e = std::hypot(double(int(std::trunc(length / 4.0))), double(int(std::trunc(length / 6.0))));
    const double ux = std::cos(angle);
    const double uy = std::sin(angle);
    auto at = [&](double dx, double dy) {
        return QPoint(grf_deviceCoord(centre.x() + dx), grf_deviceCoord(centre.y() + dy));
    };
    const QPoint tip = at(b * ux, b * uy);
    const QPoint tail = at(-c * ux, -c * uy);
    // The barbs end at distance e from the centre, 45 degrees to either side.
    const double s = std::sqrt(0.5);
    const QPoint w = at(e * (ux * s - uy * s), e * (uy * s + ux * s));
    const QPoint v = at(e * (ux * s + uy * s), e * (uy * s - ux * s));
    painter->drawLine(tip, tail);
    painter->drawLine(tip, w);
    painter->drawLine(tip, v);
}

QSize grf_markerSize(const Plot& plot, int markerSize)
{
    const Plot::Area a = plot.plotArea();
    const int w = a.right - a.left + 1;
    const int h = a.bottom - a.top + 1;
    return QSize(w * (markerSize + 1) / 140, h * (markerSize + 1) / 140);
}

int grf_drawCurve(const PlotMonitor* app, QPainter* painter, const Plot& plot, const QPointF* world, int n,
                  int scaleFilter, bool lines, bool marks, int sideFilter)
{
    return grf_drawCurve(app, painter, GrfMapping(plot, scaleFilter, sideFilter), world, n, lines, marks);
}

int grf_drawCurve(const PlotMonitor* app, QPainter* painter, const GrfMapping& mapping, const QPointF* world, int n,
                  bool lines, bool marks)
{
    // Within the frame, as every layer of a plot: its right and bottom
    // edges lie one pixel inside the plot area (Plot::frameArea).
    painter->setClipRect(QRect(QPoint(mapping.left, mapping.top), QPoint(mapping.right - 1, mapping.bottom - 1)));
    if (n <= 0 || !world)
        return 1;
    QPolygon device(n);
    for (int i = 0; i < n; ++i)
        device[i] = mapping.polygonPoint(world[i].x(), world[i].y());
    QPen pen = painter->pen();
    pen.setWidth(app ? app->graphWidth : 1);
    painter->setPen(pen);
    if (lines)
        grf_drawPolyline(painter, device, n, true);
    const CoordShiftTable* style = app ? app->shiftTable : nullptr;
    const int m = style ? style->markerSize : 0;
    const QSize size(mapping.width * (m + 1) / 140, mapping.height * (m + 1) / 140);
    const int penWidth = pen.width();
    pen.setWidth(style ? style->markerWidth : 0);
    painter->setPen(pen);
    if (marks) {
        // Every 2^k-th point; a larger k than an int's bits means point 0 only.
        constexpr int kMaxMarkFrequency = 30;
        const int k = std::clamp(Zp5d::Settings::C1D2DDraw::instance().markFreq().value(), 0, kMaxMarkFrequency);
        const int every = 1 << k;
        const int shape = style ? style->markerShape : 0;
        for (int i = 0; i < n; i += every)
            grf_drawmark(shape, painter, device[i], size);
    }
    pen.setWidth(penWidth);
    painter->setPen(pen);
    return 1;
}

// ---- target and labels

void grf_drawTarget(QPainter* painter, const Plot& plot, QPoint point, const QString& text)
{
    const Plot::Area a = plot.plotArea();
    const int W = a.right - a.left + 1;
    const int H = a.bottom - a.top + 1;
    const int g = std::min(W, H) / 15;
    const int h = g / 2;
    const int q = g / 4;
    const int x = point.x();
    const int y = point.y();
    QPen pen = painter->pen();
    pen.setWidth(0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(x - h, y - h, 2 * h + 1, 2 * h + 1);
    painter->drawEllipse(x - q, y - q, 2 * q + 1, 2 * q + 1);
    painter->drawLine(x - g, y, x + g, y);
    painter->drawLine(x, y - g, x, y + g);
    painter->drawLine(x + 1, y - g, x + 1, y - h);
    painter->drawLine(x + 1, y + g, x + 1, y + h);
    painter->drawLine(x - g, y + 1, x - h, y + 1);
    painter->drawLine(x + g, y + 1, x + h, y + 1);
    if (!text.isEmpty())
        grf_drawText(painter, text, x + h, y - h, plot.width, plot.height, 0, 0, TextTarget);
    const QPoint bottom[3] = {QPoint(x, a.bottom + 1), QPoint(x - q, a.bottom - h + 1), QPoint(x + q, a.bottom - h + 1)};
    const QPoint left[3] = {QPoint(a.left, y), QPoint(a.left + h, y - q), QPoint(a.left + h, y + q)};
    painter->drawPolygon(bottom, 3);
    painter->drawPolygon(left, 3);
}

namespace {

// A glyph of any font, fallbacks included, advances and stands at most this
// many line spacings of the label's font; only the skipping of a label far
// outside the plot area before its layout relies on it.
constexpr int kGlyphReachInLines = 4;

// What the labels of one plot share, computed once for a list: the plot
// area (each computation lays out every axis number for the margins), the
// mapping, the arrowhead size and the fonts of the three label sizes.
class LabelPainter {
public:
    LabelPainter(QPainter* painter, const Plot& plot)
        : m_painter(painter), m_plot(plot), m_area(areaRect(plot)), m_mapping(grf_pointMapping(plot, 2)),
          m_arrowSize(2 * std::min(m_area.height() / 100, m_area.width() / 100))
    {
    }

    void clip() { m_painter->setClipRect(m_area); }

    void draw(const ZPLabel& label, const QColor& colour)
    {
        if (!label.visible)
            return;
        QColor c = colour.isValid() ? colour : label.colour;
        // A label without any colour of its own is drawn like the plot's texts.
        if (!c.isValid())
            c = foreground();
        m_painter->setPen(QPen(c, 0));
        const QPoint from = m_mapping.point(label.fromX, label.fromY);
        if (label.toX != label.fromX || label.toY != label.fromY) {
            const QPoint to = m_mapping.point(label.toX, label.toY);
            m_painter->drawLine(from, to);
            if (label.arrow) {
                m_painter->setBrush(QBrush(c, Qt::SolidPattern));
                grf_drawArrowHead(m_painter, from, to, m_arrowSize, m_arrowSize);
            }
        }
        drawText(label, from);
    }

private:
    struct Font {
        QFont font;
        int ascent = 0;
        int lineSpacing = 0;
        bool ready = false;
    };

    const Font& font(int kind)
    {
        Font& f = m_fonts[kind - TextLabelSmall];
        if (!f.ready) {
            f.font = grf_scaledFont(m_plot.width, m_plot.height, kind);
            const QFontMetrics metrics(f.font);
            f.ascent = metrics.ascent();
            f.lineSpacing = metrics.lineSpacing();
            f.ready = true;
        }
        return f;
    }

    // As grf_drawText, but a text that cannot reach the plot area is only
    // recorded, and a text equal to the previous label's is not laid out
    // again (equal texts sit together in a plot's sorted list).
    void drawText(const ZPLabel& label, QPoint at)
    {
        const int rotation = label.rotation;
        if (rotation < 0 || rotation > 2)
            return;
        const int kind = label.scale == 0 ? TextLabelSmall : label.scale == 2 ? TextLabelLarge : TextLabelMedium;
        const QString text = grf_plotText(Zp5d::textAPictureCanShow(label.text, QSize(m_plot.width, m_plot.height)));
        if (recorder())
            recorder()({text, at, kind, label.align, rotation});
        const Font& f = font(kind);
        if (kind != m_lastKind || text != m_lastText) {
            if (isPlainText(text)) {
                const qint64 bound = qint64(kGlyphReachInLines) * f.lineSpacing;
                if (beyondReach(m_area, at.x(), at.y(), f.ascent, bound * text.size(), bound))
                    return;
            }
            m_last = layOut(text, f.font, f.ascent);
            m_lastText = text;
            m_lastKind = kind;
        }
        if (beyondReach(m_area, at.x(), at.y(), m_last.ascent, m_last.width, m_last.height))
            return;
        drawLaidOut(m_painter, m_last, at.x(), at.y(), label.align, rotation);
    }

    QPainter* m_painter;
    const Plot& m_plot;
    QRect m_area;
    GrfMapping m_mapping;
    int m_arrowSize;
    Font m_fonts[3];
    QString m_lastText;
    int m_lastKind = -1;
    Layout m_last;
};

} // namespace

void grf_drawLabel(QPainter* painter, const Plot& plot, const ZPLabel& label, const QColor& colour)
{
    LabelPainter labels(painter, plot);
    labels.clip();
    labels.draw(label, colour);
}

void grf_drawLabels(QPainter* painter, const Plot& plot, const std::vector<ZPLabel>& labels, const QColor& colour)
{
    if (labels.empty())
        return;
    painter->save();
    LabelPainter drawer(painter, plot);
    drawer.clip();
    for (const ZPLabel& label : labels)
        drawer.draw(label, colour);
    painter->restore();
}

} // namespace Zp2d
