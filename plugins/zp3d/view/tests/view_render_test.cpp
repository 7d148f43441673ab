// The 3D view's rendering passes against recording renderers and programs,
// in a real off-screen context: what the prepare pass rebuilds and when, the
// two draw passes with their groups, programs and fog rules, what a shown
// cut-plane window leaves out, the tube radius of an empty structure box, the
// contour scale a mapping type asks for, the colourings that build nothing,
// a hidden cut-plane tool, the framebuffers, and frames of the background
// alone.
#include <zp3d/view/tests/recording_renderers.h>
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/tool_windows.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/slice/slice.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Shared set-up of the tests below. Members are destroyed in reverse order, so the recording
// renderers, declared last, go before the manager whose context they were created in. They sit in
// a pointer because they can only be made once SetUp has that context, and because one test
// replaces them with a differently built set.
struct RenderPassTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    ScopedRecordingOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    std::unique_ptr<ScopedRecordingRenderers> renderers;

    // The settings are created and reset before anything else, so each test starts from the
    // defaults. A failed assertion here ends SetUp, and gtest then skips the test body but still
    // runs TearDown.
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        ASSERT_TRUE(manager.makeContext());
        renderers = std::make_unique<ScopedRecordingRenderers>();
        // Real slices of cube2 on the plane x = 0.5, through a stand-in tool.
        installSliceOperations();
        // Coefficients a, b, c, d of ax + by + cz + d = 0. The four corners below all have x = 0.5
        // and satisfy it: 1 * 0.5 - 0.5 = 0. Plane and corners must be changed together.
        const double plane[4] = {1, 0, 0, -0.5};
        std::copy(plane, plane + 4, Fakes::knobs().toolPlane);
        const Point3d corners[4] = {{0.5, 0, 0}, {0.5, 3, 0}, {0.5, 3, 4}, {0.5, 0, 4}};
        std::copy(corners, corners + 4, Fakes::knobs().toolCorners);
    }
    // The settings are global to the process. Without this reset a depth cue, a switched-off light
    // or a background colour set by one test would reach whatever runs after it.
    void TearDown() override { Zp5d::Settings::resetAll(); }

    // The source structure is destroyed on return, so tests read the geometry back through the
    // scene's structure object. The load is checked with EXPECT because gtest's ASSERT macros need
    // a function that returns void; a failed load therefore still hands back a view.
    std::unique_ptr<View> loadedView(int w = 64, int h = 48)
    {
        auto view = std::make_unique<View>(&manager, w, h);
        view->resize(w, h);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        return view;
    }

    // The cast is unchecked and holds only while the fixture's fakes supply the browser. The
    // counter adds up over the life of the view, unlike the log, which frame() empties; hence
    // totals such as 1, 1, 2, 3 across successive frames.
    static int browserRebuilds(View& view)
    {
        return static_cast<Fakes::FakeObjectBrowser*>(view.objectBrowser())->rebuilds;
    }

    // The log lines of one frame.
    std::vector<std::string> frame(View& view)
    {
        // The log is shared by all renderers and views, so it is emptied first. The result is a
        // copy, which a later frame can't alter.
        renderLog().clear();
        view.render();
        return renderLog();
    }

    // Matches the whole line, arguments included, where count() below matches only its beginning.
    static bool has(const std::vector<std::string>& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The match is case-sensitive and anchored at the start: "region." takes every clear and build
    // of that renderer but not "draw region.solid", and "bind lines" does not take "bind
    // blendedLines". A prefix may stop before the arguments, as "legends.Build" does for
    // "legends.Build 1".
    static int count(const std::vector<std::string>& log, const std::string& prefix)
    {
        return int(std::count_if(log.begin(), log.end(),
                                 [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; }));
    }
};

