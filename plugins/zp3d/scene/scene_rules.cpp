/*
 * Decides from the values passed in; only the material check, the plain inverse of materialCounts,
 * asks elsewhere.
 */
#include <zp3d/scene/scene_rules.h>

#include <zp3d/scene/scene_object.h>

#include <zp3d/geometry/gdb_services.h>

namespace Zp3d {

bool countsForBoxMode(int mode, bool hidden, bool suppressed)
{
    switch (mode) {
    case BoxAll: return true;
    case BoxVisible: return !hidden;
    case BoxNotSuppressed: return !suppressed;
    case BoxVisibleNotSuppressed: return !hidden && !suppressed;
    default: return false;
    }
}

bool isSuppressedMaterial(int32_t materialCode) { return !materialCounts(materialCode); }

int effectiveDrawMode(int regionMode, int materialMode, int displayMode)
{
    // The first mode that is not DrawModeDefault wins; displayMode is the last resort and is
    // returned as it is.
    if (regionMode != DrawModeDefault)
        return regionMode;
    if (materialMode != DrawModeDefault)
        return materialMode;
    return displayMode;
}

} // namespace Zp3d
