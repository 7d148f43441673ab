// The export writes what the user asked to keep. Faults that lose work: a
// file silently overwritten or silently not written (a full disk reported as
// saved), one level's failure stopping the others, a name that lands
// elsewhere; faults that corrupt it: a column written against another's
// name, functions kept where the reader cannot take them, numbers that do not
// read back to what was shown.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/filesave.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/saveasdlg.h>
#include <zp2d/testsupport/slots.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <structuredb/kdb_structure.h>
#include <rawlib/raw_plot.h>
#include <rawlib/raw_write.h>
#include <testsupport/file_size_limit.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <ostream>

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

using namespace Zp2d;
using Zp2dTest::MessageRecorder;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Exports small plots built in memory to a temporary folder, then checks the files, the returned
// status and the recorded message boxes. The Export fixture registers the quantity names, fills
// slots with an XY or a cross-section plot, and passes the plot to FileSave; several tests load
// the result again with the ktf readers. The recorder also stands in for the user by answering the
// overwrite question. Slots and quantity names are shared by the process, so a test that frees the
// slots midway must register the names again.
constexpr int kGate = 7101;
constexpr int kDrain = 7102;
constexpr int kBulk = 7103;
constexpr int kSource = 7104;
// The formats differ on this column: the XY data and the neural net file keep it, while the
// statistics, comma-separated, raw and structure files leave it out.
constexpr int kGraphFunction = 5001;

constexpr int kBoron = 5;
constexpr int kPotential = 100;
// Present in every record of the section plot so that the tests can see it dropped; neither the
// structure file nor the cross-section data contain it.
constexpr int kImpurityFunction = -100;

// A file that cannot be opened yields a marker text instead of an empty string, so a failed
// comparison tells a missing file from an empty one.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(missing)");
}

