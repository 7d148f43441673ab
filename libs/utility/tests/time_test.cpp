#include <utility/tests/child_process.h>
#include <utility/dw_time.h>
#include <utility/dw_timeparse.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <sstream>

namespace {

struct Fields {
    double year = -99;
    int32_t month = -99, day = -99, hour = -99, minute = -99, weekday = -99, daylight = -99;
    double seconds = -99;
};

Fields breakDown(DW_Time t, int32_t local)
{
    Fields f;
    DW_timeBreakDown(t, &f.year, &f.month, &f.day, local, &f.hour, &f.minute, &f.seconds, &f.weekday,
                     &f.daylight);
    return f;
}

DW_Time compose(double y, int32_t m, int32_t d, int32_t h = 0, int32_t n = 0, double s = 0,
                int32_t kind = DW_ZONE_GMT, std::ostream* warnings = nullptr)
{
    DW_Time t = 0;
    DW_timeCompose(&t, y, m, d, kind, h, n, s, warnings);
    return t;
}

// Independent reference for the proleptic Gregorian calendar (days since
// 1970-01-01), used to check breakdowns of positive years.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

const int64_t kDaysToYearOne = -daysFromCivil(1, 1, 1);

TEST(Calendar, LeapYearsDaysAndWeekdays)
{
    struct Row {
        int32_t year;
        bool leap;
    };
    for (Row r : {Row{1900, false}, Row{2000, true}, Row{-4, true}, Row{2024, true}, Row{2023, false},
                  Row{2100, false}, Row{-100, false}, Row{-400, true}, Row{0, true}}) {
        EXPECT_EQ(DW_isLeapYear(r.year), r.leap) << r.year;
        EXPECT_EQ(DW_isLeapYear(double(r.year)), r.leap) << r.year;
    }
    // The floating form reduces large years modulo 400 first.
    EXPECT_TRUE(DW_isLeapYear(2400.0));
    EXPECT_FALSE(DW_isLeapYear(2500.0));
    EXPECT_TRUE(DW_isLeapYear(1e9));
    EXPECT_FALSE(DW_isLeapYear(std::numeric_limits<double>::quiet_NaN()));

    EXPECT_EQ(DW_daysBeforeYear(1), 0);
    EXPECT_EQ(DW_daysBeforeYear(2), 365);
    EXPECT_EQ(DW_daysBeforeYear(2001), 730485);
    EXPECT_EQ(DW_daysBeforeYear(-1), -365);
    EXPECT_EQ(DW_daysBeforeYear(-4), -1461);
    EXPECT_EQ(DW_daysBeforeYear(2001.0), 730485.0);
    EXPECT_EQ(DW_daysBeforeMonth(2000, 3), 60);
    EXPECT_EQ(DW_daysBeforeMonth(2001, 3), 59);
    EXPECT_EQ(DW_daysBeforeMonth(2001, 13), 0); // outside the table: no read past it

    EXPECT_EQ(DW_januaryFirstWeekday(1), 1);
    EXPECT_EQ(DW_januaryFirstWeekday(2000), 6);
    EXPECT_EQ(DW_januaryFirstWeekday(2024), 1);
    EXPECT_EQ(DW_januaryFirstWeekday(2038), 5);
    EXPECT_EQ(DW_januaryFirstWeekday(2438.0), 5);
    EXPECT_EQ(DW_januaryFirstWeekday(1e9), DW_januaryFirstWeekday(int32_t(1000000000)));

    EXPECT_EQ(DW_floor(-0.5), -1.0);
    EXPECT_EQ(DW_floor(2.0), 2.0);
    // -1e-300 - (-1) rounds to 1, outside [0, 1): the remainder's floor is added once more.
    EXPECT_EQ(DW_floor(-1e-300), 0.0);
}

TEST(BreakDown, FixedRowsInGmt)
{
    Fields f = breakDown(0, 0);
    EXPECT_EQ(f.year, 1);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.weekday, 1);
    EXPECT_EQ(f.daylight, 0);

