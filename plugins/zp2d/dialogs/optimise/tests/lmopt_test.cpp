// The Levenberg-Marquardt optimiser against problems whose minimum is known
// independently, and its stop rules one by one. Its residuals are relative
// (output / measured - 1), so every fit here is a least-squares problem
// weighted by 1 / measured^2, and the references solve that problem.

#include <zp2d/dialogs/optimise/lmopt.h>
#include <zp2d/dialogs/optimise/optimrecords.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Model = std::function<void(const double*, double*)>;

// What the callbacks saw during one run.
struct Record {
    Model model;
    int modelCalls = 0;
    int startCalls = 0;
    int answerToCheck = 0;
    int checksBeforeStop = -1; // answer 1 to the check after this many
    int checks = 0;
    std::vector<int> codes;
    std::vector<std::vector<double>> trialPoints;
    std::vector<double> dampingAtAcceptance;
    std::vector<std::vector<double>> sensitivities;
    std::vector<std::vector<double>> acceptedPoints;
    // The callbacks read the live problem through this pointer during a run, so it has to outlive
    // the call to lmopt_run.
    LmoptProblem* problem = nullptr;
    int n = 0;
    // Optional hook, run inside each model call once the outputs are written. The re-entry test
    // starts its nested run from here.
    std::function<void()> duringModel;
};

// The optimiser's callbacks carry no context argument, so they find their record through this
// global. Fit::run sets it, and a nested run has to put the outer record back.
Record* g_record = nullptr;

void modelThunk(const double* p, double* y)
{
    ++g_record->modelCalls;
    g_record->model(p, y);
    if (g_record->duringModel)
        g_record->duringModel();
}

void startThunk()
{
    ++g_record->startCalls;
}

int progressThunk(int code)
{
    Record& r = *g_record;
    r.codes.push_back(code);
    const LmoptProblem& p = *r.problem;
    // The optimiser keeps changing the start array during the run, so each point is copied out at
    // the moment it is reported.
    if (code == LmoptProgressTrialPoint)
        r.trialPoints.emplace_back(p.start, p.start + r.n);
    if (code == LmoptProgressAccepted) {
        r.dampingAtAcceptance.push_back(p.result[LmoptDamping]);
        r.acceptedPoints.emplace_back(p.start, p.start + r.n);
    }
    if (code == LmoptProgressSensitivities && p.sensitivity)
        r.sensitivities.emplace_back(p.sensitivity, p.sensitivity + r.n);
    if (code == LmoptProgressCheck) {
        ++r.checks;
        // A count of 0 or more overrides answerToCheck. With 3, the first three checks answer 0
        // and the fourth answers 1, which asks for a stop.
        if (r.checksBeforeStop >= 0)
            return r.checks > r.checksBeforeStop ? 1 : 0;
        return r.answerToCheck;
    }
    return 0;
}

// A problem with its arrays and settings, tuned to run to convergence: every
// error bound tiny, generous limits, and a residual tolerance of 1e-7.
struct Fit {
    std::vector<double> start, lower, upper, measured, sensitivity;
    double settings[kLmoptSettingCount] = {};
    double result[kLmoptSettingCount] = {};
    int32_t dims[3] = {0, 0, 0};
    LmoptProblem problem;
    Record record;
    bool withSensitivity = false;

    Fit()
    {
        // Entries not set here stay 0. The tiny error bounds keep the RMS, average and maximum
        // rules from ending a run before it has converged.
        settings[LmoptMaxTrials] = 2000;
        settings[LmoptMaxJacobians] = 2000;
        settings[LmoptMaxIterations] = 500;
        settings[LmoptRmsBound] = 1e-12;
        settings[LmoptAverageBound] = 1e-12;
        settings[LmoptMaximumBound] = 1e-12;
        settings[LmoptNormalisation] = 1e-7;
    }

    int run(Model model, int n = -1, int m = -1)
    {
        // The result array starts as a copy of the settings, so an entry the run never writes
        // still shows its setting. Several tests rely on that.
        std::copy(settings, settings + kLmoptSettingCount, result);
        dims[0] = n >= 0 ? n : int(start.size());
        dims[1] = m >= 0 ? m : int(measured.size());
        sensitivity.assign(start.size(), -7.0);
        // The pointers are set on every run rather than in the constructor, because a Fit is
        // returned by value and its vectors are reassigned between construction and use. Pointers
        // taken earlier could refer to another object or to freed storage.
        problem.settings = settings;
        problem.result = result;
        problem.start = start.data();
        problem.lower = lower.data();
        problem.upper = upper.data();
        problem.measured = measured.empty() ? nullptr : measured.data();
        problem.dims = dims;
        problem.sensitivity = withSensitivity ? sensitivity.data() : nullptr;
        record.model = std::move(model);
        record.problem = &problem;
        // The real array length, not the n handed to the optimiser, so the callbacks never copy
        // past the end of start.
        record.n = int(start.size());
        g_record = &record;
        // Returns 0 when the run took place and -2 when it was refused. After a fit, start holds
        // the solution and measured the model outputs, so the input data is gone.
        return lmopt_run(&problem, startThunk, progressThunk, modelThunk);
    }

    int status() const { return int(result[LmoptExitStatus]); }
};

