/*
 * Keeps the rulers of a scene and makes their edits undoable. A property setter goes through set,
 * which records a step with the old and new value, writes the field and marks the ticks and the
 * container as changed. Steps hold ids instead of pointers, so a ruler recreated under its old id
 * is found again by earlier steps. An anchored ruler enters and leaves the container's list from
 * its own constructor and destructor, so the container only has to delete it. computeTicks later
 * turns direction and tick count into placed ticks and clears the ruler's mark.
 */
#include <zp3d/scene/object_ruler.h>

#include <zp3d/scene/overlay_preferences.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/scene/undoable.h>

#include <framework/shell/naturalsortcollator.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Zp3d {

namespace {

// The setter steps differ only in value type and in the setter they are bound to; set builds them
// from the ruler's id, the old value and the new one. Class and setter names do not always match:
// this one is bound to setRulerHidden, CRulerSetNbrOfTicksMemento to setTickCount.
class CRulerSetHiddenAllMemento : public TSetterMemento<CRulerObject, bool, &CRulerObject::setRulerHidden> {
    using TSetterMemento::TSetterMemento;
};
class CRulerSetRulerColorMemento : public TSetterMemento<CRulerObject, QColor, &CRulerObject::setRulerColor> {
    using TSetterMemento::TSetterMemento;
};
class CRulerSetTickHiddenMemento : public TSetterMemento<CRulerObject, bool, &CRulerObject::setTicksHidden> {
    using TSetterMemento::TSetterMemento;
};
class CRulerSetTickColorMemento : public TSetterMemento<CRulerObject, QColor, &CRulerObject::setTickColor> {
    using TSetterMemento::TSetterMemento;
};
class CRulerSetNbrOfTicksMemento : public TSetterMemento<CRulerObject, int, &CRulerObject::setTickCount> {
    using TSetterMemento::TSetterMemento;
};
class CRulerSetLabelHiddenMemento : public TSetterMemento<CRulerObject, bool, &CRulerObject::setLabelsHidden> {
    using TSetterMemento::TSetterMemento;
};
class CRulerSetLabelColorMemento : public TSetterMemento<CRulerObject, QColor, &CRulerObject::setLabelColor> {
    using TSetterMemento::TSetterMemento;
};

// Adding and removing a quantity: the same record, opposite directions.
class CRulerQuantityMemento : public Zp5d::Journal::CMemento {
public:
    CRulerQuantityMemento(unsigned id, const RulerQuantity& q, bool adds) : mId(id), mQuantity(q), mAdds(adds) {}
    // One flag serves both directions: a step that adds removes on undo and adds on redo, and a
    // removal step does the reverse.
    void undo() override { apply(!mAdds); }
    void redo() override { apply(mAdds); }

private:
    void apply(bool add)
    {
        // The ruler may have been deleted, or recreated at another address, since the step was
        // recorded. It is therefore looked up by id on each run, and without a ruler the step does
        // nothing.
        CRulerObject* ruler = CRulerObject::find(mId);
        if (!ruler)
            return;
        if (add)
            ruler->addQuantity(mQuantity);
        else
            ruler->removeQuantity(mQuantity);
    }
    unsigned mId;
    RulerQuantity mQuantity;
    bool mAdds;
};
class CRulerAddImpurityMemento : public CRulerQuantityMemento {
public:
    CRulerAddImpurityMemento(unsigned id, const RulerQuantity& q) : CRulerQuantityMemento(id, q, true) {}
};
class CRulerRemoveImpurityMemento : public CRulerQuantityMemento {
public:
    CRulerRemoveImpurityMemento(unsigned id, const RulerQuantity& q) : CRulerQuantityMemento(id, q, false) {}
};

// Everything the constructor needs to build the ruler again, with ids in place of pointers to
// ruler and container. Quantities are left out because they travel in their own steps.
struct RulerRecord {
    CJournal* journal;
    unsigned rulerId;
    unsigned containerId;
    QString name;
    Point3d start;
    Point3d end;
    QColor rulerColor;
    QColor tickColor;
    QColor labelColor;
    double width;
    int tickCount;
    bool anchored;
    bool hidden;
    bool ticksHidden;
    bool labelsHidden;
    // The place in the container's list a deleted ruler goes back to (-1: the end).
    int index = -1;
};

RulerRecord recordOf(CRulerObject* r)
{
    // The values are matched to the fields by position, so this list must follow the declaration
    // order of RulerRecord; two swapped colours or flags would still compile. The index is not
    // given here and keeps its -1 until the destructor fills it in.
    return {r->journal(),      CRulerObject::id(r), CRulerContainerObject::id(r->container()),
            r->name(),         r->start(),          r->end(),
            r->rulerColor(),   r->tickColor(),      r->labelColor(),
            r->width(),        r->tickCount(),      r->isAnchored(),
            r->isHidden(),     r->areTicksHidden(), r->areLabelsHidden()};
}

// Deleting is enough, since the destructor takes the ruler off the container's list. When the id
// is no longer known, find gives null and the delete does nothing.
void removeRuler(const RulerRecord& r) { delete CRulerObject::find(r.rulerId); }

void recreateRuler(const RulerRecord& r)
{
    CRulerContainerObject* container = CRulerContainerObject::find(r.containerId);
    if (!container)
        return;
    // The constructor appends the new ruler to the container, so it sits at the end of the list
    // until moveTo puts it elsewhere.
    auto* ruler = new CRulerObject(r.name, container, r.start, r.end, r.width, r.anchored, r.tickCount, r.rulerColor,
                                   r.hidden, r.tickColor, r.ticksHidden, r.labelColor, r.labelsHidden, r.journal);
    // Without the old id, the steps recorded before the deletion, such as colour changes or added
    // quantities, would no longer find this ruler.
    CRulerObject::assignId(ruler, r.rulerId);
    // Undoing a deletion puts the ruler back in its place, not at the end.
    if (r.index >= 0)
        container->moveTo(ruler, size_t(r.index));
}

class CRulerCreateMemento : public Zp5d::Journal::CMemento {
public:
    explicit CRulerCreateMemento(const RulerRecord& r) : mRecord(r) {}
    void undo() override { removeRuler(mRecord); }
    void redo() override { recreateRuler(mRecord); }

private:
    RulerRecord mRecord;
};

class CRulerDeleteMemento : public Zp5d::Journal::CMemento {
public:
    explicit CRulerDeleteMemento(const RulerRecord& r) : mRecord(r) {}
    void undo() override { recreateRuler(mRecord); }
    void redo() override { removeRuler(mRecord); }

private:
    RulerRecord mRecord;
};

// Values are compared exactly, with no tolerance: a quantity is meant to be matched against an
// unmodified copy of itself, as the steps keep it.
bool sameQuantity(const RulerQuantity& a, const RulerQuantity& b)
{
    return a.name == b.name && a.startValue == b.startValue && a.endValue == b.endValue;
}

// The label offset is this many widths off the ruler.
constexpr double kLabelOffsetWidths = 2.0;

// Bounds only the upper end: 250 becomes 100, while 5 and anything lower pass unchanged.
int cappedTickCount(int count) { return std::min(count, CRulerObject::kMaxTickCount); }

} // namespace

