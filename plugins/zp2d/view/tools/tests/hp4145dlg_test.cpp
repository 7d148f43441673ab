// The HP4145 form over a fake view: the handlers with their read-outs, the
// paint order (marker, overlay, line read-outs), the legend labels, the
// reticule steps, reattaching, and plots it must not read.

#include <zp2d/testsupport/fakes.h>
#include <framework/views/viewrun.h>
#include <zp2d/view/tools/hp4145dlg.h>
#include <zp2d/view/tools/hpdial.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>

#include <framework/journal/journal.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Zp2d;

namespace {

constexpr int kV = 8311;
constexpr int kI1 = 8312;
constexpr int kI2 = 8313;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class Hp4145DlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zp2dTest::freeAllSlots();
        ElectricalInfo::add(kV, QStringLiteral("Vdrain"), QStringLiteral("V"));
        ElectricalInfo::add(kI1, QStringLiteral("Idrain1"), QStringLiteral("A"));
        ElectricalInfo::add(kI2, QStringLiteral("Idrain2"), QStringLiteral("A"));
        view = fixture.show(xyPlot());
        setCurves(*view->plot());
        view->journal()->startRecording();
        dialog = new Hp4145Dlg(&parent);
        dialog->setView(view);
    }
    void TearDown() override
    {
        delete dialog;
        Zp2dTest::freeAllSlots();
    }

    // x = 0..4, I1 = x * x, I2 = -x.
    static Plot* xyPlot()
    {
        auto* plot = new Plot();
        plot->setType(PlotTypeXY);
        Zp2dTest::SlotBuilder b;
        std::vector<double> x, a, c;
        for (int i = 0; i < 5; ++i) {
            x.push_back(i);
            a.push_back(i * i);
            c.push_back(-i);
        }
        b.loadType(KTFLoadUserData).biasSet({kV, kI1, kI2}, {x, a, c});
        plot->addLevel(b.slot(), QStringLiteral("iv"));
        setCurves(*plot);
        return plot;
    }
    // I1 and I2 over V; the view may have applied its own defaults.
    static void setCurves(Plot& plot)
    {
        plot.display.xy.cart.xQuantity = kV;
        plot.display.xy.cart.yQuantity[0] = kI1;
        plot.display.xy.cart.yQuantity[1] = kI2;
        plot.display.xy.cart.yCount = 2;
        plot.display.xy.cart.ySide[0] = 0; // both on the left axis
        plot.display.xy.cart.ySide[1] = 0;
        plot.width = kWidth;
        plot.height = kHeight;
        plot.transformData();
    }

    QImage paint()
    {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        dialog->paintOverlay(&painter, view);
        return image;
    }

    void dial(double x)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 40.0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog->mpDial, &e);
    }

    QStringList lineTexts(int n) const
    {
        QStringList out;
        for (QLineEdit* e : dialog->lineReadouts[n])
            out << e->text();
        return out;
    }

    int labelsWithCodes() const
    {
        int n = 0;
        for (const ZPLabel& l : view->plot()->labels)
            n += l.link != 0;
        return n;
    }

    Zp2dTest::PluginFixture fixture;
    QWidget parent;
    Zp2dTest::FakeView* view = nullptr;
    Hp4145Dlg* dialog = nullptr;
};

