/*
 * Paints the line into a small image on the CPU, uploads it as a texture and draws it on a quad of
 * the same size in window pixels. The end points and the mode must be set before Build, which does
 * nothing while the mode is off. Draw depends only on the texture, so it shows the last build
 * until Clear drops it. Building, drawing and clearing all touch GL objects and need the context
 * current.
 */
#include <zp3d/render/render_rubber_band.h>

#include <zp3d/scene/scene_services.h>

#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>
#include <QPainter>

#include <algorithm>

namespace Zp3d {

namespace {

constexpr int kFloatsPerVertex = 4;
constexpr int kQuadVertices = 4;
constexpr int kVertexStride = kFloatsPerVertex * int(sizeof(float));

} // namespace

CRenderRubberBand::CRenderRubberBand(QOpenGLFunctions_2_0* functions)
    : gl(functions), mVertexBuffer(QOpenGLBuffer::VertexBuffer)
{
}

// The texture is owned through a raw pointer. Its GL object can be freed only while a suitable
// context is current.
CRenderRubberBand::~CRenderRubberBand()
{
    delete mTexture;
    mVertexArray.destroy();
    mVertexBuffer.destroy();
}

void CRenderRubberBand::setLine(const QPoint& start, const QPoint& end)
{
    mStartX = start.x();
    mStartY = start.y();
    mEndX = end.x();
    mEndY = end.y();
}

// The end points and the last image stay; only the mode and the GL objects are reset. Nulling the
// pointer prevents a second delete and makes Draw return early.
void CRenderRubberBand::Clear()
{
    mMode = 0;
    delete mTexture;
    mTexture = nullptr;
    if (mVertexBuffer.isCreated())
        mVertexBuffer.destroy();
    if (mVertexArray.isCreated())
        mVertexArray.destroy();
}

void CRenderRubberBand::Build()
{
    if (mMode == 0)
        return;
    const int a = std::min(mStartX, mEndX);
    const int b = std::max(mStartX, mEndX);
    const int c = std::min(mStartY, mEndY);
    const int d = std::max(mStartY, mEndY);
    // Both end pixels belong to the line, hence the +1. A drag from (10, 20) to (14, 26) gives a 5
    // by 7 image, and equal end points give 1 by 1.
    mImage = QImage(b - a + 1, d - c + 1, QImage::Format_ARGB32);
    // A new QImage has undefined contents; the transparent fill lets the scene show around the
    // line.
    mImage.fill(QColor(0, 0, 0, 0));
    {
        // The inner scope ends the painter before the image is handed to the texture.
        QPainter p(&mImage);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(preferenceForegroundColor(), 1, Qt::SolidLine));
        p.drawLine(mStartX - a, mStartY - c, mEndX - a, mEndY - c);
    }
    delete mTexture;
    mTexture = new QOpenGLTexture(mImage, QOpenGLTexture::DontGenerateMipMaps);
    mTexture->setMinificationFilter(QOpenGLTexture::Nearest);
    mTexture->setMagnificationFilter(QOpenGLTexture::Nearest);

    // Image row 0 at the bottom: the image's rows count upwards like the window's.
    const float x0 = float(a), x1 = float(b + 1), y0 = float(c), y1 = float(d + 1);
    // Strip order is lower left, upper left, lower right, upper right. In the example above the
    // quad spans x 10 to 15 and y 20 to 27, so one texel falls on one pixel.
    const float v[kQuadVertices * kFloatsPerVertex] = {x0, y0, 0.0f, 0.0f, x0, y1, 0.0f, 1.0f,
                                                       x1, y0, 1.0f, 0.0f, x1, y1, 1.0f, 1.0f};
    std::copy(std::begin(v), std::end(v), mVertices);
    // The vertex array and buffer are created on the first build and reused; after Clear the next
    // build makes them again.
    if (!mVertexArray.isCreated())
        mVertexArray.create();
    mVertexArray.bind();
    if (!mVertexBuffer.isCreated())
        mVertexBuffer.create();
    mVertexBuffer.bind();
    mVertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    mVertexBuffer.allocate(mVertices, int(sizeof(mVertices)));
    // Attribute 0 takes the position and 3 the texture coordinates. The bound vertex array records
    // both, so Draw needs only to bind it.
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_TRUE, kVertexStride, reinterpret_cast<const void*>(0));
    gl->glEnableVertexAttribArray(3);
    gl->glVertexAttribPointer(3, 2, GL_FLOAT, GL_TRUE, kVertexStride,
                              reinterpret_cast<const void*>(2 * sizeof(float)));
    mVertexArray.release();
    mVertexBuffer.release();
}

void CRenderRubberBand::Draw(Zp5d::CShaderProgram*)
{
    if (!mTexture)
        return;
    // The quad winds clockwise in window coordinates, so it is a back face:
    // culling goes off and back faces are filled too, whatever mode a mesh
    // draw left behind.
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The depth test stays off and blending on after this call, so later draws must set their own
    // state.
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glEnable(GL_BLEND);
    mVertexArray.bind();
    mTexture->bind(uint(kTextureUnit), QOpenGLTexture::ResetTextureUnit);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, kQuadVertices);
    mTexture->release(uint(kTextureUnit), QOpenGLTexture::ResetTextureUnit);
    mVertexArray.release();
}

RubberBandRenderer* makeRubberBandRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderRubberBand(gl); }

} // namespace Zp3d
