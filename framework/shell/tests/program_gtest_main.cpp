// The main of the tests that run the program in their own process: the
// program's own start (TestProgram, through the test start-up) makes the
// application object before the first test, as the test program says
// (startTestProgram), and ends it after the last.
#include <framework/shell/tests/testprogram.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<ZpTest::TestProgram> program = ZpTest::startTestProgram();
    if (!program)
        return 1;
    return RUN_ALL_TESTS();
}
