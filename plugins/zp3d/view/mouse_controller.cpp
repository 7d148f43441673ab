// The 3D view's mouse controller and what the mouse modes share: the choice
// of mode, the trackball, the zoom limits and the monotonic clock.
#include <zp3d/view/mouse_controller.h>

#include <zp3d/view/view3d.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace Zp3d {

int MouseAccess<View>::width(View& v) { return v.width(); }
int MouseAccess<View>::height(View& v) { return v.height(); }
// Hands out the camera's own matrix by reference, so a mode that assigns to the result moves the
// camera; nothing is redrawn until the mode calls repaint.
QMatrix4x4& MouseAccess<View>::viewMatrix(View& v) { return v.scene()->camera().viewMatrix; }
float MouseAccess<View>::zoom(View& v) { return v.scene()->projection().zoom; }
void MouseAccess<View>::setZoom(View& v, float zoom) { v.scene()->projection().zoom = zoom; }
QMatrix4x4 MouseAccess<View>::projection(View& v) { return v.scene()->projection().matrix(); }
QVector3D MouseAccess<View>::depthAtPixel(View& v, const QPoint& pixel)
{
    QVector3D ndc;
    v.depthAtPixel(pixel, ndc);
    return ndc;
}
BoundingBox MouseAccess<View>::structureBox(View& v) { return v.scene()->structureBoundingBox(); }
QMatrix4x4 MouseAccess<View>::modelView(View& v)
{
    return v.scene()->camera().modelViewMatrix(v.scene()->coordinateType());
}
void MouseAccess<View>::repaint(View& v) { v.repaint(); }
void MouseAccess<View>::setSpinning(View& v, Mouse* mode) { v.setSpinningMode(mode); }
Primitive2D* MouseAccess<View>::overlayAt(View& v, const QPoint& pixel) { return v.overlayAt(pixel); }
Zp5d::Journal::CJournal* MouseAccess<View>::journal(View& v) { return v.journal(); }

int64_t mouseClock()
{
    // The static is started by the first call and shared by all later ones, so press, move and
    // release times have one origin and can be subtracted.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

Mouse::~Mouse() = default;
void Mouse::release(const QPoint&, int64_t) {}
void Mouse::leave() {}
void Mouse::move(const QPoint&, int64_t) {}
// False makes the controller call release instead, which is where a mode without a spin takes its
// last step.
bool Mouse::startSpin(int64_t) { return false; }
void Mouse::spinStep() {}

QQuaternion trackballRotation(const QVector2D& p1, const QVector2D& p2)
{
    const float r = kTrackballRadius;
    const float r2 = r * r;
    // Sphere near the centre, hyperbola further out. They meet at d = r / sqrt(2), where both give
    // r / sqrt(2) (about 0.57 for r = 0.8), so the height does not jump; d = 0 takes the sphere
    // branch and never divides.
    auto height = [&](const QVector2D& p) {
        const float d = p.length();
        return d < r / std::sqrt(2.0f) ? std::sqrt(r2 - d * d) : r2 / (2.0f * d);
    };
    const QVector3D e1(p1, height(p1));
    const QVector3D e2(p2, height(p2));
    const QVector3D axis = QVector3D::crossProduct(e1, e2).normalized();
    // Half the chord over the radius is the sine of half the angle: points 0.8 apart give 0.8 /
    // 1.6 = 0.5, so 30 degrees, a turn of 60. Points on the outer sheet can lie more than 2r
    // apart, and without the clamp asin would return NaN.
    const float t = std::clamp((e1 - e2).length() / (2.0f * r), -1.0f, 1.0f);
    return QQuaternion(std::cos(std::asin(t)), axis * t);
}

void Trackball::moveTo(float x, float y)
{
    const QVector2D p(x, y);
    // A repeated point leaves increment and changed alone, so the last real increment survives.
    if (p == previous)
        return;
    // Kept as a member because spinStep applies it again for each step of a spin.
    increment = trackballRotation(previous, p);
    rotation = increment * rotation;
    previous = p;
    changed = true;
}

// Asking clampZoom itself yields exactly the value a clamped zoom ends on, which the == tests in
// wheelZoom rely on.
float minimumZoom() { return clampZoom(0.0f); }

float maximumZoom() { return clampZoom(std::numeric_limits<float>::max()); }

MouseModeChoice chooseMouseMode(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrlOrAlt = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    switch (button) {
    // Shift is tested first, so it wins over Ctrl or Alt held with it; the right button ignores
    // Shift.
    case Qt::LeftButton: return shift ? RotateAtPointerMode : ctrlOrAlt ? NoMode : RotateMode;
    case Qt::RightButton: return ctrlOrAlt ? NoMode : ZoomMode;
    case Qt::MiddleButton: return shift ? SwingMode : ctrlOrAlt ? NoMode : OverlayOrTranslateMode;
    default: return NoMode;
    }
}

MouseController::MouseController(View* view) : mView(view) {}

MouseController::~MouseController() = default;

bool MouseController::press(const QMouseEvent& event)
{
    // A second button pressed during a drag is refused and the first mode carries on.
    if (mActive)
        return false;
    const QPoint pixel = event.pos();
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= mView->width() || pixel.y() >= mView->height())
        return false;
    switch (chooseMouseMode(event.button(), event.modifiers())) {
    case RotateMode:
        mRotate.press(mView, pixel, mouseClock());
        mActive = &mRotate;
        break;
    case RotateAtPointerMode:
        if (mRotateAtPointer.press(mView, pixel))
            mActive = &mRotateAtPointer;
        break;
    case SwingMode:
        mSwing.press(mView, pixel);
        mActive = &mSwing;
        break;
    case ZoomMode:
        mZoom.press(mView, pixel);
        mActive = &mZoom;
        break;
    case OverlayOrTranslateMode:
        // The overlay gets the first try; its press fails when none lies under the pixel, and the
        // drag then moves the scene.
        if (mTranslate2D.press(mView, pixel))
            mActive = &mTranslate2D;
        else if (mTranslate.press(mView, pixel))
            mActive = &mTranslate;
        break;
    default: return false;
    }
    return true;
}

bool MouseController::move(const QMouseEvent& event)
{
    if (!mActive)
        return false;
    mActive->move(event.pos(), mouseClock());
    return true;
}

bool MouseController::release(const QMouseEvent& event)
{
    if (!mActive)
        return false;
    const int64_t now = mouseClock();
    // A last step of (8, 6) pixels gives 64 + 36 = 100, just enough to spin if the button comes up
    // within 80 ms of it.
    if (!mActive->startSpin(now))
        mActive->release(event.pos(), now);
    // A spin outlives this: startSpin has already registered the mode with the view through
    // setSpinning.
    mActive = nullptr;
    return true;
}

void MouseController::wheel(const QWheelEvent& event)
{
    wheelZoom(*mView, event.position().toPoint(), event.angleDelta().y());
    mActive = nullptr;
}

void MouseController::endActiveMode()
{
    // An overlay drag commits its current offset here; clearing the mode afterwards keeps a later
    // release from acting on it again.
    if (mActive)
        mActive->leave();
    mActive = nullptr;
}

} // namespace Zp3d
