// The annealing optimiser: global minima of multimodal functions with
// production mode's options, reproducibility under a fixed seed, the exit
// codes and the option edge cases, and the derivatives it leaves behind.

#include <zp2d/dialogs/optimise/tests/asa_support.h>

#include <zp2d/dialogs/optimise/asa_log.h>

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using asatest::Anneal;
using asatest::occurrences;

// Runs the annealing optimiser on small functions with known answers and checks what it leaves:
// best state, exit status, derivatives, evaluated states and log text. Each test fills an
// `Anneal`, changes a few options, gives it a cost that sets the valid flag, and calls `run`,
// which seeds the generator, so a result depends on the seed and not on the order of the tests.
// Log counters and the event hook outlive a run, so tests must allow for earlier runs or undo
// their change. The last group checks how the log file is opened.
constexpr double kPi = 3.14159265358979323846;

// The offset of 10 per dimension cancels the cosine at every integer point, so the cost there is
// just the sum of squares: 0 at the origin, 1 at the neighbouring integer. Those near-equal
// valleys are what the search has to escape.
double rastrigin(const double* x, int d)
{
    double s = 10 * d;
    for (int i = 0; i < d; ++i)
        s += x[i] * x[i] - 10 * std::cos(2 * kPi * x[i]);
    return s;
}

// Changing the sign of both coordinates leaves the value unchanged, so minima come in mirrored
// pairs and a run may end in either.
double camel(const double* p)
{
    const double x = p[0], y = p[1];
    return (4 - 2.1 * x * x + x * x * x * x / 3) * x * x + x * y + (-4 + 4 * y * y) * y * y;
}

// Two squares that vanish together at four points; at (3, 2) they are 9 + 2 - 11 = 0 and 3 + 4 - 7
// = 0.
double himmelblau(const double* p)
{
    const double x = p[0], y = p[1];
    return (x * x + y - 11) * (x * x + y - 11) + (x + y * y - 7) * (x + y * y - 7);
}

double distanceToNearest(const std::vector<double>& x, const std::vector<std::vector<double>>& points)
{
    // With no points the distance stays infinite, so a comparison against a tolerance fails
    // instead of passing by accident.
    double best = HUGE_VAL;
    for (const std::vector<double>& p : points) {
        double s = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            s += (x[i] - p[i]) * (x[i] - p[i]);
        best = std::min(best, std::sqrt(s));
    }
    return best;
}

// With production mode's options every seed tried reaches a global minimum
// of these functions to within 1e-8 in cost and 1e-5 in place.
TEST(AsaMinimum, MultimodalFunctionsWithProductionOptions)
{
    // `places` lists every global minimum, since which one a run reaches depends on the seed.
    struct Case {
        const char* name;
        std::vector<double> start, lower, upper;
        double (*f)(const double*);
        double minimum;
        std::vector<std::vector<double>> places;
    };
    const Case cases[] = {
        {"rastrigin 1D", {4.1}, {-5.12}, {5.12}, [](const double* x) { return rastrigin(x, 1); }, 0, {{0}}},
        {"rastrigin 2D", {3.1, -2.7}, {-5.12, -5.12}, {5.12, 5.12}, [](const double* x) { return rastrigin(x, 2); }, 0, {{0, 0}}},
        {"camel", {2.5, 1.5}, {-3, -2}, {3, 2}, camel, -1.0316284534898774,
         {{0.0898420131003, -0.7126564030207}, {-0.0898420131003, 0.7126564030207}}},
        {"himmelblau", {-1, 0}, {-5, -5}, {5, 5}, himmelblau, 0,
         {{3, 2}, {-2.805118, 3.131312}, {-3.779310, -3.283186}, {3.584428, -1.848126}}},
    };
    for (const Case& c : cases)
        for (unsigned seed : {1u, 2u, 3u}) {
            Anneal a(c.start, c.lower, c.upper);
            // Copying the function pointer lets the lambda stay independent of the loop variable.
            const auto f = c.f;
            a.cost = [f](double* x, int* valid, AsaOptions*, int*) {
                *valid = 1;
                return f(x);
            };
            const double cost = a.run(seed);
            // The cost bound can be the tighter one: near the origin the 1D rastrigin grows like
            // 198 x², so 1e-8 in cost already means about 7e-6 in place.
            EXPECT_NEAR(cost, c.minimum, 1e-8) << c.name << " seed " << seed;
            EXPECT_LT(distanceToNearest(a.x, c.places), 1e-5) << c.name << " seed " << seed;
            // Both codes are regular ends here: a limit was reached, or the best cost stopped
            // changing.
            EXPECT_TRUE(a.exitStatus == NORMAL_EXIT || a.exitStatus == COST_REPEATING) << c.name;
        }
}

