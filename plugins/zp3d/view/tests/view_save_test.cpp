// The 3D view's File commands without drawing: Save As with its naming,
// overwrite question, permission error, recent files and working folder;
// the names, positions and failures of a command-line cut series; the print
// divisor and image height rules; set files loaded as one undo step.
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/view_actions.h>
#include <zp3d/view/view_save.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>
#include <framework/errors/printfile.h>
#include <structuredb/kdb_structure.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Fixture for the File commands. It swaps the process-wide report sink and file dialogs for
// lambdas that write into its own fields, so a test sets answer and confirmAnswer before a command
// and reads questions, asked* and reported afterwards. Nothing here clears those lists between
// steps, so counts in a test add up over its whole length.
struct SaveTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    QTemporaryDir dir;
    std::vector<std::string> reported;
    Zp5d::ReportSink previousSink;
    ViewFileDialogs previousDialogs;
    // What the fake dialogs answer and what they were asked.
    QString answer;
    bool confirmAnswer = true;
    QStringList questions;
    QString askedFolder;
    QString askedFilter;
    QString askedCaption;
    QStringList readOnly;

    // Settings are created and put back to their defaults before anything else, so the
    // recent-files list and working folder left by another test can't reach this one.
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        ASSERT_TRUE(dir.isValid());
        // Each report is kept as title, a bar, then text, with a null part stored as an empty
        // string; building a std::string from a null pointer would be undefined.
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) {
            reported.push_back(std::string(s.title() ? s.title() : "") + "|" + (s.text() ? s.text() : ""));
        });
        // All three dialog hooks are replaced together, and the set they displace is kept for
        // TearDown.
        ViewFileDialogs d;
        d.saveFileName = [this](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
            askedCaption = caption;
            askedFolder = folder;
            askedFilter = filter;
            return answer;
        };
        d.confirm = [this](QWidget*, const QString& title, const QString& text) {
            questions << title + "|" + text;
            return confirmAnswer;
        };
        // A path counts as writable unless the test put it in readOnly, so permission cases don't
        // depend on real file modes or on the user running the tests.
        d.writable = [this](const QString& path) { return !readOnly.contains(path); };
        previousDialogs = setViewFileDialogs(d);
    }
    // The sink and dialog lambdas capture this fixture, so they must be taken out before it dies;
    // a later report or dialog would otherwise write into a destroyed object.
    void TearDown() override
    {
        setViewFileDialogs(previousDialogs);
        Zp5d::setReportSink(previousSink);
        Zp5d::Settings::resetAll();
    }

    // Builds a 400 by 300 view, by default with the cube2 fixture loaded. Recording starts only
    // after the load, so the journal begins empty and a test can tell its own undo step from the
    // loading. With loaded false the scene has no structure and the journal isn't started here.
    std::unique_ptr<View> view(bool loaded = true)
    {
        auto v = std::make_unique<View>(&manager, 400, 300);
        v->resize(400, 300);
        if (loaded) {
            // The structure stays owned by this local pointer and is freed at the end of the
            // block, so the scene gets only a borrowed pointer for the duration of the load.
            std::unique_ptr<KDBStructure> s = Fixtures::cube2();
            EXPECT_TRUE(v->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
            v->journal()->startRecording();
        }
        return v;
    }
    QStringList recentFiles() { return Zp5d::Settings::CMainWindow::instance().recentFiles().recentFiles().value(); }
};

