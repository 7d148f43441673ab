#pragma once
// The heap a piece of work holds, measured by the heap itself rather than by
// the work's own count: for its lifetime, the highest number of bytes in use
// above those in use at its start, each block at its usable bytes plus the
// heap's header (the measure DW_KeptBytes counts in). Under the address
// sanitizer every malloc and free of the process is seen as it happens (its
// allocation hooks); elsewhere the heap's statistics give what is in use at
// the end only, which bounds what is kept, not the peak (peakSeen() says
// which). One watch at a time; the hooks see every thread.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZP_HEAP_PEAK_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZP_HEAP_PEAK_HOOKS 1
#endif
#endif

#ifdef ZP_HEAP_PEAK_HOOKS
// The address sanitizer's allocator interface (its header ships with Clang only).
extern "C" {
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_get_ownership(const volatile void* block);
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
}
#endif

namespace ZpTest {

class HeapPeak {
public:
    HeapPeak()
    {
#ifdef ZP_HEAP_PEAK_HOOKS
        installHooks();
        state().inUse.store(0);
        state().peak.store(0);
        state().watching.store(true);
#else
        m_start = inUseNow();
#endif
    }
    ~HeapPeak() { stop(); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // Ends the watch (the destructor does too); the figures stay.
    void stop()
    {
#ifdef ZP_HEAP_PEAK_HOOKS
        if (state().watching.exchange(false))
            m_peak = state().peak.load();
#else
        if (!m_stopped)
            m_peak = std::max<int64_t>(0, inUseNow() - m_start);
        m_stopped = true;
#endif
    }
    // The highest bytes in use above the start (without the hooks: at the end).
    int64_t peak()
    {
#ifdef ZP_HEAP_PEAK_HOOKS
        if (state().watching.load())
            return state().peak.load();
#endif
        return m_peak;
    }
    // The bytes in use now above the start (what the work holds, kept);
    // without the hooks, as peak().
    int64_t held()
    {
#ifdef ZP_HEAP_PEAK_HOOKS
        if (state().watching.load())
            return state().inUse.load();
#endif
        return peak();
    }
    // The peak so far, the watch then starting a new peak from what is held
    // now: the peaks of pieces of work one after another. Lock-free, so that
    // a signal handler may call it. Without the hooks, as peak().
    int64_t mark()
    {
#ifdef ZP_HEAP_PEAK_HOOKS
        if (state().watching.load())
            return state().peak.exchange(state().inUse.load());
#endif
        return peak();
    }
    static constexpr bool peakSeen()
    {
#ifdef ZP_HEAP_PEAK_HOOKS
        return true;
#else
        return false;
#endif
    }

private:
    static constexpr int64_t kHeader = int64_t(sizeof(std::size_t));

#ifdef ZP_HEAP_PEAK_HOOKS
    struct State {
        std::atomic<bool> watching{false};
        std::atomic<int64_t> inUse{0};
        std::atomic<int64_t> peak{0};
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void onMalloc(const volatile void* block, std::size_t)
    {
        State& s = state();
        if (!s.watching.load(std::memory_order_relaxed))
            return;
        const int64_t bytes = int64_t(__sanitizer_get_allocated_size(block)) + kHeader;
        const int64_t now = s.inUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        int64_t seen = s.peak.load(std::memory_order_relaxed);
        while (now > seen && !s.peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
    }
    static void onFree(const volatile void* block)
    {
        State& s = state();
        if (!block || !s.watching.load(std::memory_order_relaxed))
            return;
        // A block taken before the watch and given back during it lowers the
        // figure: the peak is of the heap in use, not of the work's blocks.
        if (__sanitizer_get_ownership(block))
            s.inUse.fetch_sub(int64_t(__sanitizer_get_allocated_size(block)) + kHeader, std::memory_order_relaxed);
    }
    static void installHooks()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        (void)installed;
    }
#else
    static int64_t inUseNow()
    {
        const struct mallinfo2 m = mallinfo2();
        return int64_t(m.uordblks) + int64_t(m.hblkhd);
    }
    int64_t m_start = 0;
    bool m_stopped = false;
#endif
    int64_t m_peak = 0;
};

} // namespace ZpTest
