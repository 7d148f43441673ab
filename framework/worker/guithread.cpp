#include <framework/worker/guithread.h>

#include <framework/worker/carried_failure.h>

#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Zp5d {

namespace {

// How long a wait for the thread lasts before the event loop turns again
// once the application is quitting.
constexpr unsigned long kQuitPollMilliseconds = 10;

// The calls other threads wait on, run by the GUI thread when it handles
// the event posted with each. The queue and the done flags are guarded by a
// standard mutex, so the hand-over is plain to a thread checker as well.
class GuiCalls : public QObject {
public:
    static GuiCalls& instance()
    {
        static GuiCalls* calls = [] {
            auto* made = new GuiCalls;
            made->moveToThread(QCoreApplication::instance()->thread());
            return made;
        }();
        return *calls;
    }

    void runAndWait(const std::function<void()>& call)
    {
        Pending pending(&call);
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mQueue.push_back(&pending);
        }
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mDone.wait(lock, [&pending] { return pending.done; });
        }
        pending.failure.rethrow();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        for (;;) {
            Pending* next = nullptr;
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                if (mQueue.empty())
                    break;
                next = mQueue.front();
                mQueue.pop_front();
            }
            // Thrown here it would leave the event handler (and the waiting
            // thread waiting for ever): it goes to the caller.
            next->failure.run(*next->call);
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                next->done = true;
            }
            mDone.notify_all();
        }
        return true;
    }

private:
    struct Pending {
        explicit Pending(const std::function<void()>* c) : call(c) {}
        const std::function<void()>* call;
        CarriedFailure failure;
        bool done = false;
    };
    std::mutex mMutex;
    std::condition_variable mDone;
    std::deque<Pending*> mQueue;
};

// The thread that runs the work of runOffGuiThread: one for the process,
// made on first use and kept, since a thread made and joined per call costs
// milliseconds where threads are dear (under a sanitizer, on a busy virtual
// machine). Work handed over while other work runs (an open started from a
// nested event loop) waits behind it; the hand-over uses standard locks, so
// a thread checker sees it.
class WorkThread {
public:
    // Null while the system gives no thread (no memory for its stack): the
    // caller then does the work itself. Asked again the next time.
    static WorkThread* instance()
    {
        try {
            // Never destroyed: the thread waits for work until the process ends.
            static WorkThread* const thread = new WorkThread;
            return thread;
        } catch (const std::system_error&) {
            return nullptr;
        }
    }
    void post(std::function<void()> job)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mJobs.push_back(std::move(job));
        }
        mReady.notify_one();
    }

private:
    WorkThread()
    {
        std::thread([this] { serve(); }).detach();
    }
    void serve()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mReady.wait(lock, [this] { return !mJobs.empty(); });
                job = std::move(mJobs.front());
                mJobs.pop_front();
            }
            job();
        }
    }

    std::mutex mMutex;
    std::condition_variable mReady;
    std::deque<std::function<void()>> mJobs;
};

} // namespace

void runOnGuiThreadAndWait(const std::function<void()>& call)
{
    if (onGuiThread()) {
        call();
        return;
    }
    GuiCalls::instance().runAndWait(call);
}

namespace {

// A thread made for one work, which it runs carrying its failure.
class OwnThread : public QThread {
public:
    OwnThread(const std::function<void()>& work, CarriedFailure& failure) : mWork(work), mFailure(failure) {}

protected:
    void run() override { mFailure.run(mWork); }

private:
    const std::function<void()>& mWork;
    CarriedFailure& mFailure;
};

} // namespace

void runKeepingWindowAlive(const std::function<void()>& work, const std::function<void()>& step)
{
    CarriedFailure failure;
    OwnThread thread(work, failure);
    // A thread the system will not give (no memory for its stack) never
    // finishes: the work runs here instead, the window still while it runs.
    const auto started = [&thread] { return thread.isRunning() || thread.isFinished(); };
    if (!onGuiThread()) {
        thread.start(QThread::InheritPriority);
        if (!started())
            work();
        thread.wait();
        failure.rethrow();
        return;
    }
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(kStepMilliseconds);
    if (step)
        QObject::connect(&ticker, &QTimer::timeout, &loop, step);
    // Queued, so that the loop always turns at least once: what was posted
    // before the work began runs before the work is taken as done.
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread.start(QThread::InheritPriority);
    if (!started()) {
        work();
        return;
    }
    if (step) {
        step();
        ticker.start();
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The application's quit ends every nested loop at once; the thread may
    // still be working and waiting for a call on this thread.
    while (!thread.wait(kQuitPollMilliseconds))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    failure.rethrow();
}

void runInTurns(const std::function<bool()>& step)
{
    bool done = false;
    // A step that throws inside the loop would leave through the event
    // dispatch, which the application swallows, and the loop would wait for
    // a next turn that never comes: the failure ends the loop and goes on
    // from here.
    CarriedFailure failure;
    if (onGuiThread() && QCoreApplication::instance()) {
        QEventLoop loop;
        // A zero timer fires once per turn, after what the turn had pending.
        // Started again after each step, it falls due after every timer that
        // came due during the step, which then fires first: a timer's due
        // time is reckoned before its call, so it would otherwise run the
        // next step ahead of them.
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
            failure.run([&] { done = step(); });
            if (done || failure.failed()) {
                turn.stop();
                loop.quit();
            } else {
                turn.start();
            }
        });
        turn.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    failure.rethrow();
    // The application's quit ends the nested loop at once: the rest runs here.
    while (!done)
        done = step();
}

void runOffGuiThread(const std::function<void()>& work, const std::function<void()>& step)
{
    if (!onGuiThread() || !QCoreApplication::instance()) {
        work();
        return;
    }
    // The flag orders everything the work wrote before what the caller reads
    // next, also for a thread checker that cannot see inside Qt's wait; the
    // loop is told to end before the flag is set, so it is never touched
    // once the flag says done.
    std::atomic<bool> done{false};
    CarriedFailure failure;
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(kStepMilliseconds);
    // The ticker also ends the loop when the quit could not be posted (no
    // memory left for the event).
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&step, &done, &loop] {
        if (step)
            step();
        if (done.load(std::memory_order_acquire))
            loop.quit();
    });
    WorkThread* const thread = WorkThread::instance();
    if (!thread) {
        work();
        return;
    }
    // The thread is the process's: what the work throws must not end it.
    thread->post([&work, &done, &loop, &failure] {
        failure.run(work);
        // Queued, so that the loop always turns at least once: what was
        // posted before the work began runs before the work is taken as done.
        try {
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        } catch (...) {
            // The ticker ends the loop instead.
        }
        done.store(true, std::memory_order_release);
    });
    if (step)
        step();
    ticker.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The application's quit ends every nested loop at once; the work may
    // still be running and waiting for a call on this thread.
    while (!done.load(std::memory_order_acquire)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(kQuitPollMilliseconds));
        QThread::yieldCurrentThread();
    }
    failure.rethrow();
}

} // namespace Zp5d
