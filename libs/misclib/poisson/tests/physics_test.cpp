// Material parameters and the per-node carrier models, checked against
// values computed independently here (numerical Fermi-Dirac integrals, the
// ionisation balance solved by bisection, the silicon fits at 300 K).

#include <misclib/poisson/tests/p1d_test_support.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace p1dtest;

namespace {

// Settings such as p1d_gate_work_function and p1d_poly_is_metal are process-wide, so they are
// reset at both ends. The destructor also covers a test that leaves early through a failed ASSERT.
struct Reset {
    Reset() { p1d_reset_settings(); }
    ~Reset() { p1d_reset_settings(); }
};

// (2/sqrt(pi)) * integral of sqrt(e)/(1 + exp(e - eta)) de, by Simpson's rule.
double fermiIntegral(double eta)
{
    // Above eta the integrand decays as exp(eta - e), so stopping 60 past it drops a tail of order
    // 1e-26. Negative eta integrates from 0 to 60.
    const double top = std::fmax(eta, 0.0) + 60.0;
    // Simpson's weights 1, 4, 2, ..., 4, 1 need an even number of steps.
    const int steps = 200000;
    const double h = top / steps;
    double sum = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double e = i * h;
        const double f = std::sqrt(e) / (1.0 + std::exp(e - eta));
        sum += f * (i == 0 || i == steps ? 1.0 : i % 2 ? 4.0 : 2.0);
    }
    // With this prefactor the integral tends to exp(eta) for very negative eta, the limit
    // p1d_fermi_half is held to at -35.
    return sum * h / 3.0 * 2.0 / std::sqrt(M_PI);
}

} // namespace

TEST(PoissonMaterials, SiliconAt300K)
{
    Reset reset;
    p1d_region r{};
    r.material = 3;
    const double Vt = thermalVoltage();
    EXPECT_NEAR(Vt, 0.025852, 1e-6);
    p1d_material_init(&r, 300.0, Vt);
    EXPECT_EQ(p1d_error_state, 0);
    EXPECT_EQ(r.cls, P1D_SEMICONDUCTOR);
    EXPECT_NEAR(r.band_gap, 1.1241, 1e-12);
    double me = 0, mh = 0;
    ASSERT_TRUE(p1d_dos_masses(300.0, &me, &mh));
    EXPECT_DOUBLE_EQ(me, 1.09);
    EXPECT_DOUBLE_EQ(mh, 1.15);
    EXPECT_NEAR(r.ni / siliconNi300(), 1.0, 1e-12);
    // The ratio above would still pass if library and helper drifted together; this absolute value
    // pins both to within 1%.
    EXPECT_NEAR(r.ni, 1.088e10, 0.01e10);
    EXPECT_DOUBLE_EQ(r.eps, 1.05364742e-12);
    EXPECT_DOUBLE_EQ(r.affinity, 4.17);
}

TEST(PoissonMaterials, MassesInterpolateAndRefuseOutsideTheTable)
{
    Reset reset;
    Sink sink;
    double me = 0, mh = 0;
    ASSERT_TRUE(p1d_dos_masses(325.0, &me, &mh));
    // 325 K has to interpolate: the results lie 0.005 and 0.02 above the 300 K masses 1.09 and
    // 1.15.
    EXPECT_NEAR(me, 1.095, 1e-12);
    EXPECT_NEAR(mh, 1.17, 1e-12);
    ASSERT_TRUE(p1d_dos_masses(500.0, &me, &mh));
    EXPECT_DOUBLE_EQ(mh, 1.29);
    ASSERT_TRUE(p1d_dos_masses(50.0, &me, &mh));
    EXPECT_DOUBLE_EQ(mh, 0.69);
    EXPECT_EQ(p1d_error_state, 0);
    // 50 K is still accepted, one kelvin less is not. The refusal returns false and sets the error
    // state instead of extrapolating.
    EXPECT_FALSE(p1d_dos_masses(49.0, &me, &mh));
    EXPECT_EQ(p1d_error_state, 1);
    EXPECT_NE(Sink::text.find("Temperature out of range"), std::string::npos);
}

