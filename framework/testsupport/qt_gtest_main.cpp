// The main of GUI and OpenGL tests: the application object exists before
// any test, with the program's modal guard.
#include <framework/testsupport/widget_test_start.h>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ZpTest::prepareGuiTestProcessWithModalGuard();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
