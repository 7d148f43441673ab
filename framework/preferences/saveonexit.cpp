/*
 * Keeps one process-wide flag, initially true, behind a getter and a setter.
 */
#include <framework/preferences/saveonexit.h>

namespace Zp5d {

namespace {
bool& flag()
{
    static bool save = true;
    return save;
}
} // namespace

bool saveSettingsOnExit() { return flag(); }

void setSaveSettingsOnExit(bool save) { flag() = save; }

} // namespace Zp5d
