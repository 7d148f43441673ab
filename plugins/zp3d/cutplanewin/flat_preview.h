#pragma once
// The cut-plane window's flat view: the slice drawn flat by CutplaneView,
// placed in the window's preview frame through the window's preview maker.

#include <zp3d/cutplanewin/cutplane_preview.h>

#include <zp3d/cutview/cutplane_view.h>

namespace Zp3d {

class FlatCutplanePreview : public CutplaneView, public CutplanePreview {
public:
    explicit FlatCutplanePreview(QWidget* parent) : CutplaneView(parent) {}

    QWidget* widget() override { return this; }
    void copyDisplaySettings(const CDisplayMode& mode) override { CutplaneView::copyDisplaySettings(mode); }
    void setSlice(Slice* slice, CObjectCutplaneTool* tool) override { CutplaneView::setSlice(slice, tool); }
    void repaint() override { update(); }
};

// Makes every cut-plane window made afterwards show its slice flat.
void installFlatCutplanePreview();

} // namespace Zp3d
