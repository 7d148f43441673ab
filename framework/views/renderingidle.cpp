/*
 * Clears a throwaway offscreen surface in the global share context and waits for the GL to finish.
 */
#include <framework/views/renderingidle.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace Zp5d {

void finishQueuedRendering()
{
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared)
        return;
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!surface.isValid() || !shared->makeCurrent(&surface))
        return;
    QOpenGLFunctions* gl = shared->functions();
    // Gives glFinish a scene to wait for; without a drawing command nothing might be queued.
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glFinish();
    shared->doneCurrent();
}

} // namespace Zp5d
