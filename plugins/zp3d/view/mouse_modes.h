#pragma once
// The mouse modes of the 3D views: a drag turns the camera (a virtual
// trackball that can keep spinning after a flick, a turn about the point
// under the pointer, a swing about the viewing axis), moves it, zooms it, or
// moves a 2D overlay. Each mode rebuilds the camera from what it stored at
// the press, never from the previous step, so rounding does not pile up;
// only the spin accumulates its quaternion. The modes are templates over the
// view type: a view type makes itself known through a specialisation of
// MouseAccess (see the end of this file for what it must answer).
//
// Pixels have y counted from the bottom; times are milliseconds of a
// monotonic clock (mouseClock), so a flick test never sees a negative or
// jumping interval.

#include <zp3d/geometry/gdb_primitives.h>
#include <zp3d/scene/primitive2d.h>
#include <zp3d/scene/scene_camera.h>

#include <framework/journal/journal.h>

#include <QCoreApplication>
#include <QMatrix4x4>
#include <QPoint>
#include <QQuaternion>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <algorithm>
#include <cstdint>

namespace Zp3d {

// Milliseconds since the first call, from a monotonic clock.
int64_t mouseClock();

// A flick spins when its last step is at least this long (squared pixels)...
constexpr int kFlickMinSquaredPixels = 100;
// ...and the button comes up at most this long after that step.
constexpr int64_t kFlickMaxMilliseconds = 80;
// A swing turns the scene this many degrees per this many pixels across.
constexpr float kSwingDegrees = 180.0f;
constexpr float kSwingPixels = 250.0f;
// The trackball's radius in units of half the view.
constexpr float kTrackballRadius = 0.8f;
// The wheel counts at most this much of one event (six notches of 120).
constexpr int kWheelDeltaLimit = 720;
// One notch of 120 changes the zoom by a tenth.
constexpr float kWheelDeltaPerZoom = 1200.0f;

// One mouse mode. Operations a mode does not define do nothing.
class Mouse {
public:
    virtual ~Mouse();
    // The button came up at the pixel.
    virtual void release(const QPoint& pixel, int64_t time);
    // The pointer left the view while dragging.
    virtual void leave();
    virtual void move(const QPoint& pixel, int64_t time);
    // At the release: whether the mode keeps spinning (then release is not called).
    virtual bool startSpin(int64_t time);
    // One increment of a spin.
    virtual void spinStep();
};

// The rotation that turns p1 into p2 on a sphere of kTrackballRadius joined
// by a hyperbolic sheet, p1 and p2 in units of half the view.
QQuaternion trackballRotation(const QVector2D& p1, const QVector2D& p2);

struct Trackball {
    QQuaternion rotation;
    QQuaternion increment;
    QVector2D previous;
    bool changed = false;

    // The increment from the previous point to (x, y), applied on the left.
    void moveTo(float x, float y);
};

// The zoom factor's limits of the "/Camera/Fovy" preference.
float minimumZoom();
float maximumZoom();

// A point of normalised device coordinates taken back through an inverted
// projection, with the perspective division.
inline QVector3D unproject(const QMatrix4x4& inverse, const QVector3D& ndc)
{
    const QVector4D v = inverse * QVector4D(ndc, 1.0f);
    return v.w() != 0.0f ? v.toVector3D() / v.w() : v.toVector3D();
}

template <class V>
struct MouseAccess;

template <class V>
float zoomTerm(V& view)
{
    return (MouseAccess<V>::zoom(view) - 1.0f) * 0.9f + 1.0f;
}

template <class V>
class MouseRotate : public Mouse {
public:
    using A = MouseAccess<V>;
    struct TimedPoint {
        int64_t time = -1;
        QPoint pixel;
    };

