// What a plot answers about itself by type and display record: the plotted
// quantities and their scales, the plot area and margins, axis titles and
// reversal, and quantity ranges over the levels. Nothing here changes the plot.

#include <zp2d/graphics/plot.h>

#include <zp2d/graphics/plotservices.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <framework/settings/settings.h>
#include <zp2d/qtzpktf/statictables.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Zp2d {

namespace {

// Plot area insets, in pixels.
constexpr int kMinimumMargin = 10;
// Holds only while the title flag is off; plotArea() otherwise replaces it with a value that grows
// with the plot height.
constexpr int kTopWithoutTitles = 10;

// The producers whose xy graphs run the y axis the other way from their
// package flag.
bool invertsXYGraphs(int producer)
{
    for (int p : {2, 4, 6, 19, 38, 99}) {
        if (producer == p)
            return true;
    }
    return false;
}

bool isInvertFlagged(int slot)
{
    const KTFStructure* s = ktf_slot(slot);
    if (!s)
        return false;
    // The ids and parameters are parallel arrays with a separate count, so the shortest of the
    // three bounds the loop. A negative count becomes 0 before the cast, which would otherwise
    // make it huge.
    const size_t n = std::min({size_t(std::max(s->junkCount, 0)), s->junkIds.size(), s->junkParameters.size()});
    for (size_t i = 0; i < n; ++i) {
        // The first entry with this id decides, and later ones are not looked at.
        if (s->junkIds[i] == 20) // "Invert flag"
            return s->junkParameters[i].value == 1.0;
    }
    return false;
}

QString nameWithUnits(const QString& name, const QString& units)
{
    return QStringLiteral("%1 (%2)").arg(name, units);
}

} // namespace

// ---- quantities

int Plot::quantityCount() const
{
    switch (type) {
    case PlotTypeXSection:
        return display.xsection.quantityCount;
    case PlotTypeXY:
        return display.xy.cart.yCount;
    case PlotTypeRsm:
        if (display.rsm.mode == 0)
            return display.rsm.oneD.yCount;
        // Modes 1 and 2 show a single quantity. Any other mode has none, so loops over the count
        // do nothing and quantityScale() gives 0.
        return display.rsm.mode == 1 || display.rsm.mode == 2 ? 1 : 0;
    case PlotTypeHrx:
        if (display.hrx.mode == 0)
            return display.hrx.oneD.yCount;
        return display.hrx.mode == 1 || display.hrx.mode == 2 ? 1 : 0;
    default:
        return 0;
    }
}

int Plot::quantityId(int i) const
{
    switch (type) {
    case PlotTypeXSection:
        // Out of range gives 0 here but -1 for the other types, so a caller must know the plot
        // type to recognise a missing quantity.
        if (i < 0 || size_t(i) >= display.xsection.quantities.size())
            return 0;
        return display.xsection.quantities[size_t(i)];
    case PlotTypeXY:
        // The curve table has room for kMaxXYCurves entries only.
        if (i < 0 || i >= kMaxXYCurves)
            return -1;
        return display.xy.cart.yQuantity[size_t(i)];
    default:
        return -1;
    }
}

int Plot::xQuantity() const
{
    return type == PlotTypeXY ? display.xy.cart.xQuantity : -1;
}

bool Plot::usesQuantity(int id) const
{
    const int count = quantityCount();
    // This comes before the x-axis test, so an xy graph without curves does not count as using its
    // x quantity.
    if (count <= 0)
        return false;
    if (type == PlotTypeXY && id == display.xy.cart.xQuantity)
        return true;
    for (int i = 0; i < count; ++i) {
        if (quantityId(i) == id)
            return true;
    }
    return false;
}

int Plot::valueAxisScale() const
{
    if (type == PlotTypeXY)
        return display.xy.cart.xLog;
    if (type == PlotTypeRsm) {
        switch (display.rsm.mode) {
        case 0: return display.rsm.oneD.xLog;
        case 1: return display.rsm.twoD.xLog;
        case 2: return display.rsm.threeD.xLog;
        default: return 0;
        }
    }
    if (type == PlotTypeHrx) {
        switch (display.hrx.mode) {
        case 0: return display.hrx.oneD.xLog;
        case 1: return display.hrx.twoD.xLog;
        case 2: return display.hrx.threeD.xLog;
        default: return 0;
        }
    }
    return 0;
}

