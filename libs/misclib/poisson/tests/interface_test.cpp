// The library entry and its sweep modes: the attribute list, the result
// object's lifetime, the error state that ends a call without ending the
// process, the layer-bias sweep with its capacitances and IV file, and the
// gate sweep with threshold extraction.

#include <misclib/poisson/tests/p1d_test_support.h>

#include <misc/misc.h>
#include <misc/misc_oldstructure.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace p1dtest;

namespace {

// Each row is material, thickness in micrometres, Nd and Na; the last two arguments are the
// largest and smallest mesh step. The 0.01 layer of material 1 is the oxide that the later tests
// write as 1e-6 cm in Cox, so changing it here means changing Cox in GateSweepOfAnNChannelStack
// too.
const std::string kMos = stackText({{6, 0.02, 0, 0}, {1, 0.01, 0, 0}, {3, 2.0, 0, 1e16}}, 0.02, 0.0005);
// Below the band-gap narrowing threshold, so Vt ln(Nd Na / ni^2) holds.
constexpr double kPnNd = 5e16;
// Layers count from 0 in the bias entries, so the n layer is 0 and the p layer is 1. The tests
// that bias layer 1 therefore drive the p side of this junction.
const std::string kPn = stackText({{3, 0.5, kPnNd, 0}, {3, 1.5, 0, 1e16}}, 0.01, 0.001);

// Gives each test a directory of its own, so output names such as "eq" cannot clash between tests.
// FailedWritesKeepTheOldFiles depends on this, because its helper lists the whole directory.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string; dir is
        // set once the directory exists.
        std::string pattern = testing::TempDir() + "p1dtestXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string read(const std::string& file)
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Returns the lines without their newlines. A file that cannot be opened gives an empty vector
    // rather than a failure, which is why callers assert the size before they index.
    static std::vector<std::string> lines(const std::string& file)
    {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    std::string dir;
};

using PoissonEntry = TempDir;

} // namespace

TEST(PoissonEntryList, NoInputGivesNullAndWritesNothing)
{
    Sink sink;
    EXPECT_EQ(solve_1d_poisson(P1D_MODE_EQUILIBRIUM, 1, P1D_PRINT, &Sink::print, P1D_END), nullptr);
    // A null text counts as no input, just like leaving the attribute out. The cast sends the null
    // through the variadic list with the pointer type that a text attribute carries.
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, static_cast<const char*>(nullptr), P1D_END), nullptr);
    EXPECT_EQ(Sink::text, "");
}

TEST(PoissonEntryList, UnknownAttributeSkipsOneSlot)
{
    Sink sink;
    testing::internal::CaptureStderr();
    // Attribute 60 is unknown and 12345 is its value. If the value were not skipped with it, 12345
    // would be read as a further attribute and add a second line to the captured text. The report
    // goes to standard error, not through the P1D_PRINT function.
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_EQUILIBRIUM, 1, 60, 12345, P1D_STRUCTURE_TEXT, kPn.c_str(),
                                     P1D_THRESHOLD_CARRIER, 1, P1D_END);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "solve_1d_poisson: Unknown attr 60\n");
    ASSERT_NE(r, nullptr) << Sink::text;
    EXPECT_EQ(r->mode, P1D_EQUILIBRIUM);
    EXPECT_EQ(r->threshold_carrier, 1);
    EXPECT_EQ(r->device_type, 2);
    EXPECT_EQ(r->layer_count, 2);
    p1d_free_result(r);
    p1d_free_result(r); // harmless on a cleared result
    // Freeing clears the contents but leaves the result object itself readable, so r may still be
    // dereferenced here.
    EXPECT_EQ(r->layers, nullptr);
}

TEST(PoissonEntryList, LastInputAndLastNonZeroModeCount)
{
    Sink sink;
    // Opening the first input would fail, so a result shows that the later text replaced it.
    // P1D_MODE_BIPOLAR comes last but has the value 0, and so does not displace the equilibrium
    // mode set before it.
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_FILE, "/nonexistent/file", P1D_STRUCTURE_TEXT, kPn.c_str(),
                                     P1D_MODE_EQUILIBRIUM, 1, P1D_MODE_BIPOLAR, 0, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    EXPECT_EQ(r->mode, P1D_EQUILIBRIUM);
    EXPECT_EQ(r->bias_point_count, 0);
    // The bipolar block exists with its defaults even though the call ran in equilibrium mode.
    ASSERT_NE(r->bipolar, nullptr);
    EXPECT_DOUBLE_EQ(r->bipolar->tau_n0, 1e-6);
    EXPECT_DOUBLE_EQ(r->bipolar->C_n, 2.8e-31);
    EXPECT_DOUBLE_EQ(r->bipolar->rb_divisor, 3.0);
    EXPECT_EQ(r->bipolar->model_name, nullptr);
}

