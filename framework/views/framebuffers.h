#pragma once
// Off-screen framebuffers in the three formats the views render into; the
// caller owns the result. Needs a current context.

class QOpenGLFramebufferObject;

namespace Zp5d {

// Single-sampled RGB8 colour texture, no depth: a resolve target.
QOpenGLFramebufferObject* NewFramebufferRgb8NoDepth(int width, int height);
// Eight samples with depth: a canvas to draw into and resolve from.
QOpenGLFramebufferObject* NewFramebufferMultisample8(int width, int height);
// Single-sampled RGB8 colour texture with depth.
QOpenGLFramebufferObject* NewFramebufferRgb8(int width, int height);

} // namespace Zp5d