struct Export : ::testing::Test {
    // Freeing the first slot of the process empties the electricals table:
    // the names are added again for every test.
    void SetUp() override
    {
        // The ids are the column ids of the tables built below, and the writers print these names
        // as headings.
        ElectricalInfo::add(kGate, QStringLiteral("Gate Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(kDrain, QStringLiteral("Drain Current"), QStringLiteral("A"));
        ElectricalInfo::add(kBulk, QStringLiteral("Bulk Current"), QStringLiteral("A"));
        ElectricalInfo::add(kSource, QStringLiteral("Source Current"), QStringLiteral("A"));
        ElectricalInfo::add(kGraphFunction, QStringLiteral("f1"), QStringLiteral("---"));
    }
    // Runs before the fixture's members are destroyed, so the plot is still there when the slots
    // its levels refer to are freed.
    void TearDown() override { Zp2dTest::freeAllSlots(); }

    // An XY plot of two levels; each table holds five quantities, one of
    // them a graph function. The plot shows drain current against gate voltage.
    void makeXyPlot() { makeXyPlot(plot); }
    // Static and given the plot to fill, so tests that need a plot of their own, one for each row
    // of a table, can use it without the fixture's member.
    static void makeXyPlot(Plot& plot)
    {
        plot.setType(PlotTypeXY);
        for (int level = 0; level < 2; ++level) {
            // Scales the drain current so that the two levels differ: the first row holds 1e-12 in
            // the first level and 2e-12 in the second. A file written from the wrong level is then
            // noticed.
            const double k = level + 1;
            SlotBuilder data;
            data.file(QStringLiteral("iv%1.log").arg(level)).loadType(KTFLoadUserData);
            // The function stands fourth, in front of the source current. A writer that dropped
            // its name but not its values would put 7 under the source current. The last value,
            // 1/3, has no finite decimal form, so it shows the rounding of the written digits.
            data.biasSet({kGate, kDrain, kBulk, kGraphFunction, kSource},
                         {{0.0, 0.5, 1.0}, {1e-12 * k, 1e-9 * k, 1e-6 * k}, {-1, -2, -3}, {7, 8, 9}, {0.125, 0.25, 1.0 / 3}});
            plot.addLevel(data.slot(), QString());
        }
        plot.display.xy.cart.xQuantity = kGate;
        plot.display.xy.cart.yQuantity[0] = kDrain;
        plot.display.xy.cart.yCount = 1;
    }

    // A cross-section plot of one level: three points, the middle one on an
    // interface with two records; boron, potential and an impurity function.
    void makeSectionPlot() { makeSectionPlot(plot); }
    static void makeSectionPlot(Plot& plot)
    {
        plot.setType(PlotTypeXSection);
        SlotBuilder data;
        data.file(QStringLiteral("Cutline")).loadType(KTFLoadStructure).points({{0, 0}, {0.5, 0}, {1.25, 0}});
        KTFStructure* s = data.data();
        // The values in each record below follow the order of these ids.
        s->quantityIds = {kBoron, kPotential, kImpurityFunction};
        // The middle point has two records, so three points give four rows in the exports. The
        // last boron value is negative to show what a logarithmic column does with the sign.
        s->nodeValues = {{{1, 0, {1e16, 0.5, 3}}},
                         {{1, 0, {1e17, 0.25, 4}}, {3, 0, {0.0, 0.25, 5}}},
                         {{3, 0, {-2e15, 0.125, 6}}}};
        plot.addLevel(data.slot(), QString());
        plot.display.xsection.quantities = {kBoron};
        plot.display.xsection.quantityCount = 1;
    }

    QString target(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Returns the status of FileSave::save for tests that care about the result alone. The tests
    // that check the text of the save-failed box call savePlot instead.
    int save(int format, bool displayedOnly, const char* name)
    {
        QFile file;
        return FileSave::save(file, plot, format, displayedOnly, target(name));
    }

    PluginFixture fixture;
    MessageRecorder boxes;
    QTemporaryDir dir;
    Plot plot;
};

TEST_F(Export, EveryLevelGetsItsOwnNumberedFile)
{
    // Only the last dot counts: with number 1, a.b.str becomes a.b1.str and not a1.b.str.
    EXPECT_EQ(FileSave::levelFileName(QStringLiteral("/t/a.str"), 1), QStringLiteral("/t/a1.str"));
    EXPECT_EQ(FileSave::levelFileName(QStringLiteral("/t/a.b.str"), 1), QStringLiteral("/t/a.b1.str"));
    EXPECT_EQ(FileSave::levelFileName(QStringLiteral("/t/run.dat"), 2), QStringLiteral("/t/run2.dat"));
}

// The format's extension is appended to every chosen name, also one that
// already ends with it, and a level's number goes before the last suffix.
// Scripts that collect the files rely on these names. The XY plot has two
// levels, the cross-section one.
TEST_F(Export, ExtensionIsAppendedToEveryNameAndLevelsNumberedBeforeIt)
{
    struct Case {
        const char* typed;
        int format;
        int plotType;
        QStringList written;
    };
    // Traced for v1.5 as user data: the extension makes it v1.5.dat, and the number goes before
    // the last dot, giving v1.51.dat. The appended extension is lower case whatever was typed, so
    // a.CSV becomes a.CSV1.csv.
    const Case cases[] = {
        {"x.dat", SaveAsDlg::ZephraneUserData, PlotTypeXY, {"x.dat1.dat", "x.dat2.dat"}},
        {"x", SaveAsDlg::ZephraneUserData, PlotTypeXY, {"x1.dat", "x2.dat"}},
        {"q.dat", SaveAsDlg::QuorlDataFile, PlotTypeXY, {"q.dat1.dat", "q.dat2.dat"}},
        {"a.csv", SaveAsDlg::CommaSeparatedValues, PlotTypeXY, {"a.csv1.csv", "a.csv2.csv"}},
        {"a.CSV", SaveAsDlg::CommaSeparatedValues, PlotTypeXY, {"a.CSV1.csv", "a.CSV2.csv"}},
        {"s.str", SaveAsDlg::KorvaneStandardFormat, PlotTypeXY, {"s.str1.str", "s.str2.str"}},
        {"n.net", SaveAsDlg::NeuralNetFile, PlotTypeXY, {"n.net1.net", "n.net2.net"}},
        // The raw file is one for the plot, named by the extended name itself.
        {"w.raw", SaveAsDlg::SpiceRawFormat, PlotTypeXY, {"w.raw.raw"}},
        {"w", SaveAsDlg::SpiceRawFormat, PlotTypeXY, {"w.raw"}},
        {"v1.5", SaveAsDlg::ZephraneUserData, PlotTypeXY, {"v1.51.dat", "v1.52.dat"}},
        {"data.txt", SaveAsDlg::CommaSeparatedValues, PlotTypeXY, {"data.txt1.csv", "data.txt2.csv"}},
        {"y", SaveAsDlg::ZephraneUserData, PlotTypeXSection, {"y1.dat"}},
        {"y.dat", SaveAsDlg::ZephraneUserData, PlotTypeXSection, {"y.dat1.dat"}},
        {"c.str", SaveAsDlg::KorvaneStandardFormat, PlotTypeXSection, {"c.str1.str"}},
        {".dat", SaveAsDlg::ZephraneUserData, PlotTypeXSection, {".dat1.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        {
            // A new folder for each row, so the listing holds this row's files only and no
            // overwrite question can come up.
            QTemporaryDir folder;
            Plot shown;
            if (c.plotType == PlotTypeXY)
                makeXyPlot(shown);
            else
                makeSectionPlot(shown);
            QFile file;
            EXPECT_EQ(FileSave::save(file, shown, c.format, false, folder.filePath(QLatin1String(c.typed))),
                      FileSave::Done);
            // Hidden entries are listed because the row that starts with a dot produces a hidden
            // file. The listing is sorted by name, so the expected names stand in that order too.
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.written);
        }
        Zp2dTest::freeAllSlots();
        // Freeing the slots has emptied the names table, so the next row needs the names
        // registered again before its plot is saved.
        SetUp();
    }
    // The recorder is not cleared between rows, so this covers all of them: none asked a question
    // or reported a failure.
    EXPECT_TRUE(boxes.lines.isEmpty()) << boxes.lines.join('\n').toStdString();
}

TEST_F(Export, RefusedPlotsAndFormatsSayWhy)
{
    struct Case {
        int type;
        int format;
        QString box;
    };
    const QString refused = QStringLiteral("BOX information: Zephrane Information | Save failed: Cannot save this plot type.");
    const QString unknown =
        QStringLiteral("BOX information: Zephrane Information | Save failed: Trying to save an unknown plot type.");
    // Two texts are told apart: a mesh plot, or a format that does not suit the plot, is refused
    // as a type that cannot be saved, while the statistics and RSM types are reported as unknown.
    const Case cases[] = {
        {PlotTypeMesh, SaveAsDlg::KorvaneStandardFormat, refused},
        {PlotTypeMesh, SaveAsDlg::CommaSeparatedValues, refused},
        {PlotTypeXSection, SaveAsDlg::CommaSeparatedValues, refused},
        {PlotTypeXY, 3, refused},
        {PlotTypeStats, SaveAsDlg::ZephraneUserData, unknown},
        {PlotTypeRsm, SaveAsDlg::KorvaneStandardFormat, unknown},
    };
    for (const Case& c : cases) {
        boxes.lines.clear();
        // The plot has a type but no levels, so the refusal has to follow from the type and the
        // format alone.
        Plot p;
        p.setType(c.type);
        QFile file;
        FileSave::savePlot(file, p, c.format, false, target("x"));
        EXPECT_EQ(boxes.lines, QStringList{c.box}) << c.type << " " << c.format;
    }
    // A refusal comes before any file is created.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(SaveAsDlg::formatCode(QStringLiteral("Spice Raw Format")), 9);
    EXPECT_EQ(SaveAsDlg::formatCode(QStringLiteral("Neural Net I/O File")), 5);
    // A text that is not a format name gives code 2 and no error.
    EXPECT_EQ(SaveAsDlg::formatCode(QStringLiteral("Something else")), 2);
}

TEST_F(Export, DeclinedAndUncreatableLevelsAreSkippedAlone)
{
    makeXyPlot();
    // Level 1 of "run" is saved as run1.dat, so only that level meets an existing file; run2.dat
    // is new and needs no answer.
    QFile existing(target("run1.dat"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me\n");
    existing.close();
    boxes.answers = {false};
    QFile file;
    FileSave::savePlot(file, plot, SaveAsDlg::ZephraneUserData, false, target("run"));
    // One box in all: declining the overwrite is the user's choice, so no save-failed message
    // follows it.
    EXPECT_EQ(boxes.lines, QStringList{QStringLiteral("BOX question: Zephrane Information | A file already exists with "
                                                      "the name\n%1\nDo you want to overwrite this file?")
                                           .arg(target("run1.dat"))});
    EXPECT_EQ(readAll(target("run1.dat")), QStringLiteral("keep me\n"));
    EXPECT_TRUE(readAll(target("run2.dat")).startsWith(QStringLiteral("EXPORTED XY-GRAPH DATA\n")));

    // A level whose name cannot be created as a file.
    boxes.lines.clear();
    boxes.answers.clear();
    // The name net1.net will exist already, so the answer has to be yes. A declined level is
    // skipped quietly, as above, and would never reach the attempt to create the file.
    boxes.answer = true;
    // A folder of that name cannot be opened for writing as a file. Unlike permission bits, this
    // also holds when the tests run as root.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("net1.net")));
    FileSave::savePlot(file, plot, SaveAsDlg::NeuralNetFile, false, target("net"));
    // The level that could not be created makes the save fail, with the cause.
    ASSERT_EQ(boxes.lines.size(), 3);
    EXPECT_EQ(boxes.lines[1], QStringLiteral("BOX information: Zephrane Information | Could not create the following "
                                             "file:\n%1\nCheck permissions and filename and try again.")
                                  .arg(target("net1.net")));
    // Only the start is compared, because the system's own cause follows on the next line.
    EXPECT_TRUE(boxes.lines[2].startsWith(
        QStringLiteral("BOX information: Zephrane Information | Save failed: Couldn't open file.\n")))
        << boxes.lines[2].toStdString();
    // Level 2 is written although level 1 failed.
    EXPECT_TRUE(readAll(target("net2.net")).startsWith(QStringLiteral("Gate Voltage ")));
}

TEST_F(Export, AFileThatDoesNotReachTheDiskIsReported)
{
    // On Linux this device opens normally and fails each write with ENOSPC, which imitates a full
    // disk without filling one.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    makeXyPlot();
    boxes.answer = true;
    // Level 1 goes to a full device; level 2 is still written.
    ASSERT_EQ(symlink("/dev/full", target("full1.csv").toUtf8().constData()), 0);
    // Keeps what the libraries print to the error stream out of the test's output; the text itself
    // is not checked.
    testing::internal::CaptureStderr();
    QFile file;
    FileSave::savePlot(file, plot, SaveAsDlg::CommaSeparatedValues, false, target("full"));
    ASSERT_EQ(symlink("/dev/full", target("full.raw").toUtf8().constData()), 0);
    FileSave::savePlot(file, plot, SaveAsDlg::SpiceRawFormat, false, target("full"));
    testing::internal::GetCapturedStderr();
    const QString failed = QStringLiteral("BOX information: Zephrane Information | Save failed: ");
    // Entry 1 comes from the comma-separated save, entries 3 and 4 from the raw one. The exact
    // count also shows that the second level of the first save added no failure of its own.
    ASSERT_EQ(boxes.lines.size(), 5) << boxes.lines.join('\n').toStdString();
    // The cause is read before the file is closed.
    EXPECT_EQ(boxes.lines[1], failed + QStringLiteral("Couldn't write the whole file.\n") +
                                  QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // The raw library's own warning, then the export's failure.
    EXPECT_TRUE(boxes.lines[3].startsWith(QStringLiteral("BOX warning: Zephrane Warning | "))) << boxes.lines[3].toStdString();
    EXPECT_TRUE(boxes.lines[4].startsWith(failed + QStringLiteral("Couldn't open file.\n")))
        << boxes.lines[4].toStdString();
    EXPECT_TRUE(boxes.lines[4].endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_TRUE(readAll(target("full2.csv")).startsWith(QStringLiteral("\"Gate Voltage\"")));
}

TEST_F(Export, CrossSectionStructureShrinksOnlyTheColumns)
{
    makeSectionPlot();
    ASSERT_EQ(save(SaveAsDlg::KorvaneStandardFormat, true, "cut"), FileSave::Done);
    // Showing only boron leaves one quantity, "s 1 5", but all three points and all four records.
    // The "c" lines count points from 1 and the "n" lines from 0, so "c 2" and the two "n 1" lines
    // are the same middle point. Boron is written as it is, with its sign and without a logarithm.
    EXPECT_EQ(readAll(target("cut1.str")), QStringLiteral("v ZEPHRANE\n"
                                                          "j 1 11\n"
                                                          "k 7\n"
                                                          "c 1 0 0.0 0.0\n"
                                                          "c 2 0.5 0.0 0.0\n"
                                                          "c 3 1.25 0.0 0.0\n"
                                                          "s 1 5\n"
                                                          "n 0 1 1.0000000000e+16\n"
                                                          "n 1 1 1.0000000000e+17\n"
                                                          "n 1 3 0.0000000000e+00\n"
                                                          "n 2 3 -2.0000000000e+15\n"));
    // All data: every quantity but the impurity function.
    ASSERT_EQ(save(SaveAsDlg::KorvaneStandardFormat, false, "all"), FileSave::Done);
    const QString all = readAll(target("all1.str"));
    // Two quantities remain, ids 5 and 100; the impurity function is gone.
    EXPECT_TRUE(all.contains(QStringLiteral("s 2 5 100\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("n 1 3 0.0000000000e+00 2.5000000000e-01\n")));

    // Reloaded through the structure reader it is a cross-section again.
    SlotBuilder back;
    QFile file(target("all1.str"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    testing::internal::CaptureStderr();
    EXPECT_GE(ktf_load_structure(back.data(), &file, nullptr), 0);
    testing::internal::GetCapturedStderr();
    back.loadType(KTFLoadStructure); // as the file opener marks it
    // The type is derived from the loaded data and the load type set above. A cross-section gives
    // 4, while the XY structure read back in a later test gives 2.
    EXPECT_EQ(ktf_getdatatype(back.data()), 4);
    EXPECT_EQ(back.data()->pointCount, 3);
    ASSERT_EQ(back.data()->nodeValues.size(), 3u);
    // Both records of the interface point survive the round trip.
    EXPECT_EQ(back.data()->nodeValues[1].size(), 2u);

    // Measured from the interface, as the plot shows it.
    Zp5d::Settings::CTools::instance().cutXAxis().setValue(Zp5d::Settings::CTools::Interface);
    ASSERT_EQ(save(SaveAsDlg::KorvaneStandardFormat, false, "shifted"), FileSave::Done);
    // The setting belongs to the whole process, so it is set to Relative again for what runs
    // afterwards.
    Zp5d::Settings::CTools::instance().cutXAxis().setValue(Zp5d::Settings::CTools::Relative);
    // The interface lies at 0.5 and becomes the origin: 0 - 0.5 = -0.5, 0.5 - 0.5 = 0 and 1.25 -
    // 0.5 = 0.75.
    EXPECT_TRUE(readAll(target("shifted1.str")).contains(QStringLiteral("c 1 -0.5 0.0 0.0\nc 2 0 0.0 0.0\nc 3 0.75 ")));
}

TEST_F(Export, CrossSectionDataIsLogarithmicForImpurities)
{
    makeSectionPlot();
    ASSERT_EQ(save(SaveAsDlg::ZephraneUserData, false, "cut"), FileSave::Done);
    const QStringList lines = readAll(target("cut1.dat")).split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "EXPORTED CROSS SECTION DATA");
    // Four rows, because the interface point contributes one for each of its two records. The
    // columns are the coordinate, boron and the potential.
    EXPECT_EQ(lines[1], "4 3 3");
    EXPECT_EQ(lines[2], "x coordinate");
    EXPECT_EQ(lines[3], "Boron");
    // Boron 1e16 is written as log10, which is 16, while the potential of 0.5 stays linear.
    EXPECT_EQ(lines[5], "0.0000000000e+00 1.6000000000e+01 5.0000000000e-01 ");
    EXPECT_EQ(lines[8], "1.2500000000e+00 1.5301029996e+01 1.2500000000e-01 ");
}

TEST_F(Export, XyFormats)
{
    makeXyPlot();
    // Only gate voltage and drain current are displayed, yet all four columns other than the
    // function are written: this format does not follow the displayed-only choice. The same shows
    // below for the comma-separated and the neural net file.
    ASSERT_EQ(save(SaveAsDlg::QuorlDataFile, true, "st"), FileSave::Done);
    EXPECT_EQ(readAll(target("st1.dat")), QStringLiteral("STATS 3\n"
                                                         "R 3 Gate Voltage\n"
                                                         "R 3 Drain Current\n"
                                                         "R 3 Bulk Current\n"
                                                         "R 3 Source Current\n"
                                                         "0.0000000000e+00 1.0000000000e-12 -1.0000000000e+00 1.2500000000e-01 \n"
                                                         "5.0000000000e-01 1.0000000000e-09 -2.0000000000e+00 2.5000000000e-01 \n"
                                                         "1.0000000000e+00 1.0000000000e-06 -3.0000000000e+00 3.3333333333e-01 \n"));

    // The XY data keep the function; the CSV leaves it out.
    ASSERT_EQ(save(SaveAsDlg::ZephraneUserData, false, "xy"), FileSave::Done);
    // Taken from the second level, so the drain current starts at 2e-12. The function's 7 stays
    // under its own name in the fourth column.
    EXPECT_TRUE(readAll(target("xy2.dat")).startsWith(QStringLiteral(
        "EXPORTED XY-GRAPH DATA\n3 5 5\nGate Voltage\nDrain Current\nBulk Current\nf1\nSource Current\n"
        "0.0000000000e+00 2.0000000000e-12 -1.0000000000e+00 7.0000000000e+00 1.2500000000e-01 \n")));
    ASSERT_EQ(save(SaveAsDlg::CommaSeparatedValues, true, "c"), FileSave::Done);
    EXPECT_EQ(readAll(target("c1.csv")).section('\n', 0, 1),
              QStringLiteral("\"Gate Voltage\",\"Drain Current\",\"Bulk Current\",\"Source Current\"\n"
                             "0.0000000000e+00,1.0000000000e-12,-1.0000000000e+00,1.2500000000e-01"));
    ASSERT_EQ(save(SaveAsDlg::NeuralNetFile, true, "nn"), FileSave::Done);
    EXPECT_TRUE(readAll(target("nn1.net")).startsWith(
        QStringLiteral("Gate Voltage Drain Current Bulk Current f1 Source Current \n0.0000000000e+00 ")));

    // Displayed only: the X and Y quantities.
    ASSERT_EQ(save(SaveAsDlg::KorvaneStandardFormat, true, "s"), FileSave::Done);
    // Here the displayed-only choice does apply: the "p" line gives the number of columns and
    // their ids, and one "d" line follows for each row.
    EXPECT_EQ(readAll(target("s1.str")), QStringLiteral("v ZEPHRANE\nj 2 11 20\nk 6 1\np 2 7101 7102 \n"
                                                        "d 0.0000000000e+00 1.0000000000e-12 \n"
                                                        "d 5.0000000000e-01 1.0000000000e-09 \n"
                                                        "d 1.0000000000e+00 1.0000000000e-06 \n"));
    ASSERT_EQ(save(SaveAsDlg::ZephraneUserData, true, "d"), FileSave::Done);
    EXPECT_TRUE(readAll(target("d1.dat")).startsWith(QStringLiteral("EXPORTED XY-GRAPH DATA\n3 2 2\n")));
}

TEST_F(Export, XyFilesReadBack)
{
    makeXyPlot();
    ASSERT_EQ(save(SaveAsDlg::ZephraneUserData, false, "xy"), FileSave::Done);
    KTFStructure* back = ktf_slot(ktf_newslot()); // empty, as a loader takes it
    QFile file(target("xy1.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // This loader returns 0 on success, whereas for the structure loader any result of 0 or more
    // counts as success.
    ASSERT_EQ(ktf_load_user(back, &file), 0);
    ASSERT_EQ(back->tables.size(), 1u);
    const BiasSet& t = *back->tables[0];
    const BiasSet& source = *ktf_slot(plot.levels[0].slot)->tables[0];
    ASSERT_EQ(t.rowCount, 3);
    ASSERT_EQ(t.columnCount, 5);
    // The tolerance is relative because the values run from 1e-12 to 9. Eleven significant digits
    // suffice: 1/3 is written as 3.3333333333e-01, about 3.3e-12 off, and 3.3e-11 is allowed. For
    // a zero the tolerance is zero, so it must come back exactly.
    for (int c = 0; c < t.columnCount; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(t.columns[size_t(c)][size_t(r)], source.columns[size_t(c)][size_t(r)],
                        1e-10 * std::fabs(source.columns[size_t(c)][size_t(r)]))
                << c << " " << r;

    ASSERT_EQ(save(SaveAsDlg::KorvaneStandardFormat, false, "xy"), FileSave::Done);
    SlotBuilder structure;
    QFile str(target("xy1.str"));
    ASSERT_TRUE(str.open(QIODevice::ReadOnly));
    testing::internal::CaptureStderr();
    EXPECT_GE(ktf_load_structure(structure.data(), &str, nullptr), 0);
    testing::internal::GetCapturedStderr();
    structure.loadType(KTFLoadStructure);
    EXPECT_EQ(ktf_getdatatype(structure.data()), 2);
    ASSERT_EQ(structure.data()->tables.size(), 1u);
    // All data were asked for, but the structure file still lacks the function, so four of the
    // five columns return, in their original order.
    EXPECT_EQ(structure.data()->tables[0]->columnIds, (std::vector<int>{kGate, kDrain, kBulk, kSource}));
}

TEST_F(Export, RawFilesHoldEveryLevel)
{
    makeXyPlot();
    ASSERT_EQ(save(SaveAsDlg::SpiceRawFormat, false, "iv"), FileSave::Done);
    const QString text = readAll(target("iv.raw"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Title: EXPORTED XY-GRAPH DATA \t\r\n"))) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Plotname: Exported XY-Graph Data")));
    // Blanks in quantity names become underscores in the raw file.
    EXPECT_TRUE(text.contains(QStringLiteral("Drain_Current")));
    EXPECT_FALSE(text.contains(QStringLiteral("f1")));
    // Counted twice because both levels go into one file. Each has four variables: the five
    // columns less the function.
    EXPECT_EQ(text.count(QStringLiteral("No. Variables: 4")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Title: ")), 2);
    // The scale first, then natural name order.
    const int scale = text.indexOf(QStringLiteral("Gate_Voltage"));
    const int bulk = text.indexOf(QStringLiteral("Bulk_Current"));
    const int drain = text.indexOf(QStringLiteral("Drain_Current"));
    // In the table the drain current comes before the bulk current; in the file the order is
    // reversed, since the variables after the scale are sorted by name.
    EXPECT_LT(scale, bulk);
    EXPECT_LT(bulk, drain);
    plot.title = QStringLiteral("My plot");
    // The first save left iv.raw in place, so saving again needs a yes. The plot's title now
    // replaces the default plot name that was checked above.
    boxes.answer = true;
    ASSERT_EQ(save(SaveAsDlg::SpiceRawFormat, false, "iv"), FileSave::Done);
    EXPECT_TRUE(readAll(target("iv.raw")).contains(QStringLiteral("Plotname: My plot")));
    boxes.answer = false;
    // Declining the overwrite gives a status of its own, not Done.
    EXPECT_EQ(save(SaveAsDlg::SpiceRawFormat, false, "iv"), FileSave::NotOpened);

    // A name outside Latin-1 lands where it was asked to.
    const QString name = QString::fromUtf8("\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5");
    QFile file;
    // Calls FileSave directly, because the helper builds its path from a Latin-1 name.
    ASSERT_EQ(FileSave::save(file, plot, SaveAsDlg::SpiceRawFormat, false, dir.filePath(name)), FileSave::Done);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(name + QStringLiteral(".raw"))));
}

// The rule every writer of a user's file keeps: a save that fails part-way
// (the disk fills after a few bytes of the new file) or cannot start (the
// folder is gone) leaves the old file byte for byte, leaves no temporary
// beside it, and reports failure with the system's cause. Each row is one
// writer: the 2D export formats, the raw-file library and the structure-file
// writer of the record library.
TEST_F(Export, EveryWriterKeepsTheOldFileWhenTheSaveFails)
{
    struct Writer {
        const char* name;
        // The files the save replaces, relative to the folder.
        QStringList files;
        // Runs the save of `base` (a path without the format's extension);
        // false with the cause in `cause` on failure.
        std::function<bool(Export& test, const QString& base, QString* cause)> save;
    };
    // Makes the save function for one export format. The captures are by value because the
    // function runs long after this call has returned. Each run builds its own plot, so the
    // failing and the successful saves of a row share no plot.
    const auto exportAs = [](int format, bool section) {
        return [format, section](Export&, const QString& base, QString* cause) {
            Plot plot;
            section ? makeSectionPlot(plot) : makeXyPlot(plot);
            QFile file;
            // The cause is fetched right after the save, before anything else can go through
            // FileSave.
            const int status = FileSave::save(file, plot, format, false, base);
            *cause = FileSave::lastErrorText();
            return status == FileSave::Done;
        };
    };
    // The listed files follow from the base name "w": one for each level with its number, so two
    // for the XY plot and one for the section plot. The raw and the structure writer produce a
    // single file without a number.
    const Writer writers[] = {
        {"cross-section structure", {"w1.str"}, exportAs(SaveAsDlg::KorvaneStandardFormat, true)},
        {"cross-section data", {"w1.dat"}, exportAs(SaveAsDlg::ZephraneUserData, true)},
        {"xy structure", {"w1.str", "w2.str"}, exportAs(SaveAsDlg::KorvaneStandardFormat, false)},
        {"xy data", {"w1.dat", "w2.dat"}, exportAs(SaveAsDlg::ZephraneUserData, false)},
        {"statistics", {"w1.dat", "w2.dat"}, exportAs(4, false)},
        {"neural net", {"w1.net", "w2.net"}, exportAs(SaveAsDlg::NeuralNetFile, false)},
        {"comma-separated", {"w1.csv", "w2.csv"}, exportAs(SaveAsDlg::CommaSeparatedValues, false)},
        {"raw export", {"w.raw"}, exportAs(SaveAsDlg::SpiceRawFormat, false)},
        {"raw library", {"w.raw"},
         [](Export&, const QString& base, QString* cause) {
             RawPlot* plot = raw_newPlot("title", "date", "name", "transient", "deck");
             dvec* v = raw_newVector("time", 0, 0, 64);
             // Sixty-four values make the output far longer than the 32 bytes allowed later, so
             // the save has to fail part-way.
             for (int i = 0; i < 64; ++i)
                 v->realdata[i] = i;
             raw_pushVector(plot, v);
             // The scale points to the vector that the plot already holds; it is not a second
             // copy.
             plot->scale = plot->vectors;
             testing::internal::CaptureStderr();
             const bool ok = raw_writeFile((base + QStringLiteral(".raw")).toUtf8().constData(), plot, false);
             testing::internal::GetCapturedStderr();
             *cause = QString::fromLocal8Bit(raw_lastError());
             // Comes last: the cause has been copied into a QString by now and does not depend on
             // the library any more.
             raw_freePlots(plot);
             return ok;
         }},
        {"structure file", {"w.str"},
         [](Export&, const QString& base, QString* cause) {
             KDBStructure structure;
             // Loaded anew in each run. The size limit concerns files that grow, so reading the
             // sample still works while it is active.
             EXPECT_TRUE(structure.readFile(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
             std::string error;
             const bool ok = structure.writeFile((base + QStringLiteral(".str")).toUtf8().constData(), &error);
             *cause = QString::fromLocal8Bit(error.c_str());
             return ok;
         }},
    };
    // Twenty characters repeated 200 times make 4000 bytes, well over the limit of 32, so an old
    // file that was truncated or partly overwritten cannot pass for an untouched one.
    const QByteArray old = QByteArray("the user's own file\n").repeated(200);
    // The old files exist before each save, so the export has to be told to overwrite them;
    // otherwise it would stop at the question.
    boxes.answer = true;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        QTemporaryDir folder;
        for (const QString& f : w.files) {
            QFile file(folder.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        QString cause;
        bool saved = false;
        {
            // The disk is full after 32 bytes of any file.
            ScopedFileSizeLimit full(32);
            // Without a working limit the save would simply succeed, and the checks below would
            // say nothing about a failure.
            ASSERT_TRUE(full.active());
            // The limit ends with this block, so the later save and the files of the next row have
            // room again.
            saved = w.save(*this, folder.filePath(QStringLiteral("w")), &cause);
        }
        EXPECT_FALSE(saved);
        // Going over a file-size limit gives EFBIG, not the ENOSPC of a disk that is really full.
        EXPECT_TRUE(cause.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << cause.toStdString();
        for (const QString& f : w.files) {
            QFile file(folder.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            EXPECT_EQ(file.readAll(), old) << f.toStdString();
        }
        // The listing must equal the old files exactly. Hidden entries are included so that a
        // leftover temporary whose name starts with a dot is seen as well.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), w.files);

        // A folder that is not there: nothing is made, the cause is given.
        const QString gone = folder.filePath(QStringLiteral("gone/w"));
        EXPECT_FALSE(w.save(*this, gone, &cause));
        EXPECT_TRUE(cause.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << cause.toStdString();

        // With room, the new data replace the old file.
        ASSERT_TRUE(w.save(*this, folder.filePath(QStringLiteral("w")), &cause)) << cause.toStdString();
        for (const QString& f : w.files) {
            QFile file(folder.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Shows that the writer really replaces the file when it can; otherwise one that never
            // wrote anything would pass the checks above.
            EXPECT_NE(file.readAll(), old) << f.toStdString();
        }
        // A successful save leaves no temporary behind either.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), w.files);
        // Releases the slots filled by this writer's runs. That empties the names table, so the
        // names are added again for the next writer, as SetUp does.
        Zp2dTest::freeAllSlots();
        ElectricalInfo::add(kGate, QStringLiteral("Gate Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(kDrain, QStringLiteral("Drain Current"), QStringLiteral("A"));
        ElectricalInfo::add(kBulk, QStringLiteral("Bulk Current"), QStringLiteral("A"));
        ElectricalInfo::add(kSource, QStringLiteral("Source Current"), QStringLiteral("A"));
        ElectricalInfo::add(kGraphFunction, QStringLiteral("f1"), QStringLiteral("---"));
    }
}

} // namespace
