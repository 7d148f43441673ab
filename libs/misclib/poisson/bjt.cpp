// The bipolar analysis: the silicon of an initialised stack read as a
// vertical transistor (emitter, base, collector = its first three sheets),
// solved on a fixed drift-diffusion mesh by a Gummel iteration in the
// Scharfetter-Gummel discretisation; the forward and reverse sweeps, the
// Gummel-Poon parameters taken from them, and the model and IV files.

#include <misclib/poisson/p1d_internal.h>

#include <platform/dw_savefile.h>

#include <cmath>
#include <cstdio>

namespace {

// The drift-diffusion mesh: 100 points, the emitter-base junction at point
// 20, the base contact at 40 and the collector-base junction at 60.
constexpr int kMeshPoints = 100;
constexpr int kEbIndex = 20;
constexpr int kBaseIndex = 40;
constexpr int kCbIndex = 60;
static_assert(kMeshPoints <= P1D_BJT_CAPACITY, "mesh arrays hold the mesh");

// A Gummel solve that has not converged after this many iterations fails.
constexpr int kMaxGummelIterations = 100;
constexpr int kMaxEquilibriumIterations = 100;
constexpr double kEquilibriumTolerance = 1e-5;
// A Poisson update is cut to this many volts so that the exponentials of the
// carriers stay finite.
constexpr double kMaxPoissonStep = 0.5;
// Densities stay above this floor; changes are measured against kDensityScale.
constexpr double kMinDensity = 1e-5;
constexpr double kDensityScale = 1e13;
// Forward and reverse sweeps: 0.3 V on in 25 mV steps up to 1.5 V.
constexpr double kSweepStart = 0.3;
constexpr double kSweepStep = 0.025;
constexpr double kSweepEnd = 1.5;
// Junction capacitances come from a 50 mV reverse step.
constexpr double kSmallSignal = 0.05;
// Fewer forward points than this give no parameters.
constexpr int kMinForwardPoints = 6;
// Grading coefficients are kept between these.
constexpr double kMinGrading = 0.333;
constexpr double kMaxGrading = 0.5;
// Start value of the ideality factors (any real one is smaller).
constexpr double kIdealityStart = 1e6;
// File names of the model and IV files are formed in a buffer this size.
constexpr size_t kFileNameSize = 224;
constexpr double kCmPerUm = 1e-4;
constexpr double kHalfCmPerUm = 5e-5;

// Nodes refer to points by index, so two nodes may lie at the same depth; code that divides by a
// distance between nodes checks for this first.
double depth(const p1d_stack* s, int k)
{
    return s->x[s->nodes[k].point];
}

bool isSemiconductor(const p1d_stack* s, int k)
{
    return s->regions[s->nodes[k].region].cls == P1D_SEMICONDUCTOR;
}

// Signed: positive where donors prevail, negative where acceptors do. The junction search and the
// starting densities depend on the sign.
double netDoping(const p1d_stack* s, int k)
{
    return s->nodes[k].Nd - s->nodes[k].Na;
}

int refuse(const char* message)
{
    P1D_FATAL(message);
    return 0;
}

// Returns the reciprocal of the width of interval i, in 1/cm for x in micrometres, so callers
// multiply by it. Points 0.5 um apart give 1 / 0.5e-4 = 20000. Valid for i from 0 to count - 2.
double spacing(const p1d_bipolar_mesh* m, int i)
{
    return 1.0 / ((m->x[i + 1] - m->x[i]) * kCmPerUm);
}

// Box width in centimetres, one-sided at the ends of the mesh.
double boxWidth(const p1d_bipolar_mesh* m, int i)
{
    // Half the distance between the two neighbours; an end point gets half of its single interval,
    // so the widths add up to the full mesh length.
    const int lo = i > 0 ? i - 1 : i;
    const int hi = i < m->count - 1 ? i + 1 : i;
    return (m->x[hi] - m->x[lo]) * kHalfCmPerUm;
}

// Bp and Bm belong to intervals and are derived from psi. They must be renewed after psi changes,
// because the fluxes and the carrier equations read them without checking. restore() does not do
// so; the next bjt_solve_bias does.
void refreshBernoulli(const p1d_bipolar* b, p1d_bipolar_mesh* m)
{
    for (int i = 0; i < m->count - 1; ++i) {
        const double d = (m->psi[i + 1] - m->psi[i]) / b->Vt;
        m->Bp[i] = bjt_bernoulli(d);
        m->Bm[i] = bjt_bernoulli(-d);
    }
}

// Current density over the interval from i to i + 1. r carries the change of nie between the two
// points, so that the flux vanishes at equilibrium: there n[i+1] / n[i] = r^2 * exp(d) and Bm =
// exp(d) * Bp, and the two terms cancel.
double electronFlux(const p1d_bipolar* b, const p1d_bipolar_mesh* m, int i)
{
    return P1D_Q * b->Vt * bjt_mobility(b, m, i, true) * spacing(m, i) *
           (m->Bp[i] * m->n[i + 1] / m->r[i + 1] - m->Bm[i] * m->r[i + 1] * m->n[i]);
}

// The Bernoulli weights are swapped against the electrons. The sign follows the density gradient,
// opposite to the hole current, which is why the terminal currents are formed as electron flux
// minus hole flux.
double holeFlux(const p1d_bipolar* b, const p1d_bipolar_mesh* m, int i)
{
    return P1D_Q * b->Vt * bjt_mobility(b, m, i, false) * spacing(m, i) *
           (m->Bm[i] * m->p[i + 1] / m->r[i + 1] - m->Bp[i] * m->r[i + 1] * m->p[i]);
}

// This is the factor of (n * p - nie^2), not the rate itself: a Shockley-Read-Hall term plus two
// Auger terms. It is divided by Vt because the carrier equations leave the common factor Vt out of
// their flux coefficients.
double recombination(const p1d_bipolar* b, const p1d_bipolar_mesh* m, int i)
{
    const double nie = m->nie[i];
    return (1.0 / ((nie + m->n[i]) * m->tau_p[i] + (nie + m->p[i]) * m->tau_n[i]) + b->C_p * m->p[i] +
            b->C_n * m->n[i]) /
           b->Vt;
}

// The base majority carrier (holes for type 1) is pinned at the base point, so its flux may jump
// there; that jump is the current the contact supplies. For the other carrier nothing is recorded.
void baseCurrentAndResistance(const p1d_bipolar* b, p1d_bipolar_mesh* m)
{
    const int base = m->base;
    if (b->type == 1) {
        m->Ibp = holeFlux(b, m, base) - holeFlux(b, m, base - 1);
        m->Ib = m->Ibp;
    } else {
        m->Ibn = electronFlux(b, m, base) - electronFlux(b, m, base - 1);
        m->Ib = m->Ibn;
    }
    // Sheet conductance of the layer between the two junctions. Mobilities live on intervals, so
    // the two around point i are averaged; this needs eb >= 1 and cb <= count - 2. A layer that
    // does not conduct gives Rb = 0 instead of a division by zero.
    double conductance = 0.0;
    for (int i = m->eb; i <= m->cb; ++i) {
        const double mun = 0.5 * (bjt_mobility(b, m, i - 1, true) + bjt_mobility(b, m, i, true));
        const double mup = 0.5 * (bjt_mobility(b, m, i - 1, false) + bjt_mobility(b, m, i, false));
        conductance += boxWidth(m, i) * (mun * m->n[i] + mup * m->p[i]);
    }
    conductance *= P1D_Q;
    m->Rb = conductance > 0.0 ? 1.0 / conductance : 0.0;
}

// Reads the emitter current from the first interval and the collector current from the last, count
// - 2. Q integrates electrons for type 1 and holes for type 2 over the whole mesh; what is used
// later are its differences from Q0.
void terminalQuantities(const p1d_bipolar* b, p1d_bipolar_mesh* m)
{
    const int last = m->count - 2;
    m->Ien = electronFlux(b, m, 0);
    m->Iep = holeFlux(b, m, 0);
    m->Ie = m->Ien - m->Iep;
    m->Icn = electronFlux(b, m, last);
    m->Icp = holeFlux(b, m, last);
    m->Ic = m->Icn - m->Icp;
    baseCurrentAndResistance(b, m);
    double charge = 0.0;
    for (int i = 0; i < m->count; ++i)
        charge += boxWidth(m, i) * (b->type == 1 ? m->n[i] : m->p[i]);
    m->Q = P1D_Q * charge;
    if (p1d_verbose) {
        std::printf("Emitter   currents: %g %g %g\n", m->Ien, m->Iep, m->Ie);
        std::printf("Collector currents: %g %g %g\n", m->Icn, m->Icp, m->Ic);
        std::printf("Base      current : %g \n", m->Ib);
        std::printf("Base   resistance : %g \n", m->Rb);
        std::printf("Beta              : %g \n", m->Ib != 0.0 ? std::fabs(m->Ic / m->Ib) : 0.0);
        std::printf("Charge            : %g \n", m->Q);
    }
}

// Solves rows 1..count-2 for one carrier with both ends and, when split,
// the base point fixed at the given values.
int solveCarrier(const double* A, const double* B, const double* D, const double* R, double* out,
                 const p1d_bipolar_mesh* m, bool split, double baseValue, const double* current)
{
    const int last = m->count - 1;
    // p1d_tridiag_solve reports failure as nonzero, while this function returns 1 for success,
    // hence the inversion.
    if (!split)
        return p1d_tridiag_solve(A, B, D, R, out, last, 0.0, current[0], 0.0, current[last]) ? 0 : 1;
    const int base = m->base;
    if (p1d_tridiag_solve(A, B, D, R, out, base, 0.0, current[0], 0.0, baseValue))
        return 0;
    // The arrays are shifted by base, so the base point is row 0 of the second system and both
    // halves share the same fixed value there.
    return p1d_tridiag_solve(A + base, B + base, D + base, R + base, out + base, last - base, 0.0, baseValue, 0.0,
                             current[last])
               ? 0
               : 1;
}

// Returns the largest relative change. The denominator is at least 1e13, so small densities do not
// hold up convergence: a change of 1e8 in a density of 1e10 counts as 1e-5, not 1e-2.
double updateDensities(double* values, const double* fresh, int count)
{
    double tolerance = 0.0;
    for (int i = 0; i < count; ++i) {
        // The linear solve can give zero or negative densities; lifting them to the floor keeps
        // the later logarithms and divisions defined.
        const double next = fresh[i] < kMinDensity ? kMinDensity : fresh[i];
        tolerance = std::fmax(tolerance, std::fabs(next - values[i]) / std::fmax(std::fabs(next), kDensityScale));
        values[i] = next;
    }
    return tolerance;
}

void restore(p1d_bipolar_mesh* m)
{
    for (int i = 0; i < m->count; ++i) {
        m->n[i] = m->n_ref[i];
        m->p[i] = m->p_ref[i];
        m->psi[i] = m->psi_ref[i];
    }
    // The bias has to go back together with psi, because bjt_apply_bias shifts psi by the
    // difference from the recorded bias. Ib and Rb are not touched here.
    m->Veb = m->Vcb = 0.0;
}

// Interpolates y at the crossing of level in a falling series s, over the
// last pair k, k+1 from first on with s(k) >= level and level >= or > s(k+1).
double interpolateAtFall(const double* s, const double* y, int first, int count, double level, bool strict)
{
    double value = 0.0;
    // There is no early exit, so a later crossing replaces an earlier one; without a crossing the
    // result stays 0. For s = 10, 6, 4 and level 5 the crossing lies (6 - 5) / (6 - 4) = 0.5 of
    // the way between the last two y values.
    for (int k = first; k + 1 < count; ++k) {
        const bool below = strict ? level > s[k + 1] : level >= s[k + 1];
        if (s[k] >= level && below) {
            const double span = s[k] - s[k + 1];
            value = span != 0.0 ? y[k] + (y[k + 1] - y[k]) * (s[k] - level) / span : y[k];
        }
    }
    return value;
}

// A view that does not own its block. The block holds several runs one after another, each
// starting at its P1D_SWEEP_ offset and indexed by sweep point.
struct SweepView {
    double* block;
    int count;
    int voltageBase; // slot of the first swept voltage
    double V(int k) const { return block[voltageBase + k]; }
    double* at(int run) const { return block + run; }
};

// Records sweep point k of the solved mesh; through is |Ic| forward, |Ie| reverse.
void recordPoint(const SweepView& s, int k, double voltage, double u, const p1d_bipolar_mesh* m, bool forward)
{
    double* b = s.block;
    b[s.voltageBase + k] = voltage;
    b[P1D_SWEEP_IE + k] = std::fabs(m->Ie);
    b[P1D_SWEEP_IC + k] = std::fabs(m->Ic);
    b[P1D_SWEEP_IB + k] = std::fabs(m->Ib);
    b[P1D_SWEEP_RB + k] = std::fabs(m->Rb);
    const double through = forward ? std::fabs(m->Ic) : std::fabs(m->Ie);
    const int throughRun = forward ? P1D_SWEEP_IC : P1D_SWEEP_IE;
    b[P1D_SWEEP_GAIN + k] = m->Ib != 0.0 ? through / std::fabs(m->Ib) : 0.0;
    b[P1D_SWEEP_DQ + k] = m->Q - m->Q0;
    auto ratio = [](double num, double den) { return den != 0.0 ? std::fabs(num / den) : 0.0; };
    // The first point has no predecessor, so it is measured against zero bias: the full charge
    // change over u and over the full current. Later points use differences from the point before,
    // so points must be recorded in ascending order.
    if (k == 0) {
        b[P1D_SWEEP_C] = ratio(b[P1D_SWEEP_DQ], u);
        b[P1D_SWEEP_TAU] = ratio(b[P1D_SWEEP_DQ], through);
    } else {
        const double dQ = b[P1D_SWEEP_DQ + k] - b[P1D_SWEEP_DQ + k - 1];
        b[P1D_SWEEP_C + k] = ratio(dQ, std::fabs(s.V(k) - s.V(k - 1)));
        b[P1D_SWEEP_TAU + k] = ratio(dQ, std::fabs(b[throughRun + k] - b[throughRun + k - 1]));
    }
}

bool fileName(char* out, const char* base, const char* format, double u)
{
    const int length = std::snprintf(out, kFileNameSize, format, base, u);
    // snprintf returns the length the whole name would need, so a value at or above the buffer
    // size means it was cut. For u = 0.3 the forward name ends in _f_0.300000.
    if (length < 0 || size_t(length) >= kFileNameSize) {
        P1D_FATAL("File name too long");
        return false;
    }
    return true;
}

// Runs one sweep from 0.3 V; false only when a model file could not be written.
bool sweep(p1d_bipolar* b, p1d_bipolar_mesh* m, bool forward)
{
    // Forward bias is a negative emitter or collector voltage for type 1 and a positive one for
    // type 2; s carries that sign while u stays positive.
    const double s = b->type == 1 ? -1.0 : 1.0;
    double* block = forward ? b->forward : b->reverse;
    int& count = forward ? b->forward_count : b->reverse_count;
    const SweepView view{block, 0, forward ? 0 : 1};
    count = 0;
    // Forward voltages start at slot 0 and reverse ones at slot 1, so each direction leaves one
    // slot at the opposite end of the voltage run unused; that slot is cleared.
    block[forward ? P1D_SWEEP_MAX_POINTS : 0] = 0.0;
    char name[kFileNameSize];
    for (double u = kSweepStart; u < kSweepEnd && count < P1D_SWEEP_MAX_POINTS; u += kSweepStep) {
        // Every solve starts from the solution of the previous step, which is why the voltage
        // rises in small steps. A solve that does not converge ends the sweep but keeps the points
        // recorded so far.
        if (!bjt_solve_bias(b, m, forward ? s * u : 0.0, forward ? 0.0 : s * u))
            break;
        if (b->model_files && b->model_name) {
            if (!fileName(name, b->model_name, forward ? "%s_f_%-f" : "%s_r_%-f", u) ||
                !bjt_write_model_file(b, m, name))
                return false;
        }
        recordPoint(view, count, s * u, u, m, forward);
        ++count;
    }
    // Tells a sweep that merely stopped converging, which counts as a success, from one stopped by
    // an error.
    return !p1d_error_state;
}

bool writeIv(p1d_bipolar* b, const char* suffix, int which)
{
    // Files that were not asked for count as written, so the caller can treat false as a real
    // failure.
    if (!b->iv_files || !b->iv_name)
        return true;
    char name[kFileNameSize];
    const int length = std::snprintf(name, sizeof name, "%s%s", b->iv_name, suffix);
    if (length < 0 || size_t(length) >= sizeof name) {
        P1D_FATAL("File name too long");
        return false;
    }
    return bjt_write_iv_file(b, name, which) != 0;
}

struct Junction {
    double C, V, M;
};

// Depletion capacitance at zero bias, built-in potential and grading from a
// small reverse step and the sweep's first capacitance.
Junction junctionCapacitance(p1d_bipolar* b, p1d_bipolar_mesh* m, const SweepView& sw, int count, bool emitter,
                             double builtIn)
{
    const double s = b->type == 1 ? -1.0 : 1.0;
    Junction j{0.0, 0.0, 0.0};
    // The mesh still holds the last point of the sweep; the small reverse step has to start from
    // the saved zero-bias state, the one Q0 belongs to.
    restore(m);
    const bool solved =
        emitter ? bjt_solve_bias(b, m, -kSmallSignal * s, 0.0) : bjt_solve_bias(b, m, 0.0, -kSmallSignal * s);
    // Slot 1 holds the capacitance between the first two sweep points, so it is assigned to their
    // mean voltage: (0.3 + 0.325) / 2 = 0.3125 V.
    const double C1 = count > 1 ? sw.block[P1D_SWEEP_C + 1] : 0.0;
    const double Vf = count > 1 ? std::fabs(sw.V(0) + sw.V(1)) / 2.0 : 0.0;
    if (solved) {
        j.C = std::fabs(m->Q - m->Q0) / kSmallSignal;
        j.V = builtIn - 2.0 * b->Vt;
        // Solves C1 = C / (1 - Vf / V)^M for M. The guards keep both logarithms defined and the
        // divisor away from zero; if one fails, M stays 0 and the limits below take over.
        const double ratio = C1 > 0.0 ? j.C / C1 : 0.0;
        const double drop = j.V != 0.0 ? 1.0 - Vf / j.V : 0.0;
        if (ratio > 0.0 && drop > 0.0 && drop != 1.0)
            j.M = std::log(ratio) / std::log(drop);
    }
    // With M moved to a limit, V is recomputed so that the same law still passes through C1. For M
    // = 0.5, C / C1 = 0.5 and Vf = 0.3125 this gives V = 0.3125 / (1 - 0.25) = 0.417. After a
    // failed solve C is 0, so M becomes 0.333 and V becomes Vf.
    if (j.M > kMaxGrading || j.M < kMinGrading) {
        j.M = j.M > kMaxGrading ? kMaxGrading : kMinGrading;
        const double ratio = C1 > 0.0 ? j.C / C1 : 0.0;
        const double den = 1.0 - std::pow(ratio, 1.0 / j.M);
        if (den > 0.0)
            j.V = Vf / den;
    }
    return j;
}

struct Gain {
    double best = 0.0;
    int index = 0;
};

// On a tie the first point wins. Without a positive gain best stays 0, which kneeCurrent and
// leakage test before dividing by it.
Gain largestGain(const double* block, int count)
{
    Gain g;
    for (int k = 0; k < count; ++k)
        if (block[P1D_SWEEP_GAIN + k] > g.best) {
            g.best = block[P1D_SWEEP_GAIN + k];
            g.index = k;
        }
    return g;
}

// An empty run gives 0.
double smallest(const double* run, int count)
{
    double value = 0.0;
    for (int k = 0; k < count; ++k)
        if (k == 0 || run[k] < value)
            value = run[k];
    return value;
}

// Ideality from the steepest rise of a current over the sweep.
double ideality(const SweepView& s, const double* current, int count, double Vt)
{
    double value = kIdealityStart;
    for (int k = 0; k + 1 < count; ++k) {
        // The logarithm of the ratio must be positive, so flat, falling or zero stretches are
        // passed over. If nothing rises, the start value 1e6 is returned.
        if (!(current[k] > 0.0 && current[k + 1] > current[k]))
            continue;
        // Voltage step over Vt * ln(current ratio). A current that grows by a factor of e for each
        // Vt gives 1; slower growth gives more, so the smallest value marks the steepest rise.
        const double n = std::fabs(s.V(k + 1) - s.V(k)) / (std::log(current[k + 1] / current[k]) * Vt);
        if (n < value)
            value = n;
    }
    return value;
}

// Knee current from the fall of the gain at high injection.
double kneeCurrent(const SweepView& s, const double* current, int count, Gain g, double ideal, double IS, double Vt)
{
    if (count < 1 || g.best <= 0.0)
        return 0.0;
    const double* gain = s.block + P1D_SWEEP_GAIN;
    const double last = gain[count - 1];
    // The gain has dropped, but not to half, so the knee is extrapolated from the last point. In
    // the Gummel-Poon charge factor (1 + sqrt(1 + 4 * I / IK)) / 2 = best / last, D is the root.
    // For 100 and 80, D = 1.5 and the ideal current is multiplied by 4 / 1.25 = 3.2. D lies
    // between 1 and 3, so the divisor is positive.
    if (g.best > last && g.best < 2.0 * last) {
        const double D = 2.0 * g.best / last - 1.0;
        return (std::exp(std::fabs(s.V(count - 1)) / (Vt * ideal)) - 1.0) * IS * 4.0 / (D * D - 1.0);
    }
    // Here the sweep reaches half of the peak gain itself, so the current at that crossing is
    // taken directly. A gain that never falls gives 0 below.
    if (g.best >= 2.0 * last && g.index < count - 1)
        return interpolateAtFall(gain, current, g.index, count, g.best / 2.0, false);
    return 0.0;
}

// Non-ideal base current from the second and third sweep points.
void leakage(const SweepView& s, const double* through, int count, Gain g, double Vt, double* N, double* I)
{
    *N = 1.0;
    *I = 0.0;
    if (count < 3 || g.best <= 0.0)
        return;
    const double* Ib = s.block + P1D_SWEEP_IB;
    // At peak gain the base current counts as ideal, so through / best is the ideal share
    // elsewhere and the rest is leakage. With through = 1e-6, best = 100 and Ib = 3e-8, E is 2e-8.
    const double E = Ib[1] - through[1] / g.best;
    const double F = Ib[2] - through[2] / g.best;
    // Both remainders must be positive and rising, and the peak must lie beyond the second point;
    // otherwise the defaults N = 1 and I = 0 stand.
    if (E > 0.0 && F > 0.0 && E < F && g.index > 1) {
        *N = std::fabs(s.V(2) - s.V(1)) / (std::log(F / E) * Vt);
        if (*N > 2.0)
            *N = 2.0;
        *I = E / std::exp(std::fabs(s.V(1)) / (Vt * *N));
    }
}

} // namespace

