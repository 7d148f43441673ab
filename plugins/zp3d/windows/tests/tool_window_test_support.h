/*
 * Gives each test a clean set of settings, a plug-in and a way to load structures into views.
 * Fakes come with the fixture's members, before SetUp puts the real overlay objects and windows in
 * their place. Tests set `current` to choose the view the plug-in answers with, and open a window
 * through ToolWindows. Error reports are collected in `reports` until TearDown restores the
 * earlier sink, so derived fixtures must call both base methods.
 */
#pragma once
// What the ruler and markers window tests share: real overlay objects, the
// stand-in neighbours of a view, a plug-in whose current view the test sets,
// and the real ruler and markers windows installed over the fake makers.

#include <zp3d/windows/markers_window.h>
#include <zp3d/windows/ruler_window.h>

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/view/plugin3d.h>
#include <zp3d/view/tool_windows.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/overlay_objects.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Zp3d {
namespace Testing {

struct ToolWindowFixture : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    std::unique_ptr<CZP3DPlugin> plugin;
    View* current = nullptr;
    std::vector<QKor::Error::Status> reports;
    Zp5d::ReportSink previousSink;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installOverlayObjects();
        installRulerWindow();
        installMarkersWindow();
        plugin = std::make_unique<CZP3DPlugin>(nullptr, &manager);
        plugin->setCurrentViewSource([this]() -> Zp5d::CView* { return current; });
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) { reports.push_back(s); });
    }
    void TearDown() override
    {
        Zp5d::setReportSink(previousSink);
        plugin.reset();
        Zp5d::Settings::resetAll();
    }

    // The source structure is destroyed when this function returns; loadStructure gets only a bare
    // pointer to it. Recording starts after the load, so a new view has nothing to undo.
    std::unique_ptr<View> loadedView(std::unique_ptr<KDBStructure> structure = Fixtures::cube2())
    {
        auto view = std::make_unique<View>(&manager, 400, 300);
        view->resize(400, 300);
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", structure.get(), nullptr));
        view->journal()->startRecording();
        return view;
    }
    static CRulerContainerObject* rulers(View& view)
    {
        return dynamic_cast<CRulerContainerObject*>(view.scene()->rulers());
    }
    static CMarkerContainerObject* markers(View& view)
    {
        return dynamic_cast<CMarkerContainerObject*>(view.scene()->markers());
    }
    RulerUtilWin* rulerWindow()
    {
        return dynamic_cast<RulerUtilWin*>(ToolWindows::instance()->show(RulerWindow));
    }
    CMarkersUtilWin* markersWindow()
    {
        return dynamic_cast<CMarkersUtilWin*>(ToolWindows::instance()->show(MarkersWindow));
    }
};

} // namespace Testing
} // namespace Zp3d
