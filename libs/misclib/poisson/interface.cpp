// The library entry solve_1d_poisson: reads the attribute list, resets the
// process-wide state, reads and initialises the stack, runs the mode and
// hands back the one result object. Also the bodies of the two sweep modes:
// layer biases stepped at fixed quasi-Fermi potentials, and the gate-voltage
// sweep with threshold-voltage extraction.

#include <misclib/poisson/p1d_internal.h>

#include <platform/dw_files.h>
#include <platform/dw_savefile.h>
#include <misc/misc_oldstructure.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One object serves the whole process. Each call of solve_1d_poisson empties and refills it, so a
// pointer returned earlier then shows the new result, and copied-out array pointers are dangling.
// Two solves cannot run at the same time.
p1d_result g_result;

// Defaults of the bipolar record's attributes.
constexpr double kDefaultTauN0 = 1e-6;
constexpr double kDefaultTauP0 = 1e-6;
constexpr double kDefaultAugerN = 2.8e-31;
constexpr double kDefaultAugerP = 9.9e-32;
// One default for both carriers: setBipolarDefaults copies it to Nsrh_n and Nsrh_p, which
// attributes can then set apart.
constexpr double kDefaultNsrh = 5e16;
constexpr double kDefaultReserved1 = 2.0;
constexpr double kDefaultReserved2 = 1.0;
constexpr double kDefaultRbDivisor = 3.0;
constexpr double kDefaultBaseWidth = 1.0;
constexpr double kDefaultReserved3 = 1.0;
constexpr double kDefaultTemperature = 300.0;

// Each input attribute overwrites the choice, so when several are given the last one in the list
// decides.
enum class Input { None, File, Text, Record };

// What one call keeps besides the process-wide settings.
struct Call {
    Input input = Input::None;
    // Holds the file path for Input::File and the structure text itself for Input::Text.
    const char* inputText = nullptr;
    const misc_OldStructure* inputRecord = nullptr;
    // The caller's own pointer, not a copy, so the string has to last until the call returns.
    const char* base = nullptr;
    int writeStructures = 0;
    int writeIv = 0;
    // Where the caller wants the solved structure. The record put there belongs to the caller once
    // the call succeeds.
    misc_OldStructure** receiver = nullptr;
    double T = kDefaultTemperature;
    double gateFirst = 0.0, bulkBias = 0.0, gateLast = 0.0;
    int gateSteps = 0;
    const p1d_bias_spec* spec = nullptr;
    int bothCarriers = 0;
    int mode = P1D_GATE_SWEEP;
    // Tells a list without P1D_PRINT, which selects std::printf, from one that passes a null
    // function, which leaves p1d_print as the reset set it.
    bool printGiven = false;
    p1d_print_function print = nullptr;
};

// Names the structure file of one sweep step: base "out" and step 3 give "out.3".
std::string stepName(const char* base, int step)
{
    return std::string(base) + "." + std::to_string(step);
}

// Converts the solved stack into a newly allocated record that the caller owns, or null on
// failure. The error state must be clear on entry, because an error left from earlier work would
// make a good conversion look failed and discard it.
misc_OldStructure* solvedRecord(const p1d_stack* stack)
{
    misc_OldStructure* record = P1D_ALLOC(1, misc_OldStructure);
    if (!record)
        return nullptr;
    p1d_stack_to_old_structure(record, stack);
    if (p1d_error_state) {
        misc_freeOldStructure(record);
        return nullptr;
    }
    return record;
}

// Replaces the receiver's record with one for the present solution. In a sweep this runs after
// every step, so the caller ends up with the last step. What is freed here comes from an earlier
// step, since solve_1d_poisson sets the receiver to null before solving.
void giveRecord(const Call& call, const p1d_stack* stack)
{
    if (!call.receiver)
        return;
    misc_freeOldStructure(*call.receiver);
    *call.receiver = solvedRecord(stack);
}

// The stack is already solved when this runs; only the output remains. The return value depends on
// the record alone, not on the structure file.
bool runEquilibriumMode(const Call& call, const p1d_stack* stack)
{
    if (call.base && call.writeStructures)
        p1d_write_structure_file(stack, (std::string(call.base) + ".0").c_str());
    // A structure file that could not be written leaves the solved result.
    const int fileError = p1d_error_state;
    // Cleared so that solvedRecord does not take the file error for a failed conversion.
    p1d_error_state = 0;
    giveRecord(call, stack);
    const bool recordFailed = p1d_error_state != 0;
    // The file error is put back, so p1d_last_solve_failed reports it although the result is
    // returned.
    if (!p1d_error_state)
        p1d_error_state = fileError;
    return !recordFailed;
}

// The layer list entries a bias sweep names must exist.
bool checkBiasSpec(const p1d_bias_spec& spec)
{
    const int layers = g_result.layer_count;
    // The order of the tests matters: counts and array pointers are checked before the loops below
    // read the entries. A null array is accepted only with a count of zero. The swept layer must
    // exist even when no step is taken, so an all-zero spec needs at least one layer.
    bool ok = spec.bias_count >= 0 && spec.charge_count >= 0 && spec.step_count >= 0 &&
              (spec.bias_count == 0 || spec.biases) && (spec.charge_count == 0 || spec.charges) &&
              spec.swept_layer >= 0 && spec.swept_layer < layers;
    for (int i = 0; ok && i < spec.bias_count; ++i)
        ok = spec.biases[i].layer >= 0 && spec.biases[i].layer < layers;
    // A charge on the last layer passes here, but p1d_apply_biases ignores it because no interface
    // lies below that layer.
    for (int i = 0; ok && i < spec.charge_count; ++i)
        ok = spec.charges[i].layer >= 0 && spec.charges[i].layer < layers;
    if (!ok)
        P1D_ERROR("Bias sweep names a layer that does not exist");
    return ok;
}