TEST(AsaMinimum, TheSameSeedRepeatsTheRunExactly)
{
    // Returns everything that must repeat: cost, place, number of evaluations and the log, after
    // removing the parts that differ between any two runs of one process.
    auto once = [](unsigned seed) {
        Anneal a({2.5, 1.5}, {-3, -2}, {3, 2});
        a.cost = [](double* x, int* valid, AsaOptions*, int*) {
            *valid = 1;
            return camel(x);
        };
        const double cost = a.run(seed);
        // The prefix depends on how many runs came before. The search for the line end starts at
        // 4, past two newlines and two tabs, so the erase takes the whole number line and leaves
        // the title first, as in a process's first run.
        std::string log = a.logText();
        // A later run of the process begins its file with its number.
        if (log.rfind("\n\n\t\t number_asa_open", 0) == 0)
            log.erase(0, log.find('\n', 4) + 1);
        // Every `Anneal` has its own temporary folder, so the path printed in the log would differ
        // even between identical runs.
        const std::size_t path = log.find(a.log);
        if (path != std::string::npos)
            log.replace(path, a.log.size(), "LOG");
        return std::make_tuple(cost, a.x, a.evaluated.size(), log);
    };
    const auto first = once(7);
    const auto second = once(7);
    EXPECT_EQ(first, second);
    // Element 2 is the number of evaluations; a different seed has to change it, which shows that
    // the seed really reaches the generator.
    EXPECT_NE(std::get<2>(once(8)), std::get<2>(first));
}

// ---- exit codes and option edge cases

double quadratic(const double* x)
{
    // The minimum is 0 at (1, -0.5), well inside the range used below.
    return (x[0] - 1) * (x[0] - 1) + 2 * (x[1] + 0.5) * (x[1] + 0.5);
}

// The common starting point of the option tests. Start (3, 2) is away from the minimum, so an
// unmoved state can be told from a found one; the delta per parameter is (4 + 4) / 100 = 0.08.
Anneal quadraticRun()
{
    Anneal a({3, 2}, {-4, -4}, {4, 4});
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return quadratic(x);
    };
    return a;
}

// Evaluations of the exit derivatives: the point, one per tangent, two per
// diagonal and three per pair of curvature.
int derivativeEvaluations(int d)
{
    // For two parameters this gives 1 + 2 + 4 + 3 = 10.
    return 1 + d + 2 * d + 3 * d * (d - 1) / 2;
}

TEST(AsaExit, NegativeAcceptanceLimitEndsBeforeTheFirstGeneration)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_ACCEPTANCES = -1;
    a.run();
    EXPECT_EQ(a.exitStatus, NORMAL_EXIT);
    EXPECT_EQ(a.x, std::vector<double>({3, 2}));
    // Five cost samples, the start, the exit derivatives.
    EXPECT_EQ(int(a.evaluated.size()), 5 + 1 + derivativeEvaluations(2));
    EXPECT_NE(a.logText().find("*number_generated = 0, *number_accepted = 0\n"), std::string::npos);
}

TEST(AsaExit, WithoutLimitsOnlyTheOtherCodesEndARun)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_ACCEPTANCES = 0;
    a.options.LIMIT_GENERATED = 0;
    // A precision this coarse makes any two costs of this function count as equal, so the repeat
    // counter grows at each periodic test and the run ends although both limits are off.
    a.options.COST_PRECISION = 1e300;
    a.options.MAXIMUM_COST_REPEAT = 3;
    a.options.TESTING_FREQUENCY_MODULUS = 20;
    a.run();
    EXPECT_EQ(a.exitStatus, COST_REPEATING);
    EXPECT_NE(a.logText().find("\n\n COST_REPEATING exit_status = 3\n"), std::string::npos);
}

