#include "programinstall.h"

#include <appcontroller.h>
#include <mainmenus.h>
#include <mainwinpreferences.h>
#include <zp2dinstall.h>
#include <zp3dinstall.h>

namespace Zp5d {

void installProgram()
{
    // The 2D plug-in keeps a slot a caller filled before its install; a
    // second run would find its own and change nothing.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    registerMainMenus();
    registerPreferencesDialog();
    Zp2d::install();
    Zp3d::install();
}

} // namespace Zp5d