TEST(PoissonEntryList, ErrorsEndTheCallNotTheProcessAndDoNotCarryOver)
{
    Sink sink;
    // Two points and two nodes, with "s 0" declaring no values per node. The c lines count from 1
    // while the n lines refer to points from 0. The syntax is sound, so it is the material number
    // 5 that stops the call.
    const std::string oxynitride = "c 1 0 0 0\nc 2 1 0 0\ns 0\nn 0 5\nn 1 5\n";
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, oxynitride.c_str(), P1D_MODE_EQUILIBRIUM, 1, P1D_END), nullptr);
    EXPECT_NE(Sink::text.find(" Material 5 is not implemented yet"), std::string::npos);
    // The error state outlives the failed call, so a caller can read it after getting null. It
    // returns to 0 when the next call succeeds, as checked below.
    EXPECT_EQ(p1d_error_state, 1);
    // The next call starts clean, with every setting at its default.
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_MODE_EQUILIBRIUM, 1, P1D_END);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(p1d_error_state, 0);
    EXPECT_EQ(p1d_fermi_dirac, 1);
    // Out-of-range temperature and T <= 0 are refused the same way.
    Sink::text.clear();
    // 600 and 0 are rejected with different messages, so the text need not be cleared between the
    // two calls.
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_TEMPERATURE, 600.0, P1D_END), nullptr);
    EXPECT_NE(Sink::text.find("Temperature out of range"), std::string::npos);
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_TEMPERATURE, 0.0, P1D_END), nullptr);
    EXPECT_NE(Sink::text.find("T <= 0"), std::string::npos);
}

TEST(PoissonEntryList, MessageFunctionAttribute)
{
    Sink sink;
    const char* broken = "c 1 0\nc 2 1\nn 0 22\nn 1 22\n";
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, broken, P1D_END), nullptr);
    EXPECT_NE(Sink::text.find(" Material 22 is not implemented yet"), std::string::npos);
    // A null function keeps the one installed before.
    Sink::text.clear();
    // Null differs from leaving the attribute out: null keeps the current function, while a call
    // without the attribute goes back to standard output, as the last part of this test shows.
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, static_cast<p1d_print_function>(nullptr), P1D_STRUCTURE_TEXT, broken,
                               P1D_END),
              nullptr);
    EXPECT_NE(Sink::text.find(" Material 22"), std::string::npos);
    // Without the attribute the messages go to standard output.
    Sink::text.clear();
    testing::internal::CaptureStdout();
    // The Sink is still alive and its constructor pointed p1d_print at itself, yet its text stays
    // empty: the entry does not inherit a function installed before the call.
    EXPECT_EQ(solve_1d_poisson(P1D_STRUCTURE_TEXT, broken, P1D_END), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" Material 22"), std::string::npos);
    EXPECT_EQ(Sink::text, "");
}

TEST(PoissonEntryList, ASecondCallReleasesTheFirstResult)
{
    Sink sink;
    // Two steps give three bias points, at both ends and the middle.
    p1d_result* first = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kMos.c_str(), P1D_GATE_STEPS, 2, P1D_GATE_LAST, 1.0,
                                         P1D_END);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bias_point_count, 3);
    p1d_result* second = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_MODE_EQUILIBRIUM, 1, P1D_END);
    // Both calls return the same object, so first now describes the second solution. A caller must
    // copy whatever it needs before calling again; arrays reached through the old result, such as
    // nodes, are gone.
    ASSERT_EQ(second, first);
    EXPECT_EQ(second->bias_point_count, 0);
    EXPECT_EQ(second->nodes, nullptr);
}

