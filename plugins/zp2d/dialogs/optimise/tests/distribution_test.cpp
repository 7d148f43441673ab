// Distribution sampling and density. Batches are drawn after srand with a
// fixed seed and a forgotten spare deviate, so every run sees the same
// numbers; the tolerances are still true statistical bounds (six standard
// errors or more), so another generator behind rand would pass as well.

#include <zp2d/dialogs/optimise/ktfstat_distribution.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A mean over this many samples has a standard error of sdev / sqrt(200000), about 0.0022 sdev, so
// a bound of six standard errors is still only about 0.013 sdev wide.
constexpr int kBatch = 200000;

std::vector<double> draw(int kind, double mean, double sdev, int n, unsigned seed)
{
    // Both resets are needed: srand fixes the stream, and dropping the spare keeps a deviate left
    // by an earlier batch from shifting every later sample by one.
    std::srand(seed);
    ktfstat_resetgauss();
    // The caller owns the returned array. The samples are copied into a vector, and the array is
    // released when this pointer goes out of scope.
    std::unique_ptr<double[]> v(ktfstat_getdistribution(KTFDistribution{kind, mean, sdev}, n));
    return std::vector<double>(v.get(), v.get() + n);
}

struct Moments {
    double mean = 0;
    double sdev = 0;
    // The extremes start at the opposite infinities, so the first sample replaces both.
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
};

Moments moments(const std::vector<double>& v)
{
    // Two passes: the mean has to be complete before the squared deviations are summed. The
    // divisor size - 1 means that at least two samples are needed.
    Moments m;
    for (double x : v) {
        m.mean += x;
        m.low = std::min(m.low, x);
        m.high = std::max(m.high, x);
    }
    m.mean /= double(v.size());
    double squares = 0;
    for (double x : v)
        squares += (x - m.mean) * (x - m.mean);
    m.sdev = std::sqrt(squares / double(v.size() - 1));
    return m;
}

double normalCdf(double x)
{
    // erfc keeps its precision far into the lower tail, where 0.5 * (1 + erf) would cancel. For x
    // = 3 the result is about 0.99865.
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double normalPdf(double x)
{
    return std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI);
}

// Simpson's rule over [a, b].
double integrate(int kind, double mean, double sdev, double a, double b, int steps = 20000)
{
    // The number of steps must be even, because the inner weights alternate 4, 2, 4 and have to
    // end on a 4. Both callers' values, 20000 and 400000, are.
    const double h = (b - a) / steps;
    double s = ktfstat_evalfit(kind, a, mean, sdev) + ktfstat_evalfit(kind, b, mean, sdev);
    for (int i = 1; i < steps; ++i)
        s += (i % 2 ? 4 : 2) * ktfstat_evalfit(kind, a + i * h, mean, sdev);
    return s * h / 3;
}

TEST(Uniform, TakesOnlyTenThousandStepsBelowOne)
{
    std::srand(11);
    for (int i = 0; i < 50000; ++i) {
        const double u = ktfstat_uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 0.9999);
        // Each value should be k / 10000 with k from 0 to 9999. Such fractions are not exact in
        // binary, so the product may miss the whole number by a rounding error.
        const double steps = u * 10000;
        ASSERT_NEAR(steps, std::round(steps), 1e-6);
    }
}

TEST(GaussRand, OffersTheSecondOfAPairFirstAndKeepsTheOtherAsSpare)
{
    // Draw the same uniform pairs by hand and take the first pair that
    // the polar method keeps.
    std::srand(5);
    // The order of the two draws matters: a takes the first uniform and b the second, as the
    // sampler does. Swapping them would swap the expected deviates.
    double a, b, s;
    do {
        a = 2 * ktfstat_uniform() - 1;
        b = 2 * ktfstat_uniform() - 1;
        // Points outside the unit circle are rejected, and s == 0 has to be as well, since the
        // factor below takes log(s) and divides by s.
        s = a * a + b * b;
    } while (s >= 1 || s == 0);
    const double f = std::sqrt(-2 * std::log(s) / s);
    // The sampler drops deviates beyond three deviations, so the hand calculation predicts its
    // output only if both halves of this pair lie inside. These checks confirm that for seed 5.
    ASSERT_LE(std::fabs(f * b), 3.0);
    ASSERT_LE(std::fabs(f * a), 3.0);

    std::srand(5);
    ktfstat_resetgauss();
    EXPECT_DOUBLE_EQ(ktfstat_gaussrand(), f * b);
    // The stream's next value after one deviate. The second pass takes two deviates and must find
    // the same value waiting, which shows that the spare cost no draw.
    const int next = std::rand();
    std::srand(5);
    ktfstat_resetgauss();
    ktfstat_gaussrand();
    // The spare comes without a draw from the stream.
    EXPECT_DOUBLE_EQ(ktfstat_gaussrand(), f * a);
    EXPECT_EQ(std::rand(), next);
}

