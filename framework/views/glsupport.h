#pragma once
// What the views' drawing needs of the driver beyond the OpenGL 2.0 functions:
// every view quad and the welcome word live in vertex-array objects, and the
// multisampled pictures reach their textures by framebuffer blits. A 2.0
// driver without them would pass the version check and then draw nothing.

namespace Zp5d {

struct GLFrameSupport {
    bool vertexArrays = false;
    bool framebufferBlit = false;
    // Of the current context; all false without one.
    static GLFrameSupport query();
};

// True when nothing is missing; otherwise false after writing what is missing
// and the driver's identification strings to standard error.
bool checkGLFrameSupport(const GLFrameSupport& support);

} // namespace Zp5d
