// The region builders' geometry on the cube of six tetrahedra and on small
// hand-made regions: faces as triangles with their normals, the three mesh
// modes, feature edges, node points, the mesh cylinder, and how contour
// colours find a node's value (a node without the face's region, the signed
// mapping of net doping, transparent vertices).
#include <zp3d/render/tests/gl_test_context.h>
#include <zp3d/render/fixed_scale_legend.h>

#include <zp3d/render/render_region.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <algorithm>
#include <set>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Takes over the raw pointer that createFromStructure hands out. It stays null if nothing was
// created, so the tests assert the result before using it.
std::unique_ptr<GDBStructure> geometryOf(std::unique_ptr<KDBStructure> s)
{
    GDBStructure* g = nullptr;
    GDBStructure::createFromStructure("/tmp/fixture.str", *s, nullptr, &g);
    return std::unique_ptr<GDBStructure>(g);
}

struct RegionGeometryTest : GlTestContext {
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

    // Reads a vertex buffer back and reinterprets its bytes. The caller must name the type the
    // builder wrote: VertexPN for plain faces, VertexP for lines and points, VertexPNC for
    // contoured faces. Another type would give a wrong count and mixed-up fields without an error.
    template <class Vertex>
    std::vector<Vertex> vertices(ModelChunk& chunk)
    {
        const std::vector<char> bytes = readBuffer(chunk.vertexBuffer);
        std::vector<Vertex> out(bytes.size() / sizeof(Vertex));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
        return out;
    }
    std::vector<uint32_t> indices(ModelChunk& chunk)
    {
        const std::vector<char> bytes = readBuffer(chunk.indexBuffer);
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }
    // The chunk's segments as sorted position pairs.
    std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> segments(ModelChunk& chunk)
    {
        const std::vector<VertexP> v = vertices<VertexP>(chunk);
        const std::vector<uint32_t> i = indices(chunk);
        std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> out;
        // Indices are taken two at a time, and the bound leaves out a last index without a
        // partner.
        for (size_t k = 0; k + 1 < i.size(); k += 2) {
            std::array<float, 3> a{v[i[k]].x, v[i[k]].y, v[i[k]].z}, b{v[i[k + 1]].x, v[i[k + 1]].y, v[i[k + 1]].z};
            // Putting the smaller point first makes the result independent of a segment's
            // direction, and the set drops repeats. The positions are compared exactly.
            out.insert(std::minmax(a, b));
        }
        return out;
    }
};

TEST_F(RegionGeometryTest, SourcesOfTheCubeOfSixTetrahedra)
{
    auto g = geometryOf(Fixtures::tetcube(1, true));
    ASSERT_TRUE(g);
    const GDBRegion& region = *g->regions.front();
    CRenderRegion r(gl);

    r.addSolidFaces(*g, region, Qt::red, false);
    ASSERT_EQ(r.solid->chunks.size(), 1u);
    // Six faces of two triangles give 12 triangles, or 36 indices. Corners are shared within a
    // face but not between faces, since a vertex carries one normal.
    EXPECT_EQ(r.solid->chunks[0]->indexCount, 36);
    EXPECT_EQ(vertices<VertexPN>(*r.solid->chunks[0]).size(), 24u) << "six faces of four corners each";
    // For a unit vector the absolute components add up to 1 just when it lies along an axis; a
    // slanted one gives more.
    for (const VertexPN& v : vertices<VertexPN>(*r.solid->chunks[0]))
        EXPECT_FLOAT_EQ(std::fabs(v.nx) + std::fabs(v.ny) + std::fabs(v.nz), 1.0f) << "axis-aligned face normals";

    r.addElementMesh(*g, region, Qt::black);
    ASSERT_EQ(r.line->chunks.size(), 1u);
    // The 19 edges are the cube's 12, a diagonal on each of the 6 faces and one diagonal through
    // the inside. The face mesh below lacks that inner one and has 18.
    EXPECT_EQ(r.line->chunks[0]->indexCount, 38) << "19 unique element edges";
    EXPECT_EQ(vertices<VertexP>(*r.line->chunks[0]).size(), 8u);
    EXPECT_EQ(r.line->chunks[0]->lineWidth, 1.0f) << "the mesh width preference";

    // Empties the line model, so that the face mesh below is chunk 0 and the feature edges,
    // appended after it, are chunk 1.
    r.clearModels();
    // The width is read when a chunk is built: the mesh above got 1, the next one gets 3.
    Zp5d::Settings::CProperties::instance()->meshWidth().setValue(3);
    r.addFaceMesh(*g, region, Qt::black);
    EXPECT_EQ(r.line->chunks[0]->indexCount, 36) << "18 surface edges";
    EXPECT_EQ(r.line->chunks[0]->lineWidth, 3.0f);
    r.addFeatureEdges(*g, region, Qt::black);
    const auto faceMesh = segments(*r.line->chunks[0]);
    const auto features = segments(*r.line->chunks[1]);
    EXPECT_EQ(features.size(), 12u) << "the cube's edges, not the face diagonals";
    // std::includes needs sorted ranges, which the sets provide. It shows that feature edges are a
    // subset of the face mesh edges with identical end points.
    EXPECT_TRUE(std::includes(faceMesh.begin(), faceMesh.end(), features.begin(), features.end()));

    r.addNodePoints(*g, region, Qt::blue);
    const std::vector<VertexP> points = vertices<VertexP>(*r.point->chunks[0]);
    ASSERT_EQ(points.size(), 8u);
    // The region uses all eight nodes, so point i must be node i; with a region that skips nodes
    // the two indices would differ.
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(points[i].x, float(g->nodes[i]->position.x)) << "ascending node index";
    EXPECT_EQ(r.point->chunks[0]->colour, QColor(Qt::blue));
}

