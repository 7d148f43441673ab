// Dialogs, set files and undo steps change a plot's display only through
// setDisplay and a mask: a group applied that was not asked for overwrites
// the user's settings, a count taken from a bad set file must not reach past
// a table, and an undo must give back exactly what the change took. The
// defaults decide what a freshly opened file shows, and the labels keep an
// order and numbering the tools address them by.

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotlabels.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>

#include <framework/journal/journal.h>
#include <testsupport/heap_peak.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <set>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Ids under which SetUp registers the two impurities. A mesh slot holds both, but the expected
// contour limits in these tests come from the net doping values.
constexpr int kBoron = 5;
constexpr int kNetDoping = 115;

// Lines of the plot's display dump that differ from `before`, by path.
std::set<QString> changedPaths(const QStringList& before, const QStringList& after)
{
    // Lines are compared by position, so both dumps must list the fields in the same order. Lines
    // beyond the shorter dump are not looked at: a list that only gains lines shows up through its
    // other changed lines, if at all.
    std::set<QString> paths;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i])
            paths.insert(before[i].section(QLatin1Char('='), 0, 0));
    }
    return paths;
}

bool allUnder(const std::set<QString>& paths, const QStringList& prefixes)
{
    // The match is a plain startsWith. A prefix that ends in a dot covers a whole group, while
    // xy.polar.show covers each field whose name begins that way. An empty set passes, so a caller
    // that needs a change must check for one itself.
    for (const QString& p : paths) {
        bool ok = false;
        for (const QString& prefix : prefixes)
            ok = ok || p.startsWith(prefix);
        if (!ok)
            return false;
    }
    return true;
}

// Counts the mementos the plots record while it lives.
struct MementoCount {
    // Installs an observer that appends the kind of each memento, and keeps the one it replaced.
    // The lambda holds this, so the object has to stay where it was built for as long as the
    // observer is set.
    MementoCount()
    {
        previous = setPlotMementoObserver([this](const char* kind, const QString&, const QString&) {
            kinds << QLatin1String(kind);
        });
    }
    // Puts the earlier observer back. Without this the plots of later tests would call a lambda
    // whose object is gone. Nested counters must end in reverse order, which block scope gives.
    ~MementoCount() { setPlotMementoObserver(previous); }
    QStringList kinds;
    PlotMementoObserver previous;
};

// Base of the tests below: it registers the quantities and builds plots either shown in a view,
// with or without a recording journal, or leaves a test to make a bare Plot on its stack.
struct DisplayTest : ::testing::Test {
    PluginFixture fixture;

