// The program driven by a launcher over the ORB, each in its own process:
// the program started with "-KIPC_PARENT" tells the launcher its reference,
// opens, overlays and destroys plots on request (the solid-colour test
// plug-in shows them), answers failures with their texts, traces each
// command with IZP5D_VERBOSE, and ends normally on a remote shutdown.
#include <framework/comms/tests/fakelauncher.h>
#include <framework/errors/unattended.h>
#include <framework/main/tests/opens_out_of_memory.h>
#include <testsupport/allocation_limit.h>
#include <testsupport/full_disk.h>
#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/loader_trace.h>
#include <testsupport/test_paths.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>

#include <sys/stat.h>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// A run that is not over by then has hung.
constexpr int kRunLimitMs = kHangBoundMs;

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
        // The usual start from a shell: the root comes from the program's own place.
        env.remove("KORVANE");
        env.insert("IZP5D_VERBOSE", "1");
        env.remove("QT_QPA_PLATFORM");
        trace = std::make_unique<ZpTest::LoaderTrace>(env, dir.filePath("loader"));
        viewer.setProcessEnvironment(env);
        red = write("red.solid", "#ff0000\n");
        blue = write("blue.solid", "#0000ff\n");
        text = write("notes.txt", "no colour\n");
    }
    void TearDown() override
    {
        viewer.kill();
        // However the viewer ended, the GL driver stayed loaded to its exit.
        if (trace) {
            EXPECT_EQ(trace->unloadedDrivers(), "") << "the GL driver was unloaded before the exit";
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
    std::unique_ptr<ZpTest::LoaderTrace> trace;
    ZpTest::GroupProcess viewer;
    QString red, blue, text;
};

TEST_F(RemoteControl, TheLauncherLoadsOverlaysAndDestroysPlotsThenShutsTheProgramDown)
{
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    viewer.start(ZpTest::buildPath(ZP_SOLID_PROGRAM), {"-nosplash", "-KIPC_PARENT", "\"" + launcher.ior + "\""});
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
        // The set file's own error follows the table's text.
        {line({"load", red, text, ""}), "error 0 Set file read error: Unable to read Set File \"" + text + "\" no colour"},
        {line({"overlay", id, blue}), "ok"},
        {line({"overlay", id, text}), "error 0 Failed: Plot " + id + " did not take \"" + text + "\" as an overlay."},
        {line({"overlay", "99999", blue}), "error 0 Plot not found"},
        {line({"overlay2", id, red, blue}), "ok"},
        {line({"overlay2", id, red, text}),
         "error 0 Set file read error: Unable to read Set File \"" + text + "\" no colour"},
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
    EXPECT_FALSE(err.contains(Zp5d::kModalWhileUnattendedMarker)) << err.toStdString();
    for (const char* trace : {"Zp5d: CLoadFile::execute(): called...\n", "Zp5d: CAddOverlay::execute(): called...\n",
                              "Zp5d: CAddOverlay2::execute(): called...\n", "Zp5d: CDestroyPlot::execute(): called...\n"})
        EXPECT_TRUE(err.contains(trace)) << trace << err.toStdString();
    EXPECT_EQ(err.count("Zp5d: CLoadFile::execute(): called..."), 4);
}

// A request that meets an error never waits for a person: no box opens (the
// answer would wait until someone clicked OK), and the answer carries the
// reason the box would have shown. The program's own 2D plug-in reads here.
class RemoteErrors : public ::testing::Test {
protected:
    // An answer that takes longer has hung (or waited for a box).
    static constexpr int kAnswerLimitMs = kHangBoundMs;
    // Between two looks at the screen: longer than a repaint takes.
    static constexpr unsigned long kSettleMs = 300;
    // The rows a status bar's line of text takes, at most.
    static constexpr int kStatusLineRows = 40;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.remove("KORVANE");
        env.remove("QT_QPA_PLATFORM");
        trace = std::make_unique<ZpTest::LoaderTrace>(env, dir.filePath("loader"));
        viewer.setProcessEnvironment(env);
    }
    void TearDown() override
    {
        viewer.kill();
        // However the viewer ended, the GL driver stayed loaded to its exit.
        if (trace) {
            EXPECT_EQ(trace->unloadedDrivers(), "") << "the GL driver was unloaded before the exit";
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
    // What the screen shows once it stays the same between two looks (the
    // viewer's window drawn after a request).
    static QImage settledScreen()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return QImage();
        QImage last;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QThread::msleep(kSettleMs);
            const QImage now = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            if (now == last || clock.elapsed() > kHangBoundMs)
                return now;
            last = now;
        }
    }
    // The screen as it was, pixel for pixel, but for the status bar's line:
    // each refused request leaves its reason there for a while.
    static void expectSameScreen(const QImage& before, const QImage& after)
    {
        ASSERT_EQ(before.size(), after.size());
        int top = before.height(), bottom = -1;
        for (int y = 0; y < before.height(); ++y) {
            if (std::memcmp(before.constScanLine(y), after.constScanLine(y), size_t(before.bytesPerLine())) != 0) {
                top = std::min(top, y);
                bottom = y;
            }
        }
        EXPECT_LE(bottom - top + 1, kStatusLineRows) << "rows " << top << " to " << bottom << " changed";
    }

    QTemporaryDir dir;
    std::unique_ptr<ZpTest::LoaderTrace> trace;
    ZpTest::GroupProcess viewer;
};

