// Statistics data: a value counted in the wrong bin, quartiles from another
// formula or extents that miss the last bin show as a wrong chart that still
// looks plausible; short columns must not read outside their values.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/render/statplot.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

std::vector<double> range(double from, double to)
{
    std::vector<double> v;
    for (double x = from; x <= to; x += 1.0)
        v.push_back(x);
    return v;
}

struct StatPlotTest : ::testing::Test {
    PluginFixture fixture;
    Plot plot;

    void SetUp() override
    {
        plot.setType(PlotTypeStats);
        plot.width = 800;
        plot.height = 600;
    }

    // A statistics data set of named columns, as a new level of the plot.
    int addLevel(const std::vector<std::pair<QString, std::vector<double>>>& columns)
    {
        SlotBuilder b;
        b.loadType(KTFLoadStatistics);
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

    void select(std::vector<QString> names)
    {
        StatsDisplay& s = plot.display.stats;
        for (size_t i = 0; i < names.size(); ++i)
            s.columns[i] = names[i];
        s.columnCount = int(names.size());
    }

    void userBins(std::vector<double> edges, int sort = 0)
    {
        StatsDisplay& s = plot.display.stats;
        s.bins.clear();
        for (double e : edges) {
            StatBin b;
            b.edge = e;
            s.bins.push_back(b);
        }
        s.binCount = int(edges.size());
        s.sortBins = sort;
    }

    // Edges and the counts of column i of the level's bins.
    std::pair<std::vector<double>, std::vector<int>> bin(int level, int column = 0)
    {
        QtZpStatPlot stats;
        const StatBinTable& t =
            stats.binData(plot, level, plot.display.stats.columns, plot.display.stats.columnCount);
        std::vector<double> edges;
        std::vector<int> counts;
        for (int k = 0; k < t.binCount; ++k) {
            edges.push_back(t.bins[size_t(k)].edge);
            const auto& c = t.bins[size_t(k)].counts;
            counts.push_back(size_t(column) < c.size() ? c[size_t(column)] : -1);
        }
        return {edges, counts};
    }
};

TEST_F(StatPlotTest, BinningCountsEdgeValuesByTheLastBinAtOrBelow)
{
    addLevel({{"V", {-1.0, 0.0, 4.9, 5.0, 14.99, 15.0, 100.0}}, {"W", {5.0, 5.0}}});

    // No selected column: two empty automatic bins 0 and 1.
    auto [edges, counts] = bin(0);
    EXPECT_EQ(edges, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(counts, (std::vector<int>{-1, -1}));

    // A value on an edge starts that bin, but on the last edge it closes the
    // last bar (the last bin has none); below the first edge it is not
    // counted; above the last edge it lands in the last bin.
    select({"V", "Missing", "W"});
    userBins({0.0, 5.0, 10.0, 15.0});
    std::tie(edges, counts) = bin(0);
    EXPECT_EQ(edges, (std::vector<double>{0.0, 5.0, 10.0, 15.0}));
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 2, 1}));
    EXPECT_EQ(bin(0, 1).second, (std::vector<int>{0, 0, 0, 0})); // a column the data set lacks
    EXPECT_EQ(bin(0, 2).second, (std::vector<int>{0, 2, 0, 0}));

    // Unsorted user bins in list order: each value goes to the last-listed
    // bin whose edge is at most the value; sorted they are ordinary bins.
    addLevel({{"V", {1.0, 7.0, 12.0}}});
    select({"V"});
    userBins({10.0, 0.0, 5.0}, 0);
    std::tie(edges, counts) = bin(1);
    EXPECT_EQ(edges, (std::vector<double>{10.0, 0.0, 5.0}));
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2}));
    userBins({10.0, 0.0, 5.0}, 1);
    std::tie(edges, counts) = bin(1);
    EXPECT_EQ(edges, (std::vector<double>{0.0, 5.0, 10.0}));
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));

    // A set file claiming more bins than it lists uses those it lists.
    plot.display.stats.binCount = 40;
    std::tie(edges, counts) = bin(1);
    EXPECT_EQ(edges.size(), 3u);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 3);
}