    void SetUp() override
    {
        // The infos are added before a slot or plot is built, because the contour and default
        // display code looks quantities up by these ids.
        ImpurityInfo::add(kBoron, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
        ImpurityInfo::add(kNetDoping, QStringLiteral("Net Doping"), QStringLiteral("/cm~#"), true, -1);
    }

    // A square of two triangles with Boron and net doping at its corners.
    int meshSlot(std::vector<double> netDoping, int package = 0)
    {
        // Net doping takes one signed value for each of the four points, in their order. The sign
        // matters to the tests: a value of -1e14 has to count by its magnitude, giving a
        // logarithmic limit of 14.
        SlotBuilder b;
        b.producer(package)
            .points({{0, 0}, {1, 0}, {0, 1}, {1, 1}})
            .region(1)
            .triangle(0, 1, 2, 0)
            .triangle(1, 3, 2, 0)
            .nodes(0)
            .quantity(kBoron, {1e15, 1e16, 1e17, 1e18})
            .quantity(kNetDoping, std::move(netDoping));
        return b.slot();
    }

    // A mesh plot of two levels shown in a recording view.
    Plot* twoLevelMesh(bool recording = true)
    {
        // Over both levels the smallest net doping magnitude is 5e13 and the largest 4e19, both in
        // the second level. Limits taken from the first level alone would be 1e14 and 1e18, so the
        // tests notice if a level is left out.
        auto* plot = new Plot();
        plot->setType(PlotTypeMesh);
        plot->addLevel(meshSlot({-1e14, 1e16, -1e17, 1e18}), QString());
        plot->addLevel(meshSlot({5e13, 2e16, 3e17, 4e19}), QString());
        FakeView* view = fixture.show(plot);
        // Recording starts only after the levels are added and the plot is shown, so the journal
        // holds the steps of the test and not those of the setup.
        if (recording)
            view->journal()->startRecording();
        return plot;
    }

    Plot* shownPlot(int type)
    {
        // The plot has no levels when it is returned. Tests that need some add them afterwards,
        // with the journal already recording.
        auto* plot = new Plot();
        plot->setType(type);
        fixture.show(plot)->journal()->startRecording();
        return plot;
    }
};

// ---- setDisplay

TEST_F(DisplayTest, OwnSetWithTheFirstContourGroupRecomputesOnlyItsLimits)
{
    Plot* plot = twoLevelMesh();
    // The limits 99 and -99 are impossible on purpose, so a recomputation cannot be mistaken for
    // values left alone. The second contour group and the light maximum get values of their own to
    // show whether the call strays beyond bit 0x100.
    plot->display.mesh.contours[0].quantity = kNetDoping;
    plot->display.mesh.contours[0].minValue = 99.0;
    plot->display.mesh.contours[0].maxValue = -99.0;
    plot->display.mesh.contours[1].quantity = kBoron;
    plot->display.mesh.contours[1].minValue = 7.0;
    plot->display.mesh.light.max = 3;
    // The dump is taken after the direct edits above, so the comparison shows only what setDisplay
    // did.
    const QStringList before = dumpDisplaySet(plot->display);

    // The plot's own display is also the source. The limits have to be computed anew from the
    // levels even though the copy itself changes nothing.
    plot->setDisplay(plot->display, 0x100);

    EXPECT_NEAR(plot->display.mesh.contours[0].minValue, std::log10(5e13), 1e-12);
    EXPECT_NEAR(plot->display.mesh.contours[0].maxValue, std::log10(4e19), 1e-12);
    // The comparison is for equality and not for a subset: one more changed path, or one less,
    // fails the test.
    EXPECT_EQ(changedPaths(before, dumpDisplaySet(plot->display)),
              (std::set<QString>{QStringLiteral("mesh.contours[0].minValue"),
                                 QStringLiteral("mesh.contours[0].maxValue")}));
}

TEST_F(DisplayTest, ContourGroupRules)
{
    Plot* plot = twoLevelMesh(false);
    plot->display.mesh.contours[0].colours = SchemeGreens;
    plot->display.mesh.contours[0].name = QStringLiteral("kept");

    PlotDisplaySet set;
    // A reference into the set, so each edit carries over to the later calls. The automatic flags
    // set here still hold in the last call, where the quantity is valid.
    ContourSet& c = set.mesh.contours[0];
    c.quantity = -1; // no quantity: the given limits stay
    c.autoMin = true;
    c.autoMax = true;
    c.minValue = 3.5;
    c.maxValue = 4.5;
    c.colours = SchemeBlues;
    c.name.clear();
    c.steps = 12;
    plot->setDisplay(set, 0x100);
    // A reference into the plot's display, so the checks after each further setDisplay read the
    // new state without fetching it again.
    const ContourSet& got = plot->display.mesh.contours[0];
    EXPECT_EQ(got.minValue, 3.5);
    EXPECT_EQ(got.maxValue, 4.5);
    EXPECT_EQ(got.colours, SchemeGreens) << "0x100 without 0x2 keeps the scheme";
    EXPECT_EQ(got.name, QStringLiteral("kept")) << "an empty name never overwrites";
    EXPECT_EQ(got.steps, 12);

    c.name = QStringLiteral("new");
    // 0x102 is 0x100 with 0x2 added. The same set that left the scheme at greens above now brings
    // blues, so the scheme depends on the second bit and not on the group's own.
    plot->setDisplay(set, 0x102);
    EXPECT_EQ(got.colours, SchemeBlues);
    EXPECT_EQ(got.name, QStringLiteral("new"));

    // Automatic limits are clipped to the minimum doping when that is on.
    Zp5d::Settings::CGeneral::instance().minimumDopingActual().setValue(false);
    c.quantity = kNetDoping;
    Zp5d::Settings::CGeneral::instance().minimumDopingClipValue().setValue(15.0);
    // With a valid quantity the given 3.5 and 4.5 give way to computed limits. The smallest
    // magnitude, 5e13, has a logarithm of about 13.7, which the clip value raises to 15. The
    // largest, 4e19, gives about 19.6, lies above the clip and stays.
    plot->setDisplay(set, 0x100);
    EXPECT_EQ(got.minValue, 15.0);
    EXPECT_NEAR(got.maxValue, std::log10(4e19), 1e-12);
}

// Each bit of a type copies its group and nothing else.
TEST_F(DisplayTest, EachMaskBitCopiesOnlyItsGroup)
{
    struct Case {
        int type;
        unsigned bit;
        QStringList expected; // path prefixes that may change
    };
    // Some bits overlap: 0x20 covers the whole polar group while 0x80 and 0x400 cover parts of it,
    // and 0x800 does the same for 0x2000 and 0x10000. Both cross-section bits may also change
    // segmentCount and cutKind. A field added to a group has to fit one of its prefixes here.
    const Case cases[] = {
        {PlotTypeXY, 0x1, {"xy.cart.xQuantity", "xy.cart.xLog"}},
        {PlotTypeXY, 0x2, {"xy.cart.yQuantity", "xy.cart.yLog", "xy.cart.ySide", "xy.cart.yCount"}},
        {PlotTypeXY, 0x4, {"xy.coordinates", "xy.convert"}},
        {PlotTypeXY, 0x8, {"xy.cart.group"}},
        {PlotTypeXY, 0x10, {"xy.cart.yScale"}},
        {PlotTypeXY, 0x20, {"xy.polar."}},
        {PlotTypeXY, 0x80, {"xy.polar.radius", "xy.polar.angle", "xy.polar.radiusLog", "xy.polar.angleDegrees"}},
        {PlotTypeXY, 0x400, {"xy.polar.show", "xy.polar.angleStep"}},
        {PlotTypeXY, 0x800, {"xy.smith."}},
        {PlotTypeXY, 0x2000, {"xy.smith.resistance", "xy.smith.reactance"}},
        {PlotTypeXY, 0x10000, {"xy.smith.show", "xy.smith.angle", "xy.smith.decrement"}},
        {PlotTypeXY, 0x20000, {"xy.cart.cie"}},
        {PlotTypeMesh, 0x4, {"mesh.vectors."}},
        {PlotTypeMesh, 0x8, {"mesh.light."}},
        {PlotTypeMesh, 0x10, {"mesh.junctions."}},
        {PlotTypeMesh, 0x20, {"mesh.regions."}},
        {PlotTypeMesh, 0x40, {"mesh.threeD."}},
        {PlotTypeMesh, 0x80, {"mesh.lines.mode", "mesh.lines.highlight", "mesh.lines.colours"}},
        {PlotTypeMesh, 0x200, {"mesh.contours[1]."}},
        {PlotTypeXSection, 0x2, {"xsection.source", "xsection.segmentCount", "xsection.cutKind"}},
        {PlotTypeXSection, 0x40, {"xsection.offset", "xsection.segmentCount", "xsection.cutKind"}},
        {PlotTypeRsm, 0x8, {"rsm.showNormal"}},
        {PlotTypeRsm, 0x200, {"rsm.transform."}},
        {PlotTypeRsm, 0x400, {"rsm.range", "rsm.noSortSingle"}},
        {PlotTypeHrx, 0x8000, {"hrx.transform.view"}},
        {PlotTypeHrx, 0x10000, {"hrx.transform.factors"}},
        {PlotTypeHrx, 0x200000,
         {"hrx.useCustomColours", "hrx.redColour", "hrx.greenColour", "hrx.blueColour", "hrx.redIndex",
          "hrx.greenIndex", "hrx.blueIndex", "hrx.granularity"}},
        {PlotTypeHrx, 0x400000, {"hrx.filter", "hrx.filterColumn", "hrx.filterValue"}},
    };
    // A set in which every field differs from the defaults.
    PlotDisplaySet other;
    // The set is built from the dump of a default one, so a field that joins the dump is covered
    // without a change here. setDisplayField must accept each path that dumpDisplaySet writes.
    for (const QString& line : dumpDisplaySet(PlotDisplaySet())) {
        const QString path = line.section(QLatin1Char('='), 0, 0);
        // Taking all sections from the first on keeps a value whole even if it contains an equals
        // sign itself.
        const QString value = line.section(QLatin1Char('='), 1);
        // The order of the branches matters. Quoted text is tested before the comma, so a string
        // with a comma in it is not treated as a list. In a list each run between commas becomes
        // 3, so 0,0,0 turns into 3,3,3 and keeps its length.
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            setDisplayField(other, path, value == QLatin1String("true") ? QStringLiteral("false")
                                                                         : QStringLiteral("true"));
        else if (value.startsWith(QLatin1Char('"')))
            setDisplayField(other, path, QStringLiteral("Other"));
        else if (!value.contains(QLatin1Char(',')))
            setDisplayField(other, path, QStringLiteral("3"));
        else
            setDisplayField(other, path, QString(value).replace(QRegExp(QStringLiteral("[^,]+")), QStringLiteral("3")));
    }
    // The list and its count are set together because setDisplay cuts the count to the length of
    // the list. A count of 3 from the loop with a list that does not match would not arrive as
    // given.
    other.xsection.quantities = {1, 2};
    other.xsection.quantityCount = 2;
    for (const Case& c : cases) {
        // Each case gets a fresh plot, so a group copied by an earlier bit cannot hide in the
        // comparison. The plot is in no view, so setDisplay has to work without a journal here.
        Plot plot;
        plot.setType(c.type);
        const QStringList before = dumpDisplaySet(plot.display);
        plot.setDisplay(other, c.bit);
        const std::set<QString> changed = changedPaths(before, dumpDisplaySet(plot.display));
        // allUnder accepts an empty set, so a bit that copies nothing has to be caught here. The
        // two checks together ask for at least one change and none outside the group, not for a
        // change of each listed field.
        EXPECT_FALSE(changed.empty()) << c.type << " 0x" << std::hex << c.bit;
        EXPECT_TRUE(allUnder(changed, c.expected)) << c.type << " 0x" << std::hex << c.bit << ": "
                                                   << QStringList(changed.begin(), changed.end())
                                                          .join(QLatin1Char(' '))
                                                          .toStdString();
    }
}

TEST_F(DisplayTest, StatisticsCompositeCopiesTheChartGroupOfTheGivenChart)
{
    // Each type field gets a value other than its default of 0, and only the one that belongs to
    // the given chart may arrive. With chart 1, for example, pie.slice becomes 3 while bar.fit
    // stays 0.
    for (int chart = 0; chart <= 4; ++chart) {
        Plot plot;
        plot.setType(PlotTypeStats);
        PlotDisplaySet set;
        set.stats.chart = chart;
        set.stats.sortBins = 1;
        set.stats.types.bar.fit = 2;
        set.stats.types.pie.slice = 3;
        set.stats.types.scatter.compare = 1;
        set.stats.types.box.orientation = 1;
        set.stats.types.sunRay.option = 7;
        plot.setDisplay(set, 0x80);
        const sType& t = plot.display.stats.types;
        EXPECT_EQ(plot.display.stats.chart, chart);
        EXPECT_EQ(plot.display.stats.sortBins, 1);
        EXPECT_EQ(t.bar.fit, chart == 0 ? 2 : 0) << chart;
        EXPECT_EQ(t.pie.slice, chart == 1 ? 3 : 0) << chart;
        EXPECT_EQ(t.scatter.compare, chart == 2 ? 1 : 0) << chart;
        EXPECT_EQ(t.box.orientation, chart == 3 ? 1 : 0) << chart;
        // The option stays 0 for chart 4 as well, so the composite 0x80 brings no sunRay field for
        // any of the five values.
        EXPECT_EQ(t.sunRay.option, 0) << chart;
    }
}

TEST_F(DisplayTest, ModeGroupsFollowTheModeJustApplied)
{
    Plot hrx;
    hrx.setType(PlotTypeHrx);
    PlotDisplaySet set;
    set.hrx.mode = 0;
    set.hrx.threeD.zName = QStringLiteral("Z");
    set.hrx.threeD.zLog = 1;
    // The z name and its log flag go to the threeD group although the mode given in the set is 0.
    hrx.setDisplay(set, 0x4000);
    EXPECT_EQ(hrx.display.hrx.threeD.zName, QStringLiteral("Z"));
    EXPECT_EQ(hrx.display.hrx.threeD.zLog, 1);

    Plot rsm;
    rsm.setType(PlotTypeRsm);
    set.rsm.mode = 1;
    set.rsm.oneD.xName = QStringLiteral("one");
    set.rsm.twoD.xName = QStringLiteral("two");
    set.rsm.twoD.yName = QStringLiteral("ytwo");
    set.rsm.oneD.familyName = QStringLiteral("family");
    // Bit 0x1 must be applied before the others, since the mode decides where the names go. With
    // mode 1 the x and y names land in twoD, and oneD keeps its None. The bit 0x1000 is set too
    // but has no effect, as the new mode is not 0.
    rsm.setDisplay(set, 0x1 | 0x2 | 0x4 | 0x1000);
    EXPECT_EQ(rsm.display.rsm.mode, 1);
    EXPECT_EQ(rsm.display.rsm.twoD.xName, QStringLiteral("two"));
    EXPECT_EQ(rsm.display.rsm.twoD.yName, QStringLiteral("ytwo"));
    EXPECT_EQ(rsm.display.rsm.oneD.xName, QStringLiteral("None"));
    EXPECT_TRUE(rsm.display.rsm.oneD.familyName.isEmpty()) << "the family belongs to mode 0 only";
}

TEST_F(DisplayTest, TypeOneRecordsAndAppliesNothing)
{
    // No setType call here: the plot keeps the type it is built with, which the diagnostic reports
    // as 1.
    Plot* plot = new Plot();
    fixture.show(plot)->journal()->startRecording();
    PlotDisplaySet set;
    set.xy.cart.xQuantity = 5;
    set.mesh.light.max = 2;
    const QStringList before = dumpDisplaySet(plot->display);
    // Counting begins after the plot is shown and the journal started, so the list holds the
    // mementos of the one setDisplay call. The memento is recorded although no group is copied.
    MementoCount count;
    testing::internal::CaptureStderr();
    plot->setDisplay(set, 0xffffff);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count.kinds, QStringList{QStringLiteral("CPlotSetDispAttrMemento")});
    EXPECT_EQ(dumpDisplaySet(plot->display), before);
    EXPECT_NE(err.find("plot type 1"), std::string::npos) << err;
}

