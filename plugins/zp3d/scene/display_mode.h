#pragma once
// The display settings of one scene: how regions are drawn, which derived
// displays are on, the contour and isosurface settings, the mesh cylinder,
// the quantity menu indices and a copy of the cut-plane parameters. Every
// user-visible setting changes through an undoable setter that notifies the
// subscribers (the scene first); the cut-plane block is written directly.

#include <zp3d/geometry/gdb_primitives.h>

#include <framework/journal/mapper.h>
#include <framework/settings/publisher.h>

#include <QString>

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class CDisplayMode;
class CObjectStruct;
class GDBStructure;

// The scene as its display mode sees it.
class DisplayModeOwner {
public:
    virtual ~DisplayModeOwner();
    // The geometry of the loaded structure; null before one is loaded.
    virtual const GDBStructure* displayedGeometry() const = 0;
    // The display mode is being destroyed: forget it.
    virtual void displayModeDestroyed(CDisplayMode* mode) = 0;
    // Undo or redo made the display mode anew: own it from now on.
    virtual void adoptDisplayMode(CDisplayMode* mode) = 0;
};

// The ten contour settings in the order setContourSettings applies them.
struct ContourSettings {
    QString dopingName;
    double maxImpurityValue = 0.0;
    double minImpurityValue = 0.0;
    int contourLimitSelectType = 0;
    int contourMappingType = 2;
    int contourType = 0;
    int contourPaletteType = 2;
    int contourNbrOfColors = 30;
    bool autoMaxLimit = true;
    bool autoMinLimit = true;
};

// The display mode's copy of the cut-plane parameters.
struct DisplayCutplane {
    int mode = 1; // 0 XY, 1 XZ, 2 YZ, 3 pan/pitch, 4 three points
    double pan = 0.0;
    double pitch = 90.0;
    double elevation = 1.0;
    double position = 0.0;
    MPPoint3d points[3] = {MPPoint3d(0, 0, 0), MPPoint3d(1, 0, 0), MPPoint3d(0, 1, 0)};
    bool reverseX = false;
    bool reverseY = false;
    bool swapXY = false;
    bool projectVectors = true;
    bool xAxisShown = true;
    bool yAxisShown = true;
    bool shown = false;
};

// Every setting of a display mode: what a deletion keeps to undo it.
struct DisplaySettings {
    bool contourDisplayOn = false;
    bool isosurfaceDisplayOn = false;
    bool planarStructDisplayOn = false;
    bool rayTraceDisplayOn = false;
    bool vectorDisplayOn = false;
    int drawMode = 0;
    int regionColorType = 0;
    int meshMode = 0;
    Point3d meshCylStart{0.0, 0.0, 0.0};
    Point3d meshCylEnd{1.0, 1.0, 1.0};
    double meshCylRadius = 1.0;
    ContourSettings contour;
    int isosurfaceImpMenuIndex = 0;
    double isosurfaceValue = 0.5;
    double isosurfaceMin = 0.0;
    double isosurfaceMax = 1.0;
    int isosurfaceDrawMode = 0;
    bool isosurfacePreview = true;
    int vecImpMenuIndex = 0;
    DisplayCutplane cutplane;
};

class CDisplayMode : public Zp5d::CPublisher, public Zp5d::Journal::CMapper<CDisplayMode> {
public:
    // Defaults everywhere; the project-vectors flag starts as the preference.
    // While the journal records (and the display mode has an owner that can
    // take it back) the creation is recorded.
    CDisplayMode(DisplayModeOwner* owner, Zp5d::Journal::CJournal* journal);
    // Tells the owner; records the deletion while the journal records.
    ~CDisplayMode() override;

    DisplayModeOwner* owner() const { return mOwner; }
    Zp5d::Journal::CJournal* journal() const { return mJournal; }
    const DisplaySettings& settings() const { return mS; }

