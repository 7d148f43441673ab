// The volume-mesh cut. Its dangers: a face lying in the plane produced twice
// (once per element sharing it), concentrations interpolated linearly instead
// of log-linearly, polygons ordered wrongly or with NaN angles (which makes
// the sort undefined), and stale points where an intersection fails.
#include <zp3d/geometry/tests/hand_geometry.h>

#include <zp3d/geometry/gdb_cut.h>
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

const double kZHalf[4] = {0, 0, 1, -0.5};

struct VolumeCut : ::testing::Test {
    HandGeometry hand;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
        Zp5d::Settings::CProperties::instance()->showAir().setValue(false);
        Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(1);
        Zp5d::Settings::CGeneral::instance().logZero().setValue(0.0);
    }

    std::unique_ptr<GDBPlanarStruct> cut(const double plane[4] = kZHalf, Point3d u = {1, 0, 0},
                                         Point3d v = {0, 1, 0}, bool project = false)
    {
        return std::unique_ptr<GDBPlanarStruct>(hand.g->cutByPlane(plane, u, v, project));
    }

    static std::unique_ptr<GDBStructure> build(std::unique_ptr<KDBStructure> s)
    {
        GDBStructure* g = nullptr;
        EXPECT_EQ(GDBStructure::createFromStructure("cube2.str", *s, nullptr, &g).kind(), 8);
        return std::unique_ptr<GDBStructure>(g);
    }

    static double doubledArea(const GDBPlanarStruct& p, const GDBPlanarTriangle& t)
    {
        const GDBPlanarPoint* a = p.points[size_t(t.p0)];
        const GDBPlanarPoint* b = p.points[size_t(t.p1)];
        const GDBPlanarPoint* c = p.points[size_t(t.p2)];
        return (b->u - a->u) * (c->v - a->v) - (b->v - a->v) * (c->u - a->u);
    }
    static double totalArea(const GDBPlanarStruct& p)
    {
        double sum = 0;
        for (const GDBPlanarTriangle* t : p.triangles) {
            EXPECT_GE(doubledArea(p, *t), 1e-15);
            sum += doubledArea(p, *t) / 2;
        }
        return sum;
    }
};

TEST_F(VolumeCut, ATetrahedronThroughItsMiddleGivesAQuadOfTwoTriangles)
{
    hand.region("r", 3);
    hand.quantity(100, "Potential");
    const int32_t a = hand.node(0, 0, 0), b = hand.node(1, 0, 0), c = hand.node(0, 1, 1), d = hand.node(0, 0, 1);
    for (int32_t n : {a, b, c, d})
        hand.values(n, 0, {double(n)});
    hand.tetrahedron({a, b, c, d}, 0);
    auto p = cut();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind(), 1);
    EXPECT_EQ(p->points.size(), 4u);
    ASSERT_EQ(p->triangles.size(), 2u);
    EXPECT_DOUBLE_EQ(totalArea(*p), 0.25);
    // Every cut point has the values interpolated along its edge: the mean here.
    std::set<double> values;
    for (const GDBPlanarPoint* q : p->points) {
        ASSERT_EQ(q->valueSets.size(), 1u);
        values.insert(q->valueSets[0]->values.at(0));
    }
    EXPECT_EQ(values, (std::set<double>{1.0, 1.5, 2.0}));
    // The quad's boundary: four edges of one triangle each, the diagonal shared.
    int boundary = 0;
    for (const GDBPlanarEdge* e : p->edges)
        boundary += e->boundary;
    EXPECT_EQ(p->edges.size(), 5u);
    EXPECT_EQ(boundary, 4);
}

