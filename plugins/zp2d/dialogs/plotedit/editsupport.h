#pragma once
// What the plot-editing dialogs share beyond the display-dialog frame: the
// device points after a change, icon buttons and the one number locale
// their edits validate, parse and print with.

#include <QLocale>
#include <QString>

class QPushButton;

namespace Zp2d {

class Plot;

namespace PlotEdit {

// The device points of the plot again: levels of cross-section and mesh
// plots, bins of statistics plots.
void retransform(Plot& plot);

// One locale for the number edits, the display frame's: their validators,
// the reading and the printing of values, so that what the validator lets
// through also parses.
QLocale numberLocale();
// The text as a single-precision number; empty or unreadable gives 0 and
// *ok false.
float readFloat(const QString& text, bool* ok = nullptr);
double readDouble(const QString& text, bool* ok = nullptr);
int readInt(const QString& text, bool* ok = nullptr);
// A value in the general format with 6 significant digits.
QString formatNumber(double value);

// Puts the icon of a resource path on an empty-text button at 32 by 32.
void setIconButton(QPushButton* button, const char* resource);

} // namespace PlotEdit
} // namespace Zp2d
