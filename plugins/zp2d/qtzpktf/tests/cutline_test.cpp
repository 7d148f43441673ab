// A cutline is what a user reads profiles from. A crossing counted twice, an
// interface whose two sides come out in the wrong order, a value interpolated
// on the wrong scale or a distance off by rounding is a wrong profile. A
// difference must subtract matching quantities only, and say once when the
// meshes do not match. No polyline must be read before its length is known.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <misc/misc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBoron = 5;
constexpr int kPotential = 100;
constexpr int kMaterialA = 1;
constexpr int kMaterialB = 2;

struct Mesh {
    // A slot with the points, triangles (corner indices and region), regions
    // of the materials, and one record per point and region touching it with
    // the values given per point.
    static int make(std::vector<KTFPoint> points, std::vector<std::array<int, 4>> triangles, std::vector<int> materials,
                    std::vector<int> ids, std::vector<std::vector<double>> valuesPerPoint)
    {
        const int slot = ktf_newslot();
        KTFStructure* s = ktf_slot(slot);
        s->points = points;
        s->pointCount = int(points.size());
        for (size_t r = 0; r < materials.size(); ++r) {
            KTFRegion region;
            region.index = int(r);
            region.material = materials[r];
            s->regions.push_back(region);
        }
        s->nodeValues.resize(points.size());
        for (const auto& t : triangles) {
            KTFTriangle tri;
            tri.point0 = t[0];
            tri.point1 = t[1];
            tri.point2 = t[2];
            tri.region = t[3];
            tri.number = int(s->triangles.size()) + 1;
            s->triangles.push_back(tri);
            for (int k = 0; k < 3; ++k) {
                std::vector<KTFNodeValues>& list = s->nodeValues[size_t(t[size_t(k)])];
                bool present = false;
                for (const KTFNodeValues& r : list)
                    present = present || r.region == t[3];
                if (!present) {
                    KTFNodeValues r;
                    r.region = t[3];
                    r.material = materials[size_t(t[3])];
                    r.values = valuesPerPoint[size_t(t[size_t(k)])];
                    list.push_back(r);
                }
            }
        }
        s->triangleCount = int(s->triangles.size());
        s->trianglesAlt = s->triangles;
        s->quantityIds = ids;
        s->loadType = KTFLoadStructure;
        s->loadState = 2;
        s->dimension = 2;
        return slot;
    }

    // The unit square split along the diagonal: region 0 below it (material
    // A), region 1 above it (material B).
    static int square(int materialA = kMaterialA, int materialB = kMaterialB)
    {
        return make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2, 0}, {0, 2, 3, 1}}, {materialA, materialB},
                    {kBoron, kPotential}, {{1e16, 0}, {1e17, 1}, {1e18, 2}, {1e15, 3}});
    }
};

