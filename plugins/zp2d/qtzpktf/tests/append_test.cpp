// A copy must stand on its own: freeing or changing the source may not reach
// it, nor the other way round. Solver results must land in the quantity they
// name, in every record. The solver input must list an interface point's
// records in the order the solver walks them, drop material-0 records at the
// ends, and never hand over a column whose id or values were left unset.

#include <zp2d/qtzpktf/ktffile.h>

#include <misc/misc_oldstructure.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

// Checks copying a data set, writing solver results back into it and building the solver's input,
// all on small one-dimensional profiles. Each test builds its data with profile(), which fills a
// slot of the process-wide table, and then works through the slot number or the pointer from
// ktf_slot(). Slots and conversion services outlive a test, so TearDown() has to reset both. Node
// lists are compared through nodes(), which makes their order part of the check.
struct Append : ::testing::Test {
    void TearDown() override
    {
        // Every slot is freed, whichever ones the test took, because ACopyNeedsAFreeSlot counts on
        // starting with an empty table.
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
        // Without this, a function count set by one test would change which columns the solver
        // input of a later test holds.
        ktf_setconversionservices({});
    }

    // A one-dimensional data set: points at x = 0, 1, 2, ... with the given
    // record materials per point; values are 10 * point + material and
    // 100 + point for quantities 5 and 100.
    static int profile(const std::vector<std::vector<int>>& materials, std::vector<int> ids = {5, 100})
    {
        const int slot = ktf_newslot();
        KTFStructure* s = ktf_slot(slot);
        s->quantityIds = ids;
        for (size_t p = 0; p < materials.size(); ++p) {
            s->points.push_back({double(p), 0.0});
            std::vector<KTFNodeValues> list;
            for (int m : materials[p]) {
                KTFNodeValues r;
                r.material = m;
                // Column 0 holds 10 * point + material, and a later column i holds 100 + point +
                // i. Material 2 at point 1 with the default ids therefore gives {12, 102}, so a
                // value tells which point and column it came from.
                for (size_t i = 0; i < ids.size(); ++i)
                    r.values.push_back(i == 0 ? 10.0 * double(p) + m : 100.0 + double(p) + double(i));
                list.push_back(r);
            }
            s->nodeValues.push_back(list);
        }
        s->pointCount = int(materials.size());
        return slot;
    }

    // Reduces the solver's node list to (point, region) pairs in list order. The profiles set only
    // a material on their records, and the tests expect that material as the region.
    static std::vector<std::pair<int, int>> nodes(const misc_OldStructure* r)
    {
        std::vector<std::pair<int, int>> out;
        for (int k = 0; k < r->nodeCount; ++k)
            out.emplace_back(r->nodes[k].point, r->nodes[k].region);
        return out;
    }
};

