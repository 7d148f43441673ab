#include <framework/worker/worker_pool.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace Zp5d {

WorkerPool& WorkerPool::shared()
{
    static WorkerPool pool;
    return pool;
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    for (const std::unique_ptr<Worker>& worker : mWorkers)
        worker->wake.notify_one();
    for (const std::unique_ptr<Worker>& worker : mWorkers)
        worker->thread.join();
}

unsigned WorkerPool::threadLimit()
{
    // Asked once: the C library reads the processors from a file each time,
    // three system calls that a repaint asking a dozen times paid for.
    static const unsigned limit = std::max(1u, std::min(kMaxPoolThreads, std::thread::hardware_concurrency()));
    return limit;
}

WorkerPool::Offer::Offer(WorkerPool& pool, unsigned helpers, const std::function<void()>& job)
    : mPool(pool), mBusy(pool.mOfferMutex, std::try_to_lock)
{
    if (!mBusy.owns_lock() || helpers == 0)
        return;
    helpers = std::min(helpers, threadLimit() - 1);
    // Without memory for the shared job or a thread's record, the offer
    // gets fewer helpers (none at all): the caller does the work.
    std::shared_ptr<const std::function<void()>> shared;
    try {
        mFailure = std::make_shared<CarriedFailure>();
        shared = std::make_shared<const std::function<void()>>(
            [job, failure = mFailure] { failure->run(job); });
    } catch (const std::bad_alloc&) {
        mBusy.unlock();
        return;
    }
    unsigned wanted = 0;
    {
        std::lock_guard<std::mutex> lock(pool.mMutex);
        while (pool.mWorkers.size() < helpers) {
            const size_t index = pool.mWorkers.size();
            try {
                pool.mWorkers.push_back(std::make_unique<Worker>());
            } catch (const std::bad_alloc&) {
                break;
            }
            try {
                pool.mWorkers.back()->thread = std::thread([&pool, index] { pool.serve(index); });
            } catch (const std::exception&) {
                pool.mWorkers.pop_back();
                break; // no more threads (or no memory for one): the others do the work
            }
        }
        pool.mJob = std::move(shared);
        ++pool.mGeneration;
        pool.mWanted = wanted = std::min<unsigned>(helpers, unsigned(pool.mWorkers.size()));
    }
    // Every helper is woken from here. Helpers that woke each other in a
    // tree made a helper the machine held back (a few milliseconds behind
    // another process on its processor) hold back every helper below it:
    // on a machine busy with other work, half of them came after a job of
    // a few milliseconds was done.
    for (unsigned i = 0; i < wanted; ++i)
        pool.mWorkers[i]->wake.notify_one();
}

WorkerPool::Offer::~Offer()
{
    if (!mBusy.owns_lock())
        return;
    std::shared_ptr<const std::function<void()>> job;
    {
        std::lock_guard<std::mutex> lock(mPool.mMutex);
        job.swap(mPool.mJob); // helpers that wake from now on stay asleep
        mPool.mWanted = 0;
    }
}

namespace {

// What the caller of runOnPool and its helpers share; a helper that wakes
// after the caller has returned finds no item left and touches no work.
// Every item runs, also after another has failed: a caller may count on each
// item having done what it does before it can fail (the geometry's blocks
// are destroyed whole, every record constructed).
struct PoolRun {
    explicit PoolRun(size_t n, const std::function<void(size_t)>* w) : count(n), work(w) {}
    const size_t count;
    const std::function<void(size_t)>* const work; // valid while an item is unfinished
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    CarriedFailure failure;

    void drain()
    {
        for (size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            failure.run([this, k] { (*work)(k); });
            if (done.fetch_add(1) + 1 == count) {
                const std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

void runOnPool(size_t count, unsigned helpers, const std::function<void(size_t)>& work)
{
    if (count == 0)
        return;
    std::shared_ptr<PoolRun> run;
    if (count > 1 && helpers > 0) {
        try {
            run = std::make_shared<PoolRun>(count, &work);
        } catch (const std::bad_alloc&) {
            // No room to share the run: the caller takes every item.
        }
    }
    if (!run) {
        CarriedFailure failure;
        for (size_t k = 0; k < count; ++k)
            failure.run([&work, k] { work(k); });
        failure.rethrow();
        return;
    }
    {
        const WorkerPool::Offer offer(WorkerPool::shared(), unsigned(std::min<size_t>(helpers, count - 1)),
                                      [run] { run->drain(); });
        run->drain();
    }
    {
        std::unique_lock<std::mutex> lock(run->mutex);
        run->finished.wait(lock, [&] { return run->done.load() == count; });
    }
    run->failure.rethrow();
}

void WorkerPool::serve(size_t index)
{
    // Helpers keep the scheduling class they were started in, the caller's:
    // the caller waits for every item of its job (a repaint the user is
    // waiting for), so on a busy machine a helper held back as batch work
    // would hold the picture back with it.
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    Worker& self = *mWorkers[index];
    for (;;) {
        self.wake.wait(lock, [&] { return mStop || (mJob && mGeneration != seen && index < mWanted); });
        if (mStop)
            return;
        seen = mGeneration;
        std::shared_ptr<const std::function<void()>> job = mJob;
        lock.unlock();
        (*job)();
        job.reset(); // what it shares may go with it, outside the lock
        lock.lock();
    }
}

} // namespace Zp5d
