/*
 * Drives the integration form over a fake view: spin boxes, buttons and menu entries are worked as
 * a user would, and the results are read from the form's texts, its core, the plot and painted
 * images. Attaching takes over one flag word of the plot and hiding gives it back, neither leaving
 * an undo step. The plot belongs to the view, so closing the view must leave the form with nothing
 * that refers to it. Two parameterised suites cover the placing of the lines and the edge of the
 * hatched area on linear and logarithmic axes.
 */
#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/tools/integratedlg.h>
#include <framework/journal/journal.h>
#include <framework/views/viewrun.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace Zp2d;

namespace {

constexpr int kX = 8201;
constexpr int kY = 8202;

class IntegrateDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        ElectricalInfo::add(kX, QStringLiteral("Vx"), QStringLiteral("V"));
        ElectricalInfo::add(kY, QStringLiteral("Iy"), QStringLiteral("A"));
        // Ten points with five maxima: eleven features.
        std::vector<double> x, y;
        // Point i has x = i and y = 1 for even i or 2 for odd i. Each inner point is thus a turn
        // and both ends count too, which makes feature i the same as point i and lets the tests
        // below treat the two numbers alike.
        for (int i = 0; i < 12; ++i) {
            x.push_back(i);
            y.push_back(1.0 + (i % 2));
        }
        Zp2dTest::SlotBuilder b;
        b.loadType(KTFLoadUserData).biasSet({kX, kY}, {x, y});
        auto* plot = new Plot();
        plot->setType(PlotTypeXY);
        plot->addLevel(b.slot(), QStringLiteral("curve.dat"));
        plot->display.xy.cart.xQuantity = kX;
        plot->display.xy.cart.yQuantity[0] = kY;
        plot->display.xy.cart.yCount = 1;
        plot->width = 400;
        plot->height = 300;
        // A value that differs from both 0 and the word the tool sets, so that saving and
        // restoring it can be told apart from clearing it.
        plot->flags[1] = 7;
        view = fixture.show(plot);
        // Recording starts before the dialog is attached. Otherwise an undo step made by attaching
        // would go unnoticed.
        view->journal()->startRecording();
        dialog = new IntegrateDlg(&parent);
        dialog->setView(view);
    }
    // The dialog goes first, while the view it may still be attached to is alive in the fixture.
    void TearDown() override { delete dialog; }

    Zp2dTest::PluginFixture fixture;
    Zp2dTest::MessageRecorder messages;
    QWidget parent;
    Zp2dTest::FakeView* view = nullptr;
    IntegrateDlg* dialog = nullptr;
};

TEST_F(IntegrateDlgTest, AttachSetsTheSpecialWordWithoutAStepAndHidingRestoresIt)
{
    EXPECT_EQ(view->plot()->flags[1], 32);
    EXPECT_EQ(dialog->savedSpecialFlags(), 7);
    EXPECT_FALSE(view->journal()->canUndo());
    // The lines start on features 0 and 1, where y is 1 and 2, so the area is (1 + 2) / 2 x 1 =
    // 1.5.
    EXPECT_EQ(dialog->mpArea->text(), QStringLiteral("1.5"));
    EXPECT_EQ(dialog->mpInterval->text(), QStringLiteral("[0, 1]"));
    dialog->show();
    dialog->hide();
    EXPECT_EQ(view->plot()->flags[1], 7);
    EXPECT_FALSE(view->journal()->canUndo());
}

// The view's close (a remote destroy) frees its plot. The tool lets go of
// everything it took from it (the features, the lines, the saved word, the
// plot its core reads), shows none of it, and every control then does
// nothing: the area of no plot is 0. A read of the freed plot is a fault
// under the sanitizers.
TEST_F(IntegrateDlgTest, AClosedViewLeavesNothingOfItsPlotInTheTool)
{
    dialog->show();
    dialog->mpBlueLine->setValue(3);
    Zp5d::destroyView(view);
    // The view is gone after the call, so the fixture's pointer is cleared to keep anything later
    // from using it.
    view = nullptr;
    EXPECT_EQ(dialog->core().plot(), nullptr);
    EXPECT_TRUE(dialog->core().features().empty());
    EXPECT_EQ(dialog->savedSpecialFlags(), 0);
    EXPECT_EQ(dialog->mpFeatures->count(), 1); // the header alone
    EXPECT_FALSE(dialog->mpRedLine->isEnabled());
    EXPECT_FALSE(dialog->mpBlueLine->isEnabled());
    EXPECT_EQ(dialog->mpArea->text(), QStringLiteral("0"));

    // The slots are called directly, so the steps reach the boxes even though they are disabled.
    for (QSpinBox* spin : {dialog->mpRedLine, dialog->mpBlueLine}) {
        spin->stepUp();
        spin->stepDown();
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button != dialog->mpOk)
            button->click();
    }
    dialog->mpFeatures->setCurrentRow(0);
    // The menu entries are another way into the same tool and must find no plot either. The check
    // on the messages below also asks that the missing plot is passed over silently.
    for (QAction* entry : dialog->contextMenu()->actions())
        entry->trigger();
    EXPECT_EQ(dialog->mpArea->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog->core().features().empty());
    EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join(QLatin1Char('\n')).toStdString();
}

