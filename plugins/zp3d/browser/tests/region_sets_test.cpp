// The region, electrode, material and contact sets. The dangers: the
// electrode wording chosen by anything but the material's flag; the flag
// choices copied with the wrong all-set index; the material's draw row
// comparing regions with each other instead of with the material; a preview
// left recorded or a commit split into one step per region; and a material
// the browser hides reacting to plain "Visible" choices.
#include <zp3d/browser/tests/browser_test_support.h>

#include <zp3d/geometry/gdb_records.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/browser/property_sets.h>

#include <QIcon>
#include <QImage>
#include <QTreeWidgetItemIterator>

using namespace Zp3d;
using namespace Zp3d::Testing;
using Zp5d::Journal::CJournal;
using Zp5d::Journal::CRecordingPause;

// Texts in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Takes the notification a material sends when its regions change and drops it: the materials made
// here hang in no browser tree that would need redrawing.
struct NoOwner : MaterialOwner {
    void markRegionsChanged() override {}
};

// "Si" with three regions, the contact "Gate" with two electrode regions, an
// empty material and a gas material with two regions, made directly; the
// sets are built into the dock's editor without a browser.
struct RegionSets : BrowserFixture {
    // The geometry, the owner and the journal come before the materials that are given pointers to
    // them, so they are destroyed after them.
    GDBStructure geometry;
    NoOwner owner;
    CJournal journal;
    std::unique_ptr<CObjectMaterial> si, gate, empty, gas;
    std::unique_ptr<CProperties> set;

    // Builds a geometry record and the browser object over it side by side. Region names count
    // from zero within a material ("Si_0", "Si_1", "Si_2"), while the id passed on is the number
    // of regions the whole geometry holds at that moment. The region objects are not kept here;
    // tests reach them through the material's regions().
    CObjectMaterial* material(const char* name, int code, bool electrode, int regions)
    {
        auto* group = new GDBMaterial;
        group->name = name;
        group->materialCode = code;
        geometry.materials.push_back(group);
        auto* m = new CObjectMaterial(&owner, group, electrode, &journal);
        for (int i = 0; i < regions; ++i) {
            const QString regionName = QString("%1_%2").arg(name).arg(i);
            auto* r = new GDBRegion(&geometry, regionName, int32_t(geometry.regions.size()), code, electrode, 0);
            group->regionIds.push_back(r->id);
            new CObjectRegion(m, r, regionName, Qt::red, &journal);
        }
        return m;
    }

    void SetUp() override
    {
        BrowserFixture::SetUp();
        si.reset(material("Si", 3, false, 3));
        gate.reset(material("Gate", 5, true, 2));
        empty.reset(material("Nothing", 7, false, 0));
        gas.reset(material("Gas", 68, false, 2));
        // Recording starts only when all objects exist, so that building them leaves no undo steps
        // and steps() counts from zero in each test.
        journal.startRecording();
    }
    // Takes things down from user to used: the property set refers to an object and has filled the
    // editor, so the set and the editor's rows go before the materials they were built from.
    void TearDown() override
    {
        set.reset();
        editor()->resetModel();
        si.reset();
        gate.reset();
        empty.reset();
        gas.reset();
        BrowserFixture::TearDown();
    }

    void show(CObject* object)
    {
        // The old set must go before the rows it built, and both before the new set is made; a
        // single reset with the new pointer would make the new set while the old one still lived.
        set.reset();
        editor()->resetModel();
        set.reset(makePropertySet(propertySetKind(object), nullptr, object));
        // A failed ASSERT returns from this helper only, not from the test that called it; here it
        // keeps Build from being called on a null set.
        ASSERT_NE(set, nullptr);
        set->Build(editor());
    }
    // Sets region flags and modes without recording.
    template <class F>
    void quietly(F f)
    {
        // The pause lasts as long as this scope, so commits made after quietly() returns are
        // recorded again.
        CRecordingPause pause(&journal);
        f();
    }
    // Counts the steps by undoing until nothing is left, then redoes the same number, which brings
    // the objects back to where they were. Steps a test has already undone are not counted, and
    // every region passes through its earlier states on the way.
    int steps()
    {
        int n = 0;
        while (journal.canUndo()) {
            journal.undo();
            ++n;
        }
        for (int i = 0; i < n; ++i)
            journal.redo();
        return n;
    }
    static QString shown(const QString& label) { return cell(label).data().toString(); }
    // The position of the current choice in the row's own list, or -1 when the row has no combo
    // item. The same choice sits one higher in a list that begins with "(Various)": "true" is 1 in
    // a plain list and 2 behind "(Various)".
    static int index(const QString& label)
    {
        auto* item = dynamic_cast<Zp5d::PropertyEditor::CComboItem*>(model()->item(cell(label)));
        return item ? item->value() : -1;
    }
    // One flag per region in the order of regions(), true for hidden, which is the reverse of what
    // the "Visible" row shows.
    std::vector<bool> hidden(CObjectMaterial* m) const
    {
        std::vector<bool> out;
        for (CObjectRegion* r : m->regions())
            out.push_back(r->isHidden());
        return out;
    }
    // Draw modes as plain numbers in the order of regions(): 0 solid, 1 meshed, 2 edges, 3 solid
    // and meshed, 4 point cloud, 5 default. These are not row indices, since the rows put
    // "(Default)" first.
    std::vector<int> modes(CObjectMaterial* m) const
    {
        std::vector<int> out;
        for (CObjectRegion* r : m->regions())
            out.push_back(r->drawMode());
        return out;
    }
};

