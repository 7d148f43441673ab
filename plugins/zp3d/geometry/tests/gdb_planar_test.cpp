// The planar structure's shared operations. The point match decides which cut
// points are one: the grid behind it must answer exactly what a scan of every
// point answers (nearest point, first of equals, then nearly equal in both
// coordinates), or cuts would split or merge points. Triangles must stay
// counter-clockwise and unique per region; ranges follow the preferences.
#include <zp3d/geometry/tests/hand_geometry.h>

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/plane_helpers.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <cfloat>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Coefficients of ax + by + cz + d = 0, here the plane z = 0.
const double kXYPlane[4] = {0, 0, 1, 0};

struct Planar : ::testing::Test {
    HandGeometry hand;

    void SetUp() override
    {
        // The preferences are shared and the range tests change them, so each test starts again
        // with gas and air hidden and net doping option 1.
        Zp5d::Settings::createAll();
        Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
        Zp5d::Settings::CProperties::instance()->showAir().setValue(false);
        Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(1);
    }

    // The planar structure takes its quantities from the hand geometry when it is built, so a test
    // must add them before it calls this.
    std::unique_ptr<GDBPlanarStruct> planar(const double plane[4] = kXYPlane, Point3d u = {1, 0, 0},
                                            Point3d v = {0, 1, 0})
    {
        return std::unique_ptr<GDBPlanarStruct>(new GDBPlanarStructSurfaceMesh(*hand.g, plane, u, v));
    }
};

// The match rule as the plain scan states it.
int32_t scanMatch(const std::vector<std::pair<double, double>>& points, double u, double v)
{
    double best = DBL_MAX;
    int32_t candidate = -1;
    for (size_t k = 0; k < points.size(); ++k) {
        const double d = (points[k].first - u) * (points[k].first - u) + (points[k].second - v) * (points[k].second - v);
        // The strict comparison keeps the first of equally near points. A distance that is NaN or
        // infinite never passes it, so points that are not finite never become the candidate.
        if (d < best) {
            best = d;
            candidate = int32_t(k);
        }
    }
    // Only the nearest point is tested. If it is not nearly equal in both coordinates the answer
    // is -1, and no point farther away is tried.
    if (candidate >= 0 && DoubleNearlyEqual(points[size_t(candidate)].first, u) &&
        DoubleNearlyEqual(points[size_t(candidate)].second, v))
        return candidate;
    return -1;
}

