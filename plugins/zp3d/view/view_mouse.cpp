// The 3D view's own handling of mouse buttons: a click selects (and probes
// while the probe window is open), a right click also opens the context menu,
// a drag goes to the mouse controller, and a Ctrl-drag over a region while
// the ruler window is open draws out a ruler.
#include <zp3d/view/view3d.h>

#include <zp3d/view/tool_windows.h>

#include <zp3d/scene/object_region.h>
#include <zp3d/scene/scene_neighbours.h>

#include <QMouseEvent>
#include <QVector3D>
#include <QWheelEvent>

#include <cmath>

namespace Zp3d {

namespace {

// A press becomes a drag once the pointer has moved this far (|dx| + |dy|, pixels).
constexpr float kDragThreshold = 2.0f;

} // namespace

// Recounts y from the bottom edge, as the controller and the saved press use it: in a view 100
// pixels high, y 0 becomes 99 and y 99 becomes 0. The window and screen positions are passed on
// unchanged.
QMouseEvent View::flipped(const QMouseEvent& event) const
{
    const QPointF local(event.localPos().x(), double(height()) - event.localPos().y() - 1.0);
    return QMouseEvent(event.type(), local, event.windowPos(), event.screenPos(), event.button(), event.buttons(),
                       event.modifiers());
}

void View::mousePressEvent(QMouseEvent* event)
{
    // While mSpinning is set, a press only ends it and refreshes the displays. No press is saved
    // and the state is idle, so the matching release selects nothing.
    if (mSpinning) {
        mSpinning = nullptr;
        mMouseState = MouseIdle;
        if (mBrowser)
            mBrowser->Rebuild();
        if (mDisplayDialog && mDisplayDialog->isVisible())
            mDisplayDialog->SetView(this);
        refreshRulerWindow();
        updateSelectionIndicator();
        return;
    }
    if (mMouseState != MouseIdle)
        return;
    // A copy is kept because Qt's event does not outlive the handler, and a drag that follows has
    // to start from this point.
    mSavedPress = std::make_unique<QMouseEvent>(flipped(*event));
    mMouseState = MousePressed;
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const QMouseEvent here = flipped(*event);
    if (mMouseState == MousePressed && mSavedPress) {
        const QPointF d = here.localPos() - mSavedPress->localPos();
        // Below the threshold it is still a click: a move of 1 and 0.5 pixels gives 1.5 and waits,
        // 1 and 1 gives 2 and starts the drag.
        if (float(std::fabs(d.x()) + std::fabs(d.y())) < kDragThreshold)
            return;
        if (isToolWindowShown(RulerWindow) && (event->modifiers() & Qt::ControlModifier)) {
            // When no ruler can start here the state stays MousePressed, so the next move tries
            // again from the same press and a release still counts as a click.
            if (!startRulerDrag(*mSavedPress))
                return;
            mMouseState = MouseRulerDrag;
        } else {
            // The controller gets the original press first and the current move from serveDrag
            // right after it, so the motion up to the threshold is not lost.
            mController->press(*mSavedPress);
            mMouseState = MouseControllerDrag;
        }
    }
    serveDrag(here);
}

void View::serveDrag(const QMouseEvent& here)
{
    if (mMouseState == MouseControllerDrag) {
        mController->move(here);
    } else if (mMouseState == MouseRulerDrag) {
        mRulerDrag.currentPixel = here.pos();
        clearRubberBand();
        if (mRubberBand) {
            mRubberBand->setLine(mRulerDrag.startPixel, mRulerDrag.currentPixel);
            mRubberBand->setOn(true);
        }
        repaint();
    }
}

// Picks the region face under the press and records it as the ruler's start. Returns false, with
// mRulerDrag untouched, when the press hit none.
bool View::startRulerDrag(const QMouseEvent& press)
{
    // The saved press counts y from the bottom; picks count it from the top.
    const QPoint bottomUp = press.pos();
    const QPoint topDown(bottomUp.x(), height() - bottomUp.y() - 1);
    CObject* object = mScene->isHidden() ? nullptr : pickObject(topDown);
    if (!object || object->type() != ObjectRegion)
        return false;
    CToolWindow* rulerWindow = ToolWindows::instance() ? ToolWindows::instance()->window(RulerWindow) : nullptr;
    const bool snap = rulerWindow && rulerWindow->snapToVertex();
    Point3d point{0.0, 0.0, 0.0};
    GDBFace* face = pickFaceAt(topDown, static_cast<CObjectRegion*>(object), snap, point);
    if (!face)
        return false;
    mRulerDrag.startFace = face;
    mRulerDrag.start = point;
    mRulerDrag.startPixel = bottomUp;
    // A snapped point may lie away from the press, so the rubber band's start is found by
    // projecting it. In a 200 by 100 view, normalized (0, 0.5) gives x 100 and y 25 from the top,
    // stored as 100 - 25 - 1 = 74 from the bottom.
    if (snap) {
        const QMatrix4x4 mvp =
            mScene->projection().matrix() * mScene->camera().modelViewMatrix(mScene->coordinateType());
        const QVector3D ndc = mvp.map(QVector3D(float(point.x), float(point.y), float(point.z)));
        const int x = int((ndc.x() + 1.0f) * float(width()) / 2.0f);
        const int y = int((1.0f - ndc.y()) * float(height()) / 2.0f);
        mRulerDrag.startPixel = QPoint(x, height() - y - 1);
    }
    mRulerDrag.currentPixel = QPoint(0, 0);
    return true;
}

// A click on nothing clears the selection. A toggle changes the clicked object alone; otherwise it
// becomes the sole selection, and an object that already is so is left untouched.
void View::selectClicked(CObject* object, bool toggle)
{
    if (!object) {
        if (mScene->selectedCount() > 0)
            mScene->clearSelection();
        return;
    }
    if (toggle) {
        object->setSelected(!object->isSelected());
        return;
    }
    if (!object->isSelected() || mScene->selectedCount() != 1) {
        mScene->clearSelection();
        object->setSelected(true);
    }
}

void View::refreshAfterClick()
{
    if (mBrowser)
        mBrowser->Rebuild();
    if (mDisplayDialog && mDisplayDialog->isVisible())
        mDisplayDialog->SetView(this);
    refreshRulerWindow();
    updateSelectionIndicator();
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    // The state is copied and reset before any branch runs, so whatever the branches trigger
    // already finds the view idle.
    const ViewMouseState state = mMouseState;
    mMouseState = MouseIdle;
    const QPoint pixel = event->pos();
    if (state == MousePressed && event->button() == Qt::LeftButton) {
        CObject* object = mScene->isHidden() ? nullptr : pickObject(pixel);
        const bool probing = isToolWindowShown(ProbeWindow);
        CToolWindow* probeWindow = probing ? ToolWindows::instance()->window(ProbeWindow) : nullptr;
        auto probe = neighbour<ProbeAtPickKind>();
        const bool probed = object && probing && probeWindow && object->type() == ObjectRegion && probe;
        if (probed)
            probe(mProbePick, pixel, static_cast<CObjectRegion*>(object), probeWindow->snap());
        selectClicked(object, event->modifiers() & Qt::ControlModifier);
        // After every probe, found or not: the window and the scene's marker
        // follow the record, so neither keeps what the probe discarded.
        if (probed) {
            probeWindow->Fill(this);
            mScene->setProbeMarker(mProbePick.marker.get());
            repaint();
        }
        refreshAfterClick();
    } else if (state == MousePressed && event->button() == Qt::RightButton) {
        CObject* object = mScene->isHidden() ? nullptr : pickObject(pixel);
        // Ctrl does not toggle on a right click. The selection is settled before the menu opens,
        // so the menu comes up with the clicked object selected.
        selectClicked(object, false);
        refreshAfterClick();
        showContextMenu(object, event->globalPos());
    } else if (state == MouseControllerDrag) {
        mController->release(flipped(*event));
        if (mBrowser)
            mBrowser->Rebuild();
    } else if (state == MouseRulerDrag) {
        finishRulerDrag(*event);
    }
    mSavedPress.reset();
}

// Turns the finished drag into a ruler. Each early return drops the drag without one: released off
// a region, no face found, or no creator registered. The event's y counts from the top, as the
// picks expect.
void View::finishRulerDrag(const QMouseEvent& event)
{
    clearRubberBand();
    repaint();
    const QPoint pixel = event.pos();
    CObject* object = mScene->isHidden() ? nullptr : pickObject(pixel);
    if (!object || object->type() != ObjectRegion)
        return;
    CToolWindow* rulerWindow = ToolWindows::instance() ? ToolWindows::instance()->window(RulerWindow) : nullptr;
    const bool snap = rulerWindow && rulerWindow->snapToVertex();
    Point3d point{0.0, 0.0, 0.0};
    GDBFace* face = pickFaceAt(pixel, static_cast<CObjectRegion*>(object), snap, point);
    if (!face)
        return;
    mRulerDrag.endFace = face;
    mRulerDrag.end = point;
    auto create = neighbour<RulerFromDragKind>();
    if (!create)
        return;
    const bool anchor = rulerWindow && rulerWindow->anchorRuler();
    CObject* ruler = create(mRulerDrag, anchor);
    if (ruler && anchor) {
        mScene->clearSelection();
        ruler->setSelected(true);
        refreshRulerWindow();
        if (mBrowser)
            mBrowser->Rebuild();
        updateSelectionIndicator();
    } else if (ruler) {
        // The view keeps one unanchored ruler pending at a time, so the previous one is deleted
        // before its pointer is overwritten, unless create handed back the same object.
        if (mRulerDrag.pendingRuler != ruler)
            delete mRulerDrag.pendingRuler;
        mRulerDrag.pendingRuler = ruler;
        if (auto take = neighbour<TakePendingRulerKind>())
            take(this, ruler);
    }
    repaint();
}

void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (mMouseState != MouseIdle || event->button() != Qt::LeftButton)
        return;
    CObject* object = mScene->isHidden() ? nullptr : pickObject(event->pos());
    if (!object)
        return;
    if (mBrowser) {
        mBrowser->Rebuild();
        mBrowser->SelectObject(object);
    }
    if (auto dockOf = neighbour<BrowserDockKind>())
        if (QWidget* dock = dockOf())
            dock->show();
}

void View::leaveEvent(QEvent*)
{
    // Leaving the view abandons the gesture: a controller drag ends its mode, a ruler drag loses
    // its band and makes no ruler. With the state idle and the press dropped, a later release does
    // nothing.
    if (mMouseState == MouseControllerDrag) {
        mController->endActiveMode();
    } else if (mMouseState == MouseRulerDrag) {
        clearRubberBand();
        repaint();
    }
    mMouseState = MouseIdle;
    mSavedPress.reset();
}

void View::wheelEvent(QWheelEvent* event)
{
    if (mSpinning) {
        mSpinning = nullptr;
    } else if (mMouseState == MouseIdle) {
        // The same turn of y as in flipped, which takes only button and move events, so the wheel
        // event is rebuilt here with the new position.
        const QPointF local(event->position().x(), double(height()) - event->position().y() - 1.0);
        const QWheelEvent turned(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                                 event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                                 event->source());
        mController->wheel(turned);
    }
    mMouseState = MouseIdle;
}

} // namespace Zp3d
