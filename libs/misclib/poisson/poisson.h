#pragma once
// The one-dimensional Poisson solver: one entry, solve_1d_poisson, that solves
// a stack of metal, insulator and semiconductor layers in equilibrium, under
// layer biases, over a gate-voltage sweep or as a bipolar transistor, and the
// records of the result it hands back. Plain procedural code over process-wide
// state: one solve at a time.

#include <cstdio>

struct misc_OldStructure;

// Attribute ids of solve_1d_poisson, each followed by one value of the type
// given; 0 ends the list.
enum p1d_attribute : int {
    P1D_END = 0,
    P1D_STRUCTURE_FILE = 1,        // const char*: structure text file
    P1D_STRUCTURE_TEXT = 2,        // const char*: structure text in memory
    P1D_OLD_STRUCTURE = 3,         // misc_OldStructure*: parsed structure (never freed here)
    P1D_OUTPUT_NAME = 4,           // const char*: base name of every output file
    P1D_WRITE_STRUCTURES = 5,      // int: write structure files / bipolar model files
    P1D_WRITE_IV = 6,              // int: write IV files
    P1D_SOLVED_STRUCTURE = 7,      // misc_OldStructure**: receives the solved stack (caller frees)
    P1D_POLY_IS_METAL = 8,         // int
    P1D_INCOMPLETE_IONIZATION = 9, // int
    P1D_FERMI_DIRAC = 10,          // int
    P1D_FIELD_MOBILITY = 11,       // int
    P1D_TEMPERATURE = 12,          // double, K
    P1D_GATE_WORK_FUNCTION = 13,   // double, eV (0 = material default)
    P1D_PRINT = 14,                // p1d_print_function (null keeps the installed one)
    P1D_MODE_EQUILIBRIUM = 15,     // int
    P1D_MODE_LAYER_BIAS = 16,      // int
    P1D_MODE_GATE_SWEEP = 17,      // int
    P1D_MODE_BIPOLAR = 18,         // int
    P1D_FIXED_CHARGE = 19,         // double, cm^-2
    P1D_GATE_FIRST = 20,           // double, V
    P1D_BULK_BIAS = 21,            // double, V
    P1D_GATE_LAST = 22,            // double, V
    P1D_GATE_STEPS = 23,           // int
    P1D_THRESHOLD_CARRIER = 24,    // int: 0 electrons, 1 holes
    P1D_BIAS_SPEC = 25,            // p1d_bias_spec*
    P1D_II_THRESHOLD_FIELD = 26,   // double, V/cm
    P1D_II_BETA_N = 27,
    P1D_II_BETA_P = 28,
    P1D_II_AN_LOW = 29,
    P1D_II_AN_HIGH = 30,
    P1D_II_BN_LOW = 31,
    P1D_II_BN_HIGH = 32,
    P1D_II_AP_LOW = 33,
    P1D_II_AP_HIGH = 34,
    P1D_II_BP_LOW = 35,
    P1D_II_BP_HIGH = 36,
    P1D_BJT_TAU_N0 = 37,           // double, s
    P1D_BJT_TAU_P0 = 38,           // double, s
    P1D_BJT_AUGER_N = 39,          // double, cm^6/s
    P1D_BJT_AUGER_P = 40,          // double, cm^6/s
    P1D_BJT_NSRH_N = 41,           // double, cm^-3
    P1D_BJT_NSRH_P = 42,           // double, cm^-3
    P1D_BJT_RESERVED_1 = 43,       // double, kept in the record only
    P1D_BJT_RESERVED_2 = 44,       // double, kept in the record only
    P1D_BJT_RB_DIVISOR = 45,       // double
    P1D_BJT_BASE_WIDTH = 46,       // double, micrometres
    P1D_BJT_RESERVED_3 = 47,       // double, kept in the record only
    P1D_BJT_RB_CORRECTION = 48,    // int
    P1D_BOTH_CARRIER_CONTACT = 49, // int
    P1D_ATTRIBUTE_LAST = 49,
};

// Mode numbers kept in p1d_result::mode.
enum : int {
    P1D_EQUILIBRIUM = 15,
    P1D_LAYER_BIAS_SWEEP = 16,
    P1D_GATE_SWEEP = 17,
    P1D_BIPOLAR = 18,
};

typedef int (*p1d_print_function)(const char* format, ...);

// One impurity or bias value of a layer (an index into the result's layer list).
struct p1d_bias_entry {
    int layer;
    double value;
};

struct p1d_bias_spec {
    int bias_count;
    p1d_bias_entry* biases;
    int charge_count;
    p1d_bias_entry* charges; // sheet charge densities, cm^-2
    int swept_layer;
    double step;             // V per step
    int step_count;          // the sweep has step_count + 1 steps
};

// Layer kinds of p1d_layer::kind.
enum : int { P1D_LAYER_CONDUCTOR = 1, P1D_LAYER_SEMICONDUCTOR = 2, P1D_LAYER_INSULATOR = 3 };

struct p1d_layer {
    int region;
    int material;
    int sheet;  // -1 unless a semiconductor
    int type;   // 1 n-type, 2 p-type, 0 otherwise
    int kind;   // P1D_LAYER_*
    double sheet_resistance;
    double electron_sheet_resistance;
    double hole_sheet_resistance;
    double sheet_conductance;
    double electron_sheet_conductance;
    double hole_sheet_conductance;
};

