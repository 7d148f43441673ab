/*
 * Turns text into a DW_Time: calendar dates in several layouts, a bare number of seconds, or a
 * number with a unit. DW_parseTime stores 0 first and then chooses a reader by the first letter or
 * by the character behind the first number. The month-name and slash readers fill a Parsed record,
 * which compose hands to DW_timeCompose or DW_timeComposeDate. DW_parseZone reports through its
 * end pointer whether it consumed a zone. Text that a date reader gives up on leaves the stored 0
 * in place.
 */
#include <utility/dw_timeparse.h>

#include <utility/dw_number.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

// The library's byte classes (white space, digits, letters).
extern const uint32_t DW_charClassTable[256];

namespace {

inline bool isWhite(unsigned char c) { return (DW_charClassTable[c] & 0x21804820u) != 0; }
inline bool isDigit(unsigned char c) { return (DW_charClassTable[c] & 0x00000080u) != 0; }
inline bool isLetter(unsigned char c) { return (DW_charClassTable[c] & 0x06003000u) != 0; }

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

struct Unit {
    const char* word;
    double multiplier;
    double divisor;
};
// A time is number * multiplier / divisor. Small units divide by a whole power of ten, which a
// double holds exactly, while a factor such as 0.001 would already be rounded. "m" stands for
// minutes; months have no entry.
const Unit kUnits[] = {
    {"d", 86400, 1},        {"day", 86400, 1},         {"days", 86400, 1},
    {"h", 3600, 1},         {"hrs", 3600, 1},          {"hour", 3600, 1},
    {"hours", 3600, 1},     {"m", 60, 1},              {"min", 60, 1},
    {"minute", 60, 1},      {"minutes", 60, 1},        {"s", 1, 1},
    {"sec", 1, 1},          {"secs", 1, 1},            {"second", 1, 1},
    {"seconds", 1, 1},      {"ms", 1, 1e3},            {"msec", 1, 1e3},
    {"millisecond", 1, 1e3}, {"milliseconds", 1, 1e3}, {"us", 1, 1e6},
    {"usec", 1, 1e6},       {"usecs", 1, 1e6},         {"microsecond", 1, 1e6},
    {"microseconds", 1, 1e6}, {"ns", 1, 1e9},          {"nsec", 1, 1e9},
    {"nanosecond", 1, 1e9}, {"nanoseconds", 1, 1e9},   {"ps", 1, 1e12},
    {"psec", 1, 1e12},      {"picosecond", 1, 1e12},   {"picoseconds", 1, 1e12},
    {"y", 31556952, 1},     {"yrs", 31556952, 1},      {"year", 31556952, 1},
    {"years", 31556952, 1},
};

struct FixedZone {
    const char* name;
    int32_t offset;
};
// Offsets are local minus GMT in seconds, so EST is -5 * 3600 = -18000.
const FixedZone kFixedZones[] = {
    {"EDT", -14400}, {"EST", -18000}, {"CDT", -18000}, {"CST", -21600},
    {"MDT", -21600}, {"MST", -25200}, {"PDT", -25200}, {"PST", -28800},
};

// Bytes above 127 may be negative as plain char; the cast keeps them valid as indexes into the
// class table.
inline unsigned char at(const char* p, size_t i = 0) { return static_cast<unsigned char>(p[i]); }

const char* skipWhite(const char* p)
{
    while (isWhite(at(p)))
        ++p;
    return p;
}

bool endOrWhite(unsigned char c) { return c == 0 || isWhite(c); }

// Number readers: text the parser cannot read counts as 0.
const char* readDouble(const char* p, double* value, int radix = -10)
{
    *value = 0;
    return DW_parseNumber(p, value, radix);
}

const char* readInt(const char* p, int32_t* value, int radix = -10)
{
    int v = 0;
    const char* end = DW_parseNumber(p, &v, radix);
    *value = v;
    return end;
}

// Index 0-6 of the weekday or 0-11 of the month whose first three letters
// stand at p (case-insensitive), else -1.
int threeLetterIndex(const char* p, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (strncasecmp(p, names[i], 3) == 0)
            return i;
    return -1;
}

bool isLetters(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!isLetter(at(p, i)))
            return false;
    return true;
}

