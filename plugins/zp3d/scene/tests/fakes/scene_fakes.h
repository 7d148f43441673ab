/*
 * Implements the scene's host and overlay interfaces with plain public members that a test can set
 * and read directly. TFakeContainer owns its children by raw pointer and carries the hiding, reset
 * and deletion logic; axes, markers and rulers derive from it and expose the same vector under
 * their own accessor. Legend and title have no children and hold just their own values.
 */
#pragma once
// Stand-ins for the view that owns a scene and for the scene's axes, legends,
// title, markers and rulers, with flags and records only.

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>

#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_overlays.h>

#include <framework/journal/journal.h>

#include <algorithm>
#include <memory>

namespace Zp3d {
namespace Fakes {

class FakeSceneHost : public SceneHost {
public:
    // The getter is const but hands out a journal that callers write to, so the const is cast
    // away. That is well defined as long as the host object itself is not declared const.
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override { ++refreshes; }
    void setRefinementLevels(int cuboid, int resolution) override
    {
        cuboidLevel = cuboid;
        resolutionLevel = resolution;
    }
    bool isNormalized() const override { return normalized; }

    Zp5d::Journal::CJournal mJournal;
    int refreshes = 0;
    // -1 until setRefinementLevels is called, which tells no call from a call with level 0.
    int cuboidLevel = -1;
    int resolutionLevel = -1;
    bool normalized = false;
};

// A child of a container: an axis, a marker or a ruler.
class FakeChild : public TFakeObject<CObject, ObjectAxis> {
public:
    explicit FakeChild(int type) : mType(type) {}
    // Overrides the ObjectAxis given as template argument, so one class can serve as axis, marker
    // or ruler.
    int type() const override { return mType; }
    int mType;
};

// Flags are reached through this-> because the base depends on the template parameters, and a bare
// mHidden would not be looked up there.
template <class Base, int Type>
class TFakeContainer : public TFakeObject<Base, Type> {
public:
    ~TFakeContainer() override
    {
        for (CObject* child : mChildren)
            delete child;
    }
    // Returns true if the container or one of its children was hidden. The short circuit skips
    // just the isHidden test, so each child is still shown after changed has become true. The
    // children's selection stays as it is.
    bool resetDefaults() override
    {
        bool changed = this->mHidden;
        this->mHidden = false;
        this->mSelected = false;
        for (CObject* child : mChildren) {
            changed = changed || child->isHidden();
            child->setHidden(false);
        }
        return changed;
    }
    // Overwrites each child's own flag, so showing the container again also shows children that
    // had been hidden one by one.
    void setHidden(bool hidden) override
    {
        this->mHidden = hidden;
        for (CObject* child : mChildren)
            child->setHidden(hidden);
    }
    void add(int childType) { mChildren.push_back(new FakeChild(childType)); }
    // Clearing the vector keeps the destructor from deleting the same children twice. The
    // container is marked modified even if it was empty.
    void deleteAll()
    {
        for (CObject* child : mChildren)
            delete child;
        mChildren.clear();
        this->setModified(true);
    }
    void deleteChild(CObject* child)
    {
        // A pointer that is not in the vector is neither deleted nor counted as a modification.
        auto it = std::find(mChildren.begin(), mChildren.end(), child);
        if (it == mChildren.end())
            return;
        delete child;
        mChildren.erase(it);
        this->setModified(true);
    }

    std::vector<CObject*> mChildren;
};

class FakeAxes : public TFakeContainer<CObjectAxisContainer, ObjectAxisContainer> {
public:
    FakeAxes();
    const std::vector<CObject*>& axes() const override { return mChildren; }
    void fit(const BoundingBox& box) override;
    // mBox keeps the last fitted box, and boundingBox goes on returning it.
    void clearFitted() override { mShownInBrowser = false; }
    BoundingBox boundingBox() const override { return mBox; }
    CObjectAxisContainer* clone(Scene* scene, CJournal* journal) const override;

    BoundingBox mBox;
};

class FakeLegend : public TFakeObject<CObjectLegend, ObjectLegend> {
public:
    // Not shown until it has something to show.
    FakeLegend(int kind, int position) : mKind(kind), mPosition(position) { mShownInBrowser = false; }
    bool resetDefaults() override;
    CObjectLegend* clone(Scene* scene, CJournal* journal) const override;
    void setAvailable(bool available) override { mShownInBrowser = available; }

    int mKind;
    int mPosition;
};

class FakeTitle : public TFakeObject<CObjectTitle, ObjectTitle> {
public:
    void setDefaultTitle(const QString& title) override { defaultTitle = title; }
    void setDefaultSubtitle(const QString& subtitle) override { defaultSubtitle = subtitle; }
    void setCommandLineTitle(const QString& title) override { cmdTitle = title; }
    void setCommandLineSubtitle(const QString& subtitle) override { cmdSubtitle = subtitle; }
    QString commandLineTitle() const override { return cmdTitle; }
    QString commandLineSubtitle() const override { return cmdSubtitle; }
    void setUserTitle(const QString& title) override { userTitle = title; }
    void setUserSubtitle(const QString& subtitle) override { userSubtitle = subtitle; }
    QString displayedTitle() const override
    {
        // The tests are for null, not for empty: with a null userTitle and a cmdTitle of "", the
        // result is "" and not defaultTitle.
        return !userTitle.isNull() ? userTitle : !cmdTitle.isNull() ? cmdTitle : defaultTitle;
    }
    bool resetDefaults() override;
    CObjectTitle* clone(Scene* scene, CJournal* journal) const override;

    QString defaultTitle;
    QString defaultSubtitle;
    QString cmdTitle;
    QString cmdSubtitle;
    // Not null, so a test can tell a null passed to setUserTitle from no call at all. Until that
    // call displayedTitle returns this text.
    QString userTitle = QStringLiteral("unset");
    QString userSubtitle = QStringLiteral("unset");
};

class FakeMarkers : public TFakeContainer<CObjectMarkerContainer, ObjectMarkerContainer> {
public:
    const std::vector<CObject*>& markers() const override { return mChildren; }
    // The qualified name matters: a bare deleteAll() would call this override again without end.
    void deleteAll() override { TFakeContainer::deleteAll(); }
    CObjectMarkerContainer* clone(Scene* scene, CJournal* journal) const override;
};

class FakeRulers : public TFakeContainer<CObjectRulerContainer, ObjectRulerContainer> {
public:
    const std::vector<CObject*>& rulers() const override { return mChildren; }
    void deleteRuler(CObject* ruler) override { deleteChild(ruler); }
    void deleteAll() override { TFakeContainer::deleteAll(); }
    BoundingBox boundingBox() const override { return mBox; }
    CObjectRulerContainer* clone(Scene* scene, CJournal* journal) const override;

    BoundingBox mBox;
};

// Installs the overlay stand-ins for its lifetime; scenes made meanwhile have
// all five kinds.
class ScopedFakeOverlays {
public:
    ScopedFakeOverlays();
    // A copy would put the earlier factories back a second time, and the first time while the
    // other scope is still in use.
    ScopedFakeOverlays(const ScopedFakeOverlays&) = delete;
    ScopedFakeOverlays& operator=(const ScopedFakeOverlays&) = delete;
    ~ScopedFakeOverlays();

private:
    OverlayFactories mPrevious;
};

} // namespace Fakes
} // namespace Zp3d