    f = breakDown(63082281600.0, 0);
    EXPECT_EQ(f.year, 2000);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.weekday, 6);

    // One second before the epoch is the last second of year -1 (no year 0).
    f = breakDown(-1, 0);
    EXPECT_EQ(f.year, -1);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.day, 31);
    EXPECT_EQ(f.hour, 23);
    EXPECT_EQ(f.minute, 59);
    EXPECT_EQ(f.seconds, 59);
    EXPECT_EQ(f.weekday, 0);

    // Hour and seconds together give whole seconds; seconds alone keep the fraction.
    f = breakDown(63845226307.9, 0);
    EXPECT_EQ(f.hour, 9);
    EXPECT_EQ(f.minute, 5);
    EXPECT_EQ(f.seconds, 7);
    double seconds = 0;
    int32_t minute = 0;
    DW_timeBreakDown(63845226307.5, nullptr, nullptr, nullptr, 0, nullptr, &minute, &seconds, nullptr, nullptr);
    EXPECT_EQ(minute, 5);
    EXPECT_DOUBLE_EQ(seconds, 7.5);
}

TEST(BreakDown, NonFiniteAndFarOutTimesGiveZeroFields)
{
    for (double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300, -1e20, DW_TIME_LIMIT * 1.01}) {
        for (int32_t local : {0, 1}) {
            const Fields f = breakDown(t, local);
            EXPECT_EQ(f.year, 0) << t;
            EXPECT_EQ(f.month, 0) << t;
            EXPECT_EQ(f.day, 0) << t;
            EXPECT_EQ(f.hour, 0) << t;
            EXPECT_EQ(f.seconds, 0) << t;
            EXPECT_EQ(f.weekday, 0) << t;
        }
    }
    // Just inside the limit the year still fits in 32 bits.
    const Fields f = breakDown(DW_TIME_LIMIT, 0);
    EXPECT_GT(f.year, 2.1e9);
    EXPECT_LE(f.year, 2147483647.0);
    EXPECT_GE(f.month, 1);
}

TEST(BreakDown, GmtRoundTripAgainstAnIndependentCalendar)
{
    std::mt19937_64 random(20240305);
    std::uniform_int_distribution<int64_t> pick(0, 400000000000LL - 1);
    for (int i = 0; i < 100000; ++i) {
        const DW_Time t = double(pick(random));
        const Fields f = breakDown(t, 0);
        const int64_t days = int64_t(t) / 86400;
        ASSERT_EQ(daysFromCivil(int64_t(f.year), unsigned(f.month), unsigned(f.day)) + kDaysToYearOne, days) << t;
        ASSERT_EQ(f.weekday, (days + 1) % 7) << t;
        ASSERT_EQ(compose(f.year, f.month, f.day, f.hour, f.minute, f.seconds), t) << t;
    }
    // Negative times: composing the breakdown gives the value back as well.
    std::uniform_int_distribution<int64_t> pickNegative(-400000000000LL, -1);
    for (int i = 0; i < 20000; ++i) {
        const DW_Time t = double(pickNegative(random));
        const Fields f = breakDown(t, 0);
        ASSERT_NE(f.year, 0) << t;
        ASSERT_EQ(compose(f.year, f.month, f.day, f.hour, f.minute, f.seconds), t) << t;
    }
}

