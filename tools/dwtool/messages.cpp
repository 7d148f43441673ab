// dwtool: the utility library's message facility and marked-text strings
// from the shell.
//   dwtool message LEVEL TEXT     routes TEXT at LEVEL by the configuration
//   dwtool levels                 where each level goes under the configuration
//   dwtool format TEXT INT        DW_formatString("%s %d", TEXT, INT)
//   dwtool marked PIECE...        appends TEXT (unmarked) or TEXT=M (marked M)
//   dwtool demo

#include <tools/dwtool/subtools.h>
#include <utility/dw_message.h>
#include <utility/dw_string.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// For each sample level, lists the sinks that would take a message. A level the configuration
// disables skips the sink tests and shows as nowhere.
void printLevels()
{
    const DW_MessageConfig& c = DW_messageConfig();
    const int levels[] = {0, 1, 2, 4, 8, 16, 64, 128, 200};
    for (int level : levels) {
        std::string sinks;
        if (c.enabled(level)) {
            if (c.eventLog.accepts(level, c.threshold))
                sinks += " system-log(priority " + std::to_string(DW_messagePriority(level)) + ")";
            if (c.standardError.accepts(level, c.threshold))
                sinks += " stderr";
            if (c.standardOutput.accepts(level, c.threshold))
                sinks += " stdout";
        }
        // Each sink name brings its own leading space, so the format has none after the colon.
        std::printf("level %3d:%s\n", level, sinks.empty() ? " nowhere" : sinks.c_str());
    }
}

// Joins the pieces into one string, marking those that end in "=" and a single character. "bold=b"
// adds "bold" marked b, and "a=b=c" adds "a=b" marked c; "x=" and "x=yz" are added whole and
// unmarked.
DW_String buildMarked(int count, char** pieces)
{
    DW_String s;
    for (int i = 0; i < count; ++i) {
        const char* eq = std::strrchr(pieces[i], '=');
        // eq[1] is tested before eq[2] so that the check stops at the terminator.
        if (eq && eq[1] && !eq[2]) {
            const std::string text(pieces[i], size_t(eq - pieces[i]));
            s.appendMarkedString(DW_String::fromCString(text.c_str()), eq[1]);
        } else {
            s.appendStdString(pieces[i]);
        }
    }
    return s;
}

// Prints the text and, below it, one mark per byte. Both labels are six characters wide so the
// columns line up, and an absent or blank mark shows as a dot. For an empty string the loop never
// asks for the token.
void printMarked(const DW_String& s)
{
    std::printf("text  %.*s\nmarks ", int(s.length()), s.text() ? s.text() : "");
    for (uint32_t i = 0; i < s.length(); ++i) {
        const char m = s.token()->markAt(i);
        std::putchar(m == 0 || m == ' ' ? '.' : m);
    }
    std::printf("\n");
}

int demo()
{
    std::printf("where messages go under the fixed configuration:\n");
    printLevels();
    std::printf("DW_message(16, ...) now (stderr; also the system log):\n");
    // stdout may be buffered while stderr is not; without the flush the message could appear
    // before its heading.
    std::fflush(stdout);
    DW_message(16, "msgtool demo: an error message at level %d", 16);
    DW_message(2, "msgtool demo: a detail nobody sees");
    const char* kept = DW_formatString("formatted %d/%d", 3, 4).text();
    std::printf("DW_formatString text kept after its handle went: \"%s\"\n", kept);
    std::printf("marked text of \"plain \" + \"bold\" marked b + \" tail\":\n");
    // Writable arrays rather than literals, because buildMarked takes char** as main's argv does.
    char a[] = "plain ", b[] = "bold=b", c[] = " tail";
    char* pieces[] = {a, b, c};
    const DW_String s = buildMarked(3, pieces);
    printMarked(s);
    // Here 'b' is the mark, not the letter: the marked piece starts at index 6, after the six
    // bytes of "plain ".
    std::printf("first b at %u\n", s.token()->findMark('b'));
    return 0;
}

} // namespace

// Each command but demo also checks its argument count. A known name with the wrong count falls
// through to kUnknownCommand, so the caller can try elsewhere or print its usage.
int messageCommand(int argc, char** argv)
{
    if (argc < 2)
        return kUnknownCommand;
    const std::string cmd = argv[1];
    if (cmd == "message" && argc == 4) {
        // atoi turns a LEVEL that is not a number into 0.
        DW_messageString(std::atoi(argv[2]), argv[3]);
        return 0;
    }
    if (cmd == "levels" && argc == 2) {
        printLevels();
        return 0;
    }
    if (cmd == "format" && argc == 4) {
        // A fixed format: text from the shell is never a format.
        const DW_String s = DW_formatString("%s %d", argv[2], std::atoi(argv[3]));
        std::printf("%s\n", s.text());
        return 0;
    }
    if (cmd == "marked" && argc >= 3) {
        const DW_String s = buildMarked(argc - 2, argv + 2);
        printMarked(s);
        return 0;
    }
    if (cmd == "demo")
        return demo();
    return kUnknownCommand;
}
