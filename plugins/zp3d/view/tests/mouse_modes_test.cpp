// The mouse modes on a stand-in view whose camera, projection, depth and
// overlay are plain fields: the choice of mode, the trackball and its flick
// spin, rotation about the pointer, swing, translation, zoom drag, wheel
// zoom about the cursor, the decomposition of a view matrix, the overlay
// move with its one undo step, and the probe view's controller.
#include <zp3d/view/tests/fake_overlay.h>

#include <zp3d/view/mouse_modes.h>
#include <zp3d/view/probe_mouse_controller.h>

#include <framework/settings/settings.h>

#include <QMouseEvent>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

using namespace Zp3d;
using Zp3d::Testing::FakeOverlay;

namespace {

// The defaults make the arithmetic easy: 400 by 300 pixels show a window of 4 by 3 units, so 100
// pixels are one unit in both directions. modelView is copied once in the constructor and does not
// follow later changes of viewMatrix.
struct FakeMouseView {
    int w = 400;
    int h = 300;
    QMatrix4x4 viewMatrix;
    float zoom = 1.0f;
    QMatrix4x4 projection;
    float depth = 0.25f; // normalised device depth under every pixel
    BoundingBox box;
    QMatrix4x4 modelView;
    int repaints = 0;
    Mouse* spinning = nullptr;
    Primitive2D* overlay = nullptr;
    Zp5d::Journal::CJournal* journal = nullptr;
    // Counts depth reads, so that tests can require one read for a whole drag and none for a
    // refused wheel step.
    int depthProbes = 0;

    FakeMouseView()
    {
        projection.ortho(-2.0f, 2.0f, -1.5f, 1.5f, 1.0f, 10.0f);
        viewMatrix.translate(0.0f, 0.0f, -5.0f);
        box = BoundingBox::fromCorners({0, 0, 0}, {1, 1, 2});
        modelView = viewMatrix;
    }
};

// A probe view as its controller sees it: the same fields.
struct FakeProbeView : FakeMouseView {};

// One set of accessors for both fake views; the modes reach a view only through the MouseAccess
// specialisations that inherit it.
template <class V>
struct FakeAccess {
    static int width(V& v) { return v.w; }
    static int height(V& v) { return v.h; }
    static QMatrix4x4& viewMatrix(V& v) { return v.viewMatrix; }
    static float zoom(V& v) { return v.zoom; }
    static void setZoom(V& v, float z) { v.zoom = z; }
    static QMatrix4x4 projection(V& v) { return v.projection; }
    // Maps the pixel to normalised device coordinates without flipping y: (250, 100) of 400 by 300
    // becomes (0.25, -0.333, depth). The tests repeat this formula for their expected points, so
    // the two must change together.
    static QVector3D depthAtPixel(V& v, const QPoint& p)
    {
        ++v.depthProbes;
        return QVector3D(2.0f * float(p.x()) / float(v.w) - 1.0f, 2.0f * float(p.y()) / float(v.h) - 1.0f, v.depth);
    }
    static BoundingBox structureBox(V& v) { return v.box; }
    static QMatrix4x4 modelView(V& v) { return v.modelView; }
    static void repaint(V& v) { ++v.repaints; }
    static void setSpinning(V& v, Mouse* m) { v.spinning = m; }
    static Primitive2D* overlayAt(V& v, const QPoint& p)
    {
        return v.overlay && v.overlay->hitTest(v.w, v.h, p) ? v.overlay : nullptr;
    }
    static Zp5d::Journal::CJournal* journal(V& v) { return v.journal; }
};

} // namespace

namespace Zp3d {
// The specialisations have to stand in the template's own namespace and before the first use of a
// mode on these views; a later one would be ill-formed.
template <>
struct MouseAccess<FakeMouseView> : FakeAccess<FakeMouseView> {};
// Its journal hides the inherited function of the same name; the other accessors come from
// FakeAccess.
template <>
struct MouseAccess<FakeProbeView> : FakeAccess<FakeProbeView> {
    // The probe view records no undo steps.
    static Zp5d::Journal::CJournal* journal(FakeProbeView&) { return nullptr; }
};
} // namespace Zp3d

