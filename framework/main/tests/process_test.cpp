// The program run as a process under the test's X server: GL information,
// the OpenGL check, the installation-root warning, batch images with the
// solid-colour test plug-in, and start-up and shut-down through the driver.
#include <startup.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A run that is not over by then has hung.
constexpr int kRunLimitMs = 60000;

struct RunResult {
    int code = -1000;
    bool finished = false;
    QString out;
    QString err;
    // The driver's "key=value" lines.
    std::map<QString, QString> values() const
    {
        std::map<QString, QString> v;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                v[line.left(eq)] = line.mid(eq + 1);
        }
        return v;
    }
};

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_dir.path());
        env.insert("KORVANE", "/opt/korvane");
        env.remove("QT_QPA_PLATFORM");
    }
    RunResult run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        RunResult r;
        if (!process.waitForStarted(kRunLimitMs))
            return r;
        r.finished = process.waitForFinished(kRunLimitMs);
        if (!r.finished) {
            process.kill();
            process.waitForFinished();
        }
        r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -999;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }
    RunResult zephrane(QStringList args) { return run(QStringLiteral(ZP_PROGRAM), args); }
    RunResult driver(QStringList args) { return run(QStringLiteral(ZP_STARTUP_DRIVER), args); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QProcessEnvironment env;
};

TEST_F(Program, GlInfoPrintsSevenLinesAndEnds)
{
    const RunResult r = zephrane({"-nosplash", "-nokipc", "-glinfo"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("GL_VENDOR=\""));
}

TEST_F(Program, DriverBelowOpenGLTwoEndsWithOne)
{
    env.insert("MESA_GL_VERSION_OVERRIDE", "1.5");
    const RunResult r = zephrane({"-nosplash", "-nokipc"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("FATAL: Graphics driver does not support OpenGL2.0\n")) << r.err.toStdString();
}

TEST_F(Program, MissingInstallRootIsAWarningAndAnEmptyBatchFails)
{
    env.remove("KORVANE");
    const RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("w.png")});
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(r.err.startsWith("Zephrane: error code: 37")) << r.err.toStdString();
    // Nothing to draw: the image is not written, and the run says so.
    EXPECT_TRUE(r.err.contains("Zephrane: Can Not Write File\n\tUnable to write to the file\n\"" + path("w.png")));
    EXPECT_FALSE(QFile::exists(path("w.png")));
    EXPECT_EQ(r.code, 1);
}

// The program's own 2D plug-in draws a 2D structure and a 1D curve file in
// its 2D views, at the batch size, whatever the window would be.
TEST_F(Program, TwoDimensionalFilesAreDrawnInBatchImages)
{
    const QString curve = write("iv.dat", "IV sweep\n5 3 3\nVg\nId1\nId2\n0 0 0\n1 2 1\n2 1 0\n3 3 1\n4 0 0\n");
    RunResult r = zephrane({"-nosplash", "-nokipc", "-geom", "640x480", "-png", path("curve"), curve});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QImage image(path("curve.png"));
    ASSERT_EQ(image.size(), QSize(640, 480));
    // The corner is the white page; the curve and its markers are drawn in
    // the first sequence colour (red), the axes and frame in black.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));
    int curvePixels = 0;
    int blackPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++curvePixels;
            if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
                ++blackPixels;
        }
    }
    EXPECT_GT(curvePixels, 300);
    EXPECT_GT(blackPixels, 500);

    r = zephrane({"-nosplash", "-nokipc", "-png", path("mesh"), ZP_SAMPLES_DIR "/diode2d.str"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    image = QImage(path("mesh.png"));
    ASSERT_EQ(image.size(), QSize(800, 600));
    // The mesh fills the middle of the plot area in a material colour; the
    // title band above it stays white.
    const QColor middle = image.pixelColor(300, 300);
    EXPECT_NE(middle, QColor(255, 255, 255));
    EXPECT_NE(middle, QColor(0, 255, 0)); // not the solid-colour test plug-in's
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));
}

// An older keyword set file on a 3D structure from the command line: applied
// with a message per unknown keyword; a 2D command file is refused.
TEST_F(Program, OldKeywordSetFilesApplyToThreeDimensionalViews)
{
    const QString cube = QStringLiteral(ZP_SAMPLES_DIR "/cube3d.str");
    RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("plain"), cube});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();

    const QString old = write("old.set", "x_axis_visibility 0\ndraw_mode_id 1\nregion_color_type 1\nfoo 1\n");
    r = zephrane({"-nosplash", "-nokipc", cube, "-set", old, "-png", path("old")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Unrecognized field 'foo' ignored.")) << r.err.toStdString();
    const QImage plain(path("plain.png"));
    const QImage applied(path("old.png"));
    ASSERT_FALSE(plain.isNull());
    ASSERT_EQ(applied.size(), plain.size());
    EXPECT_NE(applied, plain);

    const QString two = write("two.set", "draw\ngraph\nshow\n");
    r = zephrane({"-nosplash", "-nokipc", cube, "-set", two, "-png", path("two")});
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(r.err.contains("Load Set File")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("The set file does not look like a 3D set file. Load aborting.")) << r.err.toStdString();
}

// Start-up and shut-down with watchers attached.
using StartupDriver = Program;

class SolidPlugin : public Program {
protected:
    void SetUp() override
    {
        if (!ZP_TEST_PLUGIN_BUILT)
            GTEST_SKIP() << "built without the solid-colour test plug-in";
        Program::SetUp();
        red = write("a.solid", "#ff0000\n");
        blue = write("b.solid", "#0000ff\n");
    }
    // The program's test variant, whose 2D plug-in is the solid-colour one.
    RunResult zephrane(QStringList args) { return run(QStringLiteral(ZP_SOLID_PROGRAM), args); }
    QString red, blue;
};

TEST_F(SolidPlugin, BatchImageOfTwoViewsSideBySide)
{
    const RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("out"), red, blue});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QImage image(path("out.png"));
    ASSERT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(image.pixelColor(200, 300), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(600, 300), QColor(0, 0, 255));
}

