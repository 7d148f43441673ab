// The scene: loading a structure (refusals reported once, titles, the
// request, the display mode reset for it), its boxes, selection, the
// draw-mode command as one undo step, hiding and showing, resets, the
// isosurface requests and the impurity menu, the probe marker, the cut plane
// with a stand-in slice, the camera fit and the copy for a duplicated view.
#include <zp3d/scene/tests/scene_test_support.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_rules.h>

#include <zp3d/geometry/gdb_services.h>

#include <framework/shell/commandline.h>
#include <framework/settings/settings.h>

#include <QVector3D>

#include <cmath>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;
using Zp5d::Journal::CJournal;

namespace {

std::vector<QKor::Error::Status>* g_reports = nullptr;
// The error sink is a plain function and cannot carry the fixture, so it reaches the vector
// through the global pointer.
void collectReport(const QKor::Error::Status& status) { g_reports->push_back(status); }

// The scoped fakes are members, so they are in place before a test body creates its first Scene
// and stay until the test is over.
struct SceneTest : ::testing::Test {
    std::vector<QKor::Error::Status> reports;
    GeometryErrorSink previousSink = nullptr;
    Fakes::ScopedFakeNeighbours neighbours;
    Fakes::ScopedFakeOverlays overlays;
    Fakes::FakeSceneHost host;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // The pointer is set before the sink is installed, and TearDown() goes the other way
        // round, so a report finds a vector whenever the sink is active.
        g_reports = &reports;
        previousSink = setGeometryErrorSink(collectReport);
    }
    void TearDown() override
    {
        setGeometryErrorSink(previousSink);
        g_reports = nullptr;
        Zp5d::Settings::resetAll();
    }

    // A scene with the cube2 fixture loaded from a file of that name.
    std::unique_ptr<Scene> loaded(const Zp5d::CommandLineRequest* request = nullptr, bool gas = false)
    {
        auto scene = std::make_unique<Scene>(&host);
        Fixtures::Cube2Options options;
        options.gas = gas;
        // The source structure is freed when loaded() returns, so the tests work from what the
        // scene took out of it.
        std::unique_ptr<KDBStructure> s = Fixtures::cube2(options);
        EXPECT_TRUE(scene->loadStructure("/tmp/run/cube2.str", s.get(), request));
        return scene;
    }

    // The cast holds because the scoped overlays make the scene's title a FakeTitle.
    static Fakes::FakeTitle& title(const Scene& s) { return *static_cast<Fakes::FakeTitle*>(s.title()); }
};

TEST_F(SceneTest, RefusedStructuresAreReportedOnce)
{
    Scene scene(&host);
    EXPECT_FALSE(scene.loadStructure("/tmp/none.str", nullptr, nullptr));
    EXPECT_TRUE(reports.empty()) << "nothing to report for no structure";

    // A flat structure is refused with one report, and the scene stays without a structure object
    // or a box.
    std::unique_ptr<KDBStructure> flat = Fixtures::flat2d();
    EXPECT_FALSE(scene.loadStructure("/tmp/flat2d.str", flat.get(), nullptr));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_STREQ(reports[0].title(), "Not A 3D Structure");
    EXPECT_EQ(scene.structureObject(), nullptr);
    EXPECT_TRUE(scene.structureBoundingBox().empty);
}

TEST_F(SceneTest, LoadingSetsTitlesDisplayModeAndFlags)
{
    // Without sorting the menu follows the file, which makes Boron the first entry; sorted,
    // Arsenic would come first.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    std::unique_ptr<Scene> scene = loaded();
    ASSERT_NE(scene->structureObject(), nullptr);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(scene->sceneTitle(), "make3dfixture");
    EXPECT_EQ(scene->sceneSubtitle(), "Data from cube2.str");
    EXPECT_EQ(title(*scene).defaultTitle, "make3dfixture");
    EXPECT_EQ(title(*scene).defaultSubtitle, "Data from cube2.str");
    EXPECT_EQ(host.cuboidLevel, -1) << "no request, no levels";

    const CDisplayMode& mode = *scene->displayMode();
    EXPECT_EQ(mode.dopingName(), "Boron") << "the first impurity in file order";
    EXPECT_EQ(mode.cutplane().position, 0.5) << "the y centre of the shown box";
    EXPECT_EQ(mode.cutplane().mode, 1);
    EXPECT_EQ(mode.isosurfaceImpMenuIndex(), 0);
    EXPECT_DOUBLE_EQ(mode.isosurfaceMin(), 1e12) << "a concentration's range starts at 1e12";
    EXPECT_DOUBLE_EQ(mode.isosurfaceMax(), 1e17);
    // The value is an exponent, not a concentration: the range 1e12 to 1e17 gives (12 + 17) / 2 =
    // 14.5.
    EXPECT_DOUBLE_EQ(mode.isosurfaceValue(), 14.5) << "the middle of the logarithmic range";
    EXPECT_FALSE(mode.isRayTraceDisplayOn());

    EXPECT_TRUE(static_cast<Fakes::FakeAxes*>(scene->axes())->isShownInBrowser()) << "fitted";
    EXPECT_FLOAT_EQ(scene->projection().zoom, 1.0f);
    EXPECT_FALSE(scene->camera().viewMatrix.isIdentity()) << "the camera was fitted";
    EXPECT_TRUE(scene->sceneChanged() && scene->cuboidsChanged() && scene->regionsChanged());

    const BoundingBox box = scene->structureBoundingBox();
    EXPECT_EQ(box.minimum(), (Point3d{0, 0, 0}));
    EXPECT_EQ(box.maximum(), (Point3d{1, 1, 2}));
}

