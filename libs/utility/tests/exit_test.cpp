/*
 * Checks how a process ends on an exit request: a watchdog thread passes the message to the
 * installed reporter and ends the process with the requested code. Such calls do not come back, so
 * they run inside EXPECT_EXIT, which compares the child's exit code and standard error. Reporter,
 * environment and failure switches must be set before the request is made. Further cases cover a
 * watchdog that hangs and one that cannot be started.
 */
#include <utility/dw_exit.h>
#include <utility/dw_thread.h>
#include <platform/dw_thread_layer.h>
#include <utility/dw_time.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pthread.h>
#include <unistd.h>

namespace {

// A sink of our own: level and text on standard error.
void showingSink(int level, const char* text) { std::fprintf(stderr, "sink %d: %s\n", level, text); }

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each death test runs in a fresh process that starts its own watchdog.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The threadsafe style runs the test from its start again in the child, so this also
        // clears a value inherited there from the user's environment.
        unsetenv("DW_EXIT_TIMEOUT");
    }
};

TEST_F(ExitTest, ExitShowsTheMessageAndEndsWithTheCode)
{
    // Through the message facility: level 16 reaches standard error by default.
    EXPECT_EXIT(DW_exit(1, "Unknow double format."), ::testing::ExitedWithCode(1), "^Unknow double format\\.\n$");
    EXPECT_EXIT(
        {
            DW_exitSetReporter(&showingSink);
            DW_exitWithLevel(2, 16, "KorFileOutputBuffer - Output buffer overflow.");
        },
        ::testing::ExitedWithCode(2), "sink 16: KorFileOutputBuffer - Output buffer overflow\\.");
    EXPECT_EXIT(
        {
            DW_exitSetReporter(&showingSink);
            DW_exitWithLevel(3, 4, "four");
        },
        ::testing::ExitedWithCode(3), "sink 4: four");
    EXPECT_EXIT(
        {
            DW_exitSetReporter(&showingSink);
            DW_exit(7, DW_String::fromCString("from a handle"));
        },
        ::testing::ExitedWithCode(7), "sink 16: from a handle");
}

// A sink that must stay silent ends the process with 42, so even one call to it shows up as a
// wrong exit code.
TEST_F(ExitTest, CodeZeroShowsItsMessageAtLevelTwoOnlyWhenAsked)
{
    EXPECT_EXIT(
        {
            DW_exitSetReporter(&showingSink);
            DW_exit(0, "all done");
        },
        ::testing::ExitedWithCode(0), "sink 2: all done");
    // A prepared record without the show flag: the sink must stay silent.
    EXPECT_EXIT(
        {
            DW_exitSetReporter([](int, const char*) { _exit(42); });
            DW_ExitRecord record;
            record.code = 0;
            record.message = DW_String::fromCString("quiet");
            DW_ExitRecord::exit(&record);
        },
        ::testing::ExitedWithCode(0), "");
    // An empty message is not sent even with a failure code.
    EXPECT_EXIT(
        {
            DW_exitSetReporter([](int, const char*) { _exit(42); });
            DW_ExitRecord record;
            record.code = 5;
            DW_ExitRecord::exit(&record);
        },
        ::testing::ExitedWithCode(5), "");
}

// While the watchdog reports the first request, a second one cannot replace it.
std::atomic<bool> g_secondStarted{false};

void* secondRequest(void*)
{
    // Set before the request, because DW_exit does not return to this function.
    g_secondStarted = true;
    DW_exit(9, "second");
}

void slowSink(int level, const char* text)
{
    pthread_t thread;
    pthread_create(&thread, nullptr, &secondRequest, nullptr);
    while (!g_secondStarted)
        usleep(1000);
    // The flag only tells that the second thread is about to call DW_exit; the pause gives that
    // request time to arrive. Could it replace the first, the process would end with 9 and not 8.
    DW_sleepFor(0.2);
    showingSink(level, text);
}

TEST_F(ExitTest, TheFirstRequestTakenByTheWatchdogWins)
{
    EXPECT_EXIT(
        {
            DW_exitSetReporter(&slowSink);
            DW_exit(8, "first");
        },
        ::testing::ExitedWithCode(8), "sink 16: first");
}

