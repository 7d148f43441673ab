/*
 * Lists the registry slots of the plot services and supplies two colour fallbacks, one reading a
 * single palette entry and one building a run of contour colours. The slot list is written out by
 * hand, so a new service kind must be added to it as well.
 */
#include <zp2d/graphics/plotservices.h>

#include <zp2d/graphics/palette.h>
#include <framework/plotutils/palettes.h>

#include <algorithm>

namespace Zp2d {

namespace {

// The framework's palettes cover these scheme codes; others fall back to the first.
constexpr int kFrameworkPaletteCount = 7;

} // namespace

std::vector<Zp5d::RegistrySlot> plotServicesSlots()
{
    return {
        Zp5d::slotOf<PlotCutlineKind>(),
        Zp5d::slotOf<PlotDescribeRegionKind>(),
        Zp5d::slotOf<PlotNumberWidthKind>(),
        Zp5d::slotOf<PlotDeviceToWorldKind>(),
        Zp5d::slotOf<PlotWorldToDeviceKind>(),
        Zp5d::slotOf<PlotPaletteColourKind>(),
        Zp5d::slotOf<PlotStatsExtentsKind>(),
        Zp5d::slotOf<PlotBinDataKind>(),
        Zp5d::slotOf<PlotDefaultXElectricalKind>(),
        Zp5d::slotOf<PlotDefaultYElectricalKind>(),
        Zp5d::slotOf<PlotSequenceStyleKind>(),
        Zp5d::slotOf<PlotPaletteColorsForKind>(),
        Zp5d::slotOf<PlotContourPaletteKind>(),
    };
}

bool paletteTableColour(int number, QColor* colour)
{
    // An invalid entry marks a number the table lacks; the caller's colour then stays as it was.
    const QColor entry = paletteColour(number);
    if (!entry.isValid())
        return false;
    *colour = entry;
    return true;
}

// The row is ignored. Raising count to 2 first keeps -1 from turning into a huge unsigned number.
int frameworkPaletteColours(std::vector<QColor>* colours, int scheme, int, int count)
{
    const int type = scheme >= 0 && scheme < kFrameworkPaletteCount ? scheme : 0;
    *colours = Zp5d::makePalette(type, unsigned(std::max(count, 2)));
    return int(colours->size());
}

} // namespace Zp2d