// A set file may carry counts larger than the tables; nothing may be read
// or written past them (AddressSanitizer watches the copies).
TEST_F(DisplayTest, CountsFromTheGivenSetAreClamped)
{
    Plot xy;
    xy.setType(PlotTypeXY);
    PlotDisplaySet set;
    set.xy.cart.yCount = 25;
    // Filling the whole table with 7 lets the check of the last curve show that the copy reaches
    // the end of the table and not just that the count is cut.
    set.xy.cart.yQuantity.fill(7);
    xy.setDisplay(set, 0x2);
    EXPECT_EQ(xy.display.xy.cart.yCount, kMaxXYCurves);
    EXPECT_EQ(xy.quantityId(kMaxXYCurves - 1), 7);
    // A negative count becomes 0 and is not kept, so loops and sizes derived from it stay valid.
    set.xy.cart.yCount = -3;
    xy.setDisplay(set, 0x2);
    EXPECT_EQ(xy.display.xy.cart.yCount, 0);

    Plot* mesh = twoLevelMesh(false);
    // Here the length of the given list is the limit, not a fixed table: two materials with a
    // count of 9 give 2. The cutlines in the same call are bounded by their table, so 40 becomes
    // kCutlineCount.
    set.mesh.contours[0].materials = {1, 2};
    set.mesh.contours[0].materialCount = 9;
    set.mesh.contours[0].quantity = kNetDoping;
    set.mesh.lines.cutlineCount = 40;
    mesh->setDisplay(set, 0x101);
    EXPECT_EQ(mesh->display.mesh.contours[0].materialCount, 2);
    EXPECT_EQ(mesh->display.mesh.contours[0].materials, (std::vector<int>{1, 2}));
    EXPECT_EQ(mesh->display.mesh.lines.cutlineCount, kCutlineCount);

    Plot section;
    section.setType(PlotTypeXSection);
    // One quantity with a count of 4 gives 1, the length of the list.
    set.xsection.quantities = {5};
    set.xsection.quantityCount = 4;
    section.setDisplay(set, 0x1);
    EXPECT_EQ(section.display.xsection.quantityCount, 1);

    Plot stats;
    stats.setType(PlotTypeStats);
    // Forty columns are really given, so the list is long enough and the table size is what limits
    // both column counts. The bins are the opposite case: a count of 5 with an empty list gives 0.
    set.stats.columns.assign(40, QStringLiteral("c"));
    set.stats.columnCount = 40;
    set.stats.yColumnCount = 33;
    set.stats.binCount = 5; // no bins given
    stats.setDisplay(set, 0x80);
    EXPECT_EQ(stats.display.stats.columnCount, kMaxStatsColumns);
    EXPECT_EQ(stats.display.stats.yColumnCount, kMaxStatsColumns);
    EXPECT_EQ(stats.display.stats.binCount, 0);

    Plot rsm;
    rsm.setType(PlotTypeRsm);
    set.rsm.oneD.yCount = 99;
    rsm.setDisplay(set, 0x4);
    EXPECT_EQ(rsm.display.rsm.oneD.yCount, kMaxResponseCurves);
}

