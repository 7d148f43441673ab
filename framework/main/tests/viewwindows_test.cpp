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
// routes open runs through it over the view, which ends it at the view's
// close: no row sees one open after the close). A modal window that an
// entry enabled without a view runs over no view (About, File > Open's
// chooser) has a row of its own, ended by a remote shutdown from inside its
// loop.
// The tool rows take every tool of the 2D tool manager, by its kinds, over
// each sample whose view opens it: it is used on its view, the view is
// closed with another 2D view open (remote destroy, Window > Close), as the
// last 2D view and by File > Exit, and every control of the tool that stays
// open is then used.

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/test_paths.h>

#include <algorithm>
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
    // The entries enabled without a view whose modal window runs over no
    // view, each with that window's type.
    std::map<std::string, std::string> noview;
    // The tool manager's kinds, and the tool rows (SAMPLE/ACTION) of each.
    std::set<int> toolKinds;
    std::map<int, std::vector<std::string>> toolRows;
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
        static const QRegularExpression noview(QStringLiteral("^noview_window=(\\S+) type=(\\S+)"));
        static const QRegularExpression toolKind(QStringLiteral("^toolkind=(\\d+)$"));
        static const QRegularExpression tool(QStringLiteral("^tool=(\\d+) window=(\\S+)$"));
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
            const QRegularExpressionMatch n = noview.match(line);
            if (n.hasMatch())
                made.noview[n.captured(1).toStdString()] = n.captured(2).toStdString();
            const QRegularExpressionMatch k = toolKind.match(line);
            if (k.hasMatch())
                made.toolKinds.insert(k.captured(1).toInt());
            const QRegularExpressionMatch t = tool.match(line);
            if (t.hasMatch()) {
                std::vector<std::string>& rows = made.toolRows[t.captured(1).toInt()];
                const std::string path = t.captured(2).toStdString();
                if (std::find(rows.begin(), rows.end(), path) == rows.end())
                    rows.push_back(path);
            }
        }
        return made;
    }();
    return list;
}

std::vector<std::string> rows() { return listing().distinct; }

std::vector<std::string> noviewRows()
{
    std::vector<std::string> out;
    for (const auto& [action, type] : listing().noview) {
        (void)type;
        out.push_back(action);
    }
    return out;
}

std::vector<std::string> toolRows()
{
    std::vector<std::string> all;
    for (const auto& [kind, paths] : listing().toolRows) {
        (void)kind;
        all.insert(all.end(), paths.begin(), paths.end());
    }
    return all;
}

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
// Info ran its own exec(), and its pages showed what the view owned); one
// run over no view goes on too, and a person answers it for a closed view.
// Every window a route over a view opens is the view's, the toolkit's
// choosers and boxes a command asks included.
TEST(ViewWindowList, EveryModalWindowRunsThroughTheOneRunOverItsView)
{
    const Listing& list = listing();
    expectClean(list.ran);
    ASSERT_FALSE(list.runs.empty()) << list.ran.out.toStdString();
    for (const auto& [window, run] : list.runs) {
        if (run != "modeless") {
            EXPECT_EQ(run, "view") << window << " (" << list.windows.at(window) << ") runs another way";
        }
    }
}

// File > Info and File > Export Image are enabled without a view, and show
// or draw the current one: over a view of every kind their dialog is that
// view's (run over no view, it is not listed at all).
TEST(ViewWindowList, TheEntriesEnabledWithoutAViewRunOverTheCurrentOne)
{
    const Listing& list = listing();
    expectClean(list.ran);
    std::set<std::string> samples;
    for (const auto& [window, type] : list.windows) {
        (void)type;
        samples.insert(window.substr(0, window.find('/')));
    }
    ASSERT_FALSE(samples.empty()) << list.ran.out.toStdString();
    for (const std::string& sample : samples) {
        for (const char* entry : {"FileInfo", "FileExportImage"}) {
            const auto run = list.runs.find(sample + "/" + entry);
            ASSERT_NE(run, list.runs.end()) << sample << "/" << entry << " is not listed over the view";
            EXPECT_EQ(run->second, "view") << sample << "/" << entry;
        }
    }
    // The others run over no view, and have rows of their own.
    EXPECT_FALSE(list.noview.empty()) << list.ran.out.toStdString();
}

