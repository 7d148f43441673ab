// A window that a view opens may outlive the view: a tool of all the 2D
// views, a dialog kept by another window, a modal dialog whose event loop
// serves a remote close. Once the view is closed the window must close,
// empty itself or say why, and never read the deleted view.
// The rows are the program's own: the driver lists the windows that every
// route over a view of each sample opens (the main window's menus, the
// view's keys, double-clicks and context menu, and those their "..."
// buttons open); each row runs the program (under the sanitizers in the test
// build) in a process of its own: for each way of closing the view (File >
// Exit last) and each of the window's buttons, it opens the window on a fresh
// view, closes the view, shows each of the window's pages and presses the
// button. The list is
// checked against the registry (every window a maker of it makes is among
// them) and against the one run of modal dialogs (every modal window the
// routes open runs through it, which ends it at its view's close).

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/test_paths.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The way every row ends.
const char kEndingWay[] = "file-exit";

struct Ran {
    int exitCode = -1;
    bool crashed = true;
    QString out;
    QString err;
};

Ran runDriver(const QStringList& arguments)
{
    Ran ran;
    ZpTest::GroupProcess process;
    process.start(QString(ZpTest::buildPath(ZP_VIEWWINDOWS_DRIVER)),
                  QStringList{QString(ZpTest::buildPath(ZP_GENERATED_SAMPLES))} + arguments);
    process.finishWithin();
    ran.exitCode = process.exitCode();
    ran.crashed = process.exitStatus() != QProcess::NormalExit;
    ran.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    ran.err = QString::fromLocal8Bit(process.readAllStandardError());
    return ran;
}

// The driver's list, made once per test process; or, when the test runs
// as one of several entries, once for them all by the entry that lists
// (ZP_VIEWWINDOWS_LIST_OUT), read by the others (ZP_VIEWWINDOWS_LIST_IN).
struct Listing {
    Ran ran;
    // Window path -> its type.
    std::map<std::string, std::string> windows;
    // The rows' windows: of the windows that one command (and button)
    // opens as one type over several samples of one kind of view (2D, 3D),
    // the first listed.
    std::vector<std::string> distinct;
    // Registry slot -> the type its maker makes.
    std::map<std::string, std::string> registered;
    // Window path -> the run that runs it (view, noview, none; modeless).
    std::map<std::string, std::string> runs;
};

Ran listed()
{
    const QString in = QString::fromLocal8Bit(qgetenv("ZP_VIEWWINDOWS_LIST_IN"));
    QFile kept(in);
    if (!in.isEmpty() && kept.open(QIODevice::ReadOnly)) {
        Ran ran;
        ran.exitCode = 0;
        ran.crashed = false;
        ran.out = QString::fromUtf8(kept.readAll());
        return ran;
    }
    Ran ran = runDriver({QStringLiteral("list")});
    const QString out = QString::fromLocal8Bit(qgetenv("ZP_VIEWWINDOWS_LIST_OUT"));
    if (!out.isEmpty() && !ran.crashed && ran.exitCode == 0) {
        QSaveFile file(out);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(ran.out.toUtf8());
            file.commit();
        }
    }
    return ran;
}

const Listing& listing()
{
    static const Listing list = [] {
        Listing made;
        made.ran = listed();
        static const QRegularExpression window(
            QStringLiteral("^window=(.+) type=(\\S+) view=(\\d+) modal=\\d run=(\\S+)"));
        static const QRegularExpression slot(QStringLiteral("^registered=(\\S+) type=(\\S+)"));
        std::set<std::string> seen;
        for (const QString& line : made.ran.out.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch w = window.match(line);
            if (w.hasMatch()) {
                const std::string path = w.captured(1).toStdString();
                const std::string type = w.captured(2).toStdString();
                made.windows[path] = type;
                made.runs[path] = w.captured(4).toStdString();
                const std::string command = path.substr(path.find('/'));
                if (seen.insert(command + " " + type + " " + w.captured(3).toStdString()).second)
                    made.distinct.push_back(path);
            }
            const QRegularExpressionMatch s = slot.match(line);
            if (s.hasMatch())
                made.registered[s.captured(1).toStdString()] = s.captured(2).toStdString();
        }
        return made;
    }();
    return list;
}

