// Applying display records to a plot, group by group under a mask whose bits
// mean something per plot type, and copying the display of another plot.
// Counts come from the given set, which a set file may have written: every
// loop over them is clamped to what both the given and the plot's records
// hold, so a malformed set cannot reach past either, and a count that sizes
// the drawing (contour steps, the vector grid) to the most a person can
// choose in its dialog.

#include <zp2d/graphics/plot.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/utils.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace Zp2d {

namespace {

// Copies selected groups of a display set into the plot's own display. applyDisplay picks the
// routine for the plot's type, and that routine tests the mask bit by bit, so the same bit selects
// different things for different types. When the given set is the plot's own, a temporary copy
// serves as the source and the own argument skips some groups. copyDisplayFrom sits above this: it
// chooses a mask from the source plot's type, rebuilds the curve list of response plots in mode 0,
// and hands over the flag words last.
void diagnostic(const char* text, int value)
{
    std::fprintf(stderr, "%s%d\n", text, value);
    std::fflush(stderr);
}

// The first `count` entries of a list, never more than the list holds.
int usable(int count, size_t available)
{
    // A negative count becomes 0, and a count of 5 for a list of 3 becomes 3. The limit of 2 to
    // the power 30 keeps the size within int before the conversion.
    return std::clamp(count, 0, int(std::min<size_t>(available, size_t(1) << 30)));
}

// The curve entries of a fixed-size table (the xy curves, the response lists).
template <class T, size_t N>
void copyFirst(std::array<T, N>& to, const std::array<T, N>& from, int count)
{
    // There is no check here: count must already lie between 0 and N, which the callers ensure by
    // clamping. Entries of the target past count keep their old values.
    std::copy(from.begin(), from.begin() + count, to.begin());
}

// Replaces the whole list and makes the count equal to its new length. The two lists must be
// different objects, since a vector may not be assigned from its own iterators; the copy made in
// applyDisplay takes care of that.
void copyMaterials(std::vector<int>& to, int& toCount, const std::vector<int>& from, int fromCount)
{
    const int n = usable(fromCount, from.size());
    to.assign(from.begin(), from.begin() + n);
    toCount = n;
}

} // namespace

// ---- 2D mesh

void Plot::applyContourGroup(int index, const ContourSet& given, bool withColours)
{
    // The index is not checked; applyMeshDisplay passes 0 up to kMeshContourCount - 1.
    ContourSet& c = display.mesh.contours[size_t(index)];
    const ContourSet& from = given;
    c.quantity = from.quantity;
    c.autoMin = from.autoMin;
    c.autoMax = from.autoMax;
    c.steps = std::min(from.steps, kMaxContourSteps);
    c.customColours = from.customColours;
    // Has to come before the limits are worked out, because the automatic range covers just the
    // materials now held in c.
    copyMaterials(c.materials, c.materialCount, from.materials, from.materialCount);
    c.fill = from.fill;
    c.outline = from.outline;
    c.levelLineWidths = from.levelLineWidths;
    // An empty name means no new name, so it cannot be used to clear the old one.
    if (!from.name.isEmpty())
        c.name = from.name;
    const int* materials = c.materialCount > 0 ? c.materials.data() : nullptr;
    // Negative ids, such as the -2 that the mesh defaults may choose, are never measured: they
    // take the given limit even when automatic is on. The doping clip follows the measured minimum
    // and is not applied to a limit given by hand.
    if (from.autoMin && from.quantity >= 0) {
        c.minValue = quantityMin(from.quantity, materials, c.materialCount, false);
        applyMinimumDopingClip(from.quantity, c.minValue);
    } else {
        c.minValue = from.minValue;
    }
    if (from.autoMax && from.quantity >= 0)
        c.maxValue = quantityMax(from.quantity, materials, c.materialCount, false);
    else
        c.maxValue = from.maxValue;
    // The colour scheme has a mask bit of its own, 0x2, which serves all contour groups of the
    // call. Without it, the scheme in the plot stays while the rest of the group changes.
    if (withColours)
        c.colours = from.colours;
}

