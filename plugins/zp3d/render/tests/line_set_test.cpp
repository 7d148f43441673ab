// The line sets in a real context: the probe cursor's chunks and vertices,
// the GL state of the draws, the refinement boxes by level and in pixels,
// the ray chunks by draw mode, and the probed cell's faces per colour mode.
#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/fixed_scale_legend.h>
#include <zp3d/render/line_set.h>
#include <zp3d/render/probe_region.h>
#include <zp3d/render/ray_traces.h>
#include <framework/views/shaderlibrary.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_types.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/settings/general.h>
#include <framework/settings/viewprefs.h>
#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Preferences outlive a single test, so they are reset before and after each one; a colour or
// switch set in one test would otherwise show up in the next.
struct LineSetTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        if (HasFatalFailure())
            return;
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override
    {
        Zp5d::Settings::resetAll();
        GlTestContext::TearDown();
    }

    std::vector<float> floats(QOpenGLBuffer& buffer)
    {
        const std::vector<char> bytes = readBuffer(buffer);
        std::vector<float> out(bytes.size() / sizeof(float));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }
};

ProbeMarker markerAt(double x, double y, double z, double size)
{
    ProbeMarker m;
    m.x = x;
    m.y = y;
    m.z = z;
    m.size = size;
    m.valid = true;
    return m;
}

// The snapshot is taken of the adversarial state, so a setting that an empty draw changed to its
// usual value would show as a difference. The uniform list must stay empty too. Clear runs twice
// both on a set never filled and on one that held a cursor.
TEST_F(LineSetTest, EmptyDrawsTouchNoStateAndClearTwiceIsHarmless)
{
    CRenderLineSet set(gl);
    setAdversarialState();
    const GLStateSnapshot adversarial = snapshotState();
    RecordingProgram program;
    set.Draw(&program);
    set.DrawTubes(&program);
    set.DrawRefinementBoxes(&program);
    EXPECT_EQ(snapshotState(), adversarial);
    EXPECT_TRUE(program.calls.empty());
    set.Clear();
    set.Clear();
    EXPECT_TRUE(set.isEmpty());
    set.BuildProbeCursor(markerAt(0, 0, 0, 1));
    set.Clear();
    set.Clear();
    EXPECT_TRUE(set.isEmpty());
    set.Draw(&program);
    EXPECT_TRUE(program.calls.empty());
}

