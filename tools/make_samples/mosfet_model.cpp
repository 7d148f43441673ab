// The doping formulas of the generated n-MOSFET (see mosfet_model.h).
#include <tools/make_samples/mosfet_model.h>

#include <cmath>

namespace MakeSamples {
namespace Mosfet {

namespace {

// Bisection steps: 2^-60 of the segment is far below any mesh spacing.
constexpr int kBisectionSteps = 60;

double gaussian(double depth, double peakDepth, double straggle)
{
    const double u = (depth - peakDepth) / straggle;
    return std::exp(-0.5 * u * u);
}

// The fraction of an implant reaching x past a mask edge at `edge` (the
// implanted side being x > edge).
double lateral(double x, double edge)
{
    return 0.5 * std::erfc((edge - x) / (std::sqrt(2.0) * kLateralStraggle));
}

} // namespace

double donors(double x, double y)
{
    if (y < 0.0)
        return 0.0;
    const double halfGate = 0.5 * kGateLength;
    const double vertical = kSourceDrainPeak * gaussian(y, 0.0, kSourceDrainStraggle);
    return vertical * (lateral(-x, halfGate) + lateral(x, halfGate));
}

double acceptors(double x, double y)
{
    (void)x;
    if (y < 0.0)
        return 0.0;
    return kSubstrateAcceptors + kChannelPeak * gaussian(y, kChannelDepth, kChannelStraggle);
}

double junctionOnSegment(double x0, double y0, double x1, double y1)
{
    const double n0 = netDoping(x0, y0);
    const double n1 = netDoping(x1, y1);
    if ((n0 > 0.0) == (n1 > 0.0))
        return -1.0;
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double n = netDoping(x0 + mid * (x1 - x0), y0 + mid * (y1 - y0));
        if ((n > 0.0) == (n0 > 0.0))
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace Mosfet
} // namespace MakeSamples
