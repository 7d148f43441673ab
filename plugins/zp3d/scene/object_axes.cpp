/*
 * Builds the three coordinate axes of a scene and fits them around the structure's box. The
 * container works out a margin from the box as drawn, then hands each axis its origin, range and
 * sizes; the axis derives its division, ticks and bounding box from them, and the container
 * finally joins the three boxes. Setting changes go through setters that record a journal step and
 * mark the container modified, whereas layout writes its values directly. An axis counts as shown
 * in the browser only after its first layout, and until then hiding requests through setHidden are
 * ignored.
 */
#include <zp3d/scene/object_axes.h>

#include <zp3d/scene/overlay_preferences.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/scene/undoable.h>

#include <QMatrix4x4>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// Each class from here on binds one value type to the one CAxisObject setter that takes it. The
// class is what selects the kind of step: the setters pass it to set as M, except setAxisHidden,
// which creates its memento itself. A new undoable setting needs its own class here.
class CSceneAxisSetAxisColorMemento : public TSetterMemento<CAxisObject, QColor, &CAxisObject::setAxisColor> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetAxisDrawModeMemento : public TSetterMemento<CAxisObject, int, &CAxisObject::setAxisDrawMode> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetDivisionMemento : public TSetterMemento<CAxisObject, double, &CAxisObject::setDivision> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetDivisionLabelsHiddenMemento
    : public TSetterMemento<CAxisObject, bool, &CAxisObject::setDivisionLabelsHidden> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetHiddenMemento : public TSetterMemento<CAxisObject, bool, &CAxisObject::setAxisHidden> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetLabelColorMemento : public TSetterMemento<CAxisObject, QColor, &CAxisObject::setLabelColor> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetLabelHiddenMemento : public TSetterMemento<CAxisObject, bool, &CAxisObject::setLabelHidden> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetMaximumMemento : public TSetterMemento<CAxisObject, double, &CAxisObject::setMaximum> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetMinimumMemento : public TSetterMemento<CAxisObject, double, &CAxisObject::setMinimum> {
    using TSetterMemento::TSetterMemento;
};
class CSceneAxisSetNumMinorTicksMemento
    : public TSetterMemento<CAxisObject, int, &CAxisObject::setNumMinorTicks> {
    using TSetterMemento::TSetterMemento;
};

const char* const kAxisLabels[3] = {"X", "Y", "Z"};

// The label offset factor of the frame margin (the labels stand off the edge).
constexpr double kLabelOffsetFactor = -1.061;
// Tick size and label size in margins.
constexpr double kTickSizeFactor = 0.25;
constexpr double kLabelSizeFactor = 2.0;
// The axis box reaches past the maximum by this many label sizes (the name)
// and across the axis by this many tick sizes (the arrow head).
constexpr double kNameReach = 1.3;
constexpr double kHeadReach = 2.4;

// Returns a reference so that layout can overwrite a single coordinate in place. An index other
// than 0 or 1 gives z.
double& coordinate(Point3d& p, int index) { return index == 0 ? p.x : index == 1 ? p.y : p.z; }

// Widens the limits only and neither reads nor writes the empty flag, so the box must already hold
// real limits when this is called.
void extend(BoundingBox& box, const Vector& p)
{
    box.minX = std::min(box.minX, p.x);
    box.minY = std::min(box.minY, p.y);
    box.minZ = std::min(box.minZ, p.z);
    box.maxX = std::max(box.maxX, p.x);
    box.maxY = std::max(box.maxY, p.y);
    box.maxZ = std::max(box.maxZ, p.z);
}

} // namespace

// Callers divide lengths meant for the drawn scene by these factors to get model lengths; with a
// factor of 2, a drawn margin of 0.125 becomes 0.0625 in the model.
void sceneModelScale(const Scene* scene, double scale[3])
{
    for (int i = 0; i < 3; ++i) {
        scale[i] = 1.0;
        if (scene && preferenceScaleEnabled(i))
            scale[i] = double(const_cast<Scene*>(scene)->camera().modelMatrix(i, i));
    }
}