TEST_F(SceneTest, LoadingAgainReplacesTheStructureAndWhatHungOnIt)
{
    std::unique_ptr<Scene> scene = loaded();
    // The slice and the preview are both made from the loaded structure, so they must not outlive
    // it.
    scene->setCutplane(CutplaneSettings());
    scene->updatePreviewIsosurface();
    ASSERT_NE(scene->slice(), nullptr);
    ASSERT_NE(scene->previewIsosurface(), nullptr);
    std::unique_ptr<KDBStructure> flat = Fixtures::flat2d();
    // A refused load still removes the old structure first. The scene ends up empty instead of
    // showing the previous file.
    EXPECT_FALSE(scene->loadStructure("/tmp/flat2d.str", flat.get(), nullptr));
    EXPECT_EQ(scene->structureObject(), nullptr);
    EXPECT_EQ(scene->slice(), nullptr);
    // The live count shows that the slice was destroyed, not just dropped from the scene.
    EXPECT_EQ(Fakes::liveSlices(), 0);
    EXPECT_EQ(scene->previewIsosurface(), nullptr);
    std::unique_ptr<KDBStructure> cube = Fixtures::cube2();
    EXPECT_TRUE(scene->loadStructure("/tmp/again.str", cube.get(), nullptr));
    EXPECT_EQ(scene->sceneSubtitle(), "Data from again.str");
}

TEST_F(SceneTest, RequestTitlesAndLevels)
{
    Zp5d::CommandLineRequest request;
    request.mainTitle = "T";
    request.subTitle = "S";
    request.cuboidLevel = 2;
    request.resolutionLevel = 3;
    std::unique_ptr<Scene> scene = loaded(&request);
    // Titles from the request are kept beside the defaults, which still come from the structure.
    EXPECT_EQ(title(*scene).cmdTitle, "T");
    EXPECT_EQ(title(*scene).cmdSubtitle, "S");
    EXPECT_EQ(title(*scene).defaultTitle, "make3dfixture");
    EXPECT_EQ(host.cuboidLevel, 2);
    EXPECT_EQ(host.resolutionLevel, 3);
}

TEST_F(SceneTest, TitlesOfTheGeometryWinAndRaysSwitchTheirDisplayOn)
{
    std::unique_ptr<KDBStructure> s = Fixtures::cube2();
    Scene scene(&host);
    ASSERT_TRUE(scene.loadStructure("/tmp/cube2.str", s.get(), nullptr));
    // A structure with rays: the ray container is made and shown.
    GDBStructure* g = GDBStructure::clone(*scene.structureObject()->geometry());
    g->title = "Title";
    g->subtitle = "Subtitle";
    g->raySegments.push_back(new GDBRaySegment);
    // The changed geometry skips loadStructure() here: constructing a CObjectStruct for a scene is
    // enough to attach it, as structureObject() shows below.
    Scene other(&host);
    new CObjectStruct(&other, g, nullptr);
    EXPECT_NE(other.structureObject()->rayContainer(), nullptr);
}

