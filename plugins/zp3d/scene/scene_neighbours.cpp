/*
 * Links the scene to the code for isosurfaces, rays, vector sets, the cut plane, slices and set
 * files through entries looked up in the registry at run time. Each of the three tables follows
 * one pattern: a getter collects the current entries, a setter provides a whole table and returns
 * the previous one, and a slot list covers the same kinds. The tables are not cached here, so a
 * getter shows the registry as it is at the call. The small accessors at the top answer with an
 * empty list or null.
 */
#include <zp3d/scene/scene_neighbours.h>

namespace Zp3d {

CObjectBrowser::~CObjectBrowser() = default;

const std::vector<VectorSample>& CObjectVectorSet::GetSamples()
{
    // The result is a reference, so the empty list must outlive the call; one static list serves
    // all callers.
    static const std::vector<VectorSample> none;
    return none;
}

// Callers must be ready for null here.
CObjectStruct* CObjectVectorSet::structureObject() const { return nullptr; }

const std::vector<IsoVertex>& CObjectIsosurface::vertices() const
{
    static const std::vector<IsoVertex> none;
    return none;
}

const std::vector<IsosurfaceTriangle>& CObjectIsosurface::triangles() const
{
    static const std::vector<IsosurfaceTriangle> none;
    return none;
}

const std::vector<IsosurfaceEdge>& CObjectIsosurface::outlineEdges() const
{
    static const std::vector<IsosurfaceEdge> none;
    return none;
}

// Returns a copy, which does not follow later changes of the registry. An entry may be null:
// Scene::setCutplane tests the cut-plane factory before calling it.
NeighbourFactories neighbourFactories()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    NeighbourFactories table;
    table.isosurface = registry.current<SceneObjectIsosurfaceKind>();
    table.isosurfaceContainer = registry.current<SceneObjectIsosurfaceContainerKind>();
    table.rayContainer = registry.current<SceneObjectRayContainerKind>();
    table.vectorSet = registry.current<SceneObjectVectorSetKind>();
    table.cutplaneTool = registry.current<SceneObjectCutplaneToolKind>();
    return table;
}

NeighbourFactories setNeighbourFactories(const NeighbourFactories& table)
{
    // Read before the first provide call, or the returned table would already hold new entries.
    const NeighbourFactories previous = neighbourFactories();
    Zp5d::Registry& registry = Zp5d::registry();
    // All five entries are provided, including those the caller left unset. To change one, start
    // from the table neighbourFactories() returns and alter that field.
    registry.provide<SceneObjectIsosurfaceKind>(table.isosurface);
    registry.provide<SceneObjectIsosurfaceContainerKind>(table.isosurfaceContainer);
    registry.provide<SceneObjectRayContainerKind>(table.rayContainer);
    registry.provide<SceneObjectVectorSetKind>(table.vectorSet);
    registry.provide<SceneObjectCutplaneToolKind>(table.cutplaneTool);
    return previous;
}

// Lists the same five kinds as the getter and setter above; a new kind has to be added in all
// three.
std::vector<Zp5d::RegistrySlot> sceneObjectSlots()
{
    return {
        Zp5d::slotOf<SceneObjectIsosurfaceKind>(),
        Zp5d::slotOf<SceneObjectIsosurfaceContainerKind>(),
        Zp5d::slotOf<SceneObjectRayContainerKind>(),
        Zp5d::slotOf<SceneObjectVectorSetKind>(),
        Zp5d::slotOf<SceneObjectCutplaneToolKind>(),
    };
}

// Collects the six slice operations as they stand at the call. Scene::setCutplane tests the create
// entry before use, as it may be null.
SliceOperations sliceOperations()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    SliceOperations table;
    table.create = registry.current<SliceCreateKind>();
    table.destroy = registry.current<SliceDestroyKind>();
    table.setHidden = registry.current<SliceSetHiddenKind>();
    table.restoreDefaults = registry.current<SliceRestoreDefaultsKind>();
    table.refreshVisibility = registry.current<SliceRefreshVisibilityKind>();
    table.exportStructure = registry.current<SliceExportStructureKind>();
    return table;
}

SliceOperations setSliceOperations(const SliceOperations& table)
{
    // The old table is taken first so that the caller can hand it back later to reinstate it.
    const SliceOperations previous = sliceOperations();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<SliceCreateKind>(table.create);
    registry.provide<SliceDestroyKind>(table.destroy);
    registry.provide<SliceSetHiddenKind>(table.setHidden);
    registry.provide<SliceRestoreDefaultsKind>(table.restoreDefaults);
    registry.provide<SliceRefreshVisibilityKind>(table.refreshVisibility);
    registry.provide<SliceExportStructureKind>(table.exportStructure);
    return previous;
}

// Must stay in step with the six kinds that sliceOperations reads and setSliceOperations provides.
std::vector<Zp5d::RegistrySlot> sliceOperationSlots()
{
    return {
        Zp5d::slotOf<SliceCreateKind>(),
        Zp5d::slotOf<SliceDestroyKind>(),
        Zp5d::slotOf<SliceSetHiddenKind>(),
        Zp5d::slotOf<SliceRestoreDefaultsKind>(),
        Zp5d::slotOf<SliceRefreshVisibilityKind>(),
        Zp5d::slotOf<SliceExportStructureKind>(),
    };
}

SetFileOperations setFileOperations()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    SetFileOperations table;
    table.read = registry.current<SetFileReadKind>();
    table.write = registry.current<SetFileWriteKind>();
    return table;
}

// Replaces reader and writer together; a caller that wants to change only one copies the other
// from setFileOperations().
SetFileOperations setSetFileOperations(const SetFileOperations& table)
{
    const SetFileOperations previous = setFileOperations();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<SetFileReadKind>(table.read);
    registry.provide<SetFileWriteKind>(table.write);
    return previous;
}

std::vector<Zp5d::RegistrySlot> setFileSlots()
{
    return {
        Zp5d::slotOf<SetFileReadKind>(),
        Zp5d::slotOf<SetFileWriteKind>(),
    };
}
} // namespace Zp3d
