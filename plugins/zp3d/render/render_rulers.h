#pragma once
// Zp3d::CRenderRulers: each ruler as a thin lit square bar from its start to
// its end with its twelve outline edges, a ring around the bar at every tick
// (major rings in the tick colour, minor ones halfway between tick and ruler
// colour) and the major tick values as text labels.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

#include <QMatrix4x4>

#include <memory>
#include <vector>

namespace Zp3d {

class CRulerObject;

// The CPU side of one ruler: 36 lit vertices, the edge and major ring
// segments, the minor ring segments; all empty for a null or hidden ruler.
struct RulerGeometry {
    std::vector<VertexPN> solid;
    std::vector<VertexP> lines;
    std::vector<VertexP> minorTicks;
};
void rulerGeometry(const CRulerObject* ruler, RulerGeometry& out);
// The frame of a ruler: at its start, +Z turned onto its direction.
QMatrix4x4 rulerFrame(const CRulerObject& ruler);
// Halfway between tick and ruler colour, opaque.
QColor rulerMinorTickColor(const QColor& tick, const QColor& ruler);
// The labels of the major ticks, unless the ruler, its ticks or its labels are hidden.
void appendRulerLabels(const CRulerObject& ruler, const QFont& font, const QColor& colour,
                       std::vector<TextLabel>& labels);

class CRenderRulers : public RulerRenderer {
public:
    explicit CRenderRulers(QOpenGLFunctions_2_0* gl) : mGl(gl) {}
    CRenderRulers(const CRenderRulers&) = delete;
    CRenderRulers& operator=(const CRenderRulers&) = delete;
    ~CRenderRulers() override;

    bool isEmpty() const override { return mSolid.empty() && mLines.empty() && mMinorTicks.empty(); }
    void Clear() override;
    void Build(CObject* ruler) override;
    void AddLabels(CObject* ruler, const QFont& labelFont, const QColor& colour,
                   std::vector<TextLabel>& labels) override;
    void Draw(Zp5d::CShaderProgram* program) override;

    const ArrayChunkList& solidChunks() const { return mSolid; }
    const ArrayChunkList& lineChunks() const { return mLines; }
    const ArrayChunkList& minorTickChunks() const { return mMinorTicks; }

private:
    QOpenGLFunctions_2_0* mGl;
    ArrayChunkList mSolid;
    ArrayChunkList mLines;
    ArrayChunkList mMinorTicks;
};

RulerRenderer* makeRulerRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