TEST_F(VolumeCut, NodesOnThePlane)
{
    hand.region("r", 3);
    hand.quantity(100, "Potential");
    // One node on the plane, three above: nothing.
    const int32_t a = hand.node(0, 0, 0.5), b = hand.node(1, 0, 1), c = hand.node(0, 1, 1), d = hand.node(1, 1, 2);
    hand.tetrahedron({a, b, c, d}, 0);
    EXPECT_EQ(cut(), nullptr);

    // On, above and two below: one triangle whose on-plane corner has the node's own values.
    HandGeometry h;
    h.region("r", 3);
    h.quantity(100, "Potential");
    h.quantity(5, "Boron", true);
    const int32_t on = h.node(0, 0, 0.5), up = h.node(1, 0, 1.5), down1 = h.node(0, 1, 0), down2 = h.node(1, 1, -0.5);
    h.values(on, 0, {7, 1e15});
    h.values(up, 0, {1, 1e16});
    h.values(down1, 0, {0, 1e14});
    h.values(down2, 0, {0, 1e14});
    h.tetrahedron({on, up, down1, down2}, 0);
    std::unique_ptr<GDBPlanarStruct> p(h.g->cutByPlane(kZHalf, {1, 0, 0}, {0, 1, 0}, false));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->triangles.size(), 1u);
    const GDBPlanarPoint* corner = nullptr;
    for (const GDBPlanarPoint* q : p->points)
        if (q->u == 0 && q->v == 0)
            corner = q;
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->valueSets.at(0)->values, (std::vector<double>{7, 1e15}));
    EXPECT_EQ(p->points.size(), 3u);
}

TEST_F(VolumeCut, AFaceInThePlaneIsProducedOnce)
{
    // Two tetrahedra of two regions sharing the face z = 0.5.
    hand.region("lower", 3);
    hand.region("upper", 1);
    const int32_t a = hand.node(0, 0, 0.5), b = hand.node(1, 0, 0.5), c = hand.node(0, 1, 0.5);
    const int32_t below = hand.node(0, 0, 0), above = hand.node(0, 0, 1);
    GDBTetrahedron* t0 = hand.tetrahedron({a, b, c, below}, 0);
    GDBTetrahedron* t1 = hand.tetrahedron({a, c, b, above}, 1);
    t0->neighbours[3] = 1;
    t1->neighbours[3] = 0;
    auto p = cut();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->triangles.size(), 1u);
    ASSERT_EQ(p->regions.size(), 1u);
    EXPECT_EQ(p->regions[0]->name, "lower");

    // Unlinked neighbours give the face once per region.
    t0->neighbours[3] = -1;
    t1->neighbours[3] = -1;
    auto twice = cut();
    EXPECT_EQ(twice->triangles.size(), 2u);
    EXPECT_EQ(twice->regions.size(), 2u);

    // The structure database's cube: its interface z = 1 once, its middle z = 0.5 fully.
    auto g = build(Fixtures::cube2());
    const double interface[4] = {0, 0, 1, -1};
    std::unique_ptr<GDBPlanarStruct> atInterface(g->cutByPlane(interface, {1, 0, 0}, {0, 1, 0}, false));
    EXPECT_EQ(atInterface->triangles.size(), 2u);
    EXPECT_EQ(atInterface->regions.size(), 1u);
    std::unique_ptr<GDBPlanarStruct> middle(g->cutByPlane(kZHalf, {1, 0, 0}, {0, 1, 0}, false));
    EXPECT_EQ(middle->points.size(), 9u);
    EXPECT_EQ(middle->triangles.size(), 8u);
    EXPECT_DOUBLE_EQ(totalArea(*middle), 1.0);
}

TEST_F(VolumeCut, MarkFaceInPlaneTables)
{
    // Prism corners 0-2 at z = 0, 3-5 at z = 1; the prism's five neighbours are 10..14.
    hand.region("r", 3);
    for (int k = 0; k < 2; ++k) {
        hand.node(0, 0, k);
        hand.node(1, 0, k);
        hand.node(0, 1, k);
    }
    GDBPrism* prism = hand.prism({0, 1, 2, 3, 4, 5}, 0);
    for (int i = 0; i < 5; ++i)
        prism->neighbours[i] = 10 + i;
    struct Case {
        uint8_t sides[6];
        int marked; // neighbour slot, -1 for none
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1}, 4}, // upper end in the plane, first off-plane node 0
        {{1, 1, 1, 2, 2, 2}, 3}, // lower end, first off-plane node 3
        {{0, 1, 1, 0, 1, 1}, 0}, // side 0 (nodes 1, 2, 5, 4), first off-plane node 0
        {{1, 0, 1, 1, 0, 1}, 1},
        {{1, 1, 2, 1, 1, 2}, 2},
        {{1, 1, 1, 1, 1, 1}, -1}, // no node off the plane
        {{1, 1, 0, 0, 0, 0}, -1}, // two on the plane
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> sides(c.sides, c.sides + 6), done(20, 0);
        markFaceInPlane(*prism, sides, done);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(done[size_t(10 + i)], i == c.marked ? 1 : 0) << int(c.sides[0]) << " slot " << i;
    }
    // A tetrahedron: the neighbour across the face opposite the first node off the plane.
    GDBTetrahedron* t = hand.tetrahedron({0, 1, 2, 3}, 0);
    t->neighbours[0] = 7;
    t->neighbours[3] = 8;
    std::vector<uint8_t> done(20, 0);
    markFaceInPlane(*t, {1, 1, 1, 2, 0, 0}, done);
    EXPECT_EQ(done[8], 1);
    EXPECT_EQ(done[7], 0);
    // No neighbour: nothing marked.
    t->neighbours[3] = -1;
    std::vector<uint8_t> none(20, 0);
    markFaceInPlane(*t, {1, 1, 1, 2, 0, 0}, none);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
}