// ---------------------------------------------------------------- CAxisObject

CAxisObject::CAxisObject(CAxisContainerObject* container, const QColor& axisColour, int index,
                         const QString& labelText, CJournal* journal)
    : mContainer(container), mJournal(journal), mAxisColor(axisColour), mLabelColor(preferenceForegroundColor()),
      mLabelText(labelText), mDrawMode(preferenceAxisDrawMode()), mIndex(index)
{
    // Written to the field rather than through setAxisHidden, so making an axis neither records a
    // hidden step nor marks the container.
    mHidden = !preferenceAxisVisible();
    objectIcons(objectIconResource(ObjectAxis, index));
}

// The list copies the fields this class declares; state held by the base goes through
// copyObjectState. Since mLaidOut is copied too, the next layout of the copy keeps the division it
// inherited instead of computing a new one.
CAxisObject::CAxisObject(CAxisContainerObject* container, const CAxisObject& source, CJournal* journal)
    : mTicks(source.mTicks), mContainer(container), mJournal(journal), mAxisColor(source.mAxisColor),
      mLabelColor(source.mLabelColor), mLabelText(source.mLabelText), mOrigin(source.mOrigin), mBox(source.mBox),
      mMinimum(source.mMinimum), mMaximum(source.mMaximum), mDivision(source.mDivision),
      mAutoMinimum(source.mAutoMinimum), mAutoMaximum(source.mAutoMaximum), mAutoDivision(source.mAutoDivision),
      mTickSize(source.mTickSize), mLabelSize(source.mLabelSize), mDrawMode(source.mDrawMode), mIndex(source.mIndex),
      mTicksPerDivision(source.mTicksPerDivision), mLabelHidden(source.mLabelHidden),
      mDivisionLabelsHidden(source.mDivisionLabelsHidden), mLaidOut(source.mLaidOut)
{
    copyObjectState(source);
}

CAxisObject::~CAxisObject()
{
    // removeAxis answers false when the container is itself being destroyed, because it has
    // emptied its list by then. The scene is therefore touched only when a single axis goes away.
    if (mContainer && mContainer->removeAxis(this)) {
        mContainer->setShown(false);
        if (Scene* scene = mContainer->scene())
            scene->markAll();
    }
}

QString CAxisObject::name() const { return fixedObjectName(ObjectAxis, mIndex == 1 || mIndex == 2 ? mIndex : 0); }

const QPixmap* CAxisObject::icon() const
{
    return objectIcons(objectIconResource(ObjectAxis, mIndex == 1 || mIndex == 2 ? mIndex : 0)).choose(isHidden());
}

void CAxisObject::setHidden(bool hidden)
{
    if (isShownInBrowser())
        setAxisHidden(hidden);
}

// Shared path of the plain setters. An unchanged value returns early, so the container is marked
// for a rebuild only after a real change. The stored ticks and box stay as they are; layout is
// what rebuilds them.
template <class M, class V>
bool CAxisObject::set(V& field, const V& value)
{
    if (!recordAndStore<M>(this, mJournal, field, value))
        return false;
    if (mContainer)
        mContainer->setModified(true);
    return true;
}

