// The 2D set file as a document on real 2D views: its errors, the version
// rule, the dispatch of the root's children, the re-evaluation of the user
// functions, writing (layout, unwritable folders) and a save and reload of a
// view through its Load and Save Set File commands.

#include <zp2d/setfile/tests/setfilefixture.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/setfile/setfile2ddocument.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Zp2d;
using namespace Zp2dTest;

const char kHeader[] = "<!DOCTYPE SetFile-2D>\n";

class SetFileDocument : public ::testing::Test {
protected:
    SetFileDocument()
    {
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) {
            reports << QString::fromUtf8(s.title()) + QStringLiteral(": ") + QString::fromUtf8(s.text());
        });
    }
    ~SetFileDocument() override { Zp5d::setReportSink(previousSink); }

    // The reason of a refused file, or "ok".
    QString load(View& view, const QByteArray& text, const char* name = "t.setx")
    {
        const QString path = f.write(QString::fromLatin1(name), text);
        return reasonOf(ReadSetFile2D(path, view), path);
    }
    static QString reasonOf(const QKor::Error::Status& status, const QString& path)
    {
        if (!status.isError())
            return QStringLiteral("ok");
        const QString prefix =
            QStringLiteral("Unable to read Set File\n\"%1\"\n").arg(QDir::toNativeSeparators(path));
        const QString text = QString::fromUtf8(status.text());
        EXPECT_EQ(QString::fromUtf8(status.title()), "Can Not Read Set File");
        EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
        return text.mid(prefix.size());
    }

    SetFileFixture f;
    Zp5d::ReportSink previousSink;
    QStringList reports;
};

TEST_F(SetFileDocument, RefusedDocumentsNameTheirReason)
{
    View* view = f.open(f.statsFile());
    ASSERT_NE(view, nullptr);
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "XML Parse error (Bad document header)"},
        {"<!DOCTYPE SetFile-2D>\n", "XML Parse error: Empty file"},
        {"<!DOCTYPE SetFile-3D>\n<setfile/>\n", "XML Parse error (Incorrect document type)"},
        {"<!DOCTYPE SetFile-2D>\n<plot/>\n", "XML Parse error: Invalid set file"},
        {"<!DOCTYPE SetFile-2D>\n<setfile version=\"2\"/>\n", "XML Parse error: Unsupported file version (2)"},
        {"<!DOCTYPE SetFile-2D>\n<setfile version=\"x\"/>\n", "XML Parse error: Unsupported file version (0)"},
        {"<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" version=\"7\"/>\n",
         "XML Parse error: Unsupported file version (7)"},
        {"<!DOCTYPE SetFile-2D>\n<setfile>\n <foo/>\n</setfile>\n", "XML Parse error (Unknown tag 'foo')"},
        {"<!DOCTYPE SetFile-2D>\n<setfile>\n <annotation show_grid=\"yes\"/>\n</setfile>\n",
         "XML Parse error: Syntax error in <annotation> tag, \"show_grid\" attribute"},
        {"<!DOCTYPE SetFile-2D>\n<setfile>\n <key elec_at=\"top\"/>\n</setfile>\n",
         "XML Parse error: Syntax error in <legend> tag, \"elec_at\" attribute"},
        // Accepted: no version, 0, a negative one; children that are not
        // root elements are skipped with their subtree; unknown attribute
        // names are dropped.
        {"<!DOCTYPE SetFile-2D>\n<setfile/>\n", "ok"},
        {"<!DOCTYPE SetFile-2D>\n<setfile version=\"0\"/>\n", "ok"},
        {"<!DOCTYPE SetFile-2D>\n<setfile version=\"-3\" foo=\"1\"/>\n", "ok"},
        {"<!DOCTYPE SetFile-2D>\n<setfile version=\"1\">\n <version/>\n <label>\n  <annotation show_grid=\"no\"/>\n"
         " </label>\n <legend foo=\"bar\"/>\n</setfile>\n",
         "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(*view, c.text), QString::fromLatin1(c.reason)) << c.text;

    // A missing file is a file error, not a set-file one, and changes nothing.
    const QString missing = f.dir.filePath(QStringLiteral("none/missing.setx"));
    const QKor::Error::Status status = ReadSetFile2D(missing, *view);
    EXPECT_TRUE(status.isError());
    EXPECT_EQ(QString::fromUtf8(status.title()), "Can Not Read File");
    EXPECT_TRUE(QString::fromUtf8(status.text()).contains(QDir::toNativeSeparators(missing)));
}

