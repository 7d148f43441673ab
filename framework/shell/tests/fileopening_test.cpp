// Recognising structure files from their first bytes, and the busy text of
// the status bar while one is read.
#include <framework/shell/fileopening.h>

#include <framework/shell/tests/printqstring.h>

#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Zp5d {
namespace {

// Gives each test a temporary folder that is removed with the fixture. The counter names the files
// f1, f2 and so on, so no case overwrites another.
class StructureFileRecognition : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString("f%1").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The local QFile closes on return, which flushes the bytes before the caller opens the
        // path.
        return path;
    }
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(StructureFileRecognition, FirstBytesDecide)
{
    // Leading white space is skipped, then either the lower-case word or a v of either case
    // followed by white space must come. Arrays holding a zero byte are given an explicit length,
    // as they would otherwise end there. In the last row the word ends at byte 72, still within
    // the 80 that count.
    const struct {
        QByteArray bytes;
        bool structure;
    } cases[] = {
        {"\n\t  korvane.file 1", true},
        {"korvane.file", true},
        {"KORVANE.FILE", false},
        {"V 1", true},
        {"v\t1", true},           // the tab becomes a blank
        {"\r\n\f\v v  \n x", true},
        {"v", false},             // no blank after the letter
        {"vx 1", false},
        {"", false},
        {QByteArray("\0korvane.file", 13), false},
        {QByteArray("v\0 1", 4), false}, // text ends at the zero byte
        {QByteArray(79, 'x').replace(0, 2, "v "), true},
        {QByteArray(100, ' ') + "v 1", false}, // the header word is past the first 80 bytes
        {QByteArray(60, ' ') + "korvane.file", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStructureFile(write(c.bytes)), c.structure) << c.bytes.toStdString();
}

TEST_F(StructureFileRecognition, AFileThatCannotBeOpenedIsNone)
{
    EXPECT_FALSE(isStructureFile(m_dir.filePath("missing")));
    // Permission bits do not stop the superuser, so the second half would fail there; the missing
    // file has been checked by then.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads files of mode 000";
    const QString path = write("v 1");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_FALSE(isStructureFile(path));
}

TEST(BusyStatusMessage, CyclesItsDotsAtMostEveryFourTenthsOfASecond)
{
    // The test owns the clock, so two seconds pass without waiting.
    std::int64_t now = 1000;
    QStatusBar bar;
    int fetched = 0;
    QStringList shown;
    {
        BusyStatusMessage busy(
            "Opening", [&] { return now; },
            [&] {
                ++fetched;
                return &bar;
            });
        // Steps every 10 ms for 2 s, as the opener polls.
        QString last;
        for (int ms = 0; ms <= 2000; ms += 10) {
            // Ticks are 100 ns long, so 1 ms is 10000 of them and the 0.4 s between texts is
            // 4000000.
            now = 1000 + std::int64_t(ms) * 10000;
            busy.step();
            // Only changes are collected: 201 steps yield six texts, at 0, 400, 800, 1200, 1600
            // and 2000 ms, the last one starting the cycle again.
            if (bar.currentMessage() != last)
                shown << (last = bar.currentMessage());
        }
        EXPECT_EQ(shown, QStringList({"Opening", "Opening.", "Opening..", "Opening...", "Opening....", "Opening"}));
        // The status bar is asked for once and then reused by later steps.
        EXPECT_EQ(fetched, 1);
    }
    // Leaving the block destroyed the message object, which has to clear its text from the bar.
    EXPECT_TRUE(bar.currentMessage().isEmpty());
}

TEST(BusyStatusMessage, StepsBeforeTheirTimeShowNothing)
{
    std::int64_t now = 0;
    QStatusBar bar;
    bool fetched = false;
    BusyStatusMessage busy(
        "Opening", [&] { return now; },
        [&] {
            fetched = true;
            return &bar;
        });
    // The clock now lies before the time of construction, so no text is due and the bar must not
    // even be fetched.
    now = -1;
    busy.step();
    EXPECT_FALSE(fetched);
    EXPECT_TRUE(bar.currentMessage().isEmpty());
}

TEST(BusyStatusMessage, SteadyTicksAreHundredsOfNanoseconds)
{
    const std::int64_t a = BusyStatusMessage::steadyTicks();
    QThread::msleep(20);
    const std::int64_t b = BusyStatusMessage::steadyTicks();
    // A clock counting microseconds would give only about 20000 here and fail.
    EXPECT_GE(b - a, 200000);  // at least 20 ms
    EXPECT_LT(b - a, 50000000); // well under 5 s
}

} // namespace
} // namespace Zp5d
