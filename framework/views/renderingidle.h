#pragma once
// The end of a process whose contexts share one (Qt::AA_ShareOpenGLContexts):
// Mesa's software rasterizer, shared by every context of a screen, joins
// its threads when the display closes, at the application's end. A scene
// that a context flushed without waiting for it and that is still queued
// then leaves one thread at a barrier that the others, told to end, never
// reach: the exit hangs (seen under load).

namespace Zp5d {

// Draws and waits for a scene of its own in the contexts' shared one, which
// comes after every queued one, so the rasterizer is idle before the display
// closes; nothing without a shared context. Run as the application goes
// (qAddPostRoutine): the windows and their contexts are gone, the display and
// the shared context not yet. The program registers it as its application
// starts (CAppController); a process that makes the shared context on an
// application of its own registers it too.
void finishQueuedRendering();

} // namespace Zp5d
