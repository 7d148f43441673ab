// The slot table holds every data set the plug-in shows. A slot handed out
// twice, a reload that draws things twice or leaks the structure it read, a
// data type that picks the wrong plot, or an accessor that reads past a list
// all reach users directly. Every case frees the slots it took.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/statictables.h>

#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Fixture for tests that take slots. The slot table and the current technology are process-wide,
// so both are reset after each test and the next one again gets index 0 first.
struct Slots : ::testing::Test {
    void TearDown() override
    {
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
        ktf_settechnology(nullptr);
    }
    // Takes a slot and returns the object the table holds for it. The reference ends with
    // ktf_freeslot(index); a test that goes on after freeing must call this again.
    KTFStructure& make(int& index)
    {
        index = ktf_newslot();
        EXPECT_GE(index, 0);
        return *ktf_slots[index];
    }
};

// Runs a check in a fresh copy of this program (process-once behaviour).
void inFreshProcess(bool (*check)())
{
    // The threadsafe style starts the program anew for the child instead of only forking, so
    // static state such as registries and once-only flags begins fresh, whatever tests ran before.
    // The default fast style would inherit that state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The check's result travels back as the exit code: 0 for true, 1 for false. Nothing the child
    // does to the slot table or the registries reaches this process.
    EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// Slots are handed out in index order, 0 to 99. The next request returns -1, reports an overflow
// and leaves the count at 100. After 37 and 64 are freed, the next two requests get 37 and then
// 64, so the lowest hole is filled first.
TEST_F(Slots, AHundredSlotsThenOverflowAndTheLowestFreeSlotIsReused)
{
    for (int i = 0; i < kKTFSlotCount; ++i)
        ASSERT_EQ(ktf_newslot(), i);
    EXPECT_EQ(ktf_slotcount, 100);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktf_newslot(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Structure error (Overflow) : Too many structures loaded.\n");
    EXPECT_EQ(ktf_slotcount, 100);

    ktf_freeslot(37);
    ktf_freeslot(64);
    EXPECT_EQ(ktf_slots[37], nullptr);
    EXPECT_EQ(ktf_slotcount, 98);
    // A repeated free or an index outside the table must not lower the count; it stays 98 through
    // all three calls.
    ktf_freeslot(37); // free already: nothing
    ktf_freeslot(-1);
    ktf_freeslot(100);
    EXPECT_EQ(ktf_slotcount, 98);
    EXPECT_EQ(ktf_newslot(), 37);
    EXPECT_EQ(ktf_newslot(), 64);
}

// The table of electricals is emptied when the last slot goes, not when any slot goes: with a
// freed and b in use the entry survives, and freeing b removes it. This happens once per process,
// so the function has to run in a fresh one.
bool electricalsEmptiedOnFirstDropOnly()
{
    ElectricalInfo::add(5000001, QStringLiteral("Before"), QStringLiteral("V"));
    const int a = ktf_newslot();
    const int b = ktf_newslot();
    ktf_freeslot(a);
    const bool keptWhileOneLeft = ElectricalInfo::count() == 1;
    ktf_freeslot(b);
    const bool emptied = ElectricalInfo::count() == 0;
    ElectricalInfo::add(5000002, QStringLiteral("After"), QStringLiteral("V"));
    // Takes a slot and drops it at once, so the table becomes empty a second time. The entry added
    // just before must survive that.
    ktf_freeslot(ktf_newslot());
    return keptWhileOneLeft && emptied && ElectricalInfo::count() == 1;
}

TEST(SlotsFresh, TheElectricalsAreEmptiedOnlyTheFirstTimeTheTableEmpties)
{
    inFreshProcess(electricalsEmptiedOnFirstDropOnly);
}

bool registryHandsOutIdsInOrderOfFirstSight()
{
    // The name alone identifies a quantity: source id 7 with "Gate" gets the id already given for
    // 1000000, while "gate" differs in case and gets a new one. The && chain runs left to right,
    // which fixes the order of registration and so the expected numbers.
    return ktf_registerquantity(1000000, QStringLiteral("Gate")) == 10000000 &&
           ktf_registerquantity(1004000, QStringLiteral("Drain")) == 10000001 &&
           ktf_registerquantity(7, QStringLiteral("Gate")) == 10000000 &&
           ktf_registerquantity(7, QStringLiteral("gate")) == 10000002;
}

TEST(SlotsFresh, UserQuantityIdsStartAtTenMillion)
{
    // Exact ids can be expected only in a fresh process, because other tests here register names
    // in the same registry.
    inFreshProcess(registryHandsOutIdsInOrderOfFirstSight);
}

TEST_F(Slots, ConstructionDefaults)
{
    int index = -1;
    KTFStructure& s = make(index);
    EXPECT_EQ(s.loadType, 0);
    EXPECT_EQ(s.dataType, 0);
    EXPECT_EQ(s.packageId, -1);
    EXPECT_TRUE(s.xAxisFlag);
    EXPECT_TRUE(s.yAxisFlag);
    EXPECT_EQ(s.structure, nullptr);
    ASSERT_TRUE(s.rsm);
    ASSERT_TRUE(s.columns);
    // The columns object exists from the start, but the list inside it stays null until a load
    // creates it; code that reads columns has to check both levels.
    EXPECT_FALSE(s.columns->columns);
    EXPECT_TRUE(ktf_filename(index).isEmpty());
    // The text accessors accept any index: a free slot and a negative index both give an empty
    // string instead of touching a null entry.
    EXPECT_TRUE(ktf_title(5).isEmpty()); // a free slot
    EXPECT_TRUE(ktf_comment(-3).isEmpty());
    s.fileName = QStringLiteral("a.dat");
    s.title = QStringLiteral("T");
    s.comment = QStringLiteral("C");
    s.xLabel = QStringLiteral("x");
    s.yLabel = QStringLiteral("y");
    EXPECT_EQ(ktf_filename(index), QStringLiteral("a.dat"));
    EXPECT_EQ(ktf_title(index), QStringLiteral("T"));
    EXPECT_EQ(ktf_comment(index), QStringLiteral("C"));
    // The flag selects the axis: false gives the x label, true the y label.
    EXPECT_EQ(ktf_axislabel(index, false), QStringLiteral("x"));
    EXPECT_EQ(ktf_axislabel(index, true), QStringLiteral("y"));
}

// Fills what a structure load fills, including the parts a reload appends to.
void fillLikeALoad(KTFStructure& s)
{
    // Some parts are assigned and so replace old contents, but circles, levelSegments, tables and
    // rays are appended. If ktf_clear left those alone, a second call would double them, for
    // instance 2 circles would become 4.
    s.points = {{0, 0}, {1, 0}, {0, 1}};
    s.pointCount = 3;
    s.triangles = {KTFTriangle{0, 1, 2, -1, -1, -1, 0, 1, 0}};
    s.trianglesAlt = s.triangles;
    s.triangleCount = 1;
    s.circles.push_back(KTFCircle{0.5, 0.5, 0.1, 3, 1});
    s.circles.push_back(KTFCircle{0.2, 0.2, 0.1, 4, 0});
    for (int level = 0; level < 2; ++level) {
        KTFLevelSegments seg;
        seg.segments.reset(new std::vector<KTFSegment>(3));
        seg.gridSegments.reset(new std::vector<KTFSegment>(1));
        s.levelSegments.push_back(std::move(seg));
    }
    s.statColumns.resize(2);
    s.columns->columns.reset(new std::vector<KTFColumn>(2));
    s.tables.emplace_back(new BiasSet());
    s.rays.emplace_back(new KTFRay());
    s.junkIds = {11};
    s.junkParameters.resize(1);
    s.junkCount = 1;
    s.loadState = 2;
}

TEST_F(Slots, ClearEmptiesEverythingAReloadFillsAgain)
{
    int index = -1;
    KTFStructure& s = make(index);
    fillLikeALoad(s);
    s.dataType = 3;
    s.packageId = 96;
    // Clearing drops the contents and their counts together, since the counts are stored apart
    // from the lists and a stale one would send readers past an empty list. The data type and
    // package id are not contents and stay.
    ktf_clear(&s);
    EXPECT_EQ(s.loadState, 0);
    EXPECT_EQ(s.dataType, 3); // kept for the reload
    EXPECT_EQ(s.packageId, 96);
    EXPECT_TRUE(s.points.empty());
    EXPECT_EQ(s.pointCount, 0);
    EXPECT_EQ(s.triangleCount, 0);
    EXPECT_EQ(s.junkCount, 0);
    EXPECT_TRUE(s.tables.empty());
    EXPECT_TRUE(s.rays.empty());
    // Filling the same object again stands for a reload; sizes of 2 afterwards show that nothing
    // was left over from the first fill.
    fillLikeALoad(s);
    EXPECT_EQ(s.circles.size(), 2u);
    EXPECT_EQ(s.levelSegments.size(), 2u);
    EXPECT_EQ(s.statColumns.size(), 2u);
    EXPECT_EQ(s.columns->columns->size(), 2u);
    ktf_clear(nullptr);
}

TEST_F(Slots, AStructureTheDataSetReadIsDestroyedACallersIsNot)
{
    int index = -1;
    KTFStructure& s = make(index);
    // adoptStructure hands the object over: the data set sets ownsStructure and deletes it on
    // clear, on a later adopt or when the slot is freed. The test therefore never deletes these
    // objects itself.
    s.adoptStructure(new KDBStructure()); // a leak here fails the sanitizer run
    EXPECT_TRUE(s.ownsStructure);
    ktf_clear(&s);
    EXPECT_EQ(s.structure, nullptr);
    s.adoptStructure(new KDBStructure());
    s.adoptStructure(new KDBStructure()); // a reload replaces the first
    ktf_freeslot(index);

    std::unique_ptr<KDBStructure> callers(new KDBStructure());
    KTFStructure& t = make(index);
    // Assigning the pointer directly, without adoptStructure, leaves ownership with the caller.
    // Clearing must then keep the pointer, and freeing the slot must not delete the object;
    // otherwise the unique_ptr would delete it a second time.
    t.structure = callers.get();
    ktf_clear(&t);
    EXPECT_EQ(t.structure, callers.get());
    ktf_freeslot(index);
    EXPECT_GE(callers->pointCount(), 0); // still alive
}

TEST_F(Slots, ClearRemovesTheModelsOutputOnce)
{
    KTFTechnology tech;
    ktf_settechnology(&tech);
    for (const char* n : {"A", "B", "C"})
        tech.addOutput(QString::fromLatin1(n));
    int index = -1;
    KTFStructure& s = make(index);
    s.rsm->outputName = QStringLiteral("A");
    s.rsm->info = {QStringLiteral("line\n"), QString()};
    s.rsm->infoCount = 1;
    s.rsm->data = {{1, 2, 3}};
    s.rsm->dataCount = 1;
    ktf_clear(&s);
    // Removing "A" moves the last output into its place, so A, B, C becomes C, B. Indexes of
    // outputs are therefore not stable across a removal.
    ASSERT_EQ(tech.outputCount, 2);
    EXPECT_EQ(tech.outputs[0].name, QStringLiteral("C"));
    EXPECT_TRUE(s.rsm->info.empty());
    EXPECT_TRUE(s.rsm->data.empty());
    EXPECT_EQ(s.rsm->dataCount, 0);
    // The new "A" lands at index 2, behind C and B. The second clear must leave it there, because
    // this data set's own output is already gone and the name now belongs to someone else.
    tech.addOutput(QStringLiteral("A")); // another model registers the name again
    ktf_clear(&s);
    EXPECT_EQ(tech.findOutput(QStringLiteral("A")), 2);
}

TEST_F(Slots, DataTypeFromTheContentsOfAStructure)
{
    struct Case {
        int points, triangles, nodeLists, tables, firstRows, dimension, expected;
    } cases[] = {
        {0, 1, 0, 0, 0, 2, 0}, {0, 0, 1, 0, 0, 2, 0}, {0, 0, 0, 1, 1, 2, 5}, {0, 0, 0, 2, 1, 2, 2},
        {0, 0, 0, 1, 4, 2, 2}, {0, 0, 0, 0, 0, 2, 0}, {0, 0, 0, 2, 0, 2, 0}, {3, 1, 3, 1, 1, 2, 6},
        {3, 1, 3, 2, 1, 2, 3}, {3, 1, 3, 0, 0, 2, 1}, {3, 1, 3, 2, 0, 2, 0}, {3, 1, 0, 0, 0, 2, 1},
        {3, 1, 0, 1, 1, 2, 0}, {3, 0, 3, 0, 0, 2, 1}, {3, 0, 3, 0, 0, 1, 4}, {3, 0, 3, 1, 1, 1, 4},
        {3, 0, 3, 2, 1, 1, 0}, {3, 0, 3, 1, 5, 1, 0}, {3, 0, 0, 0, 0, 2, 1}, {3, 0, 0, 1, 1, 2, 0},
    };
    int index = -1;
    KTFStructure& s = make(index);
    for (const Case& c : cases) {
        // The tables below are appended, so without this clear each case would also count those of
        // the cases before it.
        ktf_clear(&s);
        s.pointCount = c.points;
        s.points.resize(size_t(c.points));
        s.triangleCount = c.triangles;
        s.triangles.resize(size_t(c.triangles));
        s.nodeValues.resize(size_t(c.nodeLists));
        for (int t = 0; t < c.tables; ++t) {
            s.tables.emplace_back(new BiasSet());
            // Only the first table takes its row count from the case; later ones have 7 rows. The
            // case with two tables and no first row expects 0, so an empty first table decides
            // even when the second has rows.
            s.tables.back()->rowCount = t == 0 ? c.firstRows : 7;
        }
        s.dimension = c.dimension;
        EXPECT_EQ(ktf_structuredatatype(&s), c.expected) << c.points << " " << c.triangles << " " << c.nodeLists
                                                          << " " << c.tables << " " << c.firstRows;
    }
}

TEST_F(Slots, JunkParameterElevenDecidesWhenItNamesAKind)
{
    int index = -1;
    KTFStructure& s = make(index);
    // Three points, one triangle, node lists and no tables give type 1 by the counts alone, which
    // is the result expected whenever the parameter names no kind.
    s.pointCount = 3;
    s.points.resize(3);
    s.triangleCount = 1;
    s.triangles.resize(1);
    s.nodeValues.resize(3); // by the counts: 1
    struct Case {
        double value;
        int expected;
    } cases[] = {{2, 6}, {3, 3}, {4, 1}, {5, 5}, {6, 2}, {7, 4}, {9, 9}, {8, 1}, {1, 1}, {7.9, 4}, {-2, 1}, {1e300, 1}};
    for (const Case& c : cases) {
        // The second entry with id 11 holds 2, which would give type 6 in every case if the search
        // took the last match.
        s.junkIds = {5, 11, 11};
        s.junkParameters.assign(3, KTFParameter());
        s.junkParameters[1].value = c.value;
        s.junkParameters[2].value = 2; // only the first one counts
        s.junkCount = 3;
        EXPECT_EQ(ktf_structuredatatype(&s), c.expected) << c.value;
    }
}

TEST_F(Slots, DataTypeByLoadTypeIsDerivedOnceAndPlotKindsFoldIt)
{
    int index = -1;
    KTFStructure& s = make(index);
    struct Case {
        int loadType, dataType;
    } cases[] = {{3, 7}, {4, 10}, {5, 11}, {6, 12}, {7, 2}, {11, 13}};
    for (const Case& c : cases) {
        // Zero means not derived yet. Without this reset the type from the previous case would
        // simply be returned.
        s.dataType = 0;
        s.loadType = c.loadType;
        EXPECT_EQ(ktf_getdatatype(&s), c.dataType) << c.loadType;
        EXPECT_EQ(s.dataType, c.dataType);
    }
    // The data type is still 13 from the last case, while load type 4 would give 10, so the result
    // tells a stored value from a fresh derivation.
    s.loadType = 4; // stored types are not derived again
    EXPECT_EQ(ktf_getdatatype(&s), 13);

    // Load types without a mapping leave the data type at 0 and write a plain line to stderr, not
    // one in the form of the data errors.
    for (int unknown : {0, 1, 8, 12}) {
        s.dataType = 0;
        s.loadType = unknown;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ktf_getdatatype(&s), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "ktf_getdatatype: unknown file type\n");
        EXPECT_EQ(s.dataType, 0);
    }

    // Indexed by data type. Type 5 is plotted like 2, types 6, 8 and 9 like 1, and 11 and 13 have
    // no plot kind of their own and give 0.
    const int kinds[14] = {0, 1, 2, 3, 4, 2, 1, 7, 1, 1, 10, 0, 12, 0};
    for (int type = 0; type < 14; ++type) {
        s.dataType = type;
        EXPECT_EQ(ktf_plotkind(index), kinds[type]) << type;
    }
    // Index 99 lies inside the table but its slot is free, so the result is 0 and no null entry is
    // read.
    EXPECT_EQ(ktf_plotkind(99), 0);
}

TEST_F(Slots, LookupAccessorsReportMissesAndNeverReadPastTheirLists)
{
    int index = -1;
    KTFStructure& s = make(index);
    s.junkIds = {3, 20, 20};
    s.junkParameters.resize(3);
    s.junkParameters[1].value = 1.5;
    s.junkParameters[2].value = 9;
    s.junkCount = 3;
    ASSERT_NE(ktf_junkparameter(&s, 20), nullptr);
    EXPECT_EQ(ktf_junkparameter(&s, 20)->value, 1.5);
    // The list still has three entries, and id 20 sits at position 1. With the count at 1 the
    // search must stop before it, so the count and not the list size is the limit.
    s.junkCount = 1; // entries past the count do not exist
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktf_junkparameter(&s, 20), nullptr);
    EXPECT_EQ(ktf_line(index, 0), nullptr);
    // A structure without lines reports a failed lookup, while a bad index into existing lines
    // reports a bad parameter. The expected text below holds one message per miss, in call order.
    s.lines.resize(2);
    EXPECT_EQ(ktf_line(index, 2), nullptr);
    EXPECT_EQ(ktf_line(index, -1), nullptr);
    EXPECT_EQ(ktf_rayintensitymin(&s), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Structure error (Lookup) : Junk parameter not in file.\n"
              "Structure error (Lookup) : Line information not in file.\n"
              "Structure error (Parameter) : Invalid line index.\n"
              "Structure error (Parameter) : Invalid line index.\n"
              "Structure error (Lookup) : No ray information in file.\n");
    EXPECT_EQ(ktf_line(index, 1), &s.lines[1]);

    s.regions.resize(2);
    EXPECT_EQ(ktf_region(&s, 1), &s.regions[1]);
    EXPECT_EQ(ktf_region(&s, 2), nullptr);
    EXPECT_EQ(ktf_region(&s, -1), nullptr);

    // The rays get the numbers 1, 1, 2, 2, 3 and the intensities 5, 1, 2, 3, 4, with a null entry
    // after them. The count is 3, not the 6 stored entries, and the minimum and maximum have to
    // pass over the null. The largest value comes first, so taking the last ray as the maximum
    // would fail.
    for (int k = 0; k < 5; ++k) {
        s.rays.emplace_back(new KTFRay());
        s.rays.back()->number = 1 + k / 2;
        s.rays.back()->intensity = k == 0 ? 5 : double(k);
    }
    s.rays.emplace_back(nullptr);
    EXPECT_EQ(ktf_raycount(&s), 3);
    EXPECT_EQ(ktf_rayintensitymin(&s), 1.0);
    EXPECT_EQ(ktf_rayintensitymax(&s), 5.0);
}