TEST_F(LineSetTest, ProbeCursor)
{
    CRenderLineSet set(gl);
    ProbeMarker hidden = markerAt(1, 2, 3, 0.5);
    hidden.hidden = true;
    set.BuildProbeCursor(hidden);
    EXPECT_TRUE(set.isEmpty());

    set.BuildProbeCursor(markerAt(1, 2, 3, 0.5));
    ASSERT_EQ(set.chunks.size(), 4u);
    // Chunk 0 is the sphere, chunks 1 to 3 are the x, y and z axes with one segment each; the
    // checks below rely on this order.
    const int counts[4] = {400, 2, 2, 2};
    const float widths[4] = {1.0f, 2.0f, 2.0f, 2.0f};
    const QColor colours[4] = {QColor(255, 0, 255), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(set.chunks[size_t(i)]->vertexCount, counts[i]);
        EXPECT_EQ(set.chunks[size_t(i)]->lineWidth, widths[i]);
        EXPECT_EQ(set.chunks[size_t(i)]->colour, colours[i]);
    }
    const std::vector<float> x = floats(set.chunks[1]->vertexBuffer);
    ASSERT_EQ(x.size(), 6u);
    // An axis reaches 1.2 times the marker size to either side of the point: 1 - 1.2 * 0.5 = 0.4
    // and 1 + 0.6 = 1.6 for x, and likewise 2.4 and 3.6 for z.
    EXPECT_FLOAT_EQ(x[0], 0.4f);
    EXPECT_FLOAT_EQ(x[1], 2.0f);
    EXPECT_FLOAT_EQ(x[2], 3.0f);
    EXPECT_FLOAT_EQ(x[3], 1.6f);
    EXPECT_FLOAT_EQ(x[4], 2.0f);
    EXPECT_FLOAT_EQ(x[5], 3.0f);
    const std::vector<float> z = floats(set.chunks[3]->vertexBuffer);
    EXPECT_FLOAT_EQ(z[2], 2.4f);
    EXPECT_FLOAT_EQ(z[5], 3.6f);

    const std::vector<float> sphere = floats(set.chunks[0]->vertexBuffer);
    ASSERT_EQ(sphere.size(), 1200u);
    for (size_t i = 0; i < sphere.size(); i += 3) {
        const double dx = sphere[i] - 1.0, dy = sphere[i + 1] - 2.0, dz = sphere[i + 2] - 3.0;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5 + 1e-6);
    }
    // The first vertex is the north pole.
    EXPECT_NEAR(sphere[0], 1.0f, 1e-6);
    EXPECT_NEAR(sphere[1], 2.0f, 1e-6);
    EXPECT_FLOAT_EQ(sphere[2], 3.5f);

    // A cursor of size 0 keeps its four chunks, all on the point.
    CRenderLineSet zero(gl);
    zero.BuildProbeCursor(markerAt(1, 2, 3, 0.0));
    ASSERT_EQ(zero.chunks.size(), 4u);
    for (auto& chunk : zero.chunks) {
        const std::vector<float> v = floats(chunk->vertexBuffer);
        for (size_t i = 0; i < v.size(); i += 3) {
            EXPECT_FLOAT_EQ(v[i], 1.0f);
            EXPECT_FLOAT_EQ(v[i + 1], 2.0f);
            EXPECT_FLOAT_EQ(std::fabs(v[i + 2]), 3.0f);
        }
    }

    // A colour preference takes effect at the next build.
    Zp5d::Settings::CProbe::instance().xAxisColor().setValue(QColor(7, 8, 9));
    EXPECT_EQ(set.chunks[1]->colour, QColor(255, 0, 0));
    set.Clear();
    set.BuildProbeCursor(markerAt(0, 0, 0, 1));
    EXPECT_EQ(set.chunks[1]->colour, QColor(7, 8, 9));

    // Drawing sets blending off and the depth test on, and each chunk's width and colour.
    setAdversarialState();
    RecordingProgram program;
    set.Draw(&program);
    EXPECT_FALSE(gl->glIsEnabled(GL_BLEND));
    EXPECT_TRUE(gl->glIsEnabled(GL_DEPTH_TEST));
    // One colour per chunk. The program records floats as well, so a count of four also shows that
    // no float uniform was sent.
    ASSERT_EQ(program.calls.size(), 4u);
    for (const auto& call : program.calls)
        EXPECT_EQ(call.id, Zp5d::UniformColor);
    GLfloat width = 0;
    gl->glGetFloatv(GL_LINE_WIDTH, &width);
    // The width left behind is that of the last chunk, an axis; Draw doesn't put the former width
    // of 7 back.
    EXPECT_EQ(width, 2.0f);
}

// An entry holds a segment's two ends and its level: two cuboid segments on level 1 and one on
// level 2, and one resolution segment each on levels 1 and 3. The caller owns the structure.
GDBStructure* structureWithBoxes()
{
    auto* g = new GDBStructure;
    g->cuboids = {{{0, 0, 0}, {1, 0, 0}, 1}, {{0, 0, 0}, {0, 1, 0}, 1}, {{0, 0, 0}, {0, 0, 1}, 2}};
    g->resolutionSegments = {{{0.5, 0, 0}, {0.5, 1, 0}, 1}, {{0, 0.5, 0}, {1, 0.5, 0}, 3}};
    return g;
}

TEST_F(LineSetTest, MeshBoxesByLevel)
{
    std::unique_ptr<GDBStructure> g(structureWithBoxes());
    // A level selects just the segments that carry that number, not those below it. Boxes 1 finds
    // two segments and so four vertices, resolution 3 finds one and so two, and levels 5 and 7
    // find nothing and make no chunk. With both given, the pale resolution chunk comes before the
    // red one.
    struct Case {
        int boxes, resolution;
        std::vector<std::pair<int, QColor>> chunks; // count, colour
    } cases[] = {
        {0, 0, {}},
        {5, 7, {}},
        {1, 0, {{4, QColor(255, 0, 0)}}},
        {0, 3, {{2, QColor(255, 160, 160)}}},
        {2, 1, {{2, QColor(255, 160, 160)}, {2, QColor(255, 0, 0)}}},
    };
    for (const Case& c : cases) {
        CRenderMeshBoxes boxes(gl);
        boxes.Build(g.get(), c.boxes, c.resolution);
        ASSERT_EQ(boxes.chunks.size(), c.chunks.size()) << c.boxes << " " << c.resolution;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(boxes.chunks[i]->vertexCount, c.chunks[i].first);
            EXPECT_EQ(boxes.chunks[i]->colour, c.chunks[i].second);
        }
    }
    CRenderMeshBoxes none(gl);
    none.Build(nullptr, 1, 1);
    EXPECT_TRUE(none.isEmpty());
    setAdversarialState();
    const GLStateSnapshot adversarial = snapshotState();
    RecordingProgram program;
    none.Draw(&program);
    EXPECT_EQ(snapshotState(), adversarial);
}

