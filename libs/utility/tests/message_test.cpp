#include <utility/dw_message.h>
#include <utility/dw_warnings.h>
#include <platform/dw_time_layer.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records what reaches each sink instead of the host's log and streams.
struct Recorder {
    struct Event {
        std::string sink; // "open", "close", "event", "stderr", "stdout"
        int priority;
        std::string text;
    };
    static std::vector<Event> events;
    static bool failOpen;

    static bool open(const char* name, int* error)
    {
        events.push_back({"open", 0, name});
        *error = failOpen ? 13 : 0;
        return !failOpen;
    }
    static void close() { events.push_back({"close", 0, ""}); }
    static void report(int priority, const char* text) { events.push_back({"event", priority, text}); }
    static void write(FILE* stream, const char* text)
    {
        events.push_back({stream == stderr ? "stderr" : "stdout", 0, text});
    }
    static const DW_MessageSinks sinks;

    // The sinks a message reached, in order, without source registration.
    static std::string reached()
    {
        std::string r;
        for (const Event& e : events)
            if (e.sink != "open" && e.sink != "close")
                r += (r.empty() ? "" : "+") + e.sink;
        return r;
    }
};
std::vector<Recorder::Event> Recorder::events;
bool Recorder::failOpen = false;
const DW_MessageSinks Recorder::sinks = {&Recorder::open, &Recorder::close, &Recorder::report, &Recorder::write};

class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = DW_setMessageSinks(&Recorder::sinks);
        Recorder::events.clear();
        Recorder::failOpen = false;
    }
    void TearDown() override { DW_setMessageSinks(previous); }
    const DW_MessageSinks* previous = nullptr;
};

TEST(MessageLevels, PriorityBands)
{
    const struct { int level; int priority; } cases[] = {
        {1000, 0}, {128, 0}, {127, 1}, {64, 1}, {63, 2}, {32, 2}, {31, 3}, {16, 3},
        {15, 4}, {8, 4}, {7, 5}, {4, 5}, {3, 6}, {2, 6}, {1, 7}, {0, 7}, {-5, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(DW_messagePriority(c.level), c.priority) << c.level;
}

TEST_F(Messages, DefaultRouting)
{
    const struct { int level; const char* reached; int priority; } cases[] = {
        {0, "", 0}, {1, "", 0}, {2, "", 0}, {3, "", 0}, {4, "event", 5}, {8, "event", 4},
        {16, "event+stderr", 3}, {64, "event+stderr", 1}, {128, "event+stderr", 0}, {200, "", 0}};
    for (const auto& c : cases) {
        Recorder::events.clear();
        DW_message(c.level, "level %d", c.level);
        EXPECT_EQ(Recorder::reached(), c.reached) << c.level;
        EXPECT_EQ(DW_messageEnabled(c.level), c.level >= 4) << c.level;
        for (const auto& e : Recorder::events) {
            if (e.sink == "event") {
                EXPECT_EQ(e.priority, c.priority) << c.level;
            }
            if (e.sink == "event" || e.sink == "stderr") {
                EXPECT_EQ(e.text, "level " + std::to_string(c.level));
            }
        }
    }
}

TEST_F(Messages, FormattingLimits)
{
    const std::string big(20000, 'x');
    DW_message(16, "%s", big.c_str());
    ASSERT_EQ(Recorder::events.size() >= 2, true);
    EXPECT_EQ(Recorder::events.back().text.size(), 20000u);

    Recorder::events.clear();
    DW_message(16, "%s%s", big.c_str(), "");
    EXPECT_EQ(Recorder::events.back().text.size(), 10239u);

    // Texts are never read as formats by the sinks.
    Recorder::events.clear();
    DW_messageString(16, "%n%s");
    DW_message(16, "%s", "%n%s");
    for (const auto& e : Recorder::events) {
        if (e.sink != "open") {
            EXPECT_EQ(e.text, "%n%s");
        }
    }
    Recorder::events.clear();
    const char* volatile none = nullptr;
    DW_message(16, "%s", none); // nothing to write
    EXPECT_EQ(Recorder::reached(), "");
    DW_messageString(16, nullptr);
}

TEST_F(Messages, EventSourceFollowsNameAndSerial)
{
    DW_MessageConfig config;
    DW_writeMessage(config, 8, "one");
    DW_writeMessage(config, 8, "two");
    config.name.assignCString("viewer");
    DW_writeMessage(config, 8, "three");
    config.serial = 4;
    DW_writeMessage(config, 8, "four");
    std::vector<std::string> seen;
    for (const auto& e : Recorder::events)
        seen.push_back(e.sink + ":" + e.text);
    // The process-wide configuration may have registered its source already.
    ASSERT_GE(seen.size(), 7u);
    const std::vector<std::string> tail(seen.end() - 7, seen.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"event:two", "close:", "open:viewer", "event:three", "close:",
                                              "open:viewer", "event:four"}));

    // A failed registration is reported once; events are dropped until the
    // name or serial changes.
    Recorder::events.clear();
    Recorder::failOpen = true;
    config.serial = 5;
    testing::internal::CaptureStderr();
    DW_writeMessage(config, 8, "lost");
    DW_writeMessage(config, 8, "lost too");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Can not open event log for viewer.  errno=13\n");
    EXPECT_EQ(Recorder::reached(), "");
    Recorder::failOpen = false;
    config.serial = 6;
    DW_writeMessage(config, 8, "back");
    EXPECT_EQ(Recorder::reached(), "event");
}

