#pragma once
// What the cut-plane window's flat view shows: the slice and the tool it was
// cut with (both borrowed from the 3D scene the window is bound to), a copy
// of that scene's display settings, and the view's own region legend,
// contour legend and title. The preview renderer builds from it.

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/scene/scene_camera.h>

#include <QString>

#include <memory>

namespace Zp3d {

class CContourLegendObject;
class CDisplayMode;
class CObjectCutplaneTool;
class CRegionLegendObject;
class CTitleObject;
class CutplaneView;
class Slice;

// The view box of the preview: the slice bounds with wider margins on the
// left (room for the vertical axis) and at the top (the horizontal axis).
struct PreviewViewBox {
    double minU, minV, maxU, maxV;
    double width() const { return maxU - minU; }
    double height() const { return maxV - minV; }
};
PreviewViewBox previewViewBox(const BoundingBox2D& bounds);

// Slice bounds narrower or lower than this are widened from their minimum,
// so the projection of a cut that is only a line stays finite.
constexpr double kMinimumPreviewExtent = 1e-6;

class CutplaneScene {
public:
    explicit CutplaneScene(CutplaneView* owner);
    CutplaneScene(const CutplaneScene&) = delete;
    CutplaneScene& operator=(const CutplaneScene&) = delete;
    virtual ~CutplaneScene();

    // A different slice forgets the held pair first; a non-null one is kept
    // with its tool and titles the view "Cut Plane from " and the file name.
    // Always marks the scene dirty.
    void setSlice(Slice* newSlice, CObjectCutplaneTool* newTool);
    // Copies the contour and draw settings and derives the colouring; does
    // not mark the scene dirty.
    void copyDisplaySettings(const CDisplayMode& mode);
    // The slice's 2D bounds, each side at least kMinimumPreviewExtent; empty
    // without a slice or for a hidden one.
    BoundingBox2D bounds() const;
    // The position of the contoured quantity in the slice's quantity table; -1
    // without a slice or such a quantity.
    int contourQuantityIndex() const;
    // The contour switch and draw mode of the slice's own scene, else the copies.
    bool contoursOn() const;
    int sliceDrawMode() const;

    bool dirty = true;
    CutplaneView* view;
    Slice* slice = nullptr;
    CObjectCutplaneTool* tool = nullptr;
    std::unique_ptr<CRegionLegendObject> regionLegend;
    std::unique_ptr<CContourLegendObject> contourLegend;
    std::unique_ptr<CTitleObject> title;
    std::unique_ptr<SceneProjection> projection;
    QString titleText;
    QString subtitleText;
    QString contourQuantity;
    double maxValue = 0.0;
    double minValue = 0.0;
    int limitSelection = 0;
    int mapping = 2;
    int contourType = 0;
    int palette = 2;
    int colourCount = 30;
    bool autoMax = true;
    bool autoMin = true;
    int drawMode = 0;
    int meshMode = 0;
    int regionColourType = 0;
    int colouring = 2;
    // Whether copyDisplaySettings saw contours on (the fallback of contoursOn).
    bool contourDisplayOn = false;
};

} // namespace Zp3d
