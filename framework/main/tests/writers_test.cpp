// Every writer of the program and of the drivers under tools/, on a full
// disk. The danger is the user's old file: a save that meets a full disk must
// say so with the system's reason, keep the old file byte for byte and leave
// nothing beside it, and a driver must end with 1 (0 once the file was
// written). The table below is the list of writers: a source file that calls
// the save helper is a source of some row, and no file writes another way
// unless it is among the few exceptions with their reasons.

#include <testsupport/full_disk.h>
#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/loader_trace.h>

#include <zp2d/cmdlang/functionstore.h>

#include <framework/errors/reporter.h>
#include <framework/errors/unattended.h>
#include <testsupport/test_paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A driver under the sanitizers takes seconds; one that runs for this long
// hangs.
constexpr int kRunLimitMs = kHangBoundMs;

// kBin goes in front of a bare program name in runDriver; the two sample folders are what expand
// puts in for "%S" and "%B".
const QString kBin = QString(ZpTest::buildPath(ZP_BIN_DIR));
const QString kSamples = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR));
const QString kBuiltSamples = QString(ZpTest::buildPath(ZP_BUILT_SAMPLES_DIR));

// What one run of a writer gave: whether it says the file was written, and
// everything it printed or reported.
struct Outcome {
    // For a driver this is exit code 0; for a writer called in this process it is what the writer
    // itself returned.
    bool written = false;
    // Stays -1 when the driver did not start or hung, and becomes -999 when it crashed. None of
    // these is the 0 or the 1 the tests ask for, so such a run cannot pass for a proper success or
    // a proper refusal.
    int exitCode = -1; // drivers only
    // The tests search this for the disk's cause and for savedText, and print it when a check
    // fails.
    QString text;
};

// Where a row runs: the disk (a folder that is full during the failing run)
// and a folder of inputs beside it that the disk does not hold.
struct Places {
    // Given without a trailing slash: the users of both folders add "/" and the name. On the
    // spacious run it is an ordinary temporary folder, so a row need not know which test it
    // serves.
    QString disk;
    // The settings, the runtime folder and the loader trace go here too, so that on the failing
    // run the full disk hits the writer under test and not the driver's surroundings.
    QString inputs;
};

// One row of the table. Either call is set, or program with its args; WriterRow::run takes call
// when there is one and otherwise starts the program. The fields from inDisk on have defaults that
// suit a plain driver, so a row sets them after driver() has made it.
struct Writer {
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores, as GoogleTest demands of parameter names.
    const char* name = nullptr;
    // The files that implement the writer (from the source root); every file
    // that calls the save helper is among the sources of some row.
    std::vector<const char*> sources;
    // Files on the disk before the run, with their old contents: what the
    // writer replaces or must leave alone.
    std::map<QString, QByteArray> oldFiles;
    // A driver: the program (in the build's bin folder unless absolute) and
    // its arguments, "%D" standing for the disk, "%I" for the inputs, "%S"
    // for the samples and "%B" for the build's samples; with inDisk it runs
    // in the disk folder, else in the inputs folder.
    QString program;
    // Passed as a list and not through a shell, so an argument with a space, such as "Gate
    // Length=0.25", needs no quotes.
    QStringList args;
    // For writers that name no output folder on the command line but write a relative name: the
    // working directory is then the only way to bring their file onto the disk.
    bool inDisk = false;
    // The values go through expand like the arguments. They are set after runDriver's own defaults
    // and so may replace them.
    std::map<QString, QString> env;
    // Inputs the row needs, written into the inputs folder first.
    std::map<QString, QByteArray> inputs;
    // Or a writer called in this process.
    std::function<Outcome(const Places&)> call;
    // A scratch file the writer reads back and removes: its success shows in
    // the outcome alone.
    bool removesItsFile = false;
    // What the writer tells once the file is safe: never when it is not.
    const char* savedText = nullptr;
};

// Fills the fields that driver rows share. A row that needs env, inputs, inDisk or removesItsFile
// keeps the result in a variable, sets them, and then adds it to the table.
Writer driver(const char* name, std::vector<const char*> sources, std::map<QString, QByteArray> oldFiles,
              const QString& program, const QStringList& args)
{
    Writer w;
    w.name = name;
    w.sources = std::move(sources);
    w.oldFiles = std::move(oldFiles);
    w.program = program;
    w.args = args;
    return w;
}

// Takes its own copy of the text, since QString::replace changes the string in place and the row
// must stay as it is for the next test. With the disk at /tmp/d, "%D/old.str" becomes
// "/tmp/d/old.str"; text with no mark comes back unchanged.
QString expand(QString text, const Places& places)
{
    return text.replace(QLatin1String("%D"), places.disk)
        .replace(QLatin1String("%I"), places.inputs)
        .replace(QLatin1String("%S"), kSamples)
        .replace(QLatin1String("%B"), kBuiltSamples);
}

