// Boundary faces, surface edges and the regions' lists. The dangers: normals
// that point inwards, interface faces made once instead of once per side,
// faces of a region that a malformed file places outside its own layers, and
// the edge rules (the first two faces of an edge, the 25-degree feature test)
// replaced by something that looks alike.
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

struct Faces : ::testing::Test {
    void SetUp() override { Zp5d::Settings::createAll(); }

    static std::unique_ptr<GDBStructure> build(KDBStructure& s)
    {
        GDBStructure* g = nullptr;
        const QKor::Error::Status status = GDBStructure::createFromStructure("fixture.str", s, nullptr, &g);
        EXPECT_EQ(status.kind(), 8) << status.text();
        return std::unique_ptr<GDBStructure>(g);
    }

    static Point3d centroid(const GDBStructure& g, const GDBFace& f)
    {
        Point3d c{0, 0, 0};
        for (int i = 0; i < f.nodeCount(); ++i)
            c = Point3d::add(c, Point3d::scale(g.nodes[size_t(f.node(i))]->position, 1.0 / f.nodeCount()));
        return c;
    }
    static Point3d centroid(const GDBStructure& g, const GDBElement& e)
    {
        Point3d c{0, 0, 0};
        for (int i = 0; i < e.nodeCount(); ++i)
            c = Point3d::add(c, Point3d::scale(g.nodes[size_t(e.node(i))]->position, 1.0 / e.nodeCount()));
        return c;
    }
};

int32_t addPoint(KDBStructure& s, double x, double y, double z)
{
    return (new KDBCoordinate(-1, x, y, z, &s))->index;
}

void setLayers(KDBRegion* r, int first, int last)
{
    if (first)
        r->setIntegerAttribute(44, first);
    if (last)
        r->setIntegerAttribute(45, last);
}

} // namespace

// A mesh large enough for the side search to run in several element ranges:
// the faces still come element by element, each element's in its local
// order, exactly the surface's triangles.
TEST_F(Faces, ManyRangesKeepElementOrder)
{
    constexpr int kCubes = 23; // 73,002 tetrahedra: more than two ranges' worth
    auto s = Fixtures::tetcube(kCubes, true);
    auto g = build(*s);
    ASSERT_GT(g->elements.size(), 2 * kMinItemsPerRange);
    ASSERT_EQ(g->faces.size(), size_t(6 * 2 * kCubes * kCubes));
    for (size_t i = 1; i < g->faces.size(); ++i)
        ASSERT_LE(g->faces[i - 1]->element(), g->faces[i]->element()) << i;
    // Each element's sides without a neighbour, in local order, as one pass finds them.
    size_t next = 0;
    for (const GDBElement* e : g->elements)
        for (int i = 0; i < e->faceCount(); ++i)
            if (e->neighbour(i) < 0) {
                ASSERT_LT(next, g->faces.size());
                const GDBFace& f = *g->faces[next++];
                EXPECT_EQ(f.element(), e->id());
                const int* local = kTetrahedronFaceNodes[i];
                EXPECT_EQ(f.node(0), e->node(local[0]));
                EXPECT_EQ(f.node(2), e->node(local[2]));
            }
    EXPECT_EQ(next, g->faces.size());
}

