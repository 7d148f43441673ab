// The view commands: enabled and checked states, the mesh display recipes
// with their undo labels, the quantity, zoom, close with the deferred
// delete, duplicate, and Make and Split Overlay with their refusals.

#include <zp2d/view/tests/viewfixture.h>

#include <framework/dialogs/tests/scriptedviews.h>

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/settings/settings.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>
#include <zp2d/setfile/setfile2ddocument.h>

#include <framework/views/actionid.h>
#include <framework/views/viewrun.h>
#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;
namespace A = Zp5d::ActionIds;

void waitForDeferredDeletes(const QPointer<View>& view)
{
    QElapsedTimer timer;
    timer.start();
    while (view && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(ViewCommands, EnabledAndCheckedStates)
{
    ViewFixture f;
    auto* empty = new View(&f.manager, 10, 10);
    for (int id = -1; id <= 89; ++id) {
        EXPECT_FALSE(empty->isActionEnabled(id)) << id;
        EXPECT_FALSE(empty->isActionChecked(id)) << id;
    }
    EXPECT_TRUE(empty->quantities().first.isEmpty());
    delete empty;

    View* xy = f.open(f.ivFile("a.dat"));
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_TRUE(xy && mesh);
    struct Row {
        int id;
        bool onXy;
        bool onMesh;
    };
    // Nothing selected: S = 0.
    const Row rows[] = {
        {A::EditDelete, false, false},    {A::EditFunctions, true, true},    {A::EditMakeOverlay, false, false},
        {A::EditShiftCoords, true, false}, {A::EditSplitOverlay, false, false}, {A::FileSaveAs, true, false},
        {A::FileProductionMode, false, false}, {A::ToolsCutLine, false, true}, {A::ToolsCutPlane, false, false},
        {A::ToolsHP4145, true, false},    {A::ToolsIntegrate, true, false},   {A::ToolsLabels, true, true},
        {A::ToolsObjectBrowser, false, false}, {A::ToolsPoissonSolver, false, false}, {A::ToolsProbe, false, true},
        {A::ToolsTracers, false, true},   {A::ViewContours, false, true},    {A::ViewMeshed, false, true},
        {A::ViewIsosurfaces, false, false}, {A::ViewZoomFull, true, true},   {A::WindowClose, true, true},
        {A::WindowTileVertically, true, true}, {89, false, false},            {-1, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(xy->isActionEnabled(r.id), r.onXy) << r.id;
        EXPECT_EQ(mesh->isActionEnabled(r.id), r.onMesh) << r.id;
    }
    // Selection counts.
    EXPECT_FALSE(xy->isActionEnabled(A::FileOverlay));
    xy->setSelected(true);
    EXPECT_TRUE(xy->isActionEnabled(A::FileOverlay));
    mesh->setSelected(true);
    EXPECT_TRUE(xy->isActionEnabled(A::EditMakeOverlay));
    EXPECT_TRUE(xy->isActionEnabled(A::EditPlotDifference));
    EXPECT_FALSE(xy->isActionEnabled(A::EditTransformXyg));
    EXPECT_FALSE(xy->isActionEnabled(A::EditTransform2D));
    // Checked radio states of a fresh mesh view: solid, materials.
    EXPECT_TRUE(mesh->isActionChecked(A::ViewSolid));
    EXPECT_TRUE(mesh->isActionChecked(A::ViewMaterials));
    EXPECT_FALSE(mesh->isActionChecked(A::ViewMeshed));
    EXPECT_FALSE(xy->isActionChecked(A::ViewSolid));
    ToolMgr::instance()->openTool(mesh, ToolRuler);
    EXPECT_TRUE(mesh->isActionChecked(A::ToolsRuler));
    ToolMgr::instance()->closeTool(ToolRuler);
    EXPECT_FALSE(mesh->isActionChecked(A::ToolsRuler));

    // The Tools entries open their tool on the view and close it again.
    struct ToolRow {
        int id;
        int kind;
    };
    for (const ToolRow& t : {ToolRow{A::ToolsCutLine, ToolCutline}, ToolRow{A::ToolsIntegrate, ToolIntegrate},
                             ToolRow{A::ToolsLabels, ToolLabels}, ToolRow{A::ToolsProbe, ToolProbe},
                             ToolRow{A::ToolsRuler, ToolRuler}}) {
        mesh->triggerAction(t.id, true);
        EXPECT_EQ(ToolMgr::instance()->kind, t.kind) << t.id;
        EXPECT_TRUE(ToolMgr::instance()->isOpen) << t.id;
        EXPECT_EQ(ToolMgr::instance()->view, mesh) << t.id;
        EXPECT_TRUE(mesh->isActionChecked(t.id)) << t.id;
        mesh->triggerAction(t.id, false);
        EXPECT_FALSE(mesh->isActionChecked(t.id)) << t.id;
    }
}

TEST(ViewCommands, MeshDisplayRecipes)
{
    ViewFixture f;
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(v, nullptr);
    Plot* p = v->plot();
    struct Case {
        int id;
        int meshMode;
        int fillMode;
        int flags;
        const char* label;
    };
    const Case cases[] = {
        {A::ViewMeshed, 0, 0, 0x1, "View Meshed"},
        {A::ViewEdges, 0, 0, 0x2, "View Edges"},
        {A::ViewPointCloud, 0, 0, 0x8000, "View Point Cloud"},
        {A::ViewSolid, 1, 0, 0x6, "View Solid"},
        {A::ViewSolid, 1, 1, 0x6, "View Solid"},
        {A::ViewSolid, 1, 2, 0xE, "View Solid"},
        {A::ViewSolidAndMeshed, 0, 0, 0x7, "View Solid & Meshed"},
        {A::ViewMaterials, 0, 1, 0x6, "View Regions"},
        {A::ViewRegions, 0, 0, 0x6, "View Regions"},
        {A::ViewContours, 0, 0, 0xE, "View Contours"},
    };
    for (const Case& c : cases) {
        v->meshMode = c.meshMode;
        v->fillMode = c.fillMode;
        p->flags[1] = 0x6;
        v->triggerAction(c.id, true);
        EXPECT_EQ(p->flags[1], c.flags) << c.id << " from " << c.meshMode << "/" << c.fillMode;
        EXPECT_EQ(v->journal()->undoLabel(), c.label) << c.id;
        v->journal()->undo();
        EXPECT_EQ(p->flags[1], 0x6) << c.id;
    }
    // Contours while meshed only remembers the choice; Solid then fills.
    v->triggerAction(A::ViewMeshed, true);
    const QString before = v->journal()->undoLabel();
    v->triggerAction(A::ViewContours, true);
    EXPECT_EQ(v->fillMode, 2);
    EXPECT_TRUE(v->isActionChecked(A::ViewContours));
    EXPECT_EQ(v->journal()->undoLabel(), before);
    EXPECT_FALSE(p->flags[1] & 0x8);
    v->triggerAction(A::ViewSolid, true);
    EXPECT_TRUE(p->flags[1] & 0x8);
    // Regions colour by region, materials by material.
    v->triggerAction(A::ViewRegions, true);
    EXPECT_EQ(p->display.mesh.regions.selector, -102);
    v->triggerAction(A::ViewMaterials, true);
    EXPECT_EQ(p->display.mesh.regions.selector, -101);
    // Rays and vectors are toggles.
    v->triggerAction(A::ViewRays, true);
    EXPECT_TRUE(v->isActionChecked(A::ViewRays));
    EXPECT_EQ(v->journal()->undoLabel(), "View Rays");
    v->triggerAction(A::ViewRays, false);
    EXPECT_FALSE(v->isActionChecked(A::ViewRays));
}

// Undo and Redo give back the plot's layers and the View menu's fill and
// mesh choices the view had (checked entries, and what Solid brings back):
// a step that changed neither leaves them, even where the layers show
// another fill (contours over materials, after a quantity was chosen).
TEST(ViewCommands, FillAndMeshChoicesFollowUndoAndRedo)
{
    ViewFixture f;
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(v, nullptr);
    Zp5d::Journal::CJournal* journal = v->journal();
    auto undo = [&] {
        journal->undo();
        v->afterUndo();
    };
    auto redo = [&] {
        journal->redo();
        v->afterRedo();
    };
    int at = 0;
    auto checked = [&](int fill, int mesh) {
        for (int id : {A::ViewMaterials, A::ViewRegions, A::ViewContours})
            EXPECT_EQ(v->isActionChecked(id), id == fill) << "step " << at << ", fill " << id;
        for (int id : {A::ViewSolid, A::ViewSolidAndMeshed, A::ViewMeshed, A::ViewEdges, A::ViewPointCloud})
            EXPECT_EQ(v->isActionChecked(id), id == mesh) << "step " << at << ", mesh " << id;
        ++at;
    };
    ASSERT_TRUE(v->isActionChecked(A::ViewMaterials));
    ASSERT_TRUE(v->isActionChecked(A::ViewSolid));
    // Each step: a command (or Undo, Redo), then the fill and mesh entries checked.
    constexpr int kUndo = -1;
    constexpr int kRedo = -2;
    constexpr int kQuantity = -3;
    const struct {
        int command;
        int fill;
        int mesh;
    } steps[] = {
        {kQuantity, A::ViewMaterials, A::ViewSolid},
        {A::ViewRays, A::ViewMaterials, A::ViewSolid},
        {kUndo, A::ViewMaterials, A::ViewSolid},
        {kRedo, A::ViewMaterials, A::ViewSolid},
        {kUndo, A::ViewMaterials, A::ViewSolid},
        {kUndo, A::ViewMaterials, A::ViewSolid},
        {A::ViewContours, A::ViewContours, A::ViewSolid},
        {kUndo, A::ViewMaterials, A::ViewSolid},
        {kRedo, A::ViewContours, A::ViewSolid},
        {A::ViewRegions, A::ViewRegions, A::ViewSolid},
        {A::ViewMeshed, A::ViewRegions, A::ViewMeshed},
        {A::ViewPointCloud, A::ViewRegions, A::ViewPointCloud},
        {kUndo, A::ViewRegions, A::ViewMeshed},
        {kUndo, A::ViewRegions, A::ViewSolid},
        {kUndo, A::ViewContours, A::ViewSolid},
        // Solid and Meshed brings back the fill the undone state shows.
        {A::ViewSolidAndMeshed, A::ViewContours, A::ViewSolidAndMeshed},
    };
    for (const auto& step : steps) {
        if (step.command == kUndo)
            undo();
        else if (step.command == kRedo)
            redo();
        else if (step.command == kQuantity)
            v->setActionText(A::ViewQuantity, v->quantities().first.last());
        else
            v->triggerAction(step.command, true);
        checked(step.fill, step.mesh);
    }
    EXPECT_TRUE(v->plot()->flags[1] & 0x8);
}

// The set-file readers the program installs, for a test's length.
class RealSetFiles {
public:
    RealSetFiles() : m_saved(setFileIo()) { installSetFiles2D(); }
    ~RealSetFiles() { setSetFileIo(m_saved); }
    RealSetFiles(const RealSetFiles&) = delete;
    RealSetFiles& operator=(const RealSetFiles&) = delete;

private:
    SetFileIo m_saved;
};

// Load Set File, its Undo and Redo, and a load that fails half-way, as
// steps of the commands: after each, the fill and mesh entries checked (the
// View menu's and the tool buttons') and the picture agree with the state
// the step leaves, and the next command starts from the choice the menus
// show. A fill chosen while no solid style shows is remembered outside any
// step: undoing the Solid that then fills gives it back as chosen.
TEST(ViewCommands, LoadSetFileIsUndoneInTheMenusAndThePicture)
{
    ViewFixture f;
    const RealSetFiles readers;
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(v, nullptr);
    Zp5d::Journal::CJournal* journal = v->journal();
    const QString meshed = f.write(QStringLiteral("meshed.set"), "show mesh on\nshow materials off\nshow edges off\n");
    // Regions, meshed and coloured by region, then a value no light set takes.
    const QString broken = f.write(QStringLiteral("broken.setx"),
                                   "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n"
                                   "<mesh2d color_mode=\"regions\" display_mode=\"meshed\" region_param=\"-102\" "
                                   "show_mesh=\"true\" show_materials=\"false\" show_edges=\"false\">\n"
                                   "<light light_max=\"many\" />\n</mesh2d>\n</setfile>\n");
    constexpr int kUndo = -1;
    constexpr int kRedo = -2;
    constexpr int kLoad = -3;
    constexpr int kFailedLoad = -4;
    constexpr int kNone = -1;
    const struct {
        int command;
        int fill;
        int mesh;
        const char* undoLabel;
        int pictureOf; // the step whose picture this one draws again
    } steps[] = {
        {kLoad, A::ViewMaterials, A::ViewMeshed, "Load Set File", kNone},          // 0
        {kUndo, A::ViewMaterials, A::ViewSolid, "", kNone},                        // 1
        {kRedo, A::ViewMaterials, A::ViewMeshed, "Load Set File", 0},              // 2
        {kUndo, A::ViewMaterials, A::ViewSolid, "", 1},                            // 3
        {A::ViewContours, A::ViewContours, A::ViewSolid, "View Contours", kNone},  // 4
        {kFailedLoad, A::ViewContours, A::ViewSolid, "View Contours", 4},          // 5
        {A::ViewMaterials, A::ViewMaterials, A::ViewSolid, "View Regions", 1},     // 6
        {A::ViewMeshed, A::ViewMaterials, A::ViewMeshed, "View Meshed", 0},        // 7
        {A::ViewContours, A::ViewContours, A::ViewMeshed, "View Meshed", kNone},   // 8
        {A::ViewSolid, A::ViewContours, A::ViewSolid, "View Solid", kNone},        // 9
        {kUndo, A::ViewContours, A::ViewMeshed, "View Meshed", 8},                 // 10
        {A::ViewSolid, A::ViewContours, A::ViewSolid, "View Solid", 9},            // 11
    };
    ASSERT_TRUE(v->isActionChecked(A::ViewMaterials));
    ASSERT_TRUE(v->isActionChecked(A::ViewSolid));
    ASSERT_EQ(journal->undoLabel(), QString());
    const QImage start = v->renderImage(160, 120);
    std::vector<QImage> pictures;
    for (size_t at = 0; at < std::size(steps); ++at) {
        const auto& step = steps[at];
        SCOPED_TRACE("step " + std::to_string(at));
        if (step.command == kUndo) {
            journal->undo();
            v->afterUndo();
        } else if (step.command == kRedo) {
            journal->redo();
            v->afterRedo();
        } else if (step.command == kLoad) {
            EXPECT_FALSE(v->loadSetFile(meshed).isError());
        } else if (step.command == kFailedLoad) {
            EXPECT_TRUE(v->loadSetFile(broken).isError());
            EXPECT_EQ(v->plot()->display.mesh.regions.selector, -101);
        } else {
            v->triggerAction(step.command, true);
        }
        for (int id : {A::ViewMaterials, A::ViewRegions, A::ViewContours})
            EXPECT_EQ(v->isActionChecked(id), id == step.fill) << "fill " << id;
        for (int id : {A::ViewSolid, A::ViewSolidAndMeshed, A::ViewMeshed, A::ViewEdges, A::ViewPointCloud})
            EXPECT_EQ(v->isActionChecked(id), id == step.mesh) << "mesh " << id;
        EXPECT_EQ(journal->undoLabel(), QLatin1String(step.undoLabel));
        pictures.push_back(v->renderImage(160, 120));
        if (step.pictureOf != kNone) {
            EXPECT_TRUE(pictures.back() == pictures[size_t(step.pictureOf)]) << "as step " << step.pictureOf;
        }
    }
    // Undone, the load leaves the view as it found it.
    EXPECT_TRUE(pictures[1] == start);
    EXPECT_FALSE(pictures[0] == start);
}

TEST(ViewCommands, QuantityAndZoom)
{
    ViewFixture f;
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(v, nullptr);
    Plot* p = v->plot();
    const bool hadStep = v->journal()->canUndo();
    EXPECT_FALSE(v->selectQuantity(QStringLiteral("No Such Quantity")));
    EXPECT_EQ(v->journal()->canUndo(), hadStep);
    const auto names = v->quantities();
    ASSERT_FALSE(names.first.isEmpty());
    const QString last = names.first.last();
    ASSERT_FALSE(p->flags[1] & 0x8);
    ASSERT_TRUE(v->isActionChecked(A::ViewMaterials));
    v->setActionText(A::ViewQuantity, last);
    EXPECT_TRUE(p->flags[1] & 0x8);
    EXPECT_EQ(v->journal()->undoLabel(), "Quantity");
    EXPECT_EQ(v->quantities().second, names.first.size() - 1);
    // A quantity switches the contour layer on and leaves the fill choice:
    // Materials stays checked, and Meshed then Solid fills by material.
    EXPECT_TRUE(v->isActionChecked(A::ViewMaterials));
    EXPECT_FALSE(v->isActionChecked(A::ViewContours));
    v->triggerAction(A::ViewMeshed, true);
    EXPECT_FALSE(p->flags[1] & 0x8);
    v->triggerAction(A::ViewSolid, true);
    EXPECT_FALSE(p->flags[1] & 0x8);
    EXPECT_TRUE(p->flags[1] & 0x4);
    EXPECT_TRUE(v->isActionChecked(A::ViewMaterials));
    // With Contours chosen, Solid brings the bands back.
    v->triggerAction(A::ViewContours, true);
    EXPECT_TRUE(p->flags[1] & 0x8);
    v->triggerAction(A::ViewMeshed, true);
    v->triggerAction(A::ViewSolid, true);
    EXPECT_TRUE(p->flags[1] & 0x8);
    EXPECT_TRUE(v->isActionChecked(A::ViewContours));

    // Zoom Full: no step unzoomed, a step zoomed; In and Out never.
    const QString label = v->journal()->undoLabel();
    v->triggerAction(A::ViewZoomFull, false);
    EXPECT_EQ(v->journal()->undoLabel(), label);
    v->triggerAction(A::ViewZoomIn, false);
    EXPECT_DOUBLE_EQ(p->zoomFactor.x, 1.1);
    EXPECT_EQ(v->journal()->undoLabel(), label);
    v->triggerAction(A::ViewZoomOut, false);
    EXPECT_DOUBLE_EQ(p->zoomFactor.x, 1.0);
    v->triggerAction(A::ViewZoomIn, false);
    v->triggerAction(A::ViewZoomFull, false);
    EXPECT_EQ(v->journal()->undoLabel(), "Zoom Full");
    EXPECT_DOUBLE_EQ(p->zoomFactor.x, 1.0);
}

TEST(ViewCommands, CloseRemovesAtOnceAndDeletesLater)
{
    ViewFixture f;
    View* a = f.open(f.ivFile("a.dat"));
    View* b = f.open(f.ivFile("b.dat"));
    ASSERT_TRUE(a && b);
    ToolMgr* tools = ToolMgr::instance();
    tools->openTool(b, ToolRuler);
    // Another view than the tools': they stay.
    QPointer<View> watchA(a);
    a->triggerAction(A::WindowClose, false);
    EXPECT_FALSE(watchA.isNull()); // still alive when the command returns
    EXPECT_EQ(std::count(f.manager.list.begin(), f.manager.list.end(), a), 0);
    EXPECT_EQ(tools->view, b);
    EXPECT_TRUE(tools->isOpen);
    waitForDeferredDeletes(watchA);
    EXPECT_TRUE(watchA.isNull());
    // The last view closes every tool.
    QPointer<View> watchB(b);
    b->triggerAction(A::WindowClose, false);
    EXPECT_FALSE(tools->isOpen);
    EXPECT_FALSE(tools->dialog(ToolRuler)->isVisible());
    waitForDeferredDeletes(watchB);
    EXPECT_TRUE(watchB.isNull());
}

// Whichever way a view goes, the tools learn it through their watches and
// take the same steps: the last 2D view's close closes every tool, a 3D view
// open beside it or not; another view's close detaches the tool from it and
// leaves it open. For each tool kind of the tool manager and each way of
// closing a view.
TEST(ViewCommands, EveryCloseOfAViewTakesTheSameStepsForTheTools)
{
    struct Way {
        const char* name;
        std::function<void(View* closed, View* other)> close;
        bool closesTheLast; // the way can close the last 2D view
    };
    const Way ways[] = {
        {"Window > Close", [](View* v, View*) { v->triggerAction(A::WindowClose, false); }, true},
        {"a remote destroy", [](View* v, View*) { Zp5d::destroyView(v); }, true},
        {"a delete without a close", [](View* v, View*) { delete v; }, true},
        {"Make Overlay with the overlay mode",
         [](View* v, View* other) {
             for (View* each : {v, other})
                 each->setSelected(true);
             Zp5d::Settings::C1D2DPlot::instance().overlayMode().setValue(1);
             v->triggerAction(A::EditMakeOverlay, false);
             Zp5d::Settings::C1D2DPlot::instance().overlayMode().setValue(0);
         },
         false},
    };
    for (int kind = kFirstToolKind; kind <= kLastToolKind; ++kind) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", tool kind " + std::to_string(kind));
            ViewFixture f;
            View* a = f.open(f.ivFile("a.dat"));
            View* b = f.open(f.ivFile("b.dat"));
            ASSERT_TRUE(a && b);
            ToolMgr* tools = ToolMgr::instance();
            tools->openTool(a, kind);
            way.close(a, b);
            EXPECT_TRUE(tools->isOpen);
            EXPECT_EQ(tools->kind, kind);
            EXPECT_EQ(tools->view, nullptr);
            EXPECT_TRUE(tools->dialog(kind)->isVisible());
            if (way.closesTheLast) {
                for (Zp5d::CView* each : std::vector<Zp5d::CView*>(f.manager.list)) {
                    if (each != b)
                        Zp5d::destroyView(each);
                }
                // A view of another kind open beside the last 2D view.
                ZpTest::FakeView3D beside(&f.manager);
                f.manager.addView(&beside);
                tools->openTool(b, kind);
                way.close(b, nullptr);
                EXPECT_FALSE(tools->isOpen);
                EXPECT_EQ(tools->kind, ToolNone);
                EXPECT_FALSE(tools->dialog(kind)->isVisible());
            }
            Zp5d::destroyWaitingViews();
        }
    }
}

