// The statistics charts, by pixels read back at points mapped with the
// plot's own mapping and by the texts they draw: a slice that does not move,
// a diagonal between the wrong points, a whisker inside the fences, a fit
// scaled to nothing or a jitter mark outside its strip all show here.

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/drawstats.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/render/statplot.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/main/zp2dplugin.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

const QRgb kWhite = qRgb(255, 255, 255);

std::vector<double> range(double from, double to)
{
    std::vector<double> v;
    for (double x = from; x <= to; x += 1.0)
        v.push_back(x);
    return v;
}

struct DrawStatsTest : ::testing::Test {
    PluginFixture fixture;
    Plot plot;
    QImage image{800, 600, QImage::Format_ARGB32};
    std::vector<DrawnText> texts;
    TextRecorder previousRecorder;

    void SetUp() override
    {
        Zp5d::Settings::CProperties::instance()->font().setValue(QFont(QStringLiteral("DejaVu Sans"), 10));
        previousRecorder = setTextRecorder([this](const DrawnText& t) { texts.push_back(t); });
        plot.setType(PlotTypeStats);
        plot.width = image.width();
        plot.height = image.height();
        plot.flags = {0, 0};
        image.fill(Qt::white);
    }
    void TearDown() override { setTextRecorder(previousRecorder); }

    int addLevel(const std::vector<std::pair<QString, std::vector<double>>>& columns)
    {
        SlotBuilder b;
        // As the statistics loader fills it: its producer draws y upward.
        b.loadType(KTFLoadStatistics).producer(96);
        for (const auto& [name, values] : columns) {
            KTFStatColumn c;
            c.name = name;
            for (double v : values)
                c.cells.push_back({1, 1, v});
            c.cellCount = int(c.cells.size());
            b.data()->statColumns.push_back(c);
        }
        return plot.addLevel(b.slot(), QString());
    }
    void select(std::vector<QString> names, std::vector<QString> yNames = {})
    {
        StatsDisplay& s = plot.display.stats;
        for (size_t i = 0; i < names.size(); ++i)
            s.columns[i] = names[i];
        s.columnCount = int(names.size());
        for (size_t i = 0; i < yNames.size(); ++i)
            s.yColumns[i] = yNames[i];
        s.yColumnCount = int(yNames.size());
    }
    void userBins(std::vector<double> edges)
    {
        StatsDisplay& s = plot.display.stats;
        s.bins.clear();
        for (double e : edges) {
            StatBin b;
            b.edge = e;
            s.bins.push_back(b);
        }
        s.binCount = int(edges.size());
    }

    // The view's paint: bins first, then the chart, then (optionally) axes.
    void paint(bool axes = false, std::function<int()> random = {})
    {
        image.fill(Qt::white);
        texts.clear();
        plot.transformData();
        StatsDrawer drawer(CZP2DPlugin::instance()->monitor());
        drawer.random = std::move(random);
        QPainter painter(&image);
        stats_draw(drawer, &painter, plot);
        if (axes)
            stats_draw_axes(drawer, &painter, plot);
    }

    QPoint at(double x, double y) const
    {
        QPoint p;
        grf_worldToDevicePoint(QPointF(x, y), &p, plot, 2);
        return p;
    }
    QRgb pixel(QPoint p) const { return image.pixel(p); }
    bool allWhite(const QRect& r) const
    {
        const QRect inside = r.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (image.pixel(x, y) != kWhite)
                    return false;
        return true;
    }
    bool inkedNear(QPoint p, QRgb colour, int d = 1) const
    {
        for (int dx = -d; dx <= d; ++dx)
            for (int dy = -d; dy <= d; ++dy)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) == colour)
                    return true;
        return false;
    }
    QRgb sequence(int n) const { return Zp5d::Settings::CSequenceColors::instance().colorFor(n).rgb(); }
    QRgb foreground() const { return Zp5d::Settings::CProperties::instance()->foregroundColor().value().rgb(); }
    std::vector<DrawnText> textsOfKind(int kind) const
    {
        std::vector<DrawnText> out;
        for (const DrawnText& t : texts)
            if (t.kind == kind)
                out.push_back(t);
        return out;
    }
    bool hasText(const QString& text) const
    {
        return std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == text; });
    }

    // Centre and device radii of chart cell i of n.
    void cell(int i, int n, QPoint* centre, int* rx, int* ry) const
    {
        WorldPoint origin;
        WorldPoint size;
        plot.chartCell(i, n, &origin, &size);
        const double gx = origin.x + size.x / 2;
        const double gy = origin.y + size.y / 2;
        *centre = at(gx, gy);
        const QPoint edge = at(gx + 0.45 * size.x, gy + 0.45 * size.y);
        *rx = std::abs(edge.x() - centre->x());
        *ry = std::abs(edge.y() - centre->y());
    }
};