TEST(AsaExit, CostRepeatOfZeroOrLessNeverEndsARun)
{
    for (int repeat : {0, -2}) {
        Anneal a = quadraticRun();
        a.options.COST_PRECISION = 1e300;
        a.options.MAXIMUM_COST_REPEAT = repeat;
        a.options.TESTING_FREQUENCY_MODULUS = 5;
        // The cost repeats at every test here too, so only this limit can end the run, and the
        // exit code tells which rule did.
        a.options.LIMIT_GENERATED = 300;
        a.run();
        EXPECT_EQ(a.exitStatus, NORMAL_EXIT) << repeat;
    }
}

TEST(AsaExit, CostRepeatOfOneEndsAtTheFirstPeriodicTest)
{
    // With a repeat limit of 1 and a test every 5 acceptances, the log must show 5 accepted states
    // and never 6.
    Anneal a = quadraticRun();
    a.options.COST_PRECISION = 1e300;
    a.options.MAXIMUM_COST_REPEAT = 1;
    a.options.TESTING_FREQUENCY_MODULUS = 5;
    a.run();
    EXPECT_EQ(a.exitStatus, COST_REPEATING);
    const std::string log = a.logText();
    EXPECT_NE(log.find(", *number_accepted = 5\n"), std::string::npos);
    EXPECT_EQ(log.find(", *number_accepted = 6\n"), std::string::npos);
}

TEST(AsaExit, WithoutCostSamplesEveryStateIsAccepted)
{
    Anneal a = quadraticRun();
    // Without samples no rejection takes place, so generated and accepted counts stay equal. Both
    // reach 201 because the run ends only once the limit of 200 is exceeded.
    a.options.NUMBER_COST_SAMPLES = 0;
    a.options.LIMIT_GENERATED = 200;
    a.run();
    EXPECT_EQ(a.exitStatus, NORMAL_EXIT);
    EXPECT_NE(a.logText().find("*number_generated = 201, *number_accepted = 201\n"), std::string::npos);
}

TEST(AsaExit, NegativeCostSamplesEndAtOnceWithTheCostTemperature)
{
    Anneal a = quadraticRun();
    // Unlike 0, a negative count ends the run through the cost temperature, before any state can
    // replace the start.
    a.options.NUMBER_COST_SAMPLES = -1;
    a.run();
    EXPECT_EQ(a.exitStatus, C_TEMP_TOO_SMALL);
    EXPECT_NE(a.logText().find("\n\n C_TEMP_TOO_SMALL exit_status = 2\n*current_cost_temperature too small = "),
              std::string::npos);
    EXPECT_EQ(a.x, std::vector<double>({3, 2}));
}

TEST(AsaExit, ATinyParameterTemperatureEndsWithItsIndex)
{
    Anneal a = quadraticRun();
    a.options.USER_INITIAL_PARAMETERS_TEMPS = true;
    // The options keep only a pointer to this array, so it has to outlive the run. Only the second
    // value is too small, which makes the index in the message worth checking.
    double temperatures[2] = {1, 1e-20};
    a.options.user_parameter_temperature = temperatures;
    a.run();
    EXPECT_EQ(a.exitStatus, P_TEMP_TOO_SMALL);
    const std::string log = a.logText();
    EXPECT_NE(log.find("\n\n P_TEMP_TOO_SMALL exit_status = 1\ncurrent_user_parameter_temp[1] too small = "),
              std::string::npos);
    EXPECT_NE(log.find("OPTIONS->user_parameter_temperature[1] =        1e-20\n"), std::string::npos);
}

