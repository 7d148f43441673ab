#pragma once
// The 2D n-MOSFET cross-section of the generated samples: a graded mesh of
// silicon, gate oxide with spacers, poly gate and four contacts, with the
// implants' doping and a potential solved on it.

#include <memory>
#include <string>
#include <vector>

class KDBStructure;

namespace MakeSamples {

// One node of the solved silicon along the channel.
struct ChannelPoint {
    double x, netDoping, electrons, holes, potential;
};

struct MosfetSummary {
    int triangles = 0;
    int points = 0;
    int sweeps = 0;          // line relaxation sweeps of the potential solve
    double lastUpdate = 0.0; // largest potential change of the last sweep, V
    // The silicon nodes of the grid line nearest to channelDepth below the
    // oxide, from source to drain.
    double channelDepth = 0.0;
    std::vector<ChannelPoint> channel;
};

std::unique_ptr<KDBStructure> buildMosfet(MosfetSummary* summary);

} // namespace MakeSamples
