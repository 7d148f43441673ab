// XY graphs as the view paints them: a switch read the wrong way hides a
// user's curves, a wrong colour or axis side misreads the data, grouped
// rows joined across groups draw lines that are not in the file, and a
// chromaticity chart that does not follow the limits lies under the wrong
// data. Pictures are checked by reading pixels back at the points the
// plot's own mapping gives.

#include <zp2d/graphics/render/axis.h>
#include <zp2d/graphics/render/cie.h>
#include <zp2d/testsupport/datalayer.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/testsupport/paintharness.h>
#include <zp2d/graphics/palette.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/render/xygraph.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <testsupport/cpu_growth.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

constexpr int kVoltage = 1000201;
constexpr int kCurrent = 1004201;
constexpr int kLeakage = 1004202;
constexpr int kGroup = 1004203;

const QRgb kWhite = qRgb(255, 255, 255);
const QColor kSequence0(0x12, 0x34, 0x56);
const QColor kSequence1(0x65, 0x43, 0x21);

struct XYGraphTest : ::testing::Test {
    PluginFixture fixture;
    QImage image{800, 600, QImage::Format_ARGB32};
    QColor savedColours[2];
    // The registry before the stand-ins replace the data layer's services.
    Zp5d::Registry savedRegistry;

    void SetUp() override
    {
        savedRegistry = Zp5d::registry();
        ElectricalInfo::add(kVoltage, QStringLiteral("Graph Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(kCurrent, QStringLiteral("Graph Current"), QStringLiteral("A"));
        ElectricalInfo::add(kLeakage, QStringLiteral("Graph Leakage"), QStringLiteral("A"));
        ElectricalInfo::add(kGroup, QStringLiteral("Graph Step"), QStringLiteral("V"));
        Zp5d::Settings::CProperties::instance()->font().setValue(QFont(QStringLiteral("DejaVu Sans"), 10));
        auto& colours = Zp5d::Settings::CSequenceColors::instance();
        savedColours[0] = colours.item(0).value();
        savedColours[1] = colours.item(1).value();
        colours.item(0).setValue(kSequence0);
        colours.item(1).setValue(kSequence1);
        Zp2dTest::installDataLayerStandIns();
    }
    void TearDown() override
    {
        auto& colours = Zp5d::Settings::CSequenceColors::instance();
        colours.item(0).setValue(savedColours[0]);
        colours.item(1).setValue(savedColours[1]);
        Zp5d::registry() = savedRegistry;
    }

    // A slot of one bias set with the voltage column and the given others.
    static int sweep(std::vector<double> x, std::vector<std::pair<int, std::vector<double>>> columns)
    {
        std::vector<int> ids{kVoltage};
        std::vector<std::vector<double>> values{std::move(x)};
        for (auto& [id, column] : columns) {
            ids.push_back(id);
            values.push_back(std::move(column));
        }
        SlotBuilder b;
        b.biasSet(ids, values);
        return b.slot();
    }

    // An xy graph of the image's size showing the curves over the voltage,
    // without axes, over the world box given as user limits.
    std::unique_ptr<Plot> graph(std::vector<int> slots, std::vector<int> curves, double x0 = 0.0, double x1 = 1.0,
                                double y0 = 0.0, double y1 = 1.0)
    {
        auto plot = std::make_unique<Plot>();
        plot->setType(PlotTypeXY);
        for (int slot : slots)
            plot->addLevel(slot, QStringLiteral("level %1").arg(plot->levelCount));
        plot->width = image.width();
        plot->height = image.height();
        Cart& cart = plot->display.xy.cart;
        cart.xQuantity = kVoltage;
        cart.yCount = int(curves.size());
        for (size_t i = 0; i < curves.size(); ++i) {
            cart.yQuantity[i] = curves[i];
            cart.ySide[i] = 0;
        }
        plot->flags[0] &= ~(GeneralXAxis | GeneralYAxis | GeneralLabels);
        limits(*plot, x0, x1, y0, y1);
        return plot;
    }

    static void limits(Plot& plot, double x0, double x1, double y0, double y1)
    {
        for (int axis : {0, 1}) {
            plot.limitsOn[size_t(axis)] = true;
            plot.limitMin[size_t(axis)] = axis == 0 ? x0 : y0;
            plot.limitMax[size_t(axis)] = axis == 0 ? x1 : y1;
        }
    }

    void paint(Plot& plot) { Zp2dTest::paintPlot(image, plot); }

    static QPoint device(const Plot& plot, double x, double y, int scale = 2)
    {
        QPoint d;
        grf_worldToDevicePoint(QPointF(x, y), &d, plot, scale);
        return d;
    }

    bool inkedNear(QPoint p, int reach = 1) const
    {
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) != kWhite)
                    return true;
        return false;
    }
    bool colourNear(QPoint p, const QColor& colour, int reach = 1) const
    {
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) == colour.rgb())
                    return true;
        return false;
    }
    // Ink just left of a curve's first point: its marker, never its line.
    bool markerAt(QPoint p) const
    {
        for (int dx = -4; dx <= -1; ++dx)
            for (int dy = -4; dy <= 4; ++dy)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) != kWhite)
                    return true;
        return false;
    }
    bool blank() const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    return false;
        return true;
    }
};

