// The cut-plane window's arithmetic: the angles of a plane through three
// points, positions as elevations, the tolerance of edited values and the
// double slider's snapping and clamping. Faults here move the plane to the
// wrong place without any other sign.

#include <zp3d/cutplanewin/cutplane_math.h>
#include <zp3d/cutplanewin/double_slider.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;

TEST(CutplaneMath, AnglesFromThreePoints)
{
    // A case without a plane still fills pan and pitch, but its values are not read: the loop
    // leaves it before comparing angles.
    struct Case {
        const char* what;
        Point3d p1, p2, p3;
        bool planar;
        double pan; // NaN: 90 or 270
        double pitch;
    };
    // A marker, not an angle: the normal of a Y-Z plane lies along x, and both pans that fit it
    // are accepted. The loop has to look for it with isnan, because NaN compares equal to nothing,
    // itself included.
    const double either = std::nan("");
    // Swapping the second and third points reverses the normal. In the X-Y plane that turns the
    // expected pan from 180 to 0, while the two X-Z cases, whose cross products point to -y and
    // +y, both expect pan 0 and pitch 90. The last case has a cross product of 1e-7, not zero, so
    // collinearity is judged with a tolerance.
    const Case cases[] = {
        {"XY plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true, 180.0, 0.0},
        {"XY plane, normal the other way", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, 0.0, 0.0},
        {"XY plane at z = 2", {0, 0, 2}, {3, 0, 2}, {0, 5, 2}, true, 180.0, 0.0},
        {"XZ plane", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true, 0.0, 90.0},
        {"XZ plane at y = 1", {0, 1, 0}, {0, 1, 1}, {1, 1, 0}, true, 0.0, 90.0},
        {"YZ plane", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, either, 0.0},
        {"YZ plane, other order", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, true, either, 0.0},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false, 0.0, 0.0},
        {"two equal points", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, false, 0.0, 0.0},
        {"nearly collinear", {0, 0, 0}, {1, 0, 0}, {2, 1e-7, 0}, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output the function left alone can be told from a computed 0.
        double pan = -1.0;
        double pitch = -1.0;
        EXPECT_EQ(anglesFromThreePoints(c.p1, c.p2, c.p3, pan, pitch), c.planar) << c.what;
        if (!c.planar) {
            EXPECT_EQ(pan, -1.0) << c.what << ": angles left alone";
            EXPECT_EQ(pitch, -1.0) << c.what;
            continue;
        }
        if (std::isnan(c.pan))
            EXPECT_TRUE(std::fabs(pan - 90.0) < 1e-9 || std::fabs(pan - 270.0) < 1e-9) << c.what << ": " << pan;
        else
            EXPECT_NEAR(pan, c.pan, 1e-9) << c.what;
        EXPECT_NEAR(pitch, c.pitch, 1e-9) << c.what;
    }
}

TEST(CutplaneMath, PositionToElevation)
{
    struct Case {
        double p, min, max;
        bool negate;
        double elevation;
    };
    // The elevation is 2 * (p - min) / (max - min) - 1, held to -1..1 and negated on request: 1 in
    // 0..4 gives 2 * 1 / 4 - 1 = -0.5. Equal ends would divide by zero, and 0 is expected for
    // them.
    const Case cases[] = {
        {5.0, 2.0, 2.0, false, 0.0},  {5.0, 2.0, 2.0, true, 0.0},     // equal ends
        {0.0, 0.0, 4.0, false, -1.0}, {4.0, 0.0, 4.0, false, 1.0},    // ends
        {0.0, 0.0, 4.0, true, 1.0},   {4.0, 0.0, 4.0, true, -1.0},    // negated
        {1.0, 0.0, 4.0, false, -0.5}, {3.0, 0.0, 4.0, true, -0.5},    // inside
        {-3.0, 0.0, 4.0, false, -1.0}, {9.0, 0.0, 4.0, false, 1.0},   // outside: clamped
        {9.0, 0.0, 4.0, true, -1.0},  {-0.5, -1.0, 0.0, false, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(positionToElevation(c.p, c.min, c.max, c.negate), c.elevation)
            << c.p << " in " << c.min << ".." << c.max << (c.negate ? " negated" : "");
}

TEST(CutplaneMath, DoubleNearlyEqual)
{
    struct Case {
        double a, b;
        bool equal;
    };
    // The tolerance scales with the operands: a gap of 1e-10 is too wide at 1 but accepted at 360,
    // where it is less than 3e-13 of the value. Nothing is left of it beside zero, so 0 and 1e-300
    // differ.
    const Case cases[] = {
        {1.0, 1.0, true},          {1.0, 1.0 + 1e-13, true}, {1.0, 1.0 + 1e-10, false}, {0.0, 1e-300, false},
        {0.0, 0.0, true},          {-0.0, 0.0, true},        {1e300, 1e300 * (1 + 1e-13), true},
        {-1.0, 1.0, false},        {360.0, 360.0 + 1e-10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleNearlyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

// Both sliders are reused as the test goes on, so later checks depend on the range and position
// that earlier ones leave.
TEST(CutplaneMath, DoubleSliderSnapsAndClamps)
{
    CDoubleSlider pan;
    pan.setDoubleRange(0.0, 360.0, 0.0);
    EXPECT_EQ(pan.minimum(), 0);
    EXPECT_EQ(pan.maximum(), CDoubleSlider::kSteps);
    struct Case {
        double in;
        int position;
        double out;
    };
    // One step is 360 / 10000 = 0.036 and the nearest step wins: 0.017 is 0.47 of a step and falls
    // to 0, 0.019 is 0.53 and rises to 1.
    const Case cases[] = {
        {400.0, 10000, 360.0}, {-5.0, 0, 0.0},      {180.0, 5000, 180.0},
        {0.017, 0, 0.0},       {0.019, 1, 0.036},   {359.99, 10000, 360.0},
    };
    for (const Case& c : cases) {
        pan.setDoubleValue(c.in, true);
        EXPECT_EQ(pan.value(), c.position) << c.in;
        EXPECT_NEAR(pan.doubleValue(), c.out, 1e-12) << c.in;
    }

    // Every position survives the round trip through its value.
    CDoubleSlider elevation;
    elevation.setDoubleRange(-1.0, 1.0, 0.0);
    EXPECT_EQ(elevation.value(), 5000);
    // The half step added before truncation carries this: a value that floating point leaves a
    // hair under its step would otherwise drop to the step below.
    for (int position : {0, 1, 1234, 4999, 5000, 9999, 10000}) {
        elevation.setValue(position);
        elevation.setDoubleValue(elevation.doubleValue(), true);
        EXPECT_EQ(elevation.value(), position);
    }

    // Quiet when asked, heard otherwise, and the blocking is put back.
    QSignalSpy changed(&elevation, &QSlider::valueChanged);
    // QSlider emits valueChanged for a changed position alone, so the values used here each move
    // it: to 7500, then 2500, then 6250.
    elevation.setDoubleValue(0.5, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(elevation.signalsBlocked());
    elevation.setDoubleValue(-0.5, false);
    EXPECT_EQ(changed.count(), 1);
    elevation.blockSignals(true);
    elevation.setDoubleValue(0.25, false);
    EXPECT_EQ(changed.count(), 2) << "heard for the call";
    EXPECT_TRUE(elevation.signalsBlocked()) << "the former blocking comes back";
    elevation.blockSignals(false);
    // The position does move, from 6250 to 2500, so an unchanged count shows that the signal was
    // held back.
    elevation.setDoubleRange(0.0, 10.0, 2.5);
    EXPECT_EQ(changed.count(), 2) << "a range change is quiet";
    EXPECT_EQ(elevation.value(), 2500);

    // Text that is not a number reads as 0, then snaps like any value.
    EXPECT_DOUBLE_EQ(sliderValueFromText(&pan, QStringLiteral("400")), 360.0);
    EXPECT_DOUBLE_EQ(sliderValueFromText(&pan, QStringLiteral("abc")), 0.0);
    EXPECT_DOUBLE_EQ(sliderValueFromText(&elevation, QString()), 0.0);
    // This slider has run 0..10 since the range change above, so 1 lies exactly on step 1000.
    EXPECT_DOUBLE_EQ(sliderValueFromText(&elevation, QStringLiteral("1e0")), 1.0);

    // An empty range puts any value on the minimum.
    CDoubleSlider flat;
    // The position works out as 0 * 10000 / 0, which is NaN and leaves the step at 0; reading it
    // back gives 0 + 3.
    flat.setDoubleRange(3.0, 3.0, 3.0);
    EXPECT_EQ(flat.value(), 0);
    EXPECT_DOUBLE_EQ(flat.doubleValue(), 3.0);
}