TEST(ViewCommands, DuplicateCopiesThePlotIntoARecordingView)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    v->plot()->setTitle(QStringLiteral("Mine"));
    v->triggerAction(A::WindowDuplicate, false);
    ASSERT_EQ(f.manager.list.size(), 2u);
    auto* copy = dynamic_cast<View*>(f.manager.list.back());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->plot(), nullptr);
    EXPECT_NE(copy->plot(), v->plot());
    EXPECT_EQ(copy->plot()->title, "Mine");
    EXPECT_EQ(copy->plot()->levelCount, 1);
    EXPECT_TRUE(copy->journal()->isRecording());

    // A mesh view's fill and mesh choices go with its copy: the same entries
    // checked, and Solid fills the copy as it would fill the view.
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(mesh, nullptr);
    mesh->triggerAction(A::ViewRegions, true);
    mesh->triggerAction(A::ViewEdges, true);
    mesh->triggerAction(A::WindowDuplicate, false);
    auto* meshCopy = dynamic_cast<View*>(f.manager.list.back());
    ASSERT_TRUE(meshCopy && meshCopy != mesh);
    for (int id : {A::ViewMaterials, A::ViewRegions, A::ViewContours, A::ViewSolid, A::ViewMeshed, A::ViewEdges})
        EXPECT_EQ(meshCopy->isActionChecked(id), mesh->isActionChecked(id)) << id;
    EXPECT_TRUE(meshCopy->isActionChecked(A::ViewRegions));
    EXPECT_TRUE(meshCopy->isActionChecked(A::ViewEdges));
    EXPECT_FALSE(meshCopy->journal()->canUndo());
}