TEST_F(StatPlotTest, AutomaticBinsCoverEveryLevelWithAtLeastTenBins)
{
    const std::vector<double> a = range(1, 20);
    const std::vector<double> b = range(5, 30);
    addLevel({{"A", a}});
    addLevel({{"A", b}});
    select({"A"});
    for (int level = 0; level < 2; ++level) {
        const auto [edges, counts] = bin(level);
        // Steps of 5 give 7 ticks over -1.9 .. 32.9; halved, 14.
        ASSERT_EQ(edges.size(), 14u);
        EXPECT_EQ(edges.front(), 0.0);
        const double step = edges[1] - edges[0];
        EXPECT_EQ(step, 2.5);
        for (size_t k = 1; k < edges.size(); ++k)
            EXPECT_NEAR(edges[k] - edges[k - 1], step, 1e-9);
        EXPECT_GT(edges.back() + step, 30.0);
        // Every value of the level is counted.
        EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), int((level == 0 ? a : b).size()));
    }
    // The step is halved once only: 1 .. 40 stays at 9 bins of 5.
    addLevel({{"A", range(10, 40)}});
    EXPECT_EQ(bin(0).first.size(), 9u);
}

TEST_F(StatPlotTest, ExtentsOfHistogramScatterAndBox)
{
    addLevel({{"A", range(1, 20)}, {"B", range(5, 30)}});
    QtZpStatPlot stats;
    WorldPoint lo{7, 7, 7};
    WorldPoint hi{7, 7, 7};
    // Without a selected column the histogram has no extents.
    EXPECT_FALSE(stats.histogramExtents(plot, &lo, &hi));
    EXPECT_EQ(lo.x, 7.0);

    select({"A", "B"});
    userBins({0.0, 5.0, 10.0, 15.0, 20.0});
    plot.transformStats();
    // A: 4 5 5 6 0; B: 0 5 5 6 10 (26 values).
    ASSERT_TRUE(stats.histogramExtents(plot, &lo, &hi));
    EXPECT_EQ(lo.x, 0.0);
    EXPECT_EQ(lo.y, 0.0);
    EXPECT_EQ(hi.x, 20.0);
    EXPECT_EQ(hi.y, 12.0); // stacked: the tallest sum
    plot.display.stats.types.bar.orientation = 1;
    stats.histogramExtents(plot, &lo, &hi);
    EXPECT_EQ(hi.y, 10.0); // side by side: the tallest single bar
    plot.display.stats.types.bar.orientation = 2;
    stats.histogramExtents(plot, &lo, &hi);
    EXPECT_EQ(hi.y, 12.0); // "Depth" is drawn stacked
    plot.display.stats.types.bar.orientation = 1;
    plot.display.stats.types.bar.cumulative = true;
    stats.histogramExtents(plot, &lo, &hi);
    EXPECT_EQ(hi.y, 46.0); // every counted value

    // The plot's world limits take them, 10 % above only.
    plot.display.stats.types.bar.cumulative = false;
    plot.display.stats.types.bar.orientation = 0;
    WorldPoint wmin;
    WorldPoint wmax;
    plot.worldLimits(&wmin, &wmax, nullptr, 2, -1, false);
    EXPECT_DOUBLE_EQ(wmin.x, 0.0);
    EXPECT_DOUBLE_EQ(wmax.x, 20.0);
    EXPECT_DOUBLE_EQ(wmin.y, 0.0);
    EXPECT_DOUBLE_EQ(wmax.y, 13.2);

    // Scatter: columns of 20 and 26 cells give 20 pairs.
    plot.display.stats.yColumns[0] = QStringLiteral("B");
    plot.display.stats.yColumnCount = 1;
    stats.scatterExtents(plot, &lo, &hi);
    EXPECT_EQ(lo.x, 1.0);
    EXPECT_EQ(hi.x, 20.0);
    EXPECT_EQ(lo.y, 5.0);
    EXPECT_EQ(hi.y, 24.0);
    plot.display.stats.types.scatter.compare = 2;
    stats.scatterExtents(plot, &lo, &hi);
    EXPECT_EQ(lo.y, 4.0);
    EXPECT_EQ(hi.y, 4.0);
    plot.display.stats.yColumns[0] = QStringLiteral("Missing");
    stats.scatterExtents(plot, &lo, &hi);
    EXPECT_EQ(lo.x, 0.0);
    EXPECT_EQ(hi.y, 0.0);

    // Box: category axis 0 .. columns, values from the first to the last edge.
    stats.boxExtents(plot, &lo, &hi);
    EXPECT_EQ(lo.x, 0.0);
    EXPECT_EQ(lo.y, 0.0);
    EXPECT_EQ(hi.x, 2.0);
    EXPECT_EQ(hi.y, 20.0);
    plot.display.stats.types.box.orientation = 1;
    stats.boxExtents(plot, &lo, &hi);
    EXPECT_EQ(lo.x, 0.0);
    EXPECT_EQ(hi.x, 20.0);
    EXPECT_EQ(hi.y, 2.0);
    plot.display.stats.types.box.orientation = 5;
    testing::internal::CaptureStderr();
    stats.boxExtents(plot, &lo, &hi);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Write me! plugins\\zp2d\\graphics\\statplot,", 0), 0u) << err;
    EXPECT_EQ(hi.x, 0.0);
    EXPECT_EQ(hi.y, 0.0);
}