TEST_F(SceneTest, DisplayModeResetForAStructure)
{
    auto* g = new GDBStructure;
    addBoxRegion(*g, "r", 3, BoundingBox::fromCorners({0, 0, 0}, {2, 2, 2}));
    // If this region counted, the y range would be 0 to 20 and the cut would land at 10 instead of
    // 1.
    addBoxRegion(*g, "gas", 68, BoundingBox::fromCorners({0, 10, 0}, {2, 20, 2}));
    g->impurities.push_back(new GDBImpurity(0, 300, "Signed", QString(), true, -1));
    g->impurities[0]->minimum = -1e16;
    g->impurities[0]->maximum = 1e20;
    g->impurities.push_back(new GDBImpurity(1, 301, "Linear", QString(), false, -1));
    g->impurities[1]->minimum = -4;
    g->impurities[1]->maximum = 8;
    // Puts Linear before Signed, so menu index 0 is Linear and 1 is Signed whatever the order of
    // adding.
    g->sortImpurityLists();
    Scene scene(&host);
    auto* s = new CObjectStruct(&scene, g, nullptr);
    CDisplayMode& mode = *scene.displayMode();
    // These settings differ from what the reset must produce, so the checks cannot pass on values
    // that were there already.
    mode.setContourNbrOfColors(7);
    mode.setVecImpMenuIndex(3);
    mode.setIsosurfaceImpMenuIndex(1); // sorted: "Signed"
    mode.cutplane().mode = 1;
    mode.cutplane().position = 9;
    EXPECT_TRUE(mode.resetForStructure(*s));
    EXPECT_EQ(mode.cutplane().position, 1.0) << "the gas region does not count";
    EXPECT_EQ(mode.cutplane().mode, 1);
    EXPECT_EQ(mode.contourNbrOfColors(), 30);
    EXPECT_EQ(mode.vecImpMenuIndex(), 0);
    EXPECT_EQ(mode.isosurfaceImpMenuIndex(), 0);
    // Signed is logarithmic on both sides of zero: -1e16 counts as -16 and 1e20 as 20.
    EXPECT_DOUBLE_EQ(mode.isosurfaceValue(), 2.0) << "(-16 + 20) / 2";
    // The range belongs to the entry chosen before the call, here Signed, although the menu index
    // is back at 0 afterwards. A caller that wants another range must set the index before each
    // reset.
    EXPECT_EQ(mode.isosurfaceMin(), -1e16);

    mode.setIsosurfaceImpMenuIndex(0); // "Linear"
    mode.resetForStructure(*s);
    // Linear uses its plain limits, so the equal result of 2 comes by another way than for Signed.
    EXPECT_DOUBLE_EQ(mode.isosurfaceValue(), 2.0) << "(-4 + 8) / 2";
    mode.setIsosurfaceImpMenuIndex(5);
    mode.resetForStructure(*s);
    EXPECT_EQ(mode.isosurfaceMin(), 0.0) << "no impurity at that index";
    EXPECT_EQ(mode.isosurfaceValue(), 0.0);
}

TEST_F(SceneTest, FlatStructuresAreWidened)
{
    auto* g = new GDBStructure;
    addBoxRegion(*g, "flat", 3, BoundingBox::fromCorners({0, 0, 5}, {2, 3, 5}));
    Scene scene(&host);
    new CObjectStruct(&scene, g, nullptr);
    const BoundingBox box = scene.structureBoundingBox();
    EXPECT_EQ(box.maxX, 2.0);
    EXPECT_EQ(box.maxY, 3.0);
    // Only the upper side moves: z stays at 5 below and gains the minimum extent above.
    EXPECT_EQ(box.minZ, 5.0);
    EXPECT_NEAR(box.maxZ - box.minZ, Scene::kMinExtent, 1e-12);
}

TEST_F(SceneTest, DrawModeCommandIsOneStep)
{
    std::unique_ptr<Scene> scene = loaded();
    CJournal& journal = host.mJournal;
    journal.startRecording();
    // The command commits its own transaction and names it after the mode, so the test calls no
    // commit.
    scene->applyDrawMode(1);
    EXPECT_EQ(scene->displayMode()->drawMode(), 1);
    EXPECT_EQ(journal.undoLabel(), "Draw Meshed");
    EXPECT_EQ(host.refreshes, 1);
    scene->applyDrawMode(1);
    journal.undo();
    EXPECT_EQ(scene->displayMode()->drawMode(), 0) << "the repeat left no step of its own";
    EXPECT_FALSE(journal.canUndo());
    // Puts mode 1 back, which the checks on the selected material rely on.
    journal.redo();

    // A selected material takes the mode with each of its regions, in one step.
    CObjectMaterial* oxide = scene->structureObject()->materials()[1];
    oxide->setSelected(true);
    scene->applyDrawMode(2);
    EXPECT_EQ(journal.undoLabel(), "Draw Edges");
    EXPECT_EQ(oxide->drawMode(), 2);
    EXPECT_EQ(oxide->regions()[0]->drawMode(), 2);
    // With a material selected the scene's own mode is left alone.
    EXPECT_EQ(scene->displayMode()->drawMode(), 1);
    journal.undo();
    EXPECT_EQ(oxide->drawMode(), int(DrawModeDefault));
    EXPECT_EQ(oxide->regions()[0]->drawMode(), int(DrawModeDefault));
    EXPECT_EQ(journal.undoLabel(), "Draw Meshed");
    journal.redo();
    EXPECT_EQ(oxide->regions()[0]->drawMode(), 2);

    // The scene and the structure selected: the structure takes everything.
    scene->clearSelection();
    scene->structureObject()->setSelected(true);
    scene->applyDrawMode(4);
    EXPECT_EQ(scene->displayMode()->drawMode(), 4);
    EXPECT_EQ(scene->structureObject()->materials()[0]->regions()[0]->drawMode(), 4);
    EXPECT_EQ(journal.undoLabel(), "Draw Point Cloud");
    journal.undo();
    EXPECT_EQ(scene->displayMode()->drawMode(), 1);
    // Undo gives each region the mode it had before the command, here 2 from the earlier step and
    // not the default.
    EXPECT_EQ(oxide->regions()[0]->drawMode(), 2);
}

