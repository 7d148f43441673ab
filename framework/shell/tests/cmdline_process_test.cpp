// The ways the parser ends the process, watched from outside: exit code,
// standard output and standard error of a driver that parses as the program.
// The danger: a run that nobody watches (a batch image, a cut, no display)
// must never open a box, or it waits for ever; each driver run has a limit.
#include <framework/shell/commandline.h>
#include <framework/shell/tests/printqstring.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/test_paths.h>

namespace Zp5d {
namespace {

// A driver run that is not over by then has hung (a box nobody closes).
constexpr int kDriverLimitMs = kHangBoundMs;

struct DriverRun {
    int exitCode = -99;
    QString out;
    QString err;
};

enum class Display { Visible, None };

class CommandLineProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile f(m_dir.filePath(QStringLiteral("a.plt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    static bool hasX() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

    DriverRun run(const QStringList& args, Display display)
    {
        ZpTest::GroupProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A person sees an X display; the off-screen platform has none.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   display == Display::Visible ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.setArguments(args);
        p.setProgram(QString(ZpTest::buildPath(ZP_CMDLINE_DRIVER)));
        p.start();
        DriverRun r;
        if (!p.finishWithin(kDriverLimitMs)) {
            ADD_FAILURE() << "driver did not finish";
            return r;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QTemporaryDir m_dir;
};

QString badArgumentBox(const char* option)
{
    return QStringLiteral("message box: Bad Argument\n"
                          "Bad or missing argument on the command line for the option '%1'\n")
        .arg(QLatin1String(option));
}

QString badArgumentEntry(const char* option)
{
    return QStringLiteral("Zephrane: Bad Argument\n"
                          "\tBad or missing argument on the command line for the option '%1'\n")
        .arg(QLatin1String(option));
}

QString usage() { return commandLineHelpText() + '\n'; }

TEST_F(CommandLineProcess, InteractiveErrorsShowAMessageBoxAndEndWithOne)
{
    if (!hasX())
        GTEST_SKIP() << "no X display";
    const struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"-geom", "800X600"}, badArgumentBox("-geom")},
        {{"-s"}, badArgumentBox("-set")},
        {{"a.plt", "-png", "out", "-noexit", "-project_vectors", "yes"}, badArgumentBox("-project_vectors")},
        {{"missing.plt"},
         QStringLiteral("message box: File Not Found\nFile does not exist\n\n\"missing.plt\"\n\n")},
        {{"a.plt", "-set", "nothere.set"},
         QStringLiteral("message box: File Not Found\nFile does not exist\n\n\"nothere.set\"\n\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const DriverRun r = run(c.args, Display::Visible);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, QString());
    }
}

TEST_F(CommandLineProcess, UnattendedErrorsGoToStandardErrorAndEndNonZero)
{
    const QString missing =
        QStringLiteral("Zephrane: File Not Found\n\tFile does not exist\n\n\"missing.plt\"\n\n");
    const struct {
        QStringList args;
        Display display;
        int exitCode;
        QString err;
    } cases[] = {
        // A bad value: the error, then the usage, and 2.
        {{"-geom", "800X600", "-png", "o", "a.plt"}, Display::Visible, 2, badArgumentEntry("-geom") + usage()},
        {{"-geom", "abc", "-png", "o", "a.plt"}, Display::Visible, 2, badArgumentEntry("-geom") + usage()},
        {{"-start", "-1.5", "-png", "o"}, Display::Visible, 2, badArgumentEntry("-start") + usage()},
        {{"-cut", "c.txt"}, Display::Visible, 2, badArgumentEntry("-cut without input structure file") + usage()},
        {{"a.plt", "-png", "out", "-project_vectors", "yes"}, Display::Visible, 2,
         badArgumentEntry("-project_vectors") + usage()},
        // An unknown option: named, then the usage, and 2.
        {{"-bogus", "-png", "o", "a.plt"}, Display::Visible, 2,
         QStringLiteral("Zephrane: Unknown option '-bogus'\n") + usage()},
        // A missing input file: the error, and 1.
        {{"missing.plt", "-png", "o"}, Display::Visible, 1, missing},
        {{"a.plt", "-jpg", "o", "-set", "nothere.set"}, Display::Visible, 1,
         QStringLiteral("Zephrane: File Not Found\n\tFile does not exist\n\n\"nothere.set\"\n\n")},
        // Without a display nobody is there even without an image.
        {{"missing.plt"}, Display::None, 1, missing},
        {{"-bogus"}, Display::None, 2, QStringLiteral("Zephrane: Unknown option '-bogus'\n") + usage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        if (c.display == Display::Visible && !hasX())
            continue;
        const DriverRun r = run(c.args, c.display);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(r.out.contains("message box")) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("dialog:")) << r.out.toStdString();
    }
}

TEST_F(CommandLineProcess, HelpOfAnUnattendedRunGoesToStandardOutput)
{
    const DriverRun r = run({"-png", "o", "-help"}, Display::None);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, usage());
    EXPECT_EQ(r.err, QString());
}

TEST_F(CommandLineProcess, HelpAndUnknownOptionsShowTheOptionsDialogAndEndWithZero)
{
    if (!hasX())
        GTEST_SKIP() << "no X display";
    const QString dialog = QStringLiteral("dialog: Options\n") + commandLineHelpText() + '\n';
    for (const QStringList& args :
         {QStringList{"-help"}, QStringList{"-H"}, QStringList{"a.plt", "-bogus", "-geom"},
          QStringList{"-overlay", "a.plt", "a.plt", "-x"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const DriverRun r = run(args, Display::Visible);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, dialog); // nothing parsed after the help
        EXPECT_EQ(r.err, QString());
    }
}

TEST_F(CommandLineProcess, ValidLinesReturnAndTheReporterFollowsTheMode)
{
    if (!hasX())
        GTEST_SKIP() << "no X display";
    // Interactive: the probe error after parsing appears in a message box.
    DriverRun r = run({"-nosplash", "a.plt", "-db", "-mtitle", "-x"}, Display::Visible);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("showSplash: false  interactive: true"));
    EXPECT_TRUE(r.out.contains("request 1: file \"a.plt\"\n  mainTitle: \"-x\"\n"));
    EXPECT_TRUE(r.out.endsWith("message box: Can Not Write File\nUnable to write to the file\n\"probe.png\".\n"))
        << r.out.toStdString();
    EXPECT_EQ(r.err, QString());

    // Batch: the same error goes to standard error and no box is shown.
    r = run({"a.plt", "-png", "out"}, Display::Visible);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("imageFile: \"out.png\""));
    EXPECT_TRUE(r.out.contains("showSplash: false  interactive: false"));
    EXPECT_FALSE(r.out.contains("message box"));
    EXPECT_EQ(r.err, QStringLiteral("Zephrane: Can Not Write File\n\tUnable to write to the file\n\"probe.png\".\n"));
}

} // namespace
} // namespace Zp5d
