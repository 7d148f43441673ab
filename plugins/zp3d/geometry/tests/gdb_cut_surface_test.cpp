// The surface-mesh cut. Its dangers: a face table collapsed into "any sign
// change" duplicates segments at in-plane edges and puts points on quad
// diagonals; a recursive outline search overflows the stack on long loops; an
// empty cut must still be a structure. The table is checked row by row
// against a copy of its own, and every case geometrically.
#include <zp3d/geometry/tests/hand_geometry.h>

#include <zp3d/geometry/gdb_cut.h>
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

const double kZHalf[4] = {0, 0, 1, -0.5};
const double kZZero[4] = {0, 0, 1, 0};

struct SurfaceCut : ::testing::Test {
    HandGeometry hand;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
    }

    std::unique_ptr<GDBPlanarStructSurfaceMesh> cut(const double plane[4] = kZZero)
    {
        GDBPlanarStruct* p = hand.g->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false);
        EXPECT_TRUE(p);
        EXPECT_EQ(p ? p->kind() : -1, 0);
        return std::unique_ptr<GDBPlanarStructSurfaceMesh>(static_cast<GDBPlanarStructSurfaceMesh*>(p));
    }

    // The edges as point coordinate pairs, for comparisons independent of numbering.
    static std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> edgeSet(const GDBPlanarStruct& p)
    {
        std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> out;
        for (const GDBPlanarEdge* e : p.edges) {
            auto a = std::make_pair(p.points[size_t(e->lo)]->u, p.points[size_t(e->lo)]->v);
            auto b = std::make_pair(p.points[size_t(e->hi)]->u, p.points[size_t(e->hi)]->v);
            out.insert({std::min(a, b), std::max(a, b)});
        }
        return out;
    }
};

// The face table as written down, one row per side combination that
// contributes: (sides, triangle items, half A items, half B items), an item
// being "Pij" (pair) or "Ni" (node). Every other combination gives nothing.
struct TableRow {
    const char* sides;
    const char* triangle;
    const char* halfA;
    const char* halfB;
};
const TableRow kTable[] = {
    {"002", "P02 P12", "P12", "P23"},     {"220", "P02 P12", "P12", "P23"},     {"020", "P01 P12", "P01 P12", "P03 P23"},
    {"202", "P01 P12", "P01 P12", "P03 P23"}, {"022", "P01 P02", "P01", "P03"}, {"200", "P01 P02", "P01", "P03"},
    {"012", "P02 N1", "N1", "N3"},        {"210", "P02 N1", "N1", "N3"},        {"021", "P01 N2", "P01 N2", "P03 N2"},
    {"201", "P01 N2", "P01 N2", "P03 N2"}, {"102", "P12 N0", "P12 N0", "P23 N0"}, {"120", "P12 N0", "P12 N0", "P23 N0"},
    {"112", "N0 N1", "N0 N1", "N0 N3"},   {"121", "N0 N2", "N0 N2", "N0 N2"},   {"211", "N1 N2", "N1 N2", "N2 N3"},
};

std::string itemsText(FacePart part, int s0, int s1, int s2)
{
    FaceCutItem items[2];
    const int n = faceCutItems(part, uint8_t(s0), uint8_t(s1), uint8_t(s2), items);
    std::string out;
    for (int k = 0; k < n; ++k) {
        if (!out.empty())
            out += ' ';
        if (items[k].second < 0)
            out += "N" + std::to_string(items[k].first);
        else
            out += "P" + std::to_string(items[k].first) + std::to_string(items[k].second);
    }
    return out;
}