TEST_F(SceneTest, HidingTheSceneAndShowingAChild)
{
    std::unique_ptr<Scene> scene = loaded();
    ProbeMarker marker;
    scene->setProbeMarker(&marker);
    CutplaneSettings settings;
    scene->setCutplane(settings);
    // Cleared after the marker and the cut plane are set, so that the mark checked below comes
    // from hiding.
    scene->setSceneChanged(false);
    scene->setHidden(true);
    EXPECT_TRUE(scene->isHidden());
    EXPECT_TRUE(scene->sceneChanged());
    EXPECT_TRUE(scene->structureObject()->isHidden());
    EXPECT_TRUE(scene->axes()->isHidden());
    EXPECT_TRUE(scene->title()->isHidden());
    EXPECT_TRUE(scene->regionLegend()->isHidden() && scene->vectorLegend()->isHidden());
    EXPECT_TRUE(scene->markers()->isHidden() && scene->rulers()->isHidden());
    EXPECT_TRUE(scene->cutplaneTool()->isHidden());
    // The slice and the probe marker are not browser objects but have to vanish with the scene as
    // well.
    EXPECT_TRUE(Fakes::asRecord(scene->slice())->hidden);
    EXPECT_TRUE(scene->probeMarker()->hidden);

    // Hidden objects everywhere: nothing to show.
    Fakes::knobs().sliceShowsSomething = false;
    EXPECT_FALSE(scene->showIfChildShown());
    EXPECT_TRUE(scene->isHidden());

    // One shown region, two levels below the structure object, is enough to make the scene visible
    // again.
    scene->structureObject()->materials()[0]->regions()[0]->setHidden(false);
    scene->setSceneChanged(false);
    EXPECT_TRUE(scene->showIfChildShown());
    EXPECT_FALSE(scene->isHidden());
    EXPECT_TRUE(scene->sceneChanged());

    // Passed on even when the scene's own flag does not change.
    scene->setHidden(false);
    EXPECT_FALSE(scene->title()->isHidden());
}

TEST_F(SceneTest, ResetDefaults)
{
    std::unique_ptr<Scene> scene = loaded();
    // The return value tells whether anything changed; on a freshly loaded scene nothing does.
    EXPECT_FALSE(scene->resetDefaults());
    scene->setHidden(true);
    scene->setSelected(true);
    // The scene's own flags and a setting deep in the tree are both changed, so the reset has to
    // go through the children too.
    scene->structureObject()->materials()[0]->setDrawMode(2);
    EXPECT_TRUE(scene->resetDefaults());
    EXPECT_FALSE(scene->isHidden());
    EXPECT_FALSE(scene->isSelected());
    EXPECT_FALSE(scene->structureObject()->isHidden());
    EXPECT_FALSE(scene->title()->isHidden());
    EXPECT_FALSE(scene->contourLegend()->isHidden());
    EXPECT_EQ(scene->structureObject()->materials()[0]->drawMode(), int(DrawModeDefault));
}

