/*
 * Draws scene axes either as plain lines or as solid bodies and collects their text labels. Both
 * forms are built in a local frame whose z runs along the axis and are placed by axisFrame, which
 * also offsets the model scale across the axis. The build methods append to one shared chunk list,
 * and each draw method reads the whole list as lines or as triangles, so it must hold only what
 * the matching build method made. The model scale goes into the vertices, so it has to be set
 * before building.
 */
#include <zp3d/render/render_axes.h>

#include <zp3d/render/vector_glyphs.h>

#include <zp3d/geometry/glyph_meshes.h>
#include <zp3d/scene/object_axes.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>
#include <QVector3D>

namespace Zp3d {

namespace {

// Tick marks and the head in tick sizes: the float values of 0.6 and 2.4.
constexpr float kMinorTickFactor = 0.6000000238418579f;
constexpr float kMajorTickFactor = 2.0f;
constexpr float kHeadFactor = 2.4000000953674316f;
// Minor ticks need a larger factor here than in the line form: the solid shaft is scaled by one
// tick size, and a disc scaled by less would not stand out from it.
constexpr float kMinorDiscFactor = 1.25f;
// The name stands this many arrow lengths past the maximum.
constexpr double kNameFactor = 1.3;

void push(std::vector<VertexP>& out, const QMatrix4x4& f, float x, float y, float z)
{
    const QVector3D p = f.map(QVector3D(x, y, z));
    out.push_back(VertexP{p.x(), p.y(), p.z()});
}

// The frame is already moved to the origin, so this is subtracted from axis values to get local z.
// With 5 here, a tick at 7 lies at z = 2.
float ownCoordinate(const CAxisObject& axis)
{
    const Point3d& o = axis.origin();
    return float(axis.index() == 1 ? o.y : axis.index() == 2 ? o.z : o.x);
}

bool inRange(const CAxisObject& axis, double v) { return axis.minimum() <= v && v <= axis.maximum(); }

CAxisObject* axisOf(CObject* object) { return dynamic_cast<CAxisObject*>(object); }

} // namespace

// A vertex is first turned to the axis direction, then scaled, then moved to the origin. The
// inverse scale acts only across the axis: with a z scale of 10, an x axis has its z extent
// multiplied by 0.1, so ticks and head keep their size, while lengths along x still follow the
// data. The scale entries across the axis must not be zero.
QMatrix4x4 axisFrame(const CAxisObject& axis, const double scale[3])
{
    QMatrix4x4 f;
    const Point3d& o = axis.origin();
    f.translate(float(o.x), float(o.y), float(o.z));
    const float ix = float(1.0 / scale[0]), iy = float(1.0 / scale[1]), iz = float(1.0 / scale[2]);
    switch (axis.index()) {
    case 1: f.scale(ix, 1.0f, iz); break;
    case 2: f.scale(ix, iy, 1.0f); break;
    default: f.scale(1.0f, iy, iz); break;
    }
    const Vector& d = axis.direction();
    const double zero[3] = {0.0, 0.0, 0.0};
    const double dir[3] = {d.x, d.y, d.z};
    return f * GlyphFrame(zero, dir);
}

// Vertices are pushed in pairs, one line each, all with local y = 0, so the ticks and the arrow
// head lie flat in one plane.
void axisLineGeometry(const CAxisObject& axis, const double scale[3], std::vector<VertexP>& out)
{
    const QMatrix4x4 f = axisFrame(axis, scale);
    const float c = ownCoordinate(axis);
    const float z0 = float(axis.minimum()) - c;
    const float z1 = float(axis.maximum()) - c;
    const float s = float(axis.tickSize());
    const float h = float(axis.labelSize());
    push(out, f, -s, 0, z0);
    push(out, f, s, 0, z0);
    push(out, f, 0, 0, z0);
    push(out, f, 0, 0, z1);
    for (const AxisTick& t : axis.ticks()) {
        if (!inRange(axis, t.value))
            continue;
        const float z = float(t.value) - c;
        const float w = (t.major ? kMajorTickFactor : kMinorTickFactor) * s;
        push(out, f, -w, 0, z);
        push(out, f, w, 0, z);
    }
    // The arrow head starts at the maximum and reaches one label size past it, so it covers no
    // part of the value range.
    const float tip = z1 + h;
    push(out, f, 0, 0, z1);
    push(out, f, 0, 0, tip);
    push(out, f, -kHeadFactor * s, 0, z1);
    push(out, f, 0, 0, tip);
    push(out, f, kHeadFactor * s, 0, z1);
    push(out, f, 0, 0, tip);
}

void axisSolidGeometry(const CAxisObject& axis, const double scale[3], std::vector<VertexPN>& out)
{
    const QMatrix4x4 f = axisFrame(axis, scale);
    const float c = ownCoordinate(axis);
    const float z0 = float(axis.minimum()) - c;
    const float s = float(axis.tickSize());
    const float h = float(axis.labelSize());
    const float length = float(axis.maximum() - axis.minimum());
    // From here on z = 0 is the axis minimum, so the shaft runs from 0 to length and ticks are
    // placed by their distance from the minimum. Each part starts from a fresh copy of the frame,
    // since scale() and translate() change the matrix in place.
    QMatrix4x4 g = f;
    g.translate(0.0f, 0.0f, z0);

    QMatrix4x4 m = g;
    m.scale(s, s, 1.0f);
    AppendTransformedMesh(discMesh(), m, out);
    m = g;
    m.scale(s, s, length);
    AppendTransformedMesh(cylinderMesh(), m, out);
    for (const AxisTick& t : axis.ticks()) {
        if (!inRange(axis, t.value))
            continue;
        const float r = (t.major ? kMajorTickFactor : kMinorDiscFactor) * s;
        m = g;
        m.translate(0.0f, 0.0f, float(t.value - axis.minimum()));
        m.scale(r, r, 1.0f);
        AppendTransformedMesh(discMesh(), m, out);
    }
    QMatrix4x4 a = g;
    a.translate(0.0f, 0.0f, length);
    m = a;
    m.scale(kHeadFactor * s, kHeadFactor * s, 1.0f);
    AppendTransformedMesh(discMesh(), m, out);
    m = a;
    m.scale(kHeadFactor * s, kHeadFactor * s, h);
    AppendTransformedMesh(coneMesh(), m, out);
}

void appendAxisLabels(const CAxisObject& axis, const QFont& font, std::vector<TextLabel>& labels)
{
    if (!axis.isLabelHidden() && !axis.labelText().isEmpty()) {
        // The reach below is an absolute axis value, so the origin's own coordinate must not be
        // added to it. With maximum 15, label size 2 and direction (1, 0, 0), the name of an x
        // axis stands at x = 15 + 1.3 * 2 = 17.6 wherever the origin's x lies.
        Point3d o = axis.origin();
        (axis.index() == 1 ? o.y : axis.index() == 2 ? o.z : o.x) = 0.0;
        const Vector& d = axis.direction();
        const double reach = axis.maximum() + kNameFactor * axis.labelSize();
        const QVector3D at(float(o.x + d.x * reach), float(o.y + d.y * reach), float(o.z + d.z * reach));
        labels.emplace_back(at, axis.labelText(), font, axis.labelColor());
    }
    if (axis.isDivisionLabelsHidden())
        return;
    // Every major tick gets its label, also at the corner where the three
    // axes start: their labels there overlap as the label renderer shows
    // overlapping labels.
    for (const AxisTick& t : axis.ticks())
        if (t.major)
            labels.emplace_back(QVector3D(float(t.position.x), float(t.position.y), float(t.position.z)), t.label,
                                font, axis.labelColor());
}

CRenderAxes::CRenderAxes(QOpenGLFunctions_2_0* gl) : mGl(gl) {}

CRenderAxes::~CRenderAxes() = default;

// Drops the chunks but not a scale given to setModelScale, which stays in force for later builds.
void CRenderAxes::Clear() { mChunks.clear(); }

void CRenderAxes::setModelScale(double sx, double sy, double sz)
{
    mScaleSet = true;
    mScale[0] = sx;
    mScale[1] = sy;
    mScale[2] = sz;
}

// A scale set explicitly takes precedence over the scene's; an axis without a container asks with
// a null scene.
void CRenderAxes::scaleOf(const CAxisObject& axis, double scale[3]) const
{
    if (mScaleSet) {
        for (int i = 0; i < 3; ++i)
            scale[i] = mScale[i];
        return;
    }
    sceneModelScale(axis.container() ? axis.container()->scene() : nullptr, scale);
}

void CRenderAxes::BuildLines(CObject* object, const QFont& labelFont, std::vector<TextLabel>& labels)
{
    CAxisObject* axis = axisOf(object);
    // Returning here also keeps the labels of a hidden axis out of the list.
    if (!axis || axis->isHidden())
        return;
    double scale[3];
    scaleOf(*axis, scale);
    std::vector<VertexP> vertices;
    axisLineGeometry(*axis, scale, vertices);
    if (!vertices.empty()) {
        mChunks.push_back(uploadChunk(mGl, vertices));
        mChunks.back()->colour = axis->axisColor();
    }
    appendAxisLabels(*axis, labelFont, labels);
}

void CRenderAxes::BuildSolid(CObject* object, const QFont& labelFont, std::vector<TextLabel>& labels)
{
    CAxisObject* axis = axisOf(object);
    if (!axis || axis->isHidden())
        return;
    double scale[3];
    scaleOf(*axis, scale);
    std::vector<VertexPN> vertices;
    axisSolidGeometry(*axis, scale, vertices);
    if (!vertices.empty()) {
        mChunks.push_back(uploadChunk(mGl, vertices));
        mChunks.back()->colour = axis->axisColor();
    }
    appendAxisLabels(*axis, labelFont, labels);
}

void CRenderAxes::DrawLines(Zp5d::CShaderProgram* program)
{
    mGl->glDisable(GL_BLEND);
    mGl->glEnable(GL_DEPTH_TEST);
    mGl->glLineWidth(1.0f);
    for (const auto& chunk : mChunks) {
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawModelChunk(mGl, *chunk, GL_LINES);
    }
}

void CRenderAxes::DrawSolid(Zp5d::CShaderProgram* program)
{
    setOpaqueSolidState(mGl);
    for (const auto& chunk : mChunks) {
        program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawModelChunk(mGl, *chunk, GL_TRIANGLES);
    }
}

// The caller takes ownership of the returned object.
AxesRenderer* makeAxesRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderAxes(gl); }

} // namespace Zp3d
