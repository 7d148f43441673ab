// The property sets of one region (or electrode) and of one material (or
// contact). A material set acts on all regions of the material at once and
// shows "(Various)" while they differ; its draw row compares every region
// with the material's own draw mode, since that is what a region of mode
// "(Default)" is drawn with.

#include <zp3d/browser/property_set.h>
#include <zp3d/browser/property_sets.h>
#include <zp3d/browser/props_common.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>

#include <QtGlobal>

namespace Zp3d {
namespace {

// The draw table: choice index -> draw mode, for regions and materials alike.
constexpr int kDrawTable[] = {DrawModeDefault, DrawModeSolid,     DrawModeMeshed,
                              DrawModeEdges,   DrawModeSolidMeshed, DrawModePointCloud};
// The count follows the table, so isDrawIndex keeps step when a mode is added; drawChoices needs
// an entry at the same position too.
constexpr int kDrawChoiceCount = int(sizeof(kDrawTable) / sizeof(kDrawTable[0]));

// The order must match kDrawTable, because the position of an entry is used as the table
// subscript: "Edges" is entry 3 and kDrawTable[3] is DrawModeEdges.
QStringList drawChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "(Default)"), QT_TRANSLATE_NOOP("CObjectBrowser", "Solid"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Meshed"), QT_TRANSLATE_NOOP("CObjectBrowser", "Edges"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Solid and Meshed"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Point Cloud")});
}

// "Transparent" has to stay at index 1: the region row tests for that index, and CChildrenFlag
// uses 1 for the set state.
QStringList opacityChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Opaque"), QT_TRANSLATE_NOOP("CObjectBrowser", "Transparent")});
}

// A mode the table does not list reads as "(Default)".
int drawIndexOfMode(int mode)
{
    // The search can start at 1 because entry 0 is also the fallback: DrawModeDefault matches
    // nothing in the loop and still ends up as 0.
    for (int i = 1; i < kDrawChoiceCount; ++i)
        if (kDrawTable[i] == mode)
            return i;
    return 0;
}

// Tested before a subscript into kDrawTable, so with six modes only 0 to 5 pass and a negative
// index is refused.
bool isDrawIndex(int index) { return index >= 0 && index < kDrawChoiceCount; }

// The two wordings of each set pair: the kind group and the undo labels.
struct RegionWording {
    // The fields hold untranslated literals. The group belongs to the "CObjectBrowser" context and
    // the others to "Undo", so a text moved between them would be looked up in the wrong context.
    const char* group;
    const char* visible;
    const char* draw;
    const char* opacity;
    const char* labelVisible;
    const char* labelText;
    const char* labelColor;
};
// Initialised by position, so the texts must follow the field order of RegionWording; swapping two
// would compile and mislabel an undo step.
const RegionWording kRegionWording = {
    QT_TRANSLATE_NOOP("CObjectBrowser", "Region"),     QT_TRANSLATE_NOOP("Undo", "Region Visible"),
    QT_TRANSLATE_NOOP("Undo", "Region Draw Mode"),     QT_TRANSLATE_NOOP("Undo", "Region Opacity"),
    QT_TRANSLATE_NOOP("Undo", "Region Label Visible"), QT_TRANSLATE_NOOP("Undo", "Region Label Text"),
    QT_TRANSLATE_NOOP("Undo", "Region Label Color")};
const RegionWording kElectrodeWording = {
    QT_TRANSLATE_NOOP("CObjectBrowser", "Electrode"),     QT_TRANSLATE_NOOP("Undo", "Electrode Visible"),
    QT_TRANSLATE_NOOP("Undo", "Electrode Draw Mode"),     QT_TRANSLATE_NOOP("Undo", "Electrode Opacity"),
    QT_TRANSLATE_NOOP("Undo", "Electrode Label Visible"), QT_TRANSLATE_NOOP("Undo", "Electrode Label Text"),
    QT_TRANSLATE_NOOP("Undo", "Electrode Label Color")};

