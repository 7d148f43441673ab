// Closing a plot must free exactly the data no other plot shows (a leak keeps
// files loaded, a double free corrupts the slot table), keep the cutlines of
// its mesh plot in order, tell its cross-sections that their mesh is gone,
// and do all that without leaving undo steps behind. Level names and the
// region legend must name every data set and material once.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>

#include <framework/journal/journal.h>

#include <testsupport/cpu_growth.h>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Counts the plot mementos made while it lives and puts the earlier observer back when it goes.
// The observer captures this, so the object must stay where it was built: a copy would keep its
// own count at the value copied, and its destructor would remove the observer too early.
struct MementoCount {
    MementoCount()
    {
        previous = setPlotMementoObserver([this](const char*, const QString&, const QString&) { ++count; });
    }
    ~MementoCount() { setPlotMementoObserver(previous); }
    int count = 0;
    PlotMementoObserver previous;
};

// Members are initialised in order, so the registry is copied before the plugin fixture is built.
// TearDown runs before the members are destroyed, so the fixture goes away with the copy already
// back in place.
struct Levels : ::testing::Test {
    // The registry as the test found it, put back after.
    Zp5d::Registry savedRegistry = Zp5d::registry();
    PluginFixture fixture;

    // A plot of the type on the slots, shown in a recording view.
    Plot* shown(int type, std::initializer_list<int> slots)
    {
        auto* plot = new Plot();
        plot->setType(type);
        for (int slot : slots)
            plot->addLevel(slot, QString());
        // Recording is switched on once the levels are there, so an undo step left behind by
        // closing the plot would show up in canUndo.
        fixture.show(plot)->journal()->startRecording();
        return plot;
    }
    void TearDown() override { Zp5d::registry() = savedRegistry; }
};

TEST_F(Levels, ASharedSlotIsFreedWithTheLastPlotThatShowsIt)
{
    const int slot = SlotBuilder().file(QStringLiteral("a.dat")).slot();
    Plot* first = shown(PlotTypeXY, {slot});
    Plot* second = shown(PlotTypeXY, {slot});
    // Counted after both plots are up, so the later differences come from closing them alone.
    const int used = ktf_slotcount;
    first->removeAllLevels();
    EXPECT_EQ(first->levelCount, 0);
    EXPECT_TRUE(first->levels.empty());
    // The second plot still shows the slot, so the first one may drop its level but not the data.
    EXPECT_NE(ktf_slot(slot), nullptr);
    EXPECT_EQ(ktf_slotcount, used);
    second->removeAllLevels();
    EXPECT_EQ(ktf_slot(slot), nullptr);
    EXPECT_EQ(ktf_slotcount, used - 1);
}

TEST_F(Levels, TwoLevelsOnOneSlotFreeItOnce)
{
    const int slot = SlotBuilder().slot();
    const int other = SlotBuilder().slot();
    // Three levels name two different slots, so the count must fall by 2. Freeing once per level
    // would touch the first slot again after it is gone.
    Plot* plot = shown(PlotTypeXY, {slot, slot, other});
    const int used = ktf_slotcount;
    plot->removeAllLevels();
    EXPECT_EQ(ktf_slotcount, used - 2);
    EXPECT_EQ(ktf_slot(slot), nullptr);
    EXPECT_EQ(ktf_slot(other), nullptr);

    // A slot freed already (by someone else) is left alone.
    const int gone = SlotBuilder().slot();
    Plot loose;
    loose.addLevel(gone, QString());
    // The level keeps its slot number while the slot is freed under it, so removing the level has
    // to notice that nothing is there any more.
    ktf_freeslot(gone);
    const int after = ktf_slotcount;
    loose.removeAllLevels();
    EXPECT_EQ(ktf_slotcount, after);
}

TEST_F(Levels, WithoutAPlotListEveryLevelsSlotIsFreed)
{
    Zp2dTest::resetPreferences();
    const int slot = SlotBuilder().slot();
    Plot plot;
    // Without a list there are no other plots to ask, so the slot is freed at once. The second
    // level then names a slot that is already gone.
    plot.plotList = nullptr;
    plot.monitor = nullptr;
    plot.addLevel(slot, QString());
    plot.addLevel(slot, QString());
    plot.removeAllLevels();
    EXPECT_EQ(ktf_slot(slot), nullptr);
}

