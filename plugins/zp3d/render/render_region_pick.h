#pragma once
// Zp3d::CRenderRegionPick: one region's faces, face edges or face nodes drawn
// in colours that encode each face's position in the region's face list, so
// the colour read back under the pointer names the face. Short-lived: the
// view fills one per face pick and deletes it afterwards. Also the object-id
// and face-id colour codes themselves.

#include <zp3d/render/render_model.h>

#include <QColor>

#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp3d {

class GDBRegion;
class GDBStructure;

// Object id i + 1 of pickable object i: red the low byte, blue the high one.
QColor objectIdColour(uint32_t id);
// The id of a pixel read back; white is 16777215 and black 0, both no object.
uint32_t decodeObjectId(const QColor& pixel);
// Face position j: red the high byte, blue the low one.
QColor faceIdColour(uint32_t j);
uint32_t decodeFaceId(const QColor& pixel);
// White, the background of every pick.
constexpr uint32_t kNoFaceId = 0xFFFFFF;

// Position (attribute 0) and colour (attribute 2, r, g, b in 0..1).
struct PickVertex {
    float x, y, z;
    float r, g, b;
};
static_assert(sizeof(PickVertex) == 24, "PickVertex is six floats");
template <>
inline std::vector<VertexAttribute> vertexLayout<PickVertex>()
{
    return {{0, 3, 0}, {2, 3, 12}};
}

class CRenderRegionPick {
public:
    explicit CRenderRegionPick(QOpenGLFunctions_2_0* gl) : gl(gl) {}
    CRenderRegionPick(const CRenderRegionPick&) = delete;
    CRenderRegionPick& operator=(const CRenderRegionPick&) = delete;

    // Each face as its triangles (a quad as (0, 1, 2) and (0, 2, 3)).
    void BuildTriangles(const GDBStructure& g, const GDBRegion& region);
    // Each face's edges, or only its feature edges.
    void BuildMeshLines(const GDBStructure& g, const GDBRegion& region, int lineWidth);
    void BuildFeatureEdges(const GDBStructure& g, const GDBRegion& region, int lineWidth);
    // Each face's nodes (a shared node once per face).
    void BuildPoints(const GDBStructure& g, const GDBRegion& region);
    bool isEmpty() const { return lineChunks.empty() && pointChunks.empty() && triangleChunks.empty(); }
    // With the program bound by the caller: triangles, lines, then points of size 2.
    void Draw();

    ArrayChunkList lineChunks;
    ArrayChunkList pointChunks;
    ArrayChunkList triangleChunks;
    QOpenGLFunctions_2_0* gl;

    // Node points of a point-cloud pick, in pixels.
    static constexpr float kPointSize = 2.0f;

private:
    void buildEdges(const GDBStructure& g, const GDBRegion& region, int lineWidth, bool featureOnly);
    void add(ArrayChunkList& list, const std::vector<PickVertex>& vertices, float lineWidth);
};

} // namespace Zp3d
