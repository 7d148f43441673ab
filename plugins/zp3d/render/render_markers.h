#pragma once
// Zp3d::CRenderMarkers: thin overlay geometry of two kinds. Markers: a point
// with a pin that leads from it out of the structure along the ray from the
// box centre, and its label at the pin's outer end. The cut-plane tool: its
// rectangle drawn as a fan from the centre in line mode (four edges and four
// half-diagonals), its in-plane X and Y arrows and their labels.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

#include <memory>
#include <vector>

namespace Zp3d {

class CMarkerObject;

// One in-plane axis of the cut-plane tool: from origin + begin x direction to
// origin + end x direction, a head of length headLength and half-width
// headWidth x 2.4.
struct CutplaneAxis {
    Point3d origin{0.0, 0.0, 0.0};
    Point3d direction{0.0, 0.0, 1.0};
    double begin = 0.0;
    double end = 0.0;
    double headWidth = 0.0;
    double headLength = 0.0;
    bool isY = false;
};

// What the frame is drawn from.
struct CutplaneFrame {
    bool hidden = false;
    Point3d centre{0.0, 0.0, 0.0};
    Point3d corners[4];
    std::vector<CutplaneAxis> axes; // the first, then the second
};

// The tool's axis records, for a cut-plane tool that has them.
class CutplaneAxisSource {
public:
    virtual ~CutplaneAxisSource();
    virtual std::vector<CutplaneAxis> cutplaneAxes() const = 0;
};
// The frame of a tool: its corners, their mean as the centre, and its axes
// when it offers them.
CutplaneFrame cutplaneFrameOf(CObjectCutplaneTool* tool);

// The pin of a marker: its outer end from the position and the box (box mode 3).
Point3d markerPinEnd(const Point3d& position, const BoundingBox& box);
// The 8 line vertices of one axis arrow (shaft, head centre line, two barbs).
void BuildAxisArrow(const CutplaneAxis& axis, std::vector<VertexP>& out);

class CRenderMarkers : public MarkerRenderer {
public:
    explicit CRenderMarkers(QOpenGLFunctions_2_0* gl) : mGl(gl) {}
    CRenderMarkers(const CRenderMarkers&) = delete;
    CRenderMarkers& operator=(const CRenderMarkers&) = delete;
    ~CRenderMarkers() override;

    bool isEmpty() const override { return mPrimary.empty() && mSecondary.empty() && mPending.empty(); }
    void Clear() override;
    void BuildMarker(CObject* marker, CObjectStruct* structure, const QFont& labelFont,
                     std::vector<TextLabel>& labels) override;
    // With the box in box mode 3 given directly.
    void BuildMarker(const CMarkerObject& marker, const BoundingBox& box, const QFont& labelFont,
                     std::vector<TextLabel>& labels);
    void Draw(Zp5d::CShaderProgram* program) override { DrawMarkers(program); }
    void DrawMarkers(Zp5d::CShaderProgram* program);
    void BuildCutplaneFrame(CObjectCutplaneTool* tool, const QFont& labelFont,
                            std::vector<TextLabel>& labels) override;
    void BuildCutplaneFrame(const CutplaneFrame& frame, const QFont& labelFont, std::vector<TextLabel>& labels);
    void DrawCutplaneFrame(Zp5d::CShaderProgram* program) override;

    // The chunks made so far; markers built since are uploaded first.
    const ArrayChunkList& primaryChunks()
    {
        flushMarkers();
        return mPrimary;
    }
    const ArrayChunkList& secondaryChunks()
    {
        flushMarkers();
        return mSecondary;
    }

private:
    void add(ArrayChunkList& list, const std::vector<VertexP>& vertices,
             const QColor& colour, float lineWidth);

    // Consecutive markers of one colour share one chunk of pins and one of
    // points, uploaded when drawn: one GL buffer per marker would make a file
    // of many markers cost GL objects (and their bookkeeping) by the
    // hundred thousand.
    struct PendingMarkers {
        QColor colour;
        std::vector<VertexP> pins;
        std::vector<VertexP> points;
    };
    void flushMarkers();

    QOpenGLFunctions_2_0* mGl;
    std::vector<PendingMarkers> mPending;
    ArrayChunkList mPrimary;
    ArrayChunkList mSecondary;
};

MarkerRenderer* makeMarkerRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
