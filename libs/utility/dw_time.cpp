/*
 * Converts between seconds counted from 0001-01-01 GMT and calendar fields, describes the local
 * zone, writes date and time stamps, and runs a monotonic clock with sleep. Calendar work rests on
 * the 64-bit helpers at the top. DW_timeBreakDown splits a time into fields and DW_timeCompose
 * joins fields into a time; for local time the second calls the first repeatedly until the clock
 * reading fits. The zone description and the tick adjuster are shared by the whole process, built
 * on first use under the global lock and then read through atomic pointers. DW_sleepFor measures
 * its wait with that adjuster's clock.
 */
#include <utility/dw_time.h>

#include <utility/dw_message.h>
#include <utility/dw_thread.h>
#include <platform/dw_time_layer.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <strings.h>
#include <utility>

namespace {

// The first index is the leap flag, the second the month from 1 to 12. Column 0 is padding, so a
// month needs no shift before the lookup.
const int32_t kMonthLength[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
const int32_t kDaysBeforeMonth[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
// A year of 2000-2024 whose January 1 falls on the weekday (0 = Sunday):
// local breakdowns after 2038 are done in that year and moved back.
const int32_t kSameCalendarYear[2][7] = {
    {2006, 2001, 2002, 2003, 2009, 2010, 2005},
    {2012, 2024, 2008, 2020, 2004, 2016, 2000},
};

// Largest year magnitude accepted as a double. The checks against it come before conversions to
// int64_t, so day counts stay far from overflow.
constexpr double kMaxYear = 2147483647.0;

bool leap64(int64_t year)
{
    const int64_t a = year < 0 ? -year : year;
    return a % 4 == 0 && (a % 100 != 0 || a % 400 == 0);
}

// Day number of January 1, with 0001-01-01 as day 0. Year 1970 gives p = 1969 and 718685 + 492 -
// 19 + 4 = 719162 days, which times 86400 is DW_TIME_1970. For negative years p counts the year
// itself too, so year -1 starts at day -365 and directly precedes year 1.
int64_t daysBeforeYear64(int64_t year)
{
    if (year >= 1) {
        const int64_t p = year - 1;
        return 365 * p + p / 4 - p / 100 + p / 400;
    }
    const int64_t p = -year;
    return -(365 * p + p / 4 - p / 100 + p / 400);
}

// A month outside 1-12 yields 0 rather than an index past the table.
int32_t monthLength(int64_t year, int32_t month)
{
    return (month >= 1 && month <= 12) ? kMonthLength[leap64(year)][month] : 0;
}

int32_t daysBeforeMonth64(int64_t year, int32_t month)
{
    return (month >= 1 && month <= 12) ? kDaysBeforeMonth[leap64(year)][month] : 0;
}

int32_t weekdayOfJanuaryFirst(int64_t year)
{
    // 400 Gregorian years are exactly 20871 weeks.
    const int64_t y = ((year - 1) % 400 + 400) % 400 + 1;
    // Each full year moves the weekday on by one, and each leap year by one more. For 2000, y is
    // 400 and p is 399, so 400 + 99 - 3 + 0 = 496, and 496 % 7 = 6, a Saturday.
    const int64_t p = y - 1;
    return int32_t((y + p / 4 - p / 100 + p / 400) % 7);
}

// The year with the year 0 left out: stepping across it goes from -1 to 1.
int64_t skipYearZero(int64_t year, int64_t direction) { return year == 0 ? direction : year; }

// Steps 3 and 4 of composition: at most one warning, then months out of range
// move the year. Days are left to run on into the neighbouring months.
void warnAndNormaliseMonth(int64_t& year, int64_t& month, int32_t day, std::ostream* warnings)
{
    if (warnings) {
        if (month <= 0)
            *warnings << "Month " << month << " should be at least 1 (will move date to a previous year).\n";
        else if (month >= 13)
            *warnings << "Month " << month
                      << " should be less than or equal to 12 (will date to a following year).\n";
        else if (day < 1)
            *warnings << "Day " << day << " should be at least 1 (will move date to a previous month).\n";
        else if (day > monthLength(year, int32_t(month)))
            *warnings << "Day greater than day in month (will move date to a following month).\n";
    }
    // The old year is kept to detect a crossing of year 0 below. Month 0 of year 1 becomes month
    // 12 of year 0, which is then moved to -1; month 13 of year -1 becomes month 1 of year 0,
    // which is then moved to 1.
    const int64_t before = year;
    if (month < 1) {
        year -= (12 - month) / 12;
        month = 12 - (12 - month) % 12;
    } else if (month > 12) {
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    }
    // There is no year 0: moving across it takes one more step.
    if (before > 0 && year <= 0)
        year -= 1;
    else if (before < 0 && year >= 0)
        year += 1;
}

bool validYear(double year) { return std::isfinite(year) && year != 0 && std::fabs(year) <= kMaxYear; }

void zeroOutputs(double* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                 double* seconds, int32_t* weekday, int32_t* daylight)
{
    if (year) *year = 0;
    if (month) *month = 0;
    if (day) *day = 0;
    if (hour) *hour = 0;
    if (minute) *minute = 0;
    if (seconds) *seconds = 0;
    if (weekday) *weekday = 0;
    if (daylight) *daylight = 0;
}

bool localBreakDown(DW_Time t, int64_t estimatedYear, double* year, int32_t* month, int32_t* day,
                    int32_t* hour, int32_t* minute, double* seconds, int32_t* weekday, int32_t* daylight)
{
    double shift = 0;
    int64_t yearOffset = 0;
    // Past DW_TIME_2038 the time is moved to a year with the same length and the same January 1
    // weekday, so that dates and weekdays line up. For 2040, a leap year starting on Sunday, the
    // table gives 2012; yearOffset is then 28 and is added back to the year the runtime returns.
    if (t > DW_TIME_2038) {
        const int64_t same =
            kSameCalendarYear[leap64(estimatedYear)][weekdayOfJanuaryFirst(estimatedYear)];
        shift = double(daysBeforeYear64(same) - daysBeforeYear64(estimatedYear)) * DW_SECONDS_PER_DAY;
        yearOffset = estimatedYear - same;
    }
    std::tm tm{};
    if (!DW_platform::localTime(int64_t(std::floor(t - DW_TIME_1970 + shift)), &tm))
        return false;
    if (year) *year = double(1900 + int64_t(tm.tm_year) + yearOffset);
    if (month) *month = tm.tm_mon + 1;
    if (day) *day = tm.tm_mday;
    if (weekday) *weekday = tm.tm_wday;
    if (hour) *hour = tm.tm_hour;
    if (minute) *minute = tm.tm_min;
    // The runtime receives whole seconds, so the fraction is taken from t itself.
    if (seconds) *seconds = (t - std::floor(t)) + tm.tm_sec;
    if (daylight) *daylight = tm.tm_isdst != 0;
    return true;
}

} // namespace

bool DW_isLeapYear(int32_t year) { return leap64(year); }

bool DW_isLeapYear(double year)
{
    if (!std::isfinite(year))
        return false;
    double a = std::fabs(year);
    if (a > 400.1)
        a = std::fmod(a + 0.1, 400.0); // the +0.1 absorbs rounding; remainder 0 is leap
    // For 1900 the reduction leaves 300.1, cut to 300, which is not leap. For 2000 it leaves about
    // 0.1, cut to 0, which leap64 counts as leap.
    return leap64(int64_t(a));
}

int64_t DW_daysBeforeYear(int32_t year) { return daysBeforeYear64(year); }

double DW_daysBeforeYear(double year)
{
    if (!std::isfinite(year) || std::fabs(year) > kMaxYear)
        return 0;
    return double(daysBeforeYear64(int64_t(year)));
}

int32_t DW_daysBeforeMonth(int32_t year, int32_t month) { return daysBeforeMonth64(year, month); }

int32_t DW_daysBeforeMonth(double year, int32_t month)
{
    // An unusable year is replaced by year 1, so the answer is that of a common year.
    return daysBeforeMonth64(std::isfinite(year) && std::fabs(year) <= kMaxYear ? int64_t(year) : 1, month);
}

int32_t DW_januaryFirstWeekday(int32_t year) { return weekdayOfJanuaryFirst(year); }

int32_t DW_januaryFirstWeekday(double year)
{
    if (!std::isfinite(year) || std::fabs(year) > kMaxYear)
        return 0;
    return weekdayOfJanuaryFirst(int64_t(year));
}

double DW_floor(double value)
{
    double f = std::floor(value);
    const double rest = value - f;
    // With a NaN or an infinity, rest is NaN and both comparisons fail, so f is returned
    // unchanged.
    if (rest < 0 || rest >= 1)
        f += std::floor(rest);
    return f;
}

DW_Time DW_timeNow() { return DW_platform::wallClockSeconds() + DW_TIME_1970; }

void DW_timeBreakDown(DW_Time t, double* year, int32_t* month, int32_t* day, int32_t local,
                      int32_t* hour, int32_t* minute, double* seconds, int32_t* weekday,
                      int32_t* daylight)
{
    // Non-finite or far-out values would reach integer conversions.
    if (!std::isfinite(t) || std::fabs(t) > DW_TIME_LIMIT) {
        zeroOutputs(year, month, day, hour, minute, seconds, weekday, daylight);
        return;
    }
    // Rounding down gives 0 for the first year and -1 for the last year before it. Adding 1 only
    // on the non-negative side therefore never produces year 0. The estimate can miss by a year
    // near January 1, which the loops below correct.
    int64_t estimate = int64_t(std::floor(t / DW_MEAN_YEAR));
    if (estimate >= 0)
        estimate += 1;
    DW_zoneDescription();

    // Times before 1970, and instants the platform cannot convert, go on to the GMT arithmetic
    // even when local is 1. DW_timeComposeDate meets this case when it is handed a small time such
    // as 0.
    if (local == 1 && t >= DW_TIME_1970
        && localBreakDown(t, estimate, year, month, day, hour, minute, seconds, weekday, daylight))
        return;

    const int64_t days = int64_t(std::floor(t / DW_SECONDS_PER_DAY));
    // Day 0 is a Monday, hence the + 1. The second modulo keeps the result in 0-6 for days before
    // year 1: day -1 gives 0, a Sunday.
    if (weekday)
        *weekday = int32_t(((days + 1) % 7 + 7) % 7);
    if (year || month || day) {
        // c is the day offset from January 1 of y. The first loop steps back while the estimate is
        // too late; the second takes off month lengths and can run into the next year if it was
        // too early. For 2024-03-05 c starts at 64, drops to 33 and then 4, leaving month 3 and
        // day 5.
        int64_t y = estimate;
        int64_t c = days - daysBeforeYear64(y);
        while (c < 0) {
            y = skipYearZero(y - 1, -1);
            c = days - daysBeforeYear64(y);
        }
        int32_t m = 1;
        while (c >= monthLength(y, m)) {
            c -= monthLength(y, m);
            if (++m > 12) {
                m = 1;
                y = skipYearZero(y + 1, 1);
            }
        }
        if (year) *year = double(y);
        if (month) *month = m;
        if (day) *day = int32_t(c + 1);
    }
    // When hour and seconds are both wanted, the fields come from one whole second count, so they
    // agree with each other and seconds carries no fraction. Otherwise each field is worked out
    // alone and seconds keeps its fraction. Rounding down rather than truncating keeps the
    // remainders non-negative for times before year 1.
    if (hour && seconds) {
        const int64_t s = int64_t(t - double(days) * DW_SECONDS_PER_DAY);
        *hour = int32_t(s / 3600);
        if (minute) *minute = int32_t((s % 3600) / 60);
        *seconds = double(s % 60);
    } else {
        if (hour) *hour = int32_t(int64_t(t - std::floor(t / 86400.0) * 86400.0) / 3600);
        if (minute) *minute = int32_t(int64_t(t - std::floor(t / 3600.0) * 3600.0) / 60);
        if (seconds) *seconds = t - std::floor(t / 60.0) * 60.0;
    }
    if (daylight)
        *daylight = 0;
}

void DW_timeCompose(DW_Time* time, double year, int32_t month, int32_t day, int32_t zoneKind,
                    int32_t hour, int32_t minute, double seconds, std::ostream* warnings)
{
    if (!time || !validYear(year))
        return;
    int64_t y = int64_t(year);
    int64_t m = month;
    int64_t h = hour;
    int64_t n = minute;
    double s = seconds;

    // Bring hours and minutes into range; what they held beyond it goes into s.
    if (h >= 24 || h <= -1) {
        // The % operator keeps the sign of its left side, so 24 is added and the remainder taken
        // again. Hour 25 becomes 1 with 86400 seconds carried in s; hour -1 becomes 23 with -86400
        // carried.
        const int64_t inRange = (h % 24 + 24) % 24;
        s += double(h - inRange) * 3600.0;
        h = inRange;
    }
    if (n >= 60 || n <= -1) {
        const int64_t inRange = (n % 60 + 60) % 60;
        s += double(n - inRange) * 60.0;
        n = inRange;
    }
    warnAndNormaliseMonth(y, m, day, warnings);
    const int32_t mm = int32_t(m);

    // The day is used as it stands, so January 32 lands on February 1 and day 0 on the last day of
    // the month before.
    double t = (double(day) + daysBeforeMonth64(y, mm) - 1) * DW_SECONDS_PER_DAY
        + double(daysBeforeYear64(y)) * DW_SECONDS_PER_DAY + double(h) * 3600.0 + double(n) * 60.0;

    if (zoneKind == DW_ZONE_LOCAL && y > -2147483646 && y < 2147483646) {
        // Start from the standard offset, then follow the local breakdown until
        // the wall clock matches. In a daylight-saving gap or overlap the
        // correction flips sign: stop there. The step bound is only a guard.
        t -= DW_standardZoneOffset();
        double ly = 0;
        int32_t lm = 0, ld = 0, lh = 0, ln = 0;
        DW_timeBreakDown(t, &ly, &lm, &ld, 1, &lh, &ln, nullptr, nullptr, nullptr);
        // u is the wanted wall clock minus the one shown, in seconds. Seconds take no part in the
        // matching: s, with the carry from hours and minutes, is added after the zone is settled.
        double u = double(n - ln) * 60.0 + double(h - lh) * 3600.0;
        double previous = 0;
        for (int step = 0; u != 0 && step < 64; ++step) {
            double dayCorrection;
            // When the years differ, the two dates are taken as lying on either side of New Year,
            // with December's 31 days between them. Wanting January 1 and seeing December 31 gives
            // 1 - 31 + 31 = 1 day.
            if (ly < double(y))
                dayCorrection = double(day) - ld + 31;
            else if (ly > double(y))
                dayCorrection = double(day) - ld - 31;
            else
                dayCorrection = (double(daysBeforeMonth64(y, mm)) + day)
                    - (double(daysBeforeMonth64(int64_t(ly), lm)) + ld);
            u += dayCorrection * DW_SECONDS_PER_DAY;
            // The stop happens on a turn from forward to backward, so t keeps the forward step. If
            // a one-hour change skips 02:30, the first reading is 03:30, u = -3600 leads to 01:30,
            // u = +3600 leads back to 03:30, and the next -3600 ends the loop there.
            if (u < previous && u == -previous)
                break;
            t += u;
            DW_timeBreakDown(t, &ly, &lm, &ld, 1, &lh, &ln, nullptr, nullptr, nullptr);
            previous = u;
            u = double(n - ln) * 60.0 + double(h - lh) * 3600.0;
        }
    } else if (zoneKind == DW_ZONE_WEST_13H) {
        t -= 46800.0;
    } else if (zoneKind == DW_ZONE_EAST_13H) {
        t += 46800.0;
    }
    *time = t + s;
}

void DW_timeComposeDate(DW_Time* time, double year, int32_t month, int32_t day, int32_t zoneKind,
                        std::ostream* warnings)
{
    if (!time)
        return;
    if (!validYear(year)) {
        *time = 0;
        return;
    }
    if (zoneKind == DW_ZONE_LOCAL) {
        int32_t h = 0, n = 0;
        double s = 0;
        // The old time of day is read in the local zone and composed again with the new date, so
        // it is the wall clock that is kept, not the distance from midnight GMT.
        DW_timeBreakDown(*time, nullptr, nullptr, nullptr, 1, &h, &n, &s, nullptr, nullptr);
        DW_timeCompose(time, year, month, day, DW_ZONE_LOCAL, h, n, s, warnings);
        return;
    }
    int64_t y = int64_t(year);
    int64_t m = month;
    warnAndNormaliseMonth(y, m, day, warnings);
    const double base =
        (double(daysBeforeYear64(y)) + daysBeforeMonth64(y, int32_t(m)) + double(day) - 1) * DW_SECONDS_PER_DAY;
    // The two 13-hour kinds count from midnight of the date and do not use the old time of day.
    // The last branch keeps it, as a remainder that is non-negative even for negative times.
    if (zoneKind == DW_ZONE_WEST_13H)
        *time = base - 46800.0;
    else if (zoneKind == DW_ZONE_EAST_13H)
        *time = base + 133200.0;
    else
        *time = base + (*time - std::floor(*time / DW_SECONDS_PER_DAY) * DW_SECONDS_PER_DAY);
}

namespace {

// Local minus GMT at 00:00 GMT of a day early in the month (the 3rd), read
// from the day, hour and minute the C runtime gives for that instant.
DW_Time offsetAt(int64_t secondsSince1970, bool* daylight)
{
    std::tm tm{};
    *daylight = false;
    if (!DW_platform::localTime(secondsSince1970, &tm))
        return 0;
    *daylight = tm.tm_isdst > 0;
    // Day 3 leaves room for a local date one day earlier or later within the same month. Five
    // hours behind GMT the runtime shows day 2 at 19:00, so -86400 + 68400 = -18000.
    return double(tm.tm_mday - 3) * DW_SECONDS_PER_DAY + tm.tm_hour * 3600.0 + tm.tm_min * 60.0;
}

DW_ZoneDescription* makeZoneDescription()
{
    auto* zone = new DW_ZoneDescription;
    char16_t standardName[128];
    char16_t daylightName[128];
    DW_platform::zoneNames(standardName, daylightName, 128);
    // An empty name from the host means none.
    if (standardName[0])
        zone->standardName = DW_String::fromUtf16(standardName);
    zone->daylightName = daylightName[0] ? DW_String::fromUtf16(daylightName) : zone->standardName;

    bool januaryDaylight = false, julyDaylight = false;
    zone->standardOffset = offsetAt(946857600, &januaryDaylight); // 2000-01-03 00:00:00 GMT
    zone->daylightOffset = offsetAt(962582400, &julyDaylight);    // 2000-07-03 00:00:00 GMT
    // Where daylight saving falls in January (southern zones, or a winter
    // time kept as the daylight one), the samples belong the other way round:
    // each name goes with the offset of its own season.
    if (januaryDaylight && !julyDaylight)
        std::swap(zone->standardOffset, zone->daylightOffset);

    // A zone called GMT that is not at GMT would mislead in log lines.
    const auto isGmt = [](const DW_String& name) { return name.text() && strcasecmp(name.text(), "GMT") == 0; };
    // The standard name is settled before the daylight one, because the daylight branch below may
    // copy it.
    if (isGmt(zone->standardName) && zone->standardOffset != 0) {
        if (zone->daylightName.length() && !isGmt(zone->daylightName)
            && zone->daylightOffset == zone->standardOffset)
            zone->standardName = zone->daylightName;
        else
            zone->standardName = DW_zoneName(zone->standardOffset);
    }
    if (isGmt(zone->daylightName) && zone->daylightOffset != 0) {
        if (zone->standardName.length() && zone->standardOffset == zone->daylightOffset)
            zone->daylightName = zone->standardName;
        else
            zone->daylightName = DW_zoneName(zone->daylightOffset);
    }
    // DW_parseZone moves past a matched name by these lengths, so they must be taken after the
    // last change to the names.
    zone->standardNameLength = zone->standardName.length();
    zone->daylightNameLength = zone->daylightName.length();
    return zone;
}

std::atomic<DW_ZoneDescription*> g_zone{nullptr};
std::atomic<DW_SysTimesAdjuster*> g_adjuster{nullptr};

} // namespace

const DW_ZoneDescription& DW_zoneDescription()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished object. The second load under the lock catches a thread that built it
    // while this one waited. The object is not freed here, so the returned reference stays usable.
    DW_ZoneDescription* zone = g_zone.load(std::memory_order_acquire);
    if (!zone) {
        DW_GlobalLockGuard guard;
        zone = g_zone.load(std::memory_order_acquire);
        if (!zone) {
            zone = makeZoneDescription();
            g_zone.store(zone, std::memory_order_release);
        }
    }
    return *zone;
}

DW_Time DW_standardZoneOffset() { return DW_zoneDescription().standardOffset; }

DW_String DW_zoneName(DW_Time offset)
{
    // Rounds to the nearest minute: 19800 seconds is 330 minutes and prints as GMT+5:30. The size
    // limit below keeps the conversion to int64_t in range.
    const double minutes = std::floor(offset / 60.0 + 0.5);
    if (!std::isfinite(minutes) || minutes == 0 || std::fabs(minutes) > 1e15)
        return DW_String::fromCString("GMT");
    const int64_t m = int64_t(minutes);
    const int64_t a = m < 0 ? -m : m;
    char text[48];
    if (a % 60 != 0)
        snprintf(text, sizeof text, "GMT%c%lld:%02d", m < 0 ? '-' : '+', (long long)(a / 60), int(a % 60));
    else
        snprintf(text, sizeof text, "GMT%c%lld", m < 0 ? '-' : '+', (long long)(a / 60));
    return DW_String::fromCString(text);
}

void DW_writeDateStamp(DW_Time time, std::ostream& out, int32_t local)
{
    double year = 0;
    int32_t month = 0, day = 0;
    DW_timeBreakDown(time, &year, &month, &day, local, nullptr, nullptr, nullptr, nullptr, nullptr);
    out << DW_formatString("%04g/%02d/%02d", year, month, day).text();
}

void DW_writeTimeStamp(DW_Time time, std::ostream& out, int32_t local)
{
    int32_t hour = 0, minute = 0;
    double seconds = 0;
    DW_timeBreakDown(time, nullptr, nullptr, nullptr, local, &hour, &minute, &seconds, nullptr, nullptr);
    // The cast cuts the fraction off, so 59.9 prints as 59 and never as 60.
    out << DW_formatString("%02d:%02d:%02d", hour, minute, int(seconds)).text();
}

// The later initialisers use m_lastTicks and m_rate, so those members must stay declared first.
// The starting offset cancels the current tick count, which makes the clock begin at 0.
DW_SysTimesAdjuster::DW_SysTimesAdjuster()
    : m_lastTicks(DW_platform::tickCount()),
      m_rate(DW_platform::tickRate),
      m_wrapPeriod(4294967296.0 / m_rate),
      m_offset(-m_lastTicks / m_rate)
{
}

// The caller must hold the lock. A wrap is noticed only as a drop between two calls: from
// 2147483640 to -2147483640 the offset grows by 4294967296 ticks' worth of seconds, so the clock
// moves on by 16 ticks. The 64-bit copy keeps ticks + 10 from overflowing.
void DW_SysTimesAdjuster::update()
{
    const int64_t ticks = DW_platform::tickCount();
    if (ticks > m_lastTicks) {
        m_lastTicks = int32_t(ticks);
    } else if (ticks + 10 < m_lastTicks) {
        // The count passed its signed limit; a reading only a few ticks back
        // (another core's count) is ignored so the clock never runs backwards.
        m_offset += m_wrapPeriod;
        m_lastTicks = int32_t(ticks);
    }
}

double DW_SysTimesAdjuster::now()
{
    std::lock_guard<DW_MutexLock> lock(*this);
    update();
    return m_lastTicks / m_rate + m_offset;
}

double DW_monotonicNow()
{
    DW_SysTimesAdjuster* adjuster = g_adjuster.load(std::memory_order_acquire);
    if (!adjuster) {
        DW_GlobalLockGuard guard;
        adjuster = g_adjuster.load(std::memory_order_acquire);
        if (!adjuster) {
            adjuster = new DW_SysTimesAdjuster; // lives until the process ends
            g_adjuster.store(adjuster, std::memory_order_release);
        }
    }
    return adjuster->now();
}

void DW_sleepFor(double seconds)
{
    // Written as a negation so that NaN returns here as well as zero and negative values.
    if (!(seconds > 0))
        return;
    double now = DW_monotonicNow();
    const double end = now + seconds;
    while (end > now) {
        // The wait is rounded down and the clock read again, so waking early only costs another
        // round. Under a millisecond the request is 0 and the loop repeats until end is reached.
        // Waits beyond the 32-bit limit are split over several rounds.
        const double ms = std::floor((end - now) * 1000.0);
        DW_platform::sleepMilliseconds(ms >= 4294967295.0 ? 4294967295u : uint32_t(ms));
        now = DW_monotonicNow();
    }
}
