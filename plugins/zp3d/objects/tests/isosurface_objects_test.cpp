// Isosurface objects with the real journal: creation per material group,
// junctions, the undoable setters, undo and redo of creation and deletion
// under the old ids and in the old order, the container's visibility, clones
// and mementos whose object is gone.

#include <zp3d/objects/object_isosurface.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Zp3d;

namespace {

// Declared before the scene wherever it is used, so that the journal it owns is still alive when
// the scene is destroyed and its objects go.
class Host : public SceneHost {
public:
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }

    Zp5d::Journal::CJournal mJournal;
};

// A unit cube of two regions plus a material group without elements, so each request makes three
// isosurfaces, the third one empty. F runs from 0 to 3, and the level 1.4 crosses both regions;
// Net Doping is zero on the plane x = 0.45, which makes a junction with a known position.
std::unique_ptr<GDBStructure> geometry()
{
    Fixtures::CubeOptions o;
    o.twoRegions = true;
    o.emptyGroup = true;
    o.scalars.push_back({"F", [](double x, double y, double z) { return x + y + z; }, false});
    o.scalars.push_back({"Net Doping", [](double x, double, double) { return x - 0.45; }, false});
    return Fixtures::gdbCube(o);
}

// Everything up to the "load" commit happens before recording starts, so undo in the tests never
// reaches the structure itself.
struct IsosurfaceObjects : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installIsosurfaceObjects();
        scene.reset(new Scene(&host));
        structure = new CObjectStruct(scene.get(), geometry().release(), journal());
        // Needed for the visibility tests: while isosurface display is off, the container counts
        // as hidden and ignores setHidden.
        scene->displayMode()->setIsosurfaceDisplayOn(true);
        journal()->startRecording();
        journal()->commitTransaction("load");
    }
    void TearDown() override
    {
        // The scene goes first, while the settings and the host's journal are still in place.
        scene.reset();
        Zp5d::Settings::resetAll();
    }

    Zp5d::Journal::CJournal* journal() { return &host.mJournal; }
    CIsosurfaceContainerObject* container()
    {
        // Null when the structure has no container, which several tests check after an undo.
        return static_cast<CIsosurfaceContainerObject*>(structure->isosurfaceContainer());
    }
    // Looks the object up afresh on every call. That matters after an undo or redo, which may have
    // replaced the object behind an earlier pointer. An index past the end throws.
    CIsosurfaceObject* iso(size_t i) { return static_cast<CIsosurfaceObject*>(container()->isosurfaces().at(i)); }
    // Whether anything was recorded since the last commit.
    bool recorded(const char* label)
    {
        // Commits as a side effect. An empty commit adds no step and leaves the earlier label on
        // top, so the label passed must differ from that one, or nothing recorded would look like
        // something.
        journal()->commitTransaction(label);
        return journal()->undoLabel() == label;
    }

    Host host;
    std::unique_ptr<Scene> scene;
    CObjectStruct* structure = nullptr;
};

TEST_F(IsosurfaceObjects, OnePerMaterialGroupInTheContainer)
{
    // The arguments are the quantity's index, the level, the draw mode and whether the surfaces
    // are grey.
    structure->createIsosurfaces(0, 1.4, 2, false);
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(container()->type(), 4);
    EXPECT_EQ(container()->name(), "Isosurfaces");
    // The empty group gets its object as well; its mesh is simply empty, and the numbering in the
    // names still counts it.
    ASSERT_EQ(container()->isosurfaces().size(), 3u);
    EXPECT_EQ(iso(0)->type(), 3);
    EXPECT_EQ(iso(0)->name(), "#1: F = 1.4 : Silicon");
    EXPECT_EQ(iso(2)->name(), "#3: F = 1.4 : Aluminum");
    EXPECT_EQ(iso(0)->quantityLabel(), "F");
    EXPECT_EQ(iso(0)->drawMode(), 2);
    EXPECT_FALSE(iso(0)->triangles().empty());
    EXPECT_FALSE(iso(1)->triangles().empty());
    EXPECT_TRUE(iso(2)->triangles().empty() && iso(2)->vertices().empty()) << "a group without elements";
    EXPECT_TRUE(iso(0)->outlineEdges().empty()) << "not a junction";
    EXPECT_TRUE(recorded("add"));
}