int Plot::quantityScale(int i) const
{
    // Rejects negative indexes for all the cases below, which then need only check the upper end
    // of their fixed-size arrays.
    if (i < 0 || i >= quantityCount())
        return 0;
    switch (type) {
    case PlotTypeXSection: {
        // A cross-section keeps no scale of its own: it follows from the quantity's entry, looked
        // up by id.
        ImpurityInfo info;
        info.id = quantityId(i);
        info.resolve(ById);
        return info.logarithmic ? 1 : 0;
    }
    case PlotTypeXY: {
        const Cart& cart = display.xy.cart;
        // A yScale of 2 means that each curve carries its own scale in yLog; any other value
        // applies to all curves alike.
        if (cart.yScale != 2)
            return cart.yScale;
        return i < kMaxXYCurves ? cart.yLog[size_t(i)] : 0;
    }
    case PlotTypeRsm:
        if (display.rsm.mode == 0)
            return i < kMaxResponseCurves ? display.rsm.oneD.yLog[size_t(i)] : 0;
        return display.rsm.mode == 1 ? display.rsm.twoD.yLog : display.rsm.threeD.yLog;
    case PlotTypeHrx:
        if (display.hrx.mode == 0)
            return i < kMaxResponseCurves ? display.hrx.oneD.yLog[size_t(i)] : 0;
        return display.hrx.mode == 1 ? display.hrx.twoD.yLog : display.hrx.threeD.yLog;
    default:
        return 0;
    }
}

int Plot::zAxisScale(int i) const
{
    // Only the three-dimensional mode has a z scale, and it has one quantity, so indexes above 0
    // give linear.
    return type == PlotTypeHrx && display.hrx.mode == 2 && i <= 0 ? display.hrx.threeD.zLog : 0;
}

QString Plot::xName() const
{
    if (type == PlotTypeRsm) {
        switch (display.rsm.mode) {
        case 0: return display.rsm.oneD.xName;
        case 1: return display.rsm.twoD.xName;
        case 2: return display.rsm.threeD.xName;
        default: return QString();
        }
    }
    if (type == PlotTypeHrx) {
        switch (display.hrx.mode) {
        case 0: return display.hrx.oneD.xName;
        case 1: return display.hrx.twoD.xName;
        case 2: return display.hrx.threeD.xName;
        default: return QString();
        }
    }
    return QString();
}

QString Plot::yName(int i) const
{
    if (type == PlotTypeRsm) {
        switch (display.rsm.mode) {
        case 0: return i >= 0 && i < kMaxResponseCurves ? display.rsm.oneD.yNames[size_t(i)] : QString();
        case 1: return display.rsm.twoD.yName;
        case 2: return display.rsm.threeD.yName;
        default: return QString();
        }
    }
    if (type == PlotTypeHrx) {
        switch (display.hrx.mode) {
        case 0: return i >= 0 && i < kMaxResponseCurves ? display.hrx.oneD.yNames[size_t(i)] : QString();
        case 1: return display.hrx.twoD.yName;
        case 2: return display.hrx.threeD.yName;
        default: return QString();
        }
    }
    return QString();
}

QString Plot::zName() const
{
    if (type == PlotTypeHrx && (display.hrx.mode == 1 || display.hrx.mode == 2))
        return display.hrx.threeD.zName;
    return QString();
}

// ---- plot area

