// Derived node quantities: the doping sums and current totals that every
// structure plot offers. A sign taken the wrong way, a species counted beside
// the donor and acceptor concentrations, a second "Net Doping" column, or a
// stored total left beside its components shows users wrong device physics.

#include <zp2d/qtzpktf/ktffile.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One point with one node of the given columns (and a point without nodes).
void withColumns(KTFStructure& s, const std::vector<int>& ids, const std::vector<double>& values)
{
    // The ids and a node's values are parallel lists: values[k] belongs to quantityIds[k]. Two
    // points are made but only the first gets a node, so the tests can check that a point with an
    // empty node list stays empty.
    s.quantityIds = ids;
    s.nodeValues.resize(2);
    KTFNodeValues n;
    n.values = values;
    s.nodeValues[0].push_back(n);
}

double valueOf(const KTFStructure& s, int id)
{
    // Searches from the last column back, so a second column with the same id would win over the
    // first. The test in the loop head decrements k before the body runs, which lets the unsigned
    // index reach 0 without wrapping.
    for (size_t k = s.quantityIds.size(); k-- > 0;)
        if (s.quantityIds[k] == id)
            return s.nodeValues[0][0].values[k];
    ADD_FAILURE() << "no column " << id;
    return 0.0;
}

struct Derived : ::testing::Test {
    // The conversion services are process-wide, so a function count set by one test would add
    // columns in the next.
    void TearDown() override { ktf_setconversionservices({}); }
};

TEST_F(Derived, DopingSums)
{
    struct Case {
        const char* name;
        std::vector<int> ids;
        std::vector<double> values;
        std::vector<int> added;
        std::vector<std::pair<int, double>> expected;
    };
    // Ids 5, 71 and 130 to 132 add to the net value 115, while 2, 3, 4 and 72 subtract; 149 adds
    // them all. Powers of two expose each sign: 8+16+32+64 minus 1+2+4 is 113, and the total is
    // 127. With 71 present, 5 is left out, so both sums stay 1e17. A stored 115 keeps its -7 and
    // only 149 is appended.
    const Case cases[] = {
        {"boron and arsenic", {5, 2}, {1e16, 1e15}, {115, 149}, {{115, 9e15}, {149, 1.1e16}}},
        {"donor and acceptor concentrations", {71, 72}, {1e17, 1e16}, {115, 149}, {{115, 9e16}, {149, 1.1e17}}},
        {"boron beside the donor concentration", {5, 71}, {1e16, 1e17}, {115, 149}, {{115, 1e17}, {149, 1e17}}},
        {"stored net doping", {5, 2, 115}, {1e16, 1e15, -7}, {149}, {{115, -7}, {149, 1.1e16}}},
        {"active species only", {151, 153}, {1e16, 1e15}, {150}, {{150, 9e15}}},
        {"all donors and acceptors", {2, 3, 4, 5, 130, 131, 132}, {1, 2, 4, 8, 16, 32, 64}, {115, 149},
         {{115, 113}, {149, 127}}},
        {"nothing to sum", {220}, {1}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTFStructure s;
        withColumns(s, c.ids, c.values);
        ktf_adddopingquantities(&s);
        // New columns must follow the stored ones in this exact order, so a duplicate or a
        // reordering fails as well.
        std::vector<int> ids = c.ids;
        ids.insert(ids.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(s.quantityIds, ids);
        EXPECT_EQ(s.nodeValues[0][0].values.size(), ids.size());
        for (const auto& e : c.expected)
            EXPECT_DOUBLE_EQ(valueOf(s, e.first), e.second) << e.first;
        EXPECT_TRUE(s.nodeValues[1].empty());
    }
}

TEST_F(Derived, UserFunctionColumnsOnlyBesideOtherColumns)
{
    KTFConversionServices services;
    services.impurityFunctionCount = [] { return 3; };
    ktf_setconversionservices(services);
    KTFStructure s;
    withColumns(s, {5}, {1e16});
    ktf_adddopingquantities(&s);
    EXPECT_EQ(s.quantityIds, (std::vector<int>{5, 115, 149, -100, -101, -102}));
    EXPECT_EQ(s.nodeValues[0][0].values, (std::vector<double>{1e16, 1e16, 1e16, 0, 0, 0}));

    // The count of 3 is still set here, yet a structure without columns gains neither sums nor
    // function columns.
    KTFStructure empty;
    empty.nodeValues.resize(1);
    ktf_adddopingquantities(&empty);
    EXPECT_TRUE(empty.quantityIds.empty());
}

TEST_F(Derived, CurrentTotals)
{
    struct Case {
        const char* name;
        std::vector<int> ids;
        std::vector<double> values;
        std::vector<int> resultIds;
        std::vector<double> resultValues;
    };
    // The totals are 222 = 220 + 221, 226 = 224 + 225, and 610 from 611. A stored total with
    // components is overwritten in its own column (99 becomes 1 + 2 = 3); a missing one is
    // appended in the order 222, 226, 610, whatever the order of the components. A single
    // component is its own total.
    const Case cases[] = {
        {"x components", {220, 221}, {1, 2}, {220, 221, 222}, {1, 2, 3}},
        {"stored total replaced", {222, 220, 221}, {99, 1, 2}, {222, 220, 221}, {3, 1, 2}},
        {"one y component", {224}, {4}, {224, 226}, {4, 4}},
        {"all three", {611, 225, 221}, {1, 2, 3}, {611, 225, 221, 222, 226, 610}, {1, 2, 3, 3, 2, 1}},
        {"no components keep a stored total", {222}, {5}, {222}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTFStructure s;
        withColumns(s, c.ids, c.values);
        ktf_addcurrenttotals(&s);
        EXPECT_EQ(s.quantityIds, c.resultIds);
        EXPECT_EQ(s.nodeValues[0][0].values, c.resultValues);
        EXPECT_TRUE(s.nodeValues[1].empty());
    }
}

} // namespace
