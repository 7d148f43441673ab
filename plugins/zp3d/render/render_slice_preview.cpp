// The preview's models, its build step and the region geometry narrowed to
// the plane's (u, v).
#include <zp3d/render/render_slice_preview.h>

#include <zp3d/render/cutplane_scene.h>
#include <zp3d/render/slice_part_builder.h>

#include <zp3d/objects/object_legend.h>
#include <zp3d/slice/slice.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// Drops z, which the part builders set to 0, and for face vertices the normal as well, so the flat
// models get nothing to light with.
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

// Serves VertexPC and VertexPNC alike because it touches only the fields both have; a normal is
// left behind and alpha is kept.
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
    // The electrode flag has no name because it is not used: electrodes go into the same model as
    // other faces.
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
    // With 400 pixels, a slice 3 wide and a box 4 wide, this gives 300 texels. Fractions are cut
    // off, not rounded.
    const double n = std::trunc(double(pixels) * slice / box);
    // NaN fails the first comparison and infinity the second test, so both give 1. The check has
    // to precede the cast, as converting such a value to int is undefined.
    return n >= 1.0 && std::isfinite(n) ? int(n) : 1;
}

} // namespace

// --- models ------------------------------------------------------------------

CRenderSlicePreview::CModel::~CModel() = default;

void CRenderSlicePreview::CAxisModel::draw(Zp5d::CShaderProgram* program)
{
    // Leaves before any GL call, so an empty model changes no state.
    if (chunks.empty())
        return;
    gl->glLineWidth(1.0f);
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    drawSliceChunks(gl, chunks, program, SliceChunkKind::Lines);
}

void CRenderSlicePreview::CSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    // Blending on and depth test off; CBlendedSolidModel passes these two flags the other way
    // round.
    setSliceFaceState(gl, GL_FRONT_AND_BACK, true, false, 0.0f);
    drawSliceChunks(gl, chunks, program, SliceChunkKind::Faces);
}

void CRenderSlicePreview::CBlendedSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    // Despite the model's name, blending is off here and the depth test on.
    setSliceFaceState(gl, GL_FRONT_AND_BACK, false, true, 0.0f);
    drawSliceChunks(gl, chunks, program, SliceChunkKind::ColouredFaces);
}

void CRenderSlicePreview::CTextureModel::draw(Zp5d::CShaderProgram*)
{
    // Without a texture there is no quad to draw, as when the slice was built from triangles
    // instead.
    if (!texture)
        return;
    setSliceFaceState(gl, GL_FRONT, true, false, 0.0f);
    drawQuad(kPreviewTextureUnit);
}

void CRenderSlicePreview::CVectorsModel::draw(Zp5d::CShaderProgram* program)
{
    drawLineGlyphBatches(gl, batches, program);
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
    // Reset by hand because members would otherwise be destroyed in reverse order of declaration.
    // A new model needs its line here and in Clear, at the same place as its field.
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

    // The ticks run across the axis, so the horizontal axis scales them by the vertical plane
    // units in a pixel. A box 30 high in a window of 300 pixels gives 15 * 30 / 300 = 1.5 units.
    // The vertical axis uses W and width for the same reason.
    BuildAxis(*axisModel, 0, b.minU, b.maxV, w, kPreviewTickPixels * H / double(height), labelFont, width, box,
              labels);
    BuildAxis(*axisModel, 1, b.minU, b.minV, h, kPreviewTickPixels * W / double(width), labelFont, width, box,
              labels);

    // The axes are already built, so this return and the one for a missing planar structure still
    // leave them and their labels in place.
    const int colourMode = scene.colouring;
    if (colourMode == SliceColourNone)
        return;
    const Slice& slice = *scene.slice;
    if (!slice.planar)
        return;
    const GDBPlanarStruct& planar = *slice.planar;
    // Kind 0 is drawn as a texture and returns, so neither the part builders nor the vectors run
    // for it. The texture covers only the slice's share of the window, hence w against W and h
    // against H.
    if (planar.kind() == 0) {
        BuildSliceTexture(*textureModel, slice, planar, colourMode, scene.sliceDrawMode(), b,
                          QSize(textureSide(width, w, W), textureSide(height, h, H)));
        return;
    }
    // The sink only refers to this renderer and the builder to the sink, so both can be locals;
    // the chunks end up in the models.
    PreviewSink sink(*this);
    SlicePartBuilder builder(sink, scene.sliceDrawMode(), scene.meshMode);
    // The legend may be null here; BuildSliceParts then falls back to plain colours.
    BuildSliceParts(slice, planar, colourMode, contoursOn, scene.regionColourType, scene.contourLegend.get(),
                    quantityIndex, builder);
    BuildVectors(*vectorsModel, slice.vectorField);
}

} // namespace Zp3d
