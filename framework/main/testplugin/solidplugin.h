#pragma once
// The solid-colour test plug-in: it lets the program open, overlay, compose
// and write views end to end before the real plug-ins exist.
//   a ".solid" file whose first line is "#RRGGBB"  ->  a view of that colour
//   a structure file                                 ->  a view of the colour
//                                                        of its dimension
//   a ".solid" file overlaid or applied as set file  ->  the view takes its
//                                                        colour
// It copies what it keeps of a structure while loading: the opener deletes
// the structure when load returns.

#include <framework/shell/appcontroller.h>

#include <QColor>

namespace ZpTest {

// Registers the plug-in as the program's 2D and 3D plug-in.
void registerSolidPlugins();
// The plug-in as the program's 2D plug-in only.
Zp5d::Plugin2DMaker solidPlugin2DMaker();

// The colour of a structure of each dimension (0 to 3).
QColor structureColor(int dimension);

} // namespace ZpTest
