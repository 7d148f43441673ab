// A runner a test puts in the place of exec() captures the test's locals: it
// must be gone with them whichever way the test leaves (an assertion that
// returns early), or the next dialog or menu of the program runs it on a
// dead frame. And a dialog or menu shown past the runner in place (a run
// that ran exec() all the same, a menu run outside the runs) waits for an
// answer nobody gives: the test it is shown in fails at once, naming it,
// instead of hanging to its timeout.

#include <framework/testsupport/widget_test_start.h>
#include <framework/views/viewrun.h>

#include <testsupport/group_process.h>

#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPoint>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// A frame whose test fails before its end, with a runner of its own in
// place that counts into the frame's locals.
void dialogRunnerOfAFrameThatFailsEarly()
{
    int answered = 0;
    const Zp5d::DialogRunnerInPlace runner([&answered](QDialog*) { return ++answered; });
    ASSERT_TRUE(false) << "an assertion that returns early";
    QDialog dialog;
    Zp5d::runDialogOverNoView(&dialog);
}

void menuRunnerOfAFrameThatFailsEarly()
{
    int shown = 0;
    const Zp5d::MenuRunnerInPlace runner([&shown](QMenu*, const QPoint&) { ++shown; });
    ASSERT_TRUE(false) << "an assertion that returns early";
    QMenu menu;
    Zp5d::runMenuOverView(nullptr, &menu, QPoint());
}

TEST(RunnerInPlace, ADialogRunnerOfATestThatFailsEarlyIsTakenBack)
{
    int outer = 0;
    const Zp5d::DialogRunnerInPlace runner([&outer](QDialog*) {
        ++outer;
        return 5;
    });
    EXPECT_FATAL_FAILURE(dialogRunnerOfAFrameThatFailsEarly(), "returns early");
    QDialog dialog;
    EXPECT_EQ(Zp5d::runDialogOverNoView(&dialog), 5);
    EXPECT_EQ(outer, 1);
}

TEST(RunnerInPlace, AMenuRunnerOfATestThatFailsEarlyIsTakenBack)
{
    int outer = 0;
    const Zp5d::MenuRunnerInPlace runner([&outer](QMenu*, const QPoint&) { ++outer; });
    EXPECT_FATAL_FAILURE(menuRunnerOfAFrameThatFailsEarly(), "returns early");
    QMenu menu;
    EXPECT_TRUE(Zp5d::runMenuOverView(nullptr, &menu, QPoint()));
    EXPECT_EQ(outer, 1);
}

// Holders nest: the innermost is in force, a replaced one still gives back
// the runner from before it.
TEST(RunnerInPlace, HoldersNestAndAReplacedOneGivesBackTheOneBeforeIt)
{
    const Zp5d::DialogRunnerInPlace outer([](QDialog*) { return 1; });
    QDialog dialog;
    {
        Zp5d::DialogRunnerInPlace inner([](QDialog*) { return 2; });
        EXPECT_EQ(Zp5d::runDialogOverNoView(&dialog), 2);
        inner.replace([](QDialog*) { return 3; });
        EXPECT_EQ(Zp5d::runDialogOverNoView(&dialog), 3);
    }
    EXPECT_EQ(Zp5d::runDialogOverNoView(&dialog), 1);
}

// Lets the window's own event loop turn a few times, then closes the window
// if it is still shown: so that a run without the watch ends (and the case
// that showed it passes) instead of waiting for ever.
void closeIfStillShownAfterAFewTurns(QWidget* window, int turns = 20)
{
    QTimer::singleShot(0, window, [window, turns] {
        if (!window->isVisible())
            return;
        if (turns > 0)
            closeIfStillShownAfterAFewTurns(window, turns - 1);
        else
            window->close();
    });
}

// Run by the case below in a second process of this program: a menu run by
// its exec() while the test's menu runner is in place (the fault); a box a
// test shows and answers itself while a dialog runner is in place, as the
// error reporter's box runs below the runs (no fault: the runner answers
// what the runs run).
TEST(RunnerInPlace, DISABLED_AMenuShownPastTheRunner)
{
    const Zp5d::MenuRunnerInPlace runner([](QMenu*, const QPoint&) {});
    QMenu menu;
    menu.setWindowTitle(QStringLiteral("Past The Runner"));
    menu.addAction(QStringLiteral("Never Answered"));
    closeIfStillShownAfterAFewTurns(&menu);
    menu.exec(QPoint(10, 10));
}

TEST(RunnerInPlace, DISABLED_ABoxNoRunRuns)
{
    const Zp5d::DialogRunnerInPlace runner([](QDialog*) { return int(QDialog::Accepted); });
    QDialog box;
    box.setWindowTitle(QStringLiteral("Past The Runner"));
    QTimer::singleShot(0, &box, [&box] { box.reject(); });
    ZpTest::attended([&] { box.exec(); });
}

struct PastTheRunner {
    const char* test;
    const char* shown;
    bool fault;
};

void PrintTo(const PastTheRunner& row, std::ostream* out) { *out << row.test; }

class ShownPastTheRunner : public ::testing::TestWithParam<PastTheRunner> {};

// The case that showed a menu past its runner fails, naming the menu, and
// ends as soon as the menu was shown: without the watch the menu waits (here
// for the few turns the case gives it) and the case passes.
TEST_P(ShownPastTheRunner, FailsTheTestAtOnce)
{
    const PastTheRunner& row = GetParam();
    ZpTest::GroupProcess second;
    second.start(QFile::decodeName("/proc/self/exe"),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=RunnerInPlace.") + QLatin1String(row.test)});
    ASSERT_TRUE(second.finishWithin());
    const QString out = QString::fromLocal8Bit(second.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode() != 0, row.fault) << qPrintable(out) << qPrintable(err);
    EXPECT_EQ(err.contains(QLatin1String(Zp5d::kShownPastTheRunnerMarker)), row.fault) << qPrintable(err);
    const QString named = QStringLiteral("%1 \"Past The Runner\"").arg(QLatin1String(row.shown));
    EXPECT_EQ(out.contains(QStringLiteral("shown without the runner the test put in place, and closed: ") + named),
              row.fault)
        << qPrintable(out);
}

const PastTheRunner kPastTheRunner[] = {
    {"DISABLED_AMenuShownPastTheRunner", "QMenu", true},
    {"DISABLED_ABoxNoRunRuns", "QDialog", false},
};

INSTANTIATE_TEST_SUITE_P(Runners, ShownPastTheRunner, ::testing::ValuesIn(kPastTheRunner),
                         [](const ::testing::TestParamInfo<PastTheRunner>& info) {
                             return std::string(info.param.shown);
                         });

} // namespace