// Writes the column codes in the order in which writeLayerBiasLine prints the values; the two must
// change together. With biases on layers 0 and 1, and layer 1 the only semiconductor, the line is
// "p 7 1801 1802 1502 1602 1702 111 112".
void writeLayerBiasHeader(DW_SaveFile& file, const p1d_bias_spec& spec)
{
    int semiconductorLayers = 0;
    for (int l = 0; l < g_result.layer_count; ++l)
        if (g_result.layers[l].kind == P1D_LAYER_SEMICONDUCTOR)
            ++semiconductorLayers;
    p1d_save_printf(file, "v POISSON-1D\n");
    // One column per bias, three per semiconductor layer and two capacitances: 2 + 3 * 1 + 2 = 7
    // for two biases and one such layer.
    p1d_save_printf(file, "p %d", spec.bias_count + 3 * semiconductorLayers + 2);
    for (int i = 0; i < spec.bias_count; ++i)
        p1d_save_printf(file, " %d", 1801 + spec.biases[i].layer);
    for (int l = 0; l < g_result.layer_count; ++l)
        if (g_result.layers[l].kind == P1D_LAYER_SEMICONDUCTOR)
            p1d_save_printf(file, " %d %d %d ", 1501 + l, 1601 + l, 1701 + l);
    // Each semiconductor triple ends with a space, so a separator is needed only when there was no
    // triple.
    p1d_save_printf(file, "%s111 112\n", semiconductorLayers ? "" : " ");
}

// Total bias of an entry at a step, not the change since the last one. An entry of 0.5 on the
// swept layer with a step of 0.1 gives 0.8 at step 3; entries on other layers keep their value.
double biasValue(const p1d_bias_spec& spec, const p1d_bias_entry& entry, int step)
{
    return entry.value + (step > 0 && entry.layer == spec.swept_layer ? step * spec.step : 0.0);
}

void writeLayerBiasLine(DW_SaveFile& file, const p1d_bias_spec& spec, int step)
{
    p1d_save_printf(file, "d ");
    for (int i = 0; i < spec.bias_count; ++i)
        p1d_save_printf(file, " %g", biasValue(spec, spec.biases[i], step));
    for (int l = 0; l < g_result.layer_count; ++l) {
        const p1d_layer& layer = g_result.layers[l];
        // The conductances are printed as reciprocals: for electrons, for holes, and for both
        // conducting in parallel, hence the sum in the third.
        if (layer.kind == P1D_LAYER_SEMICONDUCTOR)
            p1d_save_printf(file, " %g %g %g", 1.0 / layer.electron_sheet_conductance, 1.0 / layer.hole_sheet_conductance,
                         1.0 / (layer.electron_sheet_conductance + layer.hole_sheet_conductance));
    }
    const double* slot = g_result.bias_points[step].slot;
    p1d_save_printf(file, " %g %g\n", slot[P1D_BP_TOP_CAP], slot[P1D_BP_BOTTOM_CAP]);
}

// Capacitance and field at the edges of the swept sheet after step n.
void recordSheetEdges(const p1d_stack* stack, const p1d_bias_spec& spec, int n)
{
    p1d_bias_point* points = g_result.bias_points;
    double* slot = points[n].slot;
    // A negative number means the swept layer has no sheet; the loop then skips every node and the
    // capacitances stay zero.
    const int sheet = g_result.layers[spec.swept_layer].sheet;
    // Capacitance per area of a change of edge field over the bias step;
    // without a step there is no change to relate.
    auto capacitance = [&](int fieldSlot) {
        if (spec.step == 0.0)
            return 0.0;
        // The absolute value makes the result independent of the sweep direction. A field going
        // from 1.0e5 to 1.2e5 over a step of 0.1 gives P1D_EPS_SI * 2e5.
        return P1D_EPS_SI * std::fabs((slot[fieldSlot] - points[n - 1].slot[fieldSlot]) / spec.step);
    };
    for (int j = 0; j < stack->node_count; ++j) {
        const p1d_node& node = stack->nodes[j];
        if (stack->regions[node.region].cls != P1D_SEMICONDUCTOR || node.sheet != sheet || sheet < 0)
            continue;
        // A top edge needs a node above it that is outside the sheet, so a sheet starting at the
        // very first node gets no top field or capacitance here.
        if (j > 0 && stack->nodes[j - 1].sheet != sheet) {
            slot[P1D_BP_TOP_FIELD] = std::fabs(node.field);
            if (n > 0)
                slot[P1D_BP_TOP_CAP] = capacitance(P1D_BP_TOP_FIELD);
        }
        // Same rule at the lower end: a sheet that reaches the last node has no bottom edge.
        if (j < stack->node_count - 1 && stack->nodes[j + 1].sheet != sheet) {
            slot[P1D_BP_BOTTOM_FIELD] = std::fabs(node.field);
            if (n > 0)
                slot[P1D_BP_BOTTOM_CAP] = capacitance(P1D_BP_BOTTOM_FIELD);
        }
    }
    // Step 0 has no earlier field to compare with, so its capacitances are extended in a straight
    // line from steps 1 and 2: values of 3.0 and 2.8 give 3.2. A sweep of fewer than two steps
    // leaves them at zero.
    if (n == 2) {
        points[0].slot[P1D_BP_TOP_CAP] = 2.0 * points[1].slot[P1D_BP_TOP_CAP] - points[2].slot[P1D_BP_TOP_CAP];
        points[0].slot[P1D_BP_BOTTOM_CAP] =
            2.0 * points[1].slot[P1D_BP_BOTTOM_CAP] - points[2].slot[P1D_BP_BOTTOM_CAP];
    }
}

