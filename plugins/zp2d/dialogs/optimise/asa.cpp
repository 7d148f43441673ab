// Adaptive simulated annealing: the run from its option block to its exit
// step. Working memory belongs to one call, so a cost function may start a
// run of its own; only the exponent bounds, the events hook and the log's
// counters are process-wide.

#include <zp2d/dialogs/optimise/asa.h>

#include <zp2d/dialogs/optimise/asa_log.h>
#include <zp2d/dialogs/optimise/ktfstat_distribution.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// A generation draws until its candidate lies inside the range; a range too
// narrow for any draw (or a broken random source) stops after this many and
// keeps the centre, moved into the range.
constexpr int kMaxGenerationDraws = 10000;
// Every exponent passed to exp() is clamped to this share of ln(EPS) and
// ln(MAX_DOUBLE).
constexpr double kExponentShare = 0.9;

// Process-wide, recomputed at the start of every run.
double g_minimumExponent = 0;
// Both bounds come from constants in run(), so a nested run writes the same values again and does
// not disturb the outer one.
double g_maximumExponent = 0;
AsaEventsHook g_eventsHook = nullptr;

// The lower bound is 0.9 ln(EPS), below zero, and the upper one 0.9 ln(MAX_DOUBLE), so exp() of
// the result neither overflows nor reaches zero. A NaN fails both comparisons and comes back as
// NaN.
double clampExponent(double x)
{
    if (x < g_minimumExponent)
        x = g_minimumExponent;
    if (x > g_maximumExponent)
        x = g_maximumExponent;
    return x;
}

// An annealing index as the run keeps it: truncated, never past the largest
// value a run could use (a rescale that cannot shrink it, or a schedule
// constant of 0, would otherwise leave it infinite).
long truncatedIndex(double k, double largest)
{
    // The negated comparison also catches NaN, which becomes the largest value. So 12.9 gives 12,
    // infinity or NaN gives the limit, and a negative value gives 0.
    if (!(k <= largest))
        k = largest;
    if (!(k >= 0))
        k = 0;
    return long(k);
}

// One run over arrays that the caller owns: the pointers must stay valid until run() returns, and
// parameters_, tangents_, curvature_ and the exit status are written through them. run() sets up
// the schedule, loops over searchValid() and acceptanceStep(), and leaves through exitStep()
// except when it refuses the dimension.
class AsaRun {
public:
    AsaRun(AsaCostFunction cost, AsaRandomFunction random, int* seed, double* parameters, double* minimum,
           double* maximum, double* tangents, double* curvature, int* dimension, int* types, int* valid,
           int* exitStatus, AsaOptions* options);

    double run();

private:
    // A range narrower than kAsaEps, or one that is NaN, freezes the parameter: it keeps the
    // caller's value and is skipped by generation, cooling and derivatives.
    bool usableRange(int i) const { return std::fabs(maximum_[i] - minimum_[i]) >= kAsaEps; }
    bool integerParameter(int i) const { return types_[i] > 0; }
    bool eligible(int i) const;

    void scheduleConstants();
    double evaluate(std::vector<double>& state);
    void generateOne(int i);
    void generate();
    void randomState();
    bool searchValid(long* invalidCount);
    void acceptanceStep();
    void derivatives();
    void reanneal();
    double reannealIndex(double& initial, double target, double scale, double exponent);
    void statePrint();
    double exitStep(int code);

    AsaCostFunction cost_;
    AsaRandomFunction random_;
    int* seed_;
    double* parameters_;
    double* minimum_;
    double* maximum_;
    double* tangents_;
    double* curvature_;
    int* dimensionArgument_;
    int* types_;
    int* valid_;
    int* exitStatus_;
    AsaOptions* o_;
    // Copied once, because the cost function receives the dimension pointer too; the working
    // vectors keep this size whatever it writes there.
    const int d_;
    const int sequentialAtEntry_;
    AsaLog log_;