TEST(PoissonEntryList, SolvedStructureRecordForTheCaller)
{
    Sink sink;
    misc_OldStructure* solved = nullptr;
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_MODE_EQUILIBRIUM, 1,
                                     P1D_SOLVED_STRUCTURE, &solved, P1D_END);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->valueCount, 12);
    // A node's values follow the order of these ids, so an index into values is a position in this
    // list and not an id. Position 7 holds id 100, the potential, and position 3 holds id 112, the
    // hole level; later tests use both positions.
    const int expected[] = {71, 72, 111, 112, 6, 7, 129, 100, 101, 102, 103, 543};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(solved->valueIds[i], expected[i]);
    EXPECT_EQ(solved->nodes[0].unused, -1);
    // Neutral silicon with 5e16 donors lies near Vt ln(5e16 / 1.09e10), about 0.40 V, so 0.3 is a
    // loose lower bound.
    EXPECT_GT(solved->nodes[0].values[7], 0.3); // psi on the n side
    // The record belongs to the caller and is released separately from the result object.
    misc_freeOldStructure(solved);
}

TEST_F(PoissonEntry, EquilibriumStructureFile)
{
    Sink sink;
    const std::string base = path("eq");
    ASSERT_NE(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_MODE_EQUILIBRIUM, 1, P1D_OUTPUT_NAME,
                               base.c_str(), P1D_WRITE_STRUCTURES, 1, P1D_END),
              nullptr);
    // The library appends the index of the solution to the output name, so a single solution is
    // written to "eq.0".
    const std::vector<std::string> text = lines(base + ".0");
    ASSERT_GT(text.size(), 5u);
    EXPECT_EQ(text[0], "v PROVEX3");
    // A structure file that cannot be written is reported; the solved
    // result still comes back.
    Sink::text.clear();
    EXPECT_NE(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_MODE_EQUILIBRIUM, 1, P1D_OUTPUT_NAME,
                               "/nonexistent/dir/eq", P1D_WRITE_STRUCTURES, 1, P1D_END),
              nullptr);
    EXPECT_NE(Sink::text.find("Cannot open file /nonexistent/dir/eq.0"), std::string::npos);
}

TEST_F(PoissonEntry, LayerBiasSingleStepWritesOneLine)
{
    Sink sink;
    p1d_bias_entry entry{1, -1.0}; // the p layer of the junction, reverse
    // The last three fields are the swept layer, the voltage increment and the number of steps.
    // With zero steps the structure is solved once, at the voltages in the entries.
    p1d_bias_spec spec{1, &entry, 0, nullptr, 1, 0.0, 0};
    const std::string base = path("one");
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_BIAS_SPEC, &spec,
                                     P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_IV, 1, P1D_WRITE_STRUCTURES, 1, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    // The count stays 0 without steps, although bias_points is allocated and its first element is
    // filled. Do not take this count as the number of readable points in this mode.
    EXPECT_EQ(r->bias_point_count, 0);
    ASSERT_NE(r->bias_points, nullptr);
    // A capacitance needs two bias points to difference. With one point both slots are 0, and so
    // are the last two columns of the IV line checked below.
    EXPECT_EQ(r->bias_points[0].slot[P1D_BP_TOP_CAP], 0.0);
    EXPECT_EQ(r->bias_points[0].slot[P1D_BP_BOTTOM_CAP], 0.0);
    EXPECT_GT(r->bias_points[0].slot[P1D_BP_TOP_FIELD], 0.0);
    const std::vector<std::string> iv = lines(base + ".iv");
    ASSERT_EQ(iv.size(), 3u);
    EXPECT_EQ(iv[0], "v POISSON-1D");
    // The 9 counts the ids that follow. The biased layer gives 1800 plus its number counted from
    // 1, here 1802; each silicon layer adds three ids ending in its own number; 111 and 112 close
    // the list. The comparison is exact, including the double space between the two layers'
    // groups.
    EXPECT_EQ(iv[1], "p 9 1802 1501 1601 1701  1502 1602 1702 111 112");
    // rfind with position 0 matches at the start of the string alone, so this is a prefix test;
    // the space after -1 pins the whole number.
    EXPECT_EQ(iv[2].rfind("d  -1 ", 0), 0u) << iv[2];
    EXPECT_EQ(iv[2].substr(iv[2].size() - 4), " 0 0");
    EXPECT_TRUE(access((base + ".0").c_str(), F_OK) == 0);
}