// Applies the biases, solves and records, once per step. The steps share one stack, and each
// starts from the previous solution, which p1d_apply_biases shifts by the new increment only.
bool runLayerBiasMode(const Call& call, p1d_stack* stack, double Vt)
{
    // Without a spec the mode does a single solve with no biases and no charges.
    const p1d_bias_spec zero{};
    const p1d_bias_spec& spec = call.spec ? *call.spec : zero;
    if (!checkBiasSpec(spec))
        return false;
    // Step 0 is the unstepped bias, so there is one point more than steps. The count is widened
    // before adding one, so the largest int does not overflow.
    g_result.bias_points = P1D_ALLOC(static_cast<long long>(spec.step_count) + 1, p1d_bias_point);
    if (!g_result.bias_points)
        return false;
    // The IV file replaces an older one only when the whole sweep was solved
    // and written.
    DW_SaveFile iv;
    for (int n = 0; n <= spec.step_count; ++n) {
        if (n == 0 && call.writeIv && call.base) {
            if (!iv.open((std::string(call.base) + ".iv").c_str()) || !iv.stream()) {
                P1D_FATAL(p1d_save_failure("Cannot open file for IV data", iv).c_str());
                break;
            }
            writeLayerBiasHeader(iv, spec);
        }
        // Must run exactly once per step and before the solve: it adds to the potentials, so a
        // repeated or skipped step would leave them offset from the bias.
        p1d_apply_biases(stack, &spec, n, call.bothCarriers);
        p1d_solve_equilibrium(stack, call.T, Vt);
        // A failed step leaves the error state set, which ends the sweep.
        if (p1d_error_state)
            break;
        double* slot = g_result.bias_points[n].slot;
        slot[P1D_BP_TOP_CAP] = slot[P1D_BP_BOTTOM_CAP] = 0.0;
        slot[P1D_BP_IIN] = p1d_iin;
        slot[P1D_BP_IIP] = p1d_iip;
        recordSheetEdges(stack, spec, n);
        if (iv.isOpen())
            writeLayerBiasLine(iv, spec, n);
        if (call.base && call.writeStructures)
            p1d_write_structure_file(stack, stepName(call.base, n).c_str());
        // Comes after the file output and replaces the record of the step before.
        giveRecord(call, stack);
        if (p1d_error_state)
            break;
    }
    // After an error the file is not committed.
    if (iv.isOpen() && p1d_error_state == 0 && !iv.commit())
        P1D_FATAL(p1d_save_failure("Cannot write IV data", iv).c_str());
    return p1d_error_state == 0;
}

// The order is fixed: the result arrays must exist before the sweep stores into them, the bulk
// bias must be set before the first gate voltage, and the threshold extraction must precede the IV
// file.
bool runGateSweepMode(const Call& call, p1d_stack* stack, double Vt)
{
    const int N = call.gateSteps;
    if (N < 0) {
        P1D_ERROR("Negative number of gate-voltage steps");
        return false;
    }
    // Both ends of the range are solved: 10 steps need 11 points.
    if (!p1d_copy_stack_to_result(stack, N + 1))
        return false;
    p1d_apply_bulk_bias(stack, call.bulkBias);
    p1d_gate_sweep(stack, Vt, call.gateFirst, call.gateLast, N, call.base, call.writeStructures);
    // A step that failed leaves bias points unsolved: no threshold from them.
    if (p1d_error_state)
        return false;
    // Besides finding the threshold this turns the stored gate charges into capacitances, so it
    // must run once only, and before the file that prints them.
    p1d_extract_threshold(N);
    // An error while writing does not change this function's return value.
    if (call.writeIv)
        p1d_write_threshold_iv_file(call.base);
    // Only device types 1 and 2 yield a threshold. For others a sweep of one or more steps fails
    // and the caller drops the result, though the IV file may already be written. A single gate
    // voltage asks for no threshold and is accepted.
    if (g_result.device_type != 1 && g_result.device_type != 2 && N != 0) {
        if (p1d_print)
            p1d_print("solve_1d_poisson: Not a MOS structure. Cannot calculate Vt.\n");
        return false;
    }
    return true;
}

// The mesh is working storage for the two bjt calls and is freed whether or not they succeed.
// Extraction is skipped when setup fails, since it reads the mesh that setup fills.
bool runBipolarMode(p1d_stack* stack, double T)
{
    p1d_bipolar_mesh* mesh = P1D_ALLOC(1, p1d_bipolar_mesh);
    if (!mesh)
        return false;
    const bool ok = bjt_setup(stack, T, g_result.bipolar, mesh) && bjt_extract_gummel_poon(g_result.bipolar, mesh);
    std::free(mesh);
    return ok;
}

bool setBipolarDefaults()
{
    p1d_bipolar* b = P1D_ALLOC(1, p1d_bipolar);
    if (!b)
        return false;
    b->tau_n0 = kDefaultTauN0;
    b->tau_p0 = kDefaultTauP0;
    b->C_n = kDefaultAugerN;
    b->C_p = kDefaultAugerP;
    b->Nsrh_n = kDefaultNsrh;
    b->Nsrh_p = kDefaultNsrh;
    b->reserved1 = kDefaultReserved1;
    b->reserved2 = kDefaultReserved2;
    b->rb_divisor = kDefaultRbDivisor;
    b->base_width = kDefaultBaseWidth;
    b->reserved3 = kDefaultReserved3;
    g_result.bipolar = b;
    return true;
}