TEST_F(VolumeCut, PrismCuts)
{
    hand.region("r", 3);
    for (int k = 0; k < 2; ++k) {
        hand.node(0, 0, k);
        hand.node(1, 0, k);
        hand.node(0, 1, k);
    }
    hand.prism({0, 1, 2, 3, 4, 5}, 0);
    auto parallel = cut();
    ASSERT_TRUE(parallel);
    EXPECT_EQ(parallel->triangles.size(), 1u);
    EXPECT_DOUBLE_EQ(totalArea(*parallel), 0.5);

    // A tilted plane with nodes 0, 1 and 3 below it crosses five edges: a pentagon.
    Point3d n{0.4, 1, 0.4};
    Point3d::normalize(n);
    const double tilted[4] = {n.x, n.y, n.z, -0.5 / std::sqrt(0.16 + 1 + 0.16)};
    Point3d u{1, 0, -1};
    Point3d::normalize(u);
    auto pentagon = cut(tilted, u, Point3d::cross(n, u));
    ASSERT_TRUE(pentagon);
    EXPECT_EQ(pentagon->points.size(), 5u);
    EXPECT_EQ(pentagon->triangles.size(), 3u);
    EXPECT_EQ(pentagon->edges.size(), 7u);
}

TEST_F(VolumeCut, TriangulationStripOrder)
{
    hand.region("r", 3);
    auto p = std::unique_ptr<GDBPlanarStruct>(new GDBPlanarStructVolumeMesh(*hand.g, kZHalf, {1, 0, 0}, {0, 1, 0}));
    std::vector<GDBPlanarPoint*> pentagon;
    for (int k = 0; k < 5; ++k)
        pentagon.push_back(p->findOrAddPoint({std::cos(2 * M_PI * k / 5), std::sin(2 * M_PI * k / 5), 0}));
    p->triangulatePolygon(pentagon, 0);
    ASSERT_EQ(p->triangles.size(), 3u);
    const int32_t expected[3][3] = {{0, 1, 2}, {0, 2, 4}, {4, 2, 3}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p->triangles[size_t(k)]->p0, expected[k][0]);
        EXPECT_EQ(p->triangles[size_t(k)]->p1, expected[k][1]);
        EXPECT_EQ(p->triangles[size_t(k)]->p2, expected[k][2]);
    }
    // Clockwise input comes out counter-clockwise.
    auto q = std::unique_ptr<GDBPlanarStruct>(new GDBPlanarStructVolumeMesh(*hand.g, kZHalf, {1, 0, 0}, {0, 1, 0}));
    std::vector<GDBPlanarPoint*> clockwise;
    for (int k = 4; k >= 0; --k)
        clockwise.push_back(q->findOrAddPoint({std::cos(2 * M_PI * k / 5), std::sin(2 * M_PI * k / 5), 0}));
    q->triangulatePolygon(clockwise, 0);
    EXPECT_EQ(q->triangles.size(), 3u);
    EXPECT_NEAR(totalArea(*q), totalArea(*p), 1e-12);
}

