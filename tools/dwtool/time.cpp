// dwtool: time values, time texts, text conversions, the version registry
// and the exit watchdog from the shell.
//   dwtool time T [local]                 breakdown: YYYY-MM-DD hh:mm:ss wd=N [dst=N]
//   dwtool compose Y M D h m s [gmt|local|west13|east13]   value (warnings on stderr)
//   dwtool zone                           standard and daylight names and offsets
//   dwtool zone-name OFFSET               GMT+5:30 and friends
//   dwtool stamp [T]                      local date and time stamps (now by default)
//   dwtool parse-time TEXT [gmt]          value of a time text (local zone unless gmt)
//   dwtool parse-zone TEXT                offset and bytes read
//   dwtool to-ascii TEXT                  ASCII form of a UTF-8 text
//   dwtool utf16 HEX...                   UTF-8 of UTF-16 units (hex), and its length
//   dwtool versions                       version records, newest first
//   dwtool exit CODE MESSAGE              ends the process through the watchdog
//   dwtool sleep SECONDS                  sleeps, prints the monotonic time it took
//   dwtool demo

#include <tools/dwtool/subtools.h>
#include <utility/dw_exit.h>
#include <utility/dw_string.h>
#include <utility/dw_textconv.h>
#include <utility/dw_time.h>
#include <utility/dw_timeparse.h>
#include <utility/dw_startup.h>
#include <version/dw_version.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: dwtool time T [local]\n"
                 "       dwtool compose Y M D h m s [gmt|local|west13|east13]\n"
                 "       dwtool zone\n"
                 "       dwtool zone-name OFFSET\n"
                 "       dwtool stamp [T]\n"
                 "       dwtool parse-time TEXT [gmt]\n"
                 "       dwtool parse-zone TEXT\n"
                 "       dwtool to-ascii TEXT\n"
                 "       dwtool utf16 HEX...\n"
                 "       dwtool versions\n"
                 "       dwtool exit CODE MESSAGE\n"
                 "       dwtool sleep SECONDS\n"
                 "       dwtool demo\n");
    return 2;
}

std::string number(double v)
{
    char text[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e17)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string breakdown(DW_Time t, int local)
{
    double year = 0, seconds = 0;
    int32_t month = 0, day = 0, hour = 0, minute = 0, weekday = 0, daylight = 0;
    DW_timeBreakDown(t, &year, &month, &day, local, &hour, &minute, &seconds, &weekday, &daylight);
    char text[128];
    // int() drops the fraction instead of rounding it, so 59.9 seconds print as 59 and the field
    // cannot reach 60 by rounding.
    std::snprintf(text, sizeof text, "%04.0f-%02d-%02d %02d:%02d:%02d wd=%d", year, month, day, hour, minute,
                  int(seconds), weekday);
    std::string s = text;
    if (local == 1)
        s += " dst=" + std::to_string(daylight);
    return s;
}

// A null word means the zone argument was left out and counts as gmt. An unknown word gives -1,
// and timeCommand takes any negative result for a bad word, so the zone constants must stay at
// zero or above.
int zoneKind(const char* word)
{
    if (!word || !std::strcmp(word, "gmt"))
        return DW_ZONE_GMT;
    if (!std::strcmp(word, "local"))
        return DW_ZONE_LOCAL;
    if (!std::strcmp(word, "west13"))
        return DW_ZONE_WEST_13H;
    if (!std::strcmp(word, "east13"))
        return DW_ZONE_EAST_13H;
    return -1;
}

void printZone()
{
    const DW_ZoneDescription& zone = DW_zoneDescription();
    // text() is tested because passing null to %s is undefined. The temporaries that number()
    // returns live until the printf call is done, which keeps their c_str() pointers valid.
    std::printf("%s %s %s %s\n", zone.standardName.text() ? zone.standardName.text() : "",
                zone.daylightName.text() ? zone.daylightName.text() : "", number(zone.standardOffset).c_str(),
                number(zone.daylightOffset).c_str());
}

void printVersions()
{
    std::printf("utility library version %s\n", DW_utilityVersion());
    for (const DW_VersionRecord* r = DW_nextVersionRecord(nullptr); r; r = DW_nextVersionRecord(r))
        std::printf("%d %s\n", r->kind, DW_versionRecordText(r));
}

std::string stamps(DW_Time t)
{
    std::ostringstream out;
    DW_writeDateStamp(t, out, 1);
    out << ' ';
    DW_writeTimeStamp(t, out, 1);
    return out.str();
}

int demo()
{
    std::printf("now (local):            %s\n", stamps(DW_timeNow()).c_str());
    std::printf("zone:                   ");
    printZone();
    std::printf("time 0:                 %s\n", breakdown(0, 0).c_str());
    std::printf("time 63082281600:       %s\n", breakdown(63082281600.0, 0).c_str());
    // Here the warning is caught in a string stream, where the compose command sends it to stderr,
    // so that it prints on the same line as the value. 2021 is no leap year, so February 29 does
    // not exist in it.
    std::ostringstream warnings;
    DW_Time t = 0;
    DW_timeCompose(&t, 2021, 2, 29, DW_ZONE_GMT, 0, 0, 0, &warnings);
    std::printf("compose 2021-02-29 GMT: %s = %s, warning: %s", number(t).c_str(), breakdown(t, 0).c_str(),
                warnings.str().c_str());
    const char* texts[] = {"Mon, 05 Jan 2009 10:30:00 GMT", "2009/1/5 3:15pm", "5:Jan:2009", "10 min",
                           "2d", "2 d", "250 ms"};
    for (const char* text : texts) {
        DW_parseTimeText(&t, text, 1);
        std::printf("parse %-32s %s\n", ("\"" + std::string(text) + "\"").c_str(), number(t).c_str());
    }
    std::printf("zone-name 19800:        %s\n", DW_zoneName(19800).text());
    // A hex escape takes in all hex digits that follow it, so the character right after one must
    // not be 0-9, a-f or A-F. The letter O, a blank, the next backslash or the closing quote ends
    // the ones here.
    const DW_String formula = DW_String::fromCString("Al\xE2\x82\x82O\xE2\x82\x83 in 5 \xCE\xA9 \xE2\x84\xA6");
    std::printf("to-ascii:               %s -> %s\n", formula.text(), formula.toAscii().text());
    const double before = DW_monotonicNow();
    DW_sleepFor(0.02);
    std::printf("sleep 0.02 s took:      %.3f s (monotonic)\n", DW_monotonicNow() - before);
    printVersions();
    return 0;
}

} // namespace

