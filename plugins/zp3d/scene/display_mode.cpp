/*
 * Holds the display settings of one view and makes their changes undoable. A setter passes its
 * field in mS and a memento type to set, which records and stores the value and then notifies the
 * subscribers. Creating and deleting a display mode are journal steps too: their mementos keep an
 * id, and recreate builds a new object under that id and hands it to the owner. The cut plane,
 * resetForStructure and validateDopingName write to mS directly, past the journal. The owner
 * supplies the geometry against which impurity names are checked.
 */
#include <zp3d/scene/display_mode.h>

#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/scene/undoable.h>

namespace Zp3d {

namespace {

using Zp5d::Journal::CJournal;
using Zp5d::Journal::CMemento;

// The setter mementos differ in the value type and the setter bound as template arguments, and
// inherit their constructors. A new undoable setting needs such a class, a setter that names it,
// and a line in both applyUndoableSettings or setContourSettings and assign.
class CDisplayModeIsContourDisplayOnMemento
    : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setContourDisplayOn> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsIsosurfaceDisplayOnMemento
    : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setIsosurfaceDisplayOn> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsPlanarStructDisplayOnMemento
    : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setPlanarStructDisplayOn> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsRayTraceDisplayOnMemento
    : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setRayTraceDisplayOn> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsVectorDisplayOnMemento
    : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setVectorDisplayOn> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeDrawModeMemento : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setDrawMode> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeRegionColorTypeMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setRegionColorType> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeMeshModeMemento : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setMeshMode> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeMeshCylStartMemento
    : public TSetterMemento<CDisplayMode, Point3d, &CDisplayMode::setMeshCylStart> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeMeshCylEndMemento : public TSetterMemento<CDisplayMode, Point3d, &CDisplayMode::setMeshCylEnd> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeMeshCylRadiusMemento
    : public TSetterMemento<CDisplayMode, double, &CDisplayMode::setMeshCylRadius> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeDopingNameMemento : public TSetterMemento<CDisplayMode, QString, &CDisplayMode::setDopingName> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeMaxImpurityValueMemento
    : public TSetterMemento<CDisplayMode, double, &CDisplayMode::setMaxImpurityValue> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeMinImpurityValueMemento
    : public TSetterMemento<CDisplayMode, double, &CDisplayMode::setMinImpurityValue> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeContourLimitSelectTypeMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setContourLimitSelectType> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeContourMappingTypeMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setContourMappingType> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeContourTypeMemento : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setContourType> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeContourPaletteTypeMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setContourPaletteType> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeContourNbrOfColorsMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setContourNbrOfColors> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeAutoMaxLimitMemento : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setAutoMaxLimit> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeAutoMinLimitMemento : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setAutoMinLimit> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsosurfaceImpMenuIndexMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setIsosurfaceImpMenuIndex> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsosurfaceValueMemento
    : public TSetterMemento<CDisplayMode, double, &CDisplayMode::setIsosurfaceValue> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsosurfaceMinMemento : public TSetterMemento<CDisplayMode, double, &CDisplayMode::setIsosurfaceMin> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsosurfaceMaxMemento : public TSetterMemento<CDisplayMode, double, &CDisplayMode::setIsosurfaceMax> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsosurfaceDrawModeMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setIsosurfaceDrawMode> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeIsosurfacePreviewMemento
    : public TSetterMemento<CDisplayMode, bool, &CDisplayMode::setIsosurfacePreview> {
    using TSetterMemento::TSetterMemento;
};
class CDisplayModeVecImpMenuIndexMemento
    : public TSetterMemento<CDisplayMode, int, &CDisplayMode::setVecImpMenuIndex> {
    using TSetterMemento::TSetterMemento;
};

// A display mode made again by undo or redo under its old id, with the given
// settings, handed to its owner.
void recreate(DisplayModeOwner* owner, CJournal* journal, unsigned id, const DisplaySettings& s)
{
    // Built with the owner, so that its later destruction is reported there like that of any other
    // display mode.
    auto* mode = new CDisplayMode(owner, journal);
    // The old id has to be back in place because the mementos know the mode by id alone, and
    // discard looks it up that way.
    CDisplayMode::assignId(mode, id);
    // The contour group needs its own call, as applyUndoableSettings leaves it out.
    mode->setContourSettings(s.contour);
    mode->applyUndoableSettings(s);
    // The cut plane has no setters here and is copied whole, which also replaces the
    // projectVectors value that the constructor took from the preference.
    mode->cutplane() = s.cutplane;
    // Adoption comes last, so the owner receives a mode that already carries its settings.
    owner->adoptDisplayMode(mode);
}

// Deleting runs the destructor, which tells the owner. Deleting a null pointer does nothing.
void discard(unsigned id) { delete CDisplayMode::find(id); }

// Keeps the id instead of a pointer to the mode, since undo deletes the object and redo makes
// another one at a new address. An older memento therefore still finds the mode after several
// rounds of undo and redo.
class CDisplayModeCreateMemento : public CMemento {
public:
    CDisplayModeCreateMemento(CJournal* journal, DisplayModeOwner* owner, unsigned id)
        : mJournal(journal), mOwner(owner), mId(id)
    {
    }
    void undo() override { discard(mId); }
    // A newly made display mode had its defaults; later changes are steps of their own.
    void redo() override { recreate(mOwner, mJournal, mId, DisplaySettings()); }

private:
    // The journal and the owner are borrowed, not owned, and must still exist when redo builds a
    // mode with them.
    CJournal* mJournal;
    DisplayModeOwner* mOwner;
    unsigned mId;
};

// The mirror of the create memento: undo rebuilds and redo deletes. The settings at the time of
// deletion have to travel with it, because the object they came from is gone by the time undo
// runs.
class CDisplayModeDeleteMemento : public CMemento {
public:
    CDisplayModeDeleteMemento(CJournal* journal, DisplayModeOwner* owner, unsigned id, const DisplaySettings& snapshot)
        : mJournal(journal), mOwner(owner), mId(id), mSnapshot(snapshot)
    {
    }
    void undo() override { recreate(mOwner, mJournal, mId, mSnapshot); }
    void redo() override { discard(mId); }

private:
    CJournal* mJournal;
    DisplayModeOwner* mOwner;
    unsigned mId;
    // A copy by value; a reference would dangle once the destructor that passed it has finished.
    DisplaySettings mSnapshot;
};

// Exact comparison without a tolerance, so the smallest move of a point counts as a change. A NaN
// coordinate differs even from itself.
bool samePoint(const MPPoint3d& a, const MPPoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Copies a cut-plane field directly; true when it differed.
template <class V>
bool copyField(V& field, const V& value)
{
    // Neither records nor notifies. That leaves assign to send one notification for the cut plane,
    // and means undo does not bring back a copied cut-plane field.
    if (sameValue(field, value))
        return false;
    field = value;
    return true;
}

} // namespace

DisplayModeOwner::~DisplayModeOwner() = default;

// The settings begin with their declared defaults, except for projectVectors, which follows the
// preference. The create step stores no settings, so a caller that wants other values sets them
// afterwards and each change becomes a step of its own.
CDisplayMode::CDisplayMode(DisplayModeOwner* owner, CJournal* journal) : mOwner(owner), mJournal(journal)
{
    mS.cutplane.projectVectors = preferenceProjectVectors();
    // Without an owner nothing could take a display mode made again by undo.
    if (mOwner && mJournal && mJournal->isRecording())
        mJournal->addMemento(new CDisplayModeCreateMemento(mJournal, mOwner, id(this)));
}

// The owner hears of the destruction while the settings are still intact, and must therefore
// outlive the mode. The delete step then takes its snapshot from mS. As in the constructor, a mode
// without an owner, or a journal that is not recording, leaves no step.
CDisplayMode::~CDisplayMode()
{
    if (mOwner) {
        mOwner->displayModeDestroyed(this);
        if (mJournal && mJournal->isRecording())
            mJournal->addMemento(new CDisplayModeDeleteMemento(mJournal, mOwner, id(this), mS));
    }
}

// The common path of the setters. M is named by the caller and V follows from the field. When
// recordAndStore returns false the subscribers hear nothing, and that result goes back to the
// caller. The memento types are local to this source file, so the template has to be used from
// here.
template <class M, class V>
bool CDisplayMode::set(V& field, const V& value)
{
    if (!recordAndStore<M>(this, mJournal, field, value))
        return false;
    notifySubscribers();
    return true;
}

// In this and the following setters the memento type must belong to the field passed beside it.
// The compiler does not notice a mix-up between two settings of the same type, such as the
// isosurface minimum and maximum, and undo would then go through the wrong setter.
bool CDisplayMode::setContourDisplayOn(bool on) { return set<CDisplayModeIsContourDisplayOnMemento>(mS.contourDisplayOn, on); }
bool CDisplayMode::setIsosurfaceDisplayOn(bool on)
{
    return set<CDisplayModeIsIsosurfaceDisplayOnMemento>(mS.isosurfaceDisplayOn, on);
}
bool CDisplayMode::setPlanarStructDisplayOn(bool on)
{
    return set<CDisplayModeIsPlanarStructDisplayOnMemento>(mS.planarStructDisplayOn, on);
}
bool CDisplayMode::setRayTraceDisplayOn(bool on)
{
    return set<CDisplayModeIsRayTraceDisplayOnMemento>(mS.rayTraceDisplayOn, on);
}
bool CDisplayMode::setVectorDisplayOn(bool on) { return set<CDisplayModeIsVectorDisplayOnMemento>(mS.vectorDisplayOn, on); }
bool CDisplayMode::setDrawMode(int mode) { return set<CDisplayModeDrawModeMemento>(mS.drawMode, mode); }
bool CDisplayMode::setRegionColorType(int type) { return set<CDisplayModeRegionColorTypeMemento>(mS.regionColorType, type); }
bool CDisplayMode::setMeshMode(int mode) { return set<CDisplayModeMeshModeMemento>(mS.meshMode, mode); }
bool CDisplayMode::setMeshCylStart(const Point3d& point) { return set<CDisplayModeMeshCylStartMemento>(mS.meshCylStart, point); }
bool CDisplayMode::setMeshCylEnd(const Point3d& point) { return set<CDisplayModeMeshCylEndMemento>(mS.meshCylEnd, point); }
bool CDisplayMode::setMeshCylRadius(double radius) { return set<CDisplayModeMeshCylRadiusMemento>(mS.meshCylRadius, radius); }
// This setter and those down to setAutoMinLimit work on mS.contour, the group that
// setContourSettings copies and resetForStructure replaces as a whole.
bool CDisplayMode::setDopingName(const QString& name) { return set<CDisplayModeDopingNameMemento>(mS.contour.dopingName, name); }
bool CDisplayMode::setMaxImpurityValue(double value)
{
    // Setting a limit leaves the automatic-limit flags alone; a caller that wants a fixed limit
    // sets the matching flag as well.
    return set<CDisplayModeMaxImpurityValueMemento>(mS.contour.maxImpurityValue, value);
}
bool CDisplayMode::setMinImpurityValue(double value)
{
    return set<CDisplayModeMinImpurityValueMemento>(mS.contour.minImpurityValue, value);
}
bool CDisplayMode::setContourLimitSelectType(int type)
{
    return set<CDisplayModeContourLimitSelectTypeMemento>(mS.contour.contourLimitSelectType, type);
}
bool CDisplayMode::setContourMappingType(int type)
{
    return set<CDisplayModeContourMappingTypeMemento>(mS.contour.contourMappingType, type);
}
bool CDisplayMode::setContourType(int type) { return set<CDisplayModeContourTypeMemento>(mS.contour.contourType, type); }
bool CDisplayMode::setContourPaletteType(int type)
{
    return set<CDisplayModeContourPaletteTypeMemento>(mS.contour.contourPaletteType, type);
}
bool CDisplayMode::setContourNbrOfColors(int count)
{
    // The count goes on as given, with no range applied here.
    return set<CDisplayModeContourNbrOfColorsMemento>(mS.contour.contourNbrOfColors, count);
}
bool CDisplayMode::setAutoMaxLimit(bool on) { return set<CDisplayModeAutoMaxLimitMemento>(mS.contour.autoMaxLimit, on); }
bool CDisplayMode::setAutoMinLimit(bool on) { return set<CDisplayModeAutoMinLimitMemento>(mS.contour.autoMinLimit, on); }
bool CDisplayMode::setIsosurfaceImpMenuIndex(int index)
{
    // A position in the impurity menu, which is how resetForStructure reads it, and not the index
    // stored in an impurity.
    return set<CDisplayModeIsosurfaceImpMenuIndexMemento>(mS.isosurfaceImpMenuIndex, index);
}
bool CDisplayMode::setIsosurfaceValue(double value)
{
    // For a logarithmic impurity resetForStructure puts this value on the signedLog10 scale while
    // the minimum and maximum stay linear, so the three cannot be compared without a conversion.
    return set<CDisplayModeIsosurfaceValueMemento>(mS.isosurfaceValue, value);
}
bool CDisplayMode::setIsosurfaceMin(double value) { return set<CDisplayModeIsosurfaceMinMemento>(mS.isosurfaceMin, value); }
bool CDisplayMode::setIsosurfaceMax(double value) { return set<CDisplayModeIsosurfaceMaxMemento>(mS.isosurfaceMax, value); }
bool CDisplayMode::setIsosurfaceDrawMode(int mode)
{
    return set<CDisplayModeIsosurfaceDrawModeMemento>(mS.isosurfaceDrawMode, mode);
}
bool CDisplayMode::setIsosurfacePreview(bool on)
{
    return set<CDisplayModeIsosurfacePreviewMemento>(mS.isosurfacePreview, on);
}
bool CDisplayMode::setVecImpMenuIndex(int index) { return set<CDisplayModeVecImpMenuIndexMemento>(mS.vecImpMenuIndex, index); }

// Goes through the single setters, so each field that changes is recorded and notified separately.
// The result is true when at least one of them reported a change.
bool CDisplayMode::setContourSettings(const ContourSettings& c)
{
    // Every setter runs, also after one reported a change.
    bool changed = setDopingName(c.dopingName);
    // The call stands left of the ||. With changed on the left, a true value would skip the setter
    // and leave its field at the old value.
    changed = setMaxImpurityValue(c.maxImpurityValue) || changed;
    changed = setMinImpurityValue(c.minImpurityValue) || changed;
    changed = setContourLimitSelectType(c.contourLimitSelectType) || changed;
    changed = setContourMappingType(c.contourMappingType) || changed;
    changed = setContourType(c.contourType) || changed;
    changed = setContourPaletteType(c.contourPaletteType) || changed;
    changed = setContourNbrOfColors(c.contourNbrOfColors) || changed;
    changed = setAutoMaxLimit(c.autoMaxLimit) || changed;
    changed = setAutoMinLimit(c.autoMinLimit) || changed;
    return changed;
}

// Covers the settings outside the contour group and the cut plane, which recreate restores
// separately. A setting missing from this list would come back with its default when a deletion is
// undone. The setters' results are not needed, as the caller applies the settings whatever they
// were before.
void CDisplayMode::applyUndoableSettings(const DisplaySettings& s)
{
    setContourDisplayOn(s.contourDisplayOn);
    setIsosurfaceDisplayOn(s.isosurfaceDisplayOn);
    setPlanarStructDisplayOn(s.planarStructDisplayOn);
    setRayTraceDisplayOn(s.rayTraceDisplayOn);
    setVectorDisplayOn(s.vectorDisplayOn);
    setDrawMode(s.drawMode);
    setRegionColorType(s.regionColorType);
    setMeshMode(s.meshMode);
    setMeshCylStart(s.meshCylStart);
    setMeshCylEnd(s.meshCylEnd);
    setMeshCylRadius(s.meshCylRadius);
    setIsosurfaceImpMenuIndex(s.isosurfaceImpMenuIndex);
    setIsosurfaceValue(s.isosurfaceValue);
    setIsosurfaceMin(s.isosurfaceMin);
    setIsosurfaceMax(s.isosurfaceMax);
    setIsosurfaceDrawMode(s.isosurfaceDrawMode);
    setIsosurfacePreview(s.isosurfacePreview);
    setVecImpMenuIndex(s.vecImpMenuIndex);
}

bool CDisplayMode::hasImpurityName(const QString& name) const
{
    // Without an owner or a displayed geometry the answer is false. The second lookup argument is
    // fixed here, whereas validateDopingName passes the preference, so the two lookups need not
    // agree on a name.
    const GDBStructure* g = mOwner ? mOwner->displayedGeometry() : nullptr;
    return g && g->impurityIndex(name, false) >= 0;
}

// Makes sure the contoured name can be found in the displayed geometry, and otherwise takes the
// first menu entry. With no geometry or an empty menu there is nothing to choose from, and the
// name stays as it is.
void CDisplayMode::validateDopingName()
{
    const GDBStructure* g = mOwner ? mOwner->displayedGeometry() : nullptr;
    if (!g)
        return;
    const std::vector<GDBImpurity*>& menu = impurityMenu(*g);
    if (menu.empty())
        return;
    // A reference into the settings: the replacement below is written without a journal step or a
    // notification, so a caller that needs a redraw has to trigger it.
    QString& name = mS.contour.dopingName;
    if (name.isEmpty() || g->impurityIndex(name, preferenceSortQuantity()) < 0)
        name = menu.front()->name;
}

// Returns the index stored in the impurity, not its place in the menu: a match in the first menu
// entry with index 5 gives 5. The first matching name wins; -1 means no geometry or no match.
int CDisplayMode::contouredImpurityId(const CDisplayMode& mode, const GDBStructure* geometry)
{
    if (!geometry)
        return -1;
    for (const GDBImpurity* impurity : impurityMenu(*geometry))
        if (impurity->name == mode.dopingName())
            return impurity->index;
    return -1;
}

// Adapts the settings that depend on the structure and leaves the display switches, draw modes and
// mesh settings alone. It writes to mS without journal steps, so undo does not return to the
// earlier values, and it notifies once at the end.
bool CDisplayMode::resetForStructure(CObjectStruct& structure)
{
    mS.contour = ContourSettings();

    const BoundingBox shown = structure.boundingBox(BoxNotSuppressed);
    // The plane starts in the middle of the box along y. An empty box has no usable centre, hence
    // 0.
    mS.cutplane.position = shown.empty ? 0.0 : shown.center().y;

    mS.vecImpMenuIndex = 0;

    // Stays null without a geometry or when the index lies outside the menu; the minimum, maximum
    // and isosurface value then all become 0.
    const GDBImpurity* impurity = nullptr;
    if (const GDBStructure* g = structure.geometry()) {
        const std::vector<GDBImpurity*>& menu = impurityMenu(*g);
        const int i = mS.isosurfaceImpMenuIndex;
        if (i >= 0 && size_t(i) < menu.size())
            impurity = menu[size_t(i)];
    }
    mS.isosurfaceImpMenuIndex = 0;
    mS.isosurfaceMin = impurity ? impurity->minimum : 0.0;
    mS.isosurfaceMax = impurity ? impurity->maximum : 0.0;
    // The start value is the middle of the range on the scale of the impurity. Linear limits of 2
    // and 10 give 6. If signedLog10 yields 14 and 20 for the limits, the value is 17, the middle
    // in decades, where a linear mean would lie close to the maximum.
    if (impurity && impurity->logarithmic)
        mS.isosurfaceValue = (signedLog10(mS.isosurfaceMin) + signedLog10(mS.isosurfaceMax)) / 2.0;
    else
        mS.isosurfaceValue = (mS.isosurfaceMin + mS.isosurfaceMax) / 2.0;

    notifySubscribers();
    return true;
}

// Copies the settings of another display mode into this one, which keeps its own id, owner and
// journal. Fields with a setter become separate journal steps when they change; the cut-plane
// fields are copied without one.
bool CDisplayMode::assign(const CDisplayMode& other)
{
    const DisplaySettings& o = other.mS;
    bool changed = false;
    // The argument is evaluated before the lambda runs, so no setter is skipped once changed is
    // true.
    auto track = [&changed](bool c) { changed = c || changed; };
    track(setContourDisplayOn(o.contourDisplayOn));
    track(setIsosurfaceDisplayOn(o.isosurfaceDisplayOn));
    track(setPlanarStructDisplayOn(o.planarStructDisplayOn));
    track(setRayTraceDisplayOn(o.rayTraceDisplayOn));
    track(setVectorDisplayOn(o.vectorDisplayOn));
    track(setDrawMode(o.drawMode));
    track(setMeshMode(o.meshMode));
    track(setMeshCylStart(o.meshCylStart));
    track(setMeshCylEnd(o.meshCylEnd));
    track(setMeshCylRadius(o.meshCylRadius));
    track(setRegionColorType(o.regionColorType));
    track(setDopingName(o.contour.dopingName));
    track(setContourLimitSelectType(o.contour.contourLimitSelectType));
    track(setAutoMaxLimit(o.contour.autoMaxLimit));
    track(setAutoMinLimit(o.contour.autoMinLimit));
    track(setMaxImpurityValue(o.contour.maxImpurityValue));
    track(setMinImpurityValue(o.contour.minImpurityValue));
    track(setContourType(o.contour.contourType));
    track(setContourMappingType(o.contour.contourMappingType));
    track(setContourPaletteType(o.contour.contourPaletteType));
    track(setContourNbrOfColors(o.contour.contourNbrOfColors));
    track(setIsosurfaceImpMenuIndex(o.isosurfaceImpMenuIndex));
    track(setIsosurfaceValue(o.isosurfaceValue));
    track(setIsosurfaceMin(o.isosurfaceMin));
    track(setIsosurfaceMax(o.isosurfaceMax));
    track(setIsosurfaceDrawMode(o.isosurfaceDrawMode));
    track(setIsosurfacePreview(o.isosurfacePreview));
    track(setVecImpMenuIndex(o.vecImpMenuIndex));

    // Copied field by field instead of as one structure, because projectVectors must not be
    // overwritten and each difference has to count towards the result.
    DisplayCutplane& c = mS.cutplane;
    const DisplayCutplane& oc = o.cutplane;
    track(copyField(c.mode, oc.mode));
    track(copyField(c.pan, oc.pan));
    track(copyField(c.pitch, oc.pitch));
    track(copyField(c.elevation, oc.elevation));
    track(copyField(c.position, oc.position));
    for (int i = 0; i < 3; ++i) {
        // One differing coordinate replaces the whole point, and each of the three points is
        // judged by itself.
        if (!samePoint(c.points[i], oc.points[i])) {
            c.points[i] = oc.points[i];
            changed = true;
        }
    }
    track(copyField(c.reverseX, oc.reverseX));
    track(copyField(c.reverseY, oc.reverseY));
    track(copyField(c.swapXY, oc.swapXY));
    track(copyField(c.xAxisShown, oc.xAxisShown));
    track(copyField(c.yAxisShown, oc.yAxisShown));
    track(copyField(c.shown, oc.shown));
    // The project-vectors flag stays this view's own.
    if (changed)
        notifySubscribers();
    return changed;
}

} // namespace Zp3d
