// The isosurface renderer: chunks per draw mode, junction outlines, the GL
// state of its two draws from an adversarial start, and the picture.

#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/render_isosurfaces.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/objects/object_isosurface.h>

#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>

#include <cstring>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// An isosurface with a given mesh and nothing else.
class MeshOnly : public CObjectIsosurface {
public:
    // Fixed answers that make the class concrete. What a test varies is the three vectors below,
    // handed out by vertices(), triangles() and outlineEdges().
    int type() const override { return ObjectIsosurface; }
    QString name() const override { return "mesh"; }
    const QPixmap* icon() const override { return nullptr; }
    void setHidden(bool) override {}
    bool isSelected() const override { return false; }
    void setSelected(bool) override {}
    int drawMode() const override { return 0; }
    QColor colour() const override { return Qt::red; }
    std::size_t triangleCount() const override { return t.size(); }
    bool ResetDisplay() override { return false; }
    const std::vector<IsoVertex>& vertices() const override { return v; }
    const std::vector<IsosurfaceTriangle>& triangles() const override { return t; }
    const std::vector<IsosurfaceEdge>& outlineEdges() const override { return e; }

    std::vector<IsoVertex> v;
    std::vector<IsosurfaceTriangle> t;
    std::vector<IsosurfaceEdge> e;
};

// Builds two real isosurfaces of one cube: plane, where F = z reaches 0.4, and junction, where Net
// Doping = x - 0.3 is zero, at x = 0.3. The tests rely on junction having outline edges and on
// plane giving no outline chunk.
struct IsosurfaceRendererTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so this check is needed to
        // stop here as well.
        if (HasFatalFailure())
            return;
        Zp5d::Settings::createAll();
        Fixtures::CubeOptions o;
        o.cells = 2;
        // The order of these two lines fixes the indices used below: F is impurities[0] and Net
        // Doping is impurities[1].
        o.scalars.push_back({"F", [](double, double, double z) { return z; }, false});
        o.scalars.push_back({"Net Doping", [](double x, double, double) { return x - 0.3; }, false});
        g = Fixtures::gdbCube(o);
        plane.reset(new CIsosurfaceObject("z", Qt::blue, nullptr, nullptr, g.get(), g->impurities[0], 0.4, nullptr, 0,
                                          false, nullptr));
        junction.reset(new CIsosurfaceObject("j", Qt::green, nullptr, nullptr, g.get(), g->impurities[1], 0.0,
                                             nullptr, 0, false, nullptr));
        // Without these guards an empty surface would turn the later counts into comparisons of
        // zero with zero.
        ASSERT_FALSE(plane->triangles().empty());
        ASSERT_FALSE(junction->outlineEdges().empty());
    }

    std::vector<uint32_t> indices(ModelChunk& chunk)
    {
        const std::vector<char> bytes = readBuffer(chunk.indexBuffer);
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    // Both surfaces are built on a raw pointer to g. Members are destroyed in reverse order, so
    // declaring g first lets it outlive them.
    std::unique_ptr<GDBStructure> g;
    std::unique_ptr<CIsosurfaceObject> plane;
    std::unique_ptr<CIsosurfaceObject> junction;
};

