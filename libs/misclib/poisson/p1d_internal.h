#pragma once
// What the units of the Poisson solver share: the problem record, the
// process-wide settings and error state, and the operations one unit offers
// the others. Not for callers of the library: they use poisson.h.

#include <misclib/poisson/poisson.h>

#include <cstddef>
#include <string>

class DW_SaveFile;

// Physical constants used everywhere in the library.
constexpr double P1D_Q = 1.60218e-19;      // C
constexpr double P1D_K = 1.38066e-23;      // J/K
constexpr double P1D_EPS0 = 8.85418e-14;   // F/cm
constexpr double P1D_EPS_SI = 11.9 * P1D_EPS0;
constexpr double P1D_PI = 3.1415927;

// Region classes and contact kinds.
enum : int { P1D_INSULATOR = 0, P1D_SEMICONDUCTOR = 1, P1D_CONDUCTOR = -2 };
enum : int { P1D_GATE_CONTACT = 4, P1D_OHMIC_CONTACT = 5 };
// Node conduction types.
enum : int { P1D_TYPE_INSULATOR = 0, P1D_TYPE_CONDUCTOR = -2, P1D_TYPE_N = 1, P1D_TYPE_P = 2 };

// Impurity column codes read by initialisation.
enum : int {
    P1D_CODE_DONORS = 71,
    P1D_CODE_ACCEPTORS = 72,
    P1D_CODE_BORON = 151,
    P1D_CODE_PHOSPHORUS = 152,
    P1D_CODE_ARSENIC = 153,
    P1D_CODE_ANTIMONY = 154,
};

struct p1d_node {
    int point;
    int material;
    int region;
    double* impurities;
    int type;
    int sheet; // -1 for nodes outside semiconductors
    double interface_charge;
    double phi_n, phi_p;
    double Na, Nd, Na_ion, Nd_ion;
    double n, p, nie, dEg, psi;
    double mu_n, mu_p, sigma, field, sigma_n, sigma_p;
    double alpha_n, alpha_p, ionization_integral;
};

struct p1d_region {
    int cls;     // P1D_INSULATOR, P1D_SEMICONDUCTOR, P1D_CONDUCTOR
    int contact; // P1D_GATE_CONTACT or P1D_OHMIC_CONTACT
    int material;
    double eps, band_gap, ni, Nc, Nv;
    double affinity; // work function for conductors
};

struct p1d_stack {
    int points;
    double* x; // micrometres
    int node_count;
    p1d_node* nodes;
    int region_count;
    p1d_region* regions;
    int impurity_count;
    int* impurity_codes;
};

// Settings, reset by the library entry at every call.
extern int p1d_error_state; // 0 none, 1 error, 2 out of memory
extern int p1d_verbose;
extern p1d_print_function p1d_print;
extern int p1d_poly_is_metal;
extern int p1d_incomplete_ionization;
extern int p1d_fermi_dirac;
extern int p1d_field_mobility;
extern double p1d_gate_work_function;
extern double p1d_fixed_charge;
extern double p1d_ii_threshold_field;
extern double p1d_ii_beta_n, p1d_ii_beta_p;
extern double p1d_ii_an_low, p1d_ii_an_high, p1d_ii_bn_low, p1d_ii_bn_high;
extern double p1d_ii_ap_low, p1d_ii_ap_high, p1d_ii_bp_low, p1d_ii_bp_high;
// Ionisation integrals of the last equilibrium solve.
extern double p1d_iin, p1d_iip;

void p1d_reset_settings();

// Errors and allocation (physics). The file is the reporting source file.
void* p1d_alloc(size_t size, const char* file, int line);
void* p1d_alloc_array(long long count, size_t size, const char* file, int line);
char* p1d_strdup(const char* text, const char* file, int line);
void p1d_error(const char* message, const char* file, int line);
void p1d_fatal(const char* message, const char* file, int line);
#define P1D_ALLOC(count, type) static_cast<type*>(p1d_alloc_array((count), sizeof(type), __FILE__, __LINE__))
#define P1D_ERROR(message) p1d_error((message), __FILE__, __LINE__)
#define P1D_FATAL(message) p1d_fatal((message), __FILE__, __LINE__)

// The process-wide result object.
p1d_result* p1d_result_object();

// Materials and temperature (initialize).
void p1d_material_init(p1d_region* region, double T, double Vt);
bool p1d_dos_masses(double T, double* me, double* mh);
void p1d_initialize(p1d_stack* stack, double T, double* Vt);
double p1d_reference_potential(const p1d_stack* stack, double Vt);
// For every node the index of the semiconductor node that an ohmic contact
// conductor node touches (through a run of conductor nodes), or -1.
int* p1d_contacted_nodes(const p1d_stack* stack);

// Carrier physics (physics).
void p1d_band_gap_narrowing(const p1d_stack* stack, p1d_node* node, double Vt);
double p1d_ionized_density(double N, bool donor, double Vt);
void p1d_fermi_half(double eta, double* u, double* du);
void p1d_inverse_fermi_half(double u, double* eta, double* deta);
double p1d_degeneracy_factor(double u);
double p1d_fermi_equilibrium(double nie, double N, double Nc, double Nv, double* n, double* p);
void p1d_arora_coefficients(double T);
void p1d_node_transport(const p1d_stack* stack, p1d_node* node);
// Arora mobilities at total doping N (after p1d_arora_coefficients).
void p1d_low_field_mobility(double N, double* mu_n, double* mu_p);