TEST_F(Slots, GetTriangleFallsBackToTriangleZeroOrToZeros)
{
    int index = -1;
    KTFStructure& s = make(index);
    // Starts filled with nines so that the zeros expected below prove that the call wrote the
    // output.
    KTFTriangle out{9, 9, 9, 9, 9, 9, 9, 9, 9};
    testing::internal::CaptureStderr();
    ktf_gettriangle(index, 0, &out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Structure error (Lookup) : KTFTriangle not in file.\n");
    EXPECT_EQ(out.point0, 0);
    EXPECT_EQ(out.number, 0);
    EXPECT_EQ(out.mark, 0);

    s.triangles = {KTFTriangle{0, 1, 2, -1, 4, -1025, 3, 1, 0}, KTFTriangle{2, 1, 3, 0, -1, -1, 5, 2, 7}};
    s.triangleCount = 2;
    ktf_gettriangle(index, 1, &out);
    EXPECT_EQ(out.mark, 7);
    EXPECT_EQ(out.region, 5);
    // The output holds triangle 1 from the call before. After a bad index it must hold triangle 0,
    // whose number is 1 and whose third neighbour is -1025, so callers get usable data along with
    // the error message.
    for (int bad : {-1, 2}) {
        testing::internal::CaptureStderr();
        ktf_gettriangle(index, bad, &out);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Structure error (Lookup) : KTFTriangle not in file.\n");
        EXPECT_EQ(out.neighbour2, -1025);
        EXPECT_EQ(out.number, 1);
    }
}

TEST_F(Slots, HrxColumnsByIndexNameAndRange)
{
    int index = -1;
    KTFStructure& s = make(index);
    double lo = 7;
    double hi = 7;
    // Without a column list the lookups miss and ktf_columnrange leaves the outputs alone, so lo
    // keeps its 7. This differs from a column that exists but has no cells, which sets both to 0
    // further down.
    EXPECT_EQ(ktf_column(s.columns.get(), 0), nullptr);
    EXPECT_EQ(ktf_findcolumn(s.columns.get(), QStringLiteral("Vt")), -1);
    ktf_columnrange(s.columns.get(), QStringLiteral("Vt"), &lo, &hi);
    EXPECT_EQ(lo, 7.0);
    s.columns->columns.reset(new std::vector<KTFColumn>(3));
    auto& cols = *s.columns->columns;
    cols[0].name = QStringLiteral("L");
    cols[1].name = QStringLiteral("Vt");
    cols[2].name = QStringLiteral("Vt");
    cols[1].cells = {{0, 3, true}, {1, -2, true}, {2, 8, true}, {3, 100, true}};
    // Of the values 3, -2, 8 and 100 only the first three count, so the range is -2 to 8; reading
    // the whole list would give 100 as the maximum.
    cols[1].cellCount = 3; // the last cell is not counted
    EXPECT_EQ(ktf_findcolumn(s.columns.get(), QStringLiteral("Vt")), 1);
    EXPECT_EQ(ktf_findcolumn(s.columns.get(), QStringLiteral("vt")), -1);
    EXPECT_EQ(ktf_column(s.columns.get(), 2), &cols[2]);
    EXPECT_EQ(ktf_column(s.columns.get(), 3), nullptr);
    // Either output may be null when only one end of the range is wanted.
    ktf_columnrange(s.columns.get(), QStringLiteral("Vt"), &lo, nullptr);
    ktf_columnrange(s.columns.get(), QStringLiteral("Vt"), nullptr, &hi);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 8.0);
    ktf_columnrange(s.columns.get(), QStringLiteral("L"), &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
}

TEST_F(Slots, TrianglesSortByTheirNearestCorner)
{
    int index = -1;
    KTFStructure& s = make(index);
    s.points = {{0, 0}, {10, 0}, {5, 1}, {5, 9}, {9, 9}, {1, 9}};
    s.pointCount = 6;
    // far from (0,0): 3-4-5 (nearest corner 5 at distance^2 82); near: 0-1-2.
    s.triangles = {KTFTriangle{3, 4, 5, 0, 0, 0, 0, 1, 0}, KTFTriangle{1, 2, 4, 0, 0, 0, 0, 2, 0},
                   KTFTriangle{0, 1, 2, 0, 0, 0, 0, 3, 0}, KTFTriangle{2, 3, 99, 0, 0, 0, 0, 4, 0}};
    s.trianglesAlt = s.triangles;
    // Equal distances end up in no fixed order: compare those as sets.
    auto numbers = [](const std::vector<KTFTriangle>& list, size_t a, size_t b) {
        return std::set<int>{list[a].number, list[b].number};
    };
    // Order 0 sorts the first list by squared distance from (0, 0). Triangle 3 has a corner there,
    // so 0; triangles 2 and 4 share corner 2 at 5*5 + 1*1 = 26; triangle 1 comes last with corner
    // 5 at 1*1 + 9*9 = 82. Corner 99 does not exist and must be skipped, not read.
    ktf_sorttriangles(&s, 0, 0, 0, 10);
    EXPECT_EQ(s.triangles[0].number, 3);
    EXPECT_EQ(numbers(s.triangles, 1, 2), (std::set<int>{2, 4})); // corner 2 at 26 (the missing corner ignored)
    EXPECT_EQ(s.triangles[3].number, 1);                          // corner 5 at 82
    // Order 2 sorts the second list as seen from (10, 0). Triangle 4 is at 26 through corner 2 and
    // triangle 1 at 82 through corner 4, which is 1*1 + 9*9.
    ktf_sorttriangles(&s, 2, 0, 0, 10);
    EXPECT_EQ(numbers(s.trianglesAlt, 0, 1), (std::set<int>{2, 3})); // both hold (10, 0)
    EXPECT_EQ(s.trianglesAlt[2].number, 4);
    EXPECT_EQ(s.trianglesAlt[3].number, 1);
    EXPECT_EQ(s.triangles[0].number, 3); // order 2 leaves the first list alone
    // Any abort happens in the child process of the death test, so the lists here are not
    // affected.
    EXPECT_DEATH(ktf_sorttriangles(&s, 1, 0, 0, 10), "ktf_sorttriangles: invalid order\\.");
}

TEST_F(Slots, NodeValuesOfAPoint)
{
    int index = -1;
    KTFStructure& s = make(index);
    s.points.resize(3);
    s.pointCount = 3;
    // There are three points but only two node lists. The accessor has to check against the node
    // lists, since an index valid for the points, such as 2, can lie past their end.
    s.nodeValues.resize(2);
    s.nodeValues[1].push_back(KTFNodeValues{4, 1, {1.0}});
    ASSERT_NE(ktf_nodevalues(index, 1), nullptr);
    EXPECT_EQ(ktf_nodevalues(index, 1)->front().material, 4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktf_nodevalues(index, 2), nullptr); // a point without a node-value list
    EXPECT_EQ(ktf_nodevalues(index, -1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Structure error (Lookup) : No nodes in file.\nStructure error (Lookup) : No nodes in file.\n");
}

TEST_F(Slots, ElectrodeLabelsInElectricalNamesTakeTheRegionsName)
{
    ElectricalInfo::add(6000001, QStringLiteral("V(#03)"), QStringLiteral("V"));
    ElectricalInfo::add(6000002, QStringLiteral("I(#03) #03"), QStringLiteral("A"));
    ElectricalInfo::add(6000003, QStringLiteral("V(#3)"), QStringLiteral("V"));
    ElectricalInfo::add(6000004, QStringLiteral("V(#04)"), QStringLiteral("V"));
    int index = -1;
    KTFStructure& s = make(index);
    // In a region, parameter 43 carries the electrode's name as text and 46 its number as value.
    // The number is matched in the two-digit form, so 3 replaces "#03" wherever it occurs in a
    // name but leaves "#3" alone.
    s.regions.resize(3);
    // Region 0: number and name; region 1: name only; region 2: number only.
    s.regions[0].parameterIds = {43, 46};
    s.regions[0].parameters = {KTFParameter{QStringLiteral("gate"), 0, 0}, KTFParameter{QString(), 0, 3}};
    s.regions[1].parameterIds = {43};
    s.regions[1].parameters = {KTFParameter{QStringLiteral("drain"), 0, 0}};
    s.regions[2].parameterIds = {46};
    s.regions[2].parameters = {KTFParameter{QString(), 0, 4}};
    ktf_applyelectrodenames(&s);
    auto nameOf = [](int id) {
        ElectricalInfo e;
        e.id = id;
        e.resolve(ById);
        return e.name;
    };
    EXPECT_EQ(nameOf(6000001), QStringLiteral("V(gate)"));
    EXPECT_EQ(nameOf(6000002), QStringLiteral("I(gate) gate"));
    EXPECT_EQ(nameOf(6000003), QStringLiteral("V(#3)"));
    // The name "drain" found in region 1 must not carry over to region 2, which has a number but
    // no name; otherwise this would read "V(drain)".
    EXPECT_EQ(nameOf(6000004), QStringLiteral("V(#04)")); // region 2 found no name of its own
    // The last name found stays readable after the pass: "drain" from region 1, though that region
    // has no number and renamed nothing.
    EXPECT_EQ(ktf_electrodename(), QStringLiteral("drain"));
}

TEST(SegmentIntersection, CasesTable)
{
    struct Case {
        KTFPoint a0, a1, b0, b1;
        bool expected;
        KTFPoint p;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},     // crossing
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}},     // touching at an end point
        {{0, 0}, {1, 1}, {2, 0}, {3, -1}, false, {1, 1}},   // the lines cross outside b
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {9, 9}},    // parallel: p untouched
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}, false, {9, 9}},    // both vertical
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {9, 9}},    // collinear overlap
        {{1, -1}, {1, 1}, {0, 0}, {2, 0}, true, {1, 0}},    // a vertical
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, {1, 0}},    // b vertical
        {{1, 1}, {1, 2}, {0, 0}, {2, 0}, false, {1, 0}},    // a vertical, above b
    };
    for (const Case& c : cases) {
        // The point starts at (9, 9) to show when it is written. Unless the lines are parallel it
        // receives the crossing of the endless lines, even when the result is false: the third
        // case yields (1, 1), which lies outside b. Callers must test the result before using the
        // point.
        KTFPoint p{9, 9};
        EXPECT_EQ(ktf_segmentintersection(c.a0, c.a1, c.b0, c.b1, &p), c.expected)
            << c.a0.x << "," << c.a0.y << " " << c.b0.x << "," << c.b0.y;
        EXPECT_DOUBLE_EQ(p.x, c.p.x);
        EXPECT_DOUBLE_EQ(p.y, c.p.y);
    }
}

