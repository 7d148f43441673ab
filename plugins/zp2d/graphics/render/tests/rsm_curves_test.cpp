// Response-surface curves and their overlays, by pixels read back at points
// mapped with the plot's own mapping and by the texts they draw. The model is
// y = 2 A + B over A in [0, 10] and B in [0, 1], at A = 5, B = 0.5: a curve
// evaluated without the other inputs at their current values, an experiment
// shown whatever its operating point, or a target off its own curve shows.

#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/testsupport/paintharness.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/render/rsmcurves.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/main/zp2dplugin.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;

// Unpainted ground. The pixel checks compare with it exactly, so a faint trace of colour counts as
// drawn.
const QRgb kWhite = qRgb(255, 255, 255);

// The linear coefficients act on inputs scaled to 0 .. 1 over their range: at A = 5, B = 0.5 this
// gives 20 * 5/10 + 1 * 0.5 = 10.5. The output range 0 .. 1 leaves that value unscaled, so the
// tests can compare with 2 A + B directly.
const char* const kLinear = "RSMFILE lin\n"
                            "OUTPUT y 0 1\n"
                            "INPUT A 0 10 5\n"
                            "INPUT B 0 1 0.5\n"
                            "MODEL POLY\n"
                            "CONSTANT 0\n"
                            "LINEAR 20 1\n";

// Holds one response-surface plot, the fake dialog that supplies family values, and what the last
// paint produced: pixels in image, strings in texts. Tests load models first, then choose input
// and responses with oneD(), adjust the display, paint and look at the result.
struct RsmCurvesTest : ::testing::Test {
    PluginFixture fixture;
    Plot* plot = new Plot;
    Zp2dTest::FakeView* view = nullptr;
    // The view gets a pointer to this member, so a test can add, change or clear controllers after
    // SetUp() and the next paint or limits call sees it.
    Zp2dTest::FakeProdModeDlg prodMode;
    QImage image{800, 600, QImage::Format_ARGB32};
    std::vector<DrawnText> texts;
    // The recorder that was installed before the test, put back by TearDown().
    TextRecorder previousRecorder;

    void SetUp() override
    {
        // A fixed family and size, because label positions are checked against measured text
        // widths.
        Zp5d::Settings::CProperties::instance()->font().setValue(QFont(QStringLiteral("DejaVu Sans"), 10));
        // The lambda captures this, so it must not stay installed once the fixture is gone;
        // TearDown() replaces it.
        previousRecorder = setTextRecorder([this](const DrawnText& t) { texts.push_back(t); });
        view = fixture.show(plot);
        view->prodMode = &prodMode;
        plot->setType(PlotTypeRsm);
        // The second entry holds the Rsm bits. Tests for other overlays overwrite flags[1], and
        // with it the curves that are switched on here.
        plot->flags = {0, RsmLines};
    }
    void TearDown() override { setTextRecorder(previousRecorder); }

    KTFTechnology& technology() { return *ktf_technology(); }