TEST_F(SolidPlugin, GeometryAndJpeg)
{
    RunResult r = zephrane({"-nosplash", "-nokipc", "-geom", "640x480", "-png", path("g"), red, blue});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(path("g.png")).size(), QSize(640, 480));
    r = zephrane({"-nosplash", "-nokipc", "-jpg", path("o"), red});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(path("o.jpg")).size(), QSize(800, 600));
}

TEST_F(SolidPlugin, StructuresOpenByDimensionThroughTheReader)
{
    const RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("s"), ZP_SAMPLES_DIR "/cube3d.str",
                            ZP_SAMPLES_DIR "/diode2d.str"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QImage image(path("s.png"));
    // The 3D structure opens in a 3D view (background at its corner); the
    // test plug-in colours the 2D one by the dimension it read.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));
    EXPECT_NE(image.pixelColor(200, 300), QColor(255, 255, 0));
    EXPECT_EQ(image.pixelColor(600, 300), QColor(0, 255, 0));
}

TEST_F(SolidPlugin, NoExitImageTakesTheSizeOfTheVisibleViewArea)
{
    const RunResult r = driver({"run-solid", "-nokipc", "-nosplash", "-noexit", "-png", path("area"), red});
    auto v = r.values();
    EXPECT_EQ(v["rc"], "0") << r.err.toStdString();
    const QImage image(path("area.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QString("%1x%2").arg(image.width()).arg(image.height()), v["view-area"]);
    EXPECT_NE(image.size(), QSize(800, 600));
}

TEST_F(SolidPlugin, NoExitWritesTheImageAndKeepsRunning)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(ZP_SOLID_PROGRAM, {"-nosplash", "-nokipc", "-noexit", "-png", path("n"), red, blue});
    ASSERT_TRUE(process.waitForStarted());
    bool written = false;
    for (int i = 0; i < 300 && !written; ++i) {
        process.waitForFinished(100);
        written = QImage(path("n.png")).width() > 0;
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

TEST_F(StartupDriver, InteractiveRunSizesTheViewAreaAndSavesAtExit)
{
    RunResult r = driver({"run", "-nokipc", "-geom", "800x600"});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    auto v = r.values();
    EXPECT_EQ(v["rc"], "0") << r.err.toStdString();
    EXPECT_EQ(v["view-area"], "800x600");
    EXPECT_EQ(v["visible"], "1");
    EXPECT_EQ(v["splash-shown"], "1");
    // Queued when the window closed: completed, never run.
    EXPECT_EQ(v["request-run"], "0");
    EXPECT_EQ(v["request-completed"], "1");
    EXPECT_EQ(v["log"], "2D made,2D init,3D made,3D init,2D deleted,3D deleted");
    QFile store(path("config/korvane/zephrane5d.conf"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(store.readAll());
    EXPECT_TRUE(text.contains("LayoutStrategy=3"));
    EXPECT_TRUE(text.contains("Geometry=@ByteArray("));

    // Without "-geom" the window takes four fifths of the desktop.
    QFile::remove(store.fileName());
    r = driver({"run", "-nokipc", "-nosplash"});
    v = r.values();
    EXPECT_EQ(v["rc"], "0");
    EXPECT_EQ(v["splash-shown"], "0");
    const QSize expected = Zp5d::defaultWindowSize(QGuiApplication::primaryScreen()->availableGeometry().size());
    EXPECT_EQ(v["window"], QString("%1x%2").arg(expected.width()).arg(expected.height()));
}

TEST_F(StartupDriver, ShutDownCompletesRequestsStopsTheServerAndDeletesPlugins)
{
    RunResult r = driver({"shutdown"});
    ASSERT_TRUE(r.finished);
    auto v = r.values();
    EXPECT_EQ(v["running-at-stop"], "1");
    EXPECT_EQ(v["server-deleted"], "1");
    EXPECT_EQ(v["requests-run"], "0");
    EXPECT_EQ(v["requests-completed"], "2");
    // Posted while the server stops: answered at once, so the stop can end.
    EXPECT_EQ(v["late-request"], "0 run, 1 completed");
    EXPECT_EQ(v["closing"], "1");
    EXPECT_EQ(v["saved"], "1");
    EXPECT_EQ(v["log"], "2D made,2D init,3D made,3D init,2D deleted,3D deleted");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();

    QDir(path("config")).removeRecursively();
    r = driver({"shutdown", "nosave"});
    EXPECT_EQ(r.values()["saved"], "0");
}

TEST_F(StartupDriver, OnlyTheLowerCaseNohwSwitchesToSoftwareOpenGL)
{
    env.remove("LIBGL_ALWAYS_SOFTWARE");
    auto v = driver({"attributes", "-NOHW"}).values();
    EXPECT_EQ(v["software"], "0");
    EXPECT_EQ(v["libgl"], "");
    EXPECT_EQ(v["share"], "1");
    v = driver({"attributes", "-nohw"}).values();
    EXPECT_EQ(v["software"], "1");
    EXPECT_EQ(v["libgl"], "1");
}

} // namespace
