#pragma once
// The root of everything one 3D view shows: the display settings, camera and
// projection, the structure object with its materials and regions, axes,
// legends, title, markers and rulers, and on request the cut-plane tool with
// its slice, the probe marker and the preview isosurface. It turns a
// structure read from a file into these objects, answers the view's
// selection and box questions, applies the scene-wide commands and keeps the
// three flags that tell the view what to rebuild.

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/scene_camera.h>
#include <zp3d/scene/scene_object.h>
#include <zp3d/scene/scene_types.h>

#include <framework/settings/publisher.h>
#include <errorstatus/status.h>

#include <QString>

#include <vector>

class KDBStructure;

namespace Zp5d {
struct CommandLineRequest;
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class CObjectAxisContainer;
class CObjectCutplaneTool;
class CObjectIsosurface;
class CObjectLegend;
class CObjectMarkerContainer;
class CObjectRulerContainer;
class CObjectStruct;
class CObjectTitle;
class Slice;

// The view that owns a scene, as the scene sees it.
class SceneHost {
public:
    virtual ~SceneHost();
    // The view's undo journal, the journal of every object of the scene.
    virtual Zp5d::Journal::CJournal* journal() const = 0;
    // After a scene command: the selection indicator, the object browser, the
    // display-properties dialog and the tool windows.
    virtual void refreshAfterCommand() = 0;
    // The refinement levels a file request asks the view to draw.
    virtual void setRefinementLevels(int cuboidLevel, int resolutionLevel) = 0;
    // The View command Normalize.
    virtual bool isNormalized() const = 0;
};

class Scene : public CObject, public Zp5d::CSubscriber, public DisplayModeOwner {
public:
    explicit Scene(SceneHost* view);
    // A copy for a duplicated view: no cut plane, slice or preview isosurface.
    Scene(SceneHost* view, const Scene& source);
    ~Scene() override;

    int type() const override { return ObjectScene; }
    QString name() const override;
    const QPixmap* icon() const override;
    // Passes the value on to everything below, changed or not.
    void setHidden(bool hidden) override;

    // A change of the scene's own display mode rebuilds everything.
    void update(Zp5d::CPublisher* publisher) override;

    // DisplayModeOwner
    const GDBStructure* displayedGeometry() const override;
    void displayModeDestroyed(CDisplayMode* mode) override;
    void adoptDisplayMode(CDisplayMode* mode) override;

    // True when the structure was taken; a structure the geometry refuses is
    // reported once and leaves the scene without a structure object.
    bool loadStructure(const QString& fileName, KDBStructure* structure, const Zp5d::CommandLineRequest* request);

    // The structure's box in box mode 2, never flatter than kMinExtent on any axis.
    BoundingBox structureBoundingBox();
    // The box of everything the camera must show.
    BoundingBox sceneBoundingBox();

    void selectedObjects(std::vector<CObject*>& list) const;
    int selectedCount() const;
    void pickableObjects(std::vector<CObject*>& list) const;
    void clearSelection();

    // One undo step: the selected objects, or the scene's draw mode when none is.
    void applyDrawMode(int mode);
    // After a Show command: shows the scene when anything below is shown.
    bool showIfChildShown();
    // Edit > Reset Defaults; true when anything changed.
    bool resetDefaults();

    // Isosurfaces of the impurity at the menu index, one per material group.
    void addIsosurface(QKor::Error::Status& status, int menuIndex, double value, int drawMode, bool grey);
    bool updatePreviewIsosurface();
    bool removePreviewIsosurface();
    bool deleteIsosurface(CObjectIsosurface* isosurface);
    bool deleteIsosurfaceContainer(CObject* object);

    // The impurity menu, sorted or in file order by "/Miscellaneous/SortQuantity":
    // the impurity index of an entry (-1 outside the menu) and its name.
    int impurityIndex(int menuIndex) const;
    QString impurityName(int menuIndex) const;

    // A copy of the marker, sized to the structure; null removes it.
    void setProbeMarker(const ProbeMarker* marker);
    // Makes or moves the cut-plane tool and cuts a new slice.
    void setCutplane(const CutplaneSettings& settings);
    void removeCutplane();

    QKor::Error::Status saveStructure(const QString& fileName);