TEST(Compose, WarningsAndCarries)
{
    struct Row {
        double year;
        int32_t month, day, hour, minute;
        DW_Time expected;
        const char* warning;
    };
    const Row rows[] = {
        {2021, 2, 29, 0, 0, 63750153600.0, "Day greater than day in month (will move date to a following month).\n"},
        {2020, 13, 1, 0, 0, 63745056000.0,
         "Month 13 should be less than or equal to 12 (will date to a following year).\n"},
        {2020, 0, 1, 0, 0, 63710755200.0, "Month 0 should be at least 1 (will move date to a previous year).\n"},
        {2021, 3, 0, 0, 0, 63750153600.0 - 86400, "Day 0 should be at least 1 (will move date to a previous month).\n"},
        {2021, 2, 28, 25, 0, 63750153600.0 + 3600, ""},
        {2021, 3, 1, -1, 0, 63750153600.0 - 3600, ""},
        {2021, 3, 1, 0, 61, 63750153600.0 + 3660, ""},
        {2021, 3, 1, 0, -1, 63750153600.0 - 60, ""},
        {2020, -12, 1, 0, 0, compose(2018, 12, 1), "Month -12 should be at least 1 (will move date to a previous year).\n"},
        {2020, 25, 1, 0, 0, compose(2022, 1, 1),
         "Month 25 should be less than or equal to 12 (will date to a following year).\n"},
    };
    for (const Row& r : rows) {
        std::ostringstream warnings;
        EXPECT_EQ(compose(r.year, r.month, r.day, r.hour, r.minute, 0, DW_ZONE_GMT, &warnings), r.expected)
            << r.year << "-" << r.month << "-" << r.day << " " << r.hour << ":" << r.minute;
        EXPECT_EQ(warnings.str(), r.warning);
    }
    // At most one warning: the month one wins over the day one.
    std::ostringstream warnings;
    compose(2021, 14, 40, 0, 0, 0, DW_ZONE_GMT, &warnings);
    EXPECT_EQ(warnings.str(), "Month 14 should be less than or equal to 12 (will date to a following year).\n");

    // Hour 25 is 01:00 of the next day; -1 is 23:00 of the day before.
    Fields f = breakDown(compose(2021, 2, 28, 25), 0);
    EXPECT_EQ(f.month, 3);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.hour, 1);
    f = breakDown(compose(2021, 3, 1, -1), 0);
    EXPECT_EQ(f.month, 2);
    EXPECT_EQ(f.day, 28);
    EXPECT_EQ(f.hour, 23);

    // Fractional seconds are kept.
    EXPECT_EQ(compose(2021, 3, 1, 0, 0, 1.25), 63750153601.25);
}

TEST(Compose, YearZeroZoneKindsAndOutOfRangeInput)
{
    DW_Time t = 1234.5;
    DW_timeCompose(&t, 0, 5, 5, DW_ZONE_GMT, 1, 1, 1, nullptr);
    EXPECT_EQ(t, 1234.5);
    DW_timeComposeDate(&t, 0, 5, 5, DW_ZONE_GMT, nullptr);
    EXPECT_EQ(t, 0);

    // Out of the 32-bit range or not finite: treated like a missing year.
    t = 7;
    DW_timeCompose(&t, 1e12, 1, 1, DW_ZONE_GMT, 0, 0, 0, nullptr);
    DW_timeCompose(&t, std::numeric_limits<double>::quiet_NaN(), 1, 1, DW_ZONE_GMT, 0, 0, 0, nullptr);
    EXPECT_EQ(t, 7);
    // Extreme months and hours do not overflow.
    DW_timeCompose(&t, 2000, INT_MIN, 1, DW_ZONE_GMT, INT_MIN, INT_MAX, 0, nullptr);
    EXPECT_TRUE(std::isfinite(t));

    const DW_Time day = 63750153600.0; // 2021-03-01
    EXPECT_EQ(compose(2021, 3, 1, 0, 0, 0, DW_ZONE_WEST_13H), day - 46800);
    EXPECT_EQ(compose(2021, 3, 1, 0, 0, 0, DW_ZONE_EAST_13H), day + 46800);

    // The date form keeps the GMT time of day of the value passed in.
    t = 5000.25;
    DW_timeComposeDate(&t, 2021, 3, 1, DW_ZONE_GMT, nullptr);
    EXPECT_EQ(t, day + 5000.25);
    t = 5000.25;
    DW_timeComposeDate(&t, 2021, 3, 1, DW_ZONE_WEST_13H, nullptr);
    EXPECT_EQ(t, day - 46800);
    DW_timeComposeDate(&t, 2021, 3, 1, DW_ZONE_EAST_13H, nullptr);
    EXPECT_EQ(t, day + 133200);
    std::ostringstream warnings;
    DW_timeComposeDate(&t, 2021, 2, 29, DW_ZONE_GMT, &warnings);
    EXPECT_EQ(warnings.str(), "Day greater than day in month (will move date to a following month).\n");

    // Moving across the missing year 0 steps from year 1 to year -1.
    const Fields f = breakDown(compose(1, 0, 1), 0);
    EXPECT_EQ(f.year, -1);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.day, 1);
}