// Solves a small dense system (row-major, n x n) by elimination.
std::vector<double> solveDense(std::vector<double> a, std::vector<double> b)
{
    // There is no pivoting, so every pivot must be non-zero. That holds for the symmetric positive
    // definite matrices solved here. Both arguments are taken by value because the elimination
    // overwrites them.
    const int n = int(b.size());
    for (int k = 0; k < n; ++k)
        for (int i = k + 1; i < n; ++i) {
            const double f = a[std::size_t(i * n + k)] / a[std::size_t(k * n + k)];
            for (int j = k; j < n; ++j)
                a[std::size_t(i * n + j)] -= f * a[std::size_t(k * n + j)];
            b[std::size_t(i)] -= f * b[std::size_t(k)];
        }
    std::vector<double> x(b.size());
    // Back substitution has to run from the last row upwards, since each row needs the unknowns to
    // its right.
    for (int i = n - 1; i >= 0; --i) {
        double s = b[std::size_t(i)];
        for (int j = i + 1; j < n; ++j)
            s -= a[std::size_t(i * n + j)] * x[std::size_t(j)];
        x[std::size_t(i)] = s / a[std::size_t(i * n + i)];
    }
    return x;
}

// ---- linear least squares

constexpr int kRows = 6;
constexpr int kColumns = 3;
const double kMatrix[kRows][kColumns] = {
    {1.0, 0.5, 0.2}, {0.3, 1.2, 0.4}, {0.8, 0.1, 1.0}, {0.2, 0.9, 0.7}, {1.1, 0.3, 0.6}, {0.5, 0.5, 0.5},
};
// Kept apart from Fit::measured, which a run overwrites, so the tests can still compute references
// from the original data afterwards.
const std::vector<double> kMeasured = {2.3, 2.1, 3.5, 2.5, 3.2, 2.2};

void linear(const double* p, double* y)
{
    for (int r = 0; r < kRows; ++r) {
        y[r] = 0;
        for (int c = 0; c < kColumns; ++c)
            y[r] += kMatrix[r][c] * p[c];
    }
}

// The weighted normal equations over the free columns, the others fixed.
std::vector<double> normalEquations(const std::vector<double>& measured, const std::vector<double>& fixed)
{
    // NaN in fixed marks a column as free. For {1.2, NAN, NAN} the list becomes {1, 2} and a 2 x 2
    // system is solved.
    std::vector<int> columns;
    for (int c = 0; c < kColumns; ++c)
        if (std::isnan(fixed[std::size_t(c)]))
            columns.push_back(c);
    const int n = int(columns.size());
    std::vector<double> a(std::size_t(n * n), 0.0), b(std::size_t(n), 0.0);
    for (int r = 0; r < kRows; ++r) {
        // The squared relative residual (y / h - 1)^2 equals (y - h)^2 / h^2, which is where the
        // weight comes from. For the first row it is 1 / 2.3^2, about 0.189.
        const double w = 1 / (measured[std::size_t(r)] * measured[std::size_t(r)]);
        // The share of the fixed columns moves to the right-hand side, leaving a target that the
        // free columns alone have to meet.
        double target = measured[std::size_t(r)];
        for (int c = 0; c < kColumns; ++c)
            if (!std::isnan(fixed[std::size_t(c)]))
                target -= kMatrix[r][c] * fixed[std::size_t(c)];
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                a[std::size_t(i * n + j)] += w * kMatrix[r][columns[std::size_t(i)]] * kMatrix[r][columns[std::size_t(j)]];
            b[std::size_t(i)] += w * kMatrix[r][columns[std::size_t(i)]] * target;
        }
    }
    const std::vector<double> x = solveDense(a, b);
    // Starting from a copy of fixed keeps the held values in place; only the NaN entries are
    // replaced by the solution.
    std::vector<double> full = fixed;
    for (int i = 0; i < n; ++i)
        full[std::size_t(columns[std::size_t(i)])] = x[std::size_t(i)];
    return full;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double relative)
{
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep the loop
    // from reading past the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    // The tolerance is relative for wanted values above 1 in size and absolute below that. A
    // parameter near 0 would otherwise be allowed almost no error.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], relative * std::max(std::fabs(want[i]), 1.0)) << "parameter " << i;
}

Fit linearFit()
{
    // Returning the Fit by value is fine because it holds no pointers into itself until run sets
    // them.
    Fit f;
    f.start = {1, 1, 1};
    f.lower = {0.01, 0.01, 0.01};
    f.upper = {10, 10, 10};
    f.measured = kMeasured;
    return f;
}

TEST(LmoptFit, LinearLeastSquaresMatchesTheNormalEquations)
{
    Fit f = linearFit();
    ASSERT_EQ(f.run(linear), 0);
    EXPECT_EQ(f.status(), LmoptStatusConverged);
    const std::vector<double> want = normalEquations(kMeasured, {NAN, NAN, NAN});
    expectNear(f.start, want, 1e-6);
    // The measured array now holds the model at the solution.
    std::vector<double> y(kRows);
    linear(want.data(), y.data());
    expectNear(f.measured, y, 1e-6);
    EXPECT_EQ(f.record.startCalls, 1);
    EXPECT_EQ(f.record.codes.back(), LmoptProgressRunEnded);
}

TEST(LmoptFit, EveryResidualFormFindsAnExactSolution)
{
    const std::vector<double> truth = {1.7, 0.4, 2.9};
    std::vector<double> exact(kRows);
    linear(truth.data(), exact.data());
    for (int form : {0, 1, 2, 9}) {
        Fit f = linearFit();
        // With exact data the residuals vanish at the true parameters whatever their form or
        // weighting, so every form must arrive at the same point. Noisy data would give each form
        // its own optimum.
        f.measured = exact;
        f.settings[LmoptResidualForm] = form;
        ASSERT_EQ(f.run(linear), 0);
        expectNear(f.start, truth, 1e-5);
        // Which stop rule fires first may depend on the form, so the status is not pinned to one
        // value.
        EXPECT_GE(f.status(), 1) << "form " << form;
    }
}