TEST_F(RegionGeometryTest, AQuadFaceIsTwoTrianglesOfItsNormal)
{
    GDBStructure g;
    for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{2, 0, 0}, Point3d{2, 1, 0}, Point3d{0, 1, 0}})
        g.addNode(p);
    auto* region = new GDBRegion(&g, "quad", 0, 1, false, 0);
    const GDBFace* quad = g.addQuadFace(0, 1, 2, 3, 0, -1);
    region->faceIds.push_back(quad->id());
    CRenderRegion r(gl);
    // The last argument selects the transparent model, so the opaque one has to stay empty.
    r.addSolidFaces(g, *region, Qt::red, true);
    ASSERT_TRUE(r.solid->isEmpty());
    ASSERT_EQ(r.transparentSolid->chunks.size(), 1u);
    ModelChunk& chunk = *r.transparentSolid->chunks[0];
    const std::vector<VertexPN> v = vertices<VertexPN>(chunk);
    std::vector<float> xs;
    for (uint32_t i : indices(chunk)) {
        // Packs x and y into one number that identifies the corner: (0, 0) gives 0, (2, 0) gives
        // 2, (2, 1) gives 12 and (0, 1) gives 10. The order of the numbers is then the order of
        // the triangle corners.
        xs.push_back(v[i].x + 10 * v[i].y);
        EXPECT_EQ(v[i].nz, float(quad->normal().z));
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 2, 12, 0, 12, 10})) << "nodes 0, 1, 2, 0, 2, 3";
}

TEST_F(RegionGeometryTest, ARegionWithoutElementsTakesItsNodesFromItsEdges)
{
    auto g = geometryOf(Fixtures::surfcube());
    ASSERT_TRUE(g);
    const GDBRegion& region = *g->regions.front();
    // Without this the node points might come from elements, and the fallback to the edges would
    // not be tested.
    ASSERT_TRUE(region.elementIds.empty());
    CRenderRegion r(gl);
    r.addNodePoints(*g, region, Qt::blue);
    ASSERT_EQ(r.point->chunks.size(), 1u);
    // Several edges meet at a corner, so their end points have to be reduced to distinct nodes to
    // get 8.
    EXPECT_EQ(r.point->chunks[0]->indexCount, 8) << "the cube's corners, once each";
    r.addElementMesh(*g, region, Qt::black);
    EXPECT_TRUE(r.line->isEmpty()) << "no element edges, no chunk";
}

