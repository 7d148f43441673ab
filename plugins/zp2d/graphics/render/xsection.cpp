// The cross-section renderers. The curve takes, at an interface node, the
// value of the region it comes from to end a segment and the value of the
// region it goes into to start the next: the vertical step there is the point
// of the plot. Node counts come from two places (the slot and the device
// list a transform made), so the smaller one is used.

#include <zp2d/graphics/render/xsection.h>

#include <zp2d/graphics/render/axis.h>
#include <zp2d/graphics/render/draw.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/geometry.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zp2d {

namespace {

// Electrode materials take their colour from their regions.
bool isElectrodeMaterial(int id) { return (id >= 50 && id <= 59) || (id >= 150 && id <= 159); }

// Takes a plain function pointer, so the lambdas passed in must not capture anything. The fallback
// colour is used only when there is no settings instance to ask.
QColor preference(QColor (*get)(Zp5d::Settings::CProperties*), Qt::GlobalColor fallback)
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? get(p) : QColor(fallback);
}
QColor foregroundColour()
{
    return preference([](Zp5d::Settings::CProperties* p) { return p->foregroundColor().value(); }, Qt::black);
}
QColor meshColour()
{
    return preference([](Zp5d::Settings::CProperties* p) { return p->meshColor().value(); }, Qt::black);
}
QColor edgeColour()
{
    return preference([](Zp5d::Settings::CProperties* p) { return p->edgeColor().value(); }, Qt::black);
}

// Both corner pixels lie inside the clip, because a QRect built from two points includes them.
// ReplaceClip drops whatever clip the painter had, and the callers here do not put it back.
void clipToPlotArea(QPainter* painter, const Plot& plot)
{
    const Plot::Area a = plot.frameArea();
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), Qt::ReplaceClip);
}

// The level's slot and the number of its nodes that have device points.
struct Cut {
    KTFStructure* slot = nullptr;
    int slotIndex = -1;
    const PlotLevel* level = nullptr;
    // Stays 0 unless a slot was found. Loops bounded by it may index both the slot's points and
    // the level's device points without another check.
    int nodes = 0;
};

// A level out of range or without a slot comes back with a null slot, which callers must test
// before using anything else. The node count is the smallest of the two stated counts and the two
// real vector sizes: with 12 slot points but 10 device points it is 10, and a negative count
// becomes 0.
Cut cutOf(const Plot& plot, int level)
{
    Cut c;
    if (level < 0 || level >= int(plot.levels.size()))
        return c;
    c.level = &plot.levels[size_t(level)];
    c.slotIndex = c.level->slot;
    c.slot = ktf_slot(c.slotIndex);
    if (!c.slot)
        return c;
    c.nodes = std::max(0, std::min({c.slot->pointCount, int(c.slot->points.size()), c.level->devicePointCount,
                                    int(c.level->devicePoints.size())}));
    return c;
}

// A node without a list reads as an empty one, the same as a node in no region. The empty vector
// is static so that the returned reference outlives the call.
const std::vector<KTFNodeValues>& entries(const Cut& c, int node)
{
    static const std::vector<KTFNodeValues> none;
    const std::vector<KTFNodeValues>* list = ktf_nodevalues(c.slotIndex, node);
    return list ? *list : none;
}

// The first material of node a's list that node e also has and that differs
// from prev; prev when that is the only shared one; -1 (no band) when the two
// share none.
int bandMaterial(const std::vector<KTFNodeValues>& a, const std::vector<KTFNodeValues>& e, int prev, bool* shared)
{
    *shared = false;
    for (const KTFNodeValues& x : a) {
        const bool inE = std::any_of(e.begin(), e.end(), [&](const KTFNodeValues& y) { return y.material == x.material; });
        if (!inE)
            continue;
        *shared = true;
        if (x.material != prev)
            return x.material;
    }
    // Reached both when prev is the only shared material and when nothing is shared. Only the
    // shared flag tells these apart, so the caller must test it before using the result.
    return prev;
}

