#pragma once
// The scene object of the loaded structure: it owns the geometry database,
// turns its material groups and regions into named and coloured material and
// region objects, owns what is derived from the structure (vector set, ray
// traces, isosurfaces), answers the structure's box per box mode through a
// one-entry cache, and copies single cells out for the probe window.

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/scene_object.h>

#include <zp3d/geometry/gdb_primitives.h>

#include <framework/journal/mapper.h>
#include <errorstatus/status.h>

#include <QColor>
#include <QString>

#include <vector>

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class CObjectIsosurface;
class CObjectIsosurfaceContainer;
class CObjectRayContainer;
class CObjectRegion;
class CObjectVectorSet;
class GDBElement;
class GDBFace;
class GDBStructure;
class ProbeCell;
class Scene;

class CObjectStruct : public CObject, public Zp5d::Journal::CMapper<CObjectStruct>, public MaterialOwner {
public:
    // Takes the geometry. Makes the material and region objects, the ray
    // container when there are rays, becomes the scene's structure object and
    // places the region labels.
    CObjectStruct(Scene* scene, GDBStructure* geometry, Zp5d::Journal::CJournal* journal);
    // A deep copy for a duplicated view's scene.
    CObjectStruct(Scene* scene, const CObjectStruct& source, Zp5d::Journal::CJournal* journal);
    ~CObjectStruct() override;

    int type() const override { return ObjectStruct; }
    QString name() const override;
    const QPixmap* icon() const override;
    // True when every material is hidden (also with none).
    bool isHidden() const override;
    void setHidden(bool hidden) override;

    void markRegionsChanged() override;

    // The union of the materials' boxes for the box mode. The box is kept and
    // renewed only when another mode is asked for than the last one computed;
    // mode 3 of a hidden structure is empty and leaves the kept box alone.
    BoundingBox boundingBox(int mode);
    BoundingBox rayBoundingBox() const;
    BoundingBox vectorBoundingBox() const;

    // Undoable: a mode other than DrawModeDefault becomes the scene's draw
    // mode; every material and region takes the mode.
    void applyDrawMode(int mode);
    void setTransparent(bool transparent);
    // Whether anything below is shown (the structure, rays, vectors, isosurfaces).
    bool anyChildShown() const;
    // Deselects and resets the materials, rays, vectors and isosurfaces.
    bool resetDefaults();
    // Regions of every material, ray traces, the vector set, isosurfaces.
    void pickableChildren(std::vector<CObject*>& list) const;
    // The selected ones of: materials with their regions, the ray container with
    // its traces, the vector set, the isosurface container with its isosurfaces.
    void selectedChildren(std::vector<CObject*>& list) const;
    void clearSelection();

    // Makes or updates the vector set of the vector quantity at index (file
    // order); counts must lie in [1, kMaxVectorSamples].
    void setVectorSet(QKor::Error::Status& status, int index, int nx, int ny, int nz,
                      const std::vector<CObjectRegion*>& regions, double radius, double length);
    // One isosurface per material group, numbered after the last one made.
    void createIsosurfaces(int impurityIndex, double value, int drawMode, bool grey);
    // The preview isosurface; null for an index past the impurities or when it is empty.
    CObjectIsosurface* createPreviewIsosurface(int impurityIndex, double value, int valueMode, Scene* scene);
    // The colour of a value between min and max on the stops, logarithmically when asked.
    static QColor colorForValue(double min, double max, double value, bool logarithmic,
                                const std::vector<QColor>& stops);

    ProbeCell* probeCellForFace(const CObjectRegion& region, const GDBFace& face, const QString& fileName) const;
    ProbeCell* probeCellForElement(const CObjectRegion& region, const GDBElement& element,
                                   const QString& fileName) const;

    // The range of one impurity for the contour limits: scope 0 the whole
    // geometry, 1 the regions of contoured materials, 2 those of selected
    // materials. Without a value the largest double (its negative for the
    // maximum). A concentration's minimum is raised to kMinConcentration.
    double impurityMinimum(int index, int scope) const;
    double impurityMaximum(int index, int scope) const;

    QKor::Error::Status saveStructure(const QString& fileName) const;

    Scene* scene() const { return mScene; }
    GDBStructure* geometry() const { return mGeometry; }
    Zp5d::Journal::CJournal* journal() const { return mJournal; }
    const std::vector<CObjectMaterial*>& materials() const { return mMaterials; }
    CObjectVectorSet* vectorSet() const { return mVectorSet; }
    CObjectRayContainer* rayContainer() const { return mRayContainer; }
    CObjectIsosurfaceContainer* isosurfaceContainer() const { return mIsosurfaceContainer; }
    int isosurfaceCount() const { return mIsosurfaceCount; }

    // The derived objects register here when made and unregister when destroyed.
    void setVectorSetObject(CObjectVectorSet* vectorSet) { mVectorSet = vectorSet; }
    void setRayContainer(CObjectRayContainer* container) { mRayContainer = container; }
    void setIsosurfaceContainer(CObjectIsosurfaceContainer* container) { mIsosurfaceContainer = container; }
    // Deletes the isosurface container and every isosurface in it.
    void deleteIsosurfaceContainer();

    // The most samples a vector set takes along one axis: 1000 per axis is
    // already 1e9 samples, more than any view can draw.
    static constexpr int kMaxVectorSamples = 1000;
    // Concentrations below this are shown at it on contour scales.
    static constexpr double kMinConcentration = 1e12;

private:
    void buildMaterialsAndRegions();
    void placeRegionLabels();
    template <class Pick>
    double impurityBound(int index, int scope, double none, Pick pick) const;

    Scene* mScene;
    GDBStructure* mGeometry;
    CObjectVectorSet* mVectorSet = nullptr;
    CObjectRayContainer* mRayContainer = nullptr;
    CObjectIsosurfaceContainer* mIsosurfaceContainer = nullptr;
    Zp5d::Journal::CJournal* mJournal;
    std::vector<CObjectMaterial*> mMaterials;
    BoundingBox mCachedBox;
    int mCachedBoxMode = 0;
    int mIsosurfaceCount = 0;
};

} // namespace Zp3d
