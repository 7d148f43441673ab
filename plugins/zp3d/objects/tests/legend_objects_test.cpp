// The legend objects with the real journal and scene: placement and hit test
// in integer pixels, region legend content from a structure and from slice
// parts, the vector legend, undoable settings, defaults, and creation and
// deletion with undo.

#include <zp3d/objects/object_legend.h>

#include <zp3d/geometry/tests/hand_geometry.h>

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/geometry/slice_parts.h>

#include <framework/settings/general.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// The least the scene needs from its surroundings: a journal to record into, with the display
// callbacks left empty. It owns the journal, so it has to outlive every scene built on it.
class Host : public SceneHost {
public:
    // The interface hands out a mutable journal from a const method. The cast is well defined as
    // long as the Host itself is not a const object, which holds for the fixture's member.
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }

    Zp5d::Journal::CJournal mJournal;
};

// A region legend whose size a test sets outright.
class SizedLegend : public CRegionLegendObject {
public:
    // Assigns the protected size directly, so the expected pixels do not depend on font metrics as
    // they would after an update call. Availability is set too, because a legend without content
    // is not hit and ignores a request to hide it. With neither scene nor journal, nothing is
    // recorded.
    SizedLegend(int position, int w, int h) : CRegionLegendObject(nullptr, position, nullptr)
    {
        mWidth = w;
        mHeight = h;
        mAvailable = true;
    }
};

// Gives each test default settings and a fresh scene that already holds its own legends. Recording
// is off until a test calls record(), so those initial legends are not undo steps.
struct LegendTest : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // Has to come before the scene is built, since the scene makes its legends through what is
        // installed here.
        installLegendObjects();
        scene.reset(new Scene(&host));
    }
    void TearDown() override
    {
        {
            // Destroying a legend is itself a recorded step, so the journal is paused while the
            // scene takes its legends down. The inner block ends the pause before the settings are
            // reset.
            Zp5d::Journal::CRecordingPause pause(journal());
            scene.reset();
        }
        // Tests change shared settings such as the border width and the gas preference, and these
        // would otherwise carry over into the next test.
        Zp5d::Settings::resetAll();
    }
    Zp5d::Journal::CJournal* journal() { return &host.mJournal; }
    // Starts recording and closes a first transaction, so that whatever a test does next lands in
    // a transaction of its own. An empty transaction leaves no undo step: canUndo() is still false
    // after it.
    void record()
    {
        journal()->startRecording();
        journal()->commitTransaction("start");
    }

    // Declared before the scene so that it is destroyed after it. The scene and its legends keep
    // using the journal inside.
    Host host;
    std::unique_ptr<Scene> scene;
};

} // namespace

TEST_F(LegendTest, ConstrainedPlacementUsesIntegerPixelsForEveryPosition)
{
    // Expected origins as fractions of an 800 x 600 view for a 100 x 50 legend. The inset is 13
    // pixels, the offset of 10 plus a border of 3, so the right column starts at 800 - 100 - 13 =
    // 687 and the top row at 600 - 50 - 13 = 537. The middle row is centred without an inset: (600
    // - 50) / 2 = 275, and 275 / 600 equals 550 / 1200.
    const double l = 13.0 / 800, r = 687.0 / 800, b = 13.0 / 600, t = 537.0 / 600, m = 550.0 / 1200;
    const struct {
        int position;
        // Positions 0 and 9 have no place of their own and fall back to the lower left corner, the
        // same as position 3.
        double x, y;
    } table[] = {{0, l, b}, {1, l, t}, {2, l, m}, {3, l, b}, {4, r, b}, {5, r, m}, {6, r, t}, {9, l, b}};
    for (const auto& row : table) {
        SizedLegend legend(row.position, 100, 50);
        const auto origin = legend.placementOrigin(800, 600);
        EXPECT_DOUBLE_EQ(origin.first, row.x) << row.position;
        EXPECT_DOUBLE_EQ(origin.second, row.y) << row.position;
    }
    // A wider margin moves every edge inwards.
    Zp5d::Settings::CLegend::instance().borderWidth().setValue(5);
    // With a border of 5 the inset is 10 + 5 = 15, which gives 800 - 100 - 15 = 685 and 600 - 50 -
    // 15 = 535. The origin is worked out from the setting at the time of the call.
    SizedLegend legend(6, 100, 50);
    EXPECT_DOUBLE_EQ(legend.placementOrigin(800, 600).first, 685.0 / 800);
    EXPECT_DOUBLE_EQ(legend.placementOrigin(800, 600).second, 535.0 / 600);
}

