// The Poisson tool's overlay on a cross-section: layer bounds over the whole
// area height, the exclusive-or arrow under the selected layer, and nothing
// for mismatched layers, other plot types or a selection outside the list.

#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/poissonoverlay.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>

#include <framework/settings/viewprefs.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace Zp2d;

namespace {

// The arrow's fill: red in exclusive-or over the white background.
const QRgb kArrowOverWhite = qRgb(0, 255, 255);

class PoissonOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        Zp2dTest::resetPreferences();
        Zp5d::Settings::CProperties::instance()->foregroundColor().setValue(QColor(0, 0, 0));
        mesh.setType(PlotTypeMesh);
        mesh.addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
        mesh.display.mesh.contours[0].quantity = ToolsTest::kLinear;
        section.reset(makeCutPlot(mesh, {QPointF(0.0, 0.25)}, {QPointF(1.0, 0.25)}, KeyboardEntry));
        ASSERT_TRUE(section);
        ASSERT_EQ(section->type, PlotTypeXSection);
        size(400, 300);
    }
    void TearDown() override
    {
        section.reset();
        mesh.removeAllLevels();
        Zp2dTest::freeAllSlots();
    }
    void size(int w, int h)
    {
        section->width = w;
        section->height = h;
        section->transformData();
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    QImage paint(const Plot& plot, const PoissonLayerView& view)
    {
        QImage out = image;
        QPainter painter(&out);
        drawPoissonOverlay(&painter, plot, view);
        return out;
    }
    int deviceX(double x) const
    {
        QPoint d;
        grf_worldToDevicePoint(QPointF(x, 0.0), &d, *section, 2);
        return d.x();
    }
    static int count(const QImage& image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }

    Plot mesh;
    std::unique_ptr<Plot> section;
    QImage image;
    std::vector<PoissonLayer> layers{{0.0, 0.4, 1, 0}, {0.4, 0.8, 2, 0}};
    Zp2dTest::MessageRecorder messages;
};

TEST_F(PoissonOverlayTest, BoundsSpanTheAreaAndTheArrowSitsUnderTheSelectedLayer)
{
    const QImage out = paint(*section, {2, &layers, 1, true});
    const Plot::Area a = section->plotArea();
    // The shared bound (end of the first, start of the second) is one line.
    for (double x : {0.0, 0.4, 0.8}) {
        const int dx = deviceX(x);
        if (dx < a.left || dx > a.right)
            continue;
        for (int y = a.top; y <= a.bottom; y += 7)
            EXPECT_EQ(out.pixel(dx, y), qRgb(0, 0, 0)) << x << " " << y;
    }
    EXPECT_EQ(out.pixel(deviceX(0.2), a.top + 5), qRgb(255, 255, 255));
    // The arrow: tip at the middle of the selected layer, four fifths down.
    const int tx = deviceX(0.6);
    const int ty = (4 * a.bottom + 4) / 5;
    const int sy = (a.bottom - a.top + 1) / 70;
    EXPECT_EQ(out.pixel(tx, ty + 3 * sy), kArrowOverWhite);
    EXPECT_GT(count(out, kArrowOverWhite), 0);
    // Nothing outside the plot area.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (x < a.left || x > a.right || y < a.top || y > a.bottom) {
                ASSERT_EQ(out.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
}

TEST_F(PoissonOverlayTest, NothingOrNoArrowWhereTheToolCannotShowIt)
{
    // Layers that no longer match the solver's, or no list.
    EXPECT_EQ(paint(*section, {2, &layers, 1, false}), image);
    EXPECT_EQ(paint(*section, {2, nullptr, 1, true}), image);
    // Other plot types.
    EXPECT_EQ(paint(mesh, {2, &layers, 1, true}), image);
    Plot xy;
    xy.setType(PlotTypeXY);
    xy.width = 400;
    xy.height = 300;
    EXPECT_EQ(paint(xy, {2, &layers, 1, true}), image);
    // A selection outside the list: bounds only.
    for (int selected : {-1, 2, 7}) {
        const QImage out = paint(*section, {2, &layers, selected, true});
        EXPECT_NE(out, image) << selected;
        EXPECT_EQ(count(out, kArrowOverWhite), 0) << selected;
    }
    // A count below the list's length limits both.
    const QImage one = paint(*section, {1, &layers, 1, true});
    EXPECT_EQ(count(one, kArrowOverWhite), 0);
}

TEST_F(PoissonOverlayTest, NarrowAreaCollapsesTheArrowToALine)
{
    // The margins depend on the fonts: find a picture whose area is narrow.
    int width = 40;
    for (; width < 400; width += 5) {
        size(width, 300);
        const Plot::Area a = section->plotArea();
        if (a.right - a.left + 1 >= 10)
            break;
    }
    const Plot::Area a = section->plotArea();
    ASSERT_GE(a.right - a.left + 1, 10);
    ASSERT_LT(a.right - a.left + 1, 70);
    QImage out = image;
    {
        QPainter painter(&out);
        painter.setPen(QColor(0, 0, 255)); // the arrow keeps the painter's pen
        drawPoissonArrow(&painter, *section, 0.4, 0.8);
    }
    const int tx = deviceX(0.6);
    int changed = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) != image.pixel(x, y)) {
                EXPECT_EQ(x, tx) << y;
                ++changed;
            }
    EXPECT_GT(changed, 0);
}

} // namespace
