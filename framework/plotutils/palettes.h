#pragma once
// Contour palettes (n colours spread evenly over a palette type's control
// colours) and the display colour of a light wavelength.

#include <QColor>

#include <vector>

namespace Zp5d {

// Palette types of the contour preferences; any other value is blue to red.
enum PaletteType : unsigned {
    PaletteBlueToRed = 0,
    PaletteRedToBlue = 1,
    PaletteMagentaToRed = 2,
    PaletteBlackToWhite = 3,
    PaletteBlackToRed = 4,
    PaletteBlackToGreen = 5,
    PaletteBlackToBlue = 6,
};

// Appends the control colours of the palette type, first level first.
void paletteStops(unsigned type, std::vector<QColor>& stops);

// Appends n colours (at least 2) spread over the stops: the first is the first
// stop and the last the last stop. With no more colours than stops, the last n
// stops are taken as they are. Nothing is appended when there are no stops.
void interpolatePalette(const std::vector<QColor>& stops, unsigned n, std::vector<QColor>& colors);

// The palette of count colours (at least 2) of the type.
std::vector<QColor> makePalette(int type, unsigned count);

// The colour of light of the wavelength in nanometres; dim violet below the
// visible range and dim red above it.
QColor wavelengthToColor(float nanometres);

} // namespace Zp5d
