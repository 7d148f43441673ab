// Distribution sampling and density of process inputs. State: the spare
// normal deviate of the polar method, process-wide like the generator it
// comes from; everything runs on the GUI thread.

#include <zp2d/dialogs/optimise/ktfstat_distribution.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The uniform values have this many steps: (r mod 10000) / 10000.
constexpr int kUniformSteps = 10000;
// Gaussian deviates farther out than this many deviations are discarded.
constexpr double kGaussLimit = 3.0;
// Normalises normalDensity(), so that the curve encloses unit area.
const double kSqrtTwoPi = std::sqrt(2.0 * M_PI);

// A non-zero held means value is a deviate that was generated but not yet offered.
struct GaussSpare {
    double value = 0.0;
    int held = 0;
};

GaussSpare& spare()
{
    static GaussSpare s;
    return s;
}

// Runs from -1 up to 0.9998 in steps of 0.0002; +1 is never reached.
double uniformSigned()
{
    return 2.0 * ktfstat_uniform() - 1.0;
}

// sigma and mu of the underlying normal of a log-normal with this mean and
// standard deviation.
void logNormalParameters(double mean, double sdev, double* sigma, double* mu)
{
    *sigma = std::sqrt(std::log1p(sdev * sdev / (mean * mean)));
    *mu = std::log(mean) - *sigma * *sigma / 2.0;
}

// Divides by sdev, so callers pass a positive one; ktfstat_evalfit() checks this first.
double normalDensity(double x, double mean, double sdev)
{
    const double z = (x - mean) / sdev;
    return std::exp(-0.5 * (z * z)) / (kSqrtTwoPi * sdev);
}

} // namespace

double ktfstat_uniform()
{
    return double(std::rand() % kUniformSteps) / kUniformSteps;
}

double ktfstat_gaussrand()
{
    GaussSpare& s = spare();
    for (;;) {
        double candidate;
        // The spare meets the same limit test below as a new deviate. If it is discarded, the loop
        // goes round and draws a new pair.
        if (s.held) {
            s.held = 0;
            candidate = s.value;
        } else {
            double a, b, r;
            // Only points strictly inside the unit circle count. The centre is refused too, as r =
            // 0 would break both the logarithm and the division.
            do {
                a = uniformSigned();
                b = uniformSigned();
                r = a * a + b * b;
            } while (r >= 1.0 || r == 0.0);
            // With a = b = 0.5, r is 0.5, f is about 1.665 and both deviates are about 0.833.
            const double f = std::sqrt(-2.0 * std::log(r) / r);
            candidate = f * b;
            s.value = f * a;
            s.held = 1;
        }
        if (std::fabs(candidate) <= kGaussLimit)
            return candidate;
    }
}

double ktfstat_exprand()
{
    // A zero draw is repeated because its logarithm is infinite.
    double u;
    do
        u = ktfstat_uniform();
    while (u <= 0.0);
    return -std::log(u);
}

double* ktfstat_getdistribution(const KTFDistribution& d, int n)
{
    const int count = n > 0 ? n : 0;
    // The parentheses zero the array, which is what the flat kind and the failing branches return.
    // An empty array must still be deleted by the caller.
    double* values = new double[count]();
    if (count == 0 || d.kind == KTFDistributionFlat)
        return values;
    switch (d.kind) {
    case KTFDistributionGaussian:
        for (int i = 0; i < count; ++i)
            values[i] = ktfstat_gaussrand() * d.sdev + d.mean;
        break;
    case KTFDistributionExponential:
        for (int i = 0; i < count; ++i)
            values[i] = ktfstat_exprand() * d.sdev;
        break;
    case KTFDistributionLogNormal: {
        // Written as a negation so that a mean that is not a number is refused as well.
        if (!(d.mean > 0.0)) {
            std::fputs("ktfstat_getdistribution: log-normal distribution needs a positive mean\n", stderr);
            break;
        }
        // Worked out once per batch. A mean and standard deviation of 1 give sigma of about 0.833
        // and mu of about -0.347.
        double sigma, mu;
        logNormalParameters(d.mean, d.sdev, &sigma, &mu);
        for (int i = 0; i < count; ++i)
            values[i] = std::exp(ktfstat_gaussrand() * sigma + mu);
        break;
    }
    default:
        std::fprintf(stderr, "ktfstat_getdistribution: unknown distribution %d\n", d.kind);
        break;
    }
    return values;
}

double ktfstat_evalfit(int kind, double x, double mean, double sdev)
{
    switch (kind) {
    case KTFDistributionFlat:
        return 0.0;
    case KTFDistributionGaussian: {
        const double spread = std::fabs(sdev);
        if (!(spread > 0.0))
            return 0.0;
        return normalDensity(x, mean, spread);
    }
    case KTFDistributionExponential: {
        if (!(std::fabs(sdev) > 0.0))
            return 0.0;
        // The sign of sdev picks the side: sdev = -2 and x = -2 give t = 1 and a density of about
        // 0.184, while x = 2 gives 0.
        const double t = x / sdev;
        if (t < 0.0)
            return 0.0;
        return std::exp(0.0 - t) / std::fabs(sdev);
    }
    case KTFDistributionLogNormal: {
        if (!(mean > 0.0) || !(x > 0.0))
            return 0.0;
        double sigma, mu;
        logNormalParameters(mean, sdev, &sigma, &mu);
        // A zero sdev makes sigma zero, and the density would divide by it.
        if (!(sigma > 0.0))
            return 0.0;
        // The division by x converts the density of ln x into one of x.
        return normalDensity(std::log(x), mu, sigma) / x;
    }
    default:
        std::fputs("ktfstat_evalfit: unknown distribution type\n", stderr);
        return 0.0;
    }
}

void ktfstat_checkexponential(KTFDistribution& d)
{
    if (d.kind == KTFDistributionExponential && !(d.mean == d.sdev)) {
        std::fputs("ktfstat: mean!=sdev for exponential\n", stderr);
        d.mean = d.sdev;
    }
}

void ktfstat_resetgauss()
{
    spare() = GaussSpare();
}
