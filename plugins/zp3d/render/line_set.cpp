/*
 * Builds line and tube geometry as flat float lists, uploads each list as a chunk with a single
 * colour, and draws the chunks in a later call. Building appends, so without Clear the earlier
 * geometry stays and is drawn again. Lines and tubes share one chunk list, and Draw or DrawTubes
 * decides whether all of it is read as line pairs or as triangles, so one set must not mix the
 * two. Mesh boxes are kept in a separate member with its own draw call.
 */
#include <zp3d/render/line_set.h>

#include <zp3d/render/ray_traces.h>
#include <zp3d/render/render_preferences.h>

#include <zp3d/scene/scene_types.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/views/shaderprogram.h>

#include <QMatrix4x4>
#include <QOpenGLFunctions_2_0>
#include <QVector3D>

#include <cmath>

namespace Zp3d {

namespace {

// The wire sphere: 10 bands of latitude by 10 steps of longitude.
constexpr int kSphereBands = 10;
constexpr int kSphereSteps = 10;
constexpr float kLongitudeStep = 0.62831855f; // 2 pi / 10 in float

// Half the structure box diagonal gives the tube radius: base share plus a
// share per step of thickness (0.00375 as float, widened); an empty box
// takes a quarter unit for both.
constexpr double kTubeBaseShare = 0.00125;
constexpr double kTubeThicknessShare = 0.0037499999161809683;
constexpr float kEmptyBoxShare = 0.25f;

constexpr int kPositionFloats = 3;
constexpr int kPositionNormalFloats = 6;

void appendPoint(std::vector<float>& xyz, const QVector3D& p)
{
    xyz.push_back(p.x());
    xyz.push_back(p.y());
    xyz.push_back(p.z());
}

// Uploads the floats into a new chunk: attribute 0 the position, and with
// six floats per vertex attribute 1 the normal.
std::unique_ptr<ArrayChunk> uploadLineChunk(QOpenGLFunctions_2_0* gl, const std::vector<float>& data,
                                            int floatsPerVertex)
{
    std::vector<VertexAttribute> layout{{0, 3, 0}};
    // With normals a vertex takes 24 bytes and the normal starts at byte 12; without them it takes
    // 12 bytes.
    if (floatsPerVertex == kPositionNormalFloats)
        layout.push_back({1, 3, int(3 * sizeof(float))});
    auto chunk = std::make_unique<ArrayChunk>();
    // The vertex count is the float count divided by the floats per vertex: 1200 position floats
    // make 400 vertices.
    uploadArrays(gl, *chunk, data.data(), data.size() / size_t(floatsPerVertex), int(floatsPerVertex * sizeof(float)),
                 layout);
    return chunk;
}

QColor probeColour(int which)
{
    // The factory colours of the sphere and the X, Y and Z axes.
    static const QColor factory[4] = {QColor(255, 0, 255, 255), QColor(255, 0, 0, 255), QColor(0, 255, 0, 255),
                                      QColor(0, 0, 255, 255)};
    // The index is not checked, so it must be 0 to 3.
    return preferenceProbeColor(which, factory[which]);
}

} // namespace

void appendWireSphere(float r, std::vector<float>& xyz)
{
    // Theta is measured from the +z pole, where the point is (0, 0, r), and phi turns around z.
    auto point = [r](float theta, float phi) {
        return QVector3D(-std::sin(phi) * std::sin(theta) * r, std::cos(phi) * std::sin(theta) * r,
                         std::cos(theta) * r);
    };
    // Each of the 100 cells adds 4 points of 3 floats, 1200 floats in all.
    xyz.reserve(xyz.size() + size_t(kSphereBands * kSphereSteps * 4 * 3));
    for (int i = 0; i < kSphereBands; ++i) {
        const float t1 = float(double(i) * M_PI / kSphereBands);
        const float t2 = float(double(i + 1) * M_PI / kSphereBands);
        for (int j = 0; j < kSphereSteps; ++j) {
            const float p1 = float(j) * kLongitudeStep;
            const float p2 = float(j + 1) * kLongitudeStep;
            // Two segments per cell: one down the meridian at p1, one along the parallel at t2.
            // The other two sides come from the neighbouring cells, so edges are not drawn twice.
            // In the last band the parallel shrinks to the pole.
            appendPoint(xyz, point(t1, p1));
            appendPoint(xyz, point(t2, p1));
            appendPoint(xyz, point(t2, p1));
            appendPoint(xyz, point(t2, p2));
        }
    }
}

float rayTubeRadius(const BoundingBox& box, int thickness)
{
    float a = kEmptyBoxShare;
    float b = kEmptyBoxShare;
    // A box with a diagonal of 200 has h = 100, so a = 0.125 and b is about 0.375; thickness 2
    // then gives a radius of about 0.875. For an empty box the same thickness gives 0.75.
    // Thickness 0 still leaves the base share, so the tube does not vanish.
    if (!box.empty) {
        const Point3d half = Point3d::scale(Point3d::subtract(box.maximum(), box.minimum()), 0.5);
        const double h = std::sqrt(Point3d::dot(half, half));
        a = float(h * kTubeBaseShare);
        b = float(h * kTubeThicknessShare);
    }
    return float(thickness) * b + a;
}

// ---- mesh boxes ----

const QColor CRenderMeshBoxes::kResolutionColour(255, 160, 160, 255);
const QColor CRenderMeshBoxes::kBoxColour(255, 0, 0, 255);

void CRenderMeshBoxes::Build(const GDBStructure* structure, int boxLevel, int resolutionLevel)
{
    if (!structure)
        return;
    auto collect = [](const std::vector<GDBCuboid>& records, int level, std::vector<float>& xyz) {
        // Level 0 switches this kind off, even for records that carry level 0 themselves.
        if (level == 0)
            return;
        for (const GDBCuboid& c : records) {
            if (c.level != level)
                continue;
            // A record contributes one segment, from its first point to its second, which is the
            // vertex pair GL_LINES expects. It is not expanded into the edges of a box.
            appendPoint(xyz, QVector3D(float(c.first.x), float(c.first.y), float(c.first.z)));
            appendPoint(xyz, QVector3D(float(c.second.x), float(c.second.y), float(c.second.z)));
        }
    };
    std::vector<float> grid, boxes;
    collect(structure->resolutionSegments, resolutionLevel, grid);
    collect(structure->cuboids, boxLevel, boxes);
    // An empty list makes no chunk, so Draw can tell from the chunk list alone that there is
    // nothing to do.
    if (!grid.empty()) {
        chunks.push_back(uploadLineChunk(gl, grid, kPositionFloats));
        chunks.back()->colour = kResolutionColour;
    }
    if (!boxes.empty()) {
        chunks.push_back(uploadLineChunk(gl, boxes, kPositionFloats));
        chunks.back()->colour = kBoxColour;
    }
}

void CRenderMeshBoxes::Draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    // Build gives its chunks a colour but no width, so one width is set here for all of them.
    gl->glLineWidth(1.0f);
    drawColouredChunks(gl, chunks, program, GL_LINES, false);
}

