// Every renderer lays out its picture from these answers: a margin off by a
// few pixels moves every axis, a wrong log flag draws a curve on the wrong
// scale, a wrong reversal turns a depth profile upside down, and a wrong
// clip hides or invents doping.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// The number width the margins are tested with.
constexpr int kNumberWidth = 40;

// Checks what a plot answers about its margins, scales, axis direction, titles, value ranges and
// section shift. The tests build a Plot by hand, often with fake data slots as its levels, ask,
// change a field and ask again, so later expectations in a test rest on the state the earlier
// lines left. Members are built in the order they stand: the registry is copied before the plugin
// fixture exists. SetUp then installs a fixed number width, so that margins don't depend on a
// font, and TearDown puts the copy back while the fixture is still alive.
struct Queries : ::testing::Test {
    // The registry as the test found it, put back after.
    Zp5d::Registry savedRegistry = Zp5d::registry();
    // Must stay below savedRegistry: the copy has to be taken before the fixture is constructed,
    // or TearDown would restore a registry already touched by it.
    PluginFixture fixture;
    void SetUp() override
    {
        // The width grows by the scale, 40 for scale 0 and 41 for scale 1, so a margin that asks
        // for the wrong scale comes out one pixel off instead of passing unnoticed.
        Zp5d::registry().provide<PlotNumberWidthKind>([](const Plot&, int scale) { return kNumberWidth + scale; });
    }
    // Runs before the members are destroyed, so the provider installed in SetUp is gone from the
    // registry before the fixture is.
    void TearDown() override { Zp5d::registry() = savedRegistry; }

    // An xy graph of the size with one linear curve.
    std::unique_ptr<Plot> graph(int w, int h, int general = kDefaultGeneralFlags)
    {
        // The caller owns the plot. It has a type, a size and one curve but no level, so tests
        // that need data add a slot themselves.
        auto plot = std::make_unique<Plot>();
        plot->setType(PlotTypeXY);
        plot->width = w;
        plot->height = h;
        plot->flags[0] = general;
        plot->display.xy.cart.yCount = 1;
        plot->display.xy.cart.yQuantity[0] = 1000;
        return plot;
    }
};

TEST_F(Queries, MarginsAndAreaOfTheDefaultFlagWord)
{
    // With number width 40 the left margin is 40 + 66 = 106 and the bottom margin 56. The area's
    // edges are inclusive pixels, hence the extra 1 on the far sides: right is 800 - 20 - 1 = 779
    // and bottom 600 - 56 - 1 = 543. Left and top are the margins themselves, 106 and 52.
    auto plot = graph(800, 600);
    EXPECT_EQ(plot->leftMargin(), kNumberWidth + 15 + 26 + 20 + 5);
    EXPECT_EQ(plot->bottomMargin(), 12 + 20 + 10 + 14);
    EXPECT_EQ(plot->rightMargin(), 20);
    const Plot::Area a = plot->plotArea();
    EXPECT_EQ(a.left, kNumberWidth + 66);
    EXPECT_EQ(a.top, 52);
    EXPECT_EQ(a.right, 800 - 20 - 1);
    EXPECT_EQ(a.bottom, 600 - 56 - 1);
}

