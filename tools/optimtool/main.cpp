// optimtool: production mode's numerical core from the shell.
//   optimtool lm linear|expfit|rosenbrock|bounds|independent [--c C] [--trace]
//       Levenberg-Marquardt on a classic problem; prints the status, the
//       counts, the parameters found and the known answer. C is the
//       normalisation coefficient (setting 14, default here 1e-7).
//   optimtool asa rastrigin|camel|himmelblau [--seed N] [--log PATH]
//       adaptive simulated annealing with production mode's options; the
//       runtime generator is seeded with N (default 1).
//   optimtool sample KIND MEAN SDEV N [--seed S]
//       N values of a distribution (1 Gaussian, 2 exponential, 3 log-normal):
//       mean, standard deviation, extremes and a small histogram.
//   optimtool density KIND MEAN SDEV X [X...]
//   optimtool checkexp KIND MEAN SDEV

#include <zp2d/dialogs/optimise/asa.h>
#include <zp2d/dialogs/optimise/asa_log.h>
#include <zp2d/dialogs/optimise/ktfstat_distribution.h>
#include <zp2d/dialogs/optimise/lmopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: optimtool lm linear|expfit|rosenbrock|bounds|independent [--c C] [--trace]\n"
                 "       optimtool asa rastrigin|camel|himmelblau [--seed N] [--log PATH]\n"
                 "       optimtool sample KIND MEAN SDEV N [--seed S]\n"
                 "       optimtool density KIND MEAN SDEV X [X...]\n"
                 "       optimtool checkexp KIND MEAN SDEV\n");
    return 2;
}

// ---- Levenberg-Marquardt problems. The optimiser's residuals are relative
// (output / measured - 1), so every model below is a weighted least-squares
// problem with weights 1 / measured^2.

constexpr int kLinearRows = 6;
constexpr int kLinearColumns = 3;
// Six rows for three unknowns, and no parameter vector meets all six measured values exactly. The
// best fit therefore keeps a sum of squares above zero, and the weights affect where it lies.
const double kLinearMatrix[kLinearRows][kLinearColumns] = {
    {1.0, 0.5, 0.2}, {0.3, 1.2, 0.4}, {0.8, 0.1, 1.0}, {0.2, 0.9, 0.7}, {1.1, 0.3, 0.6}, {0.5, 0.5, 0.5},
};
const double kLinearMeasured[kLinearRows] = {2.3, 2.1, 3.5, 2.5, 3.2, 2.2};

void linearModel(const double* p, double* y)
{
    for (int r = 0; r < kLinearRows; ++r) {
        y[r] = 0;
        for (int c = 0; c < kLinearColumns; ++c)
            y[r] += kLinearMatrix[r][c] * p[c];
    }
}