TEST(AsaExit, ACostFunctionStopsTheRunThroughTheInvalidStateLimit)
{
    // As the synthesis stops: limit 0 and exit status 0 from inside the cost.
    // Once during the main loop, once during the cost temperature samples.
    for (int stopAt : {40, 2}) {
        Anneal a = quadraticRun();
        int calls = 0;
        a.cost = [&calls, stopAt](double* x, int* valid, AsaOptions* o, int* exitStatus) {
            *valid = 1;
            if (++calls == stopAt) {
                // The options passed in are the run's own, so a change made inside the cost takes
                // effect during the same run.
                o->LIMIT_INVALID_GENERATED_STATES = 0;
                *exitStatus = 0;
                return 0.0;
            }
            return quadratic(x);
        };
        a.run();
        EXPECT_EQ(a.exitStatus, TOO_MANY_INVALID_STATES);
        // Equality shows that the optimiser did not call the cost again, neither for a further
        // state nor for derivatives.
        EXPECT_EQ(calls, stopAt) << "no derivatives after a stop";
        const std::string log = a.logText();
        EXPECT_NE(log.find("\n\n  TOO_MANY_INVALID_STATES exit_status = 4\n"), std::string::npos);
        // The state print before the exit shows the zero-filled tangents.
        const std::size_t last = log.rfind("tangents[0]:");
        ASSERT_NE(last, std::string::npos);
        // The 26 characters are the label (12), the padding (12), the digit and the newline, so
        // the whole line is compared.
        EXPECT_EQ(log.substr(last, 26), "tangents[0]:            0\n");
    }
}

TEST(AsaExit, RejectedStatesAreRegeneratedUpToTheLimit)
{
    // Only x0 <= 0 is valid: the best state is the constrained minimum.
    Anneal a = quadraticRun();
    // The usual start has x0 = 3, which this cost rejects; the run needs a valid one for this
    // case.
    a.x = {-3, 2};
    a.options.LIMIT_GENERATED = 5000;
    long rejected = 0;
    a.cost = [&rejected](double* x, int* valid, AsaOptions*, int*) {
        *valid = x[0] <= 0;
        rejected += !*valid;
        return quadratic(x);
    };
    a.run();
    EXPECT_EQ(a.exitStatus, NORMAL_EXIT);
    EXPECT_GT(rejected, 0);
    // A rejected state must never become the best one, however low its cost: the free minimum at
    // x0 = 1 is cheaper than the 1 found at x0 = 0.
    EXPECT_LE(a.x[0], 0);
    EXPECT_NEAR(a.x[0], 0, 1e-3);
    EXPECT_NEAR(a.x[1], -0.5, 1e-3);

    // Nothing but the start is valid: the first search gives up after the
    // limit's tries plus one.
    Anneal b = quadraticRun();
    b.options.LIMIT_INVALID_GENERATED_STATES = 20;
    // Giving the cost temperature spares the sampling calls, which would otherwise be part of the
    // count below.
    b.options.USER_INITIAL_COST_TEMP = true;
    double temperature[1] = {1};
    b.options.user_cost_temperature = temperature;
    b.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = x[0] == 3 && x[1] == 2;
        return quadratic(x);
    };
    b.run();
    EXPECT_EQ(b.exitStatus, TOO_MANY_INVALID_STATES);
    // The start and 21 rejected tries make 22; derivatives would add to it, so none were taken.
    EXPECT_EQ(int(b.evaluated.size()), 1 + 21);
}

TEST(AsaExit, ARejectedStartIsNotedAndTheRunGoesOn)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 200;
    // Only the exact start is refused, so generated states are valid and the run can recover from
    // it.
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = !(x[0] == 3 && x[1] == 2);
        return quadratic(x);
    };
    a.run();
    EXPECT_EQ(a.exitStatus, NORMAL_EXIT);
    EXPECT_NE(a.logText().find("user's initial parameters generated false *valid_state_generated_flag\n"),
              std::string::npos);
}

