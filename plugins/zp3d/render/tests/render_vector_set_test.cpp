// The vector-set renderer: batches and runs per draw mode, region filtering
// without resampling, the draw state, and palettes outside the table.

#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/render_vector_set.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/scene.h>

#include <framework/settings/settings.h>

#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// An inert host: it has no journal, its refresh and refinement callbacks do nothing, and
// normalization is off.
class Host : public SceneHost {
public:
    Zp5d::Journal::CJournal* journal() const override { return nullptr; }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
};

// Counts sampler runs across the whole process, so SetUp sets it back to 0 before each test.
int g_calls = 0;
// Counts the call, then hands it on to the real sampler. The arrows stay real while a test can
// tell a rebuild that sampled again from one that only filtered.
void counting(VolumeVectorSamples& samples, const GDBStructure& geometry, const GDBVectorImpurity& quantity,
              const std::vector<Point3d>& positions, double cell)
{
    ++g_calls;
    sampleVolumeVectors(samples, geometry, quantity, positions, cell);
}

// Builds a scene around a cube with two regions and one vector quantity, with the counting sampler
// in place. The sampler is set through a global hook, so TearDown must put the earlier one back or
// later tests would run through this counter.
struct VectorSetRendererTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the scene would be built on a failed context.
        if (HasFatalFailure())
            return;
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installVectorSetObjects();
        previous = setVectorSampler(counting);
        g_calls = 0;
        Fixtures::CubeOptions o;
        o.twoRegions = true;
        // The constant z component of 0.5 keeps this vector from being zero at any point, so no
        // sample gives a collapsed arrow.
        o.vectors.push_back({"E", [](double x, double y, double, double* v) {
                                 v[0] = 1.0 + x;
                                 v[1] = y;
                                 v[2] = 0.5;
                             }});
        scene.reset(new Scene(&host));
        structure = new CObjectStruct(scene.get(), Fixtures::gdbCube(o).release(), nullptr);
    }
    void TearDown() override
    {
        // The scene goes first, while the counting sampler is still installed and before the base
        // class tears down its own part.
        scene.reset();
        setVectorSampler(previous);
        GlTestContext::TearDown();
    }
    // Lists the regions material by material. The hiding test relies on this order when it picks
    // regions 0 and 1 by index.
    std::vector<CObjectRegion*> regions()
    {
        std::vector<CObjectRegion*> list;
        for (CObjectMaterial* m : structure->materials())
            list.insert(list.end(), m->regions().begin(), m->regions().end());
        return list;
    }
    // Samples quantity 0 on an nx by ny by nz grid over both regions. Each grid point ends up as
    // one arrow: 3 x 1 x 1 gives 3 runs, 4 x 2 x 2 gives 16.
    CVectorSetObject* make(int nx, int ny, int nz, double radius, double length)
    {
        QKor::Error::Status status;
        structure->setVectorSet(status, 0, nx, ny, nz, regions(), radius, length);
        return static_cast<CVectorSetObject*>(structure->vectorSet());
    }

    Host host;
    std::unique_ptr<Scene> scene;
    CObjectStruct* structure = nullptr;
    VectorSampler previous = nullptr;
};

} // namespace

TEST_F(VectorSetRendererTest, LineArrowsInTheFixedColour)
{
    CVectorSetObject* set = make(3, 1, 1, 100, 100);
    set->SetPaletteType(kVectorFixedPalette);
    set->SetFixedColor(QColor(12, 34, 56));
    set->SetLineWidth(3);
    CRenderVectorSet r(gl);
    r.BuildLines(set);
    ASSERT_EQ(r.batches().size(), 1u);
    const GlyphBatch& batch = *r.batches()[0];
    ASSERT_EQ(batch.runs.size(), 3u);
    for (const GlyphRun& run : batch.runs) {
        EXPECT_EQ(run.vertexCount, 6);
        EXPECT_EQ(run.colour, QColor(12, 34, 56));
    }
    // Three arrows of 6 vertices make 18, at 12 bytes each for three floats.
    EXPECT_EQ(readBuffer(const_cast<GlyphBatch&>(batch).vertexBuffer).size(), 18u * 12u);

    RecordingProgram program;
    // Upsets the GL state first, so the checks below hold only if DrawLines sets that state
    // itself.
    setAdversarialState();
    r.DrawLines(&program);
    const GLStateSnapshot s = snapshotState();
    EXPECT_FALSE(s.blend);
    EXPECT_TRUE(s.depthTest);
    EXPECT_EQ(s.lineWidth, 3.0f);
    EXPECT_EQ(program.calls.size(), 3u) << "one colour per run";

    r.Clear();
    EXPECT_TRUE(r.isEmpty());
}

