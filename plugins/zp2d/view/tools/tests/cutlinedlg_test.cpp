/*
 * Drives the cutline dialog, its movie and shift panels and the installation of the view tools.
 * The fixture makes a dialog whose select-view hook notes views in madeCurrent; a test shows mesh
 * or xy plots, attaches the dialog with setView, then feeds it mouse events, keys, button clicks
 * or direct cut calls. Results are read from the manager's view list, the cutlines stored in the
 * mesh plot, the movie windows and the recorded messages. The select-view hook, the tool makers
 * and interfacePathVariant are global state, so the tests set or clear them around their use.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/view/tools/cutlinemotion.h>
#include <zp2d/view/tools/labelsdlg.h>
#include <zp2d/graphics/render/meshlayers.h>
#include <zp2d/dialogs/movie/moviedlg.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/tools/viewtools.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/main/zp2dplugin.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <framework/journal/journal.h>
#include <zp2d/main/qtzpapp.h>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Zp2d;

namespace {

// The size given to the mesh plots. Rows run from 0 to kHeight - 1, so a point with y = kHeight is
// already off the image, which the drag test relies on.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The left button is passed both as the button and as the held buttons, for moves and releases
// too, so one helper serves a whole drag.
QMouseEvent mouse(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QMouseEvent(type, at, Qt::LeftButton, Qt::LeftButton, modifiers);
}

// Views and plots are made through the plug-in fixture, while the dialog is made and deleted by
// hand. TearDown runs before the members are destroyed, so the dialog goes while its parent widget
// and the shown views still exist.
class CutlineDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slots are global and outlive a test, so they are emptied before the first mesh is made.
        Zp2dTest::freeAllSlots();
        installMovieTool(); // the program's movie window, as its start-up provides it
        dialog = new CutlineDlg(&parent);
        // The hook is shared by the whole program and the lambda holds the address of this fixture
        // object. TearDown must therefore clear it before the object goes, or a later cut would
        // write into a dead vector.
        CutlineDlg::selectViewHook() = [this](Zp5d::CView* v) { madeCurrent.push_back(v); };
    }
    void TearDown() override
    {
        CutlineDlg::selectViewHook() = nullptr;
        // A QWidget takes itself out of its parent's child list when deleted, so parent does not
        // delete the dialog a second time.
        delete dialog;
    }

    // Shows a selected mesh view over the given slot, or over a new square when slot is negative;
    // 0 counts as a real slot. Selection matters because makeSingleCut works on the selected mesh
    // views, not just on the attached one.
    Zp2dTest::FakeView* meshView(int slot = -1)
    {
        auto* plot = new Plot();
        plot->setType(PlotTypeMesh);
        plot->addLevel(slot >= 0 ? slot : ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
        plot->display.mesh.contours[0].quantity = ToolsTest::kLinear;
        // The size is set before transformData and stays fixed, so that device() can later turn
        // world points into pixels of a known 400 x 300 image.
        plot->width = kWidth;
        plot->height = kHeight;
        plot->transformData();
        Zp2dTest::FakeView* v = fixture.show(plot);
        v->setSelected(true);
        return v;
    }
    // A selected view that has no mesh. It shows that a cut passes over other plot types without a
    // message and still gives them their selection back.
    Zp2dTest::FakeView* xyView()
    {
        auto* plot = new Plot();
        plot->setType(PlotTypeXY);
        Zp2dTest::FakeView* v = fixture.show(plot);
        v->setSelected(true);
        return v;
    }
    // Counts the source views together with the cross-sections opened from them. New views go to
    // the end of the list, so with one mesh shown the first cut is at index 1.
    int viewCount() const { return int(fixture.manager.list.size()); }
    // The device point of a world point of the view's plot.
    static QPointF device(const CView* v, QPointF world)
    {
        const Plot& p = *v->plot();
        WorldPoint lo, hi, scale;
        p.worldLimits(&lo, &hi, &scale, 0, 0, false);
        const Plot::Area a = p.plotArea();
        // Linear mapping from the world limits to the plot area. For limits 0 to 1, x = 0.25 lands
        // a quarter of the way from the left edge to the right one.
        const double x = a.left + (world.x() - lo.x) / (hi.x - lo.x) * (a.right - a.left);
        // Device y grows downward, so lo.y maps to the bottom edge and larger world values are
        // subtracted from it.
        const double y = a.bottom - (world.y() - lo.y) / (hi.y - lo.y) * (a.bottom - a.top);
        return QPointF(x, y);
    }

    // Members are destroyed in reverse order, so the fixture outlives the message recorder and the
    // parent widget declared after it.
    Zp2dTest::PluginFixture fixture;
    Zp2dTest::MessageRecorder messages;
    QWidget parent;
    CutlineDlg* dialog = nullptr;
    // The views handed to the select-view hook, in call order. An empty vector means that the
    // operation ended before it reached the hook.
    std::vector<Zp5d::CView*> madeCurrent;
};

TEST_F(CutlineDlgTest, EachSelectedMeshGetsACrossSectionAndTheSelectionComesBack)
{
    Zp2dTest::FakeView* a = meshView();
    Zp2dTest::FakeView* b = xyView();
    Zp2dTest::FakeView* c = meshView();
    dialog->setView(a);
    EXPECT_TRUE(dialog->attached());
    dialog->makeSingleCut({0.0, 0.25}, {1.0, 0.25}, true);
    // Three views were shown and two of them are meshes, so 3 + 2 = 5; the xy view gets no
    // cross-section.
    ASSERT_EQ(viewCount(), 5);
    // Indices 0 to 2 are the shown views, so the new cross-sections are at 3 and 4.
    for (int i = 3; i < 5; ++i) {
        auto* made = dynamic_cast<CView*>(fixture.manager.list[size_t(i)]);
        ASSERT_TRUE(made && made->plot());
        EXPECT_EQ(made->plot()->type, PlotTypeXSection);
        EXPECT_EQ(made->plot()->display.xsection.cutKind, Horizontal);
        EXPECT_EQ(made->plot()->view, made);
        // The new views stay unselected, otherwise the next cut would start from a different
        // selection than the user made.
        EXPECT_FALSE(made->isSelected());
        EXPECT_TRUE(made->journal()->isRecording());
    }
    EXPECT_EQ(storedCutlineCount(*a->plot()), 1);
    EXPECT_EQ(storedCutlineCount(*c->plot()), 1);
    // The links run both ways: the mesh's record points to the child plot, and the child's source
    // points back to the mesh.
    EXPECT_EQ(a->plot()->display.mesh.cutlines[0].plot->display.xsection.source, a->plot());
    EXPECT_TRUE(a->isSelected() && b->isSelected() && c->isSelected());
    // Two meshes were cut but the hook ran once, with the attached view and not with a new one.
    ASSERT_EQ(madeCurrent.size(), 1u);
    EXPECT_EQ(madeCurrent[0], a);
    const std::vector<Plot*>& plots = fixture.plugin->monitor()->plots;
    // The cross-sections must also be in the plug-in's plot list, which holds the source plots as
    // well; hence the count by type.
    EXPECT_EQ(std::count_if(plots.begin(), plots.end(), [](Plot* p) { return p->type == PlotTypeXSection; }), 2);
}

TEST_F(CutlineDlgTest, DragThresholdsAndALeftImageMakeNoCut)
{
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    dialog->setKind(Horizontal);
    const QPointF from = device(v, {0.24, 0.3}); // 11 px cross the edge at x = 0.25
    // One press, the moves in order, and a release at the last move; made is the number of views
    // the drag should add.
    struct Case {
        std::vector<QPointF> moves;
        int made;
    };
    // A move of 10 px in x and y makes no cut although its diagonal is about 14 px, while 11 px
    // along x does. Leaving the image, at x = -3 or at y = kHeight, cancels the drag even when it
    // comes back inside. The last row shows that a cancelled drag does not spoil the next press.
    const Case cases[] = {
        {{from + QPointF(10, 10)}, 0},
        {{from + QPointF(11, 0)}, 1},
        {{from + QPointF(60, 0), QPointF(-3, from.y()), from + QPointF(80, 0)}, 0},
        {{from + QPointF(60, 0), QPointF(from.x() + 60, kHeight), from + QPointF(80, 0)}, 0},
        {{from + QPointF(80, 0)}, 1},
    };
    // Starts at 1 for the mesh view itself and grows over the cases: 1, 2, 2, 2, 3.
    int expected = 1;
    for (const Case& c : cases) {
        QMouseEvent press = mouse(QEvent::MouseButtonPress, from);
        dialog->mousePress(&press, v);
        for (QPointF m : c.moves) {
            QMouseEvent move = mouse(QEvent::MouseMove, m);
            dialog->mouseMove(&move);
        }
        QMouseEvent release = mouse(QEvent::MouseButtonRelease, c.moves.back());
        dialog->mouseRelease(&release);
        // A new Qt event starts out accepted, so this holds only if the dialog ignored the release
        // explicitly. That must be so whether or not a cut was made.
        EXPECT_FALSE(release.isAccepted());
        expected += c.made;
        EXPECT_EQ(viewCount(), expected);
    }
    // The horizontal kind kept the start's y: the last cut is horizontal.
    EXPECT_NEAR(dialog->end().y(), dialog->start().y(), 1e-12);
    // The start went from world to device and back, so it is compared with a tolerance and not
    // exactly.
    EXPECT_NEAR(dialog->start().x(), 0.24, 0.01);
}

TEST_F(CutlineDlgTest, TwentySixthCutlineOpensItsViewWithoutARecord)
{
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    // Runs one time more than there are records. With 25 records the last x is 0.01 + 0.03 * 25 =
    // 0.76, still on the mesh, so no cut is lost for missing it.
    for (int i = 0; i < kCutlineCount + 1; ++i)
        dialog->makeSingleCut({0.01 + 0.03 * i, 0.0}, {0.01 + 0.03 * i, 1.0}, true);
    // The mesh view plus a view for each cut, the surplus one included. A full record table costs
    // that cut its record and brings one message, but not its view.
    EXPECT_EQ(viewCount(), 1 + kCutlineCount + 1);
    EXPECT_EQ(storedCutlineCount(*v->plot()), kCutlineCount);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("maximum number of cutlines")));
}

TEST_F(CutlineDlgTest, ZigZagPointsCutOnReturnAndShiftDropsTheLast)
{
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    dialog->setKind(ZigZag);
    // Presses and releases at the same point, so that no drag arises and the click counts as a
    // picked point.
    auto press = [&](QPointF world, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QMouseEvent e = mouse(QEvent::MouseButtonPress, device(v, world), m);
        dialog->mousePress(&e, v);
        QMouseEvent r = mouse(QEvent::MouseButtonRelease, device(v, world), m);
        dialog->mouseRelease(&r);
    };
    press({0.1, 0.1});
    // One point makes no segment: nothing is cut, and the point stays so that the path can be
    // continued.
    dialog->cutZigZag();
    EXPECT_EQ(viewCount(), 1);
    EXPECT_EQ(dialog->path().count(), 1);
    press({0.9, 0.2});
    press({0.5, 0.5});
    // With Shift the position is not used. The press takes the last point off the path, so three
    // points become two.
    press({0.0, 0.0}, Qt::ShiftModifier);
    EXPECT_EQ(dialog->path().count(), 2);
    // The path is now (0.1, 0.1), (0.9, 0.2), (0.4, 0.9): three points and therefore the two
    // segments checked below.
    press({0.4, 0.9});
    dialog->cutZigZag();
    ASSERT_EQ(viewCount(), 2);
    // A successful cut empties the path, unlike the attempt with a single point above.
    EXPECT_EQ(dialog->path().count(), 0);
    const Plot* made = dynamic_cast<CView*>(fixture.manager.list[1])->plot();
    EXPECT_EQ(made->display.xsection.segmentCount, 2);
    EXPECT_EQ(made->display.xsection.cutKind, ZigZag);
    const Cutline& stored = v->plot()->display.mesh.cutlines[0];
    // A stored cutline keeps one start for each segment, not one for each point: two starts for
    // three points.
    EXPECT_EQ(cutlineStarts(stored).size(), 2u);

    // Hiding lets go of the view and drops the points taken on it.
    press({0.3, 0.3});
    EXPECT_EQ(dialog->path().count(), 1);
    // Qt sends no hide event to a widget that is already hidden, so the dialog is shown first.
    dialog->show();
    dialog->hide();
    EXPECT_FALSE(dialog->attached());
    EXPECT_EQ(dialog->path().count(), 0);
    // Pressed while detached: the point must not turn up once the view is attached again.
    press({0.3, 0.3});
    dialog->setView(v);
    EXPECT_EQ(dialog->path().count(), 0);
    // The kind does not survive either: ZigZag was set above, and after hiding and attaching again
    // it is Vertical.
    EXPECT_EQ(dialog->kind(), Vertical);
}

TEST_F(CutlineDlgTest, APlotWithoutQuantitiesStopsTheWholeOperation)
{
    Zp2dTest::FakeView* full = meshView();
    // One triangle in one region and no quantity at all, which is what makes the cut stop with an
    // error.
    Zp2dTest::SlotBuilder bare;
    bare.points({{0, 0}, {1, 0}, {0, 1}}).region(1).triangle(0, 1, 2, 0);
    Zp2dTest::FakeView* empty = meshView(bare.slot());
    // The views are taken in the order shown: full, empty, later. The mesh after the failing one
    // tells whether the whole operation stops or just that plot is skipped.
    Zp2dTest::FakeView* later = meshView();
    dialog->setView(full);
    dialog->makeSingleCut({0.0, 0.25}, {1.0, 0.25}, true);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_EQ(messages.lines[0], QStringLiteral("BOX critical: Cutline Error | Plot contains no quantities!"));
    EXPECT_EQ(viewCount(), 4); // the first view was cut; the stop came before the third
    // The later mesh could have been cut, so a count of 0 means that the loop was left and not
    // continued.
    EXPECT_EQ(storedCutlineCount(*later->plot()), 0);
    // The hook is called at the end of a complete operation, so an error leaves it uncalled even
    // though one view was made.
    EXPECT_TRUE(madeCurrent.empty());
    (void)empty;
}

TEST_F(CutlineDlgTest, SetFileEntriesNeedTheirView)
{
    // Without an attached view makeSingleCut does nothing, and cutFromCommand does the same for a
    // null view; neither may open a view or call the hook.
    dialog->makeSingleCut({0.0, 0.25}, {1.0, 0.25}, true);
    dialog->cutFromCommand(nullptr, {0.0, 0.25}, {1.0, 0.25});
    EXPECT_EQ(viewCount(), 0);
    EXPECT_TRUE(madeCurrent.empty());

    Zp2dTest::FakeView* v = meshView();
    // cutFromCommand works on the view it is given. It needs neither a selection nor setView, so
    // the view is deselected to prove it.
    v->setSelected(false);
    dialog->cutFromCommand(v, {0.5, 0.0}, {0.5, 1.0});
    EXPECT_EQ(viewCount(), 2);
    EXPECT_EQ(storedCutlineCount(*v->plot()), 1);
    // No kind was passed in: start and end share x = 0.5, which makes the cut Vertical.
    EXPECT_EQ(dynamic_cast<CView*>(fixture.manager.list[1])->plot()->display.xsection.cutKind, Vertical);
    ASSERT_EQ(madeCurrent.size(), 1u);
    EXPECT_EQ(madeCurrent[0], v);
}

TEST_F(CutlineDlgTest, KeyboardKindAsksAndTakesNoMouse)
{
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    // The dialog takes the mouse in its drawing kinds and gives it up once the ends are typed in.
    EXPECT_TRUE(dialog->takesMouse());
    dialog->mpKeyboard->click();
    EXPECT_EQ(dialog->kind(), KeyboardEntry);
    EXPECT_FALSE(dialog->takesMouse());
    EXPECT_TRUE(dialog->mpCreate->isEnabled());
    dialog->mpStartX->setText(QStringLiteral("0"));
    dialog->mpStartY->setText(QStringLiteral("0.25"));
    dialog->mpEndX->setText(QStringLiteral("1"));
    // Text that is no number reads as 0, so the question below shows (1, 0) as the end and still
    // no error is raised.
    dialog->mpEndY->setText(QStringLiteral("abc"));
    // The answers are used up in order: the first click on Create is refused and makes no view,
    // the second is confirmed and makes one.
    messages.answers = {false, true};
    dialog->mpCreate->click();
    EXPECT_EQ(viewCount(), 1);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_EQ(messages.lines[0],
              QStringLiteral("BOX question: Zephrane Information | Confirm creation of cutline:\nfrom (0, 0.25) to (1, 0)"));
    dialog->mpCreate->click();
    EXPECT_EQ(viewCount(), 2);
    // Create belongs to keyboard entry, so choosing another kind disables it again.
    dialog->mpVertical->click();
    EXPECT_FALSE(dialog->mpCreate->isEnabled());
}

TEST_F(CutlineDlgTest, PanelTogglesSwitchPagesAndTexts)
{
    dialog->mpMovie->click();
    EXPECT_TRUE(dialog->moviePanelShown());
    EXPECT_EQ(dialog->mpMovie->text(), QStringLiteral("Make Movie <<<"));
    // Both panels share one widget stack, so opening the shift panel closes the movie panel. The
    // arrows in both button texts have to follow.
    dialog->mpMove->click();
    EXPECT_TRUE(dialog->shiftPanelShown());
    EXPECT_FALSE(dialog->moviePanelShown());
    EXPECT_EQ(dialog->mpMove->text(), QStringLiteral("Shift Position <<<"));
    EXPECT_EQ(dialog->mpMovie->text(), QStringLiteral("Make Movie >>>"));
    EXPECT_EQ(dialog->extension->mpWidgetStack->currentIndex(), 1);
    dialog->mpMove->click();
    EXPECT_FALSE(dialog->shiftPanelShown());
    EXPECT_EQ(dialog->mpMove->text(), QStringLiteral("Shift Position >>>"));
    // The start values of the panel fields; the movie tests set their own step and count before
    // they press Create.
    EXPECT_EQ(dialog->extension->mpStepSize->text(), QStringLiteral("0.01"));
    EXPECT_EQ(dialog->extension->mpNumSteps->value(), 10);
}

TEST_F(CutlineDlgTest, MovieAndShiftButtonsActOnTheSelectedCutline)
{
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    dialog->makeSingleCut({0.2, 0.0}, {0.2, 1.0}, true);
    dialog->extension->mpStepSize->setText(QStringLiteral("0.3"));
    dialog->extension->mpNumSteps->setValue(3);
    dialog->extension->mpCreate->click();
    auto* movie = dynamic_cast<MovieDlg*>(dialog->lastMovie.data());
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->frameCount(), 3);
    // Frame k starts at 0.2 + k * 0.3, so the third frame is at 0.8. The tolerance takes up the
    // rounding of the sum.
    EXPECT_NEAR(movie->frames()[2]->display.xsection.cutStart[0], 0.8, 1e-12);
    // The spin box counts from 1 and the records from 0: 3 means row 2, while just row 0 is
    // stored.
    dialog->mpCutNum->setValue(3);
    dialog->extension->mpCreate->click();
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("The requested cutline does not exist")));
    dialog->extension->mpRight->click(); // row 2 does not exist: nothing
    EXPECT_DOUBLE_EQ(cutlineStarts(v->plot()->display.mesh.cutlines[0])[0].x(), 0.2);
    dialog->mpCutNum->setValue(1);
    dialog->extension->mpDeltaX->setText(QStringLiteral("0.1"));
    dialog->extension->mpRight->click();
    // A step of 0.1 to the right takes the stored start from 0.2 to 0.3.
    EXPECT_DOUBLE_EQ(cutlineStarts(v->plot()->display.mesh.cutlines[0])[0].x(), 0.3);
    // Still the one message from the movie: a shift of a missing cutline is dropped silently.
    EXPECT_EQ(messages.lines.size(), 1);
}

} // namespace

namespace {

TEST_F(CutlineDlgTest, CreateOpensAMovieWindowWithOneFramePerStep)
{
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    dialog->makeSingleCut({0.2, 0.0}, {0.2, 1.0}, true);
    // Taken after the cut and before the movies, so that the difference at the end counts movie
    // frames alone.
    const int plotsBefore = int(fixture.plugin->monitor()->plots.size());
    // startX lists the x at which each expected frame starts; its length is also the expected
    // number of frames.
    struct Row {
        const char* step;
        std::vector<double> startX;
    };
    // With 0.5 the third step lies outside the mesh: no frame for it.
    const Row rows[] = {{"0.3", {0.2, 0.5, 0.8}}, {"0.5", {0.2, 0.7}}};
    // The first row compares with null, the second with the first row's window. That window stays
    // open, so its address cannot have been reused.
    MovieDlg* previous = nullptr;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        dialog->extension->mpStepSize->setText(QLatin1String(r.step));
        dialog->extension->mpNumSteps->setValue(3);
        dialog->extension->mpCreate->click();
        auto* movie = dynamic_cast<MovieDlg*>(dialog->lastMovie.data());
        ASSERT_TRUE(movie);
        EXPECT_NE(movie, previous); // a window per movie
        previous = movie;
        EXPECT_EQ(movie->parentWidget(), dialog);
        // The movie runs on frames handed to it and is tied to no view, so view() stays null.
        EXPECT_TRUE(movie->framesGiven());
        EXPECT_EQ(movie->view(), nullptr);
        EXPECT_TRUE(movie->isVisible());
        ASSERT_EQ(movie->frameCount(), int(r.startX.size()));
        for (size_t k = 0; k < r.startX.size(); ++k) {
            const Plot* frame = movie->frames()[k];
            EXPECT_NEAR(frame->display.xsection.cutStart[0], r.startX[k], 1e-12) << k;
            // The two flags as literal values; the motion tests compare the same flags with the
            // named constants, so a change of the constants shows up here.
            EXPECT_EQ(frame->flags[0], 3101);
            EXPECT_EQ(frame->flags[1], 50);
            // While a frame is being built its source is the mesh plot. The movie keeps its frames
            // without that link, so they do not point to a plot that may be closed first.
            EXPECT_EQ(frame->display.xsection.source, nullptr);
            EXPECT_GT(frame->levelCount, 0);
        }
        EXPECT_EQ(movie->currentFrame(), 0);
    }
    // The stored cutline stays where it was.
    EXPECT_DOUBLE_EQ(cutlineStarts(v->plot()->display.mesh.cutlines[0])[0].x(), 0.2);
    // The movie moves copies of the end points. It neither shifts the stored record nor adds one
    // for a frame.
    EXPECT_EQ(storedCutlineCount(*v->plot()), 1);
    // Closing a movie frees its frames; the mesh plot's records are untouched.
    previous->mpOk->click();
    EXPECT_EQ(previous->frameCount(), 0);
    // The second movie's two frames are gone and the first movie's three remain, because closing a
    // window frees just its own frames.
    EXPECT_EQ(int(fixture.plugin->monitor()->plots.size()), plotsBefore + 3);
    EXPECT_EQ(storedCutlineCount(*v->plot()), 1);
}

TEST_F(CutlineDlgTest, InterfacePicksSearchCycleAndCut)
{
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    dialog->mpIFace->click();
    // A global counter that picks among the possible paths. It is reset so that the checks below
    // do not depend on an earlier test.
    interfacePathVariant = 0;
    auto press = [&](QPointF world, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QMouseEvent e = mouse(QEvent::MouseButtonPress, device(v, world), m);
        dialog->mousePress(&e, v);
    };
    // The pick snaps to the mesh: (0.1, 0.49) becomes the interface's end at (0, 0.5).
    press({0.1, 0.49});
    EXPECT_TRUE(dialog->firstPicked());
    EXPECT_EQ(dialog->firstPick(), QPointF(0.0, 0.5));
    // The second pick starts the path search, which moves the variant from 0 to 1.
    press({0.9, 0.51});
    EXPECT_EQ(dialog->secondPick(), QPointF(1.0, 0.5));
    const int firstCount = dialog->path().count();
    EXPECT_EQ(interfacePathVariant, 1);
    // Searching again between the same picks moves the variant to 2 and gives a path with another
    // number of points.
    dialog->nextInterfacePath();
    EXPECT_EQ(interfacePathVariant, 2);
    EXPECT_NE(dialog->path().count(), firstCount);
    // Shift drops the second pick and keeps the path.
    const int kept = dialog->path().count();
    press({0.5, 0.5}, Qt::ShiftModifier);
    EXPECT_FALSE(dialog->secondPicked());
    EXPECT_EQ(dialog->path().count(), kept);
    // The old path is still there, but with one pick it must not be cut.
    dialog->cutInterface(); // one pick: nothing
    EXPECT_EQ(viewCount(), 1);
    press({0.9, 0.51});
    // Steps through the variants until the path with five points comes up. The limit of four tries
    // keeps a failed search from looping for ever; the checks below then report it.
    for (int k = 0; k < 4 && dialog->path().count() != 5; ++k)
        dialog->nextInterfacePath();
    dialog->cutInterface();
    ASSERT_EQ(viewCount(), 2);
    const Plot* profile = dynamic_cast<CView*>(fixture.manager.list[1])->plot();
    EXPECT_EQ(profile->levelCount, 2);
    EXPECT_TRUE(profile->display.xsection.interfaceCut);
    EXPECT_EQ(storedCutlineCount(*v->plot()), 1);
    // Five points on the path give four segments and so four starts.
    EXPECT_EQ(cutlineStarts(v->plot()->display.mesh.cutlines[0]).size(), 4u);
    // The picks are cleared but the path stays, whereas a zig-zag cut empties its path.
    EXPECT_FALSE(dialog->firstPicked() || dialog->secondPicked());
    EXPECT_EQ(dialog->path().count(), 5); // still drawn
    ASSERT_FALSE(madeCurrent.empty());
    EXPECT_EQ(madeCurrent.back(), v);
    // The movie refuses an interface cutline; so does the shift.
    dialog->mpMovie->click();
    dialog->extension->mpCreate->click();
    // The shift refuses by message too, unlike the shift of a missing cutline, which says nothing.
    dialog->extension->mpUp->click();
    ASSERT_EQ(messages.lines.size(), 2);
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("no movie can be created")));
    EXPECT_TRUE(messages.lines[1].contains(QStringLiteral("cannot be shifted")));
}

TEST_F(CutlineDlgTest, ViewKeysReachTheToolOnlyWhileAttached)
{
    // Not attached: neither key is taken.
    EXPECT_FALSE(dialog->toolKey(Qt::Key_T));
    EXPECT_FALSE(dialog->toolKey(Qt::Key_Return));
    Zp2dTest::FakeView* v = meshView();
    dialog->setView(v);
    auto press = [&](QPointF world) {
        QMouseEvent e = mouse(QEvent::MouseButtonPress, device(v, world));
        dialog->mousePress(&e, v);
        QMouseEvent r = mouse(QEvent::MouseButtonRelease, device(v, world));
        dialog->mouseRelease(&r);
    };
    // Vertical kind: Return is taken and does nothing; T is left to the view.
    EXPECT_TRUE(dialog->toolKey(Qt::Key_Return));
    EXPECT_FALSE(dialog->toolKey(Qt::Key_T));
    EXPECT_EQ(viewCount(), 1);
    // Zig-zag: Return cuts the path.
    dialog->setKind(ZigZag);
    // Two points are enough for Return to cut: they make one segment.
    press({0.1, 0.1});
    press({0.9, 0.2});
    EXPECT_FALSE(dialog->toolKey(Qt::Key_T));
    EXPECT_TRUE(dialog->toolKey(Qt::Key_Return));
    EXPECT_EQ(viewCount(), 2);
    EXPECT_EQ(dialog->path().count(), 0);
    // Interface: T searches the next path, Return cuts along it.
    dialog->mpIFace->click();
    interfacePathVariant = 0;
    // Presses without releases: an interface pick is complete with the press, and the second one
    // also runs the search.
    QMouseEvent first = mouse(QEvent::MouseButtonPress, device(v, {0.1, 0.49}));
    dialog->mousePress(&first, v);
    QMouseEvent second = mouse(QEvent::MouseButtonPress, device(v, {0.9, 0.51}));
    dialog->mousePress(&second, v);
    EXPECT_EQ(interfacePathVariant, 1);
    EXPECT_TRUE(dialog->toolKey(Qt::Key_T));
    EXPECT_EQ(interfacePathVariant, 2);
    EXPECT_TRUE(dialog->toolKey(Qt::Key_Return));
    // The mesh view, the zig-zag cut and the interface cut.
    EXPECT_EQ(viewCount(), 3);
    EXPECT_FALSE(dialog->firstPicked());
    // Hidden: detached again.
    dialog->show();
    dialog->hide();
    // T was taken a moment ago in the interface kind, so a false here comes from hiding.
    EXPECT_FALSE(dialog->toolKey(Qt::Key_T));
}

} // namespace

namespace {

// Tool makers are registered globally, and a ToolMgr asks them for a dialog by kind. The test
// installs them, has one manager make the dialogs and clears the registrations again.
TEST(ViewTools, InstalledMakersGiveTheToolDialogs)
{
    Zp2d::installViewTools();
    Zp2d::installMovieTool(); // the movie dialog installs its own tool
    QWidget parent;
    Zp2d::ToolMgr manager(&parent);
    EXPECT_TRUE(dynamic_cast<Zp2d::CutlineDlg*>(manager.dialog(Zp2d::ToolCutline)));
    EXPECT_TRUE(manager.dialog(Zp2d::ToolLabels) && manager.toolOf(Zp2d::ToolLabels));
    for (int kind : {Zp2d::ToolRuler, Zp2d::ToolProbe, Zp2d::ToolIntegrate})
        EXPECT_TRUE(manager.makeDialog(kind) && manager.toolOf(kind)) << kind;
    EXPECT_TRUE(dynamic_cast<Zp2d::MovieDlg*>(manager.makeDialog(Zp2d::ToolMovie)));
    // installViewTools must set this hook as well, since without it the dialog has no way to make
    // a view current after a cut.
    EXPECT_TRUE(Zp2d::CutlineDlg::selectViewHook());
    Zp2d::CutlineDlg::selectViewHook() = nullptr;
    Zp2d::setElectrodeLabelsHook(nullptr);
    // An empty maker takes a kind out of use, so that later tests start without installed tools.
    for (int kind = Zp2d::kFirstToolKind; kind <= Zp2d::kLastToolKind; ++kind)
        Zp2d::setToolDialogMaker(kind, Zp2d::ToolDialogMaker());
}

TEST(ViewTools, TheElectrodeLabelsHookReselectsTheCurrentLabel)
{
    Zp2d::installViewTools();
    Zp2dTest::PluginFixture fixture;

    // The labels dialog attached to the plot's view shows its current label
    // again from the plot's grown list.
    auto* plot = new Zp2d::Plot();
    plot->setType(Zp2d::PlotTypeXY);
    Zp2dTest::FakeView* view = fixture.show(plot);
    // The plug-in's tool manager, made with the first view.
    Zp2d::ToolMgr* manager = Zp2d::ToolMgr::instance();
    ASSERT_TRUE(manager);
    auto* labels = dynamic_cast<Zp2d::LabelsDlg*>(manager->dialog(Zp2d::ToolLabels));
    ASSERT_TRUE(labels);
    for (const char* text : {"first", "second", "third"}) {
        Zp2d::ZPLabel label;
        label.text = QLatin1String(text);
        plot->addLabel(label);
    }
    labels->setView(view);
    // Index 1 is "second". The text is noted before the list is changed, to prove that the dialog
    // showed the old label first.
    ASSERT_TRUE(labels->selectLabel(view, 1));
    const QString shown = labels->mpLabel->text();
    // Changes a copy and assigns it back, so the plot's labels change without the dialog being
    // told; it learns of it when the hook runs.
    std::vector<Zp2d::ZPLabel> grown = plot->labels;
    grown[1].text = QStringLiteral("renamed");
    plot->labels = grown;
    // Setting a hook returns the one it replaces. The test thus gets the installed hook and
    // unregisters it in one step, then calls it by hand.
    Zp2d::ElectrodeLabelsHook hook = Zp2d::setElectrodeLabelsHook(nullptr);
    ASSERT_TRUE(hook);
    hook(*plot);
    EXPECT_EQ(labels->mpLabel->text(), QStringLiteral("renamed"));
    EXPECT_EQ(shown, QStringLiteral("second"));
    // Another view's plot: nothing.
    auto* other = new Zp2d::Plot();
    other->setType(Zp2d::PlotTypeXY);
    fixture.show(other);
    // Both plots now hold "again" at index 1. The dialog still shows "renamed", so any refresh
    // caused by the other plot would be visible.
    plot->labels[1].text = QStringLiteral("again");
    other->labels = plot->labels;
    other->labelCount = plot->labelCount;
    hook(*other);
    EXPECT_EQ(labels->mpLabel->text(), QStringLiteral("renamed"));
    // The dialog lets go of the view before the fixture that made it is destroyed.
    labels->setView(nullptr);
    Zp2d::CutlineDlg::selectViewHook() = nullptr;
    for (int kind = Zp2d::kFirstToolKind; kind <= Zp2d::kLastToolKind; ++kind)
        Zp2d::setToolDialogMaker(kind, Zp2d::ToolDialogMaker());
}

} // namespace
