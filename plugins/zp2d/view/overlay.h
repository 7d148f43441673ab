#pragma once
// Zp2d::QtZpOverlay: Make Overlay and Split Overlay over the selected 2D
// views. Made for one command from the plug-in's monitor.

#include <vector>

namespace Zp5d {
class CAbstractViewManager;
class CView;
} // namespace Zp5d

namespace Zp2d {

class QtZpApp;

class QtZpOverlay {
public:
    explicit QtZpOverlay(QtZpApp* app) : m_app(app) {}

    // One new view whose plot holds every level of the selected plots;
    // `selected` gets the views it was made from. False after a refusal
    // (a message box says which), with nothing made.
    bool overlaySelected(Zp5d::CAbstractViewManager* manager, std::vector<Zp5d::CView*>& selected);
    // One new view per level of every selected plot.
    void splitSelected(Zp5d::CAbstractViewManager* manager);

    // Selections of at most this many levels can be overlaid.
    static constexpr int kLevelLimit = 256;

private:
    QtZpApp* m_app;
};

} // namespace Zp2d
