/*
 * Owns what one 3D view displays: the structure object, the display mode, the overlays and the
 * tools laid over them. Overlays are made through a table of factories in the registry, so each of
 * them may be absent and is tested before use. Loading replaces the structure, hands titles,
 * display mode and axes their new defaults and resets the camera. Selection, visibility, reset and
 * bounding box calls walk the same set of parts, each with its own exceptions. Changes are passed
 * on by flags, which markAll() sets together, and steps go to the journal of the view.
 */
#include <zp3d/scene/scene.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_rules.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>
#include <framework/settings/general.h>
#include <framework/shell/fileopening.h>
#include <framework/worker/guithread.h>
#include <framework/journal/journal.h>

#include <QFileInfo>

#include <algorithm>

namespace Zp3d {

namespace {

// An item with an empty key has not been set up by its preference section, so its value is not
// read.
int legendPosition(Zp5d::Settings::TItem<Zp5d::Settings::CLegend::Position>& item, int factory)
{
    return item.key().isEmpty() ? factory : int(item.value());
}

// Legend corners of the factory preferences, for drivers that run without them.
constexpr int kDefaultRegionsPosition = 4;
constexpr int kDefaultContoursPosition = 3;
constexpr int kDefaultVectorsPosition = 6;

template <class T>
void appendSelected(std::vector<CObject*>& list, const std::vector<T*>& objects)
{
    for (T* o : objects)
        if (o->isSelected())
            list.push_back(o);
}

// An empty list counts as nothing shown.
bool anyShown(const std::vector<CObject*>& objects)
{
    return std::any_of(objects.begin(), objects.end(), [](const CObject* o) { return !o->isHidden(); });
}

template <class T>
T* cloneOf(const T* source, Scene* scene, Zp5d::Journal::CJournal* journal)
{
    return source ? source->clone(scene, journal) : nullptr;
}

} // namespace

OverlayFactories overlayFactories()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    OverlayFactories table;
    table.axes = registry.current<OverlayAxesKind>();
    table.legend = registry.current<OverlayLegendKind>();
    table.title = registry.current<OverlayTitleKind>();
    table.markers = registry.current<OverlayMarkersKind>();
    table.rulers = registry.current<OverlayRulersKind>();
    return table;
}

// The old table is read before the first slot is overwritten and handed back, so a caller can put
// it in place again later.
OverlayFactories setOverlayFactories(const OverlayFactories& table)
{
    const OverlayFactories previous = overlayFactories();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<OverlayAxesKind>(table.axes);
    registry.provide<OverlayLegendKind>(table.legend);
    registry.provide<OverlayTitleKind>(table.title);
    registry.provide<OverlayMarkersKind>(table.markers);
    registry.provide<OverlayRulersKind>(table.rulers);
    return previous;
}

// A new overlay kind needs its slot here as well as a line in each of the two functions above.
std::vector<Zp5d::RegistrySlot> overlaySlots()
{
    return {
        Zp5d::slotOf<OverlayAxesKind>(),
        Zp5d::slotOf<OverlayLegendKind>(),
        Zp5d::slotOf<OverlayTitleKind>(),
        Zp5d::slotOf<OverlayMarkersKind>(),
        Zp5d::slotOf<OverlayRulersKind>(),
    };
}

SceneHost::~SceneHost() = default;

// The view is set in the initialiser list because journal() goes through it. The display mode is
// made before the overlays, whose factories receive this scene while it is still being built.
Scene::Scene(SceneHost* view) : mView(view)
{
    makeExpandable(true);
    mDisplayMode = new CDisplayMode(this, journal());
    mDisplayMode->subscribe(this);
    makeOverlays();
    objectIcons(objectIconResource(ObjectScene));
}

void Scene::makeOverlays()
{
    // The table is returned by value; binding it to a const reference keeps it alive until the
    // function ends.
    const OverlayFactories& f = overlayFactories();
    Zp5d::Journal::CJournal* j = journal();
    auto& legends = Zp5d::Settings::CLegend::instance();
    // Without a factory the overlay stays absent, which is why later methods test these pointers.
    if (f.axes)
        mAxes = f.axes(this, j);
    if (f.legend) {
        mRegionLegend =
            f.legend(RegionLegend, this, legendPosition(legends.regionsPosition(), kDefaultRegionsPosition), j);
        mContourLegend =
            f.legend(ContourLegend, this, legendPosition(legends.contours1Position(), kDefaultContoursPosition), j);
        mVectorLegend =
            f.legend(VectorLegend, this, legendPosition(legends.vectorsPosition(), kDefaultVectorsPosition), j);
    }
    if (f.title)
        mTitle = f.title(this, j);
    if (f.markers)
        mMarkers = f.markers(this, j);
    if (f.rulers)
        mRulers = f.rulers(this, j);
}