TEST_F(IsosurfaceObjects, Junctions)
{
    struct Case {
        double value;
        bool junction;
    } cases[] = {{0.0, true}, {9e-6, true}, {-9e-6, true}, {2e-5, false}};
    // A level close enough to zero counts as a junction, on either side: 9e-6 still does and 2e-5
    // no longer does.
    for (const Case& c : cases) {
        // Made on the stack with neither container nor journal, so nothing is listed or recorded
        // and it vanishes at the end of each round.
        CIsosurfaceObject iso("j", Qt::red, nullptr, scene.get(), structure->geometry(),
                              structure->geometry()->impurities[1], c.value, nullptr, 0, false, nullptr);
        EXPECT_EQ(iso.isJunction(), c.junction) << c.value;
        EXPECT_EQ(iso.quantityLabel(), c.junction ? "Net Doping (Junction)" : "Net Doping");
        EXPECT_EQ(iso.outlineEdges().empty(), !c.junction) << c.value;
        // The junction is a plane across the cube at x = 0.45, so its outline can only run along
        // the faces y = 0, y = 1, z = 0 and z = 1. An edge with an end elsewhere would be one
        // shared by triangles inside the surface.
        for (const IsosurfaceEdge& e : iso.outlineEdges())
            for (uint32_t k : {e.a, e.b}) {
                const IsoVertex& v = iso.vertices()[k];
                const bool boundary = std::fabs(v.y) < 1e-6 || std::fabs(v.y - 1) < 1e-6 || std::fabs(v.z) < 1e-6 ||
                                      std::fabs(v.z - 1) < 1e-6;
                EXPECT_TRUE(boundary);
            }
    }
}

TEST_F(IsosurfaceObjects, SettersRecordOnlyChanges)
{
    structure->createIsosurfaces(0, 1.4, 0, true);
    journal()->commitTransaction("add");
    // Stays valid throughout: undoing a setter changes the object but does not replace it.
    CIsosurfaceObject* a = iso(0);
    EXPECT_EQ(a->colour(), QColor(128, 128, 128)) << "grey";

    // Each step sets the value the object already has, then a new one, and tells whether the new
    // one is in force. The names double as journal labels and must differ from each other, because
    // recorded() compares with the label on top.
    struct Step {
        const char* what;
        std::function<void()> same;
        std::function<void()> change;
        std::function<bool()> changed;
    } steps[] = {
        {"colour", [&] { a->SetColor(QColor(128, 128, 128)); }, [&] { a->SetColor(Qt::blue); },
         [&] { return a->colour() == QColor(Qt::blue); }},
        {"draw mode", [&] { a->SetDrawMode(0); }, [&] { a->SetDrawMode(1); }, [&] { return a->drawMode() == 1; }},
        {"hidden", [&] { a->SetHidden(false); }, [&] { a->setHidden(true); }, [&] { return a->isHidden(); }},
    };
    for (const Step& s : steps) {
        // Cleared before each step, so a flag left by the previous step cannot hide a setter that
        // fails to raise it, nor blame one that rightly does nothing.
        scene->setRegionsChanged(false);
        s.same();
        EXPECT_FALSE(scene->regionsChanged()) << s.what;
        EXPECT_FALSE(recorded(s.what)) << s.what;
        s.change();
        EXPECT_TRUE(scene->regionsChanged()) << s.what;
        EXPECT_TRUE(recorded(s.what)) << s.what;
        EXPECT_TRUE(s.changed()) << s.what;
        journal()->undo();
        EXPECT_FALSE(s.changed()) << s.what;
        // Leaves the step redone, so its label is on top when the next step starts.
        journal()->redo();
        EXPECT_TRUE(s.changed()) << s.what;
    }
}

