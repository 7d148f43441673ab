// A window that a view opens may outlive the view: a tool of all the 2D
// views, a dialog kept by another window, a modal dialog whose event loop
// serves a remote close. Once the view is closed the window must close,
// empty itself or say why, and never read the deleted view.
// The rows are the program's own: the driver lists the windows that the main
// window's menus open over a view of each sample (and those their "..."
// buttons open); each row runs the program (under the sanitizers in the test
// build) in a process of its own: for each way of closing the view (File >
// Exit last) and each of the window's buttons, it opens the window on a
// fresh view, closes the view and presses the button. The list is checked
// against the registry: every window a maker of it makes is among them.

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The ways that leave the program running; File > Exit ends the row.
const char* const kClosingWays[] = {"window-close", "view-close", "remote-destroy"};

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
    process.start(QStringLiteral(ZP_VIEWWINDOWS_DRIVER), QStringList{QStringLiteral(ZP_GENERATED_SAMPLES)} + arguments);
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
        static const QRegularExpression window(QStringLiteral("^window=(.+) type=(\\S+) view=(\\d+)"));
        static const QRegularExpression slot(QStringLiteral("^registered=(\\S+) type=(\\S+)"));
        std::set<std::string> seen;
        for (const QString& line : made.ran.out.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch w = window.match(line);
            if (w.hasMatch()) {
                const std::string path = w.captured(1).toStdString();
                const std::string type = w.captured(2).toStdString();
                made.windows[path] = type;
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

class ViewWindows : public ::testing::TestWithParam<std::string> {};

TEST_P(ViewWindows, TheWindowNeverReadsItsClosedView)
{
    const Ran ran = runDriver({QStringLiteral("row"), QString::fromStdString(GetParam())});
    expectClean(ran);
    const std::string both = (ran.out + QLatin1Char('\n') + ran.err).toStdString();
    // Each way ran to its end: a step per button of the window while the
    // window stays open after the close (one step when it closes with its
    // view or has none of the buttons); then File > Exit ended the run.
    EXPECT_TRUE(ran.out.contains(QLatin1String("buttons="))) << both;
    for (const char* way : kClosingWays)
        EXPECT_TRUE(ran.out.contains(QStringLiteral("way_done=%1\n").arg(QLatin1String(way)))) << way << "\n" << both;
    EXPECT_TRUE(ran.out.contains(QLatin1String("close=file-exit"))) << both;
    EXPECT_FALSE(ran.out.contains(QLatin1String("view_listed=1"))) << both;
}

INSTANTIATE_TEST_SUITE_P(Table, ViewWindows, ::testing::ValuesIn(rows()), rowName);

} // namespace