TEST_F(SetFileDocument, ElementsApplyInDocumentOrderAndAnErrorKeepsWhatCameBefore)
{
    View* view = f.open(f.statsFile());
    ASSERT_NE(view, nullptr);
    Plot& plot = *view->plot();
    // Two plot elements are both applied; a key element is a legend.
    EXPECT_EQ(load(*view, QByteArray(kHeader) +
                              "<setfile version=\"1\">\n"
                              " <plot zoom_from_x=\"1\" zoom_from_y=\"1\" zoom_scale_x=\"2\" zoom_scale_y=\"2\">\n"
                              "  <label label_text=\"first\"/>\n </plot>\n"
                              " <key regions_at=\"0\"/>\n"
                              " <plot zoom_from_x=\"3\" zoom_from_y=\"3\" zoom_scale_x=\"4\" zoom_scale_y=\"4\">\n"
                              "  <label label_text=\"second\"/>\n </plot>\n"
                              "</setfile>\n"),
              "ok");
    EXPECT_DOUBLE_EQ(plot.zoomFactor.x, 4.0);
    EXPECT_DOUBLE_EQ(plot.previousZoomFactor.x, 2.0);
    ASSERT_EQ(plot.labels.size(), 2u);
    EXPECT_EQ(plot.labels[0].text, "first");
    EXPECT_EQ(plot.labels[1].text, "second");
    EXPECT_EQ(plot.legends[LegendRegions].code, 0);

    // An error in the second element leaves the first applied.
    EXPECT_EQ(load(*view, QByteArray(kHeader) + "<setfile>\n <annotation title_main=\"kept\"/>\n"
                                                " <legend cont_1_at=\"1.5\"/>\n"
                                                " <annotation title_main=\"never\"/>\n</setfile>\n"),
              "XML Parse error: Syntax error in <legend> tag, \"cont_1_at\" attribute");
    EXPECT_EQ(plot.title, "kept");

    // A UTF-16 file with its byte-order mark is read as such.
    const QString body = QString::fromLatin1(kHeader) +
                         QString::fromUtf8("<setfile>\n <annotation title_main=\"\xc2\xb5m \xe2\x86\x92 x\"/>\n</setfile>\n");
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar c : body) {
        utf16 += char(c.unicode() & 0xff);
        utf16 += char(c.unicode() >> 8);
    }
    EXPECT_EQ(load(*view, utf16), "ok");
    EXPECT_EQ(plot.title, QString::fromUtf8("\xc2\xb5m \xe2\x86\x92 x"));
}

