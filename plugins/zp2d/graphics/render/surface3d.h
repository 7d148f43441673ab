#pragma once
// The relief of a 2D mesh plot: the triangles lifted to the height of one
// quantity, banded by another, clipped to the plot's world box and placed in
// an open box whose walls stand on the far sides as seen from the view
// point; everything collected in a 3D object list and painted in one go.

#include <zp2d/graphics/render/grf3d.h>

#include <zp2d/qtzpktf/displayrecords.h>

class QPainter;

namespace Zp2d {

class Plot;
struct MeshRenderer;

// Replaces every flat layer of the plot (special flag 0x1000).
void mesh_draw_surface3d(MeshRenderer* renderer, QPainter* painter, Plot& plot);
// Adds the box around the surface's lower and upper corners to the list,
// with its walls placed for the view point's quadrant (0-3).
void mesh_draw_box3d(grf3d_list* list, const Plot& plot, int quadrant, const GRF3DCoord& lower,
                     const GRF3DCoord& upper);

// The quadrant of a view point by its horizontal (x) and depth (z) parts.
int surface3d_quadrant(const GRF3DCoord& view);

// The clip box of the relief, x0 <= x1 and y0 <= y1 (device pixels).
struct ClipBox {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    bool outside(const GRF3DCoord& p) const { return p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1; }
};
// Where the edge from an inside corner p0 to an outside corner p1 leaves the
// box, truncated to whole pixels, with z and the value (a at p0, b at p1)
// interpolated by distance along the edge.
GRF3DCoord surface3d_crossing(const GRF3DCoord& p0, const GRF3DCoord& p1, const ClipBox& box, double a, double b,
                              double* value);
// A triangle clipped to the box: 0, 1 or 2 triangles written (3 corners and
// 3 values each) to out and outValues.
int surface3d_clipTriangle(const GRF3DCoord in[3], const double values[3], const ClipBox& box, GRF3DCoord out[6],
                           double outValues[6]);

} // namespace Zp2d
