// The plot object as the views, tools and set files change it: a type change
// must give each type its flag words and contour defaults and journal every
// step in order; zoom must stay capped; an undone flag change must restore
// the word; copies, cut levels and level deletion must not reach outside
// their inputs; and a destroyed plot must leave no reference behind.

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>

#include <framework/journal/journal.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Records the kind and values of every memento the plots record.
struct MementoLog {
    // The callback holds this object's address, so the log must stay where it was built for as
    // long as it is installed. Each entry reads as kind, old values, arrow, new values, in the
    // order recorded.
    MementoLog()
    {
        previous = setPlotMementoObserver([this](const char* kind, const QString& before, const QString& after) {
            entries << QStringLiteral("%1 %2 -> %3").arg(QLatin1String(kind), before, after);
        });
    }
    // Puts back the observer found at construction, so nested logs must end in reverse order,
    // which scoping gives them.
    ~MementoLog() { setPlotMementoObserver(previous); }
    QStringList entries;
    PlotMementoObserver previous;
};

struct PlotTest : ::testing::Test {
    // The registry as the test found it, put back after.
    Zp5d::Registry savedRegistry = Zp5d::registry();
    // Declared after the saved registry, so the copy is taken before the plugin fixture is built.
    PluginFixture fixture;

    // A plot shown in a view whose journal records.
    Plot* shownPlot()
    {
        // The view owns the plot once shown, so tests don't delete the returned pointer. Recording
        // starts after the plot is shown, which keeps the journal to what the test itself does.
        auto* plot = new Plot();
        FakeView* view = fixture.show(plot);
        view->journal()->startRecording();
        return plot;
    }
    // Runs while the fixture members are still alive, so kinds provided by a test are gone before
    // the objects that their callbacks capture.
    void TearDown() override { Zp5d::registry() = savedRegistry; }
};

// A new plot has a zoom factor of 0, not 1; setType is what brings it to 1. Code that divides by
// the factor can't rely on a plot that has no type yet.
TEST_F(PlotTest, ConstructionGivesTheListedStartValues)
{
    Plot plot;
    EXPECT_EQ(plot.type, PlotTypeNone);
    EXPECT_EQ(plot.objectType(), 16);
    EXPECT_EQ(plot.name(), QStringLiteral("Scene"));
    EXPECT_EQ(plot.zoomFactor.x, 0.0);
    EXPECT_EQ(plot.zoomFactor.y, 0.0);
    EXPECT_EQ(plot.flags[0], 0);
    EXPECT_EQ(plot.flags[1], 0);
    EXPECT_EQ(plot.limitTicks, (std::array<int, 4>{4, 8, 8, 0}));
    EXPECT_EQ(plot.levelCount, 0);
    for (const LegendPlacement& l : plot.legends) {
        EXPECT_EQ(l.code, 0);
        EXPECT_EQ(l.userX, 0.0);
        EXPECT_EQ(l.left, 0);
        // Right and bottom start one below left, which marks an empty rectangle.
        EXPECT_EQ(l.right, -1);
        EXPECT_EQ(l.bottom, -1);
    }
    EXPECT_EQ(plot.monitor, fixture.plugin->monitor());
    EXPECT_EQ(plot.shiftTable, fixture.plugin->monitor()->shiftTable);
    EXPECT_EQ(plot.plotList, &fixture.plugin->monitor()->plots);
    EXPECT_EQ(plot.view, nullptr);
    EXPECT_EQ(PlotRegistry::idOf(nullptr), 0u);
    EXPECT_FALSE(plot.icon().isNull());
    plot.setHidden(true);
    EXPECT_TRUE(plot.isHidden());
    EXPECT_FALSE(plot.icon().isNull());
    // The result is true although the plot ends up visible, so it is not the new hidden state.
    EXPECT_TRUE(plot.setHidden(false));
    EXPECT_FALSE(plot.isHidden());
}

// A plain TEST, so no plugin fixture exists and the monitor and shift table stay null. Changing
// the type must cope with both being null.
TEST(PlotWithoutPlugin, HasNoMonitorAndStillWorks)
{
    // Reset by hand, as there is no fixture here and setType reads the preferences.
    Zp2dTest::resetPreferences();
    Plot plot;
    EXPECT_EQ(plot.monitor, nullptr);
    EXPECT_EQ(plot.shiftTable, nullptr);
    plot.setType(PlotTypeXY);
    EXPECT_EQ(plot.flags[1], 48);
}

