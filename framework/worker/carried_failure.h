#pragma once
// What work run for a caller on another thread throws (a failed allocation
// above all) belongs to the caller: thrown on the worker it would end the
// process in std::terminate. Each way of handing work over (framework/worker)
// runs the work through one of these and throws the failure again on the
// caller's thread once the wait is over, where the caller's own handling
// (a file's refusal, say) takes it as if the work had run in place.

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace Zp5d {

class CarriedFailure {
public:
    // Runs the work, keeping what it throws; nothing leaves this call.
    // Neither keeping nor the lock allocates, so a failure is kept even
    // when no memory is left.
    template <class Work>
    void run(Work&& work) noexcept
    {
        try {
            std::forward<Work>(work)();
        } catch (...) {
            keep(std::current_exception());
        }
    }

    // The first failure of all the threads that share the work is the one
    // the caller hears.
    void keep(std::exception_ptr failure) noexcept
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (!mFailure)
            mFailure = std::move(failure);
        mFailed.store(true, std::memory_order_release);
    }

    // Some work failed: the rest may stop early.
    bool failed() const noexcept { return mFailed.load(std::memory_order_acquire); }

    // On the caller's thread, after the work is over: throws what it threw
    // (nothing when it ran through). Given out once.
    void rethrow()
    {
        std::exception_ptr failure;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            failure = std::exchange(mFailure, nullptr);
        }
        if (failure)
            std::rethrow_exception(std::move(failure));
    }

private:
    std::mutex mMutex;
    std::exception_ptr mFailure;
    std::atomic<bool> mFailed{false};
};

} // namespace Zp5d