TEST_F(SetFileDocument, SaveWritesTheFramedDocumentAndAStatisticsPlotHasNoTypeElement)
{
    View* view = f.open(f.statsFile());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->plot()->type, PlotTypeStats);
    view->plot()->title = QStringLiteral("a <b> & \"c\"");
    const QString path = f.dir.filePath(QStringLiteral("s.setx"));
    ASSERT_FALSE(WriteSetFile2D(path, *view).isError());
    const QStringList lines = QString::fromUtf8(f.read(QStringLiteral("s.setx"))).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "<!DOCTYPE SetFile-2D>");
    EXPECT_TRUE(lines[1].startsWith("<setfile version=\"1\"")) << lines[1].toStdString();
    QStringList tags;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String(" <")) && !line.startsWith(QLatin1String(" </")))
            tags << line.mid(2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('/')).remove(QLatin1Char('>'));
    EXPECT_EQ(tags, QStringList({"properties", "functions", "legend", "annotation", "plot"}));
    EXPECT_TRUE(lines.join('\n').contains("title_main=\"a &lt;b&gt; &amp; &quot;c&quot;\""));

    // Loading it back leaves the statistics display alone.
    StatsDisplay& stats = view->plot()->display.stats;
    stats.chart = 3;
    stats.binCount = 12;
    view->plot()->title.clear();
    EXPECT_FALSE(view->loadSetFile(path).isError());
    EXPECT_EQ(stats.chart, 3);
    EXPECT_EQ(stats.binCount, 12);
    EXPECT_EQ(view->plot()->title, "a <b> & \"c\"");
}

// The vocabulary has no element for a statistics chart's kind or columns:
// a root child named stats is an unknown tag, refused before anything of
// the file applies, and the chart stays as it was.
TEST_F(SetFileDocument, AStatsElementIsAnUnknownTag)
{
    View* view = f.open(f.statsFile());
    ASSERT_NE(view, nullptr);
    const StatsDisplay& stats = view->plot()->display.stats;
    ASSERT_EQ(stats.columnCount, 0) << "a new statistics plot has no column";
    const QByteArray head = "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n";
    EXPECT_EQ(load(*view, head + " <annotation title_main=\"after\" />\n"
                                 " <stats stat_chart=\"scatter\" stat_column=\"Gate current\" />\n</setfile>\n"),
              "XML Parse error (Unknown tag 'stats')");
    EXPECT_EQ(stats.chart, 0);
    EXPECT_EQ(stats.columnCount, 0);
    EXPECT_NE(view->plot()->title, "after");
}

TEST_F(SetFileDocument, LoadingTwiceAddsTheLabelsTwice)
{
    View* view = f.open(f.statsFile());
    ASSERT_NE(view, nullptr);
    const QByteArray text = QByteArray(kHeader) + "<setfile>\n <plot>\n  <label label_text=\"x\"/>\n"
                                                  "  <label label_text=\"y\"/>\n </plot>\n</setfile>\n";
    EXPECT_EQ(load(*view, text), "ok");
    EXPECT_EQ(load(*view, text), "ok");
    QStringList texts;
    for (const ZPLabel& label : view->plot()->labels)
        texts << label.text;
    EXPECT_EQ(texts, QStringList({"x", "x", "y", "y"}));
}