// Has a single label field, since a material set offers only the visibility of labels, not their
// text or colour.
struct MaterialWording {
    const char* group;
    const char* visible;
    const char* draw;
    const char* opacity;
    const char* labels;
};
// The singular and plural mix is the labels' own.
const MaterialWording kMaterialWording = {
    QT_TRANSLATE_NOOP("CObjectBrowser", "Material"), QT_TRANSLATE_NOOP("Undo", "Regions Visible"),
    QT_TRANSLATE_NOOP("Undo", "Regions Draw Mode"), QT_TRANSLATE_NOOP("Undo", "Region Opacities"),
    QT_TRANSLATE_NOOP("Undo", "Region Labels Visible")};
const MaterialWording kContactWording = {
    QT_TRANSLATE_NOOP("CObjectBrowser", "Contact"), QT_TRANSLATE_NOOP("Undo", "Electrodes Visible"),
    QT_TRANSLATE_NOOP("Undo", "Electrodes Draw Mode"), QT_TRANSLATE_NOOP("Undo", "Electrode Opacities"),
    QT_TRANSLATE_NOOP("Undo", "Electrode Labels Visible")};


// ---------------------------------------------------------------- one region

class CRegionSet : public CProperties {
public:
    // The set records its edits in the region's own journal. The wording is kept by reference and
    // must outlive the set, which the namespace constants do.
    CRegionSet(CSceneObjectBrowser* browser, CObjectRegion* region, const RegionWording& wording)
        : CProperties(browser, region, region->journal()), mRegion(region), mWording(wording)
    {
    }

    // Each editable row gets a setter and a getter that work directly on the region, so no value
    // is stored in this set, unlike the material set with its snapshots. The region must stay
    // alive as long as the rows can call them.
    void Build(Zp5d::PropertyEditor::CTreeView* editor) override
    {
        // A local copy lets the lambdas capture the region pointer alone, so they do not depend on
        // this set object.
        CObjectRegion* r = mRegion;
        TreeItem* group = addGroup(root(editor), mWording.group);
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Name"), r->name());
        // The region stores "hidden" while the row shows "visible", so both directions negate the
        // value.
        addBool(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), mWording.visible,
            [r](const bool& visible) { r->setHidden(!visible); }, [r] { return !r->isHidden(); });
        // Writing goes through the table and reading through drawIndexOfMode: index 4 stores
        // DrawModeSolidMeshed, which reads back as 4. An index outside the table leaves the
        // region's mode as it is.
        addCombo(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Draw"), drawChoices(), mWording.draw,
            [r](const int& index) {
                if (isDrawIndex(index))
                    r->setDrawMode(kDrawTable[index]);
            },
            [r] { return drawIndexOfMode(r->drawMode()); });
        addCombo(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Opacity"), opacityChoices(), mWording.opacity,
            [r](const int& index) { r->setTransparent(index == 1); }, [r] { return r->isTransparent() ? 1 : 0; });

        TreeItem* label = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Label"));
        addBool(
            label, QT_TRANSLATE_NOOP("CObjectBrowser", "Label Visible"), mWording.labelVisible,
            [r](const bool& show) { r->setShowLabel(show); }, [r] { return r->showLabel(); });
        addString(
            label, QT_TRANSLATE_NOOP("CObjectBrowser", "Text"), mWording.labelText,
            [r](const QString& text) { r->setLabelText(text); }, [r] { return r->labelText(); });
        addColor(
            label, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), mWording.labelColor,
            [r](const QColor& colour) { r->setLabelColor(colour); }, [r] { return r->labelColor(); });
    }

private:
    // Borrowed: the set does not delete the region.
    CObjectRegion* mRegion;
    const RegionWording& mWording;
};

// Differs from the electrode set in its wording only; rows and behaviour come from CRegionSet.
class CRegionProperties final : public CRegionSet {
public:
    CRegionProperties(CSceneObjectBrowser* browser, CObjectRegion* region)
        : CRegionSet(browser, region, kRegionWording)
    {
    }
};

class CElectrodeProperties final : public CRegionSet {
public:
    CElectrodeProperties(CSceneObjectBrowser* browser, CObjectRegion* region)
        : CRegionSet(browser, region, kElectrodeWording)
    {
    }
};

// --------------------------------------------------- the material's choices

// The regions of a material as plain objects, read at each use.
std::function<std::vector<CObject*>()> regionsOf(CObjectMaterial* material)
{
    // The lambda holds the material pointer, not a list, so each call sees regions added or
    // removed since. The material must outlive the function object.
    return [material] {
        const std::vector<CObjectRegion*>& regions = material->regions();
        return std::vector<CObject*>(regions.begin(), regions.end());
    };
}

