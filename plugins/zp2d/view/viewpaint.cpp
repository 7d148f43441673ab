// The paint dispatcher of the 2D view and the frame layers: background,
// grid and zero lines, data, titles, axes, the tool overlay, stored
// cutlines, legends, labels, frame and dimming, in this order.

#include <zp2d/view/viewpaint.h>

#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/drawstats.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/render/xsection.h>
#include <zp2d/graphics/render/xygraph.h>

#include <framework/plotutils/showntext.h>
#include <framework/settings/settings.h>

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zp2d {

namespace {

// Reads one colour from the settings, or gives the fallback while no CProperties instance exists.
// The callers pass lambdas that capture nothing, since only those convert to the plain function
// pointer taken here.
QColor propertyColour(QColor (*pick)(Zp5d::Settings::CProperties&), const QColor& fallback)
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? pick(*p) : fallback;
}

QColor backgroundColour()
{
    return propertyColour([](Zp5d::Settings::CProperties& p) { return p.backgroundColor().value(); }, Qt::white);
}

QColor foregroundColour()
{
    return propertyColour([](Zp5d::Settings::CProperties& p) { return p.foregroundColor().value(); }, Qt::black);
}

QColor gridColour()
{
    return propertyColour([](Zp5d::Settings::CProperties& p) { return p.gridColor().value(); }, Qt::blue);
}

QColor cutlineColour()
{
    return propertyColour([](Zp5d::Settings::CProperties& p) { return p.cutlineColor().value(); }, Qt::red);
}

// Read anew at each call. paintPlotArea asks twice, before the data and after the axes, with
// opposite tests, so the grid is drawn once per picture as long as the setting stays the same in
// between.
bool gridUnder()
{
    return Zp5d::Settings::C1D2DDraw::instance().gridUnder().value();
}

// drawGrid and drawZeroLines both leave a clip rectangle and a pen on the painter, so each runs in
// its own save and restore; otherwise the clip to the plot area would reach the titles and axes
// drawn later. Without an application the zero lines are one pixel wide.
void drawGridAndZeroLines(QPainter* painter, Plot& plot, const QtZpApp* app)
{
    painter->save();
    drawGrid(painter, plot);
    painter->restore();
    painter->save();
    drawZeroLines(painter, plot, app ? app->edgeWidth : 1);
    painter->restore();
}

// Picks the drawer by plot type inside one save and restore. A null view is allowed: the mesh
// drawer then gets null mode pointers. Rsm and Hrx plots have no drawer here and go to the
// tableData hook, so they show no data while none is provided; other types draw nothing.
void drawData(QPainter* painter, Plot& plot, View* view, QtZpApp* app)
{
    painter->save();
    switch (plot.type) {
    case PlotTypeXSection: {
        XSectionDrawer drawer{app};
        xsec_draw(&drawer, painter, plot);
        break;
    }
    case PlotTypeMesh: {
        MeshRenderer renderer(app);
        Zp2d::mesh_draw(&renderer, painter, &plot, view ? &view->meshMode : nullptr,
                        view ? &view->fillMode : nullptr);
        break;
    }
    case PlotTypeXY: {
        XYDrawer drawer{app};
        xyg_draw_levels(drawer, painter, plot);
        break;
    }
    case PlotTypeStats: {
        StatsDrawer drawer(app);
        stats_draw(drawer, painter, plot);
        break;
    }
    case PlotTypeRsm:
    case PlotTypeHrx:
        if (viewPaintHooks().tableData)
            viewPaintHooks().tableData(painter, plot);
        break;
    default:
        break;
    }
    painter->restore();
}

// The counterpart of drawData for the axes. Rsm and Hrx plots fall to the default case, so nothing
// is drawn for them here.
void drawAxes(QPainter* painter, Plot& plot, QtZpApp* app)
{
    painter->save();
    switch (plot.type) {
    case PlotTypeXSection:
        xsec_draw_axes(painter, plot);
        break;
    case PlotTypeMesh:
        mesh_draw_axes(painter, plot);
        break;
    case PlotTypeXY:
        xyg_draw_axes(painter, plot);
        break;
    case PlotTypeStats: {
        StatsDrawer drawer(app);
        stats_draw_axes(drawer, painter, plot);
        break;
    }
    default:
        break;
    }
    painter->restore();
}

} // namespace

