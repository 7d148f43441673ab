/*
 * Checks that the shell services take their interactive answer from the command line record, and
 * that the error reporter follows it. One services object is installed, the record is created and
 * given a batch line, an error is reported, and both global changes are undone in reverse order.
 */
#include <framework/shell/appshellservices.h>
#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>

#include <gtest/gtest.h>

namespace Zp5d {
namespace {

TEST(AppShellServices, InteractiveFlagComesFromTheCommandLine)
{
    CAppShellServices services;
    EXPECT_TRUE(services.interactive()); // the record's default while none exists
    EXPECT_EQ(services.mainWindow(), nullptr);
    EXPECT_EQ(services.splashScreen(), nullptr);

    // The services object is local, so the former instance is kept and put back before it goes.
    CShellServices* previous = CShellServices::setInstance(&services);
    CommandLineOptions* options = CommandLineOptions::create();
    EXPECT_TRUE(services.interactive());
    ASSERT_EQ(options->parseWords({"-png", "out"}).kind, CommandLineOutcome::Valid);
    EXPECT_FALSE(services.interactive());

    // A batch command line sends reports to standard error, never to a box.
    testing::internal::CaptureStderr();
    reportError(Errors::cannotWriteFile("out.png"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zephrane: Can Not Write File\n\tUnable to write to the file\n\"out.png\".\n");

    CommandLineOptions::destroy();
    EXPECT_TRUE(services.interactive());
    CShellServices::setInstance(previous);
}

} // namespace
} // namespace Zp5d
