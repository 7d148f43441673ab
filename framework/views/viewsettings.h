#pragma once
// The two preferences the view layer reads at every layout and paint.

#include <QColor>

namespace Zp5d {

// /Properties/BackgroundColor; its factory default before the preferences exist.
QColor viewBackgroundColor();
// /MainWindow/LayoutStrategy, not clamped (callers treat unknown values).
int viewArrangement();
// Sets the arrangement's current value without notifying anybody.
void setViewArrangement(int value);

} // namespace Zp5d
