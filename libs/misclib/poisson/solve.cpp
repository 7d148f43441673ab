// The Poisson Newton iteration over the points of a stack, shared by the
// equilibrium solve (here) and the gate-bias solve (solvene), and the
// equilibrium solve's fields, sheet conductances and ionisation integrals.

#include <misclib/poisson/p1d_internal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The iteration stops once the largest relative potential change is below
// this, or after the iteration count exceeds kMaxNewtonIterations.
constexpr double kNewtonTolerance = 1e-7;
constexpr int kMaxNewtonIterations = 100;
// Marks a point that no node has given a potential yet.
constexpr double kUnsetPotential = -1e30;
// The marker is recognised by a threshold instead of an exact comparison. It lies a factor of ten
// above the marker and far below any physical potential.
constexpr double kUnsetBelow = -1e29;
// Micrometres to centimetres, and half of it for box widths.
constexpr double kCmPerUm = 1e-4;
// A box reaches halfway to each neighbour, so its width is half the distance between the two
// neighbours.
constexpr double kHalfCmPerUm = 5e-5;
// A Newton update larger than this (V) at a point is cut to it: a start far
// from the solution (a large gate step, an abrupt heavily doped junction)
// would otherwise overshoot into exponentials that overflow. Near the
// solution the updates are far smaller, so the converged answer is the
// undamped one.
constexpr double kMaxPotentialStep = 1.0;

// Shared by all solves in the process. p1d_newton clears it on entry and rewrites it after each
// completed iteration, so after a failure it describes the last iteration that finished, or holds
// zeros if there was none.
p1d_newton_report g_lastNewton = {0, 0.0};

// Owns the solver's arrays, so each early return in p1d_newton releases them. Arrays not yet
// allocated are null, which free accepts. A copy would free the same memory twice, so keep to one
// local object.
struct Work {
    // For an interior point p the assembled equation is D*psi[p] = A*psi[p-1] + B*psi[p+1] + R. A
    // and B are permittivity over distance towards the previous and the next point.
    double* A = nullptr;
    double* B = nullptr;
    double* D = nullptr;
    double* R = nullptr;
    double* psiNew = nullptr;
    double* psiOld = nullptr;
    // One flag per point, set when a node has supplied its equation. Only the verbose report of
    // interior points without an equation reads it.
    int* assembled = nullptr;
    ~Work()
    {
        std::free(A);
        std::free(B);
        std::free(D);
        std::free(R);
        std::free(psiNew);
        std::free(psiOld);
        std::free(assembled);
    }
};

// Slope of the carrier densities with the potential (times Vt).
double carrierSlope(const p1d_region& region, const p1d_node& node)
{
    // With Boltzmann statistics n grows and p falls as exp(psi / Vt), so the slope times Vt is
    // simply n + p.
    if (!p1d_fermi_dirac)
        return node.n + node.p;
    // Here dn and dp are derivatives of the inverse function, so dividing by them gives the slope
    // of the density. In the dilute limit the inverse is a logarithm with derivative Nc / n, and
    // Nc / dn returns to n, in agreement with the Boltzmann branch. The value eta itself is not
    // needed.
    double eta, dn, dp;
    p1d_inverse_fermi_half(node.n / region.Nc, &eta, &dn);
    p1d_inverse_fermi_half(node.p / region.Nv, &eta, &dp);
    return region.Nc / dn + region.Nv / dp;
}

// Recomputes n and p from the node's new potential while phi_n and phi_p stay fixed. With
// Boltzmann statistics psi equal to phi_n gives n = nie, and raising psi by one Vt multiplies n by
// e and divides p by e. The Fermi branch works with densities relative to Nc and Nv and scales
// them back at the end.
void updateCarriers(const p1d_region& region, p1d_node& node, double Vt)
{
    if (p1d_fermi_dirac) {
        double du;
        p1d_fermi_half(std::log(node.nie / region.Nc) + (node.psi - node.phi_n) / Vt, &node.n, &du);
        p1d_fermi_half(std::log(node.nie / region.Nv) + (node.phi_p - node.psi) / Vt, &node.p, &du);
        node.n *= region.Nc;
        node.p *= region.Nv;
    } else {
        node.n = node.nie * std::exp((node.psi - node.phi_n) / Vt);
        node.p = node.nie * std::exp((node.phi_p - node.psi) / Vt);
    }
}

