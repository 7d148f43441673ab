// The program's entry: the framework's registrations and the two plug-ins
// are installed, then the shell starts up, runs and shuts down.
#include <framework/shell/appcontroller.h>
#include <framework/main/programinstall.h>
#include <framework/shell/startup.h>

#ifdef ZP5D_TEST_PLUGIN
#include <framework/main/testplugin/solidplugin.h>
#endif

int main(int argc, char** argv)
{
    Zp5d::installProgram();
#ifdef ZP5D_TEST_PLUGIN
    // The test variant of the program shows 2D files (and the ".solid"
    // colour files) through the solid-colour test plug-in.
    Zp5d::registry().provide<Zp5d::Plugin2DKind>(ZpTest::solidPlugin2DMaker());
#endif
    return Zp5d::runApplication(argc, argv);
}