// ---- switches and colours

TEST_F(XYGraphTest, PlotSwitchesAndTheLevelsOwnSwitches)
{
    // Two levels with one two-row curve each, far apart.
    const int a = sweep({0.1, 0.9}, {{kCurrent, {0.2, 0.2}}});
    const int b = sweep({0.1, 0.9}, {{kCurrent, {0.8, 0.8}}});
    struct Case {
        int special;           // the plot's marks (0x10) and lines (0x20)
        bool levelMarks, levelLines; // level 1's own switches
        bool marks0, line0, marks1, line1;
    };
    const Case cases[] = {
        {0x10, false, false, true, false, true, false}, // only marks: levels ignored
        {0x20, false, false, false, true, false, true},
        {0x30, false, false, true, true, false, false}, // both: level 1 shows nothing
        {0x30, true, false, true, true, true, false},
        {0x00, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        auto plot = graph({a, b}, {kCurrent});
        plot->flags[1] = (plot->flags[1] & ~0x30) | c.special;
        plot->levels[1].symbolsOn = c.levelMarks;
        plot->levels[1].linesOn = c.levelLines;
        paint(*plot);
        const std::string what = "special " + std::to_string(c.special);
        EXPECT_EQ(markerAt(device(*plot, 0.1, 0.2)), c.marks0) << what;
        EXPECT_EQ(inkedNear(device(*plot, 0.5, 0.2)), c.line0) << what;
        EXPECT_EQ(markerAt(device(*plot, 0.1, 0.8)), c.marks1) << what;
        EXPECT_EQ(inkedNear(device(*plot, 0.5, 0.8)), c.line1) << what;
        if (!c.marks1 && !c.line1 && !c.marks0 && !c.line0) {
            // Not even the chromaticity chart.
            plot->display.xy.cart.cie = true;
            paint(*plot);
            EXPECT_TRUE(blank());
        }
    }
}

TEST_F(XYGraphTest, SequenceColourFileColourAndEmptyLevel)
{
    const int slot = sweep({0, 1}, {{kCurrent, {0, 1}}});
    auto plot = graph({slot}, {kCurrent});
    plot->flags[1] = (plot->flags[1] & ~0x30) | 0x20;
    const QPoint middle = device(*plot, 0.5, 0.5);
    paint(*plot);
    EXPECT_TRUE(colourNear(middle, kSequence0));

    // "# Color 2" of the file: palette entry 2 replaces the colour.
    ktf_slot(slot)->tables.front()->colour = 2;
    paint(*plot);
    EXPECT_TRUE(colourNear(middle, QColor(QStringLiteral("#FF0000"))));
    EXPECT_FALSE(colourNear(middle, kSequence0));

    // An entry past the palette keeps the sequence colour.
    for (int index : {kPaletteSize, 99, 1000}) {
        ktf_slot(slot)->tables.front()->colour = index;
        paint(*plot);
        EXPECT_TRUE(colourNear(middle, kSequence0)) << index;
    }

    // A second curve of one level takes the next sequence colour.
    const int two = sweep({0, 1}, {{kCurrent, {0, 1}}, {kLeakage, {1, 0}}});
    auto both = graph({two}, {kCurrent, kLeakage});
    both->flags[1] = (both->flags[1] & ~0x30) | 0x20;
    paint(*both);
    EXPECT_TRUE(colourNear(device(*both, 0.25, 0.25), kSequence0));
    EXPECT_TRUE(colourNear(device(*both, 0.25, 0.75), kSequence1));

    // A curve count past the record's 20 curves, as a set file may give it,
    // draws the 20 it has.
    both->display.xy.cart.yCount = 25;
    both->display.xy.cart.yScale = 2;
    both->flags[0] |= GeneralXAxis | GeneralYAxis;
    paint(*both);
    EXPECT_TRUE(colourNear(device(*both, 0.25, 0.75), kSequence1));

    const int empty = sweep({}, {{kCurrent, {}}});
    auto none = graph({empty}, {kCurrent});
    paint(*none);
    EXPECT_TRUE(blank());
}

TEST_F(XYGraphTest, PaletteEntries)
{
    EXPECT_EQ(paletteColourName(0), QStringLiteral("#000000"));
    EXPECT_EQ(paletteColourName(1), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(paletteColourName(2), QStringLiteral("#FF0000"));
    for (int i = 0; i < kPaletteSize; ++i)
        EXPECT_TRUE(paletteColour(i).isValid()) << i;
    EXPECT_TRUE(paletteColourName(-1).isEmpty());
    EXPECT_TRUE(paletteColourName(kPaletteSize).isEmpty());
    EXPECT_FALSE(paletteColour(kPaletteSize).isValid());
}

TEST_F(XYGraphTest, LogarithmsAndLogZero)
{
    // |x| and |y| on log axes; 0 goes to the log-zero value, never dropped.
    const int slot = sweep({-10, 100}, {{kCurrent, {0.1, 0}}});
    auto plot = graph({slot}, {kCurrent}, 0.0, 3.0, -3.0, 1.0);
    ASSERT_TRUE(plot->monitor);
    plot->monitor->logZero = -2.0;
    plot->display.xy.cart.xLog = 1;
    plot->display.xy.cart.yScale = 1;
    plot->flags[1] = (plot->flags[1] & ~0x30) | 0x10;
    ASSERT_EQ(plot->quantityScale(0), 1);
    limits(*plot, 0.0, 3.0, -3.0, 1.0);
    paint(*plot);
    EXPECT_TRUE(inkedNear(device(*plot, 1.0, -1.0, 1), 2));
    EXPECT_TRUE(inkedNear(device(*plot, 2.0, -2.0, 1), 2)); // log zero
}

// ---- grouped curves

// A file of bias sets by the thousand gives a level each: every curve of
// every level maps through the plot's limits and axis directions, which walk
// every level, so they are found once for the drawing, not for each curve.
TEST_F(XYGraphTest, ThousandsOfLevelsDrawInLinearTime)
{
    constexpr int64_t kSmall = 150, kFactor = 8;
    std::unique_ptr<Plot> plots[2];
    for (int k = 0; k < 2; ++k) {
        SlotBuilder b;
        const int64_t levels = k == 0 ? kSmall : kSmall * kFactor;
        for (int64_t level = 0; level < levels; ++level)
            b.biasSet({kVoltage, kCurrent}, {{0.1, 0.9}, {0.5, 0.5}});
        const int slot = b.slot();
        plots[k] = graph({slot}, {kCurrent});
        for (int64_t level = 1; level < levels; ++level) {
            plots[k]->addLevel(slot, QString());
            plots[k]->levels.back().biasSet = int(level);
        }
        // Each level's own limits: no user limits cut the walk short.
        plots[k]->limitsOn = {};
    }
    auto draw = [&](int64_t levels) {
        Plot& plot = *plots[levels == kSmall ? 0 : 1];
        ASSERT_EQ(plot.levelCount, levels);
        paint(plot);
    };
    EXPECT_LT(ZpTest::cpuGrowth(draw, kSmall, kFactor), kFactor * ZpTest::kNearLinearMargin);
    EXPECT_TRUE(inkedNear(device(*plots[1], 0.5, 0.5)));
}

TEST(XYGraphGroups, EqualityTolerance)
{
    struct Case {
        double a, b;
        bool same;
    };
    const Case cases[] = {
        {0.0, -0.0, true},      {1.0, 1.0 + 1e-8, true}, {1.0, 1.001, false}, {2.0, -2.0, false},
        {1e-20, 1.00000001e-20, true}, {-5.0, -5.0000001, true}, {0.0, 1e-300, false},
        {NAN, NAN, false},      {INFINITY, INFINITY, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xyg_sameGroup(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(xyg_sameGroup(c.b, c.a), c.same) << c.b << " " << c.a;
    }
}

TEST_F(XYGraphTest, GroupedRowsKeepFileOrderAndNeverJoinGroups)
{
    // Rows alternate between the two group values: (0, 0) A, (1, 3) B,
    // (2, 0) A, (3, 3) B.
    struct Case {
        double a, b;
        bool oneGroup;
    };
    const Case cases[] = {
        {0.0, -0.0, true}, {1.0, 1.0 + 1e-8, true}, {1.0, 1.001, false}, {2.0, -2.0, false},
    };
    for (const Case& c : cases) {
        const int slot = sweep({0, 1, 2, 3}, {{kCurrent, {0, 3, 0, 3}}, {kGroup, {c.a, c.b, c.a, c.b}}});
        auto plot = graph({slot}, {kCurrent}, -0.5, 3.5, -0.5, 3.5);
        plot->display.xy.cart.group = kGroup;
        plot->flags[1] = (plot->flags[1] & ~0x30) | 0x20;
        paint(*plot);
        const std::string what = std::to_string(c.a) + " " + std::to_string(c.b);
        // Between rows 0 and 1, 1 and 2, 2 and 3: present only in one group.
        EXPECT_EQ(inkedNear(device(*plot, 0.5, 1.5)), c.oneGroup) << what;
        EXPECT_EQ(inkedNear(device(*plot, 1.5, 1.5)), c.oneGroup) << what;
        EXPECT_EQ(inkedNear(device(*plot, 2.5, 1.5)), c.oneGroup) << what;
        // Each group's own segment, from one row to its next in file order.
        EXPECT_EQ(inkedNear(device(*plot, 1.0, 0.0)), !c.oneGroup) << what;
        EXPECT_EQ(inkedNear(device(*plot, 2.0, 3.0)), !c.oneGroup) << what;
    }
}

TEST_F(XYGraphTest, GroupedCurvesTakeTheLogOfPositiveValuesOnly)
{
    // Ungrouped, -10 is drawn at log10 10 = 1; grouped, at the log-zero value.
    const int slot = sweep({0, 1}, {{kCurrent, {-10, -10}}, {kGroup, {1, 1}}});
    auto plot = graph({slot}, {kCurrent}, -0.5, 1.5, -12.0, 2.0);
    ASSERT_TRUE(plot->monitor);
    plot->monitor->logZero = -6.0;
    plot->display.xy.cart.yScale = 1;
    plot->flags[1] = (plot->flags[1] & ~0x30) | 0x20;
    limits(*plot, -0.5, 1.5, -12.0, 2.0);
    paint(*plot);
    EXPECT_TRUE(inkedNear(device(*plot, 0.5, 1.0, 1)));
    plot->display.xy.cart.group = kGroup;
    paint(*plot);
    EXPECT_FALSE(inkedNear(device(*plot, 0.5, 1.0, 1)));
    EXPECT_TRUE(inkedNear(device(*plot, 0.5, -6.0, 1)));
}

// ---- axes

TEST_F(XYGraphTest, AxesFollowConvertCoordinatesAndCurveScales)
{
    struct TextLog {
        TextLog()
        {
            previous = setTextRecorder([this](const DrawnText& t) { texts.push_back(t); });
        }
        ~TextLog() { setTextRecorder(previous); }
        std::vector<DrawnText> texts;
        TextRecorder previous;
    };
    const QColor grid(0, 0, 255);
    const int slot = sweep({1, 10}, {{kCurrent, {1, 2}}, {kLeakage, {1e-3, 1e-1}}});

    // A Cartesian graph with `convert` set has neither axes nor grid.
    auto plot = graph({slot}, {kCurrent}, 0.0, 10.0, 0.0, 2.0);
    plot->flags[0] |= GeneralXAxis | GeneralYAxis;
    plot->flags[1] &= ~0x30;
    plot->display.xy.convert = true;
    paint(*plot);
    EXPECT_TRUE(blank());
    plot->display.xy.convert = false;
    paint(*plot);
    EXPECT_FALSE(blank());

    // Polar with `convert` clear: Cartesian axes with the polar circles.
    plot->display.xy.coordinates = 1;
    {
        TextLog log;
        paint(*plot);
        int numbers = 0;
        for (const DrawnText& t : log.texts)
            numbers += t.kind == TextAxisNumbers;
        EXPECT_GT(numbers, 0);
    }
    const Plot::Area area = plot->plotArea();
    int gridPixels = 0;
    for (int y = area.top + 2; y < area.bottom - 2; ++y)
        for (int x = area.left + 2; x < area.right - 2; ++x)
            gridPixels += image.pixel(x, y) == grid.rgb();
    EXPECT_GT(gridPixels, 100);

    // One linear and one log curve, no registry entry: a left and a right
    // axis; both curves are mapped on the left.
    auto mixed = graph({slot}, {kCurrent, kLeakage}, 0.0, 10.0, -3.0, 2.0);
    mixed->display.xy.cart.yScale = 2;
    mixed->display.xy.cart.yLog[1] = 1;
    mixed->flags[0] |= GeneralXAxis | GeneralYAxis;
    mixed->flags[1] = (mixed->flags[1] & ~0x30) | 0x20;
    mixed->limitsOn[1] = false;
    TextLog log;
    paint(*mixed);
    const Plot::Area a = mixed->plotArea();
    int left = 0;
    int right = 0;
    for (const DrawnText& t : log.texts) {
        if (t.kind != TextAxisNumbers)
            continue;
        left += t.at.x() < a.left;
        right += t.at.x() > a.right;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    std::vector<QPointF> logCurve{{1.0, -3.0}, {10.0, -1.0}};
    QPolygon d;
    grf_worldToDevicePolygon(logCurve, d, *mixed, 1, -1);
    EXPECT_TRUE(colourNear((d[0] + d[1]) / 2, kSequence1));

    // With a registry entry and a curve on the right, the right curve is
    // mapped by the right axis.
    ASSERT_TRUE(mixed->monitor);
    mixed->monitor->registerMixedAxis(mixed.get(), 0, 1);
    mixed->display.xy.cart.ySide[1] = 1;
    paint(*mixed);
    grf_worldToDevicePolygon(logCurve, d, *mixed, 1, 1);
    EXPECT_TRUE(colourNear((d[0] + d[1]) / 2, kSequence1));
    mixed->monitor->unregisterMixedAxis(mixed.get());
}

// ---- polar and Smith curves

TEST_F(XYGraphTest, PolarAndSmithCurvesConvert)
{
    constexpr int kAngle = kGroup;
    const int slot = sweep({0}, {{kCurrent, {1}}, {kLeakage, {0}}, {kAngle, {90}}});
    auto plot = graph({slot}, {kCurrent}, -2.0, 2.0, -2.0, 2.0);
    plot->flags[1] = (plot->flags[1] & ~0x30) | 0x10;

    // Smith: R = 1, X = 0 is the matched load, world (0, 0).
    plot->display.xy.coordinates = 2;
    plot->display.xy.convert = true;
    Smith& smith = plot->display.xy.smith;
    smith.resistance.fill(-1);
    smith.reactance.fill(-1);
    smith.resistance[0] = kCurrent;
    smith.reactance[0] = kLeakage;
    paint(*plot);
    const Plot::Area a = plot->plotArea();
    const QPoint centre = device(*plot, 0.0, 0.0);
    EXPECT_NEAR(centre.x(), (a.left + a.right) / 2, 2);
    EXPECT_NEAR(centre.y(), (a.top + a.bottom) / 2, 2);
    EXPECT_TRUE(colourNear(centre, kSequence0, 2));
    // Unconverted, the point is (R, X) = (1, 0), off the centre.
    plot->display.xy.convert = false;
    paint(*plot);
    EXPECT_FALSE(colourNear(centre, kSequence0, 2));

    // Polar: r = 1 at 90 degrees is (0, 1); without degrees 90 radians.
    plot->display.xy.coordinates = 1;
    plot->display.xy.convert = true;
    Polar& polar = plot->display.xy.polar;
    polar.radius.fill(-1);
    polar.angle.fill(-1);
    polar.radius[0] = kCurrent;
    polar.angle[0] = kAngle;
    polar.angleDegrees[0] = 1;
    paint(*plot);
    EXPECT_TRUE(colourNear(device(*plot, 0.0, 1.0), kSequence0, 2));
    polar.angleDegrees[0] = 0;
    paint(*plot);
    EXPECT_TRUE(colourNear(device(*plot, std::cos(90.0), std::sin(90.0)), kSequence0, 2));
    EXPECT_FALSE(colourNear(device(*plot, 0.0, 1.0), kSequence0, 2));
}

// ---- chromaticity chart

bool insidePolygon(const std::vector<QPointF>& polygon, QPointF p)
{
    QPolygonF poly;
    for (const QPointF& v : polygon)
        poly << v;
    return poly.containsPoint(p, Qt::OddEvenFill);
}

TEST(CieTables, CountsAndShape)
{
    const CieDiagram chart;
    ASSERT_EQ(chart.zones().size(), 22u);
    size_t vertices = 0;
    size_t largest = 0;
    for (const CieDiagram::Zone& z : chart.zones()) {
        vertices += z.vertices.size();
        largest = std::max(largest, z.vertices.size());
        EXPECT_TRUE(z.colour.isValid());
        for (const QPointF& v : z.vertices) {
            EXPECT_GE(v.x(), 0.0);
            EXPECT_LE(v.x(), 1.0);
            EXPECT_GE(v.y(), 0.0);
            EXPECT_LE(v.y(), 1.0);
        }
    }
    EXPECT_EQ(vertices, 254u);
    EXPECT_EQ(chart.zones()[5].vertices.size(), 28u);
    EXPECT_EQ(largest, 28u);
    EXPECT_EQ(chart.marks().size(), 33u);
    EXPECT_EQ(chart.zoneLabels().size(), 24u);
    EXPECT_EQ(chart.wavelengthLabels().size(), 19u);
    EXPECT_EQ(vertices + chart.marks().size() + chart.zoneLabels().size() + chart.wavelengthLabels().size() + 2,
              332u);
    EXPECT_EQ(chart.zones()[13].colour, QColor(QStringLiteral("#fe0002")));
    // Zone labels 1 to 22 lie inside their own zones; all are boxed.
    for (size_t i = 0; i < chart.zoneLabels().size(); ++i) {
        EXPECT_TRUE(chart.zoneLabels()[i].opaque) << i;
        if (i < 22) {
            EXPECT_TRUE(insidePolygon(chart.zones()[i].vertices, chart.zoneLabels()[i].at))
                << chart.zoneLabels()[i].text.toStdString();
        }
    }
    for (const CieDiagram::Label& l : chart.wavelengthLabels()) {
        const bool boxed = l.text == QLatin1String("490 nm") || l.text == QLatin1String("500 nm")
                           || l.text == QLatin1String("510 nm");
        EXPECT_EQ(l.opaque, boxed) << l.text.toStdString();
    }
    EXPECT_EQ(chart.wavelengthLabels().front().text, QStringLiteral("380 nm"));
    EXPECT_EQ(chart.wavelengthLabels().back().text, QStringLiteral("770 nm"));
}

TEST_F(XYGraphTest, ChromaticityChartUnderTheCurves)
{
    const CieDiagram chart;
    const QPointF red(0.68, 0.285);   // well inside zone 14, away from "R"
    const QPointF centre(0.40, 0.36); // in no zone, far from the labels
    ASSERT_TRUE(insidePolygon(chart.zones()[13].vertices, red));
    for (const CieDiagram::Zone& z : chart.zones())
        ASSERT_FALSE(insidePolygon(z.vertices, centre));

    const int slot = sweep({0.1, 0.2}, {{kCurrent, {0.9, 0.9}}});
    auto plot = graph({slot}, {kCurrent});
    plot->flags[1] = (plot->flags[1] & ~0x30) | 0x20;
    plot->display.xy.cart.cie = true;
    paint(*plot);
    EXPECT_EQ(QColor(image.pixel(device(*plot, red.x(), red.y()))).name(), QStringLiteral("#fe0002"));
    EXPECT_EQ(image.pixel(device(*plot, centre.x(), centre.y())), kWhite);

    // A reversed y axis mirrors the chart with the data.
    ktf_slot(slot)->packageId = -1;
    const bool reversed = plot->isAxisReversed(1);
    int other = -1;
    for (int producer = 0; producer < 100 && other < 0; ++producer) {
        ktf_slot(slot)->packageId = producer;
        if (plot->isAxisReversed(1) != reversed)
            other = producer;
    }
    ASSERT_GE(other, 0);
    ktf_slot(slot)->packageId = -1;
    const QPoint before = device(*plot, red.x(), red.y());
    ktf_slot(slot)->packageId = other;
    paint(*plot);
    const QPoint after = device(*plot, red.x(), red.y());
    EXPECT_NE(before.y(), after.y());
    EXPECT_EQ(QColor(image.pixel(after)).name(), QStringLiteral("#fe0002"));
    ktf_slot(slot)->packageId = -1;

    // Two levels over zone 14: the chart is drawn once, under both.
    const int first = sweep({0.6, 0.76}, {{kCurrent, {0.265, 0.265}}});
    const int second = sweep({0.6, 0.76}, {{kCurrent, {0.295, 0.295}}});
    auto two = graph({first, second}, {kCurrent});
    two->flags[1] = (two->flags[1] & ~0x30) | 0x20;
    two->display.xy.cart.cie = true;
    paint(*two);
    EXPECT_TRUE(colourNear(device(*two, red.x(), 0.265), kSequence0));
    EXPECT_TRUE(colourNear(device(*two, red.x(), 0.295), kSequence1));
    EXPECT_EQ(QColor(image.pixel(device(*two, red.x(), 0.28))).name(), QStringLiteral("#fe0002"));

    // With limits 0 to 0.8 by 0 to 0.9 the unit square still fills the area.
    limits(*plot, 0.0, 0.8, 0.0, 0.9);
    paint(*plot);
    EXPECT_EQ(QColor(image.pixel(device(*plot, red.x() * 0.8, red.y() * 0.9))).name(), QStringLiteral("#fe0002"));
}

} // namespace
