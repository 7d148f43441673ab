// The plug-in's paint hooks: without them the view draws no legends and no
// table plots, and the table surfaces have no 3D object list to fill.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/view/painthooks.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/render/surface3dlist.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewpaint.h>
#include <testsupport/test_paths.h>

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

TEST(PaintHooks, LegendsAndTheSurfaceListAreInstalled)
{
    ViewFixture f;
    const ViewPaintHooks saved = viewPaintHooks();
    setViewPaintHooks(ViewPaintHooks());
    const Surface3DListMaker savedMaker = setSurface3DListMaker(nullptr);
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/device2d.str")));
    ASSERT_NE(view, nullptr);
    view->plot()->flags[0] |= 0x5; // title and the region key
    const QImage without = view->renderImage(400, 300);
    EXPECT_EQ(makeSurface3DList(), nullptr);

    installPaintHooks();
    const QImage with = view->renderImage(400, 300);
    int changed = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            changed += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(changed, 100) << "the legends are painted";

    // The surface list paints what it was given inside the plot area.
    std::unique_ptr<Surface3DList> list = makeSurface3DList();
    ASSERT_NE(list, nullptr);
    const GRF3DCoord square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    list->addPolygon(square, 4, Qt::red, true);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        list->draw(&painter, *view->plot(), GRF3DTransform(), false);
    }
    int red = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            red += QColor(image.pixel(x, y)) == QColor(Qt::red);
    EXPECT_GT(red, 0);

    setViewPaintHooks(saved);
    setSurface3DListMaker(savedMaker);
}

} // namespace
