#pragma once
// The slice's region geometry, shared by the slice in the 3D view and the
// flat cut-plane preview: the part builders dispatch a region part on the
// draw and mesh modes to twelve geometry builders (plain, continuously
// contoured or banded faces, mesh, boundary edges and nodes), which hand
// their vertex lists, in the plane's (s, t, 0), to a sink that turns them
// into the caller's chunks.

#include <zp3d/render/render_model.h>

#include <zp3d/geometry/gdb_planar.h>

#include <QColor>

#include <memory>
#include <vector>

namespace Zp3d {

class CContourLegend;
class Slice;

// Receives one vertex list per chunk; a list may be empty (no chunk then).
class SliceGeometrySink {
public:
    virtual ~SliceGeometrySink();
    virtual void addFaces(const std::vector<VertexPN>& vertices, const QColor& colour, bool electrode) = 0;
    virtual void addColouredFaces(const std::vector<VertexPNC>& vertices, bool electrode) = 0;
    virtual void addLines(const std::vector<VertexP>& vertices, const QColor& colour, int lineWidth) = 0;
    virtual void addColouredLines(const std::vector<VertexPC>& vertices, int lineWidth) = 0;
    virtual void addPoints(const std::vector<VertexP>& vertices, const QColor& colour) = 0;
    virtual void addColouredPoints(const std::vector<VertexPC>& vertices) = 0;
};

class SlicePartBuilder {
public:
    SlicePartBuilder(SliceGeometrySink& sink, int drawMode, int meshMode)
        : mSink(sink), mDrawMode(drawMode), mMeshMode(meshMode)
    {
    }

    // The draw and mesh modes of the builds that follow.
    void setModes(int drawMode, int meshMode)
    {
        mDrawMode = drawMode;
        mMeshMode = meshMode;
    }

    void BuildPlainPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour);
    void BuildContouredPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                            const CContourLegend& legend, int quantityIndex);
    void BuildBandedPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const CContourLegend& legend,
                         int quantityIndex);

    void AddFaces(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour);
    void AddEdges(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour);
    void AddMesh(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour);
    void AddNodes(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const QColor& colour);
    void AddContouredFaces(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                           const CContourLegend& legend, int quantityIndex);
    void AddContouredMesh(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                          const CContourLegend& legend, int quantityIndex);
    void AddContouredEdges(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                           const CContourLegend& legend, int quantityIndex);
    void AddContouredNodes(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                           const CContourLegend& legend, int quantityIndex);
    void AddBandedFaces(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const CContourLegend& legend,
                        int quantityIndex);
    void AddBandedMesh(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const CContourLegend& legend,
                       int quantityIndex);
    void AddBandedEdges(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const CContourLegend& legend,
                        int quantityIndex);
    void AddBandedNodes(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const CContourLegend& legend,
                        int quantityIndex);

private:
    // The contoured and the banded part: the same dispatch over other builders.
    void BuildContourPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const CContourLegend& legend,
                          int quantityIndex, bool banded);

    SliceGeometrySink& mSink;
    int mDrawMode;
    int mMeshMode;
};

// Colour modes of a slice: what its region parts are coloured by.
enum SliceColourMode : int {
    SliceColourNone = 0,
    SliceColourRegions = 1,
    SliceColourMaterials = 2,
    SliceColourContinuous = 3,
    SliceColourStepped = 4,
};

// The colour mode of the display settings: contours give stepped for a
// non-zero contour type, else continuous; without contours colour type 1
// gives regions, 0 materials and any other none.
int sliceColourMode(bool contoursOn, int contourType, int regionColourType);

// Every shown region part of the slice's shown material groups (gas and air
// as their preferences say) through the part builder of its group's
// colouring. With the contour switch on, a group that is not contoured takes
// the plain colours of colour type materials or regions, and a contoured one
// (or any with another colour type) keeps the colour mode while the legend is
// built and else takes material colours. A contour colouring without a
// legend also falls back to material colours.
void BuildSliceParts(const Slice& slice, const GDBPlanarStruct& planar, int colourMode, bool contoursOn,
                     int regionColourType, const CContourLegend* legend, int quantityIndex, SlicePartBuilder& builder);

} // namespace Zp3d