// Solves the weighted normal equations of the linear problem, with column
// `fixedColumn` held at `fixedValue` when it is 0 or more.
std::vector<double> linearReference(int fixedColumn, double fixedValue)
{
    // Only the free columns become unknowns. This list maps unknown i back to its parameter, both
    // when the equations are built and when the answer is spread out again.
    std::vector<int> columns;
    for (int c = 0; c < kLinearColumns; ++c)
        if (c != fixedColumn)
            columns.push_back(c);
    const int n = int(columns.size());
    // Holds n rows of n + 1 entries in one array, the last entry of a row being the right-hand
    // side. With three free parameters that is 12 numbers.
    std::vector<double> a(std::size_t(n * (n + 1)), 0.0);
    for (int r = 0; r < kLinearRows; ++r) {
        const double w = 1 / (kLinearMeasured[r] * kLinearMeasured[r]);
        // The fixed parameter's known share moves to the right-hand side. With column 0 held at
        // 1.2, the first row's target is 2.3 - 1.0 * 1.2 = 1.1.
        const double target = kLinearMeasured[r] - (fixedColumn >= 0 ? kLinearMatrix[r][fixedColumn] * fixedValue : 0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                a[std::size_t(i * (n + 1) + j)] += w * kLinearMatrix[r][columns[i]] * kLinearMatrix[r][columns[j]];
            a[std::size_t(i * (n + 1) + n)] += w * kLinearMatrix[r][columns[i]] * target;
        }
    }
    // Forward elimination without row exchanges. That works because the weighted normal matrix of
    // independent columns is symmetric and positive definite, so no pivot is zero. The factor is
    // computed before the inner loop clears the entry it comes from.
    for (int k = 0; k < n; ++k)
        for (int i = k + 1; i < n; ++i) {
            const double f = a[std::size_t(i * (n + 1) + k)] / a[std::size_t(k * (n + 1) + k)];
            for (int j = k; j <= n; ++j)
                a[std::size_t(i * (n + 1) + j)] -= f * a[std::size_t(k * (n + 1) + j)];
        }
    std::vector<double> x(static_cast<std::size_t>(n));
    // Solves from the last row upward, since row i needs every unknown after it.
    for (int i = n - 1; i >= 0; --i) {
        double s = a[std::size_t(i * (n + 1) + n)];
        for (int j = i + 1; j < n; ++j)
            s -= a[std::size_t(i * (n + 1) + j)] * x[std::size_t(j)];
        x[std::size_t(i)] = s / a[std::size_t(i * (n + 1) + i)];
    }
    // Filling with the fixed value puts it in its own slot at once; the loop then overwrites the
    // free ones. With no fixed column every slot is overwritten.
    std::vector<double> full(kLinearColumns, fixedValue);
    for (int i = 0; i < n; ++i)
        full[std::size_t(columns[i])] = x[std::size_t(i)];
    return full;
}

constexpr int kDecayPoints = 10;
// Samples a decay plus a constant at t = 0 to 9. The second parameter is a divisor and must not be
// 0; the fit keeps it at 0.1 or more through its lower bound.
void decayModel(const double* p, double* y)
{
    for (int t = 0; t < kDecayPoints; ++t)
        y[t] = p[0] * std::exp(-t / p[1]) + p[2];
}

// Rosenbrock's valley as two relative residuals 0.1 (y - x^2) and
// 0.01 (1 - x) on measured values 1; the minimum is at (1, 1).
void rosenbrockModel(const double* p, double* y)
{
    // Subtracting the measured 1 leaves just the two residuals. At the start (-1.2, 1) the outputs
    // are 0.956 and 1.022; at (1, 1) both are 1.
    y[0] = 1 + 0.1 * (p[1] - p[0] * p[0]);
    y[1] = 1 + 0.01 * (1 - p[0]);
}

// The linear model in which the third parameter does nothing.
void independentModel(const double* p, double* y)
{
    // The third coefficient is pinned at 1 whatever p[2] is, so the derivative by p[2] is zero and
    // the optimiser meets a Jacobian column of zeros.
    const double q[kLinearColumns] = {p[0], p[1], 1.0};
    linearModel(q, y);
}

bool g_trace = false;
// Setting 14 is also the residual tolerance: small, so that the fits run to
// convergence instead of stopping once every residual is within 0.1 %.
double g_normalisation = 1e-7;
// The progress callback receives only a code, so runLm leaves the problem and its parameter count
// here. The pointer refers to a local of runLm and is meaningful only while lmopt_run is working.
LmoptProblem* g_problem = nullptr;
int g_parameterCount = 0;

// Prints one line per accepted step when tracing is on. The current point is read from the start
// array, which the optimiser updates in place.
int traceProgress(int code)
{
    if (g_trace && code == LmoptProgressAccepted) {
        std::printf("  accepted %g: sum of squares %.6g, damping %.3g, point", g_problem->result[LmoptIterationCount],
                    g_problem->result[LmoptSumSquares], g_problem->result[LmoptDamping]);
        for (int i = 0; i < g_parameterCount; ++i)
            std::printf(" %.10g", g_problem->start[i]);
        std::printf("\n");
    }
    return 0;
}