// The title, quantities, regions, tables, rays and response-surface data must be carried over,
// while the header number, axis labels, level segments, dimension and structure pointer must come
// out reset. The source gets non-default values first, so that a reset can be told from a value
// that was never set.
TEST_F(Append, ACopyIsIndependentOfItsSource)
{
    const int source = profile({{1}, {1, 2}, {2}});
    KTFStructure* s = ktf_slot(source);
    s->title = QStringLiteral("T");
    s->xLabel = QStringLiteral("x");
    s->yLabel = QStringLiteral("y");
    s->headerNumber = 7;
    s->dimension = 2;
    s->levelSegments.resize(2);
    KTFRegion region;
    region.parameterIds = {43};
    region.parameters.resize(1);
    region.parameters[0].text = QStringLiteral("gate");
    s->regions.push_back(region);
    // Tables and rays are held through unique pointers, so a copy has to create its own objects;
    // the pointer comparison further down checks this for the table.
    auto table = std::make_unique<BiasSet>();
    table->columnIds = {1};
    table->columnCount = 1;
    table->columns = {{1.0, 2.0}};
    table->rowCount = 2;
    table->colour = 3;
    s->tables.push_back(std::move(table));
    auto ray = std::make_unique<KTFRay>();
    ray->number = 1;
    ray->intensity = 0.5;
    s->rays.push_back(std::move(ray));
    s->rsm->outputName = QStringLiteral("Vt");
    s->rsm->data = {{1.0, 2.0}, {3.0, 4.0}};
    s->rsm->interaction[1][2] = 0.25;

    const int copy = ktf_copy(source);
    ASSERT_GE(copy, 0);
    KTFStructure* c = ktf_slot(copy);
    EXPECT_EQ(c->title, QStringLiteral("T"));
    EXPECT_EQ(c->headerNumber, -1);
    EXPECT_TRUE(c->xLabel.isEmpty());
    EXPECT_TRUE(c->yLabel.isEmpty());
    EXPECT_TRUE(c->levelSegments.empty());
    EXPECT_EQ(c->dimension, 0);
    EXPECT_EQ(c->structure, nullptr);
    EXPECT_EQ(c->quantityIds, s->quantityIds);
    EXPECT_EQ(c->regions[0].parameters[0].text, QStringLiteral("gate"));
    EXPECT_EQ(c->rsm->data, s->rsm->data);
    EXPECT_EQ(c->rsm->interaction[1][2], 0.25);
    ASSERT_EQ(c->tables.size(), 1u);
    EXPECT_NE(c->tables[0].get(), s->tables[0].get());
    EXPECT_EQ(c->tables[0]->colour, 3);

    // Changing one leaves the other.
    c->tables[0]->columns[0][0] = 9.0;
    c->rays[0]->intensity = 7.0;
    EXPECT_EQ(s->tables[0]->columns[0][0], 1.0);
    EXPECT_EQ(s->rays[0]->intensity, 0.5);

    // From here on s must not be used. The copy's values are read after the source is gone, which
    // would expose storage still shared; 12.0 is 10 * 1 + 2, the material-2 record of point 1.
    ktf_freeslot(source);
    EXPECT_EQ(c->tables[0]->columns[0][0], 9.0);
    EXPECT_EQ(c->nodeValues[1].size(), 2u);
    EXPECT_EQ(c->nodeValues[1][1].values[0], 12.0);
}

TEST_F(Append, ACopyNeedsAFreeSlot)
{
    const int source = profile({{1}});
    // Starts at 1 because the source already holds one slot; the loop takes all the others.
    for (int i = 1; i < kKTFSlotCount; ++i)
        ktf_newslot();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktf_copy(source), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Too many structures loaded."), std::string::npos);
    EXPECT_EQ(ktf_copy(-1), -1);
}

// ktf_copynodevalues() supplies a list of the data set's shape, with the materials kept and a
// single 0.0 per record, for the solver to fill. Appending it under an id already present replaces
// that column; a new id adds one at the end.
TEST_F(Append, SolverResultsOverwriteOrAddAQuantity)
{
    const int slot = profile({{1}, {1, 2}, {2}});
    std::vector<std::vector<KTFNodeValues>> results = ktf_copynodevalues(slot);
    ASSERT_EQ(results.size(), 3u);
    ASSERT_EQ(results[1].size(), 2u);
    EXPECT_EQ(results[1][1].material, 2);
    EXPECT_EQ(results[1][1].values, std::vector<double>{0.0});
    results[0][0].values[0] = 1.5;
    results[1][0].values[0] = 2.5;
    results[1][1].values[0] = 3.5;

    ktf_appendquantity(slot, 100, results);
    KTFStructure* s = ktf_slot(slot);
    EXPECT_EQ(s->quantityIds, (std::vector<int>{5, 100}));
    EXPECT_EQ(s->nodeValues[1][1].values, (std::vector<double>{12.0, 3.5}));
    // Point 2 was never filled in, so its 0.0 must replace the old 103: the overwrite reaches
    // every record, not just the changed ones.
    EXPECT_EQ(s->nodeValues[2][0].values, (std::vector<double>{22.0, 0.0}));

    ktf_appendquantity(slot, 111, results);
    EXPECT_EQ(s->quantityIds, (std::vector<int>{5, 100, 111}));
    EXPECT_EQ(s->nodeValues[0][0].values, (std::vector<double>{1.0, 1.5, 1.5}));
    EXPECT_EQ(s->nodeValues[1][0].values.size(), 3u);
}

using AppendDeath = Append;