// Every output file of the sweeps replaces an older one only once written
// whole: a write that fails part-way keeps the old file and names the cause.
TEST_F(PoissonEntry, FailedWritesKeepTheOldFiles)
{
    p1d_bias_entry entry{1, -1.0};
    // One step of -0.5 gives a sweep with two points, at -1.0 and -1.5.
    p1d_bias_spec spec{1, &entry, 0, nullptr, 1, -0.5, 1};
    const struct {
        const char* what;
        std::string target;
        std::function<void()> call;
    } cases[] = {
        {"equilibrium structure", "eq.0",
         [&] {
             // The temporary string from path() lives until the end of the full expression, so its
             // c_str() stays valid throughout the call. The return value is ignored because this
             // test judges the files and the message alone. The text goes to the Sink that
             // failedWriteKeepsTarget creates.
             solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_MODE_EQUILIBRIUM, 1,
                              P1D_OUTPUT_NAME, path("eq").c_str(), P1D_WRITE_STRUCTURES, 1, P1D_END);
         }},
        {"layer-bias IV", "lb.iv",
         [&] {
             solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, kPn.c_str(),
                              P1D_BIAS_SPEC, &spec, P1D_OUTPUT_NAME, path("lb").c_str(), P1D_WRITE_IV, 1, P1D_END);
         }},
        {"gate-sweep IV", "gs.iv",
         [&] {
             solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kMos.c_str(), P1D_GATE_STEPS, 4,
                              P1D_GATE_LAST, 1.0, P1D_OUTPUT_NAME, path("gs").c_str(), P1D_WRITE_IV, 1, P1D_END);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(failedWriteKeepsTarget(dir, c.target, c.call));
        // The helper fails if the directory holds anything besides its target, so each case has to
        // remove its file before the next one starts.
        std::remove(path(c.target).c_str());
    }
}

TEST_F(PoissonEntry, ReverseBiasWidensTheJunction)
{
    // The p layer at -V: holes at -V, electrons in the p side at the n level.
    for (double V : {0.0, -2.0}) {
        Sink sink;
        p1d_bias_entry entry{1, V};
        p1d_bias_spec spec{1, &entry, 0, nullptr, 1, 0.0, 0};
        misc_OldStructure* solved = nullptr;
        // Fermi-Dirac statistics are switched off because the logarithmic formula for the built-in
        // potential below holds for Boltzmann statistics.
        p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_BIAS_SPEC, &spec,
                                         P1D_SOLVED_STRUCTURE, &solved, P1D_FERMI_DIRAC, 0, P1D_END);
        ASSERT_NE(r, nullptr) << Sink::text;
        ASSERT_NE(solved, nullptr);
        const int psi = 7, phip = 3;
        const misc_OldNode& top = solved->nodes[0];
        const misc_OldNode& bottom = solved->nodes[solved->nodeCount - 1];
        const double ni = siliconNi300(), Vt = thermalVoltage();
        // The potential step across the junction is the built-in potential less the bias: about
        // 0.75 V at V = 0 and 2.75 V at V = -2.
        EXPECT_NEAR(top.values[psi] - bottom.values[psi], Vt * std::log(kPnNd * 1e16 / (ni * ni)) - V, 1e-4) << V;
        // The hole level at the bottom is held at the applied voltage, hence the much tighter
        // tolerance than for the potential, which has to be solved for.
        EXPECT_NEAR(bottom.values[phip], V, 1e-12);
        misc_freeOldStructure(solved);
    }
}

TEST_F(PoissonEntry, LayerBiasSweepCapacitancesAndExtrapolation)
{
    Sink sink;
    p1d_bias_entry entry{1, 0.0};
    p1d_bias_spec spec{1, &entry, 0, nullptr, 1, -0.1, 3};
    const std::string base = path("sweep");
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_BIAS_SPEC, &spec,
                                     P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_IV, 1, P1D_FERMI_DIRAC, 0, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    const p1d_bias_point* bp = r->bias_points;
    // Point 0 has no earlier neighbour, so its capacitances are extended in a straight line from
    // points 1 and 2: 2 C1 - C2.
    for (int slot : {P1D_BP_TOP_CAP, P1D_BP_BOTTOM_CAP})
        EXPECT_NEAR(bp[0].slot[slot], 2 * bp[1].slot[slot] - bp[2].slot[slot], 1e-20);
    // The swept p sheet opens at the junction: its top capacitance is the
    // junction's depletion capacitance eps/W, falling as the reverse bias grows.
    const double ni = siliconNi300(), Vt = thermalVoltage();
    const double Vbi = Vt * std::log(kPnNd * 1e16 / (ni * ni));
    for (int n = 1; n <= 3; ++n) {
        // The capacitance of point n comes from the difference between points n - 1 and n, so it
        // belongs to the bias midway: 0.05 V of reverse bias for n = 1, 0.25 V for n = 3. The 2 Vt
        // is the usual correction for the carrier tails at the depletion edges. For n = 1 this
        // leaves about 0.75 V across the junction.
        const double V = Vbi - 2 * Vt + 0.1 * (n - 0.5);
        const double W = std::sqrt(2 * P1D_EPS_SI * V * (kPnNd + 1e16) / (P1D_Q * kPnNd * 1e16));
        EXPECT_NEAR(bp[n].slot[P1D_BP_TOP_CAP] / (P1D_EPS_SI / W), 1.0, 0.05) << n;
    }
    EXPECT_GT(bp[1].slot[P1D_BP_TOP_CAP], bp[3].slot[P1D_BP_TOP_CAP]);
    const std::vector<std::string> iv = lines(base + ".iv");
    // Two header lines and four bias points, from 0 to -0.3.
    ASSERT_EQ(iv.size(), 6u);
    EXPECT_EQ(iv[2].rfind("d  0 ", 0), 0u);
    EXPECT_EQ(iv[5].rfind("d  -0.3 ", 0), 0u);
}

