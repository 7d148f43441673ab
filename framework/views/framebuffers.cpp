#include <framework/views/framebuffers.h>

#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>

namespace Zp5d {

namespace {

// The formats are made on first use and live until the process ends.
const QOpenGLFramebufferObjectFormat& rgb8NoDepth()
{
    static const QOpenGLFramebufferObjectFormat format = [] {
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        f.setTextureTarget(GL_TEXTURE_2D);
        f.setInternalTextureFormat(GL_RGB8);
        f.setMipmap(false);
        return f;
    }();
    return format;
}

const QOpenGLFramebufferObjectFormat& multisample8()
{
    static const QOpenGLFramebufferObjectFormat format = [] {
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::Depth);
        f.setSamples(8);
        f.setMipmap(false);
        return f;
    }();
    return format;
}

const QOpenGLFramebufferObjectFormat& rgb8()
{
    static const QOpenGLFramebufferObjectFormat format = [] {
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::Depth);
        f.setTextureTarget(GL_TEXTURE_2D);
        f.setInternalTextureFormat(GL_RGB8);
        f.setMipmap(false);
        return f;
    }();
    return format;
}

} // namespace

QOpenGLFramebufferObject* NewFramebufferRgb8NoDepth(int width, int height)
{
    return new QOpenGLFramebufferObject(width, height, rgb8NoDepth());
}

QOpenGLFramebufferObject* NewFramebufferMultisample8(int width, int height)
{
    return new QOpenGLFramebufferObject(width, height, multisample8());
}

QOpenGLFramebufferObject* NewFramebufferRgb8(int width, int height)
{
    return new QOpenGLFramebufferObject(width, height, rgb8());
}

} // namespace Zp5d
