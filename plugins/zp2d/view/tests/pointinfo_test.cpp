// The point-information overlays of XY graphs: the nearest point (first of
// equals, exclusive-or, far cursors), every point (clipped), the text side
// and points without a text, and the view drawing them when switched on.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/pointinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/view/view2d.h>
#include <framework/settings/viewprefs.h>
#include <testsupport/test_paths.h>

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// Two curves with equal values, so every point has a twin at the same place;
// the third row carries no text.
const char* const kTagged = "ZYDB Tagged Data\n"
                            "4 3 3\n"
                            "X\n"
                            "Y\n"
                            "Z\n"
                            "0 0 0 first\n"
                            "1 3 3 second\n"
                            "2 1 1\n"
                            "3 2 2 last\n";

// Holds an opened XY plot with two curves and an image to paint on. device() turns data values
// into pixels; nearest() paints one overlay and returns what it recorded. The image keeps its
// pixels from one nearest() call to the next, so a test that compares pixels must fill it again or
// count on the exclusive-or.
struct PointInfoTest : ::testing::Test {
    ViewFixture f;
    View* view = nullptr;
    Plot* plot = nullptr;
    QImage image{400, 300, QImage::Format_RGB32};

    void SetUp() override
    {
        // Black and white differ in every colour bit, so an exclusive-or with their combination
        // turns a white pixel black and a black one white. The pixel checks below rely on this.
        Zp5d::Settings::CProperties::instance()->foregroundColor().setValue(QColor(Qt::black));
        Zp5d::Settings::CProperties::instance()->backgroundColor().setValue(QColor(Qt::white));
        view = f.open(f.write("tagged.dat", kTagged));
        ASSERT_NE(view, nullptr);
        plot = view->plot();
        ASSERT_EQ(plot->type, PlotTypeXY);
        // Both Y columns as curves.
        const BiasSet& set = *ktf_slot(plot->levels[0].slot)->tables[0];
        ASSERT_EQ(set.columnIds.size(), 3u);
        Cart& cart = plot->display.xy.cart;
        ASSERT_EQ(cart.xQuantity, set.columnIds[0]);
        cart.yQuantity[0] = set.columnIds[1];
        cart.yQuantity[1] = set.columnIds[2];
        cart.yCount = 2;
        ASSERT_EQ(plot->quantityCount(), 2);
        // QImage leaves its memory uninitialised, and the tests take any pixel that is not white
        // as painted.
        image.fill(Qt::white);
        // Runs after the curves are set, so that the plot is computed from both before a test maps
        // or draws points.
        plot->transformData();
    }
    QPoint device(double x, double y) const
    {
        return GrfMapping(*plot, 2, -1).point(x, y);
    }
    PointInfo nearest(QPoint cursor)
    {
        PointInfo info;
        // The painter ends with this call, so the image can be read and painted on again once it
        // returns.
        QPainter painter(&image);
        drawNearestPointInfo(&painter, *plot, info, cursor);
        return info;
    }
};

