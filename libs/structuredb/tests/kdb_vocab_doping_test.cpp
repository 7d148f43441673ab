/*
 * Checks the doping quantities derived from a node's value columns. A case sets the column ids on
 * a structure, lets buildDerivedDoping make one expression per available id, and evaluates these
 * against a single node whose values stand in the same order as the ids. The expectations cover
 * sums, differences and absolute values, the choice between chemical and active columns, and
 * column sets that derive little or nothing.
 */
#include <structuredb/tests/kdb_vocab_fixture.h>

#include <structuredb/kdb_deriveddoping.h>
#include <structuredb/kdb_nodes.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct DopingCase {
    KDBVocabFixture f;
    KDBDerivedDoping doping;
    std::vector<double> values;
    std::unique_ptr<KDBNode> node;

    DopingCase(std::vector<int32_t> ids, std::vector<double> v) : values(std::move(v))
    {
        f.s->setValueColumns(int32_t(ids.size()), ids.data());
        doping.buildDerivedDoping(*f.s);
        node.reset(new KDBNode(-1, nullptr, nullptr, 3, nullptr, nullptr));
        node->owner = f.s.get();
        // The node borrows the vector's storage, so a test that assigns to values must set this
        // pointer again.
        node->values = values.data();
    }
    // The array belongs to the vector and the structure to the fixture, so both pointers are
    // cleared before the node is destroyed.
    ~DopingCase() { node->values = nullptr; node->owner = nullptr; }

    bool has(int32_t id) const { return doping.find(id) != nullptr; }
    double at(int32_t id) const { return KDBDerivedDoping::evaluateDerivedValue(doping.find(id), node.get()); }
    std::vector<int32_t> ids() const
    {
        std::vector<int32_t> out;
        for (uint32_t i = 0; i < doping.count(); ++i)
            out.push_back(doping.idAt(i));
        return out;
    }
};

} // namespace

// Terms are put in front, so absolute(), called first, ends up last in the chain. The copy is
// taken before halve() and therefore keeps three terms.
TEST(DerivedExpression, TermsGoInFrontAndCopiesAreDeep)
{
    KDBDerivedExpression e;
    e.absolute();
    e.addColumn(0);
    e.subtractColumn(1);
    EXPECT_EQ(e.head().operation, KDBDerivedTerm::SubtractColumn);
    KDBDerivedExpression copy(e);
    e.halve();
    int terms = 0;
    for (const KDBDerivedTerm* t = &copy.head(); t; t = t->next)
        ++terms;
    EXPECT_EQ(terms, 3);
    EXPECT_EQ(KDBDerivedDoping::evaluateDerivedValue(&e, nullptr), 0.0);
}

TEST(DerivedDoping, BoronAndArsenic)
{
    DopingCase c({5, 2}, {3.0, 10.0});
    // Column 2 feeds 71 and column 5 feeds 72. From these come 115 = 10 - 3 = 7, 149 = 10 + 3 = 13
    // and -2 = |7|.
    EXPECT_EQ(c.ids(), (std::vector<int32_t>{-2, 2, 5, 71, 72, 115, 149}));
    EXPECT_EQ(c.at(71), 10.0);
    EXPECT_EQ(c.at(72), 3.0);
    EXPECT_EQ(c.at(115), 7.0);
    EXPECT_EQ(c.at(149), 13.0);
    EXPECT_EQ(c.at(-2), 7.0);
    EXPECT_EQ(c.f.s->columnsChanged, 0);
    c.values = {10.0, 3.0};
    // The expressions read the columns through the node, so new values need no rebuild: 115
    // becomes 3 - 10 = -7 and -2 stays 7.
    c.node->values = c.values.data();
    EXPECT_EQ(c.at(-2), 7.0);
    EXPECT_EQ(c.at(115), -7.0);
}

TEST(DerivedDoping, ActiveFormsReplaceTheirChemicalSpecies)
{
    // Column 151 takes the place of column 5, so 72 is 4 and not 100 or 104. Species 2 has the
    // active form 153, but no such column is present, so its own 10 counts.
    DopingCase c({5, 151, 2}, {100.0, 4.0, 10.0});
    EXPECT_EQ(c.at(72), 4.0);
    EXPECT_EQ(c.at(149), 14.0);
    EXPECT_EQ(c.at(115), 6.0);
    EXPECT_EQ(c.at(71), 10.0);
    EXPECT_EQ(KDBDerivedDoping::activeForm(2), 153);
    EXPECT_EQ(KDBDerivedDoping::activeForm(7), -1);
}

