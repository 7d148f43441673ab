// Vector sampling. Each position must be sampled by the first cell that holds
// it and by no other, whatever grid the positions are filed in; positions
// outside every cell give no glyph; the longest glyph has the asked length;
// and only the volume sampling warns when everything it found is zero.
#include <zp3d/geometry/tests/hand_geometry.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/vector_sampling.h>
#include <zp3d/geometry/barycentric.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

std::vector<QKor::Error::Status>* g_reports = nullptr;
void collect(const QKor::Error::Status& status) { g_reports->push_back(status); }

const double kZZero[4] = {0, 0, 1, 0};

struct Sampling : ::testing::Test {
    HandGeometry hand;
    std::vector<QKor::Error::Status> reports;
    GeometryErrorSink previous = nullptr;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        g_reports = &reports;
        previous = setGeometryErrorSink(collect);
    }
    void TearDown() override { setGeometryErrorSink(previous); }

    // Two triangles over the square (0,0)-(2,2) sharing its diagonal, in
    // regions 0 and 1 (source regions 0 and 1), with the vector (x, y, 0)
    // at every corner, or zero.
    std::unique_ptr<GDBPlanarStruct> square(bool zero = false)
    {
        hand.region("a", 3);
        hand.region("b", 3);
        hand.quantity(8, "V X", false, 9);
        hand.quantity(9, "V Y", false, 240);
        hand.quantity(240, "V Z");
        std::unique_ptr<GDBPlanarStruct> p(new GDBPlanarStructVolumeMesh(*hand.g, kZZero, {1, 0, 0}, {0, 1, 0}));
        for (const Point3d& q : {Point3d{0, 0, 0}, Point3d{2, 0, 0}, Point3d{2, 2, 0}, Point3d{0, 2, 0}}) {
            GDBPlanarPoint* point = p->findOrAddPoint(q);
            for (int32_t r : {0, 1}) {
                auto* set = new GDBValueSet;
                set->region = r;
                set->values = zero ? std::vector<double>{0, 0, 0} : std::vector<double>{q.x, q.y, 0};
                point->addValueSet(set);
            }
        }
        p->addTriangle(0, 1, 2, 0);
        p->addTriangle(0, 2, 3, 1);
        p->buildRegions(*hand.g);
        p->collectRegionTriangles();
        return p;
    }
};

