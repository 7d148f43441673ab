#pragma once
// What the utility library's thread layer needs of the host: thread creation
// with a stack size, real handles of threads (the host's pseudo-handle of the
// calling thread duplicated into one), and the 64-bit thread id. One source
// per host under its folder (linux/) implements it.

#include <cstdint>

namespace DW_platform {

using ThreadHandle = int64_t; // -1: none
using ThreadEntry = uint32_t (*)(void* argument);

// Starts a thread running entry(argument) at once. stackSize 0 means the
// system default; other sizes are raised to what the host accepts. Stores the
// new thread's id and returns its handle, or -1 (id 0) when it cannot start.
ThreadHandle createThread(ThreadEntry entry, void* argument, uint64_t stackSize, uint64_t* threadId);

// A new real handle of the calling thread, or -1.
ThreadHandle duplicateCurrentThread();

// Gives up one handle; the thread's resources go when the last handle and the
// thread itself are done.
void closeThreadHandle(ThreadHandle handle);

// The operating-system id of the calling thread.
uint64_t currentThreadId();

// Stack size of the calling thread as the host reports it (0 when unknown).
uint64_t currentThreadStackSize();

// Test seam: while set, createThread fails as the host would.
void setThreadCreationFailure(bool fail);

} // namespace DW_platform