// Only these two contact kinds have a prescribed potential. The solver treats a conductor with
// another kind as an internal error.
bool knownContact(const p1d_region& region)
{
    return region.contact == P1D_GATE_CONTACT || region.contact == P1D_OHMIC_CONTACT;
}

} // namespace

// A tolerance of 1e-7 or more after a completed solve means that the iteration limit ended it.
// That case raises no error, so this report is how a caller can tell.
p1d_newton_report p1d_last_newton()
{
    return g_lastNewton;
}

// Gives the node's box width in centimetres. Neighbours at 0.10 and 0.16 um give 0.06 * 5e-5 =
// 3e-6 cm. An end node stands in for its missing neighbour and gets half of its single interval.
// Where two nodes share a point, each sees the other at zero distance and so counts only the half
// on its own side.
double p1d_box_width(const p1d_stack* stack, int k)
{
    const int prev = k > 0 ? k - 1 : k;
    const int next = k < stack->node_count - 1 ? k + 1 : k;
    return (stack->x[stack->nodes[next].point] - stack->x[stack->nodes[prev].point]) * kHalfCmPerUm;
}

// Takes the slope of the potential across the two neighbours, positive where the potential rises
// with depth: a rise of 0.2 V over 0.04 um gives 5e4 V/cm. At an interface both nodes have the
// same potential after p1d_newton, so each gets the one-sided slope in its own material. The
// transport call comes after the field so that it sees the new value.
void p1d_node_fields(p1d_stack* stack)
{
    for (int k = 0; k < stack->node_count; ++k) {
        p1d_node& node = stack->nodes[k];
        const p1d_node& prev = stack->nodes[k > 0 ? k - 1 : k];
        const p1d_node& next = stack->nodes[k < stack->node_count - 1 ? k + 1 : k];
        const double dx = (stack->x[next.point] - stack->x[prev.point]) * kCmPerUm;
        // The distance is zero when an end node's only neighbour lies on the same point, and the
        // field is then set to zero instead of dividing.
        node.field = dx > 0.0 ? (next.psi - prev.psi) / dx : 0.0;
        p1d_node_transport(stack, &node);
    }
}

