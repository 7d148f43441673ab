// Plot arithmetic must respect precedence (A + B * C is A + (B * C), A - B - C
// is (A - B) - C), match curve x values exactly and interpolate the rest,
// stop at the first zero divisor, refuse meshes that do not fit together,
// and never leave a slot of its own behind except the result.

#include <zp2d/utils/cfunction.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Zp2d::CFunction;
using Zp2d::Curve;

// Values under kDoping differ by node and record, so a mixed-up record shows in the result; other
// ids hold 1.
constexpr int kDoping = 5;
constexpr int kOther = 100;

// Slots are shared by the whole process and outlive a test body, so the fixture empties them all.
// That lets occupiedSlots() be compared with plain numbers.
struct MeshArithmetic : ::testing::Test {
    void TearDown() override
    {
        // Free slots are passed to ktf_freeslot too. Tests with a case loop also call TearDown by
        // hand, and the framework then runs it once more over slots that are already empty.
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
    }

    // Nodes with the given record counts; the doping value of record r of
    // node w is base + 10 w + r, the other quantity 1.
    static int mesh(const std::vector<int>& recordsPerNode, double base, std::vector<int> ids = {kDoping, kOther})
    {
        const int slot = ktf_newslot();
        KTFStructure* s = ktf_slot(slot);
        s->quantityIds = ids;
        for (size_t w = 0; w < recordsPerNode.size(); ++w) {
            s->points.push_back({double(w), 0.0});
            std::vector<KTFNodeValues> records;
            for (int r = 0; r < recordsPerNode[w]; ++r) {
                KTFNodeValues v;
                // Numbering the material by record makes the records of one node differ in more
                // than their values.
                v.material = r + 1;
                // Values stand in the order of the ids, because value() finds a column by the
                // position of its id in quantityIds.
                for (int id : ids)
                    v.values.push_back(id == kDoping ? base + 10.0 * double(w) + r : 1.0);
                records.push_back(v);
            }
            s->nodeValues.push_back(records);
        }
        // pointCount is a field of its own and does not follow points, so it has to be set by
        // hand.
        s->pointCount = int(recordsPerNode.size());
        return slot;
    }

    // Looks the column up by id rather than by a fixed index, since a result carries its custom
    // quantity next to the columns copied from the first operand.
    static double value(int slot, int id, size_t node, size_t record)
    {
        const KTFStructure* s = ktf_slot(slot);
        const auto it = std::find(s->quantityIds.begin(), s->quantityIds.end(), id);
        EXPECT_NE(it, s->quantityIds.end());
        return s->nodeValues[node][record].values[size_t(it - s->quantityIds.begin())];
    }

    static int occupiedSlots()
    {
        int n = 0;
        // A free slot gives a null pointer, so this counts the slots that hold a structure.
        for (int i = 0; i < kKTFSlotCount; ++i)
            n += ktf_slot(i) ? 1 : 0;
        return n;
    }
};