    // Fits the camera to the scene box.
    void resetCamera();
    // Fits the camera to the shown regions seen from a standard direction
    // (ShowFromDirection); nothing without a structure object.
    void showFrom(int direction);
    // The coordinate type in force: the preference's when chosen, else the structure's.
    int coordinateType() const;

    SceneHost* view() const { return mView; }
    Zp5d::Journal::CJournal* journal() const;
    CObjectStruct* structureObject() const { return mStructureObject; }
    // Set by the structure object when made and cleared when destroyed.
    void setStructureObject(CObjectStruct* structure) { mStructureObject = structure; }
    CObjectCutplaneTool* cutplaneTool() const { return mCutplaneTool; }
    // For the tool's own create and delete steps; a tool already there is deleted.
    void setCutplaneTool(CObjectCutplaneTool* tool);
    Slice* slice() const { return mSlice; }
    const ProbeMarker* probeMarker() const { return mProbeMarker; }
    // The view clears its dirty flag once the cursor is rebuilt.
    ProbeMarker* probeMarker() { return mProbeMarker; }
    CObjectRulerContainer* rulers() const { return mRulers; }
    CObjectIsosurface* previewIsosurface() const { return mPreviewIsosurface; }
    CObjectAxisContainer* axes() const { return mAxes; }
    CObjectLegend* regionLegend() const { return mRegionLegend; }
    CObjectLegend* contourLegend() const { return mContourLegend; }
    CObjectLegend* vectorLegend() const { return mVectorLegend; }
    // The slot of a legend kind (LegendKind); the legends' own create and
    // delete steps fill and clear it. The slot's previous legend is not deleted.
    void setLegend(int kind, CObjectLegend* legend);
    CObjectTitle* title() const { return mTitle; }
    CObjectMarkerContainer* markers() const { return mMarkers; }
    CDisplayMode* displayMode() const { return mDisplayMode; }
    SceneCamera& camera() { return mCamera; }
    SceneProjection& projection() { return mProjection; }
    float* lightDirections() { return mLightDirections; }
    SetFileState& setFileState() { return mSetFileState; }
    const QString& sceneTitle() const { return mSceneTitle; }
    const QString& sceneSubtitle() const { return mSceneSubtitle; }

    bool sceneChanged() const { return mSceneChanged; }
    bool cuboidsChanged() const { return mCuboidsChanged; }
    bool regionsChanged() const { return mRegionsChanged; }
    void setSceneChanged(bool changed) { mSceneChanged = changed; }
    void setCuboidsChanged(bool changed) { mCuboidsChanged = changed; }
    void setRegionsChanged(bool changed) { mRegionsChanged = changed; }
    // Sets all three.
    void markAll();

    // No structure box axis is flatter than this.
    static constexpr double kMinExtent = 1e-6;
    // The probe marker's size as a share of the structure box's radius.
    static constexpr double kProbeMarkerShare = 0.1;

private:
    void makeOverlays();
    // Centres (and when asked normalises) the box, turns it by the rotation and
    // backs the eye off until it fits.
    void fitCamera(const BoundingBox& box, const QMatrix4x4& rotation);
    void deletePreview();
    void deleteSlice();

    SceneHost* mView;
    CObjectStruct* mStructureObject = nullptr;
    CObjectCutplaneTool* mCutplaneTool = nullptr;
    Slice* mSlice = nullptr;
    ProbeMarker* mProbeMarker = nullptr;
    CObjectRulerContainer* mRulers = nullptr;
    CObjectIsosurface* mPreviewIsosurface = nullptr;
    CObjectAxisContainer* mAxes = nullptr;
    CObjectLegend* mRegionLegend = nullptr;
    CObjectLegend* mContourLegend = nullptr;
    CObjectLegend* mVectorLegend = nullptr;
    CObjectTitle* mTitle = nullptr;
    CObjectMarkerContainer* mMarkers = nullptr;
    CDisplayMode* mDisplayMode = nullptr;
    float mLightDirections[6] = {0, 0, 0, 0, 0, 0};
    SceneCamera mCamera;
    SceneProjection mProjection;
    SetFileState mSetFileState;
    QString mSceneTitle;
    QString mSceneSubtitle;
    bool mSceneChanged = true;
    bool mCuboidsChanged = true;
    bool mRegionsChanged = true;
};

} // namespace Zp3d
