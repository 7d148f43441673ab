// The eight render models of the region family: adding a chunk uploads it,
// drawing sets every piece of GL state the kind depends on and draws each
// chunk with one indexed call.
#include <zp3d/render/render_region.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>

namespace Zp3d {

namespace {

// Polygon offsets of faces: electrodes get the smaller factor, so a face
// coplanar with a region face wins the depth test; transparent faces lie a
// little in front of opaque ones.
constexpr float kSolidOffset = 0.75f;
// OpenGL adds factor times depth slope plus units times the smallest depth step. At slope 2 an
// ordinary face moves back by 1.5 and an electrode by 1.0, plus the same one step, so the
// electrode ends up nearer.
constexpr float kSolidElectrodeOffset = 0.5f;
constexpr float kTransparentOffset = 0.7f;
// The four factors form the order 0.45, 0.5, 0.7, 0.75 from front to back. An opaque electrode
// thus stays in front of a coplanar transparent face that is not an electrode.
constexpr float kTransparentElectrodeOffset = 0.45f;
// Positive units push filled faces back even when they face the viewer squarely, so mesh lines in
// the same plane, which get no offset, remain visible.
constexpr float kOffsetUnits = 1.0f;
// Node points are drawn this large (pixels).
constexpr float kPointSize = 2.0f;

// Also used for points. The fill offset needs no reset, since it does not apply to line and point
// primitives. The depth mask is not set here: the transparent models must restore it after
// drawing.
void lineState(QOpenGLFunctions_2_0* gl)
{
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
}

// Culling is off so that faces show from both sides, whichever way their vertices run. Like
// lineState, this counts on depth writing being on.
void solidState(QOpenGLFunctions_2_0* gl, float offset)
{
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glPolygonOffset(offset, kOffsetUnits);
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
}

void transparentState(QOpenGLFunctions_2_0* gl, float offset)
{
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glPolygonOffset(offset, kOffsetUnits);
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    // The result is the stored colour times the face's colour: a background of 0.8 behind a 0.5
    // face becomes 0.4. The source alpha does not enter the colour, and because factors can be
    // swapped, transparent faces need no sorting by depth.
    gl->glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
    // Transparent faces are still tested against opaque ones but write no depth, so they do not
    // hide each other. Opaque geometry drawn later could overwrite them, so it has to be drawn
    // first. The caller must switch the mask back on.
    gl->glDepthMask(GL_FALSE);
}

// The faces of a solid kind: ordinary chunks, then the electrode chunks at
// their own offset.
template <class Model>
void drawFaces(Model& model, Zp5d::CShaderProgram* program, bool coloured, float electrodeOffset)
{
    for (auto& chunk : model.chunks) {
        if (coloured)
            program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawModelChunk(model.gl, *chunk, GL_TRIANGLES);
    }
    if (model.electrodeChunks.empty())
        return;
    model.gl->glPolygonOffset(electrodeOffset, kOffsetUnits);
    for (auto& chunk : model.electrodeChunks) {
        if (coloured)
            program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawModelChunk(model.gl, *chunk, GL_TRIANGLES);
    }
}

// An empty list makes no chunk, so a model that was given nothing but empty lists stays empty and
// its draw returns without touching GL state.
template <class Vertex>
void addFaceChunk(QOpenGLFunctions_2_0* gl, ChunkList& chunks, ChunkList& electrodeChunks,
                  const std::vector<Vertex>& vertices, const QColor& colour, bool electrode)
{
    if (vertices.empty())
        return;
    std::unique_ptr<ModelChunk> chunk = uploadChunk(gl, vertices);
    chunk->colour = colour;
    (electrode ? electrodeChunks : chunks).push_back(std::move(chunk));
}

} // namespace

CRenderRegion::CModel::~CModel() = default;

// Under the multiplying blend a brighter colour lets more of the background through. The
// conversion must happen once per colour: in the model for single-colour faces, in the builder for
// contour colours.
QColor CRenderRegion::transparentColour(const QColor& colour)
{
    QColor c = colour.lighter(kTransparentLighter);
    c.setAlphaF(kTransparentAlpha);
    return c;
}

// The width is kept per chunk because mesh lines with the preference width and label leaders one
// pixel wide share this model.
void CRenderRegion::CLineModel::addChunk(const std::vector<VertexP>& vertices, const QColor& colour, int lineWidth)
{
    if (vertices.empty())
        return;
    chunks.push_back(uploadChunk(gl, vertices));
    chunks.back()->colour = colour;
    chunks.back()->lineWidth = float(lineWidth);
}

void CRenderRegion::CLineModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    lineState(gl);
    for (auto& chunk : chunks) {
        gl->glLineWidth(chunk->lineWidth);
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawModelChunk(gl, *chunk, GL_LINES);
    }
}

// No colour is stored, because each vertex carries its own.
void CRenderRegion::CBlendedLineModel::addChunk(const std::vector<VertexPC>& vertices, int lineWidth)
{
    if (vertices.empty())
        return;
    chunks.push_back(uploadChunk(gl, vertices));
    chunks.back()->lineWidth = float(lineWidth);
}

void CRenderRegion::CBlendedLineModel::draw(Zp5d::CShaderProgram*)
{
    if (chunks.empty())
        return;
    lineState(gl);
    for (auto& chunk : chunks) {
        gl->glLineWidth(chunk->lineWidth);
        drawModelChunk(gl, *chunk, GL_LINES);
    }
}