// Makes a scene for another view with its own copies of the structure object, probe marker,
// display mode and overlays. The overlays are cloned from the source, so the factories are not
// consulted. The cut-plane tool, the slice and the preview isosurface are not copied here.
Scene::Scene(SceneHost* view, const Scene& source)
    : mView(view), mCamera(source.mCamera), mProjection(source.mProjection),
      mSetFileState(source.mSetFileState), mSceneTitle(source.mSceneTitle), mSceneSubtitle(source.mSceneSubtitle)
{
    makeExpandable(true);
    copyObjectState(source);
    Zp5d::Journal::CJournal* j = journal();
    if (source.mStructureObject) {
        mStructureObject = new CObjectStruct(this, *source.mStructureObject, j);
    }
    if (source.mProbeMarker) {
        mProbeMarker = new ProbeMarker(*source.mProbeMarker);
        mProbeMarker->dirty = true;
    }
    mDisplayMode = new CDisplayMode(this, j);
    if (source.mDisplayMode)
        mDisplayMode->assign(*source.mDisplayMode);
    // Subscribed only after assign(), so that a notice sent by the assignment cannot reach a
    // half-built scene.
    mDisplayMode->subscribe(this);
    mAxes = cloneOf(source.mAxes, this, j);
    mRegionLegend = cloneOf(source.mRegionLegend, this, j);
    mContourLegend = cloneOf(source.mContourLegend, this, j);
    mVectorLegend = cloneOf(source.mVectorLegend, this, j);
    mTitle = cloneOf(source.mTitle, this, j);
    mMarkers = cloneOf(source.mMarkers, this, j);
    mRulers = cloneOf(source.mRulers, this, j);
    markAll();
}

Scene::~Scene()
{
    // Everything here goes with its view: no step may keep a way back to it.
    Zp5d::Journal::CRecordingPause pause(journal());
    // The structure's pointer is cleared at once, so displayedGeometry() answers null to whatever
    // is destroyed after it.
    delete mStructureObject;
    mStructureObject = nullptr;
    delete mCutplaneTool;
    mCutplaneTool = nullptr;
    deleteSlice();
    delete mProbeMarker;
    mProbeMarker = nullptr;
    delete mDisplayMode;
    mDisplayMode = nullptr;
    delete mRegionLegend;
    delete mContourLegend;
    delete mVectorLegend;
    delete mAxes;
    delete mTitle;
    delete mRulers;
    delete mMarkers;
    deletePreview();
}

QString Scene::name() const { return fixedObjectName(ObjectScene); }

const QPixmap* Scene::icon() const { return objectIcons(objectIconResource(ObjectScene)).choose(isHidden()); }

// A scene without a view has no journal, and its parts are then made with a null one.
Zp5d::Journal::CJournal* Scene::journal() const { return mView ? mView->journal() : nullptr; }

void Scene::markAll()
{
    mSceneChanged = true;
    mCuboidsChanged = true;
    mRegionsChanged = true;
}

// The previous legend is overwritten, not deleted, unlike the old object in adoptDisplayMode() and
// setCutplaneTool(). An unknown kind changes nothing and leaves the flag alone.
void Scene::setLegend(int kind, CObjectLegend* legend)
{
    switch (kind) {
    case RegionLegend: mRegionLegend = legend; break;
    case ContourLegend: mContourLegend = legend; break;
    case VectorLegend: mVectorLegend = legend; break;
    default: return;
    }
    // A legend that comes or goes takes its picture with it.
    mSceneChanged = true;
}

void Scene::update(Zp5d::CPublisher* publisher)
{
    // The null test matters when there is no display mode: a null publisher would otherwise
    // compare equal to it.
    if (publisher && publisher == mDisplayMode)
        markAll();
}

const GDBStructure* Scene::displayedGeometry() const
{
    return mStructureObject ? mStructureObject->geometry() : nullptr;
}

// The comparison keeps a notice about an earlier mode from clearing the one now in use.
void Scene::displayModeDestroyed(CDisplayMode* mode)
{
    if (mDisplayMode == mode)
        mDisplayMode = nullptr;
}