    void press(V* view, const QPoint& pixel, int64_t time)
    {
        mPrevious = mLast = TimedPoint{time, pixel};
        mView = view;
        mTrackball.previous = ball(pixel, true);
        mTrackball.changed = true;
        SceneCamera::decompose(A::viewMatrix(*view), mTranslation, mScale, mTrackball.rotation);
    }
    void release(const QPoint& pixel, int64_t) override { step(pixel); }
    void move(const QPoint& pixel, int64_t time) override
    {
        step(pixel);
        mPrevious = mLast;
        mLast = TimedPoint{time, pixel};
    }
    bool startSpin(int64_t time) override
    {
        if (!mView)
            return false;
        A::setSpinning(*mView, nullptr);
        const int dx = mLast.pixel.x() - mPrevious.pixel.x();
        const int dy = mLast.pixel.y() - mPrevious.pixel.y();
        const int64_t dt = time - mLast.time;
        if (dx * dx + dy * dy < kFlickMinSquaredPixels || dt > kFlickMaxMilliseconds)
            return false;
        mTrackball.changed = true;
        mTrackball.previous = ball(mPrevious.pixel, false);
        SceneCamera::decompose(A::viewMatrix(*mView), mTranslation, mScale, mTrackball.rotation);
        const QVector2D last = ball(mLast.pixel, false);
        mTrackball.moveTo(last.x(), last.y());
        A::setSpinning(*mView, this);
        return true;
    }
    void spinStep() override
    {
        if (!mView)
            return;
        mTrackball.rotation = mTrackball.increment * mTrackball.rotation;
        rebuild();
        A::repaint(*mView);
    }

    const Trackball& trackball() const { return mTrackball; }

private:
    QVector2D ball(const QPoint& pixel, bool withZoom) const
    {
        const float w = float(A::width(*mView));
        const float h = float(A::height(*mView));
        const float s = withZoom ? zoomTerm(*mView) : 1.0f;
        return QVector2D((2.0f * float(pixel.x()) - w) / w * s, (2.0f * float(pixel.y()) - h) / h * s);
    }
    void step(const QPoint& pixel)
    {
        if (!mView)
            return;
        const QVector2D p = ball(pixel, true);
        mTrackball.moveTo(p.x(), p.y());
        if (!mTrackball.changed)
            return;
        rebuild();
        mTrackball.changed = false;
        A::repaint(*mView);
    }
    void rebuild()
    {
        QMatrix4x4 m;
        m.rotate(mTrackball.rotation);
        m.scale(mScale);
        m.setColumn(3, mTranslation);
        A::viewMatrix(*mView) = m;
    }

    TimedPoint mPrevious;
    TimedPoint mLast;
    Trackball mTrackball;
    QVector4D mTranslation;
    QVector3D mScale;
    V* mView = nullptr;
};

template <class V>
class MouseRotateAtPointer : public Mouse {
public:
    using A = MouseAccess<V>;

    // False with a singular projection or an empty structure box.
    bool press(V* view, const QPoint& pixel)
    {
        mView = view;
        mPress = pixel;
        bool invertible = false;
        mInverse = A::projection(*view).inverted(&invertible);
        if (!invertible)
            return false;
        mV0 = A::viewMatrix(*view);
        mNdc = A::depthAtPixel(*view, pixel);
        mPivot = unproject(mInverse, mNdc);
        BoundingBox box = A::structureBox(*view);
        if (box.empty)
            return false;
        box.transform(A::modelView(*view));
        const float halfDiagonal = float(box.radius());
        if (!(halfDiagonal > 0.0f))
            return false;
        mDegreesPerUnit = 90.0f / halfDiagonal;
        mT1.setToIdentity();
        mT1.translate(mPivot);
        mT2.setToIdentity();
        mT2.translate(-mPivot);
        return true;
    }
    void release(const QPoint& pixel, int64_t) override { step(pixel); }
    void move(const QPoint& pixel, int64_t) override { step(pixel); }

private:
    void step(const QPoint& pixel)
    {
        if (pixel == mPress) {
            A::viewMatrix(*mView) = mV0;
        } else {
            const float w = float(A::width(*mView));
            const float h = float(A::height(*mView));
            const QVector3D q = unproject(
                mInverse, QVector3D(2.0f * float(pixel.x()) / w - 1.0f, 2.0f * float(pixel.y()) / h - 1.0f, mNdc.z()));
            const QVector3D d = q - mPivot;
            const float length = d.length();
            const QVector3D axis = QVector3D::crossProduct(QVector3D(0.0f, 0.0f, 1.0f), d.normalized()).normalized();
            const float angle = length * mDegreesPerUnit / zoomTerm(*mView) * 3.0f;
            QMatrix4x4 r;
            r.rotate(angle, axis);
            A::viewMatrix(*mView) = mT1 * r * mT2 * mV0;
        }
        A::repaint(*mView);
    }

