// The Levenberg-Marquardt optimiser: set-up, iteration, bound projection,
// ratio residuals and sensitivities of one run. Parameters work as internal
// values u around 1 (external value scale * u), residuals are relative
// deviations of output-to-measurement ratios, and the Jacobian is refreshed
// between full difference evaluations by Broyden rank-one updates.

#include <zp2d/dialogs/optimise/lmopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Reference value of the dummy residual entry 0.
constexpr double kDummyReference = 1e-20;
// References of at least this magnitude take the large denominator floor.
constexpr double kLargeReference = 1e8;
// The damping never falls below this.
constexpr double kMinimumDamping = 1e-5;
// Gradient norm before the first Jacobian: the first accepted step then
// divides the damping by the full multiplier once more.
constexpr double kStartGradientNorm = 1e10;
// Difference steps in internal units (parameters start at 1): coarse for the
// first Jacobian of a run, later the last step kept within these two.
const double kFirstDifferenceStep = std::pow(10.0, -1.5);
// About 0.00316, a tenth of the coarse first step.
const double kMaxDifferenceStep = std::pow(10.0, -2.5);
constexpr double kMinDifferenceStep = 1e-5;
// A parameter of scale 0 works on its external value: finer steps.
constexpr double kZeroScaleStepFactor = 0.01;
// Fractions of the bound projection for a parameter that stays inside, one
// already held at a bound, and one whose step ends exactly at its bound.
constexpr double kFractionInside = 1e10;
// This and its two neighbours are markers that project() compares by exact equality. A real
// crossing gives a fraction of at most about 1, so it is smaller than every marker and wins the
// minimum.
constexpr double kFractionHeld = 1e12;
constexpr double kFractionAtBound = 2.0;
// Convergence on steps below this share of the value (at least of the floor).
constexpr double kSmallStep = 0.001;
constexpr double kSmallStepFloor = 0.1;
// The sum-of-squares change is relative to at least this.
constexpr double kSumSquaresFloor = 0.1;
// With Broyden updates in use, this many rejections take a full Jacobian.
constexpr int kBroydenRejections = 4;
// Divisor of the damping when a rejected Broyden step falls back to a full
// Jacobian.
constexpr double kDampingRestart = 1e4;
// Two singular points this close (relative) are a cycle.
constexpr double kSingularCycle = 0.001;
// Sensitivities answer a 1 % increase of each parameter.
constexpr double kSensitivityFactor = 1.01;
// A damping multiplier of 1 or less never lifts the damping past its bound;
// a chain of rejections ends after this many instead (a multiplier above
// 1.0093 reaches the bound earlier from the smallest damping).
constexpr int kMaxRejections = 1000;

// Residual thresholds by the magnitude of the reference value: a ratio or
// reference at or below the threshold gives the constant residual c.
struct Threshold {
    // Exclusive upper limit on the magnitude of the reference.
    double below;
    double value;
};
// Must stay in ascending order, since the first matching entry wins. A reference of 0.01 skips
// four entries, matches 0.05 and gives 1e-4.
constexpr Threshold kThresholds[] = {
    {5e-6, 1e-8}, {5e-5, 1e-7}, {5e-4, 1e-6}, {0.005, 1e-5}, {0.05, 1e-4}, {0.5, 0.001},
};
constexpr double kThresholdLargest = 0.01;

// A reference of 0.5 or more, or one that is not a number, matches no entry and takes the largest
// threshold.
double residualThreshold(double reference)
{
    const double a = std::fabs(reference);
    for (const Threshold& t : kThresholds)
        if (a < t.below)
            return t.value;
    return kThresholdLargest;
}

// How one setting is cleaned: integer settings lose their fraction first, then a setting with a
// default takes the fallback unless it is positive.
struct SettingRule {
    bool integer;
    bool hasDefault;
    double fallback;
};
// Indexed by setting number, so the order here must follow the numbering of the settings. The
// first and last entries have no default and may stay zero or negative.
constexpr SettingRule kSettingRules[kLmoptSettingCount] = {
    {true, false, 0},      {true, true, 100},  {false, true, 1e-6}, {false, true, 1e-11},
    {false, true, 0.1},    {false, true, 2},   {false, true, 1000}, {false, true, 0.1},
    {true, true, 100},     {false, true, 1},   {false, true, 1},    {false, true, 1},
    {true, true, 4},       {false, true, 1e-18}, {false, true, 0.001}, {false, true, 100},
    {true, false, 0},
};
// Setting 12 keeps this value: evaluation only.
constexpr double kEvaluationOnly = -1;

void applyDefaults(const double* given, double* s)
{
    for (int i = 0; i < kLmoptSettingCount; ++i) {
        const SettingRule& rule = kSettingRules[i];
        // Truncation comes before the default test: an integer setting of 0.5 becomes 0 and then
        // takes its fallback.
        double v = rule.integer ? std::trunc(given[i]) : given[i];
        // Must precede the default rule, which would replace -1 by the fallback of 4 iterations.
        if (i == LmoptMaxIterations && v == kEvaluationOnly) {
            s[i] = v;
            continue;
        }
        // The negated test also replaces a value that is not a number.
        if (rule.hasDefault && !(v > 0))
            v = rule.fallback;
        s[i] = v;
    }
}

// Raises a value in magnitude to the noise level, keeping its sign (0 counts
// as positive).
double atLeastNoise(double v, double noise)
{
    if (std::fabs(v) < noise)
        return v < 0 ? -noise : noise;
    return v;
}

