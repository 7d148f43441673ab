// The remote commands on the GUI thread: each failure has its own status and
// answer text, a path is opened only when it names a regular file, nothing a
// command does is journalled, a set file that fails leaves the new plot or
// the overlay in place, the welcome view cannot be destroyed, and every
// command traces itself when IZP5D_VERBOSE is set.
#include <framework/comms/tests/fakehost.h>

#include <framework/comms/remoterequests.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ZpTest {
namespace {

using namespace Zp5d::Comms;

// Runs each command directly through process() on the test's own thread, without the queue. The
// FakeHost member installs itself as the request host and puts an event filter on the application,
// so a QCoreApplication must exist before a fixture is built.
class Requests : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The QFile closes when it goes out of scope, so the bytes are on disk before a command opens
    // the returned path. Writing the same name again replaces the content.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Completion is checked for each command, failed ones included, because a remote caller stays
    // blocked until its request completes.
    int run(CMessage& message)
    {
        message.process();
        EXPECT_TRUE(message.isCompleted());
        return message.status();
    }
    // Returns the id under which host.view() finds the new plot. EXPECT is used since ASSERT
    // cannot appear in a function that returns a value.
    int newPlot()
    {
        CLoadFile load(write("p.plt", "1"), QString(), QString());
        EXPECT_EQ(run(load), Done);
        return load.get();
    }

    // Declared before the host, so it is destroyed after it and the files outlast the views.
    QTemporaryDir dir;
    FakeHost host;
};

TEST(Answers, EachStatusHasItsTextPerOperation)
{
    using Op = RemoteOperation;
    // A status that has no text for an operation falls back to "Failed": SetFileNotFound has its
    // own text for LoadFile and AddOverlay2, but not for AddOverlay, which takes no set file.
    const struct {
        int status;
        const char* load;
        const char* overlay;
        const char* overlay2;
        const char* destroy;
    } table[] = {
        {FileNotFound, "File not found", "File not found", "File not found", "Failed"},
        {PlotNotFound, "Failed", "Plot not found", "Plot not found", "Plot not found"},
        {SetFileNotFound, "Set file not found", "Failed", "Set file not found", "Failed"},
        {SetFileReadError, "Set file read error", "Failed", "Set file read error", "Failed"},
        {NotExecuted, "Failed", "Failed", "Failed", "Failed"},
        {Failed, "Failed", "Failed", "Failed", "Failed"},
        {4, "Failed", "Failed", "Failed", "Failed"},
    };
    for (const auto& row : table) {
        EXPECT_STREQ(answerText(Op::LoadFile, row.status), row.load) << row.status;
        EXPECT_STREQ(answerText(Op::AddOverlay, row.status), row.overlay) << row.status;
        EXPECT_STREQ(answerText(Op::AddOverlay2, row.status), row.overlay2) << row.status;
        EXPECT_STREQ(answerText(Op::DestroyPlot, row.status), row.destroy) << row.status;
    }
    // Success gives a null pointer rather than an empty text, so a caller must test the result
    // before using it as a string.
    for (Op op : {Op::LoadFile, Op::AddOverlay, Op::AddOverlay2, Op::DestroyPlot})
        EXPECT_EQ(answerText(op, Done), nullptr);
}

