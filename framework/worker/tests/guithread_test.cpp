// Work off the GUI thread while the window stays alive: where the work runs,
// what the event loop does meanwhile, calls sent back to the GUI thread, and
// an application that quits while the work is still going.
#include <framework/worker/guithread.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Zp5d {
namespace {

// How long the work waits for the GUI thread before the test gives up.
constexpr std::chrono::seconds kPatience{10};

// The test's own application loop is never started; after a quit, one turn
// of it clears the quit so that later loops run again.
void clearQuit()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(GuiThreadWork, RunsOnAnotherThreadWhileTheEventLoopTurns)
{
    QThread* gui = QThread::currentThread();
    QThread* worker = nullptr;
    bool postedRan = false;
    bool postedRanBeforeTheWorkEnded = false;
    std::atomic<bool> workDone{false};
    // Posted before the work starts: it runs while the work is under way.
    QTimer::singleShot(0, [&] {
        postedRan = true;
        postedRanBeforeTheWorkEnded = !workDone;
    });
    runOffGuiThread([&] {
        worker = QThread::currentThread();
        // Until the GUI thread has turned its loop: the work does not end
        // first, so the order is the same on every machine. A GUI thread
        // that never turns it fails the test at the deadline.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!callOnGuiThread([&] { return postedRan; }) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        workDone = true;
    });
    EXPECT_TRUE(workDone);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, gui);
    EXPECT_TRUE(postedRan);
    EXPECT_TRUE(postedRanBeforeTheWorkEnded);
}

TEST(GuiThreadWork, EvenAShortWorkLetsThePostedEventsRun)
{
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    runOffGuiThread([] {});
    EXPECT_TRUE(posted);
}

TEST(GuiThreadWork, CallsFromTheWorkRunOnTheGuiThread)
{
    QThread* gui = QThread::currentThread();
    QThread* calledOn = nullptr;
    int result = 0;
    int calls = 0;
    runOffGuiThread([&] {
        result = callOnGuiThread([&] {
            calledOn = QThread::currentThread();
            return 42;
        });
        callOnGuiThread([&] { ++calls; });
    });
    EXPECT_EQ(calledOn, gui);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(calls, 1);
    // On the GUI thread itself the call runs in place.
    EXPECT_EQ(callOnGuiThread([] { return 7; }), 7);
}

TEST(GuiThreadWork, FromAnotherThreadTheWorkRunsInPlace)
{
    std::thread::id ranOn;
    std::thread other([&] { runOffGuiThread([&] { ranOn = std::this_thread::get_id(); }); });
    const std::thread::id otherId = other.get_id();
    other.join();
    EXPECT_EQ(ranOn, otherId);
}

// The program quits (its window closed) while the work runs: the work still
// ends, its calls to the GUI thread are still served, and the wait returns.
TEST(GuiThreadWork, AQuitDuringTheWorkNeitherHangsNorCutsItShort)
{
    std::atomic<bool> quitSeen{false};
    int served = 0;
    QTimer::singleShot(0, [&] {
        QCoreApplication::exit(0);
        quitSeen = true;
    });
    bool finished = false;
    runOffGuiThread([&] {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!quitSeen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        for (int i = 0; i < 3; ++i)
            callOnGuiThread([&] { ++served; });
        finished = true;
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(served, 3);
    clearQuit();
    // The loop runs again afterwards.
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    runOffGuiThread([] {});
    EXPECT_TRUE(posted);
}

// A timer that falls due while a step runs fires before the next step, not
// after it: between every two long steps the caller's timer has fired.
TEST(GuiThreadWork, TimersDueDuringAStepFireBeforeTheNext)
{
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    std::vector<int> ticksAtStep;
    runInTurns([&] {
        ticksAtStep.push_back(ticks);
        // Longer than the ticker's interval.
        QThread::msleep(10);
        return ticksAtStep.size() == 6;
    });
    ticker.stop();
    ASSERT_EQ(ticksAtStep.size(), 6u);
    for (std::size_t i = 1; i < ticksAtStep.size(); ++i)
        EXPECT_GT(ticksAtStep[i], ticksAtStep[i - 1]) << "the timer fired before step " << i;
}

// GUI-thread work in pieces: the event loop turns between every two steps
// (a zero timer of the caller fires there), the steps run in order until one
// says it is the last, and a quit during them still runs them all.
TEST(GuiThreadWork, StepsRunOnePerTurnOfTheEventLoop)
{
    for (const bool quitAfterTheFirst : {false, true}) {
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start();
        std::vector<int> ticksAtStep;
        runInTurns([&] {
            ticksAtStep.push_back(ticks);
            if (quitAfterTheFirst && ticksAtStep.size() == 1)
                QCoreApplication::exit(0);
            return ticksAtStep.size() == 4;
        });
        ticker.stop();
        ASSERT_EQ(ticksAtStep.size(), 4u) << quitAfterTheFirst;
        if (!quitAfterTheFirst) {
            for (std::size_t i = 1; i < ticksAtStep.size(); ++i)
                EXPECT_GT(ticksAtStep[i], ticksAtStep[i - 1]) << "the loop turned before step " << i;
        } else {
            clearQuit();
        }
    }
    // Off the GUI thread the steps run back to back, in place.
    int steps = 0;
    std::thread::id ranOn;
    std::thread other([&] {
        runInTurns([&] {
            ranOn = std::this_thread::get_id();
            return ++steps == 3;
        });
    });
    const std::thread::id otherId = other.get_id();
    other.join();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(ranOn, otherId);
}

} // namespace
} // namespace Zp5d