TEST_F(PoissonEntry, LayerBiasHeaderWithoutSemiconductors)
{
    Sink sink;
    const std::string text = stackText({{6, 0.05, 0, 0}, {1, 0.1, 0, 0}, {6, 0.05, 0, 0}}, 0.01, 0.005);
    p1d_bias_entry entries[2] = {{0, 1.0}, {2, 0.0}};
    p1d_bias_spec spec{2, entries, 0, nullptr, 0, 0.0, 0};
    const std::string base = path("cap");
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, text.c_str(), P1D_BIAS_SPEC, &spec,
                                     P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_IV, 1, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    const std::vector<std::string> iv = lines(base + ".iv");
    ASSERT_GE(iv.size(), 2u);
    // Layers 0 and 2 are biased, giving 1801 and 1803. No layer is silicon, so the groups of three
    // ids seen for the junction are absent and the count drops to 4.
    EXPECT_EQ(iv[1], "p 4 1801 1803 111 112");
}

TEST_F(PoissonEntry, LayerBiasRefusesMissingLayersAndUnopenableIvFile)
{
    Sink sink;
    // The stack has layers 0 and 1, so index 7 names none of them.
    p1d_bias_entry entry{7, 1.0};
    p1d_bias_spec spec{1, &entry, 0, nullptr, 0, 0.0, 0};
    misc_OldStructure* solved = nullptr;
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_BIAS_SPEC, &spec,
                               P1D_SOLVED_STRUCTURE, &solved, P1D_END),
              nullptr);
    EXPECT_EQ(solved, nullptr);
    EXPECT_NE(Sink::text.find("does not exist"), std::string::npos);
    Sink::text.clear();
    // Without a bias spec the call still gets as far as opening the IV file. In this mode failing
    // to open it is fatal, whereas the gate sweep reports the failure and keeps its result.
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_OUTPUT_NAME,
                               "/nonexistent/dir/x", P1D_WRITE_IV, 1, P1D_END),
              nullptr);
    EXPECT_NE(Sink::text.find("Fatal error in file: interface.cpp"), std::string::npos);
    EXPECT_NE(Sink::text.find("Cannot open file for IV data"), std::string::npos);
}

TEST_F(PoissonEntry, BiasedTopContactConverges)
{
    // A contact on top of the silicon, biased: its potential is held in every
    // Newton step, so the first step does not jump across one mesh interval.
    Sink sink;
    const std::string text = stackText({{6, 0.05, 0, 0}, {3, 1.0, 1e16, 0}, {3, 1.0, 0, 1e16}}, 0.01, 0.0005);
    p1d_bias_entry entry{0, 1.0};
    p1d_bias_spec spec{1, &entry, 0, nullptr, 0, 0.0, 0};
    misc_OldStructure* solved = nullptr;
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_LAYER_BIAS, 1, P1D_STRUCTURE_TEXT, text.c_str(), P1D_BIAS_SPEC, &spec,
                                     P1D_SOLVED_STRUCTURE, &solved, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    ASSERT_NE(solved, nullptr);
    // p1d_last_newton describes the most recent Newton solve, so it has to be read before another
    // call to the library.
    EXPECT_LT(p1d_last_newton().tolerance, 1e-7);
    const double Vt = thermalVoltage(), ni = siliconNi300();
    // The n layer under the contact sits 1 V up, neutral.
    int mid = 0;
    // Walks down to a depth of 0.5, well inside the n layer, which spans 0.05 to 1.05, and away
    // from both the contact and the junction. Coordinates are stored per point, so each node is
    // looked up through its point index.
    while (solved->coordinates[solved->nodes[mid].point] < 0.5)
        ++mid;
    // The expected value is 1 + 0.355 V. The formula assumes Boltzmann statistics while this call
    // keeps the Fermi-Dirac default, so the tolerance is 2 mV rather than the 0.1 mV used for the
    // junction.
    EXPECT_NEAR(solved->nodes[mid].values[7], 1.0 + Vt * std::log(1e16 / ni), 2e-3);
    misc_freeOldStructure(solved);
}