// --------------------------------------------------------------- CRulerObject

CRulerObject::CRulerObject(const QString& name, CRulerContainerObject* container, const Point3d& start,
                           const Point3d& end, double width, bool anchored, int tickCount, const QColor& rulerColor,
                           bool hidden, const QColor& tickColor, bool ticksHidden, const QColor& labelColor,
                           bool labelsHidden, CJournal* journal)
    : mName(name), mRulerColor(rulerColor), mTickColor(tickColor), mLabelColor(labelColor), mStart(start),
      mEnd(end), mDirection(end.x - start.x, end.y - start.y, end.z - start.z), mWidth(width),
      mContainer(container), mJournal(journal), mTickCount(cappedTickCount(tickCount)),
      mTicksHidden(ticksHidden), mLabelsHidden(labelsHidden), mAnchored(anchored)
{
    // The flag is inherited, so it cannot be set in the initialiser list. It has to be in place
    // before recordOf reads it for the creation step.
    mHidden = hidden;
    objectIcons(objectIconResource(ObjectRuler));
    if (mAnchored && mContainer) {
        mContainer->append(this);
        if (records())
            mJournal->addMemento(new CRulerCreateMemento(recordOf(this)));
    }
}

// Joins the new container in the same way as a fresh ruler but skips the creation step. mChanged
// keeps its initial true, so the copy reports its ticks as out of date until they are computed.
CRulerObject::CRulerObject(CRulerContainerObject* container, const CRulerObject& source, CJournal* journal)
    : mName(source.mName), mRulerColor(source.mRulerColor), mTickColor(source.mTickColor),
      mLabelColor(source.mLabelColor), mStart(source.mStart), mEnd(source.mEnd), mDirection(source.mDirection),
      mWidth(source.mWidth), mContainer(container), mJournal(journal), mTickCount(source.mTickCount),
      mTicksHidden(source.mTicksHidden), mLabelsHidden(source.mLabelsHidden), mAnchored(source.mAnchored)
{
    copyObjectState(source);
    if (mAnchored && mContainer)
        mContainer->append(this);
}

