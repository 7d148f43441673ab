/*
 * Builds, copies and deletes isosurfaces and the container that lists them, and makes these
 * changes undoable. An isosurface's constructor extracts its mesh, enters the container's list and
 * then records the creation; the destructor records first and leaves the list afterwards, so both
 * steps see the true list position. The steps keep plain records with undo ids instead of pointers
 * to the isosurface or container, and replay by running the same constructors and destructors,
 * which add steps only while the journal records. Clones take a separate path that copies the mesh
 * and records nothing.
 */
#include <zp3d/objects/object_isosurface.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/undoable.h>

#include <framework/journal/journal.h>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

using Zp5d::Journal::CMemento;

// A null scene is accepted because a clone without a structure object, or a container without one,
// has no scene to mark.
void markScene(Scene* scene)
{
    if (scene)
        scene->setRegionsChanged(true);
}

// Everything needed to make an isosurface again, and where it stood in its
// container's list.
struct IsosurfaceRecord {
    // The journal, scene, geometry, quantity and group are kept as raw pointers and handed back to
    // the constructor on rebuild, so they must outlive the step. The isosurface and its container
    // are looked up by id instead, since undo and redo replace those objects.
    CJournal* journal;
    Scene* scene;
    GDBStructure* geometry;
    GDBImpurity* quantity;
    GDBMaterial* group;
    unsigned id;
    unsigned containerId;
    int drawMode;
    double isoValue;
    QString name;
    QColor colour;
    bool hidden;
    std::size_t position;

    // Must run while the isosurface is still in its container's list, or indexOf() would return
    // the list size instead of its place. An isosurface without a container gets position 0, which
    // rebuild() then doesn't use.
    static IsosurfaceRecord of(CIsosurfaceObject* iso)
    {
        CIsosurfaceContainerObject* container = iso->container();
        return IsosurfaceRecord{iso->journal(),
                                iso->scene(),
                                iso->geometry(),
                                iso->quantity(),
                                iso->materialGroup(),
                                CIsosurfaceObject::id(iso),
                                CIsosurfaceContainerObject::id(container),
                                iso->drawMode(),
                                iso->isoValue(),
                                iso->name(),
                                iso->colour(),
                                iso->isHidden(),
                                container ? container->indexOf(iso) : 0};
    }

    // Rebuilt under the old id, at its old place in the list. A step whose
    // object or container is gone (or that finds its id taken) does nothing.
    void rebuild() const
    {
        if (CIsosurfaceObject::find(id))
            return;
        CIsosurfaceContainerObject* container = nullptr;
        // Id 0 stands for an isosurface that had no container, which is rebuilt without one. A
        // nonzero id that finds nothing means the container is gone, and the step gives up.
        if (containerId != 0) {
            container = CIsosurfaceContainerObject::find(containerId);
            if (!container)
                return;
        }
        // The mesh isn't part of the record: the constructor extracts it again from the saved
        // geometry, quantity and value.
        auto* iso = new CIsosurfaceObject(name, colour, container, scene, geometry, quantity, isoValue, group,
                                          drawMode, hidden, journal);
        if (container) {
            // The constructor has appended the isosurface, so it is taken out and put back at its
            // old place. With B saved at position 1 and a list of A, C, the list goes from A, C, B
            // to A, C and then to A, B, C.
            container->remove(iso);
            container->insert(iso, position);
        }
        // Other steps in the journal refer to the isosurface by its old id, so the new object must
        // take it over for them to find it.
        CIsosurfaceObject::assignId(iso, id);
        markScene(scene);
    }

    void discard() const
    {
        CIsosurfaceObject* iso = CIsosurfaceObject::find(id);
        if (!iso)
            return;
        // The destructor also takes the isosurface out of its container's list.
        delete iso;
        markScene(scene);
    }
};

class CObjectIsosurfaceCreateMemento : public CMemento {
public:
    explicit CObjectIsosurfaceCreateMemento(const IsosurfaceRecord& record) : mRecord(record) {}
    void undo() override { mRecord.discard(); }
    void redo() override { mRecord.rebuild(); }

private:
    IsosurfaceRecord mRecord;
};

class CObjectIsosurfaceDeleteMemento : public CMemento {
public:
    explicit CObjectIsosurfaceDeleteMemento(const IsosurfaceRecord& record) : mRecord(record) {}
    void undo() override { mRecord.rebuild(); }
    void redo() override { mRecord.discard(); }

private:
    IsosurfaceRecord mRecord;
};

class CObjectIsosurfaceSetColorMemento
    : public TSetterMemento<CIsosurfaceObject, QColor, &CIsosurfaceObject::SetColor> {
public:
    using TSetterMemento::TSetterMemento;
};