// Takes ownership and deletes the mode held before. Passing the current mode again must not delete
// it, hence the second test; null leaves the scene without a mode.
void Scene::adoptDisplayMode(CDisplayMode* mode)
{
    if (mDisplayMode && mDisplayMode != mode)
        delete mDisplayMode;
    mDisplayMode = mode;
    if (mode)
        mode->subscribe(this);
    markAll();
}

// The same ownership rule as for the display mode: the old tool is deleted unless it is the one
// passed in.
void Scene::setCutplaneTool(CObjectCutplaneTool* tool)
{
    if (mCutplaneTool && mCutplaneTool != tool)
        delete mCutplaneTool;
    mCutplaneTool = tool;
    markAll();
}

// The member is cleared before the delete, so code reached from the destructor finds no preview in
// the scene. The pause keeps the deletion out of the journal.
void Scene::deletePreview()
{
    if (!mPreviewIsosurface)
        return;
    Zp5d::Journal::CRecordingPause pause(journal());
    CObjectIsosurface* preview = mPreviewIsosurface;
    mPreviewIsosurface = nullptr;
    delete preview;
}

// The slice is handled through a table of operations, not by a direct delete; the member is
// cleared first, as for the preview.
void Scene::deleteSlice()
{
    if (!mSlice)
        return;
    Slice* slice = mSlice;
    mSlice = nullptr;
    if (auto destroy = sliceOperations().destroy)
        destroy(slice);
}

// Replaces the displayed structure and returns whether the new one could be built. The old
// structure is gone in either case, so after a failure the scene has none. The request may be
// null; then the command line titles and the view's refinement levels stay as they are.
bool Scene::loadStructure(const QString& fileName, KDBStructure* structure, const Zp5d::CommandLineRequest* request)
{
    // What belonged to an earlier structure goes with it.
    if (mStructureObject) {
        deleteSlice();
        deletePreview();
        delete mStructureObject;
    }
    mStructureObject = nullptr;
    if (!structure)
        return false;

    // The build of a large structure takes seconds: it runs on a thread of
    // its own while the window keeps repainting, as during the read.
    GDBStructure* geometry = nullptr;
    QKor::Error::Status status = Zp5d::Errors::success();
    {
        // The inner block ends the busy message before an error can be reported.
        Zp5d::BusyStatusMessage busy(QCoreApplication::translate("FileOpen", "Opening"));
        // The worker writes status and geometry through references to these locals, and both are
        // read right after the call, so it must not return before the work is done. The second
        // function steps the busy message meanwhile.
        Zp5d::runOffGuiThread(
            [&] { status = GDBStructure::createFromStructure(fileName, *structure, request, &geometry); },
            [&busy] { busy.step(); });
    }
    // A failed status may still come with a geometry, so it is deleted here; with null the delete
    // does nothing.
    if (status.kind() != 8 || !geometry) {
        delete geometry;
        reportGeometryError(status);
        return false;
    }
    // The result is not stored here: the code below reads mStructureObject, so it relies on the
    // constructor attaching the object to this scene.
    new CObjectStruct(this, geometry, journal());

    // An empty title falls back to the creator, an empty subtitle to the file name without its
    // directory: "/data/a.tdr" gives "Data from a.tdr".
    mSceneTitle = geometry->title.isEmpty() ? geometry->creator : geometry->title;
    mSceneSubtitle = geometry->subtitle.isEmpty() ? QStringLiteral("Data from ") + QFileInfo(fileName).fileName()
                                                  : geometry->subtitle;
    if (mTitle) {
        mTitle->setDefaultTitle(mSceneTitle);
        mTitle->setDefaultSubtitle(mSceneSubtitle);
    }
    if (request) {
        if (mTitle) {
            // Passed on without a test for emptiness, because the title treats the two cases
            // differently: a null text lets the default show, an empty one blanks the line.
            mTitle->setCommandLineTitle(request->mainTitle);
            mTitle->setCommandLineSubtitle(request->subTitle);
        }
        if (mView)
            mView->setRefinementLevels(request->cuboidLevel, request->resolutionLevel);
    }
    if (mDisplayMode) {
        if (mStructureObject->rayContainer())
            mDisplayMode->setRayTraceDisplayOn(true);
        mDisplayMode->resetForStructure(*mStructureObject);
        mDisplayMode->validateDopingName();
    }
    const BoundingBox box = structureBoundingBox();
    if (!box.empty && mAxes)
        mAxes->fit(box);
    mProjection.zoom = clampZoom(1.0f);
    resetCamera();
    markAll();
    return true;
}