// What the boxes show is where the lines stand: a typed number puts its
// line on that feature, an arrow step on the next or previous one.
struct SpinCase {
    const char* name;
    std::vector<std::pair<int, int>> typed; // line (0 red, 1 blue), value; 0 steps up, -1 steps down
    int red;                                // features the lines end on
    int blue;
};

class IntegrateSpinTest : public IntegrateDlgTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(IntegrateSpinTest, TheBoxesShowTheFeaturesTheLinesAreOn)
{
    const SpinCase& c = GetParam();
    // The entries are applied in order, because a step starts from wherever the entry before it
    // left the line.
    for (const auto& [line, value] : c.typed) {
        QSpinBox* spin = line == 0 ? dialog->mpRedLine : dialog->mpBlueLine;
        if (value == 0)
            spin->stepUp();
        else if (value == -1)
            spin->stepDown();
        else
            spin->setValue(value);
    }
    EXPECT_EQ(dialog->core().lineFeature(0), c.red);
    EXPECT_EQ(dialog->core().lineFeature(1), c.blue);
    EXPECT_EQ(dialog->mpRedLine->value(), c.red + 1);
    EXPECT_EQ(dialog->mpBlueLine->value(), c.blue + 1);
    // Asserted rather than expected, since the features are indexed with the case's numbers right
    // after it.
    ASSERT_EQ(dialog->core().features().size(), 12u);
    const IntegrateCore& core = dialog->core();
    const double red = core.xOf(core.features()[size_t(c.red)].point);
    const double blue = core.xOf(core.features()[size_t(c.blue)].point);
    const double low = std::min(red, blue);
    const double high = std::max(red, blue);
    // The interval runs from low to high whichever line is on the left: with red on 2 and blue on
    // 0 it reads [0, 2].
    EXPECT_EQ(dialog->mpInterval->text(), QStringLiteral("[%1, %2]").arg(low).arg(high));
}

// Red starts on feature 0 and blue on 1, and an untouched line stays there. In ArrowAfterTyping, 8
// puts blue on 7 and the step down on 6, while 5 puts red on 4 and the step up on 5. The typed 40
// is held at the box's highest value, 12, which is feature 11. RedSevenThenBackToTwo ends with
// both lines on the same feature.
INSTANTIATE_TEST_SUITE_P(
    Typed, IntegrateSpinTest,
    ::testing::Values(SpinCase{"BlueSixThenRedThree", {{1, 6}, {0, 3}}, 2, 5},
                      SpinCase{"RedSevenThenBackToTwo", {{0, 7}, {0, 2}}, 1, 1},
                      SpinCase{"LastFeature", {{1, 12}}, 0, 11},
                      SpinCase{"ArrowsStepOne", {{0, 0}, {0, 0}, {1, -1}}, 2, 0},
                      SpinCase{"ArrowAfterTyping", {{1, 8}, {1, -1}, {0, 5}, {0, 0}}, 5, 6},
                      SpinCase{"TypedPastTheEndStopsAtTheLast", {{0, 40}}, 11, 1}),
    [](const ::testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.name); });

TEST_F(IntegrateDlgTest, OptionsUsePressed)
{
    const QString area = dialog->mpArea->text();
    // Emits the signal alone, without a click, so the option has to be wired to the press and not
    // to the button's toggling or release. The area text stays the same because the curve is
    // positive and Absolute changes nothing there.
    dialog->mpAbsoluteVal->pressed();
    EXPECT_TRUE(dialog->core().options & IntegrateCore::Absolute);
    dialog->mpDrawArea->click();
    EXPECT_FALSE(dialog->core().options & IntegrateCore::DrawArea);
    EXPECT_EQ(dialog->mpArea->text(), area);
}

