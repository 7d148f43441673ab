#pragma once
// Response-surface plots over two inputs: mode 1 a flat map of colour bands
// over the input plane (with the sampling grid on the mesh flag), mode 2 a
// surface whose height is the response, collected in the 3D object list and
// drawn with the plot's view transform.

#include <zp2d/qtzpktf/displayrecords.h>

#include <QColor>
#include <QString>

#include <vector>

class QPainter;

namespace Zp2d {

class Plot;
class RsmDrawer;

// One sampling triangle: corners as drawn (x, y transformed by the axes, z
// the response), the untransformed inputs the model is evaluated at, the
// normalised corners of mode 2, the cached depth key and the corner values
// handed to the banding.
struct RsmTriangle {
    GRF3DCoord corners[3];
    double inputX[3] = {};
    double inputY[3] = {};
    GRF3DCoord normalised[3];
    mutable double key = -1.0;
    double values[3] = {};
    // The far corner the key is measured from (normalised).
    GRF3DCoord farCorner;
};

// Modes 1 and 2 by the drawer's mode; writes zMin and zMax (and a positive
// view y in mode 2) into the plot's display.
void rsm_draw_surface3d(RsmDrawer& drawer, QPainter* painter, Plot& plot);
// Mode 1 with the mesh flag: the sampling grid in the mesh colour.
void rsm_draw_grid3d(RsmDrawer& drawer, QPainter* painter, const Plot& plot);
// The three axes from the minimum corner, with their names and end values
// when asked, added to the current 3D object list.
void rsm_draw_axes3d(const GRF3DCoord& minimum, const GRF3DCoord& maximum, const QString& xName,
                     const QString& yName, bool withLabels);
// -1 when a's key is greater, 1 when b's is, else 0 (keys computed once).
int rsm_compare_depth(const RsmTriangle& a, const RsmTriangle& b);

// What the last rsm_draw_surface3d did, for tests and the developer tool.
struct RsmSurfaceReport {
    int triangles = 0;       // per level
    int levelsDrawn = 0;
    std::vector<double> bandLevels; // of the last level drawn
    std::vector<QColor> colours;    // of the last level drawn
    int state = -1;          // mode 2 far-corner state
    bool sorted = false;
};
const RsmSurfaceReport& rsm_lastSurface();

} // namespace Zp2d
