// The file opener is the road from a name to a plot. The dangers: a user's
// file lost to decompression (overwritten, or the compressed copy deleted
// before its data are safe), a name read as an option by the external
// program, slots leaked by refused files until nothing loads, a failure
// reported as success, a box that is not the one for the failure, and an
// overlay that changes a plot it refused.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/main/fileload.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/main/zp2dplugin.h>

#include <zp2d/qtzpktf/ktffile.h>

#include <testsupport/group_process.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>
#include <string>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::MessageRecorder;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

const char kUserData[] = "IdVg\n3 2 2\nGate Voltage\nDrain Current\n0.0 1e-12\n0.5 1e-9\n1.0 1e-6\n# Color 4\n";
const char kThreeBlocks[] = "A\n2 1\n1\n2\nB\n2 1\n3\n4\nC\n1 1\n5\n";

QString samplePath(const char* name)
{
    return QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + QLatin1String(name);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

struct FileLoad : ::testing::Test {
    void SetUp() override
    {
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // The bytes gzip-compressed into `name`.
    QString writeGzip(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        gzFile gz = gzopen(QFile::encodeName(path).constData(), "wb");
        EXPECT_NE(gz, nullptr);
        gzwrite(gz, bytes.constData(), unsigned(bytes.size()));
        gzclose(gz);
        return path;
    }
    QtZpFileLoad opener() { return QtZpFileLoad(fixture.plugin->monitor(), &fixture.plugin->monitor()->plots); }
    // Opens a file into a new plot, owned by the test.
    std::unique_ptr<Plot> open(const QString& name, bool* failed, bool failedOnEntry = false)
    {
        *failed = failedOnEntry;
        return std::unique_ptr<Plot>(opener().open(name, 0, failed, nullptr));
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    PluginFixture fixture;
    MessageRecorder boxes;
    QTemporaryDir dir;
    QString previous;
};

QString box(const QString& text)
{
    return QStringLiteral("BOX critical: Zephrane Information | ") + text;
}

TEST_F(FileLoad, UserDataBecomesAnXyPlotOfOneLevelPerTable)
{
    bool failed = true;
    const QString path = write(QStringLiteral("iv.log"), kUserData);
    std::unique_ptr<Plot> plot = open(path, &failed);
    ASSERT_TRUE(plot);
    EXPECT_FALSE(failed);
    EXPECT_EQ(plot->type, PlotTypeXY);
    ASSERT_EQ(plot->levelCount, 1);
    const int slot = plot->levels[0].slot;
    EXPECT_EQ(ktf_slot(slot)->loadType, 7);
    EXPECT_EQ(ktf_slot(slot)->dataType, 2);
    EXPECT_EQ(ktf_filename(slot), path);
    EXPECT_TRUE(fixture.plugin->monitor()->isWatched(slot));

    const QString three = write(QStringLiteral("three.dat"), kThreeBlocks);
    std::unique_ptr<Plot> blocks = open(three, &failed);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->type, PlotTypeXY);
    ASSERT_EQ(blocks->levelCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks->levels[size_t(i)].slot, blocks->levels[0].slot);
        EXPECT_EQ(blocks->levels[size_t(i)].biasSet, i);
    }
    // Each curve is named after its own block, not all after the first; the
    // plot is titled for the kind of data, as the file holds several.
    EXPECT_EQ(blocks->levelName(0), QStringLiteral("A"));
    EXPECT_EQ(blocks->levelName(1), QStringLiteral("B"));
    EXPECT_EQ(blocks->levelName(2), QStringLiteral("C"));
    EXPECT_EQ(blocks->defaultTitle(), QStringLiteral("User Data"));
    EXPECT_EQ(plot->levelName(0), ktf_title(slot));
    EXPECT_EQ(plot->defaultTitle(), ktf_title(slot));
    EXPECT_TRUE(boxes.lines.isEmpty()) << boxes.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FileLoad, StructuresBecomeMeshPlots)
{
    bool failed = true;
    std::unique_ptr<Plot> plot = open(samplePath("diode2d.str"), &failed);
    ASSERT_TRUE(plot);
    EXPECT_FALSE(failed);
    EXPECT_EQ(plot->type, PlotTypeMesh);
    ASSERT_EQ(plot->levelCount, 1);
    EXPECT_EQ(ktf_slot(plot->levels[0].slot)->loadType, 2);
    EXPECT_TRUE(boxes.lines.isEmpty());
}

// Each failure has its own box; a failed load keeps no slot.
TEST_F(FileLoad, EveryFailureHasItsBoxAndFreesItsSlot)
{
    const QString missing = dir.filePath(QStringLiteral("missing.log"));
    const QString empty = write(QStringLiteral("empty.log"), "");
    const QString unknown = write(QStringLiteral("x.txt"), "hello\nworld\n");
    const QString bad = write(QStringLiteral("bad.log"), "IdVg\n3 1\n1\n");
    const QString emptyCsv = write(QStringLiteral("e.csv"), "");
    // A link to itself is there: opening it names the system's reason.
    const QString loop = dir.filePath(QStringLiteral("loop.log"));
    ASSERT_EQ(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    struct Case {
        QString file;
        QString box;
    };
    const Case cases[] = {
        {missing, box(QStringLiteral("Could not find: %1 - Check name, path and permissions.").arg(missing))},
        {loop, box(QStringLiteral("Couldn't load: %1 - It cannot be opened: Too many levels of symbolic links.")
                       .arg(loop))},
        {empty, box(QStringLiteral("Couldn't load: %1 - File is empty.").arg(empty))},
        {emptyCsv, box(QStringLiteral("Couldn't load: %1 - File is empty.").arg(emptyCsv))},
        {unknown, box(QStringLiteral("Couldn't load: %1 - The file type is unknown.").arg(unknown))},
        {bad, box(QStringLiteral("File: %1 contained bad data. Please check the file format.\nThe file ends before the "
                                 "3 rows of 1 values its block \"IdVg\" declares")
                      .arg(bad))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        boxes.lines.clear();
        bool failed = false;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(open(c.file, &failed));
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(failed);
        EXPECT_EQ(boxes.lines, QStringList{c.box});
        EXPECT_EQ(Zp2dTest::usedSlots(), 0);
    }

    // Load types without a loader.
    for (int type : {1, 3, 5, 9, 10, 12}) {
        boxes.lines.clear();
        EXPECT_EQ(opener().load(unknown, type), -1);
        EXPECT_EQ(boxes.lines, QStringList{box(QStringLiteral("Can't load format"))});
    }
    EXPECT_EQ(Zp2dTest::usedSlots(), 0);
}

// A data file cut short (a copy that broke off, a disk that filled) is not
// the file: it fails with where it ended, and keeps no slot and no watch.
// Each row is cut at a quarter, half and nine tenths of its size and at the
// places it lists (the end of a whole line or record, the middle of one);
// rows may be added for any reader behind the opener. The same file without
// only its last line end is whole, and opens.
TEST_F(FileLoad, FilesCutShortFailWithWhereTheyEnded)
{
    QFile sample(samplePath("moscap2d.str"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray moscap = sample.readAll();
    // A statistics file cut inside or after its last data line is read as
    // its loader reads a short last line (a short cell said and left out,
    // an empty line): its cuts lie before the last data line.
    const QByteArray stat = "STATFILE 2 1\nC 1 0 R Vt\nC 2 0 R Idsat\n1 1 0.5 1 2 0.7 2 2 0.9 3 3 1.1\n1 1 3\n";
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<int> cuts; // besides 25, 50 and 90 %
        const char* says;
    } rows[] = {
        {"moscap.str", moscap, {8915, 8911}, "Couldn't load: %1 - The file ends"},
        {"iv.log", QByteArray(kUserData).left(int(qstrlen(kUserData)) - 10), {24, 44, 53, 59}, "File: %1 contained bad data"},
        {"s.sta", stat, {24, 38, 45, 69}, "File: %1 contained bad data"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> cuts = row.cuts;
        for (int percent : {25, 50, 90})
            cuts.push_back(row.bytes.size() * percent / 100);
        for (int cut : cuts) {
            SCOPED_TRACE(cut);
            const QString path = write(QLatin1String(row.name), row.bytes.left(cut));
            boxes.lines.clear();
            bool failed = false;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(open(path, &failed));
            testing::internal::GetCapturedStderr();
            EXPECT_TRUE(failed);
            ASSERT_EQ(boxes.lines.size(), 1);
            EXPECT_TRUE(boxes.lines[0].contains(QString::fromLatin1(row.says).arg(path))) << boxes.lines[0].toStdString();
            // Where it ended is part of the reason.
            EXPECT_TRUE(boxes.lines[0].contains(QLatin1String("ends")) || boxes.lines[0].contains(QLatin1String("holds")))
                << boxes.lines[0].toStdString();
            EXPECT_EQ(Zp2dTest::usedSlots(), 0);
            EXPECT_TRUE(fixture.plugin->monitor()->watched.empty());
        }
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.bytes.endsWith('\n'));
        bool failed = false;
        boxes.lines.clear();
        std::unique_ptr<Plot> plot = open(write(QLatin1String(row.name), row.bytes.chopped(1)), &failed);
        EXPECT_TRUE(plot);
        EXPECT_FALSE(failed);
        EXPECT_TRUE(boxes.lines.isEmpty()) << boxes.lines.join('\n').toStdString();
    }
}

TEST_F(FileLoad, AnUnrecognisedFileInAFailedSeriesIsReportedByItsType)
{
    const QString unknown = write(QStringLiteral("x.txt"), "hello\nworld\n");
    bool failed = false;
    EXPECT_FALSE(open(unknown, &failed, true));
    EXPECT_TRUE(failed);
    EXPECT_EQ(boxes.lines, QStringList{box(QStringLiteral("Unknown file type: %1").arg(unknown))});

    boxes.lines.clear();
    const QString missing = dir.filePath(QStringLiteral("gone"));
    EXPECT_FALSE(open(missing, &failed, true));
    EXPECT_TRUE(failed);
    EXPECT_EQ(boxes.lines, QStringList{box(QStringLiteral("Error opening file: %1").arg(missing))});
}

// A refused three-dimensional structure and a file whose data no plot can
// show leave no slot behind: a hundred such attempts would otherwise stop
// every later load.
TEST_F(FileLoad, RefusedDataLeaveNoSlot)
{
    bool failed = false;
    const QString cube = samplePath("cube3d.str");
    for (int i = 0; i < 3; ++i) {
        boxes.lines.clear();
        EXPECT_FALSE(open(cube, &failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(boxes.lines, QStringList{box(QStringLiteral("Couldn't load: %1 - Can't load 3D structures.").arg(cube))});
        EXPECT_EQ(Zp2dTest::usedSlots(), 0);
    }

    // A structure file with nothing in it: data type 0.
    boxes.lines.clear();
    const QString nothing = write(QStringLiteral("nothing.str"), "v nothing\nEOF\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open(nothing, &failed));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    EXPECT_EQ(boxes.lines, QStringList{QStringLiteral("BOX information: Zephrane Information | Unable to create plot(s) "
                                                      "from structure.\nThe data format is unknown.\nPlease check file "
                                                      "format and contents.")});
    EXPECT_EQ(Zp2dTest::usedSlots(), 0);
    EXPECT_TRUE(fixture.plugin->monitor()->watched.empty());
}

TEST_F(FileLoad, AFullSlotTableFailsWithoutABox)
{
    for (int i = 0; i < kKTFSlotCount; ++i)
        SlotBuilder();
    const QString path = write(QStringLiteral("iv.log"), kUserData);
    bool failed = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open(path, &failed));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(boxes.lines.isEmpty());
    EXPECT_NE(err.find("Too many structures loaded."), std::string::npos) << err;
}

TEST_F(FileLoad, PlotsByDataType)
{
    // A mesh with two tables: the mesh level, then one XY level per table;
    // the type ends as the last level's.
    SlotBuilder mesh;
    mesh.loadType(2).junk(11, 3).biasSet({1}, {{1, 2}}).biasSet({1}, {{3, 4}});
    std::unique_ptr<Plot> plot(opener().createPlot(mesh.slot()));
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->type, PlotTypeXY);
    ASSERT_EQ(plot->levelCount, 3);
    EXPECT_EQ(plot->levels[0].biasSet, 0);
    EXPECT_EQ(plot->levels[1].biasSet, 0);
    EXPECT_EQ(plot->levels[2].biasSet, 1);

    // Reserved load types give a plot without levels and a line.
    for (int loadType : {3, 5}) {
        SlotBuilder reserved;
        reserved.loadType(loadType);
        testing::internal::CaptureStderr();
        std::unique_ptr<Plot> empty(opener().createPlot(reserved.slot()));
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->levelCount, 0);
        const std::string type = loadType == 3 ? "7" : "11";
        EXPECT_EQ(err, "Write me! plugins\\zp2d\\main\\fileload, 746(unsupported ktf data type, " + type + "\n");
    }

    // XY data without a table: a plot without a level.
    SlotBuilder tableless;
    tableless.loadType(7);
    std::unique_ptr<Plot> none(opener().createPlot(tableless.slot()));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->levelCount, 0);
    EXPECT_TRUE(boxes.lines.isEmpty());
}

