// The tables through which the neighbouring libraries hand their objects to
// the scene: empty by default, replaced and restored whole, and the contract
// the stand-ins keep (an isosurface joins and leaves its container). Also the
// probe marker's box.
#include <zp3d/scene/tests/fakes/neighbour_fakes.h>

#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_types.h>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// Reads the function pointers of the global tables, lets a scoped object fill them for one block,
// drives the isosurface and slice entries there and reads the pointers again afterwards. The first
// checks hold only if nothing else in the process has left a table filled. What was destroyed is
// counted through the fakes' shared log and live slice count. The second test needs no tables.
TEST(SceneNeighbours, TablesStartEmptyAndComeBackAfterAReplacement)
{
    EXPECT_EQ(neighbourFactories().isosurface, nullptr);
    EXPECT_EQ(neighbourFactories().cutplaneTool, nullptr);
    EXPECT_EQ(sliceOperations().create, nullptr);
    EXPECT_EQ(setFileOperations().read, nullptr);
    {
        Fakes::ScopedFakeNeighbours fakes;
        ASSERT_NE(neighbourFactories().isosurface, nullptr);
        ASSERT_NE(sliceOperations().create, nullptr);

        CObjectIsosurfaceContainer* container = neighbourFactories().isosurfaceContainer(nullptr, nullptr);
        CObjectIsosurface* a = neighbourFactories().isosurface("a", Qt::red, container, nullptr, nullptr, nullptr, 1.0,
                                                               nullptr, 0, false, nullptr);
        CObjectIsosurface* b = neighbourFactories().isosurface("b", Qt::red, container, nullptr, nullptr, nullptr, 2.0,
                                                               nullptr, 0, false, nullptr);
        ASSERT_EQ(container->isosurfaces().size(), 2u);
        delete a;
        ASSERT_EQ(container->isosurfaces().size(), 1u);
        EXPECT_EQ(container->isosurfaces()[0], b);
        // Deleting the container takes b with it; a had already left the list in its own
        // destructor, so the log shows two destructions and not three.
        delete container;
        EXPECT_EQ(Fakes::countLog("~isosurface "), 2);

        Slice* slice = nullptr;
        // The slice comes back through the pointer argument and must be given to destroy() of the
        // same table.
        EXPECT_EQ(sliceOperations().create(nullptr, nullptr, nullptr, &slice, true).kind(), 8);
        ASSERT_NE(slice, nullptr);
        EXPECT_EQ(Fakes::liveSlices(), 1);
        sliceOperations().destroy(slice);
        EXPECT_EQ(Fakes::liveSlices(), 0);
    }
    EXPECT_EQ(neighbourFactories().isosurface, nullptr);
    EXPECT_EQ(sliceOperations().create, nullptr);
}

TEST(SceneNeighbours, ProbeMarkerBox)
{
    ProbeMarker m;
    m.x = 1;
    m.y = 2;
    m.z = 3;
    m.size = 0.5;
    EXPECT_TRUE(m.boundingBox().empty) << "not valid";
    m.valid = true;
    const BoundingBox b = m.boundingBox();
    EXPECT_FALSE(b.empty);
    // A marker of size 0.5 reaches 0.6 from its centre on each axis: 1 - 0.6 = 0.4 and 2 + 0.6 =
    // 2.6.
    EXPECT_DOUBLE_EQ(b.minX, 0.4);
    EXPECT_DOUBLE_EQ(b.maxY, 2.6);
    EXPECT_DOUBLE_EQ(b.maxZ, 3.6);
}

} // namespace
