#pragma once
// The generated n-MOSFET's geometry and doping as formulas: the generator
// samples them onto its mesh, and the tests compare what a reader finds in
// the written structure with the same formulas. Lengths in micrometres
// (y grows into the silicon), concentrations in cm^-3.

namespace MakeSamples {
namespace Mosfet {

// A 0.25 um gate on a 4 nm oxide: a device of the size the mesh grading and
// the implants below are drawn for.
constexpr double kGateLength = 0.25;
constexpr double kOxideThickness = 0.004;
constexpr double kPolyThickness = 0.15;
constexpr double kContactThickness = 0.03;
// Half width of the simulated silicon and the inner edge of the source and
// drain contacts.
constexpr double kHalfWidth = 0.75;
constexpr double kContactEdge = 0.45;
// The sidewall spacers beside the poly reach this far from the gate edge.
constexpr double kSpacerWidth = 0.08;
constexpr double kSiliconDepth = 0.8;

// p-type substrate, boron channel implant (a Gaussian below the surface) and
// arsenic source/drain implants: Gaussian in depth, complementary error
// function at the gate edges (lateral straggle under the gate).
constexpr double kSubstrateAcceptors = 5e15;
constexpr double kChannelPeak = 8e17;
constexpr double kChannelDepth = 0.03;
constexpr double kChannelStraggle = 0.05;
constexpr double kSourceDrainPeak = 1e20;
constexpr double kSourceDrainStraggle = 0.035;
constexpr double kLateralStraggle = 0.015;
// Poly gate doping (n+), only its sign and size matter to the potential.
constexpr double kPolyDonors = 1e20;

// The bias of the solved state: the gate on, source, drain and substrate at 0 V,
// so carriers are in equilibrium and an inversion channel forms.
constexpr double kGateBias = 1.5;

double donors(double x, double y);
double acceptors(double x, double y);
inline double netDoping(double x, double y) { return donors(x, y) - acceptors(x, y); }

// Where the net doping changes sign between a and b along the segment from
// (x0, y0) to (x1, y1): the parameter t in [0, 1] of the crossing, found by
// bisection; -1 when the ends have the same sign.
double junctionOnSegment(double x0, double y0, double x1, double y1);

} // namespace Mosfet
} // namespace MakeSamples