// For type 2 the special word goes 7 to 0 and then 0 to 50 as two journal entries, so undo passes
// through the cleared word. Type 9 is unknown: it still gets the zoom, the general word 3101 and a
// cleared special word, but no second special entry, and it prints a message.
TEST_F(PlotTest, SetTypeGivesEachTypeItsWordsAndJournalsEveryStep)
{
    struct Case {
        int type;
        int special;
        bool unknown;
    } cases[] = {{2, 50, false}, {3, 6, false}, {4, 48, false}, {5, 4, false},
                 {6, 176, false}, {7, 48, false}, {9, 0, true}};
    for (const Case& c : cases) {
        Plot* plot = shownPlot();
        // Written directly, which bypasses the journal, and non-zero so that the old value of each
        // word is visible in the entries.
        plot->flags = {7, 7};
        // Created after the plot is shown, so it holds the entries of setType alone.
        MementoLog log;
        testing::internal::CaptureStderr();
        plot->setType(c.type);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plot->type, c.type);
        EXPECT_EQ(plot->flags[0], 3101) << c.type;
        EXPECT_EQ(plot->flags[1], c.special) << c.type;
        EXPECT_EQ(plot->zoomFactor.x, 1.0);
        EXPECT_EQ(plot->previousZoomFactor.y, 1.0);
        // The zoom is set twice. The second pass goes from 1,1 to 1,1 and is still recorded; it is
        // also what leaves 1 rather than 0 in the previous zoom factor.
        QStringList expected = {QStringLiteral("CPlotSetZoomMemento 0,0 0,0 -> 0,0 1,1"),
                                QStringLiteral("CPlotSetZoomMemento 0,0 1,1 -> 0,0 1,1"),
                                QStringLiteral("CPlotSetGenFlagsMemento 7 -> 3101"),
                                QStringLiteral("CPlotSetSpcFlagsMemento 7 -> 0")};
        if (!c.unknown)
            expected << QStringLiteral("CPlotSetSpcFlagsMemento 0 -> %1").arg(c.special);
        EXPECT_EQ(log.entries, expected) << c.type;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test, and it must hold for the unknown type alone.
        EXPECT_EQ(err.rfind("Unknown plot type: plugins\\zp2d\\graphics\\plot, ", 0) == 0, c.unknown) << err;
        // The legends come from the preferences, whatever the type.
        EXPECT_EQ(plot->legends[LegendContour1].code, 3);
        EXPECT_EQ(plot->legends[LegendFixed].code, 5);
        EXPECT_EQ(plot->legends[LegendLines].code, 6);
        EXPECT_EQ(plot->legends[LegendRegions].userY, 10.0);
    }
}

// Covers three ways of not recording: no view, a view whose journal hasn't started, and a paused
// journal.
TEST_F(PlotTest, NothingIsJournalledWithoutAViewOrWhileNotRecording)
{
    MementoLog log;
    Plot loose;
    loose.setType(PlotTypeMesh);
    loose.setTitle(QStringLiteral("t"));
    auto* plot = new Plot();
    FakeView* view = fixture.show(plot);
    plot->setType(PlotTypeMesh);
    view->journal()->startRecording();
    {
        // The pause lasts for the braces, so the title set further down is journalled again.
        // Without that last check a journal that never records would pass too.
        Zp5d::Journal::CRecordingPause pause(view->journal());
        plot->setZoom({0.1, 0.1}, {2, 2});
    }
    EXPECT_TRUE(log.entries.isEmpty());
    EXPECT_FALSE(view->journal()->canUndo());
    plot->setTitle(QStringLiteral("x"));
    EXPECT_EQ(log.entries.size(), 1);
}

// Schemes 7 and 8 give one step and scheme 9 gives six, whatever the preferred count of 30. The
// other schemes listed take the count as it is, for example 12 for scheme 0.
TEST_F(PlotTest, MeshContourStepsFollowTheColourScheme)
{
    Zp5d::Settings::C1D2DPlot& prefs = Zp5d::Settings::C1D2DPlot::instance();
    struct Case {
        int scheme;
        int colours;
        int expectedSteps;
    } cases[] = {{2, 30, 30}, {7, 30, 1}, {8, 30, 1}, {9, 30, 6}, {0, 12, 12}, {10, 17, 17}};
    for (const Case& c : cases) {
        // Must precede setType, which copies the preferences into the records; a later change
        // would not reach this plot.
        prefs.contColorSet().setValue(c.scheme);
        prefs.contNumColors().setValue(c.colours);
        Plot plot;
        plot.setType(PlotTypeMesh);
        for (const ContourSet& set : plot.display.mesh.contours) {
            EXPECT_EQ(set.colours, c.scheme);
            EXPECT_EQ(set.steps, c.expectedSteps) << c.scheme;
        }
        EXPECT_EQ(plot.display.mesh.vectors.colours, c.scheme);
        EXPECT_EQ(plot.display.mesh.light.colours, c.scheme);
        EXPECT_EQ(plot.display.mesh.lines.colours, c.scheme);
        EXPECT_EQ(plot.display.rsm.contours.colours, 2); // other types' records stay
        Plot rsm;
        rsm.setType(PlotTypeRsm);
        EXPECT_EQ(rsm.display.rsm.contours.colours, c.scheme);
        // Here the scheme follows the preference but the step count doesn't: it is 30 even when
        // the preferred count is 12 or 17.
        EXPECT_EQ(rsm.display.rsm.contours.steps, 30);
    }
}