// Builds the table from the registry at each call, so a hook provided between two paints is used
// by the next one. A field may be empty, and the paint code tests it before calling.
ViewPaintHooks viewPaintHooks()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    ViewPaintHooks table;
    table.legends = registry.current<ViewPaintLegendsKind>();
    table.tableData = registry.current<ViewPaintTableDataKind>();
    return table;
}

// The old table is read before anything is provided, so a caller can pass the result back to
// restore it. Both fields are provided each time: a table with only legends set also replaces
// tableData, with an empty function.
ViewPaintHooks setViewPaintHooks(const ViewPaintHooks& table)
{
    const ViewPaintHooks previous = viewPaintHooks();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<ViewPaintLegendsKind>(table.legends);
    registry.provide<ViewPaintTableDataKind>(table.tableData);
    return previous;
}

// Names the same two kinds that viewPaintHooks reads and setViewPaintHooks provides; a new hook
// has to be added in all three places.
std::vector<Zp5d::RegistrySlot> viewPaintSlots()
{
    return {
        Zp5d::slotOf<ViewPaintLegendsKind>(),
        Zp5d::slotOf<ViewPaintTableDataKind>(),
    };
}

// The selector handed to the coordinate transforms for the grid. Cross sections and XY plots
// follow the scale of their last quantity: scales 0 then 1 give 1, scales 1 then 0 give 0. Other
// types use 2.
int gridAxisSelector(const Plot& plot)
{
    if (plot.type != PlotTypeXSection && plot.type != PlotTypeXY)
        return 2;
    const int count = plot.quantityCount();
    // Without a quantity, count - 1 would be -1, so the index below must not be reached.
    if (count <= 0)
        return 1;
    return plot.quantityScale(count - 1) == 1 ? 1 : 0;
}

// Chooses the anchor code from the direction between a cutline's first and last device points. A
// line from (10, 50) to (90, 20) runs right and gives 4; the same line drawn backwards gives 1. A
// vertical one gives 6 when it runs down, as device y grows downwards, and 8 when it runs up or is
// a single point.
int cutlineNumberAnchor(int x0, int y0, int xn, int yn)
{
    if (x0 < xn)
        return 4;
    if (x0 > xn)
        return 1;
    return y0 < yn ? 6 : 8;
}

// Converts the corners of the plot area to world coordinates, asks the tick makers for positions
// between them, and converts each tick back to a device line. It changes the painter's clip and
// pen, which the caller restores.
void drawGrid(QPainter* painter, const Plot& plot)
{
    if (!(plot.flags[0] & GeneralGrid))
        return;
    int xScale = 0;
    int yScale = 0;
    const int s = gridAxisSelector(plot);
    switch (plot.type) {
    case PlotTypeXSection:
        yScale = s;
        break;
    case PlotTypeMesh:
        break;
    case PlotTypeXY:
        xScale = plot.display.xy.cart.xLog;
        // A plot without quantities keeps scale 0, as there is no first quantity to ask.
        yScale = plot.quantityCount() > 0 ? plot.quantityScale(0) : 0;
        break;
    case PlotTypeRsm:
    case PlotTypeHrx:
        yScale = plot.quantityScale(0);
        break;
    default:
        return; // statistics and others have no grid
    }
    const QRect area = plotAreaRect(plot);
    painter->setClipRect(area);
    painter->setPen(gridColour());
    int left = area.left();
    int top = area.top();
    // QRect::right() is left + width - 1, so one is added to reach the far edge: left 10 and width
    // 100 give 109, then 110. The same holds for bottom.
    int right = area.right() + 1;
    int bottom = area.bottom() + 1;
    // On a reversed axis the edges trade places before the conversion to world coordinates. The
    // lines drawn below run between the same two edges either way.
    if (plot.isAxisReversed(0))
        std::swap(left, right);
    if (plot.isAxisReversed(1))
        std::swap(top, bottom);
    QPointF a;
    QPointF b;
    grf_deviceToWorld(QPoint(left, top), &a, plot, s, -1, false);
    grf_deviceToWorld(QPoint(right, bottom), &b, plot, s, -1, false);
    Axis xAxis;
    xAxis.min = a.x();
    xAxis.max = b.x();
    // Only a scale of exactly 1 gives step 1.0. Mesh plots leave both scales at 0 and so get -1.0
    // on both axes.
    xAxis.step = xScale == 1 ? 1.0 : -1.0;
    Axis yAxis;
    // Device y grows downwards, so the top corner usually holds the larger world value; taking min
    // and max orders the range whichever way the axis runs.
    yAxis.min = std::min(a.y(), b.y());
    yAxis.max = std::max(a.y(), b.y());
    yAxis.step = yScale == 1 ? 1.0 : -1.0;
    if (xAxis.min > xAxis.max)
        std::swap(xAxis.min, xAxis.max);
    AxisTicker ticker;
    std::vector<double> xs;
    std::vector<double> ys;
    xAxis.linearTicks(ticker, xs);
    AxisTicker yTicker;
    yAxis.linearTicks(yTicker, ys);
    for (double t : xs) {
        QPoint p;
        // Only p.x() is used, so the 0.0 merely fills the other coordinate; the horizontal lines
        // below use p.y() in the same way.
        grf_worldToDevicePoint(QPointF(t, 0.0), &p, plot, s);
        painter->drawLine(p.x(), top, p.x(), bottom);
    }
    for (double t : ys) {
        QPoint p;
        grf_worldToDevicePoint(QPointF(0.0, t), &p, plot, s);
        painter->drawLine(left, p.y(), right, p.y());
    }
}