TEST_F(FileLoad, AnOverlayOfAnotherClassIsRefusedAndLeavesThePlot)
{
    bool failed = false;
    std::unique_ptr<Plot> mesh = open(samplePath("diode2d.str"), &failed);
    ASSERT_TRUE(mesh);
    const QString user = write(QStringLiteral("iv.log"), kUserData);

    failed = false;
    EXPECT_EQ(opener().open(user, 1, &failed, mesh.get()), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(boxes.lines, QStringList{QStringLiteral("BOX critical: Unable to create an overlay | Overlay load "
                                                      "failed. Selected plot is of different type.")});
    EXPECT_EQ(mesh->levelCount, 1);
    EXPECT_EQ(mesh->type, PlotTypeMesh);
    // The refused data set stays loaded.
    EXPECT_EQ(Zp2dTest::usedSlots(), 2);

    boxes.lines.clear();
    failed = true;
    EXPECT_EQ(opener().open(samplePath("diode2d.str"), 1, &failed, mesh.get()), mesh.get());
    EXPECT_FALSE(failed);
    ASSERT_EQ(mesh->levelCount, 2);
    EXPECT_NE(mesh->levels[1].slot, mesh->levels[0].slot);
    EXPECT_TRUE(boxes.lines.isEmpty());
}

// A file of several blocks overlaid onto curves: every block becomes a
// curve, named after its block, and the plot is no longer titled after the
// first curve of the first file.
TEST_F(FileLoad, AnOverlaidFileOfSeveralBlocksAddsEveryBlock)
{
    bool failed = true;
    const char family[] = "Vg = 0.6 V\n2 2 2\nVd\nId\n0 0\n1 1e-4\nVg = 1.2 V\n2 2 2\nVd\nId\n0 0\n1 3e-4\n";
    std::unique_ptr<Plot> plot = open(write(QStringLiteral("idvd.dat"), family), &failed);
    ASSERT_TRUE(plot);
    ASSERT_EQ(plot->levelCount, 2);
    EXPECT_EQ(plot->defaultTitle(), QStringLiteral("User Data"));

    const QString three = write(QStringLiteral("three.dat"), kThreeBlocks);
    failed = true;
    EXPECT_EQ(opener().open(three, 1, &failed, plot.get()), plot.get());
    EXPECT_FALSE(failed);
    ASSERT_EQ(plot->levelCount, 5);
    const QStringList names{QStringLiteral("Vg = 0.6 V"), QStringLiteral("Vg = 1.2 V"), QStringLiteral("A"),
                            QStringLiteral("B"), QStringLiteral("C")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(plot->levels[size_t(i)].biasSet, i < 2 ? i : i - 2) << i;
        EXPECT_EQ(plot->levelName(i), names[i]) << i;
    }
    EXPECT_EQ(plot->levels[2].slot, plot->levels[4].slot);
    EXPECT_NE(plot->levels[2].slot, plot->levels[0].slot);
    EXPECT_EQ(plot->defaultTitle(), QStringLiteral("User Data OVERLAY"));
    EXPECT_EQ(plot->defaultSubTitle(), QStringLiteral("Data from multiple files"));

    // A one-block file onto a one-block plot: the title named the first
    // curve only.
    std::unique_ptr<Plot> single = open(write(QStringLiteral("iv.log"), kUserData), &failed);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->defaultTitle(), QStringLiteral("IdVg"));
    EXPECT_EQ(opener().open(write(QStringLiteral("one.dat"), "Other\n2 1\n1\n2\n"), 1, &failed, single.get()),
              single.get());
    ASSERT_EQ(single->levelCount, 2);
    EXPECT_EQ(single->levelName(1), QStringLiteral("Other"));
    EXPECT_EQ(single->defaultTitle(), QStringLiteral("User Data OVERLAY"));
    EXPECT_TRUE(boxes.lines.isEmpty()) << boxes.lines.join(QLatin1Char('\n')).toStdString();
}