// Lets trialStep() turn down a point where the model produced an infinity or a non-number.
bool allFinite(const std::vector<double>& v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

// One flag for the whole process. It makes lmopt_run() refuse a call made from inside one of its
// own callbacks.
bool& runActive()
{
    static bool active = false;
    return active;
}

// Holds the flag for a scope, so that it is cleared on every way out of lmopt_run(), an exception
// from a callback included.
class ActiveRun {
public:
    ActiveRun() { runActive() = true; }
    ~ActiveRun() { runActive() = false; }
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;
};

// One run, used in a fixed order: allocate(), prepare(), iterate(), finish(). The object keeps
// references to the caller's arrays and writes progress and results into them, while bounds and
// measurements are worked on as copies.
class LmoptRun {
public:
    LmoptRun(LmoptProblem& problem, const double* settings, int n, int m, LmoptStartCallback start,
             LmoptProgressCallback progress, LmoptModelCallback model);

    void allocate();
    void prepare();
    void iterate();
    void finish();

private:
    // The states of iterate(). Each handler does its part and names the state that follows, so the
    // flow between handlers is found in their return statements.
    enum class Step { Trial, FullJacobian, Broyden, Normal, Reject, Solve, End };

    Step trialStep();
    Step fullJacobianStep();
    Step broydenStep();
    Step normalStep();
    Step rejectStep();
    Step solveStep();
    bool accept(const std::vector<double>& point, const std::vector<double>& r);
    Step chooseJacobian() const;

    void scaleReference();
    void project();
    void evaluate(const std::vector<double>& point, std::vector<double>& r);
    void ratios(const double* y, double* q) const;
    void residuals(std::vector<double>& r);
    void errorFigures();
    double differenceStep(int i, bool firstJacobian) const;
    void sensitivity();
    double sensitivitySum(const double* x);
    void snapshotAccepted(const std::vector<double>& point);
    bool event();
    void report(int code);
    void figure(int index, double value);
    // With scale 0 the internal value is the external one, so conversions back from external units
    // must not divide by the scale.
    double external(int i, double u) const { return scale_[i] != 0 ? scale_[i] * u : u; }
    // Stored by parameter: each parameter owns m+1 consecutive residual derivatives, the dummy
    // entry first.
    double& jacobian(int i, int k) { return jac_[std::size_t(i) * std::size_t(m_ + 1) + std::size_t(k)]; }

    LmoptProblem& p_;
    double s_[kLmoptSettingCount];
    const int n_;
    const int m_;
    LmoptStartCallback startCallback_;
    LmoptProgressCallback progressCallback_;
    LmoptModelCallback model_;
    // After applyDefaults() the iteration limit is either -1 or positive, so exactly one of these
    // two flags is set.
    bool reporting_;
    bool evaluationOnly_;
    double c_ = 0, ceiling_ = 0, noise_ = 0, multiplier_ = 0;

    // Per parameter.
    std::vector<double> scale_, lower_, upper_, u_, ut_, external_, d_, taken_, gradient_, damping_, fraction_;
    // acceptedPoint_ and sensitivityPoint_ hold external values. singularPoint_ holds internal
    // ones, indexed by position in free_ and not by parameter.
    std::vector<double> acceptedPoint_, singularPoint_, sensitivityPoint_;
    // bound_ is -1 at the lower bound, 1 at the upper and 0 for a free parameter. free_ lists the
    // free parameters; the normal equations are numbered by position in it.
    std::vector<int> bound_, boundSaved_, free_;
    // Per output (entry 0 of the M+1 vectors is the dummy).
    std::vector<double> measured_, y_, yAccepted_, ySensitivity_;
    // rBase_ always belongs to the current base point u_ and rPrevious_ to the base before it;
    // Broyden updates use their difference.
    std::vector<double> reference_, q_, qSensitivity_, rBase_, rPrevious_, rTrial_, rPlus_, rMinus_;
    // normal_ and factor_ store a lower triangle row by row: element (a, b) with b <= a sits at
    // a(a+1)/2 + b, so (2, 1) is at 4.
    std::vector<double> jac_, normal_, factor_, rhs_;

    double floorSmall_ = 0, floorLarge_ = 0, threshold_ = 0;
    // g_ is the norm of the Jacobian times the base residuals over the free parameters; the result
    // array reports twice this value.
    double lambda_ = 0, g_ = 0, gPrevious_ = 0;
    double sumSquares_ = 0, sumSquaresPrevious_ = 0, rms_ = 0, average_ = 0, maximum_ = 0;
    // Figures of the last accepted point. The plain ones above are overwritten by each trial, also
    // by one that is then rejected.
    double acceptedSum_ = 0, acceptedRms_ = 0, acceptedAverage_ = 0, acceptedMaximum_ = 0;
    // broyden_ counts updates since the last full Jacobian, rejections_ counts rejected trials
    // since the normal matrix was last built.
    long trials_ = 0, jacobians_ = 0, accepted_ = 0, broyden_ = 0, rejections_ = 0;
    // singularState_ is -1 until a factorisation first fails, 1 right after a failure, and 0 once
    // a later solve has succeeded.
    int held_ = 0, heldSaved_ = 0, freeCount_ = 0, singularState_ = -1, singularSaved_ = 0;
    int status_ = LmoptStatusStopped, singularCode_ = 0;
    bool stop_ = false, central_ = false, mustBeFull_ = false, firstPass_ = true, firstJacobian_ = true;
    // within_ describes the most recent evaluate() call only, so it must be read before the next
    // one.
    bool afterFull_ = false, within_ = false;
};

// Expects settings that went through applyDefaults(). Nothing is allocated here.
LmoptRun::LmoptRun(LmoptProblem& problem, const double* settings, int n, int m, LmoptStartCallback start,
                   LmoptProgressCallback progress, LmoptModelCallback model)
    : p_(problem), n_(n), m_(m), startCallback_(start), progressCallback_(progress), model_(model)
{
    std::copy(settings, settings + kLmoptSettingCount, s_);
    evaluationOnly_ = s_[LmoptMaxIterations] == kEvaluationOnly;
    reporting_ = s_[LmoptMaxIterations] > 0;
}

// Kept separate from the constructor so that lmopt_run() can turn a failed allocation into a
// return code. The zeros matter for d_: the first projection must see a step of zero.
void LmoptRun::allocate()
{
    const std::size_t n = std::size_t(n_);
    const std::size_t m1 = std::size_t(m_) + 1;
    for (auto* v : {&scale_, &lower_, &upper_, &u_, &ut_, &external_, &d_, &taken_, &gradient_, &damping_,
                    &fraction_, &acceptedPoint_, &singularPoint_, &sensitivityPoint_, &rhs_})
        v->assign(n, 0.0);
    for (auto* v : {&bound_, &boundSaved_, &free_})
        v->assign(n, 0);
    for (auto* v : {&measured_, &y_, &yAccepted_, &ySensitivity_})
        v->assign(std::size_t(m_), 0.0);
    for (auto* v : {&reference_, &q_, &qSensitivity_, &rBase_, &rPrevious_, &rTrial_, &rPlus_, &rMinus_})
        v->assign(m1, 0.0);
    jac_.assign(n * m1, 0.0);
    normal_.assign(n * (n + 1) / 2, 0.0);
    factor_.assign(n * (n + 1) / 2, 0.0);
}

// ---- set-up

void LmoptRun::prepare()
{
    c_ = s_[LmoptNormalisation];
    ceiling_ = s_[LmoptErrorCeiling];
    noise_ = s_[LmoptNoiseLevel];
    multiplier_ = s_[LmoptDampingMultiplier];

    for (int i = 0; i < n_; ++i) {
        lower_[i] = p_.lower[i];
        upper_[i] = p_.upper[i];
    }
    // Cleared up front, because sensitivity() fills it only when its switch is on and a point is
    // accepted.
    if (p_.sensitivity)
        std::fill(p_.sensitivity, p_.sensitivity + n_, 0.0);
    reference_[0] = kDummyReference;
    // Every output aims at the same ratio c_, which is what ratios() yields when the model matches
    // the measurement.
    for (int k = 1; k <= m_; ++k)
        reference_[k] = c_;
    // A copy is needed because finish() overwrites the caller's array with model outputs.
    for (int j = 0; j < m_; ++j)
        measured_[j] = p_.measured[j];

    // Bounds and measurements are already copied at this point, but the start values are read only
    // afterwards.
    if (reporting_ && startCallback_)
        startCallback_();

    for (int i = 0; i < n_; ++i) {
        double& lo = lower_[i];
        double& hi = upper_[i];
        if (lo > hi)
            std::swap(lo, hi);
        // A start of 0 cannot serve as a scale, so a thousandth of the range stands in: bounds 0
        // and 5 give 0.005.
        double scale = p_.start[i] != 0 ? p_.start[i] : (hi - lo) / 1000;
        // A start at or above the upper bound moves below it by the share c_: with hi = 10 and c_
        // = 0.1 the scale becomes 9. A bound of 0 has no such share, so the other bound supplies a
        // thousandth.
        if (hi <= scale && hi != 0)
            scale = hi - std::fabs(hi) * c_;
        if (hi <= scale && hi == 0)
            scale = lo / 1000;
        // The mirrored rule for the lower bound runs second and sees the scale already corrected
        // above. If both bounds are 0 the scale ends at 0, and external() then passes the internal
        // value through.
        if (scale <= lo && lo != 0)
            scale = lo + std::fabs(lo) * c_;
        if (scale <= lo && lo == 0)
            scale = hi / 1000;
        scale_[i] = scale;
        u_[i] = 1.0;
        bound_[i] = 0;
        acceptedPoint_[i] = external(i, 1.0);
    }
    scaleReference();
    // All outputs share one reference value, so the last entry's threshold serves for all of them.
    // With no outputs this is the dummy entry.
    threshold_ = residualThreshold(reference_[std::size_t(m_)]);
}

// Finds the denominator floors for residuals(): c_ times the largest reference, separately for
// references below and from kLargeReference, so that huge ones do not flatten the small ones.
void LmoptRun::scaleReference()
{
    reference_[0] = kDummyReference;
    double large = 0, small = 0;
    for (int k = 0; k <= m_; ++k) {
        const double a = std::fabs(reference_[k]);
        if (a >= kLargeReference)
            large = std::max(large, a);
        else
            small = std::max(small, a);
    }
    floorLarge_ = large * c_;
    floorSmall_ = small * c_;
    if (floorSmall_ == 0)
        floorSmall_ = c_ / ceiling_;
}

// ---- evaluation

void LmoptRun::report(int code)
{
    if (reporting_ && progressCallback_)
        progressCallback_(code);
}

// A non-zero answer from the progress callback requests a stop. Each call overwrites stop_, so
// callers test it before the next event.
bool LmoptRun::event()
{
    if (reporting_ && progressCallback_)
        stop_ = progressCallback_(LmoptProgressCheck) != 0;
    return stop_;
}

// In an evaluation-only run these writes are skipped and the caller's array keeps its contents.
void LmoptRun::figure(int index, double value)
{
    if (reporting_)
        p_.result[index] = value;
}

void LmoptRun::ratios(const double* y, double* q) const
{
    const double form = s_[LmoptResidualForm];
    // A tenth of the lowest ratio that errorFigures() accepts, so an output without a usable ratio
    // drops out of the figures.
    const double degenerate = c_ * 0.1 / ceiling_;
    q[0] = 0; // the dummy entry never takes part in the error figures
    for (int j = 0; j < m_; ++j) {
        // Lifting both values to the noise level keeps the divisor away from zero and stops noise
        // in tiny outputs from producing huge ratios.
        const double m = atLeastNoise(y[j], noise_);
        const double h = atLeastNoise(measured_[j], noise_);
        // With m = 2.2, h = 2 and c_ = 0.1, the plain ratio is 0.11 and form 1 gives about 0.105.
        // Form 2 compares logarithms and has to avoid |h| = 1, whose logarithm is 0.
        double v;
        if (form == 1)
            v = m + h == 0 ? degenerate : 2 * m * c_ / (m + h);
        else if (form == 2)
            v = std::fabs(h) == 1 ? degenerate : c_ * std::log(std::fabs(m)) / std::log(std::fabs(h));
        else
            v = c_ * m / h;
        q[j + 1] = v;
    }
}

void LmoptRun::residuals(std::vector<double>& r)
{
    // The dummy residual is constant, so its derivatives are zero and it has no pull on the step.
    r[0] = c_;
    for (int k = 1; k <= m_; ++k) {
        const double ref = reference_[k];
        // A constant residual has no slope, so such an output stops steering the parameters.
        // Negative ratios, where model and measurement differ in sign, end here too.
        if (q_[k] <= threshold_ || ref <= threshold_) {
            r[k] = c_;
            continue;
        }
        const double a = std::fabs(ref);
        const double denominator = std::max(a, a < kLargeReference ? floorSmall_ : floorLarge_);
        // A ratio of 0.11 against a reference of 0.1 gives 0.1, provided the floor is not larger
        // than the reference.
        r[k] = (q_[k] - ref) / denominator;
    }
    // Leaves within_ false, since an evaluation-only run has no use for the tolerance test.
    if (evaluationOnly_)
        return;
    within_ = true;
    // The limit is inclusive, so the dummy residual c_ passes. A residual that is not a number
    // fails the negated test.
    for (int k = 0; k <= m_; ++k)
        if (!(std::fabs(r[k]) <= c_))
            within_ = false;
}

// Runs the model at an internal point and leaves its traces in external_, y_, q_ and within_. The
// model is called even when the event just before it asked for a stop; callers look at stop_
// afterwards.
void LmoptRun::evaluate(const std::vector<double>& point, std::vector<double>& r)
{
    for (int i = 0; i < n_; ++i)
        external_[i] = external(i, point[i]);
    event();
    model_(external_.data(), y_.data());
    ratios(y_.data(), q_.data());
    residuals(r);
}

void LmoptRun::errorFigures()
{
    // With c_ = 0.1 and a ceiling of 100, ratios from 0.001 up to but not including 10 count.
    // Entry 0, whose ratio is 0, and values that are not numbers fall out here.
    const double low = c_ / ceiling_;
    const double high = c_ * ceiling_;
    int count = 0;
    double sum = 0, squares = 0, largest = 0;
    for (int k = 0; k <= m_; ++k) {
        const double a = std::fabs(q_[k]);
        if (!(low <= a && a < high))
            continue;
        // Capped at the ceiling, so one wild output cannot dominate the sum.
        const double e = std::min(std::fabs((q_[k] - reference_[k]) / reference_[k]), ceiling_);
        ++count;
        sum += e;
        squares += e * e;
        largest = std::max(largest, e);
    }
    // Avoids dividing by zero when no output is usable; all figures are then 0. For two outputs
    // with errors 0.1 and 0, the rms is about 7.07 %, the average 5 % and the maximum 10 %.
    const double n = count > 0 ? count : 1;
    sumSquares_ = squares;
    rms_ = 100 * std::sqrt(squares / n);
    average_ = 100 * std::fabs(sum) / n;
    maximum_ = 100 * largest;
}

// Keeps what finish() will hand out. Later trials and difference evaluations overwrite y_ and the
// figures, so the copy is what survives them.
void LmoptRun::snapshotAccepted(const std::vector<double>& point)
{
    for (int i = 0; i < n_; ++i)
        acceptedPoint_[i] = external(i, point[i]);
    yAccepted_ = y_;
    acceptedSum_ = sumSquares_;
    acceptedRms_ = rms_;
    acceptedAverage_ = average_;
    acceptedMaximum_ = maximum_;
}

// ---- bound projection of a trial point u - d

void LmoptRun::project()
{
    // Starts above every marker, so the first parameter always replaces it.
    double smallest = kFractionHeld * 10;
    for (int i = 0; i < n_; ++i) {
        ut_[i] = u_[i] - d_[i];
        double f;
        // A parameter held at an accepted point is not tested again, and stays held in later
        // trials.
        if (bound_[i] != 0) {
            f = kFractionHeld;
        } else {
            const double x = external(i, ut_[i]);
            if (lower_[i] < x && x < upper_[i]) {
                f = kFractionInside;
            } else {
                // Provisional: the release below resets it if the shortened step no longer reaches
                // this bound.
                bound_[i] = x <= lower_[i] ? -1 : 1;
                // Happens at the first projection, where the start itself may lie on or outside a
                // bound. The fraction 1 puts it on the bound.
                if (d_[i] == 0) {
                    f = 1;
                } else {
                    const double b = bound_[i] < 0 ? lower_[i] : upper_[i];
                    // Share of the step that just reaches the bound. With u = 1, d = -0.5, scale
                    // 10 and an upper bound of 12, the bound is 1.2 internally and f is 0.4.
                    f = (u_[i] - (scale_[i] != 0 ? b / scale_[i] : b)) / d_[i];
                    // Already at (or, by rounding, past) the bound: held there.
                    if (!(f > 0))
                        f = kFractionAtBound;
                }
            }
        }
        fraction_[i] = f;
        if (f < smallest)
            smallest = f;
    }
    // If the smallest is the inside marker, no new bound was met and the full step stands;
    // parameters held earlier have a step of 0 and do not move.
    if (smallest != kFractionInside) {
        // All parameters are cut by the same factor, the one of the nearest bound, so the
        // direction of the step is kept. In the example above everyone moves 0.4 of the way.
        const double t = smallest == kFractionAtBound ? 1 : smallest;
        held_ = 0;
        for (int i = 0; i < n_; ++i) {
            const double f = fraction_[i];
            // Exact equality is intended: f was copied unchanged into the minimum. Setting the
            // bound value directly avoids landing beside it through rounding.
            if (f == kFractionAtBound || f == t || f == kFractionHeld) {
                ++held_;
                const double b = bound_[i] > 0 ? upper_[i] : lower_[i];
                ut_[i] = scale_[i] != 0 ? b / scale_[i] : b;
            } else {
                bound_[i] = 0;
                ut_[i] = u_[i] - t * d_[i];
            }
        }
    }
    // The caller's start array doubles as the display of the current trial while the run goes on;
    // finish() replaces it with the accepted point.
    if (reporting_) {
        for (int i = 0; i < n_; ++i)
            p_.start[i] = external(i, ut_[i]);
        report(LmoptProgressTrialPoint);
    }
}

// ---- iteration

void LmoptRun::iterate()
{
    // A normal cycle goes Trial, then a full or Broyden Jacobian, then Normal, Solve and back to
    // Trial. A worse trial goes through Reject to Solve with more damping, or to a full Jacobian
    // if the present one was only updated.
    lambda_ = s_[LmoptInitialDamping];
    g_ = kStartGradientNorm;
    Step step = Step::Trial;
    while (step != Step::End) {
        switch (step) {
        case Step::Trial:
            step = trialStep();
            break;
        case Step::FullJacobian:
            step = fullJacobianStep();
            break;
        case Step::Broyden:
            step = broydenStep();
            break;
        case Step::Normal:
            step = normalStep();
            break;
        case Step::Reject:
            step = rejectStep();
            break;
        case Step::Solve:
            step = solveStep();
            break;
        case Step::End:
            break;
        }
    }
}

LmoptRun::Step LmoptRun::trialStep()
{
    // The order matters: project() fills ut_, evaluate() turns it into ratios and residuals, and
    // errorFigures() sums those ratios.
    project();
    evaluate(ut_, rTrial_);
    errorFigures();
    // Stored before the stop test, so that a run stopped at its first trial still has a point to
    // return.
    if (firstPass_)
        snapshotAccepted(ut_);
    if (stop_)
        return Step::End;
    ++trials_;
    figure(LmoptTrialCount, double(trials_));
    if (evaluationOnly_)
        return Step::End;

    if (firstPass_) {
        firstPass_ = false;
        // The start point as projected is the base, so that the first
        // Jacobian is taken where its base residuals were.
        u_ = ut_;
        sumSquaresPrevious_ = sumSquares_;
        rBase_ = rTrial_;
        accepted_ = 0;
        // The bound state that belongs to the base point; rejectStep() returns to it.
        boundSaved_ = bound_;
        heldSaved_ = held_;
        return Step::FullJacobian;
    }
    // A trial with a residual that is not a number is never better (the
    // error figures leave such outputs out, so its sum may look small).
    if (!(sumSquares_ <= sumSquaresPrevious_) || !allFinite(rTrial_))
        return Step::Reject;

    // Two corrections combine. With a multiplier of 2, a first-try success halves the damping; a
    // gradient that fell to 0.7 of the old one then gives 0.7 more, and one that fell to 0.1 is
    // limited to 0.5. After rejections only the gradient part applies.
    if (rejections_ == 0)
        lambda_ /= multiplier_;
    if (gPrevious_ > 0) {
        const double t = g_ / gPrevious_;
        if (g_ < gPrevious_)
            lambda_ *= std::max(t, 1 / multiplier_);
        else if (g_ > gPrevious_)
            lambda_ *= std::min(t, multiplier_);
    }
    lambda_ = std::max(lambda_, kMinimumDamping);
    if (accept(ut_, rTrial_))
        return Step::End;
    return chooseJacobian();
}

// Steps taken at an accepted point; true when the run ends there.
bool LmoptRun::accept(const std::vector<double>& point, const std::vector<double>& r)
{
    ++accepted_;
    snapshotAccepted(point);
    figure(LmoptTwiceGradientNorm, 2 * g_);
    figure(LmoptSumSquares, sumSquares_);
    figure(LmoptDamping, lambda_);
    figure(LmoptRmsError, rms_);
    figure(LmoptAverageError, average_);
    figure(LmoptMaximumError, maximum_);
    figure(LmoptIterationCount, double(accepted_));
    // A stop here leaves u_ at the old base, but the new point has already been recorded as
    // accepted.
    if (event())
        return true;
    report(LmoptProgressAccepted);

    // Old point minus new point, the same sign as d_, as broydenStep() expects. It has to be taken
    // before u_ is replaced.
    for (int i = 0; i < n_; ++i)
        taken_[i] = u_[i] - point[i];
    u_ = point;
    // A different number of held parameters means a different set of free ones, for which updated
    // derivatives cannot be relied on.
    if (held_ != heldSaved_)
        mustBeFull_ = true;
    boundSaved_ = bound_;
    heldSaved_ = held_;
    // Runs after u_ has moved, because sensitivity() works at the current base.
    if (s_[LmoptSensitivitySwitch] == 1)
        sensitivity();
    // The old base residuals must be saved before they are replaced.
    rPrevious_ = rBase_;
    rBase_ = r;

    if (rms_ <= s_[LmoptRmsBound])
        status_ = LmoptStatusRmsReached;
    else if (average_ <= s_[LmoptAverageBound])
        status_ = LmoptStatusAverageReached;
    else if (maximum_ <= s_[LmoptMaximumBound])
        status_ = LmoptStatusMaximumReached;
    else if (double(accepted_) >= s_[LmoptMaxIterations])
        status_ = LmoptStatusIterationsReached;
    else if (within_) {
        sumSquaresPrevious_ = sumSquares_;
        status_ = LmoptStatusWithinTolerance;
    }
    // The tests above run in order and the first that holds gives the status. Any status set there
    // ends the run.
    if (status_ != LmoptStatusStopped)
        return true;

    // Convergence is judged only after a step from a full Jacobian that was accepted at once.
    // Heavy damping or approximate derivatives could make a step small far from a minimum.
    if (rejections_ == 0 && broyden_ == 0) {
        bool smallSteps = true;
        for (int i = 0; i < n_; ++i)
            if (bound_[i] == 0 && !(std::fabs(d_[i]) <= kSmallStep * std::max(std::fabs(u_[i]), kSmallStepFloor)))
                smallSteps = false;
        // With a previous sum of 0.02 and a new one of 0.01 the change is 0.01 / 0.1 = 0.1, not
        // 0.5, because of the floor.
        const double change =
            std::fabs(sumSquares_ - sumSquaresPrevious_) / std::max(sumSquaresPrevious_, kSumSquaresFloor);
        if (smallSteps || change <= s_[LmoptSumSquaresChange]) {
            status_ = LmoptStatusConverged;
            return true;
        }
    }
    // Updated last, since the change test needs the sum of the preceding point.
    sumSquaresPrevious_ = sumSquares_;
    return false;
}

// A Broyden update is used only while fewer than n have piled up, the held count is unchanged and
// the last step needed no rejection.
LmoptRun::Step LmoptRun::chooseJacobian() const
{
    if (mustBeFull_ || broyden_ >= n_ || rejections_ != 0)
        return Step::FullJacobian;
    return Step::Broyden;
}

double LmoptRun::differenceStep(int i, bool firstJacobian) const
{
    // Later steps follow the last parameter step: 0.001 is used as it is, 0.5 is cut to about
    // 0.00316, and 0 for a held parameter is raised to 1e-5.
    double h = firstJacobian ? kFirstDifferenceStep
                             : std::min(std::max(std::fabs(d_[i]), kMinDifferenceStep), kMaxDifferenceStep);
    if (scale_[i] == 0)
        h *= kZeroScaleStepFactor;
    return h;
}

// Perturbs one parameter at a time around u_ and fills its row of the Jacobian, with one model
// call each for forward differences and two for central ones.
LmoptRun::Step LmoptRun::fullJacobianStep()
{
    broyden_ = 0;
    mustBeFull_ = false;
    const bool firstJacobian = firstJacobian_;
    firstJacobian_ = false;
    for (int i = 0; i < n_; ++i) {
        const double h = differenceStep(i, firstJacobian);
        const double saved = u_[i];
        u_[i] = saved + h;
        evaluate(u_, rPlus_);
        ++jacobians_;
        figure(LmoptJacobianCount, double(jacobians_));
        if (stop_)
            return Step::End;
        // When the perturbed point is within tolerance the change is left in u_, since that point
        // is taken over below.
        if (!within_)
            u_[i] = saved;
        const std::vector<double>* last = &rPlus_;
        if (!central_) {
            for (int k = 0; k <= m_; ++k)
                jacobian(i, k) = (rPlus_[k] - rBase_[k]) / h;
        } else {
            // Central differences cost a second model call but cancel the leading error term.
            // within_ now describes this lower point.
            u_[i] = saved - h;
            evaluate(u_, rMinus_);
            ++jacobians_;
            figure(LmoptJacobianCount, double(jacobians_));
            if (stop_)
                return Step::End;
            if (!within_)
                u_[i] = saved;
            for (int k = 0; k <= m_; ++k)
                jacobian(i, k) = (rPlus_[k] - rMinus_[k]) * 0.5 / h;
            last = &rMinus_;
        }
        if (within_) {
            // Every residual is within tolerance at the perturbed point: it
            // is accepted and the tests end the run.
            const std::vector<double> point = u_;
            const std::vector<double> r = *last;
            if (!accept(point, r) && status_ == LmoptStatusStopped)
                status_ = LmoptStatusWithinTolerance;
            return Step::End;
        }
    }
    // Tells normalStep() that the derivatives are fresh, which its gradient tests require.
    afterFull_ = true;
    return Step::Normal;
}

LmoptRun::Step LmoptRun::broydenStep()
{
    ++broyden_;
    // Held parameters are left out of the length and the update, as they did not take part in the
    // step.
    double sigma = 0;
    for (int i = 0; i < n_; ++i)
        if (bound_[i] == 0)
            sigma += taken_[i] * taken_[i];
    // Without any movement there is nothing to learn from and the division would fail.
    if (sigma == 0)
        return Step::FullJacobian;
    for (int k = 0; k <= m_; ++k) {
        // The update makes the Jacobian reproduce the last observed change. For one parameter with
        // derivative 2 that moved by +0.1 while the residual rose by 0.3, taken_ is -0.1, tau is
        // (0.3 - 0.2) / 0.01 = 10, and the derivative becomes 3.
        double tau = rBase_[k] - rPrevious_[k];
        for (int i = 0; i < n_; ++i)
            if (bound_[i] == 0)
                tau += jacobian(i, k) * taken_[i];
        tau /= sigma;
        for (int i = 0; i < n_; ++i)
            if (bound_[i] == 0)
                jacobian(i, k) -= tau * taken_[i];
    }
    afterFull_ = false;
    return Step::Normal;
}

LmoptRun::Step LmoptRun::normalStep()
{
    // Builds the normal equations for the free parameters only, from whichever Jacobian is
    // current, and applies the limits that end a run.
    freeCount_ = 0;
    for (int i = 0; i < n_; ++i)
        if (bound_[i] == 0)
            free_[freeCount_++] = i;
    double norm = 0;
    for (int i = 0; i < n_; ++i) {
        double gi = 0;
        if (bound_[i] == 0)
            for (int k = 0; k <= m_; ++k)
                gi += jacobian(i, k) * rBase_[k];
        gradient_[i] = gi;
        norm += gi * gi;
    }
    gPrevious_ = g_;
    g_ = std::sqrt(norm);
    bool pending = false;
    // A gradient from updated derivatives may be small by accident, so these tests wait for a full
    // Jacobian. The bounds refer to twice the norm, hence the halves: a bound of 0.1 is met at g_
    // = 0.05.
    if (afterFull_) {
        central_ = false;
        if (g_ <= s_[LmoptGradientBound] / 2) {
            status_ = LmoptStatusGradientSmall;
            pending = true;
        }
        // Takes effect at the next full Jacobian; near a minimum, forward differences become too
        // coarse.
        if (g_ <= s_[LmoptCentralSwitch] / 2)
            central_ = true;
    }
    for (int a = 0; a < freeCount_; ++a)
        for (int b = 0; b <= a; ++b) {
            double sum = 0;
            for (int k = 0; k <= m_; ++k)
                sum += jacobian(free_[a], k) * jacobian(free_[b], k);
            normal_[std::size_t(a) * std::size_t(a + 1) / 2 + std::size_t(b)] = sum;
        }
    if (pending)
        return Step::End;
    // Both counts are checked only when the equations are rebuilt, so a chain of rejected trials
    // can carry the trial count past its limit.
    if (double(trials_) >= s_[LmoptMaxTrials]) {
        status_ = LmoptStatusTooManyTrials;
        return Step::End;
    }
    if (double(jacobians_) >= s_[LmoptMaxJacobians]) {
        status_ = LmoptStatusTooManyJacobians;
        return Step::End;
    }
    // The square root of a diagonal element is the length of that parameter's derivative row, so
    // damping grows with its influence.
    for (int a = 0; a < freeCount_; ++a)
        damping_[a] = std::sqrt(normal_[std::size_t(a) * std::size_t(a + 1) / 2 + std::size_t(a)]);
    // Reset only here: until now the count had to stay for chooseJacobian().
    rejections_ = 0;
    return Step::Solve;
}

LmoptRun::Step LmoptRun::rejectStep()
{
    // project() may have marked bounds for the rejected trial; the base point u_ never moved, so
    // its own bound state is restored.
    bound_ = boundSaved_;
    held_ = heldSaved_;
    ++rejections_;
    // With a multiplier of 2, a damping of 0.1 becomes 0.4, then 1.6.
    lambda_ *= multiplier_ * multiplier_;
    // Outdated derivatives may be the reason for the failures, so before giving up the run tries
    // fresh ones with the damping cut back.
    if (broyden_ > 0 && (rejections_ >= kBroydenRejections || lambda_ > s_[LmoptDampingBound])) {
        lambda_ /= kDampingRestart;
        return Step::FullJacobian;
    }
    if (lambda_ > s_[LmoptDampingBound] || rejections_ > kMaxRejections) {
        status_ = LmoptStatusDampingExceeded;
        return Step::End;
    }
    // The normal matrix is still valid for this base, so only the damping changes.
    return Step::Solve;
}

LmoptRun::Step LmoptRun::solveStep()
{
    const int n = freeCount_;
    const std::size_t size = std::size_t(n) * std::size_t(n + 1) / 2;
    // Works on a copy, so normal_ stays intact for further attempts with other damping.
    std::copy(normal_.begin(), normal_.begin() + std::ptrdiff_t(size), factor_.begin());
    for (int a = 0; a < n; ++a) {
        factor_[std::size_t(a) * std::size_t(a + 1) / 2 + std::size_t(a)] += lambda_ * damping_[a];
        rhs_[a] = gradient_[free_[a]];
    }
    if (lmopt_cholesky(factor_.data(), n)) {
        lmopt_solve(factor_.data(), n, rhs_.data());
        // Held parameters get a step of zero; only the free ones receive a solution.
        std::fill(d_.begin(), d_.end(), 0.0);
        for (int a = 0; a < n; ++a)
            d_[free_[a]] = rhs_[a];
        // Remembers that a solve succeeded since the last singularity, which the cycle test needs.
        if (singularState_ != -1)
            singularState_ = 0;
        return Step::Trial;
    }

    if (broyden_ > 0)
        return Step::FullJacobian;
    // The equations fail even after the repair below; more damping is the remaining remedy.
    if (singularState_ == 1)
        return Step::Reject;
    // Compares with the previous singular point only if the same number of parameters is free. A
    // saved value of 1 matches within 0.001, a saved 0.01 within 0.0001 because of the floor.
    if (singularState_ == 0 && singularSaved_ == n) {
        bool same = true;
        for (int a = 0; a < n; ++a) {
            const double saved = singularPoint_[a];
            if (!(std::fabs(u_[free_[a]] - saved) <= kSingularCycle * std::max(std::fabs(saved), kSmallStepFloor)))
                same = false;
        }
        if (same) {
            singularCode_ = kLmoptSingularCycle;
            return Step::End;
        }
    }
    for (int a = 0; a < n; ++a)
        singularPoint_[a] = u_[free_[a]];
    singularSaved_ = n;
    singularState_ = 1;
    int zero = 0;
    // A parameter without influence has damping 0, and no multiplier could lift its diagonal off
    // zero. A damping of 1 makes it solvable.
    for (int a = 0; a < n; ++a)
        if (damping_[a] <= 0) {
            damping_[a] = 1;
            ++zero;
        }
    // None of the free parameters changes any residual, so there is no direction to go.
    if (zero == n) {
        singularCode_ = kLmoptSingularZero;
        return Step::End;
    }
    return Step::Solve;
}

// ---- sensitivities

double LmoptRun::sensitivitySum(const double* x)
{
    // Uses its own output and ratio buffers, so y_ and q_ of the accepted point stay as they are.
    model_(x, ySensitivity_.data());
    ratios(ySensitivity_.data(), qSensitivity_.data());
    const double low = c_ / ceiling_;
    const double high = c_ * ceiling_;
    double sum = 0;
    for (int k = 0; k <= m_; ++k) {
        const double a = std::fabs(qSensitivity_[k]);
        if (!(low <= a && a < high))
            continue;
        const double e = (qSensitivity_[k] - reference_[k]) / reference_[k];
        // Errors at the ceiling or beyond are dropped here, whereas errorFigures() caps them, so
        // the two sums can differ.
        if (std::fabs(e) < ceiling_)
            sum += e * e;
    }
    return sum;
}

// Costs n+1 model calls per accepted point, which enter neither the trial nor the Jacobian count.
// A sum rising from 0.04 to 0.05 gives 25.
void LmoptRun::sensitivity()
{
    for (int i = 0; i < n_; ++i)
        sensitivityPoint_[i] = external(i, u_[i]);
    const double base = sensitivitySum(sensitivityPoint_.data());
    for (int i = 0; i < n_; ++i) {
        const double saved = sensitivityPoint_[i];
        sensitivityPoint_[i] = saved * kSensitivityFactor;
        const double changed = sensitivitySum(sensitivityPoint_.data());
        // Restored before the next parameter, so that each change is measured alone.
        sensitivityPoint_[i] = saved;
        // Without an error to start from there is no percentage change.
        const double value = base != 0 ? (changed - base) * 100 / base : 0.0;
        if (reporting_ && p_.sensitivity)
            p_.sensitivity[i] = value;
    }
    report(LmoptProgressSensitivities);
}

// Writes the final figures from the accepted copies, since the last trial may have been rejected.
// An evaluation-only run gets just the three error figures.
void LmoptRun::finish()
{
    if (reporting_) {
        p_.result[LmoptTrialCount] = double(trials_);
        p_.result[LmoptTwiceGradientNorm] = 2 * g_;
        p_.result[LmoptSumSquares] = acceptedSum_;
        p_.result[LmoptDamping] = lambda_;
        p_.result[LmoptJacobianCount] = double(jacobians_);
        p_.result[LmoptIterationCount] = double(accepted_);
        p_.result[LmoptExitStatus] = status_;
        p_.result[LmoptSingularity] = singularCode_;
    }
    if (!evaluationOnly_) {
        // The caller applies the start array: it gets the best point found,
        // never a rejected trial.
        for (int i = 0; i < n_; ++i)
            p_.start[i] = acceptedPoint_[i];
        // The measurements are replaced by the model outputs at the returned point, so the caller
        // needs its own copy to run again.
        for (int j = 0; j < m_; ++j)
            p_.measured[j] = yAccepted_[j];
    }
    p_.result[LmoptRmsError] = acceptedRms_;
    p_.result[LmoptAverageError] = acceptedAverage_;
    p_.result[LmoptMaximumError] = acceptedMaximum_;
    report(LmoptProgressRunEnded);
}

} // namespace

