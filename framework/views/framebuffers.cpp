/*
 * Builds off-screen framebuffers for drawing and copying, and prepares the costly storage of
 * canvases on a second thread. A canvas wraps two renderbuffers in a framebuffer object, whichever
 * thread made the renderbuffers. The maker keeps a queue: order() adds an entry and starts the
 * thread, serve() fills the entry with renderbuffer names, and take() removes it and builds the
 * canvas around them in the caller's context. Only renderbuffers cross over, because GL contexts
 * do not share framebuffer objects. One mutex guards the queue and its flags, one condition
 * variable wakes both sides, and storage is made with the mutex released.
 */
#include <framework/views/framebuffers.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <system_error>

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

// Sets no texture target or colour format: with samples above zero Qt draws into renderbuffers,
// not a texture, and its default colour format applies. Eight is a request; a driver that offers
// fewer samples gives its own maximum.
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
    // If the driver refuses the size or format the result is still an object, not null; its
    // isValid() then tells.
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

namespace Zp5d {

namespace {

// What a framebuffer object of the canvas's kind asks for: eight bits a
// colour channel, packed depth and stencil.
constexpr GLenum kCanvasColourFormat = GL_RGBA8;
constexpr GLenum kCanvasDepthStencilFormat = GL_DEPTH24_STENCIL8;

// Two renderbuffers with storage of the size, in the current context.
void makeStorage(const QSize& size, int samples, GLuint& colour, GLuint& depthStencil)
{
    // Storage goes to whatever renderbuffer is bound, so each name is bound before its call. The
    // binding ends at 0 and is not put back to what it was.
    QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
    GLuint names[2] = {0, 0};
    f->glGenRenderbuffers(2, names);
    f->glBindRenderbuffer(GL_RENDERBUFFER, names[0]);
    f->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, kCanvasColourFormat, size.width(), size.height());
    f->glBindRenderbuffer(GL_RENDERBUFFER, names[1]);
    f->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, kCanvasDepthStencilFormat, size.width(),
                                        size.height());
    f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    colour = names[0];
    depthStencil = names[1];
}

} // namespace

// Source and target must have equal sizes when either framebuffer is multisampled, or GL refuses
// the copy.
void blitColour(GLuint target, const QRect& targetRect, GLuint source, const QRect& sourceRect)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* f = context->extraFunctions();
    GLint previous = 0;
    // This reads the draw binding. The last line binds it to both the draw and the read target, so
    // a different read framebuffer bound before the call is not brought back.
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const GLuint defaultFramebuffer = context->defaultFramebufferObject();
    // The default framebuffer is asked of the context because under a QOpenGLWidget it is not name
    // 0.
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, source ? source : defaultFramebuffer);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target ? target : defaultFramebuffer);
    // GL wants the far edges exclusive, so they are position plus width or height: x 10 and width
    // 5 give 10 to 15. QRect::right() would give 14 and lose a column.
    f->glBlitFramebuffer(sourceRect.x(), sourceRect.y(), sourceRect.x() + sourceRect.width(),
                         sourceRect.y() + sourceRect.height(), targetRect.x(), targetRect.y(),
                         targetRect.x() + targetRect.width(), targetRect.y() + targetRect.height(),
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

// The samples are taken as given, so they must be the number the storage was really made with, as
// take() passes them.
CanvasFramebuffer::CanvasFramebuffer(GLuint colour, GLuint depthStencil, const QSize& size, int samples)
    : mColour(colour), mDepthStencil(depthStencil), mSize(size), mSamples(samples)
{
    attach();
}

// The sample count is clamped first, since asking for storage with more than the driver's maximum
// is a GL error.
CanvasFramebuffer::CanvasFramebuffer(const QSize& size, int samples) : mSize(size), mSamples(samplesFor(samples))
{
    makeStorage(mSize, mSamples, mColour, mDepthStencil);
    attach();
}

void CanvasFramebuffer::attach()
{
    QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
    GLint previous = 0;
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    f->glGenFramebuffers(1, &mFramebuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthStencil);
    // Depth and stencil share one packed renderbuffer, which is therefore attached at both points.
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepthStencil);
    // Missing names or an empty size make the canvas invalid whatever the driver says of the
    // framebuffer. An invalid canvas still owns its names and deletes them in the destructor.
    mValid = mColour && mDepthStencil && !mSize.isEmpty() &&
             f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

CanvasFramebuffer::~CanvasFramebuffer()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return; // the context went first, and its objects with it
    QOpenGLExtraFunctions* f = context->extraFunctions();
    f->glDeleteFramebuffers(1, &mFramebuffer);
    const GLuint names[2] = {mColour, mDepthStencil};
    f->glDeleteRenderbuffers(2, names);
}

