#pragma once
// What the scene uses of the objects that the rendering, cut-plane and
// object-browser libraries own (isosurfaces, vector sets, ray traces, the
// cut-plane tool, the browser and the set files) and of the slice: narrow
// interfaces that those libraries implement, and the tables through which
// they hand their constructors to the scene when the plug-in starts. An entry
// left empty means the service is not there: the scene then makes nothing
// and skips the absent object.

#include <zp3d/geometry/gdb_primitives.h>
#include <zp3d/geometry/isosurface_mesh.h>
#include <zp3d/geometry/vector_sampling.h>
#include <zp3d/scene/scene_object.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_types.h>

#include <errorstatus/status.h>

#include <framework/registry/registry.h>

#include <QColor>
#include <QString>

#include <cstddef>
#include <vector>

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class CObjectRegion;
class CObjectStruct;
class GDBImpurity;
class GDBStructure;
class Scene;
class Slice;
struct GDBMaterial;

using Zp5d::Journal::CJournal;

// One isosurface (type 3). Extracted once when made; one with a container
// appends itself to the container's list and takes itself out when destroyed.
class CObjectIsosurface : public CObject {
public:
    // 0 faces, 1 mesh, 2 faces and mesh.
    virtual int drawMode() const = 0;
    virtual QColor colour() const = 0;
    // The extracted triangles; the scene discards an empty preview.
    virtual std::size_t triangleCount() const = 0;
    // Display defaults back; true when anything changed.
    virtual bool ResetDisplay() = 0;
    // The mesh the renderer draws: vertices, triangles and, for a junction,
    // the outline edges. Empty unless the class keeps a mesh.
    virtual const std::vector<IsoVertex>& vertices() const;
    virtual const std::vector<IsosurfaceTriangle>& triangles() const;
    virtual const std::vector<IsosurfaceEdge>& outlineEdges() const;
};

// The isosurfaces of one structure object (type 4). Made, it becomes the
// structure object's container; destroyed, it clears that field again.
class CObjectIsosurfaceContainer : public CObject {
public:
    virtual const std::vector<CObjectIsosurface*>& isosurfaces() const = 0;
    virtual bool ResetDisplay() = 0;
    // A copy for a cloned structure object, with copies of the isosurfaces.
    virtual CObjectIsosurfaceContainer* Clone(CObjectStruct* structure, CJournal* journal) const = 0;
};

// One ray trace (type 9).
class CObjectRayTrace : public CObject {
public:
    // 0 lines, 1 tubes.
    virtual int drawMode() const = 0;
    virtual int lineWidth() const = 0;
    virtual std::size_t segmentCount() const = 0;
};

// The ray traces of the structure (type 10). Made, it becomes the structure
// object's ray container; destroyed, it clears that field again.
class CObjectRayContainer : public CObject {
public:
    virtual const std::vector<CObjectRayTrace*>& traces() const = 0;
    // Empty when it holds nothing.
    virtual BoundingBox boundingBox() const = 0;
    virtual bool ResetDisplay() = 0;
    virtual CObjectRayContainer* Clone(CObjectStruct* structure, CJournal* journal) const = 0;
};

// The parameters of a vector set, in the order its constructor takes them.
struct VectorSetParameters {
    int nx = 0;
    int ny = 0;
    int nz = 0;
    QString quantityName;
    int paletteType = 2;
    int drawMode = 1;
    int lineWidth = 1;
    double radius = 0.0;
    double length = 0.0;
    bool hidden = false;
    std::vector<CObjectRegion*> regions;
};

// The vector quantity sampled on a regular grid (type 17), with an undoable
// setter for each parameter.
class CObjectVectorSet : public CObject {
public:
    virtual bool SetNbrOfXSamples(int n) = 0;
    virtual bool SetNbrOfYSamples(int n) = 0;
    virtual bool SetNbrOfZSamples(int n) = 0;
    virtual bool SetImpurityName(const QString& name) = 0;
    virtual bool SetPaletteType(int type) = 0;
    virtual bool SetVectorDrawMode(int mode) = 0;
    virtual bool SetLineWidth(int width) = 0;
    virtual bool SetVectorRadius(double radius) = 0;
    virtual bool SetVectorLength(double length) = 0;
    virtual bool SetRegions(const std::vector<CObjectRegion*>& regions) = 0;
    // Whether the samples (made on first request) hold any vector.
    virtual bool hasSamples() = 0;
    // Empty when it holds nothing.
    virtual BoundingBox boundingBox() const = 0;
    virtual bool ResetDisplay() = 0;
    virtual CObjectVectorSet* Clone(CObjectStruct* structure, CJournal* journal) const = 0;