TEST(TableQuantityIds, AColumnNamedOtherwiseThanItsIdGetsAUserId)
{
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    KDBDataTable* table = s->addTable(2);
    table->columnIds[0] = 1000000;
    table->columnIds[1] = 1004000;
    // Only the second column has a variable with a name of its own. The first keeps its id
    // 1000000, while the second gets a user id.
    KDBTableVariable named(1004000);
    named.setName(DW_String::fromCString("My Drain Current"));
    s->addVariable(named);
    EXPECT_EQ(ktf_tablequantityid(*s, 0, 0), 1000000);
    const int user = ktf_tablequantityid(*s, 0, 1);
    // Only the lower bound is checked, because the registry is shared and earlier tests may have
    // used up ids. Asking again must return the same id, or each load would show the column as a
    // new quantity.
    EXPECT_GE(user, kFirstUserQuantityId);
    EXPECT_EQ(ktf_tablequantityid(*s, 0, 1), user);
    int source = 0;
    QString name;
    EXPECT_TRUE(ktf_registeredquantity(user, &source, &name));
    EXPECT_EQ(source, 1004000);
    EXPECT_EQ(name, QStringLiteral("My Drain Current"));
    // A table or column index past the end gives -1 and registers nothing to look up.
    EXPECT_EQ(ktf_tablequantityid(*s, 1, 0), -1);
    EXPECT_EQ(ktf_tablequantityid(*s, 0, 2), -1);

    const DW_String held = quantityNameCached(*s, 1004000);
    EXPECT_STREQ(held.text(), "My Drain Current");
    EXPECT_STREQ(quantityNameCached(*s, 1004000).text(), "My Drain Current");
    (void)quantityUnitsCached(*s, 1000000);
}

