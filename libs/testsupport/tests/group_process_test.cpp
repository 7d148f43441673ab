// The hang bound of a test ends what the test started: a program that forked
// a child which goes on (as one stuck in a lock does) leaves no process
// behind when the bound ends it. And no test starts a program another way.
#include <testsupport/group_process.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace {

// The bound of the case below: the program would run for ten minutes, so a
// fraction of a second is plenty to show that the bound ends it.
constexpr int kShortBoundMs = 300;

// SIGKILL in a mask of /proc/PID/status (hexadecimal, bit n-1 for signal n).
constexpr unsigned long long kKillBit = 1ull << (SIGKILL - 1);

// The processes of a group that are still alive (zombies have ended; only
// their parent has not yet collected them).
std::vector<pid_t> livingMembers(pid_t group)
{
    std::vector<pid_t> members;
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        proc.next();
        bool isPid = false;
        const pid_t pid = pid_t(proc.fileName().toLongLong(&isPid));
        if (!isPid)
            continue;
        QFile stat(proc.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold spaces and
        // parentheses, the fields after its last ')' do not.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z")
            members.push_back(pid);
    }
    return members;
}

// Whether the process was sent its end: a SIGKILL sent to a process stays
// pending for it as a whole until it is gone, so what this says does not
// hang on how soon a loaded machine lets the process die.
bool killed(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true; // gone
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & kKillBit;
    return false;
}

TEST(GroupProcess, TheBoundEndsTheProgramAndEveryProcessItStarted)
{
    ZpTest::GroupProcess program;
    // The child ignores the polite signals and would outlive its parent.
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("trap '' HUP INT TERM; sleep 600 & echo $!; wait")});
    ASSERT_TRUE(program.waitForStarted(kHangBoundMs));
    const pid_t group = pid_t(program.processId());
    while (!program.canReadLine())
        ASSERT_TRUE(program.waitForReadyRead(kHangBoundMs));
    const pid_t child = pid_t(program.readLine().trimmed().toLongLong());
    ASSERT_GT(child, 0);
    ASSERT_EQ(getpgid(child), group);

    EXPECT_FALSE(program.finishWithin(kShortBoundMs));
    EXPECT_EQ(program.state(), QProcess::NotRunning);
    // Every process of the group was sent its end (one left running would
    // otherwise be found only when the wait below reached the hang bound);
    // one that was not is ended here, so that the test leaves none behind.
    std::vector<pid_t> leftRunning;
    for (const pid_t member : livingMembers(group))
        if (!killed(member))
            leftRunning.push_back(member);
    if (!leftRunning.empty())
        ::kill(-group, SIGKILL);
    ASSERT_EQ(leftRunning, std::vector<pid_t>{}) << "processes of the group were left running";
    // Killed processes go at once; the wait only covers their last steps.
    QElapsedTimer waited;
    waited.start();
    while (!livingMembers(group).empty() && waited.elapsed() < kHangBoundMs)
        QThread::msleep(10);
    EXPECT_EQ(livingMembers(group), std::vector<pid_t>{});
}

TEST(GroupProcess, AProgramThatEndsWithinTheBoundKeepsItsExitCode)
{
    ZpTest::GroupProcess program;
    program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    ASSERT_TRUE(program.waitForStarted(kHangBoundMs));
    EXPECT_TRUE(program.finishWithin());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 3);
}

// Every test starts its programs as a GroupProcess: a QProcess of its own
// would leave the program's children running when a bound ends the wait.
TEST(GroupProcess, NoTestStartsAProgramAnotherWay)
{
    const QRegularExpression plain(
        QStringLiteral("\\bQProcess\\s+\\w+\\s*[;({]|\\bnew\\s+QProcess\\b|<QProcess>\\(|\\bQProcess::(execute|startDetached)\\b"));
    const QRegularExpression testFile(QStringLiteral("/tests?/|_test\\.(cpp|h)$"));
    int read = 0;
    for (const char* top : {"libs", "framework", "plugins", "tools"}) {
        QDirIterator files(QString(ZpTest::sourcePath(ZP_SOURCE_DIR "/")) + QLatin1String(top), {"*.cpp", "*.h"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!testFile.match(path).hasMatch())
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++read;
            int number = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++number;
                EXPECT_FALSE(plain.match(QString::fromUtf8(line)).hasMatch())
                    << path.toStdString() << ":" << number << ": " << line.toStdString();
            }
        }
    }
    // The walk found the tests (a wrong root would find nothing).
    EXPECT_GT(read, 0);
}

} // namespace
