// What every legend shares: the legend cell, placement of a box in the plot
// area, its grooved frame over a translucent background, the legend text
// convention, the choice of legends per plot type and the hit test the view
// uses to drag a legend.

#include <zp2d/graphics/render/legend.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <framework/plotutils/showntext.h>
#include <framework/settings/general.h>
#include <framework/settings/viewprefs.h>

#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Zp2d {

namespace {

// A legend cell is this fraction of the plot area in each direction.
constexpr int kCellsPerArea = 25;
// The frame's light and dark shades (QColor::lighter / darker factors).
constexpr int kLighterFactor = 150;
// QColor::darker divides the brightness, so 200 halves it, while lighter(150) above raises it by
// half.
constexpr int kDarkerFactor = 200;

// A function-local static is built on first use, and the returned reference lets
// setLegendTextRecorder replace the recorder that legend_drawText calls.
LegendTextRecorder& textRecorder()
{
    static LegendTextRecorder installed;
    return installed;
}

LegendSwatchRecorder& swatchRecorder()
{
    static LegendSwatchRecorder installed;
    return installed;
}

Zp5d::Settings::CProperties* properties() { return Zp5d::Settings::CProperties::instance(); }

// All four edges count as inside, matching the inclusive right and bottom that legend_begin
// stores. A legend that is off keeps its old rectangle, so the code is tested first to keep that
// rectangle from catching clicks.
bool hit(const LegendPlacement& r, QPoint p)
{
    return r.code != LegendOff && p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
}

} // namespace

// The table is indexed by the code, so its order must follow the placement codes. Any code outside
// 0 to LegendTopRight gives a null string.
QString legendPlaceName(int code)
{
    static const char* const kNames[] = {"Off",          "Top Left",     "Middle Left", "Bottom Left",
                                         "Bottom Right", "Middle Right", "Top Right"};
    return code >= 0 && code <= LegendTopRight ? QString::fromLatin1(kNames[code]) : QString();
}

QColor legend_foreground()
{
    return properties() ? properties()->foregroundColor().value() : QColor(Qt::black);
}

QColor legend_background()
{
    return properties() ? properties()->backgroundColor().value() : QColor(Qt::white);
}

QColor legend_contourColour()
{
    return properties() ? properties()->contourColor().value() : QColor(Qt::black);
}

// The area's edges are inclusive, hence the + 1. Integer division drops the remainder: an area 510
// pixels wide gives a cell 20 wide, and one of 24 pixels gives 0, which legend_draw tests for.
QSize legend_cell(const Plot& plot)
{
    const Plot::Area a = plot.plotArea();
    return QSize((a.right - a.left + 1) / kCellsPerArea, (a.bottom - a.top + 1) / kCellsPerArea);
}

// Returns the alpha of the legend background. An unknown type gives -1, which legend_drawFrame
// reads as keeping the alpha the background colour already has.
double legend_opacity(int backgroundType)
{
    switch (backgroundType) {
    case Zp5d::Settings::CLegend::Opaque: return 1.0;
    case Zp5d::Settings::CLegend::Transparent: return 0.5;
    case Zp5d::Settings::CLegend::Clear: return 0.0;
    default: return -1.0;
    }
}

// Moves the box in r to the place its code names and keeps its size, so the caller must set right
// and bottom first. Half of the margin's width and height goes to each side, and the middle places
// ignore the vertical margin. Example: in an area with top 0 and bottom 99, a box 20 high has lh
// 19, so its top is 50 - 10 = 40 and its bottom 59.
int legend_place(LegendPlacement& r, const Plot::Area& a, const QRect& margin)
{
    const int aw = a.right - a.left + 1;
    const int ah = a.bottom - a.top + 1;
    const int mw = margin.width();
    const int mh = margin.height();
    const int lw = r.right - r.left; // width - 1
    const int lh = r.bottom - r.top;
    int x = r.left;
    int y = r.top;
    switch (r.code) {
    case LegendTopLeft: x = a.left + mw / 2; y = a.top + mh / 2; break;
    case LegendMiddleLeft: x = a.left + mw / 2; y = a.top + ah / 2 - (lh + 1) / 2; break;
    case LegendBottomLeft: x = a.left + mw / 2; y = a.bottom - mh / 2 - lh; break;
    case LegendBottomRight: x = a.right - mw / 2 - lw; y = a.bottom - mh / 2 - lh; break;
    case LegendMiddleRight: x = a.right - mw / 2 - lw; y = a.top + ah / 2 - (lh + 1) / 2; break;
    case LegendTopRight: x = a.right - mw / 2 - lw; y = a.top + mh / 2; break;
    case LegendUserPlace:
        // User positions come from set files and drags; the product is kept
        // within the device range before it becomes an int.
        x = a.left + grf_deviceCoord(aw * r.userX);
        // userX and userY are fractions of the area and no margin is added: 0.25 in an area 400
        // high puts the top about 100 pixels below the area's top. The legend so keeps its
        // relative place when the plot is resized.
        y = a.top + grf_deviceCoord(ah * r.userY);
        break;
    // Other codes, such as LegendOff, leave the box where it was.
    default: break;
    }
    r.left = x;
    r.top = y;
    r.right = x + lw;
    r.bottom = y + lh;
    return 1;
}

