// The property sets of the scene as a whole and of the loaded structure,
// whose rows act on every region of every material at once.
#include <zp3d/browser/object_browser.h>
#include <zp3d/browser/property_sets.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/view/view3d.h>
#include <zp3d/view/view_actions.h>

#include <framework/propertyeditor/items.h>

#include <QTimer>

#include <functional>

namespace Zp3d {

namespace {

class CSceneProperties : public CProperties {
public:
    CSceneProperties(CSceneObjectBrowser* browser, CObject* scene)
        : CProperties(browser, scene, browser ? browser->journal() : nullptr)
    {
    }

    void Build(Zp5d::PropertyEditor::CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), "Scene");
        CSceneObjectBrowser* b = browser();
        addButton(group, "Reset Defaults", "Reset", [b] {
            // The action rebuilds the tree and this set (and the button row whose
            // click is running): it runs once the click has returned, and the
            // refresh goes through the browser, which outlives both.
            if (!b)
                return;
            QTimer::singleShot(0, b, [b] {
                if (View* view = b->view())
                    view->triggerAction(Action::EditResetDefaults, false);
                b->Refresh();
            });
        });
    }
};

// Every region of every material, materials in the structure's order.
template <class Visit>
void forEachRegion(CObjectStruct* structure, Visit visit)
{
    for (CObjectMaterial* material : structure->materials())
        for (CObjectRegion* region : material->regions())
            visit(region);
}

// Every region's own value back, after a change of all of them; regions
// beyond the saved list (none unless the structure changed) keep theirs.
template <class T, class Set>
void restoreRegions(CObjectStruct* structure, const std::vector<T>& saved, Set set)
{
    std::size_t i = 0;
    forEachRegion(structure, [&](CObjectRegion* r) {
        if (i < saved.size())
            set(r, saved[i]);
        ++i;
    });
}

// A yes-or-no setting of every region as one choice of the structure.
struct RegionFlag {
    bool (*get)(const CObjectRegion&);
    void (*set)(CObjectRegion&, bool);
    void (*setAll)(CObjectStruct&, bool);
    int setEntry; // the plain entry that stands for the flag set
};
constexpr RegionFlag kHiddenFlag = {[](const CObjectRegion& r) { return r.isHidden(); },
                                    [](CObjectRegion& r, bool on) { r.setHidden(on); },
                                    [](CObjectStruct& s, bool on) { s.setHidden(on); }, 0};
constexpr RegionFlag kTransparentFlag = {[](const CObjectRegion& r) { return r.isTransparent(); },
                                         [](CObjectRegion& r, bool on) { r.setTransparent(on); },
                                         [](CObjectStruct& s, bool on) { s.setTransparent(on); }, 1};

// "Visible" of the structure (plain "false", "true") and "Opacity" (plain
// "Opaque", "Transparent"): the entry of the flag when every region agrees,
// else "various", which brings back each region's own value.
class CStructureFlag : public CChoiceRecord {
public:
    CStructureFlag(CObjectStruct* structure, const QString& undoLabel, const QStringList& entries,
                   const RegionFlag& flag)
        : CChoiceRecord(undoLabel, entries), mStructure(structure), mFlag(flag)
    {
        std::size_t set = 0;
        forEachRegion(structure, [&](CObjectRegion* r) {
            mSaved.push_back(flag.get(*r));
            set += mSaved.back() ? 1 : 0;
        });
        if (set == 0)
            initialise(1 - flag.setEntry, false);
        else if (set == mSaved.size())
            initialise(flag.setEntry, false);
        else
            initialise(0, true);
    }

    void applyIndex(int index) override
    {
        if (isVarious() && index == 0) {
            // Every region, also of materials the browser does not show.
            restoreRegions(mStructure, mSaved, [this](CObjectRegion* r, bool on) { mFlag.set(*r, on); });
        } else if (const int plain = plainChoice(index); plain >= 0) {
            mFlag.setAll(*mStructure, plain == mFlag.setEntry);
        }
        setCurrentIndex(index);
    }

private:
    CObjectStruct* mStructure;
    RegionFlag mFlag;
    std::vector<bool> mSaved;
};

