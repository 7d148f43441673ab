// The preview's models, its build step and the region geometry narrowed to
// the plane's (u, v).
#include "render_slice_preview.h"

#include "cutplane_scene.h"
#include "slice_part_builder.h"

#include <object_legend.h>
#include <slice.h>

#include <shaderprogram.h>

#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

constexpr float kPointSize = 2.0f;

template <class Vertex>
struct PreviewLayout;
template <>
struct PreviewLayout<PreviewVertex> {
    static constexpr int attributes[][3] = {{0, 2, 0}};
};
template <>
struct PreviewLayout<PreviewColorVertex> {
    static constexpr int attributes[][3] = {{0, 2, 0}, {2, 4, 8}};
};

template <class Vertex>
std::unique_ptr<SliceChunk> uploadPreviewChunk(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices)
{
    if (vertices.empty())
        return nullptr;
    auto chunk = std::make_unique<SliceChunk>();
    chunk->vertexArray.create();
    chunk->vertexArray.bind();
    chunk->vertexCount = int32_t(vertices.size());
    chunk->vertexBuffer.create();
    chunk->vertexBuffer.bind();
    chunk->vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    chunk->vertexBuffer.allocate(vertices.data(), int(vertices.size() * sizeof(Vertex)));
    for (const auto& a : PreviewLayout<Vertex>::attributes) {
        gl->glEnableVertexAttribArray(GLuint(a[0]));
        gl->glVertexAttribPointer(GLuint(a[0]), a[1], GL_FLOAT, GL_TRUE, GLsizei(sizeof(Vertex)),
                                  reinterpret_cast<const void*>(quintptr(a[2])));
    }
    chunk->vertexArray.release();
    chunk->vertexBuffer.release();
    return chunk;
}

void drawChunk(QOpenGLFunctions_2_0* gl, SliceChunk& chunk, GLenum primitive)
{
    chunk.vertexArray.bind();
    gl->glDrawArrays(primitive, 0, chunk.vertexCount);
    chunk.vertexArray.release();
}

void lineState(QOpenGLFunctions_2_0* gl)
{
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
}

void pointState(QOpenGLFunctions_2_0* gl)
{
    lineState(gl);
    gl->glPointSize(kPointSize);
}

void drawLines(QOpenGLFunctions_2_0* gl, SliceChunkList& chunks, Zp5d::CShaderProgram* program)
{
    for (auto& chunk : chunks) {
        gl->glLineWidth(chunk->lineWidth);
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawChunk(gl, *chunk, GL_LINES);
    }
}

template <class V>
PreviewVertex flat(const V& v)
{
    return {v.x, v.y};
}

PreviewColorVertex flatColoured(float x, float y, float r, float g, float b, float a) { return {x, y, r, g, b, a}; }

template <class V>
std::vector<PreviewVertex> flatten(const std::vector<V>& in)
{
    std::vector<PreviewVertex> out;
    out.reserve(in.size());
    for (const V& v : in)
        out.push_back(flat(v));
    return out;
}

template <class V>
std::vector<PreviewColorVertex> flattenColoured(const std::vector<V>& in)
{
    std::vector<PreviewColorVertex> out;
    out.reserve(in.size());
    for (const V& v : in)
        out.push_back(flatColoured(v.x, v.y, v.r, v.g, v.b, v.a));
    return out;
}

// The shared part builders' (s, t, 0) lists narrowed to the preview's models.
class PreviewSink : public SliceGeometrySink {
public:
    explicit PreviewSink(CRenderSlicePreview& r) : mR(r) {}
    void addFaces(const std::vector<VertexPN>& v, const QColor& c, bool) override
    {
        mR.solidModel->addChunk(flatten(v), c);
    }
    void addColouredFaces(const std::vector<VertexPNC>& v, bool) override
    {
        mR.blendedSolidModel->addChunk(flattenColoured(v));
    }
    void addLines(const std::vector<VertexP>& v, const QColor& c, int width) override
    {
        mR.lineModel->addChunk(flatten(v), c, width);
    }
    void addColouredLines(const std::vector<VertexPC>& v, int width) override
    {
        mR.blendedLineModel->addChunk(flattenColoured(v), width);
    }
    void addPoints(const std::vector<VertexP>& v, const QColor& c) override
    {
        mR.pointModel->addChunk(flatten(v), c);
    }
    void addColouredPoints(const std::vector<VertexPC>& v) override
    {
        mR.contourPointModel->addChunk(flattenColoured(v));
    }

private:
    CRenderSlicePreview& mR;
};