TEST_F(IntegrateDlgTest, AddLabelTwiceUpdatesOneLabel)
{
    dialog->mpAddLabel->click();
    dialog->mpBlueLine->setValue(3);
    dialog->mpAddLabel->click();
    int tool = 0;
    // The tool's label is recognised by its link value of 1. The second click must find that label
    // and rewrite it: with blue on feature 2 the area is 1.5 + 1.5 = 3.
    for (const ZPLabel& l : view->plot()->labels)
        tool += l.link == 1;
    EXPECT_EQ(tool, 1);
    EXPECT_EQ(view->plot()->labels[0].text, QStringLiteral("Interval: [0, 2]   Area: 3"));
    EXPECT_EQ(view->plot()->labels[0].align, 1);
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(IntegrateDlgTest, OverlayArrowsAndHatchedArea)
{
    const Plot& plot = *view->plot();
    const Plot::Area a = plot.plotArea();
    // The arrow changes sides here: at this column it still points right, and one pixel further it
    // points left.
    const int middle = a.left + (a.right - a.left + 1) / 2;
    EXPECT_GT(integrateArrow(plot, middle)[3].x(), middle);      // at the middle: right of the line
    EXPECT_LT(integrateArrow(plot, middle + 1)[3].x(), middle + 1);
    // In a plot only 60 pixels wide the arrow gets no sideways extent, so all its points share the
    // column of the line.
    Plot narrow;
    narrow.setType(PlotTypeXY);
    narrow.width = 60;
    narrow.height = 300;
    const QPolygon flat = integrateArrow(narrow, 10);
    for (const QPoint& p : flat)
        EXPECT_EQ(p.x(), 10);

    dialog->mpBlueLine->setValue(3);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    dialog->paintOverlay(&painter, view);
    // Painting is ended before the pixels are read, so that the image holds the finished drawing.
    painter.end();
    // Hatching reaches the bottom rows of the plot area between the lines.
    int dark = 0;
    // Only the lowest rows are searched, and five columns are left out at either side to keep
    // clear of the area's vertical edges.
    for (int y = a.bottom - 12; y <= a.bottom; ++y)
        for (int x = a.left + 5; x < a.right - 5; ++x)
            dark += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(dark, 0);

    // Nothing on a mesh plot.
    Plot mesh;
    mesh.setType(PlotTypeMesh);
    // The dialog stays attached to the first view and only the view handed to paintOverlay has a
    // mesh plot, so the drawing must depend on the plot being painted. The pixel checked is the
    // centre of the image.
    Zp2dTest::FakeView other(&fixture.manager, 400, 300);
    other.setPlot(new Plot());
    other.plot()->setType(PlotTypeMesh);
    QImage blank(400, 300, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QPainter p2(&blank);
    dialog->paintOverlay(&p2, &other);
    p2.end();
    EXPECT_EQ(blank.pixel(200, 150), qRgb(255, 255, 255));
}

// The hatched area's edge lies on the curve as the graph draws it: in the
// logarithms of a logarithmic axis, on the mapping of every curve.
struct AreaAxes {
    const char* name;
    int yScale;
    int xLog;
};

class IntegrateAreaTest : public IntegrateDlgTest, public ::testing::WithParamInterface<AreaAxes> {};

TEST_P(IntegrateAreaTest, TheUpperEdgeIsTheDrawnCurveAndTheLowerTheBottom)
{
    Plot& plot = *view->plot();
    plot.display.xy.cart.yScale = GetParam().yScale;
    plot.display.xy.cart.xLog = GetParam().xLog;
    // Attached again after the axes change, so that the core is set up from the plot as it now
    // stands.
    dialog->setView(view);
    // Starts at point 1 because point 0 has x = 0, which has no logarithm. Four points give eight
    // corners: the curve from left to right, then the bottom edge back from right to left.
    const QPolygon polygon = integrateAreaPolygon(plot, dialog->core(), 1, 4);
    ASSERT_EQ(polygon.size(), 8);
    const GrfMapping drawn(plot, GetParam().yScale, -1);
    for (int k = 0; k < 4; ++k) {
        const double x = 1.0 + k;
        const double y = 1.0 + ((1 + k) % 2);
        const double wx = GetParam().xLog ? std::log10(x) : x;
        const double wy = GetParam().yScale == 1 ? std::log10(y) : y;
        EXPECT_EQ(polygon[k], drawn.polygonPoint(wx, wy)) << GetParam().name << " point " << k;
        // Corner 7 - k lies straight below corner k, so 7 pairs with 0 and 4 with 3. The lower
        // edge is one pixel row past the bottom of the plot area.
        EXPECT_EQ(polygon[7 - k], QPoint(polygon[k].x(), plot.plotArea().bottom + 1)) << GetParam().name;
    }
}

// The logarithmic cases would fail if the polygon used plain values: point 2 with x = 2 and y = 1
// must be mapped from about (0.301, 0) when both axes are logarithmic.
INSTANTIATE_TEST_SUITE_P(Axes, IntegrateAreaTest,
                         ::testing::Values(AreaAxes{"linear", 0, 0}, AreaAxes{"log y", 1, 0},
                                           AreaAxes{"log x and y", 1, 1}));

} // namespace