// The order matters here. The index is read before the ruler leaves the list, and the deletion
// step is recorded after the quantity steps, so that an undo running backwards recreates the ruler
// first and its quantities then have a ruler to return to. A ruler that is not anchored was never
// listed or recorded and skips all of it.
CRulerObject::~CRulerObject()
{
    if (!mAnchored)
        return;
    int index = -1;
    if (mContainer) {
        const std::vector<CObject*>& list = mContainer->rulers();
        const auto it = std::find(list.begin(), list.end(), static_cast<CObject*>(this));
        // A ruler that the container has already swapped out of its list is not found and gets -1,
        // which makes recreateRuler leave it at the end.
        index = it == list.end() ? -1 : int(it - list.begin());
        mContainer->remove(this);
    }
    // The front entry is erased directly instead of being searched for by value, so the loop
    // shortens the list on each pass whatever the values are.
    while (!mQuantities.empty()) {
        const RulerQuantity q = mQuantities.front();
        if (records())
            mJournal->addMemento(new CRulerRemoveImpurityMemento(id(this), q));
        mQuantities.erase(mQuantities.begin());
        markChanged();
    }
    if (records()) {
        RulerRecord record = recordOf(this);
        record.index = index;
        mJournal->addMemento(new CRulerDeleteMemento(record));
    }
}

const QPixmap* CRulerObject::icon() const { return objectIcons(objectIconResource(ObjectRuler)).choose(isHidden()); }

// The one test made before any step is created. It fails for rulers that are not anchored, for a
// missing journal and while the journal is not recording, as during the container's destruction.
bool CRulerObject::records() const { return mAnchored && mJournal && mJournal->isRecording(); }

// Sets two marks: the ruler's own, which asks for new ticks, and the container's. Colour changes
// set both as well, since all setters share this path.
void CRulerObject::markChanged()
{
    mChanged = true;
    if (mContainer)
        mContainer->setModified(true);
}

// Shared body of the setters, with M as the step class to record. The step must be created before
// the assignment because it takes the old value from the field. An equal value returns early, so
// it leaves neither a step nor a mark.
template <class M, class V>
bool CRulerObject::set(V& field, const V& value)
{
    if (sameValue(field, value))
        return false;
    if (records())
        mJournal->addMemento(new M(id(this), field, value));
    field = value;
    markChanged();
    return true;
}

bool CRulerObject::setRulerHidden(bool hidden)
{
    // The inherited flag is changed through a local: set compares and overwrites the local, and
    // mHidden follows only when there was a change.
    bool current = isHidden();
    if (!set<CRulerSetHiddenAllMemento>(current, hidden))
        return false;
    mHidden = current;
    return true;
}
bool CRulerObject::setRulerColor(const QColor& colour) { return set<CRulerSetRulerColorMemento>(mRulerColor, colour); }
bool CRulerObject::setTicksHidden(bool hidden) { return set<CRulerSetTickHiddenMemento>(mTicksHidden, hidden); }
bool CRulerObject::setTickColor(const QColor& colour) { return set<CRulerSetTickColorMemento>(mTickColor, colour); }
bool CRulerObject::setTickCount(int count)
{
    // The cap comes before the comparison, so asking for 150 on a ruler that already has 100 ticks
    // counts as unchanged, and a step never holds more than 100.
    return set<CRulerSetNbrOfTicksMemento>(mTickCount, cappedTickCount(count));
}
bool CRulerObject::setLabelsHidden(bool hidden) { return set<CRulerSetLabelHiddenMemento>(mLabelsHidden, hidden); }
bool CRulerObject::setLabelColor(const QColor& colour) { return set<CRulerSetLabelColorMemento>(mLabelColor, colour); }