TEST_F(StatPlotTest, BoxStatisticsFollowTheQuartileInterpolation)
{
    struct Case {
        std::vector<double> values;
        BoxStats expected; // min, max, sum, mean, median, Q1, Q3, IQR
    };
    std::vector<double> eleven;
    for (int i = 10; i >= 0; --i)
        eleven.push_back(2.0 * (i + 1));
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{7}, {7, 7, 7, 7, 7, 7, 7, 0}},
        {{3, 1}, {1, 3, 4, 2, 2, 1, 3, 2}},
        {{9, 1, 2}, {1, 9, 12, 4, 2, 1, 9, 8}},
        {{4, 2, 3, 1}, {1, 4, 10, 2.5, 2.5, 1, 4, 3}},
        {{5, 3, 1, 4, 2}, {1, 5, 15, 3, 3, 1.25, 4.75, 3.5}},
        {{8, 7, 6, 5, 4, 3, 2, 1}, {1, 8, 36, 4.5, 4.5, 2, 7, 5}},
        {eleven, {2, 22, 132, 12, 12, 5.5, 18.5, 13}},
    };
    QtZpStatPlot stats;
    for (const Case& c : cases) {
        std::vector<double> v = c.values;
        BoxStats s;
        ASSERT_TRUE(stats.boxStatistics(v, &s));
        const double got[] = {s.minimum, s.maximum, s.sum, s.mean, s.median,
                              s.lowerQuartile, s.upperQuartile, s.interquartileRange};
        const double want[] = {c.expected.minimum, c.expected.maximum, c.expected.sum, c.expected.mean,
                               c.expected.median, c.expected.lowerQuartile, c.expected.upperQuartile,
                               c.expected.interquartileRange};
        for (int k = 0; k < 8; ++k)
            EXPECT_DOUBLE_EQ(got[k], want[k]) << "n=" << c.values.size() << " field " << k;
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    }
    // A NaN sorts after the numbers instead of breaking the sort.
    std::vector<double> v = {3, NAN, 1, 2, NAN, 0};
    BoxStats s;
    stats.boxStatistics(v, &s);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[3], 3.0);
    EXPECT_TRUE(std::isnan(v[5]));
}