bool CanvasFramebuffer::bind()
{
    if (!mValid)
        return false;
    QOpenGLContext::currentContext()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    return true;
}

bool CanvasFramebuffer::release()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    // Works for an invalid canvas too, as it uses nothing of the canvas itself.
    context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
    return true;
}

bool CanvasFramebuffer::isBound() const
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Without the check for 0, a canvas with no framebuffer would count as bound whenever
    // framebuffer 0 is.
    if (!context || !mFramebuffer)
        return false;
    GLint bound = 0;
    context->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return GLuint(bound) == mFramebuffer;
}

int CanvasFramebuffer::samplesFor(int wanted)
{
    GLint most = 0;
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Asked for 8 where the driver's most is 4, this gives 4; a negative wish gives 0. serve()
    // clamps in the same way.
    return std::max(0, std::min(wanted, int(most)));
}

CanvasMaker::CanvasMaker() : mShare(QOpenGLContext::currentContext())
{
    // With no context to share, order() does nothing and take() returns null at once.
    if (!mShare)
        mBroken = true;
}

CanvasMaker::~CanvasMaker()
{
    // The thread's context is current on the surface, so the thread must have ended before the
    // surface is deleted.
    stop();
    delete mSurface;
}

void CanvasMaker::stop()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        // No thread is started again; callers make their own canvases.
        mBroken = true;
    }
    // The lock is released before the join: the thread needs the mutex to see mStop and to finish,
    // and holding it here would hang both. A canvas being made is completed first, so this can
    // wait that long. A second call finds nothing to join.
    mChanged.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void CanvasMaker::order(const QSize& size, int samples)
{
    if (size.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mBroken)
        return;
    // One entry at most exists per size and samples, whether waiting, being made or done. Ordering
    // a forgotten one again before the thread drops it revives it, with any storage it already
    // has.
    for (Made& m : mOrders)
        if (m.size == size && m.samples == samples) {
            m.forgotten = false;
            return;
        }
    if (!mSurface) {
        // Made here: a surface belongs to the window's thread.
        mSurface = new QOffscreenSurface;
        mSurface->setFormat(mShare->format());
        mSurface->create();
    }
    Made m;
    m.size = size;
    // The number asked for is kept unclamped, because take() and forget() look an order up by it.
    // Asked for 8 where 4 is the most, the entry keeps samples 8 and later gets got 4.
    m.samples = samples;
    mOrders.push_back(m);
    if (!mThread.joinable()) {
        try {
            // The entry is queued before the thread starts, so a thread that gets no context finds
            // it and marks it done. The mutex is still held here; serve() can touch the queue only
            // after this method returns.
            mThread = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            // No thread to be had (no memory for its stack): as after stop(),
            // callers make their own canvases.
            mOrders.pop_back();
            mBroken = true;
            return;
        }
    }
    mChanged.notify_all();
}

std::unique_ptr<CanvasFramebuffer> CanvasMaker::take(const QSize& size, int samples, int waitMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    auto find = [&] {
        return std::find_if(mOrders.begin(), mOrders.end(), [&](const Made& m) {
            return m.size == size && m.samples == samples && !m.forgotten;
        });
    };
    // The wait also ends when the order is absent or the maker is broken, so a caller never waits
    // for something that cannot come.
    auto ready = [&] {
        const auto at = find();
        return mBroken || at == mOrders.end() || at->done;
    };
    if (waitMs < 0)
        mChanged.wait(lock, ready);
    else if (!mChanged.wait_for(lock, std::chrono::milliseconds(waitMs), ready))
        return nullptr;
    // Looked up again because the wait releases the mutex, and the queue may have changed
    // meanwhile.
    const auto at = find();
    if (at == mOrders.end() || !at->done)
        return nullptr;
    const Made m = *at;
    mOrders.erase(at);
    // The entry is copied and removed, so this call alone owns the names and the GL work below
    // needs no lock.
    lock.unlock();
    // Zero names mark an order the thread could not fill.
    if (!m.colour || !m.depthStencil)
        return nullptr;
    // Gets the samples really given, not those asked for. From here the canvas owns the
    // renderbuffers, so returning null below also deletes them.
    auto canvas = std::make_unique<CanvasFramebuffer>(m.colour, m.depthStencil, m.size, m.got);
    if (!canvas->isValid())
        return nullptr;
    return canvas;
}