// Every kind of data whose blocks are curves gives a curve per block,
// opened alone or overlaid onto curves: user data, and a structure file of
// data tables that says it holds curves (kind 5).
TEST_F(FileLoad, EveryKindOfCurvesGivesACurvePerBlockOpenedOrOverlaid)
{
    const char family[] = "Vg = 0.6 V\n2 2 2\nVd\nId\n0 0\n1 1e-4\nVg = 1.2 V\n2 2 2\nVd\nId\n0 0\n1 3e-4\n";
    const struct {
        const char* name;
        const char* text;
        int dataType;
        int blocks;
    } kinds[] = {
        {"three.dat", kThreeBlocks, 2, 3},
        {"tables.str",
         "korvane.file ASCII contents=KDB\nj 1 11\nk 5\np 2 1 2\nd 0 1\nd 1 2\np 2 1 2\nd 0 3\nd 1 4\n"
         "p 2 1 2\nd 0 5\nd 1 6\nEOF\n",
         5, 3},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = write(QString::fromLatin1(kind.name), kind.text);
        bool failed = true;
        std::unique_ptr<Plot> plot = open(write(QStringLiteral("idvd.dat"), family), &failed);
        ASSERT_TRUE(plot);
        ASSERT_EQ(plot->levelCount, 2);
        failed = true;
        EXPECT_EQ(opener().open(path, 1, &failed, plot.get()), plot.get());
        EXPECT_FALSE(failed);
        ASSERT_EQ(plot->levelCount, 2 + kind.blocks);
        EXPECT_EQ(ktf_slot(plot->levels[2].slot)->dataType, kind.dataType);
        for (int i = 0; i < kind.blocks; ++i)
            EXPECT_EQ(plot->levels[size_t(2 + i)].biasSet, i) << i;

        failed = true;
        std::unique_ptr<Plot> alone = open(path, &failed);
        ASSERT_TRUE(alone);
        EXPECT_FALSE(failed);
        EXPECT_EQ(alone->type, PlotTypeXY);
        EXPECT_EQ(alone->levelCount, kind.blocks);
    }
    EXPECT_TRUE(boxes.lines.isEmpty()) << boxes.lines.join(QLatin1Char('\n')).toStdString();
}

