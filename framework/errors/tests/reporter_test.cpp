/*
 * Checks where a reported status ends up: on standard error, in a report sink, in a modal box, or
 * with the innermost ReportCollector. The tests steer that choice by installing a FakeShell or no
 * shell through ShellScope, and by setting a sink or creating collectors. Console checks go
 * through consoleReport, which captures the output streams; box checks go through
 * reportAndInspect, where a timer reads and closes the box while reportError still blocks on it.
 * The installed shell and sink outlast a single call, so each test puts back what it changed.
 */
#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>
#include <framework/errors/shellservices.h>
#include <framework/errors/unattended.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Zp5d {
namespace {

// Stands in for the application shell.
class FakeShell : public CShellServices {
public:
    bool interactive() const override { return isInteractive; }
    QWidget* mainWindow() const override { return window; }
    QWidget* splashScreen() const override { return splash; }

    void showNotice(const QString& text) override { notices << text; }

    bool isInteractive = true;
    QWidget* window = nullptr;
    QWidget* splash = nullptr;
    // Kept unaltered and in order of arrival, so comparing the whole list also catches a missing,
    // extra or reordered notice.
    QStringList notices;
};

// Installs a shell for the enclosing block and puts the former one back, even when a failed ASSERT
// leaves the test early. Null is a valid argument and means no shell. Declare it after the shell
// it installs: it is then destroyed first, and the installed pointer does not outlast the object.
class ShellScope {
public:
    explicit ShellScope(CShellServices* s) : m_previous(CShellServices::setInstance(s)) {}
    ~ShellScope() { CShellServices::setInstance(m_previous); }

private:
    CShellServices* m_previous;
};

// Returns what reportError wrote on standard error and checks that standard output stayed empty.
// Both captures must be ended on each call, because googletest allows only one capture of a stream
// at a time; EXPECT rather than ASSERT lets the function go on to end the second.
std::string consoleReport(const QKor::Error::Status& s)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    reportError(s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    return testing::internal::GetCapturedStderr();
}

TEST(ConsoleReporter, ExactBytesByKind)
{
    ShellScope scope(nullptr); // no shell yet: console form
    EXPECT_EQ(consoleReport(Errors::cannotReadFile("a.str")),
              "Zephrane: Can Not Read File\n\tUnable to read the file\n\"a.str\".\n\n");
    EXPECT_EQ(consoleReport(Errors::emptyScene()),
              "Zephrane: Empty Scene\n\tThe Scene doesn't contain any Structures\n");
    EXPECT_EQ(consoleReport(Errors::customNotice("Note", "Done.")), "Zephrane: Note\n\tDone.\n");
    EXPECT_EQ(consoleReport(Errors::success()), "");
    EXPECT_EQ(consoleReport(QKor::Error::Status()), "");
    // This status has a title and a text and still prints nothing, so having words to show is not
    // what decides.
    EXPECT_EQ(consoleReport(QKor::Error::Status(-1, "Zephrane", 0, "t", "x")), "");
}

// A sink takes every report, whatever its kind and mode, and shows nothing;
// taking it away brings the console form back.
TEST(ReportSink, TakesReportsUntilRemoved)
{
    ShellScope scope(nullptr);
    std::vector<int> codes;
    // The sink holds a reference to codes, so it has to be removed before codes goes out of scope.
    const ReportSink previous = setReportSink([&codes](const QKor::Error::Status& s) { codes.push_back(s.code()); });
    EXPECT_FALSE(previous);
    EXPECT_EQ(consoleReport(Errors::cannotWriteFile("x")), "");
    EXPECT_EQ(consoleReport(Errors::success()), "");
    // Success reaches the sink as code 0, although the console form prints nothing for it.
    EXPECT_EQ(codes, (std::vector<int>{8, 0}));
    EXPECT_TRUE(setReportSink(nullptr));
    EXPECT_NE(consoleReport(Errors::cannotWriteFile("x")), "");
}

TEST(ConsoleReporter, NonLatin1BecomesQuestionMark)
{
    FakeShell shell;
    shell.isInteractive = false; // options exist but the run is not interactive
    ShellScope scope(&shell);
    // The euro sign has no Latin-1 code and becomes '?', while the two UTF-8 bytes C3 A9 become
    // the single byte E9.
    EXPECT_EQ(consoleReport(Errors::customError(QString::fromUtf8("Cost \xE2\x82\xAC"), QString::fromUtf8("caf\xC3\xA9"))),
              "Zephrane: Cost ?\n\tcaf\xE9\n");
}

// Copies of what the box showed, taken while it was open, for use after reportError has returned.
// The defaults of found, okIsDefault and splashVisibleDuringBox are the values the tests reject.
struct SeenBox {
    bool found = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QWidget* parent = nullptr;
    bool okIsDefault = false;
    bool splashVisibleDuringBox = true;
};

QMessageBox* findOpenBox()
{
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return box;
    // Catches a box that is on screen without being the active modal widget; hidden boxes do not
    // count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Reports the status and, from a timer inside the box's event loop, inspects and closes it.
SeenBox reportAndInspect(const QKor::Error::Status& status, QWidget* splash)
{
    SeenBox seen;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = findOpenBox();
        if (!box) {
            if (++tries > 500) // never hang the run: give up after ~5 s
                poll.stop();
            return;
        }
        // Stopped before the box is closed, so that no later tick handles it a second time.
        poll.stop();
        seen.found = true;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.parent = box->parentWidget();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        // Without the null test, a box with neither an OK button nor a default one would compare
        // null with null and pass.
        seen.okIsDefault = ok && static_cast<QAbstractButton*>(box->defaultButton()) == ok && box->buttons().size() == 1;
        seen.splashVisibleDuringBox = splash && splash->isVisible();
        // Comes last because it ends the box's event loop, after which reportError can return.
        box->done(QMessageBox::Ok);
    });
    poll.start(10);
    reportError(status);
    return seen;
}

