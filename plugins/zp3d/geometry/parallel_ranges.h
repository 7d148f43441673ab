#pragma once
// Work split into contiguous index ranges, one per thread. Each range writes
// only its own part of the result and the caller joins the parts in range
// order, so the result is the same whatever the thread count.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace Zp3d {

// Below this many items per range a thread costs more than it saves.
constexpr size_t kMinItemsPerRange = 32768;
// The machine is shared with the GUI and other work: never more threads than this.
constexpr unsigned kMaxRangeThreads = 8;

// How many ranges count items are split into.
inline unsigned rangeCount(size_t count)
{
    const unsigned cores = std::max(1u, std::min(kMaxRangeThreads, std::thread::hardware_concurrency()));
    return unsigned(std::max<size_t>(1, std::min<size_t>(cores, count / kMinItemsPerRange)));
}

// Calls body(begin, end, range) for each of ranges parts of [0, count),
// the first on the calling thread, and returns when all are done.
template <class Body>
void forEachRange(size_t count, unsigned ranges, Body body)
{
    if (ranges <= 1) {
        body(size_t(0), count, 0u);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(ranges - 1);
    for (unsigned r = 1; r < ranges; ++r)
        threads.emplace_back([&body, count, ranges, r] { body(count * r / ranges, count * (r + 1) / ranges, r); });
    body(size_t(0), count / ranges, 0u);
    for (std::thread& t : threads)
        t.join();
}

} // namespace Zp3d