TEST_F(PlotTest, ZoomIsCappedAboveOnlyAndRemembersThePreviousZoom)
{
    Plot* plot = shownPlot();
    plot->setType(PlotTypeXY);
    // The x factor is over the cap and becomes 25000; the y factor is below 1 and is kept, so
    // there is no floor at 1.
    plot->setZoom({0.25, 0.5}, {30000, 0.5});
    EXPECT_EQ(plot->zoomFactor.x, 25000.0);
    EXPECT_EQ(plot->zoomFactor.y, 0.5);
    EXPECT_EQ(plot->zoomOffset.y, 0.5);
    // The previous zoom is the one setType left.
    EXPECT_EQ(plot->previousZoomFactor.x, 1.0);
    plot->resetZoom();
    // The reset saves the capped factor, not the 30000 asked for, together with the offset that
    // went with it.
    EXPECT_EQ(plot->previousZoomFactor.x, 25000.0);
    EXPECT_EQ(plot->previousZoomOffset.x, 0.25);
    EXPECT_EQ(plot->zoomOffset.x, 0.0);
}

// A step is 0.1 per axis. Zooming out takes y from 1.5 to 1.4 while x stays at 1.0 instead of
// going to 0.9, and the step is journalled though only one axis moved.
TEST_F(PlotTest, ZoomOutAtFactorOneKeepsTheAxisButStillJournals)
{
    Plot* plot = shownPlot();
    plot->setType(PlotTypeXY);
    plot->setZoom({0.0, 0.0}, {1.0, 1.5});
    MementoLog log;
    // With -1,-1 as the point the step adds a single entry, against three when a real cursor
    // position is given in the next test.
    plot->zoomOut(QPoint(-1, -1));
    EXPECT_EQ(plot->zoomFactor.x, 1.0);
    EXPECT_DOUBLE_EQ(plot->zoomFactor.y, 1.4);
    EXPECT_EQ(log.entries.size(), 1);
    plot->zoomIn(QPoint(-1, -1));
    EXPECT_DOUBLE_EQ(plot->zoomFactor.x, 1.1);
    EXPECT_DOUBLE_EQ(plot->zoomFactor.y, 1.5);
}

// The world position under the cursor is read before and after a step and must agree on both axes.
// That only works if each axis's offset is worked out from its own scale.
TEST_F(PlotTest, ZoomStepsKeepThePointUnderTheCursorWithUnequalScales)
{
    Zp2dTest::SlotBuilder data;
    // The data spans 4 by 2 and the plot is 800 by 600 pixels. If the data filled the plot, a
    // pixel would be 0.005 wide and about 0.0033 high, so mixing up the scales of x and y would
    // show.
    data.points({{0, 0}, {4, 2}});
    Plot* plot = shownPlot();
    plot->setType(PlotTypeMesh);
    plot->addLevel(data.slot(), QString());
    plot->width = 800;
    plot->height = 600;
    const QPoint cursor(300, 200);
    QPointF before;
    // Taken before the zoom, as the conversion depends on the plot's current zoom.
    grf_deviceToWorld(cursor, &before, *plot, 2, -1, false);
    MementoLog log;
    plot->zoomIn(cursor);
    EXPECT_DOUBLE_EQ(plot->zoomFactor.x, 1.1);
    EXPECT_GT(plot->zoomOffset.x, 0.0);
    EXPECT_GT(plot->zoomOffset.y, 0.0);
    QPointF after;
    grf_deviceToWorld(cursor, &after, *plot, 2, -1, false);
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);
    EXPECT_EQ(log.entries.size(), 3); // one per axis inside the step, one for the step
    const double offsetX = plot->zoomOffset.x;
    plot->zoomOut(cursor);
    EXPECT_LT(plot->zoomOffset.x, offsetX);

    // With this preference at 1 the factor still grows to 1.1 but the x offset stays 0, so the
    // point under the cursor is not held.
    Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().setValue(1);
    plot->resetZoom();
    plot->zoomIn(cursor);
    EXPECT_EQ(plot->zoomOffset.x, 0.0);
    EXPECT_DOUBLE_EQ(plot->zoomFactor.x, 1.1);

    // Turned off again so that the next part differs only in x scaling being disabled.
    Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().setValue(0);
    Zp5d::Settings::CModelView::instance().scaleXEnabled().setValue(false);
    // Brings both factors back to 1, so the expected values are one step from there: x stays, y
    // becomes 1.1.
    plot->resetZoom();
    plot->zoomIn(cursor);
    EXPECT_EQ(plot->zoomFactor.x, 1.0);
    EXPECT_DOUBLE_EQ(plot->zoomFactor.y, 1.1);
}