TEST(AsaExit, SequentialIndexOutsideTheDimensionRefusesTheRun)
{
    // The valid indices for two parameters are 0 and 1: 2 is the first one outside, 5 lies clearly
    // beyond.
    for (int sequential : {2, 5}) {
        Anneal a = quadraticRun();
        a.options.SEQUENTIAL_PARAMETERS = sequential;
        a.run();
        EXPECT_EQ(a.exitStatus, ASA_RUN_REFUSED);
        // The refusal must come before the first cost call, and the caller's option must come back
        // unchanged.
        EXPECT_TRUE(a.evaluated.empty());
        EXPECT_EQ(a.options.SEQUENTIAL_PARAMETERS, sequential);
        const std::string log = a.logText();
        EXPECT_NE(log.find("OPTIONS->SEQUENTIAL_PARAMETERS > dimension-1\n"), std::string::npos);
        // The parameter table is missing because the run was refused before printing it.
        EXPECT_EQ(log.find("index_v"), std::string::npos);
    }
    // A refused run must still close its log, or later runs of the process would be counted as
    // inner ones.
    EXPECT_FALSE(asa_logcounters().open);
}

TEST(AsaGeneration, SequentialModeChangesOneParameterAtATimeInTurn)
{
    // Every state is accepted (no cost samples), so each one is generated
    // around the one evaluated before it.
    Anneal a({1, 1, 1}, {-2, -2, -2}, {2, 2, 2});
    // The option names the first parameter to change, so state 1 moves index 1, state 2 index 2
    // and state 3 index 0, which is k % 3.
    a.options.SEQUENTIAL_PARAMETERS = 1;
    a.options.NUMBER_COST_SAMPLES = 0;
    a.options.LIMIT_GENERATED = 30;
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
    };
    a.run();
    // The start and 31 generated states, one past the limit of 30. The evaluations after them
    // belong to the derivatives and do not follow the turn.
    ASSERT_GE(a.evaluated.size(), 32u);
    for (std::size_t k = 1; k < 32; ++k) {
        const int expected = int(k % 3);
        for (int i = 0; i < 3; ++i) {
            if (i == expected)
                EXPECT_NE(a.evaluated[k][std::size_t(i)], a.evaluated[k - 1][std::size_t(i)]) << k;
            else
                EXPECT_EQ(a.evaluated[k][std::size_t(i)], a.evaluated[k - 1][std::size_t(i)]) << k;
        }
    }
    // The optimiser moves through the indices during the run, yet the caller's option has to read
    // the same afterwards.
    EXPECT_EQ(a.options.SEQUENTIAL_PARAMETERS, 1);
}

TEST(AsaGeneration, AParameterWithoutRangeNeverMoves)
{
    // Equal bounds fix the second parameter at 0.25, and its derivative step is 0 as well.
    Anneal a({1, 0.25, -1}, {-2, 0.25, -2}, {2, 0.25, 2});
    a.options.LIMIT_GENERATED = 2000;
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return x[0] * x[0] + (x[2] - 1) * (x[2] - 1) + x[1];
    };
    a.run();
    // Covers every cost call, the derivative steps included, not just the final state.
    for (const std::vector<double>& x : a.evaluated)
        ASSERT_EQ(x[1], 0.25);
    EXPECT_EQ(a.x[1], 0.25);
    const std::string log = a.logText();
    // The parameter table lists all three, state prints the two that move.
    EXPECT_NE(log.find(" 1        0.25               0.25              0.25            -1     \n"), std::string::npos);
    EXPECT_EQ(log.find("best_generated_state->parameter[1]"), std::string::npos);
    // Cuts out the last state print, from its first line up to the exit message, so that earlier
    // prints do not add to the counts.
    const std::size_t last = log.rfind("\n*index_cost_acceptances");
    const std::string finalPrint = log.substr(last, log.find("NORMAL_EXIT") - last);
    EXPECT_EQ(occurrences(finalPrint, "best_generated_state->parameter["), 2);
    // Two moving parameters give a lower triangle of three entries: [0][0], [2][0] and [2][2]. The
    // indices keep their original numbers.
    EXPECT_EQ(occurrences(finalPrint, "curvature["), 3);
    EXPECT_NE(finalPrint.find("curvature[2][0] = "), std::string::npos);
}

