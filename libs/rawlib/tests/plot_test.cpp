// Plots in memory: the order of their vectors (what a written file lists),
// scale references resolved by name, messages to the host and freeing
// everything a plot owns exactly once.
#include <rawlib/tests/raw_test_support.h>

#include <rawlib/raw_sweep.h>

#include <cstdlib>
#include <cstring>

using namespace rawtest;

namespace {

// Exercises plots as linked lists of vectors: each test builds them by pushing vectors, runs one
// group of library calls, and compares the joined names, pointers or captured text. Pushing puts a
// vector at the head, so the list stands in reverse until raw_read turns it round and resolves the
// scale references. Sorting and moving the scale come after that, and raw_freePlots ends the life
// of whatever the plot owns. The fixture installs the host hooks before each test and removes them
// afterwards.
struct Plots : RawFixture {};

// Names in creation order and the list expected after sorting, joined by blanks as names() returns
// it.
struct SortCase {
    std::vector<const char*> in;
    const char* sorted;
};

TEST_F(Plots, NaturalOrderComparesDigitRunsByValue)
{
    // Characters outside digit runs compare by code, so Out3 precedes out2 although 3 is greater
    // than 2. In the x rows, x01 ties with x1 and the second run decides: 2, 9, 10. The long n
    // values exceed a 64-bit integer, so a comparison that converts the digits to one would fail
    // here.
    const SortCase cases[] = {
        {{"out10", "out2", "Out3", "time"}, "Out3 out2 out10 time"},
        {{"v19", "v100", "v2"}, "v2 v19 v100"},
        {{"a007", "a8", "a06"}, "a06 a007 a8"},
        {{"x1y10", "x1y9", "x01y2"}, "x01y2 x1y9 x1y10"},
        {{"ab", "a", "a1"}, "a a1 ab"},
        {{"n99999999999999999999999", "n100000000000000000000000", "n5"}, "n5 n99999999999999999999999 n100000000000000000000000"},
        {{"only"}, "only"},
    };
    for (const SortCase& c : cases) {
        RawPlot* plot = raw_newPlot("t", "d", "p", "tran", nullptr);
        for (const char* name : c.in)
            raw_pushVector(plot, raw_newVector(name, 0, VF_REAL, 1));
        raw_read(plot);
        // Sorting can change which vector comes first, so the returned head must replace the old
        // one.
        plot->vectors = raw_sortVectors(plot->vectors);
        EXPECT_EQ(names(plot), c.sorted);
        raw_freePlots(plot);
    }
    EXPECT_EQ(raw_sortVectors(nullptr), nullptr);
    EXPECT_LT(raw_compareNames("out2", "out10"), 0);
    EXPECT_LT(raw_compareNames("Out3", "out2"), 0);
    // Leading zeros do not count, so two different names can compare as equal.
    EXPECT_EQ(raw_compareNames("v01", "v1"), 0);
    EXPECT_GT(raw_compareNames("b", "a9"), 0);
}

TEST_F(Plots, ScaleMovesToTheHeadAndTheRestKeepsItsOrder)
{
    RawPlot* plot = makePlot({realVector("out10", 0, {1}), realVector("out2", 0, {1}), realVector("Out3", 0, {1}),
                              realVector("time", 1, {1})});
    // Points at time, the fourth vector. The pointer must still be good after sorting, which
    // relinks the vectors and does not copy them.
    plot->scale = plot->vectors->next->next->next;
    plot->vectors = raw_sortVectors(plot->vectors);
    EXPECT_EQ(names(plot), "Out3 out2 out10 time");
    raw_scaleFirst(plot);
    EXPECT_EQ(names(plot), "time Out3 out2 out10");
    // With the scale already at the head, a repeated call changes nothing.
    raw_scaleFirst(plot);
    EXPECT_EQ(names(plot), "time Out3 out2 out10");
    plot->scale = plot->vectors->next->next; // from the middle
    raw_scaleFirst(plot);
    EXPECT_EQ(names(plot), "out2 time Out3 out10");
    raw_freePlots(plot);
}

TEST_F(Plots, ReadReversesTheListAndResolvesScaleNamesCaseInsensitively)
{
    RawPlot* plot = raw_newPlot("t", "d", "p", "tran", nullptr);
    dvec* upper = raw_newVector("TIME", 1, VF_REAL, 1); // stands for a reference read from a file
    dvec* time = raw_newVector("time", 1, VF_REAL, 1);
    dvec* a = raw_newVector("a", 0, VF_REAL, 1);
    dvec* b = raw_newVector("b", 0, VF_REAL, 1);
    dvec* ghost = raw_newVector("gone", 0, VF_REAL, 1);
    raw_pushVector(plot, time);
    raw_pushVector(plot, a);
    raw_pushVector(plot, b);
    // This vector is outside the plot; only its name counts, and raw_read replaces the reference
    // with the plot's own time.
    a->scale = upper;
    // No vector in the plot bears this name, so the reference is reported and cleared to null.
    b->scale = ghost;
    ::testing::internal::CaptureStderr();
    raw_read(plot);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "raw_read: no such vector as gone\n");
    EXPECT_EQ(names(plot), "time a b");
    EXPECT_EQ(a->scale, time);
    EXPECT_EQ(b->scale, nullptr);
    EXPECT_EQ(time->scale, nullptr);
    raw_freePlots(plot);
    // The two reference vectors never joined the first plot and were not freed with it; a plot
    // without texts takes them over so that they are released too.
    RawPlot* strays = raw_newPlot(nullptr, nullptr, nullptr, nullptr, nullptr);
    raw_pushVector(strays, upper);
    raw_pushVector(strays, ghost);
    raw_freePlots(strays);
}

