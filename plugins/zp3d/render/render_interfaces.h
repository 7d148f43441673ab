#pragma once
// What the 3D view asks of its renderers. The view rebuilds each renderer when
// the scene objects it draws changed and draws them in fixed groups with the
// shared shader programs; every renderer answers whether it is empty and
// draws with the program the view bound. The renderers are made through the
// table below, so that the view's passes can be run against recording
// stand-ins, and a renderer whose maker is not there is simply absent.

#include <zp3d/render/text_label.h>

#include <zp3d/geometry/gdb_primitives.h>
#include <framework/registry/registry.h>

#include <QColor>
#include <QFont>
#include <QMatrix4x4>
#include <QPoint>

#include <cstddef>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp5d {
class CShaderProgram;
}

namespace Zp3d {

class CContourLegend;
class CDisplayMode;
class CObject;
class CObjectCutplaneTool;
class CObjectIsosurface;
class CObjectLegend;
class CObjectRayTrace;
class CObjectStruct;
class CObjectTitle;
class CObjectVectorSet;
class GDBRegion;
class GDBStructure;
class Slice;
struct ProbeMarker;

// One batch of GPU geometry of one kind that knows its GL state.
class RenderModel {
public:
    virtual ~RenderModel();
    virtual bool isEmpty() const = 0;
    virtual void draw(Zp5d::CShaderProgram* program) = 0;
};

// The space of the Volume mesh mode: a cylinder from start along axis with
// flat ends. The boundary counts as inside; a cylinder of zero length
// accepts every point.
struct MeshCylinder {
    Point3d start{0.0, 0.0, 0.0};
    Point3d axis{0.0, 0.0, 0.0};
    double radiusSquared = 0.0;
    double axisLengthSquared = 0.0;