TEST_F(IsosurfaceRendererTest, ChunksPerDrawMode)
{
    const QColor mesh(10, 20, 30);
    const int triangles = int(plane->triangles().size());
    {
        // Each block has a renderer of its own, because chunks add up from one Add call to the
        // next.
        CRenderIsosurfaces r(gl);
        r.AddSolid(plane.get(), Qt::blue, mesh, 4);
        ASSERT_EQ(r.solidChunks().size(), 1u);
        EXPECT_TRUE(r.meshChunks().empty() && r.outlineChunks().empty());
        EXPECT_EQ(r.solidChunks()[0]->indexCount, 3 * triangles);
        EXPECT_EQ(r.solidChunks()[0]->colour, QColor(Qt::blue));
        EXPECT_EQ(indices(*r.solidChunks()[0]).size(), size_t(3 * triangles));
    }
    {
        CRenderIsosurfaces r(gl);
        // The 2 is the width of the mesh lines and the 5 that of the outline, which plane does not
        // have.
        r.AddMeshed(plane.get(), Qt::blue, mesh, 2, 5);
        ASSERT_EQ(r.meshChunks().size(), 1u);
        EXPECT_TRUE(r.solidChunks().empty() && r.outlineChunks().empty());
        EXPECT_EQ(r.meshChunks()[0]->colour, QColor(Qt::blue)) << "Meshed draws the mesh in its own colour";
        EXPECT_EQ(r.meshChunks()[0]->lineWidth, 2.0f);
    }
    {
        CRenderIsosurfaces r(gl);
        r.AddSolidAndMeshed(plane.get(), Qt::blue, mesh, mesh, 2, 5);
        ASSERT_EQ(r.solidChunks().size(), 1u);
        ASSERT_EQ(r.meshChunks().size(), 1u);
        EXPECT_EQ(r.solidChunks()[0]->colour, QColor(Qt::blue));
        EXPECT_EQ(r.meshChunks()[0]->colour, mesh);
        // The mesh is not a list of edges: it holds the same triangles as the solid and becomes
        // lines through the polygon mode, hence three indices per triangle.
        EXPECT_EQ(indices(*r.solidChunks()[0]), indices(*r.meshChunks()[0]));
        EXPECT_EQ(r.meshChunks()[0]->indexCount, 3 * triangles);
    }
    for (int mode = 0; mode < 3; ++mode) {
        CRenderIsosurfaces r(gl);
        // Whatever the draw mode, a surface with outline edges brings one outline chunk, in the
        // mesh colour and with the width 1 + 3 = 4.
        if (mode == 0)
            r.AddSolid(junction.get(), Qt::green, mesh, 1 + 3);
        else if (mode == 1)
            r.AddMeshed(junction.get(), Qt::green, mesh, 1, 1 + 3);
        else
            r.AddSolidAndMeshed(junction.get(), Qt::green, mesh, mesh, 1, 1 + 3);
        ASSERT_EQ(r.outlineChunks().size(), 1u) << mode;
        EXPECT_EQ(r.outlineChunks()[0]->colour, mesh);
        EXPECT_EQ(r.outlineChunks()[0]->lineWidth, 4.0f);
        // The outline, unlike the mesh, is stored as segments, two indices per edge.
        EXPECT_EQ(r.outlineChunks()[0]->indexCount, int(2 * junction->outlineEdges().size()));
    }
    MeshOnly outlineOnly;
    // Two vertices and one edge but no triangle: a valid outline that must still add nothing in
    // each of the three modes.
    outlineOnly.v = {{0, 0, 0}, {1, 0, 0}};
    outlineOnly.e = {{0, 1}};
    CRenderIsosurfaces r(gl);
    r.AddSolid(&outlineOnly, Qt::red, mesh, 4);
    r.AddMeshed(&outlineOnly, Qt::red, mesh, 1, 4);
    r.AddSolidAndMeshed(&outlineOnly, Qt::red, mesh, mesh, 1, 4);
    EXPECT_TRUE(r.solidChunks().empty() && r.meshChunks().empty() && r.outlineChunks().empty())
        << "no triangles, no chunk, even with outline edges";
}

