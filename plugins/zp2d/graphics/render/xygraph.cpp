// XY graph drawing: the curves of a level's bias set on Cartesian, polar or
// Smith coordinates, and the axes and grids of the whole graph.

#include <zp2d/graphics/render/xygraph.h>

#include <zp2d/graphics/render/axis.h>
#include <zp2d/graphics/render/cie.h>
#include <zp2d/graphics/render/draw.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/palette.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace Zp2d {

namespace {

// The general flag bits 28 to 31 are not axis flags.
constexpr int kAxisFlagMask = 0x0FFFFFFF;

// Both switches start off; a plot that asks for neither makes the Cartesian renderer return before
// it reads any data.
struct Switches {
    bool marks = false;
    bool lines = false;
};

// Markers and lines as the plot asks; only when it asks for both do the
// level's own switches decide.
Switches curveSwitches(const Plot& plot, int level)
{
    Switches s;
    s.marks = (plot.flags[1] & 0x10) != 0;
    s.lines = (plot.flags[1] & 0x20) != 0;
    // With flags[1] at 0x30 and a level whose symbolsOn is false and linesOn is true, the result
    // is lines only. At 0x10 the level is not consulted and markers are drawn whatever it says. A
    // level outside the table leaves both on.
    if (s.marks && s.lines && level >= 0 && size_t(level) < plot.levels.size()) {
        s.marks = plot.levels[size_t(level)].symbolsOn;
        s.lines = plot.levels[size_t(level)].linesOn;
    }
    return s;
}

// A missing column, a negative row or a row past the column's end reads as 0.0, so columns shorter
// than the set's row count still yield one value per row instead of an out-of-range read.
double valueAt(const std::vector<double>* column, int row)
{
    return column && row >= 0 && size_t(row) < column->size() ? (*column)[size_t(row)] : 0.0;
}

struct Style {
    QColor colour;
    int marker = 0;
    Qt::PenStyle pen = Qt::SolidLine;
};

// A registered style service decides everything. Without one, the colour is the settings'
// foreground, or black when there are no settings, and the marker follows the curve index modulo
// kMarkerShapeCount while the pen stays solid.
Style curveStyle(const Plot& plot, int level, int curve)
{
    Style s;
    if (const auto* style = Zp5d::registry().find<PlotSequenceStyleKind>()) {
        (*style)(plot, level, curve, &s.colour, &s.marker, &s.pen);
    } else {
        Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
        s.colour = p ? p->foregroundColor().value() : QColor(Qt::black);
        s.marker = curve % kMarkerShapeCount;
    }
    return s;
}

// The palette colour the first bias set of the level's data file asked for
// ("# Color"), or none. An index past the palette keeps the curve's own.
QColor fileColour(const Plot& plot, int level)
{
    // The level indexes plot.levels unchecked, so callers must pass validLevel first, as the
    // Cartesian renderer does.
    const KTFStructure* data = ktf_slot(plot.levels[size_t(level)].slot);
    if (!data || data->tables.empty() || !data->tables.front())
        return QColor();
    return paletteColour(data->tables.front()->colour);
}

// With withPenStyle the painter's current pen keeps its width and other attributes, and only
// colour and style change; without it a default solid pen replaces the current one. The marker
// shape goes into the monitor's shift table, state shared by all curves that the painter's save
// and restore do not cover, so this must run before each curve is drawn.
void applyStyle(XYDrawer& drawer, QPainter* painter, const Style& style, bool withPenStyle)
{
    QPen pen = withPenStyle ? painter->pen() : QPen();
    pen.setColor(style.colour);
    pen.setStyle(withPenStyle ? style.pen : Qt::SolidLine);
    painter->setPen(pen);
    // A marker code of -1 (none) stays -1.
    if (drawer.app && drawer.app->shiftTable)
        drawer.app->shiftTable->markerShape = style.marker % kMarkerShapeCount;
}

// Both the level table and levelCount must cover the index, since the two can differ; later
// lookups by level rely on this check.
bool validLevel(const Plot& plot, int level)
{
    return level >= 0 && size_t(level) < plot.levels.size() && level < plot.levelCount;
}

} // namespace

bool xyg_sameGroup(double a, double b)
{
    // Exact equality comes first because the ratio below cannot decide 0 against 0 or two equal
    // infinities: the first has d equal to s, the second gives a NaN difference.
    if (a == b)
        return true;
    const double d = std::fabs(a - b);
    const double s = std::fabs(a + b);
    // The test d < s rejects zero against a nonzero value, and values of opposite sign. For 1.0
    // and 1.00000005 the ratio is about 5e-8, one group; for 1.0 and 1.0000002 it is about 2e-7,
    // two groups. The relation is not transitive, so one value can equal two groups that differ
    // from each other.
    return d < s && 2.0 * d / s <= 1e-7;
}