// Evaluates x / (exp(x) - 1) without overflow or cancellation. Far out the limits 0 and -x are
// used; near zero, where the quotient tends to 0 / 0, the series 1 - x / 2 + x^2 / 12 takes over
// and gives exactly 1 at x = 0.
double bjt_bernoulli(double x)
{
    if (x > 400.0)
        return 0.0;
    if (x < -400.0)
        return -x;
    if (std::fabs(x) > 1e-4)
        return x / (std::exp(x) - 1.0);
    return (x / 12.0 - 0.5) * x + 1.0;
}

int bjt_band_gap_narrowing(double Nd, double Na, double ni, double Vt, double* nie, double* dEg)
{
    *nie = ni;
    *dEg = 0.0;
    const double N = Nd + Na;
    if (N < 0.0) {
        P1D_ERROR("Error during DEG calculation");
        return 0;
    }
    if (N < 1e17)
        return 1;
    const double L = std::log(N / 1e17);
    *dEg = 0.009 * (L + std::sqrt(L * L + 0.5));
    *nie = ni * std::exp(*dEg / (2.0 * Vt));
    return 1;
}

// Mobility on the interval from i to i + 1, so i may not exceed count - 2. The field lowers it
// differently per carrier: where mu0 * E equals the saturation velocity, electrons keep mu0 /
// sqrt(2) and holes mu0 / 2.
double bjt_mobility(const p1d_bipolar* b, const p1d_bipolar_mesh* m, int i, bool electrons)
{
    const double E = std::fabs(m->psi[i + 1] - m->psi[i]) * spacing(m, i);
    if (electrons) {
        const double mu0 = 0.5 * (m->mu_n0[i] + m->mu_n0[i + 1]);
        const double ratio = mu0 * E / b->vsat_n;
        return mu0 / std::sqrt(1.0 + ratio * ratio);
    }
    const double mu0 = 0.5 * (m->mu_p0[i] + m->mu_p0[i + 1]);
    return mu0 / (1.0 + mu0 * E / b->vsat_p);
}

