// Carrier physics of one node: band-gap narrowing, dopant ionisation,
// Fermi-Dirac integrals and the neutral equilibrium, mobilities, impact
// ionisation; and the library's settings, error reporting and allocation that
// every unit stands on.

#include <misclib/poisson/p1d_internal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// These routines supply the solvers with per-node physics and share their state through plain
// globals. Failures are not thrown: a routine reports through p1d_print, sets p1d_error_state and
// returns, so callers must test that state. The forward Fermi integral is computed by Newton
// iteration on its closed-form inverse, and the neutral equilibrium runs its own damped Newton
// loop on top of it. Mobilities depend on coefficients cached for one temperature, so
// p1d_arora_coefficients has to run before p1d_low_field_mobility or p1d_node_transport.
int p1d_error_state = 0;
int p1d_verbose = 0;
p1d_print_function p1d_print = std::printf;
int p1d_poly_is_metal = 1;
int p1d_incomplete_ionization = 0;
int p1d_fermi_dirac = 1;
int p1d_field_mobility = 1;
double p1d_gate_work_function = 0.0;
double p1d_fixed_charge = 0.0;
// These initial values are repeated in p1d_reset_settings; change both together, or the first
// solve and later ones may differ.
double p1d_ii_threshold_field = 4e5;
double p1d_ii_beta_n = 1.0;
double p1d_ii_beta_p = 1.0;
double p1d_ii_an_low = 7.03e5;
double p1d_ii_an_high = 7.03e5;
double p1d_ii_bn_low = 1.231e6;
double p1d_ii_bn_high = 1.231e6;
double p1d_ii_ap_low = 6.71e5;
double p1d_ii_ap_high = 1.582e6;
double p1d_ii_bp_low = 1.693e6;
double p1d_ii_bp_high = 2.036e6;
double p1d_iin = 0.0;
double p1d_iip = 0.0;