// Stores one attribute; false for an id outside the table.
bool readAttribute(int id, va_list& args, Call& call)
{
    p1d_bipolar* b = g_result.bipolar;
    switch (id) {
    case P1D_STRUCTURE_FILE:
        call.input = Input::File;
        call.inputText = va_arg(args, const char*);
        return true;
    case P1D_STRUCTURE_TEXT:
        call.input = Input::Text;
        call.inputText = va_arg(args, const char*);
        return true;
    case P1D_OLD_STRUCTURE:
        call.input = Input::Record;
        call.inputRecord = va_arg(args, const misc_OldStructure*);
        return true;
    case P1D_OUTPUT_NAME:
        call.base = va_arg(args, const char*);
        // A repeated output name releases the copies of the earlier one. The record gets two
        // separate copies because p1d_free_result frees each of them.
        std::free(b->model_name);
        std::free(b->iv_name);
        b->model_name = b->iv_name = nullptr;
        if (call.base) {
            b->model_name = p1d_strdup(call.base, __FILE__, __LINE__);
            b->iv_name = p1d_strdup(call.base, __FILE__, __LINE__);
        }
        return true;
    case P1D_WRITE_STRUCTURES:
        // Stored twice because the bipolar functions receive only the bipolar record, not the
        // Call.
        call.writeStructures = b->model_files = va_arg(args, int);
        return true;
    case P1D_WRITE_IV:
        call.writeIv = b->iv_files = va_arg(args, int);
        return true;
    case P1D_SOLVED_STRUCTURE:
        call.receiver = va_arg(args, misc_OldStructure**);
        return true;
    // Settings like this one go straight to process-wide variables instead of the Call, so they
    // must be read after p1d_reset_settings has run.
    case P1D_POLY_IS_METAL: p1d_poly_is_metal = va_arg(args, int); return true;
    case P1D_INCOMPLETE_IONIZATION: p1d_incomplete_ionization = va_arg(args, int); return true;
    case P1D_FERMI_DIRAC: p1d_fermi_dirac = va_arg(args, int); return true;
    case P1D_FIELD_MOBILITY: p1d_field_mobility = va_arg(args, int); return true;
    case P1D_TEMPERATURE: call.T = va_arg(args, double); return true;
    case P1D_GATE_WORK_FUNCTION: p1d_gate_work_function = va_arg(args, double); return true;
    case P1D_PRINT:
        call.printGiven = true;
        call.print = va_arg(args, p1d_print_function);
        return true;
    case P1D_MODE_EQUILIBRIUM:
    case P1D_MODE_LAYER_BIAS:
    case P1D_MODE_GATE_SWEEP:
    case P1D_MODE_BIPOLAR:
        // The value is read even when it is zero, to keep the list in step. Zero does not deselect
        // a mode chosen earlier; the last nonzero mode attribute wins. The id itself becomes the
        // mode, so these ids must equal the mode constants used in solve_1d_poisson.
        if (va_arg(args, int))
            call.mode = id;
        return true;
    case P1D_FIXED_CHARGE: p1d_fixed_charge = va_arg(args, double); return true;
    case P1D_GATE_FIRST: call.gateFirst = va_arg(args, double); return true;
    case P1D_BULK_BIAS: call.bulkBias = va_arg(args, double); return true;
    case P1D_GATE_LAST: call.gateLast = va_arg(args, double); return true;
    case P1D_GATE_STEPS: call.gateSteps = va_arg(args, int); return true;
    // Kept in the result itself, so it would be lost if the result were emptied after the
    // attributes are read.
    case P1D_THRESHOLD_CARRIER: g_result.threshold_carrier = va_arg(args, int); return true;
    case P1D_BIAS_SPEC: call.spec = va_arg(args, const p1d_bias_spec*); return true;
    case P1D_II_THRESHOLD_FIELD: p1d_ii_threshold_field = va_arg(args, double); return true;
    case P1D_II_BETA_N: p1d_ii_beta_n = va_arg(args, double); return true;
    case P1D_II_BETA_P: p1d_ii_beta_p = va_arg(args, double); return true;
    case P1D_II_AN_LOW: p1d_ii_an_low = va_arg(args, double); return true;
    case P1D_II_AN_HIGH: p1d_ii_an_high = va_arg(args, double); return true;
    case P1D_II_BN_LOW: p1d_ii_bn_low = va_arg(args, double); return true;
    case P1D_II_BN_HIGH: p1d_ii_bn_high = va_arg(args, double); return true;
    case P1D_II_AP_LOW: p1d_ii_ap_low = va_arg(args, double); return true;
    case P1D_II_AP_HIGH: p1d_ii_ap_high = va_arg(args, double); return true;
    case P1D_II_BP_LOW: p1d_ii_bp_low = va_arg(args, double); return true;
    case P1D_II_BP_HIGH: p1d_ii_bp_high = va_arg(args, double); return true;
    case P1D_BJT_TAU_N0: b->tau_n0 = va_arg(args, double); return true;
    case P1D_BJT_TAU_P0: b->tau_p0 = va_arg(args, double); return true;
    case P1D_BJT_AUGER_N: b->C_n = va_arg(args, double); return true;
    case P1D_BJT_AUGER_P: b->C_p = va_arg(args, double); return true;
    case P1D_BJT_NSRH_N: b->Nsrh_n = va_arg(args, double); return true;
    case P1D_BJT_NSRH_P: b->Nsrh_p = va_arg(args, double); return true;
    case P1D_BJT_RESERVED_1: b->reserved1 = va_arg(args, double); return true;
    case P1D_BJT_RESERVED_2: b->reserved2 = va_arg(args, double); return true;
    case P1D_BJT_RB_DIVISOR: b->rb_divisor = va_arg(args, double); return true;
    case P1D_BJT_BASE_WIDTH: b->base_width = va_arg(args, double); return true;
    case P1D_BJT_RESERVED_3: b->reserved3 = va_arg(args, double); return true;
    case P1D_BJT_RB_CORRECTION: b->rb_correction = va_arg(args, int); return true;
    case P1D_BOTH_CARRIER_CONTACT: call.bothCarriers = va_arg(args, int); return true;
    default:
        return false;
    }
}

