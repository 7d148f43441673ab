#pragma once
// The 2D mesh plot: mesh_draw paints the layers of every level in their
// fixed order (mesh, regions, point cloud, contour bands, rays, edges,
// vectors, electrodes, line records, blobs, overlay lines, then the junction
// lines of all levels on top), and mesh_draw_axes its numbers and titles.
// The structural layers (mesh, edges, point cloud, material regions) and the
// banded contours are here; every layer clips to the plot area itself and
// visits each element once, so a paint stays linear in the mesh.

#include <QColor>
#include <QPolygon>

#include <vector>

class QPainter;

namespace Zp2d {

class CoordShiftTable;
class Plot;
class PlotMonitor;

// View modes of the 2D view.
enum MeshViewMode : int {
    ViewSolid = 0,         // "View Solid"
    ViewMeshed = 1,        // "View Meshed"
    ViewEdges = 2,         // "View Edges"
    ViewSolidMeshed = 3,   // "View Solid & Meshed"
    ViewPointCloud = 4,    // "View Point Cloud"
};

// What colours the solid view.
enum MeshSolidKind : int {
    SolidMaterials = 0,
    SolidRegions = 1,
    SolidContours = 2,
};

// Special flag bits (word 1) of the mesh layers.
enum MeshLayerFlag : int {
    MeshShowMesh = 0x1,         // "show_mesh"
    MeshShowEdges = 0x2,        // "show_edges"
    MeshShowMaterials = 0x4,    // "show_materials"
    MeshShowContours = 0x8,     // "show_contours"
    MeshShowVectors = 0x80,     // "show_vectors"
    MeshShowLight = 0x100,      // "show_light"
    MeshShowJunctions = 0x200,  // "show_junctions"
    MeshShowElectrodes = 0x400, // "show_electrodes"
    MeshShowThreeD = 0x1000,    // "show_threed"
    MeshShowLineRecords = 0x4000,
    MeshShowPointCloud = 0x8000,
};

// Region selectors that colour triangles instead of regions.
constexpr int kSelectorMaterial = -101;
constexpr int kSelectorRegion = -102;
constexpr int kSelectorUserData = -103;
constexpr int kSelectorTriangle = -104;

// Kinds of mesh_draw_mesh.
enum MeshKind : int {
    MeshOutlines = 0,
    MeshFillBySequence = 1,
    MeshFillByMaterial = 2,
};

// What a 2D view keeps for drawing its mesh plot; the view values are copied
// in at every paint.
struct MeshRenderer {
    explicit MeshRenderer(PlotMonitor* monitor = nullptr);

    PlotMonitor* app = nullptr;
    const void* plots = nullptr; // the monitor's plot list; not used by the layers
    CoordShiftTable* shiftTable = nullptr;
    int viewMode = ViewSolid;
    int solidKind = SolidMaterials;
};

// Every layer of the plot. The view values are read through the pointers;
// a missing one (print or export without a view) reads as 0.
void mesh_draw(MeshRenderer* renderer, QPainter* painter, Plot* plot, const int* viewMode, const int* solidKind);
void mesh_draw_axes(QPainter* painter, const Plot& plot);

void mesh_draw_mesh(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level, int kind);
void mesh_draw_edges(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);
void mesh_draw_pointCloud(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);
void mesh_draw_materials(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);
void mesh_draw_regionPolygon(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level,
                             const QPolygon& polygon, int style, bool fill, const QColor& colour);

// The contour layers of one level (banded fill or level lines).
void mesh_draw_contours(QPainter* painter, Plot& plot, int level);

// While one lives, the thread's paints follow a move of the view alone (a
// pan or a zoom): the contours reuse the digest an earlier paint made of a
// level's data of the same shape, sparing a walk over every node record,
// and add what they took to `trusted`. Data written in place since are then
// not seen until mesh_contoursDataChanged(trusted) finds them and the plot
// is painted again.
class ContourViewMove {
public:
    // A digest of a level's data for a quantity, and the shape of its arrays.
    struct Trusted {
        int slotIndex;
        int quantity;
        quint64 shape;
        quint64 data;
        bool operator==(const Trusted& o) const
        {
            return slotIndex == o.slotIndex && quantity == o.quantity && shape == o.shape && data == o.data;
        }
    };
    explicit ContourViewMove(std::vector<Trusted>* trusted);
    ~ContourViewMove();
    ContourViewMove(const ContourViewMove&) = delete;
    ContourViewMove& operator=(const ContourViewMove&) = delete;

private:
    std::vector<Trusted>* m_outer;
};
// Whether the data of any of the digests differ from it now: a paint
// without a ContourViewMove then shows them.
bool mesh_contoursDataChanged(const std::vector<ContourViewMove::Trusted>& trusted);

// The visibility rule every layer shares: some point within 0 .. width in x
// or within 0 .. height in y.
bool mesh_pointsVisible(const QPoint* points, int n, int width, int height);

} // namespace Zp2d