// Locates the junctions from the sheet numbers, then the base contact and the collector end from
// the doping, computes the temperature-dependent constants, lays the mesh and fills it with
// doping, starting densities and lifetimes. It ends with the equilibrium solve, so on success the
// reference state is ready for the bias solves.
int bjt_setup(const p1d_stack* s, double T, p1d_bipolar* b, p1d_bipolar_mesh* m)
{
    if (p1d_error_state)
        return 0;
    if (p1d_result_object()->sheet_count < 3)
        return refuse("Not a bipolar transistor structure");
    b->Xje = b->Xjc = b->Xjb = b->Xtot = 0.0;
    const int last = s->node_count - 1;
    for (int k = 0; k <= last; ++k) {
        if (!isSemiconductor(s, k))
            continue;
        const p1d_node& node = s->nodes[k];
        // The first semiconductor node is the surface: depths in b count from it, and its doping
        // type decides between NPN (1) and PNP (2). Any other type leaves 0, which is refused
        // further down.
        if (k == 0 || !isSemiconductor(s, k - 1)) {
            b->offset = depth(s, k);
            b->type = node.type == P1D_TYPE_N ? 1 : node.type == P1D_TYPE_P ? 2 : 0;
            continue;
        }
        // The transistor ends where the semiconductor ends or where a fourth sheet begins; the
        // walk must be in the third sheet by then.
        if (k == last || !isSemiconductor(s, k + 1) || (node.sheet == 2 && s->nodes[k + 1].sheet == 3)) {
            if (node.sheet != 2)
                return refuse("Not a bipolar transistor structure");
            b->Xtot = depth(s, k) - b->offset;
            break;
        }
        const int nextSheet = s->nodes[k + 1].sheet;
        const bool eb = node.sheet == 0 && nextSheet == 1;
        const bool cb = node.sheet == 1 && nextSheet == 2;
        if (!eb && !cb)
            continue;
        const double d1 = depth(s, k), d2 = depth(s, k + 1);
        if (d1 == d2)
            return refuse(eb ? "Error during calculation of EB junction depth"
                             : "Error during calculation of CB junction depth");
        const double D1 = netDoping(s, k), D2 = netDoping(s, k + 1);
        // Zero of the net doping, taken as linear between the two nodes: 3e17 at 0.10 and -1e17 at
        // 0.12 give 0.10 + 0.02 * 3 / 4 = 0.115. Equal dopings have no crossing, so the middle is
        // used.
        const double junction = (D1 != D2 ? d1 + (d2 - d1) * D1 / (D1 - D2) : 0.5 * (d1 + d2)) - b->offset;
        (eb ? b->Xje : b->Xjc) = junction;
    }

    double peak = 0.0, basePeak = 0.0;
    bool havePeak = false;
    double running = 0.0, collectorEnd = 0.0, lastCollector = 0.0;
    int previousCollector = -1;
    for (int k = 0; k <= last; ++k) {
        if (!isSemiconductor(s, k))
            continue;
        const double D = std::fabs(netDoping(s, k));
        // The base contact goes to the node with the highest net doping in the second sheet; of
        // equal peaks the first one wins.
        if (s->nodes[k].sheet == 1 && (!havePeak || D > peak)) {
            peak = D;
            basePeak = depth(s, k);
            havePeak = true;
        }
        if (s->nodes[k].sheet == 2) {
            running = std::fmax(running, D);
            // The collector end is the node where the doping falls through 90 % of the largest
            // value met so far: for 1e19, 9.5e18, 8e18 it is the third. The search runs on, so a
            // later fall replaces an earlier one.
            if (previousCollector >= 0 && D <= 0.9 * running &&
                std::fabs(netDoping(s, previousCollector)) >= 0.9 * running)
                collectorEnd = depth(s, k);
            previousCollector = k;
            lastCollector = depth(s, k);
        }
    }
    if (!(basePeak - b->offset > b->Xje && basePeak - b->offset < b->Xjc))
        return refuse("XJB not found");
    auto inCollector = [&](double c) { return c - b->offset > b->Xjc && c - b->offset <= b->Xtot; };
    // Without a usable fall in doping the last collector node is taken instead.
    if (!inCollector(collectorEnd)) {
        collectorEnd = lastCollector;
        if (!inCollector(collectorEnd))
            return refuse("XJCC not found");
    }
    b->Xjb = basePeak - b->offset;
    // Only now is Xtot cut back to the collector end; the checks above still needed the depth of
    // the whole structure.
    b->Xtot = collectorEnd - b->offset;
    if ((b->type != 1 && b->type != 2) || b->Xje == 0.0 || b->Xjc == 0.0 || b->Xtot == 0.0)
        return refuse("Not a bipolar transistor structure");
    if (p1d_verbose) {
        std::printf("\n\n");
        std::printf(b->type == 1 ? "NPN transistor\n" : "PNP transistor\n");
        std::printf("Offset = %g\n", b->offset);
        std::printf("X tot  = %g\n", b->Xtot);
        std::printf("Xje    = %g\n", b->Xje);
        std::printf("Xjb    = %g\n", b->Xjb);
        std::printf("Xjc    = %g\n", b->Xjc);
    }

    double me, mh;
    if (!p1d_dos_masses(T, &me, &mh))
        return 0;
    const double Tn = T / 300.0;
    b->T = T;
    b->eps = P1D_EPS_SI;
    b->Vt = T * P1D_K / P1D_Q;
    b->vsat_n = 1.07e7 * std::pow(Tn, -0.87);
    b->vsat_p = 8.34e6 * std::pow(Tn, -0.52);
    // At T = 300 the quotient is 90000 / 936 = 96.1538, so the bracket vanishes and Eg is 1.08 eV
    // there; it shrinks as T rises.
    b->Eg = 1.08 + 4.73e-4 * (96.15384615384616 - T * T / (T + 636.0));
    b->Nc = 2.8e19 * std::pow(Tn, 1.5);
    b->Nv = 1.04e19 * std::pow(Tn, 1.5);
    b->ni = std::sqrt(b->Nc * b->Nv * std::exp(-b->Eg / b->Vt));
    if (p1d_verbose) {
        std::printf("\n\n");
        std::printf("T = %g \n", b->T);
        std::printf("ni = %g \n", b->ni);
        std::printf("fit = %g \n", b->Vt);
        std::printf("Nc = %g \n", b->Nc);
        std::printf("Nv = %g \n", b->Nv);
        std::printf("Eg = %g \n", b->Eg);
    }

    m->count = kMeshPoints;
    m->eb = kEbIndex;
    m->cb = kCbIndex;
    m->base = kBaseIndex;
    const double Xje = b->Xje, Xjb = b->Xjb, Xjc = b->Xjc, Xtot = b->Xtot;
    // The steps are finer just above the emitter junction: for Xje = 0.13, thirteen of 0.009 and
    // then seven of about 0.0019. Points 20, 40 and 60 must land on Xje, Xjb and Xjc, so these
    // literals have to change together with the index constants.
    for (int j = 0; j < kMeshPoints; ++j) {
        if (j <= 13)
            m->x[j] = 0.9 * Xje * j / 13.0;
        else if (j <= 20)
            m->x[j] = 0.9 * Xje + (j - 13) * 0.1 * Xje / 7.0;
        else if (j <= 40)
            m->x[j] = Xje + (j - 20) * (Xjb - Xje) / 20.0;
        else if (j <= 60)
            m->x[j] = Xjb + (j - 40) * (Xjc - Xjb) / 20.0;
        else
            m->x[j] = Xjc + (j - 60) * (Xtot - Xjc) / 39.0;
    }

    p1d_arora_coefficients(T);
    const double Vt = b->Vt;
    for (int j = 0; j < kMeshPoints; ++j) {
        // Mesh positions count from the semiconductor surface, stack depths do not; the offset
        // brings both to one scale.
        const double w = m->x[j] + b->offset;
        double Nd = 0.0, Na = 0.0;
        for (int k = 0; k < last; ++k) {
            const p1d_node& a = s->nodes[k];
            if (!isSemiconductor(s, k) || a.sheet < 0 || a.sheet > 2)
                continue;
            const double d1 = depth(s, k), d2 = depth(s, k + 1);
            // Intervals of zero width are skipped because f would divide by zero. A mesh point
            // that falls in no interval keeps a doping of 0.
            if (d1 == d2 || w < d1 || w > d2)
                continue;
            const double f = (w - d1) / (d2 - d1);
            Nd = a.Nd + f * (s->nodes[k + 1].Nd - a.Nd);
            Na = a.Na + f * (s->nodes[k + 1].Na - a.Na);
        }
        m->Nd[j] = Nd;
        m->Na[j] = Na;
        bjt_band_gap_narrowing(Nd, Na, b->ni, Vt, &m->nie[j], &m->dEg[j]);
        const double D = Nd - Na, nie = m->nie[j];
        // Neutral starting densities from n - p = D and n * p = nie^2. The majority carrier is
        // computed first, where the two terms add up, and the minority one by division; the direct
        // difference would lose its digits at high doping. D = 0 gives n = p = nie and psi = 0.
        if (D > 0.0) {
            m->n[j] = (std::sqrt(D * D + 4.0 * nie * nie) + D) / 2.0;
            m->p[j] = nie * nie / m->n[j];
            m->psi[j] = Vt * std::log(m->n[j] / nie);
        } else {
            m->p[j] = (std::sqrt(D * D + 4.0 * nie * nie) - D) / 2.0;
            m->n[j] = nie * nie / m->p[j];
            m->psi[j] = -Vt * std::log(m->p[j] / nie);
        }
        m->n_ref[j] = m->n[j];
        m->p_ref[j] = m->p[j];
        m->psi_ref[j] = m->psi[j];
        p1d_low_field_mobility(Nd + Na, &m->mu_n0[j], &m->mu_p0[j]);
        m->tau_n[j] = b->tau_n0 / (1.0 + (Nd + Na) / b->Nsrh_n);
        m->tau_p[j] = b->tau_p0 / (1.0 + (Nd + Na) / b->Nsrh_p);
        // Needs nie of the previous point, so the loop must run upwards. The first point has no
        // left neighbour and gets 1.
        m->r[j] = j > 0 ? std::sqrt(m->nie[j] / m->nie[j - 1]) : 1.0;
    }
    if (p1d_error_state)
        return 0;
    refreshBernoulli(b, m);
    return bjt_solve_equilibrium(b, m);
}