    // current_ is the candidate handed to the cost function, last_ the last accepted state around
    // which candidates are drawn, and best_ the cheapest state so far, which is what the caller
    // gets back.
    std::vector<double> current_, last_, best_;
    double currentCost_ = 0, lastCost_ = 0, bestCost_ = 0;
    std::vector<double> delta_, quench_, initialTemperature_, temperature_, scale_;
    // Each parameter has its own index, since re-annealing moves them separately. A higher index
    // means a lower temperature.
    std::vector<long> index_;
    // Held as char and not bool because statePrint() passes data() on, which std::vector<bool>
    // does not offer.
    std::vector<char> usable_;
    double quenchCost_ = 1, initialCostTemperature_ = 0, costTemperature_ = 0;
    double temperatureScale_ = 0, costScale_ = 0;
    long generated_ = 0, accepted_ = 0, indexCostAcceptances_ = 0, invalid_ = 0;
    // The recent counts feed the acceptance ratio and start again at each new best and whenever
    // the ratio drops under its limit; generated_ and accepted_ run on for the exit limits.
    long recentAccepted_ = 0, recentGenerated_ = 0, costRepeat_ = 0;
    long acceptedAtBest_ = 0, generatedAtBest_ = 0;
    double ratio_ = 0, largestTangent_ = 0;
    bool curvatureFlag_ = false, acceptedNow_ = false;
    // lastGenerated_ is the one parameter moved by the last generate(), or -1 when it was not a
    // single one. acceptanceStep() uses it to decide whose index advances.
    int lastGenerated_ = -1, smallTemperatureIndex_ = 0;
};

AsaRun::AsaRun(AsaCostFunction cost, AsaRandomFunction random, int* seed, double* parameters, double* minimum,
               double* maximum, double* tangents, double* curvature, int* dimension, int* types, int* valid,
               int* exitStatus, AsaOptions* options)
    : cost_(cost), random_(random), seed_(seed), parameters_(parameters), minimum_(minimum), maximum_(maximum),
      tangents_(tangents), curvature_(curvature), dimensionArgument_(dimension), types_(types), valid_(valid),
      exitStatus_(exitStatus), o_(options), d_(*dimension), sequentialAtEntry_(options->SEQUENTIAL_PARAMETERS)
{
}

bool AsaRun::eligible(int i) const
{
    // Types 2 and -2 both opt out of derivatives and re-annealing, 2 as an integer and -2 as a
    // real parameter. Such parameters are still generated and cooled.
    return types_[i] != -2 && types_[i] != 2 && usable_[i] && (o_->INCLUDE_INTEGER_PARAMETERS || !integerParameter(i));
}

// The constants are chosen so that at index n a temperature has fallen to m times its start,
// whatever the quench. With m = 1e-5, n = 100, two parameters and quench 1, the scale is 11.513 *
// 0.1 = 1.1513; at index 100 the exponent is -1.1513 * 10 = -11.513, which is ln(1e-5). User
// ratios shift this per parameter.
void AsaRun::scheduleConstants()
{
    const double m = o_->TEMPERATURE_RATIO_SCALE;
    const double n = o_->TEMPERATURE_ANNEAL_SCALE;
    const double d = d_;
    // This unquenched value is only logged; the temperatures themselves use scale_ and costScale_.
    temperatureScale_ = -std::log(m) * std::exp(-std::log(n) / d);
    for (int i = 0; i < d_; ++i) {
        scale_[i] = -std::log(m) * std::exp(-std::log(n) * quench_[i] / d);
        if (o_->RATIO_TEMPERATURE_SCALES && o_->user_temperature_ratio)
            scale_[i] *= o_->user_temperature_ratio[i];
    }
    costScale_ = -std::log(m) * std::exp(-std::log(n) * quenchCost_ / d) * o_->COST_PARAMETER_SCALE_RATIO;
}

double AsaRun::evaluate(std::vector<double>& state)
{
    *valid_ = 1;
    // The flag was preset to 1, so a cost function only has to write it when it rejects the state.
    // It gets the options by pointer as well, and what it changes there is seen by the run.
    return cost_(state.data(), minimum_, maximum_, tangents_, curvature_, dimensionArgument_, types_, valid_,
                 exitStatus_, o_);
}

