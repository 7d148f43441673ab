#pragma once
// The 2D n-MOSFET cross-section of the generated samples: a graded mesh of
// silicon, gate oxide with spacers, poly gate and four contacts, with the
// implants' doping and a potential solved on it.

#include <memory>
#include <string>

class KDBStructure;

namespace MakeSamples {

struct MosfetSummary {
    int triangles = 0;
    int points = 0;
    int sweeps = 0;          // line relaxation sweeps of the potential solve
    double lastUpdate = 0.0; // largest potential change of the last sweep, V
};

std::unique_ptr<KDBStructure> buildMosfet(MosfetSummary* summary);

} // namespace MakeSamples
