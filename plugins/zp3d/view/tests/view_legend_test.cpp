// The legends in a real 3D view: the real legend objects, renderers and
// shader programs draw the region legend of a loaded structure in its
// corner, where the view's hit test and pick find it.

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>
#include <zp3d/scene/scene_overlays.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/settings/viewprefs.h>

#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

struct ViewLegendTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    OverlayFactories previousOverlays;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        ASSERT_TRUE(manager.makeContext());
        ASSERT_TRUE(Zp5d::ShaderLibrary::build(&manager));
        previousOverlays = overlayFactories();
        installLegendObjects();
    }
    void TearDown() override
    {
        setOverlayFactories(previousOverlays);
        Zp5d::ShaderLibrary::destroy();
        Zp5d::Settings::resetAll();
    }
};

} // namespace

TEST_F(ViewLegendTest, TheRegionLegendIsDrawnInItsCornerAndHit)
{
    Zp5d::Settings::CLegend::instance().backgroundType().setValue(Zp5d::Settings::CLegend::Opaque);
    const int w = 240;
    const int h = 180;
    View view(&manager, w, h);
    view.resize(w, h);
    std::unique_ptr<KDBStructure> s = Fixtures::cube2();
    ASSERT_TRUE(view.scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
    auto* legend = dynamic_cast<CLegendCore*>(view.scene()->regionLegend());
    ASSERT_NE(legend, nullptr);
    view.render();
    ASSERT_TRUE(legend->available());
    EXPECT_EQ(legend->position(), 4);
    EXPECT_EQ(legend->entries().size(), 2u) << "Silicon and Oxide";

    // Bottom right: the frame's outer edge 10 pixels from the right and bottom.
    const QImage image = view.resolveFramebuffer()->toImage();
    const QColor frame(127, 127, 127);
    const int right = w - 11;
    const int bottom = h - 11;                         // image rows count from the top
    const int top = bottom - (legend->height() + 6) + 1;
    const int left = right - (legend->width() + 6) + 1;
    EXPECT_EQ(image.pixelColor(right, bottom).rgb(), frame.darker(200).rgb());
    EXPECT_EQ(image.pixelColor(left, top).rgb(), frame.lighter(150).rgb());
    EXPECT_EQ(image.pixelColor(left + 1, top + 1).rgb(), frame.rgb());
    EXPECT_NE(image.pixelColor(right + 2, bottom).rgb(), frame.darker(200).rgb());
    // The first swatch holds the first material's colour.
    const QColor swatch = image.pixelColor(left + 3 + 6, top + 3 + 10 + legend->entryHeight() + 2);
    EXPECT_EQ(swatch.rgb(), legend->entries().front().colour.rgb());

    // Hit test (y from the bottom) and pick (y from the top) find the legend.
    EXPECT_EQ(view.legendAt(QPoint(right - 5, 15)), view.scene()->regionLegend());
    EXPECT_EQ(view.legendAt(QPoint(20, 15)), nullptr);
    EXPECT_EQ(view.pickObject(QPoint(right - 5, h - 15)), view.scene()->regionLegend());

    // The move mode finds the legend as an overlay and drives the legend's own placement.
    Primitive2D* overlay = view.overlayAt(QPoint(right - 5, 15));
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->originX(), legend->origin().first);
    overlay->setConstraintId(Primitive2D::Floating);
    overlay->setOrigin(0.25, 0.5);
    overlay->setOffset(0.0, 0.0);
    EXPECT_EQ(legend->constraint(), int(Primitive2D::Floating));
    EXPECT_DOUBLE_EQ(legend->origin().first, 0.25);
    EXPECT_DOUBLE_EQ(legend->origin().second, 0.5);
    EXPECT_EQ(view.overlayAt(QPoint(20, 15)), nullptr);
    overlay->setConstraintId(Primitive2D::Constrained);

    // Hidden, it is neither drawn nor hit.
    view.scene()->regionLegend()->setHidden(true);
    view.render();
    EXPECT_NE(view.resolveFramebuffer()->toImage().pixelColor(right, bottom).rgb(), frame.darker(200).rgb());
    EXPECT_EQ(view.legendAt(QPoint(right - 5, 15)), nullptr);
}

TEST_F(ViewLegendTest, ContourDisplayColoursTheRegionsThroughTheLegend)
{
    const int w = 160;
    const int h = 120;
    View view(&manager, w, h);
    view.resize(w, h);
    std::unique_ptr<KDBStructure> s = Fixtures::cube2();
    ASSERT_TRUE(view.scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
    CDisplayMode* mode = view.scene()->displayMode();
    mode->setContourDisplayOn(true);
    view.render();
    auto* contour = dynamic_cast<CContourLegendObject*>(view.scene()->contourLegend());
    ASSERT_NE(contour, nullptr);
    EXPECT_TRUE(contour->isShownInBrowser());
    EXPECT_EQ(contour->colors().size(), 30u);
    EXPECT_EQ(contour->labels().size(), contour->ticks().size());
}