// Every kind of the tool manager opens over some sample's view: each has
// tool rows.
TEST(ViewWindowList, EveryToolOfTheToolManagerHasRows)
{
    const Listing& list = listing();
    expectClean(list.ran);
    ASSERT_FALSE(list.toolKinds.empty()) << list.ran.out.toStdString();
    for (int kind : list.toolKinds) {
        const auto rows = list.toolRows.find(kind);
        EXPECT_TRUE(rows != list.toolRows.end() && !rows->second.empty()) << "tool kind " << kind << " has no row";
    }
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
    // A modal window over the view ends at its close, whichever way it came.
    const auto run = listing().runs.find(GetParam());
    if (run != listing().runs.end() && run->second == "view") {
        EXPECT_FALSE(ran.out.contains(QLatin1String("after_close=open"))) << both;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ViewWindows, ::testing::ValuesIn(rows()), rowName);

// A modal window about no view is up when a remote shutdown ends the
// program: the program's close ends it, and the program ends.
class ViewlessWindows : public ::testing::TestWithParam<std::string> {};

TEST_P(ViewlessWindows, EndAtARemoteShutdown)
{
    const Ran ran = runDriver({QStringLiteral("shutdown"), QString::fromStdString(GetParam())});
    expectClean(ran);
    const std::string both = (ran.out + QLatin1Char('\n') + ran.err).toStdString();
    EXPECT_TRUE(ran.out.contains(QLatin1String("run=noview\n"))) << both;
    EXPECT_TRUE(ran.out.contains(QLatin1String("close=remote-shutdown\n"))) << both;
    EXPECT_FALSE(ran.out.contains(QLatin1String("after_close=open"))) << both;
    EXPECT_TRUE(ran.out.contains(QLatin1String("after_close="))) << both;
}

INSTANTIATE_TEST_SUITE_P(Table, ViewlessWindows, ::testing::ValuesIn(noviewRows()), rowName);
class ToolWindows : public ::testing::TestWithParam<std::string> {};

// The tool is used on its view, the view closed; with another 2D view open
// the tool stays, detached, and every control of it is used; the last 2D
// view's close closes it with every tool, and so does File > Exit, which
// ends the run. Nothing reads the closed view (the sanitizers).
TEST_P(ToolWindows, TheToolKeepsNothingOfItsClosedView)
{
    const Ran ran = runDriver({QStringLiteral("tool"), QString::fromStdString(GetParam())});
    expectClean(ran);
    const std::string both = (ran.out + QLatin1Char('\n') + ran.err).toStdString();
    static const QRegularExpression waysLine(QStringLiteral("^ways=(\\S+)$"), QRegularExpression::MultilineOption);
    const QStringList ways = waysLine.match(ran.out).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    ASSERT_EQ(ways.value(ways.size() - 1), QLatin1String(kEndingWay)) << both;
    // Each way's lines, up to its end.
    const QStringList chunks = ran.out.split(QStringLiteral("way_done="));
    for (int i = 0; i + 1 < ways.size(); ++i) {
        const QString& way = ways[i];
        ASSERT_GT(chunks.size(), i + 1) << way.toStdString() << " never ended\n" << both;
        const QString& lines = chunks[i];
        EXPECT_TRUE(chunks[i + 1].startsWith(way + QLatin1Char('\n'))) << way.toStdString() << "\n" << both;
        if (way == QLatin1String("remote-destroy-last")) {
            EXPECT_TRUE(lines.contains(QLatin1String("tool_after_close=closed"))) << way.toStdString() << "\n" << both;
        } else {
            EXPECT_TRUE(lines.contains(QLatin1String("tool_after_close=open"))) << way.toStdString() << "\n" << both;
            static const QRegularExpression usedAfter(QStringLiteral("used_after=([1-9]\\d*)"));
            EXPECT_TRUE(usedAfter.match(lines).hasMatch()) << way.toStdString() << "\n" << both;
        }
    }
    EXPECT_TRUE(ran.out.contains(QStringLiteral("close=%1").arg(QLatin1String(kEndingWay)))) << both;
    EXPECT_TRUE(ran.out.contains(QLatin1String("tool_after_exit=closed"))) << both;
}

INSTANTIATE_TEST_SUITE_P(ToolTable, ToolWindows, ::testing::ValuesIn(toolRows()), rowName);

} // namespace
