// The 2D mesh plot's layer order, its axes and its structural layers: the
// mesh, edges, point cloud and material regions. Node and region indices come
// from files and from device lists that a failed transform may leave short, so
// every index is checked before it is read; region colours are looked up once
// per region, not per triangle.

#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/graphics/render/axis.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshlayers.h>
#include <zp2d/graphics/render/surface3d.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Zp2d {

namespace {

// Returns a reference into the shared colour table, so no colour is copied per call. Numbers read
// from a file go through wrap30 first; level numbers come straight from the level loop.
const QColor& sequenceColour(int n)
{
    return Zp5d::Settings::CSequenceColors::instance().colorFor(n);
}

// Falls back to black when no properties instance exists, so drawing needs no null check of its
// own; edgeColour follows the same rule.
QColor meshColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->meshColor().value() : QColor(Qt::black);
}

QColor edgeColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->edgeColor().value() : QColor(Qt::black);
}

// A preference colour with one level, the level's sequence colour with more.
QColor levelColour(const Plot& plot, int level, const QColor& single)
{
    return plot.levels.size() <= 1 ? single : sequenceColour(level);
}

void clipToPlotArea(QPainter* painter, const Plot& plot)
{
    const Plot::Area a = plot.frameArea();
    // Both corners belong to the rectangle, as QRect built from two points is inclusive.
    // ReplaceClip drops whatever clip an earlier layer left instead of intersecting with it, so
    // each layer can call this without regard to what ran before.
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), Qt::ReplaceClip);
}

// The level's slot and its device points, with the number of points that are
// safe to index (a transform that failed may have left the list short).
struct LevelData {
    KTFStructure* slot = nullptr;
    const QPoint* points = nullptr;
    int pointCount = 0;
};

// A bad level or an empty slot comes back with a null slot, which callers must test before use.
// The points pointer looks into the plot's own list and is valid only while that list is
// unchanged.
LevelData levelData(const Plot& plot, int level)
{
    LevelData d;
    if (level < 0 || level >= int(plot.levels.size()))
        return d;
    const PlotLevel& l = plot.levels[size_t(level)];
    d.slot = ktf_slot(l.slot);
    d.points = l.devicePoints.constData();
    // The smallest of three counts wins: the recorded count, the device list and, below, the
    // slot's nodes. With 100 recorded, 80 in the list and 90 nodes, indices 0 to 79 may be read. A
    // negative recorded count becomes 0.
    d.pointCount = std::max(0, std::min(l.devicePointCount, int(l.devicePoints.size())));
    if (d.slot)
        d.pointCount = std::min(d.pointCount, int(d.slot->points.size()));
    return d;
}

// The triangle list for the plot's orientation, with its safe length.
const std::vector<KTFTriangle>& orientedTriangles(const Plot& plot, const KTFStructure& s, int* count)
{
    // The count is held to the list actually chosen, since the two lists may differ in length from
    // each other and from triangleCount.
    const std::vector<KTFTriangle>& list = plot.isAxisReversed(1) ? s.triangles : s.trianglesAlt;
    *count = std::max(0, std::min(s.triangleCount, int(list.size())));
    return list;
}

// On false, some of the corners may already have been written, so the output is usable only after
// true.
bool triangleCorners(const KTFTriangle& t, const LevelData& d, QPoint out[3])
{
    const int ids[3] = {t.point0, t.point1, t.point2};
    for (int c = 0; c < 3; ++c) {
        if (ids[c] < 0 || ids[c] >= d.pointCount)
            return false;
        out[c] = d.points[ids[c]];
    }
    return true;
}

// Sequence colours are indexed by a number from the file, which may be negative.
int wrap30(int n)
{
    // The remainder in C++ takes the sign of the dividend: -1 stays -1 here and becomes kCount - 1
    // on the next line, while kCount itself becomes 0.
    const int m = n % Zp5d::Settings::CSequenceColors::kCount;
    return m < 0 ? m + Zp5d::Settings::CSequenceColors::kCount : m;
}