TEST_F(IsosurfaceRendererTest, DrawStateFromAnAdversarialStart)
{
    RecordingProgram program;
    CRenderIsosurfaces r(gl);
    r.AddSolid(plane.get(), Qt::blue, Qt::black, 4);
    // The state is spoiled before each draw, so the values checked afterwards have to come from
    // the draw itself and not from an earlier one.
    setAdversarialState();
    r.DrawSolids(&program);
    GLStateSnapshot s = snapshotState();
    EXPECT_FALSE(s.blend);
    EXPECT_FALSE(s.cull);
    EXPECT_TRUE(s.depthTest);
    EXPECT_FALSE(s.offsetFill) << "no mesh chunks, no offset";
    EXPECT_EQ(s.polygonMode[0], GL_FILL);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].id, Zp5d::UniformColor);
    EXPECT_EQ(program.calls[0].colour, QColor(Qt::blue));

    // Adds a mesh chunk and an outline chunk. From now on the solids are drawn with a polygon
    // offset, which pushes them back in depth so that lines lying in the same surface are not lost
    // behind it.
    r.AddMeshed(junction.get(), Qt::green, Qt::black, 2, 5);
    setAdversarialState();
    r.DrawSolids(&program);
    s = snapshotState();
    EXPECT_TRUE(s.offsetFill) << "mesh chunks exist";
    EXPECT_EQ(s.offsetFactor, 0.75f);
    EXPECT_EQ(s.offsetUnits, 1.0f);

    setAdversarialState();
    // DrawSolids has recorded its colours in the same program; they must go before the calls of
    // DrawLines are counted.
    program.calls.clear();
    r.DrawLines(&program);
    s = snapshotState();
    EXPECT_FALSE(s.blend);
    EXPECT_FALSE(s.cull);
    EXPECT_TRUE(s.depthTest);
    EXPECT_FALSE(s.offsetFill);
    EXPECT_EQ(s.polygonMode[0], GL_LINE);
    EXPECT_EQ(s.lineWidth, 5.0f) << "the outline is drawn last";
    ASSERT_EQ(program.calls.size(), 2u);
    // One colour call per chunk, in drawing order: the green mesh of width 2, then the black
    // outline of width 5.
    EXPECT_EQ(program.calls[0].colour, QColor(Qt::green));
    EXPECT_EQ(program.calls[1].colour, QColor(Qt::black));

    r.Clear();
    EXPECT_FALSE(r.hasFaces() || r.hasLines());
    program.calls.clear();
    setAdversarialState();
    // Taken after the state is spoiled, so equality means that the two empty draws left every
    // recorded setting alone.
    const GLStateSnapshot before = snapshotState();
    r.DrawSolids(&program);
    r.DrawLines(&program);
    EXPECT_TRUE(program.calls.empty());
    EXPECT_TRUE(snapshotState() == before) << "nothing drawn, nothing set";
}

TEST_F(IsosurfaceRendererTest, ThePlaneIsDrawnOpaque)
{
    Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::build(gl);
    ASSERT_TRUE(library && library->isComplete());
    Zp5d::CPassThroughShaderProgram* program = library->passThrough();
    program->bind();
    // With identity matrices the model coordinates are clip coordinates, which is what lets the
    // pixels below be worked out by hand.
    program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, QMatrix4x4());
    program->setUniformMat4(Zp5d::UniformModelViewMatrix, QMatrix4x4());
    program->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
    CRenderIsosurfaces r(gl);
    // Alpha 40 would give a pale blue over white if blending were on; full blue shows that alpha
    // has no effect.
    r.AddSolid(plane.get(), QColor(0, 0, 255, 40), Qt::black, 4);
    clear(Qt::white);
    setAdversarialState();
    r.DrawSolids(program);
    // The plane z = 0.4 spans x, y in [0, 1]: the upper right quarter in clip space.
    EXPECT_EQ(readPixel(3 * kSize / 4, 3 * kSize / 4).rgb(), QColor(Qt::blue).rgb()) << "blending is off";
    // A quarter of the way across and up is (-0.5, -0.5) in clip space, outside the plane, so the
    // background stays. The pixel at three quarters is (0.5, 0.5), inside it.
    EXPECT_EQ(readPixel(kSize / 4, kSize / 4).rgb(), QColor(Qt::white).rgb());
    Zp5d::ShaderLibrary::destroy();
}

} // namespace
