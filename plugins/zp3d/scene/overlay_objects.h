#pragma once
// Puts the axes, title, marker and ruler classes into the scene's
// constructor table, so that every scene made afterwards has them.

namespace Zp3d {

void installOverlayObjects();

} // namespace Zp3d