    // Puts the model into a new slot and adds it as a further level, so repeated calls in one test
    // pile up levels in loading order. A failed load is reported but does not stop the test, and
    // the level is added all the same.
    int load(const std::string& text, const QString& name = QString())
    {
        const int slot = ktf_newslot();
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ktfrsm_load(ktf_slot(slot), &buffer), 0);
        // The slot is marked as a response surface by hand, since the model is read straight from
        // a buffer here.
        ktf_slot(slot)->loadType = KTFLoadResponseSurface;
        plot->addLevel(slot, name);
        return slot;
    }
    // Reads a table whose first row names the columns. A value may carry its errors in
    // parentheses, lower before upper: 10(2,4) spans 8 to 14.
    void measured(const std::string& text)
    {
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        technology().readMeasuredData(&buffer);
    }
    // One input, the responses given.
    void oneD(const QString& x, std::vector<QString> responses)
    {
        // Sets only the mode, the x input and the responses. Family name, log flags, normalisation
        // and increment keep what the test gave them before, and names beyond the new yCount stay
        // in the array.
        RsmDisplay& r = plot->display.rsm;
        r.mode = 0;
        r.oneD.xName = x;
        for (size_t i = 0; i < responses.size(); ++i)
            r.oneD.yNames[i] = responses[i];
        r.oneD.yCount = int(responses.size());
    }
    void paint()
    {
        // Without this the texts of earlier paints would be counted again, as many tests paint
        // several times.
        texts.clear();
        Zp2dTest::paintPlot(image, *plot);
    }
    // Maps with the plot's current limits, so call it after the paint whose pixels are examined.
    // Scale 0 is the linear y axis, 1 the logarithmic one.
    QPoint device(double x, double y, int scale = 0)
    {
        QPoint d;
        grf_worldToDevicePoint(QPointF(x, y), &d, *plot, scale);
        return d;
    }
    bool allWhite() const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    return false;
        return true;
    }
    // The colour within a pixel of the point (the mapping truncates).
    bool near(QPoint p, const QColor& colour) const
    {
        // Looks at a block of three by three pixels. Curve ends can lie close to the border, so
        // positions outside the image are skipped; the colour itself must match exactly.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(p.x() + dx, p.y() + dy) && QColor(image.pixel(p.x() + dx, p.y() + dy)) == colour)
                    return true;
        return false;
    }
    // Colour of the n-th sequence entry of level 0. A test that needs another level asks
    // sequenceStyle() itself.
    QColor sequenceColour(int n)
    {
        QColor c;
        plot->sequenceStyle(0, n, &c, nullptr, nullptr);
        return c;
    }
    // Keeps the drawing order, so the index of a found label is also the index of its family
    // value.
    std::vector<DrawnText> textsNamed(const QString& prefix) const
    {
        std::vector<DrawnText> found;
        for (const DrawnText& t : texts)
            if (t.text.startsWith(prefix))
                found.push_back(t);
        return found;
    }
};