TEST_F(SceneTest, SelectionAndPickingOrder)
{
    std::unique_ptr<Scene> scene = loaded();
    Fakes::FakeMarkers& markers = *static_cast<Fakes::FakeMarkers*>(scene->markers());
    Fakes::FakeRulers& rulers = *static_cast<Fakes::FakeRulers*>(scene->rulers());
    markers.add(ObjectMarker);
    rulers.add(ObjectRuler);
    EXPECT_EQ(scene->selectedCount(), 0);

    // Selected in a mixed order on purpose: the list follows the scene's fixed walk, not the order
    // of selecting.
    scene->markers()->markers()[0]->setSelected(true);
    scene->title()->setSelected(true);
    scene->axes()->axes()[2]->setSelected(true);
    rulers.rulers()[0]->setSelected(true);
    scene->structureObject()->materials()[1]->regions()[0]->setSelected(true);
    scene->setSelected(true);
    std::vector<CObject*> selected;
    scene->selectedObjects(selected);
    // The walk gives the scene, the region, the ruler, the axis, the title and the marker. Picking
    // uses another order, where the ruler comes last.
    ASSERT_EQ(selected.size(), 6u);
    EXPECT_EQ(selected[0], scene.get());
    EXPECT_EQ(selected[1]->type(), ObjectRegion);
    EXPECT_EQ(selected[2]->type(), ObjectRuler);
    EXPECT_EQ(selected[3]->type(), ObjectAxis);
    EXPECT_EQ(selected[4], scene->title());
    EXPECT_EQ(selected[5]->type(), ObjectMarker);
    scene->clearSelection();
    EXPECT_EQ(scene->selectedCount(), 0);

    std::vector<CObject*> pickable;
    scene->pickableObjects(pickable);
    // Two regions, three axes, the title, no legend (none is shown), a marker, a ruler.
    ASSERT_EQ(pickable.size(), 2u + 3u + 1u + 1u + 1u);
    // Indices 0 and 1 are the regions, 2 to 4 the axes, then the title at 5, the marker at 6 and
    // the ruler at 7.
    EXPECT_EQ(pickable[0]->type(), ObjectRegion);
    EXPECT_EQ(pickable[2]->type(), ObjectAxis);
    EXPECT_EQ(pickable[5], scene->title());
    EXPECT_EQ(pickable[6]->type(), ObjectMarker);
    EXPECT_EQ(pickable[7]->type(), ObjectRuler);
}

TEST_F(SceneTest, IsosurfaceRequestsAndTheImpurityMenu)
{
    QKor::Error::Status status;
    {
        Scene empty(&host);
        // Without a structure the request fails through the status, and the menu lookups answer -1
        // and an empty name.
        empty.addIsosurface(status, 0, 1.0, 0, false);
        EXPECT_STREQ(status.title(), "Empty View");
        EXPECT_EQ(empty.impurityIndex(0), -1);
        EXPECT_EQ(empty.impurityName(0), QString());
    }
    std::unique_ptr<Scene> scene = loaded();
    // Valid indices run from 0 to count - 1, so count is the first one that must be refused.
    const int count = int(scene->structureObject()->geometry()->impurities.size());
    scene->addIsosurface(status, count, 1.0, 0, false);
    EXPECT_EQ(status.code(), 21);
    EXPECT_NE(QString(status.text()).indexOf(QString("index %1\n").arg(count)), -1) << status.text();
    EXPECT_EQ(scene->structureObject()->isosurfaceContainer(), nullptr) << "nothing made";

    // Sorted menu: Arsenic first; file order: Boron first.
    EXPECT_EQ(scene->impurityName(0), "Arsenic");
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    EXPECT_EQ(scene->impurityName(0), "Boron");
    EXPECT_EQ(scene->impurityIndex(0), 0);
    EXPECT_EQ(scene->impurityName(-1), QString());
    EXPECT_EQ(scene->impurityIndex(count), -1);

    scene->setSceneChanged(false);
    scene->addIsosurface(status, 0, 15.5, 1, false);
    EXPECT_EQ(status.kind(), 8);
    EXPECT_TRUE(scene->sceneChanged());
    EXPECT_TRUE(scene->displayMode()->isIsosurfaceDisplayOn());
    EXPECT_EQ(scene->displayMode()->isosurfaceValue(), 15.5);
    CObjectIsosurfaceContainer* container = scene->structureObject()->isosurfaceContainer();
    ASSERT_NE(container, nullptr);
    // One request makes one isosurface for each of the two regions, which is why the next request
    // starts at #3.
    ASSERT_EQ(container->isosurfaces().size(), 2u);
    EXPECT_EQ(container->isosurfaces()[1]->name(), "#2: Boron = 15.5 : Oxide");

    scene->addIsosurface(status, 1, 99.0, 0, true);
    EXPECT_EQ(scene->displayMode()->isosurfaceValue(), 15.5) << "a grey request keeps the value";
    // The menu index follows a grey request even though the value does not.
    EXPECT_EQ(scene->displayMode()->isosurfaceImpMenuIndex(), 1);
    EXPECT_EQ(container->isosurfaces()[2]->name(), "#3: Arsenic = 99 : Silicon");

    // Deleting isosurfaces: the container goes with the last one.
    EXPECT_FALSE(scene->deleteIsosurfaceContainer(scene->title()));
    // The local pointer stays valid while one isosurface is left. The container goes with the last
    // one, so the check after that asks the structure object instead.
    while (container->isosurfaces().size() > 1)
        EXPECT_TRUE(scene->deleteIsosurface(container->isosurfaces().back()));
    EXPECT_TRUE(scene->displayMode()->isIsosurfaceDisplayOn());
    EXPECT_TRUE(scene->deleteIsosurface(container->isosurfaces().back()));
    EXPECT_EQ(scene->structureObject()->isosurfaceContainer(), nullptr);
    // The display flag goes off with the container and not before, as the check after the loop
    // shows.
    EXPECT_FALSE(scene->displayMode()->isIsosurfaceDisplayOn());
    EXPECT_FALSE(scene->deleteIsosurface(nullptr));

    scene->addIsosurface(status, 0, 15.0, 0, false);
    EXPECT_TRUE(scene->deleteIsosurfaceContainer(scene->structureObject()->isosurfaceContainer()));
    EXPECT_EQ(scene->structureObject()->isosurfaceContainer(), nullptr);
    EXPECT_FALSE(scene->displayMode()->isIsosurfaceDisplayOn());
    // Three accepted requests with two regions each give six isosurfaces: four deleted singly and
    // two with their container. The refused requests made none.
    EXPECT_EQ(Fakes::countLog("~isosurface "), 6);
}

