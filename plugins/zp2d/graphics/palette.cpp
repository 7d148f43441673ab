/*
 * Looks up colours by number in one constant table of "#RRGGBB" strings, either as the text itself
 * or parsed into a QColor. Both lookups check the index first, so a number read from a file can be
 * passed straight in.
 */
#include <zp2d/graphics/palette.h>

namespace Zp2d {

namespace {

// The first entries are fixed (black, white, red); the primaries and their
// dark and grey variants follow, then three shades of 22 hues.
const char* const kPalette[kPaletteSize] = {
    "#000000", "#FFFFFF", "#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF",
    "#800000", "#008000", "#000080", "#808000", "#800080", "#008080", "#808080", "#C0C0C0",
    "#590D0D", "#59220D", "#59370D", "#594B0D", "#52590D", "#3E590D", "#29590D", "#14590D",
    "#0D591B", "#0D5930", "#0D5945", "#0D5959", "#0D4559", "#0D3059", "#0D1B59", "#140D59",
    "#290D59", "#3E0D59", "#520D59", "#590D4B", "#590D37", "#590D22", "#991717", "#993A17",
    "#995E17", "#998117", "#8D9917", "#6A9917", "#469917", "#239917", "#17992F", "#179952",
    "#179976", "#179999", "#177699", "#175299", "#172F99", "#231799", "#461799", "#6A1799",
    "#8D1799", "#991781", "#99175E", "#99173A", "#FF8C8C", "#FFAC8C", "#FFCB8C", "#FFEA8C",
    "#F5FF8C", "#D5FF8C", "#B6FF8C", "#97FF8C", "#8CFFA1", "#8CFFC0", "#8CFFE0", "#8CFFFF",
    "#8CE0FF", "#8CC0FF", "#8CA1FF", "#978CFF", "#B68CFF", "#D58CFF", "#F58CFF", "#FF8CEA",
    "#FF8CCB", "#FF8CAC",
};

} // namespace

QString paletteColourName(int index)
{
    // Valid indexes run from 0 to kPaletteSize - 1: index 2 gives "#FF0000", while -1 and 82 give
    // an empty string.
    if (index < 0 || index >= kPaletteSize)
        return QString();
    return QLatin1String(kPalette[index]);
}

QColor paletteColour(int index)
{
    // Callers can tell a bad index by QColor::isValid(), since black is a real entry.
    if (index < 0 || index >= kPaletteSize)
        return QColor();
    return QColor(QLatin1String(kPalette[index]));
}

} // namespace Zp2d
