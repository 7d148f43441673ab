// User functions compute new curves and new mesh quantities from the data:
// a macro expanded in the wrong order, a derivative taken from the wrong
// neighbours, a name replaced inside a longer one or a failure that leaves
// half-written values would all be drawn as if they were right.

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/cmdlang/qtzpcs.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Zp2d::FunctionStore;
using Zp2d::QuantitySample;
using Zp2d::UserMacro;

// The function lists, the counts and the message sink are static members of FunctionStore, so they
// outlive one test. The fixture sets them to a known start before each case and records message
// boxes as "title: text" instead of showing them. Slots noted in the slots member are freed in
// TearDown.
struct Functions : ::testing::Test {
    std::vector<std::string> messages;
    std::vector<int> slots;

    void SetUp() override
    {
        // Clearing also makes ids predictable: the first graph function registered after it gets
        // 5001, the id the tests below look up.
        ElectricalInfo::clear(); // function quantities of earlier cases
        FunctionStore::graphFunctions.clear();
        FunctionStore::impurityFunctions.clear();
        FunctionStore::userMacros.clear();
        // The counts are kept beside the lists, not derived from them, so clearing the vectors
        // alone would leave the two disagreeing.
        FunctionStore::graphFunctionCount = FunctionStore::impurityFunctionCount = FunctionStore::macroCount = 0;
        FunctionStore::setMessageSink([this](QWidget*, const QString& title, const QString& text) {
            messages.push_back(title.toStdString() + ": " + text.toStdString());
        });
    }
    void TearDown() override
    {
        // The sink's lambda holds this fixture's address and must be gone before the fixture is
        // destroyed.
        FunctionStore::setMessageSink(nullptr);
        for (int s : slots)
            ktf_freeslot(s);
    }

    void macro(const char* name, const char* definition)
    {
        // Straight into the list, as a definitions file can bring what the dialog refuses.
        FunctionStore::userMacros.push_back({QString::fromLatin1(name), QString::fromLatin1(definition)});
        // Pushing into the list bypasses the store's own bookkeeping, so the count is brought up
        // to date by hand.
        FunctionStore::macroCount = int(FunctionStore::userMacros.size());
    }
    // Makes the definition the only graph function, then expands it: type 1 is the graph list,
    // index 0 its first entry. The macros must be in place before the call.
    QString expand(const char* definition)
    {
        FunctionStore store;
        FunctionStore::graphFunctions = {{QStringLiteral("f"), QString::fromLatin1(definition), QString()}};
        return store.expandMacros(1, 0);
    }

    // A slot with one bias set: columns by electrical name, rows by step.
    int biasSlot(const std::vector<std::pair<const char*, std::vector<double>>>& columns)
    {
        // Names must have been added to ElectricalInfo beforehand, because an unknown one resolves
        // to id -1. The columns should be equally long, as rowCount ends up as the length of the
        // last one.
        const int slot = ktf_newslot();
        slots.push_back(slot);
        auto* b = new BiasSet;
        for (const auto& c : columns) {
            ElectricalInfo known;
            known.name = QString::fromLatin1(c.first);
            known.resolve(ByName);
            b->columnIds.push_back(known.id);
            b->columns.push_back(c.second);
            b->rowCount = int(c.second.size());
        }
        b->columnCount = int(b->columnIds.size());
        ktf_slots[slot]->tables.emplace_back(b);
        return slot;
    }
    BiasSet& bias(int slot) { return *ktf_slots[slot]->tables[0]; }
};

