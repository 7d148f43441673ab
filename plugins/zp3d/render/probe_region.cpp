/*
 * Turns a probed cell into unindexed vertex chunks and draws them in the region's colour, the
 * material's colour, continuous contour colours or stepped bands. Build first settles the mode
 * through effectiveMode; a fill method then cuts the faces into triangles and hands them to
 * addChunk of the model whose vertex layout fits. Stepped filling can feed two models, one with
 * the coloured faces and one with the isolines over them. Build only appends, so a caller that
 * wants to replace the picture calls clear() first. Each draw sets the GL state it relies on
 * before its chunks go out.
 */
#include <zp3d/render/probe_region.h>

#include <zp3d/render/render_preferences.h>
#include <zp3d/render/region_stepped.h>

#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene_overlays.h>

#include <zp3d/geometry/gdb_services.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>

#include <algorithm>

namespace Zp3d {

namespace {

// Faces lie a little behind lines drawn over them.
constexpr float kSolidOffsetFactor = 0.75f;
// Positive values push the filled faces away from the eye. The factor grows with a face's slope in
// depth, the units add a constant step, so isolines lying exactly in a face still pass the depth
// test.
constexpr float kSolidOffsetUnits = 1.0f;
// Room reserved per face: two triangles.
constexpr size_t kVerticesPerFace = 6;

void solidState(QOpenGLFunctions_2_0* gl)
{
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glPolygonOffset(kSolidOffsetFactor, kSolidOffsetUnits);
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    gl->glDisable(GL_BLEND);
    // Without culling, a face shows from both sides, so the node order of the cell's faces does
    // not decide whether they are visible.
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
}

// Calls visit(face, a, b, c) with the cell's node numbers of every triangle
// of every face of 3 or 4 nodes, in face order.
template <class Visit>
void forEachCellTriangle(const ProbeCell& cell, Visit visit)
{
    for (const ProbeFace& f : cell.faces) {
        // Faces with another node count are skipped whole, here and in addSteppedFaces.
        if (f.nodes.size() != 3 && f.nodes.size() != 4)
            continue;
        visit(f, f.nodes[0], f.nodes[1], f.nodes[2]);
        // A quad 0-1-2-3 is cut along its diagonal 0-2 into (0,1,2) and (0,2,3), which keeps the
        // winding of the face.
        if (f.nodes.size() == 4)
            visit(f, f.nodes[0], f.nodes[2], f.nodes[3]);
    }
}

} // namespace

void CRenderProbeRegion::CLineModel::addChunk(const std::vector<VertexP>& vertices, const QColor& colour,
                                              int lineWidth)
{
    // Skipping an empty list keeps isEmpty() true when nothing can be drawn, for example when no
    // isolines were collected.
    if (vertices.empty())
        return;
    chunks.push_back(uploadArrayChunk(gl, vertices));
    chunks.back()->colour = colour;
    chunks.back()->lineWidth = float(lineWidth);
}

void CRenderProbeRegion::CLineModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
    drawColouredChunks(gl, chunks, program, GL_LINES, true);
}

void CRenderProbeRegion::CSolidModel::addChunk(const std::vector<VertexPN>& vertices, const QColor& colour)
{
    if (vertices.empty())
        return;
    chunks.push_back(uploadArrayChunk(gl, vertices));
    chunks.back()->colour = colour;
}

void CRenderProbeRegion::CSolidModel::draw(Zp5d::CShaderProgram* program)
{
    if (chunks.empty())
        return;
    solidState(gl);
    drawColouredChunks(gl, chunks, program, GL_TRIANGLES, false);
}

void CRenderProbeRegion::CBlendedSolidModel::addChunk(const std::vector<VertexPNC>& vertices)
{
    if (vertices.empty())
        return;
    chunks.push_back(uploadArrayChunk(gl, vertices));
}

void CRenderProbeRegion::CBlendedSolidModel::draw(Zp5d::CShaderProgram*)
{
    if (chunks.empty())
        return;
    // The colour comes with each vertex, so the program gets none here. The vertices carry alpha
    // too, but solidState turns blending off, so nothing mixes with what lies behind.
    solidState(gl);
    for (auto& chunk : chunks)
        drawArrayChunk(gl, *chunk, GL_TRIANGLES);
}

// The three models keep the same raw function pointer and do not own it; it has to outlive them.
CRenderProbeRegion::CRenderProbeRegion(QOpenGLFunctions_2_0* gl)
    : lineModel(std::make_unique<CLineModel>(gl)), solidModel(std::make_unique<CSolidModel>(gl)),
      blendedSolidModel(std::make_unique<CBlendedSolidModel>(gl))
{
}

CRenderProbeRegion::~CRenderProbeRegion() = default;