// The group values are kept sorted, so only the few within the equality
// tolerance of a row's value are compared: sweeps of many rows and many
// groups stay near linear.
std::vector<std::vector<int>> xyg_rowsByGroup(const std::vector<double>& values, GroupRows join)
{
    // Wider than the largest |a - b| that xyg_sameGroup accepts (about
    // 1e-7 |a|), so no equal value falls outside the searched window.
    constexpr double kWindow = 2e-7;
    std::vector<std::vector<int>> groups;
    std::map<double, int> byValue; // group value -> group index; never NaN
    std::vector<int> matches;
    // Leaves in matches the index of each group equal to g, or nothing for NaN. There can be
    // several: with groups at 1.0 and 1.00000015, a row of 1.000000075 is within the tolerance of
    // both and belongs to both.
    auto findGroups = [&](double g) {
        matches.clear();
        if (std::isfinite(g)) {
            // The absolute value keeps the window's width positive for negative g. At g = 0 the
            // window shrinks to zero itself, which suits xyg_sameGroup, where zero equals only
            // zero.
            const double w = kWindow * std::fabs(g);
            for (auto it = byValue.lower_bound(g - w); it != byValue.end() && it->first <= g + w; ++it) {
                if (xyg_sameGroup(it->first, g))
                    matches.push_back(it->second);
            }
        } else if (!std::isnan(g)) {
            // An infinite value is looked up exactly, because g - w would be infinity minus
            // infinity, a NaN that breaks the map's ordering.
            const auto it = byValue.find(g);
            if (it != byValue.end())
                matches.push_back(it->second);
        }
    };
    const bool joinOpen = join == GroupRows::JoinOpenGroups;
    const int rows = int(values.size());
    for (int r = 0; r < rows; ++r) {
        const double g = values[size_t(r)];
        findGroups(g);
        // NaN equals nothing, so each NaN row opens a group.
        if (matches.empty()) {
            // The new index goes into matches so that the row also joins the group it has just
            // opened. The group's value stays that of this first row; later members do not move
            // it.
            matches.push_back(int(groups.size()));
            groups.emplace_back();
            if (!std::isnan(g))
                byValue.emplace(g, matches.back());
        }
        if (joinOpen)
            for (int k : matches)
                groups[size_t(k)].push_back(r);
    }
    if (!joinOpen) {
        // The second pass runs once all groups are known, so a row can also join a group opened
        // after it. For 1.0, 1.000000075, 1.00000015 the first and third rows open groups; here
        // the middle row joins both, giving {0, 1} and {1, 2}, while JoinOpenGroups gives {0, 1}
        // and {2}. NaN rows match nothing and join none.
        for (int r = 0; r < rows; ++r) {
            findGroups(values[size_t(r)]);
            for (int k : matches)
                groups[size_t(k)].push_back(r);
        }
    }
    return groups;
}

void xyg_axisCorners(const Plot& plot, QPoint& p1, QPoint& p2)
{
    const Plot::Area a = plot.plotArea();
    p1 = QPoint(a.left, a.top);
    // The far corner lies one pixel past right and bottom, and reversal swaps the same two edges:
    // left 10 and right 109 give x from 10 to 110, or from 110 to 10 when reversed.
    p2 = QPoint(a.right + 1, a.bottom + 1);
    if (plot.isAxisReversed(0)) {
        p1.setX(a.right + 1);
        p2.setX(a.left);
    }
    if (plot.isAxisReversed(1)) {
        p1.setY(a.bottom + 1);
        p2.setY(a.top);
    }
}

// The extent is found by mapping the corners back to world coordinates, not by reading the limits
// directly. No order is enforced: min is whatever p1 maps to and max whatever p2 maps to.
void xyg_axisRange(Axis& axis, const Plot& plot, const QPoint& p1, const QPoint& p2, int scale, int side,
                   bool vertical)
{
    QPointF w1;
    QPointF w2;
    grf_deviceToWorld(p1, &w1, plot, scale, side, false);
    grf_deviceToWorld(p2, &w2, plot, scale, side, false);
    axis.min = vertical ? w1.y() : w1.x();
    axis.max = vertical ? w2.y() : w2.x();
    axis.log = scale;
}