// Every build and clear of any renderer, legend or ruler.
int rebuildLines(const std::vector<std::string>& log)
{
    int n = 0;
    for (const std::string& line : log) {
        // Everything that is neither a draw nor a bind counts as rebuilding, so a new kind of log
        // line is counted until it is excluded here.
        const bool draw = line.compare(0, 5, "draw ") == 0 || line.compare(0, 5, "bind ") == 0;
        // Without a probe marker the cursor is emptied on every frame.
        n += !draw && line != "probeCursor.Clear";
    }
    return n;
}

// Runs four frames on one view: the first builds everything, the second nothing, the third only
// the marked rulers, and the fourth everything again. The browser is refreshed once for each frame
// in which something changed, however many renderers were rebuilt.
TEST_F(RenderPassTest, OnlyWhatChangedIsRebuilt)
{
    auto view = loadedView();
    std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "region.Build"), 1);
    EXPECT_EQ(count(log, "axisLines.BuildLines"), 2) << "two line axes";
    EXPECT_EQ(count(log, "axisCylinders.BuildCylinders"), 1);
    EXPECT_EQ(count(log, "title.Build"), 1);
    EXPECT_EQ(count(log, "rulers.Build"), 1);
    EXPECT_EQ(count(log, "ruler.computeTicks"), 1);
    EXPECT_EQ(count(log, "refinementBoxes.BuildRefinementBoxes"), 1);
    EXPECT_TRUE(has(log, "legends.Build 1")) << "material colours: the region legend";
    EXPECT_TRUE(has(log, "rulers.AddLabels #ff0000")) << "in the ruler's label colour";
    EXPECT_EQ(browserRebuilds(*view), 1);

    log = frame(*view);
    EXPECT_EQ(rebuildLines(log), 0) << "nothing changed, nothing rebuilt";
    EXPECT_EQ(browserRebuilds(*view), 1) << "and the browser is left alone";

    // One change rebuilds its own renderer only.
    view->scene()->rulers()->setModified(true);
    // The old ruler geometry is cleared before the new one is built, so both lines appear once.
    // The prefix "region." then shows that the region renderer was neither cleared nor built.
    log = frame(*view);
    EXPECT_EQ(count(log, "rulers.Clear"), 1);
    EXPECT_EQ(count(log, "rulers.Build"), 1);
    EXPECT_EQ(count(log, "region."), 0);
    EXPECT_EQ(browserRebuilds(*view), 2);

    // Invalidation rebuilds everything once.
    view->invalidate();
    log = frame(*view);
    EXPECT_EQ(count(log, "region.clear"), 1);
    EXPECT_EQ(count(log, "region.Build"), 1);
    EXPECT_EQ(count(log, "axisLines.BuildLines"), 2);
    EXPECT_EQ(count(log, "title.Build"), 1);
    EXPECT_EQ(count(log, "legends.Build"), 1);
    EXPECT_EQ(browserRebuilds(*view), 3);
    // The frame has to use up the change flags as well as act on them; the quiet second frame
    // above depends on that.
    EXPECT_FALSE(view->scene()->sceneChanged());
    EXPECT_FALSE(view->scene()->regionsChanged());
    EXPECT_FALSE(view->scene()->cuboidsChanged());
}

