/*
 * Turns vertex sequences into GL buffers with a vertex array that records their layout, and draws
 * them whole or in part. uploadChunk first merges equal vertices through a hash table and draws by
 * index, while uploadArrays keeps the input order. Chunk draws pass through drawShared, which
 * numbers their primitives against the share set for the current thread and sends only the range
 * that share admits. The share pointer and the counters are thread-local, so a share affects only
 * draws made on the thread that set it.
 */
#include <zp3d/render/render_model.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_2_0>

#include <algorithm>
#include <cstring>

namespace Zp3d {

namespace {

// No vertex sequence is near this long; the index type holds 32 bits.
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
// The hash table is kept at most half full, so probes stay short.
constexpr size_t kTableLoadInverse = 2;

// Only uploadChunk adds to this; uploadArrays does not.
thread_local std::size_t g_uploadedBytes = 0;

template <class Vertex>
constexpr int floatCount()
{
    return int(sizeof(Vertex) / sizeof(float));
}

// The components as compared: +0 and -0 alike, everything else by its bits.
template <class Vertex>
void canonicalBits(const Vertex& v, uint32_t* out)
{
    const float* f = reinterpret_cast<const float*>(&v);
    for (int i = 0; i < floatCount<Vertex>(); ++i) {
        float x = f[i];
        // -0 compares equal to 0, so the assignment clears its sign bit; a NaN fails the test and
        // keeps its bits.
        if (x == 0.0f)
            x = 0.0f;
        std::memcpy(&out[i], &x, sizeof(float));
    }
}

// The table index uses only the low bits of the hash. Multiplication carries changes upwards only,
// so the shifts are needed to bring the high bits back down.
uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

template <class Vertex>
uint64_t hashOf(const uint32_t* bits)
{
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (int i = 0; i < floatCount<Vertex>(); ++i)
        h = mix(h ^ bits[i]) + uint64_t(i);
    return h;
}

} // namespace

// Any earlier name is let go first, so calling this again does not leak it. The context is
// remembered because destroy has to know where the name belongs.
bool GLVertexArray::create()
{
    destroy();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    // The vertex arrays of the core (desktop 3.0, ES 3.0) and of the ARB
    // extension share their entry points.
    const QSurfaceFormat format = context->format();
    const bool supported = format.majorVersion() >= 3 ||
                           (!context->isOpenGLES() && context->hasExtension("GL_ARB_vertex_array_object"));
    if (!supported)
        return false;
    GLuint name = 0;
    context->extraFunctions()->glGenVertexArrays(1, &name);
    m_name = name;
    m_context = context;
    return m_name != 0;
}

void GLVertexArray::bind()
{
    if (m_name)
        QOpenGLContext::currentContext()->extraFunctions()->glBindVertexArray(m_name);
}

void GLVertexArray::release()
{
    if (m_name)
        QOpenGLContext::currentContext()->extraFunctions()->glBindVertexArray(0);
}

void GLVertexArray::destroy()
{
    if (!m_name)
        return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (m_context && current && (current == m_context || QOpenGLContext::areSharing(current, m_context))) {
        const GLuint name = m_name;
        current->extraFunctions()->glDeleteVertexArrays(1, &name);
    }
    // The fields are reset whether or not GL was called, so a second destroy does nothing.
    // m_context reads null by itself once its context object is gone.
    m_name = 0;
    m_context = nullptr;
}

// The isCreated tests let a chunk that was never uploaded go without any GL call.
ModelChunk::~ModelChunk()
{
    if (vertexArray.isCreated())
        vertexArray.destroy();
    if (vertexBuffer.isCreated())
        vertexBuffer.destroy();
    if (indexBuffer.isCreated())
        indexBuffer.destroy();
}

ArrayChunk::~ArrayChunk()
{
    if (vertexArray.isCreated())
        vertexArray.destroy();
    if (vertexBuffer.isCreated())
        vertexBuffer.destroy();
}

// Open addressing with linear probing, where each slot holds an index into unique. The input A, B,
// A gives unique A, B and indices 0, 1, 0. The input must not be the same vector as unique, which
// is cleared before the input is read.
template <class Vertex>
void IndexedVertexSet(const std::vector<Vertex>& input, std::vector<Vertex>& unique, std::vector<uint32_t>& indices)
{
    constexpr int n = floatCount<Vertex>();
    unique.clear();
    indices.clear();
    unique.reserve(input.size());
    indices.reserve(input.size());
    // A power of two lets the mask stand in for a modulo. For 100 vertices the capacity doubles
    // from 16 to 256, the first that is at least 200; the slots left free guarantee that every
    // probe ends.
    size_t capacity = 16;
    while (capacity < input.size() * kTableLoadInverse)
        capacity *= 2;
    std::vector<uint32_t> slots(capacity, kNoSlot);
    const size_t mask = capacity - 1;
    uint32_t key[n];
    uint32_t other[n];
    for (const Vertex& v : input) {
        canonicalBits(v, key);
        size_t slot = size_t(hashOf<Vertex>(key)) & mask;
        for (;;) {
            const uint32_t index = slots[slot];
            if (index == kNoSlot) {
                slots[slot] = uint32_t(unique.size());
                indices.push_back(uint32_t(unique.size()));
                // The vertex is stored as given, so a -0 in its first appearance survives; only
                // the comparison treats it as +0.
                unique.push_back(v);
                break;
            }
            // Different vertices can land in the same slot, so the full components decide, not the
            // hash.
            canonicalBits(unique[index], other);
            if (std::memcmp(key, other, sizeof(key)) == 0) {
                indices.push_back(index);
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
}

template <>
std::vector<VertexAttribute> vertexLayout<VertexP>()
{
    return {{0, 3, 0}};
}
template <>
std::vector<VertexAttribute> vertexLayout<VertexPC>()
{
    // Attribute 1 is left out rather than renumbered, so colour stays at 2 in both coloured
    // formats.
    return {{0, 3, 0}, {2, 4, 12}};
}
template <>
std::vector<VertexAttribute> vertexLayout<VertexPN>()
{
    return {{0, 3, 0}, {1, 3, 12}};
}
template <>
std::vector<VertexAttribute> vertexLayout<VertexPNC>()
{
    return {{0, 3, 0}, {1, 3, 12}, {2, 4, 24}};
}

template <class Vertex>
std::unique_ptr<ModelChunk> uploadChunk(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices)
{
    auto chunk = std::make_unique<ModelChunk>();
    std::vector<Vertex> unique;
    std::vector<uint32_t> indices;
    IndexedVertexSet(vertices, unique, indices);

    chunk->indexBuffer.create();
    chunk->indexBuffer.bind();
    chunk->indexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    // The size is passed as an int, so each buffer must stay below 2^31 bytes: about 536 million
    // indices, or 53 million unique vertices of 40 bytes.
    chunk->indexBuffer.allocate(indices.data(), int(indices.size() * sizeof(uint32_t)));
    chunk->indexBuffer.release();
    chunk->indexCount = int32_t(vertices.size());

    chunk->vertexBuffer.create();
    chunk->vertexBuffer.bind();
    chunk->vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    chunk->vertexBuffer.allocate(unique.data(), int(unique.size() * sizeof(Vertex)));

    // Six VertexP inputs with four unique ones count 6 x 4 + 4 x 12 = 72 bytes.
    g_uploadedBytes += indices.size() * sizeof(uint32_t) + unique.size() * sizeof(Vertex);

    chunk->vertexArray.create();
    chunk->vertexArray.bind();
    // glVertexAttribPointer records the buffer bound at the time of the call, so the vertex buffer
    // has to be bound before the loop.
    chunk->vertexBuffer.bind();
    for (const VertexAttribute& a : vertexLayout<Vertex>()) {
        gl->glEnableVertexAttribArray(GLuint(a.attribute));
        gl->glVertexAttribPointer(GLuint(a.attribute), a.components, GL_FLOAT, GL_FALSE, GLsizei(sizeof(Vertex)),
                                  reinterpret_cast<const void*>(quintptr(a.offset)));
    }
    // The index buffer binding is part of the vertex array's state. It is bound while the array
    // is, and the array is released first; releasing the index buffer earlier would leave the
    // array without one.
    chunk->indexBuffer.bind();
    chunk->vertexArray.release();
    chunk->vertexBuffer.release();
    chunk->indexBuffer.release();
    return chunk;
}

void uploadArrays(QOpenGLFunctions_2_0* gl, ArrayChunk& chunk, const void* vertices, std::size_t count, int stride,
                  const std::vector<VertexAttribute>& layout)
{
    chunk.vertexCount = int32_t(count);
    chunk.vertexBuffer.create();
    chunk.vertexBuffer.bind();
    chunk.vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    chunk.vertexBuffer.allocate(vertices, int(count * std::size_t(stride)));
    chunk.vertexArray.create();
    chunk.vertexArray.bind();
    for (const VertexAttribute& a : layout) {
        gl->glEnableVertexAttribArray(GLuint(a.attribute));
        gl->glVertexAttribPointer(GLuint(a.attribute), a.components, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<const void*>(quintptr(a.offset)));
    }
    chunk.vertexArray.release();
    chunk.vertexBuffer.release();
}

namespace {

thread_local DrawShare* t_share = nullptr;
thread_local long long t_sent = 0;

// Zero marks kinds such as strips and fans, whose primitives share vertices and so cannot be cut
// at a fixed vertex count.
int verticesPerPrimitive(unsigned primitive)
{
    switch (primitive) {
    case GL_TRIANGLES: return 3;
    case GL_LINES: return 2;
    case GL_POINTS: return 1;
    default: return 0;
    }
}

} // namespace

// The share must outlive this object. Nested scopes have to end in reverse order, because each one
// restores the pointer it found.
ScopedDrawShare::ScopedDrawShare(DrawShare* share) : mPrevious(t_share) { t_share = share; }

ScopedDrawShare::~ScopedDrawShare() { t_share = mPrevious; }

namespace {

// Numbers a draw: whether the share's draws take it.
bool takesDraw(DrawShare& s)
{
    const long long at = s.draws++;
    return at >= s.firstDraw && (s.lastDraw < 0 || at < s.lastDraw);
}

} // namespace

bool drawShareTakesUnit()
{
    DrawShare* s = t_share;
    if (!s)
        return true;
    const bool drawn = takesDraw(*s);
    // Counted before the range test, so a refused unit still takes its number and later draws keep
    // theirs. The perDraw limit plays no part here.
    const long long at = s->counted++;
    if (!drawn || at < s->from || (s->to >= 0 && at >= s->to))
        return false;
    ++s->sent;
    return true;
}

// With from 5 and to 12, a first draw of 30 triangle vertices holds primitives 0 to 9 and sends 5
// to 9 as send(15, 15); an equal second draw holds 10 to 19 and sends 10 and 11 as send(0, 6). An
// empty draw is not numbered at all.
void drawShared(unsigned primitive, int count, const std::function<void(int first, int n)>& send)
{
    DrawShare* s = t_share;
    const int per = verticesPerPrimitive(primitive);
    if (count <= 0)
        return;
    if (per == 0) {
        if (drawShareTakesUnit()) {
            ++t_sent;
            send(0, count);
        }
        return;
    }
    if (!s) {
        t_sent += count / per;
        send(0, count);
        return;
    }
    const bool drawn = takesDraw(*s);
    const long long begin = s->counted;
    const long long end = begin + count / per;
    // Advanced before any refusal below, so the following draws keep the same numbers whatever
    // part of this one is sent.
    s->counted = end;
    if (!drawn)
        return;
    const long long first = std::max(begin, s->from);
    long long last = s->to < 0 ? end : std::min(end, s->to);
    // The limit counts from the first admitted primitive; those beyond it stay numbered but are
    // not sent.
    if (s->perDraw > 0)
        last = std::min(last, first + s->perDraw);
    if (first >= last)
        return;
    s->sent += last - first;
    t_sent += last - first;
    // Turns pass-wide primitive numbers back into vertex positions within this draw.
    send(int((first - begin) * per), int((last - first) * per));
}

long long sentPrimitives() { return t_sent; }

void drawModelChunk(QOpenGLFunctions_2_0* gl, ModelChunk& chunk, unsigned primitive)
{
    chunk.vertexArray.bind();
    // With an index buffer bound, the last argument of glDrawElements is a byte offset, so
    // starting at index 15 means byte 60.
    drawShared(primitive, chunk.indexCount, [&](int first, int n) {
        gl->glDrawElements(GLenum(primitive), n, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(quintptr(first) * sizeof(uint32_t)));
    });
    chunk.vertexArray.release();
}

void drawArrayChunk(QOpenGLFunctions_2_0* gl, ArrayChunk& chunk, unsigned primitive)
{
    chunk.vertexArray.bind();
    drawShared(primitive, chunk.vertexCount,
               [&](int first, int n) { gl->glDrawArrays(GLenum(primitive), first, n); });
    chunk.vertexArray.release();
}

void setOpaqueSolidState(QOpenGLFunctions_2_0* gl)
{
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
}

void drawColouredChunks(QOpenGLFunctions_2_0* gl, const ArrayChunkList& chunks, Zp5d::CShaderProgram* program,
                        unsigned primitive, bool ownWidths)
{
    for (const auto& chunk : chunks) {
        // Without ownWidths the lines take whatever width was set before the call.
        if (ownWidths)
            gl->glLineWidth(chunk->lineWidth);
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawArrayChunk(gl, *chunk, primitive);
    }
}

std::size_t uploadedChunkBytes() { return g_uploadedBytes; }

// The template bodies live in this file, so other sources can link only against the formats
// instantiated here. A new vertex format needs a line below and its own vertexLayout
// specialisation above.
#define ZP3D_VERTEX_FORMAT(V)                                                                                          \
    template void IndexedVertexSet<V>(const std::vector<V>&, std::vector<V>&, std::vector<uint32_t>&);                 \
    template std::unique_ptr<ModelChunk> uploadChunk<V>(QOpenGLFunctions_2_0*, const std::vector<V>&);
ZP3D_VERTEX_FORMAT(VertexP)
ZP3D_VERTEX_FORMAT(VertexPC)
ZP3D_VERTEX_FORMAT(VertexPN)
ZP3D_VERTEX_FORMAT(VertexPNC)
#undef ZP3D_VERTEX_FORMAT

} // namespace Zp3d