// Node 1, record 1 shows the precedence: the operands are 1 + 10 + 1 = 12, 13 and 14, so the
// result must be 12 + 13 * 14 = 194. Working from left to right would give (12 + 13) * 14 = 350.
TEST_F(MeshArithmetic, ChainTakesProductsFirstAndFreesItsIntermediateSlots)
{
    const int a = mesh({1, 2}, 1.0);
    const int b = mesh({1, 2}, 2.0);
    const int c = mesh({1, 2}, 3.0);
    std::vector<int> meshSlots{a, b, c};
    std::vector<int> impurities{kDoping, kDoping, kDoping};
    std::vector<int> operators{Zp2d::OperatorAdd, Zp2d::OperatorMultiply};
    int result = -1;
    int id = -1;
    CFunction f;
    ASSERT_EQ(f.transformMeshes(meshSlots, impurities, &result, operators, &id), Zp2d::TransformOk);

    EXPECT_GE(id, Zp2d::kFirstCustomQuantityId);
    EXPECT_EQ(occupiedSlots(), 4); // the three operands and the result only
    // The lists are consumed: each step replaces two operands by their result, so one slot and no
    // operator remain.
    EXPECT_EQ(meshSlots, std::vector<int>{result});
    EXPECT_TRUE(operators.empty());
    for (size_t w = 0; w < 2; ++w) {
        // Node w has w + 1 records here, matching the counts {1, 2} given to mesh().
        for (size_t r = 0; r <= w; ++r) {
            const double va = value(a, kDoping, w, r), vb = value(b, kDoping, w, r), vc = value(c, kDoping, w, r);
            EXPECT_DOUBLE_EQ(value(result, id, w, r), va + vb * vc) << w << "/" << r;
            // The copy keeps A's own quantities and the operands stay as they were.
            EXPECT_DOUBLE_EQ(value(result, kDoping, w, r), va);
        }
    }
    EXPECT_EQ(ktf_slot(a)->quantityIds.size(), 2u);

    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    // The number in the name is the id less 999, so the first custom id, 1000, is shown as #1.
    EXPECT_EQ(info.name, QStringLiteral("Custom Quantity #%1").arg(id - 999));
    EXPECT_TRUE(info.units.isEmpty());
}

TEST_F(MeshArithmetic, OperatorsAndLeftToRightSubtraction)
{
    struct Case {
        std::vector<int> operators;
        double (*expected)(double, double, double);
    };
    // Record 0 has the operands 7, 2 and 4, which tell the groupings apart: (7 - 2) - 4 is 1 but 7
    // - (2 - 4) is 9, and (7 / 2) / 4 is 0.875 but 7 / (2 / 4) is 14. The mixed rows must give 7 *
    // 2 - 4 = 10 and 7 - 2 / 4 = 6.5.
    const Case cases[] = {
        {{Zp2d::OperatorSubtract, Zp2d::OperatorSubtract}, [](double x, double y, double z) { return (x - y) - z; }},
        {{Zp2d::OperatorDivide, Zp2d::OperatorDivide}, [](double x, double y, double z) { return (x / y) / z; }},
        {{Zp2d::OperatorMultiply, Zp2d::OperatorSubtract}, [](double x, double y, double z) { return x * y - z; }},
        {{Zp2d::OperatorSubtract, Zp2d::OperatorDivide}, [](double x, double y, double z) { return x - y / z; }},
    };
    for (const Case& k : cases) {
        const int a = mesh({2}, 7.0), b = mesh({2}, 2.0), c = mesh({2}, 4.0);
        std::vector<int> meshSlots{a, b, c}, impurities{kDoping, kDoping, kDoping}, operators = k.operators;
        int result = -1, id = -1;
        ASSERT_EQ(CFunction().transformMeshes(meshSlots, impurities, &result, operators, &id), Zp2d::TransformOk);
        for (size_t r = 0; r < 2; ++r) {
            // These repeat the formula in mesh() for node 0, where the term 10 w vanishes.
            const double x = 7.0 + r, y = 2.0 + r, z = 4.0 + r;
            EXPECT_DOUBLE_EQ(value(result, id, 0, r), k.expected(x, y, z)) << k.operators[0] << k.operators[1];
        }
        // Frees this case's four slots before the next case makes its own.
        TearDown();
    }
}

// With a single operand nothing is computed or copied: the result is the operand's own slot, so a
// caller that frees the result also frees the operand.
TEST_F(MeshArithmetic, NoOperatorGivesTheFirstSlotItself)
{
    const int a = mesh({1}, 1.0);
    std::vector<int> meshSlots{a}, impurities{kDoping}, operators;
    int result = -1, id = -1;
    EXPECT_EQ(CFunction().transformMeshes(meshSlots, impurities, &result, operators, &id), Zp2d::TransformOk);
    EXPECT_EQ(result, a);
    EXPECT_EQ(occupiedSlots(), 1);
}

