#include <utility/tests/child_process.h>
#include <utility/dw_time.h>
#include <utility/dw_timeparse.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

DW_Time gmt(double y, int32_t m, int32_t d, int32_t h = 0, int32_t n = 0, double s = 0)
{
    DW_Time t = 0;
    DW_timeCompose(&t, y, m, d, DW_ZONE_GMT, h, n, s, nullptr);
    return t;
}

DW_Time parse(const char* text, int32_t local = 0)
{
    DW_Time t = -12345;
    DW_parseTimeText(&t, text, local);
    return t;
}

TEST(ParseTime, DurationsAndNumbers)
{
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"", 0},
        {"   ", 0},
        {"600", 600},
        {"10 min", 600},
        {"10min", 600},
        {"1.5 h", 5400},
        {"250 ms", 0.25},
        {"2 y", 63113904},
        {"2d", 2},          // the d behind the digits is the parser's exponent letter
        {"2 d", 172800},
        {"2 days", 172800},
        {"3 HOURS", 10800}, // unit words ignore case
        {"10 min ", 10},    // trailing white space: no unit
        {"10 minx", 10},
        {"0x10 s", 16},     // radix prefix
        {"010", 10},        // decimal unless a prefix says otherwise
        {"5 us", 5e-6},
        {"7 ns", 7e-9},
        {"3 ps", 3e-12},
        {"1 secs", 1},
        {"-2 m", -120},
        {"09/1/5", 0},      // the year must take four bytes
        {"2009.5/1/5", 0},
        {"2009/13/5", 0},
        {"2009/0/5", 0},
        {"2009/1", 0},
        {"5:Ja:2009", 5},   // too few month letters: the number
        {"5:Januaryyy:2009", 5},
        {"5:Jax:2009", 5},
        {"5 :Jan:2009", 5}, // the byte before ':' must be a digit
        {"32:Jan:2009", 32},
        {"5:Jan:0", 5},
        {"5:Jan:x", 5},
        {"abc", 0},
        {"Xyz 5 2009", 0},
        {"Jan", 0},
        {"Jan 32 2009", 0},
        {"Jan 0 2009", 0},
        {"Mon,32 Jan 2009 10:00", 0}, // the day is dropped and no month follows the weekday
    };
    for (const Row& r : rows)
        EXPECT_EQ(parse(r.text), r.value) << '"' << r.text << '"';
    EXPECT_NEAR(parse(nullptr), DW_timeNow(), 1.0);
}