TEST_F(PoissonEntry, GateSweepWithoutStepsSolvesOneVoltage)
{
    Sink sink;
    const std::string base = path("g");
    // No mode is given, and the entry then runs a gate sweep. Without steps P1D_GATE_LAST has no
    // effect: the one point lies at P1D_GATE_FIRST.
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kPn.c_str(), P1D_GATE_FIRST, 0.3, P1D_GATE_LAST, 5.0,
                                     P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_IV, 1, P1D_END);
    // A junction has no gate; with no steps its type is not checked.
    ASSERT_NE(r, nullptr) << Sink::text;
    EXPECT_EQ(r->mode, P1D_GATE_SWEEP);
    // Unlike the layer-bias mode, a gate sweep without steps counts its single point.
    EXPECT_EQ(r->bias_point_count, 1);
    EXPECT_EQ(r->bias_points[0].slot[P1D_BP_GATE_VOLTAGE], 0.3);
    EXPECT_EQ(r->threshold_voltage, 0.0);
    EXPECT_EQ(lines(base + ".iv").size(), 4u);
}

TEST_F(PoissonEntry, GateSweepOfAnNChannelStack)
{
    Sink sink;
    const std::string base = path("mos");
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kMos.c_str(), P1D_GATE_FIRST, -1.0, P1D_GATE_LAST, 2.0,
                                     P1D_GATE_STEPS, 30, P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_IV, 1,
                                     P1D_WRITE_STRUCTURES, 1, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    EXPECT_EQ(r->device_type, 1);
    EXPECT_EQ(r->bias_point_count, 31);
    EXPECT_EQ(r->impurity_count, 2);
    EXPECT_EQ(r->nodes[r->node_count - 1].Na, 1e16);
    // Accumulation to inversion: the conductance grows, the capacitance dips
    // in depletion and returns towards the oxide's in inversion.
    const double Cox = 3.4531302e-13 / 1e-6;
    EXPECT_LT(r->bias_points[0].slot[P1D_BP_CONDUCTANCE], 1e-12);
    EXPECT_GT(r->bias_points[30].slot[P1D_BP_CONDUCTANCE], 1e-4);
    // After the sweep the gate-charge slot holds a capacitance, since threshold extraction
    // replaces the charge with its slope. Points are 0.1 V apart from -1, so point 5 is at -0.5 V,
    // in depletion.
    EXPECT_LT(r->bias_points[5].slot[P1D_BP_GATE_CHARGE], 0.5 * Cox);
    EXPECT_GT(r->bias_points[30].slot[P1D_BP_GATE_CHARGE], 0.8 * Cox);
    EXPECT_LT(r->bias_points[30].slot[P1D_BP_GATE_CHARGE], Cox);
    // The first point has no predecessor to difference with and takes the value of the second.
    EXPECT_EQ(r->bias_points[0].slot[P1D_BP_GATE_CHARGE], r->bias_points[1].slot[P1D_BP_GATE_CHARGE]);
    const std::vector<std::string> iv = lines(base + ".iv");
    // Three header lines and 31 points. With structure files on, each point is also numbered from
    // 0, so ".30" is the last one.
    ASSERT_EQ(iv.size(), 34u);
    EXPECT_EQ(iv[0], "v POISSON-1D");
    EXPECT_EQ(iv[1], "f 2 gate bulk");
    EXPECT_EQ(iv[2], "p 3 2 211 111");
    EXPECT_EQ(iv[3].rfind("d -1 ", 0), 0u);
    EXPECT_EQ(access((base + ".30").c_str(), F_OK), 0);
}