// y = a exp(-t / tau) + b at t = 0 .. 9.
constexpr int kDecayPoints = 10;
void decay(const double* p, double* y)
{
    // p[1] divides the time and must not reach 0; the test keeps it at 0.1 or more through its
    // lower bound.
    for (int t = 0; t < kDecayPoints; ++t)
        y[t] = p[0] * std::exp(-t / p[1]) + p[2];
}

// Gauss-Newton with the analytic Jacobian on the weighted problem.
std::vector<double> decayReference(const std::vector<double>& measured, std::vector<double> p)
{
    // The steps are undamped, which is acceptable only because the caller starts at the true
    // parameters, close to the optimum even for the noisy data.
    for (int iteration = 0; iteration < 100; ++iteration) {
        std::vector<double> a(9, 0.0), b(3, 0.0);
        for (int t = 0; t < kDecayPoints; ++t) {
            const double e = std::exp(-t / p[1]);
            const double h = measured[std::size_t(t)];
            const double r = (p[0] * e + p[2] - h) / h;
            // The derivatives of the relative residual by a, tau and b, each divided by the
            // measured value h. At t = 0 the one by tau is 0.
            const double j[3] = {e / h, p[0] * e * t / (p[1] * p[1]) / h, 1 / h};
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 3; ++k)
                    a[std::size_t(i * 3 + k)] += j[i] * j[k];
                // The minus sign puts the negative gradient on the right-hand side, so the solved
                // step is added to p below.
                b[std::size_t(i)] -= j[i] * r;
            }
        }
        const std::vector<double> step = solveDense(a, b);
        for (int i = 0; i < 3; ++i)
            p[std::size_t(i)] += step[std::size_t(i)];
    }
    return p;
}

TEST(LmoptFit, ExponentialDecay)
{
    const std::vector<double> truth = {2, 1.5, 0.5};
    std::vector<double> exact(kDecayPoints);
    decay(truth.data(), exact.data());
    // Exact data, then the same with a fixed pattern of 2 % errors.
    std::vector<double> noisy = exact;
    // These errors leave residuals that no parameters can remove, so the optimum moves away from
    // the true values and the reference has to be computed.
    const double pattern[kDecayPoints] = {0.02, -0.015, 0.01, -0.02, 0.005, 0.018, -0.012, 0.0, -0.008, 0.015};
    for (int t = 0; t < kDecayPoints; ++t)
        noisy[std::size_t(t)] *= 1 + pattern[t];
    for (const std::vector<double>& data : {exact, noisy}) {
        Fit f;
        f.start = {1, 1, 1};
        f.lower = {0.1, 0.1, 0};
        f.upper = {10, 10, 5};
        f.measured = data;
        ASSERT_EQ(f.run(decay), 0);
        expectNear(f.start, decayReference(data, truth), 1e-4);
    }
}

TEST(LmoptFit, RosenbrockValley)
{
    // Residuals 0.1 (y - x^2) and 0.01 (1 - x) on measured values 1.
    Fit f;
    // The start lies across the curved valley from the solution. There the outputs are 1 + 0.1 *
    // (1 - 1.44) = 0.956 and 1 + 0.01 * 2.2 = 1.022.
    f.start = {-1.2, 1};
    f.lower = {-2, -1};
    f.upper = {2, 3};
    f.measured = {1, 1};
    ASSERT_EQ(f.run([](const double* p, double* y) {
        y[0] = 1 + 0.1 * (p[1] - p[0] * p[0]);
        y[1] = 1 + 0.01 * (1 - p[0]);
    }),
              0);
    expectNear(f.start, {1, 1}, 1e-3);
    // Following the curve takes several accepted steps; a run that finished in a few would not
    // have exercised it.
    EXPECT_GT(f.result[LmoptIterationCount], 5);
}

// ---- bounds

TEST(LmoptBounds, AnActiveBoundHoldsItsParameterAtTheConstrainedOptimum)
{
    const std::vector<double> free = normalEquations(kMeasured, {NAN, NAN, NAN});
    const double bound = 1.2;
    // If the free optimum were not above the bound, the bound would have no effect and the test
    // would prove nothing.
    ASSERT_GT(free[0], bound);
    const std::vector<double> want = normalEquations(kMeasured, {bound, NAN, NAN});
    // The bound is active: the objective still falls toward larger p0 there.
    double slope = 0;
    std::vector<double> y(kRows);
    linear(want.data(), y.data());
    // The derivative by p0 of the sum of ((y - h) / h)^2, taken at the constrained optimum.
    for (int r = 0; r < kRows; ++r)
        slope += 2 * (y[std::size_t(r)] - kMeasured[std::size_t(r)]) / (kMeasured[std::size_t(r)] * kMeasured[std::size_t(r)]) * kMatrix[r][0];
    ASSERT_LT(slope, 0);

    Fit f = linearFit();
    f.upper[0] = bound;
    ASSERT_EQ(f.run(linear), 0);
    EXPECT_NEAR(f.start[0], bound, 1e-12);
    expectNear(f.start, want, 1e-6);
    // Every trial has to respect the bounds, not just the final point, since the model may be
    // undefined outside them. The tiny factor allows for one rounding error.
    for (const std::vector<double>& p : f.record.trialPoints) {
        EXPECT_LE(p[0], bound * (1 + 1e-15));
        EXPECT_GE(p[1], 0.01);
    }
}