TEST_F(Requests, LoadOpensOnlyExistingRegularFiles)
{
    const QString plot = write("a.plt", "1");
    // Opening a pipe for reading blocks until a writer appears, which would hang the GUI thread.
    // The pipe and the folder end in ".plt", so the host would accept their names; only the
    // command's own check can turn them away.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe.plt")).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.plt");
    for (const QString& name : {dir.filePath("missing.plt"), dir.filePath("pipe.plt"), dir.filePath("folder.plt"),
                                QString()}) {
        CLoadFile load(name, QString(), QString());
        EXPECT_EQ(run(load), FileNotFound) << name.toStdString();
    }
    // The host records a path before it looks at the ending, so an empty list proves that it was
    // never asked.
    EXPECT_TRUE(host.opened.isEmpty()) << "nothing but a regular file is handed on";

    // A link that loops is there all the same: the answer gives the
    // system's reason, not only that no file was found.
    const QByteArray loop = QFile::encodeName(dir.filePath("loop.plt"));
    // The link points to itself, so resolving it fails with a different system error than a
    // missing name does. The status is the same for both; only the reason tells them apart.
    ASSERT_EQ(::symlink(loop.constData(), loop.constData()), 0);
    CLoadFile looping(QFile::decodeName(loop), QString(), QString());
    EXPECT_EQ(run(looping), FileNotFound);
    EXPECT_NE(looping.reason().find("Too many levels of symbolic links"), std::string::npos) << looping.reason();
    CLoadFile missing(dir.filePath("missing.plt"), QString(), QString());
    EXPECT_EQ(run(missing), FileNotFound);
    EXPECT_EQ(missing.reason(), "");

    // The plug-in cannot show it: no view, "Failed".
    CLoadFile unknown(write("a.txt", "1"), QString(), QString());
    // This file exists and is regular, so it does reach the host, which returns no view because of
    // the ending.
    EXPECT_EQ(run(unknown), Failed);

    const size_t before = host.views.size();
    CLoadFile load(QDir::fromNativeSeparators(plot), QString(), QStringLiteral("Sub"));
    EXPECT_EQ(run(load), Done);
    ASSERT_EQ(host.views.size(), before + 1);
    FakePlotView* view = host.view(load.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->subTitle, "Sub");
    EXPECT_EQ(host.opened.back(), QDir::toNativeSeparators(plot));
}

TEST_F(Requests, ALoadWhoseSetFileFailsKeepsTheNewPlot)
{
    const QString plot = write("a.plt", "1");
    const QString good = write("good.setx", "ok\n");
    const QString bad = write("bad.setx", "garbage\n");
    // The fake view gives the same error for an absent set file as for a garbage one, so the two
    // statuses must come from the command itself.
    const struct {
        QString setFile;
        int status;
    } cases[] = {{good, Done}, {dir.filePath("none.setx"), SetFileNotFound}, {bad, SetFileReadError}};
    for (const auto& c : cases) {
        CLoadFile load(plot, c.setFile, QString());
        EXPECT_EQ(run(load), c.status) << c.setFile.toStdString();
        FakePlotView* view = host.view(load.get());
        ASSERT_NE(view, nullptr) << "the plot stays open";
        // The host starts the journal when it opens the plot, so this holds only if the command
        // suspends recording while the set file loads.
        EXPECT_FALSE(view->recordedMeanwhile);
        EXPECT_TRUE(view->journal()->isRecording()) << "recording resumes after the set file";
    }
}

TEST_F(Requests, OverlaysFindTheirPlotThenTheFile)
{
    const int plot = newPlot();
    const QString overlay = write("o.plt", "2");
    const QString refused = write("o.txt", "2");
    const QString good = write("good.setx", "ok\n");
    const QString bad = write("bad.setx", "x\n");
    const int welcome = host.views.front()->id();

    // The rows fix the order of the checks. With plot and file both missing the answer is
    // PlotNotFound; with file and set file both missing it is FileNotFound. The welcome view is
    // found but refuses overlays, hence Failed. An empty set file name means none is wanted, and
    // CAddOverlay never sees the set file, so its status stays Done in the last two rows.
    const struct {
        int plotId;
        QString file;
        QString setFile;
        int overlayStatus;
        int overlay2Status;
    } cases[] = {
        {plot + 100, overlay, good, PlotNotFound, PlotNotFound},
        {plot + 100, dir.filePath("none.plt"), good, PlotNotFound, PlotNotFound},
        {plot, dir.filePath("none.plt"), dir.filePath("none.setx"), FileNotFound, FileNotFound},
        {plot, refused, good, Failed, Failed},
        {welcome, overlay, good, Failed, Failed},
        {plot, overlay, QString(), Done, Done},
        {plot, overlay, good, Done, Done},
        {plot, overlay, dir.filePath("none.setx"), Done, SetFileNotFound},
        {plot, overlay, bad, Done, SetFileReadError},
    };
    for (const auto& c : cases) {
        CAddOverlay one(c.file, c.plotId);
        EXPECT_EQ(run(one), c.overlayStatus) << c.file.toStdString();
        CAddOverlay2 two(c.file, c.setFile, c.plotId);
        EXPECT_EQ(run(two), c.overlay2Status) << c.file.toStdString() << " " << c.setFile.toStdString();
    }
    FakePlotView* view = host.view(plot);
    // The view only ever sets this flag and never clears it, so one check after the loop covers
    // every row run on this plot.
    EXPECT_FALSE(view->recordedMeanwhile);
    EXPECT_TRUE(view->journal()->isRecording());
    // Two rows pair this plot with the good set file. The refused "o.txt" must stop before the set
    // file, which leaves one load, from the accepted overlay.
    EXPECT_EQ(view->setFiles.count(good), 1) << "only after an accepted overlay";
}

