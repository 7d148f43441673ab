// Sixteen threads call into the library at once: every thread gets its own
// number, one after the other. The layer itself is initialised by the
// library's start-up constants, on the main thread, before main() runs.
#include <utility/dw_thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(ThreadsInit, SixteenThreadsRaceForTheirNumbers)
{
    constexpr int kThreads = 16;
    const int32_t mainNumber = DW_currentThreadNumber();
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
    EXPECT_EQ(*distinct.begin(), mainNumber + 1);
    EXPECT_EQ(*distinct.rbegin(), mainNumber + kThreads);
    EXPECT_EQ(DW_currentThreadNumber(), mainNumber); // main keeps its number
}

} // namespace