// Electrode materials first ask the region service for a colour. If that gives no valid colour, or
// the material is not an electrode, the colour comes from the materials settings under the
// resolved name, where a missing entry is added.
QColor materialColour(const Cut& c, int material)
{
    MaterialInfo info;
    info.id = material;
    info.resolve(ById);
    QColor colour;
    if (isElectrodeMaterial(material)) {
        const auto* describeRegion = Zp5d::registry().find<PlotDescribeRegionKind>();
        for (KTFRegion& region : c.slot->regions) {
            if (region.material != material || !describeRegion)
                continue;
            // Text and colour start afresh for each region, so a matching region that gets no
            // answer replaces an earlier valid colour with an invalid one and leads to the
            // settings colour.
            QString text;
            QColor answer;
            (*describeRegion)(&region, -101, &text, &answer);
            colour = answer; // the last region's answer counts
        }
    }
    if (colour.isValid())
        return colour;
    // The materials section's subscribers only mark views for a redraw, so a
    // new entry made during the paint does not paint again from inside it.
    Zp5d::Settings::CMaterials& materials = Zp5d::Settings::CMaterials::instance();
    if (Zp5d::Settings::CMaterialEntry* entry = materials.findMaterial(info.name))
        return entry->color().value();
    return materials.addMaterial(info.name).color().value();
}

// log10 of the magnitude for a logarithmic quantity (the log-zero value for 0).
double displayed(const Plot& plot, bool logarithmic, double v)
{
    // The sign is lost on a logarithmic quantity: -1000 and 1000 both give 3. Zero needs its own
    // branch because its logarithm is minus infinity.
    if (!logarithmic)
        return v;
    return v == 0.0 ? plot.logZeroValue() : std::log10(std::fabs(v));
}

// A column beyond the entry's values reads as 0, which displayed() then turns into the log-zero
// value for a logarithmic quantity.
double valueOf(const KTFNodeValues& entry, int column)
{
    return column >= 0 && size_t(column) < entry.values.size() ? entry.values[size_t(column)] : 0.0;
}

} // namespace

void xsec_draw_materials(QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & XSectionMaterials) || level > 0)
        return;
    const Cut c = cutOf(plot, level);
    if (!c.slot)
        return;
    clipToPlotArea(painter, plot);
    painter->setPen(QPen(foregroundColour()));
    const Plot::Area area = plot.plotArea();
    int prev = -1;
    for (int e = 1; e < c.nodes; ++e) {
        const int a = e - 1;
        bool shared = false;
        // With node lists {3}, {3, 7}, {7} the first band gets 3 and the second 7, since 3 is
        // missing from the last node. If two neighbours both hold {3, 7} and the band before was
        // 3, prev steers the choice to 7.
        const int material = bandMaterial(entries(c, a), entries(c, e), prev, &shared);
        if (!shared)
            continue;
        const QColor colour = materialColour(c, material);
        painter->setPen(QPen(colour));
        painter->setBrush(QBrush(colour, Qt::SolidPattern));
        const int xa = c.level->devicePoints[a].x();
        const int xe = c.level->devicePoints[e].x();
        // Neighbouring bands meet at the x of their common node. The outline pen has the band's
        // own colour, so no foreign line shows between them.
        const QPoint band[4] = {{xa, area.top}, {xe, area.top}, {xe, area.bottom + 1}, {xa, area.bottom + 1}};
        painter->drawPolygon(band, 4, Qt::OddEvenFill);
        prev = material;
    }
}