TEST_F(IsosurfaceObjects, UndoAndRedoOfCreationKeepTheIds)
{
    structure->createIsosurfaces(0, 1.4, 2, false);
    journal()->commitTransaction("add");
    iso(1)->SetColor(Qt::green);
    iso(1)->SetHidden(true);
    // Selection is set along with the style but is not part of any step; the end of the test
    // expects it to be lost.
    iso(1)->setSelected(true);
    journal()->commitTransaction("style");
    // Ids, names and triangle counts are noted now, because each object is destroyed and built
    // again below and the old pointers cannot be compared.
    const unsigned containerId = CIsosurfaceContainerObject::id(container());
    std::vector<unsigned> ids;
    std::vector<QString> names;
    std::vector<size_t> triangles;
    for (size_t i = 0; i < 3; ++i) {
        ids.push_back(CIsosurfaceObject::id(iso(i)));
        names.push_back(iso(i)->name());
        triangles.push_back(iso(i)->triangles().size());
    }

    // A single isosurface made and unmade.
    auto* extra = new CIsosurfaceObject("extra", Qt::red, container(), scene.get(), structure->geometry(),
                                        structure->geometry()->impurities[0], 0.6, nullptr, 1, true, journal());
    journal()->commitTransaction("extra");
    const unsigned extraId = CIsosurfaceObject::id(extra);
    ASSERT_EQ(container()->isosurfaces().size(), 4u);
    journal()->undo();
    EXPECT_EQ(container()->isosurfaces().size(), 3u);
    EXPECT_EQ(CIsosurfaceObject::find(extraId), nullptr);
    journal()->redo();
    ASSERT_EQ(container()->isosurfaces().size(), 4u);
    // The pointer from the constructor is dead after the undo, so the rebuilt object is found by
    // its id. It must also be the last in the list, with the colour, draw mode and hidden flag it
    // was created with.
    CIsosurfaceObject* back = CIsosurfaceObject::find(extraId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, iso(3));
    EXPECT_EQ(back->name(), "extra");
    EXPECT_EQ(back->colour(), QColor(Qt::red));
    EXPECT_EQ(back->drawMode(), 1);
    EXPECT_TRUE(back->isHidden());
    EXPECT_FALSE(back->isSelected());
    // Takes the extra one away again, leaving the style and add steps on top.
    journal()->undo();

    // The whole request: the container goes too, and comes back as it was.
    journal()->undo(); // style
    journal()->undo(); // add
    EXPECT_EQ(structure->isosurfaceContainer(), nullptr);
    for (unsigned id : ids)
        EXPECT_EQ(CIsosurfaceObject::find(id), nullptr);
    // The first redo brings back the container and its three isosurfaces, the second applies the
    // style. That step can only find its target if the rebuilt object has its old id.
    journal()->redo();
    journal()->redo();
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(CIsosurfaceContainerObject::id(container()), containerId);
    ASSERT_EQ(container()->isosurfaces().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(CIsosurfaceObject::id(iso(i)), ids[i]);
        EXPECT_EQ(iso(i)->name(), names[i]);
        EXPECT_EQ(iso(i)->triangles().size(), triangles[i]) << "extracted again";
        EXPECT_EQ(iso(i)->drawMode(), 2);
    }
    EXPECT_EQ(iso(1)->colour(), QColor(Qt::green));
    EXPECT_TRUE(iso(1)->isHidden());
    EXPECT_FALSE(iso(1)->isSelected());
}

