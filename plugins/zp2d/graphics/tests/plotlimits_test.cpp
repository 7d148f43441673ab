// Every pixel of a 2D plot is placed through the world limits and the
// mapping: a wrong margin or decade shifts every axis, a zero range divides
// by zero, a wrong truncation puts a curve one pixel off its tick, and a
// far zoom must never overflow the painter's integers.

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/geometry.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

constexpr int kVoltage = 1000101;
constexpr int kCurrent = 1004101;
constexpr int kOther = 1004102;

// The plots here belong to no view unless a test makes one; their size is set by hand, since
// without pixels there is no scale to check.
struct LimitsTest : ::testing::Test {
    // The registry as the test found it, put back after.
    Zp5d::Registry savedRegistry = Zp5d::registry();
    PluginFixture fixture;

    void SetUp() override
    {
        // Names of their own: the vocabulary is shared by the whole process.
        ElectricalInfo::add(kVoltage, QStringLiteral("Limits Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(kCurrent, QStringLiteral("Limits Current"), QStringLiteral("A"));
        ElectricalInfo::add(kOther, QStringLiteral("Limits Leakage"), QStringLiteral("A"));
        // The flag is true for quantity 5 and false for 100. The cross-section test relies on
        // this: the first is measured in decades and the second in plain values.
        ImpurityInfo::add(5, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
        ImpurityInfo::add(100, QStringLiteral("Potential"), QStringLiteral("V"), false, -1);
    }
    void TearDown() override { Zp5d::registry() = savedRegistry; }

    std::unique_ptr<Plot> plotOf(int type, int w = 800, int h = 600)
    {
        auto plot = std::make_unique<Plot>();
        plot->setType(type);
        plot->width = w;
        plot->height = h;
        return plot;
    }

    // An xy graph over a sweep of x with curves of the given columns.
    std::unique_ptr<Plot> graph(std::vector<double> x, std::vector<std::vector<double>> curves)
    {
        // The sweep is the first column and the curves follow it. There are ids for two curves, so
        // a test must not pass more.
        std::vector<int> ids{kVoltage};
        std::vector<std::vector<double>> columns{std::move(x)};
        const int curveIds[] = {kCurrent, kOther};
        for (size_t i = 0; i < curves.size(); ++i) {
            ids.push_back(curveIds[i]);
            columns.push_back(std::move(curves[i]));
        }
        SlotBuilder b;
        b.biasSet(ids, columns);
        auto plot = plotOf(PlotTypeXY);
        plot->addLevel(b.slot(), QString());
        plot->display.xy.cart.xQuantity = kVoltage;
        plot->display.xy.cart.yCount = int(curves.size());
        // Every curve starts on the left axis; tests that need a right axis or no side change
        // ySide afterwards.
        for (size_t i = 0; i < curves.size(); ++i) {
            plot->display.xy.cart.yQuantity[i] = curveIds[i];
            plot->display.xy.cart.ySide[i] = 0;
        }
        return plot;
    }
};

// A slot whose bounding box is exactly the points' (the data layer adds a
// margin to structures it reads).
int boxSlot(double x0, double y0, double x1, double y1)
{
    SlotBuilder b;
    b.points({{x0, y0}, {x1, y1}});
    KTFStructure* s = b.data();
    s->xMin = x0;
    s->yMin = y0;
    s->xMax = x1;
    s->yMax = y1;
    return b.slot();
}

// The scale is in pixels per world unit. The z members belong to the right axis of an xy graph.
struct Limits {
    WorldPoint min;
    WorldPoint max;
    WorldPoint scale;
};

// A scaleFilter of 0 takes the linear curves, 1 the logarithmic ones and 2 both. A side of 0 or 1
// picks the left or right axis and -1 takes the curves of both. With raw set, logarithmic curves
// give their plain values instead of decades.
Limits limitsOf(const Plot& plot, int scaleFilter = 2, int side = -1, bool raw = false)
{
    Limits l;
    plot.worldLimits(&l.min, &l.max, &l.scale, scaleFilter, side, raw);
    return l;
}

TEST_F(LimitsTest, SmithChartsAreFixed)
{
    auto plot = plotOf(PlotTypeXY);
    plot->display.xy.coordinates = 2;
    plot->limitsOn[0] = true; // user limits do not apply
    plot->limitMin[0] = 5;
    plot->limitMax[0] = 6;
    Limits l = limitsOf(*plot);
    EXPECT_EQ(l.min.x, -1.0);
    EXPECT_EQ(l.max.x, 1.0);
    EXPECT_EQ(l.min.y, -1.0);
    plot->display.xy.smith.show = 2;
    l = limitsOf(*plot);
    EXPECT_EQ(l.min.x, -1.0);
    EXPECT_EQ(l.max.x, 3.0);
    EXPECT_EQ(l.min.y, -2.0);
    EXPECT_EQ(l.max.y, 2.0);
    // Both ranges are 4 wide, so the scales differ only because the plot area is not square.
    EXPECT_NE(l.scale.x, l.scale.y);
    plot->display.xy.smith.show = 3;
    l = limitsOf(*plot);
    EXPECT_EQ(l.scale.x, l.scale.y);
    const Plot::Area a = plot->plotArea();
    // With equal scales the tighter direction decides, so that the chart still fits. The edges of
    // the area are inclusive, hence the + 1.
    EXPECT_DOUBLE_EQ(l.scale.x, std::min((a.right - a.left + 1) / 4.0, (a.bottom - a.top + 1) / 4.0));
}

TEST_F(LimitsTest, PolarLimitsAreTheLargestMagnitudeWithMargins)
{
    auto plot = graph({0, 1, 2}, {{1, -5, 3}});
    plot->display.xy.coordinates = 1;
    // The curve reaches 1, 5 and 3 in magnitude, so both axes start from -5 .. 5. With a range of
    // 10 the margins are 1 below and 1.1 above, which gives -6 and 6.1.
    plot->display.xy.polar.radius = {kCurrent, -1, -1, -1};
    const Limits l = limitsOf(*plot);
    EXPECT_NEAR(l.min.x, -6.0, 1e-12);
    EXPECT_NEAR(l.max.x, 6.1, 1e-12);
    EXPECT_NEAR(l.min.y, -6.0, 1e-12);
    EXPECT_NEAR(l.max.y, 6.1, 1e-12);
    plot->display.xy.polar.show = 1;
    const Limits equal = limitsOf(*plot);
    EXPECT_EQ(equal.scale.x, equal.scale.y);
}

TEST_F(LimitsTest, MeshBoundsKeepTheirSideOfZero)
{
    SlotBuilder flat;
    // Both points are the same, so neither direction has a range. Around x = 0 it becomes -1 .. 1,
    // while y = 2 is stretched to zero and becomes 0 .. 2.
    flat.points({{0, 2}, {0, 2}});
    auto plot = plotOf(PlotTypeMesh);
    plot->addLevel(flat.slot(), QString());
    Limits l = limitsOf(*plot);
    EXPECT_EQ(l.min.x, -1.0);
    EXPECT_EQ(l.max.x, 1.0);
    EXPECT_EQ(l.min.y, 0.0);
    EXPECT_EQ(l.max.y, 2.0);

    // The boxes are joined before an empty range is widened: x is 0 in one level and -3 in the
    // other, which gives -3 .. 0. Widening the first level by itself would have left 1 as the
    // maximum.
    plot->addLevel(boxSlot(-3, -1, -3, 4), QString());
    l = limitsOf(*plot);
    EXPECT_EQ(l.min.x, -3.0);
    EXPECT_EQ(l.max.x, 0.0);
    EXPECT_EQ(l.min.y, -1.0);
    EXPECT_EQ(l.max.y, 4.0);
    const Plot::Area a = plot->plotArea();
    EXPECT_DOUBLE_EQ(l.scale.x, (a.right - a.left + 1) / 3.0);

    // Equal user limits are widened instead of dividing by zero.
    plot->limitsOn[0] = true;
    plot->limitMin[0] = plot->limitMax[0] = 2.0;
    l = limitsOf(*plot);
    // The value 2 is widened by a tenth of itself in each direction.
    EXPECT_NEAR(l.min.x, 1.8, 1e-12);
    EXPECT_NEAR(l.max.x, 2.2, 1e-12);
    EXPECT_TRUE(std::isfinite(l.scale.x));
}

TEST_F(LimitsTest, PlotsWithoutLevelsOrTypeOrArea)
{
    auto plot = plotOf(PlotTypeMesh);
    Limits l = limitsOf(*plot);
    // The mesh falls back to -1 .. 1 as it is, whereas the graph below adds its margins to the
    // same range: 0.2 below and 0.22 above.
    EXPECT_EQ(l.min.x, -1.0);
    EXPECT_EQ(l.max.y, 1.0);
    auto graphPlot = plotOf(PlotTypeXY);
    l = limitsOf(*graphPlot);
    EXPECT_NEAR(l.min.x, -1.2, 1e-12);
    EXPECT_NEAR(l.max.x, 1.22, 1e-12);

    Plot none;
    // A plot without a type is reported on stderr; the text is caught here so that the test can
    // see that something was said.
    testing::internal::CaptureStderr();
    l = limitsOf(none);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(l.min.z, -1.0);
    EXPECT_EQ(l.max.z, 1.0);
    EXPECT_EQ(l.scale.z, 1.0);

    // Before the first resize the plot area has no pixels: no scale.
    auto small = plotOf(PlotTypeMesh, 0, 0);
    l = limitsOf(*small);
    // A scale of 0 marks an area without pixels, so whoever divides by the scale has to check it
    // first.
    EXPECT_EQ(l.scale.x, 0.0);
    EXPECT_EQ(l.scale.y, 0.0);
}

TEST_F(LimitsTest, CartesianMarginsLogarithmsSidesAndShifts)
{
    // The first curve is linear with 2 .. 4 and the second becomes logarithmic with 1e-3 .. 1e-1.
    // The filter can therefore pick either one alone.
    auto plot = graph({0, 10}, {{2, 4}, {1e-3, 1e-1}});
    plot->display.xy.cart.yScale = 2;
    plot->display.xy.cart.yLog[1] = 1;
    // Linear only: 0 .. 10 by 0.1 r below and 0.11 r above.
    Limits l = limitsOf(*plot, 0);
    EXPECT_NEAR(l.min.x, -1.0, 1e-12);
    EXPECT_NEAR(l.max.x, 11.1, 1e-12);
    EXPECT_NEAR(l.min.y, 2.0 - 0.2, 1e-12);
    EXPECT_NEAR(l.max.y, 4.0 + 0.22, 1e-12);
    // Logarithmic only: decades -3 .. -1, padded, then whole decades.
    l = limitsOf(*plot, 1);
    // The padding turns -3 .. -1 into -3.2 .. -0.78, and rounding outward then gives -4 and 0.
    EXPECT_EQ(l.min.y, -4.0);
    EXPECT_EQ(l.max.y, 0.0);
    // Raw values of the logarithmic curve.
    l = limitsOf(*plot, 1, -1, true);
    EXPECT_NEAR(l.max.y, 0.1 + 0.11 * (0.1 - 0.001) + 0.0, 1e-3);

    // The right axis fills z and its own scale; Y2 user limits change z only.
    plot->display.xy.cart.ySide[1] = 1;
    plot->limitsOn[2] = true;
    plot->limitMin[2] = -7;
    plot->limitMax[2] = 3;
    // Only the second curve is on the right, so the results land in z and the y scale stays 0. The
    // range -7 .. 3 spans 10 units.
    l = limitsOf(*plot, 2, 1);
    EXPECT_EQ(l.min.z, -7.0);
    EXPECT_EQ(l.max.z, 3.0);
    EXPECT_EQ(l.scale.y, 0.0);
    const Plot::Area a = plot->plotArea();
    EXPECT_DOUBLE_EQ(l.scale.z, (a.bottom - a.top + 1) / 10.0);
    l = limitsOf(*plot, 0, 0);
    EXPECT_NEAR(l.min.y, 1.8, 1e-12);

    // A logarithmic x rounds outward to whole decades.
    plot->display.xy.cart.xLog = 1;
    l = limitsOf(*plot, 0, 0);
    EXPECT_EQ(l.min.x, -1.0);
    // The upper end 10 is decade 1; its margin carries it past 1, and so it rounds up to 2. The
    // sweep also holds a 0, which has no logarithm, and the lower end must still be finite.
    EXPECT_EQ(l.max.x, 2.0);

    // Each curve's range goes through its own shift formula.
    plot->display.xy.cart.xLog = 0;
    // The formulas are stored under the name of the curve's quantity. The margins are added after
    // the shift: y runs from 20 to 40, so they are 2 and 2.2. The other curve is left out by the
    // filter and the side; its unshifted x of 0 would otherwise pull the minimum down.
    fixture.plugin->monitor()->shiftTable->add(plot.get(), QStringLiteral("Limits Current"), QStringLiteral("x+100"),
                                               QStringLiteral("y*10"));
    l = limitsOf(*plot, 0, 0);
    EXPECT_NEAR(l.min.x, 99.0, 1e-9); // 100 .. 110 padded
    EXPECT_NEAR(l.min.y, 20.0 - 2.0, 1e-9);
    EXPECT_NEAR(l.max.y, 40.0 + 2.2, 1e-9);
}

TEST_F(LimitsTest, CrossSectionsRoundLogarithmicQuantitiesToDecades)
{
    SlotBuilder b;
    b.points({{0, 0}, {2, 0}}).nodes(0).quantity(5, {2e15, 3e17}).quantity(100, {-0.5, 0.7});
    auto plot = plotOf(PlotTypeXSection);
    plot->addLevel(b.slot(), QString());
    plot->display.xsection.quantities = {5};
    plot->display.xsection.quantityCount = 1;
    Limits l = limitsOf(*plot);
    // The values lie between the decades 15.3 and 17.5 and round outward to 15 and 18, with no
    // margin on top. The x range gets none either.
    EXPECT_EQ(l.min.y, 15.0);
    EXPECT_EQ(l.max.y, 18.0);
    EXPECT_EQ(l.min.x, 0.0);
    EXPECT_EQ(l.max.x, 2.0);
    plot->display.xsection.quantities = {5, 100};
    plot->display.xsection.quantityCount = 2;
    // The filter drops the logarithmic quantity, which leaves -0.5 .. 0.7. The range is 1.2, so
    // the margins are 0.12 and 0.132.
    l = limitsOf(*plot, 0);
    EXPECT_NEAR(l.min.y, -0.62, 1e-12);
    EXPECT_NEAR(l.max.y, 0.832, 1e-12);
    plot->display.xsection.quantityCount = 0;
    l = limitsOf(*plot);
    // With no quantity to measure, y falls back to 0 .. 1 with the usual margins.
    EXPECT_NEAR(l.min.y, -0.1, 1e-12);
    EXPECT_NEAR(l.max.y, 1.11, 1e-12);
}

TEST_F(LimitsTest, StatisticsAndTables)
{
    // The extents of a statistics plot come from a function in the registry, so a fixed answer is
    // enough here and no data is needed.
    Zp5d::registry().provide<PlotStatsExtentsKind>([](const Plot&, int, WorldPoint* min, WorldPoint* max) {
        *min = {1.0, 0.0, 0.0};
        *max = {5.0, 20.0, 0.0};
    });
    auto bars = plotOf(PlotTypeStats);
    Limits l = limitsOf(*bars);
    EXPECT_EQ(l.min.y, 0.0);
    // Bars stand on zero, so there is no margin below them; above, a tenth of the height 20 is
    // added.
    EXPECT_NEAR(l.max.y, 22.0, 1e-12);
    EXPECT_EQ(l.min.x, 1.0);
    EXPECT_EQ(l.max.x, 5.0);
    bars->display.stats.chart = 1;
    l = limitsOf(*bars);
    // This kind of chart does not use the extents and gets the padded -1 .. 1 instead.
    EXPECT_NEAR(l.min.x, -1.2, 1e-12);

    SlotBuilder table;
    table.data()->columns = std::make_unique<KTFColumns>();
    table.data()->columns->columns = std::make_unique<std::vector<KTFColumn>>();
    for (auto [name, a, b] : {std::tuple<const char*, double, double>{"in", 2, 4}, {"out", -1, 1}}) {
        KTFColumn c;
        c.name = QLatin1String(name);
        c.cells = {{0, a, true}, {1, b, true}};
        c.cellCount = 2;
        table.data()->columns->columns->push_back(c);
    }
    auto hrx = plotOf(PlotTypeHrx);
    hrx->addLevel(table.slot(), QString());
    hrx->display.hrx.oneD.xName = QStringLiteral("in");
    hrx->display.hrx.oneD.yNames[0] = QStringLiteral("out");
    hrx->display.hrx.oneD.yCount = 1;
    l = limitsOf(*hrx);
    // The input column runs from 2 to 4, which gives margins of 0.2 and 0.22.
    EXPECT_NEAR(l.min.x, 1.8, 1e-12);
    EXPECT_NEAR(l.max.x, 4.22, 1e-12);
    // With custom colours the limits are exactly the range of the data: the margins disappear and
    // the user limits 10 .. 20 are not applied.
    hrx->display.hrx.useCustomColours = true;
    hrx->limitsOn[0] = true;
    hrx->limitMin[0] = 10;
    hrx->limitMax[0] = 20;
    l = limitsOf(*hrx);
    EXPECT_EQ(l.min.x, 2.0);
    EXPECT_EQ(l.max.x, 4.0);
    EXPECT_EQ(l.min.y, -1.0);
}

TEST_F(LimitsTest, ChartCells)
{
    auto plot = plotOf(PlotTypeStats);
    plot->display.stats.chart = 1; // world -1.2 .. 1.22 both ways
    const Limits l = limitsOf(*plot);
    struct Case {
        // Cells are numbered along the rows. Index 3 of 9 starts the second row of a 3 by 3 grid,
        // a tenth chart opens a fourth row, and two charts stand in a single column.
        int i, n, column, row, columns, rows;
    } cases[] = {{0, 9, 0, 0, 3, 3}, {3, 9, 0, 1, 3, 3}, {8, 9, 2, 2, 3, 3}, {9, 10, 0, 3, 3, 4}, {1, 2, 0, 1, 1, 2}};
    for (const Case& c : cases) {
        WorldPoint origin;
        WorldPoint size;
        ASSERT_TRUE(plot->chartCell(c.i, c.n, &origin, &size));
        EXPECT_DOUBLE_EQ(size.x, (l.max.x - l.min.x) / c.columns) << c.n;
        EXPECT_DOUBLE_EQ(size.y, (l.max.y - l.min.y) / c.rows) << c.n;
        EXPECT_DOUBLE_EQ(origin.x, l.min.x + c.column * size.x) << c.i;
        EXPECT_DOUBLE_EQ(origin.y, l.min.y + c.row * size.y) << c.i;
    }
    WorldPoint origin{5, 5, 5};
    // No charts means no cell: the call fails, sets the origin to zero and must accept a null
    // size.
    EXPECT_FALSE(plot->chartCell(0, 0, &origin, nullptr));
    EXPECT_EQ(origin.x, 0.0);
}

// ---- mapping

TEST_F(LimitsTest, CornersMapToTheAreaAndReversalMirrors)
{
    auto plot = plotOf(PlotTypeMesh);
    plot->addLevel(boxSlot(0, 0, 4, 2), QString());
    const Plot::Area a = plot->plotArea();
    const int w = a.right - a.left + 1;
    const int h = a.bottom - a.top + 1;
    QPoint p;
    grf_worldToDevicePoint(QPointF(0, 0), &p, *plot, 2);
    // The lowest world y lands on the top edge, so device y grows with world y as long as the axis
    // is not flipped.
    EXPECT_EQ(p, QPoint(a.left, a.top));
    QPolygon polygon(1);
    grf_worldToDeviceArray(std::vector<QPointF>{{4, 2}}.data(), polygon, 1, *plot, 2, -1);
    // The upper world corner lands one pixel past the inclusive right and bottom edges, because w
    // and h count the pixels.
    EXPECT_EQ(polygon[0], QPoint(a.left + w, a.top + h));
    plot->axisFlipped[0] = true;
    plot->axisFlipped[1] = true;
    grf_worldToDevicePoint(QPointF(0, 0), &p, *plot, 2);
    // Flipping both axes sends the lower corner to where the upper one was.
    EXPECT_EQ(p, QPoint(a.left + w, a.top + h));
    QPoint shortPoint;
    const QPointF far(0, 0);
    grf_worldToDeviceShort(&far, 1, &shortPoint, *plot);
    EXPECT_EQ(shortPoint, p);
}

TEST_F(LimitsTest, PointsOfAnXyGraphMapAsItsCurvesAreDrawn)
{
    // Curves without a side (-1, what a new xy graph gets) are drawn with the
    // limits of all curves, and so is a single point: a tool's marker on a
    // curve lies on it. With curves on both sides the point takes the left
    // axis's limits, as the left curves do.
    const struct {
        int sides[2];
        bool mixed;
        int drawnSide;
    } cases[] = {
        {{-1, -1}, false, -1},
        {{0, 0}, false, -1},
        {{0, 1}, true, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sides[0]);
        // The second curve reaches ten times as high as the first, so a point mapped with the
        // limits of the wrong side would land far off its curve.
        auto plot = graph({0, 10}, {{2, 4}, {20, 40}});
        plot->display.xy.cart.ySide[0] = k.sides[0];
        plot->display.xy.cart.ySide[1] = k.sides[1];
        ASSERT_TRUE(plot->monitor);
        if (k.mixed)
            plot->monitor->registerMixedAxis(plot.get(), 0, 0);
        const GrfMapping drawn(*plot, 2, k.drawnSide);
        for (const QPointF world : {QPointF(0, 2), QPointF(5, 3), QPointF(10, 4)}) {
            QPoint p;
            grf_worldToDevicePoint(world, &p, *plot, 2);
            QPolygon curve(1);
            grf_worldToDeviceArray(&world, curve, 1, *plot, 2, k.drawnSide);
            EXPECT_EQ(p, drawn.point(world.x(), world.y()));
            // The single point and the polygon form may truncate differently; the bound leaves
            // room for one pixel in each direction.
            EXPECT_LE((p - curve[0]).manhattanLength(), 2);
        }
        // The plot dies at the end of this round, so the monitor must not keep its pointer.
        if (k.mixed)
            plot->monitor->unregisterMixedAxis(plot.get());
    }
}

TEST_F(LimitsTest, EqualScalesExceptOnCrossSections)
{
    // The box is ten times as wide as it is high, so the two scales differ clearly unless this
    // setting makes them equal.
    Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().setValue(1);
    const int slot = boxSlot(0, 0, 10, 1);
    for (int type : {PlotTypeMesh, PlotTypeXSection}) {
        auto plot = plotOf(type);
        plot->addLevel(slot, QString());
        plot->setZoom({0, 0}, {2, 3});
        const Limits l = limitsOf(*plot);
        const GrfMapping m(*plot, 2, -1);
        if (type == PlotTypeMesh) {
            EXPECT_EQ(m.sx, std::min(l.scale.x, l.scale.y));
            EXPECT_EQ(m.sy, m.sx);
            // With equal scales the zoom must be equal too, or the shape would be distorted again:
            // the smaller of 2 and 3 is used for both. The cross-section keeps its 3 in y.
            EXPECT_EQ(m.zoomX, 2.0);
            EXPECT_EQ(m.zoomY, 2.0);
        } else {
            EXPECT_EQ(m.sx, l.scale.x);
            EXPECT_EQ(m.sy, l.scale.y);
            EXPECT_EQ(m.zoomY, 3.0);
        }
    }
}

TEST_F(LimitsTest, FarPointsClampInPolygonsAndVanishAsPoints)
{
    auto plot = plotOf(PlotTypeMesh);
    plot->addLevel(boxSlot(0, 0, 1, 1), QString());
    const GrfMapping m(*plot, 2, -1);
    // World x that lands at device 20000, and exactly at -16384.
    const double at20000 = (20000 - m.left) / m.sx;
    double atLimit = (-16384 - m.left) / m.sx;
    // Rounding in the division can miss the limit by a few units in the last place. The first loop
    // steps down to the limit or just below it and the second steps back up, one representable
    // number at a time; the counters keep either from running on for ever.
    for (int i = 0; i < 1000 && m.deviceX(atLimit) > -16384.0; ++i)
        atLimit = std::nextafter(atLimit, -1e9);
    for (int i = 0; i < 1000 && m.deviceX(atLimit) < -16384.0; ++i)
        atLimit = std::nextafter(atLimit, 1e9);
    QPolygon polygon(3);
    const QPointF world[3] = {{at20000, 0.5}, {1e300, -1e300}, {std::nan(""), 0.5}};
    grf_worldToDeviceArray(world, polygon, 3, *plot, 2, -1);
    // A polygon keeps a far point at the device limit, so that the line towards it is still drawn.
    // A NaN becomes 0.
    EXPECT_EQ(polygon[0].x(), 16384);
    EXPECT_EQ(polygon[1], QPoint(16384, -16384));
    EXPECT_EQ(polygon[2].x(), 0);
    QPoint p;
    grf_worldToDevicePoint(QPointF(at20000, 0.5), &p, *plot, 2);
    // For a single point an x out of range becomes 0 instead, and y keeps its own value.
    EXPECT_EQ(p.x(), 0);
    EXPECT_NE(p.y(), 0);
    grf_worldToDevicePoint(QPointF(atLimit, 0.5), &p, *plot, 2);
    EXPECT_EQ(m.deviceX(atLimit), -16384.0);
    // The limit itself already counts as outside for a single point, although a polygon still
    // accepts it.
    EXPECT_EQ(p.x(), 0);
    grf_worldToDevicePoint(QPointF(1e300, 1e300), &p, *plot, 2);
    EXPECT_EQ(p, QPoint(0, 0));
    EXPECT_EQ(grf_deviceCoord(-1e300), -16384);
    // Inside the range the fraction is cut off, not rounded.
    EXPECT_EQ(grf_deviceCoord(16383.9), 16383);
}

namespace {

// The polygon form in its steps in doubles: truncated, the corner added,
// clamped, NaN as 0.
QPoint polygonReference(const GrfMapping& m, double x, double y)
{
    auto coord = [](double v) {
        // Turning a NaN or a double beyond the range of int into an int is undefined, so the NaN
        // test and the clamp must both come before the conversion.
        return std::isnan(v) ? 0 : int(std::clamp(v, -16384.0, 16384.0));
    };
    // The truncation comes before the corner is added, and the order matters left of the corner:
    // with a corner at 50, an offset of -0.5 gives 50 this way, but 49 if the sum were truncated.
    const double dx = std::trunc(((x - m.xMin) * m.sx - m.zoomX0 * m.width) * m.zoomX);
    const double dy = std::trunc(((y - m.yMin) * m.sy - m.zoomY0 * m.height) * m.zoomY);
    return QPoint(coord(m.reversedX ? m.width + m.left - dx : dx + m.left),
                  coord(m.reversedY ? m.height + m.top - dy : dy + m.top));
}

} // namespace

// The plot's axes reversed by turns and a random zoom, and its mapping.
GrfMapping randomView(Plot& plot, int i, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Four successive values of i go through the four combinations of flipped axes.
    plot.axisFlipped[0] = i % 2 == 1;
    plot.axisFlipped[1] = i % 4 >= 2;
    plot.zoomOffset = {0.5 * unit(random), 0.5 * unit(random)};
    plot.zoomFactor = {1.0 + 99.0 * unit(random), 1.0 + 99.0 * unit(random)};
    return GrfMapping(plot, 2, -1);
}

TEST_F(LimitsTest, PolygonPointsOneByOneAndALevelAtOnceAreTheStepsInDoubles)
{
    auto plot = plotOf(PlotTypeMesh, 640, 480);
    plot->addLevel(boxSlot(-3, 0.5, 7, 1.5), QString());
    // A fixed seed makes a failing round come back in the next run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    for (int i = 0; i < 40; ++i) {
        const GrfMapping m = randomView(*plot, i, random);
        // Every third round has no shift, so the plain case is covered as well.
        const double shift = i % 3 == 0 ? 0.0 : 0.25 * (unit(random) - 0.5);
        // World x and y landing on, just beside and half a pixel from pixel
        // borders, around the device limit, beyond 2^31 pixels, and not
        // numbers at all.
        std::vector<double> xs, ys;
        for (double device : {0.0, 0.5, -0.5, 1.0, -1.0, 16383.0, 16384.5, -16384.5, 3e9, -3e9, 1e300}) {
            // The mapping solved for x, with device counted before the corner is added. The shift
            // is taken off here because the batch adds it again; y has none.
            const double x = m.xMin + (device / m.zoomX + m.zoomX0 * m.width) / m.sx - shift;
            const double y = m.yMin + (device / m.zoomY + m.zoomY0 * m.height) / m.sy;
            for (double step : {-1.0, 0.0, 1.0}) {
                // A step of 0 gives x itself, and the other two give its nearest neighbours below
                // and above. For huge values x + step is x again, so the three are the same.
                xs.push_back(std::nextafter(x, x + step));
                ys.push_back(std::nextafter(y, y + step));
            }
        }
        const double denormal = std::numeric_limits<double>::denorm_min();
        for (double v : {inf, -inf, nan, 1e308, -1e308, -0.0, denormal, -denormal,
                         std::numeric_limits<double>::min()}) {
            xs.push_back(v);
            ys.push_back(v);
        }
        for (int k = 0; k < 200; ++k) {
            // The factor runs from -2.5 to 7.5 widths of the zoomed view, so these points fall
            // inside it as well as to either side.
            xs.push_back(m.xMin + 10.0 * (unit(random) - 0.25) * m.width / (m.sx * m.zoomX));
            ys.push_back(m.yMin + 10.0 * (unit(random) - 0.25) * m.height / (m.sy * m.zoomY));
        }
        std::vector<KTFPoint> points;
        // There are 242 values of each kind, and 7 shares no factor with 242, so each y is used
        // exactly once. Special x values thereby also meet ordinary y values, and the pairs change
        // from round to round.
        for (size_t a = 0; a < xs.size(); ++a)
            points.push_back({xs[a], ys[(a * 7 + size_t(i)) % ys.size()]});
        std::vector<QPoint> batch(points.size());
        m.polygonPoints(points.data(), points.size(), shift, batch.data());
        for (size_t a = 0; a < points.size(); ++a) {
            // The single form takes an x that is already shifted, while the batch is given the
            // shift and adds it itself.
            const double x = points[a].x + shift;
            const QPoint expected = polygonReference(m, x, points[a].y);
            ASSERT_EQ(m.polygonPoint(x, points[a].y), expected) << i << " " << a << " " << x << " " << points[a].y;
            ASSERT_EQ(batch[a], expected) << i << " " << a << " " << x << " " << points[a].y;
        }
        // Runs shorter than two vector steps and one more, from every start
        // modulo a step: each into memory of its own length, so that a point
        // written or read past the run shows.
        for (size_t from = 0; from < 4; ++from) {
            // A length of 0 is included because both vectors are then empty and nothing may be
            // read or written.
            for (size_t n = 0; n <= 5; ++n) {
                const std::vector<KTFPoint> run(points.begin() + long(from), points.begin() + long(from + n));
                std::vector<QPoint> out(n);
                m.polygonPoints(run.data(), n, shift, out.data());
                for (size_t a = 0; a < n; ++a)
                    ASSERT_EQ(out[a], batch[from + a]) << i << " from " << from << " length " << n << " at " << a;
            }
        }
    }
}

TEST_F(LimitsTest, TheInverseReturnsThePointWithinAPixel)
{
    const int slot = boxSlot(-3, 0.5, 7, 1.5);
    auto plot = plotOf(PlotTypeMesh, 640, 480);
    plot->addLevel(slot, QString());
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 400; ++i) {
        const GrfMapping m = randomView(*plot, i, random);
        // A world point inside the zoomed view.
        const double x = m.xMin + (plot->zoomOffset.x * m.width + unit(random) * m.width / m.zoomX) / m.sx;
        // The zoom offset is a fraction of the plot width or height, and the view shows 1 / zoom
        // of that extent. A random fraction of it therefore stays inside the view.
        const double y = m.yMin + (plot->zoomOffset.y * m.height + unit(random) * m.height / m.zoomY) / m.sy;
        QPoint d;
        grf_worldToDevicePoint(QPointF(x, y), &d, *plot, 2);
        QPointF w;
        grf_deviceToWorld(d, &w, *plot, 2, -1, false);
        // The size of one device pixel in world units. Truncation can lose up to a whole pixel, so
        // this is the tightest fair bound; the factor below just absorbs rounding.
        const double pixelX = 1.0 / (m.sx * m.zoomX);
        const double pixelY = 1.0 / (m.sy * m.zoomY);
        EXPECT_LE(std::fabs(w.x() - x), pixelX * 1.000001) << i;
        EXPECT_LE(std::fabs(w.y() - y), pixelY * 1.000001) << i;
    }
    // Zero zoom factors and scales are guarded.
    auto flat = plotOf(PlotTypeMesh, 0, 0);
    flat->addLevel(slot, QString());
    // Both divisors of the inverse are now 0. What it returns is left open as long as it is
    // finite.
    flat->zoomFactor = {0.0, 0.0};
    QPointF w;
    grf_deviceToWorld(QPoint(5, 5), &w, *flat, 2, -1, false);
    EXPECT_TRUE(std::isfinite(w.x()) && std::isfinite(w.y()));
}

TEST_F(LimitsTest, StripPointsLieInTheBandBelowThePlot)
{
    auto plot = plotOf(PlotTypeMesh);
    plot->addLevel(boxSlot(0, 0, 1, 1), QString());
    const int m = plot->bottomMargin();
    QPoint p;
    grf_worldToStripPoint(QPointF(0, 0), &p, *plot);
    // The world origin lands at the left margin, two bottom margins above the lower edge of the
    // plot.
    EXPECT_EQ(p, QPoint(plot->leftMargin(), plot->height - 2 * m));
    grf_worldToStripPoint(QPointF(1e9, 0), &p, *plot);
    // A point too far away becomes (0, 0) here too, as it does for a single point in the plot.
    EXPECT_EQ(p, QPoint(0, 0));
}

TEST_F(LimitsTest, LevelPointsGoThroughTheShiftFormulaAfterTheLevelShift)
{
    Zp5d::Settings::CTools::instance().cutXAxis().setValue(1);
    Plot source;
    SlotBuilder b;
    b.title(QStringLiteral("cut")).points({{1, 0}, {2, 0}});
    auto plot = plotOf(PlotTypeXSection);
    plot->addLevel(b.slot(), QString());
    plot->display.xsection.source = &source;
    plot->display.xsection.offset = 0.5;
    EXPECT_EQ(xsec_levelshift(*plot, 0), 0.5);
    fixture.plugin->monitor()->shiftTable->add(plot.get(), QStringLiteral("cut"), QStringLiteral("x*2"), QString());
    plot->transformData();
    ASSERT_EQ(plot->levels[0].devicePointCount, 2);
    QPolygon expected(2);
    // The level shift comes first: (1 + 0.5) * 2 is 3 and (2 + 0.5) * 2 is 5. The other order
    // would give 2.5 and 4.5.
    const QPointF shifted[2] = {{3.0, 0.0}, {5.0, 0.0}};
    grf_worldToDeviceArray(shifted, expected, 2, *plot, 2, -1);
    EXPECT_EQ(plot->levels[0].devicePoints, expected);

    Zp5d::Settings::CTools::instance().cutXAxis().setValue(2);
    SlotBuilder interface;
    interface.points({{4, 0}, {6, 0}, {7, 0}}).nodes(0);
    interface.data()->nodeValues[1].push_back(interface.data()->nodeValues[1].front());
    plot->addLevel(interface.slot(), QString());
    // Under this setting the level is moved so that its point at x = 6 lands on 0; the offset of
    // 0.5 plays no part. The same slot on a mesh plot is not shifted.
    EXPECT_EQ(xsec_levelshift(*plot, 1), -6.0);
    auto mesh = plotOf(PlotTypeMesh);
    mesh->addLevel(interface.slot(), QString());
    EXPECT_EQ(xsec_levelshift(*mesh, 0), 0.0);
}

TEST_F(LimitsTest, ShiftFormulas)
{
    CoordShiftTable table;
    // No plot stands behind this address. It serves as a key, so the table must compare it and
    // never read through it.
    Plot* key = reinterpret_cast<Plot*>(this);
    table.add(key, QStringLiteral("a"), QStringLiteral("2*X"), QString());
    table.add(key, QStringLiteral("b"), QStringLiteral("exp(x)*x"), QStringLiteral("y+"));
    // An X in capitals works like x, and a negative value must keep its sign when it takes the
    // place of the variable.
    EXPECT_EQ(table.evalX(key, QStringLiteral("a"), -0.5), -1.0);
    // An empty formula leaves the coordinate as it is, and so does a name that the table does not
    // know.
    EXPECT_EQ(table.evalY(key, QStringLiteral("a"), 3.0), 3.0);
    EXPECT_EQ(table.evalX(key, QStringLiteral("none"), 3.0), 3.0);
    EXPECT_NEAR(table.evalX(key, QStringLiteral("b"), 2.0), 2.0 * std::exp(2.0), 1e-9) << "the x of exp stays";
    EXPECT_EQ(table.evalY(key, QStringLiteral("b"), 4.0), 4.0) << "a formula that does not parse";
    double low[3] = {1, 2, 3};
    double high[3] = {4, 5, 6};
    table.shiftLimits(key, QStringLiteral("a"), low, high);
    // The x formula doubles the first element of each array. The third is left alone.
    EXPECT_EQ(low[0], 2.0);
    EXPECT_EQ(high[0], 8.0);
    EXPECT_EQ(high[2], 6.0);
    table.add(key, QStringLiteral("c"), QStringLiteral("x"), QString());
    // Even the formula x changes the value, because the result carries no more than six
    // significant digits.
    EXPECT_EQ(table.evalX(key, QStringLiteral("c"), 0.1234567), 0.123457);
}

// ---- geometry

TEST(Geometry, InterpolationInATriangle)
{
    const double x[3] = {0, 1, 0};
    const double y[3] = {0, 0, 1};
    const double v[3] = {1, 3, 5};
    // The corner values describe the plane 1 + 2x + 4y, which at (0.25, 0.25) is 1 + 0.5 + 1 =
    // 2.5.
    EXPECT_DOUBLE_EQ(zephs_interpolate_value(0.25, 0.25, x, y, v), 2.5);
    EXPECT_DOUBLE_EQ(zephs_interpolate_value(1, 0, x, y, v), 3.0);
    EXPECT_DOUBLE_EQ(zephs_interpolate_value(0, 1, x, y, v), 5.0);
    // The first order has no x difference; the next one is taken.
    const double x2[3] = {0, 0, 1};
    // The same triangle with its corners in another order, so the result must not change. The
    // first two corners now have the same x, which would put a zero under a division.
    const double y2[3] = {0, 1, 0};
    const double v2[3] = {1, 5, 3};
    EXPECT_DOUBLE_EQ(zephs_interpolate_value(0.25, 0.25, x2, y2, v2), 2.5);
    // The three corners lie on one line, so there is no plane through them to read a value from.
    const double cx[3] = {0, 1, 2};
    const double cy[3] = {0, 1, 2};
    testing::internal::CaptureStderr();
    EXPECT_EQ(zephs_interpolate_value(0.5, 0.5, cx, cy, v), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zephs_interpolate_value: triangle is degenerate\n");
}

TEST(Geometry, LineMeasurements)
{
    // The result is 7 for a vertical line and for a single point, 2 for a horizontal line and 0
    // for a sloping one. Values that a line does not have, such as the slope of a vertical one,
    // are expected as 0. The third case has slope 4 / 2 = 2 and so meets the y axis at 0 - 2 * 1 =
    // -2.
    struct Case {
        double x0, y0, x1, y1;
        int result;
        double slope, yIntercept, xIntercept, length, angle;
    } cases[] = {
        {0, 0, 0, 5, 7, 0, 0, 0, 5, M_PI / 2},
        {0, 1, 2, 1, 2, 0, 1, 0, 2, 0},
        {1, 0, 3, 4, 0, 2, -2, 1, std::hypot(2, 4), std::atan2(4, 2)},
        {1, 1, 1, 1, 7, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LineGeometry g;
        g.x0 = c.x0;
        g.y0 = c.y0;
        g.x1 = c.x1;
        g.y1 = c.y1;
        EXPECT_EQ(g.compute(), c.result);
        EXPECT_DOUBLE_EQ(g.slope, c.slope);
        EXPECT_DOUBLE_EQ(g.yIntercept, c.yIntercept);
        EXPECT_DOUBLE_EQ(g.xIntercept, c.xIntercept);
        EXPECT_DOUBLE_EQ(g.length, c.length);
        EXPECT_DOUBLE_EQ(g.angle, c.angle);
    }
    // The first argument is the vertex and the other two are the ends of the arms.
    EXPECT_DOUBLE_EQ(angleAtVertex({0, 0}, {1, 0}, {0, 2}), M_PI / 2);
    // Near a cosine of 1 a tiny rounding error becomes a much larger error in the angle, hence the
    // wide tolerance.
    EXPECT_NEAR(angleAtVertex({0, 0}, {1, 1}, {2, 2}), 0.0, 1e-7);
    // Rounding can carry the cosine of opposite arms just below -1, where acos gives NaN; the
    // result must still be pi.
    EXPECT_DOUBLE_EQ(angleAtVertex({0, 0}, {1, 1e-9}, {-1, -1e-9}), M_PI);
    // An arm of length zero has no direction, and the angle is then 0.
    EXPECT_EQ(angleAtVertex({1, 1}, {1, 1}, {2, 2}), 0.0);
}

TEST_F(LimitsTest, SegmentsExtendByWholeLengthsUntilOutside)
{
    auto plot = plotOf(PlotTypeMesh);
    plot->addLevel(boxSlot(0, 0, 10, 10), QString());
    // The segment is 1 long, so its ends move in steps of 1 until they are strictly outside 0 ..
    // 10. The left end passes 0 and stops at -1, and the right end passes 10 and stops at 11.
    double s[4] = {4, 5, 5, 5};
    EXPECT_EQ(plot->extendToWorld(s, -1), 1);
    EXPECT_EQ(s[0], -1.0);
    EXPECT_EQ(s[2], 11.0);
    EXPECT_EQ(s[1], 5.0);
    // A tiny segment is extended at once, not step by step.
    double tiny[4] = {5, 5, 5 + 1e-12, 5 + 1e-12};
    // Steps of this length would take trillions of rounds to leave the box.
    plot->extendToWorld(tiny, -1);
    EXPECT_LT(tiny[0], 0.0);
    EXPECT_GT(tiny[2], 10.0);
    // A segment without length has no direction to follow; it becomes a vertical line across the
    // whole world.
    double point[4] = {3, 3, 3, 3};
    plot->extendToWorld(point, -1);
    EXPECT_EQ(point[1], 0.0);
    EXPECT_EQ(point[3], 10.0);
    // Every ordered comparison with NaN is false, so a loop waiting for the end to lie outside
    // might never stop. The call just has to return.
    double bad[4] = {std::nan(""), 1, 2, 2};
    plot->extendToWorld(bad, -1);
}

} // namespace
