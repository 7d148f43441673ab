#pragma once
// Zp3d::CRenderLineSet: runs of coloured line segments, each with its own
// width and colour, drawn with the pass-through program; the probe cursor
// (a wire sphere with three axis lines) and the ray traces (thin lines, or
// lit tubes drawn by DrawTubes) are built into it. Zp3d::CRenderMeshBoxes:
// the refinement boxes and Cartesian mesh lines of the levels chosen on the
// command line, over the structure.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

#include <QColor>

#include <memory>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp3d {

class CRayTraceObject;
struct ProbeMarker;

// The refinement boxes: the same chunk list, without widths.
class CRenderMeshBoxes {
public:
    explicit CRenderMeshBoxes(QOpenGLFunctions_2_0* functions) : gl(functions) {}
    CRenderMeshBoxes(const CRenderMeshBoxes&) = delete;
    CRenderMeshBoxes& operator=(const CRenderMeshBoxes&) = delete;

    bool isEmpty() const { return chunks.empty(); }
    void Clear() { chunks.clear(); }
    // The Cartesian mesh lines of the resolution level (light red), then the
    // boxes of the box level (red); a level of 0 is off. Appends only.
    void Build(const GDBStructure* structure, int boxLevel, int resolutionLevel);
    void Draw(Zp5d::CShaderProgram* program);

    // The two colours, Cartesian mesh first.
    static const QColor kResolutionColour;
    static const QColor kBoxColour;

    ArrayChunkList chunks;
    QOpenGLFunctions_2_0* gl;
};

class CRenderLineSet : public LineSetRenderer {
public:
    explicit CRenderLineSet(QOpenGLFunctions_2_0* functions);
    ~CRenderLineSet() override;

    // Empty when neither its own chunks nor its refinement boxes hold anything.
    bool isEmpty() const override;
    void Clear() override;
    void Draw(Zp5d::CShaderProgram* program) override;
    // Nothing for a hidden marker; otherwise sphere, X, Y and Z axis chunks.
    void BuildProbeCursor(const ProbeMarker& marker) override;

    // The ray operations. The interface's names forward to them.
    void AddRayLines(const CRayTraceObject& ray);
    void AddRayTubes(const CRayTraceObject& ray, float radius);
    void DrawTubes(Zp5d::CShaderProgram* program) override;
    void BuildRayLine(CObjectRayTrace* ray) override;
    void BuildRayTube(CObjectRayTrace* ray, float radius) override;

    // The view keeps its refinement boxes in one of its line sets.
    void BuildRefinementBoxes(const GDBStructure& geometry, int cuboidLevel, int resolutionLevel) override;
    void DrawRefinementBoxes(Zp5d::CShaderProgram* program) override;

    // Cursor sphere and axis widths (pixels) and the axes' length per radius.
    static constexpr float kSphereWidth = 1.0f;
    static constexpr float kAxisWidth = 2.0f;
    static constexpr double kAxisShare = 1.2;

    ArrayChunkList chunks;
    CRenderMeshBoxes meshBoxes;
    QOpenGLFunctions_2_0* gl;

private:
    // A new chunk of the vertices (floats: 3 per position, or 6 with a
    // normal), appended to the list.
    ArrayChunk& addChunk(const std::vector<float>& data, int floatsPerVertex, float width, const QColor& colour);
};

// The 400 line vertices (x, y, z floats) of a wire sphere of radius r around
// the origin, poles on the z axis, north pole at +r.
void appendWireSphere(float r, std::vector<float>& xyz);

// The ray tube radius of a thickness: b x thickness + a, both shares of the
// structure box's half diagonal (a quarter unit each for an empty box).
float rayTubeRadius(const BoundingBox& structureBox, int thickness);

// The factory of the view's line sets.
LineSetRenderer* makeLineSetRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