// With the plot's own set, just the vectors and the contour groups are worked through: the vector
// grid is capped again and automatic contour limits are measured anew.
void Plot::applyMeshDisplay(const Mesh2dDisplay& given, unsigned mask, bool own)
{
    Mesh2dDisplay& mesh = display.mesh;
    if ((mask & 0x1) && !own) {
        // Cutlines past n keep their old content, but the count stored below no longer includes
        // them.
        const int n = std::clamp(given.lines.cutlineCount, 0, kCutlineCount);
        for (int i = 0; i < n; ++i) {
            Cutline& to = mesh.cutlines[size_t(i)];
            const Cutline& from = given.cutlines[size_t(i)];
            to.plot = from.plot;
            to.from = from.from;
            to.to = from.to;
            to.state = from.state;
        }
        mesh.lines.cutlineCount = n;
    }
    if (mask & 0x4) {
        // The record is taken whole and then capped, so the grid limits must follow the
        // assignment.
        mesh.vectors = given.vectors;
        mesh.vectors.gridX = std::min(mesh.vectors.gridX, kMaxVectorGrid);
        mesh.vectors.gridY = std::min(mesh.vectors.gridY, kMaxVectorGrid);
    }
    if (!own) {
        if (mask & 0x8)
            mesh.light = given.light;
        if (mask & 0x10) {
            mesh.junctions.show = given.junctions.show;
            mesh.junctions.contourValue = given.junctions.contourValue;
        }
        if (mask & 0x20) {
            mesh.regions.style = given.regions.style;
            mesh.regions.selector = given.regions.selector;
        }
        if (mask & 0x40) {
            mesh.threeD.quantity = given.threeD.quantity;
            mesh.threeD.transform.view = given.threeD.transform.view;
            mesh.threeD.transform.factors = given.threeD.transform.factors;
            mesh.threeD.transform.perspective = given.threeD.transform.perspective;
            mesh.threeD.transform.noSort = given.threeD.transform.noSort;
            mesh.threeD.logFlags = given.threeD.logFlags;
            mesh.threeD.boxFlags = given.threeD.boxFlags;
        }
        if (mask & 0x80) {
            // Member by member on purpose of the mask: cutlineCount lives in the same record but
            // belongs to bit 0x1, and assigning the whole record would change it here.
            mesh.lines.mode = given.lines.mode;
            mesh.lines.highlight = given.lines.highlight;
            mesh.lines.colours = given.lines.colours;
        }
    }
    for (int k = 0; k < kMeshContourCount; ++k) {
        // Contour group 0 answers to 0x100, group 1 to 0x200 and so on. Bit 0x2 on its own does
        // nothing; it just adds the colours to the groups chosen here.
        if (mask & (0x100u << k))
            applyContourGroup(k, given.contours[size_t(k)], (mask & 0x2) != 0);
    }
}

// ---- xy graphs

void Plot::applyXYDisplay(const XYGraphDisplay& given, unsigned mask, bool own)
{
    XYGraphDisplay& xy = display.xy;
    if (mask & 0x1) {
        xy.cart.xQuantity = given.cart.xQuantity;
        xy.cart.xLog = given.cart.xLog;
    }
    if (mask & 0x2) {
        // The three lists and the count share one clamped n, so the count never promises more
        // curves than were copied.
        const int n = std::clamp(given.cart.yCount, 0, kMaxXYCurves);
        copyFirst(xy.cart.yQuantity, given.cart.yQuantity, n);
        copyFirst(xy.cart.yLog, given.cart.yLog, n);
        copyFirst(xy.cart.ySide, given.cart.ySide, n);
        xy.cart.yCount = n;
    }
    if (mask & 0x4) {
        xy.coordinates = given.coordinates;
        xy.convert = given.convert;
    }
    if (mask & 0x8)
        xy.cart.group = given.cart.group;
    if (mask & 0x10)
        xy.cart.yScale = given.cart.yScale;
    if (mask & 0x20)
        xy.polar = given.polar;
    for (int k = 0; k < kMaxPolarCurves; ++k) {
        // The bits start at 0x40 and must stay below 0x400, which has another meaning. That leaves
        // room for four curves: 0x40, 0x80, 0x100 and 0x200.
        if (mask & (0x40u << k)) {
            xy.polar.radius[size_t(k)] = given.polar.radius[size_t(k)];
            xy.polar.angle[size_t(k)] = given.polar.angle[size_t(k)];
            xy.polar.radiusLog[size_t(k)] = given.polar.radiusLog[size_t(k)];
            xy.polar.angleDegrees[size_t(k)] = given.polar.angleDegrees[size_t(k)];
        }
    }
    if (mask & 0x400) {
        xy.polar.show = given.polar.show;
        xy.polar.angleStep = given.polar.angleStep;
    }
    if ((mask & 0x800) && !own)
        xy.smith = given.smith;
    for (int k = 0; k < kMaxPolarCurves; ++k) {
        // Again four bits are free, 0x1000 to 0x8000, before 0x10000 takes over. Raising
        // kMaxPolarCurves above four would make curve bits collide with the groups that follow.
        if (mask & (0x1000u << k)) {
            xy.smith.resistance[size_t(k)] = given.smith.resistance[size_t(k)];
            xy.smith.reactance[size_t(k)] = given.smith.reactance[size_t(k)];
        }
    }
    if (mask & 0x10000) {
        xy.smith.show = given.smith.show;
        xy.smith.angle = given.smith.angle;
        xy.smith.decrement = given.smith.decrement;
    }
    if (mask & 0x20000)
        xy.cart.cie = given.cart.cie;
}

