/*
 * Places a title and subtitle in window pixels, paints each into its own texture and draws them as
 * two quads. Build runs the whole path: layoutTitle fills the vertices and visible parts,
 * paintTitleLine paints those parts, and the results go into the textures and the vertex buffer
 * that Draw uses. A line's texture pointer also tells whether it is drawn. Build replaces these
 * pointers without deleting the old textures, so Clear must come before a rebuild. Building,
 * drawing and clearing need the GL context to be current, and so does destruction, which calls
 * Clear.
 */
#include <zp3d/render/render_title.h>

#include <zp3d/scene/object_title.h>

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// The overlays' texture unit.
constexpr int kTitleTextureUnit = 4;

// Corners in triangle strip order: bottom left, bottom right, top left, top right. The texture's t
// runs against y because the image's first row, its top, is at t = 0. The first triangle is
// counter-clockwise, which GL takes as front facing by default; this matters because Draw enables
// culling.
void setQuad(TitleVertex* v, float x, float y, float x2, float y2)
{
    v[0] = {x, y, 0.0f, 1.0f};
    v[1] = {x2, y, 1.0f, 1.0f};
    v[2] = {x, y2, 0.0f, 0.0f};
    v[3] = {x2, y2, 1.0f, 0.0f};
}

// The quad of one line: moved by the alignment, rounded to whole pixels,
// and taken to the columns of its image that fall within the view's width.
TitleLinePart placeLine(TitleVertex* v, const CTitleObject& title, const QFontMetrics& fm, const QString& text, float x,
                        float y, int viewWidth)
{
    // The quad is filled in even without text, so the subtitle's vertices always start at index 4.
    if (text.isEmpty()) {
        setQuad(v, x, y, x, y);
        return {};
    }
    const QSize size = fm.size(Qt::TextSingleLine, text);
    const float width = float(fm.horizontalAdvance(text));
    const float height = float(fm.height());
    if (title.horizontalAlign() == TitleAlignCenter)
        x -= width / 2.0f;
    else if (title.horizontalAlign() == TitleAlignRight)
        x -= width;
    if (title.verticalAlign() == TitleAlignMiddle)
        y -= height / 2.0f;
    else if (title.verticalAlign() == TitleAlignTop)
        y -= height;
    x = std::roundf(x);
    y = std::roundf(y);
    const float left = std::max(x, 0.0f);
    const float right = std::min(x + float(size.width()), float(std::max(viewWidth, 0)));
    // Wholly beside the view (or at no place a float tells).
    if (!(right > left)) {
        setQuad(v, x, y, x, y);
        return {};
    }
    setQuad(v, left, y, right, y + float(size.height()));
    return {int(left - x), int(right - left)};
}

// The caller owns the texture; CRenderTitle deletes it in Clear.
QOpenGLTexture* textureOf(const QImage& image)
{
    auto* texture = new QOpenGLTexture(image, QOpenGLTexture::DontGenerateMipMaps);
    texture->setMinificationFilter(QOpenGLTexture::Nearest);
    texture->setMagnificationFilter(QOpenGLTexture::Nearest);
    return texture;
}

} // namespace

TitleLayout layoutTitle(const CTitleObject& title, const QFont& font, int w, int h)
{
    TitleLayout layout{};
    const QFontMetrics fm(font);
    const float x = float((title.originX() + title.offsetX()) * double(w));
    const float y = float((title.originY() + title.offsetY()) * double(h));
    layout.title = CTitleObject::lineShown(title.displayedTitle(), w, h);
    layout.subtitle = CTitleObject::lineShown(title.displayedSubtitle(), w, h);
    layout.titlePart = placeLine(layout.vertices, title, fm, layout.title, x, y, w);
    // The subtitle stands one font height below the title, a subtraction as y points up. Both
    // lines start from the same unaligned x, so each is aligned by its own width.
    layout.subtitlePart = placeLine(layout.vertices + 4, title, fm, layout.subtitle, x, y - float(fm.height()), w);
    return layout;
}