TEST(ZoneName, FixedOffsets)
{
    struct Row {
        double offset;
        const char* name;
    };
    for (Row r : {Row{0, "GMT"}, Row{3600, "GMT+1"}, Row{-16200, "GMT-4:30"}, Row{19800, "GMT+5:30"},
                  Row{-3600, "GMT-1"}, Row{29, "GMT"}, Row{31, "GMT+0:01"}, Row{46800, "GMT+13"},
                  Row{std::numeric_limits<double>::quiet_NaN(), "GMT"}}) {
        EXPECT_STREQ(DW_zoneName(r.offset).text(), r.name) << r.offset;
    }
}

TEST(Stamps, DateAndTime)
{
    std::ostringstream out;
    DW_writeDateStamp(63845226307.9, out, 0);
    out << ' ';
    DW_writeTimeStamp(63845226307.9, out, 0);
    EXPECT_EQ(out.str(), "2024/03/05 09:05:07");
}

TEST(Clock, NowSleepAndMonotonic)
{
    const double expected = double(time(nullptr)) + DW_TIME_1970;
    EXPECT_NEAR(DW_timeNow(), expected, 2.0);

    const double before = DW_monotonicNow();
    DW_sleepFor(0);
    DW_sleepFor(-1);
    DW_sleepFor(std::numeric_limits<double>::quiet_NaN());
    // Returning at once: far below any real sleep.
    EXPECT_LT(DW_monotonicNow() - before, 1.0);
    DW_sleepFor(0.05);
    const double after = DW_monotonicNow();
    EXPECT_GE(after - before, 0.05);
    EXPECT_GE(DW_monotonicNow(), after);
}

// --- The local zone: each setting in a process of its own ---

void expectChildPasses(const char* test, const char* tz)
{
    const ChildRun run = runThisBinary(std::string("LocalZoneChild.") + test, {{"TZ", tz}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("[       OK ] LocalZoneChild.") + test), std::string::npos) << run.output;
}

TEST(LocalZone, CentralEurope) { expectChildPasses("CentralEurope", "CET-1CEST,M3.5.0,M10.5.0/3"); }
TEST(LocalZone, India) { expectChildPasses("India", "IST-5:30"); }
TEST(LocalZone, MisleadingGmtName) { expectChildPasses("MisleadingGmtName", "GMT-1"); }
TEST(LocalZone, DaylightSavingInJanuary)
{
    expectChildPasses("SouthernSummer", "AEST-10AEDT,M10.1.0,M4.1.0/3");
    expectChildPasses("WinterAsDaylight", "IST-1GMT0,M10.5.0,M3.5.0/1");
}