TEST(LevelSegments, BoxOutlinesOfTheLevelBelowComeBeforeTheLines)
{
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    s->edgesPerBox = 4;
    s->levels.resize(1);
    KDBMultilevelBox box;
    box.xmax = 2;
    box.ymax = 1;
    // Two boxes of four edges on level 0 take up the indexes 0 to 7 of level 1, so the line added
    // to level 1 is found at index 8. Level 0 has no level below it, so its own line is at index
    // 0. A level without data gives a segment of zeros.
    s->levels[0].boxes = {box, box};
    s->addLineSegment(1, KDBSegment{5, 5, 0, 6, 6, 0});
    s->addLineSegment(0, KDBSegment{7, 7, 0, 8, 8, 0});
    EXPECT_EQ(ktf_levelsegment(*s, 1, 0), (KDBSegment{0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(ktf_levelsegment(*s, 1, 7), s->boxEdge(0, 7));
    EXPECT_EQ(ktf_levelsegment(*s, 1, 8), (KDBSegment{5, 5, 0, 6, 6, 0}));
    EXPECT_EQ(ktf_levelsegment(*s, 0, 0), (KDBSegment{7, 7, 0, 8, 8, 0}));
    EXPECT_EQ(ktf_levelsegment(*s, 2, 0), (KDBSegment{}));
}

TEST(ProducerNames, CanonicalNamesAreRowsOfThePackageTable)
{
    EXPECT_TRUE(ktf_packagename(QString()).isEmpty());
    EXPECT_TRUE(ktf_packagename(QStringLiteral("someone's tool")).isEmpty());
    EXPECT_EQ(ktf_packagename(QStringLiteral("device simulator 2d v5")), QStringLiteral("Device 2D"));
    EXPECT_TRUE(ktf_packagename(QStringLiteral("process simulator")).isEmpty()); // needs its dimension
    // Case does not matter, but the dimension does: the three process and three device producers
    // must stay apart.
    const char* producers[] = {"Process 2D", "process 3d", "PROCESS 1D", "Device 2D", "Device 3D", "Device 1D",
                               "litho sim", "etch", "mesher", "editor", "circuit"};
    std::set<QString> canonical;
    for (const char* producer : producers) {
        PackageInfo p;
        p.name = ktf_packagename(QString::fromLatin1(producer));
        canonical.insert(p.name);
        // Looks the name up in the package table; an id of -1 afterwards would mean that
        // ktf_packagename returned a name the table does not hold.
        p.resolve(ByName);
        EXPECT_NE(p.id, -1) << producer;
    }
    // Eleven producers must give eleven different names, so two that fold into one are caught even
    // if both resolve.
    EXPECT_EQ(canonical.size(), 11u);
}

TEST_F(Slots, NodeValuesAreChangedInPlaceAndAStructureWithoutNodesHasNone)
{
    int index = -1;
    KTFStructure& s = make(index);
    s.nodeValues.resize(1);
    s.nodeValues[0].push_back(KTFNodeValues{1, 0, {1.0}});
    // The accessor returns the stored list itself, not a copy. Writing through it changes the data
    // set, which is why the new value shows up in s.
    ktf_nodevalues(index, 0)->front().values.push_back(2.0);
    EXPECT_EQ(s.nodeValues[0].front().values, (std::vector<double>{1.0, 2.0}));

    int empty = -1;
    make(empty);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktf_nodevalues(empty, 0), nullptr);
    EXPECT_EQ(ktf_nodevalues(index, 1), nullptr); // equal to the node count
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Structure error (Lookup) : No nodes in file.\nStructure error (Lookup) : No nodes in file.\n");
}

TEST(Columns, LengthIsTheFirstColumnsCount)
{
    // A null object, a missing list and an empty list all give -1, which keeps "no columns" apart
    // from a column with 0 cells.
    EXPECT_EQ(ktf_columnlength(nullptr), -1);
    KTFColumns columns;
    EXPECT_EQ(ktf_columnlength(&columns), -1);
    columns.columns.reset(new std::vector<KTFColumn>());
    EXPECT_EQ(ktf_columnlength(&columns), -1);
    for (int c = 0; c < 3; ++c) {
        KTFColumn column;
        column.cellCount = 25;
        column.cells.resize(25);
        columns.columns->push_back(column);
    }
    EXPECT_EQ(ktf_columnlength(&columns), 25);
    // Captured around a successful call to show that asking for the length writes nothing to
    // stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktf_columnlength(&columns), 25);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // reports nothing
}

} // namespace