// Draws a new value for one parameter around its last accepted value, at a distance governed by
// its temperature, and redraws until the value lies inside the range.
void AsaRun::generateOne(int i)
{
    double low = minimum_[i];
    double high = maximum_[i];
    // Half a unit on each side gives the end values as much room to be rounded to as the inner
    // ones: 1 to 3 is drawn from 0.5 to 3.5.
    if (integerParameter(i)) {
        low -= 0.5;
        high += 0.5;
    }
    const double range = high - low;
    const double centre = last_[i];
    const double t = temperature_[i];
    double candidate = 0;
    bool inside = false;
    for (int draw = 0; draw < kMaxGenerationDraws && !inside; ++draw) {
        const double u = random_(seed_);
        const double sign = u < 0.5 ? -1.0 : 1.0;
        // y lies between -1 and 1 and crowds around 0 as t falls. For u = 0.75 the power is a
        // square root: t = 1 gives 0.414 of the range, t = 0.01 gives sqrt(101) - 1 = 9.05 times
        // 0.01, about 0.09. u = 0.5 gives no step and u = 0 a full range downwards.
        const double y = sign * t * (std::pow(1 + 1 / t, std::fabs(2 * u - 1)) - 1);
        candidate = centre + y * range;
        inside = low + kAsaEps <= candidate && candidate <= high - kAsaEps;
    }
    if (!inside) {
        candidate = std::min(std::max(centre, minimum_[i]), maximum_[i]);
        // A NaN centre passes through std::max and std::min unchanged, so it is caught here and
        // replaced by the middle of the range.
        if (std::isnan(candidate))
            candidate = (minimum_[i] + maximum_[i]) / 2;
    }
    if (integerParameter(i)) {
        // Values from the widened margins are first brought back to the bound: for 1 to 3, a draw
        // of 0.7 becomes 1. The clamp after rounding has the last word, so the range holds even
        // when a bound is not a whole number.
        if (candidate < minimum_[i])
            candidate = minimum_[i] + kAsaEps;
        else if (candidate > maximum_[i])
            candidate = maximum_[i] + kAsaEps;
        candidate = std::round(candidate);
        candidate = std::min(std::max(candidate, minimum_[i]), maximum_[i]);
    }
    current_[i] = candidate;
}

void AsaRun::generate()
{
    // A negative setting moves all usable parameters at once. Otherwise one parameter moves per
    // call and the setting itself, in the caller's options, serves as the cursor; exitStep() puts
    // the entry value back.
    if (o_->SEQUENTIAL_PARAMETERS < 0) {
        lastGenerated_ = -1;
        for (int i = 0; i < d_; ++i)
            if (usable_[i])
                generateOne(i);
        return;
    }
    int i = o_->SEQUENTIAL_PARAMETERS % d_;
    // Skips frozen parameters, going round at most once. With three parameters of which 0 is
    // frozen, the cursor goes 1, 2, 1, 2. If none is usable, nothing is generated and the state is
    // evaluated as it stands.
    for (int step = 0; step < d_ && !usable_[i]; ++step)
        i = (i + 1) % d_;
    if (!usable_[i]) {
        lastGenerated_ = -1;
        return;
    }
    generateOne(i);
    lastGenerated_ = i;
    o_->SEQUENTIAL_PARAMETERS = (i + 1) % d_;
}

void AsaRun::randomState()
{
    for (int i = 0; i < d_; ++i) {
        if (!usable_[i])
            continue;
        // This start is uniform over the whole range and ignores the temperatures. Frozen
        // parameters keep the value copied from the caller.
        double x = minimum_[i] + random_(seed_) * (maximum_[i] - minimum_[i]);
        if (integerParameter(i))
            x = std::min(std::max(std::round(x), minimum_[i]), maximum_[i]);
        current_[i] = x;
    }
}

// Generates and evaluates until the cost function accepts a state. False
// when the tries of this search exceed the limit (tested after every try).
bool AsaRun::searchValid(long* invalidCount)
{
    // The count is raised before the evaluation and taken back for a valid state, so its net
    // change is the number of rejections.
    long tries = 0;
    for (;;) {
        generate();
        ++*invalidCount;
        ++tries;
        currentCost_ = evaluate(current_);
        const bool valid = *valid_ != 0;
        if (valid)
            --*invalidCount;
        // Tested before validity, so a valid state found on the try past the limit still fails the
        // search: with a limit of 1000, the 1001st try ends it either way. A limit of 0 fails
        // every search.
        if (tries > o_->LIMIT_INVALID_GENERATED_STATES)
            return false;
        if (valid)
            return true;
    }
}

