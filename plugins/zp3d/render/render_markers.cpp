/*
 * Turns scene markers and the cut-plane tool into uploaded chunks of lines, points and fans, and
 * appends their labels to a list the caller passes in. Marker vertices are first gathered in
 * memory as runs of one colour and reach GL only in flushMarkers, which the draw and the chunk
 * getters call; the cut-plane frame is uploaded as it is built. Both kinds fill the same primary
 * and secondary lists but are drawn with different primitives, so between two calls of Clear an
 * object should hold only one kind.
 */
#include <zp3d/render/render_markers.h>

#include <zp3d/render/vector_glyphs.h>

#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/overlay_preferences.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/scene/scene_services.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>
#include <QVector3D>

#include <cmath>

namespace Zp3d {

namespace {

// A marker at the box centre is moved this far along z to find a direction.
constexpr double kCentreNudge = 0.1;
// The pin reaches 5 % past the exit point (or the marker).
constexpr double kPinReach = 1.05;
constexpr float kPointSize = 5.0f;
constexpr float kPinWidth = 1.0f;
// The arrow's barbs in head widths (the float 2.4) and the label's distance
// in head lengths.
constexpr double kBarbFactor = double(2.4000000953674316f);
constexpr double kAxisLabelFactor = 1.3;

VertexP vertexOf(const Point3d& p) { return VertexP{float(p.x), float(p.y), float(p.z)}; }

} // namespace

CutplaneAxisSource::~CutplaneAxisSource() = default;

// A null or hidden tool gives a frame marked hidden with default geometry, which the builder
// skips. Axes offered through CutplaneAxisSource take precedence over the arrows of a
// CCutplaneToolObject.
CutplaneFrame cutplaneFrameOf(CObjectCutplaneTool* tool)
{
    CutplaneFrame frame;
    if (!tool || tool->isHidden()) {
        frame.hidden = true;
        return frame;
    }
    Point3d sum{0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        frame.corners[i] = tool->corner(i);
        sum = Point3d::add(sum, frame.corners[i]);
    }
    frame.centre = Point3d::scale(sum, 0.25);
    if (auto* source = dynamic_cast<CutplaneAxisSource*>(tool)) {
        frame.axes = source->cutplaneAxes();
    } else if (auto* own = dynamic_cast<CCutplaneToolObject*>(tool)) {
        // The tool's own centre replaces the mean of the corners here.
        frame.centre = own->centre();
        // The arrows exist once the view has placed them.
        for (const CutplaneAxisArrow* arrow : {own->xArrow(), own->yArrow()}) {
            if (!arrow || arrow->box.empty)
                continue;
            CutplaneAxis axis;
            axis.origin = arrow->foot;
            axis.direction = arrow->direction;
            axis.begin = arrow->start;
            axis.end = arrow->length;
            axis.headWidth = arrow->radius;
            axis.headLength = arrow->headLength;
            axis.isY = arrow->axis == 1;
            frame.axes.push_back(axis);
        }
    }
    return frame;
}

// Follows the line from the box centre through the marker and takes, of its crossings with the six
// face planes, the one nearest the marker. For a box from -1 to 1 on each axis and a marker at
// (0.5, 0, 0), the x faces give t = -2 and t = 2, so the crossings are (-1, 0, 0) and (1, 0, 0);
// the second is nearer and the pin ends at (1.05, 0, 0).
Point3d markerPinEnd(const Point3d& p, const BoundingBox& box)
{
    const Point3d m = box.minimum(), big = box.maximum();
    const Point3d c = Point3d::scale(Point3d::add(m, big), 0.5);
    // Without the nudge r would be zero and every face would be skipped. Distances are still
    // measured from the unmoved p.
    Point3d o = p;
    if (p == c)
        o.z += kCentreNudge;
    const Point3d r = Point3d::subtract(o, c);
    const struct {
        Point3d n;
        Point3d q;
    } faces[6] = {{{0, 1, 0}, m}, {{0, -1, 0}, big}, {{1, 0, 0}, m}, {{-1, 0, 0}, big}, {{0, 0, 1}, m}, {{0, 0, -1}, big}};
    bool found = false;
    Point3d e = c;
    double best = 0.0;
    for (const auto& f : faces) {
        const double nr = Point3d::dot(f.n, r);
        // The line runs parallel to this face, and the division below would be by zero.
        if (nr == 0.0)
            continue;
        const double t = -(Point3d::dot(f.n, c) - Point3d::dot(f.n, f.q)) / nr;
        const Point3d ek = Point3d::add(c, Point3d::scale(r, t));
        const Point3d dp = Point3d::subtract(ek, p);
        const double d2 = Point3d::dot(dp, dp);
        // On a tie the earlier face stays, so a marker at the centre, equally far from both z
        // faces, gets its pin towards the lower one, rounding aside.
        if (!found || d2 < best) {
            found = true;
            best = d2;
            e = ek;
        }
    }
    Point3d u = Point3d::subtract(e, c);
    const double ec2 = Point3d::dot(u, u);
    const Point3d pc = Point3d::subtract(p, c);
    const double pc2 = Point3d::dot(pc, pc);
    const double ue = std::sqrt(ec2);
    // A box without extent puts the crossing on the centre itself; u then stays zero and the
    // centre is returned.
    if (ue != 0.0)
        u = Point3d::scale(u, 1.0 / ue);
    // A marker outside the box can lie farther out than the crossing, and the pin has to reach
    // past whichever is farther.
    const double length = std::sqrt(ec2 > pc2 ? ec2 : pc2);
    return Point3d::add(c, Point3d::scale(u, kPinReach * length));
}

// Lays the arrow out with its shaft on local z and its barbs in the x-z plane, then maps it
// through the glyph frame. With begin 0, end 10, head width 1 and head length 2, the barbs run
// from x = -2.4 and x = 2.4 at z = 10 to the tip at z = 12. Vertices are appended in pairs for
// GL_LINES; out is not cleared.
void BuildAxisArrow(const CutplaneAxis& axis, std::vector<VertexP>& out)
{
    const double o[3] = {axis.origin.x, axis.origin.y, axis.origin.z};
    const double d[3] = {axis.direction.x, axis.direction.y, axis.direction.z};
    const QMatrix4x4 f = GlyphFrame(o, d);
    const float h = float(axis.headWidth * kBarbFactor);
    const float e = float(axis.end);
    const float tip = float(double(e) + axis.headLength);
    const QVector3D local[8] = {{0, 0, float(axis.begin)}, {0, 0, e}, {0, 0, e}, {0, 0, tip},
                                {-h, 0, e},                {0, 0, tip}, {h, 0, e}, {0, 0, tip}};
    for (const QVector3D& l : local) {
        const QVector3D p = f.map(l);
        out.push_back(VertexP{p.x(), p.y(), p.z()});
    }
}

CRenderMarkers::~CRenderMarkers() = default;

void CRenderMarkers::Clear()
{
    mPending.clear();
    mPrimary.clear();
    mSecondary.clear();
}

// Needs a current GL context. Emptying the pending list keeps a later call from uploading the same
// run twice.
void CRenderMarkers::flushMarkers()
{
    for (const PendingMarkers& run : mPending) {
        add(mPrimary, run.pins, run.colour, kPinWidth);
        add(mSecondary, run.points, run.colour, kPinWidth);
    }
    mPending.clear();
}

void CRenderMarkers::add(ArrayChunkList& list, const std::vector<VertexP>& vertices,
                         const QColor& colour, float lineWidth)
{
    auto chunk = uploadArrayChunk(mGl, vertices);
    chunk->lineWidth = lineWidth;
    chunk->colour = colour;
    list.push_back(std::move(chunk));
}

void CRenderMarkers::BuildMarker(CObject* object, CObjectStruct* structure, const QFont& labelFont,
                                 std::vector<TextLabel>& labels)
{
    auto* marker = dynamic_cast<CMarkerObject*>(object);
    if (!marker)
        return;
    const BoundingBox box = structure ? structure->boundingBox(BoxVisibleNotSuppressed) : BoundingBox();
    BuildMarker(*marker, box, labelFont, labels);
}

void CRenderMarkers::BuildMarker(const CMarkerObject& marker, const BoundingBox& box, const QFont& labelFont,
                                 std::vector<TextLabel>& labels)
{
    if (marker.isHidden())
        return;
    const Point3d end = markerPinEnd(marker.position(), box);
    labels.emplace_back(QVector3D(float(end.x), float(end.y), float(end.z)), marker.text(), labelFont,
                        marker.textColor());
    // Only the last run is compared, so markers coloured red, red, blue, red make three runs and
    // hence six chunks.
    if (mPending.empty() || mPending.back().colour != marker.color())
        mPending.push_back({marker.color(), {}, {}});
    PendingMarkers& run = mPending.back();
    run.pins.push_back(vertexOf(marker.position()));
    run.pins.push_back(vertexOf(end));
    run.points.push_back(vertexOf(marker.position()));
}

void CRenderMarkers::DrawMarkers(Zp5d::CShaderProgram* program)
{
    if (isEmpty())
        return;
    // Must come before the draws, since isEmpty also counts markers that have no chunk yet.
    flushMarkers();
    mGl->glDisable(GL_BLEND);
    mGl->glEnable(GL_DEPTH_TEST);
    drawColouredChunks(mGl, mPrimary, program, GL_LINES, true);
    mGl->glPointSize(kPointSize);
    drawColouredChunks(mGl, mSecondary, program, GL_POINTS, false);
}

void CRenderMarkers::BuildCutplaneFrame(CObjectCutplaneTool* tool, const QFont& labelFont,
                                        std::vector<TextLabel>& labels)
{
    BuildCutplaneFrame(cutplaneFrameOf(tool), labelFont, labels);
}

void CRenderMarkers::BuildCutplaneFrame(const CutplaneFrame& frame, const QFont& labelFont,
                                        std::vector<TextLabel>& labels)
{
    if (frame.hidden)
        return;
    const Point3d* c = frame.corners;
    // The first corner is repeated at the end to close the fan: six vertices make four triangles.
    add(mPrimary,
        {vertexOf(frame.centre), vertexOf(c[0]), vertexOf(c[1]), vertexOf(c[2]), vertexOf(c[3]), vertexOf(c[0])},
        preferenceCutplaneColor(), kPinWidth);
    for (const CutplaneAxis& axis : frame.axes) {
        std::vector<VertexP> arrow;
        BuildAxisArrow(axis, arrow);
        if (!arrow.empty())
            add(mSecondary, arrow, axis.isY ? QColor(Qt::green) : QColor(Qt::red), kPinWidth);
        // For an arrow with begin 0, end 10 and head length 2 the label stands at 2.6 + 10 = 12.6,
        // just past the tip at 12.
        const double reach = kAxisLabelFactor * axis.headLength + (axis.end - axis.begin);
        const Point3d at = Point3d::add(axis.origin, Point3d::scale(axis.direction, reach));
        labels.emplace_back(QVector3D(float(at.x), float(at.y), float(at.z)), axis.isY ? "Y" : "X", labelFont,
                            preferenceForegroundColor());
    }
}

void CRenderMarkers::DrawCutplaneFrame(Zp5d::CShaderProgram* program)
{
    // Every visible frame adds a fan, so an empty primary list means there are no arrows either.
    if (mPrimary.empty())
        return;
    mGl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mGl->glDisable(GL_BLEND);
    mGl->glDisable(GL_CULL_FACE);
    mGl->glEnable(GL_DEPTH_TEST);
    mGl->glLineWidth(1.0f);
    // Line mode is left on afterwards, so a later pass that fills must set GL_FILL, as
    // setOpaqueSolidState does.
    mGl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawColouredChunks(mGl, mPrimary, program, GL_TRIANGLE_FAN, false);
    drawColouredChunks(mGl, mSecondary, program, GL_LINES, false);
}

MarkerRenderer* makeMarkerRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderMarkers(gl); }

} // namespace Zp3d