TEST_F(LegendTest, HitTestCoversTheMarginAndNothingElse)
{
    // The box grows by the 3 pixel border on each side and both ends count, so x runs from 10 to
    // 116 and y from 10 to 66. The checks take the last pixel inside and the first one outside.
    SizedLegend legend(3, 100, 50); // corner (13, 13), box to (113, 63)
    EXPECT_TRUE(legend.hitTest(800, 600, 10, 30));
    EXPECT_FALSE(legend.hitTest(800, 600, 9, 30));
    EXPECT_TRUE(legend.hitTest(800, 600, 116, 66));
    EXPECT_FALSE(legend.hitTest(800, 600, 117, 30));
    EXPECT_FALSE(legend.hitTest(800, 600, 30, 67));

    // The drag offset takes no part.
    legend.setOffset(0.25, 0.25);
    // If the offset counted, 0.25 of 800 would push the box 200 pixels to the right and this point
    // would miss it.
    EXPECT_TRUE(legend.hitTest(800, 600, 10, 30));

    // The border applies on the lower sides as well: 687 - 3 = 684 and 275 - 3 = 272 are the last
    // pixels that hit.
    SizedLegend middle(5, 100, 50); // corner (687, 275)
    EXPECT_TRUE(middle.hitTest(800, 600, 684, 272));
    EXPECT_FALSE(middle.hitTest(800, 600, 684, 271));

    SizedLegend floating(3, 100, 50);
    // A floating legend takes its corner from the stored origin instead of its position. Here 0.5
    // of 800 x 600 gives (400, 300), so with the border the hits run from 397 to 503 across and
    // from 297 to 353 up.
    floating.setConstraintId(LegendFloating);
    floating.setOrigin(0.5, 0.5);
    EXPECT_TRUE(floating.hitTest(800, 600, 397, 297));
    EXPECT_TRUE(floating.hitTest(800, 600, 503, 353));
    EXPECT_FALSE(floating.hitTest(800, 600, 396, 300));
    EXPECT_FALSE(floating.hitTest(800, 600, 400, 354));

    // Position 0 means no hit at all, although placementOrigin() still returns a corner for it.
    // Making the legend floating does not change that.
    SizedLegend off(0, 100, 50);
    EXPECT_FALSE(off.hitTest(800, 600, 20, 20));
    off.setConstraintId(LegendFloating);
    EXPECT_FALSE(off.hitTest(800, 600, 20, 20));

    // Point (20, 20) lies inside the box of a visible legend at position 3, so the misses here
    // come from the hidden flag and from the missing content, not from the geometry.
    SizedLegend hidden(3, 100, 50);
    hidden.setHidden(true);
    EXPECT_FALSE(hidden.hitTest(800, 600, 20, 20));
    SizedLegend unavailable(3, 100, 50);
    unavailable.setAvailable(false);
    EXPECT_FALSE(unavailable.hitTest(800, 600, 20, 20));
}

