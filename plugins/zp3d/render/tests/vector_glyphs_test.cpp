// Glyph geometry: the placement frame, transformed unit meshes, palette
// colours, line and solid arrows (counts, short and zero vectors, a radius of
// 0) and the wire sphere.

#include <zp3d/render/vector_glyphs.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;

namespace {

QVector3D frameDirection(const double d[3])
{
    const double origin[3] = {1.5, -2.0, 3.25};
    const QMatrix4x4 m = GlyphFrame(origin, d);
    return m.map(QVector3D(0, 0, 1)) - m.map(QVector3D(0, 0, 0));
}

VectorSample sample(double x, double y, double z, double vx, double vy, double vz, float magnitude = 1.0f,
                    int region = 0)
{
    return VectorSample{{x, y, z}, {vx, vy, vz}, magnitude, region};
}

} // namespace

TEST(GlyphFrameTest, MapsPlusZOntoTheDirection)
{
    const double s = 1.0 / std::sqrt(14.0);
    const double cases[][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {s, -2 * s, 3 * s}, {-s, 3 * s, -2 * s}};
    for (const auto& d : cases) {
        const QVector3D got = frameDirection(d);
        EXPECT_NEAR(got.x(), d[0], 1e-6);
        EXPECT_NEAR(got.y(), d[1], 1e-6);
        EXPECT_NEAR(got.z(), d[2], 1e-6);
    }
    // +Z is not rotated at all; -Z is turned about y, so x flips too.
    const double origin[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    EXPECT_EQ(GlyphFrame(origin, up), QMatrix4x4());
    const QVector3D x = GlyphFrame(origin, down).map(QVector3D(1, 0, 0));
    EXPECT_NEAR(x.x(), -1.0, 1e-6);
    EXPECT_NEAR(x.y(), 0.0, 1e-6);
}

TEST(GlyphMeshTest, NormalsIgnoreTranslationAndMeshesHaveTheirSizes)
{
    EXPECT_EQ(UnitDiscMesh().size(), 90u);
    EXPECT_EQ(UnitCylinderMesh().size(), 180u);
    EXPECT_EQ(UnitConeMesh().size(), 90u);
    QMatrix4x4 m;
    m.translate(10, 20, 30);
    std::vector<SolidGlyphVertex> out;
    AppendTransformedMesh(UnitDiscMesh(), m, out);
    ASSERT_EQ(out.size(), 90u);
    for (const SolidGlyphVertex& v : out) {
        EXPECT_FLOAT_EQ(v.z, 30.0f);
        EXPECT_FLOAT_EQ(v.nx, 0.0f);
        EXPECT_FLOAT_EQ(v.ny, 0.0f);
        EXPECT_FLOAT_EQ(v.nz, 1.0f);
    }
    for (const UnitMeshVertex& v : UnitConeMesh())
        EXPECT_GT(v.nz, 0.0f) << "cone normals point outward and up";
}

TEST(PaletteColorAtTest, Table)
{
    const QColor blue(0, 0, 255, 128), red(255, 0, 0, 77);
    EXPECT_EQ(PaletteColorAt({blue, red}, 1.0f), red) << "the last colour with its alpha";
    EXPECT_EQ(PaletteColorAt({blue, red}, 0.0f).rgb(), QColor(0, 0, 255).rgb());
    const QColor quarter = PaletteColorAt({QColor(0, 0, 0), QColor(255, 255, 255)}, 0.25f);
    // QColor keeps 16 bits per channel.
    EXPECT_NEAR(quarter.redF(), 0.25, 1e-4);
    EXPECT_EQ(quarter.alpha(), 255);
    const QColor mix = PaletteColorAt({blue, red}, 0.25f);
    EXPECT_NEAR(mix.redF(), 0.25, 1e-4);
    EXPECT_NEAR(mix.blueF(), 0.75, 1e-4);
    EXPECT_EQ(mix.alpha(), 255);
    EXPECT_EQ(PaletteColorAt({blue}, 0.6f), blue) << "one colour for every magnitude";
}

TEST(ArrowTest, LineArrows)
{
    const float s = 0.1f;
    std::vector<VectorSample> samples = {
        sample(1, 2, 3, 0, 0, 0),          // zero vector
        sample(0, 0, 0, 0.4, 0, 0),        // short: h = 0.2 < 4.5 s
        sample(0, 0, 0, 0, 4, 0),          // long
        sample(5, 5, 5, 1, 0, 0, 0.5f, 7), // region not listed
    };
    std::vector<LineGlyphVertex> v;
    std::vector<GlyphRun> runs;
    BuildLineArrows(samples, {0}, {Qt::red}, s, 1.0f, v, runs);
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_EQ(v.size(), 18u);
    for (const GlyphRun& r : runs) {
        EXPECT_EQ(r.vertexCount, 6);
        EXPECT_EQ(r.colour, QColor(Qt::red));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[size_t(i)].x, 1.0f);
        EXPECT_FLOAT_EQ(v[size_t(i)].y, 2.0f);
        EXPECT_FLOAT_EQ(v[size_t(i)].z, 3.0f);
    }
    // Short arrow: the head takes its whole front half (k = h), its barbs
    // start at the sample, two thirds of k aside.
    EXPECT_NEAR(v[6].x, -0.2, 1e-6);
    EXPECT_NEAR(v[7].x, 0.2, 1e-6);
    EXPECT_NEAR(v[8].x, 0.0, 1e-6);
    EXPECT_NEAR(std::hypot(v[8].y, v[8].z), 0.2 * 2 / 3, 1e-6);
    // Long arrow along y: tail and tip at -2 and 2, barbs 0.45 back and 0.3 aside.
    EXPECT_NEAR(v[12].y, -2.0, 1e-6);
    EXPECT_NEAR(v[13].y, 2.0, 1e-6);
    EXPECT_NEAR(v[14].y, 2.0 - 0.45, 1e-6);
    EXPECT_NEAR(std::hypot(v[14].x, v[14].z), 0.3, 1e-6);

    // A radius of 0 gives headless arrows, never NaN.
    v.clear();
    runs.clear();
    BuildLineArrows(samples, {0}, {Qt::red}, 0.0f, 1.0f, v, runs);
    for (const LineGlyphVertex& p : v)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST(ArrowTest, CylinderArrows)
{
    const float s = 0.1f;
    std::vector<VectorSample> samples = {
        sample(1, 2, 3, 0, 0, 0),   // zero: head only, collapsed
        sample(0, 0, 0, 0, 0, 0.3), // shorter than 4.5 s: no shaft
        sample(0, 0, 0, 0, 0, 2),   // with a shaft
        sample(0, 0, 0, 0, 0, -2),  // pointing down
    };
    std::vector<SolidGlyphVertex> v;
    std::vector<GlyphRun> runs;
    BuildCylinderArrows(samples, {0}, {Qt::red, Qt::blue}, s, 1.0f, v, runs);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].vertexCount, 180);
    EXPECT_EQ(runs[1].vertexCount, 180);
    EXPECT_EQ(runs[2].vertexCount, 450);
    EXPECT_EQ(runs[3].vertexCount, 450);
    size_t total = 0;
    for (const GlyphRun& r : runs)
        total += size_t(r.vertexCount);
    EXPECT_EQ(total, v.size());
    for (int i = 0; i < 180; ++i) {
        EXPECT_FLOAT_EQ(v[size_t(i)].x, 1.0f);
        EXPECT_FLOAT_EQ(v[size_t(i)].z, 3.0f);
    }
    // The arrow with a shaft spans z from -1 to 1.
    float low = 1e9f, high = -1e9f;
    for (size_t i = 360; i < 810; ++i) {
        low = std::min(low, v[i].z);
        high = std::max(high, v[i].z);
    }
    EXPECT_NEAR(low, -1.0, 1e-6);
    EXPECT_NEAR(high, 1.0, 1e-6);

    v.clear();
    runs.clear();
    BuildCylinderArrows(samples, {0}, {Qt::red}, 0.0f, 1.0f, v, runs);
    for (const SolidGlyphVertex& p : v)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.nx));
}

TEST(WireSphereTest, FourHundredVerticesOnTheSphere)
{
    std::vector<LineGlyphVertex> v;
    BuildWireSphere(2.0f, v);
    ASSERT_EQ(v.size(), 400u);
    for (const LineGlyphVertex& p : v)
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0, 1e-5);
    EXPECT_FLOAT_EQ(v[0].z, 2.0f) << "the north pole first";
}