// Builds the environment, starts the driver, waits for its end within the limit and turns exit
// code and output into an Outcome. It judges just what holds on either disk, no modal wait and no
// unloaded GL driver; whether the save should have worked is left to the calling test.
Outcome runDriver(const Writer& w, const Places& places)
{
    ZpTest::GroupProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the driver away from the settings of whoever runs the tests, and gives it an empty
    // settings folder beside the disk, so that a full disk does not touch its settings unless the
    // row asks for that.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), places.inputs + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), places.inputs);
    // Comes after the defaults on purpose: the settings store row sets XDG_CONFIG_HOME to "%D"
    // here, which moves its store from the inputs folder onto the disk.
    for (const auto& [key, value] : w.env)
        env.insert(key, expand(value, places));
    // Made before env is handed to the process, since the process takes the environment as it
    // stands at that moment. Its path lies in the inputs folder, as the trace must also work while
    // the disk is full.
    ZpTest::LoaderTrace trace(env, places.inputs + QStringLiteral("/loader"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(w.inDisk ? places.disk : places.inputs);
    QStringList args;
    for (const QString& a : w.args)
        args << expand(a, places);
    // "gdbtool" becomes kBin plus "/gdbtool", while an absolute path is used as it stands.
    const QString program = QFileInfo(w.program).isAbsolute() ? w.program : kBin + QLatin1Char('/') + w.program;
    process.start(program, args);
    Outcome o;
    // Returns with exitCode still -1 and written false, so the row fails on either disk and the
    // text says why.
    if (!process.waitForStarted(kRunLimitMs)) {
        o.text = QStringLiteral("did not start: ") + program;
        return o;
    }
    // As above, -1 marks the run as failed in both tests: a driver that hangs on a full disk must
    // not count as one that refused to save.
    if (!process.finishWithin(kRunLimitMs)) {
        o.text = QStringLiteral("hung");
        return o;
    }
    // QProcess gives a meaningful exit code only after a normal exit. After a crash -999 stands
    // in, so that a driver that dies on the full disk is not taken for one that ended with 1.
    o.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -999;
    o.written = o.exitCode == 0;
    // Both streams are joined, standard output first, because a row does not say on which of them
    // a driver names the cause.
    o.text = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    // A driver, like the program, never waits for a person, and keeps the GL
    // driver loaded to its exit, where the leak check can name its blocks.
    EXPECT_FALSE(o.text.contains(QLatin1String(Zp5d::kModalWhileUnattendedMarker))) << o.text.toStdString();
    EXPECT_EQ(trace.unloadedDrivers(), "") << "the GL driver was unloaded before the exit";
    return o;
}

// Every report in this process while a row runs.
struct Reports {
    // Puts a sink in place that collects title and text of each report, one per line, and keeps
    // the sink that was there. The sink holds a pointer to this object, so the object must stay
    // where it is for as long as the sink is set.
    Reports()
    {
        previous = Zp5d::setReportSink([this](const QKor::Error::Status& s) {
            text += QString::fromUtf8(s.title()) + QLatin1Char('\n') + QString::fromUtf8(s.text()) + QLatin1Char('\n');
        });
    }
    // Puts the earlier sink back before the text goes away; otherwise the next report in this
    // process would write into a dead object.
    ~Reports() { Zp5d::setReportSink(previous); }
    QString text;
    Zp5d::ReportSink previous;
};

// Goes into the inputs folder as sheet.txt for the spreadsheet row. The output, sheet.spr.csv,
// belongs in the working directory, which that row sets to the disk.
const char kSpreadsheet[] = "#spreadsheet\nVg,Id\n0,1e-9\n0.5,2e-7\n1,3e-5\n";
// A small comma-separated table, compressed: the file opener inflates it
// beside itself.
QByteArray gzipTable() { return QByteArray::fromBase64("H4sIAAAAAAACA6vQqeQy0DHkMtQx4jLSMeECAJ252gsQAAAA"); }

// Builds the whole table anew at each call. The test parameters are indices into it, and row(),
// rowName and rowIndices each work on a table of their own, so the rows must come out in the same
// order every time: nothing here may depend on the machine or on the moment.
std::vector<Writer> writers()
{
    std::vector<Writer> rows;
    // Deliberately no real picture, and the next one no real structure: the tests compare bytes,
    // and a new file of the proper format is sure to differ from this text.
    const QByteArray oldImage = "the old picture\n";
    const QByteArray oldStructure = "the old structure\n";

    // The program itself.
    rows.push_back(driver("Program_BatchImage",
                    {"framework/shell/commandlinerequests.cpp"},
                    {{"old.png", oldImage}},
                    QString(ZpTest::buildPath(ZP_PROGRAM)),
                    {"-nosplash", "-nokipc", "-png", "%D/old.png", "%S/diode2d.str"}));
    rows.push_back(driver("Program_CutOfA3DStructure",
                    {"plugins/zp3d/geometry/gdb_services.cpp", "libs/recordfile/korfile_buffer.cpp"},
                    {{"old.str", oldStructure}},
                    QString(ZpTest::buildPath(ZP_PROGRAM)),
                    {"-nosplash", "-nokipc", "%S/cube3d.str", "-cut", "%D/old.str", "-plane", "yz"}));

    // The 3D plug-in's writers through their drivers.
    rows.push_back(driver("Tool3D_SetFileSave",
                    {"plugins/zp3d/setfile/setfile3d_write.cpp"},
                    {{"old.setx", "<!DOCTYPE SetFile-3D>\n<old/>\n"}},
                    "zp3d_setfile_tool",
                    {"save", "%S/cube3d.str", "%D/old.setx"}));
    rows.push_back(driver("Tool3D_CutExport",
                    {"plugins/zp3d/geometry/gdb_planar_export.cpp"},
                    {{"old.str", oldStructure}},
                    "gdbtool",
                    {"%S/cube3d.str", "--cut", "1,0,0,-0.5", "--export", "%D/old.str"}));
    rows.push_back(driver("Tool3D_SliceExport",
                    {"plugins/zp3d/slice/slice.cpp"},
                    {{"old.str", oldStructure}},
                    "gdbtool",
                    {"%S/cube3d.str", "--slice", "1,0,0,-0.5", "--export", "%D/old.str"}));
    rows.push_back(driver("Tool3D_SurfaceSave",
                    {"plugins/zp3d/geometry/gdb_save.cpp"},
                    {{"old.str", oldStructure}},
                    "gdbtool",
                    {"%S/cube3d.str", "--save-surface", "%D/old.str"}));
    // An empty source list is allowed. The row still runs on both disks, but it covers no file in
    // the source check: should that check find a save helper call in the tool's own source, the
    // file would need to be named here.
    rows.push_back(driver("Tool3D_Fixture", {}, {{"old.str", oldStructure}}, "gdbtool", {"fixture", "cube2", "%D/old.str"}));
    rows.push_back(driver("Tool3D_ProbeFixture", {}, {{"old.str", oldStructure}}, "probe3dtool",
                    {"fixture", "--cells", "1", "--out", "%D/old.str"}));
    rows.push_back(driver("Tool3D_CubeStructure", {}, {{"old.str", oldStructure}}, "make_cube_str", {"%D/old.str"}));
    // The tool gets the folder and chooses the names itself. Both old files must survive the full
    // disk, so a tool that spoils the second after failing on the first is caught too.
    rows.push_back(driver("Tool3D_SampleDevice",
                    {"tools/sample3d/finfet3d.cpp"},
                    {{"finfet3d.str", oldStructure}, {"finfet3d.setx", "<old/>\n"}},
                    "make_sample3d",
                    // The coarsest device: its writer is what the row checks.
                    {"%D", "-density", "0.2"}));
    rows.push_back(driver("Tool3D_Render", {"tools/render3dtool/main.cpp"}, {{"old.png", oldImage}}, "render3dtool",
                    {"render", "%S/cube3d.str", "%D/old.png", "64", "48"}));
    rows.push_back(driver("Tool3D_Preview",
                    {"tools/render3dtool/preview_command.cpp"},
                    {{"old.png", oldImage}},
                    "render3dtool",
                    {"preview", "%S/cube3d.str", "--plane", "x=0.5", "--size", "64x48", "--png", "%D/old.png"}));
    // This row and the next name the same source. One of them would satisfy the source check, but
    // each subcommand saves on its own path through the tool and so needs a run of its own.
    rows.push_back(driver("Tool3D_Legend", {"tools/legend3dtool/main.cpp"}, {{"old.png", oldImage}}, "legend3dtool",
                    {"legend", "--kind", "region", "--entries", "#ff0000:Silicon", "--png", "%D/old.png"}));
    rows.push_back(driver("Tool3D_RubberBand", {"tools/legend3dtool/main.cpp"}, {{"old.png", oldImage}}, "legend3dtool",
                    {"rubberband", "--size", "64x48", "--from", "2,2", "--to", "40,30", "--png", "%D/old.png"}));
    rows.push_back(driver("Tool3D_Title", {"tools/overlays3dtool/main.cpp"}, {{"old.png", oldImage}}, "overlays3dtool",
                    {"title", "--size", "160x90", "--title", "Title", "--png", "%D/old.png"}));
    rows.push_back(driver("Tool3D_BrowserRender", {"tools/zp3d_browser_dump/main.cpp"}, {{"old.png", oldImage}},
                    "zp3d_browser_dump", {"%S/cube3d.str", "--render", "%D/old.png"}));
    rows.push_back(driver("ToolView_Compose", {"tools/viewtool/main.cpp"}, {{"old.png", oldImage}}, "viewtool",
                    {"compose", "%D/old.png"}));

    // The libraries' writers through their drivers.
    rows.push_back(driver("ToolKdb_Write", {}, {{"old.str", oldStructure}}, "kdbtool", {"write", "%S/diode2d.str", "%D/old.str"}));
    rows.push_back(driver("ToolKor_BufferCopy", {"libs/recordfile/korfile_buffer.cpp"}, {{"old.str", oldStructure}},
                    "kortool", {"bufcopy", "%S/diode2d.str", "%D/old.str"}));
    rows.push_back(driver("ToolRaw_Write", {"libs/rawlib/raw_write.cpp"}, {{"old.raw", "old raw\n"}}, "rawtool",
                    {"write", "--vectors", "time:0,1,2;v:1,2,3", "%D/old.raw"}));
    // The argument is a stem, not a file name: "%D/old" leads to old.0, which is why the old file
    // has that name. An old file under another name would never be at risk, and the full-disk test
    // would prove nothing about it.
    rows.push_back(driver("ToolPoisson_Structures",
                    {"libs/misclib/poisson/writeksf.cpp", "libs/misclib/poisson/interface.cpp"},
                    {{"old.0", oldStructure}},
                    "poissontool",
                    {"eq", "-l", "si:1:na=1e16", "-o", "%D/old", "--structures"}));
    rows.push_back(driver("ToolPoisson_Bipolar",
                    {"libs/misclib/poisson/bjt.cpp"},
                    {{"old.0", oldStructure}},
                    "poissontool",
                    {"bjt", "-l", "si:0.2:nd=1e19", "-l", "si:0.3:na=1e17", "-l", "si:2:nd=1e16", "-o", "%D/old",
                     "--structures", "--iv"}));
    rows.push_back(driver("ToolPlatform_Write", {"tools/platformtool/main.cpp"}, {{"old.txt", "old text\n"}},
                    "platformtool", {"write", "%D/old.txt", "new text"}));
    rows.push_back(driver("ToolSetFile_Golden", {"tools/setfiletool/main.cpp"}, {{"old.setx", "<old/>\n"}},
                    "setfiletool", {"golden", "%D/old.setx"}));
    rows.push_back(driver("ToolSamples_Generated",
                    {"tools/make_samples/sample_tables.cpp"},
                    {{"mosfet2d.str", oldStructure}, {"mosfet_doe.csv", "old,table\n"}},
                    "make_samples",
                    {"%D"}));
    // The settings store of the program and its drivers: a failed save names
    // the cause and the driver ends with 1, the store stays as it was.
    Writer settings = driver("ToolSettings_Store",
                             {"framework/settings/store.cpp"},
                             {{"korvane/zephrane5d.conf", "[General]\nOld=1\n"}},
                             "settool",
                             {"recent", "a.str"});
    // Brings the store onto the disk: the old file korvane/zephrane5d.conf then lies just where
    // the driver looks for its settings.
    settings.env = {{"XDG_CONFIG_HOME", "%D"}};
    rows.push_back(settings);
    rows.push_back(driver("ToolPrefs_Export",
                    {"framework/preferences/exchangedialogs.cpp"},
                    {{"old.spf", "[Light0]\nIntensity=0.5\n"}},
                    "prefstool",
                    {"export", "%D/old.spf"}));

    // The 2D plug-in's writers through their drivers.
    rows.push_back(driver("Tool2D_Render", {"tools/zp2d-viewtool/main.cpp"}, {{"x.ppm", oldImage}}, "zp2d-viewtool",
                    {"render", "%S/diode2d.str", "--size", "64x48", "--out", "%D/x.ppm"}));
    rows.push_back(driver("Tool2D_SetFileSave",
                    {"plugins/zp2d/setfile/setfile2ddoc.cpp"},
                    {{"old.setx", "<!DOCTYPE SetFile-2D>\n<old/>\n"}},
                    "zp2d-viewtool",
                    {"setfile", "save", "%S/diode2d.str", "%D/old.setx"}));
    rows.push_back(driver("Tool2D_MovieGif",
                    {"plugins/zp2d/dialogs/movie/gifwriter.cpp"},
                    {{"old.gif", oldImage}},
                    "zp2d-viewtool",
                    {"movie", "%S/diode2d.str", "--cut", "0,0.5:2,0.5", "--steps", "2", "--step", "0.2",
                     "--export-gif", "%D/old.gif"}));
    // Again a stem: with "%D/old" the series begins at old_0.png, so the old file stands in the
    // way of the first picture.
    rows.push_back(driver("Tool2D_MoviePngSeries",
                    {"plugins/zp2d/dialogs/movie/movieexportdlg.cpp"},
                    {{"old_0.png", oldImage}},
                    "zp2d-viewtool",
                    {"movie", "%S/diode2d.str", "--cut", "0,0.5:2,0.5", "--steps", "2", "--step", "0.2",
                     "--export-png", "%D/old"}));
    // The name on the disk is the stem plus what the format adds: format 7 meets old1.dat here,
    // and format 9 in the next row meets old.raw.
    rows.push_back(driver("Tool2D_DataExport",
                          {"plugins/zp2d/view/filesave.cpp"},
                          {{"old1.dat", "old data\n"}},
                          "zp2d-datatool",
                          {"export", "%S/iv_sweep.dat", "--format", "7", "--out", "%D/old"}));
    rows.push_back(driver("Tool2D_RawExport",
                          {"plugins/zp2d/view/filesave.cpp", "libs/rawlib/raw_write.cpp"},
                          {{"old.raw", "old raw\n"}},
                          "zp2d-datatool",
                          {"export", "%S/iv_sweep.dat", "--format", "9", "--out", "%D/old"}));
    Writer spreadsheet = driver("Tool2D_Spreadsheet",
                                {"plugins/zp2d/qtzpktf/spreadsheet.cpp"},
                                {{"sheet.spr.csv", "a,b\ninput:D,output\n0,1\n"}},
                                "zp2d-datatool",
                                {"spreadsheet", "%I/sheet.txt"});
    // The output goes to the working directory.
    spreadsheet.inDisk = true;
    // The input lies outside the disk, so what changes on the disk can come from the writer alone.
    spreadsheet.inputs = {{"sheet.txt", kSpreadsheet}};
    rows.push_back(spreadsheet);
    // The compressed input is itself one of the old files, since it is inflated beside itself and
    // must therefore lie on the disk. It is put there before the disk is filled, and on the full
    // disk both it and the table.csv of other contents must stay byte for byte.
    rows.push_back(driver("Tool2D_Gunzip",
                    {"plugins/zp2d/main/fileload.cpp"},
                    {{"table.csv", "other,data\n1,2\n"}, {"table.csv.gz", gzipTable()}},
                    "zp2d-datatool",
                    {"open", "%D/table.csv.gz"}));
    rows.push_back(driver("Tool2D_PlotImage", {"tools/zp2d-plottool/commands_draw.cpp"}, {{"old.png", oldImage}},
                    "zp2d-plottool", {"axes", "--xrange", "0,1", "--yrange", "0,1", "--out", "%D/old.png"}));
    rows.push_back(driver("Tool2D_PlotMesh", {"tools/zp2d-plottool/commands_mesh.cpp"}, {{"old.png", oldImage}},
                    "zp2d-plottool", {"render", "%S/diode2d.str", "--out", "%D/old.png"}));
    rows.push_back(driver("Tool2D_PlotSmith", {"tools/zp2d-plottool/commands_3d.cpp"}, {{"old.png", oldImage}},
                    "zp2d-plottool", {"smith", "--out", "%D/old.png"}));
    rows.push_back(driver("Tool2D_StatisticsFile", {"tools/zp2d-plottool/commands_stats.cpp"}, {{"old.sta", "old\n"}},
                    "zp2d-plottool", {"statfile", "%D/old.sta", "A=1,2,3"}));
    Writer yield = driver("Tool2D_YieldSamples",
                          {"plugins/zp2d/dialogs/prodmode/yieldanalysis.cpp"},
                          {{"yield.nn.0", "old samples\n"}},
                          "zp2d-prodtool",
                          {"--mode", "4", "--slider", "Gate Length=0.25", "--start", "--samples", "20", "--method", "2", "%B/mosfet_vt.rsm"});
    // The samples file goes to the working directory.
    yield.inDisk = true;
    rows.push_back(yield);
    // Has no old files: the disk starts empty, and the failing run must leave it empty.
    Writer result = driver("Tool2D_AnalysisResult",
                           {"plugins/zp2d/dialogs/prodmode/analysisfiles.cpp"},
                           {},
                           "zp2d-prodtool",
                           {"--mode", "4", "--slider", "Gate Length=0.25", "--start", "--samples", "20", "%B/mosfet_vt.rsm"});
    // The result file goes to the temporary folder; the result view shows
    // that it was written and read back.
    result.env = {{"TMPDIR", "%D"}};
    // Without this the spacious test would fail the row for writing nothing, because the disk
    // looks the same before and after.
    result.removesItsFile = true;
    rows.push_back(result);
    rows.push_back(driver("Tool2D_PoissonImage",
                    {"tools/zp2d-viewtool/commands_poisson.cpp"},
                    {{"old.png", oldImage}},
                    "zp2d-viewtool",
                    {"poisson", "%S/moscap2d.str", "--cut", "0.5,-0.1:0.5,1", "--png", "%D/old.png"}));
    rows.push_back(driver("Tool2D_PrintPdf",
                    {"plugins/zp2d/view/viewoutput.cpp"},
                    {{"old.pdf", "%PDF the old print\n"}},
                    "zp2d-viewtool",
                    {"print", "%S/diode2d.str", "--pdf", "%D/old.pdf", "--dpi", "30"}));

    rows.push_back(driver("Tool3D_PrintPdf",
                          {"plugins/zp3d/view/view_save.cpp"},
                          {{"old.pdf", "%PDF the old print\n"}},
                          "render3dtool",
                          {"print", "%S/cube3d.str", "--pdf", "%D/old.pdf", "--dpi", "30"}));

    // Writers with no driver of their own, called here.

    Writer functions;
    functions.name = "InProcess_UserFunctions";
    functions.sources = {"plugins/zp2d/cmdlang/functionstore.cpp"};
    // The path is relative to the home folder, which the call below sets to the disk. putFile
    // makes the two folders on the way.
    functions.oldFiles = {{".config/korvane/zpfunctions", "# the old functions\n"}};
    functions.savedText = "Functions saved.";
    // Does in this process what runDriver does for a separate one: points the writer at the disk,
    // collects what it says and returns an Outcome. The environment, the sinks and the macros are
    // shared by the whole process, so each is put back before the return, or later rows would run
    // with them.
    functions.call = [](const Places& places) {
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", places.disk.toUtf8());
        Reports reports;
        // The lambda refers to the local reports, so the sink is taken out again below while
        // reports still lives.
        Zp2d::FunctionStore::setMessageSink([&reports](QWidget*, const QString& title, const QString& text) {
            reports.text += title + QLatin1Char('\n') + text + QLatin1Char('\n');
        });
        // Gives the store something to save. The list is static, so it is emptied after the save.
        Zp2d::FunctionStore::userMacros = {{QStringLiteral("m"), QStringLiteral("1+2")}};
        Outcome o;
        Zp2d::FunctionStore store;
        o.written = store.saveDefinitions();
        Zp2d::FunctionStore::setMessageSink(nullptr);
        Zp2d::FunctionStore::userMacros.clear();
        qputenv("HOME", home);
        // Read last, so that it holds the reports as well as the messages of the save. The exit
        // code stays -1, and the tests do not look at it for a row with a call.
        o.text = reports.text;
        return o;
    };
    rows.push_back(functions);
    return rows;
}

// Files that write without the save helper, or call it without a row, and
// why that is right.
const std::map<QString, const char*>& exceptions()
{
    // The path from the source root is what counts; the reason is for the reader. A file listed
    // here is passed over both by the check for a missing row and by the search for other ways of
    // writing, even when a row names it, as with tools/setfiletool/main.cpp. So an entry frees the
    // whole file, including code added to it later.
    static const std::map<QString, const char*> list = {
        {"libs/platform/dw_savefile.cpp", "the save helper itself"},
        {"libs/platform/dw_savefile.h", "the save helper itself"},
        {"libs/platform/dw_files.cpp", "the file layer's open functions, which the save helper does not use"},
        {"libs/platform/dw_files.h", "the file layer's open functions"},
        {"libs/platform/linux/dw_files_linux.cpp", "the file layer's open functions"},
        {"framework/errors/savefile.cpp", "the save helper's device for Qt code"},
        {"framework/errors/savefile.h", "the save helper's device for Qt code"},
        {"framework/errors/imagesave.cpp", "images through the save helper's device"},
        {"framework/errors/imagesave.h", "images through the save helper's device"},
        {"framework/errors/savefailure.h", "the reason of a failed save, for reports"},
        {"framework/dialogs/exportimagedlg.cpp", "images through saveImageFile; the dialog needs a main window with "
                                                 "views, so its own tests run it on a full disk"},
        {"framework/errors/printfile.cpp", "prints into a file through the save helper's device"},
        {"framework/errors/printfile.h", "prints into a file through the save helper's device"},
        {"framework/shell/longwork.cpp", "writes a print's pages into the print target of the two print rows"},
        {"framework/resources/make_icons.cpp", "a build step writing into the build tree"},
        {"framework/main/docpdf.cpp", "a build step writing into the build tree"},
        {"libs/utility/dw_message.cpp", "the message log, appended to as messages come"},
        {"plugins/zp2d/dialogs/optimise/asa_log.cpp", "a running log in a temporary file of its own, written as the "
                                                      "annealing goes"},
        {"plugins/zp2d/dialogs/movie/gifwriter.h", "frames are laid out in memory (a buffer), then saved"},
        {"framework/preferences/exchangedialogs.h", "names the export's settings object"},
        {"tools/setfiletool/main.cpp", "writes to a buffer or to standard output besides its row"},
        {"tools/zp2d-setfiletool/setfiletool.cpp", "writes set-file elements into a buffer"},
        {"tools/cmdlinetool/main.cpp", "empty stand-in files in a temporary folder of its own"},
        {"tools/zp2d-plottool/main.cpp", "its demonstration's inputs in a temporary folder of its own"},
        {"tools/prefstool/main.cpp", "its demonstration's inputs in a temporary folder of its own"},
        {"tools/zpcs-devcheck/main.cpp", "a copy of its input in a temporary home of its own"},
        {"tools/kortool/main.cpp", "reserves a fresh name in /tmp; the contents go through the helper"},
        {"tools/kdbtool/inspect_commands.cpp", "reserves a fresh name in /tmp; the contents go through the helper"},
        {"tools/rawtool/main.cpp", "reserves a fresh name in /tmp; the contents go through the helper"},
    };
    return list;
}

// Ways of writing a file other than the save helper.
const std::vector<QRegularExpression>& otherWriters()
{
    // These look at text, not at meaning, and at one file at a time. The fopen pattern wants a
    // mode that begins with w or a before the statement ends: fopen(path, "wb") is found,
    // fopen(path, "rb") is not. The save patterns know a picture by its variable's name, so a
    // picture under a new name needs a new entry.
    static const std::vector<QRegularExpression> patterns = {
        QRegularExpression(QStringLiteral("\\bQSaveFile\\b")),
        QRegularExpression(QStringLiteral("\\bofstream\\b")),
        QRegularExpression(QStringLiteral("\\bfopen\\s*\\([^;]*\"[wa]")),
        QRegularExpression(QStringLiteral("\\b(O_WRONLY|O_RDWR|O_CREAT|DW_O_WRONLY|DW_O_CREAT)\\b")),
        QRegularExpression(QStringLiteral("\\b(QImageWriter|QPdfWriter)\\s+\\w+\\s*[({]")),
        QRegularExpression(QStringLiteral("\\bQFile::copy\\b")),
        QRegularExpression(QStringLiteral("\\bmkstemp\\b")),
        QRegularExpression(QStringLiteral("\\b(image|pixmap|m_pixmap|img|picture)\\.save\\(")),
        QRegularExpression(QStringLiteral("painted\\([^)]*\\)\\.save\\(")),
    };
    return patterns;
}

// A device opened for writing that is not the save helper's device or a
// buffer in memory (or a stream on standard output); empty when none.
QString fileOpenedForWriting(const QString& code)
{
    // Captures the variable and the arguments: file.open(QIODevice::WriteOnly) gives "file" and
    // "QIODevice::WriteOnly". Stopping at a semicolon keeps the match within one statement, so
    // that a read-only open is not joined to a mode named further down.
    static const QRegularExpression open(
        QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*open\\s*\\(([^;]*?(?:WriteOnly|ReadWrite|Append|Truncate)[^;]*)\\)"));
    for (auto it = open.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2).trimmed().startsWith(QLatin1String("stdout")))
            continue;
        // Looks anywhere in the same file for a declaration of that variable, such as SaveFile
        // file(path). The word boundary before SaveFile keeps QSaveFile from counting as the
        // helper. A variable declared in another file, say a member in a header, is not found and
        // its open is reported.
        const QRegularExpression declared(QStringLiteral("\\b(SaveFile|QBuffer)\\b[^;(]*\\b%1\\b")
                                              .arg(QRegularExpression::escape(m.captured(1))));
        if (!declared.match(code).hasMatch())
            return m.captured(0);
    }
    return QString();
}

const QRegularExpression& helperCall()
{
    // Whole words, so QSaveFile does not match. A new entry point of the save helper must be added
    // here, or files that use just that one would need no row.
    static const QRegularExpression pattern(
        QStringLiteral("\\b(DW_SaveFile|SaveFile|saveFileContents|saveImageFile|saveImageFileOrSay|PrintTarget)\\b"));
    return pattern;
}

// The program's and the drivers' own files (tests, fuzz targets, fixtures
// and test helpers apart).
QStringList sourceFiles()
{
    QStringList files;
    const QDir root(QString(ZpTest::sourcePath(ZP_SOURCE_DIR)));
    for (const char* top : {"libs", "framework", "plugins", "tools"}) {
        // Walks the tree at run time, so a new source file is checked without being listed
        // anywhere.
        QDirIterator it(root.filePath(QLatin1String(top)), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            const QStringList parts = path.split(QLatin1Char('/'));
            // Compares whole folder names at any depth: tools/x/tests/a.cpp is left out, while a
            // folder called mytests would stay in.
            if (parts.contains(QLatin1String("tests")) || parts.contains(QLatin1String("fuzz"))
                || parts.contains(QLatin1String("testsupport")) || parts.contains(QLatin1String("fixtures"))
                || parts.contains(QLatin1String("testplugin")))
                continue;
            files << path;
        }
    }
    return files;
}

QString withoutComments(QString text)
{
    // The lazy match ends a comment at the nearest end mark; a greedy one would run on to the last
    // in the file and take the code between with it. The option lets the dot cross line ends,
    // which comments of several lines need.
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral("//[^\\n]*"));
    return text.remove(block).remove(line);
}