// Common exit for every failure. It releases the stack, the caller's record and the partly filled
// result, and leaves the error state as it is for p1d_last_solve_failed.
p1d_result* fail(p1d_stack* stack, const Call& call)
{
    // Early failures arrive with the stack still zero-initialised.
    p1d_free_stack(stack);
    if (call.receiver) {
        // The receiver is set to null after freeing, so the caller is not left with a pointer to a
        // released record.
        misc_freeOldStructure(*call.receiver);
        *call.receiver = nullptr;
    }
    p1d_free_result(&g_result);
    return nullptr;
}

} // namespace

// Gives other code the same object that solve_1d_poisson returns; the address stays the same for
// the life of the process.
p1d_result* p1d_result_object()
{
    return &g_result;
}

// Frees what the nodes, bias points and bipolar record own before the arrays that hold those
// pointers. The object itself is not freed but set back to empty, so a second call finds only null
// pointers and zero counts.
void p1d_free_result(p1d_result* result)
{
    if (!result)
        return;
    // After a copy that stopped halfway, node_count already covers every node, so entries not yet
    // reached must hold null here.
    if (result->nodes)
        for (int i = 0; i < result->node_count; ++i)
            std::free(result->nodes[i].impurities);
    if (result->bias_points)
        for (int i = 0; i < result->bias_point_count; ++i)
            std::free(result->bias_points[i].node_values);
    if (result->bipolar) {
        std::free(result->bipolar->model_name);
        std::free(result->bipolar->iv_name);
    }
    std::free(result->impurity_codes);
    std::free(result->coordinates);
    std::free(result->nodes);
    std::free(result->layers);
    std::free(result->sheets);
    std::free(result->bias_points);
    std::free(result->bipolar);
    *result = p1d_result{};
}

// The argument list is pairs of id and value closed by P1D_END. Returns the shared result, or null
// on failure. The result stays valid until the next call or until p1d_free_result is applied to
// it.
p1d_result* solve_1d_poisson(int id, ...)
{
    // Settings and old result are cleared before the attributes are read, because the attributes
    // write into both.
    p1d_reset_settings();
    Call call;
    p1d_stack stack{};
    p1d_free_result(&g_result);
    g_result.threshold_carrier = 0;
    g_result.mode = P1D_GATE_SWEEP;
    if (!setBipolarDefaults())
        return fail(&stack, call);

    va_list args;
    va_start(args, id);
    // The first id is the named parameter; each later one is fetched after readAttribute, or the
    // skip below, has consumed the value before it.
    for (int attribute = id; attribute != P1D_END; attribute = va_arg(args, int)) {
        if (!readAttribute(attribute, args, call)) {
            std::fprintf(stderr, "solve_1d_poisson: Unknown attr %d\n", attribute);
            // The value's type is unknown; every value this library takes
            // that is not a double fills one pointer-sized slot.
            (void)va_arg(args, void*);
        }
    }
    va_end(args);
    g_result.mode = call.mode;
    // The caller's pointer may be uninitialised. Without this, giveRecord or fail would try to
    // free whatever it holds.
    if (call.receiver)
        *call.receiver = nullptr;
    if (p1d_error_state)
        return fail(&stack, call);

    // An input attribute with a null pointer counts as no input at all.
    if (call.input == Input::None || (call.input == Input::Record ? !call.inputRecord : !call.inputText))
        return fail(&stack, call);
    if (!call.printGiven)
        p1d_print = std::printf;
    else if (call.print)
        p1d_print = call.print;

    if (call.input == Input::File)
        p1d_read_structure_file(&stack, call.inputText);
    else if (call.input == Input::Text)
        p1d_parse_structure_text(&stack, call.inputText);
    else
        p1d_stack_from_old_structure(&stack, call.inputRecord);
    if (p1d_error_state)
        return fail(&stack, call);
    double Vt = 0.0;
    // Vt is computed here and handed to the solves. It is not the threshold voltage, which goes to
    // g_result.threshold_voltage.
    p1d_initialize(&stack, call.T, &Vt);
    if (p1d_error_state)
        return fail(&stack, call);
    // The gate sweep starts from this unbiased solution. The layer-bias sweep is left out because
    // it solves for itself after applying its step 0 biases, and the bipolar mode does its work
    // through bjt_setup.
    if (call.mode == P1D_EQUILIBRIUM || call.mode == P1D_GATE_SWEEP) {
        p1d_solve_equilibrium(&stack, call.T, Vt);
        if (p1d_error_state)
            return fail(&stack, call);
    }

    bool ok = false;
    switch (call.mode) {
    case P1D_EQUILIBRIUM: ok = runEquilibriumMode(call, &stack); break;
    case P1D_LAYER_BIAS_SWEEP: ok = runLayerBiasMode(call, &stack, Vt); break;
    case P1D_GATE_SWEEP: ok = runGateSweepMode(call, &stack, Vt); break;
    case P1D_BIPOLAR: ok = runBipolarMode(&stack, call.T); break;
    default: break;
    }
    if (!ok)
        return fail(&stack, call);
    p1d_free_stack(&stack);
    return &g_result;
}