TEST_F(RegionSets, TheMaterialsElectrodeFlagChoosesTheWording)
{
    struct Case {
        CObjectRegion* region;
        const char* group;
        const char* visibleUndo;
    };
    for (const Case& c : {Case{gate->regions()[0], "Electrode", "Electrode Visible"},
                          Case{si->regions()[1], "Region", "Region Visible"}}) {
        show(c.region);
        EXPECT_EQ(groups(), (QStringList{c.group, "Label"})) << "Label is a sibling of the kind group";
        EXPECT_EQ(shown("Name"), c.region->name());
        // The region starts visible, so this is a real change and leaves a step whose label can be
        // read.
        commit("Visible", false);
        EXPECT_TRUE(c.region->isHidden());
        EXPECT_EQ(journal.undoLabel(), c.visibleUndo);
    }
    show(gate->regions()[1]);
    const struct {
        const char* row;
        QVariant value;
        const char* undo;
    } rows[] = {{"Draw", 3, "Electrode Draw Mode"},
                {"Opacity", 1, "Electrode Opacity"},
                {"Label Visible", false, "Electrode Label Visible"},
                {"Text", "G", "Electrode Label Text"},
                {"Color", "#123456", "Electrode Label Color"}};
    // undoLabel() names the latest step, so a row that recorded nothing would still show the label
    // of the row before it and fail here.
    for (const auto& r : rows) {
        commit(r.row, r.value);
        EXPECT_EQ(journal.undoLabel(), r.undo) << r.row;
    }
    CObjectRegion* g = gate->regions()[1];
    // "(Default)" takes index 0 of the row, so the committed 3 is mode 2, edges.
    EXPECT_EQ(g->drawMode(), DrawModeEdges);
    EXPECT_TRUE(g->isTransparent());
    EXPECT_FALSE(g->showLabel()) << "Label Visible applies the value itself";
    EXPECT_EQ(g->labelText(), "G");
    EXPECT_EQ(g->labelColor(), QColor("#123456"));
}