// Linear algebra (mixed).
int p1d_tridiag_solve(const double* A, const double* B, const double* D, const double* R, double* x, int last,
                      double a, double b, double c, double d);

// Newton solves (solve, solvene).
void p1d_solve_equilibrium(p1d_stack* stack, double T, double Vt);
void p1d_solve_gate_bias(p1d_stack* stack, double Vt, double Vg, int bias_index);
struct p1d_newton_report {
    int iterations;
    double tolerance;
};
p1d_newton_report p1d_last_newton();
// The iteration shared by both solves: gate == false for equilibrium.
void p1d_newton(p1d_stack* stack, double Vt, bool gate, double Vg);
// Field of every node, and its transport quantities.
void p1d_node_fields(p1d_stack* stack);
// Width in centimetres of a node's box (half the distance of its neighbours).
double p1d_box_width(const p1d_stack* stack, int node);

// Structure texts (readksf, writeksf).
void p1d_read_structure_file(p1d_stack* stack, const char* path);
void p1d_parse_structure_text(p1d_stack* stack, const char* text);
void p1d_stack_from_old_structure(p1d_stack* stack, const misc_OldStructure* record);
void p1d_stack_to_old_structure(misc_OldStructure* record, const p1d_stack* stack);
void p1d_write_structure_file(const p1d_stack* stack, const char* path);

// Output files replace an existing file only once they are complete: the
// writers print onto a DW_SaveFile (a temporary beside the target) through
// p1d_save_printf, which keeps the first failed write's cause for commit().
// The caller's message, then the target and the cause ("... /d/a.iv: No
// space left on device").
void p1d_save_printf(DW_SaveFile& save, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string p1d_save_failure(const char* message, const DW_SaveFile& save);
void p1d_free_stack(p1d_stack* stack);

// Sweeps of modes 16 and 17 (interface).
void p1d_apply_biases(p1d_stack* stack, const p1d_bias_spec* spec, int step, int both_carriers);
void p1d_apply_bulk_bias(p1d_stack* stack, double Vb);
int p1d_copy_stack_to_result(const p1d_stack* stack, int points);
void p1d_gate_sweep(p1d_stack* stack, double Vt, double V0, double V1, int steps, const char* base, int write);
void p1d_extract_threshold(int steps);
void p1d_write_threshold_iv_file(const char* base);

// Bipolar analysis (bjt).
constexpr int P1D_BJT_CAPACITY = 300;
struct p1d_bipolar_mesh {
    int count, eb, cb, base;
    double x[P1D_BJT_CAPACITY], Nd[P1D_BJT_CAPACITY], Na[P1D_BJT_CAPACITY];
    double n_ref[P1D_BJT_CAPACITY], p_ref[P1D_BJT_CAPACITY], psi_ref[P1D_BJT_CAPACITY];
    double mu_n0[P1D_BJT_CAPACITY], mu_p0[P1D_BJT_CAPACITY];
    double n[P1D_BJT_CAPACITY], p[P1D_BJT_CAPACITY], psi[P1D_BJT_CAPACITY];
    double rc[P1D_BJT_CAPACITY];
    double Veb, Vcb;
    double Ien, Iep, Icn, Icp, Ibn, Ibp, Ie, Ib, Ic;
    double Rb, Q, Q0;
    double nie[P1D_BJT_CAPACITY], r[P1D_BJT_CAPACITY];
    double Bp[P1D_BJT_CAPACITY], Bm[P1D_BJT_CAPACITY];
    double dEg[P1D_BJT_CAPACITY], tau_n[P1D_BJT_CAPACITY], tau_p[P1D_BJT_CAPACITY];
};

int bjt_setup(const p1d_stack* stack, double T, p1d_bipolar* bipolar, p1d_bipolar_mesh* mesh);
int bjt_solve_equilibrium(p1d_bipolar* bipolar, p1d_bipolar_mesh* mesh);
int bjt_solve_bias(p1d_bipolar* bipolar, p1d_bipolar_mesh* mesh, double Veb, double Vcb);
void bjt_apply_bias(p1d_bipolar_mesh* mesh, double Veb, double Vcb);
int bjt_solve_poisson(p1d_bipolar* bipolar, p1d_bipolar_mesh* mesh, double* tolerance);
int bjt_solve_electrons(p1d_bipolar* bipolar, p1d_bipolar_mesh* mesh, double* tolerance);
int bjt_solve_holes(p1d_bipolar* bipolar, p1d_bipolar_mesh* mesh, double* tolerance);
double bjt_mobility(const p1d_bipolar* bipolar, const p1d_bipolar_mesh* mesh, int interval, bool electrons);
int bjt_band_gap_narrowing(double Nd, double Na, double ni, double Vt, double* nie, double* dEg);
double bjt_bernoulli(double x);
int bjt_extract_gummel_poon(p1d_bipolar* bipolar, p1d_bipolar_mesh* mesh);
int bjt_write_model_file(const p1d_bipolar* bipolar, const p1d_bipolar_mesh* mesh, const char* path);
int bjt_write_iv_file(const p1d_bipolar* bipolar, const char* path, int which);