std::vector<std::string> rows() { return listing().distinct; }

std::string rowName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

void expectClean(const Ran& ran)
{
    const std::string both = (ran.out + QLatin1Char('\n') + ran.err).toStdString();
    EXPECT_FALSE(ran.crashed) << both;
    EXPECT_EQ(ran.exitCode, 0) << both;
    EXPECT_FALSE(ran.err.contains(QLatin1String("AddressSanitizer"))) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.contains(QLatin1String("ended=1"))) << both;
}

TEST(ViewWindowList, TheMenusOpenEveryRegisteredWindow)
{
    const Listing& list = listing();
    expectClean(list.ran);
    ASSERT_TRUE(list.ran.out.contains(QLatin1String("listed=1"))) << list.ran.out.toStdString();
    ASSERT_FALSE(list.registered.empty()) << list.ran.out.toStdString();
    std::set<std::string> opened;
    for (const auto& [window, type] : list.windows) {
        (void)window;
        opened.insert(type);
    }
    for (const auto& [slot, type] : list.registered) {
        EXPECT_NE(type, "none") << slot << " makes no window";
        EXPECT_TRUE(opened.count(type)) << slot << " makes " << type << ", which no menu opened over a sample view";
    }
}

// A modal window that no run runs goes on after its view is deleted (File >
// Info ran its own exec(), and its pages showed what the view owned).
TEST(ViewWindowList, EveryModalWindowRunsThroughTheOneRun)
{
    const Listing& list = listing();
    expectClean(list.ran);
    ASSERT_FALSE(list.runs.empty()) << list.ran.out.toStdString();
    for (const auto& [window, run] : list.runs)
        EXPECT_NE(run, "none") << window << " (" << list.windows.at(window) << ") runs another way";
}

class ViewWindows : public ::testing::TestWithParam<std::string> {};

TEST_P(ViewWindows, TheWindowNeverReadsItsClosedView)
{
    const Ran ran = runDriver({QStringLiteral("row"), QString::fromStdString(GetParam())});
    expectClean(ran);
    const std::string both = (ran.out + QLatin1Char('\n') + ran.err).toStdString();
    // Each way ran to its end: a step per button of the window while the
    // window stays open after the close (one step when it closes with its
    // view or has none of the buttons); then File > Exit ended the run.
    // The ways are the route's: every one for a menu's window, the remote
    // destroy and File > Exit for a key's or a double-click's.
    EXPECT_TRUE(ran.out.contains(QLatin1String("buttons="))) << both;
    static const QRegularExpression waysLine(QStringLiteral("^ways=(\\S+)$"), QRegularExpression::MultilineOption);
    const QStringList ways = waysLine.match(ran.out).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    EXPECT_TRUE(ways.contains(QLatin1String("remote-destroy"))) << both;
    EXPECT_EQ(ways.value(ways.size() - 1), QLatin1String(kEndingWay)) << both;
    for (const QString& way : ways) {
        if (way == QLatin1String(kEndingWay))
            continue;
        EXPECT_TRUE(ran.out.contains(QStringLiteral("way_done=%1\n").arg(way))) << way.toStdString() << "\n" << both;
    }
    EXPECT_TRUE(ran.out.contains(QStringLiteral("close=%1").arg(QLatin1String(kEndingWay)))) << both;
    EXPECT_FALSE(ran.out.contains(QLatin1String("view_listed=1"))) << both;
}

INSTANTIATE_TEST_SUITE_P(Table, ViewWindows, ::testing::ValuesIn(rows()), rowName);

} // namespace