TEST_F(Hp4145DlgTest, Form)
{
    EXPECT_EQ(dialog->objectName(), "Hp4145DlgBase");
    EXPECT_EQ(dialog->windowTitle(), "HP4145");
    EXPECT_EQ(dialog->property("caption").toString(), "Zephrane: HP4145");
    EXPECT_EQ(dialog->size(), QSize(466, 422));
    EXPECT_EQ(dialog->mpCreate->text(), "&Create");
    EXPECT_EQ(dialog->mpLegend->shortcut(), QKeySequence("Alt+Y"));
    EXPECT_TRUE(dialog->mpOk->isDefault());
    EXPECT_EQ(dialog->mpDial->minimumSize(), QSize(100, 100));
    EXPECT_EQ(dialog->mpJump->geometry(), QRect(60, 50, 31, 31));
    EXPECT_FALSE(dialog->mpUp->icon().isNull());
    // Tab order: the arrows after Size, the read-outs row by row before OK.
    auto nextFocus = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus);
        return w;
    };
    EXPECT_EQ(nextFocus(dialog->mpSize), dialog->mpUp);
    EXPECT_EQ(nextFocus(dialog->mpDown), dialog->mpSkip);
    EXPECT_EQ(nextFocus(dialog->mpLegend), dialog->mpCursorX);
    EXPECT_EQ(nextFocus(dialog->mpLine2invG), dialog->mpOk);
}

TEST_F(Hp4145DlgTest, CursorButtonsAndReadouts)
{
    for (int k = 0; k < 5; ++k)
        dialog->mpCreate->click();
    EXPECT_EQ(dialog->core.cursorCount, 4);
    EXPECT_EQ(dialog->core.selected, 3);
    WorldPoint lo, hi;
    view->plot()->worldLimits(&lo, &hi, nullptr, 0, -1, false);
    EXPECT_EQ(dialog->mpCursorX->text(), hpNumber((lo.x + hi.x) * 0.5));

    dialog->mpDelete->click();
    dialog->mpCursorX->setText("x");
    std::vector<int> order;
    for (int k = 0; k < 4; ++k) {
        dialog->mpSelect->click();
        order.push_back(dialog->core.selected);
        EXPECT_EQ(dialog->mpCursorX->text(), "-");
        EXPECT_EQ(dialog->mpCursorY->text(), "-");
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));

    // Moving toward an edge stops inside; read-outs rewritten every time.
    for (int k = 0; k < 80; ++k)
        dialog->mpRight->click();
    EXPECT_LT(dialog->core.cursors[0].x, hi.x);
    EXPECT_EQ(dialog->mpCursorX->text(), hpNumber(dialog->core.cursors[0].x));

    // Jump: the cursor onto the marker, the read-outs as they were.
    paint();
    const QString before = dialog->mpCursorX->text();
    dialog->mpJump->click();
    EXPECT_EQ(QPointF(dialog->core.cursors[0].x, dialog->core.cursors[0].y), QPointF(0, 0));
    EXPECT_EQ(dialog->mpCursorX->text(), before);

    while (dialog->core.cursorCount > 0)
        dialog->mpDelete->click();
    EXPECT_EQ(dialog->core.selected, -1);
    EXPECT_EQ(dialog->mpCursorX->text(), "-");
    dialog->mpSelect->click(); // guards hold with no cursor
    dialog->mpSize->click();
    dialog->mpUp->click();
    EXPECT_EQ(dialog->core.cursorCount, 0);
}