int runLm(const std::string& name)
{
    std::vector<double> start, lower, upper, measured, expected;
    LmoptModelCallback model = nullptr;
    // Settings not named below stay 0. The tight error bounds work together with the small
    // normalisation to keep the fit running until it converges.
    double settings[kLmoptSettingCount] = {};
    settings[LmoptMaxTrials] = 2000;
    settings[LmoptMaxJacobians] = 2000;
    settings[LmoptMaxIterations] = 500;
    settings[LmoptRmsBound] = 1e-12;
    settings[LmoptAverageBound] = 1e-12;
    settings[LmoptMaximumBound] = 1e-12;
    settings[LmoptNormalisation] = g_normalisation;
    if (name == "linear" || name == "bounds" || name == "independent") {
        start = {1, 1, 1};
        lower = {0.01, 0.01, 0.01};
        upper = {10, 10, 10};
        measured.assign(kLinearMeasured, kLinearMeasured + kLinearRows);
        model = linearModel;
        expected = linearReference(-1, 0);
        if (name == "bounds") {
            // The free optimum's first parameter lies above 1.2: the bound holds it.
            upper[0] = 1.2;
            // With the first parameter resting on its bound, the best values of the other two are
            // those of the problem with that column fixed at 1.2, not the free optimum cut off at
            // the bound.
            expected = linearReference(0, 1.2);
        } else if (name == "independent") {
            model = independentModel;
            // The model acts as if the third parameter were 1, so the other two are solved with
            // that column fixed at 1. The expected p[2] is its starting value, as nothing in the
            // residuals moves it.
            std::vector<double> q = linearReference(2, 1.0);
            expected = {q[0], q[1], 1.0};
        }
    } else if (name == "expfit") {
        start = {1, 1, 1};
        lower = {0.1, 0.1, 0};
        upper = {10, 10, 5};
        const double truth[3] = {2, 1.5, 0.5};
        measured.resize(kDecayPoints);
        // The measured values come from the model itself, so an exact fit exists and the sum of
        // squares can fall to about zero.
        decayModel(truth, measured.data());
        model = decayModel;
        expected.assign(truth, truth + 3);
    } else if (name == "rosenbrock") {
        start = {-1.2, 1};
        lower = {-2, -1};
        upper = {2, 3};
        measured = {1, 1};
        model = rosenbrockModel;
        expected = {1, 1};
    } else {
        return usage();
    }
    const int n = int(start.size());
    const int m = int(measured.size());
    double result[kLmoptSettingCount];
    // The result array begins as a copy of the settings, so entries the optimiser leaves alone
    // still hold defined values.
    std::copy(settings, settings + kLmoptSettingCount, result);
    int32_t dims[3] = {n, m, 0};
    // The problem only points at the local vectors and arrays. None of them may be resized or go
    // out of scope before lmopt_run returns and the results are printed.
    LmoptProblem problem;
    problem.settings = settings;
    problem.result = result;
    problem.start = start.data();
    problem.lower = lower.data();
    problem.upper = upper.data();
    problem.measured = measured.data();
    problem.dims = dims;
    g_problem = &problem;
    g_parameterCount = n;
    const int rc = lmopt_run(&problem, nullptr, traceProgress, model);
    std::printf("lmopt_run %s: returned %d, status %g, singularity %g\n", name.c_str(), rc, result[LmoptExitStatus],
                result[LmoptSingularity]);
    std::printf("accepted %g, trials %g, jacobians %g, sum of squares %.6g, rms %.3g %%\n", result[LmoptIterationCount],
                result[LmoptTrialCount], result[LmoptJacobianCount], result[LmoptSumSquares], result[LmoptRmsError]);
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        const double e = std::fabs(start[std::size_t(i)] - expected[std::size_t(i)]);
        // The divisor is kept at 1e-12 or more so that an expected 0 does not divide by zero. A
        // result of 1.98 for an expected 2 gives 0.01.
        worst = std::max(worst, e / std::max(std::fabs(expected[std::size_t(i)]), 1e-12));
        std::printf("  p%d = %.10g   expected %.10g\n", i, start[std::size_t(i)], expected[std::size_t(i)]);
    }
    std::printf("largest relative difference %.3g\n", worst);
    // The exit status follows the optimiser's return code alone; a large difference from the known
    // answer shows only in the printed line.
    return rc == 0 ? 0 : 1;
}

// ---- annealing test functions

constexpr double kPi = 3.14159265358979323846;

