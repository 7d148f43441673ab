#pragma once
// What the cut-plane window asks of the flat view it shows its slice in. The
// flat view is a widget of its own library; whoever builds it installs a
// maker here, and every window made afterwards places the view made by it in
// its preview frame. Without a maker the frame stays empty and the window
// works without a flat view.

#include <framework/registry/registry.h>

#include <functional>

class QWidget;

namespace Zp3d {

class CDisplayMode;
class CObjectCutplaneTool;
class Slice;

class CutplanePreview {
public:
    virtual ~CutplanePreview() = default;
    // The widget that goes into the frame's grid layout. The window deletes
    // it when another flat view takes its place and when the window goes;
    // this object must live as long as the widget (simplest: the widget
    // implements this interface).
    virtual QWidget* widget() = 0;
    // The contour, draw-mode and region-colour settings of the bound view.
    virtual void copyDisplaySettings(const CDisplayMode& mode) = 0;
    // The slice and the tool it was cut with (null and null: nothing to
    // show); the next paint rebuilds everything, also for the same slice.
    virtual void setSlice(Slice* slice, CObjectCutplaneTool* tool) = 0;
    // Schedules a repaint.
    virtual void repaint() = 0;
};

// Makes the flat view for a window's preview frame (the parent).
using CutplanePreviewMaker = std::function<CutplanePreview*(QWidget* parent)>;
struct CutplanePreviewKind {
    using Provider = CutplanePreviewMaker;
    static constexpr const char* name = "zp3d.cutplane-preview";
};
// Provides the maker; returns the one before. An empty one leaves the frame empty.
CutplanePreviewMaker setCutplanePreviewMaker(CutplanePreviewMaker maker);
CutplanePreviewMaker cutplanePreviewMaker();

} // namespace Zp3d
