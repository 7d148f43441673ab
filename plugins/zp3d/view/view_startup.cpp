// The first frame of a freshly loaded view in pieces, each on its own turn
// of the event loop, so that opening a large structure never holds the
// window still for the length of a whole first frame: the framebuffers, the
// renderers but the regions, the regions in slices, then one draw into a
// tiny target that has the driver compile what the programs need in this
// frame's states. Meanwhile the view shows its background; the complete
// picture comes with the next paint and is the one a frame made in one go
// draws.
#include "view3d.h"

#include <render_preferences.h>

#include <abstractviewmanager.h>
#include <framebuffers.h>
#include <guithread.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <memory>

namespace Zp3d {

namespace {

// The side of the target the warm-up draw goes to: the driver's work that
// follows the pixels is left out, what follows the states is not.
constexpr int kWarmUpSide = 16;

} // namespace

void View::renderBackground(int w, int h)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    ensureFramebuffers(w, h);
    mCanvas->bind();
    gl->glViewport(0, 0, w, h);
    gl->clearColor(preferenceBackgroundColor());
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mCanvas->release();
    canvasDrawn();
    setDirty(false);
}

void View::warmUpPrograms(int w, int h, bool overlays)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    // The frame's own canvas format and runs of the draw pass: the driver
    // compiles per state, stencil use included.
    const std::unique_ptr<QOpenGLFramebufferObject> target(newCanvas(kWarmUpSide, kWarmUpSide));
    if (!target->isValid() || !target->bind())
        return;
    gl->glViewport(0, 0, kWarmUpSide, kWarmUpSide);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (overlays) {
        drawOverlays();
    } else {
        drawPasses(target.get(), w, h);
    }
    // The compile happens in this turn, not in the frame's.
    gl->glFinish();
    target->release();
}

void View::startUp(std::size_t sliceBytes)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    if (!gl || width() <= 0 || height() <= 0 || !mScene->structureObject() || mScene->isHidden())
        return;
    enum Stage { Framebuffers, Renderers, Regions, Scene, Overlays };
    Stage stage = Framebuffers;
    const std::shared_ptr<bool> alive = mAlive;
    mStartingUp = true;
    Zp5d::runInTurns([&, this] {
        // Closed meanwhile (a remote request): nothing is left to do.
        if (!*alive)
            return true;
        const int w = width();
        const int h = height();
        // Changed meanwhile (resized, another display): the next frame
        // builds what is needed in one go.
        const bool changed = stage != Framebuffers && stage != Renderers &&
                             (mScene->sceneChanged() || mScene->regionsChanged() || !mScene->structureObject());
        if (changed || w <= 0 || h <= 0) {
            if (mRegion)
                mRegion->clear();
            mScene->setRegionsChanged(true);
            mStartingUp = false;
            repaint();
            return true;
        }
        gl->makeGLContextCurrent();
        switch (stage) {
        case Framebuffers:
            renderBackground(w, h);
            stage = Renderers;
            return false;
        case Renderers:
            if (mRegion)
                mRegion->setDeferredBuild(true);
            prepareRenderers(w, h);
            if (mRegion)
                mRegion->setDeferredBuild(false);
            stage = Regions;
            return false;
        case Regions:
            if (!mRegion || mRegion->continueBuild(sliceBytes))
                stage = Scene;
            return false;
        case Scene:
            warmUpPrograms(w, h, false);
            stage = Overlays;
            return false;
        case Overlays:
            warmUpPrograms(w, h, true);
            break;
        }
        mStartingUp = false;
        repaint();
        return true;
    });
}

} // namespace Zp3d
