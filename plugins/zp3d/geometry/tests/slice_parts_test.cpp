// The slice's material and region parts: hidden parts and parts the gas and
// air preferences leave out have no box; a material part's box is the union
// of its shown regions'; clearing hidden flags never shows what the
// preferences hide; a region's value range reads only values of the
// triangle's own region.
#include <zp3d/geometry/tests/hand_geometry.h>

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/slice_parts.h>

#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <cfloat>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

const double kZZero[4] = {0, 0, 1, 0};

struct SliceParts : ::testing::Test {
    HandGeometry hand;
    std::unique_ptr<GDBPlanarStruct> planar;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
        hand.region("left", 3);
        hand.region("right", 3);
        hand.region("gas", 68);
        hand.quantity(100, "Potential");
        planar.reset(new GDBPlanarStructVolumeMesh(*hand.g, kZZero, {1, 0, 0}, {0, 1, 0}));
        // Region 0: a triangle over (0,0)-(1,1); region 1 over (2,0)-(4,3); region 2 (gas) over (5,5)-(6,6).
        const double corners[3][3][2] = {{{0, 0}, {1, 0}, {0, 1}}, {{2, 0}, {4, 0}, {2, 3}}, {{5, 5}, {6, 5}, {5, 6}}};
        // Region 0's first corner holds its largest value and region 1's its
        // smallest, so the maximum must be updated also where the minimum
        // was; region 2 has one value only (its first corner).
        const double values[3][3] = {{5, 1, 3}, {-2, 0, 9}, {100, 100, 100}};
        for (int r = 0; r < 3; ++r) {
            int32_t id[3];
            for (int k = 0; k < 3; ++k) {
                GDBPlanarPoint* p = planar->findOrAddPoint({corners[r][k][0], corners[r][k][1], 0});
                id[k] = p->index;
                if (r == 2 && k > 0)
                    continue;
                auto* set = new GDBValueSet;
                set->region = r;
                set->values = {values[r][k]};
                p->addValueSet(set);
            }
            planar->addTriangle(id[0], id[1], id[2], r);
        }
        // A value of another region on a corner of region 0's triangle is never read.
        auto* foreign = new GDBValueSet;
        foreign->region = 1;
        foreign->values = {-1000};
        planar->points[0]->addValueSet(foreign);
        planar->buildRegions(*hand.g);
        planar->assignMaterials(*hand.g);
        planar->collectRegionTriangles();
    }

    SliceRegionPart* regionPart(int r) { return new SliceRegionPart(planar->regions[size_t(r)], "r", Qt::red); }
};

TEST_F(SliceParts, BoxesOfRegionAndMaterialParts)
{
    ASSERT_EQ(planar->materials.size(), 2u);
    SliceMaterialPart group(planar->materials[0]);
    group.regionParts = {regionPart(0), regionPart(1)};
    EXPECT_EQ(group.bounds2D(), (BoundingBox2D{0, 0, 4, 3, false}));
    // The first region hidden: the second's box alone.
    group.regionParts[0]->hidden = true;
    EXPECT_TRUE(group.regionParts[0]->bounds2D().empty);
    EXPECT_EQ(group.bounds2D(), (BoundingBox2D{2, 0, 4, 3, false}));
    // A hidden material part has no box even with shown regions.
    group.regionParts[0]->hidden = false;
    group.hidden = true;
    EXPECT_EQ(group.bounds2D(), BoundingBox2D());

    SliceMaterialPart gas(planar->materials[1]);
    gas.regionParts = {regionPart(2)};
    gas.hidden = true;
    EXPECT_TRUE(gas.bounds2D().empty);
    EXPECT_TRUE(gas.regionParts[0]->bounds2D().empty);
    EXPECT_FALSE(gas.clearHidden());
    EXPECT_TRUE(gas.hidden);
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    EXPECT_EQ(gas.regionParts[0]->bounds2D(), (BoundingBox2D{5, 5, 6, 6, false}));
    EXPECT_TRUE(gas.clearHidden());
    EXPECT_FALSE(gas.hidden);
    EXPECT_FALSE(gas.clearHidden());
    EXPECT_EQ(gas.bounds2D(), (BoundingBox2D{5, 5, 6, 6, false}));
}

TEST_F(SliceParts, ClearHiddenReportsWhetherAnyFlagWasSet)
{
    SliceMaterialPart group(planar->materials[0]);
    group.regionParts = {regionPart(0), regionPart(1)};
    EXPECT_FALSE(group.clearHidden());
    group.regionParts[1]->hidden = true;
    EXPECT_TRUE(group.clearHidden());
    EXPECT_FALSE(group.regionParts[1]->hidden);
    group.release();
    EXPECT_TRUE(group.regionParts.empty());
}

TEST_F(SliceParts, ValueRangeOverTheRegionsTriangles)
{
    std::unique_ptr<SliceRegionPart> left(regionPart(0)), right(regionPart(1));
    EXPECT_EQ(left->valueRange(*planar, 0), std::make_pair(1.0, 5.0));
    EXPECT_EQ(right->valueRange(*planar, 0), std::make_pair(-2.0, 9.0));
    std::unique_ptr<SliceRegionPart> single(regionPart(2));
    EXPECT_EQ(single->valueRange(*planar, 0), std::make_pair(100.0, 100.0));
    // A quantity past the values reads 0.
    EXPECT_EQ(left->valueRange(*planar, 3), std::make_pair(0.0, 0.0));
    // Hidden flags and preferences are not consulted.
    left->hidden = true;
    EXPECT_EQ(left->valueRange(*planar, 0), std::make_pair(1.0, 5.0));
    // A region without triangles keeps the initial pair.
    planar->regions[0]->triangleIndices.clear();
    EXPECT_EQ(left->valueRange(*planar, 0), std::make_pair(DBL_MAX, -DBL_MAX));
}

} // namespace
