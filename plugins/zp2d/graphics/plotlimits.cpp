// The world rectangle of a plot and its scale in pixels per world unit, by
// plot type: data bounds, margins, the user's axis limits and whole-decade
// rounding. Every range that reaches a scale is wider than zero and every
// scale is finite, so the mapping never divides by zero.

#include <zp2d/graphics/plot.h>

#include <zp2d/graphics/geometry.h>
#include <zp2d/graphics/plotservices.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Zp2d {

namespace {

void diagnostic(const char* text, int value)
{
    std::fprintf(stderr, "%s%d\n", text, value);
    std::fflush(stderr);
}

// A range that is joined value by value; empty until the first value.
struct Range {
    // Until a value has been added the ends read 0 and 0, so a range that received nothing shows
    // up as an empty range at zero, which the limit methods then widen to -1 .. 1.
    bool any = false;
    double low = 0.0;
    double high = 0.0;

    void add(double v)
    {
        if (!any || v < low)
            low = v;
        if (!any || v > high)
            high = v;
        any = true;
    }
    // Joining an empty range changes nothing; without the test its 0 .. 0 would pull zero into the
    // result.
    void add(const Range& r)
    {
        if (r.any) {
            add(r.low);
            add(r.high);
        }
    }
};

// A range whose ends are equal: a tenth of the magnitude on each side, or
// -1 .. 1 at zero. A NaN pair is left alone.
void widenEmpty(double& low, double& high)
{
    if (!(low == high))
        return;
    if (low == 0.0) {
        low = -1.0;
        high = 1.0;
        return;
    }
    // The magnitude is taken so that the low end moves down for negative values too: 50 becomes 45
    // .. 55 and -20 becomes -22 .. -18.
    const double l = low;
    const double h = high;
    low = l - std::fabs(l / 10.0);
    high = h + std::fabs(h / 10.0);
}

// Pixels per world unit; 0 for an area without pixels (before the first
// resize) or a range that is not a finite positive span.
double scaleOf(int pixels, double low, double high)
{
    // A span is refused when it is zero or not finite. A reversed range passes and gives a
    // negative scale.
    const double span = high - low;
    if (pixels <= 0 || !std::isfinite(span) || span == 0.0)
        return 0.0;
    // A tiny span can overflow the division: 500 pixels over 1e-310 is infinite and becomes 0.
    const double s = pixels / span;
    return std::isfinite(s) ? s : 0.0;
}

} // namespace

// The table a level draws from, or null when the level number is out of range, its slot holds no
// data or its table index does not fit. The pointer stays owned by the data set in the slot.
const BiasSet* levelBiasSet(const Plot& plot, int level)
{
    if (level < 0 || size_t(level) >= plot.levels.size())
        return nullptr;
    const KTFStructure* data = ktf_slot(plot.levels[size_t(level)].slot);
    const int index = plot.levels[size_t(level)].biasSet;
    if (!data || index < 0 || size_t(index) >= data->tables.size())
        return nullptr;
    return data->tables[size_t(index)].get();
}

// Finds a column by the name its id stands for, not by the id itself, so different ids with the
// same electrical name match; the first such column wins. The result points into the set and is
// null when the set is null or has no such column.
const std::vector<double>* biasColumn(const BiasSet* set, int id)
{
    if (!set)
        return nullptr;
    const QString wanted = electricalName(id);
    // The smallest of the three counts, so that c is a valid index into both the ids and the
    // columns even when they disagree.
    const int n = std::min(set->columnCount, int(std::min(set->columnIds.size(), set->columns.size())));
    for (int c = 0; c < n; ++c) {
        if (electricalName(set->columnIds[size_t(c)]) == wanted)
            return &set->columns[size_t(c)];
    }
    return nullptr;
}

// The value used in place of a logarithm that does not exist; 0 without a monitor, which puts such
// points at the decade of 1.
double Plot::logZeroValue() const
{
    return monitor ? monitor->logZero : 0.0;
}

// The logarithm is not rounded: 50 gives about 1.7. Zero, negative and NaN values fail the
// comparison and give logZeroValue(), so callers that want the size of a negative value pass its
// magnitude.
double Plot::floorLog10(double v) const
{
    return v > 0.0 ? std::log10(v) : logZeroValue();
}

// ---- padding