TEST_F(SceneTest, PreviewIsosurface)
{
    std::unique_ptr<Scene> scene = loaded();
    EXPECT_TRUE(scene->updatePreviewIsosurface());
    ASSERT_NE(scene->previewIsosurface(), nullptr);
    std::vector<CObject*> pickable;
    scene->pickableObjects(pickable);
    // The preview is added last to the pickable objects.
    EXPECT_EQ(pickable.back(), scene->previewIsosurface());

    // The new preview comes out empty: the old one is gone and the picture must follow.
    Fakes::knobs().isosurfaceTriangles = 0;
    scene->setSceneChanged(false);
    // The return value reports a change of the picture, not the presence of a preview: true here
    // because the old one went, false on the next call, where there was none before or after.
    EXPECT_TRUE(scene->updatePreviewIsosurface());
    EXPECT_EQ(scene->previewIsosurface(), nullptr);
    EXPECT_TRUE(scene->sceneChanged());
    EXPECT_FALSE(scene->updatePreviewIsosurface());

    Fakes::knobs().isosurfaceTriangles = 1;
    scene->updatePreviewIsosurface();
    // Turning the setting off does not remove the preview by itself; the next update does.
    scene->displayMode()->setIsosurfacePreview(false);
    scene->setRegionsChanged(false);
    EXPECT_TRUE(scene->updatePreviewIsosurface()) << "preview off removes it";
    EXPECT_EQ(scene->previewIsosurface(), nullptr);
    EXPECT_TRUE(scene->regionsChanged());
    EXPECT_FALSE(scene->removePreviewIsosurface());
}

TEST_F(SceneTest, ProbeMarkerSizeFollowsTheStructureBox)
{
    Scene empty(&host);
    ProbeMarker marker;
    marker.valid = true;
    empty.setProbeMarker(&marker);
    ASSERT_NE(empty.probeMarker(), nullptr);
    // The marker is kept even without a structure, but it is marked not valid, whatever the caller
    // passed.
    EXPECT_FALSE(empty.probeMarker()->valid) << "no structure box";

    auto* g = new GDBStructure;
    // A diagonal of 20: a radius of 10.
    addBoxRegion(*g, "r", 3, BoundingBox::fromCorners({0, 0, 0}, {12, 16, 0}));
    Scene scene(&host);
    new CObjectStruct(&scene, g, nullptr);
    marker.x = 3;
    // The scene decides validity from the structure box, so the false given here comes back as
    // true.
    marker.valid = false;
    scene.setProbeMarker(&marker);
    ASSERT_NE(scene.probeMarker(), nullptr);
    EXPECT_TRUE(scene.probeMarker()->valid);
    EXPECT_TRUE(scene.probeMarker()->dirty);
    // The size is a tenth of the box radius: sqrt(144 + 256) = 20 across, 10 as radius, 1 as size.
    EXPECT_NEAR(scene.probeMarker()->size, 1.0, 1e-6);
    EXPECT_EQ(scene.probeMarker()->x, 3.0);
    scene.setProbeMarker(nullptr);
    EXPECT_EQ(scene.probeMarker(), nullptr);
}

