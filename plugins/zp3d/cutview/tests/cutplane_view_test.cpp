// The cut-plane window's flat view: nothing but the background without a
// slice, the slice fitted into the view box's margins with its region legend
// and axes, a full rebuild whenever the slice is handed again or the window
// resized, and no failure for a window folded to no height.
#include <zp3d/cutview/cutplane_view.h>

#include <zp3d/render/cutplane_scene.h>
#include <zp3d/render/render_labels.h>
#include <zp3d/render/render_legend.h>
#include <zp3d/render/render_slice_preview.h>
#include <zp3d/render/render_title.h>

#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/object_title.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/scene/display_mode.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_types.h>
#include <zp3d/slice/slice.h>

#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/settings/viewprefs.h>

#include <structuredb/kdb_structure.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace Zp3d;

namespace {

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

struct CutplaneViewTest : ::testing::Test {
    std::unique_ptr<GDBStructure> geometry;
    std::unique_ptr<Slice> slice;
    int toolStandIn = 0; // the view only asks whether there is a tool

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override
    {
        // The software driver is unloaded when the display closes, before the
        // leak check runs; keeping it loaded lets the suppressions name it.
        slice.reset();
        Zp5d::ShaderLibrary::destroy();
        Zp5d::Settings::resetAll();
    }
    CObjectCutplaneTool* tool() { return reinterpret_cast<CObjectCutplaneTool*>(&toolStandIn); }

    // A 10-unit cube of two regions (split at x = 5), cut at z = 5.
    void cutCube()
    {
        Fixtures::CubeOptions o;
        o.cells = 2;
        o.size[0] = o.size[1] = o.size[2] = 10.0;
        o.twoRegions = true;
        o.scalars.push_back({"F", [](double x, double, double) { return x; }, false});
        geometry = Fixtures::gdbCube(o);
        const double plane[4] = {0, 0, 1, -5};
        GDBPlanarStruct* planar = geometry->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false);
        ASSERT_NE(planar, nullptr);
        slice = std::make_unique<Slice>(nullptr, planar, nullptr, CutplaneSettings());
    }
    QColor background() const { return Zp5d::Settings::CProperties::instance()->backgroundColor().value(); }
};

} // namespace

TEST_F(CutplaneViewTest, WithoutASliceOnlyTheBackground)
{
    CutplaneView view;
    view.resize(120, 90);
    const QImage image = view.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_TRUE(near(image.pixelColor(x, y), background())) << x << "," << y;
    EXPECT_FALSE(view.scene()->regionLegend->isShownInBrowser());
    EXPECT_FALSE(view.scene()->contourLegend->isShownInBrowser());

    // A slice without its tool is not shown either.
    cutCube();
    view.setSlice(slice.get(), nullptr);
    const QImage still = view.grabFramebuffer();
    EXPECT_TRUE(near(still.pixelColor(60, 45), background()));
    view.setSlice(nullptr, nullptr);
}

