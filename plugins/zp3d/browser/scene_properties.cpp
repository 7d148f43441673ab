// The property sets of the scene as a whole and of the loaded structure,
// whose rows act on every region of every material at once.
#include "object_browser.h"
#include "property_sets.h"

#include <object_material.h>
#include <object_region.h>
#include <object_struct.h>
#include <scene.h>
#include <view3d.h>
#include <view_actions.h>

#include <items.h>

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

// "Visible" of the structure: plain "false", "true".
class CStructureVisibility : public CChoiceRecord {
public:
    explicit CStructureVisibility(CObjectStruct* structure)
        : CChoiceRecord(trUndo("Structure Visible"), {trBrowser("false"), trBrowser("true")}), mStructure(structure)
    {
        std::size_t hidden = 0;
        forEachRegion(structure, [&](CObjectRegion* r) {
            mHidden.push_back(r->isHidden());
            hidden += r->isHidden() ? 1 : 0;
        });
        if (hidden == 0)
            initialise(1, false);
        else if (hidden == mHidden.size())
            initialise(0, false);
        else
            initialise(0, true);
    }

    void applyIndex(int index) override
    {
        if (isVarious() && index == 0) {
            // Every region, also of materials the browser does not show.
            std::size_t i = 0;
            forEachRegion(mStructure, [&](CObjectRegion* r) {
                if (i < mHidden.size())
                    r->setHidden(mHidden[i]);
                ++i;
            });
        } else if (const int plain = plainChoice(index); plain >= 0) {
            mStructure->setHidden(plain == 0);
        }
        setCurrentIndex(index);
    }

private:
    CObjectStruct* mStructure;
    std::vector<bool> mHidden;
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
            std::size_t i = 0;
            forEachRegion(mStructure, [&](CObjectRegion* r) {
                if (i < mModes.size())
                    r->setDrawMode(mModes[i]);
                ++i;
            });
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

// "Opacity" of the structure: plain "Opaque", "Transparent".
class CStructureOpacity : public CChoiceRecord {
public:
    explicit CStructureOpacity(CObjectStruct* structure)
        : CChoiceRecord(trUndo("Structure Opacity"), {trBrowser("Opaque"), trBrowser("Transparent")}),
          mStructure(structure)
    {
        std::size_t transparent = 0;
        forEachRegion(structure, [&](CObjectRegion* r) {
            mTransparent.push_back(r->isTransparent());
            transparent += r->isTransparent() ? 1 : 0;
        });
        if (transparent == 0)
            initialise(0, false);
        else if (transparent == mTransparent.size())
            initialise(1, false);
        else
            initialise(0, true);
    }

    void applyIndex(int index) override
    {
        if (isVarious() && index == 0) {
            std::size_t i = 0;
            forEachRegion(mStructure, [&](CObjectRegion* r) {
                if (i < mTransparent.size())
                    r->setTransparent(mTransparent[i]);
                ++i;
            });
        } else if (const int plain = plainChoice(index); plain >= 0) {
            mStructure->setTransparent(plain == 1);
        }
        setCurrentIndex(index);
    }

private:
    CObjectStruct* mStructure;
    std::vector<bool> mTransparent;
};

class CStructureProperties : public CProperties {
public:
    CStructureProperties(CSceneObjectBrowser* browser, CObjectStruct* structure)
        : CProperties(browser, structure, browser ? browser->journal() : nullptr), mStructure(structure),
          mVisibility(structure), mDrawMode(structure), mOpacity(structure)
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
    CStructureVisibility mVisibility;
    CStructureDrawMode mDrawMode;
    CStructureOpacity mOpacity;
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