void xsec_draw_curves(XSectionDrawer* drawer, QPainter* painter, const Plot& plot, int level)
{
    bool marks = plot.flags[1] & XSectionMarks;
    bool lines = plot.flags[1] & XSectionLines;
    const Cut c = cutOf(plot, level);
    if (!c.slot)
        return;
    // The level's own switches count only when the plot asks for both marks and lines. With just
    // one of the flags set, that one is drawn whatever the level says.
    if (marks && lines) {
        marks = c.level->symbolsOn;
        lines = c.level->linesOn;
    }
    if (!marks && !lines)
        return;
    const double shift = xsec_levelshift(plot, level);
    clipToPlotArea(painter, plot);
    PlotMonitor* app = drawer ? drawer->app : nullptr;
    const XSectionDisplay& display = plot.display.xsection;
    const int quantityCount = std::max(0, display.quantityCount);
    const int n = c.nodes;
    std::vector<QPointF> run;
    for (int i = 0; i < quantityCount; ++i) {
        const int id = size_t(i) < display.quantities.size() ? display.quantities[size_t(i)] : 0;
        ImpurityInfo info;
        info.id = id;
        info.resolve(ById);
        // The position of the id in the slot's list is also the column in every node's values. A
        // quantity the slot does not hold is skipped.
        const auto it = std::find(c.slot->quantityIds.begin(), c.slot->quantityIds.end(), id);
        if (it == c.slot->quantityIds.end())
            continue;
        const int column = int(it - c.slot->quantityIds.begin());

        // The style is the quantity's place in the list, drawn or not.
        QColor colour = foregroundColour();
        int marker = i % kMarkerShapeCount;
        Qt::PenStyle penStyle = Qt::SolidLine;
        if (const auto* style = Zp5d::registry().find<PlotSequenceStyleKind>())
            (*style)(plot, level, i, &colour, &marker, &penStyle);
        // Starts from the painter's current pen, so width and other attributes carry over from
        // earlier drawing; only colour and style are replaced.
        QPen pen = painter->pen();
        pen.setColor(colour);
        pen.setStyle(penStyle);
        painter->setPen(pen);
        // The modulo is repeated because the style service may have replaced the marker with a
        // number past the last shape.
        if (app && app->shiftTable)
            app->shiftTable->markerShape = marker % kMarkerShapeCount;

        // A node in no region breaks the curve: the segments on both its
        // sides are left out and the curve goes on in a new run.
        auto flush = [&]() {
            if (!run.empty())
                grf_drawCurve(app, painter, plot, run.data(), int(run.size()), info.logarithmic ? 1 : 0, lines, marks,
                              -1);
            run.clear();
        };
        // Each interval between two nodes adds two points, its start and its end, so n nodes that
        // all have values give 2(n - 1) points. At an interface node the end of one interval and
        // the start of the next share x but may differ in y, which makes the vertical step. Fewer
        // than two nodes add nothing.
        for (int b = 0; b + 1 < n; ++b) {
            const std::vector<KTFNodeValues>& here = entries(c, b);
            const std::vector<KTFNodeValues>& next = entries(c, b + 1);
            if (here.empty() || next.empty()) {
                flush();
                continue;
            }
            double s = 0.0;
            double t = 0.0;
            // Leaving an interface node: from {3, 7} to {7} the first materials differ, so the
            // start takes the second entry, the value in 7. From {3, 7} to {3} they agree and the
            // first entry is used. The end value is the next node's first entry, so the order of
            // the lists matters.
            if (here.size() >= 2) {
                s = valueOf(here[0].material != next[0].material ? here[1] : here[0], column);
                t = valueOf(next[0], column);
            } else if (next.size() >= 2) {
                // Arriving at an interface node from a single region: from {3} to {3, 7} the end
                // takes the value in 3, and from {7} to {3, 7} the second entry, again the side
                // the curve comes from.
                s = valueOf(here[0], column);
                t = valueOf(next[0].material == here[0].material ? next[0] : next[1], column);
            } else {
                s = valueOf(here[0], column);
                t = valueOf(next[0], column);
            }
            run.emplace_back(shift + c.slot->points[size_t(b)].x, displayed(plot, info.logarithmic, s));
            run.emplace_back(shift + c.slot->points[size_t(b + 1)].x, displayed(plot, info.logarithmic, t));
        }
        // Draws the last run, which no break has ended. Clearing it also keeps its points out of
        // the next quantity's curve.
        flush();
    }
}

void xsec_draw_nodes(QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & XSectionNodeLines))
        return;
    const Cut c = cutOf(plot, level);
    if (!c.slot)
        return;
    clipToPlotArea(painter, plot);
    // A single cut uses the mesh colour from the settings; with several, each level has its own
    // sequence colour so that their node lines can be told apart.
    const QColor colour =
        plot.levels.size() == 1 ? meshColour() : Zp5d::Settings::CSequenceColors::instance().colorFor(level);
    painter->setPen(QPen(QBrush(colour), 1, Qt::SolidLine));
    const Plot::Area area = plot.plotArea();
    for (int i = 0; i < c.nodes; ++i) {
        const int x = c.level->devicePoints[i].x();
        painter->drawLine(x, area.top, x, area.bottom + 1);
    }
}