void CRenderProbeRegion::clear()
{
    lineModel->clear();
    solidModel->clear();
    blendedSolidModel->clear();
}

bool CRenderProbeRegion::isEmpty() const
{
    return lineModel->isEmpty() && solidModel->isEmpty() && blendedSolidModel->isEmpty();
}

// Only the two contour modes can change. An uncontoured cell falls back to the colour its
// regionColourType asks for: 0 gives material, 1 gives region, even without a legend. For other
// types the legend alone decides: mode 4 with type 2 stays 4 while the legend is shown and becomes
// 2 when it is null or not shown.
int CRenderProbeRegion::effectiveMode(const ProbeCell& cell, const CContourLegend* legend, int regionColourType,
                                      int mode)
{
    if (mode != ModeContinuous && mode != ModeStepped)
        return mode;
    if (regionColourType == 0 && !cell.contoured)
        return ModeMaterial;
    if (regionColourType == 1 && !cell.contoured)
        return ModeRegion;
    if (!legend || !legend->isShownInBrowser())
        return ModeMaterial;
    return mode;
}

void CRenderProbeRegion::Build(const ProbeCell* cell, const CContourLegend* legend, int quantityIndex,
                               int regionColourType, int mode)
{
    if (!cell)
        return;
    // The contour modes survive effectiveMode only with a non-null legend, which is what allows
    // the dereferences below. ModeNone and unknown values end in the default branch and give the
    // material colour.
    switch (effectiveMode(*cell, legend, regionColourType, mode)) {
    case ModeRegion: addPlainFaces(*cell, cell->regionColour); break;
    case ModeContinuous: addContinuousFaces(*cell, *legend, quantityIndex); break;
    case ModeStepped: addSteppedFaces(*cell, *legend, quantityIndex); break;
    default: addPlainFaces(*cell, cell->materialColour); break;
    }
}

void CRenderProbeRegion::addPlainFaces(const ProbeCell& cell, const QColor& colour)
{
    std::vector<VertexPN> vertices;
    vertices.reserve(cell.faces.size() * kVerticesPerFace);
    // Node numbers index cell.nodes without a check, so they must lie in its range. All corners
    // take the face's normal, which gives flat shading with hard edges between faces.
    forEachCellTriangle(cell, [&](const ProbeFace& f, int32_t a, int32_t b, int32_t c) {
        for (int32_t n : {a, b, c}) {
            const Point3d& p = cell.nodes[size_t(n)].position;
            vertices.push_back({float(p.x), float(p.y), float(p.z), float(f.normal.x), float(f.normal.y),
                                float(f.normal.z)});
        }
    });
    solidModel->addChunk(vertices, colour);
}

void CRenderProbeRegion::addContinuousFaces(const ProbeCell& cell, const CContourLegend& legend, int quantityIndex)
{
    const bool present = quantityIndex >= 0 && size_t(quantityIndex) < cell.quantityFlags.size();
    // Signed mapping needs both a net doping quantity and the preference set to 1; otherwise the
    // unsigned scale is used. The flag goes to mapValue and colorAt alike, so value and colour
    // stay on the same scale.
    const bool isSigned =
        present && cell.quantityFlags[size_t(quantityIndex)].isNetDoping && preferenceNetDopingOption() == 1;
    auto colourOf = [&](const ProbeNode& node) {
        // An unknown quantity paints the whole cell in the colour at position 0.0 of the unsigned
        // scale, without mapping a value first.
        if (!present)
            return legend.colorAt(0.0, false);
        // A node without a value for the quantity counts as 0.
        const double v = size_t(quantityIndex) < node.values.size() ? node.values[size_t(quantityIndex)] : 0.0;
        return legend.colorAt(legend.mapValue(v, isSigned), isSigned);
    };
    // Colours are worked out once per node, not per corner, because neighbouring faces can use the
    // same node.
    std::vector<QColor> colours;
    colours.reserve(cell.nodes.size());
    for (const ProbeNode& node : cell.nodes)
        colours.push_back(colourOf(node));
    std::vector<VertexPNC> vertices;
    vertices.reserve(cell.faces.size() * kVerticesPerFace);
    forEachCellTriangle(cell, [&](const ProbeFace& f, int32_t a, int32_t b, int32_t c) {
        for (int32_t n : {a, b, c}) {
            const Point3d& p = cell.nodes[size_t(n)].position;
            const QColor& k = colours[size_t(n)];
            vertices.push_back({float(p.x), float(p.y), float(p.z), float(f.normal.x), float(f.normal.y),
                                float(f.normal.z), float(k.redF()), float(k.greenF()), float(k.blueF()),
                                float(k.alphaF())});
        }
    });
    blendedSolidModel->addChunk(vertices);
}

} // namespace Zp3d

