#pragma once
// Adaptive simulated annealing: a global minimiser of a cost function of D
// bounded real (or integer) parameters. New states come from a
// temperature-dependent distribution around the last accepted state and are
// accepted by a Metropolis test against a separately annealed cost
// temperature; every run writes a complete log of itself (asa_log.h).

#include <string>

// One constant for every floor: ranges, temperatures, divisions.
constexpr double kAsaEps = 1e-18;
// Upper limit for exponents: 1 / kAsaEps.
constexpr double kAsaMaxDouble = 1 / kAsaEps;

// Exit codes of a run (exit_status).
enum AsaExitCode : int {
    // A run refused before it began: SEQUENTIAL_PARAMETERS not below D, or
    // D below 1. Nothing was evaluated; the log holds the reason.
    ASA_RUN_REFUSED = -1,
    NORMAL_EXIT = 0,
    P_TEMP_TOO_SMALL = 1,
    C_TEMP_TOO_SMALL = 2,
    COST_REPEATING = 3,
    TOO_MANY_INVALID_STATES = 4,
};

// The options of a run, in the order the log lists them. Flags are 0/1;
// arrays belong to the caller and have one element per parameter unless
// said otherwise. A fresh record is all cleared (asa_productionoptions puts
// the values production mode runs with).
struct AsaOptions {
    int LIMIT_ACCEPTANCES = 0;              // ends once exceeded; 0 no limit
    int LIMIT_GENERATED = 0;                // ends once exceeded; 0 no limit
    int LIMIT_INVALID_GENERATED_STATES = 0; // tries of one search for a valid state
    double ACCEPTED_TO_GENERATED_RATIO = 0; // below it the periodic test is forced
    double COST_PRECISION = 0;              // costs closer than this repeat
    int MAXIMUM_COST_REPEAT = 0;            // repeats that end the run; <= 0 never
    int NUMBER_COST_SAMPLES = 0;            // samples of the initial cost temperature
    double TEMPERATURE_RATIO_SCALE = 0;     // m of the temperature schedule
    double COST_PARAMETER_SCALE_RATIO = 0;  // factor of the cost schedule constant
    double TEMPERATURE_ANNEAL_SCALE = 0;    // n of the temperature schedule
    bool USER_INITIAL_COST_TEMP = false;
    double* user_cost_temperature = nullptr; // 1 element
    bool INCLUDE_INTEGER_PARAMETERS = false;
    bool USER_INITIAL_PARAMETERS = false;   // start from the caller's values
    int SEQUENTIAL_PARAMETERS = 0;          // -1 all at once; k >= 0 one at a time from k
    double INITIAL_PARAMETER_TEMPERATURE = 0;
    int RATIO_TEMPERATURE_SCALES = 0;
    double* user_temperature_ratio = nullptr;
    bool USER_INITIAL_PARAMETERS_TEMPS = false;
    double* user_parameter_temperature = nullptr;
    int TESTING_FREQUENCY_MODULUS = 0;      // acceptances between periodic tests (0 acts as 1)
    bool REANNEAL_COST = false;
    bool REANNEAL_PARAMETERS = false;
    double REANNEAL_RESCALE = 0;
    int MAXIMUM_REANNEAL_INDEX = 0;
    double DELTA_X = 0;                     // relative derivative increment
    bool DELTA_PARAMETERS = false;
    double* user_delta_parameter = nullptr;
    bool USER_TANGENTS = false;
    bool CURVATURE_0 = false;
    bool QUENCH_PARAMETERS = false;
    double* user_quench_param_scale = nullptr;
    bool QUENCH_COST = false;
    double* user_quench_cost_scale = nullptr; // 1 element
    std::string asa_out_file;               // log path, or "STDOUT"
};

// Puts every option that production mode sets to its value there (the
// limits, the schedule, user start values, sequential -1, the modulus 100,
// derivative increments from user_delta_parameter); the re-annealing and
// user-tangent flags, the arrays and the log path are left as they are.
void asa_productionoptions(AsaOptions& options);

// The cost function: called with the parameter vector and the other
// arguments of asa; returns the cost. The valid-state flag is 1 on entry;
// setting it to 0 rejects the state. Options it changes are read at the
// optimiser's next test. Values may lie outside their ranges during the
// derivative step.
using AsaCostFunction = double (*)(double* parameters, double* parameter_minimum, double* parameter_maximum,
                                   double* tangents, double* curvature, int* number_parameters,
                                   int* parameter_type, int* valid_state_generated_flag, int* exit_status,
                                   AsaOptions* options);
// The random source: a uniform value in [0, 1); the seed may be used.
using AsaRandomFunction = double (*)(int* seed);
// Run when a new best state is found, before it is logged.
using AsaEventsHook = void (*)();

// Minimises the cost and returns the final (best) cost; parameters hold the
// best state on return. tangents (D) and curvature (D x D, element (i, j) at
// i + j * D) are filled by the derivative step and must be zero-filled by
// the caller. parameter_type: negative real, positive integer, -2 and 2
// excluded from derivatives and re-annealing. The Metropolis test draws
// ktfstat_uniform(); the optimiser never seeds the generator.
double asa(AsaCostFunction cost, AsaRandomFunction random, int* seed, double* parameters,
           double* parameter_minimum, double* parameter_maximum, double* tangents, double* curvature,
           int* number_parameters, int* parameter_type, int* valid_state_generated_flag, int* exit_status,
           AsaOptions* options);

// The process-wide events hook (none at start).
void asa_seteventshook(AsaEventsHook hook);