TEST_F(LineSetTest, MeshBoxesInPixels)
{
    Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::build(gl);
    ASSERT_TRUE(library && library->isComplete());
    Zp5d::CShaderProgram* program = library->passThrough();
    // Uniforms are set on the program in use, so it is bound before the matrices. With identity
    // matrices model coordinates are clip coordinates: a segment from the origin to x = 1 runs
    // from the middle of the picture to its right edge, about 32 of the 64 pixels.
    library->passThrough()->bind();
    program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, QMatrix4x4());
    program->setUniformMat4(Zp5d::UniformModelViewMatrix, QMatrix4x4());
    program->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
    std::unique_ptr<GDBStructure> g(structureWithBoxes());
    // Counts exact matches of pure red, with alpha left out by rgb(). This works because the
    // framebuffer has no multisampling that would mix line and background.
    auto redPixels = [&] {
        const QImage image = fbo->toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).rgb() == QColor(255, 0, 0).rgb();
        return n;
    };
    CRenderLineSet set(gl);
    set.BuildRefinementBoxes(*g, 0, 0);
    clear(Qt::white);
    set.DrawRefinementBoxes(program);
    EXPECT_EQ(redPixels(), 0);
    set.BuildRefinementBoxes(*g, 1, 0);
    // If the draw left the additive blending on, red plus white would clamp to white and the count
    // below would be 0.
    setAdversarialState();
    gl->glDepthMask(GL_TRUE);
    clear(Qt::white);
    set.DrawRefinementBoxes(program);
    // Two segments of about 32 pixels each are expected, so a bound of 16 leaves ample room for
    // differences in line rasterisation.
    EXPECT_GT(redPixels(), kSize / 4);
    GLfloat width = 0;
    gl->glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    // The library's GL programs have to go while the context is still current, which TearDown
    // ends.
    Zp5d::ShaderLibrary::destroy();
}

// A loaded structure in a scene, for rays and probe cells.
struct SceneLineSetTest : LineSetTest {
    Fakes::FakeSceneHost host;
    NeighbourFactories previous;
    std::unique_ptr<Scene> scene;

    void SetUp() override
    {
        LineSetTest::SetUp();
        // Only the ray container factory is replaced; the others are kept from the current set.
        // The call returns the former set, which TearDown puts back for the tests that follow.
        NeighbourFactories f = neighbourFactories();
        f.rayContainer = &makeRayContainer;
        previous = setNeighbourFactories(f);
        scene = std::make_unique<Scene>(&host);
    }
    void TearDown() override
    {
        // The scene goes first, while the factories, the settings and the GL context it was used
        // with are still in place.
        scene.reset();
        setNeighbourFactories(previous);
        LineSetTest::TearDown();
    }
    // The optional rays, two with beam ids 0 and 1, are added to the geometry before the
    // CObjectStruct is made from it. Tests that ignore the result reach the object through
    // scene->structureObject().
    CObjectStruct* load(std::unique_ptr<KDBStructure> s, bool rays = false)
    {
        GDBStructure* g = nullptr;
        GDBStructure::createFromStructure("/tmp/run/cell.str", *s, nullptr, &g);
        // EXPECT rather than ASSERT, since a fatal assertion compiles only in a function that
        // returns void.
        EXPECT_NE(g, nullptr);
        if (rays) {
            for (int i = 0; i < 2; ++i) {
                auto* r = new GDBRaySegment;
                r->beamId = i;
                r->wavelength = 500.0;
                r->end = {1, 1, 1};
                g->raySegments.push_back(r);
            }
        }
        return new CObjectStruct(scene.get(), g, host.journal());
    }
    CObjectRegion* firstRegion() { return scene->structureObject()->materials().front()->regions().front(); }
    // The caller owns the returned cell. element is an unchecked index and must lie within the
    // geometry's elements.
    std::unique_ptr<ProbeCell> elementCell(size_t element = 0)
    {
        CObjectStruct* s = scene->structureObject();
        return std::unique_ptr<ProbeCell>(
            s->probeCellForElement(*firstRegion(), *s->geometry()->elements[element], "/tmp/run/cell.str"));
    }
};