// One damped Newton-like step of Poisson's equation. The carriers are assumed to follow psi
// exponentially, which adds the carriers / Vt terms to both D and R; once psi stops changing these
// cancel and the plain equation remains.
int bjt_solve_poisson(p1d_bipolar* b, p1d_bipolar_mesh* m, double* tolerance)
{
    *tolerance = 0.0;
    if (p1d_error_state)
        return 0;
    const int count = m->count;
    const double Vt = b->Vt;
    double A[P1D_BJT_CAPACITY] = {}, B[P1D_BJT_CAPACITY] = {}, D[P1D_BJT_CAPACITY] = {}, R[P1D_BJT_CAPACITY] = {};
    double fresh[P1D_BJT_CAPACITY] = {};
    for (int i = 1; i < count - 1; ++i) {
        const double h = (m->x[i + 1] - m->x[i - 1]) * kHalfCmPerUm;
        const double carriers = m->n[i] + m->p[i];
        A[i] = b->eps * spacing(m, i - 1);
        B[i] = b->eps * spacing(m, i);
        D[i] = A[i] + B[i] + (P1D_Q / Vt) * h * carriers;
        R[i] = P1D_Q * h * (m->p[i] - m->n[i] + m->Nd[i] - m->Na[i] + m->psi[i] * carriers / Vt);
    }
    const int base = m->base;
    // Voltage drop along the base, from Rb and Ib as the previous Gummel iteration left them. That
    // is why bjt_extract_gummel_poon clears both before it solves zero bias again.
    const double drop = b->rb_correction && b->rb_divisor != 0.0
                            ? b->base_width * b->base_width * m->Rb * m->Ib * 1e-8 / b->rb_divisor
                            : 0.0;
    // Pins the base point so that the quasi-Fermi potential of its majority carrier equals the
    // drop, or its negative for type 2. The mesh is therefore solved as two systems that meet at
    // this point.
    const double psiBase = b->type == 1 ? -Vt * std::log(m->p[base] / m->nie[base]) + drop
                                        : Vt * std::log(m->n[base] / m->nie[base]) - drop;
    if (p1d_tridiag_solve(A, B, D, R, fresh, base, 0.0, m->psi[0], 0.0, psiBase))
        return 0;
    if (p1d_tridiag_solve(A + base, B + base, D + base, R + base, fresh + base, count - 1 - base, 0.0, psiBase, 0.0,
                          m->psi[count - 1]))
        return 0;
    for (int i = 0; i < count; ++i) {
        double change = fresh[i] - m->psi[i];
        // The tolerance below is formed from the cut change, so a step that had to be cut still
        // reports a large value and the iteration goes on.
        if (std::fabs(change) > kMaxPoissonStep)
            change = change > 0.0 ? kMaxPoissonStep : -kMaxPoissonStep;
        m->psi[i] += change;
        *tolerance = std::fmax(*tolerance, std::fabs(change) / std::fmax(Vt, std::fabs(m->psi[i])));
    }
    refreshBernoulli(b, m);
    return 1;
}

