#pragma once
// The slice as the 3D view shows it: the planar cut of the structure as
// plain, continuously shaded or banded geometry per region part, in the
// plane's own coordinates (s, t, 0) that the plane matrix lifts into the
// model; a structure without volume elements as one textured quad carrying
// its region outlines; and the slice's vector arrows in model coordinates.
// Unlike the region family, slice vertices are uploaded as they come (no
// index buffers): a slice is rebuilt whenever the plane moves.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>
#include <zp3d/render/slice_part_builder.h>
#include <zp3d/render/slice_vectors.h>

#include <zp3d/geometry/gdb_planar.h>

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

// A new chunk of the vertices as they come; null for none.
template <class Vertex>
std::unique_ptr<ArrayChunk> uploadSliceChunk(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices)
{
    return vertices.empty() ? nullptr : uploadArrayChunk(gl, vertices);
}

// What a slice model's chunks are: the primitive, and whether each chunk
// carries a colour (else the vertices do) and a line width.
enum class SliceChunkKind { Lines, ColouredLines, Points, ColouredPoints, Faces, ColouredFaces };

// The state of the line and point kinds: not blended, not culled, depth
// tested; points two pixels.
void setSliceChunkState(QOpenGLFunctions_2_0* gl, SliceChunkKind kind);
// The state of the face and texture kinds: filled faces, optionally blended,
// depth tested and offset (an offset factor of 0 disables the offset).
void setSliceFaceState(QOpenGLFunctions_2_0* gl, GLenum faces, bool blended, bool depthTested, float offsetFactor);
// Draws every chunk of the list as the kind's primitive, lines in each
// chunk's width, single-colour kinds in each chunk's colour.
void drawSliceChunks(QOpenGLFunctions_2_0* gl, const ArrayChunkList& chunks, Zp5d::CShaderProgram* program,
                     SliceChunkKind kind);

// A model of one chunk list as both slice renderers keep it; Base is the
// family's own model class. The face kinds set their state in their own draw.
template <class Base, class Vertex, SliceChunkKind Kind>
class SliceChunkModel : public Base {
public:
    using Base::Base;
    bool isEmpty() const override { return chunks.empty(); }
    void draw(Zp5d::CShaderProgram* program) override
    {
        if (chunks.empty())
            return;
        setSliceChunkState(this->gl, Kind);
        drawSliceChunks(this->gl, chunks, program, Kind);
    }
    void clear() { chunks.clear(); }
    void addChunk(const std::vector<Vertex>& vertices, const QColor& colour, int lineWidth)
    {
        static_assert(Kind == SliceChunkKind::Lines, "colour and width: single-colour lines");
        keep(uploadSliceChunk(this->gl, vertices), colour, lineWidth);
    }
    void addChunk(const std::vector<Vertex>& vertices, int lineWidth)
    {
        static_assert(Kind == SliceChunkKind::ColouredLines, "width only: coloured lines");
        keep(uploadSliceChunk(this->gl, vertices), QColor(), lineWidth);
    }
    void addChunk(const std::vector<Vertex>& vertices, const QColor& colour)
    {
        static_assert(Kind == SliceChunkKind::Points || Kind == SliceChunkKind::Faces, "colour only");
        keep(uploadSliceChunk(this->gl, vertices), colour, 1);
    }
    void addChunk(const std::vector<Vertex>& vertices)
    {
        static_assert(Kind == SliceChunkKind::ColouredPoints || Kind == SliceChunkKind::ColouredFaces,
                      "neither colour nor width");
        keep(uploadSliceChunk(this->gl, vertices), QColor(), 1);
    }
    ArrayChunkList chunks;

private:
    void keep(std::unique_ptr<ArrayChunk> chunk, const QColor& colour, int lineWidth)
    {
        if (!chunk)
            return;
        chunk->colour = colour;
        chunk->lineWidth = float(lineWidth);
        chunks.push_back(std::move(chunk));
    }
};