// ---- pie

TEST_F(DrawStatsTest, PieSlicesFillTheirAnglesAndTheChosenSliceMovesOut)
{
    addLevel({{"C", std::vector<double>(10, 3.0)}, {"H", {1, 2, 3, 4, 4, 6, 7, 8, 9, 9}}, {"Z", {-1, -2}}});
    plot.display.stats.chart = 1;
    select({"C"});
    userBins({0.0, 5.0, 10.0});
    paint();
    QPoint c;
    int rx = 0;
    int ry = 0;
    cell(0, 1, &c, &rx, &ry);
    ASSERT_GT(rx, 50);
    // One non-zero bin: a full disc of that bin's colour (the outline's
    // radius runs from the centre to the right).
    for (QPoint d : {QPoint(3, 3), QPoint(rx * 8 / 10, -3), QPoint(rx * 8 / 10, 3), QPoint(-rx * 8 / 10, 0),
                     QPoint(0, ry * 8 / 10), QPoint(0, -ry * 8 / 10)})
        EXPECT_EQ(pixel(c + d), sequence(0)) << d.x() << "," << d.y();
    EXPECT_EQ(pixel(c + QPoint(rx + 3, 0)), kWhite);

    // Two halves: bin 0 over the top, bin 1 below; slice 2 moves bin 1 down
    // by a fifth of the radius (clipped at the plot area).
    select({"H"});
    paint();
    EXPECT_EQ(pixel(c + QPoint(0, -ry / 2)), sequence(0));
    EXPECT_EQ(pixel(c + QPoint(0, ry / 2)), sequence(1));
    const QPoint beyondRim = c + QPoint(0, ry + 5);
    EXPECT_EQ(pixel(beyondRim), kWhite);
    plot.display.stats.types.pie.slice = 2;
    paint();
    EXPECT_EQ(pixel(beyondRim), sequence(1));
    EXPECT_EQ(pixel(c + QPoint(0, -ry + 3)), sequence(0)); // the other slice stays
    EXPECT_EQ(pixel(c + QPoint(0, ry / 5 - 3)), kWhite);   // the gap it leaves
    EXPECT_NE(pixel(c + QPoint(0, ry / 5 + 3)), kWhite);
    EXPECT_EQ(pixel(c + QPoint(0, -ry / 5 - 3)), sequence(0));

    // All counts zero: nothing at all.
    select({"Z"});
    paint();
    EXPECT_TRUE(allWhite(image.rect()));
}

TEST_F(DrawStatsTest, PieColumnNamesSitAtTheirCellsLowerLeft)
{
    addLevel({{"A", {1, 2}}, {"B", {1}}, {"C", {2}}});
    plot.display.stats.chart = 1;
    plot.flags[0] = GeneralXAxis | GeneralYAxis;
    select({"A", "B", "C"});
    paint(true);
    const std::vector<DrawnText> names = textsOfKind(TextAxisNumbers);
    ASSERT_EQ(names.size(), 3u);
    const Plot::Area a = plot.plotArea();
    for (int i = 0; i < 3; ++i) {
        WorldPoint origin;
        plot.chartCell(i, 3, &origin, nullptr);
        const QPoint p = at(origin.x, origin.y);
        EXPECT_EQ(names[size_t(i)].text, QString(QChar('A' + i)));
        EXPECT_EQ(names[size_t(i)].at, QPoint(p.x(), p.y() - (a.bottom - a.top + 1) / 25));
    }
}