// ---- undo of display changes

TEST_F(DisplayTest, UndoAndRedoRestoreExactlyTheGroupsOfTheChange)
{
    Plot* plot = shownPlot(PlotTypeXY);
    Zp5d::Journal::CJournal* journal = plot->view->journal();
    // Both fields are written directly, past setDisplay, so the journal has no step for them. They
    // differ from the defaults in the scratch set, so a copy of one group too many shows at once.
    plot->display.xy.cart.xQuantity = 4;
    plot->display.xy.smith.show = 2;

    // A dialog's scratch set: defaults except the chromaticity flag.
    PlotDisplaySet scratch;
    scratch.xy.cart.cie = true;
    plot->setDisplay(scratch, 0x20000);
    // Each commit closes one undo step. Without it the two changes would fall into a single step,
    // and the first undo would take back both.
    journal->commitTransaction(QStringLiteral("CIE"));
    scratch.xy.smith.show = 0;
    plot->setDisplay(scratch, 0x10000);
    journal->commitTransaction(QStringLiteral("Smith"));
    EXPECT_EQ(plot->display.xy.smith.show, 0);

    // The steps come back in reverse order: the first undo returns show from 0 to 2 and leaves cie
    // on, the second turns cie off. Both masks lie above 16 bits, so a memento that cut them to
    // 0xffff would keep 0 and restore nothing.
    journal->undo();
    EXPECT_EQ(plot->display.xy.smith.show, 2) << "the Smith group above 0xffff comes back";
    EXPECT_TRUE(plot->display.xy.cart.cie);
    journal->undo();
    EXPECT_FALSE(plot->display.xy.cart.cie);
    // Only the first step is redone, so show stays at 2 and not at the 0 of the second step.
    journal->redo();
    EXPECT_TRUE(plot->display.xy.cart.cie);
    EXPECT_EQ(plot->display.xy.cart.xQuantity, 4) << "redo must not copy the scratch set's other groups";
    EXPECT_EQ(plot->display.xy.smith.show, 2);
}

// One action that sets the display many times (a set file, element by
// element, attribute by attribute, with layer flags between) keeps one
// display step of the plot, not two whole sets a call: what it keeps does
// not grow with the calls. Undone it gives back every group it touched;
// redone, the display the last call left, the groups no call touched
// (those of the scratch sets given) untouched.
TEST_F(DisplayTest, TheCallsOfOneActionKeepOneDisplayStep)
{
    Plot* plot = shownPlot(PlotTypeXY);
    Zp5d::Journal::CJournal* journal = plot->view->journal();
    plot->display.xy.cart.xQuantity = 4;
    plot->display.xy.smith.show = 2;
    // Full copies from before and after the calls are the reference for undo and redo. The flags
    // are not part of the display set and are kept separately.
    const PlotDisplaySet before = plot->display;
    const int flags = plot->flags[1];
    // The flag change between the two setDisplay calls makes sure that display changes are merged
    // even when another kind of step stands between them. With n = 1000 the last i is 999: cie is
    // on, the flag bit is set and show is 0, all unlike the start if the bit was clear.
    const auto calls = [&](int n) {
        for (int i = 0; i < n; ++i) {
            PlotDisplaySet chromaticity;
            chromaticity.xy.cart.cie = i % 2 == 1;
            plot->setDisplay(chromaticity, 0x20000);
            plot->setFlagBits(1, 0x1, i % 2 == 1);
            PlotDisplaySet smith;
            smith.xy.smith.show = i % 3;
            plot->setDisplay(smith, 0x10000);
        }
    };
    // A thousand calls keep less than ten sets and a small step each (the
    // heap counts its header on every block); a set a call kept ~21 MB.
    ZpTest::HeapPeak kept;
    calls(1000);
    // The limit is checked only where the heap measurement works; elsewhere the test still covers
    // undo and redo. The reading is taken before the commit, while the action is still open.
    if (ZpTest::HeapPeak::peakSeen()) {
        EXPECT_LT(kept.held(), std::int64_t(10 * sizeof(PlotDisplaySet) + 1000 * 64)) << sizeof(PlotDisplaySet);
    }
    journal->commitTransaction(QStringLiteral("Load Set File"));
    const PlotDisplaySet after = plot->display;
    // If cie were the same before and after, the undo check below would pass without proving
    // anything, so the test stops here.
    ASSERT_NE(after.xy.cart.cie, before.xy.cart.cie);
    EXPECT_EQ(after.xy.smith.show, 999 % 3);

    journal->undo();
    EXPECT_EQ(plot->display.xy.cart.cie, before.xy.cart.cie);
    EXPECT_EQ(plot->display.xy.smith.show, 2);
    EXPECT_EQ(plot->flags[1], flags);
    // Redo has to give the state after the last call and not that of the first one, which had cie
    // off and show at 0 as well but no flag bit.
    journal->redo();
    EXPECT_EQ(plot->display.xy.cart.cie, after.xy.cart.cie);
    EXPECT_EQ(plot->display.xy.smith.show, after.xy.smith.show);
    EXPECT_EQ(plot->display.xy.cart.xQuantity, 4) << "redo must not copy the scratch sets' other groups";
    EXPECT_EQ(plot->flags[1] & 0x1, 0x1);
}

// ---- copyDisplayFrom

TEST_F(DisplayTest, CopyFromAMeshWithoutFlagsOntoOneLevelDoesNothing)
{
    Plot* source = twoLevelMesh(false);
    source->display.mesh.light.max = 4;
    Plot* plot = shownPlot(PlotTypeMesh);
    // The level is added before the counter is created, so a memento of addLevel cannot be taken
    // for one of the copy.
    plot->addLevel(meshSlot({1, 2, 3, 4}), QString());
    {
        MementoCount count;
        // With a single level and no flags asked for, the call returns without a memento, and the
        // light maximum keeps its default of 10. The same call after a second level is added takes
        // the 4 from the source.
        plot->copyDisplayFrom(*source, false);
        EXPECT_TRUE(count.kinds.isEmpty());
    }
    EXPECT_EQ(plot->display.mesh.light.max, 10);

    plot->addLevel(meshSlot({1, 2, 3, 4}), QString());
    source->display.mesh.lines.cutlineCount = 2;
    plot->copyDisplayFrom(*source, false);
    EXPECT_EQ(plot->display.mesh.light.max, 4);
    EXPECT_EQ(plot->display.mesh.lines.cutlineCount, 0) << "the cutlines are not copied";
}