// ---- cross-sections

void Plot::applyXSectionDisplay(const XSectionDisplay& given, unsigned mask)
{
    XSectionDisplay& x = display.xsection;
    // These two are copied whatever the mask, even for a mask of 0. A caller that fills in one
    // group must therefore set them as well, or the plot takes over the values its set happens to
    // hold.
    x.segmentCount = given.segmentCount;
    x.cutKind = given.cutKind;
    if (mask & 0x1) {
        // The count is stored as clamped, so it matches the length of the list afterwards.
        const int n = usable(given.quantityCount, given.quantities.size());
        x.quantities.assign(given.quantities.begin(), given.quantities.begin() + n);
        x.quantityCount = n;
    }
    if (mask & 0x2)
        x.source = given.source;
    if (mask & 0x4)
        x.sourceIndex = given.sourceIndex;
    if (mask & 0x8)
        x.cutStart = given.cutStart;
    if (mask & 0x10)
        x.cutEnd = given.cutEnd;
    if (mask & 0x20)
        x.interfaceCut = given.interfaceCut;
    if (mask & 0x40)
        x.offset = given.offset;
}

// ---- statistics

void Plot::applyStatsDisplay(const StatsDisplay& given, unsigned mask)
{
    StatsDisplay& s = display.stats;
    // 0x80 is shorthand for the whole display. For chart 1 it becomes 0x80 + 0x1f + 0x200 = 0x29f:
    // the shared groups and the pie options, while the options of the other charts stay untouched.
    if (mask & 0x80) {
        mask |= 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
        switch (given.chart) {
        case 0: mask |= 0x100; break;
        case 1: mask |= 0x200; break;
        case 2: mask |= 0x400; break;
        case 3: mask |= 0x800; break;
        case 4: break; // the sun-ray option is never copied
        // The shared groups are still copied after this message, the chart number among them.
        default: diagnostic("setDisplay: unknown statistics chart ", given.chart); break;
        }
    }
    // Fills the slots the target already has and never resizes it, so n is limited by both lists.
    // Slots past n keep their old names, and the count tells how many are in use.
    auto copyColumns = [](std::vector<QString>& to, int& toCount, const std::vector<QString>& from, int count) {
        const int n = usable(count, std::min(from.size(), to.size()));
        std::copy(from.begin(), from.begin() + n, to.begin());
        toCount = n;
    };
    if (mask & 0x1)
        s.chart = given.chart;
    if (mask & 0x2)
        copyColumns(s.columns, s.columnCount, given.columns, given.columnCount);
    if (mask & 0x4)
        copyColumns(s.yColumns, s.yColumnCount, given.yColumns, given.yColumnCount);
    // A set without bins leaves the plot's bins alone; unlike the columns, this list is resized to
    // fit when there are some.
    if ((mask & 0x8) && given.binCount > 0) {
        const int n = usable(given.binCount, given.bins.size());
        s.bins.assign(given.bins.begin(), given.bins.begin() + n);
        s.binCount = n;
    }
    if (mask & 0x10)
        s.sortBins = given.sortBins;
    if (mask & 0x100) {
        s.types.bar.orientation = given.types.bar.orientation;
        s.types.bar.fit = given.types.bar.fit;
        s.types.bar.cumulative = given.types.bar.cumulative;
    }
    if (mask & 0x200)
        s.types.pie.slice = given.types.pie.slice;
    if (mask & 0x400) {
        s.types.scatter.compare = given.types.scatter.compare;
        s.types.scatter.lineMode = given.types.scatter.lineMode;
        s.types.scatter.limitMode = given.types.scatter.limitMode;
    }
    if (mask & 0x800)
        s.types.box.orientation = given.types.box.orientation;
}

// ---- response surfaces and HRX tables