namespace {

// Electrons and holes differ only in the drift direction (the Bernoulli
// weights swap), the carrier that recombines with them and the sign of the
// doping at the base contact.
int solveCarrierDensity(p1d_bipolar* b, p1d_bipolar_mesh* m, double* tolerance, bool electrons)
{
    *tolerance = 0.0;
    if (p1d_error_state)
        return 0;
    const int count = m->count;
    // The coefficients are those of the flux functions, sorted by the point they act on; the swap
    // here is what turns the electron equation into the hole equation.
    const double* toward = electrons ? m->Bm : m->Bp;
    const double* away = electrons ? m->Bp : m->Bm;
    const double* partner = electrons ? m->p : m->n;
    double* own = electrons ? m->n : m->p;
    double A[P1D_BJT_CAPACITY] = {}, B[P1D_BJT_CAPACITY] = {}, D[P1D_BJT_CAPACITY] = {}, R[P1D_BJT_CAPACITY] = {};
    double mu[P1D_BJT_CAPACITY] = {}, fresh[P1D_BJT_CAPACITY] = {};
    for (int i = 0; i < count - 1; ++i)
        mu[i] = bjt_mobility(b, m, i, electrons);
    for (int i = 1; i < count - 1; ++i) {
        const double h = (m->x[i + 1] - m->x[i - 1]) * kHalfCmPerUm;
        // The factor uses the densities from before this solve. It is also kept for the model
        // file; as holes are solved last, the value left behind is theirs.
        m->rc[i] = recombination(b, m, i);
        A[i] = mu[i - 1] * spacing(m, i - 1) * toward[i - 1] * m->r[i];
        B[i] = mu[i] * spacing(m, i) * away[i] / m->r[i + 1];
        // The part of the recombination proportional to the unknown density goes on the diagonal
        // and the nie^2 part to the right side, which strengthens the diagonal and keeps the
        // source positive.
        D[i] = mu[i] * spacing(m, i) * toward[i] * m->r[i + 1] + mu[i - 1] * spacing(m, i - 1) * away[i - 1] / m->r[i] +
               h * m->rc[i] * partner[i];
        R[i] = h * m->rc[i] * m->nie[i] * m->nie[i];
    }
    const int base = m->base;
    // Only the majority carrier of the base is pinned at the contact: electrons for type 2, holes
    // for type 1. Its value comes from neutrality, for holes p = n - (Nd - Na).
    const bool split = b->type == (electrons ? 2 : 1);
    const double netDoping = m->Nd[base] - m->Na[base];
    const double baseValue = partner[base] + (electrons ? netDoping : -netDoping);
    if (!solveCarrier(A, B, D, R, fresh, m, split, baseValue, own))
        return 0;
    *tolerance = updateDensities(own, fresh, count);
    return 1;
}

} // namespace

