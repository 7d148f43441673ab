// Stepped contour bands: how a triangle and a segment are cut at the level
// crossings (the band lists, the fans, the isoline rule), and the analytic
// check on a cube coloured by f = x: band areas and isoline lengths.
#include <zp3d/render/tests/gl_test_context.h>
#include <zp3d/render/fixed_scale_legend.h>

#include <zp3d/render/region_stepped.h>
#include <zp3d/render/render_region.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <cmath>
#include <map>

using namespace Zp3d;
using namespace Zp3d::StepBands;
using namespace Zp3d::Testing;

namespace {

// One colour per band for the legends with four levels. The cube test also uses their rgb values
// as map keys, so the four must stay distinct.
const std::vector<QColor> kFour = {Qt::blue, Qt::green, Qt::yellow, Qt::red};

// Nodes are built through the scale, so the band follows from the legend and the value and no test
// sets it by hand.
StepNode at(const BandScale& scale, double x, double y, double value)
{
    return scale.node({x, y, 0.0}, value);
}

TEST(StepBands, ATriangleWithBandsZeroOneZero)
{
    FixedScaleLegend legend({0.0, 1.0}, {Qt::blue, Qt::red});
    const BandScale scale(legend, false, 0);
    // 2.0 lies above the highest level, 1.0, and still belongs to band 1: the top band has no
    // upper end. 0.5 falls back to band 0, so edges 0 and 1 cross the level and the edge from
    // (0,1) to (0,0) does not.
    const StepNode corners[3] = {at(scale, 0, 0, 0.0), at(scale, 1, 0, 2.0), at(scale, 0, 1, 0.5)};
    ASSERT_EQ(corners[1].band, 1);
    std::vector<std::vector<BandPoint>> lists(2);
    splitTriangle(scale, corners, lists);
    // The walk adds points edge by edge, which is why a corner shows up twice. Band 0 gets (0,0)
    // and a crossing from edge 0, a crossing and (0,1) from edge 1, then (0,1) and (0,0) from the
    // last edge.
    ASSERT_EQ(lists[0].size(), 6u) << "both band-0 corners twice and two crossings";
    ASSERT_EQ(lists[1].size(), 4u) << "the band-1 corner twice and the same two crossings";
    // The crossing of level 1 on edge 0 lies halfway from (0,0) to (1,0);
    // on edge 1 from value 2 down to 0.5 it lies two thirds along.
    EXPECT_DOUBLE_EQ(lists[0][1].position.x, 0.5);
    EXPECT_FALSE(lists[0][1].isNode);
    EXPECT_NEAR(lists[0][2].position.x, 1.0 - 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(lists[0][2].position.y, 2.0 / 3.0, 1e-12);
    std::vector<Point3d> isolines;
    // isolinePieces appends, so both bands share one vector: points 0 and 1 come from band 0,
    // points 2 and 3 from band 1.
    isolinePieces(lists[0], isolines);
    isolinePieces(lists[1], isolines);
    ASSERT_EQ(isolines.size(), 4u) << "one piece, added once from each band";
    // The sum of x over the two ends, 1/2 + 1/3 in each band, does not depend on which end comes
    // first, so the check holds even if the bands run along the piece in opposite directions.
    EXPECT_DOUBLE_EQ(isolines[0].x + isolines[1].x, isolines[2].x + isolines[3].x);
}

TEST(StepBands, AnEdgeAcrossFourBandsAndBackwards)
{
    FixedScaleLegend legend({0.0, 1.0, 2.0, 3.0}, kFour);
    const BandScale scale(legend, false, 0);
    std::vector<std::vector<BandPoint>> lists(4);
    // Values and x both run from 0 to 4, so each crossing sits at an x equal to its level.
    walkEdge(scale, at(scale, 0, 0, 0.0), at(scale, 4, 0, 4.0), 0, true, lists);
    // Band 0: the first end and the level-1 crossing; bands 1 and 2: two
    // crossings each; band 3: the level-3 crossing and the second end.
    ASSERT_EQ(lists[0].size(), 2u);
    ASSERT_EQ(lists[1].size(), 2u);
    ASSERT_EQ(lists[2].size(), 2u);
    ASSERT_EQ(lists[3].size(), 2u);
    EXPECT_DOUBLE_EQ(lists[0][1].position.x, 1.0);
    EXPECT_DOUBLE_EQ(lists[1][0].position.x, 1.0);
    EXPECT_DOUBLE_EQ(lists[1][1].position.x, 2.0);
    EXPECT_DOUBLE_EQ(lists[2][1].position.x, 3.0);
    EXPECT_DOUBLE_EQ(lists[3][0].position.x, 3.0);
    EXPECT_TRUE(lists[3][1].isNode);

    // walkEdge adds to the lists it is given; points left from the first walk would spoil the
    // counts below.
    for (auto& l : lists)
        l.clear();
    // Here x = 2 * (2.5 - value): level 2 is met at x = 1 and level 1 at x = 3, with band 1 in
    // between. Band 3 begins at 3.0, above the start value, and stays empty.
    walkEdge(scale, at(scale, 0, 0, 2.5), at(scale, 5, 0, 0.0), 1, true, lists);
    EXPECT_TRUE(lists[3].empty());
    ASSERT_EQ(lists[2].size(), 2u);
    EXPECT_DOUBLE_EQ(lists[2][1].position.x, 1.0) << "level 2 from 2.5 down to 0 over 5";
    ASSERT_EQ(lists[1].size(), 2u);
    EXPECT_DOUBLE_EQ(lists[1][1].position.x, 3.0);
    EXPECT_EQ(lists[0].size(), 2u);
}

TEST(StepBands, FacesClampTheCrossingWhileLinesExtrapolate)
{
    // A legend at odds with its levels: value 5 lands in band 0, 6 in band 1
    // while level 1 is 10, so t = 5 along the edge.
    struct OddLegend : FixedScaleLegend {
        OddLegend() : FixedScaleLegend({0.0, 10.0}, {Qt::blue, Qt::red}) {}
        // The band comes from this index while crossing() works with the levels, so overriding it
        // alone makes the two disagree.
        int colorIndexAt(double v, int) const override { return v > 5.5 ? 1 : 0; }
    } legend;
    const BandScale scale(legend, false, 0);
    const StepNode p = at(scale, 0, 0, 5.0);
    const StepNode q = at(scale, 1, 0, 6.0);
    // The last argument chooses the rule. With t = (10 - 5) / (6 - 5) = 5, true holds t at 1,
    // which keeps the point on the edge at q; false leaves t at 5, beyond q.
    EXPECT_DOUBLE_EQ(scale.crossing(p, q, 1, true).x, 1.0);
    EXPECT_DOUBLE_EQ(scale.crossing(p, q, 1, false).x, 5.0);
    EXPECT_DOUBLE_EQ(scale.level(7), 0.0) << "a missing level counts as 0";
    // Equal end values make the divisor of t zero; the expected answer is then the first end, p.
    const StepNode same = at(scale, 1, 0, 5.0);
    EXPECT_DOUBLE_EQ(scale.crossing(p, same, 1, false).x, 0.0) << "no division by zero";
}

// The contour colour and the contour switch come from settings shared by the whole process.
// Resetting them before and after each test keeps a switch turned off in one test from reaching
// the next.
struct SteppedRegionTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override
    {
        Zp5d::Settings::resetAll();
        GlTestContext::TearDown();
    }

    // Reads a chunk back from its GL buffers and expands the indices into drawing order, so
    // callers can take the result three by three as triangles or two by two as segments. Vertex
    // has to be the type the chunk was filled with, since the count is the buffer's bytes divided
    // by its size.
    template <class Vertex>
    std::vector<Vertex> sequence(ModelChunk& chunk)
    {
        const std::vector<char> bytes = readBuffer(chunk.vertexBuffer);
        const std::vector<char> idx = readBuffer(chunk.indexBuffer);
        std::vector<Vertex> unique(bytes.size() / sizeof(Vertex));
        std::memcpy(unique.data(), bytes.data(), unique.size() * sizeof(Vertex));
        std::vector<uint32_t> indices(idx.size() / 4);
        std::memcpy(indices.data(), idx.data(), idx.size());
        std::vector<Vertex> out;
        for (uint32_t i : indices)
            out.push_back(unique[i]);
        return out;
    }

    // One triangle (0,0) (1,0) (0,1) with the values given.
    static std::unique_ptr<GDBStructure> triangle(double a, double b, double c)
    {
        auto g = std::make_unique<GDBStructure>();
        for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0, 1, 0}})
            g->addNode(p);
        // The single impurity has index 0, the one the tests pass to the renderer; each node's
        // value set holds one value at that index.
        g->impurities.push_back(new GDBImpurity(0, 100, "F", "", false, -1));
        // The tests find this region as g->regions.front(), so it is the constructor, given g,
        // that enters it there.
        auto* region = new GDBRegion(g.get(), "r", 0, 1, false, 0);
        region->faceIds.push_back(g->addTriangleFace(0, 1, 2, 0, -1)->id());
        const double values[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            auto* set = new GDBValueSet;
            set->region = 0;
            set->values = {values[i]};
            g->nodes[size_t(i)]->valueSets.push_back(set);
        }
        return g;
    }
};