TEST_F(LegendTest, RegionLegendListsMaterialsOnceByCodeWithElectrodesLastAndRegionsById)
{
    Testing::HandGeometry hand;
    // Stays usable after hand.g is released further down, because the structure object then holds
    // the same geometry.
    GDBStructure& g = *hand.g;
    // Materials in this order: an electrode-only group first, a group with a
    // region and an electrode, a second group of the same code, oxide, gas.
    auto group = [&](const QString& name, int32_t code, QColor colour) {
        auto* m = new GDBMaterial;
        m->name = name;
        m->materialCode = code;
        m->colour = colour;
        g.materials.push_back(m);
        return m;
    };
    // The id is the region count before the new region exists. Nothing here appends to g.regions,
    // so the numbering 0 to 5 relies on the constructor registering the region with the structure
    // it is given.
    auto region = [&](GDBMaterial* m, const QString& name, bool electrode) {
        auto* r = new GDBRegion(&g, name, int32_t(g.regions.size()), m->materialCode, electrode, 1);
        m->regionIds.push_back(r->id);
    };
    GDBMaterial* metal = group("Metal", 5, Qt::yellow);
    GDBMaterial* silicon = group("Silicon", 1, Qt::gray);
    GDBMaterial* again = group("Silicon B", 1, Qt::darkGray);
    GDBMaterial* oxide = group("Oxide", 2, Qt::red);
    GDBMaterial* gas = group("Gas", 0, Qt::cyan);
    // Region ids run opposite to the material order for the first ones.
    region(oxide, "ox", false);     // id 0
    region(silicon, "gate", true);  // id 1
    region(silicon, "sub", false);  // id 2
    region(metal, "contact", true); // id 3
    region(again, "sub2", false);   // id 4
    region(gas, "air gap", false);  // id 5
    // Takes over the geometry and attaches itself to the scene, which is how
    // scene->structureObject() finds it below.
    auto* structure = new CObjectStruct(scene.get(), hand.g.release(), journal());
    (void)structure;

    auto* legend = dynamic_cast<CRegionLegendObject*>(scene->regionLegend());
    ASSERT_NE(legend, nullptr);
    // A legend stays out of the browser until an update has given it content.
    EXPECT_FALSE(legend->isShownInBrowser());
    // The third argument picks the content: 0 lists materials, 1 lists regions.
    legend->updateFromStructure(800, 600, 0, scene->structureObject());
    EXPECT_TRUE(legend->isShownInBrowser());
    EXPECT_EQ(legend->title(), "Materials:");
    std::vector<QString> texts;
    for (const LegendEntry& e : legend->entries())
        texts.push_back(e.text);
    // Silicon B shares code 1 with Silicon and is merged into it. Metal comes first in the
    // structure but has nothing except an electrode, so it moves to the end, while Silicon keeps
    // its place because it also has an ordinary region. Gas is left out while its preference is
    // off.
    EXPECT_EQ(texts, (std::vector<QString>{"Silicon", "Oxide", "Metal"}));
    // When groups share a code the first one supplies the colour, so this is gray and not the dark
    // gray of Silicon B.
    EXPECT_EQ(legend->entries()[0].colour, QColor(Qt::gray));

    legend->updateFromStructure(800, 600, 1, scene->structureObject());
    EXPECT_EQ(legend->title(), "Regions:");
    texts.clear();
    for (const LegendEntry& e : legend->entries())
        texts.push_back(e.text);
    // Six regions less the one in gas. The order is by id and ignores the materials, so "ox" with
    // id 0 leads although oxide is the fourth group, and electrodes are not moved to the end as
    // they are in the material list.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "ox");
    EXPECT_EQ(texts[2], "sub");
    EXPECT_EQ(texts[4], "sub2");

    // Gas counts while it is shown.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    // Changing the preference does not refresh the legend by itself; the next update reads it.
    // Materials go from 3 to 4 and regions from 5 to 6.
    legend->updateFromStructure(800, 600, 0, scene->structureObject());
    EXPECT_EQ(legend->entries().size(), 4u);
    legend->updateFromStructure(800, 600, 1, scene->structureObject());
    EXPECT_EQ(legend->entries().size(), 6u);

    // Size: entries x entry height + font height + 15, as wide as the widest need.
    const QFontMetrics fm(legend->font());
    // An entry is as high as the font but at least 12 pixels, and the colour swatch is a square of
    // that size.
    const int rh = std::max(12, fm.height());
    EXPECT_EQ(legend->height(), 6 * rh + fm.height() + 15);
    EXPECT_EQ(legend->swatchSize(), rh);
    // The title needs its own width plus 10, an entry its swatch and text plus 15. This takes
    // "contact" as the widest of the six region names, so a longer name added above would have to
    // replace it here.
    EXPECT_EQ(legend->width(), std::max(fm.horizontalAdvance("Regions:") + 10,
                                        rh + fm.horizontalAdvance("contact") + 15));
    // A constrained legend follows its placement.
    EXPECT_EQ(legend->origin(), legend->placementOrigin(800, 600));
}

