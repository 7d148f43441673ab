// The remote-request queue between the server thread and the GUI thread: a
// queued request is announced to the application, runs once when processed,
// and a request still queued at the end is completed without being run, so
// that the server thread waiting for it is released either way.
#include <framework/comms/messagequeue.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <cstdlib>

namespace Zp5d {
namespace Comms {
namespace {

class CountingMessage : public CMessage {
public:
    std::atomic<int> runs{0};

protected:
    void execute() override { ++runs; }
};

// Counts the remote-request events posted to the application.
class EventCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Type(kRemoteRequestEventType))
            ++announced;
        return false;
    }
    int announced = 0;
};

TEST(MessageQueue, OldestFirstAndAnnouncedToTheApplication)
{
    int argc = 1;
    char name[] = "comms";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EventCounter counter;
    app.installEventFilter(&counter);

    CountingMessage a, b;
    CMessageQueue queue;
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.take(), nullptr);
    queue.post(&a);
    queue.post(&b);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counter.announced, 2);
    EXPECT_FALSE(queue.isEmpty());
    EXPECT_EQ(queue.take(), &a);
    EXPECT_EQ(queue.take(), &b);
    EXPECT_TRUE(queue.isEmpty());

    a.process();
    EXPECT_EQ(a.runs, 1);
    EXPECT_TRUE(a.isCompleted());
    b.complete();
    EXPECT_EQ(b.runs, 0);
    EXPECT_TRUE(b.isCompleted());
}

TEST(MessageQueue, WaitingServerIsReleasedByProcessingOrByTheQueueGoingAway)
{
    CountingMessage processed, leftOver;
    auto* queue = new CMessageQueue;
    std::atomic<int> released{0};
    QThread* server = QThread::create([&] {
        queue->post(&processed);
        queue->post(&leftOver);
        processed.waitForCompletion();
        ++released;
        leftOver.waitForCompletion();
        ++released;
    });
    server->start();
    // The GUI side: takes and runs the first request once it is queued.
    CMessage* first = nullptr;
    while (!(first = queue->take()))
        QThread::yieldCurrentThread();
    first->process();
    while (queue->isEmpty())
        QThread::yieldCurrentThread();
    delete queue; // completes the second without running it
    ASSERT_TRUE(server->wait(10000));
    delete server;
    EXPECT_EQ(released, 2);
    EXPECT_EQ(processed.runs, 1);
    EXPECT_EQ(leftOver.runs, 0);
}

class ThrowingMessage : public CMessage {
protected:
    void execute() override
    {
        setStatus(4);
        throw std::runtime_error("plug-in failed");
    }
};

TEST(MessageQueue, ARequestThatThrowsIsStillCompleted)
{
    ThrowingMessage message;
    EXPECT_THROW(message.process(), std::runtime_error);
    EXPECT_TRUE(message.isCompleted()) << "its caller would wait for ever";
    EXPECT_EQ(message.status(), 4);
}

TEST(MessageQueue, AClosedQueueCompletesWhatItHeldAndWhatComesLater)
{
    CountingMessage queued, late;
    CMessageQueue queue;
    queue.post(nullptr);
    EXPECT_TRUE(queue.isEmpty());
    queue.post(&queued);
    queue.close();
    EXPECT_TRUE(queue.isClosed());
    EXPECT_TRUE(queued.isCompleted());
    EXPECT_TRUE(queue.isEmpty());
    queue.post(&late);
    EXPECT_TRUE(late.isCompleted());
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queued.runs + late.runs, 0);
    EXPECT_EQ(late.status(), 0);
}

// A request that meets an error tells its caller why: what it reported
// while it ran becomes its reason (no message box: nobody watches a remote
// request, and a box would hold the caller's answer until someone clicked).
class ReportingMessage : public CMessage {
protected:
    void execute() override
    {
        reportError(QKor::Error::Status(3, "Zephrane", 0, "Zephrane Information",
                                        "Couldn't load: /d/x.bin - The file type is unknown."));
        reportError(QKor::Error::Status(3, "Zephrane", 0, "Second", "two\nlines"));
        setStatus(2);
    }
};

TEST(MessageQueue, WhatARequestReportsBecomesItsReason)
{
    ReportingMessage message;
    CountingMessage quiet;
    testing::internal::CaptureStderr();
    message.process();
    quiet.process();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(message.isCompleted());
    EXPECT_EQ(message.reason(), "Couldn't load: /d/x.bin - The file type is unknown.; two lines");
    EXPECT_EQ(quiet.reason(), "");
    EXPECT_EQ(ReportCollector::current(), nullptr);
}

TEST(RemoteTrace, PresentVariableSetsTheFlagWhateverItsValue)
{
    if (!std::getenv("IZP5D_VERBOSE"))
        GTEST_SKIP() << "run through ctest, which sets IZP5D_VERBOSE";
    EXPECT_TRUE(IZP5D_VERBOSE);
}

} // namespace
} // namespace Comms
} // namespace Zp5d