TEST(LmoptBounds, AStepPastABoundIsShortenedForEveryParameter)
{
    // The first full step of the unbounded run, then a bound at 40 % of it.
    Fit wide = linearFit();
    wide.settings[LmoptMaxIterations] = 1;
    ASSERT_EQ(wide.run(linear), 0);
    ASSERT_GE(wide.record.trialPoints.size(), 2u);
    // The first trial point is the start as evaluated and the second is the result of the first
    // step, so their difference is the full, unshortened step.
    const std::vector<double> first = wide.record.trialPoints[0];
    const std::vector<double> full = wide.record.trialPoints[1];
    const double bound = first[2] + 0.4 * (full[2] - first[2]);
    ASSERT_GT(full[2], bound);

    Fit f = linearFit();
    f.upper[2] = bound;
    ASSERT_EQ(f.run(linear), 0);
    const std::vector<double> shortened = f.record.trialPoints.at(1);
    EXPECT_NEAR(shortened[2], bound, 1e-12);
    // All parameters shrink by the same factor of 0.4, so the step keeps its direction. Clipping
    // only the third would leave the other two at their full step.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(shortened[std::size_t(i)], first[std::size_t(i)] + 0.4 * (full[std::size_t(i)] - first[std::size_t(i)]), 1e-9);
    // Accepted, so the parameter stays on its bound from then on.
    ASSERT_FALSE(f.record.acceptedPoints.empty());
    EXPECT_EQ(f.record.acceptedPoints[0], shortened);
    for (std::size_t k = 1; k < f.record.trialPoints.size(); ++k)
        EXPECT_NEAR(f.record.trialPoints[k][2], bound, 1e-12) << "trial " << k;
    EXPECT_NEAR(f.start[2], bound, 1e-12);
}

TEST(LmoptBounds, StartPointsAreMovedInsideTheirBounds)
{
    struct Case {
        double start, lower, upper, normalisation, firstTrial;
    };
    // Traced by the numbers: 10 moves by 0.01 to 9.99 and -3 by 0.003 to -2.997, each a thousandth
    // of the distance between its bounds. In the last row the start 2 already lies inside -5 to 5
    // and is not moved.
    const Case cases[] = {
        {0, -1, 1, 0.001, 0.002},  // scale (upper - lower) / 1000
        {10, 0, 10, 0.001, 9.99},  // start on the upper bound
        {0, 0, 10, 0.001, 0.01},   // start 0 on the lower bound
        {-3, -3, 0, 0.001, -2.997},
        {2, 5, -5, 0.001, 2},      // bounds in the wrong order are swapped
    };
    for (const Case& c : cases) {
        Fit f;
        f.settings[LmoptNormalisation] = c.normalisation;
        f.settings[LmoptMaxIterations] = 1;
        f.start = {c.start};
        f.lower = {c.lower};
        f.upper = {c.upper};
        f.measured = {1};
        ASSERT_EQ(f.run([](const double* p, double* y) { y[0] = 1 + 0.1 * p[0]; }), 0);
        ASSERT_FALSE(f.record.trialPoints.empty());
        EXPECT_NEAR(f.record.trialPoints[0][0], c.firstTrial, 1e-12) << "start " << c.start;
        for (const std::vector<double>& p : f.record.trialPoints) {
            // min and max are needed because one case passes its bounds in the wrong order.
            EXPECT_GE(p[0], std::min(c.lower, c.upper));
            EXPECT_LE(p[0], std::max(c.lower, c.upper));
        }
    }
}

TEST(LmoptBounds, AParameterWithoutRoomStaysOnItsBound)
{
    Fit f = linearFit();
    f.start = {1, 1, 2.2};
    // Equal bounds leave no interior to move the start into, so the parameter has to act as a
    // constant while the other two are still fitted.
    f.lower[2] = 2.2;
    f.upper[2] = 2.2;
    ASSERT_EQ(f.run(linear), 0);
    for (const std::vector<double>& p : f.record.trialPoints)
        EXPECT_NEAR(p[2], 2.2, 1e-12);
    expectNear(f.start, normalEquations(kMeasured, {NAN, NAN, 2.2}), 1e-6);
}

// ---- settings, statuses and stop rules

TEST(LmoptSettings, DefaultsReplaceValuesOfZeroOrLessAfterTruncation)
{
    // 0.5 trials truncates to 0 and becomes 100; 3.9 truncates to 3.
    for (double trials : {0.5, 3.9}) {
        Fit f = linearFit();
        f.settings[LmoptMaxTrials] = trials;
        ASSERT_EQ(f.run(linear), 0);
        // With 100 trials allowed the fit has room to converge, while a limit of 3 cuts it short.
        // The two statuses therefore show which limit was in force.
        if (trials < 1) {
            EXPECT_EQ(f.status(), LmoptStatusConverged);
        } else {
            EXPECT_EQ(f.status(), LmoptStatusTooManyTrials);
            EXPECT_EQ(f.result[LmoptTrialCount], 3);
        }
    }
    // Setting 12 of 0 becomes 4 accepted iterations.
    Fit f = linearFit();
    f.settings[LmoptMaxIterations] = 0;
    f.settings[LmoptNormalisation] = 0.001;
    // A distant start keeps the fit from converging within the four iterations allowed by default,
    // so the iteration rule is the one that ends it.
    f.start = {5, 5, 5};
    ASSERT_EQ(f.run(linear), 0);
    EXPECT_EQ(f.status(), LmoptStatusIterationsReached);
    EXPECT_EQ(f.result[LmoptIterationCount], 4);
    // The figures' entries: 5, 6, 7 and 0 stay 0, 15 and 16 keep the settings.
    for (int i : {0, 5, 6, 7})
        EXPECT_EQ(f.result[i], 0) << "entry " << i;
    EXPECT_EQ(f.result[LmoptErrorCeiling], f.settings[LmoptErrorCeiling]);
}