// ---- line set ----

CRenderLineSet::CRenderLineSet(QOpenGLFunctions_2_0* functions) : meshBoxes(functions), gl(functions) {}

CRenderLineSet::~CRenderLineSet() = default;

// Counts the mesh boxes too, so a set that is not empty may still draw nothing in Draw.
bool CRenderLineSet::isEmpty() const { return chunks.empty() && meshBoxes.isEmpty(); }

void CRenderLineSet::Clear()
{
    chunks.clear();
    meshBoxes.Clear();
}

ArrayChunk& CRenderLineSet::addChunk(const std::vector<float>& data, int floatsPerVertex, float width,
                                       const QColor& colour)
{
    // The chunk is allocated on its own, so the returned reference survives later growth of the
    // list, but not Clear.
    chunks.push_back(uploadLineChunk(gl, data, floatsPerVertex));
    chunks.back()->lineWidth = width;
    chunks.back()->colour = colour;
    return *chunks.back();
}

// Leaves out the mesh boxes, which DrawRefinementBoxes draws.
void CRenderLineSet::Draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    drawColouredChunks(gl, chunks, program, GL_LINES, true);
}

void CRenderLineSet::BuildProbeCursor(const ProbeMarker& marker)
{
    if (marker.hidden)
        return;
    QMatrix4x4 m;
    m.translate(float(marker.x), float(marker.y), float(marker.z));
    std::vector<float> sphere;
    appendWireSphere(float(marker.size), sphere);
    // The sphere is built around the origin and moved to the marker here, so the chunk stores
    // final positions and a moved marker needs a rebuild.
    for (size_t i = 0; i + 2 < sphere.size(); i += 3) {
        const QVector3D p = m.map(QVector3D(sphere[i], sphere[i + 1], sphere[i + 2]));
        sphere[i] = p.x();
        sphere[i + 1] = p.y();
        sphere[i + 2] = p.z();
    }
    const float a = float(marker.size * kAxisShare);
    std::vector<float> axes[3];
    for (int k = 0; k < 3; ++k) {
        QVector3D e;
        // The other two components stay 0, so the axis runs through the marker's centre and
        // reaches a to either side: with x = 5 and a = 2, the X axis goes from 3 to 7.
        e[k] = a;
        appendPoint(axes[k], m.map(-e));
        appendPoint(axes[k], m.map(e));
    }
    if (!sphere.empty())
        addChunk(sphere, kPositionFloats, kSphereWidth, probeColour(0));
    // A chunk has one colour, so each axis gets its own. Colour 0 belongs to the sphere, hence k +
    // 1.
    for (int k = 0; k < 3; ++k)
        addChunk(axes[k], kPositionFloats, kAxisWidth, probeColour(k + 1));
}