void xsec_draw_interfaces(XSectionDrawer* drawer, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & XSectionInterfaceLines))
        return;
    const Cut c = cutOf(plot, level);
    if (!c.slot)
        return;
    clipToPlotArea(painter, plot);
    QPen pen = painter->pen();
    pen.setWidth(drawer && drawer->app ? drawer->app->edgeWidth : 1);
    pen.setColor(edgeColour());
    painter->setPen(pen);
    const Plot::Area area = plot.plotArea();
    for (int i = 0; i < c.nodes; ++i) {
        // Two or more entries mark a node where regions meet, the same nodes at which the curves
        // can step.
        if (entries(c, i).size() < 2)
            continue;
        const int x = c.level->devicePoints[i].x();
        painter->drawLine(x, area.top, x, area.bottom + 1);
    }
    grf_resetPen(painter);
}

void xsec_draw_axes(QPainter* painter, const Plot& plot)
{
    const Plot::Area a = plot.plotArea();
    QPoint p1(a.left, a.top);
    QPoint p2(a.right + 1, a.bottom + 1);
    // Axis minimums are read at p1 and maximums at p2, so exchanging one coordinate of the corners
    // turns that axis round and leaves the other alone.
    if (plot.isAxisReversed(0)) {
        const int x = p1.x();
        p1.setX(p2.x());
        p2.setX(x);
    }
    if (plot.isAxisReversed(1)) {
        const int y = p1.y();
        p1.setY(p2.y());
        p2.setY(y);
    }
    Axis x;
    Axis left;
    Axis right;
    x.title = plot.axisTitle(0);
    left.title = plot.axisTitle(1);
    right.title = plot.axisTitle(2);
    QPointF w1;
    QPointF w2;
    grf_deviceToWorld(p1, &w1, plot, 2, -1, false);
    grf_deviceToWorld(p2, &w2, plot, 2, -1, false);
    x.min = w1.x();
    x.max = w2.x();
    x.log = 0;

    // A quantity counts here even if no slot holds it, since only the plot's list is looked at.
    bool anyLog = false;
    bool anyLinear = false;
    const XSectionDisplay& display = plot.display.xsection;
    for (int i = 0; i < std::max(0, display.quantityCount); ++i) {
        ImpurityInfo info;
        info.id = size_t(i) < display.quantities.size() ? display.quantities[size_t(i)] : 0;
        info.resolve(ById);
        (info.logarithmic ? anyLog : anyLinear) = true;
    }
    // Overwrites w1 and w2, so the x range must have been taken from them before. The scale is 0
    // for linear and 1 for logarithmic, and goes into both the conversion and the axis.
    auto yAxis = [&](Axis& axis, int scale) {
        grf_deviceToWorld(p1, &w1, plot, scale, -1, false);
        grf_deviceToWorld(p2, &w2, plot, scale, -1, false);
        axis.min = w1.y();
        axis.max = w2.y();
        axis.log = scale;
    };
    Axis* y1 = nullptr;
    Axis* y2 = nullptr;
    // With both kinds present, linear goes left and logarithmic right. A single kind always takes
    // the left axis and its title, and with no quantities both pointers stay null.
    if (anyLog && anyLinear) {
        yAxis(left, 0);
        yAxis(right, 1);
        y1 = &left;
        y2 = &right;
    } else if (anyLog) {
        yAxis(left, 1);
        y1 = &left;
    } else if (anyLinear) {
        yAxis(left, 0);
        y1 = &left;
    }
    AxisTicker ticker;
    // The mask drops the top four bits of the flag word before it is passed on.
    Axis::drawTexts(ticker, painter, plot, &x, y1, y2, plot.flags[0] & 0x0FFFFFFF);
}

void xsec_draw(XSectionDrawer* drawer, QPainter* painter, const Plot& plot)
{
    // The order within a level matters: the filled bands come first, as they would cover curves
    // and lines drawn before them. For the same reason only level 0 paints bands, so later levels
    // leave earlier curves visible.
    for (int i = 0; i < int(plot.levels.size()); ++i) {
        xsec_draw_materials(painter, plot, i);
        xsec_draw_curves(drawer, painter, plot, i);
        xsec_draw_nodes(painter, plot, i);
        xsec_draw_interfaces(drawer, painter, plot, i);
    }
    // Either flag is enough to draw the axes, once and after all levels.
    if (plot.flags[0] & (GeneralXAxis | GeneralYAxis))
        xsec_draw_axes(painter, plot);
}

} // namespace Zp2d
