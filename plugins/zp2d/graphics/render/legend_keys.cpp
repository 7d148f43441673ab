// Key lists: one row per curve, quantity, level or statistics column, each a
// small symbol (swatch, line, two markers) in the entry's colour followed by
// its text; and the curve keys of Cartesian graphs and one-input response
// plots, which split their rows into a linear and a logarithmic group when
// both scales occur. The rows repeat the curves' own style, so a key drawn
// from other colours or marks than the curves would mislead.

#include <zp2d/graphics/render/legend.h>

#include <zp2d/graphics/render/draw.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>

#include <framework/settings/general.h>

#include <QPainter>

#include <algorithm>

namespace Zp2d {

// legend_functions.cpp
QString legendGraphFunctionText(int number);

namespace {

// Network parameters ("Real(S11)") are listed by the parameter alone.
constexpr int kFirstNetworkParameter = 811;
constexpr int kLastNetworkParameter = 899;
// The key list's symbol bits taken from the special flag word.
constexpr int kLineAndMarkerBits = KeyMarkers | KeyLine;

bool recordShown(const Plot& plot, int record)
{
    // The range test comes first, so an index outside 0 to kLegendCount - 1 counts as hidden and
    // never reaches the array.
    return record >= 0 && record < kLegendCount && plot.legends[size_t(record)].code != LegendOff;
}

QSize keyMarkerSize(const LegendDrawer* drawer, const Plot& plot)
{
    // Width and height are scaled separately by integer division, so a mark follows the shape of
    // the plot area. With marker size 3 and an area 700 wide and 350 high the result is 20 x 10;
    // without a style, m is 0.
    const Plot::Area a = plot.plotArea();
    const int m = drawer && drawer->style ? drawer->style->markerSize : 0;
    return QSize((m + 1) * (a.right - a.left + 1) / 140, (m + 1) * (a.bottom - a.top + 1) / 140);
}

int graphWidth(const LegendDrawer* drawer) { return drawer && drawer->app ? drawer->app->graphWidth : 1; }
// Without a style the width is 0, which Qt draws as a cosmetic pen one pixel wide.
int markerWidth(const LegendDrawer* drawer) { return drawer && drawer->style ? drawer->style->markerWidth : 0; }

// The shared marker shape of a marker code; the sign is kept, so -1 (none)
// stays -1.
int markerShape(LegendDrawer* drawer, int code)
{
    const int shape = code % kMarkerShapeCount;
    // A side effect on the shared style: after a key is drawn it holds the shape of the last row
    // that came through here, including a negative one.
    if (drawer && drawer->style)
        drawer->style->markerShape = shape;
    return shape;
}

void drawMarks(QPainter* painter, int shape, QPoint a, QPoint b, QSize size)
{
    // A negative shape is the "no marker" code that markerShape passes through, so both ends stay
    // empty.
    if (shape < 0)
        return;
    grf_drawmark(shape, painter, a, size);
    grf_drawmark(shape, painter, b, size);
}

QString impurityText(int id)
{
    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    return impurityDisplayName(info);
}

// The id a quantity was registered with, or the id itself.
int baseQuantityId(int id)
{
    int source = 0;
    // Ids below the user range return unchanged without a lookup, since the second test runs only
    // when the first holds.
    if (id >= kFirstUserQuantityId && ktf_registeredquantity(id, &source, nullptr))
        return source;
    return id;
}

bool resolves(int id)
{
    // An id counts as known when resolving leaves something other than -1 in the record;
    // drawChartKey uses this to drop unused curve slots.
    ElectricalInfo info;
    info.id = id;
    info.resolve(ById);
    return info.id != -1;
}

// The entries of a key list as the builders collect them.
struct KeyEntries {
    // The four lists run in parallel: add() appends one item to each, so index i means the same
    // row in all of them. Code that appends to one list directly would shift the rows that follow.
    QStringList names;
    std::vector<QColor> colours;
    std::vector<int> marks;
    std::vector<int> pens;

