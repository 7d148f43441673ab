// Applying display records to a plot, group by group under a mask whose bits
// mean something per plot type, and copying the display of another plot.
// Counts come from the given set, which a set file may have written: every
// loop over them is clamped to what both the given and the plot's records
// hold, so a malformed set cannot reach past either.

#include "plot.h"

#include <ktffile.h>
#include <utils.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Zp2d {

namespace {

void diagnostic(const char* text, int value)
{
    std::fprintf(stderr, "%s%d\n", text, value);
    std::fflush(stderr);
}

// The first `count` entries of a list, never more than the list holds.
int usable(int count, size_t available)
{
    return std::clamp(count, 0, int(std::min<size_t>(available, size_t(1) << 30)));
}

// The curve entries of a fixed-size table (the xy curves, the response lists).
template <class T, size_t N>
void copyFirst(std::array<T, N>& to, const std::array<T, N>& from, int count)
{
    std::copy(from.begin(), from.begin() + count, to.begin());
}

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
    ContourSet& c = display.mesh.contours[size_t(index)];
    const ContourSet& from = given;
    c.quantity = from.quantity;
    c.autoMin = from.autoMin;
    c.autoMax = from.autoMax;
    c.steps = from.steps;
    c.customColours = from.customColours;
    copyMaterials(c.materials, c.materialCount, from.materials, from.materialCount);
    c.fill = from.fill;
    c.outline = from.outline;
    c.levelLineWidths = from.levelLineWidths;
    if (!from.name.isEmpty())
        c.name = from.name;
    const int* materials = c.materialCount > 0 ? c.materials.data() : nullptr;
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
    if (withColours)
        c.colours = from.colours;
}