// Draws the lines x = 0 and y = 0 across the world limits of the plot when flag 0x100 is set. The
// clip keeps them from running into the margins.
void drawZeroLines(QPainter* painter, const Plot& plot, int width)
{
    if (!(plot.flags[0] & 0x100))
        return;
    painter->setClipRect(plotAreaRect(plot));
    QPen pen = painter->pen();
    pen.setColor(gridColour());
    pen.setWidth(width);
    painter->setPen(pen);
    WorldPoint minimum;
    WorldPoint maximum;
    plot.worldLimits(&minimum, &maximum, nullptr, 2, -1, false);
    QPoint p0;
    QPoint p1;
    grf_worldToDevicePoint(QPointF(0.0, minimum.y), &p0, plot, 2);
    grf_worldToDevicePoint(QPointF(0.0, maximum.y), &p1, plot, 2);
    painter->drawLine(p0, p1);
    grf_worldToDevicePoint(QPointF(minimum.x, 0.0), &p0, plot, 2);
    grf_worldToDevicePoint(QPointF(maximum.x, 0.0), &p1, plot, 2);
    painter->drawLine(p0, p1);
    grf_resetPen(painter);
}

void drawPlotTitles(QPainter* painter, const Plot& plot)
{
    if (!(plot.flags[0] & GeneralTitle))
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setClipping(false);
    QPen pen(foregroundColour());
    pen.setWidth(0);
    painter->setPen(pen);
    const int w = plot.width;
    const int h = plot.height;
    // The space above the plot area is divided into nine units: the title is placed from unit 1
    // and the subtitle from unit 6. A plot area starting at 90 gives u = 10, so with an ascent of
    // 12 and a text height of 16 the title's top is at 10 - 12 + 16 = 14 and the subtitle's at 60
    // - 12 + 8 = 56.
    const double u = plot.plotArea().top / 9.0;
    const QFont font = grf_scaledFont(w, h, TextTitle);
    painter->setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    // An empty title or subtitle falls back to the plot's default text; an empty footer has no
    // fallback and is skipped in the loop.
    const QString texts[4] = {plot.title.isEmpty() ? plot.defaultTitle() : plot.title,
                              plot.subTitle.isEmpty() ? plot.defaultSubTitle() : plot.subTitle, plot.footers[0],
                              plot.footers[1]};
    for (int i = 0; i < 4; ++i) {
        if (texts[i].isEmpty())
            continue;
        QStaticText text(grf_plotText(Zp5d::textAPictureCanShow(texts[i], QSize(w, h))));
        // Lays the text out in the title font before size() is read; otherwise the size would come
        // from another font and the centring and right alignment would be off.
        text.prepare(QTransform(), font);
        const double tw = text.size().width();
        const double th = text.size().height();
        int x = 0;
        int y = 0;
        switch (i) {
        case 0:
            x = int(w / 2 - tw * 0.5);
            y = int(int(u) - ascent + th);
            break;
        case 1:
            x = int(w / 2 - tw * 0.5);
            y = int(int(6 * u) - ascent + th * 0.5);
            break;
        case 2:
            x = 6;
            // drawStaticText takes the top left corner, so subtracting the ascent puts the
            // baseline at h - 10: height 600 and ascent 12 give a top of 578 and a baseline at
            // 590.
            y = (h - 10) - ascent;
            break;
        default:
            x = int((w - 6) - tw);
            y = (h - 10) - ascent;
            break;
        }
        grf_recordText({text.text(), QPoint(x, y), TextTitle, 0, 0});
        painter->drawStaticText(x, y, text);
    }
}

