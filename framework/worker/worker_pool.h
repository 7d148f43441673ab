#pragma once
// A few threads started on first use and kept until the program ends, for
// jobs of a few milliseconds (an isosurface of a million elements) where
// starting threads each time would cost a good part of the job. The threads
// are joined when the pool is destroyed at exit; none is detached.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Zp5d {

// Never more threads than this, the caller included: the machine is shared
// with the GUI and other work, and past eight the jobs here are bound by
// memory, not by processors.
constexpr unsigned kMaxPoolThreads = 8;

class WorkerPool {
public:
    // The program's pool, made on first use and joined at exit.
    static WorkerPool& shared();

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Threads a job may use, the caller included: the processors, at most kMaxPoolThreads.
    static unsigned threadLimit();

    // Offers a helper job to up to helpers pool threads for as long as the
    // offer lives; the caller works meanwhile and never waits for a helper.
    // Each helper runs its own copy of the job, so what the job shares with
    // the caller must outlive the caller's work (held by the copies) and be
    // safe to visit once that work is done. While another offer lives, this
    // one gets no helpers. The job must not throw.
    class Offer {
    public:
        Offer(WorkerPool& pool, unsigned helpers, const std::function<void()>& job);
        ~Offer();
        Offer(const Offer&) = delete;
        Offer& operator=(const Offer&) = delete;

    private:
        WorkerPool& mPool;
        std::unique_lock<std::mutex> mBusy;
    };

private:
    struct Worker {
        std::condition_variable wake;
        std::thread thread;
    };
    void serve(size_t index);
    // Wakes the helpers that helper index wakes (the first is woken by the caller).
    void wakeAfter(size_t index);

    std::mutex mOfferMutex; // held by the live offer
    std::mutex mMutex;
    std::vector<std::unique_ptr<Worker>> mWorkers;
    std::shared_ptr<const std::function<void()>> mJob; // null without a live offer
    uint64_t mGeneration = 0;
    unsigned mWanted = 0;
    bool mStop = false;
};

// Runs work(k) once for every k below count, on the calling thread and up to
// helpers threads of the pool, which take the items in turn until none is
// left, and returns when all are done (the caller never waits for a helper
// that has not started). The work must not throw.
void runOnPool(size_t count, unsigned helpers, const std::function<void(size_t)>& work);

// The same on the program's pool with as many helpers as it allows.
inline void runOnPool(size_t count, const std::function<void(size_t)>& work)
{
    runOnPool(count, WorkerPool::threadLimit() - 1, work);
}

} // namespace Zp5d