    // From the display mode's cylinder start, end and radius.
    static MeshCylinder fromDisplayMode(const CDisplayMode& mode);
    bool contains(const Point3d& p) const;
};

// The eight models of a region family, in the order the view keeps them.
enum RegionModelKind : int {
    RegionLineModel = 0,
    RegionBlendedLineModel,
    RegionSolidModel,
    RegionTransparentSolidModel,
    RegionBlendedSolidModel,
    RegionTransparentBlendedSolidModel,
    RegionPointModel,
    RegionContourPointModel,
};
constexpr int kRegionModelCount = 8;

// The structure's regions.
class RegionRenderer {
public:
    virtual ~RegionRenderer();
    virtual RenderModel* model(int kind) = 0;
    // Empties the eight models.
    virtual void clear() = 0;
    // Fills the models from every visible region and appends the region
    // labels to the list (none when it is null). Appends only.
    virtual void Build(CObjectStruct& structure, const CContourLegend* legend, int quantityIndex,
                       const CDisplayMode& displayMode, bool edgesOnly, const QFont& labelFont,
                       std::vector<TextLabel>* regionLabels) = 0;
    // One region in one colour (picking).
    virtual void BuildPlain(const GDBStructure& geometry, const GDBRegion& region, int drawMode, int meshMode,
                            const MeshCylinder& cylinder, const QColor& colour, bool transparent) = 0;
    // While deferred, Build appends the labels at once and leaves each
    // region's geometry to continueBuild, which makes and uploads it in
    // pieces: whole regions in order, at least one per call, until the bytes
    // uploaded in the call reach sliceBytes; true when no region is left.
    // clear() drops what is left.
    virtual void setDeferredBuild(bool deferred) { (void)deferred; }
    virtual bool continueBuild(std::size_t sliceBytes)
    {
        (void)sliceBytes;
        return true;
    }
};

// The text labels of a view, packed into one texture and drawn as billboards.
class LabelRenderer {
public:
    virtual ~LabelRenderer();
    virtual std::vector<TextLabel>& labels(int list) = 0;
    // Destroys the labels of the list and marks the renderer dirty.
    virtual void clearList(int list) = 0;
    virtual bool isDirty() const = 0;
    virtual void setDirty(bool dirty) = 0;
    // Rebuilds texture and vertices from every list: text in each label's
    // colour, or solid rectangles of a valid pick colour.
    virtual void Update(const QColor& pickColour) = 0;
    virtual bool hasTexture() const = 0;
    // With the billboard program bound by the caller, on texture unit 4.
    virtual void Draw() = 0;
};

// The coordinate axes, drawn as lines or as cylinders.
class AxesRenderer {
public:
    virtual ~AxesRenderer();
    virtual bool isEmpty() const = 0;
    virtual void Clear() = 0;
    virtual void BuildLines(CObject* axis, const QFont& labelFont, std::vector<TextLabel>& labels) = 0;
    virtual void BuildCylinders(CObject* axis, const QFont& labelFont, std::vector<TextLabel>& labels) = 0;
    virtual void DrawLines(Zp5d::CShaderProgram* program) = 0;
    virtual void DrawCylinders(Zp5d::CShaderProgram* program) = 0;
};

// The three legend quads (LegendQuad), painted overlays in window pixels.
enum LegendQuad : int { ContourLegendQuad = 0, RegionLegendQuad = 1, VectorLegendQuad = 2 };
class LegendRenderer {
public:
    virtual ~LegendRenderer();
    virtual bool isEmpty() const = 0;
    virtual void DeleteQuad(int quad) = 0;
    virtual void Build(int quad, CObjectLegend* legend, int width, int height) = 0;
    virtual void Draw(Zp5d::CShaderProgram* program) = 0;
};

class TitleRenderer {
public:
    virtual ~TitleRenderer();
    virtual bool isEmpty() const = 0;
    virtual void Clear() = 0;
    virtual void Build(CObjectTitle* title, const QFont& font, int width, int height) = 0;
    virtual void Draw(Zp5d::CShaderProgram* program) = 0;
};

class RulerRenderer {
public:
    virtual ~RulerRenderer();
    virtual bool isEmpty() const = 0;
    virtual void Clear() = 0;
    virtual void Build(CObject* ruler) = 0;
    virtual void AddLabels(CObject* ruler, const QFont& labelFont, const QColor& colour,
                           std::vector<TextLabel>& labels) = 0;
    virtual void Draw(Zp5d::CShaderProgram* program) = 0;
};

// Markers, or the cut-plane tool's frame (the view keeps one of each).
class MarkerRenderer {
public:
    virtual ~MarkerRenderer();
    virtual bool isEmpty() const = 0;
    virtual void Clear() = 0;
    virtual void BuildMarker(CObject* marker, CObjectStruct* structure, const QFont& labelFont,
                             std::vector<TextLabel>& labels) = 0;
    virtual void Draw(Zp5d::CShaderProgram* program) = 0;
    virtual void BuildCutplaneFrame(CObjectCutplaneTool* tool, const QFont& labelFont,
                                    std::vector<TextLabel>& labels) = 0;
    virtual void DrawCutplaneFrame(Zp5d::CShaderProgram* program) = 0;
};

// The nine models of the slice family, in plane coordinates placed by the
// plane matrix (the two vector models in model coordinates).
enum SliceModelKind : int {
    SliceVectorLinesModel = 0,
    SliceVectorCylindersModel,
    SliceTextureModel,
    SliceLineModel,
    SliceBlendedLineModel,
    SliceSolidModel,
    SliceBlendedSolidModel,
    SlicePointModel,
    SliceContourPointModel,
};
constexpr int kSliceModelCount = 9;

class SliceRenderer {
public:
    virtual ~SliceRenderer();
    virtual RenderModel* model(int kind) = 0;
    virtual void Clear() = 0;
    virtual void Build(Slice* slice, const CContourLegend* legend, int quantityIndex,
                       const CDisplayMode& displayMode) = 0;
    virtual QMatrix4x4& planeMatrix() = 0;
};

// Coloured line chunks: the probe cursor, the refinement boxes, ray lines
// and ray tubes (the view keeps one of each).
class LineSetRenderer {
public:
    virtual ~LineSetRenderer();
    virtual bool isEmpty() const = 0;
    virtual void Clear() = 0;
    virtual void Draw(Zp5d::CShaderProgram* program) = 0;
    virtual void BuildProbeCursor(const ProbeMarker& marker) = 0;
    virtual void BuildRefinementBoxes(const GDBStructure& geometry, int cuboidLevel, int resolutionLevel) = 0;
    virtual void DrawRefinementBoxes(Zp5d::CShaderProgram* program) = 0;
    virtual void BuildRayLine(CObjectRayTrace* ray) = 0;
    virtual void BuildRayTube(CObjectRayTrace* ray, float radius) = 0;
    virtual void DrawTubes(Zp5d::CShaderProgram* program) = 0;
};

class IsosurfaceRenderer {
public:
    virtual ~IsosurfaceRenderer();
    virtual bool hasFaces() const = 0;
    virtual bool hasLines() const = 0;
    virtual void Clear() = 0;
    virtual void BuildFaces(CObjectIsosurface* isosurface, const QColor& colour, const QColor& meshColour,
                            int pointSize) = 0;
    virtual void BuildMesh(CObjectIsosurface* isosurface, const QColor& colour, const QColor& meshColour,
                           int lineWidth, int pointSize) = 0;
    virtual void BuildFacesAndMesh(CObjectIsosurface* isosurface, const QColor& colour, const QColor& meshColour,
                                   const QColor& outlineColour, int lineWidth, int pointSize) = 0;
    virtual void DrawFaces(Zp5d::CShaderProgram* program) = 0;
    virtual void DrawLines(Zp5d::CShaderProgram* program) = 0;
};

// The vector set as line arrows or as cylinder arrows (the view keeps one of each).
class VectorSetRenderer {
public:
    virtual ~VectorSetRenderer();
    virtual bool isEmpty() const = 0;
    virtual void Clear() = 0;
    virtual void BuildLines(CObjectVectorSet* vectorSet) = 0;
    virtual void BuildCylinders(CObjectVectorSet* vectorSet) = 0;
    virtual void DrawLines(Zp5d::CShaderProgram* program) = 0;
    virtual void DrawCylinders(Zp5d::CShaderProgram* program) = 0;
};

// The line from a ruler drag's start to the pointer, in window pixels.
class RubberBandRenderer {
public:
    virtual ~RubberBandRenderer();
    // Pixels with y from the bottom.
    virtual void setLine(const QPoint& start, const QPoint& end) = 0;
    virtual void setOn(bool on) = 0;
    virtual bool isOn() const = 0;
    // Rebuilds the quad while on.
    virtual void Update(int width, int height) = 0;
    virtual void Draw(Zp5d::CShaderProgram* program) = 0;
    // Releases the texture, vertex buffer and vertex array.
    virtual void release() = 0;
};

// The makers of the renderers, each taking the view's GL functions. An empty
// entry means the renderer is not there: the view then goes without it.
struct RendererFactories {
    RegionRenderer* (*region)(QOpenGLFunctions_2_0* gl) = nullptr;
    LabelRenderer* (*labels)(QOpenGLFunctions_2_0* gl) = nullptr;
    AxesRenderer* (*axes)(QOpenGLFunctions_2_0* gl) = nullptr;
    LegendRenderer* (*legends)(QOpenGLFunctions_2_0* gl) = nullptr;
    TitleRenderer* (*title)(QOpenGLFunctions_2_0* gl) = nullptr;
    RulerRenderer* (*rulers)(QOpenGLFunctions_2_0* gl) = nullptr;
    MarkerRenderer* (*markers)(QOpenGLFunctions_2_0* gl) = nullptr;
    SliceRenderer* (*slice)(QOpenGLFunctions_2_0* gl) = nullptr;
    LineSetRenderer* (*lineSet)(QOpenGLFunctions_2_0* gl) = nullptr;
    IsosurfaceRenderer* (*isosurfaces)(QOpenGLFunctions_2_0* gl) = nullptr;
    VectorSetRenderer* (*vectorSet)(QOpenGLFunctions_2_0* gl) = nullptr;
    RubberBandRenderer* (*rubberBand)(QOpenGLFunctions_2_0* gl) = nullptr;
};
// The table in force: the provided renderers (an empty entry absent), else,
// while none is provided (a view made without the plug-in's install), the
// renderers of this library.
RendererFactories rendererFactories();
// Provides every entry (an empty one takes it away); returns the table before.
RendererFactories setRendererFactories(const RendererFactories& factories);
// Provides the renderers of this library; the plug-in's install calls it.
void installRenderers();
// Each entry is a registry kind; the functions above read and provide them all.
struct RendererRegionKind {
    using Provider = decltype(RendererFactories::region);
    static constexpr const char* name = "zp3d.renderer.region";
};
struct RendererLabelsKind {
    using Provider = decltype(RendererFactories::labels);
    static constexpr const char* name = "zp3d.renderer.labels";
};
struct RendererAxesKind {
    using Provider = decltype(RendererFactories::axes);
    static constexpr const char* name = "zp3d.renderer.axes";
};
struct RendererLegendsKind {
    using Provider = decltype(RendererFactories::legends);
    static constexpr const char* name = "zp3d.renderer.legends";
};
struct RendererTitleKind {
    using Provider = decltype(RendererFactories::title);
    static constexpr const char* name = "zp3d.renderer.title";
};
struct RendererRulersKind {
    using Provider = decltype(RendererFactories::rulers);
    static constexpr const char* name = "zp3d.renderer.rulers";
};
struct RendererMarkersKind {
    using Provider = decltype(RendererFactories::markers);
    static constexpr const char* name = "zp3d.renderer.markers";
};
struct RendererSliceKind {
    using Provider = decltype(RendererFactories::slice);
    static constexpr const char* name = "zp3d.renderer.slice";
};
struct RendererLineSetKind {
    using Provider = decltype(RendererFactories::lineSet);
    static constexpr const char* name = "zp3d.renderer.line-set";
};
struct RendererIsosurfacesKind {
    using Provider = decltype(RendererFactories::isosurfaces);
    static constexpr const char* name = "zp3d.renderer.isosurfaces";
};
struct RendererVectorSetKind {
    using Provider = decltype(RendererFactories::vectorSet);
    static constexpr const char* name = "zp3d.renderer.vector-set";
};
struct RendererRubberBandKind {
    using Provider = decltype(RendererFactories::rubberBand);
    static constexpr const char* name = "zp3d.renderer.rubber-band";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> rendererSlots();

} // namespace Zp3d