double rastrigin(const double* x)
{
    // The constant is 10 for each of the two coordinates, which cancels the cosines at the origin:
    // 20 - 10 - 10 = 0, the global minimum. The cosine terms surround it with many local minima.
    double s = 20;
    for (int i = 0; i < 2; ++i)
        s += x[i] * x[i] - 10 * std::cos(2 * kPi * x[i]);
    return s;
}

// Changing the sign of both coordinates leaves the value the same, so the global minimum occurs at
// two opposite points and either is a correct result.
double camel(const double* p)
{
    const double x = p[0], y = p[1];
    return (4 - 2.1 * x * x + x * x * x * x / 3) * x * x + x * y + (-4 + 4 * y * y) * y * y;
}

// Both squares vanish at (3, 2): 9 + 2 - 11 = 0 and 3 + 4 - 7 = 0. Three other points also reach
// 0, so the best point may differ between seeds.
double himmelblau(const double* p)
{
    const double x = p[0], y = p[1];
    return (x * x + y - 11) * (x * x + y - 11) + (x + y * y - 7) * (x + y * y - 7);
}

// The annealer calls annealCost, which finds the chosen test function here; runAsa must set it
// before the run.
double (*g_function)(const double*) = nullptr;
long g_evaluations = 0;

// Marks each point as valid, since the test functions are defined throughout their ranges, and
// counts the calls for the final report.
double annealCost(double* x, double*, double*, double*, double*, int*, int*, int* valid, int*, AsaOptions*)
{
    ++g_evaluations;
    *valid = 1;
    return g_function(x);
}

// Ignores the seed argument and draws from the library's uniform generator, so repeatability rests
// on the srand call in runAsa.
double annealRandom(int*)
{
    return ktfstat_uniform();
}

int runAsa(const std::string& name, unsigned seed, std::string log)
{
    double start[2], minimum[2], maximum[2];
    double known;
    if (name == "rastrigin") {
        g_function = rastrigin;
        start[0] = 3.1, start[1] = -2.7;
        minimum[0] = minimum[1] = -5.12;
        maximum[0] = maximum[1] = 5.12;
        known = 0;
    } else if (name == "camel") {
        g_function = camel;
        start[0] = 2.5, start[1] = 1.5;
        minimum[0] = -3, minimum[1] = -2;
        maximum[0] = 3, maximum[1] = 2;
        known = -1.0316284535;
    } else if (name == "himmelblau") {
        g_function = himmelblau;
        start[0] = -1, start[1] = 0;
        minimum[0] = minimum[1] = -5;
        maximum[0] = maximum[1] = 5;
        known = 0;
    } else {
        return usage();
    }
    // A log path is reserved only when none was given, and only after the name was recognised, so
    // a mistyped problem reserves nothing.
    if (log.empty())
        log = asa_reservelogpath();
    AsaOptions options;
    asa_productionoptions(options);
    // One hundredth of each range, for example 10.24 / 100 = 0.1024 for rastrigin. The options
    // keep a pointer to this array, so it must live until the annealer returns.
    double delta[2] = {(maximum[0] - minimum[0]) / 100, (maximum[1] - minimum[1]) / 100};
    options.user_delta_parameter = delta;
    options.asa_out_file = log;
    double tangents[2] = {}, curvature[4] = {};
    int d = 2, types[2] = {-1, -1}, valid = 1, exitStatus = 0, seedVariable = 0;
    std::srand(seed);
    // The start array is also the output: afterwards it holds the best point, which is why it is
    // printed below. The annealer's exit status is only printed and does not change the tool's
    // own.
    const double cost = asa(annealCost, annealRandom, &seedVariable, start, minimum, maximum, tangents, curvature, &d,
                            types, &valid, &exitStatus, &options);
    std::printf("asa %s (seed %u): exit status %d, final cost %.9g (known minimum %.9g), %ld evaluations\n",
                name.c_str(), seed, exitStatus, cost, known, g_evaluations);
    std::printf("  best point (%.7g, %.7g), tangents (%.4g, %.4g)\n", start[0], start[1], tangents[0], tangents[1]);
    std::printf("  log: %s\n", log.c_str());
    return 0;
}

// ---- distributions