// Widens each side shorter than kMinExtent by moving its maximum and leaving the minimum alone, so
// a flat structure still has some depth: with minZ = maxZ = 2, maxZ becomes 2 + kMinExtent. An
// empty box is returned before this, since widening would make it look like a real one.
BoundingBox Scene::structureBoundingBox()
{
    if (!mStructureObject)
        return BoundingBox();
    BoundingBox box = mStructureObject->boundingBox(BoxNotSuppressed);
    if (box.empty)
        return BoundingBox();
    if (box.maxX - box.minX < kMinExtent)
        box.maxX = box.minX + kMinExtent;
    if (box.maxY - box.minY < kMinExtent)
        box.maxY = box.minY + kMinExtent;
    if (box.maxZ - box.minZ < kMinExtent)
        box.maxZ = box.minZ + kMinExtent;
    return box;
}

// With the axes shown, their box is the base and the rays, vectors, cut plane, probe marker and
// rulers are added to it. Without them the result is the structure's box alone, and none of those
// extras count.
BoundingBox Scene::sceneBoundingBox()
{
    if (!mAxes || !mAxes->isShownInBrowser())
        return structureBoundingBox();
    BoundingBox box = mAxes->boundingBox();
    if (mStructureObject) {
        box.unite(mStructureObject->rayBoundingBox());
        box.unite(mStructureObject->vectorBoundingBox());
    }
    if (mCutplaneTool) {
        // The tool is brought up to date before its rectangle is read, which is one reason this
        // method is not const.
        mCutplaneTool->Update();
        box.unite(mCutplaneTool->rectangleBoundingBox());
    }
    if (mProbeMarker)
        box.unite(mProbeMarker->boundingBox());
    if (mRulers && !mRulers->rulers().empty())
        box.unite(mRulers->boundingBox());
    return box;
}

// Appends to the list without clearing it, the scene itself first and a container before its
// members. The cut-plane tool and the slice are not listed, although clearSelection() does
// deselect the tool.
void Scene::selectedObjects(std::vector<CObject*>& list) const
{
    auto add = [&list](CObject* o) {
        if (o && o->isSelected())
            list.push_back(o);
    };
    // The list holds non-const pointers, so a const method has to cast to enter the scene itself.
    add(const_cast<Scene*>(this));
    if (mStructureObject) {
        add(mStructureObject);
        mStructureObject->selectedChildren(list);
    }
    if (mRulers) {
        add(mRulers);
        appendSelected(list, mRulers->rulers());
    }
    add(mPreviewIsosurface);
    if (mAxes) {
        add(mAxes);
        appendSelected(list, mAxes->axes());
    }
    add(mRegionLegend);
    add(mContourLegend);
    add(mVectorLegend);
    add(mTitle);
    if (mMarkers) {
        add(mMarkers);
        appendSelected(list, mMarkers->markers());
    }
}

int Scene::selectedCount() const
{
    std::vector<CObject*> list;
    selectedObjects(list);
    return int(list.size());
}

// Lists the single axes, markers and rulers but not their containers. Legends must be shown in the
// browser to be listed; hidden overlays are not filtered out here.
void Scene::pickableObjects(std::vector<CObject*>& list) const
{
    if (mStructureObject)
        mStructureObject->pickableChildren(list);
    if (mAxes)
        list.insert(list.end(), mAxes->axes().begin(), mAxes->axes().end());
    if (mTitle)
        list.push_back(mTitle);
    for (CObjectLegend* legend : {mRegionLegend, mContourLegend, mVectorLegend})
        if (legend && legend->isShownInBrowser())
            list.push_back(legend);
    if (mMarkers)
        list.insert(list.end(), mMarkers->markers().begin(), mMarkers->markers().end());
    if (mRulers)
        list.insert(list.end(), mRulers->rulers().begin(), mRulers->rulers().end());
    if (mPreviewIsosurface)
        list.push_back(mPreviewIsosurface);
}

void Scene::clearSelection()
{
    auto clear = [](CObject* o) {
        if (o)
            o->setSelected(false);
    };
    auto clearAll = [](const std::vector<CObject*>& objects) {
        for (CObject* o : objects)
            o->setSelected(false);
    };
    mSelected = false;
    if (mStructureObject) {
        mStructureObject->setSelected(false);
        mStructureObject->clearSelection();
    }
    clear(mCutplaneTool);
    if (mRulers) {
        clear(mRulers);
        clearAll(mRulers->rulers());
    }
    clear(mPreviewIsosurface);
    if (mAxes) {
        clear(mAxes);
        clearAll(mAxes->axes());
    }
    clear(mRegionLegend);
    clear(mContourLegend);
    clear(mVectorLegend);
    clear(mTitle);
    if (mMarkers) {
        clear(mMarkers);
        clearAll(mMarkers->markers());
    }
}

