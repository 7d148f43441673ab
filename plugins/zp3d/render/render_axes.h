#pragma once
// Zp3d::CRenderAxes: the coordinate axes as GPU geometry, one indexed chunk
// per axis, as lines (start mark, axis line, tick crosses, open arrow head)
// or as a lit solid (rod, tick discs, cone head), with the axis name beyond
// the head and the values of the major ticks as text labels. Marks and rods
// are compensated for the model scale across the axis, so they keep their
// thickness when the scene is stretched.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

#include <QMatrix4x4>

#include <memory>
#include <vector>

namespace Zp3d {

class CAxisObject;

// The frame of an axis: translate to its origin, undo the model scale across
// it, turn +Z onto its direction. scale holds sx, sy, sz.
QMatrix4x4 axisFrame(const CAxisObject& axis, const double scale[3]);
// The axis as line segments (pairs of points) in world coordinates.
void axisLineGeometry(const CAxisObject& axis, const double scale[3], std::vector<VertexP>& out);
// The axis as triangles with normals in world coordinates.
void axisSolidGeometry(const CAxisObject& axis, const double scale[3], std::vector<VertexPN>& out);
// The name, then the major tick values, unless hidden.
void appendAxisLabels(const CAxisObject& axis, const QFont& font, std::vector<TextLabel>& labels);

class CRenderAxes : public AxesRenderer {
public:
    explicit CRenderAxes(QOpenGLFunctions_2_0* gl);
    CRenderAxes(const CRenderAxes&) = delete;
    CRenderAxes& operator=(const CRenderAxes&) = delete;
    ~CRenderAxes() override;

    bool isEmpty() const override { return mChunks.empty(); }
    void Clear() override;
    void BuildLines(CObject* axis, const QFont& labelFont, std::vector<TextLabel>& labels) override;
    void BuildCylinders(CObject* axis, const QFont& labelFont, std::vector<TextLabel>& labels) override
    {
        BuildSolid(axis, labelFont, labels);
    }
    void BuildSolid(CObject* axis, const QFont& labelFont, std::vector<TextLabel>& labels);
    void DrawLines(Zp5d::CShaderProgram* program) override;
    void DrawCylinders(Zp5d::CShaderProgram* program) override { DrawSolid(program); }
    void DrawSolid(Zp5d::CShaderProgram* program);

    // The model scale is read from the axis's scene unless set here.
    void setModelScale(double sx, double sy, double sz);
    const ChunkList& chunks() const { return mChunks; }

private:
    void scaleOf(const CAxisObject& axis, double scale[3]) const;

    QOpenGLFunctions_2_0* mGl;
    ChunkList mChunks;
    bool mScaleSet = false;
    double mScale[3] = {1.0, 1.0, 1.0};
};

AxesRenderer* makeAxesRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
