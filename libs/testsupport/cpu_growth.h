#pragma once
// How a piece of work's processor time grows with its size, for the tests
// that hold an open, a conversion or a drawing to time near-linear in what
// it makes. Work that grows near-linearly takes about `factor` times longer
// at `factor` times the size; work that walks a list for each item takes
// about factor squared. A test asserts the growth stays below
// factor * kNearLinearMargin: a wide margin, never a time limit. Each size
// runs a few times and its best run counts, so that a busy machine's pauses
// do not; the calling thread's own time counts, so that other threads do not.

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace ZpTest {

// Near-linear work, with its caches and allocations, stays well inside this
// many times `factor`; a list walked for each item passes it.
constexpr double kNearLinearMargin = 3.0;

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The best processor time of `runs` calls of work(size).
template <typename Work>
double bestCpuSeconds(Work& work, int64_t size, int runs)
{
    double best = 1e300;
    for (int k = 0; k < runs; ++k) {
        const double start = threadCpuSeconds();
        work(size);
        best = std::min(best, threadCpuSeconds() - start);
    }
    return std::max(best, 1e-9);
}

// The best time of work(size * factor) over the best time of work(size).
template <typename Work>
double cpuGrowth(Work&& work, int64_t size, int64_t factor, int runs = 3)
{
    const double small = bestCpuSeconds(work, size, runs);
    const double large = bestCpuSeconds(work, size * factor, runs);
    return large / small;
}

} // namespace ZpTest