// A texture side in texels: the slice's share of the window, at least one
// texel so that a tiny window never makes a null image and an unmade texture.
int textureSide(int pixels, double slice, double box)
{
    const double n = std::trunc(double(pixels) * slice / box);
    return n >= 1.0 && std::isfinite(n) ? int(n) : 1;
}

} // namespace

// --- models ------------------------------------------------------------------

CRenderSlicePreview::CModel::~CModel() = default;

void CRenderSlicePreview::CLineModel::addChunk(const std::vector<PreviewVertex>& vertices, const QColor& colour,
                                               int lineWidth)
{
    if (auto chunk = uploadPreviewChunk(gl, vertices)) {
        chunk->colour = colour;
        chunk->lineWidth = float(lineWidth);
        chunks.push_back(std::move(chunk));
    }
}

void CRenderSlicePreview::CLineModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    lineState(gl);
    drawLines(gl, chunks, program);
}

void CRenderSlicePreview::CAxisModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    gl->glLineWidth(1.0f);
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    drawLines(gl, chunks, program);
}

void CRenderSlicePreview::CBlendedLineModel::addChunk(const std::vector<PreviewColorVertex>& vertices, int lineWidth)
{
    if (auto chunk = uploadPreviewChunk(gl, vertices)) {
        chunk->lineWidth = float(lineWidth);
        chunks.push_back(std::move(chunk));
    }
}

void CRenderSlicePreview::CBlendedLineModel::draw(Zp5d::CShaderProgram*)
{
    if (chunks.empty())
        return;
    lineState(gl);
    for (auto& chunk : chunks) {
        gl->glLineWidth(chunk->lineWidth);
        drawChunk(gl, *chunk, GL_LINES);
    }
}

void CRenderSlicePreview::CPointModel::addChunk(const std::vector<PreviewVertex>& vertices, const QColor& colour)
{
    if (auto chunk = uploadPreviewChunk(gl, vertices)) {
        chunk->colour = colour;
        chunks.push_back(std::move(chunk));
    }
}

void CRenderSlicePreview::CPointModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    pointState(gl);
    for (auto& chunk : chunks) {
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawChunk(gl, *chunk, GL_POINTS);
    }
}

void CRenderSlicePreview::CContourPointModel::addChunk(const std::vector<PreviewColorVertex>& vertices)
{
    if (auto chunk = uploadPreviewChunk(gl, vertices))
        chunks.push_back(std::move(chunk));
}

void CRenderSlicePreview::CContourPointModel::draw(Zp5d::CShaderProgram*)
{
    if (chunks.empty())
        return;
    pointState(gl);
    for (auto& chunk : chunks)
        drawChunk(gl, *chunk, GL_POINTS);
}

void CRenderSlicePreview::CSolidModel::addChunk(const std::vector<PreviewVertex>& vertices, const QColor& colour)
{
    if (auto chunk = uploadPreviewChunk(gl, vertices)) {
        chunk->colour = colour;
        chunks.push_back(std::move(chunk));
    }
}

void CRenderSlicePreview::CSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_DEPTH_TEST);
    for (auto& chunk : chunks) {
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawChunk(gl, *chunk, GL_TRIANGLES);
    }
}

void CRenderSlicePreview::CBlendedSolidModel::addChunk(const std::vector<PreviewColorVertex>& vertices)
{
    if (auto chunk = uploadPreviewChunk(gl, vertices))
        chunks.push_back(std::move(chunk));
}

void CRenderSlicePreview::CBlendedSolidModel::draw(Zp5d::CShaderProgram*)
{
    if (chunks.empty())
        return;
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
    for (auto& chunk : chunks)
        drawChunk(gl, *chunk, GL_TRIANGLES);
}