class CObjectIsosurfaceSetDrawModeMemento
    : public TSetterMemento<CIsosurfaceObject, int, &CIsosurfaceObject::SetDrawMode> {
public:
    using TSetterMemento::TSetterMemento;
};

class CObjectIsosurfaceSetHiddenMemento
    : public TSetterMemento<CIsosurfaceObject, bool, &CIsosurfaceObject::SetHidden> {
public:
    using TSetterMemento::TSetterMemento;
};

// Holds nothing about the isosurfaces inside: each of them records its own deletion when the
// container is destroyed.
struct ContainerRecord {
    CJournal* journal;
    unsigned id;
    unsigned structureId;

    void rebuild() const
    {
        if (CIsosurfaceContainerObject::find(id))
            return;
        CObjectStruct* structure = CObjectStruct::find(structureId);
        // The constructor makes itself the structure object's container, so a structure object
        // that already has one is left as it is.
        if (!structure || structure->isosurfaceContainer())
            return;
        auto* container = new CIsosurfaceContainerObject(structure, journal);
        CIsosurfaceContainerObject::assignId(container, id);
        markScene(structure->scene());
    }

    void discard() const
    {
        CIsosurfaceContainerObject* container = CIsosurfaceContainerObject::find(id);
        if (!container)
            return;
        // The scene is reached through the container, so it has to be fetched before the container
        // is deleted.
        Scene* scene = container->structure() ? container->structure()->scene() : nullptr;
        delete container;
        markScene(scene);
    }
};

class CObjectIsosurfaceContainerCreateMemento : public CMemento {
public:
    explicit CObjectIsosurfaceContainerCreateMemento(const ContainerRecord& record) : mRecord(record) {}
    void undo() override { mRecord.discard(); }
    void redo() override { mRecord.rebuild(); }

private:
    ContainerRecord mRecord;
};

class CObjectIsosurfaceContainerDeleteMemento : public CMemento {
public:
    explicit CObjectIsosurfaceContainerDeleteMemento(const ContainerRecord& record) : mRecord(record) {}
    void undo() override { mRecord.rebuild(); }
    void redo() override { mRecord.discard(); }

private:
    ContainerRecord mRecord;
};

bool recording(CJournal* journal) { return journal && journal->isRecording(); }

// The cast gives null for a null container or one of another class; the isosurface then stands in
// no list.
CObjectIsosurface* makeIsosurface(const QString& name, const QColor& colour, CObjectIsosurfaceContainer* container,
                                  Scene* scene, GDBStructure* geometry, GDBImpurity* quantity, double value,
                                  GDBMaterial* group, int drawMode, bool /*preview*/, CJournal* journal)
{
    // Both the added isosurfaces and the preview start shown.
    return new CIsosurfaceObject(name, colour, dynamic_cast<CIsosurfaceContainerObject*>(container), scene,
                                 geometry, quantity, value, group, drawMode, false, journal);
}

CObjectIsosurfaceContainer* makeContainer(CObjectStruct* structure, CJournal* journal)
{
    return new CIsosurfaceContainerObject(structure, journal);
}

} // namespace

// ---------------------------------------------------------------- isosurface

CIsosurfaceObject::CIsosurfaceObject(const QString& name, const QColor& colour, CIsosurfaceContainerObject* container,
                                     Scene* scene, GDBStructure* geometry, GDBImpurity* quantity, double isoValue,
                                     GDBMaterial* group, int drawMode, bool hidden, CJournal* journal)
    : mContainer(container), mJournal(journal), mScene(scene), mGeometry(geometry), mQuantity(quantity),
      mGroup(group), mName(name), mColour(colour), mIsoValue(isoValue), mDrawMode(drawMode)
{
    // Written directly and not through SetHidden(), so the starting state makes no undo step of
    // its own.
    mHidden = hidden;
    // isJunction() reads the quantity and the value, which the initialiser list has already set.
    // Net doping at value 0 gets the junction label, while at 1e16 it gets the quantity's own
    // name.
    mLabel = isJunction() ? QStringLiteral("Net Doping (Junction)") : (quantity ? quantity->name : QString());
    // Without geometry or quantity the mesh stays empty and triangleCount() is 0.
    if (geometry && quantity) {
        CIsosurfaceMesh mesh;
        mesh.Extract(*geometry, *quantity, group, isoValue, isJunction() ? IsoOutline::With : IsoOutline::Without);
        // The outline is built from the mesh before its vertices and triangles are moved out
        // below. For other isosurfaces it stays empty.
        if (isJunction())
            mesh.BuildOutlineEdges(mOutline);
        mVertices = std::move(mesh.vertices());
        mTriangles = std::move(mesh.triangles());
    }
    if (mContainer)
        mContainer->insert(this, mContainer->isosurfaces().size());
    // Comes last, because the record needs the place in the list that insert() has just given.
    if (recording(mJournal))
        mJournal->addMemento(new CObjectIsosurfaceCreateMemento(IsosurfaceRecord::of(this)));
}