TEST(LmoptStatus, EachStopRuleEndsTheRunWithItsStatus)
{
    struct Case {
        const char* name;
        int setting;
        double value;
        int status;
    };
    // The RMS and maximum figures are percentages, so a bound of 100 is easily met. The Jacobian
    // limit counts columns rather than whole matrices: one pass over three parameters uses up 3.
    const Case cases[] = {
        {"rms", LmoptRmsBound, 100, LmoptStatusRmsReached},
        {"average", LmoptAverageBound, 100, LmoptStatusAverageReached},
        {"maximum", LmoptMaximumBound, 100, LmoptStatusMaximumReached},
        {"iterations", LmoptMaxIterations, 1, LmoptStatusIterationsReached},
        {"trials", LmoptMaxTrials, 2, LmoptStatusTooManyTrials},
        {"jacobians", LmoptMaxJacobians, 3, LmoptStatusTooManyJacobians},
    };
    for (const Case& c : cases) {
        Fit f = linearFit();
        f.settings[c.setting] = c.value;
        ASSERT_EQ(f.run(linear), 0);
        EXPECT_EQ(f.status(), c.status) << c.name;
        EXPECT_EQ(f.result[LmoptSingularity], 0) << c.name;
    }
}

TEST(LmoptStatus, ModelWithoutParametersWithinTheToleranceEndsAfterOneColumn)
{
    Fit f;
    f.settings[LmoptNormalisation] = 0.01;
    // The relative errors are 0.005 and -0.004, inside the tolerance of 0.01. The RMS figure is in
    // percent, about 0.45, and so stays above its bound of 0.01; the tolerance rule ends the run,
    // not the RMS rule.
    f.settings[LmoptRmsBound] = f.settings[LmoptAverageBound] = f.settings[LmoptMaximumBound] = 0.01;
    f.start = {1, 2};
    f.lower = {0, 0};
    f.upper = {10, 10};
    f.measured = {3, 4};
    ASSERT_EQ(f.run([](const double*, double* y) {
        y[0] = 3 * 1.005;
        y[1] = 4 * 0.996;
    }),
              0);
    EXPECT_EQ(f.status(), LmoptStatusWithinTolerance);
    EXPECT_EQ(f.result[LmoptJacobianCount], 1);
    EXPECT_EQ(f.result[LmoptIterationCount], 1);
}

TEST(LmoptStatus, ModelWithoutParametersThatMissesHasNoGradient)
{
    Fit f;
    f.start = {1, 2};
    f.lower = {0, 0};
    f.upper = {10, 10};
    f.measured = {3, 4};
    ASSERT_EQ(f.run([](const double*, double* y) {
        // The outputs miss by 2/3 and -3/4 but never change, so both Jacobian columns are
        // evaluated, both are zero, and the gradient is exactly 0.
        y[0] = 5;
        y[1] = 1;
    }),
              0);
    EXPECT_EQ(f.status(), LmoptStatusGradientSmall);
    EXPECT_EQ(f.result[LmoptJacobianCount], 2);
    EXPECT_EQ(f.result[LmoptTwiceGradientNorm], 0);
}

TEST(LmoptStatus, StopRequestEndsAfterTheFirstEvaluation)
{
    Fit f = linearFit();
    // The first check comes right after the start point is evaluated. That evaluation does not
    // count as a trial, so the trial count stays 0.
    f.record.answerToCheck = 1;
    ASSERT_EQ(f.run(linear), 0);
    EXPECT_EQ(f.status(), LmoptStatusStopped);
    EXPECT_EQ(f.record.modelCalls, 1);
    EXPECT_EQ(f.result[LmoptTrialCount], 0);
    EXPECT_EQ(f.start, f.record.trialPoints.at(0));
}

TEST(LmoptStatus, StopDuringTheJacobianKeepsTheLastAcceptedPoint)
{
    Fit f = linearFit();
    // Each model call here is followed by one check, so the stop arrives after call 4: the start
    // point and the three Jacobian columns. The shift of the last column must not remain in start.
    f.record.checksBeforeStop = 3;
    ASSERT_EQ(f.run(linear), 0);
    EXPECT_EQ(f.status(), LmoptStatusStopped);
    EXPECT_EQ(f.record.modelCalls, 4);
    EXPECT_EQ(f.start, f.record.trialPoints.at(0));
}

TEST(LmoptStatus, FirstAcceptedStepWithoutRejectionQuartersTheDamping)
{
    Fit f = linearFit();
    f.settings[LmoptInitialDamping] = 0.1;
    f.settings[LmoptDampingMultiplier] = 2;
    ASSERT_EQ(f.run(linear), 0);
    ASSERT_FALSE(f.record.dampingAtAcceptance.empty());
    // 0.025 is 0.1 / 2^2. The callback reads the damping from the result array when the step is
    // reported as accepted, so it already sees the lowered value.
    EXPECT_DOUBLE_EQ(f.record.dampingAtAcceptance[0], 0.025);
}

// A valley with a kink at its bottom, where the start lies: forward
// differences see a slope, so every step goes uphill.
void kink(const double* p, double* y)
{
    // At p = 3 the output is 2.2 and at 3.01 it is 2.4, so the forward slope points left. At 2.99
    // the output is 2.4 too, and the step that looked like descent is rejected.
    y[0] = 2 * (1.1 + 10 * std::fabs(p[0] - 3));
}