TEST_F(Plots, FreeingReleasesEverythingOwnedAndNothingBorrowed)
{
    static double shared[3] = {1, 2, 3};
    RawPlot* first = raw_newPlot("t", "d", "p", "tran", "/tmp/deck");
    RawPlot* second = raw_newPlot("t2", nullptr, nullptr, nullptr, nullptr);
    // One raw_freePlots call on the first plot follows this link and frees both.
    first->next = second;
    dvec* borrowed = raw_newVector("b", 0, VF_REAL, 0);
    borrowed->realdata = shared;
    borrowed->length = 3;
    // Tells the freeing code to leave realdata alone; without it, a static array would be handed
    // to the deallocator.
    borrowed->borrowed = true;
    raw_pushVector(first, borrowed);
    raw_pushVector(first, complexVector("c", 5, {{1, 2}}));
    first->fileInfo = new RawFileInfo;
    raw_setText(&first->fileInfo->fileName, "/tmp/x.raw");
    first->sweeps = new MLDynArray<RRSweepData>(4 * int(sizeof(RRSweepData)));
    RRSweepData* sweep = first->sweeps->append();
    *sweep = RRSweepData();
    sweep->description = new MLString("vdd=1.5");
    sweep->parameters = new MLDynArray<RRParamData>(4 * int(sizeof(RRParamData)));
    RRParamData* param = sweep->parameters->append();
    param->name = new MLString("vdd");
    param->value = 1.5;
    raw_freePlots(first); // the sanitizers report any leak or double free
    EXPECT_EQ(shared[2], 3);
}

TEST_F(Plots, MessagesAreFormattedWholeAndGoToTheHostOnlyWithAPrefix)
{
    // Long enough to expose a fixed-size formatting buffer that cuts the text.
    const std::string longName(5000, 'x');
    raw_message("1", "no %s here: %d", longName.c_str(), 42);
    // The null prefix suppresses this message, which is why three calls leave two warnings. A
    // prefix that is given does not appear in the text the hook receives.
    raw_message(nullptr, "dropped %d", 1);
    raw_message("Error: ", "%s", "Unable to allocate memory for data");
    ASSERT_EQ(warnings().size(), 2u);
    EXPECT_EQ(warnings()[0], "no " + longName + " here: 42");
    EXPECT_EQ(warnings()[1], "Unable to allocate memory for data");

    raw_print("Incremental loading");
    EXPECT_EQ(prints(), std::vector<std::string>{"Incremental loading"});

    // Without a host, warnings go to standard error and prints to standard output.
    raw_setWarningHook(nullptr);
    raw_setPrintHook(nullptr);
    ::testing::internal::CaptureStderr();
    raw_warning("disk full");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Zephrane Warning: disk full\n");
    ::testing::internal::CaptureStdout();
    raw_print("two\nlines");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "two\nlines\n");
}

TEST_F(Plots, NewVectorsAreZeroFilledAndLoaded)
{
    dvec* r = raw_newVector("r", 5, VF_REAL, 4);
    dvec* c = raw_newVector("c", 5, VF_COMPLEX, 2);
    // A negative length is taken as zero.
    dvec* none = raw_newVector("n", 5, VF_REAL, -3);
    EXPECT_TRUE(r->loaded);
    EXPECT_EQ(r->realdata[3], 0.0);
    // Only the array matching the vector's kind is allocated; the other pointer stays null.
    EXPECT_EQ(r->compdata, nullptr);
    EXPECT_EQ(c->realdata, nullptr);
    EXPECT_EQ(c->compdata[1].im, 0.0);
    EXPECT_EQ(none->length, 0);
    RawPlot* plot = makePlot({r, c, none});
    EXPECT_EQ(r->plot, plot);
    raw_freePlots(plot);
}

} // namespace
