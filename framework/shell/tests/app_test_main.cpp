// The main of the application tests: the application controller makes the
// application object, so it must exist before any test and be taken down
// after the last; the view manager is set up as in a batch run.
#include <testsupport/gl_driver_pin.h>
#include <framework/shell/tests/apptest.h>

#include <framework/shell/mainwin.h>
#include <framework/shell/startup.h>

#include <QSettings>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ZpTest {

AppTestGlobals& appGlobals()
{
    static AppTestGlobals globals;
    return globals;
}

} // namespace ZpTest

int main(int argc, char** argv)
{
    using namespace Zp5d;
    ::testing::InitGoogleTest(&argc, argv);
    static char program[] = "zp5d_app_tests";
    static char nosplash[] = "-nosplash";
    static char nokipc[] = "-nokipc";
    static char* words[] = {program, nosplash, nokipc, nullptr};
    static int count = 3;

    QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    setenv("KORVANE", QFile::encodeName(store.path()).constData(), 1);

    ZpTest::AppTestGlobals& g = ZpTest::appGlobals();
    g.sample2D = QStringLiteral(ZP_SAMPLES_DIR "/diode2d.str");
    g.sample3D = QStringLiteral(ZP_SAMPLES_DIR "/cube3d.str");
    registry().provide<Plugin2DKind>(
        [&g](MainWin*, CViewManager* manager) { return g.plugin2D = new ZpTest::FakePlugin("2D", manager); });
    registry().provide<Plugin3DKind>(
        [&g](MainWin*, CViewManager* manager) { return g.plugin3D = new ZpTest::FakePlugin("3D", manager); });

    CAppController* controller = CAppController::create(count, words);
    CommandLineOptions::create()->parse(count, words);
    // Reports go to standard error, as in a batch run: no test waits on a box.
    CommandLineOptions::instance()->interactive = false;
    controller->createConfiguration();
    MainWin* window = controller->createMainWindow();
    window->init();
    controller->registerPlugins();
    g.startupLog = ZpTest::fakeLog();
    std::unique_ptr<CBatchGL> gl = startBatchRendering(window);
    ZpTest::pinGLDriver();

    const int result = RUN_ALL_TESTS();

    setSaveOnExitEnabled(false);
    shutDownServices(controller, nullptr, {}, std::move(gl));
    CommandLineOptions::destroy();
    CAppController::destroy();
    return result;
}
