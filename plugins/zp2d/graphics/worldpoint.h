#pragma once

namespace Zp2d {

// A point of a plot's world: x, the left (Y1) value and, for xy graphs, the
// right (Y2) value in z. Limits are three of them: minimum, maximum and the
// scale in device pixels per world unit.
struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

} // namespace Zp2d
