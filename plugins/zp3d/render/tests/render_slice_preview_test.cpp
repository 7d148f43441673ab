// The flat cut-plane preview. Its dangers: a tick step that leaves the 4..8
// band or spins on a corrupt extent, ticks and labels off by a margin or not
// pixel-sized, groups coloured by the wrong rule, the two solid models' draw
// states swapped, a surface cut's texture sized by the window instead of the
// slice (or null for a tiny window), and arrows built from the 3D samples.
#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/cutplane_scene.h>
#include <zp3d/render/render_slice_preview.h>

#include <zp3d/objects/object_legend.h>
#include <zp3d/objects/object_vector_set.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/scene_types.h>
#include <zp3d/slice/slice.h>
#include <zp3d/slice/slice_vector_field.h>

#include <structuredb/kdb_structure.h>
#include <framework/plotutils/scaledfonts.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QFontMetrics>
#include <QOpenGLTexture>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Keeps the list's own order, so a caller can compare the result position by position with a
// hand-written list.
std::vector<double> values(const std::vector<AxisTick>& ticks, bool majorsOnly)
{
    std::vector<double> out;
    for (const AxisTick& t : ticks)
        if (!majorsOnly || t.major)
            out.push_back(t.value);
    return out;
}

// The size is asserted first because the loop indexes both lists. A failed ASSERT leaves just this
// helper and the calling test runs on. The tolerance is absolute, so it suits axes of ordinary
// size; the 1e-6 axis below compares with its own, far smaller one.
void expectNear(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

} // namespace

TEST(PreviewTicks, StepsGiveFourToEightMajorSteps)
{
    // Pairs of axis length and expected major step. A length of 2.5 takes 0.4, which fits 6 whole
    // times; 7.3 takes 1 and fits 7 times; 12345 takes 2000 and fits 6 times.
    const std::pair<double, double> table[] = {{10, 2}, {2.5, 0.4}, {100, 20}, {7.3, 1}, {1e-6, 2e-7}, {1, 0.2},
                                               {0.05, 0.01}, {12345, 2000}};
    for (auto [length, step] : table) {
        SCOPED_TRACE(length);
        const double s = previewTickStep(length);
        // The tolerance scales with the step, because the steps in the table run from 2e-7 to
        // 2000.
        EXPECT_NEAR(s, step, step * 1e-9);
        // Whole steps are counted, so a leftover part at the end of the axis does not matter: 2.5
        // / 0.4 = 6.25 counts as 6.
        EXPECT_GE(std::trunc(length / s), 4.0);
        EXPECT_LE(std::trunc(length / s), 8.0);
    }
    // A corrupt extent must not make the step loops spin: no step, no ticks.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        // The comparison is with exactly zero, which also rejects a NaN step, since NaN equals
        // nothing.
        EXPECT_EQ(previewTickStep(bad), 0.0) << bad;
        EXPECT_TRUE(previewAxisTicks(0.0, bad).empty()) << bad;
    }
    // Here the length is sound and gives a step of 2, so the length check alone would let it
    // through. The start of the axis has to be checked as well.
    EXPECT_TRUE(previewAxisTicks(std::numeric_limits<double>::quiet_NaN(), 10.0).empty());
}

