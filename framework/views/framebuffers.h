#pragma once
// Off-screen framebuffers in the three formats the views render into; the
// caller owns the result. Needs a current context. Beside them the canvas a
// 3D view draws its frames into, whose storage a thread of the window's own
// makes ahead (CanvasMaker).

#include <QSize>
#include <qopengl.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QRect;

namespace Zp5d {

// Single-sampled RGB8 colour texture, no depth: a resolve target.
QOpenGLFramebufferObject* NewFramebufferRgb8NoDepth(int width, int height);
// Eight samples with depth: a canvas to draw into and resolve from.
QOpenGLFramebufferObject* NewFramebufferMultisample8(int width, int height);
// Single-sampled RGB8 colour texture with depth.
QOpenGLFramebufferObject* NewFramebufferRgb8(int width, int height);

// Copies the colour of a rectangle of one framebuffer (GL names; 0 the
// current context's default) into a rectangle of another; the framebuffer
// bound before stays bound.
void blitColour(GLuint target, const QRect& targetRect, GLuint source, const QRect& sourceRect);

// A multisampled framebuffer of two renderbuffers, RGBA8 colour and packed
// depth with stencil (the formats a framebuffer object of that kind gets),
// made in the current context around renderbuffers that any context of its
// share group made. Deleted with a context of that group current.
class CanvasFramebuffer {
public:
    // Takes the renderbuffers (deleted with the canvas).
    CanvasFramebuffer(GLuint colour, GLuint depthStencil, const QSize& size, int samples);
    // Makes the renderbuffers here, in the current context.
    CanvasFramebuffer(const QSize& size, int samples);
    ~CanvasFramebuffer();
    CanvasFramebuffer(const CanvasFramebuffer&) = delete;
    CanvasFramebuffer& operator=(const CanvasFramebuffer&) = delete;

    bool isValid() const { return mValid; }
    GLuint handle() const { return mFramebuffer; }
    // The size of its storage; a view may draw into a smaller corner of it.
    QSize size() const { return mSize; }
    int samples() const { return mSamples; }
    bool bind();
    // Binds the current context's default framebuffer.
    bool release();
    bool isBound() const;

    // The samples a multisampled canvas of the current context gets when asked for wanted.
    static int samplesFor(int wanted);

private:
    void attach();

    GLuint mFramebuffer = 0;
    GLuint mColour = 0;
    GLuint mDepthStencil = 0;
    QSize mSize;
    int mSamples = 0;
    bool mValid = false;
};

// Makes the storage of canvases ahead, on a thread of its own in a context
// that shares the window's: the driver's clearing of a canvas's fresh memory
// (a quarter of a second for a software driver at a window's size) then
// never holds the window still. Made and used on the window's thread with
// its context current.
class CanvasMaker {
public:
    // Shares the current context; its thread starts with the first order.
    CanvasMaker();
    // Gives back what was made and not taken; ends the thread.
    ~CanvasMaker();
    CanvasMaker(const CanvasMaker&) = delete;
    CanvasMaker& operator=(const CanvasMaker&) = delete;

    // Starts making a canvas of the size unless one of it is made or on its way.
    void order(const QSize& size, int samples);
    // A canvas of the size and samples made ahead, waiting at most waitMs
    // milliseconds for one on its way (-1: as long as it takes); null when
    // none was ordered, it is not ready in time, or the thread cannot make
    // one (then the caller makes its own).
    std::unique_ptr<CanvasFramebuffer> take(const QSize& size, int samples, int waitMs);
    // Drops an order nobody will take (the thread gives back what it made).
    void forget(const QSize& size, int samples);
    // Whether a canvas of the size is ordered (made or on its way).
    bool isComing(const QSize& size, int samples) const;
    // Canvases made by the thread so far.
    int made() const;
    // Ends the thread for good (before a process ends without unwinding:
    // its GL context must not outlive the toolkit's globals).
    void stop();

private:
    struct Made {
        QSize size;
        int samples = 0; // asked for
        int got = 0;     // what the driver gives
        bool forgotten = false;
        GLuint colour = 0;
        GLuint depthStencil = 0;
        bool done = false;
    };
    void serve();

    QOpenGLContext* mShare = nullptr;
    QOffscreenSurface* mSurface = nullptr;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Made> mOrders; // in order; each done once made (with zero names when it failed)
    bool mStop = false;
    bool mBroken = false;
    int mMade = 0;
    std::thread mThread;
};

} // namespace Zp5d
