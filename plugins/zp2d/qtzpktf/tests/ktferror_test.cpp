// Data errors are read by users and by scripts that grep the console: the
// line must be byte for byte the fixed form, with nothing between its pieces.

#include <zp2d/qtzpktf/ktferror.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string reported(int category, const char* message, int line)
{
    testing::internal::CaptureStderr();
    ktf_error(category, QString::fromUtf8(message), line);
    return testing::internal::GetCapturedStderr();
}

TEST(DataErrorReport, GoldenLines)
{
    struct Case {
        int category;
        const char* message;
        int line;
        const char* expected;
    } cases[] = {
        {2, "Missing data?", 5, "Structure error (File format, line 5) : Missing data?\n"},
        {2, "Missing data?", 0, "Structure error (File format) : Missing data?\n"},
        {2, "Missing data?", -1, "Structure error (File format) : Missing data?\n"},
        {3, "Junk parameter not in file.", 0, "Structure error (Lookup) : Junk parameter not in file.\n"},
        {4, "Too many structures loaded.", 0, "Structure error (Overflow) : Too many structures loaded.\n"},
        {5, "x", 12, "Structure error (Parameter, line 12) : x\n"},
        {6, "x", 0, "Structure error (Unknown) : x\n"},
        {7, "x", 0, "Structure error (Same data) : x\n"},
        {8, "x", 0, "Structure error (File) : x\n"},
        {9, "x", 0, "Structure error (Source) : x\n"},
        {10, "x", 0, "Structure error (Destination) : x\n"},
        {1, "x", 0, "Structure error (General) : x\n"},
        {11, "x", 0, "Structure error (General) : x\n"},
        {12, "x", 1, "Structure error (General, line 1) : x\n"},
        // Through the readers' limiter: bytes outside printable ASCII escaped.
        {2, "Grüße", 0, "Structure error (File format) : Gr\\xc3\\xbc\\xc3\\x9fe\n"}, // UTF-8 under C.UTF-8
        {2, "a\x1b[2Jb", 0, "Structure error (File format) : a\\x1b[2Jb\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reported(c.category, c.message, c.line), c.expected) << c.category << " " << c.line;
}

} // namespace