// A duplicate made with the display (the preference's factory setting)
// reads as its source: a family of curves whose set file titled the axes,
// turned the curve key off and put the level key top left keeps them, and
// the two views draw the same picture.
TEST(ViewCommands, ADuplicateKeepsTheTitlesAndKeysOfItsSource)
{
    ViewFixture f;
    const char family[] = "Vg = 0.6 V\n3 2 2\nVd\nId\n0 0\n1 1e-4\n2 1.5e-4\n"
                          "Vg = 1.2 V\n3 2 2\nVd\nId\n0 0\n1 3e-4\n2 4e-4\n";
    View* v = f.open(f.write(QStringLiteral("idvd.dat"), family), 500, 400);
    ASSERT_NE(v, nullptr);
    Plot* source = v->plot();
    ASSERT_EQ(source->levelCount, 2);
    source->setUserAxisLabel(0, QStringLiteral("Drain voltage Vd (V)"));
    source->setUserAxisLabel(1, QStringLiteral("Drain current Id (A/um)"));
    source->setFooter(1, QStringLiteral("wafer 7"));
    LegendPlacement off = source->legends[LegendMain];
    off.code = 0;
    source->setLegendPlacement(LegendMain, off);
    LegendPlacement topLeft = source->legends[LegendOverlay];
    topLeft.code = 1;
    source->setLegendPlacement(LegendOverlay, topLeft);
    // Not where a new plot of the kind puts them.
    Plot fresh;
    fresh.setType(PlotTypeXY);
    ASSERT_NE(fresh.legends[LegendMain].code, 0);
    ASSERT_NE(fresh.legends[LegendOverlay].code, 1);
    const QImage before = v->renderImage(500, 400);

    v->triggerAction(A::WindowDuplicate, false);
    ASSERT_EQ(f.manager.list.size(), 2u);
    auto* copyView = dynamic_cast<View*>(f.manager.list.back());
    ASSERT_NE(copyView, nullptr);
    const Plot* copy = copyView->plot();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->userAxisLabels, source->userAxisLabels);
    EXPECT_EQ(copy->footers, source->footers);
    for (int k = 0; k < kLegendCount; ++k) {
        EXPECT_EQ(copy->legends[size_t(k)].code, source->legends[size_t(k)].code) << k;
        EXPECT_EQ(copy->legends[size_t(k)].userX, source->legends[size_t(k)].userX) << k;
        EXPECT_EQ(copy->legends[size_t(k)].userY, source->legends[size_t(k)].userY) << k;
    }
    EXPECT_EQ(copy->axisTitle(1), QStringLiteral("Drain current Id (A/um)"));
    EXPECT_TRUE(copyView->renderImage(500, 400) == before);
}

