// Sixteen threads make the process's first call into the library at once:
// the layer initialises once, and every thread gets its own number.
#include "dw_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(ThreadsInit, SixteenThreadsRaceTheFirstCall)
{
    constexpr int kThreads = 16;
    std::atomic<int> waiting{kThreads};
    std::vector<int32_t> numbers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            DW_globalLock();
            numbers[t] = DW_currentThreadNumber();
            DW_globalUnlock();
        });
    }
    for (std::thread& th : threads)
        th.join();
    const std::set<int32_t> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads));
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), kThreads);
    EXPECT_EQ(DW_currentThreadNumber(), kThreads + 1); // main comes last
}

} // namespace
