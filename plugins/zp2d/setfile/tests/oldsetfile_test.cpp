// The legacy set file replayed onto real views: statements take effect, bad
// lines are passed over, the view's modes follow the flags, and the user
// functions are evaluated again.
#include <zp2d/setfile/tests/functionfixture.h>
#include <zp2d/setfile/tests/statementforms.h>

#include <zp2d/setfile/commandtarget2d.h>
#include <zp2d/setfile/oldsetfile.h>
#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2delements.h>

#include <zp2d/graphics/palette.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/cmdlang/qtzpcs.h>
#include <zp2d/cmdlang/zpcs_grammar.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/tests/viewfixture.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace Zp2d;
using namespace Zp2dTest;

namespace {

QString textOf(const QKor::Error::Status& status)
{
    return QString::fromUtf8(status.text());
}

class LegacySetFile : public ::testing::Test {
protected:
    void SetUp() override { clearUserFunctions(); }
    void TearDown() override { clearUserFunctions(); }

    View* xyView()
    {
        View* v = f.open(f.ivFile(QStringLiteral("iv.dat")));
        EXPECT_TRUE(v && v->plot() && v->plot()->type == PlotTypeXY);
        return v;
    }

    QKor::Error::Status replay(View& view, const char* name, const QByteArray& content)
    {
        return readLegacySetFile2D(view, f.write(QString::fromLatin1(name), content));
    }