TEST(ViewCommands, MakeOverlayRefusalsAndResult)
{
    ViewFixture f;
    View* a = f.open(f.ivFile("a.dat"));
    ASSERT_NE(a, nullptr);
    // A single view counts as selected while it is the only one.
    a->triggerAction(A::EditMakeOverlay, false);
    ASSERT_FALSE(f.boxes.lines.isEmpty());
    EXPECT_TRUE(f.boxes.lines.last().contains("There are not enough plots selected.")) << f.boxes.lines.last().toStdString();
    View* b = f.open(f.ivFile("b.dat"));
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_TRUE(b && mesh);
    a->triggerAction(A::EditMakeOverlay, false);
    EXPECT_TRUE(f.boxes.lines.last().contains("There are currently no plots selected."));
    a->setSelected(true);
    mesh->setSelected(true);
    a->triggerAction(A::EditMakeOverlay, false);
    EXPECT_TRUE(f.boxes.lines.last().contains("The selected plots are of different types."));
    EXPECT_EQ(f.manager.list.size(), 3u);
    mesh->setSelected(false);
    b->setSelected(true);
    b->plot()->setZoom(XYPair{0.1, 0.1}, XYPair{2, 2});
    a->triggerAction(A::EditMakeOverlay, false);
    ASSERT_EQ(f.manager.list.size(), 4u);
    auto* made = dynamic_cast<View*>(f.manager.list.back());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->plot()->type, PlotTypeXY);
    EXPECT_EQ(made->plot()->levelCount, 2);
    EXPECT_DOUBLE_EQ(made->plot()->zoomFactor.x, 1.0); // zooms differed
    EXPECT_FALSE(made->journal()->canUndo());
    EXPECT_TRUE(a->isSelected() && b->isSelected());
    EXPECT_FALSE(made->isSelected());

    // Too many levels: the limit in both places.
    for (int i = 0; i < 300; ++i)
        a->plot()->addLevel(a->plot()->levels[0].slot, QString());
    a->triggerAction(A::EditMakeOverlay, false);
    EXPECT_TRUE(f.boxes.lines.last().contains("Unable to create an overlay:\n256\nToo many plot levels are selected. "
                                              "Up to 256 are allowed.Select fewer plots and try again."))
        << f.boxes.lines.last().toStdString();
}