TEST_F(Hp4145DlgTest, PaintUpdatesMarkerThenOverlayThenLines)
{
    dial(50.5);
    dial(50.5);
    paint();
    EXPECT_EQ(dialog->mpMarkerX->text(), "2");
    EXPECT_EQ(dialog->mpMarkerY->text(), "4");
    dial(50.0);
    dial(50.0);
    dial(50.0); // back past point 0: the last point
    paint();
    EXPECT_EQ(dialog->mpMarkerX->text(), "4");
    EXPECT_EQ(dialog->mpMarkerY->text(), "16");

    dial(50.5); // point 0 ...
    dial(50.5); // ... point 1: (1, 1)
    paint();
    dialog->mpCreate->click();
    dialog->core.cursors[0].x = 3;
    dialog->core.cursors[0].y = 5;
    dialog->mpLine1->click();
    ASSERT_TRUE(dialog->core.lines[0].on);
    const QImage image = paint(); // the same paint fills the line read-outs
    EXPECT_EQ(lineTexts(0), QStringList({"0.5", "-1", "2", "0.5"}));
    dialog->mpLine2->click(); // the selected cursor drives line 1 already
    EXPECT_FALSE(dialog->core.lines[1].on);

    // The overlay: the small cross of the selected cursor, two pixels wide.
    QPoint p;
    grf_worldToDevicePoint(QPointF(3, 5), &p, *view->plot(), 0);
    EXPECT_NE(image.pixel(p.x() + 6, p.y()), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(p.x() + 6, p.y() + 6), qRgb(255, 255, 255));
    dialog->mpSize->click(); // a cross-hair over the whole plot area
    EXPECT_EQ(lineTexts(0), QStringList({"-", "-", "-", "-"}));
    const QImage hair = paint();
    const Plot::Area area = view->plot()->plotArea();
    EXPECT_NE(hair.pixel(area.left + 2, p.y()), qRgb(255, 255, 255));
    EXPECT_EQ(lineTexts(0), QStringList({"0.5", "-1", "2", "0.5"}));

    // A line whose cursor went stays on, is not read out, and its button
    // then switches it off.
    dialog->mpDelete->click();
    EXPECT_TRUE(dialog->core.lines[0].on);
    paint();
    EXPECT_EQ(lineTexts(0), QStringList({"-", "-", "-", "-"}));
}

TEST_F(Hp4145DlgTest, LegendLabelsAreAddedOnceAndKept)
{
    dial(50.5);
    dialog->mpCreate->click();
    dialog->core.cursors[0].x = 3;
    dialog->core.cursors[0].y = 5;
    paint();
    dialog->mpLine1->click();
    dialog->mpLegend->click();
    paint();
    const Plot& plot = *view->plot();
    EXPECT_EQ(labelsWithCodes(), 3);
    QStringList texts;
    for (const ZPLabel& l : plot.labels)
        texts << l.text;
    EXPECT_TRUE(texts.contains("MKR: (1, 1)"));
    EXPECT_TRUE(texts.contains("CSR: (3, 5)"));
    EXPECT_TRUE(texts.contains("LN1: y= 2x +-1"));

    dialog->mpLegend->click();
    dial(50.5);
    paint(); // legend off: the labels keep their texts
    dialog->mpLegend->click();
    paint();
    EXPECT_EQ(labelsWithCodes(), 3);
    bool updated = false;
    for (const ZPLabel& l : view->plot()->labels)
        updated = updated || l.text == "MKR: (2, 4)";
    EXPECT_TRUE(updated);
    EXPECT_FALSE(view->journal()->canUndo()); // labels are not undo steps
}

// One file of three curves overlaid as three levels, each drawing its own
// bias set of the shared data set: Skip takes the marker from curve to
// curve, and it reads the curve it is on.
TEST_F(Hp4145DlgTest, SkipWalksTheCurvesOfOneFileAndReadsTheCurveItIsOn)
{
    Zp2dTest::SlotBuilder b;
    b.loadType(KTFLoadUserData);
    const std::vector<double> x = {0, 1, 2, 3, 4};
    for (double gate : {1.0, 2.0, 3.0}) {
        std::vector<double> a, c;
        for (double v : x) {
            a.push_back(gate * 10 + v);
            c.push_back(-gate);
        }
        b.biasSet({kV, kI1, kI2}, {x, a, c});
    }
    const int slot = b.slot();
    ASSERT_EQ(ktf_slot(slot)->tables.size(), 3u);
    auto* family = new Plot();
    family->setType(PlotTypeXY);
    for (int curve = 0; curve < 3; ++curve) {
        family->addLevel(slot, QString());
        family->levels[size_t(curve)].biasSet = curve;
    }
    setCurves(*family);
    Zp2dTest::FakeView* familyView = fixture.show(family);
    setCurves(*familyView->plot());
    dialog->setView(familyView);
    dial(50.5);
    dial(50.5); // point 2

    // Skips, then where the marker reads: (x, y) of point 2 of the level's
    // curve for I1 (quantity 0) and I2 (quantity 1).
    const struct {
        int skips;
        const char* x;
        const char* y;
    } rows[] = {{0, "2", "12"}, {1, "2", "-1"}, {2, "2", "22"}, {3, "2", "-2"},
                {4, "2", "32"}, {5, "2", "-3"}, {6, "2", "12"}};
    int done = 0;
    for (const auto& row : rows) {
        for (; done < row.skips; ++done)
            dialog->mpSkip->click();
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        dialog->paintOverlay(&painter, familyView);
        EXPECT_EQ(dialog->mpMarkerX->text(), row.x) << row.skips << " skips";
        EXPECT_EQ(dialog->mpMarkerY->text(), row.y) << row.skips << " skips";
    }
}