    void add(const Plot& plot, int level, int entry, const QString& name)
    {
        QColor colour;
        int mark = entry % kMarkerShapeCount;
        Qt::PenStyle pen = Qt::SolidLine;
        legend_sequenceStyle(plot, level, entry, &colour, &mark, &pen);
        names << name;
        colours.push_back(colour);
        marks.push_back(mark);
        pens.push_back(int(pen));
    }
    int count() const { return names.size(); }
};

int drawStatistics(LegendDrawer* drawer, QPainter* painter, Plot& plot, const std::vector<QString>& columns,
                   int columnCount, int flags)
{
    KeyEntries e;
    // The stored count may disagree with the list, so it is held to the range 0 to the list's
    // size: a count of 5 with 3 names gives 3 rows, a negative count gives none and the key list
    // then returns without drawing.
    const int n = std::clamp(columnCount, 0, int(columns.size()));
    for (int i = 0; i < n; ++i)
        e.add(plot, 0, i, columns[size_t(i)]);
    // Marks are handed on only when the flags ask for them. Pen styles are not passed here, so
    // lines keep the style of the painter's pen.
    const bool withMarks = flags & KeyMarkers;
    return legend_drawKeyList(drawer, painter, plot, LegendLines, e.names, e.colours, withMarks ? &e.marks : nullptr,
                              e.count(), flags, nullptr);
}

} // namespace

int legend_drawKeyList(LegendDrawer* drawer, QPainter* painter, Plot& plot, int record, const QStringList& names,
                       const std::vector<QColor>& colours, const std::vector<int>* marks, int count, int flags,
                       const std::vector<int>* penStyles)
{
    // Never more rows than every list given holds.
    count = std::min({count, names.size(), int(colours.size())});
    // Only lists that are given limit the count; a null list means the feature is unused, not that
    // there are zero rows.
    if (marks)
        count = std::min(count, int(marks->size()));
    if (penStyles)
        count = std::min(count, int(penStyles->size()));
    // Leaving here comes before save(), so the painter's state stack stays balanced and the record
    // is not resized for an empty or hidden key.
    if (!recordShown(plot, record) || count <= 0)
        return 1;
    const QSize cell = legend_cell(plot);
    const int cw = cell.width();
    const int ch = cell.height();
    const QSize markSize = keyMarkerSize(drawer, plot);
    // The box must fit the widest text, so the names are measured in a pass of their own before
    // the box is placed and framed.
    int w = 0;
    for (int i = 0; i < count; ++i)
        w = std::max(w, legend_markupSize(plot, names[i]).width());

    // legend_begin clips to the box; the matching restore() lifts that clip along with the pen and
    // brush changes made for the rows.
    painter->save();
    const QColor fg = legend_foreground();
    painter->setPen(fg);
    // The text width gets a quarter of slack plus two cells for the symbol and gaps: w = 80 and cw
    // = 20 give 140. The height has one cell more than the rows, split into half a cell above the
    // first row and the rest below.
    const QRect box = legend_begin(painter, plot, record, w * 5 / 4 + 2 * cw, ch * (count + 1), QRect(0, 0, cw, ch), fg);
    const int x1 = box.left() + cw / 2;
    int y1 = box.top() + ch / 2;
    const int x2 = x1 + cw - 2;
    int y2 = y1 + ch - 2;
    // Opaque white is a marker value, so an entry whose colour comes out as plain white shows its
    // text but no symbol, and is not recorded either.
    const QColor noSymbol(255, 255, 255, 255);
    for (int i = 0; i < count; ++i) {
        const QColor& colour = colours[size_t(i)];
        const int vc = y1 + (y2 - y1 + 1) / 2;
        const QPoint p1(x1, vc);
        const QPoint p2(x2 + 1, vc);
        // In the overlay key, row i stands for plot.levels[i], and its line and markers appear
        // only if that level shows them. This relies on legend_drawLevels adding its rows in level
        // order.
        const bool levelKey = record == LegendOverlay && size_t(i) < plot.levels.size();
        if (colour != noSymbol) {
            legend_recordSwatch({record, names[i], colour, QRect(QPoint(x1, y1), QPoint(x2, y2)), p1, p2});
            if (flags & KeySwatch) {
                painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
                painter->setPen(fg);
                // An empty brush keeps the outline from painting over the fill. drawRect with a
                // thin pen covers one pixel more than the size it is given, hence x2 - x1 rather
                // than the full width of the filled rectangle.
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(x1, y1, x2 - x1, y2 - y1);
            }
            if ((flags & KeyLine) && (!levelKey || plot.levels[size_t(i)].linesOn)) {
                QPen pen = painter->pen();
                pen.setWidth(graphWidth(drawer));
                if (penStyles)
                    pen.setStyle(Qt::PenStyle((*penStyles)[size_t(i)]));
                pen.setColor(colour);
                painter->setPen(pen);
                painter->drawLine(p1, p2);
            }
            if ((flags & KeyMarkers) && marks && (!levelKey || plot.levels[size_t(i)].symbolsOn)) {
                QPen pen = painter->pen();
                pen.setWidth(markerWidth(drawer));
                // The line step may have left a dashed pen on the painter; marker outlines are
                // drawn solid whatever the curve's style.
                pen.setStyle(Qt::SolidLine);
                pen.setColor(colour);
                painter->setPen(pen);
                drawMarks(painter, markerShape(drawer, (*marks)[size_t(i)]), p1, p2, markSize);
            }
        }
        // A fresh pen drops the width and dash style of this row's symbol, which would otherwise
        // carry over into the text and the next row, since both symbol pens start from the
        // painter's current one.
        painter->setPen(QPen(fg));
        legend_drawText(painter, plot, names[i], x2 + 1 + (x2 - x1 + 1) / 2, y1 - 2 + (y2 - y1 + 1) / 2);
        // Rows advance by ch - 1 pixels, not ch: with ch = 16 a row covers y1 to y1 + 14 and the
        // next starts at y1 + 15. The box height reckons a full cell per row, so a little room is
        // left at the bottom.
        y1 = y1 + (y2 - y1 + 1);
        y2 = y1 + ch - 2;
    }
    grf_resetPen(painter);
    painter->restore();
    return 1;
}

QString legend_polarText(int radius, int angle, bool smith)
{
    ElectricalInfo r;
    r.id = radius;
    r.resolve(ById);
    ElectricalInfo q;
    q.id = angle;
    q.resolve(ById);
    // The range test uses the base id, so a registered quantity derived from a network parameter
    // is shortened like the parameter itself.
    const int base = baseQuantityId(radius);
    if (base >= kFirstNetworkParameter && base <= kLastNetworkParameter) {
        const int open = r.name.indexOf(QLatin1Char('('));
        const int close = r.name.indexOf(QLatin1Char(')'));
        // "Real(S11)" has its brackets at 4 and 8, so mid(5, 3) yields "S11". The angle quantity
        // is not named in this case, and a name without a proper pair of brackets is used whole.
        if (open >= 0 && close > open)
            return r.name.mid(open + 1, close - open - 1);
        return r.name;
    }
    if (smith)
        return QStringLiteral("R=%1 X=%2").arg(r.name, q.name);
    // "---" stands for a quantity without units, so the slash and unit are left out. "~Q" is a
    // tilde code that the legend text drawing turns into a symbol.
    if (r.units == QLatin1String("---"))
        return QStringLiteral("r=%1 ~Q=%2").arg(r.name, q.name);
    return QStringLiteral("r=%1/%2 ~Q=%3").arg(r.name, r.units, q.name);
}

int legend_drawCrossSection(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    // Growable lists: a section may list more quantities than a fixed key.
    KeyEntries e;
    const XSectionDisplay& x = plot.display.xsection;
    for (int i = 0; i < plot.quantityCount(); ++i) {
        // The plot's quantity count may exceed the section's list; the surplus rows use id 0
        // instead of reading past the end.
        const int id = size_t(i) < x.quantities.size() ? x.quantities[size_t(i)] : 0;
        e.add(plot, 0, i, impurityText(id));
    }
    // The mask removes the swatch bit, so a section key shows lines and markers at most, whatever
    // else the flag word holds.
    return legend_drawKeyList(drawer, painter, plot, LegendMain, e.names, e.colours, &e.marks, e.count(),
                              plot.flags[1] & kLineAndMarkerBits, &e.pens);
}

namespace {

int drawChartKey(LegendDrawer* drawer, QPainter* painter, Plot& plot, const std::array<int, kMaxPolarCurves>& first,
                 const std::array<int, kMaxPolarCurves>& second, bool smith)
{
    QStringList names;
    std::vector<QColor> colours;
    std::vector<int> marks;
    for (int i = 0; i < kMaxPolarCurves; ++i) {
        // Both quantities of a pair must resolve. Skipped slots leave no blank row, because the
        // lists grow only for kept curves while the style below still goes by slot number i.
        if (!resolves(first[size_t(i)]) || !resolves(second[size_t(i)]))
            continue;
        QColor colour;
        int mark = i % kMarkerShapeCount;
        // A curve keeps the style of its own number when others are left out.
        legend_sequenceStyle(plot, 0, i, &colour, &mark, nullptr);
        names << legend_polarText(first[size_t(i)], second[size_t(i)], smith);
        colours.push_back(colour);
        marks.push_back(mark);
    }
    return legend_drawKeyList(drawer, painter, plot, LegendMain, names, colours, &marks, names.size(), plot.flags[1],
                              nullptr);
}

} // namespace

int legend_drawPolar(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    return drawChartKey(drawer, painter, plot, plot.display.xy.polar.radius, plot.display.xy.polar.angle, false);
}

int legend_drawSmith(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    return drawChartKey(drawer, painter, plot, plot.display.xy.smith.resistance, plot.display.xy.smith.reactance,
                        true);
}

int legend_drawLevels(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    if (plot.type == PlotTypeRsm)
        return 1;
    KeyEntries e;
    // The smaller of the two counts bounds the loop, so a level count larger than the vector
    // cannot index past it.
    const int levels = std::min(plot.levelCount, int(plot.levels.size()));
    for (int i = 0; i < levels; ++i) {
        // Here the level varies and the entry stays 0, the reverse of the other keys: a row takes
        // the style of its level's first curve.
        e.add(plot, i, 0, plot.levelName(i));
        // A user data file's "# Color" is a 24-bit red-green-blue number here.
        const KTFStructure* data = ktf_slot(plot.levels[size_t(i)].slot);
        // A negative colour means none was given and the sequence colour stays. Otherwise only the
        // colour is replaced, not the mark or pen: 0xFF8000 becomes red 255, green 128, blue 0,
        // opaque.
        if (data && !data->tables.empty() && data->tables.front() && data->tables.front()->colour >= 0)
            e.colours.back() = QColor::fromRgb(QRgb(data->tables.front()->colour) & 0xffffffu);
    }
    return legend_drawKeyList(drawer, painter, plot, LegendOverlay, e.names, e.colours, &e.marks, e.count(),
                              kLineAndMarkerBits, &e.pens);
}

int legend_drawHistogram(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    const StatsDisplay& s = plot.display.stats;
    return drawStatistics(drawer, painter, plot, s.columns, s.columnCount, KeySwatch);
}

int legend_drawPie(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    std::vector<QString> edges;
    if (!plot.levels.empty()) {
        const PlotLevel& level = plot.levels.front();
        const int n = std::clamp(level.binCount, 0, int(level.values.size()));
        // A pie has no column names, so its rows are labelled with the bin edges of the first
        // level, to six significant digits: 0.12345678 reads "0.123457".
        for (int i = 0; i < n; ++i)
            edges.push_back(QString::number(level.values[size_t(i)].edge, 'g', 6));
    }
    return drawStatistics(drawer, painter, plot, edges, int(edges.size()), KeySwatch);
}

int legend_drawScatter(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    const StatsDisplay& s = plot.display.stats;
    return drawStatistics(drawer, painter, plot, s.yColumns, s.yColumnCount, kLineAndMarkerBits);
}

int legend_drawBoxChart(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    const StatsDisplay& s = plot.display.stats;
    return drawStatistics(drawer, painter, plot, s.columns, s.columnCount, kLineAndMarkerBits);
}

int legend_drawSunRay(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    const StatsDisplay& s = plot.display.stats;
    return drawStatistics(drawer, painter, plot, s.columns, s.columnCount, KeySwatch);
}

// ---- keys grouped by scale

QString legend_cartesianText(int quantity)
{
    ElectricalInfo info;
    info.id = quantity;
    info.resolve(ById);
    // Only ids 5001-5199 are function numbers; a registered quantity of base
    // 5001 is no function number and keeps its name.
    if (Zp5d::Settings::CLegend::instance().functionLabel().value() == Zp5d::Settings::CLegend::ByDefinition &&
        quantity >= kFirstGraphFunctionId && quantity <= kLastGraphFunctionId) {
        // The store counts from the first graph-function id, so id 5003 asks for function 2. An
        // empty definition falls through to the quantity's own name and units.
        const QString definition = legendGraphFunctionText(quantity - kFirstGraphFunctionId);
        if (!definition.isEmpty())
            return definition;
    }
    if (info.units.isEmpty() || info.units == QLatin1String("---"))
        return info.name;
    return QStringLiteral("%1 (%2)").arg(info.name, info.units);
}

namespace {

int drawGroupedKey(LegendDrawer* drawer, QPainter* painter, Plot& plot, bool cartesian)
{
    if (!recordShown(plot, LegendMain))
        return 1;
    const int n = plot.quantityCount();
    if (n <= 0)
        return 1;
    QStringList texts;
    for (int i = 0; i < n; ++i) {
        if (!cartesian) {
            texts << plot.yName(i);
            continue;
        }
        // The id stays -1 for other plot types and for curves beyond the XY limit, while a section
        // row without a stored quantity gets 0. The row is kept either way, so texts[i] still
        // matches curve i.
        int id = -1;
        if (plot.type == PlotTypeXY)
            id = i < kMaxXYCurves ? plot.display.xy.cart.yQuantity[size_t(i)] : -1;
        else if (plot.type == PlotTypeXSection)
            id = size_t(i) < plot.display.xsection.quantities.size() ? plot.display.xsection.quantities[size_t(i)] : 0;
        texts << legend_cartesianText(id);
    }
    const QSize cell = legend_cell(plot);
    const int cw = cell.width();
    const int ch = cell.height();
    const Plot::Area area = plot.plotArea();
    const int m = drawer && drawer->style ? drawer->style->markerSize : 0;
    const int side = (m + 1) * (area.right - area.left + 1) / 140;
    // Markers here are square, scaled by the plot width alone, unlike those of keyMarkerSize.
    const QSize markSize(side, side);
    int w = 0;
    for (const QString& t : texts)
        w = std::max(w, cartesian ? int(legend_textSize(plot, t).width()) : legend_markupSize(plot, t).width());
    int lin = 0;
    int log = 0;
    for (int i = 0; i < n; ++i)
        (plot.quantityScale(i) == 1 ? log : lin)++;
    const bool both = lin > 0 && log > 0;
    // With both groups the box needs two heading rows and one spare row, otherwise just the spare
    // one.
    const int extra = both ? 3 : 1;

    painter->save();
    const QColor fg = legend_foreground();
    painter->setPen(fg);
    const QRect box = legend_begin(painter, plot, LegendMain, w * 5 / 4 + 2 * cw, ch * (n + extra),
                                   QRect(0, 0, cw, ch), fg);
    const int x1 = box.left() + cw / 4;
    const int x2 = x1 + cw - 1;
    const int y1 = box.top() + ch;
    // Separate row positions for the linear (yl) and logarithmic (yg) groups. With a single group
    // both start at y1 and only one of them moves.
    int yl = y1;
    int yg = y1;
    if (both) {
        painter->setPen(fg);
        legend_drawText(painter, plot, QStringLiteral("Linear scale:"), x1, y1);
        yl = y1 + ch;
        legend_drawText(painter, plot, QStringLiteral("Log. scale:"), x1, y1 + (lin + 1) * ch);
        // Worked through for 2 linear and 3 logarithmic curves with ch = 16: linear heading at y1,
        // rows at +16 and +32, logarithmic heading at +48, rows at +64, +80 and +96. The box is 8
        // cells high, so the last row sits one cell above its bottom.
        yg = y1 + (lin + 2) * ch;
    }
    const int flags = plot.flags[1];
    for (int i = 0; i < n; ++i) {
        const bool logarithmic = plot.quantityScale(i) == 1;
        // A reference, so the step at the end of the loop advances only this curve's group. Curves
        // may alternate between scales and still fill both groups without gaps, in curve order.
        int& row = logarithmic ? yg : yl;
        const int y = row;
        QColor colour;
        int mark = i % kMarkerShapeCount;
        Qt::PenStyle style = Qt::SolidLine;
        // Cartesian curves are the entries of level 0, whereas response i takes entry i of level
        // i. Responses ask for no pen style, so their lines keep the painter's.
        legend_sequenceStyle(plot, cartesian ? 0 : i, i, &colour, &mark, cartesian ? &style : nullptr);
        const int shape = markerShape(drawer, mark);
        QPen pen = painter->pen();
        pen.setColor(colour);
        pen.setWidth(graphWidth(drawer));
        if (cartesian)
            pen.setStyle(style);
        painter->setPen(pen);
        legend_recordSwatch({LegendMain, texts[i], colour, QRect(QPoint(x1, y - ch / 2), QPoint(x2 + 1, y + ch / 2)),
                             QPoint(x1, y), QPoint(x2 + 1, y)});
        if (flags & KeyLine)
            painter->drawLine(x1, y, x2 + 1, y);
        if (flags & KeyMarkers) {
            pen.setWidth(markerWidth(drawer));
            painter->setPen(pen);
            drawMarks(painter, shape, QPoint(x1, y), QPoint(x2 + 1, y), markSize);
        }
        // Resets colour, width and style together, as the next row's pen is built from the
        // painter's current one.
        painter->setPen(QPen(fg));
        legend_drawText(painter, plot, texts[i], x2 + 1 + cw / 2, cartesian ? y - 5 : y);
        row += ch;
    }
    grf_resetPen(painter);
    painter->restore();
    return 1;
}

} // namespace

int legend_drawCartesian(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    return drawGroupedKey(drawer, painter, plot, true);
}

int legend_drawResponses(LegendDrawer* drawer, QPainter* painter, Plot& plot)
{
    return drawGroupedKey(drawer, painter, plot, false);
}

} // namespace Zp2d
