// Thread numbers depend on the threads the process has seen, so this binary
// runs alone and its first test makes the first call into the library.
#include <utility/dw_thread.h>

#include <platform/dw_thread_layer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Polls the state with a bound instead of waiting forever.
bool waitForState(const DW_ThreadHandle* h, int32_t state)
{
    // Ten thousand rounds of at least 1 ms give the thread ten seconds or more; false means the
    // state was not seen in that time.
    for (int i = 0; i < 10000; ++i) {
        if (DW_threadState(h) == state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// One-way gate: open is guarded by m and never goes back to false, so a release() that comes
// before wait() is not lost.
struct Latch {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release()
    {
        std::lock_guard<std::mutex> hold(m);
        open = true;
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> hold(m);
        // The predicate covers spurious wake-ups and a gate that is already open. After 30 seconds
        // the wait ends even if nobody released it.
        cv.wait_for(hold, std::chrono::seconds(30), [this] { return open; });
    }
};

int64_t returnSeven(void*)
{
    return 7;
}

int64_t waitOnLatch(void* latch)
{
    static_cast<Latch*>(latch)->wait();
    return 42;
}

// Runs on the started thread and writes through the caller's pointer, so the caller reads the
// value only after the thread has finished.
int64_t reportStack(void* out)
{
    *static_cast<uint64_t*>(out) = DW_platform::currentThreadStackSize();
    return 0;
}

TEST(ThreadNumbers, MainFirstThenStartedThreadsInOrder)
{
    EXPECT_EQ(DW_currentThreadNumber(), 1);
    // Asking again has to find the number already given, not hand out the next one.
    EXPECT_EQ(DW_currentThreadNumber(), 1);
    DW_ThreadRecord* first = DW_startThread(nullptr, &returnSeven, nullptr, 0);
    DW_ThreadRecord* second = DW_startThread(nullptr, &returnSeven, nullptr, 0);
    // Read without waiting: the number is in the record by the time DW_startThread returns,
    // whether or not the thread has run.
    EXPECT_EQ(first->number, 2);
    EXPECT_EQ(second->number, 3);
    ASSERT_TRUE(waitForState(first, DW_ThreadFinished));
    ASSERT_TRUE(waitForState(second, DW_ThreadFinished));
    EXPECT_EQ(DW_threadResult(first), 7);

    DW_ThreadHandle self;
    DW_ThreadHandle::current(&self);
    EXPECT_EQ(self.number, 1);
    EXPECT_NE(self.handle, -1);
    EXPECT_EQ(self.id, DW_currentThreadId());
    DW_ThreadHandle::destroy(&self);
    EXPECT_EQ(self.handle, -1);
}

TEST(ThreadNumbers, ForgottenIdsComeBackWithAHigherNumber)
{
    // No thread is started for this id. The first lookup registers it, and the second finds the
    // same number.
    const uint64_t id = 0x7fff0001;
    const int32_t n = DW_threadNumber(id);
    EXPECT_EQ(DW_threadNumber(id), n);
    const int32_t other = DW_threadNumber(id + 1);
    EXPECT_EQ(other, n + 1);
    DW_forgetThread(id);
    // The old number n is not reused: the id is treated as new and numbered after n + 1, while its
    // neighbour keeps its own.
    EXPECT_GT(DW_threadNumber(id), other);
    EXPECT_EQ(DW_threadNumber(id + 1), other);
}

TEST(Threads, RecordStatesFromLaunchToFinish)
{
    Latch latch;
    DW_ThreadRecord* r;
    {
        DW_ThreadListGuard hold; // the new thread cannot run yet
        r = DW_startThread(nullptr, &waitOnLatch, &latch, 0);
        // Without the guard the thread could already have moved on to running, and the start block
        // could be gone.
        EXPECT_EQ(r->state, DW_ThreadLaunched);
        EXPECT_NE(r->handle, -1);
        EXPECT_NE(r->id, 0u);
        EXPECT_NE(r->startBlock, nullptr);
    }
    // The guard had to be dropped first, or the thread could not reach this state and the poll
    // would run out.
    ASSERT_TRUE(waitForState(r, DW_ThreadRunning));
    {
        DW_ThreadListGuard hold;
        EXPECT_EQ(r->startBlock, nullptr);
        ASSERT_NE(r->firstHandle(), nullptr); // the thread's own handle is attached
        EXPECT_EQ(r->firstHandle()->state, DW_ThreadRunning);
        EXPECT_EQ(r->firstHandle()->number, r->number);
    }
    // Until here the latch keeps the thread in the running state, so the checks above cannot meet
    // a finished one.
    latch.release();
    ASSERT_TRUE(waitForState(r, DW_ThreadFinished));
    DW_ThreadListGuard hold;
    EXPECT_EQ(r->result, 42);
    EXPECT_EQ(r->handle, -1);
    EXPECT_EQ(r->firstHandle(), nullptr);
}

TEST(Threads, FailedLaunch)
{
    DW_platform::setThreadCreationFailure(true);
    DW_ThreadRecord* r = DW_startThread(nullptr, &returnSeven, nullptr, 0);
    DW_platform::setThreadCreationFailure(false);
    // A failed launch still returns a record, but it has no handle or id and uses up no thread
    // number.
    EXPECT_EQ(r->state, DW_ThreadLaunchFailed);
    EXPECT_EQ(r->handle, -1);
    EXPECT_EQ(r->id, 0u);
    EXPECT_EQ(r->number, 0);
    EXPECT_EQ(r->startBlock, nullptr);
}

TEST(Threads, LaunchWithoutRecord)
{
    std::atomic<int> ran{0};
    DW_ThreadHandle h;
    DW_launchThread(
        &h, [](void* p) -> int64_t { static_cast<std::atomic<int>*>(p)->store(1); return 0; }, &ran, nullptr, 0);
    EXPECT_EQ(DW_threadState(&h), DW_ThreadStarted);
    // The main thread holds 1; the exact number here depends on how many threads earlier tests
    // started.
    EXPECT_GT(h.number, 1);
    for (int i = 0; i < 10000 && !ran.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ran.load(), 1);
    DW_ThreadHandle::destroy(&h);
}

TEST(Threads, SetStateRules)
{
    DW_ThreadHandle h;
    // No thread stands behind this handle; only the state rules are exercised.
    DW_ThreadHandle::setState(&h, 0, DW_ThreadRunning, nullptr);
    EXPECT_EQ(h.state, DW_ThreadStarted); // running turns "not started" into 1
    DW_ThreadHandle::setState(&h, 9, DW_ThreadFinishRequest, nullptr);
    EXPECT_EQ(h.state, DW_ThreadFinished); // 5 is stored as 6
    EXPECT_EQ(h.result, 9);
    EXPECT_EQ(h.handle, -1);
}

struct EnvCase {
    const char* minimum; // null: unset
    const char* deflt;
    uint64_t requested;
    uint64_t expected;
};

TEST(Threads, StackSizeFromTheEnvironment)
{
    // A minimum raises a smaller non-zero request: 256k is 256 x 1024 = 262144, above 65500, while
    // 32k is 32768 and changes nothing. A request of 0 ignores the minimum and takes the default,
    // so 1M gives 1048576. Fractions and exponents count, as 1.5m gives 1572864; junk, hexadecimal
    // and 2G leave the request as it was.
    const EnvCase cases[] = {
        {"256k", nullptr, 65500, 262144},  {"32k", nullptr, 65500, 65500},   {"2G", nullptr, 65500, 65500},
        {nullptr, nullptr, 0, 0},          {nullptr, "1M", 0, 1048576},      {"1M", nullptr, 0, 0},
        {"1.5m", nullptr, 65500, 1572864}, {"64K", nullptr, 65536, 65536},   {"1g", nullptr, 100, 1073741824},
        {"junk", nullptr, 65500, 65500},   {"300000", nullptr, 1000, 300000}, {nullptr, "60000", 0, 0},
        {"1e6", nullptr, 65500, 1000000},  {"0x100000", nullptr, 65500, 65500}, {" 128K", nullptr, 65500, 131072},
    };
    for (const EnvCase& c : cases) {
        // Both variables are set or cleared for every row, so no value carries over from the row
        // before.
        if (c.minimum)
            setenv("DW_THREAD_MIN_STACK_SIZE", c.minimum, 1);
        else
            unsetenv("DW_THREAD_MIN_STACK_SIZE");
        if (c.deflt)
            setenv("DW_THREAD_DEF_STACK_SIZE", c.deflt, 1);
        else
            unsetenv("DW_THREAD_DEF_STACK_SIZE");
        EXPECT_EQ(DW_threadStackSize(c.requested), c.expected)
            << (c.minimum ? c.minimum : "-") << " " << (c.deflt ? c.deflt : "-") << " " << c.requested;
    }
    unsetenv("DW_THREAD_MIN_STACK_SIZE");
    unsetenv("DW_THREAD_DEF_STACK_SIZE");
}

TEST(Threads, StartedThreadGetsTheStackSize)
{
    setenv("DW_THREAD_MIN_STACK_SIZE", "256k", 1);
    uint64_t stack = 0;
    DW_ThreadRecord* r = DW_startThread(nullptr, &reportStack, &stack, 65500);
    // The size was worked out during the start call, so the variable can go before the thread
    // reports.
    unsetenv("DW_THREAD_MIN_STACK_SIZE");
    EXPECT_EQ(r->stackSize, 262144u);
    ASSERT_TRUE(waitForState(r, DW_ThreadFinished));
    // At least, not equal: the platform may give a thread more stack than was asked for.
    EXPECT_GE(stack, 262144u);

    uint64_t defaultStack = 0;
    DW_ThreadRecord* d = DW_startThread(nullptr, &reportStack, &defaultStack, 0);
    EXPECT_EQ(d->stackSize, 0u);
    ASSERT_TRUE(waitForState(d, DW_ThreadFinished));
    uint64_t plain = 0;
    std::thread([&plain] { plain = DW_platform::currentThreadStackSize(); }).join();
    EXPECT_EQ(defaultStack, plain); // the system default
}

TEST(GlobalLock, TakenTwiceReleasedTwiceIsFree)
{
    DW_globalLock();
    DW_globalLock();
    DW_globalUnlock();
    DW_globalUnlock();
    // Another thread has to try: the owner could take a nested lock again even with one release
    // missing.
    auto other = std::async(std::launch::async, [] {
        DW_globalLock();
        DW_globalUnlock();
        return true;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(other.get());
}

} // namespace