void CRulerObject::addQuantity(const RulerQuantity& quantity)
{
    // Duplicates are accepted; a later removal takes off only the first match.
    if (records())
        mJournal->addMemento(new CRulerAddImpurityMemento(id(this), quantity));
    mQuantities.push_back(quantity);
    markChanged();
}

void CRulerObject::removeQuantity(const RulerQuantity& quantity)
{
    auto it = std::find_if(mQuantities.begin(), mQuantities.end(),
                           [&](const RulerQuantity& q) { return sameQuantity(q, quantity); });
    if (it != mQuantities.end()) {
        if (records())
            mJournal->addMemento(new CRulerRemoveImpurityMemento(id(this), *it));
        mQuantities.erase(it);
    }
    markChanged();
}

// Gives, for each display position, the index into mQuantities, which itself keeps the order of
// adding. With "X10" and "X2" stored and sorting on, the result is {1, 0}, so startValue(0) reads
// the value of "X2". It is worked out anew on each call, so a changed preference applies at once.
// The sort is stable: equal names stay in the order they were added.
std::vector<int> CRulerObject::displayOrder() const
{
    std::vector<int> order(mQuantities.size());
    std::iota(order.begin(), order.end(), 0);
    if (preferenceSortQuantity()) {
        const QCollator& collator = Zp5d::NaturalSortCollator(Qt::CaseSensitive);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return collator.compare(mQuantities[size_t(a)].name, mQuantities[size_t(b)].name) < 0;
        });
    }
    return order;
}

void CRulerObject::quantityNames(QStringList& names) const
{
    for (int i : displayOrder())
        names.append(mQuantities[size_t(i)].name);
}

double CRulerObject::startValue(int i) const
{
    // The negative test comes first because the cast to size_t would turn -1 into a huge index.
    // The order list is as long as mQuantities, so one check covers both lookups.
    if (i < 0 || size_t(i) >= mQuantities.size())
        return 0.0;
    return mQuantities[size_t(displayOrder()[size_t(i)])].startValue;
}

double CRulerObject::endValue(int i) const
{
    if (i < 0 || size_t(i) >= mQuantities.size())
        return 0.0;
    return mQuantities[size_t(displayOrder()[size_t(i)])].endValue;
}

double CRulerObject::delta(int i) const { return endValue(i) - startValue(i); }

// Each setter call stands to the left of the ||; the other way round, the first change would
// short-circuit the remaining setters. Deselecting is not undoable and does not count as a change.
// The setters record their steps one by one, and nothing is committed here.
bool CRulerObject::restoreDefaults()
{
    bool changed = false;
    if (mHidden)
        changed = setRulerHidden(false) || changed;
    if (mSelected)
        mSelected = false;
    if (mTicksHidden)
        changed = setTicksHidden(false) || changed;
    if (mLabelsHidden)
        changed = setLabelsHidden(false) || changed;
    changed = setRulerColor(preferenceRulerColor()) || changed;
    changed = setTickColor(preferenceRulerTickColor()) || changed;
    changed = setLabelColor(preferenceForegroundColor()) || changed;
    if (mTickCount != kDefaultTickCount)
        changed = setTickCount(kDefaultTickCount) || changed;
    return changed;
}