TEST(LmoptStatus, DampingPastItsBoundKeepsTheAcceptedPoint)
{
    Fit f;
    f.start = {3};
    f.lower = {0};
    f.upper = {10};
    f.measured = {2};
    // A low bound is passed after a few rejections, each of which raises the damping.
    f.settings[LmoptDampingBound] = 10;
    ASSERT_EQ(f.run(kink), 0);
    EXPECT_EQ(f.status(), LmoptStatusDampingExceeded);
    EXPECT_GT(f.record.trialPoints.size(), 2u);
    // The last point tried is a rejected one, which makes the next check meaningful: start must
    // have been restored from it.
    EXPECT_NE(f.record.trialPoints.back()[0], 3.0);
    // The caller applies the start array: the start, not a rejected trial.
    EXPECT_EQ(f.start[0], 3.0);
    // The outputs have to belong to the same point as the parameters: 2 * 1.1 at p = 3, not the
    // output of the last rejected trial.
    EXPECT_DOUBLE_EQ(f.measured[0], 2.2);
}

TEST(LmoptStatus, DampingMultiplierOfOneCannotLoopForever)
{
    Fit f;
    f.start = {3};
    f.lower = {0};
    f.upper = {10};
    f.measured = {2};
    // Multiplying by 1 would leave the damping unchanged after each rejection, and its bound would
    // never be reached. The run must still end with the damping status.
    f.settings[LmoptDampingMultiplier] = 1;
    ASSERT_EQ(f.run(kink), 0);
    EXPECT_EQ(f.status(), LmoptStatusDampingExceeded);
    EXPECT_EQ(f.start[0], 3.0);
}

TEST(LmoptStatus, OutputsThatAreNotNumbersNeverReachTheResult)
{
    const std::vector<double> want = normalEquations(kMeasured, {NAN, NAN, NAN});
    // Call 5 is the second trial (after three Jacobian columns): it is
    // rejected and the fit goes on. Call 3 is a Jacobian column: the run
    // cannot go on, but ends on the last accepted point.
    for (int failing : {5, 3}) {
        Fit f = linearFit();
        int calls = 0;
        ASSERT_EQ(f.run([&calls, failing](const double* p, double* y) {
            linear(p, y);
            // One output of one call is spoiled, and the model is sound again afterwards, so a run
            // that rejects the trial can still converge.
            if (++calls == failing)
                y[1] = NAN;
        }),
                  0);
        for (double v : f.start)
            EXPECT_TRUE(std::isfinite(v)) << "call " << failing;
        for (double v : f.measured)
            EXPECT_TRUE(std::isfinite(v)) << "call " << failing;
        if (failing == 5) {
            EXPECT_EQ(f.status(), LmoptStatusConverged);
            expectNear(f.start, want, 1e-5);
        } else {
            // Call 3 falls in the first Jacobian, before any step has been accepted, so the last
            // accepted point is the start itself.
            EXPECT_EQ(f.start, f.record.trialPoints.at(0));
        }
    }
}

// ---- singular normal matrices

TEST(LmoptSingular, AParameterTheModelIgnoresStaysWhereItStarted)
{
    Fit f = linearFit();
    ASSERT_EQ(f.run([](const double* p, double* y) {
        // The third input is replaced by a constant, so its Jacobian column is zero and the
        // undamped normal matrix is singular.
        const double q[3] = {p[0], p[1], 1.0};
        linear(q, y);
    }),
              0);
    EXPECT_EQ(f.start[2], 1.0);
    // Since the ignored parameter acts as the constant 1, the other two must match a reference
    // with the third column held at 1.
    const std::vector<double> want = normalEquations(kMeasured, {NAN, NAN, 1.0});
    expectNear(f.start, want, 1e-4);
    const double code = f.result[LmoptSingularity];
    EXPECT_TRUE(code == 0 || code == kLmoptSingularCycle) << code;
    EXPECT_STREQ(lmopt_singularitytext(kLmoptSingularCycle), "x cycles between singularities");
    EXPECT_STREQ(lmopt_singularitytext(kLmoptSingularZero), "jacobian is zero, solution is stationary");
    EXPECT_STREQ(lmopt_singularitytext(7), "");
}

TEST(LmoptCholesky, SolvesAPackedSystemAndRefusesASingularOne)
{
    // [[4, 2, 0.4], [2, 5, 1], [0.4, 1, 3]] x = b.
    double a[6] = {4, 2, 5, 0.4, 1, 3};
    // The matrix is given as its lower triangle row by row: 4, then 2 and 5, then 0.4, 1 and 3.
    // The factor overwrites this array, and lmopt_solve then reads the factor from it.
    ASSERT_TRUE(lmopt_cholesky(a, 3));
    const std::vector<double> x = {0.5, -1.25, 2};
    // The right-hand side is the matrix times x, that is 0.3, -3.25 and 4.95. lmopt_solve replaces
    // it with the solution.
    double b[3] = {4 * 0.5 + 2 * -1.25 + 0.4 * 2, 2 * 0.5 + 5 * -1.25 + 2, 0.4 * 0.5 - 1.25 + 6};
    lmopt_solve(a, 3, b);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(b[i], x[std::size_t(i)], 1e-12);
    // A right-hand side with leading zeros does not mean leading zeros throughout the solution:
    // the second unknown comes out as about -0.214 and the third as about 1.071.
    double zeroLead[3] = {0, 0, 3};
    double c[6] = {4, 2, 5, 0.4, 1, 3};
    lmopt_cholesky(c, 3);
    lmopt_solve(c, 3, zeroLead);
    const std::vector<double> y = solveDense({4, 2, 0.4, 2, 5, 1, 0.4, 1, 3}, {0, 0, 3});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(zeroLead[i], y[std::size_t(i)], 1e-12);

    // The second pivot is 1 - 1 * 1 = 0, so the factorisation has to report failure instead of
    // dividing by it.
    double singular[3] = {1, 1, 1}; // [[1, 1], [1, 1]]
    EXPECT_FALSE(lmopt_cholesky(singular, 2));
    double zero[1] = {0};
    EXPECT_FALSE(lmopt_cholesky(zero, 1));
}