TEST(ViewCommands, OverlayModeClosesTheSourcesThroughClose)
{
    ViewFixture f;
    View* a = f.open(f.ivFile("a.dat"));
    View* b = f.open(f.ivFile("b.dat"));
    ASSERT_TRUE(a && b);
    a->setSelected(true);
    b->setSelected(true);
    ToolMgr::instance()->openTool(b, ToolProbe);
    Zp5d::Settings::C1D2DPlot::instance().overlayMode().setValue(1);
    QPointer<View> watchA(a), watchB(b);
    a->triggerAction(A::EditMakeOverlay, false);
    Zp5d::Settings::C1D2DPlot::instance().overlayMode().setValue(0);
    EXPECT_EQ(f.manager.list.size(), 1u);
    EXPECT_EQ(ToolMgr::instance()->view, nullptr); // detached before the delete
    waitForDeferredDeletes(watchA);
    waitForDeferredDeletes(watchB);
    EXPECT_TRUE(watchA.isNull() && watchB.isNull());
    // A refused overlay keeps the views.
    View* c = f.open(f.ivFile("c.dat"));
    Zp5d::Settings::C1D2DPlot::instance().overlayMode().setValue(1);
    for (Zp5d::CView* each : f.manager.list)
        each->setSelected(false);
    c->triggerAction(A::EditMakeOverlay, false);
    Zp5d::Settings::C1D2DPlot::instance().overlayMode().setValue(0);
    EXPECT_EQ(f.manager.list.size(), 2u);
}

TEST(ViewCommands, SplitMakesOneViewPerLevelTitledFromTheLevel)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->overlay({f.ivFile("b.dat"), f.ivFile("c.dat")}, nullptr));
    ASSERT_EQ(v->plot()->levelCount, 3);
    for (int i = 0; i < 3; ++i)
        v->plot()->levels[size_t(i)].text1 = QStringLiteral("Level %1").arg(i);
    EXPECT_TRUE(v->isActionEnabled(A::EditSplitOverlay));
    v->setSelected(true);
    v->triggerAction(A::EditSplitOverlay, false);
    ASSERT_EQ(f.manager.list.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        auto* made = dynamic_cast<View*>(f.manager.list[size_t(i + 1)]);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->plot()->levelCount, 1);
        EXPECT_EQ(made->plot()->title, QStringLiteral("Level %1").arg(i));
        EXPECT_FALSE(made->isSelected());
    }
    EXPECT_TRUE(v->isSelected());
}

} // namespace
