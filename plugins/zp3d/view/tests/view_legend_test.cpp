// The legends in a real 3D view: the real legend objects, renderers and
// shader programs draw the region legend of a loaded structure in its
// corner, where the view's hit test and pick find it, and the contour
// legend of a picture of any size laid out as in the window.

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/display_mode.h>
#include <zp3d/render/render_legend.h>
#include <zp3d/view/view_save.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/settings/viewprefs.h>

#include <QFontMetrics>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <optional>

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

// The legend's rectangle cut out of the rows of a w by h picture of the view
// that hold it; the legend is laid out at the picture's size by a first row.
QImage legendInPicture(View& view, const CLegendCore& legend, QSize picture, int B)
{
    QImage row(picture.width(), 1, QImage::Format_ARGB32);
    if (!renderRowsOffscreen(view, row, picture, picture.height() - 1, Qt::white))
        return QImage();
    QPointF corner; // y upward
    if (!legendRectangleCorner(legend, picture.width(), picture.height(), B, corner))
        return QImage();
    const int Wi = legend.width() + 2 * B;
    const int Hi = legend.height() + 2 * B;
    QImage band(picture.width(), Hi, QImage::Format_ARGB32);
    if (!renderRowsOffscreen(view, band, picture, picture.height() - int(corner.y()) - Hi, Qt::white))
        return QImage();
    return band.copy(int(corner.x()), 0, Wi, Hi);
}

bool isInk(QRgb c)
{
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi < 128 && hi - lo < 24;
}

bool isBarColour(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 64;
}

// What the key's picture shows, in its font's line heights: the bar's width,
// the gap from the bar to the labels' ink and the room below the lowest ink.
struct KeyProportions {
    double bar = 0;
    double gap = 0;
    double below = 0;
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

// A picture the size of a page lays the contour key out as the window does,
// its gaps and bar grown with its font: the labels stay inside the key's box,
// off the colour bar, where the renderer's own layout puts them; at the
// page's size they once ran over the bar and the last was cut off by the
// box's bottom edge.
TEST_F(ViewLegendTest, TheContourKeyOfAPictureOfAnySizeIsTheWindowsKey)
{
    auto* properties = Zp5d::Settings::CProperties::instance();
    properties->backgroundColor().setValue(Qt::white);
    properties->foregroundColor().setValue(Qt::black);
    Zp5d::Settings::CLegend::instance().backgroundType().setValue(Zp5d::Settings::CLegend::Opaque);
    View view(&manager, 200, 150);
    view.resize(200, 150);
    std::unique_ptr<KDBStructure> s = Fixtures::cube2();
    ASSERT_TRUE(view.scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
    CDisplayMode* mode = view.scene()->displayMode();
    mode->setContourDisplayOn(true);
    auto* legend = dynamic_cast<CContourLegendObject*>(view.scene()->contourLegend());
    ASSERT_NE(legend, nullptr);
    const int B = legendBorderWidth();

    const struct {
        const char* scale;
        int contourType;
    } scales[] = {{"continuous", 0}, {"banded", 1}};
    for (const auto& scale : scales) {
        mode->setContourType(scale.contourType);
        std::optional<KeyProportions> window;
        for (const QSize picture : {QSize(800, 600), QSize(4000, 3000)}) {
            SCOPED_TRACE(testing::Message() << scale.scale << " " << picture.width() << "x" << picture.height());
            const QImage key = legendInPicture(view, *legend, picture, B);
            ASSERT_FALSE(key.isNull());
            ASSERT_TRUE(legend->available());
            const ContourKeyLayout layout = layOutContourKey(*legend, B);
            ASSERT_GE(layout.labels.size(), 2u);
            const QRect box(B, B, legend->width(), legend->height());
            const QRect title = legendTitleBox(*legend, B);

            // The bar is where the layout puts it (its outline drawn over its edge).
            QRect bar;
            for (int y = 0; y < key.height(); ++y)
                for (int x = 0; x < key.width(); ++x)
                    if (isBarColour(key.pixel(x, y)))
                        bar |= QRect(x, y, 1, 1);
            EXPECT_TRUE(layout.bar.adjusted(-1, -1, 1, 1).contains(bar)) << "bar";
            EXPECT_TRUE(bar.adjusted(-1, -1, 1, 1).contains(layout.bar)) << "bar";

            // Every label lies inside the box and beside the bar.
            for (const ContourKeyLabel& label : layout.labels) {
                EXPECT_TRUE(box.contains(label.box)) << label.text.toStdString();
                EXPECT_GT(label.box.left(), layout.bar.right() + 1) << label.text.toStdString();
            }
            // The ink is in the title's and the labels' boxes, never on the box's edge.
            int lowest = -1;
            int leftmost = key.width();
            int unboxed = 0;
            int onEdge = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = layout.bar.right() + 2; x <= box.right(); ++x) {
                    if (!isInk(key.pixel(x, y)))
                        continue;
                    const QPoint at(x, y);
                    bool boxed = title.adjusted(-2, -2, 2, 2).contains(at);
                    for (const ContourKeyLabel& label : layout.labels)
                        boxed = boxed || label.box.adjusted(-2, -2, 2, 2).contains(at);
                    unboxed += !boxed;
                    onEdge += !box.adjusted(1, 1, -1, -1).contains(at);
                    if (y > title.bottom() + 2) {
                        lowest = std::max(lowest, y);
                        leftmost = std::min(leftmost, x);
                    }
                }
            EXPECT_EQ(unboxed, 0) << "ink pixels outside the title and the labels";
            EXPECT_EQ(onEdge, 0) << "ink pixels on the box's edge";
            ASSERT_GE(lowest, 0) << "the labels are drawn";

            const double fh = QFontMetrics(legend->font()).height();
            // The bar's outline is drawn over the columns at its sides.
            const KeyProportions seen{(bar.width() + 2) / fh, (leftmost - bar.right()) / fh,
                                      (box.bottom() - lowest) / fh};
            if (!window) {
                window = seen;
                continue;
            }
            // As in the window, within what rounding to whole pixels and the
            // font's own hinting move.
            EXPECT_NEAR(seen.bar, window->bar, 0.3 * window->bar);
            EXPECT_NEAR(seen.gap, window->gap, 0.3 * window->gap);
            EXPECT_NEAR(seen.below, window->below, 0.3 * window->below);
        }
    }
}