void CRenderRegion::CSolidModel::addChunk(const std::vector<VertexPN>& vertices, const QColor& colour, bool electrode)
{
    addFaceChunk(gl, chunks, electrodeChunks, vertices, colour, electrode);
}

void CRenderRegion::CSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (isEmpty())
        return;
    solidState(gl, kSolidOffset);
    drawFaces(*this, program, true, kSolidElectrodeOffset);
}

// Takes the region's original colour and converts it here; a colour already made transparent would
// be lightened twice.
void CRenderRegion::CTransparentSolidModel::addChunk(const std::vector<VertexPN>& vertices, const QColor& colour,
                                                     bool electrode)
{
    addFaceChunk(gl, chunks, electrodeChunks, vertices, transparentColour(colour), electrode);
}

void CRenderRegion::CTransparentSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (isEmpty())
        return;
    transparentState(gl, kTransparentOffset);
    drawFaces(*this, program, true, kTransparentElectrodeOffset);
    // Depth writing has to come back on: otherwise later opaque models would leave no depth, and
    // clearing the depth buffer would have no effect either.
    gl->glDepthMask(GL_TRUE);
}

void CRenderRegion::CBlendedSolidModel::addChunk(const std::vector<VertexPNC>& vertices, bool electrode)
{
    // The invalid colour is a placeholder that is never sent to the program, since draw passes
    // false for coloured.
    addFaceChunk(gl, chunks, electrodeChunks, vertices, QColor(), electrode);
}

void CRenderRegion::CBlendedSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (isEmpty())
        return;
    solidState(gl, kSolidOffset);
    drawFaces(*this, program, false, kSolidElectrodeOffset);
}

// The vertex colours must already be the transparent ones; nothing is converted here.
void CRenderRegion::CTransparentBlendedSolidModel::addChunk(const std::vector<VertexPNC>& vertices, bool electrode)
{
    addFaceChunk(gl, chunks, electrodeChunks, vertices, QColor(), electrode);
}

void CRenderRegion::CTransparentBlendedSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (isEmpty())
        return;
    transparentState(gl, kTransparentOffset);
    drawFaces(*this, program, false, kTransparentElectrodeOffset);
    // Undoes the depth mask of transparentState, as the single-colour transparent model does.
    gl->glDepthMask(GL_TRUE);
}

void CRenderRegion::CPointModel::addChunk(const std::vector<VertexP>& vertices, const QColor& colour)
{
    if (vertices.empty())
        return;
    chunks.push_back(uploadChunk(gl, vertices));
    chunks.back()->colour = colour;
}

void CRenderRegion::CPointModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    lineState(gl);
    // The size is set on every draw because it is global GL state that other drawing may have
    // changed.
    gl->glPointSize(kPointSize);
    for (auto& chunk : chunks) {
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawModelChunk(gl, *chunk, GL_POINTS);
    }
}

void CRenderRegion::CContourPointModel::addChunk(const std::vector<VertexPC>& vertices)
{
    if (vertices.empty())
        return;
    chunks.push_back(uploadChunk(gl, vertices));
}

void CRenderRegion::CContourPointModel::draw(Zp5d::CShaderProgram*)
{
    if (chunks.empty())
        return;
    lineState(gl);
    gl->glPointSize(kPointSize);
    for (auto& chunk : chunks)
        drawModelChunk(gl, *chunk, GL_POINTS);
}

// The eight models are owned through raw pointers, released in the destructor, and all share the
// one set of GL functions, which this object does not own.
CRenderRegion::CRenderRegion(QOpenGLFunctions_2_0* gl)
    : line(new CLineModel(gl)),
      blendedLine(new CBlendedLineModel(gl)),
      solid(new CSolidModel(gl)),
      transparentSolid(new CTransparentSolidModel(gl)),
      blendedSolid(new CBlendedSolidModel(gl)),
      transparentBlendedSolid(new CTransparentBlendedSolidModel(gl)),
      point(new CPointModel(gl)),
      contourPoint(new CContourPointModel(gl))
{
}

CRenderRegion::~CRenderRegion()
{
    delete line;
    delete blendedLine;
    delete solid;
    delete transparentSolid;
    delete blendedSolid;
    delete transparentBlendedSolid;
    delete point;
    delete contourPoint;
}

// The returned model still belongs to this object; a kind outside the list gives null, so callers
// with an unchecked kind must test for it.
CRenderRegion::CModel* CRenderRegion::modelOf(int kind) const
{
    switch (kind) {
    case RegionLineModel: return line;
    case RegionBlendedLineModel: return blendedLine;
    case RegionSolidModel: return solid;
    case RegionTransparentSolidModel: return transparentSolid;
    case RegionBlendedSolidModel: return blendedSolid;
    case RegionTransparentBlendedSolidModel: return transparentBlendedSolid;
    case RegionPointModel: return point;
    case RegionContourPointModel: return contourPoint;
    default: return nullptr;
    }
}

// Queued work is dropped along with the chunks, as it would otherwise add regions of the old build
// to the emptied models. This is also the way to let go of the geometry and legend that the queue
// refers to before they are destroyed. The model objects themselves stay, so pointers from modelOf
// remain valid.
void CRenderRegion::clearModels()
{
    mPending.clear();
    line->clear();
    blendedLine->clear();
    solid->clear();
    transparentSolid->clear();
    blendedSolid->clear();
    transparentBlendedSolid->clear();
    point->clear();
    contourPoint->clear();
}

} // namespace Zp3d
