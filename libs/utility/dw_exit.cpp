#include <utility/dw_exit.h>

#include <utility/dw_message.h>
#include <utility/dw_thread.h>
#include <utility/dw_time.h>
#include <platform/dw_time_layer.h>
#include <utility/dw_timeparse.h>

#include <atomic>
#include <cstdlib>

namespace {

constexpr double kDefaultTimeout = 86400.0;
constexpr uint64_t kWatchdogStack = 65500;
constexpr uint32_t kWakeMaximum = 1000000000u;

struct ExitFacility {
    DW_ExitRecord defaultRecord; // code -1, level 0, show 0; its message is always replaced
    DW_platform::Semaphore wake{0, kWakeMaximum};
    DW_MutexLock exitLock;
    DW_ThreadRecord watchdog;
    DW_ExitRecord* pending = nullptr; // a copy of the request being carried out
};

std::atomic<ExitFacility*> g_facility{nullptr};  // published once the watchdog is launched
std::atomic<ExitFacility*> g_facilityMade{nullptr}; // from the start of the set-up (watchdog, nested calls)
std::atomic<DW_ExitReporter> g_reporter{&DW_messageString};

ExitFacility* facility()
{
    ExitFacility* f = g_facility.load(std::memory_order_acquire);
    if (!f) {
        DW_exitInit();
        f = g_facility.load(std::memory_order_acquire);
        if (!f)
            f = g_facilityMade.load(std::memory_order_acquire); // a call from inside the set-up
    }
    return f;
}

// Records a copy of the request for the watchdog; the last one recorded
// before the watchdog takes the lock is the one carried out.
void handOver(ExitFacility* f, const DW_ExitRecord& record)
{
    std::lock_guard<DW_MutexLock> hold(f->exitLock);
    delete f->pending;
    f->pending = new DW_ExitRecord(record);
}

[[noreturn]] void waitForTheEnd(ExitFacility* f)
{
    // Without a watchdog nothing else would end the process: do it here.
    if (DW_threadState(&f->watchdog) == DW_ThreadLaunchFailed) {
        f->exitLock.lock();
        DW_ExitRecord::finish(f->pending);
    }
    f->wake.release();
    DW_sleepFor(DW_exitTimeout());
    DW_platform::endCurrentThread();
}

[[noreturn]] void requestWithDefaultRecord(int32_t code, int32_t level, const DW_String& message)
{
    ExitFacility* f = facility();
    {
        // The default record is shared by every requester: fill and copy it
        // under the exit lock.
        std::lock_guard<DW_MutexLock> hold(f->exitLock);
        f->defaultRecord.code = code;
        f->defaultRecord.message = message;
        f->defaultRecord.show = 1;
        f->defaultRecord.level = level;
        handOver(f, f->defaultRecord);
    }
    waitForTheEnd(f);
}

} // namespace

void DW_exitInit()
{
    if (g_facility.load(std::memory_order_acquire))
        return;
    DW_GlobalLockGuard guard;
    if (g_facility.load(std::memory_order_acquire) || g_facilityMade.load(std::memory_order_acquire))
        return;
    auto* f = new ExitFacility; // lives until the process ends
    g_facilityMade.store(f, std::memory_order_release);
    DW_startThread(&f->watchdog, &DW_exitWatchdog, nullptr, kWatchdogStack);
    // Other threads see the facility only with its watchdog record filled in.
    g_facility.store(f, std::memory_order_release);
}

void DW_ExitRecord::exit(DW_ExitRecord* record)
{
    ExitFacility* f = facility();
    handOver(f, *record);
    waitForTheEnd(f);
}

void DW_ExitRecord::finish(DW_ExitRecord* record)
{
    const int32_t level = record->level ? record->level : (record->code == 0 ? 2 : 16);
    if ((record->code != 0 || record->show) && record->message.length() > 0)
        g_reporter.load()(level, record->message.text());
    DW_exitProcess(record->code);
}

void DW_exit(int32_t code, const char* message)
{
    requestWithDefaultRecord(code, 0, DW_String::fromCString(message));
}

void DW_exit(int32_t code, const DW_String& message) { requestWithDefaultRecord(code, 0, message); }

void DW_exitWithLevel(int32_t code, int32_t level, const char* message)
{
    requestWithDefaultRecord(code, level, DW_String::fromCString(message));
}

void DW_exitProcess(int32_t code) { DW_platform::exitProcess(code); }

int64_t DW_exitWatchdog(void*)
{
    ExitFacility* f = g_facilityMade.load(std::memory_order_acquire);
    f->wake.wait();
    DW_sleepFor(0.01);
    // Taken for good: only the request recorded by now is carried out, and
    // later requesters wait on the lock until the process is gone.
    f->exitLock.lock();
    if (f->pending)
        DW_ExitRecord::finish(f->pending);
    return 0;
}

double DW_exitTimeout()
{
    const char* text = getenv("DW_EXIT_TIMEOUT");
    if (!text)
        return kDefaultTimeout;
    DW_Time timeout = 0;
    DW_parseTimeText(&timeout, text, 1);
    return timeout > 0 ? timeout : kDefaultTimeout;
}

DW_ExitReporter DW_exitSetReporter(DW_ExitReporter reporter)
{
    return g_reporter.exchange(reporter ? reporter : &DW_messageString);
}

const DW_ThreadRecord* DW_exitWatchdogRecord()
{
    ExitFacility* f = g_facility.load(std::memory_order_acquire);
    return f ? &f->watchdog : nullptr;
}