// The journal keeps the mask and one on/off state, not the old word. With 0x10 set and the mask
// 0x18, the old state counts as off because not every bit was on. Undo then clears both bits, so
// the word goes 0x10, 0x18, 0.
TEST_F(PlotTest, UndoingAFlagChangeWithPartlySetBitsClearsTheWholeMask)
{
    Plot* plot = shownPlot();
    plot->setType(PlotTypeXY);
    plot->setFlagWord(1, 0x10);
    Zp5d::Journal::CJournal* journal = plot->view->journal();
    // Closes the setup as its own transaction, so the single undo below takes back the flag change
    // alone.
    journal->commitTransaction(QStringLiteral("setup"));
    MementoLog log;
    plot->setFlagBits(1, 0x18, true);
    journal->commitTransaction(QStringLiteral("flags"));
    ASSERT_EQ(log.entries, QStringList{QStringLiteral("CPlotSetAFlagMemento 1 0x18 0 -> 1 0x18 1")});
    EXPECT_EQ(plot->flags[1], 0x18);
    // Cleared first, so that a set flag after the undo can only come from the undo.
    plot->view->setRerender(false);
    journal->undo();
    EXPECT_EQ(plot->flags[1], 0);
    EXPECT_TRUE(plot->view->needsRerender());
    journal->redo();
    EXPECT_EQ(plot->flags[1], 0x18);
    EXPECT_EQ(log.entries.size(), 1); // undo and redo record nothing
}

TEST_F(PlotTest, TextsRecordEvenWhenEqualAndUndoRestoresThem)
{
    Plot* plot = shownPlot();
    Zp5d::Journal::CJournal* journal = plot->view->journal();
    plot->setTitle(QStringLiteral("A"));
    plot->setSubTitle(QStringLiteral("s"));
    plot->setUserAxisLabel(1, QStringLiteral("Current"));
    plot->setFooter(1, QStringLiteral("right"));
    journal->commitTransaction(QStringLiteral("T1"));
    MementoLog log;
    // The same text again still counts as a change and gets an entry.
    plot->setTitle(QStringLiteral("A"));
    plot->setUserAxisLabel(1, QStringLiteral("Voltage"));
    plot->setFooter(1, QStringLiteral("other"));
    // Index 3 is the last label slot and is stored, while 4, -1 and footer 2 are ignored. The
    // three entries expected below belong to the title, axis label 1 and the footer; this label is
    // set without one.
    plot->setUserAxisLabel(3, QStringLiteral("fourth"));
    plot->setUserAxisLabel(4, QStringLiteral("nowhere"));
    plot->setUserAxisLabel(-1, QStringLiteral("nowhere"));
    plot->setFooter(2, QStringLiteral("nowhere"));
    journal->commitTransaction(QStringLiteral("T2"));
    EXPECT_EQ(log.entries.size(), 3);
    EXPECT_EQ(plot->userAxisLabels[3], QStringLiteral("fourth"));
    // Takes back T2 as a whole. The title remains A since that was its value before T2 as well.
    journal->undo();
    EXPECT_EQ(plot->title, QStringLiteral("A"));
    EXPECT_EQ(plot->userAxisLabels[1], QStringLiteral("Current"));
    EXPECT_EQ(plot->footers[1], QStringLiteral("right"));
    journal->undo();
    EXPECT_TRUE(plot->title.isEmpty());
    EXPECT_TRUE(plot->subTitle.isEmpty());
    // Two redos, one per transaction; the first alone would bring back Current, not Voltage.
    journal->redo();
    journal->redo();
    EXPECT_EQ(plot->userAxisLabels[1], QStringLiteral("Voltage"));
}

// Undo has to refresh the status text as well as the values: it must show the restored 1.00, not
// the 2.50 and 3.00 of the zoom taken back.
TEST_F(PlotTest, UndoOfAZoomRefreshesTheZoomStatus)
{
    Plot* plot = shownPlot();
    plot->setType(PlotTypeMesh);
    // Keeps the type change out of the zoom's transaction, or the undo would go back to the factor
    // 0 of a new plot.
    plot->view->journal()->commitTransaction(QStringLiteral("type"));
    plot->setZoom({0.1, 0.2}, {2.5, 3.0});
    plot->view->journal()->commitTransaction(QStringLiteral("zoom"));
    plot->view->journal()->undo();
    EXPECT_EQ(static_cast<FakeView*>(plot->view)->zoomStatus, QStringLiteral("Zoom X: 1.00 Y: 1.00"));
    EXPECT_EQ(plot->zoomOffset.x, 0.0);
}