// ---- scatter

TEST_F(DrawStatsTest, ScatterDiagonalRunsFromTheFirstToTheLastX)
{
    addLevel({{"X", {5, 1, 9, 3}}, {"Y", {2, 8, 4, 6}}});
    plot.display.stats.chart = 2;
    plot.display.stats.types.scatter.compare = 1;
    select({"X"}, {"Y"});
    paint();
    const QRgb colour = sequence(0);
    EXPECT_TRUE(inkedNear(at(4, 4), colour));
    EXPECT_TRUE(inkedNear(at(3.2, 3.2), colour));
    // Not between the smallest and the largest x.
    EXPECT_FALSE(inkedNear(at(7, 7), colour, 2));
    EXPECT_FALSE(inkedNear(at(2, 2), colour, 2));
    // No markers and no lines: no point is drawn.
    EXPECT_FALSE(inkedNear(at(1, 8), colour, 2));

    // Sticks and the means ellipse come without markers and lines too.
    plot.flags[1] = StatsSticks | StatsMeanEllipse;
    paint();
    EXPECT_TRUE(inkedNear(at(4, 4), colour));
    EXPECT_TRUE(inkedNear(at(2.75, 6.25), colour)); // stick of (1, 8) to (4.5, 4.5)
    // x: 1 3 5 9 (mean 4.5, IQR 9 - 1); y: 2 4 6 8 (mean 5, IQR 6).
    const QPoint centre = at(4.5, 5.0);
    const QPoint right = at(4.5 + 4.0, 5.0);
    const QPoint top = at(4.5, 5.0 + 3.0);
    EXPECT_TRUE(inkedNear(QPoint(right.x(), centre.y()), colour));
    EXPECT_TRUE(inkedNear(QPoint(centre.x(), top.y()), colour));
    EXPECT_EQ(pixel(centre), kWhite);

    // "Y-X vs X": the base line y = 0 and sticks down to it.
    plot.display.stats.types.scatter.compare = 2;
    plot.flags[1] = StatsSticks;
    paint();
    EXPECT_TRUE(inkedNear(at(4, 0), colour));
    EXPECT_TRUE(inkedNear(at(1, 3.5), colour)); // from (1, 7) to (1, 0)

    // Markers and lines on: the level's own switches decide.
    plot.display.stats.types.scatter.compare = 0;
    plot.flags[1] = StatsMarkers | StatsLines;
    plot.levels[0].linesOn = false;
    plot.levels[0].symbolsOn = false;
    paint();
    EXPECT_FALSE(inkedNear(at(3, 5), colour, 2)); // the line from (5, 2) to (1, 8)
    plot.levels[0].linesOn = true;
    paint();
    EXPECT_TRUE(inkedNear(at(3, 5), colour));
}

// ---- box

TEST_F(DrawStatsTest, BoxDrawsWhiskersOnlyBeyondTheFences)
{
    addLevel({{"A", range(1, 20)}, {"O", [] {
                   std::vector<double> v = range(1, 20);
                   v.push_back(100);
                   return v;
               }()}});
    plot.display.stats.chart = 3;
    select({"A"});
    paint();
    // n = 20: Q1 5, Q3 16, median 10.5, fences -11.5 and 32.5.
    const QRgb colour = sequence(0);
    EXPECT_TRUE(inkedNear(at(0.5, 10.5), colour));
    EXPECT_TRUE(inkedNear(at(0.3, 16), colour));
    EXPECT_TRUE(inkedNear(at(0.3, 20), colour)); // the maximum bar
    EXPECT_TRUE(inkedNear(at(0.3, 1), colour));  // the minimum bar
    EXPECT_EQ(pixel(at(0.5, 18)), kWhite);        // no whisker above Q3

    // An outlier beyond the upper fence: its whisker and fence bar.
    select({"O"});
    paint();
    // n = 21: q 5, f .25: Q1 5.25, Q3 16.75, fence 16.75 + 1.5 * 11.5 = 34.
    EXPECT_TRUE(inkedNear(at(0.5, 25), colour));
    EXPECT_TRUE(inkedNear(at(0.3, 34), colour));
    EXPECT_EQ(pixel(at(0.5, 50)), kWhite);

    // Horizontal: column 0 lies between y = 0.1 and 0.9 with values along x.
    select({"A"});
    plot.display.stats.types.box.orientation = 1;
    paint();
    EXPECT_TRUE(inkedNear(at(10.5, 0.5), colour));
    EXPECT_TRUE(inkedNear(at(16, 0.15), colour));
    EXPECT_TRUE(inkedNear(at(16, 0.85), colour));
    EXPECT_EQ(pixel(at(16, 0.02)), kWhite);
    EXPECT_EQ(pixel(at(16, 0.98)), kWhite);
}

