// The main of the application tests: the application controller makes the
// application object, so it must exist before any test and be taken down
// after the last; the view manager is set up as in a batch run.
#include <framework/shell/tests/apptest.h>
#include <framework/shell/tests/testprogram.h>

#include <gtest/gtest.h>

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
    ZpTest::AppTestGlobals& g = ZpTest::appGlobals();
    g.sample2D = QStringLiteral(ZP_SAMPLES_DIR "/diode2d.str");
    g.sample3D = QStringLiteral(ZP_SAMPLES_DIR "/cube3d.str");
    registry().provide<Plugin2DKind>(
        [&g](MainWin*, CViewManager* manager) { return g.plugin2D = new ZpTest::FakePlugin("2D", manager); });
    registry().provide<Plugin3DKind>(
        [&g](MainWin*, CViewManager* manager) { return g.plugin3D = new ZpTest::FakePlugin("3D", manager); });

    ZpTest::TestProgram program("zp5d_app_tests");
    g.startupLog = ZpTest::fakeLog();
    if (!program.startBatchRendering())
        return 1;
    return RUN_ALL_TESTS();
}
