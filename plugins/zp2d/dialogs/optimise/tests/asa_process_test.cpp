// The annealing log's counters live from program start and are never reset:
// the first run of a process writes its file afresh, later runs append and
// begin with their number, and a run started from inside a cost function is
// counted apart. This program runs the cases in order, from a fresh process.

#include <zp2d/dialogs/optimise/tests/asa_support.h>

#include <zp2d/dialogs/optimise/asa_log.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using asatest::Anneal;

Anneal smallRun()
{
    Anneal a({3}, {-4}, {4});
    a.options.LIMIT_GENERATED = 20;
    a.cost = [](double* x, int* valid, AsaOptions*, int*) {
        *valid = 1;
        return x[0] * x[0];
    };
    return a;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
}

TEST(AsaLogCounters, FirstRunWritesItsFileAfresh)
{
    ASSERT_EQ(asa_logcounters().number_asa_open, 0);
    Anneal a = smallRun();
    writeFile(a.log, "old content of our own\n");
    a.run();
    EXPECT_EQ(a.logText().rfind("\t\tADAPTIVE SIMULATED ANNEALING\n\n", 0), 0u);
    EXPECT_EQ(asa_logcounters().number_asa_open, 1);
    EXPECT_FALSE(asa_logcounters().open);
}

TEST(AsaLogCounters, LaterRunsAppendAfterTheirNumber)
{
    Anneal second = smallRun();
    second.run();
    EXPECT_EQ(second.logText().rfind("\n\n\t\t number_asa_open = 2\n\t\tADAPTIVE SIMULATED ANNEALING\n", 0), 0u);

    Anneal third = smallRun();
    writeFile(third.log, "kept\n");
    third.run();
    EXPECT_EQ(third.logText().rfind("kept\n\n\n\t\t number_asa_open = 3\n", 0), 0u);
}

TEST(AsaLogCounters, ARunInsideACostFunctionIsCountedApart)
{
    Anneal outer = smallRun();
    Anneal inner = smallRun();
    bool started = false;
    outer.cost = [&](double* x, int* valid, AsaOptions*, int*) {
        if (!started) {
            started = true;
            inner.run(3);
        }
        *valid = 1;
        return x[0] * x[0];
    };
    outer.run();
    EXPECT_EQ(asa_logcounters().number_asa_open, 4);
    EXPECT_EQ(asa_logcounters().recursive_asa_open, 1);
    EXPECT_EQ(inner.logText().rfind("\t\tADAPTIVE SIMULATED ANNEALING\n", 0), 0u);
    EXPECT_NE(outer.logText().find("NORMAL_EXIT"), std::string::npos);
    EXPECT_NE(inner.logText().find("NORMAL_EXIT"), std::string::npos);
    // From then on the open flag stays: later runs count as inner ones.
    EXPECT_TRUE(asa_logcounters().open);
    Anneal later = smallRun();
    later.run();
    EXPECT_EQ(later.logText().rfind("\n\n\t\t recursive_asa_open = 2\n", 0), 0u);
}

} // namespace