TEST_F(SceneLineSetTest, RayChunksFollowTheDrawMode)
{
    CObjectStruct* s = load(Fixtures::tetcube(1, true), true);
    // The unchecked cast relies on the makeRayContainer factory that SetUp installed.
    auto* c = static_cast<CRayContainerObject*>(s->rayContainer());
    ASSERT_EQ(c->traces().size(), 2u);
    CRayTraceObject* a = c->rayAt(0);
    CRayTraceObject* b = c->rayAt(1);
    b->SetThickness(3);

    // Empties both sets, then offers each trace to one of them by its draw mode. Hidden traces are
    // not filtered here, so the check further down tests that BuildRayLine itself leaves them out.
    auto build = [&](CRenderLineSet& lines, CRenderLineSet& tubes) {
        lines.Clear();
        tubes.Clear();
        for (CObjectRayTrace* r : c->traces()) {
            if (r->drawMode() == Lines)
                lines.BuildRayLine(r);
            else
                tubes.BuildRayTube(r, 0.1f);
        }
    };
    CRenderLineSet lines(gl), tubes(gl);
    build(lines, tubes);
    ASSERT_EQ(lines.chunks.size(), 2u);
    EXPECT_TRUE(tubes.isEmpty());
    EXPECT_EQ(lines.chunks[1]->lineWidth, 3.0f);
    EXPECT_EQ(lines.chunks[1]->colour, b->colour());
    EXPECT_EQ(lines.chunks[0]->vertexCount, 2);

    a->SetRayDrawMode(Cylinder);
    build(lines, tubes);
    EXPECT_EQ(lines.chunks.size(), 1u);
    ASSERT_EQ(tubes.chunks.size(), 1u);
    EXPECT_EQ(tubes.chunks[0]->vertexCount, 360);
    // A tube vertex takes six floats where a line vertex takes three, so the buffer holds 360 * 6
    // = 2160.
    EXPECT_EQ(floats(tubes.chunks[0]->vertexBuffer).size(), 360u * 6u);

    // Hidden ray traces add nothing.
    b->SetHidden(true);
    build(lines, tubes);
    // a is drawn as a cylinder by now and b is hidden, so no trace is left for the lines.
    EXPECT_TRUE(lines.isEmpty());

    setAdversarialState();
    RecordingProgram program;
    tubes.DrawTubes(&program);
    GLint modes[2];
    gl->glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_FALSE(gl->glIsEnabled(GL_BLEND));
    EXPECT_FALSE(gl->glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(gl->glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_TRUE(gl->glIsEnabled(GL_DEPTH_TEST));
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].colour, a->colour());
}

