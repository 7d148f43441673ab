#pragma once
// A process-wide lock created on first use. The library creates its shared
// objects under DW_globalLock after making sure the library is initialised;
// the existence test is an acquire load, so a thread that sees the lock also
// sees it fully constructed, and concurrent first uses create it once.

#include <utility/dw_thread.h>

#include <atomic>
#include <mutex>

template <typename Mutex>
class DW_LazyLock {
public:
    constexpr DW_LazyLock() = default;
    DW_LazyLock(const DW_LazyLock&) = delete;
    DW_LazyLock& operator=(const DW_LazyLock&) = delete;

    Mutex& get()
    {
        Mutex* m = m_mutex.load(std::memory_order_acquire);
        if (!m) {
            DW_threadsInit();
            DW_GlobalLockGuard hold;
            m = m_mutex.load(std::memory_order_relaxed);
            if (!m) {
                m = new Mutex; // lives for the rest of the process
                m_mutex.store(m, std::memory_order_release);
            }
        }
        return *m;
    }
    void lock() { get().lock(); }
    void unlock() { get().unlock(); }

private:
    std::atomic<Mutex*> m_mutex{nullptr};
};

using DW_LazyMutex = DW_LazyLock<std::mutex>;
using DW_LazyRecursiveMutex = DW_LazyLock<std::recursive_mutex>;