TEST_F(Queries, MarginsByFlagBits)
{
    // Each row switches on few bits, so a failure points at one contribution. The same bit is
    // tried at two sizes because small plots get smaller gaps: 0x1 gives a top of 52 at 800 by 600
    // but 30 at 100 by 100, and 0x8 gives a left of 35 at width 800 but 15 at width 30.
    struct Case {
        int w, h, general, special;
        const char* footer;
        int left, bottom, top;
    } cases[] = {
        {800, 600, 0, 0, "", 10, 10, 10},
        {100, 100, 0x800, 0, "", kNumberWidth + 15 + 3, 10, 10},
        {30, 100, 0x8, 0, "", 15, 10, 10},      // 10 + 0 + 5
        {800, 600, 0x8, 0, "", 10 + 20 + 5, 10, 10},
        {100, 100, 0x4, 0, "", 10, 15, 10},     // 10 + 2 raised to 15
        {100, 100, 0x400, 0, "", 10, 20, 10},   // 2 + 3 + 10 raised to 20
        {100, 100, 0x404, 0, "", 10, 30, 10},
        {800, 600, 0, 0, "left", 10, 10 + 14, 10},      // a footer adds room ...
        {100, 100, 0x400, 0, "left", 10, 20, 10},       // ... but not the minimum
        {800, 600, 0x400, 0x2000, "", 10, 3 * 42, 10},  // tripled bottom
        {800, 600, 0x1, 0, "", 10, 10, 52},
        {100, 100, 0x1, 0, "", 10, 10, 30},
    };
    // The bottom margin is worked back from the inclusive edge as h - 1 - bottom. In the tripled
    // row that is 3 * 42 = 126, so the area of the 600 high plot ends at pixel 473. The right
    // margin stays 20 in every row, since none of them has a second axis.
    for (const Case& c : cases) {
        auto plot = graph(c.w, c.h, c.general);
        plot->flags[1] = c.special;
        plot->footers[0] = QLatin1String(c.footer);
        const Plot::Area a = plot->plotArea();
        EXPECT_EQ(a.left, c.left) << c.general;
        EXPECT_EQ(a.top, c.top) << c.general;
        EXPECT_EQ(c.h - 1 - a.bottom, c.bottom) << c.general;
        EXPECT_EQ(c.w - 1 - a.right, 20) << c.general;
        EXPECT_EQ(a.right, c.w - 21);
    }
}

TEST_F(Queries, TheRightMarginWidensForASecondAxis)
{
    auto plot = graph(800, 600);
    // 40 + 26 + 10 + 20 = 96. The bare 40 means the numbers of the second axis are measured with
    // scale 0; with scale 1 the fake width would make it 97.
    const int wide = kNumberWidth + 26 + 10 + 20;
    // A registered mixed axis is enough to widen the margin, though the plot still has a single
    // curve. Unregistering must bring back 20, so the margin is worked out from the current state
    // on each call.
    fixture.plugin->monitor()->registerMixedAxis(plot.get(), 0, 1);
    EXPECT_EQ(plot->rightMargin(), wide);
    fixture.plugin->monitor()->unregisterMixedAxis(plot.get());
    EXPECT_EQ(plot->rightMargin(), 20);
    Cart& cart = plot->display.xy.cart;
    // With yScale 2 the curves carry their own flags. Curve 0 is linear and curve 1 logarithmic
    // here, so two axes are needed; once yLog[0] is set as well, both curves share one axis and
    // the margin falls back to 20.
    cart.yScale = 2;
    cart.yCount = 2;
    cart.yLog[1] = 1;
    EXPECT_EQ(plot->rightMargin(), wide);
    cart.yLog[0] = 1;
    EXPECT_EQ(plot->rightMargin(), 20); // all logarithmic
}