// Expansion is plain text replacement without added brackets, so "ab*a" becomes "x+1*2", which
// multiplies only the 1. Were "a" replaced first, "ab" would be torn into "2b".
TEST_F(Functions, MacrosExpandLongestNameFirstAndEachOnce)
{
    EXPECT_EQ(expand(" ab * a "), QStringLiteral(" ab * a ")); // no macros: unchanged, blanks included
    macro("ab", "x+1");
    macro("a", "2");
    EXPECT_EQ(expand("ab*a"), QStringLiteral("x+1*2"));
    FunctionStore::userMacros.clear();
    macro("p", "q+1");
    macro("q", "p+1");
    // p gives "q+1", then q gives "p+1+1". The p that comes back through q is not expanded a
    // second time, which is what ends a mutual pair.
    EXPECT_EQ(expand("p"), QStringLiteral("p+1+1"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(expand(""), QString());
}

// Three ways of never finishing: growing by a fixed amount, doubling, and not growing at all. A
// limit on length alone would miss the last. Each must give an empty string and exactly one
// message, hence the clearing in between.
TEST_F(Functions, SelfFeedingMacrosAreAbortedBeforeTheyExhaustMemory)
{
    macro("t", "t+1");
    EXPECT_EQ(expand("t*2"), QString());
    EXPECT_EQ(messages, std::vector<std::string>{"Function Error: Infinite loop detected, aborting...!"});
    messages.clear();
    FunctionStore::userMacros.clear();
    macro("u", "uu"); // doubles at every pass
    EXPECT_EQ(expand("u"), QString());
    EXPECT_EQ(messages.size(), 1u);
    messages.clear();
    FunctionStore::userMacros.clear();
    macro("v", "v"); // leaves the text as it is: found again at every pass
    EXPECT_EQ(expand("v"), QString());
    EXPECT_EQ(messages.size(), 1u);
}

// Blanks, tabs and line feeds go and letters become lower case, so that a definition and a
// quantity name can be compared however they were typed. A letter beyond ASCII does not survive: é
// ends as the replacement character, alpha as a question mark.
TEST_F(Functions, NormalForm)
{
    EXPECT_EQ(FunctionStore::normalizeText(QStringLiteral(" 2 *\tID\n drain ")), QStringLiteral("2*iddrain"));
    EXPECT_EQ(FunctionStore::normalizeText(QString::fromUtf8("\xc3\xa9x")), QString(QChar(0xfffd)) + "x");
    EXPECT_EQ(FunctionStore::normalizeText(QString(QChar(0x3b1))), QStringLiteral("?"));
}

TEST_F(Functions, GraphFunctionOverABiasSet)
{
    ElectricalInfo::add(7301, QStringLiteral("Vgate"), QStringLiteral("V"));
    ElectricalInfo::add(7302, QStringLiteral("Id drain"), QStringLiteral("A"));
    const int slot = biasSlot({{"Vgate", {0, 1, 3}}, {"Id drain", {1, 4, 16}}});
    FunctionStore store;
    // Creating the function also registers its quantity, here under 5001. The definition spells
    // the name "ID drain" while the quantity is "Id drain"; they match only in normal form.
    store.setFunction(1, 0, {QStringLiteral("Twice"), QStringLiteral("2 * ID drain"), QStringLiteral("A")});
    EXPECT_EQ(store.evalGraphFunction(slot, 0, 0, store.expandMacros(1, 0)), 0);
    EXPECT_EQ(bias(slot).columnIds, (std::vector<int>{7301, 7302, 5001}));
    EXPECT_EQ(bias(slot).valuesOf(5001), (std::vector<double>{2, 8, 32}));
    // Evaluated again it replaces its values and adds nothing.
    FunctionStore::graphFunctions[0].definition = QStringLiteral("twice+vgate");
    // The definition now reads the function's own column from the first run: {2, 8, 32} plus vgate
    // {0, 1, 3} gives {2, 9, 35}. The old values must therefore stay readable until all new ones
    // are computed.
    EXPECT_EQ(store.evalGraphFunction(slot, 0, 0, store.expandMacros(1, 0)), 0);
    EXPECT_EQ(bias(slot).columnCount, 3);
    EXPECT_EQ(bias(slot).valuesOf(5001), (std::vector<double>{2, 9, 35}));
}

// The name vg is the start of vgate, so each case also checks that the shorter name does not eat
// into the longer one.
TEST_F(Functions, DerivativesUseTheNeighbouringSteps)
{
    ElectricalInfo::add(7311, QStringLiteral("vg"), QStringLiteral("V"));
    ElectricalInfo::add(7312, QStringLiteral("vgate"), QStringLiteral("V"));
    ElectricalInfo::add(7313, QStringLiteral("id"), QStringLiteral("A"));
    const int slot = biasSlot({{"vg", {5, 5, 5, 5}}, {"vgate", {0, 1, 3, 3}}, {"id", {1, 10, 1000, 1e4}}});
    FunctionStore store;
    struct Case {
        const char* definition;
        std::vector<double> values;
    };
    // For dydx(id,vgate), step 0 is (10-1)/(1-0) = 9, step 1 is (1000-1)/(3-0), step 2 is
    // (10000-10)/(3-1), and step 3 has equal x values. An unknown name such as foo makes the
    // derivative 0 rather than an error. In the last case prev at the first step and next at the
    // last give the step's own value: 10-1 and 10000-1000.
    const Case cases[] = {
        // ends one-sided, inside central; equal x values give 0
        {"dydx(id,vgate)", {9, 999.0 / 3, 9990.0 / 2, 0}},
        {"dydx(log10(id),vgate)", {1, 1, 1.5, 0}},
        {"dydx(foo,vgate)+1", {1, 1, 1, 1}},
        {"dydx(id,vg)", {0, 0, 0, 0}},
        {"vgate-vg", {-5, -4, -2, -2}},
        {"next(id)-prev(id)", {9, 999, 9990, 9000}},
    };
    for (const Case& c : cases) {
        // Set directly, without setFunction, so the evaluation itself has to see to it that the
        // quantity exists under 5001.
        FunctionStore::graphFunctions = {{QStringLiteral("d"), QString::fromLatin1(c.definition), QString()}};
        FunctionStore::graphFunctionCount = 1;
        ASSERT_EQ(store.evalGraphFunction(slot, 0, 0, store.expandMacros(1, 0)), 0) << c.definition;
        const std::vector<double> got = bias(slot).valuesOf(5001);
        ASSERT_EQ(got.size(), c.values.size()) << c.definition;
        // The tolerance grows with the value, since numbers pass through text with limited digits
        // on their way to the evaluator.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-6 * (1 + std::fabs(c.values[i]))) << c.definition << " step " << i;
    }
}

TEST_F(Functions, AFailingStepLeavesTheBiasSetAlone)
{
    ElectricalInfo::add(7321, QStringLiteral("ix"), QStringLiteral("A"));
    const int slot = biasSlot({{"ix", {1, 0, 2}}});
    FunctionStore store;
    store.setFunction(1, 0, {QStringLiteral("inv"), QStringLiteral("1/ix"), QString()});
    // Step 0 evaluates to 1 before step 1 divides by zero; that first result must not reach the
    // bias set.
    EXPECT_EQ(store.evalGraphFunction(slot, 0, 0, store.expandMacros(1, 0)), -1008);
    EXPECT_EQ(bias(slot).columnCount, 1);
    EXPECT_EQ(store.evalGraphFunction(slot, 0, 0, QString()), -1002);
    // A definition that would run further statements does not evaluate.
    EXPECT_EQ(store.evalGraphFunction(slot, 0, 0, QStringLiteral("ix;quit")), -1002);
    EXPECT_EQ(bias(slot).columnCount, 1);
    // Indices count from 0 but the user reads them from 1, so index 0 is "function 1" and index 2
    // is "function 3".
    EXPECT_EQ(FunctionStore::evalErrorText(1, 0, -1008).toStdString(),
              "Graph function 1 could not be evaluated:\nA division by zero occurred.\n"
              "Please re-enter the function expression and try again.");
    EXPECT_EQ(FunctionStore::evalErrorText(0, 2, -77).toStdString(),
              "Impurity function 3 could not be evaluated:\nAn unknown error (-77) occurred."
              "Please re-enter the function expression and try again.");
    // A store never shown reports nothing.
    EXPECT_EQ(store.reportEvalError(1, 0, -1008), 1);
    EXPECT_TRUE(messages.empty());
}

// A dialog on screen shows the report.
struct ShownStore : FunctionStore {
    bool isShown() const override { return true; }
};

TEST_F(Functions, AShownDialogReportsWhyAnEvaluationFailed)
{
    ShownStore store;
    // The return value is 1 here as well as for a store that is not shown, so only the recorded
    // message tells the two apart.
    EXPECT_EQ(store.reportEvalError(0, 0, -1002), 1);
    EXPECT_EQ(messages, std::vector<std::string>{"Function Error: Impurity function 1 could not be evaluated:\n"
                                                 "The expression contains a syntax error.\n"
                                                 "Please re-enter the function expression and try again."});
}

// Three nodes, the middle one on an interface between two regions.
struct MeshFunctions : Functions {
    int slot = -1;
    void SetUp() override
    {
        // This override hides the base version, which must run first to reset the lists and
        // install the sink.
        Functions::SetUp();
        ImpurityInfo::add(-7401, QStringLiteral("Donors"), QStringLiteral("cm^-3"), true, -1);
        ImpurityInfo::add(-7402, QStringLiteral("Acceptors"), QStringLiteral("cm^-3"), true, -1);
        slot = ktf_newslot();
        slots.push_back(slot);
        KTFStructure& s = *ktf_slots[slot];
        s.quantityIds = {-7401, -7402};
        s.points = {{0.0, 0.0}, {0.5, 0.0}, {2.0, 0.0}};
        s.pointCount = 3;
        // Each node holds a list of records, and the values in a record follow the order of
        // quantityIds: donors, then acceptors. The middle node has two records, so a function must
        // yield two values there.
        s.nodeValues = {{{1, 0, {10, 1}}}, {{1, 0, {20, 2}}, {2, 1, {30, 3}}}, {{2, 1, {40, 4}}}};
    }
    // Collects the value at one position from every record, node by node. A record too short gives
    // -999, so a missing value shows up as a mismatch instead of an access past the end.
    std::vector<std::vector<double>> column(int position)
    {
        std::vector<std::vector<double>> out;
        for (const auto& node : ktf_slots[slot]->nodeValues) {
            out.emplace_back();
            for (const KTFNodeValues& r : node)
                out.back().push_back(size_t(position) < r.values.size() ? r.values[size_t(position)] : -999);
        }
        return out;
    }
};

TEST_F(MeshFunctions, ImpurityFunctionAddsOneValuePerNodeRecord)
{
    FunctionStore store;
    store.setFunction(0, 0, {QStringLiteral("Net"), QStringLiteral("Donors - Acceptors"), QStringLiteral("cm^-3")});
    EXPECT_EQ(store.evalImpurityFunction(slot, 0, store.expandMacros(0, 0)), 0);
    EXPECT_EQ(ktf_slots[slot]->quantityIds, (std::vector<int>{-7401, -7402, -100}));
    EXPECT_EQ(column(2), (std::vector<std::vector<double>>{{9}, {18, 27}, {36}}));
    // Evaluated again it sees its own values under its name.
    FunctionStore::impurityFunctions[0].definition = QStringLiteral("net*2 + next(donors) - prev(donors)");
    // Node 0 gives 9*2 + 20 - 10 = 28. The middle node gives 18*2 + 40 - 10 = 66 and 27*2 + 40 -
    // 10 = 84, and the last 36*2 + 40 - 20 = 92.
    EXPECT_EQ(store.evalImpurityFunction(slot, 0, store.expandMacros(0, 0)), 0);
    EXPECT_EQ(ktf_slots[slot]->quantityIds.size(), 3u);
    // prev and next come from the neighbours' first records, the ends repeat themselves
    EXPECT_EQ(column(2), (std::vector<std::vector<double>>{{28}, {66, 84}, {92}}));
}

// Unlike the graph derivative, this one looks forward only. Each record subtracts its own value
// from the next node's first record: at the middle node (40-20)/1.5 and (40-30)/1.5.
TEST_F(MeshFunctions, DerivativeAlongTheDistance)
{
    FunctionStore store;
    store.setFunction(0, 0, {QStringLiteral("Slope"), QStringLiteral("dydx(donors,distance)"), QString()});
    EXPECT_EQ(store.evalImpurityFunction(slot, 0, store.expandMacros(0, 0)), 0);
    // (next - value) / (x of the next point - x of this one); 0 at the last point
    const std::vector<std::vector<double>> expected{{20}, {20.0 / 1.5, 10.0 / 1.5}, {0}};
    const std::vector<std::vector<double>> got = column(2);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), expected[i].size());
        for (size_t r = 0; r < got[i].size(); ++r)
            EXPECT_NEAR(got[i][r], expected[i][r], 1e-9) << i << " " << r; // numbers travel with 11 digits
    }
}