TEST_F(SceneLineSetTest, ProbeRegionFacesPerCell)
{
    load(Fixtures::prism2());
    CRenderProbeRegion r(gl);
    r.Build(nullptr, nullptr, 0, 0, 2);
    EXPECT_TRUE(r.isEmpty());

    std::unique_ptr<ProbeCell> prism = elementCell();
    ASSERT_TRUE(prism);
    r.Build(prism.get(), nullptr, 0, 0, 2);
    ASSERT_EQ(r.solidModel->chunks.size(), 1u);
    // A prism has two triangles and three quads, and a quad is split in two: 2 + 3 * 2 = 8
    // triangles. Mode 2 gives them the material colour, mode 1 further down the region colour.
    EXPECT_EQ(r.solidModel->chunks[0]->vertexCount, 8 * 3);
    EXPECT_EQ(r.solidModel->chunks[0]->colour, prism->materialColour);

    scene = std::make_unique<Scene>(&host);
    load(Fixtures::tetcube(1, true));
    std::unique_ptr<ProbeCell> tet = elementCell();
    r.clear();
    r.Build(tet.get(), nullptr, 0, 0, 1);
    ASSERT_EQ(r.solidModel->chunks.size(), 1u);
    EXPECT_EQ(r.solidModel->chunks[0]->vertexCount, 4 * 3);
    EXPECT_EQ(r.solidModel->chunks[0]->colour, tet->regionColour);
    // The vertices carry the cell's node positions and face normals.
    const std::vector<float> v = floats(r.solidModel->chunks[0]->vertexBuffer);
    ASSERT_EQ(v.size(), 12u * 6u);
    const ProbeFace& f0 = tet->faces[0];
    EXPECT_FLOAT_EQ(v[0], float(tet->nodes[size_t(f0.nodes[0])].position.x));
    EXPECT_FLOAT_EQ(v[3], float(f0.normal.x));
    EXPECT_FLOAT_EQ(v[5], float(f0.normal.z));

    setAdversarialState();
    RecordingProgram program;
    r.solidModel->draw(&program);
    GLfloat factor = 0, units = 0;
    gl->glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    gl->glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    // Both values differ from the 3.0 set beforehand, so they come from the draw. A positive
    // offset moves the filled faces back in depth, which lets lines on the same surface pass the
    // depth test.
    EXPECT_EQ(factor, 0.75f);
    EXPECT_EQ(units, 1.0f);
    EXPECT_TRUE(gl->glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FALSE(gl->glIsEnabled(GL_BLEND));
    EXPECT_FALSE(gl->glIsEnabled(GL_CULL_FACE));
}

TEST_F(SceneLineSetTest, ProbeRegionModesAndFallback)
{
    load(Fixtures::tetcube(1, true));
    std::unique_ptr<ProbeCell> cell = elementCell();
    ASSERT_TRUE(cell);
    FixedScaleLegend built(0.0, 1.0);
    FixedScaleLegend notBuilt(0.0, 1.0);
    notBuilt.setAvailable(false);
    // Modes 3 and 4 need a legend that is available; without one they fall back to 2. With one, a
    // contoured cell keeps its mode, while an uncontoured cell goes to 2 for colour type 0 and to
    // 1 for type 1; type 7 keeps mode 3. Modes 0 and 9 come back unchanged even without a legend.
    struct Case {
        bool contoured;
        const CContourLegend* legend;
        int colourType, mode, expected;
    } cases[] = {
        {false, &built, 0, 3, 2},   {false, &built, 1, 3, 1},   {false, &built, 1, 4, 1},
        {true, nullptr, 1, 3, 2},   {true, &notBuilt, 1, 4, 2}, {true, &built, 1, 3, 3},
        {true, &built, 0, 4, 4},    {true, &built, 7, 3, 3},    {false, &built, 7, 3, 3},
        {false, &built, 1, 1, 1},   {false, nullptr, 0, 0, 0},  {false, nullptr, 0, 9, 9},
    };
    for (const Case& c : cases) {
        cell->contoured = c.contoured;
        EXPECT_EQ(CRenderProbeRegion::effectiveMode(*cell, c.legend, c.colourType, c.mode), c.expected)
            << c.contoured << " " << c.colourType << " " << c.mode;
    }
    // Mode 0 and unknown modes draw in the material colour, as mode 2 does.
    CRenderProbeRegion r(gl);
    r.Build(cell.get(), nullptr, 0, 0, 0);
    ASSERT_EQ(r.solidModel->chunks.size(), 1u);
    EXPECT_EQ(r.solidModel->chunks[0]->colour, cell->materialColour);
}

TEST_F(SceneLineSetTest, ProbeRegionContinuousColours)
{
    load(Fixtures::tetcube(1, true));
    std::unique_ptr<ProbeCell> cell = elementCell();
    ASSERT_TRUE(cell);
    // Mode 3 depends on this: with colour type 1 an uncontoured cell would fall back to mode 1 and
    // lose its colours per vertex.
    cell->contoured = true;
    const int q = scene->structureObject()->geometry()->impurityIndex("Potential", false);
    ASSERT_GE(q, 0);
    // Builds in mode 3 and reads the vertex colours back out of the buffer. A vertex is ten floats
    // with red, green, blue and alpha at offsets 6 to 9, so the 12 vertices of a tetrahedron make
    // 120.
    auto colours = [&](const CContourLegend& legend, int quantity) {
        CRenderProbeRegion r(gl);
        r.Build(cell.get(), &legend, quantity, 1, 3);
        EXPECT_TRUE(r.solidModel->isEmpty());
        std::vector<QColor> out;
        if (r.blendedSolidModel->chunks.size() != 1)
            return out;
        const std::vector<float> v = floats(r.blendedSolidModel->chunks[0]->vertexBuffer);
        for (size_t i = 0; i + 9 < v.size() + 1; i += 10)
            out.push_back(QColor::fromRgbF(v[i + 6], v[i + 7], v[i + 8], v[i + 9]));
        return out;
    };
    // Potential is x: each vertex takes the scale's colour of its x.
    FixedScaleLegend linear(0.0, 1.0);
    const std::vector<QColor> c = colours(linear, q);
    ASSERT_EQ(c.size(), 12u);
    // The buffer follows the faces and, within a face, its node list, so k simply counts on.
    // Comparing rgb() works on 8 bits a channel, which absorbs the rounding of the trip through
    // float.
    size_t k = 0;
    for (const ProbeFace& f : cell->faces)
        for (int32_t n : f.nodes)
            EXPECT_EQ(c[k++].rgb(), linear.colorAt(cell->nodes[size_t(n)].position.x, false).rgb());

    // A quantity the cell does not know: the scale's colour of 0 everywhere.
    for (const QColor& colour : colours(linear, 99))
        EXPECT_EQ(colour.rgb(), linear.colorAt(0.0, false).rgb());

    // A node without values, under a logarithmic scale, takes the colour of
    // the log-zero preference.
    Zp5d::Settings::CGeneral::instance().logZero().setValue(0.5);
    // q stays a valid index but finds no value in the emptied lists, unlike the unknown quantity
    // 99 above.
    for (ProbeNode& node : cell->nodes)
        node.values.clear();
    FixedScaleLegend logarithmic(0.0, 1.0, true);
    for (const QColor& colour : colours(logarithmic, q))
        EXPECT_EQ(colour.rgb(), logarithmic.colorAt(0.5, false).rgb());
}

TEST_F(SceneLineSetTest, ProbeRegionSteppedBands)
{
    load(Fixtures::tetcube(1, true));
    std::unique_ptr<ProbeCell> cell = elementCell();
    ASSERT_TRUE(cell);
    cell->contoured = true;
    const int q = scene->structureObject()->geometry()->impurityIndex("Potential", false);
    // Band 0 is blue from 0 and band 1 is red from 0.5. As the potential equals x, the bands meet
    // where x = 0.5, the only level at which isolines are expected.
    FixedScaleLegend bands({0.0, 0.5}, {QColor(0, 0, 255), QColor(255, 0, 0)});
    CRenderProbeRegion r(gl);
    r.Build(cell.get(), &bands, q, 1, 4);
    ASSERT_EQ(r.blendedSolidModel->chunks.size(), 1u);
    EXPECT_TRUE(r.solidModel->isEmpty());
    ASSERT_EQ(r.lineModel->chunks.size(), 1u);
    EXPECT_EQ(r.lineModel->chunks[0]->colour, QColor(0, 0, 0));
    // Every isoline point lies on the level x = 0.5.
    const std::vector<float> lines = floats(r.lineModel->chunks[0]->vertexBuffer);
    ASSERT_FALSE(lines.empty());
    // Steps by whole vertices of three floats, so only x is compared; y and z may vary along the
    // cut.
    for (size_t i = 0; i < lines.size(); i += 3)
        EXPECT_FLOAT_EQ(lines[i], 0.5f);

    // Switching contours off drops the isolines but keeps the filled bands. A fresh region object
    // makes sure that chunks of the first build aren't counted.
    Zp5d::Settings::CProperties::instance()->contourEnabled().setValue(false);
    CRenderProbeRegion off(gl);
    off.Build(cell.get(), &bands, q, 1, 4);
    EXPECT_EQ(off.blendedSolidModel->chunks.size(), 1u);
    EXPECT_TRUE(off.lineModel->isEmpty());
}

} // namespace
