// The heap meter that a test preloads into a program it starts (heap_meter.h
// sets it up): the heap the whole process held at its peak, measured by the
// heap itself (ZpTest::HeapPeak, every allocation of every thread), and the
// processor time it took, written to the file the environment names at each
// mark (a signal the test sends between two pieces of work) and at the exit.
// Under the address sanitizer the process's resident size holds the
// sanitizer's shadow, quarantine and red zones too; this counts the
// program's own blocks only. Nothing is written without the file's name.
#include <testsupport/heap_meter.h>
#include <testsupport/heap_peak.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int g_out = -1;
ZpTest::HeapPeak* g_heap = nullptr;

int64_t processorMs()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    const auto ms = [](const timeval& t) { return int64_t(t.tv_sec) * 1000 + int64_t(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Digits without the C library's formatting, which a signal handler may not call.
char* putNumber(char* at, int64_t value)
{
    if (value < 0) {
        *at++ = '-';
        value = -value;
    }
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *at++ = digits[--n];
    return at;
}

char* putText(char* at, const char* text)
{
    while (*text)
        *at++ = *text++;
    return at;
}

// One line: "<event> peak=<bytes> held=<bytes> cpu_ms=<ms>", the peak since
// the last mark (-1 where the heap's peak cannot be seen).
void report(const char* event)
{
    if (g_out < 0 || !g_heap)
        return;
    const bool seen = ZpTest::HeapPeak::peakSeen();
    const int64_t peak = seen ? g_heap->mark() : -1;
    const int64_t held = seen ? g_heap->held() : -1;
    char line[160];
    char* at = putText(line, event);
    at = putNumber(putText(at, " peak="), peak);
    at = putNumber(putText(at, " held="), held);
    at = putNumber(putText(at, " cpu_ms="), processorMs());
    *at++ = '\n';
    const char* from = line;
    while (from < at) {
        const ssize_t n = ::write(g_out, from, size_t(at - from));
        if (n <= 0)
            return;
        from += n;
    }
}

void onMark(int)
{
    const int saved = errno;
    report(ZpTest::kHeapMeterMark);
    errno = saved;
}

void atExit() { report(ZpTest::kHeapMeterExit); }

__attribute__((constructor)) void startMeter()
{
    const char* path = std::getenv(ZpTest::kHeapMeterFileVariable);
    if (!path || !*path)
        return;
    g_out = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (g_out < 0)
        return;
    // Never freed: the hooks may see blocks freed after the exit's report.
    g_heap = new ZpTest::HeapPeak;
    struct sigaction action {};
    action.sa_handler = onMark;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(ZpTest::kHeapMeterMarkSignal, &action, nullptr);
    std::atexit(atExit);
}

} // namespace
