#pragma once
// The view's mouse modes: rotation, zoom, translation and spin driven by
// drags and the wheel. The view decides what a button does and hands drags
// and wheel events here, with y already counted from the bottom. The modes
// themselves are not here yet: the controller keeps what it was handed, so
// that the view's hand-over can be followed.

#include <QEvent>
#include <QPoint>

#include <vector>

class QMouseEvent;
class QWheelEvent;

namespace Zp3d {

class View;

// One mouse mode; the rotate mode keeps turning the camera after a flick.
class Mouse {
public:
    virtual ~Mouse();
    // One more increment of a spin; asks for the next repaint.
    virtual void spinStep(View* view) = 0;
};

class MouseController {
public:
    explicit MouseController(View* view) : mView(view) {}

    struct Call {
        enum Kind { Press, Move, Release, Wheel, End } kind;
        QPoint position;
    };

    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    void wheel(const QWheelEvent& event);
    // Ends the active mode (the pointer left the view during a drag).
    void endActiveMode();

    View* view() const { return mView; }
    const std::vector<Call>& calls() const { return mCalls; }

private:
    View* mView;
    std::vector<Call> mCalls;
};

} // namespace Zp3d