TEST_F(RenderPassTest, TheDrawPassRunsTwiceInGroupOrder)
{
    auto view = loadedView();
    const std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "draw region.solid lit"), 1) << "opaque: the masked second run would draw nothing";
    EXPECT_EQ(count(log, "draw labels"), 2);
    EXPECT_EQ(count(log, "draw region.transparentSolid lit"), 2);
    EXPECT_EQ(count(log, "draw region.transparentBlendedSolid blendedLit"), 2);
    // The first run: lines, blended lines, lit, blended lit, billboard, then
    // the two transparent groups, each bound only when it has something to
    // draw; the second run: the blended items' groups alone.
    std::vector<std::string> binds;
    // Only the program names are kept, in order. A program may occur more than once, since a later
    // group binds it again.
    for (const std::string& line : log)
        if (line.compare(0, 5, "bind ") == 0)
            binds.push_back(line.substr(5));
    // Seven binds for the first run, with lit and blendedLit occurring twice: once for the opaque
    // groups and once for the transparent ones. With three for the second run and one for the
    // overlays, the full list has eleven entries.
    std::vector<std::string> expected = {"lines",     "blendedLines", "lit",       "blendedLit",
                                         "billboard", "lit",          "blendedLit"};
    for (const char* program : {"billboard", "lit", "blendedLit"})
        expected.push_back(program);
    expected.push_back("texture"); // the overlays
    EXPECT_EQ(binds, expected);

    // Within the lines group: axes, then region lines and points.
    const auto at = [&](const std::string& prefix) {
        // Gives the index of the first line with the prefix, so for items drawn twice the order
        // compared is that of the first run. A line that is absent gives log.size(), larger than
        // any index, so a missing left-hand item fails its comparison.
        return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; }) -
               log.begin();
    };
    EXPECT_LT(at("draw axisLines"), at("draw region.line"));
    EXPECT_LT(at("draw region.line"), at("draw region.point"));
    EXPECT_LT(at("draw region.point"), at("draw refinementBoxes"));
    EXPECT_LT(at("draw region.solid"), at("draw region.blendedSolid"));
    EXPECT_LT(at("draw labels"), at("draw region.transparentSolid"));
    EXPECT_LT(at("draw region.transparentSolid"), at("draw region.transparentBlendedSolid"));
}

TEST_F(RenderPassTest, EmptyGroupsBindNothing)
{
    auto view = loadedView();
    // Colour type 2 leaves the two blended programs without items, since the blended lines and
    // blended faces both come from the region renderer. The axes and labels do not depend on it
    // and keep their programs bound.
    view->scene()->displayMode()->setRegionColorType(2); // no region geometry at all
    const std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "bind blendedLines"), 0);
    EXPECT_EQ(count(log, "bind blendedLit"), 0);
    EXPECT_EQ(count(log, "bind billboard"), 2) << "the labels' program is bound in every pass";
    EXPECT_EQ(count(log, "bind lines"), 1) << "the axes are lines, opaque: in the first run only";
}

// Without a blended item the masked second run would draw nothing: the draw
// pass runs once, and again as soon as one is present.
TEST_F(RenderPassTest, WithoutABlendedItemTheDrawPassRunsOnce)
{
    auto view = loadedView();
    view->scene()->displayMode()->setRegionColorType(2); // no region geometry, no transparent faces
    // The labels are the last blended item left once the region geometry is gone. Their program is
    // bound even when no label is drawn, so the number of billboard binds below equals the number
    // of runs of the draw pass.
    renderRecord().labelsTextured = false;
    std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "bind billboard"), 1);
    EXPECT_EQ(count(log, "bind lines"), 1);
    EXPECT_EQ(count(log, "draw labels"), 0);
    EXPECT_EQ(count(log, "draw axisLines lines"), 1);

    // The same view is used again without invalidation: whether a second run is needed is decided
    // afresh in each frame. The opaque axes are still drawn once, as they belong to the first run
    // only.
    renderRecord().labelsTextured = true;
    log = frame(*view);
    EXPECT_EQ(count(log, "bind billboard"), 2);
    EXPECT_EQ(count(log, "draw labels"), 2);
    EXPECT_EQ(count(log, "draw axisLines lines"), 1);
}

