// The slice's vector arrows: line arrows sized by their length alone, solid
// arrows by the radius, and which of the two models a draw mode fills.

#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/slice_vectors.h>

#include <zp3d/objects/object_vector_set.h>
#include <zp3d/slice/slice_vector_field.h>

#include <framework/settings/settings.h>

#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// The magnitude is fixed at 1 and the region at 0, so only position and vector differ between
// samples.
VectorSample sample(double x, double y, double z, double vx, double vy, double vz)
{
    return VectorSample{{x, y, z}, {vx, vy, vz}, 1.0f, 0};
}

void expectNear(const LineGlyphVertex& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

} // namespace

TEST(SliceArrowsTest, LineArrowsFromTheirLength)
{
    std::vector<LineGlyphVertex> v;
    std::vector<GlyphRun> runs;
    // Length setting 100: k = 0.6, so (3, 4, 0) becomes 3 long.
    BuildSliceLineArrows({sample(1, 1, 1, 3, 4, 0), sample(2, 2, 2, 0, 0, 0)}, {Qt::red}, 100 * 0.006f, v, runs);
    // The zero vector is not skipped: it gets its own 6 vertices and its own run.
    ASSERT_EQ(v.size(), 12u);
    ASSERT_EQ(runs.size(), 2u);
    // The direction is (0.6, 0.8) and half the length is 1.5, which puts tail and tip 0.9 and 1.2
    // to either side of the sample.
    expectNear(v[0], 1 - 0.9, 1 - 1.2, 1);
    expectNear(v[1], 1 + 0.9, 1 + 1.2, 1);
    // Each barb ends 0.9 back along the shaft and 0.9 aside.
    for (int i : {3, 5}) {
        // Projects the way from barb end to tip onto the shaft direction. The barb ends are
        // vertices 3 and 5 here, whereas BuildLineArrows puts them at 2 and 4.
        const double back = ((v[1].x - v[size_t(i)].x) * 0.6 + (v[1].y - v[size_t(i)].y) * 0.8);
        EXPECT_NEAR(back, 0.9, 1e-5);
        const double dx = v[1].x - v[size_t(i)].x, dy = v[1].y - v[size_t(i)].y, dz = v[1].z - v[size_t(i)].z;
        // 0.9 back and 0.9 aside at a right angle make a barb 0.9 times the root of 2 long.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.9 * std::sqrt(2.0), 1e-5);
    }
    for (size_t i = 6; i < 12; ++i)
        expectNear(v[i], 2, 2, 2);

    std::vector<SolidGlyphVertex> s;
    runs.clear();
    // With a radius of 0.1 the head is 0.45 long. The vector of length 10 leaves room for a shaft
    // (450 vertices); the one of length 0.1 does not (180), so the total is 630.
    BuildSliceCylinderArrows({sample(0, 0, 0, 0, 0, 10), sample(0, 0, 0, 0, 0, 0.1)}, {Qt::red}, 0.1f, 1.0f, s, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].vertexCount, 450);
    EXPECT_EQ(runs[1].vertexCount, 180) << "shorter than 4.5 radii: all head";
    EXPECT_EQ(s.size(), 630u);
}

struct SliceVectorModels : GlTestContext {};

TEST_F(SliceVectorModels, DrawModeChoosesTheModel)
{
    Zp5d::Settings::createAll();
    // Mode 0 must fill the line model alone and mode 1 the cylinder model alone.
    for (int mode : {0, 1}) {
        SliceVectorField field(nullptr, nullptr, 0, 1, 2, 2, "E", kVectorFixedPalette, QColor(1, 2, 3), 2, 100, 100,
                               mode, {});
        // Only the number of plane samples is set; the positions and vectors are given in the
        // volume samples below, in equal number.
        field.planeSamples.glyphs.resize(2);
        VolumeVectorGlyph g;
        g.position = {0.5, 0.5, 0.5};
        g.vector[0] = 1.0;
        g.colourParameter = 0.3f;
        field.volumeSamples.glyphs = {g, g};
        CVectorsLineModel lines(gl);
        CVectorsCylinderModel cylinders(gl);
        BuildSliceVectors(&field, lines, cylinders);
        EXPECT_EQ(lines.isEmpty(), mode != 0);
        EXPECT_EQ(cylinders.isEmpty(), mode == 0);
        const auto& batches = mode == 0 ? lines.batches() : cylinders.batches();
        ASSERT_EQ(batches.size(), 1u);
        ASSERT_EQ(batches[0]->runs.size(), 2u);
        EXPECT_EQ(batches[0]->runs[0].colour, QColor(1, 2, 3)) << "palette 7: the fixed colour";
        if (mode == 0) {
            EXPECT_EQ(batches[0]->lineWidth, 2.0f);
        }

        // The volume samples keep their two glyphs, so an empty result here comes from the plane
        // samples alone.
        field.planeSamples.glyphs.clear();
        // Fresh models, since the first pair already holds batches that would hide the result.
        CVectorsLineModel noLines(gl);
        CVectorsCylinderModel noCylinders(gl);
        BuildSliceVectors(&field, noLines, noCylinders);
        EXPECT_TRUE(noLines.isEmpty() && noCylinders.isEmpty()) << "no samples in the plane, no arrows";
    }
}