TEST_F(MeshArithmetic, FailuresLeaveNoSlotBehindAndKeepTheCustomId)
{
    struct Case {
        const char* what;
        std::vector<int> divisorRecords;
        double divisorBase; // node 0 record 0 of the divisor holds this value
        int status;
    };
    // Each divisor breaks one rule against operands with the records {1, 2}. Base 0 makes node 0,
    // record 0 exactly 0 + 10 * 0 + 0 = 0; {1, 1} lacks the second record of node 1; {1} lacks
    // node 1 altogether.
    const Case cases[] = {
        {"zero divisor", {1, 2}, 0.0, Zp2d::TransformDivideByZero},
        {"fewer records", {1, 1}, 5.0, Zp2d::TransformMeshesDiffer},
        {"fewer nodes", {1}, 5.0, Zp2d::TransformMeshesDiffer},
    };
    for (const Case& k : cases) {
        const int a = mesh({1, 2}, 1.0), b = mesh({1, 2}, 2.0);
        const int divisor = mesh(k.divisorRecords, k.divisorBase);
        // A * B succeeds first, so the failure must also free that product.
        std::vector<int> meshSlots{a, b, divisor}, impurities{kDoping, kDoping, kDoping};
        std::vector<int> operators{Zp2d::OperatorMultiply, Zp2d::OperatorDivide};
        // -7 is a value no call here would store, so finding it again below proves that a failed
        // chain does not write its result.
        int result = -7, id = -1;
        EXPECT_EQ(CFunction().transformMeshes(meshSlots, impurities, &result, operators, &id), k.status) << k.what;
        EXPECT_EQ(result, -7) << k.what;
        EXPECT_GE(id, Zp2d::kFirstCustomQuantityId) << k.what;
        // Only the three operands are left: the product of the first step and any partly filled
        // quotient are gone.
        EXPECT_EQ(occupiedSlots(), 3) << k.what;
        ImpurityInfo info;
        info.id = id;
        info.resolve(ById);
        EXPECT_EQ(info.id, id) << k.what << ": the custom quantity stays registered";
        TearDown();
    }
}

// Both meshes have one node with one record, so the missing kDoping column of the second is the
// only reason to refuse. Two occupied slots afterwards mean that no copy of the first operand was
// left behind.
TEST_F(MeshArithmetic, AnOperandQuantityTheMeshLacksIsRefused)
{
    const int a = mesh({1}, 1.0), b = mesh({1}, 2.0, {kOther});
    int slot = -1;
    EXPECT_EQ(CFunction().combineMeshes(a, kDoping, b, kDoping, &slot, 1299, Zp2d::OperatorAdd, false),
              Zp2d::TransformMeshesDiffer);
    EXPECT_EQ(occupiedSlots(), 2);
}

TEST_F(MeshArithmetic, PairStoresIntoAnExistingCustomColumnInPlace)
{
    // A result fed back into the chain already holds the custom quantity.
    const int a = mesh({2}, 1.0, {kDoping, 1298});
    const int b = mesh({2}, 3.0);
    int slot = -1;
    ASSERT_EQ(CFunction().combineMeshes(a, kDoping, b, kDoping, &slot, 1298, Zp2d::OperatorSubtract, true),
              Zp2d::TransformOk);
    // The id list is unchanged, so the existing column was reused and no second 1298 was appended.
    EXPECT_EQ(ktf_slot(slot)->quantityIds, (std::vector<int>{kDoping, 1298}));
    // Record 1 gives 2 - 4 = -2, which replaces the 1 that mesh() had put in that column.
    EXPECT_DOUBLE_EQ(value(slot, 1298, 0, 1), (1.0 + 1) - (3.0 + 1));
    ImpurityInfo info;
    info.id = 1298;
    info.resolve(ById);
    EXPECT_TRUE(info.logarithmic);
    EXPECT_EQ(info.name, QStringLiteral("Custom Quantity #299"));
}