TEST_F(RsmCurvesTest, CurveSamplesHoldTheOtherInputsAtTheirCurrentValues)
{
    load(kLinear);
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    struct Case {
        int increment;
        int samples;
    };
    // Increments 0 to 3 select 5, 10, 20 or 50 samples. The values just outside, -1 and 4, must
    // give an empty curve instead of reading past the choices.
    for (const Case c : {Case{0, 5}, Case{1, 10}, Case{2, 20}, Case{3, 50}, Case{4, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.increment);
        plot->display.rsm.increment = c.increment;
        const std::vector<QPointF> points = rsm_curve_points(*plot, 0);
        ASSERT_EQ(int(points.size()), c.samples);
        for (int k = 0; k < c.samples; ++k) {
            // Both ends of the range are samples, hence the division by one less than the count:
            // five samples fall on 0, 2.5, 5, 7.5 and 10. For an empty curve the loop does not
            // run.
            const double x = 10.0 * k / (c.samples - 1);
            EXPECT_NEAR(points[size_t(k)].x(), x, 1e-12);
            // B is held at its current 0.5, which is the constant part. A curve computed with B at
            // 0 or at 1 would miss by 0.5.
            EXPECT_NEAR(points[size_t(k)].y(), 2 * x + 0.5, 1e-9);
        }
    }

    // The calibration offset is added; another current B moves the curve.
    ktf_slot(plot->levels[0].slot)->rsm->measuredShift = 1.0;
    technology().setInputRValue(QStringLiteral("B"), 0.25);
    plot->display.rsm.increment = 1;
    const std::vector<QPointF> shifted = rsm_curve_points(*plot, 0);
    ASSERT_EQ(shifted.size(), 10u);
    // The last sample is at A = 10: 2 * 10 + 0.25 + 1 = 21.25.
    EXPECT_NEAR(shifted.back().y(), 20.0 + 0.25 + 1.0, 1e-9);

    paint();
    const QColor colour = sequenceColour(0);
    // Both ends and an inner sample, number 4 at x = 40/9, are looked up on the image, so the
    // painted curve has to use the same shift and the same B as the computed one.
    for (const QPointF& p : {shifted.front(), shifted.back(), shifted[4]}) {
        const QPoint d = device(p.x(), p.y());
        EXPECT_TRUE(near(d, colour)) << d.x() << "," << d.y();
    }
}

TEST_F(RsmCurvesTest, LevelsWithoutTheInputOrTheResponseDrawNothing)
{
    struct Case {
        const char* x;
        const char* response;
        int flags;
    };
    // The first case asks for an input the model lacks, the second for a response no level has,
    // both with the overlays switched on. The third matches the model but has no flag set.
    const Case cases[] = {
        {"C", "y", RsmLines | RsmMarkers | RsmTarget | RsmValidRange | RsmExperiments | RsmSpcLines},
        {"A", "z", RsmLines | RsmMarkers | RsmTarget | RsmValidRange | RsmExperiments | RsmSpcLines},
        {"A", "y", 0},
    };
    load(kLinear);
    // C is made known to the technology, so the first case is about a model without that input and
    // not about an unknown name.
    technology().addInput(QStringLiteral("C"), 0, 1);
    // One experiment exactly at the operating point, which would be shown if the input and the
    // response matched. Without it the experiment flag would have nothing to draw in any case.
    measured("A B y\n5 0.5 10.5\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + std::string(" ") + c.response);
        oneD(QString::fromLatin1(c.x), {QString::fromLatin1(c.response)});
        plot->flags[1] = c.flags;
        paint();
        EXPECT_TRUE(allWhite());
        EXPECT_TRUE(texts.empty());
    }
}

TEST_F(RsmCurvesTest, UnknownXInputIsReportedOncePerLevel)
{
    load(kLinear);
    load(kLinear);
    // The models have an input Q that the technology does not.
    for (const PlotLevel& level : plot->levels)
        ktf_slot(level.slot)->rsm->inputs[0].name = QStringLiteral("Q");
    // The second model of one output is renamed on loading.
    oneD(QStringLiteral("Q"), {QStringLiteral("y"), QStringLiteral("y.0")});
    paint();
    EXPECT_TRUE(allWhite());
    // The drawing is repeated by a direct call, so that the captured output holds the messages of
    // rsm_draw() alone and not those of the rest of a plot paint.
    RsmDrawer drawer;
    QPainter painter(&image);
    testing::internal::CaptureStderr();
    rsm_draw(drawer, &painter, *plot);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string message = "KTFTechnology::getInputRange: no such input: Q\n";
    size_t count = 0;
    for (size_t at = err.find(message); at != std::string::npos; at = err.find(message, at + 1))
        ++count;
    // One message for each of the two levels; a report per sample or per overlay would raise the
    // count.
    EXPECT_EQ(count, 2u) << err;
}

TEST_F(RsmCurvesTest, FamilyCurvesAndTheirLabels)
{
    load(kLinear);
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    plot->display.rsm.oneD.familyName = QStringLiteral("B");
    Zp2dTest::FakeProdController list;
    // Kind 2 makes the controller a list: one curve for each entry of values.
    list.controllerKind = 2;
    // 2 and 3 lie outside B's range of 0 .. 1. The curves are still computed at these values, not
    // clamped to the range.
    list.values = {1, 2, 3};
    // The controller is copied into the list, so later changes go through prodMode.controllers and
    // not through the local variable.
    prodMode.controllers.push_back({QStringLiteral("B"), list});

    plot->display.rsm.oneD.familyLabel = 9;
    paint();
    const std::vector<DrawnText> labels = textsNamed(QStringLiteral("B = "));
    ASSERT_EQ(labels.size(), 3u);
    const QColor colour = sequenceColour(0);
    for (int v = 1; v <= 3; ++v) {
        // Labels come in the order of the controller's values.
        EXPECT_EQ(labels[size_t(v - 1)].text, QStringLiteral("B = %1").arg(v));
        // Code 9: at the first point, anchor 1.
        EXPECT_EQ(labels[size_t(v - 1)].at, device(0.0, v));
        EXPECT_EQ(labels[size_t(v - 1)].anchor, 1);
        // Each curve runs from (0, v) to (10, 20 + v).
        EXPECT_TRUE(near(device(10.0, 20.0 + v), colour));
        EXPECT_TRUE(near(device(5.0, 10.0 + v), colour));
    }

    struct Case {
        int code;
        double x; // the label's sample; NaN: none
        int anchor;
    };
    // Code 7 takes the last sample with anchor 4. Code 4 takes sample 5 of the ten, at 10 * 5/9 =
    // 5.56, with anchor 7. Code 5 draws the curves without labels, and 0 stands for the codes
    // without a place of their own, marked here by a negative x.
    const Case cases[] = {{7, 10.0, 4}, {4, 50.0 / 9.0, 7}, {5, NAN, 0}, {0, -1.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plot->display.rsm.oneD.familyLabel = c.code;
        paint();
        const std::vector<DrawnText> found = textsNamed(QStringLiteral("B = "));
        if (std::isnan(c.x)) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 3u);
        // Other codes: world (0, 0).
        const QPoint at = c.x < 0 ? device(0.0, 0.0) : device(c.x, 2 * c.x + 1.0);
        // The first label belongs to B = 1, so its expected y is 2 x + 1.
        EXPECT_EQ(found[0].at, at);
        EXPECT_EQ(found[0].anchor, c.anchor);
    }
    EXPECT_EQ(plot->labelCount, 0); // never added to the plot's labels

    // A single-valued controller names one curve at the current values.
    prodMode.controllers.front().second.controllerKind = 1;
    prodMode.controllers.front().second.singleValue = 0.75;
    plot->display.rsm.oneD.familyLabel = 9;
    paint();
    const std::vector<DrawnText> single = textsNamed(QStringLiteral("B = "));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].text, QStringLiteral("B = 0.75"));
    // The text shows the controller's 0.75, but the curve starts at y = 0.5, because B keeps its
    // current value in this mode.
    EXPECT_EQ(single[0].at, device(0.0, 0.5));

    // Without a controller for the family input nothing is drawn.
    prodMode.controllers.clear();
    paint();
    EXPECT_TRUE(allWhite());
}

