// The program's entry: the menus, the preferences dialog and the plug-ins
// that can show files are registered, then the shell starts up, runs and
// shuts down.
#include <mainmenus.h>
#include <mainwinpreferences.h>
#include <startup.h>

#ifdef ZP5D_TEST_PLUGIN
#include <solidplugin.h>
#endif

int main(int argc, char** argv)
{
    Zp5d::registerMainMenus();
    Zp5d::registerPreferencesDialog();
#ifdef ZP5D_TEST_PLUGIN
    ZpTest::registerSolidPlugins();
#endif
    return Zp5d::runApplication(argc, argv);
}
