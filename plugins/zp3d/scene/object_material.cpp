/*
 * Ties one material group of the geometry to the region objects below it, which it owns and
 * deletes. Hiding, restoring defaults and bounding boxes are passed down to the regions, and a
 * suppressed material answers or returns before they are reached. A change of draw mode or
 * contouring goes through the journal and then up to the owner, which is asked to rebuild the
 * region geometry.
 */
#include <zp3d/scene/object_material.h>

#include <zp3d/scene/object_region.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/scene/undoable.h>

#include <zp3d/geometry/gdb_structure.h>

#include <algorithm>

namespace Zp3d {

namespace {

class CObjectMaterialSetDrawModeMemento : public TSetterMemento<CObjectMaterial, int, &CObjectMaterial::setDrawMode> {
    using TSetterMemento::TSetterMemento;
};
class CObjectMaterialSetContouredMemento
    : public TSetterMemento<CObjectMaterial, bool, &CObjectMaterial::setContoured> {
    using TSetterMemento::TSetterMemento;
};

const char* materialIcon(bool electrode) { return objectIconResource(ObjectMaterial, electrode ? 1 : 0); }

// Changes a field directly, without a step; true when it differed.
template <class V>
bool setDirectly(V& field, const V& value)
{
    // Neither records nor asks for a rebuild, so the caller has to call markRegionsChanged when
    // this returns true.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

MaterialOwner::~MaterialOwner() = default;

CObjectMaterial::CObjectMaterial(MaterialOwner* owner, GDBMaterial* material, bool electrode,
                                 Zp5d::Journal::CJournal* journal)
    : mMaterial(material), mOwner(owner), mJournal(journal), mElectrode(electrode)
{
    makeExpandable(false);
    objectIcons(materialIcon(false));
    objectIcons(materialIcon(true));
}

// The source's material pointer belongs to the old geometry, so the group is looked up by its code
// in the new one. The pointer is null when the source has no material or no geometry is given.
CObjectMaterial::CObjectMaterial(const CObjectMaterial& source, MaterialOwner* owner, GDBStructure* geometry,
                                 Zp5d::Journal::CJournal* journal)
    : mMaterial(source.mMaterial && geometry ? geometry->materialByCode(source.mMaterial->materialCode) : nullptr),
      mOwner(owner), mJournal(journal), mDrawMode(source.mDrawMode), mElectrode(source.mElectrode),
      mContoured(source.mContoured)
{
    makeExpandable(false);
    copyObjectState(source);
    mRegions.reserve(source.mRegions.size());
    // The copying region constructor does not append itself, so the region is pushed here. The
    // ordinary one calls appendRegion, and pushing that one as well would list it twice and delete
    // it twice.
    for (const CObjectRegion* region : source.mRegions)
        mRegions.push_back(new CObjectRegion(this, *region, geometry, journal));
}

CObjectMaterial::~CObjectMaterial()
{
    // The walk holds because a region's destructor leaves this list alone.
    for (CObjectRegion* region : mRegions)
        delete region;
}

QString CObjectMaterial::name() const { return mMaterial ? mMaterial->name : QString(); }

const QPixmap* CObjectMaterial::icon() const { return objectIcons(materialIcon(mElectrode)).choose(isHidden()); }

bool CObjectMaterial::isSuppressed() const { return mMaterial && isSuppressedMaterial(mMaterial->materialCode); }

bool CObjectMaterial::isHidden() const
{
    // Asked first, because the regions' own flags may still say visible.
    if (isSuppressed())
        return true;
    return std::all_of(mRegions.begin(), mRegions.end(), [](const CObjectRegion* r) { return r->isHidden(); });
}

void CObjectMaterial::setHidden(bool hidden)
{
    // The regions keep their flags, which count again once the material is no longer suppressed.
    if (isSuppressed())
        return;
    for (CObjectRegion* region : mRegions)
        region->setHidden(hidden);
}

void CObjectMaterial::markRegionsChanged()
{
    if (mOwner)
        mOwner->markRegionsChanged();
}

template <class M, class V>
bool CObjectMaterial::set(V& field, const V& value)
{
    if (!recordAndStore<M>(this, mJournal, field, value))
        return false;
    markRegionsChanged();
    return true;
}

bool CObjectMaterial::setDrawMode(int mode) { return set<CObjectMaterialSetDrawModeMemento>(mDrawMode, mode); }
bool CObjectMaterial::setContoured(bool contoured)
{
    return set<CObjectMaterialSetContouredMemento>(mContoured, contoured);
}

bool CObjectMaterial::restoreDefaults()
{
    if (isSuppressed())
        return false;
    mSelected = false;
    // Written directly: the reset leaves no undo step for these two. The
    // scene must still draw the new mode, so it is told to rebuild.
    bool own = setDirectly(mDrawMode, int(DrawModeDefault));
    own = setDirectly(mContoured, true) || own;
    if (own)
        markRegionsChanged();
    bool changed = own;
    // The regions restore themselves through their undoable setters, so they can leave steps even
    // though the two fields above do not. The call stands left of ||, so no region is skipped
    // after an earlier change.
    for (CObjectRegion* region : mRegions)
        changed = region->restoreDefaults() || changed;
    return changed;
}

BoundingBox CObjectMaterial::boundingBox(int mode) const
{
    BoundingBox box;
    if (!countsForBoxMode(mode, isHidden(), isSuppressed()))
        return box;
    // Each region tests the mode again with its own flags, so it can be left out although its
    // material counts.
    for (const CObjectRegion* region : mRegions)
        box.unite(region->boundingBox(mode));
    return box;
}

} // namespace Zp3d
