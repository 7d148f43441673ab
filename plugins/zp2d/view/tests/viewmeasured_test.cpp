// Measured data through the 2D view: the Production menu's chooser (box,
// remembered start, cancel, a file that does not open) and a request's
// "-measured" file on standard output or error.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/view/view2d.h>

#include <framework/views/actionid.h>
#include <framework/shell/commandline.h>

#include <framework/testsupport/toolkit_answers.h>
#include <framework/views/viewrun.h>

#include <QFileDialog>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

const char* const kMeasured = "# m\n\"Threshold voltage\" Idsat\n0.45(0.4,0.5) 1.2e-3\n0.5 2e-3\n";

struct MeasuredTest : ::testing::Test {
    ViewFixture f;
    std::vector<QString> starts;
    QString answer;

    // The chooser takes `answer` (empty: cancelled); `starts` keeps what each
    // chooser showed chosen when it opened.
    Zp5d::DialogRunnerInPlace runner{[this](QDialog* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        if (!chooser)
            return Zp5d::runDialogWith(runner.previous(), dialog);
        EXPECT_EQ(chooser->windowTitle(), "Zephrane: Open Measured Data");
        EXPECT_EQ(chooser->nameFilters().join(QLatin1String(";;")), "All Files (*)");
        starts.push_back(chooser->selectedFiles().value(0));
        return ZpTest::chooseFiles(*chooser, answer.isEmpty() ? QStringList() : QStringList(answer));
    }};
};

TEST_F(MeasuredTest, MenuEntryReadsTheChosenFileAndRemembersIt)
{
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    KTFTechnology* technology = ktf_technology();
    ASSERT_NE(technology, nullptr);
    const QString file = f.write("m.txt", kMeasured);

    // Cancel: nothing read, nothing shown, the start stays.
    answer.clear();
    const QString firstStart = View::measuredDataStartPath();
    v->triggerAction(Zp5d::ActionIds::ProductionMeasuredData, false);
    EXPECT_TRUE(f.boxes.lines.isEmpty());
    EXPECT_EQ(View::measuredDataStartPath(), firstStart);

    answer = file;
    v->triggerAction(Zp5d::ActionIds::ProductionMeasuredData, false);
    ASSERT_EQ(f.boxes.lines.size(), 1);
    EXPECT_TRUE(f.boxes.lines[0].contains(QStringLiteral("2 measured points read from %1").arg(file)))
        << f.boxes.lines[0].toStdString();
    ASSERT_EQ(technology->measured.size(), 2u);
    EXPECT_EQ(technology->measured[0][0].name, "Threshold voltage");
    EXPECT_DOUBLE_EQ(technology->measured[0][0].low, 0.4);
    EXPECT_DOUBLE_EQ(technology->measured[0][0].high, 0.5);
    // The next chooser starts at the file chosen.
    v->triggerAction(Zp5d::ActionIds::ProductionMeasuredData, false);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[2], file);

    // A file that does not open: the box, and the points stay.
    answer = f.dir.filePath("missing.txt");
    f.boxes.lines.clear();
    v->triggerAction(Zp5d::ActionIds::ProductionMeasuredData, false);
    ASSERT_EQ(f.boxes.lines.size(), 1);
    EXPECT_TRUE(f.boxes.lines[0].contains(
        QStringLiteral("Unable to open file:\n%1\nCheck path and permissions to file").arg(answer)));
    EXPECT_EQ(technology->measured.size(), 2u);
    // A FIFO is refused with its reason (an open would wait for a writer
    // for ever); a file holding a NUL byte is refused by the reader.
    const QString fifo = f.dir.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString file;
        QString says;
    } refused[] = {
        {fifo, QStringLiteral("Unable to open file:\n%1\nCheck path and permissions to file\n"
                              "It is a FIFO (named pipe), not a regular file.").arg(fifo)},
        {f.write("binary.txt", QByteArray("a b\n1 2\n3 \0 4\n", 14)),
         QStringLiteral("Unable to read file:\n%1\nThe file is damaged at line 3 (a NUL byte: binary data, not text)")
             .arg(f.dir.filePath("binary.txt"))},
    };
    for (const auto& r : refused) {
        answer = r.file;
        f.boxes.lines.clear();
        v->triggerAction(Zp5d::ActionIds::ProductionMeasuredData, false);
        ASSERT_EQ(f.boxes.lines.size(), 1);
        EXPECT_TRUE(f.boxes.lines[0].contains(r.says)) << f.boxes.lines[0].toStdString();
        EXPECT_EQ(technology->measured.size(), 2u);
    }
    // A file of comments only: 0 points, and the box says so.
    answer = f.write("empty.txt", "# only\n\n#x\n");
    f.boxes.lines.clear();
    v->triggerAction(Zp5d::ActionIds::ProductionMeasuredData, false);
    ASSERT_EQ(f.boxes.lines.size(), 1);
    EXPECT_TRUE(f.boxes.lines[0].contains("0 measured points read from"));
    EXPECT_TRUE(technology->measured.empty());
}

TEST_F(MeasuredTest, RequestFileReportsOnTheConsole)
{
    const QString file = f.write("m.txt", kMeasured);
    Zp5d::CommandLineRequest request;
    request.measuredFile = file;
    auto* v = dynamic_cast<View*>(f.plugin->createView(&f.manager, 400, 300));
    ASSERT_NE(v, nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(v->load(f.ivFile("a.dat"), nullptr, nullptr, &request));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              QStringLiteral("Zephrane: read 2 measured points from %1\n").arg(file).toStdString());
    EXPECT_EQ(ktf_technology()->measured.size(), 2u);
    EXPECT_TRUE(f.boxes.lines.isEmpty());

    // An overlay with a request reads it too; a missing file goes to stderr.
    request.measuredFile = f.dir.filePath("none.txt");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(v->overlay({f.ivFile("b.dat")}, &request));
    // Nobody answers in this test's process (no shell), so the reason
    // follows as the run's error, which fails a batch run.
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.startsWith(QStringLiteral("Zephrane: failed to open %1\n").arg(request.measuredFile)))
        << said.toStdString();
    EXPECT_TRUE(said.contains("It does not exist.")) << said.toStdString();
    EXPECT_EQ(ktf_technology()->measured.size(), 2u);
    EXPECT_TRUE(f.boxes.lines.isEmpty());
    if (!f.manager.list.empty() && f.manager.list.back() == v)
        return; // the fixture deletes it
    delete v;
}

} // namespace
