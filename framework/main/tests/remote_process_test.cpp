// The program driven by a launcher over the ORB, each in its own process:
// the program started with "-KIPC_PARENT" tells the launcher its reference,
// opens, overlays and destroys plots on request (the solid-colour test
// plug-in shows them), answers failures with their texts, traces each
// command with IZP5D_VERBOSE, and ends normally on a remote shutdown.
#include <fakelauncher.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// A plug-in that cannot read a file says so in a message box, which would
// hold the request until someone closes it: every file loaded here can be
// read.

// A run that is not over by then has hung.
constexpr int kRunLimitMs = 60000;

class RemoteControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ZP_TEST_PLUGIN_BUILT)
            GTEST_SKIP() << "built without the solid-colour test plug-in";
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("KORVANE", "/opt/korvane");
        env.insert("IZP5D_VERBOSE", "1");
        env.remove("QT_QPA_PLATFORM");
        // An interactive run under X opens the platform's D-Bus connection,
        // whose blocks the leak checker reports at exit as indirect leaks
        // with no frame it can name, so no suppression can match them. The
        // remote path itself is leak-checked in process by the comms tests.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        viewer.setProcessEnvironment(env);
        red = write("red.solid", "#ff0000\n");
        blue = write("blue.solid", "#0000ff\n");
        text = write("notes.txt", "no colour\n");
    }
    void TearDown() override
    {
        if (viewer.state() != QProcess::NotRunning) {
            viewer.kill();
            viewer.waitForFinished();
        }
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QString line(std::initializer_list<QString> fields) { return QStringList(fields).join('\t'); }

    QTemporaryDir dir;
    QProcess viewer;
    QString red, blue, text;
};

TEST_F(RemoteControl, TheLauncherLoadsOverlaysAndDestroysPlotsThenShutsTheProgramDown)
{
    FakeLauncher launcher(ZP_FAKE_LAUNCHER);
    ASSERT_TRUE(launcher.isReady());
    viewer.start(ZP_SOLID_PROGRAM, {"-nosplash", "-KIPC_PARENT", "\"" + launcher.ior + "\""});
    ASSERT_TRUE(viewer.waitForStarted(kRunLimitMs));
    ASSERT_TRUE(launcher.call("wait-started", false).startsWith("started IOR:"));

    const QString loaded = launcher.call(line({"load", red, "", "Remote"}), false);
    ASSERT_TRUE(loaded.startsWith("ok ")) << loaded.toStdString();
    const QString id = loaded.mid(3);
    EXPECT_GT(id.toInt(), 1) << "the welcome view took the first number";

    const struct {
        QString command;
        QString answer;
    } cases[] = {
        {line({"load", dir.filePath("none.solid"), "", ""}), "error 0 File not found"},
        {line({"load", red, dir.filePath("none.setx"), ""}), "error 0 Set file not found"},
        {line({"load", red, text, ""}), "error 0 Set file read error"},
        {line({"overlay", id, blue}), "ok"},
        {line({"overlay", id, text}), "error 0 Failed"},
        {line({"overlay", "99999", blue}), "error 0 Plot not found"},
        {line({"overlay2", id, red, blue}), "ok"},
        {line({"overlay2", id, red, text}), "error 0 Set file read error"},
        {"ping", "ok"},
        {line({"destroy", id}), "ok"},
        {line({"destroy", id}), "error 0 Plot not found"},
        {line({"overlay", id, blue}), "error 0 Plot not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher.call(c.command, false), c.answer) << c.command.toStdString();

    EXPECT_EQ(launcher.call("shutdown", false), "ok");
    ASSERT_TRUE(viewer.waitForFinished(kRunLimitMs));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(viewer.readAllStandardError());
    EXPECT_EQ(viewer.exitCode(), 0) << err.toStdString();
    for (const char* trace : {"Zp5d: CLoadFile::execute(): called...\n", "Zp5d: CAddOverlay::execute(): called...\n",
                              "Zp5d: CAddOverlay2::execute(): called...\n", "Zp5d: CDestroyPlot::execute(): called...\n"})
        EXPECT_TRUE(err.contains(trace)) << trace << err.toStdString();
    EXPECT_EQ(err.count("Zp5d: CLoadFile::execute(): called..."), 4);
}

} // namespace
