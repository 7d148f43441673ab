// The 2D view object: its status texts, its image before a load, the twelve
// preference sections it follows (and stops following), the legend
// positions it takes from them, loads, the undoable file overlay, and the
// journal ids of plots and views.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/settings/settings.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <framework/shell/commandline.h>

#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// These are shared singletons: a value set in one test stays for the next unless it is reset.
// CProperties::instance() already returns a pointer, hence no address operator there.
std::vector<Zp5d::CPublisher*> sections()
{
    using namespace Zp5d::Settings;
    return {&C1D2DPlot::instance(),      &C1D2DDraw::instance(),      &CTools::instance(),
            CProperties::instance(),     &CGeneral::instance(),       &CLegend::instance(),
            &CSequenceMarks::instance(), &CSequenceLines::instance(), &CSequenceColors::instance(),
            &CMaterials::instance(),     &CModelView::instance(),     &CAxis::instance()};
}

QString labelText(View& view, int which)
{
    return view.statusLabel(which)->text();
}

TEST(ViewObject, ConstructionStatusTextsAndImage)
{
    ViewFixture f;
    auto* view = new View(&f.manager, 0, 0);
    EXPECT_TRUE(f.manager.list.empty()); // not added by the constructor
    const QImage image = view->paintImage();
    // Without a plot the view gives one opaque white pixel, not a null image.
    EXPECT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    ASSERT_EQ(view->statusWidgets().size(), 4);
    EXPECT_EQ(labelText(*view, View::StatusX), "X = 0.000e+00");
    EXPECT_EQ(labelText(*view, View::StatusY), "Y = 0.000e+00");
    EXPECT_EQ(labelText(*view, View::StatusZoom), "Zoom X: 1.00 Y: 1.00");
    EXPECT_EQ(labelText(*view, View::StatusSnap), "Snap: None");
    EXPECT_EQ(view->statusLabel(0)->alignment(), Qt::AlignCenter);

    // The second argument is the number of digits after the decimal point: 2 turns 1234.5 into
    // 1.23e+03. The texts above show that a new view starts with 3.
    view->updateXStatus(1234.5, 2);
    EXPECT_EQ(labelText(*view, View::StatusX), "X = 1.23e+03");
    // The X and Y labels only grow.
    view->updateXStatus(-1.0e-300, 9);
    const int wide = view->statusLabel(View::StatusX)->minimumWidth();
    view->updateXStatus(0.0, 1);
    EXPECT_EQ(view->statusLabel(View::StatusX)->minimumWidth(), wide);

    auto& snap = Zp5d::Settings::C1D2DPlot::instance().snapMode();
    const std::pair<int, const char*> snaps[] = {{0, "Snap: None"}, {1, "Snap: Point"}, {2, "Snap: Edge"},
                                                 {3, "Snap: "},     {-1, "Snap: "}};
    // 3 and -1 lie outside the named modes and leave just the prefix. The label is refreshed by
    // hand because no section sends a notice here.
    for (const auto& s : snaps) {
        snap.setValue(s.first);
        view->updateSnapStatus();
        EXPECT_EQ(labelText(*view, View::StatusSnap), s.second) << s.first;
    }
    snap.setValue(0);
    delete view;
}

TEST(ViewObject, FollowsTheTwelveSectionsUntilDestroyed)
{
    ViewFixture f;
    int actions = 0;
    viewShell().updateActions = [&actions] { ++actions; };
    // This view has no plot, so the notices must also work on an empty view.
    auto* view = new View(&f.manager, 10, 10);
    for (Zp5d::CPublisher* section : sections()) {
        ASSERT_NE(section, nullptr);
        const int updates = f.manager.updates;
        const int before = actions;
        section->notifySubscribers();
        // Exactly one more: handling the same notice twice would add two.
        EXPECT_EQ(f.manager.updates, updates + 1);
        EXPECT_EQ(actions, before + 1);
    }
    // A changed snap mode shows after any section's notice.
    Zp5d::Settings::C1D2DPlot::instance().snapMode().setValue(2);
    Zp5d::Settings::CAxis::instance().notifySubscribers();
    EXPECT_EQ(labelText(*view, View::StatusSnap), "Snap: Edge");
    Zp5d::Settings::C1D2DPlot::instance().snapMode().setValue(0);
    delete view;
    // Read after the deletion, so that anything the destructor itself triggers is not counted.
    const int after = actions;
    for (Zp5d::CPublisher* section : sections())
        section->notifySubscribers(); // a dangling subscriber would fail under ASan
    EXPECT_EQ(actions, after);
    viewShell().updateActions = nullptr;
}

