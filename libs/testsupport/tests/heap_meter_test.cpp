// The heap meter preloaded into a program a test starts sees every block of
// every thread of it, at each mark and at the exit, and a mark starts the
// next peak: a meter that saw only its own thread, or kept one peak for the
// whole run, would let every open-cost row pass.
#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/heap_meter.h>
#include <testsupport/test_paths.h>

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMegabyte = int64_t(1) << 20;

// Sends the probe a number of megabytes and waits for its answer.
bool fill(ZpTest::GroupProcess& probe, int megabytes)
{
    probe.write(QByteArray::number(megabytes) + '\n');
    QDeadlineTimer deadline(kHangBoundMs);
    while (!probe.canReadLine()) {
        if (deadline.hasExpired() || probe.state() == QProcess::NotRunning)
            return false;
        probe.waitForReadyRead(50);
    }
    return probe.readLine() == "done\n";
}

TEST(HeapMeter, SeesEveryThreadOfTheProgramAndStartsAPeakAtEachMark)
{
    if (!ZpTest::HeapMeter::peakSeen())
        GTEST_SKIP() << "built without the address sanitizer, whose allocation hooks the meter reads";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ZpTest::HeapMeter meter(env, QString(ZpTest::buildPath(ZP_HEAP_METER)), dir.filePath("meter"));
    ZpTest::GroupProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QString(ZpTest::buildPath(ZP_HEAP_PROBE)), QStringList());
    ASSERT_TRUE(probe.waitForStarted(kHangBoundMs));

    ASSERT_TRUE(fill(probe, 48));
    const ZpTest::HeapMeterReading first = meter.mark(probe.processId(), kHangBoundMs);
    ASSERT_EQ(first.event, ZpTest::kHeapMeterMark);
    EXPECT_GE(first.peak, 48 * kMegabyte);
    EXPECT_LT(first.peak, 56 * kMegabyte);
    EXPECT_LT(first.held, 8 * kMegabyte) << "the block was given back";
    EXPECT_GE(first.cpuMs, 0);

    ASSERT_TRUE(fill(probe, 16));
    probe.closeWriteChannel();
    ASSERT_TRUE(probe.finishWithin(kHangBoundMs));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const ZpTest::HeapMeterReading last = meter.atExit();
    ASSERT_EQ(last.event, ZpTest::kHeapMeterExit);
    EXPECT_GE(last.peak, 16 * kMegabyte);
    EXPECT_LT(last.peak, 24 * kMegabyte) << "the peak since the mark, not the run's";
    EXPECT_GE(last.cpuMs, first.cpuMs);
}

} // namespace