// A technology file makes no plot; the response surfaces on screen are drawn
// again, except in a view that holds its redraws.
TEST_F(FileLoad, ATechnologyFileRedrawsTheShownResponseSurfaces)
{
    auto makePlot = [](int type) {
        auto* plot = new Plot();
        plot->setType(type);
        return plot;
    };
    FakeView* shown = fixture.show(makePlot(PlotTypeRsm));
    FakeView* held = fixture.show(makePlot(PlotTypeRsm));
    FakeView* other = fixture.show(makePlot(PlotTypeXY));
    std::unique_ptr<Plot> unshown(makePlot(PlotTypeRsm));
    fixture.plugin->monitor()->plots.push_back(unshown.get());
    held->setRedrawsHeld(true);
    for (FakeView* v : {shown, held, other})
        v->setRerender(false);
    const int updates = fixture.manager.updates;

    const QString tech = write(QStringLiteral("process.tec"), "TECFILE Process\nNOMINAL L 1.5\n");
    KTFTechnology* technology = fixture.plugin->technology();
    technology->addInput(QStringLiteral("L"), 1.0, 2.0);
    bool failed = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open(tech, &failed));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(failed);
    EXPECT_EQ(technology->getInputNominal(QStringLiteral("L")), 1.5);
    EXPECT_TRUE(shown->needsRerender());
    EXPECT_FALSE(held->needsRerender());
    EXPECT_FALSE(other->needsRerender());
    EXPECT_GE(fixture.manager.updates, updates + 1);
    EXPECT_EQ(Zp2dTest::usedSlots(), 0);
    EXPECT_TRUE(boxes.lines.isEmpty());
    fixture.plugin->monitor()->forgetPlot(unshown.get());
}