// Here the new quantity stays listed even on failure, unlike a graph function's column, so every
// record needs a value at its position or values and ids would fall out of step. Node 0 gives
// 1/(1-2) = -1, the next record divides by zero, and the rest are 0, even those that could have
// been computed.
TEST_F(MeshFunctions, AFailureKeepsOneValuePerListedQuantity)
{
    FunctionStore store;
    store.setFunction(0, 0, {QStringLiteral("Bad"), QStringLiteral("1/(acceptors-2)"), QString()});
    EXPECT_EQ(store.evalImpurityFunction(slot, 0, store.expandMacros(0, 0)), -1008);
    EXPECT_EQ(ktf_slots[slot]->quantityIds.size(), 3u);
    EXPECT_EQ(column(2), (std::vector<std::vector<double>>{{-1}, {0, 0}, {0}}));
}

TEST_F(Functions, DisplayNames)
{
    FunctionStore store;
    // Filled directly because setFunction does not store a function with an empty definition,
    // which the third entry needs in order to fall back to its name.
    FunctionStore::graphFunctions = {{QStringLiteral("P"), QStringLiteral("vd*id"), QStringLiteral("W")},
                                     {QStringLiteral("Q"), QStringLiteral("vd"), QString()},
                                     {QStringLiteral("R"), QString(), QStringLiteral("V")}};
    EXPECT_EQ(store.functionDisplayName(1, 0), QStringLiteral("vd*id (W)"));
    EXPECT_EQ(store.functionDisplayName(1, 1), QStringLiteral("vd"));
    EXPECT_EQ(store.functionDisplayName(1, 2), QStringLiteral("R"));
}

TEST_F(Functions, PointSubstitutionReplacesLongerNamesFirst)
{
    FunctionStore store;
    // A sample is a name followed by its value, its previous and its next value. The shorter name
    // is listed first on purpose: replaced in that order, "vgate" would turn into a number
    // followed by "ate".
    std::vector<QuantitySample> samples = {{QStringLiteral("vg"), 1, 0, 2}, {QStringLiteral("vgate"), 3, 0, 4}};
    EXPECT_EQ(store.substitutePoint(QStringLiteral("vgate+vg"), samples, 2, 0, -1).toStdString(),
              "3.0000000000e+00+1.0000000000e+00");
    EXPECT_EQ(store.substitutePoint(QStringLiteral("next(vg)*prev(vgate)"), samples, 2, 0, -1).toStdString(),
              "2.0000000000e+00*0.0000000000e+00");
    // Incomplete derivative forms are handed on as they are.
    EXPECT_EQ(store.substitutePoint(QStringLiteral("dydx(vg"), samples, 2, 0, -1).toStdString(), "dydx(1.0000000000e+00");
    EXPECT_EQ(store.substitutePoint(QString(), samples, 2, 0, -1), QString());
}

} // namespace