TEST_F(LegendTest, EmptyRegionLegendSizeAndClampToTheView)
{
    auto* legend = dynamic_cast<CRegionLegendObject*>(scene->regionLegend());
    ASSERT_NE(legend, nullptr);
    // A null structure is valid input and gives a legend with a title and no entries.
    legend->updateFromStructure(800, 600, 0, nullptr);
    const QFontMetrics fm(legend->font());
    EXPECT_TRUE(legend->entries().empty());
    // Without entries the width still leaves room for a swatch and its spacing, so it cannot fall
    // below swatchSize() + 15.
    EXPECT_EQ(legend->width(), std::max(fm.horizontalAdvance("Materials:") + 10, legend->swatchSize() + 15));
    EXPECT_EQ(legend->height(), fm.height() + 15);
    // A tiny view bounds the size.
    legend->updateFromStructure(20, 10, 0, nullptr);
    EXPECT_LE(legend->width(), 20);
    EXPECT_LE(legend->height(), 10);
    // Clamping leaves at least one pixel, so the height stays usable even when the view is lower
    // than the title line.
    EXPECT_GE(legend->height(), 1);
}

TEST_F(LegendTest, RegionLegendFromSliceKeepsRegionsGroupedByMaterial)
{
    GDBPlanarMaterial silicon("Silicon", 1, Qt::gray);
    GDBPlanarMaterial gas("Gas", 68, Qt::cyan);
    GDBPlanarMaterial oxide("Oxide", 2, Qt::red);
    // The regions belong to no structure. The index after the name (0, 1, 2) is what the legend
    // sorts by within a material.
    GDBRegion r0(nullptr, "a", 0, 1, false, 0), r1(nullptr, "b", 1, 2, false, 0), r2(nullptr, "c", 2, 1, false, 0);
    GDBPlanarRegion p0(nullptr, 0, r0), p1(nullptr, 1, r1), p2(nullptr, 2, r2);
    SliceMaterialPart siliconPart(&silicon), gasPart(&gas), oxidePart(&oxide);
    // Silicon's regions listed out of index order; oxide's region index lies between them.
    siliconPart.regionParts = {new SliceRegionPart(&p2, "c", Qt::blue), new SliceRegionPart(&p0, "a", Qt::green)};
    gasPart.regionParts = {new SliceRegionPart(&p1, "gas", Qt::white)};
    oxidePart.regionParts = {new SliceRegionPart(&p1, "b", Qt::red)};
    const std::vector<SliceMaterialPart*> parts{&siliconPart, &gasPart, &oxidePart};

    CRegionLegendObject legend(nullptr, 4, nullptr);
    legend.updateFromSlice(800, 600, 1, parts);
    std::vector<QString> texts;
    for (const LegendEntry& e : legend.entries())
        texts.push_back(e.text);
    // The parts keep their order and only the regions inside a part are sorted: silicon gives a
    // (0) and c (2), then oxide gives b (1). Sorting across all parts would give a, b, c. The gas
    // part is dropped while gas is not shown.
    EXPECT_EQ(texts, (std::vector<QString>{"a", "c", "b"}));
    EXPECT_EQ(legend.title(), "Regions:");
    legend.updateFromSlice(800, 600, 0, parts);
    texts.clear();
    for (const LegendEntry& e : legend.entries())
        texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<QString>{"Silicon", "Oxide"}));
    EXPECT_TRUE(legend.isShownInBrowser());
}