    QMatrix4x4 mV0;
    QMatrix4x4 mInverse;
    QMatrix4x4 mT1;
    QMatrix4x4 mT2;
    QVector3D mPivot;
    QVector3D mNdc;
    V* mView = nullptr;
    float mDegreesPerUnit = 0.0f;
    QPoint mPress;
};

template <class V>
class MouseSwing : public Mouse {
public:
    using A = MouseAccess<V>;

    void press(V* view, const QPoint& pixel)
    {
        mView = view;
        mPress = pixel;
        mV0 = A::viewMatrix(*view);
    }
    void release(const QPoint& pixel, int64_t) override { step(pixel); }
    void move(const QPoint& pixel, int64_t) override { step(pixel); }

private:
    void step(const QPoint& pixel)
    {
        if (pixel.x() == mPress.x()) {
            A::viewMatrix(*mView) = mV0;
        } else {
            QMatrix4x4 r;
            r.rotate(float(pixel.x() - mPress.x()) * kSwingDegrees / kSwingPixels, 0.0f, 0.0f, 1.0f);
            A::viewMatrix(*mView) = r * mV0;
        }
        A::repaint(*mView);
    }

    QMatrix4x4 mV0;
    V* mView = nullptr;
    QPoint mPress;
};

template <class V>
class MouseTranslate : public Mouse {
public:
    using A = MouseAccess<V>;

    // False with a singular projection.
    bool press(V* view, const QPoint& pixel)
    {
        mView = view;
        bool invertible = false;
        mInverse = A::projection(*view).inverted(&invertible);
        if (!invertible)
            return false;
        mV0 = A::viewMatrix(*view);
        mNdc = A::depthAtPixel(*view, pixel);
        mGrabbed = unproject(mInverse, mNdc);
        return true;
    }
    void release(const QPoint& pixel, int64_t) override { step(pixel); }
    void move(const QPoint& pixel, int64_t) override { step(pixel); }

private:
    void step(const QPoint& pixel)
    {
        const float w = float(A::width(*mView));
        const float h = float(A::height(*mView));
        const QVector3D q = unproject(
            mInverse, QVector3D(2.0f * float(pixel.x()) / w - 1.0f, 2.0f * float(pixel.y()) / h - 1.0f, mNdc.z()));
        QMatrix4x4 t;
        t.translate(q - mGrabbed);
        A::viewMatrix(*mView) = t * mV0;
        A::repaint(*mView);
    }

    QMatrix4x4 mV0;
    QMatrix4x4 mInverse;
    QVector3D mNdc;
    QVector3D mGrabbed;
    V* mView = nullptr;
};

// Moves the title or a legend. The offset of the drag is transient; the
// release (or leaving the view) makes it the overlay's new origin in one
// undo step "Move", floating the overlay first when it was constrained.
template <class V>
class MouseTranslate2D : public Mouse {
public:
    using A = MouseAccess<V>;