TEST(PreviewTicks, TickListsAreInclusiveAndLabelOnlyMajors)
{
    // With a major step of 2 the minor step is 0.5, a quarter of it. Both ends count, so 10 / 0.5
    // + 1 = 21 ticks, of which 6 are major and 15 minor.
    const std::vector<AxisTick> zero = previewAxisTicks(0.0, 10.0);
    ASSERT_EQ(zero.size(), 21u);
    expectNear(values(zero, true), {0, 2, 4, 6, 8, 10});
    for (size_t i = 0; i < zero.size(); ++i) {
        EXPECT_NEAR(zero[i].value, 0.5 * double(i), 1e-12);
        EXPECT_EQ(zero[i].label.isEmpty(), !zero[i].major) << i;
    }
    // The label is trimmed first, so blanks around the number make no difference.
    EXPECT_EQ(zero.back().label.trimmed(), QStringLiteral("10"));

    // The second argument is a length and not an end value: the axis runs from -3 to -3 + 10 = 7.
    // Majors sit on multiples of the step and are not counted from the start, so -3 and 7 are
    // minor while -2, 0, 2, 4 and 6 are major.
    const std::vector<AxisTick> shifted = previewAxisTicks(-3.0, 10.0);
    ASSERT_FALSE(shifted.empty());
    EXPECT_DOUBLE_EQ(shifted.front().value, -3.0);
    EXPECT_FALSE(shifted.front().major) << "the axis starts on a minor tick";
    EXPECT_DOUBLE_EQ(shifted.back().value, 7.0);
    EXPECT_FALSE(shifted.back().major);
    expectNear(values(shifted, true), {-2, 0, 2, 4, 6});
    EXPECT_EQ(shifted.size(), 21u);

    // 0 to 1e-6 in steps of 2e-7; the last major lands a rounding beyond the
    // end and is dropped with it, as any value past the end is.
    const std::vector<double> tiny = values(previewAxisTicks(0.0, 1e-6), true);
    ASSERT_GE(tiny.size(), 5u);
    // The tolerance must be far below the 2e-7 spacing, or wrong ticks on so short an axis would
    // pass as right.
    for (size_t i = 0; i < tiny.size(); ++i)
        EXPECT_NEAR(tiny[i], 2e-7 * double(i), 1e-20) << i;
}

namespace {

// Gives each test a GL context, default settings, a scene and a preview. The test then makes a
// slice, sets the scene's fields and calls build(), after which the preview's models and the
// labels can be read. The scene is handed the slice as a plain pointer, so the slice has to stay
// alive for as long as the scene refers to it.
struct PreviewTest : GlTestContext {
    std::unique_ptr<GDBStructure> geometry;
    std::unique_ptr<Slice> slice;
    std::unique_ptr<CutplaneScene> scene;
    std::unique_ptr<CRenderSlicePreview> preview;
    std::vector<TextLabel> labels;
    int toolStandIn = 0; // the preview never reads the tool

    void SetUp() override
    {
        // The base class comes first because the preview is constructed with its gl. Resetting the
        // settings gives the test defaults, whatever ran before it.
        GlTestContext::SetUp();
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        scene = std::make_unique<CutplaneScene>(nullptr);
        preview = std::make_unique<CRenderSlicePreview>(gl);
    }
    void TearDown() override
    {
        // The preview goes while the GL context still exists, and the scene goes before the slice
        // it points to. The geometry is a member without a reset here, so it outlives the slice
        // that was cut from it.
        preview.reset();
        scene.reset();
        slice.reset();
        Zp5d::Settings::resetAll();
        GlTestContext::TearDown();
    }

    // The tetrahedral cube of the size with F = x, cut at z = size/2.
    void cutCube(const Fixtures::CubeOptions& options)
    {
        geometry = Fixtures::gdbCube(options);
        // The plane is stored as normal and offset with n.p + d = 0, so a cube of size 10 gets d =
        // -5. The u and v axes passed to the cut are x and y, which makes plane coordinates equal
        // to the cube's x and y.
        const double plane[4] = {0, 0, 1, -options.size[2] / 2};
        GDBPlanarStruct* planar = geometry->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false);
        ASSERT_NE(planar, nullptr);
        slice = std::make_unique<Slice>(nullptr, planar, nullptr, CutplaneSettings());
        // The address of an int merely serves as a tool pointer that is not null. Nothing may
        // dereference it, so code reached from these tests must not start to use the tool.
        scene->setSlice(slice.get(), reinterpret_cast<CObjectCutplaneTool*>(&toolStandIn));
    }
    Fixtures::CubeOptions cube(double size, bool twoRegions = false)
    {
        // F = x makes the scalar equal to the plane coordinate u, so its range on the cut runs
        // from 0 to the size of the cube.
        Fixtures::CubeOptions o;
        o.cells = 2;
        o.size[0] = o.size[1] = o.size[2] = size;
        o.twoRegions = twoRegions;
        o.scalars.push_back({"F", [](double x, double, double) { return x; }, false});
        return o;
    }
    void build(int w, int h, bool contours = false)
    {
        // Models and labels are emptied first, so that every count in a test belongs to this one
        // build.
        preview->Clear();
        labels.clear();
        preview->Build(*scene, Zp5d::scaledFont0012(w, h), scene->contourQuantityIndex(), contours, w, h, labels);
    }
    // Copies the chunk's buffer back and reads it as the given vertex type. Nothing checks the
    // type here, so the caller must name the one that the model stores: PreviewVertex for plain
    // positions, another for coloured vertices.
    template <class Vertex>
    std::vector<Vertex> vertices(ArrayChunk& chunk)
    {
        const std::vector<char> bytes = readBuffer(chunk.vertexBuffer);
        std::vector<Vertex> out(bytes.size() / sizeof(Vertex));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
        return out;
    }
};

} // namespace