// ---- sun-ray

TEST_F(DrawStatsTest, SunRayOfAConstantColumnIsAHalfRadiusFigure)
{
    addLevel({{"K", {3, 3, 3, 3}}, {"R", {10, 10, 0, 10}}});
    plot.display.stats.chart = 4;
    select({"K"});
    plot.flags[1] = StatsFilled | StatsCircle | StatsSpikes;
    paint();
    QPoint c;
    int rx = 0;
    int ry = 0;
    cell(0, 1, &c, &rx, &ry);
    const QRgb fill = sequence(0);
    EXPECT_EQ(pixel(c + QPoint(rx * 15 / 100, -ry * 15 / 100)), fill);
    EXPECT_EQ(pixel(c + QPoint(rx * 4 / 10, -ry * 4 / 10)), kWhite);
    EXPECT_TRUE(inkedNear(c + QPoint(rx, 0), foreground()));   // the circle
    EXPECT_TRUE(inkedNear(c + QPoint(0, -ry * 9 / 10), foreground())); // a spike

    // Rays by value: 10 reaches the full radius, 0 the centre.
    select({"R"});
    plot.flags[1] = StatsFilled;
    paint();
    EXPECT_EQ(pixel(c + QPoint(rx * 3 / 10, -ry * 3 / 10)), fill);
    EXPECT_EQ(pixel(c + QPoint(rx * 3 / 10, ry * 3 / 10)), fill);
    EXPECT_EQ(pixel(c + QPoint(-rx * 3 / 10, 0)), kWhite);
}

// ---- histogram

struct HistogramTest : DrawStatsTest {
    void SetUp() override
    {
        DrawStatsTest::SetUp();
        plot.display.stats.chart = 0;
    }
};

TEST_F(HistogramTest, StackedBarsPerLevelFromZero)
{
    addLevel({{"A", range(1, 20)}, {"B", range(5, 30)}});
    addLevel({{"A", range(6, 8)}});
    select({"A", "B"});
    userBins({0, 5, 10, 15, 20, 25, 30, 35});
    plot.flags[1] = StatsFilled;
    paint();
    // Two levels: every column of a level has the level's colour. Level 0:
    // A 0..5, B 5..10 in [5, 10); level 1: A 0..3 over it, from 0 again.
    EXPECT_EQ(pixel(at(7.5, 1.5)), sequence(1));
    EXPECT_EQ(pixel(at(7.5, 7.5)), sequence(0));
    EXPECT_EQ(pixel(at(7.5, 11)), kWhite);

    // One level: the bar of column 1 sits on column 0's.
    plot.deleteLevel(1);
    paint();
    const QPoint top0 = at(7.5, 5.0);
    EXPECT_EQ(pixel(top0 + QPoint(0, 3)), sequence(0));
    EXPECT_EQ(pixel(top0 - QPoint(0, 3)), sequence(1));
    EXPECT_EQ(pixel(at(27.5, 0.5)), sequence(1));

    // Side by side: each column a third of the interval, from 0.
    plot.display.stats.types.bar.orientation = 1;
    paint();
    EXPECT_EQ(pixel(at(5 + 5.0 / 6, 2.5)), sequence(0));
    EXPECT_EQ(pixel(at(5 + 5.0 / 2, 2.5)), sequence(1));
    EXPECT_EQ(pixel(at(5 + 5.0 * 5 / 6, 2.5)), kWhite);
    // "Depth" draws as stacked.
    plot.display.stats.types.bar.orientation = 2;
    paint();
    EXPECT_EQ(pixel(at(7.5, 5.0) - QPoint(0, 3)), sequence(1));
    EXPECT_EQ(pixel(at(7.5, 5.0) + QPoint(0, 3)), sequence(0));
}

