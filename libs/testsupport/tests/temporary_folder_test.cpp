// Each test process writes its temporary files in a folder of its own: the
// shards of one program run side by side and name their files alike. The
// folder is the one TMPDIR and GoogleTest's TempDir give, the programs a
// test starts write below it, and it goes with its process, however the
// process ends: a killed one's at the start of the next test process beside
// it or at the end of the ctest run, while the folder of one that still
// runs stays.
#include <testsupport/group_process.h>
#include <testsupport/test_paths.h>
#include <testsupport/test_start.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString ownFolder() { return QDir(QString::fromStdString(testing::TempDir())).absolutePath(); }

// Run by the cases below in a second process of this program: leaves a file
// in its folder and prints the folder.
TEST(TemporaryFolder, DISABLED_WrittenByASecondProcess)
{
    std::ofstream(testing::TempDir() + "/left.txt") << "left behind";
    std::printf("folder=%s\n", qPrintable(ownFolder()));
}

// Likewise, and leaves a folder made unwritable with a file in it, then waits
// (for its end of input) to be killed.
TEST(TemporaryFolder, DISABLED_WaitsToBeKilled)
{
    std::ofstream(testing::TempDir() + "/left.txt") << "left behind";
    const std::string locked = testing::TempDir() + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
    std::ofstream(locked + "/inside.txt") << "left inside";
    ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    std::printf("folder=%s\n", qPrintable(ownFolder()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
}

QStringList secondProcessArguments(const char* test)
{
    return {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=TemporaryFolder.") + QLatin1String(test)};
}

// The folder a second process of this program prints, once it printed it;
// empty when it ends first.
QString printedFolder(ZpTest::GroupProcess& second)
{
    QString out;
    for (;;) {
        out += QString::fromLocal8Bit(second.readAllStandardOutput());
        const int at = out.indexOf(QStringLiteral("folder="));
        if (at >= 0 && out.indexOf(QLatin1Char('\n'), at) > at)
            return out.mid(at + 7).section(QLatin1Char('\n'), 0, 0);
        if (!second.waitForReadyRead(kHangBoundMs))
            return QString();
    }
}

std::unique_ptr<ZpTest::GroupProcess> startSecond(const char* test)
{
    auto second = std::make_unique<ZpTest::GroupProcess>();
    second->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second->start(QFile::decodeName("/proc/self/exe"), secondProcessArguments(test));
    return second;
}

TEST(TemporaryFolder, IsTheProcesssOwnAndGoesWithIt)
{
    const QString mine = ownFolder();
    EXPECT_TRUE(QFileInfo(mine).fileName().startsWith(QStringLiteral("zp_testproc_"))) << qPrintable(mine);
    EXPECT_EQ(QString::fromStdString(ZpTest::temporaryFolder()), mine);
    EXPECT_EQ(QDir(QString::fromLocal8Bit(std::getenv("TMPDIR"))).absolutePath(), mine);
    struct stat st{};
    ASSERT_EQ(stat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0711u);

    const std::unique_ptr<ZpTest::GroupProcess> second = startSecond("DISABLED_WrittenByASecondProcess");
    const QString theirs = printedFolder(*second);
    ASSERT_TRUE(second->finishWithin());
    ASSERT_EQ(second->exitCode(), 0);
    // Its own, below this one's (it was started with this one's TMPDIR), and
    // gone with its process, the file it left too.
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(QFileInfo(theirs).absolutePath(), mine);
    EXPECT_FALSE(QFileInfo::exists(theirs)) << qPrintable(theirs);
}

// The command ctest runs after the last test of a run, read from the file
// it reads it from (CTestCustom.cmake in the build tree).
QString sweepAfterTheRun()
{
    QFile custom(QString(ZpTest::buildPath("CTestCustom.cmake")));
    if (!custom.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(custom.readAll());
    const int at = text.indexOf(QStringLiteral("CTEST_CUSTOM_POST_TEST \""));
    if (at < 0)
        return QString();
    const int from = text.indexOf(QLatin1Char('"'), at) + 1;
    return text.mid(from, text.indexOf(QLatin1Char('"'), from) - from);
}

// A test process killed as a timeout kills it (SIGKILL: no handler of its
// own runs) leaves its folder; the next test process started beside it
// removes it, and so does ctest's sweep after the last test of a run, if
// the killed process was the last; each leaves the folder of one that
// still runs.
TEST(TemporaryFolder, AKilledProcesssFolderGoesAtTheNextStartOrTheEndOfTheRun)
{
    const QString sweep = sweepAfterTheRun();
    ASSERT_FALSE(sweep.isEmpty()) << "no command after the run in CTestCustom.cmake";
    const struct {
        const char* name;
        std::function<std::unique_ptr<ZpTest::GroupProcess>()> start;
    } sweepers[] = {
        {"the next start", [] { return startSecond("DISABLED_WrittenByASecondProcess"); }},
        {"the end of the run",
         [&] {
             auto sweeper = std::make_unique<ZpTest::GroupProcess>();
             QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
             env.insert(QStringLiteral("TMPDIR"), ownFolder());
             sweeper->setProcessEnvironment(env);
             sweeper->start(sweep, QStringList());
             return sweeper;
         }},
    };
    for (const auto& sweeper : sweepers) {
        SCOPED_TRACE(sweeper.name);
        const std::unique_ptr<ZpTest::GroupProcess> running = startSecond("DISABLED_WaitsToBeKilled");
        const std::unique_ptr<ZpTest::GroupProcess> killed = startSecond("DISABLED_WaitsToBeKilled");
        const QString runningFolder = printedFolder(*running);
        const QString killedFolder = printedFolder(*killed);
        ASSERT_FALSE(runningFolder.isEmpty());
        ASSERT_FALSE(killedFolder.isEmpty());
        killed->kill();
        ASSERT_EQ(killed->exitStatus(), QProcess::CrashExit);
        ASSERT_TRUE(QFileInfo::exists(killedFolder + QStringLiteral("/locked/inside.txt"))) << qPrintable(killedFolder);

        const std::unique_ptr<ZpTest::GroupProcess> swept = sweeper.start();
        ASSERT_TRUE(swept->finishWithin());
        ASSERT_EQ(swept->exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(killedFolder)) << qPrintable(killedFolder);
        EXPECT_TRUE(QFileInfo::exists(runningFolder + QStringLiteral("/left.txt"))) << qPrintable(runningFolder);

        running->kill();
        ZpTest::removeFoldersOfEndedTestProcesses(ZpTest::temporaryFolder());
        EXPECT_FALSE(QFileInfo::exists(runningFolder)) << qPrintable(runningFolder);
    }
}

// A child forked from a test process (a death test's, say) runs the
// process's exit handlers when it ends through exit(): the folder is still
// its parent's.
TEST(TemporaryFolder, AForkedChildThatEndsThroughExitLeavesItsParentsFolder)
{
    const std::string kept = ZpTest::temporaryFolder() + "/kept.txt";
    std::ofstream(kept) << "kept";
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(kept)));
}

} // namespace
