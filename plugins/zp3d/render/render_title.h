#pragma once
// Zp3d::CRenderTitle: the title and subtitle of a view as two screen-aligned
// textured quads in window pixels. Each text is laid out at exactly its size
// and drawn at whole-pixel positions with nearest filtering, so it is copied
// texel for pixel. Only the part of a line's image that falls within the
// view is painted and drawn, the pixels the view would show of the whole
// one: a line wider than the view (up to all a picture can show of it) would
// make an image, and a texture, wider than the view's GL takes.

#include <zp3d/render/render_interfaces.h>

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>

class QOpenGLTexture;

namespace Zp3d {

class CTitleObject;

// Window position (y up) and texture coordinate.
struct TitleVertex {
    float x, y;
    float s, t;
};
static_assert(sizeof(TitleVertex) == 16, "a title vertex is four floats");

// The part of a line's image, of its single-line size, within the view:
// from its pixel column `from`, `width` columns (0 for a line with no text
// or wholly beside the view).
struct TitleLinePart {
    int from = 0;
    int width = 0;
};

// The eight vertices (title quad, subtitle quad), the two line texts of a
// title in a w x h view and the part of each line's image within the view,
// which its quad covers; a line with an empty text keeps a degenerate quad
// at its unrounded anchor, and one wholly beside the view a degenerate quad
// at its place.
struct TitleLayout {
    TitleVertex vertices[8];
    QString title;
    QString subtitle;
    TitleLinePart titlePart;
    TitleLinePart subtitlePart;
};
TitleLayout layoutTitle(const CTitleObject& title, const QFont& font, int w, int h);
// The part of the text's single-line image, the text painted into it as
// into the whole.
QImage paintTitleLine(const QString& text, const QFont& font, const QColor& colour, const TitleLinePart& part);

class CRenderTitle : public TitleRenderer {
public:
    explicit CRenderTitle(QOpenGLFunctions_2_0* gl);
    CRenderTitle(const CRenderTitle&) = delete;
    CRenderTitle& operator=(const CRenderTitle&) = delete;
    ~CRenderTitle() override;

    bool isEmpty() const override { return !mTitleTexture && !mSubtitleTexture; }
    void Clear() override;
    void Build(CObjectTitle* title, const QFont& font, int width, int height) override;
    void Build(const CTitleObject& title, const QFont& font, int width, int height);
    void Draw(Zp5d::CShaderProgram* program) override;
    void Draw();

    bool hasTitle() const { return mTitleTexture != nullptr; }
    bool hasSubtitle() const { return mSubtitleTexture != nullptr; }
    const TitleLayout& layout() const { return mLayout; }

private:
    QOpenGLFunctions_2_0* mGl;
    QOpenGLBuffer mVertexBuffer;
    QOpenGLVertexArrayObject mVertexArray;
    QOpenGLTexture* mTitleTexture = nullptr;
    QOpenGLTexture* mSubtitleTexture = nullptr;
    TitleLayout mLayout{};
};

TitleRenderer* makeTitleRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