TEST_F(RsmCurvesTest, LimitsOfCurvesAndFamilies)
{
    load(kLinear);
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    WorldPoint lo;
    WorldPoint hi;
    // The third argument selects the y scale: 0 joins linear curves, 1 logarithmic ones, and 2
    // does not filter out the linear curve tested here.
    plot->rsmCurveLimits(&lo, &hi, 2, false);
    EXPECT_EQ(lo.x, 0.0);
    EXPECT_EQ(hi.x, 10.0);
    EXPECT_NEAR(lo.y, 0.5, 1e-9);
    EXPECT_NEAR(hi.y, 20.5, 1e-9);

    // A log y curve is filtered by scale and takes floored logarithms.
    plot->display.rsm.oneD.yLog[0] = 1;
    // Cleared, so that the zeros below cannot be mistaken for the earlier limits of 0.5 and 20.5.
    lo = hi = WorldPoint();
    plot->rsmCurveLimits(&lo, &hi, 0, false);
    EXPECT_EQ(lo.y, 0.0);
    EXPECT_EQ(hi.y, 0.0);
    plot->rsmCurveLimits(&lo, &hi, 1, false);
    EXPECT_NEAR(lo.y, std::log10(0.5), 1e-9);
    EXPECT_NEAR(hi.y, std::log10(20.5), 1e-9);
    plot->display.rsm.oneD.yLog[0] = 0;

    // Normalised plots use the fixed range 0 .. 1 for y, for single curves and families alike,
    // whatever the curve values are.
    plot->display.rsm.showNormal = true;
    plot->rsmCurveLimits(&lo, &hi, 2, false);
    EXPECT_EQ(lo.y, 0.0);
    EXPECT_EQ(hi.y, 1.0);
    plot->rsmFamilyLimits(&lo, &hi, 2, false);
    EXPECT_EQ(lo.y, 0.0);
    EXPECT_EQ(hi.y, 1.0);
    plot->display.rsm.showNormal = false;

    // Family limits: 50 samples per family value, B replaced in list mode.
    plot->display.rsm.oneD.familyName = QStringLiteral("B");
    // hi.y still holds 1 from the normalised call, so the zeros show that the limits are written
    // even when no family value contributes.
    plot->rsmFamilyLimits(&lo, &hi, 2, false);
    EXPECT_EQ(lo.y, 0.0); // no controller: nothing joined
    EXPECT_EQ(hi.y, 0.0);
    Zp2dTest::FakeProdController list;
    list.controllerKind = 2;
    list.values = {-3, 7};
    prodMode.controllers.push_back({QStringLiteral("B"), list});
    plot->rsmFamilyLimits(&lo, &hi, 2, false);
    // The lowest point is A = 0 with B = -3, the highest A = 10 with B = 7, which gives 20 + 7 =
    // 27. Neither value of B is limited to the input's range.
    EXPECT_NEAR(lo.y, -3.0, 1e-9);
    EXPECT_NEAR(hi.y, 27.0, 1e-9);

    // The plot's own limits take the family rule and add margins.
    WorldPoint wlo;
    WorldPoint whi;
    plot->worldLimits(&wlo, &whi, nullptr, 2, -1, true);
    EXPECT_LT(wlo.y, -3.0);
    EXPECT_GT(whi.y, 27.0);
}