TEST_F(CutplaneViewTest, TheSliceFillsTheViewBoxInsideItsMargins)
{
    cutCube();
    CutplaneView view;
    view.resize(400, 300);
    view.scene()->regionColourType = 1;
    view.scene()->colouring = 1;
    view.setSlice(slice.get(), tool());
    const QImage image = view.grabFramebuffer();
    ASSERT_EQ(image.width(), 400);
    ASSERT_FALSE(view.scene()->dirty) << "a paint that showed the slice clears the mark";

    const QColor left = slice->materialParts[0]->regionParts[0]->colour;
    const QColor right = slice->materialParts[1]->regionParts[0]->colour;
    ASSERT_FALSE(near(left, right));
    // u 0..10 and v 0..10 in a box of u -2..11, v -1..12: columns 61.5 to
    // 369.2, rows 46.2 to 276.9 from the top.
    struct Probe {
        int x, y;
        QColor expected;
        const char* where;
    };
    const Probe probes[] = {
        {63, 155, left, "just inside the left edge"},    {59, 155, background(), "left margin"},
        {367, 155, right, "just inside the right edge"}, {372, 155, background(), "right margin"},
        {190, 48, left, "just below the top edge"},       {190, 40, background(), "top margin"},
        {190, 275, left, "just above the bottom edge"},   {190, 279, background(), "bottom margin"},
        {20, 160, background(), "far left"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(image.pixelColor(p.x, p.y), p.expected))
            << p.where << ": " << image.pixelColor(p.x, p.y).name().toStdString();

    // The region legend is painted in the lower right corner, beside the slice.
    int legendPixels = 0;
    for (int y = 200; y < 300; ++y)
        for (int x = 375; x < 400; ++x)
            legendPixels += near(image.pixelColor(x, y), background()) ? 0 : 1;
    EXPECT_GT(legendPixels, 50) << "the overlays are drawn in window pixels";

    // Axes with labels, the region legend, no contour legend, the title.
    EXPECT_EQ(view.labels()->labels(AuxiliaryLabels).size(), 12u);
    EXPECT_TRUE(view.scene()->regionLegend->isShownInBrowser());
    EXPECT_NE(view.legends()->quad(RegionLegendQuad), nullptr);
    EXPECT_FALSE(view.scene()->contourLegend->isShownInBrowser());
    EXPECT_EQ(view.legends()->quad(ContourLegendQuad), nullptr);
    EXPECT_EQ(view.scene()->titleText, QStringLiteral("Cut Plane from "));
    EXPECT_TRUE(view.titleRenderer()->hasTitle());

    // Handing the same slice again forces a full rebuild on the next paint.
    view.setSlice(slice.get(), tool());
    EXPECT_TRUE(view.scene()->dirty);
    view.grabFramebuffer();
    EXPECT_FALSE(view.scene()->dirty);

    // Region colour type 2 has no region legend.
    view.scene()->regionColourType = 2;
    view.setSlice(slice.get(), tool());
    view.grabFramebuffer();
    EXPECT_FALSE(view.scene()->regionLegend->isShownInBrowser());
    view.setSlice(nullptr, nullptr);
}

TEST_F(CutplaneViewTest, ContoursShowTheContourLegendForAQuantityOfTheSlice)
{
    cutCube();
    CutplaneView view;
    view.resize(300, 300);
    CutplaneScene& s = *view.scene();
    s.contourDisplayOn = true;
    s.contourQuantity = "F";
    s.colouring = 3;
    s.regionColourType = 0;
    for (SliceMaterialPart* part : slice->materialParts)
        part->contoured = true;
    view.setSlice(slice.get(), tool());
    const QImage image = view.grabFramebuffer();
    EXPECT_TRUE(s.contourLegend->isShownInBrowser());
    EXPECT_NE(view.legends()->quad(ContourLegendQuad), nullptr);
    EXPECT_FALSE(view.preview()->blendedSolidModel->isEmpty());
    // F = x: the left and right ends of the slice are the palette's ends.
    EXPECT_FALSE(near(image.pixelColor(60, 150), image.pixelColor(270, 150)));

    // A quantity the slice lacks: no contour legend.
    s.contourQuantity = "Missing";
    view.setSlice(slice.get(), tool());
    view.grabFramebuffer();
    EXPECT_FALSE(s.contourLegend->isShownInBrowser());
    view.setSlice(nullptr, nullptr);
}

TEST_F(CutplaneViewTest, ResizingToNoHeightSurvivesAndRebuildsAtTheNewSize)
{
    cutCube();
    CutplaneView view;
    view.resize(200, 150);
    view.scene()->colouring = 2;
    view.setSlice(slice.get(), tool());
    view.grabFramebuffer();
    const auto before = view.labels()->labels(AuxiliaryLabels).size();
    EXPECT_GT(before, 0u);
    view.resize(200, 0);
    view.grabFramebuffer();
    view.resize(300, 200);
    const QImage image = view.grabFramebuffer();
    EXPECT_EQ(image.height(), 200);
    EXPECT_FALSE(view.scene()->dirty);
    EXPECT_FALSE(view.preview()->axisModel->isEmpty());
    view.setSlice(nullptr, nullptr);
}

TEST_F(CutplaneViewTest, ASurfaceCutShowsItsTextureInTheSliceArea)
{
    auto kdb = Fixtures::surfcube();
    GDBStructure* built = nullptr;
    GDBStructure::createFromStructure("surfcube.str", *kdb, nullptr, &built);
    ASSERT_NE(built, nullptr);
    geometry.reset(built);
    const double plane[4] = {0, 0, 1, -0.5};
    GDBPlanarStruct* planar = geometry->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false);
    ASSERT_NE(planar, nullptr);
    ASSERT_EQ(planar->kind(), 0);
    slice = std::make_unique<Slice>(nullptr, planar, nullptr, CutplaneSettings());
    CutplaneView view;
    view.resize(260, 260);
    view.scene()->regionColourType = 1;
    view.scene()->colouring = 1;
    view.setSlice(slice.get(), tool());
    const QImage image = view.grabFramebuffer();
    ASSERT_FALSE(view.preview()->textureModel->isEmpty());
    // The slice spans columns 40 to 240 and rows 40 to 240 of the box; its
    // middle is the region's colour, sampled from the preview's texture unit.
    const QColor region = slice->materialParts[0]->regionParts[0]->colour;
    EXPECT_TRUE(near(image.pixelColor(135, 145), region)) << image.pixelColor(135, 145).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(20, 145), background()));
    view.setSlice(nullptr, nullptr);
}

