#pragma once
// The glyph pieces every renderer that draws vectors or tube-like glyphs
// shares: the sample and batch records, a glyph's placement frame, the
// appending of a transformed unit mesh, the colour of a magnitude, the two
// arrow builders of vector sets and the probe cursor's wire sphere. All glyph
// geometry is computed on the CPU in world coordinates.

#include <zp3d/render/render_model.h>

#include <zp3d/geometry/unit_meshes.h>
#include <zp3d/geometry/vector_sampling.h>

#include <QColor>
#include <QMatrix4x4>

#include <cstdint>
#include <set>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp5d {
class CShaderProgram;
}

namespace Zp3d {

struct GlyphRun {
    int vertexCount;
    QColor colour;
};

// One GPU batch: runs back to back in one chunk's vertex buffer.
struct GlyphBatch : ArrayChunk {
    std::vector<GlyphRun> runs;
};

// A line glyph vertex is a VertexP, a solid one a VertexPN.
using LineGlyphVertex = VertexP;
using SolidGlyphVertex = VertexPN;

// Head length of an arrow, in radius factors: the head is at most this long.
constexpr float kArrowHeadRadii = 4.5f;
// Head half-width of a full-size arrow, in radius factors.
constexpr float kArrowHeadWidthRadii = 3.0f;
// Below this, a vector counts as anti-parallel to +Z (radians from pi).
constexpr double kAntiParallelTolerance = 1e-6;

// Maps +Z of a glyph onto d (a unit vector or zero) and its origin onto o.
QMatrix4x4 GlyphFrame(const double origin[3], const double direction[3]);
void AppendTransformedMesh(const std::vector<UnitMeshVertex>& mesh, const QMatrix4x4& matrix,
                           std::vector<SolidGlyphVertex>& out);
// The colour of a normalised magnitude from a non-empty colour list.
QColor PaletteColorAt(const std::vector<QColor>& colours, float magnitude);

// One arrow (6 line vertices, or 180/450 solid ones) and one run per sample
// whose region is in the set. A radius factor of 0 gives headless arrows.
void BuildLineArrows(const std::vector<VectorSample>& samples, const std::set<int>& regions,
                     const std::vector<QColor>& colours, float radiusFactor, float lengthFactor,
                     std::vector<LineGlyphVertex>& vertices, std::vector<GlyphRun>& runs);
void BuildCylinderArrows(const std::vector<VectorSample>& samples, const std::set<int>& regions,
                         const std::vector<QColor>& colours, float radiusFactor, float lengthFactor,
                         std::vector<SolidGlyphVertex>& vertices, std::vector<GlyphRun>& runs);
// 400 line vertices around the origin.
void BuildWireSphere(float radius, std::vector<LineGlyphVertex>& vertices);

// Uploads the vertices into a new batch with the runs (attribute 0, and 1 for solids).
template <class Vertex>
std::unique_ptr<GlyphBatch> uploadGlyphBatch(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices,
                                             std::vector<GlyphRun> runs);
// One colour update and one glDrawArrays per run; the caller set the state.
void drawGlyphBatch(QOpenGLFunctions_2_0* gl, GlyphBatch& batch, Zp5d::CShaderProgram* program, unsigned mode);

using GlyphBatchList = std::vector<std::unique_ptr<GlyphBatch>>;
// A new batch of the vertices and runs at the end of the list, drawn in
// lineWidth pixels as lines; nothing for no vertices.
template <class Vertex>
void appendGlyphBatch(QOpenGLFunctions_2_0* gl, GlyphBatchList& list, const std::vector<Vertex>& vertices,
                      std::vector<GlyphRun> runs, float lineWidth = 1.0f);
// The batches as lines in their widths, or as filled solids; depth tested,
// not blended. Nothing at all for none.
void drawLineGlyphBatches(QOpenGLFunctions_2_0* gl, const GlyphBatchList& list, Zp5d::CShaderProgram* program);
void drawSolidGlyphBatches(QOpenGLFunctions_2_0* gl, const GlyphBatchList& list, Zp5d::CShaderProgram* program);

} // namespace Zp3d