TEST_F(SteppedRegionTest, OneTriangleGivesFansAndAnIsolineTwice)
{
    auto g = triangle(0.0, 2.0, 0.5);
    FixedScaleLegend legend({0.0, 1.0}, {Qt::blue, Qt::red});
    CRenderRegion r(gl);
    r.addSteppedFaces(*g, *g->regions.front(), legend, 0, false);
    ASSERT_EQ(r.blendedSolid->chunks.size(), 1u);
    // A fan over n points has n - 2 triangles: lists of 6 and 4 points give 4 + 2 = 6 triangles,
    // or 18 indices. The doubled corners make some of them flat, with no area.
    EXPECT_EQ(r.blendedSolid->chunks[0]->indexCount, 18) << "four triangles in band 0, two in band 1";
    ASSERT_EQ(r.line->chunks.size(), 1u);
    EXPECT_EQ(r.line->chunks[0]->indexCount, 4) << "the one isoline piece, twice";
    EXPECT_EQ(r.line->chunks[0]->colour, Zp5d::Settings::CProperties::instance()->contourColor().value());

    r.clearModels();
    Zp5d::Settings::CProperties::instance()->contourEnabled().setValue(false);
    // With true as the last argument the faces go to the transparent model, with alpha 0.2,
    // instead of to blendedSolid.
    r.addSteppedFaces(*g, *g->regions.front(), legend, 0, true);
    EXPECT_TRUE(r.line->isEmpty()) << "no isolines while contours lines are off";
    ASSERT_EQ(r.transparentBlendedSolid->chunks.size(), 1u);
    for (const VertexPNC& v : sequence<VertexPNC>(*r.transparentBlendedSolid->chunks[0]))
        EXPECT_NEAR(v.a, 0.2f, 1.0f / 255);

    // A palette without colours adds nothing.
    FixedScaleLegend empty({0.0, 1.0}, {});
    CRenderRegion e(gl);
    e.addSteppedFaces(*g, *g->regions.front(), empty, 0, false);
    e.addSteppedElementMesh(*g, *g->regions.front(), empty, 0);
    e.addSteppedNodePoints(*g, *g->regions.front(), empty, 0);
    for (int k = 0; k < kRegionModelCount; ++k)
        EXPECT_TRUE(e.modelOf(k)->isEmpty()) << k;
}