int bjt_solve_electrons(p1d_bipolar* b, p1d_bipolar_mesh* m, double* tolerance)
{
    return solveCarrierDensity(b, m, tolerance, true);
}

int bjt_solve_holes(p1d_bipolar* b, p1d_bipolar_mesh* m, double* tolerance)
{
    return solveCarrierDensity(b, m, tolerance, false);
}

// Alternates a Poisson step with Boltzmann densities until psi settles. Running out of iterations
// is not an error: the last state is then accepted and saved as the reference.
int bjt_solve_equilibrium(p1d_bipolar* b, p1d_bipolar_mesh* m)
{
    const double Vt = b->Vt;
    for (int iteration = 1; iteration <= kMaxEquilibriumIterations + 1; ++iteration) {
        double tolerance = 0.0;
        if (!bjt_solve_poisson(b, m, &tolerance))
            return 0;
        for (int i = 0; i < m->count; ++i) {
            m->n[i] = m->nie[i] * std::exp(m->psi[i] / Vt);
            m->p[i] = m->nie[i] * std::exp(-m->psi[i] / Vt);
        }
        if (p1d_verbose)
            std::printf("Iter=%d, Tolerance=%g\n", iteration, tolerance);
        if (tolerance < kEquilibriumTolerance)
            break;
    }
    for (int i = 0; i < m->count; ++i) {
        m->n_ref[i] = m->n[i];
        m->p_ref[i] = m->p[i];
        m->psi_ref[i] = m->psi[i];
    }
    m->Veb = m->Vcb = 0.0;
    return 1;
}

