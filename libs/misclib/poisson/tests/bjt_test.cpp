// The bipolar analysis: structure recognition, the drift-diffusion solve
// against the Gummel-number collector current of an ideal transistor, the
// Gummel-Poon extraction and its files.

#include <misclib/poisson/tests/p1d_test_support.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace p1dtest;

namespace {

// The exponent has no factor of one half, so the profile falls to 1/e of its peak, not to 61 %, at
// one width from the centre.
double gauss(double peak, double x, double at, double width)
{
    const double u = (x - at) / width;
    return peak * std::exp(-u * u);
}

// Emitter, Gaussian base, uniform collector on a buried layer that peaks at
// 1.5 um; a PNP swaps donors and acceptors.
std::string transistor(bool npn)
{
    // With 401 points over a depth of 2.0 the step is 0.005, which is why the depth checks below
    // allow errors of 0.006 to 0.01.
    return profileText(2.0, 401, [npn](double x, double* Nd, double* Na) {
        const double emitter = gauss(1e20, x, 0.0, 0.08);
        const double base = gauss(2e17, x, 0.25, 0.1);
        const double collector = 1e16 + gauss(1e19, x, 1.5, 0.2);
        *Nd = npn ? emitter + collector : base;
        *Na = npn ? base : emitter + collector;
    });
}

// Builds a stack from text and runs bjt_setup on it with fixed recombination data, without going
// through solve_1d_poisson. If the stack already failed, the setup is skipped and ok stays 0, so
// tests check ok before they use the mesh.
struct Device {
    std::unique_ptr<Initialised> init;
    p1d_bipolar bipolar{};
    std::unique_ptr<p1d_bipolar_mesh> mesh{new p1d_bipolar_mesh()};
    int ok = 0;
    explicit Device(const std::string& text, double T = kT300)
    {
        init.reset(new Initialised(text, T));
        bipolar.tau_n0 = bipolar.tau_p0 = 1e-6;
        bipolar.Nsrh_n = bipolar.Nsrh_p = 5e16;
        bipolar.C_n = 2.8e-31;
        bipolar.C_p = 9.9e-32;
        bipolar.rb_divisor = 3.0;
        bipolar.base_width = 1.0;
        if (!p1d_error_state)
            ok = bjt_setup(&init->stack, T, &bipolar, mesh.get());
    }
};

// A missing file gives an empty string, so a comparison with the expected line fails in the normal
// way.
std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

TEST(PoissonBipolar, BernoulliFunction)
{
    EXPECT_EQ(bjt_bernoulli(0.0), 1.0);
    // Near zero exp(x) - 1 loses most of its digits, so the expected value is the series 1 - x/2 +
    // x*x/12.
    EXPECT_NEAR(bjt_bernoulli(1e-5), (1e-5 / 12 - 0.5) * 1e-5 + 1.0, 1e-15);
    // The mathematical value is tiny but not zero. The test requires an exact 0 here, and at -500
    // exactly 500.
    EXPECT_EQ(bjt_bernoulli(500.0), 0.0);
    EXPECT_EQ(bjt_bernoulli(-500.0), 500.0);
    EXPECT_NEAR(bjt_bernoulli(1.0), 1.0 / (std::exp(1.0) - 1.0), 1e-15);
    // The identity B(-x) - B(x) = x ties both signs together: at 2 the values are about 2.313 and
    // 0.313.
    EXPECT_NEAR(bjt_bernoulli(-2.0) - bjt_bernoulli(2.0), 2.0, 1e-12);
}

TEST(PoissonBipolar, StructureOfAnNpn)
{
    Sink sink;
    Device d(transistor(true));
    ASSERT_EQ(d.ok, 1) << Sink::text;
    EXPECT_EQ(d.bipolar.type, 1);
    EXPECT_EQ(d.bipolar.offset, 0.0);
    // Near 0.204 um the emitter and collector donors together equal the base doping at about
    // 1.6e17. The collector junction lies where the base falls to 1e16: 0.25 + 0.1 * sqrt(ln 20) =
    // 0.423 um.
    EXPECT_NEAR(d.bipolar.Xje, 0.205, 0.01);
    EXPECT_NEAR(d.bipolar.Xjb, 0.25, 0.006);
    EXPECT_NEAR(d.bipolar.Xjc, 0.42, 0.01);
    // The collector ends where the buried layer falls below 90 % of its peak.
    EXPECT_NEAR(d.bipolar.Xtot, 1.5 + 0.2 * std::sqrt(std::log(1 / 0.9)), 0.006);
    EXPECT_DOUBLE_EQ(d.bipolar.Eg, 1.08);
    // The junctions and the base peak must fall exactly on mesh points 20, 40 and 60, and the last
    // of the 100 points on the end of the collector.
    EXPECT_NEAR(d.mesh->x[20], d.bipolar.Xje, 1e-12);
    EXPECT_NEAR(d.mesh->x[40], d.bipolar.Xjb, 1e-12);
    EXPECT_NEAR(d.mesh->x[60], d.bipolar.Xjc, 1e-12);
    EXPECT_NEAR(d.mesh->x[99], d.bipolar.Xtot, 1e-12);
}

TEST(PoissonBipolar, BandGapFollowsTemperature)
{
    Sink sink;
    Device d(transistor(true), 400.0);
    ASSERT_EQ(d.ok, 1) << Sink::text;
    // The terms are T*T / (T + 636) at 300 K and at 400 K: 90000 / 936 = 96.1538 and 160000 / 1036
    // = 154.44. The gap thus shrinks by 4.73e-4 * 58.29 = 0.0276 eV to the value in the next
    // check.
    EXPECT_NEAR(d.bipolar.Eg, 1.08 + 4.73e-4 * (96.1538 - 160000.0 / 1036.0), 1e-4);
    EXPECT_NEAR(d.bipolar.Eg, 1.0524, 1e-4);
}

TEST(PoissonBipolar, StructuresThatAreNotTransistors)
{
    struct Row {
        std::string text, message;
    };
    // The first structure has only one junction. The second has the doping order of an NPN, so it
    // is the oxide that must get it refused.
    const Row rows[] = {
        {stackText({{3, 0.5, 1e18, 0}, {3, 1.0, 0, 1e16}}, 0.01, 0.002), "Not a bipolar transistor structure"},
        // An oxide between the base and the collector.
        {stackText({{3, 0.2, 1e19, 0}, {3, 0.3, 0, 1e17}, {1, 0.05, 0, 0}, {3, 1.0, 1e16, 0}}, 0.01, 0.002),
         "Not a bipolar transistor structure"},
    };
    for (const Row& row : rows) {
        Sink sink;
        Device d(row.text);
        EXPECT_EQ(d.ok, 0);
        EXPECT_EQ(p1d_error_state, 1);
        EXPECT_NE(Sink::text.find(row.message), std::string::npos) << Sink::text;
    }
}

TEST(PoissonBipolar, CollectorCurrentFollowsTheGummelNumber)
{
    Sink sink;
    Device d(transistor(true));
    ASSERT_EQ(d.ok, 1) << Sink::text;
    p1d_bipolar_mesh& m = *d.mesh;
    // The zero-bias solve has to come first, since the Gummel number below is built from its hole
    // density. It also shows that no current flows without a voltage.
    ASSERT_EQ(bjt_solve_bias(&d.bipolar, &m, 0.0, 0.0), 1);
    EXPECT_LT(std::fabs(m.Ic), 1e-9);
    const double Vt = d.bipolar.Vt;
    // Generalised Gummel number of the base from the zero-bias solution,
    // with the interval mobilities that the base's built-in field leaves.
    double gummel = 0.0;
    // Integrates p / (mu * nie * nie) over the base by the trapezoid rule, with one mobility for
    // each interval and the step converted to centimetres.
    for (int i = m.eb; i < m.cb; ++i) {
        const double dx = (m.x[i + 1] - m.x[i]) * 1e-4;
        const double mu = bjt_mobility(&d.bipolar, &m, i, true);
        auto f = [&](int j) { return m.p_ref[j] / (m.nie[j] * m.nie[j]); };
        gummel += 0.5 * (f(i) + f(i + 1)) / mu * dx;
    }
    double previous = 0.0;
    for (double V : {0.5, 0.55, 0.6}) {
        ASSERT_EQ(bjt_solve_bias(&d.bipolar, &m, -V, 0.0), 1) << V;
        // This is the ideal collector current density, q * Vt * exp(V / Vt) over the Gummel
        // number. The mobility sits inside the integral, so Vt alone completes the diffusion
        // constant.
        const double expected = P1D_Q * Vt * std::exp(V / Vt) / gummel;
        EXPECT_NEAR(std::fabs(m.Ic) / expected, 1.0, 0.15) << V;
        if (previous > 0.0) { // 60 mV per decade: ideality one
            // The voltages are 0.05 V apart, so an ideal current grows by exp(0.05 / Vt), about
            // 6.9 times at 300 K, and the expression gives 1.
            EXPECT_NEAR(std::log(std::fabs(m.Ic) / previous) * Vt / 0.05, 1.0, 0.03) << V;
        }
        previous = std::fabs(m.Ic);
        EXPECT_GT(std::fabs(m.Ic / m.Ib), 10.0);
        // Current continuity: the emitter current has to match the other two within 0.1 %.
        EXPECT_NEAR(m.Ie, m.Ic + m.Ib, 1e-3 * std::fabs(m.Ie));
    }
}

TEST(PoissonBipolar, PoissonStepIsLimited)
{
    Sink sink;
    Device d(transistor(true));
    ASSERT_EQ(d.ok, 1);
    p1d_bipolar_mesh& m = *d.mesh;
    const double before = m.psi[30];
    // Point 30 lies between the emitter junction (20) and the base peak (40). Moving it by 2 V
    // asks for a correction of about -2 V, but one step may take back only 0.5 V, which leaves it
    // 1.5 V too high.
    m.psi[30] += 2.0;
    double tolerance = 0.0;
    ASSERT_EQ(bjt_solve_poisson(&d.bipolar, &m, &tolerance), 1);
    EXPECT_NEAR(m.psi[30], before + 2.0 - 0.5, 1e-12);
    // The reported tolerance has to stay large after a cut step, or a caller would stop iterating
    // too early.
    EXPECT_GT(tolerance, 0.1);
}

// Gives each test a directory of its own and deletes it afterwards with all the files the analysis
// wrote.
class PoissonBipolarFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The
        // member dir is set only once the directory exists.
        std::string pattern = testing::TempDir() + "p1dbjtXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

TEST_F(PoissonBipolarFiles, ExtractionOfAnNpn)
{
    Sink sink;
    const std::string text = transistor(true);
    const std::string base = dir + "/q1";
    p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_BIPOLAR, 1, P1D_STRUCTURE_TEXT, text.c_str(),
                                     P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_STRUCTURES, 1, P1D_WRITE_IV, 1, P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    const p1d_bipolar& b = *r->bipolar;
    EXPECT_STREQ(b.model_name, base.c_str());
    EXPECT_STREQ(b.iv_name, base.c_str());
    ASSERT_GE(b.forward_count, 6);
    EXPECT_LE(b.forward_count, P1D_SWEEP_MAX_POINTS);
    // An NPN is swept towards negative voltages, from -0.3 in steps of -0.025.
    EXPECT_DOUBLE_EQ(b.forward[0], -0.3);
    EXPECT_NEAR(b.forward[1], -0.325, 1e-12);
    const double* P = b.parameters;
    EXPECT_NEAR(P[P1D_GP_NF], 1.0, 0.03);
    EXPECT_GT(P[P1D_GP_BF], 10.0);
    EXPECT_GT(P[P1D_GP_IS], 0.0);
    // The emitter side is doped far more heavily than the collector side, so its junction is
    // narrower and has the larger capacitance.
    EXPECT_GT(P[P1D_GP_CJE], P[P1D_GP_CJC]);
    // The grading exponent lies between a linearly graded junction (1/3) and an abrupt one (1/2).
    EXPECT_GE(P[P1D_GP_MJE], 0.333);
    EXPECT_LE(P[P1D_GP_MJE], 0.5);
    EXPECT_GT(P[P1D_GP_VJE], 0.3);
    EXPECT_LT(P[P1D_GP_VJE], 1.3);
    EXPECT_GT(P[P1D_GP_RB], 0.0);
    EXPECT_GT(P[P1D_GP_TF], 0.0);
    EXPECT_GT(b.reverse_count, 0);
    EXPECT_DOUBLE_EQ(b.reverse[1], -0.3);
    // Files: one model file per solved sweep point and the two IV files.
    EXPECT_EQ(firstLine(base + "_f_0.300000"), "v SARNOVIT");
    // File names carry the magnitude of the voltage with six decimals, so the point at -0.325 V
    // ends in 0.325000.
    EXPECT_EQ(access((base + "_f_0.325000").c_str(), F_OK), 0);
    EXPECT_EQ(access((base + "_r_0.300000").c_str(), F_OK), 0);
    std::ifstream iv(base + ".iv_f");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(iv, line))
        lines.push_back(line);
    // Three header lines come first, followed by one data line for each forward point.
    ASSERT_EQ(int(lines.size()), 3 + b.forward_count);
    EXPECT_EQ(lines[1], "f 3 emitter base collector");
    EXPECT_EQ(lines[2], "p 7 2 20 21 22 722 741 64");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The data line shows the voltage as positive 0.3 although the sweep holds -0.3.
    EXPECT_EQ(lines[3].rfind("d 0.3 ", 0), 0u);
    EXPECT_EQ(access((base + ".iv_r").c_str(), F_OK), 0);
    std::ifstream model(base + "_f_0.300000");
    std::vector<std::string> m;
    while (std::getline(model, line))
        m.push_back(line);
    // The 204 lines are 3 header lines, 100 points, the line that lists the quantities at index
    // 103, and 100 nodes from index 104 on.
    ASSERT_EQ(m.size(), 204u);
    EXPECT_EQ(m[2], "k 1 1 100 100 1 1");
    EXPECT_EQ(m[103], "s 14 115 106 107 100 129 501 101 102 103 111 112 211 210 118");
    EXPECT_EQ(m[104].rfind("n 0 3 ", 0), 0u);
}

