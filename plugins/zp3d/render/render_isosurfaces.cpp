/*
 * Turns the triangles and outline edges of isosurfaces into GPU chunks and draws them in two
 * passes. The Add methods copy the geometry, upload it and append to three lists: filled faces,
 * mesh and outline. DrawSolids draws the first list and DrawLines the other two, so a surface
 * added as solid still needs both passes if it has an outline. The lists grow until Clear, which
 * has to come before a refill or the old surfaces are drawn along with the new.
 */
#include <zp3d/render/render_isosurfaces.h>

#include <zp3d/scene/scene_neighbours.h>
#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>

namespace Zp3d {

namespace {

// The polygon offset that puts filled triangles behind the mesh drawn on them.
constexpr float kSolidOffsetFactor = 0.75f;
// OpenGL adds factor times the triangle's depth slope plus units times the smallest depth step.
// The units part still pushes back a triangle seen face on, whose slope is 0.
constexpr float kSolidOffsetUnits = 1.0f;

// One vertex per triangle corner, each with its triangle's normal.
std::vector<VertexPN> triangleVertices(const CObjectIsosurface& iso)
{
    // Corners are not shared, because a shared vertex could carry just one normal and the flat
    // shading would be lost: two triangles on four points give six vertices.
    const std::vector<IsoVertex>& v = iso.vertices();
    std::vector<VertexPN> out;
    out.reserve(iso.triangles().size() * 3);
    for (const IsosurfaceTriangle& t : iso.triangles())
        for (uint32_t i : {t.a, t.b, t.c})
            out.push_back(VertexPN{v[i].x, v[i].y, v[i].z, t.nx, t.ny, t.nz});
    return out;
}

template <class Vertex>
void upload(QOpenGLFunctions_2_0* gl, ChunkList& list, const std::vector<Vertex>& vertices, const QColor& colour,
            int width)
{
    std::unique_ptr<ModelChunk> chunk = uploadChunk(gl, vertices);
    chunk->colour = colour;
    chunk->lineWidth = float(width);
    list.push_back(std::move(chunk));
}

void drawChunks(const ChunkList& list, Zp5d::CShaderProgram* program, QOpenGLFunctions_2_0* gl, GLenum mode,
                bool lines)
{
    for (const auto& chunk : list) {
        if (lines)
            gl->glLineWidth(chunk->lineWidth);
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        chunk->vertexArray.bind();
        // The null pointer is an offset of 0 into the index buffer that the bound vertex array
        // refers to.
        gl->glDrawElements(mode, chunk->indexCount, GL_UNSIGNED_INT, nullptr);
        chunk->vertexArray.release();
    }
}

} // namespace

CRenderIsosurfaces::~CRenderIsosurfaces() = default;

void CRenderIsosurfaces::Clear()
{
    mSolid.clear();
    mMesh.clear();
    mOutline.clear();
}

void CRenderIsosurfaces::addOutline(CObjectIsosurface* iso, const QColor& colour, int width)
{
    const std::vector<IsoVertex>& v = iso->vertices();
    std::vector<VertexP> out;
    out.reserve(iso->outlineEdges().size() * 2);
    for (const IsosurfaceEdge& e : iso->outlineEdges())
        for (uint32_t i : {e.a, e.b})
            out.push_back(VertexP{v[i].x, v[i].y, v[i].z});
    // Without this test a surface with no outline edges would add an empty chunk, and hasLines
    // would report lines to draw.
    if (!out.empty())
        upload(mGl, mOutline, out, colour, width);
}

void CRenderIsosurfaces::AddSolid(CObjectIsosurface* iso, const QColor& solidColour, const QColor& outlineColour,
                                  int outlineWidth)
{
    if (!iso || iso->triangles().empty())
        return;
    std::unique_ptr<ModelChunk> chunk = uploadChunk(mGl, triangleVertices(*iso));
    chunk->colour = solidColour;
    // No line width is set, since drawChunks reads it just for the line passes.
    mSolid.push_back(std::move(chunk));
    addOutline(iso, outlineColour, outlineWidth);
}

void CRenderIsosurfaces::AddMeshed(CObjectIsosurface* iso, const QColor& meshColour, const QColor& outlineColour,
                                   int meshWidth, int outlineWidth)
{
    if (!iso || iso->triangles().empty())
        return;
    upload(mGl, mMesh, triangleVertices(*iso), meshColour, meshWidth);
    addOutline(iso, outlineColour, outlineWidth);
}

void CRenderIsosurfaces::AddSolidAndMeshed(CObjectIsosurface* iso, const QColor& solidColour,
                                           const QColor& meshColour, const QColor& outlineColour, int meshWidth,
                                           int outlineWidth)
{
    if (!iso || iso->triangles().empty())
        return;
    const std::vector<VertexPN> vertices = triangleVertices(*iso);
    std::unique_ptr<ModelChunk> chunk = uploadChunk(mGl, vertices);
    chunk->colour = solidColour;
    mSolid.push_back(std::move(chunk));
    upload(mGl, mMesh, vertices, meshColour, meshWidth);
    addOutline(iso, outlineColour, outlineWidth);
}

void CRenderIsosurfaces::DrawSolids(Zp5d::CShaderProgram* program)
{
    if (mSolid.empty())
        return;
    mGl->glDisable(GL_BLEND);
    mGl->glEnable(GL_DEPTH_TEST);
    mGl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    mGl->glDisable(GL_CULL_FACE);
    // The whole mesh list decides, so one meshed surface pushes back the solids of all the others
    // too. An outline alone does not switch the offset on.
    if (mMesh.empty()) {
        mGl->glDisable(GL_POLYGON_OFFSET_FILL);
    } else {
        mGl->glPolygonOffset(kSolidOffsetFactor, kSolidOffsetUnits);
        mGl->glEnable(GL_POLYGON_OFFSET_FILL);
    }
    drawChunks(mSolid, program, mGl, GL_TRIANGLES, false);
}

void CRenderIsosurfaces::DrawLines(Zp5d::CShaderProgram* program)
{
    if (mMesh.empty() && mOutline.empty())
        return;
    mGl->glDisable(GL_BLEND);
    mGl->glEnable(GL_DEPTH_TEST);
    if (!mMesh.empty()) {
        // Line mode stays set after this method, so later filled drawing has to set its own
        // polygon mode, as DrawSolids does.
        mGl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        mGl->glDisable(GL_CULL_FACE);
        mGl->glDisable(GL_POLYGON_OFFSET_FILL);
        drawChunks(mMesh, program, mGl, GL_TRIANGLES, true);
    }
    // Outline chunks hold separate point pairs, hence GL_LINES, which the polygon mode does not
    // affect.
    drawChunks(mOutline, program, mGl, GL_LINES, true);
}

IsosurfaceRenderer* makeIsosurfaceRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderIsosurfaces(gl); }

} // namespace Zp3d