TEST_F(PoissonEntry, GateSweepOfAPChannelStackInvertsTheVoltages)
{
    Sink sink;
    const std::string text = stackText({{6, 0.02, 0, 0}, {1, 0.01, 0, 0}, {3, 2.0, 1e16, 0}}, 0.02, 0.0005);
    // The voltages are given as positive magnitudes, 0 to 2, and the result holds them negated, so
    // point 10 lies at -2.0 V.
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, text.c_str(), P1D_THRESHOLD_CARRIER, 1, P1D_GATE_FIRST, 0.0,
                                     P1D_GATE_LAST, 2.0, P1D_GATE_STEPS, 10, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    EXPECT_EQ(r->device_type, 2);
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(r->bias_points[i].slot[P1D_BP_GATE_VOLTAGE], -0.2 * i, 1e-12);
    // The threshold is the zero of the steepest conductance line.
    int c = 0;
    double best = 0;
    // Finds the steepest interval independently of the library. The strict comparison keeps the
    // first of equally steep intervals.
    for (int i = 0; i < 10; ++i) {
        const double s = std::fabs((r->bias_points[i + 1].slot[2] - r->bias_points[i].slot[2]) / 0.2);
        if (s > best) {
            best = s;
            c = i;
        }
    }
    // Conductance grows as the voltage falls, so the line's slope is -best and its zero lies at V
    // + G / best. For example, G = 1e-4 at -1 V with best = 2e-4 gives -0.5 V.
    EXPECT_NEAR(r->threshold_voltage, r->bias_points[c].slot[0] + r->bias_points[c].slot[2] / best, 1e-9);
    EXPECT_LT(r->threshold_voltage, -0.5);
}

TEST(PoissonThreshold, ExtrapolatesTheSteepestLine)
{
    struct Row {
        std::vector<double> V, G;
        double expected;
    };
    // In the first row the last two intervals tie at 4e-4 per volt, and the line through (1.0, 0)
    // gives 1.0. In the second the steepest interval runs from 0 to 0.5 V, also at 4e-4, so the
    // zero is 0 - 1e-4 / 4e-4 = -0.25.
    const Row rows[] = {
        // Conductance rising linearly from the third point: its intercept.
        {{0, 0.5, 1.0, 1.5, 2.0}, {0, 0, 0, 2e-4, 4e-4}, 1.0},
        // Depletion-mode device: the line crosses zero at a negative voltage
        // although the steepest interval lies at positive ones.
        {{-1.0, -0.5, 0.0, 0.5}, {0, 1e-5, 1e-4, 3e-4}, -0.25},
        // Flat conductance: no threshold.
        {{0, 1, 2}, {1e-6, 1e-6, 1e-6}, 0.0},
    };
    for (const Row& row : rows) {
        p1d_result* r = p1d_result_object();
        // The object is shared by the whole process, so whatever an earlier test left in it is
        // released before an array is attached by hand.
        p1d_free_result(r);
        const int n = int(row.V.size());
        // calloc zeroes what the loop leaves unset, node_values included. The array then belongs
        // to the result and goes with p1d_free_result at the end of the iteration.
        r->bias_points = static_cast<p1d_bias_point*>(calloc(size_t(n), sizeof(p1d_bias_point)));
        r->bias_point_count = n;
        for (int i = 0; i < n; ++i) {
            r->bias_points[i].slot[P1D_BP_GATE_VOLTAGE] = row.V[size_t(i)];
            r->bias_points[i].slot[P1D_BP_CONDUCTANCE] = row.G[size_t(i)];
            r->bias_points[i].slot[P1D_BP_GATE_CHARGE] = 1e-7 * i * i;
        }
        // The argument is the number of intervals, which is also the index of the last point.
        p1d_extract_threshold(n - 1);
        EXPECT_NEAR(r->threshold_voltage, row.expected, 1e-12);
        // Capacitance |dQ/dV| between neighbours, shifted one point on.
        const double first = 1e-7 / std::fabs(row.V[1] - row.V[0]);
        EXPECT_NEAR(r->bias_points[0].slot[P1D_BP_GATE_CHARGE], first, 1e-18);
        EXPECT_NEAR(r->bias_points[1].slot[P1D_BP_GATE_CHARGE], first, 1e-18);
        p1d_free_result(r);
    }
}