BoundingBox CRulerObject::boundingBox() const
{
    BoundingBox box = BoundingBox::fromCorners(mStart, mEnd);
    // With a width of 2, a ruler from (0,0,0) to (10,0,0) gets a box from (-1,-1,-1) to (11,1,1),
    // so even an axis-parallel ruler has some extent in each direction.
    const double h = mWidth / 2.0;
    box.minX -= h;
    box.minY -= h;
    box.minZ -= h;
    box.maxX += h;
    box.maxY += h;
    box.maxZ += h;
    return box;
}

// The first component that is exactly 0 decides, tested in the order x, y, z: (10,0,0) gives
// (1,0,1) through its y. A direction without a zero component gives no displacement, so the ticks
// then lie on the ruler's own line. The result is not normalised.
Point3d CRulerObject::labelDirection(const Vector& d)
{
    if (d.x == 0.0)
        return {0.0, 1.0, 1.0};
    if (d.y == 0.0)
        return {1.0, 0.0, 1.0};
    if (d.z == 0.0)
        return {1.0, 1.0, 0.0};
    return {0.0, 0.0, 0.0};
}

void CRulerObject::computeTicks()
{
    mTicks.clear();
    const double length = std::sqrt(mDirection.x * mDirection.x + mDirection.y * mDirection.y +
                                    mDirection.z * mDirection.z);
    const std::vector<TickValue> values = tickValues(length, mTickCount);
    // Leaves the list empty and mChanged set, so ticksOutOfDate still answers true afterwards.
    if (values.empty())
        return;
    const Point3d o = Point3d::scale(labelDirection(mDirection), kLabelOffsetWidths * mWidth);
    mTicks.reserve(values.size());
    for (const TickValue& v : values) {
        // Tick values are distances from the start, turned here into a share of the ruler: 5 on a
        // ruler of length 10 gives 0.5, the midpoint, to which the label offset is added.
        const double f = v.first / length;
        AxisTick tick;
        tick.position = Vector(mStart.x + o.x + mDirection.x * f, mStart.y + o.y + mDirection.y * f,
                               mStart.z + o.z + mDirection.z * f);
        tick.value = v.first;
        tick.major = v.second;
        mTicks.push_back(tick);
    }
    // Runs on the finished list, after all positions, values and major flags are set.
    AxisTick::labelMajorTicks(mTicks);
    mChanged = false;
}

// ------------------------------------------------------ CRulerContainerObject

CRulerContainerObject::CRulerContainerObject(Scene* scene, CJournal* journal) : mScene(scene), mJournal(journal)
{
    makeExpandable(true);
    objectIcons(objectIconResource(ObjectRulerContainer));
}

CRulerContainerObject::CRulerContainerObject(Scene* scene, const CRulerContainerObject& source, CJournal* journal)
    : mScene(scene), mJournal(journal)
{
    makeExpandable(true);
    copyObjectState(source);
    // The new rulers are not stored here because each appends itself to this container. The cast
    // holds since append and moveTo, the only ways into the list, take CRulerObject pointers.
    for (CObject* r : source.mRulers)
        new CRulerObject(this, *static_cast<CRulerObject*>(r), journal);
    setModified(true);
}

CRulerContainerObject::~CRulerContainerObject()
{
    // The rulers go with the scene: no step may lead back to them.
    Zp5d::Journal::CRecordingPause pause(mJournal);
    // Emptying the list first keeps the loop valid: each ruler's destructor calls remove on this
    // container, which would otherwise erase from the vector being walked.
    std::vector<CObject*> rulers;
    rulers.swap(mRulers);
    for (CObject* r : rulers)
        delete r;
}

QString CRulerContainerObject::name() const { return fixedObjectName(ObjectRulerContainer); }

const QPixmap* CRulerContainerObject::icon() const
{
    return objectIcons(objectIconResource(ObjectRulerContainer)).choose(isHidden());
}

bool CRulerContainerObject::isHidden() const
{
    // An empty container counts as hidden, and setHidden does nothing on it.
    if (!isShownInBrowser())
        return true;
    return std::all_of(mRulers.begin(), mRulers.end(), [](const CObject* r) { return r->isHidden(); });
}

void CRulerContainerObject::setHidden(bool hidden)
{
    if (!isShownInBrowser())
        return;
    const std::vector<CObject*> rulers = mRulers;
    for (CObject* r : rulers)
        r->setHidden(hidden);
}