// Opened before any response surface registered its names, a technology
// file sets nothing and opens no view: the user was told nothing. A warning
// names the file and what to open first; it blocks nothing and the file was
// read without error, so the open has not failed.
TEST_F(FileLoad, ATechnologyFileThatSetsNothingSaysSo)
{
    ASSERT_EQ(fixture.plugin->technology()->inputCount, 0);
    ASSERT_EQ(fixture.plugin->technology()->outputCount, 0);
    const QString tech = write(QStringLiteral("alone.tec"), "TECFILE Process\nNOMINAL L 1.5\n");
    bool failed = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open(tech, &failed));
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(failed);
    EXPECT_TRUE(boxes.lines.isEmpty()) << boxes.lines.join('\n').toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Zephrane: warning: %1: a technology file sets the inputs and outputs of "
                                            "the response surfaces opened before it; none is open, so it set none "
                                            "of its values (open the response-surface files first)\n")
                                 .arg(QDir::toNativeSeparators(tech))))
        << err.toStdString();
}

TEST_F(FileLoad, ASpreadsheetIsConvertedAndLoadedAsATable)
{
    const QString sheet = write(QStringLiteral("sheet.csv"), "#spreadsheet\n#columns,Vd\n3,0.1,0.5,1.0\nVg,Id\n0,1,2,3\n");
    bool failed = true;
    testing::internal::CaptureStdout();
    std::unique_ptr<Plot> plot = open(sheet, &failed);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(plot);
    EXPECT_FALSE(failed);
    EXPECT_EQ(plot->type, PlotTypeHrx);
    EXPECT_EQ(ktf_filename(plot->levels[0].slot), QStringLiteral("sheet.spr.csv"));
    EXPECT_TRUE(boxes.lines.isEmpty());

    // A conversion error is shown; the output is still loaded.
    const QString broken = write(QStringLiteral("broken.csv"), "#spreadsheet\nVg,Id\n0,1\n1,x\n");
    testing::internal::CaptureStdout();
    std::unique_ptr<Plot> partial = open(broken, &failed);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes.lines, QStringList{box(QStringLiteral("Illegal line 4 in file %1").arg(broken))});
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->type, PlotTypeHrx);
}

// ---- compressed files

TEST_F(FileLoad, AGzipFileIsInflatedBesideItselfAndThenRemoved)
{
    const QString gz = writeGzip(QStringLiteral("iv.log.gz"), kUserData);
    bool failed = true;
    std::unique_ptr<Plot> plot = open(gz, &failed);
    ASSERT_TRUE(plot);
    EXPECT_FALSE(failed);
    const QString plain = dir.filePath(QStringLiteral("iv.log"));
    EXPECT_EQ(ktf_filename(plot->levels[0].slot), plain);
    EXPECT_EQ(readAll(plain), QByteArray(kUserData));
    EXPECT_EQ(files(), QStringList{QStringLiteral("iv.log")});
}

// A file of the stripped name stays as it is: with the same data the gzip
// file only goes; with other data the inflated one takes a numbered name.
TEST_F(FileLoad, AnExistingFileOfTheStrippedNameIsNeverReplaced)
{
    write(QStringLiteral("iv.log"), kUserData);
    writeGzip(QStringLiteral("iv.log.gz"), kUserData);
    EXPECT_EQ(QtZpFileLoad::uncompress(dir.filePath(QStringLiteral("iv.log.gz")), 1), dir.filePath(QStringLiteral("iv.log")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("iv.log")});

    const QByteArray mine = "my own notes\n";
    write(QStringLiteral("a.csv"), mine);
    writeGzip(QStringLiteral("a.csv.gz"), "Vg,Id\n1,2\n");
    const QString name = QtZpFileLoad::uncompress(dir.filePath(QStringLiteral("a.csv.gz")), 1);
    EXPECT_EQ(name, dir.filePath(QStringLiteral("a.1.csv")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("a.csv"))), mine);
    EXPECT_EQ(readAll(name), QByteArray("Vg,Id\n1,2\n"));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.1.csv"), QStringLiteral("a.csv"), QStringLiteral("iv.log")}));
}