TEST(MeshCylinderTest, Table)
{
    MeshCylinder c;
    c.start = {0, 0, 0};
    c.axis = {0, 0, 2};
    // The squared radius and squared axis length are stored beside the axis and must agree with
    // it: an axis of (0, 0, 2) needs 4. The boundary belongs to the cylinder and has no tolerance,
    // so a point at z = -1e-9 is already outside.
    c.radiusSquared = 1.0;
    c.axisLengthSquared = 4.0;
    struct Row {
        Point3d p;
        bool inside;
    };
    const Row rows[] = {
        {{1, 0, 1}, true},        // on the mantle
        {{0.5, 0.5, 0}, true},    // on the lower disc
        {{0, 0.9, 2}, true},      // on the upper disc
        {{0, 0, 2.0001}, false},  // just beyond the upper disc, on the axis
        {{0, 0, -1e-9}, false},   // just below the lower one
        {{1.0001, 0, 1}, false},  // just outside the mantle
        {{0, 0, 1}, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(c.contains(row.p), row.inside) << row.p.x << " " << row.p.y << " " << row.p.z;

    // The point tested is far beyond the radius of 0.1, so in this case the radius does not limit
    // what is accepted.
    MeshCylinder point; // start = end
    point.radiusSquared = 0.01;
    EXPECT_TRUE(point.contains({100, -5, 7})) << "a cylinder without length takes every point";
}

TEST_F(RegionGeometryTest, ContinuousColoursFollowTheNodeValues)
{
    // One triangle of region 0; its third node has values only for region 5.
    GDBStructure g;
    for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0, 1, 0}})
        g.addNode(p);
    g.impurities.push_back(new GDBImpurity(0, 100, "F", "", false, -1));
    auto* region = new GDBRegion(&g, "r", 0, 1, false, 0);
    region->faceIds.push_back(g.addTriangleFace(0, 1, 2, 0, -1)->id());
    // The third value equals the first, so if the builder ignored the region of a value set, the
    // third corner would get the colour of 1.0 and not that of 0.
    const double values[3] = {1.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        auto* set = new GDBValueSet;
        set->region = i == 2 ? 5 : 0;
        set->values = {values[i]};
        g.nodes[size_t(i)]->valueSets.push_back(set);
    }
    FixedScaleLegend legend(0.0, 1.0);
    CRenderRegion r(gl);
    r.addContinuousFaces(g, *region, legend, 0, false);
    ASSERT_EQ(r.blendedSolid->chunks.size(), 1u);
    ModelChunk& chunk = *r.blendedSolid->chunks[0];
    const std::vector<VertexPNC> v = vertices<VertexPNC>(chunk);
    const std::vector<uint32_t> i = indices(chunk);
    ASSERT_EQ(i.size(), 3u);
    // Goes through the index buffer, so k counts the triangle's corners and not the positions in
    // the vertex buffer.
    auto colourAt = [&](int k) {
        const VertexPNC& p = v[i[size_t(k)]];
        return QColor::fromRgbF(double(p.r), double(p.g), double(p.b), double(p.a));
    };
    EXPECT_EQ(colourAt(0), legend.colorAt(1.0, false));
    EXPECT_EQ(colourAt(1), legend.colorAt(0.5, false));
    EXPECT_EQ(colourAt(2), legend.colorAt(0.0, false)) << "no value for the face's region: the colour of 0";
    // Two of the three nodes have a value for region 0. The third takes 0 directly, without a call
    // to the legend's mapping.
    EXPECT_EQ(legend.mMapCalls, 2) << "the missing value is not mapped";

    r.addContinuousFaces(g, *region, legend, 0, true);
    ASSERT_EQ(r.transparentBlendedSolid->chunks.size(), 1u);
    // A tolerance of one 8-bit colour step allows for an alpha that was rounded to 255 levels.
    for (const VertexPNC& p : vertices<VertexPNC>(*r.transparentBlendedSolid->chunks[0]))
        EXPECT_NEAR(p.a, 0.2f, 1.0f / 255);
    // The builder lightens the legend's colour for transparent faces. The expected colour is that
    // of value 1.0, which belongs to node 0, the face's first corner.
    const QColor light = CRenderRegion::transparentColour(legend.colorAt(1.0, false));
    const VertexPNC first = vertices<VertexPNC>(*r.transparentBlendedSolid->chunks[0])[0];
    EXPECT_NEAR(first.r, float(light.redF()), 1e-6);

    // A quantity index beyond the list gives every node the unmapped 0.
    FixedScaleLegend other(0.0, 1.0);
    // The structure has a single quantity, so index 7 lies outside the list. It must be caught
    // before any node value is read or mapped.
    r.addContinuousNodePoints(g, *region, other, 7);
    EXPECT_EQ(other.mMapCalls, 0);
}

TEST_F(RegionGeometryTest, NetDopingIsMappedSignedUnderItsOption)
{
    auto g = geometryOf(Fixtures::cube2());
    ASSERT_TRUE(g);
    const int netDoping = g->impurityIndex("Net Doping", false);
    const int boron = g->impurityIndex("Boron", false);
    ASSERT_GE(netDoping, 0);
    ASSERT_GE(boron, 0);
    const GDBRegion& region = *g->regions.front();
    CRenderRegion r(gl);
    struct Row {
        int quantity;
        int option;
        bool isSigned;
    };
    // The mapping is signed just when both conditions hold: the quantity is net doping and the
    // option is 1. The second row breaks one condition, the third the other.
    for (const Row& row : {Row{netDoping, 1, true}, Row{netDoping, 0, false}, Row{boron, 1, false}}) {
        Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(row.option);
        // A new legend for each row starts the call counters at zero, and its range reaches below
        // zero so that negative values have a place.
        FixedScaleLegend legend(-20, 20, true);
        r.addContinuousFeatureEdges(*g, region, legend, row.quantity);
        // Without this a build that mapped nothing would pass the unsigned rows.
        EXPECT_GT(legend.mMapCalls, 0);
        EXPECT_EQ(legend.mSignedMapCalls > 0, row.isSigned) << row.quantity << " option " << row.option;
        // Within one build the calls are either all signed or all unsigned; a mixture would put
        // nodes of the same edge on different scales.
        EXPECT_TRUE(legend.mSignedMapCalls == 0 || legend.mSignedMapCalls == legend.mMapCalls);
    }
}

} // namespace