    // False when no overlay lies under the pixel.
    bool press(V* view, const QPoint& pixel)
    {
        mView = view;
        mPress = pixel;
        mItem = A::overlayAt(*view, pixel);
        return mItem != nullptr;
    }
    void move(const QPoint& pixel, int64_t) override
    {
        if (!mItem)
            return;
        const QPointF offset = offsetAt(pixel);
        mItem->setOffset(offset.x(), offset.y());
        A::repaint(*mView);
    }
    void release(const QPoint& pixel, int64_t) override
    {
        if (mItem)
            commit(offsetAt(pixel));
    }
    void leave() override
    {
        if (mItem)
            commit(QPointF(mItem->offsetX(), mItem->offsetY()));
    }

private:
    QPointF offsetAt(const QPoint& pixel) const
    {
        return QPointF(double(pixel.x() - mPress.x()) / double(A::width(*mView)),
                       double(pixel.y() - mPress.y()) / double(A::height(*mView)));
    }
    void commit(const QPointF& offset)
    {
        Zp5d::Journal::CJournal* journal = A::journal(*mView);
        {
            // A view without a journal moves the overlay directly.
            Zp5d::Journal::CTransactionScope scope(journal);
            if (mItem->constraintId() == Primitive2D::Constrained)
                mItem->setConstraintId(Primitive2D::Floating);
            mItem->setOrigin(mItem->originX() + offset.x(), mItem->originY() + offset.y());
            mItem->setOffset(0.0, 0.0);
            if (journal && journal->isRecording())
                journal->commitTransaction(QCoreApplication::translate("Undo", "Move"));
        }
        mItem = nullptr;
        A::repaint(*mView);
    }

    Primitive2D* mItem = nullptr;
    V* mView = nullptr;
    QPoint mPress;
};

template <class V>
class MouseZoom : public Mouse {
public:
    using A = MouseAccess<V>;

    void press(V* view, const QPoint& pixel)
    {
        mView = view;
        mZoom0 = A::zoom(*view);
        mPress = pixel;
    }
    void move(const QPoint& pixel, int64_t) override
    {
        const float a = std::clamp(float(pixel.y() - mPress.y()) / float(A::height(*mView)), -1.0f, 1.0f);
        A::setZoom(*mView, clampZoom(mZoom0 * (a * 0.5f + 1.0f)));
        A::repaint(*mView);
    }

private:
    V* mView = nullptr;
    float mZoom0 = 1.0f;
    QPoint mPress;
};

// The wheel zooms about the pointer: the view shifts so that the point under
// it stays in place while the field of view changes. False (nothing changed,
// no repaint) at the zoom limit in the wheel's direction.
template <class V>
bool wheelZoom(V& view, const QPoint& pixel, int delta)
{
    using A = MouseAccess<V>;
    const QMatrix4x4 projection = A::projection(view);
    delta = std::clamp(delta, -kWheelDeltaLimit, kWheelDeltaLimit);
    const float f = float(delta) / kWheelDeltaPerZoom + 1.0f;
    const float zoom = A::zoom(view);
    if ((f > 1.0f && zoom == maximumZoom()) || (f < 1.0f && zoom == minimumZoom()))
        return false;
    bool invertible = false;
    const QMatrix4x4 inverse = projection.inverted(&invertible);
    if (invertible) {
        const QVector3D ndc = A::depthAtPixel(view, pixel);
        const QVector3D a = unproject(inverse, QVector3D(-1.0f, -1.0f, -1.0f));
        const QVector3D b = unproject(inverse, QVector3D(1.0f, 1.0f, 1.0f));
        QMatrix4x4 t;
        t.translate((b.x() - a.x()) * ndc.x() * 0.5f * (f - 1.0f), (b.y() - a.y()) * ndc.y() * 0.5f * (f - 1.0f),
                    0.0f);
        A::viewMatrix(view) = t * A::viewMatrix(view);
    }
    A::setZoom(view, clampZoom(zoom * f));
    A::repaint(view);
    return true;
}

// The mode a press chooses by button and modifiers. OverlayOrTranslate moves
// the overlay under the pixel when there is one, else translates.
enum MouseModeChoice : int { NoMode = 0, RotateMode, RotateAtPointerMode, SwingMode, OverlayOrTranslateMode, ZoomMode };
MouseModeChoice chooseMouseMode(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// What a view type V answers to the modes (all static, taking V&):
//   int width, height;  QMatrix4x4& viewMatrix;  float zoom;  void setZoom(float);
//   QMatrix4x4 projection (the matrix of the current preference);
//   QVector3D depthAtPixel(QPoint) (normalised device coordinates and depth);
//   BoundingBox structureBox;  QMatrix4x4 modelView (with the coordinate type);
//   void repaint;  void setSpinning(Mouse*);  Primitive2D* overlayAt(QPoint);
//   Zp5d::Journal::CJournal* journal (null: overlay moves are not recorded).

} // namespace Zp3d