int Plot::leftMargin() const
{
    const int g = flags[0];
    const bool axis = (g & GeneralYAxis) != 0;
    const bool label = (g & GeneralYLabel) != 0;
    const auto* numberWidth = Zp5d::registry().find<PlotNumberWidthKind>();
    int m = kMinimumMargin;
    // The axis replaces the minimum margin, while the label adds to whatever is there. With a
    // width of 600 and numbers 40 wide, the axis takes 40 + 15 + 20 = 75 and the label 15 + 5
    // more, 95 in all. Without a registered number-width service the numbers count as 0.
    if (axis)
        m = (numberWidth ? (*numberWidth)(*this, quantityScale(0)) : 0) + 15 + width / 30;
    if (label)
        m += width / 40 + 5;
    // The lower limits matter on small plots: at width 60 with no number width, 17 + 6 = 23 is
    // raised to 30.
    if (axis && label)
        return std::max(m, 30);
    if (axis)
        return std::max(m, 20);
    if (label)
        return std::max(m, 15);
    return m;
}

int Plot::bottomMargin() const
{
    const int g = flags[0];
    const bool axis = (g & GeneralXAxis) != 0;
    const bool label = (g & GeneralXLabel) != 0;
    int m = kMinimumMargin;
    // Integer division throughout: a height of 420 gives 8 + 14 + 10 = 32, and a label or footer
    // adds 10 more.
    if (axis)
        m = height / 50 + height / 30 + 10;
    // A footer takes the same room as the label, and only once if both are present. The lower
    // limits below look at the axis and label flags alone.
    if (label || !footers[0].isEmpty() || !footers[1].isEmpty())
        m += height / 42;
    if (axis && label)
        return std::max(m, 30);
    if (axis)
        return std::max(m, 20);
    if (label)
        return std::max(m, 15);
    return m;
}

int Plot::rightMargin() const
{
    const auto* numberWidth = Zp5d::registry().find<PlotNumberWidthKind>();
    // Room for a second number axis on the right, sized by the numbers of the first quantity's
    // scale. With a width of 600 and numbers 40 wide it is 40 + 20 + 10 + 15 = 85, against 20 for
    // a plain margin.
    auto wide = [&] {
        return (numberWidth ? (*numberWidth)(*this, quantityScale(0)) : 0) + width / 30 + 10
               + width / 40;
    };
    // A registered plot gets the wide margin whatever its curves say now; the scan below serves
    // plots that are not in the registry.
    if (monitor && monitor->hasMixedAxis(this))
        return wide();
    bool logarithmic = false;
    bool linear = false;
    for (int i = 0; i < quantityCount(); ++i) {
        if (quantityScale(i) != 0)
            logarithmic = true;
        else
            linear = true;
    }
    // One logarithmic and one linear quantity are enough for the wide margin. Without quantities
    // both flags stay false and the margin is 20.
    return logarithmic && linear ? wide() : 20;
}

Plot::Area Plot::plotArea() const
{
    Area area;
    area.left = leftMargin();
    const int right = rightMargin();
    area.top = kTopWithoutTitles;
    // A height of 560 gives 2 * 20 + 10 = 50. Below 280 the quotient is under 10 and the limit of
    // 30 takes over.
    if (flags[0] & GeneralTitle)
        area.top = std::max(2 * (height / 28) + 10, 30);
    int bottom = bottomMargin();
    if (flags[1] & SpecialTallBottom)
        bottom *= 3;
    // The edges are the last pixels inside the area, hence the - 1: a width of 600 with a margin
    // of 20 gives 579, leaving pixels 580 to 599 free.
    area.right = width - right - 1;
    area.bottom = height - bottom - 1;
    return area;
}

Plot::Area Plot::frameArea() const
{
    Area area = plotArea();
    area.right -= 1;
    area.bottom -= 1;
    return area;
}

// ---- quantity ranges

double Plot::quantityExtreme(int id, const int* materials, int materialCount, bool raw, bool largest) const
{
    // The search over the levels and the conversion to the drawn value are separate steps, so raw
    // callers get the extreme as found, with neither logarithm nor clipping.
    const double scanned = quantityScan(id, materials, materialCount, raw, largest);
    return raw ? scanned : quantityDrawn(id, scanned, largest);
}