void Plot::padLimits(WorldPoint& minimum, WorldPoint& maximum, const WorldPoint* upper, const WorldPoint* lower,
                     int mode) const
{
    // The order of the steps matters. Empty ranges are widened first, because a margin is a
    // fraction of the span and would add nothing to an empty one; then come margins, user limits
    // and decade rounding, and a last widening for what the later steps may have closed.
    widenEmpty(minimum.x, maximum.x);
    widenEmpty(minimum.y, maximum.y);
    widenEmpty(minimum.z, maximum.z);
    if (lower) {
        minimum.x -= (maximum.x - minimum.x) * lower->x;
        minimum.y -= (maximum.y - minimum.y) * lower->y;
        minimum.z -= (maximum.z - minimum.z) * lower->z;
    }
    // The upper margin is a fraction of the span already extended below: 0 .. 10 with 0.1 on both
    // sides becomes -1 .. 11.1, not -1 .. 11.
    if (upper) {
        maximum.x += (maximum.x - minimum.x) * upper->x;
        maximum.y += (maximum.y - minimum.y) * upper->y;
        maximum.z += (maximum.z - minimum.z) * upper->z;
    }
    // Set after the margins, so that the user's limits are not padded. The decade rounding below
    // still applies to them.
    if (limitsOn[0]) {
        minimum.x = limitMin[0];
        maximum.x = limitMax[0];
    }
    if (limitsOn[1]) {
        minimum.y = limitMin[1];
        maximum.y = limitMax[1];
    }
    if (limitsOn[2]) {
        minimum.z = limitMin[2];
        maximum.z = limitMax[2];
    }
    // Mode 1 means that y holds logarithms: -2.3 .. 1.2 becomes -3 .. 2. Other modes leave y
    // unrounded, so 0 and 2 have the same effect here.
    if (mode == 1) {
        minimum.y = std::floor(minimum.y);
        maximum.y = std::ceil(maximum.y);
    }
    // Truncation goes towards zero, so the ends are first moved out by one: -2.3 .. 1.2 becomes
    // -3.3 .. 2.2 and then -3 .. 2. An end that is already a whole decade away from zero moves one
    // further, -3 to -4. This depends on the axis scale and not on mode.
    if (valueAxisScale() == 1) {
        if (minimum.x < 0.0)
            minimum.x -= 1.0;
        if (maximum.x > 0.0)
            maximum.x += 1.0;
        minimum.x = std::trunc(minimum.x);
        maximum.x = std::trunc(maximum.x);
    }
    // Equal user limits, or decades truncated onto each other, would leave
    // nothing to divide by.
    widenEmpty(minimum.x, maximum.x);
    widenEmpty(minimum.y, maximum.y);
    widenEmpty(minimum.z, maximum.z);
}

// ---- per type

void Plot::meshLimits(WorldPoint& minimum, WorldPoint& maximum) const
{
    Range x;
    Range y;
    // Levels whose slot holds no data add nothing. If that leaves the ranges empty, they stay at 0
    // .. 0 and flat() makes them -1 .. 1.
    for (size_t i = 0; i < levels.size(); ++i) {
        const KTFStructure* data = ktf_slot(levels[i].slot);
        if (!data)
            continue;
        // The shift belongs to the level and moves it along x only, so it has to be added before
        // the levels are joined.
        const double shift = xsec_levelshift(*this, int(i));
        x.add(data->xMin + shift);
        x.add(data->xMax + shift);
        y.add(data->yMin);
        y.add(data->yMax);
    }
    // A flat bound keeps its side of zero.
    auto flat = [](Range& r) {
        // Unlike widenEmpty, this stretches the range to zero: 5 .. 5 becomes 0 .. 5 and -5 .. -5
        // becomes -5 .. 0.
        if (r.low != r.high)
            return;
        if (r.low == 0.0) {
            r.low = -1.0;
            r.high = 1.0;
        } else if (r.low < 0.0) {
            r.high = 0.0;
        } else {
            r.low = 0.0;
        }
    };
    flat(x);
    flat(y);
    minimum = {x.low, y.low, 0.0};
    maximum = {x.high, y.high, 0.0};
    // Mesh plots take no margins and do not go through padLimits, so the user's limits are applied
    // here, and the widening that follows catches equal ones.
    if (limitsOn[0]) {
        minimum.x = limitMin[0];
        maximum.x = limitMax[0];
    }
    if (limitsOn[1]) {
        minimum.y = limitMin[1];
        maximum.y = limitMax[1];
    }
    widenEmpty(minimum.x, maximum.x);
    widenEmpty(minimum.y, maximum.y);
}