TEST_F(SteppedRegionTest, ASegmentFromBandTwoToZeroIsThreePieces)
{
    // One element edge from value 2.5 to value 0.
    GDBStructure g;
    g.addNode({0, 0, 0});
    g.addNode({5, 0, 0});
    g.impurities.push_back(new GDBImpurity(0, 100, "F", "", false, -1));
    auto* region = new GDBRegion(&g, "r", 0, 1, false, 0);
    region->elementEdges.push_back({0, 1});
    const double values[2] = {2.5, 0.0};
    for (int i = 0; i < 2; ++i) {
        auto* set = new GDBValueSet;
        set->region = 0;
        set->values = {values[i]};
        g.nodes[size_t(i)]->valueSets.push_back(set);
    }
    FixedScaleLegend legend({0.0, 1.0, 2.0}, {Qt::blue, Qt::green, Qt::red});
    CRenderRegion r(gl);
    r.addSteppedElementMesh(g, *region, legend, 0);
    ASSERT_EQ(r.blendedLine->chunks.size(), 1u);
    const std::vector<VertexPC> v = sequence<VertexPC>(*r.blendedLine->chunks[0]);
    ASSERT_EQ(v.size(), 6u);
    // Pieces in band order, lowest first: 3..5 in band 0, 1..3 in band 1, 0..1 in band 2.
    const float xs[6] = {3, 5, 1, 3, 0, 1};
    const QColor colours[3] = {Qt::blue, Qt::green, Qt::red};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[size_t(i)].x, xs[i]) << i;
        // Both ends of a piece carry the pure colour of its band. A crossing is stored once for
        // each band it separates, so no colour is blended across a level.
        EXPECT_EQ(QColor::fromRgbF(double(v[size_t(i)].r), double(v[size_t(i)].g), double(v[size_t(i)].b)),
                  colours[i / 2])
            << i;
    }
    region->elementIds.push_back(0); // the nodes of a region with elements come from its element edges
    r.addSteppedNodePoints(g, *region, legend, 0);
    ASSERT_EQ(r.contourPoint->chunks.size(), 1u);
    EXPECT_EQ(r.contourPoint->chunks[0]->indexCount, 2);
}