TEST(DerivedDoping, DonorsAloneDeriveOnlyTheDonorConcentration)
{
    DopingCase c({2}, {5.0});
    EXPECT_EQ(c.ids(), (std::vector<int32_t>{2, 71}));
    EXPECT_EQ(c.at(71), 5.0);
}

TEST(DerivedDoping, NetAndTotalColumns)
{
    // With net N = -4 and total T = 10, 71 is (T + N) / 2 = 3 and 72 is (T - N) / 2 = 7.
    DopingCase c({115, 149}, {-4.0, 10.0});
    EXPECT_EQ(c.at(71), 3.0);
    EXPECT_EQ(c.at(72), 7.0);
    EXPECT_EQ(c.at(-2), 4.0);
    EXPECT_EQ(c.at(115), -4.0);
    EXPECT_FALSE(c.has(-3));
}

// Each pair describes the same state, D = 6, A = 10, N = D - A = -4, T = D + A = 16, so whichever
// two are given, the others must come out alike. From N and A, for example, T = N + 2A = -4 + 20 =
// 16.
TEST(DerivedDoping, SummaryColumnPairs)
{
    {
        DopingCase c({115, 72}, {-4.0, 10.0}); // N, A
        EXPECT_EQ(c.at(71), 6.0);
        EXPECT_EQ(c.at(149), 16.0);
        EXPECT_EQ(c.at(-2), 4.0);
    }
    {
        DopingCase c({149, 72}, {16.0, 10.0}); // T, A
        EXPECT_EQ(c.at(71), 6.0);
        EXPECT_EQ(c.at(115), -4.0);
        EXPECT_EQ(c.at(-2), 4.0);
    }
    {
        DopingCase c({71, 115}, {6.0, -4.0}); // D, N
        EXPECT_EQ(c.at(72), 10.0);
        EXPECT_EQ(c.at(149), 16.0);
        EXPECT_EQ(c.at(-2), 4.0);
    }
    {
        DopingCase c({71, 149}, {6.0, 16.0}); // D, T
        EXPECT_EQ(c.at(72), 10.0);
        EXPECT_EQ(c.at(115), -4.0);
        EXPECT_EQ(c.at(-2), 4.0);
    }
    {
        DopingCase c({71, 72}, {6.0, 10.0}); // D, A: sums of the two columns
        EXPECT_EQ(c.at(115), -4.0);
        EXPECT_EQ(c.at(149), 16.0);
        EXPECT_EQ(c.at(-2), 4.0);
    }
}

TEST(DerivedDoping, NetActiveAndNeutralSpecies)
{
    {
        DopingCase c({150}, {-8.0});
        ASSERT_TRUE(c.has(-3));
        EXPECT_EQ(c.at(-3), 8.0);
        EXPECT_FALSE(c.has(71));
    }
    {
        DopingCase c({90, 91}, {1.0, 2.0});
        EXPECT_EQ(c.ids(), (std::vector<int32_t>{90, 91}));
    }
    {
        DopingCase c({}, {});
        EXPECT_EQ(c.doping.count(), 0u);
    }
    {
        DopingCase c({2, 2}, {1.0, 2.0}); // a repeated id sums its columns
        EXPECT_EQ(c.at(2), 3.0);
    }
}

TEST(DerivedDoping, ValuelessNodesGiveZero)
{
    DopingCase c({5, 2}, {3.0, 10.0});
    c.node->values = nullptr;
    EXPECT_EQ(c.at(71), 0.0);
}

TEST(NodeQuantities, ConcentrationHookFollowsTheLogFlags)
{
    ASSERT_NE(KDBNodes::isConcentration, nullptr);
    EXPECT_TRUE(KDBNodes::isConcentration(2));
    EXPECT_FALSE(KDBNodes::isConcentration(100));
    EXPECT_TRUE(KDBNodes::isConcentration(-2));
}