TEST_F(HistogramTest, ValuesBeyondTheLastEdgeAreCountedWithoutABar)
{
    addLevel({{"B", range(5, 30)}});
    select({"B"});
    userBins({0, 10, 20, 25});
    plot.flags[1] = StatsFilled;
    // The x axis shown beyond the last edge.
    plot.limitsOn[0] = true;
    plot.limitMin[0] = 0.0;
    plot.limitMax[0] = 40.0;
    paint();
    ASSERT_EQ(plot.levels[0].binCount, 4);
    EXPECT_EQ(plot.levels[0].values[3].counts[0], 5); // 26 .. 30; 25 closes the last bar
    EXPECT_EQ(plot.levels[0].values[2].counts[0], 6); // 20 .. 25
    EXPECT_EQ(pixel(at(22.5, 2)), sequence(0));
    const Plot::Area a = plot.plotArea();
    EXPECT_TRUE(allWhite(QRect(QPoint(at(25, 0).x() + 2, a.top), QPoint(a.right, a.bottom))));
}

TEST_F(HistogramTest, LinesFitSpcAndCumulativeWithoutBars)
{
    addLevel({{"A", range(1, 20)}});
    select({"A"});
    userBins({0, 5, 10, 15});
    plot.display.stats.types.bar.fit = 1;
    plot.display.stats.types.bar.cumulative = true;
    KTFTechnology* technology = ktf_technology();
    ASSERT_NE(technology, nullptr);
    technology->addOutput(QStringLiteral("A"));
    const double limits[kSpcLimitCount] = {12.5, 11, 10, 9, 2.5};
    const int enabled[kSpcLimitCount] = {1, 0, 0, 0, 0};
    technology->setSpcLimits(QStringLiteral("A"), limits, enabled);
    plot.flags[1] = StatsBarTops | StatsSpcLines;
    paint();

    // No bar pixels.
    EXPECT_EQ(pixel(at(2.5, 1)), kWhite);
    // Bar tops: counts 4 5 6, 15 closing the last bar (the last bin's 5
    // values beyond it have no bar).
    EXPECT_TRUE(inkedNear(at(7.5, 5), sequence(0)));
    EXPECT_TRUE(inkedNear(at(5, 4.5), sequence(0)));
    // The cumulative curve ends at 4 + 5 + 6 = 15, not at all 20 values.
    EXPECT_TRUE(inkedNear(at(12.5, 15), foreground()));
    EXPECT_FALSE(inkedNear(at(12.5, 20), foreground(), 2));
    // The fit texts.
    EXPECT_TRUE(hasText(QStringLiteral("A")));
    EXPECT_TRUE(hasText(QStringLiteral("Mean = 10.5")));
    EXPECT_TRUE(hasText(QStringLiteral("Std.dev = 5.91608")));
    // The fit peaks at the mean at the tallest bar's height (6).
    EXPECT_TRUE(inkedNear(at(10.5, 6), foreground(), 2));

    // USL only: one dash-dot line two pixels wide at 12.5, labelled.
    EXPECT_TRUE(hasText(QStringLiteral("USL")));
    EXPECT_FALSE(hasText(QStringLiteral("LSL")));
    const int x = at(12.5, 0).x();
    const Plot::Area a = plot.plotArea();
    int on = 0;
    int off = 0;
    int wide = 0;
    for (int y = a.top + 5; y < a.bottom - 30; ++y) {
        const bool ink = pixel(QPoint(x, y)) == sequence(0);
        (ink ? on : off) += 1;
        if (ink && (pixel(QPoint(x - 1, y)) == sequence(0) || pixel(QPoint(x + 1, y)) == sequence(0)))
            ++wide;
    }
    EXPECT_GT(on, 50);
    EXPECT_GT(off, 20); // dashed
    EXPECT_EQ(wide, on);
    EXPECT_EQ(pixel(at(2.5, 0) - QPoint(0, 50)), kWhite); // no LSL line
    const std::vector<DrawnText> statistics = textsOfKind(TextStatistics);
    auto usl = std::find_if(statistics.begin(), statistics.end(),
                            [](const DrawnText& t) { return t.text == QLatin1String("USL"); });
    ASSERT_NE(usl, statistics.end());
    EXPECT_EQ(usl->at, QPoint(x, a.bottom + 1 - 10));
    EXPECT_EQ(usl->anchor, 6);
}

