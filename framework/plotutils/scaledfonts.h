#pragma once
// Fonts for texts drawn into plots and 3D views. They all start from the
// user's plot font preference and scale its point size with the smaller side
// of the drawing area (width and height in pixels), never below 5 points.

#include <QFont>

#include <functional>

namespace Zp5d {

QFont scaledFont0006(int width, int height);
QFont scaledFont0012(int width, int height);
QFont scaledFont0015(int width, int height);
QFont scaledFont0017(int width, int height);
QFont scaledFont0020(int width, int height);
QFont scaledFont0024(int width, int height);

// The source font at 0.8 of its size, for views that do not scale their texts.
QFont fixedFont80();

// Where the source font comes from: the current value of the properties
// section's "/Properties/Font". Until a source is set (and after setting an
// empty one) the preference's factory font is used.
using PlotFontSource = std::function<QFont()>;
void setPlotFontSource(PlotFontSource source);

// The factory value of the plot font: the application font, prepared for
// OpenGL rendering, at 10 points.
QFont factoryPlotFont();

} // namespace Zp5d