namespace {

// Arora mobility coefficients of the last p1d_arora_coefficients call.
double g_mu_n_min, g_mu_n_0, g_N_n, g_mu_p_min, g_mu_p_0, g_N_p;

// Joyce-Dixon coefficients of the inverse Fermi-Dirac integral.
constexpr double kA1 = 0.3535533905932738;
constexpr double kA2 = -0.004950089729875262;
constexpr double kA3 = 0.0001483857712887282;
constexpr double kA4 = -4.4256301190009895e-6;
// Above this reduced density the series gives way to the asymptotic form.
constexpr double kSeriesLimit = 8.463;
constexpr double kPiSquaredOverSix = 1.6449341154488817;
// Makes the two branches of the inverse meet: at u = 8.463 the series and the asymptotic form both
// give eta of about 4.8405.
constexpr double kAsymptoticShift = 0.01370382755377;

// Newton loops of the Fermi-Dirac inversion and of the neutral equilibrium
// converge in a handful of steps from their start values; the limits only
// keep a pathological input (NaN, infinities) from looping for ever.
constexpr int kMaxFermiNewton = 200;
constexpr int kMaxEquilibriumSteps = 500;
constexpr int kMaxEquilibriumTrials = 200;
// The incomplete-ionisation fixed point stops after this many iterations.
constexpr int kMaxIonizationIterations = 5000;

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Only prints; callers set the error state themselves, so a null p1d_print loses the text but not
// the failure.
void report(const char* kind, const char* message, const char* file, int line)
{
    if (p1d_print)
        p1d_print("\n%s in file: %s, line # %d\n%s\n\n", kind, baseName(file), line, message);
}

// exp with the argument clamp of the Fermi-Dirac routines.
double clampedExp(double a)
{
    // The cap gives about 5.54e34 at most. NaN fails both comparisons and passes through exp
    // unchanged.
    if (a > 80.0)
        a = 80.0;
    else if (a < -80.0)
        return 0.0;
    return std::exp(a);
}

// One quadratic for ln u: b is the distance of eta from the centre of its interval, c0 to c2 are
// the coefficients.
struct FermiStart {
    double b, c0, c1, c2;
};

double fermiStartValue(double eta)
{
    if (eta < -10.0)
        return std::exp(eta);
    // This is the algebraic inverse of the asymptotic branch in p1d_inverse_fermi_half, so Newton
    // starts practically at the solution.
    if (eta > 5.0) {
        const double s = eta + kAsymptoticShift;
        return (4.0 / (3.0 * std::sqrt(P1D_PI))) * clampedExp(0.75 * std::log(s * s + kPiSquaredOverSix));
    }
    // The fits are centred at -8, -4, 0 and 4. For eta = 0 only c0 remains, giving exp(-0.2677),
    // about 0.765.
    FermiStart f;
    if (eta < -6.0)
        f = {eta + 8.0, -8.000118589197264, 0.9997851195235986, -8.180569226662326e-05};
    else if (eta < -2.0)
        f = {eta + 4.0, -4.006432391040088, 0.9888110325119358, -0.004205279213793461};
    else if (eta < 2.0)
        f = {eta, -0.2676870174717364, 0.7709242036436873, -0.05902400452806975};
    else
        f = {eta - 4.0, 1.873953425972189, 0.350959517636195, -0.03349225474910988};
    return clampedExp(f.c0 + f.c1 * f.b + f.c2 * f.b * f.b);
}

double fermi(double eta)
{
    double u, du;
    p1d_fermi_half(eta, &u, &du);
    return u;
}

double fermiSlope(double eta)
{
    double u, du;
    p1d_fermi_half(eta, &u, &du);
    return du;
}

// Ionised fraction of a dopant at ionised density x: the level lies the
// activation energy below the conduction band (donors) or above the valence
// band (acceptors), so a larger activation energy leaves fewer ions.
double ionizedFraction(double x, bool donor, double Vt, double d)
{
    // The activation energy shrinks with the cube root of the doping: at N = 1e18, d is 1e6 and
    // 0.044 falls to 0.008 eV. The factors 2 here and 4 for acceptors are the level degeneracies.
    if (donor)
        return 1.0 / (1.0 + 2.0 * std::exp((std::log(x / 2.8e19) * Vt + (0.044 - 3.6e-8 * d)) / Vt));
    return 1.0 / (1.0 + 4.0 * std::exp((std::log(x / 1.04e19) * Vt + (0.0438 - 3.037e-8 * d)) / Vt));
}

} // namespace

// Clears the error state too, without which p1d_tridiag_solve would refuse to run. The installed
// p1d_print and the cached mobility coefficients are left as they are.
void p1d_reset_settings()
{
    p1d_error_state = 0;
    p1d_verbose = 0;
    p1d_poly_is_metal = 1;
    p1d_incomplete_ionization = 0;
    p1d_fermi_dirac = 1;
    p1d_field_mobility = 1;
    p1d_gate_work_function = 0.0;
    p1d_fixed_charge = 0.0;
    p1d_ii_threshold_field = 4e5;
    p1d_ii_beta_n = 1.0;
    p1d_ii_beta_p = 1.0;
    p1d_ii_an_low = 7.03e5;
    p1d_ii_an_high = 7.03e5;
    p1d_ii_bn_low = 1.231e6;
    p1d_ii_bn_high = 1.231e6;
    p1d_ii_ap_low = 6.71e5;
    p1d_ii_ap_high = 1.582e6;
    p1d_ii_bp_low = 1.693e6;
    p1d_ii_bp_high = 2.036e6;
    p1d_iin = 0.0;
    p1d_iip = 0.0;
}

void p1d_error(const char* message, const char* file, int line)
{
    report("Error", message, file, line);
    p1d_error_state = 1;
}

// Does not end the process: it differs from p1d_error only in the printed heading, and the caller
// still has to return.
void p1d_fatal(const char* message, const char* file, int line)
{
    report("Fatal error", message, file, line);
    p1d_error_state = 1;
}

// The block is zero-filled and released with std::free. A zero size still requests one byte, so a
// null result means failure and nothing else.
void* p1d_alloc(size_t size, const char* file, int line)
{
    void* block = std::calloc(size ? size : 1, 1);
    if (!block) {
        report("Fatal error", "Can not allocate memory", file, line);
        p1d_error_state = 2;
    }
    return block;
}