// Journal entries can outlive their plot, so a plot is looked up by id. The id of a deleted plot
// gives null, and the undo must then do nothing.
TEST_F(PlotTest, MementosOfADestroyedPlotDoNothing)
{
    auto* plot = new Plot();
    FakeView* view = fixture.show(plot);
    view->journal()->startRecording();
    plot->setTitle(QStringLiteral("gone"));
    view->journal()->commitTransaction(QStringLiteral("T"));
    // Read while the plot exists, as the lookup needs it after the delete.
    const unsigned id = PlotRegistry::idOf(plot);
    EXPECT_EQ(PlotRegistry::plotOf(id), plot);
    // Detaches the plot from the view that owns it, so that the delete below is the only one.
    view->setPlot(nullptr);
    delete plot;
    EXPECT_EQ(PlotRegistry::plotOf(id), nullptr);
    view->journal()->undo(); // finds no plot
    EXPECT_TRUE(fixture.plugin->monitor()->plots.empty());
}

TEST_F(PlotTest, FlagWordsAndPlacementsIgnoreIndicesOutsideTheirTables)
{
    Plot plot;
    plot.setFlagWord(2, 5);
    plot.setFlagWord(-1, 5);
    plot.setFlagBits(2, 1, true);
    EXPECT_EQ(plot.flags, (std::array<int, 2>{0, 0}));
    // The members are, in order, code, the two user positions and the rectangle ending in bottom,
    // so 0.75 lands in userY and 40 in bottom.
    LegendPlacement placement{7, 0.25, 0.75, 10, 20, 30, 40};
    plot.setLegendPlacement(4, placement);
    // One past the last of the nine legends, whose indices run from 0 to 8.
    plot.setLegendPlacement(9, placement);
    plot.setLegendPlacement(-1, placement);
    EXPECT_EQ(plot.legends[4].code, 7);
    EXPECT_EQ(plot.legends[4].userY, 0.75);
    EXPECT_EQ(plot.legends[4].bottom, 40);
    // Checks the other eight entries, so a bad index that was clamped or wrapped instead of
    // ignored would be noticed.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
        EXPECT_EQ(plot.legends[size_t(i)].code, 0);
}

// A preferred position outside the accepted codes becomes 0, off. 7 is rejected here even though a
// placement can hold code 7 when it is set directly.
TEST_F(PlotTest, LegendPositionsOutsideTheCodesAreOff)
{
    Zp5d::Settings::CLegend::instance().regionsPosition().setValue(Zp5d::Settings::CLegend::Position(7));
    Zp5d::Settings::CLegend::instance().vectorsPosition().setValue(Zp5d::Settings::CLegend::Position(-1));
    Plot plot;
    // Reads the preferences again, so it must follow the two setValue calls. The main and overlay
    // keys, whose preferences were not touched, keep codes 6 and 2.
    plot.resetLegendPlacements();
    EXPECT_EQ(plot.legends[LegendRegions].code, 0);
    EXPECT_EQ(plot.legends[LegendVectors].code, 0);
    EXPECT_EQ(plot.legends[LegendMain].code, 6);
    EXPECT_EQ(plot.legends[LegendOverlay].code, 2);
}

TEST_F(PlotTest, LabelAtGivesNoneOutsideTheList)
{
    Plot plot;
    plot.labels.resize(2);
    plot.labelCount = 2;
    plot.labels[1].text = QStringLiteral("second");
    EXPECT_EQ(plot.labelAt(1)->text, QStringLiteral("second"));
    EXPECT_EQ(plot.labelAt(2), nullptr);
    EXPECT_EQ(plot.labelAt(-1), nullptr);
    plot.labelCount = 3; // a count past the list must not reach beyond it
    EXPECT_EQ(plot.labelAt(2), nullptr);
}

// The shift count is taken modulo 32. Type 2 shifts by 14 and gives 0x4000; type 20 would shift by
// 32, wraps to 0 and gives 1; type -13 gives -1, which wraps to 31. The wrap must be explicit, as
// C++ leaves shifts by 32 or by a negative count undefined.
TEST(PlotTypeMask, ShiftsByTheTypePlusTwelve)
{
    EXPECT_EQ(Plot::typeDisplayMask(2), 0x4000u);
    EXPECT_EQ(Plot::typeDisplayMask(3), 0x8000u);
    EXPECT_EQ(Plot::typeDisplayMask(7), 0x80000u);
    EXPECT_EQ(Plot::typeDisplayMask(20), 1u);
    EXPECT_EQ(Plot::typeDisplayMask(-13), 0x80000000u);
}