TEST(ViewObject, LegendPositionsFromThePreferences)
{
    ViewFixture f;
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    Plot* plot = view->plot();
    // 99 and 98 mark two legends whose place the preferences must not touch.
    plot->legends[LegendFixed].code = 99;
    plot->legends[LegendLines].code = 98;
    auto& position = Zp5d::Settings::CLegend::instance().graphsPosition();
    // Pairs of preference and resulting code: 0, 1 and 6 pass through unchanged, while 7 and -1
    // become 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {6, 6}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) {
        position.setValue(Zp5d::Settings::CLegend::Position(c.first));
        view->applyPlotPreferences();
        EXPECT_EQ(plot->legends[LegendMain].code, c.second) << c.first;
    }
    EXPECT_EQ(plot->legends[LegendFixed].code, 99);
    EXPECT_EQ(plot->legends[LegendLines].code, 98);
    // A set file's place outlives a publish that leaves the legend
    // preferences as they were, and yields to one that changes them.
    auto& regions = Zp5d::Settings::CLegend::instance().regionsPosition();
    // Applying 4 first lets the view see this preference once. A later call then finds it
    // unchanged and keeps the placement set on the plot; the change from 4 to 6 overrides that
    // placement.
    regions.setValue(Zp5d::Settings::CLegend::Position(4));
    view->applyPlotPreferences();
    LegendPlacement placed;
    placed.code = 7;
    placed.userX = 0.25;
    plot->setLegendPlacement(LegendRegions, placed);
    view->applyPlotPreferences();
    EXPECT_EQ(plot->legends[LegendRegions].code, 7);
    EXPECT_EQ(plot->legends[LegendRegions].userX, 0.25);
    regions.setValue(Zp5d::Settings::CLegend::Position(6));
    view->applyPlotPreferences();
    EXPECT_EQ(plot->legends[LegendRegions].code, 6);
    auto& widths = Zp5d::Settings::C1D2DDraw::instance();
    widths.graphWidth().setValue(2);
    view->applyPlotPreferences();
    // The monitor holds one more than the preference here, 2 becoming 3, and it is reached through
    // the plug-in rather than the plot.
    EXPECT_EQ(f.plugin->monitor()->graphWidth, 3);
}

TEST(ViewObject, LoadsDataFilesAndStructures)
{
    ViewFixture f;
    View* xy = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->plot()->type, PlotTypeXY);
    EXPECT_EQ(xy->plot()->view, xy);
    EXPECT_EQ(f.manager.list.size(), 1u);
    const auto& plots = f.plugin->monitor()->plots;
    EXPECT_NE(std::find(plots.begin(), plots.end(), xy->plot()), plots.end());

    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->plot()->type, PlotTypeMesh);

    // A file that does not open leaves no view behind.
    EXPECT_EQ(f.open(f.dir.filePath("missing.dat")), nullptr);
    EXPECT_EQ(f.manager.list.size(), 2u);

    // A request's titles.
    Zp5d::CommandLineRequest request;
    request.mainTitle = QStringLiteral("T1");
    xy->applyRequest(&request);
    EXPECT_EQ(xy->plot()->title, "T1");
    xy->applyRequest(nullptr);
    EXPECT_EQ(xy->plot()->title, "T1");

    // A first file that fails: no plot, not added.
    auto* empty = new View(&f.manager, 50, 50);
    // The second file exists, but a failing first file makes the whole load fail, so the view has
    // no plot and stays out of the manager's list; the test still has to delete it. An overlay
    // treats a failing later file differently.
    EXPECT_FALSE(empty->loadFileList({f.dir.filePath("none.dat"), f.ivFile("iv2.dat")}));
    EXPECT_EQ(empty->plot(), nullptr);
    EXPECT_EQ(std::count(f.manager.list.begin(), f.manager.list.end(), empty), 0);
    delete empty;
}

