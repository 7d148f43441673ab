#pragma once
// The two rules that regions, materials, the structure object and picking
// all apply, kept in one place: which objects count for a bounding-box mode,
// and which draw mode a region is drawn with.

#include <cstdint>

namespace Zp3d {

// Box modes: 0 every region, 1 visible ones, 2 those whose material the gas
// and air preferences let through, 3 both 1 and 2; any other mode none.
enum BoxMode : int { BoxAll = 0, BoxVisible = 1, BoxNotSuppressed = 2, BoxVisibleNotSuppressed = 3 };

bool countsForBoxMode(int mode, bool hidden, bool suppressed);

// Gas (codes 0 and 68) while "/Properties/ShowGas" is off and air (code 79)
// while "/Properties/ShowAir" is off, at the current preferences.
bool isSuppressedMaterial(int32_t materialCode);

// The region's draw mode unless it is DrawModeDefault, then the material's
// unless that is DrawModeDefault too, then the display mode's.
int effectiveDrawMode(int regionMode, int materialMode, int displayMode);

} // namespace Zp3d