namespace {

// Compares entry by entry, so a failure names the row and column. The checks are not fatal, and
// the calling test goes on.
void expectNear(const QMatrix4x4& a, const QMatrix4x4& b, float tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tolerance) << what << " at " << r << "," << c;
}

// The settings are global, so they are reset before each test to keep one from depending on
// another. The view is new each time because a fixture object is made for each test.
struct MouseModeTest : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    FakeMouseView view;
};

// With the left and middle buttons Shift decides alone, and Ctrl or Alt added to it change
// nothing. Without Shift, either of them gives no mode. The right button ignores Shift but is
// refused with Ctrl or Alt.
TEST(MouseModeChoice, EveryButtonAndModifierRow)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier;
    struct Row {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        MouseModeChoice mode;
    } rows[] = {
        {Qt::LeftButton, shift, RotateAtPointerMode},
        {Qt::LeftButton, shift | ctrl, RotateAtPointerMode},
        {Qt::LeftButton, shift | alt, RotateAtPointerMode},
        {Qt::LeftButton, none, RotateMode},
        {Qt::LeftButton, ctrl, NoMode},
        {Qt::LeftButton, alt, NoMode},
        {Qt::RightButton, none, ZoomMode},
        {Qt::RightButton, shift, ZoomMode},
        {Qt::RightButton, ctrl, NoMode},
        {Qt::RightButton, alt | shift, NoMode},
        {Qt::MiddleButton, shift, SwingMode},
        {Qt::MiddleButton, shift | ctrl | alt, SwingMode},
        {Qt::MiddleButton, none, OverlayOrTranslateMode},
        {Qt::MiddleButton, ctrl, NoMode},
        {Qt::MiddleButton, alt, NoMode},
        {Qt::BackButton, none, NoMode},
        {Qt::NoButton, none, NoMode},
    };
    for (const Row& row : rows)
        EXPECT_EQ(chooseMouseMode(row.button, row.modifiers), row.mode)
            << "button " << int(row.button) << " modifiers " << int(row.modifiers);
}

// Both limits are inclusive. A step of (6, 8) has 36 + 64 = 100 squared pixels and spins, (7, 7)
// has 98 and does not; a wait of 80 spins, 81 does not.
TEST_F(MouseModeTest, FlickSpinsOnlyWhenLongAndQuickEnough)
{
    struct Case {
        QPoint step;
        int64_t wait;
        bool spins;
    } cases[] = {
        {{10, 0}, 80, true},  {{9, 0}, 80, false}, {{10, 0}, 81, false},
        {{6, 8}, 0, true},    {{0, -10}, 80, true}, {{7, 7}, 10, false}, // 98 squared pixels
    };
    for (const Case& c : cases) {
        FakeMouseView v;
        MouseRotate<FakeMouseView> rotate;
        rotate.press(&v, {100, 100}, 1000);
        rotate.move(QPoint(100, 100) + c.step, 1000);
        const QMatrix4x4 afterDrag = v.viewMatrix;
        EXPECT_EQ(rotate.startSpin(1000 + c.wait), c.spins) << c.step.x() << "," << c.step.y() << " " << c.wait;
        EXPECT_EQ(v.spinning, c.spins ? &rotate : nullptr);
        if (!c.spins)
            continue;
        // Each painted frame turns by the last step's increment.
        const QQuaternion increment = rotate.trackball().increment;
        // A scalar of 1 would be the identity, so this makes sure the increment really turns.
        EXPECT_LT(increment.scalar(), 1.0f);
        // Read after startSpin, so the difference below counts the two spin steps alone.
        const int repaints = v.repaints;
        rotate.spinStep();
        rotate.spinStep();
        EXPECT_EQ(v.repaints, repaints + 2);
        EXPECT_NE(v.viewMatrix, afterDrag);
        QVector4D t;
        QVector3D s;
        QQuaternion before, after;
        SceneCamera::decompose(afterDrag, t, s, before);
        SceneCamera::decompose(v.viewMatrix, t, s, after);
        // The flick test applied one increment, each step one more.
        const QQuaternion expected = increment * increment * increment * before;
        // A quaternion and its negative are the same rotation, hence the absolute value. Both are
        // normalised because the product of several increments drifts from unit length.
        EXPECT_NEAR(std::abs(QQuaternion::dotProduct(expected.normalized(), after.normalized())), 1.0f, 1e-4f);
    }
}