// A plot with one level refuses to lose it and says so on stderr. Valid indices run from 0 to
// levelCount - 1, and a rejected call leaves the levels as they were.
TEST_F(PlotTest, DeleteLevelKeepsTheLastLevelAndRejectsBadIndices)
{
    Plot plot;
    plot.addLevel(4, QStringLiteral("a"));
    testing::internal::CaptureStderr();
    plot.deleteLevel(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "deleteLevel: less than 2 levels ... use delete\n");
    EXPECT_EQ(plot.levelCount, 1);
    plot.addLevel(5, QString());
    plot.addLevel(6, QStringLiteral("c"));
    // With three levels, 3 is the first index past the end and -1 the last before the start.
    for (int bad : {-1, 3}) {
        testing::internal::CaptureStderr();
        plot.deleteLevel(bad);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("deleteLevel: "), std::string::npos);
    }
    EXPECT_EQ(plot.levelCount, 3);
    // Removing the middle level closes the gap: the level on slot 6 moves from index 2 to index 1,
    // so indices held by callers go stale.
    plot.deleteLevel(1);
    ASSERT_EQ(plot.levelCount, 2);
    EXPECT_EQ(plot.levels[1].slot, 6);
    EXPECT_EQ(plot.levels[0].name, QStringLiteral("a"));
    EXPECT_FALSE(plot.levels[0].name.isNull());
}

TEST_F(PlotTest, AddLevelGivesAFreshLevel)
{
    Plot plot;
    // Returns the index of the new level. A null name is stored as an empty, non-null string,
    // which the checks below tell apart.
    EXPECT_EQ(plot.addLevel(3, QString()), 0);
    EXPECT_EQ(plot.addLevel(8, QStringLiteral("x")), 1);
    // Taken after both levels are added, since adding to the list may move its elements.
    const PlotLevel& l = plot.levels[0];
    EXPECT_EQ(l.slot, 3);
    EXPECT_FALSE(l.name.isNull());
    EXPECT_TRUE(l.name.isEmpty());
    EXPECT_EQ(l.biasSet, 0);
    EXPECT_TRUE(l.symbolsOn && l.linesOn);
    EXPECT_EQ(l.devicePointCount, 0);
    EXPECT_EQ(plot.levelCount, 2);
}

struct CutLevels : PlotTest {
    std::vector<int> cutFrom;
    void SetUp() override
    {
        Zp5d::registry().provide<PlotCutlineKind>([this](int slot, const std::vector<QPointF>&) {
            cutFrom.push_back(slot);
            // A section whose cached data type is stale: the cut must refresh it.
            SlotBuilder cut;
            // Built with producer 99 and no file name, so that values taken over from the source
            // mesh can be told from the section's own.
            cut.loadType(KTFLoadStructure).producer(99).points({{0, 0}, {1, 0}}).junk(11, 6);
            cut.data()->dataType = 42;
            return cut.slot();
        });
    }
};

// The source has one level, so lines with index 1 and above fall back to that last level. The
// second line has a single point and is skipped, which leaves three cuts of the same mesh out of
// four lines.
TEST_F(CutLevels, EveryLineCutsTheLastLevelWhenTheSourceHasFewer)
{
    const int mesh = SlotBuilder().file(QStringLiteral("/data/mesh.str")).producer(1).slot();
    Plot source;
    source.addLevel(mesh, QString());
    Plot section;
    const std::vector<std::vector<QPointF>> lines = {
        {{0, 0}, {1, 1}}, {{0, 0}}, {{0, 1}, {1, 0}}, {{0.5, 0}, {0.5, 1}, {1, 1}}};
    // False means that levels were added; the next test shows true when none were.
    EXPECT_FALSE(section.addCutLevels(source, 4, lines));
    EXPECT_EQ(cutFrom, (std::vector<int>{mesh, mesh, mesh}));
    ASSERT_EQ(section.levelCount, 3);
    for (const PlotLevel& level : section.levels) {
        const KTFStructure* cut = ktf_slot(level.slot);
        ASSERT_NE(cut, nullptr);
        // File name and package id come from the mesh that was cut, not from the section with its
        // producer 99. The data type is worked out anew, replacing the 42 put there as a stale
        // value.
        EXPECT_EQ(cut->fileName, QStringLiteral("/data/mesh.str"));
        EXPECT_EQ(cut->packageId, 1);
        EXPECT_EQ(cut->dataType, 2);
        EXPECT_TRUE(level.name.isEmpty());
    }
}

// A line needs at least two points, and the source needs a level to cut. When either is lacking,
// the call returns true, never asks for a cut and adds no level.
TEST_F(CutLevels, NothingUsableAddsNothing)
{
    const int mesh = SlotBuilder().slot();
    Plot source;
    source.addLevel(mesh, QString());
    Plot section;
    EXPECT_TRUE(section.addCutLevels(source, 2, {{{0, 0}}, {}}));
    // A count beyond the lines given is held to the lines.
    EXPECT_TRUE(section.addCutLevels(source, 5, {{{0, 0}}}));
    Plot empty;
    EXPECT_TRUE(section.addCutLevels(empty, 1, {{{0, 0}, {1, 1}}}));
    EXPECT_TRUE(cutFrom.empty());
    EXPECT_EQ(section.levelCount, 0);
}