TEST_F(Messages, WindowOverrideAndOtherSinks)
{
    DW_MessageConfig config;
    config.windowOverride = true;
    config.standardOutput = {1, 3, true}; // below the threshold, but ignoring it
    config.standardError = {16, 128, false};
    EXPECT_TRUE(config.enabled(2));
    EXPECT_FALSE(config.enabled(200));
    config.spare = {200, 300, false};
    EXPECT_TRUE(config.enabled(200)); // the spare window counts, though it feeds nothing
    DW_writeMessage(config, 2, "to stdout");
    DW_writeMessage(config, 200, "nowhere");
    EXPECT_EQ(Recorder::reached(), "stdout");

    // The log-file window counts only with a file name or a descriptor.
    DW_MessageConfig logOnly;
    logOnly.windowOverride = true;
    logOnly.eventLog = logOnly.standardError = logOnly.spare = {0, 0, false};
    logOnly.logFileWindow = {1, 128, true};
    EXPECT_FALSE(logOnly.enabled(1));
    logOnly.descriptors.push_back(-1);
    EXPECT_TRUE(logOnly.enabled(1));

    DW_MessageConfig off;
    off.threshold = 0;
    EXPECT_FALSE(off.enabled(16));
}

TEST_F(Messages, LogFileAndDescriptorLines)
{
    std::string dir = testing::TempDir() + "dwmsgXXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = std::string(dir) + "/l\xC3\xB6g.txt";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);

    DW_MessageConfig config;
    config.eventLog = config.standardError = {0, 0, false};
    config.logFileWindow = {1, 128, false};
    config.logFileName.assignCString(path.c_str());
    config.descriptors.push_back(fds[1]);
    DW_writeMessage(config, 8, "first");
    config.name.assignCString("viewer");
    DW_writeMessage(config, 16, "second");
    DW_writeMessage(config, 2, "below threshold");
    ASSERT_NE(config.logFile, nullptr);
    std::fclose(config.logFile);
    close(fds[1]);

    char buf[1024] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    ASSERT_GT(n, 0);
    const std::string pid = std::to_string(getpid());
    const std::regex lines("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d \\(null\\)\\[" + pid +
                           "\\]: first\n\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d viewer\\[" + pid + "\\]: second\n");
    EXPECT_TRUE(std::regex_match(std::string(buf, size_t(n)), lines)) << buf;

    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char fileBuf[1024] = {};
    const size_t m = std::fread(fileBuf, 1, sizeof fileBuf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(fileBuf, m), std::string(buf, size_t(n)));
    unlink(path.c_str());
    rmdir(dir.c_str());
}

// "Now" as the wall clock gives it, fixed by the test (seconds since 1970).
double g_wallClock = 0;
double fixedWallClock() { return g_wallClock; }

// The date and time in front of a log line are the library's local stamps of
// the current time (TZ is fixed to a central European rule for this binary).
TEST_F(Messages, LogLinesCarryTheLocalStampsOfNow)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    DW_MessageConfig config;
    config.eventLog = config.standardError = {0, 0, false};
    config.logFileWindow = {1, 128, false};
    config.name.assignCString("viewer");
    config.descriptors.push_back(fds[1]);

    const auto previous = DW_platform::setWallClockSource(&fixedWallClock);
    g_wallClock = 1941921005.7; // 2031-07-15 22:30:05.7 GMT: past midnight in summer time
    DW_writeMessage(config, 8, "summer");
    g_wallClock = 4165515000.0; // 2101-12-31 23:30:00 GMT: past 2038, into the next year locally
    DW_writeMessage(config, 8, "far");
    DW_platform::setWallClockSource(previous);
    close(fds[1]);

    char buf[1024] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(std::string(buf, size_t(n > 0 ? n : 0)),
              "2031/07/16 00:30:05 viewer[" + pid + "]: summer\n2102/01/01 00:30:00 viewer[" + pid + "]: far\n");
}

