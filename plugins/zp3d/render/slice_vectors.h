#pragma once
// The vectors of a slice as arrows in model coordinates: every sample of the
// slice's vector field in the plane gets one, as a thin line arrow whose head
// is a share of its length, or as a lit solid arrow whose head is a number of
// shaft radii. The two models belong to the slice's render models.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/vector_glyphs.h>

#include <memory>
#include <vector>

namespace Zp3d {

class SliceVectorField;

// The barbs of a slice's line arrow go this share of its length back and aside.
constexpr float kSliceBarbShare = 0.3f;
// A slice's solid arrow head has this share of its length as base radius.
constexpr float kSliceHeadWidthShare = 0.667f;

void BuildSliceLineArrows(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours,
                          float lengthFactor, std::vector<LineGlyphVertex>& vertices, std::vector<GlyphRun>& runs);
void BuildSliceCylinderArrows(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours,
                              float radius, float lengthFactor, std::vector<SolidGlyphVertex>& vertices,
                              std::vector<GlyphRun>& runs);

class CVectorsLineModel : public RenderModel {
public:
    explicit CVectorsLineModel(QOpenGLFunctions_2_0* gl) : mGl(gl) {}
    ~CVectorsLineModel() override;
    bool isEmpty() const override { return mBatches.empty(); }
    void draw(Zp5d::CShaderProgram* program) override;
    void clear() { mBatches.clear(); }
    // At most one batch; none when no sample made a vertex.
    void build(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours, float lengthFactor,
               int lineWidth);
    const GlyphBatchList& batches() const { return mBatches; }

private:
    GlyphBatchList mBatches;
    QOpenGLFunctions_2_0* mGl;
};

class CVectorsCylinderModel : public RenderModel {
public:
    explicit CVectorsCylinderModel(QOpenGLFunctions_2_0* gl) : mGl(gl) {}
    ~CVectorsCylinderModel() override;
    bool isEmpty() const override { return mBatches.empty(); }
    void draw(Zp5d::CShaderProgram* program) override;
    void clear() { mBatches.clear(); }
    void build(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours, float radius,
               float lengthFactor);
    const GlyphBatchList& batches() const { return mBatches; }

private:
    GlyphBatchList mBatches;
    QOpenGLFunctions_2_0* mGl;
};

// The slice's build step for its vectors: the colour list, the length factor
// and the radius from the field's settings and the structure's box (mode 2),
// then line arrows for draw mode 0 and cylinder arrows otherwise. Nothing
// without a field or without in-plane samples.
void BuildSliceVectors(const SliceVectorField* field, CVectorsLineModel& lines, CVectorsCylinderModel& cylinders);

} // namespace Zp3d