    ViewFixture f;
};

TEST_F(LegacySetFile, StatementsTakeEffectAndBadLinesArePassedOver)
{
    View* v = xyView();
    ASSERT_NE(v, nullptr);
    Plot& p = *v->plot();
    p.flags[0] &= ~0x2;
    p.flags[1] &= ~0x10;
    const QKor::Error::Status status = replay(*v, "old.set",
                                              "# saved by hand\r\n"
                                              "title main \"Legacy\"\r\n"
                                              "this is not a statement\n"
                                              "show grid on\n"
                                              "   # not a comment line, but a comment to the language\n"
                                              "\n"
                                              "show points on; title sub \"Sub\"\n"
                                              "xygraph yaxis none\n"
                                              "label overlay 0 \"first\"\n"
                                              "label \"note\" from 1 , 2 color 3 scale 1\n"
                                              "label 0 angle 2\n"
                                              "key regions at user 0.5, 0.25\n"
                                              "title main \"Last\n");
    EXPECT_FALSE(status.isError()) << textOf(status).toStdString();
    EXPECT_EQ(p.title, QStringLiteral("Legacy"));
    EXPECT_EQ(p.subTitle, QStringLiteral("Sub"));
    EXPECT_EQ(p.flags[0] & 0x2, 0x2);
    EXPECT_EQ(p.flags[1] & 0x10, 0x10);
    EXPECT_EQ(p.display.xy.cart.yCount, 0);
    EXPECT_EQ(p.levels[0].name, QStringLiteral("first"));
    ASSERT_EQ(p.labelCount, 1);
    const ZPLabel& label = p.labels[0];
    EXPECT_EQ(label.text, QStringLiteral("note"));
    EXPECT_EQ(label.colour, paletteColour(3));
    EXPECT_EQ(label.scale, 1);
    EXPECT_EQ(label.rotation, 2);
    EXPECT_DOUBLE_EQ(label.fromX, 1.0);
    EXPECT_DOUBLE_EQ(label.fromY, 2.0);
    EXPECT_EQ(p.legends[LegendRegions].code, 7);
    EXPECT_DOUBLE_EQ(p.legends[LegendRegions].userX, 0.5);
    EXPECT_DOUBLE_EQ(p.legends[LegendRegions].userY, 0.25);
    // The command language's globals are handed back.
    EXPECT_EQ(zpcs_targetView, nullptr);
    EXPECT_EQ(dynamic_cast<PluginCommandHost*>(&CommandHost::instance()), nullptr);
    // An xy graph without graph functions makes graph functions current.
    EXPECT_TRUE(graphFunctionsCurrent());

    // The changes were recorded: one undo gives the old title back.
    Zp5d::Journal::CJournal* j = v->journal();
    ASSERT_TRUE(j->isRecording());
    j->commitTransaction(QStringLiteral("Load Set File"));
    j->undo();
    EXPECT_NE(p.title, QStringLiteral("Legacy"));
}

TEST_F(LegacySetFile, MissingUnreadableAndFolderNamesRunNothing)
{
    View* v = xyView();
    ASSERT_NE(v, nullptr);
    const QString before = v->plot()->title;
    for (const QString& name : {f.dir.filePath(QStringLiteral("missing.set")), f.dir.path()}) {
        const QKor::Error::Status status = readLegacySetFile2D(*v, name);
        EXPECT_TRUE(status.isError());
        EXPECT_EQ(status.code(), Zp5d::Errors::cannotReadFile(name).code());
        EXPECT_TRUE(textOf(status).contains(QDir::toNativeSeparators(name))) << textOf(status).toStdString();
    }
    const QString locked = f.write(QStringLiteral("locked.set"), "title main \"Locked\"\n");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    if (!QFileInfo(locked).isReadable()) { // root reads everything
        EXPECT_EQ(readLegacySetFile2D(*v, locked).code(), Zp5d::Errors::cannotReadFile(locked).code());
        EXPECT_EQ(v->plot()->title, before);
    }
    EXPECT_EQ(zpcs_targetView, nullptr);
}

// A bad line is passed over, but a file with binary zeros (a data or
// garbage file given as a set file) must not load as success: the whole
// text is looked at before any line runs, so nothing of such a file is
// applied, also where no undo step could take it back. A last line without
// its line end is a line like the others.
TEST_F(LegacySetFile, FilesThatAreNoTextAreRefusedBeforeAnyLineRuns)
{
    View* v = xyView();
    ASSERT_NE(v, nullptr);
    Plot& p = *v->plot();
    const QString title = p.title;
    const QString subTitle = p.subTitle;
    const int flags = p.flags[0];
    const QByteArray whole = "title main \"Whole\"\n"
                             "show grid on\n"
                             "label \"note\" from 1 , 2 color 3 scale 1\n"
                             "title sub \"Sub\"\n";
    QKor::Error::Status status;
    {
        Zp5d::Journal::CRecordingPause unattended(v->journal());
        status = replay(*v, "binary.set", QByteArray("title main \"Bin\"\n\x01\x00\x02\n", 21));
    }
    ASSERT_TRUE(status.isError());
    EXPECT_EQ(status.code(), Zp5d::Errors::cannotReadSetFile(QString(), QString()).code());
    EXPECT_TRUE(textOf(status).contains(QStringLiteral("not a text file"))) << textOf(status).toStdString();
    EXPECT_EQ(p.title, title);
    EXPECT_EQ(p.subTitle, subTitle);
    EXPECT_EQ(p.flags[0], flags);
    EXPECT_EQ(p.labelCount, 0);
    // A file of which no statement runs is no set file; blanks after the
    // last line end are no line; whole lines are a whole file, the last one
    // with its line end or without.
    const QKor::Error::Status noise = replay(*v, "noise.set", "this is not a statement\n\n# a comment\n \t");
    EXPECT_TRUE(noise.isError());
    EXPECT_TRUE(textOf(noise).contains(QStringLiteral("no line of the file runs; line 1 does not run")))
        << textOf(noise).toStdString();
    EXPECT_FALSE(replay(*v, "two.set", whole.left(whole.indexOf("label"))).isError());
    EXPECT_EQ(p.title, QStringLiteral("Whole"));
    EXPECT_FALSE(replay(*v, "unended.set", whole.left(whole.size() - 1)).isError());
    EXPECT_EQ(p.subTitle, QStringLiteral("Sub"));
    EXPECT_EQ(zpcs_targetView, nullptr);
}

// A hand-written file may end its last line without a line end: every
// statement of the language, as such a last line, runs as the same line
// with its end does. Two views of one sample take the two files in step
// (the global function store emptied before each read), so that each
// statement meets the same view twice: how the read ends, the lines named
// and what the views save agree.
TEST_F(LegacySetFile, EveryStatementRunsAsALastLineWithoutItsEnd)
{
    View* ended = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    View* unended = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_TRUE(ended && unended);
    ASSERT_EQ(ended->plot()->type, PlotTypeMesh);
    const auto saved = [this](View& view) {
        const QString path = f.dir.filePath(QStringLiteral("saved.setx"));
        EXPECT_FALSE(WriteSetFile2D(path, view).isError());
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    const auto read = [this](View& view, const QByteArray& text) {
        clearUserFunctions();
        QKor::Error::Status status;
        testing::internal::CaptureStderr();
        {
            Zp5d::Journal::CRecordingPause unattended(view.journal());
            status = replay(view, "last.set", text);
        }
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        return (status.isError() ? textOf(status) : QStringLiteral("ok")).toStdString() +
               " / lines named: " + std::to_string(err.count(QStringLiteral(": line ")));
    };
    ASSERT_EQ(saved(*unended), saved(*ended));
    for (const ZpcsRule& rule : zpcs_statementRules()) {
        const QByteArray line = SetFileTest::statementForm(rule).toLatin1();
        SCOPED_TRACE(line.toStdString());
        const std::string withEnd = read(*ended, line + '\n');
        EXPECT_EQ(read(*unended, line), withEnd);
        EXPECT_EQ(saved(*unended), saved(*ended));
    }
}

// Lines that do not run are named with the file and their line, at most as
// many as the warnings of one file may take; a file of which no line runs is
// a failure with the first line's reason, whatever the view; a 3D keyword
// set file is refused as a file for another view's kind, before any line
// runs; and the statements a file may repeat only so often are counted
// before any runs, a mesh plot's own cutlines with them.
TEST_F(LegacySetFile, LinesThatDoNotRunAreNamedAndAFileOfNoneIsRefused)
{
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/device2d.str")));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->plot()->type, PlotTypeMesh);
    QByteArray garbage;
    for (int i = 0; i < 40; ++i)
        garbage += "%%$ garbage " + QByteArray::number(i) + " &&\n";
    QByteArray cutlines;
    for (int i = 0; i < 26; ++i)
        cutlines += "cutline from 0 , 0.5 to 1 , 0.5\n";
    // Lines that are no statement, each passed over with a warning: as
    // many as the reader passes over, and one more, after a statement
    // that runs (a file of megabytes of them ran for minutes).
    const int passedOver = int(Zp5d::setFileElementKind(Zp5d::SetFileFormat::Lines2D,
                                                        QLatin1String(Zp5d::kSetFileNoStatementLine))
                                   .limit);
    const QByteArray atTheLimit = "show mesh on\n" + QByteArray("x\n").repeated(passedOver - 1) + "eval 1 x\n";
    const QByteArray pastTheLimit = "show mesh on ; x\n" + QByteArray("x\n").repeated(passedOver);
    const struct {
        const char* name;
        QByteArray content;
        bool refused;
        const char* says;    // in the status, or in the warnings when taken
        int warnedLines;     // warnings naming a line
    } rows[] = {
        {"garbage.set", garbage, true, "Legacy Set File error: no line of the file runs; line 1 does not run", 10},
        {"some.set", "show mesh on\nnot a statement\nshow edges on\n1/0 +\n", false,
         "", 2},
        {"keywords.set", "title \"Old view\"\niso_surf Boron 1e16\nregion_label Silicon_1 \"si\" 0 255 0 0\n"
                         "cm_00 1\nlight0_enabled 1\n",
         true, "The set file is for a 3D view; the view shows a 2D mesh.", 0},
        {"cutlines.set", cutlines, true, "The set file holds more cutlines than a mesh plot keeps (25)", 0},
        // Comments after statements and indented comment lines are no
        // statements: only the line whose statement fails is named.
        {"annotated.set",
         "show mesh on # the mesh\n   # an indented note\nshow edges on ; title main \"a # b\" # both\n"
         "1/0 + # cannot run\n",
         false, "", 1},
        {"notes.set", "show mesh on # the mesh\nshow edges on # and the edges\n", false, "", 0},
        // Ten of one kind of warning, and the other line.
        {"passed.set", atTheLimit, false, "", 11},
        {"flood.set", pastTheLimit, true,
         "The set file holds more lines that are no statement than the reader passes over (1024)", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t viewsBefore = f.manager.list.size();
        QKor::Error::Status status;
        testing::internal::CaptureStderr();
        {
            Zp5d::Journal::CRecordingPause unattended(mesh->journal());
            status = replay(*mesh, row.name, row.content);
        }
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(status.isError(), row.refused) << textOf(status).toStdString();
        if (row.refused) {
            EXPECT_TRUE(textOf(status).contains(QString::fromLatin1(row.says))) << textOf(status).toStdString();
        }
        EXPECT_EQ(err.count(QStringLiteral(": line ")), row.warnedLines) << err.toStdString();
        if (row.warnedLines > 0) {
            EXPECT_TRUE(err.contains(QDir::toNativeSeparators(f.dir.filePath(QString::fromLatin1(row.name))) +
                                     QStringLiteral(": line ")))
                << err.toStdString();
        }
        EXPECT_EQ(f.manager.list.size(), viewsBefore); // no cut was made
    }
}

// A "duplicate" among labels and changes of labels by number: the copy is
// the plot without its labels (the plot's copy takes none), the statements
// after it still go to the original, and the original ends with the labels
// the same file without "duplicate" gives it, each change finding the label
// its number named when it was made.
TEST_F(LegacySetFile, ADuplicateAmongLabelsLeavesTheirPlacingAsItWas)
{
    const QByteArray before = "label \"a\" auto scale 1\nlabel \"b\" from 1 , 2 color 3 scale 1\n";
    const QByteArray after = "label 0 angle 2\nlabel \"c\" auto scale 1\nlabel 1 at 2 0\n";
    const auto labelsOf = [](const Plot& p) {
        std::string text = std::to_string(p.labelCount) + ":";
        for (const ZPLabel& l : p.labels)
            text += " " + l.text.toStdString() + "/" + std::to_string(l.rotation) + "/" + std::to_string(l.align) +
                    "/" + std::to_string(l.fromX) + "," + std::to_string(l.fromY);
        return text;
    };
    View* plain = xyView();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(replay(*plain, "plain.set", before + after).isError());
    View* original = xyView();
    ASSERT_NE(original, nullptr);
    const size_t views = f.manager.list.size();
    EXPECT_FALSE(replay(*original, "duplicated.set", before + "duplicate\n" + after).isError());
    ASSERT_EQ(f.manager.list.size(), views + 1);
    auto* copy = dynamic_cast<View*>(f.manager.list.back());
    ASSERT_TRUE(copy && copy->plot());
    EXPECT_EQ(labelsOf(*copy->plot()), "0:");
    EXPECT_EQ(labelsOf(*original->plot()), labelsOf(*plain->plot()));
    EXPECT_EQ(original->plot()->labelCount, 3);
}

TEST_F(LegacySetFile, GraphFunctionsAreEvaluatedAgain)
{
    View* v = xyView();
    ASSERT_NE(v, nullptr);
    // Fails on every level: division by zero at the first step.
    addGraphFunction(QStringLiteral("inv"), QStringLiteral("1/id2"));
    QKor::Error::Status status = replay(*v, "a.set", "title main \"Applied\"\n");
    ASSERT_TRUE(status.isError());
    EXPECT_EQ(status.code(), Zp5d::Errors::cannotReadSetFile(QString(), QString()).code());
    EXPECT_TRUE(textOf(status).contains(QStringLiteral("Legacy Set File error: Can't define Graph function")))
        << textOf(status).toStdString();
    EXPECT_EQ(v->plot()->title, QStringLiteral("Applied")); // every line ran first

    // One function that evaluates is enough.
    addGraphFunction(QStringLiteral("twice"), QStringLiteral("2*id1"));
    makeImpurityFunctionsCurrentForTest();
    status = replay(*v, "b.set", "");
    EXPECT_FALSE(status.isError()) << textOf(status).toStdString();
    EXPECT_TRUE(graphFunctionsCurrent());

    // Impurity functions are not looked at for an xy graph.
    clearUserFunctions();
    addImpurityFunction(QStringLiteral("bad"), QStringLiteral("1/0"));
    EXPECT_FALSE(replay(*v, "c.set", "").isError());
}

// Loaded through the view, as File > Load Set File loads: each load one
// step, and a load that fails after the modes were set (the functions run
// last) gives them back with the layers.
TEST_F(LegacySetFile, MeshPlotsTakeTheirModesFromTheFlagsAndEvaluateImpurityFunctions)
{
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/device2d.str")));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->plot()->type, PlotTypeMesh);
    const SetFileIo io = setFileIo();
    installSetFiles2D();
    const auto load = [&](const char* name, const QByteArray& content) {
        return v->loadSetFile(f.write(QString::fromLatin1(name), content));
    };
    Plot& p = *v->plot();
    p.flags[1] &= ~(0x1 | 0x2 | 0x4 | 0x8 | 0x8000);
    v->fillMode = 2;
    v->meshMode = 4;
    EXPECT_FALSE(load("m.set", "show materials on\nshow edges on\nshow mesh on\nregion param -102\n").isError());
    EXPECT_EQ(p.display.mesh.regions.selector, -102);
    EXPECT_EQ(v->fillMode, 1);
    EXPECT_EQ(v->meshMode, 3);
    EXPECT_FALSE(graphFunctionsCurrent());

    EXPECT_FALSE(load("n.set", "show contours on\nregion param -101\n").isError());
    EXPECT_EQ(v->fillMode, 2);
    EXPECT_EQ(v->meshMode, 3);
    const QString step = v->journal()->undoLabel();

    addImpurityFunction(QStringLiteral("bad"), QStringLiteral("1/0"));
    const QKor::Error::Status status = load("o.set", "show edges off\n");
    setSetFileIo(io);
    ASSERT_TRUE(status.isError());
    EXPECT_TRUE(textOf(status).contains(QStringLiteral("Legacy Set File error: Can't define Impurity function")))
        << textOf(status).toStdString();
    EXPECT_EQ(v->meshMode, 3);
    EXPECT_EQ(v->fillMode, 2);
    EXPECT_TRUE(p.flags[1] & 0x2);
    EXPECT_EQ(v->journal()->undoLabel(), step);
}

TEST(LegacySetFileModes, ColourAndDisplayModesFollowTheFlagWord)
{
    const struct {
        int flags;
        int selector;
        int colour;
    } colours[] = {{0x8, -101, 2}, {0x8 | 0x4, -102, 2}, {0x4, -101, 0}, {0x4, -102, 1}, {0x4, 5, 9}, {0x0, -102, 9}};
    for (const auto& c : colours)
        EXPECT_EQ(OldSetFile::colourModeFor(c.flags, c.selector, 9), c.colour) << c.flags << " " << c.selector;

    const struct {
        int flags;
        int mode;
    } displays[] = {{0x8000 | 0x7, 4}, {0x7, 3}, {0x6, 0}, {0x5, 1}, {0x3, 1}, {0x1, 1}, {0x2, 2}, {0x4, 0}, {0x0, 0}};
    for (const auto& d : displays)
        EXPECT_EQ(OldSetFile::displayModeFor(d.flags), d.mode) << d.flags;
}

} // namespace