// The legend labels start at the lower left of the plot area, each one step
// above the one before, and are drawn where they are placed: the texts the
// legend adds to the picture lie at their own label points, also for curves
// given no axis side, as loaded files' curves are.
class Hp4145LegendTest : public Hp4145DlgTest, public ::testing::WithParamInterface<int> {};

TEST_P(Hp4145LegendTest, LabelsStepUpFromTheLowerLeftAndAreDrawnThere)
{
    Plot& plot = *view->plot();
    plot.display.xy.cart.ySide[0] = GetParam();
    plot.display.xy.cart.ySide[1] = GetParam();
    plot.transformData();
    dial(50.5);
    dial(50.5);
    dial(50.5); // the marker right of the labels, on (3, 9)
    dialog->mpCreate->click();
    dialog->mpLegend->click();
    const QImage with = paint();
    ASSERT_EQ(labelsWithCodes(), 2);
    dialog->mpLegend->click();
    const QImage without = paint();

    const Plot::Area a = plot.plotArea();
    std::vector<QPoint> at;
    for (int code : {LegendMarker, LegendCursor}) {
        const ZPLabel* label = nullptr;
        for (const ZPLabel& l : plot.labels)
            if (l.link == std::uint64_t(code))
                label = &l;
        ASSERT_NE(label, nullptr);
        QPoint p;
        grf_worldToDevicePoint(QPointF(label->fromX, label->fromY), &p, plot, 2);
        const int step = int(at.size()) + 1;
        EXPECT_NEAR(p.x(), a.left + (a.right - a.left + 1) / 20, 1) << code;
        EXPECT_NEAR(p.y(), a.bottom - ((a.bottom - a.top + 1) / 20) * step + 1, 1) << code;
        at.push_back(p);
    }
    ASSERT_GT(at[0].y() - at[1].y(), 5);

    // Every pixel the legend adds belongs to a text at one of the points.
    constexpr int kReach = 120; // wider than either text
    std::vector<int> near(at.size(), 0);
    int elsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            bool placed = false;
            for (size_t i = 0; i < at.size(); ++i)
                if (std::abs(x - at[i].x()) < kReach && std::abs(y - at[i].y()) < 12) {
                    ++near[i];
                    placed = true;
                }
            elsewhere += !placed;
        }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(near[0], 0);
    EXPECT_GT(near[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, Hp4145LegendTest, ::testing::Values(0, -1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "LeftAxis" : "NoSide");
                         });