TEST(AsaGeneration, IntegerAndRealParametersStayInTheirRanges)
{
    // The real parameter's cost falls toward 1.5, past its upper bound 1, so
    // that many drawn values cross that bound and must be drawn again.
    Anneal a({2, 0}, {0, -1}, {10, 1});
    // Type 1 marks an integer parameter, -1 a real one.
    a.types = {1, -1};
    a.options.LIMIT_GENERATED = 3000;
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return (x[0] - 6.3) * (x[0] - 6.3) + (x[1] - 1.5) * (x[1] - 1.5);
    };
    a.run();
    // The derivative step leaves integers out.
    for (const std::vector<double>& x : a.evaluated) {
        ASSERT_EQ(x[0], std::round(x[0]));
        ASSERT_GE(x[0], 0);
        ASSERT_LE(x[0], 10);
        ASSERT_GE(x[1], -1);
        ASSERT_LE(x[1], 1);
    }
    // 6 is the integer nearest to 6.3, while the real parameter is pressed against its upper
    // bound.
    EXPECT_EQ(a.x[0], 6);
    EXPECT_NEAR(a.x[1], 1, 0.01);
    // No step is taken for an integer, so its tangent keeps the zero it started with.
    EXPECT_EQ(a.tangents[0], 0);
}

TEST(AsaGeneration, DegenerateOptionsDoNotHang)
{
    // A testing modulus of 0, re-annealing that cannot rescale, and a range
    // narrower than twice the floor.
    Anneal a({3, 2e-19}, {-4, 0}, {4, 1.5e-18});
    a.options.TESTING_FREQUENCY_MODULUS = 0;
    a.options.REANNEAL_PARAMETERS = true;
    a.options.REANNEAL_COST = true;
    // A rescale factor of 1 leaves a value as it was, so any loop waiting for it to shrink needs
    // another way out.
    a.options.REANNEAL_RESCALE = 1;
    a.options.MAXIMUM_REANNEAL_INDEX = 5;
    a.options.LIMIT_GENERATED = 400;
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return (x[0] - 1) * (x[0] - 1) + x[1];
    };
    a.run();
    EXPECT_EQ(a.exitStatus, NORMAL_EXIT);
    // The bound is loose on purpose: the test is about the run coming to an end, and only the
    // first parameter matters to the cost.
    EXPECT_NEAR(a.x[0], 1, 0.1);
}

TEST(AsaGeneration, ReannealingStillFindsTheMinimum)
{
    Anneal a({2.5, 1.5}, {-3, -2}, {3, 2});
    a.options.REANNEAL_PARAMETERS = true;
    a.options.REANNEAL_COST = true;
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return camel(x);
    };
    const double cost = a.run(4);
    // Looser than the 1e-8 asked of the production options, as re-annealing changes the
    // temperatures on the way.
    EXPECT_NEAR(cost, -1.0316284534898774, 1e-6);
}

TEST(AsaGeneration, DimensionOneUsesTheWholeAnnealScale)
{
    Anneal a({4.1}, {-5.12}, {5.12});
    a.options.LIMIT_GENERATED = 10;
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return rastrigin(x, 1);
    };
    a.run();
    const std::string log = a.logText();
    const std::size_t at = log.find("temperature_scale = ");
    ASSERT_NE(at, std::string::npos);
    // The number starts 20 characters on, after the label. Its value is 11.5129 / 100 = 0.115129,
    // and the tolerance leaves room for the rounding of the printed digits.
    EXPECT_NEAR(std::stod(log.substr(at + 20)), std::log(1e5) / 100, 1e-7);
}

// ---- derivatives and hooks

