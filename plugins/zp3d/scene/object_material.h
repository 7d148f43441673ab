#pragma once
// The scene object of one material group of a loaded structure: the parent of
// its region objects in the browser, whose hiding hides them all, with the
// draw mode its regions inherit and the flag that lets them take part in
// contours. Electrode and other regions of a group get separate materials.

#include <zp3d/scene/scene_object.h>

#include <zp3d/geometry/gdb_primitives.h>

#include <framework/journal/mapper.h>

#include <vector>

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class CObjectRegion;
class GDBStructure;
struct GDBMaterial;

// The structure object as its materials and regions see it: the way to the
// scene's flag that rebuilds the region geometry.
class MaterialOwner {
public:
    virtual ~MaterialOwner();
    virtual void markRegionsChanged() = 0;
};

class CObjectMaterial : public CObject, public Zp5d::Journal::CMapper<CObjectMaterial> {
public:
    CObjectMaterial(MaterialOwner* owner, GDBMaterial* material, bool electrode, Zp5d::Journal::CJournal* journal);
    // A copy for a copied scene: the first group of the new geometry with the
    // same material code, the flags, and copies of the regions in order.
    CObjectMaterial(const CObjectMaterial& source, MaterialOwner* owner, GDBStructure* geometry,
                    Zp5d::Journal::CJournal* journal);
    // Deletes its regions.
    ~CObjectMaterial() override;

    int type() const override { return ObjectMaterial; }
    QString name() const override;
    const QPixmap* icon() const override;
    // A suppressed material counts as hidden; else hidden when every region is
    // (also with none).
    bool isHidden() const override;
    // Each region's undoable setHidden in order; nothing for a suppressed material.
    void setHidden(bool hidden) override;
    bool isShownInBrowser() const override { return !isSuppressed(); }

    // Undoable; the scene rebuilds its region geometry.
    bool setDrawMode(int mode);
    bool setContoured(bool contoured);

    // For a material the preferences do not suppress: deselects it, sets draw
    // mode DrawModeDefault and contoured directly (no step) and restores each
    // region. True when any of that changed something.
    bool restoreDefaults();

    // The union of the regions' boxes for the mode when the material counts for it.
    BoundingBox boundingBox(int mode) const;

    // Gas or air that the preferences leave out.
    bool isSuppressed() const;

    GDBMaterial* geometryMaterial() const { return mMaterial; }
    MaterialOwner* owner() const { return mOwner; }
    Zp5d::Journal::CJournal* journal() const { return mJournal; }
    const std::vector<CObjectRegion*>& regions() const { return mRegions; }
    int drawMode() const { return mDrawMode; }
    bool isElectrode() const { return mElectrode; }
    bool isContoured() const { return mContoured; }

    // Called by the region constructor.
    void appendRegion(CObjectRegion* region) { mRegions.push_back(region); }
    // Sets the scene's region rebuild flag; nothing without an owner.
    void markRegionsChanged();

private:
    template <class M, class V>
    bool set(V& field, const V& value);

    GDBMaterial* mMaterial;
    MaterialOwner* mOwner;
    Zp5d::Journal::CJournal* mJournal;
    std::vector<CObjectRegion*> mRegions;
    int mDrawMode = DrawModeDefault;
    bool mElectrode;
    bool mContoured = true;
};

} // namespace Zp3d
