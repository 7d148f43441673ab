// The main of the tests that make no application object.
#include <testsupport/test_start.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ZpTest::prepareTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
