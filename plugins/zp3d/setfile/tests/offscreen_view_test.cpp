// The off-screen view the tools (set-file tool, browser dump, render tool)
// and these tests share: with the program's scene objects and a context of
// its manager's own, it draws what it loaded. A manager that forgot to make
// its context current, or scene objects the program installs and the tools
// do not, would give an empty or a failed image.

#include <zp3d/setfile/tests/setfile3d_fixture.h>

#include <zp3d/view/plugin3d.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/view/tests/view_test_support.h>

#include <framework/views/shaderlibrary.h>

#include <QImage>

#include <set>

namespace Zp3d {
namespace Testing {
namespace {

TEST_F(SetFile3DTest, AnOffscreenViewWithItsOwnContextDrawsWhatItLoaded)
{
    // The same objects the program's start-up installs.
    const NeighbourFactories& objects = neighbourFactories();
    const OverlayFactories& overlays = overlayFactories();
    EXPECT_TRUE(objects.rayContainer && objects.isosurface && objects.vectorSet && objects.cutplaneTool);
    EXPECT_TRUE(overlays.axes && overlays.legend && overlays.title && overlays.markers && overlays.rulers);

    ASSERT_TRUE(manager.createContext("offscreen_view_test"));
    ASSERT_NE(Zp5d::ShaderLibrary::build(&manager), nullptr);
    View* v = makeView();
    const QImage image = v->renderImage(160, 120);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(160, 120));
    // The structure's faces give the picture colours beyond the background.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
    Zp5d::ShaderLibrary::destroy();
}

} // namespace
} // namespace Testing
} // namespace Zp3d
