// The display dialogs act on every selected plot. Their lists must hold each
// name once, only from selected views (not the dialog's own view when it is
// not selected), never "Region #", and exactly as many entries as the count
// the collector returns, sorted or not.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/utils.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/settings/general.h>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Shows plots over small hand-built slots in fake views and checks the names and counts that the
// collectors gather from them. Each test fills its slots, registers the quantity or material names
// it needs, shows the plots through show(), and then calls a collector with one view and a list
// that is reused from call to call. Because the list is reused, the checks also prove that earlier
// results are replaced rather than added to.
struct Collectors : ::testing::Test {
    // A selected view (or not) showing a new plot of the type over the slots.
    FakeView* show(int type, std::initializer_list<int> slots, bool selected = true)
    {
        auto* plot = new Plot();
        plot->setType(type);
        for (int slot : slots)
            plot->addLevel(slot, QString());
        FakeView* view = fixture.show(plot);
        view->setSelected(selected);
        return view;
    }
    PluginFixture fixture;
};

TEST_F(Collectors, StatisticsColumnsAreListedOnceAtTheirFirstPlace)
{
    // Only the slot number leaves this helper; the builder is gone by then, so the test needs the
    // slot to outlive its builder.
    auto statsSlot = [](std::initializer_list<const char*> names) {
        SlotBuilder b;
        for (const char* name : names) {
            KTFStatColumn c;
            c.name = QString::fromLatin1(name);
            b.data()->statColumns.push_back(c);
        }
        return b.slot();
    };
    FakeView* first = show(PlotTypeStats, {statsSlot({"Vt", "Id"})});
    show(PlotTypeStats, {statsSlot({"Id", "Ioff"})});
    // Not selected: contributes nothing, even as the dialog's own view.
    FakeView* own = show(PlotTypeStats, {statsSlot({"Hidden"})}, false);
    QStringList names;
    // The two selected plots offer Vt, Id and Id, Ioff: four columns, three names, with Id kept at
    // its first place.
    EXPECT_EQ(collectStatsColumns(first, names), 3);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("Vt"), QStringLiteral("Id"), QStringLiteral("Ioff")}));
    EXPECT_FALSE(names.contains(QStringLiteral("Hidden")));
    // Asked through the unselected view, the collector still returns the three names of the
    // selected ones.
    EXPECT_EQ(collectStatsColumns(own, names), 3);
}

TEST_F(Collectors, HrxColumnsByTheirInputFlag)
{
    SlotBuilder table;
    table.data()->columns->columns = std::make_unique<std::vector<KTFColumn>>();
    for (auto [name, input] : {std::make_pair("L", true), std::make_pair("W", true), std::make_pair("Vt", false)}) {
        KTFColumn c;
        c.name = QString::fromLatin1(name);
        c.isInput = input;
        table.data()->columns->columns->push_back(c);
    }
    SlotBuilder noColumns;
    // The same table is shown twice and a slot without a column list lies between, so repeats must
    // be dropped and the empty slot passed over.
    FakeView* view = show(PlotTypeHrx, {table.slot(), noColumns.slot(), table.slot()});
    QStringList names;
    EXPECT_EQ(collectHrxColumns(view, names, true, false), 2);
    EXPECT_EQ(names.mid(0, 2), (QStringList{QStringLiteral("L"), QStringLiteral("W")}));
    EXPECT_EQ(collectHrxColumns(view, names, false, true), 1);
    EXPECT_EQ(names.front(), QStringLiteral("Vt"));
    // With both flags set the result is the two inputs, as with the first flag alone; with neither
    // set all three columns are listed.
    EXPECT_EQ(collectHrxColumns(view, names, true, true), 2);
    EXPECT_EQ(collectHrxColumns(view, names, false, false), 3);
}