double Plot::quantityScan(int id, const int* materials, int materialCount, bool raw, bool largest) const
{
    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    // Must agree with quantityDrawn(), which takes the logarithm of the magnitude. Compared with
    // their signs, -1e18 would rank below 1e15 although its logarithm, 18, is the larger.
    const bool magnitudes = info.logarithmic && !raw;
    const bool byMaterial = materials && materialCount > 0;

    bool any = false;
    double result = 0.0;
    auto take = [&](double v) {
        // The first value is taken unconditionally; otherwise the starting 0.0 would win as the
        // minimum of all-positive data. Without levels the result stays 0.0.
        if (!any || (largest ? v > result : v < result))
            result = v;
        any = true;
    };
    for (const PlotLevel& level : levels) {
        if (byMaterial) {
            for (int m = 0; m < materialCount; ++m) {
                take(largest ? ktf_materialimpuritymax(level.slot, id, magnitudes, materials[m])
                             : ktf_materialimpuritymin(level.slot, id, magnitudes, materials[m]));
            }
        } else {
            take(largest ? ktf_impuritymax(level.slot, id, magnitudes) : ktf_impuritymin(level.slot, id, magnitudes));
        }
    }
    return result;
}

double Plot::quantityDrawn(int id, double scanned, bool largest) const
{
    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    // For a logarithmic quantity, -1e18 becomes 18. Zero is handled apart because its logarithm is
    // minus infinity; without a monitor it becomes 0.0.
    double result = scanned;
    // The value drawn: the base-10 logarithm of the magnitude for a
    // logarithmic quantity, the log-zero value standing for zero.
    if (info.logarithmic)
        result = result == 0.0 ? (monitor ? monitor->logZero : 0.0) : std::log10(std::fabs(result));

    double clipped = result;
    // The call may change its second argument, so it gets a copy. When it reports a clip, the
    // maximum is set 1 above the clipped value: at 14 the range runs from 14 to 15 and does not
    // shrink to nothing.
    if (applyMinimumDopingClip(id, clipped))
        result = largest ? clipped + 1.0 : clipped;
    return result;
}

double Plot::quantityMin(int id, const int* materials, int materialCount, bool raw) const
{
    return quantityExtreme(id, materials, materialCount, raw, false);
}

double Plot::quantityMax(int id, const int* materials, int materialCount, bool raw) const
{
    return quantityExtreme(id, materials, materialCount, raw, true);
}

// ---- axes

QString Plot::axisTitle(int axis) const
{
    // Titles are tried in order: the user's own label, then the label from the first level's data
    // set, and last one built from the plot type.
    if (axis >= 0 && axis < int(userAxisLabels.size()) && !userAxisLabels[size_t(axis)].isEmpty())
        return userAxisLabels[size_t(axis)];
    // A plot without levels has no data set to take a label from.
    if (!levels.empty()) {
        const QString label = ktf_axislabel(levels.front().slot, axis != 0);
        if (!label.isEmpty())
            return label;
    }
    switch (type) {
    case PlotTypeXSection:
        if (axis != 0)
            return QString();
        // Only a cross-section without a source takes its title from the cut-axis preference.
        if (display.xsection.source)
            return QStringLiteral("Microns");
        switch (Zp5d::Settings::CTools::instance().cutXAxis().value()) {
        case 0: return QStringLiteral("Distance along line");
        case 1: return QStringLiteral("Mesh coordinate");
        case 2: return QStringLiteral("Distance from interface");
        default: return QString();
        }
    case PlotTypeMesh:
        return QStringLiteral("Microns");
    case PlotTypeXY: {
        const XYGraphDisplay& xy = display.xy;
        if (xy.coordinates != 0)
            return QString();
        ElectricalInfo info;
        if (axis == 0) {
            info.id = xy.cart.xQuantity;
            info.resolve(ById);
            // Units of "---" leave the bare name; a name N with units V becomes "N (V)".
            return info.units == QLatin1String("---") ? info.name : nameWithUnits(info.name, info.units);
        }
        // With several curves no single quantity names the y axis, so it stays untitled.
        if (xy.cart.yCount != 1)
            return QString();
        info.id = xy.cart.yQuantity[0];
        info.resolve(ById);
        return nameWithUnits(info.name, info.units);
    }
    case PlotTypeStats: {
        const StatsDisplay& stats = display.stats;
        if (stats.chart == 0 && axis == 1)
            return QStringLiteral("Frequency");
        // A scatter plot without a selected column has no title to take.
        if (stats.chart == 2 && axis == 0 && stats.columnCount > 0 && !stats.columns.empty())
            return stats.columns.front();
        return QString();
    }
    case PlotTypeRsm:
    case PlotTypeHrx:
        if (axis == 0)
            return xName();
        // Only mode 1 names its y axis here; the other modes return an empty title.
        if (axis == 1 && (type == PlotTypeRsm ? display.rsm.mode : display.hrx.mode) == 1)
            return yName(0);
        return QString();
    default:
        std::fprintf(stderr, "Write me! plugins\\zp2d\\graphics\\plot, %d\n", __LINE__);
        std::fflush(stderr);
        return QString();
    }
}

