#pragma once
// Zp3d::CRenderLegends: the three legends of a view (slot 0 contour, 1
// region, 2 vector) as screen-aligned textured rectangles over the 3D
// picture. Each legend is painted once per change into an image (background
// of the legend-background opacity, bevelled frame, title, and swatches, a
// colour bar or bands with thinned and tidied labels, or arrows), uploaded as
// a texture and placed by the legend's position or free origin.

#include <zp3d/render/render_interfaces.h>

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

class QOpenGLFunctions_2_0;
class QOpenGLTexture;

namespace Zp3d {

class CContourLegendObject;
class CLegendCore;

// Rebuilds each text as prefix + tidied core + suffix, the cores tidied
// together: "+/-" in front and " (p_type)" or " (n_type)" at the end stay.
void tidyContourLabels(std::vector<QString>& labels);

// The values whose labels are shown: the first, then each whose candidate y
// (image pixels, y down) lies more than a line above the last shown one.
std::vector<size_t> thinLegendLabels(const std::vector<int>& candidates, int lineHeight);

// Where the legend's picture draws its title, in the picture's pixels (y
// down) with the border width given: the box of its advance by the font's
// height.
QRect legendTitleBox(const CLegendCore& legend, int borderWidth);

// A shown label of the contour legend's picture: its text, the row of its
// tick (continuous scale) or of its band's top (banded scale), where its text
// is drawn from, and the box of the text's advance by the font's height.
struct ContourKeyLabel {
    QString text;
    int row = 0;
    QPoint baseline;
    QRect box;
};

// Where the contour legend's picture puts its colour bar (the rectangle it
// fills, inclusive corners) and its shown labels, in the picture's pixels (y
// down) with the border width given: the painter draws from it.
struct ContourKeyLayout {
    QRect bar;
    int step = 0; // pixels per value
    std::vector<ContourKeyLabel> labels;
};
ContourKeyLayout layOutContourKey(const CContourLegendObject& legend, int borderWidth);

// The legend's picture: (width + 2B) by (height + 2B) pixels, premultiplied
// ARGB, with the border width B and the background type given.
QImage paintLegendImage(const CLegendCore& legend, int borderWidth, int backgroundType);

// The lower-left corner of the legend's rectangle in view pixels (y up) in a
// view of viewWidth by viewHeight; false when the legend gets no rectangle
// (a position outside 1 to 6 while constrained).
bool legendRectangleCorner(const CLegendCore& legend, int viewWidth, int viewHeight, int borderWidth,
                           QPointF& corner);

// One legend on screen: four vertices (x, y, s, t) and its texture.
struct LegendPicture {
    explicit LegendPicture(QOpenGLFunctions_2_0* gl);
    ~LegendPicture();
    LegendPicture(const LegendPicture&) = delete;
    LegendPicture& operator=(const LegendPicture&) = delete;

    QOpenGLBuffer vertexBuffer;
    QOpenGLVertexArrayObject vertexArray;
    QOpenGLTexture* texture = nullptr;
    QImage image;   // what the texture holds, for checks
    float vertices[16] = {};
};

class CRenderLegends : public LegendRenderer {
public:
    // Legend slots.
    static constexpr int kSlotCount = 3;
    // The texture unit of the overlays.
    static constexpr int kTextureUnit = 4;

    explicit CRenderLegends(QOpenGLFunctions_2_0* gl);
    CRenderLegends(const CRenderLegends&) = delete;
    CRenderLegends& operator=(const CRenderLegends&) = delete;
    ~CRenderLegends() override;

    bool isEmpty() const override;
    void DeleteQuad(int slot) override;
    // Paints the legend and stores a new quad in the slot (the caller has
    // deleted the previous one); nothing for a null, hidden, unavailable or
    // "Off" legend.
    void Build(int slot, CObjectLegend* legend, int width, int height) override;
    // Draws the present quads, slot 0 first, with the texture program bound
    // by the caller (pixel projection, sampler on unit 4).
    void Draw(Zp5d::CShaderProgram* program) override;
    void Destroy();

    const LegendPicture* quad(int slot) const;

private:
    QOpenGLFunctions_2_0* gl;
    std::array<LegendPicture*, kSlotCount> mQuads{};
};

LegendRenderer* makeLegendRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