// Checks each item's fog flag under the three depth cues, then the uniforms that the last frame
// left in the programs.
TEST_F(RenderPassTest, FogRulesPerItemAndDepthCue)
{
    auto view = loadedView();
    ProbeMarker marker;
    // A valid marker gives the probe cursor something to draw; without it the cursor row of the
    // table would find no line.
    marker.valid = true;
    view->scene()->setProbeMarker(&marker);
    QKor::Error::Status status;
    view->scene()->addIsosurface(status, 0, 1.0, 2, false); // faces and mesh
    // The isoFaces and isoLines rows of the table need this switch as well as the isosurface added
    // above.
    view->scene()->displayMode()->setIsosurfaceDisplayOn(true);

    // One row holds the expected fog flag for each depth cue. For example 1, 0, 1 means fogged
    // with cue 0, clear with cue 1 and fogged again with cue 2.
    struct Item {
        const char* draw; // "draw <item> <program>"
        int always;       // fog with cue 0
        int never;        // with cue 1
        int wireframe;    // with cue 2
    };
    // Three patterns occur: axes and probe cursor are never fogged, faces and rulers only with cue
    // 0, and lines, points and boxes with cues 0 and 2. The pattern follows the item and not the
    // program: isoLines is drawn with lit, as isoFaces is, yet is fogged like the other lines.
    const Item items[] = {
        {"draw axisLines lines", 0, 0, 0},      {"draw probeCursor lines", 0, 0, 0},
        {"draw region.line lines", 1, 0, 1},    {"draw region.point lines", 1, 0, 1},
        {"draw refinementBoxes lines", 1, 0, 1}, {"draw region.blendedLine blendedLines", 1, 0, 1},
        {"draw axisCylinders lit", 0, 0, 0},    {"draw rulers lit", 1, 0, 0},
        {"draw region.solid lit", 1, 0, 0},     {"draw isoFaces lit", 1, 0, 0},
        {"draw isoLines lit", 1, 0, 1},         {"draw region.blendedSolid blendedLit", 1, 0, 0},
        {"draw region.transparentSolid lit", 1, 0, 0},
    };
    for (int cue = 0; cue <= 2; ++cue) {
        // The cue changes between frames of one view without invalidating it, so the fog flag has
        // to be worked out at draw time and not when the geometry is built.
        Zp5d::Settings::CCamera::instance().depthCue().setValue(Zp5d::Settings::CCamera::DepthCue(cue));
        const std::vector<std::string> log = frame(*view);
        for (const Item& item : items) {
            const int fog = cue == 0 ? item.always : cue == 1 ? item.never : item.wireframe;
            // Transparent faces are blended: drawn in both runs; the rest
            // are opaque: in the first only.
            const int runs = std::string(item.draw).find("transparent") != std::string::npos ? 2 : 1;
            // The flag is part of the line searched for, so a wrong one gives a count of 0. With
            // cue 0 the transparent faces must log "draw region.transparentSolid lit fog=1" twice,
            // and region.solid its own line once.
            EXPECT_EQ(count(log, std::string(item.draw) + " fog=" + std::to_string(fog)), runs)
                << item.draw << " with depth cue " << cue;
        }
    }
    // The fog runs from the near plane to a little beyond the far one.
    const SceneProjection& p = view->scene()->projection();
    EXPECT_FLOAT_EQ(renderers->programs.lit.floats[Zp5d::UniformFogStart], p.nearPlane);
    EXPECT_FLOAT_EQ(renderers->programs.lit.floats[Zp5d::UniformFogEnd], p.farPlane * 1.1f);
    EXPECT_EQ(renderers->programs.lit.colours[Zp5d::UniformFogColor],
              Zp5d::Settings::CProperties::instance()->backgroundColor().value());
    EXPECT_FLOAT_EQ(renderers->programs.lit.floats[Zp5d::UniformLight0Intensity], 0.53f);
    // A disabled light stays in the program with intensity 0; the lit program itself is not
    // exchanged for another.
    Zp5d::Settings::CLight0::instance().enabled().setValue(false);
    frame(*view);
    EXPECT_FLOAT_EQ(renderers->programs.lit.floats[Zp5d::UniformLight0Intensity], 0.0f) << "a light that is off";
    // Clip space is 2 units wide and high, so one pixel of this 64 by 48 view measures 2/64 =
    // 0.03125 across and 2/48, about 0.0417, upwards.
    EXPECT_EQ(renderers->programs.billboard.vec2[Zp5d::UniformTextureScale], QVector2D(2.0f / 64, 2.0f / 48));
    EXPECT_EQ(renderers->programs.billboard.ints[Zp5d::UniformTextureUnit], 4);
}

