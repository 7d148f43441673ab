/*
 * Checks a ruler tool from two sides. The first two tests call the pure functions that turn a line
 * geometry into readout texts and a drag direction into an anchor code. The rest drive a dialog
 * with synthetic mouse events over two fake views, so that a measurement travels from press to
 * move to release and ends in labels, a stored ruler or painted pixels. Permanent rulers are
 * looked up by view, while the current geometry and the labels are shared by the whole dialog, and
 * much of the checking is about keeping these two apart.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/tools/rulerdlg.h>
#include <zp2d/testsupport/slots.h>

#include <framework/views/viewrun.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp2d;

namespace {

LineGeometry segment(double x0, double y0, double x1, double y1)
{
    LineGeometry g;
    g.x0 = x0;
    g.y0 = y0;
    g.x1 = x1;
    g.y1 = y1;
    return g;
}

TEST(RulerReadouts, TableOfSegments)
{
    struct Case {
        LineGeometry g;
        const char* slope;
        const char* inverse;
        const char* xInt;
        const char* yInt;
        const char* angle;
    };
    // 44.9 degrees tells truncation from rounding: the expected texts are 44 and -44, so the
    // fraction is dropped towards zero on both sides. The last row agrees, with atan2(2, 1) =
    // 63.43 shown as 63.
    const double a = 44.9 * M_PI / 180.0;
    const Case cases[] = {
        {segment(0, 1, 2, 1), "0", "Inf", " none ", "1", "0 Degrees"},
        {segment(1, 0, 1, 2), "Inf", "0", " none ", " none ", "90 Degrees"},
        {segment(3, 3, 3, 3), "Inf", "0", " none ", " none ", "0 Degrees"},
        {segment(0, 0, std::cos(a), std::sin(a)), nullptr, nullptr, nullptr, nullptr, "44 Degrees"},
        {segment(0, 0, std::cos(a), -std::sin(a)), nullptr, nullptr, nullptr, nullptr, "-44 Degrees"},
        {segment(0, 1, 1, 3), "2", "0.5", "-0.5", "1", "63 Degrees"},
    };
    for (const Case& c : cases) {
        LineGeometry g = c.g;
        const RulerTexts t = rulerTexts(g, g.compute());
        // Rows with a null slope check the angle alone, because their sines and cosines give no
        // short decimal texts to compare.
        if (c.slope) {
            EXPECT_EQ(t.slope, QLatin1String(c.slope));
            EXPECT_EQ(t.inverseSlope, QLatin1String(c.inverse));
            EXPECT_EQ(t.interceptX, QLatin1String(c.xInt));
            EXPECT_EQ(t.interceptY, QLatin1String(c.yInt));
        }
        EXPECT_EQ(t.angle, QLatin1String(c.angle));
    }
    // Numbers keep three significant digits, so 1234 loses its 4 and switches to exponent form,
    // while 0.5 gets no padding zeros.
    EXPECT_EQ(rulerNumber(1234), QStringLiteral("1.23e+03"));
    EXPECT_EQ(rulerNumber(0.5), QStringLiteral("0.5"));
}

TEST(RulerReadouts, AnchorsFaceAwayFromTheDirection)
{
    struct Case {
        int dx, dy, anchor;
    };
    // The nine rows cover each sign combination of dx and dy. The code is a column base plus a row
    // offset: 0 for dx < 0, 3 for dx > 0, 6 for dx = 0, plus 0 for dy > 0, 1 for dy = 0, 2 for dy
    // < 0. For example (5, -5) gives 3 + 2 = 5.
    const Case cases[] = {{-5, -5, 2}, {5, -5, 5}, {0, -5, 8}, {0, 5, 6}, {0, 0, 7},
                          {-5, 0, 1},  {5, 0, 4},  {-5, 5, 0}, {5, 5, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(anchorFromDirection(c.dx, c.dy), c.anchor) << c.dx << "," << c.dy;
}

// Two views with separate plots and mesh slots share one dialog, which starts out attached to the
// first. Tests move it to the second by pressing there.
class RulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        // Iterating over the addresses of the members lets the loop body fill both pointers.
        for (Zp2dTest::FakeView** v : {&first, &second}) {
            auto* plot = new Plot();
            plot->setType(PlotTypeMesh);
            plot->addLevel(ToolsTest::makeSquare2(), QStringLiteral("square2.str"));
            plot->width = 400;
            plot->height = 300;
            *v = fixture.show(plot);
        }
        dialog = new RulerDlg(&parent);
        dialog->setView(first);
    }
    // The dialog goes before the members are destroyed, so the parent widget and the fixture with
    // its views still exist while it shuts down.
    void TearDown() override { delete dialog; }

    // Plays a whole left-button drag. Only the press names the view, so the dialog has to remember
    // it for the moves and the release. With no moves the release falls on the starting point,
    // which makes a plain click.
    void drag(CView* v, QPoint from, std::vector<QPoint> moves, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, m);
        dialog->mousePress(&press, v);
        for (QPoint p : moves) {
            // As in Qt's own move events, the changed button is NoButton while the held button
            // appears in the button state.
            QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, m);
            dialog->mouseMove(&move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, moves.empty() ? from : moves.back(), Qt::LeftButton,
                            Qt::NoButton, m);
        dialog->mouseRelease(&release);
        EXPECT_TRUE(release.isAccepted());
    }

    Zp2dTest::PluginFixture fixture;
    QWidget parent;
    Zp2dTest::FakeView* first = nullptr;
    Zp2dTest::FakeView* second = nullptr;
    RulerDlg* dialog = nullptr;
};

TEST_F(RulerTest, PermanentRulerComesFromDragsAndGoesWithClicksAndClosing)
{
    dialog->mpPermanent->setChecked(true);
    // Ten pixels still count as a click and leave no ruler; the eleven pixels of the next drag
    // make one.
    drag(first, {150, 150}, {{160, 150}});
    EXPECT_FALSE(dialog->permanentRuler(first));
    drag(first, {150, 150}, {{161, 150}});
    ASSERT_TRUE(dialog->permanentRuler(first));
    EXPECT_EQ(dialog->mpSlope->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->mpInvSlope->text(), QStringLiteral("Inf"));
    // A temporary measurement leaves it; a permanent click removes it.
    dialog->mpTemporary->setChecked(true);
    drag(first, {100, 100}, {{200, 200}});
    EXPECT_TRUE(dialog->permanentRuler(first));
    dialog->mpPermanent->setChecked(true);
    // 5 by 4 pixels stays below the drag threshold, so in permanent mode this is the click that
    // removes the ruler.
    drag(first, {100, 100}, {{105, 104}});
    EXPECT_FALSE(dialog->permanentRuler(first));

    // It belongs to its view; closing clears the attached view's ruler.
    drag(first, {100, 100}, {{200, 200}});
    drag(second, {100, 100}, {{200, 180}});
    EXPECT_TRUE(dialog->permanentRuler(first));
    EXPECT_TRUE(dialog->permanentRuler(second));
    // The dialog has to be visible first, since Qt sends no hide event to a widget that is already
    // hidden.
    dialog->show();
    dialog->hide();
    EXPECT_TRUE(dialog->permanentRuler(first));
    // The last press was on the second view, so that is the attached one and the one that loses
    // its ruler.
    EXPECT_FALSE(dialog->permanentRuler(second));
}

// A permanent ruler belongs to its view and goes at its close, whichever
// way it goes and whether or not the tool is attached to it: a later view
// made at the same address never shows it. Detached by the close, the tool
// shows no measurement of the closed view.
TEST_F(RulerTest, AClosedViewTakesItsPermanentRulerAndItsMeasurementAlong)
{
    dialog->mpPermanent->setChecked(true);
    drag(first, {100, 100}, {{200, 200}});
    drag(second, {100, 100}, {{200, 180}});
    // The address serves purely as a lookup key: the view is gone when it is used, so the lookup
    // must compare it and not follow it.
    const CView* closedFirst = first;
    Zp5d::destroyView(first);
    first = nullptr;
    EXPECT_FALSE(dialog->permanentRuler(closedFirst));
    EXPECT_TRUE(dialog->permanentRuler(second));
    const CView* closedSecond = second;
    Zp5d::destroyView(second);
    second = nullptr;
    EXPECT_FALSE(dialog->permanentRuler(closedSecond));
    // This view was the attached one, so its close also resets the shared geometry and returns the
    // labels to their initial text.
    EXPECT_EQ(dialog->geometry().length, 0.0);
    for (QLabel* readout : {dialog->mpStartX, dialog->mpEndY, dialog->mpLength, dialog->mpSlope})
        EXPECT_EQ(readout->text(), QStringLiteral("000.00")) << readout->objectName().toStdString();
}

TEST_F(RulerTest, ShiftKeepsTheMidpointAndLeavingTheImageEndsTheDrag)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    dialog->mousePress(&press, first);
    QMouseEvent move(QEvent::MouseMove, QPointF(220, 160), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    dialog->mouseMove(&move);
    const double midX = (dialog->geometry().x0 + dialog->geometry().x1) / 2;
    const double midY = (dialog->geometry().y0 + dialog->geometry().y1) / 2;
    // In pixels the first move leaves the midpoint of (200, 150) and (220, 160), which is (210,
    // 155). With Shift held the end goes to (240, 170), so the start has to go to (180, 140) to
    // keep it.
    QMouseEvent shifted(QEvent::MouseMove, QPointF(240, 170), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    dialog->mouseMove(&shifted);
    EXPECT_NEAR((dialog->geometry().x0 + dialog->geometry().x1) / 2, midX, 1e-9);
    EXPECT_NEAR((dialog->geometry().y0 + dialog->geometry().y1) / 2, midY, 1e-9);
    const QString kept = dialog->mpEndX->text();
    QMouseEvent outside(QEvent::MouseMove, QPointF(400, 170), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    dialog->mouseMove(&outside); // x = width: outside 0 < x <= width - 1
    // This point is inside again and differs from the last accepted one, so a drag that was still
    // running would change the end readout.
    QMouseEvent back(QEvent::MouseMove, QPointF(250, 170), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    dialog->mouseMove(&back);
    EXPECT_EQ(dialog->mpEndX->text(), kept);
}

TEST_F(RulerTest, OverlayDrawsTheBoxAndDiagonalInTheForeground)
{
    dialog->mpPermanent->setChecked(true);
    drag(first, {120, 80}, {{300, 220}});
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    dialog->paintOverlay(&painter, first);
    dialog->paintOverlay(&painter, second); // no ruler there: nothing
    // Painting has to be finished before the image's pixels are read.
    painter.end();
    // Corners are the drag's ends (up to the mapping's rounding).
    auto dark = [&](int x, int y) {
        // Searching the 3 x 3 neighbourhood allows the line to be one pixel off. The sample points
        // must therefore stay more than a pixel inside the image.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (qGray(image.pixel(x + dx, y + dy)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(dark(210, 80));  // top edge
    EXPECT_TRUE(dark(120, 150)); // left edge
    EXPECT_TRUE(dark(210, 150)); // diagonal
    // Inside the box but off its diagonal, which passes x = 250 at about y = 181, so the box must
    // not be filled.
    EXPECT_FALSE(dark(250, 110));
}

} // namespace