TEST(ParseTime, DatesInGmt)
{
    struct Row {
        const char* text;
        DW_Time value;
    };
    const Row rows[] = {
        {"Mon, 05 Jan 2009 10:30:00 GMT", 63366748200.0},
        {"Mon, 05 Jan 2009 10:30:00 +0100", gmt(2009, 1, 5, 9, 30)},
        {"Mon, 05 Jan 2009 10:30:00 PST", gmt(2009, 1, 5, 18, 30)},
        {"Mon, 05 Jan 2009 10:30:00 GMT+05:30", gmt(2009, 1, 5, 5, 0)},
        {"Mon, 05 Jan 2009 10:30:00 -0800 (PS)", gmt(2009, 1, 5, 18, 30)},
        {"mon, 5 jan 2009 10:30:00 GMT", 63366748200.0},
        {"Mon Jan 5 2009 10:30:00", gmt(2009, 1, 5, 10, 30)},
        {"Monday Jan 5 2009 10:30:00", 0}, // a weekday word must end after three letters
        {"Jan 5 2009 10:30:00", gmt(2009, 1, 5, 10, 30)},
        {"Jan 5 10:30:00 2009", gmt(2009, 1, 5, 10, 30)},
        {"Jan 5 10:30:00 EST 2009", gmt(2009, 1, 5, 15, 30)},
        {"Jan 5 10:30:00:250 2009", gmt(2009, 1, 5, 10, 30, 0.25)},
        {"Jan 5 10:30 2009", gmt(2009, 1, 5, 10, 30)},
        {"Jan 5 2009", gmt(2009, 1, 5)},
        {"Feb 29 2021 1:00", gmt(2021, 3, 1, 1)},
        {"2009/1/5", gmt(2009, 1, 5)},
        {"2009/1/5 10:30", gmt(2009, 1, 5, 10, 30)},
        {"2009/1/5 10:30:15.5", gmt(2009, 1, 5, 10, 30, 15.5)},
        {"2009/1/5 3:15pm", gmt(2009, 1, 5, 15, 15)},
        {"2009/1/5 3:15PM", gmt(2009, 1, 5, 15, 15)},
        {"2009/1/5 12:00am", gmt(2009, 1, 5)},
        {"2009/1/5 12:30pm", gmt(2009, 1, 5, 12, 30)},
        {"2009/1/5 24:00", gmt(2009, 1, 5)}, // hour out of range: the date alone
        {"2009/1/5 10:60", gmt(2009, 1, 5)},
        {"2009/1/5 10:30 +0530", gmt(2009, 1, 5, 5, 0)},
        {"2009/1/5 10:30 GMT-8", gmt(2009, 1, 5, 18, 30)},
        {"2009/1/40", gmt(2009, 2, 9)},      // the day runs on into February
        {"5:Jan:2009", gmt(2009, 1, 5, 12)},
        {"5:January:2009", gmt(2009, 1, 5, 12)},
        {"5:SEPT:2009", gmt(2009, 9, 5, 12)},
        {"05:Dec:-5", gmt(-5, 12, 5, 12)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(parse(r.text), r.value) << '"' << r.text << '"';

    // Without a year: this year, or the last one when the month is still ahead.
    double year = 0;
    int32_t month = 0;
    DW_timeBreakDown(DW_timeNow(), &year, &month, nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parse("Jan 5"), gmt(year, 1, 5));
    EXPECT_EQ(parse("Dec 5 10:00"), gmt(month < 12 ? year - 1 : year, 12, 5, 10));
    // A ':' right behind the day: no time part, and so no year either.
    EXPECT_EQ(parse("Jan 5:10:30 2009"), gmt(year, 1, 5));

    // Warnings of the composition reach the caller's stream.
    std::ostringstream warnings;
    DW_Time t = 0;
    DW_parseTime(&t, "2021/2/29 10:00", 0, &warnings);
    EXPECT_EQ(t, gmt(2021, 3, 1, 10));
    EXPECT_EQ(warnings.str(), "Day greater than day in month (will move date to a following month).\n");

    // Far-out years are refused rather than overflowing the calendar; far-out
    // hours and minutes stay finite.
    EXPECT_EQ(parse("Jan 5 99999999999 10:00"), 0);
    EXPECT_TRUE(std::isfinite(parse("Jan 5 2009 1e20:1e30")));
    EXPECT_TRUE(std::isfinite(parse("Jan 5 2009 -1e20:-1e30")));
}

TEST(ParseZone, Forms)
{
    struct Row {
        const char* text;
        double offset;
        int length; // bytes read; 0: no zone
    };
    const Row rows[] = {
        {"GMT", 0, 3},
        {"GMT+05:30", 19800, 9},
        {"GMT +0530", 19800, 9},
        {"+05:30", 19800, 6},
        {"+05:30:15", 19815, 9},
        {"+0530:15", 19800, 5},  // seconds only in the ':' form
        {"+05:3", 18000, 3},     // a ':' without two digits is not consumed
        {"GMT-8", -28800, 5},
        {"GMT+5:30", 0, 4},      // a single hour digit must stand alone: ends behind the sign
        {"-8 x", -28800, 2},
        {"+0100 (CE)", 3600, 10},
        {"-0800 (PST)", -28800, 5},
        {"GMT 5", 0, 3},
        {"GMTX", 0, 0},
        {"EDT", -14400, 3},
        {"EST", -18000, 3},
        {"CDT", -18000, 3},
        {"CST", -21600, 3},
        {"MDT", -21600, 3},
        {"MST", -25200, 3},
        {"PDT", -25200, 3},
        {"PST 2009", -28800, 3},
        {"CET", 0, 3},           // any other three-letter word counts as a zone
        {"pst", 0, 3},           // zone names are case-sensitive
        {"UTC", 0, 3},           // the local zone's own name (TZ=UTC0 here)
        {"CEST", 0, 0},
        {"2009", 0, 0},
        {"", 0, 0},
    };
    for (const Row& r : rows) {
        DW_Time offset = -1;
        const char* end = nullptr;
        DW_parseZone(&offset, r.text, &end);
        EXPECT_EQ(offset, r.offset) << '"' << r.text << '"';
        EXPECT_EQ(end - r.text, r.length) << '"' << r.text << '"';
    }
    DW_Time offset = -1;
    DW_parseZone(&offset, nullptr, nullptr);
    EXPECT_EQ(offset, 0);
}

// --- Forms read in the local zone: a process with a fixed zone rule ---

TEST(ParseTimeLocal, CentralEurope)
{
    const ChildRun run = runThisBinary("ParseTimeLocalChild.CentralEurope", {{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[       OK ] ParseTimeLocalChild.CentralEurope"), std::string::npos) << run.output;
}

TEST(ParseTimeLocalChild, CentralEurope)
{
    if (!inTestChild())
        GTEST_SKIP() << "runs in a child process";
    EXPECT_EQ(parse("Jan 5 10:30:00 2009", 1), parse("Jan 5 2009 10:30:00", 1));
    EXPECT_EQ(parse("Jan 5 10:30:00 2009", 1), gmt(2009, 1, 5, 9, 30));
    EXPECT_EQ(parse("Jul 5 10:30:00 2009", 1), gmt(2009, 7, 5, 8, 30));
    EXPECT_EQ(parse("2009/1/5 3:15pm", 1), gmt(2009, 1, 5, 14, 15));
    EXPECT_EQ(parse("2009/1/5 12:00am", 1), gmt(2009, 1, 4, 23));
    EXPECT_EQ(parse("2009/1/5 24:00", 1), gmt(2009, 1, 4, 23));
    EXPECT_EQ(parse("2009/1/5", 1), gmt(2009, 1, 4, 23));
    EXPECT_EQ(parse("5:Jan:2009", 1), gmt(2009, 1, 5, 11));
    EXPECT_EQ(parse("5:Jul:2009", 1), gmt(2009, 7, 5, 10));
    // Zones named in the text win over the local flag.
    EXPECT_EQ(parse("Jan 5 2009 10:30:00 GMT", 1), gmt(2009, 1, 5, 10, 30));
    EXPECT_EQ(parse("Jan 5 2009 10:30:00 CEST", 1), gmt(2009, 1, 5, 8, 30));
    EXPECT_EQ(parse("Jan 5 2009 10:30:00 CET", 1), gmt(2009, 1, 5, 9, 30));
    // The local flag off reads the same texts in GMT.
    EXPECT_EQ(parse("2009/1/5 3:15pm", 0), gmt(2009, 1, 5, 15, 15));

    DW_Time offset = 0;
    const char* text = "CEST";
    const char* end = text;
    DW_parseZone(&offset, text, &end);
    EXPECT_EQ(offset, 7200);
    EXPECT_EQ(end, text + 4);
    text = "CET";
    DW_parseZone(&offset, text, &end);
    EXPECT_EQ(offset, 3600);
    EXPECT_EQ(end, text + 3);
}

} // namespace