TEST(AsaDerivatives, TangentsAndCurvatureAtTheBestState)
{
    // f = 3 (x - 1)^2 + 0.5 (y + 2)^2 + 0.8 x y: the curvature is exact for
    // a quadratic, the tangents are the one-sided quotients at the best state.
    auto f = [](const double* p) {
        // The second derivatives are 6, 1 and 0.8 for the mixed term; the minimum near (1.418,
        // -3.134) lies inside the bounds.
        return 3 * (p[0] - 1) * (p[0] - 1) + 0.5 * (p[1] + 2) * (p[1] + 2) + 0.8 * p[0] * p[1];
    };
    Anneal a({0.5, 0.5}, {-5, -5}, {5, 5});
    a.options.LIMIT_GENERATED = 3000;
    a.cost = [f](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return f(x);
    };
    const double best = a.run();
    // The matrix is stored as a flat 2 by 2 array: 0 and 3 are the diagonal, 1 and 2 the mixed
    // term, which must be exactly symmetric.
    EXPECT_NEAR(a.curvature[0], 6, 1e-5);
    EXPECT_NEAR(a.curvature[3], 1, 1e-5);
    EXPECT_NEAR(a.curvature[1], 0.8, 1e-5);
    EXPECT_EQ(a.curvature[1], a.curvature[2]);
    for (int i = 0; i < 2; ++i) {
        std::vector<double> moved = a.x;
        // The step is relative to the parameter and turns round when it would leave the range.
        // With 0.1 at x = 1.418 it is 0.142, so the quotient is about 3 * 0.142 = 0.43 and not 0,
        // even at the minimum.
        double delta = a.delta[std::size_t(i)];
        if (a.x[std::size_t(i)] * (1 + delta) > 5 || a.x[std::size_t(i)] * (1 + delta) < -5)
            delta = -delta;
        moved[std::size_t(i)] *= 1 + delta;
        // `kAsaEps` in the divisor has to match the optimiser's own quotient and keeps it finite
        // for a parameter at 0.
        EXPECT_NEAR(a.tangents[std::size_t(i)], (f(moved.data()) - best) / (delta * a.x[std::size_t(i)] + kAsaEps), 1e-9);
    }
    // The exit derivatives are the run's last evaluations.
    const std::size_t total = a.evaluated.size();
    // The ten exit evaluations begin with the best state itself, so the one ten from the end must
    // equal the result.
    EXPECT_EQ(a.evaluated[total - std::size_t(derivativeEvaluations(2))], a.x);

    Anneal flat({0.5, 0.5}, {-5, -5}, {5, 5});
    flat.options.CURVATURE_0 = true;
    flat.options.LIMIT_GENERATED = 100;
    flat.cost = a.cost;
    flat.run();
    // The matrix stays all zero and the log leaves the curvature out altogether.
    EXPECT_EQ(flat.curvature, std::vector<double>(4, 0.0));
    EXPECT_EQ(flat.logText().find("curvature["), std::string::npos);
}

TEST(AsaDerivatives, UserTangentsComeFromTheCostFunction)
{
    Anneal a = quadraticRun();
    a.options.USER_TANGENTS = true;
    a.options.LIMIT_GENERATED = 100;
    int tangentCalls = 0;
    a.cost = [&tangentCalls](double* x, int* valid, AsaOptions*, int*) {
        // With this option the optimiser asks for tangents by calling the cost with the flag
        // already 0, so the flag has to be read before it is set.
        if (*valid == 0)
            ++tangentCalls;
        *valid = 1;
        return quadratic(x);
    };
    a.run();
    EXPECT_EQ(tangentCalls, 1);
}

// Global so that the lambda given to the hook needs no capture.
int g_hookCalls = 0;

TEST(AsaHook, RunsAtEveryNewBestState)
{
    g_hookCalls = 0;
    asa_seteventshook([] { ++g_hookCalls; });
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 1000;
    a.run();
    // The hook belongs to the process; left in place it would go on counting in the tests that
    // follow.
    asa_seteventshook(nullptr);
    const int bestLines = occurrences(a.logText(), "best...->cost=");
    EXPECT_GT(bestLines, 3);
    // The log writes one such line per new best state, which gives an independent count to hold
    // the hook calls against.
    EXPECT_EQ(g_hookCalls, bestLines);
}

