#pragma once
// The shared colour palette of the 2D plug-in: the colour numbers of user
// data files ("# Color"), blobs and set-file labels.

#include <QColor>
#include <QString>

namespace Zp2d {

// Entries 0 to 81.
constexpr int kPaletteSize = 82;

// "#RRGGBB" of entry index; empty outside the palette.
QString paletteColourName(int index);
// The colour of entry index; invalid outside the palette.
QColor paletteColour(int index);

} // namespace Zp2d
