/*
 * Tests the dial widget, the line readouts and the core that keeps the marker, the cursors and the
 * two lines. The core needs no window: the fixture fills an xy plot with known curves, attaches
 * the core to it, and the tests call its handlers and read its fields. The marker is kept as
 * indices of level, quantity and point, a cursor as a free world position, and a line joins the
 * marker to one cursor.
 */
#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/tools/hp4145core.h>
#include <zp2d/view/tools/hpdial.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>

#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace Zp2d;

namespace {

// The dial looks at the side that was hit, so x varies and y stays fixed.
QMouseEvent click(double x)
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(x, 40.0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
}

// The handler is protected in a widget; the using declaration makes it public, so that a test can
// send clicks without an event loop.
class TestDial : public HpDial {
public:
    using HpDial::mousePressEvent;
};

TEST(HpDial, ClicksStepAndWrap)
{
    TestDial dial;
    std::vector<int> steps;
    dial.setCallback([&](int s) { steps.push_back(s); });
    // x = 50.0 still counts as the left half and 50.5 as the right one. A left click at position 0
    // wraps to 7.
    QMouseEvent left = click(50.0);
    dial.mousePressEvent(&left);
    EXPECT_EQ(dial.position(), 7);
    QMouseEvent right = click(50.5);
    // Eight steps are one full turn, so the dial goes from 7 through 0 back to 7.
    for (int k = 0; k < 8; ++k)
        dial.mousePressEvent(&right);
    EXPECT_EQ(dial.position(), 7);
    EXPECT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0], -1);
    EXPECT_EQ(steps[1], 1);
    // The callback runs before the wrap: it sees every step, never 0.
    for (int s : steps)
        EXPECT_NE(s, 0);
    // A dial without a callback must take clicks as well.
    TestDial bare;
    bare.mousePressEvent(&right);
    EXPECT_EQ(bare.position(), 1);
    EXPECT_GE(bare.minimumWidth(), 110);
    bare.resize(110, 110);
    QImage image(110, 110, QImage::Format_ARGB32);
    image.fill(Qt::white);
    bare.render(&image);
    EXPECT_EQ(image.pixel(50, 0) & 0xffffff, 0u); // the outer ring's top
}

TEST(Hp4145Lines, ReadoutsAndLegendTexts)
{
    // From (0, 1) to (2, 5) the gradient is 4 / 2 = 2, y is 1 at x = 0, and y reaches 0 at x = -1
    // / 2.
    Hp4145LineTexts t = hp4145LineTexts({0, 1}, {2, 5});
    EXPECT_EQ(t.xIntercept, QStringLiteral("-0.5"));
    EXPECT_EQ(t.yIntercept, QStringLiteral("1"));
    EXPECT_EQ(t.gradient, QStringLiteral("2"));
    EXPECT_EQ(t.inverse, QStringLiteral("0.5"));
    EXPECT_EQ(hp4145LineLegend(0, {0, 1}, {2, 5}), QStringLiteral("LN1: y= 2x +1"));
    // The plus sign is fixed text and the number brings its own sign, hence "+-3".
    EXPECT_EQ(hp4145LineLegend(1, {0, -3}, {1, -1}), QStringLiteral("LN2: y= 2x +-3"));
    // Two equal points define no line: the four readouts are each "-", which join to "----", while
    // the legend shows zeros.
    t = hp4145LineTexts({1, 1}, {1, 1});
    EXPECT_EQ(t.xIntercept + t.yIntercept + t.gradient + t.inverse, QStringLiteral("----"));
    EXPECT_EQ(hp4145LineLegend(0, {1, 1}, {1, 1}), QStringLiteral("LN1: y= 0x +0"));
    // A horizontal line never crosses y = 0 and has no finite inverse, so these two show "-" and
    // the gradient is a real 0.
    t = hp4145LineTexts({0, 2}, {3, 2});
    EXPECT_EQ(t.xIntercept, QStringLiteral("-"));
    EXPECT_EQ(t.gradient, QStringLiteral("0"));
    EXPECT_EQ(t.inverse, QStringLiteral("-"));
    // Four significant digits: 123456 is rounded to 1.235e+05.
    EXPECT_EQ(hpNumber(123456), QStringLiteral("1.235e+05"));
    EXPECT_EQ(hpNumber(0.000001), QStringLiteral("1e-06"));
}

constexpr int kV = 8301;
constexpr int kI1 = 8302;
constexpr int kI2 = 8303;

// Two levels with two curves each over x = i: i * i and -i. The point index is also x, so a marker
// position can be checked by eye.
class Hp4145Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        ElectricalInfo::add(kV, QStringLiteral("V"), QStringLiteral("V"));
        ElectricalInfo::add(kI1, QStringLiteral("I1"), QStringLiteral("A"));
        ElectricalInfo::add(kI2, QStringLiteral("I2"), QStringLiteral("A"));
        plot.setType(PlotTypeXY);
        for (int level = 0; level < 2; ++level) {
            Zp2dTest::SlotBuilder b;
            // Five points against two, so that moving to the other level can leave the marker's
            // index beyond the end of the curve.
            const int n = level == 0 ? 5 : 2; // the second level's curve is shorter
            std::vector<double> x, a, c;
            for (int i = 0; i < n; ++i) {
                x.push_back(i);
                a.push_back(i * i);
                c.push_back(-i);
            }
            b.loadType(KTFLoadUserData).biasSet({kV, kI1, kI2}, {x, a, c});
            plot.addLevel(b.slot(), QStringLiteral("l%1").arg(level));
        }
        plot.display.xy.cart.xQuantity = kV;
        plot.display.xy.cart.yQuantity[0] = kI1;
        plot.display.xy.cart.yQuantity[1] = kI2;
        plot.display.xy.cart.yCount = 2;
        plot.width = 400;
        plot.height = 300;
        core.attach(&plot);
    }
    void TearDown() override { Zp2dTest::freeAllSlots(); }

    Plot plot;
    Hp4145Core core;
};

