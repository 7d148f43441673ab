/*
 * Turns vector samples into arrow geometry and draws it. The arrow builders append vertices to a
 * shared array and one run per arrow, holding its vertex count and palette colour; GlyphFrame
 * places each arrow. The arrays are then uploaded as a batch, unless they are empty, and drawn run
 * by run. Runs carry no offsets: a run starts where the counts before it end, so vertices and runs
 * must be appended in the same order and the counts must be exact. The wire sphere is the
 * exception, as it yields vertices without runs.
 */
#include <zp3d/render/vector_glyphs.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Latitude and longitude steps of the wire sphere.
constexpr int kSphereSteps = 10;
// A full turn divided by kSphereSteps. The two must change together, or the sphere's parallels no
// longer close.
constexpr float kSphereLongitudeStep = 0.62831855f;

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

} // namespace

// Gives the matrix that takes the local +Z axis to d and the local origin to origin. d must have
// length 1, or be zero for an arrow without length, whose points all lie at the local origin and
// so land on origin whatever the rotation.
QMatrix4x4 GlyphFrame(const double origin[3], const double d[3])
{
    QMatrix4x4 m;
    m.translate(float(origin[0]), float(origin[1]), float(origin[2]));
    // A unit vector a rounding step longer than 1 must not make acos fail.
    const double a = std::acos(std::max(-1.0, std::min(1.0, d[2])));
    // Opposite to +Z the cross product vanishes and gives no axis, so a half turn about y is used
    // instead.
    if (std::fabs(M_PI - a) <= kAntiParallelTolerance) {
        m.rotate(180.0f, 0.0f, 1.0f, 0.0f);
    } else {
        // (0, 0, 1) x d
        const double ax = -d[1], ay = d[0], az = 0.0;
        // The axis is only as long as the sine of the angle; rotate normalizes it and expects
        // degrees. For d = (1, 0, 0) this is 90 degrees about y.
        m.rotate(float(a * kDegreesPerRadian), float(ax), float(ay), float(az));
    }
    return m;
}

// Normals go through mapVector, which leaves out the translation but keeps the scale. They are not
// normalized again, so a scale of 0 gives zero normals rather than NaN.
void AppendTransformedMesh(const std::vector<UnitMeshVertex>& mesh, const QMatrix4x4& matrix,
                           std::vector<SolidGlyphVertex>& out)
{
    for (const UnitMeshVertex& v : mesh) {
        const QVector3D p = matrix.map(QVector3D(v.x, v.y, v.z));
        const QVector3D n = matrix.mapVector(QVector3D(v.nx, v.ny, v.nz));
        out.push_back(SolidGlyphVertex{p.x(), p.y(), p.z(), n.x(), n.y(), n.z()});
    }
}

// Blends the two palette colours next to m, which runs from 0 to 1 over the whole list. Blended
// colours are opaque, while the last colour and a single colour are returned as they are, with
// their alpha. An empty palette gives an invalid QColor.
QColor PaletteColorAt(const std::vector<QColor>& c, float m)
{
    const size_t n = c.size();
    if (n == 0)
        return QColor();
    if (n == 1)
        return c[0];
    // With three colours and m = 0.75, t is 1.5: halfway between the second and the third.
    float t = float(n - 1) * m;
    if (!(t >= 0.0f)) // a negative or undefined magnitude takes the first colour
        t = 0.0f;
    // Must follow the clamp, since converting a negative or NaN float to size_t is undefined.
    const size_t i = size_t(t);
    const float f = t - float(i);
    // Also keeps c[i + 1] below inside the list.
    if (i >= n - 1)
        return c[n - 1];
    const double g = 1.0f - f;
    return QColor::fromRgbF(float(c[i].redF() * g + c[i + 1].redF() * f),
                            float(c[i].greenF() * g + c[i + 1].greenF() * f),
                            float(c[i].blueF() * g + c[i + 1].blueF() * f), 1.0);
}