// Decides whether the candidate becomes the new centre. Parameter indices advance for every valid
// candidate, accepted or not, while the cost index advances only on acceptance, so the two kinds
// of temperature cool at different rates.
void AsaRun::acceptanceStep()
{
    ++generated_;
    ++recentGenerated_;
    for (int i = 0; i < d_; ++i)
        if (usable_[i] && (lastGenerated_ < 0 || i == lastGenerated_))
            ++index_[i];
    // A cheaper state gives an exponent above 0 and so a probability of 1. A rise of 2 at cost
    // temperature 2 gives exp(-1), accepted about 37 times in 100. The epsilon keeps the divisor
    // from being zero.
    const double delta = clampExponent(-(currentCost_ - lastCost_) / (costTemperature_ + kAsaEps));
    const double e = std::exp(delta);
    // A cost temperature that is not a number accepts every state.
    const double p = e < 1 ? e : 1;
    // This draw comes from ktfstat_uniform() and not from random_, so the caller's seed is not
    // handed to it.
    const double u = ktfstat_uniform();
    acceptedNow_ = p >= u;
    if (!acceptedNow_)
        return;
    lastCost_ = currentCost_;
    for (int i = 0; i < d_; ++i)
        if (usable_[i])
            last_[i] = current_[i];
    ++recentAccepted_;
    ++accepted_;
    ++indexCostAcceptances_;
}

void AsaRun::statePrint()
{
    curvatureFlag_ = !o_->CURVATURE_0;
    // The view points at the run's vectors and the caller's arrays instead of copying them.
    AsaStateView v;
    v.indexCostAcceptances = indexCostAcceptances_;
    v.costTemperature = costTemperature_;
    v.acceptedToGeneratedRatio = ratio_;
    v.invalidStates = invalid_;
    v.generated = generated_;
    v.accepted = accepted_;
    v.bestCost = bestCost_;
    v.lastCost = lastCost_;
    v.dimension = d_;
    v.best = best_.data();
    v.temperatures = temperature_.data();
    v.tangents = tangents_;
    v.curvature = curvature_;
    v.usable = usable_.data();
    v.curvature0 = o_->CURVATURE_0;
    log_.statePrint(v);
}

// ---- derivatives at the best state

void AsaRun::derivatives()
{
    curvatureFlag_ = !o_->CURVATURE_0;
    const long invalidBefore = invalid_;
    long invalidHere = 0;
    // Rejections are counted apart from invalid_, so probing does not distort the run's
    // statistics; they only reach the log as a note.
    auto cost = [&]() {
        const double c = evaluate(current_);
        if (*valid_ == 0)
            ++invalidHere;
        return c;
    };
    for (int i = 0; i < d_; ++i)
        if (usable_[i])
            current_[i] = best_[i];
    // The returned cost is dropped; the differences below use the stored bestCost_.
    cost();
    const double bestCost = bestCost_;

    // The increment of parameter i, its sign reversed once when x(1 + delta)
    // leaves the range.
    auto increment = [&](int i) {
        // The step is relative to the value. At 10 with an upper bound of 10 and delta 0.001,
        // 10.01 lies outside, so delta turns to -0.001 and the probe is 9.99.
        double delta = delta_[i];
        const double x = best_[i] * (1 + delta);
        if (x < minimum_[i] || x > maximum_[i])
            delta = -delta;
        return delta;
    };

    // The flag is 0 on entry here but 1 in evaluate(), which lets a cost function tell this
    // request for tangents from an ordinary evaluation. Its return value is not used.
    if (o_->USER_TANGENTS) {
        *valid_ = 0;
        cost_(current_.data(), minimum_, maximum_, tangents_, curvature_, dimensionArgument_, types_, valid_,
              exitStatus_, o_);
    } else {
        largestTangent_ = 0;
        for (int i = 0; i < d_; ++i) {
            if (!eligible(i)) {
                tangents_[i] = 0;
                continue;
            }
            const double x = best_[i];
            const double delta = increment(i);
            current_[i] = x * (1 + delta);
            const double c = cost();
            current_[i] = x;
            // The epsilon keeps the divisor from being zero when the best value is 0 and the
            // relative step therefore vanishes.
            tangents_[i] = (c - bestCost) / (delta * x + kAsaEps);
            largestTangent_ = std::max(largestTangent_, std::fabs(tangents_[i]));
        }
    }

    if (curvatureFlag_) {
        const std::size_t d = std::size_t(d_);
        for (int i = 0; i < d_; ++i) {
            // The matrix is addressed as i + j * d, so the caller's array needs d * d elements
            // whenever curvature is computed.
            double& diagonal = curvature_[std::size_t(i) + std::size_t(i) * d];
            if (!eligible(i)) {
                diagonal = 0;
                continue;
            }
            const double x = best_[i];
            const double delta = delta_[i];
            // h is taken from the magnitude of x, so the bounds tests work for negative values
            // too.
            const double h = std::fabs(x) * delta;
            const double denominator = delta * delta * x * x + kAsaEps;
            // At a bound, the second difference is taken from three points on the inner side: for
            // x = 10 at its upper bound with h = 0.01 these are 10, 9.99 and 9.98. Away from the
            // bounds it is centred on x.
            if (x + h > maximum_[i]) {
                current_[i] = x - h;
                const double c1 = cost();
                current_[i] = x - 2 * h;
                const double c2 = cost();
                diagonal = (bestCost - 2 * c1 + c2) / denominator;
            } else if (x - h < minimum_[i]) {
                current_[i] = x + h;
                const double c1 = cost();
                current_[i] = x + 2 * h;
                const double c2 = cost();
                diagonal = (c2 - 2 * c1 + bestCost) / denominator;
            } else {
                current_[i] = x * (1 - delta);
                const double below = cost();
                current_[i] = x * (1 + delta);
                const double above = cost();
                diagonal = (below - 2 * bestCost + above) / denominator;
            }
            current_[i] = x;
        }
        for (int i = 0; i < d_; ++i)
            for (int j = 0; j < i; ++j) {
                // Only pairs with j below i are computed, and the result is written to both
                // places, which keeps the matrix symmetric.
                double& element = curvature_[std::size_t(i) + std::size_t(j) * d];
                double& mirror = curvature_[std::size_t(j) + std::size_t(i) * d];
                if (!eligible(i) || !eligible(j)) {
                    element = mirror = 0;
                    continue;
                }
                const double xi = best_[i];
                const double xj = best_[j];
                const double di = increment(i);
                const double dj = increment(j);
                current_[i] = xi * (1 + di);
                current_[j] = xj * (1 + dj);
                const double both = cost();
                // The order of these assignments matters: from both moved, i goes back to leave
                // only j, then i moves again while j goes back, and the last reset returns
                // current_ to the best state for the next pair.
                current_[i] = xi;
                const double onlyJ = cost();
                current_[i] = xi * (1 + di);
                current_[j] = xj;
                const double onlyI = cost();
                current_[i] = xi;
                element = mirror = (both - onlyJ - onlyI + bestCost) / (di * dj * xi * xj + kAsaEps);
            }
    }

    if (invalidHere != 0)
        log_.derivativeNote(invalidHere);
    invalid_ = invalidBefore;
    // current_ now holds the best state, so its cost is set to match.
    currentCost_ = bestCost;
}