TEST(Sampler, GaussianIsTruncatedAtThreeDeviations)
{
    const double mean = 5, sdev = 2;
    const std::vector<double> v = draw(1, mean, sdev, kBatch, 17);
    const Moments m = moments(v);
    // Standard normal conditioned on |z| <= 3.
    const double kept = 2 * normalCdf(3) - 1;
    // Cutting a standard normal at 3 lowers its variance to 1 - 2 * 3 * pdf(3) / kept, here about
    // 0.9733, so the deviation shrinks to about 0.9866.
    const double truncatedSdev = std::sqrt(1 - 6 * normalPdf(3) / kept);
    EXPECT_NEAR(m.mean, mean, 6 * sdev / std::sqrt(kBatch));
    // The standard error of a sample deviation is about sdev / sqrt(2n), hence the factor 2 under
    // the root.
    EXPECT_NEAR(m.sdev, truncatedSdev * sdev, 6 * sdev / std::sqrt(2.0 * kBatch));
    EXPECT_GE(m.low, mean - 3 * sdev);
    EXPECT_LE(m.high, mean + 3 * sdev);
    // Guards against a cut that is too tight. About one sample in 2000 lies between -3 and -2.9
    // deviations, so a batch holds around a hundred of them and the lowest must fall below -0.8.
    EXPECT_LT(m.low, mean - 2.9 * sdev);
}

TEST(Sampler, ExponentialUsesTheSdevAsScaleAndIgnoresTheMean)
{
    const double sdev = 0.25;
    // A mean of 1000 against a scale of 0.25 would stand out at once if it entered the samples.
    const std::vector<double> v = draw(2, 1000, sdev, kBatch, 23);
    const Moments m = moments(v);
    // The deviates are -ln(k / 10000) for k = 1 .. 9999, equally likely.
    double mean = 0, second = 0;
    // Summing over the grid gives the exact moments of the discrete deviates, which differ
    // slightly from the 1 and 1 of a continuous exponential. k = 0 is left out because its
    // logarithm is infinite.
    for (int k = 1; k < 10000; ++k) {
        const double e = -std::log(k / 10000.0);
        mean += e;
        second += e * e;
    }
    mean /= 9999;
    const double spread = std::sqrt(second / 9999 - mean * mean);
    EXPECT_NEAR(m.mean, mean * sdev, 6 * spread * sdev / std::sqrt(kBatch));
    EXPECT_NEAR(m.sdev, spread * sdev, 0.01 * sdev);
    EXPECT_GT(m.low, 0.0);
    // The largest deviate comes from k = 1: ln(10000) is about 9.21034, just under this limit.
    EXPECT_LE(m.high, 9.2104 * sdev);
}

TEST(Sampler, LogNormalHasTheTruncatedMoments)
{
    const double mean = 2, sdev = 0.8;
    const std::vector<double> v = draw(3, mean, sdev, kBatch, 29);
    const Moments m = moments(v);
    // Inverts the log-normal moments to get the parameters of the underlying normal. With mean 2
    // and sdev 0.8, sigma^2 = ln(1.16), about 0.148, so sigma is about 0.385 and mu about 0.619.
    const double sigma = std::sqrt(std::log1p(sdev * sdev / (mean * mean)));
    const double mu = std::log(mean) - sigma * sigma / 2;
    // E[exp(k (mu + sigma Z)) | |Z| <= 3] for k = 1, 2.
    const double kept = 2 * normalCdf(3) - 1;
    // Completing the square in the exponent shifts the normal by k sigma, which is why both
    // truncation limits move by that amount.
    auto moment = [&](double k) {
        return std::exp(k * mu + k * k * sigma * sigma / 2) * (normalCdf(3 - k * sigma) - normalCdf(-3 - k * sigma)) /
               kept;
    };
    const double expectedMean = moment(1);
    const double expectedSdev = std::sqrt(moment(2) - expectedMean * expectedMean);
    EXPECT_NEAR(expectedMean, mean, 0.02); // truncation moves it a little
    EXPECT_NEAR(m.mean, expectedMean, 6 * expectedSdev / std::sqrt(kBatch));
    EXPECT_NEAR(m.sdev, expectedSdev, 0.01 * expectedSdev);
    EXPECT_GE(m.low, std::exp(mu - 3 * sigma) * (1 - 1e-12));
    EXPECT_LE(m.high, std::exp(mu + 3 * sigma) * (1 + 1e-12));
}