void CRenderSlicePreview::CTextureModel::draw(Zp5d::CShaderProgram*)
{
    if (!texture)
        return;
    gl->glPolygonMode(GL_FRONT, GL_FILL);
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
    vertexArray.bind();
    GLint active = GL_TEXTURE0;
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    texture->bind(GLuint(kPreviewTextureUnit));
    gl->glActiveTexture(GLenum(active));
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    texture->release(GLuint(kPreviewTextureUnit));
    gl->glActiveTexture(GLenum(active));
    vertexArray.release();
}

void CRenderSlicePreview::CVectorsModel::draw(Zp5d::CShaderProgram* program)
{
    if (batches.empty())
        return;
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    for (const auto& batch : batches) {
        gl->glLineWidth(batch->lineWidth);
        drawGlyphBatch(gl, *batch, program, GL_LINES);
    }
}

// --- the renderer --------------------------------------------------------------

CRenderSlicePreview::CRenderSlicePreview(QOpenGLFunctions_2_0* gl)
    : axisModel(std::make_unique<CAxisModel>(gl)), vectorsModel(std::make_unique<CVectorsModel>(gl)),
      textureModel(std::make_unique<CTextureModel>(gl)), lineModel(std::make_unique<CLineModel>(gl)),
      blendedLineModel(std::make_unique<CBlendedLineModel>(gl)), pointModel(std::make_unique<CPointModel>(gl)),
      contourPointModel(std::make_unique<CContourPointModel>(gl)), solidModel(std::make_unique<CSolidModel>(gl)),
      blendedSolidModel(std::make_unique<CBlendedSolidModel>(gl))
{
}

CRenderSlicePreview::~CRenderSlicePreview()
{
    axisModel.reset();
    vectorsModel.reset();
    textureModel.reset();
    lineModel.reset();
    blendedLineModel.reset();
    pointModel.reset();
    contourPointModel.reset();
    solidModel.reset();
    blendedSolidModel.reset();
}

void CRenderSlicePreview::Clear()
{
    axisModel->clear();
    vectorsModel->clear();
    textureModel->clear();
    lineModel->clear();
    blendedLineModel->clear();
    pointModel->clear();
    contourPointModel->clear();
    solidModel->clear();
    blendedSolidModel->clear();
}

void CRenderSlicePreview::Build(const CutplaneScene& scene, const QFont& labelFont, int quantityIndex,
                                bool contoursOn, int width, int height, std::vector<TextLabel>& labels)
{
    const BoundingBox2D b = scene.bounds();
    // A window without pixels has no scale to build ticks or a texture for.
    if (b.empty || !scene.slice || width <= 0 || height <= 0)
        return;
    const PreviewViewBox box = previewViewBox(b);
    const double w = b.maxU - b.minU, h = b.maxV - b.minV;
    const double W = box.width(), H = box.height();

    BuildAxis(*axisModel, 0, b.minU, b.maxV, w, kPreviewTickPixels * H / double(height), labelFont, width, box,
              labels);
    BuildAxis(*axisModel, 1, b.minU, b.minV, h, kPreviewTickPixels * W / double(width), labelFont, width, box,
              labels);

    const int colourMode = scene.colouring;
    if (colourMode == SliceColourNone)
        return;
    const Slice& slice = *scene.slice;
    if (!slice.planar)
        return;
    const GDBPlanarStruct& planar = *slice.planar;
    if (planar.kind() == 0) {
        BuildSliceTexture(*textureModel, slice, planar, colourMode, scene.sliceDrawMode(), b,
                          QSize(textureSide(width, w, W), textureSide(height, h, H)));
        return;
    }
    PreviewSink sink(*this);
    SlicePartBuilder builder(sink, scene.sliceDrawMode(), scene.meshMode);
    BuildSliceParts(slice, planar, colourMode, contoursOn, scene.regionColourType, scene.contourLegend.get(),
                    quantityIndex, builder);
    BuildVectors(*vectorsModel, slice.vectorField);
}

} // namespace Zp3d