// ---- sensitivities

TEST(LmoptSensitivity, PercentChangeOfTheErrorForAOnePercentIncrease)
{
    Fit f = linearFit();
    f.withSensitivity = true;
    f.settings[LmoptSensitivitySwitch] = 1;
    f.settings[LmoptMaxIterations] = 2;
    ASSERT_EQ(f.run(linear), 0);
    // One set of sensitivities belongs to each accepted point, which lets the loop below pair them
    // by index.
    ASSERT_EQ(f.record.sensitivities.size(), f.record.acceptedPoints.size());
    ASSERT_FALSE(f.record.sensitivities.empty());
    // Uses the saved data, not f.measured, which by now holds model outputs and would give
    // different residuals.
    auto errorSum = [](const std::vector<double>& p) {
        std::vector<double> y(kRows);
        linear(p.data(), y.data());
        double s = 0;
        for (int r = 0; r < kRows; ++r) {
            const double e = y[std::size_t(r)] / kMeasured[std::size_t(r)] - 1;
            s += e * e;
        }
        return s;
    };
    for (std::size_t k = 0; k < f.record.sensitivities.size(); ++k) {
        const std::vector<double>& point = f.record.acceptedPoints[k];
        const double base = errorSum(point);
        for (int i = 0; i < kColumns; ++i) {
            std::vector<double> moved = point;
            moved[std::size_t(i)] *= 1.01;
            // For example, an error sum that rises from 0.20 to 0.21 when one parameter grows by 1
            // % gives a sensitivity of 5.
            EXPECT_NEAR(f.record.sensitivities[k][std::size_t(i)], (errorSum(moved) - base) * 100 / base, 1e-6);
        }
    }
}

// ---- evaluation only, bad input, re-entry

TEST(LmoptRun, EvaluationOnlyEvaluatesOnceAndReportsNothing)
{
    Fit empty;
    // A negative iteration limit asks for one evaluation and no fit. In this mode a problem
    // without outputs is accepted, although a fit refuses it.
    empty.settings[LmoptMaxIterations] = -1;
    empty.start = {2};
    empty.lower = {0};
    empty.upper = {5};
    ASSERT_EQ(empty.run([](const double*, double*) {}), 0);
    EXPECT_EQ(empty.record.modelCalls, 1);
    EXPECT_EQ(empty.start[0], 2);
    EXPECT_TRUE(empty.record.codes.empty());
    EXPECT_EQ(empty.record.startCalls, 0);
    EXPECT_EQ(empty.result[LmoptExitStatus], empty.settings[LmoptExitStatus]);

    Fit f = linearFit();
    f.settings[LmoptMaxIterations] = -1;
    ASSERT_EQ(f.run(linear), 0);
    EXPECT_EQ(f.record.modelCalls, 1);
    EXPECT_EQ(f.start, std::vector<double>({1, 1, 1}));
    // Unlike a fit, an evaluation leaves the measured values in place.
    EXPECT_EQ(f.measured, kMeasured);
    // The figures of the start point: relative errors of 1.7 against 2.3 ...
    std::vector<double> y(kRows);
    const double one[3] = {1, 1, 1};
    linear(one, y.data());
    double squares = 0, largest = 0;
    for (int r = 0; r < kRows; ++r) {
        // For the first output this is |1.7 / 2.3 - 1|, about 0.26; the result entries hold such
        // figures times 100.
        const double e = std::fabs(y[std::size_t(r)] / kMeasured[std::size_t(r)] - 1);
        squares += e * e;
        largest = std::max(largest, e);
    }
    EXPECT_NEAR(f.result[LmoptRmsError], 100 * std::sqrt(squares / kRows), 1e-9);
    EXPECT_NEAR(f.result[LmoptMaximumError], 100 * largest, 1e-9);
}

TEST(LmoptRun, BadInputIsRefusedBeforeAnything)
{
    struct Case {
        const char* name;
        int n, m;
        double iterations;
        bool model;
    };
    // In the last row 0.5 truncates to 0, which selects the default number of iterations and not
    // evaluation only, so having no outputs is still an error.
    const Case cases[] = {
        {"no parameters", 0, 6, 10, true},  {"negative outputs", 3, -1, 10, true},
        {"no model", 3, 6, 10, false},      {"no outputs", 3, 0, 10, true},
        {"no outputs, eval", 3, 0, 0.5, true},
    };
    for (const Case& c : cases) {
        Fit f = linearFit();
        f.settings[LmoptMaxIterations] = c.iterations;
        f.result[LmoptTrialCount] = 42;
        std::copy(f.settings, f.settings + kLmoptSettingCount, f.result);
        f.dims[0] = c.n;
        f.dims[1] = c.m;
        // The problem is wired up by hand because Fit::run always passes a model and could not
        // produce the case without one.
        f.problem.settings = f.settings;
        f.problem.result = f.result;
        f.problem.start = f.start.data();
        f.problem.lower = f.lower.data();
        f.problem.upper = f.upper.data();
        f.problem.measured = f.measured.data();
        f.problem.dims = f.dims;
        f.record.model = linear;
        f.record.problem = &f.problem;
        g_record = &f.record;
        EXPECT_EQ(lmopt_run(&f.problem, startThunk, progressThunk, c.model ? modelThunk : nullptr), -2) << c.name;
        EXPECT_EQ(f.record.modelCalls, 0) << c.name;
        // A refused run must leave the result array as the caller filled it.
        EXPECT_EQ(f.result[LmoptMaxTrials], f.settings[LmoptMaxTrials]) << c.name;
    }
    Fit f = linearFit();
    f.problem.dims = nullptr;
    EXPECT_EQ(lmopt_run(&f.problem, nullptr, nullptr, modelThunk), -2);
    EXPECT_EQ(lmopt_run(nullptr, nullptr, nullptr, modelThunk), -2);
}