// The region legend of the plot and, per region of one slot, the colour of
// the first legend item whose text is the region's description.
struct RegionColours {
    // names and colours are parallel lists filled by build. The three lists after them are indexed
    // by region number and filled by describe, which must run after build because it searches
    // names.
    QStringList names;
    std::vector<QColor> colours;
    std::vector<QColor> byRegion;
    std::vector<bool> matched;
    std::vector<QString> texts;

    // False means the legend has no items. Fills and the point cloud stop there; outlines carry
    // on, with no region matched.
    bool build(const Plot& plot) { return plot.regionLegendItems(names, colours) > 0; }

    // Resizes the per-region lists to the slot's regions before filling them, so a second call
    // leaves nothing behind from another slot. A null slot gives empty lists, and has() is then
    // false for any region.
    void describe(KTFStructure* s, int selector)
    {
        const size_t n = s ? s->regions.size() : 0;
        byRegion.assign(n, QColor());
        matched.assign(n, false);
        texts.assign(n, QString());
        const auto* describeRegion = Zp5d::registry().find<PlotDescribeRegionKind>();
        // The first entry of each name, found once for all the regions.
        QHash<QString, int> entryOf;
        entryOf.reserve(names.size());
        // Runs backwards because inserting an existing key replaces its value, so the lowest index
        // is the one that stays. For the names A, B, A the entry for A is first 2 and finally 0.
        for (int k = names.size() - 1; k >= 0; --k)
            entryOf.insert(names[k], k);
        for (size_t r = 0; r < n; ++r) {
            QString text;
            QColor own;
            if (describeRegion)
                (*describeRegion)(&s->regions[r], selector, &text, &own);
            texts[r] = text;
            const int at = entryOf.value(text, -1);
            // -1 marks a text that is not in the legend. The size test covers a colour list
            // shorter than the name list.
            if (at >= 0 && size_t(at) < colours.size()) {
                byRegion[r] = colours[size_t(at)];
                matched[r] = true;
            }
        }
    }

    // Guards byRegion: callers index it only after this returns true. It is also false for every
    // region while describe has not run, which the drawing loops rely on.
    bool has(int region) const { return region >= 0 && size_t(region) < matched.size() && matched[size_t(region)]; }
};

// Skips the painter call when the colour is unchanged, which matters in loops over triangles. The
// pen passed in must be the one the painter currently holds, or the early return would leave a
// different pen active.
void setPenColour(QPainter* painter, QPen& pen, const QColor& colour)
{
    if (pen.color() == colour)
        return;
    pen.setColor(colour);
    painter->setPen(pen);
}

bool meshUnder()
{
    return Zp5d::Settings::C1D2DDraw::instance().meshUnder().value();
}

} // namespace

// The renderer borrows from the monitor: plots points at the monitor's own member, so the monitor
// must outlive it. Without a monitor, both members keep their defaults.
MeshRenderer::MeshRenderer(PlotMonitor* monitor) : app(monitor)
{
    if (monitor) {
        plots = &monitor->plots;
        shiftTable = monitor->shiftTable;
    }
}

// A coarse test that leaves the exact cut to the clip. A point counts when its x or its y is in
// range, so a line from (-10, 300) to (900, 300) across an 800 by 600 plot is kept although both
// ends lie outside. Points such as (-10, -10) do not count, and an empty list gives false.
bool mesh_pointsVisible(const QPoint* points, int n, int width, int height)
{
    for (int i = 0; i < n; ++i) {
        const QPoint& p = points[i];
        if ((p.x() >= 0 && p.x() <= width) || (p.y() >= 0 && p.y() <= height))
            return true;
    }
    return false;
}