// Checks the table against the source tree without running a writer. First each source a row names
// must exist; then each file not excepted is searched, without its comments, for a helper call
// with no row and for other ways of writing. A new writer thus fails here until it has a row or an
// exception.
TEST(Writers, EveryWriterIsInTheTableAndGoesThroughTheSaveHelper)
{
    std::set<QString> covered;
    for (const Writer& w : writers())
        for (const char* source : w.sources)
            covered.insert(QString::fromLatin1(source));
    const QDir root(QString(ZpTest::sourcePath(ZP_SOURCE_DIR)));
    // Catches a file that was moved or renamed while its row kept the old path, which would
    // otherwise cover nothing without a word.
    for (const QString& path : covered)
        EXPECT_TRUE(QFileInfo::exists(root.filePath(path))) << "a row names a missing source: " << path.toStdString();

    for (const QString& path : sourceFiles()) {
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString code = withoutComments(QString::fromUtf8(file.readAll()));
        const bool excepted = exceptions().count(path) != 0;
        // Headers only name the helper; the files that use it are the writers.
        if (!excepted && path.endsWith(QLatin1String(".cpp")) && helperCall().match(code).hasMatch()) {
            EXPECT_TRUE(covered.count(path))
                << path.toStdString() << " saves files but is no source of a row of the writers' table";
        }
        if (excepted)
            continue;
        // Unlike the check above, this one takes headers too, since inline code in a header can
        // write a file as well.
        for (const QRegularExpression& pattern : otherWriters()) {
            const QRegularExpressionMatch m = pattern.match(code);
            EXPECT_FALSE(m.hasMatch()) << path.toStdString() << " writes a file without the save helper ("
                                       << m.captured(0).toStdString() << ")";
        }
        const QString opened = fileOpenedForWriting(code);
        EXPECT_TRUE(opened.isEmpty()) << path.toStdString() << " writes a file without the save helper ("
                                      << opened.toStdString() << ")";
    }
}

