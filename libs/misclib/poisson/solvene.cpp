// The gate-bias solve: one Newton solve with the gate at its voltage, then
// the bias point's gate charge and channel conductance.

#include <misclib/poisson/p1d_internal.h>

#include <cstdio>

// Starts from the potentials the stack already holds and leaves the new solution there, so a
// following bias continues from this one.
void p1d_solve_gate_bias(p1d_stack* stack, double Vt, double Vg, int bias_index)
{
    if (p1d_error_state)
        return;
    p1d_result* result = p1d_result_object();
    if (bias_index < 0 || bias_index >= result->bias_point_count || !result->bias_points) {
        P1D_FATAL("Poisson internal error");
        return;
    }
    p1d_newton(stack, Vt, true, Vg);
    if (p1d_error_state)
        return;

    double* slot = result->bias_points[bias_index].slot;
    slot[P1D_BP_GATE_VOLTAGE] = Vg;
    slot[P1D_BP_GATE_CHARGE] = 0.0;
    slot[P1D_BP_CONDUCTANCE] = 0.0;
    p1d_node_fields(stack);
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        const int cls = stack->regions[node.region].cls;
        // Only sheet 0 counts as the channel, and threshold_carrier picks electrons (0) or holes.
        if (cls == P1D_SEMICONDUCTOR && node.sheet == 0)
            slot[P1D_BP_CONDUCTANCE] +=
                p1d_box_width(stack, k) * (result->threshold_carrier == 0 ? node.sigma_n : node.sigma_p);
        // Permittivity times field at the insulator node directly below a conductor gives the
        // charge per area. The field there is one-sided, within the insulator. If several nodes
        // qualify, the deepest one sets the slot.
        if (k > 0 && cls == P1D_INSULATOR && stack->regions[stack->nodes[k - 1].region].cls == P1D_CONDUCTOR)
            slot[P1D_BP_GATE_CHARGE] = stack->regions[node.region].eps * node.field;
    }
    if (p1d_verbose)
        std::printf("V= %g, G= %g \n", slot[P1D_BP_GATE_VOLTAGE], slot[P1D_BP_CONDUCTANCE]);
}