void mesh_draw(MeshRenderer* renderer, QPainter* painter, Plot* plot, const int* viewMode, const int* solidKind)
{
    if (!renderer || !painter || !plot)
        return;
    // Stored before any layer runs, because the mesh and point cloud layers read both modes from
    // the renderer. Null pointers select the defaults, so no mode carries over from an earlier
    // call.
    renderer->viewMode = viewMode ? *viewMode : ViewSolid;
    renderer->solidKind = solidKind ? *solidKind : SolidMaterials;
    // The surface replaces the whole 2D stack, including the junctions.
    if (plot->flags[1] & MeshShowThreeD) {
        mesh_draw_surface3d(renderer, painter, *plot);
        return;
    }
    // Read once so that both tests in the loop agree and the outlines are drawn exactly once per
    // level, either beneath the fills or on top of them.
    const bool under = meshUnder();
    const int levels = int(plot->levels.size());
    // Later calls paint over earlier ones, so this order decides what stays visible. A level is
    // finished before the next begins: fills of level 1 can cover lines of level 0. Each layer
    // tests its own flag or leaves early, so the calls here are unconditional.
    for (int i = 0; i < levels; ++i) {
        if (under)
            mesh_draw_mesh(renderer, painter, *plot, i, MeshOutlines);
        mesh_draw_materials(renderer, painter, *plot, i);
        mesh_draw_pointCloud(renderer, painter, *plot, i);
        mesh_draw_contours(painter, *plot, i);
        mesh_draw_light(renderer, painter, *plot, i);
        if (!under)
            mesh_draw_mesh(renderer, painter, *plot, i, MeshOutlines);
        mesh_draw_edges(renderer, painter, *plot, i);
        mesh_draw_vectors(renderer, painter, *plot, i);
        mesh_draw_electrodes(renderer, painter, *plot, i);
        mesh_draw_lines(renderer, painter, *plot, i);
        mesh_draw_blobs(renderer, painter, *plot, i);
        mesh_draw_overlayLines(renderer, painter, *plot, i);
    }
    // Drawn once after the last level, so no level's fill can cover it.
    mesh_draw_junctions(renderer, painter, *plot);
}

// The axis ranges are worked back from the pixels of the plot area, not taken from stored limits,
// so the numbers fit the mapping the layers were drawn with.
void mesh_draw_axes(QPainter* painter, const Plot& plot)
{
    Axis axes[3];
    for (int i = 0; i < 3; ++i) {
        axes[i].min = 0.0;
        axes[i].max = 0.0;
        axes[i].log = -1;
        axes[i].title = plot.axisTitle(i);
    }
    const Plot::Area a = plot.plotArea();
    int left = a.left;
    int top = a.top;
    // The area's right and bottom are its last pixels, so the far edge is one further: an area
    // from 100 to 499 is 400 pixels wide and ends at 500.
    int right = a.right + 1;
    int bottom = a.bottom + 1;
    // On a reversed axis the minimum is read at the opposite edge, so x takes it from the right.
    // The swap has to come before the two conversions below.
    if (plot.isAxisReversed(0))
        std::swap(left, right);
    if (plot.isAxisReversed(1))
        std::swap(top, bottom);
    QPointF first;
    QPointF second;
    grf_deviceToWorld(QPoint(left, top), &first, plot, 2, 0, false);
    grf_deviceToWorld(QPoint(right, bottom), &second, plot, 2, 0, false);
    axes[0].min = first.x();
    axes[0].max = second.x();
    axes[0].log = 0;
    axes[1].min = first.y();
    axes[1].max = second.y();
    axes[1].log = 0;
    AxisTicker ticker;
    if (plot.flags[0] & GeneralXAxis)
        linAxisNbrs(ticker, painter, plot, axes[0], 0);
    if (plot.flags[0] & GeneralYAxis)
        linAxisNbrs(ticker, painter, plot, axes[1], 1);
    if (plot.flags[0] & GeneralXLabel)
        axes[0].drawTitle(painter, plot, 0);
    if (plot.flags[0] & GeneralYLabel)
        axes[1].drawTitle(painter, plot, 1);
}

