#pragma once
// What the time, clock and exit code of the utility library needs of the host:
// zone names, the wall clock, a millisecond tick count, sleeping, local-time
// conversion, a counting semaphore and the two ways of ending (a thread, the
// process). linux/dw_time_linux.cpp and linux/dw_exit_linux.cpp implement it.

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace DW_platform {

// Zone names as the host reports them, in UTF-16 (zero-terminated). An empty
// text means the host gives no name. Each buffer holds at least `units` units.
void zoneNames(char16_t* standardName, char16_t* daylightName, size_t units);

// Wall clock: seconds since 1970-01-01 00:00:00 GMT, with the fraction.
// Tests replace the source to fix "now"; null restores the system's.
using WallClockSource = double (*)();
double wallClockSeconds();
WallClockSource setWallClockSource(WallClockSource source);

// Milliseconds since an arbitrary start, as a 32-bit count that wraps.
// Tests replace the source to drive the wrap; null restores the system's.
using TickSource = int32_t (*)();
int32_t tickCount();
TickSource setTickSource(TickSource source);
constexpr double tickRate = 1000.0;

void sleepMilliseconds(uint32_t milliseconds);

// Local calendar fields of a time_t (64-bit on every supported host).
bool localTime(int64_t secondsSince1970, std::tm* out);

// A counting semaphore with an upper bound: release() past the bound fails.
class Semaphore {
public:
    Semaphore(uint32_t initial, uint32_t maximum);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    bool release();
    void wait();

private:
    struct State;
    State* m_state;
};

// Ends the calling thread only. Never returns: should the thread library
// return, the process ends with code 1.
[[noreturn]] void endCurrentThread();

// Ends the process at once with the code: no handlers, no flushing, no
// destructors, since other threads may hold library locks.
[[noreturn]] void exitProcess(int code);

} // namespace DW_platform