TEST_F(CutplaneViewTest, ASliceWithoutHeightIsStillDrawn)
{
    cutCube();
    // Squash the cut onto the line v = 5: its triangles have no area left.
    for (GDBPlanarPoint* p : slice->planar->points)
        p->v = 5.0;
    for (GDBPlanarRegion* r : slice->planar->regions)
        r->boundsValid = false;
    CutplaneView view;
    view.resize(200, 150);
    view.scene()->colouring = 2;
    view.setSlice(slice.get(), tool());
    const BoundingBox2D b = view.scene()->bounds();
    ASSERT_FALSE(b.empty);
    EXPECT_NEAR(b.maxV - b.minV, kMinimumPreviewExtent, 1e-12);
    EXPECT_DOUBLE_EQ(b.minV, 5.0);
    const QImage image = view.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(view.scene()->dirty);
    EXPECT_FALSE(view.preview()->axisModel->isEmpty()) << "both axes, the vertical one 1e-6 long";
    // Six labels along u; four or more along the 1e-6 of v (rounding decides the ends).
    EXPECT_GE(view.labels()->labels(AuxiliaryLabels).size(), 10u);
    view.setSlice(nullptr, nullptr);
}

TEST(CutplaneSceneBounds, ADegenerateSliceIsWidenedAndTheViewBoxHasItsMargins)
{
    BoundingBox2D line;
    line.extend(2.0, 1.0);
    line.extend(2.0, 3.0);
    const PreviewViewBox box = previewViewBox(line);
    EXPECT_DOUBLE_EQ(box.minV, 1.0 - 0.2);
    EXPECT_DOUBLE_EQ(box.maxV, 3.0 + 0.4);
    EXPECT_DOUBLE_EQ(box.width(), 0.0) << "widening is the scene's";

    CutplaneScene scene(nullptr);
    EXPECT_TRUE(scene.bounds().empty);
    EXPECT_EQ(scene.contourQuantityIndex(), -1);
}

TEST(CutplaneSceneSettings, TheColouringFollowsContoursThenTheColourType)
{
    struct Case {
        bool contours;
        int contourType, colourType, colouring;
    };
    const Case cases[] = {{true, 1, 0, 4}, {true, 0, 1, 3}, {true, 2, 5, 4}, {false, 1, 1, 1},
                          {false, 0, 0, 2}, {false, 0, 2, 0}, {false, 1, -1, 0}};
    for (const Case& c : cases) {
        CDisplayMode mode(nullptr, nullptr);
        mode.setContourDisplayOn(c.contours);
        mode.setContourType(c.contourType);
        mode.setRegionColorType(c.colourType);
        CutplaneScene scene(nullptr);
        scene.dirty = false;
        scene.copyDisplaySettings(mode);
        EXPECT_EQ(scene.colouring, c.colouring) << c.contours << c.contourType << c.colourType;
        EXPECT_EQ(scene.regionColourType, c.colourType);
        EXPECT_EQ(scene.contourType, c.contourType);
        EXPECT_FALSE(scene.dirty) << "copying settings leaves the rebuild to the caller";
    }
}

TEST_F(CutplaneViewTest, ANewSliceTitlesTheViewAndForgetsTheOldTool)
{
    Fixtures::CubeOptions o;
    o.cells = 1;
    std::unique_ptr<GDBStructure> g = Fixtures::gdbCube(o);
    g->fileName = "/some/folder/device_des.str";
    const double plane[4] = {0, 0, 1, -0.5};
    GDBPlanarStruct* planar = g->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false);
    ASSERT_NE(planar, nullptr);
    CObjectStruct structure(nullptr, g.release(), nullptr);
    Slice first(nullptr, planar, &structure, CutplaneSettings());

    CutplaneScene scene(nullptr);
    scene.dirty = false;
    scene.setSlice(&first, tool());
    EXPECT_TRUE(scene.dirty);
    EXPECT_EQ(scene.titleText, QStringLiteral("Cut Plane from device_des.str"));
    EXPECT_EQ(scene.title->displayedTitle(), scene.titleText);
    EXPECT_TRUE(scene.subtitleText.isEmpty());

    // Another slice without a tool: the old tool is not kept with it.
    cutCube();
    scene.setSlice(slice.get(), nullptr);
    EXPECT_EQ(scene.slice, slice.get());
    EXPECT_EQ(scene.tool, nullptr);
    scene.setSlice(nullptr, nullptr);
    EXPECT_EQ(scene.slice, nullptr);
    EXPECT_TRUE(scene.bounds().empty);
}
