/*
 * Checks CViewManager from outside: its tile geometry, which view is current or selected, where
 * input events land, the thumbnails dock and the composed image. The static geometry functions are
 * called directly, while the other tests run on a fixture that puts a 400 by 200 manager into a
 * window that is not shown. Views are opened through the fixture, which owns them, and mouse
 * events are sent straight to the manager, so results can be read on the next line. The
 * arrangement is a preference outside the manager; after changing it directly, a test must call
 * layoutViews() before it relies on tile positions.
 */
#include <framework/views/tests/testviews.h>

#include <framework/views/thumbsdockwidget.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewmanagerhost.h>
#include <framework/views/viewsettings.h>

#include <framework/settings/settings.h>

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace Zp5d;
using ZpTest::View2D;
using ZpTest::View3D;

namespace {

// Stands in for the application around the manager. It counts the calls a test wants to see and
// keeps the last list of status widgets.
struct HostStub : CViewManagerHost {
    void setStatusWidgets(const QList<QWidget*>& widgets) override { statusWidgets = widgets; }
    void updateActions() override { ++actionUpdates; }
    void clearObjectBrowser() override { ++browserClears; }
    // Counts the call and returns true even for null arguments, so a true result at the manager
    // shows that the request was passed on to the host.
    bool openStructure(KDBStructure*, const CommandLineRequest*) override { return ++opens > 0; }
    QDialog* createFileInfoDialog(QWidget*, const std::vector<QWidget*>&, int) override { return nullptr; }
    bool glInfoRequested() const override { return false; }
    QList<QWidget*> statusWidgets;
    int actionUpdates = 0;
    int browserClears = 0;
    int opens = 0;
};

TEST(ViewLayout, GridsOfTheFourArrangements)
{
    using R = std::vector<QRect>;
    struct Case {
        int arrangement, count;
        R rects;
    };
    // Sizes are whole pixels and the last row or column takes the remainder: 700 / 3 gives 233,
    // 233 and 234, and 1000 / 3 gives 333, 333 and 334. Five views need a grid of six cells,
    // filled row by row, and the last cell stays empty instead of the fifth view growing into it.
    const Case cases[] = {
        {2, 3, R{{0, 0, 1000, 233}, {0, 233, 1000, 233}, {0, 466, 1000, 234}}},
        {3, 3, R{{0, 0, 333, 700}, {333, 0, 333, 700}, {666, 0, 334, 700}}},
        {2, 5, R{{0, 0, 500, 233}, {500, 0, 500, 233}, {0, 233, 500, 233}, {500, 233, 500, 233}, {0, 466, 500, 234}}},
        {3, 5, R{{0, 0, 333, 350}, {333, 0, 333, 350}, {666, 0, 334, 350}, {0, 350, 333, 350}, {333, 350, 333, 350}}},
        {2, 2, R{{0, 0, 1000, 350}, {0, 350, 1000, 350}}},
        {3, 2, R{{0, 0, 500, 700}, {500, 0, 500, 700}}},
        {7, 2, R{{0, 0, 500, 700}, {500, 0, 500, 700}}}, // unknown values tile vertically
        {0, 2, R{{0, 0, 1000, 700}, {0, 0, 1000, 700}}},
        {1, 1, R{{0, 0, 1000, 700}}},
        {2, 1, R{{0, 0, 1000, 700}}},
        {3, 1, R{{0, 0, 1000, 700}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CViewManager::layoutRects(c.arrangement, c.count, 1000, 700), c.rects) << c.arrangement << "/" << c.count;
    // No views must give an empty list, not one rectangle covering the whole area.
    EXPECT_TRUE(CViewManager::layoutRects(3, 0, 1000, 700).empty());
}

TEST(ViewLayout, CompositeGridsAndThumbnailSizes)
{
    // The pair is columns, then rows. Arrangement 0 stacks views on screen, but here it spreads
    // them out: three views become three columns in one row.
    EXPECT_EQ(CViewManager::composeGrid(2, 3), qMakePair(1, 3));
    EXPECT_EQ(CViewManager::composeGrid(0, 3), qMakePair(3, 1));
    EXPECT_EQ(CViewManager::composeGrid(1, 5), qMakePair(3, 2));
    // A value outside 0 to 3 composes like Tile Vertically, as it lays out.
    EXPECT_EQ(CViewManager::composeGrid(4, 5), qMakePair(3, 2));
    EXPECT_EQ(CViewManager::composeGrid(-1, 2), qMakePair(2, 1));
    EXPECT_EQ(CViewManager::composeGrid(7, 1), qMakePair(1, 1));
    // The longer side becomes 128 and the other keeps the proportion: 128 * 200 / 300 is 85.33, so
    // 85.
    EXPECT_EQ(CViewManager::thumbnailSize(300, 200), QSize(128, 85));
    EXPECT_EQ(CViewManager::thumbnailSize(200, 300), QSize(85, 128));
    EXPECT_EQ(CViewManager::thumbnailSize(300, 300), QSize(128, 128));
    // 128 / (300 / 170) is 72.53: rounded, not cut to 72.
    EXPECT_EQ(CViewManager::thumbnailSize(300, 170), QSize(128, 73));
    EXPECT_EQ(CViewManager::thumbnailSize(170, 300), QSize(73, 128));
}

class ViewManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::createAll();
        // The preference is set for each test, so that an arrangement chosen by an earlier one
        // does not carry over.
        setViewArrangement(3);
        manager = new CViewManager(&window, &host);
        window.setCentralWidget(manager);
        // With arrangement 3, two views get tiles of 200 by 200 with the second starting at x =
        // 200. The mouse positions in the tests below depend on this size.
        manager->resize(400, 200);
    }
    // Runs after the test body has returned. Removing views can change the current view, so a
    // callback that still held references to the test's locals would write to dead variables.
    void TearDown() override
    {
        manager->setCurrentViewChangedCallback({}); // tests hand it their locals
        views.clear(); // before the manager: each view leaves it first
        // takeCentralWidget() hands ownership to the caller, hence the delete. Left in the window,
        // the manager would be destroyed after the host it points to, because members go in
        // reverse order of declaration.
        delete window.takeCentralWidget();
    }

    // Opens a view of type V and returns a pointer that stays valid until close() or TearDown().
    // The deleter takes the view out of the manager before deleting it, so erasing the entry in
    // the list is all that closing needs.
    template <class V = View3D>
    V* open()
    {
        auto* view = new V(manager, 0, 0);
        views.emplace_back(view, [this](Zp5d::CView* v) {
            manager->removeView(v);
            delete v;
        });
        manager->addView(view);
        return view;
    }
    // Erasing the entry runs the deleter from open(). The loop must end there, since the erase
    // invalidates the iterator; a view not in the list is ignored.
    void close(Zp5d::CView* view)
    {
        for (auto it = views.begin(); it != views.end(); ++it) {
            if (it->get() == view) {
                views.erase(it);
                return;
            }
        }
    }
    // Sends a left-button event at a position in the manager's own pixels, which may lie outside
    // it. For a release the set of held buttons is empty, because Qt reports the state after the
    // event.
    void send(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, manager->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QApplication::sendEvent(manager, &event);
    }
    // Flags stand in the order the views were opened. After a close() the later ones move up by
    // one.
    std::vector<bool> selection() const
    {
        std::vector<bool> flags;
        for (auto& v : views)
            flags.push_back(v->isSelected());
        return flags;
    }

    QMainWindow window;
    HostStub host;
    CViewManager* manager = nullptr;
    std::vector<std::unique_ptr<Zp5d::CView, std::function<void(Zp5d::CView*)>>> views;
};

TEST_F(ViewManagerTest, AddingMakesTheViewCurrentAndOnlySelected)
{
    int changes = 0;
    manager->setCurrentViewChangedCallback([&] { ++changes; });
    View3D* a = open();
    EXPECT_EQ(manager->currentView(), a);
    EXPECT_TRUE(a->isSelected()); // lone view
    View2D* b = open<View2D>();
    EXPECT_EQ(manager->currentView(), b);
    // Asking for a type gives the current view if it has that type, and does not search for
    // another: a 3D view is open here, yet the answer for 3D is null.
    EXPECT_EQ(manager->currentView(ViewType2D), b);
    EXPECT_EQ(manager->currentView(ViewType3D), nullptr);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true}));
    // Only a lower bound is set for callbacks and action updates, while the object browser must be
    // cleared exactly once per added view.
    EXPECT_GE(changes, 2);
    EXPECT_GE(host.actionUpdates, 2);
    EXPECT_EQ(host.browserClears, 2);
    EXPECT_EQ(manager->thumbsDock()->listWidget()->currentItem(), b->thumbnailItem());

    std::vector<CView*> out{nullptr};
    // With a type given, matches are appended: the null already in the list stays in front.
    manager->views(out, ViewType3D);
    EXPECT_EQ(out, (std::vector<CView*>{nullptr, a}));
    // Type 0 means all views and replaces what the list held, so the null and the first a are
    // gone.
    manager->views(out, 0);
    EXPECT_EQ(out, (std::vector<CView*>{a, b}));
    out.clear();
    // The selected view is the 2D one, so filtering for 3D leaves nothing.
    manager->selectedViews(out, ViewType3D);
    EXPECT_TRUE(out.empty());

    manager->selectAll();
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(a->isDirty());
    manager->invalidateViews();
    EXPECT_EQ(a->invalidations, 1);
    EXPECT_TRUE(manager->openStructure(nullptr, nullptr));
}

