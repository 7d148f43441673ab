/*
 * Asks the current OpenGL context whether it offers vertex array objects and framebuffer blits,
 * and reports what is missing. The query fills a plain value and the check decides from that value
 * alone, asking the driver again just for the strings it prints. Without a current context the
 * query answers false to both, and the report prints empty strings.
 */
#include <framework/views/glsupport.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cstdio>

namespace Zp5d {

namespace {

const char* glText(QOpenGLFunctions* functions, GLenum name)
{
    // A null table and a null answer from the driver both end as an empty string, because printing
    // null through %s is undefined.
    const GLubyte* text = functions ? functions->glGetString(name) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

GLFrameSupport GLFrameSupport::query()
{
    GLFrameSupport support;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return support;
    // Vertex arrays are core from version 3.0 on, so the extension names decide only below that,
    // as on a 2.1 context.
    const bool version3 = context->format().majorVersion() >= 3;
    support.vertexArrays = version3 || context->hasExtension("GL_ARB_vertex_array_object")
        || context->hasExtension("GL_APPLE_vertex_array_object")
        || context->hasExtension("GL_OES_vertex_array_object");
    support.framebufferBlit = QOpenGLFramebufferObject::hasOpenGLFramebufferBlit();
    return support;
}

bool checkGLFrameSupport(const GLFrameSupport& support)
{
    if (support.vertexArrays && support.framebufferBlit)
        return true;
    if (!support.vertexArrays)
        std::fprintf(stderr, "FATAL: Graphics driver does not support vertex array objects\n");
    if (!support.framebufferBlit)
        std::fprintf(stderr, "FATAL: Graphics driver does not support framebuffer blits\n");
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions* functions = context ? context->functions() : nullptr;
    std::fprintf(stderr, "GL_VENDOR=\"%s\"\n", glText(functions, GL_VENDOR));
    std::fprintf(stderr, "GL_RENDERER=\"%s\"\n", glText(functions, GL_RENDERER));
    std::fprintf(stderr, "GL_VERSION=\"%s\"\n", glText(functions, GL_VERSION));
    std::fprintf(stderr, "GL_SHADING_LANGUAGE_VERSION=\"%s\"\n", glText(functions, GL_SHADING_LANGUAGE_VERSION));
    return false;
}

} // namespace Zp5d
