#pragma once
// Time values of the utility library: seconds since 0001-01-01 00:00:00 GMT
// in the proleptic Gregorian calendar (no leap seconds, no year 0), their
// calendar breakdown and composition in GMT or the local zone, the local zone
// description, log stamps, the wall clock and a monotonic clock with sleep.

#include <cstdint>
#include <iosfwd>
#include <mutex>

#include <utility/dw_string.h>

typedef double DW_Time;

constexpr DW_Time DW_SECONDS_PER_DAY = 86400.0;
constexpr DW_Time DW_MEAN_YEAR = 31556952.0;         // 365.2425 days: year estimates only
constexpr DW_Time DW_TIME_1601 = 50491123200.0;      // origin of the system file time
constexpr DW_Time DW_TIME_1970 = 62135596800.0;
constexpr DW_Time DW_TIME_2038 = 64283080447.0;      // 1970 + 2147483647 s
// Years are kept inside the signed 32-bit range; times further out than this
// (about 6.8e16 s) break down to all-zero fields.
constexpr DW_Time DW_TIME_LIMIT = 2147483000.0 * DW_MEAN_YEAR;

// Zone kinds of DW_timeCompose / DW_timeComposeDate.
enum {
    DW_ZONE_GMT = 0,
    DW_ZONE_LOCAL = 1,
    DW_ZONE_WEST_13H = 2, // 13 hours are subtracted
    DW_ZONE_EAST_13H = 3, // 13 hours are added
};

// Calendar arithmetic. Leap years follow the Gregorian rule on the absolute
// value of the year, so -4 is leap. Days are counted from 0001-01-01.
bool DW_isLeapYear(int32_t year);
bool DW_isLeapYear(double year);
int64_t DW_daysBeforeYear(int32_t year);
double DW_daysBeforeYear(double year);
int32_t DW_daysBeforeMonth(int32_t year, int32_t month);
int32_t DW_daysBeforeMonth(double year, int32_t month);
int32_t DW_januaryFirstWeekday(int32_t year); // 0 = Sunday; for years >= 1
int32_t DW_januaryFirstWeekday(double year);
double DW_floor(double value);

DW_Time DW_timeNow();
double DW_monotonicNow();
void DW_sleepFor(double seconds);

// Every output may be null. local == 1 selects the local zone, anything else GMT.
// Non-finite times and times beyond DW_TIME_LIMIT give all outputs 0.
void DW_timeBreakDown(DW_Time time, double* year, int32_t* month, int32_t* day, int32_t local,
                      int32_t* hour, int32_t* minute, double* seconds, int32_t* weekday,
                      int32_t* daylight);

// Year 0 (or a year outside the signed 32-bit range) leaves *time unchanged.
// At most one warning about the month or the day goes to `warnings`.
void DW_timeCompose(DW_Time* time, double year, int32_t month, int32_t day, int32_t zoneKind,
                    int32_t hour, int32_t minute, double seconds, std::ostream* warnings = nullptr);
// Sets the date and keeps the time of day of *time; year 0 sets *time to 0.
void DW_timeComposeDate(DW_Time* time, double year, int32_t month, int32_t day, int32_t zoneKind,
                        std::ostream* warnings = nullptr);

// The local zone, described once per process. Offsets are local minus GMT.
struct DW_ZoneDescription {
    DW_String standardName;
    DW_String daylightName;
    uint32_t standardNameLength = 0;
    uint32_t daylightNameLength = 0;
    DW_Time standardOffset = 0;
    DW_Time daylightOffset = 0;
};
const DW_ZoneDescription& DW_zoneDescription();
DW_Time DW_standardZoneOffset();

// "GMT", "GMT+5:30", "GMT-1", ... for a fixed offset in seconds.
DW_String DW_zoneName(DW_Time offset);

// "2024/03/05" and "09:05:07" of a time, appended to the stream.
void DW_writeDateStamp(DW_Time time, std::ostream& out, int32_t local);
void DW_writeTimeStamp(DW_Time time, std::ostream& out, int32_t local);

// An operating-system mutex, created unowned and recursive for its owner.
class DW_MutexLock {
public:
    DW_MutexLock() = default;
    virtual ~DW_MutexLock() = default;
    DW_MutexLock(const DW_MutexLock&) = delete;
    DW_MutexLock& operator=(const DW_MutexLock&) = delete;
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Turns the wrapping 32-bit tick count into a clock that never runs backwards.
class DW_SysTimesAdjuster : public DW_MutexLock {
public:
    DW_SysTimesAdjuster();
    double now();

private:
    void update();

    int32_t m_lastTicks;
    double m_rate;
    double m_wrapPeriod;
    double m_offset;
};
