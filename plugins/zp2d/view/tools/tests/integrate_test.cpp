/*
 * Checks the integration core without a form: small plots are built in KTF slots, a core is
 * pointed at one and scans it for features, and two lines placed on features bound the area that
 * is then read back. The expected areas are trapezoid sums worked out by hand from a few points. A
 * core reads the plot it was given, so the plot has to outlive it, and the slots behind the plots
 * are freed around each test. The last test takes its curve from a cut through a mesh instead.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/tools/integratecore.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Zp2d;

namespace {

constexpr int kVg = 8101;
constexpr int kId1 = 8102;
constexpr int kId2 = 8103;

// The iv.dat curves: x = 0..4, Id1 = 0,2,1,3,0, Id2 = 0,1,0,1,0.
class IntegrateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        // The electricals vocabulary empties with the slot table: register after.
        ElectricalInfo probe;
        // One probe stands for all three quantities: they are registered together, and only when
        // looking up the last id does not already give the name Id2. This keeps a repeated setup
        // from adding them twice.
        probe.id = kId2;
        probe.resolve(ById);
        if (probe.name != QStringLiteral("Id2")) {
            ElectricalInfo::add(kVg, QStringLiteral("Vg"), QStringLiteral("V"));
            ElectricalInfo::add(kId1, QStringLiteral("Id1"), QStringLiteral("A"));
            ElectricalInfo::add(kId2, QStringLiteral("Id2"), QStringLiteral("A"));
        }
        xy = makeXY({0, 1, 2, 3, 4}, 1);
    }
    void TearDown() override { Zp2dTest::freeAllSlots(); }

    // The point count follows x: a shorter x cuts the two current curves, a longer one pads them
    // with zeros, so seven points give Id1 = 0,2,1,3,0,0,0. Both curves are always stored and
    // assigned, and the curves argument only sets how many of them the plot counts, which lets a
    // test raise yCount later.
    std::unique_ptr<Plot> makeXY(std::vector<double> x, int curves)
    {
        std::vector<double> id1 = {0, 2, 1, 3, 0};
        std::vector<double> id2 = {0, 1, 0, 1, 0};
        id1.resize(x.size());
        id2.resize(x.size());
        Zp2dTest::SlotBuilder b;
        b.loadType(KTFLoadUserData).biasSet({kVg, kId1, kId2}, {x, id1, id2});
        auto plot = std::make_unique<Plot>();
        plot->setType(PlotTypeXY);
        plot->addLevel(b.slot(), QStringLiteral("iv.dat"));
        plot->display.xy.cart.xQuantity = kVg;
        plot->display.xy.cart.yQuantity[0] = kId1;
        plot->display.xy.cart.yQuantity[1] = kId2;
        plot->display.xy.cart.yCount = curves;
        return plot;
    }
    // Scanning comes after the plot is set because it reads the curves. The returned core still
    // refers to the plot passed in, so keep that plot alive as long as the core is used.
    IntegrateCore core(const Plot& plot)
    {
        IntegrateCore c;
        c.setPlot(&plot);
        c.scanFeatures();
        return c;
    }

    std::unique_ptr<Plot> xy;
    Zp2dTest::MessageRecorder messages;
};

TEST_F(IntegrateTest, FeaturesOfOneAndTwoCurves)
{
    // Id2 turns at points 1, 2 and 3 just as Id1 does, so the second curve must not add duplicate
    // entries: five features are expected both times. The pairs are point and type, with 4 at the
    // first point, 5 at the last, 2 for a maximum and 1 for a minimum.
    for (int curves : {1, 2}) {
        xy->display.xy.cart.yCount = curves;
        IntegrateCore c = core(*xy);
        std::vector<std::pair<int, int>> got;
        for (const IntegrateCore::Feature& f : c.features())
            got.emplace_back(f.point, f.type);
        EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 4}, {1, 2}, {2, 1}, {3, 2}, {4, 5}})) << curves;
        EXPECT_EQ(c.options, IntegrateCore::DrawArea);
        EXPECT_EQ(c.lineFeature(0), 0);
        EXPECT_EQ(c.lineFeature(1), 1);
    }
    IntegrateCore c = core(*xy);
    // Row 0 is the heading, so feature i is found in row i + 1, and the printed number also counts
    // from 1.
    const QStringList rows = c.listRows();
    EXPECT_EQ(rows[0], QStringLiteral(" #    X COORD   TYPE"));
    EXPECT_EQ(rows[2], QStringLiteral(" 2          1 : Maximum"));
    c.options |= IntegrateCore::ListWithY;
    EXPECT_EQ(c.listRows()[3], QStringLiteral(" 3          2          1 : Minimum"));
}

TEST_F(IntegrateTest, AreaTable)
{
    struct Case {
        int red, blue, curves, options;
        bool reversed;
        double area;
        const char* interval;
    };
    // Worked by trapezoids, Id1 gives 1 + 1.5 + 2 + 1.5 = 6 over the whole range. With two curves
    // the area lies between them: Id2 alone gives 4 x 0.5 = 2, and 6 - 2 = 4. Swapping red and
    // blue changes nothing, but x values that run downward turn the sign, which Absolute removes.
    // The interval is written low end first in all cases.
    const Case cases[] = {
        {0, 1, 1, 0, false, 1, "[0, 1]"},
        {0, 4, 1, 0, false, 6, "[0, 4]"},
        {4, 0, 1, 0, false, 6, "[0, 4]"},
        {0, 4, 2, 0, false, 4, "[0, 4]"},
        {0, 4, 1, 0, true, -6, "[0, 4]"},
        {0, 4, 1, IntegrateCore::Absolute, true, 6, "[0, 4]"},
        {2, 2, 1, 0, false, 0, "[2, 2]"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Plot> plot = c.reversed ? makeXY({4, 3, 2, 1, 0}, c.curves) : makeXY({0, 1, 2, 3, 4}, c.curves);
        IntegrateCore k = core(*plot);
        // Added to the options rather than assigned, so the default DrawArea stays on.
        k.options |= c.options;
        // Features sit on every point of these curves: feature i is point i.
        k.setLine(0, c.red);
        k.setLine(1, c.blue);
        EXPECT_DOUBLE_EQ(k.area(), c.area) << c.red << "/" << c.blue;
        EXPECT_EQ(k.intervalText(), QLatin1String(c.interval));
    }
    // Log of Y: the zeros take the log-zero value.
    Zp5d::Settings::CGeneral::instance().logZero().setValue(-3.0);
    IntegrateCore k = core(*xy);
    k.options |= IntegrateCore::LogY;
    k.setLine(1, 4);
    const double l2 = std::log10(2.0), l3 = std::log10(3.0);
    EXPECT_NEAR(k.area(), (-3 + l2) / 2 + (l2 + 0) / 2 + (0 + l3) / 2 + (l3 - 3) / 2, 1e-12);
    // The setting belongs to a shared instance, so it is put back before other tests can see the
    // changed value.
    Zp5d::Settings::CGeneral::instance().logZero().reset();
    EXPECT_TRUE(messages.lines.isEmpty());
    // Three curves: the box and 0.
    xy->display.xy.cart.yCount = 3;
    xy->display.xy.cart.yQuantity[2] = kId1;
    // A count of three is more than the area can be taken of. The result is 0 with exactly one
    // message, and the check above shows that none of the earlier cases had reported anything.
    EXPECT_EQ(core(*xy).area(), 0.0);
    EXPECT_EQ(messages.lines.size(), 1);
}

TEST_F(IntegrateTest, LabelTextAndSinglePointAndEmptyCurves)
{
    IntegrateCore k = core(*xy);
    k.setLine(1, 4);
    EXPECT_EQ(k.areaText(k.area()), QStringLiteral("6"));
    EXPECT_EQ(k.labelText(), QStringLiteral("Interval: [0, 4]   Area: 6"));

    // With one point both ends of the interval fall on it, so the width and the area are 0.
    std::unique_ptr<Plot> one = makeXY({2.5}, 1);
    IntegrateCore single = core(*one);
    ASSERT_EQ(single.features().size(), 1u);
    EXPECT_EQ(single.area(), 0.0);
    EXPECT_EQ(single.intervalText(), QStringLiteral("[2.5, 2.5]"));

    std::unique_ptr<Plot> none = makeXY({}, 1);
    IntegrateCore empty = core(*none);
    EXPECT_TRUE(empty.features().empty());
    EXPECT_EQ(empty.area(), 0.0);
    // With no features there is nothing to step to or stand on, so stepping and placing a line
    // must both be harmless, and the interval reads as zeros.
    empty.nextFeature(0);
    empty.setLine(1, 3);
    EXPECT_EQ(empty.intervalText(), QStringLiteral("[0, 0]"));
}

TEST_F(IntegrateTest, UserFeaturesInsertInPointOrderAndLinesFollow)
{
    std::unique_ptr<Plot> plot = makeXY({0, 1, 2, 3, 4, 5, 6}, 1); // Id1 padded with zeros
    IntegrateCore k = core(*plot);
    const size_t before = k.features().size();
    k.setLine(0, int(before) - 1); // the end point
    // The line is remembered by its point, since inserting a feature before it shifts its index by
    // one while the point must stay the same.
    const int endPoint = k.linePoint(0);
    // 4.4 rounds to point 4, which lies in the flat tail of padded zeros and was not a feature
    // until now. Type 6 marks it as added by hand.
    const int f = k.addFeature(k.nearestPoint(4.4), 6);
    EXPECT_EQ(k.features()[size_t(f)].point, 4);
    EXPECT_EQ(k.features()[size_t(f)].type, 6);
    EXPECT_EQ(k.linePoint(0), endPoint);
    EXPECT_EQ(k.addFeature(4, 1), f); // existing: not retyped
    EXPECT_EQ(k.features()[size_t(f)].type, 6);
    EXPECT_EQ(k.nearestFeature(3.9), f);
    EXPECT_EQ(k.nearestLine(6.0), 0);
    k.previousFeature(1);
    k.previousFeature(1);
    EXPECT_EQ(k.lineFeature(1), int(k.features().size()) - 1);
    k.nextFeature(1);
    EXPECT_EQ(k.lineFeature(1), 0);
}

TEST_F(IntegrateTest, CrossSectionInterfacesAndCentimetres)
{
    Plot mesh;
    mesh.setType(PlotTypeMesh);
    mesh.addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
    // The linear field is chosen before the cut is made, because the area expected at the end is
    // the integral of that field along the cut.
    mesh.display.mesh.contours[0].quantity = ToolsTest::kLinear;
    // A vertical cut through the interface at y = 0.5.
    std::unique_ptr<Plot> cut(makeCutPlot(mesh, {{0.6, 0.0}}, {{0.6, 1.0}}, KeyboardEntry));
    ASSERT_TRUE(cut);
    IntegrateCore k = core(*cut);
    EXPECT_EQ(k.options, IntegrateCore::DrawArea | IntegrateCore::Centimetres);
    // Without this flag the loop would pass even if the scan had found no interface at all. The
    // position is compared in the plot's own units, although the Centimetres option is on.
    bool interface = false;
    for (const IntegrateCore::Feature& f : k.features()) {
        if (f.type == 3) {
            interface = true;
            EXPECT_NEAR(k.xOf(f.point), 0.5, 1e-9);
        }
    }
    EXPECT_TRUE(interface);
    EXPECT_EQ(k.features().front().type, 4);
    // Linear field 2 x 0.6 + 3 y along y from 0 to 1, x in cm.
    k.setLine(0, 0);
    k.setLine(1, int(k.features().size()) - 1);
    // The area has to come out without anything being written to stderr, so the stream is captured
    // just around the call.
    testing::internal::CaptureStderr();
    EXPECT_NEAR(k.area(), (1.2 + 1.5) / 10000.0, 1e-12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    cut->removeAllLevels();
    mesh.removeAllLevels();
}

} // namespace