TEST_F(Requests, DestroyRemovesPlotsButNeverTheWelcomeView)
{
    const int plot = newPlot();
    const int welcome = host.views.front()->id();
    CDestroyPlot destroyWelcome(welcome);
    // The view exists, yet the answer is the one for an unknown id; an overlay on the same view
    // gives Failed instead.
    EXPECT_EQ(run(destroyWelcome), PlotNotFound);
    EXPECT_NE(host.view(welcome), nullptr);

    CDestroyPlot destroy(plot);
    EXPECT_EQ(run(destroy), Done);
    // The view's destructor takes it out of the host's list, so pointers to it are invalid from
    // here on.
    EXPECT_EQ(host.view(plot), nullptr);
    CDestroyPlot again(plot);
    EXPECT_EQ(run(again), PlotNotFound);
    // The overlay file exists, so the status can only come from the missing plot.
    CAddOverlay overlayOnGone(write("o.plt", "2"), plot);
    EXPECT_EQ(run(overlayOnGone), PlotNotFound);
}

TEST_F(Requests, EveryCommandTracesItselfWhenAsked)
{
    if (!IZP5D_VERBOSE)
        GTEST_SKIP() << "run through ctest, which sets IZP5D_VERBOSE";
    testing::internal::CaptureStderr();
    // All four commands are bound to fail, which shows that the trace does not depend on success.
    // The comparison is exact, so other output on stderr would break it too.
    CLoadFile load(dir.filePath("none.plt"), QString(), QString());
    CAddOverlay overlay(QString(), 77);
    CAddOverlay2 overlay2(QString(), QString(), 77);
    CDestroyPlot destroy(77);
    // The list type is spelled out because the four pointers have different types and none could
    // be deduced.
    for (CMessage* m : std::initializer_list<CMessage*>{&load, &overlay, &overlay2, &destroy})
        m->process();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zp5d: CLoadFile::execute(): called...\n"
              "Zp5d: CAddOverlay::execute(): called...\n"
              "Zp5d: CAddOverlay2::execute(): called...\n"
              "Zp5d: CDestroyPlot::execute(): called...\n");
}

TEST_F(Requests, WithoutAHostEveryRequestFails)
{
    // setInstance() hands back the host it replaces, which is kept for restoring.
    Zp5d::Comms::CRequestHost* installed = Zp5d::Comms::CRequestHost::setInstance(nullptr);
    CLoadFile load(write("a.plt", "1"), QString(), QString());
    // The file is present and regular, so the missing host alone causes the failure.
    EXPECT_EQ(run(load), Failed);
    CDestroyPlot destroy(1);
    // Without a host there are no views to search, so the id counts as unknown.
    EXPECT_EQ(run(destroy), PlotNotFound);
    // The EXPECT checks above carry on after a failure, so the fixture's host is put back before
    // teardown either way.
    Zp5d::Comms::CRequestHost::setInstance(installed);
}

} // namespace
} // namespace ZpTest