// Shifts psi by the change from the recorded bias, so calling it twice with the same voltages
// moves nothing. With the fixed mesh, points 0 to 18 follow the emitter and 61 to 99 the
// collector; those between are left to the solver.
void bjt_apply_bias(p1d_bipolar_mesh* m, double Veb, double Vcb)
{
    for (int i = 0; i <= m->eb - 2; ++i)
        m->psi[i] += Veb - m->Veb;
    for (int i = m->cb + 1; i < m->count; ++i)
        m->psi[i] += Vcb - m->Vcb;
    m->Veb = Veb;
    m->Vcb = Vcb;
}

int bjt_solve_bias(p1d_bipolar* b, p1d_bipolar_mesh* m, double Veb, double Vcb)
{
    if (p1d_error_state)
        return 0;
    bjt_apply_bias(m, Veb, Vcb);
    refreshBernoulli(b, m);
    if (p1d_verbose)
        std::printf("\nSolution for Veb= %g (V), Vcb= %g (V)\n\n", Veb, Vcb);
    for (int iteration = 1; iteration <= kMaxGummelIterations; ++iteration) {
        double tp = 0.0, tn = 0.0, th = 0.0;
        // The order matters: the densities need the Bernoulli values of the new psi, and the hole
        // solve uses the electrons just computed.
        if (!bjt_solve_poisson(b, m, &tp) || !bjt_solve_electrons(b, m, &tn) || !bjt_solve_holes(b, m, &th))
            return 0;
        // Refreshed in each iteration because the next Poisson step takes its base drop from Ib
        // and Rb.
        baseCurrentAndResistance(b, m);
        // The target tightens after ten iterations, then eases when the
        // iteration is slow to settle.
        const double target = iteration <= 11 ? 1e-5 : iteration <= 21 ? 1e-6 : iteration <= 31 ? 1e-3 : 2e-3;
        if (p1d_verbose)
            std::printf("Iter=%d, Tolerance=%g %g %g\n", iteration, tp, tn, th);
        if (tp < target && tn < target && th < target) {
            terminalQuantities(b, m);
            return 1;
        }
    }
    // No message on missed convergence, since sweep() treats it as its normal end. Ie, Ic and Q
    // then still belong to the last converged solve.
    return 0;
}

// Expects a mesh prepared by bjt_setup. Zero bias is solved twice, first to save the reference
// state and then for Q0; the forward sweep, the emitter junction, the reverse sweep and the
// collector junction follow. The order is fixed, as each stage uses the mesh state, Q0 or
// parameters of those before.
int bjt_extract_gummel_poon(p1d_bipolar* b, p1d_bipolar_mesh* m)
{
    if (p1d_error_state)
        return 0;
    const double Vt = b->Vt;
    double* P = b->parameters;
    if (!bjt_solve_bias(b, m, 0.0, 0.0))
        return 0;
    m->Ib = m->Rb = 0.0;
    for (int i = 0; i < m->count; ++i) {
        m->n_ref[i] = m->n[i];
        m->p_ref[i] = m->p[i];
        m->psi_ref[i] = m->psi[i];
    }
    if (!bjt_solve_bias(b, m, 0.0, 0.0))
        return 0;
    m->Q0 = m->Q;

    // The IV file is written before the points are counted, so a sweep too short for parameters
    // still leaves its file. Six points mean convergence up to about 0.425 V.
    if (!sweep(b, m, true) || !writeIv(b, ".iv_f", 1))
        return 0;
    const int nf = b->forward_count;
    if (nf < kMinForwardPoints)
        return 0;
    const SweepView fw{b->forward, nf, 0};
    const double* Ic = b->forward + P1D_SWEEP_IC;
    P[P1D_GP_TF] = smallest(b->forward + P1D_SWEEP_TAU, nf);
    const Gain fg = largestGain(b->forward, nf);
    P[P1D_GP_BF] = fg.best;
    P[P1D_GP_NF] = ideality(fw, Ic, nf, Vt);
    // Follows the ideal exponential from the point of largest gain back to zero volts. NF must be
    // set before, and IKF below needs both.
    P[P1D_GP_IS] = Ic[fg.index] / std::exp(std::fabs(fw.V(fg.index)) / (Vt * P[P1D_GP_NF]));
    P[P1D_GP_IKF] = kneeCurrent(fw, Ic, nf, fg, P[P1D_GP_NF], P[P1D_GP_IS], Vt);
    leakage(fw, Ic, nf, fg, Vt, &P[P1D_GP_NE], &P[P1D_GP_ISE]);
    const double* Rb = b->forward + P1D_SWEEP_RB;
    P[P1D_GP_RB] = Rb[0];
    P[P1D_GP_RBM] = Rb[nf - 1];
    // Stays 0 when the base resistance never falls below half of its first value.
    P[P1D_GP_IRB] = interpolateAtFall(Rb, Ic, 0, nf, P[P1D_GP_RB] / 2.0, true);

    const Junction je = junctionCapacitance(b, m, fw, nf, true, std::fabs(m->psi_ref[0] - m->psi_ref[m->base]));
    P[P1D_GP_CJE] = je.C;
    P[P1D_GP_VJE] = je.V;
    P[P1D_GP_MJE] = je.M;

    // The capacitance step left the mesh at a small reverse bias, so the saved state is put back
    // and Q0 taken anew before the reverse sweep.
    restore(m);
    m->Ib = m->Rb = 0.0;
    if (!bjt_solve_bias(b, m, 0.0, 0.0))
        return 0;
    m->Q0 = m->Q;
    if (!sweep(b, m, false) || !writeIv(b, ".iv_r", 2))
        return 0;
    // Unlike the forward sweep this one has no minimum length. With no points the helpers give
    // their defaults, for example 0 for BR and TR and 1e6 for NR.
    const int nr = b->reverse_count;
    const SweepView rv{b->reverse, nr, 1};
    const Junction jc =
        junctionCapacitance(b, m, rv, nr, false, std::fabs(m->psi_ref[m->count - 1] - m->psi_ref[m->base]));
    P[P1D_GP_CJC] = jc.C;
    P[P1D_GP_VJC] = jc.V;
    P[P1D_GP_MJC] = jc.M;

    const double* Ie = b->reverse + P1D_SWEEP_IE;
    P[P1D_GP_NR] = ideality(rv, Ie, nr, Vt);
    P[P1D_GP_TR] = smallest(b->reverse + P1D_SWEEP_TAU, nr);
    const Gain rg = largestGain(b->reverse, nr);
    P[P1D_GP_BR] = rg.best;
    leakage(rv, Ie, nr, rg, Vt, &P[P1D_GP_NC], &P[P1D_GP_ISC]);
    // Uses the IS of the forward sweep, since the Gummel-Poon model has one saturation current for
    // both directions.
    P[P1D_GP_IKR] = kneeCurrent(rv, Ie, nr, rg, P[P1D_GP_NR], P[P1D_GP_IS], Vt);

    if (p1d_verbose) {
        std::printf("1.  IS       :  %g (A/cm^2)\n", P[P1D_GP_IS]);
        std::printf("2.  NF       :  %g         \n", P[P1D_GP_NF]);
        std::printf("3.  BF       :  %g         \n", P[P1D_GP_BF]);
        std::printf("4.  ISE      :  %g (A/cm^2)\n", P[P1D_GP_ISE]);
        std::printf("5.  NE       :  %g         \n", P[P1D_GP_NE]);
        std::printf("6.  CJE      :  %g (F/cm^2)\n", P[P1D_GP_CJE]);
        std::printf("7.  VJE      :  %g (V)     \n", P[P1D_GP_VJE]);
        std::printf("8.  MJE      :  %g         \n", P[P1D_GP_MJE]);
        std::printf("9.  RB       :  %g (Ohm/sq)\n", P[P1D_GP_RB]);
        std::printf("10. RBM      :  %g (Ohm/sq)\n", P[P1D_GP_RBM]);
        std::printf("11. IRB      :  %g (A/cm^2)\n", P[P1D_GP_IRB]);
        std::printf("12. TF       :  %g (Sec)   \n", P[P1D_GP_TF]);
        std::printf("13. CJC      :  %g (F/cm^2)\n", P[P1D_GP_CJC]);
        std::printf("14. VJC      :  %g (V)     \n", P[P1D_GP_VJC]);
        std::printf("15. MJC      :  %g         \n", P[P1D_GP_MJC]);
        std::printf("16. IKF      :  %g (A/cm^2)\n", P[P1D_GP_IKF]);
        std::printf("17. NR       :  %g         \n", P[P1D_GP_NR]);
        std::printf("18. BR       :  %g         \n", P[P1D_GP_BR]);
        std::printf("19. ISC      :  %g (A/cm^2)\n", P[P1D_GP_ISC]);
        std::printf("20. NC       :  %g         \n", P[P1D_GP_NC]);
        std::printf("21. IKR      :  %g (A/cm^2)\n", P[P1D_GP_IKR]);
        std::printf("22. TR       :  %g (Sec)   \n", P[P1D_GP_TR]);
    }
    return 1;
}

