/*
 * Starts threads and publishes their state and result under one recursive list lock. A launch
 * passes function and argument in a heap block to threadEntry. The new thread attaches a handle on
 * its own stack to the record with its thread number, reports that it runs, which frees the block,
 * calls the function and stores the result. A state set on an attached handle goes to its record,
 * which copies it to all its handles and, on finishing, unlinks and closes them. ListLock runs the
 * one-time initialisation before locking, so entry points need no set order.
 */
#include <utility/dw_thread.h>

#include <utility/dw_number.h>
#include <utility/dw_orderedmap.h>

#include <platform/dw_thread_layer.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

// Allocated for each launch. The new thread frees it when it reports running; the launcher does so
// only if no thread could be created.
struct DW_ThreadStartBlock {
    std::mutex mutex; // created unowned; closed with the block
    uint32_t counter = 0;
    DW_ThreadFunction function = nullptr;
    void* argument = nullptr;
    uint64_t stackSize = 0;
};

namespace {

std::once_flag g_once;
std::atomic<bool> g_initialised{false};
// The global lock is "disabled" only for the thread running the one-time
// initialisation; every other thread waits for that to finish first.
thread_local bool t_initialising = false;

std::recursive_mutex* g_globalLock = nullptr;
// Recursive because holders call functions that lock it again: DW_startThread calls
// DW_launchThread, which calls DW_threadNumber.
std::recursive_mutex* g_listLock = nullptr;

// Guarded by the thread-list lock.
std::atomic<bool> g_threadsStarted{false};
DW_ThreadRecord* g_records = nullptr;
DW_IdMap* g_numbers = nullptr;
int32_t g_lastNumber = 0;
// Remembers the last lookup only. A cached number of -1 means empty, which no real number can be
// as they start at 1.
uint64_t g_cachedId = 0;
int32_t g_cachedNumber = -1;

class ListLock {
public:
    ListLock()
    {
        DW_threadsInit();
        g_listLock->lock();
    }
    ~ListLock() { g_listLock->unlock(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
};

// Repeated calls are harmless, since a handle of -1 is not closed again. Number, state and result
// stay readable.
void closeOsHandle(DW_ThreadHandle* h)
{
    if (h->handle != -1)
        DW_platform::closeThreadHandle(h->handle);
    h->handle = -1;
    h->id = 0;
}

void freeStartBlock(DW_ThreadStartBlock* block)
{
    delete block;
}

// A stack size text: a decimal number and an optional scale letter (K/k,
// M/m, G/g) directly behind it.
bool readStackSize(const char* text, double* value)
{
    const char* message = nullptr; // unreadable sizes are ignored quietly
    double v = 0;
    const char* end = DW_parseNumber(text, &v, 10, &message);
    // No number at the start of the text means no size, so the caller keeps its own value.
    if (!end || end == text)
        return false;
    // "2M" gives 2097152. Whatever follows the letter is ignored, so "64KB" reads as 65536.
    switch (*end) {
    case 'K': case 'k': v *= 1024.0; break;
    case 'M': case 'm': v *= 1048576.0; break;
    case 'G': case 'g': v *= 1073741824.0; break;
    default: break;
    }
    *value = v;
    return true;
}

uint32_t threadEntry(void* argument);

} // namespace

void DW_threadsInit()
{
    // The second test lets the initialising thread re-enter through ListLock; entering call_once
    // again from inside it would deadlock.
    if (g_initialised.load(std::memory_order_acquire) || t_initialising)
        return;
    std::call_once(g_once, [] {
        t_initialising = true;
        // Must exist before DW_currentThreadNumber below, which already takes it. That call makes
        // the initialising thread number 1.
        g_listLock = new std::recursive_mutex;
        g_globalLock = new std::recursive_mutex;
        DW_currentThreadNumber();
        g_initialised.store(true, std::memory_order_release);
        t_initialising = false;
    });
}

void DW_globalLock()
{
    // DW_globalUnlock skips under the same condition, so a pair made during initialisation stays
    // balanced.
    if (t_initialising)
        return;
    DW_threadsInit();
    g_globalLock->lock();
}

void DW_globalUnlock()
{
    if (t_initialising)
        return;
    g_globalLock->unlock();
}

uint64_t DW_currentThreadId()
{
    return DW_platform::currentThreadId();
}

// A thread keeps its number until DW_forgetThread drops it; an id seen again after that gets a new
// one.
int32_t DW_threadNumber(uint64_t threadId)
{
    ListLock hold;
    if (threadId == g_cachedId && g_cachedNumber != -1)
        return g_cachedNumber;
    if (!g_numbers)
        g_numbers = new DW_IdMap;
    const DW_FindResult r = g_numbers->find(threadId);
    int32_t number;
    if (!r.notFound) {
        number = g_numbers->at(r.index)->value;
    } else {
        number = ++g_lastNumber;
        DW_IdMapCell cell;
        cell.key = threadId;
        cell.value = number;
        // For a missing key, find returns the position where it belongs, so no second search is
        // needed.
        g_numbers->insertAt(r.index, &cell, nullptr);
    }
    g_cachedId = threadId;
    g_cachedNumber = number;
    return number;
}

int32_t DW_currentThreadNumber()
{
    return DW_threadNumber(DW_platform::currentThreadId());
}

// Needed because the system may reuse ids: a later thread would otherwise inherit this number and
// attach to the finished thread's record.
void DW_forgetThread(uint64_t threadId)
{
    ListLock hold;
    if (g_numbers)
        g_numbers->remove(threadId);
    // The cache is checked before the map, so it would go on answering with the removed number.
    if (threadId == g_cachedId)
        g_cachedNumber = -1;
}

uint64_t DW_threadStackSize(uint64_t requested)
{
    const char* text = std::getenv(requested ? "DW_THREAD_MIN_STACK_SIZE" : "DW_THREAD_DEF_STACK_SIZE");
    double v = 0;
    // A request of 0 with a default of "1M" gives 1048576, while a request of 2097152 with a
    // minimum of "1M" stays as it is. The range test also keeps the conversion to an integer in
    // bounds.
    if (text && readStackSize(text, &v) && v >= 65536.0 && v <= 1073741824.0 && v > double(requested))
        return uint64_t(v);
    return requested;
}

DW_ThreadRecord* DW_startThread(DW_ThreadRecord* record, DW_ThreadFunction function, void* argument,
                                uint64_t stackSize)
{
    if (!record)
        record = new DW_ThreadRecord;
    // Held across setup and launch, so that no observer using the lock sees a half-filled record.
    ListLock hold;
    record->handle = -1;
    record->id = 0;
    record->number = 0;
    record->result = 0;
    record->state = DW_ThreadNotStarted;
    record->next = nullptr;
    // A record points to itself. detach and setState use this to tell a record from a handle
    // attached to one.
    record->record = record;
    record->function = function;
    record->argument = argument;
    record->startBlock = nullptr;
    record->nextRecord = g_records;
    // Listed before the launch, so that the new thread's attach can find it.
    g_records = record;
    DW_launchThread(record, function, argument, record, stackSize);
    return record;
}

void DW_launchThread(DW_ThreadHandle* target, DW_ThreadFunction function, void* argument,
                     DW_ThreadRecord* record, uint64_t stackSize)
{
    ListLock hold;
    // Set before the thread exists, so that its own DW_ThreadHandle::current sees it and attaches.
    g_threadsStarted.store(true, std::memory_order_relaxed);
    target->state = DW_ThreadNotStarted;
    target->record = record;
    const uint64_t size = DW_threadStackSize(stackSize);
    DW_ThreadStartBlock* block = new DW_ThreadStartBlock;
    block->function = function;
    block->argument = argument;
    block->stackSize = size;
    if (record) {
        record->startBlock = block;
        record->stackSize = size;
    }
    uint64_t id = 0;
    // On success the block belongs to the new thread and must not be touched here again.
    const int64_t handle = DW_platform::createThread(&threadEntry, block, size, &id);
    if (handle != -1) {
        target->handle = handle;
        target->id = id;
        // Numbered here while the new thread still waits for the list lock, so the record already
        // has the number that attach looks for.
        target->number = DW_threadNumber(id);
        target->state = target->record ? DW_ThreadLaunched : DW_ThreadStarted;
    } else {
        target->handle = -1;
        target->id = 0;
        target->number = 0;
        if (record)
            record->startBlock = nullptr;
        freeStartBlock(block);
        target->state = DW_ThreadLaunchFailed;
    }
    // The new thread takes this lock before it calls its function, so it
    // starts work only after the handle above is complete.
}

void DW_ThreadHandle::current(DW_ThreadHandle* h)
{
    // A real duplicate that has to be closed later, by destroy or reset for instance.
    const int64_t handle = DW_platform::duplicateCurrentThread();
    if (handle != -1) {
        h->handle = handle;
        h->id = DW_platform::currentThreadId();
        h->number = DW_threadNumber(h->id);
    } else {
        h->handle = -1;
        h->id = 0;
        h->number = 0;
    }
    if (g_threadsStarted.load(std::memory_order_relaxed))
        attach(h);
}

// Copies the record's state and result at once, so a late handle is up to date. The handle must
// not be on a list already, as nothing here unlinks it first.
void DW_ThreadHandle::attach(DW_ThreadHandle* h)
{
    ListLock hold;
    // 0 marks a handle without a thread; a record not yet numbered also has 0 and would match.
    if (h->number == 0)
        return;
    for (DW_ThreadRecord* r = g_records; r; r = r->nextRecord) {
        if (r->number == h->number) {
            h->record = r;
            h->next = r->next;
            r->next = h;
            h->result = r->result;
            h->state = r->state;
            return;
        }
    }
}

void DW_ThreadHandle::detach(DW_ThreadHandle* h)
{
    ListLock hold;
    DW_ThreadRecord* r = h->record;
    // A record is not a member of its own chain, so for a record only the self-link is cleared.
    if (r && static_cast<DW_ThreadHandle*>(r) != h) {
        // Walking the links rather than the handles removes the first one like any other.
        for (DW_ThreadHandle** link = &r->next; *link; link = &(*link)->next) {
            if (*link == h) {
                *link = h->next;
                break;
            }
        }
        h->next = nullptr;
    }
    h->record = nullptr;
}

// Releases what the handle refers to; the structure itself stays with the caller.
void DW_ThreadHandle::destroy(DW_ThreadHandle* h)
{
    ListLock hold;
    detach(h);
    closeOsHandle(h);
}

void DW_ThreadHandle::reset(DW_ThreadHandle* h)
{
    ListLock hold;
    closeOsHandle(h);
}

void DW_ThreadHandle::setState(DW_ThreadHandle* h, int64_t result, int32_t state, DW_ThreadStartBlock* block)
{
    ListLock hold;
    // An attached handle never changes alone: the update goes to the record and reaches all its
    // handles.
    if (h->record && static_cast<DW_ThreadHandle*>(h->record) != h) {
        DW_ThreadRecord::setState(h->record, result, state, block);
        return;
    }
    if (h->record) { // the record itself
        DW_ThreadRecord::setState(static_cast<DW_ThreadRecord*>(h), result, state, block);
        return;
    }
    if (block)
        freeStartBlock(block);
    if (state == DW_ThreadFinishRequest)
        state = DW_ThreadFinished;
    // Without a record a running thread shows 1, not 4: a report made in state 0 becomes 1, and 1
    // or 2 is kept.
    if (state == DW_ThreadRunning) {
        if (h->state == 1 || h->state == 2)
            state = h->state;
        else if (h->state == DW_ThreadNotStarted)
            state = DW_ThreadStarted;
    }
    // Closes only on a change to an end state such as 6 or 8. Repeating the current state closes
    // nothing.
    if (state != h->state && state != 0 && state != 1 && state != 2 && state != DW_ThreadRunning)
        closeOsHandle(h);
    h->result = result;
    h->state = state;
}

void DW_ThreadRecord::setState(DW_ThreadRecord* r, int64_t result, int32_t state, DW_ThreadStartBlock* block)
{
    ListLock hold;
    // A late running report cannot revive an ended thread: from 6 it stays 6, while 0 and 3 move
    // on to 4.
    if (state == DW_ThreadRunning && r->state != 0 && r->state != DW_ThreadLaunched && r->state != DW_ThreadRunning)
        state = r->state;
    if (state == DW_ThreadFinishRequest)
        state = DW_ThreadFinished;
    if (block) {
        freeStartBlock(block);
        if (r->startBlock == block)
            r->startBlock = nullptr;
    }
    // Worked out before r->state is overwritten, as it needs the old value: 4 to 6 closes, 6 to 6
    // does not.
    const bool closing = state != r->state && (state == DW_ThreadLaunched || state < 0 || state >= DW_ThreadFinished);
    r->result = result;
    r->state = state;
    for (DW_ThreadHandle* h = r->next; h; h = h->next) {
        h->result = result;
        h->state = state;
    }
    if (closing) {
        DW_ThreadHandle* h = r->next;
        while (h) {
            // Saved first because unlinking clears h->next. The handles keep their last state and
            // result but get no further updates.
            DW_ThreadHandle* following = h->next;
            h->record = nullptr;
            h->next = nullptr;
            closeOsHandle(h);
            h = following;
        }
        r->next = nullptr;
        // The record stays in the process-wide list with its result; only the system handle goes.
        closeOsHandle(r);
    }
}

void DW_threadListLock()
{
    DW_threadsInit();
    g_listLock->lock();
}

void DW_threadListUnlock()
{
    // The caller must hold the lock, so initialisation has already happened.
    g_listLock->unlock();
}

int32_t DW_threadState(const DW_ThreadHandle* h)
{
    ListLock hold;
    return h->state;
}

int64_t DW_threadResult(const DW_ThreadHandle* h)
{
    ListLock hold;
    return h->result;
}

namespace {

uint32_t threadEntry(void* argument)
{
    DW_ThreadStartBlock* block = static_cast<DW_ThreadStartBlock*>(argument);
    // Copied out now because reporting the running state below frees the block.
    const DW_ThreadFunction function = block->function;
    void* const functionArgument = block->argument;
    const uint64_t ownId = DW_platform::currentThreadId();

    // Lives on this thread's stack, so it has to be off the record's chain before the function
    // returns.
    DW_ThreadHandle h;
    DW_ThreadHandle::current(&h);
    DW_ThreadHandle::setState(&h, h.result, DW_ThreadRunning, block);
    { ListLock handshake; }

    // Runs without the list lock, so observers and other launches are not held up by the work.
    const int64_t result = function(functionArgument);

    {
        ListLock hold;
        // No record is attached when the thread was launched without one; the result then stays in
        // this local handle only.
        if (h.record) {
            DW_ThreadRecord::setState(h.record, result, DW_ThreadFinished, nullptr);
        } else {
            if (h.state != DW_ThreadFinished)
                closeOsHandle(&h);
            h.result = result;
            h.state = DW_ThreadFinished;
        }
        // Comes after the final state is stored and under the same lock, so no other holder sees
        // the number gone while the thread still counts as running.
        DW_forgetThread(ownId);
    }
    {
        ListLock hold;
        // Usually the final update has already unlinked h. If the record was in state 6 before, it
        // did not, and the chain would keep a pointer into a dead stack.
        DW_ThreadHandle::detach(&h);
        closeOsHandle(&h);
    }
    // The exit code carries only the low 32 bits; an attached record keeps the full 64-bit result.
    return uint32_t(uint64_t(result));
}

} // namespace
