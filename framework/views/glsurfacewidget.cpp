/*
 * Runs a subclass's GL drawing on an offscreen surface and puts the result on the widget as a
 * raster image. A paint first offers its painter to paintPlain(); when that declines, render()
 * fits the framebuffer, calls paintGL() and reads the pixels into m_picture, which is then drawn.
 * The context is made by the first resize, paint or grab that needs it, and initializeGL() runs
 * right then, before a framebuffer exists. A failure to make the context is remembered and not
 * tried again.
 */
#include <framework/views/glsurfacewidget.h>

#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <utility>

namespace Zp5d {

namespace {

// GL_MESA_pack_invert's switch: glReadPixels packs the top row first.
constexpr GLenum kPackInvertMesa = 0x8758;

} // namespace

GLSurfaceWidget::GLSurfaceWidget(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers every pixel with the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

GLSurfaceWidget::~GLSurfaceWidget()
{
    if (!m_context)
        return;
    // Freeing the framebuffer's GL objects needs their context current, so it goes first. The
    // surface goes last because the context was made current on it.
    m_context->makeCurrent(m_surface.get());
    m_framebuffer.reset();
    m_context->doneCurrent();
    m_context.reset();
    m_surface.reset();
}

bool GLSurfaceWidget::isValid() const { return m_initialized && m_context && m_context->isValid(); }

bool GLSurfaceWidget::initialize()
{
    if (m_initialized)
        return true;
    // One failure is final, so the warning is written once and not again with each paint.
    if (m_failed)
        return false;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(QSurfaceFormat::defaultFormat());
    // The share context takes effect only in create(), so it has to be set before that call.
    context->setShareContext(QOpenGLContext::globalShareContext());
    auto surface = std::make_unique<QOffscreenSurface>();
    if (!context->create()) {
        m_failed = true;
        qWarning("The views' OpenGL context could not be made");
        return false;
    }
    // The surface takes the format the context really got, which can differ from the one asked
    // for; makeCurrent() needs the two to be compatible.
    surface->setFormat(context->format());
    surface->create();
    if (!context->makeCurrent(surface.get())) {
        m_failed = true;
        qWarning("The views' OpenGL context could not be made current");
        return false;
    }
    m_context = std::move(context);
    m_surface = std::move(surface);
    m_packInverted = m_context->hasExtension(QByteArrayLiteral("GL_MESA_pack_invert"));
    // Set before initializeGL(), so that makeCurrent() and isValid() already work when the
    // subclass calls them from there.
    m_initialized = true;
    initializeGL();
    return true;
}

void GLSurfaceWidget::fitFramebuffer()
{
    // At least 1 by 1, as a framebuffer cannot have a zero side. The size is in device pixels: a
    // widget of 200 by 100 at ratio 1.5 gets 300 by 150.
    const QSize size = this->size().expandedTo(QSize(1, 1)) * devicePixelRatioF();
    if (m_framebuffer && m_framebuffer->size() == size)
        return;
    m_context->makeCurrent(m_surface.get());
    m_framebuffer.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // Without samples glReadPixels can read the framebuffer directly; a multisampled one would
    // have to be resolved first.
    format.setSamples(0);
    m_framebuffer = std::make_unique<QOpenGLFramebufferObject>(size, format);
    m_framebuffer->bind();
    m_context->functions()->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_context->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLSurfaceWidget::makeCurrent()
{
    // Nothing before the first resize or grab made the context.
    if (!m_initialized)
        return;
    m_context->makeCurrent(m_surface.get());
    if (m_framebuffer)
        m_framebuffer->bind();
}

void GLSurfaceWidget::doneCurrent()
{
    if (m_context)
        m_context->doneCurrent();
}

GLuint GLSurfaceWidget::defaultFramebufferObject() const { return m_framebuffer ? m_framebuffer->handle() : 0; }

QSurfaceFormat GLSurfaceWidget::format() const
{
    return m_context ? m_context->format() : QSurfaceFormat::defaultFormat();
}

GLenum GLSurfaceWidget::textureFormat() const
{
    return m_framebuffer ? m_framebuffer->format().internalTextureFormat() : 0;
}

void GLSurfaceWidget::render()
{
    if (!initialize())
        return;
    // Comes after initialize() because it uses the context unchecked. makeCurrent() must still
    // follow, since fitFramebuffer() returns without binding anything when the size is unchanged.
    fitFramebuffer();
    makeCurrent();
    QOpenGLFunctions* f = m_context->functions();
    const QSize size = m_framebuffer->size();
    // paintGL starts on the whole framebuffer, as the toolkit's GL widget has it.
    f->glViewport(0, 0, size.width(), size.height());
    paintGL();
    // Whatever paintGL left bound, the picture is the widget's framebuffer.
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer->handle());
    // The read below writes straight into this image, so its size must equal the framebuffer's.
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_RGB32);
    // The words 0xAARRGGBB of the image are the bytes B, G, R, A. GL gives
    // the bottom row first unless the driver turns the rows as it packs.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (m_packInverted)
        f->glPixelStorei(kPackInvertMesa, GL_TRUE);
    f->glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, m_picture.bits());
    // Pixel store state stays with the context, so the switch is turned off again for reads the
    // subclass makes itself.
    if (m_packInverted)
        f->glPixelStorei(kPackInvertMesa, GL_FALSE);
    else
        m_picture = std::move(m_picture).mirrored();
    m_picture.setDevicePixelRatio(devicePixelRatioF());
}

QImage GLSurfaceWidget::grabFramebuffer()
{
    if (!size().isEmpty() && initialize()) {
        QImage plain(size() * devicePixelRatioF(), QImage::Format_RGB32);
        plain.setDevicePixelRatio(devicePixelRatioF());
        QPainter painter(&plain);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (paintPlain(painter))
            return plain;
    }
    render();
    if (m_picture.isNull())
        return QImage();
    // Opaque: the framebuffer's alpha is not the picture's.
    QImage copy = m_picture.copy();
    for (int y = 0; y < copy.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            row[x] |= 0xff000000u;
    }
    return copy;
}

void GLSurfaceWidget::paintEvent(QPaintEvent* event)
{
    if (size().isEmpty())
        return;
    QPainter painter(this);
    // Opaque pixels, copied as they are.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (initialize() && paintPlain(painter)) {
        QMetaObject::invokeMethod(this, &GLSurfaceWidget::frameSwapped, Qt::QueuedConnection);
        return;
    }
    render();
    if (m_picture.isNull())
        return;
    const QRect area = event->rect();
    // The source rectangle is in picture pixels: at ratio 2 the area at 10, 10 of 50 by 20 reads
    // from 20, 20 a piece of 100 by 40.
    const qreal ratio = m_picture.devicePixelRatio();
    painter.drawImage(area, m_picture,
                      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    QMetaObject::invokeMethod(this, &GLSurfaceWidget::frameSwapped, Qt::QueuedConnection);
}

void GLSurfaceWidget::resizeEvent(QResizeEvent* event)
{
    if (event->size().isEmpty() || !initialize())
        return;
    fitFramebuffer();
    makeCurrent();
    // Gets the widget's logical size, whereas the viewport set before paintGL() is in device
    // pixels.
    resizeGL(width(), height());
    update();
}

} // namespace Zp5d