// ---- re-annealing

// The annealing index at which the schedule gives the target temperature,
// with the initial temperature rescaled while the index is too large.
double AsaRun::reannealIndex(double& initial, double target, double scale, double exponent)
{
    double k = 1;
    // This inverts T = initial * exp(-scale * k^exponent). With initial 1, target 0.01, scale
    // 1.1513 and exponent 0.5: ln(100) / 1.1513 = 4, squared gives k = 16. A target at or above
    // the initial temperature restarts at index 1.
    if (initial > target)
        k = std::pow(std::fabs(std::log((kAsaEps + initial) / (kAsaEps + target))) / scale, 1 / exponent) + kAsaEps;
    const double largest = o_->MAXIMUM_REANNEAL_INDEX;
    const double rescale = o_->REANNEAL_RESCALE;
    while (k > largest) {
        // A rescale of 1 or less, or an index without bound, never comes down.
        if (!(rescale > 1) || !std::isfinite(k) || !(k / rescale < k))
            return largest;
        const double e = std::exp(clampExponent(-scale * std::pow(k, exponent)));
        // Lowers the initial temperature, for good since it is a reference, so that the index
        // divided by rescale still yields the same temperature. With a limit of 50000 and a
        // rescale of 10, 200000 becomes 20000 in one pass. It has to run before k is divided,
        // because it needs the old index.
        initial = e * initial * std::pow(initial / (e * initial), 1 / std::pow(rescale, exponent));
        k /= rescale;
    }
    return k;
}