// Draws each stored cutline as one polyline with its number at the first point. The pen set for
// it, the clip and the width stay on the painter until the caller restores it.
void drawStoredCutlines(QPainter* painter, const Plot& plot, int width)
{
    const LinesSet& lines = plot.display.mesh.lines;
    // The cap keeps the index below kCutlineCount even if the stored count is larger.
    const int count = std::min(lines.cutlineCount, kCutlineCount);
    if (count <= 0)
        return;
    painter->setClipRect(plotAreaRect(plot));
    grf_setXorPen(painter, cutlineColour());
    QPen pen = painter->pen();
    pen.setWidth(width);
    painter->setPen(pen);
    for (int i = 0; i < count; ++i) {
        const Cutline& cut = plot.display.mesh.cutlines[size_t(i)];
        // from and to are flat lists of x, y pairs, and the shorter one decides: sizes 6 and 5
        // give 5 / 2 = 2 segments, and the odd value left over is ignored. A cutline without a
        // full pair is skipped, which also keeps back() and front() below off empty polygons.
        const size_t n = std::min(cut.from.size(), cut.to.size()) / 2;
        if (n == 0)
            continue;
        std::vector<QPointF> starts;
        std::vector<QPointF> ends;
        for (size_t k = 0; k < n; ++k) {
            starts.emplace_back(cut.from[2 * k], cut.from[2 * k + 1]);
            ends.emplace_back(cut.to[2 * k], cut.to[2 * k + 1]);
        }
        QPolygon s;
        QPolygon e;
        grf_worldToDevicePolygon(starts, s, plot, 2, -1);
        grf_worldToDevicePolygon(ends, e, plot, 2, -1);
        // Joins all segment starts and the last end: three segments give the four points s0, s1,
        // s2, e2. Each inner end is taken to be the next segment's start.
        QPolygon line = s;
        line.append(e.back());
        painter->drawPolyline(line);
        const QPoint first = line.front();
        const QPoint last = line.back();
        // The number is the position in the list plus one, so a skipped cutline leaves a gap and
        // the others keep their numbers.
        grf_drawText(painter, QStringLiteral("%1").arg(i + 1), first.x(), first.y(), plot.width, plot.height,
                     cutlineNumberAnchor(first.x(), first.y(), last.x(), last.y()), 0, TextStatistics);
    }
}

// Lays a dot pattern in the background colour over the plot area when flag 0x80 is set. The gaps
// in the pattern let the picture show through, so this has to come after all other layers.
void dimPlotArea(QPainter* painter, const Plot& plot)
{
    if (!(plot.flags[0] & 0x80))
        return;
    const QRect area = plotAreaRect(plot);
    painter->setClipRect(area);
    painter->fillRect(area, QBrush(backgroundColour(), Qt::Dense4Pattern));
}

// Paints the whole picture onto the device; with a null device it repaints the view's own image
// instead.
void View::paintPlot(Plot* target, QPaintDevice* device)
{
    paintPlotArea(target, device, device ? QSize(device->width(), device->height()) : QSize(), 0);
}

// The band holds only some rows, but pictureSize is that of the whole picture, so every band is
// laid out alike and the bands fit together. The band with top 0 has to come first, as it fixes
// the cursor position the later ones use.
void View::paintPlotRows(Plot* target, QImage& band, QSize pictureSize, int top)
{
    paintPlotArea(target, &band, pictureSize, top);
}

