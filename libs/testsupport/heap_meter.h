#pragma once
// The heap a piece of work holds at its peak, for the tests that hold a
// reader's memory to its file's size. Counted from the sanitizer's allocator
// hooks, so that every allocation of the process counts (new and Qt's
// malloc alike, on every thread) in bytes asked for, not pages touched:
// the figure is the same on every machine. The test builds run under a
// sanitizer; a build without one has no count, and its tests say so.

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZP_HEAP_METER 1
extern "C" {
// The sanitizer runtime's allocator interface (its header is not shipped with every compiler).
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace ZpTest {

namespace heapmeter {

inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> highest{0};

#ifdef ZP_HEAP_METER
inline void onMalloc(const volatile void*, size_t size)
{
    const std::int64_t now = live.fetch_add(std::int64_t(size), std::memory_order_relaxed) + std::int64_t(size);
    std::int64_t seen = highest.load(std::memory_order_relaxed);
    while (now > seen && !highest.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

inline void onFree(const volatile void* p)
{
    if (p)
        live.fetch_sub(std::int64_t(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}
#endif

// Installed once, at the first meter: what was allocated before counts
// only by its frees, and a meter looks at differences.
inline bool installed()
{
#ifdef ZP_HEAP_METER
    static const bool done = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    return done;
#else
    return false;
#endif
}

} // namespace heapmeter

// Whether this build counts the heap.
inline bool heapMeterAvailable()
{
    return heapmeter::installed();
}

// From its making on: the most bytes the process held above what it held
// then. One meter at a time: making one starts the peak again.
class HeapPeak {
public:
    HeapPeak()
    {
        heapmeter::installed();
        m_start = heapmeter::live.load(std::memory_order_relaxed);
        heapmeter::highest.store(m_start, std::memory_order_relaxed);
    }
    std::int64_t peakBytes() const { return heapmeter::highest.load(std::memory_order_relaxed) - m_start; }
    // What is held now above the start (the work's result, kept).
    std::int64_t heldBytes() const { return heapmeter::live.load(std::memory_order_relaxed) - m_start; }

private:
    std::int64_t m_start = 0;
};

} // namespace ZpTest