TEST_F(Levels, ClosingAMeshPlotOrphansItsSectionsWithoutUndoSteps)
{
    const int slot = SlotBuilder().file(QStringLiteral("/data/run/diode.str")).slot();
    Plot* mesh = shown(PlotTypeMesh, {slot});
    Plot* a = shown(PlotTypeXSection, {SlotBuilder().slot()});
    Plot* b = shown(PlotTypeXSection, {SlotBuilder().slot()});
    Plot* unrelated = shown(PlotTypeXSection, {SlotBuilder().slot()});
    // The third section gets no source, which makes it the control: its title has to stay empty.
    for (Plot* s : {a, b}) {
        s->display.xsection.source = mesh;
        s->display.xsection.sourceIndex = 1;
    }
    // Installed after the setup, so that building the plots does not add to the count.
    MementoCount mementos;
    mesh->removeAllLevels();
    for (Plot* s : {a, b}) {
        EXPECT_EQ(s->display.xsection.source, nullptr);
        EXPECT_EQ(s->display.xsection.sourceIndex, -1);
        // The title takes the bare file name of the mesh, diode.str, without its directories.
        EXPECT_EQ(s->title, QStringLiteral("Section from diode.str (deleted)"));
        // Closing the mesh has to leave the journals of the sections recording, yet with nothing
        // in them to undo.
        EXPECT_TRUE(s->view->journal()->isRecording());
        EXPECT_FALSE(s->view->journal()->canUndo());
    }
    EXPECT_TRUE(unrelated->title.isEmpty());
    EXPECT_EQ(mementos.count, 0);

    // With two levels there is no single file to name, so the title says Overlay instead.
    Plot* overlay = shown(PlotTypeMesh, {SlotBuilder().slot(), SlotBuilder().slot()});
    Plot* c = shown(PlotTypeXSection, {SlotBuilder().slot()});
    c->display.xsection.source = overlay;
    overlay->removeAllLevels();
    EXPECT_EQ(c->title, QStringLiteral("Section from Overlay (deleted)"));
}

TEST_F(Levels, ClosingASectionCompactsTheCutlinesOfItsMesh)
{
    Plot* mesh = shown(PlotTypeMesh, {SlotBuilder().slot()});
    std::vector<Plot*> sections;
    for (int i = 0; i < 3; ++i) {
        Plot* s = shown(PlotTypeXSection, {SlotBuilder().slot()});
        // Section and cutline point at each other: the section holds its mesh and an index, and
        // the mesh holds the section in the cutline record at that index. Closing the section has
        // to undo both directions.
        s->display.xsection.source = mesh;
        s->display.xsection.sourceIndex = i;
        Cutline& cut = mesh->display.mesh.cutlines[size_t(i)];
        cut.plot = s;
        // The x of each line equals its index, so a record can still be recognised after it has
        // moved.
        cut.from = {double(i), 0.0};
        cut.to = {double(i), 1.0};
        cut.state = 1;
        sections.push_back(s);
    }
    mesh->display.mesh.lines.cutlineCount = 3;
    // The flag and the update count are fixed just before the close, so that what is checked
    // afterwards was caused by it.
    mesh->view->setRerender(false);
    const int updates = fixture.manager.updates;
    MementoCount mementos;

    // The last record fills the gap instead of the rest moving down: sections 0, 1, 2 become 2, 1,
    // and the freed third record is reset.
    sections[0]->removeAllLevels();
    const Mesh2dDisplay& d = mesh->display.mesh;
    EXPECT_EQ(d.lines.cutlineCount, 2);
    EXPECT_EQ(d.cutlines[0].plot, sections[2]);
    // The x of 2 shows that the whole record moved and not just its plot pointer.
    EXPECT_EQ(d.cutlines[0].from, (std::vector<double>{2.0, 0.0}));
    EXPECT_EQ(d.cutlines[1].plot, sections[1]);
    EXPECT_EQ(d.cutlines[2].plot, nullptr);
    EXPECT_EQ(d.cutlines[2].state, 0);
    // The sections that stay lose their index, as a fresh record gives it.
    EXPECT_EQ(sections[1]->display.xsection.sourceIndex, -1);
    EXPECT_EQ(sections[2]->display.xsection.sourceIndex, -1);
    EXPECT_TRUE(mesh->view->needsRerender());
    // One close asks the manager for exactly one update.
    EXPECT_EQ(fixture.manager.updates, updates + 1);
    EXPECT_EQ(mementos.count, 0);
}