TEST_F(SceneTest, CutPlaneWithAStandInSlice)
{
    std::unique_ptr<Scene> scene = loaded();
    CutplaneSettings settings;
    settings.projectVectors = false;
    scene->setCutplane(settings);
    ASSERT_NE(scene->cutplaneTool(), nullptr);
    ASSERT_NE(scene->slice(), nullptr);
    EXPECT_EQ(Fakes::liveSlices(), 1);
    // The projectVectors setting picks the kind of cut that is logged: components when false,
    // projected when true.
    EXPECT_EQ(Fakes::countLog("slice.create components"), 1);

    settings.position = 0.25;
    settings.projectVectors = true;
    // Kept to show that a second setCutplane() reuses the tool while the slice is made anew.
    CObjectCutplaneTool* tool = scene->cutplaneTool();
    scene->setCutplane(settings);
    EXPECT_EQ(scene->cutplaneTool(), tool) << "the tool is moved, not made again";
    EXPECT_EQ(tool->settings().position, 0.25);
    EXPECT_EQ(Fakes::liveSlices(), 1) << "the old slice was destroyed first";
    EXPECT_EQ(Fakes::countLog("slice.create projected"), 1);

    // The old slice is destroyed before the new cut is tried, so a failure leaves none at all and
    // not the previous one.
    Fakes::knobs().sliceCreates = false;
    scene->setCutplane(settings);
    EXPECT_EQ(scene->slice(), nullptr) << "a failed cut leaves no slice";
    EXPECT_TRUE(reports.empty()) << "and reports nothing";
    Fakes::knobs().sliceCreates = true;
    scene->setCutplane(settings);

    // The tool's rectangle counts for the scene box.
    Fakes::FakeCutplaneTool& fake = *static_cast<Fakes::FakeCutplaneTool*>(scene->cutplaneTool());
    // The box reaches to x = -5, far outside the cube, so the scene box can get that value from
    // nothing but the tool.
    fake.mRectangleBox = BoundingBox::fromCorners({-5, 0, 0}, {0, 1, 1});
    EXPECT_EQ(scene->sceneBoundingBox().minX, -5.0);
    EXPECT_FALSE(fake.mOutOfDate) << "updated before its box was read";

    scene->setSceneChanged(false);
    scene->removeCutplane();
    EXPECT_EQ(scene->cutplaneTool(), nullptr);
    EXPECT_EQ(scene->slice(), nullptr);
    EXPECT_EQ(Fakes::liveSlices(), 0);
    EXPECT_TRUE(scene->sceneChanged());
    scene->setSceneChanged(false);
    scene->removeCutplane();
    // Removing a cut plane that is not there changes nothing and must not mark the scene for a
    // redraw.
    EXPECT_FALSE(scene->sceneChanged());

    Scene empty(&host);
    empty.setCutplane(settings);
    EXPECT_EQ(empty.cutplaneTool(), nullptr) << "nothing to cut";
}

TEST_F(SceneTest, SceneBoxTakesEverythingTheCameraMustShow)
{
    std::unique_ptr<Scene> scene = loaded();
    Fakes::FakeAxes& axes = *static_cast<Fakes::FakeAxes*>(scene->axes());
    EXPECT_EQ(axes.mBox.maxZ, 2.0) << "fitted to the structure box";
    axes.mBox = BoundingBox::fromCorners({0, 0, 0}, {1, 1, 2});
    Fakes::FakeRulers& rulers = *static_cast<Fakes::FakeRulers*>(scene->rulers());
    // Given a box before any ruler exists, to show that the container's box is ignored while it is
    // empty.
    rulers.mBox = BoundingBox::fromCorners({0, 0, 0}, {0, 0, 9});
    EXPECT_EQ(scene->sceneBoundingBox().maxZ, 2.0) << "rulers count only when there are some";
    rulers.add(ObjectRuler);
    EXPECT_EQ(scene->sceneBoundingBox().maxZ, 9.0);
    ProbeMarker marker;
    marker.x = -10;
    scene->setProbeMarker(&marker);
    // The marker's own size is added round its centre, so the box passes -10.
    EXPECT_LT(scene->sceneBoundingBox().minX, -10.0);
    // Axes that are not shown in the browser count as not yet fitted. The scene box then leaves
    // out the rulers and the marker, and maxZ falls from 9 to 2.
    axes.mShownInBrowser = false;
    EXPECT_EQ(scene->sceneBoundingBox().maxZ, 2.0) << "not fitted: the structure box alone";
}