void BuildLineArrows(const std::vector<VectorSample>& samples, const std::set<int>& regions,
                     const std::vector<QColor>& colours, float s, float lengthFactor,
                     std::vector<LineGlyphVertex>& vertices, std::vector<GlyphRun>& runs)
{
    runs.reserve(runs.size() + samples.size());
    for (const VectorSample& sample : samples) {
        if (!regions.count(sample.region))
            continue;
        double v[3] = {lengthFactor * sample.vector[0], lengthFactor * sample.vector[1],
                       lengthFactor * sample.vector[2]};
        const double lv = length3(v);
        const float L = float(lv);
        double d[3] = {v[0], v[1], v[2]};
        if (lv != 0.0)
            for (double& c : d)
                c /= lv;
        const float h = 0.5f * L;
        // The head never takes more than the front half. At length 0.4 and s = 0.1, k is 0.2
        // instead of 0.45, and w shrinks in proportion to 0.133.
        const float k = std::min(h, kArrowHeadRadii * s);
        // A radius factor of 0 would make the width 0/0: such arrows have no head.
        const float w = s > 0.0f ? k * (kArrowHeadWidthRadii * s) / (kArrowHeadRadii * s) : 0.0f;
        const QMatrix4x4 m = GlyphFrame(sample.position, d);
        // Three segments: tail to tip, then each barb end to the tip.
        const QVector3D local[6] = {{0, 0, -h}, {0, 0, h}, {-w, 0, h - k}, {0, 0, h}, {w, 0, h - k}, {0, 0, h}};
        for (const QVector3D& p : local) {
            const QVector3D q = m.map(p);
            vertices.push_back(LineGlyphVertex{q.x(), q.y(), q.z()});
        }
        runs.push_back(GlyphRun{6, PaletteColorAt(colours, sample.magnitude)});
    }
}

// Builds solid arrows for GL_TRIANGLES, starting from the tail instead of the centre. A shaft, if
// there is one, is a disc and a cylinder; the head is a disc and a cone. For s = 0.1 and a length
// of 2, the head is 0.45 long and the shaft 1.55.
void BuildCylinderArrows(const std::vector<VectorSample>& samples, const std::set<int>& regions,
                         const std::vector<QColor>& colours, float s, float lengthFactor,
                         std::vector<SolidGlyphVertex>& vertices, std::vector<GlyphRun>& runs)
{
    runs.reserve(runs.size() + samples.size());
    QMatrix4x4 s0;
    s0.scale(s, s, 1.0f);
    for (const VectorSample& sample : samples) {
        if (!regions.count(sample.region))
            continue;
        const double v[3] = {lengthFactor * sample.vector[0], lengthFactor * sample.vector[1],
                             lengthFactor * sample.vector[2]};
        const double t = length3(v);
        const double lim = double(kArrowHeadRadii * s);
        const double u = std::min(t, lim);
        // A vector shorter than the head shrinks it evenly: at length 0.3 and s = 0.1, u is 0.3
        // and w is 0.2 instead of 0.3.
        const double w = lim > 0.0 ? u * double(kArrowHeadWidthRadii * s) / lim : 0.0;
        const double shaft = t - u;
        const double base[3] = {sample.position[0] - 0.5 * v[0], sample.position[1] - 0.5 * v[1],
                                sample.position[2] - 0.5 * v[2]};
        double d[3] = {v[0], v[1], v[2]};
        if (t != 0.0)
            for (double& c : d)
                c /= t;
        QMatrix4x4 m = GlyphFrame(base, d);
        int count = 0;
        if (shaft > 0.0) {
            AppendTransformedMesh(UnitDiscMesh(), m * s0, vertices);
            QMatrix4x4 side;
            side.scale(s, s, float(shaft));
            AppendTransformedMesh(UnitCylinderMesh(), m * side, vertices);
            // Moves the frame to the end of the shaft for the head, so it must come after the
            // shaft's meshes. Without a shaft the head starts at the tail.
            m.translate(0.0f, 0.0f, float(shaft));
            count = int(UnitDiscMesh().size() + UnitCylinderMesh().size());
        }
        QMatrix4x4 headBase, head;
        headBase.scale(float(w), float(w), 1.0f);
        head.scale(float(w), float(w), float(u));
        AppendTransformedMesh(UnitDiscMesh(), m * headBase, vertices);
        AppendTransformedMesh(UnitConeMesh(), m * head, vertices);
        // Must equal the number of vertices just appended, or later runs are drawn from the wrong
        // place.
        count += int(UnitDiscMesh().size() + UnitConeMesh().size());
        runs.push_back(GlyphRun{count, PaletteColorAt(colours, sample.magnitude)});
    }
}

