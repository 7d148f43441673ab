#pragma once
// The mouse controller of the probe window's own 3D view: the same modes on
// the probe view's camera, without the swing (the middle button moves the
// probe view's title when it is under the pointer, else translates), and
// without undo steps for the title's move (its access answers no journal).
// The probe view drives the active mode's move, release and leave itself.

#include <zp3d/view/mouse_modes.h>

#include <QMouseEvent>

namespace Zp3d {

template <class PV>
class ProbeMouseController {
public:
    explicit ProbeMouseController(PV* view) : mView(view) {}

    // As the view's controller, with the probe view's bounds: a press is
    // refused only left of, below, right of or above the widget.
    bool press(const QMouseEvent& event)
    {
        using A = MouseAccess<PV>;
        if (mActive)
            return false;
        const QPoint pixel = event.pos();
        if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() > A::width(*mView) || pixel.y() > A::height(*mView))
            return false;
        Qt::KeyboardModifiers modifiers = event.modifiers();
        if (event.button() == Qt::MiddleButton)
            modifiers &= ~Qt::ShiftModifier;
        switch (chooseMouseMode(event.button(), modifiers)) {
        case RotateMode:
            mRotate.press(mView, pixel, mouseClock());
            mActive = &mRotate;
            break;
        case RotateAtPointerMode:
            if (mRotateAtPointer.press(mView, pixel))
                mActive = &mRotateAtPointer;
            break;
        case ZoomMode:
            mZoom.press(mView, pixel);
            mActive = &mZoom;
            break;
        case OverlayOrTranslateMode:
            if (mTranslate2D.press(mView, pixel))
                mActive = &mTranslate2D;
            else if (mTranslate.press(mView, pixel))
                mActive = &mTranslate;
            break;
        default: return false;
        }
        return true;
    }

    Mouse* activeMode() const { return mActive; }
    void clearActiveMode() { mActive = nullptr; }

private:
    PV* mView;
    Mouse* mActive = nullptr;
    MouseRotate<PV> mRotate;
    MouseRotateAtPointer<PV> mRotateAtPointer;
    MouseTranslate<PV> mTranslate;
    MouseTranslate2D<PV> mTranslate2D;
    MouseZoom<PV> mZoom;
};

} // namespace Zp3d