TEST_F(Collectors, ElectricalsOfTwoPlotsOfOneFile)
{
    ElectricalInfo::add(1000001, QStringLiteral("Gate Voltage"), QStringLiteral("V"));
    ElectricalInfo::add(1004001, QStringLiteral("Drain Current"), QStringLiteral("A"));
    SlotBuilder iv;
    // Id 777 is deliberately left unregistered, so it must appear under the placeholder name for
    // unknown quantities.
    iv.biasSet({1000001, 1004001}, {{0, 1}, {2, 3}}).biasSet({1000001, 777}, {{0}, {1}});
    FakeView* a = show(PlotTypeXY, {iv.slot()});
    show(PlotTypeXY, {iv.slot()});
    QStringList names;
    EXPECT_EQ(collectElectricals(a, names), 2);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Gate Voltage"), QStringLiteral("Drain Current")}));
    // A level of the second bias set brings its own columns.
    a->plot()->levels[0].biasSet = 1;
    // The first view now reads the second bias set and gives Gate Voltage and the unknown id; the
    // other view still reads the first set, so Drain Current comes last.
    EXPECT_EQ(collectElectricals(a, names), 3);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Gate Voltage"), QStringLiteral("(unknown electricals)"),
                                  QStringLiteral("Drain Current")}));
}

TEST_F(Collectors, ImpuritiesWithoutRegionNumbersSortedOrNot)
{
    ImpurityInfo::add(5, QStringLiteral("boron"), QString(), true, -1);
    ImpurityInfo::add(513, QStringLiteral("Region #"), QString(), false, -1);
    ImpurityInfo::add(100, QStringLiteral("Potential"), QString(), false, -1);
    // The last argument links each component to the next, 300 to 301 to 302, and -1 ends the
    // chain; the merged listing further down depends on these links.
    ImpurityInfo::add(300, QStringLiteral("Field X"), QString(), false, 301);
    ImpurityInfo::add(301, QStringLiteral("Field Y"), QString(), false, 302);
    ImpurityInfo::add(302, QStringLiteral("Field Z"), QString(), false, -1);
    SlotBuilder mesh;
    mesh.points({{0, 0}}).nodes(-1).quantity(5, {1}).quantity(513, {1}).quantity(100, {0}).quantity(300, {0})
        .quantity(301, {0}).quantity(302, {0});
    FakeView* view = show(PlotTypeMesh, {mesh.slot()});
    // This view is selected and shares the slot but has another plot type.
    show(PlotTypeXY, {mesh.slot()});

    // The setting lives in a shared instance, so the test sets it before each listing instead of
    // relying on its current state.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    QStringList names;
    // Six quantities are in the slot; leaving out "Region #" makes five.
    EXPECT_EQ(collectImpurities(view, names, PlotTypeMesh, false), 5);
    EXPECT_EQ(names, (QStringList{QStringLiteral("boron"), QStringLiteral("Potential"), QStringLiteral("Field X"),
                                  QStringLiteral("Field Y"), QStringLiteral("Field Z")}));
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(true);
    EXPECT_EQ(collectImpurities(view, names, PlotTypeMesh, false), 5);
    // The order is case-sensitive: capitals come before small letters, which puts boron last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Field X"), QStringLiteral("Field Y"), QStringLiteral("Field Z"),
                                  QStringLiteral("Potential"), QStringLiteral("boron")}));
    // With the last argument true the three linked components collapse into the single name Field
    // and the scalar quantities drop out.
    EXPECT_EQ(collectImpurities(view, names, PlotTypeMesh, true), 1);
    EXPECT_EQ(names, QStringList{QStringLiteral("Field")});
    // No plot of this type is shown, so the count is 0 and the names of the previous call must be
    // gone.
    EXPECT_EQ(collectImpurities(view, names, PlotTypeXSection, false), 0);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(Collectors, MaterialNamesOfMeshPlots)
{
    MaterialInfo::add(1, QStringLiteral("Silicon"), 2);
    MaterialInfo::add(2, QStringLiteral("Oxide"), 1);
    SlotBuilder a;
    a.data()->materialIds = {1, 2};
    a.data()->materialCount = 2;
    SlotBuilder b;
    // Oxide is in both slots and 99 has no registered name: ids 1, 2, 2, 99 make three names.
    b.data()->materialIds = {2, 99};
    b.data()->materialCount = 2;
    FakeView* view = show(PlotTypeMesh, {a.slot(), b.slot()});
    QStringList names;
    EXPECT_EQ(collectMaterialNames(view, names), 3);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Silicon"), QStringLiteral("Oxide"), QStringLiteral("(unknown material)")}));
    // Without a view nothing is collected, even though a selected mesh view exists.
    EXPECT_EQ(collectMaterialNames(nullptr, names), 0);
}

} // namespace
