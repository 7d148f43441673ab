#pragma once
// Fonts for texts drawn into plots and 3D views. They all start from the
// current value of the plot font preference ("/Properties/Font" of
// CProperties) and scale its point size with the smaller side of the drawing
// area (width and height in pixels), never below 5 points. The preference
// itself is never changed.

#include <QFont>

namespace Zp5d {

QFont scaledFont0006(int width, int height);
QFont scaledFont0012(int width, int height);
QFont scaledFont0015(int width, int height);
QFont scaledFont0017(int width, int height);
QFont scaledFont0020(int width, int height);
QFont scaledFont0024(int width, int height);

// The factor scaledFont0015 applies to the source font's size (before its
// 5-point floor), for what is laid out beside that font and grows with it.
double scaleOfFont0015(int width, int height);

// The source font at 0.8 of its size, for views that do not scale their texts.
QFont fixedFont80();

} // namespace Zp5d