TEST(ViewObject, FileOverlayIsOneUndoStepThatRemovesOnlyItsLevels)
{
    ViewFixture f;
    const QString iv = f.ivFile("iv.dat");
    const QString iv2 = f.ivFile("iv2.dat");
    View* view = f.open(iv);
    ASSERT_NE(view, nullptr);
    Zp5d::Journal::CJournal* journal = view->journal();
    ASSERT_EQ(view->plot()->levelCount, 1);

    EXPECT_TRUE(view->overlay({iv2}, nullptr));
    EXPECT_EQ(view->plot()->levelCount, 2);
    EXPECT_EQ(journal->undoLabel(), "File Overlay");
    journal->undo();
    EXPECT_EQ(view->plot()->levelCount, 1);
    // Opening the file was no undo step, so after this single undo there is nothing left to take
    // back.
    EXPECT_FALSE(journal->canUndo());
    journal->redo();
    EXPECT_EQ(view->plot()->levelCount, 2);
    // Redo must bring back the same file in the same place, level 1.
    EXPECT_EQ(ktf_filename(view->plot()->levels[1].slot), iv2);

    // The same file over itself: the undo takes only the added level.
    journal->undo();
    // Both levels now carry the same file name, so the undo cannot pick its level by name: that
    // would match level 0 too.
    EXPECT_TRUE(view->overlay({iv}, nullptr));
    EXPECT_EQ(view->plot()->levelCount, 2);
    journal->undo();
    ASSERT_EQ(view->plot()->levelCount, 1);
    EXPECT_EQ(ktf_filename(view->plot()->levels[0].slot), iv);

    // A missing second file keeps the first overlaid file and still commits.
    EXPECT_FALSE(view->overlay({iv2, f.dir.filePath("gone.dat")}, nullptr));
    // A false result does not mean that nothing changed: iv2 was added and committed as a step
    // although the second file failed, and one undo removes it.
    EXPECT_EQ(view->plot()->levelCount, 2);
    EXPECT_EQ(journal->undoLabel(), "File Overlay");
    journal->undo();
    EXPECT_EQ(view->plot()->levelCount, 1);
}

TEST(ViewObject, AnOverlayStepOfAGoneViewDoesNothing)
{
    ViewFixture f;
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->overlay({f.ivFile("iv2.dat")}, nullptr));
    Zp5d::Journal::CJournal* journal = view->journal();
    // Taken while the plot lives; the number can still be looked up after the plot is gone, which
    // a pointer could not.
    const unsigned id = PlotRegistry::idOf(view->plot());
    // The plot goes (as on a reload), the step stays.
    Plot* old = view->plot();
    // Both links are cut before the deletion: the view's pointer to the plot and the plot's
    // pointer back to the view.
    view->setPlot(nullptr);
    old->view = nullptr;
    delete old;
    EXPECT_EQ(PlotRegistry::plotOf(id), nullptr);
    journal->undo(); // must not touch freed memory
    // Nothing is compared after the undo; a bad access would show as a crash or a sanitizer
    // report.
    SUCCEED();
}

TEST(Registries, IdsInOrderOfFirstUseAndNoneForGonePlots)
{
    Zp2dTest::resetPreferences();
    auto* a = new Plot();
    auto* b = new Plot();
    // b is asked for first and so gets the smaller id. The ids are compared with each other and
    // not with fixed numbers, since plots of earlier tests may have used some up.
    const unsigned idB = PlotRegistry::idOf(b);
    const unsigned idA = PlotRegistry::idOf(a);
    EXPECT_EQ(idA, idB + 1); // by first use, not creation
    EXPECT_EQ(PlotRegistry::idOf(b), idB);
    EXPECT_EQ(PlotRegistry::plotOf(idA + 1), nullptr);
    EXPECT_EQ(PlotRegistry::plotOf(0), nullptr);
    EXPECT_EQ(PlotRegistry::plotOf(idA), a);
    delete a;
    // Deleting a plot drops its id, so a number kept elsewhere leads to null instead of freed
    // memory.
    EXPECT_EQ(PlotRegistry::plotOf(idA), nullptr);
    delete b;
}

} // namespace
