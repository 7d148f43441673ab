// Linux form of the thread layer's host interface, on POSIX threads.
// A handle is a small record of the thread's pthread_t; every handle of one
// thread refers to a shared block, and the thread is detached once its last
// handle is closed and it no longer needs the block itself.

#include <platform/dw_thread_layer.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace DW_platform {

namespace {

struct ThreadBlock {
    pthread_t thread;
    bool created = false;   // started by createThread (joinable until detached)
    int handles = 0;        // open handles
    bool running = false;   // a created thread that has not yet ended
};

struct HandleRecord {
    ThreadBlock* block;
};

std::mutex g_blockLock;
std::atomic<bool> g_failCreation{false};
thread_local ThreadBlock* t_block = nullptr;

// Under g_blockLock: frees the block when nothing refers to it any more.
void dropIfUnused(ThreadBlock* block)
{
    if (block->handles > 0 || block->running)
        return;
    if (block->created)
        pthread_detach(block->thread);
    delete block;
}

struct Start {
    ThreadEntry entry;
    void* argument;
    ThreadBlock* block;
    std::mutex lock;
    std::condition_variable ready;
    uint64_t id = 0;
    bool reported = false;
};

void* trampoline(void* p)
{
    Start* start = static_cast<Start*>(p);
    ThreadEntry entry = start->entry;
    void* argument = start->argument;
    t_block = start->block;
    {
        std::lock_guard<std::mutex> hold(start->lock);
        start->id = currentThreadId();
        start->reported = true;
        start->ready.notify_one();
    }
    // start belongs to the creator from here on.
    const uint32_t code = entry(argument);
    {
        std::lock_guard<std::mutex> hold(g_blockLock);
        t_block->running = false;
        dropIfUnused(t_block);
        t_block = nullptr;
    }
    return reinterpret_cast<void*>(uintptr_t(code));
}

uint64_t hostStackSize(uint64_t requested)
{
    uint64_t size = requested < uint64_t(PTHREAD_STACK_MIN) ? uint64_t(PTHREAD_STACK_MIN) : requested;
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0)
        size = (size + uint64_t(page) - 1) / uint64_t(page) * uint64_t(page);
    return size;
}

ThreadHandle newHandle(ThreadBlock* block)
{
    ++block->handles;
    return reinterpret_cast<ThreadHandle>(new HandleRecord{block});
}

} // namespace

ThreadHandle createThread(ThreadEntry entry, void* argument, uint64_t stackSize, uint64_t* threadId)
{
    *threadId = 0;
    if (g_failCreation.load(std::memory_order_relaxed))
        return -1;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return -1;
    if (stackSize != 0 && pthread_attr_setstacksize(&attr, size_t(hostStackSize(stackSize))) != 0) {
        pthread_attr_destroy(&attr);
        return -1;
    }
    ThreadBlock* block = new ThreadBlock;
    block->created = true;
    block->running = true;
    Start start{entry, argument, block, {}, {}, 0, false};
    ThreadHandle handle;
    {
        std::lock_guard<std::mutex> hold(g_blockLock);
        handle = newHandle(block);
    }
    if (pthread_create(&block->thread, &attr, &trampoline, &start) != 0) {
        pthread_attr_destroy(&attr);
        delete reinterpret_cast<HandleRecord*>(handle);
        delete block;
        return -1;
    }
    pthread_attr_destroy(&attr);
    // The id is known only to the new thread; it reports it before it runs
    // any of the caller's code, so this wait cannot meet the caller's locks.
    std::unique_lock<std::mutex> wait(start.lock);
    start.ready.wait(wait, [&] { return start.reported; });
    *threadId = start.id;
    return handle;
}

ThreadHandle duplicateCurrentThread()
{
    std::lock_guard<std::mutex> hold(g_blockLock);
    if (t_block)
        return newHandle(t_block);
    // A thread we did not start (the main thread, or one of another
    // library's): each handle gets a block of its own, and we never detach it.
    ThreadBlock* block = new ThreadBlock;
    block->thread = pthread_self();
    return newHandle(block);
}

void closeThreadHandle(ThreadHandle handle)
{
    if (handle == -1 || handle == 0)
        return;
    HandleRecord* record = reinterpret_cast<HandleRecord*>(handle);
    std::lock_guard<std::mutex> hold(g_blockLock);
    ThreadBlock* block = record->block;
    delete record;
    --block->handles;
    dropIfUnused(block);
}

uint64_t currentThreadId()
{
    return uint64_t(syscall(SYS_gettid));
}

uint64_t currentThreadStackSize()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    return size;
}

void setThreadCreationFailure(bool fail)
{
    g_failCreation.store(fail, std::memory_order_relaxed);
}

} // namespace DW_platform
