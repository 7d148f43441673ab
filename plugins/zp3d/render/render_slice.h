#pragma once
// The slice as the 3D view shows it: the planar cut of the structure as
// plain, continuously shaded or banded geometry per region part, in the
// plane's own coordinates (s, t, 0) that the plane matrix lifts into the
// model; a structure without volume elements as one textured quad carrying
// its region outlines; and the slice's vector arrows in model coordinates.
// Unlike the region family, slice vertices are uploaded as they come (no
// index buffers): a slice is rebuilt whenever the plane moves.

#include "render_interfaces.h"
#include "render_model.h"
#include "slice_vectors.h"

#include <gdb_planar.h>

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>

#include <memory>
#include <vector>

class QOpenGLTexture;

namespace Zp3d {

class Slice;

// Plane coordinates (attribute 0) and texture coordinates (attribute 3).
struct TextureVertex {
    float s, t;
    float texS, texT;
};
static_assert(sizeof(TextureVertex) == 16, "TextureVertex is four floats");

// One uploaded batch of a slice model, drawn with glDrawArrays from vertex 0.
struct SliceChunk {
    SliceChunk() : vertexBuffer(QOpenGLBuffer::VertexBuffer) {}
    SliceChunk(const SliceChunk&) = delete;
    SliceChunk& operator=(const SliceChunk&) = delete;
    ~SliceChunk();

    int32_t vertexCount = 0;
    float lineWidth = 1.0f; // line kinds only
    QColor colour;          // single-colour kinds only
    QOpenGLBuffer vertexBuffer;
    QOpenGLVertexArrayObject vertexArray;
};
using SliceChunkList = std::vector<std::unique_ptr<SliceChunk>>;

// Uploads the vertices as they are into a new chunk; null for none.
template <class Vertex>
std::unique_ptr<SliceChunk> uploadSliceChunk(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices);

// The textured quad of a surface cut (shared with the cut-plane preview).
class CSliceTextureModel : public RenderModel {
public:
    explicit CSliceTextureModel(QOpenGLFunctions_2_0* gl);
    ~CSliceTextureModel() override;
    bool isEmpty() const override { return !texture; }
    void draw(Zp5d::CShaderProgram* program) override;
    // Deletes the texture, then the buffer and vertex array if they were made.
    void clear();

