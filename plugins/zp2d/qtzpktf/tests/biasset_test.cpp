// Bias sets match columns by electrical name first: user files and structure
// tables carry one quantity under different ids, and a curve read by id alone
// would silently show nothing or the wrong column.

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int kGateA = 3000001;      // "Gate Bias" under a structure's id
constexpr int kGateB = 3000002;      // "Gate Bias" again, entered later under another id
constexpr int kDrain = 3000003;      // "Drain Bias"
constexpr int kUnknownA = 3999001;   // not in the electricals table
constexpr int kUnknownB = 3999002;

struct BiasSetFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        ElectricalInfo::add(kGateA, QStringLiteral("Gate Bias"), QStringLiteral("V"));
        ElectricalInfo::add(kDrain, QStringLiteral("Drain Bias"), QStringLiteral("V"));
        // A second id of the same name reaches the table through renaming.
        ElectricalInfo::add(kGateB, QStringLiteral("Gate Bias #09"), QStringLiteral("V"));
        ElectricalInfo::replaceInNames(QStringLiteral(" #09"), QString());
    }

    // Columns of ids with values id-column * 100 + row.
    static BiasSet make(std::vector<int> ids, int rows)
    {
        BiasSet b;
        b.columnIds = ids;
        b.columnCount = int(ids.size());
        b.rowCount = rows;
        for (size_t c = 0; c < ids.size(); ++c) {
            std::vector<double> col;
            for (int r = 0; r < rows; ++r)
                col.push_back(double(c) * 100 + r);
            b.columns.push_back(col);
            b.columnMin.push_back(col.empty() ? 0 : col.front());
            b.columnMax.push_back(col.empty() ? 0 : col.back());
        }
        return b;
    }
};

TEST_F(BiasSetFixture, ValueTakesTheFirstNameWhileValuesOfPrefersTheIdItself)
{
    BiasSet b = make({kGateA, kGateB}, 3);
    EXPECT_EQ(b.value(kGateB, 2), 2.0);   // column A: same name, earlier
    EXPECT_EQ(b.value(kGateA, 1), 1.0);
    EXPECT_EQ(b.valuesOf(kGateB), (std::vector<double>{100, 101, 102}));
    EXPECT_EQ(b.valuesOf(kGateA), (std::vector<double>{0, 1, 2}));

    BiasSet onlyB = make({kDrain, kGateB}, 2);
    EXPECT_EQ(onlyB.value(kGateA, 1), 101.0); // found by name under the other id
    EXPECT_EQ(onlyB.valuesOf(kGateA), (std::vector<double>{100, 101}));
}

TEST_F(BiasSetFixture, UnknownIdsShareTheMissNameAndAbsentQuantitiesGiveNothing)
{
    BiasSet b = make({kDrain, kUnknownA}, 2);
    EXPECT_EQ(b.value(kUnknownB, 1), 101.0);
    EXPECT_EQ(b.valuesOf(kUnknownB), (std::vector<double>{100, 101}));
    BiasSet known = make({kDrain}, 2);
    EXPECT_EQ(known.value(kGateA, 1), 0.0);
    EXPECT_TRUE(known.valuesOf(kGateA).empty());
}

TEST_F(BiasSetFixture, StepsOutsideTheRowsGiveZero)
{
    BiasSet b = make({kDrain}, 3);
    for (int step : {-1, 3, 1000})
        EXPECT_EQ(b.value(kDrain, step), 0.0) << step;
    b.columns[0].resize(1); // a loader that filled fewer values than rows
    EXPECT_EQ(b.value(kDrain, 2), 0.0);
}

TEST_F(BiasSetFixture, SetValuesReplacesInPlaceOrAppendsWithoutTouchingTheLoadedRanges)
{
    BiasSet b = make({kGateA, kDrain, kUnknownA}, 10);
    std::vector<double> v(10, 7.0);
    b.setValues(kUnknownB, v, 10);
    EXPECT_EQ(b.columnCount, 4);
    EXPECT_EQ(b.columnIds.back(), kUnknownB);
    EXPECT_EQ(b.columns.back(), v);
    EXPECT_EQ(b.rowCount, 10);
    EXPECT_EQ(b.columnMin.size(), 3u);
    EXPECT_EQ(b.columnMax.size(), 3u);

    std::vector<double> w(10, -1.0);
    b.setValues(kDrain, w, 10); // by id alone: the second column, in place
    EXPECT_EQ(b.columnCount, 4);
    EXPECT_EQ(b.columnIds[1], kDrain);
    EXPECT_EQ(b.columns[1], w);
    EXPECT_EQ(b.columnMax[1], 109.0);
    b.setValues(kGateB, w, 10); // same name as column 0 but another id: appended
    EXPECT_EQ(b.columnCount, 5);
    EXPECT_EQ(b.columns[0][0], 0.0);
}

// A structure's table without rows keeps its column ids alone: every
// column reads as empty, and a column set on it keeps every id's place.
TEST_F(BiasSetFixture, ASetWithoutRowsHoldsItsIdsAloneAndTakesColumnsInTheirPlaces)
{
    BiasSet b;
    b.columnIds = {kGateA, kDrain, kUnknownA};
    b.columnCount = 3;
    EXPECT_EQ(b.value(kDrain, 0), 0.0);
    EXPECT_TRUE(b.valuesOf(kDrain).empty());
    b.setValues(kDrain, {}, 0); // in place, by id
    EXPECT_EQ(b.columnCount, 3);
    ASSERT_EQ(b.columns.size(), 3u);
    b.setValues(kUnknownB, {}, 0); // appended after the three
    EXPECT_EQ(b.columnIds, (std::vector<int>{kGateA, kDrain, kUnknownA, kUnknownB}));
    EXPECT_EQ(b.columns.size(), 4u);
    b.removeColumn(kGateA);
    EXPECT_EQ(b.columnIds, (std::vector<int>{kDrain, kUnknownA, kUnknownB}));
    EXPECT_EQ(b.columns.size(), 3u);
}

TEST_F(BiasSetFixture, RemoveColumnKeepsTheOrderAndTheRows)
{
    BiasSet b = make({kGateA, kDrain, kUnknownA}, 4);
    b.removeColumn(kDrain);
    EXPECT_EQ(b.columnCount, 2);
    EXPECT_EQ(b.columnIds, (std::vector<int>{kGateA, kUnknownA}));
    EXPECT_EQ(b.columns[1], (std::vector<double>{200, 201, 202, 203}));
    EXPECT_EQ(b.rowCount, 4);
    EXPECT_EQ(b.columnMin.size(), 3u);
    b.setValues(kDrain, std::vector<double>(4, 1.0), 4);
    EXPECT_EQ(b.columnCount, 3);
    b.removeColumn(kGateB); // by id alone: nothing of that id
    EXPECT_EQ(b.columnCount, 3);
}

TEST_F(BiasSetFixture, ValuesOfCallsShareOneBuffer)
{
    BiasSet b = make({kGateA, kDrain}, 2);
    const std::vector<double>& first = b.valuesOf(kGateA);
    const std::vector<double>& second = b.valuesOf(kDrain);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, (std::vector<double>{100, 101}));
}

TEST_F(BiasSetFixture, AWrongCountStopsWithTheModulesMessage)
{
    BiasSet b = make({kGateA}, 3);
    // The message goes to standard output; the child sends it to the error
    // stream, which is what a death test matches.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            b.setValues(kDrain, std::vector<double>(2, 0.0), 2);
        },
        "plugins\\\\zp2d\\\\qtzpktf\\\\biasset line [0-9]+: no\\. of values is different");
}

} // namespace