TEST_F(DisplayTest, CopyFromAResponseSurfaceListsEveryLevelsResponse)
{
    Plot source;
    source.setType(PlotTypeRsm);
    source.display.rsm.mode = 0;
    // The source has a log flag but no levels. The copy builds the curve list from the target's
    // levels instead: three names in level order, and a log flag back at 0 for the first.
    source.display.rsm.oneD.yLog[0] = 1;
    Plot* plot = shownPlot(PlotTypeRsm);
    for (const char* name : {"Vt", "Id", "Ioff"}) {
        SlotBuilder b;
        // The response surface data has to be allocated before its name is set, because a slot
        // built without it holds none. Each pass makes a new builder and so a separate slot for
        // its level.
        b.data()->rsm = std::make_unique<KTFRsm>();
        b.data()->rsm->outputName = QLatin1String(name);
        plot->addLevel(b.slot(), QString());
    }
    // The second argument asks for the flags too, which the comparison at the end checks.
    plot->copyDisplayFrom(source, true);
    const sOneD& one = plot->display.rsm.oneD;
    EXPECT_EQ(one.yCount, 3);
    EXPECT_EQ(one.yNames[0], QStringLiteral("Vt"));
    EXPECT_EQ(one.yNames[2], QStringLiteral("Ioff"));
    EXPECT_EQ(one.yLog[0], 0);
    EXPECT_EQ(plot->flags, source.flags);
}

TEST_F(DisplayTest, CopyFromUsesTheMaskOfTheSourceType)
{
    Plot source;
    source.setType(PlotTypeXY);
    source.display.xy.cart.xQuantity = 3;
    source.display.xy.cart.yScale = 1;
    source.display.xy.cart.group = 8;
    source.flags = {1, 2};
    Plot plot;
    plot.setType(PlotTypeXY);
    // 0xb is 0x1, 0x2 and 0x8, so x, y and the group are copied while 0x10, the scale, is left.
    // With true as the second argument the scale and the flags come along as well.
    plot.copyDisplayFrom(source, false);
    EXPECT_EQ(plot.display.xy.cart.xQuantity, 3);
    EXPECT_EQ(plot.display.xy.cart.group, 8);
    EXPECT_EQ(plot.display.xy.cart.yScale, 0) << "0xb leaves the scale group";
    EXPECT_NE(plot.flags[1], 2);
    plot.copyDisplayFrom(source, true);
    EXPECT_EQ(plot.display.xy.cart.yScale, 1);
    EXPECT_EQ(plot.flags, source.flags);

    Plot hrx;
    hrx.setType(PlotTypeHrx);
    hrx.addLevel(SlotBuilder().slot(), QString());
    hrx.addLevel(SlotBuilder().slot(), QString());
    Plot hrxSource;
    hrxSource.setType(PlotTypeHrx);
    hrxSource.display.hrx.oneD.yNames[0] = QStringLiteral("out");
    hrxSource.display.hrx.oneD.yCount = 1;
    // The y list is made from the two levels of the target and not from the source: the count is 2
    // and not 1, and the names are empty as the bare slots carry none. The name out must not come
    // over.
    hrx.copyDisplayFrom(hrxSource, false);
    EXPECT_EQ(hrx.display.hrx.oneD.yCount, 2);
    EXPECT_TRUE(hrx.display.hrx.oneD.yNames[0].isEmpty());
}

// ---- default display

TEST_F(DisplayTest, MeshDefaultContoursTheFirstListedQuantity)
{
    auto plot = std::make_unique<Plot>();
    plot->setType(PlotTypeMesh);
    plot->addLevel(meshSlot({-1e14, 1e16, -1e17, 1e18}), QString());
    plot->setDefaultDisplay();
    const ContourSet& c = plot->display.mesh.contours[0];
    // Net doping is chosen although Boron was put into the slot first, so the order of the slot
    // does not decide here. The limits 14 and 18 are the logarithms of the magnitudes 1e14 and
    // 1e18.
    EXPECT_EQ(c.quantity, kNetDoping);
    EXPECT_TRUE(c.autoMin);
    EXPECT_NEAR(c.minValue, 14.0, 1e-12);
    EXPECT_NEAR(c.maxValue, 18.0, 1e-12);
    EXPECT_EQ(c.steps, 30);
    EXPECT_EQ(plot->display.mesh.threeD.quantity, kNetDoping);

    struct Case {
        int scheme;
        int steps;
    } schemes[] = {{9, 6}, {7, 1}, {8, 1}, {0, 17}};
    // The preferred number of colours, 17, applies to scheme 0 only. Schemes 9, 7 and 8 bring step
    // counts of their own, 6, 1 and 1, whatever the preference says.
    Zp5d::Settings::C1D2DPlot::instance().contNumColors().setValue(17);
    for (const Case& k : schemes) {
        Zp5d::Settings::C1D2DPlot::instance().contColorSet().setValue(k.scheme);
        Plot p;
        p.setType(PlotTypeMesh);
        p.addLevel(plot->levels[0].slot, QString());
        // 0x140 is 0x100 and 0x40 without the 0x2 that brings a scheme. The 3 set here must
        // survive, even though the preferred scheme has just decided the number of steps.
        p.display.mesh.contours[0].colours = 3;
        p.setDefaultDisplay();
        EXPECT_EQ(p.display.mesh.contours[0].steps, k.steps) << k.scheme;
        EXPECT_EQ(p.display.mesh.contours[0].colours, 3) << "0x140 keeps the plot's scheme";
    }
}

TEST_F(DisplayTest, MeshWithoutListedQuantityStillAdjustsFlags)
{
    SlotBuilder b;
    b.producer(12).points({{0, 0}, {1, 0}, {0, 1}}).region(1).triangle(0, 1, 2, 0);
    auto plot = std::make_unique<Plot>();
    plot->setType(PlotTypeMesh);
    plot->addLevel(b.slot(), QString());
    // Bit 0x2 is set beforehand so that the test sees both halves of the adjustment: 0x2 is
    // cleared and 0x8 is set, although there is no quantity to contour and it stays at -1.
    plot->flags[1] = 0x2;
    plot->setDefaultDisplay();
    EXPECT_EQ(plot->display.mesh.contours[0].quantity, -1);
    EXPECT_EQ(plot->flags[1] & 0xa, 0x8);

    // With an impurity, package 12 contours the first one.
    SlotBuilder c;
    // Quantity 77 stands before net doping in the slot and is chosen, unlike in the package 0 mesh
    // above, where net doping won over the Boron listed before it.
    c.producer(12).points({{0, 0}, {1, 0}, {0, 1}}).nodes(0).quantity(77, {1, 2, 3}).quantity(kNetDoping, {1, 2, 3});
    Plot other;
    other.setType(PlotTypeMesh);
    other.addLevel(c.slot(), QString());
    other.setDefaultDisplay();
    EXPECT_EQ(other.display.mesh.contours[0].quantity, 77);
}