// One loop serves three kinds: plain outlines, fills coloured by each triangle's mark, and fills
// coloured through the region legend. mesh_draw asks for the outlines and mesh_draw_materials for
// the fills. Only the outlines depend on the show-mesh flag; a legend fill needs at least one
// legend item.
void mesh_draw_mesh(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level, int kind)
{
    if (kind == MeshOutlines && !(plot.flags[1] & MeshShowMesh))
        return;
    RegionColours regions;
    if (kind == MeshFillByMaterial && !regions.build(plot))
        return;
    const bool outlines = kind == MeshOutlines || (plot.flags[1] & MeshShowMesh);

    clipToPlotArea(painter, plot);
    const QColor single = meshColour();
    // Width 0 is Qt's cosmetic pen, one pixel wide under any painter scaling.
    QPen pen(levelColour(plot, level, single), 0);
    painter->setPen(pen);

    const LevelData d = levelData(plot, level);
    if (!d.slot)
        return;
    int count = 0;
    const std::vector<KTFTriangle>& list = orientedTriangles(plot, *d.slot, &count);
    if (count == 0) {
        // The message is for a level that has nodes but no triangles; a level without usable
        // points returns silently.
        if (d.pointCount > 0)
            std::fputs("No mesh present!\n", stderr);
        return;
    }

    if (kind != MeshFillByMaterial)
        regions.build(plot);
    const int viewMode = renderer ? renderer->viewMode : ViewSolid;
    const int solidKind = renderer ? renderer->solidKind : SolidMaterials;
    // In the two solid views the outlines keep the level's colour set above. In the other views
    // they may take region colours.
    const bool regionPens = kind == MeshOutlines && viewMode != ViewSolid && viewMode != ViewSolidMeshed;
    // Describing the regions is done only where their colours will be used. The fill always
    // matches by material, while the outlines follow the selector chosen in the plot.
    if (kind == MeshFillByMaterial)
        regions.describe(d.slot, kSelectorMaterial);
    else if (regionPens && solidKind != SolidContours)
        regions.describe(d.slot, plot.display.mesh.regions.selector);
    // Until a region colour matched, the invalid colour (drawn black) is in use.
    QColor current;
    // Needed for a first triangle without a match: its colour equals the still invalid current
    // colour, so the comparison alone would leave the brush unset.
    bool brushSet = false;

    QPoint p[3];
    const int width = plot.width;
    const int height = plot.height;
    for (int i = 0; i < count; ++i) {
        const KTFTriangle& t = list[size_t(i)];
        if (!triangleCorners(t, d, p) || !mesh_pointsVisible(p, 3, width, height))
            continue;
        if (kind == MeshFillBySequence || kind == MeshFillByMaterial) {
            // Starting from the current colour makes an unmatched region keep that of the triangle
            // before it. If region 0 is red and region 1 has no match, a triangle of region 1 is
            // black when it comes first and red after one of region 0.
            QColor colour = current;
            if (kind == MeshFillBySequence)
                colour = sequenceColour(wrap30(t.mark));
            else if (regions.has(t.region))
                colour = regions.byRegion[size_t(t.region)];
            if (colour != current || !brushSet) {
                current = colour;
                const QColor drawn = current.isValid() ? current : QColor(Qt::black);
                pen.setColor(drawn);
                painter->setPen(pen);
                painter->setBrush(QBrush(drawn, Qt::SolidPattern));
                brushSet = true;
            }
            painter->drawPolygon(p, 3, Qt::OddEvenFill);
        } else if (regionPens) {
            // With contours, all outlines use the single mesh colour. Otherwise an unmatched
            // region is black until some region has matched, and after that it keeps the pen as it
            // is.
            if (solidKind == SolidContours)
                setPenColour(painter, pen, single);
            else if (regions.has(t.region))
                setPenColour(painter, pen, regions.byRegion[size_t(t.region)]);
            else if (!current.isValid())
                setPenColour(painter, pen, QColor(Qt::black));
            if (regions.has(t.region))
                current = regions.byRegion[size_t(t.region)];
        }
        if (outlines) {
            // A polyline through three points draws two sides; the line after it closes the
            // triangle.
            painter->drawPolyline(p, 3);
            painter->drawLine(p[2], p[0]);
        }
    }
}