int lmopt_run(LmoptProblem* problem, LmoptStartCallback start, LmoptProgressCallback progress,
              LmoptModelCallback model)
{
    // Tested before the arguments, so a nested call leaves everything it was given untouched.
    if (runActive()) {
        std::fputs("lmopt_run: another optimiser run is active\n", stderr);
        return -2;
    }
    if (!problem || !problem->settings || !problem->dims)
        return -2;
    double settings[kLmoptSettingCount];
    applyDefaults(problem->settings, settings);
    const int n = problem->dims[0];
    const int m = problem->dims[1];
    const bool evaluationOnly = settings[LmoptMaxIterations] == kEvaluationOnly;
    // A run without outputs is accepted only as a plain evaluation.
    if (m < 0 || n < 1 || !model || (m == 0 && !evaluationOnly))
        return -2;
    if (!problem->result || !problem->start || !problem->lower || !problem->upper || (m > 0 && !problem->measured))
        return -2;

    // Clears the entries before the exit status only; finish() sets the status and singularity
    // entries in runs that report.
    std::fill(problem->result, problem->result + LmoptExitStatus, 0.0);
    // Set after all argument checks and released by the destructor on every return below.
    ActiveRun active;
    LmoptRun run(*problem, settings, n, m, start, progress, model);
    // Only the allocation is guarded: -1 means too little memory, -2 above means unusable
    // arguments or a busy optimiser. Exceptions from the callbacks pass through to the caller.
    try {
        run.allocate();
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    run.prepare();
    run.iterate();
    run.finish();
    return 0;
}

// Returns string literals, which the caller must not free. Codes other than the two singularities
// give an empty text.
const char* lmopt_singularitytext(int code)
{
    switch (code) {
    case kLmoptSingularZero:
        return "jacobian is zero, solution is stationary";
    case kLmoptSingularCycle:
        return "x cycles between singularities";
    default:
        return "";
    }
}