    // What the slice reads of the set.
    virtual QString quantityName() const = 0;
    // 0 to 6 a palette type, 7 the fixed colour.
    virtual int paletteType() const = 0;
    virtual QColor fixedColour() const = 0;
    // 0 lines, 1 cylinders.
    virtual int vectorDrawMode() const = 0;
    virtual int lineWidth() const = 0;
    virtual double glyphRadius() const = 0;
    virtual double glyphLength() const = 0;
    // Samples along x, y and z (axis 0, 1, 2).
    virtual int sampleCount(int axis) const = 0;
    virtual const std::vector<CObjectRegion*>& selectedRegions() const = 0;
    // The glyph length of its own volume samples (its scale).
    virtual double volumeSampleLength() const = 0;

    // What its renderer reads: the samples (made on first request and kept
    // until a setter invalidates them) and the owning structure object.
    // Empty and null unless the class samples.
    virtual const std::vector<VectorSample>& GetSamples();
    virtual CObjectStruct* structureObject() const;
};

// The user's cut plane (type 2); never selected. Its change mark is set
// whenever its plane changes.
class CObjectCutplaneTool : public CObject, public ChangeMark {
public:
    // A new structure box and a copy of the settings; the plane and its
    // rectangle are recomputed when next read.
    virtual void setBoundsAndSettings(const BoundingBox& box, const CutplaneSettings& settings) = 0;
    virtual const CutplaneSettings& settings() const = 0;
    // Recomputes the rectangle and its box when out of date.
    virtual void Update() = 0;
    virtual BoundingBox rectangleBoundingBox() const = 0;

    // The plane is recomputed from the tool's points when stale; the
    // rectangle (corners and box) by Update when stale.
    virtual bool planeStale() const = 0;
    virtual void recomputePlane() = 0;
    virtual bool rectangleStale() const = 0;
    // The unit normal (a, b, c) and d = -(n . centre).
    virtual void plane(double out[4]) const = 0;
    // Corner 0 to 3 of the plane's rectangle.
    virtual Point3d corner(int i) const = 0;
    // Places the axis arrows at corner 0 along the sides to corners 1 and 3
    // (the view, after Update); a tool without arrows ignores it.
    virtual void PlaceArrows(const Point3d& corner0, const Point3d& corner1, const Point3d& corner3)
    {
        (void)corner0;
        (void)corner1;
        (void)corner3;
    }
};

// The object-browser link of one 3D view (the browser library implements it).
class CObjectBrowser {
public:
    // The base of the per-kind property sets, defined by the browser library.
    class CProperties;

    virtual ~CObjectBrowser();
    // The object tree of the current 3D view again, from its scene.
    virtual void Rebuild() = 0;
    // Selects the item of an object (a double-click in the view).
    virtual void SelectObject(CObject* object) = 0;
    // A value still open in the property editor becomes its undo step now
    // (before an undo or redo acts on the journal).
    virtual void CommitOpenEditor() = 0;
};