void mesh_draw_edges(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowEdges))
        return;
    const QColor colour = levelColour(plot, level, edgeColour());
    const int width = renderer && renderer->app ? renderer->app->edgeWidth : 1;
    painter->setPen(QPen(QBrush(colour), width, Qt::SolidLine));
    clipToPlotArea(painter, plot);
    const LevelData d = levelData(plot, level);
    if (d.slot) {
        const int count = std::max(0, std::min(d.slot->edgeCount, int(d.slot->edges.size())));
        QPoint p[2];
        for (int i = 0; i < count; ++i) {
            const KTFEdge& e = d.slot->edges[size_t(i)];
            // A node index from the file may exceed the device list even when the edge itself is
            // in range, so both ends are tested before either is read.
            if (e.point0 < 0 || e.point0 >= d.pointCount || e.point1 < 0 || e.point1 >= d.pointCount)
                continue;
            p[0] = d.points[e.point0];
            p[1] = d.points[e.point1];
            if (mesh_pointsVisible(p, 2, plot.width, plot.height))
                painter->drawLine(p[0], p[1]);
        }
    }
    grf_resetPen(painter);
}

// Dots are drawn from triangle corners, not from the node list. A node shared by several triangles
// is painted once for each, the last one deciding its colour, and a node in no triangle is not
// shown. Without legend items nothing is drawn.
void mesh_draw_pointCloud(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowPointCloud))
        return;
    clipToPlotArea(painter, plot);
    RegionColours regions;
    if (!regions.build(plot))
        return;
    const LevelData d = levelData(plot, level);
    if (!d.slot || d.pointCount == 0)
        return;
    int count = 0;
    const std::vector<KTFTriangle>& list = orientedTriangles(plot, *d.slot, &count);
    if (count == 0)
        return;
    // Point clouds of millions of nodes: 2-pixel dots stay visible when printed.
    constexpr int kPointCloudPenWidth = 2;
    QPen pen(QBrush(Qt::black), kPointCloudPenWidth);
    painter->setPen(pen);
    const int solidKind = renderer ? renderer->solidKind : SolidMaterials;
    if (solidKind != SolidContours)
        regions.describe(d.slot, plot.display.mesh.regions.selector);
    QPoint p[3];
    for (int i = 0; i < count; ++i) {
        const KTFTriangle& t = list[size_t(i)];
        if (!triangleCorners(t, d, p) || !mesh_pointsVisible(p, 3, plot.width, plot.height))
            continue;
        // An unmatched region keeps the pen of the triangle before it, black at the start. With
        // contours, no region is described and all dots stay black.
        if (solidKind != SolidContours && regions.has(t.region))
            setPenColour(painter, pen, regions.byRegion[size_t(t.region)]);
        painter->drawPoints(p, 3);
    }
}

