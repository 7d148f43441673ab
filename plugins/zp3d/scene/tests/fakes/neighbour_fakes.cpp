#include <zp3d/scene/tests/fakes/neighbour_fakes.h>

#include <algorithm>

namespace Zp3d {
namespace Fakes {

namespace {

// Raised by createSlice and lowered by destroySlice. A new ScopedFakeNeighbours does not reset it,
// so the count carries over from one scope to the next.
int g_liveSlices = 0;

// Drops the list entry without deleting the item; an item that is not listed leaves the list as it
// was.
template <class T>
void removeFirst(std::vector<T*>& list, T* item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

CObjectIsosurface* makeIsosurface(const QString& name, const QColor& colour, CObjectIsosurfaceContainer* container,
                                  Scene* scene, GDBStructure* geometry, GDBImpurity* impurity, double value,
                                  GDBMaterial* group, int drawMode, bool preview, CJournal*)
{
    return new FakeIsosurface(name, colour, container, scene, geometry, impurity, value, group, drawMode, preview);
}

CObjectIsosurfaceContainer* makeIsosurfaceContainer(CObjectStruct* structure, CJournal*)
{
    return new FakeIsosurfaceContainer(structure);
}

CObjectRayContainer* makeRayContainer(CObjectStruct* structure, CJournal*) { return new FakeRayContainer(structure); }

CObjectVectorSet* makeVectorSet(CObjectStruct* structure, const VectorSetParameters& parameters, CJournal*)
{
    return new FakeVectorSet(structure, parameters);
}

CObjectCutplaneTool* makeCutplaneTool(Scene* scene, const BoundingBox& box, const CutplaneSettings& settings, CJournal*)
{
    return new FakeCutplaneTool(scene, box, settings);
}

// The attempt is logged before the knob is checked, so failed creations are counted too. On
// failure *slice and the live count stay untouched. On success the Slice pointer really addresses
// a FakeSliceRecord and may be used only through asRecord.
QKor::Error::Status createSlice(Scene*, CObjectStruct*, CObjectCutplaneTool*, Slice** slice, bool projectVectors)
{
    log().push_back(std::string("slice.create ") + (projectVectors ? "projected" : "components"));
    if (!knobs().sliceCreates)
        return QKor::Error::Status(4, "Zephrane", 11, "Empty Planar Structure", "The 3D Planar Structure is empty");
    *slice = reinterpret_cast<Slice*>(new FakeSliceRecord);
    ++g_liveSlices;
    return QKor::Error::Status(8, "Zephrane", 0, "OK", "Success");
}

void destroySlice(Slice* slice)
{
    log().push_back("slice.destroy");
    delete asRecord(slice);
    --g_liveSlices;
}

void setSliceHidden(Slice* slice, bool hidden)
{
    log().push_back(std::string("slice.setHidden ") + (hidden ? "true" : "false"));
    asRecord(slice)->hidden = hidden;
}

bool restoreSlice(Slice* slice)
{
    log().push_back("slice.restoreDefaults");
    // Read before the flag is cleared, because the result tells whether the slice had been hidden.
    const bool changed = asRecord(slice)->hidden;
    asRecord(slice)->hidden = false;
    return changed;
}

// Answers from the knob at each call, whatever the slice's hidden flag says, so a test can change
// the answer between calls.
bool refreshSlice(Slice*)
{
    log().push_back("slice.refreshVisibility");
    return knobs().sliceShowsSomething;
}

} // namespace

// The function-local static is built on first use, so the log does not depend on the order of
// static initialisation.
std::vector<std::string>& log()
{
    static std::vector<std::string> entries;
    return entries;
}

// The prefix is matched literally: "isosurface " with its trailing space skips
// "isosurfaceContainer", while "isosurface" counts both. An empty prefix counts the whole log.
int countLog(const std::string& prefix)
{
    return int(std::count_if(log().begin(), log().end(),
                             [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; }));
}

Knobs& knobs()
{
    static Knobs k;
    return k;
}

FakeIsosurface::FakeIsosurface(const QString& name, const QColor& colour, CObjectIsosurfaceContainer* container,
                               Scene* scene, GDBStructure* geometry, GDBImpurity* impurity, double value,
                               GDBMaterial* group, int drawMode, bool preview)
    : mColour(colour), mContainer(static_cast<FakeIsosurfaceContainer*>(container)), mScene(scene),
      mGeometry(geometry), mImpurity(impurity), mValue(value), mGroup(group), mDrawMode(drawMode), mPreview(preview),
      mTriangles(knobs().isosurfaceTriangles)
{
    mName = name;
    log().push_back("isosurface " + name.toStdString());
    // Listing itself hands ownership to the container, whose destructor deletes what is listed.
    // With a null container the creator keeps ownership.
    if (mContainer)
        mContainer->mList.push_back(this);
}

// Leaving the list here keeps the container from deleting this object a second time, and it is
// what ends the container's own delete loop.
FakeIsosurface::~FakeIsosurface()
{
    log().push_back("~isosurface " + mName.toStdString());
    if (mContainer)
        removeFirst<CObjectIsosurface>(mContainer->mList, this);
}

bool FakeIsosurface::ResetDisplay()
{
    mSelected = false;
    // Deselecting does not count as a change: a surface that was only selected gives false, one
    // with draw mode 2 gives true.
    const bool changed = mHidden || mDrawMode != 0;
    mHidden = false;
    mDrawMode = 0;
    return changed;
}

FakeIsosurfaceContainer::FakeIsosurfaceContainer(CObjectStruct* structure) : mStructure(structure)
{
    mExpanded = true;
    log().push_back("isosurfaceContainer");
}

// Each delete shortens mList through the isosurface's destructor, so the loop takes the last entry
// until none is left; iterators held across the deletes would be invalidated.
FakeIsosurfaceContainer::~FakeIsosurfaceContainer()
{
    log().push_back("~isosurfaceContainer");
    // What is still listed goes with the container.
    while (!mList.empty())
        delete mList.back();
}

bool FakeIsosurfaceContainer::isHidden() const
{
    if (!mShownInBrowser)
        return true;
    // The container's own mHidden is not consulted. One shown isosurface makes it shown, and an
    // empty list counts as hidden.
    return std::all_of(mList.begin(), mList.end(), [](const CObjectIsosurface* i) { return i->isHidden(); });
}

void FakeIsosurfaceContainer::setHidden(bool hidden)
{
    if (!mShownInBrowser)
        return;
    for (CObjectIsosurface* i : mList)
        i->setHidden(hidden);
}

bool FakeIsosurfaceContainer::ResetDisplay()
{
    mSelected = false;
    bool changed = false;
    // The call stands left of the || so that every isosurface is reset, even once a change has
    // been found.
    for (CObjectIsosurface* i : mList)
        changed = i->ResetDisplay() || changed;
    return changed;
}

// Passing the copy as container lists each new isosurface there in the same order. Scene,
// geometry, impurity and group pointers are shared with the source, and the triangle count comes
// from the knobs as they are now.
CObjectIsosurfaceContainer* FakeIsosurfaceContainer::Clone(CObjectStruct* structure, CJournal*) const
{
    auto* copy = new FakeIsosurfaceContainer(structure);
    copy->mSelected = mSelected;
    copy->mExpanded = mExpanded;
    for (const CObjectIsosurface* i : mList) {
        const auto* s = static_cast<const FakeIsosurface*>(i);
        auto* c = new FakeIsosurface(s->mName, s->mColour, copy, s->mScene, s->mGeometry, s->mImpurity, s->mValue,
                                     s->mGroup, s->mDrawMode, s->mPreview);
        c->mHidden = s->mHidden;
        c->mSelected = s->mSelected;
    }
    return copy;
}

// Trace names count from 1, so the default of 2 traces gives "Ray Trace #1" and "Ray Trace #2".
FakeRayContainer::FakeRayContainer(CObjectStruct* structure) : mStructure(structure), mBox(knobs().rayBox)
{
    mExpanded = true;
    log().push_back("rayContainer");
    for (int i = 0; i < knobs().rayTraces; ++i) {
        auto* trace = new FakeRayTrace;
        trace->mName = QString("Ray Trace #%1").arg(i + 1);
        mTraces.push_back(trace);
    }
}

FakeRayContainer::~FakeRayContainer()
{
    log().push_back("~rayContainer");
    for (CObjectRayTrace* t : mTraces)
        delete t;
}

bool FakeRayContainer::ResetDisplay()
{
    mSelected = false;
    bool changed = false;
    for (CObjectRayTrace* t : mTraces) {
        changed = changed || t->isHidden();
        t->setHidden(false);
        t->setSelected(false);
    }
    return changed;
}

// The constructor makes as many traces as the knob asks for now, which may differ from the source,
// so hidden flags are copied up to the shorter list. With 2 source traces and a knob of 3, the
// third stays as made.
CObjectRayContainer* FakeRayContainer::Clone(CObjectStruct* structure, CJournal*) const
{
    auto* copy = new FakeRayContainer(structure);
    copy->mBox = mBox;
    for (size_t i = 0; i < mTraces.size() && i < copy->mTraces.size(); ++i)
        copy->mTraces[i]->setHidden(mTraces[i]->isHidden());
    return copy;
}

FakeVectorSet::FakeVectorSet(CObjectStruct* structure, const VectorSetParameters& parameters)
    : mStructure(structure), p(parameters), mBox(knobs().vectorBox), mColour(knobs().vectorColour),
      mVolumeLength(knobs().vectorVolumeLength)
{
    // Set directly rather than through setHidden, so construction leaves no "vectorSet.set hidden"
    // entry.
    mHidden = parameters.hidden;
    log().push_back("vectorSet " + parameters.quantityName.toStdString());
}

FakeVectorSet::~FakeVectorSet() { log().push_back("~vectorSet"); }

void FakeVectorSet::setHidden(bool hidden)
{
    log().push_back(std::string("vectorSet.set hidden"));
    mHidden = hidden;
}

bool FakeVectorSet::ResetDisplay()
{
    const bool changed = mHidden;
    mHidden = false;
    mSelected = false;
    return changed;
}

// The constructor fills these fields from the start parameters and the current knobs; they are
// then overwritten, since the source may have been hidden or shown since it was made.
CObjectVectorSet* FakeVectorSet::Clone(CObjectStruct* structure, CJournal*) const
{
    auto* copy = new FakeVectorSet(structure, p);
    copy->mHidden = mHidden;
    copy->mBox = mBox;
    copy->mColour = mColour;
    copy->mVolumeLength = mVolumeLength;
    return copy;
}

FakeCutplaneTool::FakeCutplaneTool(Scene* scene, const BoundingBox& box, const CutplaneSettings& settings)
    : mScene(scene), mBox(box), mSettings(settings), mRectangleBox(knobs().toolRectangleBox)
{
    std::copy(knobs().toolPlane, knobs().toolPlane + 4, mPlane);
    std::copy(knobs().toolCorners, knobs().toolCorners + 4, mCorners);
    log().push_back("cutplaneTool");
}

FakeCutplaneTool::~FakeCutplaneTool() { log().push_back("~cutplaneTool"); }

// Only marks the plane and the rectangle stale; the old values stay readable until recomputePlane
// and Update refresh them. The two flags are cleared separately.
void FakeCutplaneTool::setBoundsAndSettings(const BoundingBox& box, const CutplaneSettings& settings)
{
    log().push_back("cutplaneTool.setBoundsAndSettings");
    mBox = box;
    mSettings = settings;
    mOutOfDate = true;
    mPlaneStale = true;
}

void FakeCutplaneTool::recomputePlane()
{
    log().push_back("cutplaneTool.recomputePlane");
    // Reads the knob again, so a test can move the plane after the tool was made.
    std::copy(knobs().toolPlane, knobs().toolPlane + 4, mPlane);
    mPlaneStale = false;
}

// A call on a current rectangle returns before logging, so the log counts real refreshes only. The
// plane's stale flag is left alone.
void FakeCutplaneTool::Update()
{
    if (!mOutOfDate)
        return;
    log().push_back("cutplaneTool.Update");
    std::copy(knobs().toolCorners, knobs().toolCorners + 4, mCorners);
    mOutOfDate = false;
}

int liveSlices() { return g_liveSlices; }

FakeSliceRecord* asRecord(Slice* slice) { return reinterpret_cast<FakeSliceRecord*>(slice); }

ScopedFakeNeighbours::ScopedFakeNeighbours()
{
    log().clear();
    // Assigns into the same object, so a reference obtained earlier from knobs() stays valid but
    // sees the defaults again.
    knobs() = Knobs();
    NeighbourFactories f;
    f.isosurface = makeIsosurface;
    f.isosurfaceContainer = makeIsosurfaceContainer;
    f.rayContainer = makeRayContainer;
    f.vectorSet = makeVectorSet;
    f.cutplaneTool = makeCutplaneTool;
    mFactories = setNeighbourFactories(f);
    SliceOperations s;
    s.create = createSlice;
    s.destroy = destroySlice;
    s.setHidden = setSliceHidden;
    s.restoreDefaults = restoreSlice;
    s.refreshVisibility = refreshSlice;
    mSlices = setSliceOperations(s);
}

// Nested scopes must end in reverse order for the outermost tables to return. Work that needs the
// fake slice functions has to be finished before this point.
ScopedFakeNeighbours::~ScopedFakeNeighbours()
{
    setNeighbourFactories(mFactories);
    setSliceOperations(mSlices);
}

} // namespace Fakes
} // namespace Zp3d