// Solves for one potential per point, while the carriers are kept per node because an interface
// has a node on each side. The potentials, densities and ion charges already in the stack are the
// starting guess, so they must be filled in before the call. The results are written back into the
// nodes.
void p1d_newton(p1d_stack* stack, double Vt, bool gate, double Vg)
{
    g_lastNewton = {0, 0.0};
    if (p1d_error_state)
        return;
    const int n = stack->points;
    Work w;
    w.A = P1D_ALLOC(n, double);
    w.B = P1D_ALLOC(n, double);
    w.D = P1D_ALLOC(n, double);
    w.R = P1D_ALLOC(n, double);
    w.psiNew = P1D_ALLOC(n, double);
    w.psiOld = P1D_ALLOC(n, double);
    w.assembled = P1D_ALLOC(n, int);
    if (p1d_error_state)
        return;

    if (gate) {
        const double phiI = p1d_reference_potential(stack, Vt);
        for (int k = 0; k < stack->node_count; ++k) {
            p1d_node& node = stack->nodes[k];
            const p1d_region& region = stack->regions[node.region];
            if (region.cls != P1D_CONDUCTOR)
                continue;
            // An ohmic contact keeps the potential initialisation and the
            // bulk bias gave it; a gate follows the gate voltage.
            if (region.contact == P1D_GATE_CONTACT) {
                // The gate voltage enters the solve only here. Raising Vg by 0.1 V raises the
                // gate's potential by 0.1 V, and the conductor equations below hold it there.
                node.psi = phiI + Vg - region.affinity;
            } else if (region.contact != P1D_OHMIC_CONTACT) {
                P1D_FATAL("Poisson internal error");
                return;
            }
        }
    }

    for (int p = 0; p < n; ++p)
        w.psiNew[p] = kUnsetPotential;
    // On a shared point the semiconductor's potential wins whichever node comes first. An oxide
    // node at 0.2 V and a silicon node at 0.5 V start the point at 0.5 V. Without a semiconductor
    // node the first node decides.
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        if (stack->regions[node.region].cls == P1D_SEMICONDUCTOR || w.psiNew[node.point] < kUnsetBelow)
            w.psiNew[node.point] = node.psi;
    }
    for (int p = 0; p < n; ++p)
        w.psiOld[p] = w.psiNew[p];

    const double* x = stack->x;
    const int last = stack->node_count - 1;
    for (int iteration = 0;; ++iteration) {
        // The end conditions are psi[0] = a*psi[1] + b and psi[n-1] = c*psi[n-2] + d. A
        // coefficient of 0 fixes the potential at the value, while 1 with value 0 gives zero
        // slope.
        double a = 1.0, b = 0.0, c = 1.0, d = 0.0;
        for (int p = 0; p < n; ++p)
            w.assembled[p] = 0;
        for (int k = 0; k <= last; ++k) {
            const p1d_node& node = stack->nodes[k];
            const p1d_node& prev = stack->nodes[k > 0 ? k - 1 : k];
            const p1d_node& next = stack->nodes[k < last ? k + 1 : k];
            const p1d_region& region = stack->regions[node.region];
            const p1d_region& prevRegion = stack->regions[prev.region];
            const p1d_region& nextRegion = stack->regions[next.region];
            const int p = node.point;
            const bool prevShares = k > 0 && prev.point == p;
            const bool nextShares = k < last && next.point == p;
            if (p == 0 || p == n - 1) {
                // The end conditions describe one material each, so an end point may carry only
                // one node.
                if ((p == 0 && nextShares) || (p == n - 1 && p != 0 && prevShares)) {
                    P1D_FATAL("Poisson internal error");
                    return;
                }
                double coefficient, value;
                if (region.cls == P1D_CONDUCTOR) {
                    if (!knownContact(region)) {
                        P1D_FATAL("Poisson internal error");
                        return;
                    }
                    coefficient = 0.0;
                    value = node.psi;
                    w.assembled[p] = 1;
                } else if (region.cls == P1D_INSULATOR) {
                    coefficient = 1.0;
                    value = 0.0;
                } else if (region.cls == P1D_SEMICONDUCTOR) {
                    // The deepest semiconductor point is held at its starting potential and
                    // anchors the solution. The surface point floats with zero slope at
                    // equilibrium but is held as well in the gate solve.
                    const bool fixed = p == n - 1 || gate;
                    coefficient = fixed ? 0.0 : 1.0;
                    value = fixed ? w.psiNew[p] : 0.0;
                } else {
                    P1D_FATAL("Poisson internal error");
                    return;
                }
                if (p == 0) {
                    a = coefficient;
                    b = value;
                } else {
                    c = coefficient;
                    d = value;
                }
                continue;
            }
            if (region.cls == P1D_CONDUCTOR) {
                if (!knownContact(region)) {
                    P1D_FATAL("Poisson internal error");
                    return;
                }
                // This equation reads psi = node.psi, with no coupling to the neighbours.
                w.A[p] = 0.0;
                w.B[p] = 0.0;
                w.D[p] = 1.0;
                w.R[p] = node.psi;
                w.assembled[p] = 1;
            } else if (region.cls == P1D_SEMICONDUCTOR) {
                // One node per point may write the equation. A conductor takes precedence over a
                // semiconductor, and a semiconductor over an insulator. Between two semiconductor
                // nodes the first one writes.
                if (prevShares && prevRegion.cls != P1D_INSULATOR)
                    continue;
                if (nextShares && nextRegion.cls == P1D_CONDUCTOR)
                    continue;
                // The couplings depend only on the mesh and the permittivities, so they are
                // computed once. Later iterations reuse them, which requires p1d_tridiag_solve to
                // leave A and B unchanged.
                if (iteration == 0) {
                    w.A[p] = prevRegion.eps / ((x[p] - x[p - 1]) * kCmPerUm);
                    w.B[p] = nextRegion.eps / ((x[p + 1] - x[p]) * kCmPerUm);
                }
                // At an interface with an insulator, the neighbour on the same point adds no
                // distance, so h covers only the semiconductor half, where the carriers are.
                const double h = (x[next.point] - x[prev.point]) * kHalfCmPerUm;
                const double t = carrierSlope(region, node);
                w.D[p] = w.A[p] + w.B[p] + (P1D_Q / Vt) * h * t;
                // The charge is linearised around the previous potential, which psiNew still holds
                // at this stage. Moving the term psiNew * t / Vt to this side makes the unknown
                // the potential itself and not its change.
                w.R[p] = P1D_Q * h * (node.p - node.n + node.Nd_ion - node.Na_ion + w.psiNew[p] * t / Vt);
                // This is a charge per area at the interface, so unlike the volume charge it is
                // not multiplied by h.
                if (prevRegion.cls == P1D_INSULATOR)
                    w.R[p] += P1D_Q * p1d_fixed_charge;
                if (!gate)
                    w.R[p] += P1D_Q * node.interface_charge;
                w.assembled[p] = 1;
            } else if (region.cls == P1D_INSULATOR) {
                if (prevShares)
                    continue;
                if (nextShares && nextRegion.cls != P1D_INSULATOR)
                    continue;
                // An insulator has no charge that depends on the potential, so its whole equation
                // stays the same for all iterations, R and D included.
                if (iteration == 0) {
                    w.R[p] = 0.0;
                    w.A[p] = prevRegion.eps / ((x[p] - x[p - 1]) * kCmPerUm);
                    w.B[p] = nextRegion.eps / ((x[p + 1] - x[p]) * kCmPerUm);
                    w.D[p] = w.A[p] + w.B[p];
                }
                w.assembled[p] = 1;
            } else {
                P1D_FATAL("Poisson internal error");
                return;
            }
        }
        if (p1d_verbose && !gate)
            for (int p = 1; p < n - 1; ++p)
                if (!w.assembled[p])
                    std::fprintf(stderr, "I = %d\n", p);

        // On a nonzero return the nodes have not been touched in this iteration and keep the
        // potentials of the previous one.
        if (p1d_tridiag_solve(w.A, w.B, w.D, w.R, w.psiNew, n - 1, a, b, c, d))
            return;

        double tolerance = 0.0;
        for (int p = 0; p < n; ++p) {
            double change = w.psiNew[p] - w.psiOld[p];
            // With an old potential of 0.2 V and a solution of 3.2 V the point moves to 1.2 V
            // only. Its relative change is then 1.0 / 1.2 = 0.83, far above the tolerance, so a
            // cut step cannot be taken for convergence.
            if (std::fabs(change) > kMaxPotentialStep) {
                change = change > 0.0 ? kMaxPotentialStep : -kMaxPotentialStep;
                w.psiNew[p] = w.psiOld[p] + change;
            }
            if (p >= 1 && p <= n - 2) {
                // The scale never drops below Vt, so a potential near zero does not blow up the
                // relative change. At 0.5 V the limit is a change of 5e-8 V, and near 0 V it is
                // 1e-7 * Vt.
                const double scale = std::fmax(std::fabs(w.psiNew[p]), Vt);
                tolerance = std::fmax(tolerance, std::fabs(change) / scale);
            }
            w.psiOld[p] = w.psiNew[p];
        }
        if (!std::isfinite(tolerance)) {
            P1D_ERROR("Poisson solution diverged");
            return;
        }

        // All nodes on a point take its potential, and the carriers must follow before the next
        // pass, which builds its charge and slope from them.
        for (int k = 0; k <= last; ++k) {
            p1d_node& node = stack->nodes[k];
            node.psi = w.psiNew[node.point];
            const p1d_region& region = stack->regions[node.region];
            if (region.cls == P1D_SEMICONDUCTOR)
                updateCarriers(region, node, Vt);
        }
        g_lastNewton = {iteration + 1, tolerance};
        if (p1d_verbose)
            std::printf("Iter=%-5d, Tolerance=%-10g\n", iteration + 1, tolerance);
        // The count is tested after the solve with a strict comparison, so up to 101 solves can
        // run.
        if (tolerance < kNewtonTolerance || iteration + 1 > kMaxNewtonIterations)
            break;
    }
}