TEST(InteractiveReporter, ShowsModalBoxOfTheRightForm)
{
    QWidget window;
    window.show();
    QWidget splash;
    splash.show();
    FakeShell shell;
    shell.window = &window;
    shell.splash = &splash;
    ShellScope scope(&shell);

    struct Case { QKor::Error::Status status; QMessageBox::Icon icon; };
    const Case cases[] = {
        {Errors::cannotReadFile("a.str"), QMessageBox::Critical},
        {Errors::emptyScene(), QMessageBox::Warning},
        {Errors::customNotice(QString::fromUtf8("N\xE2\x82\xAC"), "Done."), QMessageBox::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.title());
        const SeenBox seen = reportAndInspect(c.status, &splash);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.status.title())); // shown unchanged, no '?'
        EXPECT_EQ(seen.text, QString::fromUtf8(c.status.text()));
        EXPECT_EQ(seen.parent, &window);
        EXPECT_TRUE(seen.okIsDefault);
        // Together these two show that the splash screen is hidden only while the box is open and
        // comes back afterwards.
        EXPECT_FALSE(seen.splashVisibleDuringBox);
        EXPECT_TRUE(splash.isVisible());
    }
}

TEST(InteractiveReporter, NothingForSuccessOrNoRecord)
{
    FakeShell shell;
    ShellScope scope(&shell);
    for (const QKor::Error::Status& s : {Errors::success(), QKor::Error::Status()}) {
        bool boxSeen = false;
        QTimer::singleShot(0, [&] { boxSeen = QApplication::activeModalWidget() != nullptr; });
        testing::internal::CaptureStderr();
        reportError(s);
        // If no box ran an event loop, the timer is still pending; this lets it fire while boxSeen
        // exists.
        QApplication::processEvents();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(boxSeen);
    }
}

TEST(InteractiveReporter, WithoutMainWindowTheBoxHasNoParent)
{
    FakeShell shell;
    ShellScope scope(&shell);
    const SeenBox seen = reportAndInspect(Errors::emptyView(), nullptr);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.parent, nullptr);
}

