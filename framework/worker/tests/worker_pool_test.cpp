// The program's pool of threads: every item of a run done once and all of
// them done when the run returns, on more than one thread when there are
// processors for it, and a run started from within another one's item.
#include <framework/worker/worker_pool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

TEST(WorkerPool, ARunWithinAnItemRunsToTheEnd)
{
    std::atomic<int> inner{0};
    runOnPool(4, [&](size_t) { runOnPool(5, [&](size_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), 20);
}

} // namespace
} // namespace Zp5d