TEST_F(FileLoad, ADamagedGzipFileStaysAndLeavesNothingBehind)
{
    QByteArray whole;
    {
        const QString full = writeGzip(QStringLiteral("full.gz"), QByteArray(kUserData).repeated(200));
        whole = readAll(full);
        QFile::remove(full);
    }
    const QByteArray cut = whole.left(whole.size() / 2);
    QByteArray corrupt = whole;
    corrupt[20] = char(corrupt[20] ^ 0x55);
    corrupt[21] = char(corrupt[21] ^ 0x55);
    for (const QByteArray& bytes : {cut, corrupt, QByteArray("\x1f\x8bnot really")}) {
        boxes.lines.clear();
        const QString gz = write(QStringLiteral("iv.log.gz"), bytes);
        bool failed = false;
        EXPECT_FALSE(open(gz, &failed));
        EXPECT_TRUE(failed);
        // The real cause, not a file said to be missing.
        ASSERT_EQ(boxes.lines.size(), 1);
        EXPECT_TRUE(boxes.lines[0].startsWith(box(QStringLiteral("Could not decompress %1:\n").arg(gz))))
            << boxes.lines[0].toStdString();
        EXPECT_EQ(files(), QStringList{QStringLiteral("iv.log.gz")});
        EXPECT_EQ(readAll(gz), bytes);
    }
}

// A small file that inflates far past what its size allows (here 40 MB of
// zeros in about 40 kB) is stopped: the partial output goes, the ".gz" stays
// and the box says why.
TEST_F(FileLoad, AGzipFileThatInflatesPastTheBoundIsStopped)
{
    const QString gz = writeGzip(QStringLiteral("bomb.log.gz"), QByteArray(40 << 20, '\0'));
    const QByteArray bytes = readAll(gz);
    ASSERT_LT(bytes.size(), 1 << 20);
    bool failed = false;
    EXPECT_FALSE(open(gz, &failed));
    EXPECT_TRUE(failed);
    ASSERT_EQ(boxes.lines.size(), 1);
    EXPECT_TRUE(boxes.lines[0].startsWith(box(QStringLiteral("Could not decompress %1:\nThe data inflate to more than 32 MB").arg(gz))))
        << boxes.lines[0].toStdString();
    EXPECT_EQ(files(), QStringList{QStringLiteral("bomb.log.gz")});
    EXPECT_EQ(readAll(gz), bytes);

    // Under the bound, the same kind of data inflates.
    QFile::remove(gz);
    boxes.lines.clear();
    const QString small = writeGzip(QStringLiteral("zeros.log.gz"), QByteArray(1 << 20, '\0'));
    EXPECT_EQ(QtZpFileLoad::uncompress(small, 1), dir.filePath(QStringLiteral("zeros.log")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("zeros.log")});
}

// Damaged gzip files under the sanitizers: bytes flipped, pieces cut out,
// the stream cut short. The inflation never crashes, and a file is either
// inflated whole (the gzip file gone) or left alone with nothing beside it.
TEST_F(FileLoad, MutatedGzipFilesAreInflatedWholeOrNotAtAll)
{
    // Mutated streams per run: a second or two under the sanitizers.
    constexpr int kRounds = 120;
    const QString full = writeGzip(QStringLiteral("seed.gz"), QByteArray(kUserData).repeated(50));
    const QByteArray good = readAll(full);
    QFile::remove(full);
    std::mt19937 random(7);
    for (int round = 0; round < kRounds; ++round) {
        QByteArray bytes = good;
        const int steps = 1 + int(random() % 3);
        for (int k = 0; k < steps && !bytes.isEmpty(); ++k) {
            const int at = int(random() % unsigned(bytes.size()));
            switch (random() % 3) {
            case 0: bytes[at] = char(random()); break;
            case 1: bytes.remove(at, int(random() % 16)); break;
            default: bytes.truncate(at); break;
            }
        }
        const QString gz = write(QStringLiteral("m.log.gz"), bytes);
        const QString name = QtZpFileLoad::uncompress(gz, 1);
        const QStringList left = files();
        if (QFile::exists(gz)) {
            EXPECT_EQ(left, QStringList{QStringLiteral("m.log.gz")}) << round;
        } else {
            EXPECT_EQ(left, QStringList{QStringLiteral("m.log")}) << round;
            QFile::remove(name);
        }
        QFile::remove(gz);
    }
}