void CRenderLineSet::AddRayLines(const CRayTraceObject& ray)
{
    // Hidden rays are left out when building, not when drawing, so showing or hiding one takes
    // effect only after a rebuild.
    if (ray.isHidden() || ray.segments().empty())
        return;
    std::vector<VertexP> vertices;
    ray.BuildLineVertices(vertices);
    if (vertices.empty())
        return;
    // Reads the vertices as one run of floats. This holds only while VertexP is exactly three
    // packed floats; another field or padding would shift the points that follow.
    std::vector<float> data(reinterpret_cast<const float*>(vertices.data()),
                            reinterpret_cast<const float*>(vertices.data()) + vertices.size() * kPositionFloats);
    addChunk(data, kPositionFloats, float(ray.thickness()), ray.colour());
}

// The radius is a length in the scene, whereas AddRayLines passes the ray's thickness on as a line
// width.
void CRenderLineSet::AddRayTubes(const CRayTraceObject& ray, float radius)
{
    if (ray.isHidden() || ray.segments().empty())
        return;
    std::vector<VertexPN> vertices;
    ray.BuildTubeVertices(vertices, radius);
    if (vertices.empty())
        return;
    // The same reading with six floats per vertex, so VertexPN must stay a position followed by a
    // normal, without padding.
    std::vector<float> data(reinterpret_cast<const float*>(vertices.data()),
                            reinterpret_cast<const float*>(vertices.data()) + vertices.size() * kPositionNormalFloats);
    // The width of a tube chunk is never read.
    addChunk(data, kPositionNormalFloats, 1.0f, ray.colour());
}

void CRenderLineSet::DrawTubes(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    setOpaqueSolidState(gl);
    drawColouredChunks(gl, chunks, program, GL_TRIANGLES, false);
}

void CRenderLineSet::BuildRayLine(CObjectRayTrace* ray)
{
    // A null pointer or another kind of ray fails the cast and adds nothing.
    if (auto* r = dynamic_cast<CRayTraceObject*>(ray))
        AddRayLines(*r);
}

void CRenderLineSet::BuildRayTube(CObjectRayTrace* ray, float radius)
{
    if (auto* r = dynamic_cast<CRayTraceObject*>(ray))
        AddRayTubes(*r, radius);
}

void CRenderLineSet::BuildRefinementBoxes(const GDBStructure& geometry, int cuboidLevel, int resolutionLevel)
{
    // Adds to the boxes already held; Clear empties them together with the lines.
    meshBoxes.Build(&geometry, cuboidLevel, resolutionLevel);
}

void CRenderLineSet::DrawRefinementBoxes(Zp5d::CShaderProgram* program) { meshBoxes.Draw(program); }

// The caller owns the returned object. It keeps the function table pointer for later uploads and
// draws, so the table must outlive it.
LineSetRenderer* makeLineSetRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderLineSet(gl); }

} // namespace Zp3d
