#pragma once
// A real 3D view around the display-properties dialog for its tests: the
// view's own scene, journal and display mode with a meshed box loaded into
// it, real isosurface and vector-set objects, recording stand-ins for the
// tool windows and the object browser, and errors caught in a list.

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/windows/display_panel_support.h>
#include <zp3d/windows/display_properties_dialog.h>

#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_vector_set.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_structure.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zp3d {
namespace Testing {

// An empty material group holding one electrode region.
inline void addElectrode(GDBStructure& g, const QString& name, int32_t code)
{
    auto* region = new GDBRegion(&g, name, int32_t(g.regions.size()), code, true, 1);
    auto* group = new GDBMaterial;
    group->name = name;
    group->materialCode = code;
    group->colour = QColor(200, 180, 0);
    group->regionIds.push_back(region->id);
    g.materials.push_back(group);
}

struct DisplayFixture : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    std::unique_ptr<View> view;
    std::vector<std::string> reports;
    Zp5d::ReportSink previousSink;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installIsosurfaceObjects();
        installVectorSetObjects();
        installDisplayPropertiesDialog();
        previousSink = Zp5d::setReportSink(
            [this](const QKor::Error::Status& s) { reports.push_back(s.title() ? s.title() : ""); });
        view = std::make_unique<View>(&manager, 400, 300);
    }
    void TearDown() override
    {
        view.reset();
        Zp5d::setReportSink(previousSink);
        Zp5d::Settings::resetAll();
    }

    // Loads the box as a file load does, then the journal records.
    void load(const Fixtures::CubeOptions& options, const std::function<void(GDBStructure&)>& tweak = {})
    {
        std::unique_ptr<GDBStructure> g = Fixtures::gdbCube(options);
        if (tweak)
            tweak(*g);
        new CObjectStruct(scene(), g.release(), journal());
        mode()->resetForStructure(*scene()->structureObject());
        mode()->validateDopingName();
        journal()->startRecording();
    }

    // The dialog as View > Display... opens it.
    DisplayPropDlg& open()
    {
        view->triggerAction(Action::ViewDisplay, false);
        auto* dialog = dynamic_cast<DisplayPropDlg*>(view->displayDialog());
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    static void selectItem(DisplayPropDlg& dialog, QTreeWidgetItem* item)
    {
        dialog.m_pTreeWidget->clearSelection();
        item->setSelected(true);
    }
    static void press(DisplayPropDlg& dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.m_pButtonBox->button(which)->click();
    }

    Scene* scene() const { return view->scene(); }
    CDisplayMode* mode() const { return scene()->displayMode(); }
    CObjectStruct* structure() const { return scene()->structureObject(); }
    Zp5d::Journal::CJournal* journal() const { return view->journal(); }
    const GDBStructure& geometry() const { return *structure()->geometry(); }
    GDBImpurity& quantity(const QString& name) const
    {
        for (GDBImpurity* q : structure()->geometry()->impurities)
            if (q->name == name)
                return *q;
        throw std::runtime_error("no such quantity");
    }
};

} // namespace Testing
} // namespace Zp3d