TEST_F(RenderPassTest, ThePreviewIsosurfaceFollowsTheDisplayModeWithTheSwitchOff)
{
    auto view = loadedView();
    CDisplayMode* mode = view->scene()->displayMode();
    // The general switch is off on purpose: the preview must still be built, and in the draw mode
    // set next, which asks for a mesh and no faces.
    mode->setIsosurfaceDisplayOn(false);
    mode->setIsosurfaceDrawMode(1);
    mode->setIsosurfacePreview(true);
    view->scene()->updatePreviewIsosurface();
    ASSERT_NE(view->scene()->previewIsosurface(), nullptr);
    std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "isosurfaces.BuildMesh"), 1) << "meshed, as the display mode asks";
    EXPECT_EQ(count(log, "isosurfaces.BuildFaces"), 0);
}

TEST_F(RenderPassTest, AShownCutPlaneWindowLeavesOutRaysAndVectors)
{
    // Assigning the new set directly would construct it before the old one is destroyed, and the
    // old one's end would then put the earlier table back over the new one. The view is loaded
    // only after the exchange.
    renderers.reset(); // its end restores the table in force before it
    renderers = std::make_unique<ScopedRecordingRenderers>(true); // slice models present
    auto view = loadedView();
    CObjectStruct* structure = view->scene()->structureObject();
    structure->setRayContainer(new Fakes::FakeRayContainer(structure));
    VectorSetParameters parameters;
    // Draw mode 0 has the vectors drawn as lines, which is why the log lines below name
    // vectorLines and the lines program.
    parameters.drawMode = 0;
    parameters.quantityName = "Velocity";
    structure->setVectorSetObject(new Fakes::FakeVectorSet(structure, parameters));
    view->scene()->displayMode()->setRayTraceDisplayOn(true);
    view->scene()->displayMode()->setVectorDisplayOn(true);

    std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "rayLines.BuildRayLine"), 2) << "two line traces";
    // Both traces go into one renderer, so two builds lead to a single draw.
    EXPECT_EQ(count(log, "draw rayLines lines"), 1);
    EXPECT_EQ(count(log, "draw vectorLines lines"), 1);
    EXPECT_EQ(count(log, "draw slice.vectorLines lines"), 1);

    // The window's state belongs to a singleton outside the scene. Nothing in the scene is marked
    // as modified, yet the next frame has to leave the items out.
    ToolWindows::instance()->show(CutplaneWindow);
    log = frame(*view);
    EXPECT_EQ(count(log, "draw rayLines"), 0);
    // The prefix does not match "draw slice.vectorLines", so this zero can stand beside the 1
    // expected for the slice's own vectors.
    EXPECT_EQ(count(log, "draw vectorLines"), 0);
    EXPECT_EQ(count(log, "draw slice.vectorLines lines"), 1) << "the slice's own vectors stay";
}

// No frame is rendered here, so the builds counted come from the picking call itself, which has to
// apply the same window rule as the draw pass.
TEST_F(RenderPassTest, PickDrawsRaysAndVectorsOnlyWithoutTheCutPlaneWindow)
{
    auto view = loadedView();
    CObjectStruct* structure = view->scene()->structureObject();
    structure->setRayContainer(new Fakes::FakeRayContainer(structure));
    VectorSetParameters parameters;
    parameters.drawMode = 0;
    parameters.quantityName = "Velocity";
    structure->setVectorSetObject(new Fakes::FakeVectorSet(structure, parameters));
    CObject* ray = structure->rayContainer()->traces().front();
    // Empties the log, draws one object for picking and counts the lines that contain the call. It
    // searches anywhere in the line because the renderer's name comes before the call's.
    auto picks = [&](CObject* object, const char* call) {
        renderLog().clear();
        view->drawForPick(passPrograms(), object, QMatrix4x4(), QColor(5, 0, 0), 64, 48);
        return int(std::count_if(renderLog().begin(), renderLog().end(),
                                 [&](const std::string& l) { return l.find(call) != std::string::npos; }));
    };
    // One build although the container holds two traces: only the picked object is drawn.
    EXPECT_EQ(picks(ray, "BuildRayLine"), 1);
    EXPECT_EQ(picks(structure->vectorSet(), "BuildLines"), 1);
    ToolWindows::instance()->show(CutplaneWindow);
    EXPECT_EQ(picks(ray, "BuildRayLine"), 0) << "no rays while the cut-plane window is shown";
    EXPECT_EQ(picks(structure->vectorSet(), "BuildLines"), 0);
}