// Levels, titles, axis labels and footers are copied in both modes. Zoom, limits, flipped axes and
// legend placements come along only when the second argument is true.
TEST_F(PlotTest, CopyTakesZoomAndLimitsOnlyWhenAsked)
{
    const int slot = SlotBuilder().file(QStringLiteral("a.dat")).slot();
    Plot source;
    source.setType(PlotTypeXY);
    source.addLevel(slot, QStringLiteral("first"));
    source.setTitle(QStringLiteral("Title"));
    source.setSubTitle(QStringLiteral("Sub"));
    source.setZoom({0.2, 0.3}, {2, 3});
    // Gives each axis values that differ from a new plot's, for example -2 to 3 with 3 ticks on
    // axis 2, so a member that is not copied can't match by accident.
    for (size_t i = 0; i < 4; ++i) {
        source.limitsOn[i] = true;
        source.limitMin[i] = -double(i);
        source.limitMax[i] = double(i) + 1;
        source.limitStep[i] = 0.5;
        source.limitTicks[i] = 3;
        source.axisFlipped[i] = true;
    }
    // Axis titles, a footer and the keys' places (the curve key off, the
    // level key top left) as a set file gives them.
    source.setUserAxisLabel(0, QStringLiteral("Drain voltage Vd (V)"));
    source.setUserAxisLabel(1, QStringLiteral("Drain current Id (A/um)"));
    source.setFooter(0, QStringLiteral("left"));
    source.legends[LegendMain].code = 0;
    source.legends[LegendOverlay].code = 7;
    source.legends[LegendOverlay].userX = 0.25;
    source.legends[LegendOverlay].userY = 0.75;
    Plot plain;
    plain.setType(PlotTypeXY);
    // Saved before the copy, because setType has already filled the placements from the
    // preferences and these are what must survive.
    const auto typeKeys = plain.legends;
    plain.copyFrom(source, false);
    EXPECT_EQ(plain.type, PlotTypeXY);
    ASSERT_EQ(plain.levelCount, 1);
    EXPECT_EQ(plain.levels[0].slot, slot);
    EXPECT_EQ(plain.levels[0].name, QStringLiteral("first"));
    EXPECT_EQ(plain.title, QStringLiteral("Title"));
    EXPECT_EQ(plain.subTitle, QStringLiteral("Sub"));
    // This is the 1 that the plot's own setType gave, not the source's 2.
    EXPECT_EQ(plain.zoomFactor.x, 1.0);
    EXPECT_EQ(plain.limitsOn, (std::array<bool, 4>{}));
    EXPECT_EQ(plain.limitTicks, (std::array<int, 4>{4, 8, 8, 0}));
    EXPECT_EQ(plain.axisFlipped, (std::array<bool, 4>{}));
    // Titles always; the keys with the display only.
    EXPECT_EQ(plain.userAxisLabels, source.userAxisLabels);
    EXPECT_EQ(plain.footers, source.footers);
    for (size_t k = 0; k < typeKeys.size(); ++k)
        EXPECT_EQ(plain.legends[k].code, typeKeys[k].code) << k;

    // Never given a type of its own, so the expected zoom, limits and flags can only come from the
    // source.
    Plot full;
    full.copyFrom(source, true);
    EXPECT_EQ(full.zoomFactor.y, 3.0);
    EXPECT_EQ(full.zoomOffset.x, 0.2);
    EXPECT_EQ(full.limitsOn, source.limitsOn);
    EXPECT_EQ(full.limitMin, source.limitMin);
    EXPECT_EQ(full.limitMax, source.limitMax);
    EXPECT_EQ(full.limitStep, source.limitStep);
    EXPECT_EQ(full.limitTicks, source.limitTicks);
    EXPECT_EQ(full.axisFlipped, source.axisFlipped);
    EXPECT_EQ(full.flags, source.flags);
    EXPECT_EQ(full.userAxisLabels, source.userAxisLabels);
    EXPECT_EQ(full.footers, source.footers);
    for (size_t k = 0; k < source.legends.size(); ++k) {
        EXPECT_EQ(full.legends[k].code, source.legends[k].code) << k;
        EXPECT_EQ(full.legends[k].userX, source.legends[k].userX) << k;
        EXPECT_EQ(full.legends[k].userY, source.legends[k].userY) << k;
    }
}

