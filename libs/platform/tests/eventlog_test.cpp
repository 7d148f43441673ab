#include <platform/dw_eventlog.h>

#include <gtest/gtest.h>

#include <syslog.h>

namespace {

TEST(EventLog, PriorityBands)
{
    const int expected[8] = {LOG_ERR, LOG_ERR, LOG_ERR, LOG_ERR, LOG_WARNING, LOG_WARNING, LOG_INFO, LOG_INFO};
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(DW_eventLogHostPriority(p), expected[p]) << p;
}

TEST(EventLog, TextIsNeverAFormat)
{
    int error = -1;
    ASSERT_TRUE(DW_eventLogOpen("", &error));
    EXPECT_EQ(error, 0);
    // Read as a format this would write through a missing argument.
    DW_eventLogReport(7, "platform_tests: %n%s%s%n literal");
    DW_eventLogReport(7, nullptr);
    ASSERT_TRUE(DW_eventLogOpen("platform_tests", &error)); // re-registering replaces the source
    DW_eventLogClose();
    DW_eventLogClose();
}

} // namespace