TEST_F(Faces, Cube2SurfacesPointOutwards)
{
    auto s = Fixtures::cube2();
    auto g = build(*s);
    ASSERT_EQ(g->faces.size(), 24u);
    for (const GDBFace* f : g->faces) {
        EXPECT_EQ(f->kind(), 0);
        EXPECT_NEAR(Point3d::dot(f->normal(), f->normal()), 1.0, 1e-12);
        const GDBElement& e = *g->elements[size_t(f->element())];
        EXPECT_EQ(f->region(), e.region());
        EXPECT_GT(Point3d::dot(Point3d::subtract(centroid(*g, *f), centroid(*g, e)), f->normal()), 0.0);
    }
    // Faces come region by region, element by element.
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(g->faces[i]->region(), i < 12 ? 0 : 1);

    ASSERT_EQ(g->edges.size(), 36u);
    int feature = 0;
    for (const GDBEdge* e : g->edges) {
        EXPECT_LT(e->lowNode, e->highNode);
        EXPECT_EQ(e->faceCount, 2);
        const Point3d d = Point3d::subtract(g->nodes[size_t(e->highNode)]->position, g->nodes[size_t(e->lowNode)]->position);
        const bool diagonal = Point3d::dot(d, d) > 1.5; // the faces' diagonals are sqrt(2) long
        EXPECT_EQ(e->feature, !diagonal);
        feature += e->feature;
    }
    EXPECT_EQ(feature, 24);
    // Sorted by (low, high, region).
    for (size_t i = 1; i < g->edges.size(); ++i) {
        const GDBEdge* a = g->edges[i - 1];
        const GDBEdge* b = g->edges[i];
        EXPECT_LT(std::make_tuple(a->lowNode, a->highNode, a->region), std::make_tuple(b->lowNode, b->highNode, b->region));
    }
    // Element edges wait for their first request; a copy made before has its own.
    for (const GDBRegion* r : g->regions)
        EXPECT_TRUE(r->elementEdges.empty());
    std::unique_ptr<GDBStructure> copy(GDBStructure::clone(*g));
    for (const GDBRegion* r : copy->regions)
        EXPECT_EQ(r->elementEdges.size(), 19u);
    for (const GDBRegion* r : g->regions) {
        EXPECT_EQ(r->elementIds.size(), 6u);
        EXPECT_EQ(r->faceIds.size(), 12u);
        EXPECT_EQ(r->edgeIds.size(), 18u);
        EXPECT_EQ(g->elementEdges(*r).size(), 19u);
        EXPECT_TRUE(std::is_sorted(g->elementEdges(*r).begin(), g->elementEdges(*r).end()));
        for (const auto& p : g->elementEdges(*r))
            EXPECT_LT(p.first, p.second);
    }
    // Every face knows its three edges, and each edge lists the face.
    for (const GDBFace* f : g->faces) {
        ASSERT_EQ(f->edges().size(), 3u);
        for (int32_t id : f->edges()) {
            const GDBEdge* e = g->edges[size_t(id)];
            EXPECT_TRUE(e->faces[0] == f->id() || e->faces[1] == f->id());
        }
    }
}

TEST_F(Faces, InterfaceFacesAreMadeOncePerSide)
{
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0, 1, 0}, Point3d{0, 0, 1}, Point3d{1, 1, 1}})
        addPoint(*s, p.x, p.y, p.z);
    s->newRegion(-1, 3);
    s->newRegion(-1, 1);
    KDBTetrahedron* a = KDBTetrahedra::createTetrahedron(s.get(), 0, 1, 2, 3, 0);
    KDBTetrahedron* b = KDBTetrahedra::createTetrahedron(s.get(), 1, 2, 3, 4, 1);
    for (int k = 0; k < 4; ++k)
        a->neighbours[k] = b->neighbours[k] = KDBRegions::Outside;
    a->neighbours[0] = 1;
    b->neighbours[3] = 0;
    auto g = build(*s);
    ASSERT_EQ(g->faces.size(), 8u);
    // A's face 0 is (1, 2, 3); B's face 3 is (1, 3, 2): the same corners the other way round.
    const GDBFace* fromA = g->faces[0];
    const GDBFace* fromB = g->faces[7];
    EXPECT_EQ(std::vector<int32_t>({fromA->node(0), fromA->node(1), fromA->node(2)}), std::vector<int32_t>({1, 2, 3}));
    EXPECT_EQ(std::vector<int32_t>({fromB->node(0), fromB->node(1), fromB->node(2)}), std::vector<int32_t>({1, 3, 2}));
    EXPECT_EQ(fromA->region(), 0);
    EXPECT_EQ(fromB->region(), 1);
    EXPECT_NEAR(fromA->normal().x, -fromB->normal().x, 1e-15);
    EXPECT_NEAR(fromA->normal().y, -fromB->normal().y, 1e-15);
    EXPECT_NEAR(fromA->normal().z, -fromB->normal().z, 1e-15);
    // Both tetrahedra in one region: the shared face is no boundary.
    s->items[1]->region = 0;
    auto h = build(*s);
    EXPECT_EQ(h->faces.size(), 6u);
}

