// The movie tool: a movie that plays past its ends, keeps frames that are
// not snapshots, grows past its frame table or leaves the tool manager's
// state behind when it closes is what fails here.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/dialogs/movie/moviedlg.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/toolmgr.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;

struct MovieTest : ::testing::Test {
    PluginFixture fixture;
    QWidget parent;

    // A selected view showing an empty xy plot titled with the text.
    FakeView* selectedView(const QString& title)
    {
        auto* plot = new Plot();
        plot->setType(PlotTypeXY);
        plot->title = title;
        FakeView* view = fixture.show(plot);
        view->setSelected(true);
        return view;
    }
    static QStringList titles(const MovieDlg& movie)
    {
        QStringList out;
        for (const Plot* frame : movie.frames())
            out << frame->title;
        return out;
    }
};

TEST_F(MovieTest, ShowTakesSnapshotsOfTheSelectedViews)
{
    FakeView* a = selectedView("A");
    selectedView("B");
    selectedView("C");
    MovieDlg movie(&parent, a, false);
    EXPECT_EQ(movie.frameCount(), 0);
    EXPECT_EQ(movie.mpFrameNum->text(), QStringLiteral("Frame: 1"));
    movie.show();
    EXPECT_EQ(titles(movie), QStringList({"A", "B", "C"}));
    EXPECT_EQ(movie.currentFrame(), 0);
    EXPECT_EQ(movie.mpFrame->frameIndex(), 0);
    EXPECT_EQ(movie.mpFrameNum->text(), QStringLiteral("Frame 1"));
    for (const Plot* frame : movie.frames())
        EXPECT_FALSE(frame == a->plot());
    // Editing a plot later leaves the movie alone; the next show takes a new
    // snapshot of what is selected then.
    a->plot()->title = QStringLiteral("A2");
    EXPECT_EQ(movie.frames()[0]->title, QStringLiteral("A"));
    movie.hide();
    fixture.manager.list[1]->setSelected(false);
    movie.show();
    EXPECT_EQ(titles(movie), QStringList({"A2", "C"}));
}

TEST_F(MovieTest, PlayingStopsOrWrapsAtTheEnds)
{
    FakeView* a = selectedView("A");
    selectedView("B");
    selectedView("C");
    MovieDlg movie(&parent, a, false);
    movie.show();
    struct Row {
        bool repeat;
        QPushButton* play;
        int from;
        std::vector<int> ticks; // currentFrame after each tick
        bool runningAfter;
    };
    const Row rows[] = {
        {false, movie.mpPlayF, 0, {1, 2, 2}, false},
        {true, movie.mpPlayF, 1, {2, 0, 1}, true},
        {false, movie.mpPlayB, 0, {0}, false},
        {true, movie.mpPlayB, 0, {2, 1}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "repeat " << r.repeat << " from " << r.from);
        movie.mpRewind->click();
        for (int i = 0; i < r.from; ++i)
            movie.mpNextF->click();
        movie.mpRepeat->setChecked(r.repeat);
        r.play->click();
        EXPECT_TRUE(movie.timer()->isActive());
        for (size_t i = 0; i < r.ticks.size(); ++i) {
            if (!movie.timer()->isActive())
                break;
            movie.tick();
            EXPECT_EQ(movie.currentFrame(), r.ticks[i]) << "tick " << i;
        }
        EXPECT_EQ(movie.timer()->isActive(), r.runningAfter);
        EXPECT_EQ(movie.mpFrameNum->text(), QStringLiteral("Frame %1").arg(movie.currentFrame() + 1));
    }
    // Next on the last and previous on the first do nothing; a running clock
    // keeps running through them.
    movie.mpFF->click();
    EXPECT_EQ(movie.currentFrame(), 2);
    movie.mpPlayF->click();
    movie.mpNextF->click();
    EXPECT_EQ(movie.currentFrame(), 2);
    EXPECT_TRUE(movie.timer()->isActive());
    movie.mpRewind->click();
    EXPECT_FALSE(movie.timer()->isActive());
    movie.mpPrevF->click();
    EXPECT_EQ(movie.currentFrame(), 0);
    // The speed is read when a play button is pressed.
    movie.mpPlayF->click();
    EXPECT_EQ(movie.timer()->interval(), kMovieSpeedIntervals[kMovieDefaultSpeed]);
    movie.mpSpeed->setValue(6);
    EXPECT_EQ(movie.timer()->interval(), kMovieSpeedIntervals[kMovieDefaultSpeed]);
    movie.mpPlayB->click();
    EXPECT_EQ(movie.timer()->interval(), 300);
    movie.mpStop->click();
    EXPECT_FALSE(movie.timer()->isActive());
}

