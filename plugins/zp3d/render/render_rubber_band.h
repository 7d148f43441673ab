#pragma once
// Zp3d::CRenderRubberBand: the line from a ruler drag's start to the pointer,
// painted 1 pixel wide into an image that just covers it and drawn as one
// screen-aligned quad over the scene, without depth test.

#include <zp3d/render/render_interfaces.h>

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>

class QOpenGLFunctions_2_0;
class QOpenGLTexture;

namespace Zp3d {

class CRenderRubberBand : public RubberBandRenderer {
public:
    static constexpr int kTextureUnit = 4;

    explicit CRenderRubberBand(QOpenGLFunctions_2_0* gl);
    CRenderRubberBand(const CRenderRubberBand&) = delete;
    CRenderRubberBand& operator=(const CRenderRubberBand&) = delete;
    ~CRenderRubberBand() override;

    // Window pixels with y from the bottom.
    void setLine(const QPoint& start, const QPoint& end) override;
    void setOn(bool on) override { mMode = on ? 1 : 0; }
    bool isOn() const override { return mMode == 1; }
    // Paints the line and uploads the quad while on (the view's size is not needed).
    void Update(int width, int height) override { (void)width, (void)height, Build(); }
    void Draw(Zp5d::CShaderProgram* program) override;
    // Off, and the texture, buffer and vertex array released; the caller has
    // made the view's context current.
    void release() override { Clear(); }

    void Build();
    void Clear();

    bool hasTexture() const { return mTexture != nullptr; }
    // The image of the last build (row 0 at the bottom of the quad).
    const QImage& image() const { return mImage; }
    // x, y, s, t of the four strip vertices of the last build.
    const float* vertices() const { return mVertices; }

private:
    QOpenGLFunctions_2_0* gl;
    QOpenGLBuffer mVertexBuffer;
    QOpenGLVertexArrayObject mVertexArray;
    QOpenGLTexture* mTexture = nullptr;
    QImage mImage;
    float mVertices[16] = {};
    int mStartX = 0, mStartY = 0, mEndX = 0, mEndY = 0;
    int mMode = 0;
};

RubberBandRenderer* makeRubberBandRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