// The rules the rows pin down: a name without a suffix gets .str, a trailing dot is dropped first,
// and an existing suffix stays. A dot in a folder name doesn't count, so /d.x/a becomes
// /d.x/a.str, while the dot that starts .hidden does. For /d/a.b. the result is /d/a.b.str,
// because the trailing dot decides even though a.b has a suffix.
TEST(SaveNames, SuffixTable)
{
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/d/a", "/d/a.str"},         {"/d/a.", "/d/a.str"},        {"/d/a.txt", "/d/a.txt"},
        {"/d/a.str", "/d/a.str"},     {"/d.x/a", "/d.x/a.str"},     {"/d/a.b.", "/d/a.b.str"},
        {"/d/.hidden", "/d/.hidden"}, {"rel", "rel.str"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(structureFileName(c.chosen), QString(c.written)) << c.chosen;
}

// One long scenario whose steps build on each other: the working folder, recent files, report
// count and the saved a.str all carry over, so moving or removing a step changes what the later
// ones expect.
TEST_F(SaveTest, SaveAsWritesTheFinalNameAfterTheQuestion)
{
    auto v = view();
    // Set to the temporary folder so that the folder offered by the dialog can be told from a
    // default one.
    Zp5d::Settings::CGeneral::instance().setWorkingDirectory(dir.path());

    // Cancelled: nothing at all.
    answer.clear();
    // An empty name from the dialog means Cancel. The checks below still see the caption, folder
    // and filter, since the fake records them before it answers.
    v->triggerAction(Action::FileSaveAs, false);
    EXPECT_EQ(askedCaption, "Save");
    EXPECT_EQ(askedFolder, dir.path());
    EXPECT_EQ(askedFilter, "Structure Files (*.str);;All Files (*)");
    EXPECT_TRUE(recentFiles().isEmpty());

    // A new name without a suffix: written as a.str, no question.
    QDir(dir.path()).mkdir("sub");
    // A subfolder, different from the working folder set above, is what lets the test see that
    // saving moves the working folder along.
    const QString sub = dir.path() + "/sub";
    answer = sub + "/a";
    v->triggerAction(Action::FileSaveAs, false);
    EXPECT_TRUE(QFileInfo(sub + "/a.str").isFile());
    EXPECT_FALSE(QFileInfo(sub + "/a").exists());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(reported.empty());
    ASSERT_FALSE(recentFiles().isEmpty());
    EXPECT_EQ(recentFiles().front(), sub + "/a.str");
    // After a successful save the working folder is the folder of the written file, here the
    // subfolder, and no longer the one the dialog opened in.
    EXPECT_EQ(Zp5d::Settings::CGeneral::instance().workingDirectory(), sub);

    // "a." names the same file: the question concerns a.str; Cancel keeps it.
    QFile::resize(sub + "/a.str", 0);
    // The file was just cut to zero bytes, so its size tells whether a save really wrote: zero
    // after the refused question, more than zero after the accepted one.
    answer = sub + "/a.";
    confirmAnswer = false;
    v->triggerAction(Action::FileSaveAs, false);
    // Exactly one question proves that the existence check used the final name a.str; no file
    // called "a." exists, so a check on the chosen name would have asked nothing.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Structure Files|Are you sure you wish to overwrite the selected structure file?");
    EXPECT_EQ(QFileInfo(sub + "/a.str").size(), 0) << "cancelled: not written";
    confirmAnswer = true;
    v->triggerAction(Action::FileSaveAs, false);
    EXPECT_GT(QFileInfo(sub + "/a.str").size(), 0);

    // A file that may not be overwritten: the error, no question, no write.
    const QString locked = dir.path() + "/locked.txt";
    // The file is made for real, because the permission rule applies to overwriting and needs an
    // existing target. Its .txt suffix means the name is used unchanged.
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    readOnly << locked;
    answer = locked;
    // Two questions were asked for a.str by now; they're cleared so that the empty list below
    // speaks for this step alone.
    questions.clear();
    v->triggerAction(Action::FileSaveAs, false);
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0],
              "Structure Files|Unable to overwrite selected structure file.\n\nPlease check the file's permissions.");
    EXPECT_EQ(QFileInfo(locked).size(), 0);
    // The front entry is still the last file written, so a refused save doesn't touch the recent
    // files.
    EXPECT_EQ(recentFiles().front(), sub + "/a.str");

    // A write that fails is reported, and the file is not entered.
    answer = dir.path() + "/missing/b.str";
    // The folder named missing was never created, so opening the file fails in the real file
    // system and not through a fake. The name already ends in .str, so the chosen name and the one
    // to look for in the recent files are equal.
    v->triggerAction(Action::FileSaveAs, false);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_FALSE(recentFiles().contains(answer));

    // A scene without a structure: the empty-scene error.
    auto empty = view(false);
    answer = dir.path() + "/c";
    // The chosen name is good and its folder exists, so the third report can only come from the
    // scene having no structure.
    empty->triggerAction(Action::FileSaveAs, false);
    EXPECT_EQ(reported.size(), 3u);
    EXPECT_FALSE(QFileInfo(dir.path() + "/c.str").exists());
}