void Plot::xsectionLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const
{
    // Only the x range is kept from this call. The y range, including any user limit applied to
    // it, is replaced below, and padLimits applies the user's limits again at the end.
    meshLimits(minimum, maximum);
    Range y;
    bool linear = false;
    bool logarithmic = false;
    const int n = std::min(display.xsection.quantityCount, int(display.xsection.quantities.size()));
    for (int i = 0; i < n; ++i) {
        ImpurityInfo info;
        info.id = display.xsection.quantities[size_t(i)];
        info.resolve(ById);
        // A filter of 2 takes every quantity, 0 the linear ones and 1 the logarithmic ones.
        if (scaleFilter != 2 && int(info.logarithmic) != scaleFilter)
            continue;
        (info.logarithmic ? logarithmic : linear) = true;
        const int id = display.xsection.quantities[size_t(i)];
        y.add(quantityMin(id, nullptr, 0, raw));
        y.add(quantityMax(id, nullptr, 0, raw));
    }
    // With no quantity passing the filter, y is 0 .. 1 before the margins and -0.1 .. 1.11 after
    // them, unless the user's limits replace it.
    minimum.y = y.any ? y.low : 0.0;
    maximum.y = y.any ? y.high : 1.0;
    // No margin in x, so the curves reach both side edges of the plot.
    const WorldPoint margins{0.0, 0.1, 0.0};
    // Whole decades are wanted only when all the counted quantities are logarithmic and their
    // logarithms were asked for, hence mode 1 in that case alone.
    int mode = 2;
    if (raw)
        mode = 0;
    else if (logarithmic && !linear)
        mode = 1;
    else if (linear && !logarithmic)
        mode = 0;
    padLimits(minimum, maximum, &margins, &margins, mode);
}

void Plot::cartesianLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, int sideFilter,
                           bool raw) const
{
    const int xId = xQuantity();
    const bool xLog = valueAxisScale() == 1 && !raw;
    // The clamp keeps k within the curves a plot can have, whatever count is reported.
    const int curves = std::clamp(quantityCount(), 0, kMaxXYCurves);
    Range x;
    Range v; // y, or z for the right axis
    bool linear = false;
    bool logarithmic = false;
    for (size_t level = 0; level < levels.size(); ++level) {
        const BiasSet* set = levelBiasSet(*this, int(level));
        if (!set)
            continue;
        const std::vector<double>* xs = biasColumn(set, xId);
        const int rows = std::max(set->rowCount, 0);
        for (int k = 0; k < curves; ++k) {
            const int side = display.xy.cart.ySide[size_t(k)];
            // A side filter of -1 takes the curves of both axes. A curve of the other side is
            // skipped completely and does not add its x values either.
            if (sideFilter != -1 && side != sideFilter)
                continue;
            const int id = quantityId(k);
            const int scale = quantityScale(k);
            // Curves of the other scale have their own axis: they add their
            // x values only.
            const bool counted = scaleFilter == 2 || scaleFilter == scale;
            if (counted)
                (scale == 1 ? logarithmic : linear) = true;
            // A curve that is not counted needs no column; its rows are still walked below for x.
            const std::vector<double>* ys = counted ? biasColumn(set, id) : nullptr;
            Range cx;
            Range cv;
            for (int r = 0; r < rows; ++r) {
                // A missing column or a row beyond its end counts as 0, and on a logarithmic axis
                // as logZeroValue().
                double px = xs && size_t(r) < xs->size() ? (*xs)[size_t(r)] : 0.0;
                if (xLog)
                    px = floorLog10(std::fabs(px));
                cx.add(px);
                if (!counted)
                    continue;
                double py = ys && size_t(r) < ys->size() ? (*ys)[size_t(r)] : 0.0;
                if (scale == 1 && !raw)
                    py = floorLog10(std::fabs(py));
                cv.add(py);
            }
            // Each curve's own range goes through its shift, as its points do.
            if (shiftTable && (cx.any || cv.any)) {
                // The table takes x, y and z ends. The values are given as both y and z, and the y
                // entries are read back into cv.
                double low[3] = {cx.low, cv.low, cv.low};
                double high[3] = {cx.high, cv.high, cv.high};
                shiftTable->shiftLimits(this, electricalName(id), low, high);
                cx.low = low[0];
                cx.high = high[0];
                cv.low = low[1];
                cv.high = high[1];
            }
            x.add(cx);
            v.add(cv);
        }
    }
    minimum = {x.low, 0.0, 0.0};
    maximum = {x.high, 0.0, 0.0};
    // The axis that was not asked for stays at 0 .. 0, and padLimits widens it so that it too has
    // a span.
    if (sideFilter == 1) {
        minimum.z = v.low;
        maximum.z = v.high;
    } else {
        minimum.y = v.low;
        maximum.y = v.high;
    }
    // Raw values and purely linear curves give 0, mixed scales or no counted curve give 2, and
    // purely logarithmic curves give 1, which rounds y to whole decades.
    int mode = 0;
    if (!raw && linear)
        mode = logarithmic ? 2 : 0;
    else if (raw)
        mode = 0;
    else
        mode = logarithmic ? 1 : 2;
    const WorldPoint margins{0.1, 0.1, 0.1};
    padLimits(minimum, maximum, &margins, &margins, mode);
}

