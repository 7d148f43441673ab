#pragma once
// Probing one mesh cell of a 3D structure: by a click on a region (the face
// under the mouse) or by a typed position (the element, else the boundary
// face, that contains it). The cell is copied out of the geometry by the
// structure object, the marker is placed at the probed point, and both are
// kept in the view's probe state, which the probe window reads through the
// three node queries.

#include <zp3d/view/view_services.h>

#include <zp3d/geometry/gdb_primitives.h>

#include <QPoint>

#include <cstdint>
#include <memory>

namespace Zp3d {

class CObjectRegion;
class CObjectStruct;
class GDBElement;
class GDBFace;
class GDBStructure;

// The face under the pixel (y from the top) of the region object: the state
// then holds its cell and a marker at the picked point. False only when a
// face was found but no cell was made of it (the face is kept, no marker).
bool ProbeAtPick(ProbeState& state, const QPoint& pixel, CObjectRegion* region, bool snap);
// The element containing the point, else the boundary face; nothing found
// leaves the state empty with a null region name.
void ProbeAtPosition(ProbeState& state, const Point3d& point);

// The probed cell's nodes: a face of an element lists the element's nodes.
int ProbeNodeCount(const ProbeState& state);
// The structure node id of node i; 0 when nothing is probed or i is out of range.
int32_t ProbeNodeIndex(const ProbeState& state, int i);
// Quantity q at node i in the probed region's value set; 0 when the node,
// its set or the value is missing.
double ProbeNodeValue(const ProbeState& state, int q, int i);

// What the probe window's view keeps of a probe: copies of its own, so that
// neither the next probe nor the end of the 3D view leaves it holding freed
// memory. The marker copy is sized to the cell (a tenth of its box's half
// diagonal) and shown.
struct ProbeViewData {
    std::unique_ptr<ProbeCell> cell;
    std::unique_ptr<ProbeMarker> marker;

    // Drops what it held, then copies the state's cell and marker; empty
    // when the state holds no cell.
    void take(const ProbeState& state);
    void clear();
    bool isEmpty() const { return !cell; }

    // The marker's size as a share of the cell box's half diagonal.
    static constexpr double kMarkerShare = 0.1;
};

// One search hit: the element or face and the region object that listed it.
template <class Item>
struct ProbeHit {
    const Item* item = nullptr;
    CObjectRegion* region = nullptr;
};

// Point location over the structure object's materials, then regions (both
// pruned by their boxes, bounds included), then the region's elements or
// faces in list order; the first that contains the point wins.
ProbeHit<GDBElement> ProbeElementSearch(const CObjectStruct& structure, const Point3d& point);
ProbeHit<GDBFace> ProbeFaceSearch(const CObjectStruct& structure, const Point3d& point);
// A tetrahedron by its barycentric weights, a prism as three tetrahedra.
bool ProbeElementContains(const GDBStructure& geometry, const Point3d& point, const GDBElement& element);
// A triangle, or a quad as two triangles, by signed barycentric weights in [0, 1].
bool ProbeFaceContains(const GDBStructure& geometry, const Point3d& point, const GDBFace& face);

} // namespace Zp3d