// The textured quad of a surface cut (shared with the cut-plane preview).
class CSliceTextureModel : public RenderModel {
public:
    explicit CSliceTextureModel(QOpenGLFunctions_2_0* gl);
    ~CSliceTextureModel() override;
    bool isEmpty() const override { return !texture; }
    void draw(Zp5d::CShaderProgram* program) override;
    // Deletes the texture, then the buffer and vertex array if they were made.
    void clear();
    // Draws the quad with the texture bound to the unit, in whatever state the caller set.
    void drawQuad(int textureUnit);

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

// The slice renderer is its own part builders' sink: the builders' lists go
// to its models as they are.
class CRenderSlice : public SliceRenderer, private SliceGeometrySink, public SlicePartBuilder {
public:
    class CModel : public RenderModel {
    public:
        explicit CModel(QOpenGLFunctions_2_0* functions) : gl(functions) {}
        ~CModel() override;
        QOpenGLFunctions_2_0* gl;
    };
    // Faces in two lists: electrodes are drawn last with less offset, so
    // that they win the depth test against coplanar region faces.
    template <class Vertex, SliceChunkKind Kind>
    class CFaceModel : public SliceChunkModel<CModel, Vertex, Kind> {
    public:
        using SliceChunkModel<CModel, Vertex, Kind>::SliceChunkModel;
        bool isEmpty() const override { return this->chunks.empty() && electrodeChunks.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear()
        {
            this->chunks.clear();
            electrodeChunks.clear();
        }
        void addChunk(const std::vector<Vertex>& vertices, const QColor& colour, bool electrode);
        ArrayChunkList electrodeChunks;
    };
    using CLineModel = SliceChunkModel<CModel, VertexP, SliceChunkKind::Lines>;
    using CBlendedLineModel = SliceChunkModel<CModel, VertexPC, SliceChunkKind::ColouredLines>;
    using CPointModel = SliceChunkModel<CModel, VertexP, SliceChunkKind::Points>;
    using CContourPointModel = SliceChunkModel<CModel, VertexPC, SliceChunkKind::ColouredPoints>;
    class CSolidModel : public CFaceModel<VertexPN, SliceChunkKind::Faces> {
    public:
        using CFaceModel::CFaceModel;
    };
    class CBlendedSolidModel : public CFaceModel<VertexPNC, SliceChunkKind::ColouredFaces> {
    public:
        using CFaceModel::CFaceModel;
        void addChunk(const std::vector<VertexPNC>& vertices, bool electrode)
        {
            CFaceModel::addChunk(vertices, QColor(), electrode);
        }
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

    // The part builders (dispatch on the draw mode and mesh mode) and the
    // geometry builders are the shared builder's; this one takes the modes
    // as given instead of the build's.
    void BuildPlainPart(const GDBPlanarStruct& planar, const GDBPlanarRegion& region, int drawMode, int meshMode,
                        const QColor& colour);
    using SlicePartBuilder::BuildPlainPart;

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
    void addFaces(const std::vector<VertexPN>& vertices, const QColor& colour, bool electrode) override;
    void addColouredFaces(const std::vector<VertexPNC>& vertices, bool electrode) override;
    void addLines(const std::vector<VertexP>& vertices, const QColor& colour, int lineWidth) override;
    void addColouredLines(const std::vector<VertexPC>& vertices, int lineWidth) override;
    void addPoints(const std::vector<VertexP>& vertices, const QColor& colour) override;
    void addColouredPoints(const std::vector<VertexPC>& vertices) override;
};

// Maps the planar structure's (s, t, 0) to model coordinates:
// translate(-d n) . R^-1, R's rows being u, v and w = u x v normalised.
QMatrix4x4 SlicePlaneMatrix(const GDBPlanarStruct& planar);

// The 3D slice texture's size in texels.
constexpr int kSliceTextureSize = 512;

SliceRenderer* makeSliceRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
