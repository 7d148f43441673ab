// Optimiser problems built from input and output records.

#include <zp2d/dialogs/optimise/optimrecords.h>

#include <algorithm>

namespace Zp2d {

// Copies input and output records into the plain arrays `lmopt_run` works on, and frees them
// again. The problem owns the arrays until `lmopt_releaseproblem`, so each build needs one
// release; a run overwrites `start` and `measured`, not the caller's records.
void lmopt_buildproblem(LmoptProblem& problem, const double settings[kOptimUserSettingCount],
                        const OptimInput* inputs, int n, const OptimOutput* outputs, int m)
{
    // Negative counts allocate empty arrays, while `dims` keeps the raw values so that `lmopt_run`
    // can still answer -2.
    const int count = std::max(n, 0);
    const int outputCount = std::max(m, 0);
    problem.start = new double[count];
    problem.lower = new double[count];
    problem.upper = new double[count];
    for (int i = 0; i < count; ++i) {
        problem.start[i] = inputs[i].start;
        problem.lower[i] = inputs[i].lower;
        problem.upper[i] = inputs[i].upper;
    }
    problem.sensitivity = new double[count]();
    problem.measured = new double[outputCount];
    for (int j = 0; j < outputCount; ++j)
        problem.measured[j] = outputs[j].measured;
    // Zeroed because the loop fills only entries 1 to 15: 0 leaves the sensitivity analysis off,
    // 16 selects the ratio residual.
    problem.settings = new double[kLmoptSettingCount]();
    for (int k = 0; k < kOptimUserSettingCount; ++k)
        problem.settings[k + 1] = settings[k];
    problem.result = new double[kLmoptSettingCount];
    std::copy(problem.settings, problem.settings + kLmoptSettingCount, problem.result);
    problem.dims = new int32_t[3]{n, m, 0};
}

void lmopt_releaseproblem(LmoptProblem& problem)
{
    delete[] problem.settings;
    delete[] problem.result;
    delete[] problem.start;
    delete[] problem.lower;
    delete[] problem.upper;
    delete[] problem.measured;
    delete[] problem.dims;
    delete[] problem.sensitivity;
    // Null pointers make a second release harmless.
    problem = LmoptProblem();
}

} // namespace Zp2d
