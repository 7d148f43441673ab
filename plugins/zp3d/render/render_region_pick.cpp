/*
 * Turns a region's faces into vertices whose colour is a 24-bit code of the face's position, so
 * that a pixel read back can be decoded into that position. The build methods gather vertices on
 * the CPU and hand them to one helper, which uploads them as a chunk in the triangle, line or
 * point list. Draw then renders whatever lists were filled. Builds append, so repeated calls
 * accumulate chunks.
 */
#include <zp3d/render/render_region_pick.h>

#include <zp3d/geometry/gdb_structure.h>

#include <QOpenGLFunctions_2_0>

namespace Zp3d {

namespace {

// The node index is used unchecked, so it must be valid in the structure's node list.
PickVertex pickVertex(const GDBStructure& g, int32_t node, const QColor& c)
{
    const Point3d& p = g.nodes[size_t(node)]->position;
    return {float(p.x), float(p.y), float(p.z), float(c.redF()), float(c.greenF()), float(c.blueF())};
}

} // namespace

// Id 0x010203 becomes red 3, green 2, blue 1. Bits above the 24th are dropped.
QColor objectIdColour(uint32_t id) { return QColor(int(id & 0xFF), int((id >> 8) & 0xFF), int((id >> 16) & 0xFF)); }

uint32_t decodeObjectId(const QColor& pixel)
{
    return uint32_t(pixel.red()) | uint32_t(pixel.green()) << 8 | uint32_t(pixel.blue()) << 16;
}

// The byte order is the reverse of the object code, so each code needs its own decoder. Position
// 70000 (0x011170) becomes red 1, green 17, blue 112.
QColor faceIdColour(uint32_t j) { return QColor(int((j >> 16) & 0xFF), int((j >> 8) & 0xFF), int(j & 0xFF)); }

uint32_t decodeFaceId(const QColor& pixel)
{
    return uint32_t(pixel.red()) << 16 | uint32_t(pixel.green()) << 8 | uint32_t(pixel.blue());
}

// Skipping empty input keeps isEmpty() true for a region that yields no vertices.
void CRenderRegionPick::add(ArrayChunkList& list, const std::vector<PickVertex>& vertices, float lineWidth)
{
    if (vertices.empty())
        return;
    auto chunk = uploadArrayChunk(gl, vertices);
    chunk->lineWidth = lineWidth;
    list.push_back(std::move(chunk));
}

void CRenderRegionPick::BuildTriangles(const GDBStructure& g, const GDBRegion& region)
{
    std::vector<PickVertex> vertices;
    // Six is the quad's count, two triangles of three vertices, so the buffer need not grow.
    vertices.reserve(region.faceIds.size() * 6);
    for (size_t j = 0; j < region.faceIds.size(); ++j) {
        const GDBFace& f = *g.faces[size_t(region.faceIds[j])];
        // The code holds the position j, not the face id stored there; a decoded value must be
        // looked up in region.faceIds again.
        const QColor c = faceIdColour(uint32_t(j));
        vertices.push_back(pickVertex(g, f.node(0), c));
        vertices.push_back(pickVertex(g, f.node(1), c));
        vertices.push_back(pickVertex(g, f.node(2), c));
        if (f.nodeCount() == 4) {
            vertices.push_back(pickVertex(g, f.node(0), c));
            vertices.push_back(pickVertex(g, f.node(2), c));
            vertices.push_back(pickVertex(g, f.node(3), c));
        }
    }
    add(triangleChunks, vertices, 1.0f);
}

// Walks edges face by face, so an edge shared by two faces is pushed twice, once in each face's
// colour.
void CRenderRegionPick::buildEdges(const GDBStructure& g, const GDBRegion& region, int lineWidth, bool featureOnly)
{
    std::vector<PickVertex> vertices;
    for (size_t j = 0; j < region.faceIds.size(); ++j) {
        const GDBFace& f = *g.faces[size_t(region.faceIds[j])];
        const QColor c = faceIdColour(uint32_t(j));
        for (int32_t id : f.edges()) {
            // Negative or out-of-range edge ids are skipped, which leaves the face's other edges
            // in place.
            if (id < 0 || size_t(id) >= g.edges.size())
                continue;
            const GDBEdge& e = *g.edges[size_t(id)];
            if (featureOnly && !e.feature)
                continue;
            vertices.push_back(pickVertex(g, e.lowNode, c));
            vertices.push_back(pickVertex(g, e.highNode, c));
        }
    }
    add(lineChunks, vertices, float(lineWidth));
}

void CRenderRegionPick::BuildMeshLines(const GDBStructure& g, const GDBRegion& region, int lineWidth)
{
    buildEdges(g, region, lineWidth, false);
}

void CRenderRegionPick::BuildFeatureEdges(const GDBStructure& g, const GDBRegion& region, int lineWidth)
{
    buildEdges(g, region, lineWidth, true);
}

void CRenderRegionPick::BuildPoints(const GDBStructure& g, const GDBRegion& region)
{
    std::vector<PickVertex> vertices;
    vertices.reserve(region.faceIds.size() * 3);
    for (size_t j = 0; j < region.faceIds.size(); ++j) {
        const GDBFace& f = *g.faces[size_t(region.faceIds[j])];
        const QColor c = faceIdColour(uint32_t(j));
        for (int i = 0; i < f.nodeCount(); ++i)
            vertices.push_back(pickVertex(g, f.node(i), c));
    }
    add(pointChunks, vertices, 1.0f);
}

void CRenderRegionPick::Draw()
{
    if (isEmpty())
        return;
    // Blending would mix codes, and a mixed colour decodes to a different face.
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    if (!triangleChunks.empty()) {
        // Fill mode is set because an earlier draw may have left another one; with culling off,
        // faces seen from behind can be picked too.
        gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        gl->glDisable(GL_CULL_FACE);
        gl->glDisable(GL_POLYGON_OFFSET_FILL);
        for (auto& chunk : triangleChunks)
            drawArrayChunk(gl, *chunk, GL_TRIANGLES);
    }
    for (auto& chunk : lineChunks) {
        gl->glLineWidth(chunk->lineWidth);
        drawArrayChunk(gl, *chunk, GL_LINES);
    }
    if (!pointChunks.empty()) {
        gl->glPointSize(kPointSize);
        for (auto& chunk : pointChunks)
            drawArrayChunk(gl, *chunk, GL_POINTS);
    }
}

} // namespace Zp3d