// ".Z" files are inflated in the program, under the bound of ".gz" files:
// a name starting with "-" is only a name, data of every code width (and
// the table resets of long files) come back byte for byte, and so do data
// that fill the whole table and go on using it without a reset; the ".Z"
// goes once its data are safe, and a small file that would inflate past the
// bound is stopped with the ".Z" kept and nothing left beside it.
TEST_F(FileLoad, ACompressFileInflatesInTheProgramUnderTheBound)
{
    {
        // Encoded here, with codes up to 12 bits and no reset: the table's
        // last entry is made and used.
        constexpr int kMaxWidth = 12;
        constexpr int kTableSize = 1 << kMaxWidth;
        QByteArray text;
        std::mt19937 random(11);
        const char* const words[] = {"gate ", "drain ", "source ", "oxide ", "1e-3 ", "0.25 ", "\n", "-4 "};
        while (text.size() < (200 << 10))
            text += words[random() % 8];
        QByteArray stream("\x1f\x9d", 2);
        stream += char(0x80 | kMaxWidth);
        qint64 position = 24, groupBase = 24;
        int width = 9, decoderFree = 257, encoderFree = 257;
        bool first = true, lastEntryUsed = false;
        const auto putCode = [&](int code) {
            // The decoder widens once its next free entry needs another bit,
            // skipping to the end of the group of eight codes.
            if (decoderFree > (1 << width) - 1 && width < kMaxWidth) {
                const qint64 group = qint64(width) * 8;
                position = groupBase + (position - groupBase + group - 1) / group * group;
                groupBase = position;
                ++width;
            }
            for (int b = 0; b < width; ++b, ++position) {
                while (stream.size() <= (position >> 3))
                    stream.append('\0');
                if (code >> b & 1)
                    stream[int(position >> 3)] = char(stream[int(position >> 3)] | (1 << (position & 7)));
            }
            if (!first && decoderFree < kTableSize)
                ++decoderFree;
            first = false;
            lastEntryUsed = lastEntryUsed || code == kTableSize - 1;
        };
        std::map<std::pair<int, int>, int> table;
        int prefix = uchar(text[0]);
        for (int i = 1; i < text.size(); ++i) {
            const auto found = table.find({prefix, uchar(text[i])});
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            putCode(prefix);
            if (encoderFree < kTableSize)
                table[{prefix, uchar(text[i])}] = encoderFree++;
            prefix = uchar(text[i]);
        }
        putCode(prefix);
        ASSERT_TRUE(lastEntryUsed);
        const QString full = write(QStringLiteral("full.dat.Z"), stream);
        EXPECT_EQ(QtZpFileLoad::uncompress(full, 2), dir.filePath(QStringLiteral("full.dat")));
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("full.dat"))), text);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("compress")).isEmpty())
        GTEST_SKIP() << "compress is not installed";
    const auto compressed = [this](const QString& name, const QByteArray& bytes) {
        const QString plain = write(name, bytes);
        ZpTest::GroupProcess compress;
        compress.setStandardOutputFile(plain + QStringLiteral(".Z"));
        compress.start(QStringLiteral("compress"), {QStringLiteral("-c"), QStringLiteral("./") + name});
        EXPECT_TRUE(compress.finishWithin());
        QFile::remove(plain);
        return plain + QStringLiteral(".Z");
    };
    compressed(QStringLiteral("-x.log"), kUserData);
    bool failed = true;
    std::unique_ptr<Plot> plot = open(QStringLiteral("-x.log.Z"), &failed);
    ASSERT_TRUE(plot);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ktf_filename(plot->levels[0].slot), QStringLiteral("-x.log"));
    EXPECT_EQ(readAll(QStringLiteral("-x.log")), QByteArray(kUserData));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("-x.log.Z"))));

    // Three megabytes of varied text pass every code width and table reset.
    QByteArray text;
    std::mt19937 random(5);
    while (text.size() < (3 << 20))
        text += QByteArray::number(qulonglong(random() % 100000)) + (random() % 7 ? " " : "\n");
    const QString big = compressed(QStringLiteral("big.dat"), text);
    EXPECT_EQ(QtZpFileLoad::uncompress(big, 2), dir.filePath(QStringLiteral("big.dat")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("big.dat"))), text);

    // 40 MB of zeros compress to some 16 kB: far past what that size may give.
    const QString bomb = compressed(QStringLiteral("bomb.log"), QByteArray(40 << 20, '\0'));
    const QByteArray bytes = readAll(bomb);
    ASSERT_LT(bytes.size(), 64 * 1024);
    boxes.lines.clear();
    EXPECT_FALSE(open(bomb, &failed));
    EXPECT_TRUE(failed);
    ASSERT_EQ(boxes.lines.size(), 1);
    EXPECT_TRUE(boxes.lines[0].startsWith(box(QStringLiteral("Could not decompress %1:\nThe data inflate to more than 32 MB").arg(bomb))))
        << boxes.lines[0].toStdString();
    EXPECT_EQ(readAll(bomb), bytes);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bomb.log"))));
    EXPECT_EQ(files().filter(QStringLiteral("bomb")), QStringList{QStringLiteral("bomb.log.Z")});
}

// A ".Z" stream as the compress tool writes it (block mode, no table reset),
// with codes of at most `maxWidth` bits. Codes widen when the decoder's next
// free entry passes the largest code of the width, each change padding to the
// end of the group of eight codes; with a 9-bit maximum they still widen to
// 10 bits when the table of 512 entries fills, as the tool and gzip read it.
QByteArray lzwCompress(const QByteArray& data, int maxWidth)
{
    QByteArray out("\x1f\x9d", 2);
    out += char(0x80 | maxWidth);
    const int tableSize = 1 << maxWidth;
    std::map<std::pair<int, int>, int> table;
    int width = 9;
    int nextFree = 257;        // the encoder's next entry
    int decoderFree = 257;     // the decoder's, one code behind
    qint64 bits = 0;           // bits written after the header
    qint64 groupBase = 0;
    std::vector<bool> stream;
    bool first = true;
    const auto put = [&](int code) {
        if (!first && decoderFree > (1 << width) - 1 && (width < maxWidth || width == 9)) {
            const qint64 group = qint64(width) * 8;
            bits = groupBase + (bits - groupBase + group - 1) / group * group;
            stream.resize(size_t(bits), false);
            groupBase = bits;
            ++width;
        }
        for (int b = 0; b < width; ++b)
            stream.push_back((code >> b) & 1);
        bits += width;
        if (!first && decoderFree < tableSize)
            ++decoderFree;
        first = false;
    };
    int prefix = -1;
    for (const char c : data) {
        const int byte = static_cast<unsigned char>(c);
        if (prefix < 0) {
            prefix = byte;
            continue;
        }
        const auto found = table.find({prefix, byte});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        if (nextFree < tableSize)
            table[{prefix, byte}] = nextFree++;
        prefix = byte;
    }
    if (prefix >= 0)
        put(prefix);
    stream.resize((stream.size() + 7) / 8 * 8, false);
    for (size_t i = 0; i < stream.size(); i += 8) {
        int byte = 0;
        for (int b = 0; b < 8; ++b)
            byte |= int(stream[i + size_t(b)]) << b;
        out += char(byte);
    }
    return out;
}