TEST_F(PoissonBipolarFiles, PnpSweepsPositiveVoltages)
{
    Sink sink;
    const std::string text = transistor(false);
    p1d_result* r =
        solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_BIPOLAR, 1, P1D_STRUCTURE_TEXT, text.c_str(), P1D_END);
    ASSERT_NE(r, nullptr) << Sink::text;
    EXPECT_EQ(r->bipolar->type, 2);
    // The sweep is the mirror image of the NPN case, while the ideality factor must come out near
    // 1 for both types.
    EXPECT_DOUBLE_EQ(r->bipolar->forward[0], 0.3);
    EXPECT_NEAR(r->bipolar->parameters[P1D_GP_NF], 1.0, 0.03);
    EXPECT_GT(r->bipolar->parameters[P1D_GP_BF], 1.0);
}

TEST_F(PoissonBipolarFiles, FailedWritesKeepTheOldFiles)
{
    const std::string text = transistor(true);
    const std::string base = dir + "/q1";
    // The run is passed as a callable so that the helper can carry it out under a failing write
    // and then look at the named target. The model file and the IV file are tested in separate
    // runs, each with only its own output switched on.
    EXPECT_TRUE(failedWriteKeepsTarget(dir, "q1_f_0.300000", [&] {
        solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_BIPOLAR, 1, P1D_STRUCTURE_TEXT, text.c_str(),
                         P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_STRUCTURES, 1, P1D_END);
    }));
    std::remove((base + "_f_0.300000").c_str());
    EXPECT_TRUE(failedWriteKeepsTarget(dir, "q1.iv_f", [&] {
        solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_BIPOLAR, 1, P1D_STRUCTURE_TEXT, text.c_str(),
                         P1D_OUTPUT_NAME, base.c_str(), P1D_WRITE_IV, 1, P1D_END);
    }));
}

TEST_F(PoissonBipolarFiles, UnwritableModelFileFailsTheAnalysis)
{
    Sink sink;
    const std::string text = transistor(true);
    // The directory does not exist, so opening the first model file fails. The whole analysis must
    // then return null and not a result whose files are missing.
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_BIPOLAR, 1, P1D_STRUCTURE_TEXT, text.c_str(),
                               P1D_OUTPUT_NAME, "/nonexistent/dir/q1", P1D_WRITE_STRUCTURES, 1, P1D_END),
              nullptr);
    EXPECT_NE(Sink::text.find("Fatal error in file: bjt.cpp"), std::string::npos);
    EXPECT_NE(Sink::text.find("Cannot open file"), std::string::npos);
    // A base name that does not fit the file-name buffer is refused.
    Sink::text.clear();
    // The captured text was cleared just before, so the message expected below can only come from
    // this second call.
    const std::string longName(300, 'q');
    EXPECT_EQ(solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_MODE_BIPOLAR, 1, P1D_STRUCTURE_TEXT, text.c_str(),
                               P1D_OUTPUT_NAME, longName.c_str(), P1D_WRITE_IV, 1, P1D_END),
              nullptr);
    EXPECT_NE(Sink::text.find("File name too long"), std::string::npos);
}
