// The 3D view's hooks around drawing: the selection indicator of the status
// bar, the refresh of the windows after undo and redo (visible ones only, in
// their order), and the five file-information pages.
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/tool_windows.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Checks what the view reports to the widgets around it, with fakes standing in for the scene's
// and the view's neighbours. Each test builds its own view on the shared manager, changes
// selection or window visibility, calls one hook, then reads labels, the window log or the
// returned pages. Views are locals of the tests, so they are gone before the manager and the fakes
// they use. Settings are global state, so they are reset both before and after each test.
struct ViewInfoTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }

    std::unique_ptr<View> loadedView()
    {
        // The structure is freed when this function returns, so the view's scene must not need it
        // after loading. A failed load is reported by EXPECT, since ASSERT cannot be used in a
        // function that returns a value; the view is returned either way.
        auto view = std::make_unique<View>(&manager, 400, 300);
        view->resize(400, 300);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        return view;
    }
    static std::vector<CObjectRegion*> regions(View& view)
    {
        // Flattens the regions material by material, so an index such as rs[1] follows the order
        // of materials first.
        std::vector<CObjectRegion*> out;
        for (CObjectMaterial* m : view.scene()->structureObject()->materials())
            out.insert(out.end(), m->regions().begin(), m->regions().end());
        return out;
    }
};

TEST_F(ViewInfoTest, SelectionIndicator)
{
    auto view = loadedView();
    const auto rs = regions(*view);
    ASSERT_EQ(rs.size(), 2u);
    ASSERT_NE(view->nameLabel(), nullptr);
    ASSERT_NE(view->iconLabel(), nullptr);

    const int before = neighbours.actionUpdates;
    view->updateSelectionIndicator();
    EXPECT_EQ(view->nameLabel()->text(), "None");
    EXPECT_GT(neighbours.actionUpdates, before) << "the main window's actions are refreshed";

    // One selected region shows its own name. Its icon is checked only if the region has one.
    rs[1]->setSelected(true);
    view->updateSelectionIndicator();
    EXPECT_EQ(view->nameLabel()->text(), rs[1]->name());
    if (rs[1]->icon()) {
        EXPECT_FALSE(view->iconLabel()->pixmap(Qt::ReturnByValue).isNull());
    }

    // rs[1] is still selected, so this makes two: the text becomes "Multiple" and the earlier icon
    // must be cleared.
    rs[0]->setSelected(true);
    view->updateSelectionIndicator();
    EXPECT_EQ(view->nameLabel()->text(), "Multiple");
    EXPECT_TRUE(view->iconLabel()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(ViewInfoTest, RefreshAfterUndoReachesTheVisibleWindowsInOrder)
{
    auto view = loadedView();
    ToolWindows* windows = ToolWindows::instance();
    ASSERT_NE(windows, nullptr);
    for (int kind : {CutplaneWindow, MarkersWindow, ProbeWindow, RulerWindow})
        ASSERT_NE(windows->show(kind), nullptr);
    // All but the markers window shown at once (show() alone keeps one).
    for (int kind : {CutplaneWindow, ProbeWindow, RulerWindow})
        windows->window(kind)->show();
    windows->window(MarkersWindow)->hide();
    view->triggerAction(57, false); // the display dialog
    // Read after the dialog is opened, so that only rebuilds caused by afterUndo count.
    const int rebuilds = static_cast<Fakes::FakeObjectBrowser*>(view->objectBrowser())->rebuilds;

    windowLog().clear();
    view->afterUndo();
    // The display dialog was opened last but is logged first, so the order is not that of opening.
    // The hidden markers window has no entry.
    EXPECT_EQ(windowLog(), (std::vector<std::string>{"SetView display", "SetView cutplane view", "SetView probe view",
                                                      "SetView ruler view"}));
    EXPECT_EQ(static_cast<Fakes::FakeObjectBrowser*>(view->objectBrowser())->rebuilds, rebuilds + 1);

    view->displayDialog()->hide();
    windows->window(ProbeWindow)->hide();
    windowLog().clear();
    view->afterRedo();
    // Of the four windows logged before, display and probe are now hidden, which leaves two.
    EXPECT_EQ(windowLog(), (std::vector<std::string>{"SetView cutplane view", "SetView ruler view"}));
}

TEST_F(ViewInfoTest, FileInformationPages)
{
    {
        View empty(&manager, 100, 100);
        std::vector<QWidget*> pages;
        empty.fileInfoPages(pages);
        EXPECT_TRUE(pages.empty()) << "no structure, no pages";
    }
    auto view = loadedView();
    // Two sets from the same view, to show that pages do not share a document.
    std::vector<QWidget*> first, second;
    view->fileInfoPages(first);
    view->fileInfoPages(second);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 5u);
    const char* titles[] = {"Junk Parameters", "Bias Info", "Regions", "Impurities", "Vector Impurities"};
    for (size_t i = 0; i < 5; ++i) {
        auto* page = qobject_cast<QTextEdit*>(first[i]);
        auto* again = qobject_cast<QTextEdit*>(second[i]);
        ASSERT_TRUE(page && again) << i;
        EXPECT_EQ(page->windowTitle(), titles[i]);
        EXPECT_TRUE(page->isReadOnly());
        ASSERT_NE(page->document(), nullptr);
        EXPECT_NE(page->document(), again->document()) << "each page owns a copy of its own";
        // As a child of its page, the document is deleted along with it.
        EXPECT_EQ(page->document()->parent(), page);
    }
    // This reference is valid only while the view lives, so the expected HTML is saved as a string
    // before the reset.
    GDBStructure& g = *view->scene()->structureObject()->geometry();
    const QString regions = g.meshInfo()->toHtml();
    EXPECT_EQ(qobject_cast<QTextEdit*>(first[2])->document()->toHtml(), regions);
    // The File Info dialog may outlive the view: its pages still show what
    // they showed once the view and its geometry are gone.
    view.reset();
    EXPECT_EQ(qobject_cast<QTextEdit*>(first[2])->document()->toHtml(), regions);
    first[2]->resize(300, 200);
    // Grabbing paints the page, which exercises layout and drawing without the view, not just the
    // stored text.
    EXPECT_FALSE(first[2]->grab().isNull());
    // The caller owns the pages, and they outlive the view, so both sets are deleted here.
    for (QWidget* w : first)
        delete w;
    for (QWidget* w : second)
        delete w;
}

} // namespace
