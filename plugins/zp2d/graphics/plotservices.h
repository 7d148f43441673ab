#pragma once
// Services the plot model calls in other layers that are not built yet: the
// data layer's cutline, region descriptions, default columns and curve
// styles, the axis
// number width, the statistics extents and bins, and the response-surface
// curve limits. Each is a replaceable function; while one is unset the plot
// does without it as its comment says. The plug-in's start-up fills every
// slot (installPluginServices); tests may replace one.

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <zp2d/graphics/worldpoint.h>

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

    // A replacement of the shared colour palette (tests): false for a number
    // it does not hold. Unset: the palette table.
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
    // (-1: the scheme's own number); returns how many. Unset: the framework
    // palette of codes 0-6 (blue to red for any other code), count colours.
    std::function<int(std::vector<QColor>* colours, int scheme, int row, int count)> paletteColorsFor;
};

PlotServices& plotServices();

} // namespace Zp2d
