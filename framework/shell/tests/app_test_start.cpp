// The start of the application tests: the application controller makes the
// application object, so it must exist before any test and be taken down
// after the last (the shared main of the tests that run the program, PROGRAM
// of zp_add_gtest); the view manager is set up as in a batch run.
#include <framework/shell/tests/apptest.h>
#include <framework/shell/tests/testprogram.h>
#include <testsupport/test_paths.h>

#include <memory>

namespace ZpTest {

AppTestGlobals& appGlobals()
{
    static AppTestGlobals globals;
    return globals;
}

std::unique_ptr<TestProgram> startTestProgram()
{
    using namespace Zp5d;
    AppTestGlobals& g = appGlobals();
    g.sample2D = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"));
    g.sample3D = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"));
    registry().provide<Plugin2DKind>(
        [&g](MainWin*, CViewManager* manager) { return g.plugin2D = new FakePlugin("2D", manager); });
    registry().provide<Plugin3DKind>(
        [&g](MainWin*, CViewManager* manager) { return g.plugin3D = new FakePlugin("3D", manager); });

    auto program = std::make_unique<TestProgram>("zp5d_app_tests");
    g.startupLog = fakeLog();
    if (!program->startBatchRendering())
        return nullptr;
    return program;
}

} // namespace ZpTest
