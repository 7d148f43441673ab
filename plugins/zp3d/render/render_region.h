#pragma once
// Zp3d::CRenderRegion: the regions of the displayed structure as eight
// render models (single-colour and per-vertex-coloured lines, lit faces and
// their transparent kinds, points), each knowing the GL state it is drawn
// with, and the builders that turn one region's faces, edges or nodes into a
// chunk of one model: in one colour, in continuous contour colours, or in
// stepped contour bands.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

#include <QColor>

#include <deque>
#include <functional>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp5d {
class CShaderProgram;
}

namespace Zp3d {

class CContourLegend;
class GDBRegion;
class GDBStructure;

class CRenderRegion : public RegionRenderer {
public:
    // A batch of one kind; draws only the state it depends on and sets only
    // the colour uniform (for its single-colour kinds). The face kinds keep
    // the faces of electrodes apart and draw them last.
    class CModel : public RenderModel {
    public:
        explicit CModel(QOpenGLFunctions_2_0* functions) : gl(functions) {}
        ~CModel() override;
        bool isEmpty() const override { return chunks.empty() && electrodeChunks.empty(); }
        void clear()
        {
            chunks.clear();
            electrodeChunks.clear();
        }

        ChunkList chunks;
        ChunkList electrodeChunks;
        QOpenGLFunctions_2_0* gl;
    };

    class CLineModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        // Two vertices per segment.
        void addChunk(const std::vector<VertexP>& vertices, const QColor& colour, int lineWidth);
    };

