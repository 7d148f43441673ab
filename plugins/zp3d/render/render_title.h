#pragma once
// Zp3d::CRenderTitle: the title and subtitle of a view as two screen-aligned
// textured quads in window pixels. Each text is painted once into an image of
// exactly its size and drawn at whole-pixel positions with nearest filtering,
// so it is copied texel for pixel.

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

// The eight vertices (title quad, subtitle quad) and the two line texts of a
// title in a w x h view; a line with an empty text keeps a degenerate quad
// at its unrounded anchor.
struct TitleLayout {
    TitleVertex vertices[8];
    QString title;
    QString subtitle;
};
TitleLayout layoutTitle(const CTitleObject& title, const QFont& font, int w, int h);
// The text painted into an image of its single-line size.
QImage paintTitleLine(const QString& text, const QFont& font, const QColor& colour);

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
