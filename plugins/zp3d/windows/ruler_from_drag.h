#pragma once
// The ruler a Ctrl-drag between two region faces of a 3D view draws out: the
// segment between the two picked points, carrying every quantity's value at
// both ends, interpolated on the picked faces.

#include <zp3d/view/view_services.h>

#include <cstdint>

namespace Zp3d {

class CRulerObject;
class GDBFace;
class GDBStructure;

// A weight this far outside [0, 1] still puts the point on its triangle: a
// pick on an edge or a corner, or on the far side of a pixel's float ray,
// lands a rounding error outside.
constexpr double kFaceWeightSlack = 1e-6;

// Where a point lies on a face: three of its nodes and their weights (the
// triangle of nodes 0, 1, 2, else, for a quadrilateral, of nodes 0, 2, 3).
struct FacePoint {
    int32_t nodes[3] = {-1, -1, -1};
    double weights[3] = {0.0, 0.0, 0.0};
};

// False when neither triangle of the face holds the point. Weights within the
// slack are clamped into [0, 1] and scaled to sum 1.
bool locateOnFace(const GDBStructure& geometry, const GDBFace& face, const Point3d& point, FacePoint& located);
// The weighted sum of the nodes' values of one quantity in a region; a node
// without a value set for the region, or a set too short, counts 0.
double valueAt(const GDBStructure& geometry, const FacePoint& located, int32_t region, int32_t quantityIndex);

// The ruler between the drag's start and end points, or null (nothing to do,
// no structure, a point off its face; the last two are reported). An
// anchored ruler joins the scene's ruler container as the step "Create
// Ruler"; any other belongs to the caller.
CRulerObject* CreateRulerFromDrag(RulerDrag& drag, bool anchored);

} // namespace Zp3d
