/*
 * Keeps a single process-wide holder of the shared tool windows, one slot for each kind. A window
 * is made through the registry when it's first shown and then only hidden and shown again, so its
 * state survives closing. create must run before instance gives anything but null, and destroy
 * deletes the windows with the holder.
 */
#include <zp3d/view/tool_windows.h>

namespace Zp3d {

namespace {

ToolWindows* g_toolWindows = nullptr;

bool validKind(int kind) { return kind >= 0 && kind < kToolWindowCount; }

} // namespace

ToolWindows* ToolWindows::instance() { return g_toolWindows; }

ToolWindows* ToolWindows::create(QWidget* mainWindow)
{
    if (!g_toolWindows)
        g_toolWindows = new ToolWindows(mainWindow);
    return g_toolWindows;
}

void ToolWindows::destroy()
{
    // The global is cleared before the delete, so code running while the windows are destroyed
    // finds no holder instead of a half-destroyed one.
    ToolWindows* holder = g_toolWindows;
    g_toolWindows = nullptr;
    delete holder;
}

ToolWindows::~ToolWindows()
{
    for (int kind : {MarkersWindow, RulerWindow, CutplaneWindow, ProbeWindow}) {
        delete mWindows[size_t(kind)];
        mWindows[size_t(kind)] = nullptr;
    }
}

CToolWindow* ToolWindows::window(int kind) const { return validKind(kind) ? mWindows[size_t(kind)] : nullptr; }

CToolWindow* ToolWindows::show(int kind)
{
    if (!validKind(kind))
        return nullptr;
    for (int other = 0; other < kToolWindowCount; ++other)
        if (other != kind && mWindows[size_t(other)])
            mWindows[size_t(other)]->hide();
    // A reference into the array, so the new window is stored in its slot at once. If the maker is
    // absent or returns null the slot stays null and the next show tries again, but the other
    // windows are already hidden.
    CToolWindow*& window = mWindows[size_t(kind)];
    if (!window) {
        auto make = neighbour<ToolWindowMakerKind>(kind);
        if (!make)
            return nullptr;
        window = make(mMainWindow);
        if (!window)
            return nullptr;
    }
    window->show();
    window->raise();
    return window;
}

void ToolWindows::close(int kind)
{
    if (CToolWindow* w = window(kind))
        w->hide();
}

void ToolWindows::refresh(int kind, View* view)
{
    CToolWindow* w = window(kind);
    if (w && w->isVisible())
        w->SetView(view, 0);
}

bool isToolWindowShown(int kind)
{
    ToolWindows* holder = ToolWindows::instance();
    CToolWindow* w = holder ? holder->window(kind) : nullptr;
    return w && w->isVisible();
}

} // namespace Zp3d
