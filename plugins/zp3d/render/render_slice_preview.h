#pragma once
// The flat preview of the current slice in the cut-plane window: the slice's
// regions (plain, contoured, banded, or a surface cut as a texture sized to
// its pixel extent), its vectors as flat line arrows, and two axes with tick
// labels along the top and the left edge, all in the plane's own (u, v) with
// two floats per vertex. The cut-plane view draws the models with an
// orthographic projection of the view box onto its whole viewport.

#include <zp3d/render/render_model.h>
#include <zp3d/render/render_slice.h>
#include <zp3d/render/text_label.h>
#include <zp3d/render/vector_glyphs.h>

#include <zp3d/scene/axis_ticks.h>

#include <QColor>
#include <QFont>

#include <memory>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp3d {

class CutplaneScene;
class SliceVectorField;
struct PreviewViewBox;

struct PreviewVertex {
    float u, v;
};
static_assert(sizeof(PreviewVertex) == 8, "PreviewVertex is two floats");

// Position (attribute 0) and colour (attribute 2 at offset 8).
struct PreviewColorVertex {
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(PreviewColorVertex) == 24, "PreviewColorVertex is six floats");

template <>
inline std::vector<VertexAttribute> vertexLayout<PreviewVertex>()
{
    return {{0, 2, 0}};
}
template <>
inline std::vector<VertexAttribute> vertexLayout<PreviewColorVertex>()
{
    return {{0, 2, 0}, {2, 4, 8}};
}

// The texture unit the preview's texture program samples the slice from.
constexpr int kPreviewTextureUnit = 2;
// Tick marks and label offsets are fixed in pixels: a major tick is this long.
constexpr double kPreviewTickPixels = 15.0;
// The vector arrows' length setting scales the samples by this share.
constexpr float kPreviewVectorLengthUnit = 0.006f;
// Barbs go this share of an arrow's length back and aside.
constexpr float kPreviewBarbShare = 0.3f;

// The step between major ticks for an axis of length L: 4 to 8 steps; 0 for a
// length that is not finite and positive (such an axis is not built).
double previewTickStep(double length);
// The ticks of an axis from start over length, ascending, majors labelled;
// positions are left for the caller. Empty for an unusable length.
std::vector<AxisTick> previewAxisTicks(double start, double length);

class CRenderSlicePreview {
public:
    class CModel : public RenderModel {
    public:
        explicit CModel(QOpenGLFunctions_2_0* functions) : gl(functions) {}
        ~CModel() override;
        QOpenGLFunctions_2_0* gl;
    };
    // The line and point kinds as the 3D slice's, in two floats a vertex.
    using CLineModel = SliceChunkModel<CModel, PreviewVertex, SliceChunkKind::Lines>;
    using CBlendedLineModel = SliceChunkModel<CModel, PreviewColorVertex, SliceChunkKind::ColouredLines>;
    using CPointModel = SliceChunkModel<CModel, PreviewVertex, SliceChunkKind::Points>;
    using CContourPointModel = SliceChunkModel<CModel, PreviewColorVertex, SliceChunkKind::ColouredPoints>;
    // The axes: single-colour lines in their chunks' widths, drawn without touching the cull state.
    class CAxisModel : public CLineModel {
    public:
        using CLineModel::CLineModel;
        void draw(Zp5d::CShaderProgram* program) override;
    };
    // Blended with whatever blend function the view set, no depth test.
    class CSolidModel : public SliceChunkModel<CModel, PreviewVertex, SliceChunkKind::Faces> {
    public:
        using SliceChunkModel::SliceChunkModel;
        void draw(Zp5d::CShaderProgram* program) override;
    };
    // Not blended, depth tested.
    class CBlendedSolidModel : public SliceChunkModel<CModel, PreviewColorVertex, SliceChunkKind::ColouredFaces> {
    public:
        using SliceChunkModel::SliceChunkModel;
        void draw(Zp5d::CShaderProgram* program) override;
    };
    // The slice texture's quad: front faces only, blended, no depth test, unit 2.
    class CTextureModel : public CSliceTextureModel {
    public:
        using CSliceTextureModel::CSliceTextureModel;
        void draw(Zp5d::CShaderProgram* program) override;
    };
    class CVectorsModel : public CModel {
    public:
        using CModel::CModel;
        bool isEmpty() const override { return batches.empty(); }
        void draw(Zp5d::CShaderProgram* program) override;
        void clear() { batches.clear(); }
        GlyphBatchList batches;
    };

    explicit CRenderSlicePreview(QOpenGLFunctions_2_0* gl);
    CRenderSlicePreview(const CRenderSlicePreview&) = delete;
    CRenderSlicePreview& operator=(const CRenderSlicePreview&) = delete;
    // With the view's context current.
    ~CRenderSlicePreview();

    // Empties every model in field order.
    void Clear();
    // Fills the models from the scene for a window of width by height pixels
    // and appends the tick labels; the caller cleared the renderer first.
    void Build(const CutplaneScene& scene, const QFont& labelFont, int quantityIndex, bool contoursOn, int width,
               int height, std::vector<TextLabel>& labels);

    // One axis: direction 0 runs in +u from the origin, 1 in +v; unit is the
    // major tick's length (15 pixels) in plane units across the axis.
    void BuildAxis(CAxisModel& model, int direction, double originU, double originV, double length, double unit,
                   const QFont& labelFont, int windowWidth, const PreviewViewBox& viewBox,
                   std::vector<TextLabel>& labels);
    static void LabelTicks(std::vector<AxisTick>& ticks);
    // At most one batch of flat line arrows from the field's 2D samples.
    static void BuildVectors(CVectorsModel& model, const SliceVectorField* field);

    // The models in field order: the order of destruction and of clearing.
    std::unique_ptr<CAxisModel> axisModel;
    std::unique_ptr<CVectorsModel> vectorsModel;
    std::unique_ptr<CTextureModel> textureModel;
    std::unique_ptr<CLineModel> lineModel;
    std::unique_ptr<CBlendedLineModel> blendedLineModel;
    std::unique_ptr<CPointModel> pointModel;
    std::unique_ptr<CContourPointModel> contourPointModel;
    std::unique_ptr<CSolidModel> solidModel;
    std::unique_ptr<CBlendedSolidModel> blendedSolidModel;
};

} // namespace Zp3d