TEST_F(RenderPassTest, TubeRadiusOfAnEmptyStructureBox)
{
    // Starts from a view without a structure, because the geometry is put together by hand to
    // leave the structure's box empty.
    View view(&manager, 64, 48);
    view.resize(64, 48);
    auto* geometry = new GDBStructure;
    Testing::addBoxRegion(*geometry, "gas", 0, BoundingBox::fromCorners({0, 0, 0}, {1, 1, 1}));
    // The ray segment goes in before the scene object is made from the geometry. The test sets no
    // ray container itself and stops below if there is none.
    geometry->raySegments.push_back(new GDBRaySegment);
    auto* structure = new CObjectStruct(view.scene(), geometry, view.journal());
    ASSERT_TRUE(view.scene()->structureBoundingBox().empty) << "gas is not shown";
    ASSERT_NE(structure->rayContainer(), nullptr);
    for (CObjectRayTrace* ray : structure->rayContainer()->traces()) {
        // Draw mode 1 asks for tubes in place of lines, and the width of 3 is what the expected
        // radius is worked out from. The unchecked cast relies on the traces being the fakes.
        static_cast<Fakes::FakeRayTrace*>(ray)->mDrawMode = 1;
        static_cast<Fakes::FakeRayTrace*>(ray)->mLineWidth = 3;
    }
    view.scene()->displayMode()->setRayTraceDisplayOn(true);
    frame(view);
    // An empty box must still give a usable radius. Here it comes from the line width alone: 0.75
    // + 0.25 = 1.
    EXPECT_FLOAT_EQ(renderRecord().tubeRadius, 1.0f) << "3 x 0.25 + 0.25";
}

TEST_F(RenderPassTest, ContourMappingChoosesTheScale)
{
    auto view = loadedView();
    CDisplayMode& mode = *view->scene()->displayMode();
    auto* legend = static_cast<FakeContourLegend*>(view->scene()->contourLegend());
    mode.setContourDisplayOn(true);
    const GDBStructure& g = *view->scene()->structureObject()->geometry();
    QString linear, logarithmic;
    for (const GDBImpurity* i : g.impurities)
        (i->logarithmic ? logarithmic : linear) = i->name;
    // The loop keeps the last impurity of each kind. The rows below need one of both, so the test
    // stops here if the fixture lacks either.
    ASSERT_FALSE(linear.isEmpty());
    ASSERT_FALSE(logarithmic.isEmpty());

    struct Row {
        int mapping;
        const QString* quantity;
        bool log;
    };
    // Mapping 2 follows the quantity's own flag, so it needs a row for each kind. Mapping 1 is
    // logarithmic even for a linear quantity, while 0 and 3 are linear even for a logarithmic one;
    // each of these is tried on the kind that would show a wrong choice.
    const Row rows[] = {{2, &linear, false}, {2, &logarithmic, true}, {1, &linear, true},
                        {0, &logarithmic, false}, {3, &logarithmic, false}};
    for (const Row& row : rows) {
        mode.setDopingName(*row.quantity);
        mode.setContourMappingType(row.mapping);
        // The setters only change the display mode; the legend is read after a frame because the
        // prepare pass is what updates it.
        frame(*view);
        EXPECT_EQ(legend->mLogarithmic, row.log) << row.mapping << " " << row.quantity->toStdString();
        EXPECT_EQ(legend->mScale, "continuous");
    }
    // Contour type 1 replaces the continuous scale by bands, as many as the number of colours.
    // Quantity and mapping are still those of the last row, so log=0 is expected for a logarithmic
    // quantity, and the id below is looked up from rows[4].
    mode.setContourType(1);
    mode.setContourNbrOfColors(7);
    const std::vector<std::string> log = frame(*view);
    EXPECT_TRUE(has(log, "contourLegend.updateBanded log=0 bands=7"));
    EXPECT_EQ(view->contourQuantityId(), g.impurityIndex(*rows[4].quantity, false));

    mode.setContourDisplayOn(false);
    frame(*view);
    EXPECT_FALSE(legend->isShownInBrowser()) << "no contours, no contour legend";
}