// Streams of every maximum code width come back byte for byte; the 9-bit
// maximum is the one whose codes outgrow it.
TEST_F(FileLoad, CompressStreamsOfEveryMaximumWidthInflateByteForByte)
{
    QByteArray text;
    std::mt19937 random(11);
    while (text.size() < 64 * 1024)
        text += QByteArray::number(qulonglong(random() % 5000)) + (random() % 5 ? "," : "\n");
    for (int maxWidth = 9; maxWidth <= 16; ++maxWidth) {
        SCOPED_TRACE(maxWidth);
        const QString name = QStringLiteral("w%1.csv").arg(maxWidth);
        const QString z = write(name + QStringLiteral(".Z"), lzwCompress(text, maxWidth));
        // The tool's own decoder, where installed, reads the stream as made.
        if (!QStandardPaths::findExecutable(QStringLiteral("compress")).isEmpty()) {
            ZpTest::GroupProcess tool;
            tool.start(QStringLiteral("compress"), {QStringLiteral("-dc"), z});
            EXPECT_TRUE(tool.finishWithin());
            EXPECT_TRUE(tool.readAllStandardOutput() == text);
        }
        boxes.lines.clear();
        EXPECT_EQ(QtZpFileLoad::uncompress(z, 2), dir.filePath(name)) << boxes.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(readAll(dir.filePath(name)) == text);
    }
}

// A damaged ".Z" (a first code that is no byte, no compress header, codes
// wider than 16 bits, a code past the next free entry) is refused with the
// cause and kept.
TEST_F(FileLoad, ADamagedCompressFileIsKeptAndSaysWhy)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* cause;
    } cases[] = {
        {"code.log.Z", QByteArray("\x1f\x9d\x90\xff\xff\xff\xff", 7), "The compressed data are damaged."},
        {"plain.log.Z", QByteArray("IdVg\n3 2 2\n"), "The file is not in the compress format."},
        // Codes of up to 17 bits; "A" then code 258 where 257 is the next free entry.
        {"wide.log.Z", QByteArray("\x1f\x9d\x91\x41\x00", 5), "The compressed data are damaged."},
        {"ahead.log.Z", QByteArray("\x1f\x9d\x90\x41\x04\x02", 6), "The compressed data are damaged."},
    };
    for (const auto& c : cases) {
        const QString z = write(QLatin1String(c.name), c.bytes);
        bool failed = false;
        boxes.lines.clear();
        EXPECT_FALSE(open(z, &failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(boxes.lines, QStringList{box(QStringLiteral("Could not decompress %1:\n%2").arg(z, QLatin1String(c.cause)))});
        EXPECT_EQ(readAll(z), c.bytes);
    }
    EXPECT_EQ(files(), (QStringList{QStringLiteral("ahead.log.Z"), QStringLiteral("code.log.Z"),
                                    QStringLiteral("plain.log.Z"), QStringLiteral("wide.log.Z")}));
}

TEST(CompressionKind, EndingsAreCaseSensitive)
{
    EXPECT_EQ(QtZpFileLoad::compressionKind(QStringLiteral("a.gz")), 1);
    EXPECT_EQ(QtZpFileLoad::compressionKind(QStringLiteral("a.GZ")), 0);
    EXPECT_EQ(QtZpFileLoad::compressionKind(QStringLiteral("a.Z")), 2);
    EXPECT_EQ(QtZpFileLoad::compressionKind(QStringLiteral("a.z")), 0);
    EXPECT_EQ(QtZpFileLoad::compressionKind(QStringLiteral("a")), 0);
    EXPECT_EQ(QtZpFileLoad::uncompress(QStringLiteral("a.txt"), 0), QString());
}

// The plug-in opens files with this opener: a list file's "load" line makes
// a view of the file's plot.
TEST_F(FileLoad, ThePluginOpensListedFilesWithIt)
{
    write(QStringLiteral("iv.log"), kUserData);
    const QString list = write(QStringLiteral("files.lst"), "load iv.log\n");
    fixture.plugin->loadList(&fixture.manager, list);
    ASSERT_EQ(fixture.manager.list.size(), 1u);
    const Plot* plot = static_cast<FakeView*>(fixture.manager.list[0])->plot();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->type, PlotTypeXY);
    EXPECT_EQ(pluginServices().fileKind(QStringLiteral("iv.log")), 7);
}

} // namespace