// Appends 10 x 10 patches of two line segments each, 400 vertices in all: one segment down the
// meridian and one along the lower parallel. In the last row that parallel shrinks to the south
// pole.
void BuildWireSphere(float r, std::vector<LineGlyphVertex>& vertices)
{
    auto point = [r](float theta, float phi) {
        return LineGlyphVertex{-std::sin(phi) * std::sin(theta) * r, std::cos(phi) * std::sin(theta) * r,
                               std::cos(theta) * r};
    };
    for (int i = 0; i < kSphereSteps; ++i)
        for (int j = 0; j < kSphereSteps; ++j) {
            const float t1 = float(i * M_PI / kSphereSteps), t2 = float((i + 1) * M_PI / kSphereSteps);
            const float p1 = float(j) * kSphereLongitudeStep, p2 = float(j + 1) * kSphereLongitudeStep;
            vertices.push_back(point(t1, p1));
            vertices.push_back(point(t2, p1));
            vertices.push_back(point(t2, p1));
            vertices.push_back(point(t2, p2));
        }
}

template <class Vertex>
std::unique_ptr<GlyphBatch> uploadGlyphBatch(QOpenGLFunctions_2_0* gl, const std::vector<Vertex>& vertices,
                                             std::vector<GlyphRun> runs)
{
    auto batch = std::make_unique<GlyphBatch>();
    batch->runs = std::move(runs);
    uploadArrays(gl, *batch, vertices.data(), vertices.size(), int(sizeof(Vertex)), vertexLayout<Vertex>());
    return batch;
}
// The templates are defined in this source file, so a further vertex type needs its own
// instantiation here to link elsewhere.
template std::unique_ptr<GlyphBatch> uploadGlyphBatch<VertexP>(QOpenGLFunctions_2_0*, const std::vector<VertexP>&,
                                                              std::vector<GlyphRun>);
template std::unique_ptr<GlyphBatch> uploadGlyphBatch<VertexPN>(QOpenGLFunctions_2_0*, const std::vector<VertexPN>&,
                                                               std::vector<GlyphRun>);

void drawGlyphBatch(QOpenGLFunctions_2_0* gl, GlyphBatch& batch, Zp5d::CShaderProgram* program, unsigned mode)
{
    batch.vertexArray.bind();
    int first = 0;
    for (const GlyphRun& run : batch.runs) {
        program->setUniformColor(Zp5d::UniformColor, run.colour);
        // The callback's start is relative to the run, so the run's own offset is added.
        drawShared(mode, run.vertexCount, [&](int from, int n) { gl->glDrawArrays(GLenum(mode), first + from, n); });
        first += run.vertexCount;
    }
    batch.vertexArray.release();
}

// Adds no batch for an empty vertex list, so a list with nothing to draw stays empty and the draw
// functions return before touching GL state.
template <class Vertex>
void appendGlyphBatch(QOpenGLFunctions_2_0* gl, GlyphBatchList& list, const std::vector<Vertex>& vertices,
                      std::vector<GlyphRun> runs, float lineWidth)
{
    if (vertices.empty())
        return;
    list.push_back(uploadGlyphBatch(gl, vertices, std::move(runs)));
    list.back()->lineWidth = lineWidth;
}
template void appendGlyphBatch<VertexP>(QOpenGLFunctions_2_0*, GlyphBatchList&, const std::vector<VertexP>&,
                                        std::vector<GlyphRun>, float);
template void appendGlyphBatch<VertexPN>(QOpenGLFunctions_2_0*, GlyphBatchList&, const std::vector<VertexPN>&,
                                         std::vector<GlyphRun>, float);

void drawLineGlyphBatches(QOpenGLFunctions_2_0* gl, const GlyphBatchList& list, Zp5d::CShaderProgram* program)
{
    if (list.empty())
        return;
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    for (const auto& batch : list) {
        // The width belongs to the batch; the last one stays set in GL afterwards.
        gl->glLineWidth(batch->lineWidth);
        drawGlyphBatch(gl, *batch, program, GL_LINES);
    }
}

// Draws triangles, so the batches' lineWidth plays no part here.
void drawSolidGlyphBatches(QOpenGLFunctions_2_0* gl, const GlyphBatchList& list, Zp5d::CShaderProgram* program)
{
    if (list.empty())
        return;
    setOpaqueSolidState(gl);
    for (const auto& batch : list)
        drawGlyphBatch(gl, *batch, program, GL_TRIANGLES);
}

} // namespace Zp3d