TEST_F(VolumeCut, PolygonOrderDoesNotDependOnThePlane)
{
    // The same tetrahedron, turned so that the plane's normal is x, y or z:
    // the quad is covered exactly by two counter-clockwise triangles each time.
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 1}};
    const Point3d axes[3][2] = {{{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}};
    for (int normal = 0; normal < 3; ++normal) {
        HandGeometry h;
        h.region("r", 3);
        int32_t n[4];
        for (int k = 0; k < 4; ++k) {
            // Coordinates turned so that the tetrahedron's z becomes the normal's axis.
            double p[3];
            for (int c = 0; c < 3; ++c)
                p[(c + normal + 1) % 3] = corners[k][c];
            n[k] = h.node(p[0], p[1], p[2]);
        }
        h.tetrahedron({n[0], n[1], n[2], n[3]}, 0);
        double plane[4] = {0, 0, 0, -0.5};
        plane[normal] = 1;
        std::unique_ptr<GDBPlanarStruct> p(h.g->cutByPlane(plane, axes[normal][0], axes[normal][1], false));
        ASSERT_TRUE(p) << normal;
        EXPECT_EQ(p->triangles.size(), 2u) << normal;
        EXPECT_DOUBLE_EQ(totalArea(*p), 0.25) << normal;
    }
}

TEST_F(VolumeCut, NearlyCollinearPolygonsStayOrdered)
{
    hand.region("r", 3);
    auto triangulate = [&](const std::vector<Point3d>& corners, double* area) {
        auto p = std::unique_ptr<GDBPlanarStruct>(new GDBPlanarStructVolumeMesh(*hand.g, kZHalf, {1, 0, 0}, {0, 1, 0}));
        std::vector<GDBPlanarPoint*> polygon;
        for (const Point3d& c : corners)
            polygon.push_back(p->findOrAddPoint(c));
        p->orderAndTriangulate(polygon, 0);
        std::vector<int32_t> out;
        for (const GDBPlanarTriangle* t : p->triangles)
            out.insert(out.end(), {t->p0, t->p1, t->p2});
        *area = totalArea(*p);
        return out;
    };
    // A sliver given out of order: sorted by angles of about one millionth.
    const std::vector<Point3d> sliver = {{0, 0, 0}, {2, 0, 0}, {1, 1e-6, 0}, {1, -1e-6, 0}};
    double area = 0;
    const std::vector<int32_t> first = triangulate(sliver, &area);
    EXPECT_EQ(first, (std::vector<int32_t>{0, 3, 1, 0, 1, 2}));
    EXPECT_NEAR(area, 2e-6, 1e-18);
    double again = 0;
    EXPECT_EQ(triangulate(sliver, &again), first);
    // P1 on P0 gives no direction at all: every angle ties and the order stays as collected.
    const std::vector<Point3d> repeated = {{0, 0, 0}, {0, 0, 0}, {1, 1e-9, 0}, {2, 0, 0}, {1, -1e-9, 0}};
    const std::vector<int32_t> tied = triangulate(repeated, &area);
    EXPECT_EQ(triangulate(repeated, &again), tied);
}

TEST_F(VolumeCut, Interpolation)
{
    hand.quantity(5, "Boron", true);
    hand.quantity(100, "Potential");
    hand.quantity(115, "Net Doping", true);
    hand.quantity(2, "Arsenic", true);
    auto p = std::unique_ptr<GDBPlanarStruct>(new GDBPlanarStructVolumeMesh(*hand.g, kZHalf, {1, 0, 0}, {0, 1, 0}));
    GDBValueSet a, b, out;
    a.values = {1e10, 1, -1e-9, 0};
    b.values = {1e20, 3, 1e-9, 1e4};
    p->interpolateValues(out, a, b, 0.5);
    ASSERT_EQ(out.values.size(), 4u);
    EXPECT_NEAR(out.values[0] / 1e15, 1.0, 1e-12);
    EXPECT_EQ(out.values[1], 2.0);
    EXPECT_EQ(out.values[2], 1.0);
    EXPECT_NEAR(out.values[3], 100.0, 1e-9); // 0 counts as 10^LogZero = 10^0
    Zp5d::Settings::CGeneral::instance().logZero().setValue(2.0);
    GDBValueSet again;
    p->interpolateValues(again, a, b, 0.5);
    EXPECT_NEAR(again.values[3], 1000.0, 1e-9);
    // Signs are lost on the logarithmic scale; a missing value reads 0.
    GDBValueSet c, d, mixed;
    c.values = {-1e12};
    d.values = {1e14};
    p->interpolateValues(mixed, c, d, 0.5);
    EXPECT_NEAR(mixed.values[0] / 1e13, 1.0, 1e-12);
    EXPECT_NEAR(mixed.values[1], 0.0, 0);
    EXPECT_EQ(mixed.values.size(), 4u);
}