// A remote request runs in an interactive program, but its caller waits for
// the answer: a box would hold the answer until someone clicks. Inside a
// collector no box opens; the reason is kept for the answer and shown as a
// notice that blocks nothing.
TEST(CollectingReporter, KeepsTheReasonAndShowsANoticeWithoutABox)
{
    FakeShell shell;
    ShellScope scope(&shell);
    int modalSeen = 0;
    QTimer watcher;
    // Fires on each pass of the event loop and closes any modal window it meets, so an unwanted
    // box shows up as a count instead of blocking the test.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++modalSeen;
            modal->close();
        }
    });
    watcher.start(0);
    // The count runs on across tests, so only the difference is meaningful.
    const int errorsBefore = reportedErrorCount();
    testing::internal::CaptureStderr();
    QString text;
    {
        ReportCollector collector;
        reportError(Errors::customError("Zephrane Information", "Couldn't load: /d/x.bin - The file type is unknown."));
        QApplication::processEvents();
        {
            ReportCollector inner; // the innermost one takes the reports
            reportError(Errors::cannotReadFile("b.str"));
            EXPECT_EQ(inner.text(), "Unable to read the file \"b.str\".");
        }
        reportError(Errors::emptyScene());
        reportError(Errors::success()); // nothing to tell
        // Read while the collector still exists; the report taken by the inner one must not appear
        // in it.
        text = collector.text();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(text, "Couldn't load: /d/x.bin - The file type is unknown.; The Scene doesn't contain any Structures");
    // The shell hears of all three reports, whichever collector took them, each with its line
    // breaks folded into spaces.
    EXPECT_EQ(shell.notices,
              (QStringList{"Couldn't load: /d/x.bin - The file type is unknown.", "Unable to read the file \"b.str\".",
                           "The Scene doesn't contain any Structures"}));
    EXPECT_EQ(modalSeen, 0);
    EXPECT_EQ(reportedErrorCount() - errorsBefore, 2); // the warning is no error
    EXPECT_EQ(ReportCollector::current(), nullptr);
}

TEST(CollectingReporter, AFloodOfReportsIsCountedNotKept)
{
    ShellScope scope(nullptr);
    ReportCollector collector;
    for (int i = 0; i < 1000; ++i)
        reportError(Errors::badArgument(QString::number(i)));
    EXPECT_EQ(collector.reports().size(), ReportCollector::kMaxKeptReports);
    // 1000 reports less the 990 only counted leaves 10 kept.
    EXPECT_TRUE(collector.text().endsWith("; and 990 more")) << collector.text().toStdString();
}

// Who is there decides where a report goes: nobody (no shell, a run that
// ends on its own, a remote request) means the caller's answer or standard
// error, never a box.
TEST(Unattended, NobodyThereMeansTheCallerOrStandardError)
{
    // In the "no shell" row the interactive value has no effect, since that shell is not
    // installed.
    const struct {
        const char* name;
        bool shell;
        bool interactive;
        bool request;
        bool unattended;
    } rows[] = {
        {"no shell", false, true, false, true},
        {"a window", true, true, false, false},
        {"a batch run", true, false, false, true},
        {"a remote request at the window", true, true, true, true},
        {"a remote request in a batch run", true, false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeShell shell;
        shell.isInteractive = row.interactive;
        ShellScope scope(row.shell ? &shell : nullptr);
        std::unique_ptr<ReportCollector> request(row.request ? new ReportCollector : nullptr);
        // The "a window" row relies on markUnattended not having been called earlier in the
        // process, because nothing resets that mark.
        EXPECT_EQ(isUnattended(), row.unattended);
        if (!row.unattended)
            continue;
        testing::internal::CaptureStderr();
        tellUnattended(Errors::cannotWriteFile("a.conf"));
        const std::string err = testing::internal::GetCapturedStderr();
        if (row.request) {
            EXPECT_EQ(err, "");
            // The collector keeps the text's line break, whereas the notice below is simplified to
            // one line.
            EXPECT_EQ(request->reports(), QStringList{"Unable to write to the file\n\"a.conf\"."});
            EXPECT_EQ(shell.notices, QStringList{"Unable to write to the file \"a.conf\"."});
        } else {
            EXPECT_EQ(err, "Zephrane: Can Not Write File\n\tUnable to write to the file\n\"a.conf\".\n");
            EXPECT_TRUE(shell.notices.isEmpty());
        }
    }
}

} // namespace
} // namespace Zp5d
