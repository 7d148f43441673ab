#include <framework/views/tests/glcontext.h>
#include <framework/views/tests/testviews.h>

#include <framework/views/framebuffers.h>

#include <QOpenGLBuffer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>

#include <array>
#include <vector>

using namespace ZpTest;

namespace {

class ViewGL : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(manager.initializeOpenGLFunctions());
        program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                        "attribute vec2 a_position; attribute vec2 a_texcoord; varying vec2 t;"
                                        "void main() { t = a_texcoord; gl_Position = vec4(a_position, 0.0, 1.0); }");
        program.addShaderFromSourceCode(QOpenGLShader::Fragment, "varying vec2 t; void main() { gl_FragColor = vec4(t, 0.0, 1.0); }");
        ASSERT_TRUE(program.link());
        position = program.attributeLocation("a_position");
        texcoord = program.attributeLocation("a_texcoord");
    }

    std::array<float, 16> contents(QOpenGLBuffer* buffer)
    {
        std::array<float, 16> data{};
        buffer->bind();
        manager.glGetBufferSubData(GL_ARRAY_BUFFER, 0, 64, data.data());
        buffer->release();
        return data;
    }

    FakeManager manager;
    QOpenGLShaderProgram program;
    int position = -1;
    int texcoord = -1;
};

TEST_F(ViewGL, QuadsCoverTheViewAndItsThumbnail)
{
    View3D view(&manager, 400, 200);
    view.setupQuad(&program, position, texcoord);
    ASSERT_TRUE(view.frame()->quadBuffer->isCreated());
    EXPECT_EQ(contents(view.frame()->quadBuffer),
              (std::array<float, 16>{0, 0, 0, 1, 0, 200, 0, 0, 400, 0, 1, 1, 400, 200, 1, 0}));
    view.setupThumbnailQuad(&program, position, texcoord);
    EXPECT_EQ(contents(view.frame()->thumbnailBuffer),
              (std::array<float, 16>{0, 0, 0, 1, 0, 64, 0, 0, 128, 0, 1, 1, 128, 64, 1, 0}));

    // Rebuilding replaces the GL objects.
    view.resize(10, 20);
    view.setupQuad(&program, position, texcoord);
    EXPECT_EQ(contents(view.frame()->quadBuffer)[13], 20.0f);
    EXPECT_TRUE(view.frame()->quadArray->isCreated());
}

TEST_F(ViewGL, TwoDViewMakesItsTextureMirroredAtFirstThumbnail)
{
    View2D view(&manager, 4, 4, Qt::red, Qt::blue);
    EXPECT_EQ(view.textureId(), 0u);
    view.setupThumbnailQuad(&program, position, texcoord);
    EXPECT_EQ(view.renders, 1); // the never-drawn view was rendered first
    ASSERT_NE(view.textureId(), 0u);

    // Texture row 0 (v = 0, the bottom of the quad) holds the picture's bottom row.
    std::vector<unsigned char> pixels(4 * 4 * 4);
    manager.glBindTexture(GL_TEXTURE_2D, view.textureId());
    manager.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    manager.glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(pixels[0], 0);   // blue
    EXPECT_EQ(pixels[2], 255);
    const std::size_t topRow = 3 * 4 * 4;
    EXPECT_EQ(pixels[topRow], 255); // red
    EXPECT_EQ(pixels[topRow + 2], 0);

    // A later thumbnail keeps the texture; a full quad set-up remakes it.
    const GLuint texture = view.textureId();
    view.setDirty(true);
    view.setupThumbnailQuad(&program, position, texcoord);
    EXPECT_EQ(view.renders, 1);
    EXPECT_EQ(view.textureId(), texture);
    view.setupQuad(&program, position, texcoord);
    EXPECT_NE(view.textureId(), 0u);
}

