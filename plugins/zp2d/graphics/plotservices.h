#pragma once
// Services the plot model calls in other layers that are not built yet: the
// data layer's cutline and region descriptions, the axis number width and
// the world-to-device mapping used by the zoom steps. Each is a replaceable
// function; while one is unset the plot does without it as its comment says.
// The layer that provides a service installs it at start-up (tests install
// fakes).

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

struct KTFRegion;

namespace Zp2d {

class Plot;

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

    // The world point under a device point, and the world range of an axis
    // (0 x, 1 y), both as the plot is mapped at the moment of the call. The
    // zoom steps keep the point under the cursor fixed with them. Unset: the
    // zoom steps change only the factors.
    std::function<QPointF(const Plot& plot, QPointF device)> deviceToWorld;
    std::function<void(const Plot& plot, int axis, double* min, double* max)> worldRange;

    // The device point of a world point of the plot. Unset: pointer
    // positions are not snapped to the mesh.
    std::function<QPoint(const Plot& plot, QPointF world)> worldToDevice;

    // The shared colour palette: false for a number it does not hold. Unset:
    // no palette, callers keep their own colour.
    std::function<bool(int number, QColor* colour)> paletteColour;
};

PlotServices& plotServices();

} // namespace Zp2d