TEST_F(Levels, AMovedCutlineThatNamesTheSameSectionIsLookedAtAgain)
{
    Plot* mesh = shown(PlotTypeMesh, {SlotBuilder().slot()});
    Plot* section = shown(PlotTypeXSection, {SlotBuilder().slot()});
    Plot* other = shown(PlotTypeXSection, {SlotBuilder().slot()});
    section->display.xsection.source = mesh;
    Mesh2dDisplay& d = mesh->display.mesh;
    d.cutlines[0].plot = section;
    d.cutlines[1].plot = other;
    // The section stands in records 0 and 2. Removing record 0 moves record 2 into its place,
    // which names the section again, so index 0 must be tested once more before going on. The
    // count goes from 3 to 2 to 1 and the other section ends up first. Stepping on at once would
    // leave a pointer to the closed section.
    d.cutlines[2].plot = section;
    d.lines.cutlineCount = 3;
    section->removeAllLevels();
    EXPECT_EQ(d.lines.cutlineCount, 1);
    EXPECT_EQ(d.cutlines[0].plot, other);
}

TEST_F(Levels, ASourceOutsideThePlotListIsNeverReached)
{
    Plot* section = shown(PlotTypeXSection, {SlotBuilder().slot()});
    Plot stranger; // not in the plot list
    stranger.display.mesh.cutlines[0].plot = section;
    stranger.display.mesh.lines.cutlineCount = 1;
    // The section names a plot that the list does not hold. A pointer alone does not prove that
    // its plot still exists, so membership in the list decides, and the cutline count of the
    // stranger stays at 1.
    section->display.xsection.source = &stranger;
    section->removeAllLevels();
    EXPECT_EQ(stranger.display.mesh.lines.cutlineCount, 1);
}

TEST_F(Levels, ClosingTellsProductionModeItsAnalysesArePending)
{
    Plot* plot = shown(PlotTypeRsm, {SlotBuilder().slot()});
    Zp2dTest::FakeProdModeDlg production;
    // The cast holds because the plot was shown in a FakeView by the fixture.
    static_cast<FakeView*>(plot->view)->prodMode = &production;
    plot->removeAllLevels();
    EXPECT_EQ(production.raised, 1);
    // The dialog is a local object, so the view must drop its pointer before the test returns.
    static_cast<FakeView*>(plot->view)->prodMode = nullptr;
}

TEST_F(Levels, LevelNamesFallBackToTitleThenBareFileName)
{
    Plot plot;
    // Level 0 has both a title and a file, and the title wins. Level 1 has just the file, shown
    // without its path. Level 2 has a name of its own, which goes before anything in the slot.
    plot.addLevel(SlotBuilder().file(QStringLiteral("/a/b/c.dat")).title(QStringLiteral("IV")).slot(), QString());
    plot.addLevel(SlotBuilder().file(QStringLiteral("/a/b/c.dat")).slot(), QString());
    plot.addLevel(SlotBuilder().slot(), QStringLiteral("own"));
    EXPECT_EQ(plot.levelName(0), QStringLiteral("IV"));
    EXPECT_EQ(plot.levelName(1), QStringLiteral("c.dat"));
    EXPECT_EQ(plot.levelName(2), QStringLiteral("own"));
    plot.setLevelName(1, QStringLiteral("renamed"));
    EXPECT_EQ(plot.levelName(1), QStringLiteral("renamed"));
    // An index one past the last level gives an empty name instead of reading outside the list.
    EXPECT_TRUE(plot.levelName(3).isEmpty());
}