// The value goes to the parts even when the scene's own flag already has it, since they can differ
// from it: in a visible scene with a hidden title, setHidden(false) shows the title.
void Scene::setHidden(bool hidden)
{
    if (hidden != mHidden) {
        mHidden = hidden;
        markAll();
    }
    auto pass = [hidden](CObject* o) {
        if (o)
            o->setHidden(hidden);
    };
    pass(mStructureObject);
    pass(mCutplaneTool);
    if (mSlice)
        if (auto setSliceHidden = sliceOperations().setHidden)
            setSliceHidden(mSlice, hidden);
    // The probe marker has plain fields instead of a setter, so the change test and the dirty flag
    // are done by hand; an invalid marker is left alone.
    if (mProbeMarker && mProbeMarker->valid && mProbeMarker->hidden != hidden) {
        mProbeMarker->hidden = hidden;
        mProbeMarker->dirty = true;
    }
    pass(mRulers);
    pass(mPreviewIsosurface);
    pass(mAxes);
    pass(mRegionLegend);
    pass(mContourLegend);
    pass(mVectorLegend);
    pass(mTitle);
    pass(mMarkers);
}

// Makes a hidden scene visible again once one of its parts is shown, and returns whether the scene
// is now visible. Only the scene's own flag changes: if one axis was switched on, the other parts
// stay hidden, which setHidden(false) would not allow.
bool Scene::showIfChildShown()
{
    if (!mHidden)
        return true;
    auto shown = [](const CObject* o) { return o && !o->isHidden(); };
    // Legends and the cut-plane tool count only if they also appear in the browser.
    auto takesPart = [](const CObject* o) { return o && o->isShownInBrowser() && !o->isHidden(); };
    bool any = mStructureObject && mStructureObject->anyChildShown();
    any = any || (mAxes && mAxes->isShownInBrowser() && anyShown(mAxes->axes()));
    any = any || shown(mTitle);
    any = any || takesPart(mRegionLegend) || takesPart(mContourLegend) || takesPart(mVectorLegend);
    any = any || takesPart(mCutplaneTool);
    // The slice is asked only when nothing before it was found shown.
    if (!any && mSlice)
        if (auto refresh = sliceOperations().refreshVisibility)
            any = refresh(mSlice);
    any = any || (mProbeMarker && mProbeMarker->valid && !mProbeMarker->hidden);
    any = any || (mMarkers && anyShown(mMarkers->markers()));
    any = any || (mRulers && anyShown(mRulers->rulers()));
    any = any || shown(mPreviewIsosurface);
    if (any) {
        mHidden = false;
        markAll();
    }
    return any;
}

// Returns whether anything changed. Each part's reset stands to the left of "|| changed" so that
// it runs every time; written the other way round, the first true would skip the resets that
// follow.
bool Scene::resetDefaults()
{
    bool changed = false;
    if (mHidden) {
        mHidden = false;
        markAll();
        changed = true;
    }
    // Dropping the selection does not count as a change.
    mSelected = false;
    if (mStructureObject)
        changed = mStructureObject->resetDefaults() || changed;
    // The tool is only shown again; its other settings are not reset here.
    if (mCutplaneTool && mCutplaneTool->isHidden()) {
        mCutplaneTool->setHidden(false);
        changed = true;
    }
    if (mSlice)
        if (auto restore = sliceOperations().restoreDefaults)
            changed = restore(mSlice) || changed;
    if (mRulers)
        changed = mRulers->resetDefaults() || changed;
    if (mPreviewIsosurface)
        changed = mPreviewIsosurface->ResetDisplay() || changed;
    if (mAxes)
        changed = mAxes->resetDefaults() || changed;
    for (CObjectLegend* legend : {mRegionLegend, mContourLegend, mVectorLegend})
        if (legend)
            changed = legend->resetDefaults() || changed;
    if (mTitle)
        changed = mTitle->resetDefaults() || changed;
    if (mMarkers)
        changed = mMarkers->resetDefaults() || changed;
    return changed;
}

QKor::Error::Status Scene::saveStructure(const QString& fileName)
{
    if (!mStructureObject)
        return Zp5d::Errors::emptyScene();
    return mStructureObject->saveStructure(fileName);
}

} // namespace Zp3d