bool CAxisObject::setMinimum(double value) { return set<CSceneAxisSetMinimumMemento>(mMinimum, value); }
bool CAxisObject::setMaximum(double value) { return set<CSceneAxisSetMaximumMemento>(mMaximum, value); }
bool CAxisObject::setDivision(double value) { return set<CSceneAxisSetDivisionMemento>(mDivision, value); }
bool CAxisObject::setNumMinorTicks(int value)
{
    return set<CSceneAxisSetNumMinorTicksMemento>(mTicksPerDivision, value);
}
bool CAxisObject::setAxisDrawMode(int value) { return set<CSceneAxisSetAxisDrawModeMemento>(mDrawMode, value); }
bool CAxisObject::setAxisColor(const QColor& colour)
{
    return set<CSceneAxisSetAxisColorMemento>(mAxisColor, colour);
}
bool CAxisObject::setLabelColor(const QColor& colour)
{
    return set<CSceneAxisSetLabelColorMemento>(mLabelColor, colour);
}
bool CAxisObject::setAxisHidden(bool hidden)
{
    // The step keeps what isHidden answered, as every hidden step does.
    bool current = isHidden();
    // The test uses isHidden() rather than the field, which is why this setter does not go through
    // set. The value is read before mHidden is written, so the step gets the old state.
    if (current == hidden)
        return false;
    // Without a recording journal the change still takes effect, only without a step.
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(new CSceneAxisSetHiddenMemento(id(this), current, hidden));
    mHidden = hidden;
    if (mContainer)
        mContainer->setModified(true);
    return true;
}
bool CAxisObject::setLabelHidden(bool hidden) { return set<CSceneAxisSetLabelHiddenMemento>(mLabelHidden, hidden); }
bool CAxisObject::setDivisionLabelsHidden(bool hidden)
{
    return set<CSceneAxisSetDivisionLabelsHiddenMemento>(mDivisionLabelsHidden, hidden);
}

bool CAxisObject::restoreDefaults()
{
    bool changed = setAxisHidden(!preferenceAxisVisible());
    // Deselecting does not count towards the result, which reports changed settings only.
    setSelected(false);
    // The setter stands left of the || on purpose: the other way round, the first change would
    // short-circuit the rest and leave those settings unrestored.
    changed = setLabelHidden(false) || changed;
    changed = setDivisionLabelsHidden(false) || changed;
    changed = setLabelColor(preferenceForegroundColor()) || changed;
    changed = setAxisColor(defaultColor(mIndex)) || changed;
    changed = setAxisDrawMode(preferenceAxisDrawMode()) || changed;
    // The automatic limits are those of the latest layout, while the automatic division dates from
    // the first one.
    changed = setMinimum(mAutoMinimum) || changed;
    changed = setMaximum(mAutoMaximum) || changed;
    changed = setDivision(mAutoDivision) || changed;
    changed = setNumMinorTicks(kDefaultTicks) || changed;
    return changed;
}

const Vector& CAxisObject::direction(int index)
{
    // A static table, so the returned reference stays valid after the call. Indices other than 1
    // and 2 give X.
    static const Vector table[3] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)};
    return table[index == 1 || index == 2 ? index : 0];
}

const Vector& CAxisObject::direction() const { return direction(mIndex); }

QColor CAxisObject::defaultColor(int index)
{
    switch (index) {
    case 1: return QColor(0, 255, 0, 255);
    case 2: return QColor(0, 0, 255, 255);
    default: return QColor(255, 0, 0, 255);
    }
}

double CAxisObject::autoDivision() const { return axisAutoDivision(mMinimum, mMaximum); }

std::vector<TickValue> CAxisObject::computeTickValues() const
{
    return axisTickValues(mMinimum, mMaximum, mDivision, mTicksPerDivision);
}

