/*
 * Checks the error table of MLError and the way reportTo presents an error and returns an answer.
 * Temporary files stand in for the output and input streams, so the exact text written can be
 * compared and the replies scripted. The results tell the cases apart: 0 for nothing to report, 1
 * for a report without choices, a higher number for a chosen answer, or whatever an error's own
 * handler returns.
 */
#include <ml/mlerror.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A scratch stream with given contents, read back as a string.
struct Scratch {
    FILE* f = std::tmpfile();
    explicit Scratch(const char* contents = "")
    {
        // Rewinding after the write lets the code under test read the contents from their first
        // byte.
        std::fputs(contents, f);
        std::rewind(f);
    }
    ~Scratch() { std::fclose(f); }
    std::string text()
    {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        char buf[512];
        size_t n;
        // Reading up to end of file leaves the position behind the last byte, so a test may go on
        // writing after a call to text().
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        return s;
    }
};

TEST(MLError, PredefinedTable)
{
    const int codes[] = {0, 1, 2, 3, 10, 11, 12, 20, 21, 22, 23, 30, 31, 32, 33, 34, 35, 36, 37};
    for (int code : codes) {
        const MLError* e = MLError::predefined(code);
        ASSERT_NE(e, nullptr) << code;
        EXPECT_EQ(e->code(), code);
        EXPECT_EQ(e->severity(), code == 0 ? 0 : code == 37 ? 3 : 2);
        EXPECT_EQ(e->handler(), &MLError::report);
    }
    EXPECT_EQ(MLError::predefined(4), nullptr);
    EXPECT_STREQ(MLErrRightHandInvalid.shortText(), "Right Hand Of Expresion Invalid");
    EXPECT_STREQ(MLErrUnknown.longText(), "An error has occured that has no unique description");
    // The names share one width, 13 characters with the colon, so the short text starts in the
    // same column for each severity.
    for (int s = 1; s < 8; ++s)
        EXPECT_EQ(std::string(MLError::severityName(s)).size(), 13u);
    EXPECT_STREQ(MLError::severityName(6), "Naritive    :");
}

TEST(MLError, DefaultHandlerWritesTwoLines)
{
    Scratch out, in;
    EXPECT_EQ(MLError::reportTo(&MLErrCantOpenFile, 0, 0, 0, out.f, in.f), 1);
    EXPECT_EQ(out.text(),
              "Fatal Error :Can't open file -- 22\n"
              "             The specified file can not be opened in the manner required. For reading this error "
              "normally indicated the file does not exist. For writing this normaly indicates a file permission "
              "problem.\n");

    Scratch out2;
    EXPECT_EQ(MLError::reportTo(&MLErrAllOK, 0, 0, 0, out2.f, in.f), 0);
    EXPECT_EQ(MLError::reportTo(nullptr, 0, 0, 0, out2.f, in.f), 0);
    EXPECT_EQ(out2.text(), "");

    // A copy of "All OK" is not "All OK": identity decides.
    MLError copy(MLErrAllOK);
    EXPECT_EQ(MLError::reportTo(&copy, 0, 0, 0, out2.f, in.f), 1);
    EXPECT_EQ(out2.text(), "All OK -- 0\n             No error returned from system\n");
}

TEST(MLError, ChoicesAskUntilAValidDigit)
{
    const MLError ask(4, 99, "Overwrite", "The file exists.", nullptr, "Yes", "No");
    Scratch out, in("x\n0\n7\n2\n");
    // "x", "0" and "7" are refused and "2" is taken, hence four prompts. The result is the
    // position of the choice among the three slots, not the digit typed: the first slot is null,
    // so "No" is offered as 2 but returns 3.
    EXPECT_EQ(MLError::reportTo(&ask, 0, 0, 0, out.f, in.f), 3);
    const std::string prompt = "Enter      : Yes[1] No[2] \n";
    EXPECT_EQ(out.text(), "Warning     :Overwrite -- 99\n             The file exists.\n" + prompt + prompt + prompt +
                              prompt);
}

TEST(MLError, ChoicesAtEndOfInputTakeTheFirstPresent)
{
    const MLError ask(4, 99, "Overwrite", "The file exists.", nullptr, "Yes", "No");
    Scratch out, empty;
    EXPECT_EQ(MLError::reportTo(&ask, 0, 0, 0, out.f, empty.f), 2);
    Scratch out2, junk("zz\n");
    // The junk line is refused first; the input then ends, and "Yes" in the second slot gives 2.
    EXPECT_EQ(MLError::reportTo(&ask, 0, 0, 0, out2.f, junk.f), 2);
}

int g_seen = 0;
int customHandler(const MLError* e, intptr_t a, intptr_t b, intptr_t c)
{
    g_seen = e->code() + int(a + b + c);
    return 42;
}

TEST(MLError, OwnHandlerIsCalledInstead)
{
    const MLError own(3, 7, "Own", "Own handler", nullptr, nullptr, nullptr, &customHandler);
    Scratch out, in;
    EXPECT_EQ(MLError::reportTo(&own, 1, 2, 3, out.f, in.f), 42);
    // 7 from the error's code plus the arguments 1, 2 and 3.
    EXPECT_EQ(g_seen, 13);
    EXPECT_EQ(out.text(), "");
}

} // namespace
