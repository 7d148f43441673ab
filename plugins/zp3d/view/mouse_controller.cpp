#include "mouse_controller.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace Zp3d {

Mouse::~Mouse() = default;

void MouseController::press(const QMouseEvent& event) { mCalls.push_back({Call::Press, event.pos()}); }

void MouseController::move(const QMouseEvent& event) { mCalls.push_back({Call::Move, event.pos()}); }

void MouseController::release(const QMouseEvent& event) { mCalls.push_back({Call::Release, event.pos()}); }

void MouseController::wheel(const QWheelEvent& event) { mCalls.push_back({Call::Wheel, event.position().toPoint()}); }

void MouseController::endActiveMode() { mCalls.push_back({Call::End, QPoint()}); }

} // namespace Zp3d
