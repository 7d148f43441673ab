// Number parsers on pathological tokens and without a message pointer:
// failures then reach the message facility, whose sinks are process-wide.
// The parsers' tables of cases are in number_test.cpp.

#include <utility/dw_message.h>
#include <utility/dw_number.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records what reaches the system log through the message facility.
std::vector<std::pair<int, std::string>> g_messages;
bool openSource(const char*, int*) { return true; }
void closeSource() {}
void recordEvent(int priority, const char* text) { g_messages.emplace_back(priority, text); }
void writeNowhere(FILE*, const char*) {}
const DW_MessageSinks kRecorder = {&openSource, &closeSource, &recordEvent, &writeNowhere};

class RecordMessages {
public:
    RecordMessages() : m_previous(DW_setMessageSinks(&kRecorder)) { g_messages.clear(); }
    ~RecordMessages() { DW_setMessageSinks(m_previous); }

private:
    const DW_MessageSinks* m_previous;
};

TEST(NumberEdges, PathologicalTokensFinish)
{
    // Each of these would loop for billions of steps or overflow an accumulator.
    const std::string longMantissa = std::string(400, '9') + "/1";
    DW_Rational r;
    const char* message = nullptr;
    const char* end = DW_parseNumber(longMantissa.c_str(), &r, 10, &message);
    EXPECT_EQ(end, longMantissa.c_str()); // rejected, never wrapped
    EXPECT_STREQ(message, "Could not parse rational number.");

    end = DW_parseNumber("1/0e99999999", &r, 10);
    EXPECT_STREQ(end, "");
    double v = 5;
    end = DW_parseNumber("1e-2147483647", &v, 10);
    EXPECT_EQ(v, 0.0);
    const std::string longFraction = "0." + std::string(5000, '3') + "e-2000000000";
    end = DW_parseNumber(longFraction.c_str(), &v, 10);
    EXPECT_EQ(v, 0.0);
    const std::string thirds = "0." + std::string(5000, '3');
    DW_parseNumber(thirds.c_str(), &v, 10);
    EXPECT_NEAR(v, 1.0 / 3.0, 1e-12);
    const std::string hugeInteger = std::string(400, '9') + ".5";
    v = 5;
    DW_parseNumber(hugeInteger.c_str(), &v, 10);
    EXPECT_EQ(v, 5); // overflow: nothing stored
}

TEST(NumberEdges, FailuresWithoutMessagePointerGoToTheFacility)
{
    struct Case { std::function<const char*()> call; int level; const char* text; };
    double d;
    int i;
    DW_Rational r;
    const Case cases[] = {
        {[&] { return DW_parseNumber(static_cast<const char*>(nullptr), &d, 10); }, 8,
         "DW_parseNumber():  Null string supplied."},
        {[&] { return DW_parseNumber(static_cast<const char*>(nullptr), &r, 10); }, 8,
         "DW_parseNumber(DW_Rational):  Null string supplied."},
        {[&] { return DW_parseNumber("5", static_cast<double*>(nullptr), 10); }, 8,
         "DW_parseNumber():  Null destination supplied."},
        {[&] { return DW_parseNumber("5", static_cast<DW_Rational*>(nullptr), 10); }, 1,
         "DW_parseNumber(DW_Rational):  Null destination supplied. (OK)"},
        {[&] { return DW_parseNumber("1e400", &d, 10); }, 1, "DW_parseNumber():  Variable overflow."},
        {[&] { return DW_parseNumber("99999999999", &i, 10); }, 1, "DW_parseNumber():  Variable overflow."},
        {[&] { return DW_parseNumber("x", &r, 10); }, 8,
         "DW_parseNumber(DW_Rational):  Could not parse rational number."},
    };
    // Level 8 reaches the system log as a warning (priority 4); level 1 is
    // below the default threshold and goes nowhere.
    RecordMessages recorder;
    for (const Case& c : cases) {
        g_messages.clear();
        c.call();
        if (c.level == 8) {
            ASSERT_EQ(g_messages.size(), 1u) << c.text;
            EXPECT_EQ(g_messages[0].first, 4);
            EXPECT_EQ(g_messages[0].second, c.text);
        } else {
            EXPECT_TRUE(g_messages.empty()) << c.text;
            EXPECT_FALSE(DW_messageEnabled(c.level));
        }
    }
    g_messages.clear();
    EXPECT_EQ(DW_parseNumber("abc", &d, 10), std::string("abc")); // short text only
    EXPECT_EQ(DW_parseNumber("abc", &i, 10), std::string("abc"));
    EXPECT_TRUE(g_messages.empty());
    const char* five = "5/2x";
    EXPECT_EQ(DW_parseNumber(five, static_cast<DW_Rational*>(nullptr), 10), five + 3);
}

} // namespace