TEST_F(PreviewTest, AxesRunAlongTheTopAndLeftWithPixelSizedTicksAndCentredLabels)
{
    cutCube(cube(10.0));
    scene->colouring = 0;
    const int W = 400, H = 300;
    build(W, H);
    // View box: u -2 .. 11 (13 wide), v -1 .. 12 (13 high).
    const double unitH = 15.0 * 13.0 / H; // the horizontal axis's tick length, in v
    const double unitV = 15.0 * 13.0 / W; // the vertical axis's, in u
    ASSERT_EQ(preview->axisModel->chunks.size(), 4u) << "thin and thick chunk per axis";
    // The chunks of the top axis come first, then those of the left axis, thin before thick in
    // each pair.
    const auto& chunks = preview->axisModel->chunks;
    EXPECT_EQ(chunks[0]->lineWidth, 1.0f);
    EXPECT_EQ(chunks[1]->lineWidth, 2.0f);
    const QColor foreground = Zp5d::Settings::CProperties::instance()->foregroundColor().value();
    for (const auto& c : chunks)
        EXPECT_EQ(c->colour, foreground);

    const auto thinTop = vertices<PreviewVertex>(*chunks[0]);
    // Vertices 0 and 1 are the axis line, and each minor tick adds a pair, which makes 32. The 6
    // major ticks are in the thick chunk.
    ASSERT_EQ(thinTop.size(), 2u + 2u * 15u) << "the axis line and 15 minor ticks";
    EXPECT_FLOAT_EQ(thinTop[0].u, 0.0f);
    EXPECT_FLOAT_EQ(thinTop[0].v, 10.0f);
    EXPECT_FLOAT_EQ(thinTop[1].u, 10.0f);
    // The pair starts on the axis and ends at the tip, so the sign of the difference gives the
    // direction: 0.3 * 0.65 = 0.195 upward.
    EXPECT_NEAR(thinTop[3].v - thinTop[2].v, 0.3 * unitH, 1e-5) << "minor ticks are 4.5 px, upward";
    const auto thickTop = vertices<PreviewVertex>(*chunks[1]);
    ASSERT_EQ(thickTop.size(), 12u);
    EXPECT_NEAR(thickTop[1].v - thickTop[0].v, unitH, 1e-5);
    const auto thickLeft = vertices<PreviewVertex>(*chunks[3]);
    ASSERT_EQ(thickLeft.size(), 12u);
    // The operands are swapped compared with the top axis, because the tip of a left tick has the
    // smaller u.
    EXPECT_NEAR(thickLeft[0].u - thickLeft[1].u, unitV, 1e-5) << "leftward";
    EXPECT_FLOAT_EQ(thickLeft[0].u, 0.0f);
    // Vertex 2 begins the second major tick, which is one step of 2 up the axis.
    EXPECT_FLOAT_EQ(thickLeft[2].v, 2.0f);

    // Each axis has six major ticks and so six labels. Those of the top axis come first, which is
    // why the left ones start at index 6.
    ASSERT_EQ(labels.size(), 12u);
    const QFontMetrics metrics(Zp5d::scaledFont0012(W, H));
    for (size_t i = 0; i < 6; ++i) {
        const TextLabel& top = labels[i];
        const double tw = metrics.size(Qt::TextSingleLine, top.text).width();
        // The position is the left end of the text, so centring it on the tick takes off half its
        // width, turned from pixels into u. A text 20 px wide moves left by 0.5 * 20 * 13 / 400 =
        // 0.325.
        EXPECT_NEAR(top.position.x(), 2.0 * double(i) - 0.5 * tw * 13.0 / W, 1e-4) << i;
        // The labels stand two tick lengths off the axis: 10 + 1.3 = 11.3, which is still inside
        // the box that ends at 12.
        EXPECT_NEAR(top.position.y(), 10.0 + 2.0 * unitH, 1e-4);
        const TextLabel& left = labels[6 + i];
        const double lw = metrics.size(Qt::TextSingleLine, left.text).width();
        // A left label is centred on a point two tick lengths outside the axis, at u = -0.975. Its
        // v is the tick's own value, with no shift for the height of the text.
        EXPECT_NEAR(left.position.x(), -2.0 * unitV - 0.5 * lw * 13.0 / W, 1e-4);
        EXPECT_NEAR(left.position.y(), 2.0 * double(i), 1e-4);
        EXPECT_EQ(left.colour, foreground);
    }

    // An axis without a usable length makes no line, no tick and no label.
    CRenderSlicePreview::CAxisModel corrupt(gl);
    std::vector<TextLabel> none;
    const PreviewViewBox box{-2, -1, 11, 12};
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0}) {
        // BuildAxis is called directly, because a cut through a sound cube yields a usable length.
        // Its own model and label list keep the results of the earlier build out of the check.
        preview->BuildAxis(corrupt, 0, 0.0, 10.0, bad, unitH, Zp5d::scaledFont0012(W, H), W, box, none);
        EXPECT_TRUE(corrupt.isEmpty()) << bad;
        EXPECT_TRUE(none.empty()) << bad;
    }

    // A taller window: the same 15 px are fewer plane units.
    build(W, 2 * H);
    const auto taller = vertices<PreviewVertex>(*preview->axisModel->chunks[1]);
    // At 600 px the tick is 15 * 13 / 600 = 0.325. The box stays 13 high, as it does not depend on
    // the shape of the window.
    EXPECT_NEAR(taller[1].v - taller[0].v, unitH / 2.0, 1e-5);
}