bool Plot::isAxisReversed(int axis) const
{
    // Points at the remembered answer for this axis, where a negative value means not yet worked
    // out. This const method writes through it, and a kept answer hides later changes to the
    // levels, type or flip flags until it is made negative again. Axes outside 0 to 2 are worked
    // out each time.
    int* kept = m_keptLimits && axis >= 0 && axis < 3 ? &m_keptLimits->m_reversed[axis] : nullptr;
    if (kept && *kept >= 0)
        return *kept != 0;
    bool reversed = false;
    if (axis == 1) {
        // The first level alone decides the package. Without levels, or with an empty slot, the id
        // is -1 and the package counts as unknown.
        const KTFStructure* first = levels.empty() ? nullptr : ktf_slot(levels.front().slot);
        PackageInfo package;
        package.id = first ? first->packageId : -1;
        package.resolve(ById);
        const bool known = package.id != -1;
        const int producer = first ? first->packageId : -1;
        reversed = known && package.axisFlag != 0;
        // The two conditions share one flip, so a listed producer with an unknown package is
        // turned once and not twice. An unknown package starts unreversed and so ends reversed.
        if (type == PlotTypeXY && (invertsXYGraphs(producer) || !known))
            reversed = !reversed;
        if (type == PlotTypeXSection) {
            // Producer 0 keeps the package flag, others invert it, and 98 is inverted twice, which
            // brings it back to the flag.
            if (producer != 0)
                reversed = !reversed;
            if (producer == 98)
                reversed = !reversed;
        }
        // Each flagged level flips the axis, so two flagged levels cancel out and an odd number
        // reverses it.
        for (const PlotLevel& level : levels) {
            if (isInvertFlagged(level.slot))
                reversed = !reversed;
        }
    }
    // The user's flip comes last and works on top of whatever the data gave; for axes other than 1
    // it is the only influence.
    if (axis >= 0 && axis < int(axisFlipped.size()) && axisFlipped[size_t(axis)])
        reversed = !reversed;
    if (kept)
        *kept = reversed ? 1 : 0;
    return reversed;
}

} // namespace Zp2d

namespace Zp2d {

double xsec_levelshift(const Plot& plot, int level)
{
    // The result is an offset to add to the level's x values; other plot types and levels out of
    // range get none.
    if (plot.type != PlotTypeXSection || level < 0 || size_t(level) >= plot.levels.size())
        return 0.0;
    switch (Zp5d::Settings::CTools::instance().cutXAxis().value()) {
    case Zp5d::Settings::CTools::Absolute:
        return plot.display.xsection.source ? plot.display.xsection.offset : 0.0;
    case Zp5d::Settings::CTools::Interface: {
        // The first point on a region interface along the cut comes to x = 0.
        const KTFStructure* s = ktf_slot(plot.levels[size_t(level)].slot);
        if (!s)
            return 0.0;
        // Points and node values are matched by index, so only the length they share is searched.
        const size_t points = std::min(s->points.size(), s->nodeValues.size());
        for (size_t p = 0; p < points; ++p) {
            // Two or more values at a node mark the interface. The first such point in stored
            // order wins: at x = 2.5 the shift is -2.5. A level without one stays where it is.
            if (s->nodeValues[p].size() >= 2)
                return -s->points[p].x;
        }
        return 0.0;
    }
    default:
        return 0.0;
    }
}

} // namespace Zp2d