// A missing year is this year, or the last one when the month still lies ahead.
double defaultYear(int32_t month)
{
    double year = 0;
    int32_t currentMonth = 0;
    DW_timeBreakDown(DW_timeNow(), &year, &currentMonth, nullptr, 1, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    // Only months are compared. Read in March, a date in November gets last year, while one later
    // in March gets this year. Going back from year 1 gives -1, since there is no year 0.
    if (currentMonth < month) {
        year -= 1;
        if (year == 0)
            year = -1;
    }
    return year;
}

// Year 0 means that no year was given, and compose then fills it in. Hour and minute are kept as
// doubles because they may come from any number in the text; wholePart cuts them down later.
struct Parsed {
    double year = 0;
    int32_t month = 0;
    int32_t day = 0;
    bool hasTime = false;
    double hour = 0;
    double minute = 0;
    double seconds = 0;
    bool hasZone = false;
    DW_Time zoneOffset = 0;
};

// Whole part of an hour or minute read as a floating value, kept inside the
// 32-bit range the composition takes (a text may hold any number there).
int32_t wholePart(double v)
{
    // Only NaN differs from itself. It and the out-of-range values are handled before the cast,
    // whose result would otherwise be undefined.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

void compose(DW_Time* result, const Parsed& p, int32_t local, std::ostream* warnings)
{
    const double year = p.year == 0 ? defaultYear(p.month) : p.year;
    if (p.hasTime) {
        // A zone in the text overrides local: the fields are composed as GMT and the offset is
        // taken off through the seconds. 10:30 EST has offset -18000, so 18000 seconds are added
        // and the result is 15:30 GMT.
        const int32_t kind = p.hasZone ? DW_ZONE_GMT : local;
        const double seconds = p.hasZone ? p.seconds - p.zoneOffset : p.seconds;
        DW_timeCompose(result, year, p.month, p.day, kind, wholePart(p.hour), wholePart(p.minute), seconds,
                       warnings);
    } else {
        *result = 0;
        // DW_timeComposeDate keeps the time of day of *result, so the 0 just stored means
        // midnight. This holds for local dates too: 0 lies before 1970 and breaks down as 00:00
        // without a zone shift.
        DW_timeComposeDate(result, year, p.month, p.day, local, warnings);
    }
}

// "Mon, 05 Jan 2009 10:30:00 GMT", "Jan 5 10:30:00 2009", "Jan 5 2009" ...
void parseMonthNameDate(DW_Time* result, const char* p, int32_t local, std::ostream* warnings)
{
    int32_t keptDay = 0;
    if (threeLetterIndex(p, kWeekdays, 7) >= 0) {
        if (isWhite(at(p, 3))) {
            p = skipWhite(p + 4);
        } else if (at(p, 3) == ',') {
            // In "Mon, 05 Jan" the day stands before the month, so it is kept for later. If it is
            // out of range, p stays on the weekday and the month test below normally ends the
            // parse.
            int32_t day = 0;
            const char* end = readInt(p + 4, &day, 10);
            if (day >= 1 && day <= 31) {
                keptDay = day;
                p = skipWhite(end);
            }
        }
    }
    const int month = threeLetterIndex(p, kMonths, 12);
    // The month must be exactly three letters followed by white space, so "January 5" returns here
    // with the result still 0.
    if (month < 0 || !isLetters(p, 3) || !isWhite(at(p, 3)))
        return;

    Parsed parsed;
    parsed.month = month + 1;
    p += 4;
    if (keptDay) {
        parsed.day = keptDay;
    } else {
        p = readInt(p, &parsed.day);
        if (parsed.day < 1 || parsed.day > 31)
            return;
    }

    if (*p != ':') {
        bool yearFirst = false;
        double n1 = 0;
        // The character behind the number decides what it was. In "10:30:00 2009" the 10 is
        // followed by a colon and is the hour, with the year read at the end. In "2009 10:30:00"
        // the first number is the year and the second the hour. With no colon behind either, only
        // a date is composed.
        const char* q = readDouble(p, &n1);
        if (*q == ':') {
            parsed.hasTime = true;
            parsed.hour = n1;
        } else {
            yearFirst = true;
            parsed.year = std::trunc(n1);
            double n2 = 0;
            q = readDouble(q, &n2);
            if (*q == ':') {
                parsed.hasTime = true;
                parsed.hour = n2;
            }
        }
        p = q;
        if (parsed.hasTime) {
            p = readDouble(p + 1, &parsed.minute);
            if (*p == ':') {
                p = readDouble(p + 1, &parsed.seconds);
                if (*p == ':') {
                    // A fourth colon field counts milliseconds: 10:30:15:250 gives 15.25 seconds.
                    double milliseconds = 0;
                    p = readDouble(p + 1, &milliseconds);
                    parsed.seconds += milliseconds / 1000.0;
                }
            }
            p = skipWhite(p);
            // An end pointer that has not moved means there was no zone. A zone with offset 0
            // still moves it, so the offset alone could not tell the two apart.
            const char* zoneEnd = p;
            DW_parseZone(&parsed.zoneOffset, p, &zoneEnd);
            parsed.hasZone = zoneEnd != p;
            p = zoneEnd;
            if (!yearFirst) {
                int32_t year = 0;
                // If no year follows, the value stays 0 and compose picks the default year.
                readInt(p, &year);
                parsed.year = year;
            }
        }
    }
    compose(result, parsed, local, warnings);
}

// "2009/1/5 3:15pm GMT": the year must be written with four bytes.
void parseSlashDate(DW_Time* result, double year, const char* p, int32_t local, std::ostream* warnings)
{
    Parsed parsed;
    parsed.year = year;
    p = readInt(p + 1, &parsed.month);
    if (*p != '/' || parsed.month < 1 || parsed.month > 12)
        return;
    p = readInt(p + 1, &parsed.day);

    int32_t hour = 0;
    const char* q = readInt(p, &hour);
    // If what follows the day is not a valid hour with a colon, the text still counts as a date,
    // without a time of day.
    if (*q == ':' && hour >= 0 && hour <= 23) {
        int32_t minute = 0;
        q = readInt(q + 1, &minute);
        if (minute <= 59) {
            parsed.hasTime = true;
            parsed.minute = minute;
            if (*q == ':')
                q = readDouble(q + 1, &parsed.seconds);
            // Setting bit 0x20 folds ASCII capitals to small letters. 12am becomes hour 0, 12pm
            // stays 12 and 3pm becomes 15.
            if ((at(q) | 0x20) == 'a' && (at(q, 1) | 0x20) == 'm') {
                if (hour == 12)
                    hour = 0;
                q += 2;
            } else if ((at(q) | 0x20) == 'p' && (at(q, 1) | 0x20) == 'm') {
                if (hour < 12)
                    hour += 12;
                q += 2;
            }
            parsed.hour = hour;
            q = skipWhite(q);
            const char* zoneEnd = q;
            DW_parseZone(&parsed.zoneOffset, q, &zoneEnd);
            parsed.hasZone = zoneEnd != q;
        }
    }
    compose(result, parsed, local, warnings);
}

// "5:Jan:2009": noon of that day. Returns false when the text is not of this form.
bool parseDayMonthYear(DW_Time* result, double day, const char* p, int32_t local, std::ostream* warnings)
{
    // The range test must come first. Text that starts with the colon has no number, so day is 0
    // and the byte before p, which would lie ahead of the text, is not read.
    if (day < 1 || day > 31 || !isDigit(at(p, -1)))
        return false;
    const char* letters = p + 1;
    size_t n = 0;
    while (isLetter(at(letters, n)))
        ++n;
    if (n < 3 || n > 9 || letters[n] != ':')
        return false;
    const char* yearText = letters + n + 1;
    if (!isDigit(at(yearText)) && *yearText != '-')
        return false;
    int32_t year = 0;
    readInt(yearText, &year, 10);
    if (year == 0)
        return false;
    for (int m = 0; m < 12; ++m) {
        // Any beginning of a month name with at least three letters matches, so "Sep", "Sept" and
        // "September" all give month 9.
        if (strlen(kMonths[m]) >= n && strncasecmp(letters, kMonths[m], n) == 0) {
            *result = 43200;
            // The 43200 just stored is twelve hours, and DW_timeComposeDate carries it over as the
            // time of day.
            DW_timeComposeDate(result, year, m + 1, int32_t(day), local, warnings);
            return true;
        }
    }
    return false;
}

// Numeric zone offset behind its sign: "5", "05", "0530", "05:30", "05:30:15".
const char* parseNumericOffset(const char* p, int sign, DW_Time* offset)
{
    // The caller has checked that p stands on a digit, which signAndDigit ensures. "0530" gives
    // 18000 + 1800 = 19800. Seconds are read only in the form with colons, so "05:30:15" gives
    // 19815.
    int32_t seconds = 0;
    const char* end;
    if (isDigit(at(p)) && !isDigit(at(p, 1))) {
        if (!endOrWhite(at(p, 1)))
            return p; // a single hour digit must stand alone: offset 0
        seconds = (at(p) - '0') * 3600;
        end = p + 1;
    } else {
        seconds = ((at(p) - '0') * 10 + (at(p, 1) - '0')) * 3600;
        end = p + 2;
        const bool colon = *end == ':';
        const char* m = colon ? end + 1 : end;
        if (isDigit(at(m)) && isDigit(at(m, 1))) {
            seconds += ((at(m) - '0') * 10 + (at(m, 1) - '0')) * 60;
            end = m + 2;
            if (colon && *end == ':' && isDigit(at(end, 1)) && isDigit(at(end, 2))) {
                seconds += (at(end, 1) - '0') * 10 + (at(end, 2) - '0');
                end += 3;
            }
        }
    }
    *offset = sign * seconds;
    // "+0100 (CE)": a short zone comment behind the offset.
    if (end[0] == ' ' && end[1] == '(' && isLetter(at(end, 2)) && isLetter(at(end, 3)) && end[4] == ')')
        end += 5;
    return end;
}

bool signAndDigit(const char* p) { return (*p == '+' || *p == '-') && isDigit(at(p, 1)); }

} // namespace

void DW_parseZone(DW_Time* offset, const char* text, const char** end)
{
    DW_Time value = 0;
    const char* stop = text;
    const DW_ZoneDescription& zone = DW_zoneDescription();
    if (text) {
        // The name must end at white space or at the end of the text, so a zone name that merely
        // begins a longer word does not match.
        const auto nameAt = [text](const DW_String& name) {
            return name.length() && strncmp(text, name.text(), name.length()) == 0
                && endOrWhite(at(text, name.length()));
        };
        // GMT is tested before the host's own names, so a number behind it is read as its offset.
        // One white-space character may stand before the sign.
        if (strncmp(text, "GMT", 3) == 0 && !isLetter(at(text, 3))) {
            const char* p = text + 3;
            if (isWhite(at(p)))
                ++p;
            if (signAndDigit(p))
                stop = parseNumericOffset(p + 1, *p == '-' ? -1 : 1, &value);
            else
                stop = text + 3;
        } else if (nameAt(zone.standardName)) {
            value = zone.standardOffset;
            stop = text + zone.standardNameLength;
        } else if (nameAt(zone.daylightName)) {
            value = zone.daylightOffset;
            stop = text + zone.daylightNameLength;
        } else if (isLetters(text, 3) && endOrWhite(at(text, 3))) {
            // Any three letters standing alone count as a zone. A name missing from the table is
            // consumed with offset 0, so callers treat the time as GMT.
            for (const FixedZone& fixed : kFixedZones)
                if (strncmp(text, fixed.name, 3) == 0)
                    value = fixed.offset;
            stop = text + 3;
        } else if (signAndDigit(text)) {
            stop = parseNumericOffset(text + 1, *text == '-' ? -1 : 1, &value);
        }
    }
    if (offset)
        *offset = value;
    if (end)
        *end = stop;
}

void DW_parseTime(DW_Time* result, const char* text, int32_t local, std::ostream* warnings)
{
    if (!result)
        return;
    *result = 0;
    if (!text) {
        *result = DW_timeNow();
        return;
    }
    const char* p = skipWhite(text);
    if (isLetter(at(p))) {
        parseMonthNameDate(result, p, local, warnings);
        return;
    }

    double n = 0;
    const char* numberEnd = readDouble(p, &n);
    const char* q = skipWhite(numberEnd);
    switch (*q) {
    case '/':
        // Requires a whole number taking up exactly four characters, so "09/1/5" leaves the result
        // at 0.
        if (numberEnd - p == 4 && n == std::floor(n))
            parseSlashDate(result, n, q, local, warnings);
        return;
    case ':':
        // When the text is not a day, month and year, the number before the colon is taken as
        // plain seconds: "12:30" gives 12.
        if (!parseDayMonthYear(result, n, q, local, warnings))
            *result = n;
        return;
    default:
        break;
    }
    *result = n;
    if (*q == 0)
        return;
    // The rest of the text must equal a unit word, ignoring case: "1.5 hours" gives 5400. With an
    // unknown word, or more text behind the unit, the number already stored stands as seconds.
    for (const Unit& unit : kUnits) {
        if (strcasecmp(q, unit.word) == 0) {
            *result = n * unit.multiplier / unit.divisor;
            return;
        }
    }
}

void DW_parseTimeText(DW_Time* result, const char* text, int32_t local)
{
    DW_parseTime(result, text, local, nullptr);
}