TEST_F(LegendTest, VectorLegendShowsFiveNiceValuesInThePalette)
{
    CVectorLegendObject legend(nullptr, 6, nullptr);
    // The maximum is passed before the minimum. The entries still run upwards, from "0" in blue to
    // "4" in red.
    legend.updateFromRange(800, 600, 4.0, 0.0, 0, "E", "V/cm");
    EXPECT_EQ(legend.title(), "E (V/cm)");
    ASSERT_EQ(legend.entries().size(), 5u);
    EXPECT_EQ(legend.entries().front().text, "0");
    EXPECT_EQ(legend.entries().back().text, "4");
    EXPECT_EQ(legend.entries().front().colour, QColor(0, 0, 255));
    EXPECT_EQ(legend.entries().back().colour, QColor(255, 0, 0));
    const QFontMetrics fm(legend.font());
    EXPECT_EQ(legend.height(), 5 * std::max(12, fm.height()) + fm.height() + 15);
    EXPECT_EQ(legend.kind(), PaintVector);

    // A field of one magnitude: five entries with the same label.
    legend.updateFromRange(800, 600, 2.5, 2.5, 2, "E", "");
    EXPECT_EQ(legend.title(), "E");
    ASSERT_EQ(legend.entries().size(), 5u);
    for (const LegendEntry& e : legend.entries())
        EXPECT_EQ(e.text, legend.entries().front().text);
}

TEST_F(LegendTest, SettersAreUndoableAndMarkTheLegendChanged)
{
    record();
    auto* legend = dynamic_cast<CRegionLegendObject*>(scene->regionLegend());
    ASSERT_NE(legend, nullptr);
    // Needed for the "hidden" row: without content setHidden() does nothing, and neither the value
    // nor the journal would change.
    legend->setAvailable(true);
    const QColor background = legend->backgroundColor();
    const QColor foreground = legend->foregroundColor();
    // Each row pairs a setter with a test that is false at the starting value and true after the
    // change, so the same test can follow undo and redo.
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<bool()> isChanged;
    } table[] = {
        {"hidden", [&] { legend->setHidden(true); }, [&] { return legend->isHidden(); }},
        {"background", [&] { legend->setBackgroundColor(Qt::red); },
         [&] { return legend->backgroundColor() != background; }},
        {"foreground", [&] { legend->setForegroundColor(Qt::green); },
         [&] { return legend->foregroundColor() != foreground; }},
        {"constraint", [&] { legend->setConstraintId(1); }, [&] { return legend->constraintId() == 1; }},
        {"position", [&] { legend->setPosition(2); }, [&] { return legend->position() == 2; }},
        {"horizontal", [&] { legend->setHorizontalOffset(4); }, [&] { return legend->horizontalOffset() == 4; }},
        {"vertical", [&] { legend->setVerticalOffset(7); }, [&] { return legend->verticalOffset() == 7; }},
        {"origin", [&] { legend->setOrigin(0.25, 0.75); }, [&] { return legend->originX() == 0.25; }},
    };
    for (const auto& row : table) {
        // Cleared before each change so that the flag seen afterwards comes from this setter and
        // not from an earlier row.
        legend->setModified(false);
        row.change();
        EXPECT_TRUE(row.isChanged()) << row.name;
        EXPECT_TRUE(legend->isModified()) << row.name;
        journal()->commitTransaction(row.name);
        // The same value again records nothing.
        row.change();
        journal()->commitTransaction("again");
        // The empty "again" transaction must leave no step of its own, so the newest undo label is
        // still that of the row.
        EXPECT_EQ(journal()->undoLabel(), row.name) << row.name;
        journal()->undo();
        EXPECT_FALSE(row.isChanged()) << row.name;
        journal()->redo();
        EXPECT_TRUE(row.isChanged()) << row.name;
        // Takes the row back again, so the next one starts from the original values and, after the
        // last, the undo stack is empty. The canUndo() check at the end depends on this.
        journal()->undo();
    }
    // The drag offset is not recorded.
    legend->setOffset(0.1, 0.2);
    journal()->commitTransaction("offset");
    EXPECT_FALSE(journal()->canUndo());
    EXPECT_DOUBLE_EQ(legend->offsetY(), 0.2);
}