void Plot::polarLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const
{
    double c = 0.0;
    bool any = false;
    for (size_t level = 0; level < levels.size(); ++level) {
        const BiasSet* set = levelBiasSet(*this, int(level));
        for (int k = 0; k < kMaxPolarCurves && set; ++k) {
            const int id = display.xy.polar.radius[size_t(k)];
            // An id of -1 marks a radius that is not in use; later entries may still be, so the
            // loop goes on.
            if (id == -1)
                continue;
            const std::vector<double>* rs = biasColumn(set, id);
            if (!rs)
                continue;
            const bool logRadius = display.xy.polar.radiusLog[size_t(k)] == 1 && !raw;
            const size_t rows = std::min(rs->size(), size_t(std::max(set->rowCount, 0)));
            for (size_t r = 0; r < rows; ++r) {
                // The sign of a radius does not matter for the size of the square, so only the
                // largest magnitude is searched for, after the logarithm where one applies.
                double m = std::fabs((*rs)[r]);
                if (logRadius)
                    m = floorLog10(m);
                if (!any || m > c)
                    c = m;
                any = true;
            }
        }
    }
    // A logarithmic radius below one decade gives a negative largest value;
    // the square still has to run from the negative to the positive side.
    c = std::fabs(c);
    minimum = {-c, -c, 0.0};
    maximum = {c, c, 0.0};
    const WorldPoint margins{0.1, 0.1, 0.0};
    // The scale filter serves directly as the padding mode, so a filter of 1 rounds y to whole
    // decades. Without data c is 0, and the square is widened to -1 .. 1 before the margins.
    padLimits(minimum, maximum, &margins, &margins, raw ? 0 : scaleFilter);
}

void Plot::statsLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter) const
{
    // The extents come from a registered function; where none is registered, charts 0, 2 and 3
    // keep 0 .. 0, which padLimits widens to -1 .. 1.
    const auto* statsExtents = Zp5d::registry().find<PlotStatsExtentsKind>();
    const int chart = display.stats.chart;
    WorldPoint lower{0.1, 0.1, 0.0};
    WorldPoint upper{0.1, 0.1, 0.0};
    minimum = WorldPoint();
    maximum = WorldPoint();
    switch (chart) {
    case 0:
        if (statsExtents)
            (*statsExtents)(*this, chart, &minimum, &maximum);
        // Chart 0 gets a margin at the top only, so its lower and side edges stay exactly on the
        // extents.
        lower = {0.0, 0.0, 0.0};
        upper = {0.0, 0.1, 0.0};
        break;
    case 2:
    case 3:
        if (statsExtents)
            (*statsExtents)(*this, chart, &minimum, &maximum);
        break;
    case 1:
    case 4:
        minimum = {-1.0, -1.0, 0.0};
        maximum = {1.0, 1.0, 0.0};
        break;
    default:
        diagnostic("worldLimits: unknown statistics chart ", chart);
        minimum = {-1.0, -1.0, 0.0};
        maximum = {1.0, 1.0, 0.0};
        // An unknown chart gets the plain square without margins.
        lower = upper = WorldPoint();
        break;
    }
    // The upper margins come before the lower ones in this call. The other limit methods pass one
    // set for both, so only here would a swap show.
    padLimits(minimum, maximum, &upper, &lower, scaleFilter);
}