TEST_F(Levels, RegionLegendListsEachNameOnceWithSequenceColoursWhereNoneIsGiven)
{
    // Materials 1 and 2 have colours; 3 and 4 none.
    const auto describe = [](KTFRegion* region, int selector, QString* text, QColor* colour) {
        EXPECT_EQ(selector, -101);
        *text = QStringLiteral("material %1").arg(region->material);
        if (region->material <= 2)
            *colour = QColor(region->material * 100, 0, 0);
    };
    // The legend asks the registry for names and colours, so this function decides what it sees
    // until TearDown restores the registry.
    Zp5d::registry().provide<PlotDescribeRegionKind>(describe);
    Plot plot;
    plot.setType(PlotTypeMesh);
    // The regions come as 3, 1 and then 1, 4, 2. Names keep the order in which they first appear,
    // and the second 1 adds nothing, which leaves 3, 1, 4, 2.
    plot.addLevel(SlotBuilder().region(3).region(1).slot(), QString());
    plot.addLevel(SlotBuilder().region(1).region(4).region(2).slot(), QString());
    QStringList names;
    std::vector<QColor> colours;
    EXPECT_EQ(plot.regionLegendItems(names, colours), 4);
    EXPECT_EQ(names, (QStringList{QStringLiteral("material 3"), QStringLiteral("material 1"),
                                  QStringLiteral("material 4"), QStringLiteral("material 2")}));
    Zp5d::Settings::CSequenceColors& sequence = Zp5d::Settings::CSequenceColors::instance();
    // A sequence colour is picked by the position in the legend, not by how many were needed so
    // far: material 4 is the second without a colour but stands at position 2, so it takes item 2.
    EXPECT_EQ(colours[0], sequence.item(0).value());
    EXPECT_EQ(colours[1], QColor(100, 0, 0));
    EXPECT_EQ(colours[2], sequence.item(2).value());
    EXPECT_EQ(colours[3], QColor(200, 0, 0));

    // The flag appends a single entry for the electrodes after the materials.
    plot.flags[1] |= SpecialElectrodes;
    EXPECT_EQ(plot.regionLegendItems(names, colours), 5);
    EXPECT_EQ(names.last(), QStringLiteral("Electrodes"));
    EXPECT_EQ(colours.back(), Zp5d::Settings::CProperties::instance()->electrodeColor().value());
}

// A mesh of a region for every cell lists each name once: a name is looked
// for among those listed at once, not by a walk over them.
TEST_F(Levels, ARegionLegendOfManyNamesTakesLinearTime)
{
    // Each region has a different material and so a name of its own, which is the worst case for a
    // search through the names listed so far.
    Zp5d::registry().provide<PlotDescribeRegionKind>(
        [](KTFRegion* region, int, QString* text, QColor*) { *text = QString::number(region->material); });
    // The legends have 2000 and 16000 entries. Linear work grows by a factor of 8 between them and
    // quadratic work by 64, so the margin can absorb noise and still tell the two apart.
    constexpr int64_t kSmall = 2000, kFactor = 8;
    Plot plots[2];
    for (int k = 0; k < 2; ++k) {
        SlotBuilder slot;
        for (int64_t r = 0; r < (k == 0 ? kSmall : kSmall * kFactor); ++r)
            slot.region(int(r));
        plots[k].setType(PlotTypeMesh);
        plots[k].addLevel(slot.slot(), QString());
    }
    // The plots are built beforehand, so the measured time holds the legend and not the making of
    // the slots.
    auto legend = [&](int64_t regions) {
        QStringList names;
        std::vector<QColor> colours;
        EXPECT_EQ(plots[regions == kSmall ? 0 : 1].regionLegendItems(names, colours), regions);
    };
    EXPECT_LT(ZpTest::cpuGrowth(legend, kSmall, kFactor), kFactor * ZpTest::kNearLinearMargin);
    for (Plot& plot : plots)
        plot.removeAllLevels();
}

TEST_F(Levels, VectorMagnitudesSpanAllLevels)
{
    Plot plot;
    // A value that no magnitude can have: without levels both outputs must be left as they were.
    double lo = -7.0;
    double hi = -7.0;
    plot.vectorMagnitudeRange(10, 11, &lo, &hi);
    EXPECT_EQ(lo, -7.0);
    EXPECT_EQ(hi, -7.0);
    SlotBuilder a;
    // The magnitudes pair the two quantities point by point: (3, 4) gives 5 and (-6, 8) gives 10.
    // The other slot gives 0.5 and about 1.41, so the minimum and the maximum come from different
    // levels.
    a.points({{0, 0}, {1, 0}}).quantity(10, {3.0, -6.0}).quantity(11, {4.0, 8.0});
    SlotBuilder b;
    b.points({{0, 0}, {1, 0}}).quantity(10, {0.3, 1.0}).quantity(11, {-0.4, 1.0});
    plot.addLevel(a.slot(), QString());
    plot.addLevel(b.slot(), QString());
    plot.vectorMagnitudeRange(10, 11, &lo, &hi);
    EXPECT_NEAR(lo, 0.5, 1e-12);
    EXPECT_NEAR(hi, 10.0, 1e-12);
}

} // namespace
