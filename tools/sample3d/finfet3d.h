#pragma once
// The 3D sample device that the build writes for users: an n-channel FinFET
// meshed into tetrahedra on a graded tensor grid (silicon fin on a substrate,
// shallow-trench oxide, gate oxide, nitride spacers, polysilicon gate and
// aluminium contacts), with Gaussian source/drain implants on a p-type body,
// an equilibrium potential and its electric field. Its set file opens it as a
// device engineer looks at it: a cut plane along the fin coloured by Net
// Doping, the junction as an isosurface, the gate stack as outlines.

#include <QString>

#include <cstdint>
#include <memory>

class KDBStructure;

namespace Sample3D {

// Lengths in micrometres, concentrations in /cm^3, potentials in V, fields
// in V/cm. The device is described with x along the fin (source at negative
// x), y across it and z up; the file's axes are (x, z, -y), so that the 3D
// view, which keeps its Y axis up, shows the fin standing.
namespace FinFet {
constexpr double kFinHalfWidth = 0.010;
constexpr double kFinTop = 0.050;
constexpr double kStiTop = 0.015;
constexpr double kGateHalfLength = 0.020;
// The source/drain plateau ends here along x and begins here in z.
constexpr double kImplantEdge = 0.030;
constexpr double kImplantTop = 0.020;
} // namespace FinFet

struct FinFetOptions {
    // Multiplies the number of grid intervals along each axis: 1 gives the
    // user's sample (a few hundred thousand tetrahedra), tests take less.
    double density = 1.0;
};

// The density range make_sample3d accepts: below it the thin layers lose
// their cells, above it the tetrahedron count passes ten million.
constexpr double kMinDensity = 0.2;
constexpr double kMaxDensity = 3.0;

// The region names, in region order; the last four are electrodes.
constexpr int kRegionCount = 10;
extern const char* const kRegionNames[kRegionCount];
constexpr int kFirstElectrode = 6;

// The silicon doping, defined everywhere (the generator uses it in the
// silicon region only).
double donorConcentration(double x, double y, double z);
double acceptorConcentration(double x, double y, double z);
// |x| where the source/drain junction meets height z in the fin (where the
// donor and acceptor concentrations are equal), for z above kImplantTop.
double junctionDistance(double z);

std::unique_ptr<KDBStructure> buildFinFet(const FinFetOptions& options);

// The set file's text (a "SetFile-3D" XML document).
QString finFetSetFileText();

// File names the build writes into its samples folder.
constexpr const char* kStructureFileName = "finfet3d.str";
constexpr const char* kSetFileName = "finfet3d.setx";

// Writes the structure and its set file into folder (each replaced only
// when written whole); false with the cause in error otherwise. tetrahedra,
// when given, receives the element count.
bool writeFinFetSample(const QString& folder, const FinFetOptions& options, QString* error,
                       int32_t* tetrahedra = nullptr);

} // namespace Sample3D