struct Cutline : ::testing::Test {
    void SetUp() override
    {
        ImpurityInfo::add(kBoron, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
        ImpurityInfo::add(kPotential, QStringLiteral("Potential"), QStringLiteral("V"), false, -1);
    }
    void TearDown() override
    {
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
    }
    std::vector<CutlineCrossing> cut(int slot, std::vector<KTFPoint> starts, std::vector<KTFPoint> ends)
    {
        std::vector<CutlineCrossing> out;
        ktf_cutlinepoints(slot, starts.data(), ends.data(), int(starts.size()), out);
        return out;
    }
    static std::vector<double> distances(const std::vector<CutlineCrossing>& list)
    {
        std::vector<double> d;
        for (const CutlineCrossing& c : list)
            d.push_back(c.distance);
        return d;
    }
};

TEST_F(Cutline, AnInterfaceCrossingHoldsBothSidesInTheOrderMet)
{
    const int slot = Mesh::square();
    const std::vector<CutlineCrossing> list = cut(slot, {{0, 0.5}}, {{1, 0.5}});
    ASSERT_EQ(distances(list), (std::vector<double>{0, 0.5, 1}));
    ASSERT_EQ(list[1].values.size(), 2u);
    // Left of the diagonal lies region 1 (material B): met first.
    EXPECT_EQ(list[1].values[0].material, kMaterialB);
    EXPECT_EQ(list[1].values[1].material, kMaterialA);
    EXPECT_EQ(list[0].values.size(), 1u);
    EXPECT_EQ(list[0].values[0].material, kMaterialB);
    EXPECT_EQ(list[2].values[0].material, kMaterialA);
    // Potential (linear) along the left edge from 0 to 3: 1.5 at its middle;
    // boron (logarithmic) from 1e16 to 1e15: 10^15.5.
    EXPECT_DOUBLE_EQ(list[0].values[0].values[1], 1.5);
    EXPECT_NEAR(list[0].values[0].values[0] / std::pow(10.0, 15.5), 1.0, 1e-12);

    const int section = ktf_cutline(slot, list);
    ASSERT_GE(section, 0);
    KTFStructure* s = ktf_slot(section);
    EXPECT_EQ(s->fileName, QStringLiteral("Cutline"));
    EXPECT_EQ(s->loadType, 2);
    EXPECT_EQ(s->packageId, 20);
    EXPECT_EQ(s->pointCount, 3);
    EXPECT_EQ(s->points[1].x, 0.5);
    EXPECT_EQ(s->quantityIds, (std::vector<int>{kBoron, kPotential}));
    EXPECT_EQ(s->nodeValues[1].size(), 2u);
    EXPECT_EQ(s->materialIds, (std::vector<int>{kMaterialB, kMaterialA}));
    EXPECT_EQ(s->materialCount, 2);
    ASSERT_EQ(s->junkCount, 1);
    EXPECT_EQ(s->junkIds[0], 11);
    EXPECT_EQ(s->junkParameters[0].intValue, 7);
    EXPECT_EQ(s->junkParameters[0].value, 0.0);
    EXPECT_EQ(ktf_getdatatype(s), 4);
}

TEST_F(Cutline, OneMaterialOnBothSidesGivesOneRecord)
{
    const int slot = Mesh::square(kMaterialA, kMaterialA);
    const std::vector<CutlineCrossing> list = cut(slot, {{0, 0.5}}, {{1, 0.5}});
    ASSERT_EQ(distances(list), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(list[1].values.size(), 1u);
}

TEST_F(Cutline, ALineThroughAMeshPointCrossesItOnce)
{
    // Four triangles of one material around the centre point 4.
    const int slot = Mesh::make({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}},
                                {{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {3, 0, 4, 0}}, {kMaterialA}, {kPotential},
                                {{0}, {1}, {2}, {3}, {4}});
    const std::vector<CutlineCrossing> list = cut(slot, {{0, 0.5}}, {{1, 0.5}});
    EXPECT_EQ(distances(list), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(list[1].values.size(), 1u);
    EXPECT_DOUBLE_EQ(list[1].values[0].values[0], 4.0);
}

TEST_F(Cutline, SegmentsAlongEdgesVerticalAndSloped)
{
    const int slot = Mesh::square();
    // Along the bottom edge: that edge gives nothing, the corners do.
    std::vector<CutlineCrossing> list = cut(slot, {{0, 0}}, {{1, 0}});
    EXPECT_EQ(distances(list), (std::vector<double>{0, 1}));
    // A vertical line against the horizontal and sloped edges.
    list = cut(slot, {{0.5, 0}}, {{0.5, 1}});
    EXPECT_EQ(distances(list), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(list[1].values.size(), 2u);
    // A sloped line against the vertical edges.
    list = cut(slot, {{0, 0.2}}, {{1, 0.8}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].distance, 0.0);
    EXPECT_NEAR(list[1].distance, std::hypot(0.5, 0.3), 1e-5);
    EXPECT_NEAR(list[2].distance, std::hypot(1.0, 0.6), 1e-5);
    // A polyline of two segments adds the first one's length.
    list = cut(slot, {{0, 0.5}, {2, 2}}, {{0.25, 0.5}, {2, 3}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].distance, 0.0);
    list = cut(slot, {{5, 5}, {0.5, 0}}, {{6, 5}, {0.5, 0.25}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].distance, 1.0);
}

TEST_F(Cutline, DistancesAreRoundedToFiveDecimals)
{
    const int slot = Mesh::square(kMaterialA, kMaterialA);
    for (double start : {-0.000004, 0.000004}) {
        const std::vector<CutlineCrossing> list = cut(slot, {{start, 0.5}}, {{1.5, 0.5}});
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back().distance, 1.0) << start;
    }
}

TEST_F(Cutline, NothingToCutGivesNoCrossingsAndAnEmptySection)
{
    const int slot = Mesh::square();
    std::vector<CutlineCrossing> out;
    ktf_cutlinepoints(slot, nullptr, nullptr, 0, out);
    KTFPoint p{0, 0.5};
    ktf_cutlinepoints(slot, &p, &p, -3, out);
    EXPECT_TRUE(out.empty());
    const int empty = ktf_cutline(slot, out);
    ASSERT_GE(empty, 0);
    EXPECT_EQ(ktf_slot(empty)->pointCount, 0);
    EXPECT_TRUE(ktf_slot(empty)->points.empty());
}

TEST_F(Cutline, MergingKeepsOnePlaceOfOneMaterialAndJoinsInterfaces)
{
    auto crossing = [](double d, int material, double value) {
        CutlineCrossing c;
        c.distance = d;
        KTFNodeValues r;
        r.material = material;
        r.values = {value};
        c.values.push_back(r);
        return c;
    };
    std::vector<CutlineCrossing> list = {crossing(0, 1, 0), crossing(0.5, 2, 1), crossing(0.5, 1, 2), crossing(1, 2, 3),
                                         crossing(1, 2, 4)};
    ktf_mergecrossings(list);
    ASSERT_EQ(distances(list), (std::vector<double>{0, 0.5, 1}));
    ASSERT_EQ(list[1].values.size(), 2u);
    EXPECT_EQ(list[1].values[0].material, 1);
    EXPECT_EQ(list[1].values[0].values, std::vector<double>{2});
    EXPECT_EQ(list[1].values[1].material, 2);
    EXPECT_EQ(list[1].values[1].values, std::vector<double>{1});
    EXPECT_EQ(list[2].values.size(), 1u);
}

TEST_F(Cutline, InterpolationScales)
{
    ImpurityInfo boron;
    boron.id = kBoron;
    boron.resolve(ById);
    const KTFPoint p{0, 0};
    const KTFPoint q{2, 0};
    const KTFPoint mid{1, 0};
    EXPECT_NEAR(boron.interpolate(p, q, 1e10, 1e12, mid) / 1e11, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(boron.interpolate(p, q, 1e16, -1e16, mid), 1.0);
    EXPECT_NEAR(boron.interpolate(p, q, -1e10, -1e12, mid) / -1e11, 1.0, 1e-12);
    // A vertical edge is walked by y.
    EXPECT_NEAR(boron.interpolate({0, 0}, {0, 4}, 1e10, 1e14, {0, 1}) / 1e11, 1.0, 1e-12);
    ImpurityInfo unknown;
    unknown.id = 987654;
    unknown.resolve(ById);
    EXPECT_DOUBLE_EQ(unknown.interpolate(p, q, 1e10, 1e12, mid), (1e10 + 1e12) / 2);

    misc_setLogFloor(-7.0);
    EXPECT_EQ(ktf_signedlog(0.5), -7.0);
    EXPECT_DOUBLE_EQ(ktf_signedlog(100), 2.0);
    EXPECT_DOUBLE_EQ(ktf_signedlog(-1000), -3.0);
    misc_setLogFloor(0.0);
}

TEST_F(Cutline, DifferenceOfTheCommonQuantitiesInTheFirstsOrder)
{
    const int first = Mesh::square();
    const int second = Mesh::square();
    ktf_slot(first)->quantityIds = {kBoron, kPotential};
    // The second lacks boron and lists potential under another position.
    KTFStructure* b = ktf_slot(second);
    b->quantityIds = {42, kPotential};
    for (auto& list : b->nodeValues)
        for (KTFNodeValues& r : list)
            r.values = {9.0, r.values[1] / 2};
    const int result = ktf_difference(first, second);
    ASSERT_GE(result, 0);
    KTFStructure* c = ktf_slot(result);
    EXPECT_EQ(c->quantityIds, std::vector<int>{kPotential});
    for (size_t p = 0; p < c->nodeValues.size(); ++p)
        for (const KTFNodeValues& r : c->nodeValues[p])
            EXPECT_EQ(r.values, std::vector<double>{double(p) / 2}) << p;
    // The sources are untouched.
    EXPECT_EQ(ktf_slot(first)->quantityIds.size(), 2u);

    // An empty second slot has no quantity in common.
    const int none = ktf_difference(first, kKTFSlotCount - 1);
    ASSERT_GE(none, 0);
    EXPECT_TRUE(ktf_slot(none)->quantityIds.empty());
    EXPECT_TRUE(ktf_slot(none)->nodeValues[0][0].values.empty());
}

TEST_F(Cutline, ARecordMissingInTheSecondIsReportedOnce)
{
    const int first = Mesh::square();
    const int second = Mesh::square(kMaterialA, kMaterialA);
    // Points 0 and 2 keep one record in the second.
    ktf_slot(second)->nodeValues[0].resize(1);
    ktf_slot(second)->nodeValues[2].resize(1);
    testing::internal::CaptureStderr();
    const int result = ktf_difference(first, second);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Structure error (Source) : node mismatch in difference\n");
    KTFStructure* c = ktf_slot(result);
    ASSERT_EQ(c->nodeValues[0].size(), 2u);
    EXPECT_EQ(c->nodeValues[0][0].values, (std::vector<double>{0, 0}));
    EXPECT_EQ(c->nodeValues[0][1].values, (std::vector<double>{0, 0}));
}

} // namespace