void AsaRun::reanneal()
{
    const double largest = o_->MAXIMUM_REANNEAL_INDEX;
    if (o_->REANNEAL_PARAMETERS) {
        for (int i = 0; i < d_; ++i) {
            // A tangent under kAsaEps, or a NaN one, leaves the schedule of that parameter as it
            // is and keeps the division below away from zero.
            if (!eligible(i) || !(std::fabs(tangents_[i]) >= kAsaEps))
                continue;
            // The steepest parameter keeps its temperature and flatter ones are warmed so that
            // they search more widely: tangents 4 and 1 at temperature 0.01 give targets 0.01 and
            // 0.04.
            const double target = std::fabs(largestTangent_ / tangents_[i] * temperature_[i]);
            const double exponent = quench_[i] / d_;
            const double k = reannealIndex(initialTemperature_[i], target, scale_[i], exponent);
            index_[i] = truncatedIndex(k, largest);
        }
    }
    if (o_->REANNEAL_COST) {
        // The starting cost temperature is capped by the size of the last accepted cost. If that
        // cost is 0, the next cost temperature is 0 as well and ends the run with
        // C_TEMP_TOO_SMALL, unless an earlier test ends it first.
        if (initialCostTemperature_ > std::fabs(lastCost_))
            initialCostTemperature_ = std::fabs(lastCost_);
        const double target = std::min(costTemperature_, std::fabs(bestCost_));
        const double k =
            reannealIndex(initialCostTemperature_, target, costScale_, quenchCost_ / d_);
        indexCostAcceptances_ = truncatedIndex(k, largest);
    }
}

// ---- the run

double AsaRun::exitStep(int code)
{
    *exitStatus_ = code;
    // After too many rejections the cost function is not called again, so the tangents and
    // curvature are not refreshed.
    if (code != TOO_MANY_INVALID_STATES)
        derivatives();
    const double finalCost = bestCost_;
    for (int i = 0; i < d_; ++i)
        parameters_[i] = best_[i];
    statePrint();
    log_.exitBlock(code, smallTemperatureIndex_, code == P_TEMP_TOO_SMALL ? temperature_[std::size_t(smallTemperatureIndex_)] : 0,
                   costTemperature_, finalCost, acceptedAtBest_, generatedAtBest_);
    o_->SEQUENTIAL_PARAMETERS = sequentialAtEntry_;
    log_.close();
    return finalCost;
}