TEST_F(PlotTest, CopyKeepsEachLevelsBlockNameAndStyle)
{
    // One file of two blocks: two levels on one slot, told apart by the block.
    const int slot = SlotBuilder()
                         .file(QStringLiteral("iv.dat"))
                         .biasSet({1000101, 1004101}, {{0, 1}, {0, 2}})
                         .biasSet({1000101, 1004101}, {{0, 1}, {0, 5}})
                         .slot();
    Plot source;
    source.setType(PlotTypeXY);
    source.addLevel(slot, QStringLiteral("Vg = 0.6 V"));
    source.addLevel(slot, QStringLiteral("Vg = 1.5 V"));
    // Each level differs from the other and from a fresh level in some member, so a copy that
    // merely adds new levels on the same slot fails.
    source.levels[1].biasSet = 1;
    source.levels[1].symbolsOn = false;
    source.levels[0].linesOn = false;
    source.levels[1].text1 = QStringLiteral("t1");
    source.levels[1].text2 = QStringLiteral("t2");
    // Level details must be copied in both modes; they don't depend on the zoom argument.
    for (const bool withZoom : {false, true}) {
        Plot copy;
        copy.copyFrom(source, withZoom);
        ASSERT_EQ(copy.levelCount, 2);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const PlotLevel& a = source.levels[i];
            const PlotLevel& b = copy.levels[i];
            EXPECT_EQ(b.slot, a.slot);
            EXPECT_EQ(b.biasSet, a.biasSet);
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.symbolsOn, a.symbolsOn);
            EXPECT_EQ(b.linesOn, a.linesOn);
            EXPECT_EQ(b.text1, a.text1);
            EXPECT_EQ(b.text2, a.text2);
        }
    }
}

// Formulas are kept per plot in a table shared through the monitor, so copying a plot means adding
// entries under the copy's address. They are looked up by the bare file name mesh.str, although
// the slot's file has a directory.
TEST_F(PlotTest, CopyCarriesTheShiftFormulasOfMeshLevels)
{
    const int slot = SlotBuilder().file(QStringLiteral("/d/mesh.str")).slot();
    Plot source;
    source.setType(PlotTypeMesh);
    source.addLevel(slot, QString());
    CoordShiftTable& table = *fixture.plugin->monitor()->shiftTable;
    table.add(&source, QStringLiteral("mesh.str"), QStringLiteral("x+1"), QStringLiteral("y*2"));
    // A second entry for the same plot and file. The copy is to get one entry only, holding the
    // formulas of the first, x+1 and y*2.
    table.add(&source, QStringLiteral("mesh.str"), QStringLiteral("x+9"), QStringLiteral(""));
    Plot copy;
    copy.copyFrom(source, false);
    EXPECT_EQ(table.xFormula(&copy, QStringLiteral("mesh.str")), QStringLiteral("x+1"));
    EXPECT_EQ(table.yFormula(&copy, QStringLiteral("mesh.str")), QStringLiteral("y*2"));
    int entriesOfCopy = 0;
    // Adds 1 for each entry that belongs to the copy.
    for (const CoordShiftEntry& e : table.entries())
        entriesOfCopy += e.plot == &copy;
    EXPECT_EQ(entriesOfCopy, 1);
}

// Plots point at each other without owning each other, so destroying one must clear the cutline
// pointers, source pointers, mixed axis records and plot list that mention it.
TEST_F(PlotTest, ADestroyedPlotLeavesNoReferenceBehind)
{
    auto* mesh = new Plot();
    auto* section = new Plot();
    fixture.show(mesh);
    fixture.show(section);
    QtZpApp* monitor = fixture.plugin->monitor();
    // Links the two plots both ways: the mesh's cutline points to its section, and the section
    // names the mesh as its source.
    mesh->display.mesh.cutlines[0].plot = section;
    mesh->display.mesh.lines.cutlineCount = 1;
    section->display.xsection.source = mesh;
    section->display.xsection.sourceIndex = 0;
    // The section is both registered and queued, as these are separate records that each have to
    // be cleared.
    monitor->registerMixedAxis(section, 1, 0);
    monitor->queueMixedAxis(section);

    delete section->view; // the view owns the section
    EXPECT_EQ(mesh->display.mesh.cutlines[0].plot, nullptr);
    EXPECT_FALSE(monitor->hasMixedAxis(section));
    EXPECT_TRUE(monitor->pendingMixedAxis.empty());
    EXPECT_EQ(monitor->plots, (std::vector<Plot*>{mesh}));

    // This plot names the mesh as its source, but no cutline of the mesh points back to it.
    // Clearing the source therefore can't depend on following the mesh's cutlines.
    auto* other = new Plot();
    fixture.show(other);
    other->display.xsection.source = mesh;
    other->display.xsection.sourceIndex = 2;
    delete mesh->view;
    EXPECT_EQ(other->display.xsection.source, nullptr);
    // The index goes back to its default of -1 together with the pointer.
    EXPECT_EQ(other->display.xsection.sourceIndex, -1);
}

} // namespace