void Plot::rsmLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const
{
    minimum = WorldPoint();
    maximum = WorldPoint();
    switch (display.rsm.mode) {
    case 0:
        if (!display.rsm.oneD.familyName.isEmpty())
            rsmFamilyLimits(&minimum, &maximum, scaleFilter, raw);
        else
            rsmCurveLimits(&minimum, &maximum, scaleFilter, raw);
        break;
    case 1: {
        PlotHost* host = plotHost();
        const KTFTechnology* technology = host ? host->plotTechnology() : nullptr;
        // Leaves the ends untouched, at 0 .. 0, for the name None, without a technology or when
        // the input has no range; padLimits then widens them. On a logarithmic axis an input range
        // of 1 .. 1000 becomes 0 .. 3.
        auto inputRange = [&](const QString& name, bool logarithmic, double& low, double& high) {
            if (name == QLatin1String("None") || !technology)
                return;
            double l = 0.0;
            double h = 0.0;
            if (!technology->getInputRange(name, &l, &h))
                return;
            low = logarithmic && !raw ? floorLog10(l) : l;
            high = logarithmic && !raw ? floorLog10(h) : h;
        };
        inputRange(xName(), valueAxisScale() == 1, minimum.x, maximum.x);
        inputRange(yName(0), quantityScale(0) == 1, minimum.y, maximum.y);
        break;
    }
    case 2:
        maximum = {1.0, 1.0, 0.0};
        break;
    default:
        diagnostic("worldLimits: unknown response-surface mode ", display.rsm.mode);
        break;
    }
    const WorldPoint margins{0.1, 0.1, 0.0};
    padLimits(minimum, maximum, &margins, &margins, raw ? 0 : scaleFilter);
}

void Plot::hrxLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const
{
    minimum = WorldPoint();
    maximum = WorldPoint();
    const int mode = display.hrx.mode;
    if (mode == 0 || mode == 1) {
        const QString xn = xName();
        const QString yn = yName(0);
        // compare() returns 0 for equal texts, so this is true for a name that is neither empty
        // nor None in any case.
        auto named = [](const QString& n) { return !n.isEmpty() && n.compare(QLatin1String("None"), Qt::CaseInsensitive); };
        Range x;
        Range y;
        for (size_t level = 0; level < levels.size(); ++level) {
            const KTFStructure* data = ktf_slot(levels[level].slot);
            const KTFColumns* columns = data ? data->columns.get() : nullptr;
            Range lx;
            Range ly;
            // The range stays empty when the level lacks the column, so that level does not pull
            // the joined range towards zero.
            auto join = [&](const QString& n, Range& r) {
                if (!named(n) || !columns || ktf_findcolumn(columns, n) < 0)
                    return;
                double lo = 0.0;
                double hi = 0.0;
                ktf_columnrange(columns, n, &lo, &hi);
                r.add(lo);
                r.add(hi);
            };
            join(xn, lx);
            join(yn, ly);
            // Each level's range through its own shift.
            if (shiftTable && (lx.any || ly.any)) {
                double low[3] = {lx.low, ly.low, 0.0};
                double high[3] = {lx.high, ly.high, 0.0};
                shiftTable->shiftLimits(this, levelName(int(level)), low, high);
                lx.low = low[0];
                lx.high = high[0];
                ly.low = low[1];
                ly.high = high[1];
            }
            x.add(lx);
            y.add(ly);
        }
        minimum = {x.low, y.low, 0.0};
        maximum = {x.high, y.high, 0.0};
        // The logarithm is taken of the joined ends, after the shifts, whereas cartesianLimits
        // takes it of each value before its curve is shifted. An end at or below zero becomes
        // logZeroValue().
        if (valueAxisScale() == 1 && !raw) {
            minimum.x = floorLog10(minimum.x);
            maximum.x = floorLog10(maximum.x);
        }
        if (quantityScale(0) == 1 && !raw) {
            minimum.y = floorLog10(minimum.y);
            maximum.y = floorLog10(maximum.y);
        }
    } else if (mode == 2) {
        maximum = {1.0, 1.0, 0.0};
    } else {
        diagnostic("worldLimits: unknown table mode ", mode);
    }
    const WorldPoint margins{0.1, 0.1, 0.0};
    if (raw) {
        padLimits(minimum, maximum, &margins, &margins, 0);
    } else if (!display.hrx.useCustomColours) {
        padLimits(minimum, maximum, &margins, &margins, scaleFilter);
    } else {
        // The colour raster fills the data's own rectangle: no margins and
        // no user limits, but an empty range still needs a width.
        widenEmpty(minimum.x, maximum.x);
        widenEmpty(minimum.y, maximum.y);
    }
}