namespace {

// One body for both response surfaces and HRX tables. The if constexpr branches drop code for the
// other type at compile time, so each may use members that the other type lacks.
template <class Display>
void applyResponseDisplay(Display& d, const Display& given, unsigned mask, bool own)
{
    constexpr bool table = std::is_same_v<Display, HrxDisplay>;
    const auto copyX = [](auto& to, const auto& from) {
        to.xName = from.xName;
        to.xLog = from.xLog;
    };
    const auto copyY = [](auto& to, const auto& from) {
        to.yName = from.yName;
        to.yLog = from.yLog;
    };
    // Must come first, because the axis groups below look at d.mode. If this bit is clear, the
    // mode the plot already has decides which axes are copied, not the given one.
    if (mask & ResponseMode)
        d.mode = given.mode;
    if (mask & ResponseXAxis) {
        switch (d.mode) {
        case 0: copyX(d.oneD, given.oneD); break;
        case 1: copyX(d.twoD, given.twoD); break;
        case 2: copyX(d.threeD, given.threeD); break;
        default: break;
        }
    }
    if (mask & ResponseYAxis) {
        switch (d.mode) {
        case 0: {
            // Only mode 0 has a list of curves; the other two have a single y name, so they need
            // no count.
            const int n = std::clamp(given.oneD.yCount, 0, kMaxResponseCurves);
            copyFirst(d.oneD.yNames, given.oneD.yNames, n);
            copyFirst(d.oneD.yLog, given.oneD.yLog, n);
            d.oneD.yCount = n;
            break;
        }
        case 1: copyY(d.twoD, given.twoD); break;
        case 2: copyY(d.threeD, given.threeD); break;
        default: break;
        }
        // Both modes of a table keep the z name in the threeD record, even mode 1, whose x and y
        // names are in twoD. It travels with the y axis bit.
        if constexpr (table)
            if (d.mode == 1 || d.mode == 2)
                d.threeD.zName = given.threeD.zName;
    }
    if constexpr (!table)
        if (mask & ResponseShowNormal)
            d.showNormal = given.showNormal;
    if (mask & ResponseContourFill)
        d.contours.fill = given.contours.fill;
    if (mask & ResponseContourOutline)
        d.contours.outline = given.contours.outline;
    if (mask & ResponseContourColours)
        d.contours.colours = given.contours.colours;
    if constexpr (!table)
        if (mask & ResponseIncrement)
            d.increment = given.increment;
    if (mask & ResponsePerspective)
        d.transform.perspective = given.transform.perspective;
    if (!own) {
        // Covers the view, factors, sorting and perspective together. Tables have two narrower
        // bits below, for changing the view or the factors alone.
        if (mask & ResponseTransform) {
            d.transform.view = given.transform.view;
            d.transform.factors = given.transform.factors;
            d.transform.noSort = given.transform.noSort;
            d.transform.perspective = given.transform.perspective;
        }
        if constexpr (table) {
            if (mask & HrxView)
                d.transform.view = given.transform.view;
            if (mask & HrxFactors)
                d.transform.factors = given.transform.factors;
        }
    }
    if constexpr (table) {
        // The same bit writes to different places: threeD.zLog in a table, zLog at the top of the
        // record for a response surface.
        if (mask & ResponseZScale)
            d.threeD.zLog = given.threeD.zLog;
        if (mask & ResponseFamily)
            d.oneD.familyName = given.oneD.familyName;
    } else {
        if (mask & ResponseRange) {
            d.range = given.range;
            d.noSortSingle = given.noSortSingle;
        }
        if (mask & ResponseZScale)
            d.zLog = given.zLog;
        // A response surface takes the family in mode 0 alone, judged by the mode after the copy
        // above. A table takes it in any mode.
        if ((mask & ResponseFamily) && d.mode == 0) {
            d.oneD.familyName = given.oneD.familyName;
            d.oneD.familyLabel = given.oneD.familyLabel;
        }
    }
    if constexpr (table) {
        if (mask & HrxSortPoints)
            d.oneD.sortPoints = given.oneD.sortPoints;
        // Works in mode 0 too, unlike the z name copied with the y axis, and brings the log
        // setting along.
        if ((mask & HrxZAxis) && d.mode >= 0 && d.mode <= 2) {
            d.threeD.zName = given.threeD.zName;
            d.threeD.zLog = given.threeD.zLog;
        }
        if (mask & HrxHideYInputs)
            d.oneD.hideYInputs = given.oneD.hideYInputs;
        if (mask & HrxHideXOutputs)
            d.hideXOutputs = given.hideXOutputs;
        if (mask & HrxHideYOutputs)
            d.hideYOutputs = given.hideYOutputs;
        if (mask & HrxHideZInputs)
            d.hideZInputs = given.hideZInputs;
        // The switch, the colours, their indices and the granularity go together, so the plot
        // cannot end up with a mix of two colour settings.
        if (mask & HrxCustomColours) {
            d.useCustomColours = given.useCustomColours;
            d.redColour = given.redColour;
            d.greenColour = given.greenColour;
            d.blueColour = given.blueColour;
            d.redIndex = given.redIndex;
            d.greenIndex = given.greenIndex;
            d.blueIndex = given.blueIndex;
            d.granularity = given.granularity;
        }
        if (mask & HrxFilter) {
            d.filter = given.filter;
            d.filterColumn = given.filterColumn;
            d.filterValue = given.filterValue;
        }
    }
}

} // namespace