// The limit is tested by division because the product itself could wrap round and pass as a small
// size.
void* p1d_alloc_array(long long count, size_t size, const char* file, int line)
{
    // A negative count or one whose byte size overflows cannot be allocated.
    if (count < 0 || (size && static_cast<unsigned long long>(count) > static_cast<size_t>(-1) / size)) {
        report("Fatal error", "Can not allocate memory", file, line);
        p1d_error_state = 2;
        return nullptr;
    }
    return p1d_alloc(static_cast<size_t>(count) * size, file, line);
}

char* p1d_strdup(const char* text, const char* file, int line)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(p1d_alloc(length + 1, file, line));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void p1d_band_gap_narrowing(const p1d_stack* stack, p1d_node* node, double Vt)
{
    const p1d_region& region = stack->regions[node->region];
    // Set before the early returns, so every exit leaves the node with a usable nie and no
    // narrowing.
    node->nie = region.ni;
    node->dEg = 0.0;
    if (region.material != 3)
        return;
    const double N = node->Na + node->Nd;
    if (N < 0.0) {
        P1D_ERROR("Error during DEG calculation");
        return;
    }
    if (N == 0.0)
        return;
    // Equal donor and acceptor densities take the acceptor branch. Donors at 1e19 give L = 4.605
    // and a narrowing of about 0.083 eV.
    if (node->Na < node->Nd) {
        if (N < 1e17)
            return;
        const double L = std::log(N / 1e17);
        node->dEg = 0.009 * (L + std::sqrt(L * L + 0.5));
    } else {
        if (N < 7e17)
            return;
        node->dEg = 0.0187 * std::log(N / 7e17);
    }
    // Half the narrowing enters the exponent because it is the square of nie that scales with
    // exp(dEg / Vt).
    node->nie = region.ni * std::exp(node->dEg / (2.0 * Vt));
}

double p1d_ionized_density(double N, bool donor, double Vt)
{
    if (!p1d_incomplete_ionization || N > 3e18 || N <= 0.0)
        return N;
    // Taken from the full doping, so the activation energy stays fixed while x iterates.
    const double d = std::cbrt(N);
    double x = N, y = N, c = 1.0;
    for (int iteration = 0; iteration <= kMaxIonizationIterations; ++iteration) {
        c = ionizedFraction(x, donor, Vt, d);
        y = c * N;
        if (std::fabs(y - x) < 100.0)
            break;
        // The ionised fraction falls as x rises, so a full step would tend to swing about the
        // solution; half a step damps that.
        x += 0.5 * (y - x);
    }
    // Blends towards full ionisation so the result joins the early return at 3e18. At N = 2e18 the
    // weight is one half and the fraction becomes (1 + c) / 2.
    if (N > 1e18)
        return ((N - 1e18) * (1.0 - c) / 2e18 + c) * N;
    return y;
}

void p1d_inverse_fermi_half(double u, double* eta, double* deta)
{
    // Zero and negative densities end here as well, which keeps them away from the logarithm.
    if (u <= 1e-300) {
        *eta = -690.446531;
        *deta = 1e300;
        return;
    }
    if (u <= kSeriesLimit) {
        *eta = std::log(u) + u * (kA1 + u * (kA2 + u * (kA3 + u * kA4)));
        *deta = 1.0 / u + kA1 + u * (2.0 * kA2 + u * (3.0 * kA3 + u * 4.0 * kA4));
        return;
    }
    const double s = 0.75 * std::sqrt(P1D_PI) * u;
    const double b = std::log(s);
    // The root stays real: u above 8.463 makes s exceed 11.25, and its 4/3 power is then above 25.
    const double e = std::sqrt(clampedExp(1.3333333333 * b) - kPiSquaredOverSix);
    *eta = e - kAsymptoticShift;
    *deta = (0.5 / e) * clampedExp(b / 3.0) * 1.33333333 * s / u;
}

