// The ways the parser ends the process, watched from outside: exit code,
// standard output and standard error of a driver that parses as the program.
#include "commandline.h"
#include "printqstring.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Zp5d {
namespace {

struct DriverRun {
    int exitCode = -99;
    QString out;
    QString err;
};

class CommandLineProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile f(m_dir.filePath(QStringLiteral("a.plt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    DriverRun run(const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setArguments(args);
        p.setProgram(QStringLiteral(ZP_CMDLINE_DRIVER));
        p.start();
        DriverRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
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

TEST_F(CommandLineProcess, ErrorsShowAMessageBoxAndEndWithOne)
{
    // While parsing, the interactive flag still has its default: message boxes.
    const struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"-geom", "800X600"}, badArgumentBox("-geom")},
        {{"-start", "-1.5"}, badArgumentBox("-start")},
        {{"-cut", "c.txt"}, badArgumentBox("-cut without input structure file")},
        {{"-s"}, badArgumentBox("-set")},
        {{"a.plt", "-png", "out", "-project_vectors", "yes"}, badArgumentBox("-project_vectors")},
        {{"missing.plt"},
         QStringLiteral("message box: File Not Found\nFile does not exist\n\n\"missing.plt\"\n\n")},
        {{"a.plt", "-set", "nothere.set"},
         QStringLiteral("message box: File Not Found\nFile does not exist\n\n\"nothere.set\"\n\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const DriverRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, QString());
    }
}

TEST_F(CommandLineProcess, HelpAndUnknownOptionsShowTheOptionsDialogAndEndWithZero)
{
    const QString dialog = QStringLiteral("dialog: Options\n") + commandLineHelpText() + '\n';
    for (const QStringList& args :
         {QStringList{"-help"}, QStringList{"-H"}, QStringList{"a.plt", "-bogus", "-geom"},
          QStringList{"-overlay", "a.plt", "a.plt", "-x"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const DriverRun r = run(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, dialog); // nothing parsed after the help
        EXPECT_EQ(r.err, QString());
    }
}

TEST_F(CommandLineProcess, ValidLinesReturnAndTheReporterFollowsTheMode)
{
    // Interactive: the probe error after parsing appears in a message box.
    DriverRun r = run({"-nosplash", "a.plt", "-db", "-mtitle", "-x"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("showSplash: false  interactive: true"));
    EXPECT_TRUE(r.out.contains("request 1: file \"a.plt\"\n  mainTitle: \"-x\"\n"));
    EXPECT_TRUE(r.out.endsWith("message box: Can Not Write File\nUnable to write to the file\n\"probe.png\".\n"))
        << r.out.toStdString();
    EXPECT_EQ(r.err, QString());

    // Batch: the same error goes to standard error and no box is shown.
    r = run({"a.plt", "-png", "out"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("imageFile: \"out.png\""));
    EXPECT_TRUE(r.out.contains("showSplash: false  interactive: false"));
    EXPECT_FALSE(r.out.contains("message box"));
    EXPECT_EQ(r.err, QStringLiteral("Zephrane: Can Not Write File\n\tUnable to write to the file\n\"probe.png\".\n"));
}

} // namespace
} // namespace Zp5d