// A region flag set on every region at once. Unlike visibility ("false"
// when all are hidden), the all-set state of these flags is index 1:
// "Transparent", or "true" for shown labels. s of n set: various when
// 0 < s < n; index 1 when s = n (no region too), else 0.
class CChildrenFlag : public CChoiceRecord {
public:
    using Read = bool (CObjectRegion::*)() const;
    using Write = bool (CObjectRegion::*)(bool);

    // Takes the snapshot that "(Various)" later restores. With flags true, false, true, two of
    // three are set, so the record starts as various at index 0; with all three true it starts
    // plain at index 1. The reader is needed only here and is not kept.
    CChildrenFlag(const QString& undoLabel, const QStringList& plain, CObjectMaterial* material, Read read,
                  Write write)
        : CChoiceRecord(undoLabel, plain), mMaterial(material), mWrite(write)
    {
        std::size_t set = 0;
        for (CObjectRegion* region : material->regions()) {
            // Saved in region order, since applyIndex pairs values and regions by position.
            mBits.push_back((region->*read)());
            set += mBits.back() ? 1 : 0;
        }
        const bool various = set > 0 && set < mBits.size();
        initialise(various ? 0 : set == mBits.size() ? 1 : 0, various);
    }

    // Carries out a choice on the regions first and then records it as current. The saved values
    // are left untouched, so going back to "(Various)" works after any number of plain choices.
    void applyIndex(int index) override
    {
        const std::vector<CObjectRegion*>& regions = mMaterial->regions();
        // Index 0 means "restore" only in a various record; otherwise it is the first plain entry,
        // such as "Opaque", so both conditions are needed.
        if (isVarious() && index == 0) {
            // Both bounds are checked because the live list may have changed since the snapshot;
            // regions beyond the saved values keep their present state.
            for (std::size_t i = 0; i < regions.size() && i < mBits.size(); ++i)
                (regions[i]->*mWrite)(mBits[i]);
        } else if (const int plain = plainChoice(index); plain >= 0) {
            for (CObjectRegion* region : regions)
                (region->*mWrite)(plain == 1);
        }
        setCurrentIndex(index);
    }

private:
    CObjectMaterial* mMaterial;
    Write mWrite;
    std::vector<bool> mBits;
};

// Fits the base rule that index 1 is the set state: entry 1 of opacityChoices is "Transparent",
// matching isTransparent.
class CChildrenOpacity final : public CChildrenFlag {
public:
    CChildrenOpacity(const QString& undoLabel, CObjectMaterial* material)
        : CChildrenFlag(undoLabel, opacityChoices(), material, &CObjectRegion::isTransparent,
                        &CObjectRegion::setTransparent)
    {
    }
};

class CChildrenLabelsVisibility final : public CChildrenFlag {
public:
    CChildrenLabelsVisibility(const QString& undoLabel, CObjectMaterial* material)
        : CChildrenFlag(undoLabel, flagChoices(), material, &CObjectRegion::showLabel, &CObjectRegion::setShowLabel)
    {
    }
};

// The material's "Draw": the regions are compared with the material's own
// mode, not with each other; every choice sets the regions first and the
// material after them.
class CMaterialDrawMode final : public CChoiceRecord {
public:
    // With a Solid material and regions Solid and Edges the record is various. It is also various
    // when all regions are Edges, though they agree among themselves. Without regions nothing can
    // differ, and the material's mode is shown.
    CMaterialDrawMode(const QString& undoLabel, CObjectMaterial* material)
        : CChoiceRecord(undoLabel, drawChoices()), mMaterial(material), mMaterialMode(material->drawMode())
    {
        bool various = false;
        for (CObjectRegion* region : material->regions()) {
            mModes.push_back(region->drawMode());
            various = various || region->drawMode() != mMaterialMode;
        }
        initialise(various ? 0 : drawIndexOfMode(mMaterialMode), various);
    }