TEST_F(VolumeCut, VectorsAreProjectedIntoThePlane)
{
    auto g = build(Fixtures::cube2());
    const double y = 0.5;
    const double plane[4] = {0, 1, 0, -y};
    std::unique_ptr<GDBPlanarStruct> p(g->cutByPlane(plane, {1, 0, 0}, {0, 0, 1}, true));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->vectorQuantities.size(), 1u);
    const GDBVectorImpurity& velocity = *p->vectorQuantities[0];
    for (const GDBPlanarPoint* q : p->points)
        for (const GDBValueSet* set : q->valueSets) {
            EXPECT_EQ(set->values.at(size_t(velocity.xIndex)), 1.0);
            EXPECT_EQ(set->values.at(size_t(velocity.yIndex)), 3.0);
            EXPECT_EQ(set->values.at(size_t(velocity.zIndex)), 0.0);
        }
    std::unique_ptr<GDBPlanarStruct> kept(g->cutByPlane(plane, {1, 0, 0}, {0, 0, 1}, false));
    EXPECT_EQ(kept->points[0]->valueSets[0]->values.at(size_t(velocity.yIndex)), 2.0);
}

TEST_F(VolumeCut, GasRegionsFollowThePreference)
{
    Fixtures::Cube2Options gas;
    gas.gas = true;
    auto g = build(Fixtures::cube2(gas));
    const double x[4] = {1, 0, 0, -0.5};
    std::unique_ptr<GDBPlanarStruct> hidden(g->cutByPlane(x, {0, 1, 0}, {0, 0, 1}, false));
    EXPECT_EQ(hidden->regions.size(), 1u);
    EXPECT_EQ(hidden->triangles.size(), 8u);
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    std::unique_ptr<GDBPlanarStruct> shown(g->cutByPlane(x, {0, 1, 0}, {0, 0, 1}, false));
    EXPECT_EQ(shown->regions.size(), 2u);
    EXPECT_EQ(shown->triangles.size(), 16u);
    EXPECT_EQ(shown->points.size(), 15u);
    // Interface sides: one boundary edge per region.
    int boundary = 0;
    for (const GDBPlanarEdge* e : shown->edges)
        boundary += e->boundary;
    EXPECT_EQ(boundary, 16);
    // Each region's values stay its own at the interface.
    for (const GDBPlanarPoint* q : shown->points)
        EXPECT_EQ(q->valueSets.size(), q->v == 1.0 ? 2u : 1u);
}

TEST_F(VolumeCut, NothingOnThePlaneGivesNull)
{
    auto g = build(Fixtures::cube2());
    const double away[4] = {0, 0, 1, -7};
    EXPECT_EQ(g->cutByPlane(away, {1, 0, 0}, {0, 1, 0}, false), nullptr);
    const double touching[4] = {1, 0, 0, 0}; // only faces of the cube's side touch x = 0
    std::unique_ptr<GDBPlanarStruct> side(g->cutByPlane(touching, {0, 1, 0}, {0, 0, 1}, false));
    ASSERT_TRUE(side);
    EXPECT_EQ(side->triangles.size(), 4u);
}

TEST_F(VolumeCut, FacesOfElementLessRegionsCountInThePlane)
{
    hand.region("body", 3);
    hand.region("contact", 29, true, 1);
    const int32_t a = hand.node(0, 0, 0), b = hand.node(1, 0, 0), c = hand.node(0, 1, 0), d = hand.node(0, 0, 1);
    hand.tetrahedron({a, b, c, d}, 0);
    hand.triangle(a, c, b, 1);
    const double bottom[4] = {0, 0, 1, 0};
    auto p = cut(bottom);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->regions.size(), 2u);
    EXPECT_TRUE(p->regions[1]->electrode);
    EXPECT_EQ(p->regions[1]->electrodeNumber, 1);
    EXPECT_EQ(p->triangles.size(), 2u);
    // Faces crossing the plane give nothing.
    auto through = cut();
    ASSERT_TRUE(through);
    EXPECT_EQ(through->regions.size(), 1u);
}

} // namespace