TEST_F(LegendTest, HidingALegendWithoutContentDoesNothingButUndoStillActs)
{
    record();
    auto* legend = scene->contourLegend();
    ASSERT_NE(legend, nullptr);
    // Hiding has to succeed first, so content is switched on for the "hide" step and off again
    // before the attempt to show.
    legend->setAvailable(true);
    legend->setHidden(true);
    journal()->commitTransaction("hide");
    legend->setAvailable(false);
    legend->setHidden(false);
    journal()->commitTransaction("show");
    EXPECT_TRUE(legend->isHidden());
    // The refused setHidden(false) recorded nothing, so "hide" is still the newest step.
    EXPECT_EQ(journal()->undoLabel(), "hide");
    // Undo and redo write the flag without asking for content. If they went through the same check
    // as the setter, the legend would stay hidden here and the journal would no longer match the
    // object.
    journal()->undo();
    EXPECT_FALSE(legend->isHidden());
    journal()->redo();
    EXPECT_TRUE(legend->isHidden());
}

TEST_F(LegendTest, RestoreDefaults)
{
    record();
    auto* legend = dynamic_cast<CVectorLegendObject*>(scene->vectorLegend());
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->position(), 6);
    // The result tells whether a setting changed, and a new legend is already at its defaults.
    // Clearing the selection below does not count as a change and is not recorded.
    EXPECT_FALSE(legend->restoreDefaults());
    legend->setSelected(true);
    EXPECT_FALSE(legend->restoreDefaults());
    EXPECT_FALSE(legend->isSelected());
    journal()->commitTransaction("nothing");
    EXPECT_FALSE(journal()->canUndo());

    legend->setAvailable(true);
    legend->setHidden(true);
    legend->setPosition(1);
    legend->setConstraintId(1);
    legend->setHorizontalOffset(30);
    legend->setVerticalOffset(40);
    legend->setForegroundColor(Qt::magenta);
    journal()->commitTransaction("changes");
    // The reset is recorded property by property into the open transaction, so a single undo
    // brings back hidden, position 1, offset 30 and magenta together.
    EXPECT_TRUE(legend->restoreDefaults());
    journal()->commitTransaction("reset");
    EXPECT_FALSE(legend->isHidden());
    EXPECT_EQ(legend->position(), 6);
    EXPECT_EQ(legend->constraintId(), 0);
    EXPECT_EQ(legend->horizontalOffset(), 10);
    EXPECT_EQ(legend->verticalOffset(), 10);
    // Compared with the changed colour instead of a fixed value, since the default foreground
    // comes from elsewhere.
    EXPECT_NE(legend->foregroundColor(), QColor(Qt::magenta));
    journal()->undo();
    EXPECT_TRUE(legend->isHidden());
    EXPECT_EQ(legend->position(), 1);
    EXPECT_EQ(legend->horizontalOffset(), 30);
    EXPECT_EQ(legend->foregroundColor(), QColor(Qt::magenta));
}