// The part must have a positive width, as a QImage without columns is null and cannot be painted
// on; Build checks this first.
QImage paintTitleLine(const QString& text, const QFont& font, const QColor& colour, const TitleLinePart& part)
{
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
    QImage image(QSize(part.width, size.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    // Drawing at minus the first column brings that column to the image's left edge. The y given
    // to drawText is the baseline, hence the ascent.
    painter.drawText(-part.from, painter.fontMetrics().ascent(), text);
    painter.end();
    return image;
}

CRenderTitle::CRenderTitle(QOpenGLFunctions_2_0* gl) : mGl(gl), mVertexBuffer(QOpenGLBuffer::VertexBuffer) {}

CRenderTitle::~CRenderTitle() { Clear(); }

// Resetting the pointers makes isEmpty true and lets Clear run again without harm, as it does when
// the destructor follows an earlier call.
void CRenderTitle::Clear()
{
    delete mTitleTexture;
    mTitleTexture = nullptr;
    delete mSubtitleTexture;
    mSubtitleTexture = nullptr;
    if (mVertexBuffer.isCreated())
        mVertexBuffer.destroy();
    if (mVertexArray.isCreated())
        mVertexArray.destroy();
}

void CRenderTitle::Build(CObjectTitle* title, const QFont& font, int width, int height)
{
    // The cast gives null for a null title or one of another type, and then nothing is built.
    if (auto* t = dynamic_cast<CTitleObject*>(title))
        Build(*t, font, width, height);
}

void CRenderTitle::Build(const CTitleObject& title, const QFont& font, int width, int height)
{
    if (title.isHidden())
        return;
    mLayout = layoutTitle(title, font, width, height);
    if (mLayout.titlePart.width > 0)
        mTitleTexture = textureOf(paintTitleLine(mLayout.title, font, title.color(), mLayout.titlePart));
    if (mLayout.subtitlePart.width > 0)
        mSubtitleTexture = textureOf(paintTitleLine(mLayout.subtitle, font, title.color(), mLayout.subtitlePart));
    if (!mVertexBuffer.isCreated())
        mVertexBuffer.create();
    mVertexBuffer.bind();
    mVertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    mVertexBuffer.allocate(mLayout.vertices, int(sizeof(mLayout.vertices)));
    mVertexBuffer.release();
    if (!mVertexArray.isCreated())
        mVertexArray.create();
    // The attribute calls take their data from the buffer bound at that moment and are recorded in
    // the bound vertex array, so both must be bound first. Draw then binds the vertex array alone.
    mVertexArray.bind();
    mVertexBuffer.bind();
    mGl->glEnableVertexAttribArray(0);
    mGl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_TRUE, GLsizei(sizeof(TitleVertex)), nullptr);
    mGl->glEnableVertexAttribArray(3);
    mGl->glVertexAttribPointer(3, 2, GL_FLOAT, GL_TRUE, GLsizei(sizeof(TitleVertex)),
                               reinterpret_cast<const void*>(quintptr(2 * sizeof(float))));
    mVertexArray.release();
    mVertexBuffer.release();
}

// The program argument is not used; drawing runs with whichever program is already bound.
void CRenderTitle::Draw(Zp5d::CShaderProgram*) { Draw(); }

void CRenderTitle::Draw()
{
    if (isEmpty())
        return;
    // These states are not restored afterwards, so later drawing that needs the depth test has to
    // enable it again.
    mGl->glPolygonMode(GL_FRONT, GL_FILL);
    mGl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mGl->glEnable(GL_BLEND);
    mGl->glEnable(GL_CULL_FACE);
    mGl->glDisable(GL_DEPTH_TEST);
    mGl->glDisable(GL_POLYGON_OFFSET_FILL);
    mVertexArray.bind();
    if (mTitleTexture) {
        // ResetTextureUnit makes the previously active texture unit active again after the call.
        mTitleTexture->bind(kTitleTextureUnit, QOpenGLTexture::ResetTextureUnit);
        mGl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        mTitleTexture->release(kTitleTextureUnit, QOpenGLTexture::ResetTextureUnit);
    }
    if (mSubtitleTexture) {
        mSubtitleTexture->bind(kTitleTextureUnit, QOpenGLTexture::ResetTextureUnit);
        mGl->glDrawArrays(GL_TRIANGLE_STRIP, 4, 4);
        mSubtitleTexture->release(kTitleTextureUnit, QOpenGLTexture::ResetTextureUnit);
    }
    mVertexArray.release();
}

TitleRenderer* makeTitleRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderTitle(gl); }

} // namespace Zp3d