    bool isContourDisplayOn() const { return mS.contourDisplayOn; }
    bool isIsosurfaceDisplayOn() const { return mS.isosurfaceDisplayOn; }
    bool isPlanarStructDisplayOn() const { return mS.planarStructDisplayOn; }
    bool isRayTraceDisplayOn() const { return mS.rayTraceDisplayOn; }
    bool isVectorDisplayOn() const { return mS.vectorDisplayOn; }
    int drawMode() const { return mS.drawMode; }
    int regionColorType() const { return mS.regionColorType; }
    int meshMode() const { return mS.meshMode; }
    const Point3d& meshCylStart() const { return mS.meshCylStart; }
    const Point3d& meshCylEnd() const { return mS.meshCylEnd; }
    double meshCylRadius() const { return mS.meshCylRadius; }
    const ContourSettings& contourSettings() const { return mS.contour; }
    const QString& dopingName() const { return mS.contour.dopingName; }
    double maxImpurityValue() const { return mS.contour.maxImpurityValue; }
    double minImpurityValue() const { return mS.contour.minImpurityValue; }
    int contourLimitSelectType() const { return mS.contour.contourLimitSelectType; }
    int contourMappingType() const { return mS.contour.contourMappingType; }
    int contourType() const { return mS.contour.contourType; }
    int contourPaletteType() const { return mS.contour.contourPaletteType; }
    int contourNbrOfColors() const { return mS.contour.contourNbrOfColors; }
    bool autoMaxLimit() const { return mS.contour.autoMaxLimit; }
    bool autoMinLimit() const { return mS.contour.autoMinLimit; }
    int isosurfaceImpMenuIndex() const { return mS.isosurfaceImpMenuIndex; }
    double isosurfaceValue() const { return mS.isosurfaceValue; }
    double isosurfaceMin() const { return mS.isosurfaceMin; }
    double isosurfaceMax() const { return mS.isosurfaceMax; }
    int isosurfaceDrawMode() const { return mS.isosurfaceDrawMode; }
    bool isosurfacePreview() const { return mS.isosurfacePreview; }
    int vecImpMenuIndex() const { return mS.vecImpMenuIndex; }

    // Written directly by the cut-plane window, the set-file readers and the
    // Cut Plane command; no step, no notification.
    DisplayCutplane& cutplane() { return mS.cutplane; }
    const DisplayCutplane& cutplane() const { return mS.cutplane; }

    // The undoable setters: false (nothing recorded, nobody notified) when the
    // value equals the current one.
    bool setContourDisplayOn(bool on);
    bool setIsosurfaceDisplayOn(bool on);
    bool setPlanarStructDisplayOn(bool on);
    bool setRayTraceDisplayOn(bool on);
    bool setVectorDisplayOn(bool on);
    bool setDrawMode(int mode);
    bool setRegionColorType(int type);
    bool setMeshMode(int mode);
    bool setMeshCylStart(const Point3d& point);
    bool setMeshCylEnd(const Point3d& point);
    bool setMeshCylRadius(double radius);
    bool setDopingName(const QString& name);
    bool setMaxImpurityValue(double value);
    bool setMinImpurityValue(double value);
    bool setContourLimitSelectType(int type);
    bool setContourMappingType(int type);
    bool setContourType(int type);
    bool setContourPaletteType(int type);
    bool setContourNbrOfColors(int count);
    bool setAutoMaxLimit(bool on);
    bool setAutoMinLimit(bool on);
    bool setIsosurfaceImpMenuIndex(int index);
    bool setIsosurfaceValue(double value);
    bool setIsosurfaceMin(double value);
    bool setIsosurfaceMax(double value);
    bool setIsosurfaceDrawMode(int mode);
    bool setIsosurfacePreview(bool on);
    bool setVecImpMenuIndex(int index);

    // The ten contour setters in order; true when any changed.
    bool setContourSettings(const ContourSettings& contour);
    // Every undoable setting but the contour block, through its setter.
    void applyUndoableSettings(const DisplaySettings& s);

    // Whether the name is one of the loaded structure's impurities.
    bool hasImpurityName(const QString& name) const;
    // A contoured quantity name that is empty or not in the impurity menu
    // becomes the menu's first name, directly (no step, no notification).
    void validateDopingName();
    // The impurity index of the contoured quantity; -1 without a structure,
    // with no impurities or when the name is absent.
    static int contouredImpurityId(const CDisplayMode& mode, const GDBStructure* geometry);
    // Run once when a structure is loaded: the contour block, the cut-plane
    // position, the vector menu index and the isosurface quantity, value and
    // range are set for it directly (no steps); then the subscribers are told.
    bool resetForStructure(CObjectStruct& structure);

    // Copies another display mode's settings (not the project-vectors flag);
    // the undoable ones through their setters. True when anything changed.
    bool assign(const CDisplayMode& other);

private:
    template <class M, class V>
    bool set(V& field, const V& value);

    DisplayModeOwner* mOwner;
    Zp5d::Journal::CJournal* mJournal;
    DisplaySettings mS;
};

} // namespace Zp3d