TEST_F(LegendTest, CreationAndDeletionAreUndoableUnderTheSameId)
{
    // The scene's own legends are made before recording starts.
    {
        // Clears the slot without leaving a step, so that the creation below is the first thing
        // undo can reach. The slot is emptied before the object is deleted, so the scene does not
        // keep a dangling pointer.
        Zp5d::Journal::CRecordingPause pause(journal());
        CObjectLegend* old = scene->regionLegend();
        scene->setLegend(RegionLegend, nullptr);
        delete old;
    }
    record();
    CObjectLegend* made = makeLegendObject(RegionLegend, scene.get(), 2, journal());
    scene->setLegend(RegionLegend, made);
    journal()->commitTransaction("create");
    // Undo destroys the object and redo builds another one, so from here on the id identifies the
    // legend and the pointer "made" must not be used after the undo.
    const unsigned id = CLegendCore::id(dynamic_cast<CLegendCore*>(made));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(CLegendCore::find(id), dynamic_cast<CLegendCore*>(made));

    // Reset so that the flag checked below can only have been raised by the undo.
    scene->setSceneChanged(false);
    journal()->undo();
    EXPECT_EQ(scene->regionLegend(), nullptr);
    EXPECT_EQ(CLegendCore::find(id), nullptr);
    EXPECT_TRUE(scene->sceneChanged());
    journal()->redo();
    ASSERT_NE(scene->regionLegend(), nullptr);
    EXPECT_EQ(CLegendCore::find(id), dynamic_cast<CLegendCore*>(scene->regionLegend()));
    // The position given at creation is part of the recorded step; otherwise the rebuilt legend
    // could not be at 2 again.
    EXPECT_EQ(dynamic_cast<CLegendCore*>(scene->regionLegend())->position(), 2);
    EXPECT_EQ(scene->regionLegend()->name(), "Region Legend");

    // Deleting records the deletion; undo brings it back under its id.
    CObjectLegend* current = scene->regionLegend();
    scene->setLegend(RegionLegend, nullptr);
    delete current;
    journal()->commitTransaction("delete");
    EXPECT_EQ(CLegendCore::find(id), nullptr);
    journal()->undo();
    ASSERT_NE(scene->regionLegend(), nullptr);
    EXPECT_EQ(CLegendCore::id(dynamic_cast<CLegendCore*>(scene->regionLegend())), id);
    journal()->redo();
    EXPECT_EQ(scene->regionLegend(), nullptr);

    // Each kind re-creates its own class into its own slot.
    for (int kind : {ContourLegend, VectorLegend}) {
        // Made without a scene, so the scene's own contour and vector legends keep their slots.
        // The undo below destroys the object, which is why the test does not delete it.
        CObjectLegend* legend = makeLegendObject(kind, nullptr, 3, journal());
        const unsigned madeId = CLegendCore::id(dynamic_cast<CLegendCore*>(legend));
        EXPECT_EQ(dynamic_cast<CLegendCore*>(legend)->slot(), kind);
        journal()->commitTransaction("another");
        journal()->undo();
        EXPECT_EQ(CLegendCore::find(madeId), nullptr);
    }
}

TEST_F(LegendTest, CopiesTakeSettingsButNoContentAndRecordNothing)
{
    record();
    auto* contour = dynamic_cast<CContourLegendObject*>(scene->contourLegend());
    ASSERT_NE(contour, nullptr);
    GDBImpurity boron(0, 5, "Boron", "", true, -1);
    // Fills colours, ticks and scale, so the checks on the copy can tell settings that are carried
    // over from content that is not.
    contour->updateContinuous(800, 600, boron, 1e15, 1e17, true, 0, false);
    contour->setBackgroundColor(Qt::yellow);
    contour->setPosition(5);
    journal()->commitTransaction("set");
    std::unique_ptr<CObjectLegend> copy(contour->clone(scene.get(), journal()));
    journal()->commitTransaction("copy");
    // The clone is given the journal but adds no creation step: the "copy" transaction is empty
    // and "set" remains the newest.
    EXPECT_EQ(journal()->undoLabel(), "set");
    auto* c = dynamic_cast<CContourLegendObject*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->backgroundColor(), QColor(Qt::yellow));
    EXPECT_EQ(c->position(), 5);
    EXPECT_EQ(c->scaleKind(), 1);
    EXPECT_TRUE(c->isLogarithmic());
    // The scale settings travel with the copy although the colours and ticks built from them do
    // not. The copy is marked modified and needs an update before it has content.
    EXPECT_DOUBLE_EQ(c->minShown(), contour->minShown());
    EXPECT_DOUBLE_EQ(c->step(), contour->step());
    EXPECT_TRUE(c->colors().empty());
    EXPECT_TRUE(c->ticks().empty());
    EXPECT_TRUE(c->isModified());
    EXPECT_NE(CLegendCore::id(c), CLegendCore::id(contour));
    {
        // The copy knows the journal, so destroying it would record a deletion. It is released
        // here under a pause instead of at the end of the test, where recording is still on.
        Zp5d::Journal::CRecordingPause pause(journal());
        copy.reset();
    }
}