// Order matters here: the limits come first, the division is derived from them, and the ticks need
// both. The box comes last because it takes in the tick positions.
void CAxisObject::layout(const Point3d& origin, double labelSize, double tickSize, double start, double end,
                         const Point3d& labelOffset)
{
    mOrigin = origin;
    mTickSize = tickSize;
    mLabelSize = labelSize;
    // Both pairs are overwritten, so limits set by the user do not survive a new layout, unlike
    // the division.
    mMinimum = mAutoMinimum = start;
    mMaximum = mAutoMaximum = end;
    mTicks.clear();
    // Runs once per axis; afterwards a division set by the user, or inherited by a copy, is left
    // alone.
    if (!mLaidOut) {
        mDivision = mAutoDivision = autoDivision();
        mLaidOut = true;
    }
    const std::vector<TickValue> values = computeTickValues();
    if (!values.empty()) {
        // Every tick shares this point and differs only in the axis's own coordinate, which is
        // replaced by the tick value. The stored positions therefore lie on the offset label line,
        // not on the axis line itself.
        const Point3d base = Point3d::add(origin, labelOffset);
        mTicks.reserve(values.size());
        for (const TickValue& v : values) {
            Point3d p = base;
            coordinate(p, mIndex) = v.first;
            AxisTick tick;
            tick.position = Vector(p.x, p.y, p.z);
            tick.value = v.first;
            tick.major = v.second;
            mTicks.push_back(tick);
        }
        AxisTick::labelMajorTicks(mTicks);
    }
    const double c = kNameReach * labelSize;
    const double e = kHeadReach * tickSize;
    BoundingBox box;
    box.empty = false;
    box.minX = origin.x - e;
    box.minY = origin.y - e;
    box.minZ = origin.z - e;
    box.maxX = origin.x + e;
    box.maxY = origin.y + e;
    box.maxZ = origin.z + e;
    Point3d low = box.minimum(), high = box.maximum();
    // Along its own axis the box starts exactly at the minimum and reaches past the maximum for
    // the name. With a maximum of 3.125 and a label size of 0.25 it ends at 3.125 + 1.3 * 0.25 =
    // 3.45.
    coordinate(low, mIndex) = mMinimum;
    coordinate(high, mIndex) = mMaximum + c;
    box.minX = low.x;
    box.minY = low.y;
    box.minZ = low.z;
    box.maxX = high.x;
    box.maxY = high.y;
    box.maxZ = high.z;
    // The label line can lie outside the arrow-head reach. With an origin y of -0.125 and a tick
    // size of 0.03125 the X axis box stops at y = -0.2, but its ticks sit at -0.257625. Since
    // ticks differ only along the axis, one of them already settles the other two directions.
    if (!mTicks.empty()) {
        extend(box, mTicks.front().position);
        extend(box, mTicks.back().position);
    }
    mBox = box;
}

// ------------------------------------------------------- CAxisContainerObject

CAxisContainerObject::CAxisContainerObject(Scene* scene, CJournal* journal) : mScene(scene)
{
    makeExpandable(false);
    for (int i = 0; i < 3; ++i)
        mAxes.push_back(new CAxisObject(this, CAxisObject::defaultColor(i), i, kAxisLabels[i], journal));
    objectIcons(objectIconResource(ObjectAxisContainer));
}

CAxisContainerObject::CAxisContainerObject(Scene* scene, const CAxisContainerObject& source, CJournal* journal)
    : mScene(scene), mShown(source.mShown)
{
    makeExpandable(false);
    copyObjectState(source);
    for (CObject* a : source.mAxes)
        mAxes.push_back(new CAxisObject(this, *static_cast<CAxisObject*>(a), journal));
}

CAxisContainerObject::~CAxisContainerObject()
{
    std::vector<CObject*> axes;
    // Emptying the member list first makes removeAxis fail in each axis's destructor, so the
    // loop's vector is not altered under it and the scene is not marked during teardown.
    axes.swap(mAxes);
    for (CObject* a : axes)
        delete a;
}

QString CAxisContainerObject::name() const { return fixedObjectName(ObjectAxisContainer); }

const QPixmap* CAxisContainerObject::icon() const
{
    return objectIcons(objectIconResource(ObjectAxisContainer)).choose(isHidden());
}

bool CAxisContainerObject::isHidden() const
{
    if (!isShownInBrowser())
        return true;
    return std::all_of(mAxes.begin(), mAxes.end(), [](const CObject* a) { return a->isHidden(); });
}

void CAxisContainerObject::setHidden(bool hidden)
{
    if (!isShownInBrowser())
        return;
    // Each axis goes through its own undoable setter, so while the journal records, every axis
    // that changes adds its own step.
    for (CObject* a : mAxes)
        a->setHidden(hidden);
}

CObjectAxisContainer* CAxisContainerObject::clone(Scene* scene, CJournal* journal) const
{
    return new CAxisContainerObject(scene, *this, journal);
}

CAxisObject* CAxisContainerObject::axis(int index) const
{
    return index >= 0 && size_t(index) < mAxes.size() ? static_cast<CAxisObject*>(mAxes[size_t(index)]) : nullptr;
}