TEST(Sampler, DegenerateLogNormalGivesTheMean)
{
    // With sdev 0, sigma is 0 and mu is ln(1) = 0, so each sample is exp(0).
    for (double x : draw(3, 1, 0, 100, 3))
        EXPECT_DOUBLE_EQ(x, 1.0);
}

TEST(Sampler, EmptyBatchesAndKindNoneLeaveTheStreamAlone)
{
    struct Case {
        int kind;
        int n;
    };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{0, 50}, Case{3, -4}}) {
        std::srand(99);
        // The first value after the seed. Had the sampler drawn anything, rand would return a
        // later one at the end.
        const int expected = std::rand();
        std::srand(99);
        ktfstat_resetgauss();
        std::unique_ptr<double[]> v(ktfstat_getdistribution(KTFDistribution{c.kind, 1, 1}, c.n));
        // For counts of 0 and -4 this loop does not run, so those cases check the stream alone.
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(v[i], 0.0);
        EXPECT_EQ(std::rand(), expected) << "kind " << c.kind << " n " << c.n;
    }
}

TEST(Sampler, UnknownKindsAndImpossibleLogNormalsGiveZerosAndALine)
{
    struct Case {
        KTFDistribution d;
        const char* message;
    };
    const Case cases[] = {
        {{4, 1, 0.1}, "ktfstat_getdistribution: unknown distribution 4\n"},
        {{-1, 1, 0.1}, "ktfstat_getdistribution: unknown distribution -1\n"},
        {{3, 0, 0.1}, "ktfstat_getdistribution: log-normal distribution needs a positive mean\n"},
        {{3, -2, 0.1}, "ktfstat_getdistribution: log-normal distribution needs a positive mean\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        std::unique_ptr<double[]> v(ktfstat_getdistribution(c.d, 5));
        // The whole captured text is compared, so a second line or a missing line break fails too.
        // The caller still gets a full array of zeros.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(v[i], 0.0);
    }
}

TEST(Sampler, DensityMatchesTheSampledShare)
{
    // The share of samples in a few intervals against the integral of the
    // density over them: the curve drawn over a histogram fits it.
    struct Case {
        int kind;
        double mean, sdev, from, to;
    };
    const Case cases[] = {
        {1, 0, 1, -0.5, 0.7}, {2, 2, 2, 0.5, 3}, {3, 2, 0.8, 1.2, 2.1}, {3, 2, 0.8, 0.6, 1.0},
    };
    for (const Case& c : cases) {
        const std::vector<double> v = draw(c.kind, c.mean, c.sdev, kBatch, 31);
        int inside = 0;
        // The interval is half open, so a sample equal to the upper end is not counted.
        for (double x : v)
            inside += x >= c.from && x < c.to;
        const double share = double(inside) / kBatch;
        // The standard error of a share is at most sqrt(0.25 / 200000), about 0.0011. The rest of
        // the tolerance leaves room for the truncation at three deviations, which the density does
        // not have.
        EXPECT_NEAR(share, integrate(c.kind, c.mean, c.sdev, c.from, c.to), 0.01)
            << "kind " << c.kind << " [" << c.from << ", " << c.to << ")";
    }
}

TEST(Density, IntegratesToOneOverItsSupport)
{
    // The ranges stand in for infinite ones: twelve deviations either side for the Gaussian and
    // sixty scales for the exponential leave tails far below the tolerances.
    EXPECT_NEAR(integrate(1, 3, 0.5, 3 - 0.5 * 12, 3 + 0.5 * 12), 1.0, 1e-9);
    EXPECT_NEAR(integrate(2, 0.7, 0.7, 0, 0.7 * 60), 1.0, 1e-6);
    EXPECT_NEAR(integrate(2, -0.7, -0.7, -0.7 * 60, 0), 1.0, 1e-6);
    EXPECT_NEAR(integrate(3, 2, 0.8, 1e-9, 40, 400000), 1.0, 1e-6);
}

TEST(Density, PointValues)
{
    const double root = std::sqrt(2 * M_PI);
    struct Case {
        int kind;
        double x, mean, sdev, expected;
    };
    // Traced for the second row: x = 5 lies two deviations of 0.5 above the mean 4, so the
    // exponent is -2^2 / 2 = -2. In the exponential rows 0.5 / 0.25 gives -2 as well, with a peak
    // of 1 / 0.25 = 4.
    const Case cases[] = {
        {1, 4, 4, 0.5, 1 / (root * 0.5)},
        {1, 5, 4, 0.5, std::exp(-2.0) / (root * 0.5)},
        {1, 5, 4, -0.5, std::exp(-2.0) / (root * 0.5)}, // the spread is |sdev|
        {2, 0, 123, 0.25, 4},
        {2, 0.5, 0, 0.25, 4 * std::exp(-2.0)},
        {2, -0.5, 0, 0.25, 0},                           // nothing left of 0
        {2, -0.5, 0, -0.25, 4 * std::exp(-2.0)},         // a negative scale mirrors
        {2, 0.5, 0, -0.25, 0},
        {3, 0, 2, 0.8, 0},
        {3, -1, 2, 0.8, 0},
        {3, 1, -2, 0.8, 0},
        {0, 1, 1, 1, 0},
        {1, 1, 1, 0, 0}, // no finite density
        {2, 1, 1, 0, 0},
        {3, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ktfstat_evalfit(c.kind, c.x, c.mean, c.sdev), c.expected, 1e-12)
            << "kind " << c.kind << " x " << c.x << " mean " << c.mean << " sdev " << c.sdev;

    // Mean 2 and sdev 1 give a variance ratio of 1/4, hence log1p(0.25). The extra 1 / x in the
    // expected density comes from the change of variable from ln(x) to x.
    const double sigma = std::sqrt(std::log1p(0.25));
    const double mu = std::log(2.0) - sigma * sigma / 2;
    const double x = 1.7;
    EXPECT_NEAR(ktfstat_evalfit(3, x, 2, 1), normalPdf((std::log(x) - mu) / sigma) / (sigma * x), 1e-12);
}

TEST(Density, UnknownKindIsZeroWithALine)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktfstat_evalfit(4, 1, 1, 1), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ktfstat_evalfit: unknown distribution type\n");
}

TEST(CheckExponential, CorrectsTheMeanOnceAndOnlyForExponentials)
{
    struct Case {
        KTFDistribution in;
        KTFDistribution out;
        bool message;
    };
    // NaN compares unequal to everything, so a NaN mean counts as a mismatch and is replaced by
    // the sdev.
    const Case cases[] = {
        {{2, 5, 5}, {2, 5, 5}, false},
        {{2, 3, 5}, {2, 5, 5}, true},
        {{2, NAN, 5}, {2, 5, 5}, true},
        {{1, 3, 5}, {1, 3, 5}, false},
        {{3, 3, 5}, {3, 3, 5}, false},
        {{0, 3, 5}, {0, 3, 5}, false},
    };
    for (const Case& c : cases) {
        KTFDistribution d = c.in;
        testing::internal::CaptureStderr();
        ktfstat_checkexponential(d);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.message ? "ktfstat: mean!=sdev for exponential\n" : "");
        EXPECT_EQ(d.kind, c.out.kind);
        EXPECT_EQ(d.mean, c.out.mean);
        EXPECT_EQ(d.sdev, c.out.sdev);
    }
    // With a NaN sdev the mismatch can never be cured: the mean takes the sdev's value and becomes
    // NaN itself, and the message still appears.
    KTFDistribution d{2, 1, NAN};
    testing::internal::CaptureStderr();
    ktfstat_checkexponential(d);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ktfstat: mean!=sdev for exponential\n");
    EXPECT_TRUE(std::isnan(d.mean));
}

} // namespace