// The source's scene, geometry, quantity and group belong to another structure object, so they
// start as null and are looked up again in the new one. The container's list isn't touched here;
// the container's Clone() adds the copy itself.
CIsosurfaceObject::CIsosurfaceObject(CloneTag, CIsosurfaceContainerObject* container, const CIsosurfaceObject& source,
                                     CJournal* journal)
    : mContainer(container), mJournal(journal), mScene(nullptr), mGeometry(nullptr), mQuantity(nullptr),
      mGroup(nullptr), mName(source.mName), mLabel(source.mLabel), mColour(source.mColour),
      mVertices(source.mVertices), mTriangles(source.mTriangles), mOutline(source.mOutline),
      mIsoValue(source.mIsoValue), mDrawMode(source.mDrawMode)
{
    copyObjectState(source);
    CObjectStruct* structure = container ? container->structure() : nullptr;
    if (structure) {
        mScene = structure->scene();
        mGeometry = structure->geometry();
    }
    // The quantity is matched by its index: index 4 in the source becomes impurities[4] here, so
    // both geometries must keep the same order. A negative index or one past the end leaves the
    // quantity null.
    if (mGeometry && source.mQuantity && source.mQuantity->index >= 0 &&
        size_t(source.mQuantity->index) < mGeometry->impurities.size())
        mQuantity = mGeometry->impurities[size_t(source.mQuantity->index)];
    // Groups are matched by material code, not by place, and the first match wins. Without a match
    // the group stays null, while the copied mesh keeps its shape.
    if (mGeometry && source.mGroup)
        for (GDBMaterial* group : mGeometry->materials)
            if (group->materialCode == source.mGroup->materialCode) {
                mGroup = group;
                break;
            }
}

CIsosurfaceObject* CIsosurfaceObject::Clone(CIsosurfaceContainerObject* container, const CIsosurfaceObject& source,
                                            CJournal* journal)
{
    return new CIsosurfaceObject(CloneTag(), container, source, journal);
}

CIsosurfaceObject::~CIsosurfaceObject()
{
    // Recorded before leaving the list, so that the step knows the position to which undo must
    // return the isosurface.
    if (recording(mJournal))
        mJournal->addMemento(new CObjectIsosurfaceDeleteMemento(IsosurfaceRecord::of(this)));
    if (mContainer)
        mContainer->remove(this);
}

bool CIsosurfaceObject::isJunction() const
{
    // The comparison is strict: a value of 5e-6 or -5e-6 counts as a junction, 1e-5 itself does
    // not.
    return mQuantity && mQuantity->netDopingKind == 1 && std::fabs(mIsoValue) < kJunctionTolerance;
}

const QPixmap* CIsosurfaceObject::icon() const
{
    return objectIcons(objectIconResource(ObjectIsosurface)).choose(isHidden());
}

void CIsosurfaceObject::markChanged() { markScene(mScene); }

void CIsosurfaceObject::SetColor(const QColor& colour)
{
    if (recordAndStore<CObjectIsosurfaceSetColorMemento>(this, mJournal, mColour, colour))
        markChanged();
}

void CIsosurfaceObject::SetDrawMode(int mode)
{
    if (recordAndStore<CObjectIsosurfaceSetDrawModeMemento>(this, mJournal, mDrawMode, mode))
        markChanged();
}

void CIsosurfaceObject::SetHidden(bool hidden)
{
    if (recordAndStore<CObjectIsosurfaceSetHiddenMemento>(this, mJournal, mHidden, hidden))
        markChanged();
}

// Goes through the undoable setters, so a hidden isosurface in draw mode 2 makes two steps while
// the journal records. Clearing the selection alone doesn't count as a change in the result.
bool CIsosurfaceObject::ResetDisplay()
{
    bool changed = false;
    if (mHidden) {
        SetHidden(false);
        changed = true;
    }
    if (mSelected)
        setSelected(false);
    if (mDrawMode != 0) {
        SetDrawMode(0);
        changed = true;
    }
    if (changed)
        markChanged();
    return changed;
}

// ----------------------------------------------------------------- container

