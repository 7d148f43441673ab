// A production-mode analysis pumps the event loop at every step, and so does
// the open of a structure file once its view is listed, so any close of the
// view or of the program can be served in the middle of it.
// Each row runs the program (under the sanitizers in the test build) in a
// process of its own, starts one analysis and closes one way at its first
// step: the process must end cleanly, the analysis must stop at the close,
// and the view must be deleted only after the analysis has returned. A run
// begun after the close must not run on, and the view closed during a run
// must be gone by the program's end.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/test_paths.h>

#include <string>

namespace {

struct Row {
    const char* analysis;
    const char* way;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = std::string(info.param.analysis) + "_" + info.param.way;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

class CloseDuringRun : public ::testing::TestWithParam<Row> {};

TEST_P(CloseDuringRun, StopsTheRunAndDeletesTheViewAfterIt)
{
    const Row& row = GetParam();
    ZpTest::GroupProcess process;
    process.start(
        QString(ZpTest::buildPath(ZP_CLOSERUN_DRIVER)),
        {QString(ZpTest::buildPath(ZP_GENERATED_SAMPLES)), QLatin1String(row.analysis), QLatin1String(row.way)});
    ASSERT_TRUE(process.waitForStarted(kHangBoundMs));
    // Only a hang runs into this.
    ASSERT_TRUE(process.finishWithin());
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QString both = out + QLatin1Char('\n') + err;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << both.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << both.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("AddressSanitizer"))) << err.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("returned="))) << both.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("view_deleted="))) << both.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("ended=1"))) << both.toStdString();
}

const Row kRows[] = {
    {"yield", "window-close"},           {"yield", "view-close"},
    {"yield", "remote-destroy"},         {"yield", "file-exit"},
    {"yield", "main-window-close"},      {"yield", "remote-shutdown"},
    {"failure", "window-close"},         {"failure", "view-close"},
    {"failure", "remote-destroy"},       {"failure", "file-exit"},
    {"failure", "main-window-close"},    {"failure", "remote-shutdown"},
    {"calibration", "window-close"},     {"calibration", "view-close"},
    {"calibration", "remote-destroy"},   {"calibration", "file-exit"},
    {"calibration", "main-window-close"}, {"calibration", "remote-shutdown"},
    {"synthesis", "window-close"},       {"synthesis", "view-close"},
    {"synthesis", "remote-destroy"},     {"synthesis", "file-exit"},
    {"synthesis", "main-window-close"},  {"synthesis", "remote-shutdown"},
    {"open2d", "window-close"},          {"open2d", "view-close"},
    {"open2d", "remote-destroy"},        {"open2d", "file-exit"},
    {"open2d", "main-window-close"},     {"open2d", "remote-shutdown"},
    {"open3d", "window-close"},          {"open3d", "view-close"},
    {"open3d", "remote-destroy"},        {"open3d", "file-exit"},
    {"open3d", "main-window-close"},     {"open3d", "remote-shutdown"},
    // A run begun on a view whose close was already asked: each page's
    // start, pressed while another analysis holds the closing view, and a
    // print begun before the closed view's deletion turn.
    {"late-yield", "window-close"},      {"late-failure", "window-close"},
    {"late-calibration", "window-close"}, {"late-synthesis", "window-close"},
    {"late-print", "window-close"},
    // The program ends while the closed view still waits for its run.
    {"yield", "close-then-exit"},
};

INSTANTIATE_TEST_SUITE_P(Table, CloseDuringRun, ::testing::ValuesIn(kRows), rowName);

} // namespace
