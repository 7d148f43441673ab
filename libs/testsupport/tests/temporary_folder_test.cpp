// Each test process writes its temporary files in a folder of its own: the
// shards of one program run side by side and name their files alike. The
// folder is the one TMPDIR and GoogleTest's TempDir give, the programs a
// test starts write below it, and it goes with its process.
#include <testsupport/group_process.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

QString ownFolder() { return QDir(QString::fromStdString(testing::TempDir())).absolutePath(); }

// Run by the case below in a second process of this program: leaves a file
// in its folder and prints the folder.
TEST(TemporaryFolder, DISABLED_WrittenByASecondProcess)
{
    std::ofstream(testing::TempDir() + "/left.txt") << "left behind";
    std::printf("folder=%s\n", qPrintable(ownFolder()));
}

TEST(TemporaryFolder, IsTheProcesssOwnAndGoesWithIt)
{
    const QString mine = ownFolder();
    EXPECT_TRUE(QFileInfo(mine).fileName().startsWith(QStringLiteral("zp_test_"))) << qPrintable(mine);
    EXPECT_EQ(QDir(QString::fromLocal8Bit(std::getenv("TMPDIR"))).absolutePath(), mine);
    struct stat st{};
    ASSERT_EQ(stat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0711u);

    ZpTest::GroupProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QFile::decodeName("/proc/self/exe"),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=TemporaryFolder.DISABLED_WrittenByASecondProcess")});
    ASSERT_TRUE(second.finishWithin());
    ASSERT_EQ(second.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(second.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("folder="));
    ASSERT_GE(at, 0) << qPrintable(out);
    const QString theirs = out.mid(at + 7).section(QLatin1Char('\n'), 0, 0);
    // Its own, below this one's (it was started with this one's TMPDIR), and
    // gone with its process, the file it left too.
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(QFileInfo(theirs).absolutePath(), mine);
    EXPECT_FALSE(QFileInfo::exists(theirs)) << qPrintable(theirs);
}

} // namespace
