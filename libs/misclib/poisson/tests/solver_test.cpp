// The Poisson Newton solves against cases with known answers: neutral bulk,
// the built-in potential and depletion of an abrupt pn junction, the exact
// field at a junction, the MOS charge balance and threshold voltage, fixed
// charge, ohmic contacts, and the convergence of the iteration.

#include <misclib/poisson/tests/p1d_test_support.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace p1dtest;

namespace {

constexpr double kNd = 5e16;
constexpr double kNa = 1e16;

// Index of the node nearest a depth among semiconductor nodes.
int nodeAt(const Initialised& s, double depth)
{
    int best = -1;
    for (int k = 0; k < s.stack.node_count; ++k) {
        if (s.stack.regions[s.stack.nodes[k].region].cls != P1D_SEMICONDUCTOR)
            continue;
        if (best < 0 || std::fabs(s.depth(k) - depth) < std::fabs(s.depth(best) - depth))
            best = k;
    }
    return best;
}

// Depth where a density falls through a level between two nodes.
double crossing(const Initialised& s, double p1d_node::*density, double level, int from, int to)
{
    const int step = to > from ? 1 : -1;
    for (int k = from; k != to; k += step) {
        const double a = s.stack.nodes[k].*density, b = s.stack.nodes[k + step].*density;
        if ((a - level) * (b - level) <= 0.0 && a != b)
            return s.depth(k) + (s.depth(k + step) - s.depth(k)) * (level - a) / (b - a);
    }
    return -1.0;
}

// Surface charge of a p-type semiconductor at band bending u Vt (Boltzmann).
double surfaceCharge(double psiS, double Na, double Vt)
{
    const double ni = siliconNi300();
    const double n0 = ni * ni / Na;
    const double u = psiS / Vt;
    const double F2 = (std::exp(-u) + u - 1.0) + n0 / Na * (std::exp(u) - u - 1.0);
    const double q = std::sqrt(2.0 * P1D_Q * P1D_EPS_SI * Na * Vt * F2);
    return psiS >= 0 ? q : -q;
}

} // namespace

TEST(PoissonSolve, UniformNeutralSiliconStopsAfterOneIteration)
{
    Initialised s(stackText({{3, 1.0, 0, 1e16}}, 0.02));
    ASSERT_EQ(p1d_error_state, 0);
    const double before = s.stack.nodes[10].psi;
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    EXPECT_EQ(p1d_last_newton().iterations, 1);
    EXPECT_NEAR(s.stack.nodes[10].psi, before, 1e-12);
    EXPECT_NEAR(s.stack.nodes[10].psi, -s.Vt * std::log(1e16 / siliconNi300()), 1e-4);
}

