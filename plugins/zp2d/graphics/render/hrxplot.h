#pragma once
// HRX table plots: mode 0 curves of output columns against an input column
// (with families split by a grouping column), the axes the table and
// response-surface plots share, and modes 1 and 2: rows grouped into lines
// of equal x, neighbouring lines stitched into triangles and banded by a z
// column as a flat map (with a triangle mesh and a colour raster from three
// columns) or a 3D surface; tables without such lines show coloured points.

#include <zp2d/qtzpktf/displayrecords.h>

#include <QColor>
#include <QPointF>

#include <vector>

class QPainter;

namespace Zp2d {

class Plot;
class PlotMonitor;

// One line of equal x: its rows, ordered by y, each all column values of a
// table row.
struct HrxLine {
    double x = 0.0;
    std::vector<std::vector<double>> rows;
};

// One surface triangle: corners (x, y, z), their normalised (x, y) for the
// depth order, the cached key and the band values.
struct HrxTriangle {
    GRF3DCoord corners[3];
    GRF3DCoord normalised[3];
    mutable double key = -1.0;
    double values[3] = {};
};

// The per-view renderer of table plots: the shared marker state, the
// current mode and the lines of one paint.
class HrxDrawer {
public:
    explicit HrxDrawer(PlotMonitor* app = nullptr) : app(app) {}
    PlotMonitor* app = nullptr;
    int mode = 0;
    std::vector<HrxLine> lines;
    int xColumn = -1; // positions within a row of the lines
    int yColumn = -1;
    int zColumn = -1;
};

// Special flag bits of table plots.
enum HrxFlag : int {
    HrxMesh = 0x1,
    HrxBands = 0x8,
    HrxMarkers = 0x10,
    HrxLines = 0x20,
};

// Mode 0: the curves of every level.
void hrx_draw_curves(HrxDrawer& drawer, QPainter* painter, const Plot& plot);
// The x axis and one or two y axes (tables in modes 0 and 1, response
// surfaces in modes 0 and 1).
void hrx_draw_axes(QPainter* painter, const Plot& plot);
// The points of curve i of a level as hrx_draw_curves draws them, one list
// per family value (one list without a family).
std::vector<std::vector<QPointF>> hrx_curve_points(const Plot& plot, int level, int i);
// Two family values are one when equal or within a relative 1e-7.
bool hrx_sameFamily(double a, double b);

// Modes 1 and 2.
void hrx_draw_surface(HrxDrawer& drawer, QPainter* painter, Plot& plot);
// Mode 1 with the mesh flag: the mesh over the x and y ranges.
void hrx_draw_mesh(HrxDrawer& drawer, QPainter* painter, const Plot& plot);
void hrx_draw_scatter(HrxDrawer& drawer, QPainter* painter, Plot& plot);
// The first level's valid rows grouped into lines (the filter applied,
// the colour-column positions recorded in the display).
void hrx_build_lines(HrxDrawer& drawer, Plot& plot);
// Stitches neighbouring lines into triangles (corners x, y and z of the
// drawer's columns); empty when no triangle results.
std::vector<HrxTriangle> hrx_stitch(const HrxDrawer& drawer);
// The bilinear raster colour at (x, y) from the lines' colour columns.
QColor hrx_customColorAt(const std::vector<HrxLine>& lines, int xIndex, int yIndex, double x, double y,
                         const HrxDisplay& display);
// Depth order 0 "TLForward" ... 3 "TRBackward" over the ranges; keys
// ascending.
void hrx_sortTriangles(std::vector<HrxTriangle>& triangles, int order, double xMin, double xMax, double yMin,
                       double yMax);
void hrx_draw_box3d(const GRF3DCoord& lower, const GRF3DCoord& upper, const QString& xName, const QString& yName,
                    const QString& zName, bool withLabels);

// What the last surface paint did, for tests and the developer tool.
struct HrxSurfaceReport {
    std::vector<HrxTriangle> triangles; // as banded (logarithms applied)
    int levelsDrawn = 0;
    int rasterCells = 0;
    int rasterColumns = 0;
    int scatterPoints = 0;
    int meshCells = 0;
    bool meshCapped = false;
    int quadrant = -1;
    std::vector<double> bandLevels;
    std::vector<QColor> colours;
};
const HrxSurfaceReport& hrx_lastSurface();

} // namespace Zp2d