// The constructors the scene and the structure object call.
struct NeighbourFactories {
    CObjectIsosurface* (*isosurface)(const QString& name, const QColor& colour, CObjectIsosurfaceContainer* container,
                                     Scene* scene, GDBStructure* geometry, GDBImpurity* impurity, double value,
                                     GDBMaterial* group, int drawMode, bool preview, CJournal* journal) = nullptr;
    CObjectIsosurfaceContainer* (*isosurfaceContainer)(CObjectStruct* structure, CJournal* journal) = nullptr;
    CObjectRayContainer* (*rayContainer)(CObjectStruct* structure, CJournal* journal) = nullptr;
    CObjectVectorSet* (*vectorSet)(CObjectStruct* structure, const VectorSetParameters& parameters,
                                   CJournal* journal) = nullptr;
    CObjectCutplaneTool* (*cutplaneTool)(Scene* scene, const BoundingBox& box, const CutplaneSettings& settings,
                                         CJournal* journal) = nullptr;
};
// The table as the registry holds it now.
NeighbourFactories neighbourFactories();
// Provides every entry (an empty one takes it away); returns the table before.
NeighbourFactories setNeighbourFactories(const NeighbourFactories& factories);
// Each entry is a registry kind; the functions above read and provide them all.
struct SceneObjectIsosurfaceKind {
    using Provider = decltype(NeighbourFactories::isosurface);
    static constexpr const char* name = "zp3d.scene-object.isosurface";
};
struct SceneObjectIsosurfaceContainerKind {
    using Provider = decltype(NeighbourFactories::isosurfaceContainer);
    static constexpr const char* name = "zp3d.scene-object.isosurface-container";
};
struct SceneObjectRayContainerKind {
    using Provider = decltype(NeighbourFactories::rayContainer);
    static constexpr const char* name = "zp3d.scene-object.ray-container";
};
struct SceneObjectVectorSetKind {
    using Provider = decltype(NeighbourFactories::vectorSet);
    static constexpr const char* name = "zp3d.scene-object.vector-set";
};
struct SceneObjectCutplaneToolKind {
    using Provider = decltype(NeighbourFactories::cutplaneTool);
    static constexpr const char* name = "zp3d.scene-object.cutplane-tool";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> sceneObjectSlots();

// The slice of the scene's structure along the cut plane.
struct SliceOperations {
    // Success with the new slice in *slice, or a failing status with *slice untouched.
    QKor::Error::Status (*create)(Scene* scene, CObjectStruct* structure, CObjectCutplaneTool* tool, Slice** slice,
                                  bool projectVectors) = nullptr;
    void (*destroy)(Slice* slice) = nullptr;
    void (*setHidden)(Slice* slice, bool hidden) = nullptr;
    bool (*restoreDefaults)(Slice* slice) = nullptr;
    // Whether the slice shows anything, repairing its flags on the way.
    bool (*refreshVisibility)(Slice* slice) = nullptr;
    // Writes the slice as a 2D structure file; the write's status.
    QKor::Error::Status (*exportStructure)(const Slice* slice, const QString& path) = nullptr;
};
// The table as the registry holds it now.
SliceOperations sliceOperations();
// Provides every entry (an empty one takes it away); returns the table before.
SliceOperations setSliceOperations(const SliceOperations& operations);
// Each entry is a registry kind; the functions above read and provide them all.
struct SliceCreateKind {
    using Provider = decltype(SliceOperations::create);
    static constexpr const char* name = "zp3d.slice.create";
};
struct SliceDestroyKind {
    using Provider = decltype(SliceOperations::destroy);
    static constexpr const char* name = "zp3d.slice.destroy";
};
struct SliceSetHiddenKind {
    using Provider = decltype(SliceOperations::setHidden);
    static constexpr const char* name = "zp3d.slice.set-hidden";
};
struct SliceRestoreDefaultsKind {
    using Provider = decltype(SliceOperations::restoreDefaults);
    static constexpr const char* name = "zp3d.slice.restore-defaults";
};
struct SliceRefreshVisibilityKind {
    using Provider = decltype(SliceOperations::refreshVisibility);
    static constexpr const char* name = "zp3d.slice.refresh-visibility";
};
struct SliceExportStructureKind {
    using Provider = decltype(SliceOperations::exportStructure);
    static constexpr const char* name = "zp3d.slice.export-structure";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> sliceOperationSlots();

// The 3D set files, read into and written from a scene.
struct SetFileOperations {
    void (*read)(QKor::Error::Status& status, const QString& file, Scene* scene) = nullptr;
    void (*write)(QKor::Error::Status& status, const QString& file, Scene* scene) = nullptr;
};
// The table as the registry holds it now.
SetFileOperations setFileOperations();
// Provides every entry (an empty one takes it away); returns the table before.
SetFileOperations setSetFileOperations(const SetFileOperations& operations);
// Each entry is a registry kind; the functions above read and provide them all.
struct SetFileReadKind {
    using Provider = decltype(SetFileOperations::read);
    static constexpr const char* name = "zp3d.set-file.read";
};
struct SetFileWriteKind {
    using Provider = decltype(SetFileOperations::write);
    static constexpr const char* name = "zp3d.set-file.write";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> setFileSlots();

} // namespace Zp3d
