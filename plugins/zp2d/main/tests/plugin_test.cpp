// The 2D plug-in as the framework drives it: views are made and added only
// on success, one tool manager serves every view, structure files are
// checked for their dimension before an overlay, and list files open one
// view per "load" line with their quoting and comment rules, reporting a bad
// line once and never calling the loader without a name.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/journal/journal.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::MessageRecorder;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// The tests build a plug-in over a fake view manager and fake views, then read its effects back
// from process-wide state: the slot table, the service registry, the plot host and the recorded
// message boxes. The constructor fills only registry entries that are still empty, so a test that
// checks this default provides or clears an entry between two plug-ins, while others overwrite the
// opener once the fixture's plug-in stands. The list tests go through one path: text is written to
// a file, loadList asks the test's opener for each name, and the names asked for are compared with
// the views that were added.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, so the calling test goes on without the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray sample(const char* name)
{
    // An unreadable sample gives empty bytes and no failure here; it can only show in the caller's
    // own expectations.
    QFile f(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PluginLifetime, ConstructionEmptiesTheSlotsAndDestructionFreesThem)
{
    Zp2dTest::resetPreferences();
    // The constructor sets the table entries to null without freeing what they pointed to, so the
    // test keeps this pointer and destroys it itself at the end.
    KTFStructure* leftover = SlotBuilder().data(); // a slot from before the plug-in
    {
        Zp2dTest::FakeViewManager manager;
        // The plug-in keeps a bare pointer to the manager, which is therefore declared first and
        // outlives it.
        CZP2DPlugin plugin(nullptr, &manager);
        EXPECT_EQ(CZP2DPlugin::instance(), &plugin);
        EXPECT_EQ(ktf_slotcount, 0);
        EXPECT_EQ(Zp2dTest::usedSlots(), 0);
        EXPECT_EQ(ktf_technology(), plugin.technology());
        ASSERT_NE(plugin.monitor(), nullptr);
        SlotBuilder a;
        SlotBuilder b;
        EXPECT_EQ(ktf_slotcount, 2);
    }
    EXPECT_EQ(CZP2DPlugin::instance(), nullptr);
    EXPECT_EQ(ktf_slotcount, 0);
    EXPECT_EQ(Zp2dTest::usedSlots(), 0);
    EXPECT_EQ(ktf_technology(), nullptr);
    ktf_destroy(leftover);
}

// The plot model reaches the plug-in only through the host the plug-in
// installs: while it lives a new plot joins its monitor's lists and reads its
// technology; once it is gone plots are made without a monitor.
TEST(PluginLifetime, ThePlugInIsThePlotModelsHostWhileItLives)
{
    Zp2dTest::resetPreferences();
    ASSERT_EQ(plotHost(), nullptr);
    {
        Zp2dTest::FakeViewManager manager;
        CZP2DPlugin plugin(nullptr, &manager);
        ASSERT_EQ(plotHost(), &plugin);
        EXPECT_EQ(currentPlotMonitor(), plugin.monitor());
        EXPECT_EQ(plotHost()->plotTechnology(), plugin.technology());
        // Declared after the plug-in, so it is destroyed first, while the monitor and the list
        // that plotList points to still exist.
        Plot plot;
        EXPECT_EQ(plot.monitor, plugin.monitor());
        EXPECT_EQ(plot.shiftTable, plugin.monitor()->shiftTable);
        ASSERT_EQ(plot.plotList, &plugin.monitor()->plots);
    }
    EXPECT_EQ(plotHost(), nullptr);
    EXPECT_EQ(currentPlotMonitor(), nullptr);
    Plot orphan;
    EXPECT_EQ(orphan.monitor, nullptr);
    EXPECT_EQ(orphan.plotList, nullptr);
}

// Every test gets its own fixture and so a new plug-in. The accessor dereferences without a check:
// after fixture.plugin.reset() a test must make another before calling plugin().
struct PluginTest : ::testing::Test {
    PluginFixture fixture;
    CZP2DPlugin& plugin() { return *fixture.plugin; }
};

TEST_F(PluginTest, TheFileOpenerIsInstalledUnlessOneWasSetBefore)
{
    EXPECT_TRUE(pluginServices().openFile);
    ASSERT_TRUE(pluginServices().fileKind);
    EXPECT_EQ(pluginServices().fileKind(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"))), 2);

    // The old plug-in must go before the next is made. Assigning directly would construct the new
    // one first, and the old destructor would then free the slots and clear the technology the new
    // one had just set.
    fixture.plugin.reset();
    int calls = 0;
    // The destructor leaves the registry alone, so this replaces the opener the first plug-in
    // installed. The next constructor finds the entry held and keeps it, which the call count
    // shows.
    Zp5d::registry().provide<PluginOpenFileKind>(
        [&calls](QtZpApp*, std::vector<Plot*>*, const QString&, int, bool*, Plot*) -> Plot* {
            ++calls;
            return nullptr;
        });
    fixture.plugin = std::make_unique<CZP2DPlugin>(nullptr, &fixture.manager);
    bool failed = false;
    pluginServices().openFile(nullptr, nullptr, QString(), 0, &failed, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(PluginTest, TheCutlineServiceMakesACrossSectionThroughTheDataLayer)
{
    fixture.plugin.reset();
    // Providing null empties the entry. Otherwise the provider from the earlier plug-in would
    // still be there, and finding one would not prove that the constructor installs it.
    Zp5d::registry().provide<PlotCutlineKind>(nullptr);
    Zp5d::registry().provide<PlotSequenceStyleKind>(nullptr);
    fixture.plugin = std::make_unique<CZP2DPlugin>(nullptr, &fixture.manager);
    const auto* cutline = Zp5d::registry().find<PlotCutlineKind>();
    ASSERT_TRUE(cutline);
    EXPECT_TRUE(Zp5d::registry().find<PlotSequenceStyleKind>());

    Zp2dTest::SlotBuilder square;
    // A unit square cut into two triangles along the diagonal from (0, 0) to (1, 1).
    square.loadType(KTFLoadStructure).points({{0, 0}, {1, 0}, {1, 1}, {0, 1}}).region(1).triangle(0, 1, 2, 0).triangle(0, 2, 3, 0);
    // The node values equal each node's x: 0, 1, 1, 0.
    square.nodes(0).quantity(2, {0.0, 1.0, 1.0, 0.0});

    // A polyline of two segments across the square: one cross-section slot
    // whose points run along the cut.
    const int section = (*cutline)(square.slot(), {QPointF(0, 0.5), QPointF(0.5, 0.5), QPointF(1, 0.5)});
    ASSERT_GE(section, 0);
    KTFStructure* cut = ktf_slot(section);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(ktf_getdatatype(cut), 4);
    ASSERT_GE(cut->points.size(), 2u);
    // The three points give the segments (0, 0.5) to (0.5, 0.5) and (0.5, 0.5) to (1, 0.5), joined
    // exactly on the diagonal, so the section must reach from the left edge at x = 0 to the right
    // edge at x = 1.
    EXPECT_DOUBLE_EQ(cut->points.front().x, 0.0);
    EXPECT_DOUBLE_EQ(cut->points.back().x, 1.0);

    // A single point is no line.
    EXPECT_EQ((*cutline)(square.slot(), {QPointF(0.5, 0.5)}), -1);
}

TEST_F(PluginTest, TheFirstViewBringsTheOneToolManager)
{
    // The counter runs across tests, so only its growth counts. Each new plug-in sets the pending
    // flag again and its first createView clears it.
    const int before = Zp2dTest::toolManagersMade();
    Zp5d::CView* first = plugin().createView(&fixture.manager, 0, 0);
    Zp5d::CView* second = plugin().createView(&fixture.manager, 10, 20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Zp2dTest::toolManagersMade(), before + 1);
    ASSERT_NE(plugin().monitor()->toolManager, nullptr);
    // The parent comes from the view manager given to the constructor, not from the one passed to
    // createView; here they are the same.
    EXPECT_EQ(plugin().monitor()->toolManager->parentWidget, fixture.manager.widget());
    EXPECT_EQ(second->width(), 10);
    EXPECT_TRUE(fixture.manager.list.empty()); // not added here
    delete first;
    delete second;
}

TEST_F(PluginTest, LoadAndOpenAddTheViewOnlyOnSuccess)
{
    // The views answer by themselves, without the file opener.
    Zp5d::registry().provide<PluginOpenFileKind>(nullptr);
    auto* good = static_cast<FakeView*>(plugin().createView(&fixture.manager, 0, 0));
    auto* bad = static_cast<FakeView*>(plugin().createView(&fixture.manager, 0, 0));
    bad->result = false;
    EXPECT_TRUE(plugin().load(QStringLiteral("a.dat"), nullptr, good, nullptr, nullptr));
    EXPECT_FALSE(plugin().load(QStringLiteral("b.dat"), nullptr, bad, nullptr, nullptr));
    EXPECT_FALSE(plugin().openStructure(nullptr, bad, nullptr, nullptr));
    EXPECT_EQ(fixture.manager.list, (std::vector<Zp5d::CView*>{good}));
    // load has already added this view and openStructure adds it again, yet the manager's list
    // must still hold it once. An overlay adds nothing.
    EXPECT_TRUE(plugin().openStructure(nullptr, good, nullptr, nullptr));
    EXPECT_TRUE(plugin().overlay({QStringLiteral("c.dat"), QStringLiteral("d.dat")}, good, nullptr));
    EXPECT_FALSE(plugin().overlay({QStringLiteral("e.dat")}, bad, nullptr));
    EXPECT_EQ(good->calls, (QStringList{QStringLiteral("load a.dat"), QStringLiteral("openStructure"),
                                        QStringLiteral("overlay c.dat,d.dat")}));
    EXPECT_EQ(fixture.manager.list.size(), 1u);
    delete bad; // the framework deletes a view whose load failed
}

TEST_F(PluginTest, CanOpenReadsOnlyStructureFilesAndRefusesThreeDimensionalOnes)
{
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    writeFile(d + QStringLiteral("curve.dat"), "1 2\n3 4\n");
    writeFile(d + QStringLiteral("DIODE.STR"), sample("diode2d.str"));
    writeFile(d + QStringLiteral("cube.str"), sample("cube3d.str"));
    writeFile(d + QStringLiteral("cube.Str"), sample("cube3d.str"));
    // Only the part after the last dot is compared, here "gz", so the content is never read as a
    // structure.
    writeFile(d + QStringLiteral("garbage.str.gz"), "\x1f\x8b not really");
    // The read gives no structure, but only a dimension of 3 refuses a file.
    writeFile(d + QStringLiteral("garbage.str"), "no structure here\n");
    writeFile(d + QStringLiteral("locked.dat"), "1 2\n");
    QFile::setPermissions(d + QStringLiteral("locked.dat"), QFileDevice::WriteOwner);
    struct Case {
        const char* name;
        bool expected;
    } cases[] = {{"missing.dat", false}, {"missing.str", false}, {"curve.dat", true},     {"DIODE.STR", true},
                 {"cube.str", false},    {"cube.Str", false},    {"garbage.str.gz", true}, {"garbage.str", true}};
    for (const Case& c : cases)
        EXPECT_EQ(plugin().canOpen(d + QLatin1String(c.name)), c.expected) << c.name;
    // Root may read a file whatever its permissions, so the check would fail there.
    if (geteuid() != 0) {
        EXPECT_FALSE(plugin().canOpen(d + QStringLiteral("locked.dat")));
    }
}

// Opens a plot for every listed name that exists in `known`; others fail.
struct ListFiles : PluginTest {
    QTemporaryDir dir;
    QStringList opened;
    QStringList known = {QStringLiteral("a.dat"), QStringLiteral("b c.dat"), QStringLiteral("a.dat x"),
                         QStringLiteral("d.dat")};

    void SetUp() override
    {
        // The fixture's plug-in already exists here, so this overwrites the opener it was made
        // with; loadList fetches the services anew on each call.
        Zp5d::registry().provide<PluginOpenFileKind>([this](QtZpApp* monitor, std::vector<Plot*>* plots,
                                                            const QString& name, int option, bool* failed,
                                                            Plot* existing) -> Plot* {
            EXPECT_EQ(monitor, plugin().monitor());
            EXPECT_EQ(plots, &plugin().monitor()->plots);
            EXPECT_EQ(option, 0);
            EXPECT_EQ(existing, nullptr);
            // Noted before the outcome is known, so `opened` also holds the names that fail.
            opened << name;
            *failed = !known.contains(name);
            if (*failed)
                return nullptr;
            auto* plot = new Plot();
            plot->setType(PlotTypeXY);
            // The slot carries the listed name as its file name, which viewFiles reads back to
            // tell which view shows which file.
            plot->addLevel(SlotBuilder().file(name).slot(), QString());
            return plot;
        });
    }
    QString list(const QByteArray& text)
    {
        const QString path = dir.path() + QStringLiteral("/list.txt");
        writeFile(path, text);
        return path;
    }
    QStringList viewFiles()
    {
        QStringList files;
        for (Zp5d::CView* v : fixture.manager.list) {
            Plot* p = static_cast<FakeView*>(v)->plot();
            files << (p ? ktf_filename(p->levels[0].slot) : QStringLiteral("?"));
        }
        return files;
    }
};

TEST_F(ListFiles, CommentsBlankLinesCaseAndQuotes)
{
    MessageRecorder boxes;
    // The carriage return is dropped first, so the second line is empty and skipped. The last line
    // is trimmed to load "b c.dat" before the name is taken from the first quote on.
    plugin().loadList(&fixture.manager, list("# demo\r\n\r\nLOAD a.dat\n  load   \"b c.dat\"  \n"));
    EXPECT_TRUE(boxes.lines.isEmpty());
    EXPECT_EQ(viewFiles(), (QStringList{QStringLiteral("a.dat"), QStringLiteral("b c.dat")}));
    for (Zp5d::CView* v : fixture.manager.list) {
        auto* view = static_cast<FakeView*>(v);
        EXPECT_EQ(view->plot()->view, view);
        EXPECT_TRUE(view->journal()->isRecording());
        // The opener does not put the plot on the monitor's list; loadList does so after linking
        // plot and view.
        EXPECT_NE(std::find(plugin().monitor()->plots.begin(), plugin().monitor()->plots.end(), view->plot()),
                  plugin().monitor()->plots.end());
    }
}

TEST_F(ListFiles, AnUnexpectedLineIsReportedOnceAndEndsTheList)
{
    MessageRecorder boxes;
    const QString path = list("load a.dat\nplot a.dat\nload d.dat\n");
    // Reading stops at the second line: d.dat is never tried, and the view for a.dat stays.
    plugin().loadList(&fixture.manager, path);
    EXPECT_EQ(viewFiles(), QStringList{QStringLiteral("a.dat")});
    EXPECT_EQ(boxes.lines,
              QStringList{QStringLiteral("BOX critical: Load Set File | Unexpected line in %1.").arg(path)});
}

TEST_F(ListFiles, LeadingBlanksBeforeAHashMakeAnUnexpectedLine)
{
    MessageRecorder boxes;
    // The hash is looked for before the blanks are trimmed, so this line reaches the "load" check
    // and ends the list before a.dat.
    plugin().loadList(&fixture.manager, list("  # not a comment\nload a.dat\n"));
    EXPECT_TRUE(fixture.manager.list.empty());
    EXPECT_EQ(boxes.lines.size(), 1);
}

TEST_F(ListFiles, TheNameIsTheSecondWordOrEverythingFromTheFirstQuote)
{
    // The names are, in order: a.dat; a.dat x, since only the quotes are removed; and three empty
    // ones that are skipped. "loadd.dat" passes as a load line because only its first four letters
    // are compared, but it has no second word.
    plugin().loadList(&fixture.manager, list("load a.dat b.dat\nload \"a.dat\" x\nload\nloadd.dat\nload \"\"\n"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("a.dat"), QStringLiteral("a.dat x")}));
    EXPECT_EQ(fixture.manager.list.size(), 2u);
}

TEST_F(ListFiles, AFileThatDoesNotLoadGetsNoViewAndTheListGoesOn)
{
    MessageRecorder boxes;
    // Without a plot loadList moves on before it makes a view, so there is none to remove.
    plugin().loadList(&fixture.manager, list("load nothing.dat\nload d.dat\n"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("nothing.dat"), QStringLiteral("d.dat")}));
    EXPECT_EQ(viewFiles(), QStringList{QStringLiteral("d.dat")});
    EXPECT_TRUE(boxes.lines.isEmpty()); // the loader reports its own failures
}

TEST_F(ListFiles, AMissingListFileIsReportedOnce)
{
    MessageRecorder boxes;
    const QString path = dir.path() + QStringLiteral("/none.txt");
    plugin().loadList(&fixture.manager, path);
    EXPECT_EQ(boxes.lines,
              QStringList{QStringLiteral("BOX critical: Can Not Read File | Unable to read the file\n\"%1\".\n\nIt does not exist.")
                              .arg(path)});
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
