#pragma once
// The 3D view's mouse controller: the view hands it a drag's press, moves
// and release (and wheel events while no button is held), with y already
// counted from the bottom; the controller picks one mouse mode by button and
// modifiers and forwards the rest of the drag to it.

#include <zp3d/view/mouse_modes.h>

#include <QEvent>
#include <QPoint>

class QMouseEvent;
class QWheelEvent;

namespace Zp3d {

class View;

// How the modes reach the 3D view (defined with the controller).
template <>
struct MouseAccess<View> {
    static int width(View& v);
    static int height(View& v);
    static QMatrix4x4& viewMatrix(View& v);
    static float zoom(View& v);
    static void setZoom(View& v, float zoom);
    static QMatrix4x4 projection(View& v);
    static QVector3D depthAtPixel(View& v, const QPoint& pixel);
    static BoundingBox structureBox(View& v);
    static QMatrix4x4 modelView(View& v);
    static void repaint(View& v);
    static void setSpinning(View& v, Mouse* mode);
    static Primitive2D* overlayAt(View& v, const QPoint& pixel);
    static Zp5d::Journal::CJournal* journal(View& v);
};

class MouseController {
public:
    explicit MouseController(View* view);
    virtual ~MouseController();
    MouseController(const MouseController&) = delete;
    MouseController& operator=(const MouseController&) = delete;

    // False while a mode is active, for a pixel outside the view, or when the
    // button and modifiers select no mode; true otherwise, even when the
    // chosen mode's press failed and no mode became active.
    virtual bool press(const QMouseEvent& event);
    // False when no mode is active.
    virtual bool move(const QMouseEvent& event);
    // The flick test, else the mode's release; the mode ends. False when none was active.
    virtual bool release(const QMouseEvent& event);
    virtual void wheel(const QWheelEvent& event);
    // The pointer left the view during a drag: the mode's leave, then it ends.
    virtual void endActiveMode();

    View* view() const { return mView; }
    Mouse* activeMode() const { return mActive; }

private:
    View* mView;
    Mouse* mActive = nullptr;
    MouseRotate<View> mRotate;
    MouseRotateAtPointer<View> mRotateAtPointer;
    MouseSwing<View> mSwing;
    MouseTranslate<View> mTranslate;
    MouseTranslate2D<View> mTranslate2D;
    MouseZoom<View> mZoom;
};

} // namespace Zp3d