void p1d_solve_equilibrium(p1d_stack* stack, double T, double Vt)
{
    p1d_newton(stack, Vt, false, 0.0);
    if (p1d_error_state)
        return;
    // The coefficients for this temperature are set before p1d_node_fields runs the transport step
    // for each node.
    p1d_arora_coefficients(T);

    p1d_result* result = p1d_result_object();
    // The sums below add to the sheets, so values from an earlier solve have to be cleared first.
    for (int s = 0; s < result->sheet_count; ++s)
        result->sheets[s] = p1d_sheet{};
    p1d_node_fields(stack);
    double running = 0.0;
    for (int k = 0; k < stack->node_count; ++k) {
        p1d_node& node = stack->nodes[k];
        if (stack->regions[node.region].cls != P1D_SEMICONDUCTOR)
            continue;
        const double width = p1d_box_width(stack, k);
        if (node.sheet >= 0 && node.sheet < result->sheet_count) {
            p1d_sheet& sheet = result->sheets[node.sheet];
            sheet.conductance += width * node.sigma;
            sheet.electron_conductance += width * node.sigma_n;
            sheet.hole_conductance += width * node.sigma_p;
        }
        // Sums alpha_p - alpha_n from the surface down, skipping nodes of other materials. Each
        // node stores the sum including its own box, and after the loop running holds the total
        // over the depth.
        running += width * (node.alpha_p - node.alpha_n);
        node.ionization_integral = running;
    }
    // A second pass is needed because p1d_iip weights each node with the integral from there to
    // the bottom, running minus the node's own sum, and the total is known only after the first
    // pass.
    p1d_iin = p1d_iip = 0.0;
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        if (stack->regions[node.region].cls != P1D_SEMICONDUCTOR)
            continue;
        const double width = p1d_box_width(stack, k);
        p1d_iin += std::exp(-node.ionization_integral) * width * node.alpha_p;
        p1d_iip += std::exp(running - node.ionization_integral) * width * node.alpha_n;
    }
    // A conductance of 0.002 gives a resistance of 500, while zero conductance gives 0 instead of
    // infinity. A resistance of 0 therefore means that nothing conducts.
    auto reciprocal = [](double g) { return g != 0.0 ? 1.0 / g : 0.0; };
    for (int s = 0; s < result->sheet_count; ++s)
        result->sheets[s].resistance = reciprocal(result->sheets[s].conductance);
    // Semiconductor layers take their values from the sheet they name, so layers with the same
    // sheet index show the same figures. Layers without a valid sheet are left as they were.
    for (int l = 0; l < result->layer_count; ++l) {
        p1d_layer& layer = result->layers[l];
        if (layer.kind != P1D_LAYER_SEMICONDUCTOR || layer.sheet < 0 || layer.sheet >= result->sheet_count)
            continue;
        const p1d_sheet& sheet = result->sheets[layer.sheet];
        layer.sheet_conductance = sheet.conductance;
        layer.electron_sheet_conductance = sheet.electron_conductance;
        layer.hole_sheet_conductance = sheet.hole_conductance;
        layer.sheet_resistance = reciprocal(sheet.conductance);
        layer.electron_sheet_resistance = reciprocal(sheet.electron_conductance);
        layer.hole_sheet_resistance = reciprocal(sheet.hole_conductance);
    }
}
