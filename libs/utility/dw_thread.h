#pragma once
// The utility library's thread layer: its process-wide recursive lock
// (DW_globalLock), small sequential numbers for operating-system threads, and
// threads started with a record whose state handles can observe.
//
// The layer initialises itself on the first call into the library.

#include <cstdint>

// Thread states.
enum : int32_t {
    DW_ThreadNotStarted = 0,
    DW_ThreadStarted = 1,        // started without a record; stays 1 while it runs
    DW_ThreadLaunched = 3,       // started with a record, not yet running
    DW_ThreadRunning = 4,        // record-based thread running
    DW_ThreadFinishRequest = 5,  // asking for 5 stores 6
    DW_ThreadFinished = 6,       // the result holds the start function's value
    DW_ThreadLaunchFailed = 8,
};

using DW_ThreadFunction = int64_t (*)(void* argument);

struct DW_ThreadRecord;
struct DW_ThreadStartBlock;

struct DW_ThreadHandle {
    int64_t handle = -1; // operating-system handle, -1: none
    uint64_t id = 0;     // operating-system thread id
    int32_t number = 0;
    int64_t result = 0;
    int32_t state = DW_ThreadNotStarted;
    DW_ThreadRecord* record = nullptr; // the record this handle is attached to
    DW_ThreadHandle* next = nullptr;   // next handle on the same record (a record: its first handle)

    // Fills the handle for the calling thread and, once threads have been
    // started, attaches it to the record of the same thread number.
    static void current(DW_ThreadHandle* h);
    static void attach(DW_ThreadHandle* h);
    static void detach(DW_ThreadHandle* h);
    static void destroy(DW_ThreadHandle* h);
    // Closes the operating-system handle: handle -1, id 0.
    static void reset(DW_ThreadHandle* h);
    static void setState(DW_ThreadHandle* h, int64_t result, int32_t state, DW_ThreadStartBlock* block);
};

struct DW_ThreadRecord : DW_ThreadHandle {
    DW_ThreadFunction function = nullptr;
    void* argument = nullptr;
    DW_ThreadStartBlock* startBlock = nullptr; // until the thread runs
    DW_ThreadRecord* nextRecord = nullptr;     // process-wide list, newest first
    uint64_t stackSize = 0;                    // the size the launch asked the host for (0: default)

    DW_ThreadHandle* firstHandle() const { return next; }

    static void setState(DW_ThreadRecord* r, int64_t result, int32_t state, DW_ThreadStartBlock* block);
};

// One-time initialisation; safe when several threads make their first call at once.
void DW_threadsInit();

// The library's recursive global lock (nothing while the layer initialises).
void DW_globalLock();
void DW_globalUnlock();

class DW_GlobalLockGuard {
public:
    DW_GlobalLockGuard() { DW_globalLock(); }
    ~DW_GlobalLockGuard() { DW_globalUnlock(); }
    DW_GlobalLockGuard(const DW_GlobalLockGuard&) = delete;
    DW_GlobalLockGuard& operator=(const DW_GlobalLockGuard&) = delete;
};

// Numbers 1, 2, 3, ... in the order threads are first seen.
int32_t DW_threadNumber(uint64_t threadId);
int32_t DW_currentThreadNumber();
uint64_t DW_currentThreadId();
void DW_forgetThread(uint64_t threadId);

// Initialises the record (a null record: a new one, kept for the whole run),
// puts it at the head of the record list and launches the thread. Records
// stay in the list until the process ends, so they must live as long.
DW_ThreadRecord* DW_startThread(DW_ThreadRecord* record, DW_ThreadFunction function, void* argument,
                                uint64_t stackSize);

// Launches function(argument) on a new thread, recording it in target (a
// handle, or the record itself) and, when given, in record.
void DW_launchThread(DW_ThreadHandle* target, DW_ThreadFunction function, void* argument,
                     DW_ThreadRecord* record, uint64_t stackSize);

// The stack size a launch uses for a requested size S: the environment's
// DW_THREAD_MIN_STACK_SIZE (S given) or DW_THREAD_DEF_STACK_SIZE (S = 0) when
// it reads as 65536..1073741824 and exceeds S, else S.
uint64_t DW_threadStackSize(uint64_t requested);

// The thread-list lock (recursive), for observers that read several fields
// of records and handles at one moment. A thread launched while it is held
// starts its work only after it is released.
void DW_threadListLock();
void DW_threadListUnlock();

class DW_ThreadListGuard {
public:
    DW_ThreadListGuard() { DW_threadListLock(); }
    ~DW_ThreadListGuard() { DW_threadListUnlock(); }
    DW_ThreadListGuard(const DW_ThreadListGuard&) = delete;
    DW_ThreadListGuard& operator=(const DW_ThreadListGuard&) = delete;
};

// State and result read under the thread-list lock, for observers on other threads.
int32_t DW_threadState(const DW_ThreadHandle* h);
int64_t DW_threadResult(const DW_ThreadHandle* h);