TEST_F(DisplayTest, CrossSectionDefaultLists)
{
    // The expected list has an order of its own and may leave quantities out: 5, 40 becomes 40, 5,
    // and for package 21 only 77 remains of 77 and 78. The flag follows the package and not the
    // list: 37 sets it with nothing to show, while 50 leaves it clear with and without a quantity.
    struct Case {
        int package;
        std::vector<int> ids;
        std::vector<int> expected;
        bool flagged;
    } cases[] = {
        {8, {5, 40}, {40, 5}, true},
        {0, {115, 2, 5}, {5, 2, 115}, true},
        {21, {77, 78}, {77}, true},
        {37, {}, {}, true},
        {50, {78, 5}, {78}, false},
        {50, {}, {}, false},
    };
    for (const Case& k : cases) {
        SlotBuilder b;
        b.producer(k.package).points({{0, 0}, {1, 0}});
        for (int id : k.ids)
            b.quantity(id, {1, 2});
        Plot plot;
        plot.setType(PlotTypeXSection);
        // The flags are cleared first, so bit 0x4 can only come from the calls that follow.
        plot.flags[1] = 0;
        plot.addLevel(b.slot(), QString());
        plot.setDefaultDisplay();
        EXPECT_EQ(plot.display.xsection.quantities, k.expected) << k.package;
        EXPECT_EQ((plot.flags[1] & 0x4) != 0, k.flagged) << k.package;
    }
}

TEST_F(DisplayTest, XYDefaults)
{
    ElectricalInfo::add(1000001, QStringLiteral("Defaults Gate Voltage"), QStringLiteral("V"));
    ElectricalInfo::add(1000002, QStringLiteral("Defaults Drain Voltage"), QStringLiteral("V"));
    ElectricalInfo::add(1004001, QStringLiteral("Defaults Drain Current"), QStringLiteral("A"));
    SlotBuilder own;
    // With a single quantity in the bias set, it serves as both x and the one y curve, so the plot
    // does not end without an axis.
    own.producer(97).biasSet({1004001}, {{1, 2, 3}});
    Plot single;
    single.setType(PlotTypeXY);
    single.addLevel(own.slot(), QString());
    single.setDefaultDisplay();
    EXPECT_EQ(single.xQuantity(), 1004001);
    EXPECT_EQ(single.quantityCount(), 1);
    EXPECT_EQ(single.quantityId(0), 1004001);

    SlotBuilder iv;
    // The gate voltage becomes x although the drain voltage comes first in the bias set, and the
    // current becomes the first curve.
    iv.producer(1).biasSet({1000002, 1000001, 1004001}, {{0, 1}, {0, 1}, {0, 1}});
    Plot plot;
    plot.setType(PlotTypeXY);
    plot.addLevel(iv.slot(), QString());
    plot.setDefaultDisplay();
    EXPECT_EQ(plot.xQuantity(), 1000001);
    EXPECT_EQ(plot.quantityId(0), 1004001);
    EXPECT_EQ(plot.display.xy.cart.ySide[0], -1);
}

TEST_F(DisplayTest, ResponseSurfaceAndTableDefaults)
{
    SlotBuilder one;
    one.data()->rsm = std::make_unique<KTFRsm>();
    one.data()->rsm->outputName = QStringLiteral("Vt");
    // The inputs are a fixed array with a separate count. Both have to be set, here and when
    // Energy is added below, or the new input is not seen.
    one.data()->rsm->inputs[0].name = QStringLiteral("Dose");
    one.data()->rsm->inputCount = 1;
    Plot rsm;
    rsm.setType(PlotTypeRsm);
    rsm.addLevel(one.slot(), QString());
    rsm.flags[1] = 0;
    rsm.setDefaultDisplay();
    EXPECT_EQ(rsm.display.rsm.mode, 0);
    EXPECT_EQ(rsm.display.rsm.oneD.xName, QStringLiteral("Dose"));
    EXPECT_EQ(rsm.display.rsm.oneD.yNames[0], QStringLiteral("Vt"));
    // One input fills oneD only: the second axes of twoD and threeD have nothing to name and stay
    // at None.
    EXPECT_EQ(rsm.display.rsm.twoD.xName, QStringLiteral("None"));
    EXPECT_EQ(rsm.display.rsm.threeD.yName, QStringLiteral("None"));
    EXPECT_EQ(rsm.flags[1] & 0x30, 0x30);

    // The slot already belongs to the level, so a change through the builder is seen by the plot
    // without adding the level again. With a second input the other two groups are filled, while
    // the mode stays 0.
    one.data()->rsm->inputs[1].name = QStringLiteral("Energy");
    one.data()->rsm->inputCount = 2;
    rsm.setDefaultDisplay();
    EXPECT_EQ(rsm.display.rsm.mode, 0);
    EXPECT_EQ(rsm.display.rsm.twoD.yName, QStringLiteral("Energy"));
    EXPECT_EQ(rsm.display.rsm.threeD.xName, QStringLiteral("Dose"));

    SlotBuilder table;
    table.data()->columns = std::make_unique<KTFColumns>();
    // The column list is a separate allocation inside the table object, so both have to be made
    // before a column can be pushed.
    table.data()->columns->columns = std::make_unique<std::vector<KTFColumn>>();
    // The input column stands in the middle on purpose. A rule that took columns by position would
    // choose Vt for x, whereas the default takes the first input, Dose, for x and the first other
    // column, Vt, for y.
    for (auto [name, input] : {std::pair<const char*, bool>{"Vt", false}, {"Dose", true}, {"Id", false}}) {
        KTFColumn c;
        c.name = QLatin1String(name);
        c.isInput = input;
        table.data()->columns->columns->push_back(c);
    }
    Plot hrx;
    hrx.setType(PlotTypeHrx);
    hrx.addLevel(table.slot(), QString());
    hrx.display.hrx.filter = true;
    hrx.setDefaultDisplay();
    EXPECT_EQ(hrx.display.hrx.oneD.xName, QStringLiteral("Dose"));
    EXPECT_EQ(hrx.display.hrx.oneD.yNames[0], QStringLiteral("Vt"));
    EXPECT_FALSE(hrx.display.hrx.filter) << "0xffffff resets the other table groups";
}

TEST_F(DisplayTest, DefaultWithoutLevelsOnlyWritesADiagnostic)
{
    // With no level there is no data to derive a default from. The call has to leave the set as it
    // was and report on the error stream, which is captured so that it can be checked.
    Plot plot;
    plot.setType(PlotTypeMesh);
    const QStringList before = dumpDisplaySet(plot.display);
    testing::internal::CaptureStderr();
    plot.setDefaultDisplay();
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(dumpDisplaySet(plot.display), before);
}

TEST_F(DisplayTest, LegendPlacementsFromPreferences)
{
    // The preferences are set before the plot is built, as its legends are placed on construction
    // or in setType. A graphs position of 7 gives code 0, while a regions position of 1 is taken
    // as it is.
    Zp5d::Settings::CLegend::instance().graphsPosition().setValue(Zp5d::Settings::CLegend::Position(7));
    Zp5d::Settings::CLegend::instance().regionsPosition().setValue(Zp5d::Settings::CLegend::Position(1));
    Plot plot;
    plot.setType(PlotTypeXY);
    EXPECT_EQ(plot.legends[LegendMain].code, 0);
    EXPECT_EQ(plot.legends[LegendRegions].code, 1);
    EXPECT_EQ(plot.legends[LegendFixed].code, 5);
    EXPECT_EQ(plot.legends[LegendLines].code, 6);
    EXPECT_EQ(plot.legends[LegendContour1].code, 3);
    EXPECT_EQ(plot.legends[LegendLines].userX, 10.0);
}