// Only unlinks the pointer and does not delete the axis; the caller is the axis's own destructor.
bool CAxisContainerObject::removeAxis(CAxisObject* axis)
{
    auto it = std::find(mAxes.begin(), mAxes.end(), axis);
    if (it == mAxes.end())
        return false;
    mAxes.erase(it);
    return true;
}

void CAxisContainerObject::layoutAxes(const BoundingBox& box)
{
    // An empty box leaves the previous layout and the shown state untouched.
    if (box.empty)
        return;
    const QVector3D size(float(box.maxX - box.minX), float(box.maxY - box.minY), float(box.maxZ - box.minZ));
    // The diagonal as the scene is drawn: the model matrix's linear part.
    QVector3D mapped = size;
    if (mScene) {
        // Only the 3x3 part is applied, because the diagonal is a difference of two corners and a
        // translation must not change it.
        const QMatrix4x4& m = mScene->camera().modelMatrix;
        mapped = QVector3D(m(0, 0) * size.x() + m(0, 1) * size.y() + m(0, 2) * size.z(),
                           m(1, 0) * size.x() + m(1, 1) * size.y() + m(1, 2) * size.z(),
                           m(2, 0) * size.x() + m(2, 1) * size.y() + m(2, 2) * size.z());
    }
    // For a box of 3 by 4 by 0 and an identity matrix the diagonal is 5, so the margin is 0.125.
    const double m = kMarginShare * double(mapped.length());
    double s[3];
    sceneModelScale(mScene, s);
    // The margin is a drawn length, so dividing by the scale makes it look equally wide on every
    // side once the model matrix is applied.
    const Point3d origin{box.minX - m / s[0], box.minY - m / s[1], box.minZ - m / s[2]};
    const Point3d farCorner{box.maxX + m / s[0], box.maxY + m / s[1], box.maxZ + m / s[2]};
    const double d = kLabelOffsetFactor * m;
    const double tick = kTickSizeFactor * m;
    // The offset is zero along the axis's own direction, where layout puts the tick value anyway.
    // In the other two it is negative, which moves the labels from the minimum corner further away
    // from the structure.
    if (CAxisObject* x = axis(0))
        x->layout(origin, kLabelSizeFactor * m / s[0], tick, origin.x, farCorner.x, Point3d{0.0, d / s[1], d / s[2]});
    if (CAxisObject* y = axis(1))
        y->layout(origin, kLabelSizeFactor * m / s[1], tick, origin.y, farCorner.y, Point3d{d / s[0], 0.0, d / s[2]});
    if (CAxisObject* z = axis(2))
        z->layout(origin, kLabelSizeFactor * m / s[2], tick, origin.z, farCorner.z, Point3d{d / s[0], d / s[1], 0.0});
    // Must follow the three layouts, since it reads the boxes they have just stored.
    updateBoundingBox();
}

void CAxisContainerObject::updateBoundingBox()
{
    BoundingBox box;
    bool first = true;
    for (CObject* o : mAxes) {
        const BoundingBox& b = static_cast<CAxisObject*>(o)->boundingBox();
        if (first) {
            box = b;
            first = false;
        } else if (!b.empty) {
            box.minX = std::min(box.minX, b.minX);
            box.minY = std::min(box.minY, b.minY);
            box.minZ = std::min(box.minZ, b.minZ);
            box.maxX = std::max(box.maxX, b.maxX);
            box.maxY = std::max(box.maxY, b.maxY);
            box.maxZ = std::max(box.maxZ, b.maxZ);
        }
    }
    mBox = box;
    // The container becomes shown here and not in layoutAxes, so any call to this method also
    // shows it.
    mShown = true;
}

bool CAxisContainerObject::restoreDefaults()
{
    if (mSelected)
        mSelected = false;
    bool changed = false;
    // As in the axis's own method, the call comes before the || so that every axis is restored
    // even after an earlier one has changed.
    for (CObject* a : mAxes)
        changed = static_cast<CAxisObject*>(a)->restoreDefaults() || changed;
    return changed;
}

} // namespace Zp3d