// With ids 1000 and 1001 taken, A + A lands in 1002, logarithmic because
// its operand is; 0 when all of that holds.
int customIdCheck()
{
    // The registry of quantities is changed for the whole process, which is why this runs in a
    // child process and not in the test itself.
    ImpurityInfo::add(1000, QStringLiteral("taken"), QString(), false, -1);
    ImpurityInfo::add(1001, QStringLiteral("taken too"), QString(), false, -1);
    ImpurityInfo::add(kDoping, QStringLiteral("Doping"), QStringLiteral("cm^-3"), true, -1);
    const int a = ktf_newslot();
    ktf_slot(a)->quantityIds = {kDoping};
    ktf_slot(a)->nodeValues = {{KTFNodeValues{1, 0, {2.0}}}};
    // The second operand is a copy in a slot of its own, so the sum is 2 + 2 although the two slot
    // numbers differ.
    const int b = ktf_copy(a);
    std::vector<int> meshSlots{a, b}, impurities{kDoping, kDoping}, operators{Zp2d::OperatorAdd};
    int result = -1, id = -1;
    const int status = CFunction().transformMeshes(meshSlots, impurities, &result, operators, &id);
    ImpurityInfo info;
    info.id = 1002;
    info.resolve(ById);
    // values[1] is the custom column appended behind the doping value at index 0. The name ends in
    // 3 because 1002 - 999 = 3.
    const bool ok = status == 0 && id == 1002 && info.name == QStringLiteral("Custom Quantity #3") &&
                    info.logarithmic && ktf_slot(result)->nodeValues[0][0].values[1] == 4.0;
    return ok ? 0 : 1;
}

TEST(CustomQuantity, TakesTheFirstFreeIdAndIsNamedAfterIt)
{
    // A fresh process, so that no other case has registered custom ids yet.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Only the exit code comes back from the child, so 1 stands for any of the conditions having
    // failed.
    EXPECT_EXIT(std::exit(customIdCheck()), ::testing::ExitedWithCode(0), "");
}

// The result has a point at each x of either curve: 0, 1, 2 and 3. A is y = x and B is y = 10 x,
// also beyond their ends, so x = 2 gives 2 + 20 = 22 and 2 * 20 = 40, and x = 3 uses A
// extrapolated to 3.
TEST(CurveArithmetic, PairsMergeXValuesAndInterpolateTheOtherCurve)
{
    const Curve a{{0, 0}, {2, 2}};
    const Curve b{{1, 10}, {3, 30}};
    struct Case {
        int op;
        Curve expected;
    };
    const Case cases[] = {
        {Zp2d::OperatorAdd, {{0, 0}, {1, 11}, {2, 22}, {3, 33}}},
        {Zp2d::OperatorSubtract, {{0, 0}, {1, -9}, {2, -18}, {3, -27}}},
        {Zp2d::OperatorMultiply, {{0, 0}, {1, 10}, {2, 40}, {3, 90}}},
        // B extrapolated to 0 at x = 0: the first divisor is zero.
        {Zp2d::OperatorDivide, {}},
    };
    for (const Case& k : cases) {
        // The point {9, 9} must vanish on success and survive a failure.
        Curve result{{9, 9}};
        const int status = CFunction().combineCurves(a, b, &result, k.op);
        if (k.op == Zp2d::OperatorDivide) {
            EXPECT_EQ(status, Zp2d::TransformDivideByZero);
            EXPECT_EQ(result, (Curve{{9, 9}})) << "a failed pair leaves the result alone";
        } else {
            EXPECT_EQ(status, Zp2d::TransformOk);
            EXPECT_EQ(result, k.expected) << k.op;
        }
    }
}

// Both points of A at x = 1 are divided by 2, B's first match, giving 2.5 and 1.5; sorting by y
// then puts 1.5 first. B's second point there, 100, takes no part and adds no point.
TEST(CurveArithmetic, EqualXUsesTheFirstMatchingPointAndSortsTiesByY)
{
    // x = 1 twice in B: its first point counts. A keeps its duplicate x.
    const Curve a{{1, 5}, {1, 3}, {4, 6}};
    const Curve b{{1, 2}, {1, 100}, {4, 3}};
    Curve result;
    ASSERT_EQ(CFunction().combineCurves(a, b, &result, Zp2d::OperatorDivide), Zp2d::TransformOk);
    EXPECT_EQ(result, (Curve{{1, 1.5}, {1, 2.5}, {4, 2}}));
}

