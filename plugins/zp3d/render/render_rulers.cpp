/*
 * Turns rulers into vertex lists for a bar and its tick rings, uploads them as chunks and draws
 * them. Build runs rulerGeometry, which places the corners through rulerFrame, and adds at most
 * one chunk to each list; chunks of successive calls pile up until Clear. Draw sets its GL state,
 * then draws the faces pushed back in depth and the lines after them. Labels take a separate path
 * through AddLabels and leave the chunk lists alone.
 */
#include <zp3d/render/render_rulers.h>

#include <zp3d/render/vector_glyphs.h>

#include <zp3d/scene/object_ruler.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>
#include <QVector3D>

#include <cmath>

namespace Zp3d {

namespace {

// The offset that pushes the bar's faces behind their edges and rings.
constexpr float kOffsetFactor = 0.75f;
constexpr float kOffsetUnits = 1.0f;

// The two triangles of each face and its outward normal, by corner.
struct Face {
    float nx, ny, nz;
    int corners[6];
};
// Corners 0 to 3 lie at the start and 4 to 7 at the far end in the same order, as in
// rulerGeometry's local array; reordering one breaks the other.
constexpr Face kFaces[6] = {
    {0, 0, -1, {3, 1, 2, 3, 0, 1}}, {0, 0, 1, {4, 6, 5, 4, 7, 6}},  {1, 0, 0, {0, 5, 1, 0, 4, 5}},
    {-1, 0, 0, {7, 2, 6, 7, 3, 2}}, {0, 1, 0, {7, 0, 3, 7, 4, 0}}, {0, -1, 0, {2, 5, 6, 2, 1, 5}},
};
constexpr int kEdges[12][2] = {{1, 0}, {0, 3}, {3, 2}, {2, 1}, {5, 4}, {4, 7},
                               {7, 6}, {6, 5}, {1, 5}, {0, 4}, {3, 7}, {2, 6}};

VertexP point(const QVector3D& p) { return VertexP{p.x(), p.y(), p.z()}; }

template <class Vertex>
void upload(QOpenGLFunctions_2_0* gl, ArrayChunkList& list, const std::vector<Vertex>& v, const QColor& colour)
{
    // An empty list gets no chunk, so hidden rulers alone leave isEmpty true.
    if (v.empty())
        return;
    list.push_back(uploadArrayChunk(gl, v));
    list.back()->colour = colour;
}

} // namespace

QMatrix4x4 rulerFrame(const CRulerObject& ruler)
{
    const Vector& d = ruler.direction();
    double u[3] = {d.x, d.y, d.z};
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // A zero direction skips the division, which would give NaN.
    if (length != 0.0)
        for (double& c : u)
            c /= length;
    const double start[3] = {ruler.start().x, ruler.start().y, ruler.start().z};
    return GlyphFrame(start, u);
}

QColor rulerMinorTickColor(const QColor& tick, const QColor& ruler)
{
    // A tick red of 1.0 and a ruler red of 0.5 give 0.75; the alpha of both inputs is ignored.
    return QColor::fromRgbF(0.5 * tick.redF() + 0.5 * ruler.redF(), 0.5 * tick.greenF() + 0.5 * ruler.greenF(),
                            0.5 * tick.blueF() + 0.5 * ruler.blueF(), 1.0);
}

void rulerGeometry(const CRulerObject* ruler, RulerGeometry& out)
{
    // The lists are appended to and not cleared here, so pass a fresh RulerGeometry to get one
    // ruler's data.
    if (!ruler || ruler->isHidden())
        return;
    const Vector& d = ruler->direction();
    const float length = float(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    const QMatrix4x4 m = rulerFrame(*ruler);
    const float h = float(ruler->width() * 0.5);
    // The length goes into the corners' z because rulerFrame normalises it away; a width of 2 puts
    // the sides at -1 and 1.
    const QVector3D local[8] = {{h, h, 0},      {h, -h, 0},      {-h, -h, 0},      {-h, h, 0},
                                {h, h, length}, {h, -h, length}, {-h, -h, length}, {-h, h, length}};
    QVector3D p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = m.map(local[i]);
    for (const Face& f : kFaces) {
        // mapVector leaves out the frame's translation, which must not shift a normal.
        const QVector3D n = m.mapVector(QVector3D(f.nx, f.ny, f.nz));
        for (int c : f.corners)
            out.solid.push_back(VertexPN{p[c].x(), p[c].y(), p[c].z(), n.x(), n.y(), n.z()});
    }
    for (const auto& e : kEdges) {
        out.lines.push_back(point(p[e[0]]));
        out.lines.push_back(point(p[e[1]]));
    }
    if (ruler->areTicksHidden())
        return;
    for (const AxisTick& t : ruler->ticks()) {
        // The tick value serves as the distance from the start along the bar.
        const float z = float(t.value);
        const QVector3D a = m.map(QVector3D(-h, -h, z)), b = m.map(QVector3D(-h, h, z));
        const QVector3D c = m.map(QVector3D(h, h, z)), e = m.map(QVector3D(h, -h, z));
        std::vector<VertexP>& list = t.major ? out.lines : out.minorTicks;
        // Four pairs close the ring, a-b, b-c, c-e and e-a, so each tick adds 8 vertices.
        for (const QVector3D& q : {a, b, b, c, c, e, e, a})
            list.push_back(point(q));
    }
}

void appendRulerLabels(const CRulerObject& ruler, const QFont& font, const QColor& colour,
                       std::vector<TextLabel>& labels)
{
    if (ruler.isHidden() || ruler.areTicksHidden() || ruler.areLabelsHidden())
        return;
    for (const AxisTick& t : ruler.ticks())
        if (t.major)
            labels.emplace_back(QVector3D(float(t.position.x), float(t.position.y), float(t.position.z)), t.label,
                                font, colour);
}

CRenderRulers::~CRenderRulers() = default;

void CRenderRulers::Clear()
{
    mSolid.clear();
    mLines.clear();
    mMinorTicks.clear();
}

void CRenderRulers::Build(CObject* object)
{
    auto* ruler = dynamic_cast<CRulerObject*>(object);
    RulerGeometry g;
    rulerGeometry(ruler, g);
    // rulerGeometry accepts null, but the colours below need a real ruler.
    if (!ruler)
        return;
    upload(mGl, mSolid, g.solid, ruler->rulerColor());
    upload(mGl, mLines, g.lines, ruler->tickColor());
    upload(mGl, mMinorTicks, g.minorTicks, rulerMinorTickColor(ruler->tickColor(), ruler->rulerColor()));
}

void CRenderRulers::AddLabels(CObject* object, const QFont& labelFont, const QColor& colour,
                              std::vector<TextLabel>& labels)
{
    if (auto* ruler = dynamic_cast<CRulerObject*>(object))
        appendRulerLabels(*ruler, labelFont, colour, labels);
}

void CRenderRulers::Draw(Zp5d::CShaderProgram* program)
{
    if (isEmpty())
        return;
    mGl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    mGl->glPolygonOffset(kOffsetFactor, kOffsetUnits);
    mGl->glDisable(GL_BLEND);
    mGl->glDisable(GL_CULL_FACE);
    mGl->glEnable(GL_DEPTH_TEST);
    // This offset acts on filled triangles and not on GL_LINES, so the edges and rings lying on
    // the faces are not hidden by them.
    mGl->glEnable(GL_POLYGON_OFFSET_FILL);
    drawColouredChunks(mGl, mSolid, program, GL_TRIANGLES, false);
    mGl->glLineWidth(1.0f);
    drawColouredChunks(mGl, mLines, program, GL_LINES, false);
    drawColouredChunks(mGl, mMinorTicks, program, GL_LINES, false);
}

RulerRenderer* makeRulerRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderRulers(gl); }

} // namespace Zp3d