TEST_F(ViewManagerTest, RemovingPicksTheNextCurrentAndBringsBackTheWelcomeView)
{
    View3D* a = open();
    View3D* b = open();
    View3D* c = open();
    manager->selectView(b);
    close(b);
    EXPECT_EQ(manager->currentView(), c); // the last remaining view
    // Closing a view that is not current must leave the current one alone.
    manager->selectView(a);
    close(c);
    EXPECT_EQ(manager->currentView(), a);
    close(a);
    EXPECT_TRUE(manager->isWelcomeOnly());
    // The welcome view is on show but does not count as a current view.
    EXPECT_EQ(manager->currentView(), nullptr);
    EXPECT_TRUE(host.statusWidgets.isEmpty());
    ASSERT_EQ(manager->thumbsDock()->listWidget()->count(), 1);

    // The first real view replaces the welcome view.
    View3D* d = open();
    EXPECT_EQ(manager->views(), (std::vector<CView*>{d}));
    EXPECT_EQ(manager->welcomeView(), nullptr);
    EXPECT_EQ(manager->thumbsDock()->listWidget()->count(), 1);
    EXPECT_EQ(manager->thumbsDock()->listWidget()->item(0), d->thumbnailItem());
}

TEST_F(ViewManagerTest, NextAndPreviousWrap)
{
    View3D* a = open();
    View3D* b = open();
    View3D* c = open();
    // The view opened last is current, so the first step forward already wraps from c to a. Two
    // steps back from b then wrap the other way, through a to c.
    manager->nextView();
    EXPECT_EQ(manager->currentView(), a);
    manager->nextView();
    EXPECT_EQ(manager->currentView(), b);
    manager->previousView();
    manager->previousView();
    EXPECT_EQ(manager->currentView(), c);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
}