// ---- the entry point

Plot::KeptLimits::KeptLimits(const Plot& plot) : m_plot(plot), m_outer(plot.m_keptLimits)
{
    // While this object lives, worldLimits answers repeated questions from it instead of computing
    // them again. A change to the levels, the limits or the plot area in that time does not show
    // in an answer already kept.
    plot.m_keptLimits = this;
}

Plot::KeptLimits::~KeptLimits()
{
    // Puts back the object that was in use before, with its answers. Nested objects must therefore
    // end in the reverse order of their creation.
    m_plot.m_keptLimits = m_outer;
}

// Computes the rectangle for the plot type, derives the scale from it and the plot area, and fills
// whichever outputs are not null. The two filters and raw together identify an answer, so a
// further parameter that affects the result must also become part of the kept answers.
void Plot::worldLimits(WorldPoint* minimumOut, WorldPoint* maximumOut, WorldPoint* scaleOut, int scaleFilter,
                       int sideFilter, bool raw) const
{
    if (m_keptLimits) {
        for (const KeptLimits::Answer& a : m_keptLimits->m_answers) {
            if (a.scaleFilter != scaleFilter || a.sideFilter != sideFilter || a.raw != raw)
                continue;
            if (minimumOut)
                *minimumOut = a.minimum;
            if (maximumOut)
                *maximumOut = a.maximum;
            if (scaleOut)
                *scaleOut = a.scale;
            return;
        }
    }
    WorldPoint minimum;
    WorldPoint maximum;
    WorldPoint scale;
    const Area area = plotArea();
    // The area includes its right and bottom pixels: 100 .. 599 is 500 pixels wide.
    const int w = area.right - area.left + 1;
    const int h = area.bottom - area.top + 1;
    bool ySide = false; // the right axis takes its scale in z
    bool equal = false;
    switch (type) {
    case PlotTypeXSection:
        xsectionLimits(minimum, maximum, scaleFilter, raw);
        break;
    case PlotTypeMesh:
        meshLimits(minimum, maximum);
        break;
    case PlotTypeXY:
        switch (display.xy.coordinates) {
        case 1:
            polarLimits(minimum, maximum, scaleFilter, raw);
            equal = (display.xy.polar.show & 0x1) != 0;
            break;
        case 2:
            // Both rectangles are squares, 4 by 4 or 2 by 2 units, and are fixed: neither margins
            // nor the user's limits apply.
            if (display.xy.smith.show & 0x2) {
                minimum = {-1.0, -2.0, 0.0};
                maximum = {3.0, 2.0, 0.0};
            } else {
                minimum = {-1.0, -1.0, 0.0};
                maximum = {1.0, 1.0, 0.0};
            }
            equal = (display.xy.smith.show & 0x1) != 0;
            break;
        default:
            cartesianLimits(minimum, maximum, scaleFilter, sideFilter, raw);
            ySide = sideFilter == 1;
            break;
        }
        break;
    case PlotTypeStats:
        statsLimits(minimum, maximum, scaleFilter);
        break;
    case PlotTypeRsm:
        rsmLimits(minimum, maximum, scaleFilter, raw);
        break;
    case PlotTypeHrx:
        hrxLimits(minimum, maximum, scaleFilter, raw);
        break;
    default:
        diagnostic("worldLimits: unknown plot type ", type);
        minimum = {-1.0, -1.0, -1.0};
        maximum = {1.0, 1.0, 1.0};
        // The scale for an unknown type is set here and survives because the range test below
        // leaves such types out.
        scale = {1.0, 1.0, 1.0};
        break;
    }
    // Relies on the known types being consecutive from PlotTypeXSection to PlotTypeHrx; a type
    // outside that range would get no scale.
    if (type >= PlotTypeXSection && type <= PlotTypeHrx) {
        scale.x = scaleOf(w, minimum.x, maximum.x);
        if (ySide)
            scale.z = scaleOf(h, minimum.z, maximum.z);
        else
            scale.y = scaleOf(h, minimum.y, maximum.y);
        // The smaller scale is used for both axes so that circles stay round and the whole
        // rectangle still fits: 100 and 80 pixels per unit both become 80.
        if (equal)
            scale.x = scale.y = std::min(scale.x, scale.y);
    }
    if (m_keptLimits)
        m_keptLimits->m_answers.push_back({scaleFilter, sideFilter, raw, minimum, maximum, scale});
    if (minimumOut)
        *minimumOut = minimum;
    if (maximumOut)
        *maximumOut = maximum;
    if (scaleOut)
        *scaleOut = scale;
}

