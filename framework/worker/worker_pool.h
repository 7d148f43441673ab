#pragma once
// A few threads started on first use and kept until the program ends, for
// jobs of a few milliseconds (an isosurface of a million elements) where
// starting threads each time would cost a good part of the job. The threads
// are joined when the pool is destroyed at exit; none is detached. The
// threads of one job share its work through steps of chunks (ChunkSteps).
// What the work throws on a helper reaches the caller (carried_failure.h).

#include <framework/worker/carried_failure.h>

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
    // one gets no helpers (nor any when the memory for them is not there).
    // A job carries its failures to the caller itself (ChunkSteps does);
    // one that throws on a helper all the same is kept for rethrow().
    class Offer {
    public:
        Offer(WorkerPool& pool, unsigned helpers, const std::function<void()>& job);
        ~Offer();
        Offer(const Offer&) = delete;
        Offer& operator=(const Offer&) = delete;

        // Whether a helper's run of the job threw; throws it, once the job's
        // own waits have told the caller that the helpers are done.
        bool failed() const { return mFailure && mFailure->failed(); }
        void rethrow()
        {
            if (mFailure)
                mFailure->rethrow();
        }

    private:
        WorkerPool& mPool;
        std::unique_lock<std::mutex> mBusy;
        std::shared_ptr<CarriedFailure> mFailure;
    };

private:
    struct Worker {
        std::condition_variable wake;
        std::thread thread;
    };
    void serve(size_t index);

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
// that has not started). Every item runs, also when another throws (or the
// pool has no memory for helpers: the caller takes them all); the first
// item's failure is then thrown here.
void runOnPool(size_t count, unsigned helpers, const std::function<void(size_t)>& work);

// The same on the program's pool with as many helpers as it allows.
inline void runOnPool(size_t count, const std::function<void(size_t)>& work)
{
    runOnPool(count, WorkerPool::threadLimit() - 1, work);
}

// Steps of chunks that any thread of a job (the caller and the helpers of
// its offer) takes in turn: a thread takes chunks of a step until none is
// left, then waits until the step is complete, so a thread that starts late
// finds less to do instead of holding the others back. The thread that
// finishes a step's last chunk runs its closing work; a step of no chunks is
// complete as soon as a thread comes to it. A gated step starts once the
// caller opens it (after work that only the caller does). Which thread takes
// a chunk changes nothing in the result.
//
// A chunk, a closing work or the caller's own work (runAlone) that throws
// fails the job: every step is opened, the chunks not yet taken are passed
// over, no step closes, and each thread still waits, step by step, for the
// chunks others took, so that none is left inside a chunk when the caller
// leaves. The caller throws the failure with rethrow() once its steps are
// done.
template <size_t Steps>
class ChunkSteps {
public:
    static constexpr size_t kSteps = Steps;

    ChunkSteps(const size_t (&chunks)[kSteps], size_t gated)
    {
        for (size_t k = 0; k < kSteps; ++k) {
            mSteps[k].chunks = chunks[k];
            mSteps[k].open.store(k != gated);
        }
    }

    template <class Work, class Close>
    void run(size_t step, Work work, Close close)
    {
        Step& s = mSteps[step];
        if (!s.open.load())
            wait([&] { return s.open.load(); });
        for (;;) {
            const size_t c = s.next.fetch_add(1);
            if (c >= s.chunks) {
                if (s.chunks == 0 && c == 0)
                    complete(s, close);
                break;
            }
            if (!mFailure.failed())
                runAlone([&] { work(c); });
            if (s.done.fetch_add(1) + 1 == s.chunks)
                complete(s, close);
        }
        if (!s.complete.load())
            wait([&] { return s.complete.load(); });
    }
    template <class Work>
    void run(size_t step, Work work)
    {
        run(step, work, [] {});
    }
    void open(size_t step)
    {
        mSteps[step].open.store(true);
        notify();
    }
    // Work of one thread of the job (the caller's between steps): a failure
    // fails the job, as a chunk's does.
    template <class Work>
    void runAlone(Work work) noexcept
    {
        mFailure.run(work);
        if (mFailure.failed())
            openAll();
    }
    bool failed() const noexcept { return mFailure.failed(); }
    // The failure of the job, on the caller, once its steps are done.
    void rethrow() { mFailure.rethrow(); }

private:
    struct Step {
        size_t chunks = 0;
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        std::atomic<bool> complete{false};
        std::atomic<bool> open{true};
    };
    // A step ends within tens of microseconds when the threads are running:
    // they look this many times before they sleep.
    static constexpr int kSpins = 2000;

    template <class Close>
    void complete(Step& s, Close& close)
    {
        if (!mFailure.failed())
            runAlone(close);
        s.complete.store(true);
        notify();
    }
    void openAll() noexcept
    {
        for (Step& s : mSteps)
            s.open.store(true);
        notify();
    }
    template <class Ready>
    void wait(Ready ready)
    {
        for (int i = 0; i < kSpins; ++i) {
            if (ready())
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait(lock, ready);
    }
    void notify()
    {
        { // a waiter between its last look and its sleep holds the mutex
            std::lock_guard<std::mutex> lock(mMutex);
        }
        mCondition.notify_all();
    }

    Step mSteps[kSteps];
    std::mutex mMutex;
    std::condition_variable mCondition;
    CarriedFailure mFailure;
};

} // namespace Zp5d
