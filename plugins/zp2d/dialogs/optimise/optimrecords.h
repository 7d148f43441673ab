#pragma once
// The optimiser's input and output records that the calibration and the
// synthesis fill, and the widget-free core of turning them, with the fifteen
// user settings, into an optimiser problem (the optimiser setup dialog hands
// its values to it).

#include <zp2d/dialogs/optimise/lmopt.h>

#include <QString>

namespace Zp2d {

// One parameter of a run: a technology input with its range and start.
struct OptimInput {
    QString name;
    double lower = 0.0;
    double upper = 0.0;
    double start = 0.0;
};

// One output of a run with the value it should reach.
struct OptimOutput {
    QString name;
    double measured = 0.0;
};

// The synthesis knows them by these names.
using SynthInput = OptimInput;
using SynthTarget = OptimOutput;

// The user settings feed LmoptSettings entries 1 to 15 in this order.
constexpr int kOptimUserSettingCount = 15;

// Fills the problem with new arrays (array new): start, lower, upper and a
// sensitivity array of N, measured of M, settings and result of 17 (entry 0
// and 16 zero, 1 to 15 the user settings) and dims {N, M, 0}. Arrays the
// record held before are not released.
void lmopt_buildproblem(LmoptProblem& problem, const double settings[kOptimUserSettingCount],
                        const OptimInput* inputs, int n, const OptimOutput* outputs, int m);

// Releases every array of the problem and clears the record.
void lmopt_releaseproblem(LmoptProblem& problem);

} // namespace Zp2d