TEST_F(Hp4145DlgTest, ReticuleStepsAndReattaching)
{
    Zp5d::Journal::CJournal* journal = view->journal();
    const int flags = view->plot()->flags[0];
    dialog->mpReticule->click();
    EXPECT_EQ(view->plot()->flags[0], flags ^ 2);
    dialog->mpReticule->click();
    EXPECT_EQ(view->plot()->flags[0], flags);
    ASSERT_TRUE(journal->canUndo());
    EXPECT_EQ(journal->undoLabel(), "Draw Reticule");
    journal->undo();
    EXPECT_EQ(view->plot()->flags[0], flags ^ 2);
    EXPECT_EQ(journal->undoLabel(), "Draw Reticule");
    journal->undo();
    EXPECT_FALSE(journal->canUndo());

    dialog->mpCreate->click();
    dialog->mpLegend->click();
    paint();
    dialog->mpLine1->click();
    dialog->setView(view); // reopening resets
    EXPECT_EQ(dialog->core.cursorCount, 0);
    EXPECT_EQ(dialog->core.selected, -1);
    EXPECT_FALSE(dialog->core.legend);
    EXPECT_FALSE(dialog->core.lines[0].on);

    dialog->show();
    dialog->hide();
    EXPECT_EQ(dialog->view(), nullptr);
    EXPECT_EQ(dialog->plot(), nullptr);
    dial(50.5); // detached: nothing
    dialog->mpReticule->click();
    EXPECT_EQ(view->plot()->flags[0], flags);
}

// The view's close drops what the tool took from its plot (the plot, the
// marker): the analysis reads no closed plot. Its cursors, lines and legend
// flag, numbers of the tool's own, stay until the next attachment resets
// them, and the read-outs keep their texts; the buttons that need a plot do
// nothing, the others change the cursors.
TEST_F(Hp4145DlgTest, AClosedViewTakesItsPlotAlongAndLeavesTheCursors)
{
    dialog->mpCreate->click();
    dialog->mpLine1->click();
    dialog->mpLegend->click();
    dial(50.5);
    paint();
    ASSERT_EQ(dialog->core.cursorCount, 1);
    const QString cursorX = dialog->mpCursorX->text();
    const QString markerY = dialog->mpMarkerY->text();
    const QString gradient = dialog->lineReadouts[0][2]->text();
    const Hp4145Cursor cursor = dialog->core.cursors[0];
    Zp5d::destroyView(view);
    view = nullptr;
    EXPECT_EQ(dialog->plot(), nullptr);
    EXPECT_EQ(dialog->core.plot(), nullptr);
    QPointF at;
    EXPECT_FALSE(dialog->marker(&at));
    EXPECT_EQ(dialog->core.cursorCount, 1);
    EXPECT_TRUE(dialog->core.lines[0].on);
    EXPECT_TRUE(dialog->core.legend);
    EXPECT_EQ(dialog->mpCursorX->text(), cursorX);
    EXPECT_EQ(dialog->mpMarkerY->text(), markerY);
    EXPECT_EQ(dialog->lineReadouts[0][2]->text(), gradient);
    for (QPushButton* button : {dialog->mpUp, dialog->mpJump, dialog->mpSkip, dialog->mpCreate, dialog->mpReticule})
        button->click();
    EXPECT_EQ(dialog->core.cursorCount, 1);
    EXPECT_EQ(dialog->core.cursors[0].x, cursor.x);
    EXPECT_EQ(dialog->core.cursors[0].y, cursor.y);
    dialog->mpSize->click();
    EXPECT_NE(dialog->core.cursors[0].style, cursor.style);
    // The next attachment resets them.
    view = fixture.show(xyPlot());
    dialog->setView(view);
    EXPECT_EQ(dialog->core.cursorCount, 0);
    EXPECT_FALSE(dialog->core.legend);
}

TEST_F(Hp4145DlgTest, PlotsItMustNotRead)
{
    // A bias set without points.
    ktf_slot(view->plot()->levels[0].slot)->tables.front()->rowCount = 0;
    dial(50.5);
    paint();
    EXPECT_EQ(dialog->mpMarkerX->text(), "-");

    // A mesh view attached without a reset: nothing of its plot is read.
    auto* mesh = new Plot();
    mesh->setType(PlotTypeMesh);
    Zp2dTest::FakeView* other = fixture.show(mesh);
    dialog->setView(other);
    dial(50.5);
    dialog->mpSkip->click();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter painter(&image);
    dialog->paintOverlay(&painter, other);
    EXPECT_EQ(dialog->mpMarkerX->text(), "-");
}

} // namespace
