// Region and material objects: the draw-mode chain and box modes they share
// with picking, every undoable setter's undo and redo, the resets (with the
// material's rebuild flag that the reset would otherwise leave unset), the
// quantity ranges, suppressed gas and air, copies and the id registry.
#include <zp3d/scene/tests/scene_test_support.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/scene_rules.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QPixmap>

#include <cfloat>
#include <functional>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;
using Zp5d::Journal::CJournal;

namespace {

// The settings are shared by the whole process and tests here change them, so they are reset after
// each test as well as before it.
struct RegionMaterial : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }

    // Gas and air settings are read at each query and not when an object is made: tests flip them
    // after building their regions and expect the answers to follow.
    static void showGas(bool on) { Zp5d::Settings::CProperties::instance()->showGas().setValue(on); }
    static void showAir(bool on) { Zp5d::Settings::CProperties::instance()->showAir().setValue(on); }
};

// The region's mode wins unless it is DrawModeDefault, then the material's on the same terms, then
// the display's. Mode 0 is a real mode, so the first row gives 0 and does not fall through to the
// material's 1.
TEST_F(RegionMaterial, EffectiveDrawModeChain)
{
    struct Row {
        int region, material, display, expected;
    };
    const Row rows[] = {
        {0, 1, 2, 0}, {4, DrawModeDefault, 2, 4}, {DrawModeDefault, 3, 2, 3},
        {DrawModeDefault, DrawModeDefault, 2, 2}, {DrawModeDefault, 0, 4, 0}, {1, DrawModeDefault, 0, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(effectiveDrawMode(r.region, r.material, r.display), r.expected)
            << r.region << " " << r.material << " " << r.display;
}

// The regions sit at x = 0, 2, 4 and 6, so a box's minX tells which region it came from. Codes 68
// and 0 follow the gas setting, 79 follows the air setting, and 3 follows neither.
TEST_F(RegionMaterial, BoxModesWithHiddenGasAndAir)
{
    GDBStructure g;
    GDBRegion* silicon = addBoxRegion(g, "si", 3, unitBox(0));
    GDBRegion* gas = addBoxRegion(g, "gas", 68, unitBox(2));
    GDBRegion* vacuum = addBoxRegion(g, "vacuum", 0, unitBox(4));
    GDBRegion* air = addBoxRegion(g, "air", 79, unitBox(6));
    CountingOwner owner;
    // One material object holds all four regions, so suppression has to be judged by each region's
    // own material code and not by its parent.
    CObjectMaterial material(&owner, g.materials[0], false, nullptr);
    CObjectRegion& si = *new CObjectRegion(&material, silicon, "si", Qt::red, nullptr);
    CObjectRegion& ga = *new CObjectRegion(&material, gas, "gas", Qt::red, nullptr);
    CObjectRegion& va = *new CObjectRegion(&material, vacuum, "vacuum", Qt::red, nullptr);
    CObjectRegion& ai = *new CObjectRegion(&material, air, "air", Qt::red, nullptr);

    struct Row {
        CObjectRegion* region;
        bool gasMaterial;
        bool airMaterial;
    };
    const Row rows[] = {{&si, false, false}, {&ga, true, false}, {&va, true, false}, {&ai, false, true}};
    // Four regions in eight states of hidden, gas and air, with five modes each, make 160 checks.
    for (const Row& r : rows) {
        for (bool hidden : {false, true}) {
            for (bool gasOn : {false, true}) {
                for (bool airOn : {false, true}) {
                    showGas(gasOn);
                    showAir(airOn);
                    r.region->setHidden(hidden);
                    const bool suppressed = (r.gasMaterial && !gasOn) || (r.airMaterial && !airOn);
                    // Mode 0 counts each region, mode 1 leaves out hidden ones, mode 2 leaves out
                    // suppressed ones and mode 3 leaves out both; mode 4 is unknown and gives an
                    // empty box. A gas region that is not hidden, with gas off, gives true, true,
                    // false, false, false.
                    const bool expected[5] = {true, !hidden, !suppressed, !hidden && !suppressed, false};
                    for (int mode = 0; mode < 5; ++mode) {
                        const BoundingBox box = r.region->boundingBox(mode);
                        EXPECT_EQ(!box.empty, expected[mode])
                            << r.region->name().toStdString() << " hidden " << hidden << " gas " << gasOn << " air "
                            << airOn << " mode " << mode;
                        if (!box.empty) {
                            EXPECT_EQ(box.minX, r.region->geometryRegion()->bounds.minX);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(RegionMaterial, MaterialBoxUnitesItsCountingRegions)
{
    GDBStructure g;
    addBoxRegion(g, "a", 3, unitBox(0));
    addBoxRegion(g, "b", 3, unitBox(5));
    CountingOwner owner;
    CObjectMaterial material(&owner, g.materials[0], false, nullptr);
    CObjectRegion& a = *new CObjectRegion(&material, g.regions[0], "a", Qt::red, nullptr);
    CObjectRegion& b = *new CObjectRegion(&material, g.regions[1], "b", Qt::red, nullptr);
    // The boxes span x from 0 to 1 and from 5 to 6, so their union runs from 0 to 6. Once a is
    // hidden, mode 1 leaves just b and minX becomes 5.
    BoundingBox box = material.boundingBox(1);
    EXPECT_EQ(box.minX, 0.0);
    EXPECT_EQ(box.maxX, 6.0);
    a.setHidden(true);
    box = material.boundingBox(1);
    EXPECT_EQ(box.minX, 5.0);
    b.setHidden(true);
    EXPECT_TRUE(material.boundingBox(1).empty) << "every region hidden";
    // Mode 0 ignores the hidden flags, so the box is still there with both regions hidden. Mode 7
    // is unknown and gives an empty box.
    EXPECT_FALSE(material.boundingBox(0).empty);
    EXPECT_TRUE(material.boundingBox(7).empty);
}

// One undoable setter of a region or material: values 0 (the start) and 1.
struct Property {
    // Also used as the transaction's label, which checkUndoRedo compares with undoLabel().
    const char* name;
    std::function<void(int)> set;
    std::function<bool(int)> holds;
};

// Takes a property from 0 to 1, back, forward and back again. It must start at 0 and is left at 0,
// so the properties can be run one after another on the same objects. A failed ASSERT leaves just
// this function, and the caller goes on with the next property.
void checkUndoRedo(const Property& p, CJournal& journal, CountingOwner& owner)
{
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(p.holds(0));
    const int marks = owner.marks;
    p.set(0);
    EXPECT_EQ(owner.marks, marks) << "an equal value marks nothing";
    journal.commitTransaction("Equal");
    // Noted before the real change: after the undo, both the undo state and the label must be what
    // they were here.
    const bool hadUndo = journal.canUndo();
    const QString before = journal.undoLabel();

    p.set(1);
    EXPECT_TRUE(p.holds(1));
    // One change asks for exactly one rebuild, so the count goes up by 1 and not once per region
    // or listener.
    EXPECT_EQ(owner.marks, marks + 1);
    journal.commitTransaction(p.name);
    EXPECT_EQ(journal.undoLabel(), QString(p.name));
    journal.undo();
    EXPECT_TRUE(p.holds(0));
    EXPECT_EQ(journal.canUndo(), hadUndo) << "undo recorded nothing";
    EXPECT_EQ(journal.undoLabel(), before);
    journal.redo();
    EXPECT_TRUE(p.holds(1));
    EXPECT_FALSE(journal.canRedo()) << "redo recorded nothing";
    journal.undo();
}

TEST_F(RegionMaterial, EveryStepUndoesAndRedoesExactly)
{
    GDBStructure g;
    addBoxRegion(g, "r", 3, unitBox());
    CJournal journal;
    journal.startRecording();
    CountingOwner owner;
    CObjectMaterial material(&owner, g.materials[0], false, &journal);
    CObjectRegion& region = *new CObjectRegion(&material, g.regions[0], "r", Qt::red, &journal);

    // The label colour the region starts with, used as value 0 of that property.
    const QColor black = region.labelColor();
    // Each pair maps 0 to the object's starting value, which is why 0 stands for mode 5, the
    // default, and for true in "material contoured". The lambdas hold references, so region and
    // material must outlive the table.
    const Property properties[] = {
        {"region draw mode", [&](int v) { region.setDrawMode(v ? 3 : 5); },
         [&](int v) { return region.drawMode() == (v ? 3 : 5); }},
        {"region label text", [&](int v) { region.setLabelText(v ? "Label" : "r"); },
         [&](int v) { return region.labelText() == (v ? "Label" : "r"); }},
        {"region label colour", [&](int v) { region.setLabelColor(v ? QColor(Qt::green) : black); },
         [&](int v) { return region.labelColor() == (v ? QColor(Qt::green) : black); }},
        {"region show label", [&](int v) { region.setShowLabel(v != 0); },
         [&](int v) { return region.showLabel() == (v != 0); }},
        {"region hidden", [&](int v) { region.setHidden(v != 0); }, [&](int v) { return region.isHidden() == (v != 0); }},
        {"region transparent", [&](int v) { region.setTransparent(v != 0); },
         [&](int v) { return region.isTransparent() == (v != 0); }},
        {"material draw mode", [&](int v) { material.setDrawMode(v ? 2 : 5); },
         [&](int v) { return material.drawMode() == (v ? 2 : 5); }},
        {"material contoured", [&](int v) { material.setContoured(v == 0); },
         [&](int v) { return material.isContoured() == (v == 0); }},
    };
    for (const Property& p : properties)
        checkUndoRedo(p, journal, owner);
}

TEST_F(RegionMaterial, LabelsAndResets)
{
    GDBStructure g;
    addBoxRegion(g, "r", 3, unitBox());
    addBoxRegion(g, "e", 3, unitBox(), true);
    CountingOwner owner;
    // Both material objects share one geometry material; the flag alone makes the second a group
    // of electrodes.
    CObjectMaterial regions(&owner, g.materials[0], false, nullptr);
    CObjectMaterial electrodes(&owner, g.materials[0], true, nullptr);
    CObjectRegion& r = *new CObjectRegion(&regions, g.regions[0], "Region r", Qt::red, nullptr);
    CObjectRegion& e = *new CObjectRegion(&electrodes, g.regions[1], "e", Qt::blue, nullptr);
    EXPECT_FALSE(r.showLabel());
    EXPECT_TRUE(e.showLabel()) << "an electrode's label starts shown";
    EXPECT_EQ(r.labelText(), "Region r");
    EXPECT_EQ(r.labelColor(), QColor(Qt::black));
    EXPECT_EQ(r.drawMode(), int(DrawModeDefault));

    // Only selected: deselected, and no change counted.
    r.setSelected(true);
    EXPECT_FALSE(r.restoreDefaults());
    EXPECT_FALSE(r.isSelected());

    // Changed after the regions were made: their label colours keep the old foreground until a
    // reset reads the current one.
    Zp5d::Settings::CProperties::instance()->foregroundColor().setValue(Qt::darkGreen);
    r.setLabelText("x");
    r.setShowLabel(true);
    r.setHidden(true);
    r.setTransparent(true);
    r.setDrawMode(1);
    EXPECT_TRUE(r.restoreDefaults());
    EXPECT_EQ(r.labelText(), "Region r");
    EXPECT_EQ(r.labelColor(), QColor(Qt::darkGreen)) << "the current foreground";
    EXPECT_FALSE(r.showLabel());
    EXPECT_FALSE(r.isHidden());
    EXPECT_FALSE(r.isTransparent());
    EXPECT_EQ(r.drawMode(), int(DrawModeDefault));
    EXPECT_TRUE(e.restoreDefaults()) << "the label colour follows the new foreground";
    // The reset goes back to the starting value of its kind, and for an electrode that is a shown
    // label.
    EXPECT_TRUE(e.showLabel());
}

TEST_F(RegionMaterial, MaterialResetSetsTheRebuildFlagButLeavesNoStep)
{
    GDBStructure g;
    addBoxRegion(g, "r", 3, unitBox());
    CJournal journal;
    journal.startRecording();
    CountingOwner owner;
    CObjectMaterial material(&owner, g.materials[0], false, &journal);
    new CObjectRegion(&material, g.regions[0], "r", Qt::red, &journal);
    // Recorded first, so that the journal has a step beneath the reset whose label can be checked
    // afterwards.
    material.setDrawMode(2);
    journal.commitTransaction("Draw Edges");

    const int marks = owner.marks;
    {
        Zp5d::Journal::CTransactionScope scope(&journal);
        // The mode goes from 2 back to the default, which counts as a change, although a
        // transaction is open and no step is written for it.
        EXPECT_TRUE(material.restoreDefaults());
        journal.commitTransaction("Reset Defaults");
    }
    EXPECT_EQ(material.drawMode(), int(DrawModeDefault));
    EXPECT_EQ(owner.marks, marks + 1) << "the scene must draw the new mode";
    EXPECT_EQ(journal.undoLabel(), "Draw Edges") << "nothing was recorded for the reset";
    journal.undo();
    EXPECT_EQ(material.drawMode(), int(DrawModeDefault)) << "the undone step wrote 5, its old value";

    // Nothing differing: false, and no request to rebuild.
    const int again = owner.marks;
    // The mode is already the default here, so the reset has nothing to change.
    EXPECT_FALSE(material.restoreDefaults());
    EXPECT_EQ(owner.marks, again);
}

TEST_F(RegionMaterial, HidingAMaterialRecordsOneStepPerRegion)
{
    GDBStructure g;
    for (int i = 0; i < 3; ++i)
        addBoxRegion(g, QString("r%1").arg(i), 3, unitBox(i));
    addBoxRegion(g, "probe", 3, unitBox());
    CJournal journal;
    CountingOwner owner;
    CObjectMaterial material(&owner, g.materials[0], false, &journal);
    CObjectRegion& r0 = *new CObjectRegion(&material, g.regions[0], "r0", Qt::red, &journal);
    CObjectRegion& r1 = *new CObjectRegion(&material, g.regions[1], "r1", Qt::red, &journal);
    CObjectRegion& r2 = *new CObjectRegion(&material, g.regions[2], "r2", Qt::red, &journal);
    // Has no parent material, so hiding the material does not reach it.
    CObjectRegion probe(nullptr, g.regions[3], "probe", Qt::red, nullptr);
    // Ids are given only by recorded steps: the next three go to the hidden regions.
    const unsigned last = CObjectRegion::id(&probe);
    journal.startRecording();
    // Passes down to the regions in order, which gives r0, r1 and r2 the ids last + 1 to last + 3.
    // Nothing is found under last + 4, so no further region was recorded.
    material.setHidden(true);
    journal.commitTransaction("Hide");
    EXPECT_TRUE(material.isHidden());
    EXPECT_EQ(CObjectRegion::find(last + 1), &r0);
    EXPECT_EQ(CObjectRegion::find(last + 2), &r1);
    EXPECT_EQ(CObjectRegion::find(last + 3), &r2);
    EXPECT_EQ(CObjectRegion::find(last + 4), nullptr);
    journal.undo();
    EXPECT_FALSE(r0.isHidden() || r1.isHidden() || r2.isHidden());
    // A material with regions has no hidden state of its own to restore: showing the regions again
    // is enough to make it count as shown, and its icon follows.
    EXPECT_FALSE(material.isHidden());
    EXPECT_EQ(material.icon(), objectIcons(objectIconResource(ObjectMaterial)).normal);
    journal.redo();
    EXPECT_EQ(material.icon(), objectIcons(objectIconResource(ObjectMaterial)).hidden);
    EXPECT_EQ(r0.icon(), objectIcons(objectIconResource(ObjectRegion)).hidden);
}

// With default settings gas is not shown, so a material with code 68 is suppressed: it is out of
// the browser and counts as hidden, while its region's own flag stays false.
TEST_F(RegionMaterial, SuppressedAndEmptyMaterials)
{
    GDBStructure g;
    addBoxRegion(g, "gas", 68, unitBox());
    addBoxRegion(g, "si", 3, unitBox());
    CountingOwner owner;
    CObjectMaterial gas(&owner, g.materials[0], false, nullptr);
    CObjectRegion& region = *new CObjectRegion(&gas, g.regions[0], "gas", Qt::red, nullptr);
    // Suppression does not block the draw mode. The 1 set here survives the first reset, which is
    // skipped as a whole, and is what makes the second one return true once gas is shown.
    gas.setDrawMode(1);
    EXPECT_FALSE(gas.isShownInBrowser());
    EXPECT_TRUE(gas.isHidden());
    gas.setHidden(false);
    gas.setHidden(true);
    EXPECT_FALSE(region.isHidden()) << "a suppressed material ignores hide and show";
    EXPECT_FALSE(gas.restoreDefaults());
    EXPECT_EQ(gas.drawMode(), 1);
    showGas(true);
    EXPECT_TRUE(gas.isShownInBrowser());
    // Hidden came from the suppression alone, so switching the setting is enough to show the
    // material again.
    EXPECT_FALSE(gas.isHidden());
    EXPECT_TRUE(gas.restoreDefaults());

    CObjectMaterial empty(&owner, g.materials[1], false, nullptr);
    // A material object without regions counts as hidden.
    EXPECT_TRUE(empty.isHidden());
    // The name carries the material code, 3, and not the index 1 in the database.
    EXPECT_EQ(empty.name(), "Material 3");
}

TEST_F(RegionMaterial, QuantityRanges)
{
    std::unique_ptr<GDBStructure> g = cube2Geometry();
    ASSERT_TRUE(g);
    const int boron = g->impurityIndex("Boron", false);
    ASSERT_GE(boron, 0);
    CountingOwner owner;
    CObjectMaterial material(&owner, g->materials[0], false, nullptr);
    CObjectRegion& substrate = *new CObjectRegion(&material, g->regions[0], "substrate", Qt::red, nullptr);

    double out = 42.0;
    // The size is one past the last valid index. This and -1 are refused, and the caller's
    // variable keeps its 42.
    EXPECT_FALSE(substrate.maxValue(int(g->impurities.size()), out));
    EXPECT_FALSE(substrate.minValue(int(g->impurities.size()), out));
    EXPECT_FALSE(substrate.maxValue(-1, out));
    EXPECT_EQ(out, 42.0) << "left untouched";

    EXPECT_TRUE(substrate.maxValue(boron, out));
    EXPECT_DOUBLE_EQ(out, 1e16);
    EXPECT_TRUE(substrate.minValue(boron, out));
    EXPECT_DOUBLE_EQ(out, 1e15);

    // A value list too short for k contributes 0.
    for (GDBNode* node : g->nodes)
        for (GDBValueSet* set : node->valueSets)
            if (set->region == 0 && node->position.z == 0.0)
                set->values.resize(size_t(boron));
    EXPECT_TRUE(substrate.minValue(boron, out));
    EXPECT_EQ(out, 0.0);
}

// A surface region has faces but no elements, so its range has to come from the nodes of its
// faces.
TEST_F(RegionMaterial, RegionWithoutElementsWalksItsFaces)
{
    std::unique_ptr<GDBStructure> g = buildGeometry(Fixtures::surfcube(), "/tmp/surfcube.str");
    ASSERT_TRUE(g);
    // Checks what the test rests on: with elements present, the walk over the faces would not be
    // reached.
    ASSERT_TRUE(g->regions[0]->elementIds.empty());
    ASSERT_FALSE(g->regions[0]->faceIds.empty());
    // One quantity whose value at each node is its x: the range over the faces is [0, 1].
    for (GDBImpurity* impurity : g->impurities)
        delete impurity;
    g->impurities.assign(1, new GDBImpurity(0, 5, "Boron", QString(), true, -1));
    for (GDBNode* node : g->nodes) {
        // The old sets go first, so that each node is left with a single set, for region 0.
        node->releaseValueSets();
        auto* set = new GDBValueSet;
        set->region = 0;
        set->values.assign(1, node->position.x);
        node->valueSets.push_back(set);
    }
    CountingOwner owner;
    CObjectMaterial material(&owner, g->materials[0], false, nullptr);
    CObjectRegion& region = *new CObjectRegion(&material, g->regions[0], "surface", Qt::red, nullptr);
    double out = 0.0;
    EXPECT_TRUE(region.maxValue(0, out));
    EXPECT_EQ(out, 1.0);
    EXPECT_TRUE(region.minValue(0, out));
    EXPECT_EQ(out, 0.0);
}

TEST_F(RegionMaterial, CopiesUseTheSameRegionIndexInTheNewDatabase)
{
    std::unique_ptr<GDBStructure> g = cube2Geometry();
    ASSERT_TRUE(g);
    CountingOwner owner;
    // Index 1 is used for both material and region, so a copy that took the first entry of the new
    // database would be noticed.
    CObjectMaterial oxide(&owner, g->materials[1], false, nullptr);
    CObjectRegion& region = *new CObjectRegion(&oxide, g->regions[1], "oxide", Qt::red, nullptr);
    region.setDrawMode(2);
    region.setLabelText("label");
    region.setLabelLine({1, 2, 3}, {4, 5, 6});
    region.setSelected(true);
    oxide.setContoured(false);
    oxide.setExpanded(true);

    // A second database with its own objects. It is declared before the material copied into it,
    // so it is destroyed later.
    std::unique_ptr<GDBStructure> copy(GDBStructure::clone(*g));
    CountingOwner copyOwner;
    // Copies the material together with its regions, finding the geometry for each by index in the
    // new database. The old pointers would lead back into g.
    CObjectMaterial copied(oxide, &copyOwner, copy.get(), nullptr);
    EXPECT_EQ(copied.geometryMaterial(), copy->materials[1]);
    EXPECT_FALSE(copied.isContoured());
    EXPECT_TRUE(copied.isExpanded());
    ASSERT_EQ(copied.regions().size(), 1u);
    const CObjectRegion& r = *copied.regions()[0];
    EXPECT_EQ(r.geometryRegion(), copy->regions[1]);
    // The parent is the new material, not the one the region was copied from.
    EXPECT_EQ(r.material(), &copied);
    EXPECT_EQ(r.drawMode(), 2);
    EXPECT_EQ(r.labelText(), "label");
    EXPECT_EQ(r.labelLineEnd(), (Point3d{4, 5, 6}));
    EXPECT_TRUE(r.isSelected());
    EXPECT_EQ(r.name(), "oxide");
    EXPECT_EQ(r.colour(), QColor(Qt::red));
    EXPECT_NE(CObjectRegion::id(&r), CObjectRegion::id(&region)) << "a copy takes its own id";
}

// Journal steps find their object by id. A step that kept a pointer would write to freed memory in
// the undo below.
TEST_F(RegionMaterial, StepsOfADestroyedRegionDoNothing)
{
    GDBStructure g;
    addBoxRegion(g, "r", 3, unitBox());
    CJournal journal;
    journal.startRecording();
    CountingOwner owner;
    auto* material = new CObjectMaterial(&owner, g.materials[0], false, &journal);
    auto* region = new CObjectRegion(material, g.regions[0], "r", Qt::red, &journal);
    region->setTransparent(true);
    material->setDrawMode(1);
    journal.commitTransaction("Change");
    // Both ids are read while the objects still exist, as they are needed after the deletion.
    const unsigned regionId = CObjectRegion::id(region);
    const unsigned materialId = CObjectMaterial::id(material);
    // Destroys the region as well, so both lookups by id come back null.
    delete material;
    EXPECT_EQ(CObjectRegion::find(regionId), nullptr);
    EXPECT_EQ(CObjectMaterial::find(materialId), nullptr);
    journal.undo();
    journal.redo();
    // Transparency and draw mode made one mark each. Undo and redo found no object, so they added
    // none.
    EXPECT_EQ(owner.marks, 2) << "only the two recorded changes marked";
}

} // namespace