TEST_F(MovieTest, AnEmptyMovieNeverLeavesFrameZero)
{
    MovieDlg movie(&parent, nullptr, true);
    movie.show();
    for (QPushButton* b : {movie.mpPlayF, movie.mpNextF, movie.mpFF, movie.mpPrevF, movie.mpPlayB}) {
        b->click();
        movie.tick();
        EXPECT_EQ(movie.currentFrame(), 0);
    }
    EXPECT_EQ(movie.mpFrameNum->text(), QStringLiteral("Frame: 1"));
}

TEST_F(MovieTest, TheFrameTableHoldsAtMostItsLimit)
{
    Zp2dTest::MessageRecorder boxes;
    Plot plot;
    plot.setType(PlotTypeXY);
    MovieDlg movie(&parent, nullptr, true);
    for (int i = 0; i < kMaxMovieFrames + 2; ++i)
        movie.addFrame(plot);
    EXPECT_EQ(movie.frameCount(), kMaxMovieFrames);
    ASSERT_EQ(boxes.lines.size(), 2);
    EXPECT_TRUE(boxes.lines[0].contains(QStringLiteral("Zephrane Information")));
    EXPECT_TRUE(boxes.lines[0].contains(QStringLiteral("Maximum number of movie plots exceeded.")));
    // OK empties the movie and hides it; given frames stay until then.
    movie.show();
    EXPECT_EQ(movie.frameCount(), kMaxMovieFrames);
    movie.mpOk->click();
    EXPECT_EQ(movie.frameCount(), 0);
    EXPECT_FALSE(movie.isVisible());
}

TEST_F(MovieTest, TheFrameWidgetDrawsTheCurrentFrame)
{
    FakeView* a = selectedView("A");
    MovieDlg movie(&parent, a, false);
    movie.show();
    const QImage drawn = movie.mpFrame->grab().toImage();
    movie.mpFrame->setFrameIndex(-1);
    const QImage blank = movie.mpFrame->grab().toImage();
    ASSERT_EQ(drawn.size(), movie.mpFrame->size());
    ASSERT_EQ(blank.size(), drawn.size());
    // The plot's frame line runs along the top edge of its area.
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            differing += drawn.pixel(x, y) != blank.pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 0);
    // The frame laid out for the widget's size, and the source untouched.
    movie.mpFrame->setFrameIndex(0);
    movie.resize(600, 600);
    movie.showFrame(0);
    EXPECT_EQ(movie.frames()[0]->width, movie.mpFrame->width());
    EXPECT_EQ(movie.frames()[0]->height, movie.mpFrame->height());
}

TEST_F(MovieTest, TheToolManagersMovieToolEndsWhenClosed)
{
    installMovieTool();
    FakeView* a = selectedView("A");
    selectedView("B");
    ToolMgr tools(&parent);
    tools.openTool(a, ToolMovie);
    auto* movie = dynamic_cast<MovieDlg*>(tools.dialog(ToolMovie));
    ASSERT_TRUE(movie);
    EXPECT_FALSE(movie->framesGiven());
    EXPECT_EQ(movie->view(), a);
    EXPECT_EQ(movie->frameCount(), 2);
    EXPECT_EQ(tools.kind, ToolMovie);
    movie->mpOk->click();
    EXPECT_EQ(tools.kind, ToolNone);
    EXPECT_FALSE(tools.isOpen);
    EXPECT_EQ(tools.tool, nullptr);
    // A cutline movie going away leaves the open tool alone.
    tools.openTool(a, ToolRuler);
    MovieDlg cutlineMovie(&parent, nullptr, true);
    cutlineMovie.show();
    cutlineMovie.hide();
    EXPECT_EQ(tools.kind, ToolRuler);
    EXPECT_TRUE(tools.isOpen);
    setToolDialogMaker(ToolMovie, ToolDialogMaker());
}

TEST_F(MovieTest, FramesOutliveTheirSourceAndItsDataSets)
{
    Zp2dTest::freeAllSlots();
    Zp2dTest::SlotBuilder data;
    FakeView* a = selectedView("A");
    a->plot()->addLevel(data.slot(), QStringLiteral("a.dat"));
    ASSERT_EQ(a->plot()->levelCount, 1);
    auto movie = std::make_unique<MovieDlg>(&parent, a, false);
    movie->show();
    ASSERT_EQ(movie->frameCount(), 1);
    const Plot* frame = movie->frames()[0];
    EXPECT_EQ(frame->levels[0].slot, data.slot());
    // The source lets its levels go: the frame still holds the data set.
    a->plot()->removeAllLevels();
    EXPECT_NE(ktf_slot(data.slot()), nullptr);
    // The movie goes: its frame leaves the plug-in's plots and frees the set.
    movie.reset();
    auto& plots = fixture.plugin->monitor()->plots;
    EXPECT_EQ(std::find(plots.begin(), plots.end(), frame), plots.end());
    EXPECT_EQ(ktf_slot(data.slot()), nullptr);
}

} // namespace