TEST_F(RenderPassTest, RegionColourTypeTwoWithoutContoursBuildsNoGeometry)
{
    auto view = loadedView();
    view->scene()->setCutplane(CutplaneSettings());
    ASSERT_NE(view->scene()->slice(), nullptr);

    std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "slice.Build"), 1);
    EXPECT_EQ(count(log, "region.Build"), 1);
    EXPECT_TRUE(renderRecord().edgesOnly) << "a shown cut-plane tool leaves edges only";
    // Plane coordinates (u, v) land on the plane: the origin on the point of
    // the plane nearest the world's origin, u along y and v along z.
    const QMatrix4x4& placement = view->sliceRenderer()->planeMatrix();
    EXPECT_EQ(placement.map(QVector3D(0, 0, 0)), QVector3D(0.5f, 0, 0));
    // Traced: the origin (0.5, 0, 0) plus 1 along y plus 2 along z gives (0.5, 1, 2).
    EXPECT_EQ(placement.map(QVector3D(1, 2, 0)), QVector3D(0.5f, 1, 2));

    // With the contours off, colour type 2 leaves nothing to colour on either regions or slice, so
    // neither is built and the region legend leaves the browser too.
    view->scene()->displayMode()->setRegionColorType(2);
    log = frame(*view);
    EXPECT_EQ(count(log, "slice.Build"), 0);
    EXPECT_EQ(count(log, "region.Build"), 0);
    EXPECT_EQ(count(log, "legends.Build 1"), 0);
    EXPECT_FALSE(view->scene()->regionLegend()->isShownInBrowser());
}

TEST_F(RenderPassTest, AHiddenCutPlaneToolKeepsItsMark)
{
    auto view = loadedView();
    view->scene()->setCutplane(CutplaneSettings());
    CObjectCutplaneTool* tool = view->scene()->cutplaneTool();
    ASSERT_NE(tool, nullptr);
    tool->setHidden(true);
    // The tool is marked while hidden. Each frame then clears its frame and the slice again but
    // keeps the mark, so the build is put off and not lost; the first frame after showing it does
    // the build and drops the mark.
    tool->setModified(true);
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> log = frame(*view);
        EXPECT_EQ(count(log, "cutplaneFrame.Clear"), 1) << "frame " << i;
        EXPECT_EQ(count(log, "slice.Clear"), 1);
        EXPECT_EQ(count(log, "cutplaneFrame.BuildCutplaneFrame"), 0);
        EXPECT_TRUE(tool->isModified());
    }
    tool->setHidden(false);
    std::vector<std::string> log = frame(*view);
    EXPECT_EQ(count(log, "cutplaneFrame.BuildCutplaneFrame"), 1);
    EXPECT_FALSE(tool->isModified());
    log = frame(*view);
    // The bare prefix covers clears as well as builds: with the mark gone the tool's frame is not
    // touched at all.
    EXPECT_EQ(count(log, "cutplaneFrame."), 0);
}

