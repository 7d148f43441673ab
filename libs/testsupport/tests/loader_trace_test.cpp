// The loader trace finds a GL driver unloaded while a process ran, from the
// loader's own account of a live process that loads a library named as a
// driver and unloads it (or keeps it to its end): a pattern that never
// matches, or one that takes the end of the process for an unload, fails here
// and not only on the machines where the driver keeps blocks the leak check
// reports.
#include <testsupport/group_process.h>
#include <testsupport/loader_trace.h>
#include <testsupport/test_paths.h>

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class LoaderTraceTest : public ::testing::Test {
protected:
    // What the trace says of one run of the probe.
    std::string traced(const char* way)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        ZpTest::LoaderTrace trace(env, dir.filePath(QStringLiteral("loader")));
        ZpTest::GroupProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QString(ZpTest::buildPath(ZP_LOADER_PROBE)),
                    {QString(ZpTest::buildPath(ZP_PROBE_DRIVER)), QLatin1String(way)});
        EXPECT_TRUE(probe.waitForStarted(kHangBoundMs));
        EXPECT_TRUE(probe.finishWithin());
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        return trace.unloadedDrivers();
    }

    QTemporaryDir dir;
};

TEST_F(LoaderTraceTest, ADriverUnloadedBeforeTheEndIsNamed)
{
    const std::string unloaded = traced("unload");
    EXPECT_NE(unloaded.find(ZpTest::buildPath(ZP_PROBE_DRIVER)), std::string::npos) << unloaded;
    EXPECT_NE(unloaded.find("destroying link map"), std::string::npos) << unloaded;
}

TEST_F(LoaderTraceTest, ADriverKeptToTheEndIsNoFault)
{
    EXPECT_EQ(traced("keep"), "");
    // Read once: the files are gone, and no trace guards nothing.
    QProcessEnvironment env;
    ZpTest::LoaderTrace again(env, dir.filePath(QStringLiteral("loader")));
    EXPECT_EQ(again.unloadedDrivers(), "no loader trace was written");
}

} // namespace