void CanvasMaker::forget(const QSize& size, int samples)
{
    {
        // Only marks the entry: the thread may be making its storage at this moment with the mutex
        // released, and still looks for the entry afterwards.
        std::lock_guard<std::mutex> lock(mMutex);
        for (Made& m : mOrders)
            if (m.size == size && m.samples == samples)
                m.forgotten = true; // the thread gives it back
    }
    mChanged.notify_all();
}

bool CanvasMaker::isComing(const QSize& size, int samples) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A finished canvas counts until it is taken. Once the maker is broken the answer is false,
    // whatever the queue holds.
    return !mBroken && std::any_of(mOrders.begin(), mOrders.end(), [&](const Made& m) {
        return m.size == size && m.samples == samples && !m.forgotten;
    });
}

int CanvasMaker::made() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mMade;
}

void CanvasMaker::serve()
{
    // Created on this thread because a QOpenGLContext belongs to the thread it is made on. Sharing
    // with the window's context makes the renderbuffer names valid in both.
    QOpenGLContext context;
    context.setFormat(mShare->format());
    context.setShareContext(mShare);
    const bool usable = context.create() && context.makeCurrent(mSurface);
    std::unique_lock<std::mutex> lock(mMutex);
    if (!usable) {
        mBroken = true;
        // Marked done with zero names, so a take() already waiting wakes and returns null.
        for (Made& m : mOrders)
            m.done = true;
        mChanged.notify_all();
        return;
    }
    QOpenGLExtraFunctions* f = context.extraFunctions();
    for (;;) {
        auto waiting = [](const Made& m) { return !m.done && !m.forgotten; };
        // Forgotten entries wake the thread as well, otherwise their storage would stay until the
        // next order.
        mChanged.wait(lock, [&] {
            return mStop || std::any_of(mOrders.begin(), mOrders.end(),
                                        [&](const Made& m) { return waiting(m) || m.forgotten; });
        });
        if (mStop)
            break;
        // What nobody will take goes back first.
        for (auto m = mOrders.begin(); m != mOrders.end();) {
            if (!m->forgotten) {
                ++m;
                continue;
            }
            const GLuint names[2] = {m->colour, m->depthStencil};
            if (m->colour || m->depthStencil)
                f->glDeleteRenderbuffers(2, names);
            m = mOrders.erase(m);
        }
        const auto at = std::find_if(mOrders.begin(), mOrders.end(), waiting);
        // Happens when the thread woke only to give back forgotten storage.
        if (at == mOrders.end())
            continue;
        // Copied because at may not be used once the mutex is released: order() and take() change
        // the deque, which invalidates its iterators.
        const QSize size = at->size;
        const int wanted = at->samples;
        // Released for the slow part, so that the window's thread can go on ordering, asking and
        // taking finished canvases.
        lock.unlock();
        GLint most = 0;
        f->glGetIntegerv(GL_MAX_SAMPLES, &most);
        const int samples = std::max(0, std::min(wanted, int(most)));
        GLuint colour = 0, depthStencil = 0;
        makeStorage(size, samples, colour, depthStencil);
        // The first clear touches every page here rather than in the window's first frame.
        GLuint framebuffer = 0;
        f->glGenFramebuffers(1, &framebuffer);
        f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        const bool complete = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            f->glViewport(0, 0, size.width(), size.height());
            f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // This framebuffer served only the check and the clear; the renderbuffers live on, and
        // take() attaches them to one of its own.
        f->glDeleteFramebuffers(1, &framebuffer);
        if (!complete) {
            const GLuint names[2] = {colour, depthStencil};
            f->glDeleteRenderbuffers(2, names);
            // The zeros carry the failure to take() through the entry, which is marked done all
            // the same.
            colour = depthStencil = 0;
        }
        // Made before another context uses them.
        f->glFinish();
        lock.lock();
        // The order is still there: only a done one is taken.
        for (auto m = mOrders.begin(); m != mOrders.end(); ++m)
            if (!m->done && m->size == size && m->samples == wanted) {
                // One forgotten meanwhile is given back with the next turn.
                m->colour = colour;
                m->depthStencil = depthStencil;
                m->got = samples;
                m->done = true;
                break;
            }
        ++mMade;
        mChanged.notify_all();
    }
    // What nobody took goes with the thread's context.
    for (Made& m : mOrders) {
        const GLuint names[2] = {m.colour, m.depthStencil};
        if (m.colour || m.depthStencil)
            f->glDeleteRenderbuffers(2, names);
    }
    // Emptied so that a later take() finds no order and cannot hand out deleted names.
    mOrders.clear();
    lock.unlock();
    context.doneCurrent();
}

} // namespace Zp5d