// A file that cannot be opened gives "(missing)", which differs from the old contents of every
// row. A lost old file therefore fails the full-disk test with a readable message, where empty
// bytes could be taken for an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool putFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The parameter is a row's index in writers(). Both tests below run once for each row and share
// the way a row is chosen, given its inputs and run.
class WriterRow : public ::testing::TestWithParam<size_t> {
protected:
    const Writer& row() const
    {
        // Built at the first use and then shared by the tests of this process. The returned
        // reference stays good because the table is never changed.
        static const std::vector<Writer> rows = writers();
        return rows[GetParam()];
    }
    Outcome run(const Places& places) const
    {
        return row().call ? row().call(places) : runDriver(row(), places);
    }
    void putInputs(const Places& places) const
    {
        // A failed ASSERT leaves just this method, which has to return void for it; the test is
        // marked as failed but its body goes on.
        for (const auto& [name, bytes] : row().inputs)
            ASSERT_TRUE(putFile(places.inputs + QLatin1Char('/') + name, bytes));
    }
};

// The counterpart of the full-disk test: it shows that the row's arguments are right and that the
// writer does write onto the disk. Without it a driver that ends with an error for a reason of its
// own could look like one that refused a full disk.
TEST_P(WriterRow, WritesOnASpaciousDisk)
{
    QTemporaryDir disk;
    QTemporaryDir inputs;
    const Places places{disk.path(), inputs.path()};
    putInputs(places);
    for (const auto& [name, bytes] : row().oldFiles)
        ASSERT_TRUE(putFile(places.disk + QLatin1Char('/') + name, bytes));
    // Lists the top level alone, hidden names included. A file replaced in a subfolder, such as
    // the settings store, does not show in this list but in the comparison of contents below.
    const QStringList before = QDir(places.disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const Outcome o = run(places);
    EXPECT_TRUE(o.written) << o.text.toStdString();
    if (!row().call) {
        EXPECT_EQ(o.exitCode, 0) << o.text.toStdString();
    }
    // Something on the disk is new or replaced.
    bool changed = QDir(places.disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) != before;
    // One changed file is enough, since a row may hold files that rightly stay, like the
    // compressed table that is just read.
    for (const auto& [name, bytes] : row().oldFiles)
        changed = changed || contents(places.disk + QLatin1Char('/') + name) != bytes;
    EXPECT_TRUE(changed || row().removesItsFile) << "nothing was written: " << o.text.toStdString();
    if (row().savedText) {
        EXPECT_TRUE(o.text.contains(QLatin1String(row().savedText))) << o.text.toStdString();
    }
}

// Lays out inputs and old files while there is still room, fills the disk, runs the writer and
// frees the disk again, then checks four things: the failure is admitted, its cause is named, the
// old files are intact and no other entry is left.
TEST_P(WriterRow, KeepsTheOldFileOnAFullDisk)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    QTemporaryDir inputs;
    const Places places{QString::fromStdString(disk.folder()), inputs.path()};
    putInputs(places);
    for (const auto& [name, bytes] : row().oldFiles)
        ASSERT_TRUE(putFile(places.disk + QLatin1Char('/') + name, bytes));
    // Taken before the disk is filled, and its counterpart after the release, so that whatever
    // filling does to the disk lies between the two lists.
    const std::vector<std::string> before = disk.entries();
    Outcome o;
    {
        // Must come after the old files are in place, as they could not be written any more. If
        // the disk cannot be filled the test ends here, because a run with room left would prove
        // nothing.
        ASSERT_TRUE(disk.fill());
        o = run(places);
        disk.release();
    }
    const QString cause = QString::fromStdString(disk.cause());
    EXPECT_FALSE(o.written) << "a failed save reported as done: " << o.text.toStdString();
    if (row().savedText) {
        EXPECT_FALSE(o.text.contains(QLatin1String(row().savedText))) << o.text.toStdString();
    }
    if (!row().call) {
        // Exactly 1, not merely something other than 0: -999 from a crash and -1 from a hang or a
        // failed start must fail here.
        EXPECT_EQ(o.exitCode, 1) << o.text.toStdString();
    }
    EXPECT_TRUE(o.text.contains(cause)) << "the cause (" << cause.toStdString() << ") is not named: "
                                        << o.text.toStdString();
    // Byte for byte, so a file cut short or half replaced is caught as well as one that is gone.
    for (const auto& [name, bytes] : row().oldFiles)
        EXPECT_EQ(contents(places.disk + QLatin1Char('/') + name), bytes) << name.toStdString();
    std::vector<std::string> after = disk.entries();
    std::vector<std::string> expected = before;
    // Sorted on both sides, because the order in which a folder lists its entries may change
    // without any entry being added or lost.
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected) << "left behind on the disk";
}

// Gives the tests names such as Table/WriterRow.KeepsTheOldFileOnAFullDisk/Tool3D_Render, so one
// row can be run or left out by a filter, which an index that shifts with each new row would not
// allow.
std::string rowName(const ::testing::TestParamInfo<size_t>& info)
{
    static const std::vector<Writer> rows = writers();
    return rows[info.param].name;
}

std::vector<size_t> rowIndices()
{
    // The numbers 0 to size minus 1, taken from the table itself so that GetParam() is always a
    // valid index in row().
    std::vector<size_t> all(writers().size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

// A row added to writers() becomes two tests, one for each disk, with nothing to change here.
INSTANTIATE_TEST_SUITE_P(Table, WriterRow, ::testing::ValuesIn(rowIndices()), rowName);

} // namespace