TEST_F(PointInfoTest, NearestPointTakesTheFirstOfEqualsAndItsTextSide)
{
    const QPoint second = device(1, 3);
    // The cursor misses the point by one pixel each way; the overlay must still sit on the point
    // itself, as devicePoint shows. Points count from 0, so 1 is the row with the text "second".
    const PointInfo info = nearest(second + QPoint(1, 1));
    EXPECT_EQ(info.shown, 1);
    EXPECT_EQ(info.point, 1);
    EXPECT_EQ(info.dataSet, 0);
    EXPECT_EQ(info.xQuantity, plot->xQuantity());
    EXPECT_EQ(info.yQuantity, plot->quantityId(0)); // the twin on curve 2 comes later
    EXPECT_EQ(info.slot, plot->levels[0].slot);
    EXPECT_EQ(info.devicePoint, second);
    EXPECT_EQ(info.text, "second");
    const Plot::Area a = plot->plotArea();
    // The middle column belongs to the right half: the text goes right of a point with x < mid and
    // left of one with x >= mid, 15 pixels away either way.
    const int mid = a.left + (a.right - a.left + 1) / 2;
    ASSERT_LT(second.x(), mid);
    EXPECT_EQ(info.anchor, 1);
    EXPECT_EQ(info.textPosition, second + QPoint(15, 0));
    // The square's sides in the exclusive-or of foreground and background.
    EXPECT_EQ(image.pixel(second + QPoint(0, -10)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(second + QPoint(10, 0)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(second + QPoint(0, 10)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(second + QPoint(-10, 0)), qRgb(0, 0, 0));

    // A point in the right half writes its text on its left.
    image.fill(Qt::white);
    const QPoint last = device(3, 2);
    ASSERT_GE(last.x(), mid);
    const PointInfo right = nearest(last);
    EXPECT_EQ(right.text, "last");
    EXPECT_EQ(right.anchor, 4);
    EXPECT_EQ(right.textPosition, last - QPoint(15, 0));
}

TEST_F(PointInfoTest, PointWithoutTextGetsOnlyItsSquare)
{
    const QPoint third = device(2, 1);
    const PointInfo info = nearest(third);
    EXPECT_EQ(info.point, 2);
    EXPECT_TRUE(info.text.isEmpty());
    // Only the square: every changed pixel lies on its outline.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            // Distances from the point: (10, 4) lies on the outline and passes, (4, 4) lies inside
            // and fails. A text drawn by mistake would leave pixels off the outline.
            const int dx = std::abs(x - third.x());
            const int dy = std::abs(y - third.y());
            EXPECT_TRUE((dx == 10 && dy <= 10) || (dy == 10 && dx <= 10)) << x << "," << y;
        }
    }
}

TEST_F(PointInfoTest, ExclusiveOrTwiceRestoresAndFarCursorsAreSafe)
{
    const QImage before = image;
    nearest(device(1, 3));
    EXPECT_NE(image, before);
    nearest(device(1, 3));
    EXPECT_EQ(image, before);
    // Squared distances past 32 bits (the sanitizers flag an overflow).
    const PointInfo far = nearest(QPoint(-30000, device(0, 0).y()));
    EXPECT_EQ(far.point, 0);
    const PointInfo other = nearest(QPoint(30000, device(3, 2).y()));
    EXPECT_EQ(other.point, 3);
    // Both differences are about 40000, and 2 * 40000 * 40000 = 3.2e9 exceeds 2147483647, the
    // largest signed 32-bit value. One axis alone, as with 30000 above, gives about 9e8 and fits.
    // Which point wins is left open here.
    const PointInfo corner = nearest(QPoint(-40000, -40000));
    EXPECT_EQ(corner.shown, 1);
}

TEST_F(PointInfoTest, NoCandidatesLeaveTheInfoAlone)
{
    PointInfo info;
    // 42 matches no point of this file, so a write by either function would show. Without an X
    // quantity to match, neither may touch the info.
    info.point = 42;
    plot->display.xy.cart.xQuantity = -1;
    QPainter painter(&image);
    drawNearestPointInfo(&painter, *plot, info, QPoint(100, 100));
    drawAllPointsInfo(&painter, *plot, info);
    painter.end();
    EXPECT_EQ(info.point, 42);
    EXPECT_EQ(info.shown, 0);
}

TEST_F(PointInfoTest, AllPointsAreClippedToThePlotArea)
{
    PointInfo info;
    {
        QPainter painter(&image);
        drawAllPointsInfo(&painter, *plot, info);
    }
    // The last candidate: curve 2, last step.
    EXPECT_EQ(info.point, 3);
    EXPECT_EQ(info.yQuantity, plot->quantityId(1));
    EXPECT_EQ(info.shown, 1);
    const Plot::Area a = plot->plotArea();
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool in = x >= a.left && x <= a.right && y >= a.top && y <= a.bottom;
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            EXPECT_TRUE(in) << x << "," << y;
            inside += in;
        }
    }
    // Two curves of four points make eight candidates, taken at 40 pixels apiece. Twins share a
    // place, so the sum fails if the second curve wiped out what the first had drawn.
    EXPECT_GT(inside, 8 * 40);
}

TEST_F(PointInfoTest, TheViewDrawsThemOnlyWhenSwitchedOnAndOnXYGraphs)
{
    const QPoint second = device(1, 3);
    // The lambda reads the view and the fixture, so the old source must be put back before they
    // go. It returns a global position, built from the point's pixel within the view.
    const CursorPosition previous = setCursorPositionSource(
        [this, second] { return f.manager.host.mapToGlobal(second + QPoint(view->x(), view->y())); });
    const QImage plain = view->renderImage(400, 300);
    view->showNearestPointInfo = true;
    const QImage withNearest = view->renderImage(400, 300);
    EXPECT_NE(withNearest, plain);
    EXPECT_EQ(view->nearestPointInfo.point, 1);
    // The square sits on the point as the graph draws its curve.
    EXPECT_EQ(view->nearestPointInfo.devicePoint, GrfMapping(*plot, plot->quantityScale(0), -1).point(1, 3));
    const Plot::Area a = plot->plotArea();
    EXPECT_TRUE(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)).contains(view->nearestPointInfo.devicePoint));
    view->showNearestPointInfo = false;
    view->showAllPointsInfo = true;
    const QImage withAll = view->renderImage(400, 300);
    EXPECT_NE(withAll, plain);
    // Both overlays record into nearestPointInfo, so with all points switched on it holds the last
    // candidate instead of the one under the cursor.
    EXPECT_EQ(view->nearestPointInfo.point, 3);
    setCursorPositionSource(previous);

    // A cross-section carries no X quantity: the switches draw nothing.
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(mesh, nullptr);
    const QImage meshPlain = mesh->renderImage(400, 300);
    mesh->showAllPointsInfo = true;
    mesh->showNearestPointInfo = true;
    EXPECT_EQ(mesh->renderImage(400, 300), meshPlain);
}

} // namespace