// Prepares the schedule, finds a starting cost temperature and a starting state, then anneals
// until one of the exit tests holds.
double AsaRun::run()
{
    g_minimumExponent = kExponentShare * std::log(kAsaEps);
    g_maximumExponent = kExponentShare * std::log(kAsaMaxDouble);
    log_.open(o_->asa_out_file);
    log_.optionBlock(*o_);

    const std::size_t d = std::size_t(std::max(d_, 0));
    for (auto* v : {&current_, &last_, &best_, &delta_, &quench_, &initialTemperature_, &temperature_, &scale_})
        v->assign(d, 0.0);
    index_.assign(d, 1);
    usable_.assign(d, 0);
    for (std::size_t i = 0; i < d; ++i) {
        usable_[i] = usableRange(int(i));
        // Each per-parameter array counts only when its flag is set and the pointer is not null;
        // otherwise the common default applies.
        delta_[i] = o_->DELTA_PARAMETERS && o_->user_delta_parameter ? o_->user_delta_parameter[i] : o_->DELTA_X;
        quench_[i] = o_->QUENCH_PARAMETERS && o_->user_quench_param_scale ? o_->user_quench_param_scale[i] : 1.0;
        initialTemperature_[i] = o_->USER_INITIAL_PARAMETERS_TEMPS && o_->user_parameter_temperature
                                     ? o_->user_parameter_temperature[i]
                                     : o_->INITIAL_PARAMETER_TEMPERATURE;
        temperature_[i] = initialTemperature_[i];
        current_[i] = last_[i] = best_[i] = parameters_[i];
    }
    quenchCost_ = o_->QUENCH_COST && o_->user_quench_cost_scale ? o_->user_quench_cost_scale[0] : 1.0;
    if (o_->USER_INITIAL_COST_TEMP && o_->user_cost_temperature)
        initialCostTemperature_ = costTemperature_ = o_->user_cost_temperature[0];

    log_.seedLine(seed_ ? *seed_ : 0);
    // Checked before the first cost call. The caller's parameters stay unchanged, and the returned
    // 0 has to be read together with ASA_RUN_REFUSED.
    if (d_ < 1 || o_->SEQUENTIAL_PARAMETERS >= d_) {
        // A bad dimension ends this run, not the program.
        log_.dimensionMessage();
        *exitStatus_ = ASA_RUN_REFUSED;
        log_.close();
        return 0;
    }
    log_.parameterTable(d_, minimum_, maximum_, parameters_, types_);
    log_.arrayBlock(*o_, d_);
    scheduleConstants();

    // Without a given cost temperature, the mean absolute cost of some valid states sets it: costs
    // 4, -2, 6, 8 and 0 give 20 / 5 = 4. last_ does not move meanwhile, so the samples are drawn
    // around the caller's values. A sample count of 0 gives NaN, which acceptanceStep() treats as
    // accepting everything.
    if (!o_->USER_INITIAL_COST_TEMP) {
        double sum = 0;
        for (int sample = 0; sample < o_->NUMBER_COST_SAMPLES; ++sample) {
            invalid_ = 0;
            if (!searchValid(&invalid_))
                return exitStep(TOO_MANY_INVALID_STATES);
            sum += std::fabs(currentCost_);
        }
        initialCostTemperature_ = costTemperature_ = sum / o_->NUMBER_COST_SAMPLES;
    }

    // Sampling has moved current_, so the starting values are restored before the real start is
    // evaluated.
    for (int i = 0; i < d_; ++i)
        current_[i] = last_[i] = best_[i] = parameters_[i];
    if (o_->USER_INITIAL_PARAMETERS) {
        currentCost_ = evaluate(current_);
        // A rejected starting state is only noted in the log; its cost still becomes the first
        // last and best cost.
        if (*valid_ == 0)
            log_.startingStateNote();
    } else {
        long tries = 0;
        for (;;) {
            randomState();
            ++invalid_;
            ++tries;
            currentCost_ = evaluate(current_);
            const bool valid = *valid_ != 0;
            if (valid)
                --invalid_;
            if (tries > o_->LIMIT_INVALID_GENERATED_STATES)
                return exitStep(TOO_MANY_INVALID_STATES);
            if (valid)
                break;
        }
    }
    for (int i = 0; i < d_; ++i)
        if (usable_[i])
            last_[i] = best_[i] = current_[i];
    lastCost_ = bestCost_ = currentCost_;
    ratio_ = 1;
    curvatureFlag_ = false;

    log_.scaleBlock(temperatureScale_, scale_.data(), d_, o_->RATIO_TEMPERATURE_SCALES != 0, costScale_);
    statePrint();
    log_.line("\n");

    // The sampling and start phases do not count towards the statistics of the run.
    // indexCostAcceptances_ is still 0 here, so the first cost temperature equals its initial
    // value, whereas the parameters start at index 1, already one step cooled.
    generated_ = 0;
    invalid_ = 0;
    recentGenerated_ = 0;
    generatedAtBest_ = 0;
    for (int i = 0; i < d_; ++i)
        if (usable_[i])
            index_[i] = 1;

    for (;;) {
        // A limit of 0 means no limit. The comparisons include the limit, so 99999 generated
        // states stop the run only once 100000 have been counted.
        if (!((accepted_ <= o_->LIMIT_ACCEPTANCES || o_->LIMIT_ACCEPTANCES == 0) &&
              (generated_ <= o_->LIMIT_GENERATED || o_->LIMIT_GENERATED == 0)))
            return exitStep(NORMAL_EXIT);

        // Recomputed on each pass because the cost function and others holding the options may
        // change them between passes; the quench factors were copied at the start and stay fixed.
        scheduleConstants();
        for (int i = 0; i < d_; ++i) {
            if (!usable_[i])
                continue;
            const double x = clampExponent(-scale_[i] * std::pow(double(index_[i]), quench_[i] / d_));
            temperature_[i] = initialTemperature_[i] * std::exp(x);
            if (temperature_[i] < kAsaEps) {
                smallTemperatureIndex_ = i;
                return exitStep(P_TEMP_TOO_SMALL);
            }
        }
        const double x = clampExponent(-costScale_ * std::pow(double(indexCostAcceptances_), quenchCost_ / d_));
        costTemperature_ = initialCostTemperature_ * std::exp(x);
        if (costTemperature_ < kAsaEps)
            return exitStep(C_TEMP_TOO_SMALL);

        if (!searchValid(&invalid_))
            return exitStep(TOO_MANY_INVALID_STATES);
        acceptanceStep();
        // Adding 1 to both counts avoids dividing by zero after a reset: 3 accepted out of 7
        // generated give 4 / 8 = 0.5.
        ratio_ = double(recentAccepted_ + 1) / double(recentGenerated_ + 1);

        if (currentCost_ < bestCost_) {
            acceptedAtBest_ = accepted_;
            generatedAtBest_ = generated_;
            recentAccepted_ = recentGenerated_ = 0;
            costRepeat_ = 0;
            bestCost_ = currentCost_;
            for (int i = 0; i < d_; ++i)
                if (usable_[i])
                    best_[i] = current_[i];
            // Called once the best state and its counters are complete, without arguments and
            // before the log line.
            if (g_eventsHook)
                g_eventsHook();
            log_.bestLine(bestCost_, accepted_, generated_);
        }

        // A modulus of 0 would divide by zero: every acceptance is tested.
        const long modulus = o_->TESTING_FREQUENCY_MODULUS != 0 ? o_->TESTING_FREQUENCY_MODULUS : 1;
        // Requiring an acceptance in this pass keeps one multiple of the modulus from being tested
        // again during the rejections that follow it.
        if ((acceptedNow_ && accepted_ % modulus == 0) || ratio_ < o_->ACCEPTED_TO_GENERATED_RATIO) {
            // Starting the counts again keeps a low ratio from triggering this block on every
            // later pass.
            if (ratio_ < o_->ACCEPTED_TO_GENERATED_RATIO)
                recentAccepted_ = recentGenerated_ = 0;
            if (std::fabs(lastCost_ - bestCost_) < o_->COST_PRECISION) {
                ++costRepeat_;
                // Counts tests in a row whose last cost is within COST_PRECISION of the best, so
                // with 5 the fifth ends the run. As the count is at least 1 here, a setting of 0
                // never matches.
                if (costRepeat_ == o_->MAXIMUM_COST_REPEAT)
                    return exitStep(COST_REPEATING);
            } else {
                costRepeat_ = 0;
            }
            // Has to come before reanneal(), which reads the tangents.
            if (o_->REANNEAL_PARAMETERS)
                derivatives();
            reanneal();
            statePrint();
            log_.line("\n");
        }
    }
}

} // namespace