TEST_F(PreviewTest, WhatEachColouringBuilds)
{
    cutCube(cube(1.0, true));
    ASSERT_EQ(slice->materialParts.size(), 2u);
    // Reads the models each time it is called, so it describes the latest build.
    auto onlyAxes = [&] {
        return !preview->axisModel->isEmpty() && preview->solidModel->isEmpty() &&
               preview->blendedSolidModel->isEmpty() && preview->textureModel->isEmpty() &&
               preview->vectorsModel->isEmpty() && preview->lineModel->isEmpty();
    };

    // Colour mode 0: the axes alone.
    scene->colouring = 0;
    build(200, 200);
    EXPECT_TRUE(onlyAxes());

    // Regions: each part plain in its region colour.
    scene->colouring = 1;
    scene->regionColourType = 1;
    build(200, 200);
    // The two-region cube gives two material parts with one chunk each, in the order of
    // materialParts.
    ASSERT_EQ(preview->solidModel->chunks.size(), 2u);
    EXPECT_EQ(preview->solidModel->chunks[0]->colour, slice->materialParts[0]->regionParts[0]->colour);
    const auto faces = vertices<PreviewVertex>(*preview->solidModel->chunks[0]);
    ASSERT_FALSE(faces.empty());
    // The faces are separate triangles, so the vertex count has to be a multiple of three.
    EXPECT_EQ(faces.size() % 3, 0u);

    // Contours on, colour type regions: an uncontoured material keeps its
    // region colours while a contoured one is shaded (legend built).
    const int f = scene->contourQuantityIndex();
    scene->contourQuantity = "F";
    ASSERT_GE(scene->contourQuantityIndex(), 0);
    ASSERT_EQ(f, -1) << "no contour quantity was named before";
    // The range 0 to 1 is that of F = x on the unit cube. The index is known not to be negative by
    // now; cast to size_t, -1 would run far outside the list.
    scene->contourLegend->updateContinuous(200, 200, *slice->planar->quantities[size_t(scene->contourQuantityIndex())],
                                           0.0, 1.0, false, 2, false);
    scene->contourLegend->setAvailable(true);
    scene->colouring = 3;
    slice->materialParts[0]->contoured = false;
    slice->materialParts[1]->contoured = true;
    build(200, 200, true);
    ASSERT_EQ(preview->solidModel->chunks.size(), 1u);
    EXPECT_EQ(preview->solidModel->chunks[0]->colour, slice->materialParts[0]->regionParts[0]->colour);
    EXPECT_EQ(preview->blendedSolidModel->chunks.size(), 1u);

    // The legend not built: contoured groups fall back to material colours.
    scene->contourLegend->setAvailable(false);
    build(200, 200, true);
    ASSERT_EQ(preview->solidModel->chunks.size(), 2u);
    EXPECT_TRUE(preview->blendedSolidModel->isEmpty());
    // regionColourType is still 1, yet this contoured part takes the colour of its material group.
    // Region colours go to a part that is not contoured.
    EXPECT_EQ(preview->solidModel->chunks[1]->colour, slice->materialParts[1]->group->colour);

    // Edges draw only boundary lines, in the line model.
    scene->colouring = 2;
    scene->drawMode = 2;
    build(200, 200);
    EXPECT_TRUE(preview->solidModel->isEmpty());
    // One chunk of lines for each of the two material parts.
    EXPECT_EQ(preview->lineModel->chunks.size(), 2u);

    // A hidden slice builds nothing at all, not even axes.
    slice->hidden = true;
    build(200, 200);
    EXPECT_TRUE(preview->axisModel->isEmpty());
    EXPECT_TRUE(labels.empty());
}

