#pragma once
// The four tool windows (cut plane, markers, probe, ruler) that all 3D views
// share: made one at a time the first time their kind is shown, at most one
// visible, kept with their state until the 3D plug-in goes.

#include <zp3d/view/view_services.h>

#include <array>

class QWidget;

namespace Zp3d {

class View;

class ToolWindows {
public:
    // Null until the plug-in made it and again after it destroyed it.
    static ToolWindows* instance();
    // Makes the holder when there is none; the windows come later.
    static ToolWindows* create(QWidget* mainWindow);
    // Deletes the markers, ruler, cut-plane and probe windows, then the holder.
    static void destroy();

    // The window of a kind, or null before its first showing (and for other kinds).
    CToolWindow* window(int kind) const;
    // Hides every other window, makes this one on first use, shows and raises
    // it; null when no maker is installed.
    CToolWindow* show(int kind);
    // Hides the window when it exists.
    void close(int kind);
    // The window's set-view when it exists and is visible (the probe window's
    // with move kind 0); nothing otherwise.
    void refresh(int kind, View* view);

    ToolWindows(const ToolWindows&) = delete;
    ToolWindows& operator=(const ToolWindows&) = delete;

private:
    explicit ToolWindows(QWidget* mainWindow) : mMainWindow(mainWindow) {}
    ~ToolWindows();

    QWidget* mMainWindow;
    std::array<CToolWindow*, kToolWindowCount> mWindows{};
};

// Whether the window of a kind exists and is visible.
bool isToolWindowShown(int kind);

} // namespace Zp3d
