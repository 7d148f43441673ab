// Reading stacks from structure texts and records (including hostile ones
// whose indices would walk outside the arrays), writing them back, and the
// initialisation that gives regions their contacts and nodes their doping,
// carriers and sheets.

#include <misclib/poisson/tests/p1d_test_support.h>

#include <misc/misc_oldstructure.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace p1dtest;

namespace {

// Parses one text into a zeroed stack that lives as long as the object. The settings are reset
// before the parse and again after the stack is freed, so a refused text leaves no error behind
// for the next read.
struct Read {
    p1d_stack stack{};
    explicit Read(const std::string& text)
    {
        p1d_reset_settings();
        p1d_parse_structure_text(&stack, text.c_str());
    }
    ~Read()
    {
        p1d_free_stack(&stack);
        p1d_reset_settings();
    }
};

// A file that cannot be opened gives an empty string, so the checks on its content then fail in
// the calling test.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(PoissonStructureText, RegionsAreRunsOfOneMaterial)
{
    // The s line announces one value column. The n lines give a point index from 0, a material and
    // that value, which may be left out as in "n 1 1".
    const std::string text = "c 9 0 0 0\nc 9 1 0 0\nc 9 2 0 0\nc 9 3 0 0\ns 1 72\n"
                             "n 0 3 1e16\nn 1 3 1e16\nn 1 1\nn 2 1\nn 2 3 5\nn 3 3 5\n";
    Read r(text);
    ASSERT_EQ(p1d_error_state, 0);
    EXPECT_EQ(r.stack.points, 4);
    EXPECT_EQ(r.stack.x[3], 3.0); // the c lines' own numbers are not read
    ASSERT_EQ(r.stack.node_count, 6);
    ASSERT_EQ(r.stack.region_count, 3);
    // Material 3 comes back after material 1 and opens a new region, because equal materials merge
    // only while their nodes are adjacent.
    const int codes[] = {3, 1, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.stack.regions[i].material, codes[i]);
    // Nodes 1 and 2 share point 1 but lie on either side of the boundary, hence regions 0 and 1.
    const int regions[] = {0, 0, 1, 1, 2, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r.stack.nodes[k].region, regions[k]);
    // Both nodes of a boundary point are kept.
    EXPECT_EQ(r.stack.nodes[1].point, 1);
    EXPECT_EQ(r.stack.nodes[2].point, 1);
    EXPECT_EQ(r.stack.impurity_count, 1);
    // Node 4 is the line "n 2 3 5", so its single column holds 5.
    EXPECT_EQ(r.stack.nodes[4].impurities[0], 5.0);
}

TEST(PoissonStructureText, HostileRecordsAreRefused)
{
    // Each of these would index outside the points, divide by a zero
    // spacing or leave a point without a row.
    const char* cases[] = {
        "c 1 0\nc 2 1\nn 0 3\nn 5 3\n",         // node on a missing point
        "c 1 0\nc 2 1\nn 0 3\nn -1 3\n",        // negative point
        "c 1 0\nc 2 0\nn 0 3\nn 1 3\n",         // coincident points
        "c 1 1\nc 2 0\nn 0 3\nn 1 3\n",         // decreasing depths
        "c 1 0\nc 2 1\nc 3 2\nn 0 3\nn 2 3\n",  // point 1 has no node
        "c 1 0\nc 2 1\nn 1 3\nn 0 3\n",         // nodes out of depth order
        "c 1 0\nc 2 1\nn 0 3\nn 0 1\nn 0 6\nn 1 3\n", // three nodes on one point
        "c 1 0\nc 2 1\nn 0 3\n",                // last point without a node
        "c 1 0\nn 0 3\nn 0 1\n",                // a single point
    };
    for (const char* text : cases) {
        // The sink has to stand before the parse, since Read reports its errors from the
        // constructor.
        Sink sink;
        Read r(text);
        EXPECT_EQ(p1d_error_state, 1) << text;
        EXPECT_NE(Sink::text.find("Fatal error in file: readksf.cpp"), std::string::npos) << text;
    }
}

TEST(PoissonStructureText, TooManyRegionsAreRefused)
{
    std::ostringstream text;
    // One node per point, alternating between materials 3 and 1, makes each node a region of its
    // own: 1002 regions. Depths rise and no point lacks a node, so the region count is the only
    // thing to refuse.
    constexpr int points = 1002;
    for (int i = 0; i < points; ++i)
        text << "c " << i + 1 << " " << i << "\n";
    for (int i = 0; i < points; ++i)
        text << "n " << i << " " << (i % 2 ? 1 : 3) << "\n";
    Sink sink;
    Read r(text.str());
    EXPECT_EQ(p1d_error_state, 1);
    EXPECT_NE(Sink::text.find("Too many regions"), std::string::npos);
}

TEST(PoissonStructureText, ReadingErrors)
{
    Sink sink;
    {
        Read r("no structure here\n");
        EXPECT_NE(Sink::text.find("Cannot parse structure"), std::string::npos);
    }
    {
        p1d_stack stack{};
        // The captured text is emptied before each case; otherwise a message from an earlier case
        // could satisfy a later find.
        Sink::text.clear();
        p1d_reset_settings();
        p1d_read_structure_file(&stack, "/nonexistent/stack.txt");
        EXPECT_EQ(p1d_error_state, 1);
        // On Linux errno 2 is ENOENT, which the missing directory produces.
        EXPECT_NE(Sink::text.find("Cannot read file '/nonexistent/stack.txt': errno=2"), std::string::npos)
            << Sink::text;
        Sink::text.clear();
        // The failed read left the error state at 1; the reset lets the next call start without
        // it.
        p1d_reset_settings();
        p1d_stack_from_old_structure(&stack, nullptr);
        EXPECT_NE(Sink::text.find("No structure"), std::string::npos);
        Sink::text.clear();
        p1d_reset_settings();
        p1d_stack_to_old_structure(nullptr, &stack);
        EXPECT_NE(Sink::text.find("Arg missing"), std::string::npos);
        p1d_reset_settings();
    }
}

// Solves a four-layer stack, writes it, checks the header lines literally and then parses the
// written text again to compare it with the stack in memory.
TEST(PoissonStructureText, WrittenFileReadsBack)
{
    std::string dir = testing::TempDir() + "p1dksfXXXXXX";
    // mkdtemp replaces the X characters in place, so dir holds the real directory name from here
    // on.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = std::string(dir) + "/stack.0";
    const std::string text = stackText({{1, 0.02, 0, 0}, {3, 0.5, 0, 1e16}, {1, 0.02, 0, 0}, {3, 0.2, 3e16, 0}},
                                       0.05, 0.005);
    {
        Sink sink;
        Initialised s(text);
        ASSERT_EQ(p1d_error_state, 0);
        p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
        // The error state is checked before writing because the writer returns silently, without a
        // file, when it is already set.
        ASSERT_EQ(p1d_error_state, 0);
        p1d_write_structure_file(&s.stack, path.c_str());
        ASSERT_EQ(p1d_error_state, 0);
        const std::string written = readFile(path);
        std::istringstream lines(written);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "v PROVEX3");
        std::getline(lines, line);
        EXPECT_EQ(line, "j 6 1 2 3 4 6 9");
        std::getline(lines, line);
        // Four regions of two materials.
        EXPECT_EQ(line, "k 1 1 " + std::to_string(s.stack.node_count) + " " + std::to_string(s.stack.points) +
                            " 2 4");
        // The count 12 is the stack's two doping columns, 71 and 72, plus the ten solved
        // quantities.
        EXPECT_NE(written.find("\ns 12 71 72 111 112 6 7 129 100 101 102 103 543\n"), std::string::npos);

        Read back(written);
        ASSERT_EQ(p1d_error_state, 0);
        EXPECT_EQ(back.stack.points, s.stack.points);
        EXPECT_EQ(back.stack.node_count, s.stack.node_count);
        EXPECT_EQ(back.stack.region_count, s.stack.region_count);
        // The parser does not set the solved quantities apart: their ten columns come back as
        // further impurity columns.
        EXPECT_EQ(back.stack.impurity_count, s.stack.impurity_count + 10);
        for (int k = 0; k < s.stack.node_count; k += 7) {
            // The file carries six significant digits (%G), so depths are compared with a
            // tolerance and not for equality.
            EXPECT_NEAR(back.stack.x[back.stack.nodes[k].point], s.depth(k), 1e-5);
            // Column 7 is psi: two doping columns come first, then phi_n, phi_p, n, p and nie at 2
            // to 6. The relative part of the tolerance covers the six printed digits, and the
            // absolute part keeps it above zero where psi is 0.
            EXPECT_NEAR(back.stack.nodes[k].impurities[7], s.stack.nodes[k].psi, 1e-5 * std::fabs(s.stack.nodes[k].psi) + 1e-9);
        }
    }
    Sink sink;
    p1d_reset_settings();
    // An empty stack is enough here, because the writer opens the file before it looks at the
    // stack and the open fails.
    p1d_stack empty{};
    p1d_write_structure_file(&empty, (std::string(dir) + "/missing/x").c_str());
    EXPECT_NE(Sink::text.find("Cannot open file " + std::string(dir) + "/missing/x"), std::string::npos);
    p1d_reset_settings();
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

// A conductor on an insulator on acceptor-doped silicon: the top region must be classed as a gate,
// and the silicon alone gets a sheet.
TEST(PoissonInitialise, GateOxideSilicon)
{
    Initialised s(stackText({{6, 0.05, 0, 0}, {1, 0.01, 0, 0}, {3, 1.0, 0, 1e16}}, 0.02, 0.001));
    ASSERT_EQ(p1d_error_state, 0);
    EXPECT_EQ(s.stack.regions[0].contact, P1D_GATE_CONTACT);
    const p1d_result* r = p1d_result_object();
    EXPECT_EQ(r->device_type, 1);
    ASSERT_EQ(r->layer_count, 3);
    EXPECT_EQ(r->layers[0].kind, P1D_LAYER_CONDUCTOR);
    EXPECT_EQ(r->layers[1].kind, P1D_LAYER_INSULATOR);
    EXPECT_EQ(r->layers[2].kind, P1D_LAYER_SEMICONDUCTOR);
    EXPECT_EQ(r->layers[2].type, 2);
    // A layer that has no sheet carries -1 in place of a sheet index.
    EXPECT_EQ(r->layers[0].sheet, -1);
    EXPECT_EQ(r->sheet_count, 1);
    EXPECT_NEAR(s.stack.nodes[0].psi, siliconPhiI300() - 4.1, 1e-3);
    // Insulator nodes start at exactly 0, so this is compared without the tolerance that the
    // computed conductor potential needs.
    EXPECT_EQ(s.stack.nodes[s.firstNode(P1D_INSULATOR)].psi, 0.0);
    EXPECT_EQ(s.stack.nodes[0].type, P1D_TYPE_CONDUCTOR);
}

TEST(PoissonInitialise, ContactsOnSiliconAreOhmicThroughAChainOfMetals)
{
    Initialised s(stackText({{6, 0.05, 0, 0}, {81, 0.05, 0, 0}, {3, 1.0, 1e16, 0}, {13, 0.05, 0, 0}}, 0.02, 0.005));
    ASSERT_EQ(p1d_error_state, 0);
    // Region 0 touches only the conductor below it, not the silicon. It still becomes ohmic, so
    // the contact kind has to pass from region 1 to its neighbour.
    EXPECT_EQ(s.stack.regions[0].contact, P1D_OHMIC_CONTACT);
    EXPECT_EQ(s.stack.regions[1].contact, P1D_OHMIC_CONTACT);
    EXPECT_EQ(s.stack.regions[3].contact, P1D_OHMIC_CONTACT);
    // No gate: the device type comes from the silicon alone.
    EXPECT_EQ(p1d_result_object()->device_type, 1);
    const double neutral = s.stack.nodes[s.firstNode(P1D_SEMICONDUCTOR)].psi;
    // For 1e16 donors at 300 K the neutral potential is near 0.0259 * ln(1e16 / 1e10), about 0.36,
    // so 0.3 is a loose lower bound.
    EXPECT_GT(neutral, 0.3);
    // Ohmic contacts take over the potential of the silicon itself, hence equality without a
    // tolerance at both ends of the stack.
    EXPECT_EQ(s.stack.nodes[0].psi, neutral);
    EXPECT_EQ(s.stack.nodes[s.stack.node_count - 1].psi, neutral);
}

// The first two layers are the same material with opposite doping. They still count as two layers
// with a sheet each, so layers divide the stack more finely than runs of one material do.
TEST(PoissonInitialise, SheetsFollowTheConductionType)
{
    Initialised s(stackText({{3, 0.5, 1e17, 0}, {3, 0.5, 0, 1e16}, {1, 0.1, 0, 0}, {3, 0.5, 0, 1e16}}, 0.05, 0.01));
    ASSERT_EQ(p1d_error_state, 0);
    const p1d_result* r = p1d_result_object();
    EXPECT_EQ(r->sheet_count, 3);
    ASSERT_EQ(r->layer_count, 4);
    EXPECT_EQ(r->layers[0].sheet, 0);
    EXPECT_EQ(r->layers[1].sheet, 1);
    // The insulator between takes no sheet number, and the silicon below it continues with 2.
    EXPECT_EQ(r->layers[2].sheet, -1);
    EXPECT_EQ(r->layers[3].sheet, 2);
    EXPECT_EQ(r->layers[0].type, 1);
    EXPECT_EQ(r->layers[1].type, 2);
    EXPECT_EQ(s.stack.nodes[0].type, P1D_TYPE_N);
}

TEST(PoissonInitialise, DopingColumnsAndIntrinsicSilicon)
{
    // Code 71 wins over 152 for donors; without 72 the borons add up.
    Initialised s("c 1 0\nc 2 1\ns 4 152 71 151 151\nn 0 3 1e18 2e16 1e15 2e15\nn 1 3 0 0 0 0\n", kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    // The donors come from the second column, code 71; the 1e18 under code 152 is ignored and not
    // added.
    EXPECT_EQ(s.stack.nodes[0].Nd, 2e16);
    // Both columns of code 151 count: 1e15 + 2e15.
    EXPECT_EQ(s.stack.nodes[0].Na, 3e15);
    const p1d_node& intrinsic = s.stack.nodes[1];
    // With no doping at all the node is typed P, although its electrons and holes both equal nie
    // and its potential is 0.
    EXPECT_EQ(intrinsic.type, P1D_TYPE_P);
    EXPECT_NEAR(intrinsic.n, intrinsic.nie, 1e-6 * intrinsic.nie);
    EXPECT_NEAR(intrinsic.p, intrinsic.nie, 1e-6 * intrinsic.nie);
    EXPECT_EQ(intrinsic.psi, 0.0);
}

// The steps are written out here because the carrier must be chosen after the old result is freed
// and before p1d_initialize derives the device type from it.
TEST(PoissonInitialise, HoleCarrierMakesAPChannelDevice)
{
    p1d_reset_settings();
    p1d_free_result(p1d_result_object());
    p1d_result_object()->threshold_carrier = 1;
    p1d_stack stack{};
    const std::string text = stackText({{6, 0.05, 0, 0}, {1, 0.01, 0, 0}, {3, 1.0, 1e16, 0}}, 0.02, 0.001);
    p1d_parse_structure_text(&stack, text.c_str());
    double Vt = 0;
    p1d_initialize(&stack, kT300, &Vt);
    EXPECT_EQ(p1d_error_state, 0);
    EXPECT_EQ(p1d_result_object()->device_type, 2);
    p1d_free_stack(&stack);
    // The result object outlives the test, so it is freed here for the tests that follow.
    p1d_free_result(p1d_result_object());
}