TEST_F(RsmCurvesTest, ExperimentsMatchTheOperatingPoint)
{
    load(kLinear);
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    measured("A B y Other\n"
             "5 0.5 10.5(0,0.4) 1\n" // only an upper y error
             "2 0.5 4.5 1\n"         // no errors
             "3 0.7 6.7 1\n"         // B differs from its current value
             "4 0.5 8.5\n");         // no response value: the row ends early
    std::vector<RsmExperimentPoint> points = plot->levelExperimentPoints(0);
    // A is the x input and need not match its current value; B must. That keeps the rows at A = 5,
    // 2 and 4 and drops the one with B = 0.7. The column Other, which is no input of the model,
    // does not exclude a row.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 5.0);
    EXPECT_EQ(points[0].y, 10.5);
    EXPECT_EQ(points[0].yUpper, 0.4);
    EXPECT_EQ(points[0].yLower, 0.0);
    EXPECT_EQ(points[1].x, 2.0);
    EXPECT_EQ(points[2].x, 4.0);
    EXPECT_EQ(plot->allExperimentPoints().size(), 3u);

    technology().setInputRValue(QStringLiteral("B"), 0.7);
    points = plot->levelExperimentPoints(0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 3.0);
    // Put back before the family check: with B at 0.5 again, finding the row with 0.7 can only
    // come from the controller's value.
    technology().setInputRValue(QStringLiteral("B"), 0.5);

    // The family input matches one of the controller's values instead.
    plot->display.rsm.oneD.familyName = QStringLiteral("B");
    Zp2dTest::FakeProdController list;
    list.controllerKind = 2;
    list.values = {0.7};
    prodMode.controllers.push_back({QStringLiteral("B"), list});
    points = plot->levelExperimentPoints(0);
    ASSERT_EQ(points.size(), 1u);
    // The point carries the family value it matched, and the rows at B's current value are no
    // longer among the results.
    EXPECT_EQ(points[0].familyMatch, 1);
    EXPECT_EQ(points[0].familyValue, 0.7);
    plot->display.rsm.oneD.familyName.clear();
    prodMode.controllers.clear();

    // Drawn: the upper-only bar runs from y to y + 0.4; the point without
    // errors gets four ticks around its marker.
    plot->flags[1] = RsmExperiments;
    paint();
    const QColor colour = sequenceColour(0);
    const Plot::Area a = plot->plotArea();
    // Half widths of caps and ticks are a hundredth of the plot area, taken separately across and
    // down, in whole pixels.
    const int o = (a.right - a.left + 1) / 100;
    const int u = (a.bottom - a.top + 1) / 100;
    const QPoint p = device(5.0, 10.5);
    const QPoint top = device(5.0, 10.9);
    EXPECT_EQ(QColor(image.pixel(top)), colour);
    EXPECT_EQ(QColor(image.pixel(top.x() + o, top.y())), colour); // its cap
    EXPECT_EQ(QColor(image.pixel(p.x(), (p.y() + top.y()) / 2)), colour);
    // The lower error is 0, so no bar may reach down from the point at 10.5.
    const QPoint below = device(5.0, 10.3);
    EXPECT_EQ(image.pixel(below.x(), below.y()), kWhite);
    const QPoint q = device(2.0, 4.5);
    // Probes the left, right, upper and lower tick, each half a tick length away from its middle,
    // so that a single dot there would not be enough.
    for (const QPoint t : {QPoint(q.x() - o, q.y() - u / 2), QPoint(q.x() + o, q.y() + u / 2),
                           QPoint(q.x() - o / 2, q.y() - u), QPoint(q.x() + o / 2, q.y() + u)})
        EXPECT_EQ(QColor(image.pixel(t)), colour) << t.x() << "," << t.y();
    // The excluded experiment leaves its place empty.
    const QPoint excluded = device(3.0, 6.7);
    // A marker tick would cross this pixel, to the right of the point, if the row with B = 0.7
    // were drawn.
    EXPECT_EQ(image.pixel(excluded.x() + o, excluded.y()), kWhite);
}

