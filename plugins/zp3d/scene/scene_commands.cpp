// The scene's commands: draw modes as one undo step, isosurfaces and the
// preview, the impurity menu, the probe marker and the cut plane.
#include <zp3d/scene/scene.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>

#include <QCoreApplication>

namespace Zp3d {

namespace {

// Indexed by the draw mode number, so the order is fixed: mode 0 gives "Draw Solid" and mode 4
// "Draw Point Cloud". The macro only marks the texts for translation; applyDrawMode translates
// them when it commits.
const char* const kDrawModeLabels[] = {
    QT_TRANSLATE_NOOP("Undo", "Draw Solid"),
    QT_TRANSLATE_NOOP("Undo", "Draw Meshed"),
    QT_TRANSLATE_NOOP("Undo", "Draw Edges"),
    QT_TRANSLATE_NOOP("Undo", "Draw Solid and Meshed"),
    QT_TRANSLATE_NOOP("Undo", "Draw Point Cloud"),
};

} // namespace

void Scene::applyDrawMode(int mode)
{
    Zp5d::Journal::CJournal* j = journal();
    // Opened before the first mode is set, so that the changes to all the selected objects fall
    // inside one transaction.
    Zp5d::Journal::CTransactionScope scope(j);
    std::vector<CObject*> selected;
    selectedObjects(selected);
    // With nothing selected the mode goes to the scene's own display mode, and the loop below has
    // nothing to visit.
    if (selected.empty()) {
        if (mDisplayMode)
            mDisplayMode->setDrawMode(mode);
    }
    for (CObject* object : selected) {
        switch (object->type()) {
        case ObjectMaterial: {
            auto* material = static_cast<CObjectMaterial*>(object);
            material->setDrawMode(mode);
            // A material hands the mode down to its regions, so they follow it even when only the
            // material is selected.
            for (CObjectRegion* region : material->regions())
                region->setDrawMode(mode);
            break;
        }
        case ObjectRegion: static_cast<CObjectRegion*>(object)->setDrawMode(mode); break;
        case ObjectScene:
            if (mDisplayMode)
                mDisplayMode->setDrawMode(mode);
            break;
        case ObjectStruct: static_cast<CObjectStruct*>(object)->applyDrawMode(mode); break;
        default: break;
        }
    }
    if (mView)
        mView->refreshAfterCommand();
    // The range test keeps the lookup inside the label table: mode 4 commits with the last label,
    // while -1 or 5 commits nothing here. The journal may be null, hence the first test.
    if (j && j->isRecording() && mode >= 0 && mode < int(std::size(kDrawModeLabels)))
        j->commitTransaction(QCoreApplication::translate("Undo", kDrawModeLabels[mode]));
}

// Turns a position in the menu into the impurity's own index in the geometry. The two differ when
// the menu is sorted: entry 0 may be the impurity with index 3. Without a structure, a geometry or
// such an entry the result is -1.
int Scene::impurityIndex(int menuIndex) const
{
    if (!mStructureObject || !mStructureObject->geometry())
        return -1;
    const std::vector<GDBImpurity*>& menu = impurityMenu(*mStructureObject->geometry());
    if (menuIndex < 0 || size_t(menuIndex) >= menu.size())
        return -1;
    return menu[size_t(menuIndex)]->index;
}

QString Scene::impurityName(int menuIndex) const
{
    if (!mStructureObject || !mStructureObject->geometry())
        return QString();
    const std::vector<GDBImpurity*>& menu = impurityMenu(*mStructureObject->geometry());
    if (menuIndex < 0 || size_t(menuIndex) >= menu.size())
        return QString();
    return menu[size_t(menuIndex)]->name;
}

void Scene::addIsosurface(QKor::Error::Status& status, int menuIndex, double value, int drawMode, bool grey)
{
    if (!mStructureObject || !mStructureObject->geometry()) {
        status = Zp5d::Errors::emptyView();
        return;
    }
    const int index = impurityIndex(menuIndex);
    // The index found through the menu is also checked against the geometry's impurity list before
    // it is used. With four impurities, index 4 is refused and reported as 4; a menu entry 9 that
    // does not exist is reported as 9.
    if (index < 0 || size_t(index) >= mStructureObject->geometry()->impurities.size()) {
        // A menu entry that does not exist is named by its menu index.
        status = Zp5d::Errors::invalidImpurityIndex(index < 0 ? menuIndex : index);
        return;
    }
    mStructureObject->createIsosurfaces(index, value, drawMode, grey);
    if (mDisplayMode) {
        // The menu position is stored, not the impurity index, because updatePreviewIsosurface
        // maps it through impurityIndex again.
        mDisplayMode->setIsosurfaceImpMenuIndex(menuIndex);
        // A grey isosurface leaves the stored value alone, so a later preview still uses the
        // earlier one.
        if (!grey)
            mDisplayMode->setIsosurfaceValue(value);
        mDisplayMode->setIsosurfaceDisplayOn(true);
    }
    markAll();
    status = Zp5d::Errors::success();
}

// Replaces the preview from the display mode's current settings, or removes it when previewing is
// off or there is no structure. The result is true when a preview was there before or is there
// now, and the three rebuild flags are then set.
bool Scene::updatePreviewIsosurface()
{
    if (mStructureObject && mDisplayMode && mDisplayMode->isosurfacePreview()) {
        // Holds until the end of this block, so both the deletion and the creation of the preview
        // happen while recording is paused.
        Zp5d::Journal::CRecordingPause pause(journal());
        const bool hadPreview = mPreviewIsosurface != nullptr;
        deletePreview();
        const int index = impurityIndex(mDisplayMode->isosurfaceImpMenuIndex());
        if (index >= 0)
            mPreviewIsosurface = mStructureObject->createPreviewIsosurface(
                index, mDisplayMode->isosurfaceValue(), mDisplayMode->contourMappingType(), this);
        if (mPreviewIsosurface || hadPreview) {
            // A preview that went away must leave the picture as well.
            markAll();
            return true;
        }
        return false;
    }
    const bool had = removePreviewIsosurface();
    // The removal sets only the regions flag; markAll adds the scene and cuboid flags.
    if (had)
        markAll();
    return had;
}

bool Scene::removePreviewIsosurface()
{
    if (!mPreviewIsosurface)
        return false;
    deletePreview();
    mRegionsChanged = true;
    return true;
}

// Takes the isosurface out for good, so the caller's pointer is dangling after a true result. The
// container goes with its last isosurface: deleting one of three keeps it and the display switch,
// deleting the only one drops both.
bool Scene::deleteIsosurface(CObjectIsosurface* isosurface)
{
    if (!mStructureObject || !mStructureObject->isosurfaceContainer())
        return false;
    delete isosurface; // it leaves its container's list
    if (CObjectIsosurfaceContainer* container = mStructureObject->isosurfaceContainer())
        if (container->isosurfaces().empty())
            mStructureObject->deleteIsosurfaceContainer();
    // The container is asked for again, because the step above may just have deleted it.
    if (!mStructureObject->isosurfaceContainer() && mDisplayMode)
        mDisplayMode->setIsosurfaceDisplayOn(false);
    markAll();
    return true;
}

bool Scene::deleteIsosurfaceContainer(CObject* object)
{
    // The null test on the object matters when there is no container: two null pointers would
    // compare equal and pass as a match.
    if (!mStructureObject || !object || object != mStructureObject->isosurfaceContainer())
        return false;
    mStructureObject->deleteIsosurfaceContainer();
    if (mDisplayMode)
        mDisplayMode->setIsosurfaceDisplayOn(false);
    markAll();
    return true;
}

void Scene::setProbeMarker(const ProbeMarker* marker)
{
    // The old marker goes before the copy is made, so the argument must not be the scene's own
    // marker.
    delete mProbeMarker;
    mProbeMarker = nullptr;
    if (!marker)
        return;
    mProbeMarker = new ProbeMarker(*marker);
    mProbeMarker->dirty = true;
    const BoundingBox box = structureBoundingBox();
    // Without a box there is no size to derive, so the marker is kept but flagged as not valid.
    if (box.empty) {
        mProbeMarker->valid = false;
        return;
    }
    // A box radius of 5 gives a marker size of 0.5.
    const double size = kProbeMarkerShare * box.radius();
    if (size != mProbeMarker->size) {
        mProbeMarker->size = size;
        mProbeMarker->dirty = true;
    }
    mProbeMarker->valid = true;
}

// Moves or makes the tool first, since the slice is cut from it, then replaces the old slice. An
// empty structure box drops the slice but leaves an existing tool in place.
void Scene::setCutplane(const CutplaneSettings& settings)
{
    const BoundingBox box = structureBoundingBox();
    if (box.empty) {
        deleteSlice();
        return;
    }
    if (mCutplaneTool) {
        mCutplaneTool->setBoundsAndSettings(box, settings);
    } else if (auto make = neighbourFactories().cutplaneTool) {
        mCutplaneTool = make(this, box, settings, journal());
    }
    deleteSlice();
    auto create = sliceOperations().create;
    // Both the tool factory and the create operation can be absent from the registry; the scene
    // then stays without a slice.
    if (!mCutplaneTool || !create)
        return;
    Slice* slice = nullptr;
    // A failed cut leaves the scene without a slice; nothing is reported.
    const QKor::Error::Status status = create(this, mStructureObject, mCutplaneTool, &slice, settings.projectVectors);
    if (status.kind() == 8)
        mSlice = slice;
}

void Scene::removeCutplane()
{
    // Read before the deletions clear the pointers, so the rebuild flags are set only when a tool
    // or slice was there.
    const bool had = mCutplaneTool || mSlice;
    delete mCutplaneTool;
    mCutplaneTool = nullptr;
    deleteSlice();
    if (had)
        markAll();
}

} // namespace Zp3d
