#pragma once
// The vertex formats, the uploaded chunk and the vertex deduplication that
// every render model of the region family shares. A chunk is one indexed
// batch: its unique vertices and the index list of the input sequence, both
// uploaded once with GL_STATIC_DRAW and bound in one vertex array object.

#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp3d {

// Tightly packed floats; attribute 0 position, 1 normal, 2 colour (r, g, b, a).
struct VertexP {
    float x, y, z;
};
struct VertexPC {
    float x, y, z;
    float r, g, b, a;
};
struct VertexPN {
    float x, y, z;
    float nx, ny, nz;
};
struct VertexPNC {
    float x, y, z;
    float nx, ny, nz;
    float r, g, b, a;
};
static_assert(sizeof(VertexP) == 12, "VertexP is three floats");
static_assert(sizeof(VertexPC) == 28, "VertexPC is seven floats");
static_assert(sizeof(VertexPN) == 24, "VertexPN is six floats");
static_assert(sizeof(VertexPNC) == 40, "VertexPNC is ten floats");

// One uploaded batch of a model; deleting it releases its GL objects.
struct ModelChunk {
    ModelChunk() : vertexBuffer(QOpenGLBuffer::VertexBuffer), indexBuffer(QOpenGLBuffer::IndexBuffer) {}
    ModelChunk(const ModelChunk&) = delete;
    ModelChunk& operator=(const ModelChunk&) = delete;
    ~ModelChunk();

    int32_t indexCount = 0; // the input vertex count
    float lineWidth = 1.0f; // pixels; line kinds only
    QColor colour;          // single-colour kinds only
    QOpenGLBuffer vertexBuffer;
    QOpenGLBuffer indexBuffer;
    QOpenGLVertexArrayObject vertexArray;
};
using ChunkList = std::vector<std::unique_ptr<ModelChunk>>;

// The unique vertices of a sequence, in the order of their first appearance,
// and one index per input vertex. Two vertices are one when all their
// components are equal; components compare by value with +0 and -0 taken as
// one, and by bit pattern otherwise, so that a NaN from a damaged file still
// gives a strict, consistent equality instead of undefined behaviour.
template <class Vertex>
void IndexedVertexSet(const std::vector<Vertex>& input, std::vector<Vertex>& unique, std::vector<uint32_t>& indices);

// The vertex layout of a format: (attribute, component count, byte offset).
struct VertexAttribute {
    int attribute;
    int components;
    int offset;
};
template <class Vertex>
std::vector<VertexAttribute> vertexLayout();

// Uploads the sequence into a new chunk (index buffer, vertex buffer, vertex
// array recording both). The GL functions are the owning view's.
template <class Vertex>
std::unique_ptr<ModelChunk> uploadChunk(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices);
// The bytes of index and vertex data uploadChunk has uploaded on this
// thread so far: the measure of a piece of work cut into pieces.
std::size_t uploadedChunkBytes();

} // namespace Zp3d
