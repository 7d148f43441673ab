// The first frame of a freshly loaded view in pieces, each on its own turn
// of the event loop, so that opening a large structure never holds the
// window still for the length of a whole first frame: the framebuffers (the
// canvas's storage made meanwhile by the window's canvas maker), the
// renderers but the regions, the regions in slices, then draws of a few
// primitives each into a tiny target that have the driver compile what the
// frame needs in its states (each run of the draw pass, the overlays, the
// picture's way onto the widget), then the frame itself: the first run in
// parts of a share of its primitives, then the second run with the overlays.
// Meanwhile the view shows its background; the complete picture is shown
// once it is whole and is the one a frame made in one go draws (a draw cut
// in consecutive parts with the same state gives the same fragments).
#include <zp3d/view/view3d.h>

#include <zp3d/render/render_model.h>
#include <zp3d/render/render_preferences.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/framebuffers.h>
#include <framework/worker/guithread.h>

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <iterator>
#include <memory>

namespace Zp3d {

namespace {

// The sides of the target the warm-up draws go to: small, so the driver's
// work that follows the pixels is left out, and a power of two only where
// the view's side is one, as a software driver compiles its reads of a
// texture (the canvas, put on the widget) per that.
constexpr int kWarmUpPowerOfTwoSide = 16;
constexpr int kWarmUpOtherSide = 17;
// How long a turn of the start-up waits for the canvas the window's maker
// makes: short beside the 50 ms a turn may take.
constexpr int kCanvasWaitMs = 10;
// The primitives each draw of a warm-up sends.
constexpr long long kWarmUpPrimitives = 4;
// The warm-up draws of a turn start within this many milliseconds of it.
constexpr qint64 kWarmUpTurnMs = 8;

int warmUpSide(int side)
{
    return side > 0 && (side & (side - 1)) == 0 ? kWarmUpPowerOfTwoSide : kWarmUpOtherSide;
}

} // namespace

void View::renderBackground(int w, int h)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    // The canvas is not waited for: the resolve target shows the background
    // until it is there.
    ensureFramebuffers(w, h, 0);
    gl->clearColor(preferenceBackgroundColor());
    if (canvasFits(w, h)) {
        mCanvas->bind();
        gl->glViewport(0, 0, w, h);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mCanvas->release();
    }
    // The resolve target gets the same background (what resolving the canvas
    // would give), so that it can stand in while the frame is drawn.
    mResolve->bind();
    gl->glClear(GL_COLOR_BUFFER_BIT);
    mResolve->release();
    mResolveBehind = false;
    ++mBackgrounds;
    setDirty(false);
}

long long View::warmUp(WarmUp what, int w, int h, long long draw, long long count)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    const int tw = warmUpSide(w);
    const int th = warmUpSide(h);
    // The frame's own canvas format: the driver compiles per state, stencil
    // use included.
    const std::unique_ptr<QOpenGLFramebufferObject> target(newCanvas(tw, th));
    if (!target->isValid() || !target->bind())
        return 0;
    gl->glViewport(0, 0, tw, th);
    gl->clearColor(preferenceBackgroundColor());
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The driver compiles per state, whatever the count: a few primitives
    // of the draw do, not every vertex of the model.
    DrawShare few;
    few.perDraw = kWarmUpPrimitives;
    few.firstDraw = draw;
    few.lastDraw = draw + count;
    const ScopedDrawShare scoped(&few);
    switch (what) {
    case WarmUp::MarkRun:
    case WarmUp::UncoveredRun:
        drawPass(target.get(), w, h, what == WarmUp::MarkRun ? 0 : 1);
        endDrawPasses(target.get());
        break;
    case WarmUp::Overlays:
        drawOverlays();
        break;
    case WarmUp::Present:
        target->release();
        gl->preparePicturePresent(target.get());
        break;
    }
    // The compile happens in this turn, not in the frame's.
    gl->glFinish();
    if (target->isBound())
        target->release();
    return few.draws;
}

struct View::StartUpRun {
    enum Stage { Framebuffers, Renderers, Regions, WarmUps, FirstRun, SecondRun };
    std::size_t sliceBytes = 0;
    long long firstRunPrimitives = 0;
    Stage stage = Framebuffers;
    int warmUps = 0;
    long long warmUpDraw = 0;
    // The draws the next warm-up sends.
    long long warmUpDraws = 1;
    unsigned backgrounds = 0;
    bool clearedCanvas = false;
    long long firstRunDrawn = 0;
};

void View::startUp(std::size_t sliceBytes, long long firstRunPrimitives)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    if (!gl || width() <= 0 || height() <= 0 || !mScene->structureObject() || mScene->isHidden())
        return;
    StartUpRun run;
    run.sliceBytes = sliceBytes;
    run.firstRunPrimitives = firstRunPrimitives;
    const std::shared_ptr<bool> alive = mAlive;
    mStartingUp = true;
    Zp5d::runInTurns([&, this] {
        // Closed meanwhile (a remote request): nothing is left to do.
        if (!*alive)
            return true;
        const StartUpTurn turn = startUpTurn(run);
        if (turn == StartUpTurn::Again)
            return false;
        // The frame, when not drawn in the pieces, comes in one go with the
        // next paint.
        mHoldPicture = false;
        mStartingUp = false;
        if (turn == StartUpTurn::Drawn)
            requestUpdate();
        else
            repaint();
        return true;
    });
}

