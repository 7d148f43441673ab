// The main of GUI and OpenGL tests: the application object exists before
// any test.
#include <testsupport/test_start.h>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ZpTest::prepareGuiTestProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