    QOpenGLBuffer vertexBuffer;
    QOpenGLVertexArrayObject vertexArray;
    QOpenGLTexture* texture = nullptr;
    QOpenGLFunctions_2_0* gl;
};

// The slice texture: every visible region's outline polygons filled and
// outlined into an image of the given size spanning the bounds, uploaded
// mirrored so that ymin lies at texture t = 1, on a quad over the bounds.
// The model must be empty. colourMode 1 paints region colours, any other
// value material colours; drawMode decides pen and brush.
void BuildSliceTexture(CSliceTextureModel& model, const Slice& slice, const GDBPlanarStruct& planar, int colourMode,
                       int drawMode, const BoundingBox2D& bounds, const QSize& size);
// Paints one region's outline polygons into the image with the odd-even
// rule; bounds narrower than kMinimumSliceExtent are widened about their
// centre first, so a degenerate cut never gives a non-finite transform.
void PaintRegionPolygons(const GDBPlanarRegion& region, const GDBPlanarStruct& planar, const BoundingBox2D& bounds,
                         QImage& image, const QColor& pen, const QColor& brush);
// Below this width or height the texture's bounds are widened to it.
constexpr double kMinimumSliceExtent = 1e-6;

class CRenderSlice : public SliceRenderer {
public:
    class CModel : public RenderModel {
    public:
        explicit CModel(QOpenGLFunctions_2_0* functions) : gl(functions) {}
        ~CModel() override;
        QOpenGLFunctions_2_0* gl;
    };
    class CLineModel : public CModel {
    public:
        using CModel::CModel;
        bool isEmpty() const override { return chunks.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear() { chunks.clear(); }
        void addChunk(const std::vector<VertexP>& vertices, const QColor& colour, int lineWidth);
        SliceChunkList chunks;
    };
    class CBlendedLineModel : public CModel {
    public:
        using CModel::CModel;
        bool isEmpty() const override { return chunks.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear() { chunks.clear(); }
        void addChunk(const std::vector<VertexPC>& vertices, int lineWidth);
        SliceChunkList chunks;
    };
    class CSolidModel : public CModel {
    public:
        using CModel::CModel;
        bool isEmpty() const override { return chunks.empty() && electrodeChunks.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear()
        {
            chunks.clear();
            electrodeChunks.clear();
        }
        void addChunk(const std::vector<VertexPN>& vertices, const QColor& colour, bool electrode);
        SliceChunkList chunks;
        SliceChunkList electrodeChunks;
    };
    class CBlendedSolidModel : public CModel {
    public:
        using CModel::CModel;
        bool isEmpty() const override { return chunks.empty() && electrodeChunks.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear()
        {
            chunks.clear();
            electrodeChunks.clear();
        }
        void addChunk(const std::vector<VertexPNC>& vertices, bool electrode);
        SliceChunkList chunks;
        SliceChunkList electrodeChunks;
    };
    class CPointModel : public CModel {
    public:
        using CModel::CModel;
        bool isEmpty() const override { return chunks.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear() { chunks.clear(); }
        void addChunk(const std::vector<VertexP>& vertices, const QColor& colour);
        SliceChunkList chunks;
    };
    class CContourPointModel : public CModel {
    public:
        using CModel::CModel;
        bool isEmpty() const override { return chunks.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear() { chunks.clear(); }
        void addChunk(const std::vector<VertexPC>& vertices);
        SliceChunkList chunks;
    };
    using CVectorsLineModel = Zp3d::CVectorsLineModel;
    using CVectorsCylinderModel = Zp3d::CVectorsCylinderModel;
    using CTextureModel = CSliceTextureModel;

    explicit CRenderSlice(QOpenGLFunctions_2_0* gl);
    ~CRenderSlice() override;

    RenderModel* model(int kind) override;
    void Clear() override;
    void Build(Slice* slice, const CContourLegend* legend, int quantityIndex,
               const CDisplayMode& displayMode) override;
    QMatrix4x4& planeMatrix() override { return mPlaneMatrix; }

    // The part builders: dispatch on the draw mode (and mesh mode).
    void BuildPlainPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, int drawMode, int meshMode,
                        const QColor& colour);
    void BuildContouredPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region,
                            const CContourLegend& legend, int quantityIndex);
    void BuildBandedPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, const CContourLegend& legend,
                         int quantityIndex);

    // The geometry builders: each adds at most one chunk to one model (the
    // banded faces one more for its isolines).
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

    // In field order.
    QMatrix4x4 mPlaneMatrix;
    std::unique_ptr<CVectorsLineModel> vectorsLineModel;
    std::unique_ptr<CVectorsCylinderModel> vectorsCylinderModel;
    std::unique_ptr<CTextureModel> textureModel;
    std::unique_ptr<CLineModel> lineModel;
    std::unique_ptr<CBlendedLineModel> blendedLineModel;
    std::unique_ptr<CSolidModel> solidModel;
    std::unique_ptr<CBlendedSolidModel> blendedSolidModel;
    std::unique_ptr<CPointModel> pointModel;
    std::unique_ptr<CContourPointModel> contourPointModel;

private:
    // The draw and mesh modes of the build in progress (the contour part
    // builders take them from here).
    int mDrawMode = 0;
    int mMeshMode = 0;
};

// Maps the planar structure's (s, t, 0) to model coordinates:
// translate(-d n) . R^-1, R's rows being u, v and w = u x v normalised.
QMatrix4x4 SlicePlaneMatrix(const GDBPlanarStruct& planar);

// The 3D slice texture's size in texels.
constexpr int kSliceTextureSize = 512;

SliceRenderer* makeSliceRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
