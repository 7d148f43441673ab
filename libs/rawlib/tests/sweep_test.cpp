// The sweep analysis tells a family of curves from one curve that turns: a
// wrong split draws false curves or joins separate ones, and a wrong
// parameter text mislabels them.

#include <rawlib/tests/raw_test_support.h>

#include <rawlib/raw_sweep.h>

namespace {

using rawtest::RawFixture;

// Holds the plot in the fixture, so a failed ASSERT still gets it freed, before the base fixture
// is torn down.
struct Sweeps : RawFixture {
    RawPlot* plot = nullptr;
    void TearDown() override
    {
        raw_freePlots(plot);
        RawFixture::TearDown();
    }
    // Gives each sweep as a half-open range of point indices: {0, 3} covers points 0, 1 and 2.
    std::vector<std::pair<int, int>> ranges() const
    {
        std::vector<std::pair<int, int>> out;
        for (int k = 0; k < plot->sweeps->count(); ++k)
            out.emplace_back((*plot->sweeps)[k].first, (*plot->sweeps)[k].end);
        return out;
    }
};

TEST_F(Sweeps, ScaleCourses)
{
    struct Case {
        std::initializer_list<double> scale;
        std::vector<std::pair<int, int>> sweeps;
        bool monotone;
    };
    // A scale that starts its course again splits at the restart, while one that turns and walks
    // back stays whole and loses VF_MONOTONE. The flag is judged within sweeps: 0 1 2 0 1 2 keeps
    // it although the value falls from 2 to 0.
    const Case cases[] = {
        {{0, 1, 2, 0, 1, 2}, {{0, 3}, {3, 6}}, true},
        {{0, 1, 2, 1, 0}, {{0, 5}}, false},
        {{3, 2, 1}, {{0, 3}}, true},        // falling: direction -1
        {{3, 2, 1, 3, 2, 1}, {{0, 3}, {3, 6}}, true},
        {{5}, {{0, 1}}, true},
        {{0, 1, 0}, {{0, 2}, {2, 3}}, true}, // the last step back ends a sweep
    };
    for (const Case& c : cases) {
        raw_freePlots(plot);
        plot = rawtest::makePlot({rawtest::realVector("time", 1, c.scale)});
        const int n = raw_findSweeps(plot);
        EXPECT_EQ(n, int(c.sweeps.size()));
        EXPECT_EQ(ranges(), c.sweeps);
        EXPECT_EQ((plot->scale->flags & VF_MONOTONE) != 0, c.monotone);
    }
}

TEST_F(Sweeps, ParameterVectorsDescribeEachSweep)
{
    // Six scale points make two sweeps. PARAM_vdd has a value for both, sweepDC_temp for the first
    // alone, and i(out) must not be taken for a parameter.
    plot = rawtest::makePlot({rawtest::realVector("v(in)", 5, {0, 1, 2, 0, 1, 2}),
                              rawtest::realVector("PARAM_vdd", 5, {1.5, 3.3}),
                              rawtest::realVector("sweepDC_temp", 5, {25}),
                              rawtest::realVector("i(out)", 6, {9, 9, 9, 9, 9, 9})});
    ASSERT_EQ(raw_findSweeps(plot), 2);
    EXPECT_STREQ((*plot->sweeps)[0].description->c_str(), "vdd=1.5,temp=25");
    // The temperature vector holds no second value.
    EXPECT_STREQ((*plot->sweeps)[1].description->c_str(), "vdd=3.3");
    ASSERT_EQ((*plot->sweeps)[1].parameters->count(), 1);
    EXPECT_STREQ((*(*plot->sweeps)[1].parameters)[0].name->c_str(), "vdd");
    EXPECT_EQ((*(*plot->sweeps)[1].parameters)[0].value, 3.3);
    // A second analysis starts afresh.
    ASSERT_EQ(raw_findSweeps(plot), 2);
    EXPECT_STREQ((*plot->sweeps)[0].description->c_str(), "vdd=1.5,temp=25");
    // Counts vectors, not values, so the temperature is included although the second sweep has
    // none.
    MLDynArray<dvec*>* parameters = raw_parameterVectors(plot);
    EXPECT_EQ(parameters->count(), 2);
}

TEST_F(Sweeps, APlotWithoutScaleHasNone)
{
    plot = rawtest::makePlot({rawtest::realVector("time", 1, {0, 1})});
    // The vector stays in the plot; without a scale the sweeps list must still exist, but empty.
    plot->scale = nullptr;
    EXPECT_EQ(raw_findSweeps(plot), 0);
    EXPECT_EQ(plot->sweeps->count(), 0);
    EXPECT_EQ(raw_findSweeps(nullptr), 0);
}

} // namespace