// Divides the world rectangle, margins included, into a grid for n charts and gives the low corner
// and size of cell i. Cells run along x first, and row 0 lies at the low end of y. The index i is
// not checked against n.
bool Plot::chartCell(int i, int n, WorldPoint* origin, WorldPoint* size) const
{
    if (n <= 0) {
        if (origin)
            *origin = WorldPoint();
        if (size)
            *size = WorldPoint();
        return false;
    }
    WorldPoint minimum;
    WorldPoint maximum;
    worldLimits(&minimum, &maximum, nullptr, 2, -1, false);
    // The column count is the root rounded down and the row count is rounded up, so that all n
    // fit: 7 charts give 2 columns and 4 rows, and chart 5 stands in column 1, row 2.
    const int columns = std::max(1, int(std::sqrt(double(n))));
    const int rows = (n + columns - 1) / columns;
    const WorldPoint cell{(maximum.x - minimum.x) / columns, (maximum.y - minimum.y) / rows, 0.0};
    if (size)
        *size = cell;
    if (origin)
        *origin = {minimum.x + (i % columns) * cell.x, minimum.y + (i / columns) * cell.y, 0.0};
    return true;
}

// Lengthens a segment in place, along its own direction, until both ends lie outside the world
// rectangle. An end that is already outside is not moved. With axis 1 the y values are measured
// against the right axis, whose range is in z.
int Plot::extendToWorld(double segment[4], int axis) const
{
    WorldPoint minimum;
    WorldPoint maximum;
    worldLimits(&minimum, &maximum, nullptr, 2, axis, false);
    const double lowY = axis == 1 ? minimum.z : minimum.y;
    const double highY = axis == 1 ? maximum.z : maximum.y;
    double& x0 = segment[0];
    double& y0 = segment[1];
    double& x1 = segment[2];
    double& y1 = segment[3];
    // A single point has no direction, so it becomes a vertical line over the full height at its
    // x.
    if (x0 == x1 && y0 == y1) {
        y0 = lowY;
        y1 = highY;
        return 1;
    }
    // Taken before any end moves: x0 and y0 are references into the segment, and the second end
    // must be extended by the original length.
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // Whole multiples of the segment, as many as the rectangle needs, found
    // at once: stepping by a tiny segment would take forever.
    auto inside = [&](double x, double y) {
        return x >= minimum.x && x <= maximum.x && y >= lowY && y <= highY;
    };
    auto stepsOut = [&](double x, double y, double sign) {
        // The point leaves the rectangle when its first coordinate does:
        // the smallest distance to a border, in segment lengths, then one
        // step more to lie beyond it.
        double t = std::numeric_limits<double>::infinity();
        // Picks the border that lies in the direction of travel, with sign -1 going back from the
        // first end. For x from 2 to 4 in 0 .. 10, the second end is 3 lengths from the border,
        // takes 4 steps and lands at 12; the first end is 1 length away, takes 2 and lands at -2.
        if (dx != 0.0)
            t = std::min(t, sign * dx > 0 ? (maximum.x - x) / (sign * dx) : (minimum.x - x) / (sign * dx));
        if (dy != 0.0)
            t = std::min(t, sign * dy > 0 ? (highY - y) / (sign * dy) : (lowY - y) / (sign * dy));
        // No finite distance means no usable step, so the end stays where it is.
        if (!std::isfinite(t))
            return 0.0;
        // A bound far beyond any drawing keeps the multiple finite.
        constexpr double kMaxSteps = 1e18;
        return std::min(std::floor(t) + 1.0, kMaxSteps);
    };
    if (inside(x0, y0)) {
        const double k = stepsOut(x0, y0, -1.0);
        x0 -= k * dx;
        y0 -= k * dy;
    }
    if (inside(x1, y1)) {
        const double k = stepsOut(x1, y1, 1.0);
        x1 += k * dx;
        y1 += k * dy;
    }
    return 1;
}

} // namespace Zp2d