TEST(PoissonMaterials, TableOfCodes)
{
    struct Row {
        int code, cls;
        double eps, affinity;
    };
    // With default settings code 4 counts as a conductor but keeps the permittivity and affinity
    // of silicon, unlike the metals, which get P1D_EPS0 and 4.1.
    const Row rows[] = {
        {0, P1D_INSULATOR, P1D_EPS0, 0.0},         {1, P1D_INSULATOR, 3.4531302e-13, 0.0},
        {36, P1D_INSULATOR, 3.4531302e-13, 0.0},   {2, P1D_INSULATOR, 6.640635e-13, 0.0},
        {4, P1D_CONDUCTOR, 1.05364742e-12, 4.17},  {6, P1D_CONDUCTOR, P1D_EPS0, 4.1},
        {21, P1D_CONDUCTOR, P1D_EPS0, 4.1},        {89, P1D_CONDUCTOR, P1D_EPS0, 4.1},
    };
    for (const Row& row : rows) {
        Reset reset;
        p1d_region r{};
        r.material = row.code;
        p1d_material_init(&r, 300.0, thermalVoltage());
        EXPECT_EQ(p1d_error_state, 0) << row.code;
        EXPECT_EQ(r.cls, row.cls) << row.code;
        EXPECT_DOUBLE_EQ(r.eps, row.eps) << row.code;
        EXPECT_DOUBLE_EQ(r.affinity, row.affinity) << row.code;
    }
}

TEST(PoissonMaterials, UnknownCodesAreRefusedWithTheirNumber)
{
    // Each code borders on accepted ones: 5 lies between 4 and 6, 22 follows 21, 90 follows 89,
    // and -1 precedes 0.
    for (int code : {5, 22, 90, -1}) {
        Reset reset;
        Sink sink;
        p1d_region r{};
        r.material = code;
        p1d_material_init(&r, 300.0, thermalVoltage());
        EXPECT_EQ(p1d_error_state, 1);
        EXPECT_NE(Sink::text.find("\nFatal error in file: initialize.cpp, line # "), std::string::npos);
        EXPECT_NE(Sink::text.find(" Material " + std::to_string(code) + " is not implemented yet\n\n"),
                  std::string::npos)
            << Sink::text;
    }
}

TEST(PoissonMaterials, GateWorkFunctionOverridesMetalsAndPolyAsMetal)
{
    // A work function of 0 means "not set", so the defaults 4.1 and 4.17 survive; 4.5 replaces
    // both.
    for (double wf : {0.0, 4.5}) {
        Reset reset;
        p1d_gate_work_function = wf;
        p1d_region metal{}, poly{};
        metal.material = 6;
        poly.material = 4;
        p1d_material_init(&metal, 300.0, thermalVoltage());
        p1d_material_init(&poly, 300.0, thermalVoltage());
        EXPECT_DOUBLE_EQ(metal.affinity, wf ? wf : 4.1);
        EXPECT_DOUBLE_EQ(poly.affinity, wf ? wf : 4.17);
    }
    Reset reset;
    p1d_poly_is_metal = 0;
    p1d_region poly{};
    poly.material = 4;
    p1d_material_init(&poly, 300.0, thermalVoltage());
    EXPECT_EQ(poly.cls, P1D_SEMICONDUCTOR);
    EXPECT_NEAR(poly.ni, siliconNi300(), 1e-3);
}