TEST_F(Planar, PlaneHelpers)
{
    struct Case {
        double a, b;
        bool equal;
    };
    // The tolerance is relative: near 1 a difference of 1e-13 is accepted and 1e-11 is not, while
    // 0 and 1e-300 differ. The large pair must not overflow, and equal infinities agree although
    // their difference is NaN.
    const Case cases[] = {
        {1.0, 1.0, true},          {1.0, 1.0 + 1e-13, true}, {1.0, 1.0 + 1e-11, false}, {0.0, 0.0, true},
        {0.0, 1e-300, false},      {-0.0, 0.0, true},        {1e308, 1.0000000000001e308, true},
        {NAN, NAN, false},         {INFINITY, INFINITY, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleNearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;

    // The plane z = 0.25. Point and parameter start with values no result can have, so a function
    // that writes nothing would be noticed.
    const double plane[4] = {0, 0, 1, -0.25};
    Point3d p{9, 9, 9};
    double t = -1;
    ASSERT_TRUE(PlaneIntersectSegment(plane, {0, 0, 0}, {2, 0, 1}, p, t));
    // The parameter is the fraction of the way from the first end: z rises from 0 to 1 and meets
    // 0.25 at a quarter, where x is 2 × 0.25 = 0.5.
    EXPECT_EQ(t, 0.25);
    EXPECT_EQ(p, (Point3d{0.5, 0, 0.25}));
    EXPECT_FALSE(PlaneIntersectSegment(plane, {0, 0, 0.5}, {0, 0, 1}, p, t)); // beyond the end
    EXPECT_FALSE(PlaneIntersectSegment(plane, {0, 0, 0}, {1, 0, 0}, p, t));   // parallel
    // The two failed calls leave the earlier parameter as it was.
    EXPECT_EQ(t, 0.25);
    EXPECT_EQ(PlaneProjectPoint(plane, {1, 2, 3}), (Point3d{1, 2, 0.25}));
}

TEST_F(Planar, PointsMatchWithinRoundingNoise)
{
    auto p = planar();
    const GDBPlanarPoint* a = p->findOrAddPoint({0.3, 0.7, 0});
    // Only the coordinates in the plane decide: z = 0.4 differs from the first point and the match
    // still holds.
    EXPECT_EQ(p->findOrAddPoint({0.3 * (1 + 1e-13), 0.7 * (1 - 1e-13), 0.4}), a);
    // A shift of 1e-9 on 0.3 is about 3e-9 in relative terms, far above the tolerance, so this is
    // a new point with the next index.
    const GDBPlanarPoint* b = p->findOrAddPoint({0.3 + 1e-9, 0.7, 0});
    EXPECT_NE(b, a);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(p->points.size(), 2u);
    // Near zero only exact zeros agree.
    EXPECT_EQ(p->findOrAddPoint({0, 0, 0})->index, 2);
    EXPECT_EQ(p->findOrAddPoint({-0.0, 0, 0})->index, 2);
    EXPECT_EQ(p->findOrAddPoint({1e-20, 0, 0})->index, 3);
    // Not finite: always a point of its own.
    EXPECT_EQ(p->findOrAddPoint({NAN, 0, 0})->index, 4);
    EXPECT_EQ(p->findOrAddPoint({NAN, 0, 0})->index, 5);
    EXPECT_EQ(p->findOrAddPoint({INFINITY, 0, 0})->index, 6);
    EXPECT_EQ(p->findOrAddPoint({INFINITY, 0, 0})->index, 7);
    // Far beyond the data's scale the grid grows and still matches.
    const GDBPlanarPoint* far = p->findOrAddPoint({3e12, -2e12, 0});
    EXPECT_EQ(p->findOrAddPoint({3e12 * (1 + 1e-13), -2e12, 0}), far);
    EXPECT_EQ(p->findOrAddPoint({0.3, 0.7, 0}), a);
}

TEST_F(Planar, CoordinatesAreDotProductsWithTheAxes)
{
    const double z5[4] = {0, 0, 1, -5};
    // The plane's offset plays no part in u and v: they are plain dot products with the axes, so z
    // = 5 leaves them at 2 and 3.
    auto p = planar(z5);
    const GDBPlanarPoint* q = p->findOrAddPoint({2, 3, 5});
    EXPECT_EQ(q->u, 2.0);
    EXPECT_EQ(q->v, 3.0);
    const double x1[4] = {1, 0, 0, -1};
    auto side = planar(x1, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(side->normal, (Point3d{1, 0, 0}));
    // With the axes along y and z, the point (1, 4, -2) has u = 4 and v = -2, and x drops out.
    const GDBPlanarPoint* r = side->findOrAddPoint({1, 4, -2});
    EXPECT_EQ(r->u, 4.0);
    EXPECT_EQ(r->v, -2.0);
}

TEST_F(Planar, TheGridAnswersWhatTheScanAnswers)
{
    // Clusters of points a few rounding steps apart, at many magnitudes, so
    // that matches, near misses and ties across cell borders all occur. Once
    // with cells fitted to the data's scale, once with cells that start at
    // the smallest size and grow with the points.
    for (bool scaled : {true, false}) {
        SCOPED_TRACE(scaled ? "cells of the data's scale" : "growing cells");
        // Each pass has a geometry of its own, so the node that sets the scale in the first pass
        // does not reach the second.
        HandGeometry data;
        if (scaled)
            data.node(1000, 1000, 0);
        std::unique_ptr<GDBPlanarStruct> p(new GDBPlanarStructSurfaceMesh(*data.g, kXYPlane, {1, 0, 0}, {0, 1, 0}));
        // A fixed seed, so that a failing round number can be found again.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(-1, 1);
        std::vector<std::pair<double, double>> seen;
        // Scale 0 gives points at exact zero, where a relative tolerance accepts nothing but
        // zeros.
        const double scales[] = {0.0, 1e-3, 1.0, 37.5, 999.0};
        for (int round = 0; round < 4000; ++round) {
            const double scale = scales[random() % 5];
            double u = scale * unit(random), v = scale * unit(random);
            // About three rounds in four start from an earlier point and move it slightly.
            // Independent random points alone would hardly ever come close enough to test the
            // match.
            if (!seen.empty() && random() % 4 != 0) {
                const auto& base = seen[random() % seen.size()];
                // Each of the three noise sizes is drawn about a third of the time. They run from
                // shifts that surely match up to some near the tolerance, where a match and a miss
                // are both likely.
                const double noise = (random() % 3 == 0) ? 4.4e-12 : (random() % 2 ? 2e-12 : 1e-13);
                u = base.first * (1 + noise * unit(random));
                v = base.second * (1 + noise * unit(random));
                // Keeping u exact now and then leaves the decision to v alone.
                if (random() % 4 == 0)
                    u = base.first;
            }
            // The scan must run before findOrAddPoint, over the points known so far, as the grid
            // may add this one.
            const int32_t expected = scanMatch(seen, u, v);
            const GDBPlanarPoint* got = p->findOrAddPoint({u, v, 0});
            if (expected >= 0) {
                ASSERT_EQ(got->index, expected) << "round " << round;
            } else {
                // Without a match the new point takes the next index. The list grows only here, so
                // its positions stay equal to the structure's indices. ASSERT stops at the first
                // difference, because later indices would no longer correspond.
                ASSERT_EQ(got->index, int32_t(seen.size())) << "round " << round;
                seen.push_back({u, v});
            }
        }
    }
}

TEST_F(Planar, TrianglesAreCounterClockwiseAndOncePerRegion)
{
    auto p = planar();
    for (const Point3d& q : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0, 1, 0}, Point3d{2, 0, 0}})
        p->findOrAddPoint(q);
    // A clockwise triangle is dropped, not turned round.
    p->addTriangle(0, 2, 1, 0); // clockwise
    p->addTriangle(0, 1, 3, 0); // collinear
    EXPECT_TRUE(p->triangles.empty());
    p->addTriangle(0, 1, 2, 0);
    // The same three corners count as the same triangle whichever comes first, but only within one
    // region.
    p->addTriangle(1, 2, 0, 0); // the same corners in another order
    p->addTriangle(2, 0, 1, 0);
    p->addTriangle(0, 1, 2, 1); // another region
    ASSERT_EQ(p->triangles.size(), 2u);
    EXPECT_EQ(p->triangles[1]->index, 1);
    EXPECT_EQ(p->triangles[1]->region, 1);
    // A sliver just below the doubled area limit.
    p->findOrAddPoint({1, 1e-16, 0});
    // The corners (0, 0), (2, 0) and (1, 1e-16) are counter-clockwise, yet the doubled area is
    // only 2e-16, so the triangle is dropped like a collinear one.
    p->addTriangle(0, 3, 4, 0);
    EXPECT_EQ(p->triangles.size(), 2u);
}

TEST_F(Planar, QuantityRanges)
{
    hand.region("si", 3);
    hand.region("gas", 68);
    hand.quantity(5, "Boron", true);
    hand.quantity(100, "Potential");
    hand.quantity(115, "Net Doping", true);
    auto p = planar();
    // Value sets name a region by its position in this list, so the regions must be there before a
    // range is computed.
    for (int32_t r = 0; r < 2; ++r)
        p->regions.push_back(new GDBPlanarRegion(p.get(), r, *hand.g->regions[size_t(r)]));
    // The values are in quantity order: Boron, Potential, Net Doping. A set may be shorter than
    // the list, as the second one below is.
    auto set = [&](GDBPlanarPoint* point, int32_t region, std::vector<double> values) {
        auto* s = new GDBValueSet;
        s->region = region;
        s->values = std::move(values);
        point->addValueSet(s);
    };
    set(p->findOrAddPoint({0, 0, 0}), 0, {1e10, -1, 5e11});
    set(p->findOrAddPoint({1, 0, 0}), 0, {1e11, 3});
    set(p->findOrAddPoint({1, 0, 0}), 1, {1e20, 7, 1e20});
    GDBImpurity& boron = *p->quantities[0];
    GDBImpurity& potential = *p->quantities[1];
    GDBImpurity& net = *p->quantities[2];

    // On the logarithmic scale values below 1e12 are raised to it, so 1e10 and 1e11 both become
    // 1e12. The 1e20 belongs to the hidden gas region and is left out.
    p->computeQuantityRange(boron);
    EXPECT_EQ(boron.minimum, 1e12);
    EXPECT_EQ(boron.maximum, 1e12);
    // A linear quantity has no such floor: -1 and 3 stand as they are, and the gas region's 7 does
    // not count.
    p->computeQuantityRange(potential);
    EXPECT_EQ(potential.minimum, -1.0);
    EXPECT_EQ(potential.maximum, 3.0);
    p->computeQuantityRange(net); // linear with option 1; the missing value reads 0
    EXPECT_EQ(net.minimum, 0.0);
    EXPECT_EQ(net.maximum, 5e11);

    // With gas shown, the second region counts and the potential reaches 7. Option 0 makes net
    // doping logarithmic, so 5e11 and the missing value are raised to 1e12.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(0);
    p->computeQuantityRange(potential);
    EXPECT_EQ(potential.maximum, 7.0);
    p->computeQuantityRange(net);
    EXPECT_EQ(net.minimum, 1e12);
    EXPECT_EQ(net.maximum, 1e20);

    // No values at all.
    auto empty = planar();
    // Without values the range stays at its starting limits, with the minimum above the maximum. A
    // caller can recognise an empty range by that.
    empty->computeQuantityRange(*empty->quantities[1]);
    EXPECT_EQ(empty->quantities[1]->minimum, DBL_MAX);
    EXPECT_EQ(empty->quantities[1]->maximum, -DBL_MAX);
    // A value set of a region that is not there is skipped.
    set(empty->findOrAddPoint({0, 0, 0}), 4, {1, 2, 3});
    set(empty->points[0], -1, {1, 2, 3});
    // This structure has no regions, so both 4 and -1 are out of range, and neither may be used to
    // look one up.
    empty->computeQuantityRange(*empty->quantities[1]);
    EXPECT_EQ(empty->quantities[1]->maximum, -DBL_MAX);
}

TEST_F(Planar, CopiesGroupsAndSortsTheQuantities)
{
    // The last argument names the next quantity of a vector by id: 8 leads to 9 and 9 to 240,
    // which ends the chain. Such a chain of three becomes one vector quantity.
    hand.quantity(5, "Boron", true)->minimum = 3;
    hand.quantity(8, "Velocity X", false, 9);
    hand.quantity(9, "Velocity Y", false, 240);
    hand.quantity(240, "Velocity Z");
    hand.quantity(20, "F XX", false, 21);
    hand.quantity(21, "F YY", false, 22);
    hand.quantity(22, "F ZZ");
    hand.quantity(25, "E X", false, 26);
    hand.quantity(26, "E Y", false, 27);
    hand.quantity(27, "E Z", false, 99); // the chain's third member has a partner: no group
    auto p = planar();
    ASSERT_EQ(p->quantities.size(), 10u);
    EXPECT_EQ(p->quantities[0]->minimum, 3.0);
    EXPECT_EQ(p->quantities[3]->index, 3);
    // The quantities are copies with their ranges, so computing a range for the slice leaves the
    // geometry's own quantities unchanged.
    EXPECT_NE(p->quantities[0], hand.g->impurities[0]);
    ASSERT_EQ(p->vectorQuantities.size(), 2u);
    const GDBVectorImpurity& velocity = *p->vectorQuantities[0];
    // The group takes the name its members share, without the component letters: "Velocity X"
    // gives "Velocity" and "F XX" gives "F".
    EXPECT_EQ(velocity.name, "Velocity");
    EXPECT_EQ(velocity.xIndex, 1);
    EXPECT_EQ(velocity.zIndex, 3);
    EXPECT_EQ(velocity.zQuantityId, 240);
    EXPECT_EQ(p->vectorQuantities[1]->name, "F");
    ASSERT_EQ(p->sortedQuantities.size(), 10u);
    // The sorted lists go by name, so F comes before Velocity, while the plain lists keep the
    // order of the source.
    EXPECT_EQ(p->sortedQuantities[0]->name, "Boron");
    EXPECT_EQ(p->sortedQuantities[1]->name, "E X");
    EXPECT_EQ(p->sortedVectorQuantities[0]->name, "F");
}

TEST_F(Planar, RegionBoundsUseTrianglesElseEdges)
{
    GDBRegion* source = hand.region("substrate", 3);
    auto p = planar();
    for (const Point3d& q : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0, 1, 0}, Point3d{-5, 7, 0}})
        p->findOrAddPoint(q);
    auto* region = new GDBPlanarRegion(p.get(), 0, *source);
    p->regions.push_back(region);
    EXPECT_TRUE(region->substrate);
    EXPECT_TRUE(region->bounds().empty);
    // Even an empty box is cached as valid, so the flag has to be cleared before edges added later
    // can count.
    EXPECT_TRUE(region->boundsValid);
    region->boundsValid = false;
    p->addEdge(3, 1, 0);
    p->collectRegionEdges();
    // An edge is stored with its lower point index first: (3, 1) becomes 1 and 3.
    EXPECT_EQ(p->edges[0]->lo, 1);
    EXPECT_EQ(p->edges[0]->hi, 3);
    BoundingBox2D edgeBox = region->bounds();
    // The box lists both minimums, then both maximums. Points (1, 0) and (-5, 7) give u from -5 to
    // 1 and v from 0 to 7.
    EXPECT_EQ(edgeBox, (BoundingBox2D{-5, 0, 1, 7, false}));
    // Cached until invalidated; then triangles win over the wider edges.
    p->addTriangle(0, 1, 2, 0);
    p->collectRegionTriangles();
    EXPECT_EQ(region->bounds(), edgeBox);
    region->boundsValid = false;
    EXPECT_EQ(region->bounds(), (BoundingBox2D{0, 0, 1, 1, false}));
}

TEST_F(Planar, MaterialsInOrderOfFirstUse)
{
    hand.region("a", 3, false, 0, "Silicon");
    hand.region("b", 1, false, 0, "Oxide");
    hand.region("c", 3);
    auto p = planar();
    // The slice has its regions in the order b, c, a. Its material order follows this list and not
    // the geometry's, so Oxide comes first.
    for (int32_t r : {1, 2, 0})
        p->regions.push_back(new GDBPlanarRegion(p.get(), int32_t(p->regions.size()), *hand.g->regions[size_t(r)]));
    p->assignMaterials(*hand.g);
    ASSERT_EQ(p->materials.size(), 2u);
    EXPECT_EQ(p->materials[0]->name, "Oxide");
    EXPECT_EQ(p->materials[1]->name, "Silicon");
    // The indices are places in the slice's own list: c and a, both of material 3, are at 1 and 2
    // there, though the geometry has them at 2 and 0.
    EXPECT_EQ(p->materials[1]->regionIndices, (std::vector<int32_t>{1, 2}));
}

} // namespace