// Describes the latest call and can be true even when that call returned a result, as after a
// structure file that could not be written in equilibrium mode.
bool p1d_last_solve_failed() { return p1d_error_state != 0; }

// Moves the stack from the solution of the previous step to a starting point for this one.
// Potentials are shifted by the change in bias, while quasi-Fermi potentials and interface charges
// are cleared and set anew from total values.
void p1d_apply_biases(p1d_stack* stack, const p1d_bias_spec* spec, int step, int both_carriers)
{
    if (p1d_error_state)
        return;
    const p1d_layer* layers = g_result.layers;
    const int layerCount = g_result.layer_count;
    // Returns 0 outside the layer list, so the neighbours L - 1 and L + 1 can be asked for at
    // either end.
    auto kind = [&](int l) { return l >= 0 && l < layerCount ? layers[l].kind : 0; };

    // Both start at zero, so the range always includes the unbiased level: biases of 0.5 and 1.2
    // give lo 0 and hi 1.2.
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < spec->bias_count; ++i) {
        const int L = spec->biases[i].layer;
        // A conductor counts only when it touches a semiconductor, since only then does its bias
        // reach a carrier sheet.
        const bool counts = kind(L) == P1D_LAYER_SEMICONDUCTOR ||
                            (kind(L) == P1D_LAYER_CONDUCTOR &&
                             (kind(L - 1) == P1D_LAYER_SEMICONDUCTOR || kind(L + 1) == P1D_LAYER_SEMICONDUCTOR));
        if (!counts)
            continue;
        const double v = biasValue(*spec, spec->biases[i], step);
        if (v < lo)
            lo = v;
        else if (v > hi)
            hi = v;
    }

    // Potential shifts and quasi-Fermi potentials per conductor region and per
    // sheet, gathered first so that one pass over the nodes applies them.
    std::vector<double> regionShift(size_t(stack->region_count), 0.0);
    std::vector<double> sheetShift(size_t(g_result.sheet_count), 0.0);
    std::vector<double> sheetLevel(size_t(g_result.sheet_count), 0.0);
    std::vector<char> sheetBiased(size_t(g_result.sheet_count), 0);
    for (int i = 0; i < spec->bias_count; ++i) {
        const int L = spec->biases[i].layer;
        if (L < 0 || L >= layerCount)
            continue;
        const double v = biasValue(*spec, spec->biases[i], step);
        // The potential already contains the earlier shifts, so after step 0 only the increment is
        // added. For a bias of 0.5 stepped by 0.1, step 2 shifts by 0.1 while the level v is 0.7.
        const double shift = step == 0 ? v : (L == spec->swept_layer ? spec->step : 0.0);
        if (layers[L].kind == P1D_LAYER_CONDUCTOR)
            regionShift[size_t(layers[L].region)] += shift;
        auto biasSheet = [&](int l) {
            const int s = layers[l].sheet;
            if (s < 0 || s >= g_result.sheet_count)
                return;
            sheetShift[size_t(s)] += shift;
            sheetLevel[size_t(s)] = v;
            sheetBiased[size_t(s)] = 1;
        };
        if (layers[L].kind == P1D_LAYER_SEMICONDUCTOR)
            biasSheet(L);
        // A biased conductor passes its bias to the semiconductor sheets directly above and below
        // it, so contact and sheet move together.
        if (layers[L].kind == P1D_LAYER_CONDUCTOR) {
            if (kind(L - 1) == P1D_LAYER_SEMICONDUCTOR)
                biasSheet(L - 1);
            if (kind(L + 1) == P1D_LAYER_SEMICONDUCTOR)
                biasSheet(L + 1);
        }
    }

    for (int k = 0; k < stack->node_count; ++k) {
        p1d_node& node = stack->nodes[k];
        const int cls = stack->regions[node.region].cls;
        if (cls == P1D_CONDUCTOR) {
            node.psi += regionShift[size_t(node.region)];
            continue;
        }
        if (cls != P1D_SEMICONDUCTOR)
            continue;
        node.interface_charge = 0.0;
        node.phi_n = node.phi_p = 0.0;
        // Sets the minority level. With the usual definitions, a high phi_n means few electrons
        // and a low phi_p few holes, so the extremes of the bias range keep minority carriers low
        // in each region.
        if (!both_carriers) {
            if (node.type == P1D_TYPE_P)
                node.phi_n = hi;
            else if (node.type == P1D_TYPE_N)
                node.phi_p = lo;
        }
        // Sets the majority level to the sheet's bias. A p-type node in a sheet at -0.5, with hi
        // at 1.0, ends with phi_p -0.5 and phi_n 1.0. With both_carriers set, both become -0.5. In
        // a sheet without bias the majority level stays zero.
        if (node.sheet >= 0 && node.sheet < g_result.sheet_count && sheetBiased[size_t(node.sheet)]) {
            node.psi += sheetShift[size_t(node.sheet)];
            const double v = sheetLevel[size_t(node.sheet)];
            if (node.type == P1D_TYPE_P || both_carriers)
                node.phi_p = v;
            if (node.type == P1D_TYPE_N || both_carriers)
                node.phi_n = v;
        }
    }

    // A charge names the layer above its interface, so the last layer has none and is skipped.
    for (int i = 0; i < spec->charge_count; ++i) {
        const int L = spec->charges[i].layer;
        if (L < 0 || L + 1 >= layerCount)
            continue;
        const double value = spec->charges[i].value;
        const int last = stack->node_count - 1;
        for (int k = 0; k <= last; ++k) {
            p1d_node& node = stack->nodes[k];
            if (stack->regions[node.region].cls != P1D_SEMICONDUCTOR)
                continue;
            // The charge is placed on the semiconductor side: here on the first node below the
            // insulator, in the next test on the last node above one. It is assigned, not added,
            // so a later entry for the same interface replaces an earlier one.
            if (layers[L].kind == P1D_LAYER_INSULATOR && layers[L + 1].kind == P1D_LAYER_SEMICONDUCTOR && k > 0 &&
                node.region != stack->nodes[k - 1].region && node.sheet == layers[L + 1].sheet)
                node.interface_charge = value;
            if (layers[L].kind == P1D_LAYER_SEMICONDUCTOR && layers[L + 1].kind == P1D_LAYER_INSULATOR && k < last &&
                node.region != stack->nodes[k + 1].region && node.sheet == layers[L].sheet)
                node.interface_charge = value;
        }
    }
}