TEST(LocalZoneChild, CentralEurope)
{
    if (!inTestChild())
        GTEST_SKIP() << "runs in a child process";
    const DW_ZoneDescription& zone = DW_zoneDescription();
    EXPECT_STREQ(zone.standardName.text(), "CET");
    EXPECT_STREQ(zone.daylightName.text(), "CEST");
    EXPECT_EQ(zone.standardNameLength, 3u);
    EXPECT_EQ(zone.daylightNameLength, 4u);
    EXPECT_EQ(zone.standardOffset, 3600);
    EXPECT_EQ(zone.daylightOffset, 7200);
    EXPECT_EQ(DW_standardZoneOffset(), 3600);

    // 23:30 local in summer is 21:30 GMT; the date runs back over midnight.
    EXPECT_EQ(compose(2021, 7, 15, 23, 30, 0, DW_ZONE_LOCAL), compose(2021, 7, 15, 21, 30));
    EXPECT_EQ(compose(2021, 6, 30, 23, 30, 0, DW_ZONE_LOCAL), compose(2021, 6, 30, 21, 30));
    EXPECT_EQ(compose(2021, 1, 1, 0, 30, 0, DW_ZONE_LOCAL), compose(2020, 12, 31, 23, 30));
    EXPECT_EQ(compose(2021, 7, 15, 12, 0, 12.5, DW_ZONE_LOCAL), compose(2021, 7, 15, 10, 0, 12.5));

    // The spring gap (02:30 does not exist) and the autumn overlap (02:30
    // twice) end with one of the neighbouring instants.
    const DW_Time gap = compose(2021, 3, 28, 2, 30, 0, DW_ZONE_LOCAL);
    EXPECT_TRUE(gap == compose(2021, 3, 28, 0, 30) || gap == compose(2021, 3, 28, 1, 30)) << gap;
    const DW_Time overlap = compose(2021, 10, 31, 2, 30, 0, DW_ZONE_LOCAL);
    EXPECT_TRUE(overlap == compose(2021, 10, 31, 0, 30) || overlap == compose(2021, 10, 31, 1, 30)) << overlap;

    // Local breakdown, before and after 2038 (through the same-calendar year).
    Fields f = breakDown(compose(2021, 7, 15, 21, 30), 1);
    EXPECT_EQ(f.year, 2021);
    EXPECT_EQ(f.day, 15);
    EXPECT_EQ(f.hour, 23);
    EXPECT_EQ(f.daylight, 1);
    f = breakDown(compose(2100, 7, 4, 12, 0, 7.25), 1);
    EXPECT_EQ(f.year, 2100);
    EXPECT_EQ(f.month, 7);
    EXPECT_EQ(f.day, 4);
    EXPECT_EQ(f.hour, 14);
    EXPECT_EQ(f.daylight, 1);
    EXPECT_DOUBLE_EQ(f.seconds, 7.25);
    EXPECT_EQ(f.weekday, breakDown(compose(2100, 7, 4, 12), 0).weekday);
    f = breakDown(compose(2100, 12, 31, 23, 30), 1);
    EXPECT_EQ(f.year, 2101);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.hour, 0);
    EXPECT_EQ(f.daylight, 0);

    // Against the C runtime's own 64-bit conversion, far past 2038.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> pick(int64_t(DW_TIME_2038), int64_t(compose(2400, 1, 1)));
    for (int i = 0; i < 2000; ++i) {
        const DW_Time t = double(pick(random));
        const time_t unix = time_t(t - DW_TIME_1970);
        std::tm tm{};
        ASSERT_TRUE(localtime_r(&unix, &tm));
        f = breakDown(t, 1);
        ASSERT_EQ(f.year, 1900 + tm.tm_year) << t;
        ASSERT_EQ(f.month, tm.tm_mon + 1) << t;
        ASSERT_EQ(f.day, tm.tm_mday) << t;
        ASSERT_EQ(f.hour, tm.tm_hour) << t;
        ASSERT_EQ(f.weekday, tm.tm_wday) << t;
    }

    // Times before 1970 break down in GMT even with the local flag.
    f = breakDown(compose(1960, 7, 1, 12), 1);
    EXPECT_EQ(f.hour, 12);
    EXPECT_EQ(f.daylight, 0);

    std::ostringstream out;
    DW_writeTimeStamp(compose(2024, 3, 5, 9, 5, 7.9), out, 1);
    EXPECT_EQ(out.str(), "10:05:07");
}