TEST_F(StatPlotTest, ColumnLookupsRangesAndStatistics)
{
    addLevel({{"A", range(1, 20)}, {"B", range(5, 30)}, {"E", {}}, {"A", {99}}, {"C", {4.5}}});
    const KTFStructure* data = ktf_slot(plot.levels[0].slot);
    EXPECT_EQ(ktf_statcolumn(data, QStringLiteral("A")), 0); // the first of that name
    EXPECT_EQ(ktf_statcolumn(data, QStringLiteral("a")), -1);
    EXPECT_EQ(ktf_statcolumn(nullptr, QStringLiteral("A")), -1);

    double lo = 7;
    double hi = 7;
    ktf_statcolumnrange(data->statColumns[1], &lo, &hi);
    EXPECT_EQ(lo, 5.0);
    EXPECT_EQ(hi, 30.0);
    ktf_statcolumnrange(data->statColumns[2], &lo, nullptr);
    EXPECT_EQ(lo, 0.0);
    const std::vector<QString> names = {QStringLiteral("X"), QStringLiteral("B"), QStringLiteral("A")};
    ktf_statcolumnsrange(data, names, 3, &lo, &hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 30.0);
    ktf_statcolumnsrange(data, names, 1, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    ktf_statcolumnsrange(data, names, 99, &lo, &hi); // a count beyond the list
    EXPECT_EQ(hi, 30.0);

    double mean = 7;
    double deviation = 7;
    ktf_statcolumnstats(data->statColumns[0], &mean, &deviation);
    EXPECT_DOUBLE_EQ(mean, 10.5);
    EXPECT_NEAR(deviation, 5.91608, 5e-6);
    ktf_statcolumnstats(data->statColumns[4], &mean, &deviation);
    EXPECT_EQ(mean, 4.5);
    EXPECT_EQ(deviation, 0.0);
    ktf_statcolumnstats(data->statColumns[2], &mean, &deviation);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(deviation, 0.0);

    // A cell count beyond the cells reads only the cells.
    KTFStatColumn odd;
    odd.cells = {{1, 1, 2.0}};
    odd.cellCount = 50;
    ktf_statcolumnstats(odd, &mean, &deviation);
    EXPECT_EQ(mean, 2.0);
    EXPECT_EQ(ktf_statcolumnvalues(odd).size(), 1u);
}

TEST_F(StatPlotTest, AStatisticsFileOpensAsAPlotWhoseLevelCarriesItsBins)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("stats.sta"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("STATFILE 2 0\nC 1 4 R A\nC 2 4 R B\n1 2 3 4 5 6 7 8 9 10\n5 6 7\n");
    file.close();
    Zp5d::CView* view = fixture.plugin->createView(&fixture.manager, 0, 0);
    ASSERT_TRUE(fixture.plugin->load(name, nullptr, view, nullptr, nullptr));
    Plot* opened = static_cast<Zp2dTest::FakeView*>(view)->plot();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->type, PlotTypeStats);
    StatsDisplay& s = opened->display.stats;
    s.columns[0] = QStringLiteral("A");
    s.columns[1] = QStringLiteral("B");
    s.columnCount = 2;
    s.chart = 1;
    opened->transformData();
    const PlotLevel& level = opened->levels.front();
    ASSERT_GT(level.binCount, 1);
    EXPECT_EQ(level.columnCount, 2u);
    int a = 0;
    int b = 0;
    for (int k = 0; k < level.binCount; ++k) {
        a += level.values[size_t(k)].counts[0];
        b += level.values[size_t(k)].counts[1];
    }
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 3);
    // Scatter and sun-ray plots have no bins to count.
    s.chart = 2;
    opened->levels.front().binCount = 0;
    opened->transformData();
    EXPECT_EQ(opened->levels.front().binCount, 0);
}

} // namespace