TEST_F(SetFileDocument, UserFunctionsAreEvaluatedAfterEveryLoad)
{
    View* view = f.open(f.ivFile());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->plot()->type, PlotTypeXY);
    const QString original = view->plot()->title;

    // A function defined earlier that fails on every level refuses the load,
    // even without a functions element; the view's command rolls back.
    defineFunction(true, 0, {QStringLiteral("broken"), QStringLiteral("1/0"), QStringLiteral("A")});
    const QString path = f.write(QStringLiteral("f.setx"), QByteArray(kHeader) + "<setfile>\n <annotation "
                                                                                 "title_main=\"T\"/>\n</setfile>\n");
    const int updatesBefore = f.manager.updates;
    EXPECT_EQ(reasonOf(ReadSetFile2D(path, *view), path), "Legacy Set File error: Can't define Graph function");
    EXPECT_EQ(view->plot()->title, "T"); // applied until the caller rolls back
    EXPECT_EQ(f.manager.updates, updatesBefore); // not repainted
    view->plot()->setTitle(original);
    view->journal()->commitTransaction(QStringLiteral("reset"));

    EXPECT_TRUE(view->loadSetFile(path).isError());
    EXPECT_EQ(view->plot()->title, original);
    EXPECT_EQ(view->journal()->undoLabel(), "reset");

    // One function that evaluates is enough, and the function type follows
    // the plot.
    defineFunction(true, 1, {QStringLiteral("fine"), QStringLiteral("vg*2"), QStringLiteral("V")});
    setCurrentFunctionTypeGraph(false);
    EXPECT_EQ(reasonOf(ReadSetFile2D(path, *view), path), "ok");
    EXPECT_TRUE(currentFunctionTypeIsGraph());
    EXPECT_GT(f.manager.updates, updatesBefore);

    // The file's own functions take their positions and are evaluated: the
    // broken function 0 is replaced.
    const QString replacing = f.write(QStringLiteral("g.setx"),
                                      QByteArray(kHeader) + "<setfile>\n <functions graph_name=\"twice\" "
                                                            "graph_definition=\"vg*2\" graph_units=\"V\"/>\n</setfile>\n");
    EXPECT_EQ(reasonOf(ReadSetFile2D(replacing, *view), replacing), "ok");
    const std::vector<FunctionRecord> graphs = userFunctions(true);
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(graphs[0].name, "twice");
    EXPECT_EQ(graphs[1].name, "fine");
    defineFunction(true, 1, {QStringLiteral("broken too"), QStringLiteral("sqrt(-1)"), QString()});
    EXPECT_EQ(reasonOf(ReadSetFile2D(path, *view), path), "ok");
}

TEST_F(SetFileDocument, ImpurityFunctionsOfAMeshPlot)
{
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->plot()->type, PlotTypeMesh);
    defineFunction(false, 0, {QStringLiteral("broken"), QStringLiteral("1/0"), QString()});
    // Graph functions are not evaluated over a mesh plot.
    defineFunction(true, 0, {QStringLiteral("g"), QStringLiteral("1/0"), QString()});
    EXPECT_EQ(load(*view, QByteArray(kHeader) + "<setfile/>\n"),
              "Legacy Set File error: Can't define Impurity function");
    defineFunction(false, 0, {QStringLiteral("one"), QStringLiteral("1"), QString()});
    setCurrentFunctionTypeGraph(true);
    EXPECT_EQ(load(*view, QByteArray(kHeader) + "<setfile/>\n"), "ok");
    EXPECT_FALSE(currentFunctionTypeIsGraph());
}

// A set file saved from one plot type carries that type's display element
// and titles, ranges and zoom made for its data; put onto a plot of another
// type it drew a blank XY graph, or a mesh under a current axis, without a
// word. It is refused before anything of it applies; files without a type
// element still go onto any plot.
TEST_F(SetFileDocument, ASetFileOfAnotherPlotTypeIsRefusedUnapplied)
{
    View* xy = f.open(f.ivFile());
    View* stats = f.open(f.statsFile());
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_TRUE(xy && stats && mesh);
    ASSERT_EQ(mesh->plot()->type, PlotTypeMesh);
    const struct {
        View* view;
        const char* element;
        const char* reason; // empty: applied
    } cases[] = {
        {xy, "<mesh2d show_lines=\"false\" show_points=\"false\"/>",
         "The set file is for a 2D mesh; the view shows an XY graph."},
        {stats, "<mesh2d show_mesh=\"false\"/>", "The set file is for a 2D mesh; the view shows a statistics chart."},
        // Every element is looked at, not the first alone.
        {xy, "<legend elec_at=\"2\"/>\n <mesh2d show_lines=\"false\"/>",
         "The set file is for a 2D mesh; the view shows an XY graph."},
        {mesh, "<xygraph show_mesh=\"false\"/>", "The set file is for an XY graph; the view shows a 2D mesh."},
        {mesh, "<xsection show_mesh=\"false\"/>", "The set file is for a cross section; the view shows a 2D mesh."},
        {stats, "<rsm/>", "The set file is for a response surface; the view shows a statistics chart."},
        {stats, "<hrx/>", "The set file is for an HRX table; the view shows a statistics chart."},
        {xy, "<xygraph show_points=\"false\"/>", ""},
        {mesh, "<mesh2d show_mesh=\"false\"/>", ""},
        {stats, "<legend elec_at=\"2\"/>", ""},
    };
    for (const auto& c : cases) {
        Plot* plot = c.view->plot();
        plot->setTitle(QStringLiteral("before"));
        c.view->journal()->commitTransaction(QStringLiteral("before"));
        const int flags = plot->flags[1];
        const QString path = f.write(QStringLiteral("typed.setx"),
                                     QByteArray(kHeader) + "<setfile>\n " + c.element +
                                         "\n <annotation title_main=\"after\" range_yaxis_min=\"0\" "
                                         "range_yaxis_max=\"0.0007\"/>\n</setfile>\n");
        const QKor::Error::Status status = c.view->loadSetFile(path);
        if (*c.reason) {
            EXPECT_EQ(reasonOf(status, path), QLatin1String(c.reason)) << c.element;
            EXPECT_EQ(plot->title, "before") << c.element;
            EXPECT_EQ(plot->flags[1], flags) << c.element;
            EXPECT_EQ(c.view->journal()->undoLabel(), QStringLiteral("before")) << c.element;
        } else {
            EXPECT_FALSE(status.isError()) << c.element << " " << status.text();
            EXPECT_EQ(plot->title, "after") << c.element;
        }
    }
}