void Plot::applyMeshDisplay(const Mesh2dDisplay& given, unsigned mask, bool own)
{
    Mesh2dDisplay& mesh = display.mesh;
    if ((mask & 0x1) && !own) {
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
    if (mask & 0x4)
        mesh.vectors = given.vectors;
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
            mesh.lines.mode = given.lines.mode;
            mesh.lines.highlight = given.lines.highlight;
            mesh.lines.colours = given.lines.colours;
        }
    }
    for (int k = 0; k < kMeshContourCount; ++k) {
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
    x.segmentCount = given.segmentCount;
    x.cutKind = given.cutKind;
    if (mask & 0x1) {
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
    if (mask & 0x80) {
        mask |= 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
        switch (given.chart) {
        case 0: mask |= 0x100; break;
        case 1: mask |= 0x200; break;
        case 2: mask |= 0x400; break;
        case 3: mask |= 0x800; break;
        case 4: break; // the sun-ray option is never copied
        default: diagnostic("setDisplay: unknown statistics chart ", given.chart); break;
        }
    }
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

// ---- response surfaces

void Plot::applyRsmDisplay(const RsmDisplay& given, unsigned mask, bool own)
{
    RsmDisplay& r = display.rsm;
    if (mask & 0x1)
        r.mode = given.mode;
    if (mask & 0x2) {
        switch (r.mode) {
        case 0: r.oneD.xName = given.oneD.xName; r.oneD.xLog = given.oneD.xLog; break;
        case 1: r.twoD.xName = given.twoD.xName; r.twoD.xLog = given.twoD.xLog; break;
        case 2: r.threeD.xName = given.threeD.xName; r.threeD.xLog = given.threeD.xLog; break;
        default: break;
        }
    }
    if (mask & 0x4) {
        switch (r.mode) {
        case 0: {
            const int n = std::clamp(given.oneD.yCount, 0, kMaxResponseCurves);
            copyFirst(r.oneD.yNames, given.oneD.yNames, n);
            copyFirst(r.oneD.yLog, given.oneD.yLog, n);
            r.oneD.yCount = n;
            break;
        }
        case 1: r.twoD.yName = given.twoD.yName; r.twoD.yLog = given.twoD.yLog; break;
        case 2: r.threeD.yName = given.threeD.yName; r.threeD.yLog = given.threeD.yLog; break;
        default: break;
        }
    }
    if (mask & 0x8)
        r.showNormal = given.showNormal;
    if (mask & 0x10)
        r.contours.fill = given.contours.fill;
    if (mask & 0x20)
        r.contours.outline = given.contours.outline;
    if (mask & 0x40)
        r.contours.colours = given.contours.colours;
    if (mask & 0x80)
        r.increment = given.increment;
    if (mask & 0x100)
        r.transform.perspective = given.transform.perspective;
    if ((mask & 0x200) && !own) {
        r.transform.view = given.transform.view;
        r.transform.factors = given.transform.factors;
        r.transform.noSort = given.transform.noSort;
        r.transform.perspective = given.transform.perspective;
    }
    if (mask & 0x400) {
        r.range = given.range;
        r.noSortSingle = given.noSortSingle;
    }
    if (mask & 0x800)
        r.zLog = given.zLog;
    if ((mask & 0x1000) && r.mode == 0) {
        r.oneD.familyName = given.oneD.familyName;
        r.oneD.familyLabel = given.oneD.familyLabel;
    }
}

// ---- HRX tables

void Plot::applyHrxDisplay(const HrxDisplay& given, unsigned mask, bool own)
{
    HrxDisplay& h = display.hrx;
    if (mask & 0x1)
        h.mode = given.mode;
    if (mask & 0x2) {
        switch (h.mode) {
        case 0: h.oneD.xName = given.oneD.xName; h.oneD.xLog = given.oneD.xLog; break;
        case 1: h.twoD.xName = given.twoD.xName; h.twoD.xLog = given.twoD.xLog; break;
        case 2: h.threeD.xName = given.threeD.xName; h.threeD.xLog = given.threeD.xLog; break;
        default: break;
        }
    }
    if (mask & 0x4) {
        switch (h.mode) {
        case 0: {
            const int n = std::clamp(given.oneD.yCount, 0, kMaxResponseCurves);
            copyFirst(h.oneD.yNames, given.oneD.yNames, n);
            copyFirst(h.oneD.yLog, given.oneD.yLog, n);
            h.oneD.yCount = n;
            break;
        }
        case 1:
            h.twoD.yName = given.twoD.yName;
            h.twoD.yLog = given.twoD.yLog;
            h.threeD.zName = given.threeD.zName;
            break;
        case 2:
            h.threeD.yName = given.threeD.yName;
            h.threeD.yLog = given.threeD.yLog;
            h.threeD.zName = given.threeD.zName;
            break;
        default: break;
        }
    }
    if (mask & 0x10)
        h.contours.fill = given.contours.fill;
    if (mask & 0x20)
        h.contours.outline = given.contours.outline;
    if (mask & 0x40)
        h.contours.colours = given.contours.colours;
    if (mask & 0x100)
        h.transform.perspective = given.transform.perspective;
    if (!own) {
        if (mask & 0x200) {
            h.transform.view = given.transform.view;
            h.transform.factors = given.transform.factors;
            h.transform.noSort = given.transform.noSort;
            h.transform.perspective = given.transform.perspective;
        }
        if (mask & 0x8000)
            h.transform.view = given.transform.view;
        if (mask & 0x10000)
            h.transform.factors = given.transform.factors;
    }
    if (mask & 0x800)
        h.threeD.zLog = given.threeD.zLog;
    if (mask & 0x1000)
        h.oneD.familyName = given.oneD.familyName;
    if (mask & 0x2000)
        h.oneD.sortPoints = given.oneD.sortPoints;
    if ((mask & 0x4000) && h.mode >= 0 && h.mode <= 2) {
        h.threeD.zName = given.threeD.zName;
        h.threeD.zLog = given.threeD.zLog;
    }
    if (mask & 0x20000)
        h.oneD.hideYInputs = given.oneD.hideYInputs;
    if (mask & 0x40000)
        h.hideXOutputs = given.hideXOutputs;
    if (mask & 0x80000)
        h.hideYOutputs = given.hideYOutputs;
    if (mask & 0x100000)
        h.hideZInputs = given.hideZInputs;
    if (mask & 0x200000) {
        h.useCustomColours = given.useCustomColours;
        h.redColour = given.redColour;
        h.greenColour = given.greenColour;
        h.blueColour = given.blueColour;
        h.redIndex = given.redIndex;
        h.greenIndex = given.greenIndex;
        h.blueIndex = given.blueIndex;
        h.granularity = given.granularity;
    }
    if (mask & 0x400000) {
        h.filter = given.filter;
        h.filterColumn = given.filterColumn;
        h.filterValue = given.filterValue;
    }
}

// ---- dispatch

void Plot::applyDisplay(const PlotDisplaySet& set, unsigned mask)
{
    // The plot's own set is applied from a copy, so that no group reads a
    // record it is writing.
    const bool own = &set == &display;
    const std::unique_ptr<PlotDisplaySet> copy = own ? std::make_unique<PlotDisplaySet>(set) : nullptr;
    const PlotDisplaySet& given = own ? *copy : set;
    switch (type) {
    case PlotTypeXSection: applyXSectionDisplay(given.xsection, mask); break;
    case PlotTypeMesh: applyMeshDisplay(given.mesh, mask, own); break;
    case PlotTypeXY: applyXYDisplay(given.xy, mask, own); break;
    case PlotTypeStats: applyStatsDisplay(given.stats, mask); break;
    case PlotTypeRsm: applyRsmDisplay(given.rsm, mask, own); break;
    case PlotTypeHrx: applyHrxDisplay(given.hrx, mask, own); break;
    default: diagnostic("setDisplay: no display for plot type ", type); break;
    }
}

void Plot::copyDisplayFrom(Plot& source, bool withFlags)
{
    switch (source.type) {
    case PlotTypeXSection:
        setDisplay(source.display, 0xffff);
        break;
    case PlotTypeMesh:
        if (!withFlags && levelCount <= 1)
            return;
        setDisplay(source.display, 0xfffe);
        break;
    case PlotTypeXY:
        setDisplay(source.display, withFlags ? 0xffffff : 0xb);
        break;
    case PlotTypeStats:
        setDisplay(source.display, 0x80);
        break;
    case PlotTypeRsm:
        setDisplay(source.display, 0xffff);
        if (source.display.rsm.mode == 0) {
            PlotDisplaySet fresh;
            fresh.rsm.mode = 0;
            const int n = std::min(int(levels.size()), kMaxResponseCurves);
            for (int i = 0; i < n; ++i) {
                const KTFStructure* data = ktf_slot(levels[size_t(i)].slot);
                fresh.rsm.oneD.yNames[size_t(i)] = data && data->rsm ? data->rsm->outputName : QString();
                fresh.rsm.oneD.yLog[size_t(i)] = 0;
            }
            fresh.rsm.oneD.yCount = n;
            setDisplay(fresh, 0x5);
        }
        break;
    case PlotTypeHrx:
        setDisplay(source.display, 0xffffff);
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
        return;
    }
    if (withFlags) {
        setFlagWord(0, source.flags[0]);
        setFlagWord(1, source.flags[1]);
    }
}

} // namespace Zp2d