// Two selectors are handed to mesh_draw_mesh, which colours triangle by triangle. For the others,
// each region is drawn as polygons built from its boundary nodes.
void mesh_draw_materials(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowMaterials))
        return;
    const int selector = plot.display.mesh.regions.selector;
    if (selector == kSelectorUserData) {
        mesh_draw_mesh(renderer, painter, plot, level, MeshFillBySequence);
        return;
    }
    if (selector == kSelectorTriangle) {
        mesh_draw_mesh(renderer, painter, plot, level, MeshFillByMaterial);
        return;
    }
    RegionColours regions;
    if (!regions.build(plot))
        return;
    const LevelData d = levelData(plot, level);
    if (!d.slot)
        return;
    regions.describe(d.slot, selector);
    const int style = plot.display.mesh.regions.style;
    const bool hasTriangles = d.slot->triangleCount > 0;
    QPolygon polygon;
    for (size_t r = 0; r < d.slot->regions.size(); ++r) {
        const KTFRegion& region = d.slot->regions[r];
        QColor colour;
        if (regions.has(int(r))) {
            // Without a match the colour stays invalid; the region is reported and its polygon
            // still drawn.
            colour = regions.byRegion[r];
        } else {
            std::fprintf(stderr, "Can't get color for region '%s'\n", qPrintable(regions.texts[r]));
        }
        // Without triangles the shapes come from the stored outlines, each loop carrying its own
        // closed flag. With triangles they come from the region's node list, where one flag holds
        // for the whole region.
        if (!hasTriangles) {
            for (const KTFLoop& loop : region.outlines) {
                polygon.clear();
                for (int node : loop.points)
                    if (node >= 0 && node < d.pointCount)
                        polygon << d.points[node];
                mesh_draw_regionPolygon(renderer, painter, plot, level, polygon, style, loop.closed, colour);
            }
            continue;
        }
        const int n = std::max(0, std::min(region.pointIdCount, int(region.pointIds.size())));
        if (n == 0)
            continue;
        polygon.clear();
        // The node list may hold several loops in a row, each ending where its first node repeats.
        // In 4, 7, 9, 4, 12, 15, 12 the second 4 closes the first loop and 12 opens the next. -1
        // means that the next usable node starts a loop.
        int loopFirst = -1;
        for (int k = 0; k < n; ++k) {
            const int node = region.pointIds[size_t(k)];
            if (node < 0 || node >= d.pointCount)
                continue;
            polygon << d.points[node];
            if (loopFirst < 0) {
                loopFirst = node;
                continue;
            }
            if (node != loopFirst)
                continue;
            loopFirst = -1; // the loop closed; the next node starts another
            if (style == 1 || style == 2) {
                // The last point repeats the first, so dropping it leaves an open line: 4, 7, 9, 4
                // becomes 4, 7, 9.
                if (!region.closed)
                    polygon.removeLast();
                mesh_draw_regionPolygon(renderer, painter, plot, level, polygon, style, region.closed, colour);
                polygon.clear();
            }
        }
        // Other styles collect all loops in one polygon and draw it once, so that the odd-even
        // rule turns a loop inside another into a hole. Drawn one by one, the inner loop would be
        // filled as well.
        if (style != 1 && style != 2 && !polygon.isEmpty()) {
            if (!region.closed)
                polygon.removeLast();
            mesh_draw_regionPolygon(renderer, painter, plot, level, polygon, style, region.closed, colour);
        }
    }
}

// Style 1 draws the line, style 2 the line with a marker at each point, and style 0 fills a closed
// shape or strokes an open one; other styles draw nothing. The fill argument matters only to style
// 0. The pen is reset on leaving, so callers must not count on theirs.
void mesh_draw_regionPolygon(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level,
                             const QPolygon& polygon, int style, bool fill, const QColor& colour)
{
    clipToPlotArea(painter, plot);
    painter->setPen(QPen(colour, 0));
    painter->setBrush(QBrush(colour, Qt::SolidPattern));
    const int n = polygon.size();
    if (style == 1) {
        grf_drawPolyline(painter, polygon, n, false);
    } else if (style == 2) {
        const Plot::Area a = plot.plotArea();
        // A marker a seventieth of the plot area stays readable at any size.
        constexpr int kRegionMarkerDivisor = 70;
        // Integer division: an area of 700 by 490 pixels gives markers of 10 by 7.
        const QSize size((a.right - a.left + 1) / kRegionMarkerDivisor, (a.bottom - a.top + 1) / kRegionMarkerDivisor);
        grf_drawPolyline(painter, polygon, n, false);
        // Levels beyond the number of shapes start over at the first one; the added count keeps
        // the result from being negative.
        const int shape = ((level % kMarkerShapeCount) + kMarkerShapeCount) % kMarkerShapeCount;
        if (renderer && renderer->shiftTable)
            renderer->shiftTable->markerShape = shape;
        for (int i = 0; i < n; ++i)
            grf_drawmark(shape, painter, polygon[i], size);
    } else if (style == 0) {
        if (!fill) {
            // Open outlines (electrodes) would vanish among filled areas at 1 pixel.
            constexpr int kOpenOutlineWidth = 3;
            QPen pen = painter->pen();
            pen.setWidth(kOpenOutlineWidth);
            painter->setPen(pen);
            painter->drawPolyline(polygon.constData(), n);
            pen.setWidth(1);
            painter->setPen(pen);
        } else {
            // An outline pen would widen the fill beyond its boundary and into the neighbouring
            // regions.
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(polygon.constData(), n, Qt::OddEvenFill);
        }
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