TEST_F(MouseModeTest, TrackballSteps)
{
    // One step along x from the centre turns about +y by 2 asin t.
    const QQuaternion q = trackballRotation({0.0f, 0.0f}, {0.4f, 0.0f});
    // The chord between (0, 0, 0.8) and (0.4, 0, 0.693) on the sphere is 0.414 long. Divided by
    // the diameter 1.6 it gives t = 0.259, whose arcsine is 15 degrees, so the ball turns by 30.
    const float t = QVector3D(-0.4f, 0.0f, 0.8f - std::sqrt(0.64f - 0.16f)).length() / 1.6f;
    EXPECT_NEAR(q.scalar(), std::cos(std::asin(t)), 1e-6f);
    EXPECT_NEAR(q.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(q.y(), t, 1e-6f);
    EXPECT_NEAR(q.z(), 0.0f, 1e-6f);
    // The two surfaces meet at r / sqrt 2: the same step just inside and outside.
    const float edge = 0.8f / std::sqrt(2.0f);
    // The points lie 0.0001 on either side of about 0.566. A jump between the two surfaces would
    // show as a difference far above the tolerance.
    const QQuaternion inside = trackballRotation({0.0f, 0.0f}, {edge - 1e-4f, 0.0f});
    const QQuaternion outside = trackballRotation({0.0f, 0.0f}, {edge + 1e-4f, 0.0f});
    EXPECT_NEAR(inside.scalar(), outside.scalar(), 1e-3f);
    // Far apart: t is clamped to 1, a half turn.
    const QQuaternion far = trackballRotation({-10.0f, 0.0f}, {10.0f, 0.0f});
    // Without the clamp t would exceed 1 and its arcsine would be NaN. A half turn has the scalar
    // cos 90 degrees, which is 0.
    EXPECT_FALSE(std::isnan(far.scalar()));
    EXPECT_NEAR(far.scalar(), 0.0f, 1e-3f);

    // moveTo the same point changes nothing.
    Trackball ball;
    // The previous point is set by hand, so that the next call moves by nothing.
    ball.previous = {0.1f, 0.2f};
    ball.moveTo(0.1f, 0.2f);
    EXPECT_FALSE(ball.changed);
    EXPECT_EQ(ball.rotation, QQuaternion());
    ball.moveTo(0.3f, 0.2f);
    EXPECT_TRUE(ball.changed);
    EXPECT_TRUE(qFuzzyCompare(ball.rotation, ball.increment)) << "the first increment on the identity";

    // The first step after a press rebuilds the matrix even without motion.
    QMatrix4x4 turned;
    turned.translate(0.5f, -0.25f, -6.0f);
    turned.rotate(40.0f, 1.0f, 2.0f, 0.5f);
    turned.scale(2.0f, 2.0f, 2.0f);
    view.viewMatrix = turned;
    MouseRotate<FakeMouseView> rotate;
    // The press has to take what it needs from the matrix now, since the next line overwrites it.
    rotate.press(&view, {50, 60}, 0);
    view.viewMatrix = QMatrix4x4(); // a stale matrix the step must replace
    rotate.move({50, 60}, 5);
    EXPECT_EQ(view.repaints, 1);
    expectNear(view.viewMatrix, turned, 1e-5f, "rebuilt from the press");
    rotate.move({50, 60}, 6);
    EXPECT_EQ(view.repaints, 1) << "nothing changed, no repaint";
    // From the centre to the right: a turn about +y by 2 asin t, applied in
    // eye space on the left of what the press found.
    FakeMouseView centred;
    const QMatrix4x4 start = centred.viewMatrix;
    MouseRotate<FakeMouseView> drag;
    drag.press(&centred, {200, 150}, 0);
    // There is no move before it, so the release itself has to apply the step.
    drag.release({300, 150}, 1);
    // Pixel 300 of 400 is 0.5 on the normalised axis. The chord is then 0.530 and t is 0.331, a
    // turn of about 38.7 degrees.
    const float t2 = QVector3D(-0.5f, 0.0f, 0.8f - std::sqrt(0.64f - 0.25f)).length() / 1.6f;
    QMatrix4x4 expected;
    expected.rotate(2.0f * std::asin(t2) * 180.0f / float(M_PI), 0.0f, 1.0f, 0.0f);
    QMatrix4x4 turnedStart = expected * start;
    // The product also turned the translation column. The drag turns the view in place, so the
    // expected matrix gets the starting column back.
    turnedStart.setColumn(3, start.column(3));
    expectNear(centred.viewMatrix, turnedStart, 1e-5f, "turn about +y");
}

TEST_F(MouseModeTest, DecomposeRoundTripInEachBranch)
{
    // The fixed seed gives the same cases at each run, so a failing branch and case number can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Small angles take the trace branch; half turns about axes near x, y
    // and z take the three diagonal branches.
    const QVector3D axes[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int branch = 0; branch < 4; ++branch) {
        for (int i = 0; i < 25; ++i) {
            QVector3D axis = branch == 0 ? QVector3D(unit(random), unit(random), unit(random))
                                         : axes[branch] + 0.2f * QVector3D(unit(random), unit(random), unit(random));
            // Only the first branch can draw an axis this short; the others keep at least 0.8
            // along their main axis.
            if (axis.length() < 0.1f)
                axis = {1, 1, 1};
            // Up to 60 degrees the trace is at least 1 + 2 cos 60 = 2. From 170 to 180 degrees it
            // is at most 1 + 2 cos 170 = -0.97, so the largest diagonal entry has to decide.
            const float angle = branch == 0 ? 60.0f * unit(random) : 175.0f + 5.0f * unit(random);
            const QQuaternion rotation = QQuaternion::fromAxisAndAngle(axis.normalized(), angle);
            // The scales stay positive because two negated axes equal a half turn, and the signs
            // could then not be told from the rotation.
            const QVector3D scale(1.0f + std::abs(unit(random)), 0.5f + std::abs(unit(random)), 2.0f);
            const QVector4D translation(unit(random), unit(random), -5.0f + unit(random), 1.0f);
            QMatrix4x4 m;
            m.rotate(rotation);
            m.scale(scale);
            // Set last, so neither the rotation nor the scale touches it and the exact comparison
            // below can hold.
            m.setColumn(3, translation);
            QVector4D t;
            QVector3D s;
            QQuaternion q;
            SceneCamera::decompose(m, t, s, q);
            EXPECT_EQ(t, translation);
            EXPECT_NEAR((s - scale).length(), 0.0f, 1e-5f);
            EXPECT_NEAR(std::abs(QQuaternion::dotProduct(q, rotation)), 1.0f, 1e-5f)
                << "branch " << branch << " case " << i;
            QMatrix4x4 rebuilt;
            // The same order as above, rotation, scale and then the column; scaling first would
            // give another matrix for unequal scales.
            rebuilt.rotate(q);
            rebuilt.scale(s);
            rebuilt.setColumn(3, t);
            expectNear(rebuilt, m, 1e-5f, "round trip");
        }
    }
}

TEST_F(MouseModeTest, SwingTurnsAboutTheViewingAxis)
{
    const QMatrix4x4 v0 = view.viewMatrix;
    MouseSwing<FakeMouseView> swing;
    swing.press(&view, {100, 100});
    // The expected rate is 180 / 250 = 0.72 degrees per pixel of x. The y of each position differs
    // from the press and must have no effect.
    swing.move({350, 40}, 0);
    QMatrix4x4 half;
    half.rotate(180.0f, 0.0f, 0.0f, 1.0f);
    expectNear(view.viewMatrix, half * v0, 1e-6f, "250 px, 180 degrees");
    swing.move({100, 200}, 0);
    // Exact equality needs each move to start from the matrix stored at the press; turns added up
    // step by step would leave rounding behind.
    EXPECT_EQ(view.viewMatrix, v0) << "back at the press column: exactly V0";
    swing.release({225, 100}, 0);
    QMatrix4x4 quarter;
    quarter.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    expectNear(view.viewMatrix, quarter * v0, 1e-6f, "125 px");
    // Two moves and the release, one repaint each.
    EXPECT_EQ(view.repaints, 3);
}

// The change is limited: from zoom 1 a drag over three heights ends at 1.5, just like a drag over
// one. The result is held to the zoom range as well, which the last two rows check by dragging
// outwards from each limit.
TEST_F(MouseModeTest, ZoomDragOverTheHeight)
{
    struct Case {
        float zoom0;
        int dy;
        float expected;
    } cases[] = {
        {1.0f, 300, 1.5f},        {1.0f, -300, 0.5f},      {1.0f, 900, 1.5f}, {1.0f, -900, 0.5f},
        {2.0f, 150, 2.5f},        {1.0f, 0, 1.0f},
        {maximumZoom(), 300, maximumZoom()}, {minimumZoom(), -300, minimumZoom()},
    };
    for (const Case& c : cases) {
        FakeMouseView v;
        v.zoom = c.zoom0;
        MouseZoom<FakeMouseView> zoom;
        zoom.press(&v, {10, 100});
        // The 190 pixels of sideways motion must not matter. A drag with dy = 0 keeps the zoom but
        // still repaints once.
        zoom.move({200, 100 + c.dy}, 0);
        EXPECT_FLOAT_EQ(v.zoom, c.expected) << c.zoom0 << " " << c.dy;
        EXPECT_EQ(v.repaints, 1);
    }
    // fovy 25: the limits are 0.006 / 25 and 140 / 25.
    EXPECT_FLOAT_EQ(minimumZoom(), 0.00024f);
    EXPECT_FLOAT_EQ(maximumZoom(), 5.6f);
}

// The expected factors follow 1 + delta / 1200, held between 0.4 and 1.6: 120 gives 1.1, 720 just
// reaches 1.6 and 2400 stays there.
TEST_F(MouseModeTest, WheelZoomsAboutTheCursor)
{
    struct Case {
        int delta;
        float factor;
    } cases[] = {{2400, 1.6f}, {720, 1.6f}, {120, 1.1f}, {-120, 0.9f}, {-2400, 0.4f}, {0, 1.0f}};
    for (const Case& c : cases) {
        FakeMouseView v;
        v.zoom = 2.0f;
        EXPECT_TRUE(wheelZoom(v, {200, 150}, c.delta));
        EXPECT_FLOAT_EQ(v.zoom, 2.0f * c.factor) << c.delta;
        EXPECT_EQ(v.repaints, 1);
    }

    // At a limit, towards it: nothing, not even a repaint; away from it works.
    FakeMouseView v;
    v.zoom = maximumZoom();
    const QMatrix4x4 before = v.viewMatrix;
    EXPECT_FALSE(wheelZoom(v, {30, 40}, 120));
    EXPECT_EQ(v.repaints, 0);
    EXPECT_EQ(v.viewMatrix, before);
    // The refusal has to come before the depth is read, not only before the repaint.
    EXPECT_EQ(v.depthProbes, 0);
    EXPECT_TRUE(wheelZoom(v, {30, 40}, -120));
    EXPECT_LT(v.zoom, maximumZoom());
    v.zoom = minimumZoom();
    EXPECT_FALSE(wheelZoom(v, {30, 40}, -120));

    // The point under the cursor stays where it was on the screen. The fake
    // projection is orthographic with the zoom widening it, as the scene's is.
    FakeMouseView o;
    const QPoint cursor(320, 60);
    // A larger zoom widens the window and so shows more of the scene.
    auto projectionAt = [](float zoom) {
        QMatrix4x4 p;
        p.ortho(-2.0f * zoom, 2.0f * zoom, -1.5f * zoom, 1.5f * zoom, 1.0f, 10.0f);
        return p;
    };
    o.projection = projectionAt(o.zoom);
    const QVector3D ndc(2.0f * 320 / 400 - 1.0f, 2.0f * 60 / 300 - 1.0f, o.depth);
    // The cursor is at (0.6, -0.6) in normalised coordinates; this is the world point drawn there
    // before the wheel turns.
    const QVector3D world = (o.projection * o.viewMatrix).inverted().map(ndc);
    ASSERT_TRUE(wheelZoom(o, cursor, 240));
    // The fake view does not rebuild its projection when the zoom changes, so the test makes the
    // one for the new zoom, here 1.2, before it looks where the point went.
    const QVector3D after = (projectionAt(o.zoom) * o.viewMatrix).map(world);
    EXPECT_NEAR(after.x(), ndc.x(), 1e-5f);
    EXPECT_NEAR(after.y(), ndc.y(), 1e-5f);
    EXPECT_EQ(o.depthProbes, 1) << "one depth probe per wheel event";
}

TEST_F(MouseModeTest, RotateAboutThePointer)
{
    MouseRotateAtPointer<FakeMouseView> mode;
    FakeMouseView empty;
    // A default box is empty and has no radius by which the angle could be scaled.
    empty.box = BoundingBox();
    EXPECT_FALSE(mode.press(&empty, {10, 10})) << "empty structure box";
    FakeMouseView singular;
    // A matrix of zeros has no inverse, so the pixel cannot be taken back to an eye-space pivot.
    singular.projection = QMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(mode.press(&singular, {10, 10})) << "singular projection";

    const QMatrix4x4 v0 = view.viewMatrix;
    ASSERT_TRUE(mode.press(&view, {250, 100}));
    EXPECT_EQ(view.depthProbes, 1);
    const QVector3D pivot = view.projection.inverted().map(QVector3D(0.25f, 2.0f * 100 / 300 - 1.0f, view.depth));
    mode.move({300, 180}, 0);
    EXPECT_EQ(view.depthProbes, 1) << "the depth is read once per press";
    EXPECT_NE(view.viewMatrix, v0);
    // The pivot (eye space) stays where it is.
    const QVector3D moved = (view.viewMatrix * v0.inverted()).map(pivot);
    // Multiplying by the inverse of v0 leaves just the motion added since the press, and a turn
    // about the pivot maps the pivot to itself.
    EXPECT_NEAR((moved - pivot).length(), 0.0f, 1e-4f);
    // Angle: the eye-space distance times 90 / half the box diagonal, times 3.
    BoundingBox box = view.box;
    box.transform(view.modelView);
    const QMatrix4x4 inverse = view.projection.inverted();
    const QVector3D q = inverse.map(QVector3D(2.0f * 300 / 400 - 1.0f, 2.0f * 180 / 300 - 1.0f, view.depth));
    const float angle = (q - pivot).length() * 90.0f / float(box.radius()) * 3.0f;
    const QMatrix4x4 turn = view.viewMatrix * v0.inverted();
    // The trace of a rotation is 1 + 2 cos of its angle. The clamp below keeps rounding from
    // leaving the range acos accepts.
    const float cosine = (turn(0, 0) + turn(1, 1) + turn(2, 2) - 1.0f) / 2.0f;
    // acos answers only 0 to 180 degrees, so the expected angle is folded into that range. Here
    // the distance is 0.943 and the radius 1.225, which gives about 208 degrees, compared as 152.
    EXPECT_NEAR(std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / float(M_PI), std::fmod(angle, 360.0f) > 180.0f
                    ? 360.0f - std::fmod(angle, 360.0f) : std::fmod(angle, 360.0f), 1e-2f);
    mode.release({250, 100}, 0);
    EXPECT_EQ(view.viewMatrix, v0) << "back at the press pixel: exactly V0";
}

TEST_F(MouseModeTest, TranslateKeepsTheGrabbedPointUnderThePointer)
{
    MouseTranslate<FakeMouseView> mode;
    FakeMouseView singular;
    singular.projection = QMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(mode.press(&singular, {10, 10}));

    const QMatrix4x4 v0 = view.viewMatrix;
    ASSERT_TRUE(mode.press(&view, {100, 100}));
    mode.move({140, 130}, 0);
    // Measured from the press, not from the move before: the total is 100 by 60 pixels. Adding the
    // two moves up would give 140 by 90.
    mode.move({200, 160}, 0);
    // 100 of 400 pixels across a window 4 units wide, 60 of 300 across 3 units.
    QMatrix4x4 expected;
    expected.translate(1.0f, 0.6f, 0.0f);
    expectNear(view.viewMatrix, expected * v0, 1e-5f, "translation from V0");
    EXPECT_EQ(view.repaints, 2);
    EXPECT_EQ(view.depthProbes, 1);
}

// While dragging, the overlay only gets an offset; the release turns that into a new origin and
// sets the offset back to zero. The move also changes the constraint to Floating, and one undo has
// to bring back both.
TEST_F(MouseModeTest, OverlayMoveIsOneUndoStep)
{
    Zp5d::Journal::CJournal journal;
    journal.startRecording();
    view.journal = &journal;
    // A width other than the default shows that offsets are shares of the view's current size.
    view.w = 800;
    FakeOverlay title(0.5, 0.925, &journal);
    view.overlay = &title;
    // The y truncates from 277.5 to 277, well within the overlay's hit distance of 10 pixels.
    const QPoint anchor(400, int(0.925 * 300));

    MouseTranslate2D<FakeMouseView> mode;
    EXPECT_FALSE(mode.press(&view, {10, 10})) << "nothing under the pixel";
    ASSERT_TRUE(mode.press(&view, anchor));
    mode.move(anchor + QPoint(20, -30), 0);
    EXPECT_DOUBLE_EQ(title.offsetX(), 20.0 / 800);
    EXPECT_DOUBLE_EQ(title.offsetY(), -30.0 / 300);
    EXPECT_FALSE(journal.canUndo()) << "the offset is never recorded";
    mode.move(anchor + QPoint(40, 0), 0);
    mode.release(anchor + QPoint(50, 0), 0);
    // The release position alone counts: 50 / 800 = 0.0625, not the 40 pixels of the last move or
    // the sum of the moves.
    EXPECT_DOUBLE_EQ(title.originX(), 0.5 + 0.0625);
    EXPECT_DOUBLE_EQ(title.originY(), 0.925);
    EXPECT_EQ(title.offsetX(), 0.0);
    EXPECT_EQ(title.offsetY(), 0.0);
    EXPECT_EQ(title.constraintId(), Primitive2D::Floating);
    ASSERT_TRUE(journal.canUndo());
    EXPECT_EQ(journal.undoLabel(), "Move");

    journal.undo();
    EXPECT_EQ(title.replays, (std::vector<std::string>{"undo origin", "undo constraint"}))
        << "one transaction with both steps";
    EXPECT_DOUBLE_EQ(title.originX(), 0.5);
    EXPECT_EQ(title.constraintId(), Primitive2D::Constrained);
    EXPECT_FALSE(journal.canUndo());
    // The redo puts the overlay back at 0.5625, which is pixel 450 of 800, where the next press
    // has to hit it.
    journal.redo();
    EXPECT_DOUBLE_EQ(title.originX(), 0.5625);

    // Leaving the view commits the offset last drawn; a floating overlay
    // records only its origin.
    title.replays.clear();
    const QPoint moved(450, anchor.y());
    ASSERT_TRUE(mode.press(&view, moved));
    mode.move(moved + QPoint(0, 30), 0);
    mode.leave();
    // The last move of 30 pixels over the height of 300 makes 0.1; leave has no position of its
    // own to add.
    EXPECT_DOUBLE_EQ(title.originY(), 0.925 + 0.1);
    EXPECT_EQ(title.offsetY(), 0.0);
    journal.undo();
    EXPECT_EQ(title.replays, (std::vector<std::string>{"undo origin"}));
    EXPECT_DOUBLE_EQ(title.originY(), 0.925);
    // With the second move undone, the next step to undo is the first move, which the redo had
    // restored.
    EXPECT_EQ(journal.undoLabel(), "Move");

    // Not recording (loading, set files): the move happens, nothing is committed.
    Zp5d::Journal::CJournal idle;
    // This journal never starts recording, so the overlay deletes its steps instead of adding
    // them.
    view.journal = &idle;
    FakeOverlay legend(0.1, 0.1, &idle);
    view.overlay = &legend;
    ASSERT_TRUE(mode.press(&view, {80, 30}));
    mode.release({160, 30}, 0);
    // The anchor is at pixel 80 of 800, and 80 pixels more add 0.1 to the origin of 0.1.
    EXPECT_DOUBLE_EQ(legend.originX(), 0.2);
    EXPECT_FALSE(idle.canUndo());
}

TEST_F(MouseModeTest, ProbeControllerHasNoSwingAndNoUndo)
{
    FakeProbeView probe;
    FakeOverlay title(0.5, 0.5, nullptr);
    ProbeMouseController<FakeProbeView> controller(&probe);
    auto event = [](QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m) {
        return QMouseEvent(QEvent::MouseButtonPress, p, b, b, m);
    };

    // Middle with Shift translates like middle alone.
    const QMatrix4x4 v0 = probe.viewMatrix;
    // No overlay is set yet, so the title's move finds nothing and the controller falls through to
    // translating the camera.
    ASSERT_TRUE(controller.press(event({100, 100}, Qt::MiddleButton, Qt::ShiftModifier)));
    ASSERT_NE(controller.activeMode(), nullptr);
    controller.activeMode()->move({200, 100}, 0);
    QMatrix4x4 expected;
    expected.translate(1.0f, 0.0f, 0.0f);
    expectNear(probe.viewMatrix, expected * v0, 1e-5f, "translated, not swung");
    EXPECT_FALSE(controller.press(event({100, 100}, Qt::LeftButton, Qt::NoModifier))) << "a mode is active";
    // The controller does not end a mode by itself; until this call it refuses each further press.
    controller.clearActiveMode();
    // Shift is dropped for the middle button but Ctrl remains, and that combination has no mode.
    EXPECT_FALSE(controller.press(event({100, 100}, Qt::MiddleButton, Qt::ControlModifier | Qt::ShiftModifier)));

    // Its title moves without a transaction.
    probe.overlay = &title;
    // The title's origin of (0.5, 0.5) puts its anchor at this pixel. The release 40 pixels on
    // adds 40 / 400 = 0.1.
    ASSERT_TRUE(controller.press(event({200, 150}, Qt::MiddleButton, Qt::NoModifier)));
    controller.activeMode()->release({240, 150}, 0);
    controller.clearActiveMode();
    EXPECT_DOUBLE_EQ(title.originX(), 0.6);
    EXPECT_EQ(title.constraintId(), Primitive2D::Floating);
    EXPECT_EQ(title.offsetX(), 0.0);

    // Bounds: the far edges themselves are inside.
    EXPECT_TRUE(controller.press(event({400, 300}, Qt::RightButton, Qt::NoModifier)));
    controller.clearActiveMode();
    // One pixel beyond the width of 400 is refused, whereas 400 itself was accepted above.
    EXPECT_FALSE(controller.press(event({401, 10}, Qt::RightButton, Qt::NoModifier)));
    EXPECT_FALSE(controller.press(event({-1, 10}, Qt::RightButton, Qt::NoModifier)));
}

} // namespace
