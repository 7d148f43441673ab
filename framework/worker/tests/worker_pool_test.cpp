// The program's pool of threads: every item of a run done once and all of
// them done when the run returns, on more than one thread when there are
// processors for it, at the caller's scheduling class, helpers of a job not
// held back by one still busy, every helper an offer wants woken, and a run
// started from within another one's item.
#include <framework/worker/worker_pool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace Zp5d {
namespace {

TEST(WorkerPool, EveryItemOnceAndAllDoneOnReturn)
{
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(200)}) {
        std::vector<std::atomic<int>> done(count);
        runOnPool(count, [&](size_t k) {
            // The last item finishes well after the caller has run out of its own.
            if (k + 1 == count)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++done[k];
        });
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ(done[k].load(), 1) << count << " items, item " << k;
    }
}

TEST(WorkerPool, ItemsRunSideBySide)
{
    if (WorkerPool::threadLimit() < 2)
        GTEST_SKIP() << "one processor";
    // Each item waits until another item is running at the same time, or
    // gives up after a while: with helpers, some item sees company.
    std::atomic<int> running{0};
    std::atomic<bool> company{false};
    runOnPool(8, [&](size_t) {
        ++running;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!company && std::chrono::steady_clock::now() < until) {
            if (running.load() > 1)
                company = true;
            std::this_thread::yield();
        }
        --running;
    });
    EXPECT_TRUE(company.load());
}

#ifdef __linux__
// The caller waits for every item (a repaint the user waits for): on a busy
// machine a helper of a lower class than the caller's would hold it back.
TEST(WorkerPool, HelpersRunInTheCallersSchedulingClass)
{
    if (WorkerPool::threadLimit() < 2)
        GTEST_SKIP() << "one processor";
    int callerPolicy = -1;
    sched_param callerParam{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &callerPolicy, &callerParam), 0);
    std::atomic<int> helpers{0};
    std::atomic<int> otherPolicy{-1};
    const std::thread::id caller = std::this_thread::get_id();
    // Items wait a little for company so that the helpers take some.
    runOnPool(16, [&](size_t) {
        if (std::this_thread::get_id() == caller) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        ++helpers;
        int policy = -1;
        sched_param param{};
        if (pthread_getschedparam(pthread_self(), &policy, &param) == 0 && policy != callerPolicy)
            otherPolicy = policy;
    });
    if (helpers.load() == 0)
        GTEST_SKIP() << "no helper took an item";
    EXPECT_EQ(otherPolicy.load(), -1) << "a helper ran in scheduling class " << otherPolicy.load() << ", the caller in "
                                      << callerPolicy;
}
#endif

// A helper the machine holds back (here: one still in an earlier job, which
// its caller never waits for) must not hold back the other helpers of the
// next job.
TEST(WorkerPool, AHelperStillBusyHoldsNoOtherBack)
{
    if (WorkerPool::threadLimit() < 3)
        GTEST_SKIP() << "fewer than three processors";
    runOnPool(64, [](size_t) {}); // every helper thread made and waiting
    struct State {
        std::atomic<bool> started{false};
        std::atomic<bool> release{false};
        std::atomic<int> arrived{0};
    };
    const auto state = std::make_shared<State>();
    auto waitFor = [](const std::atomic<bool>& flag, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!flag && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return flag.load();
    };
    {
        const WorkerPool::Offer first(WorkerPool::shared(), 1, [state] {
            state->started = true;
            while (!state->release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        if (!waitFor(state->started, std::chrono::seconds(10))) {
            state->release = true;
            GTEST_SKIP() << "no helper came";
        }
    }
    {
        const WorkerPool::Offer second(WorkerPool::shared(), WorkerPool::threadLimit() - 1,
                                       [state] { ++state->arrived; });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (state->arrived.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state->release = true;
    }
    EXPECT_GT(state->arrived.load(), 0) << "no helper of the second job came while the first job's helper was busy";
}

// Every helper an offer wants is woken, the last one too: a job whose
// helpers each wait until all of them have arrived ends only then. (The
// limit bounds a hang; helpers wake in milliseconds.) Asleep before each
// offer, a helper comes only when it is woken.
TEST(WorkerPool, EveryHelperOfAnOfferIsWoken)
{
    const unsigned helpers = WorkerPool::threadLimit() - 1;
    if (helpers == 0)
        GTEST_SKIP() << "one processor";
    constexpr auto kHangLimit = std::chrono::seconds(30);
    runOnPool(64, [](size_t) {}); // every helper thread made
    for (int round = 0; round < 3; ++round) {
        // Helpers back asleep after the last job.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        struct State {
            std::atomic<unsigned> arrived{0};
            std::atomic<unsigned> left{0};
            std::chrono::steady_clock::time_point until;
        };
        const auto state = std::make_shared<State>();
        state->until = std::chrono::steady_clock::now() + kHangLimit;
        const unsigned wanted = helpers;
        {
            const WorkerPool::Offer offer(WorkerPool::shared(), helpers, [state, wanted] {
                ++state->arrived;
                while (state->arrived.load() < wanted && std::chrono::steady_clock::now() < state->until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++state->left;
            });
            while (state->arrived.load() < wanted && std::chrono::steady_clock::now() < state->until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(state->arrived.load(), wanted) << "round " << round << ": not every helper was woken";
        while (state->left.load() < state->arrived.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(WorkerPool, ARunWithinAnItemRunsToTheEnd)
{
    std::atomic<int> inner{0};
    runOnPool(4, [&](size_t) { runOnPool(5, [&](size_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), 20);
}

} // namespace
} // namespace Zp5d