// "Draw" of the structure: entries "(Default)" (mode 5), then modes 0 to 4.
class CStructureDrawMode : public CChoiceRecord {
public:
    explicit CStructureDrawMode(CObjectStruct* structure)
        : CChoiceRecord(trUndo("Structure Draw Mode"),
                        {trBrowser("(Default)"), trBrowser("Solid"), trBrowser("Meshed"), trBrowser("Edges"),
                         trBrowser("Solid and Meshed"), trBrowser("Point Cloud")}),
          mStructure(structure)
    {
        bool differ = false;
        forEachRegion(structure, [&](CObjectRegion* r) {
            if (mModes.empty())
                mDrawMode = r->drawMode();
            else if (r->drawMode() != mDrawMode)
                differ = true;
            mModes.push_back(r->drawMode());
        });
        if (differ)
            initialise(0, true);
        else
            initialise(entryOfMode(mDrawMode), false);
    }

    static int modeOfEntry(int entry) { return entry == 0 ? DrawModeDefault : entry - 1; }
    static int entryOfMode(int mode)
    {
        if (mode == DrawModeDefault)
            return 0;
        return mode >= DrawModeSolid && mode <= DrawModeSolidMeshed ? mode + 1 : 5;
    }

    void applyIndex(int index) override
    {
        if (isVarious() && index == 0) {
            restoreRegions(mStructure, mModes, [](CObjectRegion* r, int mode) { r->setDrawMode(mode); });
            if (mDrawMode != DrawModeDefault && mStructure->scene() && mStructure->scene()->displayMode())
                mStructure->scene()->displayMode()->setDrawMode(mDrawMode);
        } else if (const int plain = plainChoice(index); plain >= 0) {
            mDrawMode = modeOfEntry(plain);
            mStructure->applyDrawMode(mDrawMode);
        }
        setCurrentIndex(index);
    }

    int drawMode() const { return mDrawMode; }

private:
    CObjectStruct* mStructure;
    std::vector<int> mModes;
    int mDrawMode = DrawModeDefault;
};

class CStructureProperties : public CProperties {
public:
    CStructureProperties(CSceneObjectBrowser* browser, CObjectStruct* structure)
        : CProperties(browser, structure, browser ? browser->journal() : nullptr), mStructure(structure),
          mVisibility(structure, trUndo("Structure Visible"), {trBrowser("false"), trBrowser("true")}, kHiddenFlag),
          mDrawMode(structure),
          mOpacity(structure, trUndo("Structure Opacity"), {trBrowser("Opaque"), trBrowser("Transparent")},
                   kTransparentFlag)
    {
    }

    void Build(Zp5d::PropertyEditor::CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), "Structure");
        addFixed(group, "Name", mStructure->name());
        addChoice(group, "Visible", &mVisibility);
        addChoice(group, "Draw", &mDrawMode);
        addChoice(group, "Opacity", &mOpacity);
    }

private:
    CObjectStruct* mStructure;
    CStructureFlag mVisibility;
    CStructureDrawMode mDrawMode;
    CStructureFlag mOpacity;
};

} // namespace

CProperties* makeSceneProperties(CSceneObjectBrowser* browser, CObject* object)
{
    // Any kind without a set of its own edits the view's scene.
    CObject* scene = browser && browser->view() ? static_cast<CObject*>(browser->view()->scene()) : object;
    if (object && object->type() == ObjectScene)
        scene = object;
    return new CSceneProperties(browser, scene);
}

CProperties* makeStructureProperties(CSceneObjectBrowser* browser, CObject* object)
{
    if (auto* structure = dynamic_cast<CObjectStruct*>(object))
        return new CStructureProperties(browser, structure);
    return makeSceneProperties(browser, object);
}

} // namespace Zp3d