TEST(PoissonThreshold, NotAMosStructure)
{
    Sink sink;
    const std::string oxide = stackText({{6, 0.05, 0, 0}, {1, 0.1, 0, 0}, {6, 0.05, 0, 0}}, 0.01, 0.005);
    // Asking for steps makes the structure type matter: a metal-oxide-metal stack is refused here,
    // while zero steps would skip the check.
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, oxide.c_str(), P1D_GATE_STEPS, 2, P1D_GATE_LAST, 1.0, P1D_END),
              nullptr);
    EXPECT_NE(Sink::text.find("solve_1d_poisson: Not a MOS structure. Cannot calculate Vt.\n"), std::string::npos);
    // A negative step count is refused even on a valid MOS stack.
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kMos.c_str(), P1D_GATE_STEPS, -1, P1D_END), nullptr);
}

TEST_F(PoissonEntry, GateSweepStepErrorsFailTheCall)
{
    // A structure file that cannot be written at a step sets the error
    // state, so the remaining steps are not solved: no threshold is taken
    // from unsolved points.
    Sink sink;
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kMos.c_str(), P1D_GATE_STEPS, 4, P1D_GATE_LAST, 1.0,
                               P1D_OUTPUT_NAME, "/nonexistent/dir/g", P1D_WRITE_STRUCTURES, 1, P1D_END),
              nullptr);
    EXPECT_NE(Sink::text.find("Cannot open file /nonexistent/dir/g.0"), std::string::npos);
    // An IV file that cannot be written is reported; the solved sweep stays.
    Sink::text.clear();
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, kMos.c_str(), P1D_GATE_STEPS, 4, P1D_GATE_LAST, 1.0,
                                     P1D_OUTPUT_NAME, "/nonexistent/dir/g", P1D_WRITE_IV, 1, P1D_END);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(Sink::text.find("Can't open iv file for writing"), std::string::npos);
    EXPECT_EQ(r->bias_point_count, 5);
}

TEST(PoissonEntryList, BulkBiasFollowsTheBodyEffect)
{
    // The surface inverts (electron density at the acceptor density, electrons
    // held at the source level 0) at Vfb + 2 phiF + gamma sqrt(2 phiF - Vb).
    const double Na = 1e16, Vt = thermalVoltage(), ni = siliconNi300();
    const double phiF = Vt * std::log(Na / ni);
    const double Cox = 3.4531302e-13 / 1e-6;
    const double gamma = std::sqrt(2 * P1D_Q * P1D_EPS_SI * Na) / Cox;
    // With phiF near 0.355 and the intrinsic level near 4.73, the flat-band voltage is about -0.99
    // V. With gamma near 0.167, inversion is then expected at about -0.135 V for Vb = 0 and about
    // 0 V for Vb = -2.
    const double Vfb = 4.1 - siliconPhiI300() - phiF;
    const std::string text = stackText({{6, 0.02, 0, 0}, {1, 0.01, 0, 0}, {3, 3.0, 0, Na}}, 0.01, 0.0002);
    for (double Vb : {0.0, -2.0}) {
        Sink sink;
        constexpr int N = 100;
        p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, text.c_str(), P1D_BULK_BIAS, Vb,
                                         P1D_FERMI_DIRAC, 0, P1D_GATE_FIRST, -1.0, P1D_GATE_LAST, 3.0,
                                         P1D_GATE_STEPS, N, P1D_END);
        ASSERT_NE(r, nullptr) << Sink::text;
        int surface = 0;
        // The interface point carries one node per material, so the first node of material 3 is
        // the silicon surface itself.
        while (r->nodes[surface].material != 3)
            ++surface;
        // If no interval contains the crossing, the value stays NaN and the comparison at the end
        // fails instead of passing by chance.
        double inversion = NAN;
        for (int i = 0; i < N; ++i) {
            // node_values is one flat array with P1D_NV_COUNT entries per node. The electron
            // density reaches Na where the surface potential equals phiF, so a and b change sign
            // around the inversion point.
            const double a = r->bias_points[i].node_values[surface * P1D_NV_COUNT + P1D_NV_PSI] - phiF;
            const double b = r->bias_points[i + 1].node_values[surface * P1D_NV_COUNT + P1D_NV_PSI] - phiF;
            if (a <= 0 && b > 0) {
                const double V0 = r->bias_points[i].slot[0], V1 = r->bias_points[i + 1].slot[0];
                // Points are 0.04 V apart, twice the allowed error, so the crossing is
                // interpolated linearly within the interval.
                inversion = V0 + (V1 - V0) * (-a) / (b - a);
            }
        }
        EXPECT_NEAR(inversion, Vfb + 2 * phiF + gamma * std::sqrt(2 * phiF - Vb), 0.02) << Vb;
    }
}
