#pragma once
// The preferences the axes, markers, rulers and the cut-plane frame read at
// every use, with the factory value while the preference sections do not
// exist (drivers and tests that run without them).

#include <QColor>

namespace Zp3d {

// "/Axis/Visibility" (factory true).
bool preferenceAxisVisible();
// "/Axis/DrawMode": 0 lines, 1 cylinders (factory 0).
int preferenceAxisDrawMode();
// "/Ruler/Color" (factory 163, 81, 204) and "/Ruler/TickColor" (factory yellow).
QColor preferenceRulerColor();
QColor preferenceRulerTickColor();
// "/Cutplane/Color".
QColor preferenceCutplaneColor();
// The 3D markers' default colour: Qt's dark yellow, #808000, opaque.
extern const QColor defaultMarkerColor;

} // namespace Zp3d