TEST_F(RegionSets, RegionDrawTable)
{
    CObjectRegion* r = si->regions()[0];
    const QStringList table{"(Default)", "Solid", "Meshed", "Edges", "Solid and Meshed", "Point Cloud"};
    // Mode and index differ by one, except for the default, which is mode 5 but index 0. Numbers
    // outside the modes, here 6 and -1, also read as "(Default)".
    const struct {
        int mode;
        int index;
    } reads[] = {{5, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {6, 0}, {-1, 0}};
    for (const auto& c : reads) {
        quietly([&] { r->setDrawMode(c.mode); });
        // The set is built anew for each mode, so that the row reads the region again instead of
        // keeping the index of the last round.
        show(r);
        EXPECT_EQ(choices("Draw"), table);
        EXPECT_EQ(index("Draw"), c.index) << "mode " << c.mode;
    }
    quietly([&] { r->setDrawMode(DrawModeDefault); });
    show(r);
    EXPECT_EQ(shown("Draw"), "(Default)");
    // Index 1 is "Solid", mode 0. Together with the way back to "(Default)" below this makes the
    // two steps that the preview checks start from.
    commit("Draw", 1);
    EXPECT_EQ(r->drawMode(), DrawModeSolid);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(journal.undoLabel(), "Region Draw Mode");
    commit("Draw", 0);
    EXPECT_EQ(r->drawMode(), DrawModeDefault);
    EXPECT_EQ(steps(), 2);

    // Previews change the region at once but must not reach the journal; the commit that ends them
    // is compared with the mode held before the first preview, not with the last one shown.
    preview("Draw", 2);
    EXPECT_EQ(r->drawMode(), DrawModeMeshed);
    preview("Draw", 3);
    EXPECT_EQ(r->drawMode(), DrawModeEdges);
    commit("Draw", 0);
    EXPECT_EQ(r->drawMode(), DrawModeDefault);
    EXPECT_EQ(steps(), 2) << "closing on the start value adds nothing";
    // Default, meshed, edges, then a commit of edges: the region already holds the committed mode,
    // yet a step from default to edges must be recorded.
    preview("Draw", 2);
    preview("Draw", 3);
    commit("Draw", 3);
    EXPECT_EQ(steps(), 3);
    journal.undo();
    EXPECT_EQ(r->drawMode(), DrawModeDefault) << "the mode from before the editor opened";
    journal.redo();

    // The table has six entries, 0 to 5, so 6 is the first index beyond it. The model has to
    // refuse it and leave the mode from the redo in place.
    EXPECT_FALSE(model()->setData(cell("Draw"), 6, Qt::EditRole)) << "past the table";
    EXPECT_EQ(r->drawMode(), DrawModeEdges);
}

TEST_F(RegionSets, OpacityTextAndColour)
{
    CObjectRegion* r = si->regions()[2];
    quietly([&] {
        r->setTransparent(true);
        r->setLabelText("lbl");
        r->setLabelColor(Qt::blue);
    });
    show(r);
    EXPECT_EQ(choices("Opacity"), (QStringList{"Opaque", "Transparent"}));
    EXPECT_EQ(shown("Opacity"), "Transparent");
    commit("Opacity", 0);
    EXPECT_FALSE(r->isTransparent());
    EXPECT_EQ(journal.undoLabel(), "Region Opacity");
    // Taken after the opacity commit, so the comparison below sees only what the text and colour
    // rows add.
    const int before = steps();
    commit("Text", "lbl");
    commit("Color", QColor(Qt::blue).name());
    EXPECT_EQ(steps(), before) << "the same text or colour records nothing";
    // An empty text is a value like any other: it differs from "lbl", so it is applied and
    // recorded.
    commit("Text", "");
    EXPECT_EQ(r->labelText(), "");
    EXPECT_EQ(journal.undoLabel(), "Region Label Text");
}

TEST_F(RegionSets, MaterialAndContactWording)
{
    struct Case {
        CObjectMaterial* m;
        const char* group;
        const char* undo[4];
    };
    for (const Case& c :
         {Case{si.get(), "Material", {"Regions Visible", "Regions Draw Mode", "Region Opacities", "Region Labels Visible"}},
          Case{gate.get(),
               "Contact",
               {"Electrodes Visible", "Electrodes Draw Mode", "Electrode Opacities", "Electrode Labels Visible"}}}) {
        show(c.m);
        EXPECT_EQ(groups(), (QStringList{c.group, "Labels"}));
        EXPECT_EQ(shown("Name"), c.m->name());
        // The regions of each material agree at the start, so none of these lists begins with
        // "(Various)" and the values are indices into the plain lists.
        const char* rows[] = {"Visible", "Draw", "Opacity", "Labels Visible"};
        // Each value changes every region: they start visible, "(Default)"
        // and opaque; labels the other way round from how they start.
        const int values[] = {0, 3, 1, c.m->regions()[0]->showLabel() ? 0 : 1};
        for (int i = 0; i < 4; ++i) {
            commit(rows[i], values[i]);
            EXPECT_EQ(journal.undoLabel(), c.undo[i]) << rows[i];
        }
    }
}

// The material rows, case by case: the regions' start state, what the row
// shows, the edits and what the regions hold after them.
TEST_F(RegionSets, MaterialVisibleVarious)
{
    // One hidden region out of three makes the flags differ, which is what puts "(Various)" at
    // index 0 and moves "false" and "true" to 1 and 2.
    quietly([&] { si->regions()[1]->setHidden(true); });
    show(si.get());
    EXPECT_EQ(choices("Visible"), (QStringList{"(Various)", "false", "true"}));
    EXPECT_EQ(index("Visible"), 0);
    preview("Visible", 1);
    EXPECT_EQ(hidden(si.get()), (std::vector<bool>{true, true, true}));
    // By now the preview has hidden all three, so the regions can no longer tell their own flags;
    // the row has to give back the ones from before the first preview.
    preview("Visible", 0);
    EXPECT_EQ(hidden(si.get()), (std::vector<bool>{false, true, false}));
    // Two of the three regions are visible already, so only the middle one differs from its start
    // state.
    commit("Visible", 2);
    EXPECT_EQ(hidden(si.get()), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(journal.undoLabel(), "Regions Visible");
    journal.undo();
    EXPECT_EQ(hidden(si.get()), (std::vector<bool>{false, true, false})) << "one step for the one region that changed";
    journal.redo();
    // The row keeps "(Various)" in its list until it is built again, but the
    // choice is plain now: index 1 is "true".
    commit("Visible", 1);
    EXPECT_EQ(hidden(si.get()), (std::vector<bool>{false, false, false})) << "index 1 of the plain list is true";
}

TEST_F(RegionSets, MaterialFlagRowsWithoutVarious)
{
    // All three flags are set the same way, yet the rows read differently: hidden gives index 0 in
    // "Visible", while transparent and a shown label give index 1 in theirs.
    quietly([&] {
        for (CObjectRegion* r : si->regions()) {
            r->setHidden(true);
            r->setTransparent(true);
            r->setShowLabel(true);
        }
    });
    show(si.get());
    EXPECT_EQ(choices("Visible"), (QStringList{"false", "true"}));
    EXPECT_EQ(index("Visible"), 0) << "all hidden";
    EXPECT_EQ(choices("Opacity"), (QStringList{"Opaque", "Transparent"}));
    EXPECT_EQ(index("Opacity"), 1) << "all transparent";
    EXPECT_EQ(choices("Labels Visible"), (QStringList{"false", "true"}));
    EXPECT_EQ(index("Labels Visible"), 1) << "all labels shown";
    commit("Opacity", 0);
    for (CObjectRegion* r : si->regions())
        EXPECT_FALSE(r->isTransparent());
    commit("Labels Visible", 0);
    for (CObjectRegion* r : si->regions())
        EXPECT_FALSE(r->showLabel());

    // One transparent region among opaque ones brings "(Various)" back to this row alone; the rows
    // for labels and visibility still agree and keep their plain lists.
    quietly([&] { si->regions()[0]->setTransparent(true); });
    show(si.get());
    EXPECT_EQ(choices("Opacity"), (QStringList{"(Various)", "Opaque", "Transparent"}));
    EXPECT_EQ(index("Labels Visible"), 0) << "no label shown";
    EXPECT_EQ(index("Visible"), 0);
    // Shows the regions through the material instead of one by one; the row built afterwards has
    // to read "true", index 1 of the plain list.
    quietly([&] { si->setHidden(false); });
    show(si.get());
    EXPECT_EQ(index("Visible"), 1) << "none hidden";
}

TEST_F(RegionSets, MaterialDrawComparesRegionsWithTheMaterial)
{
    // Regions solid, material still default: a comparison among the regions alone would find them
    // equal and miss the difference.
    quietly([&] {
        for (CObjectRegion* r : si->regions())
            r->setDrawMode(DrawModeSolid);
    });
    ASSERT_EQ(si->drawMode(), DrawModeDefault);
    show(si.get());
    EXPECT_EQ(choices("Draw"), (QStringList{"(Various)", "(Default)", "Solid", "Meshed", "Edges", "Solid and Meshed",
                                            "Point Cloud"}));
    EXPECT_EQ(index("Draw"), 0) << "regions agree with each other, not with the material";
    // Behind "(Various)" index 2 is "Solid", mode 0. The regions are solid already, so the one
    // step comes from the material taking the mode too.
    commit("Draw", 2);
    EXPECT_EQ(modes(si.get()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(si->drawMode(), DrawModeSolid);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(journal.undoLabel(), "Regions Draw Mode");
    // Now rebased into the plain list: index 0 is "(Default)".
    commit("Draw", 0);
    EXPECT_EQ(modes(si.get()), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(si->drawMode(), DrawModeDefault);
    // One undo has to bring back the material and all its regions together, from default to solid.
    journal.undo();
    EXPECT_EQ(si->drawMode(), DrawModeSolid);
    EXPECT_EQ(modes(si.get()), (std::vector<int>{0, 0, 0}));
    journal.redo();

    // The list is fixed when the row is built, so only a new set drops the "(Various)" entry;
    // index 3 is then "Edges", mode 2.
    show(si.get());
    EXPECT_EQ(choices("Draw").size(), 6) << "the regions and the material agree";
    commit("Draw", 3);
    EXPECT_EQ(modes(si.get()), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(si->drawMode(), DrawModeEdges);
}

TEST_F(RegionSets, MaterialDrawVariousPreviewsLeaveNoStep)
{
    // The material is solid and only the middle region is meshed, so a correct restore shows as 0,
    // 1, 0 and cannot be mistaken for one mode set everywhere.
    quietly([&] {
        si->setDrawMode(DrawModeSolid);
        si->regions()[0]->setDrawMode(0);
        si->regions()[1]->setDrawMode(1);
        si->regions()[2]->setDrawMode(0);
    });
    show(si.get());
    EXPECT_EQ(shown("Draw"), "(Various)");
    preview("Draw", 2);
    EXPECT_EQ(modes(si.get()), (std::vector<int>{0, 0, 0}));
    // Index 4 less one for "(Various)" is the plain index 3, "Edges". The material follows
    // previews just as its regions do, so "(Various)" must restore both.
    preview("Draw", 4);
    EXPECT_EQ(si->drawMode(), DrawModeEdges);
    preview("Draw", 0);
    EXPECT_EQ(modes(si.get()), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(si->drawMode(), DrawModeSolid);
    // Choosing "(Various)" at the end leaves everything as it was before the previews, so there is
    // nothing to record.
    commit("Draw", 0);
    EXPECT_EQ(modes(si.get()), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(steps(), 0);
}

TEST_F(RegionSets, MaterialWithoutRegions)
{
    // With no regions, "all hidden", "all transparent" and "all labels shown" each hold for want
    // of a counterexample, which gives "false", "Transparent" and "true", and never "(Various)".
    show(empty.get());
    EXPECT_EQ(shown("Visible"), "false");
    EXPECT_EQ(shown("Opacity"), "Transparent");
    EXPECT_EQ(shown("Labels Visible"), "true");
    EXPECT_EQ(choices("Visible"), (QStringList{"false", "true"}));
    // Both choices of each row are committed, so at least one differs from what the row shows;
    // without a region to change, neither may leave a step.
    for (const char* row : {"Visible", "Opacity", "Labels Visible"})
        for (int k : {0, 1})
            commit(row, k);
    EXPECT_EQ(steps(), 0);
}

// A material the browser hides (gas while "Show Gas" is off) ignores plain
// "Visible" choices by design; "(Various)" still gives each region its own
// flag back, directly.
TEST_F(RegionSets, MaterialHiddenFromTheBrowser)
{
    Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
    ASSERT_FALSE(gas->isShownInBrowser());
    // One hidden and one visible region, so that a plain choice wrongly applied would show:
    // "false" would hide the second, "true" would show the first.
    quietly([&] { gas->regions()[0]->setHidden(true); });
    show(gas.get());
    EXPECT_EQ(shown("Visible"), "(Various)");
    for (int k : {1, 2}) {
        preview("Visible", k);
        EXPECT_EQ(hidden(gas.get()), (std::vector<bool>{true, false})) << k;
    }
    // Changed behind the row's back after the set was built. "(Various)" has to bring back the
    // flags the set found then, hidden and visible, not the present ones.
    quietly([&] { gas->regions()[1]->setHidden(true); });
    preview("Visible", 0);
    EXPECT_EQ(hidden(gas.get()), (std::vector<bool>{true, false})) << "restored directly";
    commit("Visible", 2);
    EXPECT_EQ(hidden(gas.get()), (std::vector<bool>{true, false}));
    EXPECT_EQ(steps(), 0);
    // The settings are one instance shared by the whole process, so the value goes back for the
    // tests that follow.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
}

// Through the real browser: a region hidden from its row gets its hidden
// icon in the tree.
TEST_F(RegionSets, HiddenRegionIconAfterTheRefresh)
{
    // From here on the region and the journal are those of the view, not the fixture's own "Si"
    // and journal.
    makeView();
    CObjectRegion* r = regions().front();
    browser()->Rebuild();
    browser()->ShowProperties(r);
    EXPECT_EQ(groups(), (QStringList{"Region", "Label"}));
    commit("Visible", false);
    EXPECT_TRUE(r->isHidden());
    EXPECT_EQ(view->journal()->undoLabel(), "Region Visible");
    QTreeWidgetItem* item = nullptr;
    // The item is looked up after the commit, because a refresh of the tree may replace the items
    // that were there before.
    for (QTreeWidgetItemIterator it(tree()); *it; ++it)
        if (itemObject(*it) == r)
            item = *it;
    ASSERT_NE(item, nullptr);
    // Pixels are compared at one fixed size, as the tree item holds an icon of its own and not the
    // region's.
    const QImage hiddenIcon = QIcon(*r->icon()).pixmap(16, 16).toImage();
    EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage(), hiddenIcon);
    {
        CRecordingPause pause(view->journal());
        r->setHidden(false);
    }
    // Without this check the comparison above would also pass if hidden and visible regions had
    // the same picture.
    EXPECT_NE(QIcon(*r->icon()).pixmap(16, 16).toImage(), hiddenIcon) << "the icons differ";
}

} // namespace