// Tries the command names in turn. A known name with too few arguments fails its test too and ends
// in kUnknownCommand at the bottom, so "time" without a value looks to the caller like a foreign
// command.
int timeCommand(int argc, char** argv)
{
    if (argc < 2)
        return kUnknownCommand;
    const std::string command = argv[1];
    if (command == "demo")
        return demo();
    if (command == "time" && argc >= 3) {
        const int local = argc >= 4 && !std::strcmp(argv[3], "local") ? 1 : 0;
        std::printf("%s\n", breakdown(std::strtod(argv[2], nullptr), local).c_str());
        return 0;
    }
    // Eight words are the program name, the command and six numbers, so the optional zone word is
    // argv[8] and needs an argc of at least 9.
    if (command == "compose" && argc >= 8) {
        const int kind = zoneKind(argc >= 9 ? argv[8] : nullptr);
        if (kind < 0)
            return usage();
        DW_Time t = 0;
        // Year and seconds go through strtod and may carry a fraction; the other four go through
        // atoi, which turns text without a leading number into 0.
        DW_timeCompose(&t, std::strtod(argv[2], nullptr), std::atoi(argv[3]), std::atoi(argv[4]), kind,
                       std::atoi(argv[5]), std::atoi(argv[6]), std::strtod(argv[7], nullptr), &std::cerr);
        std::printf("%s\n", number(t).c_str());
        return 0;
    }
    if (command == "zone") {
        printZone();
        return 0;
    }
    if (command == "zone-name" && argc >= 3) {
        std::printf("%s\n", DW_zoneName(std::strtod(argv[2], nullptr)).text());
        return 0;
    }
    if (command == "stamp") {
        std::printf("%s\n", stamps(argc >= 3 ? std::strtod(argv[2], nullptr) : DW_timeNow()).c_str());
        return 0;
    }
    if (command == "parse-time" && argc >= 3) {
        DW_Time t = 0;
        // The flag runs the other way round from the word: gmt gives 0, while no word or another
        // word gives 1 for the local zone.
        DW_parseTime(&t, argv[2], argc >= 4 && !std::strcmp(argv[3], "gmt") ? 0 : 1, &std::cerr);
        std::printf("%s\n", number(t).c_str());
        return 0;
    }
    if (command == "parse-zone" && argc >= 3) {
        DW_Time offset = 0;
        // Starting end at the text itself makes the byte count 0 should the parser leave it alone.
        const char* end = argv[2];
        DW_parseZone(&offset, argv[2], &end);
        std::printf("%s %d\n", number(offset).c_str(), int(end - argv[2]));
        return 0;
    }
    if (command == "to-ascii" && argc >= 3) {
        std::printf("%s\n", DW_String::fromCString(argv[2]).toAscii().text());
        return 0;
    }
    if (command == "utf16" && argc >= 3) {
        std::vector<char16_t> units;
        // Each unit is cut to its low 16 bits, so a character above FFFF has to be given as a
        // surrogate pair: 1F600 would become F600, while D83D DE00 names it.
        for (int i = 2; i < argc; ++i)
            units.push_back(char16_t(std::strtoul(argv[i], nullptr, 16)));
        // fromUtf16 gets a bare pointer with no length, so the list needs a closing zero.
        units.push_back(0);
        const DW_String text = DW_String::fromUtf16(units.data());
        std::printf("%s (%u bytes)\n", text.text() ? text.text() : "", text.length());
        return 0;
    }
    if (command == "versions") {
        printVersions();
        return 0;
    }
    // No return follows because DW_exit ends the process.
    if (command == "exit" && argc >= 4)
        DW_exit(std::atoi(argv[2]), argv[3]);
    if (command == "sleep" && argc >= 3) {
        const double before = DW_monotonicNow();
        DW_sleepFor(std::strtod(argv[2], nullptr));
        std::printf("%.3f\n", DW_monotonicNow() - before);
        return 0;
    }
    return kUnknownCommand;
}