TEST_F(SteppedRegionTest, CubeBandAreasAndIsolinesOfFEqualsX)
{
    GDBStructure* raw = nullptr;
    GDBStructure::createFromStructure("/tmp/fixture.str", *Fixtures::tetcube(8, true, 0.125), nullptr, &raw);
    std::unique_ptr<GDBStructure> g(raw);
    ASSERT_TRUE(g);
    const int potential = g->impurityIndex("Potential", false);
    ASSERT_GE(potential, 0);
    const std::vector<double> levels = {0.0, 0.23, 0.51, 0.77};
    FixedScaleLegend legend(levels, kFour);
    CRenderRegion r(gl);
    r.addSteppedFaces(*g, *g->regions.front(), legend, potential, false);
    ASSERT_EQ(r.blendedSolid->chunks.size(), 1u);
    const std::vector<VertexPNC> t = sequence<VertexPNC>(*r.blendedSolid->chunks[0]);
    ASSERT_EQ(t.size() % 3, 0u);
    // Keying by colour at 8 bits a channel lets float colours read back from the buffer match
    // kFour exactly.
    std::map<QRgb, double> area;
    for (size_t i = 0; i < t.size(); i += 3) {
        const Point3d a{t[i].x, t[i].y, t[i].z};
        const Point3d b{t[i + 1].x, t[i + 1].y, t[i + 1].z};
        const Point3d c{t[i + 2].x, t[i + 2].y, t[i + 2].z};
        const Point3d n = Point3d::cross(Point3d::subtract(b, a), Point3d::subtract(c, a));
        const QRgb colour = QColor::fromRgbF(double(t[i].r), double(t[i].g), double(t[i].b)).rgb();
        area[colour] += 0.5 * std::sqrt(Point3d::dot(n, n));
    }
    // A band covers four side strips as wide as itself, and the first and last bands add a whole
    // end face: 4 * 0.23 + 1 = 1.92, 4 * 0.28 = 1.12, 4 * 0.26 = 1.04 and 4 * 0.23 + 1 = 1.92,
    // together 6, the surface of the unit cube.
    const double expected[4] = {1.92, 1.12, 1.04, 1.92};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(area[kFour[size_t(j)].rgb()], expected[j], 1e-5) << "band " << j;

    ASSERT_EQ(r.line->chunks.size(), 1u);
    const std::vector<VertexP> lines = sequence<VertexP>(*r.line->chunks[0]);
    double length = 0.0;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        length += std::hypot(lines[i + 1].x - lines[i].x, lines[i + 1].y - lines[i].y, lines[i + 1].z - lines[i].z);
        for (size_t k : {i, i + 1}) {
            const double x = lines[k].x;
            EXPECT_TRUE(std::fabs(x - 0.23) < 1e-6 || std::fabs(x - 0.51) < 1e-6 || std::fabs(x - 0.77) < 1e-6) << x;
        }
    }
    EXPECT_NEAR(length, 24.0, 1e-5) << "three loops of length 4, each twice";
}

} // namespace