// Fills rect and draws the groove around it. It leaves the painter with clipping off and its pen
// and brush changed, so the caller has to restore them.
int legend_drawFrame(QPainter* painter, const QRect& rect, const QColor& frame, const QColor& background)
{
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    // The frame reaches 3 pixels beyond the box at the left and top and 4 at the right and bottom,
    // so an active clip could cut it off. SourceOver is needed for the translucent fill to blend
    // with the plot beneath.
    painter->setClipping(false);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);

    QBrush brush = painter->brush();
    QColor fill = background;
    const double alpha = legend_opacity(Zp5d::Settings::CLegend::instance().backgroundType().value());
    if (alpha >= 0.0)
        fill.setAlphaF(alpha);
    brush.setColor(fill);
    // With the style NoBrush, fillRect would paint nothing, whatever the colour.
    if (brush.style() == Qt::NoBrush)
        brush.setStyle(Qt::SolidPattern);
    painter->setBrush(brush);
    painter->fillRect(rect, brush);

    // The middle shade is the average of frame and background. A black frame on white gives 127,
    // from which the light and dark lines become about 190 and 63.
    const QColor m((frame.red() + background.red()) / 2, (frame.green() + background.green()) / 2,
                   (frame.blue() + background.blue()) / 2);
    QPen pen(m.lighter(kLighterFactor), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setPen(pen);
    // The groove comes from opposite shading: the outer outline is light at the left and top and
    // dark at the right and bottom, while the inner outline has the shades swapped.
    painter->drawLine(l - 3, t - 3, l - 3, b + 4);
    painter->drawLine(l - 3, t - 3, r + 4, t - 3);
    painter->drawLine(l, b + 1, r + 1, b + 1);
    painter->drawLine(r + 1, t, r + 1, b + 1);
    // The dark lines come second, so the corner pixels they share with the light ones end up dark.
    pen.setColor(m.darker(kDarkerFactor));
    painter->setPen(pen);
    painter->drawLine(l - 3, b + 4, r + 4, b + 4);
    painter->drawLine(r + 4, t - 3, r + 4, b + 4);
    painter->drawLine(l, t, l, b + 1);
    painter->drawLine(l, t, r + 1, t);
    pen.setColor(m);
    painter->setPen(pen);
    painter->setBrush(QBrush(m, Qt::SolidPattern));
    // The middle ring, one pixel wide, two pixels outside the box.
    painter->fillRect(QRect(QPoint(l - 2, t - 2), QPoint(r + 2, t - 2)), m);
    painter->fillRect(QRect(QPoint(l - 2, b + 2), QPoint(r + 2, b + 2)), m);
    painter->fillRect(QRect(QPoint(l - 2, t - 2), QPoint(l - 2, b + 2)), m);
    painter->fillRect(QRect(QPoint(r + 2, t - 2), QPoint(r + 2, b + 2)), m);
    return 1;
}

