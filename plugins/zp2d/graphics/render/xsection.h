#pragma once
// The cross-section plot: per level its material background (level 0 only),
// its curves with a vertical step at every interface node, its node lines
// and its interface lines, then the axes once. Cut nodes outside every
// region have empty value lists; they break the curve and the background.

class QPainter;

namespace Zp2d {

class Plot;
class PlotMonitor;

// Special flag bits (word 1) of cross-sections.
enum XSectionFlag : int {
    XSectionNodeLines = 0x1,
    XSectionInterfaceLines = 0x2,
    XSectionMaterials = 0x4,
    XSectionMarks = 0x10,
    XSectionLines = 0x20,
};

// What the view hands the curve and interface renderers.
struct XSectionDrawer {
    PlotMonitor* app = nullptr;
};

void xsec_draw_materials(QPainter* painter, const Plot& plot, int level);
void xsec_draw_curves(XSectionDrawer* drawer, QPainter* painter, const Plot& plot, int level);
void xsec_draw_nodes(QPainter* painter, const Plot& plot, int level);
void xsec_draw_interfaces(XSectionDrawer* drawer, QPainter* painter, const Plot& plot, int level);
void xsec_draw_axes(QPainter* painter, const Plot& plot);

// The data of a cross-section plot in the paint routine's order: the four
// layers level by level, then the axes when general flag 0x400 or 0x800 is set.
void xsec_draw(XSectionDrawer* drawer, QPainter* painter, const Plot& plot);

} // namespace Zp2d
