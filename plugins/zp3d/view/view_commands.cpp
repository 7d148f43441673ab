// The commands a user gives one 3D view from the Edit, Tools and View menus:
// each change of scene objects is one labelled undo transaction, followed by
// the refresh of the selection indicator, the browser and the open windows.
#include <zp3d/view/view3d.h>

#include <zp3d/view/tool_windows.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>

#include <algorithm>

namespace Zp3d {

namespace {

// Returns a list of its own, so a command walks the objects that were selected when it began,
// whatever its steps do to the live selection. The pointers are borrowed from the scene.
std::vector<CObject*> selection(const Scene& scene)
{
    std::vector<CObject*> list;
    scene.selectedObjects(list);
    return list;
}

// Every region of a selected region, material or structure.
template <class Visit>
void forSelectedRegions(const std::vector<CObject*>& selected, Visit visit)
{
    // A region selected together with its own material or structure is visited more than once, so
    // a visitor has to tolerate repeats. The callers here do: they test a flag or set it to a
    // fixed value.
    for (CObject* object : selected) {
        switch (object->type()) {
        case ObjectRegion: visit(static_cast<CObjectRegion*>(object)); break;
        case ObjectMaterial:
            for (CObjectRegion* r : static_cast<CObjectMaterial*>(object)->regions())
                visit(r);
            break;
        case ObjectStruct:
            for (CObjectMaterial* m : static_cast<CObjectStruct*>(object)->materials())
                for (CObjectRegion* r : m->regions())
                    visit(r);
            break;
        default: break;
        }
    }
}

bool anyRegionWithTransparency(const std::vector<CObject*>& selected, bool transparent)
{
    bool found = false;
    forSelectedRegions(selected, [&](CObjectRegion* r) { found = found || r->isTransparent() == transparent; });
    return found;
}

} // namespace

// Closes a command's changes as one undo step. Without a journal, or with one that is not
// recording, nothing is committed. Callers open a CTransactionScope before the first change and
// come here after the last.
void View::commit(const char* label)
{
    Zp5d::Journal::CJournal* j = CView::journal();
    if (j && j->isRecording())
        j->commitTransaction(QCoreApplication::translate("Undo", label));
}

// Shared frame of the display-mode commands: the caller supplies a label and a function that edits
// the mode, and this adds the transaction, repaint, refresh and commit. The label is passed
// untranslated, since commit translates it.
template <class Change>
void View::displayCommand(const char* label, Change change)
{
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    CDisplayMode* mode = mScene->displayMode();
    if (!mode)
        return;
    change(*mode);
    repaint();
    refreshAfterUndoRedo();
    commit(label);
}

// One deletable object among the selected is enough; the others do not block the command, because
// editDelete passes over types it has no case for.
bool View::canDelete() const
{
    const std::vector<CObject*> selected = selection(*mScene);
    return std::any_of(selected.begin(), selected.end(), [](const CObject* o) {
        const int t = o->type();
        return t == ObjectIsosurface || t == ObjectMarker || t == ObjectRuler || t == ObjectVectorSet;
    });
}

// A mixed selection can be both hidden and shown: one visible object is enough here, one hidden
// object is enough for canShow, and an empty selection answers false to both.
bool View::canHide() const
{
    const std::vector<CObject*> selected = selection(*mScene);
    return std::any_of(selected.begin(), selected.end(), [](const CObject* o) { return !o->isHidden(); });
}

bool View::canShow() const
{
    const std::vector<CObject*> selected = selection(*mScene);
    return std::any_of(selected.begin(), selected.end(), [](const CObject* o) { return o->isHidden(); });
}

// Asks for the opposite of the target state: the command has something to do only while some
// region is opaque.
bool View::canMakeTransparent() const { return anyRegionWithTransparency(selection(*mScene), false); }

bool View::canMakeOpaque() const { return anyRegionWithTransparency(selection(*mScene), true); }

// Deletes what it can of the selection, each type by its own route, and gathers in deleted whether
// anything went. The refresh and the commit depend on it, so a selection with nothing to delete
// adds no undo step.
void View::editDelete()
{
    const std::vector<CObject*> selected = selection(*mScene);
    if (selected.empty())
        return;
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    CObjectStruct* structure = mScene->structureObject();
    bool deleted = false;
    for (CObject* object : selected) {
        switch (object->type()) {
        case ObjectIsosurface:
            // The call has to stand left of the ||: with deleted first, a success on an earlier
            // object would short-circuit and skip this deletion.
            deleted = mScene->deleteIsosurface(static_cast<CObjectIsosurface*>(object)) || deleted;
            break;
        case ObjectIsosurfaceContainer: deleted = mScene->deleteIsosurfaceContainer(object) || deleted; break;
        case ObjectMarker:
            if (CObjectMarkerContainer* markers = mScene->markers()) {
                const auto& list = markers->markers();
                if (std::find(list.begin(), list.end(), object) != list.end()) {
                    delete object; // it leaves its container and records its deletion
                    markers->setModified(true);
                    deleted = true;
                }
            }
            break;
        case ObjectMarkerContainer:
            if (CObjectMarkerContainer* markers = mScene->markers(); markers == object) {
                markers->deleteAll();
                deleted = true;
            }
            break;
        case ObjectRuler:
            if (CObjectRulerContainer* rulers = mScene->rulers()) {
                rulers->deleteRuler(object);
                deleted = true;
            }
            break;
        case ObjectRulerContainer:
            if (CObjectRulerContainer* rulers = mScene->rulers(); rulers == object) {
                rulers->deleteAll();
                deleted = true;
            }
            break;
        case ObjectVectorSet:
            // The set must be the structure's own. Its pointer is cleared right after the delete
            // so that the structure cannot refer to a freed object, and the vector display goes
            // off with it.
            if (structure && structure->vectorSet() == object) {
                delete object;
                structure->setVectorSetObject(nullptr);
                if (CDisplayMode* mode = mScene->displayMode())
                    mode->setVectorDisplayOn(false);
                mScene->markAll();
                deleted = true;
            }
            break;
        default: break;
        }
    }
    if (deleted) {
        refreshAfterUndoRedo();
        commit("Edit Delete");
    }
    repaint();
}

void View::editHide()
{
    const std::vector<CObject*> selected = selection(*mScene);
    if (selected.empty())
        return;
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    for (CObject* object : selected)
        object->setHidden(true);
    mScene->clearSelection();
    refreshAfterUndoRedo();
    commit("Hide");
    repaint();
}

void View::editShow()
{
    const std::vector<CObject*> selected = selection(*mScene);
    if (selected.empty())
        return;
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    for (CObject* object : selected)
        object->setHidden(false);
    mScene->showIfChildShown();
    refreshAfterUndoRedo();
    commit("Show");
    repaint();
}

void View::editOpaque()
{
    const std::vector<CObject*> selected = selection(*mScene);
    if (selected.empty())
        return;
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    forSelectedRegions(selected, [](CObjectRegion* r) { r->setTransparent(false); });
    refreshAfterUndoRedo();
    commit("Opaque");
    repaint();
}

void View::editTransparent()
{
    const std::vector<CObject*> selected = selection(*mScene);
    if (selected.empty())
        return;
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    forSelectedRegions(selected, [](CObjectRegion* r) { r->setTransparent(true); });
    refreshAfterUndoRedo();
    commit("Transparent");
    repaint();
}

void View::resetDefaults()
{
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    if (!mScene->resetDefaults())
        return;
    refreshAfterUndoRedo();
    commit("View Reset Default");
    repaint();
}

void View::showContours()
{
    displayCommand("Show Contours", [](CDisplayMode& m) { m.setContourDisplayOn(true); });
}

void View::showIsosurfaces(bool checked)
{
    displayCommand(checked ? "Show Isosurfaces" : "Hide Isosurfaces",
                   [checked](CDisplayMode& m) { m.setIsosurfaceDisplayOn(checked); });
}

void View::showMaterials()
{
    // Contours go off in the same transaction as the color type changes, so one undo covers both.
    // Type 0 selects the material coloring, type 1 the one showRegions sets.
    displayCommand("Show Materials", [](CDisplayMode& m) {
        m.setContourDisplayOn(false);
        m.setRegionColorType(0);
    });
}

void View::showRegions()
{
    displayCommand("Show Regions", [](CDisplayMode& m) {
        m.setContourDisplayOn(false);
        m.setRegionColorType(1);
    });
}

void View::showRays(bool checked)
{
    displayCommand(checked ? "Show Rays" : "Hide Rays", [checked](CDisplayMode& m) { m.setRayTraceDisplayOn(checked); });
}

void View::showVectors(bool checked)
{
    displayCommand(checked ? "Show Vectors" : "Hide Vectors",
                   [checked](CDisplayMode& m) { m.setVectorDisplayOn(checked); });
}

void View::setQuantity(const QString& name)
{
    // Both checks come before the transaction: a name the display mode does not know changes
    // nothing and commits nothing.
    CDisplayMode* mode = mScene->displayMode();
    if (!mode || !mode->hasImpurityName(name))
        return;
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    mode->setDopingName(name);
    mode->setContourDisplayOn(true);
    refreshAfterUndoRedo();
    repaint();
    commit("Quantity");
}

void View::zoomFull()
{
    mScene->projection().zoom = clampZoom(1.0f);
    mScene->resetCamera();
    repaint();
}

void View::normalize(bool checked)
{
    mNormalize = checked;
    // The scene is marked before zoomFull, whose repaint then already draws with the new setting.
    mScene->markAll();
    zoomFull();
}

void View::showCutPlane(bool checked)
{
    // Held for the whole method, so that neither the flag nor the plane's removal becomes an undo
    // step.
    Zp5d::Journal::CRecordingPause pause(CView::journal());
    // The entry is checked while a set file's plane is shown with the window
    // closed; choosing it then opens the window on that plane, as the
    // entry's "..." promises, rather than taking the plane away unseen.
    if (!checked && mScene->cutplaneTool() && !isToolWindowShown(CutplaneWindow))
        checked = true;
    if (CDisplayMode* mode = mScene->displayMode())
        mode->cutplane().shown = checked;
    ToolWindows* windows = ToolWindows::instance();
    if (windows && checked)
        windows->show(CutplaneWindow);
    else if (windows)
        windows->close(CutplaneWindow);
    // Here checked may differ from the argument, because the test at the top can turn an
    // unchecking into an opening.
    if (!checked && mScene->cutplaneTool()) {
        mScene->removeCutplane();
        repaint();
    }
    // The action unchecked itself when chosen.
    updateMainWindowActions();
}

void View::toggleObjectBrowser(bool checked)
{
    // The dock is reached through a registered function, which may be absent or return none;
    // showing the browser then only closes the tool windows.
    auto dockOf = neighbour<BrowserDockKind>();
    QWidget* dock = dockOf ? dockOf() : nullptr;
    if (checked) {
        if (ToolWindows* windows = ToolWindows::instance())
            for (int kind = 0; kind < kToolWindowCount; ++kind)
                windows->close(kind);
        if (dock)
            dock->show();
    } else if (dock) {
        dock->close();
    }
}

void View::showSetFileCutplane()
{
    // With the Cut Plane window open, its refresh places the plane.
    const CDisplayMode* mode = mScene->displayMode();
    if (!mode || !mode->cutplane().shown || mScene->cutplaneTool() || isToolWindowShown(CutplaneWindow))
        return;
    // The stored values are copied as they stand. Only the coordinate modes with a non-empty box
    // are converted below; any other mode reaches the scene with its own angles and position.
    const DisplayCutplane& c = mode->cutplane();
    CutplaneSettings settings;
    settings.method = c.mode;
    settings.pan = c.pan;
    settings.pitch = c.pitch;
    settings.position = c.elevation;
    std::copy(c.points, c.points + 3, settings.points);
    settings.reverseX = c.reverseX;
    settings.reverseY = c.reverseY;
    settings.swapXY = c.swapXY;
    settings.projectVectors = c.projectVectors;
    const BoundingBox box = mScene->structureBoundingBox();
    // Modes 0 to 2: the XY, XZ and YZ planes.
    if (c.mode >= 0 && c.mode <= 2 && !box.empty) {
        // As the window places a coordinate plane: its angles, and the
        // position as an elevation from -1 to 1 across the structure (the
        // normal of the XZ and YZ planes points the other way).
        settings.pan = c.mode == 2 ? 90.0 : 0.0;
        settings.pitch = c.mode == 1 ? 90.0 : 0.0;
        // Turns the mode into the axis of the plane's normal: mode 0 (XY) gives 2 for z, mode 1
        // (XZ) gives 1 for y, mode 2 (YZ) gives 0 for x.
        const int axis = 2 - c.mode;
        const double lo = axis == 0 ? box.minimum().x : axis == 1 ? box.minimum().y : box.minimum().z;
        const double hi = axis == 0 ? box.maximum().x : axis == 1 ? box.maximum().y : box.maximum().z;
        // Scales the coordinate so that the lower side is -1 and the upper side 1: with y from 0
        // to 4 and position 1 it is 2 * 1 / 4 - 1 = -0.5, which mode 1 then negates to 0.5. A box
        // without extent along the axis gives 0 instead of a division by zero.
        double elevation = hi > lo ? 2.0 * (c.position - lo) / (hi - lo) - 1.0 : 0.0;
        if (c.mode != 0)
            elevation = -elevation;
        // A position outside the box ends at its nearest side: 6 in the same range gives 2,
        // negated to -2 and clamped to -1.
        settings.position = std::clamp(elevation, -1.0, 1.0);
    }
    mScene->setCutplane(settings);
}

// The status goes back to the caller, who has to deal with an error, whereas saveSetFile reports
// its own. Without a registered reader the default status is returned and the scene is not
// touched.
QKor::Error::Status View::loadSetFile(const QString& fileName)
{
    Zp5d::Journal::CTransactionScope scope(CView::journal());
    QKor::Error::Status status;
    auto read = setFileOperations().read;
    if (!read)
        return status;
    read(status, fileName, mScene);
    if (!status.isError())
        showSetFileCutplane();
    // Runs after a failed read too, because the reader was handed the scene and may have altered
    // it before it stopped. Only the plane and the commit depend on success.
    refreshAfterUndoRedo();
    repaint();
    if (!status.isError())
        commit("Load Set File");
    return status;
}

void View::saveSetFile(const QString& fileName)
{
    auto write = setFileOperations().write;
    if (!write)
        return;
    QKor::Error::Status status;
    write(status, fileName, mScene);
    if (status.isError())
        Zp5d::reportError(status);
}

bool View::overlayFiles(const QStringList& files)
{
    // The separator closes one quote and opens the next inside the quoted placeholder, so files a
    // and b appear as "a", "b" in the message.
    Zp5d::reportError(Zp5d::Errors::customError(
        QCoreApplication::translate("QtZpOverlay", "Unable to create an overlay"),
        QCoreApplication::translate("Zp3d::View", "A 3D view takes no overlays: \"%1\" cannot be drawn over it.")
            .arg(files.join(QStringLiteral("\", \"")))));
    return false;
}

} // namespace Zp3d
