#pragma once
// What the probe window and probe view tests share: 3D views (without GL of
// their own) on small structures, the real probe window in the tool-window
// table, a current 3D view the test chooses, and probes by position.

#include <zp3d/view/probe_picking.h>
#include <zp3d/windows/probe_view.h>
#include <zp3d/windows/probe_window.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Zp3d {
namespace Testing {

// Answers face picks from a script (the real picks need the view's GL).
class ScriptedPickView : public View {
public:
    using View::View;
    CObject* pickObject(const QPoint&) override { return nextObject; }
    GDBFace* pickFaceAt(const QPoint&, CObjectRegion*, bool snap, Point3d& point) override
    {
        lastSnap = snap;
        point = nextPoint;
        return nextFace;
    }
    CObject* nextObject = nullptr;
    GDBFace* nextFace = nullptr;
    Point3d nextPoint{0.0, 0.0, 0.0};
    bool lastSnap = false;
};

// A probe view builds the shader library in the shared contexts' group when
// there is none; a later test's context of its own must not find it. First
// member, so that it goes after the windows and views that draw with it.
struct ScopedShaderLibrary {
    ScopedShaderLibrary() = default;
    ScopedShaderLibrary(const ScopedShaderLibrary&) = delete;
    ScopedShaderLibrary& operator=(const ScopedShaderLibrary&) = delete;
    ~ScopedShaderLibrary()
    {
        if (!hadOne)
            Zp5d::ShaderLibrary::destroy();
    }
    const bool hadOne = Zp5d::ShaderLibrary::instance() != nullptr;
};

struct ProbeFixture : ::testing::Test {
    ScopedShaderLibrary shaderLibrary;
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    std::vector<std::unique_ptr<ScriptedPickView>> views;
    View* current = nullptr;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installProbeWindow();
        ProbeViewUtilWin::setCurrentViewSource([this] { return current; });
    }
    void TearDown() override
    {
        if (ProbeViewUtilWin* w = window())
            w->hide();
        views.clear();
        ProbeViewUtilWin::setCurrentViewSource({});
        Zp5d::Settings::resetAll();
    }

    ScriptedPickView* load(std::unique_ptr<KDBStructure> s, const char* path = "/tmp/run/probe.str")
    {
        views.push_back(std::make_unique<ScriptedPickView>(&manager, 100, 100));
        EXPECT_TRUE(views.back()->scene()->loadStructure(path, s.get(), nullptr));
        return views.back().get();
    }
    static GDBStructure& geometryOf(View& v) { return *v.scene()->structureObject()->geometry(); }

    // What the position dialog does, without the dialog.
    static void probeAt(View& v, const Point3d& p)
    {
        ProbeAtPosition(v.probePick(), p);
        v.scene()->setProbeMarker(v.probePick().marker.get());
    }
    ProbeViewUtilWin* window() const
    {
        ToolWindows* holder = ToolWindows::instance();
        return holder ? static_cast<ProbeViewUtilWin*>(holder->window(ProbeWindow)) : nullptr;
    }
    ProbeViewUtilWin* open()
    {
        auto* w = static_cast<ProbeViewUtilWin*>(ToolWindows::instance()->show(ProbeWindow));
        QCoreApplication::processEvents();
        return w;
    }
    static bool cursorShown(View& v)
    {
        const ProbeMarker* m = v.scene()->probeMarker();
        return m && !m->hidden;
    }
};

} // namespace Testing
} // namespace Zp3d