int runSample(int kind, double mean, double sdev, int n, unsigned seed)
{
    std::srand(seed);
    // Resetting the Gaussian state along with the seed makes the values depend on the seed alone,
    // not on earlier draws.
    ktfstat_resetgauss();
    const KTFDistribution d{kind, mean, sdev};
    // The caller owns this array and must release it with delete[], as is done at the end.
    double* v = ktfstat_getdistribution(d, n);
    // The infinite limits are replaced by the first value. With no values they would remain, so
    // the summary prints 0 for them instead.
    double sum = 0, squares = 0, low = HUGE_VAL, high = -HUGE_VAL;
    for (int i = 0; i < n; ++i) {
        sum += v[i];
        low = std::min(low, v[i]);
        high = std::max(high, v[i]);
    }
    const double average = n > 0 ? sum / n : 0;
    // A second pass is needed because the deviations refer to the finished mean. The division by n
    // - 1 gives 1 for the values 1, 2, 3; a single value prints 0.
    for (int i = 0; i < n; ++i)
        squares += (v[i] - average) * (v[i] - average);
    std::printf("kind %d mean %g sdev %g, %d values (seed %u)\n", kind, mean, sdev, n, seed);
    std::printf("sample mean %.6g, sample sdev %.6g, min %.6g, max %.6g\n", average,
                n > 1 ? std::sqrt(squares / (n - 1)) : 0.0, n > 0 ? low : 0.0, n > 0 ? high : 0.0);
    constexpr int kBins = 12;
    // When all values are equal the bin width would be 0 and the index a division by zero, so the
    // histogram is left out.
    if (n > 0 && high > low) {
        int bins[kBins] = {};
        const double width = (high - low) / kBins;
        // The largest value falls just past the last bin: over 0 to 12 with width 1, the value 12
        // gives index 12. The limit puts it in bin 11.
        for (int i = 0; i < n; ++i)
            ++bins[std::min(kBins - 1, int((v[i] - low) / width))];
        for (int b = 0; b < kBins; ++b) {
            const double from = low + b * width;
            // Density at the middle of the bin times width times n estimates the count: 0.4 * 0.5
            // * 1000 = 200. It can be compared directly with the bin's own count.
            const double expected = ktfstat_evalfit(kind, from + width / 2, mean, sdev) * width * n;
            std::printf("  [%10.4g, %10.4g) %7d  density x n x width %9.1f\n", from, from + width, bins[b], expected);
        }
    }
    delete[] v;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    std::vector<std::string> args;
    unsigned seed = 1;
    std::string log;
    // Options may stand anywhere after the command, and everything else is kept in order,
    // including negative numbers. An option without its value counts as an ordinary argument, so
    // "asa camel --seed" has two and ends in the usage text.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--log" && i + 1 < argc)
            log = argv[++i];
        else if (a == "--c" && i + 1 < argc)
            g_normalisation = std::strtod(argv[++i], nullptr);
        else if (a == "--trace")
            g_trace = true;
        else
            args.push_back(a);
    }
    // Does no bounds check, so each branch must test the argument count first. Text that is not a
    // number reads as 0.
    auto number = [&](std::size_t i) { return std::strtod(args[i].c_str(), nullptr); };
    if (cmd == "lm" && args.size() == 1)
        return runLm(args[0]);
    if (cmd == "asa" && args.size() == 1)
        return runAsa(args[0], seed, log);
    if (cmd == "sample" && args.size() == 4)
        return runSample(int(number(0)), number(1), number(2), int(number(3)), seed);
    if (cmd == "density" && args.size() >= 4) {
        // The first three arguments describe the distribution; each one from index 3 on is a point
        // to evaluate.
        for (std::size_t i = 3; i < args.size(); ++i)
            std::printf("%g %.9g\n", number(i), ktfstat_evalfit(int(number(0)), number(i), number(1), number(2)));
        return 0;
    }
    if (cmd == "checkexp" && args.size() == 3) {
        KTFDistribution d{int(number(0)), number(1), number(2)};
        ktfstat_checkexponential(d);
        // Printed from the structure instead of the arguments, so the line shows the distribution
        // as it stands after the check.
        std::printf("kind %d mean %g sdev %g\n", d.kind, d.mean, d.sdev);
        return 0;
    }
    return usage();
}
