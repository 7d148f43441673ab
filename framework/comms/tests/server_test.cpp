// The viewer's server in this process, driven by a launcher in a child
// process over the ORB: the launcher is told the viewer's reference, its
// requests run on this (the GUI) thread and are answered with plot numbers
// or error texts, concurrent callers each get their own answer, a remote
// shutdown closes the main window, a failing start-up callback is reported
// while the server keeps serving, and at exit a request still waiting is
// answered "Failed" so that the ORB can stop.
#include <framework/comms/tests/fakehost.h>
#include <framework/comms/tests/fakelauncher.h>

#include <framework/comms/serverthread.h>
#include <testsupport/test_paths.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ZpTest {
namespace {

using Zp5d::Comms::CServerThread;

// Nothing in these tests takes more than a fraction of this.
constexpr int kLimitMs = kHangBoundMs;
// The server thread tells the launcher at once that the program started; a
// launcher that hears nothing within this fails the test with its reason
// instead of waiting for the test runner's time limit.
constexpr int kStartupNoticeSeconds = kHangBoundMs / 1000;

bool pumpUntil(const std::function<bool()>& condition, int limitMs = kLimitMs)
{
    for (QDeadlineTimer deadline(limitMs); !condition();) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        plot = write("plot.plt", "1");
    }
    void TearDown() override
    {
        if (thread) {
            Zp5d::Comms::shutdownOrb();
            EXPECT_TRUE(thread->wait(kLimitMs));
            thread.reset();
        }
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    void start(const QString& parent)
    {
        host.parent = parent;
        static char program[] = "zephrane5d";
        static char* words[] = {program, nullptr};
        thread.reset(Zp5d::Comms::startServerThread(1, words));
        ASSERT_NE(thread, nullptr);
    }
    static QString line(std::initializer_list<QString> fields) { return QStringList(fields).join('\t'); }
    // The launcher's answer to waiting for the start-up notification.
    static QString waitStarted(FakeLauncher& launcher)
    {
        const QString answer = launcher.call(line({"wait-started", QString::number(kStartupNoticeSeconds)}));
        EXPECT_TRUE(answer.startsWith("started "))
            << "the launcher was not told within " << kStartupNoticeSeconds
            << " s that the program started: " << answer.toStdString();
        return answer;
    }

    QTemporaryDir dir;
    QString plot;
    FakeHost host;
    std::unique_ptr<CServerThread> thread;
};

TEST_F(Server, TellsTheLauncherItsReferenceAndServesItsRequests)
{
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    start(launcher.ior);
    EXPECT_EQ(waitStarted(launcher), "started " + QString::fromLatin1(thread->ownReference()));

    const QString loaded = launcher.call(line({"load", plot, "", "Title"}));
    ASSERT_TRUE(loaded.startsWith("ok ")) << loaded.toStdString();
    const int id = loaded.mid(3).toInt();
    ASSERT_NE(host.view(id), nullptr);
    EXPECT_EQ(host.view(id)->subTitle, "Title");

    const QString overlay = write("over.plt", "2");
    const QString setFile = write("good.setx", "ok\n");
    const QString unicode = write(QString::fromUtf8("d\xC3\xA4ten \xE6\x97\xA5.plt"), "3");
    const QString number = QString::number(id);
    const struct {
        QString command;
        QString answer;
    } cases[] = {
        {line({"load", dir.filePath("missing.plt"), "", ""}), "error 0 File not found"},
        {line({"overlay", number, overlay}), "ok"},
        {line({"overlay", "99999", overlay}), "error 0 Plot not found"},
        {line({"overlay2", number, overlay, setFile}), "ok"},
        {line({"overlay2", number, overlay, dir.filePath("none.setx")}), "error 0 Set file not found"},
        {line({"overlay", number, unicode}), "ok"},
        {"ping", "ok"},
        {line({"destroy", number}), "ok"},
        {line({"destroy", number}), "error 0 Plot not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher.call(c.command), c.answer) << c.command.toStdString();
    EXPECT_EQ(host.view(id), nullptr);
    EXPECT_EQ(host.opened.front(), plot);

    // A load whose set file is missing answers with the set file's text; the
    // new plot is open all the same.
    const size_t before = host.views.size();
    EXPECT_EQ(launcher.call(line({"load", plot, dir.filePath("none.setx"), ""})), "error 0 Set file not found");
    EXPECT_EQ(host.views.size(), before + 1);
}

TEST_F(Server, ConcurrentCallersEachGetTheirOwnAnswer)
{
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    start(launcher.ior);
    ASSERT_TRUE(waitStarted(launcher).startsWith("started"));
    launcher.send(line({"bg", "a", "load", plot, "", ""}));
    launcher.send(line({"bg", "b", "load", dir.filePath("missing.plt"), "", ""}));
    launcher.send(line({"bg", "c", "destroy", "99999"}));
    launcher.send("join");
    QStringList answers;
    for (int i = 0; i < 4; ++i)
        answers << launcher.answer();
    EXPECT_EQ(answers.last(), "joined");
    EXPECT_EQ(answers.filter(QRegularExpression("^a ok \\d+$")).size(), 1) << answers.join('|').toStdString();
    EXPECT_TRUE(answers.contains("b error 0 File not found"));
    EXPECT_TRUE(answers.contains("c error 0 Plot not found"));
}

TEST_F(Server, ARemoteShutdownClosesTheMainWindow)
{
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    start(launcher.ior);
    ASSERT_TRUE(waitStarted(launcher).startsWith("started"));
    EXPECT_EQ(launcher.call("shutdown"), "ok");
    EXPECT_TRUE(pumpUntil([&] { return host.windowCloses == 1; }));
    EXPECT_TRUE(thread->isFinished());
    // The exit's stop request then only says that the ORB is down already.
    testing::internal::CaptureStdout();
    Zp5d::Comms::shutdownOrb();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ORB was already shut down; ignoring call\n");
}

TEST_F(Server, AtExitARequestStillWaitingIsAnsweredFailed)
{
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    start(launcher.ior);
    ASSERT_TRUE(waitStarted(launcher).startsWith("started"));
    // The GUI thread is busy elsewhere: the request stays queued.
    launcher.send(line({"bg", "w", "load", plot, "", ""}));
    for (QDeadlineTimer deadline(kLimitMs); host.queue.isEmpty() && !deadline.hasExpired();)
        QThread::msleep(2);
    ASSERT_FALSE(host.queue.isEmpty());
    // A ping needs no GUI thread: it answers while the request waits.
    EXPECT_EQ(launcher.call("ping", false), "ok");

    // The shell's exit: closing, drain, close, stop the ORB, wait.
    host.closing = true;
    while (Zp5d::Comms::CMessage* message = host.queue.take())
        message->complete();
    host.queue.close();
    Zp5d::Comms::shutdownOrb();
    EXPECT_TRUE(thread->wait(kLimitMs));
    EXPECT_EQ(launcher.answer(false), "w error 0 Failed");
    EXPECT_EQ(host.opened.size(), 0) << "the request never ran";
}

TEST_F(Server, AFailingStartupCallbackIsReportedOnceAndTheServerStays)
{
    FakeLauncher refusing(ZpTest::buildPath(ZP_FAKE_LAUNCHER), {"--raise"});
    ASSERT_TRUE(refusing.isReady());
    start(refusing.ior);
    EXPECT_TRUE(waitStarted(refusing).startsWith("started"));
    EXPECT_TRUE(pumpUntil([&] { return host.setupFailures == 1; }, kStartupNoticeSeconds * 1000));
    // Still in service.
    EXPECT_TRUE(refusing.call(line({"load", plot, "", ""})).startsWith("ok "));
    Zp5d::Comms::shutdownOrb();
    ASSERT_TRUE(thread->wait(kLimitMs));
    thread.reset();

    // A reference of another interface, and a text that is no reference.
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    for (const QString& parent : {launcher.other, QStringLiteral("IOR:0001")}) {
        host.setupFailures = 0;
        start(parent);
        EXPECT_TRUE(pumpUntil([&] { return host.setupFailures == 1; }, kStartupNoticeSeconds * 1000))
            << "no start-up failure reported for " << parent.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(host.setupFailures, 1);
        EXPECT_TRUE(thread->isRunning());
        Zp5d::Comms::shutdownOrb();
        ASSERT_TRUE(thread->wait(kLimitMs));
        thread.reset();
    }
}

} // namespace
} // namespace ZpTest
