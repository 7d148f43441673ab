#pragma once
// Registers the command language with the 2D data layer as the runner of
// generic response-surface models. The 2D plug-in calls it once at start-up;
// until then a generic model evaluates to 0.

namespace Zp2d {

void zpcs_installModelRunner();

} // namespace Zp2d
