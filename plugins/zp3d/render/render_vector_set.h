#pragma once
// The vector set of the displayed structure as glyph batches: line arrows or
// lit cylinder arrows from the set's cached samples, filtered by its visible
// regions, scaled by its radius and length settings and coloured by its
// palette. The view keeps one for lines and one for cylinders.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/vector_glyphs.h>

#include <memory>
#include <vector>

namespace Zp3d {

// The radius setting is in units of this share of the structure's half diagonal.
constexpr double kVectorRadiusUnit = 1e-4;
// The drawn arrow is this share of the length setting times the sample vector.
constexpr float kVectorLengthUnit = 0.006f;

class CRenderVectorSet : public VectorSetRenderer {
public:
    explicit CRenderVectorSet(QOpenGLFunctions_2_0* gl) : mGl(gl) {}
    ~CRenderVectorSet() override;

    bool isEmpty() const override { return mBatches.empty(); }
    void Clear() override;
    // One batch for the set, none when nothing is drawn; may sample first.
    void BuildLines(CObjectVectorSet* vectorSet) override;
    void BuildCylinders(CObjectVectorSet* vectorSet) override;
    void DrawLines(Zp5d::CShaderProgram* program) override;
    void DrawCylinders(Zp5d::CShaderProgram* program) override;

    const GlyphBatchList& batches() const { return mBatches; }

    // The radius and length factors the set is drawn with.
    static float radiusFactor(CObjectVectorSet& vectorSet);
    static float lengthFactor(const CObjectVectorSet& vectorSet);

private:
    GlyphBatchList mBatches;
    QOpenGLFunctions_2_0* mGl;
};

VectorSetRenderer* makeVectorSetRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