TEST(LmoptRun, AStartDuringARunIsRefusedAndTheRunGoesOn)
{
    Fit f = linearFit();
    int inner = 1;
    f.record.duringModel = [&inner]() {
        // inner changes from 1 once the nested run has been refused, so only the first model call
        // attempts it. A nested run that was let in would return 0.
        if (inner != 1)
            return;
        Fit nested = linearFit();
        // nested.run points g_record at a record that dies with this hook, so the outer one has to
        // be put back before the optimiser calls the thunks again.
        Record* outer = g_record;
        testing::internal::CaptureStderr();
        inner = nested.run(linear);
        testing::internal::GetCapturedStderr();
        g_record = outer;
    };
    ASSERT_EQ(f.run(linear), 0);
    EXPECT_EQ(inner, -2);
    EXPECT_EQ(f.status(), LmoptStatusConverged);
    expectNear(f.start, normalEquations(kMeasured, {NAN, NAN, NAN}), 1e-6);
    // And a later run starts again.
    Fit later = linearFit();
    // The refusal must last only as long as the outer run: if the busy state were not cleared at
    // its end, this call would return -2.
    EXPECT_EQ(later.run(linear), 0);
}

TEST(LmoptRun, MeasuredZeroComparesEveryOutputWithTheNoiseLevel)
{
    // The calibration's use: outputs are squared errors, measured 0. No
    // ratio lies near 1, so the error figures are 0 and the first accepted
    // iteration ends the run with the RMS status.
    Fit f;
    const double dialog[15] = {100, 0.0001, 1e-11, 0.1, 2, 1000, 0.1, 100, 0.01, 0.01, 0.01, 50, 1e-18, 0.01, 100};
    // The fifteen values go into entries 1 to 15. Entry 0 is skipped, the same shift that
    // lmopt_buildproblem makes.
    for (int k = 0; k < 15; ++k)
        f.settings[k + 1] = dialog[k];
    f.start = {1, 2};
    f.lower = {0, 0};
    f.upper = {5, 5};
    f.measured = {0, 0, 0};
    ASSERT_EQ(f.run([](const double* p, double* y) {
        y[0] = (p[0] - 3) * (p[0] - 3);
        y[1] = (p[1] - 1) * (p[1] - 1);
        y[2] = (p[0] - p[1]) * (p[0] - p[1]);
    }),
              0);
    EXPECT_EQ(f.status(), LmoptStatusRmsReached);
    EXPECT_EQ(f.result[LmoptIterationCount], 1);
    EXPECT_EQ(f.result[LmoptRmsError], 0);
}

// ---- problem records

TEST(OptimRecords, BuildProblemCopiesRecordsAndSettings)
{
    const double values[Zp2d::kOptimUserSettingCount] = {100, 1e-4, 1e-11, 0.1, 2, 1000, 0.1, 100, 0.01, 0.01, 0.01, 50, 1e-18, 0.01, 100};
    const Zp2d::OptimInput inputs[2] = {{QStringLiteral("Dose"), 1, 9, 4}, {QStringLiteral("Time"), -2, 2, 0.5}};
    const Zp2d::OptimOutput outputs[3] = {{QStringLiteral("Vt"), 0.7}, {QStringLiteral("Id"), 1e-3}, {QStringLiteral("Rs"), 12}};
    LmoptProblem p;
    Zp2d::lmopt_buildproblem(p, values, inputs, 2, outputs, 3);
    EXPECT_EQ(p.dims[0], 2);
    EXPECT_EQ(p.dims[1], 3);
    EXPECT_EQ(p.dims[2], 0);
    EXPECT_EQ(p.start[1], 0.5);
    EXPECT_EQ(p.lower[1], -2);
    EXPECT_EQ(p.upper[0], 9);
    EXPECT_EQ(p.measured[2], 12);
    EXPECT_EQ(p.sensitivity[1], 0);
    // Entry 0 and entry 16 lie outside the user's values and must be zeroed, since the new arrays
    // are not filled by the shifted copy there.
    EXPECT_EQ(p.settings[0], 0);
    EXPECT_EQ(p.settings[16], 0);
    for (int k = 0; k < Zp2d::kOptimUserSettingCount; ++k) {
        EXPECT_EQ(p.settings[k + 1], values[k]);
        // The result array starts with the same values as the settings, matching what Fit::run
        // prepares by hand.
        EXPECT_EQ(p.result[k + 1], values[k]);
    }
    Zp2d::lmopt_releaseproblem(p);
    // Release also clears the pointers, so a problem that has been released can be told from a
    // live one.
    EXPECT_EQ(p.start, nullptr);
    EXPECT_EQ(p.dims, nullptr);
}

} // namespace
