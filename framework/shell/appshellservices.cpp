/*
 * Reads the interactive flag from the options record on each call, so later parser changes show;
 * both windows are null here.
 */
#include <framework/shell/appshellservices.h>

#include <framework/shell/commandline.h>

namespace Zp5d {

bool CAppShellServices::interactive() const
{
    const CommandLineOptions* options = CommandLineOptions::instance();
    return options ? options->interactive : true;
}

QWidget* CAppShellServices::mainWindow() const { return nullptr; }

QWidget* CAppShellServices::splashScreen() const { return nullptr; }

} // namespace Zp5d