TEST_F(Faces, DegenerateFaces)
{
    GDBStructure g;
    for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{2, 0, 0}, Point3d{1, 1e-16, 0}})
        g.addNode(p);
    EXPECT_EQ(g.addTriangleFace(0, 1, 2, 0, -1), nullptr);
    EXPECT_EQ(g.addTriangleFace(0, 2, 3, 0, -1), nullptr); // doubled area 2e-16: below the limit squared
    EXPECT_TRUE(g.faces.empty());
    GDBFace* quad = g.addQuadFace(0, 1, 2, 3, 0, 7);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->kind(), 1);
    EXPECT_EQ(quad->id(), 0);
    EXPECT_EQ(quad->element(), 7);
    EXPECT_EQ(quad->normal(), (Point3d{0, 0, 0}));
    g.addNode({0, 1, 0});
    GDBFace* good = g.addTriangleFace(0, 1, 4, 2, -1);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->id(), 1);
    EXPECT_EQ(good->normal(), (Point3d{0, 0, 1}));
    // No face, so no edges of it: only the quad's four.
    new GDBRegion(&g, "r", 0, 1, false, 0);
    new GDBRegion(&g, "s", 1, 1, false, 0);
    new GDBRegion(&g, "t", 2, 1, false, 0);
    g.buildEdges();
    EXPECT_EQ(g.edges.size(), 4u + 3u);
}

TEST_F(Faces, FeatureAngleTable)
{
    struct Case {
        const char* title;
        double degrees;
        bool nanNormal;
        bool feature;
    };
    const Case cases[] = {{"flat", 0, false, false},   {"24 degrees", 24, false, false}, {"26 degrees", 26, false, true},
                          {"folded", 90, false, true}, {"no number", 90, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        GDBStructure g;
        const double phi = c.degrees * M_PI / 180.0;
        for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0.5, 1, 0},
                                 Point3d{0.5, -std::cos(phi), std::sin(phi)}})
            g.addNode(p);
        new GDBRegion(&g, "r", 0, 1, false, 0);
        g.addTriangleFace(0, 1, 2, 0, -1);
        g.addTriangleFace(1, 0, 3, 0, -1);
        ASSERT_EQ(g.faces.size(), 2u);
        if (c.nanNormal)
            g.faces[1]->normal().x = NAN;
        g.buildEdges();
        g.flagFeatureEdges();
        ASSERT_EQ(g.edges.size(), 5u);
        // The shared edge (0, 1) is the first; the others border one face.
        EXPECT_EQ(g.edges[0]->faceCount, 2);
        EXPECT_EQ(g.edges[0]->feature, c.feature);
        for (size_t e = 1; e < 5; ++e)
            EXPECT_TRUE(g.edges[e]->feature);
    }
}

TEST_F(Faces, TJunctionKeepsTheFirstTwoFaces)
{
    GDBStructure g;
    for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0.5, 1, 0}, Point3d{0.5, 0, 1},
                             Point3d{0.5, -1, 0}})
        g.addNode(p);
    new GDBRegion(&g, "r", 0, 1, false, 0);
    g.addTriangleFace(0, 1, 2, 0, -1); // 0: +z
    g.addTriangleFace(1, 0, 3, 0, -1); // 1: the upright one, 90 degrees to 0
    g.addTriangleFace(0, 1, 4, 0, -1); // 2
    g.buildEdges();
    g.flagFeatureEdges();
    g.collectEdgeLists();
    const GDBEdge* shared = g.edges[0];
    ASSERT_EQ(shared->lowNode, 0);
    ASSERT_EQ(shared->highNode, 1);
    EXPECT_EQ(shared->faceCount, 2);
    EXPECT_EQ(shared->faces[0], 0);
    EXPECT_EQ(shared->faces[1], 1);
    EXPECT_TRUE(shared->feature);
    // The third face does not list the edge it was not recorded on.
    EXPECT_EQ(g.faces[2]->edges().size(), 2u);
    EXPECT_EQ(g.faces[0]->edges().size(), 3u);
    EXPECT_EQ(g.regions[0]->edgeIds.size(), g.edges.size());
}

TEST_F(Faces, SurfaceOnlyStructures)
{
    auto s = Fixtures::surfcube();
    auto g = build(*s);
    EXPECT_EQ(g->faces.size(), 12u);
    EXPECT_EQ(g->regions[0]->faceIds.size(), 12u);
    EXPECT_EQ(g->edges.size(), 18u);
    for (const GDBFace* f : g->faces) {
        EXPECT_EQ(f->element(), -1);
        // The fixture lists its triangles outwards.
        EXPECT_GT(Point3d::dot(Point3d::subtract(centroid(*g, *f), {0.5, 0.5, 0.5}), f->normal()), 0.0);
    }
    EXPECT_TRUE(g->elementEdges(*g->regions[0]).empty());

    // The same triangle in a second region is a face of that region too; a
    // retired region gives none.
    KDBRegion* second = s->newRegion(-1, 1);
    second->addBorderElement(0);
    KDBRegion* retired = s->newRegion(-1, 1);
    retired->addBorderElement(1);
    retired->flags |= KDBObjectFlags::Retired;
    auto h = build(*s);
    ASSERT_EQ(h->faces.size(), 13u);
    EXPECT_EQ(h->faces[12]->region(), 1);
    EXPECT_TRUE(h->regions[2]->faceIds.empty());
}