TEST(PoissonPhysics, BandGapNarrowing)
{
    Initialised init("c 1 0 0 0\nc 2 1 0 0\ns 2 71 72\nn 0 3 0 0\nn 1 3 0 0\n");
    ASSERT_EQ(p1d_error_state, 0);
    const double Vt = init.Vt;
    p1d_node& node = init.stack.nodes[0];
    struct Row {
        double Nd, Na, dEg;
    };
    const double L = std::log(1e19 / 1e17);
    // The last two rows lie below the onset of narrowing, 1e17 for donors and 7e17 for acceptors.
    // At Nd = 5e16 the donor formula itself would still give about 0.0027, so a cutoff is needed,
    // not just a clamp of negative results.
    const Row rows[] = {
        {0, 0, 0},
        {0, 1e19, 0.0187 * std::log(1e19 / 7e17)},
        {1e19, 0, 0.009 * (L + std::sqrt(L * L + 0.5))},
        {5e16, 0, 0},
        {0, 5e17, 0},
    };
    for (const Row& row : rows) {
        node.Nd = row.Nd;
        node.Na = row.Na;
        p1d_band_gap_narrowing(&init.stack, &node, Vt);
        EXPECT_NEAR(node.dEg, row.dEg, 1e-15);
        // Half the narrowing enters the exponent, always starting from the region's ni and not
        // from the previous row's nie. For Nd = 1e19, dEg is about 0.083 and nie about 5 ni.
        EXPECT_NEAR(node.nie, init.stack.regions[0].ni * std::exp(row.dEg / (2 * Vt)), 1e-6);
    }
    Sink sink;
    node.Nd = -1e18;
    node.Na = 0;
    p1d_band_gap_narrowing(&init.stack, &node, Vt);
    EXPECT_EQ(p1d_error_state, 1);
    EXPECT_NE(Sink::text.find("Error during DEG calculation"), std::string::npos);
    EXPECT_EQ(node.dEg, 0.0);
}

TEST(PoissonPhysics, IncompleteIonisationFollowsTheLevelBalance)
{
    Reset reset;
    const double Vt = thermalVoltage();
    EXPECT_DOUBLE_EQ(p1d_ionized_density(1e17, true, Vt), 1e17);
    p1d_incomplete_ionization = 1;
    // Even with the model switched on, densities above 3e18 count as fully ionised.
    EXPECT_DOUBLE_EQ(p1d_ionized_density(4e18, true, Vt), 4e18);
    // Donors: the ionised density x solves x = N / (1 + 2 (x/Nc) exp(dE/Vt)),
    // the level dE below the band; found here by bisection.
    for (double N : {1e16, 1e17, 5e17}) {
        // The level gets shallower as doping rises: dE is about 0.027 at 1e17 and 0.015 at 5e17.
        const double dE = 0.044 - 3.6e-8 * std::cbrt(N);
        // The balance is negative at 0, positive at N and rising between, so the bracket holds
        // exactly one root. 200 halvings narrow it down to rounding.
        double lo = 0, hi = N;
        for (int i = 0; i < 200; ++i) {
            const double x = 0.5 * (lo + hi);
            (x - N / (1 + 2 * (x / 2.8e19) * std::exp(dE / Vt)) > 0 ? hi : lo) = x;
        }
        const double got = p1d_ionized_density(N, true, Vt);
        EXPECT_NEAR(got, lo, 200.0) << N;
        EXPECT_LT(got, N) << N;
    }
    // A deeper level ionises less: acceptors (larger prefactor) at the same density.
    EXPECT_LT(p1d_ionized_density(5e17, false, Vt), p1d_ionized_density(5e17, true, Vt));
    // Between 1e18 and 3e18 the fraction blends linearly to full ionisation.
    const double at1 = p1d_ionized_density(1e18, true, Vt) / 1e18;
    // The balance alone would fall from about 0.92 at 1e18 to 0.89 at 2e18, so the blended
    // fraction is not required to rise here, only not to drop by more than 0.05.
    const double at2 = p1d_ionized_density(2e18, true, Vt) / 2e18;
    const double at3 = p1d_ionized_density(3e18, true, Vt) / 3e18;
    EXPECT_LT(at1, 1.0);
    EXPECT_GT(at2, at1 - 0.05);
    EXPECT_LT(at2, 1.0);
    EXPECT_NEAR(at3, 1.0, 1e-12);
}