CObjectRulerContainer* CRulerContainerObject::clone(Scene* scene, CJournal* journal) const
{
    return new CRulerContainerObject(scene, *this, journal);
}

bool CRulerContainerObject::deleteOne(CObject* ruler)
{
    // The pointer is checked against the list before the delete, so null or a ruler of another
    // container is refused. The destructor then erases the entry, so it must not be erased here
    // again.
    if (std::find(mRulers.begin(), mRulers.end(), ruler) == mRulers.end())
        return false;
    delete ruler;
    return true;
}

bool CRulerContainerObject::deleteAllRulers()
{
    std::vector<CObject*> rulers;
    // Swapped out for the same reason as in the destructor, but with recording left on, so each
    // deletion can still be undone. The local list keeps its length after the deletes and thus
    // tells whether there was anything to delete.
    rulers.swap(mRulers);
    for (CObject* r : rulers)
        delete r;
    // A ruler without quantities marks nothing on its way out: without this
    // the deleted rulers would stay drawn.
    if (!rulers.empty())
        setModified(true);
    return !rulers.empty();
}

bool CRulerContainerObject::restoreDefaults()
{
    mSelected = false;
    bool changed = false;
    for (CObject* r : mRulers)
        changed = static_cast<CRulerObject*>(r)->restoreDefaults() || changed;
    return changed;
}

BoundingBox CRulerContainerObject::boundingBox() const
{
    BoundingBox box;
    for (CObject* r : mRulers)
        box.unite(static_cast<CRulerObject*>(r)->boundingBox());
    return box;
}

void CRulerContainerObject::append(CRulerObject* ruler)
{
    mRulers.push_back(ruler);
    setModified(true);
}

bool CRulerContainerObject::remove(CRulerObject* ruler)
{
    auto it = std::find(mRulers.begin(), mRulers.end(), ruler);
    if (it == mRulers.end())
        return false;
    mRulers.erase(it);
    setModified(true);
    return true;
}

void CRulerContainerObject::moveTo(CRulerObject* ruler, size_t index)
{
    auto it = std::find(mRulers.begin(), mRulers.end(), static_cast<CObject*>(ruler));
    if (it == mRulers.end())
        return;
    mRulers.erase(it);
    // The index refers to the list without the ruler, so the limit is taken after the erase. In A,
    // B, C, moving C to 0 gives C, A, B; moving A to 5 is cut to 2 and gives B, C, A.
    mRulers.insert(mRulers.begin() + std::ptrdiff_t(std::min(index, mRulers.size())), ruler);
    setModified(true);
}

// ----------------------------------------------------------------- ruler tool

CRulerObject* createToolRuler(Scene* scene, const Point3d& start, const Point3d& end, bool anchored,
                              const std::vector<RulerQuantity>& quantities)
{
    static int counter = 0;
    // Counts each call, also for rulers that are not anchored, so a number is not given twice
    // within the process.
    ++counter;
    auto* container = scene ? dynamic_cast<CRulerContainerObject*>(scene->rulers()) : nullptr;
    CJournal* journal = scene ? scene->journal() : nullptr;
    const double width = scene ? kToolRulerWidthShare * scene->structureBoundingBox().radius() : 0.0;
    const QString name = QCoreApplication::translate("Zephrane3D", "Ruler #%1").arg(counter);
    // Without a container the ruler cannot be anchored, whatever the caller asked for: it would
    // have no list to live in and no container id to be recreated under.
    auto* ruler =
        new CRulerObject(name, container, start, end, width, anchored && container, CRulerObject::kDefaultTickCount,
                         preferenceRulerColor(), false, preferenceRulerTickColor(), false,
                         preferenceForegroundColor(), false, journal);
    for (const RulerQuantity& q : quantities)
        ruler->addQuantity(q);
    // The commit comes after the quantities, so the creation step and their add steps end up in
    // one transaction and are undone together.
    if (ruler->isAnchored() && journal && journal->isRecording())
        journal->commitTransaction(QCoreApplication::translate("Undo", "Create Ruler"));
    return ruler;
}

} // namespace Zp3d