CIsosurfaceContainerObject::CIsosurfaceContainerObject(CObjectStruct* structure, CJournal* journal)
    : mStructure(structure), mJournal(journal)
{
    makeExpandable(true);
    if (mStructure)
        mStructure->setIsosurfaceContainer(this);
    if (recording(mJournal))
        mJournal->addMemento(new CObjectIsosurfaceContainerCreateMemento(
            ContainerRecord{mJournal, id(this), CObjectStruct::id(mStructure)}));
}

CIsosurfaceContainerObject::CIsosurfaceContainerObject(CloneTag, CObjectStruct* structure, CJournal* journal)
    : mStructure(structure), mJournal(journal)
{
    makeExpandable(true);
}

// The loop ends because each isosurface's destructor removes it from mList. With A and B listed,
// the steps are A, B, container; undo brings back the container, then B at 0, then A at 0, which
// gives A, B again.
CIsosurfaceContainerObject::~CIsosurfaceContainerObject()
{
    // Front first: each records its place as 0, so undo, replaying the
    // steps backwards, puts them back in their order.
    while (!mList.empty())
        delete mList.front();
    // A clone that was never made the structure object's container must not clear the pointer to
    // the one that was.
    if (mStructure && mStructure->isosurfaceContainer() == this)
        mStructure->setIsosurfaceContainer(nullptr);
    // Recorded after the isosurfaces, so that undo rebuilds the container first; their own steps
    // look it up by id and would do nothing without it.
    if (recording(mJournal))
        mJournal->addMemento(new CObjectIsosurfaceContainerDeleteMemento(
            ContainerRecord{mJournal, id(this), CObjectStruct::id(mStructure)}));
}

QString CIsosurfaceContainerObject::name() const { return fixedObjectName(ObjectIsosurfaceContainer); }

const QPixmap* CIsosurfaceContainerObject::icon() const
{
    return objectIcons(objectIconResource(ObjectIsosurfaceContainer)).choose(isHidden());
}

bool CIsosurfaceContainerObject::isShownInBrowser() const
{
    Scene* scene = mStructure ? mStructure->scene() : nullptr;
    CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    return mode && mode->isIsosurfaceDisplayOn();
}

bool CIsosurfaceContainerObject::isHidden() const
{
    if (!isShownInBrowser())
        return true;
    for (CObjectIsosurface* iso : mList)
        if (!iso->isHidden())
            return false;
    return true;
}

void CIsosurfaceContainerObject::setHidden(bool hidden)
{
    // While the display is switched off the isosurfaces keep their own hidden flags, which apply
    // again once it is on.
    if (!isShownInBrowser())
        return;
    // The loop runs over a copy, so a change to mList during the calls can't invalidate it.
    const std::vector<CObjectIsosurface*> list = mList;
    for (CObjectIsosurface* iso : list)
        iso->setHidden(hidden);
}

bool CIsosurfaceContainerObject::ResetDisplay()
{
    if (mSelected)
        mSelected = false;
    bool changed = false;
    for (CObjectIsosurface* iso : mList)
        changed = iso->ResetDisplay() || changed;
    return changed;
}

CObjectIsosurfaceContainer* CIsosurfaceContainerObject::Clone(CObjectStruct* structure, CJournal* journal) const
{
    auto* copy = new CIsosurfaceContainerObject(CloneTag(), structure, journal);
    copy->copyObjectState(*this);
    // The cast holds because insert() and this loop, which fill the list, put in CIsosurfaceObject
    // instances.
    for (CObjectIsosurface* iso : mList)
        copy->mList.push_back(CIsosurfaceObject::Clone(copy, *static_cast<CIsosurfaceObject*>(iso), journal));
    return copy;
}

// A position past the end is cut to the list size, so position 5 in a list of two appends.
void CIsosurfaceContainerObject::insert(CIsosurfaceObject* isosurface, std::size_t position)
{
    mList.insert(mList.begin() + std::ptrdiff_t(std::min(position, mList.size())), isosurface);
}

// Takes the isosurface off the list without deleting it; one that isn't listed is ignored.
void CIsosurfaceContainerObject::remove(CIsosurfaceObject* isosurface)
{
    const auto it = std::find(mList.begin(), mList.end(), isosurface);
    if (it != mList.end())
        mList.erase(it);
}

std::size_t CIsosurfaceContainerObject::indexOf(const CIsosurfaceObject* isosurface) const
{
    const auto it = std::find(mList.begin(), mList.end(), isosurface);
    return std::size_t(it - mList.begin());
}

void installIsosurfaceObjects()
{
    NeighbourFactories factories = neighbourFactories();
    factories.isosurface = makeIsosurface;
    factories.isosurfaceContainer = makeContainer;
    setNeighbourFactories(factories);
}

} // namespace Zp3d