TEST_F(Hp4145Test, MarkerWrapsSkipsAndStaysInRange)
{
    QPointF at;
    // One step back from point 0 wraps to the last of the five, at (4, 4 * 4).
    core.moveMarker(-1);
    EXPECT_EQ(core.markerPoint, 4);
    ASSERT_TRUE(core.markerPosition(&at));
    EXPECT_EQ(at, QPointF(4, 16));
    core.moveMarker(1);
    EXPECT_EQ(core.markerPoint, 0);
    core.markerPoint = 4;
    core.skipCurve(); // quantity 1 of level 0
    core.skipCurve(); // quantity 0 of level 1: only two points there
    EXPECT_EQ(core.markerLevel, 1);
    EXPECT_EQ(core.markerPoint, 4);
    ASSERT_TRUE(core.markerPosition(&at)); // read at the last point, never past it
    // The index stays 4 but the position is read at the last point, index 1. Keeping the index
    // lets the marker return to point 4 on the longer curve.
    EXPECT_EQ(at, QPointF(1, 1));
    core.skipCurve();
    core.skipCurve();
    EXPECT_EQ(core.markerLevel, 0);
    EXPECT_EQ(core.markerQuantity, 0);
    EXPECT_EQ(core.markerPoint, 4);

    // A bias set without points, and a plot that is no xy graph.
    ktf_slot(plot.levels[0].slot)->tables.front()->rowCount = 0;
    core.markerLevel = 0;
    core.moveMarker(1);
    EXPECT_EQ(core.markerPoint, 0);
    EXPECT_FALSE(core.markerPosition(&at));
    Plot mesh;
    mesh.setType(PlotTypeMesh);
    core.attach(&mesh);
    core.moveMarker(1);
    core.skipCurve();
    EXPECT_FALSE(core.markerPosition(&at));
}

TEST_F(Hp4145Test, CursorHandlers)
{
    // There is room for four cursors; the fifth call changes nothing, and the newest cursor stays
    // selected.
    for (int k = 0; k < 5; ++k)
        core.createCursor();
    EXPECT_EQ(core.cursorCount, 4);
    EXPECT_EQ(core.selected, 3);
    core.deleteCursor();
    core.deleteCursor();
    EXPECT_EQ(core.cursorCount, 2);
    core.deleteCursor();
    EXPECT_FALSE(core.selectNextCursor()); // one cursor
    core.createCursor();
    core.createCursor();
    std::vector<int> order;
    for (int k = 0; k < 4; ++k) {
        core.selectNextCursor();
        order.push_back(core.selected);
    }
    // With three cursors the last one made, index 2, was selected, so the round begins again at 0.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    while (core.cursorCount > 0)
        core.deleteCursor();
    // Without cursors the selection is -1, and moves have to refuse instead of using it as an
    // index.
    EXPECT_EQ(core.selected, -1);
    EXPECT_FALSE(core.moveCursor(1, 0));

    // Moving toward an edge stops strictly inside the window.
    core.createCursor();
    WorldPoint lo, hi;
    plot.worldLimits(&lo, &hi, nullptr, 0, -1, false);
    for (int k = 0; k < 80; ++k)
        core.moveCursor(1, 1);
    EXPECT_LT(core.cursors[0].x, hi.x);
    EXPECT_LT(core.cursors[0].y, hi.y);
    // A step is a hundredth of the window. One more step would reach the edge, so the cursor
    // stopped at the last place inside it.
    EXPECT_GT(core.cursors[0].x + (hi.x - lo.x) / 100.0, hi.x - 1e-9);
    core.cursorToMarker();
    // The marker has not been moved and is at the first point of i * i, which is (0, 0).
    EXPECT_EQ(QPointF(core.cursors[0].x, core.cursors[0].y), QPointF(0, 0));
}

TEST_F(Hp4145Test, LinesThroughTheMarkerAndACursor)
{
    EXPECT_FALSE(core.toggleLine(0)); // no cursor
    core.createCursor();
    core.cursors[0].x = 2;
    core.cursors[0].y = 5;
    core.markerPoint = 1; // the marker at (1, 1)
    ASSERT_TRUE(core.toggleLine(0));
    EXPECT_FALSE(core.toggleLine(1)); // the selected cursor already drives line 1
    // Through (1, 1) and (2, 5) the gradient is 4 and y at x = 0 is 1 - 4 = -3.
    const Hp4145LineTexts t = core.lineTexts(0);
    EXPECT_EQ(t.gradient, QStringLiteral("4"));
    EXPECT_EQ(t.yIntercept, QStringLiteral("-3"));
    core.deleteCursor();
    // Deleting the cursor does not switch the line off. It stays on without a cursor, and its
    // texts are empty.
    EXPECT_TRUE(core.lines[0].on);
    EXPECT_EQ(core.cursorOfLine(0), -1);
    EXPECT_TRUE(core.lineTexts(0).gradient.isEmpty());
    // The check for a cursor comes first, so a line cannot even be switched off until there is a
    // cursor again.
    EXPECT_FALSE(core.toggleLine(0)); // no cursor left: nothing
    core.createCursor();
    EXPECT_TRUE(core.toggleLine(0)); // switches it off
    EXPECT_FALSE(core.lines[0].on);
}

} // namespace