TEST_F(RsmCurvesTest, NormalisedExperimentBarsBracketThePoint)
{
    // The same 2 A + B, now with an output range of 20 and coefficients divided by 20, so that
    // normalised values differ from plain ones.
    load("RSMFILE lin\nOUTPUT y 0 20\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\nCONSTANT 0\nLINEAR 1 0.05\n");
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    plot->display.rsm.showNormal = true;
    // The table has no column for B; the row is accepted without it.
    measured("A y\n5 10(2,4)\n");
    const std::vector<RsmDrawnExperiment> drawn = rsm_experiment_points(*plot, 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_DOUBLE_EQ(drawn[0].point.y(), 0.5);
    // Errors are scaled together with the value: 10/20 = 0.5, the low end (10 - 2)/20 = 0.4 and
    // the high end (10 + 4)/20 = 0.7.
    EXPECT_DOUBLE_EQ(drawn[0].yLow, 0.4);
    EXPECT_DOUBLE_EQ(drawn[0].yHigh, 0.7);

    // A constant model has no normalised form: nothing of it is drawn.
    ktf_slot(plot->levels[0].slot)->rsm->outputRange = 0.0;
    plot->flags[1] = RsmLines | RsmMarkers | RsmExperiments | RsmTarget;
    // Normalising divides by the output range, so with a range of 0 the level gives no points at
    // all, neither infinite nor undefined ones.
    EXPECT_TRUE(rsm_curve_points(*plot, 0).empty());
    EXPECT_TRUE(rsm_experiment_points(*plot, 0).empty());
    paint();
    EXPECT_TRUE(allWhite());
}

TEST_F(RsmCurvesTest, ValidRangeBarsAndTheirText)
{
    load(kLinear);
    // A narrower range of A, 2 .. 8 instead of 0 .. 10, tells this level's bar from the first one.
    load("RSMFILE second\nOUTPUT z 0 1\nINPUT A 2 8 5\nMODEL POLY\nLINEAR 1\n");
    oneD(QStringLiteral("A"), {QStringLiteral("y"), QStringLiteral("z")});
    plot->flags[1] = RsmValidRange;
    paint();
    const Plot::Area a = plot->plotArea();
    // Response e sits 8 (e + 1) pixels above the bottom edge.
    const int y1 = a.bottom + 1 - 16;
    const QPoint l = device(2.0, 0.0);
    const QPoint h = device(8.0, 0.0);
    QColor second; // level 1: sequence colour of (level, 0)
    plot->sequenceStyle(1, 0, &second, nullptr, nullptr);
    EXPECT_EQ(QColor(image.pixel((l.x() + h.x()) / 2, y1)), second);
    EXPECT_EQ(QColor(image.pixel(l.x() + 3, y1 - 3)), second); // arrow head
    // Two pixels above the middle of the bar is empty, so the colour found at the arrow head
    // belongs to the head and not to a thick bar.
    EXPECT_EQ(image.pixel((l.x() + h.x()) / 2, y1 - 2), kWhite);
    const int y0 = a.bottom + 1 - 8;
    EXPECT_NE(image.pixel(device(5.0, 0.0).x(), y0), kWhite);
    const std::vector<DrawnText> found = textsNamed(QStringLiteral("Valid Range"));
    ASSERT_EQ(found.size(), 1u); // only the last level writes it
    const int width = grf_textSize(QStringLiteral("Valid Range"), plot->width, plot->height, TextTarget).width();
    // The text ends 5 pixels left of the bar's upper limit and stands 5 pixels above the bar.
    EXPECT_EQ(found[0].at, QPoint(h.x() - 5 - width, y1 - 5));
}

TEST_F(RsmCurvesTest, SpcLinesAndLabels)
{
    load(kLinear);
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    // Limits run from the highest to the lowest. The flags below switch off the second and fourth,
    // so 15 and 5 must leave neither a line nor a label.
    const double limits[kSpcLimitCount] = {18, 15, 10, 5, 2};
    const int enabled[kSpcLimitCount] = {1, 0, 1, 0, 1};
    technology().setSpcLimits(QStringLiteral("y"), limits, enabled);
    plot->flags[1] = RsmSpcLines;
    paint();
    std::vector<QString> names;
    for (const DrawnText& t : texts)
        names.push_back(t.text);
    // Compares the complete list of texts, so a label of a disabled limit or a wrong order fails
    // here.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("USL"), QStringLiteral("CS"), QStringLiteral("LSL")}));
    const Plot::Area a = plot->plotArea();
    const QPoint cs = device(5.0, 10.0);
    // Probed a third of the way across, well away from the label at the right edge.
    EXPECT_EQ(QColor(image.pixel((a.left + a.right) / 3, cs.y())), sequenceColour(0));
    EXPECT_EQ(image.pixel((a.left + a.right) / 3, device(5.0, 15.0).y()), kWhite);
    const int width = grf_textSize(QStringLiteral("CS"), plot->width, plot->height, TextTarget).width();
    // The label is right aligned and ends 5 pixels inside the plot area.
    EXPECT_EQ(texts[1].at.x(), a.right + 1 - 5 - width);

    // An output the technology does not have draws no line.
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    // Model and requested response are renamed together, so the level still matches and the lookup
    // in the technology is what fails. Renaming just one would skip the level without a message.
    ktf_slot(plot->levels[0].slot)->rsm->outputName = QStringLiteral("w");
    plot->display.rsm.oneD.yNames[0] = QStringLiteral("w");
    testing::internal::CaptureStderr();
    paint();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("KTFTechnology::getSpcLimits: no such output: w"),
              std::string::npos);
    EXPECT_TRUE(allWhite());
}

