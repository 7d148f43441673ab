#include <framework/main/programinstall.h>

#include <framework/shell/appcontroller.h>
#include <framework/menus/mainmenus.h>
#include <framework/shell/mainwinpreferences.h>
#include <zp2d/install/zp2dinstall.h>
#include <zp3d/install/zp3dinstall.h>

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
