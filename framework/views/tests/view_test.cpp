/*
 * Checks what a view sets up on construction, gives up on destruction and asks of its manager,
 * without drawing anything. Tests that build views declare a FakeManager first, so it outlives the
 * views that were handed its address. Results are read from the views and from the manager's
 * thumbnail list, host widget and update counter.
 */
#include <framework/views/tests/testviews.h>

#include <framework/journal/journal.h>

#include <QListWidgetItem>

#include <gtest/gtest.h>

#include <memory>

using namespace ZpTest;

namespace {

TEST(View, IdsCountUpAndAreNeverReused)
{
    FakeManager manager;
    auto a = std::make_unique<View3D>(&manager, 0, 0);
    auto b = std::make_unique<View3D>(&manager, 0, 0);
    // Ids are compared with a's, so the test holds whatever number a gets.
    EXPECT_EQ(b->id(), a->id() + 1);
    const int last = b->id();
    b.reset();
    auto c = std::make_unique<View2D>(&manager, 0, 0);
    // If a and b got 1 and 2, c must get 3: destroying b does not free its 2, and both view types
    // share one count.
    EXPECT_EQ(c->id(), last + 1);
    EXPECT_GE(a->id(), 1);
}

TEST(View, NewViewIsDirtyUnselectedAndNotRecording)
{
    FakeManager manager;
    View2D view(&manager, 300, 200);
    EXPECT_TRUE(view.isDirty());
    EXPECT_EQ(view.type(), Zp5d::ViewType2D);
    EXPECT_EQ(View3D(&manager, 0, 0).type(), Zp5d::ViewType3D);
    EXPECT_FALSE(view.frame()->selected);
    EXPECT_EQ(view.x(), 0);
    EXPECT_EQ(view.y(), 0);
    ASSERT_NE(view.journal(), nullptr);
    EXPECT_FALSE(view.journal()->isRecording());
    EXPECT_TRUE(view.statusWidgets().isEmpty());
    view.resize(640, 480);
    EXPECT_EQ(view.width(), 640);
    EXPECT_EQ(view.height(), 480);
}

TEST(View, ThumbnailItemsFollowTheViewsInCreationOrder)
{
    FakeManager manager;
    auto a = std::make_unique<View3D>(&manager, 0, 0);
    auto b = std::make_unique<View2D>(&manager, 0, 0);
    auto c = std::make_unique<View3D>(&manager, 0, 0);
    ASSERT_EQ(manager.thumbs.count(), 3);
    EXPECT_EQ(manager.thumbs.item(0), a->thumbnailItem());
    EXPECT_EQ(manager.thumbs.item(2), c->thumbnailItem());
    EXPECT_TRUE(a->thumbnailItem()->text().isEmpty());
    EXPECT_EQ(a->thumbnailItem()->sizeHint(), QSize(128, 128));
    // Destroying the view takes its item out of the list, so c's moves up from row 2 to row 1.
    b.reset();
    ASSERT_EQ(manager.thumbs.count(), 2);
    EXPECT_EQ(manager.thumbs.item(1), c->thumbnailItem());
}

TEST(View, LoneViewCountsAsSelected)
{
    FakeManager manager;
    View3D a(&manager, 0, 0);
    View3D b(&manager, 0, 0);
    EXPECT_FALSE(a.isSelected()); // not in the manager yet
    manager.addView(&a);
    EXPECT_TRUE(a.isSelected());
    // Being alone makes isSelected() true without setting the flag, so adding b is enough to turn
    // it false again.
    EXPECT_FALSE(a.frame()->selected);
    manager.addView(&b);
    EXPECT_FALSE(a.isSelected());
    b.setSelected(true);
    EXPECT_TRUE(b.isSelected());
    std::vector<Zp5d::CView*> selected;
    manager.selectedViews(selected, 0);
    EXPECT_EQ(selected, std::vector<Zp5d::CView*>{&b});
}

TEST(View, ThumbnailQuadFitsInto128)
{
    struct Case {
        int w, h;
        double tw, th;
    };
    // The longer side becomes 128 and the other keeps the ratio: 300x200 gives 128 by 85.33, and
    // 1x1000 keeps a fractional width of 0.128. An empty view gets the full square.
    const Case cases[] = {
        {400, 200, 128, 64}, {200, 400, 64, 128}, {300, 300, 128, 128}, {300, 200, 128, 128 / 1.5},
        {0, 0, 128, 128},    {1, 1000, 0.128, 128},
    };
    for (const Case& c : cases) {
        const QSizeF size = Zp5d::CView::thumbnailQuadSize(c.w, c.h);
        EXPECT_NEAR(size.width(), c.tw, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(size.height(), c.th, 1e-3) << c.w << "x" << c.h;
    }
}

TEST(View, MapsScreenPointsIntoViewPixelsAndAsksForRepaints)
{
    FakeManager manager;
    manager.host.setGeometry(100, 50, 400, 300);
    View3D view(&manager, 200, 150);
    view.setPosition(200, 150);
    // The host's own offset cancels out, leaving (210, 170) minus the view's position (200, 150).
    const QPoint global = manager.host.mapToGlobal(QPoint(210, 170));
    EXPECT_EQ(view.mapFromGlobal(global), QPoint(10, 20));
    view.requestUpdate();
    EXPECT_EQ(manager.updates, 1);
}

} // namespace