TEST_F(SetFileDocument, AFolderThatCannotBeWrittenGetsNoFile)
{
    View* view = f.open(f.statsFile());
    ASSERT_NE(view, nullptr);
    const QString inMissing = f.dir.filePath(QStringLiteral("no/such/folder/a.setx"));
    const QKor::Error::Status status = WriteSetFile2D(inMissing, *view);
    EXPECT_TRUE(status.isError());
    EXPECT_EQ(QString::fromUtf8(status.title()), "Can Not Write File");
    // The system's cause follows on a line of its own.
    const QString text = QString::fromUtf8(status.text());
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Unable to write to the file\n\"%1\".\n").arg(QDir::toNativeSeparators(inMissing))))
        << text.toStdString();
    EXPECT_GT(text.size(), QStringLiteral("Unable to write to the file\n\"%1\".\n").arg(inMissing).size());
    EXPECT_FALSE(QFileInfo::exists(inMissing));

    // The view's command reports it.
    view->saveSetFile(inMissing);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Can Not Write File: "));

    // A folder without write permission (the superuser writes anyway).
    if (::geteuid() != 0) {
        QDir(f.dir.path()).mkdir(QStringLiteral("locked"));
        const QString locked = f.dir.filePath(QStringLiteral("locked"));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        const QString inLocked = locked + QStringLiteral("/a.setx");
        EXPECT_TRUE(WriteSetFile2D(inLocked, *view).isError());
        EXPECT_FALSE(QFileInfo::exists(inLocked));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A set file cut short (a copy that broke off, a disk that filled) ends
// inside an element: it is refused with the line it ends on and the open
// element before anything of it is applied, the global drawing settings
// included, also when no undo step can take changes back (a batch run, a
// remote load).
TEST_F(SetFileDocument, CutShortFilesAreRefusedAndChangeNothing)
{
    View* source = f.open(f.statsFile());
    ASSERT_NE(source, nullptr);
    source->plot()->title = QStringLiteral("Cut");
    ZPLabel label;
    label.text = QStringLiteral("note");
    source->plot()->addLabel(label);
    QtZpApp& app = *f.plugin->monitor();
    app.graphWidth = 4;
    const QString wholePath = f.dir.filePath(QStringLiteral("whole.setx"));
    source->saveSetFile(wholePath);
    ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    const QByteArray whole = f.read(QStringLiteral("whole.setx"));
    ASSERT_FALSE(whole.isEmpty());

    View* target = f.open(f.statsFile(QStringLiteral("again.stat")));
    ASSERT_NE(target, nullptr);
    app.graphWidth = 1;
    const QString beforePath = f.dir.filePath(QStringLiteral("before.setx"));
    ASSERT_FALSE(WriteSetFile2D(beforePath, *target).isError());
    const QByteArray before = f.read(QStringLiteral("before.setx"));

    // 25, 50 and 90 % of the file, its first four lines (the root and the
    // last element left open), and every element boundary after the root's
    // opening line.
    const int root = whole.indexOf('\n') + 1;
    std::vector<int> cuts = {whole.size() / 4, whole.size() / 2, whole.size() * 9 / 10};
    int fourLines = 0;
    for (int i = 0; i < 4; ++i)
        fourLines = whole.indexOf('\n', fourLines) + 1;
    cuts.push_back(fourLines);
    for (int at = whole.indexOf('\n', root) + 1; at > 0 && at < whole.size() - 1; at = whole.indexOf('\n', at) + 1)
        cuts.push_back(at);
    for (const int cut : cuts) {
        SCOPED_TRACE(cut);
        const QString path = f.write(QStringLiteral("cut.setx"), whole.left(cut));
        QKor::Error::Status status;
        {
            Zp5d::Journal::CRecordingPause unattended(target->journal());
            status = target->loadSetFile(path);
        }
        const QString reason = reasonOf(status, path);
        EXPECT_TRUE(reason.startsWith(QStringLiteral("XML Parse error (The file ends on line %1 inside ")
                                          .arg(whole.left(cut).count('\n') + 1)))
            << reason.toStdString();
        EXPECT_TRUE(reason.endsWith(QStringLiteral("it was cut short)"))) << reason.toStdString();
        EXPECT_EQ(app.graphWidth, 1);
        ASSERT_FALSE(WriteSetFile2D(beforePath, *target).isError());
        EXPECT_EQ(f.read(QStringLiteral("before.setx")), before);
    }
    // The whole file still reads.
    EXPECT_FALSE(target->loadSetFile(wholePath).isError());
    EXPECT_EQ(target->plot()->title, QStringLiteral("Cut"));
    EXPECT_EQ(app.graphWidth, 4);
}

TEST_F(SetFileDocument, SaveAndReloadRestoresTheViewAsOneUndoStep)
{
    View* source = f.open(f.statsFile());
    ASSERT_NE(source, nullptr);
    Plot& p = *source->plot();
    p.title = QStringLiteral("Wafer 7");
    p.subTitle = QStringLiteral("lot 3");
    p.footers = {QStringLiteral("left foot"), QStringLiteral("right foot")};
    p.flags[0] = GeneralTitle | GeneralGrid | GeneralYAxis;
    p.limitsOn[0] = true;
    p.limitMin[0] = -0.000123456789;
    p.limitMax[0] = 1234567.0;
    p.limitStep[0] = 0.5;
    p.limitTicks[0] = 7;
    p.userAxisLabels = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Y2"), QString()};
    p.legends[LegendMain].code = 7;
    p.legends[LegendMain].userX = 0.125;
    p.legends[LegendMain].userY = 0.75;
    p.legends[LegendContour1].code = 4;
    p.zoomOffset = {0.5, 0.25};
    p.zoomFactor = {1.5, 2.5};
    p.levels[0].name = QStringLiteral("wafer");
    p.levels[0].linesOn = false;
    ZPLabel label;
    label.text = QStringLiteral("peak");
    label.colour = QColor(0x12, 0x34, 0x56);
    label.fromX = 0.1;
    label.fromY = 0.2;
    label.toX = 0.3;
    label.toY = 0.4;
    label.arrow = true;
    label.scale = 1;
    label.align = 3;
    p.addLabel(label);
    QtZpApp& app = *f.plugin->monitor();
    app.graphWidth = 3;
    app.logZero = -12.5;
    defineFunction(false, 0, {QStringLiteral("net"), QStringLiteral("a-b"), QStringLiteral("cm-3")});
    const QString path = f.dir.filePath(QStringLiteral("view.setx"));
    source->saveSetFile(path);
    ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();

    // A second view of the same data; settings and functions start over.
    View* target = f.open(f.statsFile(QStringLiteral("again.stat")));
    ASSERT_NE(target, nullptr);
    app.graphWidth = 1;
    app.logZero = 0.0;
    clearFunctionStore();
    Plot& q = *target->plot();
    const QString titleBefore = q.title;
    const XYPair zoomBefore = q.zoomFactor;
    const QKor::Error::Status status = target->loadSetFile(path);
    ASSERT_FALSE(status.isError()) << status.text();
    EXPECT_EQ(q.title, "Wafer 7");
    EXPECT_EQ(q.subTitle, "lot 3");
    EXPECT_EQ(q.footers[0], "left foot");
    EXPECT_EQ(q.footers[1], "right foot");
    EXPECT_EQ(q.flags[0] & (GeneralGrid | GeneralXAxis | GeneralYAxis | GeneralXLabel | GeneralYLabel),
              GeneralGrid | GeneralYAxis);
    EXPECT_TRUE(q.limitsOn[0]);
    EXPECT_DOUBLE_EQ(q.limitMin[0], -0.000123457); // 6 significant digits
    EXPECT_DOUBLE_EQ(q.limitMax[0], 1.23457e+06);
    EXPECT_DOUBLE_EQ(q.limitStep[0], 0.5);
    EXPECT_EQ(q.limitTicks[0], 7);
    EXPECT_FALSE(q.limitsOn[1]);
    EXPECT_EQ(q.userAxisLabels[0], "X");
    EXPECT_EQ(q.userAxisLabels[2], "Y2");
    EXPECT_EQ(q.legends[LegendMain].code, 7);
    EXPECT_DOUBLE_EQ(q.legends[LegendMain].userX, 0.125);
    EXPECT_EQ(q.legends[LegendContour1].code, 4);
    EXPECT_DOUBLE_EQ(q.zoomOffset.x, 0.5);
    EXPECT_DOUBLE_EQ(q.zoomFactor.y, 2.5);
    EXPECT_EQ(q.levels[0].name, "wafer");
    EXPECT_FALSE(q.levels[0].linesOn);
    ASSERT_EQ(q.labels.size(), 1u);
    EXPECT_EQ(q.labels[0].colour, QColor(0x12, 0x34, 0x56));
    EXPECT_DOUBLE_EQ(q.labels[0].toY, 0.4);
    EXPECT_TRUE(q.labels[0].arrow);
    EXPECT_EQ(q.labels[0].align, 3);
    EXPECT_EQ(app.graphWidth, 3);
    EXPECT_DOUBLE_EQ(app.logZero, -12.5);
    ASSERT_EQ(userFunctions(false).size(), 1u);
    EXPECT_EQ(userFunctions(false)[0].definition, "a-b");

    // One undo step puts back what the journal recorded.
    Zp5d::Journal::CJournal* journal = target->journal();
    ASSERT_TRUE(journal->canUndo());
    EXPECT_EQ(journal->undoLabel(), "Load Set File");
    journal->undo();
    EXPECT_FALSE(journal->canUndo());
    EXPECT_EQ(q.title, titleBefore);
    EXPECT_DOUBLE_EQ(q.zoomFactor.y, zoomBefore.y);
    EXPECT_FALSE(q.limitsOn[0]);

    // Saving again gives the same text: nothing was lost on the way.
    journal->redo();
    const QString again = f.dir.filePath(QStringLiteral("again.setx"));
    target->saveSetFile(again);
    EXPECT_EQ(f.read(QStringLiteral("again.setx")), f.read(QStringLiteral("view.setx")));
}

} // namespace
