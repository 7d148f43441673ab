#include "programinstall.h"

#include <appcontroller.h>
#include <mainmenus.h>
#include <mainwinpreferences.h>
#include <zp2dinstall.h>
#include <zp3dinstall.h>

namespace Zp5d {

void installProgram()
{
    // The plug-ins chain some of their makers onto the ones before them; a
    // second run would chain a maker onto itself.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    registerMainMenus();
    registerPreferencesDialog();
    Zp2d::install();
    Zp3d::install();
    setPluginMakers(Zp2d::plugin2DMaker(), Zp3d::plugin3DMaker());
}

} // namespace Zp5d
