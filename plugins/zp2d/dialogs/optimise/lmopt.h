#pragma once
// Levenberg-Marquardt fitting of N bounded parameters so that M model outputs
// match M measured values. The model is reached only through callbacks, so
// the calibration and the synthesis share one optimiser. Working state lives
// for one run of `lmopt_run`; one run at a time in the process.

#include <cstdint>

// Settings and results are arrays of this many doubles with one layout.
constexpr int kLmoptSettingCount = 17;
using LmoptSettings = double[kLmoptSettingCount];
using LmoptResult = double[kLmoptSettingCount];

// Indices of the settings; a value of 0 or less (or not a number) takes the
// default given beside it, integers are truncated toward zero first.
enum LmoptSetting : int {
    LmoptSensitivitySwitch = 0, // 1 runs the sensitivity analysis; no default
    LmoptMaxTrials = 1,         // integer, 100
    LmoptGradientBound = 2,     // 1e-6
    LmoptSumSquaresChange = 3,  // 1e-11
    LmoptInitialDamping = 4,    // 0.1
    LmoptDampingMultiplier = 5, // 2
    LmoptDampingBound = 6,      // 1000
    LmoptCentralSwitch = 7,     // 0.1
    LmoptMaxJacobians = 8,      // integer, 100
    LmoptRmsBound = 9,          // percent, 1
    LmoptAverageBound = 10,     // percent, 1
    LmoptMaximumBound = 11,     // percent, 1
    LmoptMaxIterations = 12,    // integer, 4; -1 stays -1 (evaluation only)
    LmoptNoiseLevel = 13,       // 1e-18
    // 0.001; the reference of every ratio and the residual tolerance. Ratios
    // at or below 1e-8 count as within tolerance, so below about 1e-7 every
    // output would.
    LmoptNormalisation = 14,
    LmoptErrorCeiling = 15,     // 100
    LmoptResidualForm = 16,     // 0 ratio, 1 symmetric ratio, 2 logarithmic
};

// Indices of the run's figures in the result array.
enum LmoptFigure : int {
    LmoptTrialCount = 1,
    LmoptTwiceGradientNorm = 2,
    LmoptSumSquares = 3,
    LmoptDamping = 4,
    LmoptJacobianCount = 8,
    LmoptRmsError = 9,
    LmoptAverageError = 10,
    LmoptMaximumError = 11,
    LmoptIterationCount = 12,
    LmoptExitStatus = 13,
    LmoptSingularity = 14,
};

// Exit status of a run as the production-mode dialog shows it; 11 to 14 are
// the annealing optimiser's, 15 and 16 the callers' for lmopt_run's -1, -2.
enum LmoptStatus : int {
    LmoptStatusStopped = 0,
    LmoptStatusConverged = 1,
    LmoptStatusGradientSmall = 2,
    LmoptStatusWithinTolerance = 3,
    LmoptStatusDampingExceeded = 4,
    LmoptStatusTooManyTrials = 5,
    LmoptStatusTooManyJacobians = 6,
    LmoptStatusRmsReached = 7,
    LmoptStatusAverageReached = 8,
    LmoptStatusMaximumReached = 9,
    LmoptStatusIterationsReached = 10,
    LmoptStatusParameterTemperature = 11,
    LmoptStatusCostTemperature = 12,
    LmoptStatusCostRepeating = 13,
    LmoptStatusInvalidStates = 14,
    LmoptStatusMemory = 15,
    LmoptStatusInput = 16,
};

// Singularity codes of result entry 14.
constexpr int kLmoptSingularZero = 101;
constexpr int kLmoptSingularCycle = 102;

// Codes of the progress callback.
enum LmoptProgress : int {
    LmoptProgressTrialPoint = 0,    // a trial point is in the start array
    LmoptProgressSensitivities = 1, // the sensitivity array is filled
    LmoptProgressRunEnded = 2,
    LmoptProgressAccepted = 3,      // result entries 9 to 11 hold its errors
    LmoptProgressCheck = 4,         // the answer is the stop request
};

struct LmoptProblem {
    double* settings = nullptr; // LmoptSettings
    double* result = nullptr;   // LmoptResult, created as a copy of the settings
    // N start values. Every trial point is written here; after a run it holds
    // the last accepted point.
    double* start = nullptr;
    double* lower = nullptr;    // N lower bounds
    double* upper = nullptr;    // N upper bounds
    // M measured values; after a run (not evaluation-only) the model outputs
    // at the last accepted point.
    double* measured = nullptr;
    int32_t* dims = nullptr;      // N, M, 0
    double* sensitivity = nullptr; // N values or null; cleared at the start
};

using LmoptStartCallback = void (*)();
using LmoptProgressCallback = int (*)(int code);
using LmoptModelCallback = void (*)(const double* parameters, double* outputs);

// 0 when the run took place (status in result entry 13), -1 when its working
// memory cannot be had, -2 for bad input (N < 1, M < 0, no model callback,
// M = 0 outside evaluation-only mode, a missing array) and for a start while
// another run is active, which is left untouched. The start and progress
// callbacks may be null.
int lmopt_run(LmoptProblem* problem, LmoptStartCallback start, LmoptProgressCallback progress,
              LmoptModelCallback model);

// The text of a singularity code, empty for others.
const char* lmopt_singularitytext(int code);

// Cholesky factorisation in place of the packed lower triangle of an order-n
// symmetric matrix (row by row: element (i, j), j <= i, at i(i+1)/2 + j); the
// diagonal keeps the reciprocals of the factor's diagonal. False when the
// matrix counts as singular.
bool lmopt_cholesky(double* packed, int n);
// Solves the factorised system for the right-hand side b in place.
void lmopt_solve(const double* packed, int n, double* b);