TEST_F(HistogramTest, FitOnlyForOneColumnAndTextsPerLevel)
{
    addLevel({{"A", range(1, 20)}, {"B", range(5, 30)}});
    plot.display.stats.types.bar.fit = 1;
    select({"A", "B"});
    paint();
    EXPECT_FALSE(hasText(QStringLiteral("Mean = 10.5")));
    EXPECT_TRUE(textsOfKind(TextStatistics).empty());

    addLevel({{"A", range(2, 21)}});
    select({"A"});
    paint();
    const std::vector<DrawnText> t = textsOfKind(TextStatistics);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[1].text, QStringLiteral("Mean = 10.5"));
    EXPECT_EQ(t[4].text, QStringLiteral("Mean = 11.5"));
    const Plot::Area a = plot.plotArea();
    const int h = (a.bottom - a.top + 1) / 25;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(t[size_t(k + 3)].at.y() - t[size_t(k)].at.y(), 6 * h);
    EXPECT_EQ(t[0].at.x(), a.left + 5);
}

TEST_F(HistogramTest, DegenerateFitsDrawNoCurve)
{
    addLevel({{"K", std::vector<double>(8, 4.0)}, {"N", {-3, -2, -1, -2}}});
    select({"K"});
    userBins({0, 2, 4, 6});
    plot.display.stats.types.bar.fit = 1;
    plot.flags[1] = 0;
    testing::internal::CaptureStderr();
    paint();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hasText(QStringLiteral("Std.dev = 0")));
    // Nothing but texts: the plot area is white below them.
    const Plot::Area a = plot.plotArea();
    EXPECT_TRUE(allWhite(QRect(QPoint(a.left, a.top + a.bottom / 3), QPoint(a.right, a.bottom))));

    // A log-normal of a negative mean has no peak.
    select({"N"});
    userBins({-4, -2, 0});
    plot.display.stats.types.bar.fit = 3;
    testing::internal::CaptureStderr();
    paint();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hasText(QStringLiteral("Mean = -2")));
    EXPECT_TRUE(allWhite(QRect(QPoint(a.left, a.top + a.bottom / 3), QPoint(a.right, a.bottom))));
}

TEST_F(HistogramTest, AColumnCountBeyondALevelsCountsIsSafe)
{
    addLevel({{"A", range(1, 20)}});
    select({"A", "B"});
    userBins({0, 10, 20});
    plot.flags[1] = StatsFilled;
    plot.transformData();
    // Bins with fewer counts than columns (as a set file might leave them).
    plot.levels[0].values[0].counts.resize(1);
    plot.levels[0].values[1].counts.clear();
    StatsDrawer drawer(CZP2DPlugin::instance()->monitor());
    QPainter painter(&image);
    stats_draw_histogram(drawer, &painter, plot, 0);
    painter.end();
    EXPECT_EQ(pixel(at(5, 4)), sequence(0));
}