    class CBlendedLineModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        void addChunk(const std::vector<VertexPC>& vertices, int lineWidth);
    };

    // Faces of ordinary regions in chunks, of electrodes in electrodeChunks,
    // drawn after them with a smaller polygon offset so that an electrode
    // face coplanar with a region face wins.
    class CSolidModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        // Three vertices per triangle.
        void addChunk(const std::vector<VertexPN>& vertices, const QColor& colour, bool electrode);
    };

    // A multiplicative filter: the colour is made lighter with a low alpha,
    // and the faces write no depth, so they never hide what comes after them.
    class CTransparentSolidModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        // Stores the colour lighter by kTransparentLighter with alpha kTransparentAlpha.
        void addChunk(const std::vector<VertexPN>& vertices, const QColor& colour, bool electrode);
    };

    class CBlendedSolidModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        void addChunk(const std::vector<VertexPNC>& vertices, bool electrode);
    };

    class CTransparentBlendedSolidModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        // The vertex colours are already the transparent ones.
        void addChunk(const std::vector<VertexPNC>& vertices, bool electrode);
    };

    class CPointModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        void addChunk(const std::vector<VertexP>& vertices, const QColor& colour);
    };

    class CContourPointModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        void addChunk(const std::vector<VertexPC>& vertices);
    };

    // Transparent faces: the colour made lighter by this factor (percent) ...
    static constexpr int kTransparentLighter = 170;
    // ... and given this alpha.
    static constexpr double kTransparentAlpha = 0.2;
    // The colour of a transparent face or vertex.
    static QColor transparentColour(const QColor& colour);

    explicit CRenderRegion(QOpenGLFunctions_2_0* gl);
    CRenderRegion(const CRenderRegion&) = delete;
    CRenderRegion& operator=(const CRenderRegion&) = delete;
    ~CRenderRegion() override;

    // The eight models by RegionModelKind.
    CModel* modelOf(int kind) const;
    void clearModels();
    RenderModel* model(int kind) override { return modelOf(kind); }
    void clear() override { clearModels(); }
    void setDeferredBuild(bool deferred) override { mDeferred = deferred; }
    bool continueBuild(std::size_t sliceBytes) override;

    // Every visible region of every visible material, in the colouring the
    // contour settings, the region colour type and the material's contoured
    // flag choose, plus the region labels with their leader lines.
    void Build(CObjectStruct& structure, const CContourLegend* legend, int quantityIndex,
               const CDisplayMode& displayMode, bool edgesOnly, const QFont& labelFont,
               std::vector<TextLabel>* regionLabels) override;
    // One region by draw mode (0 Solid, 1 Meshed, 2 Edges, 3 Solid and
    // Meshed, 4 Point Cloud) and mesh mode (0 Face, 1 Element, 2 Volume).
    void BuildPlain(const GDBStructure& geometry, const GDBRegion& region, int drawMode, int meshMode,
                    const MeshCylinder& cylinder, const QColor& colour, bool transparent) override;
    void BuildContinuous(const GDBStructure& geometry, const GDBRegion& region, const CContourLegend& legend,
                         int quantityIndex, int drawMode, int meshMode, const MeshCylinder& cylinder,
                         bool transparent);
    void BuildStepped(const GDBStructure& geometry, const GDBRegion& region, const CContourLegend& legend,
                      int quantityIndex, int drawMode, int meshMode, const MeshCylinder& cylinder,
                      bool transparent);

    // The faces of a region in chunks of at most this many, each made and
    // uploaded as a piece of work of its own: a large region spreads over
    // turns of the event loop while the build is deferred.
    static constexpr size_t kFacesPerChunk = 16384;

    // One region in one colour ("/Properties/MeshWidth" for lines); the
    // faces from the first (in chunks).
    void addSolidFaces(const GDBStructure& g, const GDBRegion& region, const QColor& colour, bool transparent,
                       size_t firstFace = 0);
    void addFaceMesh(const GDBStructure& g, const GDBRegion& region, const QColor& colour);
    void addElementMesh(const GDBStructure& g, const GDBRegion& region, const QColor& colour);
    void addVolumeMesh(const GDBStructure& g, const GDBRegion& region, const QColor& colour,
                       const MeshCylinder& cylinder);
    void addFeatureEdges(const GDBStructure& g, const GDBRegion& region, const QColor& colour);
    void addNodePoints(const GDBStructure& g, const GDBRegion& region, const QColor& colour);

    // One region in contour colours interpolated along edges and across faces.
    void addContinuousFaces(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                            int quantityIndex, bool transparent, size_t firstFace = 0);
    void addContinuousFaceMesh(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                               int quantityIndex);
    void addContinuousElementMesh(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                  int quantityIndex);
    void addContinuousVolumeMesh(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                 int quantityIndex, const MeshCylinder& cylinder);
    void addContinuousFeatureEdges(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                   int quantityIndex);
    void addContinuousNodePoints(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                 int quantityIndex);

    // One region in the palette colours of the bands its values fall in;
    // faces get isolines along the band borders while they are enabled.
    void addSteppedFaces(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                         int quantityIndex, bool transparent);
    void addSteppedFaceMesh(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                            int quantityIndex);
    void addSteppedElementMesh(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                               int quantityIndex);
    void addSteppedVolumeMesh(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                              int quantityIndex, const MeshCylinder& cylinder);
    void addSteppedFeatureEdges(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                int quantityIndex);
    void addSteppedNodePoints(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                              int quantityIndex);

    CLineModel* line;
    CBlendedLineModel* blendedLine;
    CSolidModel* solid;
    CTransparentSolidModel* transparentSolid;
    CBlendedSolidModel* blendedSolid;
    CTransparentBlendedSolidModel* transparentBlendedSolid;
    CPointModel* point;
    CContourPointModel* contourPoint;

private:
    // Runs the region's work now, or keeps it for continueBuild while deferred.
    void buildRegion(std::function<void()> work);
    // In continueBuild, keeps the rest of the piece of work that runs as the
    // next piece, and says so; otherwise false (the caller goes on).
    bool continueRegion(std::function<void()> rest);

    bool mDeferred = false;
    bool mContinuing = false;
    // Where the next rest goes among the pending pieces.
    std::size_t mRestAt = 0;
    std::deque<std::function<void()>> mPending;
};

} // namespace Zp3d