// Image height follows the view's shape at a page width of 1000: a 400 by 300 view gives 1000 *
// 300 / 400 = 750, and 300 by 400 gives 1333, rounded down. If either side is zero the picture is
// square, 1000 by 1000. The page height of 5000 limits none of these cases.
TEST(PrintRules, DivisorsAndImageHeight)
{
    // The five values fit size / 32768 + 1 in integer division: 32767 gives 0 + 1, 32768 gives 1 +
    // 1 and 65536 gives 2 + 1. They sit on both sides of each step to catch an off-by-one.
    EXPECT_EQ(firstPrintDivisor(0), 1);
    EXPECT_EQ(firstPrintDivisor(32767), 1);
    EXPECT_EQ(firstPrintDivisor(32768), 2);
    EXPECT_EQ(firstPrintDivisor(65535), 2);
    EXPECT_EQ(firstPrintDivisor(65536), 3);

    std::vector<int> tried;
    // The maker returns a null image for divisors under 5, so the search starting at 2 tries 2, 3
    // and 4 in vain and stops at the first image it gets. The width of that image equals the
    // divisor, which shows it's the one returned.
    QImage got = firstPrintImage(2, [&](int d) {
        tried.push_back(d);
        return d < 5 ? QImage() : QImage(d, 1, QImage::Format_ARGB32);
    });
    EXPECT_EQ(tried, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(got.width(), 5);
    tried.clear();
    got = firstPrintImage(1, [&](int d) {
        tried.push_back(d);
        return QImage();
    });
    EXPECT_TRUE(got.isNull());
    // With no image ever made, the search runs from 1 through 127 and then gives up with a null
    // image, so the loop has an end even when every attempt fails.
    ASSERT_EQ(tried.size(), 127u);
    EXPECT_EQ(tried.back(), 127);
    tried.clear();
    firstPrintImage(128, [&](int d) {
        tried.push_back(d);
        return QImage();
    });
    // A first divisor of 128 is already past the last one tried, so the maker isn't called at all.
    EXPECT_TRUE(tried.empty());

    // The image has the view's shape; a view narrower than tall or without
    // a height still gives a height (integer division gave 0 or a crash).
    for (const auto& [viewWidth, viewHeight, height] :
         {std::tuple{400, 300, 750}, {300, 400, 1333}, {400, 0, 1000}, {0, 300, 1000}})
        EXPECT_EQ(Zp5d::printPictureSize(QSizeF(1000, 5000), viewWidth, viewHeight), QSize(1000, height));
}

// Positions are written with three decimals, so close ones can collide: 0.0, 0.0001 and 0.0002 all
// read 0.000 and become 0.000, 0.000_1 and 0.000_2, while 0.001 differs and starts without a
// number. A str suffix is recognised in either case and not doubled; another one is kept in front,
// as in cut-1.250.dat.str. Without a series the position is left out.
TEST(CutNames, SeriesTable)
{
    const struct {
        const char* base;
        const char* suffix;
        bool series;
        std::vector<double> positions;
        std::vector<const char*> names;
    } cases[] = {
        {"/t/out", "str", false, {0.0}, {"/t/out.str"}},
        {"/t/out_XZ_", "str", true, {0.0, 0.5, 1.0}, {"/t/out_XZ_0.000.str", "/t/out_XZ_0.500.str", "/t/out_XZ_1.000.str"}},
        {"/t/o", "STR", true, {0.0, 0.0001, 0.0002, 0.001}, {"/t/o0.000.str", "/t/o0.000_1.str", "/t/o0.000_2.str", "/t/o0.001.str"}},
        {"/t/cut", "dat", true, {-1.25}, {"/t/cut-1.250.dat.str"}},
        {"/t/plain", "", true, {2.0}, {"/t/plain2.000.str"}},
    };
    for (const auto& c : cases) {
        // These two carry the naming state from one call to the next within a series and must
        // start fresh for each row, or a repeat number could leak into the next series.
        QString previous;
        int repeat = 0;
        for (size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(cutFileName(c.base, c.suffix, c.series, c.positions[i], previous, repeat), QString(c.names[i]));
    }
}

// Adds to SaveTest a slice exporter that records paths instead of writing files. The record and
// the failing name are static because recordWrite is a static function with no fixture object to
// reach.
struct CutTest : SaveTest {
    static std::vector<std::string>& writes()
    {
        static std::vector<std::string> list;
        return list;
    }
    static QString& failing()
    {
        static QString name;
        return name;
    }
    // The path is recorded before the failure is decided, so a file that fails still counts as an
    // attempted write. Only an exact match with failing() fails; every other path succeeds without
    // touching the disk.
    static QKor::Error::Status recordWrite(const Slice*, const QString& path)
    {
        writes().push_back(path.toStdString());
        if (path == failing())
            return Zp5d::Errors::cannotWriteFile(path);
        return Zp5d::Errors::success();
    }
    SliceOperations previousSlices;

    void SetUp() override
    {
        SaveTest::SetUp();
        // Statics outlive a single test, so the writes and the failing name of the previous one
        // are dropped here.
        writes().clear();
        failing().clear();
        // Puts every scene fake back to its default behaviour, since a test may have switched
        // slice creation off.
        Fakes::knobs() = Fakes::Knobs();
        // Starts from the operations now installed and replaces the export alone, so slices are
        // still created and destroyed in the usual way.
        SliceOperations ops = sliceOperations();
        ops.exportStructure = recordWrite;
        previousSlices = setSliceOperations(ops);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the slice operations first, then the dialogs, sink
        // and settings of the base fixture.
        setSliceOperations(previousSlices);
        SaveTest::TearDown();
    }
    // Sets each named value together with its given flag, because a start of 0 that was passed
    // must differ from no start at all. Keys left out keep the request's own defaults, and an
    // unknown key is ignored.
    static Zp5d::CommandLineRequest request(std::initializer_list<std::pair<const char*, double>> given)
    {
        Zp5d::CommandLineRequest r;
        for (const auto& g : given) {
            const std::string key = g.first;
            if (key == "start") { r.start = g.second; r.startGiven = true; }
            if (key == "stop") { r.stop = g.second; r.stopGiven = true; }
            if (key == "step") { r.step = g.second; r.stepGiven = true; }
            if (key == "plane") { r.plane = int(g.second); r.planeGiven = true; }
            if (key == "project") { r.projectVectors = g.second != 0.0; r.projectVectorsGiven = true; }
        }
        return r;
    }
    // The positions the tool was given, in order.
    static std::vector<std::string> toolLog()
    {
        std::vector<std::string> out;
        // Slice lines must begin with slice.create, while cutplaneTool may stand anywhere in the
        // line, which also lets the destruction line ~cutplaneTool through.
        for (const std::string& line : Fakes::log())
            if (line.rfind("slice.create", 0) == 0 || line.find("cutplaneTool") != std::string::npos)
                out.push_back(line);
        return out;
    }
};

// Covers which options make a series: with no start, stop or step a single file gets the plain
// name, and any of them given puts the position into the name. Planes 0, 1 and 2 add _XY_, _XZ_
// and _YZ_; without a plane, or with plane 7, there's no such tag.
TEST_F(CutTest, SeriesNamesPositionsAndOutput)
{
    auto v = view();
    const QString out = dir.path() + "/out.str";
    const std::string d = dir.path().toStdString();

    // The stop value belongs to the series: 0 to 1 by 0.5 gives three files, and a negative step
    // counts down from 1 to 0. From 0 to 0.00035 by 0.0001 there are four positions, 0 through
    // 0.0003, since 0.0004 is past the stop; all four print as 0.000, hence the numbers _1 to _3.
    struct Case {
        Zp5d::CommandLineRequest request;
        QString file;
        std::vector<std::string> names;
    } cases[] = {
        {request({{"plane", 1}}), out, {d + "/out.str"}},
        {request({}), dir.path() + "/single", {d + "/single.str"}},
        {request({{"plane", 1}, {"start", 0}, {"stop", 1}, {"step", 0.5}}), out,
         {d + "/out_XZ_0.000.str", d + "/out_XZ_0.500.str", d + "/out_XZ_1.000.str"}},
        {request({{"plane", 0}, {"start", 1}, {"stop", 0}, {"step", -0.5}}), out,
         {d + "/out_XY_1.000.str", d + "/out_XY_0.500.str", d + "/out_XY_0.000.str"}},
        {request({{"plane", 2}, {"start", 0}, {"stop", 0.00035}, {"step", 0.0001}}), out,
         {d + "/out_YZ_0.000.str", d + "/out_YZ_0.000_1.str", d + "/out_YZ_0.000_2.str", d + "/out_YZ_0.000_3.str"}},
        {request({{"start", 0.25}}), dir.path() + "/cut.dat", {d + "/cut0.250.dat.str"}},
        {request({{"plane", 7}, {"step", 2}}), out, {d + "/out0.000.str"}},
    };
    for (Case& c : cases) {
        // The list is shared by all cases and would otherwise still hold the names of the one
        // before.
        writes().clear();
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(v->exportCut(c.file, &c.request)) << c.file.toStdString();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(writes(), c.names);
        std::string expected;
        for (const std::string& name : c.names)
            expected += "Exporting cutplane " + name + "\n";
        // Standard output must match exactly, one line for each file in the order written, so any
        // extra print fails the case.
        EXPECT_EQ(printed, expected);
    }
    EXPECT_EQ(Fakes::liveSlices(), 0) << "every slice is destroyed";
    EXPECT_TRUE(reported.empty());

    // The plane and the positions reach the tool; vector components are 1.
    Fakes::log().clear();
    auto xz = request({{"plane", 2}, {"start", 0.25}, {"stop", 0.5}, {"step", 0.25}, {"project", 0}});
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(v->exportCut(out, &xz));
    ::testing::internal::GetCapturedStdout();
    // From 0.25 to 0.5 by 0.25 there are two slices. One tool serves both: it's made once, given
    // its bounds anew before each slice, and destroyed after the last.
    EXPECT_EQ(toolLog(), (std::vector<std::string>{"cutplaneTool", "cutplaneTool.setBoundsAndSettings",
                                                   "slice.create components", "cutplaneTool.setBoundsAndSettings",
                                                   "slice.create components", "~cutplaneTool"}));
}

// Tells two kinds of failure apart: a slice that can't be made stops the series, while a file that
// can't be written lets it go on. The export returns false in both.
TEST_F(CutTest, FailuresEndOrFailTheSeries)
{
    auto v = view();
    const QString out = dir.path() + "/out.str";
    auto series = request({{"plane", 1}, {"start", 0}, {"stop", 1}, {"step", 0.5}});

    // A slice that cannot be made ends the series at once.
    Fakes::knobs().sliceCreates = false;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(v->exportCut(out, &series));
    // No line is printed and no write tried, so the file is announced only once its slice exists.
    // One report for three planned positions shows that the second was never attempted.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reported.size(), 1u);

    // A file that cannot be written is reported; the rest are written and
    // the export fails.
    Fakes::knobs().sliceCreates = true;
    reported.clear();
    // The middle file of three is chosen, so that one success before the failure and one after it
    // are both seen.
    failing() = dir.path() + "/out_XZ_0.500.str";
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(v->exportCut(out, &series));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(writes().size(), 3u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("out_XZ_0.500.str"), std::string::npos) << reported[0];
    // The slice whose export failed has to be destroyed like the others.
    EXPECT_EQ(Fakes::liveSlices(), 0);
}

// The failing load runs first and the good one second, on the same view, so a leftover from the
// failure would show up as a wrong region state or an extra undo step.
TEST_F(SaveTest, SetFileLoadsAsOneUndoStepOnlyWithoutError)
{
    auto v = view();
    static bool fail = false;
    SetFileOperations ops;
    // The fake reader changes every region first and reports its error last, so a failed load
    // leaves real changes behind for loadSetFile to take back. The fail and writes variables are
    // static, which lets these lambdas use them without a capture.
    ops.read = [](QKor::Error::Status& status, const QString&, Scene* scene) {
        for (CObjectMaterial* m : scene->structureObject()->materials())
            for (CObjectRegion* r : m->regions())
                r->setTransparent(true);
        scene->setFileState().loaded = !fail;
        if (fail)
            status = QKor::Error::Status(2, "Zephrane", 0, "XML Parse error", "Empty file");
    };
    static int writes = 0;
    ops.write = [](QKor::Error::Status& status, const QString&, Scene*) {
        ++writes;
        status = QKor::Error::Status(2, "Zephrane", 0, "Write", "failed");
    };
    const SetFileOperations previous = setSetFileOperations(ops);
    // Looks at the first region of the first material only; that's enough, because the reader sets
    // all regions alike.
    auto transparent = [&] {
        return v->scene()->structureObject()->materials().front()->regions().front()->isTransparent();
    };

    fail = true;
    const QKor::Error::Status bad = v->loadSetFile("/x/bad.set");
    EXPECT_TRUE(bad.isError());
    EXPECT_FALSE(transparent()) << "the failed load is rolled back";
    EXPECT_FALSE(v->journal()->canUndo());

    fail = false;
    EXPECT_FALSE(v->loadSetFile("/x/good.set").isError());
    EXPECT_TRUE(transparent());
    EXPECT_EQ(v->journal()->undoLabel(), "Load Set File");
    v->journal()->undo();
    EXPECT_FALSE(transparent()) << "one step takes the whole load back";
    EXPECT_FALSE(v->journal()->canUndo());

    v->saveSetFile("/x/out.set");
    EXPECT_EQ(writes, 1);
    // The list was never cleared, so a total of one also shows that the failed load above returned
    // its error without sending it to the report sink.
    EXPECT_EQ(reported.size(), 1u) << "the writer's error is shown";
    // TearDown knows nothing of the set-file operations, so the test puts the previous ones back
    // itself.
    setSetFileOperations(previous);
}

} // namespace