TEST_F(PreviewTest, GasAndAirGroupsFollowThePreferences)
{
    auto* properties = Zp5d::Settings::CProperties::instance();
    // Gas is switched on before the cut so that the slice holds both parts. Later the preference
    // changes without a new cut, which shows that Build reads it each time: one chunk with gas
    // off, two with it on.
    properties->showGas().setValue(true);
    Fixtures::CubeOptions o = cube(1.0);
    o.gasSlab = 1;
    cutCube(o);
    ASSERT_EQ(slice->materialParts.size(), 2u);
    scene->colouring = 2;
    properties->showGas().setValue(false);
    build(200, 200);
    EXPECT_EQ(preview->solidModel->chunks.size(), 1u);
    properties->showGas().setValue(true);
    build(200, 200);
    EXPECT_EQ(preview->solidModel->chunks.size(), 2u);
}

TEST_F(PreviewTest, ASurfaceCutIsATextureOfItsPixelExtent)
{
    auto kdb = Fixtures::surfcube();
    GDBStructure* built = nullptr;
    GDBStructure::createFromStructure("surfcube.str", *kdb, nullptr, &built);
    ASSERT_NE(built, nullptr);
    // createFromStructure hands back a raw pointer through its last argument, and the fixture
    // takes it over here so that it lives until the slice is gone.
    geometry.reset(built);
    const double plane[4] = {0, 0, 1, -0.5};
    GDBPlanarStruct* planar = geometry->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false);
    ASSERT_NE(planar, nullptr);
    // Kind 0 is the surface cut, which is painted into a texture instead of being built from
    // triangles.
    ASSERT_EQ(planar->kind(), 0);
    slice = std::make_unique<Slice>(nullptr, planar, nullptr, CutplaneSettings());
    scene->setSlice(slice.get(), reinterpret_cast<CObjectCutplaneTool*>(&toolStandIn));
    scene->colouring = 1;
    build(400, 300);
    ASSERT_NE(preview->textureModel->texture, nullptr);
    // The slice is 1/1.3 of the view box each way.
    EXPECT_EQ(preview->textureModel->texture->width(), int(400 / 1.3));
    EXPECT_EQ(preview->textureModel->texture->height(), int(300 / 1.3));
    EXPECT_FALSE(preview->axisModel->isEmpty());
    EXPECT_TRUE(preview->vectorsModel->isEmpty());
    EXPECT_TRUE(preview->solidModel->isEmpty());

    // A window of one pixel still makes a texture (of one texel), never a null one.
    build(1, 1);
    ASSERT_NE(preview->textureModel->texture, nullptr);
    EXPECT_TRUE(preview->textureModel->texture->isCreated());
    EXPECT_EQ(preview->textureModel->texture->width(), 1);
}