// Shifts the last sheet by the bulk bias and sets its quasi-Fermi potentials. The shift adds to
// the present potential, so it belongs once after the equilibrium solve and before the gate sweep.
void p1d_apply_bulk_bias(p1d_stack* stack, double Vb)
{
    if (p1d_error_state)
        return;
    // The bulk is the deepest semiconductor: a back contact below it is not.
    int bulk = -1;
    // Searches upwards from the last node. Without any semiconductor the region stays -1, which
    // matches no node below.
    for (int k = stack->node_count - 1; k >= 0 && bulk < 0; --k)
        if (stack->regions[stack->nodes[k].region].cls == P1D_SEMICONDUCTOR)
            bulk = k;
    const int lastSheet = g_result.sheet_count - 1;
    const int bulkType = bulk >= 0 ? stack->nodes[bulk].type : 0;
    const int bulkRegion = bulk >= 0 ? stack->nodes[bulk].region : -1;
    for (int k = 0; k < stack->node_count; ++k) {
        p1d_node& node = stack->nodes[k];
        node.phi_n = node.phi_p = 0.0;
        if (stack->regions[node.region].cls == P1D_SEMICONDUCTOR && node.sheet == lastSheet) {
            node.psi += Vb;
            if (bulkType == P1D_TYPE_N)
                node.phi_n = Vb;
            else if (bulkType == P1D_TYPE_P)
                node.phi_p = Vb;
        }
        // The minority level follows the bias only in the direction that keeps minority carriers
        // low. A p-type bulk at -2 gets phi_p -2 and keeps phi_n at 0; at +0.5 both become 0.5.
        if (node.region == bulkRegion) {
            if (node.type == P1D_TYPE_N && Vb < 0.0)
                node.phi_p = Vb;
            if (node.type == P1D_TYPE_P && Vb > 0.0)
                node.phi_n = Vb;
        }
    }
    // A contact on the bulk follows it.
    int* contacted = p1d_contacted_nodes(stack);
    if (!contacted)
        return;
    // A negative entry marks a node that contacts nothing. For the others the entry is the index
    // of the node touched, and its sheet decides whether the contact moves.
    for (int k = 0; k < stack->node_count; ++k)
        if (contacted[k] >= 0 && stack->nodes[contacted[k]].sheet == lastSheet)
            stack->nodes[k].psi += Vb;
    // The array belongs to this function once returned.
    std::free(contacted);
}

// Copies the mesh, doping and impurities, and allocates room for the given number of bias points.
// Returns 0 on failure with the result partly filled; the failure path of solve_1d_poisson then
// releases it. Each count is set only after its array exists, so the cleanup does not walk a
// missing one.
int p1d_copy_stack_to_result(const p1d_stack* stack, int points)
{
    if (p1d_error_state)
        return 0;
    p1d_result& r = g_result;
    r.impurity_codes = P1D_ALLOC(stack->impurity_count, int);
    if (!r.impurity_codes)
        return 0;
    r.impurity_count = stack->impurity_count;
    for (int i = 0; i < stack->impurity_count; ++i)
        r.impurity_codes[i] = stack->impurity_codes[i];
    r.coordinates = P1D_ALLOC(stack->points, double);
    if (!r.coordinates)
        return 0;
    r.point_count = stack->points;
    for (int i = 0; i < stack->points; ++i)
        r.coordinates[i] = stack->x[i];
    r.nodes = P1D_ALLOC(stack->node_count, p1d_result_node);
    if (!r.nodes)
        return 0;
    r.node_count = stack->node_count;
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        p1d_result_node& out = r.nodes[k];
        out.point = node.point;
        out.material = node.material;
        out.Na = node.Na;
        out.Nd = node.Nd;
        out.impurities = P1D_ALLOC(stack->impurity_count, double);
        if (!out.impurities)
            return 0;
        for (int i = 0; i < stack->impurity_count; ++i)
            out.impurities[i] = node.impurities[i];
    }
    r.bias_points = P1D_ALLOC(points, p1d_bias_point);
    if (!r.bias_points)
        return 0;
    r.bias_point_count = points;
    for (int i = 0; i < points; ++i) {
        // One flat block per bias point: the values of node k start at k * P1D_NV_COUNT. The
        // product is widened first so that it cannot overflow int.
        r.bias_points[i].node_values =
            P1D_ALLOC(static_cast<long long>(stack->node_count) * P1D_NV_COUNT, double);
        if (!r.bias_points[i].node_values)
            return 0;
    }
    return 1;
}