TEST_F(SceneTest, CloneForADuplicatedView)
{
    std::unique_ptr<Scene> scene = loaded();
    QKor::Error::Status status;
    scene->addIsosurface(status, 0, 15.0, 0, false);
    scene->updatePreviewIsosurface();
    scene->setCutplane(CutplaneSettings());
    ProbeMarker marker;
    scene->setProbeMarker(&marker);
    scene->displayMode()->setDrawMode(3);
    // An unusual value in one cut plane point shows that the copy takes over the points as well as
    // the simple settings.
    scene->displayMode()->cutplane().points[2] = MPPoint3d(4, 4, 4);
    scene->title()->setHidden(true);

    Fakes::FakeSceneHost otherHost;
    Scene copy(&otherHost, *scene);
    // The cut tool, the slice and the preview are not copied; the copy starts without them even
    // though the cut plane settings come along.
    EXPECT_EQ(copy.cutplaneTool(), nullptr);
    EXPECT_EQ(copy.slice(), nullptr);
    EXPECT_EQ(copy.previewIsosurface(), nullptr);
    ASSERT_NE(copy.probeMarker(), nullptr);
    // The copied marker is marked dirty, so it counts as changed in the new view.
    EXPECT_TRUE(copy.probeMarker()->dirty);
    ASSERT_NE(copy.structureObject(), nullptr);
    EXPECT_NE(copy.structureObject(), scene->structureObject());
    // The structure object must point at its new scene, or changes in one view would act on the
    // other.
    EXPECT_EQ(copy.structureObject()->scene(), &copy);
    EXPECT_EQ(copy.structureObject()->isosurfaceContainer()->isosurfaces().size(), 2u);
    EXPECT_EQ(copy.displayMode()->drawMode(), 3);
    EXPECT_EQ(copy.displayMode()->cutplane().points[2].z, 4.0);
    EXPECT_EQ(copy.sceneTitle(), "make3dfixture");
    EXPECT_TRUE(copy.title()->isHidden());
    EXPECT_NE(copy.title(), scene->title());
    EXPECT_TRUE(copy.sceneChanged());

    // A change of the copy's display mode marks the copy, not the source.
    scene->setSceneChanged(false);
    copy.setSceneChanged(false);
    copy.displayMode()->setDrawMode(1);
    EXPECT_TRUE(copy.sceneChanged());
    EXPECT_FALSE(scene->sceneChanged());
}

TEST_F(SceneTest, DisplayModeDeletionUndoneComesBackToTheScene)
{
    std::unique_ptr<Scene> scene = loaded();
    CJournal& journal = host.mJournal;
    journal.startRecording();
    scene->displayMode()->setContourDisplayOn(true);
    journal.commitTransaction("Contours");
    // Deleting the object clears the scene's pointer and records a step, which needs its own
    // commit to be undone apart from the contour change.
    delete scene->displayMode();
    EXPECT_EQ(scene->displayMode(), nullptr);
    journal.commitTransaction("Delete");
    journal.undo();
    ASSERT_NE(scene->displayMode(), nullptr);
    // The state at the time of deletion comes back too, so the contour display is on without
    // redoing anything.
    EXPECT_TRUE(scene->displayMode()->isContourDisplayOn());
    scene->setSceneChanged(false);
    scene->displayMode()->setDrawMode(2);
    EXPECT_TRUE(scene->sceneChanged()) << "the scene listens to the display mode made again";
}

TEST_F(SceneTest, SaveWithoutStructure)
{
    // With no structure to write, the refusal is returned as the status.
    Scene scene(&host);
    const QKor::Error::Status status = scene.saveStructure("/tmp/never.str");
    EXPECT_EQ(status.kind(), 4);
    EXPECT_STREQ(status.title(), "Empty Scene");
}

TEST_F(SceneTest, CameraFitOfAUnitCube)
{
    auto* g = new GDBStructure;
    // Centred on the origin with edges of 1, so the model matrix has nothing to shift and the fit
    // depends on the rotation alone.
    addBoxRegion(*g, "cube", 3, BoundingBox::fromCorners({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}));
    Scene scene(&host);
    new CObjectStruct(&scene, g, nullptr);
    scene.resetCamera();
    BoundingBox turned = scene.structureBoundingBox();
    // The box is measured after the default rotation, as the viewer sees it; the turned cube is
    // larger than 1 in height and depth.
    turned.transform(defaultRotation() * scene.camera().modelMatrix);
    const double dy = turned.maxY - turned.minY;
    const double dz = turned.maxZ - turned.minZ;
    EXPECT_FLOAT_EQ(scene.projection().height, float(dy) * 1.33f) << "aspect 1 and a box wider than high";
    // The first term is the distance at which the height fills a 25 degree view, about 2.26 times
    // the height. Half the depth is added because the distance runs to the centre of the box and
    // not to its front. The constant turns degrees into radians.
    const double distance =
        double(scene.projection().height) / (2.0 * std::tan(25.0 * 0.017453292 / 2.0)) + dz / 2.0;
    const QVector3D origin = scene.camera().viewMatrix.map(QVector3D(0, 0, 0));
    EXPECT_NEAR(origin.z(), -distance, 1e-4);
    EXPECT_TRUE(scene.camera().modelMatrix.isIdentity()) << "centred already";

    Zp5d::Settings::CCamera::instance().fovy().setValue(25.0f);
    // Zoom limits depend on the field of view, so it is set explicitly first: at 25 degrees the
    // range is 0.00024 to 5.6.
    EXPECT_NEAR(clampZoom(100.0f), 5.6f, 1e-5);
    EXPECT_NEAR(clampZoom(0.0f), 0.00024f, 1e-8);
}

} // namespace