TEST(LocalZoneChild, India)
{
    if (!inTestChild())
        GTEST_SKIP() << "runs in a child process";
    const DW_ZoneDescription& zone = DW_zoneDescription();
    EXPECT_STREQ(zone.standardName.text(), "IST");
    EXPECT_STREQ(zone.daylightName.text(), "IST");
    EXPECT_EQ(zone.standardOffset, 19800);
    EXPECT_EQ(zone.daylightOffset, 19800);
    EXPECT_EQ(compose(2021, 1, 1, 5, 30, 0, DW_ZONE_LOCAL), compose(2021, 1, 1));
    EXPECT_EQ(compose(2021, 1, 1, 0, 0, 0, DW_ZONE_LOCAL), compose(2020, 12, 31, 18, 30));
    const Fields f = breakDown(compose(2050, 6, 1, 20), 1);
    EXPECT_EQ(f.year, 2050);
    EXPECT_EQ(f.month, 6);
    EXPECT_EQ(f.day, 2);
    EXPECT_EQ(f.hour, 1);
    EXPECT_EQ(f.minute, 30);
}

TEST(LocalZoneChild, MisleadingGmtName)
{
    if (!inTestChild())
        GTEST_SKIP() << "runs in a child process";
    // A zone called GMT one hour east of it is renamed after its offset.
    const DW_ZoneDescription& zone = DW_zoneDescription();
    EXPECT_STREQ(zone.standardName.text(), "GMT+1");
    EXPECT_STREQ(zone.daylightName.text(), "GMT+1");
    EXPECT_EQ(zone.standardOffset, 3600);
    EXPECT_EQ(zone.standardNameLength, 5u);
}

// Summer time from October to April: each name keeps the offset of its own
// season, so a text naming the standard zone reads with the standard offset.
TEST(LocalZoneChild, SouthernSummer)
{
    if (!inTestChild())
        GTEST_SKIP() << "runs in a child process";
    const DW_ZoneDescription& zone = DW_zoneDescription();
    EXPECT_STREQ(zone.standardName.text(), "AEST");
    EXPECT_STREQ(zone.daylightName.text(), "AEDT");
    EXPECT_EQ(zone.standardOffset, 36000);
    EXPECT_EQ(zone.daylightOffset, 39600);
    DW_Time offset = 0;
    DW_parseZone(&offset, "AEST", nullptr);
    EXPECT_EQ(offset, 36000);
    DW_parseZone(&offset, "AEDT", nullptr);
    EXPECT_EQ(offset, 39600);
    EXPECT_EQ(compose(2021, 7, 15, 23, 30, 0, DW_ZONE_LOCAL), compose(2021, 7, 15, 13, 30));
    EXPECT_EQ(compose(2021, 1, 15, 23, 30, 0, DW_ZONE_LOCAL), compose(2021, 1, 15, 12, 30));
    // The standard offset puts the first guess into the next year: the
    // correction steps back over New Year by one day.
    EXPECT_EQ(compose(2020, 12, 31, 23, 30, 0, DW_ZONE_LOCAL), compose(2020, 12, 31, 12, 30));
}

// The standard time is the summer one (+1) and the "daylight" one the winter
// time at GMT.
TEST(LocalZoneChild, WinterAsDaylight)
{
    if (!inTestChild())
        GTEST_SKIP() << "runs in a child process";
    const DW_ZoneDescription& zone = DW_zoneDescription();
    EXPECT_STREQ(zone.standardName.text(), "IST");
    EXPECT_STREQ(zone.daylightName.text(), "GMT");
    EXPECT_EQ(zone.standardOffset, 3600);
    EXPECT_EQ(zone.daylightOffset, 0);
    EXPECT_EQ(compose(2021, 7, 15, 23, 30, 0, DW_ZONE_LOCAL), compose(2021, 7, 15, 22, 30));
    EXPECT_EQ(compose(2021, 1, 15, 23, 30, 0, DW_ZONE_LOCAL), compose(2021, 1, 15, 23, 30));
    // The standard offset puts the first guess into the previous year: the
    // correction steps forward over New Year by one day.
    EXPECT_EQ(compose(2021, 1, 1, 0, 30, 0, DW_ZONE_LOCAL), compose(2021, 1, 1, 0, 30));
}

} // namespace