TEST(PoissonSolve, AbruptJunctionBuiltInPotentialAndNeutralBulk)
{
    // Boltzmann statistics and doping below the narrowing threshold: the
    // textbook junction.
    Initialised s(stackText({{3, 1.0, kNd, 0}, {3, 2.0, 0, kNa}}, 0.005, 0.0005), kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    const p1d_newton_report report = p1d_last_newton();
    EXPECT_LT(report.tolerance, 1e-7);
    EXPECT_LT(report.iterations, 30);

    const double ni = siliconNi300();
    const p1d_node& top = s.stack.nodes[0];
    const p1d_node& bottom = s.stack.nodes[s.stack.node_count - 1];
    EXPECT_NEAR(top.psi - bottom.psi, s.Vt * std::log(kNd * kNa / (ni * ni)), 1e-5);
    // Far from the junction the material is neutral.
    const p1d_node& nBulk = s.stack.nodes[nodeAt(s, 0.3)];
    const p1d_node& pBulk = s.stack.nodes[nodeAt(s, 2.7)];
    EXPECT_NEAR(nBulk.n / kNd, 1.0, 1e-6);
    EXPECT_NEAR(pBulk.p / kNa, 1.0, 1e-6);
    EXPECT_NEAR(std::fabs(nBulk.field), 0.0, 1.0);
}

TEST(PoissonSolve, AbruptJunctionDepletionWidthsAndPeakField)
{
    Initialised s(stackText({{3, 1.0, kNd, 0}, {3, 2.0, 0, kNa}}, 0.002, 0.0005), kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    const double Vt = s.Vt, ni = siliconNi300();
    const double Vbi = Vt * std::log(kNd * kNa / (ni * ni));
    // Depletion approximation with the majority-carrier tails (Vbi - 2 Vt).
    const double W = std::sqrt(2 * P1D_EPS_SI * (Vbi - 2 * Vt) * (kNa + kNd) / (P1D_Q * kNa * kNd)) * 1e4;
    const double xn = W * kNa / (kNa + kNd), xp = W * kNd / (kNa + kNd);

    const int junction = nodeAt(s, 1.0);
    const double nEdge = crossing(s, &p1d_node::n, kNd / 2, junction, 0);
    const double pEdge = crossing(s, &p1d_node::p, kNa / 2, junction, s.stack.node_count - 1);
    const double mesh = 0.002;
    EXPECT_NEAR(1.0 - nEdge, xn, 0.03 * xn + mesh);
    EXPECT_NEAR(pEdge - 1.0, xp, 0.03 * xp + mesh);

    // The exact first integral of Poisson's equation on the p side gives the
    // field at the junction from the potential there.
    const p1d_node& j = s.stack.nodes[junction];
    const double u = (j.psi - s.stack.nodes[s.stack.node_count - 1].psi) / Vt;
    const double n0 = ni * ni / kNa;
    const double exact =
        std::sqrt(2 * P1D_Q * kNa * Vt / P1D_EPS_SI * ((std::exp(-u) + u - 1) + n0 / kNa * (std::exp(u) - u - 1)));
    EXPECT_NEAR(std::fabs(j.field) / exact, 1.0, 0.02);
}

TEST(PoissonSolve, HeavilyDopedJunctionConvergesWithFermiDirac)
{
    Initialised s(stackText({{3, 0.3, 1e20, 0}, {3, 3.0, 0, 1e15}}, 0.005, 0.0002));
    ASSERT_EQ(p1d_error_state, 0);
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    EXPECT_LT(p1d_last_newton().tolerance, 1e-7);
    for (int k = 0; k < s.stack.node_count; ++k)
        ASSERT_TRUE(std::isfinite(s.stack.nodes[k].psi) && std::isfinite(s.stack.nodes[k].n)) << k;
    // Neutral on both sides: the degenerate side keeps n = Nd+.
    EXPECT_NEAR(s.stack.nodes[2].n / 1e20, 1.0, 1e-4);
    EXPECT_NEAR(s.stack.nodes[nodeAt(s, 3.0)].p / 1e15, 1.0, 1e-4);
}

TEST(PoissonSolve, MosChargeBalanceAtEveryGateVoltage)
{
    constexpr double tox = 0.01, Na = 1e16;
    const std::string text = stackText({{6, 0.02, 0, 0}, {1, tox, 0, 0}, {3, 2.0, 0, Na}}, 0.01, 0.0001);
    Initialised s(text, kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    ASSERT_EQ(p1d_result_object()->device_type, 1);
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    p1d_result* r = p1d_result_object();
    r->bias_points = static_cast<p1d_bias_point*>(calloc(1, sizeof(p1d_bias_point)));
    r->bias_point_count = 1;

    const double Vt = s.Vt;
    const int surface = s.firstNode(P1D_SEMICONDUCTOR);
    const double psiBulk = s.stack.nodes[s.stack.node_count - 1].psi;
    const double Cox = 3.4531302e-13 / (tox * 1e-4);
    const double Vfb = 4.1 - siliconPhiI300() + psiBulk;
    for (double Vg : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0}) {
        p1d_solve_gate_bias(&s.stack, Vt, Vg, 0);
        ASSERT_EQ(p1d_error_state, 0) << Vg;
        EXPECT_LT(p1d_last_newton().tolerance, 1e-7) << Vg;
        const double psiS = s.stack.nodes[surface].psi - psiBulk;
        // Gauss: Cox (Vg - Vfb - psiS) equals the semiconductor charge.
        // The box at the surface takes its charge at the surface density: an
        // error of first order in the spacing, which shows in strong inversion.
        const double semiconductor = surfaceCharge(psiS, Na, Vt) / Cox;
        EXPECT_NEAR(Vg, Vfb + psiS + semiconductor, 0.005 + 0.01 * std::fabs(semiconductor)) << Vg;
        EXPECT_NEAR(r->bias_points[0].slot[P1D_BP_GATE_VOLTAGE], Vg, 0.0);
        // Gate charge: the oxide field times its permittivity.
        EXPECT_NEAR(-r->bias_points[0].slot[P1D_BP_GATE_CHARGE] / Cox, Vg - Vfb - psiS, 0.01) << Vg;
    }
}

TEST(PoissonSolve, MosThresholdVoltageMatchesTheTextbook)
{
    // Textbook threshold: the gate voltage at which the surface potential is
    // 2 phi_F, Vfb + 2 phi_F + sqrt(2 q eps Na 2 phi_F)/Cox. The solver's
    // surface potential crosses 2 phi_F there; the conductance extrapolation
    // of the gate sweep lands a few thermal voltages above it.
    constexpr double tox = 0.01;
    for (double Na : {1e15, 1e16, 1e17}) {
        Sink sink;
        const std::string text = stackText({{6, 0.02, 0, 0}, {1, tox, 0, 0}, {3, 3.0, 0, Na}}, 0.01, 0.0002);
        constexpr int N = 120;
        p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, text.c_str(), P1D_FERMI_DIRAC, 0, P1D_FIELD_MOBILITY, 0,
                                         P1D_GATE_FIRST, -2.0, P1D_GATE_LAST, 2.0, P1D_GATE_STEPS, N, P1D_END);
        ASSERT_NE(r, nullptr) << Sink::text;
        const double Vt = thermalVoltage(), ni = siliconNi300();
        const double phiF = Vt * std::log(Na / ni);
        const double Cox = 3.4531302e-13 / (tox * 1e-4);
        const double Vfb = 4.1 - siliconPhiI300() - phiF;
        const double textbook = Vfb + 2 * phiF + std::sqrt(2 * P1D_Q * P1D_EPS_SI * Na * 2 * phiF) / Cox;

        int surface = 0;
        while (r->nodes[surface].material != 3)
            ++surface;
        const int bottom = r->node_count - 1;
        double crossingVoltage = NAN;
        for (int i = 0; i < N; ++i) {
            auto psiS = [&](int b) {
                const double* v = r->bias_points[b].node_values;
                return v[surface * P1D_NV_COUNT + P1D_NV_PSI] - v[bottom * P1D_NV_COUNT + P1D_NV_PSI];
            };
            const double a = psiS(i) - 2 * phiF, b = psiS(i + 1) - 2 * phiF;
            if (a <= 0 && b > 0) {
                const double V0 = r->bias_points[i].slot[P1D_BP_GATE_VOLTAGE];
                const double V1 = r->bias_points[i + 1].slot[P1D_BP_GATE_VOLTAGE];
                crossingVoltage = V0 + (V1 - V0) * (-a) / (b - a);
            }
        }
        EXPECT_NEAR(crossingVoltage, textbook, 0.02) << Na;
        EXPECT_GT(r->threshold_voltage, textbook) << Na;
        EXPECT_LT(r->threshold_voltage, textbook + 12 * Vt) << Na;
    }
}

TEST(PoissonSolve, FixedChargeShiftsTheFlatBandVoltage)
{
    const std::string text = stackText({{6, 0.02, 0, 0}, {1, 0.01, 0, 0}, {3, 2.0, 0, 1e16}}, 0.01, 0.0002);
    double shift[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        Sink sink;
        p1d_result* r = solve_1d_poisson(P1D_PRINT, &Sink::print, P1D_STRUCTURE_TEXT, text.c_str(), P1D_FIXED_CHARGE, pass ? 1e11 : 0.0,
                                         P1D_GATE_FIRST, -3.0, P1D_GATE_LAST, 1.0, P1D_GATE_STEPS, 80, P1D_END);
        ASSERT_NE(r, nullptr) << Sink::text;
        shift[pass] = r->threshold_voltage;
    }
    const double Cox = 3.4531302e-13 / 1e-6;
    EXPECT_NEAR(shift[1] - shift[0], -P1D_Q * 1e11 / Cox, 0.01);
}

TEST(PoissonSolve, OhmicContactAddsNoBarrier)
{
    Initialised s(stackText({{6, 0.05, 0, 0}, {3, 1.0, 1e15, 0}}, 0.01, 0.0005), kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    const p1d_region& metal = s.stack.regions[0];
    EXPECT_EQ(metal.contact, P1D_OHMIC_CONTACT);
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    const int first = s.firstNode(P1D_SEMICONDUCTOR);
    EXPECT_NEAR(s.stack.nodes[first].n / 1e15, 1.0, 1e-6);
    EXPECT_NEAR(s.stack.nodes[0].psi, s.Vt * std::log(1e15 / siliconNi300()), 1e-9);
}

TEST(PoissonSolve, SheetConductanceOfUniformLayer)
{
    Initialised s(stackText({{1, 0.1, 0, 0}, {3, 1.0, 0, 1e17}}, 0.01, 0.001), kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    const p1d_result* r = p1d_result_object();
    ASSERT_EQ(r->sheet_count, 1);
    const double mu = 54.3 + 407.0 / (1.0 + 1e17 / 2.67e17);
    const double expected = P1D_Q * mu * 1e17 * 1e-4;
    EXPECT_NEAR(r->sheets[0].hole_conductance / expected, 1.0, 1e-3);
    EXPECT_NEAR(r->sheets[0].resistance * r->sheets[0].conductance, 1.0, 1e-12);
    ASSERT_EQ(r->layer_count, 2);
    EXPECT_EQ(r->layers[0].sheet_resistance, 0.0);
    EXPECT_NEAR(r->layers[1].hole_sheet_resistance, 1.0 / r->sheets[0].hole_conductance, 1e-9);
}

TEST(PoissonSolve, InterfaceChargeOnlyInTheEquilibriumSolve)
{
    Initialised s(stackText({{1, 0.1, 0, 0}, {3, 1.0, 0, 1e16}}, 0.01, 0.0005), kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    const int surface = s.firstNode(P1D_SEMICONDUCTOR);
    s.stack.nodes[surface].interface_charge = 5e11;
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);
    // Positive sheet charge with no gate: the field below it carries it.
    const double field = s.stack.nodes[surface + 1].field;
    EXPECT_NEAR(-P1D_EPS_SI * field, P1D_Q * 5e11, 0.1 * P1D_Q * 5e11);
}

TEST(PoissonSolve, InsulatorOnlyStackStaysFinite)
{
    // No contact and no charge: the potential is flat, and the solve must not
    // divide by the zero pivot a floating stack can give.
    Sink sink;
    Initialised s(stackText({{1, 0.1, 0, 0}, {2, 0.1, 0, 0}}, 0.01, 0.01));
    ASSERT_EQ(p1d_error_state, 0);
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    if (p1d_error_state) {
        EXPECT_NE(Sink::text.find("Singular linear system"), std::string::npos);
        return;
    }
    for (int k = 0; k < s.stack.node_count; ++k)
        EXPECT_EQ(s.stack.nodes[k].psi, 0.0);
}

TEST(PoissonSolve, SingularRowsAreReportedNotDividedBy)
{
    Sink sink;
    p1d_reset_settings();
    const double A[4] = {0, 1, 1, 0}, B[4] = {0, 1, 1, 0}, D[4] = {0, 0, 0, 0}, R[4] = {0, 1, 1, 0};
    double x[4] = {};
    EXPECT_EQ(p1d_tridiag_solve(A, B, D, R, x, 3, 0, 0, 0, 0), 1);
    EXPECT_EQ(p1d_error_state, 1);
    EXPECT_NE(Sink::text.find("Singular linear system"), std::string::npos);
    p1d_reset_settings();
}

namespace {

// Exponential doping N0 exp(x / lambda) holds the field at Vt / lambda over
// the whole layer. With the field exponents b set to 0 the ionisation rates
// are the constants a_n and a_p wherever the field is not 0, and the
// integrals have closed forms. Rates with a_p - a_n of 1/micrometre make
// exp(I) of order e over the layer, so an integral of alpha_n - alpha_p
// (instead of alpha_p - alpha_n) is far off both.
TEST(PoissonSolve, IonisationIntegralsOfAConstantFieldLayer)
{
    constexpr double kDepth = 1.0;   // micrometres
    constexpr double kLambda = 0.2;  // micrometres
    constexpr double kAn = 0.5e4;    // 1/cm
    constexpr double kAp = 1.5e4;    // 1/cm
    Initialised s(profileText(kDepth, 201,
                              [&](double x, double* Nd, double* Na) {
                                  *Nd = 1e15 * std::exp(x / kLambda);
                                  *Na = 0.0;
                              }),
                  kT300, true);
    ASSERT_EQ(p1d_error_state, 0);
    p1d_ii_bn_low = p1d_ii_bn_high = p1d_ii_bp_low = p1d_ii_bp_high = 0.0;
    p1d_ii_an_low = p1d_ii_an_high = kAn;
    p1d_ii_ap_low = p1d_ii_ap_high = kAp;
    p1d_solve_equilibrium(&s.stack, kT300, s.Vt);
    ASSERT_EQ(p1d_error_state, 0);

    const double field = s.Vt / (kLambda * 1e-4);
    const p1d_node& middle = s.stack.nodes[nodeAt(s, kDepth / 2)];
    EXPECT_NEAR(std::fabs(middle.field) / field, 1.0, 0.02);
    // The end nodes see their own potential as their outer neighbour's: no
    // field and no ionisation over their half boxes.
    for (int k = 1; k + 1 < s.stack.node_count; ++k) {
        ASSERT_EQ(s.stack.nodes[k].alpha_n, kAn) << k;
        ASSERT_EQ(s.stack.nodes[k].alpha_p, kAp) << k;
    }

    // I(x) = (a_p - a_n) x; IIN = integral of exp(-I) a_p, IIP = integral of
    // exp(I(L) - I) a_n over the layer.
    const double kappa = kAp - kAn;
    const double L = kDepth * 1e-4;
    const double iin = kAp / kappa * (1.0 - std::exp(-kappa * L));
    const double iip = kAn / kappa * (std::exp(kappa * L) - 1.0);
    EXPECT_NEAR(p1d_iin / iin, 1.0, 0.02) << p1d_iin << " vs " << iin;
    EXPECT_NEAR(p1d_iip / iip, 1.0, 0.02) << p1d_iip << " vs " << iip;
    EXPECT_NEAR(s.stack.nodes[s.stack.node_count - 1].ionization_integral, kappa * L, 0.02 * kappa * L);
}

} // namespace