// Paints all layers, either onto a device or, when it is null, into m_image. For a device the
// plot's width and height are set to the picture's layout size during the paint and put back at
// the end; the image is painted at the size the plot already has.
void View::paintPlotArea(Plot* target, QPaintDevice* device, QSize pictureSize, int top)
{
    if (!target)
        return;
    Plot& plot = *target;
    const int savedWidth = plot.width;
    const int savedHeight = plot.height;
    QPainter painter;
    // Device coordinates are clamped at kDeviceLimit: a picture with a
    // larger side (a large page at a printer's resolution, a batch image of
    // a large size) is laid out at a whole fraction of its size and drawn
    // scaled up, lest everything past the limit be left out.
    const int larger = std::max(pictureSize.width(), pictureSize.height());
    // The division rounds up. If the limit were 10000, a side of 10000 would give 1, 10001 and
    // 20000 would give 2, and 20001 would give 3.
    const int scale = larger > kDeviceLimit ? 1 + (larger - 1) / kDeviceLimit : 1;
    if (device) {
        // Rounded up so that the layout, once scaled, still covers the whole picture: a width of
        // 20000 at scale 3 gives 6667, and 6667 * 3 = 20001.
        plot.width = (pictureSize.width() + scale - 1) / scale;
        plot.height = (pictureSize.height() + scale - 1) / scale;
        if (plot.type == PlotTypeXSection || plot.type == PlotTypeMesh)
            plot.transformLevels();
        else if (plot.type == PlotTypeStats)
            plot.transformStats();
        painter.begin(device);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Every layer draws in the picture's coordinates; the device holds
        // its rows from top on.
        if (top != 0)
            painter.translate(0, -top);
        // Set after the translation, so top counts device rows and not layout units: with scale 2
        // and top 300, layout y 200 becomes 400 and lands on row 100 of the band.
        if (scale > 1)
            painter.scale(scale, scale);
    } else {
        if (m_image.isNull())
            return;
        painter.begin(&m_image);
        painter.setRenderHint(QPainter::Antialiasing,
                              Zp5d::Settings::C1D2DPlot::instance().antiAliasGraphics().value());
    }
    QtZpApp* app = application();
    // A picture painted a band at a time shows the point information at the
    // cursor as it was at its first band: the cursor moving meanwhile would
    // tear it across the bands (the window, painted between them, keeps to
    // the cursor).
    if (device && top == 0)
        m_pictureCursor = cursorInView();
    const QPoint cursor = device ? m_pictureCursor : cursorInView();

    // 1-2: the plot area's background.
    const QRect frame = plotAreaRect(plot);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipping(false);
    // Only the plot area is filled; the margins keep what the device or image already holds.
    painter.fillRect(frame, backgroundColour());
    // 3: grid under the data.
    if (gridUnder())
        drawGridAndZeroLines(&painter, plot, app);
    // 4-6: data, titles, axes.
    drawData(&painter, plot, this, app);
    painter.save();
    drawPlotTitles(&painter, plot);
    painter.restore();
    if (plot.flags[0] & (GeneralXAxis | GeneralYAxis))
        drawAxes(&painter, plot, app);
    // 7: grid over the data and axes.
    if (!gridUnder())
        drawGridAndZeroLines(&painter, plot, app);
    // 8: the overlay of the tool open on this view.
    ToolMgr* tools = ToolMgr::instance();
    // There is one tool manager for all views, so the view is compared to keep a tool opened on
    // another view out of this picture.
    if (tools && tools->isOpen && tools->view == this && tools->tool) {
        painter.save();
        tools->tool->paintOverlay(&painter, this);
        painter.restore();
    }
    // 9-10: point information.
    if (showNearestPointInfo) {
        painter.save();
        drawNearestPointInfo(&painter, plot, nearestPointInfo, cursor);
        painter.restore();
    }
    if (showAllPointsInfo) {
        painter.save();
        drawAllPointsInfo(&painter, plot, nearestPointInfo);
        painter.restore();
    }
    // 11: stored cutlines of a mesh plot.
    if (plot.type == PlotTypeMesh) {
        painter.save();
        drawStoredCutlines(&painter, plot, app ? app->cutlineWidth : 1);
        painter.restore();
    }
    // 12: legends.
    if (viewPaintHooks().legends) {
        painter.save();
        viewPaintHooks().legends(&painter, plot, meshMode, fillMode);
        painter.restore();
    }
    // 13: annotation labels, each in its own colour.
    if (plot.flags[0] & GeneralLabels)
        grf_drawLabels(&painter, plot, plot.labels, QColor());
    // 14: the frame, right and bottom edges one pixel in.
    painter.setClipping(false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(foregroundColour());
    painter.setBrush(Qt::NoBrush);
    const Plot::Area inside = plot.frameArea();
    const QPoint corners[4] = {QPoint(inside.left, inside.top), QPoint(inside.right, inside.top),
                               QPoint(inside.right, inside.bottom), QPoint(inside.left, inside.bottom)};
    // Keeps the frame's lines sharp in the window too, where smoothing may have been switched on
    // above.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPolygon(corners, 4);
    // 15: dimming.
    painter.save();
    dimPlotArea(&painter, plot);
    painter.restore();
    painter.end();
    if (device) {
        plot.width = savedWidth;
        plot.height = savedHeight;
    }
}

} // namespace Zp2d