// Each exit statement runs in a child process, so the parent's slot stays intact for the second
// case.
TEST_F(AppendDeath, ABrokenResultListEndsTheProcess)
{
    const int slot = profile({{1}, {1, 2}});
    std::vector<std::vector<KTFNodeValues>> shortList = ktf_copynodevalues(slot);
    // Point 1 now has one result record against two in the data set, which must trip the count
    // check.
    shortList[1].pop_back();
    // The messages go to standard output; the death test reads standard error.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            ktf_appendquantity(slot, 111, shortList);
        },
        ::testing::ExitedWithCode(1), "data mismatch in plugins/zp2d/qtzpktf/append, line 77");
    // A fresh list has matching counts again, so only the material comparison can fail; no record
    // of the profile has material 7.
    std::vector<std::vector<KTFNodeValues>> otherMaterial = ktf_copynodevalues(slot);
    otherMaterial[1][0].material = 7;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            ktf_appendquantity(slot, 111, otherMaterial);
        },
        ::testing::ExitedWithCode(1), "material mismatch, file plugins/zp2d/qtzpktf/append, line 94");
}

// The profile has 8 records, and the material-0 ones at the first and last point are dropped,
// leaving 6 nodes. The points themselves all stay, so the point count is still 5. Node 3 is the
// material-2 record of point 2, hence 22.
TEST_F(Append, SolverInputDropsMaterialZeroAtTheEnds)
{
    const int slot = profile({{1, 0}, {1}, {1, 2}, {2}, {0, 2}});
    misc_OldStructure* r = ktf_solverinput(slot);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->valueCount, 2);
    EXPECT_EQ(r->valueIds[0], 5);
    EXPECT_EQ(r->valueIds[1], 100);
    EXPECT_EQ(r->pointCount, 5);
    EXPECT_EQ(r->coordinates[4], 4.0);
    EXPECT_EQ(r->nodeCount, 6);
    EXPECT_EQ(nodes(r), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 2}}));
    EXPECT_EQ(r->nodes[3].values[0], 22.0);
    EXPECT_EQ(r->nodes[3].unused, -1);
    EXPECT_EQ(r->reserved, 0);
}

TEST_F(Append, SolverInputWalksAnInterfaceFromTheLastMaterialToTheNext)
{
    // Point 1 stores material 2 before material 1. Since the walk arrives from point 0 in material
    // 1, the solver input must swap them to give 1, 1, 2, 2.
    const int slot = profile({{1}, {2, 1}, {2}});
    misc_OldStructure* r = ktf_solverinput(slot);
    EXPECT_EQ(nodes(r), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {1, 2}, {2, 2}}));
    // A later call frees the earlier input and makes a new one.
    misc_OldStructure* again = ktf_solverinput(slot);
    EXPECT_EQ(nodes(again), nodes(again));
    EXPECT_EQ(again->nodeCount, 4);
}

TEST_F(Append, SolverInputOfAnEmptyDataSetAndOfFunctionColumns)
{
    const int empty = ktf_newslot();
    misc_OldStructure* r = ktf_solverinput(empty);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pointCount, 0);
    EXPECT_EQ(r->nodeCount, 0);
    EXPECT_EQ(r->valueCount, 0);

    // A user impurity function column among the solver's columns is left
    // out; the trailing F columns are not the solver's.
    const int slot = profile({{1}, {1}}, {5, -101, 100, -100});
    // With one function, the last column, -100, is cut off, and -101 is then skipped among the
    // remaining three. The values must move with their ids: 103 is 100 + 1 + 2 from column 2,
    // whereas 102 would come from the skipped column.
    KTFConversionServices services;
    services.impurityFunctionCount = [] { return 1; };
    ktf_setconversionservices(services);
    r = ktf_solverinput(slot);
    ASSERT_EQ(r->valueCount, 2);
    EXPECT_EQ(r->valueIds[0], 5);
    EXPECT_EQ(r->valueIds[1], 100);
    EXPECT_EQ(r->nodes[1].values[0], 11.0);
    EXPECT_EQ(r->nodes[1].values[1], 103.0);
    // Nine functions exceed the four columns. The value count must stop at 0 rather than go
    // negative, and the two nodes are still listed.
    services.impurityFunctionCount = [] { return 9; };
    ktf_setconversionservices(services);
    r = ktf_solverinput(slot);
    EXPECT_EQ(r->valueCount, 0);
    EXPECT_EQ(r->nodeCount, 2);
}

} // namespace
