#pragma once
// Zp3d::CRenderLabels: the text labels of a view as screen-aligned
// billboards. Every distinct label image is packed once into one texture;
// each label is six vertices sharing its anchor, pushed out in pixels by the
// billboard program, so it keeps its pixel size at any zoom and takes the
// depth of its anchor. With a pick colour every label becomes a solid
// rectangle of it, so clicking a label picks the labelled object.

#include <zp3d/render/render_interfaces.h>

#include <QColor>
#include <QFont>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

class QOpenGLFunctions_2_0;
class QOpenGLTexture;

namespace Zp3d {

// Anchor (attribute 0), texture coordinate (3) and pixel offset (4).
struct LabelVertex {
    float x, y, z;
    float s, t;
    float dx, dy;
};
static_assert(sizeof(LabelVertex) == 28, "LabelVertex is seven floats");

// One distinct image while packing.
struct LabelImage {
    QString text;
    QFont font;
    QColor colour;
    int width = 0;
    int height = 0;

    bool operator==(const LabelImage& other) const
    {
        return text == other.text && font == other.font && colour == other.colour && width == other.width &&
               height == other.height;
    }
};
// Wider first, then taller, then text and font descending, then the colour's
// ARGB value ascending: the widest images come first, as the packing needs.
bool labelImageBefore(const LabelImage& a, const LabelImage& b);

// Shelf packing of images sorted widest first: the texture is as wide as the
// first image; each row takes, while any image fits, the widest remaining one
// that fits. Fills positions (by image) and returns the used size.
QSize packLabelImages(const std::vector<QSize>& sortedSizes, std::vector<QPoint>& positions);
// The same into the given width and at most maxHeight rows of pixels:
// images wider than the width, and those of rows that would pass the
// height, get the position (-1, -1).
QSize packLabelImages(const std::vector<QSize>& sortedSizes, std::vector<QPoint>& positions, int width,
                      int maxHeight);

class CRenderLabels : public LabelRenderer {
public:
    explicit CRenderLabels(QOpenGLFunctions_2_0* gl);
    CRenderLabels(const CRenderLabels&) = delete;
    CRenderLabels& operator=(const CRenderLabels&) = delete;
    // With the view's context current when GL objects exist.
    ~CRenderLabels() override;

    std::vector<TextLabel>& labels(int list) override;
    const std::vector<TextLabel>& labels(int list) const { return const_cast<CRenderLabels*>(this)->labels(list); }
    void clearList(int list) override;
    bool isDirty() const override { return dirty; }
    void setDirty(bool on) override { dirty = on; }
    // Texts in their colours for an invalid colour, else solid rectangles.
    void Update(const QColor& pickColour) override;
    bool hasTexture() const override { return vertexBuffer.isCreated(); }
    void Draw() override;

    // The distinct images of all lists, in labelImageBefore order. Labels
    // without text have no image and are not drawn.
    std::vector<LabelImage> distinctImages() const;
    // Paints the sorted images into a texture and fills their positions.
    QOpenGLTexture* BuildTexture(const std::vector<LabelImage>& images, std::vector<QPoint>& positions,
                                 const QColor& pickColour);

    // The largest side of the label texture: what every GL driver takes,
    // and a bound on the memory that the labels of a view can hold.
    static constexpr int kMaxTextureSide = 4096;

    QOpenGLBuffer vertexBuffer;
    QOpenGLVertexArrayObject vertexArray;
    std::vector<TextLabel> cutPlaneLabels;
    std::vector<TextLabel> markerLabels;
    std::vector<TextLabel> auxiliaryLabels;
    std::vector<TextLabel> regionLabels;
    std::vector<TextLabel> rulerLabels;
    std::vector<TextLabel> axisLabels;
    // The images painted at their positions (those at x < 0 are left out).
    QOpenGLTexture* paintTexture(const std::vector<LabelImage>& images, const QSize& used,
                                 const std::vector<QPoint>& positions, const QColor& pickColour);

    QOpenGLFunctions_2_0* gl;
    QOpenGLTexture* texture = nullptr;
    int vertexCount = 0;
    bool dirty = true;

    // The texture unit the billboard program samples.
    static constexpr int kTextureUnit = 4;
};

} // namespace Zp3d