namespace Zp3d {

void CRenderProbeRegion::addSteppedFaces(const ProbeCell& cell, const CContourLegend& legend, int quantityIndex)
{
    using namespace StepBands;
    const std::vector<QColor>& palette = legend.palette();
    // Without colours there are no bands to draw.
    if (palette.empty())
        return;
    const bool present = quantityIndex >= 0 && size_t(quantityIndex) < cell.quantityFlags.size();
    const ProbeQuantityFlags flags = present ? cell.quantityFlags[size_t(quantityIndex)] : ProbeQuantityFlags();
    const bool isSigned = flags.isNetDoping && preferenceNetDopingOption() == 1;
    const BandScale scale(legend, isSigned, isSigned ? 1 : flags.isAbsNetDoping ? 2 : 0);
    std::vector<StepNode> nodes;
    nodes.reserve(cell.nodes.size());
    for (const ProbeNode& node : cell.nodes) {
        // A node without a value for the quantity counts as 0, mapped as any value.
        const double v = quantityIndex >= 0 && size_t(quantityIndex) < node.values.size()
                             ? node.values[size_t(quantityIndex)]
                             : 0.0;
        nodes.push_back(scale.node(node.position, v));
    }
    const bool isolines = preferenceContourEnabled();
    std::vector<VertexPNC> triangles;
    triangles.reserve(cell.faces.size() * kVerticesPerFace);
    std::vector<Point3d> isolineEnds;
    // One polygon list per palette colour, indexed by band number, so the bands of the nodes must
    // stay below the palette size.
    std::vector<std::vector<BandPoint>> lists(palette.size());
    auto vertex = [](const Point3d& p, const Point3d& n, const QColor& c) {
        return VertexPNC{float(p.x),      float(p.y),        float(p.z),       float(n.x),      float(n.y),
                         float(n.z),      float(c.redF()),   float(c.greenF()), float(c.blueF()), float(c.alphaF())};
    };
    for (const ProbeFace& f : cell.faces) {
        const int count = int(f.nodes.size());
        if (count != 3 && count != 4)
            continue;
        StepNode corners[4];
        int lo = 0;
        int hi = 0;
        // Only the first count entries of corners are filled. lo and hi start from corner 0 and
        // then widen to the lowest and highest band of the face.
        for (int i = 0; i < count; ++i) {
            corners[i] = nodes[size_t(f.nodes[size_t(i)])];
            lo = i == 0 ? corners[i].band : std::min(lo, corners[i].band);
            hi = i == 0 ? corners[i].band : std::max(hi, corners[i].band);
        }
        // A face whose corners share one band needs no cutting, and no isoline is collected for
        // it.
        if (lo == hi) {
            static const int kWhole[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int t = 0; t < count - 2; ++t)
                for (int k : kWhole[t])
                    triangles.push_back(vertex(corners[k].position, f.normal, palette[size_t(lo)]));
            continue;
        }
        // The second triangle is the same as in kWhole, only started at corner 2, so both paths
        // cut a quad along the same diagonal with the same winding.
        static const int kSplit[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (int t = 0; t < count - 2; ++t) {
            const StepNode tri[3] = {corners[kSplit[t][0]], corners[kSplit[t][1]], corners[kSplit[t][2]]};
            splitTriangle(scale, tri, lists);
            // lo and hi belong to the whole face, so one triangle of a quad may have no part in
            // some of these bands.
            for (int j = lo; j <= hi; ++j) {
                const std::vector<BandPoint>& list = lists[size_t(j)];
                // Fans the band's polygon out from its first point: five points give (0,1,2),
                // (0,2,3) and (0,3,4). Fewer than three points give no triangle.
                for (size_t i = 1; i + 1 < list.size(); ++i) {
                    triangles.push_back(vertex(list[0].position, f.normal, palette[size_t(j)]));
                    triangles.push_back(vertex(list[i].position, f.normal, palette[size_t(j)]));
                    triangles.push_back(vertex(list[i + 1].position, f.normal, palette[size_t(j)]));
                }
                if (isolines)
                    isolinePieces(list, isolineEnds);
            }
        }
    }
    blendedSolidModel->addChunk(triangles);
    std::vector<VertexP> lines;
    lines.reserve(isolineEnds.size());
    // The line model draws with GL_LINES, so the ends are read in pairs, two per isoline piece,
    // and their order must be kept.
    for (const Point3d& p : isolineEnds)
        lines.push_back({float(p.x), float(p.y), float(p.z)});
    lineModel->addChunk(lines, preferenceContourColor(), preferenceContourWidth());
}

} // namespace Zp3d
