/*
 * Keeps the user's named points and the container that lists them, and turns their creation, edits
 * and removal into journal steps. A marker enters its container's list in its own constructor and
 * leaves it in its destructor, while a copied marker is pushed by the container that copies it.
 * The undoable setters share one template that stores the value and then marks the container
 * modified. Create and delete steps hold ids instead of pointers, since the objects may be
 * destroyed and remade between undo and redo. Work that must leave no step has to run while the
 * journal is not recording.
 */
#include <zp3d/scene/object_markers.h>

#include <zp3d/scene/overlay_preferences.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/scene/undoable.h>

#include <algorithm>
#include <iterator>

namespace Zp3d {

namespace {

// Significant digits of each coordinate in a marker's text.
constexpr int kMarkerDigits = 8;

// One class per setter, because the setter is a template argument. Undo and redo go through that
// setter, so they mark the container just as the first change did.
class CObjectMarkerSetNameMemento : public TSetterMemento<CMarkerObject, QString, &CMarkerObject::setName> {
    using TSetterMemento::TSetterMemento;
};
class CObjectMarkerSetPositionMemento
    : public TSetterMemento<CMarkerObject, Point3d, &CMarkerObject::setPosition> {
    using TSetterMemento::TSetterMemento;
};
class CObjectMarkerSetColorMemento : public TSetterMemento<CMarkerObject, QColor, &CMarkerObject::setColor> {
    using TSetterMemento::TSetterMemento;
};
class CObjectMarkerSetTextColorMemento : public TSetterMemento<CMarkerObject, QColor, &CMarkerObject::setTextColor> {
    using TSetterMemento::TSetterMemento;
};
class CObjectMarkerSetHiddenMemento : public TSetterMemento<CMarkerObject, bool, &CMarkerObject::setMarkerHidden> {
    using TSetterMemento::TSetterMemento;
};

// Everything needed to make a marker again under its old id.
struct MarkerRecord {
    // Ids, because a step can outlive the objects: a marker brought back by undo may sit at
    // another address but answers to the same id.
    unsigned markerId;
    unsigned containerId;
    QString name;
    Point3d position;
    QColor colour;
    QColor textColour;
    bool hidden;
    CJournal* journal;
    // The place in the container's list a deleted marker goes back to (-1: the end).
    int index = -1;
};

// Leaves index at -1, so a marker remade by redo of its creation stays at the end. The destructor
// fills in the place for a removal.
MarkerRecord recordOf(CMarkerObject* marker)
{
    return {CMarkerObject::id(marker),
            CMarkerContainerObject::id(marker->container()),
            marker->name(),
            marker->position(),
            marker->color(),
            marker->textColor(),
            marker->isHidden(),
            marker->journal()};
}

void removeMarker(const MarkerRecord& r)
{
    // The journal does not record while it undoes or redoes, so the
    // destructor adds nothing.
    delete CMarkerObject::find(r.markerId);
}

void recreateMarker(const MarkerRecord& r)
{
    // Looked up afresh on each run. Without a container there is no list to put the marker in, so
    // the step does nothing.
    CMarkerContainerObject* container = CMarkerContainerObject::find(r.containerId);
    if (!container)
        return;
    auto* marker = new CMarkerObject(r.name, container, r.position, r.colour, r.textColour, r.hidden, r.journal);
    // The new object has to take over the old id before other steps run: a rename further along in
    // the journal looks the marker up by it.
    CMarkerObject::assignId(marker, r.markerId);
    // Undoing a removal puts the marker back in its row, not at the end.
    if (r.index >= 0)
        container->moveTo(marker, size_t(r.index));
}

// Holds the marker as it was first built. Redo brings back those values, and redoing the setter
// steps after it applies the later changes.
class CObjectMarkerCreateMemento : public Zp5d::Journal::CMemento {
public:
    explicit CObjectMarkerCreateMemento(const MarkerRecord& r) : mRecord(r) {}
    void undo() override { removeMarker(mRecord); }
    void redo() override { recreateMarker(mRecord); }

private:
    MarkerRecord mRecord;
};

// The record is taken in the marker's destructor, so undo brings back the values it had when it
// was deleted, not those it was created with.
class CObjectMarkerDeleteMemento : public Zp5d::Journal::CMemento {
public:
    explicit CObjectMarkerDeleteMemento(const MarkerRecord& r) : mRecord(r) {}
    void undo() override { recreateMarker(mRecord); }
    void redo() override { removeMarker(mRecord); }

private:
    MarkerRecord mRecord;
};

bool records(CJournal* journal) { return journal && journal->isRecording(); }

} // namespace

// -------------------------------------------------------------- CMarkerObject

CMarkerObject::CMarkerObject(const QString& name, CMarkerContainerObject* container, const Point3d& position,
                             const QColor& colour, const QColor& textColour, bool hidden, CJournal* journal)
    : mName(name), mPosition(position), mColour(colour), mTextColour(textColour), mContainer(container),
      mJournal(journal)
{
    // Written directly, because setMarkerHidden could record a step of its own ahead of the
    // creation step.
    mHidden = hidden;
    objectIcons(objectIconResource(ObjectMarker));
    if (mContainer)
        mContainer->append(this);
    // Comes last because the record reads back the fields set above. A marker rebuilt by
    // recreateMarker passes here too, but the journal is not recording then.
    if (records(mJournal))
        mJournal->addMemento(new CObjectMarkerCreateMemento(recordOf(this)));
}

CMarkerObject::CMarkerObject(CMarkerContainerObject* container, const CMarkerObject& source, CJournal* journal)
    : mName(source.mName), mPosition(source.mPosition), mColour(source.mColour), mTextColour(source.mTextColour),
      mContainer(container), mJournal(journal)
{
    copyObjectState(source);
}

CMarkerObject::~CMarkerObject()
{
    int index = -1;
    if (mContainer) {
        // From the back: the markers a load made go again newest first (an
        // undo, a failed load), each found at once.
        const std::vector<CObject*>& list = mContainer->markers();
        // The index must be taken before remove loses the place. For B in [A, B, C] the search
        // from the back stops after one step, rend - it is 2, and the index is 1. A marker that is
        // not in the list gets -1.
        const auto it = std::find(list.rbegin(), list.rend(), static_cast<CObject*>(this));
        index = it == list.rend() ? -1 : int(list.rend() - it) - 1;
        mContainer->remove(this);
    }
    if (records(mJournal)) {
        // The fields and the id can still be read here, as members and bases are destroyed after
        // this body.
        MarkerRecord record = recordOf(this);
        record.index = index;
        mJournal->addMemento(new CObjectMarkerDeleteMemento(record));
    }
}

const QPixmap* CMarkerObject::icon() const { return objectIcons(objectIconResource(ObjectMarker)).choose(isHidden()); }

template <class M, class V>
bool CMarkerObject::set(V& field, const V& value)
{
    // An unchanged value ends here, so it neither adds a step nor marks the container.
    if (!recordAndStore<M>(this, mJournal, field, value))
        return false;
    if (mContainer)
        mContainer->setModified(true);
    return true;
}

bool CMarkerObject::setName(const QString& name) { return set<CObjectMarkerSetNameMemento>(mName, name); }
bool CMarkerObject::setPosition(const Point3d& position)
{
    return set<CObjectMarkerSetPositionMemento>(mPosition, position);
}
bool CMarkerObject::setColor(const QColor& colour) { return set<CObjectMarkerSetColorMemento>(mColour, colour); }
bool CMarkerObject::setTextColor(const QColor& colour)
{
    return set<CObjectMarkerSetTextColorMemento>(mTextColour, colour);
}
bool CMarkerObject::setMarkerHidden(bool hidden) { return set<CObjectMarkerSetHiddenMemento>(mHidden, hidden); }

bool CMarkerObject::restoreDefaults()
{
    // In the lines below the setter stands left of ||, so it runs even when an earlier one already
    // reported a change. Each change is its own step while recording; deselecting does not count
    // towards the result.
    bool changed = setMarkerHidden(false);
    changed = setColor(defaultMarkerColor) || changed;
    changed = setTextColor(preferenceForegroundColor()) || changed;
    setSelected(false);
    return changed;
}

QString CMarkerObject::text() const
{
    const QString coordinates = QString("(%1, %2, %3)")
                                    .arg(mPosition.x, 0, 'g', kMarkerDigits)
                                    .arg(mPosition.y, 0, 'g', kMarkerDigits)
                                    .arg(mPosition.z, 0, 'g', kMarkerDigits);
    // The name is joined on after the arg calls, so a name containing %1 is not taken for a
    // placeholder. With 8 digits, 1234567.891 is shown as 1234567.9 and 0.5 stays 0.5.
    return mName.isEmpty() ? coordinates : mName + ": " + coordinates;
}

// ----------------------------------------------------- CMarkerContainerObject

CMarkerContainerObject::CMarkerContainerObject(Scene* scene, CJournal* journal) : mScene(scene), mJournal(journal)
{
    makeExpandable(true);
    objectIcons(objectIconResource(ObjectMarkerContainer));
}

CMarkerContainerObject::CMarkerContainerObject(Scene* scene, const CMarkerContainerObject& source, CJournal* journal)
    : mScene(scene), mJournal(journal)
{
    makeExpandable(true);
    copyObjectState(source);
    // Uses push_back and not append, so copying does not mark the new container modified. The cast
    // holds because the list is filled with CMarkerObject pointers alone, here, in append and in
    // moveTo.
    for (CObject* m : source.mMarkers)
        mMarkers.push_back(new CMarkerObject(this, *static_cast<CMarkerObject*>(m), journal));
}

CMarkerContainerObject::~CMarkerContainerObject()
{
    // The scene goes with its view: the markers go with it, unrecorded.
    std::vector<CObject*> markers;
    // The list is emptied first, so that the markers' destructors do not erase from the vector
    // being walked.
    markers.swap(mMarkers);
    // Has to stand before the loop, because a marker's destructor records a removal whenever its
    // journal records. It lasts until the end of this body.
    Zp5d::Journal::CRecordingPause pause(mJournal);
    for (CObject* m : markers) {
        static_cast<CMarkerObject*>(m)->setSelected(false);
        delete m;
    }
}

QString CMarkerContainerObject::name() const { return fixedObjectName(ObjectMarkerContainer); }

const QPixmap* CMarkerContainerObject::icon() const
{
    return objectIcons(objectIconResource(ObjectMarkerContainer)).choose(isHidden());
}

bool CMarkerContainerObject::isHidden() const
{
    // An empty container counts as hidden. Otherwise a single visible marker makes it visible.
    if (!isShownInBrowser())
        return true;
    return std::all_of(mMarkers.begin(), mMarkers.end(), [](const CObject* m) { return m->isHidden(); });
}

void CMarkerContainerObject::setHidden(bool hidden)
{
    if (!isShownInBrowser())
        return;
    // Walks a copy, so the loop does not depend on mMarkers staying the same while the setters
    // run. Hiding three visible markers adds three steps while recording.
    const std::vector<CObject*> markers = mMarkers;
    for (CObject* m : markers)
        m->setHidden(hidden);
}

CObjectMarkerContainer* CMarkerContainerObject::clone(Scene* scene, CJournal* journal) const
{
    return new CMarkerContainerObject(scene, *this, journal);
}

bool CMarkerContainerObject::deleteAllMarkers()
{
    std::vector<CObject*> markers;
    markers.swap(mMarkers);
    // Recording is not paused here, unlike in the container's destructor, so each delete can leave
    // its own step.
    for (CObject* m : markers)
        delete m;
    // The markers found no list to leave, so nothing marked the container:
    // without this the deleted markers would stay drawn.
    if (!markers.empty())
        setModified(true);
    // The vector keeps its length although its pointers are now dead, so nothing but its emptiness
    // may be asked for here.
    return !markers.empty();
}

bool CMarkerContainerObject::restoreDefaults()
{
    mSelected = false;
    bool changed = false;
    for (CObject* m : mMarkers)
        changed = static_cast<CMarkerObject*>(m)->restoreDefaults() || changed;
    return changed;
}

void CMarkerContainerObject::append(CMarkerObject* marker)
{
    mMarkers.push_back(marker);
    setModified(true);
}

void CMarkerContainerObject::moveTo(CMarkerObject* marker, size_t index)
{
    auto it = std::find(mMarkers.begin(), mMarkers.end(), static_cast<CObject*>(marker));
    if (it == mMarkers.end())
        return;
    mMarkers.erase(it);
    // The index is limited by the size after the erase. Moving B to 1 in [A, C, B] leaves [A, C]
    // and then gives [A, B, C]; an index of 5 would become 2, the end.
    mMarkers.insert(mMarkers.begin() + std::ptrdiff_t(std::min(index, mMarkers.size())), marker);
    setModified(true);
}

bool CMarkerContainerObject::remove(CMarkerObject* marker)
{
    const auto back = std::find(mMarkers.rbegin(), mMarkers.rend(), marker);
    if (back == mMarkers.rend())
        return false;
    // The base of a reverse iterator lies one place past its element, so it is advanced first. For
    // B in [A, B, C], back.base() is C and next(back).base() is B.
    mMarkers.erase(std::next(back).base());
    setModified(true);
    return true;
}

} // namespace Zp3d