// Solves inverse(value) = eta for value; the derivative is the reciprocal of the inverse's own
// slope.
void p1d_fermi_half(double eta, double* u, double* du)
{
    if (eta < -41.0) {
        *u = 0.0;
        *du = 0.0;
        return;
    }
    if (eta < -30.0) {
        *u = *du = std::exp(eta);
        return;
    }
    double value = fermiStartValue(eta);
    double e = 0.0, de = 1.0;
    for (int i = 0; i < kMaxFermiNewton; ++i) {
        p1d_inverse_fermi_half(value, &e, &de);
        const double delta = (e - eta) / de;
        double next = value - delta;
        if (!(next > 0.0))
            next = 0.5 * value; // the density stays positive
        value = next;
        // Written as a negation so that NaN also leaves the loop.
        if (!(std::fabs(delta / value) > 1e-12))
            break;
    }
    *u = value;
    *du = 1.0 / de;
}

double p1d_degeneracy_factor(double u)
{
    double eta, deta;
    p1d_inverse_fermi_half(u, &eta, &deta);
    // The two constants are exp(80) and exp(-80). The ratio tends to 1 for dilute carriers and
    // drops with degeneracy: u = 1 gives about 0.71. Its floor of 0.01 keeps the divisions in
    // p1d_fermi_equilibrium finite.
    const double e = eta > 80.0 ? 5.54e34 : eta < -80.0 ? 1.805e-35 : std::exp(eta);
    const double gamma = u / e;
    return gamma < 0.01 ? 0.01 : gamma;
}

// Finds the potential y, in units of Vt, at which N + p - n vanishes. N is the net doping,
// positive for donors; nie, Nc and Nv must be positive because their ratios go through logarithms.
double p1d_fermi_equilibrium(double nie, double N, double Nc, double Nv, double* n, double* p)
{
    const double en = std::log(nie / Nc);
    const double ep = std::log(nie / Nv);
    auto residual = [&](double y) { return N - Nc * fermi(en + y) + Nv * fermi(ep - y); };

    const bool nSide = N / nie >= 0.0;
    double y;
    if (nSide) {
        // The start solves the neutrality quadratic with the majority density scaled by gamma. For
        // N = 1e17, nie = 1e10 and gamma near 1, y starts near ln(1e7), about 16.1.
        const double gamma = p1d_degeneracy_factor(N / Nc);
        const double r = (N / nie) / gamma;
        y = std::log((std::sqrt(r * r + 4.0 / gamma) + r) / 2.0);
    } else {
        const double gamma = p1d_degeneracy_factor(std::fabs(N) / Nv);
        const double r = (N / nie) / gamma;
        y = -std::log((std::sqrt(r * r + 4.0 / gamma) - r) / 2.0);
    }
    // K controls the damping; this start keeps |R * K| below one half, so the first step is more
    // than two thirds of the Newton step.
    double K = 0.5 / (std::fabs(residual(y)) + 1.0);
    for (int step = 0; step < kMaxEquilibriumSteps; ++step) {
        double R = residual(y);
        // The residual falls as y rises, so J is negative unless both slopes underflow to zero,
        // which ends the loop.
        const double J = -(Nv * fermiSlope(ep - y) + Nc * fermiSlope(en + y));
        if (!(J != 0.0) || !std::isfinite(R))
            break;
        const double delta = R / J;
        double Rref = std::fabs(R);
        bool accepted = false, finished = false;
        for (int trial = 0; trial < kMaxEquilibriumTrials; ++trial) {
            const double t = 1.0 / (1.0 + std::fabs(R * K));
            double yTrial = y - t * delta;
            // The solution has the sign of N, so a trial that crosses zero is replaced by half the
            // current y.
            if (nSide ? yTrial < 0.0 : yTrial > 0.0)
                yTrial = y / 2.0;
            const double RTrial = residual(yTrial);
            // Accepts a trial when the relative drop in the residual exceeds half the step
            // fraction t. Success halves K, letting later steps approach full Newton; rejection
            // multiplies it by eight.
            if ((1.0 - std::fabs(RTrial) / (Rref + 1.0)) / t > 0.5) {
                y = yTrial;
                K /= 2.0;
                accepted = true;
                break;
            }
            // A step this small cannot move y noticeably, so it is taken and the search ends.
            if (std::fabs(delta / (std::fabs(yTrial) + 1.0)) < 1e-10) {
                y = yTrial;
                finished = true;
                break;
            }
            K *= 8.0;
            Rref = std::fabs(RTrial);
            R = RTrial;
        }
        if (finished || !accepted || std::fabs(delta / (std::fabs(y) + 1.0)) < 1e-10)
            break;
    }
    *n = Nc * fermi(en + y);
    *p = Nv * fermi(ep - y);
    return y;
}