TEST_F(VectorSetRendererTest, HidingARegionDropsItsArrowsWithoutResampling)
{
    CVectorSetObject* set = make(4, 1, 1, 100, 100);
    CRenderVectorSet r(gl);
    r.BuildLines(set);
    ASSERT_EQ(r.batches().size(), 1u);
    ASSERT_EQ(r.batches()[0]->runs.size(), 4u);
    // Taken after the first build, so the comparison below sees only sampling caused by the
    // rebuild.
    const int calls = g_calls;
    // The four samples lie at x = 0.125, 0.375, 0.625 and 0.875; region 1 holds the last two.
    regions()[1]->setHidden(true);
    r.Clear();
    r.BuildLines(set);
    ASSERT_EQ(r.batches().size(), 1u);
    EXPECT_EQ(r.batches()[0]->runs.size(), 2u) << "the samples at x = 0.125 and 0.375 are left";
    EXPECT_EQ(g_calls, calls);
    regions()[0]->setHidden(true);
    r.Clear();
    r.BuildLines(set);
    EXPECT_TRUE(r.isEmpty()) << "nothing visible, no batch";
}

TEST_F(VectorSetRendererTest, CylinderArrowsAndTheirState)
{
    CVectorSetObject* set = make(4, 2, 2, 100, 100);
    CRenderVectorSet r(gl);
    r.BuildCylinders(set);
    ASSERT_EQ(r.batches().size(), 1u);
    ASSERT_EQ(r.batches()[0]->runs.size(), 16u);
    // A shaft takes 270 vertices (disc 90, cylinder 180) and a head 180 (disc 90, cone 90). A
    // count of 450 thus also shows that every arrow is longer than its head.
    for (const GlyphRun& run : r.batches()[0]->runs)
        EXPECT_EQ(run.vertexCount, 450);
    RecordingProgram program;
    setAdversarialState();
    r.DrawCylinders(&program);
    const GLStateSnapshot s = snapshotState();
    EXPECT_FALSE(s.blend);
    EXPECT_FALSE(s.cull);
    EXPECT_TRUE(s.depthTest);
    EXPECT_FALSE(s.offsetFill);
    EXPECT_EQ(s.polygonMode[0], GL_FILL);

    // A palette type no table holds is drawn as Rainbow.
    set->SetPaletteType(42);
    // Colours are stored in the runs when they are built, so the new palette type shows only after
    // a rebuild.
    r.Clear();
    r.BuildCylinders(set);
    ASSERT_EQ(r.batches().size(), 1u);
    EXPECT_TRUE(r.batches()[0]->runs.front().colour.isValid());
    // A radius of 0 draws headless arrows with finite vertices.
    set->SetVectorRadius(0);
    r.Clear();
    r.BuildLines(set);
    ASSERT_EQ(r.batches().size(), 1u);
    CRenderVectorSet& mutableRenderer = r;
    // The check reads back what was uploaded. The vertices consist of floats alone, so a quarter
    // of the byte count is the number of values to test.
    const std::vector<char> bytes = readBuffer(mutableRenderer.batches()[0]->vertexBuffer);
    const float* f = reinterpret_cast<const float*>(bytes.data());
    for (size_t i = 0; i < bytes.size() / 4; ++i)
        EXPECT_TRUE(std::isfinite(f[i]));
}