// Each quad set-up shows the picture at hand, texel for texel as the image
// texture of the toolkit holds it (bottom row first, RGBA bytes), whether
// the texture is kept (same size) or made again (another size), with
// colours whose channels all differ so that a swapped pair shows.
TEST_F(ViewGL, TwoDViewTextureHoldsEachNewPicture)
{
    auto texels = [&](GLuint texture, int w, int h) {
        std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
        manager.glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = 0, height = 0;
        manager.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        manager.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        if (width == w && height == h)
            manager.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        else
            pixels.clear();
        manager.glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    };
    auto expected = [](const QImage& picture) {
        const QImage image = picture.mirrored().convertToFormat(QImage::Format_RGBA8888);
        std::vector<unsigned char> bytes;
        for (int y = 0; y < image.height(); ++y)
            bytes.insert(bytes.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 4);
        return bytes;
    };
    View2D view(&manager, 5, 3, QColor(10, 20, 30, 255), QColor(200, 150, 100, 40));
    view.setupQuad(&program, position, texcoord);
    ASSERT_NE(view.textureId(), 0u);
    EXPECT_EQ(texels(view.textureId(), 5, 3), expected(view.paintImage()));
    view.top = QColor(1, 2, 3);
    view.bottom = QColor(250, 128, 7);
    view.setupQuad(&program, position, texcoord);
    EXPECT_EQ(texels(view.textureId(), 5, 3), expected(view.paintImage())) << "same size";
    view.resize(7, 6);
    view.top = QColor(90, 80, 70, 60);
    view.setupQuad(&program, position, texcoord);
    EXPECT_EQ(texels(view.textureId(), 7, 6), expected(view.paintImage())) << "another size";
}

TEST_F(ViewGL, TwoDViewWithoutAPictureHasNoTexture)
{
    // A texture made from a null picture would have no storage: the GL would
    // sample it as black and the toolkit warn on every repaint.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });

    View2D view(&manager, 4, 4);
    view.nullPicture = true;
    view.setupQuad(&program, position, texcoord);
    EXPECT_EQ(view.textureId(), 0u);
    view.setupThumbnailQuad(&program, position, texcoord);
    EXPECT_EQ(view.textureId(), 0u);
    EXPECT_TRUE(view.frame()->thumbnailBuffer->isCreated());

    // A picture gives a texture; losing the picture again drops it.
    view.nullPicture = false;
    view.setupQuad(&program, position, texcoord);
    EXPECT_NE(view.textureId(), 0u);
    view.nullPicture = true;
    view.setupQuad(&program, position, texcoord);
    EXPECT_EQ(view.textureId(), 0u);

    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A canvas made ahead on the maker's thread is whole in the window's
// context: drawn into and resolved, it gives its colour; an order nobody
// takes is given back, and a canvas not ordered is not waited for.
TEST_F(GLTest, CanvasesMadeAheadOnTheMakersThread)
{
    QOpenGLFunctions* gl = context->functions();
    auto maker = std::make_unique<Zp5d::CanvasMaker>();
    const QSize size(40, 30);
    maker->order(size, 4);
    maker->order(size, 4); // once is enough
    EXPECT_TRUE(maker->isComing(size, 4));
    std::unique_ptr<Zp5d::CanvasFramebuffer> canvas = maker->take(size, 4, -1);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(maker->made(), 1);
    EXPECT_FALSE(maker->isComing(size, 4)) << "taken";
    EXPECT_EQ(canvas->size(), size);
    EXPECT_EQ(canvas->samples(), Zp5d::CanvasFramebuffer::samplesFor(4));
    ASSERT_TRUE(canvas->isValid());
    ASSERT_TRUE(canvas->bind());
    EXPECT_TRUE(canvas->isBound());
    gl->glViewport(0, 0, size.width(), size.height());
    gl->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    canvas->release();
    EXPECT_FALSE(canvas->isBound());
    // A corner of it, as a view that shrank shows it.
    const std::unique_ptr<QOpenGLFramebufferObject> resolved(Zp5d::NewFramebufferRgb8NoDepth(20, 10));
    Zp5d::blitColour(resolved->handle(), QRect(0, 0, 20, 10), canvas->handle(), QRect(0, 0, 20, 10));
    const QImage picture = resolved->toImage();
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(19, 9), QColor(Qt::red));
    EXPECT_EQ(maker->take(QSize(8, 8), 4, -1), nullptr) << "nothing ordered: no wait";

    maker->order(QSize(16, 16), 4);
    maker->forget(QSize(16, 16), 4);
    EXPECT_FALSE(maker->isComing(QSize(16, 16), 4));
    EXPECT_EQ(maker->take(QSize(16, 16), 4, 0), nullptr);
    // Ordered again, it comes.
    maker->order(QSize(16, 16), 4);
    EXPECT_NE(maker->take(QSize(16, 16), 4, -1), nullptr);
    maker.reset();
    canvas.reset();
}

} // namespace
