// The 3D plug-in: views it makes and loads (a refused structure leaves no
// view behind), the answers it never gives, the four tool windows of which
// one at a time is shown, their refresh and the current-view callback, and
// the order in which they go.
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/plugin3d.h>
#include <zp3d/view/tool_windows.h>

#include <zp3d/fixtures/gdb_fixtures.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Runs the plug-in against a fake view manager and fake tool windows that write what happens to
// them into windowLog. The manager records the views added to it and carries the callback for a
// change of current view, which the tests call by hand. Each test makes its own plug-in as a
// local, so it goes before the manager does. The log is cleared just before the step under test,
// and whole lists are compared, so both the order and the absence of extra entries are checked.
struct PluginTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    FakeViewManager manager;
    // Held by pointer so that it is built in SetUp once the settings exist, not together with the
    // other members.
    std::unique_ptr<ScopedViewNeighbours> neighbours;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // The plug-in makes the tool-window holder itself.
        neighbours = std::make_unique<ScopedViewNeighbours>();
        ToolWindows::destroy();
    }
};

TEST_F(PluginTest, LoadAddsTheViewOnlyOnSuccess)
{
    CZP3DPlugin plugin(nullptr, &manager);
    EXPECT_EQ(CZP3DPlugin::instance(), &plugin);
    // The test owns the view from createView; load receives a raw pointer, and a refused view is
    // still freed here.
    std::unique_ptr<Zp5d::CView> refused(plugin.createView(&manager, 0, 0));
    ASSERT_NE(dynamic_cast<View*>(refused.get()), nullptr);
    std::unique_ptr<KDBStructure> flat = Fixtures::flat2d();
    EXPECT_FALSE(plugin.load("/tmp/flat2d.str", flat.get(), refused.get(), nullptr, nullptr));
    EXPECT_TRUE(manager.added.empty());

    std::unique_ptr<Zp5d::CView> view(plugin.createView(&manager, 0, 0));
    std::unique_ptr<KDBStructure> cube = Fixtures::cube2();
    EXPECT_TRUE(plugin.load("/tmp/cube2.str", cube.get(), view.get(), nullptr, nullptr));
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(manager.added.size(), 1u);
    EXPECT_EQ(manager.added.front(), view.get());
    EXPECT_NE(static_cast<View*>(view.get())->scene()->structureObject(), nullptr);

    // Both calls answer false even for a structure and view that load has just accepted, and the
    // manager gains no second view.
    EXPECT_FALSE(plugin.openStructure(cube.get(), view.get(), nullptr, nullptr));
    EXPECT_FALSE(plugin.overlay({"a.plt"}, view.get(), nullptr));
    EXPECT_EQ(manager.added.size(), 1u);
}

TEST_F(PluginTest, OneToolWindowAtATime)
{
    CZP3DPlugin plugin(nullptr, &manager);
    ToolWindows* windows = ToolWindows::instance();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->window(ProbeWindow), nullptr) << "made on first showing";

    CToolWindow* probe = windows->show(ProbeWindow);
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->isVisible());
    CToolWindow* ruler = windows->show(RulerWindow);
    EXPECT_TRUE(ruler->isVisible());
    EXPECT_FALSE(probe->isVisible()) << "opening the ruler window hides the probe window";
    EXPECT_EQ(windows->show(ProbeWindow), probe) << "the same window with its state";
    EXPECT_FALSE(ruler->isVisible());
    EXPECT_EQ(windows->show(7), nullptr);

    // A refresh reaches only a window that exists and is visible.
    windowLog().clear();
    View view(&manager, 10, 10);
    // Three ways to be passed over: the markers window was never made, the ruler window exists but
    // is hidden, and 9 is no window kind.
    windows->refresh(MarkersWindow, &view);
    windows->refresh(RulerWindow, &view);
    windows->refresh(9, &view);
    EXPECT_TRUE(windowLog().empty());
    windows->refresh(ProbeWindow, &view);
    EXPECT_EQ(windowLog(), std::vector<std::string>({"SetView probe view"}));
}

TEST_F(PluginTest, CurrentViewOfAnotherKindEmptiesTheVisibleWindows)
{
    CZP3DPlugin plugin(nullptr, &manager);
    ASSERT_TRUE(manager.currentViewChanged);
    ToolWindows* windows = ToolWindows::instance();
    // Showing each kind once makes its window, so window(kind) is not null in the next loop. Each
    // call hides the one before, which is why that loop then shows the windows directly.
    for (int kind : {RulerWindow, ProbeWindow, MarkersWindow, CutplaneWindow})
        windows->show(kind);
    for (int kind = 0; kind < kToolWindowCount; ++kind)
        windows->window(kind)->show(); // all four, to see the order

    View view(&manager, 10, 10);
    Zp5d::CView* current = &view;
    // The lambda captures current by reference, so the later assignment of null changes the answer
    // without setting a new source.
    plugin.setCurrentViewSource([&] { return current; });
    windowLog().clear();
    manager.currentViewChanged();
    EXPECT_EQ(windowLog(), std::vector<std::string>({"SetView cutplane view", "SetView markers view",
                                                     "SetView probe view", "SetView ruler view"}));
    // One change of current view rebuilds the view's object browser once.
    EXPECT_EQ(static_cast<Fakes::FakeObjectBrowser*>(view.objectBrowser())->rebuilds, 1);

    // A 2D view made current: every visible window is given no view, in the
    // same order, and empties itself.
    current = nullptr;
    windowLog().clear();
    manager.currentViewChanged();
    EXPECT_EQ(windowLog(), std::vector<std::string>({"SetView cutplane null", "SetView markers null",
                                                     "SetView probe null", "SetView ruler null"}));
}

TEST_F(PluginTest, ToolWindowsGoWithThePlugin)
{
    {
        // The inner block ends the plug-in's life before the checks, so the log holds what its
        // destructor caused.
        CZP3DPlugin plugin(nullptr, &manager);
        for (int kind = 0; kind < kToolWindowCount; ++kind)
            ToolWindows::instance()->show(kind);
        windowLog().clear();
    }
    // All four windows go, though showing them in turn left just the last visible. The order
    // differs from the refresh order above.
    EXPECT_EQ(windowLog(),
              std::vector<std::string>({"delete markers", "delete ruler", "delete cutplane", "delete probe"}));
    EXPECT_EQ(ToolWindows::instance(), nullptr);
    EXPECT_EQ(CZP3DPlugin::instance(), nullptr);
}

} // namespace