TEST_F(IsosurfaceObjects, DeletionUndoneRestoresIdsAndOrder)
{
    // Both requests fill the same container, three isosurfaces each: 0 to 2 are for F and 3 to 5
    // for Net Doping.
    structure->createIsosurfaces(0, 1.4, 0, false);
    structure->createIsosurfaces(1, 0.0, 1, false);
    journal()->commitTransaction("add");
    ASSERT_EQ(container()->isosurfaces().size(), 6u);
    const unsigned containerId = CIsosurfaceContainerObject::id(container());
    std::vector<unsigned> ids;
    for (size_t i = 0; i < 6; ++i)
        ids.push_back(CIsosurfaceObject::id(iso(i)));

    // One from the middle comes back to its place.
    scene->deleteIsosurface(iso(2));
    journal()->commitTransaction("delete one");
    ASSERT_EQ(container()->isosurfaces().size(), 5u);
    journal()->undo();
    ASSERT_EQ(container()->isosurfaces().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(CIsosurfaceObject::id(iso(i)), ids[i]) << i;

    // The container with all of them.
    scene->deleteIsosurfaceContainer(container());
    journal()->commitTransaction("delete all");
    EXPECT_EQ(structure->isosurfaceContainer(), nullptr);
    journal()->undo();
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(CIsosurfaceContainerObject::id(container()), containerId);
    ASSERT_EQ(container()->isosurfaces().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(CIsosurfaceObject::id(iso(i)), ids[i]) << "in their old order";
    // The restored object must again know its quantity and level: being a junction and having an
    // outline both follow from them.
    EXPECT_EQ(iso(3)->quantityLabel(), "Net Doping (Junction)");
    EXPECT_FALSE(iso(3)->outlineEdges().empty());
    // Redoing the deletion has to find the restored objects, so it also depends on the ids having
    // been kept.
    journal()->redo();
    EXPECT_EQ(structure->isosurfaceContainer(), nullptr);
    for (unsigned id : ids)
        EXPECT_EQ(CIsosurfaceObject::find(id), nullptr);
}

TEST_F(IsosurfaceObjects, ContainerVisibility)
{
    CIsosurfaceContainerObject* empty = new CIsosurfaceContainerObject(structure, journal());
    EXPECT_TRUE(empty->isHidden()) << "an empty container counts as hidden";
    EXPECT_TRUE(empty->isShownInBrowser());
    structure->createIsosurfaces(0, 1.4, 0, false);
    journal()->commitTransaction("add");
    EXPECT_FALSE(container()->isHidden());
    // Hiding the container hides each isosurface in it, all within one transaction, so the single
    // undo below must show all three again.
    container()->setHidden(true);
    EXPECT_TRUE(recorded("hide"));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(iso(i)->isHidden());
    EXPECT_TRUE(container()->isHidden());
    journal()->undo();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(iso(i)->isHidden()) << "every step undone";

    scene->displayMode()->setIsosurfaceDisplayOn(false);
    // Committed on its own, so that whatever the switch may have recorded is not counted for the
    // setHidden call that follows.
    journal()->commitTransaction("switch");
    EXPECT_FALSE(container()->isShownInBrowser());
    EXPECT_TRUE(container()->isHidden());
    // With the display off the call is ignored: the container reports itself hidden while its
    // isosurfaces keep their own flags, and nothing is recorded.
    container()->setHidden(true);
    EXPECT_FALSE(recorded("ignored"));
    EXPECT_FALSE(iso(0)->isHidden());
}

TEST_F(IsosurfaceObjects, ResetDisplay)
{
    structure->createIsosurfaces(0, 1.4, 2, false);
    journal()->commitTransaction("add");
    iso(0)->setSelected(true);
    // The result is true only for a change of the display: here the draw mode goes from 2 to 0.
    // Deselecting is done as well but does not count.
    EXPECT_TRUE(iso(0)->ResetDisplay()) << "draw mode back to Solid";
    EXPECT_FALSE(iso(0)->isSelected());
    EXPECT_EQ(iso(0)->drawMode(), 0);
    // Brings the other two to the default draw mode, so that the hidden flag set below is the only
    // thing left for the container's reset to change.
    iso(1)->SetDrawMode(0);
    iso(2)->SetDrawMode(0);
    iso(0)->setSelected(true);
    EXPECT_FALSE(iso(0)->ResetDisplay()) << "deselecting alone is no change";
    iso(1)->SetHidden(true);
    container()->setSelected(true);
    EXPECT_TRUE(container()->ResetDisplay());
    EXPECT_FALSE(container()->isSelected());
    EXPECT_FALSE(iso(1)->isHidden());
    // A second reset finds the defaults already in place and reports no change.
    EXPECT_FALSE(container()->ResetDisplay());
}

TEST_F(IsosurfaceObjects, CloneCopiesTheMeshAndMapsTheGroupByCode)
{
    structure->createIsosurfaces(0, 1.4, 1, false);
    journal()->commitTransaction("add");
    // Gives one source a colour it was not created with, so a clone that picked its colour anew
    // would be noticed.
    iso(1)->SetColor(Qt::cyan);

    // The copy's geometry has other values: a clone that extracted again would differ.
    GDBStructure* copy = GDBStructure::clone(*structure->geometry());
    for (GDBNode* node : copy->nodes)
        for (GDBValueSet* set : node->valueSets)
            set->values[0] = 0.0;
    // Swaps two groups in the copy, so that matching them by position would pick the wrong one;
    // only the material code leads to the right group.
    std::swap(copy->materials[0], copy->materials[1]);
    // Declared before its scene, so that the scene is destroyed first and the journal outlives it.
    Host otherHost;
    Scene other(&otherHost);
    auto* otherStructure = new CObjectStruct(&other, copy, otherHost.journal());
    // Clone only builds the container; the caller has to give it to the structure.
    CObjectIsosurfaceContainer* cloned = container()->Clone(otherStructure, otherHost.journal());
    otherStructure->setIsosurfaceContainer(cloned);
    ASSERT_EQ(cloned->isosurfaces().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto* c = static_cast<CIsosurfaceObject*>(cloned->isosurfaces()[i]);
        EXPECT_EQ(c->name(), iso(i)->name());
        EXPECT_EQ(c->colour(), iso(i)->colour());
        EXPECT_EQ(c->drawMode(), 1);
        EXPECT_EQ(c->triangles().size(), iso(i)->triangles().size());
        EXPECT_EQ(c->vertices().size(), iso(i)->vertices().size());
        // Geometry, quantity and group must point into the copy. A pointer into the source would
        // dangle once the source structure is gone.
        EXPECT_EQ(c->geometry(), copy);
        EXPECT_EQ(c->quantity(), copy->impurities[0]);
        ASSERT_NE(c->materialGroup(), nullptr);
        EXPECT_EQ(c->materialGroup()->materialCode, iso(i)->materialGroup()->materialCode);
        EXPECT_NE(c->materialGroup(), iso(i)->materialGroup());
        // Clones are objects of their own and must not share ids with the source, or a journal
        // step could find the wrong one.
        EXPECT_NE(CIsosurfaceObject::id(c), CIsosurfaceObject::id(iso(i)));
    }
    EXPECT_FALSE(otherHost.mJournal.canUndo()) << "nothing recorded";
}

TEST_F(IsosurfaceObjects, StepsWhoseObjectIsGoneDoNothing)
{
    structure->createIsosurfaces(0, 1.4, 0, false);
    journal()->commitTransaction("add");
    iso(0)->SetColor(Qt::red);
    journal()->commitTransaction("colour");
    {
        // Gone without a trace in the journal.
        Zp5d::Journal::CRecordingPause pause(journal());
        // A destructor normally records the deletion, which would make it undoable; the pause
        // prevents that. It ends with the block, before the undo calls.
        delete iso(0);
    }
    journal()->undo(); // the colour step finds nothing
    // The colour step looks its isosurface up by id, finds none and leaves the other two alone.
    EXPECT_EQ(container()->isosurfaces().size(), 2u);
    journal()->undo(); // the creation: the missing one is skipped, the rest go
    EXPECT_EQ(structure->isosurfaceContainer(), nullptr);
    // Redoing the creation builds each isosurface from what the journal kept, so the one deleted
    // without a record returns too, and there are three again.
    journal()->redo();
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(container()->isosurfaces().size(), 3u);
}

} // namespace
