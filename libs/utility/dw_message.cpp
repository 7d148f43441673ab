/*
 * Tests a levelled text against the configuration and passes it to the sinks whose windows accept
 * it. The printf-style and plain entry points check the level first and then meet in
 * DW_writeMessage, which writes under one mutex through a replaceable table of functions. The
 * event source, the open log file and the sink table are state shared by the whole process. The
 * library lock must be taken before the message mutex, never after it. DW_formatString shares the
 * formatter but keeps its result in a ring of recent strings and writes nothing.
 */
#include <utility/dw_message.h>

#include <utility/dw_thread.h>
#include <utility/dw_time.h>
#include <utility/dw_warnings.h>

#include <platform/dw_eventlog.h>
#include <platform/dw_files.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

bool hostOpenEventSource(const char* name, int* error) { return DW_eventLogOpen(name, error); }
void hostCloseEventSource() { DW_eventLogClose(); }
void hostReportEvent(int priority, const char* text) { DW_eventLogReport(priority, text); }
void hostWriteStream(FILE* stream, const char* text)
{
    std::fwrite(text, 1, std::strlen(text), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

const DW_MessageSinks kHostSinks = {&hostOpenEventSource, &hostCloseEventSource, &hostReportEvent, &hostWriteStream};
// Only the pointer is held, so an installed table must stay alive for as long as it can be used.
std::atomic<const DW_MessageSinks*> g_sinks{&kHostSinks};

// Both live for the whole process (messages may come from static destructors).
DW_MessageConfig& processConfig()
{
    static DW_MessageConfig* config = new DW_MessageConfig;
    return *config;
}

std::mutex& messageMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// The event source registered last (guarded by the message mutex).
struct EventSource {
    // Set even when the open fails, so a failed source is not tried again for each message until
    // the name or serial changes.
    bool attempted = false;
    bool open = false;
    DW_String name;
    int32_t serial = 0;
};

EventSource& eventSource()
{
    static EventSource* source = new EventSource;
    return *source;
}

struct FormatRing {
    std::mutex mutex;
    DW_String slots[DW_FORMAT_RING_SLOTS];
    // Counts down: the first result takes slot 99, the hundredth slot 0, and the next wraps to 99
    // and replaces the oldest.
    uint32_t counter = DW_FORMAT_RING_SLOTS;
};

std::atomic<FormatRing*> g_ring{nullptr};

FormatRing& formatRing()
{
    // Double-checked creation: this acquire pairs with the release store below, so a thread that
    // sees the pointer also sees the finished ring. The second load can be relaxed because the
    // library lock already orders it.
    FormatRing* ring = g_ring.load(std::memory_order_acquire);
    if (!ring) {
        DW_threadsInit();
        DW_GlobalLockGuard hold;
        ring = g_ring.load(std::memory_order_relaxed);
        if (!ring) {
            ring = new FormatRing; // lives for the rest of the process
            g_ring.store(ring, std::memory_order_release);
        }
    }
    return *ring;
}

// The text of a printf-style call: the one argument for exactly "%s" (whole,
// however long), else the formatted text cut to the buffer.
const char* formatText(char* buffer, const char* format, va_list args)
{
    if (!format)
        return nullptr;
    // The caller's own pointer is returned here, not the buffer, so it must be used while that
    // argument is still alive.
    if (std::strcmp(format, "%s") == 0)
        return va_arg(args, const char*);
    std::vsnprintf(buffer, DW_MESSAGE_BUFFER, format, args);
    buffer[DW_MESSAGE_BUFFER - 1] = 0;
    return buffer;
}

void writeLogLine(DW_MessageConfig& config, const char* text)
{
    // The library's own clock and calendar, in the local zone.
    const DW_Time now = DW_timeNow();
    std::ostringstream head;
    DW_writeDateStamp(now, head, 1);
    head << ' ';
    DW_writeTimeStamp(now, head, 1);
    head << ' ' << (config.name.length() ? config.name.text() : "(null)") << '[' << long(getpid()) << "]: ";
    // The line is assembled whole so that each descriptor gets it in a single write call.
    std::string line = head.str();
    line += text;
    line += '\n';
    if (config.logFile) {
        std::fwrite(line.data(), 1, line.size(), config.logFile);
        std::fflush(config.logFile);
    }
    for (size_t i = config.descriptors.size(); i-- > 0;) {
        const ssize_t ignored = ::write(config.descriptors[i], line.data(), line.size());
        (void)ignored;
    }
}

} // namespace

// Each band starts at a power of two, so levels between take the lower band's priority: 100 gives
// 1 and 20 gives 3. Levels below 2, zero and negatives included, give 7.
int DW_messagePriority(int32_t level)
{
    if (level >= 128)
        return 0;
    if (level >= 64)
        return 1;
    if (level >= 32)
        return 2;
    if (level >= 16)
        return 3;
    if (level >= 8)
        return 4;
    if (level >= 4)
        return 5;
    if (level >= 2)
        return 6;
    return 7;
}

bool DW_MessageConfig::enabled(int32_t level) const
{
    // Without the override the windows are not consulted here, yet DW_writeMessage still applies
    // them. With the defaults, level 200 passes this test but no window takes it.
    if (!windowOverride)
        return threshold != 0 && level != 0 && level >= threshold;
    const bool logSink = logFileName.length() > 0 || !descriptors.empty();
    return eventLog.accepts(level, threshold) || standardError.accepts(level, threshold) ||
           standardOutput.accepts(level, threshold) || (logSink && logFileWindow.accepts(level, threshold)) ||
           spare.accepts(level, threshold);
}

const DW_MessageConfig& DW_messageConfig()
{
    DW_threadsInit();
    return processConfig();
}

const DW_MessageSinks* DW_setMessageSinks(const DW_MessageSinks* sinks)
{
    return g_sinks.exchange(sinks ? sinks : &kHostSinks);
}

bool DW_messageEnabled(int32_t level) { return DW_messageConfig().enabled(level); }

void DW_message(int32_t level, const char* format, ...)
{
    // Tested before formatting: a disabled message costs only the test.
    if (!DW_messageEnabled(level))
        return;
    char buffer[DW_MESSAGE_BUFFER];
    va_list args;
    va_start(args, format);
    const char* text = formatText(buffer, format, args);
    va_end(args);
    // The mutable configuration is needed because writing may open the log file and store its
    // handle.
    DW_writeMessage(processConfig(), level, text);
}

void DW_messageString(int32_t level, const char* text)
{
    if (DW_messageEnabled(level))
        DW_writeMessage(processConfig(), level, text);
}

void DW_writeMessage(DW_MessageConfig& config, int32_t level, const char* text)
{
    if (!text)
        return;
    // Loaded once, so one message uses the same table throughout even if another thread installs
    // new sinks meanwhile.
    const DW_MessageSinks* sinks = g_sinks.load();
    // The stamps of a log line need the zone description and the formatting
    // ring, made under the library lock: make them before the message mutex
    // is taken, so the two locks are never taken in the other order.
    if (config.logFileWindow.accepts(level, config.threshold)) {
        DW_zoneDescription();
        formatRing();
    }
    std::lock_guard<std::mutex> hold(messageMutex());

    if (config.eventLog.accepts(level, config.threshold)) {
        EventSource& source = eventSource();
        // The source is reopened when the name or serial differs from the last one used, so two
        // configurations written in turn close and reopen it each time.
        if (!source.attempted || source.serial != config.serial || source.name.compare(config.name) != 0) {
            source.name.assign(config.name);
            source.serial = config.serial;
            if (source.open)
                sinks->closeEventSource();
            source.attempted = true;
            const char* name = config.name.length() ? config.name.text() : DW_eventLogDefaultSource;
            int error = 0;
            source.open = sinks->openEventSource(name, &error);
            if (!source.open)
                std::fprintf(stderr, "Can not open event log for %s.  errno=%d\n", name, error);
        }
        if (source.open)
            sinks->reportEvent(DW_messagePriority(level), text);
    }
    // A current scope replaces standard error only; the other sinks still receive the text
    // directly.
    if (config.standardError.accepts(level, config.threshold)) {
        // A reader's messages about the file it reads go through its limiter.
        if (DW_WarningScope* scope = DW_WarningScope::current())
            scope->add(text);
        else
            sinks->writeStream(stderr, text);
    }
    if (config.standardOutput.accepts(level, config.threshold))
        sinks->writeStream(stdout, text);
    if (config.logFileWindow.accepts(level, config.threshold)) {
        // While the handle is null, each accepted message tries the open again; once set, it is
        // reused.
        if (!config.logFile && config.logFileName.length())
            config.logFile = DW_fopen(config.logFileName.text(), "a");
        if (config.logFile || !config.descriptors.empty())
            writeLogLine(config, text);
    }
}

DW_String DW_formatString(const char* format, ...)
{
    char buffer[DW_MESSAGE_BUFFER];
    va_list args;
    va_start(args, format);
    const char* text = formatText(buffer, format, args);
    va_end(args);
    DW_String result;
    result.assignCString(text);

    // Formatting is already done, so the ring's mutex covers only the slot choice and the store.
    FormatRing& ring = formatRing();
    std::lock_guard<std::mutex> hold(ring.mutex);
    uint32_t slot;
    if (ring.counter == 0) {
        slot = DW_FORMAT_RING_SLOTS - 1;
        ring.counter = slot;
    } else {
        slot = --ring.counter;
    }
    ring.slots[slot].assign(result);
    return result;
}