// Two framebuffers are followed: the canvas drawn into, which may be larger than the view, and the
// resolved one, which has exactly the view's size and supplies the texture.
TEST_F(RenderPassTest, FramebuffersFollowTheViewSize)
{
    auto view = loadedView(64, 48);
    view->render();
    QOpenGLFramebufferObject* first = view->resolveFramebuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(64, 48));
    Zp5d::CanvasFramebuffer* canvas = view->renderFramebuffer();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->size(), QSize(64, 48));
    // A stencil beside the depth buffer masks the second draw pass.
    ASSERT_TRUE(canvas->bind());
    GLint stencilBits = 0;
    QOpenGLFunctions* functions = QOpenGLContext::currentContext()->functions();
    // The query answers for the framebuffer bound at that moment, so the canvas has to be bound
    // before it and released after it.
    functions->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                     GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    canvas->release();
    EXPECT_EQ(stencilBits, 8);
    EXPECT_EQ(view->textureId(), first->texture());
    view->render();
    EXPECT_EQ(view->resolveFramebuffer(), first) << "kept while the size stays";
    view->resize(64, 48);
    EXPECT_FALSE(view->isDirty()) << "the same size keeps the frame";
    // The view manager draws a view's last frame again unless it is dirty:
    // after a new size that frame is the old one (a maximised window showed
    // it with a band of background beside it).
    view->resize(32, 20);
    EXPECT_TRUE(view->isDirty());

    // Shrunk (another view opened beside it), the view draws into the
    // corner of the canvas it has: the same picture as a canvas of its size.
    for (const QSize size : {QSize(32, 20), QSize(64, 20), QSize(17, 48)}) {
        SCOPED_TRACE(size.width());
        // The sizes shrink both sides, then only the height, then only the width of the 64 by 48
        // canvas. From one to the next a side also grows again, 32 to 64 and 20 to 48, which must
        // not replace the canvas while the size still fits.
        view->resize(size.width(), size.height());
        view->render();
        EXPECT_EQ(view->renderFramebuffer(), canvas) << "no canvas made for a smaller size";
        EXPECT_EQ(view->resolveFramebuffer()->size(), size);
        EXPECT_EQ(view->pictureFramebuffer(), canvas->handle());
        EXPECT_FALSE(view->isDirty());
        // A second view, made at the small size from the start, supplies the reference picture.
        // Comparing whole images catches a wrong offset or scale in the larger canvas that the
        // size checks would miss.
        auto fresh = loadedView(size.width(), size.height());
        fresh->render();
        EXPECT_EQ(fresh->renderFramebuffer()->size(), size);
        EXPECT_EQ(view->resolveFramebuffer()->toImage(), fresh->resolveFramebuffer()->toImage());
    }
    // Grown past it, a canvas of the new size.
    view->resize(80, 48);
    // Only the width exceeds the old canvas, 80 against 64, and that is enough for a new one. The
    // framebuffer is asked for again below, since the earlier pointer need not be valid after the
    // replacement.
    view->render();
    ASSERT_NE(view->renderFramebuffer(), nullptr);
    EXPECT_EQ(view->renderFramebuffer()->size(), QSize(80, 48));
}

TEST_F(RenderPassTest, WithoutAStructureOrHiddenTheFrameIsTheBackground)
{
    // Three different channel values, none of them zero, so a frame left black or with its
    // channels swapped does not pass as background.
    const QColor background(10, 20, 30);
    Zp5d::Settings::CProperties::instance()->backgroundColor().setValue(background);
    // Renders directly and not through frame(), so the log is not emptied here and keeps what was
    // logged before the call.
    auto allBackground = [&](View& view) {
        view.render();
        const QImage image = view.resolveFramebuffer()->toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != background)
                    return false;
        return true;
    };
    View empty(&manager, 40, 30);
    empty.resize(40, 30);
    EXPECT_TRUE(allBackground(empty));
    // As the log was not emptied, this also says that constructing and resizing the view logged
    // nothing.
    EXPECT_EQ(renderLog().size(), 0u) << "nothing prepared or drawn";

    auto view = loadedView(40, 30);
    // Here a structure is loaded but the whole scene is hidden, so the region renderer must be
    // neither cleared nor built.
    view->scene()->setHidden(true);
    EXPECT_TRUE(allBackground(*view));
    EXPECT_EQ(count(renderLog(), "region."), 0);
}

} // namespace