TEST(PoissonPhysics, FermiIntegralMatchesQuadrature)
{
    double u, du;
    // Far below the band the result is cut to exactly 0, slope included; at -35 it is still the
    // plain exponential.
    p1d_fermi_half(-50.0, &u, &du);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(du, 0.0);
    p1d_fermi_half(-35.0, &u, &du);
    EXPECT_DOUBLE_EQ(u, std::exp(-35.0));
    for (double eta : {-12.0, -7.0, -3.0, 0.0, 1.5, 3.0, 5.0, 8.0, 20.0}) {
        p1d_fermi_half(eta, &u, &du);
        // The series and asymptotic inverses are good to a few parts in 1e3.
        EXPECT_NEAR(u / fermiIntegral(eta), 1.0, 3e-3) << eta;
        // du/deta against a difference quotient of the integral.
        const double slope = (fermiIntegral(eta + 1e-3) - fermiIntegral(eta - 1e-3)) / 2e-3;
        EXPECT_NEAR(du / slope, 1.0, 1e-2) << eta;
    }
}

TEST(PoissonPhysics, InverseFermiIntegralAndDegeneracy)
{
    double eta, deta;
    // The true inverse at u = 0 is minus infinity; a finite floor and a huge finite slope are
    // returned in its place.
    p1d_inverse_fermi_half(0.0, &eta, &deta);
    EXPECT_DOUBLE_EQ(eta, -690.446531);
    EXPECT_DOUBLE_EQ(deta, 1e300);
    // u = 10 takes the asymptotic form; both branches agree at their seam.
    for (double u : {0.01, 1.0, 8.0, 8.463, 10.0, 100.0}) {
        // Feeding eta to the quadrature, not back to p1d_fermi_half, keeps errors of the two
        // library fits from cancelling.
        p1d_inverse_fermi_half(u, &eta, &deta);
        EXPECT_NEAR(fermiIntegral(eta) / u, 1.0, 3e-3) << u;
    }
    // The two arguments differ by only 1e-7, so any visible difference in eta is the jump between
    // the branches.
    double below, above, d;
    p1d_inverse_fermi_half(8.463, &below, &d);
    p1d_inverse_fermi_half(8.4630001, &above, &d);
    EXPECT_NEAR(below, above, 5e-3);
    EXPECT_NEAR(p1d_degeneracy_factor(1e-6), 1.0, 1e-5);
    EXPECT_LT(p1d_degeneracy_factor(5.0), 1.0);
    // Zero density is a special case: the factor is 0.01, although it tends to 1 for small
    // densities.
    EXPECT_DOUBLE_EQ(p1d_degeneracy_factor(0.0), 0.01);
}

TEST(PoissonPhysics, NeutralEquilibriumBalancesTheCharge)
{
    const double nie = siliconNi300();
    const double Nc = 2.5409333e19 * std::pow(1.09, 1.5), Nv = 2.5409333e19 * std::pow(1.15, 1.5);
    // N is donors minus acceptors, so neutrality reads n - p = N. The last two values exceed Nc
    // and Nv (about 2.9e19 and 3.1e19) and make the carriers strongly degenerate.
    for (double N : {0.0, 1e15, -1e15, 1e17, -1e17, 1e19, -1e19, 1e20, -2e20}) {
        double n, p;
        const double y = p1d_fermi_equilibrium(nie, N, Nc, Nv, &n, &p);
        EXPECT_NEAR((n - p - N) / (std::fabs(N) + nie), 0.0, 1e-6) << N;
        // At 1e17 n/Nc is about 0.0035, which shifts y by roughly 0.0012 from the Boltzmann value
        // of about 16, just inside the tolerance of 2e-3. Higher doping would exceed it.
        if (std::fabs(N) <= 1e17) {
            // Non-degenerate: the Boltzmann answer asinh(N / 2 nie).
            EXPECT_NEAR(y, std::asinh(N / (2 * nie)), 2e-3) << N;
        }
        if (N == 0.0) {
            EXPECT_NEAR(n / nie, 1.0, 1e-3);
            EXPECT_NEAR(p / nie, 1.0, 1e-3);
        }
    }
}