TEST_F(SurfaceCut, FaceTableForAll27SideCombinations)
{
    for (int s0 = 0; s0 < 3; ++s0)
        for (int s1 = 0; s1 < 3; ++s1)
            for (int s2 = 0; s2 < 3; ++s2) {
                const std::string sides = std::to_string(s0) + std::to_string(s1) + std::to_string(s2);
                const TableRow* row = nullptr;
                for (const TableRow& r : kTable)
                    if (sides == r.sides)
                        row = &r;
                SCOPED_TRACE(sides);
                EXPECT_EQ(itemsText(FaceTriangle, s0, s1, s2), row ? row->triangle : "");
                EXPECT_EQ(itemsText(FaceQuadHalfA, s0, s1, s2), row ? row->halfA : "");
                EXPECT_EQ(itemsText(FaceQuadHalfB, s0, s1, s2), row ? row->halfB : "");
            }
    FaceCutItem items[2];
    EXPECT_EQ(faceCutItems(FaceTriangle, 3, 0, 2, items), 0);
}

TEST_F(SurfaceCut, EveryTriangleSideCombinationGeometrically)
{
    // One triangle per combination, its nodes at z = -1, 0, +1 by side, each
    // on its own corner of a right triangle; the cut is z = 0.
    const double corner[3][2] = {{0, 0}, {4, 0}, {0, 4}};
    for (int s0 = 0; s0 < 3; ++s0)
        for (int s1 = 0; s1 < 3; ++s1)
            for (int s2 = 0; s2 < 3; ++s2) {
                const int sides[3] = {s0, s1, s2};
                HandGeometry h;
                h.region("r", 3);
                int32_t n[3];
                for (int k = 0; k < 3; ++k)
                    n[k] = h.node(corner[k][0], corner[k][1], sides[k] - 1.0);
                h.triangle(n[0], n[1], n[2], 0);
                std::unique_ptr<GDBPlanarStruct> p(h.g->cutByPlane(kZZero, {1, 0, 0}, {0, 1, 0}, false));
                const std::string expected = itemsText(FaceTriangle, s0, s1, s2);
                SCOPED_TRACE(expected);
                // Two items make one segment, whose ends are the crossings and nodes listed.
                ASSERT_EQ(p->edges.size(), expected.empty() ? 0u : 1u);
                if (expected.empty())
                    continue;
                std::set<std::pair<double, double>> ends, want;
                for (int32_t q : {p->edges[0]->lo, p->edges[0]->hi})
                    ends.insert({p->points[size_t(q)]->u, p->points[size_t(q)]->v});
                FaceCutItem items[2];
                faceCutItems(FaceTriangle, uint8_t(s0), uint8_t(s1), uint8_t(s2), items);
                for (const FaceCutItem& item : items) {
                    const double* a = corner[item.first];
                    if (item.second < 0) {
                        want.insert({a[0], a[1]});
                        continue;
                    }
                    const double* b = corner[item.second];
                    const double za = sides[item.first] - 1.0, zb = sides[item.second] - 1.0;
                    const double t = za / (za - zb);
                    want.insert({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
                }
                EXPECT_EQ(ends, want);
            }
}

TEST_F(SurfaceCut, QuadsAreCutAlongTheirSidesNeverTheDiagonal)
{
    hand.region("r", 3);
    // Through two opposite sides: N0, N1 below, N2, N3 above.
    const int32_t a = hand.node(0, 0, -1), b = hand.node(2, 0, -1), c = hand.node(2, 2, 1), d = hand.node(0, 2, 1);
    hand.quad(a, b, c, d, 0);
    auto p = cut();
    ASSERT_EQ(p->edges.size(), 1u);
    EXPECT_EQ(edgeSet(*p), (std::set<std::pair<std::pair<double, double>, std::pair<double, double>>>{
                               {{0, 1}, {2, 1}}}));

    // The diagonal N0-N2 in the plane gives that diagonal, whichever of N1 and N3 is above.
    for (double z1 : {1.0, -1.0}) {
        HandGeometry h;
        h.region("r", 3);
        const int32_t n0 = h.node(0, 0, 0), n1 = h.node(2, 0, z1), n2 = h.node(2, 2, 0), n3 = h.node(0, 2, -z1);
        h.quad(n0, n1, n2, n3, 0);
        std::unique_ptr<GDBPlanarStruct> q(h.g->cutByPlane(kZZero, {1, 0, 0}, {0, 1, 0}, false));
        ASSERT_EQ(q->edges.size(), 1u) << z1;
        EXPECT_EQ(edgeSet(*q), (std::set<std::pair<std::pair<double, double>, std::pair<double, double>>>{
                                   {{0, 0}, {2, 2}}}));
    }
}

TEST_F(SurfaceCut, AnEdgeInThePlaneIsTakenOnceFromTheFaceAboveIt)
{
    struct Case {
        double third0, third1;
        size_t edges;
    };
    // Both above: each face gives the edge, and the duplicate is dropped.
    for (const Case& c : {Case{1, -1, 1u}, Case{-1, 1, 1u}, Case{1, 1, 1u}, Case{-1, -1, 0u}}) {
        HandGeometry h;
        h.region("r", 3);
        const int32_t a = h.node(0, 0, 0), b = h.node(1, 0, 0);
        const int32_t up = h.node(0.5, 1, c.third0), down = h.node(0.5, -1, c.third1);
        h.triangle(a, b, up, 0);
        h.triangle(b, a, down, 0);
        std::unique_ptr<GDBPlanarStruct> p(h.g->cutByPlane(kZZero, {1, 0, 0}, {0, 1, 0}, false));
        EXPECT_EQ(p->edges.size(), c.edges) << c.third0 << " " << c.third1;
    }
}

TEST_F(SurfaceCut, ASegmentOfTwoRegionsIsTwoEdges)
{
    hand.region("left", 3);
    hand.region("right", 1);
    hand.region("away", 1);
    const int32_t a = hand.node(0, 0, -1), b = hand.node(0, 0, 1), c = hand.node(1, 0, -1);
    const int32_t e = hand.node(0, 1, 5), f = hand.node(1, 1, 5), g = hand.node(0, 2, 5);
    hand.triangle(a, c, b, 0);
    hand.triangle(a, c, b, 1);
    hand.triangle(e, f, g, 2); // never meets the plane: no planar region
    auto p = cut();
    ASSERT_EQ(p->regions.size(), 2u);
    EXPECT_EQ(p->regions[1]->sourceRegion, 1);
    EXPECT_EQ(p->regions[1]->name, "right");
    ASSERT_EQ(p->edges.size(), 2u);
    EXPECT_EQ(p->edges[0]->lo, p->edges[1]->lo);
    EXPECT_EQ(p->edges[0]->hi, p->edges[1]->hi);
    EXPECT_EQ(p->edges[0]->region, 0);
    EXPECT_EQ(p->edges[1]->region, 1);
    EXPECT_TRUE(p->edges[0]->boundary && p->edges[1]->boundary);
    EXPECT_EQ(p->regions[0]->edgeIndices, (std::vector<int32_t>{0}));
    EXPECT_EQ(p->regions[1]->edgeIndices, (std::vector<int32_t>{1}));
    ASSERT_EQ(p->materials.size(), 2u);
    EXPECT_EQ(p->materials[1]->regionIndices, (std::vector<int32_t>{1}));
    EXPECT_TRUE(p->triangles.empty());
    ASSERT_EQ(p->outlines.size(), 2u);
    EXPECT_TRUE(p->outlines[0].empty());
}

TEST_F(SurfaceCut, TheSurfaceOfACubeGivesOneRingAndItsLoop)
{
    Zp5d::Settings::createAll();
    auto s = Fixtures::surfcube();
    GDBStructure* built = nullptr;
    ASSERT_EQ(GDBStructure::createFromStructure("surfcube.str", *s, nullptr, &built).kind(), 8);
    std::unique_ptr<GDBStructure> g(built);
    std::unique_ptr<GDBPlanarStruct> planar(g->cutByPlane(kZHalf, {1, 0, 0}, {0, 1, 0}, false));
    ASSERT_TRUE(planar);
    auto& p = static_cast<GDBPlanarStructSurfaceMesh&>(*planar);
    EXPECT_EQ(p.points.size(), 8u);
    EXPECT_EQ(p.edges.size(), 8u);
    ASSERT_EQ(p.regions.size(), 1u);
    ASSERT_EQ(p.outlines.size(), 1u);
    ASSERT_EQ(p.outlines[0].size(), 1u);
    const std::vector<int32_t>& loop = p.outlines[0][0];
    ASSERT_EQ(loop.size(), 9u);
    EXPECT_EQ(loop.front(), loop.back());
    EXPECT_EQ(loop.front(), 0);
    // Every step of the loop is an edge; the loop visits every point once.
    std::set<int32_t> visited(loop.begin(), loop.end() - 1);
    EXPECT_EQ(visited.size(), 8u);
    for (size_t k = 0; k + 1 < loop.size(); ++k) {
        bool found = false;
        for (const GDBPlanarEdge* e : p.edges)
            found |= (e->lo == std::min(loop[k], loop[k + 1]) && e->hi == std::max(loop[k], loop[k + 1]));
        EXPECT_TRUE(found) << k;
    }
    // Points are numbered in order of first use by the sorted segments.
    EXPECT_EQ(p.edges[0]->lo, 0);
    EXPECT_EQ(p.edges[0]->hi, 1);
    // Ranges without values: empty, or 1e12 for the concentrations.
    for (const GDBImpurity* q : p.quantities)
        EXPECT_TRUE(q->minimum == 1e12 || q->minimum > q->maximum);
}

TEST_F(SurfaceCut, RingsGiveOneLoopEach)
{
    // A square ring of four triangles standing across the plane, found again
    // from its other points but kept once.
    hand.region("r", 3);
    const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int32_t low[4], high[4];
    for (int k = 0; k < 4; ++k) {
        low[k] = hand.node(square[k][0], square[k][1], -1);
        high[k] = hand.node(square[k][0], square[k][1], 1);
    }
    for (int k = 0; k < 4; ++k)
        hand.quad(low[k], low[(k + 1) % 4], high[(k + 1) % 4], high[k], 0);
    auto p = cut();
    ASSERT_EQ(p->edges.size(), 4u);
    ASSERT_EQ(p->outlines[0].size(), 1u);
    EXPECT_EQ(p->outlines[0][0].size(), 5u);
}

TEST_F(SurfaceCut, ALongRingNeedsNoStack)
{
    // A band of 10 000 quads around a circle: 10 000 segments in one loop.
    constexpr int kSegments = 10000;
    hand.region("band", 3);
    std::vector<int32_t> low, high;
    for (int k = 0; k < kSegments; ++k) {
        const double a = 2 * M_PI * k / kSegments;
        low.push_back(hand.node(100 * std::cos(a), 100 * std::sin(a), -1));
        high.push_back(hand.node(100 * std::cos(a), 100 * std::sin(a), 1));
    }
    for (int k = 0; k < kSegments; ++k)
        hand.quad(low[size_t(k)], low[size_t((k + 1) % kSegments)], high[size_t((k + 1) % kSegments)],
                  high[size_t(k)], 0);
    auto p = cut();
    EXPECT_EQ(p->points.size(), size_t(kSegments));
    EXPECT_EQ(p->edges.size(), size_t(kSegments));
    ASSERT_EQ(p->outlines[0].size(), 1u);
    EXPECT_EQ(p->outlines[0][0].size(), size_t(kSegments) + 1);
}

TEST_F(SurfaceCut, AnEmptyCutIsAnEmptyStructure)
{
    hand.region("r", 3);
    hand.quantity(5, "Boron", true);
    hand.triangle(hand.node(0, 0, 1), hand.node(1, 0, 1), hand.node(0, 1, 2), 0);
    auto p = cut();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->points.empty());
    EXPECT_TRUE(p->edges.empty());
    EXPECT_TRUE(p->regions.empty());
    EXPECT_TRUE(p->outlines.empty());
    EXPECT_EQ(p->quantities.size(), 1u);
    // Without nodes there is nothing to cut at all.
    GDBStructure none;
    EXPECT_EQ(none.cutByPlane(kZZero, {1, 0, 0}, {0, 1, 0}, false), nullptr);
}

} // namespace