TEST_F(RsmCurvesTest, TargetSitsOnItsCurve)
{
    load("RSMFILE lin\nOUTPUT y 0 20\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\nLINEAR 1 0.05\n");
    oneD(QStringLiteral("A"), {QStringLiteral("y")});
    struct Case {
        bool logarithmic;
        bool normal;
        QString text;
    };
    // The target lies at A = 5, B = 0.5, where y = 10.5. Its text follows the axis: log10(10.5) =
    // 1.02119, and normalised first, log10(10.5 / 20) = log10(0.525) = -0.279841.
    const Case cases[] = {
        {false, false, QStringLiteral("10.5")},
        {true, false, QString::asprintf("%g", std::log10(10.5))},
        {true, true, QString::asprintf("%g", std::log10(10.5 / 20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        plot->display.rsm.oneD.yLog[0] = c.logarithmic ? 1 : 0;
        plot->display.rsm.showNormal = c.normal;
        // With 50 samples x = 5 falls between number 24 at 4.898 and number 25 at 5.102.
        plot->display.rsm.increment = 3;
        plot->flags[1] = RsmTarget | RsmLines;
        paint();
        const std::vector<DrawnText> found = textsNamed(c.text);
        ASSERT_EQ(found.size(), 1u);
        QPointF t;
        ASSERT_TRUE(rsm_target_point(*plot, 0, &t));
        // The label shows the transformed value that is also plotted, not the model's plain
        // output.
        EXPECT_EQ(QString::asprintf("%g", t.y()), c.text);
        // The curve passes through the target's device point (x = 5 lies
        // between two samples of a straight segment; allow a pixel). With
        // the normalisation the limits stay 0 .. 1 and the logarithms lie
        // below them.
        if (c.normal)
            continue;
        // The logarithmic case must be mapped with the logarithmic scale, or the point would land
        // elsewhere on the device.
        const QPoint d = device(t.x(), t.y(), c.logarithmic ? 1 : 0);
        bool onCurve = false;
        for (int dy = -1; dy <= 1; ++dy)
            onCurve |= QColor(image.pixel(d.x() - 3, d.y() + dy)) == sequenceColour(0) ||
                       QColor(image.pixel(d.x() + 3, d.y() + dy)) == sequenceColour(0);
        EXPECT_TRUE(onCurve);
    }

    // No current value of the x input: no target, and the message.
    oneD(QStringLiteral("Q"), {QStringLiteral("y")});
    // The model gets the input Q, so the level has the x input asked for, but the technology knows
    // no current value of Q to place the target at.
    ktf_slot(plot->levels[0].slot)->rsm->inputs[0].name = QStringLiteral("Q");
    plot->flags[1] = RsmTarget;
    testing::internal::CaptureStderr();
    paint();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("KTFTechnology::getInputRValue: no such input: Q"),
              std::string::npos);
    EXPECT_TRUE(textsNamed(QStringLiteral("")).empty());
}

// The target's value stands above right of the mark, its baseline half a
// mark size above the point, whichever way the curve runs through it.
TEST_F(RsmCurvesTest, TargetValueStandsAboveRightOfTheMark)
{
    const char* models[] = {"LINEAR 1 0.05\n", "LINEAR -1 0.05\n"};
    for (const char* model : models) {
        SCOPED_TRACE(model);
        load(std::string("RSMFILE lin\nOUTPUT y 0 20\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\n") + model);
        oneD(QStringLiteral("A"), {QStringLiteral("y")});
        plot->display.rsm.increment = 3;
        plot->flags[1] = RsmTarget | RsmLines;
        paint();
        QPointF t;
        ASSERT_TRUE(rsm_target_point(*plot, 0, &t));
        const std::vector<DrawnText> found = textsNamed(QString::asprintf("%g", t.y()));
        ASSERT_EQ(found.size(), 1u);
        const Plot::Area a = plot->plotArea();
        // The mark is a fifteenth of the shorter side of the plot area, and h is half of it, each
        // division rounding down: a side of 310 pixels gives 20 and then 10.
        const int h = std::min(a.right - a.left + 1, a.bottom - a.top + 1) / 15 / 2;
        const QPoint d = device(t.x(), t.y(), 0);
        EXPECT_EQ(found[0].anchor, 0);
        // Device y grows downwards, so subtracting h moves the text up.
        EXPECT_EQ(found[0].at, QPoint(d.x() + h, d.y() - h));
    }
}

} // namespace