// Solves steps + 1 gate voltages in order and saves the node values of each, since all of them
// share one stack and the next solve changes it.
void p1d_gate_sweep(p1d_stack* stack, double Vt, double V0, double V1, int steps, const char* base, int write)
{
    if (steps == 0)
        V1 = V0;
    for (int i = 0; i <= steps; ++i) {
        if (p1d_error_state)
            return;
        // For 0 to 3 in 6 steps, i = 2 gives 0 + 2 * 3 / 6 = 1. With zero steps only V0 is solved
        // and the division is avoided.
        double Vg = V0 + (steps ? i * (V1 - V0) / steps : 0.0);
        // For device type 2 the caller's range is mirrored: 0 to 3 is solved as 0 to -3.
        if (g_result.device_type == 2)
            Vg = -Vg;
        p1d_solve_gate_bias(stack, Vt, Vg, i);
        if (p1d_error_state)
            return;
        double* values = g_result.bias_points[i].node_values;
        for (int k = 0; k < stack->node_count; ++k) {
            const p1d_node& node = stack->nodes[k];
            double* v = values + size_t(k) * P1D_NV_COUNT;
            v[P1D_NV_N] = node.n;
            v[P1D_NV_P] = node.p;
            v[P1D_NV_NIE] = node.nie;
            v[P1D_NV_DEG] = node.dEg;
            v[P1D_NV_PSI] = node.psi;
            v[P1D_NV_MU_N] = node.mu_n;
            v[P1D_NV_MU_P] = node.mu_p;
            v[P1D_NV_SIGMA] = node.sigma;
            v[P1D_NV_FIELD] = node.field;
        }
        // An error raised by this write ends the sweep at the check that opens the next step.
        if (base && write)
            p1d_write_structure_file(stack, stepName(base, i).c_str());
    }
}

// Finds the interval where conductance changes fastest, extends its line to zero conductance for
// the threshold, and then replaces the stored gate charges with capacitances.
void p1d_extract_threshold(int steps)
{
    p1d_bias_point* bp = g_result.bias_points;
    if (!bp || steps < 0 || steps + 1 > g_result.bias_point_count)
        return;
    auto V = [&](int i) { return bp[i].slot[P1D_BP_GATE_VOLTAGE]; };
    auto Q = [&](int i) { return bp[i].slot[P1D_BP_GATE_CHARGE]; };
    auto G = [&](int i) { return bp[i].slot[P1D_BP_CONDUCTANCE]; };
    double best = 0.0;
    int c = 0;
    for (int i = 0; i < steps; ++i) {
        const double dv = V(i + 1) - V(i);
        // Two equal gate voltages count as zero slope, which avoids the division and keeps such an
        // interval from being chosen.
        const double s = dv != 0.0 ? std::fabs((G(i + 1) - G(i)) / dv) : 0.0;
        // The strict comparison keeps the first of several equally steep intervals.
        if (s > best) {
            best = s;
            c = i;
        }
    }
    // The zero of the steepest conductance line, whichever sign the gate
    // voltage and the slope have.
    if (best != 0.0) {
        // A nonzero best guarantees that the voltage difference here is not zero. With conductance
        // 2e-5 at 1.0 and 6e-5 at 1.5 the slope is 8e-5 and the threshold 1.0 - 0.25 = 0.75.
        const double slope = (G(c + 1) - G(c)) / (V(c + 1) - V(c));
        g_result.threshold_voltage = V(c) - G(c) / slope;
    } else {
        g_result.threshold_voltage = 0.0;
    }
    // Works in place going upwards: slot i is overwritten only after its charge has been used, and
    // Q(i + 1) is still a charge. Charges 0, 2, 6 at unit voltage steps become 2, 4, 6.
    for (int i = 0; i < steps; ++i) {
        const double dv = V(i + 1) - V(i);
        bp[i].slot[P1D_BP_GATE_CHARGE] = dv != 0.0 ? std::fabs((Q(i + 1) - Q(i)) / dv) : 0.0;
    }
    // Moves each capacitance to the upper end of its interval, so 2, 4, 6 becomes 2, 2, 4 and the
    // first two points share a value. It must run downwards; upwards, slot 0 would be copied into
    // every point.
    for (int i = steps; i >= 1; --i)
        bp[i].slot[P1D_BP_GATE_CHARGE] = bp[i - 1].slot[P1D_BP_GATE_CHARGE];
    // A single gate voltage has no capacitance.
    if (steps == 0)
        bp[0].slot[P1D_BP_GATE_CHARGE] = 0.0;
}

// Prints one line per bias point. The third value is a capacitance only because
// p1d_extract_threshold has already converted the charge slot. Without bias points or a base name
// no file is made.
void p1d_write_threshold_iv_file(const char* base)
{
    if (!g_result.bias_points || g_result.bias_point_count == 0 || !base)
        return;
    DW_SaveFile file;
    if (!file.open((std::string(base) + ".iv").c_str()) || !file.stream()) {
        P1D_ERROR(p1d_save_failure("Can't open iv file for writing", file).c_str());
        return;
    }
    p1d_save_printf(file, "v POISSON-1D\n");
    p1d_save_printf(file, "f 2 gate bulk\n");
    p1d_save_printf(file, "p 3 2 211 111\n");
    for (int i = 0; i < g_result.bias_point_count; ++i) {
        const double* slot = g_result.bias_points[i].slot;
        p1d_save_printf(file, "d %g %g %g\n", slot[P1D_BP_GATE_VOLTAGE], slot[P1D_BP_CONDUCTANCE],
                     slot[P1D_BP_GATE_CHARGE]);
    }
    if (!file.commit())
        P1D_ERROR(p1d_save_failure("Can't write iv file", file).c_str());
}