QPointF xyg_curveWorldPoint(const Plot& plot, int curve, double x, double y, bool grouped)
{
    const double logZero = plot.logZeroValue();
    auto logOf = [&](double v) {
        // On a logarithmic axis -1000 becomes 3 for an ungrouped row but the log-zero value for a
        // grouped one. Zero and NaN fail both comparisons and get the log-zero value too.
        if (grouped)
            return v > 0.0 ? std::log10(v) : logZero;
        return std::fabs(v) > 0.0 ? std::log10(std::fabs(v)) : logZero;
    };
    // The x scale belongs to the whole plot, the y scale to each curve; a value on a linear scale
    // passes through unchanged.
    if (plot.display.xy.cart.xLog == 1)
        x = logOf(x);
    if (plot.quantityScale(curve) == 1)
        y = logOf(y);
    return QPointF(x, y);
}

int xyg_curveSide(const Plot& plot, int curve)
{
    const bool mixed = plot.monitor && plot.monitor->hasMixedAxis(&plot);
    // The bounds on curve protect the ySide lookup; an index outside them is treated like a plot
    // without mixed axes.
    return mixed && curve >= 0 && curve < kMaxXYCurves ? plot.display.xy.cart.ySide[size_t(curve)] : -1;
}

// Each curve takes its values from the bias set's columns, turns them into world points, applies
// the coordinate shift and hands them to grf_drawCurve, either as one run of all rows or as one
// run per group.
void xyg_draw_cartesian(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level)
{
    const Switches sw = curveSwitches(plot, level);
    if (!sw.marks && !sw.lines)
        return;
    const Cart& cart = plot.display.xy.cart;
    if (plot.type != PlotTypeXY || cart.xQuantity < 0 || plot.quantityCount() < 1 || !validLevel(plot, level))
        return;
    // Only level 0 draws the diagram, so it appears once and lies beneath the curves of the later
    // levels.
    if (cart.cie && level == 0)
        CieDiagram().draw(painter, plot);

    const BiasSet* set = levelBiasSet(plot, level);
    // A negative row count becomes 0, as does a missing set; otherwise the cast to size_t below
    // would ask for a huge vector.
    const int rows = set ? std::max(set->rowCount, 0) : 0;
    const std::vector<double>* xs = biasColumn(set, cart.xQuantity);
    // With a monitor its table is used even when that is null; the plot's own table serves only
    // when there is no monitor.
    const CoordShiftTable* shifts = drawer.app ? drawer.app->shiftTable : plot.shiftTable;
    const int curves = std::clamp(cart.yCount, 0, kMaxXYCurves);
    const QColor ownColour = fileColour(plot, level);

    // The groups are the same for every curve: found once per level.
    std::vector<std::vector<int>> groupRows;
    if (cart.group >= 0) {
        const std::vector<double>* column = biasColumn(set, cart.group);
        // If the group column is missing every row reads 0.0, so all rows fall into a single
        // group.
        std::vector<double> values(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            values[size_t(r)] = valueAt(column, r);
        groupRows = xyg_rowsByGroup(values, GroupRows::JoinOpenGroups);
    }

    std::vector<QPointF> points;
    for (int i = 0; i < curves; ++i) {
        const int id = plot.quantityId(i);
        const int scale = plot.quantityScale(i);
        const std::vector<double>* ys = biasColumn(set, id);
        // The key under which a shift is looked up depends on the plot: with a single level it is
        // the quantity's name, so each curve can have its own shift; with several it is the
        // level's name, which all curves of the level share.
        const QString key = plot.levelCount == 1 ? electricalName(id) : plot.levelName(level);
        const bool shifted = shifts && shifts->find(&plot, key);
        Style style = curveStyle(plot, level, i);
        if (ownColour.isValid())
            style.colour = ownColour;
        applyStyle(drawer, painter, style, true);

        // The shift is evaluated on world values, after the logarithm: for x = 100 on a
        // logarithmic axis evalX receives 2, not 100. Swapping the two steps would change the
        // meaning of each shift.
        auto point = [&](int row, bool grouped) {
            const QPointF world = xyg_curveWorldPoint(plot, i, valueAt(xs, row), valueAt(ys, row), grouped);
            double x = world.x();
            double y = world.y();
            if (shifted) {
                x = shifts->evalX(&plot, key, x);
                y = shifts->evalY(&plot, key, y);
            }
            return QPointF(x, y);
        };

        if (cart.group < 0) {
            points.clear();
            points.reserve(size_t(rows));
            for (int r = 0; r < rows; ++r)
                points.push_back(point(r, false));
            grf_drawCurve(drawer.app, painter, plot, points.data(), rows, scale, sw.lines, sw.marks,
                          xyg_curveSide(plot, i));
            continue;
        }

        // All groups of the curve share its style; each keeps its rows in
        // file order, the groups their order of first appearance.
        // One mapping for all of them: the limits scan every row.
        const GrfMapping mapping(plot, scale, -1);
        // Each group is a separate draw call, so no line joins the last row of one group to the
        // first row of the next.
        for (const std::vector<int>& group : groupRows) {
            points.clear();
            for (int r : group)
                points.push_back(point(r, true));
            grf_drawCurve(drawer.app, painter, mapping, points.data(), int(points.size()), sw.lines, sw.marks);
        }
    }
}

void xyg_draw_polar(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level)
{
    const Switches sw = curveSwitches(plot, level);
    if (!validLevel(plot, level))
        return;
    const Polar& polar = plot.display.xy.polar;
    const bool convert = plot.display.xy.convert;
    const BiasSet* set = levelBiasSet(plot, level);
    const int rows = set ? std::max(set->rowCount, 0) : 0;
    const double logZero = plot.logZeroValue();
    std::vector<QPointF> points;
    for (int k = 0; k < kMaxPolarCurves; ++k) {
        // A slot is used only when both its quantities are set. Unused slots are skipped rather
        // than ending the loop, and k stays the slot number, so a curve keeps its style when an
        // earlier slot is empty.
        if (polar.radius[size_t(k)] == -1 || polar.angle[size_t(k)] == -1)
            continue;
        const std::vector<double>* rs = biasColumn(set, polar.radius[size_t(k)]);
        const std::vector<double>* ts = biasColumn(set, polar.angle[size_t(k)]);
        points.clear();
        for (int j = 0; j < rows; ++j) {
            double r = valueAt(rs, j);
            double t = valueAt(ts, j);
            // The logarithm uses the radius' size, so -100 becomes 2. It must precede the
            // projection below, which would otherwise spread the unscaled radius over x and y.
            if (polar.radiusLog[size_t(k)] == 1)
                r = std::fabs(r) > 0.0 ? std::log10(std::fabs(r)) : logZero;
            if (convert) {
                // Radius 2 at 90 degrees becomes pi/2 radians and the point (0, 2). Without
                // conversion the pair is plotted as it stands, radius as x and angle as y, and the
                // degree flag has no effect.
                if (polar.angleDegrees[size_t(k)] == 1)
                    t = t * M_PI / 180.0;
                points.emplace_back(r * std::cos(t), r * std::sin(t));
            } else {
                points.emplace_back(r, t);
            }
        }
        applyStyle(drawer, painter, curveStyle(plot, level, k), false);
        // Scale 0 is passed because any logarithm has already been applied to the radius; a
        // logarithmic mapping here would not match the points.
        grf_drawCurve(drawer.app, painter, plot, points.data(), rows, 0, sw.lines, sw.marks, -1);
    }
}

void xyg_draw_smith(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level)
{
    const Switches sw = curveSwitches(plot, level);
    if (!validLevel(plot, level))
        return;
    const Smith& smith = plot.display.xy.smith;
    const bool convert = plot.display.xy.convert;
    const BiasSet* set = levelBiasSet(plot, level);
    const int rows = set ? std::max(set->rowCount, 0) : 0;
    std::vector<QPointF> points;
    for (int k = 0; k < kMaxPolarCurves; ++k) {
        if (smith.resistance[size_t(k)] == -1 || smith.reactance[size_t(k)] == -1)
            continue;
        const std::vector<double>* rs = biasColumn(set, smith.resistance[size_t(k)]);
        const std::vector<double>* xs = biasColumn(set, smith.reactance[size_t(k)]);
        points.clear();
        for (int j = 0; j < rows; ++j) {
            const double R = valueAt(rs, j);
            const double X = valueAt(xs, j);
            if (convert) {
                // The reflection coefficient (z - 1) / (z + 1) of z = |R| + jX.
                const double A = std::fabs(R);
                // Since A is not negative, D is at least 1 for finite values and the division
                // cannot meet zero. R = 1, X = 0 gives D = 4 and the centre (0, 0); R = 0, X = 1
                // gives D = 2 and the point (0, 1) on the rim.
                const double D = (A + 1.0) * (A + 1.0) + X * X;
                points.emplace_back((A * A - 1.0 + X * X) / D, 2.0 * X / D);
            } else {
                points.emplace_back(R, X);
            }
        }
        applyStyle(drawer, painter, curveStyle(plot, level, k), false);
        grf_drawCurve(drawer.app, painter, plot, points.data(), rows, 0, sw.lines, sw.marks, -1);
    }
}

void xyg_draw_level(XYDrawer& drawer, QPainter* painter, const Plot& plot, int level)
{
    switch (plot.display.xy.coordinates) {
    case 0: xyg_draw_cartesian(drawer, painter, plot, level); break;
    case 1: xyg_draw_polar(drawer, painter, plot, level); break;
    case 2: xyg_draw_smith(drawer, painter, plot, level); break;
    default: break;
    }
}

void xyg_draw_levels(XYDrawer& drawer, QPainter* painter, const Plot& plot)
{
    // Every curve of every level maps through the plot's limits, which walk
    // every level: they are found once for the whole drawing.
    const Plot::KeptLimits kept(plot);
    for (int level = 0; level < plot.levelCount && size_t(level) < plot.levels.size(); ++level) {
        // The Cartesian renderer builds on the painter's current pen, so without this save and
        // restore one level's colour and pen style would carry over into the next.
        painter->save();
        xyg_draw_level(drawer, painter, plot, level);
        painter->restore();
    }
}

// Axis texts and coordinate grid are decided separately: the texts depend on convert, the grid on
// the coordinate system. A polar plot without conversion therefore gets both, a converted one only
// its grid.
void xyg_draw_axes(QPainter* painter, const Plot& plot)
{
    QPoint p1;
    QPoint p2;
    xyg_axisCorners(plot, p1, p2);
    Axis x;
    Axis left;
    Axis right;
    x.title = plot.axisTitle(0);
    left.title = plot.axisTitle(1);
    right.title = plot.axisTitle(2);
    const XYGraphDisplay& xy = plot.display.xy;

    if (!xy.convert) {
        xyg_axisRange(x, plot, p1, p2, xy.cart.xLog, -1, false);

        bool anyLog = false;
        bool anyLinear = false;
        bool anyRight = false;
        const int count = std::clamp(plot.quantityCount(), 0, kMaxXYCurves);
        for (int i = 0; i < count; ++i) {
            (plot.quantityScale(i) == 1 ? anyLog : anyLinear) = true;
            anyRight = anyRight || xy.cart.ySide[size_t(i)] == 1;
        }
        auto range = [&](Axis& axis, int scale, int side) { xyg_axisRange(axis, plot, p1, p2, scale, side, true); };
        Axis* leftAxis = nullptr;
        Axis* rightAxis = nullptr;
        const MixedAxisEntry* entry = nullptr;
        if (plot.monitor) {
            // Mixed-axis entries belong to a plot by address, so a copy of the plot would not find
            // its entry; the first match wins.
            for (const MixedAxisEntry& e : plot.monitor->mixedAxis) {
                if (e.plot == &plot) {
                    entry = &e;
                    break;
                }
            }
        }
        // Mixed axes count only when some curve is on the right side, and then both scales come
        // from the entry. Otherwise the curves' scales decide: scales 0, 1, 0 give a linear left
        // and a logarithmic right axis, a single kind of scale gives a left axis alone, and no
        // curves leave both pointers null.
        if (entry && anyRight) {
            range(left, entry->leftScale, 0);
            range(right, entry->rightScale, 1);
            leftAxis = &left;
            rightAxis = &right;
        } else if (anyLog && anyLinear) {
            range(left, 0, -1);
            range(right, 1, -1);
            leftAxis = &left;
            rightAxis = &right;
        } else if (anyLog) {
            range(left, 1, -1);
            leftAxis = &left;
        } else if (anyLinear) {
            range(left, 0, -1);
            leftAxis = &left;
        }
        AxisTicker ticker;
        Axis::drawTexts(ticker, painter, plot, &x, leftAxis, rightAxis, plot.flags[0] & kAxisFlagMask);
    }

    if (xy.coordinates == 1) {
        QPointF w1;
        QPointF w2;
        // The corners are mapped again on the linear scale because the ranges above may be
        // logarithmic. One step serves both directions, taken from their combined extent: corners
        // (-2, -1) and (3, 4) give the range -2 to 4.
        grf_deviceToWorld(p1, &w1, plot, 0, -1, false);
        grf_deviceToWorld(p2, &w2, plot, 0, -1, false);
        AxisTicker ticker;
        const double step =
            Axis::niceStep(ticker, std::min(w1.x(), w1.y()), std::max(w2.x(), w2.y()), 0);
        Axis::drawPolarGrid(painter, plot, step);
    } else if (xy.coordinates == 2) {
        Axis::drawSmithGrid(painter, plot);
    }
}

} // namespace Zp2d