TEST_F(Faces, LooseTrianglesOfElementlessRegionsBesideTetrahedra)
{
    auto s = Fixtures::cube2();
    // An electrode listing the bottom square's two triangles (one twice: kept twice).
    KDBRegion* contact = s->newRegion(-1, 5);
    contact->setIntegerAttribute42(1);
    for (const auto& t : {std::array<int32_t, 3>{0, 2, 1}, std::array<int32_t, 3>{1, 2, 3}}) {
        s->addTriangleByIndex(t[0], t[1], t[2], contact->index);
        contact->addBorderElement(s->triangleCount() - 1);
    }
    contact->addBorderElement(0);
    contact->addBorderElement(57); // no such triangle
    auto g = build(*s);
    ASSERT_EQ(g->regions.size(), 3u);
    EXPECT_EQ(g->regions[2]->faceIds.size(), 3u);
    ASSERT_EQ(g->faces.size(), 27u);
    // Loose faces come before the elements' faces.
    EXPECT_EQ(g->faces[0]->region(), 2);
    EXPECT_EQ(g->faces[0]->normal(), (Point3d{0, 0, -1}));
}

TEST_F(Faces, OneLayerPrismRegion)
{
    auto g = build(*Fixtures::prism2());
    ASSERT_EQ(g->regions[1]->faceIds.size(), 1u);
    const GDBFace* top = g->faces[size_t(g->regions[1]->faceIds[0])];
    EXPECT_EQ(top->kind(), 0);
    EXPECT_EQ(top->element(), -1);
    EXPECT_EQ(std::vector<int32_t>({top->node(0), top->node(1), top->node(2)}), std::vector<int32_t>({6, 7, 8}));
    // The body: three quads and a triangle per prism, minus the shared triangle.
    int quads = 0;
    for (int32_t id : g->regions[0]->faceIds)
        quads += g->faces[size_t(id)]->kind() == 1;
    EXPECT_EQ(quads, 6);
    EXPECT_EQ(g->regions[0]->faceIds.size(), 8u);
    for (int32_t id : g->regions[0]->faceIds) {
        const GDBFace& f = *g->faces[size_t(id)];
        EXPECT_GT(Point3d::dot(Point3d::subtract(centroid(*g, f), centroid(*g, *g->elements[size_t(f.element())])),
                               f.normal()),
                  0.0);
    }
    EXPECT_EQ(g->elementEdges(*g->regions[0]).size(), 15u);

    struct Case {
        const char* title;
        void (*change)(KDBStructure&);
    };
    const Case none[] = {
        {"open outline", [](KDBStructure& s) { s.regionList[1]->removeBorderElementAt(1); }},
        {"first layer only",
         [](KDBStructure& s) {
             KDBRegion* r = s.regionList[1];
             for (int32_t k = r->attributeKeys.count(); k > 0; --k)
                 if (r->attributeKeys[k - 1] == 45) {
                     delete r->attributeValues[k - 1];
                     r->attributeValues.removeAt(k - 1);
                     r->attributeKeys.removeAt(k - 1);
                 }
         }},
        {"layer beyond the planes", [](KDBStructure& s) { setLayers(s.regionList[1], 4, 4); }},
        {"layer below the first", [](KDBStructure& s) { setLayers(s.regionList[1], -2, -2); }},
        {"tetrahedra beside the prisms",
         [](KDBStructure& s) { KDBTetrahedra::createTetrahedron(&s, 0, 1, 2, 4, 0); }},
        {"edge beyond the list", [](KDBStructure& s) { s.regionList[1]->border[2] = 40; }},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.title);
        auto s = Fixtures::prism2();
        c.change(*s);
        auto h = build(*s);
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->regions[1]->faceIds.empty());
    }
}

