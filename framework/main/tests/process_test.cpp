// The program run as a process under the test's X server: GL information,
// the OpenGL check, the installation-root warning, batch images with the
// solid-colour test plug-in, and start-up and shut-down through the driver.
#include <framework/errors/unattended.h>
#include <framework/shell/startup.h>
#include <framework/main/tests/opens_out_of_memory.h>
#include <testsupport/allocation_limit.h>
#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/loader_trace.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace {

// A run that is not over by then has hung (a batch run takes a few seconds
// under the sanitizers, a minute at most on a loaded machine); one that
// waits for a person never ends.
constexpr int kRunLimitMs = kHangBoundMs;

// The largest block the heap gives a program that must meet a failed
// allocation: a run of the samples, its window's pictures included, takes
// none this large.
constexpr int kBlockLimitMb = 16;
// The same for a batch run whose open fails: nothing before the open takes a
// block this large (the picture it would draw does), and the files that
// plant the failure stay a few megabytes.
constexpr int kOpenBlockLimitMb = 4;

struct RunResult {
    int code = -1000;
    bool finished = false;
    QString out;
    QString err;
    QByteArray errBytes;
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
        // The usual start from a shell: the root comes from the program's own place.
        env.remove("KORVANE");
        env.remove("QT_QPA_PLATFORM");
    }
    RunResult run(const QString& program, const QStringList& args)
    {
        ZpTest::GroupProcess process;
        QProcessEnvironment traced = env;
        ZpTest::LoaderTrace trace(traced, m_dir.filePath("loader"));
        process.setProcessEnvironment(traced);
        process.start(program, args);
        RunResult r;
        if (!process.waitForStarted(kRunLimitMs))
            return r;
        r.finished = process.finishWithin(kRunLimitMs);
        // Every run, however it ends: the GL driver stays loaded until the
        // exit, so that the leak check at exit can still name its blocks.
        EXPECT_EQ(trace.unloadedDrivers(), "") << "the GL driver was unloaded before the exit";
        r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -999;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.errBytes = process.readAllStandardError();
        r.err = QString::fromUtf8(r.errBytes);
        // Every run: no modal window waited for a person who is not there.
        if (!modalFaultExpected) {
            EXPECT_FALSE(r.err.contains(Zp5d::kModalWhileUnattendedMarker)) << r.err.toStdString();
        }
        return r;
    }
    RunResult zephrane(QStringList args) { return run(QString(ZpTest::buildPath(ZP_PROGRAM)), args); }
    RunResult driver(QStringList args) { return run(QString(ZpTest::buildPath(ZP_STARTUP_DRIVER)), args); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    enum class BadInputs { Others, Fifos, SetFiles };
    void checkUnattendedRuns(BadInputs part);

    QTemporaryDir m_dir;
    QProcessEnvironment env;
    // Only the rows that show the guard at work meet a modal window.
    bool modalFaultExpected = false;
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

// A batch run whose graphics driver fails says why and ends with one, its
// structure file being read meanwhile: no crash, no box, no image.
TEST_F(Program, BatchRunsEndWithTheReasonWhenTheDriverFails)
{
    struct Case {
        const char* variable;
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {"QT_XCB_GL_INTEGRATION", "none", "FATAL: Graphics driver cannot make an off-screen OpenGL context\n"},
        {"MESA_GL_VERSION_OVERRIDE", "1.5", "FATAL: Graphics driver does not support OpenGL2.0\n"},
    };
    const QProcessEnvironment plain = env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        env = plain;
        env.insert(c.variable, c.value);
        const RunResult r =
            zephrane({"-nosplash", "-nokipc", "-png", path("g.png"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str")});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("g.png")));
    }
}

TEST_F(Program, InstallRootFromTheProgramsPlaceAndWarningThirtySevenForAMissingFolder)
{
    // Unset (the usual start from a shell): nothing is said.
    RunResult r =
        zephrane({"-nosplash", "-nokipc", "-png", path("w.png"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("error code: 37")) << r.err.toStdString();

    // A root that does not exist: warning 37, its title and text apart.
    env.insert("KORVANE", path("no-such-root"));
    r = zephrane({"-nosplash", "-nokipc", "-png", path("w2.png"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("Zephrane: error code: 37\nUndefined Environment Variable: The following"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(path("no-such-root") + "\" does not exist)\n")) << r.err.toStdString();
}

TEST_F(Program, AnEmptyBatchFailsAndSaysWhy)
{
    const RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("w.png")});
    ASSERT_TRUE(r.finished);
    // Nothing to draw: the image is not written, and the run says so.
    EXPECT_TRUE(r.err.contains("Zephrane: Can Not Write File\n\tUnable to write to the file\n\"" + path("w.png")));
    EXPECT_FALSE(QFile::exists(path("w.png")));
    EXPECT_EQ(r.code, 1);
}

// A failed allocation on each thread that does open work (the structure
// reader's, the work thread building a 3D structure's geometry, the GUI
// thread converting a 2D structure, loading a data file and reading a set
// file) is that file's refusal with the reason: a batch run ends with 1 and
// writes no image; the process does not end on it. The same program draws a
// sample under the window's limit.
TEST_F(Program, AnOpenThatRunsOutOfMemoryOnAnyThreadIsRefusedWithTheReason)
{
    if (!ZpTest::canLimitBlocks())
        GTEST_SKIP() << "the program is not built with the address sanitizer, whose limit plants the failure";
    const QProcessEnvironment plain = env;
    ZpTest::limitBlocks(env, kOpenBlockLimitMb);
    const QString cube = ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str");
    for (const ZpTest::OpenOutOfMemory& row : ZpTest::opensOutOfMemory(kOpenBlockLimitMb)) {
        SCOPED_TRACE(row.thread);
        const QString file = write(row.name, row.bytes);
        QStringList args{"-nosplash", "-nokipc", "-png", path("oom.png")};
        args << (row.setFile ? QStringList{cube, "-set", file} : QStringList{file});
        const RunResult r = zephrane(args);
        QFile::remove(file);
        ASSERT_TRUE(r.finished) << r.err.toStdString();
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        const QString refusal = row.setFile
            ? "Zephrane: Can Not Read Set File\n\tUnable to read Set File\n\"" + file + "\"\n" + row.reason
            : "Zephrane: Can Not Read File\n\tUnable to read the file\n\"" + file + "\".\n\n" + row.reason;
        EXPECT_TRUE(r.err.contains(refusal)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("ERROR: AddressSanitizer")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("oom.png")));
    }
    env = plain;
    ZpTest::limitBlocks(env, kBlockLimitMb);
    const RunResult r =
        zephrane({"-nosplash", "-nokipc", "-png", path("diode.png"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("diode.png")));
}

// A terminal without any display: the command lines that end at the parser
// still answer there (the toolkit's default platform would abort first).
TEST_F(Program, WithoutAnyDisplayHelpAndCommandLineErrorsAnswerOnTheTerminal)
{
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    const QString usage = QStringLiteral("Valid options are:\n  -nosplash ");
    const struct {
        QStringList args;
        int code;
        QString out; // the start of standard output
        QString says; // in standard error
    } cases[] = {
        {{"-help"}, 0, usage, QString()},
        {{"-h"}, 0, usage, QString()},
        {{"-nosplash", "-HELP", "/nonexistent.str"}, 0, usage, QString()},
        {{"-bogus"}, 2, QString(), "Unknown option '-bogus'\n" + usage},
        {{"-geom", "800X600"}, 2, QString(), "option '-geom'\n" + usage},
        {{"/nonexistent.str"}, 1, QString(), "File does not exist\n\n\"/nonexistent.str\""},
        // A window, and a batch image, of a file that is there.
        {{"-nosplash", "-nokipc", ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")}, 1, QString(),
         "No display to show the window on"},
        {{"-nosplash", "-nokipc", "-png", path("nodisplay.png"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")}, 1,
         QString(),
         "OpenGL context"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RunResult r = zephrane(c.args);
        ASSERT_TRUE(r.finished) << "a hang: " << r.err.toStdString();
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.toStdString();
        if (c.code == 0) {
            EXPECT_TRUE(r.out.endsWith("  -help                          print this help list\n"))
                << r.out.toStdString();
            EXPECT_FALSE(r.err.contains("Zephrane")) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        }
        EXPECT_FALSE(r.err.contains("platform plugin")) << r.err.toStdString();
    }
}

// Bytes that look like nothing: a fixed generator, so every run sees the same.
QByteArray garbage(int size, unsigned seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 16);
    }
    return bytes;
}

// Nobody watches a batch run: every bad input ends it within seconds (a box
// would hold it until the limit), with a non-zero code and a line on
// standard error that names the problem, never a misleading "cannot write".
// The runs on FIFOs, on set files and on the other inputs apart, so that
// each is a test entry of its own.
void Program::checkUnattendedRuns(BadInputs part)
{
    QFile sample(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray structure = sample.readAll();
    const QString diode = sample.fileName();
    const QString cut = write("cut2d.str", structure.left(structure.size() / 2));
    const QString semicolon = write("table.csv", "Vg;Id\n0;1\n1;2\n2;4\n");
    const QString setFile = write("garbage.set", garbage(256 * 1024, 7));
    QByteArray afterV = "v 1\n";
    afterV += garbage(64 * 1024, 11);
    const QString binary = write("binary.str", afterV);
    // Set files cut short: one at an element boundary (the root left open),
    // one inside an element, one inside a quoted text; and binary data
    // behind a text first line given as an older 3D set file.
    const QString cubeFile = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"));
    const QString cut3d = write("cut3d.setx", "<!DOCTYPE SetFile-3D>\n<setfile version=\"1\">\n"
                                              " <display region_color_type=\"region\" default_draw_mode=\"meshed\" />\n");
    const QString cut2d = write("cut2d.setx", "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n <functions/>\n"
                                              " <annotation title_main=\"Cut\" sh");
    const QString cutOld = write("cut3d.set", "x_axis_visibility 0\ntitle \"Old ti");
    const QString binary3d = write("binary3d.set", "title \"x\"\n" + garbage(200 * 1000, 5));
    const QString image = path("o.png");
    // Cut inside the node values of line 557, and at nine tenths.
    QFile moscapSample(ZpTest::sourcePath(ZP_SAMPLES_DIR "/moscap2d.str"));
    ASSERT_TRUE(moscapSample.open(QIODevice::ReadOnly));
    const QString moscap = write("moscap.str", moscapSample.readAll().left(8915));
    QFile cubeSample(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"));
    ASSERT_TRUE(cubeSample.open(QIODevice::ReadOnly));
    const QByteArray cubeBytes = cubeSample.readAll();
    const QString cube = write("cube.str", cubeBytes.left(cubeBytes.size() * 9 / 10));
    // A structure header over zeros: no text, refused where the zeros begin.
    const QString zeros = write("zeros.str", "korvane.file ASCII contents=KDB\n" + QByteArray(4 << 20, '\0'));
    // A FIFO would hold every open for ever: each path refuses it at once.
    const QString fifo = path("f.str");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoSet = path("f.setx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoSet).constData(), 0600), 0);
    const QString fifoData = path("f.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoData).constData(), 0600), 0);
    const QString fifoMeasured = path("f.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoMeasured).constData(), 0600), 0);
    // Far more cutlines than a mesh keeps: the first one past them ends the
    // read, instead of a report per cutline for minutes.
    QByteArray cutlines = "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n <mesh2d>";
    for (int i = 0; i < 300; ++i)
        cutlines += "<cutline cut_from_x=\"" + QByteArray::number(0.1 + (i % 97) * 0.018) +
                    "\" cut_from_y=\"0.002\" cut_to_x=\"1.5\" cut_to_y=\"0.5\" />";
    const QString manyCutlines = write("cutlines.setx", cutlines + "</mesh2d>\n</setfile>\n");
    // The same 26 on one line of an older set file, joined by ';'; user
    // functions and mesh2d elements past their limits.
    QByteArray joined;
    for (int i = 0; i < 26; ++i)
        joined += QByteArray(i ? " ; " : "") + "cutline from 0 , 0.5 to 1 , 0.5";
    const QString joinedCutlines = write("cutlines.set", joined + "\n");
    QByteArray functions = "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n <functions";
    for (int i = 0; i < 65; ++i)
        functions += " impurity_name=\"f" + QByteArray::number(i) + "\" impurity_definition=\"2\" impurity_units=\"u\"";
    const QString manyFunctions = write("functions.setx", functions + " />\n</setfile>\n");
    // Lines that are no statement after one that runs: each was run and
    // warned about, and 20 MB of them took minutes; refused before any runs.
    const QString noStatements = write("nostatements.set", "show mesh on\n" + QByteArray("x\n").repeated(1025));
    const QString manyMeshes = write("meshes.setx", "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n" +
                                                        QByteArray(" <mesh2d show_mesh=\"true\" />\n").repeated(1025) +
                                                        "</setfile>\n");
    // A region's attribute count that no file can hold: the region would
    // lose its material.
    const QString attributes = write("attributes.str", QByteArray(cubeBytes).replace("\nx 1 20\n", "\nx 2147483647 20\n"));
    // Without its closing record, every declared count met: it opens.
    const QString unclosed = write("unclosed.str", cubeBytes.left(cubeBytes.lastIndexOf("EOF")));
    // A response surface, a technology file and measured data whose last
    // line has no line end: valid text, each reads.
    const QByteArray model = "RSMFILE m\nOUTPUT Vt 0 1\nINPUT L 0.2 0.3 0.25\nMODEL POLY\nCONSTANT 0.4\nLINEAR 0.1";
    const QString unendedModel = write("unended.rsm", model);
    const QString wholeModel = write("whole.rsm", model + "\n");
    const QString unendedTechnology = write("unended.tec", "TECFILE p\nNOMINAL L 0.2");
    const QString unendedMeasured = write("unended.txt", "L Vt\n0.2 0.4\n0.3 0.4");
    const QString noMeasured = path("none.txt");
    // Statistics whose last value holds NUL bytes: read up to them, the
    // value would lose its digits.
    const QString zeroedStatistics = write("zeroed.sta", QByteArray("STATFILE 0\nC 1 0 R a\n1 1 0.5 2 4\0\0 9\n", 37));
    // A complete set file with a byte that is no UTF-8.
    const QString latin1 = write("latin1.setx", "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n"
                                                " <annotation title_main=\"Gr\xfcn\" />\n</setfile>\n");

    const struct {
        QStringList args;
        int code;
        QString says;
    } cases[] = {
        {{"-png", image, "/nonexistent.str"}, 1, "File does not exist\n\n\"/nonexistent.str\""},
        {{"-bogus", "-png", image, diode}, 2, "Unknown option '-bogus'\nValid options are:"},
        {{"-geom", "abc", "-png", image, diode}, 2, "option '-geom'\nValid options are:"},
        {{"-png", image, cut}, 1, "Unable to read the file\n\"" + cut},
        {{"-png", image, semicolon}, 1, "separated by ';'"},
        {{"-png", image, diode, "-set", setFile}, 1, "Unable to read Set File\n\"" + setFile},
        {{"-png", image, binary}, 1, "The file is damaged at line 3 (a NUL byte: binary data, not text)"},
        {{"-png", image, moscap}, 1, "The file ends inside line 557, before its closing \"EOF\" record"},
        {{"-png", image, cube}, 1, "The file ends inside line 41, before its closing \"EOF\" record"},
        {{"-png", image, zeros}, 1, "The file is damaged at line 2 (a NUL byte: binary data, not text)"},
        {{"-png", image, fifo}, 1, "\"" + fifo + "\".\n\nIt is a FIFO (named pipe), not a regular file."},
        {{"-png", image, fifoData}, 1, "\"" + fifoData + "\".\n\nIt is a FIFO (named pipe), not a regular file."},
        {{"-png", image, diode, "-set", fifoSet}, 1, "\"" + fifoSet + "\".\n\nIt is a FIFO (named pipe), not a regular file."},
        {{"-png", image, diode, "-overlay", fifoData}, 1, "\"" + fifoData + "\".\n\nIt is a FIFO (named pipe), not a regular file."},
        {{"-png", image, cubeFile, "-set", cut3d}, 1,
         "Unable to read Set File\n\"" + cut3d +
             "\"\nXML Parse error (The file ends on line 4 inside the element <setfile> opened on line 2: it was "
             "cut short)"},
        {{"-png", image, diode, "-set", cut2d}, 1,
         "Unable to read Set File\n\"" + cut2d +
             "\"\nXML Parse error (The file ends on line 4 inside the element <annotation> opened on line 4: it "
             "was cut short)"},
        {{"-png", image, cubeFile, "-set", cutOld}, 1, "The file ends inside a quoted text: it was cut short."},
        {{"-png", image, cubeFile, "-set", binary3d}, 1,
         "Unable to read Set File\n\"" + binary3d + "\"\nThe file is neither a text nor a record file."},
        {{"-png", image, diode, "-set", manyCutlines}, 1,
         "Unable to read Set File\n\"" + manyCutlines + "\"\nThe set file holds more cutlines than a mesh plot keeps (25)"},
        {{"-png", image, diode, "-set", joinedCutlines}, 1,
         "Unable to read Set File\n\"" + joinedCutlines + "\"\nThe set file holds more cutlines than a mesh plot keeps (25)"},
        {{"-png", image, diode, "-set", manyFunctions}, 1,
         "Unable to read Set File\n\"" + manyFunctions +
             "\"\nThe set file holds more impurity functions than the function store keeps (64)"},
        {{"-png", image, diode, "-set", noStatements}, 1,
         "Unable to read Set File\n\"" + noStatements +
             "\"\nThe set file holds more lines that are no statement than the reader passes over (1024)"},
        {{"-png", image, diode, "-set", manyMeshes}, 1,
         "Unable to read Set File\n\"" + manyMeshes + "\"\nThe set file holds more than 1024 \"mesh2d\" elements"},
        {{"-png", image, attributes}, 1, "\"" + attributes + "\".\n\nThe file declares 2147483647 attributes in line 29, more than its"},
        {{"-png", image, unendedModel}, 0, ""},
        {{"-png", image, wholeModel, unendedTechnology}, 0, ""},
        // Measured data given with a model: the picture would lack them.
        {{"-png", image, wholeModel, "-measured", noMeasured}, 1,
         "Zephrane: failed to open " + noMeasured + "\n"},
        {{"-png", image, wholeModel, "-measured", unendedMeasured}, 0, ""},
        {{"-png", image, wholeModel, "-measured", fifoMeasured}, 1,
         "\"" + fifoMeasured + "\".\n\nIt is a FIFO (named pipe), not a regular file."},
        {{"-png", image, zeroedStatistics}, 1, "The file is damaged at line 3 (a NUL byte: binary data, not text)"},
        {{"-png", image, unclosed}, 0, "without its closing \"EOF\" record; its declared counts are met"},
        {{diode, "-cut", path("c.str")}, 1,
         "Cut planes are exported from 3D structures only, and no 3D structure is open.\n\"" + path("c.str") +
             "\" was not written."},
        {{"-png", image, diode, "-set", latin1}, 0, "Warning: " + latin1 + ": line 3 holds bytes that are no UTF-8 text"},
    };
    for (const auto& c : cases) {
        const bool onFifo = c.args.contains(fifo) || c.args.contains(fifoData) || c.args.contains(fifoSet) ||
                            c.args.contains(fifoMeasured);
        if (part != (onFifo ? BadInputs::Fifos : c.args.contains("-set") ? BadInputs::SetFiles : BadInputs::Others))
            continue;
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QFile::remove(image);
        const RunResult r = zephrane(QStringList{"-nosplash", "-nokipc"} + c.args);
        ASSERT_TRUE(r.finished) << "a hang: " << r.err.toStdString();
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(image), c.code == 0);
        EXPECT_FALSE(r.err.contains("Can Not Write File")) << r.err.toStdString();
        // No raw bytes of a broken file reach the terminal.
        for (const char byte : r.errBytes)
            EXPECT_TRUE(byte == '\n' || byte == '\t' || (byte >= 0x20 && byte != 0x7f) || byte < 0) << int(byte);
        EXPECT_EQ(QString::fromUtf8(r.errBytes).toUtf8(), r.errBytes) << "not UTF-8";
        // At most 20 lines of warnings per file (the count line aside).
        const QString lines = "\n" + r.err;
        EXPECT_LE(lines.count("\nWarning: Unrecognized field '"), 20);
        EXPECT_LE(lines.count("\nUnrecognized field '"), 20);
    }
}

// A set file the user may not read ends the run with the system's reason.
// Root reads every file: as root the program runs as "nobody" for it.
TEST_F(Program, AnUnreadableSetFileNamesTheSystemsReason)
{
    QStringList prefix;
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            GTEST_SKIP() << "no setpriv to run as another user";
        prefix = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        QDir(m_dir.path()).mkdir("config");
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.filePath("config")).constData(), 0777), 0);
        // The display's key, where there is one, readable for that user.
        const QString key = env.value("XAUTHORITY");
        if (!key.isEmpty() && QFile::copy(key, path("xauthority"))) {
            ASSERT_EQ(::chmod(QFile::encodeName(path("xauthority")).constData(), 0644), 0);
            env.insert("XAUTHORITY", path("xauthority"));
        }
    }
    const struct {
        const char* structure;
        QString setFile;
    } rows[] = {
        {"diode2d.str", write("locked.setx", "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n</setfile>\n")},
        {"cube3d.str", write("locked3d.setx", "<!DOCTYPE SetFile-3D>\n<setfile version=\"1\">\n</setfile>\n")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.structure);
        ASSERT_EQ(::chmod(QFile::encodeName(row.setFile).constData(), 0), 0);
        QStringList args = prefix;
        args << QString(ZpTest::buildPath(ZP_PROGRAM)) << "-nosplash" << "-nokipc" << "-png" << path("o.png")
             << QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + row.structure << "-set" << row.setFile;
        const QString program = args.takeFirst();
        const RunResult r = run(program, args);
        ASSERT_TRUE(r.finished) << r.err.toStdString();
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("\"" + row.setFile + "\".\n\nIt cannot be opened: Permission denied."))
            << r.err.toStdString();
    }
}

TEST_F(Program, UnattendedRunsEndOnBadInputsWithoutWaiting) { checkUnattendedRuns(BadInputs::Others); }

TEST_F(Program, UnattendedRunsEndOnFifosWithoutWaiting) { checkUnattendedRuns(BadInputs::Fifos); }

TEST_F(Program, UnattendedRunsEndOnBadSetFilesWithoutWaiting) { checkUnattendedRuns(BadInputs::SetFiles); }

// File names are bytes: a name in an 8-bit encoding that is no valid UTF-8
// opens like any other, from the command line and as a set file.
TEST_F(Program, NamesThatAreNotUtf8Open)
{
    QFile sample(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    const QByteArray name = QFile::encodeName(path("")) + "caf\xe9.str";
    FILE* out = std::fopen(name.constData(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out), size_t(bytes.size()));
    std::fclose(out);
    // QProcess passes arguments through the locale's codec: the raw bytes go
    // through a shell's positional parameter instead.
    ZpTest::GroupProcess process;
    process.setProcessEnvironment(env);
    QString octal;
    for (const char byte : name)
        octal += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    process.start("/bin/sh",
                  {"-c", "exec \"$0\" -nosplash -nokipc -png \"$1\" \"$(printf \"$2\")\"",
                   ZpTest::buildPath(ZP_PROGRAM), path("n.png"), octal});
    ASSERT_TRUE(process.finishWithin(kRunLimitMs));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(err.contains(Zp5d::kModalWhileUnattendedMarker)) << err.toStdString();
    EXPECT_TRUE(QFile::exists(path("n.png")));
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

    r = zephrane({"-nosplash", "-nokipc", "-png", path("mesh"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    image = QImage(path("mesh.png"));
    ASSERT_EQ(image.size(), QSize(800, 600));
    // The mesh fills the middle of the plot area in a material colour; the
    // title band above it stays white.
    const QColor middle = image.pixelColor(300, 300);
    EXPECT_NE(middle, QColor(255, 255, 255));
    EXPECT_NE(middle, QColor(0, 255, 0)); // not the solid-colour test plug-in's
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));

    // A set file's automatic label starts near the lower left of the plot
    // area, not at the world origin (the top left of this plot): every pixel
    // it changes lies in the lower left third of the picture.
    const QString set = write("lab.set", "label \"HELLO\" auto scale 1\n");
    r = zephrane({"-nosplash", "-nokipc", "-png", path("labelled"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"),
                  "-set", set});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QImage labelled(path("labelled.png"));
    ASSERT_EQ(labelled.size(), image.size());
    int changed = 0;
    int strays = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (labelled.pixel(x, y) == image.pixel(x, y))
                continue;
            ++changed;
            if (x > image.width() / 3 || y < 2 * image.height() / 3)
                ++strays;
        }
    }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(strays, 0);
}

// A structure file whose record holds fewer items than it lists (a writer
// dropped the trailing empty ones) is a valid file: the sample with its
// node-column record declaring a fourth column it leaves out is drawn, with
// nothing said, as the sample is.
TEST_F(Program, AStructureWithAShortRecordIsDrawn)
{
    QFile sample(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray text = sample.readAll();
    const int at = text.indexOf("\ns 3 513 115 100\n");
    ASSERT_GE(at, 0);
    text.replace(at, 17, "\ns 4 513 115 100\n");
    // Named as the sample, so that the titles that name the file agree.
    const QString file = write("diode2d.str", text);
    RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("short"), file});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    r = zephrane(
        {"-nosplash", "-nokipc", "-png", path("whole"), QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"))});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QImage drawn(path("short.png"));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, QImage(path("whole.png")));
}

// A 2D grid made from its parameters alone (some eighty bytes that make
// 40,000 points) is drawn as a mesh of records is: its triangles belong to
// the first region and fill the plot area in its material's colour, with
// nothing dropped and nothing said.
TEST_F(Program, AGridMadeFromParametersIsDrawnInItsRegion)
{
    const QString grid = write("grid.str", "korvane.file ASCII contents=KDB\nv test\n"
                                           "j 6 701 702 703 704 705 706\nk 200 200 0 1 0 1\nr 1 3\nEOF\n");
    const RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("grid"), grid});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    const QImage image(path("grid.png"));
    ASSERT_EQ(image.size(), QSize(800, 600));
    // The middle of the plot area, well inside its frame: one colour that is
    // not the page's.
    const QColor fill = image.pixelColor(440, 300);
    EXPECT_NE(fill, QColor(255, 255, 255));
    int others = 0;
    for (int y = 150; y < 450; ++y)
        for (int x = 200; x < 680; ++x)
            others += image.pixelColor(x, y) != fill;
    EXPECT_EQ(others, 0);
}

// A picture of empty axes is written as asked, but the run names the file
// and what is missing on standard error; the exit status stays 0.
TEST_F(Program, ABatchImageThatDrawsNoDataSaysSo)
{
    const QString stats = write("wafers.sta", "STATFILE 2 7\nC 1 0 R Vt\nC 2 0 R Idsat\n"
                                              "1 1 0.41 2 2 0.43 3 3 0.42 4 4 0.45\n"
                                              "1 1 500 2 2 520 3 3 510 4 4 530\n");
    RunResult r = zephrane({"-nosplash", "-nokipc", "-png", path("empty"), stats});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(path("empty.png")).isNull());
    EXPECT_TRUE(r.err.contains(QStringLiteral("Zephrane: warning: %1: %2: the statistics chart has no column chosen")
                                   .arg(QDir::toNativeSeparators(path("empty.png")), QDir::toNativeSeparators(stats))))
        << r.err.toStdString();
}

// Inputs that a batch run used to take without a word: a technology file
// read before any response surface set nothing and nothing was printed; a
// set file saved from another plot type was applied, drawing a wrong
// picture, and the run ended 0. Each now names the file and why.
TEST_F(Program, FilesThatCannotShowWhatTheyMeanSaySo)
{
    const QString tech = write("alone.tec", "TECFILE Process\nNOMINAL L 1.5\n");
    // Read before any response surface it sets nothing: a warning names it,
    // but it was read without error, so the run draws the other file and
    // does not fail.
    RunResult r = zephrane(
        {"-nosplash", "-nokipc", "-png", path("tec.png"), tech, ZpTest::sourcePath(ZP_SAMPLES_DIR "/iv_sweep.dat")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Zephrane: warning: %1: a technology file sets the inputs and outputs")
                                   .arg(QDir::toNativeSeparators(tech))))
        << r.err.toStdString();
    EXPECT_FALSE(QImage(path("tec.png")).isNull());

    // After the response surface it applies to, it did its work: no failure.
    const QString rsm = write("vt.rsm", "RSMFILE \"Threshold voltage\"\nPROCESS \"P\"\nOUTPUT \"Vt\" 0.2 0.6\n"
                                        "INPUT \"L\" 1 2 1.5\nMODEL POLY\nCONSTANT 0.1\nLINEAR 0.2\n"
                                        "QUADRATIC 0\nINFO\n");
    r = zephrane({"-nosplash", "-nokipc", "-png", path("rsmtec.png"), rsm, tech});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(path("rsmtec.png")).isNull());

    const QString xy = write("xy.setx", "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n"
                                        " <xygraph show_points=\"false\" />\n"
                                        " <annotation label_yaxis=\"Drain current Id (A/um)\" />\n</setfile>\n");
    r = zephrane(
        {"-nosplash", "-nokipc", "-png", path("mesh"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"), "-set", xy});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Can Not Read Set File")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("The set file is for an XY graph; the view shows a 2D mesh.")) << r.err.toStdString();
}

// A 3D set file on the command line changes the batch image; a refused one
// is reported on standard error with the reader's message.
TEST_F(Program, ThreeDimensionalSetFilesApplyFromTheCommandLine)
{
    const QString meshed = write("m.setx", "<!DOCTYPE SetFile-3D>\n<setfile version=\"1\">\n"
                                           " <display region_color_type=\"region\" default_draw_mode=\"meshed\" />\n"
                                           "</setfile>\n");
    RunResult r =
        zephrane({"-nosplash", "-nokipc", "-png", path("a"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = zephrane(
        {"-nosplash", "-nokipc", ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"), "-set", meshed, "-png", path("b")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage plain(path("a.png"));
    const QImage withSetFile(path("b.png"));
    ASSERT_FALSE(plain.isNull());
    ASSERT_EQ(plain.size(), withSetFile.size());
    EXPECT_NE(plain, withSetFile);

    const QString newer = write("v2.setx", "<!DOCTYPE SetFile-3D>\n<setfile version=\"2\"/>\n");
    r = zephrane(
        {"-nosplash", "-nokipc", ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"), "-set", newer, "-png", path("c")});
    EXPECT_TRUE(r.err.contains("Can Not Read Set File")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("XML Parse error: Unsupported file version (2)")) << r.err.toStdString();
}

// An older keyword set file on a 3D structure from the command line: applied
// with a message per unknown keyword; a 2D command file is refused.
TEST_F(Program, OldKeywordSetFilesApplyToThreeDimensionalViews)
{
    const QString cube = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"));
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
    RunResult zephrane(QStringList args) { return run(QString(ZpTest::buildPath(ZP_SOLID_PROGRAM)), args); }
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
    const RunResult r =
        zephrane({"-nosplash", "-nokipc", "-png", path("s"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"),
                  ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")});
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
    ZpTest::GroupProcess process;
    process.setProcessEnvironment(env);
    process.start(ZpTest::buildPath(ZP_SOLID_PROGRAM),
                  {"-nosplash", "-nokipc", "-noexit", "-png", path("n"), red, blue});
    ASSERT_TRUE(process.waitForStarted(kRunLimitMs));
    // Looked for until the hang bound; the process ends only if it failed.
    bool written = false;
    QElapsedTimer waited;
    waited.start();
    while (!written && waited.elapsed() < kRunLimitMs && process.state() == QProcess::Running) {
        process.waitForFinished(100);
        written = QImage(path("n.png")).width() > 0;
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    EXPECT_FALSE(process.readAllStandardError().contains(Zp5d::kModalWhileUnattendedMarker));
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

// The guard that start-up installs: a modal window shown while nobody is
// there is named on standard error, closed at once instead of waiting, and
// the run ends non-zero.
TEST_F(StartupDriver, AModalWindowShownWhileUnattendedIsClosedAndFailsTheRun)
{
    const struct {
        const char* way;
        QStringList words;
    } rows[] = {
        {"batch", {"-nosplash", "-nokipc", "-png", path("b.png"), ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")}},
        {"request", {"-nosplash", "-nokipc"}},
    };
    modalFaultExpected = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        const RunResult r = driver(QStringList{"box", row.way} + row.words);
        ASSERT_TRUE(r.finished) << "the box waited: " << r.err.toStdString();
        EXPECT_EQ(r.values().count("box-waited"), 0u) << "no guard closed the box";
        EXPECT_EQ(r.code, Zp5d::kModalWhileUnattendedExitCode) << r.err.toStdString();
        EXPECT_EQ(r.values()["box-returned"], "1") << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("%1: QMessageBox \"Anyone there?\": A box that waits for a click.")
                                       .arg(Zp5d::kModalWhileUnattendedMarker)))
            << r.err.toStdString();
    }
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