// Sets a fixed group of options and leaves the rest as the caller has them, among them
// REANNEAL_PARAMETERS, REANNEAL_COST, USER_TANGENTS, the log file and the user array pointers, so
// these must be set separately.
void asa_productionoptions(AsaOptions& o)
{
    o.LIMIT_ACCEPTANCES = 10000;
    o.LIMIT_GENERATED = 99999;
    o.LIMIT_INVALID_GENERATED_STATES = 1000;
    o.ACCEPTED_TO_GENERATED_RATIO = 1e-6;
    o.COST_PRECISION = 1e-18;
    o.MAXIMUM_COST_REPEAT = 5;
    o.NUMBER_COST_SAMPLES = 5;
    o.TEMPERATURE_RATIO_SCALE = 1e-5;
    o.COST_PARAMETER_SCALE_RATIO = 1.0;
    o.TEMPERATURE_ANNEAL_SCALE = 100;
    o.USER_INITIAL_COST_TEMP = false;
    o.INCLUDE_INTEGER_PARAMETERS = false;
    o.USER_INITIAL_PARAMETERS = true;
    o.SEQUENTIAL_PARAMETERS = -1;
    o.INITIAL_PARAMETER_TEMPERATURE = 1.0;
    o.RATIO_TEMPERATURE_SCALES = 0;
    o.USER_INITIAL_PARAMETERS_TEMPS = false;
    o.TESTING_FREQUENCY_MODULUS = 100;
    o.REANNEAL_RESCALE = 10.0;
    o.MAXIMUM_REANNEAL_INDEX = 50000;
    o.DELTA_X = 0.001;
    o.DELTA_PARAMETERS = true;
    o.CURVATURE_0 = false;
    o.QUENCH_PARAMETERS = false;
    o.QUENCH_COST = false;
}

// The parameters go in as the starting point and come out as the best state found. Each call
// builds its own AsaRun, which is what allows nested runs.
double asa(AsaCostFunction cost, AsaRandomFunction random, int* seed, double* parameters, double* parameter_minimum,
           double* parameter_maximum, double* tangents, double* curvature, int* number_parameters,
           int* parameter_type, int* valid_state_generated_flag, int* exit_status, AsaOptions* options)
{
    AsaRun run(cost, random, seed, parameters, parameter_minimum, parameter_maximum, tangents, curvature,
               number_parameters, parameter_type, valid_state_generated_flag, exit_status, options);
    return run.run();
}

// Replaces the earlier hook for all runs, nested ones included, and stays in force after a run
// ends; a null pointer switches it off.
void asa_seteventshook(AsaEventsHook hook)
{
    g_eventsHook = hook;
}