TEST(AsaOptionsTest, ProductionValuesAndTheOptionBlock)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 10;
    a.run();
    const std::string log = a.logText();
    // Whole pieces with their blank lines and padding are compared, so a change in the log's
    // layout fails here as well as a changed default.
    for (const char* line : {"\t\tADAPTIVE SIMULATED ANNEALING\n\n", "MAX_DOUBLE = 1e+18\n", "EPS_DOUBLE = 1e-18\n",
                             "ASA_SAVE = 0\n\nASA_PRINT = 1\n", "OPTIONS->LIMIT_ACCEPTANCES = 10000\n",
                             "OPTIONS->ACCEPTED_TO_GENERATED_RATIO = 1e-06\n\n", "OPTIONS->SEQUENTIAL_PARAMETERS = -1\n",
                             "OPTIONS->CURVATURE_0 = 0\n\nOPTIONS->QUENCH_PARAMETERS = 0\nOPTIONS->QUENCH_COST = 0\n\n\n",
                             "Initial Random Seed = 0\n\n*number_parameters = 2\n\n",
                             "index_v parameter_minimum parameter_maximum parameter_value parameter_type\n",
                             " 0        -4                 4                 3               -1     \n",
                             "OPTIONS->user_delta_parameter[1] =         0.08\n",
                             "*temperature_scale_cost = ", "final_cost = best_generated_state->cost = "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Checked apart from the list because the path differs from run to run.
    EXPECT_NE(log.find("ASA_OUT = " + a.log + "\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 3), "\n\n\n");
}

// ---- where the log goes

TEST(AsaLogFile, NeverFollowsALinkLaidInItsPlace)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 10;
    const std::string victim = a.folder->filePath(QStringLiteral("victim")).toStdString();
    {
        std::ofstream out(victim);
        out << "precious\n";
    }
    // The link points at an existing file, so an open that followed it would overwrite or extend
    // the content checked below.
    ASSERT_EQ(::symlink(victim.c_str(), a.log.c_str()), 0);
    testing::internal::CaptureStderr();
    a.run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("asa: cannot open the log file " + a.log), std::string::npos);
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "precious\n");
    // Losing the log must not cost the result: the run ends normally, and the open flag is not
    // left set.
    EXPECT_EQ(a.exitStatus, NORMAL_EXIT);
    EXPECT_FALSE(asa_logcounters().open);
}

TEST(AsaLogFile, AFifoInItsPlaceDoesNotBlock)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 10;
    // Opening a pipe for writing normally waits until someone reads from it. Nobody does here, so
    // a blocking open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(a.log.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    a.run();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("asa: cannot open the log file"), std::string::npos);
    EXPECT_EQ(a.exitStatus, NORMAL_EXIT);
}

TEST(AsaLogFile, NewFilesAreTheOwnersAlone)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 10;
    a.run();
    struct stat st;
    ASSERT_EQ(::stat(a.log.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AsaLogFile, AMissingFolderLeavesTheRunWithoutALog)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 10;
    // The folders are not created on the way, so the open fails and only the message on standard
    // error tells of it.
    a.options.asa_out_file = a.folder->filePath(QStringLiteral("no/such/folder/asa.log")).toStdString();
    testing::internal::CaptureStderr();
    const double cost = a.run();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("asa: cannot open the log file"), std::string::npos);
    EXPECT_TRUE(std::isfinite(cost));
}

TEST(AsaLogFile, StdoutIsStandardOutput)
{
    Anneal a = quadraticRun();
    a.options.LIMIT_GENERATED = 10;
    // A reserved word and not a file name: the whole log goes to the standard output stream.
    a.options.asa_out_file = "STDOUT";
    testing::internal::CaptureStdout();
    a.run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ADAPTIVE SIMULATED ANNEALING"), std::string::npos);
    EXPECT_NE(out.find("NORMAL_EXIT exit_status = 0"), std::string::npos);
}

TEST(AsaLogFile, AReservedPathIsFreshAndInTheTemporaryFolder)
{
    const std::string a = asa_reservelogpath();
    // The second call comes while the first name is still unused, so the names must differ without
    // a file on disk to keep them apart.
    const std::string b = asa_reservelogpath();
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_NE(::access(a.c_str(), F_OK), 0) << "the reservation leaves no file behind";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(a.rfind(QDir::tempPath().toStdString(), 0), 0u);
}

} // namespace