// ---- labels

ZPLabel label(const char* text, int index = -1)
{
    // The text is read as Latin-1, so the byte \xe9 becomes one character. An index of -1 marks a
    // label that has no number yet, which is how addLabel expects it.
    ZPLabel l;
    l.text = QString::fromLatin1(text);
    l.index = index;
    return l;
}

QStringList texts(const Plot& plot)
{
    QStringList out;
    for (const ZPLabel& l : plot.labels)
        out << QStringLiteral("%1:%2").arg(l.text).arg(l.index);
    return out;
}

TEST_F(DisplayTest, LabelsStaySortedAndNumbered)
{
    Plot plot;
    EXPECT_EQ(plot.addLabel(label("b")), 0);
    // The result is the place the label was sorted into, not a running number: a goes before b,
    // returns 0, and b is renumbered to 1.
    EXPECT_EQ(plot.addLabel(label("a")), 0);
    EXPECT_EQ(plot.addLabel(label("c")), 2);
    EXPECT_EQ(texts(plot), (QStringList{"a:0", "b:1", "c:2"}));
    EXPECT_EQ(plot.labelCount, 3);
    // A label that arrives with a number, 5 here, is still sorted in and numbered afresh, as ab:2
    // below shows, but the call returns -1 instead of its place.
    EXPECT_EQ(plot.addLabel(label("ab", 5)), -1);
    EXPECT_EQ(plot.addLabel(label("Z")), 0);
    EXPECT_EQ(plot.addLabel(label("abc")), 3);
    // As a signed char the byte 0xe9 would be negative and sort before Z. Unsigned it is 233 and
    // goes last.
    EXPECT_EQ(plot.addLabel(label("\xe9")), 6) << "Latin-1 bytes compare unsigned";
    EXPECT_EQ(texts(plot), (QStringList{"Z:0", "a:1", "ab:2", "abc:3", "b:4", "c:5", QStringLiteral("\u00e9:6")}));

    Plot three;
    for (const char* t : {"a", "b", "c"})
        three.addLabel(label(t));
    // Deleting does not renumber: b and c keep 1 and 2. The argument is a position and not the
    // stored number, so deleteLabel(2) finds nothing although c still carries 2, and -1 is ignored
    // as well.
    three.deleteLabel(0);
    EXPECT_EQ(texts(three), (QStringList{"b:1", "c:2"}));
    three.deleteLabel(2);
    three.deleteLabel(-1);
    EXPECT_EQ(three.labelCount, 2);
}

// Many labels, many of them with equal texts (as a set file of thousands of
// labels has): the list ends sorted by Latin-1 bytes, labels of equal text
// keep the order they came in (their numbers do not shuffle), one by one or
// all at once, and a text edited out of order is sorted in by the next
// addition.
TEST_F(DisplayTest, ManyLabelsEndSortedAndEqualTextsKeepTheirOrder)
{
    constexpr int kCount = 10000;
    constexpr int kOneByOne = 2000;
    // The seed is fixed, so a failure can be repeated with the same labels.
    std::mt19937 random(11);
    std::vector<ZPLabel> all;
    for (int i = 0; i < kCount; ++i) {
        // Few distinct texts, some prefixes of others, some outside ASCII
        // and one outside Latin-1 (it compares as '?').
        static const char* const kStems[] = {"a", "ab", "b", "B", "\xe9", "z9", ""};
        // Seven stems with fifty numbers give 350 texts for 10000 labels, so most labels share
        // their text with others and the order among equals is really tested.
        ZPLabel l = label(kStems[random() % 7]);
        l.text += QString::number(random() % 50);
        if (i % 997 == 0)
            l.text += QChar(0x263a);
        l.fromX = i; // the order of arrival
        all.push_back(l);
    }
    // The expected order, written out independently of the plot's code. memcmp compares bytes as
    // unsigned, and when one text is the beginning of the other the shorter one comes first.
    const auto before = [](const ZPLabel& a, const ZPLabel& b) {
        const QByteArray x = a.text.toLatin1();
        const QByteArray y = b.text.toLatin1();
        const int order = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        return order != 0 ? order < 0 : x.size() < y.size();
    };
    // Checks count, numbering and order in one pass. The ASSERT macros leave only this lambda, so
    // the test goes on to its next step after a failure in here.
    const auto check = [&](const Plot& plot, size_t count) {
        ASSERT_EQ(plot.labels.size(), count);
        EXPECT_EQ(plot.labelCount, int(count));
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(plot.labels[i].index, int(i));
            if (i == 0)
                continue;
            const ZPLabel& p = plot.labels[i - 1];
            const ZPLabel& q = plot.labels[i];
            ASSERT_FALSE(before(q, p)) << i;
            // Neither label comes before the other, so their texts compare equal, and the arrival
            // number in fromX must rise.
            if (!before(p, q)) {
                ASSERT_LT(p.fromX, q.fromX) << "equal texts in their order of arrival at " << i;
            }
        }
    };

    Plot bulk;
    addPlotLabels(bulk, all);
    check(bulk, all.size());

    Plot single;
    for (int i = 0; i < kOneByOne; ++i)
        single.addLabel(all[size_t(i)]);
    check(single, kOneByOne);
    Plot part;
    addPlotLabels(part, std::vector<ZPLabel>(all.begin(), all.begin() + kOneByOne));
    // One by one and all at once have to agree before the rest is added; otherwise a difference in
    // the final list could not be traced to either step.
    ASSERT_EQ(texts(part), texts(single));
    // The rest added to a list that has labels: the list of all at once.
    addPlotLabels(part, std::vector<ZPLabel>(all.begin() + kOneByOne, all.end()));
    check(part, all.size());
    ASSERT_EQ(texts(part), texts(bulk));

    // An edited text is out of order until the next addition sorts it in.
    ZPLabel first = single.labels.front();
    // 0xff is above the highest first byte in use, 0xe9. setLabel leaves the label at position 0,
    // so the list is now out of order at its very front, where a search that relies on sorted
    // labels would go wrong.
    first.text = QString(2, QChar(0xff)); // after every other text
    single.setLabel(0, first, 0x1);
    // The text 0 can equal an earlier label made of the empty stem and the number 0, so its fromX
    // has to be the highest for the order check to hold.
    ZPLabel last = label("0");
    last.fromX = kCount; // arrives after every other
    single.addLabel(last);
    check(single, kOneByOne + 1);
    EXPECT_EQ(single.labels.back().text, QString(2, QChar(0xff)));
}