// Sizes, places and frames the legend stored at index record, then limits the painter to the box
// and returns it. The rectangle stays in plot.legends, where legend_at looks for it later. The
// index is not checked, so it must be valid.
QRect legend_begin(QPainter* painter, Plot& plot, int record, int width, int height, const QRect& margin,
                   const QColor& frame)
{
    LegendPlacement& r = plot.legends[size_t(record)];
    r.right = r.left + width - 1;
    r.bottom = r.top + height - 1;
    // This must follow the two size lines, because legend_place takes the width and height from
    // the record.
    legend_place(r, plot.plotArea(), margin);
    const QRect placed(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    legend_drawFrame(painter, placed, frame, legend_background());
    painter->setClipping(true);
    // ReplaceClip discards the clip set before, so the caller needs a save and restore around
    // this, as legend_draw does for its routines.
    painter->setClipRect(placed, Qt::ReplaceClip);
    return placed;
}

// A palette function found in the registry replaces the built-in one. On return the vector's size
// equals the returned count, so callers may index up to it.
int legend_palette(std::vector<QColor>& colours, int scheme, int row, int count)
{
    colours.clear();
    const auto* palette = Zp5d::registry().find<PlotPaletteColorsForKind>();
    const int n = palette ? (*palette)(&colours, scheme, row, count) : paletteColorsFor(colours, scheme, row, count);
    // A scheme may report more colours than it filled in.
    const int k = std::clamp(n, 0, int(colours.size()));
    // If 8 colours were filled in and 12 reported, 8 remain; if 5 were reported, the last 3 are
    // dropped. A negative report leaves the list empty.
    colours.resize(size_t(k));
    return k;
}

// A registered style function takes over completely and gets pen as passed, null included. The
// fallback below accepts a null pen itself.
void legend_sequenceStyle(const Plot& plot, int level, int curve, QColor* colour, int* marker, Qt::PenStyle* pen)
{
    if (const auto* style = Zp5d::registry().find<PlotSequenceStyleKind>()) {
        (*style)(plot, level, curve, colour, marker, pen);
        return;
    }
    // 1 is Qt::SolidLine. Values outside the range from solid to dash-dot-dot, such as 0 for no
    // pen, also become solid below, so the legend's line sample stays visible.
    int lineStyle = 1;
    plot.sequenceStyle(level, curve, colour, marker, &lineStyle);
    if (pen)
        *pen = lineStyle >= Qt::SolidLine && lineStyle <= Qt::DashDotDotLine ? Qt::PenStyle(lineStyle)
                                                                             : Qt::SolidLine;
}

// ---- texts

namespace {

struct LegendLayout {
    QFont font;
    QStaticText text;
};

// Both legend_textSize and legend_drawText go through this layout, so a box measured with the
// first fits what the second draws. The replacements run before setText, since AutoText decides
// from the final string whether it is rich text.
LegendLayout layOut(const Plot& plot, const QString& text)
{
    LegendLayout l;
    QString t = tildeCodesToText(Zp5d::textAPictureCanShow(text, QSize(plot.width, plot.height)));
    grf_replaceEntities(t);
    l.font = grf_scaledFont(plot.width, plot.height, TextLegend);
    l.text.setTextFormat(Qt::AutoText);
    // One line whatever its markup: Qt would break rich text at a width of its own.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    l.text.setTextOption(option);
    l.text.setText(t);
    // Preparing comes last because later changes to the text or its options would discard the
    // layout. Without it, size() would not be measured in the legend font.
    l.text.prepare(QTransform(), l.font);
    return l;
}

} // namespace

// Returns the recorder that was installed, so a caller can put it back afterwards. An empty
// recorder turns recording off.
LegendTextRecorder setLegendTextRecorder(LegendTextRecorder recorder)
{
    LegendTextRecorder previous = textRecorder();
    textRecorder() = std::move(recorder);
    return previous;
}

LegendSwatchRecorder setLegendSwatchRecorder(LegendSwatchRecorder recorder)
{
    LegendSwatchRecorder previous = swatchRecorder();
    swatchRecorder() = std::move(recorder);
    return previous;
}

void legend_recordSwatch(const LegendSwatch& swatch)
{
    if (swatchRecorder())
        swatchRecorder()(swatch);
}

QSizeF legend_textSize(const Plot& plot, const QString& text) { return layOut(plot, text).text.size(); }

// Measured by grf_textSize and not by layOut, so the result may differ from legend_textSize for
// the same text.
QSize legend_markupSize(const Plot& plot, const QString& text)
{
    return grf_textSize(text, plot.width, plot.height, TextLegend);
}

// Places the text relative to base. With a height of 16, an ascent of 12 and base 100, top is 104
// with fullHeight and 96 without, so the baseline of a single line falls 16 or 8 pixels below
// base.
void legend_drawText(QPainter* painter, const Plot& plot, const QString& text, int x, int base, bool fullHeight)
{
    const LegendLayout l = layOut(plot, text);
    const double h = l.text.size().height();
    const int a = QFontMetrics(l.font).ascent();
    const int top = fullHeight ? int(h + base - a) : int(0.5 * h + base - a);
    // The recorders get the converted text that is drawn, not the argument, and are called before
    // painting.
    if (textRecorder())
        textRecorder()({l.text.text(), x, base, top, int(h), fullHeight});
    grf_recordText({l.text.text(), QPoint(x, base), TextLegend, 0, 0});
    // The painter must carry the font the text was prepared with; another font would cause a new
    // layout that no longer matches the height used for top.
    painter->setFont(l.font);
    painter->drawStaticText(QPoint(x, top), l.text);
}

// ---- dispatch and hit test

LegendRoutines& legendRoutines()
{
    // legend_draw reads its routines from this one table and skips entries that are not set. The
    // reference is mutable so that routines can be installed.
    static LegendRoutines routines;
    return routines;
}

int legend_draw(LegendDrawer* drawer, QPainter* painter, Plot& plot, const int* viewMode, const int* solidKind)
{
    // A plot area under 25 pixels has no legend cell; the legends divide by
    // its size.
    const QSize cell = legend_cell(plot);
    if (cell.width() <= 0 || cell.height() <= 0)
        return 1;
    const LegendRoutines& r = legendRoutines();
    const int f = plot.flags[1];
    // Null pointers count as 0 for both the view mode and the solid kind.
    const int mode = viewMode ? *viewMode : 0;
    const int solid = solidKind ? *solidKind : 0;
    auto call = [&](const LegendRoutines::Routine& routine) {
        if (!routine)
            return;
        // legend_begin changes the clip, pen and brush, so each routine runs between save and
        // restore to keep these from reaching the next legend or later drawing.
        painter->save();
        routine(drawer, painter, plot);
        painter->restore();
    };
    switch (plot.type) {
    case PlotTypeXSection:
        if (f & SpecialRegions)
            call(r.crossSectionMaterials);
        if (plot.quantityCount() > 0)
            call(r.crossSection);
        break;
    case PlotTypeMesh:
        if (f & SpecialContours)
            call(r.contourScales);
        // Meshed and point cloud views get the regions legend even without its flag, unless the
        // solid kind is contours.
        if ((f & SpecialRegions) || ((mode == ViewMeshed || mode == ViewPointCloud) && solid != SolidContours))
            call(r.regions);
        if (f & SpecialVectors)
            call(r.vectors);
        if (f & SpecialLineRecords)
            call(r.linesScale);
        break;
    case PlotTypeXY:
        if (plot.quantityCount() > 0) {
            switch (plot.display.xy.coordinates) {
            case 0: call(r.cartesian); break;
            case 1: call(r.polar); break;
            case 2: call(r.smith); break;
            default: break;
            }
        }
        break;
    case PlotTypeStats:
        switch (plot.display.stats.chart) {
        case 0: call(r.histogram); break;
        case 1: call(r.pie); break;
        case 2: call(r.scatter); break;
        case 3: call(r.boxChart); break;
        case 4: call(r.sunRay); break;
        default: break;
        }
        break;
    case PlotTypeRsm:
        if (plot.display.rsm.mode == 0 && plot.quantityCount() > 0)
            call(r.responses);
        else if (plot.display.rsm.mode == 1 || plot.display.rsm.mode == 2)
            call(r.responseScales);
        break;
    // Mode 1 with custom colours takes its colours from table columns and not from bands, so it
    // gets no scale. Mode 2 gets one regardless of that setting.
    case PlotTypeHrx:
        if (plot.display.hrx.mode == 0 && plot.quantityCount() > 0)
            call(r.responses);
        else if ((plot.display.hrx.mode == 1 && !plot.display.hrx.useCustomColours) || plot.display.hrx.mode == 2)
            call(r.hrxScales);
        break;
    // An unknown type is only reported; the overlay legend below can still be drawn.
    default:
        std::cerr << "Unknown plot type: " << "plugins\\zp2d\\graphics\\legends" << ":" << __LINE__ << "\n";
        break;
    }
    // Drawn last, so it lies over the other legends where they overlap.
    if (plot.levelCount > 1 && plot.type != PlotTypeRsm)
        call(r.levels);
    return 1;
}

// Returns the index in plot.legends of the legend under p, or -1. The rectangles are those stored
// when the legends were last placed. Where boxes overlap, the earlier test wins.
int legend_at(QPoint p, const Plot& plot)
{
    const int f = plot.flags[1];
    const auto& l = plot.legends;
    if ((f & SpecialRegions) && hit(l[LegendRegions], p))
        return LegendRegions;
    // The loop relies on the contour legends having consecutive indices.
    if (f & SpecialContours) {
        for (int i = LegendContour1; i <= LegendContour3; ++i)
            if (hit(l[size_t(i)], p))
                return i;
    }
    if ((f & SpecialVectors) && hit(l[LegendVectors], p))
        return LegendVectors;
    // The type test matters because statistics plots use the same slot for their own legend,
    // tested at the end.
    if (plot.type == PlotTypeMesh && (f & SpecialLineRecords) && hit(l[LegendLines], p))
        return LegendLines;
    if ((plot.type == PlotTypeXSection || plot.type == PlotTypeXY) && hit(l[LegendMain], p))
        return LegendMain;
    if (plot.levelCount > 1 && hit(l[LegendOverlay], p))
        return LegendOverlay;
    if (plot.type == PlotTypeRsm && hit(l[LegendMain], p))
        return LegendMain;
    if (plot.type == PlotTypeStats && hit(l[LegendLines], p))
        return LegendLines;
    return -1;
}

} // namespace Zp2d