TEST(FormatString, RingKeepsTheLastHundredTexts)
{
    DW_String first = DW_formatString("result %d", 1);
    EXPECT_EQ(std::string(first.text()), "result 1");
    EXPECT_EQ(first.token()->referenceCount(), 2); // this handle and the ring
    // A temporary's text stays valid while the ring holds it.
    const char* kept = DW_formatString("kept %s", "text").text();
    for (int i = 0; i < 98; ++i)
        DW_formatString("filler %d", i);
    EXPECT_STREQ(kept, "kept text");
    EXPECT_EQ(first.token()->referenceCount(), 2);
    DW_formatString("the 101st");
    EXPECT_EQ(first.token()->referenceCount(), 1);

    const std::string big(20000, 'y');
    EXPECT_EQ(DW_formatString("%s", big.c_str()).length(), 20000u);
    EXPECT_EQ(DW_formatString("%s.", big.c_str()).length(), 10239u);
}

} // namespace

namespace {

// One file's warnings: 20 lines shown whatever the warnings hold (a line end
// inside one warning makes two lines), 10 at most of one kind (the same but
// for numbers and quoted words), every byte outside printable ASCII escaped,
// then one line counting the lines dropped. Scopes nest, and a reader's
// messages to standard error go through the innermost one.
TEST_F(Messages, TheLimiterShowsTwentyLinesEscapedThenCountsTheRest)
{
    std::ostringstream out;
    {
        DW_WarningScope scope("t\x1b.set", out);
        DW_warn(std::string("one\x1b[2J\x00\x7f\xc3\xa9\t\r", 13));
        DW_warn("two\nthree\n");
        {
            std::ostringstream inner;
            DW_WarningScope other("", inner);
            DW_warn("inner");
            EXPECT_EQ(inner.str(), "inner\n");
        }
        for (int i = 0; i < 30; ++i)
            DW_warn("line " + std::to_string(i) + " of '" + std::to_string(i) + "'\n");
        for (int i = 0; i < 8; ++i)
            DW_warn("other " + std::to_string(i));
        DW_message(16, "from the record reader %d", 7);
        EXPECT_EQ(scope.droppedLines(), 20 + 1 + 1);
    }
    std::istringstream lines(out.str());
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);)
        shown.push_back(line);
    ASSERT_EQ(shown.size(), 21u) << out.str();
    EXPECT_EQ(shown[0], "one\\x1b[2J\\x00\\x7f\\xc3\\xa9\\x09\\x0d");
    EXPECT_EQ(shown[1], "two");
    EXPECT_EQ(shown[2], "three");
    EXPECT_EQ(shown[12], "line 9 of '9'");
    EXPECT_EQ(shown[13], "other 0") << "a kind of warning shows ten lines";
    EXPECT_EQ(shown[19], "other 6");
    EXPECT_EQ(shown[20], "Warning: t\\x1b.set: 22 more warning lines not shown");
    EXPECT_EQ(Recorder::reached(), "event") << "standard error went through the scope";

    // A warning of three lines that starts at line 20: its first line is the
    // last shown.
    std::ostringstream crossing;
    std::string nineteen;
    {
        DW_WarningScope scope("", crossing);
        for (int i = 0; i < 19; ++i) {
            DW_warn(std::string(1, char('a' + i)));
            nineteen += std::string(1, char('a' + i)) + "\n";
        }
        DW_warn("last\nover\nover");
        EXPECT_EQ(scope.droppedLines(), 2);
    }
    EXPECT_EQ(crossing.str(), nineteen + "last\nWarning: 2 more warning lines not shown\n");

    // Without a scope a warning is still escaped; a scope with nothing
    // dropped adds no count line.
    std::ostringstream quiet;
    {
        DW_WarningScope scope("", quiet);
        DW_warn("a\nb");
    }
    EXPECT_EQ(quiet.str(), "a\nb\n");
    testing::internal::CaptureStderr();
    DW_warn("\x1b]0;title\x07");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\\x1b]0;title\\x07\n");
    EXPECT_EQ(DW_printable("a\nb\tc"), "a\nb\\x09c");
    EXPECT_EQ(DW_warningKind("Warning: Bad point index 12 detected\n"), "Warning: Bad point index # detected\n");
    EXPECT_EQ(DW_warningKind("field 'a'b'c' x9"), "field '*' x#");
}

} // namespace