TEST_F(Faces, OutlineCrossingRules)
{
    // The base triangle (0, 0), (3, 0), (0, 3) has its centroid at (1, 1). Its
    // outlines: a right side split at y = 1 (two vertical edges that end at
    // the centroid's y count 1 each), and one with a horizontal step at y = 1
    // (ignored). Counting either wrongly makes 4, which is "outside".
    struct Case {
        const char* title;
        std::vector<std::array<double, 2>> outline;
        bool inside;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, true},
        {"split at the centroid's y", {{0, 0}, {3, 0}, {3, 1}, {3, 3}, {0, 3}}, true},
        {"horizontal step at the centroid's y", {{0, 0}, {3, 0}, {3, 1}, {5, 1}, {5, 3}, {0, 3}}, true},
        {"slanted right side", {{0, 0}, {2, 0}, {4, 3}, {0, 3}}, true},
        {"left of the centroid", {{-3, 0}, {0.5, 0}, {0.5, 3}, {-3, 3}}, false},
        {"above the centroid", {{0, 2}, {3, 2}, {3, 3}, {0, 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<KDBStructure> s(new KDBStructure());
        const int32_t a = addPoint(*s, 0, 0, 0), b = addPoint(*s, 3, 0, 0), d = addPoint(*s, 0, 3, 0);
        for (double z : {0.0, 1.0}) {
            s->zPlanes.append(z);
            s->extendZRange(z);
        }
        KDBRegion* body = s->newRegion(-1, 3);
        KDBRegion* outline = s->newRegion(-1, 3);
        s->addTriangleByIndex(a, b, d, body->index);
        s->setPrism(0, 0, body->index, 0, 1);
        setLayers(outline, 1, 1);
        std::vector<int32_t> corners;
        for (const auto& p : c.outline)
            corners.push_back(addPoint(*s, p[0], p[1], 0));
        for (size_t i = 0; i < corners.size(); ++i)
            outline->addBorderElement(s->appendEdge(corners[i], corners[(i + 1) % corners.size()], 0));
        auto g = build(*s);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->regions[1]->faceIds.size(), c.inside ? 1u : 0u);
    }
}

TEST_F(Faces, LayeredRegionQuadsAndTheSurfaceQuad)
{
    // The electrode spans all three planes along the edge y = 0 (flat in y).
    auto layered = [](uint32_t surface, double shiftX, bool alongX) {
        auto s = Fixtures::prism2();
        for (int32_t p = 0; p < s->pointCount(); ++p)
            s->coordinate(p)->x += shiftX;
        s->min[0] += shiftX;
        s->max[0] += shiftX;
        KDBRegion* r = s->regionList[1];
        setLayers(r, 1, 3);
        r->clearBorderElements();
        r->addBorderElement(alongX ? 0 : 2); // edge a-b (y = 0) or c-a (x = 0)
        s->surfaceFace = surface;
        return s;
    };
    {
        auto g = build(*layered(16, 0, true));
        ASSERT_EQ(g->nodes.size(), 13u);
        ASSERT_EQ(g->regions[1]->faceIds.size(), 2u);
        const GDBFace* side = g->faces[size_t(g->regions[1]->faceIds[0])];
        const GDBFace* surface = g->faces[size_t(g->regions[1]->faceIds[1])];
        EXPECT_EQ(side->kind(), 1);
        EXPECT_EQ(std::vector<int32_t>({side->node(0), side->node(1), side->node(2), side->node(3)}),
                  std::vector<int32_t>({0, 1, 7, 6}));
        EXPECT_EQ(surface->kind(), 1);
        EXPECT_EQ(std::vector<int32_t>({surface->node(0), surface->node(1), surface->node(2), surface->node(3)}),
                  std::vector<int32_t>({9, 10, 11, 12}));
        const Point3d expected[4] = {{0, 1 + 5e-5, 0}, {0, 1 + 5e-5, 2}, {1, 1 + 5e-5, 2}, {1, 1 + 5e-5, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g->nodes[size_t(9 + i)]->position, expected[i]);
            EXPECT_TRUE(g->nodes[size_t(9 + i)]->valueSets.empty());
        }
        EXPECT_EQ(g->nodeCount, 9);
    }
    {
        auto g = build(*layered(2, 0, true));
        EXPECT_EQ(g->nodes.size(), 9u);
        EXPECT_EQ(g->regions[1]->faceIds.size(), 1u);
    }
    {
        // Far from the origin and flat in x: the box starts from the first corner.
        auto g = build(*layered(16, 20000, false));
        ASSERT_EQ(g->nodes.size(), 13u);
        EXPECT_EQ(g->nodes[9]->position, (Point3d{20000 + 5e-5, 1, 0}));
    }
}