TEST_F(Queries, QuantitiesAndScalesByType)
{
    // The boolean is what separates the two entries: quantity 5, added with true, reports scale 1
    // below, and quantity 100, added with false, reports 0.
    ImpurityInfo::add(5, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
    ImpurityInfo::add(100, QStringLiteral("Potential"), QStringLiteral("V"), false, -1);
    Plot section;
    section.setType(PlotTypeXSection);
    section.display.xsection.quantities = {5, 100};
    section.display.xsection.quantityCount = 2;
    EXPECT_EQ(section.quantityCount(), 2);
    EXPECT_EQ(section.quantityId(1), 100);
    // One past the last quantity gives id 0 and scale 0 for a cross section. An xy graph answers
    // -1 for a bad index instead, so callers can't test for one common value.
    EXPECT_EQ(section.quantityId(2), 0);
    EXPECT_EQ(section.quantityScale(0), 1);
    EXPECT_EQ(section.quantityScale(1), 0);
    EXPECT_EQ(section.quantityScale(2), 0);
    EXPECT_EQ(section.xQuantity(), -1);

    auto xy = graph(10, 10);
    Cart& cart = xy->display.xy.cart;
    cart.xQuantity = 1001;
    cart.xLog = 1;
    cart.yCount = 3;
    cart.yQuantity = {1000, 1002, 1003};
    cart.yLog = {0, 1, 0};
    // Both ends are out of range with three curves: 20 is too high and -1 too low, and neither may
    // index the quantity array.
    EXPECT_EQ(xy->quantityId(20), -1);
    EXPECT_EQ(xy->quantityId(-1), -1);
    EXPECT_EQ(xy->valueAxisScale(), 1);
    EXPECT_EQ(xy->quantityScale(1), 0); // yScale 0: all linear
    // yScale 1 makes curve 0 logarithmic although its own yLog is 0. Only with yScale 2 do the
    // flags {0, 1, 0} decide, giving 1 for curve 1 and 0 for curve 2.
    cart.yScale = 1;
    EXPECT_EQ(xy->quantityScale(0), 1);
    cart.yScale = 2;
    EXPECT_EQ(xy->quantityScale(1), 1);
    EXPECT_EQ(xy->quantityScale(2), 0);
    EXPECT_EQ(xy->quantityScale(3), 0); // i equal to the count
    EXPECT_TRUE(xy->usesQuantity(1001));
    EXPECT_TRUE(xy->usesQuantity(1003));
    EXPECT_FALSE(xy->usesQuantity(1004));
    // xQuantity is still 1001, yet the answer turns false: without curves the x quantity doesn't
    // count as used.
    cart.yCount = 0;
    EXPECT_FALSE(xy->usesQuantity(1001));

    // The mode picks which set of names and flags is read: 0 the oneD set, 1 the twoD set. Both
    // sets are filled beforehand, with different x names, so an answer from the wrong one shows.
    Plot rsm;
    rsm.setType(PlotTypeRsm);
    RsmDisplay& r = rsm.display.rsm;
    r.oneD.xName = QStringLiteral("L");
    r.oneD.xLog = 1;
    r.oneD.yCount = 2;
    r.oneD.yNames[1] = QStringLiteral("Vt");
    r.oneD.yLog[1] = 1;
    r.twoD.xName = QStringLiteral("W");
    r.twoD.yName = QStringLiteral("L");
    r.twoD.yLog = 1;
    EXPECT_EQ(rsm.quantityCount(), 2);
    EXPECT_EQ(rsm.xName(), QStringLiteral("L"));
    EXPECT_EQ(rsm.yName(1), QStringLiteral("Vt"));
    EXPECT_EQ(rsm.quantityScale(1), 1);
    EXPECT_EQ(rsm.valueAxisScale(), 1);
    r.mode = 1;
    EXPECT_EQ(rsm.quantityCount(), 1);
    EXPECT_EQ(rsm.xName(), QStringLiteral("W"));
    // In mode 1 there is one y quantity and the index is ignored, so even 5 gives "L".
    EXPECT_EQ(rsm.yName(5), QStringLiteral("L"));
    EXPECT_EQ(rsm.quantityScale(0), 1);
    EXPECT_EQ(rsm.valueAxisScale(), 0);
    // Mode 3 reads neither set: the count is 0 and the names are empty, although the strings of
    // the other modes are still stored.
    r.mode = 3;
    EXPECT_EQ(rsm.quantityCount(), 0);
    EXPECT_TRUE(rsm.xName().isEmpty());
    EXPECT_TRUE(rsm.zName().isEmpty());

    Plot hrx;
    hrx.setType(PlotTypeHrx);
    hrx.display.hrx.mode = 2;
    hrx.display.hrx.threeD.zName = QStringLiteral("Z");
    hrx.display.hrx.threeD.zLog = 1;
    EXPECT_EQ(hrx.zName(), QStringLiteral("Z"));
    EXPECT_EQ(hrx.zAxisScale(0), 1);
    EXPECT_EQ(hrx.zAxisScale(1), 0);
    // The threeD name and flag stay filled, so the empty name and scale 0 come from the mode
    // alone.
    hrx.display.hrx.mode = 0;
    EXPECT_TRUE(hrx.zName().isEmpty());
    EXPECT_EQ(hrx.zAxisScale(0), 0);
}

TEST_F(Queries, ReversalByTypeProducerInvertFlagsAndTheUser)
{
    // The last two rows show that inversion is a toggle per flagged level. Type 4 with producer 5
    // is not reversed; one flagged level makes it true, and two flagged levels cancel out to false
    // again.
    struct Case {
        int type;
        int producer;
        int invertFlags; // levels whose slot has junk 20 = 1
        bool expected;
    } cases[] = {
        {2, 0, 0, true},  {2, 10, 0, false}, {2, 50, 0, true}, {2, 98, 0, true}, {2, 1, 0, true},
        {4, 2, 0, true},  {4, 0, 0, true},   {4, 10, 0, true}, {4, 5, 0, false}, {4, 50, 0, true},
        {4, 99, 0, true}, {3, 0, 0, true},   {3, 1, 0, false}, {4, 5, 1, true},  {4, 5, 2, false},
    };
    for (const Case& c : cases) {
        Plot plot;
        plot.setType(c.type);
        // At least one level is added even when no flag is wanted, because the producer is read
        // from a data set. With invertFlags 2 the loop adds two levels, both flagged.
        for (int i = 0; i < std::max(c.invertFlags, 1); ++i) {
            SlotBuilder slot;
            slot.producer(c.producer).junk(7, 1.0);
            if (i < c.invertFlags)
                slot.junk(20, 1.0);
            plot.addLevel(slot.slot(), QString());
        }
        EXPECT_EQ(plot.isAxisReversed(1), c.expected) << c.type << " " << c.producer << " " << c.invertFlags;
        // The user's flip inverts whatever the other rules gave, so it can also undo a reversal.
        // Axis 0 has no such rules and follows its own flip alone; axis 2 stays unreversed even
        // with both flips set.
        plot.axisFlipped[1] = true;
        EXPECT_EQ(plot.isAxisReversed(1), !c.expected);
        EXPECT_FALSE(plot.isAxisReversed(0));
        plot.axisFlipped[0] = true;
        EXPECT_TRUE(plot.isAxisReversed(0));
        EXPECT_FALSE(plot.isAxisReversed(2));
    }
    Plot empty;
    empty.setType(PlotTypeXY);
    EXPECT_TRUE(empty.isAxisReversed(1)); // no data set: an unknown producer
}

TEST_F(Queries, AxisTitlesFromUserLabelsDataSetsAndType)
{
    ElectricalInfo::add(901001, QStringLiteral("Count"), QStringLiteral("---"));
    ElectricalInfo::add(901002, QStringLiteral("Drain Current"), QStringLiteral("A"));
    auto xy = graph(10, 10);
    // The x label is left empty and the y label filled, so the first two checks see both paths: x
    // falls back to the quantity's name, y takes the label of the data set.
    const int slot = SlotBuilder().labels(QString(), QStringLiteral("from file")).slot();
    xy->addLevel(slot, QString());
    xy->display.xy.cart.xQuantity = 901001;
    xy->display.xy.cart.yQuantity[0] = 901001;
    EXPECT_EQ(xy->axisTitle(0), QStringLiteral("Count"));
    EXPECT_EQ(xy->axisTitle(1), QStringLiteral("from file"));
    // Clearing the label in the slot changes the next answer of the same plot, so titles are read
    // from the data set on each call and not kept.
    ktf_slot(slot)->yLabel.clear();
    EXPECT_EQ(xy->axisTitle(1), QStringLiteral("Count (---)"));
    xy->display.xy.cart.xQuantity = 901002;
    EXPECT_EQ(xy->axisTitle(0), QStringLiteral("Drain Current (A)"));
    // Only "---" drops the units, and only on the x axis: empty units keep
    // their parentheses.
    ElectricalInfo::add(901003, QStringLiteral("Vd"), QString());
    xy->display.xy.cart.xQuantity = 901003;
    xy->display.xy.cart.yQuantity[0] = 901003;
    EXPECT_EQ(xy->axisTitle(0), QStringLiteral("Vd ()"));
    EXPECT_EQ(xy->axisTitle(1), QStringLiteral("Vd ()"));
    xy->display.xy.cart.yQuantity[0] = 901001;
    // The user's label wins over the quantity "Vd", which alone would have given "Vd ()".
    xy->setUserAxisLabel(0, QStringLiteral("mine"));
    EXPECT_EQ(xy->axisTitle(0), QStringLiteral("mine"));
    // Two curves have no single quantity to name the y axis after, so the title is empty.
    xy->display.xy.cart.yCount = 2;
    EXPECT_TRUE(xy->axisTitle(1).isEmpty());
    xy->display.xy.coordinates = 1;
    EXPECT_TRUE(xy->axisTitle(2).isEmpty());

    Plot section;
    section.setType(PlotTypeXSection);
    struct Cut {
        int pref;
        const char* title;
    } cuts[] = {{0, "Distance along line"}, {1, "Mesh coordinate"}, {2, "Distance from interface"}};
    for (const Cut& c : cuts) {
        // The preference lives in a shared settings instance, not in the plot, and keeps the value
        // 2 after the loop.
        Zp5d::Settings::CTools::instance().cutXAxis().setValue(c.pref);
        EXPECT_EQ(section.axisTitle(0), QLatin1String(c.title));
    }
    // A source overrides the preference: it is still 2, which gave "Distance from interface" a
    // moment ago, yet the title is now "Microns".
    section.display.xsection.source = &section;
    EXPECT_EQ(section.axisTitle(0), QStringLiteral("Microns"));
    EXPECT_TRUE(section.axisTitle(1).isEmpty());
    section.display.xsection.source = nullptr;

    Plot mesh;
    mesh.setType(PlotTypeMesh);
    EXPECT_EQ(mesh.axisTitle(2), QStringLiteral("Microns"));

    Plot stats;
    stats.setType(PlotTypeStats);
    EXPECT_EQ(stats.axisTitle(1), QStringLiteral("Frequency"));
    stats.display.stats.chart = 2;
    EXPECT_TRUE(stats.axisTitle(0).isEmpty()); // no column selected
    stats.display.stats.columns[0] = QStringLiteral("Vt");
    stats.display.stats.columnCount = 1;
    EXPECT_EQ(stats.axisTitle(0), QStringLiteral("Vt"));

    Plot none;
    // A plot without a type has no title rule and reports that on stderr. The search starts and
    // must match at position 0, which makes it a prefix test, so what follows the comma is free to
    // change.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(none.axisTitle(0).isEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Write me! plugins\\zp2d\\graphics\\plot, ", 0), 0u);
}

TEST_F(Queries, MinimumDopingClipAppliesOnlyWhenActualDopingIsOff)
{
    ImpurityInfo::add(5, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
    Plot plot;
    plot.setType(PlotTypeMesh);
    SlotBuilder slot;
    // Three nodes at 10^9.5, 10^10 and 10^11, so the logarithmic range is 9.5 to 11 and lies
    // wholly below the clip at 12.
    slot.points({{0, 0}, {1, 0}, {0, 1}}).region(1).nodes(0).quantity(5, {std::pow(10.0, 9.5), 1e10, 1e11});
    plot.addLevel(slot.slot(), QString());
    Zp5d::Settings::CGeneral& general = Zp5d::Settings::CGeneral::instance();

    EXPECT_NEAR(plot.quantityMin(5, nullptr, 0, false), 9.5, 1e-12);
    EXPECT_NEAR(plot.quantityMax(5, nullptr, 0, false), 11.0, 1e-12);
    // Both ends move: the minimum is lifted from 9.5 to 12 and the maximum from 11 to 13, not 12,
    // so the range stays one decade wide instead of collapsing.
    general.minimumDopingActual().setValue(false);
    EXPECT_DOUBLE_EQ(plot.quantityMin(5, nullptr, 0, false), 12.0);
    EXPECT_DOUBLE_EQ(plot.quantityMax(5, nullptr, 0, false), 13.0);
    EXPECT_DOUBLE_EQ(plot.quantityMin(5, nullptr, 0, true), std::pow(10.0, 9.5)); // raw: no log, no clip
    // A clip value of 0 leaves the minimum at 9.5, even though the actual doping setting is still
    // off.
    general.minimumDopingClipValue().setValue(0.0);
    EXPECT_NEAR(plot.quantityMin(5, nullptr, 0, false), 9.5, 1e-12);

    // Without levels there is no value to start from, and the answer is 0.
    Plot empty;
    EXPECT_EQ(empty.quantityMax(5, nullptr, 0, true), 0.0);
}

TEST_F(Queries, RangesJoinLevelsAndMaterialsAndUseLogZeroForZero)
{
    // Stands in for the logarithm of 0, which has no finite value. The 0.0 of level a therefore
    // becomes the minimum of -30.
    fixture.plugin->monitor()->logZero = -30.0;
    ImpurityInfo::add(5, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
    ImpurityInfo::add(100, QStringLiteral("Potential"), QStringLiteral("V"), false, -1);
    Plot plot;
    SlotBuilder a;
    a.points({{0, 0}, {1, 0}}).region(7).nodes(0).quantity(5, {0.0, 1e4});
    SlotBuilder b;
    // The overall minimum sits in level a and the maximum, 10^6, in level b, so a query that stops
    // at one level fails. Quantity 100 is in level b alone, and level a must not add a 0 to its
    // range.
    b.points({{0, 0}, {1, 0}}).region(8).nodes(0).quantity(5, {1e2, 1e6}).quantity(100, {-2.0, 3.0});
    plot.addLevel(a.slot(), QString());
    plot.addLevel(b.slot(), QString());
    EXPECT_DOUBLE_EQ(plot.quantityMin(5, nullptr, 0, false), -30.0);
    EXPECT_DOUBLE_EQ(plot.quantityMax(5, nullptr, 0, false), 6.0);
    // A list and its count limit the query to those materials; nullptr with 0 means all of them.
    const int onlyB[] = {8};
    EXPECT_DOUBLE_EQ(plot.quantityMax(5, onlyB, 1, true), 1e6);
    EXPECT_DOUBLE_EQ(plot.quantityMin(100, nullptr, 0, false), -2.0); // linear, not clipped
}

// The x shift of a cross-section level moves every point of its curve: off
// by one interface the whole profile is drawn and exported at the wrong depth.
TEST_F(Queries, LevelShiftOfACrossSection)
{
    SlotBuilder data;
    data.points({{0.25, 0}, {0.75, 0}, {1.5, 0}});
    KTFStructure* s = data.data();
    // One list per point, and the middle point has two records, 1 and 3: that marks an interface
    // at x = 0.75. The flat slot has no such point, so there is nothing to measure from.
    s->nodeValues = {{{1, 0, {0}}}, {{1, 0, {0}}, {3, 0, {0}}}, {{3, 0, {0}}}};
    SlotBuilder flat;
    flat.points({{0.25, 0}});
    flat.data()->nodeValues = {{{1, 0, {0}}}};

    Plot mesh;
    mesh.setType(PlotTypeMesh);
    Plot section;
    section.setType(PlotTypeXSection);
    section.addLevel(data.slot(), QString());
    section.addLevel(flat.slot(), QString());
    section.display.xsection.offset = 2.5;
    Zp5d::Settings::TItem<int>& pref = Zp5d::Settings::CTools::instance().cutXAxis();
    struct Case {
        int pref;
        bool fromMesh;
        int level;
        double shift;
    };
    // Preference 2 puts the interface at 0: the shift is -0.75, and the points 0.25, 0.75 and 1.5
    // land on -0.5, 0 and 0.75. Preference 1 uses the stored offset 2.5, but only with a mesh
    // source. A level without an interface, the missing level 5 and the unknown preference 7 all
    // give 0. These numbers are exact in binary, so plain equality works.
    const Case cases[] = {
        {0, true, 0, 0.0},   {1, true, 0, 2.5},  {1, false, 0, 0.0}, {2, false, 0, -0.75},
        {2, false, 1, 0.0},  {2, false, 5, 0.0}, {7, true, 0, 0.0},
    };
    for (const Case& c : cases) {
        pref.setValue(c.pref);
        section.display.xsection.source = c.fromMesh ? &mesh : nullptr;
        EXPECT_EQ(xsec_levelshift(section, c.level), c.shift) << c.pref << " " << c.level;
    }
    // Other plot types are never shifted.
    pref.setValue(2);
    mesh.addLevel(data.slot(), QString());
    EXPECT_EQ(xsec_levelshift(mesh, 0), 0.0);
    // The preference is shared state and would otherwise keep the value 2 after this test's plots
    // are gone.
    pref.setValue(0);
    section.display.xsection.source = nullptr;
}

} // namespace