TEST_F(Sampling, PlaneSamplesTakeTheFirstTriangleAndScaleToTheLength)
{
    auto p = square();
    // On the shared diagonal, inside each triangle, and outside the square.
    const std::vector<std::pair<double, double>> positions = {{1, 1}, {1.5, 0.5}, {0.5, 1.5}, {3, 3}, {2, 2}};
    PlaneVectorSamples samples;
    samplePlaneVectors(samples, *p, *p->vectorQuantities[0], positions, 2.0, {0, 1});
    EXPECT_EQ(samples.positions, positions);
    ASSERT_EQ(samples.glyphs.size(), 4u);
    // Triangle 0 first: its positions in position order, then triangle 1's.
    EXPECT_EQ(samples.glyphs[0].u, 1.0);
    EXPECT_EQ(samples.glyphs[1].u, 1.5);
    EXPECT_EQ(samples.glyphs[2].u, 2.0);
    EXPECT_EQ(samples.glyphs[3].u, 0.5);
    EXPECT_DOUBLE_EQ(samples.minimum, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(samples.maximum, std::sqrt(8.0));
    // The longest glyph (at (2, 2)) has the length; the colour runs from 0 to 1.
    EXPECT_DOUBLE_EQ(std::hypot(samples.glyphs[2].vector[0], samples.glyphs[2].vector[1]), 2.0);
    EXPECT_FLOAT_EQ(samples.glyphs[2].colourParameter, 1.0f);
    EXPECT_FLOAT_EQ(samples.glyphs[0].colourParameter, 0.0f);

    // Only the selected regions are sampled; the second triangle takes the diagonal then.
    PlaneVectorSamples second;
    samplePlaneVectors(second, *p, *p->vectorQuantities[0], positions, 2.0, {1});
    ASSERT_EQ(second.glyphs.size(), 3u);
    EXPECT_EQ(second.glyphs[0].u, 1.0);
    EXPECT_EQ(second.glyphs[1].u, 0.5);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Sampling, EqualMagnitudesAndZeroFields)
{
    auto p = square(true);
    PlaneVectorSamples zero;
    samplePlaneVectors(zero, *p, *p->vectorQuantities[0], {{1.5, 0.5}}, 3.0, {0, 1});
    ASSERT_EQ(zero.glyphs.size(), 1u); // kept: the slice decides what an all-zero plane field means
    EXPECT_EQ(zero.maximum, 0.0);
    EXPECT_TRUE(reports.empty());
    // Nothing found: minimum 0, maximum 1.
    PlaneVectorSamples none;
    samplePlaneVectors(none, *p, *p->vectorQuantities[0], {{7, 7}}, 3.0, {0, 1});
    EXPECT_TRUE(none.glyphs.empty());
    EXPECT_EQ(none.minimum, 0.0);
    EXPECT_EQ(none.maximum, 1.0);

    // The cube2 velocity is (1, 2, 3) everywhere: every glyph has the length
    // and colour 1. A volume field of zeros is reported once and dropped.
    Zp5d::Settings::createAll();
    auto s = Fixtures::cube2();
    GDBStructure* built = nullptr;
    ASSERT_EQ(GDBStructure::createFromStructure("cube2.str", *s, nullptr, &built).kind(), 8);
    std::unique_ptr<GDBStructure> g(built);
    const GDBVectorImpurity& velocity = *g->vectorImpurities[0];
    VolumeVectorSamples volume;
    sampleVolumeVectors(volume, *g, velocity, {{0.5, 0.5, 0.5}, {0.2, 0.7, 1.5}, {5, 5, 5}}, 0.25);
    ASSERT_EQ(volume.glyphs.size(), 2u);
    EXPECT_EQ(volume.length, 0.25);
    for (const VolumeVectorGlyph& glyph : volume.glyphs) {
        EXPECT_NEAR(std::sqrt(glyph.vector[0] * glyph.vector[0] + glyph.vector[1] * glyph.vector[1] +
                              glyph.vector[2] * glyph.vector[2]),
                    0.25, 1e-12);
        EXPECT_FLOAT_EQ(glyph.colourParameter, 1.0f);
    }
    EXPECT_EQ(volume.glyphs[0].region, 0);
    EXPECT_EQ(volume.glyphs[1].region, 1);
    EXPECT_TRUE(reports.empty());

    GDBVectorImpurity potential = velocity;
    potential.xIndex = potential.yIndex = potential.zIndex = 99; // reads as zeros
    VolumeVectorSamples zeros;
    sampleVolumeVectors(zeros, *g, potential, {{0.5, 0.5, 0.5}, {0.2, 0.7, 1.5}}, 0.25);
    EXPECT_TRUE(zeros.glyphs.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code(), 14);
    EXPECT_STREQ(reports[0].title(), "No Vectors Extracted");
    // Nothing found at all: no warning.
    VolumeVectorSamples outside;
    sampleVolumeVectors(outside, *g, potential, {{9, 9, 9}}, 0.25);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Sampling, AVolumePositionIsSampledByTheFirstElementThatHoldsIt)
{
    // Random positions in a cube of tetrahedra, many on shared faces and
    // edges: the grid must give the answer of trying every element in turn.
    auto s = Fixtures::tetcube(3, true);
    GDBStructure* built = nullptr;
    ASSERT_EQ(GDBStructure::createFromStructure("tetcube.str", *s, nullptr, &built).kind(), 8);
    std::unique_ptr<GDBStructure> g(built);
    GDBVectorImpurity q;
    q.xIndex = 0;
    q.yIndex = 1;
    q.zIndex = 1;
    std::mt19937 random(3);
    std::vector<Point3d> positions;
    for (int k = 0; k < 400; ++k) {
        const double grid[3] = {double(random() % 7) / 2, double(random() % 7) / 2, double(random() % 13) / 4};
        const bool snapped = random() % 2;
        positions.push_back({snapped ? grid[0] : 3.2 * (random() % 1000) / 1000 - 0.1,
                             snapped ? grid[1] : 3.2 * (random() % 1000) / 1000 - 0.1, grid[2]});
    }
    VolumeVectorSamples samples;
    sampleVolumeVectors(samples, *g, q, positions, 1.0);

    // Every element tried for every position, in element order.
    std::vector<std::pair<int32_t, size_t>> expected; // (element, position) per glyph, in glyph order
    std::vector<uint8_t> found(positions.size(), 0);
    for (const GDBElement* e : g->elements) {
        Point3d lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (int i = 0; i < 4; ++i) {
            const Point3d& p = g->nodes[size_t(e->node(i))]->position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        for (size_t k = 0; k < positions.size(); ++k) {
            const Point3d& x = positions[k];
            if (found[k] || x.x < lo.x || x.x > hi.x || x.y < lo.y || x.y > hi.y || x.z < lo.z || x.z > hi.z)
                continue;
            double w[4];
            if (tetrahedronBarycentric(w, g->nodes[size_t(e->node(0))]->position, g->nodes[size_t(e->node(1))]->position,
                                       g->nodes[size_t(e->node(2))]->position, g->nodes[size_t(e->node(3))]->position,
                                       x)) {
                expected.push_back({e->id(), k});
                found[k] = 1;
            }
        }
    }
    ASSERT_EQ(samples.glyphs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(samples.glyphs[i].position, positions[expected[i].second]) << i;
    EXPECT_GT(expected.size(), 300u);
}

} // namespace