// ---- dispatch

void Plot::applyDisplay(const PlotDisplaySet& set, unsigned mask)
{
    // The plot's own set is applied from a copy, so that no group reads a
    // record it is writing.
    const bool own = &set == &display;
    // The copy is made on the heap, and only when needed. It has to live until the switch below is
    // done, because given refers to it.
    const std::unique_ptr<PlotDisplaySet> copy = own ? std::make_unique<PlotDisplaySet>(set) : nullptr;
    const PlotDisplaySet& given = own ? *copy : set;
    switch (type) {
    case PlotTypeXSection: applyXSectionDisplay(given.xsection, mask); break;
    case PlotTypeMesh: applyMeshDisplay(given.mesh, mask, own); break;
    case PlotTypeXY: applyXYDisplay(given.xy, mask, own); break;
    case PlotTypeStats: applyStatsDisplay(given.stats, mask); break;
    case PlotTypeRsm: applyResponseDisplay(display.rsm, given.rsm, mask, own); break;
    case PlotTypeHrx: applyResponseDisplay(display.hrx, given.hrx, mask, own); break;
    default: diagnostic("setDisplay: no display for plot type ", type); break;
    }
}

// The mask follows the source's type, whereas applyDisplay reads it by this plot's type, so the
// two plots should be of the same type.
void Plot::copyDisplayFrom(Plot& source, bool withFlags)
{
    switch (source.type) {
    case PlotTypeXSection:
        setDisplay(source.display, 0xffff);
        break;
    case PlotTypeMesh:
        // With one level or none, a mesh keeps its own display unless the flags are wanted as
        // well.
        if (!withFlags && levelCount <= 1)
            return;
        // All the low 16 bits except 0x1, so the cutlines of this plot are not replaced.
        setDisplay(source.display, 0xfffe);
        break;
    case PlotTypeXY:
        // Without flags, 0xb is 0x1 + 0x2 + 0x8: the x axis, the curves and the group.
        // Coordinates, y scale, polar and Smith settings then stay.
        setDisplay(source.display, withFlags ? 0xffffff : 0xb);
        break;
    case PlotTypeStats:
        setDisplay(source.display, 0x80);
        break;
    case PlotTypeRsm:
        setDisplay(source.display, 0xffff);
        // The curve names just copied belong to the source's models. In mode 0 they are replaced
        // with one curve per level of this plot, up to kMaxResponseCurves, so this must follow the
        // first setDisplay.
        if (source.display.rsm.mode == 0) {
            PlotDisplaySet fresh;
            fresh.rsm.mode = 0;
            const int n = std::min(int(levels.size()), kMaxResponseCurves);
            for (int i = 0; i < n; ++i) {
                const KTFStructure* data = ktf_slot(levels[size_t(i)].slot);
                // A level without a model keeps its place with an empty name, so curve i still
                // stands for level i.
                fresh.rsm.oneD.yNames[size_t(i)] = data && data->rsm ? data->rsm->outputName : QString();
                fresh.rsm.oneD.yLog[size_t(i)] = 0;
            }
            fresh.rsm.oneD.yCount = n;
            setDisplay(fresh, 0x5);
        }
        break;
    case PlotTypeHrx:
        setDisplay(source.display, 0xffffff);
        // As for response surfaces, one entry per level, but the names are left empty; three
        // levels give three unnamed curves.
        if (source.display.hrx.mode == 0) {
            PlotDisplaySet fresh;
            fresh.hrx.mode = 0;
            const int n = std::min(int(levels.size()), kMaxResponseCurves);
            for (int i = 0; i < n; ++i) {
                fresh.hrx.oneD.yNames[size_t(i)] = QString();
                fresh.hrx.oneD.yLog[size_t(i)] = 0;
            }
            fresh.hrx.oneD.yCount = n;
            setDisplay(fresh, 0x5);
        }
        break;
    default:
        diagnostic("copyDisplayFrom: no display for plot type ", source.type);
        // Leaves before the flags, so a source of unknown type changes nothing here.
        return;
    }
    // Both words are passed on whole, not merged with the bits this plot had.
    if (withFlags) {
        setFlagWord(0, source.flags[0]);
        setFlagWord(1, source.flags[1]);
    }
}

} // namespace Zp2d