TEST(CurveArithmetic, ChainsFollowPrecedenceAndConsumeTheirLists)
{
    const Curve a{{0, 1}, {1, 2}};
    const Curve b{{0, 3}, {1, 4}};
    const Curve c{{0, 5}, {1, 6}};
    std::vector<Curve> curves{a, b, c};
    std::vector<int> operators{Zp2d::OperatorSubtract, Zp2d::OperatorMultiply};
    Curve result;
    ASSERT_EQ(CFunction().transformCurves(curves, &result, operators), Zp2d::TransformOk);
    // The product comes first, so the values are 1 - 15 = -14 and 2 - 24 = -22.
    EXPECT_EQ(result, (Curve{{0, 1 - 3 * 5}, {1, 2 - 4 * 6}}));
    EXPECT_EQ(curves.size(), 1u);
    EXPECT_TRUE(operators.empty());

    // Zero is refused as a divisor only; as a difference it is an ordinary result.
    curves = {a, a};
    operators = {Zp2d::OperatorSubtract};
    ASSERT_EQ(CFunction().transformCurves(curves, &result, operators), Zp2d::TransformOk);
    EXPECT_EQ(result, (Curve{{0, 0}, {1, 0}}));

    // A single curve without operators is handed through unchanged.
    curves = {b};
    operators.clear();
    ASSERT_EQ(CFunction().transformCurves(curves, &result, operators), Zp2d::TransformOk);
    EXPECT_EQ(result, b);

    // A zero divisor in the middle stops the chain with what is left of it.
    curves = {a, b, Curve{{0, 0}, {1, 0}}, c};
    operators = {Zp2d::OperatorAdd, Zp2d::OperatorDivide, Zp2d::OperatorAdd};
    result = {{7, 7}};
    EXPECT_EQ(CFunction().transformCurves(curves, &result, operators), Zp2d::TransformDivideByZero);
    EXPECT_EQ(result, (Curve{{7, 7}}));
    // The division outranks both additions and is tried first, so it fails before any pair has
    // been merged and all four curves are still there.
    EXPECT_EQ(curves.size(), 4u);
}

// Outside its range a curve continues its end segment: x = -1 follows the slope 10 of the first to
// -10, and x = 5 follows the slope -30 of the last to -30. Inside, x = 3.5 is halfway from 30 to
// 0, so 15.
TEST(CurveArithmetic, InterpolationAndPointLookup)
{
    const Curve c{{0, 0}, {1, 10}, {3, 30}, {4, 0}};
    struct Case {
        double x, y;
    };
    const Case cases[] = {
        {-1, -10}, {0, 0}, {0.5, 5}, {1, 10}, {2, 20}, {3, 30}, {3.5, 15}, {5, -30},
    };
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(Zp2d::interpolateCurve(c, k.x), k.y) << k.x;
    // Too few points or a vertical segment: no division, no read outside.
    EXPECT_EQ(Zp2d::interpolateCurve(Curve{}, 1.0), 0.0);
    // A lone point gives its y for whatever x is asked.
    EXPECT_EQ(Zp2d::interpolateCurve(Curve{{2, 7}}, 1.0), 7.0);
    EXPECT_EQ(Zp2d::interpolateCurve(Curve{{2, 7}, {2, 9}}, 5.0), 7.0);

    EXPECT_EQ(Zp2d::curvePointAtX(c, 3), (Zp2d::CurvePoint{3, 30}));
    // The lookup matches points only and does not interpolate: at x = 2 the curve passes through
    // 20, yet there is no point, so {0, 0} comes back.
    EXPECT_EQ(Zp2d::curvePointAtX(c, 2), (Zp2d::CurvePoint{0, 0}));
}

} // namespace