TEST_F(PreviewTest, DrawStateOfTheSolidAndTextureModels)
{
    cutCube(cube(1.0));
    scene->colouring = 1;
    build(64, 64);
    // Region colouring fills the plain model alone, so one red triangle is added by hand to give
    // the per-vertex model something to draw.
    std::vector<PreviewColorVertex> coloured = {{0, 0, 1, 0, 0, 1}, {1, 0, 1, 0, 0, 1}, {0, 1, 1, 0, 0, 1}};
    preview->blendedSolidModel->addChunk(coloured);
    RecordingProgram program;

    setAdversarialState();
    // Blending and depth test are set to the opposite of what is expected, so the values found
    // afterwards must come from the draw call itself.
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    preview->solidModel->draw(&program);
    GLStateSnapshot s = snapshotState();
    EXPECT_TRUE(s.blend) << "the single-colour faces blend";
    EXPECT_FALSE(s.depthTest);
    EXPECT_FALSE(s.offsetFill);
    EXPECT_EQ(s.polygonMode[0], GL_FILL);
    ASSERT_FALSE(program.calls.empty());
    EXPECT_EQ(program.calls[0].id, Zp5d::UniformColor);

    setAdversarialState();
    preview->blendedSolidModel->draw(&program);
    s = snapshotState();
    EXPECT_FALSE(s.blend) << "the per-vertex faces do not";
    EXPECT_TRUE(s.depthTest);
    EXPECT_FALSE(s.cull);
    EXPECT_EQ(s.polygonMode[1], GL_FILL);

    setAdversarialState();
    // Here the state already has the expected values. Drawing the axes must not leave behind the
    // blending without depth test that the plain faces use.
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    preview->axisModel->draw(&program);
    s = snapshotState();
    EXPECT_FALSE(s.blend);
    EXPECT_TRUE(s.depthTest);

    // The texture quad: front faces filled, back faces left as they were.
    auto kdb = Fixtures::surfcube();
    GDBStructure* built = nullptr;
    GDBStructure::createFromStructure("surfcube.str", *kdb, nullptr, &built);
    // Declared before the cut, so that it is destroyed after it.
    std::unique_ptr<GDBStructure> surface(built);
    const double plane[4] = {0, 0, 1, -0.5};
    std::unique_ptr<Slice> cut(std::make_unique<Slice>(
        nullptr, surface->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false), nullptr, CutplaneSettings()));
    scene->setSlice(cut.get(), reinterpret_cast<CObjectCutplaneTool*>(&toolStandIn));
    build(64, 64);
    ASSERT_FALSE(preview->textureModel->isEmpty());
    setAdversarialState();
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    // Unit 1 is chosen because it is not GL's default unit, so a draw that simply went back to
    // unit 0 would be noticed.
    gl->glActiveTexture(GL_TEXTURE1);
    preview->textureModel->draw(&program);
    s = snapshotState();
    EXPECT_EQ(s.polygonMode[0], GL_FILL);
    EXPECT_EQ(s.polygonMode[1], GL_LINE);
    EXPECT_TRUE(s.blend);
    EXPECT_FALSE(s.depthTest);
    EXPECT_FALSE(s.offsetFill);
    EXPECT_EQ(s.activeTexture, GL_TEXTURE1) << "the active unit is restored";
    // The cut is local to this test while the scene lives until TearDown, so the scene has to let
    // go of it before it is destroyed here.
    scene->setSlice(nullptr, nullptr);
    preview->Clear();
}