// The watchdog blocks in its sink: the requesting thread ends itself after
// the time-out and the rest of the process carries on.
void blockingSink(int, const char*)
{
    // pause returns after a handled signal, so the loop keeps the sink blocked.
    for (;;)
        pause();
}

void* requester(void*)
{
    DW_exit(1, "never shown");
}

TEST_F(ExitTest, TheRequesterEndsItselfAfterTheTimeout)
{
    // That pthread_join returns at all shows that the requesting thread ended while the process
    // lived on. The pattern wants a printed wait from 1.00 to 1.99 seconds, which is tighter than
    // the bounds that choose the exit code.
    EXPECT_EXIT(
        {
            DW_exitSetReporter(&blockingSink);
            setenv("DW_EXIT_TIMEOUT", "1s", 1);
            const double start = DW_monotonicNow();
            pthread_t thread;
            pthread_create(&thread, nullptr, &requester, nullptr);
            pthread_join(thread, nullptr);
            const double waited = DW_monotonicNow() - start;
            std::fprintf(stderr, "waited %.2f\n", waited);
            _exit(waited >= 0.9 && waited < 60 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "waited 1\\.");
}

TEST_F(ExitTest, TimeoutFromTheEnvironment)
{
    struct Row {
        const char* text;
        double seconds;
    };
    // A number without a unit counts as seconds, and "10 min" is 10 * 60 = 600. Zero, negative and
    // unreadable values give the default of 86400 seconds, one day.
    for (Row r : {Row{"5s", 5}, Row{"10 min", 600}, Row{"1.5", 1.5}, Row{"0", 86400}, Row{"bogus", 86400},
                  Row{"-3", 86400}, Row{"", 86400}}) {
        setenv("DW_EXIT_TIMEOUT", r.text, 1);
        EXPECT_EQ(DW_exitTimeout(), r.seconds) << r.text;
    }
    unsetenv("DW_EXIT_TIMEOUT");
    EXPECT_EQ(DW_exitTimeout(), 86400);
}

TEST_F(ExitTest, TheWatchdogRunsFromTheFirstUseWithItsStack)
{
    // Holds only while nothing in this process has started the watchdog; the exit requests of the
    // other tests are made in child processes.
    EXPECT_EQ(DW_exitWatchdogRecord(), nullptr);
    DW_exitInit();
    // The second call checks that starting twice is allowed.
    DW_exitInit();
    const DW_ThreadRecord* watchdog = DW_exitWatchdogRecord();
    ASSERT_NE(watchdog, nullptr);
    EXPECT_GE(watchdog->stackSize, 65500u);
    // The new thread may not be running yet when DW_exitInit returns, so its state is polled for
    // about five seconds (5000 waits of 1 ms) before the check.
    for (int i = 0; i < 5000 && DW_threadState(watchdog) != DW_ThreadRunning; ++i)
        usleep(1000);
    EXPECT_EQ(DW_threadState(watchdog), DW_ThreadRunning);
}

TEST_F(ExitTest, TheEnvironmentMayRaiseTheWatchdogStack)
{
    // A child is needed because the stack size is fixed when the watchdog starts, and this process
    // may already have one. 256k is 256 * 1024 = 262144 bytes.
    EXPECT_EXIT(
        {
            setenv("DW_THREAD_MIN_STACK_SIZE", "256k", 1);
            DW_exitInit();
            const uint64_t size = DW_exitWatchdogRecord()->stackSize;
            std::fprintf(stderr, "stack %llu\n", static_cast<unsigned long long>(size));
            _exit(size == 262144 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "stack 262144");
}

TEST_F(ExitTest, WithoutAWatchdogTheRequesterEndsTheProcess)
{
    // The failure must be switched on before the first request, which would otherwise start the
    // watchdog. Doing so in the child leaves thread creation in the other tests alone.
    EXPECT_EXIT(
        {
            DW_platform::setThreadCreationFailure(true);
            DW_exitSetReporter(&showingSink);
            DW_exit(4, "no watchdog");
        },
        ::testing::ExitedWithCode(4), "sink 16: no watchdog");
}

} // namespace