// Labels and changes of labels by number placed together end as the same
// list as each added and changed in turn: a change finds its label among
// those present when it was made, a number beyond them is reported alike,
// and a list held unsorted (an edited text) is sorted in as an addition does.
TEST_F(DisplayTest, LabelsAndChangesPlacedTogetherEndAsOneByOne)
{
    std::mt19937 random(5);
    for (const bool unsorted : {false, true}) {
        SCOPED_TRACE(unsorted ? "held list unsorted" : "held list sorted");
        Zp2dTest::MessageRecorder boxes;
        Plot single;
        for (const char* text : {"m", "c", "x"})
            single.addLabel(label(text));
        // Position 0 holds c, the smallest text. Writing zz directly, past addLabel and setLabel,
        // leaves the largest text at the front.
        if (unsorted)
            single.labels[0].text = QStringLiteral("zz");
        Plot together;
        // The second plot starts as an exact copy, unsorted text included. labelCount is a field
        // of its own beside the vector and has to be copied with it.
        together.labels = single.labels;
        together.labelCount = single.labelCount;

        std::vector<ZPLabel> added;
        std::vector<ZPLabel> fields;
        std::vector<std::pair<size_t, int>> numbers; // arrived, index
        std::vector<int> masks;
        fields.reserve(400);
        for (int step = 0; step < 400; ++step) {
            // The first step is always an addition; later about two in three are. With only 26
            // texts many labels are equal, so their order of arrival decides which one a number
            // means.
            if (step == 0 || random() % 3 != 0) {
                ZPLabel l = label(std::string(1, char('a' + random() % 26)).c_str());
                l.fromX = step;
                single.addLabel(l);
                added.push_back(l);
                continue;
            }
            ZPLabel l;
            l.rotation = step;
            l.align = step % 9;
            // The remainder runs from 0 to size + 1, so the two highest values name no label and
            // produce the message whose repetition is compared below.
            const int index = int(random() % (single.labels.size() + 2)); // now and then beyond them
            const int mask = step % 2 ? 0x10 : 0x200;
            single.setLabel(index, l, mask);
            fields.push_back(l);
            // The number of additions made so far is stored with the index. The same index can
            // mean another label after the next addition, so the change needs this to be replayed
            // at the right moment.
            numbers.emplace_back(added.size(), index);
            masks.push_back(mask);
        }
        // One recorder serves both plots, so its lines are saved and cleared before the second
        // run.
        const QStringList reportedOneByOne = boxes.lines;
        boxes.lines.clear();
        std::vector<LabelChange> changes;
        // The changes hold pointers into fields, so they are made only after the loop, when the
        // vector no longer grows and its elements stay in place.
        for (size_t c = 0; c < fields.size(); ++c)
            changes.push_back({numbers[c].first, numbers[c].second, &fields[c], masks[c]});
        addPlotLabels(together, added, changes);
        EXPECT_EQ(boxes.lines, reportedOneByOne);
        // Equal lists would also result if no number had ever been out of range, so the run must
        // have produced at least one message.
        EXPECT_FALSE(reportedOneByOne.isEmpty());
        ASSERT_EQ(together.labels.size(), single.labels.size());
        EXPECT_EQ(together.labelCount, single.labelCount);
        for (size_t i = 0; i < single.labels.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(together.labels[i].text, single.labels[i].text);
            // fromX holds the step at which a label was added, so it tells labels of equal text
            // apart.
            EXPECT_EQ(together.labels[i].fromX, single.labels[i].fromX);
            EXPECT_EQ(together.labels[i].rotation, single.labels[i].rotation);
            EXPECT_EQ(together.labels[i].align, single.labels[i].align);
            EXPECT_EQ(together.labels[i].index, single.labels[i].index);
        }
    }
}

// A change that numbers its label one past the labels present when it was
// made (those held and those added before it) names no label: it is
// reported as a mismatch and changes none, wherever it stands among the
// additions.
TEST_F(DisplayTest, AChangeOnePastTheLabelsPresentIsAMismatch)
{
    for (const size_t arrived : {0u, 1u, 2u}) {
        SCOPED_TRACE(arrived);
        Zp2dTest::MessageRecorder boxes;
        Plot plot;
        for (const char* text : {"m", "c", "x"})
            plot.addLabel(label(text));
        ZPLabel fields;
        fields.rotation = 7;
        // With arrived at 0 the number is 3, which is a valid position in the finished list of
        // five. Checking against the end of the run instead of the moment of the change would let
        // it through and alter a label.
        const int onePast = int(plot.labels.size() + arrived);
        addPlotLabels(plot, {label("a"), label("b")}, {{arrived, onePast, &fields, 0x10}});
        EXPECT_EQ(boxes.lines, (QStringList{"BOX critical: Plot Error | Label index mis-match detected!"}));
        // The mismatch drops only the change: both additions are still carried out.
        ASSERT_EQ(plot.labels.size(), 5u);
        for (const ZPLabel& l : plot.labels)
            EXPECT_NE(l.rotation, 7) << l.text.toStdString();
    }
}

TEST_F(DisplayTest, SetLabelCopiesTheMaskedAttributes)
{
    Zp2dTest::MessageRecorder boxes;
    Plot plot;
    plot.addLabel(label("a"));
    plot.addLabel(label("b"));
    ZPLabel l = label("z", 9);
    l.colour = Qt::red;
    l.scale = 2;
    l.rotation = 1;
    l.visible = false;
    l.fromX = 1;
    l.toY = 2;
    l.align = 4;
    l.arrow = true;
    l.flag = true;
    const ZPLabel before = plot.labels[0];
    // Bit 0x20 alone copies nothing, so the label has to equal its earlier copy in full.
    plot.setLabel(0, l, 0x20);
    EXPECT_EQ(plot.labels[0], before);
    // 0x41F is 0x400 with the five lowest bits. Text and arrow arrive, while visibility, alignment
    // and coordinates wait for the bits used further down. The source's number 9 is not taken
    // over, since the index belongs to the place in the list.
    plot.setLabel(0, l, 0x41F);
    EXPECT_EQ(plot.labels[0].text, QStringLiteral("z"));
    EXPECT_EQ(plot.labels[0].index, 0);
    EXPECT_TRUE(plot.labels[0].arrow);
    EXPECT_TRUE(plot.labels[0].visible);
    EXPECT_EQ(plot.labels[0].align, 0);
    EXPECT_EQ(plot.labels[0].fromX, 0.0);
    EXPECT_EQ(plot.labels[1].text, QStringLiteral("b")) << "not re-sorted";
    plot.setLabel(0, l, 0x40 | 0x80 | 0x100 | 0x200);
    EXPECT_FALSE(plot.labels[0].visible);
    EXPECT_EQ(plot.labels[0].fromX, 1.0);
    EXPECT_EQ(plot.labels[0].toY, 2.0);
    EXPECT_EQ(plot.labels[0].align, 4);
    EXPECT_TRUE(boxes.lines.isEmpty());

    // Two labels have the positions 0 and 1, so 2 is the first one that does not exist. The check
    // before this call makes sure that the message comes from it alone.
    plot.setLabel(2, l, 0x1);
    EXPECT_EQ(boxes.lines, (QStringList{"BOX critical: Plot Error | Label index mis-match detected!"}));
}

} // namespace