TEST_F(PreviewTest, VectorsAreFlatLineArrowsFromThePlaneSamples)
{
    cutCube(cube(1.0));
    // A field with no planar structure samples nothing; its 2D samples are set here.
    auto* field = new SliceVectorField(nullptr, nullptr, 0, 1, 2, 2, "E", 0, QColor(1, 2, 3), 3, 100, 100,
                                       /*cylinders*/ 1, {});
    slice->vectorField = field;
    // A vector of 3 and 4 has length 5 and direction cosines 0.6 and 0.8, which keeps the expected
    // positions simple. Its colour parameter of 1 picks the last palette colour, and the 0 of the
    // second glyph picks the first.
    PlaneVectorGlyph arrow;
    arrow.u = 0.5;
    arrow.v = 0.25;
    arrow.vector[0] = 3;
    arrow.vector[1] = 4;
    arrow.colourParameter = 1.0f;
    PlaneVectorGlyph zero;
    zero.u = 0.75;
    zero.v = 0.75;
    zero.colourParameter = 0.0f;
    field->planeSamples.glyphs = {arrow, zero};

    scene->colouring = 2;
    build(100, 100);
    ASSERT_EQ(preview->vectorsModel->batches.size(), 1u);
    GlyphBatch& batch = *preview->vectorsModel->batches[0];
    EXPECT_EQ(batch.lineWidth, 3.0f);
    // One run per glyph, in the order of the samples.
    ASSERT_EQ(batch.runs.size(), 2u);
    const std::vector<QColor> palette = vectorPaletteColours(0, QColor(1, 2, 3));
    EXPECT_EQ(batch.runs[0].colour, palette.back());
    EXPECT_EQ(batch.runs[1].colour, palette.front());
    const std::vector<char> bytes = readBuffer(batch.vertexBuffer);
    ASSERT_EQ(bytes.size(), 12u * sizeof(PreviewVertex)) << "two floats per vertex, six per arrow";
    std::vector<PreviewVertex> v(12);
    std::memcpy(v.data(), bytes.data(), bytes.size());
    // Length 100 scales by 0.6: (1.8, 2.4, 0), L = 3 at 53.13 degrees.
    const double c = 0.6, s = 0.8;
    // The arrow is centred on its sample, with half of L = 3 on each side: the tail is at (-0.4,
    // -0.95) and the tip at (1.4, 1.45).
    EXPECT_NEAR(v[0].u, 0.5 - 1.5 * c, 1e-5);
    EXPECT_NEAR(v[0].v, 0.25 - 1.5 * s, 1e-5);
    EXPECT_NEAR(v[1].u, 0.5 + 1.5 * c, 1e-5);
    EXPECT_NEAR(v[1].v, 0.25 + 1.5 * s, 1e-5);
    // Barbs 0.9 back and 0.9 aside from the tip.
    for (int barb : {3, 5}) {
        const double du = double(v[barb].u - v[1].u), dv = double(v[barb].v - v[1].v);
        EXPECT_NEAR(du * c + dv * s, -0.9, 1e-5) << barb;
        EXPECT_NEAR(std::fabs(-du * s + dv * c), 0.9, 1e-5) << barb;
    }
    // A vector of length zero has no direction, and dividing by its length would give NaN. All six
    // vertices must land on the sample instead.
    for (int i = 6; i < 12; ++i) {
        EXPECT_FLOAT_EQ(v[size_t(i)].u, 0.75f) << "a zero vector collapses onto its sample";
        EXPECT_FLOAT_EQ(v[size_t(i)].v, 0.75f);
    }

    // The fixed-colour palette paints every arrow alike.
    field->paletteType = kVectorFixedPalette;
    // The colours are stored in the runs, so a new palette shows up only after another build.
    build(100, 100);
    ASSERT_EQ(preview->vectorsModel->batches.size(), 1u);
    for (const GlyphRun& run : preview->vectorsModel->batches[0]->runs)
        EXPECT_EQ(run.colour, QColor(1, 2, 3));

    setAdversarialState();
    RecordingProgram program;
    preview->vectorsModel->draw(&program);
    const GLStateSnapshot state = snapshotState();
    EXPECT_FALSE(state.blend);
    EXPECT_TRUE(state.depthTest);
    EXPECT_EQ(state.lineWidth, 3.0f);
    // Both arrows now have the same colour, yet each run still sets it once.
    EXPECT_EQ(program.calls.size(), 2u) << "one colour per arrow";
}