View::StartUpTurn View::startUpTurn(StartUpRun& run)
{
    const int w = width();
    const int h = height();
    // Changed meanwhile (resized, another display): the next frame builds
    // what is needed in one go.
    const bool changed = run.stage != StartUpRun::Framebuffers && run.stage != StartUpRun::Renderers
                         && (mScene->sceneChanged() || mScene->regionsChanged() || !mScene->structureObject());
    if (changed || w <= 0 || h <= 0) {
        if (mRegion)
            mRegion->clear();
        mScene->setRegionsChanged(true);
        return StartUpTurn::LeftToPaint;
    }
    viewManager()->makeGLContextCurrent();
    switch (run.stage) {
    case StartUpRun::Framebuffers:
        orderCanvas(w, h);
        renderBackground(w, h);
        run.stage = StartUpRun::Renderers;
        return StartUpTurn::Again;
    case StartUpRun::Renderers:
        if (mRegion)
            mRegion->setDeferredBuild(true);
        prepareRenderers(w, h);
        if (mRegion)
            mRegion->setDeferredBuild(false);
        run.stage = StartUpRun::Regions;
        return StartUpTurn::Again;
    case StartUpRun::Regions:
        if (!mRegion || mRegion->continueBuild(run.sliceBytes))
            run.stage = StartUpRun::WarmUps;
        return StartUpTurn::Again;
    case StartUpRun::WarmUps:
        return startUpWarmUps(run, w, h);
    case StartUpRun::FirstRun:
        return startUpFirstRun(run, w, h);
    case StartUpRun::SecondRun:
        break;
    }
    return startUpSecondRun(run, w, h);
}

View::StartUpTurn View::startUpWarmUps(StartUpRun& run, int w, int h)
{
    // A draw after another until the turn has had its time: each new state
    // costs the driver a compile.
    const WarmUp order[] = {WarmUp::MarkRun, WarmUp::UncoveredRun, WarmUp::Overlays, WarmUp::Present};
    // Each warm-up goes through the whole pass, whose draws (one a region)
    // may come by the ten thousand: the draws it sends double from one
    // warm-up of the pass to the next, so that the pass is warmed up in a
    // few goes through it rather than one a draw (a pass for each draw took
    // time squared in the regions). The first draws go one or two a
    // warm-up; a state first met among the draws of a later warm-up is
    // compiled in that warm-up's turn.
    QElapsedTimer turn;
    turn.start();
    do {
        const long long draws = warmUp(order[run.warmUps], w, h, run.warmUpDraw, run.warmUpDraws);
        run.warmUpDraw += run.warmUpDraws;
        run.warmUpDraws *= 2;
        if (run.warmUpDraw < draws)
            continue;
        run.warmUpDraw = 0;
        run.warmUpDraws = 1;
        if (++run.warmUps == int(std::size(order))) {
            run.stage = StartUpRun::FirstRun;
            break;
        }
    } while (turn.elapsed() < kWarmUpTurnMs);
    return StartUpTurn::Again;
}

View::StartUpTurn View::startUpFirstRun(StartUpRun& run, int w, int h)
{
    // What render() does, the first run in parts of about
    // firstRunPrimitives primitives, each on a turn of its own; the resolve
    // target's background is shown until the picture is whole. The canvas
    // made ahead is waited for a little per turn.
    Zp5d::CAbstractViewManager* gl = viewManager();
    if (!run.clearedCanvas) {
        // The canvas cleared on a turn of its own: the driver's threads
        // write every sample of it.
        if (!ensureFramebuffers(w, h, kCanvasWaitMs))
            return StartUpTurn::Again;
        if (!mResolve || mResolve->size() != QSize(w, h))
            renderBackground(w, h);
        mHoldPicture = true;
        run.backgrounds = mBackgrounds;
        beginCanvasFrame(w, h);
        prepareRenderers(w, h);
        mCanvas->release();
        gl->glFinish();
        run.clearedCanvas = true;
        return StartUpTurn::Again;
    }
    // A paint meanwhile drew the background over what was drawn, or one is
    // due: that paint draws the frame.
    if (mBackgrounds != run.backgrounds || isDirty() || !canvasFits(w, h))
        return StartUpTurn::LeftToPaint;
    mCanvas->bind();
    gl->glViewport(0, 0, w, h);
    gl->glEnable(GL_DITHER);
    DrawShare part;
    part.from = run.firstRunDrawn;
    part.to = run.firstRunDrawn + std::max<long long>(1, run.firstRunPrimitives);
    {
        const ScopedDrawShare scoped(&part);
        drawPass(mCanvas, w, h, 0);
    }
    endDrawPasses(mCanvas);
    mCanvas->release();
    gl->glFinish();
    run.firstRunDrawn = part.to;
    if (part.counted <= part.to)
        run.stage = StartUpRun::SecondRun;
    return StartUpTurn::Again;
}

View::StartUpTurn View::startUpSecondRun(StartUpRun& run, int w, int h)
{
    // A paint meanwhile drew the background over the first run, or one is
    // due: that paint draws the frame.
    if (mBackgrounds != run.backgrounds || isDirty() || !canvasFits(w, h))
        return StartUpTurn::LeftToPaint;
    Zp5d::CAbstractViewManager* gl = viewManager();
    mCanvas->bind();
    gl->glViewport(0, 0, w, h);
    gl->glEnable(GL_DITHER);
    drawPass(mCanvas, w, h, 1);
    endDrawPasses(mCanvas);
    drawOverlays();
    gl->glFinish();
    endCanvasFrame();
    return StartUpTurn::Drawn;
}

} // namespace Zp3d
