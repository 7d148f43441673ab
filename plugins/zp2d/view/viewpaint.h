#pragma once
// The layers of a 2D picture that do not depend on the plot type's
// renderer, and the hooks through which later layers join the dispatcher.

#include <framework/registry/registry.h>

#include <QRgb>

#include <functional>
#include <vector>

class QPainter;

namespace Zp2d {

class Plot;
class View;

// Layers drawn by other parts of the 2D plug-in; an unset hook draws nothing.
struct ViewPaintHooks {
    // The legends of every plot type (after the stored cutlines).
    std::function<void(QPainter* painter, Plot& plot, int meshMode, int fillMode)> legends;
    // The data of response-surface and HRX table plots, by display mode.
    std::function<void(QPainter* painter, Plot& plot)> tableData;
};
// The hooks as the registry holds them now.
ViewPaintHooks viewPaintHooks();
// Provides every hook (an empty one takes it away); returns the hooks before.
ViewPaintHooks setViewPaintHooks(const ViewPaintHooks& hooks);
// Each entry is a registry kind; the functions above read and provide them all.
struct ViewPaintLegendsKind {
    using Provider = decltype(ViewPaintHooks::legends);
    static constexpr const char* name = "zp2d.view-paint.legends";
};
struct ViewPaintTableDataKind {
    using Provider = decltype(ViewPaintHooks::tableData);
    static constexpr const char* name = "zp2d.view-paint.table-data";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> viewPaintSlots();

// The grid (general flag 0x2); the axis selector and tick steps by type.
void drawGrid(QPainter* painter, const Plot& plot);
// The lines x = 0 and y = 0 (general flag 0x100).
void drawZeroLines(QPainter* painter, const Plot& plot, int width);
// Title, subtitle and footers (general flag 0x1).
void drawPlotTitles(QPainter* painter, const Plot& plot);
// The numbered cutlines a mesh plot stores, in exclusive-or.
void drawStoredCutlines(QPainter* painter, const Plot& plot, int width);
// The stipple over the plot area (general flag 0x80).
void dimPlotArea(QPainter* painter, const Plot& plot);

// The grid's axis selector: for cross-sections and XY graphs by the scale
// of the last plotted quantity (1 without one); 2 for other types.
int gridAxisSelector(const Plot& plot);
// The anchor of a stored cutline's number at its first point p0, its last
// point being pn.
int cutlineNumberAnchor(int x0, int y0, int xn, int yn);

} // namespace Zp2d