TEST(PoissonPhysics, TransportOfANode)
{
    // Point 1 carries two nodes, one per material, so nodes[1] is its oxide side and nodes[2] its
    // silicon side.
    Initialised init("c 1 0 0 0\nc 2 1 0 0\nc 3 2 0 0\ns 2 71 72\nn 0 1 0 0\nn 1 1 0 0\nn 1 3 1e16 0\nn 2 3 1e16 0\n");
    ASSERT_EQ(p1d_error_state, 0);
    // p1d_node_transport takes no temperature, so the mobility coefficients for 300 K must be set
    // before it runs.
    p1d_arora_coefficients(300.0);
    p1d_node& oxide = init.stack.nodes[0];
    // A strong field shows that the zeros below come from the material, not from a missing field.
    oxide.field = 1e5;
    p1d_node_transport(&init.stack, &oxide);
    EXPECT_EQ(oxide.mu_n, 0.0);
    EXPECT_EQ(oxide.alpha_n, 0.0);
    EXPECT_EQ(oxide.sigma, 0.0);

    p1d_node& si = init.stack.nodes[2];
    si.field = 0.0;
    p1d_node_transport(&init.stack, &si);
    EXPECT_NEAR(si.mu_n, 88.0 + 1252.0 / (1.0 + 1e16 / 1.432e17), 1e-9);
    EXPECT_NEAR(si.mu_p, 54.3 + 407.0 / (1.0 + 1e16 / 2.67e17), 1e-9);
    EXPECT_EQ(si.alpha_n, 0.0);
    EXPECT_NEAR(si.sigma, P1D_Q * (si.mu_n * si.n + si.mu_p * si.p), 1e-20);

    // At 5e5 V/cm the high-field coefficient set applies.
    si.field = -5e5;
    // Only the magnitude of the field counts. Here alpha_n is about 6.0e4 and alpha_p about 2.7e4,
    // and the electron mobility drops from about 1258 to 427.
    p1d_node_transport(&init.stack, &si);
    EXPECT_NEAR(si.alpha_p, 1.582e6 * std::exp(-2.036e6 / 5e5), 1e-6);
    EXPECT_NEAR(si.alpha_n, 7.03e5 * std::exp(-1.231e6 / 5e5), 1e-6);
    const double mu0 = 88.0 + 1252.0 / (1.0 + 1e16 / 1.432e17);
    EXPECT_NEAR(si.mu_n, mu0 / std::sqrt(1 + 1.54e-5 * 5e5), 1e-9);
    si.field = 1e5;
    p1d_node_transport(&init.stack, &si);
    EXPECT_NEAR(si.alpha_p, 6.71e5 * std::exp(-1.693e6 / 1e5), 1e-12);
}

TEST(PoissonPhysics, AllocationFailureIsReportedNotFatal)
{
    Reset reset;
    Sink sink;
    // A negative count forces the failure without using up memory. The caller gets a null pointer
    // and error state 2, so it has to check.
    EXPECT_EQ(p1d_alloc_array(-1, 8, "unit.cpp", 7), nullptr);
    EXPECT_EQ(p1d_error_state, 2);
    EXPECT_EQ(Sink::text, "\nFatal error in file: unit.cpp, line # 7\nCan not allocate memory\n\n");
    Sink::text.clear();
    // The folder is stripped from the path in the message, and the error state goes from 2 to 1:
    // the latest report overwrites a more severe one.
    p1d_error("Something", "/some/dir/solve.cpp", 12);
    EXPECT_EQ(Sink::text, "\nError in file: solve.cpp, line # 12\nSomething\n\n");
    EXPECT_EQ(p1d_error_state, 1);
}