TEST_F(RemoteErrors, AFailedLoadAnswersWithItsReasonAndOpensNoBox)
{
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    viewer.start(ZpTest::buildPath(ZP_PROGRAM), {"-nosplash", "-KIPC_PARENT", "\"" + launcher.ior + "\""});
    ASSERT_TRUE(viewer.waitForStarted(kRunLimitMs));
    ASSERT_TRUE(launcher.call("wait-started", false).startsWith("started IOR:"));

    const QString unknown = write("unknown.bin", "?? not a kind of file this program reads ??\n\x01\x02\n");
    QByteArray noise(64 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const QString setFile = write("noise.set", noise);
    const QString structure = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"));
    // A FIFO as the file or the set file is refused at once: the server
    // never blocks on it.
    const QString fifo = dir.filePath("f.str");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notRegular = " It is a FIFO (named pipe), not a regular file.";
    QFile moscapSample(ZpTest::sourcePath(ZP_SAMPLES_DIR "/moscap2d.str"));
    ASSERT_TRUE(moscapSample.open(QIODevice::ReadOnly));
    const QString cut = write("cut.str", moscapSample.readAll().left(8915));
    const QString cube = launcher.call(line({"load", ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"), "", ""}), false);
    ASSERT_TRUE(cube.startsWith("ok ")) << cube.toStdString();
    const QString cubeFile = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"));
    const QString ivSweep = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/iv_sweep.dat"));
    const QString cutSet = write("cut.setx", "<!DOCTYPE SetFile-3D>\n<setfile version=\"1\">\n <display region_color_type=\"re");
    const QString binary = write("binary.set", "title \"x\"\n" + noise);
    // 100,000 cutlines that miss the mesh, 4,000 to a line joined by ';'.
    const QByteArray line4000 =
        QByteArray("cutline from 100 , 100 to 101 , 101 ; ").repeated(3999) + "cutline from 100 , 100 to 101 , 101\n";
    const QString joinedCutlines = write("cutlines.set", line4000.repeated(25));

    const struct {
        QString command;
        QString answer;
    } cases[] = {
        {line({"load", fifo, "", ""}), "error 0 File not found: Unable to read the file \"" + fifo + "\"." + notRegular},
        {line({"load", structure, fifo, ""}),
         "error 0 Set file not found: Unable to read the file \"" + fifo + "\"." + notRegular},
        {line({"overlay", cube.mid(3), fifo}), "error 0 File not found: Unable to read the file \"" + fifo + "\"." + notRegular},
        {line({"load", cut, "", ""}),
         "error 0 Failed: Unable to read the file \"" + cut +
             "\". The file ends inside line 557, before its closing \"EOF\" record"},
        // A 3D plot takes no overlay, and says so.
        {line({"overlay", cube.mid(3), ivSweep}),
         "error 0 Failed: A 3D view takes no overlays: \"" + ivSweep + "\" cannot be drawn over it."},
        {line({"load", unknown, "", ""}),
         "error 0 Failed: Couldn't load: " + unknown + " - The file type is unknown."},
        {line({"load", structure, setFile, ""}),
         "error 0 Set file read error: Unable to read Set File \"" + setFile + "\" Legacy Set File error: not a text file"},
        {line({"load", cubeFile, cutSet, ""}),
         "error 0 Set file read error: Unable to read Set File \"" + cutSet +
             "\" XML Parse error (The file ends on line 3 inside the element <display> opened on line 3: it was cut "
             "short)"},
        {line({"load", cubeFile, binary, ""}),
         "error 0 Set file read error: Unable to read Set File \"" + binary +
             "\" The file is neither a text nor a record file."},
        {line({"load", structure, joinedCutlines, ""}),
         "error 0 Set file read error: Unable to read Set File \"" + joinedCutlines +
             "\" The set file holds more cutlines than a mesh plot keeps (25)"},
    };
    for (const auto& c : cases) {
        launcher.send(c.command);
        EXPECT_EQ(launcher.answer(false, kAnswerLimitMs), c.answer) << c.command.toStdString();
    }
    // The viewer still answers: nothing holds its event loop.
    EXPECT_EQ(launcher.call("ping", false), "ok");
    EXPECT_EQ(launcher.call("shutdown", false), "ok");
    ASSERT_TRUE(viewer.waitForFinished(kRunLimitMs));
    const QByteArray err = viewer.readAllStandardError();
    EXPECT_EQ(viewer.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(err.contains(Zp5d::kModalWhileUnattendedMarker)) << err.toStdString();
}

// A load that meets a failed allocation on any thread that does open work
// (the rows of opens_out_of_memory.h) answers with that reason: the server
// goes on, and the view it held before is still there, drawn as before, and
// takes requests. A set file that runs out of memory is refused the same way.
TEST_F(RemoteErrors, ALoadThatRunsOutOfMemoryAnswersWithTheReasonAndKeepsTheViews)
{
    if (!ZpTest::canLimitBlocks())
        GTEST_SKIP() << "the program is not built with the address sanitizer, whose limit plants the failure";
    // The window's pictures take blocks of some megabytes.
    constexpr int kLimitMb = 16;
    QProcessEnvironment env = viewer.processEnvironment();
    ZpTest::limitBlocks(env, kLimitMb);
    viewer.setProcessEnvironment(env);
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    viewer.start(QString(ZpTest::buildPath(ZP_PROGRAM)), {"-nosplash", "-KIPC_PARENT", "\"" + launcher.ior + "\""});
    ASSERT_TRUE(viewer.waitForStarted(kRunLimitMs));
    ASSERT_TRUE(launcher.call("wait-started", false).startsWith("started IOR:"));

    const QString cubeFile = ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str");
    const QString cube = launcher.call(line({"load", cubeFile, "", ""}), false);
    ASSERT_TRUE(cube.startsWith("ok ")) << cube.toStdString();
    // The window as a refused load leaves it: its reason in the status bar,
    // which a refusal's line makes taller (and the view below it smaller).
    QFile cubeText(cubeFile);
    ASSERT_TRUE(cubeText.open(QIODevice::ReadOnly));
    const QString cut = write("cut.str", cubeText.readAll().left(200));
    EXPECT_TRUE(launcher.call(line({"load", cut, "", ""}), false).startsWith("error 0 Failed: Unable to read the file"));
    const QImage before = settledScreen();
    for (const ZpTest::OpenOutOfMemory& row : ZpTest::opensOutOfMemory(kLimitMb)) {
        SCOPED_TRACE(row.thread);
        const QString file = write(row.name, row.bytes);
        if (row.setFile) {
            // The set file last: the cube it is loaded over stays open.
            launcher.send(line({"load", cubeFile, file, ""}));
            EXPECT_EQ(launcher.answer(false, kAnswerLimitMs).toStdString(),
                      ("error 0 Set file read error: Unable to read Set File \"" + file + "\" " + row.reason)
                          .toStdString());
        } else {
            launcher.send(line({"load", file, "", ""}));
            EXPECT_EQ(launcher.answer(false, kAnswerLimitMs).toStdString(),
                      ("error 0 Failed: Unable to read the file \"" + file + "\". " + row.reason).toStdString());
            // The server answers, and the view loaded before is as it was.
            EXPECT_EQ(launcher.call("ping", false).toStdString(), "ok");
            expectSameScreen(before, settledScreen());
        }
        QFile::remove(file);
    }
    // The view loaded first takes requests: it refuses an overlay as a 3D
    // view does, and is destroyed on request.
    const QString sweep = ZpTest::sourcePath(ZP_SAMPLES_DIR "/iv_sweep.dat");
    EXPECT_EQ(launcher.call(line({"overlay", cube.mid(3), sweep}), false).toStdString(),
              ("error 0 Failed: A 3D view takes no overlays: \"" + sweep + "\" cannot be drawn over it.").toStdString());
    EXPECT_EQ(launcher.call(line({"destroy", cube.mid(3)}), false).toStdString(), "ok");
    EXPECT_EQ(launcher.call("shutdown", false).toStdString(), "ok");
    ASSERT_TRUE(viewer.waitForFinished(kRunLimitMs));
    const QByteArray err = viewer.readAllStandardError();
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(err.contains("ERROR: AddressSanitizer")) << err.toStdString();
    EXPECT_FALSE(err.contains(Zp5d::kModalWhileUnattendedMarker)) << err.toStdString();
}

// The settings cannot be saved when a launcher shuts the program down (the
// configuration folder on a full disk): the program ends all the same, with
// the cause on standard error and exit code 1, and no box waits for a click.
TEST_F(RemoteErrors, AShutdownThatCannotSaveTheSettingsEndsAndSaysWhy)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    QProcessEnvironment env = viewer.processEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(disk.folder()));
    viewer.setProcessEnvironment(env);
    FakeLauncher launcher(ZpTest::buildPath(ZP_FAKE_LAUNCHER));
    ASSERT_TRUE(launcher.isReady());
    // Full before the start: where no tmpfs can be mounted, the file-size
    // limit that stands in for it reaches the program only this way.
    ASSERT_TRUE(disk.fill());
    viewer.start(ZpTest::buildPath(ZP_PROGRAM), {"-nosplash", "-KIPC_PARENT", "\"" + launcher.ior + "\""});
    ASSERT_TRUE(viewer.waitForStarted(kRunLimitMs));
    ASSERT_TRUE(launcher.call("wait-started", false).startsWith("started IOR:"));
    EXPECT_EQ(launcher.call("shutdown", false), "ok");
    const bool ended = viewer.waitForFinished(kRunLimitMs);
    disk.release();
    const QString err = QString::fromUtf8(viewer.readAllStandardError());
    ASSERT_TRUE(ended) << "still running: a box waits for a click. " << err.toStdString();
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Zephrane: Can Not Write File\n\tUnable to write to the file")) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromStdString(disk.cause()))) << err.toStdString();
    EXPECT_FALSE(err.contains(Zp5d::kModalWhileUnattendedMarker)) << err.toStdString();
}

} // namespace