int bjt_write_model_file(const p1d_bipolar* b, const p1d_bipolar_mesh* m, const char* path)
{
    DW_SaveFile file;
    if (!file.open(path) || !file.stream()) {
        P1D_FATAL(p1d_save_failure("Cannot open file", file).c_str());
        return 0;
    }
    const int count = m->count;
    const double Vt = b->Vt;
    p1d_save_printf(file, "v SARNOVIT\n");
    p1d_save_printf(file, "j 6 1 2 3 4 6 9\n");
    p1d_save_printf(file, "k 1 1 %d %d %d %d\n", count, count, 1, 1);
    for (int i = 0; i < count; ++i)
        p1d_save_printf(file, "c %d %G 0. 0.\n", i + 1, m->x[i]);
    // The 14 ids must match, in number and order, the 14 values printed on each n line below. The
    // c lines number points from 1, while n lines refer to them from 0.
    p1d_save_printf(file, "s 14 115 106 107 100 129 501 101 102 103 111 112 211 210 118\n");
    for (int i = 0; i < count; ++i) {
        // Mobilities and fluxes belong to intervals, so the last point repeats those of the last
        // interval; asking for interval count - 1 would read past the mesh.
        const int interval = i < count - 1 ? i : count - 2;
        const int lo = i > 0 ? i - 1 : i;
        const int hi = i < count - 1 ? i + 1 : i;
        const double field = (m->psi[hi] - m->psi[lo]) / ((m->x[hi] - m->x[lo]) * kCmPerUm);
        p1d_save_printf(file, "n %d %d", i, 3);
        p1d_save_printf(file, " %G %G %G %G %G %G %G %G %G %G %G %G %G %G\n", m->Nd[i] - m->Na[i], m->n[i], m->p[i],
                     m->psi[i], m->nie[i], m->dEg[i], bjt_mobility(b, m, interval, true),
                     bjt_mobility(b, m, interval, false), field, m->psi[i] - Vt * std::log(m->n[i] / m->nie[i]),
                     m->psi[i] + Vt * std::log(m->p[i] / m->nie[i]), electronFlux(b, m, interval),
                     holeFlux(b, m, interval), (m->n[i] * m->p[i] - m->nie[i] * m->nie[i]) * m->rc[i]);
    }
    // The results of the single prints are not looked at; commit() is where a failed write is
    // noticed.
    if (!file.commit()) {
        P1D_FATAL(p1d_save_failure("Cannot write file", file).c_str());
        return 0;
    }
    return 1;
}

int bjt_write_iv_file(const p1d_bipolar* b, const char* path, int which)
{
    DW_SaveFile file;
    if (!file.open(path) || !file.stream()) {
        // Asked-for output that cannot be written fails the analysis.
        P1D_FATAL(p1d_save_failure("Cannot open file", file).c_str());
        return 0;
    }
    const bool forward = which == 1;
    const double* block = forward ? b->forward : b->reverse;
    const int count = forward ? b->forward_count : b->reverse_count;
    // Has to agree with the slot offset that sweep() used for the same direction.
    const int voltageBase = forward ? 0 : 1;
    p1d_save_printf(file, "v SARNOVIT\n");
    p1d_save_printf(file, "f 3 emitter base collector\n");
    p1d_save_printf(file, "p 7 2 20 21 22 722 741 64\n");
    // Seven values for the seven ids above. The voltage is written without sign, so both
    // transistor types give rising curves; an empty sweep leaves just the header lines.
    for (int k = 0; k < count; ++k)
        p1d_save_printf(file, "d %G %G %G %G %G %G %G\n", std::fabs(block[voltageBase + k]), block[P1D_SWEEP_IE + k],
                     block[P1D_SWEEP_IB + k], block[P1D_SWEEP_IC + k], block[P1D_SWEEP_RB + k],
                     block[P1D_SWEEP_C + k], block[P1D_SWEEP_TAU + k]);
    if (!file.commit()) {
        P1D_FATAL(p1d_save_failure("Cannot write file", file).c_str());
        return 0;
    }
    return 1;
}