TEST_F(ViewManagerTest, MouseInputGoesToTheViewUnderItInItsOwnPixels)
{
    View3D* a = open();
    View3D* b = open();
    manager->layoutViews();
    EXPECT_EQ(QPoint(b->x(), b->y()), QPoint(200, 0));
    // Makes a current first, so that the press on b has something to change.
    manager->selectView(a);

    send(QEvent::MouseButtonPress, QPoint(250, 50));
    EXPECT_EQ(manager->currentView(), b);
    // The view gets the position relative to its own tile: 250 - 200 is 50.
    EXPECT_EQ(b->lastPos, QPointF(50, 50));
    send(QEvent::MouseButtonRelease, QPoint(250, 50));
    EXPECT_EQ(b->events, (QStringList{"press", "release"}));

    // Shift leaves the selection alone; Ctrl toggles views other than the current one.
    send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::ShiftModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true}));
    // The toggle happens on the release, so no press is sent before these.
    send(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
    send(QEvent::MouseButtonRelease, QPoint(210, 10), Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
    send(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true}));
    EXPECT_EQ(manager->currentView(), b);

    // A suppressed release keeps the selection, once.
    manager->suppressSelectionOnRelease(true);
    send(QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(manager->currentView(), b);
    send(QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(manager->currentView(), a);

    // A double click reaches the view under it without making that view current.
    send(QEvent::MouseButtonDblClick, QPoint(300, 20));
    EXPECT_EQ(manager->currentView(), a);
    EXPECT_EQ(b->events.last(), "double");

    a->events.clear();
    b->events.clear();
    // Only moves are sent; the manager adds the enter and leave. Crossing x = 200 ends the hover
    // over a and starts it over b.
    send(QEvent::MouseMove, QPoint(20, 20));
    send(QEvent::MouseMove, QPoint(220, 30));
    EXPECT_EQ(a->events, (QStringList{"enter", "move", "leave"}));
    EXPECT_EQ(b->events, (QStringList{"enter", "move"}));
    EXPECT_EQ(b->lastPos, QPointF(20, 30));
    EXPECT_EQ(manager->hoverView(), b);

    // One wheel notch, 120 in Qt's units, over b while a is current: the wheel follows the mouse.
    QWheelEvent wheel(QPointF(230, 40), manager->mapToGlobal(QPoint(230, 40)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(manager, &wheel);
    EXPECT_EQ(b->lastPos, QPointF(30, 40));

    // Keys go to the current view, not to the one under the mouse.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(manager, &key);
    EXPECT_EQ(a->events.last(), "key");
}

// A click on the last pixel row or column of a tile belongs to that tile;
// one pixel further belongs to the neighbour, or to nothing past the widget.
TEST_F(ViewManagerTest, TileBordersBelongToTheirOwnView)
{
    View3D* a = open();
    View3D* b = open();
    struct Case {
        int arrangement;
        QPoint at;
        CView* expected;
    };
    // In arrangement 3 the first tile covers x from 0 to 199 and the second 200 to 399. In
    // arrangement 2 the split is by height, 0 to 99 and 100 to 199.
    const Case cases[] = {
        {3, {0, 0}, a},     {3, {199, 10}, a},  {3, {200, 10}, b},   {3, {399, 199}, b},
        {3, {400, 10}, nullptr}, {3, {10, 200}, nullptr}, {3, {-1, 10}, nullptr},
        {2, {10, 99}, a},   {2, {10, 100}, b},  {2, {399, 199}, b},  {2, {10, 200}, nullptr},
        {2, {400, 50}, nullptr},
    };
    for (const Case& c : cases) {
        setViewArrangement(c.arrangement);
        manager->layoutViews();
        EXPECT_EQ(manager->viewAt(c.at), c.expected) << c.arrangement << " at " << c.at.x() << "," << c.at.y();
    }
}

// Ctrl-click adds a view to the selection: neither the press nor the release
// makes it current. Shift and Alt presses leave the selection alone as well.
TEST_F(ViewManagerTest, ModifiedPressesKeepTheSelection)
{
    View3D* a = open();
    View3D* b = open();
    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        send(QEvent::MouseButtonPress, QPoint(10, 10), modifier);
        EXPECT_EQ(manager->currentView(), b) << modifier;
        EXPECT_EQ(selection(), (std::vector<bool>{false, true})) << modifier;
        // The view under the mouse still receives the press, although the selection does not
        // change.
        EXPECT_EQ(a->events.last(), "press");
    }
    send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::ControlModifier);
    EXPECT_EQ(manager->currentView(), b);
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
    // A plain press on a selected view does not reselect; its release does.
    send(QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
    send(QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(manager->currentView(), a);
    EXPECT_EQ(selection(), (std::vector<bool>{true, false}));
}

TEST_F(ViewManagerTest, ThumbnailsDockShowsOnlyInThumbStack)
{
    open();
    open();
    for (int arrangement : {0, 2, 3, 5}) {
        // Starts from the visible dock each time, so that the hiding is the work of the next call.
        manager->setArrangement(1);
        // isHidden() is asked because the window is not shown: isVisible() would be false whatever
        // the manager did.
        EXPECT_FALSE(manager->thumbsDock()->isHidden());
        manager->setArrangement(arrangement);
        EXPECT_TRUE(manager->thumbsDock()->isHidden()) << arrangement;
    }
    // The layout alone follows the preference as well.
    setViewArrangement(1);
    manager->layoutViews();
    EXPECT_FALSE(manager->thumbsDock()->isHidden());
    setViewArrangement(2);
    manager->layoutViews();
    EXPECT_TRUE(manager->thumbsDock()->isHidden());
}

TEST_F(ViewManagerTest, StacksRouteToTheCurrentViewAndTilesLeaveGapsEmpty)
{
    std::vector<View3D*> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(open());
    setViewArrangement(2);
    manager->resize(1000, 700);
    manager->layoutViews();
    // Five views make two columns of 500 and three rows, the last from y = 466. The fifth view
    // fills its left cell, and x = 600 falls into the empty right one.
    EXPECT_EQ(manager->viewAt(QPoint(10, 500)), five[4]);
    EXPECT_EQ(manager->viewAt(QPoint(600, 500)), nullptr);
    setViewArrangement(0);
    // No layout runs in between: viewAt() follows the preference at once, and in a stack the
    // current view takes the whole area.
    EXPECT_EQ(manager->viewAt(QPoint(600, 500)), five[4]);
}

TEST_F(ViewManagerTest, ChoosingAThumbnailMakesItsViewCurrentAndClosingTheDockStacks)
{
    View3D* a = open();
    View3D* b = open();
    // Selects both views, so that the choice in the list can be seen to reduce the selection to
    // one.
    manager->selectAll();
    manager->thumbsDock()->listWidget()->setCurrentItem(a->thumbnailItem());
    EXPECT_EQ(manager->currentView(), a);
    EXPECT_EQ(selection(), (std::vector<bool>{true, false}));
    (void)b;

    manager->setArrangement(1);
    EXPECT_EQ(viewArrangement(), 1);
    EXPECT_FALSE(manager->thumbsDock()->isHidden());
    // Closing the dock changes the preference from 1 to 0 as well as hiding the dock.
    manager->thumbsDock()->close();
    EXPECT_EQ(viewArrangement(), 0);
    EXPECT_TRUE(manager->thumbsDock()->isHidden());
    EXPECT_EQ(manager->thumbsDock()->windowTitle(), "Thumbnails");
    EXPECT_EQ(manager->thumbsDock()->listWidget()->objectName(), "m_pListWidget");
}

TEST_F(ViewManagerTest, ComposesViewImagesIntoTheGridOnWhite)
{
    View2D* a = open<View2D>();
    View2D* b = open<View2D>();
    View2D* c = open<View2D>();
    // Gives each view's image its own upper colour, red being what a keeps, to tell which view
    // landed in which cell. The lower part is blue in each.
    b->top = Qt::green;
    c->top = Qt::yellow;
    const std::vector<CView*> three{a, b, c};

    setViewArrangement(2); // one column, three rows of 800 by 200
    QImage image = composeViewImages(three, 800, 600);
    ASSERT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(image.pixelColor(400, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(400, 250), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(400, 450), QColor(Qt::yellow));
    // The third cell starts at y = 400. Yellow at 450 and blue at 550 show that the image is
    // placed upright.
    EXPECT_EQ(image.pixelColor(400, 550), QColor(Qt::blue));

    setViewArrangement(0); // three columns of 266 and a white strip on the right
    // 800 / 3 is cut to 266, so the columns start at 0, 266 and 532 and end at 798. Unlike the
    // layout on screen, the last column does not take the two pixels left over.
    image = composeViewImages(three, 800, 600);
    EXPECT_EQ(image.pixelColor(265, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(266, 10), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(797, 10), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(798, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(799, 599), QColor(Qt::white));

    // One view that fails to give an image makes the whole result null, not a picture with a gap.
    b->failImage = true;
    EXPECT_TRUE(composeViewImages(three, 800, 600).isNull());
    EXPECT_TRUE(composeViewImages({}, 800, 600).isNull());
}

} // namespace