    void applyIndex(int index) override
    {
        const std::vector<CObjectRegion*>& regions = mMaterial->regions();
        // Puts back each region's saved mode and then the material's, so the mismatch that made
        // the record various returns as it was.
        if (isVarious() && index == 0) {
            for (std::size_t i = 0; i < regions.size() && i < mModes.size(); ++i)
                regions[i]->setDrawMode(mModes[i]);
            mMaterial->setDrawMode(mMaterialMode);
        } else if (const int plain = plainChoice(index); plain >= 0) {
            // No range test stands here: the subscript relies on plainChoice staying within the
            // entries of drawChoices, which match the table one to one.
            for (CObjectRegion* region : regions)
                region->setDrawMode(kDrawTable[plain]);
            mMaterial->setDrawMode(kDrawTable[plain]);
        }
        setCurrentIndex(index);
    }

    // A committed concrete choice is the material's mode from now on.
    void rebase(int k) override
    {
        // The base runs first because the test below reads isVarious and startIndex, which must
        // reflect the rebased state.
        CChoiceRecord::rebase(k);
        if (!isVarious() && isDrawIndex(startIndex()))
            mMaterialMode = kDrawTable[startIndex()];
    }

    // Gives the mode from construction or from the last rebase to a concrete choice; applyIndex
    // alone does not change it.
    int materialMode() const { return mMaterialMode; }

private:
    CObjectMaterial* mMaterial;
    std::vector<int> mModes;
    int mMaterialMode;
};

// ------------------------------------------------------------ one material

class CMaterialSet : public CProperties {
public:
    // The four records read the regions here, so the "(Various)" state and the saved values date
    // from the creation of the set, not from Build.
    CMaterialSet(CSceneObjectBrowser* browser, CObjectMaterial* material, const MaterialWording& wording)
        : CProperties(browser, material, material->journal()), mMaterial(material), mWording(wording),
          mVisible(trUndo(wording.visible), material, regionsOf(material)), mDraw(trUndo(wording.draw), material),
          mOpacity(trUndo(wording.opacity), material), mLabels(trUndo(wording.labels), material)
    {
    }

    // The rows receive pointers to records that are members of this set, so the set must stay in
    // place and alive while the editor uses them.
    void Build(Zp5d::PropertyEditor::CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), mWording.group);
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Name"), mMaterial->name());
        // Plain choices go through the material, which passes them on only
        // while the browser shows it; "(Various)" restores each region.
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), &mVisible);
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Draw"), &mDraw);
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Opacity"), &mOpacity);
        TreeItem* labels = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Labels"));
        addChoice(labels, QT_TRANSLATE_NOOP("CObjectBrowser", "Labels Visible"), &mLabels);
    }

private:
    CObjectMaterial* mMaterial;
    const MaterialWording& mWording;
    // Held by value, so the records live exactly as long as the set whose rows point to them.
    CChildrenVisibility mVisible;
    CMaterialDrawMode mDraw;
    CChildrenOpacity mOpacity;
    CChildrenLabelsVisibility mLabels;
};

class CMaterialProperties final : public CMaterialSet {
public:
    CMaterialProperties(CSceneObjectBrowser* browser, CObjectMaterial* material)
        : CMaterialSet(browser, material, kMaterialWording)
    {
    }
};

class CContactProperties final : public CMaterialSet {
public:
    CContactProperties(CSceneObjectBrowser* browser, CObjectMaterial* material)
        : CMaterialSet(browser, material, kContactWording)
    {
    }
};

} // namespace

// Returns a new set, or null when the object is null or not a CObjectRegion, so callers must check
// the result.
CProperties* makeRegionProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* region = dynamic_cast<CObjectRegion*>(object);
    return region ? new CRegionProperties(browser, region) : nullptr;
}

// Electrodes are CObjectRegion objects too, so the cast cannot tell them from regions: the caller
// picks the wording by picking the function.
CProperties* makeElectrodeProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* region = dynamic_cast<CObjectRegion*>(object);
    return region ? new CElectrodeProperties(browser, region) : nullptr;
}

// Null for a null object or one that is not a CObjectMaterial; otherwise the new set snapshots the
// regions at once.
CProperties* makeMaterialProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* material = dynamic_cast<CObjectMaterial*>(object);
    return material ? new CMaterialProperties(browser, material) : nullptr;
}

// Contacts share the class CObjectMaterial with materials, so here too the choice between the two
// wordings is the caller's.
CProperties* makeContactProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* material = dynamic_cast<CObjectMaterial*>(object);
    return material ? new CContactProperties(browser, material) : nullptr;
}

} // namespace Zp3d