void p1d_arora_coefficients(double T)
{
    // At 300 K every power is 1 and the coefficients equal the literals below.
    const double Tn = T / 300.0;
    g_mu_n_min = 88.0 * std::pow(Tn, -0.57);
    g_mu_n_0 = 1252.0 * std::pow(Tn, -2.33);
    g_N_n = 1.432e17 * std::pow(Tn, 2.546);
    g_mu_p_min = 54.3 * std::pow(Tn, -0.57);
    g_mu_p_0 = 407.0 * std::pow(Tn, -2.23);
    g_N_p = 2.67e17 * std::pow(Tn, 2.546);
}

// Expects total, not net, doping. At 300 K and N = 1e17 this gives about 825 for electrons and 350
// for holes.
void p1d_low_field_mobility(double N, double* mu_n, double* mu_p)
{
    *mu_n = g_mu_n_min + g_mu_n_0 / (1.0 + N / g_N_n);
    *mu_p = g_mu_p_min + g_mu_p_0 / (1.0 + N / g_N_p);
}

// Reads the node's doping, field, n and p, so those must be current before the call.
void p1d_node_transport(const p1d_stack* stack, p1d_node* node)
{
    // Cleared first so that insulators and metals, which return early, carry no stale transport
    // values.
    node->mu_n = node->mu_p = node->sigma = node->sigma_n = node->sigma_p = 0.0;
    node->alpha_n = node->alpha_p = 0.0;
    const int material = stack->regions[node->region].material;
    if (!(material == 3 || (material == 4 && !p1d_poly_is_metal)))
        return;
    p1d_low_field_mobility(node->Na + node->Nd, &node->mu_n, &node->mu_p);
    const double E = std::fabs(node->field);
    if (p1d_field_mobility) {
        // A field of 1e5 V/cm divides the electron mobility by sqrt(2.54), about 1.59.
        node->mu_n /= std::sqrt(1.0 + 1.54e-5 * E);
        node->mu_p /= std::sqrt(1.0 + 5.35e-5 * E);
    }
    // A zero field would divide by zero below; the coefficients then keep their cleared value.
    if (E > 0.0) {
        // A field exactly at the threshold uses the high-field set. With the defaults, 2e5 V/cm
        // gives alpha_n = 7.03e5 * exp(-6.155), about 1490 per cm.
        const bool low = E < p1d_ii_threshold_field;
        const double an = low ? p1d_ii_an_low : p1d_ii_an_high;
        const double bn = low ? p1d_ii_bn_low : p1d_ii_bn_high;
        const double ap = low ? p1d_ii_ap_low : p1d_ii_ap_high;
        const double bp = low ? p1d_ii_bp_low : p1d_ii_bp_high;
        const double rn = p1d_ii_beta_n == 1.0 ? bn / E : std::pow(bn / E, p1d_ii_beta_n);
        const double rp = p1d_ii_beta_p == 1.0 ? bp / E : std::pow(bp / E, p1d_ii_beta_p);
        node->alpha_n = an * std::exp(-rn);
        node->alpha_p = ap * std::exp(-rp);
    }
    node->sigma_n = P1D_Q * node->mu_n * node->n;
    node->sigma_p = P1D_Q * node->mu_p * node->p;
    node->sigma = node->sigma_n + node->sigma_p;
}
