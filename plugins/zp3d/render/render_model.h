#pragma once
// The vertex formats, the uploaded chunks and the vertex deduplication that
// every 3D renderer shares. A model chunk is one indexed batch: its unique
// vertices and the index list of the input sequence; an array chunk is one
// batch drawn in input order. Each is uploaded once with GL_STATIC_DRAW and
// bound in one vertex array object.

#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp5d {
class CShaderProgram;
}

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

// A vertex array object of the context current when it is made, bound and
// released as the toolkit's would be. The toolkit's connects each one to its
// context's end and, letting one go, walks every such connection of the
// context: a view of tens of thousands of regions (a chunk each) took time
// squared in them to close. Its name goes with the context when it is let go
// while no context sharing with its own is current.
class GLVertexArray {
public:
    GLVertexArray() = default;
    GLVertexArray(const GLVertexArray&) = delete;
    GLVertexArray& operator=(const GLVertexArray&) = delete;
    ~GLVertexArray() { destroy(); }

    // False (and bind a no-op) where the context has no vertex arrays.
    bool create();
    bool isCreated() const { return m_name != 0; }
    void bind();
    void release();
    void destroy();

private:
    unsigned m_name = 0;
    QPointer<QOpenGLContext> m_context;
};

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
    GLVertexArray vertexArray;
};
using ChunkList = std::vector<std::unique_ptr<ModelChunk>>;

// One uploaded batch drawn in input order; deleting it releases its GL objects.
struct ArrayChunk {
    ArrayChunk() : vertexBuffer(QOpenGLBuffer::VertexBuffer) {}
    ArrayChunk(const ArrayChunk&) = delete;
    ArrayChunk& operator=(const ArrayChunk&) = delete;
    ~ArrayChunk();

    int32_t vertexCount = 0;
    float lineWidth = 1.0f; // pixels; line kinds only
    QColor colour;          // single-colour kinds only
    QOpenGLBuffer vertexBuffer;
    GLVertexArray vertexArray;
};
using ArrayChunkList = std::vector<std::unique_ptr<ArrayChunk>>;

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

// Uploads count vertices of stride bytes, attributes as laid out, into the
// chunk's vertex buffer and vertex array (a chunk that draws them in order).
void uploadArrays(QOpenGLFunctions_2_0* gl, ArrayChunk& chunk, const void* vertices, std::size_t count, int stride,
                  const std::vector<VertexAttribute>& layout);
// The same into a new chunk, in the layout of the vertex format.
template <class Vertex>
std::unique_ptr<ArrayChunk> uploadArrayChunk(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices)
{
    auto chunk = std::make_unique<ArrayChunk>();
    uploadArrays(gl, *chunk, vertices.data(), vertices.size(), int(sizeof(Vertex)), vertexLayout<Vertex>());
    return chunk;
}
// The share of a pass's chunk draws the driver is sent, for a frame drawn
// over several turns of the event loop or drawn only to have the driver
// compile its states. The primitives of drawModelChunk, drawArrayChunk and
// drawGlyphBatch are numbered across the pass in the order drawn; a draw of
// another kind counts as one (drawShareTakesUnit).
struct DrawShare {
    // Each draw sends at most this many primitives (0: all it has).
    long long perDraw = 0;
    // Only the primitives numbered [from, to) are sent (to < 0: to the end).
    long long from = 0;
    long long to = -1;
    // Only the draws numbered [firstDraw, lastDraw) send any (lastDraw < 0:
    // to the end); each draw counts one, whatever its kind.
    long long firstDraw = 0;
    long long lastDraw = -1;
    // Draws numbered so far.
    long long draws = 0;
    // Primitives numbered so far, sent or not.
    long long counted = 0;
    // Primitives sent.
    long long sent = 0;
};

// Makes the draws on this thread follow the share (null: every draw whole,
// also inside a share) until it goes; the one set before then comes back.
class ScopedDrawShare {
public:
    explicit ScopedDrawShare(DrawShare* share);
    ~ScopedDrawShare();
    ScopedDrawShare(const ScopedDrawShare&) = delete;
    ScopedDrawShare& operator=(const ScopedDrawShare&) = delete;

private:
    DrawShare* mPrevious;
};

// Numbers a draw of another kind as one primitive: whether the share takes
// it (always without a share). The caller draws it whole, with the share
// set aside.
bool drawShareTakesUnit();

// Sends the part of a draw of count vertices as primitive (GL_LINES,
// GL_TRIANGLES, GL_POINTS; any other counts as one unit) that the share
// takes: send(first, n) draws n vertices from the first.
void drawShared(unsigned primitive, int count, const std::function<void(int first, int n)>& send);

// The primitives drawShared has sent on this thread so far (a draw of
// another kind counts as one).
long long sentPrimitives();

// Draws the chunk's indexed vertices as primitive (GL_LINES, GL_TRIANGLES...).
void drawModelChunk(QOpenGLFunctions_2_0* gl, ModelChunk& chunk, unsigned primitive);
// Draws the chunk's vertices in order as primitive (GL_LINES, GL_TRIANGLES...).
void drawArrayChunk(QOpenGLFunctions_2_0* gl, ArrayChunk& chunk, unsigned primitive);
// The state of opaque solids without polygon offset: not blended, depth
// tested, filled, not culled.
void setOpaqueSolidState(QOpenGLFunctions_2_0* gl);
// Draws every chunk of the list so, each in its colour and, with ownWidths,
// in its line width.
void drawColouredChunks(QOpenGLFunctions_2_0* gl, const ArrayChunkList& chunks, Zp5d::CShaderProgram* program,
                        unsigned primitive, bool ownWidths);
// The bytes of index and vertex data uploadChunk has uploaded on this
// thread so far: the measure of a piece of work cut into pieces.
std::size_t uploadedChunkBytes();

} // namespace Zp3d
