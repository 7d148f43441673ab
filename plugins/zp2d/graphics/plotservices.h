#pragma once
// Services the plot model calls in other layers that are not built yet: the
// data layer's cutline, region descriptions, default columns and curve
// styles, the axis
// number width, the statistics extents and bins, and the palettes. Each is a
// registry kind; while one is not provided the plot does without it as its
// comment says. The plug-in's start-up provides every one
// (installPluginServices); tests replace one in the registry and put the
// registry back after.

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <zp2d/graphics/worldpoint.h>
#include <framework/registry/registry.h>

#include <functional>
#include <vector>

struct KTFRegion;

namespace Zp2d {

class Plot;
class StatBin;

struct PlotServices {
    // Cuts the slot's data along the world polyline into a new slot; its
    // index, or -1. Unset: no cut is made (addCutLevels adds nothing).
    std::function<int(int slot, const std::vector<QPointF>& line)> cutline;

    // The legend text and colour of a region under a region selector; the
    // colour stays invalid when there is none. Unset: empty text, no colour.
    std::function<void(KTFRegion* region, int selector, QString* text, QColor* colour)> describeRegion;

    // The width in pixels of a typical axis number for scale 0 (linear) or 1
    // (logarithmic). Unset: 0.
    std::function<int(const Plot& plot, int scale)> numberWidth;

    // The world point under a device point and the device point of a world
    // point, as the plot is mapped at the moment of the call (all quantities,
    // left axis). Unset: pointer positions are not snapped to the mesh and a
    // new label without a position is not placed.
    std::function<QPointF(const Plot& plot, QPointF device)> deviceToWorld;
    std::function<QPoint(const Plot& plot, QPointF world)> worldToDevice;

    // A colour of the shared palette: false for a number it does not hold.
    // Unset: the palette table (paletteTableColour).
    std::function<bool(int number, QColor* colour)> paletteColour;
    // The extents of the statistics charts (chart 0 histogram, 2 scatter, 3
    // box) and the bins of one level of a statistics plot, from the
    // statistics module. Unset: zero extents (widened to -1 .. 1) and the
    // levels keep the bins they have.
    std::function<void(const Plot& plot, int chart, WorldPoint* min, WorldPoint* max)> statsExtents;
    std::function<void(const Plot& plot, int level, std::vector<StatBin>* bins, int* binCount, unsigned* columns)>
        binData;

    // The data layer's default x and y quantity ids of a bias data set
    // (from its first bias set). Unset: a new xy graph gets no curve.
    std::function<int(int slot)> defaultXElectrical;
    std::function<int(int slot)> defaultYElectrical;

    // The data layer's style of a curve of a level (Plot::sequenceStyle):
    // its colour, marker code and pen style; any output may be null.
    // Unset: the renderers use the foreground colour, marker curve mod 6
    // and a solid pen.
    std::function<void(const Plot& plot, int level, int curve, QColor* colour, int* marker, Qt::PenStyle* pen)>
        sequenceStyle;

    // The colours of a colour scheme code for a palette row, `count` of them
    // (-1: the scheme's own number); returns how many, for the legends and
    // the mesh layers. Unset: the palette table (paletteColorsFor).
    std::function<int(std::vector<QColor>* colours, int scheme, int row, int count)> paletteColorsFor;
    // The same for the contour bands. Unset: the framework palette of codes
    // 0-6 (blue to red for any other code), at least two colours
    // (frameworkPaletteColours).
    std::function<int(std::vector<QColor>* colours, int scheme, int row, int count)> contourPalette;
};

// The slots of the table.
std::vector<Zp5d::RegistrySlot> plotServicesSlots();

// Each entry is a registry kind, read where it is called.
struct PlotCutlineKind {
    using Provider = decltype(PlotServices::cutline);
    static constexpr const char* name = "zp2d.plot.cutline";
};
struct PlotDescribeRegionKind {
    using Provider = decltype(PlotServices::describeRegion);
    static constexpr const char* name = "zp2d.plot.describe-region";
};
struct PlotNumberWidthKind {
    using Provider = decltype(PlotServices::numberWidth);
    static constexpr const char* name = "zp2d.plot.number-width";
};
struct PlotDeviceToWorldKind {
    using Provider = decltype(PlotServices::deviceToWorld);
    static constexpr const char* name = "zp2d.plot.device-to-world";
};
struct PlotWorldToDeviceKind {
    using Provider = decltype(PlotServices::worldToDevice);
    static constexpr const char* name = "zp2d.plot.world-to-device";
};
struct PlotPaletteColourKind {
    using Provider = decltype(PlotServices::paletteColour);
    static constexpr const char* name = "zp2d.plot.palette-colour";
};
struct PlotStatsExtentsKind {
    using Provider = decltype(PlotServices::statsExtents);
    static constexpr const char* name = "zp2d.plot.stats-extents";
};
struct PlotBinDataKind {
    using Provider = decltype(PlotServices::binData);
    static constexpr const char* name = "zp2d.plot.bin-data";
};
struct PlotDefaultXElectricalKind {
    using Provider = decltype(PlotServices::defaultXElectrical);
    static constexpr const char* name = "zp2d.plot.default-x-electrical";
};
struct PlotDefaultYElectricalKind {
    using Provider = decltype(PlotServices::defaultYElectrical);
    static constexpr const char* name = "zp2d.plot.default-y-electrical";
};
struct PlotSequenceStyleKind {
    using Provider = decltype(PlotServices::sequenceStyle);
    static constexpr const char* name = "zp2d.plot.sequence-style";
};
struct PlotPaletteColorsForKind {
    using Provider = decltype(PlotServices::paletteColorsFor);
    static constexpr const char* name = "zp2d.plot.palette-colors-for";
};
struct PlotContourPaletteKind {
    using Provider = decltype(PlotServices::contourPalette);
    static constexpr const char* name = "zp2d.plot.contour-palette";
};

// The program's palettes, provided by the start-up and used while unset.
bool paletteTableColour(int number, QColor* colour);
int frameworkPaletteColours(std::vector<QColor>* colours, int scheme, int row, int count);

} // namespace Zp2d