TEST_F(HistogramTest, EdgeLabelsEverySecondEdgeInsideTheArea)
{
    addLevel({{"A", range(1, 20)}});
    addLevel({{"A", range(30, 40)}});
    select({"A"});
    userBins({0, 5, 10, 15, 20, 25});
    plot.flags[0] = GeneralXAxis | GeneralYAxis;
    paint(true);
    std::vector<DrawnText> labels = textsOfKind(TextTarget);
    ASSERT_EQ(labels.size(), 3u);
    const Plot::Area a = plot.plotArea();
    const double expected[] = {0, 10, 20};
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, QString::asprintf("%g", expected[i]));
        EXPECT_EQ(labels[i].at.x(), at(expected[i], 0).x());
        EXPECT_EQ(labels[i].at.y(), a.bottom + 1 + a.top / 6);
        EXPECT_EQ(labels[i].anchor, 8) << "centred under the tick";
    }
    EXPECT_FALSE(textsOfKind(TextAxisNumbers).empty()); // the value axis

    // Zoomed in: edges outside the area get no label.
    plot.setZoom({0.3, 0.0}, {2.0, 1.0});
    paint(true);
    labels = textsOfKind(TextTarget);
    ASSERT_FALSE(labels.empty());
    for (const DrawnText& t : labels) {
        EXPECT_GE(t.at.x(), a.left);
        EXPECT_LE(t.at.x(), a.right + 1);
    }
    EXPECT_LT(labels.size(), 3u);
}

TEST_F(HistogramTest, JitterMarksStayInTheirStrip)
{
    addLevel({{"A", range(1, 20)}});
    select({"A"});
    userBins({0, 5, 10, 15, 20});
    plot.flags[1] = StatsJitter;
    unsigned state = 1;
    auto random = [&state] {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) & 0x7fffff);
    };
    paint(false, random);
    const QRect strip = stats_stripRect(plot);
    const Plot::Area a = plot.plotArea();
    EXPECT_GT(strip.top(), a.bottom);
    int marks = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != sequence(0))
                continue;
            ++marks;
            EXPECT_TRUE(strip.contains(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(marks, 20);
    // The strip's outline in the foreground colour.
    EXPECT_EQ(pixel(QPoint(strip.left() + 3, strip.top())), foreground());
    EXPECT_EQ(pixel(QPoint(strip.right() - 2, strip.top() + 3)), foreground());

    // The same plot paints the same jitter every time without a given source.
    paint();
    const QImage first = image.copy();
    paint();
    EXPECT_EQ(first, image);

    plot.flags[1] = 0;
    paint(false, random);
    EXPECT_TRUE(allWhite(strip));
}

TEST_F(DrawStatsTest, AxesByChartKind)
{
    addLevel({{"A", range(1, 20)}, {"B", range(5, 30)}});
    select({"A"}, {"B"});
    plot.flags[0] = GeneralXAxis | GeneralYAxis;
    for (int chart : {2, 3}) {
        plot.display.stats.chart = chart;
        paint(true);
        const std::vector<DrawnText> numbers = textsOfKind(TextAxisNumbers);
        const bool anyX = std::any_of(numbers.begin(), numbers.end(), [](const DrawnText& t) { return t.anchor == 8; });
        const bool anyY = std::any_of(numbers.begin(), numbers.end(), [](const DrawnText& t) { return t.anchor == 4; });
        EXPECT_EQ(anyX, chart == 2) << chart;
        EXPECT_TRUE(anyY) << chart;
    }
    plot.display.stats.types.box.orientation = 1;
    paint(true);
    const std::vector<DrawnText> numbers = textsOfKind(TextAxisNumbers);
    EXPECT_TRUE(std::all_of(numbers.begin(), numbers.end(), [](const DrawnText& t) { return t.anchor == 8; }));
    EXPECT_FALSE(numbers.empty());

    plot.display.stats.chart = 4;
    paint(true);
    EXPECT_TRUE(texts.empty());

    plot.display.stats.chart = 9;
    testing::internal::CaptureStderr();
    paint(true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Write me! plugins\\zp2d\\graphics\\drawstats, "), std::string::npos) << err;
    EXPECT_TRUE(allWhite(image.rect()));
}

} // namespace