struct p1d_sheet {
    double resistance;
    double conductance;
    double electron_conductance;
    double hole_conductance;
};

// Slots of p1d_bias_point::slot (the tenth slot is node_values).
enum : int {
    P1D_BP_GATE_VOLTAGE = 0,  // mode 17
    P1D_BP_GATE_CHARGE = 1,   // mode 17: gate charge, then the capacitance |dQ/dV|
    P1D_BP_CONDUCTANCE = 2,   // mode 17: channel conductance, S
    P1D_BP_TOP_CAP = 3,       // mode 16, F/cm^2
    P1D_BP_TOP_FIELD = 4,     // mode 16, V/cm
    P1D_BP_BOTTOM_CAP = 5,    // mode 16, F/cm^2
    P1D_BP_BOTTOM_FIELD = 6,  // mode 16, V/cm
    P1D_BP_IIN = 7,           // mode 16
    P1D_BP_IIP = 8,           // mode 16
    P1D_BP_SLOTS = 9,
};

// Values per node of p1d_bias_point::node_values, in this order.
enum : int {
    P1D_NV_N = 0, P1D_NV_P, P1D_NV_NIE, P1D_NV_DEG, P1D_NV_PSI,
    P1D_NV_MU_N, P1D_NV_MU_P, P1D_NV_SIGMA, P1D_NV_FIELD,
    P1D_NV_COUNT = 9,
};

struct p1d_bias_point {
    double slot[P1D_BP_SLOTS];
    double* node_values; // mode 17: P1D_NV_COUNT doubles per node
};

struct p1d_result_node {
    int point;
    int material;
    double* impurities; // one per impurity code
    double Na;
    double Nd;
};

// Gummel-Poon parameters in p1d_bipolar::parameters, in this order.
enum : int {
    P1D_GP_BF = 0, P1D_GP_NF, P1D_GP_IS, P1D_GP_NE, P1D_GP_ISE, P1D_GP_CJE, P1D_GP_VJE, P1D_GP_MJE,
    P1D_GP_RB, P1D_GP_RBM, P1D_GP_IRB, P1D_GP_TF, P1D_GP_CJC, P1D_GP_VJC, P1D_GP_MJC, P1D_GP_IKF,
    P1D_GP_IKR, P1D_GP_NR, P1D_GP_BR, P1D_GP_ISC, P1D_GP_NC, P1D_GP_TR,
    P1D_GP_COUNT = 22,
};

// Sweep block of the bipolar record: at most 50 points, the voltages first
// (forward: Veb in 0..49 and the fixed Vcb in 50; reverse: the fixed Veb in 0
// and Vcb in 1..50), then one run of 50 per quantity.
enum : int {
    P1D_SWEEP_MAX_POINTS = 50,
    P1D_SWEEP_IE = 51,
    P1D_SWEEP_IC = 101,
    P1D_SWEEP_IB = 151,
    P1D_SWEEP_RB = 201,
    P1D_SWEEP_C = 251,
    P1D_SWEEP_GAIN = 301,
    P1D_SWEEP_DQ = 351,
    P1D_SWEEP_TAU = 401,
    P1D_SWEEP_BLOCK = 451,
};

struct p1d_bipolar {
    int type; // 1 NPN, 2 PNP
    double offset, Xje, Xjc, Xjb, Xtot; // micrometres
    double T, ni, Vt, Eg, Nc, Nv, eps;
    double tau_n0, tau_p0, Nsrh_n, Nsrh_p, C_n, C_p;
    double vsat_n, vsat_p;
    int rb_correction;
    double rb_divisor;
    double base_width;
    double reserved1, reserved2, reserved3;
    char* model_name;
    int model_files;
    char* iv_name;
    int iv_files;
    int forward_count;
    double forward[P1D_SWEEP_BLOCK];
    int reverse_count;
    double reverse[P1D_SWEEP_BLOCK];
    double parameters[P1D_GP_COUNT];
};

struct p1d_result {
    int mode;
    int impurity_count;
    int* impurity_codes;
    int point_count;
    double* coordinates;
    int node_count;
    p1d_result_node* nodes;
    int layer_count;
    p1d_layer* layers;
    int sheet_count;
    p1d_sheet* sheets;
    int bias_point_count; // mode 16 leaves it 0: its caller knows the step count
    p1d_bias_point* bias_points;
    int device_type;      // 1 n-channel MOS, 2 p-channel MOS, 0 or -1 otherwise
    int threshold_carrier;
    double threshold_voltage;
    p1d_bipolar* bipolar;
};

// Runs one solve described by (id, value) pairs ending with 0. Returns the
// process-wide result, valid until the next call or p1d_free_result, or null.
p1d_result* solve_1d_poisson(int id, ...);

// Frees everything the result owns and zeroes it; harmless on a cleared one.
void p1d_free_result(p1d_result* result);

// Whether the last solve reported an error: a structure or IV file it could
// not write leaves its result valid, but the caller must not call it done.
bool p1d_last_solve_failed();
