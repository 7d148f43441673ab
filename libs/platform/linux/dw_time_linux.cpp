// Linux side of the time layer: names from tzset(), clocks from
// clock_gettime(), sleeping with nanosleep(), local time with localtime_r().

#include <platform/dw_time_layer.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace DW_platform {

namespace {

// The host's zone names are bytes in UTF-8 (in practice ASCII); widen them the
// way the other host hands them out, so both go through one conversion path.
void widen(const char* text, char16_t* out, size_t units)
{
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p && n + 2 < units) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more)
            c &= 0x3F >> more;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            c = (c << 6) | (*p++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out[n++] = char16_t(0xD800 + (c >> 10));
            out[n++] = char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = char16_t(c);
        }
    }
    if (units)
        out[n] = 0;
}

int32_t systemTicks()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return int32_t(uint32_t(ms)); // keep the low 32 bits: the count wraps like the host's
}

std::atomic<TickSource> g_tickSource{nullptr};
std::atomic<WallClockSource> g_wallClockSource{nullptr};

} // namespace

void zoneNames(char16_t* standardName, char16_t* daylightName, size_t units)
{
    tzset();
    widen(tzname[0], standardName, units);
    // Without a daylight rule glibc repeats the standard name; report none then.
    widen(daylight ? tzname[1] : "", daylightName, units);
}

double wallClockSeconds()
{
    if (const WallClockSource source = g_wallClockSource.load())
        return source();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int32_t tickCount()
{
    const TickSource source = g_tickSource.load();
    return source ? source() : systemTicks();
}

TickSource setTickSource(TickSource source) { return g_tickSource.exchange(source); }

WallClockSource setWallClockSource(WallClockSource source) { return g_wallClockSource.exchange(source); }

void sleepMilliseconds(uint32_t milliseconds)
{
    timespec left{time_t(milliseconds / 1000u), long(milliseconds % 1000u) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

bool localTime(int64_t secondsSince1970, std::tm* out)
{
    const time_t t = time_t(secondsSince1970);
    return localtime_r(&t, out) != nullptr;
}

} // namespace DW_platform
